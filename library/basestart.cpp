// The library layer's start-up and shut-down steps: see basestart.h.
#include "library/basestart.h"

#include "core/file.h"
#include "core/registry.h"
#include "core/texts.h"
#include "library/errnums.h"
#include "library/icons.h"
#include "library/idetable.h"
#include "library/libbase.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"

namespace {

// The word that marks the text module as this product's, in its text 652.
constexpr char productWord[] = "zarvo";
constexpr int firstRequiredText = 4451;
constexpr int lastRequiredText = 4549;
constexpr char ideLibraryFile[] = "tanvel~v40.lbs";

struct startState {
    str255 sessionName;
    libfile* ideLibrary = nullptr;
    uint32_t ideLibrarySerial = 0;
    uint32_t ideLibraryTag = 0;
    bool ideLibraryOpen = false;
};

startState& state()
{
    static startState s;
    return s;
}

}  // namespace

int BASEcheckRequiredFiles()
{
    for (int number = firstRequiredText; number <= lastRequiredText; ++number) {
        str255 name;
        RESloadString(number, name);
        if (name.isEmpty())
            break;
        FILEprogramRelative(name);
        if (FILEexists(name))
            continue;
        str255 message;
        RESloadString(4450, message);
        message.insertstr(name);
        if (LIBserviceTable().showText)
            LIBserviceTable().showText(message);
        return 1;
    }
    str255 identity;
    RESloadString(652, identity);
    str80 word(productWord, STRtagNeutral);
    identity.upper();
    word.upper();
    return identity.pos(word) ? 0 : LIBerrWrongProduct;
}

void BASEloadIdeSessionName() { RESloadString(24504, state().sessionName); }

void BASEideSessionName(strxxx& out) { out = state().sessionName; }

void BASEopenIdeLibrary()
{
    str255 name(ideLibraryFile, STRtagOs);
    FILEprogramRelative(name);
    if (!FILEexists(name))
        return;
    tqappfile* library = nullptr;
    LIBopenOptions options;
    if (APPopenLibrary(library, name, FILEfolder(), options) || !library)
        return;
    startState& s = state();
    if (!REGlookup(static_cast<libfile*>(library), s.ideLibraryTag, s.ideLibrarySerial))
        return;
    s.ideLibrary = library;
    s.ideLibraryOpen = true;
    libfile::start(library, true, 0, nullptr, 0);
    if (LIBserviceTable().classMenuUpdate)
        LIBserviceTable().classMenuUpdate(LIBclassMenuEmpty, nullptr, 0);
}

libfile* BASEideLibrary()
{
    startState& s = state();
    return s.ideLibrary && REGisLive(s.ideLibrary, s.ideLibraryTag, s.ideLibrarySerial) ? s.ideLibrary : nullptr;
}

const char* BASEideLibraryFileName() { return ideLibraryFile; }

bool BASEideLibraryOpen() { return state().ideLibraryOpen && BASEideLibrary(); }

void BASEshutDownLibraryLayer()
{
    ICNclose();
    BASEfreeIdeTables();
    state().ideLibrary = nullptr;
    state().ideLibraryOpen = false;
}
