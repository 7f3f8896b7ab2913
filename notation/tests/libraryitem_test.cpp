// The root item and its groups, and library items with their class groups, over real libraries.
#include <algorithm>

#include "core/threadrec.h"
#include "library/classformat.h"
#include "library/errnums.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "notation/tests/libfixture.h"
#include "notation/variableitem.h"

namespace {

// Drives notation items by numeric ids and checks the value each call leaves: an item, a yes or
// no, a text or a number. One group of tests starts from the root and its groups, the other from a
// library item, and both use the open library and the context of the base fixture. Walks feed each
// result back as the parameter of the next call until no item comes out. Several tests close a
// library while an item for it is still held, because items outlive their libraries and have to
// notice the closing themselves. Where a test replaces services, the base fixture puts them back.
class RootGroups : public LibNotation {
protected:
    // root.$libs.<m2> with parameters.
    std::unique_ptr<notationitem> libs() { return std::unique_ptr<notationitem>(NOTnewPlainItem(68, NOTnewItem())); }
    std::string libraryName(fldval& v)
    {
        // The kind is checked before the cast, since only a library item may be read as one. An
        // item whose library has closed gives a null library, which is told apart from no item at
        // all.
        notationitem* it = itemOf(v);
        if (!it || it->kind() != NOTkindLibrary)
            return "(none)";
        tqappfile* l = static_cast<libraryitem*>(it)->library();
        return l ? std::string(reinterpret_cast<const char*>(l->internalName.chars()), size_t(l->internalName.length()))
                 : "(closed)";
    }
};

TEST_F(RootGroups, LibrariesAreFoundWalkedAndAnEndedWalkAnswersEmpty)
{
    tqappfile* two = openLibrary("two.lbs");
    ASSERT_NE(two, nullptr);
    auto group = libs();
    fldvalbuf out;
    // The file is two.lbs, so the upper case name matches neither the file name nor the internal
    // name exactly.
    auto name = textValue("TWO");
    call(group.get(), 40, 0, 0, {name.get()}, out);
    EXPECT_EQ(libraryName(out), "two") << "found by internal name, case ignored";
    // The member's path is root.group.member.
    notationitem* member = itemOf(out);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(member->parent(), nullptr);
    EXPECT_EQ(member->parent()->id(), 68);
    auto missing = textValue("three");
    call(group.get(), 40, 0, 0, {missing.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);

    std::vector<std::string> walked;
    fldvalbuf at;
    ask(group.get(), 42, 0, 0, at);
    // The guard ends the loop after ten steps, so a walk that kept answering the same member would
    // fail the comparison below instead of hanging.
    for (int guard = 0; itemOf(at) && guard < 10; ++guard) {
        walked.push_back(libraryName(at));
        auto current = std::make_unique<fldvalbuf>();
        // The current member moves to a value of its own, because the call writes its result into
        // the value that held it. Passing the same value as parameter and result would mix the
        // two.
        current->take(at);
        call(group.get(), 47, 0, 0, {current.get()}, at);
    }
    // The library opened by SetUp comes first and the one opened here second.
    EXPECT_EQ(walked, (std::vector<std::string>{"one", "two"}));

    // Next after a library that closed meanwhile: nothing.
    call(group.get(), 40, 0, 0, {name.get()}, out);
    // The item is kept in its own value before the library closes, so that the same item can serve
    // as the starting point of the next step and be read afterwards.
    auto closedMember = std::make_unique<fldvalbuf>();
    closedMember->take(out);
    ASSERT_TRUE(APPcloseLibrary(two, false));
    call(group.get(), 47, 0, 0, {closedMember.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    fldvalbuf named;
    // The item is still a valid object here; only its library is gone. The name therefore has to
    // be asked through the item, not through the pointer two.
    ask(itemOf(*closedMember), 1, 0, 0, named);
    EXPECT_EQ(text(named), "") << "a closed library reads empty";
}

TEST_F(RootGroups, OpeningAnOpenLibraryLeavesItsErrorAndAnswersEmpty)
{
    // SetUp has already opened one.lbs, and that is the library this test tries to open a second
    // time.
    auto group = libs();
    // #1 takes the error number, #S1 (64) its text.
    auto file = textValue(path("one.lbs"));
    auto flag = longValue(0);
    auto none = textValue("");
    auto errorVar = itemValue(NOTnewVariableItem(ctx, REFkindHash, 1, nullptr, 0));
    auto textVar = itemValue(NOTnewVariableItem(ctx, REFkindHash, 64, nullptr, 0));
    fldvalbuf out;
    // The last two parameters are references to variables. The call stores the error in them, and
    // the test reads them back through their items, while the result itself only shows that no
    // library was opened.
    call(group.get(), 44, 0, 0, {file.get(), flag.get(), none.get(), none.get(), errorVar.get(), textVar.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    fldvalbuf error, errorText;
    ask(itemOf(*errorVar), 0, 0, 0, error);
    EXPECT_EQ(error.getLong(), LIBerrOpenInteractive);
    ask(itemOf(*textVar), 0, 0, 0, errorText);
    EXPECT_NE(text(errorText), "");

    // Without a file name: 1657.
    call(group.get(), 44, 0, 0, {none.get(), flag.get(), none.get(), none.get(), errorVar.get()}, out);
    // The variable still held the error of the first call, so this also shows that the second
    // failure overwrote it.
    ask(itemOf(*errorVar), 0, 0, 0, error);
    EXPECT_EQ(error.getLong(), NOTerrCannotOpenHere);
    // Asked whether 44 adds: 1; 45 and 46 do not.
    ask(group.get(), 44, 11, 0, out);
    EXPECT_EQ(out.getLong(), 1);
    ask(group.get(), 45, 11, 0, out);
    EXPECT_EQ(out.getLong(), 0);
}

TEST_F(RootGroups, ThreeBangsOpenWithoutTheStartupTask)
{
    // A new library gets its start-up task; opening it starts that task unless "!!!" comes first.
    tqappfile* made = openLibrary("started.lbs");
    // The library is made and closed first, because a library that is already open cannot be
    // opened through the group.
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(APPcloseLibrary(made, false));
    auto group = libs();
    auto none = textValue("");
    auto flag = longValue(0);
    fldvalbuf out;
    auto quiet = textValue("!!!" + path("started.lbs"));
    call(group.get(), 44, 0, 0, {quiet.get(), flag.get(), none.get(), none.get()}, out);
    ASSERT_EQ(libraryName(out), "started");
    // The list is filled by the entry the fixture put into the library services. Being empty here,
    // it also shows that creating the library through the fixture recorded no task.
    EXPECT_TRUE(startupTasksOpened.empty());
    // Removing it through the group closes it.
    auto member = std::make_unique<fldvalbuf>();
    member->take(out);
    // The library has to be closed again before the second opening, which would otherwise fail as
    // a library already open.
    call(group.get(), 49, 0, 0, {member.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    auto loud = textValue(path("started.lbs"));
    call(group.get(), 44, 0, 0, {loud.get(), flag.get(), none.get(), none.get()}, out);
    ASSERT_EQ(libraryName(out), "started");
    // Exactly one entry: the opening without the prefix added it and the quiet one added none.
    EXPECT_EQ(startupTasksOpened.size(), 1u);
}

TEST_F(RootGroups, LibraryWithPasswordsNeedsOneThroughTheGroup)
{
    // The password is set while the library is open and takes effect on the next opening, so the
    // library is closed before the group is asked to open it.
    ASSERT_EQ(lib->setPasswordName(1, internal("SECRET")), 0);
    ASSERT_TRUE(APPcloseLibrary(lib, false));
    auto group = libs();
    auto file = textValue(path("one.lbs"));
    auto flag = longValue(0);
    auto none = textValue("");
    auto wrong = textValue("guess");
    // Two blanks before and one after the password, so trimming is needed on both sides for it to
    // match.
    auto right = textValue("  SECRET ");
    auto errorVar = itemValue(NOTnewVariableItem(ctx, REFkindHash, 2, nullptr, 0));
    fldvalbuf out, error;
    // The wrong password is tried first. A refused opening must leave the library closed, or the
    // right password would then meet a library already open.
    call(group.get(), 44, 0, 0, {file.get(), flag.get(), none.get(), wrong.get(), errorVar.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    ask(itemOf(*errorVar), 0, 0, 0, error);
    EXPECT_EQ(error.getLong(), LIBerrPassword);
    call(group.get(), 44, 0, 0, {file.get(), flag.get(), none.get(), right.get(), errorVar.get()}, out);
    EXPECT_EQ(libraryName(out), "one") << "the password is trimmed of blanks";
    // The pointer has referred to a closed library since the close above. The library reopened
    // through the group is another opening, which TearDown closes along with all the others.
    lib = nullptr;
}

TEST_F(RootGroups, RootChildrenOfTheCurrentObjects)
{
    int32_t cls = makeClass(lib, "w", 2);
    RECREF classCtx;
    // The context names a class as well as a library, so the root can answer both the current
    // library and the current class from it.
    classCtx.initLibClass(lib, cls);
    std::unique_ptr<notationitem> root(NOTnewItem());
    std::unique_ptr<notationitem> clib(root->createChild(classCtx, 64, true));
    ASSERT_NE(clib, nullptr);
    EXPECT_EQ(clib->kind(), NOTkindLibrary);
    // The root belongs to its own unique_ptr and is used for several children. Each child is
    // detached before it is destroyed, so that it does not take the shared parent with it.
    clib->setParent(nullptr, false);
    notationitem* cclass = root->createChild(classCtx, 63, true);
    ASSERT_NE(cclass, nullptr);
    EXPECT_EQ(cclass->kind(), NOTkindClass);
    EXPECT_EQ(static_cast<APPFMTclassItem*>(cclass)->ref().number, cls);
    cclass->setParent(nullptr, false);
    delete cclass;

    // The current window comes from the window layer: a remote form item when the running
    // instance is a remote form.
    NOTservices s = NOTserviceTable();
    // The replacement answers a single id and gives null for the rest. The item it returns has no
    // parent; the check below shows that createChild hangs it under the root.
    s.rootChild = [](int id, const RECREF&) -> notationitem* {
        return id == 66 ? new notationitem(91, nullptr, 0) : nullptr;
    };
    NOTsetServices(s);
    notationitem* window = root->createChild(classCtx, 66, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->kind(), 91);
    EXPECT_EQ(window->parent(), root.get());
    window->setParent(nullptr, false);
    delete window;

    // The design environment's service item only for the design environment's own code.
    notationitem* design = root->createChild(classCtx, 75, true);
    EXPECT_EQ(design, nullptr);
    LIBservices l = LIBserviceTable();
    // Two things change before the second try: the library layer now reports the design task, and
    // the notation layer gets a root child for id 75.
    l.isDesignTask = [] { return true; };
    LIBsetServices(l);
    s.rootChild = [](int id, const RECREF&) -> notationitem* {
        return id == 75 ? new notationitem(77, nullptr, 75) : nullptr;
    };
    // The variable s is only a copy of the table, so the changed entry counts once the table is
    // set again.
    NOTsetServices(s);
    design = root->createChild(classCtx, 75, true);
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->kind(), 77);
    design->setParent(nullptr, false);
    delete design;
}

TEST_F(RootGroups, SystemItemsHangUnderTheRootsChild74)
{
    // This context hides the fixture's own and is never given a library, so the system items are
    // made without one.
    RECREF ctx;
    std::unique_ptr<notationitem> root(NOTnewItem());
    std::unique_ptr<notationitem> prefs(root->createChild(ctx, 74, true));
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->kind(), NOTkindSystem);
    EXPECT_EQ(prefs->parent(), root.get());
    prefs->setParent(nullptr, false);

    // Without a parent the item is made under a new root's child 74, so that its path reads
    // root.74.item; with one it hangs there.
    std::unique_ptr<notationitem> docks(NOTnewSystemItem(ctx, nullptr, 653));
    EXPECT_EQ(docks->kind(), NOTkindSystem);
    EXPECT_EQ(docks->id(), 653);
    ASSERT_NE(docks->parent(), nullptr);
    EXPECT_EQ(docks->parent()->kind(), NOTkindSystem);
    EXPECT_EQ(docks->parent()->id(), 74);
    ASSERT_NE(docks->parent()->parent(), nullptr);
    EXPECT_EQ(docks->parent()->parent()->kind(), NOTkindRoot);
    // Ownership of the whole chain passes to the new item: docks gives up its pointer, and the
    // chain from 654 up to the root is then held by under alone.
    std::unique_ptr<notationitem> under(NOTnewSystemItem(ctx, docks.release(), 654));
    EXPECT_EQ(under->parent()->id(), 653);
}

TEST_F(RootGroups, HashVariablesRunFromOneThroughTheUserDefinedOnes)
{
    std::unique_ptr<notationitem> group(NOTnewPlainItem(71, NOTnewItem()));
    fldvalbuf out;
    ask(group.get(), 42, 0, 0, out);
    notationitem* first = itemOf(out);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->kind(), NOTkindVariable);
    EXPECT_EQ(static_cast<variableitem*>(first)->number(), 1);
    EXPECT_EQ(static_cast<variableitem*>(first)->variableKind(), REFkindConstant);
    // By number: a built-in one, flagged by value; a number that is none gives nothing.
    auto one = longValue(1);
    call(group.get(), 41, 0, 0, {one.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    // The flag tells that the member was reached by its value, here a number.
    EXPECT_TRUE(itemOf(out)->byValue());
    auto far = longValue(30000);
    call(group.get(), 41, 0, 0, {far.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    // The walk ascends and ends.
    ask(group.get(), 42, 0, 0, out);
    // Starting last at 0 makes the first comparison require a number of at least 1. The count is
    // limited to 3000, so a walk that never ends still stops.
    int last = 0, count = 0;
    bool ascending = true;
    for (; itemOf(out) && count < 3000; ++count) {
        int n = static_cast<variableitem*>(itemOf(out))->number();
        // One step that repeats a number or goes back turns the flag off for good, so a single
        // check after the loop covers the entire walk.
        ascending = ascending && n > last;
        last = n;
        auto current = std::make_unique<fldvalbuf>();
        current->take(out);
        call(group.get(), 47, 0, 0, {current.get()}, out);
    }
    EXPECT_TRUE(ascending);
    EXPECT_LE(last, 1767) << "no user-defined hash variables here";
    EXPECT_GT(count, 2);
}

// ---- library items --------------------------------------------------------------------------

class LibraryItems : public LibNotation {
protected:
    // Without an argument the item stands for the fixture's library. It has no parent, so it is
    // not reached by a path from the root.
    std::unique_ptr<notationitem> item(tqappfile* l = nullptr)
    {
        return std::unique_ptr<notationitem>(NOTnewLibraryItem(ctx, l ? l : lib, nullptr, 0));
    }
    // Gives the answer of the assignment, true when the item accepted the value. It does not show
    // what was stored, so tests that care read the property back with ask.
    bool assign(notationitem* it, int id, fldval& value)
    {
        fldvalbuf out;
        call(it, id, 9, 0, {&value}, out);
        return out.getBool() == fvbYes;
    }
};

TEST_F(LibraryItems, PrivateFlagCannotBeCleared)
{
    auto it = item();
    fldvalbuf out;
    auto no = longValue(0), yes = longValue(1);
    // Clearing is refused even before the flag was ever set. After the one successful setting,
    // both values are refused and the flag stays on.
    EXPECT_FALSE(assign(it.get(), 100, *no));
    EXPECT_TRUE(assign(it.get(), 100, *yes));
    ask(it.get(), 100, 0, 0, out);
    EXPECT_EQ(out.getBool(), fvbYes);
    EXPECT_FALSE(assign(it.get(), 100, *no));
    EXPECT_FALSE(assign(it.get(), 100, *yes)) << "already private";
    ask(it.get(), 100, 0, 0, out);
    EXPECT_EQ(out.getBool(), fvbYes);
}

TEST_F(LibraryItems, FileGrowsOnlyAboveItsSizeAndBelowTheLimit)
{
    auto it = item();
    fldvalbuf out;
    ask(it.get(), 180, 0, 0, out);
    int32_t size = out.getLong();
    ASSERT_GT(size, 0);
    // The sum at the end of the test depends on this: only when the present size is whole blocks
    // does the rounding concern the added bytes alone.
    EXPECT_EQ(size % 512, 0);
    auto same = longValue(size), smaller = longValue(512);
    EXPECT_FALSE(assign(it.get(), 180, *same));
    EXPECT_FALSE(assign(it.get(), 180, *smaller));
    fldvalbuf huge;
    // That is 65521 blocks, or 33546752 bytes, and it must be refused although it is larger than
    // the present size.
    huge.setNum(65521.0 * 512.0, 0);
    EXPECT_FALSE(assign(it.get(), 180, huge));
    // The request adds 5220 bytes: ten blocks make 5120, and the remaining 100 need an eleventh,
    // so the file grows by 5632.
    auto bigger = longValue(size + 10 * 512 + 100);
    EXPECT_TRUE(assign(it.get(), 180, *bigger));
    ask(it.get(), 180, 0, 0, out);
    EXPECT_EQ(out.getLong(), size + 11 * 512) << "whole blocks, a part block counting whole";
}

TEST_F(LibraryItems, RenamingChecksTheNameAndTheOtherLibraries)
{
    tqappfile* two = openLibrary("two.lbs");
    ASSERT_NE(two, nullptr);
    auto it = item();
    // The rows run in order on one library, and each one starts from the name the row before left.
    // The name that is accepted as a change comes last, since the earlier rows expect the old name
    // to remain. TWO clashes with the other open library regardless of case, while the library's
    // own name is accepted.
    struct row {
        const char* name;
        bool answer;
        const char* after;
    } rows[] = {
        {"TWO", false, "one"},    {"one", true, "one"},  {"", false, "one"},
        {"9lives", false, "one"}, {"a.b", false, "one"}, {"fresh", true, "fresh"},
    };
    for (const row& r : rows) {
        auto v = textValue(r.name);
        EXPECT_EQ(assign(it.get(), 1, *v), r.answer) << r.name;
        fldvalbuf out;
        ask(it.get(), 1, 0, 0, out);
        EXPECT_EQ(text(out), r.after) << r.name;
    }
}

TEST_F(LibraryItems, ClassGroupsFindByKindAndAddWithKindFirst)
{
    int32_t report = makeClass(lib, "rep", 3);
    int32_t window = makeClass(lib, "win", 2);
    auto it = item();
    fldvalbuf out;
    auto reportNumber = longValue(report), windowNumber = longValue(window);
    // The number belongs to an existing class, so the empty answer comes from the kind and not
    // from a missing class.
    call(it.get(), 109, 41, 0, {reportNumber.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr) << "a report class is no member of the window classes";
    call(it.get(), 109, 41, 0, {windowNumber.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_TRUE(itemOf(out)->byValue());
    auto name = textValue("rep");
    call(it.get(), 110, 40, 0, {name.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(static_cast<APPFMTclassItem*>(itemOf(out))->ref().number, report);

    // The all-classes group takes the kind constant, then the name.
    fldvalbuf kind;
    // The constant's value is looked up by its name, so the parameter carries the kind the way
    // notation code would write it.
    ASSERT_TRUE(kind.setConstByName(internal("kMenuClass")));
    auto menu = textValue("m1");
    call(it.get(), 113, 44, 0, {&kind, menu.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    auto* made = static_cast<APPFMTclassItem*>(itemOf(out));
    EXPECT_EQ(made->classKind(), 5);
    // The kind is checked twice, in the item and in the library, so that an item claiming a kind
    // the stored class does not have would be noticed.
    EXPECT_EQ(lib->getClassKind(made->ref().number), 5);
    // A group of one kind takes the name first; the same name again adds nothing.
    auto w2 = textValue("w2");
    call(it.get(), 109, 44, 0, {w2.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    // The result value still held the class just made, so the empty answer also shows that a
    // failed addition clears it.
    call(it.get(), 109, 44, 0, {w2.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    // First and next walk the group in name order; remove deletes.
    std::vector<int32_t> members;
    ask(it.get(), 109, 42, 0, out);
    while (itemOf(out) && members.size() < 10) {
        members.push_back(static_cast<APPFMTclassItem*>(itemOf(out))->ref().number);
        auto current = std::make_unique<fldvalbuf>();
        current->take(out);
        call(it.get(), 109, 47, 0, {current.get()}, out);
    }
    // The two are win and w2. The report and the menu class made above are in the same library but
    // stay out of this walk.
    EXPECT_EQ(members.size(), 2u);
    // The member is looked up again because the walk has replaced the result value several times
    // since it was first found.
    call(it.get(), 109, 41, 0, {windowNumber.get()}, out);
    auto member = std::make_unique<fldvalbuf>();
    member->take(out);
    call(it.get(), 109, 49, 0, {member.get()}, out);
    EXPECT_EQ(out.getBool(), fvbYes);
    EXPECT_FALSE(lib->classExists(window));
}

TEST_F(LibraryItems, AnotherLibrarysClassesAreSeenButNotItsHiddenOnes)
{
    tqappfile* kit = openLibrary("kit.lbs");
    ASSERT_NE(kit, nullptr);
    int32_t tool = makeClass(kit, "tool", 11);
    int32_t secret = makeClass(kit, "secret", 11);
    // The present flags are read and the hidden one is added to them, so the class keeps its
    // others.
    ASSERT_EQ(kit->setClassFlags(secret, kit->getClassFlags(secret) | LIBflagHidden), 0);
    // What is visible depends on whose code asks. The context belongs to lib here, so kit counts
    // as another library.
    ASSERT_EQ(ctx.owner, lib);
    auto it = item(kit);
    // Each use makes a fresh call, so the lambda sees the owner and the settings as they are at
    // that moment. It gives 0 when nothing is found, and copies the number out before the value
    // holding the item is destroyed.
    auto findIn = [&](const char* name) {
        auto n = textValue(name);
        fldvalbuf out;
        call(it.get(), 113, 40, 0, {n.get()}, out);
        return itemOf(out) ? static_cast<APPFMTclassItem*>(itemOf(out))->ref().number : 0;
    };
    // Finding and walking are checked separately, since a hidden class must be left out of both.
    // The limit of 50 keeps a walk that does not end from hanging the test.
    auto walked = [&] {
        std::vector<int32_t> members;
        fldvalbuf out;
        ask(it.get(), 113, 42, 0, out);
        while (itemOf(out) && members.size() < 50) {
            members.push_back(static_cast<APPFMTclassItem*>(itemOf(out))->ref().number);
            auto current = std::make_unique<fldvalbuf>();
            current->take(out);
            call(it.get(), 113, 47, 0, {current.get()}, out);
        }
        return members;
    };
    auto has = [](const std::vector<int32_t>& v, int32_t n) { return std::find(v.begin(), v.end(), n) != v.end(); };
    EXPECT_EQ(findIn("tool"), tool);
    EXPECT_EQ(findIn("secret"), 0);
    EXPECT_TRUE(has(walked(), tool));
    EXPECT_FALSE(has(walked(), secret));
    // A library that asks to see hidden classes sees them in other libraries too.
    lib->showHiddenClasses = 1;
    EXPECT_EQ(findIn("secret"), secret);
    EXPECT_TRUE(has(walked(), secret));
    // Switched off again so that the last check rests on the owner of the context alone.
    lib->showHiddenClasses = 0;
    // The kit's own code sees its hidden class.
    ctx.owner = kit;
    EXPECT_EQ(findIn("secret"), secret);
    // The owner is put back so that the context refers to the fixture's library again.
    ctx.owner = lib;
}

TEST_F(LibraryItems, TableAndQueryClassesListUnderTheirOwnGroups)
{
    // Kind 10 is a table class, kind 12 a query class: each group, kind constant and kind name agrees.
    int32_t table = makeClass(lib, "tOrders", LIBkindTable);
    int32_t query = makeClass(lib, "qOrders", LIBkindQuery);
    auto it = item();
    fldvalbuf out;
    auto tableNumber = longValue(table), queryNumber = longValue(query);
    call(it.get(), NOTidTableClasses, 41, 0, {tableNumber.get()}, out);
    ASSERT_NE(itemOf(out), nullptr) << "a table class is a member of the table classes";
    // Each number is asked of both groups, so a swap of the two kinds would fail in both
    // directions.
    call(it.get(), NOTidQueryClasses, 41, 0, {tableNumber.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr) << "and not of the query classes";
    call(it.get(), NOTidQueryClasses, 41, 0, {queryNumber.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    call(it.get(), NOTidTableClasses, 41, 0, {queryNumber.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    ask(it.get(), NOTidTableClasses, 42, 0, out);
    ASSERT_NE(itemOf(out), nullptr);
    // This has to come before the loop below, which adds another table class. In name order
    // madekTableClass would precede tOrders and become the first member.
    EXPECT_EQ(static_cast<APPFMTclassItem*>(itemOf(out))->ref().number, table) << "the first table class";
    // The mapping is checked once from group to kind and once from kind to group.
    EXPECT_EQ(NOTclassGroupKind(NOTidTableClasses), LIBkindTable);
    EXPECT_EQ(APPFMTgroupIdOfKind(LIBkindQuery), NOTidQueryClasses);

    struct row {
        const char* constant;
        int kind;
        const char* name;
    } rows[] = {{"kTableClass", LIBkindTable, "table class"}, {"kQueryClass", LIBkindQuery, "query class"}};
    for (const row& r : rows) {
        fldvalbuf kind;
        ASSERT_TRUE(kind.setConstByName(internal(r.constant))) << r.constant;
        // The constant becomes part of the name, so the two classes made here get different names.
        auto name = textValue(std::string("made") + r.constant);
        call(it.get(), NOTidClasses, 44, 0, {&kind, name.get()}, out);
        ASSERT_NE(itemOf(out), nullptr) << r.constant;
        EXPECT_EQ(lib->getClassKind(static_cast<APPFMTclassItem*>(itemOf(out))->ref().number), r.kind) << r.constant;
        str255 kindName;
        APPFMTkindName(r.kind, false, false, kindName);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(kindName.chars()), size_t(kindName.length())), r.name);
    }
}

TEST_F(LibraryItems, ClosedLibraryReadsEmptyAndRefusesChanges)
{
    tqappfile* two = openLibrary("two.lbs");
    ASSERT_NE(two, nullptr);
    // The item is made while the library is open, since the test is about an item whose library
    // closes later.
    auto it = item(two);
    ASSERT_TRUE(APPcloseLibrary(two, false));
    fldvalbuf out;
    ask(it.get(), 1, 0, 0, out);
    EXPECT_EQ(text(out), "");
    ask(it.get(), 103, 0, 0, out);
    EXPECT_EQ(out.getLong(), -1);
    ask(it.get(), 1091, 0, 0, out);
    // An empty answer still has the character type, so callers can treat it as text.
    EXPECT_EQ(out.type(), fftChar);
    EXPECT_EQ(text(out), "");
    ask(it.get(), 109, 42, 0, out);
    EXPECT_EQ(itemOf(out), nullptr);
    auto yes = longValue(1);
    EXPECT_FALSE(assign(it.get(), 100, *yes));
    EXPECT_FALSE(assign(it.get(), 917, *yes));
}

TEST_F(LibraryItems, TheLibraryOfAnItemIsThereWhileItIsOpen)
{
    tqappfile* two = openLibrary("two.lbs");
    ASSERT_NE(two, nullptr);
    auto open = item(lib);
    auto closing = item(two);
    // This item has no library of its own: it is the group of libraries, which must not be taken
    // for one of its members.
    std::unique_ptr<notationitem> other(NOTnewPlainItem(68, NOTnewItem()));
    EXPECT_EQ(NOTlibraryOfItem(open.get()), lib);
    EXPECT_EQ(NOTlibraryOfItem(closing.get()), two);
    ASSERT_TRUE(APPcloseLibrary(two, false));
    // The same item gave the library a moment ago, so the answer follows the library's state and
    // is not fixed when the item is made.
    EXPECT_EQ(NOTlibraryOfItem(closing.get()), nullptr) << "closed";
    EXPECT_EQ(NOTlibraryOfItem(other.get()), nullptr) << "no library item";
    EXPECT_EQ(NOTlibraryOfItem(nullptr), nullptr);
}

TEST_F(LibraryItems, LibraryWithoutAccessRefusesEveryChange)
{
    auto it = item();
    // The level is set directly on the open library and not through a password, so the item made
    // before it has to check the level at each change.
    lib->accessLevel = -1;
    auto yes = longValue(1), setting = textValue("x");
    for (int id : {100, 101, 105, 917, 1041}) {
        // Two of the ids are given a text and the others the number 1.
        fldval& v = id == 917 || id == 1041 ? *setting : *yes;
        EXPECT_FALSE(assign(it.get(), id, v)) << id;
    }
    auto name = textValue("c1");
    fldvalbuf out;
    call(it.get(), 115, 44, 0, {name.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr) << "no class is made";
    lib->accessLevel = 0;
    // The same id and value were refused in the loop above, so the success here shows that the
    // access level caused that refusal, not the value.
    EXPECT_TRUE(assign(it.get(), 917, *setting));
    ask(it.get(), 917, 0, 0, out);
    EXPECT_EQ(text(out), "x");
}

}  // namespace
