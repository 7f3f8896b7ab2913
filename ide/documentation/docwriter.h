// ide/documentation/docwriter: the HTML page writer of the documentation generator and the state that all of
// its page builders share.
//
// A page is a file created under the run's output folder; every write appends. Texts are kept in
// the internal character set and written as UTF-8, which is what the page head declares; the
// fixed pieces of HTML are ASCII and written as they stand. Everything a text contributes is
// escaped ("&", "<", ">" and the double quote), except what follows a 0x05 split byte, which the
// generator itself composes (links it built). Control bytes, where asked for, become tags: 0x02
// bold, 0x03 italic, 0x01 closes either, 0x04 red font, 0x06 closes it.
//
// File and folder names come from notation, library, class and group names. They pass through
// DOCsafeFileName, which also defuses "." and ".." segments, and every path is checked to lie
// below the output folder before a folder or file is made, so no name reaches outside it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"

// ---- the entry list: the unit from which every table section is written
struct docentry {
    std::string name, text;
    bool linked = false;
    // A sublist: rows of columns (one column: constant names; two or more: a small table).
    std::vector<std::vector<std::string>> sublist;
    std::string kind = "0";  // "1" own entry, "2" shared entry, "0" other
    std::string note, target;
};
using docentrylist = std::vector<docentry>;

// Appends a row: kind 0 gives "1", kind 1 "2", any other "0". In book mode a name followed by
// its parameter list in the text gets its parameters spaced.
void DOCaddEntry(int kind, docentrylist& list, const std::string& name, const std::string& text, bool linked,
                 const std::vector<std::vector<std::string>>* sublist = nullptr, const std::string& note = {},
                 const std::string& target = {});
// Sets column 1 of row n (1-based), adding rows up to n.
void DOCsetEntryText(docentrylist& list, const std::string& text, int n);
void DOCspaceParameters(std::string& value, int start);

// ---- the run's state
// Constant name -> the name of the group whose page documents it.
using docconstmap = std::map<std::string, std::string>;

struct docrunstate {
    bool bookMode = false;
    bool runActive = false;
    bool sharedMode = false;
    bool objectPageMode = false;
    std::string rootFolder, outputFolder;  // system paths, no trailing "/"
    docconstmap constants;
    // Extra information: page path (below the output folder, lower case, "/") -> rows (name, text).
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> extra;
    bool haveExtra = false;
    // Messages the run showed, in order (internal character set).
    std::vector<std::string> messages;
};
docrunstate& DOCstate();

// A numbered text in the internal character set; with one "$" replaced per argument given.
std::string DOCtext(int n);
std::string DOCreplace(std::string text, const std::string& first, const std::string* second = nullptr);
// Shows a message in an OK box and keeps it in the run's messages.
void DOCshowMessage(const std::string& text);
std::string DOClower(std::string s);
std::string DOCupper(std::string s);
std::string DOCtrim(const std::string& s);
// The name of a notation id (text 26000 + id up to ":").
std::string DOCnotationName(int id);

// ---- page files
class docpage {
public:
    docpage() = default;
    ~docpage();
    docpage(const docpage&) = delete;
    docpage& operator=(const docpage&) = delete;
    // Creates the file (an existing one is emptied) or opens it at its end.
    int create(const std::string& path);
    int openAtEnd(const std::string& path);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    // Bytes as they stand, and text converted from the internal set to UTF-8.
    void raw(const std::string& bytes);
    void text(const char* chars, size_t count);
    int32_t position() { return file_.isOpen() ? file_.size() : 0; }
    void overwrite(int32_t at, const std::string& bytes);
    const std::string& path() const { return path_; }

private:
    qfile file_;
    std::string path_;
};

// Reads a whole file; false when it cannot be opened or read. Writes one whole.
bool DOCreadFile(const std::string& path, std::string& out);
bool DOCwriteFile(const std::string& path, const std::string& bytes);
bool DOCfolderExists(const std::string& path);
// Whether a path lies below the run's output folder (or the root folder while none is chosen).
bool DOCinsideOutput(const std::string& path);

// ---- file names and links
void DOCsafeFileName(std::string& name);
// The page of a function or command group, relative to the output folder.
void DOCpagePath(const std::string& group, bool isCommand, std::string& out);
void DOCrelativeLink(const std::string& group, std::string entry, int depth, std::string& out, bool isCommand);
// Creates a folder (name in lower case below the output folder); false after showing text n.
bool DOCcreateFolder(const std::string& path, int messageText);
void DOCappendListAnchor(std::string& path);
void DOCwriteAnchor(docpage& f, int text);
void DOCwriteAnchorEnd(docpage& f);
void DOCwriteJumpLink(docpage& f, int text);

// ---- writing
bool DOCopenPage(docpage& f, const std::string& path, const std::string& title, const std::string& heading,
                 bool backLink, const std::string& picture);
void DOCwrite(docpage& f, const char* fixed);
void DOCwriteTitle(docpage& f, const std::string& text);
void DOCwriteText(docpage& f, const std::string& text, const docconstmap* table = nullptr, int depth = -1,
                  bool controlBytes = false);
void DOCwriteEscaped(docpage& f, const char* chars, size_t count, const docconstmap* table, int depth,
                     bool controlBytes);
void DOCwriteChars(docpage& f, const char* chars, size_t count, const docconstmap* table, int depth);
void DOCparaStart(docpage& f);
void DOCparaEnd(docpage& f);
void DOCheadingStart(docpage& f, const char* level);
void DOCheadingEnd(docpage& f, const char* level);
void DOCwriteLink(docpage& f, const std::string& target, const std::string& text);
void DOCwriteBreak(docpage& f);
void DOCwriteSpace(docpage& f);
void DOCboldStart(docpage& f);
void DOCboldEnd(docpage& f);
void DOCwriteSectionHeading(docpage& f, int heading, int anchor, const char* level, bool withParagraph);
void DOCstartTable(docpage& f, int heading, int anchor, const char* level, bool withParagraph, int intro);
void DOCstartGridTable(docpage& f, int heading, int anchor, const char* level, bool withParagraph);
void DOCendTable(docpage& f, bool closeParagraph);
void DOCcellStart(docpage& f, bool lastRow);
void DOCcellEnd(docpage& f);
int DOCrowsNeeded(int n, int width);
using docextra = std::vector<std::pair<std::string, std::string>>;
void DOCwriteEntryRows(docpage& f, docentrylist& entries, const docextra* extra, int depth, const docconstmap* table,
                       bool sorted);
void DOCwriteEntryRow(bool lastRow, docpage& f, const std::string& name, const std::string& text, const docextra* extra,
                      const std::vector<std::vector<std::string>>* sublist, int depth, const docconstmap* table,
                      bool bold, const std::string& note = {});
void DOCwriteHeading2(docpage& f, int text, int paragraph = 0);
void DOCwriteLinkLine(docpage& f, int text, const std::string& prefix, std::string& target);

// ---- sections, page end and tidying
struct docplaceholder {
    int32_t start = 0, length = 0;
};
void DOCappendEntrySection(const std::string& pagePath, docentrylist& entries, const docplaceholder* placeholder,
                           int heading, bool finish);
void DOCwritePageEnd(docpage& f);
void DOCtidyPage(const std::string& path);
void DOCstripLinks(std::string& text, int& count);
void DOCcopyTemplate(const std::string& source, const std::string& target, bool replaceVersion);

// ---- descriptions, directives and cross-links
bool DOCwriteDescription(docpage& f, const docextra* extra, const std::string& name, const docconstmap* table,
                         int depth, bool nobreakRule);
void DOCwriteMarkedText(docpage& f, const char* chars, size_t count, const docconstmap* table, int depth, bool escape);
void DOCdirective(docpage& f, const std::string& directive, const docconstmap* table, int depth, bool report);
void DOCwriteWords(docpage& f, const char* chars, size_t count, const docconstmap* table, int depth);
bool DOClinkCall(docpage& f, const std::string& word, const docconstmap* table, int depth);
void DOClinkWord(docpage& f, const std::string& word, const docconstmap* table, int depth);
bool DOCconstantLink(const docconstmap* table, const std::string& word, std::string& path, int depth);
void DOCstripMarkup(std::string& text);
// The rows the extra information holds for a page path below the output folder (lower case, "/"
// between folders); null when it holds none.
const docextra* DOCfindExtraInfo(const std::string& pagePath);
// The extra information of a page (its full path), with the rows for all pages when asked.
std::unique_ptr<docextra> DOCgetExtraInfo(const std::string& pagePath, bool withAll);
// The program's version text.
std::string DOCversionText();
