// Type map lookups, module buffers, literals and fetch budgets of a statement. See cursor.h.
#include "sql/cursor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/datestamp.h"
#include "core/strings.h"
#include "sql/errnums.h"
#include "sql/session.h"
#include "values/dates.h"
#include "values/fldval.h"

namespace {

// The rows a long-data mode touches: characters, the scalars, and the large types.
bool isLargeType(int t) { return t == fftPicture || t == fftBinary || t == fftList || t == fftObject; }

// The field is zeroed first and takes at most size - 1 bytes, so it ends in a zero byte and
// nothing of a longer earlier value stays behind. The size must be at least 1, because size - 1
// would wrap for 0; callers pass sizeof the array.
void copyField(char* field, size_t size, std::string_view text)
{
    size_t n = std::min(text.size(), size - 1);
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), n);
}

// strnlen stops at the array's end, so a field filled without a zero byte is still read within
// bounds. The view points into the field itself and holds only as long as the row does.
std::string_view fieldText(const char* field, size_t size)
{
    return std::string_view(field, strnlen(field, size));
}

// The value's character bytes in the internal set.
std::string valueText(fldval& value)
{
    // The conversions work on a copy, so the caller's value keeps its type and character set
    // although it is passed by a non-const reference.
    fldval copy;
    copy.assign(value);
    if (copy.type() != fftChar)
        copy.convToChar(0, false);
    if (copy.getEncoding() != STRtagInternal)
        copy.convCharset(STRtagInternal);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    copy.getCharPtr(data, length, encoding);
    // The pointer belongs to the local copy, so the bytes must be put into a string before
    // returning. A negative length gives an empty string.
    return std::string(reinterpret_cast<const char*>(data), size_t(length > 0 ? length : 0));
}

// A date written with a format of the type map, else the value's own text.
std::string dateOrValueText(fldval& value, std::string_view format)
{
    // The format counts only for a date that can be read as a stamp. Any other type, an empty
    // format or a failed getDate falls back to valueText.
    if (value.type() != fftDate || format.empty())
        return valueText(value);
    datestamptype stamp{};
    bool ok = false;
    value.getDate(stamp, value.subtype(), ok);
    if (!ok)
        return valueText(value);
    str255 compiled;
    // A string_view need not end in a zero byte, so a std::string is made for c_str().
    // DATEcompileFormat then works on this local str255 before DATEformat uses it.
    compiled.set(std::string(format).c_str(), STRtagInternal);
    DATEcompileFormat(compiled, false);
    str255 out;
    DATEformat(stamp, compiled, out);
    return std::string(reinterpret_cast<const char*>(out.chars()), size_t(out.length()));
}

}  // namespace

// ---- the type map ---------------------------------------------------------------------------

int SQLtypeMapKey(int hostType, int subtype)
{
    // Rows are stored under this reduced key, so a lookup must reduce the subtype the same way.
    // Date subtypes 0 to 2 share key 1, while 3 gives 4; for a character type, subtype 0x21 gives
    // 0x20 and 0x01 gives 0.
    if (hostType == fftDate) {
        if (subtype >= 0 && subtype <= 2)
            return 1;
        return subtype == 6 ? 6 : 4;
    }
    if (hostType == fftBinary)
        return 0;
    return subtype & 0x20;
}

// The answer is the row's index plus 1, so that 0 can mean no match; row() and the setters count
// from 0. With duplicate keys the first row wins. count is clamped to the array's size, so a wrong
// count can't lead the loop past the rows.
int sqltypemap::find(int hostType, int keySubtype) const
{
    const int n = std::clamp<int>(count, 0, SQLtypeMapRows);
    for (int i = 0; i < n; ++i)
        if (rows[i].hostType == hostType && rows[i].keySubtype == keySubtype)
            return i + 1;
    return 0;
}

const DAMtypeMapEntry* sqltypemap::row(int n) const
{
    // An index outside the rows in use gives null, so the caller must test the pointer.
    return n >= 0 && n < std::clamp<int>(count, 0, SQLtypeMapRows) ? &rows[n] : nullptr;
}

SQLtypeFacts sqltypemap::facts(int hostType, int subtype) const
{
    SQLtypeFacts out;
    int n = find(hostType, SQLtypeMapKey(hostType, subtype));
    // Without a row the default facts go back, and callers tell this case by matched.
    if (!n)
        return out;
    const DAMtypeMapEntry& e = rows[n - 1];
    out.row = n - 1;
    out.matched = true;
    out.inlined = e.inlineLiteral != 0;
    out.prefix = fieldText(e.prefix, sizeof e.prefix);
    out.suffix = fieldText(e.suffix, sizeof e.suffix);
    out.dateFormat = fieldText(e.dateFormat, sizeof e.dateFormat);
    out.sizeLimit = e.sizeLimit;
    out.longDataSize = e.longDataSize;
    out.bufferType = e.bufferType;
    return out;
}

void sqltypemap::setRow(int n, int hostType, int keySubtype, int bufferType, int furtherFlag, int inlined,
                        std::string_view prefix, std::string_view suffix, std::string_view dateFormat,
                        int32_t sizeLimit, int32_t longDataSize)
{
    // Only rows below count can be written and count is not raised here, so it must be set before
    // the rows are filled. An index out of range is ignored silently.
    if (n < 0 || n >= std::clamp<int>(count, 0, SQLtypeMapRows))
        return;
    DAMtypeMapEntry& e = rows[n];
    e.hostType = uint8_t(hostType);
    e.keySubtype = int16_t(keySubtype);
    e.bufferType = uint8_t(bufferType);
    e.furtherFlag = uint8_t(furtherFlag);
    e.inlineLiteral = uint8_t(inlined);
    copyField(e.prefix, sizeof e.prefix, prefix);
    copyField(e.suffix, sizeof e.suffix, suffix);
    // The date format is cut to 32 characters first, then copyField cuts it again if the field is
    // shorter.
    copyField(e.dateFormat, sizeof e.dateFormat, dateFormat.substr(0, 32));
    e.sizeLimit = sizeLimit;
    e.longDataSize = longDataSize;
}

void sqltypemap::setSizeLimit(int n, int32_t limit)
{
    if (n >= 0 && n < std::clamp<int>(count, 0, SQLtypeMapRows))
        rows[n].sizeLimit = limit;
}

void sqltypemap::setLongDataSize(int n, int32_t size)
{
    if (n >= 0 && n < std::clamp<int>(count, 0, SQLtypeMapRows))
        rows[n].longDataSize = size;
}

int SQLtypeMapLongDataMode(sqltypemap& map, int mode, std::string_view limits)
{
    auto number = [](std::string_view s, bool& present) {
        size_t i = 0;
        while (i < s.size() && s[i] == ' ')
            ++i;
        // Reading stops at the first character that isn't a digit, so "300x" gives 300. present
        // tells a written 0 from text with no digits at all.
        int64_t v = 0;
        present = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1000000000) {
            v = v * 10 + (s[i++] - '0');
            present = true;
        }
        return int32_t(v);
    };
    size_t slash = limits.find('/');
    bool hasFirst = false, hasSecond = false;
    int32_t first = number(limits.substr(0, slash), hasFirst);
    // Without a slash, substr(0, npos) has already taken the whole text as the first number, and
    // hasSecond stays false.
    int32_t second = slash == std::string_view::npos ? 0 : number(limits.substr(slash + 1), hasSecond);
    // Each row gets (limit, size) by its kind: character, large or scalar.
    auto apply = [&](int32_t charLimit, int32_t charSize, int32_t largeLimit, int32_t largeSize) {
        int count = std::clamp<int>(map.count, 0, SQLtypeMapRows);
        for (int i = 0; i < count; ++i) {
            DAMtypeMapEntry& e = map.rows[i];
            if (e.hostType == fftChar)
                e.sizeLimit = charLimit, e.longDataSize = charSize;
            else if (isLargeType(e.hostType))
                e.sizeLimit = largeLimit, e.longDataSize = largeSize;
            else
                e.sizeLimit = 0, e.longDataSize = 0;
        }
    };
    switch (mode) {
    case 23: apply(32767, 32767, -1, -1); return 2;
    case 24: apply(0, 0, -1, -1); return 3;
    // The limits the command lets through (a limit of 256 up; b of 256 up and not below a) are the
    // ones applied: a limit below 256 means a column's full size, so no smaller one is set here.
    case 25:
        // Limits that don't pass leave every row as it was, yet the session mode is still
        // returned. With "4000" the character and large rows get limit -1 and size 4000, and the
        // scalar rows get 0 for both.
        if (hasFirst && first >= 256)
            apply(-1, first, -1, first);
        return 4;
    case 26:
        // The second number becomes the limit and the first the long data size: "256/1000" gives
        // limit 1000 and size 256.
        if (hasFirst && hasSecond && second >= 256 && second >= first)
            apply(second, first, second, first);
        return 5;
    default: return mode;
    }
}

// ---- a value in a module buffer -------------------------------------------------------------

int SQLvalueToBuffer(fldval& value, uint8_t* buffer, int32_t& length, int32_t& third, int bufferType, int scale,
                     const char* dateFormat, SQLsession* session)
{
    (void)scale;  // numbers go as floats whatever their places; the module reads the scale itself
    // The bytes are gathered here first and copied only once their size is known to fit, so a
    // value that is too large leaves buffer, length and third unchanged.
    std::string bytes;
    // Copies the number's or stamp's memory as it lies, so the byte order is that of the host
    // machine.
    auto scalar = [&bytes](const auto& v) { bytes.assign(reinterpret_cast<const char*>(&v), sizeof v); };
    switch (bufferType) {
    case 1:
    case 15: {
        std::string text = dateOrValueText(value, dateFormat ? dateFormat : "");
        // The character set conversion must come before the bytes are counted and copied below.
        if (session)
            SQLbytesOut(*session, reinterpret_cast<unsigned char*>(text.data()), int32_t(text.size()));
        // Type 15 puts a two-byte count before the text, and these two bytes count towards the
        // capacity: "abc" needs 5.
        if (bufferType == 15) {
            uint16_t n = uint16_t(std::min<size_t>(text.size(), 0xFFFF));
            bytes.assign(reinterpret_cast<const char*>(&n), 2);
        }
        bytes += text;
        break;
    }
    case 2: scalar(int16_t(value.getLong())); break;
    case 3: scalar(int32_t(value.getLong())); break;
    case 4: {
        // Out of a float's range the conversion is undefined: such a number goes as infinity.
        double d = value.getNum();
        float f = std::isnan(d) || std::fabs(d) <= double(FLT_MAX) ? float(d) : d > 0 ? HUGE_VALF : -HUGE_VALF;
        scalar(f);
        break;
    }
    case 5: scalar(double(value.getNum())); break;
    case 6:
    case 7: scalar(uint8_t(value.getLong() & 0xFF)); break;
    case 9:
    case 13:
    case 14: {
        datestamptype stamp{};
        bool ok = false;
        value.getDate(stamp, value.subtype(), ok);
        scalar(stamp);
        break;
    }
    case 10: {
        double d = value.getNum();
        scalar(d);
        // Two zero bytes follow the 8 of the double, so this type takes 10 bytes.
        bytes.append(2, '\0');
        break;
    }
    default: {  // 8 and any other: the stored bytes
        unsigned char* data = nullptr;
        int32_t n = 0;
        value.getRaw(data, n);
        if (data && n > 0)
            bytes.assign(reinterpret_cast<const char*>(data), size_t(n));
        break;
    }
    }
    // The closing zero byte is not part of this test. A value that fills the capacity exactly puts
    // it one byte beyond, which is why the buffer must be larger than the capacity.
    if (length < 0 || bytes.size() > size_t(length))
        return SQLerrValueTooLarge;
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 0;
    length = int32_t(bytes.size());
    third = 0;
    return 0;
}

// ---- literals -------------------------------------------------------------------------------

bool SQLquoteLiteral(std::string_view text, std::string_view prefix, std::string_view suffix, std::string& out)
{
    // A pair such as [ and ] is refused, as is a prefix with anything besides the quote, such as
    // N'. An empty suffix fails the size test before suffix[0] is read.
    if (suffix.size() != 1 || (suffix[0] != '\'' && suffix[0] != '"') || prefix != suffix)
        return false;
    if (text.find('\0') != std::string_view::npos)
        return false;
    char quote = suffix[0];
    std::string quoted(prefix);
    // With ' as the quote, O'Brien becomes 'O''Brien'. The result is appended to out only at the
    // end, so every refusal leaves out as it was.
    for (char c : text) {
        if (c == quote)
            quoted += quote;
        quoted += c;
    }
    quoted += suffix;
    out += quoted;
    return true;
}

// Walks the variables in the order of their placeholders and copies the text piece by piece. out
// is cleared at the start, so text must not be a view of it.
bool SQLinlineLiterals(const sqltypemap& map, std::string_view text, std::vector<SQLinlineVariable>& variables,
                       std::string_view nullText, std::string& out)
{
    bool changed = false;
    size_t from = 0;  // the end of the previous replacement
    // Counts the bound variables since the last replacement, whose placeholders must be skipped.
    // In "a=? and b=?" with the first bound and the second inlined, it is 1: the search passes
    // offset 2 and replaces at 10.
    int passOver = 0;
    out.clear();
    for (SQLinlineVariable& v : variables) {
        v.inlined = false;
        if (!v.value || v.placeholder.empty()) {
            ++passOver;
            continue;
        }
        SQLtypeFacts facts = map.facts(v.value->type(), v.value->subtype());
        std::string literal;
        bool writes = facts.inlined;
        if (writes) {
            // A null value is written as nullText without delimiters, since quoting it would make
            // it a character string.
            if (v.value->isNull())
                literal = nullText;
            else
                writes = SQLquoteLiteral(dateOrValueText(*v.value, facts.dateFormat), facts.prefix, facts.suffix,
                                         literal);
        }
        if (!writes) {  // stays bound
            ++passOver;
            continue;
        }
        size_t at = text.find(v.placeholder, from);
        while (at != std::string_view::npos && passOver > 0) {
            --passOver;
            at = text.find(v.placeholder, at + v.placeholder.size());
        }
        if (at == std::string_view::npos)
            continue;  // no place for it: it stays bound
        out.append(text.substr(from, at - from));
        out += literal;
        // The search goes on behind the replaced placeholder in the source text and never looks
        // into out, so a "?" inside a literal isn't taken for a placeholder.
        from = at + v.placeholder.size();
        v.inlined = true;
        changed = true;
    }
    // The rest after the last replacement is copied too; when nothing was replaced, this is the
    // whole text.
    out.append(text.substr(from));
    return changed;
}

// ---- fetching -------------------------------------------------------------------------------

int32_t SQLfetchBudget(int destination, int32_t listMaximum, int32_t listRows, bool directFile, int32_t textUsed)
{
    switch (destination) {
    case SQLintoList:
    case SQLintoListAgain:
        if (listMaximum <= 0)
            return 1;
        // A list with a maximum of 100 and 30 rows asks for 70; a full one asks for 0.
        return std::max<int32_t>(listMaximum - listRows, 0);
    case SQLintoText:
        // Here the answer counts bytes: 150 used of the writer's 400 leaves 250, and an overrun
        // gives 0 rather than a negative number.
        return std::max<int32_t>((directFile ? SQLtextFetchDirect : SQLtextFetchWriter) - textUsed, 0);
    case SQLintoFile: return 2147483647;
    default: return 1;
    }
}

int SQLdestinationOfCode(int code)
{
    switch (code) {
    case SQLkindIntoFile: return SQLintoFile;
    case SQLkindIntoList: return SQLintoList;
    case SQLkindIntoVariables: return SQLintoVariables;
    case SQLkindIntoText: return SQLintoText;
    case SQLkindIntoOwnList: return SQLintoListAgain;
    case SQLkindIntoValueArray: return SQLintoValueArray;
    // Callers must test for -1 themselves: SQLfetchBudget would take it as an ordinary destination
    // and answer 1.
    default: return -1;
    }
}
