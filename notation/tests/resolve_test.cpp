// Path resolution and the chain value entries.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/threadrec.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/resolve.h"
#include "notation/stepitems.h"
#include "notation/tests/groupfixture.h"
#include "rows/recdef.h"

namespace {

// Stands for a context in which no method runs; the case that needs a running method fills in a
// context of its own.
RECREF noContext;

// No case deletes a root by itself. It is handed on as a parent, and deleting the last name of the
// chain is the whole cleanup.
notationitem* newRoot() { return new testRoot; }

// Items are built from the inside out, so this path reads root, 68, 42.
TEST(Resolution, NamesBelowARootAreAskedOfIt)
{
    notationitem* path = NOTnewPlainItem(42, NOTnewPlainItem(68, newRoot()));
    // The first step, with nothing resolved before it, is a copy of itself.
    notationitem* result = nullptr;
    // Starts at -1 so that the 0 expected below shows the call wrote it.
    int error = -1;
    str255 text;
    ASSERT_TRUE(path->resolveChain(noContext, result, error, text));
    EXPECT_EQ(error, 0);
    // The list runs from the last name back to the root: 42, 68, 60. That is why index 0 is the
    // name asked for and index 2 the root.
    std::vector<notationitem*> items = chainOf(result);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->id(), 42);
    EXPECT_EQ(items[2]->id(), 60);
    // The result is a chain of its own, so it is deleted apart from the path.
    delete result;
    // The path chain is never changed.
    EXPECT_EQ(chainOf(path).size(), 3u);
    delete path;
}

TEST(Resolution, AStepOfTheRootBelowTheRootStartsAtTheRootAgain)
{
    // As a stored path may hold it: root, 60, 68 (and a 60 further down, after 68).
    for (bool deeper : {false, true}) {
        // The root answers to id 60 itself, so this plain item names the root a second time below
        // it.
        notationitem* above = NOTnewPlainItem(60, newRoot());
        if (deeper)
            above = NOTnewPlainItem(60, NOTnewPlainItem(68, above));
        // The shorter path is root, 60, 68. The deeper one is root, 60, 68, 60, 68. Both must
        // shrink to root, 68, because whatever stands before the last 60 is dropped.
        notationitem* path = NOTnewPlainItem(68, above);
        notationitem* result = nullptr;
        int error = -1;
        str255 text;
        ASSERT_TRUE(path->resolveChain(noContext, result, error, text)) << deeper;
        EXPECT_EQ(error, 0);
        std::vector<notationitem*> items = chainOf(result);
        ASSERT_EQ(items.size(), 2u) << deeper;
        EXPECT_EQ(items[0]->id(), 68);
        EXPECT_EQ(items[1]->id(), 60);
        // The id alone would also fit the plain item 60; the kind shows that the real root was put
        // in its place.
        EXPECT_EQ(items[1]->kind(), NOTkindRoot);
        delete result;
        delete path;
    }
}

TEST(Resolution, AFirstOrdinaryNameIsAPlainCopyOfItself)
{
    // There is no parent here, so no object can be asked about the name and it is taken as it
    // stands.
    notationitem* path = NOTnewPlainItem(42);
    notationitem* result = nullptr;
    int error = 0;
    str255 text;
    ASSERT_TRUE(path->resolveChain(noContext, result, error, text));
    // The caller deletes the result and the path separately, so they must not be the same object.
    EXPECT_NE(result, path);
    EXPECT_EQ(result->kind(), 0);
    EXPECT_EQ(result->id(), 42);
    EXPECT_EQ(result->parent(), nullptr);
    // The copy answers with the common child list and not with one of its own.
    EXPECT_EQ(result->children(), NOTcommonChildList());
    delete result;
    delete path;
}

TEST(Resolution, AValidChainIsReadWithoutResolution)
{
    // Counts the steps asked for. It is declared before the scope that installs the callback, so
    // it outlives the callback's use of it.
    int steps = 0;
    NOTservices s;
    s.stepItem = [&](int, const RECREF&, notationitem*&, bool) -> notationitem* {
        ++steps;
        return new notationitem(52, nullptr, 77);
    };
    servicesScope scope(s);
    fldvalbuf v;
    notationitem* valid = NOTnewPlainItem(1, NOTnewPlainItem(68, newRoot()));
    // Type 127 with subtype 255 asks for the value in whatever type it has; a real type such as
    // fftInteger asks for a conversion.
    NOTgetChainValue(valid, noContext, 127, 255, nullptr, NOTnoParams, v, false);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(textOf(v), "$libs");  // property 1 of the name $libs
    // Differs from the valid path in its middle name only: 77 still needs resolving, which costs
    // one step.
    notationitem* unresolved = NOTnewPlainItem(1, NOTnewPlainItem(77, newRoot()));
    NOTgetChainValue(unresolved, noContext, 127, 255, nullptr, NOTnoParams, v, false);
    EXPECT_EQ(steps, 1);
    delete valid;
    delete unresolved;
}

TEST(Resolution, AStepTheObjectDoesNotAcceptFails)
{
    auto* object = newRoot();
    // The path reads root, 68, 1500, and the refusal comes at its last name.
    notationitem* path = NOTnewPlainItem(1500, NOTnewPlainItem(68, object));
    notationitem* result = nullptr;
    int error = 0;
    str255 text;
    EXPECT_FALSE(path->resolveChain(noContext, result, error, text));
    // A failure still hands back an item, an empty plain one, and the caller has to delete it as
    // after a success.
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isEmptyPlain());
    EXPECT_EQ(error, NOTerrNotChild);
    delete result;
    delete path;
}

TEST(Resolution, AFailedReadReportsThePathAndGivesEmptyText)
{
    // 77 unresolved: the chain is resolved first; without an instance layer 77 names nothing,
    // which accepts no 1500.
    notationitem* path = NOTnewPlainItem(1500, NOTnewPlainItem(77, newRoot()));
    fldvalbuf value;
    // Preset to 7 so that the 0 below shows the failed read replaced the old value.
    value.setLong(7);
    qthreadrec record(nullptr, nullptr);
    // The error code is set and read while this record is installed. The record is a local, so the
    // slots are cleared before it goes out of scope.
    THRVsetSlots(nullptr, &record, nullptr);
    NOTgetChainValue(path, noContext, fftInteger, 0, nullptr, NOTnoParams, value, false);
    // The value read is empty, converted.
    EXPECT_EQ(value.type(), fftInteger);
    EXPECT_EQ(value.getLong(), 0);
    // The same failing path read without a wanted type: the empty value then comes back as text.
    fldvalbuf kept;
    NOTgetChainValue(path, noContext, 127, 255, nullptr, NOTnoParams, kept, false);
    EXPECT_EQ(kept.type(), fftChar);
    EXPECT_TRUE(kept.isEmpty());
    str255 message;
    int32_t code = 0;
    RTgetErrCode(code, message);
    THRVsetSlots(nullptr, nullptr, nullptr);
    // The report carries the path, the failing name and the text of 834.
    std::string text(reinterpret_cast<const char*>(message.chars()), size_t(message.length()));
    // The code is the notation's own number raised by 100000.
    EXPECT_EQ(code, NOTerrPathFailed + 100000);
    // Position 0 means the message begins with this text. The next check accepts its text at any
    // position.
    EXPECT_EQ(text.find("The notation $root.$cinst could not be used"), 0u) << text;
    EXPECT_NE(text.find("That name cannot follow here."), std::string::npos) << text;
    delete path;
}

// While a method runs, a failure of the notation is the running line's error, left for an error
// handler or for the one report that names the method and line; elsewhere it is reported at once.
TEST(Resolution, AFailureInARunningMethodIsTheLinesErrorNotAReport)
{
    int running = 0;
    RECREF inMethod;
    // A methodCall that is not null is what makes a method count as running; nothing else is set
    // on this context.
    inMethod.methodCall = &running;
    // A notation number has 100000 added to become the code, while 125207 is kept as it is. The
    // reports column tells the contexts apart: 0 inside a method, 1 outside.
    struct {
        const RECREF* ctx;
        int number;
        int32_t code;
        int reports;
    } cases[] = {{&inMethod, NOTerrPathFailed, NOTerrPathFailed + 100000, 0},
                 {&inMethod, 125207, 125207, 0},
                 {&noContext, NOTerrPathFailed, NOTerrPathFailed + 100000, 1}};
    qthreadrec record(nullptr, nullptr);
    THRVsetSlots(nullptr, &record, nullptr);
    for (const auto& c : cases) {
        // Clears what the round before left, so the code read below belongs to this round.
        RTsetErrCode(0, nullptr);
        // The count runs on through the process, so the difference is compared and not the total.
        const int before = ERRreportCount();
        NOTreportFailure("TEST", 1, c.number, str255("The notation x could not be used", STRtagInternal), *c.ctx);
        int32_t code = 0;
        str255 message;
        RTgetErrCode(code, message);
        EXPECT_EQ(code, c.code) << c.number;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(message.chars()), size_t(message.length())),
                  "The notation x could not be used");
        EXPECT_EQ(ERRreportCount() - before, c.reports) << (c.ctx == &inMethod ? "in a method" : "outside");
    }
    THRVsetSlots(nullptr, nullptr, nullptr);
}

// The item holds an integer, read once as it is and once as text, then assigned and asked for its
// type.
TEST(Resolution, TypeOfTheValueIsKeptOrConverted)
{
    notationitem* root = newRoot();
    fldvalbuf initial;
    initial.setLong(42);
    valueitem* value = NOTnewValueItem(initial);
    // The root now belongs to the chain of the value item, and the one delete at the end covers
    // both.
    value->setParent(root, false);
    fldvalbuf kept, converted;
    NOTgetChainValue(value, noContext, 127, 255, nullptr, NOTnoParams, kept, false);
    EXPECT_EQ(kept.type(), fftInteger);
    EXPECT_EQ(kept.getLong(), 42);
    NOTgetChainValue(value, noContext, fftChar, 0, nullptr, NOTnoParams, converted, false);
    EXPECT_EQ(textOf(converted), "42");
    fldvalbuf assigned;
    assigned.setLong(43);
    // The assignment goes into the item itself: the next read gives 43 in place of 42.
    NOTassignChainValue(value, noContext, assigned, false);
    NOTgetChainValue(value, noContext, 127, 255, nullptr, NOTnoParams, kept, false);
    EXPECT_EQ(kept.getLong(), 43);
    fftdesc type;
    NOTgetChainFieldType(value, noContext, type, false);
    EXPECT_EQ(type.type, fftInteger);
    delete value;
}

TEST(Resolution, ThreadRootsAreClonedAndEmptyOutsideTheirUse)
{
    // The path reads 13, 42 and has no root item. Only its parent, 13, is resolved here.
    notationitem* path = NOTnewPlainItem(42, NOTnewPlainItem(13));
    notationitem* result = nullptr;
    int error = 0;
    str255 text;
    // Outside a notation call's parameters root 13 is an empty plain item, not an error.
    ASSERT_TRUE(path->parent()->resolveChain(noContext, result, error, text));
    EXPECT_TRUE(result->isEmptyPlain());
    delete result;

    auto* group = new fakeGroup({1});
    // The call hands back the root set before. It is put back before the group is deleted, so no
    // deleted group stays installed.
    notationitem* old = NOTsetCallRoot(group);
    ASSERT_TRUE(path->parent()->resolveChain(noContext, result, error, text));
    // The group's kind at another address means a clone, which is deleted on its own while the
    // group stays in use.
    EXPECT_EQ(result->kind(), 99);
    EXPECT_NE(result, group);
    delete result;
    NOTsetCallRoot(old);
    delete group;
    delete path;
}

TEST(Resolution, StepsFromTheRunningContextReplaceTheResult)
{
    // Records the ids handed to the step callback, in order, across both paths.
    std::vector<int> asked;
    NOTservices s;
    s.newRoot = newRoot;
    s.stepItem = [&](int id, const RECREF&, notationitem*&, bool) -> notationitem* {
        asked.push_back(id);
        // 77 yields a fresh item without a parent; any other id yields null, which stands for a
        // step that names no instance.
        return id == 77 ? new notationitem(52, nullptr, 77) : nullptr;
    };
    servicesScope scope(s);
    notationitem* path = NOTnewPlainItem(77, NOTnewPlainItem(68, newRoot()));
    // Valid without resolution? Not while 77 is unresolved.
    EXPECT_FALSE(path->isChainValid(false));
    notationitem* result = nullptr;
    int error = 0;
    str255 text;
    ASSERT_TRUE(path->resolveChain(noContext, result, error, text));
    EXPECT_EQ(result->kind(), 52);
    EXPECT_EQ(result->parent(), nullptr);  // the root and $libs were dropped
    EXPECT_TRUE(result->isChainValid(false));
    delete result;
    delete path;
    // Without the instance layer a step names no instance: an empty plain item.
    notationitem* other = NOTnewPlainItem(88, newRoot());
    // A step that names nothing is still a success: the call returns true and the result is an
    // empty plain item.
    ASSERT_TRUE(other->resolveChain(noContext, result, error, text));
    EXPECT_TRUE(result->isEmptyPlain());
    // One question for each path: 68 is never asked about, and neither is the validity check above
    // a reason to ask.
    EXPECT_EQ(asked, (std::vector<int>{77, 88}));
    delete result;
    delete other;
}

TEST(Resolution, RebindingAsksEveryItemOfTheChain)
{
    struct variableItem : notationitem {
        variableItem(notationitem* parent, int& count) : notationitem(26, parent, 0), count(count) {}
        // Returns true after counting, so the test also shows that an item which did its work does
        // not end the walk.
        bool rebindVariable(const RECREF&) override { return ++count, true; }
        // A reference, so both items add to the same counter.
        int& count;
    };
    int count = 0;
    // Two counting items stand above a plain 60, which adds nothing to the count; hence 2.
    notationitem* chain = new variableItem(new variableItem(NOTnewPlainItem(60), count), count);
    NOTrebindVariables(chain, noContext);
    EXPECT_EQ(count, 2);
    delete chain;
}

}  // namespace
