// The maintenance operations of an open data file that the method language's maintenance
// commands need beside those of dmforwards.h: the access class of a file class reference, a
// slot brought to a new definition with an index option, its indexes emptied and flagged for
// rebuilding, the flagged ones rebuilt, and every segment written through to the disk.
//
// Each change runs as the engine's maintenance operations do (slotmaint.h): in a transaction of
// its own under the update lock, committing whole or not at all, so a change that fails part way
// leaves the data file as it was. A read-only data file refuses with 1593, a closed one with the
// engine's not-open error.
#pragma once

#include <cstdint>

class DMfileRef;
class recdef;
struct FVALREF;

// What a file class reference may do with the data it reads from its data file: 0 read and
// write, 1 read only, 2 neither (a group of no data file). A reference that is no file class's
// answers 2.
int DMgetRefAccess(const FVALREF& ref);

// The index options of a reorganisation: the slot's indexes kept as the change leaves them (0),
// every index rebuilt afterwards (1), or every index made again from its key description with
// records of a duplicate sequence number renumbered (2).
inline constexpr int DMindexOptionKeep = 0;
inline constexpr int DMindexOptionRebuild = 1;
inline constexpr int DMindexOptionRecreate = 2;

// Brings a slot to the definition: mode 1 as the comparison finds due, 2 every record converted,
// 3 names and descriptions only, 6 records and keys forced (DMchangeSlotDef's floor); then the
// index option.
int DMdbReorganiseSlot(DMfileRef* file, int32_t slot, recdef& definition, int mode, int indexOption);
// Empties every index of a slot and flags it to be rebuilt.
int DMdbEmptyIndexes(DMfileRef* file, int32_t slot);
// Rebuilds the indexes of a slot that are flagged to be rebuilt.
int DMdbRebuildIndexes(DMfileRef* file, int32_t slot);
// Writes every segment file of the data file through to the disk: 0 or the first error.
int DMdbWriteSegments(DMfileRef* file);
