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
//
// Byte 5 of the message gives the layout of the records: 0 the records as first laid down, 1 with
// the fields added after them (marked "layout 1" below). A reader reads an added field only in a
// block of layout 1, so that a block of the first layout is never read past its records.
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
    // The session's transactions, with no record: manual mode begins (changes wait for a commit),
    // automatic mode comes back (what waits is committed), a commit, a rollback.
    SQLstmtManualMode = 12,
    SQLstmtAutomaticMode = 13,
    SQLstmtCommit = 14,
    SQLstmtRollback = 15,
};

// Offsets in the statement message.
inline constexpr uint32_t SQLmsgSize = 1;
inline constexpr uint32_t SQLmsgLayout = 5;
inline constexpr uint8_t SQLlayoutExtended = 1;
inline constexpr uint32_t SQLmsgDelete = 13;
inline constexpr uint32_t SQLmsgInsert = 25;
inline constexpr uint32_t SQLmsgSelect = 29;
inline constexpr uint32_t SQLmsgUpdate = 33;
inline constexpr uint32_t SQLmsgUpdateCurrent = 37;
inline constexpr uint32_t SQLmsgDefinition = 41;  // create/drop table and index, add columns, host function
inline constexpr uint32_t SQLmsgLength = 45;

// Record layouts: each record's field offsets and its size, under the record's name.
// SELECT
namespace SQLtreeSelect {
inline constexpr uint32_t quantifier = 0, items = 1, from = 5, where = 9, group = 13, order = 17, forUpdate = 21,
                          size = 22;
}
namespace SQLtreeTable {
inline constexpr uint32_t next = 0, name = 4, alias = 8, size = 12;
}
// layout 1: alias, the name the item's column takes (AS), or 0.
namespace SQLtreeItem {
inline constexpr uint32_t next = 0, expr = 4, star = 8, qualifier = 9, alias = 13, size = 17;
}
namespace SQLtreeGroup {
inline constexpr uint32_t list = 0, having = 4, size = 8;
}
// layout 1, ORDER BY only: expr, an expression to sort by (name then 0), or position, the number
// of a result column (from 1; name then 0).
namespace SQLtreeColumn {
inline constexpr uint32_t next = 0, name = 4, direction = 8, expr = 9, position = 13, size = 15;
}
// expressions
namespace SQLtreeExpr {
inline constexpr uint32_t next = 0, term = 4, op = 8, null = 9, left = 10, size = 14;
}
namespace SQLtreeTerm {
inline constexpr uint32_t factor = 0, op = 4, left = 5, size = 9;
}
namespace SQLtreeFactor {
inline constexpr uint32_t sign = 0, primary = 1, size = 5;
}
namespace SQLtreePrimary {
inline constexpr uint32_t value = 0, kind = 4, inner = 5, call = 9, size = 13;
}
namespace SQLtreeValue {
inline constexpr uint32_t next = 0, text = 4, number = 8, kind = 16, size = 18;
}
namespace SQLtreeCall {
inline constexpr uint32_t name = 0, quantifier = 4, aggregate = 5, args = 6, size = 10;
}
// conditions
namespace SQLtreeOr {
inline constexpr uint32_t conjunction = 0, more = 4, next = 5, size = 9;
}
namespace SQLtreeAnd {
inline constexpr uint32_t negation = 0, more = 4, next = 5, size = 9;
}
namespace SQLtreeNot {
inline constexpr uint32_t primary = 0, flag = 4, size = 5;
}
namespace SQLtreeCondPrimary {
inline constexpr uint32_t kind = 0, predicate = 1, inner = 5, size = 9;
}
namespace SQLtreePredicate {
inline constexpr uint32_t compare = 0, between = 4, in = 8, like = 12, null = 16, conn = 20, size = 24;
}
namespace SQLtreeCompare {
inline constexpr uint32_t left = 0, op = 4, right = 5, size = 9;
}
namespace SQLtreeBetween {
inline constexpr uint32_t left = 0, negated = 4, low = 5, high = 9, size = 13;
}
namespace SQLtreeIn {
inline constexpr uint32_t left = 0, negated = 4, values = 5, size = 9;
}
// layout 1: expr, the expression tested when it is not a column (column then 0).
namespace SQLtreeLike {
inline constexpr uint32_t column = 0, negated = 4, pattern = 5, expr = 9, size = 13;
}
// layout 1: expr, the expression tested when it is not a column (column then 0).
namespace SQLtreeNullTest {
inline constexpr uint32_t column = 0, negated = 4, expr = 5, size = 9;
}
namespace SQLtreeConnTest {
inline constexpr uint32_t direction = 0, negated = 1, file = 2, size = 6;
}
// changes
namespace SQLtreeInsert {
inline constexpr uint32_t table = 0, columns = 4, values = 8, isSelect = 12, select = 13, size = 17;
}
namespace SQLtreeUpdate {
inline constexpr uint32_t table = 0, set = 4, where = 8, size = 12;
}
namespace SQLtreeDelete {
inline constexpr uint32_t table = 0, where = 4, size = 8;
}
namespace SQLtreeUpdateCurrent {
inline constexpr uint32_t table = 0, set = 4, cursor = 8, size = 12;
}
namespace SQLtreeSet {
inline constexpr uint32_t next = 0, column = 4, value = 8, size = 12;
}
// definitions
// connected: SQLtreeTable chain; primary: the primary key's columns (SQLtreeColumn chain) or 0;
// layout 1: unique, the table's UNIQUE constraints (SQLtreeUnique chain) or 0.
namespace SQLtreeCreateTable {
inline constexpr uint32_t name = 0, columns = 4, connected = 8, primary = 12, unique = 16, size = 20;
}
// columns: SQLtreeColumn chain.
namespace SQLtreeUnique {
inline constexpr uint32_t next = 0, columns = 4, size = 8;
}
// layout 1: unique, nonzero when no two rows may hold one value in the column.
namespace SQLtreeColumnDef {
inline constexpr uint32_t next = 0, name = 4, type = 8, length = 9, scale = 13, null = 15, unique = 16, size = 17;
}
namespace SQLtreeCreateIndex {
inline constexpr uint32_t unique = 0, direction = 1, name = 2, table = 6, columns = 10, size = 14;
}
namespace SQLtreeDrop {
inline constexpr uint32_t name = 0, size = 4;
}
namespace SQLtreeAddColumns {
inline constexpr uint32_t table = 0, columns = 4, size = 8;
}
// args: SQLtreeValue chain
namespace SQLtreeHostFunction {
inline constexpr uint32_t name = 0, args = 4, size = 8;
}

namespace SQLtree {
// Column type codes of a column definition (SQLtreeColumnDef::type). The parser writes no 7, 10 or 11; the engine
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
        else
            r.extended = message[SQLmsgLayout] >= SQLlayoutExtended;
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
    // A field of layout 1: 0 (or none) in a block of the first layout.
    uint8_t u8added(uint32_t record, uint32_t field) { return extended ? u8(record, field) : 0; }
    uint16_t u16added(uint32_t record, uint32_t field) { return extended ? uint16_t(s16(record, field)) : 0; }
    uint32_t linkAdded(uint32_t record, uint32_t field) { return extended ? link(record, field) : 0; }
    const char* textAdded(uint32_t record, uint32_t field) { return extended ? text(record, field) : nullptr; }
    bool failed = false;
    bool extended = false;  // the block is of layout 1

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
    SQLtreeWriter() : bytes_(SQLmsgLength, 0) { bytes_[SQLmsgLayout] = SQLlayoutExtended; }
    explicit SQLtreeWriter(uint8_t kind) : SQLtreeWriter() { bytes_[0] = kind; }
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
    // A block of the first layout, for a sender that writes only its records.
    void firstLayout() { bytes_[SQLmsgLayout] = 0; }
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
