// Data blocks, pieces and the record operations: see records.h.
#include "datafile/records.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/byteorder.h"
#include "core/memory.h"
#include "datafile/blockcache.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/transaction.h"
#include "rows/packedrow.h"

namespace {

constexpr int maxSlots = 510;
constexpr uint8_t firstBit = 0x40;
constexpr uint8_t lastBit = 0x80;

// A view of a data block's slot table.
struct dataBlock {
    unsigned char* p;

    int count() const { return BYTEgetShortBE(p + 12) & 0x7FF; }
    int cls() const { return BYTEgetShortBE(p + 12) >> 11; }
    void setWord(int n, int c) { BYTEputShortBE(static_cast<uint16_t>(c << 11 | n), p + 12); }
    int offset(int i) const { return i == 0 ? 510 : BYTEgetShortBE(p + 12 + 2 * i); }
    void setOffset(int i, int v) { BYTEputShortBE(static_cast<uint16_t>(v), p + 12 + 2 * i); }
    int size(int i) const { return offset(i - 1) - offset(i); }
    int freeBytes() const { return offset(count()) - (14 + 2 * count()); }
};

bool validBlock(const unsigned char* p, int32_t owner)
{
    if (p[510] != 0x81 || p[511] != 0x81 || static_cast<int32_t>(BYTEgetLongBE(p)) != owner)
        return false;
    dataBlock b{const_cast<unsigned char*>(p)};
    int n = b.count();
    if (n > maxSlots)
        return false;
    int floor = 14 + 2 * n;
    int previous = 510;
    for (int i = 1; i <= n; ++i) {
        int o = b.offset(i);
        if (o > previous || o < floor)
            return false;
        previous = o;
    }
    return true;
}

int classFor(const dataBlock& b, int base)
{
    int n = b.count();
    return (n == maxSlots ? 0 : b.freeBytes() / 32) + base;
}

uint32_t totalBlocks(const dmdatafile& f)
{
    uint32_t n = 0;
    for (int s = 1; s <= f.segmentCount; ++s)
        n += f.seg[s].size;
    return n + 1;
}

void markDamaged(dmfileclass& c)
{
    c.dataDamaged = 1;
    c.descriptorChanged = 1;
}

// The data block at an address of the file class, checked; null with damaged set when it is not
// one (the file class's data is marked damaged when blame is true), or with the read error on
// the transaction.
unsigned char* dataBlockAt(dmfileclass& c, dmtrans& t, const dmblockaddr& a, bool& damaged, bool blame = true)
{
    damaged = false;
    dmdatafile& f = c.dataFile;
    if (unsigned char* again = DMcheckedAgain(c.lastDataBlock, f.engine, t, f, a.segment, a.block))
        return again;
    c.lastDataBlock.p = nullptr;
    if (!DMvalidBlock(f, a.segment, a.block)) {
        damaged = true;
        if (blame)
            markDamaged(c);
        return nullptr;
    }
    unsigned char* p = nullptr;
    if (!DMgetBlock(f.engine, t, f, a.segment, a.block, p, false))
        return nullptr;
    // Bytes that passed as the class's stay marked so while they stay, in the cache's second tier too.
    if (!DMmarkedChecked(p, c.checkStamp)) {
        if (!validBlock(p, c.number)) {
            damaged = true;
            if (blame)
                markDamaged(c);
            return nullptr;
        }
        DMmarkChecked(p, c.checkStamp);
    }
    DMkeepChecked(c.lastDataBlock, a.segment, a.block, p);
    return p;
}

// Resizes slot i within its block; false when the block has not the room.
bool resizeSlot(unsigned char* p, int i, int newSize)
{
    dataBlock b{p};
    int n = b.count();
    int delta = newSize - b.size(i);
    if (delta > b.freeBytes())
        return false;
    if (delta != 0) {
        int low = b.offset(n);
        std::memmove(p + low - delta, p + low, static_cast<size_t>(b.offset(i) - low));
        for (int j = i; j <= n; ++j)
            b.setOffset(j, b.offset(j) - delta);
    }
    return true;
}

// Adds an empty slot n + 1 (the caller made sure of two free bytes).
int addSlot(unsigned char* p)
{
    dataBlock b{p};
    int n = b.count();
    b.setOffset(n + 1, b.offset(n));
    b.setWord(n + 1, b.cls());
    return n + 1;
}

void unlinkBlock(dmfileclass& c, dmtrans& t, const dmblockaddr& a, unsigned char* p, int cls)
{
    bool mode1 = c.dataFile.mode1;
    dmblockaddr next = DMdecodeAddress(mode1, p + 4);
    dmblockaddr prev = DMdecodeAddress(mode1, p + 8);
    bool damaged = false;
    if (prev.isSet()) {
        if (unsigned char* q = dataBlockAt(c, t, prev.blockOnly(), damaged)) {
            DMencodeAddress(mode1, next, q + 4);
            DMsetBlockDirty(q);
        }
    } else if (cls >= 0 && cls < DMchainCount && c.chains[cls].segment == a.segment && c.chains[cls].block == a.block) {
        c.chains[cls] = next;
        c.descriptorChanged = 1;
    } else {
        markDamaged(c);
    }
    if (next.isSet())
        if (unsigned char* q = dataBlockAt(c, t, next.blockOnly(), damaged)) {
            DMencodeAddress(mode1, prev, q + 8);
            DMsetBlockDirty(q);
        }
    std::memset(p + 4, 0, 8);
    DMsetBlockDirty(p);
}

void linkBlock(dmfileclass& c, dmtrans& t, const dmblockaddr& a, unsigned char* p, int cls)
{
    bool mode1 = c.dataFile.mode1;
    dmblockaddr head = c.chains[cls];
    dmblockaddr self = a.blockOnly();
    DMencodeAddress(mode1, head, p + 4);
    std::memset(p + 8, 0, 4);
    bool damaged = false;
    if (head.isSet())
        if (unsigned char* q = dataBlockAt(c, t, head.blockOnly(), damaged)) {
            DMencodeAddress(mode1, self, q + 8);
            DMsetBlockDirty(q);
        }
    c.chains[cls] = self;
    c.descriptorChanged = 1;
    DMsetBlockDirty(p);
}

// After its slots changed: drops empty trailing slots, frees a block left empty, and moves the
// block to the chain of its new class (links a new block in). p stays pinned by the caller.
void settleBlock(dmfileclass& c, dmtrans& t, const dmblockaddr& a, unsigned char* p, bool linked)
{
    dataBlock b{p};
    int n = b.count();
    int old = b.cls();
    while (n > 0 && b.size(n) == 0)
        --n;
    b.setWord(n, old);
    DMsetBlockDirty(p);
    if (n == 0) {
        if (linked)
            unlinkBlock(c, t, a, p, old);
        DMfreeDataBlock(c, t, a.blockOnly());
        return;
    }
    int cls = classFor(b, old >= 16 ? 16 : 0);
    if (linked && cls == old)
        return;
    if (linked)
        unlinkBlock(c, t, a, p, old);
    b.setWord(n, cls);
    linkBlock(c, t, a, p, cls);
}

// Writes a piece into its slot: flag, the next address unless it is the last, then the data
// (padded with zeros to the slot's end).
void writePiece(unsigned char* p, int slot, uint8_t flag, const unsigned char* data, int32_t length)
{
    dataBlock b{p};
    int off = b.offset(slot);
    int end = b.offset(slot - 1);
    p[off] = flag;
    int at = off + 1;
    if (!(flag & lastBit)) {
        std::memset(p + at, 0, 4);
        at += 4;
    }
    int room = end - at;
    int n = length < room ? length : room;
    if (n > 0)
        std::memcpy(p + at, data, static_cast<size_t>(n));
    if (room > n)
        std::memset(p + at + n, 0, static_cast<size_t>(room - n));
    DMsetBlockDirty(p);
}

// A slot of dataLength + 1 bytes for a last piece: in a block on the chains with the room, else
// in a new block. fresh tells that the block is new (not linked yet).
int findRoom(dmfileclass& c, dmtrans& t, int32_t dataLength, int kind, const dmblockaddr& exclude, dmblockaddr& out,
             unsigned char*& p, bool& fresh)
{
    int base = kind == DMkindValue ? 16 : 0;
    uint32_t limit = totalBlocks(c.dataFile);
    fresh = false;
    for (int cls = (dataLength + 3 + 31) / 32; cls <= 15; ++cls) {
        dmblockaddr a = c.chains[cls + base];
        for (uint32_t steps = 0; a.isSet() && steps < limit; ++steps) {
            bool damaged = false;
            unsigned char* q = dataBlockAt(c, t, a.blockOnly(), damaged);
            if (!q) {
                if (!damaged)
                    return t.pendingError ? t.pendingError : DMerrNotFound;
                break;
            }
            dataBlock b{q};
            dmblockaddr next = DMdecodeAddress(c.dataFile.mode1, q + 4);
            bool excluded = exclude.isSet() && a.segment == exclude.segment && a.block == exclude.block;
            if (b.cls() == cls + base && !excluded && b.freeBytes() > dataLength + 2) {
                int n = b.count();
                int slot = 0;
                for (int i = 1; i <= n && !slot; ++i)
                    if (b.size(i) == 0)
                        slot = i;
                if (!slot && n < maxSlots)
                    slot = addSlot(q);
                if (slot && resizeSlot(q, slot, dataLength + 1)) {
                    out = dmblockaddr{a.segment, static_cast<uint16_t>(slot), a.block};
                    p = q;
                    DMsetBlockDirty(q);
                    return 0;
                }
            }
            a = next;
        }
    }
    dmblockaddr a;
    if (!DMallocDataBlock(c, t, kind, a, p))
        return t.pendingError;
    addSlot(p);
    resizeSlot(p, 1, dataLength + 1);
    out = dmblockaddr{a.segment, 1, a.block};
    fresh = true;
    return 0;
}

// Writes the next-piece address of the piece at an address.
int setNext(dmfileclass& c, dmtrans& t, const dmblockaddr& piece, const dmblockaddr& next)
{
    bool damaged = false;
    unsigned char* p = dataBlockAt(c, t, piece.blockOnly(), damaged);
    if (!p)
        return damaged ? DMerrNotFound : t.pendingError;
    dataBlock b{p};
    if (piece.index < 1 || piece.index > b.count() || b.size(piece.index) < 5)
        return DMerrNotFound;
    DMencodeAddress(c.dataFile.mode1, next, p + b.offset(piece.index) + 1);
    DMsetBlockDirty(p);
    return 0;
}

// Writes data as new pieces (the first flagged first when asked); first gets the first piece's
// address, written the data bytes the pieces hold.
int insertPieces(dmfileclass& c, dmtrans& t, const unsigned char* data, int32_t length, int kind, bool flagFirst,
                 dmblockaddr& first, int64_t& written)
{
    dmblockaddr prev;
    int32_t pos = 0;
    bool isFirst = flagFirst;
    while (length - pos >= DMonePieceLimit) {
        dmblockaddr a;
        unsigned char* p = nullptr;
        if (!DMallocDataBlock(c, t, kind, a, p))
            return t.pendingError;
        DMpinnedBlock pin(p);
        addSlot(p);
        resizeSlot(p, 1, DMpieceData + 5);
        writePiece(p, 1, static_cast<uint8_t>(kind | (isFirst ? firstBit : 0)), data + pos, DMpieceData);
        dmblockaddr piece{a.segment, 1, a.block};
        settleBlock(c, t, piece, p, false);
        pin.release();
        if (prev.isSet()) {
            if (int e = setNext(c, t, prev, piece))
                return e;
        } else {
            first = piece;
        }
        prev = piece;
        pos += DMpieceData;
        written += DMpieceData;
        isFirst = false;
    }
    int32_t rest = length - pos;
    int32_t stored = rest < 4 ? 4 : rest;
    dmblockaddr a;
    unsigned char* p = nullptr;
    bool fresh = false;
    if (int e = findRoom(c, t, stored, kind, dmblockaddr{}, a, p, fresh))
        return e;
    DMpinnedBlock pin(p);
    writePiece(p, a.index, static_cast<uint8_t>(kind | (isFirst ? firstBit : 0) | lastBit), data + pos, rest);
    settleBlock(c, t, a, p, !fresh);
    pin.release();
    written += stored;
    if (prev.isSet())
        return setNext(c, t, prev, a);
    first = a;
    return 0;
}

// One piece of a chain, checked: its block (pinned by the caller), slot offset and size, flag.
struct pieceAt {
    unsigned char* p = nullptr;
    int offset = 0;
    int size = 0;
    uint8_t flag = 0;
    bool last() const { return flag & lastBit; }
    int32_t dataLength() const { return last() ? size - 1 : size - 5; }
};

// The piece at slot a.index of a data block already checked: 0 with it, or 23.
inline int pieceInBlock(unsigned char* p, const dmblockaddr& a, int kind, bool first, pieceAt& out)
{
    dataBlock b{p};
    int i = a.index;
    if (i < 1 || i > b.count() || b.size(i) == 0)
        return DMerrNotFound;
    out.p = p;
    out.offset = b.offset(i);
    out.size = b.size(i);
    out.flag = p[out.offset];
    // Every piece holds at least 4 data bytes, and a middle one its next address besides.
    if ((out.flag & 63) != kind || ((out.flag & firstBit) != 0) != first || out.size < 5)
        return DMerrNotFound;
    return 0;
}

// 0 with the piece, 23 when the address holds no piece of that kind and first bit, or an error.
int readPiece(dmfileclass& c, dmtrans& t, const dmblockaddr& a, int kind, bool first, bool blame, pieceAt& out)
{
    bool damaged = false;
    unsigned char* p = dataBlockAt(c, t, a.blockOnly(), damaged, blame);
    if (!p)
        return damaged ? DMerrNotFound : t.pendingError;
    return pieceInBlock(p, a, kind, first, out);
}

// The length up to its end tag of the whole row that the last piece in slot i holds, or -1 when
// the row is not whole. A row found whole is marked so on its block's bytes, and found again
// from the mark while they stay: then only the padding after the end tag (zeros, at most 3, the
// end tag never zero) is left out.
inline int32_t wholeRowLength(const pieceAt& piece, int i)
{
    const unsigned char* row = piece.p + piece.offset + 1;
    int32_t n = piece.dataLength();
    if (DMrowMarkedWhole(piece.p, i)) {
        while (row[n - 1] == 0)
            --n;
        return n;
    }
    n = PRwholeRowLength(row, n);
    if (n >= 0)
        DMmarkRowWhole(piece.p, i);
    return n;
}

dmblockaddr nextOf(const dmfileclass& c, const pieceAt& piece)
{
    return DMdecodeAddress(c.dataFile.mode1, piece.p + piece.offset + 1);
}

// Follows a chain of pieces from a piece, calling visit(piece) on each up to the last one. visit
// answers 0 to go on, -1 to stop there, or an error. 0, 23 when an address holds no piece of the
// chain (or the chain runs longer than the file has blocks), or the visitor's error.
template <class Visit>
int walkChain(dmfileclass& c, dmtrans& t, dmblockaddr a, int kind, bool first, Visit visit)
{
    uint32_t limit = totalBlocks(c.dataFile);
    for (uint32_t steps = 0; steps < limit; ++steps) {
        pieceAt piece;
        if (int e = readPiece(c, t, a, kind, first, steps > 0, piece))
            return e;
        int e = visit(piece, a);
        if (e)
            return e < 0 ? 0 : e;
        if (piece.last())
            return 0;
        a = nextOf(c, piece);
        first = false;
    }
    markDamaged(c);
    return DMerrNotFound;
}

// Follows a chain from a piece without changing it; pieces gets its length. 0, 23 or an error.
int checkChain(dmfileclass& c, dmtrans& t, dmblockaddr a, int kind, bool first, int32_t& pieces)
{
    pieces = 0;
    return walkChain(c, t, a, kind, first, [&](const pieceAt&, const dmblockaddr&) { return ++pieces, 0; });
}

int deletePieces(dmfileclass& c, dmtrans& t, dmblockaddr a, int kind, bool first, int64_t& delta)
{
    int32_t pieces = 0;
    if (int e = checkChain(c, t, a, kind, first, pieces))
        return e;
    for (int32_t k = 0; k < pieces; ++k) {
        pieceAt piece;
        if (int e = readPiece(c, t, a, kind, first, true, piece))
            return e;
        DMpinnedBlock pin(piece.p);
        dmblockaddr next = piece.last() ? dmblockaddr{} : nextOf(c, piece);
        delta -= piece.dataLength();
        resizeSlot(piece.p, a.index, 0);
        settleBlock(c, t, a, piece.p, true);
        a = next;
        first = false;
    }
    return 0;
}

int readPieces(dmfileclass& c, dmtrans& t, dmblockaddr a, int kind, bool first, handle& out)
{
    return walkChain(c, t, a, kind, first, [&](const pieceAt& piece, const dmblockaddr&) {
        int32_t n = piece.dataLength();
        int32_t at = out.length();
        if (out.size() < at + n && !out.setSize(std::max(at + n, 2 * out.size())))
            return ERRnoMemory;
        if (n > 0) {
            std::memcpy(out.data() + at, piece.p + piece.offset + (piece.last() ? 1 : 5), static_cast<size_t>(n));
            out.setLength(at + n);
        }
        return 0;
    });
}

// A record of one piece whose new data fills its slot as the old did (a rewrite of columns of
// fixed size) is rewritten where it lies: the block keeps its slot table and its class, so there
// is nothing to plan or settle. The block then stays the class's checked block: this write kept it
// a sound data block of the class, so the next read in it needs no new check. False when the
// record takes the general way (which also reports whatever kept it from this one).
bool rewriteInPlace(dmfileclass& c, dmtrans& t, const dmblockaddr& a, const unsigned char* data, int32_t length,
                    int kind, bool first)
{
    bool damaged = false;
    unsigned char* p = dataBlockAt(c, t, a.blockOnly(), damaged, false);
    pieceAt piece;
    if (!p || pieceInBlock(p, a, kind, first, piece) || !piece.last() || (length < 4 ? 4 : length) != piece.size - 1)
        return false;
    // The settling that the general way does after its write would change nothing: no empty slot
    // at the end of the table, and the block on the chain of the class its free bytes give.
    dataBlock b{p};
    const int cls = b.cls();
    if (b.size(b.count()) == 0 || classFor(b, cls >= 16 ? 16 : 0) != cls)
        return false;
    writePiece(p, a.index, piece.flag, data, length);
    DMkeepChecked(c.lastDataBlock, a.segment, a.block, p);
    return true;
}

// Rewrites a chain from a piece with the data: pieces are refilled in place, the last one grows
// into its block's free bytes, later pieces are deleted when the data ends sooner, and new
// pieces are added when it runs on.
int updatePieces(dmfileclass& c, dmtrans& t, dmblockaddr a, const unsigned char* data, int32_t length, int kind,
                 bool first, int64_t& delta)
{
    if (rewriteInPlace(c, t, a, data, length, kind, first))
        return 0;
    int32_t pieces = 0;
    if (int e = checkChain(c, t, a, kind, first, pieces))
        return e;
    int32_t pos = 0;
    for (int32_t k = 0; k < pieces; ++k) {
        pieceAt piece;
        if (int e = readPiece(c, t, a, kind, first, true, piece))
            return e;
        DMpinnedBlock pin(piece.p);
        uint8_t firstFlag = first ? firstBit : 0;
        int32_t remaining = length - pos;
        int32_t old = piece.dataLength();
        if (remaining <= piece.size - 1) {
            dmblockaddr rest = piece.last() ? dmblockaddr{} : nextOf(c, piece);
            int32_t stored = remaining < 4 ? 4 : remaining;
            resizeSlot(piece.p, a.index, stored + 1);
            writePiece(piece.p, a.index, static_cast<uint8_t>(kind | firstFlag | lastBit), data + pos, remaining);
            delta += stored - old;
            settleBlock(c, t, a, piece.p, true);
            pin.release();
            return rest.isSet() ? deletePieces(c, t, rest, kind, false, delta) : 0;
        }
        if (!piece.last()) {
            std::memcpy(piece.p + piece.offset + 5, data + pos, static_cast<size_t>(old));
            DMsetBlockDirty(piece.p);
            pos += old;
            a = nextOf(c, piece);
            first = false;
            continue;
        }
        int room = piece.size + dataBlock{piece.p}.freeBytes();
        if (remaining + 1 <= room) {
            resizeSlot(piece.p, a.index, remaining + 1);
            writePiece(piece.p, a.index, static_cast<uint8_t>(kind | firstFlag | lastBit), data + pos, remaining);
            delta += remaining - old;
            settleBlock(c, t, a, piece.p, true);
            return 0;
        }
        // The last piece takes what its block has and becomes a middle piece; the rest follows.
        resizeSlot(piece.p, a.index, room);
        int32_t held = room - 5;
        writePiece(piece.p, a.index, static_cast<uint8_t>(kind | firstFlag), data + pos, held);
        delta += held - old;
        pos += held;
        settleBlock(c, t, a, piece.p, true);
        pin.release();
        dmblockaddr added;
        int64_t written = 0;
        if (int e = insertPieces(c, t, data + pos, length - pos, kind, false, added, written))
            return e;
        delta += written;
        return setNext(c, t, a, added);
    }
    markDamaged(c);
    return DMerrNotFound;
}

void addDelta(uint32_t& total, int64_t delta)
{
    int64_t v = int64_t{total} + delta;
    total = static_cast<uint32_t>(v < 0 ? 0 : (v > UINT32_MAX ? UINT32_MAX : v));
}

bool prepare(dmfileclass& c, dmtrans& t, bool changing) { return DMprepareClass(c, t, changing); }

int errorOf(dmtrans& t) { return t.pendingError ? t.pendingError : DMerrNotFound; }

}  // namespace

bool DMprepareClass(dmfileclass& c, dmtrans& t, bool changing)
{
    if (changing && DMisReadOnly(c)) {
        TRANSsetError(t, DMerrReadOnly, false);
        return false;
    }
    return DMreadHeader(c.dataFile, t, false, true) && DMloadClass(c, t, false, true);
}

// ---- data blocks ----

bool DMallocDataBlock(dmfileclass& c, dmtrans& t, int kind, dmblockaddr& address, unsigned char*& block)
{
    if (!DMallocBlock(c.dataFile, t, address, block))
        return false;
    BYTEputLongBE(static_cast<uint32_t>(c.number), block);
    block[510] = block[511] = 0x81;
    dataBlock{block}.setWord(0, kind == DMkindValue ? 16 : 0);
    DMsetBlockDirty(block);
    c.dataBlocksPending++;
    c.descriptorChanged = 1;
    return true;
}

void DMfreeDataBlock(dmfileclass& c, dmtrans& t, const dmblockaddr& address)
{
    DMfreeBlock(c.dataFile, t, address.segment, address.block);
    c.dataBlocksPending--;
    c.descriptorChanged = 1;
}

// ---- record operations ----

int DMrecordOp(dmfileclass& c, int op, dmtrans& t, const unsigned char* data, int32_t length, dmblockaddr& address,
               int kind, bool firstPiece, handle* out)
{
    if (!prepare(c, t, op != DMopRead))
        return errorOf(t);
    int64_t delta = 0;
    int e = 0;
    switch (op) {
    case DMopInsert: e = insertPieces(c, t, data, length < 0 ? 0 : length, kind, firstPiece, address, delta); break;
    case DMopUpdate: e = updatePieces(c, t, address, data, length < 0 ? 0 : length, kind, firstPiece, delta); break;
    case DMopDelete: e = deletePieces(c, t, address, kind, firstPiece, delta); break;
    case DMopRead:
        if (!out)
            return DMerrNotFound;
        e = readPieces(c, t, address, kind, firstPiece, *out);
        break;
    default: return DMerrNotFound;
    }
    if (delta != 0) {
        addDelta(c.dataBytes, delta);
        c.descriptorChanged = 1;
    }
    return e;
}

int DMrecordOp(int op, dmtrans& t, dmbuffer& b, dmblockaddr& address, int kind, int32_t offset, bool firstPiece,
               handle* valueBuffer)
{
    dmfileclass* c = b.fileClassObject();
    if (!c)
        return DMerrNotFound;
    b.transaction = &t;
    if (op == DMopRead) {
        handle h;
        int e = DMrecordOp(*c, op, t, nullptr, 0, address, kind, firstPiece, valueBuffer ? valueBuffer : &h);
        if (!e && !valueBuffer)
            b.takeRecord(address, h.data(), h.length());
        return e;
    }
    if (op == DMopInsert || op == DMopUpdate)
        b.packRow(true, true);
    const unsigned char* row = b.rowBytes();
    int32_t length = b.packedLength();
    if (offset < 0 || offset > length)
        offset = length;
    return DMrecordOp(*c, op, t, row ? row + offset : nullptr, length - offset, address, kind, firstPiece, nullptr);
}

int DMrewritePrepared(dmtrans& t, dmbuffer& b, dmblockaddr& address)
{
    dmfileclass* c = b.fileClassObject();
    if (!c)
        return DMerrNotFound;
    b.transaction = &t;
    b.packRow(true, true);
    const unsigned char* row = b.rowBytes();
    const int32_t length = b.packedLength();
    int64_t delta = 0;
    int e = updatePieces(*c, t, address, row, length < 0 ? 0 : length, DMkindRecord, true, delta);
    if (delta != 0) {
        addDelta(c->dataBytes, delta);
        c->descriptorChanged = 1;
    }
    return e;
}

int DMinsertRecord(dmtrans& t, dmbuffer& b, uint32_t sequence)
{
    dmfileclass* c = b.fileClassObject();
    if (!c)
        return DMerrNotFound;
    if (!prepare(*c, t, true))
        return errorOf(t);
    uint32_t lastBefore = c->lastSequence;
    if (sequence == 0) {
        sequence = ++c->lastSequence;
        c->descriptorChanged = 1;
    }
    b.transaction = &t;
    b.setHidden(-1, static_cast<int32_t>(sequence));
    // The keys are made before the row is written, so that a key that is taken writes nothing.
    DMbufferSyncEntries(b);
    DMbufferComputeKeys(b);
    if (int e = DMcheckUniqueKeys(t, b, false, true)) {
        c->lastSequence = lastBefore;
        return e;
    }
    dmblockaddr address;
    if (int e = DMrecordOp(DMopInsert, t, b, address, DMkindRecord, 0, true, nullptr))
        return e;
    if (int e = DMaddRecordKeys(t, b, address))
        return e;
    c->recordCount++;
    c->longest = std::max<uint32_t>(c->longest, static_cast<uint32_t>(b.packedLength()));
    c->descriptorChanged = 1;
    b.address = address;
    b.sequence = sequence;
    b.loadedGeneration = c->dataFile.generation;
    b.setLoaded(true);
    b.setChangedFlag();
    return 0;
}

int DMdeleteRecord(dmtrans& t, dmbuffer& b, bool wait)
{
    dmfileclass* c = b.fileClassObject();
    if (!c || !b.hasCurrent()) {
        b.forgetRecord(&t);
        return DMerrNotFound;
    }
    if (!prepare(*c, t, true))
        return errorOf(t);
    if (t.locking && !(b.lockedAddress == b.address && b.lockOwner == static_cast<void*>(t.context)) &&
        !b.lockRecord(t, wait, false))
        return 27;
    DMindexRemoveRecordKeys(b, t);
    dmblockaddr address = b.address;
    int64_t delta = 0;
    int e = deletePieces(*c, t, address, DMkindRecord, true, delta);
    if (delta != 0)
        addDelta(c->dataBytes, delta);
    if (!e && c->recordCount > 0)
        c->recordCount--;
    c->descriptorChanged = 1;
    std::vector<DMindexEntry*> stepFrom;
    for (DMindexEntry* x = b.indexEntries; x; x = x->next)
        if (x->valid)
            stepFrom.push_back(x);
    b.forgetRecord(&t);
    if (!e)
        for (DMindexEntry* x : stepFrom)
            x->gone = 1;
    return e;
}

int DMreadRecordBytes(dmtrans& t, dmbuffer& b, const dmblockaddr& address, std::vector<unsigned char>& out,
                      DMlastBlock* last)
{
    dmfileclass* c = b.fileClassObject();
    if (!c || !address.isSet())
        return DMerrNotFound;
    pieceAt piece;
    const dmblockaddr block = address.blockOnly();
    // The cache's shape first: while it stands the slot's memory is there to be asked.
    if (last && last->p && last->fileClass == c && last->t == &t && last->block == block &&
        last->count == DMchangeCount() && last->shape == DMcacheShape() && DMblockFills(last->p) == last->fills) {
        // The block the last read checked, unchanged since and not given up in between.
        if (int e = pieceInBlock(last->p, address, DMkindRecord, true, piece))
            return e;
    } else {
        if (last)
            last->p = nullptr;
        if (int e = readPiece(*c, t, address, DMkindRecord, true, false, piece))
            return e;
        if (last)
            *last = DMlastBlock{c, &t, block, piece.p, DMchangeCount(), DMcacheShape(), DMblockFills(piece.p)};
    }
    if (piece.last()) {
        // As a read takes it: a row cut at its end tag, unless the layout keeps what follows.
        const unsigned char* row = piece.p + piece.offset + 1;
        const int32_t end = wholeRowLength(piece, address.index);
        if (end < 0)
            return DMerrDamaged;
        out.insert(out.end(), row, row + (b.hasFixedLayout() ? piece.dataLength() : end));
        return 0;
    }
    return DMerrNotFound;  // a record of several pieces is read into its buffer alone
}

int DMreadRecord(dmtrans& t, dmbuffer& b, const dmblockaddr& address, bool wait)
{
    dmfileclass* c = b.fileClassObject();
    if (!c || !address.isSet()) {
        b.forgetRecord(&t);
        return 0;
    }
    b.transaction = &t;
    if (!(b.address == address))
        b.unlockRecord(&t);
    b.address = address;
    if (t.locking && !(b.lockedAddress == address && b.lockOwner == static_cast<void*>(t.context)) &&
        !b.lockRecord(t, wait, false)) {
        b.forgetRecord(&t);
        return 27;
    }
    // A record of one piece, as most are, is taken from its block where it lies.
    if (!prepare(*c, t, false)) {
        b.forgetRecord(&t);
        return errorOf(t);
    }
    pieceAt piece;
    int e = readPiece(*c, t, address, DMkindRecord, true, false, piece);
    if (!e && piece.last()) {
        const unsigned char* row = piece.p + piece.offset + 1;
        if (int32_t end = wholeRowLength(piece, address.index); end >= 0) {
            b.takeRecord(address, row, piece.dataLength(), end);
            return 0;
        }
        markDamaged(*c);
        b.forgetRecord(&t);
        return DMerrDamaged;
    }
    handle h;
    dmblockaddr a = address;
    if (!e)
        e = DMrecordOp(*c, DMopRead, t, nullptr, 0, a, DMkindRecord, true, &h);
    if (!e && !PRrowIsWhole(h.data(), h.length())) {
        // The pieces are there but do not make a row: the record's bytes were damaged.
        markDamaged(*c);
        e = DMerrDamaged;
    }
    if (e) {
        b.forgetRecord(&t);
        return e;
    }
    b.takeRecord(address, h.data(), h.length());
    return 0;
}

int DMforEachRecord(dmfileclass& c, dmtrans& t, const std::function<int(const dmblockaddr&)>& visit)
{
    if (!prepare(c, t, false))
        return errorOf(t);
    uint32_t limit = totalBlocks(c.dataFile);
    uint32_t steps = 0;
    std::vector<dmblockaddr> records;
    for (int cls = 0; cls < 16; ++cls) {
        dmblockaddr a = c.chains[cls];
        while (a.isSet()) {
            if (++steps > limit) {
                markDamaged(c);
                return 0;
            }
            bool damaged = false;
            unsigned char* p = dataBlockAt(c, t, a.blockOnly(), damaged);
            if (!p)
                break;  // a damaged chain ends here; its blocks are lost to the walk
            dataBlock b{p};
            records.clear();
            for (int i = 1; i <= b.count(); ++i)
                if (b.size(i) >= 5 && (p[b.offset(i)] & 0x7F) == (firstBit | DMkindRecord))
                    records.push_back(dmblockaddr{a.segment, static_cast<uint16_t>(i), a.block});
            a = DMdecodeAddress(c.dataFile.mode1, p + 4);
            for (const dmblockaddr& r : records)
                if (int e = visit(r))
                    return e;
        }
    }
    return 0;
}

int DMreadEachRecord(dmtrans& t, dmbuffer& buffer, const std::function<bool(dmbuffer&)>& visit)
{
    dmfileclass* c = buffer.fileClassObject();
    if (!c)
        return 0;
    std::vector<dmblockaddr> all;
    int e = DMforEachRecord(*c, t, [&](const dmblockaddr& at) {
        all.push_back(at);
        return 0;
    });
    for (const dmblockaddr& at : all)
        if (DMreadRecord(t, buffer, at, false) == 0 && !visit(buffer))
            break;
    return e;
}

// ---- values stored apart ----

namespace {

// The piece of a value at which the byte position lies (the last piece when the value is
// shorter); base gets the position at which that piece starts.
int seekValue(dmfileclass& c, dmtrans& t, const dmblockaddr& value, int32_t offset, DMvalueResume* resume,
              dmblockaddr& piece, int32_t& base, bool& first)
{
    dmblockaddr from = value;
    base = 0;
    if (resume && resume->piece.isSet() && offset >= resume->position) {
        from = resume->piece;
        base = resume->position;
    }
    first = from == value;
    piece = from;
    bool isFirst = first;
    return walkChain(c, t, from, DMkindValue, first, [&](const pieceAt& p, const dmblockaddr& at) {
        piece = at;
        first = isFirst;
        isFirst = false;
        if (p.last() || offset < base + p.dataLength())
            return -1;
        base += p.dataLength();
        return 0;
    });
}

}  // namespace

int DMvalueOp(dmfileclass& c, int op, dmtrans& t, dmblockaddr& value, const unsigned char* source, int32_t length,
              handle* target, int32_t offset, DMvalueResume* resume, bool end, bool* incomplete)
{
    if (incomplete)
        *incomplete = false;
    if (offset < 0)
        offset = 0;
    if (op == DMopInsert || op == DMopDelete) {
        if (resume)
            *resume = DMvalueResume{};
        return DMrecordOp(c, op, t, source, length, value, DMkindValue, true, nullptr);
    }
    if (op != DMopRead && op != DMopUpdate)
        return DMerrNotFound;
    if (!prepare(c, t, op == DMopUpdate))
        return errorOf(t);
    dmblockaddr piece;
    int32_t base = 0;
    bool first = true;
    if (int e = seekValue(c, t, value, offset, resume, piece, base, first))
        return e;
    handle tail;
    if (int e = readPieces(c, t, piece, DMkindValue, first, tail))
        return e;
    int32_t within = offset - base;
    if (resume) {
        resume->position = base;
        resume->piece = piece;
    }
    if (op == DMopRead) {
        if (!target)
            return DMerrNotFound;
        int32_t available = tail.length() > within ? tail.length() - within : 0;
        int32_t n = length > 0 && length < available ? length : available;
        if (incomplete)
            *incomplete = n < available;
        int32_t at = target->length();
        if (target->size() < at + n && !target->setSize(at + n))
            return ERRnoMemory;
        if (n > 0)
            std::memcpy(target->data() + at, tail.data() + within, static_cast<size_t>(n));
        target->setLength(at + n);
        return 0;
    }
    // Write: the tail from the piece on, with the bytes put in (zeros fill a gap behind the end).
    int32_t keepAfter = end ? 0 : std::max(0, tail.length() - within - length);
    int32_t newLength = within + length + keepAfter;
    handle rewritten;
    if (!rewritten.setSizeZeroed(newLength > 0 ? newLength : 1))
        return ERRnoMemory;
    std::memcpy(rewritten.data(), tail.data(), static_cast<size_t>(std::min(within, tail.length())));
    if (length > 0)
        std::memcpy(rewritten.data() + within, source, static_cast<size_t>(length));
    if (keepAfter > 0)
        std::memcpy(rewritten.data() + within + length, tail.data() + within + length, static_cast<size_t>(keepAfter));
    int64_t delta = 0;
    int e = updatePieces(c, t, piece, rewritten.data(), newLength, DMkindValue, first, delta);
    if (delta != 0) {
        addDelta(c.dataBytes, delta);
        c.descriptorChanged = 1;
    }
    return e;
}

int32_t DMvalueLength(dmfileclass& c, dmtrans& t, const dmblockaddr& value)
{
    if (!prepare(c, t, false))
        return -1;
    int64_t total = 0;
    int e = walkChain(c, t, value, DMkindValue, true, [&](const pieceAt& p, const dmblockaddr&) {
        total += p.dataLength();
        return 0;
    });
    return e ? -1 : static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}
