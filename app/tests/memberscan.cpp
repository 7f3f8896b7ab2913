// memberscan: reads the folders' services.h files and writes, for the start-up's test, every
// member of their tables with the folder its comment says provides it.
//
// A table is the struct that a folder's XsetServices takes; its members are std::function
// members, plain function pointers and sub-tables (structs holding such members), followed down
// to their leaves. Which folder provides a member is said in a comment by a marker that holds for
// the members after it in the same struct:
//   "From exec/"         the folder exec provides it (in its provides.cpp);
//   "Later from sql/"    the folder will provide it with a part not built yet;
//   "Tests only"         the program leaves it empty; tests set it;
//   "Unplaced"           set nowhere yet, and no layer named for it;
//   "Any provider may leave it empty"   (for its own member only).
// Where a struct's body has no marker before a member, the marker of the struct's own comment
// holds, else the one in force where the struct is held. A member with no marker at all is an
// error: every member says where it comes from.
//
// Usage: memberscan <output.cpp> <folder>=<services.h>...
//        memberscan --list <folder>=<services.h>...   (the members and their markers, one a line)
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Statement {
    std::string text;      // the declaration without comments, blanks folded
    std::string comments;  // the comments before it (since the last statement) and on its lines
};

struct StructDef {
    std::string name;
    std::string base;
    std::string comment;  // the comment right before "struct"
    std::vector<Statement> body;
};

struct Table {
    std::string folder;
    std::string header;
    std::string type;
    std::string accessor;
};

struct Leaf {
    std::string folder;  // the folder whose services.h holds the table
    std::string path;    // Table.member.member
    std::string expression;
    std::string marker;  // "From x/", "Later from x/", "Tests only", "Unplaced", or empty
};

std::map<std::string, StructDef> structs;
std::set<std::string> functionAliases;
std::vector<Table> tables;
std::vector<std::string> errors;

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        errors.push_back("cannot read " + path);
        return {};
    }
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string fold(const std::string& text)
{
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// The text split into code and comments: a cursor over a header that skips comments, strings and
// preprocessor lines, keeping the comments it passed.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}
    bool done() const { return pos_ >= text_.size(); }
    // The next code character (comments collected, preprocessor lines dropped); 0 at the end.
    char next()
    {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                size_t end = text_.find('\n', pos_);
                if (end == std::string::npos)
                    end = text_.size();
                comments_ += text_.substr(pos_ + 2, end - pos_ - 2) + "\n";
                pos_ = end;
                continue;
            }
            if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
                size_t end = text_.find("*/", pos_ + 2);
                end = end == std::string::npos ? text_.size() : end + 2;
                comments_ += text_.substr(pos_ + 2, end - pos_ - 4) + "\n";
                pos_ = end;
                continue;
            }
            if (c == '#' && atLineStart()) {
                size_t end = text_.find('\n', pos_);
                pos_ = end == std::string::npos ? text_.size() : end;
                continue;
            }
            if (c == '"' || c == '\'') {
                size_t end = pos_ + 1;
                while (end < text_.size() && text_[end] != c)
                    end += text_[end] == '\\' ? 2 : 1;
                std::string literal = text_.substr(pos_, end + 1 - pos_);
                pos_ = end + 1;
                pending_ = literal.substr(1);
                return literal[0];
            }
            ++pos_;
            return c;
        }
        return 0;
    }
    // Literal characters after an opening quote that next() gave.
    std::string takeLiteral()
    {
        std::string s = pending_;
        pending_.clear();
        return s;
    }
    std::string takeComments()
    {
        std::string s = comments_;
        comments_.clear();
        return s;
    }
    // The comments on the rest of the current line (a trailing comment after a statement).
    std::string trailingComment()
    {
        size_t p = pos_;
        while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t'))
            ++p;
        if (p + 1 < text_.size() && text_[p] == '/' && text_[p + 1] == '/') {
            size_t end = text_.find('\n', p);
            if (end == std::string::npos)
                end = text_.size();
            std::string s = text_.substr(p + 2, end - p - 2) + "\n";
            pos_ = end;
            return s;
        }
        return {};
    }

private:
    bool atLineStart() const
    {
        for (size_t p = pos_; p > 0; --p) {
            char c = text_[p - 1];
            if (c == '\n')
                return true;
            if (c != ' ' && c != '\t')
                return false;
        }
        return true;
    }
    const std::string& text_;
    size_t pos_ = 0;
    std::string comments_;
    std::string pending_;
};

// Reads statements up to the closing brace of the current block (or the end), recording structs
// and function aliases on the way.
std::vector<Statement> readBlock(Reader& r, int nestedDepth);

// The body of a braced block after its "{", skipped whole.
void skipBraces(Reader& r)
{
    int depth = 1;
    while (depth > 0 && !r.done()) {
        char c = r.next();
        if (c == '"' || c == '\'')
            r.takeLiteral();
        else if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        if (c == 0)
            break;
    }
}

const std::regex structHead(R"(^(?:.*\s)?struct\s+(\w+)(?:\s+final)?\s*(?::\s*(?:public\s+)?(\w+))?\s*$)");
// The keyword must stand as a word: a member named "classes" or "className" is no class head.
const std::regex classHead(R"(^(?:.*\s)?(?:class|union|enum(?:\s+class)?|namespace)\b(?:\s+\w+)?[^;]*$)");

std::vector<Statement> readBlock(Reader& r, int nestedDepth)
{
    std::vector<Statement> out;
    std::string text;
    std::string comments;
    int parens = 0;
    while (true) {
        char c = r.next();
        if (c == 0)
            break;
        if (text.empty() && fold(text).empty())
            comments += r.takeComments();
        if (c == '"' || c == '\'') {
            text += c + r.takeLiteral();
            continue;
        }
        if (c == '(')
            ++parens;
        if (c == ')')
            --parens;
        if (c == '}' && parens == 0) {
            if (!fold(text).empty())
                out.push_back({fold(text), comments + r.takeComments()});
            break;
        }
        if (c == '{' && parens == 0) {
            std::string head = fold(text);
            std::smatch m;
            if (std::regex_match(head, m, structHead)) {
                StructDef def;
                def.name = m[1];
                def.base = m[2];
                def.comment = comments + r.takeComments();
                def.body = readBlock(r, nestedDepth + 1);
                structs[def.name] = def;
                // What follows the closing brace ("};" or "} name;") ends the statement.
                text.clear();
                comments.clear();
                std::string rest;
                while (true) {
                    char d = r.next();
                    if (d == ';' || d == 0)
                        break;
                    rest += d;
                }
                if (!fold(rest).empty())
                    out.push_back({def.name + " " + fold(rest), def.comment});
                continue;
            }
            if (head.empty() || std::regex_match(head, classHead) || head.back() == ')' ||
                head.find(") const") != std::string::npos || head.find("extern \"C\"") != std::string::npos) {
                // A namespace, class or enum, or a function body: not a table's member.
                if (head.rfind("namespace", 0) == 0 || head.find("extern \"C\"") != std::string::npos) {
                    auto inner = readBlock(r, nestedDepth + 1);
                    out.insert(out.end(), inner.begin(), inner.end());
                } else {
                    skipBraces(r);
                }
                // A class or enum definition ends with ";"; a function body does not.
                text.clear();
                comments.clear();
                r.takeComments();
                continue;
            }
            // A braced initializer: part of the statement.
            text += "{";
            int depth = 1;
            while (depth > 0) {
                char d = r.next();
                if (d == 0)
                    break;
                if (d == '{')
                    ++depth;
                if (d == '}')
                    --depth;
                text += d;
            }
            continue;
        }
        if (c == ';' && parens == 0) {
            std::string trailing = r.trailingComment();
            out.push_back({fold(text), comments + r.takeComments() + trailing});
            text.clear();
            comments.clear();
            continue;
        }
        text += c;
    }
    return out;
}

const std::regex markerPattern(R"((Later from|From) ([a-z]+)/|Tests only|Unplaced|Any provider may leave it empty)");

// The last marker in a comment, or empty.
std::string markerIn(const std::string& comment)
{
    std::string found;
    for (std::sregex_iterator i(comment.begin(), comment.end(), markerPattern), end; i != end; ++i)
        found = (*i)[0];
    return found;
}

const std::regex functionPointer(R"(\(\s*\*\s*(\w+)\s*\))");
const std::regex trailingName(R"(^(.*?)\s*\b(\w+)\s*$)");

// A member's type and name from its declaration: false when it is no data member.
bool parseMember(const std::string& declaration, std::string& type, std::string& name, bool& pointer)
{
    std::smatch m;
    if (std::regex_search(declaration, m, functionPointer)) {
        name = m[1];
        type = "";
        pointer = true;
        return true;
    }
    pointer = false;
    std::string d = declaration;
    if (d.rfind("using ", 0) == 0 || d.rfind("static ", 0) == 0 || d.rfind("friend ", 0) == 0 ||
        d.rfind("template", 0) == 0)
        return false;
    // Drop the initializer.
    size_t eq = d.find(" = ");
    if (eq != std::string::npos)
        d = d.substr(0, eq);
    while (!d.empty() && d.back() == '}') {
        int depth = 0;
        size_t p = d.size();
        while (p > 0) {
            --p;
            if (d[p] == '}')
                ++depth;
            if (d[p] == '{' && --depth == 0)
                break;
        }
        d = fold(d.substr(0, p));
    }
    if (d.empty() || d.back() == ')')
        return false;
    if (!std::regex_match(d, m, trailingName))
        return false;
    type = fold(m[1]);
    name = m[2];
    return !type.empty();
}

bool isFunctionType(const std::string& type)
{
    std::string t = type;
    if (t.rfind("const ", 0) == 0)
        t = t.substr(6);
    return t.rfind("std::function<", 0) == 0 || functionAliases.count(t) > 0;
}

std::string structName(const std::string& type)
{
    std::string t = type;
    if (t.rfind("struct ", 0) == 0)
        t = t.substr(7);
    return structs.count(t) ? t : std::string();
}

bool holdsFunctions(const std::string& name, int depth = 0)
{
    if (depth > 8 || !structs.count(name))
        return false;
    const StructDef& def = structs[name];
    if (!def.base.empty() && holdsFunctions(def.base, depth + 1))
        return true;
    for (const auto& st : def.body) {
        std::string type, member;
        bool pointer = false;
        if (!parseMember(st.text, type, member, pointer))
            continue;
        if (pointer || isFunctionType(type))
            return true;
        std::string sub = structName(type);
        if (!sub.empty() && holdsFunctions(sub, depth + 1))
            return true;
    }
    return false;
}

void walk(const std::string& folder, const std::string& structType, const std::string& path,
          const std::string& expression, const std::string& inherited, std::vector<Leaf>& out)
{
    const StructDef& def = structs[structType];
    std::string current = markerIn(def.comment);
    if (current.empty())
        current = inherited;
    if (!def.base.empty() && structs.count(def.base))
        walk(folder, def.base, path, expression, current, out);
    for (const auto& st : def.body) {
        std::string marker = markerIn(st.comments);
        bool optional = marker == "Any provider may leave it empty";
        if (!marker.empty() && !optional)
            current = marker;
        std::string type, member;
        bool pointer = false;
        if (!parseMember(st.text, type, member, pointer))
            continue;
        if (pointer || isFunctionType(type)) {
            out.push_back({folder, path + "." + member, expression + "." + member, optional ? marker : current});
            continue;
        }
        std::string sub = structName(type);
        if (!sub.empty() && holdsFunctions(sub))
            walk(folder, sub, path + "." + member, expression + "." + member, current, out);
    }
}

const std::regex setServices(R"(^void (\w+)setServices\((\w+)(?: \w+)?\)$)");
// The table's accessor, before or after its setter; a table filled through its accessor has none.
const std::regex tableAccessor(R"(^(?:const )?(\w+)& (\w+)\(\)$)");
const std::regex alias(R"(^using (\w+) = (std::function<.*)$)");

void scanHeader(const std::string& folder, const std::string& path)
{
    std::string text = readFile(path);
    Reader r(text);
    std::vector<Statement> top = readBlock(r, 0);
    std::string tableType;
    // A table whose accessor is declared inside a namespace (os/) is reached through it.
    auto spaceOf = [&text](const std::string& accessor) {
        size_t at = text.find("& " + accessor + "()");
        std::string before = text.substr(0, at == std::string::npos ? 0 : at);
        std::string space;
        static const std::regex opening(R"(\nnamespace (\w+) \{)");
        for (auto it = std::sregex_iterator(before.begin(), before.end(), opening);
             it != std::sregex_iterator(); ++it) {
            // Open when its braces are not balanced before the accessor.
            int depth = 0;
            for (size_t i = size_t(it->position()); i < before.size(); ++i)
                depth += before[i] == '{' ? 1 : before[i] == '}' ? -1 : 0;
            if (depth > 0)
                space = std::string((*it)[1]) + "::";
        }
        return space;
    };
    for (const auto& st : top) {
        std::smatch m;
        if (std::regex_match(st.text, m, alias))
            functionAliases.insert(m[1]);
        if (std::regex_match(st.text, m, setServices))
            tableType = m[2];
    }
    for (const auto& st : top) {
        std::smatch m;
        if (!std::regex_match(st.text, m, tableAccessor) || !structs.count(m[1]))
            continue;
        bool table = tableType.empty() ? std::string(m[2]).find("serviceTable") != std::string::npos
                                       : m[1] == tableType;
        if (table)
            tables.push_back({folder, path, m[1], spaceOf(m[2]) + std::string(m[2])});
    }
    if (!tableType.empty() && (tables.empty() || tables.back().header != path))
        errors.push_back(path + " sets " + tableType + " but has no accessor of it");
}

std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s)
        out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: memberscan <output.cpp>|--list <folder>=<services.h>...\n";
        return 2;
    }
    std::string output = argv[1];
    std::vector<std::pair<std::string, std::string>> headers;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::cerr << "memberscan: " << arg << " is not folder=path\n";
            return 2;
        }
        headers.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
    }
    for (const auto& [folder, path] : headers)
        scanHeader(folder, path);

    std::vector<Leaf> leaves;
    for (const auto& t : tables)
        walk(t.folder, t.type, t.type, t.accessor + "()", "", leaves);

    if (output == "--list") {
        for (const auto& l : leaves)
            std::cout << l.folder << "\t" << l.path << "\t" << (l.marker.empty() ? "?" : l.marker) << "\n";
        return errors.empty() ? 0 : 1;
    }
    for (const auto& l : leaves)
        if (l.marker.empty())
            errors.push_back(l.path + " (" + l.folder + "/services.h) does not say which folder provides it");
    if (!errors.empty()) {
        for (const auto& e : errors)
            std::cerr << "memberscan: " << e << "\n";
        return 1;
    }

    std::ostringstream s;
    s << "// Written by memberscan from the folders' services.h files; do not edit.\n";
    s << "#include \"app/tests/servicemembers.h\"\n\n";
    for (const auto& [folder, path] : headers)
        s << "#include \"" << folder << "/services.h\"\n";
    // Plain data and one small function per member: a single function that built every entry
    // took the compiler minutes in the sanitizer build.
    s << "\nnamespace {\nstruct memberRow {\n    const char* folder;\n    const char* path;\n"
         "    const char* marker;\n    bool (*isSet)();\n};\n\nconst memberRow memberRows[] = {\n";
    for (const auto& l : leaves)
        s << "    {" << quoted(l.folder) << ", " << quoted(l.path) << ", " << quoted(l.marker)
          << ", [] { return static_cast<bool>(" << l.expression << "); }},\n";
    s << "};\n}  // namespace\n\nstd::vector<SERVICEmember> SERVICEmembers()\n{\n"
         "    std::vector<SERVICEmember> members;\n    members.reserve(std::size(memberRows));\n"
         "    for (const memberRow& r : memberRows)\n"
         "        members.push_back({r.folder, r.path, r.marker, r.isSet()});\n"
         "    return members;\n}\n";

    // Written only when it changed, so that a rebuild does not recompile it for nothing.
    std::string previous;
    {
        std::ifstream in(output);
        if (in) {
            std::stringstream old;
            old << in.rdbuf();
            previous = old.str();
        }
    }
    if (previous != s.str()) {
        std::ofstream out(output);
        out << s.str();
        if (!out) {
            std::cerr << "memberscan: cannot write " << output << "\n";
            return 1;
        }
    }
    return 0;
}
