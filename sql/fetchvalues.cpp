// Fetched column values: see fetchvalues.h.
//
// The module's buffers are outside input: every length, count and element size is checked
// against the buffer it describes before a byte is read, and a long value is written into the
// target only once all of it has arrived.
#include "sql/fetchvalues.h"

#include <cstring>
#include <vector>

#include "calc/vartable.h"
#include "core/datestamp.h"
#include "core/memory.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "sql/errnums.h"
#include "sql/gate.h"
#include "sql/session.h"
#include "values/fldval.h"

namespace {

// The collector of one message-32 transfer.
struct longCollector {
    std::vector<unsigned char> bytes;
    int32_t resultType = fftChar;
    int subtype = 0;
    int kind = STRtagInternal;
    // Set by the piece marked final. From then on DAMhostLongDataProc refuses further pieces, so
    // nothing can be appended to a completed value.
    bool finished = false;
    // Stays set once a piece was unusable or could not be stored. readLongData then drops the
    // whole value, even if a final piece still arrives.
    bool failed = false;
};
// The callback's arguments do not identify a transfer, so DAMhostLongDataProc finds the running
// one here. readLongData creates the collector before message 32 and deletes it afterwards; while
// it is null, pieces are refused.
longCollector* collector = nullptr;

// The type a long value takes when neither the target nor the host type gives one.
int32_t longTypeOf(int transfer)
{
    // Date, time and date-time transfers have no case of their own and reach the default.
    switch (transfer) {
    case DAMxferChars:
    case DAMxferHostValue:
    case DAMxferTextNumber:
    case DAMxferCounted: return fftChar;
    case DAMxferInt16:
    case DAMxferFloat:
    case DAMxferDouble:
    case DAMxferNumber: return fftNumber;
    case DAMxferInt32:
    case DAMxferInt8: return fftInteger;
    case DAMxferUInt8: return fftBool;
    case DAMxferBytes: return fftBinary;
    default: return fftDate;
    }
}

// The bytes each fixed-size transfer type needs in one element (0: the length says).
int32_t elementNeed(int transfer)
{
    // For DAMxferCounted the 2 bytes cover only the count in front of the text; readShortData
    // checks the text itself once the count is known.
    switch (transfer) {
    case DAMxferInt16: return 2;
    case DAMxferInt32:
    case DAMxferFloat:
    case DAMxferTextNumber: return 4;
    case DAMxferDouble:
    case DAMxferNumber: return 8;
    case DAMxferUInt8:
    case DAMxferInt8: return 1;
    case DAMxferDateTime:
    case DAMxferDate:
    case DAMxferTime: return int32_t(sizeof(DAMdateStamp));
    case DAMxferHostValue: return int32_t(sizeof(void*));
    case DAMxferCounted: return 2;
    default: return 0;
    }
}

template <typename T>
T readAt(const unsigned char* p)
{
    // Copied rather than read through a cast pointer, because an element may start at an address
    // that is not aligned for T. The caller must have checked that sizeof(T) bytes are there.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The character kind of character results: internal with an inbound map, else the server's.
int characterKindOf(const SQLsession& s)
{
    // An inbound map takes precedence over the connection's character kind. The session's own kind
    // is used only while no connection is active.
    if (s.inboundMap)
        return STRtagInternal;
    if (SQLconnection* c = SQLglobals().SQLactiveConnection)
        return c->characterKind;
    return SQLcharacterKind(s);
}

// Going through SQLmapStatus also records the error as the active connection's last error, so a
// bad buffer is reported like a module's own failure.
int moduleError() { return SQLmapStatus(SQLglobals().SQLactiveConnection, DAMstatusModuleError); }

// Pulls the pieces of a long value with message 29 (or from the host's own parameter data).
int pullPieces(DAMcolumn& column, int32_t row, int columnNumber, bool fromHost, int32_t capacity,
               std::vector<unsigned char>& out)
{
    // One buffer of the announced long length serves every round; the pieces are gathered in out.
    // The caller passes a capacity above 0.
    std::vector<unsigned char> piece(size_t(capacity), 0);
    for (;;) {
        // Reset in each round, because the host's procedure takes it as the room available and
        // overwrites it with the bytes delivered.
        int32_t length = capacity;
        int16_t status;
        if (fromHost) {
            status = DAMhostBindDataProc(columnNumber, row, piece.data(), &length, &column);
        } else {
            DAMlongDataRecord record{int16_t(columnNumber), row, piece.data(), capacity, &column};
            status = SQLsendDamMessage(SQLglobals().SQLactiveConnection, eDAMmsgGetLongData, &record);
            length = record.length;
        }
        if (status != 0)
            return SQLmapStatus(SQLglobals().SQLactiveConnection, status);
        // The reported length is checked before it is used as an iterator offset. The sum is
        // formed in 64 bits so that it cannot wrap, and the limit keeps the total within the
        // int32_t length that valueFromBytes passes on.
        if (length < 0 || length > capacity || int64_t(out.size()) + length > INT32_MAX - 8)
            return moduleError();
        out.insert(out.end(), piece.begin(), piece.begin() + length);
        // A piece that does not fill the buffer is the last one. With a capacity of 100, a value
        // of 250 bytes arrives as 100, 100 and 50; one of exactly 100 needs a second round that
        // answers 0.
        if (length != capacity)
            return 0;
    }
}

// Builds a value of a type from collected bytes.
void valueFromBytes(fldval& value, int32_t type, int subtype, int kind, const std::vector<unsigned char>& bytes)
{
    // Only character data carries a character kind; for other types the bytes are stored as they
    // are and kind is ignored.
    if (type == fftChar)
        value.setCharData(kind, bytes.data(), int32_t(bytes.size()), subtype);
    else
        value.setData(type, bytes.data(), int32_t(bytes.size()), subtype);
}

void setStamp(fldval& value, const unsigned char* p, int subtype)
{
    // The record is copied out because p may be unaligned. A complete stamp must lie at p, which
    // both callers check beforehand.
    datestamptype stamp;
    std::memcpy(&stamp, p, sizeof stamp);
    value.setDate(stamp, subtype);
}

}  // namespace

namespace {

// Long data of a column: pulled in pieces, or streamed through the module's callback.
int readLongData(DAMcolumn& column, fldval& value, int32_t row, int32_t longLength, int32_t targetType,
                 int targetSubtype, SQLsession& session, int mode, int kind, int columnNumber, bool fromHost)
{
    // The target's type comes first, then the column's host type if it lies between fftChar and
    // 38, and last a type derived from the transfer type.
    int32_t type = targetType                                            ? targetType
                   : column.hostType >= fftChar && column.hostType <= 38 ? column.hostType
                                                                         : longTypeOf(column.transferType);
    int subtype = targetType ? targetSubtype : 0;
    // A host statement's value comes from the host's own bind procedure: the module has none of
    // it to stream, and asking it would leave the value unset.
    if (fromHost)
        mode = SQLlongPulled;
    if (mode == SQLlongUnknown) {
        SQLconnection* c = SQLglobals().SQLactiveConnection;
        int16_t answer = SQLsendDamMessage(c, eDAMmsgCapability, intptr_t(0));
        if (c)
            c->capability = answer > 0 ? SQLlongStreamed : SQLlongPulled;
    }
    if (mode == SQLlongPulled) {
        std::vector<unsigned char> bytes;
        if (int error = pullPieces(column, row, columnNumber, fromHost, longLength, bytes))
            return error;
        // Applies to binary data from the host only, and overrides even a type taken from the
        // target; the subtype chosen above is kept.
        if (fromHost && column.hostType == fftBinary && column.replacementType != fftBinary &&
            column.replacementType > 0)
            type = column.replacementType;
        valueFromBytes(value, type, subtype, kind, bytes);
    } else {
        // Deleting null is harmless, so this line only matters if an earlier transfer was left by
        // an exception before its collector was released.
        delete collector;
        collector = new longCollector;
        collector->resultType = type;
        collector->subtype = subtype;
        collector->kind = kind;
        DAMlongDataProcRecord record{int16_t(columnNumber), row, DAMhostLongDataProc, &column};
        int16_t status = SQLsendDamMessage(SQLglobals().SQLactiveConnection, eDAMmsgGetLongDataByProc, &record);
        // Status 0 alone is not enough: the final piece must have arrived and no piece may have
        // failed. Otherwise a truncated value would pass as a complete one.
        bool complete = collector->finished && !collector->failed;
        // A module may end a value whose last piece it handed over with "no more" instead of 0.
        if (status == DAMstatusNoResultSet && complete)
            status = 0;
        // The value is built aside and handed over only after both error checks below, so a failed
        // transfer leaves the caller's value unchanged.
        fldval received;
        if (status == 0 && complete)
            valueFromBytes(received, type, subtype, kind, collector->bytes);
        // Released before the returns below, so no path leaves the collector in place for a late
        // callback to write into.
        delete collector;
        collector = nullptr;
        if (status != 0)
            return SQLmapStatus(SQLglobals().SQLactiveConnection, status);
        if (!complete)
            return moduleError();
        value.take(received);
    }
    // Pulled and streamed values meet here, so the session's inbound conversion is applied once,
    // to the assembled text and not to single pieces.
    if (value.type() == fftChar)
        SQLcharsIn(session, value);
    return 0;
}

}  // namespace

void SQLconvertColumnValue(SQLsession& s, int32_t type, int scale, int kind, const void* address, int32_t length,
                           fldval& value)
{
    const auto* p = static_cast<const unsigned char*>(address);
    // With the length at 0, a missing address falls into each kind's short-data path: an empty
    // date, the number 0 or empty characters.
    if (!p || length < 0)
        length = 0;
    value.freeData();
    switch (kind) {
    case SQLrawDateStamp: {
        // Checked before the copy, since the whole record is read whatever length was given.
        if (length < int32_t(sizeof(DAMdateStamp))) {
            value.setEmpty(fftDate, 4);
            return;
        }
        DAMdateStamp raw;
        std::memcpy(&raw, p, sizeof raw);
        // A date without a time gets subtype 1 and a time without a date subtype 6. If both or
        // neither are present, the subtype is 4.
        setStamp(value, p, raw.hasDate && !raw.hasTime ? 1 : !raw.hasDate && raw.hasTime ? 6 : 4);
        return;
    }
    case SQLrawHostValue:
        // The length plays no part for this kind, so the pointer itself has to be tested before it
        // is read as a value.
        if (!p) {
            value.setEmpty(fftChar, 0);
            return;
        }
        value.assign(*reinterpret_cast<const fldval*>(p));
        // Makes the result independent of the source value, whose storage belongs to whoever
        // supplied the address.
        value.makeOwnCopy();
        break;
    case SQLrawFloat: {
        // Stays 0 when the length is neither 8 nor 10, so an unexpected size gives the number 0
        // instead of a partial read.
        double d = 0;
        if (length == int32_t(sizeof(double))) {
            d = readAt<double>(p);
        } else if (length == SQLrawExtendedBytes) {
            // The 80-bit form of the x87 unit, as a long double holds it.
            long double x = 0;
            std::memcpy(&x, p, SQLrawExtendedBytes);
            d = double(x);
        }
        value.setNum(d, scale);
        return;
    }
    case SQLrawEmpty: value.setEmpty(fftChar, 0); return;
    default:
        // Pictures and binary data return here, ahead of the character conversion at the end,
        // which would alter their bytes.
        if (kind == SQLrawCharacters && (type == fftPicture || type == fftBinary)) {
            value.setData(type, p, length, 0);
            return;
        }
        if (s.statementWord) {
            // The host's own text: nothing of the server's to convert.
            value.setCharData(STRtagInternal, p, length, 0);
            return;
        }
        value.setCharData(SQLcharacterKind(s), p, length, 0);
        break;
    }
    // Reached only by host values and by server text; the other cases have returned. A host value
    // may hold any type, hence the test.
    if (value.type() == fftChar)
        SQLcharsIn(s, value);
}

namespace {

// Short data, straight from the module's buffer.
int readShortData(DAMcolumn& column, fldval& value, int32_t row, int32_t emptyType, int32_t targetType,
                  int targetSubtype, SQLsession& session, bool strip, int kind)
{
    // Without a length array each row is taken to fill its whole element.
    int32_t length = column.lengths ? column.lengths[row] : column.elementSize;
    // Tested before the buffer checks, so an empty row is valid even when the column has no data
    // buffer.
    if (length == 0) {
        value.setEmpty(emptyType, targetSubtype);
        return 0;
    }
    // elementSize must cover what the transfer type reads, whatever length says, because the
    // fixed-size cases below ignore length. For example, an 8-byte double in a 4-byte element is
    // rejected here.
    int32_t need = elementNeed(column.transferType);
    if (!column.data || column.elementSize < need || column.elementSize <= 0 || length < 0 ||
        length > column.elementSize)
        return moduleError();
    const unsigned char* p =
        static_cast<const unsigned char*>(column.data) + int64_t(row) * int64_t(column.elementSize);
    // -1 means that the target is not a date; the three date cases then use the subtype that fits
    // their transfer type.
    int dateSubtype = targetType == fftDate ? targetSubtype : -1;
    switch (column.transferType) {
    case DAMxferChars: {
        int32_t n = length;
        // Trailing blanks only; a text made entirely of blanks ends with length 0.
        if (strip)
            while (n > 0 && p[n - 1] == ' ')
                --n;
        value.setCharData(kind, p, n, 0);
        break;
    }
    case DAMxferCounted: {
        uint16_t n = readAt<uint16_t>(p);
        // The count comes from the buffer and may claim more than the element holds. In an element
        // of 10 bytes a count of 8 just fits, and 9 is an error.
        if (int32_t(n) + 2 > column.elementSize)
            return moduleError();
        value.setCharData(kind, p + 2, n, 0);
        break;
    }
    case DAMxferInt16: value.setLong(readAt<int16_t>(p)); break;
    case DAMxferInt32: value.setLong(readAt<int32_t>(p)); break;
    case DAMxferUInt8: value.setLong(p[0]); break;
    case DAMxferInt8: value.setLong(int8_t(p[0])); break;
    case DAMxferFloat: value.setNum(readAt<float>(p), column.scale); break;
    case DAMxferDouble:
    case DAMxferNumber: value.setNum(readAt<double>(p), column.scale); break;
    case DAMxferBytes: value.setData(emptyType, p, length, targetType ? targetSubtype : 0); break;
    case DAMxferDateTime: setStamp(value, p, dateSubtype >= 0 ? dateSubtype : 4); break;
    case DAMxferDate: setStamp(value, p, dateSubtype >= 0 ? dateSubtype : 1); break;
    case DAMxferTime: setStamp(value, p, dateSubtype >= 0 ? dateSubtype : 6); break;
    case DAMxferHostValue: {
        // The element holds a pointer to a value, not the value itself, so it is copied out first
        // and tested for null before use.
        const fldval* source = readAt<const fldval*>(p);
        if (!source)
            return moduleError();
        value.assign(*source);
        value.makeOwnCopy();
        // Brings the text to the kind the other character cases use, so that SQLcharsIn below
        // starts from the same form.
        if (value.type() == fftChar)
            value.convCharset(kind);
        break;
    }
    case DAMxferTextNumber: {
        int32_t number = readAt<int32_t>(p);
        str255 text;
        // Number 0 loads nothing and leaves the text as constructed.
        if (number != 0)
            RESloadString(number, text);
        value.setCharData(text.tag(), text.chars(), text.length(), 0);
        break;
    }
    default: return moduleError();
    }
    if (value.type() == fftChar)
        SQLcharsIn(session, value);
    return 0;
}

}  // namespace

int SQLconvertColumn(DAMcolumn& column, fldval& value, const FVALREF* target, const RECREF&, int32_t row,
                     SQLsession& session, int mode, bool strip, int columnNumber, bool fromHost)
{
    if (row < 0)
        return moduleError();
    int32_t targetType = 0;
    int targetSubtype = 255;
    if (target) {
        DMtypedesc d;
        // A reference that cannot be resolved, or has no type, counts as no target: targetType
        // stays 0 and the column's own type decides.
        if (DMcreate()->getRefType(*target, d, nullptr, false) && d.type) {
            targetType = d.type;
            targetSubtype = d.subtype;
        }
    }
    int32_t emptyType = targetType ? targetType : column.hostType;

    // 1. The indicator.
    int16_t indicator = column.indicators ? column.indicators[row] : 0;
    // Keep returns before anything touches value, so the variable retains its previous contents.
    // The indicator is looked at before any length or data, which need not be meaningful for such
    // a row or for a null one.
    if (indicator == DAMindicatorKeep)
        return 0;
    if (indicator == DAMindicatorNull) {
        value.setNull(emptyType, targetSubtype);
        return 0;
    }
    int kind = characterKindOf(session);

    // 3. Long data.
    int32_t longLength = column.longLengths ? column.longLengths[row] : 0;
    if (longLength > 0)
        return readLongData(column, value, row, longLength, targetType, targetSubtype, session, mode, kind,
                            columnNumber, fromHost);

    // 4. Short data, and 5. the session's inbound conversion.
    return readShortData(column, value, row, emptyType, targetType, targetSubtype, session, strip, kind);
}

void SQLpiecesValue(const DAMcolumn& column, const std::vector<unsigned char>& bytes, const FVALREF* target,
                    SQLsession& session, fldval& value)
{
    int32_t type = fftChar;
    int subtype = 0;
    // Only these host types keep their own type; the rest become character data.
    switch (column.hostType) {
    case fftPicture:
    case fftBinary:
    case fftList:
    case fftRowDef:
    case fftObject: type = column.hostType; break;
    default: break;
    }
    DMtypedesc d;
    // The target is consulted only for binary data, and only these four types replace it. A
    // character target therefore leaves binary data binary.
    if (type == fftBinary && target && DMcreate()->getRefType(*target, d, nullptr, false) &&
        (d.type == fftPicture || d.type == fftList || d.type == fftRowDef || d.type == fftObject)) {
        type = d.type;
        subtype = d.subtype;
    }
    valueFromBytes(value, type, subtype, characterKindOf(session), bytes);
    if (value.type() == fftChar)
        SQLcharsIn(session, value);
}

int16_t DAMhostLongDataProc(const void* piece, int32_t length, int32_t final) noexcept
{
    longCollector* c = collector;
    // Also refuses a module that goes on sending after its final piece.
    if (!c || c->finished)
        return DAMstatusRefused;
    if (length < 0 || (length > 0 && !piece)) {
        c->failed = true;
        return DAMstatusRefused;
    }
    // The procedure is noexcept and called from the module, so a failed allocation must be turned
    // into a status here; leaving it would end the program.
    try {
        const auto* p = static_cast<const unsigned char*>(piece);
        if (length > 0)
            c->bytes.insert(c->bytes.end(), p, p + length);  // grows geometrically
    } catch (...) {
        c->failed = true;
        return DAMstatusNoMemory;
    }
    // An empty piece with final set is valid and completes the value without adding bytes.
    if (final)
        c->finished = true;
    return 0;
}

int16_t DAMhostBindDataProc(int32_t, int32_t, void* buffer, int32_t* length, DAMcolumn* record) noexcept
{
    if (!length)
        return DAMstatusRefused;
    // The room is saved before the length is cleared, so that the early returns below report no
    // bytes.
    int32_t room = *length;
    *length = 0;
    SQLsession* s = SQLglobals().SQLcurrentSession;
    FVALREF ref;
    if (!s || !record || room < 0 || (room > 0 && !buffer) || !SQLgetReference(*s, record->bindNumber, ref))
        return 0;
    if (record->finished)
        return 0;
    try {
        fldval v;
        // The variable is read afresh for each piece; only the position in record carries over
        // between calls.
        DMgetFieldVal(ref, 0, 0, v);  // the value itself, never its name
        if (v.type() == fftChar && v.getEncoding() != STRtagInternal)
            v.convCharset(STRtagInternal);
        unsigned char* data = nullptr;
        int32_t total = 0;
        v.getRaw(data, total);
        if (record->handedOver == 0 && record->totalLength == 0)
            record->totalLength = total;
        int32_t offset = record->handedOver;
        // The variable may have become shorter since the last piece. Clamping the offset keeps the
        // remaining length from going negative.
        if (offset < 0 || offset > total)
            offset = total;
        int32_t n = total - offset < room ? total - offset : room;
        if (n > 0) {
            std::memcpy(buffer, data + offset, size_t(n));
            // Converts the copy in the caller's buffer, so the host's variable keeps its own
            // characters.
            if (v.type() == fftChar)
                SQLbytesOut(*s, static_cast<unsigned char*>(buffer), n);
        }
        record->handedOver = offset + n;
        *length = n;
        // A piece smaller than the room ends the value. With 8 bytes and a room of 4, the calls
        // deliver 4, 4 and 0, and the third one sets finished.
        if (n < room) {
            record->handedOver = 0;
            record->totalLength = 0;
            record->finished = 1;
        }
        return 0;
    } catch (...) {
        *length = 0;
        return DAMstatusModuleError;
    }
}

int SQLsendTypeMap(SQLconnection& c, int16_t flag)
{
    if (!c.typeMap)
        return 0;
    // Bounded by the table size as well as by its count, so a count that is too large cannot lead
    // past the rows.
    for (int i = 0; i < c.typeMap->count && i < SQLtypeMapRows; ++i) {
        DAMtypeMapRecord record{flag, &c.typeMap->rows[i]};
        if (int error = SQLmapStatus(&c, SQLsendDamMessage(&c, eDAMmsgTypeMapEntry, &record)))
            return error;
    }
    return 0;
}

bool SQLappendBytes(const void* data, int32_t length, handle& block)
{
    if (length <= 0)
        return true;
    int32_t used = block.length();
    // Added in 64 bits, so the limit check sees the true sum instead of an overflowed one.
    int64_t need = int64_t(used) + length;
    if (need > INT32_MAX - 8)
        return false;
    if (need > block.size()) {
        // Doubling keeps repeated small appends cheap. A full block of 300 bytes that needs 310
        // grows to 600; an empty one starts at 256 or at the size needed, if larger.
        int64_t grown = int64_t(block.size()) * 2;
        if (grown < need)
            grown = need;
        if (grown < 256)
            grown = 256;
        // When doubling would pass the limit, the exact need is still allowed, as it was checked
        // above.
        if (grown > INT32_MAX - 8)
            grown = need;
        if (!block.setSize(int32_t(grown)))
            return false;
    }
    std::memcpy(block.data() + used, data, size_t(length));
    // The length is raised only after the bytes are in place; if setSize fails, it still describes
    // the old contents.
    block.setLength(int32_t(need));
    return true;
}
