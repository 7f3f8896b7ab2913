// The frame window and its control message: see frame.h.
#include "platform/frame.h"

#include <unistd.h>

#include <cstring>

#include "core/appevent.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/keys.h"
#include "core/memory.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "os/atom.h"
#include "os/display.h"
#include "os/input.h"
#include "os/objects.h"
#include "os/timer.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/displaysettings.h"
#include "platform/errnums.h"
#include "platform/framebar.h"
#include "platform/help.h"
#include "platform/gdicolours.h"
#include "platform/mainloop.h"
#include "platform/msgbox.h"
#include "platform/services.h"
#include "platform/shell.h"

namespace {

constexpr int printerChangedText = 235;

// Whether the program is to print to the system's new default printer.
bool askAboutPrinter()
{
    return WNDmessageBox(WNDboxYesNo, str255(), printerChangedText, str255(), 1, 0, 0);
}

constexpr uintptr_t timerRemote = 3, timerSlice = 4, timerPeriodic = 31, timerTip = 2;

struct Timers {
    int remoteCount = 0;
    uintptr_t periodic = 0;
    bool hold = false;
};

Timers& timers()
{
    static Timers t;
    return t;
}

const PLATservices& plat() { return PLATserviceTable(); }

os::Win frameWindow() { return APPshell().frame; }

uint8_t modifierBits()
{
    qkey k = qkey::fromModifiers();
    return uint8_t(k.flags & (qkey::shiftBit | qkey::altBit | qkey::ctrlBit));
}

void* topObject() { return SVCask(plat().windows.topObject, (void*)nullptr); }

// A key as an application event of code 3, run at once.
void runKeyEvent(const qkey& key)
{
    auto* e = new qappevent(APPEVkey, topObject(), 0, 0, uint32_t(key.code) | key.flags << 8, uint8_t(key.flags & 7));
    e->run();
}

void runActivationEvent(bool active)
{
    (new qappevent(active ? APPEVframeActivated : APPEVframeDeactivated, topObject()))->run();
}

bool helpMode() { return WNDinContextHelp(); }

// Opens the library named by a path: with its start-up unless told not to.
intptr_t openLibrary(const strxxx& path, bool withStartup)
{
    const auto& open = plat().libraries.open;
    return open ? open(path, withStartup) : 0;
}

intptr_t openFromAtom(uint16_t atom)
{
    std::string name = os::atomName(atom);
    os::atomDelete(atom);
    if (name.empty())
        return 0;
    if (name.size() > 255)
        name.resize(255);
    bool held = (os::keyAsyncState(os::vk::alt) & 0x8000) || (os::keyAsyncState(os::vk::control) & 0x8000);
    return openLibrary(str255(int(name.size()), name.data(), STRtagOs), !held);
}

intptr_t runMethod(const char* argument)
{
    if (!argument)
        return 0;
    const SHELLlibraries& l = plat().libraries;
    str255 name(argument, STRtagNeutral);
    void* library = SVCask(l.find, (void*)nullptr, name);
    if (!library)
        return 0;
    const char* method = argument + std::strlen(argument) + 1;
    str255 text(method, STRtagNeutral);
    if (text.isEmpty() || !l.runMethod)
        return 0;
    return l.runMethod(library, text);
}

intptr_t evaluate(FRMevaluateRecord* record)
{
    const SHELLlibraries& l = plat().libraries;
    if (!record || !record->expression || !l.evaluate)
        return 0;
    void* library = record->library ? SVCask(l.find, (void*)nullptr, str255(record->library, STRtagNeutral)) : nullptr;
    std::string result;
    if (!l.evaluate(record->expression, library, result))
        return 0;
    auto* text = static_cast<char*>(MEMallocZeroed(result.size() + 1));
    std::memcpy(text, result.data(), result.size());
    record->result = text;
    record->resultLength = int32_t(result.size() + 1);
    return 1;
}

intptr_t controlMessage(os::Win win, uintptr_t code, intptr_t arg)
{
    switch (code) {
    case FRMopenLibrary: return arg ? openLibrary(str255(reinterpret_cast<const char*>(arg), STRtagNeutral), true) : 0;
    case FRMopenAtom: return openFromAtom(uint16_t(arg));
    case FRMcloseLibrary:
        return arg && SVCask(plat().libraries.closeByName, false,
                             str255(reinterpret_cast<const char*>(arg), STRtagNeutral))
                   ? 1
                   : 0;
    case FRMbackground:
        FRMshared().background = uint32_t(arg);
        os::winInvalidateRect(win, nullptr, true);
        return 1;
    case FRMrunMethod: return runMethod(reinterpret_cast<const char*>(arg));
    case FRMallocate: return reinterpret_cast<intptr_t>(MEMallocZeroed(size_t(arg)));
    case FRMfree: MEMfree(reinterpret_cast<void*>(arg)); return 1;
    case FRMprocessId: return ::getpid();
    case FRMevaluate: return evaluate(reinterpret_cast<FRMevaluateRecord*>(arg));
    case FRMfatal: ERRreportNoLocation(true, 0); return 0;
    case FRMwake: return RTapp().startupComplete ? 1 : 0;
    default: return 0;
    }
}

intptr_t onTimer(os::Win win, uintptr_t id, uint32_t message, uintptr_t wp, intptr_t lp)
{
    const PLATservices& p = plat();
    switch (id) {
    case timerRemote: SVCtell(p.exec.closeTimedOutTasks); break;
    case timerSlice: SVCtell(p.exec.timeSlice); break;
    case timerPeriodic:
        if (!timers().hold)
            APPEVrunNow(APPEVperiodic);
        break;
    case timerTip:
        os::timerKill(win, timerTip);
        SVCtell(p.frame.toolTipTimer);
        break;
    default: break;
    }
    return os::winDefProc(win, message, wp, lp);
}

intptr_t onKeyDown(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    if (helpMode())
        return 0;
    SVCtell(plat().frame.toolTip, message);
    bool alt = os::keyState(os::vk::alt) & 0x8000, ctrl = os::keyState(os::vk::control) & 0x8000,
         shift = os::keyState(os::vk::shift) & 0x8000;
    void* top = topObject();
    const SHELLwindows& w = plat().windows;
    if ((wp == uintptr_t(os::vk::enter) || (wp == uintptr_t(os::vk::f4) && ctrl && !alt && !shift)) && top &&
        SVCask(w.isMinimised, false, top)) {
        os::msgPost(SVCask(w.windowOf, os::Win(0), top), message, wp, lp);
        return 0;
    }
    if (wp == uintptr_t(os::vk::f4) && alt && !ctrl)
        return os::winDefProc(win, message, wp, lp);
    uint8_t vchar = KEYvirtualToVChar(int(wp));
    if (!vchar)
        return os::winDefProc(win, message, wp, lp);
    runKeyEvent(qkey::qkeyVirtual(vchar, shift, alt, ctrl));
    return 0;
}

// Query end session: answers whether the session may end.
intptr_t onQueryEndSession(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    FRMstate& f = FRMshared();
    if (APPserverMode() && !f.closeRequested)
        return os::winDefProc(win, message, wp, lp);
    const PLATservices& p = plat();
    int refusal = 0;
    if (APPflagState().refuseSessionEnd)
        refusal = 19005;
    else if (SVCask(p.frame.ddeBusy, false) || SVCask(p.fields.inModalState, false) || APPshell().busy)
        refusal = 19004;
    if (!refusal)
        return 1;
    str255 text;
    RESloadString(refusal, text);
    APPmessageBox(text, str15("", STRtagOs), 0, 48);
    return 0;
}

intptr_t onEndSession(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    FRMstate& f = FRMshared();
    f.sessionEnding = true;
    if (APPserverMode() && !f.closeRequested)
        return os::winDefProc(win, message, wp, lp);
    if (wp) {
        f.keepFrame = true;
        APPrunCommand(ACMDquit);
    }
    return 0;
}

intptr_t onEraseBackground(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    uint32_t colour = FRMshared().background;
    if (!APPswitchState().embedded || colour == FRMdefaultBackground || !wp)
        return os::winDefProc(win, message, wp, lp);
    os::Rect client;
    os::winClientRect(win, client);
    os::Handle brush = os::createSolidBrush(GDIgetRealColor(colour) & 0xFFFFFF);
    reinterpret_cast<os::Dc*>(wp)->fillRect(client, brush);
    os::deleteObject(brush);
    return 1;
}

intptr_t onActivateApp(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    const PLATservices& p = plat();
    os::cursorSetClip(nullptr);
    FRMshared().inactive = !wp;
    if (!wp) {
        os::captureRelease();
        SVCtell(p.exec.notifyTasks, TASKnoteDeactivated);
    } else {
        SVCtell(p.fields.runFieldEvent, EVupdateState);
        if (APPshell().busy)
            SVCtell(p.windows.redrawAll);
        SVCtell(p.exec.notifyTasks, TASKnoteActivated);
    }
    intptr_t r = os::winDefProc(win, message, wp, lp);
    runActivationEvent(wp != 0);
    return r;
}

intptr_t onSize(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    const PLATservices& p = plat();
    os::Rect client;
    os::winClientRect(win, client);
    if (SVCask(p.frame.hasToolbars, false) && !os::winIsIconic(win))
        SVCtell(p.frame.layoutDocks, client.width(), client.height());
    SVCtell(p.windows.sizeMaximised, client.width(), client.height());
    return os::winDefProc(win, message, wp, lp);
}

intptr_t onDestroy(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    const APPswitches& s = APPswitchState();
    if (s.embedded && s.host)
        os::msgSend(s.host, APPcontrolMessage, FRMframeDestroyed, 0);
    if (APPshell().frame == win)
        APPshell().frame = 0;
    os::cursorSetClip(nullptr);
    os::msgPostQuit(0);
    return os::winDefProc(win, message, wp, lp);
}

intptr_t onClose(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    // Without a menu layer (which turns the close into the quit command) the close button runs
    // the quit command itself.
    if (!SVCserviceTable().appEvents.menuEvent) {
        APPrunCommand(ACMDquit);
        return 0;
    }
    if (qevent* e = FRMcommandEvent(0xFFFF, 0)) {
        e->run();
        return 0;
    }
    return os::winDefProc(win, message, wp, lp);
}

intptr_t onCommand(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    if (qevent* e = FRMcommandEvent(uint16_t(wp & 0xFFFF), lp))
        e->run();
    return os::winDefProc(win, message, wp, lp);
}

intptr_t onHitTest(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    intptr_t hit = os::winDefProc(win, message, wp, lp);
    if (APPshell().busy && (hit == os::hit::sysMenu || hit == os::hit::close))
        return os::hit::nowhere;
    return hit;
}

intptr_t onMouse(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    const PLATservices& p = plat();
    if (helpMode()) {
        WNDcontextHelpMouse(message, wp, lp);
        return 0;
    }
    bool nonClient = message >= os::msg::ncMouseMove && message <= os::msg::ncRButtonDown;
    if (nonClient && message != os::msg::ncMouseMove && !FRMshared().startupEventDone)
        return 0;
    SVCtell(p.frame.toolTip, message);
    return os::winDefProc(win, message, wp, lp);
}

intptr_t dispatchMessage(appshell& shell, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    const PLATservices& p = plat();
    using namespace os;
    // The status line and the window bar in the non-client area (clicks wait in context help).
    const bool press = message == msg::ncLButtonDown || message == msg::ncRButtonDown;
    if (intptr_t answer = 0; (!press || !helpMode()) &&
                             WNDframeNonClientProc(win, message, wp, lp, answer))
        return answer;
    switch (message) {
    case msg::destroy: return onDestroy(win, message, wp, lp);
    case msg::size: return onSize(win, message, wp, lp);
    case msg::activate: {
        intptr_t r = winDefProc(win, message, wp, lp);
        runActivationEvent((wp & 0xFFFF) != wa::inactive);
        return r;
    }
    case msg::setFocus: {
        intptr_t r = winDefProc(win, message, wp, lp);
        SVCtell(p.windows.frameFocus, os::Win(wp));
        return r;
    }
    case msg::close: return onClose(win, message, wp, lp);
    case msg::queryEndSession: return onQueryEndSession(win, message, wp, lp);
    case msg::eraseBkgnd: return onEraseBackground(win, message, wp, lp);
    case msg::sysColorChange:
        DSPrefresh(APPshell(), false, message, askAboutPrinter);
        return winDefProc(win, message, wp, lp);
    case msg::endSession: return onEndSession(win, message, wp, lp);
    case msg::settingChange:
    case msg::displayChange: DSPrefresh(APPshell(), false, message, askAboutPrinter); return winDefProc(win, message, wp, lp);
    case msg::activateApp: return onActivateApp(win, message, wp, lp);
    case msg::setCursor:
        if (helpMode())
            return 1;
        if (WNDhelpFlags() & WNDhelpPassedOn) {
            os::cursorSetShape(18);
            return 1;
        }
        return FRMsetCursor(1, win, message, wp, lp);  // the arrow: no cursor layer chooses another
    case msg::captureChanged: WNDendContextHelpCapture(); return winDefProc(win, message, wp, lp);
    case msg::windowPosChanging:
        if (auto* pos = reinterpret_cast<WinPos*>(lp); pos && WNDisFullScreen())
            WNDkeepFullScreenPlace(*pos);
        return winDefProc(win, message, wp, lp);
    case msg::getMinMaxInfo:
        if (auto* mm = reinterpret_cast<MinMax*>(lp))
            mm->minTrack = Point{150, 400};
        return 0;
    case msg::ncHitTest: return onHitTest(win, message, wp, lp);
    case msg::keyDown:
    case msg::sysKeyDown: return onKeyDown(win, message, wp, lp);
    case msg::character:
        if (!helpMode())
            runKeyEvent(qkey::fromCharMessage(uint32_t(wp), uint32_t(lp)));
        return 0;
    case msg::command: return onCommand(win, message, wp, lp);
    case msg::sysCommand: {
        intptr_t r = winDefProc(win, message, wp, lp);
        uint32_t sc = uint32_t(wp & 0xFFF0);
        if (sc == os::sc::restore || sc == os::sc::maximize)
            SVCtell(p.windows.restoredOrMaximised);
        return r;
    }
    case msg::initMenu:
        SVCtell(p.frame.menuCommandStates);
        SVCtell(p.fields.runFieldEvent, EVupdateState);
        return 0;
    case msg::enterMenuLoop: FRMshared().inMenuLoop = true; return 0;
    case msg::exitMenuLoop: FRMshared().inMenuLoop = false; return 0;
    case msg::powerBroadcast: return APPpowerBroadcast(win, message, wp, lp);
    case msg::exitSizeMove: SVCtell(p.windows.restoredOrMaximised); return winDefProc(win, message, wp, lp);
    case msg::timer: return onTimer(win, wp, message, wp, lp);
    case FRMmStartJava: return SVCask(p.frame.startJavaMachine, intptr_t(0));
    case FRMmPrintTopWindow: SVCtell(p.windows.printTop); return 0;
    case APPcontrolMessage: return controlMessage(win, wp, lp);
    default: break;
    }
    if ((message >= msg::ncMouseMove && message <= msg::ncRButtonDown) ||
        (message >= msg::mouseMove && message <= msg::rButtonDown))
        return onMouse(win, message, wp, lp);
    if (message >= 1024 && message <= 25609 && p.exec.socketMessage) {
        p.exec.socketMessage(message, wp, lp);
        return 0;
    }
    (void)shell;
    return winDefProc(win, message, wp, lp);
}

}  // namespace

intptr_t APPpowerBroadcast(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    if (wp == APPpowerSuspendQuery)
        return FILEsuspendAllowed(lp & APPpowerQueryInteractive) ? 1 : APPpowerRefuse;
    return os::winDefProc(win, message, wp, lp);
}

FRMstate& FRMshared()
{
    static FRMstate s;
    return s;
}

intptr_t FRMclassProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    return FRMwindowProc(APPshell(), win, message, wp, lp);
}

intptr_t FRMwindowProc(appshell& shell, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    const PLATservices& p = plat();
    if (message == os::msg::close && (SVCask(p.frame.ddeBusy, false) || SVCask(p.frame.printJobRunning, false)))
        return 0;
    if (p.frame.componentHook)
        if (std::optional<intptr_t> answer = p.frame.componentHook(message, wp, lp))
            return *answer;
    return dispatchMessage(shell, win, message, wp, lp);
}

intptr_t FRMsetCursor(int cursorType, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    if (os::captureGet() || SVCask(plat().fields.trackingActive, false))
        return 1;
    intptr_t current = os::cursorShape();
    if (current == 3 || current == 4) {
        os::cursorSetShape(current == 4 ? 4 : 0);
        return 1;
    }
    switch (int16_t(lp & 0xFFFF)) {
    case os::hit::client: os::cursorSetShape(cursorType); break;
    case os::hit::left:
    case os::hit::right: os::cursorSetShape(os::cur::sizeWE); break;
    case os::hit::top:
    case os::hit::bottom: os::cursorSetShape(os::cur::sizeNS); break;
    case os::hit::topLeft:
    case os::hit::bottomRight: os::cursorSetShape(os::cur::sizeNWSE); break;
    case os::hit::topRight:
    case os::hit::bottomLeft: os::cursorSetShape(os::cur::sizeNESW); break;
    default: return os::winDefProc(win, message, wp, lp);
    }
    return 1;
}

qevent* FRMcommandEvent(uint16_t command, intptr_t control)
{
    if (control != 0)
        return nullptr;
    if (SVCask(plat().frame.recordCommand, false, command))
        return nullptr;
    os::Point at = APPcursorPos();
    return new qappevent(command, APPEVmenuCommand, topObject(), at.x, at.y, 0, modifierBits());
}

void FRMstartRemoteTaskTimers()
{
    Timers& t = timers();
    if (t.remoteCount++ > 0)
        return;
    if (os::Win frame = frameWindow()) {
        os::timerSet(frame, timerRemote, 30000);
        if (SVCask(plat().exec.poolExists, false))
            os::timerSet(frame, timerSlice, 17);
    }
}

void FRMstopRemoteTaskTimers()
{
    Timers& t = timers();
    if (t.remoteCount == 0 || --t.remoteCount > 0)
        return;
    if (os::Win frame = frameWindow()) {
        os::timerKill(frame, timerRemote);
        os::timerKill(frame, timerSlice);
    }
}

int FRMremoteTaskTimerCount() { return timers().remoteCount; }

void FRMperiodicTimer(bool on)
{
    Timers& t = timers();
    os::Win frame = frameWindow();
    if (on && !t.periodic && frame)
        t.periodic = os::timerSet(frame, timerPeriodic, 500);
    else if (!on && t.periodic) {
        os::timerKill(frame, timerPeriodic);
        t.periodic = 0;
    }
}

bool FRMperiodicTimerRunning() { return timers().periodic != 0; }

void FRMholdPeriodic(bool hold) { timers().hold = hold; }
