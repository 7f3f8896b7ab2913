// Library sources of SQL classes: the directives of schema, query and table classes (see
// libsource.md) and the classes built from them through their class formats.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "rows/recdef.h"
#include "sql/sqlclasses.h"
#include "values/fldval.h"

namespace {

// The cast to uint8_t matters: std::tolower is undefined for a negative char, which bytes past
// ASCII can be where char is signed.
std::string lowered(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

// Cuts the text at 255 bytes without an error. Column names and the directive texts arrive within
// that limit, since isName and LSreadSqlDirective refuse longer ones.
str255 text255(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(std::min<size_t>(s.size(), 255)), STRtagInternal);
    return t;
}

bool isName(const std::string& s)
{
    if (s.empty() || s.size() > 255)
        return false;
    return std::all_of(s.begin(), s.end(), [](char ch) {
        auto c = uint8_t(ch);
        return std::isalnum(c) || c == '_' || c >= 128;
    });
}

// Tells the trailing flags from an optional word before them, so that "PRICE number key" is read
// as a number without places rather than as one with the places "key".
bool isFlag(const std::string& word)
{
    const std::string w = lowered(word);
    return w == "key" || w == "nulls";
}

// "NAME TYPE [LENGTH or PLACES] [key] [nulls]"
bool readColumn(const std::string& text, int line, LSsqlLine& out, std::string& message)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    size_t at = 0;
    out.line = line;
    out.name = at < words.size() ? words[at++] : std::string();
    const std::string type = at < words.size() ? lowered(words[at++]) : std::string();
    if (!isName(out.name)) {
        message = "a column needs a name of letters, digits and \"_\"";
        return false;
    }
    int32_t t = 0;
    int16_t st = 0;
    // Reference and item reference types are known by name but refused here with the same message
    // as a type that does not exist.
    if (!LStypeOfName(type, t, st) || t == fftReference || t == fftItemRef) {
        message = "unknown type \"" + type + "\" of " + out.name;
        return false;
    }
    out.type = t;
    out.subtype = st;
    // A word is taken as the length when it begins with a digit: "character 40" has one,
    // "character key" leaves "key" to the flag loop, and "character 2dp" is refused as a bad
    // length.
    if (t == fftChar && at < words.size() && std::isdigit(uint8_t(words[at][0]))) {
        const std::string& n = words[at++];
        // The order of the tests protects std::stol: at most nine characters, all of them digits,
        // reach it, so it can neither throw nor overflow.
        if (n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos || std::stol(n) < 1 ||
            std::stol(n) > RECDEFmaxLength) {
            message = "bad length \"" + n + "\" of " + out.name;
            return false;
        }
        out.length = int32_t(std::stol(n));
    } else if (t == fftNumber && at < words.size() && !isFlag(words[at])) {
        // The number's decimal places ("2dp", 0 to 14) or "float", as a file class column takes.
        const std::string places = lowered(words[at++]);
        // Where the "dp" suffix would begin. "2dp" gives 1 and "14dp" gives 2; "dp" alone gives 0
        // and is refused by the test for one or two digits, while "15dp" passes that test and
        // fails the limit of 14.
        const size_t digits = places.size() - std::min<size_t>(places.size(), 2);
        if (places == "float") {
            out.subtype = FVALfloating;
        } else if (digits >= 1 && digits <= 2 && places.compare(digits, 2, "dp") == 0 &&
                   places.find_first_not_of("0123456789") == digits && std::stoi(places.substr(0, digits)) <= 14) {
            out.subtype = int16_t(std::stoi(places.substr(0, digits)));
        } else {
            message = "bad decimal places \"" + words[at - 1] + "\" of " + out.name + " (0dp to 14dp, or float)";
            return false;
        }
    }
    // A list or row column names the schema class of its rows.
    if (t == fftList && at < words.size() && lowered(words[at]) != "key" && lowered(words[at]) != "nulls")
        out.schema = words[at++];
    // The flags come last, in either order, and a repeated one changes nothing. Any other word
    // left over is an error.
    for (; at < words.size(); ++at) {
        const std::string w = lowered(words[at]);
        if (w == "key")
            out.key = true;
        else if (w == "nulls")
            out.nulls = true;
        else {
            message = "unexpected \"" + words[at] + "\" after " + out.name;
            return false;
        }
    }
    return true;
}

// "SCHEMA COLUMN [ALIAS]": COLUMN "*" takes every column of the schema.
bool readQueryLine(const std::string& text, int line, LSsqlLine& out, std::string& message)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    out.line = line;
    if (words.size() < 2 || words.size() > 3) {
        message = "a query line is SCHEMA COLUMN [ALIAS] (COLUMN * for every column)";
        return false;
    }
    out.schema = words[0];
    // "*" is kept as an empty column name; LSstoreSqlClass passes it on empty and turns it back
    // into "*" for its message.
    out.column = words[1] == "*" ? std::string() : words[1];
    out.alias = words.size() == 3 ? words[2] : std::string();
    return true;
}

}  // namespace

// An answer of true with handled false means that the directive is not one of these and the caller
// may try it elsewhere. False comes with a message and with handled set. The kind must already be
// in out, because the same word can be known to one kind and not to another.
bool LSreadSqlDirective(const std::string& word, const std::string& rest, int line, LSclass& out, std::string& message,
                        bool& handled)
{
    handled = false;
    const bool schema = out.kind == SQLkindSchema, query = out.kind == SQLkindQuery, table = out.kind == SQLkindTable;
    if (!schema && !query && !table)
        return true;
    const bool textWord = (schema && word == "servertable") || (query && word == "extra") || (table && word == "sqlclass");
    if (textWord) {
        handled = true;
        if (rest.empty() || rest.size() > 255) {
            message = word + " needs its text (at most 255 characters)";
            return false;
        }
        out.sqlText = rest;
        out.sqlTextLine = line;
        return true;
    }
    if ((schema && word == "column") || (query && word == "line")) {
        handled = true;
        LSsqlLine l;
        if (!(schema ? readColumn(rest, line, l, message) : readQueryLine(rest, line, l, message)))
            return false;
        // The line is added after it has been read in full, so a failing directive leaves no
        // half-filled entry.
        out.sqlLines.push_back(l);
        return true;
    }
    return true;
}

// Opens the format of the class stored under number, applies the parsed lines in source order and
// saves once at the end, so an error on a line returns before saveClass. A class of another kind
// answers true and is left alone.
bool LSstoreSqlClass(tqappfile& lib, int32_t number, const LSclass& c, LSerror& error)
{
    // Answers false so that a caller can return it directly, also as the right side of "e == 0
    // ||", where it runs on failure only.
    auto failAt = [&](int line, const std::string& message) {
        error.file = c.file;
        error.line = line;
        error.message = message;
        return false;
    };
    int e = 0;
    if (c.kind == SQLkindTable) {
        tablefmt format(&lib, number, e);
        if (e)
            return failAt(c.line, "the table class cannot be read (error " + std::to_string(e) + ")");
        if (!c.sqlText.empty())
            format.setSqlClassName(text255(c.sqlText));
        e = format.saveClass(true);
        return e == 0 || failAt(c.line, "the table class cannot be stored (error " + std::to_string(e) + ")");
    }
    if (c.kind == SQLkindSchema) {
        sctabfmt format(&lib, number, e);
        if (e)
            return failAt(c.line, "the schema class cannot be read (error " + std::to_string(e) + ")");
        if (!c.sqlText.empty())
            format.setServerTableName(text255(c.sqlText));
        for (const LSsqlLine& l : c.sqlLines) {
            format.setCurrentLine(0);
            e = format.addColumn(text255(l.name), l.type, l.subtype, nullptr, l.key, l.nulls, l.length);
            // A duplicate is reported at the line of the second column; failures to open or save
            // are reported at the line of the class.
            if (e == SCTABerrDuplicateName)
                return failAt(l.line, "column \"" + l.name + "\" is defined twice");
            if (e)
                return failAt(l.line, "the column cannot be added (error " + std::to_string(e) + ")");
            // addColumn has no argument for the schema of a list column's rows, so the name is set
            // in a separate call once the column has been added.
            if (!l.schema.empty())
                format.setClassName(text255(l.schema));
        }
        e = format.saveClass(true);
        return e == 0 || failAt(c.line, "the schema class cannot be stored (error " + std::to_string(e) + ")");
    }
    if (c.kind == SQLkindQuery) {
        queryfmt format(&lib, number, e);
        if (e)
            return failAt(c.line, "the query class cannot be read (error " + std::to_string(e) + ")");
        if (!c.sqlText.empty()) {
            // The extra text goes in as a character value with its own length, not through
            // text255.
            fldvalbuf v;
            v.setCharData(STRtagInternal, c.sqlText.data(), int32_t(c.sqlText.size()), 0);
            format.setExtraText(v);
        }
        for (const LSsqlLine& l : c.sqlLines) {
            format.setCurrentLine(0);
            e = format.addLine(text255(l.schema), text255(l.column), text255(l.alias));
            if (e == QUERYerrDuplicatePair)
                return failAt(l.line, "the query names " + l.schema + " " + (l.column.empty() ? "*" : l.column) + " twice");
            if (e)
                return failAt(l.line, "the line cannot be added (error " + std::to_string(e) + ")");
        }
        e = format.saveClass(true);
        return e == 0 || failAt(c.line, "the query class cannot be stored (error " + std::to_string(e) + ")");
    }
    return true;
}
