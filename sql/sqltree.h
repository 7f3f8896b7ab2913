// Statement trees: how the built-in SQL module hands a parsed statement to the host's engine
// (callback type 3), as one block of bytes.
//
// The block starts with the statement message: byte 0 the statement kind (SQLstmt*), bytes 1-4
// the size of the whole block, and at fixed offsets the place of the statement's record. Every
// record is packed, integers little-endian, and every link is the 32-bit offset of another record
// from the start of the block (0: none), so the block may be copied or moved as it stands. Texts
// are NUL-terminated bytes. Lists are chains through the next link at offset 0 of each record,
// in the reverse order of the statement text: the first record of a chain is the last item.
//
// The reader checks every field against the block's size: a link or text outside it makes the
// reader fail and the statement is refused; nothing is read beyond the block. The header is
// shared by the host and the module and includes nothing else of either.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Statement kinds (byte 0 of the message).
enum : uint8_t {
    SQLstmtCreateTable = 1,
    SQLstmtCreateIndex = 2,
    SQLstmtDelete = 3,
    SQLstmtDropIndex = 4,
    SQLstmtDropTable = 5,
    SQLstmtInsert = 6,
    SQLstmtSelect = 7,
    SQLstmtUpdate = 8,
    SQLstmtAddColumns = 9,
    SQLstmtHostFunction = 10,
    SQLstmtUpdateCurrent = 11,
};

// Offsets in the statement message.
inline constexpr uint32_t SQLmsgSize = 1;
inline constexpr uint32_t SQLmsgDelete = 13;
inline constexpr uint32_t SQLmsgInsert = 25;
inline constexpr uint32_t SQLmsgSelect = 29;
inline constexpr uint32_t SQLmsgUpdate = 33;
inline constexpr uint32_t SQLmsgUpdateCurrent = 37;
inline constexpr uint32_t SQLmsgDefinition = 41;  // create/drop table and index, add columns, host function
inline constexpr uint32_t SQLmsgLength = 45;

// Record sizes and field offsets.
namespace SQLtree {
// SELECT
inline constexpr uint32_t selQuantifier = 0, selItems = 1, selFrom = 5, selWhere = 9, selGroup = 13, selOrder = 17,
                          selForUpdate = 21, selSize = 22;
inline constexpr uint32_t tabNext = 0, tabName = 4, tabAlias = 8, tabSize = 12;
inline constexpr uint32_t itemNext = 0, itemExpr = 4, itemStar = 8, itemQualifier = 9, itemSize = 13;
inline constexpr uint32_t grpList = 0, grpHaving = 4, grpSize = 8;
inline constexpr uint32_t colNext = 0, colName = 4, colDirection = 8, colSize = 9;
// expressions
inline constexpr uint32_t exprNext = 0, exprTerm = 4, exprOp = 8, exprNull = 9, exprLeft = 10, exprSize = 14;
inline constexpr uint32_t termFactor = 0, termOp = 4, termLeft = 5, termSize = 9;
inline constexpr uint32_t facSign = 0, facPrimary = 1, facSize = 5;
inline constexpr uint32_t primValue = 0, primKind = 4, primInner = 5, primCall = 9, primSize = 13;
inline constexpr uint32_t valNext = 0, valText = 4, valNumber = 8, valKind = 16, valSize = 18;
inline constexpr uint32_t callName = 0, callQuantifier = 4, callAggregate = 5, callArgs = 6, callSize = 10;
// conditions
inline constexpr uint32_t orAnd = 0, orMore = 4, orNext = 5, orSize = 9;
inline constexpr uint32_t andNot = 0, andMore = 4, andNext = 5, andSize = 9;
inline constexpr uint32_t notPrimary = 0, notFlag = 4, notSize = 5;
inline constexpr uint32_t cpKind = 0, cpPredicate = 1, cpInner = 5, cpSize = 9;
inline constexpr uint32_t predCompare = 0, predBetween = 4, predIn = 8, predLike = 12, predNull = 16, predConn = 20,
                          predSize = 24;
inline constexpr uint32_t cmpLeft = 0, cmpOp = 4, cmpRight = 5, cmpSize = 9;
inline constexpr uint32_t btwLeft = 0, btwNot = 4, btwLow = 5, btwHigh = 9, btwSize = 13;
inline constexpr uint32_t inLeft = 0, inNot = 4, inValues = 5, inSize = 9;
inline constexpr uint32_t likeColumn = 0, likeNot = 4, likePattern = 5, likeSize = 9;
inline constexpr uint32_t nullColumn = 0, nullNot = 4, nullSize = 5;
inline constexpr uint32_t connDirection = 0, connNot = 1, connFile = 2, connSize = 6;
// changes
inline constexpr uint32_t insTable = 0, insColumns = 4, insValues = 8, insIsSelect = 12, insSelect = 13,
                          insSize = 17;
inline constexpr uint32_t updTable = 0, updSet = 4, updWhere = 8, updSize = 12;
inline constexpr uint32_t delTable = 0, delWhere = 4, delSize = 8;
inline constexpr uint32_t curTable = 0, curSet = 4, curCursor = 8, curSize = 12;
inline constexpr uint32_t setNext = 0, setColumn = 4, setValue = 8, setSize = 12;
// definitions
// connected: SQLtreeTable chain; primary: the primary key's columns (SQLtreeColumn chain) or 0.
inline constexpr uint32_t ctName = 0, ctColumns = 4, ctConnected = 8, ctPrimary = 12, ctSize = 16;
inline constexpr uint32_t cdNext = 0, cdName = 4, cdType = 8, cdLength = 9, cdScale = 13, cdNull = 15, cdSize = 16;
inline constexpr uint32_t ciUnique = 0, ciDirection = 1, ciName = 2, ciTable = 6, ciColumns = 10, ciSize = 14;
inline constexpr uint32_t dropName = 0, dropSize = 4;
inline constexpr uint32_t acTable = 0, acColumns = 4, acSize = 8;
inline constexpr uint32_t hfName = 0, hfArgs = 4, hfSize = 8;  // args: SQLtreeValue chain
// Column type codes of a column definition (cdType). The parser writes no 7, 10 or 11; the engine
// still reads them.
enum : uint8_t {
    typeInteger = 1,
    typeBoolean = 2,
    typeDate = 3,
    typeCharacter = 5,
    typeTime = 6,
    typeDateTime = 7,
    typeNumber = 9,
    typeFloat = 10,
    typeDateTime2 = 11,
    typeByteInteger = 12,  // a whole number from 0 to 255
    typePicture = 14,
    typeBinary = 15,
    typeList = 16,
    typeTimestamp = 17,
    typeSequence = 24,
    typeObject = 37,
};
}  // namespace SQLtree

// Primary kinds and value kinds.
enum : uint8_t { SQLprimCall = 4, SQLprimParen = 7, SQLprimBind = 8 };
enum : uint16_t { SQLvalDecide = 0, SQLvalNumber = 1, SQLvalString = 2, SQLvalColumn = 3, SQLvalNull = 6, SQLvalBind = 8 };
// Aggregate kinds and quantifiers of a call.
enum : uint8_t { SQLaggAvg = 1, SQLaggMax = 2, SQLaggMin = 3, SQLaggSum = 4, SQLaggCount = 5 };
enum : uint8_t { SQLquantStar = 2, SQLquantDistinct = 3, SQLquantAll = 4 };
// Comparison operators.
enum : uint8_t { SQLcmpLess = 1, SQLcmpGreater = 2, SQLcmpEqual = 3, SQLcmpNotEqual = 4, SQLcmpGreaterEqual = 5,
                 SQLcmpLessEqual = 6, SQLcmpLeftOuter = 7, SQLcmpRightOuter = 8 };

// Reads a block; every accessor answers 0 (or an empty text) and sets failed for a field that
// does not lie inside the block.
class SQLtreeReader {
public:
    SQLtreeReader(const uint8_t* block, uint32_t size) : base_(block), size_(size) {}
    // A reader of a statement message that holds its own size (at least the message).
    static SQLtreeReader ofMessage(const uint8_t* message)
    {
        uint32_t size = 0;
        if (message)
            size = uint32_t(message[1]) | uint32_t(message[2]) << 8 | uint32_t(message[3]) << 16 |
                   uint32_t(message[4]) << 24;
        SQLtreeReader r(message, message && size >= SQLmsgLength ? size : 0);
        if (!r.size_)
            r.failed = true;
        return r;
    }
    uint8_t u8(uint32_t record, uint32_t field) { return has(record, field, 1) ? base_[record + field] : 0; }
    int16_t s16(uint32_t record, uint32_t field)
    {
        if (!has(record, field, 2))
            return 0;
        const uint8_t* p = base_ + record + field;
        return int16_t(uint16_t(p[0] | p[1] << 8));
    }
    uint32_t u32(uint32_t record, uint32_t field)
    {
        if (!has(record, field, 4))
            return 0;
        const uint8_t* p = base_ + record + field;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t s32(uint32_t record, uint32_t field) { return int32_t(u32(record, field)); }
    double number(uint32_t record, uint32_t field)
    {
        uint64_t bits = 0;
        if (has(record, field, 8))
            for (int i = 7; i >= 0; --i)
                bits = bits << 8 | base_[record + field + uint32_t(i)];
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    // The link at a field: the offset of a record, 0 for none.
    uint32_t link(uint32_t record, uint32_t field)
    {
        uint32_t at = u32(record, field);
        if (at && at >= size_)
            failed = true;
        return at < size_ ? at : 0;
    }
    // The text a link names; null when the link is 0, or when it has no terminator in the block.
    const char* text(uint32_t record, uint32_t field)
    {
        uint32_t at = link(record, field);
        if (!at)
            return nullptr;
        const void* end = std::memchr(base_ + at, 0, size_ - at);
        if (!end) {
            failed = true;
            return nullptr;
        }
        return reinterpret_cast<const char*>(base_ + at);
    }
    // The records of a chain, in text order (the chain reversed). A chain longer than the block
    // could hold, or that loops, fails.
    std::vector<uint32_t> chain(uint32_t first)
    {
        std::vector<uint32_t> items;
        chain(first, items);
        return items;
    }
    // The same into a vector kept by the caller (its room reused).
    void chain(uint32_t first, std::vector<uint32_t>& items)
    {
        items.clear();
        for (uint32_t at = first; at && !failed; at = link(at, 0)) {
            if (items.size() > size_ / 4) {
                failed = true;
                break;
            }
            items.push_back(at);
        }
        std::reverse(items.begin(), items.end());
    }
    uint32_t size() const { return size_; }
    bool failed = false;

private:
    bool has(uint32_t record, uint32_t field, uint32_t n)
    {
        if (uint64_t(record) + field + n > size_) {
            failed = true;
            return false;
        }
        return true;
    }
    const uint8_t* base_;
    uint32_t size_;
};

// Builds a block: records are appended and zero-filled, links and fields set by offset.
class SQLtreeWriter {
public:
    SQLtreeWriter() : bytes_(SQLmsgLength, 0) {}
    explicit SQLtreeWriter(uint8_t kind) : bytes_(SQLmsgLength, 0) { bytes_[0] = kind; }
    void setKind(uint8_t kind) { bytes_[0] = kind; }
    uint32_t record(uint32_t size)
    {
        uint32_t at = uint32_t(bytes_.size());
        bytes_.resize(bytes_.size() + size, 0);
        return at;
    }
    uint32_t text(const std::string& s)
    {
        uint32_t at = record(uint32_t(s.size()) + 1);
        std::memcpy(bytes_.data() + at, s.data(), s.size());
        return at;
    }
    void u8(uint32_t record, uint32_t field, uint8_t v) { bytes_[record + field] = v; }
    void s16(uint32_t record, uint32_t field, int16_t v)
    {
        bytes_[record + field] = uint8_t(v);
        bytes_[record + field + 1] = uint8_t(uint16_t(v) >> 8);
    }
    void u32(uint32_t record, uint32_t field, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[record + field + uint32_t(i)] = uint8_t(v >> (8 * i));
    }
    uint32_t u32at(uint32_t record, uint32_t field) const
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(bytes_[record + field + uint32_t(i)]) << (8 * i);
        return v;
    }
    void number(uint32_t record, uint32_t field, double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        for (int i = 0; i < 8; ++i)
            bytes_[record + field + uint32_t(i)] = uint8_t(bits >> (8 * i));
    }
    // Puts a record at the head of a chain (so that a chain built in text order is reversed).
    void push(uint32_t& head, uint32_t item)
    {
        u32(item, 0, head);
        head = item;
    }
    // The finished block, its size written into the message.
    const std::vector<uint8_t>& finish()
    {
        u32(0, SQLmsgSize, uint32_t(bytes_.size()));
        return bytes_;
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
