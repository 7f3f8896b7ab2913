// Class inheritance: flattened line lists, locating and overriding inherited lines, inherited
// class properties.
#include <memory>

#include "library/classformat.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

// Builds small chains of classes in a fresh library and checks what a subclass gets from the
// classes above it: lines, overrides, properties and report sections. make saves a class and then
// writes the superclass into its column as a name, so chains are tied together by text, not by
// number. flatNames merges a chain with makeFlatClass and reads the result through a second APPFMT
// opened on the merged record. Tests that swap entries of the service table, which is not part of
// the fixture, put the saved table back at their end.
class Inheritance : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        makeLibrary("I.LBS");
        ASSERT_EQ(openLibrary(lib, "I.LBS"), 0);
    }
    void TearDown() override
    {
        lib.close();
        LibraryTest::TearDown();
    }
    // A window class with named lines, and its superclass.
    int32_t make(const std::string& name, const std::vector<std::string>& lines, const std::string& super = "",
                 int position = 0, int kind = 2)
    {
        // make returns a value and the ASSERT macros need a void function, so failures are
        // recorded with EXPECT and the later steps still run.
        int32_t number = 0;
        EXPECT_EQ(lib.createClass(text(name), kind, number), 0);
        int error = 0;
        APPFMT f(&lib, number, error);
        for (size_t i = 0; i < lines.size(); ++i) {
            // Idents follow the rows, from 1 in each class. The first lines along a chain thus
            // share ident 1, which the search by ident and depth builds on.
            f.setLineLong(int(i + 1), int32_t(i + 1));
            f.setLineText(int(i + 1), text(lines[i]));
        }
        f.setInheritPosition(position);
        f.saveClass(true);
        // The superclass is stored by name and need not exist yet: the loop test makes P under Q
        // before there is a Q. An empty super leaves the column unwritten.
        if (!super.empty()) {
            fldvalbuf v;
            v.setChar(text(super), 0);
            EXPECT_EQ(lib.writeClassColumn(number, LIBcolSuperclass, v), 0);
        }
        return number;
    }
    std::vector<std::string> flatNames(int32_t number, std::vector<int32_t>* markers = nullptr)
    {
        int error = 0;
        APPFMT f(&lib, number, error);
        crb* flat = f.makeFlatClass();
        APPFMT view(flat, true, &lib, error);
        std::vector<std::string> out;
        for (int32_t r = 1; r <= view.lineCount(false); ++r) {
            str255 name;
            view.getLineName(int(r), name);
            out.push_back(textOf(name));
            if (markers)
                markers->push_back(view.getLineOrigin(r));
        }
        return out;
    }
    tqappfile lib;
};

TEST_F(Inheritance, FlattenedLinesFollowTheInheritPosition)
{
    make("A", {"a1", "a2"});
    make("B", {"b1"}, "A");
    int32_t c = make("C", {"c1", "c2", "c3"}, "B");
    std::vector<int32_t> markers;
    EXPECT_EQ(flatNames(c, &markers), (std::vector<std::string>{"a1", "a2", "b1", "c1", "c2", "c3"}));
    // An origin packs the levels up into the high 16 bits and the row in its own class into the
    // low ones: a2, row 2 two levels above C, gives 2 * 65536 + 2 = 131074. Own lines give 0
    // whatever their row.
    EXPECT_EQ(markers, (std::vector<int32_t>{2 * 65536 + 1, 2 * 65536 + 2, 65536 + 1, 0, 0, 0}));

    int32_t d = make("D", {"d1", "d2", "d3"}, "B", 3);
    EXPECT_EQ(flatNames(d), (std::vector<std::string>{"d1", "d2", "b1", "a1", "a2", "d3"}))
        << "the superclass's lines come before the third own line";
}

// Having no superclass is remembered like having one, and forgotten like it when the class is
// given one or it is taken away again.
TEST_F(Inheritance, ASuperclassGivenOrTakenAwayIsSeenAtOnce)
{
    const int32_t a = make("A", {"a1"});
    const int32_t b = make("B", {"b1"});
    libfile* owner = nullptr;
    int32_t super = 0;
    // Asked twice, because the second call can be served from the remembered answer and must still
    // say no.
    for (int n = 0; n < 2; ++n)
        EXPECT_FALSE(lib.getSuperclass(b, owner, super, nullptr));
    EXPECT_TRUE(lib.knownWithoutSuperclass(b));
    fldvalbuf v;
    v.setChar(text("A"), 0);
    ASSERT_EQ(lib.writeClassColumn(b, LIBcolSuperclass, v), 0);
    EXPECT_FALSE(lib.knownWithoutSuperclass(b)) << "the remembered answer went with the write";
    EXPECT_TRUE(lib.getSuperclass(b, owner, super, nullptr));
    EXPECT_EQ(super, a);
    EXPECT_FALSE(lib.knownWithoutSuperclass(b));
    // An empty text takes the superclass away. The lookup has to run before the last
    // knownWithoutSuperclass check, since a write drops the remembered answer and the lookup
    // brings it back.
    v.setChar(text(""), 0);
    ASSERT_EQ(lib.writeClassColumn(b, LIBcolSuperclass, v), 0);
    EXPECT_FALSE(lib.getSuperclass(b, owner, super, nullptr));
    EXPECT_TRUE(lib.knownWithoutSuperclass(b));
    EXPECT_EQ(flatNames(b), std::vector<std::string>{"b1"});
}

TEST_F(Inheritance, OnlyTenLevelsAreMerged)
{
    make("L0", {"l0"});
    // Twelve classes of one line each. From L11 the merge takes its own line and ten levels up,
    // L10 to L1, which makes 11 names.
    for (int k = 1; k <= 11; ++k)
        make("L" + std::to_string(k), {"l" + std::to_string(k)}, "L" + std::to_string(k - 1));
    std::vector<std::string> names = flatNames(11 + 256);  // the class numbers follow the library record
    int error = 0;
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(lib.findClassByName(text("L11"), number, kind, true, true));
    names = flatNames(number);
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names.front(), "l1") << "L0 lies eleven levels up";
    EXPECT_EQ(names.back(), "l11");
    (void)error;
}

TEST_F(Inheritance, ASuperclassLoopEnds)
{
    make("P", {"p"}, "Q");
    int32_t q = make("Q", {"q"}, "P");
    // P and Q name each other, so the chain never runs out by itself. One own line and ten levels
    // of one line each set the bound of 11.
    EXPECT_LE(flatNames(q).size(), 11u);
}

TEST_F(Inheritance, LocatingAndOverridingInheritedLines)
{
    int32_t a = make("A", {"shared", "", "twin"});
    int32_t b = make("B", {"own", "twin"}, "A");
    int error = 0;
    APPFMT f(&lib, b, error);
    crb* flat = f.makeFlatClass();
    APPFMT view(flat, true, &lib, error);
    // The merged rows are A's "shared", "" and "twin" as 1 to 3, then B's "own" and "twin" as 4
    // and 5. Merged row 4 is therefore row 1 of B.
    ASSERT_EQ(view.lineCount(false), 5);

    tqappfile* owner = nullptr;
    int32_t number = 0, row = 0;
    bool inherited = false;
    f.resolveInheritedLine(view, 1, owner, number, row, inherited);
    EXPECT_TRUE(inherited);
    EXPECT_EQ(number, a);
    EXPECT_EQ(row, 1);
    f.resolveInheritedLine(view, 4, owner, number, row, inherited);
    EXPECT_FALSE(inherited);
    EXPECT_EQ(number, b);
    EXPECT_EQ(row, 1);

    int ref = 0;
    EXPECT_EQ(f.overrideInheritedLine(view, 4, ref), 0);
    EXPECT_EQ(ref, 1) << "an own line needs no override";
    // An override is tied to its line by name, so a line without a name, or with a name that
    // occurs twice in the merged list, is refused with its own error.
    EXPECT_EQ(f.overrideInheritedLine(view, 2, ref), FMTerrOverrideNoName);
    EXPECT_EQ(f.overrideInheritedLine(view, 3, ref), FMTerrOverrideDuplicate) << "twin is there twice";
    ASSERT_EQ(f.overrideInheritedLine(view, 1, ref), 0);
    // References to overrides are 8192 plus their row in the override list, which keeps them apart
    // from own rows: the first one is 8193, while B's own first line is plain 1.
    EXPECT_EQ(ref, 8192 + 1);
    int again = 0;
    ASSERT_EQ(f.overrideInheritedLine(view, 1, again), 0);
    EXPECT_EQ(again, ref) << "found, not added twice";
    EXPECT_EQ(f.lineCount(true), 1);

    // A row with an empty name is reused; otherwise rows are appended.
    EXPECT_EQ(f.addOverride(text("second")), 8192 + 2);
    EXPECT_EQ(f.addOverride(text("third")), 8192 + 3);
    f.setLineText(8192 + 2, text(""));
    EXPECT_EQ(f.addOverride(text("again")), 8192 + 2);
    str255 name;
    // Reusing row 2 must not move the rows after it, or a reference handed out earlier, such as
    // 8195 for "third", would point to another line.
    f.getLineName(8192 + 3, name);
    EXPECT_EQ(textOf(name), "third");
    EXPECT_EQ(f.addOverride(text("fourth")), 8192 + 4);
}

TEST_F(Inheritance, FindingLinesByDepth)
{
    make("A", {"x"});
    make("B", {"x"}, "A");
    int32_t c = make("C", {"x"}, "B");
    int error = 0;
    APPFMT f(&lib, c, error);
    APPFMT view(f.makeFlatClass(), true, &lib, error);
    // Rows: A's x (depth 2), B's x (depth 1), C's x (depth 0).
    EXPECT_EQ(view.findLineByNameAtDepth(text("x"), 1, false), 2);
    EXPECT_EQ(view.findLineByNameAtDepth(text("x"), 0, false), 3);
    EXPECT_EQ(view.findLineByNameAtDepth(text("x"), 5, false), 3) << "all below the wanted depth: the smallest wins";
    EXPECT_EQ(view.findLineByNameAtDepth(text("y"), 0, false), 0);
    // All three lines have ident 1, so the depth alone decides: depth 2 is A's line in row 1.
    EXPECT_EQ(view.findLineByIdentAtDepth(1, 2), 1);
    EXPECT_EQ(view.findLineByNameAtDepth(text("x"), 0, false), 3);

    // A depth above the wanted one beats any below it.
    make("G", {"y"});
    make("H", {"z"}, "G");
    int32_t k = make("K", {"y"}, "H");
    APPFMT kf(&lib, k, error);
    APPFMT kview(kf.makeFlatClass(), true, &lib, error);
    // Rows: G's y (depth 2), H's z (depth 1), K's y (depth 0).
    EXPECT_EQ(kview.findLineByNameAtDepth(text("y"), 1, false), 1);
    // This asks the first view again. The search by ident does not fall back to another depth as
    // the search by name does: depth 3 gives 0, though ident 1 exists at depths 0 to 2.
    EXPECT_EQ(view.findLineByIdentAtDepth(1, 3), 0);
}

TEST_F(Inheritance, InheritedProperties)
{
    make("Base", {});
    int32_t sub = make("Sub", {}, "Base");
    int32_t alone = make("Alone", {});
    int error = 0;
    APPFMT f(&lib, sub, error);
    EXPECT_TRUE(f.isInheritable(1095));
    EXPECT_FALSE(f.isInheritable(9999));
    f.inheritAll();
    EXPECT_EQ(f.inheritedIds(), APPFMTinheritableIds(2));
    EXPECT_TRUE(f.isInherited(212));
    f.setInherited(1095, false, false);
    EXPECT_FALSE(f.isInherited(1095));
    EXPECT_FALSE(f.isInherited(212)) << "1095 takes 212 with it";
    // 212 is switched on first so that the next call has something to take away. Setting 1095
    // drops 212 whether 1095 goes on or off.
    f.setInherited(212, true, false);
    f.setInherited(1095, true, false);
    EXPECT_FALSE(f.isInherited(212)) << "in either direction";
    EXPECT_TRUE(f.isInherited(1095));

    EXPECT_EQ(f.inheritedAttribute(9999, 10, 0), 0) << "not inheritable: cannot be assigned";
    EXPECT_EQ(f.inheritedAttribute(9999, 9, 1), 0);
    // Operation 9 assigns and answers 1 when the value was taken; operation 0 reads. 400 was on
    // since inheritAll, is set to 0 here and then reads as 0.
    EXPECT_EQ(f.inheritedAttribute(400, 9, 0), 1);
    EXPECT_EQ(f.inheritedAttribute(400, 0, 0), 0);
    APPFMT g(&lib, alone, error);
    EXPECT_EQ(g.inheritedAttribute(400, 10, 0), 0) << "no superclass";
    f.clearInherited();
    EXPECT_TRUE(f.inheritedIds().empty());
    EXPECT_EQ(APPFMTinheritableIds(3).size(), 2u + 28u + 17u + 7u + 9u);
    EXPECT_EQ(APPFMTinheritableIds(7), (std::vector<int>{160, 122}));
}

namespace {

// A window format of the test: it keeps its class's title (id 400) as a number in the inherit
// position slot; an assigned value comes as the item when there are no parameters.
class titledFormat : public APPFMT {
public:
    using APPFMT::APPFMT;
    // Returns true only for a request it handled: reading (operation 0) or assigning (operation 9)
    // id 400. The result of an assignment is 1, not the new value.
    bool classProperty(void* item, int id, int operation, int, void* parameters, fldval& result) override
    {
        if (id != 400)
            return false;
        if (operation == 0) {
            result.setLong(getInheritPosition());
            return true;
        }
        if (operation != 9 || parameters || !item)
            return false;
        setInheritPosition(static_cast<fldval*>(item)->getLong());
        result.setLong(1);
        return true;
    }
};

}  // namespace

TEST_F(Inheritance, PropertiesAreCopiedThroughTheFormatsOfTheKind)
{
    LIBservices saved = LIBserviceTable();
    LIBservices s = saved;
    // The factory wraps a given record if there is one and otherwise opens the class by its
    // number. The caller owns the new format, as title shows with its unique_ptr. Kinds other than
    // 2 get a null pointer.
    s.newWindowFormat = [](int kind, tqappfile* library, int32_t number, crb* record, int& error) -> APPFMT* {
        if (kind != 2)
            return nullptr;
        return record ? new titledFormat(record, false, library, error) : new titledFormat(library, number, error);
    };
    LIBsetServices(s);
    int32_t base = make("Base", {}, "", 7);
    int32_t sub = make("Sub", {}, "Base", 0);
    int32_t own = make("Own", {}, "Base", 3);
    int32_t below = make("Below", {}, "Sub", 0);
    auto title = [&](int32_t number) {
        int error = 0;
        std::unique_ptr<APPFMT> f(APPFMTnewFormatForClass(&lib, number, error));
        fldvalbuf v;
        EXPECT_TRUE(f && f->classProperty(nullptr, 400, 0, 0, nullptr, v));
        return v.getLong();
    };
    auto inherit = [&](int32_t number, const std::vector<int>& keep) {
        // A plain format: the kind's format does the assignment.
        int error = 0;
        APPFMT f(&lib, number, error);
        // 400 has to be in keep for a class to hold on to its own title: Own keeps 3, while Sub,
        // with an empty keep, goes from 0 to Base's 7.
        f.inheritAllBut(keep);
        f.saveClass(true);
        return f.isInherited(400);
    };
    EXPECT_TRUE(inherit(sub, {}));
    EXPECT_EQ(title(sub), 7);
    EXPECT_FALSE(inherit(own, {400})) << "a property the class sets is its own";
    EXPECT_EQ(title(own), 3);
    EXPECT_TRUE(inherit(below, {}));
    EXPECT_EQ(title(below), 7) << "Sub inherits the title too: it comes from Base";
    EXPECT_EQ(title(base), 7);
    LIBsetServices(saved);
}

TEST_F(Inheritance, ReportSectionsComeFromTheNearestOwner)
{
    // Section markers are named "s" and their kind; other lines mark no section.
    LIBservices saved = LIBserviceTable();
    LIBservices s = saved;
    // "s3" gives '3' - '0' = 3. Names such as "x" give 26, the answer for a line that marks no
    // section.
    s.lineSection = [](APPFMT& f, int32_t row) {
        str255 name;
        f.getLineName(int(row), name);
        std::string n = textOf(name);
        return n.size() == 2 && n[0] == 's' ? n[1] - '0' : 26;
    };
    LIBsetServices(s);
    make("R0", {"s1", "x", "s3", "y", "z", "s5"}, "", 0, 3);
    int32_t r1 = make("R1", {"s1", "s5"}, "R0", 0, 3);
    int32_t r2 = make("R2", {"s1", "a", "s5", "b"}, "R1", 0, 3);
    {
        int error = 0;
        APPFMT f(&lib, r2, error);
        f.setInherited(215, true, false);  // section kind 3
        APPFMT middle(&lib, r1, error);
        middle.setInherited(215, true, false);  // R1 inherits it too: R0 owns it
        ASSERT_TRUE(f.inheritSections(false));
        std::vector<std::string> names;
        for (int32_t r = 1; r <= f.lineCount(false); ++r) {
            str255 name;
            f.getLineName(int(r), name);
            names.push_back(textOf(name));
        }
        // Section 3 runs from its marker to the next one, so s3, y and z come over from R0 and
        // stop before s5. They land between R2's sections 1 and 5, making 4 + 3 = 7 lines.
        EXPECT_EQ(names, (std::vector<std::string>{"s1", "a", "s3", "y", "z", "s5", "b"}));
        // Row 3 came from row 3 of R0, two levels up: 2 * 65536 + 3 = 131075. R1 is passed over
        // because it has no such section itself.
        EXPECT_EQ(f.getLineOrigin(3), 2 * 65536 + 3);
        EXPECT_EQ(f.getLineOrigin(5), 2 * 65536 + 5);
        EXPECT_EQ(f.getLineLong(3), 2 * 65536 + 3) << "the ident carries the depth";
        // Once the class has the section nothing more is copied.
        ASSERT_TRUE(f.inheritSections(false));
        EXPECT_EQ(f.lineCount(false), 7);
    }
    LIBsetServices(saved);
}
