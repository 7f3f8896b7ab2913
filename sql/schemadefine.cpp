// Columns of a schema class from a server's description (see schemadefine.h).
#include "sql/schemadefine.h"

#include <cstdlib>
#include <string>

#include "core/texts.h"
#include "library/classref.h"
#include "sql/callback.h"
#include "sql/errnums.h"
#include "sql/sqlclasses.h"
#include "values/fldval.h"

namespace {

// A type text's offset from this base is the number given to typeOfNumber: text 8763 is number 3,
// a boolean.
constexpr int typeTextBase = 8760;
constexpr int typeTextCount = 100;  // the type texts 8760 to 8859 that are looked at

// The result is in the internal character set, so callers can compare its bytes with other
// internal texts or parse them as digits.
std::string internalText(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// The fields are type, subtype and length. Numbers without a case, such as 0, 10 or 18, fall to
// the default and become character of the largest length, so a caller that must tell "unknown"
// from "character" has to do so before coming here.
fftdesc typeOfNumber(int n)
{
    switch (n) {
    case 1: return {fftChar, 0, RECDEFmaxLength};
    case 2:
    case 17: return {fftNumber, 24, 0};
    case 3: return {fftBool, 0, 0};
    case 4: return {fftDate, 1, 0};
    case 5: return {fftDate, 6, 0};
    case 6: return {fftSequence, 1, 0};
    case 7: return {fftPicture, 0, 0};
    case 8: return {fftBinary, 0, 0};
    case 9: return {fftDate, 4, 0};
    case 14: return {fftInteger, 32, 0};
    case 15: return {fftNumber, 32, 0};
    case 16: return {fftInteger, 0, 0};
    case 19: return {fftList, 24, 0};
    case 21: return {fftList, 1, 0};
    case 22: return {fftObject, 0, 0};
    default: return {fftChar, 0, RECDEFmaxLength};
    }
}

}  // namespace

bool SQLknownTypeOfText(const strxxx& text, fftdesc& type)
{
    str255 wanted(text);
    wanted.convertCharset(STRtagInternal);
    wanted.trim(true, true);
    wanted.upper();
    if (wanted.isEmpty())
        return false;
    // Every type text is looked at: a number without a text of its own is passed over, not taken
    // for the end, so that the texts after a gap are still found.
    for (int n = 0; n < typeTextCount; ++n) {
        // These two numbers have no case in typeOfNumber. Without the skip, a match on their texts
        // would be reported as a known character type.
        if (n == 13 || n == 20)
            continue;
        str255 known;
        RESloadString(typeTextBase + n, known);
        if (known.isEmpty())
            continue;
        known.convertCharset(STRtagInternal);
        known.upper();
        if (known.length() == wanted.length() && known.compare(wanted) == 0) {
            type = typeOfNumber(n);
            return true;
        }
    }
    return false;
}

fftdesc SQLtypeFromText(const strxxx& text)
{
    fftdesc type;
    return SQLknownTypeOfText(text, type) ? type : typeOfNumber(0);
}

bool DAMtypeFromText(const strxxx& text, fftdesc& type)
{
    // The match goes into a separate record because the old type is still needed below: a
    // character column of length 50 named character again stays at 50, while a number column
    // turned into character gets the largest length.
    fftdesc found;
    if (!SQLknownTypeOfText(text, found))
        return false;
    // A character column named again as character keeps its length.
    if (!(found.type == fftChar && type.type == fftChar))
        type.length = found.length;
    type.type = found.type;
    type.subtype = found.subtype;
    return true;
}

void DAMtypeText(const fftdesc& type, strxxx& out)
{
    out.setLength(0);
    // The lowest matching number wins. A date of subtype 6 passes over number 4 (subtype 1) and
    // takes the text of number 5; a number of subtype 24 gets text 17 only when text 2 is empty.
    for (int n = 1; n < typeTextCount; ++n) {
        const fftdesc known = typeOfNumber(n);
        if (known.type != type.type || (type.type != fftChar && known.subtype != type.subtype))
            continue;
        str255 text;
        RESloadString(typeTextBase + n, text);
        if (text.isEmpty())
            continue;
        out = text;
        return;
    }
}

// Each call opens the class, changes one property and writes the class back, so nothing is carried
// from one call to the next. Every early return leaves without saving.
int SQLdefineSchemaColumn(const CLASSREF& schema, int32_t n, int property, const strxxx& text)
{
    int error = 0;
    sctabfmt f(schema.library, schema.number, error);
    if (error)
        return -error;
    if (n < 1)
        return -1;
    const int32_t count = f.SCTABlineCount();
    if (n > count && property != SQLdefName)
        return -1;
    const std::string value = internalText(text);
    int result = 0;
    switch (property) {
    case SQLdefName: {
        str255 name(text);
        name.convertCharset(STRtagInternal);
        name.trim(true, true);
        if (n > count + 1)
            return -1;  // it could not land on line n; nothing is added
        if (n > count) {
            f.setCurrentLine(0);
            int e = f.addColumn(name, fftChar, 0, nullptr, false, true, RECDEFmaxLength);
            if (e)
                return -e;
        } else {
            f.SCTABselectLine(n);
            if (int e = f.setName(name))
                return -e;
        }
        // A column that ended up on another line gives -1, which also skips the save at the end,
        // so the misplaced change is not written.
        result = f.currentLine() == n ? 0 : -1;
        break;
    }
    case SQLdefType: {
        // An unmatched text is no failure here; it makes the column character. A character type
        // also resets the length to the largest, so SQLdefLength has to come after SQLdefType or
        // its value is lost.
        fftdesc d = SQLtypeFromText(text);
        f.SCTABselectLine(n);
        f.setType(d.type, d.subtype);
        if (d.type == fftChar)
            f.setLength(d.length);
        break;
    }
    case SQLdefLength: {
        f.SCTABselectLine(n);
        if (f.type() != fftChar || value.empty())
            break;
        char* end = nullptr;
        long long length = std::strtoll(value.c_str(), &end, 10);
        // Anything but a whole number in range becomes 0: "12x" stops before its end, "-5" is
        // negative, and a number too large for strtoll comes back as its maximum, above the limit.
        if (!end || *end || length < 0 || length > RECDEFmaxLength)
            length = 0;
        f.setLength(int32_t(length));
        break;
    }
    case SQLdefScale: {
        f.SCTABselectLine(n);
        int type = f.type();
        if (value.empty() || (type != fftNumber && type != fftInteger && type != fftDate))
            break;
        int h = std::atoi(value.c_str());
        int subtype = f.subtype();
        // For a date the scale is ORed into the subtype, so bits already set remain: subtype 4
        // with scale 1 gives 5. For numbers, subtype 32 with scale 2 gives 34 and with scale 0
        // stays 32, but scale 8 replaces it with 8. Subtype 24 with scale 2 fits neither branch
        // and is left alone.
        if (type == fftDate) {
            f.setType(type, subtype | h);
        } else if ((h == 0 || h == 2 || h == 32 || h == 34) && (subtype & 32)) {
            f.setType(type, subtype | h);
        } else if (h == 0 || h == -6 || h == 8 || h == 10 || h == 12 || h == 14 || h == 24) {
            f.setType(type, h);
        }
        break;
    }
    case SQLdefNulls: {
        f.SCTABselectLine(n);
        str255 notNull;
        RESloadString(SQLtextNotNullable, notNull);
        // The comparison is exact. Any value other than the not-nullable text, an empty one
        // included, lets the column hold nulls.
        f.setNulls(internalText(notNull) != value);
        break;
    }
    case SQLdefFlag:
        f.SCTABselectLine(n);
        // Only the second character counts, and the key is set but not cleared here: "NY" marks
        // the column, "YN" leaves it as it was.
        if (value.size() >= 2 && value[1] == 'Y')
            f.setPrimaryKey(true);
        break;
    case SQLdefDescription: {
        f.SCTABselectLine(n);
        fldvalbuf d;
        d.setCharData(STRtagInternal, value.data(), int32_t(value.size()), 0);
        f.setDescription(d);
        break;
    }
    default: return -1;
    }
    if (result == 0)
        f.saveClass(true);
    return result;
}

int SQLdefineColumn(int32_t n, int property, const strxxx& text)
{
    SQLthreadState& t = SQLthreadStateOf();
    if (!t.schemaLibrary)
        return -1;
    CLASSREF schema{static_cast<tqappfile*>(t.schemaLibrary), t.schemaClass};
    return SQLdefineSchemaColumn(schema, n, property, text);
}

// Errors come back with their own sign here, whereas SQLdefineSchemaColumn negates them.
int SQLfinishDefinition(const CLASSREF& schema, const strxxx* table)
{
    int error = 0;
    sctabfmt f(schema.library, schema.number, error);
    if (error)
        return error;
    f.setServerTableName(table ? *table : SQLthreadStateOf().tableName);
    return f.saveClass(true);
}
