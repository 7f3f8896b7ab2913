// The serialised list: the header, round trips of every kind, row order,
// sources restored by name, the table class, and blocks from outside.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/byteorder.h"
#include "core/services.h"
#include "core/tests/kernelservices.h"
#include "rows/lsthandle.h"
#include "rows/tests/listfixture.h"

namespace {

// Packs lists into bytes, reads them back and checks both the exact layout and the list that
// results. Most tests follow one path: make builds a filled list, pack writes it, the test may
// patch or cut the bytes, and read returns a new list with an error code. Some tests first install
// instance or source services to see what reading asks of them. A test that calls trace also
// collects the run-time reports in traced, and TearDown runs the base class's part last.
class ListFormat : public ListTest {
protected:
    // The caller deletes the list. Values follow from the row number, so they can be checked
    // without a table: row 2 holds 2000, "item 2" and 2.25.
    qlist* make(int kind, std::int32_t rows)
    {
        auto* l = new qlist(kind);
        l->setRecordDefinition(
            makeDef({{fftInteger, 0, 0, "id"}, {fftChar, 0, 20, "name"}, {fftNumber, 2, 0, "price"}}), true, false);
        for (std::int32_t i = 1; i <= rows; ++i) {
            l->addRow();
            fldvalbuf v;
            v.setLong(i * 1000);
            l->putColVal(i, 1, v);
            std::string t = "item " + std::to_string(i);
            v.setCharData(STRtagInternal, t.data(), static_cast<std::int32_t>(t.size()), 0);
            l->putColVal(i, 2, v);
            // A quarter is exact in binary, so tests can compare the number read back without a
            // tolerance.
            v.setNum(i + 0.25, 255);
            l->putColVal(i, 3, v);
        }
        return l;
    }
    // packInto is given no length, so the buffer must first be sized by packedSize with the same
    // flag.
    static std::vector<unsigned char> pack(qlist& l)
    {
        std::vector<unsigned char> out(static_cast<std::size_t>(l.packedSize(false)));
        l.packInto(out.data(), false);
        return out;
    }
    // The tests use and delete the returned list even when error is set, so a refused block still
    // yields a list.
    static qlist* read(const std::vector<unsigned char>& b, int& error, void* context = nullptr)
    {
        return qlist::qlistFromData(b.data(), static_cast<std::int32_t>(b.size()), false, context, error);
    }
    // Captures run-time reports.
    std::vector<std::string> traced;
    SVCdebugger saved;
    void trace()
    {
        // Taken before the replacement below, whose lambda holds this fixture's address and must
        // not stay registered after the test.
        saved = SVCdebuggerServices();
        SVCdebugger dbg;
        dbg.addTraceLine = [this](const strxxx& text, const strxxx&, bool, bool) {
            traced.emplace_back(reinterpret_cast<const char*>(text.chars()), text.length());
        };
        setKernelServices(&SVCservices::debugger, dbg);
    }
    void TearDown() override
    {
        if (saved.addTraceLine || !traced.empty())
            setKernelServices(&SVCservices::debugger, saved);
        ListTest::TearDown();
    }
};

TEST_F(ListFormat, HeaderIsBigEndian)
{
    qlist* l = make(LSTstandard, 2);
    l->setCurRow(2);
    auto b = pack(*l);
    ASSERT_GE(b.size(), 32u);
    EXPECT_EQ(hexOf(b.data(), 4), "82 01 00 20");
    std::uint32_t rowsAt = BYTEgetLongBE(&b[4]);
    // The definition starts right after the 32-byte header, so the rows part begins at 32 plus the
    // definition's stored size.
    EXPECT_EQ(rowsAt, 32 + static_cast<std::uint32_t>(RECDEFstoredSize(*l->definition())));
    EXPECT_EQ(BYTEgetLongBE(&b[8]), b.size());
    EXPECT_EQ(BYTEgetLongBE(&b[12]), 3u) << "the empty image of a standard list";
    // This word and the one at 24 are both 2 here, because the list has two rows and row 2 is
    // current.
    EXPECT_EQ(BYTEgetLongBE(&b[16]), 2u);
    EXPECT_EQ(BYTEgetLongBE(&b[20]), static_cast<std::uint32_t>(LSTmaxRows));
    EXPECT_EQ(BYTEgetLongBE(&b[24]), 2u);
    // An offset equal to the block's size marks an absent part; the rows offset at 4 works the
    // same way.
    EXPECT_EQ(BYTEgetLongBE(&b[28]), b.size()) << "no extra part";
    EXPECT_EQ(b[32], 0x81) << "the definition follows the header";
    // The three bytes agree with the length of 3 given at offset 12.
    EXPECT_EQ(hexOf(&b[rowsAt + 4], 3), "01 00 E0") << "row 0 after the four unused bytes";
    delete l;
}

TEST_F(ListFormat, RoundTripKeepsEverything)
{
    for (int kind : {LSTfixed, LSTstandard, LSTfixedLayout}) {
        qlist* l = make(kind, 5);
        // Differs from LSTmaxRows, which a new list has, so a limit lost in packing would show.
        l->setMaxRows(70);
        l->setCurRow(3);
        l->setRowFlag(2, true, 0);
        l->setRowFlag(4, true, 1);
        auto b = pack(*l);
        // Starts at -1 so that the check for 0 proves the read sets it.
        int error = -1;
        qlist* back = read(b, error);
        ASSERT_EQ(error, 0) << kind;
        EXPECT_EQ(back->getKind(), kind);
        EXPECT_EQ(back->rowCount(), 5);
        EXPECT_EQ(back->maxRows(), 70);
        EXPECT_EQ(back->curRow(), 3);
        EXPECT_EQ(back->colCnt(), 3);
        // The last argument of setRowFlag is a bit number: bit 0 reads back as 1, and bit 1, set
        // on row 4, as 2.
        EXPECT_EQ(back->getRowFlags(2), 1);
        EXPECT_EQ(back->getRowFlags(4), 2);
        str255 name;
        back->getColumnName(2, 0, name);
        EXPECT_EQ(name.length(), 4);
        for (std::int32_t r = 1; r <= 5; ++r) {
            fldvalbuf v;
            back->getColVal(r, 1, fftInteger, 0, v);
            EXPECT_EQ(v.getLong(), r * 1000);
            back->getColVal(r, 2, fftChar, 0, v);
            EXPECT_EQ(cellText(v), "item " + std::to_string(r));
            back->getColVal(r, 3, fftNumber, 2, v);
            EXPECT_EQ(v.getNum(), r + 0.25);
        }
        // Catches differences in parts of the block that the checks above don't look at.
        EXPECT_EQ(pack(*back), b) << "written again byte for byte";
        delete back;
        delete l;
    }
}

TEST_F(ListFormat, TextListsAndRows)
{
    auto* t = new qlist(LSTtext);
    str80 line("alpha", STRtagOs);
    t->insertRow(1, &line, 7, nullptr);
    auto b = pack(*t);
    int error = -1;
    qlist* back = read(b, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(back->getKind(), LSTtext);
    str80 text;
    std::int32_t value = 0;
    back->getTextRow(1, text, value);
    EXPECT_EQ(text.length(), 5);
    EXPECT_EQ(value, 7);
    delete back;
    delete t;

    qlist* row = make(LSTstandard, 3);
    row->setCurRow(2);
    // Packed as a row, the list writes its current row alone: row 2 of three comes back as row 1
    // of one, still holding 2000.
    row->setIsRow(true);
    b = pack(*row);
    back = read(b, error);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(back->isRow());
    EXPECT_EQ(back->rowCount(), 1);
    EXPECT_EQ(back->curRow(), 1);
    fldvalbuf v;
    back->getColVal(1, 1, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), 2000);
    delete back;
    delete row;
}

TEST_F(ListFormat, RowsOutOfOrderAreWrittenInRowOrder)
{
    qlist* l = make(LSTstandard, 4);
    // Inserting in front gives the newest row the lowest number, so storage order and row order
    // part. The old rows move up by one, and 4000 is then in row 5.
    l->insertRow(1, nullptr, 0, nullptr);
    fldvalbuf v;
    v.setLong(-1);
    l->putColVal(1, 1, v);
    ASSERT_TRUE(l->rowsOutOfOrder());
    auto b = pack(*l);
    int error = 0;
    qlist* back = read(b, error);
    ASSERT_EQ(error, 0);
    EXPECT_FALSE(back->rowsOutOfOrder());
    // Row 0 is at offset 0 from itself, so the start must be below 0 for the first comparison to
    // hold.
    std::int32_t previous = -1;
    for (std::int32_t r = 0; r <= back->rowCount(); ++r) {
        std::int32_t length = 0;
        const unsigned char* image = back->rowImage(r, length);
        // Offsets are measured from row 0's image. This second call also overwrites length, which
        // isn't used afterwards.
        std::int32_t at = static_cast<std::int32_t>(image - back->rowImage(0, length));
        EXPECT_GT(at, previous) << "offsets ascend with the row number";
        previous = at;
    }
    back->getColVal(1, 1, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), -1);
    back->getColVal(5, 1, fftInteger, 0, v);
    EXPECT_EQ(v.getLong(), 4000);
    delete back;
    delete l;
}

TEST_F(ListFormat, EmptyListsAndListsWithoutRows)
{
    qlist empty;
    // A list without a definition packs to no bytes at all, while the one below has columns but no
    // rows and still gets a header and definition.
    EXPECT_EQ(empty.packedSize(false), 0);
    qlist* l = make(LSTstandard, 0);
    auto b = pack(*l);
    EXPECT_EQ(BYTEgetLongBE(&b[4]), b.size()) << "storage never made: no rows part";
    int error = 0;
    qlist* back = read(b, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(back->colCnt(), 3);
    EXPECT_EQ(back->rowCount(), 0);
    delete back;
    // Adding a row makes the storage, and deleting it leaves the storage in place, so the rows
    // part is now written: four prefix bytes and a 3-byte row 0, 7 in all.
    l->addRow();
    l->deleteRow(1);
    b = pack(*l);
    EXPECT_EQ(b.size() - BYTEgetLongBE(&b[4]), 4u + 3u) << "the prefix and row 0";
    delete l;

    // None of these blocks reaches the fourth header byte; each gives error 1 and a list without
    // columns.
    for (int n = 0; n <= 3; ++n) {
        std::vector<unsigned char> few(static_cast<std::size_t>(n), 0x82);
        back = read(few, error);
        EXPECT_EQ(error, 1) << n;
        EXPECT_EQ(back->colCnt(), 0);
        delete back;
    }
}

TEST_F(ListFormat, ReadingRefusedSetsTheErrorCode)
{
    // Forty bytes are enough for the 32-byte header, so the refusal comes from the content and not
    // from a short block.
    std::vector<unsigned char> any(40, 0);
    int error = 0;
    qlist* l = read(any, error);
    EXPECT_EQ(error, 1) << "not a list";
    delete l;
    // The same bytes with the third argument true give a different code, and again an empty list
    // to delete.
    l = qlist::qlistFromData(any.data(), 40, true, nullptr, error);
    EXPECT_EQ(error, 25228);
    EXPECT_EQ(l->rowCount(), 0);
    delete l;
}

TEST_F(ListFormat, InconsistentBlocksAreReported)
{
    trace();
    qlist* l = make(LSTfixed, 3);
    auto b = pack(*l);
    delete l;
    b.pop_back();  // the rows part is one byte short
    // The total size and the extra part's offset are patched to the new length, so the short rows
    // part is the only thing that doesn't fit.
    BYTEputLongBE(static_cast<std::uint32_t>(b.size()), &b[8]);
    BYTEputLongBE(static_cast<std::uint32_t>(b.size()), &b[28]);
    int error = 0;
    l = read(b, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(l->rowCount(), 0);
    EXPECT_EQ(l->colCnt(), 0) << "nothing half-built";
    EXPECT_EQ(l->getKind(), LSTstandard);
    delete l;
    // One refused block adds one report, which is why the expected count rises by one with each
    // case below.
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("4 of dmlstuff"), std::string::npos) << traced[0];

    // Rows counted but no rows part at all.
    l = make(LSTfixed, 3);
    b = pack(*l);
    delete l;
    const std::uint32_t rowsAt = BYTEgetLongBE(&b[4]);
    // Cuts the block right after the definition. The rows offset now equals the size, meaning no
    // rows part, while the header still counts three rows.
    b.resize(rowsAt);
    BYTEputLongBE(rowsAt, &b[8]);
    BYTEputLongBE(rowsAt, &b[28]);
    l = read(b, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(l->rowCount(), 0);
    delete l;
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_NE(traced[1].find("4 of dmlstuff"), std::string::npos) << traced[1];

    // The second byte holds the list's kind. The report's number is 3 here and 4 above, so the
    // tests can tell which check refused the block.
    std::vector<unsigned char> badKind{0x82, 9, 0, 32};
    l = read(badKind, error);
    EXPECT_EQ(error, 1);
    delete l;
    ASSERT_EQ(traced.size(), 3u);
    EXPECT_NE(traced[2].find("3 of dmlstuff"), std::string::npos) << traced[2];
}

// Every truncation and many corruptions of a real block either read or give
// error 1; none may read outside the block (the sanitizers watch).
TEST_F(ListFormat, DamagedBlocksNeverReadOutside)
{
    trace();
    qlist* inner = make(LSTstandard, 2);
    auto* l = new qlist(LSTstandard);
    l->setRecordDefinition(makeDef({{fftList}, {fftChar}, {fftInteger}}), true, false);
    for (int r = 1; r <= 3; ++r) {
        l->addRow();
        fldvalbuf v;
        // All three rows are given the same inner list, which the test still owns and deletes
        // once, after the outer list.
        v.setList(inner, false, false);
        l->putColVal(r, 1, v);
        v.setChar(str255("text in a cell"), 0);
        l->putColVal(r, 2, v);
    }
    l->setTableClassName(str255("lib.table"));
    auto good = pack(*l);
    delete l;
    delete inner;
    auto exercise = [](qlist* q) {
        // Runs from row 0 to one past the last row, and one past the last column, so that calls
        // with numbers out of range are exercised too.
        for (std::int32_t r = 0; r <= q->rowCount() + 1; ++r)
            for (int c = 1; c <= q->colCnt() + 1; ++c) {
                fldvalbuf v;
                q->getColVal(r, c, 127, 0, v);
                // Damage can change a column's type, so the value is asked what it is before it is
                // taken as a list.
                if (qlist* nested = v.type() == fftList ? v.getList(false, true, false) : nullptr)
                    for (std::int32_t k = 1; k <= nested->rowCount(); ++k) {
                        fldvalbuf w;
                        nested->getColVal(k, 2, fftChar, 0, w);
                    }
            }
    };
    // Tries each length from 0 up to one byte short of the whole block.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // A vector of exactly n bytes lets the sanitizers notice a read just past the cut.
        std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        int error = 0;
        qlist* q = read(cut, error);
        if (error == 0)
            exercise(q);
        delete q;
    }
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        auto bad = good;
        // Places may coincide and a new byte may equal the old one, so a round changes at most
        // three bytes and may still read without error.
        for (int k = 0; k < 3; ++k)
            bad[rng() % bad.size()] = static_cast<unsigned char>(rng());
        int error = 0;
        qlist* q = read(bad, error);
        EXPECT_TRUE(error == 0 || error == 1) << error;
        if (error == 0)
            exercise(q);
        delete q;
    }
}

TEST_F(ListFormat, TableClassIsRestoredByNameOnly)
{
    int made = 0;
    LSTinstanceServices is;
    // Counts the requests and returns null, so restoreTableInstance has no instance to report and
    // gives false.
    is.fromStoredRef = [&](qlist&, const unsigned char*, std::int32_t) -> void* {
        ++made;
        return nullptr;
    };
    // Eleven is the length of "shop.orders", the one class name this test stores.
    is.allowedClass = [](const strxxx& name) { return name.length() == 11; };
    setRowServices(&ROWservices::instances, is);
    qlist* l = make(LSTstandard, 1);
    l->setTableClassName(str255("shop.orders"));
    auto b = pack(*l);
    std::uint32_t extraAt = BYTEgetLongBE(&b[28]);
    EXPECT_LT(extraAt, b.size()) << "an extra part";
    // The last byte, 0B, is 11, the length of "shop.orders".
    EXPECT_EQ(hexOf(&b[extraAt], 3), "00 81 0B") << "a row whose column 1 is the class name";
    int error = 0;
    qlist* back = read(b, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(made, 0) << "reading makes no instance";
    str255 name;
    back->getTableClassName(name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), name.length()), "shop.orders");
    EXPECT_EQ(pack(*back), b);
    EXPECT_FALSE(back->restoreTableInstance()) << "only an explicit request asks the instance layer";
    EXPECT_EQ(made, 1);
    delete back;
    delete l;
}

// Bytes from outside name the class to make: only a class on the allow-list is made from them;
// trusted bytes (the program's own classes) need no allow-list.
TEST_F(ListFormat, UntrustedBytesRestoreOnlyAllowedClasses)
{
    std::vector<std::string> made;
    LSTinstanceServices is;
    is.fromStoredRef = [&](qlist&, const unsigned char*, std::int32_t) -> void* {
        made.push_back("made");
        return nullptr;
    };
    setRowServices(&ROWservices::instances, is);
    qlist* l = make(LSTstandard, 1);
    l->setTableClassName(str255("shop.orders"));
    auto b = pack(*l);
    struct readcase {
        bool trusted;
        bool allowListed;
        // The number of requests expected to reach the instance layer.
        std::size_t made;
    };
    // All three cases read the same bytes. Neither flag gives no request; an allow-list entry or
    // the trusted flag alone gives one.
    for (const readcase& c : {readcase{false, false, 0}, readcase{false, true, 1}, readcase{true, false, 1}}) {
        made.clear();
        // Reset in each round so that the last case doesn't inherit the allow-list of the one
        // before.
        is.allowedClass = nullptr;
        if (c.allowListed)
            is.allowedClass = [](const strxxx& name) { return name.length() == 11; };
        setRowServices(&ROWservices::instances, is);
        int error = 0;
        std::unique_ptr<qlist> back(
            qlist::qlistFromData(b.data(), static_cast<std::int32_t>(b.size()), false, nullptr, error, c.trusted));
        ASSERT_EQ(error, 0);
        back->restoreTableInstance();
        EXPECT_EQ(made.size(), c.made) << "trusted " << c.trusted << ", allow-listed " << c.allowListed;
    }
    delete l;
}

TEST_F(ListFormat, SourcesAreRestoredByName)
{
    fldvalbuf a, b;
    a.setLong(5);
    std::vector<fakeref> known{{126, 1, "id", true, &a}, {126, 2, "name", true, &b}};
    setRowServices(&ROWservices::sources, fakeRefServices(&known));
    auto* l = new qlist(LSTstandard);
    for (fakeref& r : known) {
        int column = 0;
        fftdesc t{fftInteger, 0, 0};
        ASSERT_EQ(l->defineColumn(column, asRef(r), &t, nullptr, nullptr, false), 0);
    }
    l->addRow();
    auto bytes = pack(*l);
    int context = 0;
    for (unsigned char format : {0x82, 0x81}) {
        // The first byte selects the format, so one block serves to test both forms.
        bytes[0] = format;
        int error = 0;
        qlist* back = read(bytes, error, &context);
        ASSERT_EQ(error, 0);
        FVALREF* source = back->getColumnSource(1);
        ASSERT_NE(source, nullptr) << int(format);
        EXPECT_EQ(fromRef(*source).number, 1);
        // getColumnSource hands over a reference that the caller must free, and it goes back
        // through the service that knows how it was made.
        LSTrefServicesGet().free(source);
        if (format == 0x81) {
            FVALREF* s2 = back->getColumnSource(2);
            ASSERT_NE(s2, nullptr) << "the older form looks the column's own name up";
            LSTrefServicesGet().free(s2);
        }
        delete back;
    }
    // Without a context the variable table answers for the thread's current one.
    LSTrefServices current = fakeRefServices(&known);
    current.hasLibrary = [](void*) { return true; };
    setRowServices(&ROWservices::sources, current);
    int error = 0;
    // The bytes still start with 0x81 from the last round of the loop, so this reads the older
    // form, now without a context.
    qlist* back = read(bytes, error);
    ASSERT_EQ(error, 0);
    FVALREF* source = back->getColumnSource(2);
    ASSERT_NE(source, nullptr);
    LSTrefServicesGet().free(source);
    delete back;
    delete l;
}

TEST_F(ListFormat, HandleSuppliesAnEmptyListForBadBytes)
{
    fldvalbuf variable;
    variable.setLong(1);
    // The reference points at the variable, so what the handle assigns through the services lands
    // there.
    fakeref target{127, 1, "v", true, &variable};
    setRowServices(&ROWservices::sources, fakeRefServices());
    // Fewer than four bytes, so the block is refused with error 1 like the short ones above.
    unsigned char three[] = {0x82, 1, 0};
    lsthandle h;
    EXPECT_EQ(h.fromData(three, 3, false, nullptr, asRef(target)), 1);
    ASSERT_NE(h.list(), nullptr);
    // The variable began as an integer, so the list type shows that it was written to despite the
    // error.
    EXPECT_EQ(variable.type(), fftList) << "the variable holds the empty standard list";
    // The pointers are equal: variable and handle share one list, not two copies.
    EXPECT_EQ(variable.getList(false, true, false), h.list());
    EXPECT_EQ(h.getKind(), LSTstandard);
    EXPECT_EQ(h.rowCnt(), 0);
}

}  // namespace
