// The lines of schema and query classes as methods reach them through the notation: the type,
// subtype and length of a schema column read and assigned as type constants, a whole column or
// query line copied from another line item, and new lines added to the class's line group.
//
// A type given to a column goes through the same rules as every other typed item (the subtype
// and length follow a change of type; a list, row or object column names its class in the
// subtype), and the stored form normalises what it keeps, so nothing a method assigns can leave
// a column with a type the readers do not know.
#include <cstdint>

#include "library/classref.h"
#include "library/libfile.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/memberitems.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/typeassign.h"
#include "notation/typenames.h"
#include "rows/recdef.h"
#include "sql/sqlclasses.h"
#include "values/fldval.h"

namespace {

constexpr int opRead = 0;
constexpr int opAssign = 9;
constexpr int opCanAssign = 10;
constexpr int opChoices = 29;
constexpr int rowType = 36;

bool namesClass(int type) { return type == fftList || type == rowType || type == fftObject; }

// The class and line number of the line item in parameter 1 when its kind is the one wanted.
bool lineOfItem(void* parameters, int32_t itemKind, CLASSREF& cls, int32_t& line)
{
    if (!parameters)
        return false;
    fldvalbuf v;
    static_cast<notationparams*>(parameters)->get(1, v);
    notationitem* item = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    auto* member = item && NOTisItem(item) && item->kind() == itemKind ? dynamic_cast<classfielditem*>(item) : nullptr;
    if (!member || !CLASSREF::exists(member->ref()))
        return false;
    cls = member->ref();
    line = NOTrevalidateItem(member);
    return line > 0;
}

void text255(fldval& v, strxxx& out)
{
    str255 t;
    t.set("", STRtagInternal);
    v.getChar(t);
    t.convertCharset(STRtagInternal);
    t.trim(true, true);
    out = t;
}

}  // namespace

// ---- schema columns ---------------------------------------------------------------------------

fftdesc sctabfmt::typeDescriptor()
{
    fftdesc d;
    d.type = type();
    d.subtype = int16_t(subtype());
    d.length = d.type == fftChar ? getLength() : 0;
    return d;
}

bool sctabfmt::typeProperty(int id, int operation, void* parameters, fldval& result)
{
    const bool line = current_ != 0;
    fftdesc d = typeDescriptor();
    if (operation == opCanAssign) {
        NOTsetBool(result, id != SCTABpropLength || (line && (d.type == fftChar || d.type == fftDate)));
        return true;
    }
    str255 cls;
    className(cls);
    if (operation == opRead) {
        NOTtypeConstantEx(id, d.type, d.subtype, d.length, cls, result);
        return true;
    }
    if (operation == opChoices) {
        if (id != SCTABpropSubtype)
            return true;
        switch (d.type) {
        case fftChar: NOTconstantNameList(result, 50, 54); break;
        case fftDate: NOTconstantNameList(result, 80, 84); break;
        case fftNumber: NOTconstantNameList(result, 60, 79); break;
        case fftInteger: NOTconstantNameList(result, 55, 59); break;
        default: break;
        }
        return true;
    }
    if (operation != opAssign)
        return false;
    fldvalbuf p;
    if (parameters)
        static_cast<notationparams*>(parameters)->get(1, p);
    if (!line || !NOTsetTypeFromConstant(id, p, d, cls, library())) {
        result.setLong(0);
        return true;
    }
    setType(d.type, d.subtype);
    if (namesClass(d.type) && id != SCTABpropType)
        setClassName(cls);
    if (id == SCTABpropLength && d.type == fftChar)
        setLength(d.length);
    result.setLong(1);
    return true;
}

bool sctabfmt::copyFromItem(void* parameters)
{
    CLASSREF cls;
    int32_t line = 0;
    if (!current_ || !lineOfItem(parameters, NOTkindSchemaColumn, cls, line))
        return false;
    int e = 0;
    sctabfmt other(cls.library, cls.number, e);
    if (e || !other.SCTABselectLine(line))
        return false;
    return copyColumnFrom(other) == 0;
}

// ---- query lines ------------------------------------------------------------------------------

bool queryfmt::copyFromItem(void* parameters)
{
    CLASSREF cls;
    int32_t line = 0;
    if (!current_ || !lineOfItem(parameters, NOTkindQueryColumn, cls, line))
        return false;
    int e = 0;
    queryfmt other(cls.library, cls.number, e);
    if (e || !other.SCTABselectLine(line))
        return false;
    return copyLineFrom(other) == 0;
}

// ---- new lines --------------------------------------------------------------------------------

namespace {

// Schema: name, type, subtype (the class of a list, row or object column), description, primary
// key, length, nulls allowed. The type is required; the rest may be left out.
int32_t addSchemaColumn(sctabfmt& f, notationparams& params, int first)
{
    fldvalbuf name, type, subtype, description, key, length, nulls;
    params.get(first, name);
    params.get(first + 1, type);
    const bool hasSubtype = params.get(first + 2, subtype);
    params.get(first + 3, description);
    params.get(first + 4, key);
    const bool hasLength = params.get(first + 5, length);
    params.get(first + 6, nulls);
    fftdesc d{0, 0, 0};
    str255 cls, n;
    cls.set("", STRtagInternal);
    text255(name, n);
    if (!NOTsetTypeFromConstant(SCTABpropType, type, d, cls, f.library()) || d.type == 0)
        return 0;
    if (hasSubtype && !SQLvalueText(subtype).empty() &&
        !NOTsetTypeFromConstant(SCTABpropSubtype, subtype, d, cls, f.library()))
        return 0;
    if (hasLength && d.type == fftChar && length.getLong() > 0)
        d.length = length.getLong();
    const bool isKey = SQLisTrue(key);
    if (f.addColumn(n, d.type, d.subtype, &description, isKey, SQLisTrue(nulls), d.length) != 0)
        return 0;
    if (namesClass(d.type))
        f.setClassName(cls);
    return f.currentLine();
}

// Query: schema class name, column (or expression, or empty for every column), alias, description.
int32_t addQueryLine(queryfmt& f, notationparams& params, int first)
{
    fldvalbuf schema, column, alias, description;
    params.get(first, schema);
    params.get(first + 1, column);
    params.get(first + 2, alias);
    const bool described = params.get(first + 3, description);
    str255 s, c, a;
    text255(schema, s);
    text255(column, c);
    text255(alias, a);
    if (f.addLine(s, c, a) != 0)
        return 0;
    if (described)
        f.setDefValue(QUERYdescription, description);
    return f.currentLine();
}

}  // namespace

int32_t SQLaddClassLine(const CLASSREF& cls, int kind, int32_t before, notationparams& params, int first)
{
    if (!CLASSREF::exists(cls) || (kind != SQLkindSchema && kind != SQLkindQuery))
        return 0;
    int e = 0;
    int32_t line = 0;
    if (kind == SQLkindSchema) {
        sctabfmt f(cls.library, cls.number, e);
        if (e)
            return 0;
        f.setCurrentLine(before);
        line = addSchemaColumn(f, params, first);
        return line && f.saveClass(true) == 0 ? line : 0;
    }
    queryfmt f(cls.library, cls.number, e);
    if (e)
        return 0;
    f.setCurrentLine(before);
    line = addQueryLine(f, params, first);
    return line && f.saveClass(true) == 0 ? line : 0;
}
