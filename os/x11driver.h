// os/x11driver: the X11 display driver's state, shared by its sources
// (x11display.cpp: connection, windows and pixels; x11events.cpp: events;
// x11keys.cpp: the keyboard). For os/ only; callers use os/x11display.h.
//
// Each visible top-level window of the window system is one X window of the
// same size at the same place, without decorations of the desktop's (the
// window draws its own frame). Child windows stay ours: they are drawn into
// their top-level window's surface, which is what the X window shows. The
// driver keeps, per X window, what it last told the server (XWin); sync
// compares that with the window system and sends only the differences, and
// only the damaged pixels, through shared memory when the server offers it.
// Events come back through pump: input becomes the device input of
// os/input.h, and what the desktop did to a window (moved it, resized it,
// asked to close or minimise it, gave or took the focus) becomes the same
// calls a person's clicks on our own frame would make.
// One mutex (mu_) guards the driver's state and the reading of events; it is
// never held while a window procedure runs.
#pragma once
#include <xcb/shm.h>
#include <xcb/xcb_cursor.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "os/clipboard.h"
#include "os/driver.h"
#include "os/message.h"
#include "os/surface.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace os::detail {

// What the driver last told the X server about one top-level window.
struct XWin {
    Win win = 0;
    xcb_window_t id = 0;
    Rect sent;               // geometry last asked for or reported (screen)
    uint16_t configSeq = 0;  // request number of the last configure sent
    bool managed = true;     // false: override-redirect (popups the desktop must leave alone)
    bool mapAsked = false;   // we asked for it to be shown
    bool viewable = false;   // the server says it is mapped
    bool iconAsked = false;  // we asked for it to be minimised
    bool iconic = false;     // the desktop shows it minimised
    bool reparented = false;
    xcb_window_t host = 0;  // embedded: the other program's window it lives in
    Point hostOrigin;       // where that window is on the screen
    bool fixedSize = false;  // no sizing frame: the desktop keeps its size
    Point minSize;           // what the window said it may shrink to
    std::string title;
    intptr_t icon = 0;  // the icon last given to the desktop
    Region caret;  // the caret drawn into what it shows (window coordinates)
};

// A key as the window system takes it: virtual key, scan code, character.
struct KeyStroke {
    int vk = 0;
    uint32_t scan = 0;
    uint32_t ch = 0;     // OS character set byte; 0: none
    bool altGr = false;  // the third-level shift, which acts as Ctrl+Alt
};

// The keyboard: the server's layout through xkbcommon, with dead keys.
class X11Keyboard {
public:
    X11Keyboard() = default;
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;
    // Reads the layout from the server; false (with why) when it has no keyboard extension.
    bool open(xcb_connection_t* c, std::string& why);
    void reload();  // the layout changed
    uint8_t eventBase() const { return eventBase_; }
    KeyStroke translate(uint8_t keycode, uint16_t state, bool down);

private:
    xcb_connection_t* c_ = nullptr;
    int32_t device_ = -1;
    uint8_t eventBase_ = 0;
    xkb_context* ctx_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    xkb_compose_table* composeTable_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
};

// A key as the window system takes it, from what the layout says of it: the
// keysym it gives now (sym) and on its first level (baseSym), what it types
// now (utf32; 0: nothing), its scan code (keyScanCode's numbering), and the
// modifier state of the event. Keys named by their function and letters
// and digits keep their virtual keys whatever the layout; other keys are
// named by where they sit.
KeyStroke x11KeyStroke(uint32_t sym, uint32_t baseSym, uint32_t utf32, uint32_t scan, uint16_t state, bool down);

// Text from the desktop (UTF-8, or Latin-1) in the OS character set, its LF line ends made
// CR LF; characters the set lacks become "?" (x11clipboard.cpp).
std::vector<uint8_t> x11OsText(std::string_view bytes, bool latin1);

class X11Driver final : public DisplayDriver, public ClipboardPeer {
public:
    static std::shared_ptr<X11Driver> open(const char* name, std::string& why);
    void start();
    ~X11Driver() override;

    const char* name() const override { return "x11"; }
    int fd() override;
    void pump() override;
    void sync(ThreadQ* q) override;
    uint32_t embedSite(Win win) override;
    void beep() override;
    void warpPointer(Point screen) override;
    bool embed(Win topLevel, uint32_t foreign, Rect& screen) override;

    xcb_window_t windowOf(Win w);
    bool roundTrip();
    SurfaceRef picture(Win w);

    // The desktop's clipboard (x11clipboard.cpp): our formats offered through the CLIPBOARD
    // selection, and another program's read from it while that program holds it.
    void clipboardClaimed() override;
    bool clipboardForeign() override;
    std::vector<uint32_t> clipboardForeignFormats() override;
    bool clipboardForeignGet(uint32_t format, std::vector<uint8_t>& out) override;

private:
    struct Atoms {
        xcb_atom_t protocols, deleteWindow, wmState, changeState, netName, netIconName, netIcon, utf8, motif, workArea, wmS0,
            xembed, xembedInfo;
    };
    // What sync needs of one top-level window, read under the window system's lock.
    struct Top {
        Win win = 0;
        Rect rect;
        uint32_t style = 0;
        Win owner = 0;
        std::string text;
        Region damage;
        SurfaceRef surface;
        Point minSize;
        intptr_t icon = 0;  // its big icon, else its small one, else its class's
        bool known = false;
    };
    // A change the desktop made, applied once the mutex is released.
    struct Action {
        enum Kind { Activate, Deactivate, Configure, Close, Minimize, Restore, ScreenSize, Lost, DndPosition, DndDrop } kind;
        Win win = 0;
        Rect rect;
    };

    X11Driver() = default;
    bool connect(const char* name, std::string& why);
    void snapshot(ThreadQ* q, std::vector<Top>& tops, std::vector<Win>& live);
    void askMinSizes(std::vector<Top>& tops);
    void internAtoms();
    void readWorkArea();
    bool desktopManaged();

    // Windows (x11display.cpp); mu_ held.
    XWin* find(Win w);
    XWin* findX(xcb_window_t id);
    XWin& create(const Top& t);
    void reconcile(const Top& t, const Region& caret);
    void dropGone(const std::vector<Win>& live);
    void configure(XWin& e, const Rect& r);
    void setTitle(XWin& e, const std::string& text);
    void setIcon(XWin& e, intptr_t icon);
    void setHints(XWin& e, const Top& t, bool iconic);
    void showWindow(XWin& e, bool iconic);
    void hideWindow(XWin& e);
    void iconify(XWin& e);
    void raiseFront(ThreadQ* q, const std::vector<Top>& tops);
    void focusActive();
    // Cursors (x11cursor.cpp); mu_ held.
    void cursorStart();
    void cursorStop();
    void applyCursor();
    void applyClip();
    xcb_cursor_t cursorFor(intptr_t shape);
    xcb_cursor_t cursorOfIcon(intptr_t icon);
    void setProp(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, uint8_t format, uint32_t n, const void* data);

    // Pixels (x11display.cpp); mu_ held.
    void push(XWin& e, const Surface& s, const Region& area);
    void putRect(XWin& e, const Surface& s, const Rect& r);
    bool shmOpen(size_t bytes);
    void shmClose();
    void shmSettle(bool wait);

    // Events (x11events.cpp).
    void handle(xcb_generic_event_t* ev, xcb_generic_event_t* next, std::vector<Action>& out);
    void handleKey(xcb_key_press_event_t* ev, bool down);
    void handleButton(xcb_button_press_event_t* ev, bool down);
    void handleConfigure(xcb_configure_notify_event_t* ev, std::vector<Action>& out);
    void handleProperty(xcb_property_notify_event_t* ev, std::vector<Action>& out);
    void handleClient(xcb_client_message_event_t* ev, std::vector<Action>& out);
    void handleExpose(xcb_expose_event_t* ev);
    // Embedding in another program's window (x11embed.cpp); mu_ held.
    void embedNow(XWin& e, xcb_window_t host);
    bool hostGeometry(xcb_window_t host, Rect& screen);
    bool handleHostEvent(xcb_generic_event_t* ev, std::vector<Action>& out);
    bool handleXembed(xcb_client_message_event_t* ev, std::vector<Action>& out);
    void clipboardStart();  // mu_ not held
    void handleSelectionRequest(xcb_selection_request_event_t* ev);  // mu_ held
    // The clipboard's targets (mu_ held): X atoms by name, kept once asked; the name of one.
    xcb_atom_t clipAtomNamed(const std::string& name);
    std::string clipAtomName(xcb_atom_t atom);
    std::vector<xcb_atom_t> clipTargetsOf(uint32_t format);
    // Another program's selection converted to target and read whole (transfers in parts
    // too); false when it refuses or does not answer in time. mu_ held.
    bool clipFetch(xcb_atom_t target, xcb_atom_t& type, std::vector<uint8_t>& out);
    bool selectionFetch(xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time, xcb_atom_t& type,
                        std::vector<uint8_t>& out);
    // Drops from other programs (x11drop.cpp): the desktop's drag and drop protocol, files only.
    void dndAware(xcb_window_t w);                                          // mu_ held
    bool handleDnd(xcb_client_message_event_t* ev, std::vector<Action>& out);  // mu_ held
    void dndAnswer(const Action& a);                                        // mu_ not held
    void dndSend(xcb_atom_t type, uint32_t l1, uint32_t l2, uint32_t l4);     // mu_ held
    xcb_generic_event_t* clipAwait(bool (*wanted)(xcb_generic_event_t*, xcb_window_t), uint64_t untilMs);
    void moveTo(int16_t x, int16_t y);
    bool ourFocus();
    void keepFocusLoss(std::vector<Action>& actions);
    void run(const std::vector<Action>& actions);

    std::mutex mu_;
    xcb_connection_t* c_ = nullptr;
    // The clipboard: the window that owns the selection, its atoms, whether another program
    // holds it, and events read while waiting for another program's answer (pump takes them).
    xcb_window_t clipWin_ = 0;
    xcb_atom_t clipAtom_ = 0, targetsAtom_ = 0, clipProperty_ = 0, incrAtom_ = 0;
    std::atomic<bool> clipForeign_{false};  // we lost the selection since we last took it
    bool clipPeer_ = false;
    std::map<std::string, xcb_atom_t> clipAtoms_;
    std::map<xcb_atom_t, std::string> clipNames_;
    // The drag over one of our windows now: the program dragging, our X window under it,
    // whether it offers a list of files, and where it is (screen).
    xcb_window_t dndSource_ = 0, dndOver_ = 0;
    bool dndFiles_ = false, dndText_ = false;
    Point dndAt_;
    xcb_timestamp_t dndTime_ = 0;
    std::vector<xcb_generic_event_t*> stash_;
    xcb_screen_t* screen_ = nullptr;
    xcb_gcontext_t gc_ = 0;
    Atoms atoms_{};
    uint32_t maxRequest_ = 0;        // bytes
    std::atomic<bool> lost_{false};  // the connection broke: the driver does nothing more
    std::map<Win, XWin> wins_;
    std::map<Win, xcb_window_t> embedHosts_;  // windows to be shown inside another program's
    // Embedding sites by the window they stand over (x11embed.cpp).
    struct XSite {
        xcb_window_t id = 0;
        xcb_window_t parent = 0;  // the top-level X window it was last put into (0: the root)
        Rect sent;                // its place in that window as last sent
        bool mapped = false;
        xcb_window_t client = 0;  // the other toolkit's window inside it
    };
    std::map<Win, XSite> sites_;
    xcb_atom_t xembed_ = 0, xembedInfo_ = 0;
    // The embedding protocol's embedder side: a window made inside a site is told it is
    // embedded and shown as its embedding information asks; a change of that information shows
    // or hides it. True when the event concerned a site. Under mu_.
    bool siteEvent(xcb_generic_event_t* ev);
    void embedClient(XSite& site, xcb_window_t client);
    void applyEmbedInfo(const XSite& site);
    // Each site put into its window's top-level X window at the window's client area, shown
    // while the window is visible; a site whose window is gone goes too. Under mu_.
    void placeSites();
    std::map<ThreadQ*, Win> front_;  // per thread: the front window last raised
    Win focusSent_ = 0;
    intptr_t cursorShape_ = 0;
    std::map<intptr_t, xcb_cursor_t> cursors_;  // standard shapes, made once
    xcb_cursor_t iconCursor_ = 0;               // the cursor made of the shape's icon, while shown
    xcb_font_t cursorFont_ = 0;
    xcb_cursor_context_t* cursorTheme_ = nullptr;
    uint32_t argbFormat_ = 0;  // the render picture format of 32-bit ARGB; 0: none
    // The cursor's clip rectangle: a window of that place the pointer is held in by a grab.
    xcb_window_t clipArea_ = 0;
    Rect clipSent_;
    bool clipHeld_ = false;
    X11Keyboard keys_;
    // Shared memory for putting pixels: a segment the server reads from,
    // reused once a request sent after the last put has its answer.
    bool shmOk_ = false;
    xcb_shm_seg_t shmSeg_ = 0;
    uint8_t* shmAddr_ = nullptr;
    size_t shmSize_ = 0, shmUsed_ = 0;
    bool fencePending_ = false;
    unsigned fence_ = 0;
};

}  // namespace os::detail
