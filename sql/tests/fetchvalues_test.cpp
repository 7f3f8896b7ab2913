// Fetched column values: one cell of a module's column buffers becomes a host value, long values
// arrive in pieces, and a module's lengths are never trusted beyond its buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/datestamp.h"
#include "core/memory.h"
#include "calc/vartable.h"
#include "datafile/dmforwards.h"
#include "sql/errnums.h"
#include "sql/fetchvalues.h"
#include "sql/gate.h"
#include "sql/tests/damfixture.h"
#include "values/fldval.h"

namespace {

// One column of a batch, with its four per-row arrays.
struct column {
    // The record keeps raw pointers into these vectors, so none of them may be resized once the
    // column is built, and a copied column would still point at the arrays of the one it came
    // from.
    std::vector<int32_t> lengths, longLengths;
    std::vector<int16_t> indicators;
    std::vector<unsigned char> data;
    DAMcolumn record{};

    // Rows start as all zeros, which the tests read as present (indicator 0), empty (length 0) and
    // not long (long length 0). A test changes just the entries it is about.
    column(int transfer, int16_t hostType, int32_t elementSize, int rows = 2)
        : lengths(size_t(rows), 0), longLengths(size_t(rows), 0), indicators(size_t(rows), 0),
          data(size_t(rows) * size_t(elementSize), 0)
    {
        record.hostType = hostType;
        record.transferType = int16_t(transfer);
        record.elementSize = elementSize;
        record.lengths = lengths.data();
        record.longLengths = longLengths.data();
        record.indicators = indicators.data();
        record.data = data.data();
    }
    // Row r holds these bytes (the length is theirs).
    void put(int r, const void* bytes, int32_t n)
    {
        // Rows lie elementSize bytes apart, so with size 4 row 1 starts at byte 4. There is no
        // check here: n must not exceed elementSize, or the bytes run into the next row or past
        // the end.
        std::memcpy(data.data() + size_t(r) * size_t(record.elementSize), bytes, size_t(n));
        lengths[size_t(r)] = n;
    }
};

// Takes the text by its byte count, so a zero byte does not end it. The encoding is dropped; a
// test that cares about it asks getEncoding.
std::string charsOf(fldval& v)
{
    const unsigned char* data = nullptr;
    int32_t n = 0;
    int encoding = 0;
    v.getCharPtr(data, n, encoding);
    return std::string(reinterpret_cast<const char*>(data), size_t(n));
}

// The letters a to z over and over, the same bytes the scripted module sends for a total of n.
// pattern(28) ends in "zab", so a lost or repeated piece shows up as a shift.
std::string pattern(int32_t n)
{
    std::string s;
    for (int32_t i = 0; i < n; ++i)
        s += char('a' + i % 26);
    return s;
}

class Fetch : public DamTest {
protected:
    SQLsession* a = nullptr;
    RECREF ctx;

    // Logging on sends requests of its own, so forget() comes last; otherwise they would appear in
    // codes() and lines() of the test. A failed logon ends SetUp and gtest then skips the test
    // body.
    void SetUp() override
    {
        DamTest::SetUp();
        a = session("A");
        ASSERT_EQ(logon(a, "testdam"), 0);
        // DAMhostBindDataProc is given no session, yet the bind test expects it to find a
        // reference that was added to this one.
        SQLmakeCurrent(a, true);
        forget();
    }
    // Passes no target variable, so the value takes its type from the column's hostType. The
    // result is the error number, 0 for success, and v is where the value arrives.
    int convert(column& c, fldval& v, int row = 0, int mode = SQLlongPulled, bool strip = false)
    {
        return SQLconvertColumn(c.record, v, nullptr, ctx, row, *a, mode, strip, 0, false);
    }
};

TEST_F(Fetch, CharactersAreStrippedOnlyForTransferTypeOneWhenAsked)
{
    column chars(DAMxferChars, fftChar, 8);
    chars.put(0, "ab  ", 4);
    fldval v;
    ASSERT_EQ(convert(chars, v, 0, SQLlongPulled, true), 0);
    EXPECT_EQ(charsOf(v), "ab");
    ASSERT_EQ(convert(chars, v, 0, SQLlongPulled, false), 0);
    EXPECT_EQ(charsOf(v), "ab  ");

    column counted(DAMxferCounted, fftChar, 8);
    // A counted element starts with its length in two bytes, low byte first: 4, 0 means four
    // characters, so the element fills 6 bytes. Stripping is asked for below and the blanks still
    // stay.
    const unsigned char bytes[] = {4, 0, 'a', 'b', ' ', ' '};
    counted.put(0, bytes, 6);
    ASSERT_EQ(convert(counted, v, 0, SQLlongPulled, true), 0);
    EXPECT_EQ(charsOf(v), "ab  ");
}

TEST_F(Fetch, ServerTextInOsBytesBecomesInternalTextAndGoesBackUnchanged)
{
    a->connection->characterKind = STRtagOs;
    column chars(DAMxferChars, fftChar, 8);
    chars.put(0, "caf\xe9", 4);
    fldval v;
    ASSERT_EQ(convert(chars, v), 0);
    EXPECT_EQ(v.getEncoding(), STRtagInternal);
    // The expected text goes through the same conversion by way of convCharset, so the test does
    // not have to know the internal code of the accented letter.
    fldval os;
    os.setCharData(STRtagOs, "caf\xe9", 4, 0);
    os.convCharset(STRtagInternal);
    EXPECT_EQ(charsOf(v), charsOf(os));
    SQLcharsOut(*a, v);
    EXPECT_EQ(charsOf(v), "caf\xe9");
    unsigned char bytes[] = {'c', 'a', 'f', 0xE9};
    // Both calls work in place on the four bytes, so the round trip must end with the bytes it
    // began with.
    SQLbytesIn(*a, bytes, 4);
    SQLbytesOut(*a, bytes, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "caf\xe9");
}

TEST_F(Fetch, IndicatorsLeaveTheValueAloneOrMakeItNull)
{
    column c(DAMxferInt32, fftInteger, 4);
    int32_t seven = 7;
    c.put(0, &seven, 4);
    fldval v;
    // The buffer holds 7 throughout, so 42 surviving the first conversion shows that the indicator
    // is obeyed before the data is looked at.
    v.setLong(42);
    c.indicators[0] = DAMindicatorKeep;
    ASSERT_EQ(convert(c, v), 0);
    EXPECT_EQ(v.getLong(), 42);
    c.indicators[0] = DAMindicatorNull;
    ASSERT_EQ(convert(c, v), 0);
    EXPECT_TRUE(v.isNull());
    // Null still has a type: it is the column's integer, not an untyped value.
    EXPECT_EQ(v.type(), fftInteger);
    c.indicators[0] = 0;
    ASSERT_EQ(convert(c, v), 0);
    EXPECT_EQ(v.getLong(), 7);
}

TEST_F(Fetch, NullAndEmptyTakeTheTargetsTypeNotTheColumns)
{
    DMcreate();
    FVALREF number(105, 3);  // a hash variable of numbers with four places
    // The column is character while the target is a number, so a number in v can only have got its
    // type from the target.
    column c(DAMxferChars, fftChar, 4);
    fldval v;
    c.indicators[0] = DAMindicatorNull;
    ASSERT_EQ(SQLconvertColumn(c.record, v, &number, ctx, 0, *a, SQLlongPulled, false, 0, false), 0);
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(v.type(), fftNumber);
    EXPECT_EQ(v.subtype(), 4);
    c.indicators[0] = 0;  // length 0: empty
    ASSERT_EQ(SQLconvertColumn(c.record, v, &number, ctx, 0, *a, SQLlongPulled, false, 0, false), 0);
    EXPECT_FALSE(v.isNull());
    EXPECT_EQ(v.type(), fftNumber);
    DMdestroy();
}

TEST_F(Fetch, ABoundValueIsHandedOverInPiecesAndThenMarkedFinished)
{
    dataManagerScope data;
    FVALREF number(105, 3);
    fldval put;
    put.setNum(1234.5678, 4);
    DMputFieldVal(number, put);
    // The expected bytes are read back from the variable, since that stored form is what the
    // module must receive.
    fldval expected;
    DMgetFieldVal(number, 0, 0, expected);
    unsigned char* raw = nullptr;
    int32_t total = 0;
    expected.getRaw(raw, total);
    // More than 3 bytes are needed, or a single call would fill the order and the piecewise path
    // would go untested.
    ASSERT_GT(total, 3);
    std::string whole(reinterpret_cast<char*>(raw), size_t(total));

    DAMcolumn parameter{};
    parameter.bindNumber = int16_t(a->addReference(number));
    std::string received;
    // The limit of 100 calls keeps a procedure that never sets finished from hanging the test; the
    // comparison below then fails instead.
    for (int calls = 0; !parameter.finished && calls < 100; ++calls) {
        char buffer[3];
        // length goes in as the room in the buffer and comes out as the bytes written, so it has
        // to be set again before every call. A value of 8 bytes would need at least three calls.
        int32_t length = sizeof buffer;
        ASSERT_EQ(DAMhostBindDataProc(0, 0, buffer, &length, &parameter), 0);
        ASSERT_GE(length, 0);
        ASSERT_LE(length, 3);
        received.append(buffer, size_t(length));
    }
    EXPECT_EQ(received, whole);
    EXPECT_EQ(parameter.handedOver, 0);  // ready for the next execution
    int32_t length = 3;
    char buffer[3];
    EXPECT_EQ(DAMhostBindDataProc(0, 0, buffer, &length, &parameter), 0);
    EXPECT_EQ(length, 0);  // finished: nothing more
    parameter.bindNumber = 99;
    // Cleared so that the zero length below comes from the unknown bind number and not from the
    // finished mark left by the loop.
    parameter.finished = 0;
    length = 3;
    EXPECT_EQ(DAMhostBindDataProc(0, 0, buffer, &length, &parameter), 0);
    EXPECT_EQ(length, 0);  // no such reference
}

TEST_F(Fetch, FixedSizeTransferTypesGiveTheirValues)
{
    // The bytes are little-endian: FE FF is 0xFFFE, or -2 as a signed 16-bit number. The byte 200
    // appears twice, as 200 unsigned and as 200 - 256 = -56 signed.
    struct row {
        int transfer;
        std::vector<unsigned char> bytes;
        int32_t type;
        double number;
    } rows[] = {
        {DAMxferInt16, {0xFE, 0xFF}, fftInteger, -2},
        {DAMxferInt32, {0x00, 0x00, 0x01, 0x00}, fftInteger, 65536},
        {DAMxferUInt8, {200}, fftInteger, 200},
        {DAMxferInt8, {200}, fftInteger, -56},
        {DAMxferDouble, {0, 0, 0, 0, 0, 0, 0x04, 0x40}, fftNumber, 2.5},
        {DAMxferFloat, {0, 0, 0x20, 0x40}, fftNumber, 2.5},
    };
    for (const row& r : rows) {
        column c(r.transfer, int16_t(r.type), 8);
        c.put(0, r.bytes.data(), int32_t(r.bytes.size()));
        fldval v;
        ASSERT_EQ(convert(c, v), 0) << r.transfer;
        EXPECT_EQ(v.type(), r.type) << r.transfer;
        EXPECT_DOUBLE_EQ(v.getNum(), r.number) << r.transfer;
    }
}

TEST_F(Fetch, TextNumbersAndDatesBecomeTextsAndStamps)
{
    // The element is a four-byte number that stands for a text: 0 gives an empty text and
    // SQLtextNullable gives "NULL".
    column text(DAMxferTextNumber, fftChar, 4);
    int32_t number = 0;
    text.put(0, &number, 4);
    number = SQLtextNullable;
    text.put(1, &number, 4);
    fldval v;
    ASSERT_EQ(convert(text, v, 0), 0);
    EXPECT_EQ(v.type(), fftChar);
    EXPECT_EQ(charsOf(v), "");
    ASSERT_EQ(convert(text, v, 1), 0);
    EXPECT_EQ(charsOf(v), "NULL");

    DAMdateStamp stamp{2026, 12, 18, 9, 30, 5, 0, 1, 1, 1, 0};
    // The same stamp, with both date and time, is sent under three transfer types, so the subtype
    // must follow the transfer type and not the stamp's flags.
    for (int transfer : {DAMxferDateTime, DAMxferDate, DAMxferTime}) {
        column date(transfer, fftDate, 12);
        date.put(0, &stamp, 12);
        ASSERT_EQ(convert(date, v), 0);
        EXPECT_EQ(v.type(), fftDate);
        EXPECT_EQ(v.subtype(), transfer == DAMxferDateTime ? 4 : transfer == DAMxferDate ? 1 : 6);
    }
}

// The row output's raw data by kind: each kind gives its type, and bad input gives an empty value
// rather than a read beyond it.
TEST_F(Fetch, RawDataOfTheRowOutputBecomesAValueByItsKind)
{
    DAMdateStamp both{2026, 12, 18, 9, 30, 5, 0, 1, 1, 1, 0};
    DAMdateStamp dateOnly = both, timeOnly = both;
    // Only the flag changes; the time fields stay filled, so subtype 1 can come from nothing but
    // hasTime.
    dateOnly.hasTime = 0;
    timeOnly.hasDate = 0;
    const double eight = 2.5;
    // The ten-byte case reads the first ten bytes of this variable, which hold the value where
    // long double is the x87 extended format.
    const long double ten = 7.25L;
    fldval host;
    host.setLong(42);
    struct rawCase {
        const char* what;
        int32_t type;
        int kind;
        const void* data;
        int32_t length;
        int32_t wantType;
        int wantSubtype;  // -1: not checked
        double wantNumber;  // checked for numbers
    } cases[] = {
        {"character", 0, SQLrawCharacters, "abc", 3, fftChar, -1, 0},
        {"picture", fftPicture, SQLrawCharacters, "abc", 3, fftPicture, -1, 0},
        {"binary", fftBinary, SQLrawCharacters, "abc", 3, fftBinary, -1, 0},
        {"date and time", 0, SQLrawDateStamp, &both, 12, fftDate, 4, 0},
        {"date alone", 0, SQLrawDateStamp, &dateOnly, 12, fftDate, 1, 0},
        {"time alone", 0, SQLrawDateStamp, &timeOnly, 12, fftDate, 6, 0},
        {"a date record cut short", 0, SQLrawDateStamp, &both, 11, fftDate, -1, 0},
        {"a host value", 0, SQLrawHostValue, &host, 0, fftInteger, -1, 42},
        {"eight-byte float", 0, SQLrawFloat, &eight, 8, fftNumber, -1, 2.5},
        {"ten-byte float", 0, SQLrawFloat, &ten, 10, fftNumber, -1, 7.25},
        {"float of another length", 0, SQLrawFloat, &eight, 4, fftNumber, -1, 0},
        {"empty", 0, SQLrawEmpty, "abc", 3, fftChar, -1, 0},
        {"an unknown kind is character", fftPicture, 1999, "xy", 2, fftChar, -1, 0},
        {"no data", 0, SQLrawCharacters, nullptr, 5, fftChar, -1, 0},
    };
    for (const rawCase& c : cases) {
        SCOPED_TRACE(c.what);
        fldval v;
        SQLconvertColumnValue(*a, c.type, 2, c.kind, c.data, c.length, v);
        EXPECT_EQ(v.type(), c.wantType);
        if (c.wantSubtype >= 0)
            EXPECT_EQ(v.subtype(), c.wantSubtype);
        if (c.wantType == fftNumber || c.wantType == fftInteger)
            EXPECT_DOUBLE_EQ(v.getNum(), c.wantNumber);
    }
    fldval v;
    SQLconvertColumnValue(*a, 0, 0, SQLrawCharacters, "abc", 3, v);
    EXPECT_EQ(charsOf(v), "abc");
    // v still holds "abc" from the call before, so an empty result proves that the old value is
    // replaced, not just left unset.
    SQLconvertColumnValue(*a, 0, 0, SQLrawEmpty, "abc", 3, v);
    EXPECT_EQ(charsOf(v), "");
    SQLconvertColumnValue(*a, 0, 0, SQLrawCharacters, nullptr, 5, v);
    EXPECT_EQ(charsOf(v), "");
    SQLconvertColumnValue(*a, 0, 0, SQLrawDateStamp, &both, 12, v);
    datestamptype stamp{};
    bool ok = false;
    v.getDate(stamp, 4, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(stamp.year, 2026);
    EXPECT_EQ(stamp.day, 18);
}

// Server text in OS bytes is converted; while the session's statement word is set the text is the
// host's own and stays as it is.
TEST_F(Fetch, RawCharactersComeFromTheServerUnlessTheStatementWordAsksForTheHostsOwn)
{
    a->connection->characterKind = STRtagOs;
    fldval os;
    os.setCharData(STRtagOs, "caf\xe9", 4, 0);
    os.convCharset(STRtagInternal);
    fldval v;
    SQLconvertColumnValue(*a, 0, 0, SQLrawCharacters, "caf\xe9", 4, v);
    EXPECT_EQ(v.getEncoding(), STRtagInternal);
    EXPECT_EQ(charsOf(v), charsOf(os));
    a->statementWord = 1;
    SQLconvertColumnValue(*a, 0, 0, SQLrawCharacters, "caf\xe9", 4, v);
    a->statementWord = 0;
    // The tag says internal although the bytes were not converted, so the tag alone cannot tell
    // the two cases apart; the bytes on the next line do.
    EXPECT_EQ(v.getEncoding(), STRtagInternal);
    EXPECT_EQ(charsOf(v), "caf\xe9");
}

TEST_F(Fetch, LengthsBeyondTheModulesBuffersAreTheModulesError)
{
    fldval v;
    v.setLong(5);
    column chars(DAMxferChars, fftChar, 4);
    // Set directly because put would copy that many bytes. A length of 5 is one beyond the 4-byte
    // element.
    chars.lengths[0] = 5;
    EXPECT_EQ(convert(chars, v), SQLerrModule);
    chars.lengths[0] = -1;
    EXPECT_EQ(convert(chars, v), SQLerrModule);
    column counted(DAMxferCounted, fftChar, 4);
    // The prefix claims 3 characters, which with its own 2 bytes makes 5 in an element of 4. The
    // outer length of 4 is valid, so the inner one must be checked as well.
    const unsigned char bytes[] = {3, 0, 'a', 'b'};
    counted.put(0, bytes, 4);
    EXPECT_EQ(convert(counted, v), SQLerrModule);
    column small(DAMxferDouble, fftNumber, 4);  // an element too small for its type
    small.lengths[0] = 4;
    EXPECT_EQ(convert(small, v), SQLerrModule);
    column unknown(99, fftChar, 4);
    // A length within the element leaves the unknown transfer type as the only reason to refuse.
    unknown.lengths[0] = 1;
    EXPECT_EQ(convert(unknown, v), SQLerrModule);
    // One check at the end covers every conversion above, since a single one that wrote to v would
    // have replaced the 5.
    EXPECT_EQ(v.getLong(), 5);
}

TEST_F(Fetch, PulledLongDataOfTwiceTheCapacityTakesThreeRequests)
{
    // A script line gives the request code, its result and then settings: here request 29 succeeds
    // and has 20 bytes to give.
    setScript("29 0 total=20\n");
    column c(DAMxferChars, fftChar, 4);
    c.longLengths[1] = 10;
    fldval v;
    ASSERT_EQ(convert(c, v, 1), 0);
    // At 10 bytes a piece, two full pieces bring all 20, but a full piece does not say it was the
    // last; the third request finds nothing left.
    EXPECT_EQ(codes(), "29 29 29");
    EXPECT_NE(lines()[0].find("row=1 cap=10"), std::string::npos) << lines()[0];
    EXPECT_EQ(charsOf(v), pattern(20));
}

TEST_F(Fetch, AFailedOrOverlongPieceIsReportedAndTheValueKept)
{
    // The module reports failure as a negative result, and the caller gets it as a positive error:
    // -1500 becomes 1500. A piece longer than its room is the module's error even though the
    // result was 0.
    struct row {
        const char* script;
        int error;
    } rows[] = {
        {"29 -1500 total=30\n", 1500},
        {"29 0 total=30 overrun=1\n", SQLerrModule},
    };
    for (const row& r : rows) {
        setScript(r.script);
        column c(DAMxferBytes, fftBinary, 4);
        c.longLengths[0] = 10;
        fldval v;
        v.setLong(5);
        EXPECT_EQ(convert(c, v), r.error) << r.script;
        EXPECT_EQ(v.getLong(), 5);
        EXPECT_EQ(a->connection->lastError, r.error);
    }
}

TEST_F(Fetch, StreamedLongDataArrivesWholeOrNotAtAll)
{
    setScript("32 0 total=25 piece=10\n");
    column c(DAMxferChars, fftChar, 4);
    // Any long length other than 0 marks the row as long. 25 bytes arrive although this says 1, so
    // streamed data is not limited by it.
    c.longLengths[0] = 1;
    fldval v;
    ASSERT_EQ(convert(c, v, 0, SQLlongStreamed), 0);
    EXPECT_EQ(charsOf(v), pattern(25));
    // One request covers the whole stream; the pieces of 10, 10 and 5 come back through the host's
    // procedure, not through further requests.
    EXPECT_EQ(codes(), "32");

    struct row {
        const char* script;
        int error;
    } rows[] = {{"32 0 total=25 nofinal=1\n", SQLerrModule}, {"32 -1600 total=25\n", 1600}};
    for (const row& r : rows) {
        setScript(r.script);
        // Set anew for each row, because the successful transfer above left text in v, and the 5
        // has to survive the failure.
        v.setLong(5);
        EXPECT_EQ(convert(c, v, 0, SQLlongStreamed), r.error) << r.script;
        EXPECT_EQ(v.getLong(), 5);
    }
    // Outside a transfer the procedure takes nothing.
    EXPECT_EQ(DAMhostLongDataProc("x", 1, 1), -1);
}

TEST_F(Fetch, AnUnknownCapabilityIsAskedForEachLongColumn)
{
    setScript("31 1\n32 0 total=3\n");
    column c(DAMxferBytes, fftBinary, 4);
    c.longLengths[0] = 8;
    fldval v;
    a->connection->capability = 0;
    ASSERT_EQ(convert(c, v, 0, SQLlongUnknown), 0);
    ASSERT_EQ(convert(c, v, 0, SQLlongUnknown), 0);
    // The first answer is stored in the connection, yet the second conversion asks again: the mode
    // passed in decides, not the stored capability.
    EXPECT_EQ(codes(), "31 32 31 32");
    EXPECT_EQ(a->connection->capability, SQLlongStreamed);
    EXPECT_EQ(v.type(), fftBinary);
    EXPECT_EQ(v.getDataSize(), 3);
}

TEST_F(Fetch, TheTypeMapGoesEntryByEntryAndStopsAtTheFirstError)
{
    int count = a->connection->typeMap->count;
    // With a single entry, stopping at the first error would look the same as sending the whole
    // map.
    ASSERT_GT(count, 2);
    EXPECT_EQ(SQLsendTypeMap(*a->connection, 1), 0);
    EXPECT_EQ(int(lines().size()), count);
    forget();
    setScript("28 -1500\n");
    EXPECT_EQ(SQLsendTypeMap(*a->connection, 1), 1500);
    EXPECT_EQ(codes(), "28");
}

TEST(AppendBytes, ABlockGrowsGeometrically)
{
    handle block;
    std::set<int32_t> sizes;
    for (int i = 0; i < 100000; ++i) {
        char c = char('a' + i % 26);
        ASSERT_TRUE(SQLappendBytes(&c, 1, block));
        // Collects the distinct allocated sizes. Doubling from 1 passes 100000 after 18 sizes,
        // while growing by a fixed 1000 would take about 100 and fail the limit of 20.
        sizes.insert(block.size());
    }
    EXPECT_EQ(block.length(), 100000);
    EXPECT_LT(sizes.size(), 20u);
    // 99999 % 26 is 3, so the last byte must be 'd'; growing must not lose or move what is already
    // there.
    EXPECT_EQ(block.data()[99999], 'a' + 99999 % 26);
}

}  // namespace
