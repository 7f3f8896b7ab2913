// What the SQL layer provides to the layers below it: the idle turn's delivery of the session
// notifications and its question whether a connection was logged on, and the release of every
// session at program end; the command table's handlers of the SQL commands and the request command's requests; the reader of SQL text (kind 32);
// the class formats of schema, table and query classes; the table instances of lists.
#include "calc/services.h"
#include "core/services.h"
#include "datafile/services.h"
#include "exec/services.h"
#include "library/services.h"
#include "notation/services.h"
#include "rows/services.h"
#include "sql/componentsql.h"
#include "sql/keywordrequests.h"
#include "sql/services.h"
#include "sql/sessionpools.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/sqlclasses.h"
#include "sql/sqlcommands.h"
#include "sql/sqlobjitems.h"
#include "sql/sqltokens.h"
#include "sql/tableinstance.h"

void SQLprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.root.pollSqlConnections = SQLpollConnections;
    SVCsetServices(std::move(core));

    DMservices data = DMserviceTable();
    data.sqlFinalRelease = SQLPOOLfinalRelease;
    DMsetServices(std::move(data));

    // Kind-32 SQL text is read here.
    CALCservices calc = CALCserviceTable();
    calc.sqlTokenizer = [](const RECREF& ctx, const uint8_t* text, int32_t length, tokbuf& out) {
        return SQLTOKtokenizeText(ctx, text, length, out);
    };
    CALCsetServices(std::move(calc));

    EXECservices exec = EXECserviceTable();
    exec.data.sqlRequest = SQLperformRequest;
    EXECsetServices(std::move(exec));

    LIBservices library = LIBserviceTable();
    library.newSqlFormat = SQLnewClassFormat;
    library.sqlUsesInstance = SQLPOOLusesInstance;
    LIBsetServices(std::move(library));

    NOTservices notation = NOTserviceTable();
    notation.tableInstanceCall = TABINSTnotationCall;
    notation.tableObjectItem = TABINSTsqlObjectItem;
    notation.defineFromTableClass = TABINSTdefineList;
    notation.sqlRootGroup = SQLOBJrootGroup;
    notation.newSqlObject = SQLPOOLmakeFromClass;
    notation.makeSchema = SQLOBJmakeSchema;
    notation.addSqlClassLine = SQLaddClassLine;
    NOTsetServices(std::move(notation));

    ROWservices rows = ROWserviceTable();
    rows.instances.copyTableInstance = TABINSTcopyForList;
    rows.instances.newTableInstance = TABINSTnewForList;
    ROWsetServices(std::move(rows));

    SQLregisterCommands();
    SQLSVCregisterCommands();
}
