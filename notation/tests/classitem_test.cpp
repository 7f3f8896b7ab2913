// Class items and their catalogue properties over a real library.
#include <vector>

#include "calc/constants.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/hooks.h"
#include "notation/libraryitem.h"
#include "notation/services.h"
#include "notation/tests/libfixture.h"

namespace {

// Fixture for class items made over the fixture's library `lib`. The helpers differ mainly in the
// second number of the property call: 0 reads the value, 9 assigns it and 10 asks whether it may
// be assigned. className() goes to the library instead of the item, so a test can compare what an
// item answered with what was really stored.
class ClassItems : public LibNotation {
protected:
    // The caller owns the item. It is made with a null parent and id 0, so it stands alone and
    // hangs under no group or library item.
    std::unique_ptr<notationitem> classItem(int32_t number, int kind)
    {
        return std::unique_ptr<notationitem>(APPFMTnewClassItem(ctx, lib, number, kind, nullptr, 0));
    }
    // Assigns property id: the answer as an integer (booleans give 1 for true, 0 for false).
    int32_t assign(notationitem* it, int id, fldval& value)
    {
        fldvalbuf out;
        call(it, id, 9, 0, {&value}, out);
        // A refusal may come back as a false boolean or as the number 0, and both give 0 here, so
        // the tests need not know which form a property uses. A true boolean gives 1.
        return out.type() == fftBool ? (out.getBool() == fvbYes ? 1 : 0) : out.getLong();
    }
    bool canAssign(notationitem* it, int id)
    {
        fldvalbuf out;
        ask(it, id, 10, 0, out);
        return out.getBool() == fvbYes;
    }
    std::string read(notationitem* it, int id)
    {
        fldvalbuf out;
        ask(it, id, 0, 0, out);
        return text(out);
    }
    std::string className(int32_t number)
    {
        str255 name;
        lib->getClassName(number, name);
        return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    }
};

// The steps build on each other: the class is "win" until the second assignment makes it "other",
// and the later refusal of "taken" is proved by the name still being "other".
TEST_F(ClassItems, RenameAndDescribeByKind)
{
    int32_t w = makeClass(lib, "win", 2);
    auto item = classItem(w, 2);
    auto empty = textValue(""), other = textValue("other"), described = textValue("a window");
    // An empty name is refused and the stored name stays as it was.
    EXPECT_EQ(assign(item.get(), 1, *empty), 0);
    EXPECT_EQ(className(w), "win");
    EXPECT_EQ(assign(item.get(), 1, *other), 1);
    EXPECT_EQ(read(item.get(), 1), "other");
    EXPECT_EQ(assign(item.get(), 2, *described), 1);
    EXPECT_EQ(read(item.get(), 2), "a window");
    // A name another class has: refused.
    makeClass(lib, "taken", 2);
    auto taken = textValue("taken");
    EXPECT_EQ(assign(item.get(), 1, *taken), 0);
    EXPECT_EQ(className(w), "other");

    // A system table (kind 13) cannot be renamed but can be described; the library record
    // (kind 14) neither.
    int32_t table = makeClass(lib, "#TABLE", 13);
    auto t = classItem(table, 13);
    EXPECT_FALSE(canAssign(t.get(), 1));
    EXPECT_TRUE(canAssign(t.get(), 2));
    EXPECT_EQ(assign(t.get(), 1, *other), 0);
    // The library record is reached by its fixed number and is not created first, unlike the
    // classes above.
    auto record = classItem(LIBlibraryRecord, 14);
    EXPECT_FALSE(canAssign(record.get(), 1));
    EXPECT_FALSE(canAssign(record.get(), 2));
    EXPECT_EQ(assign(record.get(), 2, *described), 0);
}

// The order matters. Properties 145 and 164 are set while the class is still visible, because once
// 144 is set to 1 all three refuse an assignment, and so do 957 and the description.
TEST_F(ClassItems, HidingIsForGoodAndFreezesTheFlags)
{
    int32_t w = makeClass(lib, "win", 2);
    auto item = classItem(w, 2);
    auto no = longValue(0), yes = longValue(1);
    fldvalbuf constant;
    ASSERT_TRUE(constant.setConstByName(internal("kComponentKind1")));
    // Assigning 0 to 144 answers 0 and leaves the class open to change, which the accepted
    // assignments after it depend on.
    EXPECT_EQ(assign(item.get(), 144, *no), 0) << "0 does not hide";
    EXPECT_EQ(assign(item.get(), 145, *yes), 1);
    EXPECT_EQ(assign(item.get(), 164, *yes), 1);
    EXPECT_EQ(assign(item.get(), 144, *yes), 1);
    EXPECT_TRUE(lib->getClassFlags(w) & LIBflagHidden);
    // Even 0 is refused for 144 now, so hiding cannot be undone through the item. The question
    // whether it can be assigned must agree with what the assignment does.
    for (int id : {144, 145, 164}) {
        EXPECT_EQ(assign(item.get(), id, *no), 0) << id;
        EXPECT_FALSE(canAssign(item.get(), id)) << id;
    }
    EXPECT_EQ(assign(item.get(), 957, constant), 0);
    // A hidden class refuses its description too (it is read-only).
    auto described = textValue("x");
    EXPECT_EQ(assign(item.get(), 2, *described), 0);
}

TEST_F(ClassItems, ComponentTypeOfAnOrdinaryLibraryIsNone)
{
    int32_t o = makeClass(lib, "obj", 11);
    // The bit is added to the flags the class already has, so the others are kept.
    ASSERT_EQ(lib->setClassFlags(o, lib->getClassFlags(o) | 0x80), 0);
    auto item = classItem(o, 11);
    // Checks that constant 1080 is known before the property is compared with it. If this fails,
    // the later mismatch comes from the constant table and not from property 957.
    EXPECT_TRUE(CALCconstExists(1080));
    fldvalbuf out;
    ask(item.get(), 957, 0, 0, out);
    bool ok = false;
    EXPECT_EQ(out.getConst(0, 0, ok), 1080) << out.type() << " " << text(out);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(canAssign(item.get(), 957));
}

// Property 1052 holds the number of the parent folder and 102 builds the path from it. With B
// under A and C under B, reading C walks C, B, A and gives ":A:B:C"; a folder without a parent
// gives just its own name, ":A".
TEST_F(ClassItems, PathAlongParentIdsAndCyclesOfFolders)
{
    int32_t a = makeClass(lib, "A", 34), b = makeClass(lib, "B", 34), c = makeClass(lib, "C", 34);
    auto ia = classItem(a, 34), ib = classItem(b, 34), ic = classItem(c, 34);
    EXPECT_EQ(read(ia.get(), 102), ":A");
    auto pa = longValue(a), pb = longValue(b), pc = longValue(c);
    EXPECT_EQ(assign(ib.get(), 1052, *pa), 1);
    EXPECT_EQ(assign(ic.get(), 1052, *pb), 1);
    EXPECT_EQ(read(ic.get(), 102), ":A:B:C");
    // A's parent C would close the circle A -> C -> B -> A: 0 is stored.
    EXPECT_EQ(assign(ia.get(), 1052, *pc), 1);
    fldvalbuf parentOfA;
    ask(ia.get(), 1052, 0, 0, parentOfA);
    // The assignment above answered 1 although the parent was not taken, so only reading 1052 back
    // shows that the circle was avoided.
    EXPECT_EQ(parentOfA.getLong(), 0);
    // With 0 stored, A is still the top of the chain, so the walk up from C ends and gives the
    // same path as before.
    EXPECT_EQ(read(ic.get(), 102), ":A:B:C");
    EXPECT_FALSE(canAssign(ia.get(), 102));
}

// Here 9 is the first number of the call, the property itself, and not the second as in assign().
// The value must be an item of a class of the same kind: a report class given to a window class is
// refused, and so is plain text.
TEST_F(ClassItems, WholeClassAssignment)
{
    int32_t w1 = makeClass(lib, "w1", 2), w2 = makeClass(lib, "w2", 2), r = makeClass(lib, "r", 3);
    auto item = classItem(w1, 2);
    auto same = itemValue(APPFMTnewClassItem(ctx, lib, w1, 2, nullptr, 0));
    auto report = itemValue(APPFMTnewClassItem(ctx, lib, r, 3, nullptr, 0));
    auto window = itemValue(APPFMTnewClassItem(ctx, lib, w2, 2, nullptr, 0));
    auto text1 = textValue("not an item");
    fldvalbuf out;
    call(item.get(), 9, 0, 0, {report.get()}, out);
    EXPECT_EQ(out.getBool(), fvbNo);
    call(item.get(), 9, 0, 0, {text1.get()}, out);
    EXPECT_EQ(out.getBool(), fvbNo);
    // A different item object for the same class is accepted, so assigning a class to itself is no
    // error.
    call(item.get(), 9, 0, 0, {same.get()}, out);
    EXPECT_EQ(out.getBool(), fvbYes);
    call(item.get(), 9, 0, 0, {window.get()}, out);
    EXPECT_EQ(out.getBool(), fvbYes);
    EXPECT_EQ(className(w1), "w1") << "the record changes, not the name";
}

// The superclass is given by name. The chain built here is c -> b -> a, and the later checks rely
// on it.
TEST_F(ClassItems, SuperclassOfAnotherKindOrInACycleIsRefused)
{
    int32_t a = makeClass(lib, "a", 2), b = makeClass(lib, "b", 2), c = makeClass(lib, "c", 2);
    makeClass(lib, "rep", 3);
    auto ia = classItem(a, 2), ib = classItem(b, 2), ic = classItem(c, 2);
    auto rep = textValue("rep"), nameA = textValue("a"), nameB = textValue("b"), nameC = textValue("c");
    auto none = textValue("");
    EXPECT_EQ(assign(ia.get(), 161, *rep), 0);
    EXPECT_EQ(read(ia.get(), 161), "") << "the old value stays";
    EXPECT_EQ(assign(ia.get(), 161, *nameA), 0) << "the class itself";
    EXPECT_EQ(assign(ib.get(), 161, *nameA), 1);
    // Assigned through 883 and read back through 161: both ids reach the same superclass.
    EXPECT_EQ(assign(ic.get(), 883, *nameB), 1);
    EXPECT_EQ(read(ic.get(), 161), "b");
    // a -> c would make c its own ancestor through b.
    EXPECT_EQ(assign(ia.get(), 161, *nameC), 0);
    // The refused assignment leaves a without a superclass, which the check of property 162 on a
    // needs further down.
    EXPECT_EQ(read(ia.get(), 161), "");
    // Property 162: the class itself or one of its superclasses.
    auto itemA = itemValue(APPFMTnewClassItem(ctx, lib, a, 2, nullptr, 0));
    fldvalbuf out;
    // c reaches a in two steps, through b, so the answer covers the whole chain and not only the
    // direct superclass.
    call(ic.get(), 162, 0, 0, {itemA.get()}, out);
    EXPECT_EQ(out.getBool(), fvbYes);
    auto itemC = itemValue(APPFMTnewClassItem(ctx, lib, c, 2, nullptr, 0));
    // The relation runs one way: a has no superclass, so c is not found above it.
    call(ia.get(), 162, 0, 0, {itemC.get()}, out);
    EXPECT_EQ(out.getBool(), fvbNo);
    // Removing the superclass is accepted.
    EXPECT_EQ(assign(ic.get(), 161, *none), 1);
    EXPECT_EQ(read(ic.get(), 161), "");
}

// Property 163 is a method that takes the name of the new class and answers an item for it; the
// new class has the asked class as its superclass.
TEST_F(ClassItems, MakingASubclassAndReadingTheCatalogue)
{
    int32_t w = makeClass(lib, "base", 2);
    auto item = classItem(w, 2);
    auto name = textValue("derived");
    fldvalbuf out;
    call(item.get(), 163, 0, 0, {name.get()}, out);
    notationitem* made = itemOf(out);
    ASSERT_NE(made, nullptr);
    // The kind is checked before the cast below, which is unchecked and valid only for a class
    // item.
    ASSERT_EQ(made->kind(), NOTkindClass);
    auto* sub = static_cast<APPFMTclassItem*>(made);
    EXPECT_EQ(className(sub->ref().number), "derived");
    EXPECT_EQ(read(made, 161), "base");
    auto empty = textValue("");
    // `out` still holds the item of "derived" from the first call, so finding no item afterwards
    // shows that the refusal replaced the old answer.
    call(item.get(), 163, 0, 0, {empty.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);

    fldvalbuf kind;
    ask(item.get(), 140, 0, 0, kind);
    bool ok = false;
    EXPECT_EQ(kind.getConstValue(0, 0, ok), 2);
    ask(item.get(), 25, 0, 0, out);
    // Property 25 answers the number of the class in the library, the same one makeClass()
    // returned.
    EXPECT_EQ(out.getLong(), w);
    ask(item.get(), 142, 0, 0, out);
    EXPECT_EQ(out.type(), fftDate);
    EXPECT_FALSE(canAssign(item.get(), 142));
    EXPECT_TRUE(canAssign(item.get(), 141));
}

TEST_F(ClassItems, NamesLongerThanTheClassTableHoldsAreRefusedNotCut)
{
    int32_t w = makeClass(lib, "base", 2);
    auto item = classItem(w, 2);
    // The two names differ only in length, 255 and 256 characters. Cut to 255, the longer one
    // would equal the shorter, so a silent cut shows up as a class found under `longest`.
    const std::string longest(255, 'n'), tooLong(256, 'n');
    auto fits = textValue(longest);
    auto over = std::make_unique<fldvalbuf>();
    over->setCharData(STRtagInternal, tooLong.data(), int32_t(tooLong.size()), 0);
    fldvalbuf out;
    // Cut to 255 the longer name would be the longest one: every refusal must come first.
    call(item.get(), 163, 0, 0, {over.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr) << "subclass";
    int32_t number = 0;
    int kind = 0;
    // Nothing may have been made under the cut name either; a missing item in the answer alone
    // would not prove that.
    EXPECT_FALSE(lib->findClassByName(internal(longest), number, kind, true, true));
    EXPECT_EQ(assign(item.get(), 1, *over), 0) << "rename";
    EXPECT_EQ(className(w), "base");

    // This comes last because it really creates the class named `longest`, which the search above
    // must not find. It also shows that exactly 255 characters are accepted.
    call(item.get(), 163, 0, 0, {fits.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(className(static_cast<APPFMTclassItem*>(itemOf(out))->ref().number), longest);
}

// The item is made before the class is deleted and outlives it, so each call has to notice that
// its class is gone.
TEST_F(ClassItems, DeletedClassAnswersOnlyWhatNeedsNoClass)
{
    int32_t w = makeClass(lib, "gone", 2);
    auto item = classItem(w, 2);
    ASSERT_EQ(lib->deleteClass(w), 0);
    fldvalbuf out;
    ask(item.get(), 0, 0, 0, out);
    EXPECT_EQ(itemOf(out), nullptr);
    EXPECT_EQ(read(item.get(), 1), "") << "goes on to the common handler";
    auto name = textValue("back");
    EXPECT_EQ(assign(item.get(), 1, *name), 0);
    EXPECT_FALSE(canAssign(item.get(), 1));
}

// A name after the class's library is answered by that library, as $cinst.$lib.$name is.
TEST_F(ClassItems, NamesAfterTheLibraryAreTheLibrarys)
{
    int32_t w = makeClass(lib, "wDesk", 2);
    auto item = classItem(w, 2);
    const std::string own(reinterpret_cast<const char*>(lib->internalName.chars()), size_t(lib->internalName.length()));
    fldvalbuf out;
    // Both names travel in one call, the library as the first number and its name as the second.
    ask(item.get(), NOTidLib, NOTidName, 0, out);
    EXPECT_EQ(text(out), own);
    std::unique_ptr<notationitem> library(NOTnewLibraryItem(ctx, lib, nullptr, 0));
    // The library alone is still the library item.
    fldvalbuf alone;
    ask(item.get(), NOTidLib, 0, 0, alone);
    notationitem* answered = itemOf(alone);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->kind(), library->kind());
    // A deleted class has no library to ask.
    ASSERT_EQ(lib->deleteClass(w), 0);
    fldvalbuf gone;
    ask(item.get(), NOTidLib, NOTidName, 0, gone);
    // Only the library's own name is ruled out; what is answered instead is left open.
    EXPECT_NE(text(gone), own);
}

TEST_F(ClassItems, ReadOnlyLibraryRefusesClassChanges)
{
    int32_t w = makeClass(lib, "win", 2);
    auto item = classItem(w, 2);
    // The class and its item are made first, while the library still accepts changes.
    lib->accessLevel = -1;
    auto name = textValue("renamed"), yes = longValue(1), parent = longValue(5);
    EXPECT_EQ(assign(item.get(), 1, *name), 0);
    EXPECT_EQ(assign(item.get(), 145, *yes), 0);
    EXPECT_EQ(assign(item.get(), 1052, *parent), 0);
    EXPECT_EQ(assign(item.get(), 143, *name), 0);
    EXPECT_EQ(className(w), "win");
    fldvalbuf out;
    call(item.get(), 163, 0, 0, {name.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    // Puts the level back so that later work on this library is not refused.
    lib->accessLevel = 0;
}

}  // namespace

namespace {

// A copy keeps the kind, record, description and superclass; a taken name or a hidden class is
// refused and nothing is made.
TEST_F(ClassItems, DuplicatingAClassCopiesItUnderTheNewName)
{
    int32_t base = makeClass(lib, "base", 11);
    int32_t shape = makeClass(lib, "shape", 11);
    str255 d;
    d.set("shapes", STRtagInternal);
    // Description and superclass are written straight into the library, so the test of the copy
    // does not depend on the item properties.
    ASSERT_EQ(lib->setClassDescription(shape, d), 0);
    fldvalbuf super;
    super.setChar(internal("base"), 0);
    ASSERT_EQ(lib->writeClassColumn(shape, LIBcolSuperclass, super), 0);
    (void)base;

    str255 name;
    name.set("box", STRtagInternal);
    CLASSREF made;
    ASSERT_EQ(NOTclassAction(NOTactionDuplicate, lib, shape, &name, 0, false, &made), 0);
    ASSERT_NE(made.number, 0);
    EXPECT_EQ(made.library, lib);
    EXPECT_EQ(className(made.number), "box");
    EXPECT_EQ(lib->getClassKind(made.number), 11);
    str255 got;
    lib->getClassDescription(made.number, got);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.chars()), size_t(got.length())), "shapes");
    fldvalbuf gotSuper;
    ASSERT_TRUE(lib->readClassColumn(made.number, LIBcolSuperclass, gotSuper));
    EXPECT_EQ(text(gotSuper), "base");
    std::string original, copy;
    ASSERT_EQ(CLASSREF::copyToHandle(CLASSREF{lib, shape}, original), 0);
    ASSERT_EQ(CLASSREF::copyToHandle(made, copy), 0);
    // The records of both classes are compared whole, since the name, kind and description are
    // kept outside this comparison and are checked on their own.
    EXPECT_EQ(copy, original);

    EXPECT_NE(NOTclassAction(NOTactionDuplicate, lib, shape, &name, 0, false, &made), 0) << "the name is taken";
    // Hiding comes after the check for a taken name, and the name changes to the unused "crate",
    // so each refusal has a single cause.
    ASSERT_EQ(lib->setClassFlags(shape, lib->getClassFlags(shape) | LIBflagHidden), 0);
    name.set("crate", STRtagInternal);
    EXPECT_NE(NOTclassAction(NOTactionDuplicate, lib, shape, &name, 0, false, &made), 0) << "hidden";
    CLASSREF found;
    EXPECT_FALSE(CLASSREF::findByName(found, name, lib, false, nullptr));
}

}  // namespace

namespace {

class ClassPaths : public LibNotation {
protected:
    // The outputs are reset before each call, so a number or kind left from an earlier path cannot
    // pass for an answer. The library is compared only when a class was found.
    bool named(const std::string& path, int32_t& number, int& kind)
    {
        libfile* library = nullptr;
        int32_t member = -1;
        number = 0;
        kind = 0;
        const bool found = NOTclassFromNotation(internal(path), &ctx, library, number, kind, member, nullptr);
        if (found)
            EXPECT_EQ(library, lib) << path;
        return found;
    }
};

TEST_F(ClassPaths, APathNamesAClassOnlyWhenItEndsAtOne)
{
    const int32_t w = makeClass(lib, "wMain", 2);
    const int32_t r = makeClass(lib, "rList", 3);
    int32_t number = 0;
    int kind = 0;
    EXPECT_TRUE(named("$libs.one.$windowclasses.wMain", number, kind));
    EXPECT_EQ(number, w);
    EXPECT_EQ(kind, 2);
    // A leading $root changes nothing: the path is followed from there to the same library.
    EXPECT_TRUE(named("$root.$libs.one.$reportclasses.rList", number, kind));
    EXPECT_EQ(number, r);
    EXPECT_EQ(kind, 3);
    // In turn: a class that does not exist, a path that goes on past the class, one that stops at
    // the library, one that ends in a method call, a bare name without its group, and an empty
    // path.
    for (const char* other : {"$libs.one.$windowclasses.wNone", "$libs.one.$windowclasses.wMain.$name", "$libs.one",
                              "$libs.one.$windowclasses.$findname('wMain')", "wMain", ""})
        EXPECT_FALSE(named(other, number, kind)) << other;
}

// The run actions go to the class action layer only for a kind they serve, as the action of that
// kind; they need no change right, so a hidden class still runs; a class that is gone says so.
TEST_F(ClassItems, RunActionsTakeTheActionOfTheClassKind)
{
    // Each row gives an action, a class kind and the action expected for it; 0 means that the kind
    // is not served. The general run action becomes a specific one, while a specific action fits
    // only its own kind: opening a task serves a task but not a window.
    static const struct {
        int action, kind, run;
    } table[] = {
        {NOTactionRun, LIBkindWindow, NOTactionTestWindow},      {NOTactionRun, LIBkindRemoteForm, NOTactionTestWindow},
        {NOTactionRun, LIBkindReport, NOTactionPrintReport},     {NOTactionRun, LIBkindSearch, NOTactionSearchClass},
        {NOTactionRun, LIBkindToolbar, NOTactionInstallToolbar}, {NOTactionRun, LIBkindMenu, NOTactionInstallMenu},
        {NOTactionRun, LIBkindTask, NOTactionOpenTask},          {NOTactionRun, LIBkindFile, 0},
        {NOTactionOpenTask, LIBkindTask, NOTactionOpenTask},     {NOTactionOpenTask, LIBkindWindow, 0},
        {NOTactionPrintReport, LIBkindWindow, 0},                {NOTactionRename, LIBkindWindow, 0},
    };
    for (const auto& t : table)
        EXPECT_EQ(NOTrunActionOf(t.action, t.kind), t.run) << t.action << " on kind " << t.kind;

    const int32_t task = makeClass(lib, "tRun", LIBkindTask);
    const int32_t window = makeClass(lib, "wRun", LIBkindWindow);
    // Starts from the current table and replaces only classAction, so the other services stay as
    // they are.
    NOTservices s = NOTserviceTable();
    s.classAction = nullptr;
    NOTsetServices(s);
    EXPECT_EQ(NOTclassAction(NOTactionRun, lib, task, nullptr, 0, false, nullptr), 1)
        << "without the layer that runs classes nothing runs";
    // Static, so the lambda can reach it without capturing anything. It therefore outlives the
    // test and is cleared before use.
    static std::vector<int> asked;
    asked.clear();
    s.classAction = [](int action, tqappfile*, int32_t, const strxxx*, int, bool, tqappfile*&, int32_t&) {
        asked.push_back(action);
        return 0;
    };
    NOTsetServices(s);
    ASSERT_EQ(lib->setClassFlags(task, lib->getClassFlags(task) | LIBflagHidden), 0);
    EXPECT_EQ(NOTclassAction(NOTactionRun, lib, task, nullptr, 0, false, nullptr), 0);
    // Answers 0 like a success, but the list compared below shows that the class action layer was
    // not asked.
    EXPECT_EQ(NOTclassAction(NOTactionPrintReport, lib, window, nullptr, 0, false, nullptr), 0) << "not a report";
    EXPECT_EQ(NOTclassAction(NOTactionRun, lib, window, nullptr, 0, false, nullptr), 0);
    // Three calls answered 0 but only two were passed on, each already turned into the action of
    // its kind: the task is opened and the window tested.
    EXPECT_EQ(asked, (std::vector<int>{NOTactionOpenTask, NOTactionTestWindow}));
    // No class has this number, so the answer is 230, and the unchanged count below shows that the
    // layer was not reached.
    EXPECT_EQ(NOTclassAction(NOTactionRun, lib, window + 100, nullptr, 0, false, nullptr), 230);
    EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
