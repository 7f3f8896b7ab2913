// Library sources: see libsource.h and libsource.md.
#include "app/libsource.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>

#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "core/charconv.h"
#include "core/errnums.h"
#include "core/file.h"
#include "core/strings.h"
#include "core/unicode.h"
#include "datafile/dmforwards.h"
#include "datafile/slotmaint.h"
#include "exec/compiler.h"
#include "exec/taskfmt.h"
#include "library/classformat.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/instance.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/searchfmt.h"
#include "library/webservices.h"
#include "os/durable.h"
#include "rows/recdef.h"
#include "values/dates.h"
#include "values/fldval.h"
#include "windows/windesignedit.h"
#include "windows/wrfmt.h"

namespace {

// The library record's setting that names the start-up task class.
constexpr int settingStartupTask = 36;
// Names of class kinds 1 to 12.
const char* const kindNames[] = {"file", "window",  "report", "search", "menu",   "task",
                                 "code", "toolbar", "schema", "table",  "object", "query"};

// Gives the key form of a name: numbers, sources and the other maps by name are filled and
// searched with it, so a lookup that leaves it out would miss names written in another case. The
// cast to uint8_t is needed because tolower takes only unsigned char values or EOF, and a plain
// char above 127 can be negative.
std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

// Names compared without regard to case, without copying them (sources can declare thousands).
bool sameName(const std::string& a, const std::string& b)
{
    // Folding works byte by byte and never changes a length, so strings of different sizes cannot
    // match, and past this test one index serves both.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i])))
            return false;
    return true;
}

std::string trimmed(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    // A string of nothing but blanks and line ends gives an empty string. Past this test at least
    // one character is kept, so find_last_not_of finds something and b - a + 1 is at least 1.
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Splits off the first word; rest gets what follows it, trimmed.
std::string firstWord(const std::string& s, std::string& rest)
{
    // Works on a trimmed copy, so s and rest may be the same string. For " compare 10 NAME " it
    // returns "compare" and rest becomes "10 NAME"; a single word leaves rest empty, and an empty
    // s gives two empty strings.
    std::string t = trimmed(s);
    size_t sp = t.find_first_of(" \t");
    rest = sp == std::string::npos ? std::string() : trimmed(t.substr(sp));
    return sp == std::string::npos ? t : t.substr(0, sp);
}

// Ties a word of the source to the field type and subtype a definition stores. The words must stay
// in lower case: lookups lower the word asked for and then compare exactly.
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

// Turns a declared variable into the descriptor a record definition needs, by a walk through
// typeNames. False means the word is no type, and out is then untouched. readVariable calls it to
// refuse bad types, which is why definitionOf can later ignore its result.
bool typeOf(const LSvariable& v, fftdesc& out)
{
    for (const typeName& t : typeNames)
        if (lower(v.type) == t.word) {
            out.type = t.type;
            out.subtype = t.subtype;
            out.length = 0;
            // Only character types carry a length. One declared without a length, or with 0, gets
            // the largest a column can have.
            if (t.type == fftChar)
                out.length = v.length > 0 ? v.length : RECDEFmaxLength;
            // Declared decimal places replace the subtype from the table, so "number 2dp" ends
            // with subtype 2; a negative places value leaves the table's default standing.
            if (t.type == fftNumber && v.places >= 0)
                out.subtype = int16_t(v.places);
            return true;
        }
    return false;
}

// A name is 1 to 255 bytes, which is what a str255 can hold without being cut by internal(). Bytes
// from 128 up pass, so letters outside ASCII are allowed. Blanks and dots do not: a dot in a
// superclass or task class name can therefore be read as a reference outside this library.
bool validName(const std::string& s)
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
bool readVariable(const std::string& text, int line, const std::string& kind, LSvariable& out, std::string& message)
{
    // The text is cut at white space and then taken word by word, with "at" as the next word not
    // yet used. Each optional part moves "at" past what it understands, and whatever is left at
    // the end is an error. "price number 2dp indexed unique" of a column gives places 2, indexed
    // and unique.
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    size_t at = 0;
    // Past the last word this gives an empty string, so a missing name fails validName and a
    // missing type fails typeOf, without a length check of their own.
    auto next = [&] { return at < words.size() ? words[at++] : std::string(); };
    out.name = next();
    out.type = next();
    out.line = line;
    fftdesc type;
    if (!validName(out.name)) {
        message = "a variable needs a name of letters, digits and \"_\"";
        return false;
    }
    if (!typeOf(out, type)) {
        message = "unknown type \"" + out.type + "\" of " + out.name;
        return false;
    }
    // The kind is the directive's word, so a field reference declared by column, classvar,
    // instancevar, taskvar or local is refused here.
    if (type.type == fftReference && kind != "parameter") {
        message = "only a parameter can be a field reference";
        return false;
    }
    // Looks at the next word without using it. In a column, "indexed" begins the index options and
    // must not be taken for a class name, decimal places or a length; for other kinds the word has
    // no such meaning and falls to those branches.
    auto isIndexed = [&] { return kind == "column" && at < words.size() && lower(words[at]) == "indexed"; };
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
        const std::string places = lower(words[at++]);
        // The digits before "dp" are one or two, as the size test of 3 to 4 characters sees to, so
        // stoi cannot overflow: "2dp" gives 2, "14dp" gives 14, while "15dp" and "dp" are refused.
        if (places == "float") {
            out.places = FVALfloating;
        } else if (places.size() >= 3 && places.size() <= 4 && places.compare(places.size() - 2, 2, "dp") == 0 &&
                   places.find_first_not_of("0123456789", 0) == places.size() - 2 &&
                   std::stoi(places.substr(0, places.size() - 2)) <= 14) {
            out.places = std::stoi(places.substr(0, places.size() - 2));
        } else {
            // The word was already used by the at++ above, so the message quotes words[at - 1], in
            // the case the source wrote it.
            message = "bad decimal places \"" + words[at - 1] + "\" of " + out.name + " (0dp to 14dp, or float)";
            return false;
        }
    } else if (at < words.size() && !isIndexed()) {
        const std::string& length = words[at++];
        // Of the types that reach this branch only characters take a length. The order of the
        // tests matters: digits only and at most 9 of them are established before stol runs, so it
        // can neither throw nor overflow.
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
        // The options come in either order and each at most once. A word that is no option, or an
        // option whose flag is already set, ends the loop with "at" still on it, so "indexed
        // unique unique" is reported below as an unexpected word.
        for (++at; at < words.size(); ++at) {
            const std::string option = lower(words[at]);
            bool& flag = option == "unique" ? out.unique : out.caseless;
            if ((option != "unique" && option != "caseless") || flag)
                break;
            flag = true;
        }
        if ((out.unique || out.caseless) && type.type == fftSequence) {
            message = "a sequence column's index takes no options";
            return false;
        }
    }
    // Every part that was understood has moved "at" forward, so a word still here belongs to
    // nothing. Without this test a misspelt option would be dropped silently.
    if (at < words.size()) {
        message = "unexpected \"" + words[at] + "\" after " + out.name;
        return false;
    }
    return true;
}

// A search line: "and [LEVEL]", "or [LEVEL]", "comment TEXT", "calculation CALC" or
// "compare OPERATOR FIELD [CALC]" with an operator from 10 to 23 (16 and 17 take no value).
bool readSearchLine(const std::string& text, LSsearchLine& out, std::string& message)
{
    std::string rest;
    std::string word = lower(firstWord(text, rest));
    // Reads a whole number within bounds. An empty string, a sign or more than four digits is
    // refused before stoi, which therefore never sees a value it cannot hold.
    auto number = [](const std::string& s, int low, int high, int& n) {
        if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        n = std::stoi(s);
        return n >= low && n <= high;
    };
    if (word == "and" || word == "or") {
        out.kind = word == "and" ? SRCHand : SRCHor;
        // The level is optional: without one, out.level keeps the value the line was made with.
        if (!rest.empty() && !number(rest, 0, 99, out.level)) {
            message = "a connector's level is a number from 0 to 99";
            return false;
        }
        return true;
    }
    if (word == "comment") {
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
        std::string op = firstWord(rest, after);
        // The operator's number itself becomes the line's kind, so comparisons share one number
        // field with the and, or, comment and calculation kinds, and storeSearchLines tells them
        // apart by it.
        if (!number(op, SRCHfirstOperator, SRCHlastOperator, out.kind)) {
            message = "a comparison needs an operator from 10 to 23";
            return false;
        }
        // What follows the field is kept whole as the value's calculation. "compare 10 NAME total
        // + 1" gives kind 10, field "NAME" and text "total + 1".
        out.field = firstWord(after, out.text);
        if (out.field.empty()) {
            message = "a comparison needs the field it compares";
            return false;
        }
        bool takesValue = out.kind != 16 && out.kind != 17;
        // Covers both mistakes in one test: a value is needed and the text is empty, or none is
        // taken and the text is not empty. "compare 16 NAME" passes, "compare 16 NAME 5" and
        // "compare 10 NAME" do not.
        if (takesValue == out.text.empty()) {
            message = takesValue ? "the comparison needs a value" : "the comparison takes no value";
            return false;
        }
        return true;
    }
    message = "a search line is and, or, comment, calculation or compare";
    return false;
}

// Fills the error and returns false, so that a step can report and leave in one statement. It does
// not touch the error's column; callers that know one set it afterwards.
bool fail(LSerror& error, const std::string& file, int line, const std::string& message)
{
    error.file = file;
    error.line = line;
    error.message = message;
    return false;
}

// ---- building ----------------------------------------------------------------------------------

str255 internal(const std::string& s) { return str255(int(std::min<size_t>(s.size(), 255)), s.data(), STRtagInternal); }

// A record definition of variables (parameters numbered in order).
recdef* definitionOf(const std::vector<LSvariable>& parameters, const std::vector<LSvariable>& variables)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    if (!def)
        return nullptr;
    // Columns are counted from 1 across both groups, parameters first. A parameter's column number
    // is therefore also its place among the parameters, which is why the same number is given
    // twice to RECDEFsetColumnParam. Changing the order of the groups would break that.
    int column = 0;
    for (const auto* group : {&parameters, &variables})
        for (const LSvariable& v : *group) {
            fftdesc type;
            typeOf(v, type);
            ++column;
            RECDEFsetColumnName(*def, column, internal(v.name));
            RECDEFsetColumnType(*def, column, type);
            if (!v.className.empty())
                RECDEFsetColumnClass(*def, column, internal(v.className));
            if (group == &parameters)
                RECDEFsetColumnParam(*def, column, column, 0);
            // A sequence column is indexed without an index of its own.
            if (v.indexed && type.type != fftSequence) {
                // Each indexed column gets a key of a single part, put after the keys already
                // there. Caseless goes into the part and unique into the key's options.
                RECDEFkeyPart part;
                part.column = column;
                part.first = v.caseless ? 1 : 0;
                RECDEFputKey(*def, RECDEFindexCount(def) + 1, part, v.unique ? DMoptionUnique : 0);
            }
        }
    // Done once all columns have been marked, since it works on the finished definition. The
    // caller owns what is returned: it deletes the definition or hands it on. A null return means
    // it could not be made.
    RECDEFfindLastParamColumn(*def);
    return def;
}

// A method as compiled, kept until every method of the library is there to be checked.
struct compiledMethod {
    // cls and method point into the classes given to LSbuildLibrary, so that list must neither
    // change nor go away while the compiled methods are kept. checkMethod needs them to turn a
    // fault in the stored code back into a place in the source.
    const LSclass* cls = nullptr;
    const LSmethod* method = nullptr;
    int32_t number = 0;
    handle code;
    recdef* variables = nullptr;   // a copy
    std::vector<int> sourceLines;  // the method text's line (from 1) each stored line began on
    compiledMethod() = default;
    // The destructor deletes variables, so a copy of the object would delete the same definition
    // twice. This is also why the builder holds these through unique_ptr.
    compiledMethod(const compiledMethod&) = delete;
    compiledMethod& operator=(const compiledMethod&) = delete;
    ~compiledMethod() { RECDEFdelete(variables); }
};

// The first word a message quotes.
std::string quotedWord(const std::string& message)
{
    // A missing opening or closing quote gives an empty string, which nearestInMethod takes as
    // nothing to look for.
    size_t open = message.find('"');
    size_t close = open == std::string::npos ? open : message.find('"', open + 1);
    return close == std::string::npos ? std::string() : message.substr(open + 1, close - open - 1);
}

struct builder;

// Holds what the steps of one build share. makeClass fills numbers, storeItems fills fieldNumbers
// and compileMethods fills compiled, and later steps read them, so the steps have to run over all
// classes in the order LSbuildLibrary gives. Each step returns false after filling error, and the
// build stops there.
struct builder {
    tqappfile& lib;
    LSerror& error;
    std::map<std::string, int32_t> numbers;  // class names (lower case) to numbers
    std::vector<std::unique_ptr<compiledMethod>> compiled;
    // Keyed by the field's address in the source classes, not by its name, since fields of
    // different classes may share a name. The classes must therefore stay where they are during
    // the build.
    std::map<const LSfield*, int> fieldNumbers;
    bool namedEvents = false;  // events sent by name can reach the library's methods
    std::map<std::string, const LSclass*> sources;  // the classes by name (lower case)

    bool failAt(const std::string& file, int line, const std::string& message, int column = 0)
    {
        // The column is written after fail, which leaves it alone. Where no column is known, 0
        // makes LSerror::text leave it out.
        fail(error, file, line, message);
        error.column = column;
        return false;
    }
    bool failCode(const LSclass& c, int line, const char* what, int code)
    {
        return failAt(c.file, line, std::string(what) + " (error " + std::to_string(code) + ")");
    }
    bool storeVariables(const LSclass& c, int32_t number, int32_t kind, const std::vector<LSvariable>& vars);
    bool storeColumns(const LSclass& c, int32_t number);
    bool storeWindow(const LSclass& c, int32_t number);
    bool setProperty(const LSclass& c, wrfmt& format, int field, const LSproperty& p);
    bool compileMethod(const LSclass& c, int32_t number, int item, const LSmethod& m);
    bool makeClass(const LSclass& c);
    bool storeItems(const LSclass& c);
    bool storeConnections(const LSclass& c);
    bool linkClass(const LSclass& c);
    bool inheritProperties(const LSclass& c);
    void addOwnSections(int32_t number, std::vector<int>& own);
    bool storeSearchLines(const LSclass& c);
    bool compileMethods(const LSclass& c);
    bool checkMethod(const compiledMethod& m);
    std::string nearestInMethod(const LSclass& c, const LSmethod& m, size_t line, int column, const std::string& message);
    void namesInScope(const LSclass& c, const LSmethod& m, std::vector<std::string>& out);
};

// What a method of the class can name: its parameters and locals, the variables of the class,
// its superclasses and its task class, and the columns of the file classes.
void builder::namesInScope(const LSclass& c, const LSmethod& m, std::vector<std::string>& out)
{
    for (const auto* group : {&m.parameters, &m.locals})
        for (const LSvariable& v : *group)
            out.push_back(v.name);
    std::set<const LSclass*> seen;
    // The list grows while it is walked: a class's superclass and task class are put at its end
    // and get their turn later. The loop goes by index because push_back may move the elements,
    // and "seen" passes over a class reached by two ways or through a circle of task classes.
    std::vector<const LSclass*> classes{&c};
    for (size_t k = 0; k < classes.size(); ++k) {
        const LSclass* x = classes[k];
        if (!seen.insert(x).second)
            continue;
        for (const auto* group : {&x->classVars, &x->instanceVars, &x->taskVars})
            for (const LSvariable& v : *group)
                out.push_back(v.name);
        for (const std::string* link : {&x->superclass, &x->taskClass}) {
            // Names outside the library, and empty ones, are not found among the sources and
            // simply add nothing.
            auto up = sources.find(lower(*link));
            if (up != sources.end())
                classes.push_back(up->second);
        }
    }
    // Columns are offered both alone and with their class, as "NAME" and "File.NAME", so that the
    // nearest name can match either way of writing.
    for (const auto& [name, cls] : sources)
        if (cls->kind == LIBkindFile)
            for (const LSvariable& column : cls->columns) {
                out.push_back(column.name);
                out.push_back(cls->name + "." + column.name);
            }
}

// " (nearest known: ...)" for a word of a method line that names nothing: a command, a function
// (a word before "("), a notation name, a constant or a variable, as the word looks.
std::string builder::nearestInMethod(const LSclass& c, const LSmethod& m, size_t line, int column,
                                     const std::string& message)
{
    // Nothing is offered unless the message quotes a word and the line exists in the method. The
    // line is an index from 0 here, while the column counts from 1 and 0 stands for unknown.
    const std::string word = quotedWord(message);
    if (word.empty() || line >= m.lines.size())
        return std::string();
    // Unknown commands are settled first: their names are a list of their own and need no look at
    // how the word stands in its line.
    if (message.find("names no command") != std::string::npos)
        return LSnearestText(word, LScommandNames());
    const std::string& text = m.lines[line];
    // The compiler's column is used only if the word really stands there; otherwise the first
    // place the word occurs in the line is taken. The place matters only for finding what comes
    // after the word.
    size_t at = column > 0 ? size_t(column - 1) : text.find(word);
    if (at == std::string::npos || text.compare(at, word.size(), word) != 0)
        at = text.find(word);
    size_t after = at == std::string::npos ? std::string::npos : text.find_first_not_of(" ", at + word.size());
    std::vector<std::string> known;
    // A name known but out of place ("cannot follow here") has no nearer name to offer.
    if (message.find("not known") == std::string::npos && message.find("not a variable") == std::string::npos)
        return std::string();
    // The next character that is not a space decides: with "(" the word was meant as a function
    // and only function names are offered. A word that begins with "$" is a notation name even
    // before "(", so it goes to the next branch, which adds the class's own methods.
    if (after != std::string::npos && text[after] == '(' && word[0] != '$') {
        known = LSfunctionNames();
    } else if (word[0] == '$') {
        known = LSnotationNames(LSallNotationIds());
        for (const LSmethod& own : c.methods)
            known.push_back(own.name);
    } else {
        namesInScope(c, m, known);
        // Constants are added only if the word looks like one, so that a misspelt variable is not
        // answered with a constant. Functions are added in either case, since the parenthesis may
        // be what is missing.
        if (LSlooksLikeConstant(word))
            for (const std::string& k : LSconstantNamesFor(0))
                known.push_back(k);
        for (const std::string& f : LSfunctionNames())
            known.push_back(f);
    }
    return LSnearestText(word, known);
}

bool builder::storeVariables(const LSclass& c, int32_t number, int32_t kind, const std::vector<LSvariable>& vars)
{
    if (vars.empty())
        return true;
    // The definition serves only for the store call: it is deleted straight after, whether or not
    // storing succeeded. A class without variables of this kind stores nothing.
    recdef* def = definitionOf({}, vars);
    if (!def)
        return failCode(c, c.line, "out of memory", ERRnoMemory);
    int e = INSTstoreClassVariableDef(&lib, number, kind, *def);
    RECDEFdelete(def);
    return e == 0 || failCode(c, vars.front().line, "the variables cannot be stored", e);
}

bool builder::storeColumns(const LSclass& c, int32_t number)
{
    if (c.columns.empty())
        return true;
    recdef* def = definitionOf({}, c.columns);
    if (!def)
        return failCode(c, c.line, "out of memory", ERRnoMemory);
    int e = 0;
    APPFMT format(&lib, number, e);
    // The slot is asked for only when the format opened without error. If there is none, the
    // definition is still this method's and is deleted; once setRowDef has been given it, this
    // method no longer deletes it.
    fldval* slot = e ? nullptr : format.getSlot(FMTslotFileDefinition, true, e);
    if (!slot) {
        RECDEFdelete(def);
        return failCode(c, c.columns.front().line, "the columns cannot be stored", e);
    }
    slot->setRowDef(def, true);
    // The slot's content was changed through a pointer, so the format has to be told that it
    // differs.
    format.markSlotChanged(FMTslotFileDefinition);
    return true;
}

// Makes the class record with what depends on no other class: description, flags, passwords,
// service name, columns and variables. Links, fields and methods come in later steps, since they
// name other classes, which must have numbers by then.
bool builder::makeClass(const LSclass& c)
{
    int32_t number = 0;
    if (int e = lib.createClass(internal(c.name), c.kind, number))
        return failCode(c, c.line, "the class cannot be made", e);
    // Every later step finds the class's number through this map. It is filled only after
    // createClass succeeded, so a name in the map is a class that exists.
    numbers[lower(c.name)] = number;
    if (!c.description.empty())
        if (int e = lib.setClassDescription(number, internal(c.description)))
            return failCode(c, c.line, "the description cannot be stored", e);
    // The flag is added to those the class already has, so none of them is lost.
    if (c.hidden)
        lib.setClassFlags(number, lib.getClassFlags(number) | LIBflagHidden);
    if (c.startup) {
        fldval name;
        name.setChar(internal(c.name), 0);
        if (int e = lib.writeLibraryColumn(settingStartupTask, name, true))
            return failCode(c, c.line, "the start-up task cannot be set", e);
    }
    for (const auto& [level, text] : c.passwords) {
        int e = lib.setPasswordName(level, internal(text));
        // Every password's text is stored under its level; levels above 0 also get their level
        // number set. The second call is left out when the first failed, so that the first error
        // is the one reported.
        if (!e && level > 0)
            e = lib.setPasswordLevel(level, level);
        if (e)
            return failCode(c, c.passwordLine, "the password cannot be stored", e);
    }
    if (!c.service.empty()) {
        int e = 0;
        taskfmt format(&lib, number, &e);
        fldvalbuf value, taken;
        value.setChar(internal(c.service), 0);
        // The name is taken only if the class opened, the property was handled and the answer is
        // 1. Any of the three failing is reported at the line of the service directive.
        if (e || !format.property(TASKpropServiceName, 9, &value, false, false, taken) || taken.getLong() != 1)
            return failAt(c.file, c.serviceLine, "the service name \"" + c.service + "\" cannot be used");
        format.saveClass(true);
    }
    // The chain stops at the first part that fails, and that part has already filled the error.
    // Empty lists count as stored.
    return storeColumns(c, number) && storeVariables(c, number, REFkindClassVar, c.classVars) &&
           storeVariables(c, number, REFkindInstanceVar, c.instanceVars) &&
           storeVariables(c, number, REFkindTaskVar, c.taskVars);
}

// Fields, menu lines and toolbar controls, once every class is linked: their data names and
// texts name what a user designing the class can name, its task's and superclasses' variables
// among them.
bool builder::storeItems(const LSclass& c)
{
    int32_t number = numbers[lower(c.name)];
    // Runs for classes of every kind: storeWindow returns at once for those without a window
    // format. The field numbers are handed on to the menu and toolbar steps too, because
    // compileMethods needs them for the methods of fields.
    return storeWindow(c, number) && LSstoreMenu(lib, c, number, fieldNumbers, error) &&
           LSstoreToolbar(lib, c, number, fieldNumbers, error);
}

// A file class's connections, once every file class exists: each names another file class.
bool builder::storeConnections(const LSclass& c)
{
    if (c.connects.empty())
        return true;
    // The builder changes the class as its maker: at the master level, whatever the library's
    // passwords say later.
    struct masterLevel {
        tqappfile& lib;
        int16_t kept;
        explicit masterLevel(tqappfile& l) : lib(l), kept(l.accessLevel) { lib.accessLevel = 0; }
        // Restores the level on every way out, the early returns for bad connections included, so
        // no later step works at the raised level by accident.
        ~masterLevel() { lib.accessLevel = kept; }
    } master(lib);
    int e = 0;
    filefmt format(&lib, numbers[lower(c.name)], &e);
    for (const auto& [name, line] : c.connects) {
        auto found = numbers.find(lower(name));
        // Looked up with find rather than with [], which would add an unknown name to numbers with
        // number 0 and make it pass for a class afterwards.
        if (found == numbers.end() || lib.getClassKind(found->second) != LIBkindFile || sameName(name, c.name))
            return failAt(c.file, line, "\"" + name + "\" is not another file class of the library");
        const int32_t target = lib.getFileClassNumber(found->second);
        // Asked before connecting, since afterwards a second connect line for the same class could
        // not be told from the first.
        if (format.isConnected(target))
            return failAt(c.file, line, "the file class connects to \"" + name + "\" twice");
        if (!e)
            e = format.setConnection(target, true);
        // An error code is not the only sign of failure: the connection is read back, and one that
        // did not take is reported at its own connect line. An error from opening the class also
        // ends here, because setConnection is skipped then.
        if (e || !format.isConnected(target))
            return failCode(c, line, "a file class connects to at most 12 others", e);
    }
    return format.saveClass(true) == 0 || failAt(c.file, c.line, "the connections cannot be stored");
}

// The properties a class (field 0) or a field answers, for the names a message offers.
std::vector<int> answeredProperties(wrfmt& format, int field)
{
    std::vector<int> out;
    // Asks the format about every notation name there is and keeps those it answers. That is a
    // long walk, made only to word a message after a property has already been refused.
    for (int id : LSallNotationIds()) {
        fldvalbuf result;
        if (field ? format.fieldAttribute(field, id, 0, 0, nullptr, result) : format.classAttribute(id, 0, 0, nullptr, result))
            out.push_back(id);
    }
    return out;
}

// A property of the class (field 0) or of a field.
bool builder::setProperty(const LSclass& c, wrfmt& format, int field, const LSproperty& p)
{
    fldvalbuf value, result;
    LSpropertyValue(p, value);
    // Here handled tells whether the format dealt with the property at all, and the result tells
    // whether it took the value: only both together count as set. A property that was handled but
    // refused its value skips the search for near names and gets the last message.
    bool handled = field ? format.fieldAttribute(field, p.id, 9, 0, &value, result)
                         : format.classAttribute(p.id, 9, 0, &value, result);
    if (handled && result.getLong() == 1)
        return true;
    if (!handled) {
        fldvalbuf ignored;
        // Asked again without a value, to tell a property that can be read but not set from one
        // that does not exist here. Only the second kind gets the offer of nearest names.
        const bool known = field ? format.fieldAttribute(field, p.id, 0, 0, nullptr, ignored)
                                 : format.classAttribute(p.id, 0, 0, nullptr, ignored);
        if (!known) {
            const std::string what = field ? "a " + LSfieldKindWord(format.fieldKind()) + " field" : "the class";
            const std::vector<int> taken = answeredProperties(format, field);
            std::vector<std::string> near = LSnearestNames(p.name, LSnotationNames(taken));
            // A property it takes that says the same thing under another name ($colcount of a
            // running list, the stored list's $gridcolumns).
            for (int id : LSpropertiesDescribedAlike(p.id, taken))
                if (near.size() < 4 && std::find(near.begin(), near.end(), LSnotationName(id)) == near.end())
                    near.push_back(LSnotationName(id));
            // The first name brings the opening bracket and the later ones a comma; the closing
            // bracket is added only if there was a name, so an empty offer leaves no trace in the
            // message.
            std::string offer;
            for (const std::string& n : near)
                offer += (offer.empty() ? " (nearest it takes: " : ", ") + n;
            return failAt(c.file, p.line, what + " takes no property " + LSpropertyShown(p) + (offer.empty() ? "" : offer + ")"));
        }
    }
    return failAt(c.file, p.line, "property " + LSpropertyShown(p) + " cannot be set to \"" + p.written + "\"");
}

bool builder::storeWindow(const LSclass& c, int32_t number)
{
    if (c.kind != LIBkindWindow && c.kind != LIBkindReport && c.kind != LIBkindRemoteForm)
        return true;
    int e = 0;
    std::unique_ptr<wrfmt> format(c.kind == LIBkindRemoteForm ? new WRFMTremote(&lib, number, &e)
                                                              : new wrfmt(&lib, number, c.kind == LIBkindReport, &e));
    if (e)
        return failCode(c, c.line, "the class cannot be read", e);
    // The line number stands for whether the source has a title directive at all: an empty title
    // that was written is still set, while a missing one is not.
    if (c.titleLine && !format->setTitleText(reinterpret_cast<const unsigned char*>(c.title.data()), int32_t(c.title.size())))
        return failAt(c.file, c.titleLine, "the title does not fit or does not read");
    for (const LSproperty& p : c.properties)
        if (!setProperty(c, *format, 0, p))
            return false;
    for (const LSfield& f : c.fields) {
        // A kind this class cannot take has an error of its own and gets a message in the source's
        // words; other failures are reported with their number.
        if ((e = format->addField(f.kind, true, f.top, f.left, f.height, f.width, 0)) == WRerrNotAllowed)
            return failAt(c.file, f.line, std::string(c.kind == LIBkindReport ? "a report class" : "a window class") +
                                              " takes no " + LSfieldKindWord(f.kind) + " field (docs/language.md lists the kinds each takes)");
        if (e != 0)
            return failCode(c, f.line, "the field cannot be added", e);
        int field = format->currentField();
        // Recorded before the container is looked up, so the fields that have a number are exactly
        // those added so far, this one among them. compileMethods uses the same number to hang the
        // field's methods on it.
        fieldNumbers[&f] = field;
        // A field written in the source looks as one placed in a design window does.
        if (c.kind != LIBkindReport)
            WINSTkindDefaults(f.kind, *format);
        if (!f.container.empty()) {
            int container = 0;
            // A container must come earlier in the source: a field without a number yet is passed
            // over, and the field itself is left out by address. Fields that come later therefore
            // give the message below even though the name exists in the class.
            for (const LSfield& other : c.fields)
                if (&other != &f && sameName(other.name, f.container) && fieldNumbers.count(&other))
                    container = fieldNumbers[&other];
            if (!container)
                return failAt(c.file, f.containerLine, "no field \"" + f.container + "\" before this one");
            format->setFieldContainer(container, f.containerTab);
        }
        format->setLineText(field, internal(f.name));
        // The data name is resolved when it is set, so the columns and variables it may name must
        // be stored and the class linked to its task and superclasses by then.
        if (!f.data.empty() &&
            format->setFieldDataName(reinterpret_cast<const unsigned char*>(f.data.data()), int32_t(f.data.size())) != 0)
            return failAt(c.file, f.dataLine, "\"" + f.data + "\" names no column or variable");
        // The properties first: one of them (a calculated field's) sets how the text is read,
        // and clears a text set before it.
        for (const LSproperty& p : f.properties)
            if (!setProperty(c, *format, field, p))
                return false;
        if (f.hasText &&
            !format->setFieldText(reinterpret_cast<const unsigned char*>(f.text.data()), int32_t(f.text.size())))
            return failAt(c.file, f.textLine, "the field's text does not read");
    }
    return true;
}

// Superclass and task class, once every class exists. A class that names no task class has its
// superclass's, as inheritance gives it later; its fields need it before that.
bool builder::linkClass(const LSclass& c)
{
    int32_t number = numbers[lower(c.name)];
    const LSclass* from = &c;
    // Climbs from the class through its superclasses to the first that names a task class. If C
    // extends B, B extends A and only A names task T, C is linked to T. The count ends the walk
    // after as many steps as there are classes, and a superclass outside the library ends it at
    // once.
    for (size_t n = 0; from && from->taskClass.empty() && n < sources.size(); ++n) {
        auto up = sources.find(lower(from->superclass));
        from = up == sources.end() ? nullptr : up->second;
    }
    const std::string none;
    const std::pair<const std::string*, int> links[] = {{&c.superclass, LIBcolSuperclass},
                                                        {from ? &from->taskClass : &none, LIBcolTaskClass}};
    for (const auto& [name, column] : links) {
        if (name->empty())
            continue;
        // A name with a dot points outside this library and cannot be checked here, so it is
        // written as it stands; one without a dot must already have a number.
        bool local = name->find('.') == std::string::npos;
        if (local && !numbers.count(lower(*name)))
            return failAt(c.file, c.line, "no class \"" + *name + "\" in the library");
        fldval v;
        v.setChar(internal(*name), 0);
        if (int e = lib.writeClassColumn(number, column, v))
            return failCode(c, c.line, "the class cannot be linked", e);
    }
    return true;
}

// The sections a report class's source gives it are its own: their ids (213 + type - 1 for the
// types 1 to 17, 237 + type - 18 for 18 to 24) are not inherited.
void builder::addOwnSections(int32_t number, std::vector<int>& own)
{
    constexpr int markerKind = 80, sectionColumn = 22, lastInheritable = 24;
    int e = 0;
    wrfmt format(&lib, number, true, &e);
    if (e)
        return;
    // Field 0 is the place before the first field, so nextField begins with the first one. Fields
    // that are no section markers count as type 0 and add nothing.
    for (format.setCurrentField(0); format.nextField();) {
        const int type = format.fieldKind() == markerKind ? int(format.fieldLong(sectionColumn)) : 0;
        // Two runs of ids with a gap between them: type 1 gives 213 and type 17 gives 229, then
        // type 18 gives 237 and type 24 gives 243.
        if (type >= 1 && type <= lastInheritable)
            own.push_back(type <= 17 ? 212 + type : 219 + type);
    }
}

// A subclass takes every class property it can inherit but those its source sets, once its
// superclass has taken its own (the classes come here superclasses first).
bool builder::inheritProperties(const LSclass& c)
{
    // A class without a superclass has nothing to take, and one whose superclass lies outside the
    // library is passed over.
    if (c.superclass.empty() || c.superclass.find('.') != std::string::npos)
        return true;
    std::vector<int> own;
    constexpr int titleId = 400, designTaskId = 160;
    if (c.titleLine)
        own.push_back(titleId);
    // Goes by what the source wrote, not by what is stored: linkClass may have given the class its
    // superclass's task class already, and that one does not count as its own.
    if (!c.taskClass.empty())
        own.push_back(designTaskId);
    for (const LSproperty& p : c.properties)
        own.push_back(p.id);
    // Reads the sections from the stored report, so the class's fields must have been added before
    // this step.
    if (c.kind == LIBkindReport)
        addOwnSections(numbers[lower(c.name)], own);
    int e = 0;
    std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(&lib, numbers[lower(c.name)], e));
    if (e || !format)
        return failCode(c, c.superclassLine, "the class cannot take its superclass's properties", e);
    format->inheritAllBut(own);
    // Saved at once, because this class may itself be the superclass of one that comes later and
    // takes its properties from what is stored.
    format->saveClass(true);
    return true;
}

// A search class's lines, once every file class exists: fields are resolved and calculations
// tokenized in the class's context, as its methods' are.
bool builder::storeSearchLines(const LSclass& c)
{
    if (c.searchLines.empty())
        return true;
    int e = 0;
    searchfmt format(&lib, numbers[lower(c.name)], e);
    if (e)
        return failCode(c, c.line, "the search class cannot be read", e);
    // Field names and calculations are resolved against the search class's own context, so they
    // see what that class can see.
    RECREF ctx = format.context();
    int n = 0;
    for (const LSsearchLine& l : c.searchLines) {
        srchline line;
        line.kind = int16_t(l.kind);
        if (!l.field.empty()) {
            str255 name = internal(l.field);
            // Resolving must both succeed and give a reference of some kind; a name that resolves
            // to nothing is refused here instead of being stored as an empty field.
            if (!DMresolveName(ctx, name, line.field, false) || !line.field.getKind())
                return failAt(c.file, l.line, "no field \"" + l.field + "\" here");
        }
        if (l.kind == SRCHcomment) {
            // A comment longer than a line's value area is cut to fit, unlike a calculation, which
            // is refused when too long because its tokens would make no sense cut short.
            size_t length = std::min<size_t>(l.text.size(), SRCHvalueCapacity);
            std::copy_n(l.text.data(), length, line.value);
            line.valueLength = int16_t(length);
            line.form = SRCHformComment;
        } else if (!l.text.empty()) {
            handle h;
            tokbuf out{&h, 0};
            int32_t end = int32_t(l.text.size()), es = 0, ee = 0;
            if (int r = TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(l.text.data()), 0, end, nullptr, es, ee, out))
                return failAt(c.file, l.line, "the calculation does not parse (error " + std::to_string(r) + ")");
            // Checked before the copy, since line.value is a fixed area. A calculation line may
            // fill the whole area, while the operand of a comparison has a smaller limit.
            int32_t limit = l.kind == SRCHcalculation ? SRCHvalueCapacity : SRCHmaxOperand;
            if (h.length() > limit)
                return failAt(c.file, l.line, "the calculation is too long for a search line");
            std::copy_n(h.data(), h.length(), line.value);
            line.valueLength = int16_t(h.length());
            line.form = 1;  // a calculation
            line.quoted = l.kind != SRCHcalculation;
        }
        format.lines.setLine(++n);
        format.lines.writeLine(line);
        // The level is set on the stored line after writeLine. Lines are numbered from 1 while the
        // vector counts from 0, hence n - 1.
        if (l.kind == SRCHand || l.kind == SRCHor)
            format.lines.lines[size_t(n - 1)].level = l.level;
    }
    if ((e = format.saveClass(true)) != 0)
        return failCode(c, c.line, "the search lines cannot be stored", e);
    return true;
}

// Compiles and stores the class's own methods as item 0 and then those of each field under its
// number. It depends on storeItems having numbered the fields, and it stops at the first method
// that does not compile.
bool builder::compileMethods(const LSclass& c)
{
    int32_t number = numbers[lower(c.name)];
    for (const LSmethod& m : c.methods)
        if (!compileMethod(c, number, 0, m))
            return false;
    for (const LSfield& f : c.fields)
        for (const LSmethod& m : f.methods)
            if (!compileMethod(c, number, fieldNumbers[&f], m))
                return false;
    return true;
}

// One method of the class (item 0) or of a field (its number).
bool builder::compileMethod(const LSclass& c, int32_t number, int item, const LSmethod& m)
{
    {
        std::string text;
        // The method's lines become one text with a carriage return after each, the last included.
        // Line n of that text is m.lines[n - 1], which the error handling below relies on.
        for (const std::string& l : m.lines)
            text += l + "\r";
        recdef* locals = definitionOf(m.parameters, m.locals);
        handle code;
        recdef* variables = nullptr;
        COMPresult result;
        int r = INSTFMT2compileForClass(CLASSREF{&lib, number}, locals, text, false, code, variables, result);
        RECDEFdelete(locals);
        if (r != 0) {
            RECDEFdelete(variables);
            // The compiler counts lines from 1. A line of 0, or one past the method's end, cannot
            // be placed, and the error then goes to the method directive's line.
            size_t at = size_t(result.sourceLine - 1);
            if (result.sourceLine < 1 || at >= m.lineNumbers.size())
                return failAt(c.file, m.line, result.errorText.empty() ? "the method does not compile" : result.errorText);
            // Lines were stored without their indent, so it is added back to give the column in
            // the file: an indent of 4 and an error at column 3 give column 7. A column of 0 means
            // that none is known and stays 0.
            int column = result.sourceColumn > 0 ? m.indents[at] + result.sourceColumn : 0;
            const std::string message = result.detail.empty() ? result.errorText : result.detail;
            return failAt(c.file, m.lineNumbers[at], message + nearestInMethod(c, m, at, result.sourceColumn, message), column);
        }
        // A copy of the code and of the variables is kept for checkMethod, since the originals go
        // into the stored method below. It joins the compiled list only at the end, so a method
        // that could not be stored is never checked.
        auto kept = std::make_unique<compiledMethod>();
        kept->cls = &c;
        kept->method = &m;
        kept->number = number;
        kept->code.copyFrom(code);
        kept->sourceLines = result.sourceLines;
        int e = 0;
        if (variables && !(kept->variables = RECDEFinitFrom(*variables, e))) {
            RECDEFdelete(variables);
            return failCode(c, m.line, "out of memory", ERRnoMemory);
        }
        INSTFMT format(&lib, number, e);
        // A new menu line comes with an empty event method: a method of the same name takes its
        // place rather than standing behind it, where a call by its id would never reach it.
        int index = -1;
        bool parens = false;
        if (!e && item && format.selectMethodByNameValue(item, internal(m.name), 0, &parens) &&
            format.isMethodEmpty(item, format.method(), false))
            index = format.method();
        // Reached when no empty method of that name was found, which for a method of the class
        // itself is always so, as item 0 skips the search above.
        if (index < 0 && !e)
            index = format.allocateMethod(item);
        if (index < 0) {
            RECDEFdelete(variables);
            // An index below 0 may come without an error code; 1 is then reported so that the
            // message does not say error 0.
            return failCode(c, m.line, "no room for the method", e ? e : 1);
        }
        format.setPosition(item, index);
        INSTcode stored;
        stored.bytes.assign(reinterpret_cast<const char*>(code.data()), size_t(std::max<int32_t>(code.size(), 0)));
        stored.variables = variables;
        if ((e = format.setMethodName(internal(m.name))) != 0 || (e = format.setLineData(stored, variables != nullptr)))
            return failCode(c, m.line, "the method cannot be stored", e);
        // Read back after being set, because a refused publication shows only there.
        if (m.publication) {
            format.setPublicationKind(item, index, m.publication, true);
            // A notation name or a reserved word is never an operation: say so rather than
            // publish nothing.
            if (format.getPublicationKind(item, index, false) != m.publication)
                return failAt(c.file, m.line, "the method " + m.name + " cannot be published: its name is a notation name or a reserved word");
        }
        compiled.push_back(std::move(kept));
    }
    return true;
}

// What a method's lines name must be there when it runs: checked once every method is stored.
bool builder::checkMethod(const compiledMethod& m)
{
    COMPresult result;
    if (INSTFMT2checkMethod(CLASSREF{&lib, m.number}, m.variables, m.code, result, namedEvents) == 0)
        return true;
    const LSmethod& method = *m.method;
    size_t stored = size_t(result.errorLine - 1);
    size_t at = stored < m.sourceLines.size() ? size_t(m.sourceLines[stored] - 1) : method.lines.size();
    if (at >= method.lines.size())
        return failAt(m.cls->file, method.line, result.errorText);
    // The word at fault in its line, or in a line that continues it; the command itself when
    // no word is named.
    int column = method.indents[at] + 1;
    for (size_t k = at; !result.errorWord.empty() && k < method.lines.size(); ++k) {
        size_t p = method.lines[k].find(result.errorWord);
        if (p != std::string::npos) {
            at = k;
            column = method.indents[k] + int(p) + 1;
            break;
        }
        // Only a line that ends in "&" runs on into the next, so the search stops at the first
        // that does not. If the word was not found by then, line and column stay at the start of
        // the command.
        if (method.lines[k].empty() || method.lines[k].back() != '&')
            break;
    }
    return failAt(m.cls->file, method.lineNumbers[at], result.errorText, column);
}

// The name is made in the target's own folder, since a rename replaces a file in one step only
// within one file system. "/x/a.lbs" and process 12 give "/x/.a.lbs.building-12.lbs"; the process
// number keeps two builds running at once apart.
std::string temporaryBeside(const std::string& target)
{
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + ".building-" + std::to_string(::getpid()) + ".lbs";
}

}  // namespace

// Builds "file:line:column: message", leaving out what is not known: without a line there is no
// column either, and without a file the text begins with the message.
std::string LSerror::text() const
{
    std::string out = file;
    if (line > 0)
        out += ":" + std::to_string(line);
    if (line > 0 && column > 0)
        out += ":" + std::to_string(column);
    // The message quotes words of the source as the library holds them: shown as UTF-8 again.
    std::string shown(message.size() * 3, '\0');
    // The buffer of three bytes a character is cut to the length the conversion returns, so no
    // padding ends up in the message.
    shown.resize(size_t(CHRtoUTF8(true, reinterpret_cast<const unsigned char*>(message.data()),
                                  int32_t(message.size()), reinterpret_cast<unsigned char*>(shown.data()))));
    return out + (out.empty() ? "" : ": ") + shown;
}

// The same lookup as typeOf, for callers that have only a word and want no length or decimal
// places. On false, type and subtype keep what they held.
bool LStypeOfName(const std::string& word, int32_t& type, int16_t& subtype)
{
    for (const typeName& t : typeNames)
        if (lower(word) == t.word) {
            type = t.type;
            subtype = t.subtype;
            return true;
        }
    return false;
}

int LSkindOfName(const std::string& word)
{
    std::string w = lower(word);
    // The place in kindNames is the kind's number less one, so "file" gives 1 and "query" gives
    // 12. Putting a name into the middle of the table would change the number of every kind after
    // it.
    for (int k = 0; k < 12; ++k)
        if (w == kindNames[k])
            return k + 1;
    if (w == "remotetask" || w == "remoteform")
        return w == "remotetask" ? int(INSTkindRemoteTask) : int(LIBkindRemoteForm);
    // A kind may also be written as a number. At most two digits are let through, so stoi always
    // succeeds, and a number that is no kind falls out at the end as 0, the answer for unknown.
    if (!w.empty() && w.size() < 3 && w.find_first_not_of("0123456789") == std::string::npos) {
        int k = std::stoi(w);
        if ((k >= 1 && k <= 12) || k == 32 || k == 33)
            return k;
    }
    return 0;
}

namespace {

bool isWindowKind(int kind) { return kind == LIBkindWindow || kind == LIBkindReport || kind == LIBkindRemoteForm; }

// "KIND NAME TOP LEFT HEIGHT WIDTH"; a report field's left and width may be measures ("1.5in").
bool readField(const std::string& text, int line, LSclass& out, std::string& message)
{
    std::istringstream words(text);
    std::string kind, name;
    int numbers[4] = {};
    words >> kind >> name;
    for (int k = 0; k < 4; ++k) {
        std::string w;
        // Reads top, left, height and width in that order. Only the second and fourth may be
        // measures, and only in a report, so the class's kind must be known before its fields are
        // read.
        if (!(words >> w) || !LSreadMeasure(w, out.kind == LIBkindReport && (k == 1 || k == 3), numbers[k])) {
            // When a word is missing w is empty and the general message fits; the message on
            // measures is kept for a report's left or width that was written but does not read.
            message = w.empty() || out.kind != LIBkindReport || k == 0 || k == 2
                          ? "a field needs its kind, name, top, left, height and width"
                          : "a report field's left and width are thousandths of an inch or measures such as 1.5in, 3cm or 25mm, not \"" + w + "\"";
            return false;
        }
    }
    std::string extra;
    if (words >> extra) {
        message = "unexpected \"" + extra + "\"";
        return false;
    }
    LSfield f;
    f.kind = LSfieldKindOfName(kind);
    if (f.kind < 0 || f.kind > 255) {
        message = "unknown field kind \"" + kind + "\"" + LSnearestText(kind, LSfieldKindWords());
        return false;
    }
    if (!validName(name)) {
        message = "a field needs a name of letters, digits and \"_\"";
        return false;
    }
    // Names must differ within the class without regard to case, because an "in" directive finds
    // its container by name.
    for (const LSfield& other : out.fields)
        if (sameName(other.name, name)) {
            message = "field \"" + name + "\" is defined twice";
            return false;
        }
    f.name = name;
    f.top = numbers[0];
    f.left = numbers[1];
    f.height = numbers[2];
    f.width = numbers[3];
    f.line = line;
    out.fields.push_back(std::move(f));
    return true;
}

}  // namespace

namespace {

// One class file read line by line: each directive's step fills the class, the method lines go to
// the method the last "method" directive opened, and the whole is checked at the end.
struct classReader {
    const std::string& file;
    LSclass& out;
    LSerror& error;
    int line = 0;
    // Points into the methods vector of the class or of its last field. A new method or field can
    // move those elements, so it is set anew by each method directive and cleared by a field
    // directive; a pointer held across either would dangle.
    LSmethod* method = nullptr;

    bool fails(const std::string& message) { return fail(error, file, line, message); }
    bool failsAt(int at, const std::string& message) { return fail(error, file, at, message); }

    // An indented line: a line of the open method (blank ones outside a method are skipped).
    bool methodLine(const std::string& raw)
    {
        // Before the first method, and again after a field directive, indented text belongs to
        // nothing: blank lines pass and others are errors.
        if (!method)
            return trimmed(raw).empty() || fails("a method line outside a method");
        method->lines.push_back(trimmed(raw));
        method->lineNumbers.push_back(line);
        // lines, lineNumbers and indents grow together, one entry a line, so one index serves all
        // three when an error is placed. The indent is kept because the stored line has lost it; a
        // blank line counts as indent 0.
        size_t text = raw.find_first_not_of(" \t");
        method->indents.push_back(text == std::string::npos ? 0 : int(text));
        return true;
    }

    // "password LEVEL TEXT": the password of an access level, kept in upper case as the password
    // prompt compares it.
    bool passwordDirective(const std::string& rest)
    {
        std::string text;
        std::string level = firstWord(rest, text);
        // The level is a single digit, so level[0] - '0' is its value: "password 2 abc" stores
        // level 2 with the text "ABC".
        if (level.size() != 1 || level[0] < '0' || level[0] > '8')
            return fails("a password needs its level, 0 to 8, first");
        if (text.empty() || text.size() > 15 || text.find_first_of(" \t") != std::string::npos)
            return fails("a password is 1 to 15 characters without spaces");
        for (const auto& p : out.passwords)
            if (p.first == level[0] - '0')
                return fails("level " + level + " has a password already");
        for (char& ch : text)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // The line kept is that of the first password, and errors on passwords as a whole point
        // there.
        out.passwords.emplace_back(level[0] - '0', text);
        if (!out.passwordLine)
            out.passwordLine = line;
        return true;
    }

    // class, kind, description, superclass, taskclass, service, publish, startup, hidden: handled tells whether the
    // word was one of them; false when it was and the line is wrong.
    bool classDirective(const std::string& word, const std::string& rest, bool& handled)
    {
        // Taken as handled from the start and withdrawn only in the last branch. A wrong line thus
        // returns false with handled true, and an unknown word returns true with handled false, so
        // the caller must look at the result first.
        handled = true;
        if (word == "class") {
            if (!out.name.empty())
                return fails("one class per file");
            if (rest.size() > 255)
                return fails("a class name holds at most 255 characters");
            if (!validName(rest))
                return fails("a class needs a name of letters, digits and \"_\"");
            out.name = rest;
            out.line = line;
        } else if (word == "kind") {
            // The kind is set as soon as it is read, and connect, service, publish and the window
            // directives test it. The kind directive therefore has to stand before them in the
            // file.
            out.kind = LSkindOfName(rest);
            if (!out.kind) {
                std::vector<std::string> words(std::begin(kindNames), std::end(kindNames));
                words.push_back("remotetask");
                words.push_back("remoteform");
                return fails("unknown kind \"" + rest + "\"" + LSnearestText(rest, words));
            }
        } else if (word == "description") {
            out.description = rest;
        } else if (word == "superclass" || word == "taskclass") {
            if (rest.empty() || rest.size() > 255)
                return fails(word + " needs a class name");
            (word == "superclass" ? out.superclass : out.taskClass) = rest;
            if (word == "superclass")
                out.superclassLine = line;
        } else if (word == "connect") {
            if (out.kind != LIBkindFile)
                return fails("only a file class connects to another");
            if (!validName(rest))
                return fails("connect needs the name of a file class");
            out.connects.emplace_back(rest, line);
        } else if (word == "service") {
            if (out.kind != INSTkindRemoteTask)
                return fails("only a remote task class (kind 32) publishes a service");
            if (rest.empty() || rest.size() > 255 || rest.find_first_of(" \t/") != std::string::npos)
                return fails("a service needs a name without spaces or \"/\"");
            out.service = rest;
            out.serviceLine = line;
        } else if (word == "publish") {
            // Publishing needs an open method of the class itself: once a field has been declared,
            // methods belong to fields and can no longer be published.
            if (!method || out.kind != INSTkindRemoteTask || !out.fields.empty())
                return fails("publish belongs to a method of a remote task class");
            if (rest != "1" && rest != "2" && rest != "3")
                return fails("publish takes 1 (a task per call), 2 (a kept task) or 3 (the named task)");
            method->publication = rest[0] - '0';
        } else if (word == "password") {
            return passwordDirective(rest);
        } else if (word == "startup" || word == "hidden") {
            if (!rest.empty())
                return fails("unexpected \"" + rest + "\"");
            (word == "startup" ? out.startup : out.hidden) = true;
            if (word == "startup")
                out.startupLine = line;
        } else {
            handled = false;
        }
        return true;
    }

    // column, classvar, instancevar, taskvar, and a method's parameter and local.
    bool variableDirective(const std::string& word, const std::string& rest)
    {
        // Parameters and locals go to the method opened last. The test comes before anything else
        // because the choice of list below follows the method pointer.
        bool forMethod = word == "parameter" || word == "local";
        if (forMethod && !method)
            return fails(word + " belongs to a method: put it after \"method NAME\"");
        LSvariable v;
        std::string message;
        if (!readVariable(rest, line, word, v, message))
            return fails(message);
        // Names are compared only within the list the word belongs to, without regard to case.
        auto& list = word == "column"        ? out.columns
                     : word == "classvar"    ? out.classVars
                     : word == "instancevar" ? out.instanceVars
                     : word == "taskvar"     ? out.taskVars
                     : word == "parameter"   ? method->parameters
                                             : method->locals;
        for (const LSvariable& other : list)
            if (sameName(other.name, v.name))
                return fails("\"" + v.name + "\" is declared twice");
        list.push_back(v);
        return true;
    }

    bool searchLineDirective(const std::string& rest)
    {
        LSsearchLine l;
        std::string message;
        if (!readSearchLine(rest, l, message))
            return fails(message);
        l.line = line;
        out.searchLines.push_back(l);
        return true;
    }

    // title, field, data, text and property of window, report and remote form classes.
    bool windowDirective(const std::string& word, const std::string& rest)
    {
        if (!isWindowKind(out.kind))
            return fails(word + " belongs to a window, report or remote form class");
        // Data, text, "in" and a property after a field apply to the field declared last. Before
        // the first field a property belongs to the class and the others are refused.
        LSfield* field = out.fields.empty() ? nullptr : &out.fields.back();
        std::string message;
        if (word == "title") {
            out.title = rest;
            out.titleLine = line;
        } else if (word == "field") {
            if (!readField(rest, line, out, message))
                return fails(message);
            // Lines and methods that follow belong to the new field, so the method open until now
            // is closed. This also drops a pointer that the growth of the field list may have made
            // invalid.
            method = nullptr;
        } else if (word == "property") {
            LSproperty p;
            if (!LSreadProperty(rest, line, p, message))
                return fails(message);
            (field ? field->properties : out.properties).push_back(p);
        } else if (!field) {
            return fails(word + " belongs to a field: put it after \"field\"");
        } else if (word == "data") {
            field->data = rest;
            field->dataLine = line;
        } else if (word == "in") {
            std::string tab;
            field->container = firstWord(rest, tab);
            field->containerLine = line;
            // A field cannot contain itself. Whether the container exists is not asked here but
            // when the class is stored, where it must be a field that comes earlier.
            if (field->container.empty() || sameName(field->container, field->name))
                return fails("in needs the name of another field, and a tab number after it");
            if (!tab.empty()) {
                // A table takes its place there: column * 256 + part.
                if (tab.size() > 5 || tab.find_first_not_of("0123456789") != std::string::npos || std::stoi(tab) > 65535)
                    return fails("the tab after the container's name is a number from 1 to 32 (a table's place: column * 256 + part)");
                // Five digits at most were let through before stoi, and the value is at most
                // 65535. Column 2 and part 3 of a table are written 515, that is 2 * 256 + 3.
                field->containerTab = std::stoi(tab);
            }
        } else {
            field->text = rest;
            field->hasText = true;
            field->textLine = line;
        }
        return true;
    }

    bool methodDirective(const std::string& rest)
    {
        if (rest.size() > 255)
            return fails("a method name holds at most 255 characters");
        if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
            return fails("a method needs a name without spaces");
        // After a field, a method belongs to that field.
        std::vector<LSmethod>& methods = out.fields.empty() ? out.methods : out.fields.back().methods;
        // Refused at once: a source of many thousand methods would otherwise be read whole first.
        if (methods.size() >= size_t(INSTmaxMethod))
            return failsAt(out.fields.empty() ? out.line : out.fields.back().line, "too many methods");
        for (const LSmethod& other : methods)
            if (sameName(other.name, rest))
                return fails("method \"" + rest + "\" is defined twice");
        methods.emplace_back();
        // Taken after emplace_back, which may have moved the earlier methods. The pointer is good
        // until the next method or field is added.
        method = &methods.back();
        method->name = rest;
        method->line = line;
        return true;
    }

    // A line that is not indented: a comment, a blank or a directive.
    bool directiveLine(const std::string& raw)
    {
        std::string t = trimmed(raw);
        // A "#" begins a comment only in a line without indent; indented, it is part of the open
        // method. A blank line without indent is dropped and does not become a line of the method.
        if (t.empty() || t[0] == '#')
            return true;
        std::string rest;
        std::string word = lower(firstWord(t, rest));
        // The first directive must be the class's name, so the messages and checks that follow can
        // count on it.
        if (word != "class" && out.name.empty())
            return fails("a class file begins with \"class NAME\"");
        std::string message;
        bool sqlDirective = false;
        // The readers are asked in turn, and the first that knows the word ends the search. A word
        // known to two of them goes to the earlier one, so their order is part of the language.
        // Each tells a wrong line by returning false and an unknown word by leaving its flag
        // false.
        if (!LSreadSqlDirective(word, rest, line, out, message, sqlDirective))
            return fails(message);
        if (sqlDirective)
            return true;
        bool menuDirective = false;
        if (!LSreadMenuDirective(word, rest, line, out, message, menuDirective))
            return fails(message);
        if (menuDirective)
            return true;
        bool toolbarDirective = false;
        if (!LSreadToolbarDirective(word, rest, line, out, message, toolbarDirective))
            return fails(message);
        if (toolbarDirective)
            return true;
        bool handled = false;
        if (!classDirective(word, rest, handled))
            return false;
        if (handled)
            return true;
        if (word == "column" || word == "classvar" || word == "instancevar" || word == "taskvar" ||
            word == "parameter" || word == "local")
            return variableDirective(word, rest);
        if (word == "line")
            return searchLineDirective(rest);
        if (word == "title" || word == "field" || word == "data" || word == "text" || word == "property" ||
            word == "in")
            return windowDirective(word, rest);
        if (word == "method")
            return methodDirective(rest);
        return fails("unknown directive \"" + word + "\"");
    }

    // What holds for the class as a whole once every line is read.
    bool checkWhole()
    {
        // Run only when every line was read without error. What it tests cannot be judged line by
        // line, since columns or a startup directive may come before the kind. Errors go to the
        // line that caused them rather than to the file's last line.
        if (out.name.empty())
            return fails("the file holds no class");
        if (!out.kind)
            return failsAt(out.line, "the class has no kind");
        if (!out.columns.empty() && out.kind != 1)
            return failsAt(out.columns.front().line, "only a file class has columns");
        if (!out.searchLines.empty() && out.kind != SRCHFMTkind)
            return failsAt(out.searchLines.front().line, "only a search class has lines");
        // Points at the first line over the limit: with SRCHmaxLines lines allowed, that index is
        // the one after the last allowed.
        if (out.searchLines.size() > size_t(SRCHmaxLines))
            return failsAt(out.searchLines[SRCHmaxLines].line, "a search class holds at most 2000 lines");
        if (out.startup && out.kind != LIBkindTask)
            return failsAt(out.line, "only a task class can be the start-up task");
        if (out.methods.size() > size_t(INSTmaxMethod))
            return failsAt(out.line, "too many methods");
        for (const LSfield& f : out.fields)
            if (f.methods.size() > size_t(INSTmaxMethod))
                return failsAt(f.line, "too many methods");
        return true;
    }
};

}  // namespace

// Class sources are UTF-8 text; a library holds the program's own character set, one byte a
// character. A character that set lacks is refused, not stored as a stand-in that would come
// back as something else.
static bool sourceToInternal(std::string& raw, std::string& problem, int& column)
{
    // Plain ASCII is the same in both forms, so such a line is left as it is without any
    // conversion.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return (unsigned char)c < 0x80; }))
        return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    const int32_t n = int32_t(raw.size());
    std::string converted(raw.size(), '\0');
    int malformed = 0;
    int32_t count =
        CHRunicode::utf8ToChar(bytes, n, reinterpret_cast<unsigned char*>(converted.data()), 0, &malformed);
    // Goes through the line a second time to find the first character that cannot be kept, since
    // the conversion itself gives only a count of malformed places. The column advances by one for
    // each character looked at, not for each byte.
    column = 0;
    for (int32_t at = 0; at < n; ++at) {
        ++column;
        if (bytes[at] < 0x80)
            continue;
        const char32_t cp = CHRunicode::getUtf8EncodedChar(bytes, n, at, true);
        // U+FFFD can also be written properly in a source. It counts as broken text only when the
        // conversion met something malformed; otherwise the next test decides about it.
        if (malformed && (cp == 0 || cp == 0xFFFD)) {
            problem = "the line is not UTF-8 text";
            return false;
        }
        if (CHRunicode::toUnicode(CHRunicode::fromUnicode(cp)) != cp) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", unsigned(cp));
            problem = std::string("the character ") + name + " is not one the program's character set holds";
            return false;
        }
    }
    converted.resize(size_t(count));
    raw = std::move(converted);
    return true;
}

bool LSparseClass(const std::string& file, const std::string& text, LSclass& out, LSerror& error)
{
    // The result is emptied first, so a class object used before leaves nothing behind. After a
    // failure out holds what was read up to the bad line.
    out = LSclass{};
    out.file = file;
    classReader reader{file, out, error};
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        ++reader.line;
        // getline takes off the line feed only, so the carriage return of files with CR LF ends is
        // removed here; otherwise a line of just that character would not be empty.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        if (raw.find('\0') != std::string::npos)
            return reader.fails("the line holds a NUL byte");
        std::string problem;
        int column = 0;
        if (!sourceToInternal(raw, problem, column)) {
            reader.fails(problem);
            // Set after fails, which fills file, line and message but not the column.
            error.column = column;
            return false;
        }
        // The first character alone decides: a blank or tab makes the line part of a method,
        // anything else makes it a directive. A directive that was indented by mistake is thus
        // read as a method line.
        bool indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
        if (!(indented ? reader.methodLine(raw) : reader.directiveLine(raw)))
            return false;
    }
    return reader.checkWhole();
}

bool LSreadFolder(const std::string& folder, std::vector<LSclass>& out, LSerror& error)
{
    out.clear();
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return fail(error, folder, 0, "the source folder cannot be read");
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        // The length test leaves out a file called just ".cls", and names that begin with a dot
        // are passed over.
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".cls") == 0 && n[0] != '.')
            names.push_back(n);
    }
    ::closedir(d);
    // readdir gives names in no fixed order. Sorting them makes the order of the classes, and with
    // it their making and the first error reported, the same on every run.
    std::sort(names.begin(), names.end());
    if (names.empty())
        return fail(error, folder, 0, "the folder holds no class files (.cls)");
    std::map<std::string, std::string> seen;
    for (const std::string& n : names) {
        std::string path = folder + "/" + n;
        std::ifstream f(path, std::ios::binary);
        if (!f)
            return fail(error, path, 0, "the file cannot be read");
        std::stringstream text;
        text << f.rdbuf();
        LSclass c;
        if (!LSparseClass(path, text.str(), c, error))
            return false;
        // Two files may not define one class, compared without regard to case. The message names
        // the file read first, which the map keeps for this.
        if (seen.count(lower(c.name)))
            return fail(error, path, c.line, "class \"" + c.name + "\" is also defined in " + seen[lower(c.name)]);
        seen[lower(c.name)] = path;
        out.push_back(std::move(c));
    }
    return true;
}

namespace {

// What holds for the classes together: one start-up task, and superclass chains within the
// library that end (a chain that comes back to a class would be walked without end by
// inheritance).
bool checkTogether(const std::vector<LSclass>& classes, LSerror& error)
{
    const LSclass* startup = nullptr;
    std::map<std::string, const LSclass*> byName;
    for (const LSclass& c : classes) {
        byName[lower(c.name)] = &c;
        // Tested for each class before the start-up test, so passwords are refused in any class
        // without a startup directive.
        if (!c.passwords.empty() && !c.startup)
            return fail(error, c.file, c.passwordLine, "passwords belong to the start-up task class");
        if (!c.startup)
            continue;
        if (startup)
            return fail(error, c.file, c.startupLine, "the library has a start-up task already (" + startup->name + ")");
        startup = &c;
    }
    // Gives the superclass if it is one of these classes, and null when there is none, when it
    // lies outside the library or when it is unknown. An unknown name is not reported here but by
    // linkClass.
    auto superOf = [&](const LSclass* c) -> const LSclass* {
        if (c->superclass.empty() || c->superclass.find('.') != std::string::npos)
            return nullptr;
        auto at = byName.find(lower(c->superclass));
        return at == byName.end() ? nullptr : at->second;
    };
    for (const LSclass& c : classes) {
        // If A extends B and B extends A, the walk from A meets B and then A again, and the
        // message shows "A, B, A". The chain is spelled out so that the reader sees which link to
        // change.
        std::string chain = c.name;
        std::set<const LSclass*> seen{&c};
        for (const LSclass* s = superOf(&c); s; s = superOf(s)) {
            chain += ", " + s->name;
            if (s == &c)
                return fail(error, c.file, c.superclassLine,
                            "the superclass chain of " + c.name + " comes back to it (" + chain + ")");
            if (!seen.insert(s).second)
                break;  // a cycle further up, which its own classes report
        }
    }
    return true;
}

// The classes ordered so that a superclass of the library comes before its subclasses (the
// chains end: checkTogether saw to that).
std::vector<const LSclass*> superclassesFirst(const std::vector<LSclass>& classes)
{
    std::map<std::string, const LSclass*> byName;
    for (const LSclass& c : classes)
        byName[lower(c.name)] = &c;
    // Counts the superclasses above a class within the library. With C on B on A the depths are 2,
    // 1 and 0, so A is placed first. The bound by the number of classes keeps the loop finite in
    // any case.
    auto depth = [&](const LSclass* c) {
        int n = 0;
        while (!c->superclass.empty() && n < int(classes.size())) {
            auto at = byName.find(lower(c->superclass));
            if (at == byName.end())
                break;
            c = at->second;
            ++n;
        }
        return n;
    };
    std::vector<std::pair<int, const LSclass*>> ranked;
    for (const LSclass& c : classes)
        ranked.emplace_back(depth(&c), &c);
    // The sort is stable, so classes of equal depth keep the order they were given in and the
    // result does not vary.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const LSclass*> out;
    for (const auto& r : ranked)
        out.push_back(r.second);
    return out;
}

// Components and remote forms send events by name: a library that holds one may name events
// no constant has.
bool sendsNamedEvents(const std::vector<LSclass>& classes)
{
    // One component field or one remote form anywhere is enough, since the answer holds for the
    // whole library. It goes into namedEvents, which every method check is given.
    for (const LSclass& c : classes) {
        if (c.kind == LIBkindRemoteForm)
            return true;
        for (const LSfield& f : c.fields)
            if (f.kind == LSfieldKindOfName("component"))
                return true;
    }
    return false;
}

}  // namespace

namespace {

// A published method whose return type the web service cannot describe (a return line without a
// calculation, or return lines of different types) is left out of its service, which the design
// environment's list of the service's errors shows: the builder says so too. The library is
// still built.
void noteServiceOperations(tqappfile& lib, const std::vector<LSclass>& classes,
                           const std::map<std::string, int32_t>& numbers, std::vector<LSerror>& warnings)
{
    // Cleared before the list is asked for, so that it reflects the methods stored by this build,
    // and again at the end, so that the list made for the warnings is not left with the library.
    lib.webServices.reset();
    const WSlisthead& head = WSlistOf(lib);
    for (const webservice* ws = head.first; ws; ws = ws->next)
        for (const WSerror& e : ws->errors) {
            if (e.number != WSerrNoReturnType)
                continue;
            for (const LSclass& c : classes) {
                auto n = numbers.find(lower(c.name));
                if (n == numbers.end() || n->second != e.definingClass)
                    continue;
                // The class's own line serves if no method of that name is found in its source;
                // otherwise the warning points at the method.
                int line = c.line;
                for (const LSmethod& m : c.methods)
                    if (lower(m.name) == lower(e.method))
                        line = m.line;
                // The more detailed text is preferred if there is one. Its first letter is lowered
                // because it follows a colon in the middle of a sentence.
                std::string why = e.extra.empty() ? e.message : e.extra;
                if (!why.empty())
                    why[0] = char(std::tolower(static_cast<unsigned char>(why[0])));
                LSerror w;
                fail(w, c.file, line,
                     "the method " + e.method + " is left out of the service " + ws->name + ": " + why);
                warnings.push_back(std::move(w));
            }
        }
    lib.webServices.reset();
}

}  // namespace

int LSbuildLibrary(const std::vector<LSclass>& classes, const std::string& libraryFile, LSerror& error,
                   std::vector<LSerror>* warnings)
{
    // Done before any file is made. The steps that climb superclass chains rely on it, and a
    // failure here leaves the existing library untouched.
    if (!checkTogether(classes, error))
        return 1;
    std::string temporary = temporaryBeside(libraryFile);
    ::unlink(temporary.c_str());
    // Stays false until the library is open. The block below ends the life of the library object
    // before the file is synced and renamed, so nothing holds the file open by then.
    bool ok = false;
    {
        tqappfile lib;
        LIBopenArgs args;
        args.create = true;
        args.setUp = true;
        // Nothing reads the temporary file before it is renamed into place, so its commits need
        // no syncs: it is synced once when it is done.
        args.writtenWhole = true;
        bool converted = false;
        // A failed open is reported under the name the caller gave, not the temporary one, and
        // whatever was made of the temporary file is removed.
        if (int e = lib.open(str255(temporary.c_str(), STRtagOs), FILEfolder(), args, converted)) {
            fail(error, libraryFile, 0, "the library cannot be made (error " + std::to_string(e) + ")");
            ::unlink(temporary.c_str());
            return 1;
        }
        builder b{lib, error, {}, {}, {}, false, {}};
        b.namedEvents = sendsNamedEvents(classes);
        // The map holds addresses of the caller's classes, and so do the compiled methods; the
        // vector is const and outlives the builder.
        for (const LSclass& c : classes)
            b.sources[lower(c.name)] = &c;
        // File classes first, so that every method can name their columns: while the library
        // is built it is one of the open libraries, and its file classes are variable groups.
        LIBappendOpenLibrary(&lib);
        ok = true;
        // Pass 0 makes the file classes and connects them once all of them exist; pass 1 makes the
        // rest. ok is also the loop's condition, so an error in the first pass keeps the second
        // from starting.
        for (int pass = 0; pass < 2 && ok; ++pass) {
            for (const LSclass& c : classes)
                if ((c.kind == LIBkindFile) == (pass == 0) && !(ok = b.makeClass(c)))
                    break;
            for (const LSclass& c : classes)
                if (ok && pass == 0 && c.kind == LIBkindFile && !(ok = b.storeConnections(c)))
                    break;
            if (ok && pass == 0) {
                // Done between the passes, so that the classes made next find the file classes
                // stored and announced with their columns.
                lib.saveChangedClasses();
                lib.notifyFileClasses();
            }
        }
        // Needs every class to have its number, since a class may name a superclass that comes
        // after it in the list. It has to come before the fields, whose data names can be
        // variables reached through these links.
        for (const LSclass& c : classes)
            if (ok && !(ok = b.linkClass(c)))
                break;
        for (const LSclass& c : classes)
            if (ok && !(ok = b.storeItems(c)))
                break;
        // Comes after the fields are stored, because a report's own sections are read from them,
        // and goes by superclassesFirst so that what a class inherits passes on to its subclasses.
        for (const LSclass* c : superclassesFirst(classes))
            if (ok && !(ok = b.inheritProperties(*c)))
                break;
        for (const LSclass& c : classes)
            if (ok && !(ok = b.storeSearchLines(c)))
                break;
        for (const LSclass& c : classes)
            if (ok && !(ok = LSstoreSqlClass(lib, b.numbers[lower(c.name)], c, error)))
                break;
        // Methods are compiled only when fields, links and search lines of all classes are in
        // place, because a method may name any of them.
        for (const LSclass& c : classes)
            if (ok && !(ok = b.compileMethods(c)))
                break;
        // A pass of its own, since a method may call one that is stored after it; checked while
        // compiling, such a call would look like a missing method.
        for (const auto& m : b.compiled)
            if (ok && !(ok = b.checkMethod(*m)))
                break;
        lib.saveChangedClasses();
        // Warnings are collected only for a library that built, and added to those the caller
        // already has. They do not change the result, and a caller that passes null does without
        // them.
        std::vector<LSerror> notes;
        if (ok)
            noteServiceOperations(lib, classes, b.numbers, notes);
        if (warnings)
            warnings->insert(warnings->end(), notes.begin(), notes.end());
        // Its groups go with the library object at the end of this block.
        LIBremoveOpenLibrary(&lib);
        lib.close();
    }
    // The order is what protects the old library: the new content is on disk before the rename
    // puts it in place, and the folder is synced last so that the rename itself lasts. With ok
    // false none of it runs, and the file at libraryFile stays as it was.
    if (ok && (os::syncFile(temporary) != 0 || std::rename(temporary.c_str(), libraryFile.c_str()) != 0 ||
               os::syncFolderOf(libraryFile) != 0)) {
        fail(error, libraryFile, 0, "the library cannot be written");
        ok = false;
    }
    if (!ok)
        ::unlink(temporary.c_str());
    return ok ? 0 : 1;
}

void LSpropertyValue(const LSproperty& p, fldval& value)
{
    // A constant goes as itself: a property that takes only the constants of its group tells
    // them from plain numbers.
    if (p.constant > 0) {
        value.setConst(int16_t(p.constant));
        return;
    }
    // At most nine characters, digits with perhaps a minus sign in front, so stoi cannot overflow.
    // "-5" goes as the number -5, while "1.5", "-" and a number of ten digits go as text. The lone
    // "-" needs its own test because the search from position 1 finds nothing wrong with it.
    bool number = !p.value.empty() && p.value.size() < 10 &&
                  p.value.find_first_not_of("0123456789", p.value[0] == '-' ? 1 : 0) == std::string::npos &&
                  p.value != "-";
    if (number)
        value.setLong(std::stoi(p.value));
    else
        value.setCharData(STRtagInternal, p.value.data(), int32_t(p.value.size()), 0);
}
