// The class table: classes by name and number, flags and their check, iteration, columns,
// deleting and renaming, and class records.
#include <cstring>

#include "core/byteorder.h"
#include "core/texts.h"
#include "library/classcache.h"
#include "library/classrecords.h"
#include "library/errnums.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "rows/crb.h"
#include "values/fldval.h"

// Works on one open library and checks its class table: creating, finding, walking, flagging,
// renaming and deleting classes, and storing their records. Answers can come from the cache or
// from the table, so many tests call dropLibraryClasses, or close and reopen the library, to make
// the stored rows answer. A record fetched with getClassRecord is changed in memory, marked with
// setClassChanged, stored by writeBackClass and given back with releaseClassRecord. The helpers
// shorten creating, finding and listing.
class ClassTable : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        makeLibrary("T.LBS");
        ASSERT_EQ(openLibrary(lib, "T.LBS"), 0);
    }
    void TearDown() override
    {
        lib.close();
        LibraryTest::TearDown();
    }
    int32_t create(const std::string& name, int kind)
    {
        int32_t number = 0;
        EXPECT_EQ(lib.createClass(text(name), kind, number), 0) << name;
        return number;
    }
    bool find(const std::string& name, int32_t& number, int& kind, bool showHidden = true, bool showAll = false)
    {
        return lib.findClassByName(text(name), number, kind, showHidden, showAll);
    }
    // The ASSERT ends only this helper, not the test that called it; the failure is still
    // recorded.
    void setSlot6(int value)
    {
        fldvalbuf v;
        v.setLong(value);
        ASSERT_EQ(lib.writeLibraryColumn(6, v, true), 0);
    }
    // Reads the class's names in name order.
    std::vector<std::string> names(bool showHidden, bool showAll, int kind = 0)
    {
        std::vector<std::string> out;
        int32_t number = 0;
        str255 name;
        int k = 0;
        // The walk starts at number 0 and each call goes on from the number the last one left. The
        // limit of 1000 ends a walk that would otherwise circle forever. Kind 0 lists classes of
        // all kinds.
        for (int i = 0; i < 1000; ++i) {
            bool more = kind ? lib.nextClassOfKind(number, kind, name, showHidden, showAll)
                             : lib.nextClass(number, name, k, showHidden, showAll);
            if (!more)
                break;
            out.push_back(textOf(name));
        }
        return out;
    }
    tqappfile lib;
};

TEST_F(ClassTable, FileClassesTakeNumbersBelowTheLibraryRecordOthersTheSequence)
{
    int32_t f1 = create("File1", LIBkindFile);
    int32_t f2 = create("File2", LIBkindFile);
    int32_t w = create("Window1", 2);
    EXPECT_EQ(f1, 1);
    EXPECT_EQ(f2, 2);
    EXPECT_GT(w, LIBlibraryRecord) << "ordinary classes never collide with file classes";
    // The window class made in between does not use up a file class number: File3 still gets 3.
    EXPECT_EQ(create("File3", LIBkindFile), 3);
    int32_t w2 = create("Window2", 2);
    EXPECT_GT(w2, w);
    // A file class answers its own number here, any other class 0.
    EXPECT_EQ(lib.getFileClassNumber(f2), f2);
    EXPECT_EQ(lib.getFileClassNumber(w), 0);
}

TEST_F(ClassTable, ANewFileClassAfter99TakesASequenceNumber)
{
    for (int i = 1; i <= 99; ++i)
        ASSERT_EQ(create("F" + std::to_string(i), LIBkindFile), i);
    // Numbers 1 to 99 are used up, so the hundredth file class goes above the library record. The
    // number alone no longer tells that it is a file class; its kind does.
    int32_t next = create("F100", LIBkindFile);
    EXPECT_NE(next, 100);
    EXPECT_GT(next, LIBlibraryRecord);
    EXPECT_EQ(lib.getClassKind(next), LIBkindFile);
}

TEST_F(ClassTable, LongNamesSharingTheirFirst12CharactersAreFound)
{
    // All five names begin with the 12 characters "CustomerOrde", so a search that compared no
    // further could return the wrong row.
    const std::vector<std::string> names = {"CustomerOrdeA", "CustomerOrderListA", "CustomerOrderListB",
                                            "CustomerOrderListC", "CustomerOrders"};
    std::vector<int32_t> numbers;
    for (const auto& n : names)
        numbers.push_back(create(n, 2));
    lib.dropLibraryClasses();  // nothing cached: the table itself answers
    for (size_t i = 0; i < names.size(); ++i) {
        int32_t number = 0;
        int kind = 0;
        EXPECT_TRUE(find(names[i], number, kind)) << names[i];
        EXPECT_EQ(number, numbers[i]) << names[i];
        EXPECT_EQ(kind, 2);
    }
    int32_t number = 0;
    int kind = 0;
    EXPECT_FALSE(find("CustomerOrderListD", number, kind));
    // A name that is only the beginning of stored names must not match. Nor may the empty name,
    // although the library record has no name.
    EXPECT_FALSE(find("CustomerOrder", number, kind));
    EXPECT_FALSE(find("", number, kind));
}

TEST_F(ClassTable, FileClassesMatchInOtherCaseOnlyWhenTheLibrarySaysSo)
{
    int32_t file = create("Invoices", LIBkindFile);
    int32_t window = create("Browser", 2);
    lib.dropLibraryClasses();
    struct lookup {
        const char* name;
        int slot6;
        int32_t expected;  // 0: not found
    };
    const lookup cases[] = {
        {"Invoices", 0, file},  {"INVOICES", 0, 0}, {"invoices", 1, file}, {"INVOICES", 1, file},
        {"Browser", 1, window}, {"BROWSER", 1, 0},  {"browser", 0, 0},
    };
    for (const lookup& c : cases) {
        // Slot 6 is written anew before each lookup, so a change of the setting has to count at
        // once. With 1, "INVOICES" finds the file class, but "BROWSER" still misses the window
        // class.
        setSlot6(c.slot6);
        int32_t number = 0;
        int kind = 0;
        bool found = find(c.name, number, kind);
        EXPECT_EQ(found, c.expected != 0) << c.name << " slot 6 = " << c.slot6;
        EXPECT_EQ(number, c.expected) << c.name << " slot 6 = " << c.slot6;
    }
}

TEST_F(ClassTable, HiddenClassesAndTheFlagsCheck)
{
    int32_t a = create("Alpha", 2);
    int32_t b = create("Beta", 2);
    int32_t c = create("Gamma", 2);
    ASSERT_EQ(lib.setClassFlags(b, LIBflagHidden), 0);
    ASSERT_EQ(lib.setClassFlags(c, LIBflagAlwaysVisible), 0);
    lib.dropLibraryClasses();
    EXPECT_EQ(lib.getClassFlags(a), 0);
    EXPECT_EQ(lib.getClassFlags(b), LIBflagHidden);

    // Bit 0 can never be cleared again, and column 5 keeps its value.
    EXPECT_EQ(lib.setClassFlags(b, 0), 0);
    lib.dropLibraryClasses();
    EXPECT_EQ(lib.getClassFlags(b), LIBflagHidden);
    fldvalbuf col5;
    ASSERT_TRUE(lib.readClassColumn(b, LIBcolFlags, col5));
    EXPECT_EQ(col5.getLong(), LIBflagHidden);

    // Visibility: classes that are not hidden always; hidden classes only with show hidden and
    // the design task, or with show all; bit 1 always.
    int32_t number = 0;
    int kind = 0;
    EXPECT_TRUE(find("Alpha", number, kind, true, false));
    EXPECT_TRUE(find("Alpha", number, kind, false, false));
    EXPECT_TRUE(find("Gamma", number, kind, false, false));
    EXPECT_FALSE(find("Beta", number, kind, true, false));
    EXPECT_FALSE(find("Beta", number, kind, false, false));
    designTaskOn = true;
    EXPECT_TRUE(find("Beta", number, kind, true, false));
    EXPECT_FALSE(find("Beta", number, kind, false, false));
    // Switched off again so that the next check shows that show all needs no design task.
    designTaskOn = false;
    EXPECT_TRUE(find("Beta", number, kind, false, true));

    // A class whose column 10 was altered reads as hidden, and its flags stay as they are.
    fldvalbuf bad;
    // The check column has to agree with the flags column. The flags of Alpha are 0 and untouched;
    // the value written here alone makes the class read as hidden.
    bad.setLong(12345);
    ASSERT_EQ(lib.writeClassColumn(a, LIBcolCheck, bad), 0);
    lib.dropLibraryClasses();
    EXPECT_EQ(lib.getClassFlags(a), LIBflagHidden);
    // This too answers 0 and changes nothing: the flags column still holds 0 afterwards, not the
    // flag passed in.
    EXPECT_EQ(lib.setClassFlags(a, LIBflagAlwaysVisible), 0);
    lib.dropLibraryClasses();
    EXPECT_EQ(lib.getClassFlags(a), LIBflagHidden);
    ASSERT_TRUE(lib.readClassColumn(a, LIBcolFlags, col5));
    EXPECT_EQ(col5.getLong(), 0);
}

TEST_F(ClassTable, IterationFollowsNameOrderAndItsFilters)
{
    create("Delta", 2);
    // The small first letter shows that name order ignores case: by character codes "alpha" would
    // come after "Delta". Its kind 3 also keeps it out of the lists of kind 2.
    create("alpha", 3);
    int32_t hidden = create("Charlie", 2);
    create("Bravo", 2);
    ASSERT_EQ(lib.setClassFlags(hidden, LIBflagHidden), 0);
    // The library record has no name and comes first in name order; show all shows it.
    EXPECT_EQ(names(true, false), (std::vector<std::string>{"", "alpha", "Bravo", "Delta"}));
    EXPECT_EQ(names(true, true), (std::vector<std::string>{"", "alpha", "Bravo", "Charlie", "Delta"}));
    // Without show hidden the classes that are not hidden are still listed.
    EXPECT_EQ(names(false, false), (std::vector<std::string>{"", "alpha", "Bravo", "Delta"}));
    EXPECT_EQ(names(false, false, 2), (std::vector<std::string>{"Bravo", "Delta"}));
    EXPECT_EQ(names(true, false, 2), (std::vector<std::string>{"Bravo", "Delta"}));

    // A class deleted while the walk stands on it: the walk goes on after it.
    int32_t number = 0;
    str255 name;
    int kind = 0;
    ASSERT_TRUE(lib.nextClassOfKind(number, 2, name, true, false));
    EXPECT_EQ(textOf(name), "Bravo");
    // number still holds the deleted class, and the next step must find its place from there.
    // Charlie is passed over as hidden, so Delta follows.
    ASSERT_EQ(lib.deleteClass(number), 0);
    ASSERT_TRUE(lib.nextClass(number, name, kind, true, false));
    EXPECT_EQ(textOf(name), "Delta");
    EXPECT_FALSE(lib.nextClass(number, name, kind, true, false));
    // At the end of the walk number is back at 0, the value that starts a new one.
    EXPECT_EQ(number, 0);
}

TEST_F(ClassTable, NumberOrderWithoutFilters)
{
    int32_t f = create("F", LIBkindFile);
    int32_t w = create("W", 2);
    int32_t number = 0;
    int kind = 0;
    std::vector<int32_t> seen;
    while (lib.nextClassByNumber(number, kind))
        seen.push_back(number);
    // Walking by number gives file classes first, then the library record, then the others, and it
    // does not skip the library record.
    EXPECT_EQ(seen, (std::vector<int32_t>{f, LIBlibraryRecord, w}));
}

TEST_F(ClassTable, NamesDescriptionsAndCacheOnlyClasses)
{
    int32_t w = create("Window1", 2);
    str255 out;
    lib.getClassName(w, out);
    EXPECT_EQ(textOf(out), "Window1");
    ASSERT_EQ(lib.setClassDescription(w, text("The main window")), 0);
    lib.getClassDescription(w, out);
    EXPECT_EQ(textOf(out), "The main window");
    ASSERT_EQ(lib.renameClass(w, text("MainWindow")), 0);
    lib.getClassName(w, out);
    EXPECT_EQ(textOf(out), "MainWindow");

    str255 cacheOnly;
    RESloadString(24016, cacheOnly);
    lib.getClassName(LIBfirstCacheOnly + 5, out);
    EXPECT_EQ(textOf(out), textOf(cacheOnly));
    // Two empty texts would also compare equal above, so the length shows that the string was
    // really there.
    EXPECT_GT(out.length(), 0);
    lib.getClassName(99999, out);
    EXPECT_EQ(out.length(), 0) << "a missing row answers an empty text";

    // Missing rows: quiet readers, reporting writers.
    EXPECT_FALSE(lib.classExists(99999));
    EXPECT_EQ(lib.getClassKind(99999), 0);
    // A class that is not there reads as hidden, not as a class with no flags.
    EXPECT_EQ(lib.getClassFlags(99999), LIBflagHidden);
    EXPECT_EQ(lib.renameClass(99999, text("X")), 1);
    EXPECT_EQ(lib.setClassDescription(99999, text("X")), 1);
    EXPECT_EQ(lib.setClassFlags(99999, 0), 1);
}

TEST_F(ClassTable, RenamingKeepsTheCacheInStep)
{
    int32_t w = create("OldName", 2);
    crb* record = nullptr;
    // The record is fetched before the rename so that the class is in the cache under its old
    // name.
    ASSERT_EQ(lib.getClassRecord(w, record, false), 0);
    ASSERT_EQ(lib.renameClass(w, text("NewName")), 0);
    int32_t number = 0;
    int kind = 0;
    EXPECT_TRUE(find("NewName", number, kind));
    EXPECT_EQ(number, w);
    EXPECT_FALSE(find("OldName", number, kind));
    // The first two lookups ran with the class cached. After the release and the drop the same
    // questions go to the stored rows.
    lib.releaseClassRecord(w);
    lib.dropLibraryClasses();
    EXPECT_TRUE(find("NewName", number, kind));
    EXPECT_FALSE(find("OldName", number, kind));
}

TEST_F(ClassTable, ClassRecordsRoundTrip)
{
    int32_t w = create("Window1", 2);
    crb* record = nullptr;
    ASSERT_EQ(lib.getClassRecord(w, record, false), 0);
    EXPECT_EQ(record->getLong(LIBslotKind), 2);
    EXPECT_EQ(record->getLong(LIBslotVersion), LIBrecordVersion);
    // The record is widened to 23 columns before slots 21 and 23 are written.
    record->growColumns(23);
    record->setLong(21, 4711);
    // 3000 bytes that run through the alphabet, so that lost, shifted or swapped pieces show up in
    // the comparison.
    std::string big(3000, 'x');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    LIBwriteSlotBytes(*record, 23, reinterpret_cast<const unsigned char*>(big.data()), int32_t(big.size()));
    // A change made directly in the record is not noticed by itself; the class is marked as
    // changed, and writing it back clears the mark.
    lib.setClassChanged(w, true);
    EXPECT_TRUE(lib.hasChangedClasses());
    ASSERT_EQ(lib.writeBackClass(w, nullptr), 0);
    EXPECT_FALSE(lib.isClassChanged(w));
    lib.releaseClassRecord(w);
    lib.close();

    // Reopening the file makes sure that what is read next was stored. The record is fetched anew,
    // since the old pointer belongs to the time before close.
    ASSERT_EQ(openLibrary(lib, "T.LBS"), 0);
    ASSERT_EQ(lib.getClassRecord(w, record, false), 0);
    EXPECT_EQ(record->getLong(21), 4711);
    std::string back(big.size(), '\0');
    EXPECT_TRUE(LIBreadSlotBytes(*record, 23, reinterpret_cast<unsigned char*>(back.data()), int32_t(back.size())));
    EXPECT_EQ(back, big);
    fldvalbuf size;
    ASSERT_TRUE(lib.readClassColumn(w, LIBcolRecordSize, size));
    EXPECT_GT(size.getLong(), 3000);
    lib.releaseClassRecord(w);
}

TEST_F(ClassTable, SystemTableHeadersAreStoredInTheOtherByteOrder)
{
    int32_t st = create("#STYLES", LIBkindSystemTable);
    crb* record = nullptr;
    ASSERT_EQ(lib.getClassRecord(st, record, false), 0);
    // Apart from the first byte, each byte holds its own offset, so a swapped byte tells where it
    // came from.
    unsigned char header[24];
    for (int i = 0; i < 24; ++i)
        header[i] = uint8_t(i);
    header[0] = 0x40;
    LIBwriteSlotBytes(*record, LIBslotSystemHeader, header, 24);
    lib.setClassChanged(st, true);
    ASSERT_EQ(lib.writeBackClass(st, nullptr), 0);
    lib.releaseClassRecord(st);

    // As stored: the 16-bit fields at 2, 4, 6 and the 32-bit fields at 8 to 20 swapped.
    fldvalbuf stored;
    ASSERT_TRUE(lib.readClassColumn(st, LIBcolRecord, stored));
    unsigned char* data = nullptr;
    int32_t n = 0;
    stored.getRaw(data, n);
    int error = 0;
    // Unpacking by hand keeps the stored byte order, which getClassRecord would turn back. The
    // unpacked record belongs to the test and is deleted once the header is copied out.
    crb* copy = LIBunpackRecord(data, n, error);
    ASSERT_NE(copy, nullptr);
    unsigned char got[24];
    ASSERT_TRUE(LIBreadSlotBytes(*copy, LIBslotSystemHeader, got, 24));
    delete copy;
    // The 16-bit field at 2 was 2, 3 and is stored as 3, 2; the 32-bit field at 8 was 8, 9, 10, 11
    // and is stored as 11, 10, 9, 8.
    EXPECT_EQ(got[2], 3);
    EXPECT_EQ(got[3], 2);
    EXPECT_EQ(got[8], 11);
    EXPECT_EQ(got[11], 8);
    EXPECT_EQ(got[1], 1) << "bytes 0 and 1 stay";

    // Loaded again: back in memory order.
    lib.dropLibraryClasses();
    ASSERT_EQ(lib.getClassRecord(st, record, false), 0);
    EXPECT_TRUE(record->trustedSource()) << "lists in class records keep their smart list filters";
    ASSERT_TRUE(LIBreadSlotBytes(*record, LIBslotSystemHeader, got, 24));
    EXPECT_EQ(std::memcmp(got, header, 24), 0);
    lib.releaseClassRecord(st);
}

TEST_F(ClassTable, DeletingAClassForgetsItEverywhere)
{
    int32_t a = create("A", 2);
    int32_t b = create("B", 2);
    fldvalbuf super;
    super.setChar(text("A"), 0);
    ASSERT_EQ(lib.writeClassColumn(b, LIBcolSuperclass, super), 0);
    crb* record = nullptr;
    ASSERT_EQ(lib.getClassRecord(b, record, false), 0);
    libfile* owner = nullptr;
    int32_t number = 0;
    str255 name;
    // This lookup succeeds first so that there is a remembered superclass to forget. The column of
    // B still names A after the deletion, but the name no longer leads to a class.
    ASSERT_TRUE(lib.getSuperclass(b, owner, number, &name));
    EXPECT_EQ(number, a);
    EXPECT_EQ(textOf(name), "A");
    ASSERT_EQ(lib.deleteClass(a), 0);
    EXPECT_FALSE(lib.classExists(a));
    EXPECT_FALSE(lib.getSuperclass(b, owner, number, &name)) << "the cached superclass was forgotten";
    lib.releaseClassRecord(b);
}

TEST_F(ClassTable, ASuperclassOrTaskClassMadeLaterIsFound)
{
    // B and W name classes that are not there yet; their records stay in the cache meanwhile.
    int32_t b = create("B", LIBkindObject);
    int32_t w = create("W", 2);
    fldvalbuf v;
    v.setChar(text("A"), 0);
    ASSERT_EQ(lib.writeClassColumn(b, LIBcolSuperclass, v), 0);
    v.setChar(text("Later"), 0);
    ASSERT_EQ(lib.writeClassColumn(w, LIBcolTaskClass, v), 0);
    crb* record = nullptr;
    ASSERT_EQ(lib.getClassRecord(b, record, false), 0);
    ASSERT_EQ(lib.getClassRecord(w, record, false), 0);
    libfile* owner = nullptr;
    int32_t number = 0;
    str255 name;
    // Both lookups fail on purpose before the classes exist. If the failure were remembered beyond
    // the creation of A and Later, the same lookups further down would fail too.
    EXPECT_FALSE(lib.getSuperclass(b, owner, number, &name));
    EXPECT_EQ(textOf(name), "A") << "a missing superclass is still named";
    EXPECT_FALSE(lib.getTaskClass(w, owner, number));
    int32_t a = create("A", LIBkindObject);
    int32_t later = create("Later", LIBkindTask);
    EXPECT_TRUE(lib.getSuperclass(b, owner, number, &name));
    EXPECT_EQ(number, a);
    EXPECT_TRUE(lib.getTaskClass(w, owner, number));
    EXPECT_EQ(number, later);
    lib.releaseClassRecord(b);
    lib.releaseClassRecord(w);
}

TEST_F(ClassTable, TaskClasses)
{
    int32_t task = create("MyTask", LIBkindTask);
    int32_t w = create("W", 2);
    int32_t other = create("NotATask", 2);
    libfile* owner = nullptr;
    int32_t number = 0;
    EXPECT_TRUE(lib.getTaskClass(task, owner, number));
    EXPECT_EQ(number, task) << "a task class is its own task class";
    fldvalbuf v;
    v.setChar(text("MyTask"), 0);
    ASSERT_EQ(lib.writeClassColumn(w, LIBcolTaskClass, v), 0);
    EXPECT_TRUE(lib.getTaskClass(w, owner, number));
    EXPECT_EQ(number, task);
    // The class named here exists, so the refusal comes from its kind and not from a missing name.
    v.setChar(text("NotATask"), 0);
    ASSERT_EQ(lib.writeClassColumn(other, LIBcolTaskClass, v), 0);
    EXPECT_FALSE(lib.getTaskClass(other, owner, number)) << "only task classes run classes";
}

TEST_F(ClassTable, HiddenSystemTablesAreRefused)
{
    int32_t st = create("#SECRET", LIBkindSystemTable);
    // 0 means nothing to refuse. A visible table and a name that does not exist both give it; only
    // the hidden flag turns the answer into an error.
    EXPECT_EQ(lib.refuseHiddenClass(text("#SECRET")), 0);
    ASSERT_EQ(lib.setClassFlags(st, LIBflagHidden), 0);
    EXPECT_EQ(lib.refuseHiddenClass(text("#SECRET")), LIBerrComposed);
    EXPECT_EQ(lib.refuseHiddenClass(text("#NONE")), 0);
}

TEST_F(ClassTable, NormalisingStoredTexts)
{
    int32_t w = create("Plain", 2);
    EXPECT_EQ(lib.normaliseClassTexts(w), 0);
    EXPECT_EQ(lib.normaliseLibraryColumns(), 0);
    str255 name;
    lib.getClassName(w, name);
    EXPECT_EQ(textOf(name), "Plain");
    // A library that was never opened answers with an error number instead of 0.
    tqappfile closed;
    EXPECT_EQ(closed.normaliseLibraryColumns(), 22278);
}
