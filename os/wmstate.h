// os/wmstate: the shared state of the window system, for the os/ sources
// only (not an interface for callers). One mutex guards all of it: the
// window table, classes, thread queues, timers, raw input, focus, activation
// and capture. Window procedures are always called with the mutex released,
// so code that calls one must look its window up again afterwards: the
// procedure may have destroyed it.
#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "os/dc.h"
#include "os/message.h"
#include "os/region.h"
#include "os/surface.h"
#include "os/window.h"

namespace os::detail {

struct ThreadQ;

// A message sent from another thread, waiting to be run by the window's thread.
struct SendItem {
    Msg m;
    intptr_t result = 0;
    bool done = false;
    ThreadQ* sender = nullptr;
};

// An input message ready for the thread, with the key it moves (vk 0: none)
// and, for a press from a keyboard that knows its layout, the character it
// types (typed set; ch 0: none). A mouse message also carries the modifiers
// held when it came (modsKnown): the thread's key state takes them on, so a
// modifier whose own key message went elsewhere, or nowhere, still counts.
struct InputMsg {
    Msg m;
    int vk = 0;
    bool down = false;
    bool typed = false;
    uint32_t ch = 0;
    bool modsKnown = false;
    bool shift = false, control = false, alt = false;
};

struct FdWatch {
    uint32_t id = 0;
    int fd = -1;
    short events = 0;
    bool armed = true;
    Win win = 0;  // message form: post (win, msg, fd, revents)
    uint32_t msg = 0;
    std::function<void(int, short)> fn;  // callback form
};

struct ThreadQ {
    uint32_t id = 0;
    int wakeFd = -1;  // eventfd: written to wake a blocked wait
    int epollFd = -1;  // the wait's epoll set: wakeFd, the display's connection and the watches
    int epollDisplayFd = -1;  // the display connection now in the set
    std::deque<Msg> posted;
    std::deque<InputMsg> input;
    std::deque<SendItem*> inbox;
    bool quit = false;
    int32_t quitCode = 0;
    uint8_t keys[256] = {};  // key state as this thread has seen it: 0x80 down, 0x01 toggled
    std::vector<FdWatch> fds;
    uint32_t lastTime = 0;
    Point lastPos;
    // The last key press taken from the queue that carried its character
    // (msgTranslate uses it for that message instead of the plain layout).
    bool typedValid = false;
    Msg typedMsg;
    uint32_t typedChar = 0;
    ~ThreadQ();
};

struct ClassRec {
    ClassInfo info;
    uint16_t atom = 0;
    std::vector<uint8_t> extra;
    int windows = 0;
};

struct ScrollData {
    int32_t min = 0, max = 100, page = 0, pos = 0, trackPos = 0;
    bool tracking = false;
};

struct WinRec {
    Win handle = 0;
    ClassRec* cls = nullptr;
    ThreadQ* thread = nullptr;
    WinRec* parent = nullptr;  // null: top-level
    Win owner = 0;
    std::vector<WinRec*> children;  // front first
    uint32_t style = 0, exStyle = 0;
    intptr_t id = 0, userData = 0;
    WinProc proc = nullptr;
    std::string text;
    std::vector<uint8_t> extra;
    Rect rect;             // window rectangle, parent client coordinates (screen for top-level)
    Rect client;           // client rectangle relative to rect's top-left corner
    Region update;         // client coordinates
    bool erase = false;    // the update region still wants erasing
    bool ncPaint = false;  // the non-client area wants painting
    bool internalPaint = false;
    bool ncActive = false;       // caption drawn active
    bool menuBar = false;        // a menu bar strip lies below the caption
    intptr_t icons[2] = {0, 0};  // small and big icon (set-icon message)
    ScrollData scroll[2];        // horizontal, vertical
    Rect normal;                 // restored rectangle while minimised or maximised
    bool hasNormal = false;
    int created = 0;  // 0 being created, 1 live, 2 destroying
    bool destroyed = false;
    SurfaceRef surface;  // top-level windows: the backing store
    Region damage;  // top-level windows under a display driver: drawn since it last showed them (window coordinates)
    int paintDepth = 0;
};

struct RawInput {
    enum Kind { MouseMove, Button, Wheel, Key, Char } kind = MouseMove;
    Point pt;        // screen
    int button = 0;  // 0 left, 1 right, 2 middle (logical)
    bool down = false;
    int delta = 0;
    int vk = 0;
    uint32_t scan = 0;
    uint32_t ch = 0;
    bool typed = false;  // Key: ch is the character the press types
    uint32_t time = 0;
    Win target = 0;    // the window whose thread converts it
    uint8_t mods = 0;  // mk:: bits at the time
    bool alt = false, prevDown = false;
};

struct Timer {
    Win win = 0;
    uintptr_t id = 0;
    uint32_t period = 0;
    uint64_t due = 0;
    ThreadQ* thread = nullptr;
};

struct State {
    std::mutex mu;
    std::vector<WinRec*> slots{nullptr};  // slot 0 unused
    std::vector<uint16_t> gens{0};
    std::vector<uint16_t> freeSlots;
    std::vector<std::unique_ptr<ClassRec>> classes;
    uint16_t nextAtom = 0xC000;
    std::vector<WinRec*> top;  // top-level windows, front first
    std::vector<ThreadQ*> threads;
    uint32_t nextThreadId = 1;
    std::vector<Timer> timers;
    uintptr_t nextThreadTimer = 0x7FFF;
    uint32_t nextFdWatch = 1;
    std::vector<std::string> registered;  // msgRegister names, index + registeredFirst
    std::deque<RawInput> raw;
    Win focus = 0, active = 0, capture = 0;
    bool appActive = false;
    Win lastActive = 0;
    uint8_t asyncKeys[256] = {};
    Point cursor{0, 0};
    bool swapButtons = false;
    // Double click tracking.
    Win clickWin = 0;
    int clickButton = -1;
    uint32_t clickTime = 0;
    Point clickPt;
    bool clickNc = false;
    int clickHit = 0;
    // Caret.
    Win caretOwner = 0;
    Point caretPos;
    int32_t caretW = 0, caretH = 0;
    int caretHide = 1;  // shown when 0
    // Area the cursor is held in.
    bool clipOn = false;
    Rect clip;
};

State& st();
using Lock = std::unique_lock<std::mutex>;

// Lookups; the mutex must be held.
WinRec* rec(Win w);
WinRec* liveRec(Win w);  // null while destroying
ThreadQ* curQ(Lock& l);  // the calling thread's queue, made on first use
ThreadQ* curQNoLock();   // the same, taking the lock itself
void wake(ThreadQ* q);
void wakeAll();  // lock held

// Geometry helpers; lock held.
Point clientOrigin(const WinRec* r);  // screen position of the client area's top-left
Point windowOrigin(const WinRec* r);  // screen position of the window's top-left
bool effVisible(const WinRec* r);     // visible with every ancestor
bool effEnabled(const WinRec* r);
WinRec* rootOf(WinRec* r);
// The window a disabled top-level window waits on: the front visible, enabled top-level window
// of its thread that it owns, directly or through others (a modal box over it); null when the
// window is enabled or owns none such.
WinRec* modalOver(WinRec* top);
std::vector<WinRec*>& siblings(WinRec* r);
void unlinkFromSiblings(WinRec* r);
// Frees a window's record and its slot, taken out of its siblings; its
// children must be gone already (window.cpp).
void freeRec(WinRec* r);

// The client rectangle relative to win's corner, from a proposed client rectangle.
Rect clampClient(const Rect& win, Rect c);
// Asks the window for its client area (non-client size message, word parameter 0).
void recalcClient(Win w);

// The window under a screen point, asked with hit-test messages; its hit code in hitOut.
Win fromPointHit(Point screen, int* hitOut);
// The deepest visible window under a point by rectangles only (lock held).
WinRec* geometricAt(Point screen);

// Calls a window's procedure on the current thread (lock released).
intptr_t callProc(Win w, uint32_t id, uintptr_t wp, intptr_t lp);

// Messages and queues (message.cpp).
void postLocked(ThreadQ* q, const Msg& m);
void purgeWindow(WinRec* r);  // drop a dying window's queued messages and timers

// Frame and scroll bar drawing (defproc.cpp): a solid rectangle, nothing for
// an empty one; one-pixel edges, top and left in a, bottom and right in b.
void fillSolid(Dc& dc, const Rect& r, Color c);
void bevel(Dc& dc, const Rect& r, Color a, Color b);

// Marks an area of a top-level window (window coordinates) as drawn, for the
// display driver to show; nothing without one. Lock held (update.cpp).
void addDamage(WinRec* root, const Region& area);

// Painting (paint.cpp), lock held unless said otherwise.
void invalidateLocked(WinRec* r, const Region* rgn, uint32_t flags);
void ensureSurface(WinRec* r);
bool needsPaint(const WinRec* r);
WinRec* findPaint(ThreadQ* q, Win filter);

// Input (input.cpp): converts the oldest raw input event if the calling thread
// owns its target; true when it did. Lock held on entry and exit.
bool pumpRawOne(Lock& l, ThreadQ* q);
// Focus and capture repairs when a window goes away or is hidden (lock released).
void loseFocusFrom(Win w);

// Timers (timer.cpp), lock held.
bool timerDue(ThreadQ* q, Win filter, bool remove, Msg& out);
int64_t nextTimerWait(ThreadQ* q);  // ms until the next timer of q is due, -1: none
void dropTimers(Win w, ThreadQ* q);

// The default non-client layout of a window (window coordinates): frame
// thickness, caption and its buttons, client edge, scroll bars, client area.
struct NcLayout {
    int32_t border = 0, edge = 0;
    Rect caption, closeBox, maxBox, minBox, helpBox, sysBox, menu, edgeRect, vBar, hBar, corner, client;
};
NcLayout ncLayout(uint32_t style, uint32_t exStyle, int32_t width, int32_t height, bool iconic, int32_t menuH = 0);
// The menu bar height a window has (asks the menu bar hooks; lock released).
int32_t menuBarHeight(Win win, int32_t width);
bool ncLayoutOf(Win win, NcLayout& out);

// Runs the thread's messages with the mouse captured until the left button
// comes up (endPt: where); move sees each mouse position, other may take any
// message first. False when Escape, a lost capture or a quit ended it.
bool trackMouseEx(Win win, const std::function<void(Point)>& move, const std::function<bool(const Msg&)>& other,
                  Point& endPt);

// System scroll bars (scrollbar.cpp), lock released.
void scrollPaintBars(Win win, Dc& dc, const NcLayout& L);
void scrollTrack(Win win, int bar, Point screen);

// Marks only the non-client area for painting (update.cpp); lock released.
void redrawFrameOnly(Win win);

// Contexts handed out for a window (update.cpp); lock held.
void releaseDcsOf(Win win);

// fd watches (wait.cpp): waits on the thread's epoll set; runs callbacks and posts
// messages. timeoutMs < 0 blocks; also returns when the thread's wake fd fires.
void pollThread(ThreadQ* q, int timeoutMs);
// A thread's epoll set holding its wake descriptor (-1 when the kernel refuses one).
int epollOpen(int wakeFd);

}  // namespace os::detail
