// What the platform layer (drawing, windows and the application shell) asks of the layers above
// it: the list of installed screen fonts, and for the shell everything it starts, runs and stops
// that belongs to later layers (libraries, tasks, the web client server, components, window
// objects, fields, menus, toolbars, the debugger, DDE, printing, help, message boxes).
//
// The layers above fill one PLATservices at start-up (in each providing folder's provides.cpp,
// which app/startup.cpp calls in layer order; tests register fakes) and register it with
// PLATsetServices. A member left empty means the layer is not there and the shell behaves as a
// program without it: a start-up step is skipped, a question gets the plainest "not there" answer
// (no library, nothing pending, nothing handled), and a message box is logged in server mode and
// written to stderr otherwise. Nothing here invents an answer a layer would give.
//
// Registration happens before other threads start; afterwards the table is only read.
//
// platform/ holds drawing (GDI*) and layer windows (WND*) over os/. Subject: header (files).
//   device contexts, modes, start-up:   gdi.h (gdi.cpp; clipping and regions, gdiclip.cpp)
//   colours, patterns, pens, shapes:    gdicolours.h
//   bitmaps, masks, icons, cursors:     gdibitmaps.h
//   fonts, measuring and drawing text:  gdifonts.h
//   layer windows and their records:    wnd.h (wnd.cpp; the window procedure, wndproc.cpp)
//   painting, redraw, capture, caret:   wndpaint.h
//   state shared inside the folder:     gdistate.h (system colours and metrics, gdisys.cpp),
//                                       wndstate.h
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "os/message.h"
#include "os/window.h"
#include "platform/gdi.h"

class strxxx;
class qevent;
class fldbasic;
struct RESreader;
struct xwnd;
struct WOBmenuLine;

// The list of installed screen fonts (gdifonts.h).
struct GDIfontServices {
    // Searched by face name without regard to case: true with the row's pitch and family, its
    // TrueType flag and its character set.
    std::function<bool(const strxxx& face, int32_t& pitchAndFamily, int32_t& trueType, int32_t& charset)> screenFont{};
};

// The icon layer's drawing of an icon or picture in a box, for the inline pictures of styled text
// (gdistyled.h).
struct GDIiconServices {
    // From library/
    // Looks the icon or picture up by its id (no library: the program's files and the libraries
    // that share their icons) and places it in the box, whose right and bottom are one past it: a
    // box of no width takes the picture's size (scaled by the device's resolution over the
    // screen's) from its left and top; a larger one holds it aligned (0 left and top, 1 right and
    // bottom, 2 centred). With draw it is drawn. Empty: the box keeps its room, nothing is drawn.
    std::function<void(os::Dc* dc, uint32_t id, qrect& box, int alignment, bool draw)> drawInBox{};
    // The pictures of a window icon (displaysettings.h): a new colour bitmap and mask of the icon
    // number in the small (16) or large (32) size, looked up in the library first when one is
    // given; false when no icon file holds it. The caller deletes both.
    std::function<bool(int32_t number, bool large, void* library, os::Handle& color, os::Handle& mask)>
        windowIconPictures{};
};

// The one modal message box (kinds 0 OK, 1 Yes/No, 2 No/Yes; icons as the box layer numbers
// them: 16 stop, 48 exclamation). True only for Yes. Empty: see APPmessageBox (shell.h).
struct SHELLboxes {
    // Later from windows/ (the modal message box window). Empty: APPmessageBox's own answer (shell.h).
    std::function<bool(const strxxx& text, const strxxx& caption, int kind, int icon)> messageBox{};
};

// The steps of the core start-up that belong to the layers above, in the order the start-up runs
// them (corestartup.h). Each answers 0 or an error that ends the start-up where it may fail.
struct SHELLstartupSteps {
    // From library/
    std::function<int()> requiredFiles{};     // the files the program needs are there
    // From datafile/
    std::function<int()> dataManagerInit{};   // the data file manager's globals
    // Later from ide/
    std::function<void()> debuggerSetting{};  // the debugger's stored setting
    // From library/
    std::function<void()> iconCache{};
    // From library/ (the program's preferences of the configuration file). Empty: the defaults stand.
    std::function<void()> displaySettings{};  // the library layer's stored settings
    // From notation/
    std::function<void()> sortNotation{};     // the notation child-id lists
    // From menus/
    std::function<void()> toolbarManager{};   // the toolbar and docking manager
    // Later from windows/
    std::function<void()> frameExtras{};      // the frame's status line and window bar
    // From exec/
    std::function<int()> taskStartup{};
    // Later from library/ (the application object's start-up text file). Empty: none is read.
    std::function<void()> startupFileHook{};
    // From server/
    std::function<void()> webServerAutoStart{};
    // From platform/
    std::function<void()> installMenus{};    // the standard menus, then the menu bar redrawn
    // Later from ide/
    std::function<void()> editorTools{};     // the method editor's tools and the window layer's state
    // Later from windows/
    std::function<void()> messageWindows{};  // and the external code's pending start-up
    // From external/
    std::function<void()> components{};      // every external component library
    // From library/
    std::function<void()> ideSessionName{};
    std::function<void()> ideLibrary{};                  // "tanvel~v40.lbs"; not opening is no error
    // From external/
    std::function<bool()> componentStore{};              // made and loaded: false when it cannot be made
    // From ide/
    std::function<void()> ideToolbars{};                 // the design toolbars the settings show
    // From exec/
    // The start-up opens, queued last and run once from the main loop: the first library asked for
    // so far, else the command line's non-report file (empty: none), opens and starts.
    std::function<void(const strxxx& library)> startupOpens{};
    // Later from library/ (the application object's message-loop test). Empty: none is installed.
    std::function<void()> messageLoopTest{};             // the library layer's message-loop callback
    // From library/
    // Shut-down of the core's objects (the locale is the shell's).
    std::function<void()> shutDown{};
};

// Libraries (the library layer).
struct SHELLlibraries {
    // From library/ (the frame's control message, and the file a second start hands over). Empty:
    // nothing opens.
    // Opens a library beside those open, with its start-up or without: 0 or an error.
    std::function<int(const strxxx& path, bool withStartup)> open{};
    // Later from library/ (the frame's control message: close and find a library by name). Empty:
    // none is found, nothing closes.
    // Closes the first open library of that name (ignoring case), asking it first: true when closed.
    std::function<bool(const strxxx& name)> closeByName{};
    std::function<void*(const strxxx& name)> find{};
    // From library/
    // Every library agrees to close and all are closed (all: without asking each again); false
    // when one refused.
    std::function<bool(bool all, bool skipCheck)> closeAll{};
    // Later from ide/
    std::function<bool()> designLibraryOpen{};
    std::function<void()> closeDesignLibrary{};
    // From library/
    std::function<bool()> optionFlag{};  // the application option flag
    // Later from exec/ (a method text or an expression run for the frame's control message). Empty: nothing
    // runs, the evaluation fails.
    // Runs a method text (a reference with its parameters) in the library's context: its error.
    std::function<int(void* library, const strxxx& method)> runMethod{};
    // Evaluates an expression in the library's context (or none): false when it failed.
    std::function<bool(const std::string& expression, void* library, std::string& result)> evaluate{};
};

// Window objects (the window lists), the window object procedure and the window layer's work.
struct SHELLwindows {
    // From platform/
    std::function<intptr_t(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)> objectProc{};
    // Frees the window objects whose deletion was deferred: true when any was freed.
    std::function<bool()> freeDeferred{};
    std::function<void*()> topObject{};            // the top window object, or null
    std::function<void*(os::Win win)> objectOf{};  // the window object of a system window
    std::function<bool(void* object)> isMinimised{};
    std::function<os::Win(void* object)> windowOf{};
    std::function<void(int width, int height)> sizeMaximised{};  // the frame's free area changed
    std::function<void()> restoredOrMaximised{};                 // event 26 to maximised objects
    std::function<void(os::Win lostFocus)> frameFocus{};         // the frame got the focus
    std::function<void()> redrawAll{};
    // Later from windows/
    std::function<void()> redrawPending{};  // the windows that need it
    // From print/
    std::function<void()> printTop{};       // redraw all and print the top window (32768)
    // From print/
    // A print preview in front takes the modal pump's turn: true when it did, with cancelled set
    // when its document was cancelled.
    std::function<bool(bool& cancelled)> previewBreak{};
    // From windows/
    // The working message: shown, advanced, its cancel button hit, told that it was cancelled.
    std::function<bool()> workingShown{};
    std::function<void()> workingAdvance{};
    std::function<bool(os::Point screen)> workingCancelHit{};
    std::function<void()> workingCancelled{};
    std::function<bool(os::Win win)> isWorkingWindow{};

    // From menus/
    // What the window objects (xwnd.h) ask of the layers above: the notice that the window list
    // changed (a window created, destroyed, shown, hidden or retitled: the Window menu is enabled
    // while a titled window is open), building a template's fields into a root field, and the
    // window icon cache (an icon handle for an icon id and the root field's library; releasing one).
    std::function<void()> listChanged{};
    // From windows/
    std::function<void(RESreader& reader, fldbasic* root)> buildFromTemplate{};
    // Later from windows/
    std::function<intptr_t(int32_t iconId, void* library)> windowIcon{};
    std::function<void(intptr_t icon)> releaseWindowIcon{};
};

// Fields.
struct SHELLfields {
    // From fields/
    std::function<bool()> deferredWork{};           // true when it did anything
    std::function<void()> repaintPending{};         // fields that asked for a repaint
    // Later from fields/
    std::function<void(int code)> runFieldEvent{};  // a field event at once (106)
    std::function<bool()> inModalState{};
    std::function<bool()> trackingActive{};
    // From fields/

    // The root field of a window object and its owner (a field, normally a window instance's
    // window field). The root field's window is made in the object's system window at the client
    // rectangle (inclusive) with the border kind (3 raised, 0 none) and the size grip; its
    // background is the button face colour. Empty members: the field layer is not there, a window
    // object has no content, may always close, and is closed and freed on its own.
    std::function<os::Win(fldbasic* root, xwnd* object, os::Win parent, const qrect& client, int border, bool sizeGrip)>
        createWindow{};
    std::function<int32_t(fldbasic* field)> kind{};
    std::function<os::Win(fldbasic* field)> windowOf{};  // the field's layer window
    std::function<fldbasic*(os::Win win)> fieldOfWindow{};  // the field a layer window belongs to
    // From ide/ (the help lookup)
    // The help of the field under a screen point of a window (context-help mode); the general
    // help when no field there allows it.
    std::function<void(os::Win win, os::Point screen)> showHelpForPoint{};
    // From fields/
    std::function<intptr_t(fldbasic* field, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)> proc{};
    // Later from fields/
    std::function<xwnd*(fldbasic* owner)> mainWindowOf{};  // the window object an owner answers
    std::function<void*(fldbasic* field)> libraryOf{};     // the field's library context
    std::function<void(fldbasic* root)> windowClosed{};
    std::function<void(fldbasic* owner)> closeOwner{};
    std::function<void(fldbasic* field, xwnd* object, os::Win win)> setWindowObject{};
    // From windows/
    // Whether a root field lets its window object close (argument 1: ask first), and the end of a
    // root field when its object goes (only the roots the object owns are freed).
    std::function<bool(fldbasic* root, int argument)> canClose{};
    std::function<void(fldbasic* field)> destroy{};
    // Later from fields/
    std::function<void(fldbasic* field)> doPendingRedraws{};
    // From fields/
    // The program's focus field and the active instance, and setting them.
    std::function<fldbasic*()> focusField{};
    std::function<void(fldbasic* field)> setFocusField{};
    std::function<fldbasic*()> activeInstance{};
    std::function<void(fldbasic* instance)> setActiveInstance{};
    // Later from fields/
    // The smallest size the root field's window takes (false: no limit).
    std::function<bool(fldbasic* root, int32_t& width, int32_t& height)> minimumSize{};
    // From fields/
    // Keys that no field took: an edit in place finishes (false when it cannot), the focused
    // field's context menu opens at no point, the help of the focused field (false when no field
    // allows it) and the general help.
    std::function<bool()> inPlaceEditing{};
    std::function<bool()> finishEdit{};
    std::function<void()> contextMenu{};
    // From ide/ (the help lookup): the help key's help of the focused field (false: no field has
    // the focus), and the general help.
    std::function<bool()> focusHelp{};
    std::function<void()> generalHelp{};
};

// Execution contexts, tasks and the web client server.
struct SHELLexec {
    // From exec/
    std::function<bool()> mainContextReady{};
    // From server/
    std::function<void()> runMainContext{};
    // From exec/
    std::function<bool(const qevent* object)> mainContextContains{};
    // Later from server/ (the worker contexts' cancelled queue head, and socket messages to the frame).
    // Empty: not cancelled, the message is dropped.
    // On a worker context: whether its queue head is cancelled.
    std::function<bool(bool& cancelled)> workerQueueHead{};
    std::function<void(uint32_t message, uintptr_t wp, intptr_t lp)> socketMessage{};
    // From server/
    std::function<void()> closeTimedOutTasks{};
    std::function<void()> timeSlice{};
    std::function<bool()> poolExists{};
    // From exec/
    std::function<void(int notification)> notifyTasks{};
};

// The debugger.
struct SHELLdebugger {
    // From ide/ (the debugger)
    std::function<bool()> active{};
    // Later from ide/
    std::function<bool()> singleStepping{};
    // First look at a message taken while waiting: true when it swallowed it.
    // From ide/ (the debugger)
    std::function<bool(const os::Msg& m)> firstLook{};
    // From ide/ (the debugger)
    std::function<void(const os::Msg& m)> note{};
    // A quit is asked for: halted methods end, as the debugger's Stop ends them.
    // From ide/ (the debugger)
    std::function<void()> quitEndsHalt{};
};

// Toolbars, menus, help and components: the frame's companions.
struct SHELLframe {
    // Later from windows/
    std::function<void()> showDocks{};  // the docking areas and floating toolbars
    // From menus/
    std::function<bool()> hasToolbars{};
    std::function<void(int width, int height)> layoutDocks{};
    // From menus/
    std::function<void(uint32_t message)> toolTip{};  // the tip is told of input (keys, presses, moves)
    std::function<void()> toolTipTimer{};             // timer 2
    // The window bar's tip: the pointer at a point of the frame's client area, over the bar or
    // not; over an entry whose title was cut, that title with the entry's area, the tip's anchor
    // and its side (0 below, 3 above), all in frame client coordinates. Empty: no tips.
    std::function<void(os::Win frame, os::Point point, const std::string* title, const os::Rect& area,
                       os::Point anchor, int side)>
        barTip{};
    // From menus/
    std::function<bool()> createMenuBar{};
    std::function<void()> menuCommandStates{};
    // Later from windows/
    // Menu commands and the recorder: true when it took the event.
    std::function<bool(uint16_t command)> recordCommand{};
    // Later from external/
    // A component that asked to see frame messages: an answer when it handled the message.
    std::function<std::optional<intptr_t>(uint32_t message, uintptr_t wp, intptr_t lp)> componentHook{};
    // From external/ (message 1068: the Java machine started for the frame)
    std::function<intptr_t()> startJavaMachine{};
    // Later from windows/
    std::function<void()> systemColoursChanged{};
    std::function<void()> settingsChanged{};
    // Later from external/
    std::function<bool()> ddeBusy{};  // a DDE transaction runs or a conversation waits
    // From print/
    std::function<bool()> printJobRunning{};
    // The print job replaced by one for the default printer (after the printer settings changed).
    std::function<void()> replacePrintJob{};
    // A window of the print job's own (its dialogs, preview and screen), whose root field this is:
    // the job waits there for the user, so it takes input while the job runs.
    std::function<bool(fldbasic* root)> printJobWindow{};

    // Later from windows/
    // The docking manager (toolbars docked at the frame's edges and floating toolbars), as the
    // window objects ask it: whether it exists, whether a window object is one of its dock areas
    // or floating toolbars, the window object of its first floating toolbar and of the dock area
    // raised longest ago, moving a floating toolbar to the end of its list, raising a dock area,
    // redrawing them all.
    std::function<bool()> dockManager{};
    std::function<bool(xwnd* object)> isDockArea{};
    // Later from menus/
    std::function<bool(xwnd* object)> isFloatingToolbar{};
    std::function<xwnd*()> firstFloatingToolbar{};
    // Later from windows/
    std::function<xwnd*()> firstRaisedArea{};
    std::function<void(xwnd* object)> moveFloatingToEnd{};
    std::function<void(xwnd* object)> raiseArea{};
    std::function<void()> redrawDocks{};
    // The height reserved at the top of the screen (docked areas); restored windows stay below it.
    std::function<int32_t()> reservedTop{};
    // Later from windows/
    // The small-caption frame of palettes and tool windows: a button down on its system menu.
    std::function<intptr_t(os::Win win, uintptr_t wp, intptr_t lp)> toolFrameButtonDown{};
    // An external component that watches window-object messages: an answer when it took one.
    std::function<std::optional<intptr_t>(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)>
        objectMessageHook{};
    // From menus/
    // The system menu of a window object at a screen point: the command of the line chosen (0:
    // none). Lines that cannot be chosen are shown disabled.
    std::function<uint32_t(os::Win win, const std::vector<WOBmenuLine>& lines, os::Point screen)> trackSystemMenu{};
};

// What the shell frees and stops at the end that belongs above it.
struct SHELLglobals {
    // Later from values/ (and the class layer's global tables from library/): freed here once those
    // layers keep program-wide buffers. Empty: there is nothing to free.
    std::function<void()> freeValueGlobals{};  // the value layer's buffers and record definitions
    // Later from library/
    std::function<void()> freeClassGlobals{};
    // From datafile/
    std::function<void()> freeDataGlobals{};
    // From menus/
    std::function<void()> menusTerm{};
    // From print/ (closes what still prints and frees the destinations)
    std::function<void()> printTerm{};
    // From external/ (the external code host: made with its libraries registered, and freed)
    std::function<void()> externalHostCreate{};
    std::function<void()> externalHostDestroy{};
};

// The core's run-mode switch, its standard menus and its shut-down (corestartup.h), as far as they
// belong to the layers above.
struct SHELLcore {
    // Later from windows/
    // The top windows that have a window record, the frame excepted: the shown ones, or the hidden
    // ones, in window order.
    std::function<std::vector<void*>(bool hidden)> windows{};
    // Later from windows/ (a window's mode visibility and its place in the window order). Empty: no window
    // changes.
    // Applies a window's mode visibility for a mode (shown when its mode mask holds the mode): true
    // when it is shown afterwards.
    std::function<bool(void* window, int mode)> applyMode{};
    std::function<void(void* window)> dropFromOrder{};  // a window just hidden gives up its place
    std::function<void(void* window)> bringToFront{};
    // Later from windows/
    std::function<void()> refreshOrder{};
    // Later from menus/
    std::function<void()> removeMenu116{};  // from the menu bar, when installed
    // From menus/
    std::function<void()> updateToolbars{};
    // Later from ide/
    std::function<void(bool run)> editorRunMode{};  // the method editor told whether the mode is 2
    // From ide/
    std::function<void()> modeToolbar{};  // the mode toolbar (19130) shows the new mode
    // From menus/
    std::function<void()> refreshMenuCommands{};
    std::function<void()> rebuildMenuBar{};
    // A standard menu installed (position 0: its own place), and the menu bar redrawn.
    std::function<void(int menu, int position)> installMenu{};
    std::function<void()> redrawMenuBar{};
    // From exec/
    // Every execution context's queue emptied without running its entries (a fatal error).
    std::function<void()> flushContexts{};

    // Later from external/
    // The shut-down, in the order it runs (each empty while its layer is missing).
    std::function<void()> componentsShutDown{};  // the component libraries are told
    // From exec/
    std::function<void()> freeCommandTable{};
    // From library/
    std::function<void()> closeIconCache{};
    // Later from menus/
    std::function<void()> closeToolbarManager{};
    // Later from windows/
    std::function<void()> releaseFrameExtras{};  // and the frame's second object
    // Later from exec/: today the main context goes with the root object and the workers with
    // their pool, after the instances closed. Empty: they stay until then.
    std::function<void()> releaseContexts{};     // their queues emptied, then the contexts released
    // From library/
    std::function<void()> closeAllInstances{};
    std::function<void()> deleteDeferredLibraries{};
    // From external/
    std::function<void()> freeComponentStore{};
    // From external/ (the external code libraries: every routine closed)
    std::function<void()> freeComponentLibraries{};
    // Later from datafile/: the data manager stops once, in the shell's clean-up (freeDataGlobals);
    // empty until a second stop is safe.
    std::function<void()> releaseDataManager{};
    // Later from library/ (the application object's display settings). Empty: nothing is saved.
    std::function<void()> saveDisplaySettings{};  // the library layer's
    // From library/
    std::function<void()> freeIdeTables{};        // the object table, the tools, the recent files
    std::function<void()> libraryCleanUp{};       // the instances' dynamic method table
};

struct PLATservices {
    // Later from windows/
    GDIfontServices fonts;
    // From library/
    GDIiconServices icons;
    SHELLboxes boxes;
    SHELLstartupSteps startup;
    SHELLlibraries libraries;
    SHELLwindows windows;
    SHELLfields fields;
    SHELLexec exec;
    // Later from ide/
    SHELLdebugger debugger;
    SHELLframe frame;
    SHELLglobals globals;
    SHELLcore core;
};
void PLATsetServices(PLATservices s);
const PLATservices& PLATserviceTable();
// Fills the members the platform layer provides, here and in the kernel's table
// (platform/provides.cpp).
void PLATprovideServices();
