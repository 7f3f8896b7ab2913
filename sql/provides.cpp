// What the SQL layer provides to the layers below it: the idle turn's delivery of the session
// notifications and its question whether a connection was logged on, and the release of every
// session at program end; the command table's handlers of the SQL commands and the request command's requests; the reader of SQL text (kind 32);
// the class formats of schema, table and query classes and the columns of a schema; the table
// instances of lists.
#include "calc/services.h"
#include "core/services.h"
#include "datafile/services.h"
#include "exec/services.h"
#include "library/services.h"
#include "notation/services.h"
#include "rows/services.h"
#include "sql/componentsql.h"
#include "sql/keywordrequests.h"
#include "sql/requests.h"
#include "sql/schemadefine.h"
#include "sql/services.h"
#include "sql/sessionpools.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/sqlclasses.h"
#include "sql/sqlcommands.h"
#include "sql/sqlobjitems.h"
#include "sql/sqlops.h"
#include "sql/sqltokens.h"
#include "sql/tableinstance.h"
#include "sql/textfunctions.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// The columns of a schema class as the web-service interfaces describe them.
int schemaColumnsOf(tqappfile& library, int32_t number, std::vector<LIBschemaColumn>& out, bool& tableInstance)
{
    out.clear();
    int error = 0;
    sctabfmt format(&library, number, error);
    if (error)
        return error;
    tableInstance = format.getTableInstanceFlag();
    for (int32_t n = 1; n <= format.SCTABlineCount(); ++n) {
        if (!format.SCTABselectLine(n))
            continue;
        LIBschemaColumn column;
        str255 text;
        format.SCTABlineName(text);
        column.name.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        format.className(text);
        column.className.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        fldvalbuf description;
        format.description(description);
        description.getChar(text);
        column.description.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        fftdesc type = format.typeDescriptor();
        column.type = type.type;
        column.subtype = type.subtype;
        column.length = type.length;
        out.push_back(std::move(column));
    }
    return 0;
}

}  // namespace

void SQLprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.root.pollSqlConnections = SQLpollConnections;
    SVCsetServices(std::move(core));

    DMservices data = DMserviceTable();
    data.sqlFinalRelease = SQLPOOLfinalRelease;
    data.waitCursor = SQLwaitCursor;
    DMsetServices(std::move(data));

    // SQL text in token form is read and shown here.
    CALCservices calc = CALCserviceTable();
    calc.resolver.sqlColumnText = SQLcolumnText;
    calc.resolver.sqlTextFunction = SQLmoduleInfo;
    calc.resolver.sqlSystemInfo = SQLcalcSysInfo;
    calc.resolver.sqlShower = SQLTOKdetokenize;
    calc.resolver.sqlKeyword = SQLkeywords;
    calc.resolver.sqlKeywordText = SQLkeywordText;
    calc.sqlTokenizer = SQLTOKtokenizeText;
    CALCsetServices(std::move(calc));

    EXECservices exec = EXECserviceTable();
    exec.data.sqlRequest = SQLperformRequest;
    EXECsetServices(std::move(exec));

    LIBservices library = LIBserviceTable();
    library.newSqlFormat = SQLnewClassFormat;
    library.sqlUsesInstance = SQLPOOLusesInstance;
    library.schemaColumns = schemaColumnsOf;
    library.waitCursor = SQLwaitCursor;
    LIBsetServices(std::move(library));

    NOTservices notation = NOTserviceTable();
    notation.tableInstanceCall = TABINSTnotationCall;
    notation.tableObjectItem = TABINSTsqlObjectItem;
    notation.defineFromTableClass = TABINSTdefineList;
    notation.sqlRootGroup = SQLOBJrootGroup;
    notation.newSqlObject = SQLPOOLmakeFromClass;
    notation.makeSchema = SQLOBJmakeSchema;
    notation.addSqlClassLine = SQLaddClassLine;
    notation.typeText = DAMtypeText;
    notation.typeFromText = DAMtypeFromText;
    NOTsetServices(std::move(notation));

    ROWservices rows = ROWserviceTable();
    rows.instances.copyTableInstance = TABINSTcopyForList;
    rows.instances.newTableInstance = TABINSTnewForList;
    ROWsetServices(std::move(rows));

    SQLregisterCommands();
    SQLSVCregisterCommands();
}
