// Column and parameter buffers of the object data access framework, and the type table that
// says how a host value is bound as a statement parameter.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "dams/objdam/damframework.h"

namespace dam {

namespace {

constexpr int32_t subtypeDateTimeFlag = 0x8000;
constexpr int32_t shortFormFlag = 0x20;
constexpr int32_t byteSubtype = 32;
constexpr int32_t placesLimit = 15;

}  // namespace

// Fills the entries from a fixed table whose row order is a contract with entryOf, which returns
// rows by literal index. Inserting or moving a row means changing the indexes there too. The last
// row, index 17, is the fallback for host types that have no case of their own.
DAMtypeTable::DAMtypeTable()
{
    struct row {
        uint8_t typeClass;
        int32_t kind, length;
        uint8_t flag;
    };
    static const row rows[18] = {
        {2, kindText, 255, 0},    {2, kindBoolean, 10, 0},  {0, kindDateTime, 40, 0}, {0, kindDate, 40, 0},
        {0, kindTime, 40, 0},     {2, kindInt32b, 40, 0},   {2, kindDouble, 40, 255}, {2, kindDouble, 40, 255},
        {2, kindDouble, 40, 255}, {2, kindInt32b, 40, 0},   {2, kindUInt8, 40, 0},    {2, kindBinary, 255, 0},
        {2, kindBinary, 255, 0},  {2, kindBinary, 255, 0},  {2, kindBinary, 255, 0},  {2, kindBinary, 255, 0},
        {2, kindBinary, 255, 0},  {2, kindText, 255, 0},
    };
    for (int i = 0; i < 18; ++i) {
        entries[i].typeClass = rows[i].typeClass;
        entries[i].bufferKind = rows[i].kind;
        entries[i].bufferLength = rows[i].length;
        entries[i].flag = rows[i].flag;
    }
}

// Subtype bits pick the row for dates, numbers and integers; the other types map straight to one.
// The result refers into this table, so it lives only as long as the table does.
const DAMtypeEntry& DAMtypeTable::entryOf(int32_t type, int32_t subtype) const
{
    switch (type) {
    case fftChar: return entries[0];
    case fftBool: return entries[1];
    case fftDate:
        // This test has to come before the one for less than 3: a 16-bit subtype with this bit set
        // widens to a negative number and would otherwise be taken for a plain date.
        if (subtype & subtypeDateTimeFlag)
            return entries[2];
        if (subtype < 3)
            return entries[3];
        if (subtype == 6)
            return entries[4];
        return entries[2];
    case fftSequence: return entries[5];
    case fftNumber:
        // The flag bit wins over the number of places in the low five bits. For example, 0x22
        // gives entry 7, 2 gives entry 6, and 24 (floatingPlaces) gives entry 8.
        if ((subtype & shortFormFlag) != 0)
            return entries[7];
        return (subtype & 0x1F) < placesLimit ? entries[6] : entries[8];
    case fftInteger: return subtype == byteSubtype ? entries[10] : entries[9];
    case fftPicture: return entries[11];
    case fftBinary: return entries[12];
    case fftList: return entries[13];
    case fftRow: return entries[14];
    case fftObject: return entries[15];
    case fftItemRef: return entries[16];
    default: return entries[17];
    }
}

// Existing columns are destroyed first, so every buffer starts with default settings and pointers
// obtained earlier from at() become invalid.
void DAMcolumnBufferList::resize(int n)
{
    columns_.clear();
    for (int i = 0; i < n; ++i)
        columns_.push_back(std::make_unique<DAMcolumnBuffer>());
}

// Needs rowSize set beforehand. With no row size or no rows it succeeds and leaves the buffers as
// they were. Running out of memory is reported as false instead of an exception.
bool DAMcolumnBuffer::allocate(int32_t rows)
{
    if (rowSize <= 0 || rows <= 0)
        return true;
    try {
        buffer.assign(size_t(rowSize) * size_t(rows), 0);
        // An indicator holds the byte length of its row, and a negative one means null, so rows
        // that nobody fills read back as null.
        indicators.assign(size_t(rows), -1);
    } catch (...) {
        return false;
    }
    return true;
}

std::string DAMcolumnBuffer::textOf(int32_t rowIndex) const
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends of
    // the range.
    if (size_t(rowIndex) >= indicators.size() || indicators[size_t(rowIndex)] < 0)
        return std::string();
    const uint8_t* p = buffer.data() + size_t(rowIndex) * size_t(rowSize);
    // The indicator can exceed the row, because fillFromValue records the full length of a value
    // that is sent in chunks.
    int32_t n = std::min(indicators[size_t(rowIndex)], rowSize);
    return std::string(reinterpret_cast<const char*>(p), size_t(n));
}

void DAMcolumnBuffer::setText(int32_t rowIndex, const std::string& text)
{
    if (size_t(rowIndex) >= indicators.size())
        return;
    uint8_t* p = buffer.data() + size_t(rowIndex) * size_t(rowSize);
    // One byte is kept for the terminator. With rowSize 10 and a text of 12 bytes, 9 are copied,
    // p[9] becomes 0 and the indicator is 9.
    int32_t n = int32_t(std::min(text.size(), size_t(std::max(rowSize - 1, 0))));
    std::memcpy(p, text.data(), size_t(n));
    if (n < rowSize)
        p[n] = 0;
    indicators[size_t(rowIndex)] = n;
}

// Works in two stages: the first switch gathers bytes for character, binary, date and list values,
// then the second stores fixed-width kinds directly from the value and returns. Only text, binary
// and other unlisted kinds reach the copying code at the end.
bool DAMcolumnBuffer::fillFromValue(DAMstatement& st, bool)
{
    if (transferState == transferOutOnly || !value)
        return true;
    DAMsession* session = st.session();
    if (buffer.empty() && !allocate(1))
        return false;
    if (value->isNull()) {
        indicators[0] = -1;
        return true;
    }
    std::string data;
    int32_t type = value->getType();
    switch (type) {
    case fftChar:
    case fftPicture:
    case fftBinary:
    case fftRow:
        data = type == fftChar ? value->getChar() : value->getBinary();
        // Mapping happens before the length is measured, so the indicator counts the bytes as they
        // are sent.
        if (type == fftChar && session)
            session->mapOut(data);
        break;
    case fftDate: {
        ECOdate d;
        value->getDate(d);
        if (bufferKind == kindText) {
            char t[48];
            std::snprintf(t, sizeof t, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                          d.second);
            data = t;
        } else {
            data.assign(reinterpret_cast<const char*>(&d), sizeof d);
        }
        break;
    }
    case fftList: {
        // The packed form of the list.
        EXTqlist* list = value->getList(true);
        if (list) {
            ECOhostBlock* block = HANglobalAlloc(0, true);
            if (block && list->packInto(block)) {
                EXTfldval packed;
                packed.setHandle(fftBinary, block, true, 0);
                data = packed.getBinary();
                // Cleared because packed now holds the block; the free below is then left with
                // just a block that could not be packed.
                block = nullptr;
            }
            HANglobalFree(block);
            delete list;
        }
        break;
    }
    default:
        break;
    }
    uint8_t* p = row(0);
    switch (bufferKind) {
    case kindInt16:
    case kindUInt16: {
        // Both signs share this path because the bit pattern is the same: 60000 is stored as
        // -5536, and toCell reads it as 60000 again for kindUInt16.
        int16_t v = int16_t(value->getLong());
        std::memcpy(p, &v, 2);
        indicators[0] = 2;
        return true;
    }
    case kindInt32:
    case kindInt32b: {
        int32_t v = value->getLong();
        std::memcpy(p, &v, 4);
        indicators[0] = 4;
        return true;
    }
    case kindInt8:
    case kindUInt8:
        p[0] = uint8_t(value->getLong());
        indicators[0] = 1;
        return true;
    case kindBoolean:
        p[0] = value->getBool() ? 1 : 0;
        indicators[0] = 1;
        return true;
    case kindFloat: {
        float v = float(value->getNum());
        std::memcpy(p, &v, 4);
        indicators[0] = 4;
        return true;
    }
    case kindDouble:
    case kindNumber: {
        double v = value->getNum();
        std::memcpy(p, &v, 8);
        indicators[0] = 8;
        return true;
    }
    case kindDate:
    case kindTime:
    case kindDateTime: {
        ECOdate d;
        value->getDate(d);
        // Supplies the half a value lacks: a time alone gets the session's default date, a date
        // alone its default time. Without a session the fallback is the value itself, so the
        // assignments change nothing.
        const ECOdate& fallback = session ? session->defaultDate() : d;
        if (!d.hasDate) {
            d.year = fallback.year;
            d.month = fallback.month;
            d.day = fallback.day;
            d.hasDate = fallback.hasDate;
        }
        if (!d.hasTime) {
            d.hour = fallback.hour;
            d.minute = fallback.minute;
            d.second = fallback.second;
            d.hasTime = fallback.hasTime;
            d.hasSeconds = fallback.hasSeconds;
        }
        std::memcpy(p, &d, std::min<size_t>(sizeof d, size_t(rowSize)));
        indicators[0] = int32_t(sizeof d);
        return true;
    }
    default: break;
    }
    if (type != fftChar && type != fftPicture && type != fftBinary && type != fftRow && type != fftList &&
        type != fftDate) {
        data = value->getChar();
        // Numbers with decimal places go with the session's separators.
        if (type == fftNumber && session) {
            for (char& ch : data)
                if (ch == eco::decimalSeparator())
                    ch = session->sqlDecimalSeparator();
        }
    }
    // The total length, even when only the first piece fits in the row.
    indicators[0] = int32_t(data.size());
    if (int32_t(data.size()) > rowSize - (bufferKind == kindText ? 1 : 0)) {
        // Longer than the buffer: the first piece now, the rest in chunks.
        setChunked(true);
        // With kindText, rowSize 255 and 600 bytes, 254 go into the row now and chunkPosition
        // becomes 254. nextChunk then delivers 255 and finally 91 bytes.
        chunkData = data;
        int32_t first = rowSize - (bufferKind == kindText ? 1 : 0);
        std::memcpy(p, data.data(), size_t(std::max(first, 0)));
        chunkPosition = first;
        return true;
    }
    std::memcpy(p, data.data(), data.size());
    if (bufferKind == kindText && int32_t(data.size()) < rowSize)
        p[data.size()] = 0;
    return true;
}

// Each piece overwrites row 0, so the caller must have passed on the previous one before asking
// again.
int DAMcolumnBuffer::nextChunk(int32_t& length)
{
    length = 0;
    if (!chunked() || chunkPosition >= int32_t(chunkData.size()))
        return 1;
    int32_t n = std::min(rowSize, int32_t(chunkData.size()) - chunkPosition);
    std::string piece = chunkData.substr(size_t(chunkPosition), size_t(n));
    if (hostType == fftChar && statement && statement->session())
        statement->session()->mapOut(piece);
    std::memcpy(row(0), piece.data(), piece.size());
    length = n;
    chunkPosition += n;
    if (chunkPosition >= int32_t(chunkData.size())) {
        // The position is rewound with the last piece, so the caller has to stop on 2; another
        // call would begin again at the start of the value.
        chunkPosition = 0;
        return 2;
    }
    return 0;
}

void DAMcolumnBuffer::appendChunk(const void* data, int32_t length)
{
    if (length > 0)
        chunkData.append(static_cast<const char*>(data), size_t(length));
    // Set even for an empty piece, which lets toCell tell a chunked value of length zero from a
    // null.
    ownsBlock = true;
}

bool DAMcolumnBuffer::toCell(int32_t rowIndex, EXTfldval& cell, int32_t cellType, int32_t cellSubtype)
{
    int32_t indicator = size_t(rowIndex) < indicators.size() ? indicators[size_t(rowIndex)] : -1;
    // Chunks gathered by appendChunk count as a value whatever the indicator says. A row outside
    // the buffer reads as null.
    if (indicator < 0 && !(chunked() && ownsBlock)) {
        cell.setNull(fftChar, 0);
        return true;
    }
    EXTfldval temp;
    // Writes straight into the cell when its type matches the column or no type is asked for;
    // otherwise the value goes through temp and is converted at the end.
    EXTfldval& target = (cellType == hostType && cellSubtype == hostSubtype) || cellType == 0 ? cell : temp;
    const uint8_t* p = row(rowIndex);
    switch (bufferKind) {
    case kindText: {
        std::string text = chunked() && ownsBlock ? chunkData : textOf(rowIndex);
        if (statement && statement->session())
            statement->session()->mapIn(text);
        target.setChar(text.data(), int32_t(text.size()));
        break;
    }
    case kindInt16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        target.setLong(v);
        break;
    }
    case kindUInt16: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        target.setLong(v);
        break;
    }
    case kindInt32:
    case kindInt32b: {
        int32_t v;
        std::memcpy(&v, p, 4);
        target.setLong(v);
        break;
    }
    case kindFloat: {
        float v;
        std::memcpy(&v, p, 4);
        target.setNum(v, decimalPlaces);
        break;
    }
    case kindDouble:
    case kindNumber: {
        double v;
        std::memcpy(&v, p, 8);
        // kindNumber is given floating places, while kindDouble keeps the column's own decimal
        // places.
        target.setNum(v, bufferKind == kindNumber ? floatingPlaces : decimalPlaces);
        break;
    }
    // The cast restores the sign: byte 0xFF gives -1 here and 255 for kindUInt8.
    case kindInt8: target.setLong(int8_t(p[0])); break;
    case kindUInt8: target.setLong(p[0]); break;
    case kindBinary: {
        std::string bytes = chunked() && ownsBlock ? chunkData
                                                   : std::string(reinterpret_cast<const char*>(p), size_t(std::max(indicator, 0)));
        target.setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
        break;
    }
    case kindDate:
    case kindTime:
    case kindDateTime: {
        ECOdate d;
        std::memcpy(&d, p, sizeof d);
        target.setDate(d, hostSubtype);
        break;
    }
    case kindBoolean:
        // A byte other than 0 or 1 becomes a null boolean.
        if (p[0] == 0 || p[0] == 1)
            target.setBool(p[0] == 1);
        else
            target.setNull(fftBool, 0);
        break;
    default: break;
    }
    if (&target == &temp) {
        // A failed conversion to a list is tolerated, and the cell then receives temp as the
        // conversion left it.
        if (cellType && !temp.conv(cellType, cellSubtype) && cellType != fftList)
            return false;
        cell.assign(temp);
    }
    // Drops the gathered chunks so that those of the next row do not get appended to them.
    release();
    return true;
}

void DAMcolumnBuffer::release()
{
    // Only data gathered through appendChunk is dropped. An outgoing value placed in chunkData by
    // fillFromValue does not set ownsBlock, so its bytes stay, though its position returns to the
    // start.
    if (ownsBlock)
        chunkData.clear();
    ownsBlock = false;
    chunkPosition = 0;
}

}  // namespace dam
