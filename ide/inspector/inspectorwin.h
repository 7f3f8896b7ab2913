// ide/inspector/inspectorwin: the property inspector's window on the display (window id 63, template 63):
// the tab pane (field 1) whose strip shows one tab per tab group of the rows, the status bar
// (field 2) whose first pane shows the title, and the grid field over the pane's page area, which
// draws the lines and carries the cell editor over the current line. The model is PRPgrid; the
// window only shows it and hands the mouse and the keys to it. Without a display (no frame
// window) the inspector works without a window.
#pragma once

#include <memory>
#include <string>

#include "ide/inspector/inspectorcell.h"
#include "ide/inspector/inspectordraw.h"
#include "ide/inspector/inspectortext.h"
#include "windows/dialogfields.h"

struct xwnd;

inline constexpr uint32_t PRPwindowTemplate = 63;
enum : int32_t { PRPfieldTabPane = 1, PRPfieldStatusBar = 2, PRPfieldGrid = 3 };
// The context menus: of a line (menu 15480, its lines from text 15481), and of the window (menu
// 21008, its lines from text 16501).
inline constexpr int32_t PRPmenuLine = 15480, PRPmenuWindow = 21008;
inline constexpr int32_t PRPmenuLineTexts = 15481, PRPmenuWindowText = 16500;
inline constexpr int PRPcmdCannotInherit = 1207;
// The fatal error of a window that cannot be made, and its source.
inline constexpr int PRPerrNoWindow = 1109;
inline constexpr const char* PRPerrSource = "PROPINSP";

// The grid on the display: its lines, the split position and the cell editor.
class PRPgridField : public fldbasic {
public:
    PRPgridField(const FLDCREATE* record, PRPgrid& grid);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;

    PRPgrid& grid;
    PRPcell cell;
    PRPsplitDrag drag;
    int topLine = 1;  // the first line shown
    int cursor = PRPcursorArrow;
    // The line under a client point (0 none).
    int lineAt(int32_t y) const;
    // The open pop-up list's rectangle (below the current line, from the split position), and the
    // expanded editor's (over the entry, growing downwards), in client coordinates.
    os::Rect popupRect(int32_t width) const;
    os::Rect expandedRect(int32_t width) const;
    // Measures the entry for the cell editor: its width and its text's.
    void measureEntry(int32_t width);
    // The context menu at a client point: a line's, or the window's below the last line. The
    // chosen command is carried out; 0 when none was chosen.
    int contextMenu(qpoint point);
    // Redraws the whole grid.
    void redrawAll();
    // The lines that fit the grid whole (at least 1).
    int shownLines() const;
    // The first line shown brought within the lines, and the vertical scroll bar set to it: shown
    // while the lines do not all fit, its page the lines that do.
    void syncScrollBar();
    bool scroll(os::Win win, uint32_t message, int code, int32_t position, bool report) override;
};

// The inspector window itself (window 63): at most one is open.
class PRPwindow : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    ~PRPwindow() override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Becoming active: a running object that went away is let go.
    void activate(bool on) override;

    PRPgridField* gridField = nullptr;
    fldbasic* tabPane = nullptr;
    fldbasic* statusBar = nullptr;
    std::string title;
    // The pane's place, and the height of its strip, which the grid leaves free while it shows.
    qrect paneRect;
    int32_t stripHeight = 24;
    bool showingTabs = false;  // the grid's tabs are being put on the strip
};

// A page of the tab pane is shown: a changed text of the old line goes in first, then the grid
// takes the lines of that tab, its first line current.
void PRPpageShown(PRPwindow& w, int tab);
// Opens the window for the grid (or brings it to the front); null without a display.
xwnd* PRPopenInspectorWindow(PRPgrid& grid);
void PRPcloseInspectorWindow();
// The open inspector window, or null.
PRPwindow* PRPinspectorWindow();
// The grid changed (objects, rows, tabs, a value): the tabs, the title and the lines are shown
// again, and the cell editor is placed on the current line.
void PRPwindowChanged();
// The open window's rectangle (screen); false when none is open.
bool PRPcurrentWindowRect(PRPwindowRect& out);
// Redraws one line of the open window (0: every line), at once with immediate.
void PRPwindowRedrawLine(int line, bool immediate = false);
// Shows a text in the status bar's first pane.
void PRPwindowStatus(const strxxx& text);
