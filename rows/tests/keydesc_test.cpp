// Key descriptors: parts and their lengths, the stored form, key images of rows, the comparison
// by kind, next and previous values of a part, and the descriptor of a record definition's index.
#include <cstring>
#include <string>
#include <vector>

#include "core/byteorder.h"
#include "core/locale.h"
#include "rows/keydesc.h"
#include "rows/packedrow.h"
#include "rows/tests/listfixture.h"

namespace {

// Checks that a key descriptor turns row values into byte images that can be compared, stepped and
// stored. Parts take their places one after another, as an optional null byte followed by a value
// of fixed width. makeKey writes all the parts into one buffer, and compare, comparePart and
// stepPart then work on such buffers without needing the row. The stored form leaves out offsets
// and direction, so readStored works the offsets out again from the lengths. Expected bytes are
// spelled out in hex, so a change of layout shows up here.
class KeyDesc : public ListTest {};

std::string image(const DMkeyDesc& k, crb* row)
{
    // The buffer is larger than the 512 bytes a default descriptor allows, and it starts as zeros.
    // The result covers k.length bytes, so it shows the padding too.
    unsigned char out[600] = {};
    k.makeKey(row, out);
    return hexOf(out, k.length);
}

TEST_F(KeyDesc, PartsTakeTheirLengthsAndOffsets)
{
    DMkeyDesc k;
    EXPECT_EQ(k.maximum, 512);
    // The arguments after the kind are the value's size, the characters wanted (0 for the whole
    // value), the start offset, and the flags for ignoring case, descending order and no null
    // byte.
    ASSERT_TRUE(k.addPart(3, PRcodeInteger, 4, 0, 0, true, false, false));
    EXPECT_EQ(k.parts[0].length, 5) << "the fixed size and the null byte";
    EXPECT_EQ(k.parts[0].caseInsensitive, 0) << "kept for text only";
    EXPECT_EQ(k.parts[0].plainBytes, 0);
    ASSERT_TRUE(k.addPart(1, PRcodeChar, 40, 0, 0, true, false, false));
    EXPECT_EQ(k.parts[1].length, 41);
    EXPECT_EQ(k.parts[1].offset, 5);
    EXPECT_EQ(k.parts[1].caseInsensitive, 1);
    EXPECT_EQ(k.parts[1].plainBytes, 1);
    // Ten characters are asked for out of a column of 40, and the last flag drops the null byte,
    // so the part takes 10 bytes and not 11 or 41.
    ASSERT_TRUE(k.addPart(1, PRcodeChar, 40, 10, 2, false, false, true));
    EXPECT_EQ(k.parts[2].length, 10) << "the characters asked for, without a null byte";
    ASSERT_TRUE(k.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, true));
    EXPECT_EQ(k.length, 5 + 41 + 10 + 4);

    // A part is cut to the room left; with none left it is not added, nor a tenth part.
    DMkeyDesc small(20);
    // The part would need 101 bytes, the null byte included, but gets the 20 there are. The next
    // part then finds no room and is refused.
    ASSERT_TRUE(small.addPart(1, PRcodeChar, 100, 0, 0, false, false, false));
    EXPECT_EQ(small.length, 20);
    EXPECT_FALSE(small.addPart(2, PRcodeInteger, 4, 0, 0, false, false, false));
    DMkeyDesc many;
    // Nine one-byte parts use 9 of the 512 bytes, so the refusal of the tenth comes from the
    // number of parts and not from the room.
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(many.addPart(i + 1, PRcodeByte, 1, 0, 0, false, false, true));
    EXPECT_FALSE(many.addPart(10, PRcodeByte, 1, 0, 0, false, false, true));
    EXPECT_EQ(many.count, 9);
}

TEST_F(KeyDesc, StoredFormRoundTripsAndRefusesOddBytes)
{
    DMkeyDesc k;
    k.addPart(7, PRcodeChar, 30, 12, 3, true, false, false);
    k.addPart(-1, PRcodeSequence, 4, 0, 0, false, true, true);
    unsigned char stored[DMkeyStoredMaximum];
    // Two leading bytes and 8 for a part: 2 + 2 * 8 = 18.
    ASSERT_EQ(k.storedSize(), 18);
    k.writeStored(stored);
    // After the 0 byte and the count, a part is its column (2 bytes, high byte first), kind,
    // length (2 bytes), start, ignore-case flag and no-null flag. The first part's length is 00
    // 0D, or 13: the 12 characters asked for and the null byte. Column -1 is written as FF FF.
    EXPECT_EQ(hexOf(stored, 18), "00 02 00 07 01 00 0D 03 01 00 FF FF 06 00 04 00 00 01");

    DMkeyDesc back;
    ASSERT_TRUE(back.readStored(stored, 18));
    EXPECT_EQ(back.count, 2);
    EXPECT_EQ(back.length, 17);
    EXPECT_EQ(back.parts[0].column, 7);
    EXPECT_EQ(back.parts[0].start, 3);
    EXPECT_EQ(back.parts[0].caseInsensitive, 1);
    EXPECT_EQ(back.parts[1].column, -1);
    EXPECT_EQ(back.parts[1].offset, 13);
    EXPECT_EQ(back.parts[1].descending, 0) << "not stored: stored keys ascend";

    stored[0] = 1;
    EXPECT_FALSE(back.readStored(stored, 18));
    EXPECT_EQ(back.count, 0) << "a first byte that is not 0 makes it empty";
    // The count byte claims 12 parts while 11 are filled in, which is still more than a descriptor
    // takes.
    unsigned char tooMany[DMkeyStoredMaximum + 16] = {0, 12};
    for (int i = 0; i < 11; ++i)
        tooMany[2 + 8 * i + 2] = PRcodeByte, tooMany[2 + 8 * i + 4] = 1;
    ASSERT_TRUE(back.readStored(tooMany, sizeof tooMany));
    EXPECT_EQ(back.count, 9) << "more than 9 parts read as 9";
    // These 26 bytes hold three whole parts, so the count byte of 12 gives way to the size passed
    // in.
    ASSERT_TRUE(back.readStored(tooMany, 2 + 8 * 3));
    EXPECT_EQ(back.count, 3) << "no further than the bytes go";
}

TEST_F(KeyDesc, KeyImagesOfARow)
{
    buffer x({{fftInteger}, {fftChar, 0, 6}, {fftNumber}, {fftChar, 1, 4}});
    DMkeyDesc k;
    k.addColumn(x.b, 1, 0, 0, false, false, false);
    k.addColumn(x.b, 2, 0, 0, true, false, false);
    // Column -1 is the row's hidden sequence number, set below with setHidden. 513 is 0x0201,
    // which gives the last bytes 00 00 02 01.
    k.addColumn(x.b, -1, 0, 0, false, false, true);
    x.b.setLong(1, -2);
    fldvalbuf v;
    v.setChar(str255("ab", STRtagInternal), 0);
    x.b.assignCol(2, v, true, false, false);
    x.b.setHidden(-1, 513);
    EXPECT_EQ(image(k, &x.b), "01 FF FF FF FE 01 41 42 00 00 00 00 00 00 02 01")
        << "null byte, big-endian integer, upper-cased text padded with zeros, the sequence number";

    // NULL values keep a zero null byte; a start offset leaves the value's first bytes out.
    v.setNull(fftInteger, 0);
    x.b.assignCol(1, v, true, false, false);
    DMkeyDesc cut;
    cut.addColumn(x.b, 1, 0, 0, false, false, false);
    // Three characters from offset 1: "ab" leaves 62 ('b') and two zeros of padding. The first
    // part is NULL, so its null byte and its four value bytes are all zero.
    cut.addColumn(x.b, 2, 3, 1, false, false, true);
    EXPECT_EQ(image(cut, &x.b), "00 00 00 00 00 62 00 00");

    // National text stands as ranks of the sort order.
    LOCnationalTable order;
    // Entry 0 stays 0, so the zeros that pad a short text keep the lowest rank even though the
    // other characters are reversed.
    uint8_t reversed[256] = {};
    for (int i = 1; i < 256; ++i)
        reversed[i] = static_cast<uint8_t>(256 - i);
    order.load(reversed);
    DMkeyDesc national;
    // The descriptor holds a pointer to the table, so the table must outlive every use of the
    // descriptor.
    national.order = &order;
    national.addColumn(x.b, 4, 0, 0, false, false, true);
    v.setChar(str255("A", STRtagInternal), 1);
    x.b.assignCol(4, v, true, false, false);
    EXPECT_EQ(image(national, &x.b), "BF 00 00 00") << "'A' is the 191st in the reversed order";
}

// The quick comparison of a whole-number part agrees with the full one for every pair of images:
// NULL and non-NULL null bytes, the ends of the range, either sign, a part after another, and
// the parts it leaves to the full one (descending, without a null byte).
TEST_F(KeyDesc, WholeNumberPartsCompareAsTheFullComparisonDoes)
{
    // 255 and 256 differ in which byte carries the value, so a comparison that read the bytes in
    // the wrong order would put them the wrong way round. The negative values do the same for the
    // sign.
    const int32_t values[] = {INT32_MIN, -70000, -1, 0, 1, 255, 256, 70000, INT32_MAX};
    const unsigned char nullBytes[] = {0, 1};
    for (int kind : {PRcodeInteger, PRcodeHundredths})
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(std::to_string(kind) + " variant " + std::to_string(variant));
            // The integer part in front moves the tested part to offset 5, so a comparison that
            // ignored the offset would read the filler instead.
            DMkeyDesc k;
            k.addPart(1, PRcodeInteger, 4, 0, 0, false, false, false);
            k.addPart(2, kind, 4, 0, 0, false, variant == 1, variant == 2);
            const DMkeyPart& part = k.parts[1];
            std::vector<std::vector<unsigned char>> images;
            // Images with null byte 0 still carry differing value bytes, so the two comparisons
            // must also agree on pairs of NULLs. In variant 2 no null byte is written, and the
            // second round repeats the first one's images, which adds equal pairs.
            for (unsigned char n : nullBytes)
                for (int32_t v : values) {
                    std::vector<unsigned char> image(size_t(k.length) + 4, 0xEE);
                    unsigned char* at = image.data() + part.offset;
                    if (!part.noNull)
                        *at++ = n;
                    BYTEputLongBE(static_cast<uint32_t>(v), at);
                    images.push_back(image);
                }
            int below = 0;
            for (const auto& a : images)
                for (const auto& b : images) {
                    const int quick = k.comparePart(1, a.data(), b.data());
                    ASSERT_EQ(quick, k.comparePartFully(1, a.data(), b.data()));
                    below += quick < 0;
                }
            // Guards against an empty agreement: two comparisons that both answered 0 for every
            // pair would pass the check above.
            EXPECT_GT(below, 0);
        }
    // The order itself: NULL first, then by value with its sign.
    DMkeyDesc k;
    k.addPart(1, PRcodeInteger, 4, 0, 0, false, false, false);
    // The NULL image has a 9 behind its null byte and must still come before -1, so the null byte
    // decides ahead of the value.
    unsigned char null[5] = {0, 0, 0, 0, 9}, minus[5] = {1, 0xFF, 0xFF, 0xFF, 0xFF}, one[5] = {1, 0, 0, 0, 1};
    EXPECT_EQ(k.comparePart(0, null, minus), -1);
    EXPECT_EQ(k.comparePart(0, minus, one), -1);
    EXPECT_EQ(k.comparePart(0, one, minus), 1);
    EXPECT_EQ(k.comparePart(0, one, one), 0);
}

TEST_F(KeyDesc, ComparisonByKind)
{
    // Both values are held as doubles whatever the kind; for text they are character codes, so 65
    // and 66 stand for "A" and "B".
    struct compareCase {
        int kind;
        double a, b;
        int expected;
    };
    // The negative pairs matter most: compared as plain bytes, -1 (FF FF FF FF) would come after 1
    // (00 00 00 01).
    const compareCase cases[] = {
        {PRcodeNumber, 2.5, 10, -1}, {PRcodeNumber, -3, -20, 1},       {PRcodeInteger, -1, 1, -1},
        {PRcodeInteger, 7, 7, 0},    {PRcodeHundredths, 100, -100, 1}, {PRcodeChar, 65, 66, -1},
    };
    for (const compareCase& c : cases) {
        SCOPED_TRACE(c.kind);
        DMkeyDesc k;
        // Size 0 leaves the kinds of fixed width to take their own size; text has none, so it is
        // given one character.
        int32_t size = c.kind == PRcodeChar ? 1 : 0;
        k.addPart(1, c.kind, size, 0, 0, false, false, false);
        fldvalbuf x, y;
        if (c.kind == PRcodeChar) {
            char t[2] = {static_cast<char>(c.a), 0}, u[2] = {static_cast<char>(c.b), 0};
            x.setChar(str255(t, STRtagInternal), 0);
            y.setChar(str255(u, STRtagInternal), 0);
        } else if (c.kind == PRcodeNumber) {
            x.setNum(c.a, 255);
            y.setNum(c.b, 255);
        } else {
            x.setLong(static_cast<int32_t>(c.a));
            y.setLong(static_cast<int32_t>(c.b));
        }
        unsigned char ka[16] = {}, kb[16] = {};
        // With a source set, the part's value comes from there and makeKey needs no row. The
        // source is read during the call, so one descriptor makes both keys by pointing at x and
        // then at y.
        k.parts[0].source = &x;
        k.makeKey(nullptr, ka);
        k.parts[0].source = &y;
        k.makeKey(nullptr, kb);
        EXPECT_EQ(k.compare(ka, kb), c.expected);
        EXPECT_EQ(k.compare(kb, ka), -c.expected);
        // Direction is no part of the image: the same two keys are compared again after the flag
        // is set, and just the sign of the answer changes.
        k.parts[0].descending = 1;
        EXPECT_EQ(k.comparePart(0, ka, kb), -c.expected) << "a descending part turns it round";
    }

    // A NULL comes before every value; later parts decide only on a tie; prefixes stop early.
    DMkeyDesc k;
    k.addPart(1, PRcodeInteger, 4, 0, 0, false, false, false);
    k.addPart(2, PRcodeInteger, 4, 0, 0, false, false, false);
    // The first part is NULL in a and the lowest integer in b, with the same value bytes behind.
    // The second parts are 9 and 1, so they pull the other way: a comes first until its null byte
    // is set, and then 9 against 1 puts it last.
    unsigned char a[10] = {0, 0x80, 0, 0, 0, 1, 0, 0, 0, 9};
    unsigned char b[10] = {1, 0x80, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(k.compare(a, b), -1);
    a[0] = 1;
    EXPECT_EQ(k.compare(a, b), 1);
    // Limited to one part, the comparison never reaches the 9 and the 1, and the keys tie.
    EXPECT_EQ(k.compare(a, b, 1), 0);

    // Raw value bytes of another length: the shorter text first when the common part ties.
    DMkeyDesc text;
    text.addPart(1, PRcodeChar, 10, 0, 0, false, false, true);
    // The lengths are those of the values themselves, not the part's width of 10, and nothing is
    // padded.
    EXPECT_EQ(text.comparePartBytes(0, reinterpret_cast<const unsigned char*>("abc"), 3,
                                    reinterpret_cast<const unsigned char*>("abcd"), 4),
              -1);
}

// stepPart moves one part of a key to its neighbouring value in place, and answers false when
// there is none. Text carries and borrows between bytes like one long number. NULL steps up to the
// lowest value, but that lowest value has no previous one, so stepping down never arrives at NULL.
// Floating-point numbers are not stepped.
TEST_F(KeyDesc, NextAndPreviousValuesOfAPart)
{
    struct stepCase {
        int kind;
        std::string before;
        bool next;
        std::string after;  // empty: there is none
    };
    // In the date rows the year, hour, second and hundredth are stored one higher, so 07 D0 is
    // 1999 and 18 is hour 23; a 0 in the time bytes means that piece is absent. The smallest piece
    // present sets the step: 1 March 2000 without a time goes back a day to 29 February (1D), and
    // 10:00 without seconds goes back a minute to 9:59.
    const stepCase cases[] = {
        {PRcodeInteger, "01 00 00 00 05", true, "01 00 00 00 06"},
        {PRcodeInteger, "01 7F FF FF FF", true, ""},
        {PRcodeInteger, "01 80 00 00 00", false, ""},
        {PRcodeInteger, "00 00 00 00 00", true, "01 80 00 00 00"},
        {PRcodeInteger, "00 00 00 00 00", false, ""},
        {PRcodeChar, "01 41 FF FF", true, "01 42 00 00"},
        {PRcodeChar, "01 41 00 00", false, "01 40 FF FF"},
        {PRcodeChar, "01 FF FF FF", true, ""},
        {PRcodeChar, "01 00 00 00", false, ""},
        {PRcodeChar, "00 00 00 00", true, "01 00 00 00"},
        {PRcodeNumber, "01 00 00 00 00 00 00 00 00", true, ""},
        // 31 December 1999, 23:59:59.99 steps into the year 2000.
        {PRcodeDateTime, "01 07 D0 0C 1F 18 3B 3C 64", true, "01 07 D1 01 01 01 00 01 01"},
        {PRcodeDateTime, "01 07 D1 03 01 00 00 00 00", false, "01 07 D1 02 1D 00 00 00 00"},
        {PRcodeDateTime, "01 07 D1 03 01 0B 00 00 00", false, "01 07 D1 03 01 0A 3B 00 00"},
    };
    for (const stepCase& c : cases) {
        SCOPED_TRACE(c.before + (c.next ? " next" : " previous"));
        DMkeyDesc k;
        int size = c.kind == PRcodeChar ? 3 : 0;
        k.addPart(1, c.kind, size, 0, 0, false, false, false);
        std::vector<unsigned char> key = bytesFromHex(c.before);
        // The key must be as long as the descriptor says before stepPart writes into it, so a
        // mistyped case stops here.
        ASSERT_EQ(static_cast<int>(key.size()), k.length);
        bool stepped = k.stepPart(0, key.data(), c.next);
        EXPECT_EQ(stepped, !c.after.empty());
        if (stepped) {
            EXPECT_EQ(hexOf(key.data(), k.length), c.after);
        }
    }
}

TEST_F(KeyDesc, BoundsAndFitting)
{
    DMkeyDesc k;
    k.addPart(1, PRcodeChar, 4, 0, 0, false, false, false);
    k.addPart(2, PRcodeChar, 200, 0, 0, false, false, false);
    k.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, true);
    std::vector<unsigned char> key(static_cast<size_t>(k.length), 0x11);
    // Two value bytes are kept after the null byte and the rest are filled. With FF this gives the
    // highest text that begins with those two bytes.
    k.fillPart(0, key.data(), 2, 0xFF);
    EXPECT_EQ(hexOf(key.data(), 5), "11 11 11 FF FF");
    k.setNullByte(0, key.data(), 1);
    EXPECT_EQ(hexOf(key.data(), 5), "01 00 00 00 00") << "the lowest value that is not NULL";

    // Fitted: the parts before the last end by 75 with their null bytes, the last (without one)
    // by 79.
    k.fit(false);
    EXPECT_EQ(k.length, 79);
    EXPECT_EQ(k.parts[1].length, 70);
    EXPECT_EQ(k.parts[2].noNull, 1);
    EXPECT_EQ(k.parts[2].offset, 75);
    DMkeyDesc connection;
    connection.addPart(-2, PRcodeSequence, 4, 0, 0, false, false, false);
    connection.addPart(-1, PRcodeSequence, 4, 0, 0, false, false, false);
    // Two parts of 5 bytes become two of 4: fitting for a connection takes the null bytes away
    // again.
    connection.fit(true);
    EXPECT_EQ(connection.length, 8) << "a connection index has no null bytes";
}

TEST_F(KeyDesc, TheDescriptorOfADefinitionsIndex)
{
    recdef* def = makeDef({{fftInteger, 0, 0, "ID"}, {fftChar, 0, 200, "NAME"}});
    RECDEFkeyPart part;
    part.column = 1;
    // The last argument is the index's option byte, which RECDEFbuildKeyDesc hands back below.
    RECDEFputKey(*def, 1, part, 1);
    part.column = 2;
    part.first = 1;
    RECDEFaddKeyPart(*def, 1, part);
    DMkeyDesc k;
    EXPECT_EQ(RECDEFbuildKeyDesc(*def, 1, k), 1) << "the option byte";
    ASSERT_EQ(k.count, 3);
    EXPECT_EQ(k.parts[0].length, 5);
    // The integer takes 5 bytes, so the text gets 70 of the 201 it would need.
    EXPECT_EQ(k.parts[1].length, 70) << "cut where the key reaches 75";
    EXPECT_EQ(k.parts[1].caseInsensitive, 1) << "the first flag";
    EXPECT_EQ(k.parts[2].column, -1);
    EXPECT_EQ(k.parts[2].noNull, 1);
    EXPECT_EQ(k.length, 79);

    // A part with no room left below 75 is left out; the sequence number always comes last.
    RECDEFkeyPart name;
    name.column = 2;
    RECDEFputKey(*def, 2, name, 0);
    // The same part object is used again, so its first flag is cleared to keep the setting from
    // index 1 out of index 2.
    part.column = 1;
    part.first = 0;
    RECDEFaddKeyPart(*def, 2, part);
    DMkeyDesc nameFirst;
    EXPECT_EQ(RECDEFbuildKeyDesc(*def, 2, nameFirst), 0);
    ASSERT_EQ(nameFirst.count, 2);
    // The name alone fills all 75 bytes, so the ID part is dropped and the sequence number follows
    // directly.
    EXPECT_EQ(nameFirst.parts[0].length, 75);
    EXPECT_EQ(nameFirst.parts[1].column, -1);
    DMkeyDesc none;
    // Index 3 was never put. The answer 0 is also what an index with option byte 0 gives, so the
    // part count is what tells the two apart.
    EXPECT_EQ(RECDEFbuildKeyDesc(*def, 3, none), 0);
    EXPECT_EQ(none.count, 0);
    // The definition was not handed to a list, so the test deletes it itself.
    RECDEFdelete(def);
}

}  // namespace
