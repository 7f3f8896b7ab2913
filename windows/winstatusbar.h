// The status bar of an open window: field 31995 (a status bar field) along the bottom of the
// window, or along its top when the class places it there. A class whose status bar setting is on
// shows one when it opens, with the panes its class keeps (one pane when it keeps none).
//
// In the notation it is the window's $statusbarobj: its $panes group (a pane by number, $first,
// $next, $add with an optional width, $remove, $count), $currentpane, and $statusbar and
// $statusbarplace as the window has them. A pane answers its $text, $width and $autowidth.
#pragma once

#include <cstdint>

#include <string>

#include "library/classref.h"
#include "notation/item.h"

class fldbasic;
class fldstatusbar;
class fldwininst;
class fldval;
class notationparams;
class tqappfile;
class wrfmt;

// The window's status bar, or null.
fldstatusbar* WINSTstatusBar(const fldwininst& w);
// Shows or hides the status bar; one that should show and does not exist is made, at the
// window's status bar place, with the class's panes.
void WINSTshowStatusBar(fldwininst& w, bool show);
// Moves the status bar to a place (1 the top, anything else the bottom), keeping it shown or not.
void WINSTplaceStatusBar(fldwininst& w, int32_t place);
// Hands the class's status bar settings to the field: its panes (flags, widths and separators),
// its current pane and its style.
void WRFMTapplyStatusBar(wrfmt& format, fldstatusbar& bar);
// The height of the class's status bar: its font's (the program's default field font when the
// class sets none) and 9 for the bar's frame.
int32_t WRFMTstatusBarHeight(wrfmt& format);
// The status bar takes a style of a library (0: none; its own values come back), its text colour
// the default first.
void WINSTsetStatusBarStyle(fldstatusbar& bar, tqappfile* library, int32_t number);
// A window's message 1045 (WINSTmessageShow with a text of OS characters, Clear or Keep): outside
// design mode, with a shown status bar that has panes, the text shows in its message pane, whose
// own text is kept first and put back by Clear. False when the window has no such bar (the text
// is then not shown: there is no program-wide status line).
bool WINSTstatusMessage(fldwininst& w, uintptr_t form, const char* text);
// The window's status bar properties (804 shown, 1100 the place) and its notation item's (800);
// true when answered.
bool WINSTstatusBarAttribute(fldwininst& w, int id, int op, notationparams& params, fldval& result);
bool WINSTstatusBarItem(fldwininst& w, int m2, int m3, notationparams& params, fldval& result);

inline constexpr int32_t WINkindPaneItem = 49;

// The panes of a status bar: an open window's status bar field, or the stored pane list of a class
// (column 27 of its main record). Pane numbers outside 1 to the count read 0 and change nothing.
class WINpanes {
public:
    WINpanes() = default;
    explicit WINpanes(fldstatusbar& b) : bar(&b) {}
    explicit WINpanes(wrfmt& f) : format(&f) {}
    int count() const;
    uint32_t flags(int n) const;
    int32_t width(int n) const;
    int32_t extra(int n) const;  // the separator's number
    void setFlags(int n, uint32_t flags);
    void setWidth(int n, int32_t width);
    void setExtra(int n, int32_t value);
    // Adds a sunken, bordered pane of the width: its number, or 0 when there are 20 panes.
    int add(int32_t width);
    // Removes a pane; the current pane follows (none when it was the one removed).
    void remove(int n);

    fldstatusbar* bar = nullptr;
    wrfmt* format = nullptr;
};

// Whose panes a pane item names: an open window's, or a class's.
struct WINpaneOwner {
    fldwininst* window = nullptr;
    CLASSREF cls;
};

// The members of the panes group (801): a pane by number, the first, the next, adding, removing
// and the count. True when answered.
bool WINstatusPanesGroup(WINpanes& panes, const WINpaneOwner& owner, int member, notationparams& params,
                         fldval& result);
// The status bar of a window class (member 800 of the class): its panes, current pane, style,
// and whether and where it is shown, kept in the class. True when answered.
bool WINclassStatusBar(const CLASSREF& cls, int m2, int m3, notationparams& params, fldval& result);
// The style named by parameter 1 in the library's style table (an empty name: none, 0); false when
// the library has no style of that name.
bool WINSTstyleNumber(tqappfile* library, notationparams& params, int32_t& number);
std::string WINSTstyleName(tqappfile* library, int32_t number);
// Parameter n of a request as a whole number; false when it is missing or not a number.
bool WINSTparameterNumber(notationparams& params, int n, int32_t& out);

inline constexpr int32_t WINkindStatusBarItem = 48;

// The status bar of an open window (its item holds the window with its serial: an item whose window
// went answers nothing of its own) or of a window class (the settings the class keeps): $panes,
// $currentpane, $font, $fontsize, $statusbarstyle and whether and where it shows.
class statusbaritem : public notationitem {
public:
    statusbaritem(fldwininst* window, const CLASSREF& cls, notationitem* parent, int16_t id,
                  uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    // A path that holds the item keeps it as it is below the step before: the window's own step
    // 800 would be a plain step, which takes no status bar member.
    notationitem* resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText) override;

    fldwininst* window() const;

private:
    fldwininst* window_;
    uint32_t serial_;
    CLASSREF cls_;
};

// A status bar item of an open window (or, without one, of the class) under the parent given (none:
// NOTnewStatusBarParent's), with the id (0: 800); null when neither window nor class is there.
notationitem* NOTnewStatusBarItem(const RECREF& ctx, fldwininst* window, const CLASSREF& cls, notationitem* parent,
                                  int16_t id);
// The owner of a status bar reached without a path: the window's item, or the class's item.
notationitem* NOTnewStatusBarParent(const RECREF& ctx, fldwininst* window, const CLASSREF& cls);
// The item of pane n of an open window's status bar (or, without a window, of the class's) under
// the parent given (none: NOTnewStatusPaneParent's).
notationitem* NOTnewStatusPaneItem(const RECREF& ctx, fldwininst* window, const CLASSREF& cls, int pane,
                                   notationitem* parent, int16_t id);
// The panes group a pane belongs to when it was reached without one: step 801 of a new status bar
// item of the window or class; null when neither is there.
notationitem* NOTnewStatusPaneParent(const RECREF& ctx, fldwininst* window, const CLASSREF& cls);

// One pane of a status bar: of an open window (the item holds the window with its serial: an item
// whose window went answers nothing of its own) or of a class's stored list. An item whose pane is
// no longer there answers nothing of its own either.
class statuspaneitem : public notationitem {
public:
    statuspaneitem(fldwininst* window, int16_t pane, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);
    statuspaneitem(const CLASSREF& cls, int16_t pane, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    fldwininst* window() const;
    int16_t pane() const { return pane_; }

private:
    bool paneGroupOf(int m2, notationparams& params, fldval& result);

    fldwininst* window_;
    uint32_t serial_;
    CLASSREF cls_;
    int16_t pane_;
};
