// Class references by name, their tests, class data blocks, and fitting content into a box.
#include "core/byteorder.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/texts.h"
#include "library/classcache.h"
#include "library/classformat.h"
#include "library/classrecords.h"
#include "library/classref.h"
#include "library/filefmt.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/rectfit.h"
#include "library/tests/support.h"
#include "rows/recdef.h"
#include "values/fldval.h"

// Opens two libraries that both hold a class "Win" and checks how a text or a number leads to the
// right class in the right one. A CLASSREF pairs a library with a class number, and the tests pass
// it on to ask for access, ancestry, records and data blocks. Tests that alter an open library's
// owner, access level or link set the field back before they go on to other checks or end. The box
// fitting test stands apart and uses no library.
class ClassRefs : public LibraryTest {
public:
    void SetUp() override
    {
        LibraryTest::SetUp();
        makeLibrary("one.lbs");
        makeLibrary("two.lbs");
        ASSERT_EQ(APPopenLibrary(one, osText(path("one.lbs")), FILEfolder(), {}), 0);
        ASSERT_EQ(APPopenLibrary(two, osText(path("two.lbs")), FILEfolder(), {}), 0);
        ASSERT_EQ(one->createClass(text("Win"), 2, winOne), 0);
        ASSERT_EQ(two->createClass(text("Win"), 2, winTwo), 0);
        ASSERT_EQ(two->createClass(text("a.b"), 2, dotted), 0);
    }
    tqappfile* one = nullptr;
    tqappfile* two = nullptr;
    int32_t winOne = 0, winTwo = 0, dotted = 0;
};

TEST_F(ClassRefs, NamesWithAndWithoutTheirLibrary)
{
    // The names below are written with a dot, so the test stops here if the locale separates
    // library and class by another character.
    ASSERT_EQ(LOCchars.nameSeparator, '.');
    struct nameCase {
        const char* text;
        bool withDefault;
        // Pointers to members let the table name a field of the fixture, which the loop reads
        // through this.
        tqappfile* ClassRefs::*library;
        int32_t ClassRefs::*number;
    };
    // "two.a.b" is split at its first dot: library "two", class "a.b". A name that carries its
    // library is found with or without a default library.
    const nameCase cases[] = {
        {"two.Win", true, &ClassRefs::two, &ClassRefs::winTwo},
        {"one.Win", false, &ClassRefs::one, &ClassRefs::winOne},
        {"Win", true, &ClassRefs::one, &ClassRefs::winOne},
        {"two.a.b", true, &ClassRefs::two, &ClassRefs::dotted},
    };
    for (const nameCase& c : cases) {
        CLASSREF ref;
        int kind = 0;
        ASSERT_TRUE(CLASSREF::findByName(ref, text(c.text), c.withDefault ? one : nullptr, false, &kind)) << c.text;
        EXPECT_EQ(ref.library, this->*c.library) << c.text;
        EXPECT_EQ(ref.number, this->*c.number) << c.text;
        EXPECT_EQ(kind, 2);
    }
    CLASSREF ref;
    EXPECT_FALSE(CLASSREF::findByName(ref, text("Win"), nullptr, false, nullptr)) << "a bare name needs a library";
    // An unknown library part is not retried in the default library, and the failed search leaves
    // the reference without a library.
    EXPECT_FALSE(CLASSREF::findByName(ref, text("three.Win"), one, false, nullptr));
    EXPECT_EQ(ref.library, nullptr);
    // A separator first or last: the whole text is a class name of the default library.
    int32_t edge = 0;
    ASSERT_EQ(one->createClass(text(".edge"), 2, edge), 0);
    ASSERT_TRUE(CLASSREF::findByName(ref, text(".edge"), one, false, nullptr));
    EXPECT_EQ(ref.number, edge);
    // With the dot at the end the class looked for is "Win." itself, and library one has only
    // "Win".
    EXPECT_FALSE(CLASSREF::findByName(ref, text("Win."), one, false, nullptr));

    str255 full;
    CLASSREF::fullName(CLASSREF{two, winTwo}, full);
    EXPECT_EQ(textOf(full), "two.Win");
    EXPECT_TRUE(CLASSREF::exists(CLASSREF{two, winTwo}));
    EXPECT_FALSE(CLASSREF::exists(CLASSREF{two, 4711}));
}

TEST_F(ClassRefs, TaskLibrariesAreSeenFromTheirOwnTaskOnly)
{
    int task = 0;
    // The address of a local serves as the task's identity. It differs from the null owner of one,
    // which hides two until any owner is allowed or both libraries have the same owner.
    two->owningTask = &task;
    CLASSREF ref;
    EXPECT_FALSE(CLASSREF::findByName(ref, text("two.Win"), one, false, nullptr));
    EXPECT_TRUE(CLASSREF::findByName(ref, text("two.Win"), one, true, nullptr)) << "any owner";
    one->owningTask = &task;
    EXPECT_TRUE(CLASSREF::findByName(ref, text("two.Win"), one, false, nullptr)) << "the same task";
    // The owners are cleared because task ends with this test and the libraries would keep its
    // address.
    one->owningTask = two->owningTask = nullptr;
}

TEST_F(ClassRefs, ReadOnlyClassesRefuseChanges)
{
    CLASSREF ref{one, winOne};
    EXPECT_FALSE(CLASSREF::isReadOnly(ref));
    EXPECT_EQ(FMTcheckChange(ref), 0);
    one->accessLevel = -1;
    EXPECT_TRUE(CLASSREF::isReadOnly(ref)) << "no access";
    // The return value only says that a composed error was raised; its real number, 1551, is
    // fetched separately.
    EXPECT_EQ(FMTcheckChange(ref), LIBerrComposed);
    EXPECT_EQ(ERRcomposedNumber(), 1551);
    // Access is restored first, so that the hidden flag alone has to make the class read-only.
    one->accessLevel = 0;
    ASSERT_EQ(one->setClassFlags(winOne, LIBflagHidden), 0);
    EXPECT_TRUE(CLASSREF::isReadOnly(ref)) << "hidden, whatever the access";
}

TEST_F(ClassRefs, KindRootsNeedOptionA)
{
    int32_t root = 0;
    str255 rootName;
    // The root class is known by its name, which comes from string 22500. An empty string would
    // make the checks below meaningless, hence the length test.
    RESloadString(22500, rootName);
    ASSERT_GT(rootName.length(), 0);
    ASSERT_EQ(one->createClass(rootName, 2, root), 0);
    fldvalbuf super;
    super.setChar(rootName, 0);
    ASSERT_EQ(one->writeClassColumn(winOne, LIBcolSuperclass, super), 0);
    CLASSREF ref{one, winOne};
    LIBsetOption(0, 0);
    EXPECT_FALSE(CLASSREF::isDerivedFromKindRoot(ref));
    LIBsetOption(0, 1);
    // Only the option differs from the check before: the same class under the same root counts as
    // derived once option 0 is 1.
    EXPECT_TRUE(CLASSREF::isDerivedFromKindRoot(ref));
    EXPECT_FALSE(CLASSREF::isDerivedFromKindRoot(CLASSREF{one, root})) << "no superclass";
    LIBsetOption(0, -1);
}

TEST_F(ClassRefs, ClassDataBlocks)
{
    int32_t table = 0;
    ASSERT_EQ(one->createClass(text("#DFORMS"), 13, table), 0);
    {
        classdata d;
        // Opening a class that has no data block yet succeeds with an empty block; create then
        // makes one in memory and save stores it.
        ASSERT_EQ(d.open(one, table), 0);
        EXPECT_TRUE(d.block.empty());
        ASSERT_EQ(d.create(2, 24), 0);
        EXPECT_EQ(d.block.size(), 224u);
        auto* p = reinterpret_cast<const unsigned char*>(d.block.data());
        EXPECT_EQ(p[1], 2);
        // The header fields are big-endian whatever the machine, so they are read byte by byte
        // through the BYTE helpers and not by a cast.
        EXPECT_EQ(BYTEgetShortBE(p + 6), 24);
        EXPECT_EQ(BYTEgetLongBE(p + 12), 1u);
        EXPECT_EQ(BYTEgetLongBE(p + 20), 1u);
        d.block[100] = 'Z';
        ASSERT_EQ(d.save(), 0);
    }
    // Without this the second open could be served from the cache and would not show that the
    // block reached the table.
    one->dropLibraryClasses();
    classdata again;
    ASSERT_EQ(again.open(one, table), 0);
    ASSERT_EQ(again.block.size(), 224u);
    EXPECT_EQ(again.block[100], 'Z');
    EXPECT_NE(again.open(one, 4242), 0);
}

TEST_F(ClassRefs, CacheOnlyClassesFromARecord)
{
    int error = 0;
    CLASSREF ref{one, 0};
    CLASSREF super{one, winOne};
    // ref goes in with number 0 and comes back with a number from the cache-only range, for which
    // exists answers true as for a stored class.
    ASSERT_EQ(CLASSREF::newCacheClass(ref, LIBnewClassRecord(11, error), &super, nullptr), 0);
    EXPECT_TRUE(tqappfile::isCacheOnlyNumber(ref.number));
    EXPECT_TRUE(CLASSREF::exists(ref));
    EXPECT_FALSE(CLASSREF::showsProtectedSign(ref));
}

TEST_F(ClassRefs, AClassRecordCarriedAsBytesReplacesOnlyAClassOfItsKindAndVersion)
{
    int32_t plain = 0;
    ASSERT_EQ(one->createClass(text("Plain"), 7, plain), 0);
    std::string bytes;
    ASSERT_EQ(CLASSREF::copyToHandle({one, winOne}, bytes), 0);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(CLASSREF::copyToHandle({one, 9999}, bytes), LIBerrNotOpen);
    EXPECT_TRUE(bytes.empty());
    // The failed copy above emptied bytes, so the record is fetched again before the cases use it.
    ASSERT_EQ(CLASSREF::copyToHandle({one, winOne}, bytes), 0);

    // A record made with another version of the format is refused by its version.
    auto withVersion = [&](int32_t version) {
        int error = 0;
        // The cast picks the constructor that takes a record, here none, with the kind given as 2;
        // loadPacked then fills the format from the bytes.
        APPFMT f(static_cast<const crb*>(nullptr), one, 2, error);
        EXPECT_EQ(f.loadPacked(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size())), 0);
        f.getSlot(FMTslotVersion, true, error)->setLong(version);
        const unsigned char* data = nullptr;
        int32_t length = 0;
        f.packedData(data, length);
        // The result is a copy, so it does not depend on f, which ends with the lambda.
        return std::string(reinterpret_cast<const char*>(data), size_t(length));
    };
    // Order matters: the first case gives winTwo the record of winOne, and the refused cases after
    // it aim at winTwo again. The comparison at the end therefore also shows that a refusal
    // changes nothing.
    struct {
        CLASSREF target;
        std::string bytes;
        int answer;
    } cases[] = {
        {{two, winTwo}, bytes, 0},
        {{two, winTwo}, std::string(), 1},
        {{one, plain}, bytes, 1},  // another kind
        {{two, 9999}, bytes, 1},   // no such class
        {{two, winTwo}, withVersion(LIBrecordVersion + 1), LIBerrRecordTooNew},
        {{two, winTwo}, withVersion(LIBrecordVersion - 1), LIBerrRecordTooOld},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLASSREF::replaceFromHandle(c.target, c.bytes), c.answer) << c.bytes.size();
    std::string copied;
    ASSERT_EQ(CLASSREF::copyToHandle({two, winTwo}, copied), 0);
    EXPECT_EQ(copied, bytes) << "the replaced class holds the record it was given";
}

TEST(RectFit, ScaleAndAlignment)
{
    struct fitCase {
        // Edges are inclusive and stand in the order left, top, right, bottom: {0, 0, 99, 49} is
        // 100 wide and 50 high.
        LIBrect box;
        LIBrect content;
        // The low hex digit places the content horizontally, the high one vertically: 1 centres, 2
        // moves to the right or bottom edge, 0 and 3 leave it at the left or top. Centring 10 by
        // 20 in 100 by 100 gives left 45 and top 40.
        uint8_t alignment;
        bool scale, keepRatio, keepH, keepV;
        bool answer;
        LIBrect expected;
    };
    // Scaling with the ratio kept fits the tighter side: 3 by 2 in a box 10 by 3 grows by 1.5 to
    // 4.5 by 3, and the width is rounded to 5. Without the ratio, or with empty content, the
    // answer is false and the box stays as it was.
    const fitCase cases[] = {
        {{0, 0, 99, 49}, {0, 0, 9, 9}, 0, true, true, false, false, true, {0, 0, 49, 49}},
        {{0, 0, 49, 99}, {0, 0, 9, 9}, 0, true, true, false, false, true, {0, 0, 49, 49}},
        {{0, 0, 99, 49}, {0, 0, 9, 9}, 0, true, false, false, false, false, {0, 0, 99, 49}},
        {{0, 0, 99, 49}, {5, 0, 4, 9}, 0, true, true, false, false, false, {0, 0, 99, 49}},
        {{-10, 0, -1, 2}, {0, 0, 2, 1}, 0, true, true, false, false, true, {-10, 0, -6, 2}},
        {{0, 0, 19, 9}, {0, 0, 1, 0}, 0, true, true, false, false, true, {0, 0, 19, 9}},
        {{0, 0, 99, 99}, {0, 0, 9, 19}, 0x11, false, false, false, false, true, {45, 40, 54, 59}},
        {{0, 0, 9, 9}, {0, 0, 12, 0}, 0x01, false, false, false, false, true, {-1, 0, 11, 0}},
        {{0, 0, 99, 99}, {0, 0, 9, 19}, 0x22, false, false, false, false, true, {90, 80, 99, 99}},
        {{0, 0, 99, 99}, {0, 0, 9, 19}, 0x33, false, false, false, false, true, {0, 0, 9, 19}},
        {{5, 5, 99, 99}, {0, 0, 9, 19}, 0x22, false, false, true, false, true, {5, 80, 14, 99}},
        {{5, 5, 99, 99}, {0, 0, 9, 19}, 0x22, false, false, false, true, true, {90, 5, 99, 24}},
    };
    int n = 0;
    for (const fitCase& c : cases) {
        LIBrect box = c.box;
        EXPECT_EQ(RECTfitContent(box, c.content, c.alignment, c.scale, c.keepRatio, c.keepH, c.keepV), c.answer)
            << "case " << n;
        EXPECT_EQ(box, c.expected) << "case " << n;
        ++n;
    }
}

TEST_F(ClassRefs, RecordDefinitionsOfFileClasses)
{
    int32_t file = 0;
    ASSERT_EQ(one->createClass(text("Orders"), LIBkindFile, file), 0);
    {
        int error = 0;
        APPFMT f(one, file, error);
        recdef* def = RECDEFinit(error);
        RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
        RECDEFsetColumnName(*def, 1, text("ID"));
        fldval* v = f.getSlot(FMTslotFileDefinition, true, error);
        ASSERT_NE(v, nullptr);
        v->setRowDef(def, true);
        // The definition was put in through the pointer that getSlot gave, so the slot is marked
        // as changed by hand before saving.
        f.markSlotChanged(FMTslotFileDefinition);
        ASSERT_EQ(f.saveClass(true), 0);
    }
    // A file class number with 0x40000000 added leads to the same definition. Each call hands out
    // a definition that the caller deletes.
    for (int32_t asked : {file, file + 0x40000000}) {
        recdef* def = LIBgetRecordDefinition(one, asked);
        ASSERT_NE(def, nullptr) << asked;
        EXPECT_EQ(RECDEFcolumnCount(def), 1);
        RECDEFdelete(def);
    }
    // The definition names the file classes the file class connects to.
    int32_t customers = 0;
    ASSERT_EQ(one->createClass(text("Customers"), LIBkindFile, customers), 0);
    {
        int error = 0;
        filefmt f(one, file, &error);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(f.setConnection(customers, true), 0);
        ASSERT_EQ(f.saveClass(true), 0);
    }
    recdef* connected = LIBgetRecordDefinition(one, file);
    ASSERT_NE(connected, nullptr);
    int index = 0;
    str255 name;
    // index is the cursor of the walk: it starts at 0 and is moved on by each call. The connection
    // was set by number but comes back as a name.
    ASSERT_TRUE(RECDEFnextConnection(*connected, index, name));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())), "Customers");
    EXPECT_FALSE(RECDEFnextConnection(*connected, index, name));
    RECDEFdelete(connected);
    EXPECT_EQ(LIBgetRecordDefinition(one, winOne), nullptr) << "not a file class number";
    EXPECT_EQ(LIBgetRecordDefinition(one, 150), nullptr);

    // Through the linked library, a file class of the same name.
    int32_t linkedFile = 0;
    // "Other" takes the first file class number in two, so "Orders" gets a different number there
    // than in one. Only a match by name can then give the expected result.
    ASSERT_EQ(two->createClass(text("Other"), LIBkindFile, linkedFile), 0);
    ASSERT_EQ(two->createClass(text("Orders"), LIBkindFile, linkedFile), 0);
    one->linkedLibrary = two;
    CLASSREF ref;
    CLASSREF::resolveLinked(one, file, ref);
    EXPECT_EQ(ref.library, two);
    EXPECT_EQ(ref.number, linkedFile);
    one->linkedLibrary = nullptr;

    CLASSPOS a, b;
    a.ref = CLASSREF{one, file};
    a.third = 7;
    b.copy(a);
    EXPECT_EQ(b.ref.number, file);
    EXPECT_EQ(b.third, 7);
}
