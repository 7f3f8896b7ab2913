// The main loop, the busy state and the modal pump: see mainloop.h.
#include "platform/mainloop.h"

#include <vector>

#include "core/appevent.h"
#include "core/command.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/keys.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "os/display.h"
#include "os/input.h"
#include "os/window.h"
#include "platform/entry.h"
#include "platform/errnums.h"
#include "platform/frame.h"
#include "platform/framebar.h"
#include "platform/help.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/xwnd.h"

namespace {

constexpr size_t typeAheadMax = 512;

struct LoopState {
    bool quit = false;
    bool closingDown = false;
    bool quitRequest = false;
    bool quitSignalled = false;
    bool breakFlag = false;
    bool breakPending = false;
    bool pumpRunning = false;
    bool pumpInterruptible = false;
    uint32_t lastWorkingUpdate = 0;
    std::vector<os::Msg> typeAhead;
};

LoopState& loop()
{
    static LoopState s;
    return s;
}

const PLATservices& plat() { return PLATserviceTable(); }

bool mainQueueReady()
{
    qeventqueue* q = EVTmainQueue();
    return q && q->isReady();
}

bool mainContextReady() { return SVCask(plat().exec.mainContextReady, false); }

// Puts a new application command at the head of the main event queue; without a command layer
// the quit and its repeat close the program down at once.
void pushCommandAtHead(int32_t id)
{
    qevent* command = SVCask(SVCserviceTable().commands.make, (qevent*)nullptr, id);
    qeventqueue* q = EVTmainQueue();
    if (command && q)
        q->pushHead(command);
    else if (command)
        delete command;
    else
        APPrunCommand(id);
}

// The registered messages the shell takes before anything else sees them: a quit signal quits
// (during long work it becomes a quit request), another program's request to close ends the
// session.
void isCloseMessage(const os::Msg& m, bool inPump)
{
    if (m.id && m.id == APPquitSignalMessage()) {
        loop().quitSignalled = false;  // taken up here: the quit or the quit request follows
        if (inPump)
            APPsetQuitRequest(true);
        else
            APPrunCommand(ACMDquit);
        return;
    }
    if (!m.id || m.id != APPcloseMessage())
        return;
    FRMshared().closeRequested = true;
    if (os::Win frame = APPshell().frame)
        os::msgPost(frame, os::msg::endSession, 1, 1);
}

bool isChildWindow(os::Win win) { return win && os::className(win) == "QChild"; }

bool isKeyMessage(uint32_t id) { return id >= os::msg::keyDown && id <= os::msg::character; }

// Step 7 of the modal pump: what a message taken during long work does. Answers true for a break.
bool pumpMessage(const os::Msg& m, bool noRedraw)
{
    const PLATservices& p = plat();
    os::Win frame = APPshell().frame;
    isCloseMessage(m, true);
    if (m.id == os::msg::timer && m.win == frame && m.wp == 31)
        return false;
    SVCtell(p.debugger.note, m);
    if (m.id == os::msg::keyDown && m.wp == uintptr_t(os::vk::cancel))
        return true;
    if (m.id == os::msg::lButtonDown)
        return SVCask(p.windows.workingCancelHit, false, m.pt);
    if (m.id == os::msg::close && m.win == frame)
        return false;
    if (isChildWindow(m.win) && !SVCask(p.windows.isWorkingWindow, false, m.win)) {
        if (isKeyMessage(m.id)) {
            APPtypeAheadPush(m);
            return false;
        }
        bool restore = m.id == os::msg::sysCommand && (m.wp & 0xFFF0) == os::sc::restore;
        if ((m.id < 1024 || m.id > 25609) && !restore && m.id != os::msg::paint)
            return false;
    }
    if (noRedraw && m.id == os::msg::paint)
        return false;
    os::msgDispatch(m);
    return false;
}

}  // namespace

// ---- message steps

bool APPgetMessage(os::Msg& m, bool wait)
{
    LoopState& s = loop();
    if (wait) {
        if (os::msgGet(m) == 0) {
            s.quit = true;
            return false;
        }
    } else {
        if (!os::msgPeek(m)) {
            SVCtell(plat().fields.repaintPending);
            return false;
        }
        if (m.id == os::msg::quit) {
            s.quit = true;
            return false;
        }
    }
    isCloseMessage(m, false);
    os::msgTranslate(m);
    return true;
}

qevent* APPmessageStep(bool wait, bool debuggerAfter)
{
    const SHELLdebugger& d = plat().debugger;
    loop().breakPending = false;
    if (SVCask(d.singleStepping, false))
        wait = false;
    os::Msg m;
    if (!APPgetMessage(m, wait))
        return nullptr;
    if (SVCask(d.active, false)) {
        if (wait && SVCask(d.firstLook, false, m))
            return nullptr;
        if (debuggerAfter)
            SVCtell(d.note, m);
    }
    os::msgDispatch(m);
    return &EVTemptyEvent;
}

// ---- the loop

int APPmainLoop(const qevent* object)
{
    LoopState& s = loop();
    const PLATservices& p = plat();
    bool modal = object != nullptr;
    for (;;) {
        if (s.quit || (!modal && s.closingDown))
            break;
        if (modal && !SVCask(p.exec.mainContextContains, false, object))
            break;
        if (SVCask(p.windows.freeDeferred, false))
            continue;
        if (mainQueueReady()) {
            EVTmainQueue()->process();
            continue;
        }
        if (mainContextReady()) {
            if (modal)
                break;
            SVCtell(p.exec.runMainContext);
            continue;
        }
        if (SVCask(p.fields.deferredWork, false))
            continue;
        if (APPshell().busy)
            APPsetBusy(false);
        if (APPmessageStep(false, false))
            continue;
        if (s.quitSignalled) {
            // A loop of its own took the quit signal's message and dropped it: the quit runs here.
            s.quitSignalled = false;
            APPrunCommand(ACMDquit);
            continue;
        }
        if (s.quit || (!modal && s.closingDown) || mainQueueReady() || mainContextReady())
            continue;
        APPEVrunNow(APPEVidle);
        if (s.quit || (!modal && s.closingDown))
            continue;
        // A registered DDE server needs no turn without waiting: its conversations arrive through
        // the message wait like every other descriptor, so the loop waits as always.
        if (!s.quitRequest) {
            APPmessageStep(true, false);
            continue;
        }
        if (modal) {
            // The quit is the main loop's; a halted method would bring the call back here at once.
            SVCtell(p.debugger.quitEndsHalt);
            break;
        }
        s.quitRequest = false;
        pushCommandAtHead(ACMDquitWhenIdle);
    }
    if (!modal && s.closingDown && !s.quit) {
        appshell& shell = APPshell();
        APPsaveWindowPos(shell.frame);
        if (!FRMshared().keepFrame && shell.frame) {
            os::winDestroy(shell.frame);
            shell.frame = 0;
            while (!s.quit)
                if (!APPmessageStep(true, false) && !s.quit && !os::msgWait(1000))
                    os::msgPostQuit(0);  // nothing left that could post it
        }
    }
    return s.quit ? 0 : -1;
}

int APPcloseDown()
{
    os::cursorSetShape(3);
    const SHELLlibraries& l = plat().libraries;
    if (l.closeAll && !l.closeAll(true, false))
        return APPerrLibraryStaysOpen;
    if (SVCask(l.designLibraryOpen, false))
        SVCtell(l.closeDesignLibrary);
    loop().closingDown = true;
    // The close-down may come from inside the loop's wait (a display's close request): a message
    // of no meaning wakes the wait so that the loop sees it.
    os::msgPost(0, os::msg::null, 0, 0);
    return 0;
}

void APPsetQuitRequest(bool on) { loop().quitRequest = on; }

void APPnoteQuitSignal()
{
    loop().quitSignalled = true;
    os::msgPost(0, APPquitSignalMessage(), 0, 0);
}

bool APPquitSignalled() { return loop().quitSignalled; }

bool APPendsModalLoop(const os::Msg& m)
{
    if (m.id == os::msg::quit || (m.id && m.id == APPquitSignalMessage())) {
        os::msgPost(0, m.id, m.wp, m.lp);
        return true;
    }
    return loop().quitSignalled;
}

void APPrequestQuit() { APPsetQuitRequest(true); }

int APPplatformCommand(qcmdevent& command)
{
    // The frame message that prints the top window.
    constexpr uint32_t printTopMessage = 32768;
    switch (command.command) {
    case ACMDprintTopWindow:
        if (APPshell().frame)
            os::msgPost(APPshell().frame, printTopMessage, 0, 0);
        return 0;
    case ACMDcloseOtherWindows:
    case ACMDcloseAllButToolbars: XWNDcloseByCommand(int(command.command)); return 0;
    case ACMDwindowBarTop: WNDwindowBar::the().setPosition(WNDbarTop); return 0;
    case ACMDwindowBarBottom: WNDwindowBar::the().setPosition(WNDbarBottom); return 0;
    case ACMDwindowBarOff: WNDwindowBar::the().setPosition(WNDbarOff); return 0;
    case ACMDcontextHelp: WNDstartContextHelp(nullptr); return 0;
    default: return 0;
    }
}
bool APPquitRequested() { return loop().quitRequest; }
bool APPquitFlag() { return loop().quit; }
bool APPclosingDown() { return loop().closingDown; }

void APPresetLoopState()
{
    loop() = LoopState{};
    APPshell().busy = false;
}

void APPrunCommand(int32_t id)
{
    if (const auto& run = SVCserviceTable().commands.run) {
        run(id);
        return;
    }
    if (id == ACMDquit || id == ACMDquitWhenIdle)
        APPcloseDown();
}

// ---- busy state and type-ahead

void APPsetBusy(bool busy)
{
    appshell& shell = APPshell();
    if (shell.busy == busy)
        return;
    LoopState& s = loop();
    s.breakFlag = false;
    shell.busy = busy;
    shell.waitCursorHold = false;
    APPEVrunNow(APPEVbusyChanged);
    if (busy) {
        s.typeAhead.clear();
        return;
    }
    os::Msg m;
    while (os::msgPeek(m, 0, os::msg::keyDown, os::msg::character))
        APPtypeAheadPush(m);
    for (const os::Msg& k : s.typeAhead)
        os::msgPost(k.win, k.id, k.wp, k.lp);
    s.typeAhead.clear();
    os::cursorSetShape(1);
}

bool APPisBusy() { return APPshell().busy; }

void APPtypeAheadPush(const os::Msg& m)
{
    LoopState& s = loop();
    if (s.typeAhead.size() < typeAheadMax)
        s.typeAhead.push_back(m);
}

int APPtypeAheadCount() { return int(loop().typeAhead.size()); }

// ---- the modal pump

bool APPmodalPump(bool interruptible, bool noRedraw)
{
    LoopState& s = loop();
    const PLATservices& p = plat();
    if (ERRfatalReported() || !EVTmainQueue())
        return false;
    bool cancelled = false;
    if (SVCask(p.exec.workerQueueHead, false, cancelled))
        return cancelled;
    if (s.pumpRunning)
        return false;
    s.pumpRunning = true;
    s.pumpInterruptible = interruptible;
    struct Leave {
        ~Leave() { loop().pumpRunning = false; }
    } leave;
    if (bool previewCancelled = false; SVCask(p.windows.previewBreak, false, previewCancelled))
        return previewCancelled;

    os::Win frame = APPshell().frame;
    if (!SVCask(p.windows.workingShown, false) && !FRMshared().inactive && frame &&
        os::winFromPoint(os::cursorPos()) == frame)
        os::cursorSetShape(3);
    if (!APPshell().busy)
        APPsetBusy(true);
    if (TIMEsince(s.lastWorkingUpdate) >= 10) {
        s.lastWorkingUpdate = TIMEticks();
        SVCtell(p.windows.workingAdvance);
    }
    if (s.breakFlag) {
        s.breakFlag = false;
        return true;
    }
    os::Msg m;
    bool breakNoted = false;
    if (os::msgPeek(m, 0, 0, os::msg::lButtonDown) || os::msgPeek(m, 0, os::msg::lButtonDown + 6, 0xFFFFFFFF))
        breakNoted = pumpMessage(m, noRedraw);
    else if (FRMshared().inactive && os::msgPeek(m) && m.id != os::msg::close)
        os::msgDispatch(m);
    if (!noRedraw)
        SVCtell(p.windows.redrawPending);
    if (interruptible && breakNoted) {
        s.breakPending = false;
        SVCtell(p.windows.workingCancelled);
        return true;
    }
    return false;
}

bool APPisPause(const os::Msg& m)
{
    return (os::keyAsyncState(os::vk::pause) & 0x8000) != 0 ||
           (m.id == os::msg::keyDown && m.wp == uintptr_t(os::vk::pause));
}

bool APPcheckPause()
{
    os::Msg m;
    return os::msgPeek(m, 0, os::msg::keyDown, os::msg::keyDown) && m.wp == uintptr_t(os::vk::pause);
}

bool APPpollBreak(bool interruptible)
{
    LoopState& s = loop();
    if (os::keyAsyncState(os::vk::pause) & 0x8000)
        return true;
    os::Msg m;
    if (!os::msgPeek(m, 0, 0, 0, os::peek::keep))
        return false;
    bool isBreak = (m.id == os::msg::keyDown && m.wp == uintptr_t(os::vk::cancel)) ||
                   (m.id == os::msg::lButtonDown && SVCask(plat().windows.workingCancelHit, false, m.pt));
    if (isBreak) {
        s.breakFlag = interruptible || s.breakFlag;
        os::msgPeek(m, m.win, m.id, m.id);
        return true;
    }
    if (m.id == os::msg::close && m.win == APPshell().frame) {
        os::msgPeek(m, m.win, m.id, m.id);
    } else if (m.id == os::msg::queryEndSession) {
        os::msgPeek(m, m.win, m.id, m.id);
        os::msgDispatch(m);
    } else if (m.id == os::msg::keyDown && SVCask(plat().debugger.active, false)) {
        return APPisPause(m);
    }
    return false;
}

void APPflushInput(bool keys, bool mouse)
{
    os::Msg m;
    while (keys && os::msgPeek(m, 0, os::msg::keyDown, os::msg::keyLast))
        ;
    while (mouse && os::msgPeek(m, 0, os::msg::mouseFirst, os::msg::mouseFirst + 9))
        ;
}

void APPwaitForMessage(uint32_t id)
{
    os::Msg m;
    if (!os::msgPeek(m, 0, id, id, os::peek::keep))
        return;
    for (int guard = 0; guard < 100000; ++guard) {
        if (os::msgGet(m) == 0) {
            loop().quit = true;
            return;
        }
        os::msgDispatch(m);
        if (m.id == id)
            return;
    }
}

// ---- mouse and frame

bool APPmouseButtonAt(bool left, os::Point& framePoint)
{
    framePoint = os::winScreenToClient(APPshell().frame, os::cursorPos());
    int key = left != os::inputButtonsSwapped() ? os::vk::lButton : os::vk::rButton;
    return (os::keyAsyncState(key) & 0x8000) != 0;
}

bool APPmouseButton(bool left)
{
    os::Point p;
    return APPmouseButtonAt(left, p);
}

os::Point APPcursorPos() { return os::winScreenToClient(APPshell().frame, os::cursorPos()); }

void APPflash()
{
    if (os::Win frame = APPshell().frame)
        os::winFlash(frame, true);
}

// ---- the shell's application events

void APPshellEvent(qappevent& e, qevent*& result)
{
    if (e.code == APPEVstartUpComplete) {
        APPlogFlush();
        return;
    }
    if (e.code != APPEVidle)
        return;
    const SHELLwindows& w = plat().windows;
    os::Point screen = os::cursorPos();
    os::Win under = os::winFromPoint(screen);
    os::Win frame = APPshell().frame;
    if (!under)
        return;
    if (void* object = SVCask(w.objectOf, (void*)nullptr, under)) {
        os::Rect client;
        os::winClientRect(under, client);
        os::Point inside = os::winScreenToClient(under, screen);
        if (!client.contains(inside.x, inside.y)) {
            os::Point at = os::winScreenToClient(frame, screen);
            qkey mods = qkey::fromModifiers();
            EVTassignOwned(result, new qappevent(APPEVmouseOverFrame, object, at.x, at.y, 0, uint8_t(mods.flags & 7)));
        }
        return;
    }
    if (under == frame && frame && os::appIsActive() && !os::captureGet()) {
        intptr_t hit = os::msgSend(frame, os::msg::ncHitTest, 0, os::longFromPoint(screen));
        os::msgSend(frame, os::msg::setCursor, frame, os::makeLong(int32_t(hit), int32_t(os::msg::mouseMove)));
    }
}
