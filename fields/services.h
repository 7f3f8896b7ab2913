// What the field layer asks of the layers above it (window instances, list and table fields, the
// design editor). Each member names the folder that provides it and what the field layer does
// while it is empty: the layer is not there, and the fields behave as they would without it.
#pragma once

#include <cstdint>
#include <functional>

#include <string>
#include <utility>
#include <vector>

class fldbasic;
class fldval;
class fldwindow;
class fldpopuplines;
class tqappfile;
struct CLASSREF;
class qevent;
struct WNDpaintStruct;
struct qkey;
namespace os {
class Dc;
}

// A field's answer to a tooltip request (message 1035 with code 1 and this record as its last
// parameter): the tip's text and the area that keeps it (the field window's client coordinates,
// inclusive); ready when the field gave a tip. The asker gives the mouse point (x, y, client
// coordinates); a field may place the tip at a height of its own (pointY, -1: below the mouse).
struct FLDtipRequest {
    std::string text;
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    bool ready = false;
    int32_t x = 0, y = 0;
    int32_t pointY = -1;

    // The field's tip: its text, the area that keeps it, the height it shows at.
    void give(std::string tip, int32_t l, int32_t t, int32_t r, int32_t b, int32_t tipY)
    {
        text = std::move(tip);
        left = l;
        top = t;
        right = r;
        bottom = b;
        pointY = tipY;
        ready = true;
    }
};
inline constexpr uintptr_t FLDtipAsked = 1;
// A context click from the keyboard (message 1036): its parameter is the point (-1, -1), so a field
// that takes another record with that message leaves this one alone.
inline constexpr uintptr_t FLDcontextFromKeys = 1;

// A line of a popup list's popup: its text (OS characters) and whether it shows a check mark.
struct FLDpopupLine {
    std::string text;
    bool checked = false;
    bool disabled = false;  // shown greyed, cannot be chosen
};

struct FLDservices {
    // From windows/: a window instance finishes entering data (accept, or cancel; with Ctrl held).
    // Empty: nothing waits for entered data.
    std::function<void(bool accept, bool ctrl)> finishEnterData{};
    // Later from windows/: whether the window field's instance may close now; a close refused
    // here stays open. Empty: every window may close.
    std::function<bool(fldwindow* window)> instanceCanClose{};
    // From listfields/: a table field asked for the next focusable field after a child (none: start).
    // Empty: tables give no field and never stop the search.
    std::function<fldbasic*(fldbasic* table, fldbasic* after, bool forward, bool& stop)> tableNextField{};
    // From windows/ design editor: a mouse-down or a left double click (the message says which) on a
    // field in design mode; true when it took it.
    // Empty: design mode takes no clicks.
    std::function<bool(fldbasic* field, uint32_t win, uint32_t message)> designMouseDown{};
    // From windows/ design editor: the default answer of a field in design mode to a design command
    // (message 1037, codes 1 to 39, with its argument). Empty: design commands are not answered (0).
    std::function<intptr_t(fldbasic* field, int code, intptr_t argument)> designCommand{};
    // From windows/ design editor: the marks of design mode (corner squares of a selected field, its
    // name label) drawn over a field after its own paint. Empty: fields show none.
    std::function<void(fldbasic* field, os::Dc* dc)> designPaint{};
    // From windows/ design editor: a key no field took may be the design hot key; true when it was.
    // Empty: there is no hot key.
    std::function<bool(const qkey& key)> designHotKey{};
    // From windows/: a field in design mode changed; its window's class is marked changed. Empty:
    // nothing is told.
    std::function<void(fldbasic* field)> designFieldChanged{};
    // From menus/: the mouse moved to a point (x, y) of a field's window: the field is asked for its tip,
    // which shows after the delay (a tip that went no longer needs it). Empty: fields show no tips.
    std::function<void(fldbasic* field, uint32_t win, int32_t x, int32_t y)> fieldMouseMove{};
    // From windows/: the data-entry state of a window field (0 not entering, 1 entering data, 2
    // restricted entry) and its second entry flag. Empty: no window is entering data (0).
    std::function<int32_t(fldbasic* window, bool& secondFlag)> windowEntryState{};

    // From menus/ (the menus of popup menu fields, popupmenu.h). Empty: the fields have no menu.
    // A menu class of the field's library (by name) opened as an instance of that name for the
    // field, into menu (a menu reference of the menu layer); false when the name names no menu class.
    std::function<bool(fldbasic* field, const std::string& className, const std::string& instanceName,
                       int16_t& menu)>
        openPopupMenu{};
    // The title of the menu, or the text of the line of a command (OS characters).
    std::function<std::string(int16_t menu, int32_t command, bool ofCommand)> popupMenuText{};
    // Shows the menu below a screen rectangle and answers the event of the chosen line, or null.
    std::function<qevent*(int16_t menu, int32_t left, int32_t top, int32_t right, int32_t bottom)> trackPopupMenu{};
    // The event of the menu's line whose shortcut is the key, or null.
    std::function<qevent*(int16_t menu, const qkey& key)> popupMenuKey{};
    // The command of the first enabled line, among the menus of the menu bar, whose shortcut is
    // the key, or null (menubar.h). Keys no field takes are looked up there.
    std::function<qevent*(const qkey& key)> barMenuKey{};
    // From windows/: a key no field took goes to the menu bar of the field's window (a window
    // with menus of its own); true when a line's shortcut took it. Empty: windows have no bars.
    std::function<bool(fldbasic* field, const qkey& key)> windowMenuKey{};
    // The menu is filled again from its lines; the reference is given back (menu becomes 0).
    std::function<void(int16_t menu)> rebuildPopupMenu{};
    std::function<void(int16_t& menu)> releasePopupMenu{};
    // The menu instance behind the menu (null: none).
    std::function<void*(int16_t menu)> popupMenuInstance{};
    // The popup of a popup list field (popuplist.h): its lines shown as a popup menu below a
    // screen rectangle; answers the chosen line (from 1), 0 when none was chosen. Empty: the
    // popup never opens (0).
    std::function<int32_t(const std::vector<FLDpopupLine>& lines, int32_t left, int32_t top, int32_t right,
                          int32_t bottom)>
        trackPopupLines{};
    // From listfields/ (the list inside a drop-down, dropdown.h): the popup list, headed or plain,
    // made as the child filling the drop-down's window and set as the controller's popupList; it
    // shows the controller's list through its owner's lines, starts on the controller's line and
    // holds the mouse. False when none was made. Empty: no drop-down opens.
    std::function<bool(fldpopuplines& controller, fldwindow* window, bool headed)> makeDropDownList{};

    // From ide/ (the colour, line and pattern pickers of window-class push buttons): opens the
    // popup of a button mode (12 colour, 13 line, 14 pattern) at a point where windows are placed
    // (FLDplacePoint: the frame's client area) with the button's
    // value; the chosen value comes back later through fldwinpush::pickerChosen. False when no
    // popup opened. Empty: no picker opens and the button keeps its value.
    std::function<bool(fldbasic* button, int32_t mode, int32_t x, int32_t y, int32_t value, bool byButtonDown)>
        pickValue{};

    // From print/ (the screen output a screen report field shows, repscreenfield.h). Empty: the
    // field shows nothing and its requests answer as without an output.
    // A command of the output (32817 print, 32819 print the page shown, 32821 close, 32822 actual
    // size): 0 when it was done.
    std::function<int(void* output, int command, int32_t argument)> reportScreenCommand{};
    // Prints the output to the thread's destination (prepared first when asked): true when printed.
    std::function<bool(void* output, bool prepare)> reportScreenPrint{};
    // Draws the output into the field.
    std::function<void(void* output, fldbasic& field, WNDpaintStruct& ps)> reportScreenPaint{};
    // The field went: the output lets its document go.
    std::function<void(void* output)> reportScreenGone{};
    // A key pressed in the field (its virtual key): true when it paged or scrolled the output.
    std::function<bool(void* output, fldbasic& field, int virtualKey)> reportScreenKey{};

    // From print/ (the report class design editor that a report design field holds,
    // repdesignfield.h). Empty: the field holds no editor and shows an empty area.
    // A design editor of a report class made as a child of the field, filling its client area;
    // enabled or not. Null when it cannot be made. The editor is a child field of the owner.
    std::function<fldbasic*(fldbasic* owner, const CLASSREF& cls, bool enabled)> reportDesignCreate{};
    // An empty report class that lives only in the library's class cache; false when none could be
    // made. Dropped with reportDesignDropClass.
    std::function<bool(tqappfile* library, CLASSREF& out)> reportDesignNewClass{};
    std::function<void(const CLASSREF& cls)> reportDesignDropClass{};
    // The editor reads its class again (refresh), or recomputes its sizes and layout (the page of
    // its class changed).
    std::function<void(fldbasic* editor)> reportDesignRefresh{};
    std::function<void(fldbasic* editor)> reportDesignRelayout{};
    // The editor fills its field's client area again (the field changed its size).
    std::function<void(fldbasic* editor)> reportDesignFit{};
    // A view setting of the editor (FLDrdView* in fldnums.h): read into value, or set from it (a
    // side width is clamped to the editor's room); false for a setting the editor does not have.
    std::function<bool(fldbasic* editor, int setting, bool assign, int32_t& value)> reportDesignView{};
    // The report fields a property of the selection goes to: the selected ones, or only the
    // current field when there is one; their numbers in the class, in field order.
    std::function<std::vector<int32_t>(fldbasic* editor)> reportDesignSelection{};
    // A property of one report field of the editor's class (operations as fldbasic::attribute);
    // false when the field does not have the property.
    std::function<bool(fldbasic* editor, int32_t field, int id, int op, fldval* value, fldval& result)>
        reportDesignFieldAttribute{};
    // The editor's methods: opens its report field window (FLDrdOpenFieldWindow) or reads the page
    // layout of the current print job again (FLDrdReadPageLayout); false when it did nothing.
    std::function<bool(fldbasic* editor, int method)> reportDesignMethod{};

    // A window's toolbar field showing a built-in toolbar along the window's top (below: its
    // bottom); its controls send their commands to that window (message 1031). Null: no toolbar.
    std::function<fldbasic*(fldbasic* window, int32_t toolbar, bool below)> newBuiltinToolbar{};
    // Shows a value on the control of a window's toolbar field that has the command: pressed or
    // not for a check button, selected for a radio button. False when no control has it.
    std::function<bool(fldbasic* toolbarField, int32_t command, int32_t value)> setToolbarControl{};
};

const FLDservices& FLDserviceTable();
void FLDsetServices(FLDservices services);

// Fills the members of the layers below that the field layer provides (fields/provides.cpp).
void FLDprovideServices();
