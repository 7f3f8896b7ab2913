// ide/documentation/docrun: one documentation run: its folders, the constants map, the extra information and
// the order in which the parts of the documentation are written. See docgen.h.
//
// Output folders are numbered 1 to 999 below the root folder and never reused: a run takes the
// first number that does not exist yet. The constants map tells, for every documented constant,
// the group whose page documents it; descriptions link constant names through it.
#include <algorithm>

#include "core/file.h"
#include "core/strings.h"
#include "datafile/dmforwards.h"
#include "ide/documentation/docgen.h"
#include "ide/documentation/docnodes.h"
#include "ide/documentation/docwriter.h"
#include "ide/idenums.h"
#include "ide/namegroups.h"
#include "windows/working.h"

namespace {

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

// Opens the extra-information file; the run goes on without it when it cannot. Reading its rows
// is not built yet: a file that opens gives no descriptions either.
void openExtraInformation(const std::string& name)
{
    docrunstate& s = DOCstate();
    s.haveExtra = false;
    s.extra.clear();
    DMfileRef* file = nullptr;
    str255 n;
    n.set(name.data(), int(std::min<size_t>(name.size(), 254)), STRtagInternal);
    n.convertCharset(STRtagOs);
    if (name.empty() || DMopenDataFile(file, n, FILEfolder(), true, true, 0) != 0 || !file) {
        DOCshowMessage(DOCreplace(DOCtext(DOCtextNoDataFile), name));
        return;
    }
    int32_t slot = 0;
    str255 cls("fExtraInformation", STRtagInternal);
    DMdbSlotByName(file, cls, slot);
    DMcloseDataFile(file);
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
