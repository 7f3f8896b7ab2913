// The instance base: naming, superclass levels, liveness, the list, construct, destruct, closing
// one and many, and task ownership.
#include "core/threadrec.h"
#include "library/tests/instsupport.h"
#include "values/fldval.h"

using Instances = InstanceTest;

namespace {
// setName takes a pointer, and the address of a temporary cannot be taken directly. Binding it to
// a reference first allows that, but the pointer is good only until the end of the full
// expression, so it must not be stored.
const strxxx* ptr(const str255& s) { return &s; }
}  // namespace

// A wanted name is tried as it is, then with the instance's own serial, then with a counter after
// the serial. The instances called holder or left unnamed here exist just to occupy those forms
// beforehand.
TEST_F(Instances, ACollidingNameTakesTheSerialThenACounter)
{
    int32_t w = makeClass("W", 2);
    appinst* a = make(w, "Win");
    appinst* b = make(w, "Win");
    EXPECT_EQ(textOf(a->name), "Win");
    EXPECT_EQ(textOf(b->name), "Win_" + std::to_string(b->serial));

    // The serial form taken too: "_1", then "_2".
    appinst* c = make(w, "C");
    // The serial is known once c exists, so c is made under another name first and its later
    // fallback is occupied before it is renamed.
    appinst* holder1 = make(w, "Win_" + std::to_string(c->serial));
    ASSERT_TRUE(c->setName(ptr(text("Win")), true));
    EXPECT_EQ(textOf(c->name), "Win_" + std::to_string(c->serial) + "_1");
    appinst* d = make(w, "D");
    // Both the serial form and its "_1" are taken, which drives the counter to 2.
    make(w, "Win_" + std::to_string(d->serial));
    make(w, "Win_" + std::to_string(d->serial) + "_1");
    ASSERT_TRUE(d->setName(ptr(text("Win")), true));
    EXPECT_EQ(textOf(d->name), "Win_" + std::to_string(d->serial) + "_2");

    // Without adjusting a taken name is refused and the old name stays.
    EXPECT_FALSE(holder1->setName(ptr(text("Win")), false));
    EXPECT_EQ(textOf(holder1->name), "Win_" + std::to_string(c->serial));

    // The same name in another task is free for a window.
    appinst* task = make(0, "T", INSTkindTask);
    appinst* e = make(w, "Win", 2, task);
    EXPECT_EQ(textOf(e->name), "Win");
}

TEST_F(Instances, HiddenAndReservedNames)
{
    int32_t t = makeClass("T", INSTkindObject);
    int32_t tab = makeClass("Tab", INSTkindTable);
    // An object or table without a name gets five underscores, a running number, an underscore and
    // the class name. The number is shared between the kinds: the object takes 0 and the table 1.
    EXPECT_EQ(textOf(make(t, "")->name), "_____0_T");
    EXPECT_EQ(textOf(make(tab, "")->name), "_____1_Tab");

    int32_t w = makeClass("W", 2);
    appinst* a = make(w, "x");
    str255 reserved = text("_____7");
    // Five underscores and a number are the form of hidden names, so a caller may not choose it.
    // With adjusting, one more underscore is put in front, which leaves six before the 7.
    EXPECT_FALSE(a->setName(&reserved, false));
    EXPECT_EQ(textOf(a->name), "x");
    ASSERT_TRUE(a->setName(&reserved, true));
    EXPECT_EQ(textOf(a->name), "______7");

    // No name: the class name; "*" on an instance without class: the rest becomes hidden.
    EXPECT_EQ(textOf(make(w, "")->name), "W");
    // The number here is 2 because the unnamed window above took its class name and used up none.
    // Making another unnamed object or table earlier in this test would shift it.
    EXPECT_EQ(textOf(make(0, "*abc", 3)->name), "_____2_abc");
}

TEST_F(Instances, SuperclassLevelsStopAtLoopsAndReportAMissingOne)
{
    // The superclass is given by name, so A can refer to B before B exists; the link is resolved
    // when an instance is made.
    makeClass("A", 2, "B");
    int32_t b = makeClass("B", 2, "A");
    appinst* i = make(b, "i");
    ASSERT_NE(i->next, nullptr);
    EXPECT_EQ(className(i->next.get()), "A");
    // The levels are B, then A. The superclass of A would be B again, which is already in the
    // chain, so it stops at two levels.
    EXPECT_EQ(i->next->next, nullptr) << "the loop ends the chain";
    EXPECT_EQ(INSTnthAncestor(i, 1), i->next.get());
    EXPECT_EQ(INSTlevelIndex(i->next.get()), 1);
    // A superclass level points back to the whole instance, not to the level below it.
    EXPECT_EQ(i->next->instance, i);

    // Clears the error first, so that the code read below can only come from making j.
    RTsetErrCode(0, nullptr);
    int32_t lost = makeClass("Lost", 2, "Nowhere");
    appinst* j = make(lost, "j");
    // A missing superclass does not prevent the instance: j exists with its own level alone, and
    // the error is the only sign.
    EXPECT_EQ(j->next, nullptr);
    int32_t code = 0;
    str255 message;
    RTgetErrCode(code, message);
    EXPECT_EQ(code, INSTerrNoSuperclass);
    EXPECT_NE(textOf(message).find("Nowhere"), std::string::npos) << textOf(message);
}

TEST_F(Instances, LivenessNeverReadsAGoneInstance)
{
    int32_t w = makeClass("W", 2);
    appinst* a = make(w, "a");
    uint32_t serial = a->serial;
    // Keeps the address past the close. From then on it may be compared but not read through,
    // which is what the checks below rely on.
    instlevel* own = a;
    EXPECT_TRUE(INSTisValid(a, serial));
    // The right address with a wrong serial is not valid, so a new instance at a reused address is
    // not taken for the old one.
    EXPECT_FALSE(INSTisValid(a, serial + 1000));
    EXPECT_TRUE(INSTisLive(a, serial, false, false));
    EXPECT_TRUE(INSTisLive(a, serial, true, true));
    EXPECT_EQ(INSTfindBySerial(serial), a);
    a->close(false);
    EXPECT_FALSE(INSTisValid(own, serial));
    // Serial 0 leaves the serial unchecked, so here the address alone has to be recognised as
    // gone.
    EXPECT_FALSE(INSTisLive(own, 0, false, false));
    EXPECT_FALSE(INSTisLive(own, 0, true, false));
    EXPECT_EQ(INSTfindBySerial(serial), nullptr);
}

TEST_F(Instances, FindingInstances)
{
    int32_t w = makeClass("W", 2);
    int32_t sub = makeClass("S", 2, "W");
    appinst* a = make(w, "a");
    appinst* b = make(sub, "b");
    // A null cursor starts the walk from an end of the list; otherwise the search goes on after
    // the instance it holds.
    appinst* cursor = nullptr;
    ASSERT_TRUE(INSTnextInstance(cursor, ref(w), false));
    EXPECT_EQ(cursor, a);
    // b is of class S and has W only as a superclass level, so without the last argument it does
    // not match.
    EXPECT_FALSE(INSTnextInstance(cursor, ref(w), false));
    // Set anew, because the search before has failed and its cursor is not relied on.
    cursor = a;
    ASSERT_TRUE(INSTnextInstance(cursor, ref(w), true)) << "through the superclass level";
    EXPECT_EQ(cursor, b);
    cursor = nullptr;
    ASSERT_TRUE(INSTnextOfLibrary(cursor, &lib, false, true));
    EXPECT_EQ(cursor, b) << "backward from the tail";

    EXPECT_EQ(INSTfindByName(2, text("b")), b);
    EXPECT_EQ(INSTfindByName(2, text("*")), nullptr);
    EXPECT_EQ(INSTfindByName(3, text("b")), nullptr);

    // A private instance of another task is hidden.
    appinst* task = make(0, "T", INSTkindTask);
    // The flag must be on the task before the instance is made, since it is taken over at that
    // moment.
    task->flags |= INSTprivate;
    appinst* hidden = make(w, "h", 2, task);
    EXPECT_TRUE(hidden->flags & INSTprivate) << "takes the task's private flag";
    EXPECT_EQ(INSTfindByName(2, text("h")), nullptr);
    // The search judges by the current task, so the same call now finds what it hid before.
    current = task;
    EXPECT_EQ(INSTfindByName(2, text("h")), hidden);
}

TEST_F(Instances, ClosingInsideConstructEndsConstructAtOnce)
{
    int32_t w = makeClass("W", 2);
    defined = {{"W", 0, INSTmethodConstruct}, {"W", 0, INSTmethodDestruct}};
    appinst* a = make(w, "a");
    // Saved before construct runs: a is gone when it returns, and only the serial can still be
    // looked up.
    uint32_t serial = a->serial;
    // Stands in for the method body and closes the instance from within its own construct, so
    // construct may not touch the instance after the method returns.
    onRun = [](instlevel& level, INSTcall& call) {
        if (call.number == INSTmethodConstruct)
            level.instance->close(false);
    };
    EXPECT_FALSE(a->construct(nullptr, nullptr, INSTnoParameters, nullptr, false));
    EXPECT_EQ(INSTfindBySerial(serial), nullptr);
    ASSERT_EQ(calls.size(), 1u) << "no destruct when closed without it";

    // Construct that runs normally answers true and leaves the instance ready.
    onRun = nullptr;
    appinst* b = make(w, "b");
    EXPECT_TRUE(b->construct(nullptr, nullptr, INSTnoParameters, nullptr, false));
    // Both flags are tested together: ready must be set and constructing must be cleared again.
    EXPECT_EQ(b->flags & (INSTready | INSTconstructing), INSTready);
}

TEST_F(Instances, DestructRunsOnceAndLinesInReverse)
{
    int32_t w = makeClass("W", 2, "", {"f1", "f2"});
    defined = {{"W", 0, INSTmethodDestruct}, {"W", 1, INSTmethodDestruct}, {"W", 2, INSTmethodDestruct}};
    appinst* a = make(w, "a");
    a->destruct(true);
    a->destruct(true);
    ASSERT_EQ(calls.size(), 3u);
    // The class's own destruct comes first, then its lines from the last to the first: 0, 2, 1.
    EXPECT_EQ(calls[0].line, 0);
    EXPECT_EQ(calls[1].line, 2);
    EXPECT_EQ(calls[2].line, 1);
    a->close(true);
    EXPECT_EQ(calls.size(), 3u) << "closing with destruct after destruct runs nothing more";
}

TEST_F(Instances, ClosingALibraryWhoseClosesDeleteTheNextInstance)
{
    int32_t r = makeClass("R", 3);  // a kind walked forward
    defined = {{"R", 0, INSTmethodDestruct}};
    std::vector<appinst*> all;
    for (int k = 0; k < 6; ++k)
        all.push_back(make(r, "i" + std::to_string(k)));
    // The pointers in all go dead while the library closes, so the serials are copied out first
    // for the comparison at the end.
    std::vector<uint32_t> serials;
    for (appinst* i : all)
        serials.push_back(i->serial);
    // Closing instance 1 closes instance 2 as well; 4 closes 5.
    onRun = [&](instlevel& level, INSTcall&) {
        uint32_t s = level.instance->serial;
        // Looking the neighbour up by serial gives null if it is already gone, so close is never
        // called on a dead pointer.
        for (int k : {1, 4})
            if (s == serials[size_t(k)])
                if (appinst* next = INSTfindBySerial(serials[size_t(k + 1)]))
                    next->close(true);
    };
    // While 1 is closing, 2 disappears. A walk that had remembered 2 as its next step would now
    // stand on a gone instance, so it has to find its place again after each close.
    INSTcloseLibrary(&lib, true, false);
    EXPECT_EQ(INSTcount(), 0);
    std::vector<uint32_t> closed;
    for (const ran& r : calls)
        closed.push_back(r.instance);
    // Instance 2 is recorded during the close of 1 and 5 during that of 4, which still gives 0 to
    // 5 in order.
    EXPECT_EQ(closed, serials) << "each once, none skipped, in order";
}

TEST_F(Instances, ATaskPrivateInstanceRefusesOtherTasksWithoutAsking)
{
    int32_t w = makeClass("W", 2);
    defined = {{"W", 0, INSTmethodCanClose}};
    appinst* owner = make(0, "Owner", INSTkindTask);
    appinst* other = make(0, "Other", INSTkindTask);
    owner->flags |= INSTprivate;
    appinst* a = make(w, "a", 2, owner);
    // Set by hand, as the test does not run construct.
    a->flags |= INSTready;
    // The method answers 0, meaning no. A refusal therefore proves nothing by itself, and the
    // number of calls shows whether the method was asked.
    onRun = [](instlevel&, INSTcall& call) { call.result->setLong(0); };

    EXPECT_FALSE(a->isUsableFrom(true, other, false));
    EXPECT_TRUE(calls.empty()) << "method 324 is not run for a refused task";
    EXPECT_FALSE(a->isUsableFrom(true, other, true)) << "forced: 324 runs and says no";
    EXPECT_EQ(calls.size(), 1u);
    // With false as the first argument the method is not asked, so its no does not count and the
    // owning task is enough.
    EXPECT_TRUE(a->isUsableFrom(false, owner, false));

    current = other;
    // requestClose takes the asking task from current, unlike isUsableFrom, which is given one.
    EXPECT_FALSE(a->requestClose(false, true));
    EXPECT_TRUE(INSTisLive(a, 0, true, false));
    onRun = nullptr;
    defined.clear();
    current = owner;
    EXPECT_TRUE(a->requestClose(false, true)) << "no 324 method: usable";
    EXPECT_FALSE(INSTisLive(a, 0, true, false));
}

TEST_F(Instances, TablesAndObjectsConstructOnTheirFirstCall)
{
    int32_t obj = makeClass("O", INSTkindObject);
    int32_t w = makeClass("W", 2);
    defined = {{"O", 0, INSTmethodConstruct}, {"O", 0, 500}, {"W", 0, INSTmethodConstruct}, {"W", 0, 500}};
    appinst* o = make(obj, "");
    appinst* win = make(w, "w");
    // Two runs come from this one call: construct first, then method 500.
    EXPECT_TRUE(o->callMethodById(500));
    EXPECT_TRUE(win->callMethodById(500));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].number, INSTmethodConstruct);
    EXPECT_EQ(calls[1].number, 500);
    EXPECT_EQ(calls[2].number, 500) << "a window is not constructed by a call";

    // A deferred error: every call is handled without running, and the error is set.
    win->setDeferredError(1234, nullptr);
    // The error is cleared so that 1234 below must have been set by the call itself, not by
    // setDeferredError.
    RTsetErrCode(0, nullptr);
    // True means handled, not run: the count of calls stays at 3.
    EXPECT_TRUE(win->callMethodById(500));
    EXPECT_EQ(calls.size(), 3u);
    int32_t code = 0;
    str255 message;
    RTgetErrCode(code, message);
    EXPECT_EQ(code, 1234);
}

TEST_F(Instances, ACopyHasTheSameLevelsAndIsReady)
{
    makeClass("A", 2);
    int32_t b = makeClass("B", 2, "A");
    appinst* task = make(0, "T", INSTkindTask);
    appinst* a = make(b, "orig", 2, task);
    str255 n = text("orig");
    appinst* copy = new appinst(*a, &n);
    // The copy lives in the same task as the original, so the equal name collides and gets the
    // serial form.
    EXPECT_EQ(textOf(copy->name), "orig_" + std::to_string(copy->serial));
    EXPECT_EQ(copy->flags & INSTready, INSTready);
    EXPECT_EQ(copy->task, task);
    ASSERT_NE(copy->next, nullptr);
    EXPECT_EQ(className(copy->next.get()), "A");
    // The copied superclass level must point to the copy. Left pointing to the original, it would
    // dangle once that is closed.
    EXPECT_EQ(copy->next->instance, copy);
    // Superclass levels have serials of their own, and copying gives out new ones.
    EXPECT_NE(copy->next->serial, a->next->serial);
    EXPECT_EQ(INSTlast(), copy);
}

TEST_F(Instances, TheInstancesOfALibraryAreCountedAndAsked)
{
    makeClass("A", 2);
    int32_t b = makeClass("B", 2, "A");
    appinst* owner = make(0, "Owner", INSTkindTask);
    appinst* other = make(0, "Other", INSTkindTask);
    // The two task instances have no class, so they do not count for the library.
    EXPECT_EQ(INSTlibraryInstanceCount(&lib), 0);
    owner->flags |= INSTprivate;
    appinst* a = make(b, "a", 2, owner);
    // The instance has two levels from this library but counts once.
    EXPECT_EQ(INSTlibraryInstanceCount(&lib), 1);
    // The owner may close; another task is refused because of the private instance, unless the
    // last argument forces it.
    EXPECT_TRUE(INSTcanCloseLibrary(&lib, owner, false));
    EXPECT_FALSE(INSTcanCloseLibrary(&lib, other, false));
    EXPECT_TRUE(INSTcanCloseLibrary(&lib, other, true));
    a->close(false);
    EXPECT_EQ(INSTlibraryInstanceCount(&lib), 0);
    // With no instance left there is nobody to object, so the other task may close without force.
    EXPECT_TRUE(INSTcanCloseLibrary(&lib, other, false));
}
