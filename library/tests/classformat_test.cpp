// The class format base: slots, line references, line names and values, the system-table block,
// link names, and the kinds and factories.
#include <cstring>
#include <memory>

#include "core/byteorder.h"
#include "library/classcache.h"
#include "library/classformat.h"
#include "library/classrecords.h"
#include "library/errnums.h"
#include "library/tests/support.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// A format whose method lines refer to the file classes given (for the link names).
class referringFormat : public APPFMT {
public:
    referringFormat(tqappfile* library, int32_t number, int& error, std::vector<int32_t> refers)
        : APPFMT(library, number, error), refers_(std::move(refers))
    {}
    int remapReferences(void* table, bool) override
    {
        auto* t = static_cast<FMTlinkTable*>(table);
        if (t->collecting)
            for (int32_t n : refers_)
                t->map[n] = n;
        else
            applied = t->map;
        return 0;
    }
    std::map<int32_t, int32_t> applied;

private:
    std::vector<int32_t> refers_;
};

}  // namespace

class ClassFormat : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        makeLibrary("F.LBS");
        ASSERT_EQ(openLibrary(lib, "F.LBS"), 0);
    }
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
    tqappfile lib;
};

TEST_F(ClassFormat, ANewRecordHasItsKindAndVersion)
{
    int error = 0;
    APPFMT f(static_cast<const crb*>(nullptr), &lib, 11, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(f.getClassKind(), 11);
    fldval* v = f.getSlot(FMTslotVersion, false, error);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getLong(), 6);
}

TEST_F(ClassFormat, AFormatWithoutARecordAnswersEmpty)
{
    int error = 0;
    APPFMT none(nullptr, false, &lib, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(none.getSlot(1, false, error), nullptr);
    EXPECT_EQ(error, FMTerrNoRecord);
    EXPECT_EQ(none.getClassKind(), 0);
    EXPECT_EQ(none.getPropertyRecord(), nullptr);
    EXPECT_EQ(none.lineCount(false), 0);
    str255 name;
    none.getLineName(1, name);
    EXPECT_EQ(name.length(), 0);
    EXPECT_EQ(none.loadPacked(nullptr, 0), FMTerrNoRecord);
    EXPECT_EQ(none.packedSize(), 0);
    APPFMT missing(&lib, 99999, error);
    EXPECT_NE(error, 0) << "a class that does not exist";
    EXPECT_FALSE(missing.hasRecord());
}

TEST_F(ClassFormat, LineReferencesNameTheirLists)
{
    int error = 0;
    APPFMT f(static_cast<const crb*>(nullptr), &lib, 2, error);
    ASSERT_EQ(error, 0);
    struct lineCase {
        int ref;
        int32_t ident;
        const char* name;
    };
    const lineCase lines[] = {
        {1, 10, "first"}, {2, 20, "second"}, {8192 + 1, 30, "override"}, {16384 + 2, 40, "other"}};
    for (const lineCase& c : lines) {
        f.setLineLong(c.ref, c.ident);
        f.setLineText(c.ref, text(std::string("  ") + c.name + " "));
        fldvalbuf v;
        v.setLong(c.ident * 2);
        f.setLineValue(c.ref, v);
    }
    EXPECT_EQ(f.lineCount(false), 2);
    EXPECT_EQ(f.lineCount(true), 1);
    EXPECT_EQ(f.secondLineCount(), 2) << "grown to the row of the reference";
    for (const lineCase& c : lines)
        EXPECT_EQ(f.getLineLong(c.ref), c.ident) << c.ref;
    str255 name;
    f.getLineName(2, name);
    EXPECT_EQ(textOf(name), "second") << "trimmed";
    f.getLineName(8193, name);
    EXPECT_EQ(textOf(name), "override");
    f.getLineName(16386, name);
    EXPECT_EQ(name.length(), 0) << "second-list lines have no name";
    fldvalbuf value;
    f.getLineValue(1, value);
    EXPECT_EQ(value.getLong(), 20);
    f.getLineValue(8193, value);
    EXPECT_EQ(value.type(), fftChar) << "override lines have no value";
    EXPECT_EQ(value.getDataSize(), 0);
    f.getLineValue(16386, value);
    EXPECT_EQ(value.getLong(), 80);
    f.getLineValue(7, value);
    EXPECT_EQ(value.getDataSize(), 0) << "outside the list";
    EXPECT_EQ(f.getLineLong(7), 0);

    EXPECT_EQ(f.findLineByName(text("second"), false, false), 2);
    EXPECT_EQ(f.findLineByName(text("SECOND"), true, false), 2);
    EXPECT_EQ(f.findLineByName(text("SECOND"), false, false), 0);
    EXPECT_EQ(f.findLineByName(text("override"), false, true), 8193);
    EXPECT_EQ(f.findSecondLine(40), 2);

    // Methods: the class's own for 0, a line's in column 3.
    qlist* own = f.methodListOf(0, true, false);
    ASSERT_NE(own, nullptr);
    qlist* lineMethods = f.methodListOf(1, true, false);
    ASSERT_NE(lineMethods, nullptr);
    EXPECT_NE(own, lineMethods);
    EXPECT_EQ(f.methodListOf(5, true, true), nullptr) << "no growing";

    f.swapLines(1, 2);
    EXPECT_EQ(f.getLineLong(1), 20);
    EXPECT_EQ(f.getLineLong(2), 10);
    f.deleteLine(2);
    EXPECT_EQ(f.lineCount(false), 1);
    f.deleteLine(9);
    EXPECT_EQ(f.lineCount(false), 1) << "a row outside is ignored";
}

TEST_F(ClassFormat, TheFirstOfTwoRowsWithOneIdentWins)
{
    int error = 0;
    APPFMT f(static_cast<const crb*>(nullptr), &lib, 2, error);
    for (int row = 1; row <= 3; ++row)
        f.setLineLong(row, row == 1 ? 5 : 7);
    EXPECT_EQ(f.findFieldLine(7), 2);
    EXPECT_EQ(f.findFieldLine(5), 1);
    EXPECT_EQ(f.findFieldLine(8), 0);
}

TEST_F(ClassFormat, DefaultLineNames)
{
    int32_t number = create(" My Window! 2 ", 2);
    int error = 0;
    APPFMT f(&lib, number, error);
    ASSERT_EQ(error, 0);
    f.setLineLong(1, 17);
    f.nameNewLine(1);
    str255 name;
    f.getLineName(1, name);
    EXPECT_EQ(textOf(name), "my_window__2_17");
    f.nameNewLine(5);
    EXPECT_EQ(f.lineCount(false), 1) << "a line outside the list stays unnamed";
}

TEST_F(ClassFormat, InheritPositionAndLineMarkers)
{
    int error = 0;
    APPFMT f(static_cast<const crb*>(nullptr), &lib, 2, error);
    EXPECT_EQ(f.getInheritPosition(), 0);
    f.setInheritPosition(-4);
    EXPECT_EQ(f.getInheritPosition(), 0) << "negative reads as 0";
    f.setInheritPosition(3);
    EXPECT_EQ(f.getInheritPosition(), 3);
    f.setLineSource(2, 11);
    f.setLineOrigin(2, 12);
    EXPECT_EQ(f.getLineSource(2), 11);
    EXPECT_EQ(f.getLineOrigin(2), 12);
    EXPECT_EQ(f.getLineSource(9), 0);
}

TEST_F(ClassFormat, TheSystemTableBlock)
{
    int error = 0;
    APPFMT f(static_cast<const crb*>(nullptr), &lib, 13, error);
    struct blockCase {
        int length;
        bool replaced;
    };
    for (blockCase c : {blockCase{0, true}, blockCase{20, true}, blockCase{30, false}}) {
        std::string bytes(size_t(c.length), '\x01');
        if (c.length)
            LIBwriteSlotBytes(*f.record(), FMTslotTableBlock, reinterpret_cast<const unsigned char*>(bytes.data()),
                              c.length);
        std::string block = APPFMTgetTableBlock(*f.record());
        if (c.replaced) {
            EXPECT_EQ(block.size(), 44u) << c.length;
            EXPECT_EQ(APPFMTblockUsedLength(block), 26) << c.length;
        } else {
            EXPECT_EQ(block, bytes);
            EXPECT_EQ(APPFMTblockUsedLength(block), -1) << "lengths that do not fit";
        }
    }
}

TEST_F(ClassFormat, AFormatLocksItsClassInTheCache)
{
    int32_t number = create("Locked", 2);
    int error = 0;
    {
        APPFMT f(&lib, number, error);
        ASSERT_EQ(error, 0);
        LIBcacheEntry* e = LIBcache::get().find(&lib, number);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->useCount, 1);
        fldval* v = f.getSlot(21, true, error);
        ASSERT_NE(v, nullptr);
        v->setLong(42);
        f.markSlotChanged(21);
        EXPECT_TRUE(lib.isClassChanged(number));
        EXPECT_EQ(f.saveClass(true), 0);
        EXPECT_FALSE(lib.isClassChanged(number));
    }
    LIBcacheEntry* e = LIBcache::get().find(&lib, number);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->useCount, 0) << "unlocked when the format goes";
    {
        APPFMT f(&lib, number, error);
        fldval* v = f.getSlot(21, false, error);
        EXPECT_EQ(v->getLong(), 42);
        f.release();
        EXPECT_FALSE(f.hasRecord());
        EXPECT_EQ(LIBcache::get().find(&lib, number), nullptr) << "released: dropped from the cache";
    }
}

TEST_F(ClassFormat, PackedFormRoundTrip)
{
    int error = 0;
    APPFMT a(static_cast<const crb*>(nullptr), &lib, 7, error);
    a.setLineText(1, text("line"));
    const unsigned char* data = nullptr;
    int32_t length = 0;
    a.packedData(data, length);
    ASSERT_GT(length, 0);
    std::string bytes(reinterpret_cast<const char*>(data), size_t(length));
    APPFMT b(static_cast<const crb*>(nullptr), &lib, 1, error);
    ASSERT_EQ(b.loadPacked(reinterpret_cast<const unsigned char*>(bytes.data()), length), 0);
    EXPECT_EQ(b.getClassKind(), 7);
    str255 name;
    b.getLineName(1, name);
    EXPECT_EQ(textOf(name), "line");
}

TEST_F(ClassFormat, LinkNamesFollowFileClassesIntoAnotherLibrary)
{
    int32_t orders = create("Orders", LIBkindFile);
    int32_t items = create("Items", LIBkindFile);
    int32_t code = create("Code", 7);
    int error = 0;
    {
        referringFormat f(&lib, code, error, {items});
        ASSERT_EQ(f.saveLinkNames(), 0);
        fldval* v = f.getSlot(FMTslotLinkNames, false, error);
        unsigned char* data = nullptr;
        int32_t n = 0;
        v->getRaw(data, n);
        ASSERT_EQ(n, 5 + 5 + 5);
        EXPECT_EQ(int32_t(BYTEgetLongBE(data)), items);
        EXPECT_EQ(data[4], 5);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 5), 5), "Items");
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 10), 5), std::string(5, '\0'));
        f.saveClass(true);
    }
    (void)orders;

    // The other library has Items under another number; an entry numbered 150 is skipped.
    makeLibrary("G.LBS");
    tqappfile other;
    ASSERT_EQ(openLibrary(other, "G.LBS"), 0);
    int32_t first = 0, otherItems = 0, target = 0;
    ASSERT_EQ(other.createClass(text("Other"), LIBkindFile, first), 0);
    ASSERT_EQ(other.createClass(text("Another"), LIBkindFile, first), 0);
    ASSERT_EQ(other.createClass(text("Items"), LIBkindFile, otherItems), 0);
    ASSERT_EQ(other.createClass(text("Code"), 7, target), 0);
    ASSERT_NE(otherItems, items);
    referringFormat g(&other, target, error, {});
    std::string entries;
    auto add = [&](int32_t number, const std::string& name) {
        unsigned char head[5];
        BYTEputLongBE(uint32_t(number), head);
        head[4] = uint8_t(name.size());
        entries.append(reinterpret_cast<char*>(head), 5);
        entries += name;
    };
    add(items, "Items");
    add(150, "Other");
    add(7, "Missing");
    entries.append(5, '\0');
    LIBwriteSlotBytes(*g.record(), FMTslotLinkNames, reinterpret_cast<const unsigned char*>(entries.data()),
                      int32_t(entries.size()));
    ASSERT_EQ(g.relinkByNames(true), 0);
    EXPECT_EQ(g.applied, (std::map<int32_t, int32_t>{{items, otherItems}}));
    fldval* v = g.getSlot(FMTslotLinkNames, false, error);
    EXPECT_EQ(v->getDataSize(), 0) << "emptied";
    EXPECT_FALSE(FMTrelinking());

    // Damaged entries end the walk without reading past the data.
    std::string broken = entries.substr(0, 7);
    LIBwriteSlotBytes(*g.record(), FMTslotLinkNames, reinterpret_cast<const unsigned char*>(broken.data()),
                      int32_t(broken.size()));
    EXPECT_EQ(g.relinkByNames(true), 0);
    EXPECT_TRUE(g.applied.empty());
    other.close();
}

TEST_F(ClassFormat, KindsAndFactories)
{
    const std::pair<int, int> indexes[] = {{0, 1}, {1, 5},  {2, 33},  {3, 4},   {4, 6},  {5, 2},  {6, 32}, {7, 8},
                                           {8, 9}, {9, 12}, {10, 34}, {12, 10}, {32, 7}, {33, 3}, {34, 11}};
    for (auto [index, kind] : indexes) {
        int i = index;
        EXPECT_TRUE(APPFMTkindFromTypeIndex(i, false)) << index;
        EXPECT_EQ(i, kind) << index;
    }
    int i = 11;
    EXPECT_FALSE(APPFMTkindFromTypeIndex(i, false));
    EXPECT_TRUE(APPFMTkindFromTypeIndex(i, true));
    EXPECT_EQ(i, 13);
    i = 13;
    EXPECT_FALSE(APPFMTkindFromTypeIndex(i, true));

    str255 name;
    APPFMTkindName(2, false, false, name);
    EXPECT_EQ(textOf(name), "window class");
    APPFMTkindName(2, true, true, name);
    EXPECT_EQ(textOf(name), "Window classes");
    APPFMTkindName(20, false, false, name);
    EXPECT_EQ(name.length(), 0);
    EXPECT_EQ(APPFMTlineEventMethod(5), 300);
    EXPECT_EQ(APPFMTlineEventMethod(3), 789);
    EXPECT_EQ(APPFMTlineEventMethod(6), 0);
    EXPECT_TRUE(APPFMTisValidKind(34));
    EXPECT_FALSE(APPFMTisValidKind(14));

    int error = 0;
    EXPECT_EQ(APPFMTnewFormatForRecord(16, nullptr, &lib, error), nullptr);
    EXPECT_EQ(error, 1);
    APPFMT* f = APPFMTnewFormatForRecord(14, nullptr, &lib, error);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getClassKind(), 14);
    delete f;
    int32_t number = create("Sys", 13);
    f = APPFMTnewFormatForClass(&lib, number, error);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getClassKind(), 13);
    delete f;
    EXPECT_EQ(APPFMTnewFormatForClass(&lib, 424242, error), nullptr);
    EXPECT_EQ(error, 1) << "no such class: no kind";
}

TEST_F(ClassFormat, CopiesShareTheRecord)
{
    int32_t number = create("Shared", 2);
    int error = 0;
    APPFMT f(&lib, number, error);
    std::unique_ptr<APPFMT> copy(APPFMTcopyFormat(2, f, error));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->record(), f.record());
    EXPECT_EQ(LIBcache::get().find(&lib, number)->useCount, 2);
    copy.reset();
    EXPECT_EQ(LIBcache::get().find(&lib, number)->useCount, 1);
    EXPECT_EQ(APPFMTcopyFormat(20, f, error), nullptr);
    EXPECT_EQ(error, 1);
}

TEST_F(ClassFormat, LineValuesThroughTheNotation)
{
    struct valueCase {
        int kind;  // 0 empty, 1 integer, 2 number, 3 text
        bool hasId;
        bool assignable;
        int32_t typeAfter;
    };
    const valueCase cases[] = {
        {0, true, true, fftChar}, {1, true, true, fftInteger}, {2, true, false, fftChar},
        {3, true, true, fftChar}, {2, false, true, fftNumber},
    };
    for (const valueCase& c : cases) {
        fldvalbuf v;
        if (c.kind == 0)
            v.setEmpty(fftNumber, 0);
        else if (c.kind == 1)
            v.setLong(5);
        else if (c.kind == 2)
            v.setNum(1.5, 255);
        else
            v.setChar(text("t"), 0);
        EXPECT_EQ(APPFMTcanAssignLineValue(c.hasId, v), c.assignable) << c.kind;
        APPFMTnormaliseLineValue(c.hasId, v);
        EXPECT_EQ(v.type(), c.typeAfter) << c.kind;
    }
}
