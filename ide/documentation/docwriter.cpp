// ide/documentation/docwriter: page files, the HTML writing operations and the run's shared state. See
// docwriter.h.
#include "ide/documentation/docwriter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/charconv.h"
#include "core/strings.h"
#include "core/texts.h"
#include "ide/idenums.h"
#include "library/textlines.h"
#include "notation/item.h"
#include "windows/messageboxes.h"

namespace {

// The text stops inside the title element, so the escaped title must follow directly and
// kAfterTitle straight after it. The charset named here matches docpage::text, which converts page
// text to UTF-8.
const char* const kHead =
    "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n<title>";
const char* const kAfterTitle = "</title>\r\n</head>\r\n\r\n<body>";
const char* const kTableStart = "\r\n<table align=\"bleedright\" border=1 colspec=\"150L 600L\">\r\n";
// The four columns match the width of 4 that DOCwriteEntryRows passes for linked entries; change
// both together.
const char* const kGridStart = "\r\n<table align=\"bleedright\" border=1 colspec=\"150L 150L 150L 150L\">\r\n";

std::string osPath(const std::string& path) { return path; }

// The escape of a character, or null.
const char* escapeOf(char c)
{
    switch (c) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

// The tag of a control byte (0x01 close, 0x02 bold, 0x03 italic, 0x04 red, 0x06 font end), or
// null; bold tells which one 0x01 closes.
const char* controlTag(char c, bool& bold)
{
    switch (c) {
    // One flag remembers which style is open: after 0x02 the close gives "</b>" and clears the
    // flag, otherwise it gives "</i>". The bytes 02 x 01 become "<b>x</b>", and 03 x 01 become
    // "<i>x</i>".
    case 0x01: {  // close
        const char* t = bold ? "</b>" : "</i>";
        bold = false;
        return t;
    }
    case 0x02: bold = true; return "<b>";          // bold
    case 0x03: return "<i>";                       // italic
    case 0x04: return "<font color=\"#ff0000\">";  // red
    case 0x06: return "</font>";                   // font end
    default: return nullptr;
    }
}

}  // namespace

// ---- entry list

void DOCaddEntry(int kind, docentrylist& list, const std::string& name, const std::string& text, bool linked,
                 const std::vector<std::vector<std::string>>* sublist, const std::string& note,
                 const std::string& target)
{
    docentry e;
    // Name and text are cut to 255 bytes; note and target are kept whole.
    e.name = name.substr(0, 255);
    e.text = text.substr(0, 255);
    e.linked = linked;
    if (sublist)
        e.sublist = *sublist;
    // The strings double as sort keys in DOCwriteEntryRows: "0" comes first, then "1" under the
    // heading for own entries, then "2" as see-also links.
    e.kind = kind == 0 ? "1" : kind == 1 ? "2" : "0";
    e.note = note;
    e.target = target;
    if (DOCstate().bookMode) {
        std::string un = DOCupper(name), ut = DOCupper(e.text);
        // Only a text that starts with the entry's own name, in either case, followed at once by
        // "(" is taken as a call. The size test comes before the index, so a text equal to the
        // name is not read past its end. With the name "left", "left(string,n)" becomes
        // "left(string, n)".
        if (!un.empty() && ut.compare(0, un.size(), un) == 0 && ut.size() > un.size() && ut[un.size()] == '(')
            DOCspaceParameters(e.text, int(name.size()));
    }
    list.push_back(std::move(e));
}

// Positions count from 1. A list that is too short is filled up with empty entries, a position
// below 1 is ignored, and the text lands in the entry's name field.
void DOCsetEntryText(docentrylist& list, const std::string& text, int n)
{
    if (n < 1)
        return;
    while (int(list.size()) < n)
        list.emplace_back();
    list[size_t(n) - 1].name = text;
}

// Adds spaces around the separators of a parameter list, up to the first ")". With start 1,
// "f(a[,b]|c)" becomes "f(a [,b] | c)". Start must be 0 or more, so that the look at the character
// before a comma stays inside the string.
void DOCspaceParameters(std::string& value, int start)
{
    size_t close = value.find(')');
    if (close == std::string::npos)
        return;
    // From the character before ")" back to the one after start, so inserts do not move what is
    // still to be looked at.
    for (int i = int(close) - 1; i > start; --i) {
        char c = value[size_t(i)];
        if (c == ',') {
            // For an optional parameter the space goes before its bracket, which keeps "[,"
            // together.
            if (value[size_t(i) - 1] == '[')
                value.insert(size_t(i) - 1, " ");
            else
                value.insert(size_t(i) + 1, " ");
        } else if (c == '|') {
            // The space behind the bar goes in first; the other order would move the bar away from
            // index i.
            value.insert(size_t(i) + 1, " ");
            value.insert(size_t(i), " ");
        }
    }
}

// ---- state and texts

docrunstate& DOCstate()
{
    // Built on first use and shared by the whole run. The writing functions read bookMode,
    // sharedMode and outputFolder from here rather than as parameters, so these must be set before
    // a page is written.
    static docrunstate state;
    return state;
}

std::string DOCtext(int n)
{
    str255 s;
    RESloadStringConv(n, s, STRtagInternal);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// Fills the first "$" with first and, if second is given, the next "$" with that. A text without
// "$" comes back unchanged.
std::string DOCreplace(std::string text, const std::string& first, const std::string* second)
{
    size_t at = text.find('$');
    if (at == std::string::npos)
        return text;
    text.replace(at, 1, first);
    if (second) {
        // The search resumes behind the inserted text, so a "$" inside first is not mistaken for
        // the second place: "$ ($)" with "a$b" and "7" gives "a$b (7)".
        size_t next = text.find('$', at + first.size());
        if (next != std::string::npos)
            text.replace(next, 1, *second);
    }
    return text;
}

void DOCshowMessage(const std::string& text)
{
    // The run's message list keeps the full text; the message box gets at most the first 254
    // bytes, in the system's character set.
    DOCstate().messages.push_back(text);
    str255 s;
    s.set(text.data(), int(std::min<size_t>(text.size(), 254)), STRtagInternal);
    s.convertCharset(STRtagOs);
    MSGok(s, false);
}

std::string DOClower(std::string s)
{
    // The cast matters because tolower is undefined for negative char values. Bytes are changed
    // one by one, so the length stays the same and offsets into the result also fit the original;
    // DOCaddEntry relies on this for DOCupper.
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

std::string DOCupper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(uint8_t(c)));
    return s;
}

std::string DOCtrim(const std::string& s)
{
    // Only spaces are trimmed, not tabs or line ends. A string of spaces alone, or an empty one,
    // gives an empty string.
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string DOCnotationName(int id)
{
    str255 s;
    NOTgetItemName(id, s);
    s.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

std::string DOCversionText()
{
    str255 s;
    PRODgetVersion(s);
    s.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// ---- page files

docpage::~docpage() { close(); }

// Starts a new page file and returns 0 on success. A page still open in this object is closed
// first, and an existing file of that name is deleted, so no old content remains behind the new.
int docpage::create(const std::string& path)
{
    close();
    path_ = path;
    // The name has to fit a str255, so a longer path is refused before any file is touched.
    if (path.size() > 255)
        return 1002;
    str255 name;
    name.set(path.data(), int(path.size()), STRtagOs);
    FILEdelete(name, FILEfolder());
    return file_.create(name, FILEfolder(), false);
}

// Opens an existing page for adding to it. No position is set here: raw takes the file's current
// size as its offset, and that is what makes the writing append.
int docpage::openAtEnd(const std::string& path)
{
    close();
    path_ = path;
    if (path.size() > 255)
        return 1001;
    str255 name;
    name.set(path.data(), int(path.size()), STRtagOs);
    return file_.open(name, false, false);
}

void docpage::close()
{
    // The test lets close be called repeatedly: create, openAtEnd and the destructor all call it
    // without knowing whether a file is open.
    if (file_.isOpen())
        file_.close();
}

void docpage::raw(const std::string& bytes)
{
    // Bytes go to the current end of the file without conversion or escaping, which suits tags.
    // With no open file the call does nothing.
    if (file_.isOpen() && !bytes.empty())
        file_.write(bytes.data(), file_.size(), int32_t(bytes.size()));
}

void docpage::text(const char* chars, size_t count)
{
    // Room is made for three UTF-8 bytes per input byte, then the string is cut to the length the
    // conversion reports.
    std::string out(count * 3, '\0');
    int32_t n = CHRtoUTF8(true, reinterpret_cast<const unsigned char*>(chars), int32_t(count),
                          reinterpret_cast<unsigned char*>(out.data()));
    out.resize(size_t(n));
    raw(out);
}

// Replaces bytes in place and moves nothing behind them, so a replacement must be exactly as long
// as what it covers.
void docpage::overwrite(int32_t at, const std::string& bytes)
{
    if (file_.isOpen() && !bytes.empty())
        file_.write(bytes.data(), at, int32_t(bytes.size()));
}

bool DOCreadFile(const std::string& path, std::string& out)
{
    if (path.size() > 255)
        return false;
    qfile f;
    str255 name;
    name.set(path.data(), int(path.size()), STRtagOs);
    if (f.open(name, true, false) != 0)
        return false;
    int32_t size = f.size();
    out.assign(size_t(std::max(size, 0)), '\0');
    // An empty file counts as read and gives an empty string without a read call.
    bool ok = size <= 0 || f.read(out.data(), 0, size) == 0;
    f.close();
    return ok;
}

bool DOCwriteFile(const std::string& path, const std::string& bytes)
{
    // The page is closed by its destructor on return, so the caller can open the file again at
    // once.
    docpage p;
    if (p.create(path) != 0)
        return false;
    p.raw(bytes);
    return true;
}

bool DOCfolderExists(const std::string& path)
{
    // With the error code argument a failed query gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(osPath(path), ec);
}

// Tells whether a path lies at or below the output folder, or the root folder while no output
// folder is chosen. The base itself passes, since DOCcreateFolder has to make it. The comparison
// is by bytes and so depends on case.
bool DOCinsideOutput(const std::string& path)
{
    const docrunstate& s = DOCstate();
    const std::string& base = s.outputFolder.empty() ? s.rootFolder : s.outputFolder;
    if (base.empty() || path.compare(0, base.size(), base) != 0)
        return false;
    // A shared prefix is not enough: with the base "doc/5", the path "doc/50/x" is refused here
    // because "0" follows the base instead of "/".
    if (path.size() > base.size() && path[base.size()] != '/')
        return false;
    std::string rest = path.substr(base.size());
    // Steps through ".." would leave the folder although the prefix matches, so "doc/5/../x" is
    // refused, as is a path ending in "/..".
    return rest.find("/../") == std::string::npos && rest.find("/./") == std::string::npos &&
           (rest.size() < 3 || rest.compare(rest.size() - 3, 3, "/..") != 0);
}

// ---- file names and links

void DOCsafeFileName(std::string& name)
{
    // The string holds 13 characters; the searches below use that count so that the terminating
    // null is not among them.
    static const char unsafe[] = "\\/:*?\"<>|#~ $";
    for (size_t i = name.size(); i-- > 0;)
        if (std::find(unsafe, unsafe + 13, name[i]) != unsafe + 13)
            name[i] = '_';
    // Windows reserves "con" as a device name even with an extension. The test is for the complete
    // lower-case file name, so callers must add ".htm" before calling.
    if (name == "con.htm")
        name = "con_function.htm";
    // A name of dots alone would name this folder or the one above.
    if (!name.empty() && name.find_first_not_of('.') == std::string::npos)
        name = std::string(name.size(), '_');
    else if (!name.empty() && name[0] == '.')
        name[0] = '_';
}

void DOCpagePath(const std::string& group, bool isCommand, std::string& out)
{
    std::string g = group;
    // Made safe before the path is put together, so a "/" in a group name becomes "_" instead of
    // opening another folder: "Date/Time" gives "date_time.htm".
    DOCsafeFileName(g);
    out = DOCtext(isCommand ? DOCtextCommandsFolder : DOCtextFunctionsFolder) + "/" + DOCtext(DOCtextGroupsFolder) +
          "/" + DOClower(g) + ".htm";
}

void DOCrelativeLink(const std::string& group, std::string entry, int depth, std::string& out, bool isCommand)
{
    out.clear();
    // Depth 0 already climbs one folder; depth 2 gives "../../../".
    for (int i = 0; i <= depth; ++i)
        out += "../";
    std::string groups = DOCtext(DOCtextGroupsFolder), g = group;
    DOCsafeFileName(groups);
    DOCsafeFileName(g);
    if (!isCommand) {
        // A function entry loses everything up to its first dot, so "String.left" links to
        // "left.htm". This must happen before ".htm" is added, whose own dot would otherwise be
        // found. Command names keep their dots.
        size_t sep = entry.find('.');
        if (sep != std::string::npos)
            entry.erase(0, sep + 1);
    }
    // The extension comes before the cleaning, because DOCsafeFileName recognises the reserved
    // name only as "con.htm".
    entry += ".htm";
    DOCsafeFileName(entry);
    out += DOCtext(isCommand ? DOCtextCommandsFolder : DOCtextFunctionsFolder) + "/" + groups + "/" + g + "/" + entry;
}

// Creates one folder, whose parent must already exist, and reports a failure with the given text
// number. A folder that is already there counts as success.
bool DOCcreateFolder(const std::string& path, int messageText)
{
    const std::string& base = DOCstate().outputFolder;
    std::string made = path;
    // Below the output folder every name is lower case; the folders above it are as configured.
    if (!base.empty() && made.compare(0, base.size(), base) == 0)
        made = base + DOClower(made.substr(base.size()));
    std::error_code ec;
    // create_directory returns false for an existing folder, hence the second test. The check of
    // the location comes first, so nothing is created outside the output.
    bool ok = DOCinsideOutput(made) && (std::filesystem::create_directory(osPath(made), ec) || DOCfolderExists(made));
    if (!ok)
        DOCshowMessage(DOCreplace(DOCtext(messageText), DOClower(path)));
    return ok;
}

namespace {

// The name of a section's anchor: its heading in lower case, a space made "_" (a link's target
// holds no space).
std::string anchorName(int text)
{
    // Anchors and the links to them both take their names from here, so they match. The result is
    // already lower case, as DOCwriteLink lowers its targets.
    std::string name = DOClower(DOCtext(text));
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

}  // namespace

void DOCappendListAnchor(std::string& path) { path += "#" + anchorName(DOCtextChildren); }

void DOCwriteAnchor(docpage& f, int text)
{
    // DOCwriteAnchorEnd makes the same test, so the tags stay paired as long as bookMode does not
    // change in between.
    if (DOCstate().bookMode)
        return;
    DOCwrite(f, "<a name=\"");
    DOCwriteText(f, anchorName(text));
    DOCwrite(f, "\">");
}

void DOCwriteAnchorEnd(docpage& f)
{
    if (!DOCstate().bookMode)
        DOCwrite(f, "</a>");
}

void DOCwriteJumpLink(docpage& f, int text)
{
    DOCwriteLink(f, "#" + anchorName(text), DOCtext(text));
    DOCwrite(f, "&nbsp;");
}

// ---- writing

bool DOCopenPage(docpage& f, const std::string& path, const std::string& title, const std::string& heading,
                 bool backLink, const std::string& picture)
{
    const std::string& base = DOCstate().outputFolder;
    std::string made = path;
    // The same lowering as in DOCcreateFolder, so that the page lands in the folder that was
    // really made.
    if (!base.empty() && made.compare(0, base.size(), base) == 0)
        made = base + DOClower(made.substr(base.size()));
    // A path outside the output gives the same code, 1002, as one that is too long. On success the
    // page is left open inside its body, and DOCwritePageEnd has to finish it.
    int error = DOCinsideOutput(made) ? f.create(made) : 1002;
    if (error != 0) {
        std::string why = std::to_string(error);
        DOCshowMessage(DOCreplace(DOCtext(DOCtextCannotMakePage), DOClower(path), &why));
        return false;
    }
    DOCwrite(f, kHead);
    DOCwriteTitle(f, title);
    DOCwrite(f, kAfterTitle);
    DOCheadingStart(f, "1");
    if (!picture.empty()) {
        DOCwrite(f, "<img align=\"middle\" src=\"");
        DOCwriteText(f, picture);
        DOCwrite(f, "\"></img>  ");
    }
    DOCwriteTitle(f, DOCstate().bookMode ? title : heading);
    DOCheadingEnd(f, "1");
    if (backLink && !DOCstate().bookMode) {
        DOCparaStart(f);
        DOCwriteLink(f, "../index.htm", DOCtext(DOCtextContents));
        DOCparaEnd(f);
    }
    return true;
}

void DOCwrite(docpage& f, const char* fixed) { f.raw(fixed); }

void DOCwriteTitle(docpage& f, const std::string& text)
{
    std::string t = text;
    // A "~" in a title or heading is shown as a dot.
    std::replace(t.begin(), t.end(), '~', '.');
    DOCwriteText(f, t);
}

// Writes text with its HTML characters escaped. A leading 0x05 marks mixed content: the part up to
// the next 0x05 is escaped, and the rest goes out as ready HTML. So 05 a<b 05 <br> becomes
// "a&lt;b<br>". Without a second 0x05 everything is escaped.
void DOCwriteText(docpage& f, const std::string& text, const docconstmap* table, int depth, bool controlBytes)
{
    if (!text.empty() && text[0] == 0x05) {
        size_t end = text.find('\x05', 1);
        if (end == std::string::npos)
            end = text.size();
        DOCwriteEscaped(f, text.data() + 1, end - 1, table, depth, controlBytes);
        if (end + 1 < text.size())
            DOCwriteChars(f, text.data() + end + 1, text.size() - end - 1, table, depth);
        return;
    }
    DOCwriteEscaped(f, text.data(), text.size(), table, depth, controlBytes);
}

void DOCwriteEscaped(docpage& f, const char* chars, size_t count, const docconstmap* table, int depth,
                     bool controlBytes)
{
    // The bold state lasts for one call, so a style has to be closed in the same piece of text
    // that opens it.
    bool bold = false;
    size_t run = 0;
    for (size_t i = 0; i < count; ++i) {
        const char* rep = escapeOf(chars[i]);
        if (!rep && controlBytes)
            rep = controlTag(chars[i], bold);
        if (!rep)
            continue;
        // Everything since the last replaced character is written in one piece, so that
        // DOCwriteWords sees whole words. "a<b" goes out as "a", "&lt;" and "b"; an empty piece is
        // dropped by DOCwriteChars.
        DOCwriteChars(f, chars + run, i - run, table, depth);
        DOCwrite(f, rep);
        run = i + 1;
    }
    DOCwriteChars(f, chars + run, count - run, table, depth);
}

void DOCwriteChars(docpage& f, const char* chars, size_t count, const docconstmap* table, int depth)
{
    if (count == 0)
        return;
    // Constants are linked only with both a table and a depth of 0 or more; a caller passes depth
    // -1 to get plain text.
    if (!table || depth < 0)
        f.text(chars, count);
    else
        DOCwriteWords(f, chars, count, table, depth);
}

void DOCparaStart(docpage& f) { DOCwrite(f, "<p>\r\n"); }
void DOCparaEnd(docpage& f) { DOCwrite(f, "</p>\r\n"); }

void DOCheadingStart(docpage& f, const char* level)
{
    DOCwrite(f, "<h");
    DOCwrite(f, level);
    DOCwrite(f, ">");
}

void DOCheadingEnd(docpage& f, const char* level)
{
    DOCwrite(f, "</h");
    DOCwrite(f, level);
    DOCwrite(f, ">");
}

void DOCwriteLink(docpage& f, const std::string& target, const std::string& text)
{
    // An empty target gives plain text, so callers can pass entries that have no page.
    if (target.empty()) {
        DOCwriteText(f, text);
        return;
    }
    DOCwrite(f, "<a href=\"");
    // Folders and pages below the output folder are created in lower case, so the link must be too
    // for file systems that distinguish case.
    DOCwriteText(f, DOClower(target));
    DOCwrite(f, "\">");
    DOCwriteText(f, text);
    DOCwrite(f, "</a>");
}

void DOCwriteBreak(docpage& f) { DOCwrite(f, "<br>"); }
void DOCwriteSpace(docpage& f) { DOCwrite(f, "&nbsp;"); }
void DOCboldStart(docpage& f) { DOCwrite(f, "<b>"); }
void DOCboldEnd(docpage& f) { DOCwrite(f, "</b>"); }

void DOCwriteSectionHeading(docpage& f, int heading, int anchor, const char* level, bool withParagraph)
{
    const docrunstate& s = DOCstate();
    // Shared pages carry no section headings or anchors, so the whole call does nothing there.
    if (s.sharedMode)
        return;
    // This paragraph stays open when the function returns; DOCendTable closes it if called with
    // closeParagraph.
    if (withParagraph && !s.bookMode)
        DOCparaStart(f);
    if (anchor)
        DOCwriteAnchor(f, anchor);
    if (heading) {
        // The level "z" is no HTML heading: it gives a bold line after a break, as used for the
        // values table inside a cell.
        if (level[0] == 'z') {
            DOCwriteBreak(f);
            DOCboldStart(f);
            DOCwriteText(f, DOCtext(heading));
            DOCboldEnd(f);
        } else {
            DOCheadingStart(f, level);
            DOCwriteText(f, DOCtext(heading));
            DOCheadingEnd(f, level);
        }
    }
    if (anchor) {
        DOCwriteAnchorEnd(f);
        if (anchor == DOCtextChildren && !s.bookMode) {
            DOCparaStart(f);
            DOCwriteJumpLink(f, DOCtextTop);
            DOCparaEnd(f);
        }
    }
}

void DOCstartTable(docpage& f, int heading, int anchor, const char* level, bool withParagraph, int intro)
{
    DOCwriteSectionHeading(f, heading, anchor, level, withParagraph);
    // The intro does not depend on the heading, so it also appears in shared mode, where
    // DOCwriteSectionHeading writes nothing.
    if (intro) {
        DOCwriteText(f, DOCtext(intro));
        DOCwrite(f, "<br><br>");
    }
    DOCwrite(f, kTableStart);
}

void DOCstartGridTable(docpage& f, int heading, int anchor, const char* level, bool withParagraph)
{
    DOCwriteSectionHeading(f, heading, anchor, level, withParagraph);
    DOCwrite(f, kGridStart);
}

void DOCendTable(docpage& f, bool closeParagraph)
{
    DOCwrite(f, "</table>\r\n");
    if (closeParagraph && !DOCstate().bookMode)
        DOCparaEnd(f);
}

void DOCcellStart(docpage& f, bool lastRow)
{
    DOCwrite(f, "<td>");
    // In book mode each cell holds a styled paragraph, which DOCcellEnd closes; the last row has a
    // class of its own.
    if (DOCstate().bookMode)
        DOCwrite(f, lastRow ? "<p class=tablelastrow>" : "<p class=tablerow>");
}

void DOCcellEnd(docpage& f)
{
    if (DOCstate().bookMode)
        DOCwrite(f, "</p>");
    DOCwrite(f, "</td>");
}

// Division rounded up, for n of 1 or more: with width 4, n = 4 gives 1 and n = 5 gives 2. Applied
// to a cell's number it gives the cell's row, which is how the last grid row is recognised.
int DOCrowsNeeded(int n, int width) { return (n - 1) / width + 1; }

namespace {

void DOCwriteGridCell(bool lastRow, docpage& f, const std::string& text, const std::string& target, int& counter,
                      int width)
{
    // The counter is the column, from 1, and the caller keeps it between calls. It returns to 1
    // when a row is full, so any other value means that a row is still open.
    if (counter == 1)
        DOCwrite(f, "<tr>");
    DOCcellStart(f, lastRow);
    DOCwriteLink(f, target, text);
    DOCcellEnd(f);
    if (counter == width) {
        DOCwrite(f, "</tr>\r\n");
        counter = 1;
    } else
        ++counter;
}

void DOCwriteSeeAlso(docpage& f, const std::string& name, const std::string& target, bool& first)
{
    // The first link opens the row and its second cell, and later links are added to that cell
    // after a space. The caller must close cell and row when first has become false.
    if (first) {
        first = false;
        DOCwrite(f, "<tr>");
        DOCcellStart(f, true);
        DOCboldStart(f);
        // A name beginning with "k" leaves the label cell empty.
        if (name.empty() || name[0] != 'k')
            DOCwriteText(f, DOCtext(DOCtextSeeAlso));
        DOCboldEnd(f);
        DOCcellEnd(f);
        DOCcellStart(f, true);
    } else
        DOCwrite(f, " ");
    DOCwriteLink(f, target, name);
}

}  // namespace

void DOCwriteEntryRows(docpage& f, docentrylist& entries, const docextra* extra, int depth, const docconstmap* table,
                       bool sorted)
{
    int n = int(entries.size());
    if (n == 0)
        return;
    // Sorts the caller's list itself. Entries of the same kind and name keep their order.
    if (sorted)
        std::stable_sort(entries.begin(), entries.end(), [](const docentry& a, const docentry& b) {
            return a.kind != b.kind ? a.kind < b.kind : a.name < b.name;
        });
    // Comparing only the first and last kind works because entries of one kind stand together
    // after sorting. A list made up of see-also entries alone also counts as mixed, or their links
    // would become ordinary rows.
    bool mixed = entries.front().kind != entries.back().kind || entries.back().kind == "2";
    int counter = 1;
    bool first = true;
    std::string current;
    for (int i = 1; i <= n; ++i) {
        docentry& e = entries[size_t(i) - 1];
        bool last = i == n;
        // For a linked entry, text holds the link target rather than a description.
        if (e.linked) {
            DOCwriteGridCell(DOCrowsNeeded(i, 4) == DOCrowsNeeded(n, 4), f, e.name, e.text, counter, 4);
            continue;
        }
        if (mixed) {
            // The heading for own entries appears once, where kind "1" begins, and not in object
            // page mode. A list with that kind alone is not mixed and gets no heading.
            if (e.kind != current) {
                current = e.kind;
                if (current == "1" && !DOCstate().objectPageMode)
                    DOCwriteEntryRow(last, f, DOCtext(DOCtextOwnEntries), "", extra, nullptr, depth, table, true);
            }
            if (e.kind == "2" && !e.target.empty()) {
                DOCwriteSeeAlso(f, e.name, e.target, first);
                continue;
            }
        }
        DOCwriteEntryRow(last, f, e.name, e.text, extra, e.sublist.empty() ? nullptr : &e.sublist, depth, table, false,
                         e.note);
    }
    // Closes the see-also row that DOCwriteSeeAlso left open.
    if (!first) {
        DOCcellEnd(f);
        DOCwrite(f, "</tr>\r\n");
    }
    // A grid row that is not full is still open here: six linked entries leave the counter at 3.
    if (counter != 1)
        DOCwrite(f, "</tr>\r\n");
}

void DOCwriteEntryRow(bool lastRow, docpage& f, const std::string& name, const std::string& text, const docextra* extra,
                      const std::vector<std::vector<std::string>>* sublist, int depth, const docconstmap* table,
                      bool bold, const std::string& note)
{
    DOCwrite(f, "<tr>");
    DOCcellStart(f, lastRow);
    if (bold)
        DOCboldStart(f);
    DOCwriteText(f, name);
    if (bold)
        DOCboldEnd(f);
    DOCcellEnd(f);
    DOCcellStart(f, lastRow);
    DOCwriteText(f, text, table, depth);
    if (!note.empty())
        DOCwriteText(f, note, table, depth);
    if (extra)
        DOCwriteDescription(f, extra, name, table, depth, true);
    if (sublist && !sublist->empty()) {
        size_t m = sublist->size();
        // The first row decides the form for the whole sublist: two or more columns give a nested
        // table, and then every row needs at least two; one column gives a line of links.
        if ((*sublist)[0].size() >= 2) {
            DOCstartTable(f, DOCtextValues, 0, "z", false, 0);
            for (size_t j = 0; j < m; ++j) {
                const auto& row = (*sublist)[j];
                // The third column is preferred to the second as the text. No sublist is passed
                // on, so the nesting ends after one level.
                DOCwriteEntryRow(j + 1 == m, f, row[0], row.size() > 2 ? row[2] : row[1], nullptr, nullptr, depth,
                                 table, false);
            }
            DOCendTable(f, false);
        } else {
            DOCwriteBreak(f);
            bool any = false;
            for (const auto& row : *sublist) {
                std::string link;
                // Constants without a documented page are left out, and the space goes only
                // between links actually written.
                if (row.empty() || !DOCconstantLink(table, row[0], link, depth))
                    continue;
                if (any)
                    DOCwrite(f, " ");
                DOCwriteLink(f, link, row[0]);
                any = true;
            }
        }
    }
    DOCcellEnd(f);
    DOCwrite(f, "</tr>\r\n");
}

void DOCwriteHeading2(docpage& f, int text, int paragraph)
{
    DOCwrite(f, "<h2>");
    DOCwriteText(f, DOCtext(text));
    DOCwrite(f, "</h2>");
    if (paragraph) {
        DOCparaStart(f);
        DOCwriteText(f, DOCtext(paragraph));
        DOCparaEnd(f);
    }
}

void DOCwriteLinkLine(docpage& f, int text, const std::string& prefix, std::string& target)
{
    // The caller's string is changed, so passing it in again would add the prefix twice.
    target.insert(0, prefix);
    DOCwriteLink(f, target, DOCtext(text));
    DOCwriteBreak(f);
}

// ---- sections, page end and tidying

void DOCappendEntrySection(const std::string& pagePath, docentrylist& entries, const docplaceholder* placeholder,
                           int heading, bool finish)
{
    docpage f;
    // A page that cannot be opened is skipped without a message.
    if (f.openAtEnd(pagePath) != 0)
        return;
    bool any = !entries.empty();
    if (any) {
        DOCstartGridTable(f, heading, heading, "2", true);
        DOCwriteEntryRows(f, entries, nullptr, -1, nullptr, true);
        DOCendTable(f, true);
    }
    if (finish) {
        DOCwritePageEnd(f);
        // With no entries to show, the range reserved earlier in the page is blanked. Using as
        // many spaces as the range is long leaves the rest of the file in place.
        if (!any && placeholder && placeholder->length > 0)
            f.overwrite(placeholder->start, std::string(size_t(placeholder->length), ' '));
    }
    // Closed before tidying, because DOCtidyPage reads the file again by its path and may replace
    // it.
    f.close();
    if (finish)
        DOCtidyPage(pagePath);
}

void DOCwritePageEnd(docpage& f) { DOCwrite(f, "</body>\r\n</html>"); }

// Removes paragraphs that hold nothing but white space, at most 100 per page, and in book mode the
// links as well. Positions noted in the page no longer hold afterwards.
void DOCtidyPage(const std::string& path)
{
    std::string text;
    if (!DOCreadFile(path, text))
        return;
    int deleted = 0;
    for (size_t at = 0; deleted < 100 && text.size() >= 8 && at + 8 <= text.size();) {
        size_t p = text.find("<p>", at);
        if (p == std::string::npos || p + 8 > text.size())
            break;
        size_t q = text.find_first_not_of("\t\n\r ", p + 3);
        if (q != std::string::npos && text.compare(q, 4, "</p>") == 0) {
            text.erase(p, q + 4 - p);
            ++deleted;
            // The search starts again from the top because a removal can empty an outer paragraph:
            // in "<p><p></p></p>" the inner pair goes first, and the outer one is found on the
            // next pass.
            at = 0;
        } else
            at = p + 3;
    }
    if (DOCstate().bookMode)
        DOCstripLinks(text, deleted);
    // The file is rewritten only if something was removed.
    if (deleted)
        DOCwriteFile(path, text);
}

// Removes link tags and keeps their text, at most 1000 links per call. Each one is added to count,
// which makes DOCtidyPage write the page back.
void DOCstripLinks(std::string& text, int& count)
{
    for (int k = 0; k < 1000; ++k) {
        size_t at = text.find("<a href=");
        if (at == std::string::npos)
            at = text.find("<a\r\nhref=");
        if (at == std::string::npos)
            return;
        size_t end = text.find('>', at);
        if (end == std::string::npos)
            return;
        text.erase(at, end + 1 - at);
        ++count;
        // Searching from the start finds this link's end tag, because the links before it are
        // already gone and DOCwriteAnchor writes nothing in book mode.
        size_t close = text.find("</a>");
        if (close != std::string::npos)
            text.erase(close, 4);
    }
}

void DOCcopyTemplate(const std::string& source, const std::string& target, bool replaceVersion)
{
    std::string bytes;
    bool ok = DOCreadFile(source, bytes);
    if (ok && replaceVersion)
        for (size_t at = bytes.find("{{version}}"); at != std::string::npos; at = bytes.find("{{version}}", at)) {
            std::string v = DOCversionText();
            // 11 is the length of "{{version}}". The position then moves past the inserted text,
            // so that text is not searched again.
            bytes.replace(at, 11, v);
            at += v.size();
        }
    // A failed read, a target outside the output and a failed creation all end in the same
    // message.
    ok = ok && DOCinsideOutput(target) && DOCwriteFile(target, bytes);
    if (!ok)
        DOCshowMessage(DOCreplace(DOCtext(DOCtextTemplateFailed), source, &target));
}
