// The status bar of an open window: field 31995 (a status bar field) along the bottom of the
// window, or along its top when the class places it there. A class whose status bar setting is on
// shows one when it opens, with the panes its class keeps (one pane when it keeps none).
//
// In the notation it is the window's $statusbarobj: its $panes group (a pane by number, $first,
// $next, $add with an optional width, $remove, $count), $currentpane, and $statusbar and
// $statusbarplace as the window has them. A pane answers its $text, $width and $autowidth.
#pragma once

#include <cstdint>

#include "notation/item.h"

class fldbasic;
class fldstatusbar;
class fldwininst;
class fldval;
class notationparams;
class wrfmt;

// The window's status bar, or null.
fldstatusbar* WINSTstatusBar(const fldwininst& w);
// Shows or hides the status bar; one that should show and does not exist is made, at the
// window's status bar place, with the class's panes.
void WINSTshowStatusBar(fldwininst& w, bool show);
// Moves the status bar to a place (1 the top, anything else the bottom), keeping it shown or not.
void WINSTplaceStatusBar(fldwininst& w, int32_t place);
// Hands the class's status bar settings to the field: its panes (flags and widths) and its
// current pane.
void WRFMTapplyStatusBar(wrfmt& format, fldstatusbar& bar);
// The window's status bar properties (804 shown, 1100 the place) and its notation item's (800);
// true when answered.
bool WINSTstatusBarAttribute(fldwininst& w, int id, int op, notationparams& params, fldval& result);
bool WINSTstatusBarItem(fldwininst& w, int m2, int m3, notationparams& params, fldval& result);

inline constexpr int32_t WINkindPaneItem = 49;

// One pane of an open window's status bar. It holds the window with its serial: an item whose
// window went, or whose pane is no longer there, answers nothing of its own.
class winpaneitem : public notationitem {
public:
    winpaneitem(fldwininst* window, int16_t pane, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    fldwininst* window() const;
    int16_t pane() const { return pane_; }

private:
    fldwininst* window_;
    uint32_t serial_;
    int16_t pane_;
};
