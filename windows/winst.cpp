// Opening, constructing and closing window instances; see winst.h.
#include "windows/winst.h"
#include "windows/serversettings.h"
#include "windows/windowlist.h"
#include "windows/aboutwindow.h"
#include "windows/splashwindow.h"
#include "windows/windesign.h"
#include "windows/enterdata.h"
#include "windows/winstatusbar.h"
#include "windows/winfields.h"
#include "windows/services.h"
#include "rows/crb.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "core/command.h"
#include "core/errnums.h"
#include "exec/context.h"
#include "exec/methodcall.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "core/eventmessage.h"
#include "exec/answers.h"
#include "exec/tasks.h"
#include "fields/contextmenu.h"
#include "fields/fieldevent.h"
#include "fields/names.h"
#include "library/libfile.h"
#include "library/services.h"
#include "notation/instanceitem.h"
#include "notation/params.h"
#include "fields/tree.h"
#include "os/display.h"
#include "platform/gdiscreen.h"
#include "platform/services.h"
#include "platform/corestartup.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/services.h"
#include "windows/subwindow.h"
#include "windows/wrfmt.h"

namespace {

// Keyword texts of the position suffixes and the modes they set.
constexpr std::pair<int, int32_t> suffixKeywords[] = {
    {8210, WINSTmodeStack},
    {8211, WINSTmodeCentre},
    {8212, WINSTmodeMaximise},
    {8217, WINSTmodeMinimise},
};
// The work area: the frame's client area less its reserved margins.
constexpr uint32_t workAreaFlags = 15;
constexpr int titleKind = 0;  // a text with calculations in square brackets
constexpr int titleLength = 255;

std::string textOf(int number)
{
    std::string_view bytes;
    return REStextBytes(uint32_t(number), bytes) ? std::string(bytes) : std::string{};
}

std::string trimmed(std::string s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string{} : s.substr(a, b - a + 1);
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A number suffix: -32766 to 32766, an empty text counts as not given.
bool suffixNumber(const std::string& text, int32_t& out)
{
    if (text.empty()) {
        out = WINSTnotGiven;
        return true;
    }
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size() || text.size() > 7 || text.find_first_not_of("0123456789", i) != std::string::npos)
        return false;
    long v = std::stol(text);
    if (v < -WINSTlargestNumber || v > WINSTlargestNumber)
        return false;
    out = int32_t(v);
    return true;
}

qrect workArea()
{
    qrect r;
    GDIgetScreenRect(workAreaFlags, &r);
    return r;
}

wininst* windowInstanceOf(appinst* i) { return i && INSTisValid(i, 0) ? dynamic_cast<wininst*>(i) : nullptr; }

appinst* runningTask()
{
    const auto& s = LIBserviceTable();
    return s.currentTask ? static_cast<appinst*>(s.currentTask()) : nullptr;
}

bool frameLive(const fldwininst* w) { return w && w->windowObject && XWNDisObject(w->windowObject); }

// The outer rectangle whose client area has the given size, with its top-left corner at (left, top).
// Window rectangles here run to one past their right and bottom edges.
qrect outerRect(uint16_t kind, int32_t left, int32_t top, int32_t width, int32_t height)
{
    qrect outer = XWNDwindowRectFromClient(kind, qrect{0, 0, width, height});
    int32_t dx = left - outer.left, dy = top - outer.top;
    return qrect{outer.left + dx, outer.top + dy, outer.right + dx, outer.bottom + dy};
}

// The window kind word a class asks for: its type and flags, as the window objects take them.
uint16_t frameKind(wrfmt& format, fldwininst& w)
{
    bool flags[6];
    uint16_t word = WRFMTgetWindowStyle(format, flags);
    w.typeWord = word;
    w.scrollBars[0] = flags[0];
    w.scrollBars[1] = flags[1];
    uint16_t kind = uint16_t(word & 0x0F);
    if (word & 0x100)
        kind |= XWNDsysMenu;
    if (word & 0x200)
        kind |= XWNDmaxBox;
    if (word & 0x400)
        kind |= XWNDsizable;
    if (kind == 0 || (kind & 0x0F) == 0)
        kind |= XWNDcaption;
    return kind;
}

// Places the window by the position request (step 5 of the open).
void position(fldwininst& w, const WINSTposition& p)
{
    xwnd* o = w.frame();
    if (!o)
        return;
    qrect r;
    XWNDgetWindowRect(o, r);
    if (p.count == 0 && p.mode != WINSTmodeCentre && p.mode != WINSTmodeStack)
        return;
    qrect area = workArea();
    int32_t left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    const int32_t* n = p.numbers;
    auto given = [&](int i) { return i < p.count && n[i] != WINSTnotGiven; };
    if (p.mode == WINSTmodeStack) {
        constexpr int32_t stackStep = 24;
        xwnd* reference = nullptr;
        for (xwnd* x = nullptr; XWNDnextWindow(x);)
            if (x != o) {
                reference = x;
                break;
            }
        int32_t width = right - left, height = bottom - top;
        if (reference) {
            qrect rr;
            XWNDgetWindowRect(reference, rr);
            left = rr.left + stackStep;
            top = rr.top + stackStep;
        }
        if (given(0))
            left += n[0];
        if (given(1))
            top += n[1];
        right = left + (given(2) ? n[2] : width);
        bottom = top + (given(3) ? n[3] : height);
    } else {
        if (given(0)) {
            right += n[0] - left;
            left = n[0];
        }
        if (given(1)) {
            int32_t t = area.top + n[1];
            bottom += t - top;
            top = t;
        }
        if (given(2) && n[2] > left)
            right = n[2];
        if (given(3) && area.top + n[3] > top)
            bottom = area.top + n[3];
        if (p.mode == WINSTmodeCentre) {
            int32_t width = right - left, height = bottom - top;
            left = std::max<int32_t>(area.left, area.left + (area.right - area.left - width) / 2);
            top = std::max<int32_t>(area.top, area.top + (area.bottom - area.top - height) / 2);
            right = left + width;
            bottom = top + height;
        }
    }
    qrect target{left, top, right, bottom};
    // A window shown already is drawn at its new place and leaves nothing at its old one.
    XWNDsetRectEx(o, &target, 1);
}

}  // namespace

int WINSTcreateFrame(fldwininst& w, wrfmt& format, uint16_t frame)
{
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    format.getWindowRect(left, right, top, bottom);
    int32_t width = right - left, height = bottom - top;
    if (w.scrollBars[1])
        width += os::sysMetric(os::sm::cxVScroll) - 1;
    if (w.scrollBars[0])
        height += os::sysMetric(os::sm::cyHScroll) - 1;
    if (width < 1 || height < 1) {
        left = WINSTdefaultLeft;
        top = WINSTdefaultTop;
        width = WINSTdefaultWidth;
        height = WINSTdefaultHeight;
    }
    qrect area = workArea();
    qrect outer = outerRect(frame, left, area.top + top, width, height);
    // The object is made from an inclusive rectangle.
    --outer.right;
    --outer.bottom;
    XWNDcreateAt(new xwnd, &w, &outer, frame, 0);
    if (!frameLive(&w))
        return WINSTerrNoMemory;
    XWNDsetOwner(w.frame(), &w, 1);
    return 0;
}

namespace {

// Builds the window of a new window field from its class (the frame, the instance, the fields,
// the title).
int buildFromClass(fldwininst& w, const strxxx* name)
{
    int error = 0;
    tqappfile* library = w.cls.library;
    int kind = library->getClassKind(w.cls.number);
    std::unique_ptr<wrfmt> format;
    if (kind == WRclassRemote)
        format = std::make_unique<WRFMTremote>(library, w.cls.number, &error);
    else
        format = std::make_unique<wrfmt>(library, w.cls.number, false, &error);
    if (error)
        return error;
    w.classKind = kind;

    // The instance comes first: it can be found by name from now on. A design window has none.
    if (!w.inDesign()) {
        auto* instance = new wininst(&w.cls, name, kind == WRclassRemote ? INSTkindRemoteForm : INSTkindWindow, &w);
        w.setInstance(instance);
    }

    w.firstField = format->mainLong(WRmainFirstField);
    w.objectFlag = format->mainLong(WRmainObjectFlag) != 0;
    WINSTsetTitleCalc(&w, format->getTitleData(), false);

    // The frame's kind and flags first: they give the type word.
    const uint16_t frame = frameKind(*format, w);
    // The class's entry request is bit 13 of its window flags (the type word), where its
    // property puts it.
    w.entryRequest = w.entering = (w.typeWord & WRstyleEntryRequest) != 0;
    WRFMTgetWindowColours(*format, w.classForeground, w.classBackground, w.classPattern);
    w.classColoursRead = true;
    if (crb* main = format->mainRecord())
        if (fldval* menu = main->getFieldVal(WRmainContextMenu, false); menu && !menu->isNull()) {
            str255 text;
            menu->getChar(text);
            text.convertCharset(STRtagOs);
            FLDsetContextMenuName(&w, std::string(text.cstring(STRtagOs), size_t(text.length())));
        }
    if (int created = WINSTcreateFrame(w, *format, frame))
        return created;

    WRFMTinstallMenus(*format, w);
    WRFMTinstallToolbars(*format, w);

    // The status bar of a class that asks for one, at the class's place.
    w.statusBarPlace = format->mainLong(WRmainStatusPlace);
    if (format->windowFlags() & WRflagStatusBar)
        WINSTshowStatusBar(w, true);

    w.buildContents(*format, true);
    WINSTapplyTitle(&w);
    XWNDbringToFront(w.frame(), 0, 0);
    return 0;
}

}  // namespace

int WINSTbuildFromClass(fldwininst& w, const strxxx* name) { return buildFromClass(w, name); }

namespace {

// While a window is made and placed its methods hear of no window events: the system window's
// first move and size are no move of the user's.
struct placingWindow {
    bool& events = FLDglobals().windowEvents;
    const bool kept = events;
    placingWindow() { events = false; }
    ~placingWindow() { events = kept; }
    placingWindow(const placingWindow&) = delete;
    placingWindow& operator=(const placingWindow&) = delete;
};

void showWindow(fldwininst& w)
{
    xwnd* o = w.frame();
    if (!o)
        return;
    w.hidden = false;
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
}

}  // namespace

// ---- suffixes

void WINSTparseSuffixes(std::string& name, WINSTposition& out)
{
    for (size_t at = name.size(); at-- > 0;) {
        if (name[at] != '/')
            continue;
        std::string item = upper(trimmed(name.substr(at + 1)));
        bool keyword = false;
        for (auto [text, mode] : suffixKeywords)
            if (!item.empty() && item == upper(textOf(text))) {
                out.setMode(mode);
                keyword = true;
            }
        if (!keyword) {
            int32_t number = 0;
            if (out.count >= 4 || !suffixNumber(item, number))
                return;
            std::copy_backward(out.numbers, out.numbers + out.count, out.numbers + out.count + 1);
            out.numbers[0] = number;
            ++out.count;
        }
        name.erase(at);
        if (out.count >= 4)
            return;
    }
}

// ---- the two classes

wininst::wininst(const CLASSREF* cls, const strxxx* name, int kind, fldwininst* w)
    : appinst(cls, name, kind, nullptr), window(w)
{
}

wininst::~wininst() = default;

bool wininst::isUsableFrom(bool ask, appinst* asking, bool force)
{
    if (!appinst::isUsableFrom(ask, asking, force))
        return false;
    // A window already on its way out (its close was carried out by an earlier query) is not
    // asked again.
    if (!ask || inCloseQuery || !window || closePending() || (flags & INSTclosing))
        return true;
    // The close query: the window hears that it is to close without asking. A method that
    // discards the event keeps it open and refuses the close; the asker closes it otherwise.
    INSTwatcher watch(this);
    inCloseQuery = true;
    bool ok = EVsendFieldEvent(WINSTeventCloseQuery, window, nullptr, nullptr, 0, true, nullptr, 0, false, 0);
    if (watch.alive())
        inCloseQuery = false;
    return ok;
}

bool wininst::requestClose(bool runDestruct, bool check)
{
    if (flags & INSTclosing)
        return true;
    if (!runDestruct)
        flags |= INSTdestructed;
    if (!(flags & INSTconstructing) || check)
        return WINSTclose(window, true, check, runningTask(), false);
    close(runDestruct);
    return true;
}

void wininst::getLineName(int line, strxxx& out)
{
    out.set("", 0, STRtagInternal);
    if (!window)
        return;
    auto* f = SUBWINfieldOfNumber(window, line);
    if (f && f->parent) {
        std::string name = FLDgetName(f->parent, f);
        out.set(name.data(), int(name.size()), STRtagInternal);
    }
}

int wininst::findLineByName(const strxxx& name)
{
    if (!window)
        return 0;
    std::string text(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    auto* f = static_cast<fldbasic*>(SUBWINfindFieldByName(SUBWINfieldLayer(), window, text, nullptr, 0));
    return f ? f->number : 0;
}

void wininst::destruct(bool linesToo)
{
    if ((flags & INSTdestructed) || kind == INSTkindRemoteForm) {
        flags |= INSTdestructed;
        return;
    }
    INSTwatcher watch(this);
    appinst::destruct(false);
    if (watch.alive() && window)
        window->constructDestruct(true, this);
    // Then the toolbars of the window's docking area close.
    if (watch.alive() && window)
        WINSTcloseDockedToolbars(*window);
    (void)linesToo;
}

void WINSTcloseDockedToolbars(fldwininst& window)
{
    if (fldbasic* area = window.dockingArea(); area && WINserviceTable().closeDockedToolbars)
        WINserviceTable().closeDockedToolbars(area);
}

void wininst::close(bool runDestruct)
{
    if (flags & INSTclosing)
        return;
    flags |= INSTclosing;
    if (!runDestruct)
        flags |= INSTdestructed;
    if (window && !window->destroying)
        WINSTclose(window, true, false, runningTask(), true);
}

bool wininst::closePending() const { return window && window->closed && !window->destroying; }

fldwininst::fldwininst(const FLDCREATE* record, const CLASSREF& ref) : subwin(record, ref) { kind = FLDkindWindow; }

fldwininst::~fldwininst() { destroying = true; }

intptr_t fldwininst::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // A menu's help texts show in the status bar, whose own text comes back afterwards.
    if (message == FLDmTip) {
        WINSTstatusMessage(*this, wp, reinterpret_cast<const char*>(lp));
        return 1;
    }
    return subwin::eventProc(win, message, wp, lp, flag);
}

fldbasic* fldwininst::menuBar() const
{
    for (fldbasic* f = firstChild; f; f = f->nextSibling)
        if (f->number == WINSTmenuBarNumber)
            return f;
    return nullptr;
}

fldbasic* fldwininst::dockingArea() const
{
    for (fldbasic* f = firstChild; f; f = f->nextSibling)
        if (f->number == WINSTdockingAreaNumber)
            return f;
    return nullptr;
}

wininst* fldwininst::windowInstance() const { return dynamic_cast<wininst*>(liveInstance()); }

xwnd* fldwininst::frame() const { return frameLive(this) ? windowObject : nullptr; }

void fldwininst::createWindow(FLDCREATE& record)
{
    // The client area is drawn in the class's colours, not in those the frame preset.
    if (classColoursRead) {
        foreground = classForeground;
        fldbasic::background = classBackground;
        pattern = classPattern;
    }
    if (scrollBars[0])
        record.style |= os::ws::hScroll;
    if (scrollBars[1])
        record.style |= os::ws::vScroll;
    subwin::createWindow(record);
}

bool fldwininst::canClose(int destroy, int ask)
{
    if (destroying)
        return false;
    if (eventBusy && ask)
        return false;
    wininst* i = windowInstance();
    if (ask && i && !i->isUsableFrom(true, runningTask(), false))
        return false;
    // Closed under a method that Enter data holds: hidden now, destroyed once the method ends.
    if (destroy && WINSTdeferCloseForHeldMethod(this))
        return false;
    destroying = true;
    if (destroy && i)
        i->destruct(false);
    return true;
}

void WRFMTinstallMenus(wrfmt& format, fldwininst& w)
{
    const auto& services = WINserviceTable();
    if (!(format.windowFlags() & WRflagMenuBar) || !services.newMenuBar)
        return;
    std::vector<std::string> names;
    WRFMTgetMenus(format, names);
    std::string list;
    for (const std::string& n : names)
        if (!n.empty())
            list += (list.empty() ? "" : ",") + n;
    w.menuBarLine = int16_t(format.mainLong(WRmainMenuBarLine));
    services.newMenuBar(&w, w.menuBarLine, list);
}

void WRFMTinstallToolbars(wrfmt& format, fldwininst& w)
{
    const auto& services = WINserviceTable();
    const int side = WRFMTgetWindowMode(format, false) & 7;
    if (side < 1 || side > 4 || !services.newDockingArea)
        return;
    str255 toolbars;
    if (crb* main = format.mainRecord())
        if (fldval* v = main->getFieldVal(WRmainToolbars, false))
            v->getChar(toolbars);
    services.newDockingArea(&w, side - 1, std::string(toolbars.cstring(STRtagInternal), size_t(toolbars.length())),
                            w.windowInstance());
}

fldwininst* WINSTof(void* field)
{
    return FLDisField(field) ? dynamic_cast<fldwininst*>(static_cast<fldbasic*>(field)) : nullptr;
}

void* WINSTtaskOfWindowField(void* field)
{
    fldwininst* w = WINSTof(field);
    wininst* i = w ? w->windowInstance() : nullptr;
    return i ? i->task : nullptr;
}

void WINSTdesignFieldChanged(fldbasic* field)
{
    for (fldbasic* f = field; f; f = f->parent)
        if (fldwininst* w = WINSTof(f)) {
            if (CLASSREF::exists(w->cls))
                w->cls.library->setClassChanged(w->cls.number, true);
            break;
        }
    if (const auto& changed = WINserviceTable().fieldListChanged)
        changed(field);
    SVCtell(PLATserviceTable().frame.menuCommandStates);
}

// ---- finding

fldwininst* WINSTfindByName(const strxxx& name)
{
    for (appinst* i = INSTfirst(); i; i = i->nextInstance) {
        wininst* w = dynamic_cast<wininst*>(i);
        if (!w || !w->window || w->window->closed || !frameLive(w->window) || w->window->frame()->closed)
            continue;
        if (w->name.length() == name.length() && w->name.compare(name, true) == 0 &&
            !INSTisHiddenFromTask(w, true))
            return w->window;
    }
    return nullptr;
}

fldwininst* WINSTfindForClass(const CLASSREF& cls)
{
    for (appinst* i = INSTfirst(); i; i = i->nextInstance)
        if (wininst* w = dynamic_cast<wininst*>(i);
            w && w->window && !w->window->closed && w->cls.library == cls.library && w->cls.number == cls.number)
            return w->window;
    return nullptr;
}

fldbasic* WINSTfindBySerial(uint32_t serial, bool subwindows)
{
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        fldwininst* w = WINSTof(o->rootField);
        if (!w || w->closed)
            continue;
        if (w->serialNumber == serial)
            return w;
        if (subwindows)
            for (fldbasic* f = nullptr; FLDnextInTree(w, f, true, false);)
                if (f->kind == SUBWINkindSubwindow && f->serialNumber == serial)
                    return f;
    }
    return nullptr;
}

int WINSTopenForClass(const CLASSREF& cls)
{
    if (!CLASSREF::exists(cls))
        return WINSTerrNotOpen;
    for (appinst* i = INSTfirst(); i; i = i->nextInstance)
        if (wininst* w = dynamic_cast<wininst*>(i); w && w->window && !w->window->closed &&
                                                    w->cls.library == cls.library && w->cls.number == cls.number &&
                                                    !INSTisHiddenFromTask(w, true)) {
            XWNDbringToFront(w->window->frame(), 1, 0);
            return 0;
        }
    str255 name;
    cls.library->getClassName(cls.number, name);
    // A name an instance has already: the instance base makes "*" one of its own.
    if (WINSTfindByName(name))
        name.set("*", STRtagInternal);
    CLASSREF ref = cls;
    fldwininst* opened = nullptr;
    const int error = WINSTopen(nullptr, WINSTcommandOpen, ref, name, WINSTposition{}, nullptr, INSTnoParameters, opened);
    return error == 1 ? 0 : error;  // 1: a maximise the window could not honour, still open
}

fldwininst* WINSTtopInstance(const RECREF* call)
{
    if (call) {
        auto* calling = static_cast<appinst*>(call->getInstance());
        if (wininst* w = windowInstanceOf(calling); w && w->window)
            return w->window;
        // A subwindow's methods have the window that holds it as theirs.
        if (fldwininst* w = SUBWINwindowOfInstance(calling))
            return w;
    }
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (fldwininst* w = WINSTof(o->rootField); w && !w->closed && w->windowInstance())
            return w;
    return nullptr;
}

void WINSTactivateTopInstance()
{
    constexpr int32_t environmentKind = 900;
    xwnd* top = XWNDtopWindow();
    if (!top || (top->id == environmentKind && BASErunMode() != BASEmodeOne))
        return;
    if (fldwininst* w = WINSTof(top->rootField); w && !w->closed && w->windowInstance())
        return;
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        fldwininst* w = WINSTof(o->rootField);
        if (!w || w->closed || !w->windowInstance() || o->minimised)
            continue;
        XWNDbringToFront(o, 1, 0);
        if (XWNDisObject(o) && o->focusField)
            XWNDsetFocusField(o, o->focusField);
        return;
    }
}

// The open window of a task that stands first in the window order, or null.
fldwininst* WINSTfirstOfTask(void* task)
{
    if (!task)
        return nullptr;
    const appinst* owner = static_cast<taskinst*>(task);
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (fldwininst* w = WINSTof(o->rootField); w && !w->closed)
            if (wininst* i = w->windowInstance(); i && i->task == owner && INSTisValid(i, 0))
                return w;
    return nullptr;
}

void* WINSTtaskTopWindowItem(void* task)
{
    fldwininst* w = WINSTfirstOfTask(task);
    return NOTnewWindowItem(w, nullptr, 0);
}

void WINSTtaskToFront(void* task)
{
    if (fldwininst* w = WINSTfirstOfTask(task); w && w->frame())
        XWNDbringToFront(w->frame(), 1, 0);
}

// ---- opening

int WINSTopen(const RECREF* call, int command, CLASSREF& cls, const strxxx& instanceName, const WINSTposition& p,
              fldval* values, int count, fldwininst*& out)
{
    out = nullptr;
    str255 name;
    name = instanceName;
    if (name.isEmpty() && CLASSREF::exists(cls))
        cls.library->getClassName(cls.number, name);
    fldwininst* w = WINSTfindByName(name);
    if (w && command == WINSTcommandOpen)
        return WINSTerrNameOpen;
    if (!w && command != WINSTcommandOpen)
        return WINSTerrNotOpen;
    int result = 0;
    bool created = false;
    if (w) {
        cls = w->cls;
    } else {
        if (!CLASSREF::exists(cls))
            return WINSTerrNoMemory;
        FLDCREATE record;
        record.kind = FLDkindWindow;
        w = new fldwininst(&record, cls);
        placingWindow placing;
        if (int error = buildFromClass(*w, &name)) {
            if (frameLive(w))
                XWNDclose(w->windowObject, 1, 0);
            else
                delete w;
            return error;
        }
        created = true;
    }
    WINSTposition request = p;
    if (command == WINSTcommandMinimise)
        request.mode = WINSTmodeMinimise;
    if (command == WINSTcommandMaximise)
        request.mode = WINSTmodeMaximise;
    {
        placingWindow placing;
        position(*w, request);
    }
    xwnd* o = w->frame();
    // The frame itself is minimised and restored, so that the window's $event is told as it is
    // when the user does it; an open window shown again while minimised comes back first.
    if (!created && o && o->minimised && request.mode != WINSTmodeMinimise && request.mode != WINSTmodeMaximise)
        XWNDrestore(o, 1, 0);
    if (request.mode == WINSTmodeMinimise && o) {
        XWNDminimize(o, 1);
    } else if (request.mode == WINSTmodeMaximise && o) {
        if (o->kind & XWNDsizable)
            XWNDmaximize(o, 1);
        else
            result = 1;
    }
    if (!created) {
        if (request.mode != WINSTmodeMinimise)
            showWindow(*w);
        out = w;
        return result;
    }
    qcontext* queue = call && call->context ? call->context : CTXmain();
    WINSTqueueAfterClose(queue);
    INSTwatcher watch(w->windowInstance());
    if (w->classKind != WRclassRemote && !WINSTconstruct(w, call, values, count)) {
        // The window did not survive its construction: the open reports it.
        return 0;
    }
    if (!watch.alive() || !WINSTof(w))
        return 0;
    // The fields show the values their construction left.
    w->refreshData(true);
    showWindow(*w);
    // A class that asks for data entry enters at once; any window follows the global run mode.
    if (w->entryRequest)
        WINSTsetEntryMode(w, WINSTentryEnter, true, false);
    WINSTsetEntryMode(w, -2, true, false);
    // The focus is brought forward to the new window once the queue reaches it.
    if (queue)
        queue->insertAfter(new qcmdevent(ACMDfocusWindowForward), nullptr);
    out = w;
    return result;
}

bool WINSTconstruct(fldwininst* w, const RECREF*, fldval* values, int count)
{
    wininst* i = w ? w->windowInstance() : nullptr;
    if (!i || w->closed)
        return w && !w->closed;
    INSTwatcher watch(i);
    w->constructing = true;
    w->constructDestruct(false, i);
    if (watch.alive())
        i->construct(i->variables, values, count < 0 ? INSTnoParameters : count, nullptr, false);
    if (!watch.alive())
        return false;
    w->constructing = false;
    if (!w->closed)
        return true;
    // Closed while it was constructed: the close happens now.
    w->closed = false;
    WINSTclose(w, true, false, runningTask(), true);
    return false;
}

// ---- closing

namespace {

// The exit action of a held method whose window was closed meanwhile: the close comes now.
void closeAfterHeldMethod(const RECREF&, qcontext*, intptr_t, intptr_t, const std::vector<uint8_t>&)
{
    EVTmainQueue()->insertAfterPending(new qcmdevent(WINSTappDeferredClose));
}

// A window whose instance has a method held by Enter data is hidden and flagged closed now (the
// wait no longer counts it open, so it ends when no other window is), and closes, running its
// destruct methods, once that method has ended: until then the method still has its instance.
// False when the close cannot be put off (no room for the exit action).
bool closeAfterMethod(fldwininst& w, methodcall& held)
{
    if (!w.closeAwaitsMethod) {
        if (held.addExitAction(closeAfterHeldMethod, 0, 0, nullptr, 0, true) != 0)
            return false;
        w.closeAwaitsMethod = true;
    }
    w.closed = true;
    if (xwnd* o = w.frame())
        XWNDshow(o, 0);
    return true;
}

}  // namespace

bool WINSTdeferCloseForHeldMethod(fldwininst* w)
{
    wininst* i = w && !w->inDesign() ? w->windowInstance() : nullptr;
    methodcall* held = i ? WINSTheldCall(i) : nullptr;
    return held && closeAfterMethod(*w, *held);
}

void WINSTqueueAfterClose(qcontext* context)
{
    // The calling method's context resets the running event's state and does the field work left
    // pending once the open or close is through.
    if (qcontext* queue = context ? context : CTXmain()) {
        queue->insertAfter(new qcmdevent(ACMDresetEvents), nullptr);
        queue->insertAfter(new qcmdevent(ACMDdeferredFieldWork), nullptr);
    }
}

bool WINSTclose(fldwininst* w, bool freeNow, bool ask, appinst* task, bool allowForeign)
{
    if (!w || w->closeRunning || w->destroying)
        return false;
    wininst* i = w->windowInstance();
    if (i && ask && (i->flags & INSTprivate) && task != i->task && !allowForeign)
        return false;
    if (methodcall* held = i ? WINSTheldCall(i) : nullptr) {
        if (w->closed)
            return true;
        if (ask && !i->isUsableFrom(true, task, false))
            return false;
        if (closeAfterMethod(*w, *held))
            return true;
    }
    if (w->constructing || (i && (i->flags & INSTconstructing))) {
        // Finished when construction returns.
        w->closed = true;
        if (xwnd* o = w->frame())
            XWNDshow(o, 0);
        return true;
    }
    if (w->eventBusy || w->closeDeferred) {
        if (w->closed)
            return true;
        if (ask && i) {
            w->eventBusy = false;
            bool yes = i->isUsableFrom(true, task, false);
            w->eventBusy = true;
            if (!yes)
                return false;
        }
        auto* command = new qcmdevent(WINSTappDeferredClose);
        EVTmainQueue()->insertAfterPending(command);
        w->closed = true;
        if (xwnd* o = w->frame())
            XWNDshow(o, 0);
        return true;
    }
    w->closeRunning = true;
    uint32_t serial = w->serialNumber;
    bool done = FLDcloseWindow(w, freeNow, ask ? 1 : 0);
    if (FLDisSame(w, serial))
        w->closeRunning = false;
    return done;
}

namespace {

// A window that is no window instance, whose field layer put its close off while an event was
// delivered to it: it closes now, asked as the close was first asked. (A window instance's
// closes go through its own deferred close, so that its close query is not asked twice.)
bool closeFieldLayerPending(xwnd* o, bool restart)
{
    auto* w = FLDisField(o->rootField) ? dynamic_cast<fldwindow*>(o->rootField) : nullptr;
    if (!w || !w->closePending || w->closeDeferred)
        return false;
    if (WINSTof(w)) {
        w->closePending = 0;
        return false;
    }
    const int option = w->closePending - FLDclosePendingBase;
    w->closePending = 0;
    FLDcloseWindow(w, restart, option);
    return true;
}

}  // namespace

void WINSTcloseDeferred(bool restart)
{
    // Every window flagged closed closes now, without asking; with restart each is freed at once
    // and the walk starts again from the first window.
    for (bool again = true; again;) {
        again = false;
        std::vector<std::pair<fldwininst*, uint32_t>> flagged;
        for (xwnd* o = nullptr; XWNDnextWindow(o);)
            if (fldwininst* w = WINSTof(o->rootField); w && w->closed)
                flagged.emplace_back(w, w->serialNumber);
        for (auto [w, serial] : flagged) {
            if (!FLDisSame(w, serial) || WINSTdeferCloseForHeldMethod(w))
                continue;
            w->closed = false;
            w->closeAwaitsMethod = false;
            w->eventBusy = false;
            w->closeDeferred = 0;
            WINSTclose(w, restart, false, runningTask(), true);
            if (restart) {
                again = true;
                break;
            }
        }
    }
    for (bool again = true; again;) {
        again = false;
        for (xwnd* o = nullptr; !again && XWNDnextWindow(o);)
            again = closeFieldLayerPending(o, restart) && restart;
    }
}

bool WINSTsetEventBusy(fldwininst* w, bool busy)
{
    if (!w)
        return false;
    bool old = w->eventBusy;
    w->eventBusy = busy;
    w->closeDeferred = busy ? 1 : 0;
    return old;
}

// ---- the title

void WINSTapplyTitle(fldwininst* w)
{
    wininst* i = w ? w->windowInstance() : nullptr;
    xwnd* o = w ? w->frame() : nullptr;
    // A design window is titled by its class, so that it is told from the class's open windows.
    if (o && w->inDesign() && CLASSREF::exists(w->cls)) {
        str255 title;
        WINSTdesignTitle(w->cls, w->kind == FLDkindDesignWindow2, title);
        title.convertCharset(STRtagOs);
        XWNDsetTitle(o, title);
        return;
    }
    if (!i || !o)
        return;
    str255 title;
    if (!w->titleCalc.empty()) {
        fldval value;
        const auto* tokens = reinterpret_cast<const uint8_t*>(w->titleCalc.data());
        if (DMevalCalc(i->levelContext, titleKind, tokens, int32_t(w->titleCalc.size()), fftChar, titleLength,
                       value) == 0)
            value.getChar(title);
    }
    title.convertCharset(STRtagOs);
    XWNDsetTitle(o, title);
}

void WINSTtitleCalc(const fldwininst* w, std::string& out)
{
    out = w ? w->titleCalc : std::string();
}

void WINSTsetTitleCalc(fldwininst* w, const std::string& calc, bool apply)
{
    if (!w)
        return;
    w->titleCalc = calc;
    if (apply)
        WINSTapplyTitle(w);
}

void WINSTdesignTitle(const CLASSREF& cls, bool remoteForm, strxxx& out)
{
    out.set("", STRtagInternal);
    if (!CLASSREF::exists(cls))
        return;
    str255 name = cls.library->internalName, own;
    name.convertCharset(STRtagInternal);
    name.concat('.', STRtagNeutral);
    cls.library->getClassName(cls.number, own);
    own.convertCharset(STRtagInternal);
    name.concat(own);
    RESloadString(remoteForm ? WINtextDesignFormTitle : WINtextDesignTitle, out);
    out.convertCharset(STRtagInternal);
    out.insertstr(name);
}

// ---- what the window instances answer the layers below

bool WINSTrootCanClose(fldbasic* root, int argument)
{
    return FLDisField(root) ? root->canClose(1, argument) : true;
}

void WINSTrootDestroy(fldbasic* root)
{
    // Only window instances belong to their window objects; other roots have owners of their own.
    if (fldwininst* w = WINSTof(root))
        delete w;
}

int WINSTappCommand(qcmdevent& command)
{
    if (command.command == WINSTappDeferredClose) {
        WINSTcloseDeferred(false);
        return 0;
    }
    if (command.command >= WINMENUfirstCommand && command.command <= WINMENUlastCommand)
        return WINMENUselect(command.command, false);
    if (command.command == ACMDabout) {
        ABOUTopen();
        return 0;
    }
    if (command.command == ACMDsplash) {
        SPLASHopen(true);
        return 0;
    }
    if (command.command == ACMDwindows1520)
        return SVCask(WINserviceTable().openClassTree, 0);
    if (command.command == ACMDserverSettings)
        return SRVSETrun();
    if (command.command == ACMDactivateTopWindow) {
        WINSTactivateTopInstance();
        return 0;
    }
    if (command.command == ACMDdesignTopWindow) {
        WINSTdesignTopInstance();
        return 0;
    }
    // The export file and the port are chosen again after a method asked for it.
    if (command.command == ACMDtextFileDestination || command.command == ACMDportDestination) {
        const int destination = command.command == ACMDportDestination ? WINSTportDestination : WINSTtextFileDestination;
        return SVCask(WINserviceTable().reopenPrintDestination, 1, destination), 0;
    }
    // The others (the splash window of command 11 among them) have no window here.
    return 0;
}

void* WINSTopenThroughNotation(const CLASSREF& cls, const strxxx& name, int positionConstant, notationitem*,
                               notationparams& params, int firstParameter, int openMode, int& error)
{
    constexpr int firstPositionConstant = 704;
    std::string text(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    WINSTposition p;
    WINSTparseSuffixes(text, p);
    if (positionConstant >= firstPositionConstant)
        p.setMode(positionConstant - firstPositionConstant);
    // The construct parameters: every parameter from the first one on, evaluated once.
    int count = std::max(params.count() - firstParameter + 1, 0);
    std::vector<fldval> values(static_cast<size_t>(count));
    std::vector<FVALREF> refs(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        params.get(firstParameter + n, values[size_t(n)]);
        params.getRef(firstParameter + n, refs[size_t(n)]);
    }
    INSTconstructRefs passing(count ? values.data() : nullptr, count, refs.data());
    str255 instanceName;
    instanceName.set(text.data(), int(text.size()), STRtagInternal);
    CLASSREF ref = cls;
    fldwininst* w = nullptr;
    error = WINSTopen(params.context, WINSTcommandOpen, ref, instanceName, p, count ? values.data() : nullptr,
                      count ? count : INSTnoParameters, w);
    if (error == 1)
        error = 0;
    if (w)
        w->originMethod = int16_t(openMode);
    return w ? static_cast<appinst*>(w->windowInstance()) : nullptr;
}

void WINSTcloseWindowOf(fldbasic* field, bool confirm)
{
    fldbasic* top = FLDisField(field) ? FLDgetTopParent(field) : nullptr;
    if (fldwininst* w = WINSTof(top)) {
        // The close query's own event: whoever asked closes the window, in its own order.
        if (wininst* i = w->windowInstance(); i && i->inCloseQuery)
            return;
        WINSTclose(w, true, confirm, runningTask(), false);
    }
    else if (auto* window = dynamic_cast<fldwindow*>(top))
        FLDcloseWindow(window, true, confirm ? 1 : 0);
}

bool WINSTmenuBarKey(fldbasic* field, const qkey& key)
{
    fldwininst* w = WINSTof(FLDisField(field) ? FLDgetTopParent(field) : nullptr);
    fldbasic* bar = w ? w->menuBar() : nullptr;
    const auto& s = WINserviceTable();
    // Alt with a title's letter, or F10, opens the bar's title.
    if (bar && FLDisShown(bar, true) && s.menuBarOpenKey && s.menuBarOpenKey(bar, key))
        return true;
    qevent* command = bar && s.menuBarKey ? s.menuBarKey(bar, key) : nullptr;
    if (!command)
        return false;
    // Run at once, as a shortcut of the program's menu bar is, so that keys queued after it
    // reach what the line's method changed.
    command->run();
    return true;
}

// ---- the event road of a window instance's fields

bool WINSTeventHandler(evtmessage& message, EVThandler& out, int16_t& stage)
{
    fldbasic* f = message.liveField();
    // The road starts at the nearest window or subwindow: a subwindow's fields are its class's.
    subwin* w = SUBWINwindowLevelOf(f && f->kind == FLDkindSubwindow ? f->parent : f);
    if (!w || !w->liveInstance())
        return FLDeventHandler(message, out, stage);
    int state = stage;
    while (state != SUBWINroadDone) {
        SUBWINmethod m;
        bool found = SUBWINnextEventMethod(SUBWINfieldLayer(), w, message.code, f, m, state);
        auto* level = static_cast<appinst*>(m.level);
        if (!found || !level || !INSTisValid(level, 0))
            continue;
        auto hits = level->findMethod(m.item, m.id, false);
        if (hits.empty())
            continue;
        out.classRef = THRVclassRef{hits[0].cls.library, hits[0].cls.number};
        out.methodId = int16_t(m.id);
        out.line = int16_t(hits[0].line);
        out.instance = hits[0].level;
        out.fieldNumber = int16_t(m.number);
        stage = int16_t(state);
        return true;
    }
    stage = int16_t(state);
    return false;
}
