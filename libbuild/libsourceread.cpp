// Library sources: reading class files into classes. See libsource.h and libsource.md.
#include "libbuild/libsource.h"
#include "libbuild/libsourcetext.h"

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

// The title, field, data, text, property and in directives are accepted for these three kinds
// alone. windowDirective tests the kind at the moment it reads such a line, so the "kind" line has
// to stand above them.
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
        // Numbers 1 and 3 are left and width, and units are allowed for them in a report alone. w
        // stays empty when the line ends early, which lets the message tell a missing number from
        // a bad one.
        if (!(words >> w) || !LSreadMeasure(w, out.kind == LIBkindReport && (k == 1 || k == 3), numbers[k])) {
            message = w.empty() || out.kind != LIBkindReport || k == 0 || k == 2
                          ? "a field needs its kind, name, top, left, height and width"
                          : "a report field's left and width are thousandths of an inch or measures such as 1.5in, 3cm or 25mm, not \"" + w + "\"";
            return false;
        }
    }
    // The stream must be used up after the fourth number: "KIND NAME 10 20 16 80 5" is refused for
    // its "5".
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
    if (!LSvalidName(name)) {
        message = "a field needs a name of letters, digits and \"_\"";
        return false;
    }
    // Field names are compared without case, so "Total" and "TOTAL" clash.
    for (const LSfield& other : out.fields)
        if (LSsameName(other.name, name)) {
            message = "field \"" + name + "\" is defined twice";
            return false;
        }
    f.name = name;
    f.top = numbers[0];
    f.left = numbers[1];
    f.height = numbers[2];
    f.width = numbers[3];
    f.line = line;
    // Added after the last check, so a refused line leaves the class's fields as they were. From
    // here on this field is out.fields.back(), the one that later data, text, in, property and
    // method lines fill.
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
    // Counts from 1 once reading starts and is still 0 for an empty text, in which case
    // LSerror::text shows no line number.
    int line = 0;
    // Points into the methods vector of the class or of its last field. Growing that vector can
    // move its elements, so methodDirective takes the address anew after each addition. Null
    // before the first method and again after a "field" line.
    LSmethod* method = nullptr;

    // Returns false, as LSfail does, so a check can report and leave in one return statement. It
    // names the line being read; failsAt names another one, for faults found later.
    bool fails(const std::string& message) { return LSfail(error, file, line, message); }
    bool failsAt(int at, const std::string& message) { return LSfail(error, file, at, message); }

    // An indented line: a line of the open method (blank ones outside a method are skipped).
    bool methodLine(const std::string& raw)
    {
        if (!method)
            return LStrimmed(raw).empty() || fails("a method line outside a method");
        method->lines.push_back(LStrimmed(raw));
        method->lineNumbers.push_back(line);
        // The stored text is trimmed, so the indentation is kept apart as a count of leading
        // characters. A tab counts as one: two tabs before the text give 2, and a line of blanks
        // gives 0.
        size_t text = raw.find_first_not_of(" \t");
        method->indents.push_back(text == std::string::npos ? 0 : int(text));
        return true;
    }

    // "password LEVEL TEXT": the password of an access level, kept in upper case as the password
    // prompt compares it.
    bool passwordDirective(const std::string& rest)
    {
        std::string text;
        std::string level = LSfirstWord(rest, text);
        // Testing for exactly one character first means that "10" is refused rather than read as
        // level 1.
        if (level.size() != 1 || level[0] < '0' || level[0] > '8')
            return fails("a password needs its level, 0 to 8, first");
        if (text.empty() || text.size() > 15 || text.find_first_of(" \t") != std::string::npos)
            return fails("a password is 1 to 15 characters without spaces");
        for (const auto& p : out.passwords)
            if (p.first == level[0] - '0')
                return fails("level " + level + " has a password already");
        // The cast keeps bytes above 127 from reaching toupper as negative values, for which its
        // behaviour is undefined.
        for (char& ch : text)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        out.passwords.emplace_back(level[0] - '0', text);
        // Keeps the line of the first password; later ones leave it alone.
        if (!out.passwordLine)
            out.passwordLine = line;
        return true;
    }

    // class, kind, description, superclass, taskclass, service, publish, startup, hidden: handled tells whether the
    // word was one of them; false when it was and the line is wrong.
    bool classDirective(const std::string& word, const std::string& rest, bool& handled)
    {
        // Set before the tests so that a wrong line returns false with handled still true. The
        // last branch alone clears it, and directiveLine then tries the remaining groups of words.
        handled = true;
        if (word == "class") {
            if (!out.name.empty())
                return fails("one class per file");
            // LSvalidName refuses names over 255 characters too; testing the length first gives
            // that case a message of its own.
            if (rest.size() > 255)
                return fails("a class name holds at most 255 characters");
            if (!LSvalidName(rest))
                return fails("a class needs a name of letters, digits and \"_\"");
            out.name = rest;
            out.line = line;
        } else if (word == "kind") {
            // LSkindOfName answers 0 for an unknown word, the same value checkWhole takes to mean
            // that no kind was given.
            out.kind = LSkindOfName(rest);
            if (!out.kind) {
                return fails("unknown kind \"" + rest + "\"" + LSnearestText(rest, LSkindWords()));
            }
        } else if (word == "description") {
            out.description = rest;
        } else if (word == "superclass" || word == "taskclass") {
            // The length is checked but not the characters, so these names may hold some that
            // LSvalidName would refuse.
            if (rest.empty() || rest.size() > 255)
                return fails(word + " needs a class name");
            (word == "superclass" ? out.superclass : out.taskClass) = rest;
            if (word == "superclass")
                out.superclassLine = line;
        } else if (word == "connect") {
            // The kind is tested as the line is read, so "kind file" must come before "connect". A
            // class may have several connect lines, and each is kept with its line number.
            if (out.kind != LIBkindFile)
                return fails("only a file class connects to another");
            if (!LSvalidName(rest))
                return fails("connect needs the name of a file class");
            out.connects.emplace_back(rest, line);
        } else if (word == "service") {
            // As with connect, the kind must already be known here.
            if (out.kind != INSTkindRemoteTask)
                return fails("only a remote task class (kind 32) publishes a service");
            if (rest.empty() || rest.size() > 255 || rest.find_first_of(" \t/") != std::string::npos)
                return fails("a service needs a name without spaces or \"/\"");
            out.service = rest;
            out.serviceLine = line;
        } else if (word == "publish") {
            // Applies to the method opened last. Once the class has a field, the open method would
            // belong to that field, so publish is refused from then on.
            if (!method || out.kind != INSTkindRemoteTask || !out.fields.empty())
                return fails("publish belongs to a method of a remote task class");
            if (rest != "1" && rest != "2" && rest != "3")
                return fails("publish takes 1 (a task per call), 2 (a kept task) or 3 (the named task)");
            // The test above leaves one digit, so "2" becomes '2' - '0' = 2.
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
        bool forMethod = word == "parameter" || word == "local";
        // This test must come before the list is chosen below, where the parameter and local
        // branches go through the method pointer.
        if (forMethod && !method)
            return fails(word + " belongs to a method: put it after \"method NAME\"");
        // Read into a local variable first, so a line that fails halfway adds nothing to the
        // class.
        LSvariable v;
        std::string message;
        if (!LSreadVariable(rest, line, word, v, message))
            return fails(message);
        // A reference to the chosen vector, so the push_back below changes the class or the method
        // itself. directiveLine passes six words to this method, which leaves "local" for the last
        // branch.
        auto& list = word == "column"        ? out.columns
                     : word == "classvar"    ? out.classVars
                     : word == "instancevar" ? out.instanceVars
                     : word == "taskvar"     ? out.taskVars
                     : word == "parameter"   ? method->parameters
                                             : method->locals;
        // Names are compared within the chosen list alone, without regard to case.
        for (const LSvariable& other : list)
            if (LSsameName(other.name, v.name))
                return fails("\"" + v.name + "\" is declared twice");
        list.push_back(v);
        return true;
    }

    bool searchLineDirective(const std::string& rest)
    {
        LSsearchLine l;
        std::string message;
        if (!LSreadSearchLine(rest, l, message))
            return fails(message);
        // LSreadSearchLine is not given the line number, so it is filled in here. The class's kind
        // is not tested at this point; checkWhole does that, so search lines may stand above the
        // "kind" line.
        l.line = line;
        out.searchLines.push_back(l);
        return true;
    }

    // title, field, data, text and property of window, report and remote form classes.
    bool windowDirective(const std::string& word, const std::string& rest)
    {
        if (!isWindowKind(out.kind))
            return fails(word + " belongs to a window, report or remote form class");
        // The last field is the target of what follows, and null means the class itself. A
        // property line before the first field therefore belongs to the class, and one after it to
        // a field.
        LSfield* field = out.fields.empty() ? nullptr : &out.fields.back();
        std::string message;
        if (word == "title") {
            out.title = rest;
            out.titleLine = line;
        } else if (word == "field") {
            if (!readField(rest, line, out, message))
                return fails(message);
            // Closes the open method: an indented line after a field is refused until a new
            // "method" line opens one of that field's methods.
            method = nullptr;
        } else if (word == "property") {
            LSproperty p;
            // The last argument tells LSreadProperty whether the property belongs to a component
            // field, and is false for a property of the class.
            if (!LSreadProperty(rest, line, p, message, field && field->kind == LSfieldKindOfName("component")))
                return fails(message);
            (field ? field->properties : out.properties).push_back(p);
        } else if (!field) {
            return fails(word + " belongs to a field: put it after \"field\"");
        } else if (word == "data") {
            field->data = rest;
            field->dataLine = line;
        } else if (word == "in") {
            std::string tab;
            field->container = LSfirstWord(rest, tab);
            field->containerLine = line;
            // The container is kept by name. Here it is only checked that there is one and that it
            // is not the field itself, so it may name a field that comes further down.
            if (field->container.empty() || LSsameName(field->container, field->name))
                return fails("in needs the name of another field, and a tab number after it");
            // Five digits at most keep stoi within int before the limit of 65535 is tested. In a
            // table, column 2 part 3 is written 2 * 256 + 3 = 515.
            if (!tab.empty()) {
                // A table takes its place there: column * 256 + part.
                if (tab.size() > 5 || tab.find_first_not_of("0123456789") != std::string::npos || std::stoi(tab) > 65535)
                    return fails("the tab after the container's name is a number from 1 to 32 (a table's place: column * 256 + part)");
                field->containerTab = std::stoi(tab);
            }
        } else {
            field->text = rest;
            // Tells a "text" line with nothing after it from a field that has no "text" line.
            field->hasText = true;
            field->textLine = line;
        }
        return true;
    }

    bool methodDirective(const std::string& rest)
    {
        if (rest.size() > 255)
            return fails("a method name holds at most 255 characters");
        // Only blanks are refused: a method name may hold characters that LSvalidName does not
        // allow in the names of classes and fields.
        if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
            return fails("a method needs a name without spaces");
        // After a field, a method belongs to that field.
        std::vector<LSmethod>& methods = out.fields.empty() ? out.methods : out.fields.back().methods;
        // Refused at once: a source of many thousand methods would otherwise be read whole first.
        if (methods.size() >= size_t(INSTmaxMethod))
            return failsAt(out.fields.empty() ? out.line : out.fields.back().line, "too many methods");
        // The comparison covers one owner, so the class and each field can have a method of the
        // same name.
        for (const LSmethod& other : methods)
            if (LSsameName(other.name, rest))
                return fails("method \"" + rest + "\" is defined twice");
        methods.emplace_back();
        // Taken after emplace_back, which may have moved the vector's elements and left an older
        // pointer dangling.
        method = &methods.back();
        method->name = rest;
        method->line = line;
        return true;
    }

    // A line that is not indented: a comment, a blank or a directive.
    bool directiveLine(const std::string& raw)
    {
        std::string t = LStrimmed(raw);
        // "#" starts a comment on lines that are not indented. An indented line beginning with "#"
        // goes to methodLine and is kept as method text.
        if (t.empty() || t[0] == '#')
            return true;
        std::string rest;
        // The directive word is matched without case, while rest keeps the case it was written in.
        std::string word = LSlower(LSfirstWord(t, rest));
        // Lets the steps below rely on a named class, and gives checkWhole a class line to report.
        if (word != "class" && out.name.empty())
            return fails("a class file begins with \"class NAME\"");
        std::string message;
        // The SQL, menu and toolbar readers are asked in turn before the words handled here. Each
        // sets its flag when the word was its own, and returns false when the line is wrong; a
        // word claimed by an earlier reader does not reach the later ones.
        bool sqlDirective = false;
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
        // Reached when none of the groups above knew the word; it is quoted in lower case, as it
        // was compared.
        return fails("unknown directive \"" + word + "\"");
    }

    // What holds for the class as a whole once every line is read.
    bool checkWhole()
    {
        if (out.name.empty())
            return fails("the file holds no class");
        if (!out.kind)
            return failsAt(out.line, "the class has no kind");
        // Columns are accepted while reading whatever the kind, so "column" may stand above
        // "kind"; the rule is applied here. Kind 1 is "file".
        if (!out.columns.empty() && out.kind != 1)
            return failsAt(out.columns.front().line, "only a file class has columns");
        if (!out.searchLines.empty() && out.kind != SRCHFMTkind)
            return failsAt(out.searchLines.front().line, "only a search class has lines");
        // Counting from 0, the element at SRCHmaxLines is the first one over the limit, and the
        // size test guarantees that it exists. The message thus points at the line where the limit
        // was passed.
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
    // ASCII text is left as it is, since those bytes are kept unchanged. This also spares most
    // plain sources the conversion, and leaves column untouched.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return (unsigned char)c < 0x80; }))
        return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    const int32_t n = int32_t(raw.size());
    // The result holds one byte a character and UTF-8 needs at least one, so the length of the
    // source is room enough. It is cut to the real count at the end.
    std::string converted(raw.size(), '\0');
    int malformed = 0;
    int32_t count =
        CHRunicode::utf8ToChar(bytes, n, reinterpret_cast<unsigned char*>(converted.data()), 0, &malformed);
    column = 0;
    for (int32_t at = 0; at < n; ++at) {
        ++column;
        if (bytes[at] < 0x80)
            continue;
        const char32_t cp = CHRunicode::getUtf8EncodedChar(bytes, n, at, true);
        // Checked before the character set, so that broken bytes are reported as bad UTF-8 and not
        // as a character the set lacks.
        if (malformed && (cp == 0 || cp == 0xFFFD)) {
            problem = "the line is not UTF-8 text";
            return false;
        }
        // A character is held by the set if it survives the way there and back. One that turns
        // into something else on the way is refused, and named by its code point.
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
    // Starts from an empty class, so nothing from an earlier use of out remains. The reader holds
    // references to out, file and error and writes straight into them, so after a failure out
    // keeps what was read up to that line.
    out = LSclass{};
    out.file = file;
    classReader reader{file, out, error};
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        ++reader.line;
        // getline removes the "\n" alone; files with "\r\n" endings would otherwise keep a "\r" on
        // each line.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        if (raw.find('\0') != std::string::npos)
            return reader.fails("the line holds a NUL byte");
        std::string problem;
        int column = 0;
        // Converted before the line is parsed, so name checks and length limits count characters
        // of the program's set, not UTF-8 bytes.
        if (!sourceToInternal(raw, problem, column)) {
            reader.fails(problem);
            // Set separately because LSfail fills the file, line and message but not the column.
            error.column = column;
            return false;
        }
        // The first character alone decides: a blank or tab makes it a method line, anything else
        // a directive. An empty line counts as a directive line and is skipped there.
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
        return LSfail(error, folder, 0, "the source folder cannot be read");
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        // The size test leaves out a file named just ".cls", and names beginning with a dot are
        // passed over. The ending is compared with case, so "A.CLS" is not read.
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".cls") == 0 && n[0] != '.')
            names.push_back(n);
    }
    ::closedir(d);
    // readdir gives names in no fixed order. Sorting makes the order of the classes, and which
    // file is reported first, the same on each run.
    std::sort(names.begin(), names.end());
    if (names.empty())
        return LSfail(error, folder, 0, "the folder holds no class files (.cls)");
    // From the class name in lower case to the file that defined it. File names play no part in
    // finding duplicates.
    std::map<std::string, std::string> seen;
    for (const std::string& n : names) {
        std::string path = folder + "/" + n;
        std::ifstream f(path, std::ios::binary);
        if (!f)
            return LSfail(error, path, 0, "the file cannot be read");
        std::stringstream text;
        text << f.rdbuf();
        LSclass c;
        // The first class that fails ends the whole read; error is already filled, and out holds
        // the classes read before it.
        if (!LSparseClass(path, text.str(), c, error))
            return false;
        if (seen.count(LSlower(c.name)))
            return LSfail(error, path, c.line, "class \"" + c.name + "\" is also defined in " + seen[LSlower(c.name)]);
        seen[LSlower(c.name)] = path;
        // c is moved from here, so its name has to be used for the map before this line.
        out.push_back(std::move(c));
    }
    return true;
}
