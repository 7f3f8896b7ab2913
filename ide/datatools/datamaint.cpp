// The data file maintenance commands and the reorganisation of slots. See datamaint.h.
#include "ide/datatools/datamaint.h"

#include <algorithm>

#include "core/errors.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/datafile.h"
#include "datafile/directory.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/maintops.h"
#include "datafile/slotmaint.h"
#include "datafile/threadctx.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "ide/datatools/checklog.h"
#include "ide/idenums.h"
#include "library/errnums.h"
#include "library/classref.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "rows/recdef.h"

namespace {

// A slot command ended by a failure the method sees through the flag and its error only.
constexpr int endedQuietly = -1;
// Modes passed on to DXMreorganiseSlot: the lighter one for DXMcmdReorganise, the full or forced
// one for DXMcmdReorganiseFully.
constexpr int modeFull = 2;
constexpr int modeLighter = 3;
constexpr int modeForced = 6;
// Shares its value with the 1 that DXMcheckSlot and DXMreorganiseSlot return for a slot without a
// file class; it is an outcome, not an error.
constexpr int slotSkipped = 1;

bool isCommand(int c, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), c) != list.end(); }

// Stores the error for the method to read, while the command itself ends with 0 and a false flag.
// DXMrunSlotCommand turns endedQuietly into that 0.
int quietFailure(int error)
{
    RTsetErrCode(error, nullptr);
    return endedQuietly;
}

// The file class a name resolves to in the request's context, as a reference.
bool resolveFileClass(const DXMslotRequest& r, const str255& name, FVALREF& out)
{
    // A copy, so that putting the request's library in as owner leaves the request's own context
    // unchanged.
    RECREF where = r.ctx;
    if (r.library)
        where.owner = r.library;
    return DATAfileByName(where, name, out) && REFisFileClassKind(out.getKind());
}

// The slot of a resolved file class in a data file, when the file class reads from that data file
// (one that reads from none reads from the current one).
bool slotOfFileClass(const DXMslotRequest& r, DMfileRef* file, const FVALREF& ref, int32_t& slot)
{
    slot = 0;
    int flag = 0;
    dmdatafile* bound = DMgetGroupFile(ref.context, ref.getKind(), flag);
    if (!bound && r.current)
        bound = r.current->file;
    // A file class bound elsewhere is no error: the caller passes over the name for this data
    // file, and it may match when the loop reaches another one.
    if (bound != file->file)
        return false;
    str255 name;
    return DMgetRefName(ref, name) && DMdbSlotByName(file, name, slot) && slot > 0;
}

// Buffers are dropped only if an open library has a file class of the slot's name.
void dropCachedData(const DXMslotRequest& r, DMfileRef* file, int32_t slot)
{
    str255 name;
    DMdbSlotName(file, slot, name);
    libfile* lib = nullptr;
    int32_t cls = 0;
    if (DXMfindFileClass(r.library, name, lib, cls))
        DMdropFileBuffers(file->file, slot);
}

// The names of the request, each once: the whole text for one name, else the parts between commas.
std::vector<str255> namesOf(const DXMslotRequest& r, str255& newName)
{
    str255 text = r.text;
    newName.set("", STRtagInternal);
    // Splits at the first slash: "A / B" gives the old name "A" and the new name "B", and "A/B/C"
    // gives "A" and "B/C". Without a slash the new name stays empty, which DXMrunSlotCommand
    // refuses.
    if (r.command == DXMcmdRenameSlot) {
        const unsigned char* c = text.chars();
        for (int i = 0; i < text.length(); ++i)
            if (c[i] == '/') {
                newName.set(c + i + 1, text.length() - i - 1, STRtagInternal);
                newName.trim(true, true);
                text.set(c, i, STRtagInternal);
                break;
            }
    }
    // These commands take one name, so a comma in the text stays part of it. Blank text gives an
    // empty list, which DXMrunSlotCommand turns into an error.
    if (isCommand(r.command, {DXMcmdDeleteSlots, DXMcmdRenameSlot, DXMcmdEmptyIndexes, DXMcmdRebuildIndexes})) {
        text.trim(true, true);
        if (text.isEmpty())
            return {};
        return {text};
    }
    return DATAnameList(text);
}

// The slots the names give in one data file: 0, endedQuietly, or the error that ends the command.
int collectSlots(const DXMslotRequest& r, DMfileRef* file, const std::vector<str255>& names, DXMslotList& out)
{
    // Deleting and renaming also accept a slot name that resolves to no file class, but look for
    // it in the current data file alone.
    const bool plainNames = isCommand(r.command, {DXMcmdDeleteSlots, DXMcmdRenameSlot});
    for (const str255& name : names) {
        FVALREF ref;
        int32_t slot = 0;
        if (resolveFileClass(r, name, ref)) {
            // Tested before the slot is looked up, so a file class with access above 1 ends the
            // command even if it is bound to another data file.
            if (DMgetRefAccess(ref) > 1)
                return quietFailure(DXMerrNotWritable);
            if (!slotOfFileClass(r, file, ref, slot))
                continue;
        } else if (!plainNames) {
            return DXMerrUnknownName;
        } else if (file != r.current) {
            // The plain name is left for the current data file's turn, where a failed lookup is an
            // error.
            continue;
        } else if (!DMdbSlotByName(file, name, slot) || slot <= 0) {
            return DXMerrUnknownName;
        }
        out.add(slot);
        dropCachedData(r, file, slot);
    }
    return 0;
}

// Every slot of the data file whose file class is found (the names were left out).
void everySlotWithClass(const DXMslotRequest& r, DMfileRef* file, DXMslotList& out)
{
    // The lookup moves slot on from 0 to the next one, so the loop needs no step of its own and a
    // continue cannot repeat a slot. It ends when the lookup fails or gives 0.
    for (int32_t slot = 0; DMdbSlotLookup(file, slot) && slot;) {
        DIRclassInfo info;
        if (DMdbSlotInfo(file, slot, info) != 0 || info.system)
            continue;
        str255 name;
        DMdbSlotName(file, slot, name);
        libfile* lib = nullptr;
        int32_t cls = 0;
        if (DXMfindFileClass(r.library, name, lib, cls))
            out.add(slot);
    }
}

// One runState serves the whole command. worked, skipped and due are never reset between data
// files, whereas clean is overwritten by each check.
struct runState {
    bool worked = false;   // some slot was worked on
    bool skipped = false;  // 434, 435: a slot had no file class
    bool due = false;      // 434, 435 with option 1
    bool clean = true;     // 440: the last data file's check left no problem
};

int deleteSlots(DMfileRef* file, const DXMslotList& list)
{
    int32_t blocked = 0, by = 0;
    // The whole list is tested before anything is deleted. A slot held by a connection ends the
    // command quietly with DXMerrNotDeletable; other errors are returned as they are.
    int e = DMdbCheckSlotsDeletable(file, list.slots().data(), list.count(), blocked, by);
    if (e == DXMerrBlockedByConnection)
        return quietFailure(DXMerrNotDeletable);
    if (e)
        return e;
    return DMdbDeleteSlots(file, list.slots().data(), list.count());
}

// With option 1 the slots are only compared and s.due gathers the answers. Otherwise each is
// reorganised in turn, and the first error ends the loop without undoing the slots done before it.
int reorganiseSlots(const DXMslotRequest& r, DMfileRef* file, const DXMslotList& list, runState& s)
{
    const bool full = r.command == DXMcmdReorganiseFully;
    for (int32_t slot : list.slots()) {
        int e = 0;
        if (r.hasOption(1)) {
            bool fullDue = false, lighterDue = false;
            e = DXMcheckSlot(false, file, slot, r.library, fullDue, lighterDue);
            s.due = s.due || (full ? fullDue : lighterDue);
        } else if (!full) {
            e = DXMreorganiseSlot(file, slot, modeLighter, r.library, DMindexOptionKeep, false);
        } else {
            const int mode = r.hasOption(2) ? modeForced : modeFull;
            // Option 4 counts only together with option 3: both recreate the indexes, 3 alone
            // rebuilds them, and 4 alone keeps them.
            const int indexOption = r.hasOption(3) ? (r.hasOption(4) ? DMindexOptionRecreate : DMindexOptionRebuild)
                                                   : DMindexOptionKeep;
            e = DXMreorganiseSlot(file, slot, mode, r.library, indexOption, false);
        }
        // A slot without a file class does not stop the others, but it makes the flag of a real
        // reorganisation false.
        if (e == slotSkipped) {
            s.skipped = true;
            continue;
        }
        if (e)
            return e;
        s.worked = true;
    }
    return 0;
}

// Option 2 asks for the structure, 3 for the records and 4 for the indexes. Records and indexes
// need slots, so with an empty list only the structure can be checked.
int checkSlots(const DXMslotRequest& r, DMfileRef* file, const DXMslotList& list, runState& s)
{
    const bool structure = r.hasOption(2);
    const bool records = r.hasOption(3) && !list.empty();
    const bool indexes = r.hasOption(4) && !list.empty();
    if (!structure && !records && !indexes) {
        s.clean = true;
        return 0;
    }
    int e = DMdbCheck(file, list.slots(), structure, records, indexes, r.hasOption(1));
    // DMdbCheck answers 0 for no problems and 1 for problems found, so 1 must not be returned as
    // an error; it becomes clean = false.
    if (e != 0 && e != 1)
        return e;
    s.clean = e == 0;
    s.worked = true;
    return 0;
}

int runOn(const DXMslotRequest& r, DMfileRef* file, const DXMslotList& list, const str255& newName, runState& s)
{
    switch (r.command) {
    case DXMcmdDeleteSlots: s.worked = true; return deleteSlots(file, list);
    // front() needs a list that is not empty; slotCommandOn returns before this when a rename has
    // found no slot.
    case DXMcmdRenameSlot: s.worked = true; return DMdbRenameSlot(file, list.slots().front(), newName);
    case DXMcmdReorganise:
    case DXMcmdReorganiseFully: return reorganiseSlots(r, file, list, s);
    case DXMcmdEmptyIndexes:
    case DXMcmdRebuildIndexes:
        for (int32_t slot : list.slots())
            if (int e = r.command == DXMcmdEmptyIndexes ? DMdbEmptyIndexes(file, slot) : DMdbRebuildIndexes(file, slot))
                return e;
        s.worked = true;
        return 0;
    case DXMcmdCheckSlots: return checkSlots(r, file, list, s);
    default: return 0;
    }
}

// One data file of a slot command: 0, endedQuietly, or the error.
int slotCommandOn(const DXMslotRequest& r, DMfileRef* file, const std::vector<str255>& names, const str255& newName,
                  runState& s)
{
    DXMslotList list;
    if (int e = collectSlots(r, file, names, list))
        return e;
    // When names are left out, slots are gathered from the current data file alone. For the other
    // data files the list stays empty.
    if (names.empty() && file == r.current)
        everySlotWithClass(r, file, list);
    // A slot check goes on with an empty list, as it may still have the structure to check.
    if (list.empty() && r.command != DXMcmdCheckSlots)
        return 0;
    // Taken after the list is known, so a data file that the names do not touch cannot fail the
    // command for lack of exclusive use. The guard lives until this function returns, and so
    // covers the work in runOn.
    DMexclusiveGuard work;
    if (work.take(file->file) != 0)
        return quietFailure(DXMerrNotExclusive);
    int e = runOn(r, file, list, newName, s);
    return e == slotSkipped ? 0 : e;
}

// The cast is unchecked: the library passed in must really be a tqappfile.
tqappfile* appLibrary(libfile* library) { return static_cast<tqappfile*>(library); }

}  // namespace

// Keeps the order of first adding, and a repeated number changes nothing. Room grows by 1000 at a
// time: the first add reserves for at least 1000 slots.
void DXMslotList::add(int32_t slot)
{
    if (std::find(slots_.begin(), slots_.end(), slot) == slots_.end()) {
        if (slots_.size() == slots_.capacity())
            slots_.reserve(slots_.size() + 1000);
        slots_.push_back(slot);
    }
}

// Parses the names once, then applies them to the open data files in turn. A quiet failure or an
// error ends the loop, so later data files are not worked on and the flag stays false.
int DXMrunSlotCommand(const DXMslotRequest& r, bool& flag)
{
    flag = false;
    str255 newName;
    std::vector<str255> names = namesOf(r, newName);
    if (r.command == DXMcmdRenameSlot && newName.isEmpty())
        return DXMerrNoNewName;
    if (names.empty() &&
        isCommand(r.command, {DXMcmdDeleteSlots, DXMcmdRenameSlot, DXMcmdEmptyIndexes, DXMcmdRebuildIndexes}))
        return DXMerrUnknownName;
    runState s;
    for (DMfileRef* file = nullptr; (file = DMnextOpenFile(file, false));) {
        int e = slotCommandOn(r, file, names, newName, s);
        if (e == endedQuietly)
            return 0;
        if (e)
            return DMreportError(e);
    }
    // What the flag says depends on the command. For a reorganisation with option 1 it is true
    // when some slot is due; without it, true when none was skipped, even if there was no slot to
    // work on.
    if (r.command == DXMcmdReorganise || r.command == DXMcmdReorganiseFully)
        flag = r.hasOption(1) ? s.due : !s.skipped;
    else if (r.command == DXMcmdCheckSlots)
        flag = s.clean;
    else
        flag = s.worked;
    return 0;
}

// The given library wins when two libraries have a file class of the same name. When nothing is
// found, the outputs are null and 0.
bool DXMfindFileClass(libfile* library, const strxxx& slotName, libfile*& outLibrary, int32_t& outClass)
{
    outLibrary = nullptr;
    outClass = 0;
    auto tryOne = [&](libfile* lib) {
        int32_t number = 0;
        int kind = 0;
        // The order matters: the name lookup fills number and kind, which the later tests read.
        if (!lib || !lib->findClassByName(slotName, number, kind, true, true) || kind != LIBkindFile)
            return false;
        if (static_cast<tqappfile*>(lib)->getFileClassNumber(number) < 1)
            return false;
        outLibrary = lib;
        outClass = number;
        return true;
    };
    if (library && APPlibIsOpen(library) && tryOne(library))
        return true;
    // The given library is passed over here because it has had its turn above.
    for (libfile* lib = nullptr; APPlibNext(lib, false, nullptr);)
        if (lib != library && tryOne(lib))
            return true;
    return false;
}

// The definition of the slot's file class (the caller frees it); null when there is none.
static recdef* fileClassDefinition(DMfileRef* file, int32_t slot, libfile* library)
{
    str255 name;
    DMdbSlotName(file, slot, name);
    libfile* lib = nullptr;
    int32_t cls = 0;
    if (name.isEmpty() || !DXMfindFileClass(library, name, lib, cls))
        return nullptr;
    return LIBgetRecordDefinition(appLibrary(lib), cls);
}

// Changes nothing in the slot. Both answers are false when the slot is skipped or the comparison
// fails, and no event is sent then.
int DXMcheckSlot(bool quiet, DMfileRef* file, int32_t slot, libfile* library, bool& fullDue, bool& lighterDue)
{
    fullDue = lighterDue = false;
    recdef* def = fileClassDefinition(file, slot, library);
    if (!def)
        return slotSkipped;
    DMslotComparison cmp;
    int e = DMdbCompareSlot(file, slot, *def, cmp);
    // The definition belongs to this function, so it is freed before the error test and no return
    // path leaks it.
    RECDEFdelete(def);
    if (e)
        return e;
    // The two answers are independent: a category of 4 or more makes the full reorganisation due,
    // and a changed definition the lighter one.
    fullDue = cmp.category >= 4;
    lighterDue = cmp.definitionChanged;
    if (!quiet)
        DXMnotifyCheckReorg(file);
    return 0;
}

int DXMreorganiseSlot(DMfileRef* file, int32_t slot, int mode, libfile* library, int indexOption, bool ask)
{
    recdef* def = fileClassDefinition(file, slot, library);
    if (!def) {
        if (!ask)
            return slotSkipped;
        str255 question, name;
        RESloadStringConv(DXMtextNoFileClass, question, STRtagInternal);
        DMdbSlotName(file, slot, name);
        question.concat(name);
        // Nothing is reorganised on either answer, as there is no definition to work from. Yes
        // gives 0 and lets the caller go on; No gives 1.
        return MSGnoYesIcon(question, MSGiconQuestion) ? 0 : slotSkipped;
    }
    int e = DMdbReorganiseSlot(file, slot, *def, mode, indexOption);
    RECDEFdelete(def);
    // Sent after a failure as well as after a success.
    DXMnotifyCheckReorg(file);
    // Wraps the engine's error in a text of its own, keeping the number with it. An error that is
    // already composed passes through, so its text is not wrapped twice. Results below 100 pass
    // through too.
    if (e >= 100 && e != DXMerrComposed && e != DXMerrReadOnly) {
        str255 text, detail;
        RESloadStringConv(DXMtextReorganiseFailed, text, STRtagInternal);
        ERRgetText(e, nullptr, detail);
        text.concat(detail);
        ERRsetComposed(text, e);
        return DXMerrComposed;
    }
    return e;
}

void DXMnotifyCheckReorg(DMfileRef* file)
{
    // Reads the file's data only while it is open; otherwise the event goes out with a null item.
    void* item = DMisOpenFile(file) ? DMdataFileItem(file->file) : nullptr;
    BASEsendIdeEvent("$v4_checkreorg", nullptr, nullptr, item, nullptr, nullptr, nullptr, nullptr, 9);
}

// A data file that is not open gives 0 with a false flag, so a false flag does not by itself mean
// that problems were found.
int DXMcheckStructure(DMfileRef* file, bool repair, bool& flag)
{
    flag = false;
    if (!DMisOpenFile(file))
        return 0;
    // The records and indexes of every slot are checked with the structure: a check of the
    // structure alone answered that nothing was left to repair while an index no longer matched
    // its records, and the next search through it failed.
    std::vector<int32_t> slots;
    for (int32_t slot = 0; DMdbSlotLookup(file, slot) && slot;) {
        DIRclassInfo info;
        if (DMdbSlotInfo(file, slot, info) == 0 && !info.system)
            slots.push_back(slot);
    }
    int e = DMdbCheck(file, slots, true, true, true, false);
    if (e != 0 && e != 1)
        return e;
    if (e == 1 && repair) {
        if (int r = DXMrepairDataFile(file))
            return r;
        // After a repair the answer comes from the check log, not from a second check: 1 while
        // pending lines remain, else 0.
        e = DXMhasPending(file->file) ? 1 : 0;
    }
    flag = e == 0;
    return 0;
}

// The flag means opposite things. Without repair it is true when something is pending; with
// repair, when nothing is left. With one pending data file, asking gives true, and a repair that
// clears it gives true again.
int DXMrepairPending(bool repair, bool& flag)
{
    bool anyPending = false;
    for (DMfileRef* file = nullptr; (file = DMnextOpenFile(file, false));) {
        if (!DXMhasPending(file->file))
            continue;
        if (!repair) {
            anyPending = true;
            continue;
        }
        // The first failing repair ends the loop with a false flag. Data files after it are left
        // alone.
        if (int e = DXMrepairDataFile(file)) {
            flag = false;
            return e;
        }
        // Asked again after the repair, since a repair that returns 0 may still leave pending
        // lines.
        anyPending = anyPending || DXMhasPending(file->file);
    }
    flag = repair ? !anyPending : anyPending;
    return 0;
}
