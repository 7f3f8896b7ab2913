// The stored form of table and object instances: round trips, the temporary table form, rows
// that name no class, whole class records (only from the process itself), damaged and hostile
// bytes, and the helpers around instance names.
#include <memory>
#include <string>

#include "core/locale.h"
#include "core/threadrec.h"
#include "library/instbinary.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/tests/instsupport.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

// A stored row made by hand: column 1 a text, column 4 the next row (taken over), column 5 a
// number.
crb* rowNamed(const std::string& name, crb* next = nullptr, int flags = -1)
{
    int error = 0;
    auto* row = new crb(error);
    // The row is given its five columns first, so the class name, next row and flags below all
    // have a place to go.
    row->growColumns(5);
    row->getFieldVal(INSTrowClass, true)->setChar(text(name), 0);
    // The nested row belongs to the new one from here on. A chain is therefore built from the
    // innermost row outwards, and a caller must not delete a row it has passed as next.
    if (next)
        row->getFieldVal(INSTrowNext, true)->setCrb(next, true);
    // The default of -1 leaves column 5 unwritten, so a row without flags can be told apart from
    // one that stores 0.
    if (flags >= 0)
        row->getFieldVal(INSTrowFlags, true)->setLong(flags);
    return row;
}

// Takes over the row and returns its packed bytes. The string copies them before the unique_ptr
// deletes the row, so a call such as bytesOf(rowNamed(...)) leaves nothing to free.
std::string bytesOf(crb* row)
{
    std::unique_ptr<crb> owned(row);
    owned->packRow(false, true);
    return std::string(reinterpret_cast<const char*>(owned->rowBytes()), size_t(owned->packedLength()));
}

// The defaults are the strictest ordinary case: errors are reported, the bytes count as coming
// from outside, and no target waits for a name. Tests may leave the returned instance open,
// because TearDown closes instances.
appinst* read(const std::string& bytes, bool report = true, INSTsource source = INSTsource::outside,
              fldval* target = nullptr)
{
    return INSTfromBinary(target, reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size()), report,
                          source);
}

// The instance is itself the first level, so a class without superclass levels counts 1 and a null
// pointer counts 0.
int levels(const appinst* instance)
{
    int n = 0;
    for (const instlevel* l = instance; l; l = l->next.get())
        ++n;
    return n;
}

// Code and message are fetched together. The error stays on the thread between calls, so a test
// that expects a certain code, or none, calls clearError first.
std::pair<int32_t, std::string> threadError()
{
    int32_t code = 0;
    str255 message;
    RTgetErrCode(code, message);
    return {code, textOf(message)};
}

// Stored rows name classes through the chain of open libraries: the classes live in a library
// opened into it.
class StoredForm : public InstanceTest {
protected:
    // The library file has to exist before it can be opened into the chain, and the base fixture
    // has to be ready before either. The assertions stop a test here, since every helper below
    // uses chained without a check.
    void SetUp() override
    {
        InstanceTest::SetUp();
        makeLibrary("STORED.LBS");
        LIBopenOptions options;
        str255 file = osText(path("STORED.LBS"));
        ASSERT_EQ(APPopenLibrary(chained, file, FILEfolder(), options), 0);
        ASSERT_NE(chained, nullptr);
    }
    // Instances go before the libraries: their levels hold a CLASSREF that points into an open
    // library. The base fixture is taken down last.
    void TearDown() override
    {
        INSTcloseMatching(false, false, false, INSTcloseFilter{});
        APPcloseAllLibraries(true, true);
        InstanceTest::TearDown();
    }
    // The superclass is stored as plain text in the class's column, without the library prefix
    // that full() adds. An empty super leaves the column unwritten.
    int32_t makeClass(const std::string& name, int kind, const std::string& super = "")
    {
        int32_t number = 0;
        EXPECT_EQ(chained->createClass(text(name), kind, number), 0);
        if (!super.empty()) {
            fldvalbuf v;
            v.setChar(text(super), 0);
            EXPECT_EQ(chained->writeClassColumn(number, LIBcolSuperclass, v), 0);
        }
        return number;
    }
    // An empty name is passed on as a null pointer, not as an empty string. Kind 0 means the kind
    // that the library has on record for the class.
    appinst* make(int32_t number, const std::string& name, int kind = 0)
    {
        CLASSREF r{chained, number};
        str255 n = text(name);
        return new appinst(&r, name.empty() ? nullptr : &n, kind ? kind : chained->getClassKind(number), nullptr);
    }
    // A null level, or one without a class, gives the empty string, so the superclass levels of
    // two instances can be compared without testing for their presence first.
    std::string className(const instlevel* level)
    {
        str255 n;
        if (level && level->hasClass())
            chained->getClassName(level->cls.number, n);
        return textOf(n);
    }
    // Stored rows carry class names in this form: the library's internal name, a dot, then the
    // class.
    std::string full(const std::string& cls) { return textOf(chained->internalName) + "." + cls; }
    void clearError() { RTsetErrCode(0, nullptr); }

    // Filled in by APPopenLibrary. INSTfromBinary is not handed this pointer; it has to find the
    // library by the name in the row.
    tqappfile* chained = nullptr;
};

}  // namespace

// Runs the same round trip for both kinds that have a stored form. Each class has one superclass,
// so the original and the copy must both show two levels.
TEST_F(StoredForm, ObjectAndTableInstancesComeBackWithTheirLevels)
{
    makeClass("Base", INSTkindObject);
    int32_t obj = makeClass("Obj", INSTkindObject, "Base");
    makeClass("TBase", INSTkindTable);
    int32_t tab = makeClass("Tab", INSTkindTable, "TBase");
    for (int32_t number : {obj, tab}) {
        appinst* original = make(number, "");
        ASSERT_EQ(levels(original), 2);
        std::string bytes;
        // With false the bytes name the classes and do not carry their records, so reading them
        // back depends on the library still being open.
        INSTtoBinary(*original, false, bytes);
        appinst* back = read(bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->kind, original->kind);
        EXPECT_EQ(back->cls.number, number);
        EXPECT_EQ(className(back->next.get()), className(original->next.get()));
        EXPECT_EQ(levels(back), 2);
        EXPECT_TRUE(back->flags & INSTready) << "made from a stored form: ready without construct";
        EXPECT_NE(back, original);
    }
}

// Three ways to fail with the same code: the class is unknown, the name is empty, or the class
// exists but is a window. In each case the caller gets null and learns the reason from the
// thread's error, provided it asked for a report.
TEST_F(StoredForm, AStoredClassThatIsNotThereGivesNoInstanceAnd25215WithItsName)
{
    clearError();
    EXPECT_EQ(read(bytesOf(rowNamed(full("Gone")))), nullptr);
    auto [code, message] = threadError();
    EXPECT_EQ(code, INSTerrStoredClass);
    EXPECT_NE(message.find("Gone"), std::string::npos) << message;

    // No name at all: "???"; without the report flag nothing is set.
    clearError();
    EXPECT_EQ(read(bytesOf(rowNamed("")), true), nullptr);
    EXPECT_NE(threadError().second.find("???"), std::string::npos);
    clearError();
    EXPECT_EQ(read(bytesOf(rowNamed(full("Gone"))), false), nullptr);
    EXPECT_EQ(threadError().first, 0);

    // A class of another kind makes no instance either.
    makeClass("Win", INSTkindWindow);
    EXPECT_EQ(read(bytesOf(rowNamed(full("Win")))), nullptr);
    EXPECT_EQ(threadError().first, INSTerrStoredClass);
}

TEST_F(StoredForm, AnEmptyNextRowGivesNoSuperclassLevels)
{
    makeClass("Base", INSTkindObject);
    makeClass("Obj", INSTkindObject, "Base");
    // A single row with no next row. The levels are made from the rows, not from the class's
    // superclass column, so Base is not added and the count is 1 where a normal instance of Obj
    // has 2.
    appinst* back = read(bytesOf(rowNamed(full("Obj"))));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(levels(back), 1) << "the class has a superclass, the row names none";
}

TEST_F(StoredForm, SuperclassRowsAreCheckedLikeTheClassChain)
{
    makeClass("A", INSTkindObject);
    makeClass("B", INSTkindObject);
    makeClass("W", INSTkindWindow);
    struct {
        const char* next;
        int levels;
        int error;
    } cases[] = {
        {"B", 2, 0},                       // any object class may be stored as the superclass
        {"W", 1, INSTerrNoSuperclass},     // of another kind
        {"Nope", 1, INSTerrNoSuperclass},  // not there
        {"A", 1, 0},                       // the class itself: a loop ends the chain
    };
    // The outer row always names A, and the inner row is its stored superclass. A bad superclass
    // shortens the chain and may set an error, but the instance of A is still made.
    for (auto& c : cases) {
        clearError();
        appinst* back = read(bytesOf(rowNamed(full("A"), rowNamed(full(c.next)))));
        ASSERT_NE(back, nullptr) << c.next;
        EXPECT_EQ(levels(back), c.levels) << c.next;
        EXPECT_EQ(threadError().first, c.error) << c.next;
    }
}

TEST_F(StoredForm, DeeplyNestedRowsAreCutAtTheLevelLimit)
{
    // Two classes that name each other stored 200 times over: the loop test and the depth limit
    // both hold; nothing recurses.
    makeClass("A", INSTkindObject);
    makeClass("B", INSTkindObject);
    crb* row = nullptr;
    // Even i wraps A and odd i wraps B, so the last pass (i = 199) leaves B outermost. Under the
    // row for A the chain reads A, B, A and so on; the third row repeats a class already present,
    // which ends the chain at two levels.
    for (int i = 0; i < 200; ++i)
        row = rowNamed(full(i % 2 ? "B" : "A"), row);
    appinst* back = read(bytesOf(rowNamed(full("A"), row)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(levels(back), 2);

    // Forty distinct classes stored as one chain: the reader stops at its level limit.
    row = nullptr;
    // Counting down makes C1 the outermost row, so the chain reads A, C1, C2 up to C40. These 41
    // classes are all different, so the loop test has nothing to catch and the level limit alone
    // decides the count, which includes the instance itself.
    for (int i = 40; i >= 1; --i) {
        makeClass("C" + std::to_string(i), INSTkindObject);
        row = rowNamed(full("C" + std::to_string(i)), row);
    }
    back = read(bytesOf(rowNamed(full("A"), row)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(levels(back), INSTmaxStoredLevels);
}

TEST_F(StoredForm, TheTemporaryTableClassTravelsByTheLibrarysName)
{
    CLASSREF temp;
    ASSERT_EQ(INSTtemporaryTableClass(chained, temp), 0);
    // The temporary class has a number from the cache-only range, so the stored form cannot rely
    // on the number and uses a name instead.
    EXPECT_TRUE(tqappfile::isCacheOnlyNumber(temp.number));
    CLASSREF again;
    ASSERT_EQ(INSTtemporaryTableClass(chained, again), 0);
    EXPECT_EQ(again.number, temp.number) << "made once per library";

    appinst* table = new appinst(&temp, nullptr, INSTkindTable, nullptr);
    // INSTtoRow hands over a new row that the caller must free, hence the unique_ptr.
    std::unique_ptr<crb> row(INSTtoRow(*table, false));
    str255 name;
    row->getFieldVal(INSTrowClass, false)->getChar(name);
    EXPECT_EQ(textOf(name), full("#TEMPTABLE"));
    std::string bytes;
    INSTtoBinary(*table, false, bytes);
    appinst* back = read(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kind, INSTkindTable);
    EXPECT_EQ(back->cls.number, temp.number);

    // The class part ignores case, but the whole form must fit: a known library, a dot as the
    // separator, and nothing after the word. A slash, a missing or empty library name, or one
    // extra letter makes the parse fail.
    struct {
        std::string text;
        bool parses;
    } cases[] = {
        {full("#TEMPTABLE"), true},   {full("#temptable"), true},
        {"NOLIB.#TEMPTABLE", false},  {textOf(chained->internalName) + "/#TEMPTABLE", false},
        {"#TEMPTABLE", false},        {".#TEMPTABLE", false},
        {full("#TEMPTABLEX"), false},
    };
    for (auto& c : cases) {
        CLASSREF out;
        int kind = 0;
        EXPECT_EQ(INSTparseClassName(text(c.text), out, kind), c.parses) << c.text;
        if (c.parses) {
            EXPECT_EQ(kind, INSTkindTable);
            EXPECT_EQ(out.number, temp.number);
        }
    }
}

TEST_F(StoredForm, AWholeClassRecordIsTakenOnlyFromTheProcessItself)
{
    int32_t obj = makeClass("Obj", INSTkindObject);
    appinst* original = make(obj, "");
    std::string bytes;
    // With true the bytes carry the class's whole record. That lets a reader build a class from
    // them, which is why the source argument decides whether they are accepted.
    INSTtoBinary(*original, true, bytes);

    // From a file or the network: refused as an unknown class, nothing is registered.
    clearError();
    EXPECT_EQ(read(bytes, true, INSTsource::outside), nullptr);
    EXPECT_EQ(threadError().first, INSTerrStoredClass);

    // From the process: a class that lives only in the cache, gone with the instance.
    current = nullptr;
    appinst* back = read(bytes, true, INSTsource::trusted);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kind, INSTkindObject);
    EXPECT_TRUE(tqappfile::isCacheOnlyNumber(back->cls.number));
    // The number is copied before close, because the instance must not be read afterwards and the
    // test still needs the number to ask for the class.
    const int32_t cached = back->cls.number;
    EXPECT_EQ(chained->getClassKind(cached), INSTkindObject);
    back->close(false);
    EXPECT_NE(chained->getClassKind(cached), INSTkindObject) << "the temporary class went with its instance";

    // A whole record of another kind is refused even so.
    int32_t win = makeClass("Win", INSTkindWindow);
    // The source is accepted here, so a refusal can only come from the kind: a window has no place
    // in a form meant for objects and tables.
    appinst* window = make(win, "w");
    INSTtoBinary(*window, true, bytes);
    EXPECT_EQ(read(bytes, true, INSTsource::trusted), nullptr);
}

TEST_F(StoredForm, ColumnFiveHandsTheNameToTheTarget)
{
    makeClass("Obj", INSTkindObject);
    fldvalbuf target;
    // Flag value 1 sets bit 0. Together with a target this means that the class name is delivered
    // as text and no instance is made, so null is the successful result here.
    EXPECT_EQ(read(bytesOf(rowNamed(full("Obj"), nullptr, 1)), true, INSTsource::outside, &target), nullptr);
    str255 name;
    target.getChar(name);
    EXPECT_EQ(textOf(name), full("Obj"));
    // Without a target, or without bit 0, an instance is made.
    EXPECT_NE(read(bytesOf(rowNamed(full("Obj"), nullptr, 1))), nullptr);
    // Flag value 2 has bit 0 clear, so the target is not used and an instance comes back although
    // a target was given.
    EXPECT_NE(read(bytesOf(rowNamed(full("Obj"), nullptr, 2)), true, INSTsource::outside, &target), nullptr);
}

TEST_F(StoredForm, DamagedBytesNeverEndTheProcess)
{
    makeClass("Base", INSTkindObject);
    int32_t obj = makeClass("Obj", INSTkindObject, "Base");
    appinst* original = make(obj, "");
    std::string good;
    INSTtoBinary(*original, false, good);
    // The lengths are written out because several inputs contain zero bytes, at which a plain C
    // string would stop.
    std::vector<std::string> damaged = {"", std::string(1, '\0'), std::string("\xff\xff\xff\xff", 4),
                                        std::string(300, '\x9f'), std::string("\x00\x8f\xff\xff\xff\x7f", 6)};
    // Takes every proper prefix of a sound form, from one byte up to one byte short of the whole.
    for (size_t cut = 1; cut < good.size(); ++cut)
        damaged.push_back(good.substr(0, cut));
    for (size_t at = 0; at < good.size(); ++at) {
        std::string flipped = good;
        // The mask is not zero, so the byte is certain to change. One copy is made for each
        // position, with a single changed byte in it.
        flipped[at] = char(flipped[at] ^ 0x5A);
        damaged.push_back(flipped);
    }
    for (const std::string& bytes : damaged) {
        clearError();
        appinst* made = read(bytes);
        // A changed byte need not spoil the row, so both outcomes are allowed. What must hold is
        // that an instance has one of the two permitted kinds, and that a null result comes with
        // the stored class error.
        if (made)
            EXPECT_TRUE(made->kind == INSTkindObject || made->kind == INSTkindTable);
        else
            EXPECT_EQ(threadError().first, INSTerrStoredClass);
    }
    // A null pointer gives no instance even when the length claims ten bytes.
    EXPECT_EQ(INSTfromBinary(nullptr, nullptr, 10, false), nullptr);
}

TEST_F(StoredForm, InstanceNamesSplitAtTheLastSingleSlash)
{
    struct {
        const char* in;
        const char* text;
        const char* name;
    } cases[] = {
        {"Win/Main", "Win", "Main"}, {" lib.Win / Main ", "lib.Win", "Main"},
        {"a/b/c", "a/b", "c"},       {"Win", "Win", ""},
        {"Win//x", "Win//x", ""},    {"Win/", "Win", ""},
    };
    for (auto& c : cases) {
        // The name starts as "old" so that inputs without a usable slash, such as "Win" or
        // "Win//x", show that it is emptied and not left as it was. Blanks around both parts are
        // trimmed.
        str255 t = text(c.in), name = text("old");
        INSTsplitInstanceName(t, name);
        EXPECT_EQ(textOf(t), c.text) << c.in;
        EXPECT_EQ(textOf(name), c.name) << c.in;
    }
    str255 t = text("inst");
    // Each number is added behind an underscore and keeps its sign.
    INSTappendNumbers(3, -4, t);
    EXPECT_EQ(textOf(t), "inst_3_-4");
}
