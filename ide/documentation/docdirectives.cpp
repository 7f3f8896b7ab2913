// ide/documentation/docdirectives: descriptions from the extra information, their "{{...}}" directives, and
// the cross-links from words to the pages of constants and functions.
//
// The "insert" directive reads a fragment from the insert folder below the root folder. Its
// argument comes from the extra-information file, so it is taken as a plain file name: one that
// names a folder, climbs out with "..", or is absolute is reported like a missing file.
#include <cstring>

#include "core/textutils.h"
#include "ide/documentation/docwriter.h"
#include "ide/idenums.h"
#include "ide/namegroups.h"

namespace {

bool isSeparator(char c) { return std::strchr(" ,()\t\r=[]|{}:;/", c) != nullptr && c != '\0'; }

// A fragment's part between "<body>" and "</body>" when they are there.
std::string bodyOf(std::string text)
{
    size_t end = text.find("</body>");
    if (end != std::string::npos)
        text.erase(end);
    size_t start = text.find("<body>");
    if (start != std::string::npos)
        text.erase(0, start + 6);
    return text;
}

bool safeInsertName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find(':') == std::string::npos && name != "." && name != "..";
}

// How deep inserted fragments may insert others: a fragment that inserts itself, or two that
// insert each other, would otherwise recurse until the stack gives out.
constexpr int insertNestingLimit = 8;
int insertNesting = 0;

void reportDirective(docpage& f, const std::string& directive)
{
    DOCshowMessage(DOCreplace(DOCtext(DOCtextBadDirective), directive, &f.path()));
}

}  // namespace

bool DOCwriteDescription(docpage& f, const docextra* extra, const std::string& name, const docconstmap* table,
                         int depth, bool nobreakRule)
{
    if (!extra)
        return false;
    const std::string* text = nullptr;
    for (const auto& row : *extra)
        if (STRsameNoCase(row.first, name)) {
            text = &row.second;
            break;
        }
    if (!text)
        return false;
    std::string t = *text;
    if (nobreakRule) {
        static const std::string nobreak = "{{nobreak}}";
        if (t.size() > nobreak.size() && t.compare(0, nobreak.size(), nobreak) == 0)
            t.erase(0, nobreak.size());
        else
            DOCwrite(f, "<br>&nbsp;<br>");
    }
    size_t at = 0;
    while (at <= t.size()) {
        size_t cr = t.find('\r', at);
        size_t end = cr == std::string::npos ? t.size() : cr;
        if (end > at)
            DOCwriteMarkedText(f, t.data() + at, end - at, table, depth, true);
        if (cr == std::string::npos)
            break;
        DOCwrite(f, "&nbsp;<br>");
        at = cr + 1;
    }
    return true;
}

void DOCwriteMarkedText(docpage& f, const char* chars, size_t count, const docconstmap* table, int depth, bool escape)
{
    std::string s(chars, count);
    auto plain = [&](size_t from, size_t to) {
        if (to <= from)
            return;
        if (escape)
            DOCwriteEscaped(f, s.data() + from, to - from, table, depth, false);
        else
            DOCwriteChars(f, s.data() + from, to - from, table, depth);
    };
    size_t done = 0;
    for (size_t open = s.find("{{"); open != std::string::npos; open = s.find("{{", open)) {
        size_t close = s.find("}}", open + 2);
        if (close == std::string::npos)
            break;
        plain(done, open);
        DOCdirective(f, s.substr(open + 2, close - open - 2), table, depth, true);
        done = open = close + 2;
    }
    plain(done, s.size());
}

void DOCdirective(docpage& f, const std::string& directive, const docconstmap* table, int depth, bool report)
{
    std::string d = DOCtrim(directive);
    if (d.size() > 2 && d.front() == '<' && d.back() == '>') {
        f.text(d.data(), d.size());
        return;
    }
    size_t space = d.find(' ');
    std::string keyword = DOClower(d.substr(0, space));
    std::string argument = space == std::string::npos ? std::string() : DOCtrim(d.substr(space + 1));
    if (keyword == "version") {
        DOCwriteText(f, DOCversionText());
        return;
    }
    if (keyword == "link") {
        DOCwrite(f, "<a href=\"");
        for (int i = 0; i <= depth; ++i)
            DOCwrite(f, "../");
        f.text(argument.data(), argument.size());
        DOCwrite(f, "\">");
        return;
    }
    if (keyword == "insert" && safeInsertName(argument) && insertNesting < insertNestingLimit) {
        std::string bytes;
        std::string path = DOCstate().rootFolder + "/" + DOCtext(DOCtextInsertFolder) + "/" + argument;
        if (DOCreadFile(path, bytes)) {
            std::string body = bodyOf(bytes);
            DOCparaEnd(f);
            ++insertNesting;
            DOCwriteMarkedText(f, body.data(), body.size(), table, depth, false);
            --insertNesting;
            DOCparaStart(f);
            return;
        }
    }
    if (report)
        reportDirective(f, d);
}

void DOCwriteWords(docpage& f, const char* chars, size_t count, const docconstmap* table, int depth)
{
    if (!table || depth < 0) {
        f.text(chars, count);
        return;
    }
    std::string word;
    for (size_t i = 0; i < count; ++i) {
        char c = chars[i];
        if (!isSeparator(c)) {
            word += c;
            continue;
        }
        if (!word.empty() && c == '(' && DOClinkCall(f, word + "(", table, depth)) {
            word.clear();
            continue;
        }
        if (!word.empty())
            DOClinkWord(f, word, table, depth);
        word.clear();
        f.text(&c, 1);
    }
    if (!word.empty())
        DOClinkWord(f, word, table, depth);
}

bool DOClinkCall(docpage& f, const std::string& word, const docconstmap* /*table*/, int depth)
{
    const qnamegrouptable* functions = CATfunctionTable();
    if (word.empty() || word[0] == '$' || !functions)
        return false;
    // A name that stands in more than one group gets one link, to its first group.
    for (int n = 1; n <= functions->groupCount(); ++n) {
        CATlines lines;
        CATlistGroupEntries(*functions, lines, n, false);
        std::string group = functions->group(n)->name;
        for (const CATline& l : lines.lines) {
            std::string t = l.name;
            if (t.empty())
                continue;
            if (t.back() != '(')
                t += "(";
            if (t[0] == '$')
                t = group + "." + t;
            if (!STRsameNoCase(t, word))
                continue;
            std::string name = t.substr(0, t.size() - 1), link;
            DOCrelativeLink(group, name, depth, link, false);
            DOCwriteLink(f, link, name);
            DOCwriteText(f, "(");
            return true;
        }
    }
    return false;
}

void DOClinkWord(docpage& f, const std::string& word, const docconstmap* table, int depth)
{
    std::string link;
    if (word.empty() || word[0] != 'k') {
        DOCwriteText(f, word);
        return;
    }
    if (word.size() > 3 && word.compare(word.size() - 3, 3, "...") == 0) {
        std::string prefix = word.substr(0, word.size() - 3);
        if (table)
            for (const auto& [name, group] : *table)
                if (name.compare(0, prefix.size(), prefix) == 0 && DOCconstantLink(table, name, link, depth)) {
                    DOCwriteLink(f, link, word);
                    return;
                }
        DOCwriteText(f, word);
        return;
    }
    bool stop = word.back() == '.';
    std::string name = stop ? word.substr(0, word.size() - 1) : word;
    if (DOCconstantLink(table, name, link, depth))
        DOCwriteLink(f, link, name);
    else
        DOCwriteText(f, name);
    if (stop)
        DOCwriteText(f, ".");
}

bool DOCconstantLink(const docconstmap* table, const std::string& word, std::string& path, int depth)
{
    path.clear();
    if (!table || word.find("_OBSOLETE") != std::string::npos)
        return false;
    auto it = table->find(word);
    if (it == table->end() || it->second.empty())
        return false;
    std::string group = it->second;
    DOCsafeFileName(group);
    for (int i = 0; i <= depth; ++i)
        path += "../";
    std::string root = DOCnotationName(DOCidRoot);
    path += DOCtext(DOCtextPagesFolder) + "/" + root.substr(root.empty() ? 0 : 1) + "/" +
            DOCtext(DOCtextConstantsFolder) + "/" + group + ".htm";
    return true;
}

void DOCstripMarkup(std::string& text)
{
    for (size_t at = 0; (at = DOClower(text).find("<i>", at)) != std::string::npos;)
        text.erase(at, 3);
    size_t e = text.find("<e>");
    if (e != std::string::npos)
        text.replace(e, 3, ".");
}

const docextra* DOCfindExtraInfo(const std::string& pagePath)
{
    const docrunstate& s = DOCstate();
    auto rows = s.extra.find(pagePath);
    return rows == s.extra.end() || rows->second.empty() ? nullptr : &rows->second;
}

std::unique_ptr<docextra> DOCgetExtraInfo(const std::string& pagePath, bool withAll)
{
    docrunstate& s = DOCstate();
    if (!s.haveExtra)
        return nullptr;
    std::string rel = DOClower(pagePath.substr(std::min(pagePath.size(), s.outputFolder.size() + 1)));
    std::string pages = DOClower(DOCtext(DOCtextPagesFolder));
    const docextra* own = DOCfindExtraInfo(rel);
    const docextra* all = withAll ? DOCfindExtraInfo(pages + "/all.htm") : nullptr;
    if (!own && !all)
        return nullptr;
    auto out = std::make_unique<docextra>(own ? *own : docextra());
    if (all)
        for (const auto& row : *all) {
            bool merged = false;
            for (auto& mine : *out)
                if (mine.first == row.first) {
                    mine.second = row.second + "\r\r" + mine.second;
                    merged = true;
                    break;
                }
            if (!merged)
                out->push_back(row);
        }
    return out;
}
