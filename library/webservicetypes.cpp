// Web-service interfaces: the parameter list of a method and the complex types that its list and
// row parameters take from schema classes (resolved in this library or another open one, their
// own list and row columns resolved the same way). See webservices.h.
#include <algorithm>
#include <set>

#include "core/locale.h"
#include "core/registry.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/webservicework.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Turns a method's return value and parameters into rows, and the schema classes those rows name
// into types of the interface. WSbuildParameters makes the rows; WScheckTypes resolves the list
// and row entries among them through registerType and newType, which call each other when a column
// names a further schema. WSpruneTypes works from the interface's operations and drops the types
// that none of them reaches. The row number and defining class in the list head go into error
// sources and user lists, so they must be set before a build step is called.
std::string typeText(tqappfile* library, int32_t type, int subtype)
{
    FILEFMTtype t;
    t.type.type = type;
    t.type.subtype = int16_t(subtype);
    str255 out;
    FILEFMTtypeText(t, library, out, true, false, false, nullptr);
    return WSplain(out);
}

// A parameter row of a type as a variable or column has it.
WSparameter rowOf(tqappfile* library, const std::string& name, const fftdesc& type, const std::string& description,
                  const std::string& className)
{
    WSparameter p;
    p.name = name;
    p.typeCode = WStypeCode(type.type, type.subtype);
    p.typeText = typeText(library, type.type, type.subtype);
    p.subtype = type.subtype;
    p.length = type.length;
    p.description = description;
    // For codes 29 and 36 this holds the schema class name that registerType resolves later; for
    // other codes it is the subtype number as text. The schema number stays 0 until the name is
    // resolved.
    p.subtypeText = p.typeCode == WScodeList || p.typeCode == WScodeRow ? className : std::to_string(type.subtype);
    return p;
}

// Reference and field reference types count by their type alone. Another column counts only when
// the variables hold data of non-zero size for it.
bool hasReferenceData(recdef& variables, int column, const fftdesc& type)
{
    if (type.type == fftReference || type.type == fftFieldRef)
        return true;
    handle data;
    int kind = 0;
    return RECDEFgetColumnData(variables, column, data, kind) && data.size() > 0;
}

// Where a schema name leads: 0 and the class, or the error. A library part names an open
// library; without one the schema lies in the interface's own library.
int resolveSchema(tqappfile& own, const std::string& name, tqappfile*& library, int32_t& number, std::string& className)
{
    if (name.empty())
        return WSerrNoSchemaName;
    // Only the first separator splits the name. With "." as separator, "Stock.Item" gives the
    // library part "Stock" and the class "Item", while plain "Item" stays in the interface's own
    // library.
    char separator = char(LOCchars.nameSeparator);
    size_t at = name.find(separator);
    library = &own;
    className = name;
    if (at != std::string::npos) {
        std::string part = name.substr(0, at);
        className = name.substr(at + 1);
        if (part.empty())
            return WSerrNoSchemaName;
        libfile* l = APPlibFindByName(WSinternal(part), false, nullptr);
        // The cast also turns away an open file that is not a tqappfile, with the same error as a
        // name that finds nothing.
        library = l ? dynamic_cast<tqappfile*>(l) : nullptr;
        if (!library)
            return WSerrNoSchemaLibrary;
    }
    // A name ending in the separator leaves className empty and gets 8942; one beginning with it
    // has already been answered with 8940.
    int kind = 0;
    if (className.empty() || !library->findClassByName(WSinternal(className), number, kind, true, true))
        return WSerrNoSchemaClass;
    if (kind != LIBkindSchema)
        return WSerrNotSchema;
    return 0;
}

// Class numbers are unique only within a library, so the name, qualified for a foreign schema,
// must match as well. The pointer holds only until ws.types grows.
WStype* findType(webservice& ws, int32_t number, const std::string& name)
{
    for (WStype& t : ws.types)
        if (t.number == number && t.name == name)
            return &t;
    return nullptr;
}

void addUser(WStype& type, int32_t user)
{
    if (std::find(type.users.begin(), type.users.end(), user) == type.users.end())
        type.users.push_back(user);
}

bool registerType(WSlisthead& head, webservice& ws, WSparameter& row, int depth);

// The schema's type row: its columns as parameter rows, their own schemas registered in turn.
bool newType(WSlisthead& head, webservice& ws, tqappfile& library, int32_t number, const WSparameter& row, int depth)
{
    std::vector<LIBschemaColumn> columns;
    bool tableInstance = false;
    const auto& read = LIBserviceTable().schemaColumns;
    // The column reader is a service that may not be installed; a schema then fails with 8943, as
    // it does when the reader returns an error.
    if (!read || read(library, number, columns, tableInstance) != 0) {
        WSaddError(head, ws, WSerrNotSchema, {}, WSsource{REGidOf(&library), head.buildRow}, row.subtypeText);
        return false;
    }
    WStype type;
    type.name = row.subtypeText;
    type.number = number;
    type.flags = tableInstance ? 1 : 0;
    type.library = row.schemaLibrary;
    type.users.push_back(head.definingClass);
    for (const LIBschemaColumn& c : columns) {
        fftdesc t;
        t.type = c.type;
        t.subtype = int16_t(c.subtype);
        t.length = c.length;
        type.columns.push_back(rowOf(&library, c.name, t, c.description, c.className));
    }
    // The interface gets a copy, and the loop below runs over the local type, because nested
    // registrations can append to ws.types and move its elements.
    ws.types.push_back(type);
    // A schema that names itself (or one naming it back) finds its row already there.
    bool ok = true;
    for (size_t i = 0; i < type.columns.size(); ++i) {
        // registerType rewrites the row it is given (name, library, schema number), so a copy is
        // resolved here and then stored in the registered type.
        WSparameter column = type.columns[i];
        if (column.typeCode != WScodeList && column.typeCode != WScodeRow)
            continue;
        // Names in a schema of another library are read in that library.
        if (!row.schemaLibrary.empty() && column.subtypeText.find(char(LOCchars.nameSeparator)) == std::string::npos)
            column.subtypeText = row.schemaLibrary + char(LOCchars.nameSeparator) + column.subtypeText;
        if (!registerType(head, ws, column, depth + 1))
            ok = false;
        // The type is looked up afresh because registering the column may have reallocated
        // ws.types. The column is stored even when it failed, and its schema number is then still
        // 0.
        if (WStype* t = findType(ws, number, type.name))
            t->columns[i] = column;
    }
    return ok;
}

bool registerType(WSlisthead& head, webservice& ws, WSparameter& row, int depth)
{
    tqappfile& own = *head.library;
    tqappfile* library = nullptr;
    int32_t number = 0;
    std::string className;
    // WScheckTypes starts at depth 0 and each nested schema adds 1, so depth 16 is still resolved
    // and depth 17 is reported as 8942.
    int error = depth > WSmaxTypeDepth ? WSerrNoSchemaClass : resolveSchema(own, row.subtypeText, library, number, className);
    if (error) {
        // WSaddError has no argument for the parameter, so its name is left in the list head for
        // the length of the call.
        head.buildParameter = row.name;
        WSaddError(head, ws, error, {}, WSsource{REGidOf(&own), head.buildRow}, row.subtypeText);
        head.buildParameter.clear();
        // A name that could not be resolved is remembered once as a dependency; an empty name is
        // not recorded.
        if (!row.subtypeText.empty() &&
            std::find(ws.dependencies.begin(), ws.dependencies.end(), row.subtypeText) == ws.dependencies.end())
            ws.dependencies.push_back(row.subtypeText);
        return false;
    }
    // The name is brought to one form, so that different spellings of a schema meet in one type:
    // qualified with the internal library name when foreign, bare when it lies in the interface's
    // own library.
    if (library != &own) {
        row.schemaLibrary = WSplain(library->internalName);
        row.subtypeText = row.schemaLibrary + char(LOCchars.nameSeparator) + className;
    } else {
        row.schemaLibrary.clear();
        row.subtypeText = className;
    }
    row.schema = number;
    // Only this type gains the user here. The types behind its columns get theirs when
    // WSpruneTypes follows the columns.
    if (WStype* type = findType(ws, number, row.subtypeText)) {
        addUser(*type, head.definingClass);
        return true;
    }
    return newType(head, ws, *library, number, row, depth);
}

// The types a parameter list reaches, through the columns of the types it names.
void reach(const webservice& ws, const std::vector<WSparameter>& rows, std::set<size_t>& seen)
{
    for (const WSparameter& p : rows) {
        if (p.typeCode != WScodeList && p.typeCode != WScodeRow)
            continue;
        // The recursion enters a type only when insert reports it as new, which ends the walk for
        // schemas that name each other.
        for (size_t i = 0; i < ws.types.size(); ++i)
            if (ws.types[i].number == p.schema && ws.types[i].name == p.subtypeText && seen.insert(i).second)
                reach(ws, ws.types[i].columns, seen);
    }
}

}  // namespace

// A list with subtype 1 is a row (36) and with another subtype a list (29). A type not named here
// becomes 28.
int WStypeCode(int type, int subtype)
{
    switch (type) {
    case fftChar:
    case fftBool:
    case fftDate:
    case fftSequence:
    case fftNumber:
    case fftInteger:
    case fftBinary: return type;
    case fftList: return subtype == 1 ? WScodeRow : WScodeList;
    case fftCrb: return WScodeRow;
    default: return WScodeOther;
    }
}

bool WSbuildParameters(WSlisthead& head, webservice& ws, INSTFMT& format, std::vector<WSparameter>& rows)
{
    tqappfile* library = head.library;
    WSsource source{REGidOf(library), head.buildRow};
    fftdesc returned{};
    str255 returnedClass;
    int error = format.getReturnType(returned, &returnedClass);
    // Only these two errors stop the build; after another error the method is described as
    // returning text. The rows are still untouched at this point, while a later failure leaves
    // them partly filled.
    if (error == INSTerrReturnNoCalculation || error == INSTerrReturnTypesDiffer) {
        // The row says why: a return line without a calculation, or lines that disagree.
        WSaddError(head, ws, WSerrNoReturnType, {}, source, WStext(error));
        return false;
    }
    // A method that returns nothing is described as returning text.
    if (error || !returned.type) {
        returned = fftdesc{};
        returned.type = fftChar;
    }
    rows.clear();
    rows.push_back(rowOf(library, WStext(WStextReturnValue), returned, {}, WSplain(returnedClass)));
    INSTcode code;
    format.readCode(code, true);
    // Without variables there are no parameters, and the return value's row alone is a complete
    // result.
    recdef* variables = code.variables;
    if (!variables)
        return true;
    RECDEFfindLastParamColumn(*variables);
    int count = variables->lastParamColumn;
    // 32 parameters pass and 33 are refused. The "$" in the message text is replaced by the limit.
    if (count > WSmaxParameters) {
        std::string message = WStext(WSerrTooManyParameters);
        if (size_t at = message.find('$'); at != std::string::npos)
            message.replace(at, 1, std::to_string(WSmaxParameters));
        WSaddError(head, ws, WSerrTooManyParameters, message, source, {});
        return false;
    }
    for (int c = 1; c <= count; ++c) {
        str255 name, description, className;
        RECDEFgetColumnName(*variables, c, name);
        RECDEFgetColumnDesc(*variables, c, description);
        RECDEFgetColumnClass(*variables, c, className, true);
        fftdesc type{};
        RECDEFgetColumnType(variables, c, type);
        if (hasReferenceData(*variables, c, type)) {
            head.buildParameter = WSplain(name);
            WSaddError(head, ws, WSerrReferenceParameter, {}, source, {});
            head.buildParameter.clear();
            return false;
        }
        rows.push_back(rowOf(library, WSplain(name), type, WSplain(description), WSplain(className)));
    }
    return true;
}

bool WScheckTypes(WSlisthead& head, webservice& ws, std::vector<WSparameter>& rows)
{
    bool ok = true;
    // The loop goes on after a failure, so that one build reports the errors of all rows. Rows
    // that resolve are changed in place.
    for (WSparameter& row : rows)
        if ((row.typeCode == WScodeList || row.typeCode == WScodeRow) && !registerType(head, ws, row, 0))
            ok = false;
    return ok;
}

void WSpruneTypes(webservice& ws)
{
    // The user lists run parallel to ws.types by index, so the types must keep their order until
    // the kept ones are moved out.
    std::vector<std::vector<int32_t>> users(ws.types.size());
    for (const WSoperation& op : ws.operations) {
        // A fresh set for each operation lets a type shared by several operations collect the
        // defining class of each.
        std::set<size_t> seen;
        reach(ws, op.parameters, seen);
        for (size_t i : seen)
            if (std::find(users[i].begin(), users[i].end(), op.definingClass) == users[i].end())
                users[i].push_back(op.definingClass);
    }
    std::vector<WStype> kept;
    for (size_t i = 0; i < ws.types.size(); ++i)
        if (!users[i].empty()) {
            // The users are replaced, not added to, which drops classes whose operations have
            // gone.
            ws.types[i].users = users[i];
            kept.push_back(std::move(ws.types[i]));
        }
    ws.types = std::move(kept);
}
