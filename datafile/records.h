// Records of file classes: data blocks, stored pieces, the four record operations, values
// stored apart from their records, and record locks.
//
// Data block (bytes 510/511 = 0x81), big-endian:
//   0 owner file class number, 4 next and 8 previous block of its free-space chain,
//   12 word: bits 0-10 slot count n, bits 11-15 free-space class,
//   14 the slot offsets (slot i's at 12 + 2i); slot contents grow down from 510, slot i lying
//   from its offset up to slot i-1's (510 for slot 1). A slot of size 0 is empty.
// Free bytes = offset of slot n (510 when n = 0) - (14 + 2n); the class is free bytes / 32 (0 when
// n = 510), plus 16 for blocks of values stored apart. A file class keeps one chain per class, so
// an insert finds room by looking at chain heads only.
//
// A record is addressed by its first piece (segment, block, slot). A piece is a flag byte (kind
// in bits 0-5: 0 record, 1 value stored apart; bit 6 first piece; bit 7 last piece), then the next
// piece's address unless it is the last, then data. Records below 494 bytes are one piece (at
// least 4 data bytes); longer ones are pieces of 487 bytes, each in a new block, and a last piece
// with the rest. A record keeps its address for life: an update grows its last piece or adds
// pieces behind it.
//
// Everything read from a block is checked before it is used (trailer, owner, slot table, piece
// flags, addresses, chain lengths): a damaged block marks the file class's data damaged and the
// operation ends with 23 or goes on without it; nothing read from a file can make the engine run
// out of bounds or loop for ever.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "datafile/blockaddr.h"
#include "rows/crb.h"

class dmfileclass;
class dmindex;
class dmtrans;
class handle;
class recdef;
class DMholder;
class dmjoincursor;
struct DMindexEntry;
struct DMkeyDesc;
// The large-column operations of a buffer (dmbuffer::largeDataOp).
enum class TRANSlargeOp { read, write, length };

enum : int {
    DMopUpdate = 6,
    DMopInsert = 7,
    DMopDelete = 8,
    DMopRead = 9,
};
enum : int {
    DMkindRecord = 0,
    DMkindValue = 1,
};
inline constexpr int32_t DMonePieceLimit = 494;
inline constexpr int32_t DMpieceData = 487;

// The record buffer of a file class: a record buffer with the current record's address, its
// sequence number, the generation it was read at, the record lock it holds, and one index entry
// per index of its file class with the key image of its current record (made when a record is
// read, inserted or rewritten; the keys a change must move are those).
// Where a partial value operation got to: the piece at which the byte position starts.
struct DMvalueResume {
    int32_t position = 0;
    dmblockaddr piece;
};

// The bytes of a record as stored, in a block of their own: a buffer's row may borrow them, and
// the row copies them before it changes (rows/crb), so that they stay as read.
class DMstoredBytes {
public:
    const unsigned char* data() const { return bytes_.data(); }
    size_t size() const { return static_cast<size_t>(bytes_.length()); }
    bool empty() const { return bytes_.length() <= 0; }
    // Whether p points into the bytes held.
    bool holds(const unsigned char* p) const { return p && data() && p >= data() && p < data() + bytes_.size(); }
    // Holds the bytes [from, to) from now on; they may lie in the block itself.
    void assign(const unsigned char* from, const unsigned char* to)
    {
        const int32_t n = from && to > from ? static_cast<int32_t>(to - from) : 0;
        if (n > 0 && n <= bytes_.size() && !holds(from)) {
            std::memcpy(bytes_.data(), from, static_cast<size_t>(n));
            bytes_.setLength(n);
        } else {
            assignSlowly(from, n);
        }
    }
    void setLength(int32_t n) { bytes_.setLength(n); }
    const handle& block() const { return bytes_; }
    // The bytes held, for the buffer that writes its changes straight into them.
    unsigned char* writable() { return bytes_.data(); }

private:
    void assignSlowly(const unsigned char* from, int32_t n);
    handle bytes_;
};

class dmbuffer final : public crb {
public:
    dmbuffer(dmfileclass& fileClass, recdef* definition, bool owns, bool copy, int& error);
    ~dmbuffer() override;

    dmfileclass* fileClassObject() const { return fileClass(); }
    bool hasCurrent() const { return address.isSet(); }
    // The record read at the address becomes the current one.
    // end: where the row's end tag closes it when the caller knows (0: found here).
    void takeRecord(const dmblockaddr& at, const unsigned char* bytes, int32_t length, int32_t end = 0);
    // No current record any more; its lock is released.
    void forgetRecord(dmtrans* t);
    // Locks the current record for the transaction's execution context (waiting when asked);
    // false with 1028 or 1231 on the transaction, or 23 (the buffer then has no record) when
    // another program deleted the record since it was read.
    bool lockRecord(dmtrans& t, bool wait, bool recheck);
    void unlockRecord(dmtrans* t);
    // The buffer agrees with its record again.
    void markInStep() { inSync_ = 1; }
    // A buffer that is not in step reads its record again when the file changed since.
    void bringUpToDate() { refreshIfNeeded(); }

    dmtrans* transaction = nullptr;
    dmbuffer* classNext = nullptr;
    dmbuffer* classPrev = nullptr;
    dmblockaddr address;
    uint32_t sequence = 0;
    uint32_t loadedGeneration = 0;
    void* lockOwner = nullptr;
    dmblockaddr lockedAddress;
    DMindexEntry* indexEntries = nullptr;
    uint32_t entriesVersion = 0;  // the file class's index version the entries follow
    // The last answer of findColumnIndex: the first entry of its column, of the entries of that
    // version. It serves again while it still qualifies (an earlier entry of the column could
    // not take its place); dropping entries forgets it.
    struct {
        int column = 0;
        uint32_t version = 0;
        uint32_t columns = 0;  // DMindexColumnsCount then
        DMindexEntry* entry = nullptr;
    } columnIndexMemo;
    void forgetColumnIndex() { columnIndexMemo.entry = nullptr; }
    // A row a query handed out from the record bytes it kept without taking them into the buffer
    // (query null: none). The buffer takes them (DMsettlePending) before anything else finds it
    // through its holder or a kept binding, so that it then stands as if they had been taken then.
    struct {
        dmjoincursor* query = nullptr;
        uint32_t at = 0;  // the bytes' place among the query's kept ones, from 1
        dmblockaddr address;
        dmtrans* t = nullptr;
        uint32_t generation = 0;  // of the file class when the row was handed out
        // Handed out while the rows were gathered: the buffer stands at the row's address with
        // the key of this index (its number; 0 none) from the entry walked, which stays when the
        // row is taken.
        int32_t walkedIndex = 0;
    } pendingRow;
    // The keys of a record read are made when first asked for (DMbufferStoredKeys), from the row
    // as it was read, kept here: most records read are never changed or stepped from.
    bool keysPending = false;
    DMstoredBytes storedRow;
    // The column and stored value of the last partial read or write, and where it got to: the
    // next one on that value from there on goes on from the piece reached. Cleared when the
    // record lock changes.
    int largeColumn = 0;
    dmblockaddr largeValue;
    DMvalueResume largeResume;
    void forgetLargePosition()
    {
        largeColumn = 0;
        largeValue = dmblockaddr{};
        largeResume = DMvalueResume{};
    }

    // The entries a rewrite wrote straight into the stored copy, and what they held before.
    struct inPlaceCells {
        static constexpr int most = 8;
        int count = 0;
        struct cell {
            int column;
            int32_t at;
            int length;
            unsigned char fresh[16];
            unsigned char old[16];
        } cells[most];
    };
    // A rewrite whose changed columns are all scalars (numbers, integers, dates, booleans) with a
    // new entry of the size of the one it replaces packs them straight into the stored copy that
    // the row borrows: no entry moves, so the row needs no copy of its own and the stored copy is
    // the record as written. False, nothing done, when any change needs the packer (the row is
    // its own, another kind of column changed or a list, row or object column may have).
    bool packChangesInPlace(inPlaceCells& written);
    // Puts back what packChangesInPlace wrote over (the write of the record failed).
    void undoInPlace(const inPlaceCells& written);

    // The buffer of a file class, optionally over a column list whose definition it takes first
    // (the class's own columns follow, and keep their types where the codes differ). Null with
    // the error in error: 1 for an unusable class, 1265 when its row cannot be read.
    static dmbuffer* crbForFile(dmtrans& t, dmfileclass& fileClass, int& error, const recdef* columns);

    // Index entries: of an index number, of a column (a sequence column is -1), of an id (ids up
    // to 13 name the hidden columns' indexes), of hidden column -(n + 1).
    // (The entries are first brought in line with the file class's indexes.)
    DMindexEntry* findIndexEntry(int32_t index);
    DMindexEntry* findColumnIndex(int column);
    DMindexEntry* findIndexById(int32_t id);
    DMindexEntry* findIndexNot(int n);
    // The first usable index entry whose key matches the descriptor part for part (column and
    // kind, a length not shorter, not descending, the same case flag); null when none.
    // caseInsensitive tells whether the descriptor has a part without regard to case.
    DMindexEntry* findIndexForKey(const DMkeyDesc& key, bool& caseInsensitive);
    // The entry's key image made again from the row (brought up to date first); key gets a copy
    // (DMindexMaxKey + 1 bytes) when given.
    void refreshIndexKey(DMindexEntry& entry, unsigned char* key);

    // Large columns: part of a binary column's data read into the column (or into the handle
    // given) or written from the bytes given, and the data length of any column; largeDataOp does
    // the one asked. Reading and writing need a locking transaction (else 8124).
    int32_t readPart(dmtrans& t, int column, int32_t offset, int32_t maximum, int& error, handle* into = nullptr);
    int32_t writePart(dmtrans& t, int column, int32_t offset, const unsigned char* data, int32_t length, int& error);
    int32_t dataLength(dmtrans& t, int column, int& error);
    int32_t largeDataOp(dmtrans& t, TRANSlargeOp op, int column, int32_t offset, const unsigned char* data,
                        int32_t count, int& error, handle* into);

    // The buffer takes over the holder's record for the transaction, keeping its own values as
    // changes; true when it was re-based.
    static bool rebaseOnHolder(dmtrans& t, crb*& buffer, DMholder& holder);
    // The position (from 1) of other's file class among those connected to this one's; 0 none.
    int connectedClassNumber(dmbuffer& other);

private:
    int tryLock(dmtrans& t, void* owner, bool recheck);
    // Whether the record at the buffer's address is still its record (the same sequence number).
    bool stillThere(dmtrans& t);
};

// The sequence number a packed row of a record holds (its first hidden column); 0 when none.
uint32_t DMrowSequence(const unsigned char* row, int32_t length);

// The buffer takes the row a query handed out for it and it has not taken yet (pendingRow).
void DMsettlePending(dmbuffer& buffer);
// The buffer forgets that row without taking it (it goes, or takes another record).
void DMdropPending(dmbuffer& buffer);
// Column c of that row, read from its bytes as plainText or plainScalar would read it once the
// buffer took them (a date or boolean held in the row as the buffer unpacks it): false, out
// untouched, when the buffer must take them first. In line (keptserve.h): it runs for every
// column a fetch reads so.
inline bool DMpendingCell(const dmbuffer& buffer, int c, fldval& out);
// Columns cs[0..count) of that row into outs, each as DMpendingCell reads it: how many were read
// from the first on.
int DMpendingCells(const dmbuffer& buffer, const int* cs, int count, fldval* const* outs);
inline void DMsettled(dmbuffer* buffer)
{
    if (buffer && buffer->pendingRow.query)
        DMsettlePending(*buffer);
}

// The byte-level operation: 7 inserts the bytes as a new record (address out), 6 rewrites the
// record at the address, 8 deletes it, 9 appends its bytes to out. 0, 23 (no valid first piece
// of that kind there), or the transaction's error.
int DMrecordOp(dmfileclass& fileClass, int op, dmtrans& t, const unsigned char* data, int32_t length,
               dmblockaddr& address, int kind, bool firstPiece, handle* out);
// The same on a record buffer's packed row from an offset on (read: into the buffer, or appended
// to valueBuffer when given).
int DMrecordOp(int op, dmtrans& t, dmbuffer& buffer, dmblockaddr& address, int kind, int32_t offset, bool firstPiece,
               handle* valueBuffer);
// Inserts the buffer's row with the sequence number given (0: the next one).
// Inserts the buffer's row with the sequence number given (0: the next one), adding its keys to
// every maintained index: 0, 1279 (a unique key is taken; nothing written), or an error.
int DMinsertRecord(dmtrans& t, dmbuffer& buffer, uint32_t sequence);
int DMdeleteRecord(dmtrans& t, dmbuffer& buffer, bool wait);
int DMreadRecord(dmtrans& t, dmbuffer& buffer, const dmblockaddr& address, bool wait);
// The bytes of a record of one piece at the address as a read of it into the buffer would take
// them (neither the buffer nor a lock is touched; the class is prepared for the transaction),
// appended to out: 0, or an error (nothing appended; a damaged record is not marked so, and a
// record of several pieces gives 23).
// With last, a record in the block the previous read of the same last found is taken from that
// block as it was checked then, while no block has changed since and its cache slot still holds it
// as then (not filled again, the cache not made anew): other blocks may be read in between.
struct DMlastBlock {
    const dmfileclass* fileClass = nullptr;
    const dmtrans* t = nullptr;
    dmblockaddr block;
    unsigned char* p = nullptr;
    uint64_t count = 0;
    uint64_t shape = 0;
    uint32_t fills = 0;
};
int DMreadRecordBytes(dmtrans& t, dmbuffer& buffer, const dmblockaddr& address, std::vector<unsigned char>& out,
                      DMlastBlock* last = nullptr);
// Rewrites the buffer's current record with its row, moving its keys in the indexes whose key
// changed: 0, 1279 (nothing written), 23 without a current record, or an error. classPrepared: the
// caller has just prepared the buffer's file class for a change in the transaction.
int DMupdateRecord(dmtrans& t, dmbuffer& buffer, bool classPrepared = false);
// DMrecordOp's rewrite of the buffer's row at the address, for a caller that has prepared the
// file class for the change in the transaction.
int DMrewritePrepared(dmtrans& t, dmbuffer& buffer, dmblockaddr& address);
// 1279 when a unique index already holds a record with the buffer's key. With changedOnly (a
// rewrite) only keys that differ from those of the record as read are looked at, and the record
// itself does not count.
// entriesHoldNewKeys: the buffer's entries were just made from its row (an insert), so they serve.
int DMcheckUniqueKeys(dmtrans& t, dmbuffer& buffer, bool changedOnly, bool entriesHoldNewKeys = false);
// Adds the keys of the buffer's entries (made from its row) to the maintained indexes, for the
// record at the address; 0 or the error (also on the transaction).
int DMaddRecordKeys(dmtrans& t, dmbuffer& buffer, const dmblockaddr& address);
// Removes the keys of the buffer's current record from the maintained indexes.
void DMindexRemoveRecordKeys(dmbuffer& buffer, dmtrans& t);
// The header and the file class made current for an operation (changing: refused with 1593 on a
// read-only file); false with the error on the transaction.
bool DMprepareClass(dmfileclass& fileClass, dmtrans& t, bool changing);

// ---- index entries of record buffers ----
// Brings the buffer's entries in line with its file class's indexes.
void DMbufferSyncEntries(dmbuffer& buffer);
// Makes the key image of one entry, or of every entry, from the buffer's row.
void DMbufferComputeKey(dmbuffer& buffer, DMindexEntry& entry);
void DMbufferComputeKeys(dmbuffer& buffer);
// Makes the keys of the record as read that are not made yet (of one entry when given, else of
// every maintained index); nothing when the buffer holds no record read.
void DMbufferStoredKeys(dmbuffer& buffer, DMindexEntry* only = nullptr);
// Whether the entry's key cannot have moved since the record was read: it is not made yet, the
// row holds the bytes read and none of the key's columns was changed.
bool DMbufferKeyUnchanged(dmbuffer& buffer, const DMindexEntry& entry);
// The buffer takes a record's place alone (address, sequence number, one key) and is not loaded.
// With keepCleared, a buffer still cleared since the last position (a walk by key images, whose
// steps read nothing of it) is not cleared again.
void DMbufferTakePosition(dmbuffer& buffer, DMindexEntry& entry, const unsigned char* key, const dmblockaddr& address,
                          bool keepCleared = false);
// Every buffer of the file class drops its entry of the index.
void DMforgetIndexEntries(dmfileclass& fileClass, dmindex* index);
// The buffer drops all its entries (it leaves its file class).
void DMbufferDropEntries(dmbuffer& buffer);

// Operations on values stored apart (kind 1), from a byte offset on. Read (9) appends at most
// length bytes (0: all) to target, incomplete telling that more follow. Write (6) puts the bytes
// at the offset, growing the value; with end the value ends after them. Insert (7) stores a new
// value (address out); delete (8) removes it.
int DMvalueOp(dmfileclass& fileClass, int op, dmtrans& t, dmblockaddr& value, const unsigned char* source,
              int32_t length, handle* target, int32_t offset, DMvalueResume* resume, bool end, bool* incomplete);
// The total data length of a value's pieces; -1 when it cannot be read.
int32_t DMvalueLength(dmfileclass& fileClass, dmtrans& t, const dmblockaddr& value);

// Calls visit with the address of every record (first piece of kind 0) on the file class's record
// chains, until it answers an error; a chain that cannot be followed ends there (the class's data
// is marked damaged). 0, the visitor's error, or the transaction's.
int DMforEachRecord(dmfileclass& fileClass, dmtrans& t, const std::function<int(const dmblockaddr&)>& visit);
// Reads every record of the buffer's file class into the buffer in turn (the addresses are taken
// first, so the visitor may read and search), until visit answers false; a record that cannot be
// read is passed over. 0 or the walk's error.
int DMreadEachRecord(dmtrans& t, dmbuffer& buffer, const std::function<bool(dmbuffer&)>& visit);

bool DMallocDataBlock(dmfileclass& fileClass, dmtrans& t, int kind, dmblockaddr& address, unsigned char*& block);
void DMfreeDataBlock(dmfileclass& fileClass, dmtrans& t, const dmblockaddr& address);

// The lock byte of a record in its file class's lock block.
uint32_t DMlockByteOf(const dmblockaddr& record);
// The file lock of a record (shared data files): 0, 1028 when another process has it, or an error.
int DMlockRecord(dmfileclass& fileClass, dmtrans& t, const dmblockaddr& record, bool keepTableLocked);
void DMunlockRecord(dmfileclass& fileClass, dmtrans& t, const dmblockaddr& record, bool keepTableLocked);

// The record buffer services the data files give the rows layer (CRBfileServices): a value stored
// apart from its record (false when it could not be; addr receives where), read back (maximum
// bytes at most; incomplete when it was longer) and deleted; a record buffer kept in step with its
// file's record, and one that goes away.
bool DMrowStoreExternal(crb& b, const unsigned char* bytes, int32_t length, unsigned char addr[4]);
int DMrowReadExternal(crb& b, const unsigned char addr[4], int32_t maximum, handle& out, bool& incomplete);
void DMrowDeleteExternal(crb& b, const unsigned char addr[4]);
void DMrowRefresh(crb& b);
void DMrowLeave(crb& b);
