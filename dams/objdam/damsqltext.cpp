// SQL text building of the object data access framework: the session methods that turn a list's
// or row's definition into SQL text, its columns referenced as bind variables
// ("@[row.column]"), which the statement later hands to the host's bind variable parser.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "dams/objdam/damframework.h"
#include "dams/objdam/damids.h"

namespace dam {

namespace {

constexpr int32_t sequenceFlag = 0x100000;
constexpr int32_t primaryKeyFlag = 0x10000;
constexpr int32_t sequenceSubtype = 255;
constexpr size_t comparisonMax = 15;

struct columnDef {
    std::string name;
    int32_t type = 0, subtype = 0, length = 0, flags = 0, nullAttribute = 1;
};

// Reading stops at the first column without a name, so whatever follows it is left out too: the
// names a, empty, b give only a. A list without columns gives an empty vector, and the text
// builders then loop over nothing.
std::vector<columnDef> columnsOf(EXTqlist& list)
{
    std::vector<columnDef> out;
    for (int32_t c = 1; c <= list.colCnt(); ++c) {
        str255 name;
        list.getColName(c, name);
        if (name.length() == 0)
            break;
        columnDef d;
        d.name = name.text();
        list.getColTypeLen(c, d.type, d.subtype, d.length);
        d.flags = list.getColFlags(c);
        d.nullAttribute = list.getColAttr(c);
        out.push_back(d);
    }
    return out;
}

// Row r and column id give "@[r.id]". The row name has to be the name of the caller's variable,
// because the host's parser later looks for the value under it.
std::string bindVariable(const std::string& row, const std::string& column) { return "@[" + row + "." + column + "]"; }

void setResult(EXTfldval& result, const std::string& text) { result.setChar(text.data(), int32_t(text.size())); }

// An absent parameter, one without a value and one with empty text all come back as an empty
// string, so callers test for empty once and put in their default.
std::string optionalText(EXTCompInfo* info, int n)
{
    EXTParamInfo* p = ECOfindParamNum(info, n);
    if (!p || !p->value)
        return std::string();
    EXTfldval v(p->value);
    return v.getChar();
}

}  // namespace

// Fetches parameter n as a list that the caller then owns. With requireDescription the parameter
// must be a described variable, since its name is what the bind variables are built from; without
// it rowName may stay empty. On failure an error is already set when false is returned.
bool DAMsession::listOfParameter(EXTCompInfo* info, int n, std::unique_ptr<EXTqlist>& list, std::string& rowName,
                                 int32_t missingError, bool requireDescription)
{
    EXTParamInfo* p = ECOfindParamNum(info, n);
    if (!p || !p->value) {
        setError(missingError);
        return false;
    }
    ECOparamRef ref;
    bool described = ECOgetParamRef(p, ref);
    if (requireDescription && !described) {
        setError(errNoVariable);
        return false;
    }
    EXTfldval v(p->value);
    // A described variable marked as a row passes even when the type of its value is neither list
    // nor row.
    bool isRow = described && ref.subtypeOrRow == 1;
    if (v.getType() != fftList && v.getType() != fftRow && !isRow) {
        setError(errNotListOrRow);
        return false;
    }
    rowName = described ? std::string(ref.name) : std::string();
    list.reset(v.getList(true));
    if (!list) {
        setError(requireDescription ? errMapTableName : errNoVariable);
        return false;
    }
    return true;
}

bool DAMsession::colText(EXTCompInfo* info, EXTfldval& result)
{
    EXTParamInfo* p = ECOfindParamNum(info, 1);
    if (!p || !p->value) {
        setError(errMissingParameter);
        return false;
    }
    int32_t type = 0, subtype = 0, length = 0;
    ECOparamRef ref;
    // A described variable answers with its declared type and length. For a plain value the type
    // is taken from the value itself, with the actual byte count for binary and largeLength for
    // everything else.
    if (ECOgetParamRef(p, ref)) {
        type = ref.type;
        subtype = ref.subtypeOrRow;
        length = ref.length;
    } else {
        EXTfldval v(p->value);
        v.getType(type, &subtype);
        length = type == fftBinary ? v.getBinLen() : largeLength;
    }
    str255 text;
    if (!columnText(type, subtype, length, text))
        return false;
    setResult(result, text.text());
    return true;
}

// Columns id and name with table t give "t.id,t.name"; without a table the names stand alone. No
// variable name is needed, as the text holds no bind variables.
bool DAMsession::selectNames(EXTCompInfo* info, EXTfldval& result)
{
    std::unique_ptr<EXTqlist> list;
    std::string rowName;
    if (!listOfParameter(info, 1, list, rowName, errMissingParameter, false))
        return false;
    std::string table = optionalText(info, 2);
    std::string prefix = table.empty() ? std::string() : table + ".";
    std::string text;
    for (const columnDef& c : columnsOf(*list))
        text += (text.empty() ? "" : ",") + prefix + c.name;
    setResult(result, text);
    return true;
}

// For row r with columns id and name, an insert gives "(id,name) VALUES (@[r.id],@[r.name])" and
// an update gives "SET id=@[r.id],name=@[r.name]". Names and bind variables are added in the same
// pass, which keeps the two insert lists in the same order.
bool DAMsession::insertOrUpdateNames(EXTCompInfo* info, bool insert, EXTfldval& result)
{
    std::unique_ptr<EXTqlist> list;
    std::string rowName;
    if (!listOfParameter(info, 1, list, rowName, errNoListParameter, true))
        return false;
    std::vector<columnDef> columns = columnsOf(*list);
    std::string text;
    if (insert) {
        std::string names, binds;
        for (const columnDef& c : columns) {
            names += (names.empty() ? "" : ",") + c.name;
            binds += (binds.empty() ? "" : ",") + bindVariable(rowName, c.name);
        }
        text = "(" + names + ") VALUES (" + binds + ")";
    } else {
        for (const columnDef& c : columns)
            text += (text.empty() ? "SET " : ",") + c.name + "=" + bindVariable(rowName, c.name);
    }
    setResult(result, text);
    return true;
}

// With table t, row r and the defaults, columns id and name give "WHERE t.id=@[r.id] AND
// t.name=@[r.name]". A list without named columns gives empty text, without the word WHERE.
bool DAMsession::whereNames(EXTCompInfo* info, EXTfldval& result)
{
    std::unique_ptr<EXTqlist> list;
    std::string rowName;
    if (!listOfParameter(info, 1, list, rowName, errNoListParameter, true))
        return false;
    std::string table = optionalText(info, 2);
    std::string comparison = optionalText(info, 3);
    if (comparison.empty())
        comparison = "=";
    // The comparison is cut to 15 characters and later put between name and bind variable without
    // spaces, so a word operator has to bring its own. The joining operator differs: it gets a
    // space on each side here.
    comparison = comparison.substr(0, comparisonMax);
    std::string op = optionalText(info, 4);
    std::string joining = op.empty() ? std::string(" AND ") : " " + op + " ";
    std::string prefix = table.empty() ? std::string() : table + ".";
    std::string text;
    for (const columnDef& c : columnsOf(*list))
        text += (text.empty() ? "WHERE " : joining) + prefix + c.name + comparison + bindVariable(rowName, c.name);
    setResult(result, text);
    return true;
}

bool DAMsession::createNames(EXTCompInfo* info, EXTfldval& result)
{
    auto flag = [&](int n) {
        EXTParamInfo* p = ECOfindParamNum(info, n);
        if (!p || !p->value)
            return false;
        EXTfldval v(p->value);
        return v.getBool();
    };
    const bool nullInfo = flag(2), primaryKeys = flag(3);
    EXTParamInfo* p = ECOfindParamNum(info, 1);
    if (!p || !p->value) {
        setError(errMissingParameter);
        return false;
    }
    EXTfldval v(p->value);
    if (v.getType() != fftList && v.getType() != fftRow)
        return false;
    std::unique_ptr<EXTqlist> list(v.getList(true));
    if (!list) {
        setError(errNotList);
        return false;
    }
    std::string text;
    for (const columnDef& c : columnsOf(*list)) {
        int32_t type = c.type, subtype = c.subtype, length = c.length;
        // A column flagged as a sequence is typed by that flag alone; its own type and subtype are
        // replaced before the type text is asked for.
        if (c.flags & sequenceFlag) {
            type = fftSequence;
            subtype = sequenceSubtype;
        }
        str255 typeText;
        // One column whose type has no text ends the whole call, and result is left as it was, so
        // a partly built column list is not handed out.
        if (!columnText(type, subtype, length, typeText))
            return false;
        std::string entry = c.name + " " + typeText.text();
        // A null attribute of 1 selects the null clause and any other value the not null clause.
        // The clause follows the type text and comes before the primary key text.
        if (nullInfo)
            entry += " " + RESloadString(module_, c.nullAttribute == 1 ? strNullClause : strNotNullClause);
        if (primaryKeys && (c.flags & primaryKeyFlag))
            entry += " " + RESloadString(module_, strPrimaryKey);
        text += (text.empty() ? "" : ",") + entry;
    }
    setResult(result, text);
    return true;
}

}  // namespace dam
