// The statement engine of the OCI layer (see ocistatement.h): translation of the client's SQL,
// binds into parameters, results into defines, LOB locators and their writes.
#include "dams/oracle/ocistatement.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dams/oracle/ocicatalog.h"

namespace ocil {

namespace {

using pgclient::upper;

// PostgreSQL type numbers the layer maps.
enum : Oid {
    // These are the fixed numbers of PostgreSQL's built-in types, the same in every database, so
    // they can be compiled in. Types told apart by their declared name, such as long, clob and
    // long_raw, are not here; columnOf asks for that name separately.
    pgBool = 16, pgBytea = 17, pgChar = 18, pgName = 19, pgInt8 = 20, pgInt2 = 21, pgInt4 = 23, pgText = 25,
    pgOid = 26, pgTid = 27, pgFloat4 = 700, pgFloat8 = 701, pgBpchar = 1042, pgVarchar = 1043, pgDate = 1082,
    pgTimestamp = 1114, pgTimestampTz = 1184, pgNumeric = 1700
};
constexpr int32_t textSize = 4000;      // a text column without a length
constexpr int32_t rowidSize = 18;
constexpr int32_t dateSize = 7;
constexpr int32_t lengthWord = 4;       // the length that precedes LONG VARCHAR and LONG VARRAW data
constexpr int16_t floatScale = -127;    // a floating NUMBER
constexpr int16_t floatPrecision = 126;
// The name prepare gives to the row position it adds to a query FOR UPDATE. describe drops that
// column from what the client sees, and defineValue recognizes it by this name in the last place
// of the result.
constexpr const char* hiddenRowidName = "zv_rowid";

struct sqlstateNumber {
    const char* state;
    int32_t number;
};
// Searched by exact SQLSTATE in failureOf. Several states may share one number, as 28P01 and 28000
// do, and a state without an entry gets a general number there.
constexpr sqlstateNumber numbers[] = {
    {"42P01", ociErrNoTable},      {"42703", ociErrNoColumn},        {"42601", ociErrInvalidSql},
    {"23505", ociErrUnique},       {"23502", ociErrNotNull},         {"22001", ociErrTooLong},
    {"42P07", ociErrTableExists},  {"22012", ociErrDivide},          {"28P01", ociErrLogon},
    {"28000", ociErrLogon},        {"08001", ociErrNoListener},      {"08006", ociErrConnectionLost},
    {"3D000", ociErrNoDatabase},   {"22P02", ociErrInvalidNumber},   {"42883", ociErrNoColumn},
    {"40001", ociErrNotSerializable}, {"0A000", ociErrNotSupported}, {"08003", ociErrNotConnected},
};

// "BEGIN [:target :=] [owner.]name(argument, ...); END;": the target bind variable (empty for a
// procedure), the name and the arguments' texts, split at the commas outside quotes and
// parentheses; false for any other block.
bool procedureCallOf(const std::string& block, std::string& target, std::string& name,
                     std::vector<std::string>& arguments)
{
    // The upper-case copy serves the keyword tests, while the parts are cut from the text as
    // written, so names and quoted arguments keep their case.
    std::string t = pgclient::trim(block);
    std::string up = upper(t);
    if (up.compare(0, 6, "BEGIN ") != 0)
        return false;
    // Trailing semicolons and blanks go first, so that END is the very end of the text when it is
    // tested below.
    while (!t.empty() && (t.back() == ';' || t.back() == ' ' || t.back() == '\n' || t.back() == '\t'))
        t.pop_back();
    up = upper(t);
    // Nine is the length of "BEGIN " plus "END". A shorter text must leave here, because the
    // length size - 9 below would wrap around.
    if (up.size() < 9 || up.compare(up.size() - 3, 3, "END") != 0)
        return false;
    // For "BEGIN p(:a); END;" the text is by now "BEGIN p(:a); END", 16 characters. The 7
    // characters from position 6 are "p(:a); ", which come down to "p(:a)" after the trimming and
    // the loop below.
    std::string body = pgclient::trim(t.substr(6, t.size() - 9));
    while (!body.empty() && (body.back() == ';' || body.back() == ' '))
        body.pop_back();
    target.clear();
    // The function form: ":r := f(:a)" gives the target "r" and leaves "f(:a)" as the body.
    // Without an assignment a leading colon is no call the layer can send.
    if (!body.empty() && body[0] == ':') {
        size_t assign = body.find(":=");
        if (assign == std::string::npos)
            return false;
        target = pgclient::trim(body.substr(1, assign - 1));
        body = pgclient::trim(body.substr(assign + 2));
        for (char ch : target)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'))
                return false;
        if (target.empty())
            return false;
    }
    size_t open = body.find('(');
    // The closing parenthesis must end the body. A call written without parentheses is therefore
    // not recognized, and the block is left to the caller's other branches.
    if (open == std::string::npos || body.empty() || body.back() != ')')
        return false;
    name = pgclient::trim(body.substr(0, open));
    // Letters, digits, underscores and dots are accepted, so a text such as "IF x THEN p" before
    // the parenthesis is not taken for a procedure name.
    for (char ch : name)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.'))
            return false;
    arguments.clear();
    std::string inner = body.substr(open + 1, body.size() - open - 2);
    int depth = 0;
    char quote = 0;
    std::string current;
    for (char ch : inner) {
        // A doubled quote closes the text and opens it again with the next character, so the comma
        // in 'it''s, ok' still counts as quoted.
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            // A parenthesis that closes more than was opened shows that the last one of the body
            // belongs to something else: "a(1); b(2)" has the inner text "1); b(2" and is refused
            // here.
            if (--depth < 0)
                return false;
        } else if (ch == ';') {
            return false;
        } else if (ch == ',' && depth == 0) {
            // The comma itself is dropped by the continue. Commas within nested parentheses stay,
            // so "f(x, 1), :b" gives the two arguments "f(x, 1)" and ":b".
            arguments.push_back(pgclient::trim(current));
            current.clear();
            continue;
        }
        current += ch;
    }
    if (quote || depth != 0)
        return false;
    // "p()" leaves the list empty, while a comma at the end adds an empty last argument, so that
    // the count agrees with the commas.
    if (!pgclient::trim(current).empty() || !arguments.empty())
        arguments.push_back(pgclient::trim(current));
    return !name.empty();
}

// Compares without regard to case, but the word itself must be given in upper case. The character
// after it must not continue a name: "SELECTED" does not start with the word SELECT, "select(1)"
// does.
bool startsWithWord(const std::string& text, const char* word)
{
    std::string t = upper(pgclient::trim(text));
    size_t n = std::strlen(word);
    return t.compare(0, n, word) == 0 && (t.size() == n || !(std::isalnum(static_cast<unsigned char>(t[n])) || t[n] == '_'));
}

// The position of a keyword at the top level (outside quotes and parentheses), or npos.
size_t topLevel(const std::string& sql, const std::string& keyword, size_t from = 0)
{
    const std::string k = upper(keyword);
    int depth = 0;
    for (size_t i = from; i < sql.size(); ++i) {
        char ch = sql[i];
        // Quoted text is skipped in one step, so keywords and parentheses in it do not count. A
        // doubled quote is part of the text and the search goes on behind the pair; a quote that
        // is not closed ends the whole search with npos.
        if (ch == '\'' || ch == '"') {
            size_t j = sql.find(ch, i + 1);
            while (j != std::string::npos && j + 1 < sql.size() && sql[j + 1] == ch)
                j = sql.find(ch, j + 2);
            if (j == std::string::npos)
                return std::string::npos;
            i = j;
            continue;
        }
        if (ch == '(')
            ++depth;
        else if (ch == ')')
            --depth;
        else if (depth == 0 && (i == 0 || !(std::isalnum(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_')) &&
                 upper(sql.substr(i, k.size())) == k) {
            // Both neighbours must be no part of a name: FOR is found in "t FOR UPDATE" but
            // neither in "FORMAT" nor in "X_FOR".
            size_t e = i + k.size();
            if (e >= sql.size() || !(std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_'))
                return i;
        }
    }
    return std::string::npos;
}

// The client's column types in CREATE and ALTER TABLE, as PostgreSQL's.
std::string translateTypes(std::string sql)
{
    // LONG RAW first: two words.
    for (size_t at; (at = upper(sql).find("LONG RAW")) != std::string::npos;)
        sql.replace(at, 8, "long_raw");
    // Only the word is exchanged and what follows in parentheses stays: VARCHAR2(30) becomes
    // varchar(30) and NUMBER(10,2) becomes numeric(10,2).
    sql = pgclient::replaceWord(sql, "VARCHAR2", "varchar");
    sql = pgclient::replaceWord(sql, "NVARCHAR2", "varchar");
    sql = pgclient::replaceWord(sql, "NUMBER", "numeric");
    // The client's DATE holds the time of day too.
    sql = pgclient::replaceWord(sql, "DATE", "timestamp(0)");
    // RAW(n) is a byte string of any length here.
    std::string out;
    // The upper-case copy has the same length as the text, so one index serves both: tests read
    // the copy, output comes from the text as written.
    std::string u = upper(sql);
    size_t i = 0;
    while (i < sql.size()) {
        if (u.compare(i, 3, "RAW") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(u[i - 1]))) &&
            (i + 3 >= u.size() || !(std::isalnum(static_cast<unsigned char>(u[i + 3])) || u[i + 3] == '_'))) {
            out += "bytea";
            size_t j = i + 3;
            while (j < sql.size() && sql[j] == ' ')
                ++j;
            // bytea takes no length, so a parenthesized one is passed over. Blanks in front of it
            // go with it; if there is no parenthesis, the index goes back to just behind the word
            // and the blanks are copied.
            if (j < sql.size() && sql[j] == '(') {
                size_t close = sql.find(')', j);
                i = close == std::string::npos ? sql.size() : close + 1;
            } else {
                i += 3;
            }
            continue;
        }
        out += sql[i++];
    }
    return out;
}

// "RETURNING a, b INTO :x, :y" at the end of a statement: the columns and the placeholders, and
// the text without the clause.
bool splitReturning(const std::string& sql, std::string& before, std::vector<std::string>& columns,
                    std::vector<std::string>& binds)
{
    size_t at = topLevel(sql, "RETURNING");
    if (at == std::string::npos)
        return false;
    // The search starts at RETURNING, so the INTO of "INSERT INTO" is not mistaken for the one of
    // this clause.
    size_t into = topLevel(sql, "INTO", at);
    if (into == std::string::npos)
        return false;
    before = sql.substr(0, at);
    // Cuts at each comma, also one inside parentheses, and drops empty parts. A column expression
    // with commas of its own thus changes the count, which is compared at the end.
    auto split = [](const std::string& list, std::vector<std::string>& out) {
        size_t start = 0;
        for (;;) {
            size_t comma = list.find(',', start);
            std::string part = pgclient::trim(list.substr(start, comma == std::string::npos ? std::string::npos
                                                                                             : comma - start));
            if (!part.empty())
                out.push_back(part);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    };
    split(sql.substr(at + 9, into - at - 9), columns);
    std::vector<std::string> names;
    split(sql.substr(into + 4), names);
    // Stored upper-cased and without the colon, the form in which bindFor keeps the names, so that
    // execute can find the bind by plain comparison.
    for (std::string& n : names)
        binds.push_back(upper(n[0] == ':' ? n.substr(1) : n));
    // Equal counts matter because execute pairs the two lists by index: column i goes to bind i.
    // On false the caller must not use the lists, which may already be filled.
    return !columns.empty() && columns.size() == binds.size();
}

// Describes result column i in the client's terms. The type number decides, and where several
// client types share one PostgreSQL type the declared name does. Fields not set here keep the
// defaults of the column type.
column columnOf(connection& c, const PGresult* r, int i)
{
    column col;
    col.name = upper(PQfname(r, i));
    Oid type = PQftype(r, i);
    int mod = PQfmod(r, i);
    std::string declared = pgclient::declaredType(c.pg, r, i);
    switch (type) {
    // The precision of the integer types is the number of decimal digits of their largest value:
    // 32767 has 5, 2147483647 has 10, and the eight-byte maximum has 19.
    case pgInt2: col.type = ociTypeNumber; col.size = 22; col.precision = 5; break;
    case pgInt4:
    case pgOid: col.type = ociTypeNumber; col.size = 22; col.precision = 10; break;
    case pgInt8: col.type = ociTypeNumber; col.size = 22; col.precision = 19; break;
    case pgFloat4:
    case pgFloat8:
        col.type = ociTypeNumber;
        col.size = 22;
        col.precision = floatPrecision;
        col.scale = floatScale;
        break;
    case pgNumeric:
        col.type = ociTypeNumber;
        col.size = 22;
        // The modifier is precision * 65536 + scale + 4. For numeric(10,2) it is 655366; less 4
        // that is 655362, whose upper half is 10 and lower half 2. A numeric without a precision
        // has the modifier -1 and keeps the defaults.
        if (mod >= 4) {
            col.precision = int16_t(((mod - 4) >> 16) & 0xFFFF);
            col.scale = int16_t((mod - 4) & 0xFFFF);
        }
        break;
    case pgDate:
    case pgTimestamp:
    case pgTimestampTz: col.type = ociTypeDate; col.size = dateSize; break;
    case pgTid: col.type = ociTypeRowidDescriptor; col.size = rowidSize; break;
    case pgBool: col.type = ociTypeBoolean; col.size = 1; break;
    case pgBytea:
        col.type = declared == "long_raw" ? ociTypeLongRaw : ociTypeBlob;
        col.size = 4000;
        break;
    // The modifier of character types is the length plus 4, so char(8) arrives as 12. Without a
    // length it is -1: a char then counts as one character, a varchar gets textSize.
    case pgBpchar: col.type = ociTypeChar; col.size = mod > 4 ? mod - 4 : 1; break;
    case pgVarchar: col.type = ociTypeVarchar2; col.size = mod > 4 ? mod - 4 : textSize; break;
    case pgName: col.type = ociTypeVarchar2; col.size = 64; break;
    default:
        // Every type not listed above is described as text too, since results reach the client
        // through their text form.
        col.type = declared == "long" ? ociTypeLong : declared == "clob" ? ociTypeClob : ociTypeVarchar2;
        col.size = textSize;
        break;
    }
    return col;
}

// Parts of a date text "YYYY-MM-DD[ HH:MM:SS[.ff]]".
bool parseDate(const std::string& t, int& y, int& mo, int& d, int& h, int& mi, int& s)
{
    // A date without a time means midnight. The fraction of a second is not read: the last %d
    // stops at the point.
    h = mi = s = 0;
    if (std::sscanf(t.c_str(), "%d-%d-%d", &y, &mo, &d) != 3)
        return false;
    size_t space = t.find(' ');
    if (space != std::string::npos)
        std::sscanf(t.c_str() + space + 1, "%d:%d:%d", &h, &mi, &s);
    return true;
}

// The client's seven-byte date as text. Century and year are kept plus 100, and hour, minute and
// second plus 1: the bytes 120, 124, 2, 29, 14, 31, 1 give "2024-02-29 13:30:00". defineValue
// builds the same bytes in the other direction.
std::string dateText(const uint8_t* b)
{
    char text[32];
    int year = (b[0] - 100) * 100 + (b[1] - 100);
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, b[2], b[3], b[4] - 1, b[5] - 1, b[6] - 1);
    return text;
}

// Seventeen significant digits are enough for a double to come back bit for bit when it is parsed
// again; fewer could change the last place. The price is text such as 0.10000000000000001 for 0.1.
std::string numberText(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The element k of a bind as a parameter; false with the failure when its type is not one the
// layer passes.
bool bindValue(ociBind& b, uint32_t k, pgclient::param& out, failure& f)
{
    // The indicator is looked at before the value, so a null element needs no usable buffer.
    const int16_t* indicators = static_cast<const int16_t*>(b.indicator);
    if (indicators && indicators[k] == -1) {
        out.reset();
        return true;
    }
    int32_t size = b.size;
    // Elements lie one behind the other, size bytes each: with size 20, element 3 starts at byte
    // 60. A negative size counts as 0 here, so the pointer does not move backwards.
    const uint8_t* p = static_cast<const uint8_t*>(b.value) + size_t(k) * size_t(std::max(size, 0));
    // Without a lengths array the element is taken at its full declared size, trailing blanks
    // included.
    int32_t length = b.lengths ? int32_t(b.lengths[k]) : size;
    switch (b.type) {
    case ociTypeVarchar2:
    case ociTypeChar:
    case ociTypeLong:
    case ociTypeRowid:
    case ociTypeRowidDescriptor:
        if (!p || length <= 0) {
            out.reset();  // the client's empty text is null
            return true;
        }
        out = std::string(reinterpret_cast<const char*>(p), size_t(length));
        return true;
    case ociTypeString:
        if (!p) {
            out.reset();
            return true;
        }
        // The scan for the terminator is bounded by the declared size, so a buffer filled to its
        // last byte is not read beyond its end.
        out = std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size_t(size)));
        if (out->empty())
            out.reset();
        return true;
    // The width comes from the size: 1, 2 and 8 bytes are read as such, any other size as 4.
    // Values are signed. The copies through memcpy avoid reading a client buffer through a pointer
    // that may not be aligned.
    case ociTypeInteger: {
        int64_t v = 0;
        if (size == 1)
            v = int8_t(p[0]);
        else if (size == 2) {
            int16_t x;
            std::memcpy(&x, p, 2);
            v = x;
        } else if (size == 8)
            std::memcpy(&v, p, 8);
        else {
            int32_t x;
            std::memcpy(&x, p, 4);
            v = x;
        }
        out = std::to_string(v);
        return true;
    }
    case ociTypeFloat: {
        double v = 0;
        if (size == 4) {
            float x;
            std::memcpy(&x, p, 4);
            v = x;
        } else {
            std::memcpy(&v, p, 8);
        }
        out = numberText(v);
        return true;
    }
    case ociTypeDate: out = dateText(p); return true;
    case ociTypeLongVarchar:
    case ociTypeLongVarraw: {
        int32_t n = 0;
        // The data carries its own length in front, so neither the size nor the lengths array is
        // used. A negative length counts as empty.
        std::memcpy(&n, p, lengthWord);
        if (n < 0)
            n = 0;
        if (b.type == ociTypeLongVarchar)
            out = std::string(reinterpret_cast<const char*>(p + lengthWord), size_t(n));
        else
            out = pgclient::byteaText(p + lengthWord, size_t(n));
        return true;
    }
    case ociTypeRaw:
    case ociTypeLongRaw: out = pgclient::byteaText(p, size_t(std::max(length, 0))); return true;
    case ociTypeClob:
    case ociTypeBlob: {
        // For LOBs the buffer is an array of pointers to locators. The element is found by pointer
        // size, not through p, which steps by the declared size.
        ociLob* lob = b.value ? static_cast<ociLob* const*>(b.value)[k] : nullptr;
        if (!lob) {
            out.reset();
            return true;
        }
        // The contents held in the locator are sent whole as the parameter, which is how a
        // temporary LOB reaches the server. Binary data travels in the text form of bytea.
        out = b.type == ociTypeBlob ? pgclient::byteaText(lob->data.data(), lob->data.size()) : lob->data;
        return true;
    }
    case ociTypeBfile: {
        ociLob* lob = b.value ? static_cast<ociLob* const*>(b.value)[k] : nullptr;
        if (!lob) {
            out.reset();
            return true;
        }
        // A file locator goes to the server as one text, directory and file name joined by "&":
        // DOCS and a.pdf become "DOCS&a.pdf".
        out = lob->directory + "&" + lob->file;
        return true;
    }
    default:
        f.code = ociErrNotSupported;
        f.text = std::to_string(ociErrNotSupported) + ": data type " + std::to_string(b.type) +
                 " of bind variable " + b.name + " is not supported";
        return false;
    }
}

// Puts a value into element k of a define; false for a null the define has no indicator for.
bool defineValue(ociDefine& d, uint32_t k, const pgclient::result& r, int row, int col, failure& f)
{
    // For types read through p, element k lies k times the size into the client's array, as in
    // bindValue. LOB types index the array by locator pointer instead.
    uint8_t* p = static_cast<uint8_t*>(d.value) + size_t(k) * size_t(std::max(d.size, 0));
    auto setLength = [&](uint32_t n) {
        // The client's length fields have 16 bits, so a longer value is reported as 65535 instead
        // of wrapping to a small number.
        if (d.lengths)
            d.lengths[k] = uint16_t(std::min<uint32_t>(n, 0xFFFF));
    };
    auto setCode = [&](uint16_t code) {
        if (d.returnCodes)
            d.returnCodes[k] = code;
    };
    // Cleared first, so that a null or truncation code of an earlier fetch into the same element
    // does not remain.
    setCode(0);
    if (r.isNull(row, col)) {
        // The contents of the earlier row are dropped from the locator before the null is
        // reported, so that they cannot be taken for this row's.
        if (d.type == ociTypeClob || d.type == ociTypeBlob || d.type == ociTypeBfile) {
            if (ociLob* lob = static_cast<ociLob**>(d.value)[k])
                lob->data.clear();
        }
        if (!d.indicator) {
            f.code = ociErrNullFetched;
            f.text = messageText(ociErrNullFetched);
            return false;
        }
        d.indicator[k] = -1;
        setLength(0);
        setCode(ociErrNullFetched);
        return true;
    }
    if (d.indicator)
        d.indicator[k] = 0;
    std::string text = r.text(row, col);
    Oid type = PQftype(r.get(), col);
    switch (d.type) {
    case ociTypeFloat: {
        double v = std::strtod(text.c_str(), nullptr);
        // A boolean arrives as "t" or "f", which strtod would read as 0 in both cases.
        if (type == pgBool)
            v = text == "t" ? 1 : 0;
        if (d.size == 4) {
            float x = float(v);
            std::memcpy(p, &x, 4);
        } else {
            std::memcpy(p, &v, 8);
        }
        setLength(uint32_t(d.size));
        return true;
    }
    // For columns that are not boolean, any number other than 0 counts as true.
    case ociTypeBoolean:
        p[0] = type == pgBool ? uint8_t(text == "t") : uint8_t(std::strtod(text.c_str(), nullptr) != 0);
        setLength(1);
        return true;
    case ociTypeInteger: {
        // Reading stops at the decimal point, so "12.7" gives 12: fractions are cut off, not
        // rounded.
        long long v = std::strtoll(text.c_str(), nullptr, 10);
        if (d.size == 2) {
            int16_t x = int16_t(v);
            std::memcpy(p, &x, 2);
        } else if (d.size == 8) {
            std::memcpy(p, &v, 8);
        } else {
            int32_t x = int32_t(v);
            std::memcpy(p, &x, 4);
        }
        setLength(uint32_t(d.size));
        return true;
    }
    // The inverse of dateText: "2024-02-29 13:30:00" becomes 120, 124, 2, 29, 14, 31, 1. The text
    // must be in the ISO order that logon sets for the session.
    case ociTypeDate: {
        int y, mo, dd, h, mi, s;
        if (!parseDate(text, y, mo, dd, h, mi, s)) {
            f.code = ociErrInvalidNumber;
            f.text = std::to_string(ociErrInvalidNumber) + ": not a date: " + text;
            return false;
        }
        p[0] = uint8_t(y / 100 + 100);
        p[1] = uint8_t(y % 100 + 100);
        p[2] = uint8_t(mo);
        p[3] = uint8_t(dd);
        p[4] = uint8_t(h + 1);
        p[5] = uint8_t(mi + 1);
        p[6] = uint8_t(s + 1);
        setLength(dateSize);
        return true;
    }
    case ociTypeClob:
    case ociTypeBlob:
    case ociTypeBfile: {
        // The locator belongs to the client and is filled in place. An element without one is
        // passed over and does not fail the row.
        ociLob* lob = static_cast<ociLob**>(d.value)[k];
        if (!lob)
            return true;
        lob->blob = type == pgBytea;
        lob->data = type == pgBytea ? pgclient::byteaBytes(text) : text;
        // Table, column and ctid are the address writeLob needs later. PQftable gives InvalidOid
        // for an expression, and the ctid is there only if prepare added the hidden column as the
        // last one; without either, the value can be read but not written back.
        lob->table = PQftable(r.get(), col);
        lob->column = PQfname(r.get(), col);
        int last = PQnfields(r.get()) - 1;
        lob->ctid = last >= 0 && std::string(PQfname(r.get(), last)) == hiddenRowidName ? r.text(row, last) : "";
        return true;
    }
    default: break;
    }
    // Text and bytes.
    std::string bytes = type == pgBytea ? pgclient::byteaBytes(text) : type == pgBool ? (text == "t" ? "TRUE" : "FALSE")
                                                                                   : text;
    if (type == pgTimestamp || type == pgTimestampTz || type == pgDate) {
        // Dates as text in the client's default form.
        bytes = text.substr(0, 19);
    }
    bool counted = d.type == ociTypeLongVarchar || d.type == ociTypeLongVarraw;
    int32_t room = counted ? d.size - lengthWord : d.size;
    // A counted define of size -1 takes its room from the length word in front of the buffer.
    if (counted && d.size < 0)
        std::memcpy(&room, p, lengthWord);
    // One byte is kept for the terminating zero, so a buffer of 20 holds at most 19 bytes of a
    // string.
    if (d.type == ociTypeString)
        room = d.size - 1;
    if (room < 0)
        room = 0;
    size_t n = std::min(bytes.size(), size_t(room));
    if (counted) {
        int32_t have = int32_t(n);
        std::memcpy(p, &have, lengthWord);
        std::memcpy(p + lengthWord, bytes.data(), n);
    } else {
        std::memcpy(p, bytes.data(), n);
        if (d.type == ociTypeString)
            p[n] = 0;
        if (d.type == ociTypeChar && int32_t(n) < room)
            std::memset(p + n, ' ', size_t(room) - n);
    }
    // A CHAR value is padded with blanks up to the whole room, so the whole room is its length.
    // For the other types it is the number of bytes copied, without terminator or length word.
    setLength(uint32_t(d.type == ociTypeChar ? size_t(room) : n));
    // Truncation does not fail the row. A value of 50 bytes in a VARCHAR2 buffer of 20 leaves
    // length 20, code 1406 and indicator 50, from which the client can tell the size it needs; the
    // indicator stops at 32767, the most its 16 bits hold.
    if (n < bytes.size()) {
        setCode(ociErrTruncated);
        if (d.indicator)
            d.indicator[k] = int16_t(std::min<size_t>(bytes.size(), 32767));
    }
    return true;
}

}  // namespace

// Turns the connection's last error into the client's number and text. With an empty SQLSTATE the
// failure is returned as it was constructed.
failure failureOf(const pgclient::connection& c)
{
    failure f;
    if (c.sqlstate.empty())
        return f;
    f.code = ociErrOther;
    for (const auto& n : numbers)
        if (c.sqlstate == n.state)
            f.code = n.number;
    // Class 42 covers syntax errors and broken access rules. A member of it that has no entry in
    // the table, such as 42804, becomes 900 rather than the general 604.
    if (f.code == ociErrOther && c.sqlstate.compare(0, 2, "42") == 0)
        f.code = ociErrInvalidSql;
    f.text = std::to_string(f.code) + ": " + c.message + " (SQLSTATE " + c.sqlstate + ")";
    return f;
}

// The text starts with the number, as the texts of failureOf do. A number without an entry still
// gives a usable text, so callers need not check for an empty one.
std::string messageText(int32_t number)
{
    struct entry {
        int32_t number;
        const char* text;
    };
    static const entry texts[] = {
        {ociErrInvalidCursor, "invalid cursor"},
        {ociErrFetchOutOfSequence, "fetch out of sequence"},
        {ociErrNoColumn7, "variable not in select list"},
        {ociErrNoCurrentRow, "this function can be called only after a fetch"},
        {ociErrValueTooLarge, "inserted value too large for column"},
        {ociErrNoData, "no data found"},
        {ociErrNullFetched, "fetched column value is NULL"},
        {ociErrTruncated, "fetched column value was truncated"},
        {ociErrNoParameter, "invalid descriptor index"},
        {ociErrNotConnected, "not connected to the server"},
        {ociErrConnectionLost, "end-of-file on the connection to the server"},
        {ociErrFileOpen, "the file of a file locator cannot be opened on this server"},
    };
    for (const entry& e : texts)
        if (e.number == number)
            return std::to_string(number) + ": " + e.text;
    return std::to_string(number) + ": message " + std::to_string(number) + " not found";
}

bool logon(connection& c, const std::string& info, failure& f)
{
    // An open session on the same connection is ended first, its work committed, so that a second
    // logon does not leave the earlier connection behind.
    logoff(c);
    if (!pgclient::connect(c.pg, info)) {
        f = failureOf(c.pg);
        return false;
    }
    // parseDate and the cut to 19 characters in defineValue both rely on dates coming as
    // "YYYY-MM-DD HH:MM:SS". Another style set for the server or the user would break them.
    pgclient::query(c.pg, "SET DateStyle = ISO, YMD");
    // Without the catalog views the client's own queries would fail, so a failed installation ends
    // the logon. The failure is taken before disconnecting, while the connection still holds the
    // error.
    if (!pgclient::installCatalog(c.pg, catalogSchema, catalogVersion, catalogStatements())) {
        f = failureOf(c.pg);
        pgclient::disconnect(c.pg);
        return false;
    }
    // Set last, after everything has succeeded; execute refuses to run while it is false.
    c.loggedOn = true;
    return true;
}

// Open work is committed, not rolled back, before the connection closes. The call may be repeated:
// without a connection it just clears the flag.
void logoff(connection& c)
{
    if (c.pg.pg) {
        pgclient::commit(c.pg);
        pgclient::disconnect(c.pg);
    }
    c.loggedOn = false;
}

bool commit(connection& c, failure& f)
{
    if (!pgclient::commit(c.pg)) {
        f = failureOf(c.pg);
        return false;
    }
    return true;
}

bool rollback(connection& c, failure& f)
{
    if (!pgclient::rollback(c.pg)) {
        f = failureOf(c.pg);
        return false;
    }
    return true;
}

bool prepare(ociStmt& s, const std::string& text, failure& f)
{
    // Clears binds, defines and results of the earlier text, so a client has to bind and define
    // after preparing, and bind pointers from before are no longer valid.
    freeStatement(s);
    s.source = text;
    std::string sql = pgclient::trim(text);
    // A plain statement loses its closing semicolons. A block keeps them, because the one after
    // END belongs to its syntax.
    while (!sql.empty() && sql.back() == ';' && !startsWithWord(sql, "BEGIN") && !startsWithWord(sql, "DECLARE"))
        sql.pop_back();
    s.isBlock = startsWithWord(sql, "BEGIN") || startsWithWord(sql, "DECLARE");
    if (s.isBlock) {
        std::vector<std::string> names;
        // This first numbering just finds out whether the block has placeholders; its text is
        // discarded and the names go to a local list.
        pgclient::numberPlaceholders(sql, names);
        std::string target, procedure;
        std::vector<std::string> arguments;
        if (!names.empty() && procedureCallOf(sql, target, procedure, arguments)) {
            // Sent as the server's call of the procedure, which answers its out values as a row,
            // or as a query of the function's value.
            std::string call = (target.empty() ? "CALL " : "SELECT ") + procedure + "(";
            for (size_t i = 0; i < arguments.size(); ++i)
                call += (i ? ", " : "") + arguments[i];
            // Numbered anew from the rebuilt call, so the target of a function is not among the
            // parameters: "BEGIN :r := f(:a); END;" becomes "SELECT f($1)", and r gets its value
            // from the result in procedureResults.
            s.sql = pgclient::numberPlaceholders(call + ")", s.names);
            // From here on the text is an ordinary statement with parameters, no longer a block;
            // execute recognizes it by the procedure name.
            s.isBlock = false;
            s.procedure = procedure;
            s.procedureArguments = arguments;
            s.functionTarget = upper(target);
            return true;
        }
        // What remains is a block with placeholders that is not a single call. It would have to go
        // as DO, which takes no parameters, so it is refused here.
        if (!names.empty()) {
            f.code = ociErrNotSupported;
            f.text = std::to_string(ociErrNotSupported) +
                     ": blocks with bind variables are not supported by this server";
            return false;
        }
        // Dollar quoting lets the block contain single quotes without their being doubled.
        s.sql = "DO $zvblock$ " + sql + " $zvblock$";
        return true;
    }
    // Limited to CREATE and ALTER with TABLE at the top level, so that words like NUMBER or DATE
    // in queries and other statements are not rewritten as types.
    if ((startsWithWord(sql, "CREATE") || startsWithWord(sql, "ALTER")) && topLevel(sql, "TABLE") != std::string::npos)
        sql = translateTypes(sql);
    sql = pgclient::replaceWord(sql, "ROWID", "ctid");
    std::string before;
    std::vector<std::string> columns, binds;
    if ((startsWithWord(sql, "INSERT") || startsWithWord(sql, "UPDATE") || startsWithWord(sql, "DELETE")) &&
        splitReturning(sql, before, columns, binds)) {
        s.returningColumns = columns;
        s.returningBinds = binds;
        // Position and table come first, so the client's columns start at index 2, on which
        // execute relies. "... RETURNING b INTO :x" becomes "... RETURNING ctid::text,
        // tableoid::oid, b", and :x is gone before the placeholders are numbered, so it is not
        // expected as a parameter.
        sql = before + " RETURNING ctid::text, tableoid::oid";
        for (const std::string& c : columns)
            sql += ", " + c;
    }
    s.isQuery = startsWithWord(sql, "SELECT") || startsWithWord(sql, "WITH");
    if (s.isQuery) {
        // A query FOR UPDATE over one table also fetches where each row lies, so that a LOB
        // value read from it can be written back.
        size_t from = topLevel(sql, "FROM");
        size_t forUpdate = topLevel(sql, "FOR");
        if (from != std::string::npos && forUpdate != std::string::npos &&
            upper(pgclient::trim(sql.substr(forUpdate))).compare(0, 10, "FOR UPDATE") == 0) {
            // The table list runs from FROM to WHERE, or to FOR if there is no WHERE.
            size_t where = topLevel(sql, "WHERE", from);
            std::string tables = sql.substr(from + 4, (where == std::string::npos ? forUpdate : where) - from - 4);
            // With several tables a bare ctid would be ambiguous and the server would reject the
            // query, so a list with a comma or a JOIN is left as it is.
            if (tables.find(',') == std::string::npos && topLevel(tables, "JOIN") == std::string::npos) {
                // Inserted right before FROM, so it becomes the last column and the client's
                // positions do not shift: "SELECT a FROM t FOR UPDATE" becomes "SELECT a ,
                // ctid::text AS zv_rowid FROM t FOR UPDATE".
                sql.insert(from, ", ctid::text AS " + std::string(hiddenRowidName) + " ");
                s.hiddenRowid = true;
            }
        }
    }
    s.sql = pgclient::numberPlaceholders(sql, s.names);
    return true;
}

// Asks the server for the columns without running the statement. The answer is kept until the next
// prepare, so repeated calls cost nothing; a statement that is no query counts as described with
// no columns.
bool describe(ociStmt& s, connection& c, failure& f)
{
    if (s.described)
        return true;
    if (!s.isQuery) {
        s.described = true;
        return true;
    }
    pgclient::result r = pgclient::describe(c.pg, s.sql, int(s.names.size()));
    if (!r.ok()) {
        f = failureOf(c.pg);
        return false;
    }
    s.columns.clear();
    // The hidden row position is the last column, so leaving out one at the end is enough to keep
    // it from the client.
    int n = r.columns() - (s.hiddenRowid ? 1 : 0);
    for (int i = 0; i < n; ++i)
        s.columns.push_back(columnOf(c, r.get(), i));
    s.described = true;
    return true;
}

// Finds the bind by name, without regard to case or a leading colon, or creates it. Binding the
// same placeholder again reuses its entry. The binds are held by unique_ptr, so the pointers
// handed out stay valid while the list grows.
ociBind* bindFor(ociStmt& s, const std::string& placeholder)
{
    std::string name = upper(placeholder[0] == ':' ? placeholder.substr(1) : placeholder);
    for (auto& b : s.binds)
        if (b->name == name)
            return b.get();
    s.binds.push_back(std::make_unique<ociBind>());
    s.binds.back()->name = name;
    return s.binds.back().get();
}

namespace {

// A procedure's out and in-and-out values (the row its call answers, one column each, in the
// order of its parameters) into the bind variables given for those parameters.
bool procedureResults(ociStmt& s, connection& c, const pgclient::result& r, failure& f)
{
    if (!r.hasRows() || r.rows() < 1)
        return true;
    auto store = [&](const std::string& bindName, int column) {
        for (auto& b : s.binds)
            if (b->name == bindName && b->value) {
                // A temporary define laid over the bind's own memory lets defineValue do the
                // conversion, with the same rules for nulls, lengths and truncation as a fetch. A
                // variable the client has not bound is passed over as success.
                ociDefine d;
                d.value = b->value;
                d.size = b->size;
                d.type = b->type;
                d.indicator = static_cast<int16_t*>(b->indicator);
                d.lengths = b->lengths;
                d.returnCodes = b->returnCodes;
                return defineValue(d, 0, r, 0, column, f);
            }
        return true;
    };
    // A function was sent as a SELECT of its value, so the value is the single column of the row
    // and no parameter modes are needed.
    if (!s.functionTarget.empty())
        return store(s.functionTarget, 0);
    std::string name = s.procedure;
    // pg_proc keeps the bare name in proname, so an owner in front of it is cut off for the
    // lookup.
    if (size_t dot = name.rfind('.'); dot != std::string::npos)
        name = name.substr(dot + 1);
    pgclient::result modes = pgclient::query(
        c.pg, "SELECT coalesce(array_to_string(proargmodes, ''), '') FROM pg_proc WHERE prokind = 'p' AND proname = $1 "
              "AND pronargs = $2",
        {pgclient::lower(name), std::to_string(s.procedureArguments.size())});
    if (!modes.hasRows() || modes.rows() < 1)
        return true;
    // One letter for each parameter: o for out, b for in and out. With "ibb" and the arguments :a,
    // :b, :c, column 0 goes to :b and column 1 to :c. The text is empty if all parameters are
    // plain input.
    const std::string kinds = modes.text(0, 0);
    int column = 0;
    for (size_t i = 0; i < kinds.size() && i < s.procedureArguments.size() && column < r.columns(); ++i) {
        if (kinds[i] != 'o' && kinds[i] != 'b')
            continue;
        const std::string& argument = s.procedureArguments[i];
        if (argument.size() > 1 && argument[0] == ':' && !store(upper(argument.substr(1)), column))
            return false;
        // Counted even if the argument is no bind variable, because the row has a column for it
        // all the same and the later ones must keep their places.
        ++column;
    }
    return true;
}

}  // namespace

int32_t execute(ociStmt& s, connection& c, uint32_t iterations, bool commitOnSuccess, failure& f)
{
    if (!c.loggedOn) {
        f.code = ociErrNotConnected;
        f.text = messageText(f.code);
        return ociError;
    }
    // Array binds run the statement once per element.
    uint32_t runs = 1;
    // The longest array sets the number of runs. With three elements for :a and a single value for
    // :b the statement runs three times, and :b sends its element 0 each time.
    for (const std::string& name : s.names)
        for (auto& b : s.binds)
            if (b->name == name && b->maxElements > 0 && b->curElements)
                runs = std::max(runs, *b->curElements);
    // Results and counters of an earlier execution go first, also an owed piece, so that a
    // statement executed again starts at its first row.
    s.rows.clear();
    s.next = 0;
    s.rowCount = 0;
    s.piecePending = false;
    for (uint32_t k = 0; k < runs; ++k) {
        std::vector<pgclient::param> params;
        // Parameters are gathered in the order of the numbered placeholders, not in the order in
        // which the client bound them.
        for (const std::string& name : s.names) {
            ociBind* bind = nullptr;
            for (auto& b : s.binds)
                if (b->name == name)
                    bind = b.get();
            if (!bind) {
                f.code = 1008;
                f.text = "1008: not all variables bound (" + name + ")";
                return ociError;
            }
            pgclient::param p;
            if (!bindValue(*bind, bind->maxElements > 0 ? k : 0, p, f))
                return ociError;
            params.push_back(std::move(p));
        }
        pgclient::result r = pgclient::execute(c.pg, s.sql, params);
        if (!r.ok()) {
            f = failureOf(c.pg);
            return ociError;
        }
        if (s.isQuery) {
            // Each run replaces the rows of the one before, so a query with array binds leaves the
            // rows of its last element.
            s.rows = std::move(r);
        } else if (!s.procedure.empty()) {
            if (!procedureResults(s, c, r, f))
                return ociError;
        } else {
            // Added up over the runs, so after an array insert the count covers all its elements.
            s.rowCount += uint32_t(r.affected());
            // RETURNING: where each new row lies goes into the out-binds' locators.
            if (r.hasRows() && r.rows() > 0 && !s.returningBinds.empty()) {
                for (size_t i = 0; i < s.returningBinds.size(); ++i) {
                    ociBind* b = nullptr;
                    for (auto& x : s.binds)
                        if (x->name == s.returningBinds[i])
                            b = x.get();
                    // The locator is obtained through the procedure set for the bind; a RETURNING
                    // variable without one gets nothing.
                    if (!b || !b->out)
                        continue;
                    void* buffer = nullptr;
                    uint32_t* length = nullptr;
                    uint8_t piece = ociPieceOne;
                    void* indicator = nullptr;
                    uint16_t* code = nullptr;
                    // The procedure must answer ociContinue and set a buffer. The buffer does not
                    // hold data but the client's pointer to a locator, hence the double
                    // indirection below.
                    if (b->out(b->outContext, b, 0, 0, &buffer, &length, &piece, &indicator, &code) != ociContinue ||
                        !buffer)
                        continue;
                    ociLob* lob = *static_cast<ociLob**>(buffer);
                    if (!lob)
                        continue;
                    // Position, table and column together let writeLob update this very row later.
                    // They come from the first returned row; further rows of the same run are not
                    // handed out.
                    lob->ctid = r.text(0, 0);
                    lob->table = Oid(std::strtoul(r.text(0, 1).c_str(), nullptr, 10));
                    lob->column = s.returningColumns[i];
                    // The first two columns are the position and the table that prepare put in
                    // front, so the client's column i is found at 2 + i.
                    lob->blob = PQftype(r.get(), int(2 + i)) == pgBytea;
                    lob->data = r.isNull(0, int(2 + i)) ? std::string()
                                : lob->blob             ? pgclient::byteaBytes(r.text(0, int(2 + i)))
                                                        : r.text(0, int(2 + i));
                }
            }
        }
    }
    if (commitOnSuccess && !commit(c, f))
        return ociError;
    s.executed = true;
    // For a query the iterations are the number of rows to fetch at once. With 0, or without
    // defines, the rows wait for a later fetch.
    if (s.isQuery && iterations > 0 && !s.defines.empty())
        return fetch(s, c, iterations, f);
    return ociSuccess;
}

int32_t fetch(ociStmt& s, connection& c, uint32_t rows, failure& f)
{
    (void)c;
    // Covers a fetch before execution as well as one on a statement that returned no result set.
    if (!s.executed || !s.rows.hasRows()) {
        f.code = ociErrFetchOutOfSequence;
        f.text = messageText(f.code);
        return ociError;
    }
    uint32_t delivered = 0;
    uint32_t index = 0;
    if (s.piecePending) {
        // The buffer of the owed piece has been set: hand it out, and finish the row.
        ociDefine& d = *s.pieceDefine;
        int col = int(d.position - 1);
        std::string text = s.rows.text(s.pieceRow, col);
        std::string bytes = PQftype(s.rows.get(), col) == pgBytea ? pgclient::byteaBytes(text) : text;
        // Size and target were set by the client after the need-data answer; the same variable
        // receives the number of bytes written.
        uint32_t room = d.pieceLength ? *d.pieceLength : 0;
        // The inner min keeps the subtraction from wrapping below zero. A value of 10000 bytes
        // with a buffer of 4096 goes out as 4096, 4096 and 1808 bytes; the first two calls answer
        // need-data, the third completes the value.
        size_t n = std::min<size_t>(room, bytes.size() - std::min(d.handedOut, bytes.size()));
        if (n && d.pieceBuffer)
            std::memcpy(d.pieceBuffer, bytes.data() + d.handedOut, n);
        if (d.pieceLength)
            *d.pieceLength = uint32_t(n);
        d.handedOut += n;
        if (d.handedOut < bytes.size())
            return ociNeedData;
        s.piecePending = false;
        d.pieceBuffer = nullptr;
        d.handedOut = 0;
        ++s.next;
        ++s.rowCount;
        delivered = 1;
        index = uint32_t(s.fetchIndex) + 1;
        // The interrupted batch goes on where it stopped. If 5 rows were asked for and the third
        // one stopped, pendingRows is 3 and fetchIndex 2: the finished row counts as the first of
        // the 3, and the next goes to element 3.
        rows = s.pendingRows;
    }
    while (delivered < rows && s.next < s.rows.rows()) {
        int row = s.next;
        for (auto& d : s.defines) {
            // Positions the client has not defined are empty slots, and their columns are passed
            // over.
            if (!d)
                continue;
            int col = int(d->position - 1);
            if (col >= s.rows.columns())
                continue;
            if (d->mode == ociDefineDynamic) {
                if (s.rows.isNull(row, col)) {
                    if (d->indicator)
                        d->indicator[index] = -1;
                    continue;
                }
                if (d->indicator)
                    d->indicator[index] = 0;
                // Nothing is copied yet: the place is noted and the client asked for a buffer.
                // s.next stays on this row until its value is handed out completely, so the row is
                // not counted early.
                s.piecePending = true;
                s.pieceRow = row;
                s.pieceDefine = d.get();
                s.pendingRows = rows - delivered;
                s.fetchIndex = int32_t(index);
                d->handedOut = 0;
                return ociNeedData;
            }
            if (!defineValue(*d, index, s.rows, row, col, f))
                return ociError;
        }
        ++s.next;
        ++s.rowCount;
        ++delivered;
        ++index;
    }
    // Fewer rows than asked for answers no data, although those delivered are valid; rowCount
    // tells how many there are. With 7 rows in batches of 5 the second call delivers 2 and answers
    // no data; with exactly 5 rows the second call delivers none.
    if (delivered < rows) {
        f.code = ociErrNoData;
        f.text = messageText(f.code);
        return ociNoData;
    }
    return ociSuccess;
}

int32_t readLongPiece(ociStmt& s, int position, void* buffer, int32_t size, uint32_t* length, int32_t offset,
                      failure& f)
{
    // s.next already points behind the row delivered last, so the current row is one before it.
    // Before the first fetch this is -1, which is refused below as out of sequence.
    int row = s.next - 1;
    int col = position - 1;
    if (!s.rows.hasRows() || row < 0 || row >= s.rows.rows() || col < 0 || col >= s.rows.columns()) {
        f.code = ociErrFetchOutOfSequence;
        f.text = messageText(f.code);
        return ociError;
    }
    std::string text = s.rows.text(row, col);
    std::string bytes = PQftype(s.rows.get(), col) == pgBytea ? pgclient::byteaBytes(text) : text;
    size_t from = size_t(std::max(offset, 0));
    // An offset at or past the end gives length 0 and success, by which a client reading in pieces
    // sees the end. Of 10000 bytes, offset 8192 with size 4096 yields the last 1808.
    size_t n = from < bytes.size() ? std::min(bytes.size() - from, size_t(std::max(size, 0))) : 0;
    if (n)
        std::memcpy(buffer, bytes.data() + from, n);
    if (length)
        *length = uint32_t(n);
    return ociSuccess;
}

// Returns the statement to its state before prepare, except for the source and SQL texts, which
// prepare overwrites. Binds and defines are owned here and destroyed, so the client's pointers to
// them end with this call.
void freeStatement(ociStmt& s)
{
    s.rows.clear();
    s.binds.clear();
    s.defines.clear();
    s.params.clear();
    s.columns.clear();
    s.names.clear();
    s.returningColumns.clear();
    s.returningBinds.clear();
    s.procedure.clear();
    s.procedureArguments.clear();
    s.functionTarget.clear();
    s.described = s.executed = s.isQuery = s.isBlock = s.hiddenRowid = s.piecePending = false;
    s.next = 0;
    s.rowCount = 0;
}

// Replaces the whole value of the LOB in its row: bytes is the complete new contents, not a piece
// to be added.
bool writeLob(connection& c, ociLob& lob, const std::string& bytes, failure& f)
{
    // A locator gets its row from a RETURNING clause or a query FOR UPDATE. A temporary one, or
    // one read by a plain query, has no position and cannot be written to the server.
    if (lob.table == InvalidOid || lob.ctid.empty()) {
        f.code = ociErrInvalidCursor;
        f.text = std::to_string(ociErrInvalidCursor) + ": the LOB locator names no row";
        return false;
    }
    // The cast to regclass gives the table's name quoted where needed and with its schema if the
    // search path does not find it, so it can go into the statement as it is.
    pgclient::result name = pgclient::query(c.pg, "SELECT $1::oid::regclass::text", {std::to_string(lob.table)});
    if (!name.ok() || name.rows() != 1) {
        f = failureOf(c.pg);
        return false;
    }
    // PostgreSQL folds unquoted names to lower case, while the client's names may come in upper
    // case. The quotes then protect a name that is also a keyword.
    std::string column = "\"" + pgclient::lower(lob.column) + "\"";
    std::string sql = "UPDATE " + name.text(0, 0) + " SET " + column + " = $1 WHERE ctid = $2::tid RETURNING ctid::text";
    pgclient::result r = pgclient::execute(
        c.pg, sql, {lob.blob ? pgclient::byteaText(bytes.data(), bytes.size()) : bytes, lob.ctid});
    if (!r.ok()) {
        f = failureOf(c.pg);
        return false;
    }
    // An UPDATE stores a new version of the row in another place, so the old ctid no longer finds
    // it. The locator takes over the new one, without which a second write through it would miss
    // the row.
    if (r.rows() == 1)
        lob.ctid = r.text(0, 0);
    lob.data = bytes;
    return true;
}

}  // namespace ocil
