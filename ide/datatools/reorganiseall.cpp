// The reorganisation of the current data file's slots to the file classes of the open libraries,
// run from the design environment: every slot with a file class, after two questions, or the slot
// of one file class that changed, after its own question when its records must be converted.
#include <memory>

#include "core/errors.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/maintops.h"
#include "datafile/services.h"
#include "datafile/slotmaint.h"
#include "datafile/threadctx.h"
#include "ide/datatools/datamaint.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "library/openlibs.h"

namespace {

// Brings slots of the current data file into line with the library's file classes, either every
// slot that has a file class or the slot of one named class. The entry function takes the file for
// exclusive work and settles the general questions before the slot walk starts. The walk hands
// each matching slot to a check that picks a full pass, a lighter pass or none. One int carries
// the outcome through all levels: 0 done, 1 nothing due, 3 cancelled, the rest errors.
constexpr int modeAsFound = 1;
constexpr int modeLighter = 3;
constexpr int nothingDone = 1;
constexpr int cancelled = 3;

bool ask(int text)
{
    str255 question;
    RESloadStringConv(text, question, STRtagInternal);
    return MSGnoYesIcon(question, MSGiconQuestion);
}

bool sameName(const strxxx& a, const strxxx& b) { return a.compare(b, true) == 0; }

// One slot: 0 reorganised, 1 nothing due (or no file class), 3 cancelled, or the error.
int reorganiseOne(DMfileRef* file, int32_t slot, libfile* library, bool oneClass)
{
    DMdropFileBuffers(file->file, slot);
    bool full = false, lighter = false;
    int e = DXMcheckSlot(false, file, slot, library, full, lighter);
    if (e)
        return e;
    // The full pass wins when the check sets both flags. Only a single named class is asked about
    // here, because a run over all slots has already had its two questions.
    if (full) {
        if (oneClass && !ask(DXMtextConvertClass))
            return cancelled;
        return DXMreorganiseSlot(file, slot, modeAsFound, library, DMindexOptionKeep, false);
    }
    if (lighter)
        return DXMreorganiseSlot(file, slot, modeLighter, library, DMindexOptionKeep, false);
    return nothingDone;
}

int reorganiseSlots(DMfileRef* file, libfile* library, const strxxx* className)
{
    int result = nothingDone;
    // Stays empty for a named class, which turns the step texts below off. It is destroyed on
    // return, before the caller shows its result box.
    std::unique_ptr<DMworkingMessage> working;
    if (!className)
        working = std::make_unique<DMworkingMessage>(DXMtextWorkingFrame, DXMtextWorkingReorganise);
    // The lookup itself moves slot on from 0, so the continue below still advances.
    for (int32_t slot = 0; DMdbSlotLookup(file, slot) && slot;) {
        str255 name;
        DMdbSlotName(file, slot, name);
        libfile* lib = nullptr;
        int32_t cls = 0;
        if (className ? !sameName(name, *className) : !DXMfindFileClass(library, name, lib, cls))
            continue;
        if (working) {
            str255 step;
            RESloadStringConv(DXMtextWorkingSlot, step, STRtagInternal);
            step.insertstr(name);
            working->step(step);
        }
        int e = reorganiseOne(file, slot, library, className != nullptr);
        // A 1 never overwrites an earlier success: slots answering 1, 0, 1 leave 0.
        if (e != nothingDone)
            result = e;
        // An error leaves the later slots unvisited; a named class ends at its first matching
        // slot.
        if ((e != 0 && e != nothingDone) || className)
            break;
    }
    return result;
}

}  // namespace

int DXMreorganiseAll(libfile* library, const strxxx* className)
{
    if (!library)
        library = APPgetCurrentLibrary();
    auto* file = static_cast<DMfileRef*>(DMgetCurrentDataFile());
    if (!file || !DMisOpenFile(file))
        return nothingDone;
    DMexclusiveGuard work;
    if (work.take(file->file) != 0)
        return DXMerrNotExclusive;
    // A No to either question counts as nothing done and shows no box.
    if (!className && (!ask(DXMtextReorganiseAllFirst) || !ask(DXMtextReorganiseAllSecond)))
        return nothingDone;
    DMcursor(true);
    int result = reorganiseSlots(file, library, className);
    DMcursor(false);
    // A named class succeeds silently, and cancelling is silent too. For an error, its number is
    // also the number of the text shown.
    if (!className && (result == 0 || result == nothingDone))
        MSGokTextIcon(result == 0 ? DXMtextReorganisedAll : DXMtextNothingReorganised, MSGiconQuestion);
    else if (result != 0 && result != nothingDone && result != cancelled)
        MSGokTextIcon(result, MSGiconStop);
    return result;
}
