// Library sources: the text helpers the reader and the builder share. See libsourcetext.h.
#include "libbuild/libsourcetext.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "core/charconv.h"
#include "core/strings.h"
#include "library/classformat.h"
#include "library/errnums.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/searchfmt.h"
#include "rows/recdef.h"
#include "values/dates.h"
#include "values/fldval.h"

namespace {

// Names of class kinds 1 to 12.
const char* const kindNames[] = {"file", "window",  "report", "search", "menu",   "task",
                                 "code", "toolbar", "schema", "table",  "object", "query"};

}  // namespace

// The cast to uint8_t matters: tolower is undefined for negative values, which bytes above 127 are
// where char is signed.
std::string LSlower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

// Names compared without regard to case, without copying them (sources can declare thousands).
bool LSsameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i])))
            return false;
    return true;
}

std::string LStrimmed(const std::string& s)
{
    // A text of blanks alone has no first character to keep. Returning early avoids calling substr
    // with npos, which would throw.
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Splits off the first word; rest gets what follows it, trimmed.
std::string LSfirstWord(const std::string& s, std::string& rest)
{
    std::string t = LStrimmed(s);
    size_t sp = t.find_first_of(" \t");
    rest = sp == std::string::npos ? std::string() : LStrimmed(t.substr(sp));
    return sp == std::string::npos ? t : t.substr(0, sp);
}

namespace {

// One word of a source and the type and subtype it stands for. The words must be written in lower
// case, because the lookups lower the source's word and not these.
struct typeName {
    const char* word;
    int32_t type;
    int16_t subtype;
};
// A plain date reads two-digit years as 1980 to 2079, so that its own text ("Feb 29 24") reads
// back as the same date; the other century kinds are there to be chosen by name.
const typeName typeNames[] = {
    {"character", fftChar, 0},
    {"national", fftChar, 1},
    {"number", fftNumber, 24},
    {"integer", fftInteger, 0},
    {"boolean", fftBool, 0},
    {"date", fftDate, DATEkind1980},
    {"date1900", fftDate, DATEkind1900},
    {"date2000", fftDate, DATEkind2000},
    {"time", fftDate, DATEkindTime},
    {"datetime", fftDate, DATEkindDateTime},
    {"sequence", fftSequence, 0},
    {"list", fftList, 0},
    {"row", fftList, 1},
    {"binary", fftBinary, 0},
    {"picture", fftPicture, 0},
    {"object", fftObject, 0},
    {"itemref", fftItemRef, 0},
    {"fieldref", fftReference, 0},
    {"objectref", fftObjRef, 0},
};

}  // namespace

// Uses the length and places already read into the variable as well as its type word, so
// LSreadVariable's first call, made before those are parsed, serves to check the word and learn
// the type. False means the word is unknown, and out is then left unchanged.
bool LStypeOf(const LSvariable& v, fftdesc& out)
{
    for (const typeName& t : typeNames)
        if (LSlower(v.type) == t.word) {
            out.type = t.type;
            out.subtype = t.subtype;
            out.length = 0;
            // A character or national type without a length gets the longest one allowed. For the
            // other types the length stays 0.
            if (t.type == fftChar)
                out.length = v.length > 0 ? v.length : RECDEFmaxLength;
            // Decimal places replace the subtype from the table: "number 2dp" gives subtype 2, and
            // negative places leave the table's 24.
            if (t.type == fftNumber && v.places >= 0)
                out.subtype = int16_t(v.places);
            return true;
        }
    return false;
}

// Also accepts "$" and bytes from 128 up, which are the non-ASCII characters once a line has been
// converted to the program's set. A name may begin with a digit.
bool LSvalidName(const std::string& s)
{
    if (s.empty() || s.size() > 255)
        return false;
    for (char ch : s) {
        auto c = uint8_t(ch);
        if (!(std::isalnum(c) || c == '_' || c == '$' || c >= 128))
            return false;
    }
    return true;
}

// "name type [length]" (a column: "name type [length] [indexed [unique] [caseless]]") into a
// variable; false with the message.
bool LSreadVariable(const std::string& text, int line, const std::string& kind, LSvariable& out, std::string& message)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    size_t at = 0;
    // Gives an empty word once the line is used up, so a missing name or type is caught by the
    // checks below.
    auto next = [&] { return at < words.size() ? words[at++] : std::string(); };
    out.name = next();
    out.type = next();
    out.line = line;
    fftdesc type;
    if (!LSvalidName(out.name)) {
        message = "a variable needs a name of letters, digits and \"_\"";
        return false;
    }
    if (!LStypeOf(out, type)) {
        message = "unknown type \"" + out.type + "\" of " + out.name;
        return false;
    }
    // The directive word decides here: "fieldref" is accepted after "parameter" and refused for
    // columns, locals and the class, instance and task variables.
    if (type.type == fftReference && kind != "parameter") {
        message = "only a parameter can be a field reference";
        return false;
    }
    // True when the next word begins a column's index options. Each optional part below asks this
    // first, so that "items list indexed" is an index on a list and not a list of a class called
    // "indexed".
    auto isIndexed = [&] { return kind == "column" && at < words.size() && LSlower(words[at]) == "indexed"; };
    if ((type.type == fftObject || type.type == fftList) && at < words.size() && !isIndexed()) {
        // An object of a class: made when the variable is first used. A list or row of a schema
        // class: a web service describes it by the schema's columns.
        out.className = words[at++];
        if (out.className.size() > 255) {
            message = "bad class name of " + out.name;
            return false;
        }
    } else if (type.type == fftNumber && at < words.size() && !isIndexed()) {
        // The number's decimal places ("2dp", 0 to 14) or "float".
        const std::string places = LSlower(words[at++]);
        // Three or four characters ending in "dp" with digits before it leave one or two digits:
        // "2dp" gives 2, "14dp" gives 14, and "15dp" and "dp" are refused.
        if (places == "float") {
            out.places = FVALfloating;
        } else if (places.size() >= 3 && places.size() <= 4 && places.compare(places.size() - 2, 2, "dp") == 0 &&
                   places.find_first_not_of("0123456789", 0) == places.size() - 2 &&
                   std::stoi(places.substr(0, places.size() - 2)) <= 14) {
            out.places = std::stoi(places.substr(0, places.size() - 2));
        } else {
            message = "bad decimal places \"" + words[at - 1] + "\" of " + out.name + " (0dp to 14dp, or float)";
            return false;
        }
    } else if (at < words.size() && !isIndexed()) {
        // Reached by types that take no class name or places, so "date 10" is refused here as a
        // bad length. Nine digits at most keep stol from overflowing before the upper limit is
        // tested.
        const std::string& length = words[at++];
        if (type.type != fftChar || length.empty() || length.size() > 9 ||
            length.find_first_not_of("0123456789") != std::string::npos || std::stol(length) < 1 ||
            std::stol(length) > RECDEFmaxLength) {
            message = "bad length \"" + length + "\" of " + out.name;
            return false;
        }
        out.length = int32_t(std::stol(length));
    }
    if (isIndexed()) {
        out.indexed = true;
        // The options may come in either order, once each. A repeated or unknown word stops the
        // loop with at still on it, and the test for leftover words reports it: "indexed unique
        // unique" ends in an unexpected "unique".
        for (++at; at < words.size(); ++at) {
            const std::string option = LSlower(words[at]);
            bool& flag = option == "unique" ? out.unique : out.caseless;
            if ((option != "unique" && option != "caseless") || flag)
                break;
            flag = true;
        }
        // A plain "indexed" is accepted for a sequence; an option after it is not.
        if ((out.unique || out.caseless) && type.type == fftSequence) {
            message = "a sequence column's index takes no options";
            return false;
        }
    }
    if (at < words.size()) {
        message = "unexpected \"" + words[at] + "\" after " + out.name;
        return false;
    }
    return true;
}

// A search line: "and [LEVEL]", "or [LEVEL]", "comment TEXT", "calculation CALC" or
// "compare OPERATOR FIELD [CALC]" with an operator from 10 to 23 (16 and 17 take no value).
bool LSreadSearchLine(const std::string& text, LSsearchLine& out, std::string& message)
{
    std::string rest;
    std::string word = LSlower(LSfirstWord(text, rest));
    // Accepts one to four digits, so stoi cannot overflow, and then tests the range with both ends
    // included.
    auto number = [](const std::string& s, int low, int high, int& n) {
        if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        n = std::stoi(s);
        return n >= low && n <= high;
    };
    if (word == "and" || word == "or") {
        out.kind = word == "and" ? SRCHand : SRCHor;
        // The level is optional. Without one, out.level keeps the value it came with.
        if (!rest.empty() && !number(rest, 0, 99, out.level)) {
            message = "a connector's level is a number from 0 to 99";
            return false;
        }
        return true;
    }
    if (word == "comment") {
        // A comment may be empty, unlike a calculation.
        out.kind = SRCHcomment;
        out.text = rest;
        return true;
    }
    if (word == "calculation") {
        out.kind = SRCHcalculation;
        out.text = rest;
        if (rest.empty()) {
            message = "a calculation line needs its calculation";
            return false;
        }
        return true;
    }
    if (word == "compare") {
        std::string after;
        std::string op = LSfirstWord(rest, after);
        // The operator's number is itself stored as the line's kind, beside the kinds for and, or,
        // comment and calculation.
        if (!number(op, SRCHfirstOperator, SRCHlastOperator, out.kind)) {
            message = "a comparison needs an operator from 10 to 23";
            return false;
        }
        // What follows the field name becomes the value, spaces included: "10 City a + b" gives
        // operator 10, field "City" and value "a + b".
        out.field = LSfirstWord(after, out.text);
        if (out.field.empty()) {
            message = "a comparison needs the field it compares";
            return false;
        }
        bool takesValue = out.kind != 16 && out.kind != 17;
        // Catches both mismatches at once. Operator 10 without a value compares true with true and
        // fails; 16 with a value compares false with false and fails.
        if (takesValue == out.text.empty()) {
            message = takesValue ? "the comparison needs a value" : "the comparison takes no value";
            return false;
        }
        return true;
    }
    message = "a search line is and, or, comment, calculation or compare";
    return false;
}

// Returns false so that callers can report and return in one statement. The column is left alone;
// a caller that knows it sets it afterwards.
bool LSfail(LSerror& error, const std::string& file, int line, const std::string& message)
{
    error.file = file;
    error.line = line;
    error.message = message;
    return false;
}



std::string LSerror::text() const
{
    std::string out = file;
    if (line > 0)
        out += ":" + std::to_string(line);
    if (line > 0 && column > 0)
        out += ":" + std::to_string(column);
    // The message quotes words of the source as the library holds them: shown as UTF-8 again.
    std::string shown(message.size() * 3, '\0');
    // The buffer allows three UTF-8 bytes for each stored character and is cut here to the count
    // the conversion returns.
    shown.resize(size_t(CHRtoUTF8(true, reinterpret_cast<const unsigned char*>(message.data()),
                                   int32_t(message.size()), reinterpret_cast<unsigned char*>(shown.data()))));
    return out + (out.empty() ? "" : ": ") + shown;
}

// Looks up the word alone, without a variable's length or places, so "number" gives the table's
// own subtype. Both outputs stay unchanged when the word is unknown.
bool LStypeOfName(const std::string& word, int32_t& type, int16_t& subtype)
{
    for (const typeName& t : typeNames)
        if (LSlower(word) == t.word) {
            type = t.type;
            subtype = t.subtype;
            return true;
        }
    return false;
}

// Takes a name or a number and answers 0 for neither. Names are numbered from 1 in the order of
// kindNames, so "report", at index 2, is kind 3; moving an entry would change the kind its word
// stands for.
int LSkindOfName(const std::string& word)
{
    std::string w = LSlower(word);
    for (int k = 0; k < 12; ++k)
        if (w == kindNames[k])
            return k + 1;
    if (w == "remotetask" || w == "remoteform")
        return w == "remotetask" ? int(INSTkindRemoteTask) : int(LIBkindRemoteForm);
    // One or two digits, which also keeps stoi in range. Numbers that are no kind, such as 13,
    // fall through to 0.
    if (!w.empty() && w.size() < 3 && w.find_first_not_of("0123456789") == std::string::npos) {
        int k = std::stoi(w);
        if ((k >= 1 && k <= 12) || k == 32 || k == 33)
            return k;
    }
    return 0;
}


// The words LSkindOfName accepts by name, used to suggest the nearest one when a kind is unknown.
// A kind name added there has to be added here too unless it is in kindNames.
std::vector<std::string> LSkindWords()
{
    std::vector<std::string> words(std::begin(kindNames), std::end(kindNames));
    words.push_back("remotetask");
    words.push_back("remoteform");
    return words;
}
