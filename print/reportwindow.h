// print/reportwindow: the report window, a window of the program's own that shows what the screen
// and preview destinations hold (window 900 for the screen, 903 for a screen that waits for the
// user, 901 for the preview), and the screen report field of a window class (kind 1080), inside
// which screen output shows in an open window.
//
// The report window's buttons go back and forth through the pages, switch the preview between
// its fitted size and actual size, print the whole document or the page shown on the printer and
// save it as a print file; its status line tells the page. Its scroll bars move the view down and
// across a page larger than the window (a fitted preview's bar pages). Keys page and scroll too
// (Page Up and Down, the arrows, Home and End). Closing the window lets the document go.
#pragma once

#include <cstdint>

#include "fields/field.h"
#include "windows/dialogfields.h"

class prioutscreen;
struct xwnd;

inline constexpr std::uint32_t REPwindowScreen = 900;
inline constexpr std::uint32_t REPwindowPreview = 901;
inline constexpr std::uint32_t REPwindowModalScreen = 903;
// The report window's fields.
enum : std::int32_t {
    REPwinPrintPage = 1,
    REPwinPrint = 2,
    REPwinPreview = 3,
    REPwinStatus = 4,
    REPwinZoom = 5,
    REPwinSaveAs = 6,
    REPwinPrevious = 10,
    REPwinNext = 11,
    REPwinPages = 100,
};
// Commands of the report window (its buttons send these to the document).
// The copy command puts the shown page on the clipboard.
enum : int {
    REPwinCmdPrintPage = 1,
    REPwinCmdPrint = 2,
    REPwinCmdPreview = 3,
    REPwinCmdCopy = 4,
    REPwinCmdZoom = 5,
    REPwinCmdSaveAs = 6,
};
inline constexpr int REPtextScreenTitle = 18500;
inline constexpr int REPtextPreviewTitle = 18501;
inline constexpr int REPtextPageStatus = 24959;
inline constexpr int REPtextPageTip = 713;


class fldreportwindow : public fldDialogWindow {
public:
    explicit fldreportwindow(const FLDCREATE* record);
    ~fldreportwindow() override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

    // A window command (REPwinCmd*) or a paging key (a virtual key code): true when it was one.
    bool command(int code);
    bool pageKey(int virtualKey);
    // Lays the buttons, the pages and the status line out over the client area.
    void layout();
    void refresh();

    prioutscreen* destination = nullptr;
    fldbasic* pages = nullptr;  // the drawing area
    bool closed = false;
    // Set when the window goes, for a modal loop that waits for it.
    bool* doneFlag = nullptr;
};

// Opens the report window of a screen or preview destination (hidden until shown): null where
// no window can be made.
fldreportwindow* REPopenReportWindow(prioutscreen& destination, bool modal);
// Closes a report window without letting its document go (its destination goes first).
void REPcloseReportWindow(fldreportwindow* window);
// Pages or scrolls a destination's view for a key (the arrows, Page Up and Down, Home, End) in a
// view of the given height: true when the key was one of them.
bool REPdestinationKey(prioutscreen& destination, int virtualKey, std::int32_t viewHeight);
// Moves a destination's view for a scroll bar's code (os::sb): over the pixels it shows in steps
// of unit pixels (the thumb's position counts steps), a view length less a line for a page; a
// fitted preview down from page to page. False for the end of a scroll.
bool REPscrollDestination(prioutscreen& destination, bool vertical, int code, std::int32_t position,
                          std::int32_t unit, std::int32_t view);
// Draws a destination's view into a field (the report window's pages, a screen report field).
void REPpaintDestination(prioutscreen& destination, fldbasic& field, WNDpaintStruct& ps);
// A turn of the modal pump while a visible preview with its document is the front window: one
// waiting message is handled (and the fields' deferred work run), true then, with cancelled set
// when the preview's document was cancelled; without a message the idle event runs and the
// answer is false, as it is with no such preview in front (the pump then goes on as usual).
bool PRIpreviewBreak(bool& cancelled);
