// What the menu layer asks of the system around it, in one table: the palettes and the Help menu's
// view of the design environment from ide/ (ide/provides.cpp), and its own answers and those of
// the layers below (texts, command states, fonts, the application's mode, busy flag and modal
// state, menu instances) filled by menus/provides.cpp. Tests replace members. Members nothing
// fills answer as a program without that part: no text, nothing disabled, no width, and so on.
//
// MENUprovideServices (menus/provides.cpp) also fills the platform's, the window layer's, core's
// and the other lower layers' members the menu layer provides: the frame's menu bar, the standard
// menus installed, rebuilt and redrawn, the edit command states, the system menus of window
// objects as popups, the menus' shut-down, and the menu layer's turn at every application event.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "menus/menu.h"
#include "platform/gdi.h"

class tqappfile;
class qevent;
class toolwindow;
class appinst;
struct CLASSREF;

struct MNUservices {
    // From menus/ and the layers below (menus/provides.cpp)
    // A numbered text (OS characters), empty when there is none.
    std::function<std::string(int id)> text;
    // The application command-state query: answers disabled, hidden and checked.
    std::function<void(int32_t command, bool& disabled, bool& hidden, bool& checked)> commandState;
    // Mode bits of a built-in menu number.
    // Any provider may leave it empty.
    std::function<uint16_t(int32_t builtin)> builtinModeBits;
    // The application library option flag (chooses the second submenu number of a "p..%.." prefix).
    // Any provider may leave it empty.
    std::function<bool()> libOptionFlag;
    // Menus other layers fill (114 system tables, 117 window frame, 1530, 1532, window list 113,
    // 115 preparation, extra system-table lines of 21000, 21019, 21103): false when nothing added.
    std::function<bool(qmenuref menu, int32_t builtin)> fillBuiltin;
    // Menu instances (menu classes).
    std::function<bool(void* instance)> instanceValid;  // valid and not being destroyed
    std::function<void(void* instance, qmenuref menu)> fillFromInstance;
    // Any provider may leave it empty.
    std::function<uint16_t(void* instance)> instanceModeBits;
    std::function<menumaker*(void* instance)> instanceFactory;
    std::function<bool(void* instance)> instanceHeld;
    // Any provider may leave it empty.
    std::function<bool(void* instance)> instanceUsable;  // may be closed now
    std::function<void(void* instance)> instanceClose;
    // Any provider may leave it empty.
    std::function<int32_t(void* instance)> instanceStandsFor;  // the built-in number it stands for
    // Menu text measuring (menu font plus style): width in pixels.
    std::function<int32_t(const std::string& text, uint8_t style)> measure;

    // The application's state as the bar reads it: the mode (1, 2 run, 4 design, as the
    // application numbers them), busy and modal (toolbars then take no input either); whether menus may switch the mode, and the
    // switch to mode 4 that a menu of that mode asks for when it enters the bar.
    std::function<uint16_t()> mode;
    std::function<bool()> busy;
    std::function<bool()> modal;
    std::function<bool()> modeSwitchAllowed;
    std::function<void()> switchToDesign;
    // The bar is drawn again.
    std::function<void()> redrawBar;
    // Whether a command object can run now (a chosen line is checked before it is made).
    // Any provider may leave it empty.
    std::function<bool(qevent* command)> canRun;
    // The Help menu's about line: the root application object's about-line text (empty: the
    // line keeps its own).
    // Any provider may leave it empty.
    std::function<std::string()> aboutLine;

    // The command states' view of the windows and fields around them (menus/provides.cpp and
    // tests; empty members answer as a program with no such window or field).
    std::function<bool()> restrictedByApp;  // the application-wide menu restriction
    // The front normal window, when there is one not flagged as deleted: its own restriction flag.
    // Any provider may leave it empty.
    std::function<bool(bool& restricts)> frontWindow;
    // Any provider may leave it empty.
    std::function<bool()> fieldAllows106;  // the front window field's query (restricted by the application)
    // Any provider may leave it empty.
    std::function<bool()> field1050;       // the front window field's answer to 1050
    // Any provider may leave it empty.
    std::function<bool()> findCanContinue;
    // Any provider may leave it empty.
    std::function<void(bool restricted)> tellDocks;
    // The target field (null: none), its top parent, and a message sent to either.
    // Any provider may leave it empty.
    std::function<void*()> targetField;
    // Any provider may leave it empty.
    std::function<void*(void* field)> topParent;
    // Any provider may leave it empty.
    std::function<bool(void* field, uint32_t message, uintptr_t wp, void* record)> send;
    // The evaluated help expression of a menu-class line, by its number in the class (false: none).
    std::function<bool(void* instance, int line, std::string& help)> classLineHelp;
    // The help topic of a menu-class line, by its number in the class, or the menu's when the line
    // has none, and the library whose help holds it (false: none).
    std::function<bool(void* instance, int line, std::string& topic, void*& library)> classLineTopic;
    // Status help goes to the frame's status bar.
    std::function<void(const std::string& help)> statusBar;
    // The help of a line of menu 1532.
    // Any provider may leave it empty.
    std::function<std::string(int32_t command)> coreCommandHelp;

    // The toolbars' view of the system (menus/provides.cpp and tests)
    // A control of a class was clicked: runs the method of its line in the instance. Empty: the
    // instance's event method hears evClick with the line.
    // Any provider may leave it empty.
    std::function<void(toolwindow& toolbar, int line)> toolbarClick;
    // A built-in control's application command. Empty: queued on the main event queue.
    // Any provider may leave it empty.
    std::function<void(int32_t command)> toolbarCommand;
    // Menu buttons: opens the named menu as a popup at a place on the screen and answers whether a
    // line was chosen. Empty: no menu instance layer (nothing opens).
    std::function<bool(const std::string& menu, appinst* task, const MENUplace& at)> openToolbarMenu;
    // A popup of lines at a point: the chosen line (from 1), 0 when none. Empty: none chosen.
    // Any provider may leave it empty.
    std::function<int(const std::vector<std::string>& lines, int current, qpoint at)> popupLines;
    // The library's current user level (0: none; bit 15: not available). Empty: 0.
    // Any provider may leave it empty.
    std::function<int(const CLASSREF& cls)> userLevel;
    // The frame window's client rectangle (from 0, 0). Empty: the drawing layer's.
    // Any provider may leave it empty.
    std::function<qrect()> frameClient;

    // From ide/ (the Help menu's library lines)
    // The open libraries that have a help title (title and library, in the order of the library
    // list), and the command a library's line got.
    std::function<std::vector<std::pair<std::string, void*>>()> helpLibraries;
    std::function<void(void* library, int32_t command)> setLibraryHelpCommand;

    // From ide/ (the method editor)
    // A menu line chosen with Shift: opens the method editor at the line's methods in the class
    // that defines them. Empty: the line runs as it was chosen.
    std::function<void(tqappfile* library, int32_t classNumber, int32_t line)> openLineMethods;

    // From ide/ (help)
    // Opens a help topic of a library (null: the program's own help). Empty: F1 on a menu line
    // shows nothing.
    std::function<void(void* library, const std::string& topic)> showHelpTopic;

    // From ide/ (the toolbar options dialog)
    // The line of a docking area's context menu: opens the toolbar options dialog, or brings it to
    // the front. Empty: the area has no context menu.
    std::function<void()> openToolbarOptions;

    // From ide/ (the toolbar editor)
    // A property of a toolbar class or of one of its controls was assigned through the notation
    // (the property inspector, a method): the class's editor shows it afresh. Empty: nothing
    // more happens.
    std::function<void(tqappfile* library, int32_t classNumber)> toolbarClassAssigned;

    // From ide/ (the palette popups)
    // A toolbar's palette button opens the palette of its kind (11 colour, 12 line, 13 pattern)
    // with its top-left corner at a point of the frame's client area, showing the value; chosen
    // hears the value the user picks (not when the palette is cancelled). False when no palette
    // opened.
    std::function<bool(int kind, qpoint at, int32_t value, tqappfile* library, std::function<void(int32_t)> chosen)>
        openPalette;
};
const MNUservices& MNUserviceTable();
void MNUsetServices(MNUservices services);

// Fills the members the menu layer provides to the layers below, and its own table's members
// that the menu layer and the layers below answer.
void MENUprovideServices();
