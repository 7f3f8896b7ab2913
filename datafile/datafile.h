// dmdatafile: an open native data file, its header block, its segments and its block allocation.
//
// On disk (all integers big-endian except addresses in address mode 0, blockaddr.h):
// - Segment 1, block 0 is the header: byte 0 the version (44 data file, 45 library), byte 1 the
//   address mode, byte 2 zero, addresses at 8 (carried unchanged), 12 (sort order block), 16 and
//   20 (the rows of the two internal tables), 24 (root of the internal index on the index table's
//   file class numbers), 28 (first block of the lock table chain), 32 the free block count, 36 the
//   general free chain head, 44 the damaged flag, 80 the segment table (15 entries of 16 bytes:
//   size, high-water mark, free chain head, 512 in entry 1), 502 the change counter, 510/511 FF.
// - Bytes 510/511 of every block give its kind: FF header, 82 index, 81 data, FA lock blocks,
//   FC sort order, 00 free. A free block holds the next block of its chain at 506-509.
// - Blocks from a segment's high-water mark to its end were never handed out. Freed blocks go on
//   their segment's chain; the general chain is only consumed. A chain that leads to a block in
//   use is dropped and the file marked damaged (header byte 44): blocks are lost, never given
//   out twice.
//
// The header fields live in this object while a transaction works on the file: read at the
// transaction's first use (after the update lock is taken), changed in memory, and filled into
// the header block when the cache writes it (DMwriteHeader). A transaction that ends without
// committing drops them, so they are read again from the file.
//
// Processes that share a file meet in it: the update lock (a byte-range lock on byte 0 of segment
// 1) serialises their transactions, the change counter at 502 tells them that another process
// committed (their cached blocks and file classes are then read again), and record locks are
// byte-range locks (records.h, locktable.h). Whoever takes the update lock first finishes a
// commit that a dead process left in the journal.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/file.h"
#include "core/locale.h"
#include "core/strings.h"
#include "datafile/blockaddr.h"

class DMfileManager;
class DMjournal;
class dmbuffer;
class dmfileclass;
class dmlocktable;
class dmresolver;
class dmtrans;
class recdef;

struct DMsegmentInfo {
    uint32_t size = 0;       // blocks
    uint32_t highWater = 0;  // blocks from here on were never handed out
    dmblockaddr freeHead;
};

class dmdatafile {
public:
    // Opens the data file whose segment 1 is already open in segment1 (taken over: the caller
    // must not close it). error 0 means the object is usable; otherwise the caller deletes it.
    dmdatafile(dmresolver* dataManager, DMfileManager& engine, qfile& segment1, bool shared, bool readOnly,
               bool isLibrary, int option, int& error);
    // Closes the segment files and forgets every cached block; keepSegment1 leaves segment 1's file
    // open for the one who gave it.
    ~dmdatafile();
    dmdatafile(const dmdatafile&) = delete;
    dmdatafile& operator=(const dmdatafile&) = delete;

    // ---- opening (opendatafile.cpp) ----
    // The definition of an internal table: code 57345 file classes, 57346 indexes, else empty.
    // False (1109 on the transaction) when memory runs out.
    bool internalDefinition(dmtrans& t, int code, recdef*& out);
    bool openFileClassTable(dmtrans& t);
    bool openIndexTable(dmtrans& t);
    // A file class object at the head of the list; false (error on the transaction) when it fails.
    bool addFileClass(dmtrans& t, dmfileclass*& out, int32_t number, const strxxx& name, const dmblockaddr& row);
    void removeFileClass(dmfileclass* fileClass);
    // 0 granted, 1 refused. Only shared files need the claim.
    int claimExclusive(dmtrans& t, const void* owner);
    void releaseExclusive(const void* owner, bool all);
    int storeLocalisation(dmtrans& t);
    bool conversionBlocked(dmtrans& t);

    // ---- segments (segments.cpp) ----
    bool openSegments();
    bool openSegmentsByName();
    // Opens segment n by its name alone (finishing a journal before the header is read).
    bool openSegmentFile(int n);
    // The name of segment 1 as the OS file has it (with its folder).
    void name(strxxx& out) const;

    dmdatafile* next = nullptr;  // the manager's list of open data files
    dmdatafile* prev = nullptr;
    DMfileManager& engine;
    dmresolver* dataManager;
    dmtrans* updateOwner = nullptr;
    dmtrans* headerReadFor = nullptr;
    dmfileclass* classes = nullptr;  // newest first
    qfile segments[16];              // 1 to 15
    bool shared;
    bool readOnly;
    bool isLibrary;
    bool converted = false;
    int option;
    int exclusiveCount = 0;
    const void* exclusiveOwner = nullptr;
    LOCnationalTable localisation;
    uint32_t generation = 1;
    uint32_t lastCounter = 0;
    bool written = false;
    dmbuffer* classTableBuffer = nullptr;
    dmbuffer* indexTableBuffer = nullptr;
    dmfileclass* classTable = nullptr;
    dmfileclass* indexTable = nullptr;
    dmlocktable* lockTable = nullptr;
    DMjournal* journal = nullptr;

    // The header fields.
    bool mode1 = true;
    dmblockaddr generalFree;
    dmblockaddr carried;    // offset 8
    dmblockaddr sortOrder;  // 12
    dmblockaddr classRow;   // 16
    dmblockaddr indexRow;   // 20
    dmblockaddr indexRoot;  // 24
    dmblockaddr lockChain;  // 28
    uint32_t freeCount = 0;
    uint8_t damaged = 0;
    int segmentCount = 0;
    DMsegmentInfo seg[16];
    bool headerChanged = false;
    bool sizesChanged = false;

    bool headerStale = false;  // the fields hold changes that were thrown away: read again
    bool headerKnown = false;  // the fields were read in a transaction and follow every change since
    int segmentToRemove = 0;   // removed by the update in progress; deleted when it commits
    bool journalChecked = false;
    // Shared files: the change counter at which this process last knew the journal's state (it
    // looked, or committed itself). Whoever writes in place moves the counter first, so while it
    // stands there nobody has left a commit half written and the journal is not looked at again.
    uint32_t journalCounter = 0;
    bool rollingBack = false;  // used while a transaction ends
    uint32_t grownFrom = 0;    // blocks of segment 1 written as zeros by the update under way
    uint32_t grownTo = 0;
    // The segment sizes of the last committed header. Blocks from there on lie outside the file
    // for every reader until a commit, so they are written in place at once, not journaled.
    uint32_t committedSize[16] = {};
    bool freshWritten = false;  // such blocks were written: they are synced before the commit   // a journal left by a
                                // crash was looked for
    bool damageMarked = false;  // once per open
    bool recoveryPending = false;  // a commit reached the journal but not the file
    bool keepSegment1 = false;     // the destructor leaves segment 1 open
    qfile presence;                // shared files: this process's mark that it has the file open
    // Shared files: the update lock kept locked between this process's transactions (keptlock.h):
    // whether it is (DMkeptIdle, or DMkeptLooked while the keeper looks at it; DMkeptNot while a
    // transaction holds it or nobody does), whether the keeper's list holds the file, since when
    // (milliseconds of the steady clock), since when it was held without a break (0: not measured
    // yet), and until when none is kept because another process waited.
    std::atomic<uint8_t> lockKept{0};
    std::atomic<bool> keptListed{false};
    bool lockResumed = false;  // the last update lock taken was kept since the one before
    int64_t keptAt = 0;
    int64_t heldSince = 0;
    int64_t contendedUntil = 0;
};

// ---- header and blocks (header.cpp) ----
bool DMreadHeader(dmdatafile& f, dmtrans& t, bool force, bool wait);
// Fills the header fields into the header block before the cache writes it.
bool DMwriteHeader(dmdatafile& f, unsigned char* block);
void DMtouchHeader(dmdatafile& f, dmtrans& t);
// Marks a library's data file (header byte 2 becomes 3) in a transaction of its own, so that it is
// refused when opened as a data file again: 0 or the error (1593 read-only).
int DMflagLibrary(dmdatafile& f);
// A free block (cleared in the cache, held by the transaction), index 0; false with 1109 or 1009.
bool DMallocBlock(dmdatafile& f, dmtrans& t, dmblockaddr& address, unsigned char*& block);
void DMfreeBlock(dmdatafile& f, dmtrans& t, int segment, uint32_t block);
// Sets the damaged flag once per open data file, in the transaction or in one of its own.
void DMmarkDamaged(dmdatafile& f, dmtrans* t);
bool DMlockByte(dmdatafile& f, const dmblockaddr& address);
void DMunlockByte(dmdatafile& f, const dmblockaddr& address);
bool DMtakeUpdateLock(dmdatafile& f, dmtrans& t, bool wait);
void DMreleaseUpdateLock(dmdatafile& f, dmtrans& t, bool flush);
void DMcheckChangeCounter(dmdatafile& f);
// Brings every segment and the journal to the disk (what commits left to the system too); 0 or
// the first error.
int DMwriteThrough(dmdatafile& f);
void DMbumpChangeCounter(dmdatafile& f);
// Whether a block number lies inside an open segment of the file.
bool DMvalidBlock(const dmdatafile& f, int segment, uint32_t block);
// The most entries an index of the file can hold: a bound for walks that must end on damaged files.
uint64_t DMentryLimit(const dmdatafile& f);

struct DMfileStats {
    uint32_t totalBlocks = 0;
    uint32_t freeBlocks = 0;
    uint32_t reservedBlocks = 0;
};
int DMfileStatistics(dmdatafile& f, dmtrans& t, DMfileStats& out);

// ---- segments (segments.cpp) ----
// Reopens every segment of the file in the other sharing mode; 0, 1276, or the open error (the
// old mode then stays). When even the old mode cannot be had again the file is closed: 1274.
int DMsetShared(dmdatafile& f, bool shared);
// Reopens every segment for reading only or for writing as well; 0, or the open error (a file
// that is read-only on disk stays read-only). When even the old mode cannot be had again: 1274.
int DMsetReadOnly(dmdatafile& f, bool readOnly);
// Adds segment count + 1 of that many blocks. With a folder (ending in "\\") that is not segment
// 1's own, the file is made there under its segment name and a symbolic link of that name beside
// segment 1 leads to it, so that every later open finds the segment where it always looks.
int DMaddSegment(dmdatafile& f, dmtrans& t, uint32_t blocks, int& number, const strxxx* folder = nullptr);
// The segment file's real place: the target of the link that stands beside segment 1 for a
// segment made in another folder, else the name it was opened by.
void DMsegmentPlace(const strxxx& opened, strxxx& out);
int DMextendSegment(dmdatafile& f, dmtrans& t, int segment, uint32_t blocks, uint32_t& size);
int DMremoveSegment(dmdatafile& f, dmtrans& t, int segment);
// The name of segment n from segment 1's name; pass 0 uses the name's own ending,
// passes 1 to 3 append ".DF1", ".OD1" and ".DD1". False when the pass does not apply.
bool DMsegmentName(const strxxx& segment1, int n, int pass, strxxx& out);
// The process-wide choice of opening segments by their bare names.
void DMsetOpenSegmentsByName(bool on);

// Whether the commits of the calling thread reach the disk before they are reported done: the
// flush option of its context, which "Do not flush data" clears until its method ends. Without
// it a commit still goes whole or not at all for a process that dies (the system keeps what
// was written), but a power failure may undo it.
bool DMflushWanted();
inline constexpr int DMflushOption = 1;  // the option byte of the context that holds it

// The lock wait preference (0 to 60; 0 means a refused update lock is not waited for).
void DMsetLockWait(int seconds);
int DMlockWait();
