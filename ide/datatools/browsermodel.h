// ide/datatools/browsermodel: what the data file browser and the notation's data file and slot items share
// with the maintenance commands, without the browser's window: the segments text of a slot, the
// renaming of a slot with its checks, the deletion of slots with its checks and question, and the
// browser's levels with the commands each level allows.
#pragma once

#include <cstdint>
#include <vector>

#include "core/strings.h"

class DMfileRef;

// The numbers of the set bits of a mask, the lowest bit counting as 1, ascending and separated by
// blanks; a run of two or more set bits is written as its first number, "-" and its last.
void DXMmaskToText(uint32_t mask, strxxx& out);

// Renames a slot to the name edited in its line: 0 (nothing done when the name did not change),
// 14661 for an empty name, 14662 for the name of another slot, or the engine's error.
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
