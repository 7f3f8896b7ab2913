// The language reference: see langref.h.
#include "libbuild/langref.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "calc/constants.h"
#include "core/strings.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "exec/compiler.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/linetext.h"
#include "exec/methodblock.h"
#include "libbuild/langrefparts.h"
#include "libbuild/libsource.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/childlists.h"
#include "rows/recdef.h"

namespace {

namespace fs = std::filesystem;

// The example library: a file class, a code class with a method, and the task class whose method
// $locals declares the variables every example may use.
const char* const fixture[] = {
    R"(class Customer
kind file
column Name character 40 indexed
column Balance number
column Joined date
)",
    R"(class Account
kind code
classvar cBalance number
method $deposit
parameter pAmount number
  Calculate cBalance as cBalance + pAmount
  Quit method cBalance
)",
    R"(class Main
kind task
taskvar tCount integer
instancevar iTotal number
method $report
  OK message {Report}
method $greet
parameter pName character
  OK message {Hello [pName]}
method $locals
local lValue number
local lTotal number
local lPrice number
local lCount integer
local lText character
local lName character
local lFlag boolean
local lDate date
local lList list
local lRow row
local lOther number
)",
};

// The ids of the list notation: a list's properties and methods, the smart list methods and
// the properties of a row.
bool isListId(int id)
{
    return (id >= 340 && id <= 363) || id == 507 || id == 609 || (id >= 615 && id <= 639) || id == 1099 ||
           id == 1128 || id == 1129;
}

std::string loadText(int n)
{
    // A description can be longer than a string holds: it is converted a piece at a time.
    std::string_view bytes;
    if (n < 0 || !REStextBytes(uint32_t(n), bytes))
        return {};
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += 200) {
        const std::string_view piece = bytes.substr(at, 200);
        str255 s(int(piece.size()), piece.data(), STRtagOs);
        s.convertCharset(STRtagInternal);
        out.append(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
    }
    return out;
}

std::string headOf(const std::string& s) { return s.substr(0, s.find('~')); }

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return std::string();
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

std::vector<std::string> wordsOf(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A text as it stands inside `code` in markdown (a backtick would end it).
std::string code(const std::string& s)
{
    std::string t = s;
    std::replace(t.begin(), t.end(), '`', '\'');
    return "`" + t + "`";
}

// A table cell: "|" would end it.
std::string cell(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

// ---- commands -------------------------------------------------------------------------------

struct command {
    int number = 0;
    std::string name;  // the name the compiler recognises (its words up to a "$")
    std::string form;  // the line's form with its parts as <placeholders>
    std::string help;
    std::vector<std::string> options, values;
    std::string example;
    std::string exampleOf;  // the command under which the example that shows this one stands
};

std::string placeholderOfKind(int kind)
{
    switch (kind) {
    case 0: return "text";
    case SEQkindCalc:
    case 5:
    case 6: return "calculation";
    case 3: return "columns";
    case 4:
    case 63: return "name";
    case SEQkindExternal: return "external call";
    case SEQkindText: return "text";
    case 21: return "keys";
    case 32: return "SQL text";
    case SEQkindEvents: return "events";
    case 62: return "calculations";
    case 64: return "names";
    case 65: return "notation name";
    default: return "parameter";
    }
}

// The options of a command: its option names without their accelerator marks.
std::vector<std::string> optionNames(const SEQlayout& l)
{
    std::vector<std::string> out;
    auto add = [&](int32_t text) {
        if (text > 0) {
            std::string n = INSTFMT2dropAccelerators(headOf(loadText(text)));
            if (!n.empty() && std::find(out.begin(), out.end(), n) == out.end())
                out.push_back(n);
        }
    };
    for (int32_t t : l.optionLabels)
        add(t);
    for (int32_t t : l.altOptionLabels)
        add(t);
    for (int32_t t : l.radioLabels)
        add(t);
    return out;
}

// The named values (texts 20461 on): the name of each, without its number.
std::vector<std::string> namedValues()
{
    std::vector<std::string> out;
    for (int t = 20461; t < 20461 + 200; ++t) {
        std::string s = loadText(t);
        if (s.empty())
            break;
        size_t tilde = s.find('~');
        std::string v = trim(tilde == std::string::npos ? s : s.substr(tilde + 1));
        size_t p = v.find_last_not_of("-0123456789");
        out.push_back(trim(v.substr(0, p == std::string::npos ? 0 : p + 1)));
    }
    return out;
}

// The template's placeholders as words a reader understands.
std::string readableForm(int c, const std::string& templ, const SEQlayout& l)
{
    std::string out;
    for (const std::string& w : wordsOf(templ)) {
        size_t p = w.find('%');
        if (p == std::string::npos || p + 1 >= w.size()) {
            out += (out.empty() ? "" : " ") + w;
            continue;
        }
        std::string before = w.substr(0, p), after = w.substr(p + 2), part;
        switch (w[p + 1]) {
        case 'F':
            // Kind 4 is text as written, with calculations in square brackets, as a name is.
            part = l.numberAKind == 3 ? "<number>" : l.numberAKind == 4 ? "<name>"
                                                  : "<" + lower(loadText(l.refLabelA ? l.refLabelA : 2610)) + ">";
            if (c == MCMDfor)
                part = "<loop variable>";
            break;
        case 'G': part = "<" + lower(loadText(l.refLabelB ? l.refLabelB : 2612)) + ">"; break;
        case 'B': part = "(<options>)"; break;
        case 'D': part = "<value>"; break;
        case 'K': continue;
        case 'I': part = "= <calculation>"; break;
        default:
            if (c == MCMDfor || c == MCMDforEachLine) {
                // The loop's values are written as its phrase.
                std::string phrase = trim(loadText(2768)), shown;
                const char* parts[] = {"<first>", "<last>", "<step>"};
                int k = 0;
                for (char ch : phrase)
                    shown += ch == '$' && k < 3 ? std::string(parts[k++]) : std::string(1, ch);
                part = shown;
            } else {
                part = "<" + placeholderOfKind(l.paramKind) + ">";
                if (w[p + 1] == 'E' && !l.plainParam)
                    part = "{" + part + "}";
            }
        }
        out += (out.empty() ? "" : " ") + before + part + after;
    }
    return out;
}

// The example a template gives when nothing better is known: its fields, calculations, options
// and values filled in; empty when it has parts whose meaning only the command knows.
std::string exampleFromForm(const std::string& form, const command& cmd)
{
    std::string out = form;
    auto put = [&](const std::string& placeholder, const std::string& with) {
        for (size_t p; (p = out.find(placeholder)) != std::string::npos;)
            out.replace(p, placeholder.size(), with);
    };
    put("(<options>)", cmd.options.empty() ? std::string() : "(" + cmd.options.front() + ")");
    put("<value>", cmd.values.empty() ? std::string() : cmd.values.front());
    put("<field>", "lValue");
    put("<loop variable>", "lCount");
    put("<second field>", "lOther");
    put("<number>", "1");
    put("<first>", "1");
    put("<last>", "10");
    put("<step>", "1");
    put("<calculation>", "lValue + 1");
    put("<calculations>", "lValue, 1");
    // What a text or a name means depends on the command: no example is guessed for those.
    for (const char* other : {"<text>", "<name>", "<columns>", "<keys>", "<SQL text>", "<events>", "<names>",
                              "<notation name>", "<external call>", "<parameter>"})
        if (out.find(other) != std::string::npos)
            return std::string();
    std::string compact;
    for (const std::string& w : wordsOf(out))
        compact += (compact.empty() ? "" : " ") + w;
    return compact;
}

std::vector<command> namedCommands()
{
    std::vector<command> out;
    std::vector<std::string> values = namedValues();
    for (int c = 1; c < 2000; ++c) {
        if (!INSTFMT2compilesFromText(c))
            continue;
        SEQlayout l;
        SEQcommandLayout(c, 0, l);
        std::string name;
        SEQtextHead(l.nameText, name);
        if (trim(name).empty())
            continue;
        command cmd;
        cmd.number = c;
        std::string words;
        for (const std::string& w : wordsOf(name)) {
            if (w[0] == '$')
                break;
            words += (words.empty() ? "" : " ") + w;
        }
        cmd.name = words;
        std::string templ;
        INSTFMT2buildTemplate(c, false, templ);
        cmd.form = readableForm(c, templ, l);
        // The whole description: the method editor's one-line help stops at a string's length.
        const std::string text = loadText(l.nameText);
        cmd.help = text.find('~') == std::string::npos ? std::string() : text.substr(text.find('~') + 1);
        cmd.options = optionNames(l);
        if (l.namedValues > 0)
            cmd.values = values;
        out.push_back(cmd);
    }
    return out;
}

// ---- the examples file ------------------------------------------------------------------------

// An example and the commands it shows, the first of which it stands under.
struct entry {
    std::vector<int> commands;
    std::string text;  // its lines joined by \n
};

struct section {
    std::string title;
    std::vector<std::string> prose;
    std::vector<entry> examples;
};

bool readExamples(const std::string& text, std::vector<section>& out, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("## ", 0) == 0) {
            out.push_back(section{trim(line.substr(3)), {}, {}});
            continue;
        }
        if (line.empty() || line[0] == '#') {
            if (line.empty() && !out.empty() && !out.back().prose.empty() && out.back().examples.empty())
                out.back().prose.push_back(std::string());
            continue;
        }
        if (out.empty()) {
            error = "examples:" + std::to_string(n) + ": a section (\"## title\") must come first";
            return false;
        }
        section& s = out.back();
        if (line[0] == '\t') {
            if (s.examples.empty()) {
                error = "examples:" + std::to_string(n) + ": a continued example without its command";
                return false;
            }
            s.examples.back().text += "\n" + line.substr(1);
            continue;
        }
        size_t tab = line.find('\t');
        std::vector<std::string> numbers = wordsOf(tab == std::string::npos ? std::string() : line.substr(0, tab));
        bool allNumbers = !numbers.empty();
        for (const std::string& w : numbers)
            allNumbers = allNumbers && w.size() < 5 && w.find_first_not_of("0123456789") == std::string::npos;
        if (allNumbers) {
            entry e;
            for (const std::string& w : numbers)
                e.commands.push_back(std::stoi(w));
            e.text = line.substr(tab + 1);
            s.examples.push_back(e);
            continue;
        }
        if (!s.examples.empty()) {
            error = "examples:" + std::to_string(n) + ": prose after the examples of a section";
            return false;
        }
        s.prose.push_back(line);
    }
    return true;
}

// ---- compiling the examples ---------------------------------------------------------------------

struct exampleContext {
    CLASSREF cls;
    recdef* locals = nullptr;
    ~exampleContext() { RECDEFdelete(locals); }
};

// Compiles an example as the library builder does: true with the commands of its lines, false
// with the error.
bool compileExample(const exampleContext& x, const std::string& text, std::set<int>& commands, std::string& error)
{
    std::string joined;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        joined += trim(l) + "\r";
    handle code;
    recdef* variables = nullptr;
    COMPresult result;
    int r = INSTFMT2compileForClass(x.cls, x.locals, joined, false, code, variables, result);
    if (r == 0 && INSTFMT2checkMethod(x.cls, variables, code, result) != 0)
        r = 1;
    RECDEFdelete(variables);
    if (r != 0) {
        error = result.detail.empty() ? result.errorText : result.detail;
        if (result.errorLine > 0)
            error = "line " + std::to_string(result.errorLine) + ": " + error;
        return false;
    }
    seqnrecbuf block;
    block.block.copyFrom(code);
    block.indexLines();
    commands.clear();
    for (int n = 1; n <= block.lineCount(); ++n) {
        seqnrec line;
        if (block.getLine(n, line))
            commands.insert(line.command());
    }
    return true;
}

bool openFixture(const std::string& folder, tqappfile*& lib, exampleContext& x, std::string& error)
{
    std::vector<LSclass> classes;
    LSerror failure;
    for (const char* source : fixture) {
        LSclass c;
        if (!LSparseClass("fixture", source, c, failure)) {
            error = failure.text();
            return false;
        }
        classes.push_back(c);
    }
    std::string file = folder + "/examples.lbs";
    if (LSbuildLibrary(classes, file, failure) != 0) {
        error = failure.text();
        return false;
    }
    LIBopenOptions options;
    if (int e = APPopenLibrary(lib, str255(file.c_str(), STRtagOs), FILEfolder(), options)) {
        error = "the examples' library cannot be opened (error " + std::to_string(e) + ")";
        return false;
    }
    int kind = 0;
    if (!lib->findClassByName(str255("Main", STRtagInternal), x.cls.number, kind, true, true)) {
        error = "the examples' library has no class Main";
        return false;
    }
    x.cls.library = lib;
    int e = 0;
    INSTFMT format(lib, x.cls.number, e);
    for (int m = 0; !e && m < format.getMethodCount(0); ++m) {
        str255 name;
        format.getMethodName(0, m, name);
        if (name.compare("$locals", STRtagNeutral) != 0)
            continue;
        format.setPosition(0, m);
        INSTcode stored;
        format.readCode(stored, true);
        if (stored.variables)
            x.locals = RECDEFinitFrom(*stored.variables, e);
    }
    if (!x.locals) {
        error = "the examples' library has no method $locals";
        return false;
    }
    return true;
}

// ---- writing ------------------------------------------------------------------------------------

void writeCommand(std::ostringstream& md, const command& c)
{
    md << "#### " << c.name << "\n\n";
    md << code(c.form) << "\n\n";
    if (!c.help.empty())
        md << c.help << (c.help.back() == '.' ? "" : ".") << "\n\n";
    if (!c.options.empty()) {
        md << "Options, in parentheses and separated by commas:";
        for (size_t k = 0; k < c.options.size(); ++k)
            md << (k ? ", " : " ") << code(c.options[k]);
        md << ".\n\n";
    }
    if (!c.values.empty()) {
        md << "Values:";
        for (size_t k = 0; k < c.values.size(); ++k)
            md << (k ? ", " : " ") << code(c.values[k]);
        md << ".\n\n";
    }
    if (!c.exampleOf.empty())
        md << "The example of " << code(c.exampleOf) << " shows it.\n\n";
    if (!c.example.empty()) {
        std::istringstream in(c.example);
        for (std::string l; std::getline(in, l);)
            md << "    " << l << "\n";
        md << "\n";
    }
}

// "group~name(params)description", the function table's text of an id.
struct function {
    std::string group, call, description;
};

// How the loan functions are asked: the one-line descriptions cannot say which argument is worked out.
void writeFinanceNote(std::ostringstream& md)
{
    md << "In `finance` and `financestart` one of the first five arguments is the text `'?'`: that one is worked "
          "out from the others. The rate is per period, as a fraction (0.01 is 1 %); the loan and its payments have opposite signs. "
          "In the payment's place, `'??'` gives the interest in the payment of the period named last and `'???'` "
          "the part of it that pays the loan back.\n\n"
          "    OK message {[finance(0.01, 12, '?', -1000, 0, 1)]}    ;; 88.8487886783, a month's payment\n"
          "    OK message {[finance(0.01, 12, '??', -1000, 0, 1)]}    ;; 10, its interest in the first month\n\n";
}

void writeFunctions(std::ostringstream& md)
{
    std::map<std::string, std::vector<function>> groups;
    for (int id = 0; id < 500; ++id) {
        std::string t = loadText(30000 + id);
        size_t tilde = t.find('~'), close = t.find(')');
        if (t.empty() || close == std::string::npos)
            continue;
        function f;
        f.group = tilde == std::string::npos || tilde > close ? "general" : t.substr(0, tilde);
        size_t start = tilde == std::string::npos || tilde > close ? 0 : tilde + 1;
        // The parameters with a space after each comma, as calculations are usually written.
        for (char c : t.substr(start, close + 1 - start))
            f.call += c == ',' ? std::string(", ") : std::string(1, c);
        f.description = trim(t.substr(close + 1));
        groups[f.group].push_back(f);
    }
    md << "## Functions\n\n";
    md << "A function is called in a calculation by its name and its arguments in parentheses, separated by "
          "commas; names are matched without regard to case. \"...\" means that more arguments of the same kind "
          "may follow.\n\n";
    for (auto& [group, list] : groups) {
        std::sort(list.begin(), list.end(), [](const function& a, const function& b) { return a.call < b.call; });
        std::string title = group == "sql" ? std::string("SQL") : group;
        title[0] = char(std::toupper(uint8_t(title[0])));
        md << "### " << title << "\n\n| Function | What it gives |\n|---|---|\n";
        for (const function& f : list)
            md << "| " << code(f.call) << " | " << cell(f.description) << " |\n";
        md << "\n";
        if (group == "math")
            writeFinanceNote(md);
    }
}

// The codes of the date format language (its own texts, "letter=meaning") and how display
// formats are written, which format(), date() and a field's $displayformat take.
void writeFormats(std::ostringstream& md)
{
    constexpr int firstDateCode = 16009, lastDateCode = 16028;
    md << "### Date formats\n\n"
          "A date format, as `date(text, format)`, `format(format, date)` and the date formats of fields and "
          "list columns take it, is a text of these letters; any other character stands for itself (in "
          "`date()`, the text must hold it there).\n\n| Letter | What it stands for |\n|---|---|\n";
    for (int id = firstDateCode; id <= lastDateCode; ++id) {
        std::string t = loadText(id);
        if (size_t tilde = t.find('~'); tilde != std::string::npos)
            t = t.substr(tilde + 1);
        size_t equals = t.find('=');
        if (equals == std::string::npos)
            continue;
        md << "| " << code(t.substr(0, equals)) << " | " << cell(t.substr(equals + 1)) << " |\n";
    }
    md << "\n    Calculate lDate as date('2026-03-05', 'Y-M-D')\n"
          "    OK message {[format('W, d n Y', lDate)]}    ;; Thursday, 5th March 2026\n\n";
    md << "### Display formats\n\n"
          "A display format (`format(format, value)`, a field's `$displayformat`) is split into sections by "
          "`;`: a number takes up to four (positive, negative, zero, NULL), a boolean three (yes, no, NULL), a "
          "text two (not empty, empty). In a number's section `#`, `0` and `?` stand for digits, `,` separates "
          "thousands (directly before the point or the end it divides by 1000), `.` is the decimal point, `%` "
          "shows a percentage and `E+` or `E-` an exponent. In a text's section `@` and `&` stand for "
          "characters, `<` fills from the left, `U` and `L` change the case and `X` cuts what does not fit. In a "
          "boolean's section `1`, `Y`, `y`, `T`, `t` and `O` stand for the value. In every kind a quoted text "
          "or a character after `\\` stands for itself, `P` and a character fills with it, and a colour "
          "constant's name in square brackets colours the text. A format that cannot be applied shows the "
          "value as plain text.\n\n"
          "    OK message {[format('#,##0.00', 1234567.891)] [format('0.0%', 0.256)]}    ;; 1,234,567.89 25.6%\n\n";
}

void writeConstants(std::ostringstream& md)
{
    struct constant {
        std::string name, value, description;
    };
    std::map<std::string, std::vector<constant>> groups;
    // The whole built-in catalogue.
    for (int id = 0; id <= CALCbuiltinConstLast; ++id) {
        std::string t = loadText(31000 + id);
        if (t.empty())
            continue;
        size_t tilde = t.find('~');
        std::string group = tilde == std::string::npos ? "general" : t.substr(0, tilde);
        std::string rest = tilde == std::string::npos ? t : t.substr(tilde + 1);
        std::vector<std::string> parts;
        std::istringstream in(rest);
        for (std::string p; std::getline(in, p, ':');)
            parts.push_back(p);
        if (parts.size() < 2 || parts[0].empty())
            continue;
        constant c{parts[0], parts[1], parts.size() > 3 ? parts[3] : parts.size() > 2 ? parts[2] : std::string()};
        groups[group].push_back(c);
    }
    md << "## Constants\n\n";
    md << "Constants stand in calculations for the numbers they name.\n\n";
    md << "| Constant | Value | Meaning |\n|---|---|---|\n";
    for (const auto& [group, list] : groups)
        for (const constant& c : list)
            md << "| " << code(c.name) << " | " << cell(c.value) << " | " << cell(c.description) << " |\n";
    md << "\n";
}

// "$name:description (parameters)", the notation's text of an id.
struct notationName {
    int id = 0;
    std::string name, parameters, description;
};

void writeNotationTable(std::ostringstream& md, const std::string& title, const std::string& intro,
                        std::vector<notationName> names)
{
    if (names.empty())
        return;
    std::sort(names.begin(), names.end(), [](const notationName& a, const notationName& b) {
        return a.name < b.name || (a.name == b.name && a.id < b.id);
    });
    md << "### " << title << "\n\n" << intro << "\n\n| Name | Parameters | What it is or does |\n|---|---|---|\n";
    for (const notationName& n : names)
        md << "| " << code(n.name) << " | " << cell(n.parameters) << " | " << cell(n.description) << " |\n";
    md << "\n";
}

// Two ids of one name: the name finds only one of them, so the other is out of every program's reach.
bool notationNamesUnique(std::string& error)
{
    std::map<std::string, int> seen;
    for (int id = 1; id < 2000; ++id) {
        std::string t = loadText(26000 + id);
        if (t.size() < 2 || t[0] != '$')
            continue;
        std::string name = lower(t.substr(0, t.find(':')));
        auto [at, added] = seen.emplace(name, id);
        if (!added) {
            error = "the notation name " + name + " names ids " + std::to_string(at->second) + " and " +
                    std::to_string(id);
            return false;
        }
    }
    return true;
}

void writeNotation(std::ostringstream& md)
{
    std::set<int> common, root;
    uint16_t* commonList = NOTcommonChildList();
    for (int k = 1; k <= NOTchildCount(commonList); ++k)
        common.insert(NOTchildAt(commonList, k));
    uint16_t* rootList = NOTrootChildList();
    for (int k = 1; k <= NOTchildCount(rootList); ++k)
        root.insert(NOTchildAt(rootList, k));
    std::vector<notationName> every, atRoot, lists, others;
    for (int id = 1; id < 2000; ++id) {
        std::string t = loadText(26000 + id);
        if (t.size() < 2 || t[0] != '$')
            continue;
        notationName n;
        n.id = id;
        size_t colon = t.find(':');
        n.name = t.substr(0, colon);
        n.description = colon == std::string::npos ? std::string() : trim(t.substr(colon + 1));
        // A description that ends in "(...)" names the parameters, "~" between them.
        if (!n.description.empty() && n.description.back() == ')') {
            size_t open = n.description.rfind('(');
            if (open != std::string::npos) {
                std::string params = n.description.substr(open + 1, n.description.size() - open - 2);
                std::string shown;
                for (char c : params)
                    shown += c == '~' ? std::string(", ") : std::string(1, c);
                n.parameters = shown;
                n.description = trim(n.description.substr(0, open));
            }
        }
        if (isListId(id))
            lists.push_back(n);
        else if (common.count(id))
            every.push_back(n);
        else if (root.count(id))
            atRoot.push_back(n);
        else
            others.push_back(n);
    }
    md << "## Notation\n\n";
    md << "A notation path names something of the running system from the root down, its steps separated by "
          "\".\" (`$cinst.$name`, `$clib.$classes.$count()`, `lList.$linecount`); a step with parameters is "
          "called with them in parentheses (`lList.$searchrows(lValue > 2)`). A path stands in a calculation for the value it "
          "names, `Calculate` can assign to one that accepts a value, and `Do` runs one.\n\n";
    writeNotationTable(md, "Names every item answers", "These follow any step of a path.", every);
    writeNotationTable(md, "Names below the root", "These begin a path (the root itself needs no name).", atRoot);
    writeNotationTable(md, "Lists and rows",
                       "These follow a list or a row (a variable, a column or a cell that holds one). Those that speak of "
                       "\"the column\" ($total, $average, $smallest, $largest, $dropduplicates and the column's "
                       "properties) follow one of its columns, reached through `$cols`: "
                       "`lList.$cols.Price.$total()`; after the list itself they do nothing.", lists);
    writeNotationTable(md, "Other names", "These follow the steps that reach the items they belong to.", others);
}

}  // namespace

const char* const* LANGexamplesFixture(int& count)
{
    count = int(std::size(fixture));
    return fixture;
}

namespace {

// Each example compiles and holds a line of each command it stands for, and each command stands in
// one place; the first command of an example shows it, the others point to it. False with the
// error otherwise.
bool placeExamples(exampleContext& x, std::vector<section>& sections, std::map<int, command*>& byNumber,
                   std::set<int>& placed, std::string& error)
{
    for (section& s : sections)
        for (entry& e : s.examples) {
            std::set<int> shown;
            std::string why;
            if (!compileExample(x, e.text, shown, why)) {
                error = "examples: the example of command " + std::to_string(e.commands.front()) +
                        " does not compile: " + why;
                return false;
            }
            for (int number : e.commands) {
                auto it = byNumber.find(number);
                if (it == byNumber.end()) {
                    error = "examples: command " + std::to_string(number) + " has no name a line can use";
                    return false;
                }
                if (!shown.count(number)) {
                    error = "examples: the example of " + it->second->name + " (" + std::to_string(number) +
                            ") holds no line of it";
                    return false;
                }
                if (!placed.insert(number).second) {
                    error = "examples: command " + std::to_string(number) + " stands in two places";
                    return false;
                }
                if (number == e.commands.front())
                    it->second->example = e.text;
                else
                    it->second->exampleOf = byNumber[e.commands.front()]->name;
            }
        }
    return true;
}

// The commands no example placed, each with an example made from its form when one compiles.
std::vector<command*> unplacedCommands(exampleContext& x, std::vector<command>& commands, const std::set<int>& placed)
{
    std::vector<command*> rest;
    for (command& c : commands)
        if (!placed.count(c.number)) {
            std::string made = exampleFromForm(c.form, c), why;
            std::set<int> shown;
            if (!made.empty() && compileExample(x, made, shown, why) && shown.size() == 1 && shown.count(c.number))
                c.example = made;
            rest.push_back(&c);
        }
    return rest;
}

void writeIntroduction(std::ostringstream& md)
{
    md << "<!-- Made by zarvo-langref from the compiler's command forms, the function table, the constants, the "
          "notation names and docs/examples.txt: do not edit. -->\n\n";
    md << "# The method language\n\n";
    md << "Methods are written one command per line, as class sources hold them (app/libsource.md says how a class "
          "file is written). This reference lists every command a line can name, every function, constant and "
          "notation name, every kind of class and field with the properties a class source sets, the report "
          "sections, the print destinations, the codes of the system function and where an error's parts land, "
          "as the system itself knows them; every example compiles. docs/guide.md builds a whole application "
          "step by step.\n\n";
    md << "It is made again with `zarvo-langref docs/examples.txt docs/language.md` (the program is built beside "
          "`zarvo`); the test \"language-reference\" fails while the file differs from what the program makes.\n\n";
    md << "## Method lines\n\n";
    md << "A line begins with the command's name; the rest of the line follows the command's form, in which "
          "`<...>` stands for what you write:\n\n";
    md << "- `<field>` and `<loop variable>`: the name of a variable (local, parameter, instance, class or task "
          "variable), a column of a file class (`Customer.Name`, or `Name` alone when no other file class has "
          "one of that name) or a hash variable (`#1`, `#F`);\n";
    md << "- `<calculation>`: a calculation (`lPrice * 1.2 + 3`, `len(lText) > 0`, `$cinst.$name`); "
          "`<calculations>` several, separated by commas;\n";
    md << "- `{<text>}`: text in braces, in which a calculation in square brackets is replaced by its value "
          "(`{Total: [lTotal]}`; `[[` stands for a bracket);\n";
    md << "- `<name>`: a name as written, such as a method (`$report`, `Account.$deposit`), a class or a file "
          "class; a name in square brackets is calculated when the line runs;\n";
    md << "- `(<options>)`: options of the command in parentheses, separated by commas; `<value>` one of the named "
          "values listed.\n\n";
    md << "Parts of a form may be left out where the command does not need them. A line may end with a comment "
          "after `;;`, and a line that ends with `&` goes on on the next line. The examples use the variables "
          "`lValue`, `lTotal`, `lPrice`, `lOther` (numbers), `lCount` (integer), `lText`, `lName` (character), "
          "`lFlag`, `lDate`, `lList`, `lRow`, the file class `Customer` (columns `Name`, `Balance`, `Joined`) and "
          "the methods `$report`, `$greet` and `Account.$deposit`.\n\n";
    md << "### Calculations\n\n";
    md << "A calculation is made of values, names, function calls and these operators, from the most binding to "
          "the least: `*` and `/`; `+` and `-` (a `-` in front of a value turns its sign); the comparisons `=`, "
          "`<>`, `<`, `>`, `<=` and `>=`; and `&` (and) and `|` (or), which bind alike. Operators of one level "
          "work from left to right, and parentheses group. A comparison or `&` and `|` gives 1 for true and 0 "
          "for false, and any value other than 0 counts as true (so a condition is turned round as `lFlag = "
          "kFalse` or `lFlag = 0`). Texts stand in single or double quotes; they compare in the locale's "
          "order, with case (`'abc' = 'ABC'` is 0), and a text that holds a number takes part in arithmetic as "
          "that number (`'5' * 2` is 10); texts are joined by `join()`, not by `+`. A date plus or minus a "
          "number of days is a date, and one date minus another is the number of days between them when it is "
          "put into a number or integer variable. `#NULL` is the empty value: any operator with it gives it "
          "back, and `isnull()` tells it.\n\n";
}

// The commands by section in the order of the examples, then the others by name.
void writeCommands(std::ostringstream& md, const std::vector<section>& sections, std::map<int, command*>& byNumber,
                   std::vector<command*>& rest)
{
    md << "## Commands\n\n";
    for (const section& s : sections) {
        if (s.examples.empty())
            continue;
        md << "### " << s.title << "\n\n";
        std::vector<std::string> prose = s.prose;
        while (!prose.empty() && prose.back().empty())
            prose.pop_back();
        for (const std::string& p : prose)
            md << p << "\n";
        if (!prose.empty())
            md << "\n";
        for (const entry& e : s.examples)
            for (int number : e.commands)
                writeCommand(md, *byNumber[number]);
    }
    if (!rest.empty()) {
        md << "### Other commands\n\n";
        std::sort(rest.begin(), rest.end(), [](const command* a, const command* b) { return a->name < b->name; });
        for (const command* c : rest)
            writeCommand(md, *c);
    }
}

}  // namespace

bool LANGbuildReference(const std::string& examples, const std::string& workFolder, std::string& out,
                        std::string& error)
{
    std::vector<section> sections;
    if (!readExamples(examples, sections, error) || !notationNamesUnique(error))
        return false;
    std::vector<command> commands = namedCommands();
    std::map<int, command*> byNumber;
    for (command& c : commands)
        byNumber[c.number] = &c;

    tqappfile* lib = nullptr;
    exampleContext x;
    if (!openFixture(workFolder, lib, x, error)) {
        if (lib)
            APPcloseAllLibraries(true, true);
        return false;
    }
    std::set<int> placed;
    std::ostringstream classes;
    bool ok = placeExamples(x, sections, byNumber, placed, error);
    std::vector<command*> rest = ok ? unplacedCommands(x, commands, placed) : std::vector<command*>{};
    if (ok) {
        ok = LANGwriteClassKinds(classes, lib, error);
        LANGwriteSections(classes);
        LANGwriteDestinations(classes);
    }
    APPcloseAllLibraries(true, true);
    if (!ok || !LANGcheckSystemCodes(error))
        return false;

    std::ostringstream md;
    writeIntroduction(md);
    writeCommands(md, sections, byNumber, rest);
    writeFunctions(md);
    writeFormats(md);
    writeConstants(md);
    writeNotation(md);
    md << classes.str();
    LANGwriteSystemCodes(md);
    LANGwriteErrors(md);
    out = md.str();
    while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n')
        out.pop_back();
    return true;
}
