// Binary differences: the byte layout, round trips over changes of every shape, the checks that
// refuse a difference for another value or a damaged one, and record patches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "calc/bindiff.h"
#include "calc/tests/functionfixture.h"
#include "core/byteorder.h"
#include "core/threadrec.h"
#include "rows/crb.h"
#include "rows/qlist.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Returns whatever BDIFFbuild left in the buffer, also after a failure, so a caller that cares
// about refusal must pass error. The new value comes first and the old one second, the reverse of
// the direction in which the difference is applied.
Bytes diff(const Bytes& nw, const Bytes& od, int minimum = 64, int* error = nullptr)
{
    Bytes out;
    int err = BDIFFbuild(nw.data(), int32_t(nw.size()), od.data(), int32_t(od.size()), minimum, out);
    if (error)
        *error = err;
    return out;
}

int apply(const Bytes& patch, const Bytes& od, Bytes& out)
{
    return BDIFFapply(patch.data(), int32_t(patch.size()), od.data(), int32_t(od.size()), out);
}

// One replacement in the old value: the bytes from start to end, both counted from 0 and both
// included, give way to data. An insertion has no old byte to name, so its end is start - 1.
struct Record {
    uint32_t start, end;
    Bytes data;
};

// Splits a difference into its records so that tests can look at single fields. Expects a complete
// difference, because the length field of a record is taken as it stands.
std::vector<Record> records(const Bytes& d)
{
    std::vector<Record> r;
    // Records begin after the 16-byte header. Each has a 12-byte head of three big-endian longs
    // (start, end, data length) followed by the data, so a record with 3 new bytes moves p by 15.
    // An empty difference gives no records.
    for (size_t p = 16; p + 12 <= d.size();) {
        uint32_t n = BYTEgetLongBE(d.data() + p + 8);
        r.push_back({BYTEgetLongBE(d.data() + p), BYTEgetLongBE(d.data() + p + 4),
                     Bytes(d.begin() + long(p) + 12, d.begin() + long(p + 12 + n))});
        p += 12 + n;
    }
    return r;
}

TEST(BinaryDifference, HeaderAndRecordShapes)
{
    Bytes od = bytes("hello world"), nw = bytes("Hello world");
    // The texts have only 11 bytes, so the minimum is lowered to 2 from the default of 64.
    Bytes d = diff(nw, od, 2);
    ASSERT_GE(d.size(), 16u);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 4), "BDIF");
    EXPECT_EQ(BYTEgetLongBE(d.data() + 4), nw.size());
    // The header carries plain byte sums, worked out here independently of the builder. The new
    // value's sum stands at offset 8 and the old value's at 12, after the magic and the new
    // length.
    uint32_t sumNew = 0, sumOld = 0;
    for (uint8_t b : nw)
        sumNew += b;
    for (uint8_t b : od)
        sumOld += b;
    EXPECT_EQ(BYTEgetLongBE(d.data() + 8), sumNew);
    EXPECT_EQ(BYTEgetLongBE(d.data() + 12), sumOld);
    auto r = records(d);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0].start, 0u) << "the first byte differs";

    // Bytes appended: one record that replaces nothing at the old end.
    r = records(diff(bytes("abcdef"), bytes("abc")));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].start, 3u);
    // An end one below the start marks the empty range: insert before old index 3, replace
    // nothing. The shared "abc" is found although it is far shorter than the minimum of 64.
    EXPECT_EQ(r[0].end, 2u);
    EXPECT_EQ(r[0].data, bytes("def"));
    // Bytes removed at the end: one record with no new bytes.
    r = records(diff(bytes("abc"), bytes("abcdef")));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].start, 3u);
    // The end is inclusive: old indexes 3 to 5 are the three bytes "def".
    EXPECT_EQ(r[0].end, 5u);
    EXPECT_TRUE(r[0].data.empty());

    // Equal values are reported as an error with no bytes, not as a difference without records. An
    // empty new value has an error code of its own.
    int error = 0;
    EXPECT_TRUE(diff(od, od, 64, &error).empty());
    EXPECT_EQ(error, BDIFFerrNothing);
    diff(Bytes{}, od, 64, &error);
    EXPECT_EQ(error, BDIFFerrEmpty);
}

TEST(BinaryDifference, RoundTripsFindTheUnchangedParts)
{
    // A fixed seed gives the same 60000 bytes on every run, so a failure can be repeated. Random
    // content also makes long accidental matches between different places very unlikely.
    std::mt19937 random(7);
    Bytes od(60000);
    for (uint8_t& b : od)
        b = uint8_t(random());
    struct Change {
        const char* what;
        Bytes nw;
    };
    Bytes inserted = od, removed = od, replaced = od, both = od;
    // The insertion moves everything after index 1000 by 300 bytes, so the unchanged tail is only
    // found by matching at a different offset.
    inserted.insert(inserted.begin() + 1000, 300, 0x55);
    removed.erase(removed.begin() + 30000, removed.begin() + 30500);
    // Flips single bytes at 0, 1400, 2800 and so on up to 54600. The XOR with 0xff guarantees that
    // each of the 40 really changes.
    for (int i = 0; i < 40; ++i)
        replaced[size_t(i) * 1400] ^= 0xff;
    // Changes near the start and at the end together: 60000 + 5 - 100 leaves 59905 bytes, with the
    // middle moved by 5.
    both.insert(both.begin() + 10, 5, 1);
    both.erase(both.end() - 100, both.end());
    for (const Change& c : {Change{"insert", inserted}, Change{"remove", removed}, Change{"replace", replaced},
                            Change{"both ends", both}, Change{"prefix", Bytes(od.begin(), od.begin() + 100)}}) {
        for (int minimum : {0, 16, 64}) {
            Bytes d = diff(c.nw, od, minimum);
            Bytes out;
            ASSERT_EQ(apply(d, od, out), 0) << c.what << " " << minimum;
            EXPECT_EQ(out, c.nw) << c.what << " " << minimum;
            // The inserted case may take up to 60300 / 2 + 200 = 30350 bytes, and the 100-byte
            // prefix up to 250. A difference that merely carried the whole new value would break
            // the limit for the large cases.
            EXPECT_LT(d.size(), c.nw.size() / 2 + 200) << c.what << ": the unchanged parts are not repeated";
        }
    }
    // A minimum of 0 means 64.
    EXPECT_EQ(diff(replaced, od, 0), diff(replaced, od, 64));
}

TEST(BinaryDifference, ApplyingRefusesWrongAndDamagedInput)
{
    Bytes od = bytes("the quick brown fox jumps over the lazy dog");
    Bytes nw = bytes("the quick red fox jumps over the lazy cat");
    Bytes d = diff(nw, od, 4), out;
    EXPECT_EQ(apply(d, bytes("another value entirely, not the old one"), out), BDIFFerrOldSum);
    // Both cuts keep the four magic bytes whole, so it is the missing rest of the 16-byte header
    // that is refused.
    EXPECT_EQ(apply(Bytes(d.begin(), d.begin() + 11), od, out), BDIFFerrNothing);
    EXPECT_EQ(apply(Bytes(d.begin(), d.begin() + 14), od, out), BDIFFerrNothing) << "shorter than its header";
    Bytes noMagic = d;
    noMagic[0] = 'X';
    EXPECT_EQ(apply(noMagic, od, out), BDIFFerrNoMagic);
    EXPECT_EQ(apply(d, Bytes{}, out), BDIFFerrEmpty);
    // Every cut and every damaged byte is refused or rebuilds the same value, never more.
    for (size_t cut = 16; cut < d.size(); ++cut)
        EXPECT_NE(apply(Bytes(d.begin(), d.begin() + long(cut)), od, out), 0) << cut;
    // The masks flip the lowest bit, the highest bit and all bits of one byte. In the positions
    // and lengths of a record head this gives both slightly wrong and enormous numbers.
    for (size_t at = 16; at < d.size(); ++at)
        for (uint8_t x : {0x01, 0x80, 0xff}) {
            // Starts from the intact difference each time, so exactly one byte is wrong per
            // attempt.
            Bytes damaged = d;
            damaged[at] ^= x;
            if (apply(damaged, od, out) == 0) {
                EXPECT_EQ(out.size(), nw.size());
            }
        }
    // A header that claims a huge value is refused before anything is allocated.
    Bytes huge = d;
    // Offset 4 holds the new length. This value is 4294967280 unsigned and -16 as a signed 32-bit
    // number.
    BYTEputLongBE(0xfffffff0u, huge.data() + 4);
    EXPECT_EQ(apply(huge, od, out), BDIFFerrNewSum);
}

class DifferenceFunctions : public FunctionTest {
public:
    qthreadrec rec{nullptr, nullptr};
    void SetUp() override
    {
        FunctionTest::SetUp();
        // The functions report through this record, which belongs to the fixture. TearDown clears
        // the slots again, so that the thread does not keep a pointer to it once the fixture is
        // gone.
        THRVsetSlots(nullptr, &rec, nullptr);
    }
    void TearDown() override
    {
        THRVsetSlots(nullptr, nullptr, nullptr);
        FunctionTest::TearDown();
    }
};

TEST_F(DifferenceFunctions, ReportThroughTheThreadsErrorAndNeverStop)
{
    var("old").setCharData(1, "abcdefgh", 8, 0);
    var("new").setCharData(1, "abcdXfgh", 8, 0);
    EXPECT_EQ(text("binpatch(bindiff(new,old),old)"), "abcdXfgh");
    EXPECT_EQ(rec.errorCode, 0);
    EXPECT_EQ(rec.success, 1);
    EXPECT_EQ(rec.flag, 1) << "the method's flag tells the success";
    EXPECT_EQ(text("binapply(bindiffmin(new,old,0),old)"), "abcdXfgh");
    fldvalbuf v;
    handle h;
    tokbuf tokens{&h, 0};
    // Tokenized and evaluated by hand, because the result is needed as a value whose type can be
    // checked, not as text.
    std::string same = "bindiff(old,old)";
    int32_t end = int32_t(same.size()), es, ee;
    ASSERT_EQ(TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(same.data()), 0, end, nullptr, es, ee, tokens), 0);
    fldval* r = nullptr;
    ASSERT_EQ(CALCevaluateToValue(nullptr, CALCparam{&ctx, 1, tokens.data(), tokens.length()}, r), 0);
    EXPECT_EQ(r->type(), fftEmpty) << "a failed difference is a value of no type";
    EXPECT_EQ(rec.errorCode, 8095);
    EXPECT_EQ(rec.success, 0);
    EXPECT_EQ(rec.flag, 0) << "the method's flag tells the failure";
    // The difference was made against old but is applied to new. Evaluation still returns 0; the
    // refusal shows only in the thread record, as in the cases below.
    ASSERT_EQ(evaluate("binapply(bindiff(new,old),new)", v), 0);
    EXPECT_EQ(rec.errorCode, 8062);
    ASSERT_EQ(evaluate("binapply(fromhex('000102030405060708090A0B0C'),old)", v), 0);
    EXPECT_EQ(rec.errorCode, 8094);
    ASSERT_EQ(evaluate("binpatch(fromhex('000102030405060708090A0B0C'),old)", v), 0);
    EXPECT_EQ(rec.errorCode, 8094) << "86 takes it for a record patch, which must be a list";
    ASSERT_EQ(evaluate("bindiff(new,'')", v), 0);
    EXPECT_EQ(rec.errorCode, 8061);
}

// A class record row: 21 columns, 1 the record's number, 2 its layout version, 3 a text, 4 a list.
crb* recordRow(int32_t number, int32_t version)
{
    int error = 0;
    recdef* def = makeDef({{fftInteger}, {fftInteger}, {fftChar, 0, 255}, {fftList}});
    // Fills the row up to its 21 columns; the tests put nothing into these.
    for (int n = 5; n <= 21; ++n)
        RECDEFsetColumnType(*def, n, fftdesc{fftBinary, 0, 0});
    crb* row = crb::crbFromDef(def, true, false, error);
    row->setLong(1, number);
    row->setLong(2, version);
    fldvalbuf t;
    t.setCharData(1, "old text", 8, 0);
    row->assignCol(3, t, true, false, true);
    auto* list = new qlist(makeDef({{fftInteger, 0, 0, "id"}}), true, false, error);
    // Rows 1 to 3 hold 10, 20 and 30, so a row's id cannot be mistaken for its position.
    for (int32_t id : {10, 20, 30}) {
        int32_t at = 0;
        list->addRow(&at);
        fldvalbuf cell;
        cell.setLong(id);
        list->putColVal(at, 1, cell);
    }
    fldvalbuf l;
    l.setList(list, true, false);
    row->assignCol(4, l, true, false, true);
    return row;
}

// Builds a patch list with one row per tuple. The code names the record column that the row is
// about, and the caller owns the list.
qlist* patchList(std::initializer_list<std::tuple<int32_t, int32_t, int32_t, std::string>> rows)
{
    int error = 0;
    auto* list = new qlist(makeDef({{fftInteger}, {fftInteger}, {fftInteger}, {fftBinary}}), true, false, error);
    for (auto& [code, value, changed, data] : rows) {
        int32_t at = 0;
        list->addRow(&at);
        fldvalbuf c1, c2, c3, c4;
        c1.setLong(code);
        c2.setLong(value);
        c3.setLong(changed);
        c4.setData(fftBinary, data.data(), int32_t(data.size()), 0);
        list->putColVal(at, 1, c1);
        list->putColVal(at, 2, c2);
        list->putColVal(at, 3, c3);
        list->putColVal(at, 4, c4);
    }
    return list;
}

TEST_F(DifferenceFunctions, RecordPatches)
{
    std::unique_ptr<crb> old(recordRow(7, 6));
    // Codes 1 and 2 repeat the old row's number 7 and version 6. Code 3 is marked changed and
    // brings new text, while code 4 is unchanged and picks the list row with id 30.
    std::unique_ptr<qlist> patch(patchList({{1, 7, 0, ""}, {2, 6, 0, ""}, {3, 0, 1, "new text"}, {4, 30, 0, ""}}));
    crb* result = nullptr;
    ASSERT_EQ(BDIFFapplyRecordPatch(*patch, *old, result), 0);
    ASSERT_NE(result, nullptr);
    // The result is a row of its own beside the old one, and the caller must delete it.
    std::unique_ptr<crb> fresh(result);
    EXPECT_EQ(fresh->getLong(1), 7);
    EXPECT_EQ(fresh->getLong(2), 6);
    fldvalbuf t;
    fresh->putFieldVal(3, 127, 0, t, false);
    std::string s;
    CALCvalueText(t, s);
    EXPECT_EQ(s, "new text");
    fldval* l = fresh->getFieldVal(4, false);
    qlist* list = l ? l->getList(false, true, false) : nullptr;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 1);
    fldvalbuf id;
    list->getColVal(1, 1, 127, 0, id);
    EXPECT_EQ(id.getLong(), 30) << "the old list row whose first column holds the value";

    struct Bad {
        std::initializer_list<std::tuple<int32_t, int32_t, int32_t, std::string>> rows;
        int32_t version;
        int error;
    };
    // In turn: number 8 against a record numbered 7, a patch without a row of code 1, an old row
    // of version 5, code 30 in a record of 21 columns, and a patch in which no row is marked
    // changed.
    for (const Bad& b :
         {Bad{{{1, 8, 1, ""}}, 6, BDIFFerrRecordValue}, Bad{{{3, 8, 1, ""}}, 6, BDIFFerrNoMagic},
          Bad{{{1, 7, 1, ""}}, 5, BDIFFerrRecordVersion}, Bad{{{1, 7, 1, ""}, {30, 0, 1, ""}}, 6, BDIFFerrRecordCode},
          Bad{{{1, 7, 0, ""}, {3, 0, 0, ""}}, 6, BDIFFerrNothing}}) {
        std::unique_ptr<crb> o(recordRow(7, b.version));
        std::unique_ptr<qlist> p(patchList(b.rows));
        crb* r = nullptr;
        EXPECT_EQ(BDIFFapplyRecordPatch(*p, *o, r), b.error);
        delete r;
    }
}

}  // namespace
