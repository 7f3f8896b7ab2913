// What the parts of the data file check share (check.cpp, checkstructure.cpp): reporting a
// problem, the slot table of a record block, and the inner checks inside one operation.
#pragma once

#include <cstdint>
#include <set>

#include "datafile/blockaddr.h"
#include "datafile/check.h"
#include "datafile/slotmaint.h"

class DMmaintenance;
class dmdatafile;
class dmbuffer;

// With log the problem is logged (repaired when repair is set); without it, a repair marks the
// log's entries of that code, file class (and block, when the problem names one) repaired.
void DMreportProblem(DMmaintenance& m, bool log, bool repair, DMproblem p);

// The slot table of a record block (bytes 12-13 and the offsets from 14).
struct DMrecordBlockView {
    unsigned char* p;
    int count() const;
    int chainClass() const;  // the stored chain number (top 5 bits)
    int offset(int i) const;
    int size(int i) const { return offset(i - 1) - offset(i); }
    // How many slots from the first one lie where a slot table allows (all of them when it is
    // whole): each offset not above the one before (510 before the first) and not below the end
    // of the table that far.
    int validSlots() const;
    // The chain a block of its form belongs to: by its free space, plus 16 for blocks of values
    // stored apart; -1 when it cannot be classed (no slot).
    int chainOf() const;
    // Keeps the first n slots and the chain number.
    void truncate(int n);
};

// The flag a repair puts on the first piece of a record it drops: its bytes stay in the block,
// and no walk of the records meets it again.
inline constexpr uint8_t DMdroppedFlag = 0x42;

// The numbers of the internal indexes of the two tables, which every data file has.
inline constexpr int32_t DMfirstInternalIndex = 16385;
inline constexpr int32_t DMlastInternalIndex = 16388;

// The blocks of the file (a bound for walks that must end on damaged files).
uint32_t DMfileBlocks(const dmdatafile& f);
// The record block of the file class at the address, read without leaving an error on the
// transaction; null when it cannot be read or is not a record block of the class.
unsigned char* DMclassRecordBlock(DMmaintenance& m, const DMslot& c, const dmblockaddr& a);

// The inner checks, inside an operation.
int DMstructureWork(DMmaintenance& m, bool log, bool repair, bool& problems);
int DMslotRecordsWork(DMmaintenance& m, DMslot& c, bool log, bool repair, bool& problems, bool& sequenceTooLow);
int DMslotIndexesWork(DMmaintenance& m, DMslot& c, bool log, bool repair, bool renumber, bool& problems);
// Checks one record block of a chain (its previous-link against expectedPrev unless that is null;
// reader, when given, reads the records for their sequence numbers); next gets its next-link, or
// stays unset when the chain ends here. The tally adds the block's live records, their data bytes
// and their highest sequence number.
struct DMrecordTally {
    uint32_t records = 0;
    uint32_t bytes = 0;
    uint32_t highestSequence = 0;
    std::set<uint32_t> sequences;  // of the live records seen
    uint32_t sharedSequence = 0;   // the first number two live records share
};
int DMrecordBlockWork(DMmaintenance& m, DMslot& c, const dmblockaddr& block, const dmblockaddr* expectedPrev,
                      dmbuffer* reader, bool log, bool repair, bool& problem, dmblockaddr& next, DMrecordTally& tally);
