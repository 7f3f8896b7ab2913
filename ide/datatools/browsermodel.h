// ide/datatools/browsermodel: what the data file browser and the notation's data file and slot items share
// with the maintenance commands, without the browser's window: the segments text of a slot, the
// renaming of a slot with its checks, the deletion of slots with its checks and question, and the
// browser's levels with the commands each level allows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <string>

#include "core/config.h"
#include "core/strings.h"

class DMfileRef;
class notationitem;
class qlist;

// The numbers of the set bits of a mask, the lowest bit counting as 1, ascending and separated by
// blanks; a run of two or more set bits is written as its first number, "-" and its last.
void DXMmaskToText(uint32_t mask, strxxx& out);

// Renames a slot to the name edited in its line: 0 (nothing done when the name did not change),
// 14661 for an empty name, 14662 for the name of another slot, or the engine's error.
inline constexpr int DXMtextNoName = 14661, DXMtextNameTaken = 14662;
int DXMrenameSlotLine(DMfileRef* file, int32_t slot, const strxxx& edited);

// Deletes slots after the engine agreed and the user confirmed (text 14001 with the count):
// 0 (also when nothing was selected or the user said No), 1278 when the data file cannot be taken
// for exclusive work, 101 with the composed text (14015 and the two slots' names) when a
// connection blocks it, or the engine's error.
int DXMdeleteSlots(DMfileRef* file, const std::vector<int32_t>& slots);

// The browser's levels: 0 the open data files, 1 the two slot groups of one data file, 2 the
// slots of the chosen group.
class DXMbrowserLevels {
public:
    int level() const { return level_; }
    DMfileRef* file() const { return file_; }
    int group() const { return group_; }
    // Down a level: from 0 into a data file, from 1 into a group (1 or 2).
    bool down(DMfileRef* file, int group);
    void up();
    // A data file closed: a view of it returns to level 0.
    void fileClosed(DMfileRef* file);
    // The window's title: text 14665 at level 0, else 14666 with the data file's name and 14679
    // after it for a read-only data file.
    void title(strxxx& out) const;
    // The slot commands (reorganise, delete, unique flag, check) work only at level 2 in group 1
    // of a data file that may be written.
    bool slotCommandsEnabled() const;
    // A slot command's first step on the selection: 12502 for 1130, 1172, 1180 and 1181 without
    // a selection, 0 otherwise; checkStructureOnly is set for 1171 without one.
    int slotCommandStart(int command, int selected, bool& checkStructureOnly) const;

private:
    int level_ = 0;
    int group_ = 1;
    DMfileRef* file_ = nullptr;
};

// ---- the browser's lists
inline constexpr uint32_t DXMiconDataFile = 1662, DXMiconGroup = 1664;
inline constexpr uint32_t DXMiconGroup1Slot = 1661, DXMiconGroup2Slot = 1660;
// Set in a data file line's icon for the thread's current data file.
inline constexpr uint32_t DXMcurrentFileBit = 1u << 16;
inline constexpr int DXMtextGroup1 = 14663, DXMtextGroup2 = 14664;
inline constexpr int DXMtextOneFile = 14670, DXMtextFiles = 14671, DXMtextOneSlot = 14672, DXMtextSlots = 14673;

// One slot of a data file: its icon (by group, with its status), name and number, and the
// library and number of its file class (empty and 0 when no open library has one).
// A slot's reorganisation status (bits 16 to 18 of its icon): a full reorganisation due, a full
// and a lighter one, only a lighter one; the icons drawn over the line for each.
inline constexpr int DXMstatusFull = 1, DXMstatusBoth = 2, DXMstatusLighter = 3, DXMstatusShift = 16;
inline constexpr uint32_t DXMstatusIcons[4] = {0, 1656, 1657, 1658};
struct DXMslotLine {
    uint32_t icon = 0;
    int status = 0;
    str255 name;
    int32_t slot = 0;
    str255 library;
    int32_t fileClass = 0;
};

// The slots of one data file in their two groups: group 2 the slots whose flag in the slot table
// is set, group 1 the others; each sorted by name. Filled on first use.
class DXMslotRecord {
public:
    explicit DXMslotRecord(DMfileRef* file) : file_(file) {}
    DMfileRef* file() const { return file_; }
    const std::vector<DXMslotLine>& group(int group);
    // The slots are read again on next use (a slot was added, deleted or renamed).
    void invalidate() { filled_ = false; }

private:
    void fill();
    DMfileRef* file_;
    bool filled_ = false;
    std::vector<DXMslotLine> groups_[2];
};

// One open data file: icon 1662 (with the current-file bit for the thread's current data file),
// its name, its full file name and its slot record.
struct DXMfileLine {
    uint32_t icon = DXMiconDataFile;
    str255 name;
    str255 fullName;
    std::shared_ptr<DXMslotRecord> record;
};

// The open data files sorted by name; the slot records of files already in previous are kept.
std::vector<DXMfileLine> DXMbuildFileList(const std::vector<DXMfileLine>& previous = {});
// A slot's line in the level-2 list: name, library, the five numbers of its information (columns,
// records, average and longest record size, blocks) and its unique flag's constant name.
std::string DXMslotLineText(DMfileRef* file, const DXMslotLine& line);
// The status line: texts 14670/14671 for level 0, 14672/14673 for level 2 ("$" the count), empty
// at level 1.
void DXMstatusText(int level, int count, strxxx& out);

// ---- the browser's menus: the data files menu, the slots menu and the view menu
inline constexpr int32_t DXMmenuDataFiles = 21019, DXMmenuSlots = 21020, DXMmenuView = 21021,
                         DXMmenuIndexOption = 21030, DXMmenuBars = 21024;
// The context menus of a data file's line and of a slot's line.
inline constexpr int32_t DXMmenuFileLine = 21025, DXMmenuSlotLine = 21026;
enum : int {
    DXMbrowseUp = 1000,
    // The view styles: every column, the names only, the icons.
    DXMbrowseStyleDetails = 1001,
    DXMbrowseStyleNames = 1002,
    DXMbrowseStyleIcons = 1003,
    // The window's place, view style, bars, index option and column widths kept for next time.
    DXMbrowseSaveSettings = 1155,
    // The bars shown or hidden: the tool bar, the heading over the list (window field 2), the
    // status line.
    DXMbrowseToolbar = 1190,
    DXMbrowseField2 = 1191,
    DXMbrowseStatusLine = 1192,
    // The slots shown printed.
    DXMbrowsePrint = 1160,
    // The window's own: the lines read again (after a slot was renamed in its line).
    DXMbrowseRefresh = 1161,
    DXMbrowseOpenFile = 1110,
    DXMbrowseCreateFile = 1111,
    DXMbrowseCheckLog = 1005,
    DXMbrowseCloseFile = 1112,
    DXMbrowseMakeCurrent = 1113,
    DXMbrowseRepairStructure = 1114,
    DXMbrowseSegments = 1115,
    DXMbrowseDeleteSlots = 1131,
    DXMbrowseToggleUnique = 1132,
    DXMbrowseSelectCurrentOnly = 1133,
    DXMbrowseDown = 1154,
    DXMbrowseCheckStructure = 1170,
    DXMbrowseCheckSlots = 1171,
    DXMbrowseReorganise = 1130,
    DXMbrowseCheckRepair = 1172,
    DXMbrowseReorganiseFully = 1180,
    DXMbrowseReorganiseForced = 1181,
    // How a reorganisation treats the slot's indexes: kept, rebuilt, made again.
    DXMbrowseIndexKeep = 1195,
    DXMbrowseIndexRebuild = 1196,
    DXMbrowseIndexRecreate = 1197,
    // The recently used data files, the newest first.
    DXMbrowseRecentFirst = 2000,
    DXMbrowseRecentLast = 2009,
};
inline constexpr int DXMtextNoFindings = 12534, DXMtextCloseQuestion = 14660, DXMtextCheckSlots = 12527,
                     DXMtextCheckStructureOnly = 12530, DXMtextRepairQuestion = 12520, DXMtextRepairFully = 12521,
                     DXMtextRepairForced = 12522, DXMtextRepairSlots = 12528, DXMtextNeedsFileClass = 14677,
                     DXMtextRepairStructure = 14674, DXMtextStructureRepaired = 14682, DXMtextRepairingStructure = 14683;

// The bits of the pane flags: window field 2 (the heading over the list), the status line, the
// tool bar.
inline constexpr int DXMpaneField2 = 1, DXMpaneStatus = 2, DXMpaneToolbar = 4, DXMpaneAll = 7;
inline constexpr int DXMviewDetails = 1, DXMviewNames = 2, DXMviewIcons = 3;

// What the menus' lines depend on at a moment.
struct DXMbrowserState {
    int level = 0;
    int group = 1;
    bool filesOpen = false;
    bool readOnly = false;
    bool restricted = false;
    // Slots are selected and every one has a file class: the reorganising lines may run.
    bool reorganisable = true;
    int viewStyle = DXMviewDetails;
    int panes = DXMpaneAll;
    // The data file the command would act on is the thread's current one.
    bool chosenIsCurrent = false;
};
// What the reorganising lines show for the selected slots: whether there are any and every one
// has a file class (in an open library), and whether one of them is due a full reorganisation
// (the ticks of 1180 and 1181) or a lighter one (the tick of 1130).
struct DXMreorganiseState {
    bool reorganisable = false;
    bool fullDue = false;
    bool lighterDue = false;
};
DXMreorganiseState DXMreorganiseStateOf(DMfileRef* file, const std::vector<int32_t>& slots);
// Whether a menu line is offered at all (the restricted form drops some) and whether it is
// enabled.
bool DXMbrowserCommandShown(const DXMbrowserState& state, int command);
bool DXMbrowserCommandEnabled(const DXMbrowserState& state, int command);
// Whether a menu line carries a tick: the view style shown, the bars shown.
bool DXMbrowserCommandChecked(const DXMbrowserState& state, int command);
// Whether a line's context menu opens: the data files' lines (menu 21025) and, at level 2 in
// group 1, the slots' lines (menu 21026); 0 elsewhere.
int32_t DXMlineMenuOf(const DXMbrowserState& state);
// The slot commands that reorganise (1130, 1180, 1181) or check (1171) and repair (1172) the
// selected slots of a data file, taken for exclusive work, after their questions: 0 (also when the
// user said No), or the first error, which the caller shows. Without a selection a check looks at
// the structure alone and the others answer 12502; a reorganisation needs every slot's file class
// (a message says so otherwise). The check's findings go to the check log, which opens.
int DXMslotCommand(DMfileRef* file, int command, const std::vector<int32_t>& slots, int indexOption);
// Command 1114: after a question, the data file's structure and its slots' records and indexes are
// checked and repaired; a file whose checks then find nothing more says so, one with findings left
// opens the check log. 1593 for a read-only data file; 0, or the error, which the caller shows.
int DXMrepairStructure(DMfileRef* file);
// Command 1132 on the given slots: each slot's unique flag set to the opposite of what it is;
// the first error stops.
int DXMtoggleUnique(DMfileRef* file, const std::vector<int32_t>& slots);

// The index option a command 1195 to 1197 chooses (-1 for another command), and the command that
// chooses an option.
int DXMindexOptionOfCommand(int command);
int DXMcommandOfIndexOption(int option);
// Entry n (from 0) of the recently used data files: its name and full file name; false past the
// last entry.
bool DXMrecentDataFile(int n, strxxx& name, strxxx& path);
// Commands 1110 and 1111 (the file dialog asks for a data file to open, or names a new one) and
// 2000 to 2009 (the recently used file of the entry): the data file opened and put at the top of
// the recent list. A file already open is not opened a second time: out is the open one. 0 (also
// when the dialog was cancelled: out stays null), or the error of the open, which the caller shows.
int DXMopenDataFileCommand(int command, DMfileRef*& out);
// The data file in a file opened (made with create) and put at the top of the recent list, or the
// open one when it is open already; 0 (out null for an empty name), or the error of the open.
// Files dropped on the browser open this way.
int DXMopenDataFileAt(const strxxx& path, bool create, DMfileRef*& out);
// Takes entry n (from 0) off the recently used data files, those below it moving up.
void DXMforgetRecentDataFile(int n);

// ---- the browser's settings (configuration section 17)
inline constexpr int DXMsettingsGroup = 17, DXMsetViewStyle = 2, DXMsetPanes = 3, DXMsetWidthsFirst = 1000,
                     DXMsetIndexOption = 1003;
// The column widths kept for the three levels' lists: 2, 1 and 8 columns.
inline constexpr int DXMlayoutColumns[3] = {2, 1, 8};
struct DXMbrowserSettings {
    int viewStyle = DXMviewDetails;
    int panes = DXMpaneAll;
    int indexOption = 0;
    std::vector<int32_t> widths[3];  // empty: not saved
    CFGrect rect;                    // empty: not saved
};
// Values out of range read as their defaults.
DXMbrowserSettings DXMreadBrowserSettings();
void DXMsaveBrowserSettings(const DXMbrowserSettings& settings);

// ---- printing the slots and dragging a line
inline constexpr int DXMtextSlotsJob = 14740, DXMtextSlotsTitle = 14741, DXMtextSlotsHeadings = 14742;
// The slots of a group as eight text columns: name, library, the five numbers and the unique
// flag's constant name (the engine keeps no record of the segments a slot's blocks lie in).
std::unique_ptr<qlist> DXMslotPrintList(DMfileRef* file, int group);
// Prints them (title 14741 with the data file's name, the headings of 14742); false when nothing
// printed or an error was reported.
bool DXMprintSlots(DMfileRef* file, int group);
// What a drag from a line carries: an item of the data file (slot 0) or of one of its slots; null
// when the data file is not open.
notationitem* DXMdragItem(DMfileRef* file, int32_t slot);
