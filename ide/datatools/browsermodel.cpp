// The shared pieces of the data file browser. See browsermodel.h.
#include "ide/datatools/browsermodel.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/errors.h"
#include "core/texts.h"
#include "datafile/directory.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/maintops.h"
#include "datafile/threadctx.h"
#include "ide/datatools/checklogwindow.h"
#include "ide/datatools/datamaint.h"
#include "ide/idenums.h"
#include "library/datafiles.h"
#include "library/libfile.h"
#include "notation/datafileitems.h"
#include "os/pathmap.h"
#include "print/textprint.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/filechoice.h"
#include "windows/messageboxes.h"
#include "windows/working.h"

namespace {

constexpr int cmdReorganise = DXMbrowseReorganise;
constexpr int cmdCheck = DXMbrowseCheckSlots;
constexpr int cmdCheckRepair = DXMbrowseCheckRepair;
constexpr int cmdReorganiseFull = DXMbrowseReorganiseFully;
constexpr int cmdReorganiseForced = DXMbrowseReorganiseForced;
// The engine's reorganisation modes of the three commands: as due, fully, fully even when nothing
// is due.
constexpr int modeAsDue = 3, modeFully = 2, modeForced = 6;

str255 internal(const std::string& s) { return str255(s.c_str(), STRtagInternal); }

// Compares the bytes of two copies brought to the same character set, so case counts. The lengths
// are compared first, which keeps std::equal from reading past the shorter text.
bool sameText(const strxxx& a, const strxxx& b)
{
    str255 x(a), y(b);
    x.convertCharset(STRtagInternal);
    y.convertCharset(STRtagInternal);
    return x.length() == y.length() && std::equal(x.chars(), x.chars() + x.length(), y.chars());
}

}  // namespace

// Writes the set bits as runs counted from 1: mask 0x17 has bits 0, 1, 2 and 4 set and gives "1-3
// 5". A mask of 0 gives an empty text.
void DXMmaskToText(uint32_t mask, strxxx& out)
{
    std::string text;
    for (int bit = 0; bit < 32;) {
        if (!((mask >> bit) & 1)) {
            ++bit;
            continue;
        }
        int last = bit;
        while (last + 1 < 32 && ((mask >> (last + 1)) & 1))
            ++last;
        if (!text.empty())
            text += ' ';
        text += std::to_string(bit + 1);
        if (last > bit)
            text += "-" + std::to_string(last + 1);
        bit = last + 1;
    }
    out.set(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), STRtagInternal);
}

// An edited text that matches the old name after trimming returns 0 without a rename, so added
// blanks alone change nothing.
int DXMrenameSlotLine(DMfileRef* file, int32_t slot, const strxxx& edited)
{
    str255 name(edited), old;
    name.convertCharset(STRtagInternal);
    name.trim(true, true);
    DMdbSlotName(file, slot, old);
    if (sameText(name, old))
        return 0;
    if (name.isEmpty())
        return DXMerrRenameEmpty;
    int32_t other = 0;
    // A lookup that leads back to this same slot does not make the name taken.
    if (DMdbSlotByName(file, name, other) && other > 0 && other != slot)
        return DXMerrRenameTaken;
    return DMdbRenameSlot(file, slot, name);
}

// Takes exclusive use, asks the engine whether the slots may go, asks the user, then deletes. An
// empty selection and a No both return 0, so the result alone does not tell that anything was
// deleted.
int DXMdeleteSlots(DMfileRef* file, const std::vector<int32_t>& slots)
{
    if (slots.empty())
        return 0;
    DMexclusiveGuard work;
    // The open test must come first, since file->file is read right after it.
    if (!DMisOpenFile(file) || work.take(file->file) != 0)
        return DXMerrNotExclusive;
    // Filled by the check: the slot that cannot go and the slot in its way, named in this order in
    // the message.
    int32_t blocked = 0, by = 0;
    int e = DMdbCheckSlotsDeletable(file, slots.data(), int(slots.size()), blocked, by);
    if (e == DXMerrBlockedByConnection) {
        str255 text, name;
        RESloadStringConv(DXMtextDeleteBlocked, text, STRtagInternal);
        DMdbSlotName(file, blocked, name);
        text.concat(name);
        text.concat(internal(", "));
        DMdbSlotName(file, by, name);
        text.concat(name);
        // The finished text is stored with the engine's error number, while the caller gets
        // DXMerrComposed in its place.
        ERRsetComposed(text, e);
        return DXMerrComposed;
    }
    if (e)
        return e;
    str255 question;
    RESloadStringConv(DXMtextDeleteCount, question, STRtagInternal);
    question.insertstr(internal(std::to_string(slots.size())));
    if (!MSGnoYesIcon(question, MSGiconQuestion))
        return 0;
    return DMdbDeleteSlots(file, slots.data(), int(slots.size()));
}

namespace {

// Question 12520 with the text that names what is repaired ("$" the count where it has one).
bool askRepair(int what, std::size_t count)
{
    str255 question, part;
    RESloadStringConv(DXMtextRepairQuestion, question, STRtagInternal);
    RESloadStringConv(what, part, STRtagInternal);
    // The count goes into the part before the part goes into the question, so it cannot land in a
    // placeholder of the question itself.
    part.insertstr(internal(std::to_string(count)));
    question.insertstr(part);
    return MSGnoYesIcon(question, MSGiconQuestion);
}

// Each selected slot reorganised in turn under the working message; the first error stops.
int reorganiseSlots(DMfileRef* file, const std::vector<int32_t>& slots, int mode, int indexOption)
{
    // Opens a working message only when none is active and closes only its own, so a caller's
    // message stays up.
    const bool opened = !PRGisActive() && PRGopenTextNumber(DXMtextWorkingReorganise);
    int e = 0;
    for (int32_t slot : slots)
        if ((e = DXMreorganiseSlot(file, slot, mode, nullptr, indexOption, false)) != 0)
            break;
    if (opened)
        PRGclose();
    // A result of 1 stops the loop like any other non-zero value but is not passed on as an error.
    return e == 1 ? 0 : e;
}

}  // namespace

// Runs one slot command: the selection is checked, exclusive use taken, file classes looked for
// where needed, the user asked where needed, and then the engine is called. Refusals by the user
// return 0, as does a file that is not open.
int DXMslotCommand(DMfileRef* file, int command, const std::vector<int32_t>& slots, int indexOption)
{
    if (!DMisOpenFile(file))
        return 0;
    const DXMbrowserLevels levels;
    bool structureOnly = false;
    if (int e = levels.slotCommandStart(command, int(slots.size()), structureOnly))
        return e;
    DMexclusiveGuard work;
    if (work.take(file->file) != 0)
        return DXMerrNotExclusive;
    const bool reorganises = command == cmdReorganise || command == cmdReorganiseFull || command == cmdReorganiseForced;
    // Every slot is looked at before the first is reorganised, so one slot without a file class
    // stops the command with nothing changed. The message is shown here, hence the 0.
    if (reorganises)
        for (int32_t slot : slots) {
            str255 name;
            DMdbSlotName(file, slot, name);
            libfile* library = nullptr;
            int32_t number = 0;
            if (!DXMfindFileClass(nullptr, name, library, number)) {
                MSGokText(DXMtextNeedsFileClass, false);
                return 0;
            }
        }
    switch (command) {
    // Reorganising as due starts without a question; the two full forms ask first.
    case cmdReorganise: return reorganiseSlots(file, slots, modeAsDue, indexOption);
    case cmdReorganiseFull:
        return askRepair(DXMtextRepairFully, slots.size()) ? reorganiseSlots(file, slots, modeFully, indexOption) : 0;
    case cmdReorganiseForced:
        return askRepair(DXMtextRepairForced, slots.size()) ? reorganiseSlots(file, slots, modeForced, indexOption)
                                                            : 0;
    case cmdCheck:
    case cmdCheckRepair: {
        const bool repair = command == cmdCheckRepair;
        if (repair) {
            if (!askRepair(DXMtextRepairSlots, slots.size()))
                return 0;
        } else {
            str255 question;
            RESloadStringConv(structureOnly ? DXMtextCheckStructureOnly : DXMtextCheckSlots, question, STRtagInternal);
            if (!structureOnly)
                question.insertstr(internal(std::to_string(slots.size())));
            if (!MSGnoYesIcon(question, MSGiconQuestion))
                return 0;
        }
        DXMopenLogWindow(false);
        // With no slot the engine checks the structure alone.
        const int e = DMdbCheck(file, slots, true, true, true, repair);
        return e == 1 ? 0 : e;
    }
    default: return 0;
    }
}

int DXMrepairStructure(DMfileRef* file)
{
    if (!DMisOpenFile(file))
        return 0;
    if (DMisFileReadOnly(file))
        return DXMerrReadOnly;
    str255 question, name;
    RESloadStringConv(DXMtextRepairStructure, question, STRtagInternal);
    DMdataFileName(file, name);
    name.convertCharset(STRtagInternal);
    question.insertstr(name);
    if (!MSGnoYesIcon(question, MSGiconQuestion))
        return 0;
    const bool opened = !PRGisActive() && PRGopenTextNumber(DXMtextRepairingStructure);
    bool clean = false;
    const int e = DXMcheckStructure(file, true, clean);
    if (opened)
        PRGclose();
    if (e)
        return e;
    // The clean flag chooses what the user sees: a closing message, or the log window.
    if (clean)
        MSGokText(DXMtextStructureRepaired, false);
    else
        DXMopenLogWindow(false);
    return 0;
}

// The levels are 0 for the list of files, 1 for one file's two groups and 2 for the slots of a
// group. A step that does not apply returns false and leaves the state as it was: a closed file at
// level 0, a group other than 1 or 2 at level 1, or any call at level 2.
bool DXMbrowserLevels::down(DMfileRef* file, int group)
{
    if (level_ == 0) {
        if (!DMisOpenFile(file))
            return false;
        file_ = file;
        level_ = 1;
        return true;
    }
    if (level_ == 1 && (group == 1 || group == 2)) {
        group_ = group;
        level_ = 2;
        return true;
    }
    return false;
}

void DXMbrowserLevels::up()
{
    if (level_ > 0)
        --level_;
    if (level_ == 0)
        file_ = nullptr;
}

void DXMbrowserLevels::fileClosed(DMfileRef* file)
{
    // Closing the file being browsed sends the browser back to the list and drops the pointer,
    // which would otherwise lead to a closed file. Other files do not matter.
    if (level_ > 0 && file == file_) {
        level_ = 0;
        file_ = nullptr;
    }
}

void DXMbrowserLevels::title(strxxx& out) const
{
    if (level_ == 0 || !DMisOpenFile(file_)) {
        RESloadStringConv(DXMtextBrowserTitle, out, STRtagInternal);
        return;
    }
    str255 name = file_->text1, text;
    // A data file opened without a name of its own goes by its file's name.
    if (name.isEmpty())
        DMfileText(file_, name, false);
    name.convertCharset(STRtagInternal);
    RESloadStringConv(DXMtextBrowserFileTitle, text, STRtagInternal);
    text.insertstr(name);
    if (DMisFileReadOnly(file_)) {
        str255 readOnly;
        RESloadStringConv(DXMtextReadOnlyTitle, readOnly, STRtagInternal);
        text.concat(readOnly);
    }
    out = text;
}

bool DXMbrowserLevels::slotCommandsEnabled() const
{
    // group_ keeps its value after up, so the level has to be tested with it.
    return level_ == 2 && group_ == 1 && DMisOpenFile(file_) && !DMisFileReadOnly(file_);
}

int DXMbrowserLevels::slotCommandStart(int command, int selected, bool& checkStructureOnly) const
{
    checkStructureOnly = false;
    // Any selection is enough to start. Without one, the plain check turns into a check of the
    // structure, while the reorganising and repairing commands are refused.
    if (selected > 0)
        return 0;
    if (command == cmdCheck) {
        checkStructureOnly = true;
        return 0;
    }
    if (command == cmdReorganise || command == cmdCheckRepair || command == cmdReorganiseFull ||
        command == cmdReorganiseForced)
        return DXMerrNoSlotSelected;
    return 0;
}

const std::vector<DXMslotLine>& DXMslotRecord::group(int group)
{
    // Slots are read on the first request and kept. A number other than 2 means the first group.
    // The reference leads into this record and must not outlive it.
    if (!filled_)
        fill();
    return groups_[group == 2 ? 1 : 0];
}

void DXMslotRecord::fill()
{
    groups_[0].clear();
    groups_[1].clear();
    // Set before the open test, so a closed file counts as filled with nothing and is not tried
    // again.
    filled_ = true;
    if (!DMisOpenFile(file_))
        return;
    // The engine gives the slots in the order of their names.
    for (int32_t slot = 0; DMdbSlotLookup(file_, slot) && slot > 0;) {
        // The lookup moves slot on from 0 to the next one; a false result or a slot of 0 or less
        // ends the walk.
        DXMslotLine line;
        const bool second = DMdbSlotFlag(file_, slot);
        line.icon = second ? DXMiconGroup2Slot : DXMiconGroup1Slot;
        line.slot = slot;
        DMdbSlotName(file_, slot, line.name);
        line.name.convertCharset(STRtagInternal);
        // The file class of the slot in an open library, and whether a reorganisation is due.
        libfile* library = nullptr;
        // Slots of the second group are not matched to a file class, so their library stays empty
        // and their status keeps its default.
        if (!second && DXMfindFileClass(nullptr, line.name, library, line.fileClass) && library) {
            line.library = library->internalName;
            line.library.convertCharset(STRtagInternal);
            bool full = false, lighter = false;
            // A failed check leaves the status alone. With only full set the line gets
            // DXMstatusFull, with both set DXMstatusBoth.
            if (DXMcheckSlot(true, file_, slot, library, full, lighter) == 0)
                line.status = full && lighter ? DXMstatusBoth : full ? DXMstatusFull : lighter ? DXMstatusLighter : 0;
            // The status shares the icon value, in the bits from DXMstatusShift up; a status of 0
            // changes nothing.
            line.icon |= uint32_t(line.status) << DXMstatusShift;
        }
        groups_[second ? 1 : 0].push_back(std::move(line));
    }
}

// Builds the list anew but carries over the slot records of files that are still open, so slots
// already read are not read again. An empty previous list gives each file a new record, which
// reads its slots on first use.
std::vector<DXMfileLine> DXMbuildFileList(const std::vector<DXMfileLine>& previous)
{
    std::vector<DXMfileLine> lines;
    auto* current = static_cast<DMfileRef*>(DMgetCurrentDataFile());
    for (DMfileRef* file = nullptr; (file = DMnextOpenFile(file, false));) {
        DXMfileLine line;
        if (file == current)
            line.icon |= DXMcurrentFileBit;
        line.name = file->text1;
        // A data file opened without a name of its own goes by its file's name.
        if (line.name.isEmpty())
            DMfileText(file, line.name, false);
        line.name.convertCharset(STRtagInternal);
        DMfileText(file, line.fullName, true);
        line.fullName.convertCharset(STRtagInternal);
        for (const DXMfileLine& old : previous)
            if (old.record && old.record->file() == file)
                line.record = old.record;
        if (!line.record)
            line.record = std::make_shared<DXMslotRecord>(file);
        lines.push_back(std::move(line));
    }
    const auto text = [](str255 s) { return std::string(s.cstring(STRtagInternal), size_t(s.length())); };
    // A stable sort by bytes: case counts, and files of the same name keep the engine's order.
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const DXMfileLine& a, const DXMfileLine& b) { return text(a.name) < text(b.name); });
    return lines;
}

// A slot with 5 columns, 120 records, an average size of 80, a longest of 200 and 3 blocks ends in
// "  5  120  80  200  3" and then kTrue or kFalse. When the engine gives no information, the line
// stops after the library.
std::string DXMslotLineText(DMfileRef* file, const DXMslotLine& line)
{
    const auto text = [](str255 s) { return std::string(s.cstring(STRtagInternal), size_t(s.length())); };
    std::string out = text(line.name);
    out += "  ";
    out += line.library.isEmpty() ? std::string("-") : text(line.library);
    DIRclassInfo info;
    if (DMdbSlotInfo(file, line.slot, info) == 0) {
        for (int64_t n : {int64_t(info.columns), int64_t(info.records), int64_t(info.averageSize),
                          int64_t(info.longestSize), int64_t(info.blocks)})
            out += "  " + std::to_string(n);
        out += info.uniqueLocks ? "  kTrue" : "  kFalse";
    }
    return out;
}

void DXMstatusText(int level, int count, strxxx& out)
{
    out.set("", STRtagInternal);
    if (level == 1)
        return;
    const bool files = level == 0;
    // The singular texts get no number; 0 uses the plural text like any count but 1.
    RESloadStringConv(count == 1 ? (files ? DXMtextOneFile : DXMtextOneSlot) : (files ? DXMtextFiles : DXMtextSlots),
                      out, STRtagInternal);
    if (count != 1)
        out.insertstr(internal(std::to_string(count)));
}

bool DXMbrowserCommandShown(const DXMbrowserState& state, int command)
{
    if (!state.restricted)
        return true;
    return command != DXMbrowseCloseFile && command != DXMbrowseMakeCurrent && command != DXMbrowseSegments &&
           command != DXMbrowseRepairStructure && command != DXMbrowseOpenFile && command != DXMbrowseCreateFile &&
           command != DXMbrowseDeleteSlots && command != DXMbrowseToggleUnique && command != DXMbrowseSelectCurrentOnly;
}

bool DXMbrowserCommandEnabled(const DXMbrowserState& state, int command)
{
    if (!DXMbrowserCommandShown(state, command))
        return false;
    switch (command) {
    case DXMbrowseUp: return state.level > 0;
    case DXMbrowseDown: return state.level < 2 && state.filesOpen;
    case DXMbrowsePrint: return state.level == 2 && state.filesOpen;
    case DXMbrowseRefresh: return true;
    case DXMbrowseCheckLog:
    case DXMbrowseStyleDetails:
    case DXMbrowseStyleNames:
    case DXMbrowseStyleIcons:
    case DXMbrowseSaveSettings:
    case DXMbrowseToolbar:
    case DXMbrowseField2:
    case DXMbrowseStatusLine:
    case DXMbrowseOpenFile:
    case DXMbrowseCreateFile:
    case DXMbrowseIndexKeep:
    case DXMbrowseIndexRebuild:
    case DXMbrowseIndexRecreate: return true;
    case DXMbrowseCloseFile:
    // The current data file can be neither closed nor made current again from here.
    case DXMbrowseMakeCurrent: return state.filesOpen && !state.chosenIsCurrent;
    case DXMbrowseSegments:
    case DXMbrowseCheckStructure: return state.filesOpen;
    case DXMbrowseRepairStructure: return state.filesOpen && !state.readOnly;
    case DXMbrowseReorganise:
    case DXMbrowseReorganiseFully:
    case DXMbrowseReorganiseForced:
        return state.reorganisable && state.level == 2 && state.group == 1 && state.filesOpen && !state.readOnly;
    case DXMbrowseDeleteSlots:
    case DXMbrowseToggleUnique:
    case DXMbrowseSelectCurrentOnly:
    case DXMbrowseCheckSlots:
    case DXMbrowseCheckRepair: return state.level == 2 && state.group == 1 && state.filesOpen && !state.readOnly;
    default: return command >= DXMbrowseRecentFirst && command <= DXMbrowseRecentLast;
    }
}

bool DXMbrowserCommandChecked(const DXMbrowserState& state, int command)
{
    switch (command) {
    case DXMbrowseStyleDetails:
    case DXMbrowseStyleNames:
    // Relies on the three style commands and the three view styles being numbered consecutively in
    // the same order: the command one above DXMbrowseStyleDetails stands for the style one above
    // DXMviewDetails.
    case DXMbrowseStyleIcons: return state.viewStyle == command - DXMbrowseStyleDetails + DXMviewDetails;
    case DXMbrowseToolbar: return (state.panes & DXMpaneToolbar) != 0;
    case DXMbrowseField2: return (state.panes & DXMpaneField2) != 0;
    case DXMbrowseStatusLine: return (state.panes & DXMpaneStatus) != 0;
    default: return false;
    }
}

int32_t DXMlineMenuOf(const DXMbrowserState& state)
{
    if (state.level == 0 && state.filesOpen)
        return DXMmenuFileLine;
    if (state.level == 2 && state.group == 1)
        return DXMmenuSlotLine;
    // Every other place, such as the second group, has no line menu.
    return 0;
}

int DXMtoggleUnique(DMfileRef* file, const std::vector<int32_t>& slots)
{
    // Each slot is flipped on its own, so a mixed selection stays mixed. An error stops the loop,
    // and slots already flipped stay flipped.
    for (int32_t slot : slots) {
        DIRclassInfo info;
        if (int e = DMdbSlotInfo(file, slot, info))
            return e;
        if (int e = DMdbSetSlotUnique(file, slot, !info.uniqueLocks))
            return e;
    }
    return 0;
}

int DXMindexOptionOfCommand(int command)
{
    switch (command) {
    case DXMbrowseIndexKeep: return DMindexOptionKeep;
    case DXMbrowseIndexRebuild: return DMindexOptionRebuild;
    case DXMbrowseIndexRecreate: return DMindexOptionRecreate;
    default: return -1;
    }
}

int DXMcommandOfIndexOption(int option)
{
    switch (option) {
    case DMindexOptionRebuild: return DXMbrowseIndexRebuild;
    case DMindexOptionRecreate: return DXMbrowseIndexRecreate;
    // An unknown option becomes the keep command; DXMreadBrowserSettings relies on this.
    default: return DXMbrowseIndexKeep;
    }
}

bool DXMrecentDataFile(int n, strxxx& name, strxxx& path)
{
    const CFGrecentList& r = CFGrecentDataFiles;
    // n counts from 0, and endCommand is one past the last: a firstCommand of 100 and an
    // endCommand of 110 would allow 0 to 9.
    if (n < 0 || n >= r.endCommand - r.firstCommand)
        return false;
    const str255 none("", STRtagInternal);
    CFGgetText(r.group, r.firstNameKey + n, name, none);
    CFGgetText(r.group, r.firstPathKey + n, path, none);
    return name.length() > 0 && path.length() > 0;
}

namespace {

std::filesystem::path comparablePath(const strxxx& text)
{
    str255 t(text);
    t.convertCharset(STRtagInternal);
    std::error_code ec;
    const std::filesystem::path p(os::resolvePath(std::string(t.cstring(STRtagInternal), size_t(t.length()))));
    // weakly_canonical also accepts a path whose last parts do not exist, so a missing file can
    // still be compared. On an error the path is tidied by its text alone.
    const auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
    return ec ? p.lexically_normal() : canonical;
}

// The open data file held in the file at path, or none.
DMfileRef* openFileAt(const strxxx& path)
{
    const std::filesystem::path wanted = comparablePath(path);
    for (DMfileRef* f = nullptr; APPnextDataFile(f) && f;) {
        str255 full;
        DMfileText(f, full, true);
        if (comparablePath(full) == wanted)
            return f;
    }
    return nullptr;
}

}  // namespace

int DXMopenDataFileCommand(int command, DMfileRef*& out)
{
    // Stays null after a cancelled choice or an empty recent entry, which also return 0; callers
    // must look at out as well as the result.
    out = nullptr;
    const bool create = command == DXMbrowseCreateFile;
    str255 path, name;
    if (command == DXMbrowseOpenFile || create) {
        if (!WINchooseDataFile(str255("", STRtagInternal), create, path))
            return 0;
    } else if (!DXMrecentDataFile(command - DXMbrowseRecentFirst, name, path)) {
        return 0;
    }
    const int e = DXMopenDataFileAt(path, create, out);
    // This applies to recent files alone, and the entry goes only when the file is not found; one
    // that exists but fails to open keeps its place.
    if (e && !create && command >= DXMbrowseRecentFirst && command <= DXMbrowseRecentLast) {
        // A recent file that is gone would fail every time: it leaves the list.
        std::error_code ec;
        path.convertCharset(STRtagInternal);
        path.trim(true, true);
        if (!std::filesystem::exists(os::resolvePath(std::string(path.cstring(STRtagInternal), size_t(path.length()))), ec))
            DXMforgetRecentDataFile(command - DXMbrowseRecentFirst);
    }
    return e;
}

int DXMopenDataFileAt(const strxxx& file, bool create, DMfileRef*& out)
{
    out = nullptr;
    str255 path(file);
    path.convertCharset(STRtagInternal);
    path.trim(true, true);
    if (path.isEmpty())
        return 0;
    // A file already open is handed back as it is, even with create set, and the recent list is
    // left as it was.
    if (DMfileRef* open = openFileAt(path)) {
        out = open;
        return 0;
    }
    APPdataFileArgs args;
    args.create = create;
    args.interactive = true;
    if (const int e = APPopenDataFile(out, path, FILEfolder(), args)) {
        out = nullptr;
        return e;
    }
    // The open puts only the design task's files on the list; the browser also serves a running
    // application's, which the developer opened by hand all the same. Adding it again only keeps
    // it at the top.
    str255 full;
    DMfileText(out, full, true);
    const CFGrecentList& r = CFGrecentDataFiles;
    CFGrecentAdd(out->text1, full, r.group, r.firstPathKey, r.firstNameKey, r.firstCommand, r.endCommand);
    return 0;
}

DXMreorganiseState DXMreorganiseStateOf(DMfileRef* file, const std::vector<int32_t>& slots)
{
    DXMreorganiseState out;
    out.reorganisable = file && !slots.empty();
    for (int32_t slot : slots) {
        bool full = false, lighter = false;
        const int e = DXMcheckSlot(true, file, slot, nullptr, full, lighter);
        // A result of 1 for any slot rules out the whole selection, while the due flags add up
        // over the slots whose check succeeded.
        if (e == 1)
            out.reorganisable = false;
        out.fullDue = out.fullDue || (e == 0 && full);
        out.lighterDue = out.lighterDue || (e == 0 && lighter);
    }
    return out;
}

void DXMforgetRecentDataFile(int n) { CFGrecentRemove(CFGrecentDataFiles, n); }

DXMbrowserSettings DXMreadBrowserSettings()
{
    DXMbrowserSettings s;
    int32_t value = 0;
    CFGget(DXMsettingsGroup, DXMsetViewStyle, value, DXMviewDetails);
    // Stored values may be out of range: an unknown style falls back to the details view, and
    // unknown pane bits are masked off below.
    s.viewStyle = value >= DXMviewDetails && value <= DXMviewIcons ? int(value) : DXMviewDetails;
    CFGget(DXMsettingsGroup, DXMsetPanes, value, DXMpaneAll);
    s.panes = int(value & DXMpaneAll);
    CFGget(DXMsettingsGroup, DXMsetIndexOption, value, 0);
    // The round trip through the command turns an unknown stored number into the keep option.
    s.indexOption = DXMindexOptionOfCommand(DXMcommandOfIndexOption(int(value)));
    for (int layout = 0; layout < 3; ++layout) {
        // Room for ten widths, so no entry of DXMlayoutColumns may be larger.
        int32_t widths[10] = {};
        const int n = DXMlayoutColumns[layout];
        // A layout's widths are taken whole or not at all: one value below 0 or above 30000 leaves
        // the layout without stored widths.
        if (CFGgetShortList(DXMsettingsGroup, DXMsetWidthsFirst + layout, widths, n) &&
            std::all_of(widths, widths + n, [](int32_t w) { return w >= 0 && w <= 30000; }))
            s.widths[layout].assign(widths, widths + n);
    }
    CFGgetRect(DXMsettingsGroup, s.rect);
    return s;
}

void DXMsaveBrowserSettings(const DXMbrowserSettings& s)
{
    CFGsetValue(DXMsettingsGroup, DXMsetViewStyle, s.viewStyle);
    CFGsetValue(DXMsettingsGroup, DXMsetPanes, s.panes & DXMpaneAll);
    CFGsetValue(DXMsettingsGroup, DXMsetIndexOption, s.indexOption);
    // A layout with a wrong number of widths is not written, so its earlier stored widths remain.
    for (int layout = 0; layout < 3; ++layout)
        if (int(s.widths[layout].size()) == DXMlayoutColumns[layout])
            CFGsetShortList(DXMsettingsGroup, DXMsetWidthsFirst + layout, s.widths[layout].data(),
                            DXMlayoutColumns[layout]);
    if (s.rect.right > s.rect.left && s.rect.bottom > s.rect.top)
        CFGsetRect(DXMsettingsGroup, s.rect);
    CFGsave();
}

namespace {

void putText(qlist& list, int32_t row, int column, const std::string& text)
{
    str255 t;
    t.set(text.data(), int(std::min<size_t>(text.size(), 255)), STRtagInternal);
    fldvalbuf v;
    v.setChar(t, 0);
    list.putColVal(row, column, v);
}

std::string plainText(str255 s)
{
    s.convertCharset(STRtagInternal);
    return std::string(s.cstring(STRtagInternal), size_t(s.length()));
}

}  // namespace

std::unique_ptr<qlist> DXMslotPrintList(DMfileRef* file, int group)
{
    // Eight text columns closed by an fftEmpty entry: name, library, five figures and the
    // uniqueLocks flag. The column numbers below and the print format count on this order.
    static const LSTcolumnDesc columns[] = {
        {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0},
        {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    // Null means the list could not be made; a closed file gives an empty list.
    if (!list || !DMisOpenFile(file))
        return list;
    // A record of its own, so the slots are read afresh and not taken from the browser's lines.
    DXMslotRecord record(file);
    for (const DXMslotLine& line : record.group(group)) {
        int32_t row = 0;
        list->addRow(&row);
        putText(*list, row, 1, plainText(line.name));
        putText(*list, row, 2, plainText(line.library));
        DIRclassInfo info;
        // Without information columns 3 to 8 stay empty; otherwise the five figures fill 3 to 7 in
        // the order given.
        if (DMdbSlotInfo(file, line.slot, info) == 0) {
            int column = 3;
            for (int64_t n : {int64_t(info.columns), int64_t(info.records), int64_t(info.averageSize),
                              int64_t(info.longestSize), int64_t(info.blocks)})
                putText(*list, row, column++, std::to_string(n));
            putText(*list, row, 8, info.uniqueLocks ? "kTrue" : "kFalse");
        }
    }
    return list;
}

bool DXMprintSlots(DMfileRef* file, int group)
{
    std::unique_ptr<qlist> list = DXMslotPrintList(file, group);
    if (!list || list->rowCount() == 0)
        return false;
    str255 title;
    RESloadStringConv(DXMtextSlotsTitle, title, STRtagInternal);
    str255 name(file->text1);
    if (name.isEmpty())
        DMfileText(file, name, false);
    name.convertCharset(STRtagInternal);
    title.insertstr(name);
    const std::string headings = REStext(DXMtextSlotsHeadings);
    // The format has eight entries, one for each text column of DXMslotPrintList, so the two must
    // change together.
    return PRIprintListStrings(*list, title, headings, "8:M40,M34,R20,R20,R20,R20,R20,M18", false, false, false);
}

notationitem* DXMdragItem(DMfileRef* file, int32_t slot)
{
    if (!DMisOpenFile(file))
        return nullptr;
    // A slot of 0 or less stands for the data file itself.
    return slot > 0 ? NOTnewSlotItem(RECREF{}, file, slot, nullptr, 0) : NOTnewDataFileItem(RECREF{}, file, nullptr, 0);
}
