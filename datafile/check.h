// The check and repair of a data file: its block structure (every block's kind, the free chains,
// the file classes' record chains and block counts), the records of its file classes and their
// indexes. What a check finds goes into the file's problem log, which the data file examiner
// shows and DMrepairProblems works through.
//
// Block kinds as a check judges them (bytes 510/511): 0 free; 0x81/0x81 a record block of a file
// class (its owner at 0); 0x82/0x82 an index block (its index number at 0); kinds 1-60 the blocks
// of the older form (511 = 0 a record block of file class `kind`, else an index block of index
// kind x 256 + byte 511); 128 never valid; any other kind valid when byte 511 repeats it (the
// header, the lock table, the sort order).
//
// A repair runs in one transaction (slotmaint.h), so the file keeps its old state, recoverable
// through the journal, until the whole repair has committed. It never throws away a record it
// can read:
// - a record block whose owner is no file class of the file is left where it is and reported
//   (code 13, detail 1 its record count); only blocks that hold no record are freed;
// - a block of a file class whose second kind byte is damaged (no read takes it) is reported
//   (code 13, details its kind bytes) and made a record block of the class again;
// - a record block whose slot table is damaged keeps the slots up to the first bad one (code 5,
//   detail 1 the slots dropped), rather than losing all of them;
// - a record whose pieces cannot be followed is flagged dropped (0x42): its bytes stay in the
//   block, and the log names it (code 6 or 7 with its slot).
// System data that cannot be read (a table row, a block) is reported, never replaced by defaults.
#pragma once

#include <cstdint>
#include <vector>

#include "datafile/blockaddr.h"

class dmdatafile;

// Problem codes.
enum : int {
    DMproblemEnd = 0,
    DMproblemFreeSpace = 1,
    DMproblemFreeCount = 2,
    DMproblemSlotChains = 3,
    DMproblemSlotCounts = 4,
    DMproblemSlotTable = 5,
    DMproblemShortRecord = 6,
    DMproblemPieces = 7,
    DMproblemIndexFlagged = 9,
    DMproblemIndexDamaged = 10,
    DMproblemIndexEntry = 11,
    DMproblemDuplicate = 12,
    DMproblemBlockKind = 13,
    DMproblemStrayBlock = 14,
    DMproblemStart = 15,
    DMproblemInterrupted = 16,
    DMproblemSequence = 19,
    DMproblemRenumbered = 20,
};

struct DMproblem {
    DMproblem() = default;
    // repairable: a repair mends it (a check that repairs logs it repaired).
    explicit DMproblem(int code, bool repairable = false, int32_t slot = 0, int32_t index = 0, dmblockaddr block = {},
                       int32_t detail1 = 0, int32_t detail2 = 0)
        : code(code), repaired(repairable), slot(slot), index(index), block(block), detail1(detail1), detail2(detail2)
    {}
    int code = 0;
    bool serious = false;
    bool repaired = false;
    int32_t slot = 0;
    int32_t index = 0;
    dmblockaddr block;
    int32_t detail1 = 0;
    int32_t detail2 = 0;
};

// ---- the problem log ----
// Adds an entry for the file (its seriousness follows from its code).
void DMlogProblem(dmdatafile& f, DMproblem problem);
// The entries of the file, in the order they were logged.
std::vector<DMproblem> DMproblemsOf(const dmdatafile& f);
// Forgets the file's entries (a check starts, or the file closes).
void DMforgetProblems(const dmdatafile& f);
bool DMisSeriousProblem(int code);
// True when the log holds no serious problem of the file that is not repaired.
bool DMhasNoSeriousProblems(const dmdatafile& f);

// ---- entry points ----
// Each answers 0 or an error number (1593 read-only, 1233 no such file class, 1263 a table key
// missing, 3 interrupted, 1109 memory); the checks answer 1 when they logged a problem and were
// not asked to repair it.
// DMcheckStructure with repair and without logging; freeBlocks gets the free block count after.
int DMrebuildStructure(dmdatafile& f, uint32_t& freeBlocks);
// Logs start (15); checks the structure, the records of each listed file class (and their
// indexes when asked, or when a sequence number was found too low), or only the indexes; logs
// 16 when interrupted, then the end (0).
int DMcheckAll(dmdatafile& f, const std::vector<int32_t>& slots, bool structure, bool records, bool indexes,
               bool repair);
// A quick check of the damage flags kept in the header and the tables, reading no other block.
int DMcheckFileHeader(dmdatafile& f);
// Works through the file's problem log: the structure, sequence numbers, record blocks, indexes.
int DMrepairProblems(dmdatafile& f);

// ---- the inner checks, each an operation of its own ----
int DMcheckStructure(dmdatafile& f, bool log, bool repair, bool& problems);
int DMcheckSlotRecords(dmdatafile& f, int32_t slot, bool log, bool repair, bool& problems, bool& sequenceTooLow);
int DMcheckSlotIndexes(dmdatafile& f, int32_t slot, bool log, bool repair, bool renumber, bool& problems);
// One record block of a file class (its chain links are not looked at).
int DMcheckRecordBlock(dmdatafile& f, int32_t slot, const dmblockaddr& block, bool log, bool repair, bool& problem);
