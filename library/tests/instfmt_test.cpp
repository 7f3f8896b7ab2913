// The accessor of methods: positions, names with their index, allocation, flags, publication,
// code and the rebuilding of indexes.
#include "library/classformat.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include <memory>

// Gives the tests an empty open library and a small fake of the notation services, so that method
// names have known identifiers.
class Methods : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The current table is copied, two entries are replaced and the result is set again, so
        // the other services stay as they were. Tests that need more entries change the table in
        // the same way.
        LIBservices s = LIBserviceTable();
        // The tests rely on these numbers: 302 for $construct, 300 for $event and 1 for $name. Any
        // other name gives 0, which means that it is no notation name.
        s.notationId = [](const strxxx& n) {
            std::string t = textOf(n);
            return t == "$construct" ? 302 : t == "$event" ? 300 : t == "$name" ? 1 : 0;
        };
        // The way back knows 300 alone, which is enough for the default method name $event.
        s.notationName = [](int id, strxxx& out) { out.set(id == 300 ? "$event" : "", STRtagInternal); };
        LIBsetServices(s);
        makeLibrary("M.LBS");
        ASSERT_EQ(openLibrary(lib, "M.LBS"), 0);
    }
    // The library is closed before the base fixture clears up what lies beneath it.
    void TearDown() override
    {
        lib.close();
        LibraryTest::TearDown();
    }
    int32_t create(const std::string& name, int kind)
    {
        int32_t number = 0;
        EXPECT_EQ(lib.createClass(text(name), kind, number), 0);
        return number;
    }
    // Moves the accessor's selection to the method and leaves it there. A test that cares about
    // the selected position has to set it again after calling this.
    void name(INSTFMT& f, int item, int method, const std::string& n)
    {
        f.setPosition(item, method);
        EXPECT_EQ(f.setMethodName(text(n)), 0);
    }
    tqappfile lib;
};

TEST_F(Methods, PositionsOutsideTheRangeSelectNothing)
{
    int error = 0;
    // A null record makes an accessor over an empty class of kind 7 that is held in memory, so no
    // class has to be created in the library.
    INSTFMT f(static_cast<const crb*>(nullptr), &lib, 7, error);
    // Positions run from 0 to 500, which makes 501 methods. Anything outside that range selects
    // nothing and shows as -1; it is not moved to the nearest valid position.
    for (auto [asked, selected] : std::vector<std::pair<int, int>>{{500, 500}, {501, -1}, {-2, -1}, {0, 0}}) {
        f.setPosition(0, asked);
        EXPECT_EQ(f.method(), selected) << asked;
    }
    f.setPosition(0, 501);
    // Writing with nothing selected returns 0 and changes nothing, so a caller cannot tell from
    // the result that the write was dropped. The count at the end proves it.
    EXPECT_EQ(f.setMethodName(text("ignored")), 0);
    fldvalbuf d;
    d.setChar(text("x"), 0);
    EXPECT_EQ(f.setMethodDesc(d), 0);
    EXPECT_EQ(f.getMethodCount(0), 0) << "no write happened";
}

TEST_F(Methods, NamesAndTheirIndex)
{
    int error = 0;
    INSTFMT f(static_cast<const crb*>(nullptr), &lib, 7, error);
    name(f, 0, 0, "calculate");
    name(f, 0, 1, "$construct");
    name(f, 0, 2, "calculateAll");
    EXPECT_EQ(f.getMethodCount(0), 3);
    // "calculate" is the beginning of "calculateAll", so finding position 2 shows that the whole
    // name is compared.
    EXPECT_TRUE(f.selectMethodByName(0, text("calculateAll")));
    EXPECT_EQ(f.method(), 2);
    // Finds $construct through its identifier 302, which the fixture's service supplies when the
    // name is set.
    EXPECT_TRUE(f.selectMethodByIds(0, 302, 0, nullptr));
    EXPECT_EQ(f.method(), 1);
    std::string indexBefore = f.getNameIndexData(0);
    // The index has 8 bytes in front and 10 for each named method, however long the name is: 8 + 3
    // * 10 = 38.
    EXPECT_EQ(indexBefore.size(), 8u + 30u);

    // Renaming to its own name changes nothing.
    name(f, 0, 0, "calculate");
    EXPECT_EQ(f.getNameIndexData(0), indexBefore);
    name(f, 0, 0, "compute");
    EXPECT_FALSE(f.selectMethodByName(0, text("calculate")));
    // A failed search also clears the selection. Code that goes on writing after one would write
    // nothing.
    EXPECT_EQ(f.method(), -1);
    EXPECT_TRUE(f.selectMethodByName(0, text("compute")));
    // Clearing the method must take its name out of the index too, or the search below would still
    // find an empty method.
    f.clearMethod(0, 0);
    EXPECT_FALSE(f.selectMethodByName(0, text("compute")));
    EXPECT_TRUE(f.isMethodEmpty(0, 0, true));

    // Methods of a line item live in its row.
    name(f, 3, 0, "$event");
    EXPECT_EQ(f.getMethodCount(3), 1);
    EXPECT_EQ(f.lineCount(false), 3) << "the line list grew to the item";
    EXPECT_TRUE(f.selectMethodByIds(3, 300, 0, nullptr));
}

TEST_F(Methods, AllocationFindsGapsAndStopsAt501)
{
    int error = 0;
    INSTFMT f(static_cast<const crb*>(nullptr), &lib, 7, error);
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(f.allocateMethod(0), m);
        name(f, 0, m, "m" + std::to_string(m));
    }
    // Identifiers start at 1 and follow the order of allocation, so position 2 has identifier 3.
    EXPECT_EQ(f.getMethodId(0, 2), 3);
    f.clearMethod(0, 1);
    EXPECT_EQ(f.allocateMethod(0), 1) << "the unused method in the middle";
    EXPECT_EQ(f.getMethodId(0, 1), 4) << "one more than the highest identifier in use";
    name(f, 0, 1, "again");
    // Fills the remaining positions. With 0 to 2 already in use, running up to INSTmaxMethod
    // brings the count to 501.
    for (int m = 3; m <= INSTmaxMethod; ++m) {
        ASSERT_EQ(f.allocateMethod(0), m);
        name(f, 0, m, "n" + std::to_string(m));
    }
    EXPECT_EQ(f.getMethodCount(0), 501);
    // With every position taken the answer is -1, which callers must check before they use it as a
    // position.
    EXPECT_EQ(f.allocateMethod(0), -1);
    // Filling the gap and the rest has not renumbered the first method.
    EXPECT_EQ(f.getMethodId(0, 0), 1);
}

TEST_F(Methods, CodeAndVariables)
{
    int error = 0;
    INSTFMT f(static_cast<const crb*>(nullptr), &lib, 7, error);
    INSTcode empty;
    // Method 4 does not exist. Reading it is still allowed: the code comes back empty and the
    // variables as a definition without columns, not as null.
    f.setPosition(0, 4);
    f.readCode(empty, true);
    EXPECT_TRUE(empty.bytes.empty());
    ASSERT_NE(empty.variables, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(empty.variables), 0);

    INSTcode code;
    // The length is given because these are bytes and not text: three control bytes and the five
    // letters of "lines" make 8.
    code.bytes = std::string("\x01\x02\x03lines", 8);
    code.variables = RECDEFinit(error);
    RECDEFsetColumnType(*code.variables, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnName(*code.variables, 1, text("count"));
    f.setPosition(0, 1);
    // With true the local variables are stored along with the bytes, which the read below depends
    // on.
    ASSERT_EQ(f.setLineData(code, true), 0);
    INSTcode back;
    ASSERT_TRUE(f.readCodeIfAny(0, 1, back));
    EXPECT_EQ(back.bytes, code.bytes);
    ASSERT_NE(back.variables, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(back.variables), 1);
    // Position 0 exists because method 1 lies behind it, but it holds no code, so this answers
    // false.
    EXPECT_FALSE(f.readCodeIfAny(0, 0, back));
    EXPECT_FALSE(f.isMethodEmpty(0, 1, false));
    // Method 1 has code but no name, and that is enough to keep it. Method 0 is empty but stays as
    // well, because only methods at the end are cut; hence a count of 2.
    f.trimMethods(0);
    EXPECT_EQ(f.getMethodCount(0), 2) << "trailing methods without name and code go";
}

TEST_F(Methods, FlagsIdsAndPublication)
{
    // Kinds matter in this test: 32 is a remote task, whose methods can be published, and 2 is a
    // window, whose methods cannot.
    int32_t remote = create("Remote", 32);
    int32_t window = create("Window", 2);
    int error = 0;
    INSTFMT r(&lib, remote, error);
    name(r, 0, 0, "$compute");
    name(r, 0, 1, "$return");
    name(r, 0, 2, "$Root");
    name(r, 0, 3, "$construct");
    name(r, 0, 4, "plain");
    // Of these names $compute alone qualifies. "plain" lacks the leading $, and the others are
    // refused although they have it; $Root shows that the comparison ignores case.
    const std::pair<int, bool> expected[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}};
    for (auto [m, publishable] : expected)
        EXPECT_EQ(r.isPublishable(0, m), publishable) << m;
    r.setPublicationKind(0, 0, 2, false);
    EXPECT_EQ(r.getPublicationKind(0, 0, false), 2);
    EXPECT_EQ(r.publicationIcon(0, 0, 7), 1731);
    // $return cannot be published, so without force the request is dropped silently and the kind
    // stays 0.
    r.setPublicationKind(0, 1, 2, false);
    EXPECT_EQ(r.getPublicationKind(0, 1, true), 0) << "refused without force";
    // The flag and the publication kind belong to the same method but must not disturb each other.
    // This is checked in both directions: setting the flag keeps kind 2, and losing the kind
    // further down keeps the flag.
    r.setMethodFlag(0, 0, true);
    EXPECT_TRUE(r.getMethodFlag(0, 0));
    EXPECT_EQ(r.getPublicationKind(0, 0, false), 2) << "the flag leaves the kind";
    // Renamed to a reserved word, the method loses its publication.
    name(r, 0, 0, "$while");
    EXPECT_EQ(r.getPublicationKind(0, 0, true), 0);
    EXPECT_TRUE(r.getMethodFlag(0, 0));

    INSTFMT w(&lib, window, error);
    name(w, 0, 0, "$compute");
    EXPECT_FALSE(w.isPublishable(0, 0)) << "only remote tasks publish";
    // An identifier can also be set by hand and is then returned as it is.
    w.setMethodId(0, 0, 77);
    EXPECT_EQ(w.getMethodId(0, 0), 77);
    // A method that does not exist still gets an answer: 16384 plus its position, so 16393 for
    // position 9.
    EXPECT_EQ(w.getMethodId(0, 9), 16384 + 9);
}

TEST_F(Methods, DefaultNamesAndRebuilding)
{
    int32_t window = create("Win", 2);
    int error = 0;
    {
        INSTFMT f(&lib, window, error);
        f.setPosition(1, 0);
        // On a line item the first method takes the name of the event method, which the fixture's
        // service gives for 300.
        ASSERT_EQ(f.setDefaultMethodName(), 0);
        str255 n;
        f.getSelectedMethodName(n);
        EXPECT_EQ(textOf(n), "$event");
        f.setPosition(0, 2);
        // On the class's own item the default name counts from 1, so position 2 becomes "Method
        // 3".
        ASSERT_EQ(f.setDefaultMethodName(), 0);
        f.getSelectedMethodName(n);
        EXPECT_EQ(textOf(n), "Method 3");

        // An override item whose methods have no names goes; indexes are rebuilt and saved.
        f.setLineText(8193, text("over"));
        // The override item gets code but no method name. That is what makes the rebuild below
        // drop it, and the count of override lines falls from 1 to 0.
        INSTcode code;
        code.bytes = "xx";
        f.setPosition(8193, 0);
        f.setLineData(code, false);
        EXPECT_EQ(f.lineCount(true), 1);
        f.rebuildIndexes(true);
        EXPECT_EQ(f.lineCount(true), 0);
        // One named method is left in item 0, the one at position 2: 8 + 10 = 18 bytes. Empty
        // positions before it take no entry.
        EXPECT_EQ(f.getNameIndexData(0).size(), 18u);
    }
    // The accessor above has ended with its block before the library closes. Opening the file
    // again proves that the rebuilt indexes were saved and not just held in memory.
    lib.close();
    ASSERT_EQ(openLibrary(lib, "M.LBS"), 0);
    INSTFMT again(&lib, window, error);
    EXPECT_TRUE(again.selectMethodByName(0, text("Method 3")));
    EXPECT_TRUE(again.selectMethodByIds(1, 300, 0, nullptr));
}

TEST_F(Methods, ClearingAMethodOfAStoredClassKeepsItCleared)
{
    // Item 0 holds the class's own methods, item 2 a field line's: both read back from the
    // stored class before they are cleared.
    int32_t window = create("Cleared", 2);
    int error = 0;
    // The two items are tested apart because the class's own methods and those of a line are kept
    // in different places.
    for (int item : {0, 2}) {
        {
            // Each step has its own block and accessor. The next step then starts from the class
            // as it was saved, not from what an earlier accessor still held.
            INSTFMT f(&lib, window, error);
            name(f, item, 0, "$event");
            name(f, item, 1, "check");
            ASSERT_EQ(f.saveClass(true), 0);
        }
        {
            INSTFMT f(&lib, window, error);
            ASSERT_FALSE(f.isMethodEmpty(item, 1, true)) << item;
            // Clearing takes effect in the accessor first; the save that follows is what makes it
            // last.
            f.clearMethod(item, 1);
            ASSERT_EQ(f.saveClass(true), 0);
        }
        // A third accessor looks at the result. The cleared method must be gone by position and by
        // name, while its neighbour $event is still there.
        INSTFMT f(&lib, window, error);
        EXPECT_TRUE(f.isMethodEmpty(item, 1, true)) << item;
        EXPECT_FALSE(f.selectMethodByName(item, text("check"))) << item;
        EXPECT_FALSE(f.isMethodEmpty(item, 0, true)) << "the other method stays, item " << item;
    }
}

TEST_F(Methods, DefaultEventMethods)
{
    int32_t window = create("Events", 2);
    int32_t code = create("Code", 7);
    int error = 0;
    INSTFMT f(&lib, window, error);
    // Selects a position on another item on purpose, to show that ensureDefaultMethod puts the
    // selection back after working on item 2.
    f.setPosition(0, 3);
    f.ensureDefaultMethod(2, true);
    EXPECT_EQ(f.method(), 3) << "the selection stays";
    str255 n;
    f.getMethodName(2, 0, n);
    EXPECT_EQ(textOf(n), "$event");
    EXPECT_EQ(f.getMethodId(2, 0), 1);
    name(f, 3, 0, "renamed");
    // Item 4 has a method at position 1 and an empty position 0. The call below must fill position
    // 0, just as it renames the existing first method of item 3.
    name(f, 4, 1, "second");
    f.setDefaultEventNames();
    f.getMethodName(3, 0, n);
    EXPECT_EQ(textOf(n), "$event");
    f.getMethodName(4, 0, n);
    EXPECT_EQ(textOf(n), "$event");
    // The new name is in the index too, so the method can be found by its identifier.
    EXPECT_TRUE(f.selectMethodByIds(4, 300, 0, nullptr));
    EXPECT_EQ(f.getSlot14List(), nullptr);

    // The same call on a class of kind 7 must leave the names alone.
    INSTFMT c(&lib, code, error);
    name(c, 1, 0, "kept");
    c.setDefaultEventNames();
    c.getMethodName(1, 0, n);
    EXPECT_EQ(textOf(n), "kept") << "a code class has no default event method";
}

TEST_F(Methods, ClientMethodsAlongTheSuperclassChain)
{
    int32_t base = create("Base", 33);
    int32_t sub = create("Sub", 33);
    int error = 0;
    {
        INSTFMT b(&lib, base, error);
        // The trailing "()" belongs to the stored name and is taken off when the methods are
        // collected.
        name(b, 0, 0, "$construct()");
        b.setMethodFlag(0, 0, true);
        name(b, 0, 1, "notFlagged");
        // Both classes have a line called "field". The collector matches lines between the levels
        // by this name.
        b.setLineText(1, text("field"));
        name(b, 1, 0, "onClick");
        b.setMethodFlag(1, 0, true);
        b.saveClass(true);
    }
    INSTFMT s(&lib, sub, error);
    name(s, 0, 0, "local.$name");
    s.setMethodFlag(0, 0, true);
    s.setLineText(1, text("field"));
    s.setLineSource(1, 2 * 65536 + 1);  // an inherited line: no item at level 0
    s.saveClass(true);
    // The classes go in from the subclass upwards. Column 3 of the result then holds the methods
    // of Sub and column 4 those of Base. The caller owns the list.
    std::unique_ptr<qlist> result(INSTFMT::collectFlaggedMethods({{&lib, sub}, {&lib, base}}));
    ASSERT_NE(result, nullptr);
    // One row for each item with flagged methods: the class itself and the line "field".
    ASSERT_EQ(result->rowCount(), 2);
    // Item 0: both levels contributed.
    EXPECT_EQ(result->getColValRef(1, 1, false)->getLong(), 0);
    EXPECT_EQ(result->getColValRef(1, 2, false)->getLong(), 1);
    qlist* own = result->getColValRef(1, 3, false)->getList(false, true, false);
    ASSERT_NE(own, nullptr);
    str255 n;
    own->getColValRef(1, 1, false)->getChar(n);
    EXPECT_EQ(textOf(n), "local") << "cut at the separator";
    EXPECT_EQ(own->getColValRef(1, 8, false)->getLong(), 1);
    qlist* inherited = result->getColValRef(1, 4, false)->getList(false, true, false);
    // Base has two methods on item 0, but notFlagged has no flag and is left out.
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(inherited->rowCount(), 1) << "only flagged methods";
    inherited->getColValRef(1, 1, false)->getChar(n);
    EXPECT_EQ(textOf(n), "$construct") << "without ()";
    // 302 is the identifier that the fixture's service gives to $construct, so it was looked up in
    // spite of the "()" in the stored name.
    EXPECT_EQ(inherited->getColValRef(1, 7, false)->getLong(), 302);
    // Item 1: found by its name in the superclass.
    EXPECT_EQ(result->getColValRef(2, 1, false)->getLong(), 1);
    qlist* field = result->getColValRef(2, 4, false)->getList(false, true, false);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getColValRef(1, 10, false)->getLong(), 1);
    EXPECT_EQ(field->getColValRef(1, 9, false)->getLong(), 1);
}

TEST_F(Methods, HandledEvents)
{
    int error = 0;
    INSTFMT f(static_cast<const crb*>(nullptr), &lib, 2, error);
    // The codes run from 1 to 105. A method without code is taken to handle them all, so that no
    // event is withheld from it.
    EXPECT_EQ(f.getHandledEvents(1, 0).count(), 105u) << "an empty method handles every code";
    // The method layer's reader is a fake that answers the scripted lines.
    std::vector<LIBservices::methodLine> scripted;
    LIBservices s = LIBserviceTable();
    // The fake ignores the code it is given and returns whatever scripted holds at that moment. It
    // captures the vector by reference, so assigning to scripted changes the next answer.
    s.readMethodLines = [&scripted](const std::string&, std::vector<LIBservices::methodLine>& out) {
        out = scripted;
        return true;
    };
    LIBsetServices(s);
    // The bytes are never interpreted here, but they must not be empty: an empty method is
    // answered without its lines being read.
    INSTcode code;
    code.bytes = "some code";
    f.setPosition(1, 0);
    ASSERT_EQ(f.setLineData(code, false), 0);
    std::string list;
    list += std::string("\0\0\x05", 3);  // code 5
    list += std::string("\x02"
                        "ab",
                        3);  // two bytes skipped
    list += std::string("\xFF\0\x01"
                        "z",
                        4);              // one byte skipped
    list += std::string("\0\0\x6A", 3);  // 106: outside the codes
    list += std::string("\0\0\x07", 3);  // code 7
    list += std::string("\0\0", 2);      // damaged: ends the list
    // The line with command 1 is passed over; the list is taken from the line with command 257.
    // Skipped entries and the code 106 must not upset the reading of code 7 behind them, so the
    // result is exactly 5 and 7.
    scripted = {{1, 0, ""}, {257, 43, list}};
    std::bitset<256> got = f.getHandledEvents(1, 0);
    EXPECT_EQ(got.count(), 2u);
    EXPECT_TRUE(got.test(5));
    EXPECT_TRUE(got.test(7));
    scripted = {{257, 43, list}, {258, 0, ""}};
    EXPECT_EQ(f.getHandledEvents(1, 0).count(), 105u) << "258 handles every code";
    // Lines are present but none has a list, which again counts as handling every code.
    scripted = {{1, 0, ""}};
    EXPECT_EQ(f.getHandledEvents(1, 0).count(), 105u) << "no line of 257";
}

TEST_F(Methods, DamagedClassRecordsAnswerWithoutCrashing)
{
    int32_t w = create("Damaged", 2);
    {
        // A sound record with lines and methods, whose bytes are then damaged.
        int error = 0;
        // The block ends the accessor before the record is read back, so the bytes taken below are
        // the saved ones.
        INSTFMT f(&lib, w, error);
        name(f, 0, 0, "$construct");
        name(f, 2, 1, "clicked");
        f.setLineText(2, text("button"));
        f.saveClass(true);
    }
    fldvalbuf stored;
    ASSERT_TRUE(lib.readClassColumn(w, LIBcolRecord, stored));
    unsigned char* data = nullptr;
    int32_t n = 0;
    stored.getRaw(data, n);
    // The sound bytes are copied once, and each round damages a fresh copy; damage does not add up
    // from round to round.
    std::string good(reinterpret_cast<const char*>(data), size_t(n));
    ASSERT_GT(good.size(), 20u);
    // A fixed seed makes every run damage the same bytes in the same way, so a failure can be
    // repeated.
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::string bad = good;
        // Every third round also shortens the record to round % size bytes. Round 0 leaves nothing
        // at all, which covers the empty record.
        if (round % 3 == 0)
            bad.resize(size_t(round) % bad.size());
        // Overwrites between 1 and 7 bytes, depending on the round. The test for empty comes first
        // because the position is taken modulo the size.
        for (int k = 0; !bad.empty() && k < 1 + round % 7; ++k) {
            seed = seed * 1103515245 + 12345;
            bad[(seed >> 8) % bad.size()] = char(seed >> 16);
        }
        fldvalbuf v;
        v.setData(fftBinary, bad.data(), int32_t(bad.size()), 0);
        // Cached classes are dropped before the write. Otherwise the accessor could be given the
        // sound record from the cache, and the round would test nothing.
        lib.dropLibraryClasses();
        ASSERT_EQ(lib.writeClassColumn(w, LIBcolRecord, v), 0);
        int error = 0;
        INSTFMT f(&lib, w, error);
        // Refusing the record is a good answer and ends the round. A record that does open must
        // stand all the calls below.
        if (error)
            continue;
        str255 out;
        // The class itself, two lines, and two numbers in higher ranges for which the sound record
        // has no item. Results are not checked: coming back from the calls is the test.
        for (int item : {0, 1, 2, 8193, 16385}) {
            f.getLineName(item, out);
            f.getMethodCount(item);
            f.getMethodName(item, 0, out);
            f.findMethodByName(item, text("clicked"));
            f.selectMethodByIds(item, 302, 0, nullptr);
            INSTcode code;
            f.setPosition(item, 0);
            f.readCode(code, true);
        }
        f.lineCount(false);
        f.getInheritPosition();
        APPFMTgetTableBlock(*f.record());
        f.relinkByNames(true);
        f.release();
    }
}

TEST_F(Methods, ReturnTypesAgreeAcrossReturnLines)
{
    int error = 0;
    INSTFMT f(static_cast<const crb*>(nullptr), &lib, 7, error);
    std::vector<LIBservices::methodLine> scripted;
    LIBservices s = LIBserviceTable();
    s.readMethodLines = [&scripted](const std::string&, std::vector<LIBservices::methodLine>& out) {
        out = scripted;
        return true;
    };
    LIBsetServices(s);
    // Local variables 1 (a character column of 20) and 2 (an integer).
    INSTcode code;
    code.bytes = "code";
    // The variables are needed because a return's type is found through the local variable that
    // its calculation refers to.
    code.variables = RECDEFinit(error);
    fftdesc chars{1, 0, 20}, integer{4, 0, 0};
    RECDEFsetColumnName(*code.variables, 1, text("a"));
    RECDEFsetColumnType(*code.variables, 1, chars);
    RECDEFsetColumnName(*code.variables, 2, text("b"));
    RECDEFsetColumnType(*code.variables, 2, integer);
    ASSERT_EQ(RECDEFcolumnCount(code.variables), 2);
    f.setPosition(0, 0);
    ASSERT_EQ(f.setLineData(code, true), 0);
    // A reference is the byte FF followed by the number of the variable, so refA means variable 1
    // and refB variable 2. The explicit lengths keep the bytes together when the strings are
    // joined.
    const std::string refA("\xFF\x01", 2), refB("\xFF\x02", 2), plus("\x01", 1), two("2");
    struct Case {
        const char* what;
        std::vector<LIBservices::methodLine> lines;
        int result;
        int32_t type;
    };
    // Command 41 is a return line. In the second case the line between the two returns refers to b
    // but has command 1, so it does not count, and 2 + a still has the type of a. In the fifth
    // case the type found first stays in the result although an error is returned.
    const Case cases[] = {
        {"one return of a", {{41, 1, refA}}, 0, 1},
        {"two agreeing returns", {{41, 1, refA}, {1, 1, refB}, {41, 1, two + plus + refA}}, 0, 1},
        {"returns that disagree", {{41, 1, refA}, {41, 1, refB}}, INSTerrReturnTypesDiffer, 0},
        {"a return without a calculation", {{41, 1, refA}, {41, 1, ""}}, INSTerrReturnNoCalculation, 0},
        {"the last return has no reference", {{41, 1, refA}, {41, 1, two}}, INSTerrReturnNone, 1},
        {"no return line", {{1, 1, refA}}, INSTerrReturnNone, 0},
    };
    for (const Case& c : cases) {
        scripted = c.lines;
        // A fresh description for each case, so a type left over from the case before cannot pass
        // for a result.
        fftdesc t;
        EXPECT_EQ(f.getReturnType(t), c.result) << c.what;
        EXPECT_EQ(t.type, c.type) << c.what;
    }
    // The integer variable alone, to show that the type comes from the variable and is not fixed
    // at 1.
    scripted = {{41, 1, refB}};
    fftdesc t;
    EXPECT_EQ(f.getReturnType(t), 0);
    EXPECT_EQ(t.type, 4);
}

TEST_F(Methods, LeadingCommentLines)
{
    int32_t number = create("Commented", 7);
    int error = 0;
    INSTFMT f(&lib, number, error);
    ASSERT_EQ(error, 0);
    std::vector<LIBservices::methodLine> scripted;
    LIBservices s = LIBserviceTable();
    s.readMethodLines = [&scripted](const std::string&, std::vector<LIBservices::methodLine>& out) {
        out = scripted;
        return true;
    };
    LIBsetServices(s);
    INSTcode code;
    // The text of the code does not matter, since the fake reader supplies the lines, but the
    // method must have some.
    code.bytes = "code";
    f.setPosition(0, 0);
    ASSERT_EQ(f.setLineData(code, false), 0);
    // Reading stops at the first line that is no comment. The line with command 1 therefore ends
    // it, and <c3> is left out although it is a comment too.
    scripted = {{145, 16, "a", "<c1>"}, {145, 16, "b", "<c2>"}, {1, 1, "x", "<calc>"}, {145, 16, "c", "<c3>"}};
    std::string out;
    f.readLeadingLines(0, 0, false, out);
    EXPECT_EQ(out, "<c1><c2>");
    f.readLeadingLines(0, 0, true, out);
    // The header: command 145 (0x00 0x91), its row holding kind 16 and the text with the class name.
    ASSERT_GT(out.size(), 8u);
    // The length 2 is needed because the first byte is zero; without it the expected string would
    // be empty.
    EXPECT_EQ(out.substr(0, 2), std::string("\x00\x91", 2));
    EXPECT_NE(out.find("Inherited from "), std::string::npos);
    EXPECT_NE(out.find("Commented"), std::string::npos);
    // The comments themselves follow the header unchanged: "<c1><c2>" is 8 characters, so it must
    // be the end of the output.
    EXPECT_EQ(out.substr(out.size() - 8), "<c1><c2>");
    // The output still holds the earlier text at this point. A missing method must empty it, not
    // leave it as it was.
    f.readLeadingLines(0, 7, false, out);  // no such method
    EXPECT_EQ(out, "");
}

TEST_F(Methods, RemappingGoesThroughTheMethodLayer)
{
    int32_t number = create("Mapped", 7);
    int error = 0;
    INSTFMT f(&lib, number, error);
    INSTcode code;
    code.bytes = "old";
    // Three methods with the same code, so the number returned by the remapping can be compared
    // with the number of methods.
    for (int m = 0; m < 3; ++m) {
        f.setPosition(0, m);
        ASSERT_EQ(f.setLineData(code, false), 0);
    }
    EXPECT_EQ(f.remapReferences(nullptr, false), 0) << "no method layer: nothing changes";
    LIBservices s = LIBserviceTable();
    // Returning true reports that the bytes were changed. The method then counts as remapped and
    // its new code is stored.
    s.remapMethodCode = [](std::string& bytes, void*, bool) {
        bytes = "new";
        return true;
    };
    LIBsetServices(s);
    // The result is the number of methods changed, here all 3, and not an error code.
    EXPECT_EQ(f.remapReferences(nullptr, false), 3);
    f.setPosition(0, 1);
    INSTcode back;
    f.readCode(back, false);
    EXPECT_EQ(back.bytes, "new");
    // The upgrade of an older library's methods goes the same way, told the class.
    tqappfile* seen = nullptr;
    int32_t seenNumber = 0;
    // Records the library and class number it is told, since an upgrade may depend on the class
    // that owns the method.
    s.upgradeMethodCode = [&](std::string& bytes, tqappfile* l, int32_t n) {
        seen = l;
        seenNumber = n;
        bytes = "upgraded";
        return true;
    };
    LIBsetServices(s);
    // Unlike remapReferences, this returns 0 on success although methods were changed.
    EXPECT_EQ(f.upgradeMethods(false), 0);
    EXPECT_EQ(seen, &lib);
    EXPECT_EQ(seenNumber, number);
    f.readCode(back, false);
    EXPECT_EQ(back.bytes, "upgraded");
}

TEST_F(Methods, CallsByNotationIds)
{
    int32_t number = create("Callee", 7);
    int error = 0;
    INSTFMT f(&lib, number, error);
    name(f, 0, 0, "$construct");
    name(f, 0, 1, "$go()");
    int runs = 0;
    LIBservices s = LIBserviceTable();
    s.runClassMethod = [&runs](INSTFMT& format, void*, void*, fldval& result) {
        ++runs;
        // The result names the method that ran: 40 for position 0 and 41 for position 1.
        result.setLong(40 + format.method());
        return 0;
    };
    // A limit under 5 is raised to 5, which the nesting part at the end relies on.
    s.methodNestingLimit = [] { return 1; };  // below 5: 5
    LIBsetServices(s);
    struct Case {
        const char* what;
        const char* name;
        int id;
        std::vector<int> trailing;
        bool hasParams;
        bool handled;
        int result;  // -1: untouched
        int runs;
    };
    // Handled and run are separate answers. A trailing id 11 only asks whether the method exists:
    // it answers 1 and runs nothing. "$go" is found although it is stored as "$go()", but without
    // parameters it is handled with result 0 and does not run.
    const Case cases[] = {
        {"a plain call with parameters", "$construct", 0, {}, true, true, 40, 1},
        {"ids below 60 are no methods", nullptr, 12, {}, false, false, -1, 0},
        {"no such method", "$other", 0, {}, false, false, -1, 0},
        {"only asks", "$construct", 0, {11}, false, true, 1, 0},
        {"a \"()\" name without parameters", "$go", 0, {}, false, true, 0, 0},
        {"... with parameters", "$go", 0, {}, true, true, 41, 1},
        {"unknown trailing id", "$construct", 0, {12}, false, false, -1, 0},
    };
    for (const Case& c : cases) {
        runs = 0;
        fldvalbuf result;
        // Set to -1 beforehand, so a call that is not handled can be seen to leave the result
        // alone.
        result.setLong(-1);
        str255 n(c.name ? c.name : "", STRtagInternal);
        EXPECT_EQ(f.callMethodByIds(nullptr, 0, c.name ? &n : nullptr, c.id, c.trailing, c.hasParams, nullptr, result),
                  c.handled)
            << c.what;
        EXPECT_EQ(result.getLong(), c.result) << c.what;
        EXPECT_EQ(runs, c.runs) << c.what;
    }
    // Calls nest at most five deep here.
    int depth = 0, deepest = 0;
    // Calls the same method again through the accessor, without an end of its own. Only the
    // nesting limit stops it; depth goes up on entry and down on return, and deepest keeps the
    // highest value.
    s.runClassMethod = [&](INSTFMT& format, void*, void*, fldval& result) {
        deepest = std::max(deepest, ++depth);
        str255 again("$construct", STRtagInternal);
        format.callMethodByIds(nullptr, 0, &again, 0, {}, true, nullptr, result);
        --depth;
        return 0;
    };
    LIBsetServices(s);
    fldvalbuf result;
    str255 first("$construct", STRtagInternal);
    // The outermost call still counts as handled; reaching the limit further down does not turn it
    // into a failure.
    EXPECT_TRUE(f.callMethodByIds(nullptr, 0, &first, 0, {}, true, nullptr, result));
    EXPECT_EQ(deepest, 5);
}
