// Message queues: order, ranges, priorities, quit, sending across threads,
// translation of keys and registered messages.
#include <atomic>
#include <thread>

#include "os/atom.h"
#include "os/timer.h"
#include "wm_fixture.h"

using namespace os;
using wmtest::WmTest;

namespace {

class MessageTest : public WmTest {};

TEST_F(MessageTest, PostedMessagesKeepOrderAndRangesAndWindowFilterPickFromThem)
{
    Win a = top(Rect{0, 0, 50, 50}), b = top(Rect{60, 0, 110, 50});
    // Creating the windows leaves messages of its own, which would mix with the posted ones.
    drain();
    ASSERT_TRUE(msgPost(a, 0x401, 1, 0));
    ASSERT_TRUE(msgPost(b, 0x402, 2, 0));
    ASSERT_TRUE(msgPost(a, 0x500, 3, 0));
    ASSERT_TRUE(msgPost(0, 0x403, 4, 0));  // a message of the thread itself

    Msg m;
    // A range skips what lies outside it without disturbing the order of the rest.
    ASSERT_TRUE(msgPeek(m, 0, 0x402, 0x4FF, peek::keep));
    // This is the first match in the range, though 0x401 was posted earlier. Because of the keep
    // flag it stays queued and turns up again in the rest below.
    EXPECT_EQ(m.id, 0x402u);
    // A range of 0 to 0 means no limit on the message number, so just the window filters.
    ASSERT_TRUE(msgPeek(m, a, 0, 0, peek::remove));
    EXPECT_EQ(m.id, 0x401u);
    EXPECT_EQ(m.win, a);
    ASSERT_TRUE(msgPeek(m, a, 0, 0, peek::remove));
    EXPECT_EQ(m.id, 0x500u);
    // The messages for the other window and for the thread itself are still queued, but a window
    // filter passes over both.
    EXPECT_FALSE(msgPeek(m, a, 0, 0, peek::remove));

    std::vector<uint32_t> rest;
    while (msgPeek(m))
        rest.push_back(uint32_t(m.wp));
    EXPECT_EQ(rest, (std::vector<uint32_t>{2, 4}));
}

TEST_F(MessageTest, PostToDeadWindowFailsAndDestroyingDropsQueuedMessages)
{
    Win a = top(Rect{0, 0, 50, 50});
    msgPost(a, 0x401, 0, 0);
    winDestroy(a);
    drain();
    EXPECT_FALSE(msgPost(a, 0x401, 0, 0));
    Msg m;
    EXPECT_FALSE(msgPeek(m, 0, 0x401, 0x401));
    EXPECT_EQ(msgSend(a, 0x401, 0, 0), 0);
}

TEST_F(MessageTest, QueueGivesPostsThenQuitThenInputThenPaintThenTimers)
{
    Win a = top(Rect{0, 0, 50, 50});
    drain();
    // The timer, the paint and the mouse move are set up before the post and the quit but are
    // expected after them, so the result cannot come from the order of the calls.
    timerSet(a, 7, 10);
    clockAdvance(10);
    winInvalidateRect(a, nullptr, true);
    inputMouseMove(Point{10, 10});
    msgPost(a, 0x401, 0, 0);
    msgPostQuit(3);

    std::vector<uint32_t> got;
    Msg m;
    for (int i = 0; i < 5; i++) {
        // The return value is 0 for the quit message, which carries the exit code in wp. Going on
        // after it shows that the queue still hands out what remains.
        int r = msgGet(m);
        got.push_back(m.id);
        if (r == 0) {
            EXPECT_EQ(m.wp, 3u);
            continue;
        }
        // A paint message comes back as long as the window has something to paint. Without the
        // dispatch it would take the timer's turn.
        if (m.id == msg::paint)
            msgDispatch(m);  // paints, so the update region goes
    }
    // The set-cursor message is sent, not queued; the mouse move is the input message.
    EXPECT_EQ(got, (std::vector<uint32_t>{0x401, msg::quit, msg::mouseMove, msg::paint, msg::timer}));
}

TEST_F(MessageTest, QuitWaitsForEarlierPostsAndComesOnce)
{
    // The quit is asked for first and still delivered second: it waits until no posted message is
    // left.
    msgPostQuit(9);
    msgPost(0, 0x401, 0, 0);
    Msg m;
    ASSERT_EQ(msgGet(m), 1);
    EXPECT_EQ(m.id, 0x401u);
    ASSERT_EQ(msgGet(m), 0);
    EXPECT_EQ(m.wp, 9u);
    EXPECT_FALSE(msgPeek(m));
}

TEST_F(MessageTest, GetWithForeignWindowFilterIsRefused)
{
    Msg m;
    // A window that is not this thread's gives -1 at once instead of a wait. A loop must therefore
    // test for more than zero, as the worker's loop does.
    EXPECT_EQ(msgGet(m, 0x10005), -1);
}

TEST_F(MessageTest, SendOnOwnThreadCallsProcedureAtOnce)
{
    Win a = top(Rect{0, 0, 50, 50});
    setHook([&](Win w, uint32_t id, uintptr_t wp, intptr_t) -> std::optional<intptr_t> {
        if (w == a && id == 0x410)
            return intptr_t(wp * 2);
        return std::nullopt;
    });
    // The hook doubles 21, and its result comes straight back as the value of the send.
    EXPECT_EQ(msgSend(a, 0x410, 21, 0), 42);
    Msg m;
    EXPECT_FALSE(msgPeek(m, 0, 0x410, 0x410));
}

// A window on a worker thread that answers 0x410 with wp + 1 and, for 0x411,
// first sends 0x412 back to a window of the main thread.
struct Worker {
    std::thread t;
    // Atomic because it is also the signal between the threads: start waits until it is no longer
    // zero.
    std::atomic<Win> win{0};
    uint32_t thread = 0;

    void start()
    {
        t = std::thread([this] {
            // The windows are created on this thread because a window belongs to the thread that
            // creates it, and its messages are handled there.
            os::CreateInfo ci;
            ci.className = "TestWin";
            ci.style = ws::popup;
            ci.width = ci.height = 10;
            Win w = winCreate(ci);
            ci.style = ws::child;
            ci.parent = w;
            winCreate(ci);  // a child, so ending the thread frees a family
            // Published last, so the main thread goes on only when both windows exist.
            win = w;
            Msg m;
            while (msgGet(m) > 0)
                msgDispatch(m);
        });
        while (!win)
            std::this_thread::yield();
        thread = winThreadId(win);
    }
    void finish()
    {
        // The close is posted ahead of the quit, so the loop destroys the window before it ends.
        msgPost(win, msg::close, 0, 0);  // the default handling destroys the window
        msgPostThread(thread, msg::quit, 0, 0);
        t.join();
    }
};

TEST_F(MessageTest, SendAcrossThreadsRunsOnTheOwnerAndAnswers)
{
    Win mainWin = top(Rect{0, 0, 50, 50});
    std::atomic<uint32_t> ranOn{0};
    uint32_t mainThread = msgThreadId();
    // The hook runs on whichever thread owns the window, hence the atomic variable for the thread
    // id.
    setHook([&](Win w, uint32_t id, uintptr_t wp, intptr_t) -> std::optional<intptr_t> {
        if (id == 0x410) {
            ranOn = msgThreadId();
            return intptr_t(wp + 1);
        }
        // The main thread is itself waiting in a send at this point and must still serve this one,
        // or both would wait for ever. For 5 the inner answer is 50, and 100 more makes 150.
        if (id == 0x411)
            return msgSend(mainWin, 0x412, wp, 0) + 100;  // sends back while the main thread waits
        if (id == 0x412 && w == mainWin)
            return intptr_t(wp * 10);
        return std::nullopt;
    });
    Worker wk;
    wk.start();
    EXPECT_EQ(msgSend(wk.win, 0x410, 41, 0), 42);
    EXPECT_NE(ranOn.load(), mainThread);
    EXPECT_EQ(winThreadId(wk.win), ranOn.load());
    EXPECT_EQ(msgSend(wk.win, 0x411, 5, 0), 150);
    // Posting to the worker's window reaches its queue.
    EXPECT_TRUE(msgPost(wk.win, 0x410, 1, 0));
    // Joins the worker while the local variables that the hook refers to still exist.
    wk.finish();
}

TEST_F(MessageTest, SendToWindowOfEndedThreadAnswersZero)
{
    Worker wk;
    wk.start();
    Win w = wk.win;
    // Quit is sent without a close, so the windows are still there when the loop ends and have to
    // go with the thread.
    msgPostThread(wk.thread, msg::quit, 0, 0);
    wk.t.join();
    EXPECT_FALSE(winIsWindow(w));  // windows go with their thread
    EXPECT_EQ(msgSend(w, 0x410, 1, 0), 0);
}

TEST_F(MessageTest, BlockingGetWakesForPostFromAnotherThread)
{
    uint32_t me = msgThreadId();
    std::thread t([me] {
        // The pause gives msgGet time to start waiting. If the post came sooner it would be found
        // in the queue, so the test does not depend on the timing.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        msgPostThread(me, 0x420, 5, 0);
    });
    Msg m;
    ASSERT_EQ(msgGet(m), 1);
    EXPECT_EQ(m.id, 0x420u);
    t.join();
}

TEST_F(MessageTest, TranslateTypesCharactersOfKeysWithShiftCtrlAndAlt)
{
    Win a = top(Rect{0, 0, 50, 50});
    focusSet(a);
    drain();
    // The keys in mods are held while key is pressed. Control with C gives 3, as C is the third
    // letter, and a function key gives no character, shown by the zeros.
    struct Case {
        std::vector<int> mods;
        int key;
        uint32_t id;
        uint32_t ch;
    } cases[] = {
        {{}, 'A', msg::character, 'a'},          {{vk::shift}, 'A', msg::character, 'A'},
        {{vk::control}, 'C', msg::character, 3}, {{vk::shift}, '1', msg::character, '!'},
        {{}, vk::oemMinus, msg::character, '-'}, {{}, vk::enter, msg::character, 13},
        {{vk::alt}, 'X', msg::sysChar, 'x'},     {{}, vk::f5, 0, 0},
    };
    for (const Case& c : cases) {
        for (int k : c.mods)
            inputKey(k, true);
        inputKey(c.key, true);
        Msg m;
        uint32_t gotId = 0, gotCh = 0;
        while (msgPeek(m)) {
            // Only the key under test is translated, not the modifiers. The character joins the
            // queue as a message of its own, which a later round of this loop picks up.
            if (m.wp == uintptr_t(c.key) && (m.id == msg::keyDown || m.id == msg::sysKeyDown))
                msgTranslate(m);
            if (m.id == msg::character || m.id == msg::sysChar)
                gotId = m.id, gotCh = uint32_t(m.wp);
        }
        EXPECT_EQ(gotId, c.id) << c.key;
        EXPECT_EQ(gotCh, c.ch) << c.key;
        // The key and the modifiers are let go and the messages taken, so the next case starts
        // with these keys up.
        inputKey(c.key, false);
        for (int k : c.mods)
            inputKey(k, false);
        drain();
    }
}

TEST_F(MessageTest, RegisteredMessagesShareNumbersByNameIgnoringCase)
{
    uint32_t a = msgRegister("ZV_TEST_CLOSE");
    EXPECT_GE(a, msg::registeredFirst);
    EXPECT_EQ(msgRegister("zv_test_close"), a);
    EXPECT_NE(msgRegister("ZV_TEST_OTHER"), a);
    EXPECT_EQ(msgRegister(""), 0u);
}

TEST(Atom, NamesAreCountedAndFoundWithoutRegardToCase)
{
    uint16_t a = atomAdd("C:\\Apps\\Lib.lbs");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(atomAdd("c:\\apps\\lib.LBS"), a);  // same name: same atom, one more count
    EXPECT_EQ(atomFind("C:\\APPS\\LIB.LBS"), a);
    EXPECT_EQ(atomName(a), "C:\\Apps\\Lib.lbs");
    // The name was added twice, so the first delete only lowers the count and the atom keeps its
    // name, in the spelling first given. The second delete frees it and a third one fails.
    EXPECT_TRUE(atomDelete(a));
    EXPECT_EQ(atomName(a), "C:\\Apps\\Lib.lbs");
    EXPECT_TRUE(atomDelete(a));
    EXPECT_EQ(atomName(a), "");
    EXPECT_FALSE(atomDelete(a));
    EXPECT_EQ(atomAdd(""), 0);
    // A name may have up to 255 characters; one more, or none, gives no atom.
    EXPECT_EQ(atomAdd(std::string(256, 'x')), 0);
    EXPECT_NE(atomAdd(std::string(255, 'x')), 0);
    EXPECT_EQ(atomName(5), "");
}

}  // namespace
