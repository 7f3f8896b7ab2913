// ide/documentation/docrun: one documentation run: its folders, the constants map, the extra information and
// the order in which the parts of the documentation are written. See docgen.h.
//
// Output folders are numbered 1 to 999 below the root folder and never reused: a run takes the
// first number that does not exist yet. The constants map tells, for every documented constant,
// the group whose page documents it; descriptions link constant names through it.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/file.h"
#include "core/strings.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "ide/documentation/docgen.h"
#include "ide/documentation/docnodes.h"
#include "ide/documentation/docwriter.h"
#include "ide/idenums.h"
#include "ide/namegroups.h"
#include "rows/qlist.h"
#include "server/dmwork.h"
#include "values/fldval.h"
#include "windows/working.h"

namespace {

// The file class of the extra-information file: a page path, then a list of (name, text) rows.
constexpr const char* DOCextraFileClass = "fExtraInformation";

std::string lastOutput;

std::string programRelative(int text)
{
    str255 name;
    std::string t = DOCtext(text);
    name.set(t.data(), int(t.size()), STRtagInternal);
    name.convertCharset(STRtagOs);
    FILEprogramRelative(name);
    std::string out(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    std::replace(out.begin(), out.end(), '\\', '/');
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// Every documented constant and the group whose page documents it.
void buildConstantsMap(docconstmap& map)
{
    map.clear();
    const qnamegrouptable* constants = CATconstantTable();
    if (!constants)
        return;
    int n = 0;
    for (qnamegroup* g = constants->head; g; g = g->next) {
        ++n;
        if (DOCisHiddenConstantGroup(g->name))
            continue;
        CATlines lines;
        CATlistGroupEntries(*constants, lines, n, false);
        for (const CATline& l : lines.lines)
            if (!DOCisHiddenConstant(l.name))
                map[l.name] = g->name;
    }
}

// A cell's whole text in the internal character set (descriptions run past 255 characters). A
// copy is converted, so the record read is left as it stands.
std::string cellText(fldval* v)
{
    if (!v || v->isNull() || v->type() == fftEmpty)
        return {};
    fldval copy;
    copy.assign(*v);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    copy.getCharData(STRtagInternal, data, length);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

// A page path as the pages name it: lower case, "/" between folders, no leading "/".
std::string extraPageKey(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    path = DOCtrim(path);
    while (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    return DOClower(path);
}

// The rows of one record's list: a name in column 1, the text shown with it in column 2. A
// record whose second column holds no list (or a list of one column) gives no rows.
void readExtraRows(fldval* cell, std::vector<std::pair<std::string, std::string>>& out)
{
    if (!cell || cell->type() != fftList)
        return;
    qlist* rows = cell->getList(false, true, false);
    if (!rows || rows->colCount() < 2)
        return;
    for (int32_t r = 1; r <= rows->rowCount(); ++r) {
        fldvalbuf name, text;
        rows->getColVal(r, 1, fftChar, 0, name);
        rows->getColVal(r, 2, fftChar, 0, text);
        const std::string n = DOCtrim(cellText(&name));
        if (!n.empty())
            out.emplace_back(n, cellText(&text));
    }
}

// Reads the extra-information file into the run's table of page paths and their rows. The file
// is opened read-only on a data manager of the run's own and closed again at once, so the
// application's open data files and their current records are left as they were. A file that
// cannot be opened is reported and the run goes on without; one without the file class
// "fExtraInformation" gives nothing, silently.
void openExtraInformation(const std::string& name)
{
    docrunstate& s = DOCstate();
    s.haveExtra = false;
    s.extra.clear();
    str255 n;
    n.set(name.data(), int(std::min<size_t>(name.size(), 254)), STRtagInternal);
    n.convertCharset(STRtagOs);
    dmresolver* dm = nullptr;
    if (name.empty() || DMattachDataManager(dm) != 0 || !dm) {
        DOCshowMessage(DOCreplace(DOCtext(DOCtextNoDataFile), name));
        return;
    }
    DMfileRef* ref = nullptr;
    if (VARTopenDataFile(dm, n, FILEfolder(), false, true, 0, ref) != 0 || !ref) {
        DMdetachDataManager(dm);
        DOCshowMessage(DOCreplace(DOCtext(DOCtextNoDataFile), name));
        return;
    }
    {
        SRVdmwork w(dm);
        dmfileclass* c = DMclassByName(*ref->file, w.t, str255(DOCextraFileClass, STRtagInternal), true, false);
        std::unique_ptr<dmbuffer> buffer(c ? DMmakeClassBuffer(*c, w.t) : nullptr);
        if (buffer) {
            DMreadEachRecord(w.t, *buffer, [&](dmbuffer& b) {
                // Two records of one page add up rather than the later hiding the earlier.
                if (const std::string key = extraPageKey(cellText(b.getFieldVal(1, false))); !key.empty())
                    readExtraRows(b.getFieldVal(2, false), s.extra[key]);
                return true;
            });
            s.haveExtra = true;
        }
    }
    VARTcloseDataFile(ref);
    DMdetachDataManager(dm);
}

// Takes the first numbered output folder that does not exist yet; false after a message.
bool chooseOutputFolder(docrunstate& s)
{
    std::string base = programRelative(DOCtextOutputBase);
    for (int n = 1;; ++n) {
        if (n > 999) {
            DOCshowMessage(DOCtext(DOCtextNoFreeNumber));
            return false;
        }
        std::string candidate = base + std::to_string(n);
        if (!DOCfolderExists(candidate)) {
            s.outputFolder = candidate;
            break;
        }
    }
    if (!DOCcreateFolder(s.outputFolder, DOCtextCannotMakeOutput))
        return false;
    lastOutput = s.outputFolder;
    DOCshowMessage(DOCreplace(DOCtext(DOCtextWritingInto), s.outputFolder));
    return true;
}

bool writeEverything(docrunstate& s)
{
    DOCcopyTemplate(s.rootFolder + "/index.htm", s.outputFolder + "/index.htm", true);
    std::string pages = s.outputFolder + "/" + DOCtext(DOCtextPagesFolder);
    if (!DOCcreateFolder(pages, DOCtextCannotMakeFolder))
        return false;
    if (!DOCwalkRoot(pages))
        return false;
    std::string functions = s.outputFolder + "/" + DOCtext(DOCtextFunctionsFolder);
    if (!DOCcreateFolder(functions, DOCtextCannotMakeFolder) || !DOCwriteFunctionPages(functions))
        return false;
    std::string commands = s.outputFolder + "/" + DOCtext(DOCtextCommandsFolder);
    return DOCcreateFolder(commands, DOCtextCannotMakeFolder) && DOCwriteCommandPages(commands);
}

}  // namespace

std::string DOClastOutputFolder() { return lastOutput; }

bool DOCgenerate(const std::string& dataFileName, bool bookMode)
{
    docrunstate& s = DOCstate();
    if (s.runActive)
        return false;
    s.bookMode = bookMode;
    s.runActive = true;
    s.messages.clear();
    s.outputFolder.clear();
    s.rootFolder = programRelative(DOCtextRootFolder);
    bool ok = (DOCfolderExists(s.rootFolder) || DOCcreateFolder(s.rootFolder, DOCtextCannotMakeFolder)) &&
              chooseOutputFolder(s);
    if (ok) {
        CATbuildGroupTables();
        buildConstantsMap(s.constants);
        openExtraInformation(dataFileName);
        // The working message names each page as it is written; it goes when the run ends.
        std::string first = DOCreplace(DOCtext(DOCtextWritingInto), s.outputFolder);
        str255 text;
        text.set(first.data(), int(std::min<size_t>(first.size(), 254)), STRtagInternal);
        text.convertCharset(STRtagOs);
        bool opened = !PRGisActive() && PRGopen(nullptr, false, false, 0, &text);
        ok = writeEverything(s);
        if (opened)
            PRGclose();
    }
    s.haveExtra = false;
    s.runActive = false;
    return ok;
}
