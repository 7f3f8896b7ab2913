// fields/dropdown: where and how large the list that drops down under a field opens. A drop-down
// opens under its field, as wide as the field or its widest line, whichever is more; one that would
// leave the work area at the bottom opens above the field instead (when that stays inside), and one
// that would leave it at the right is moved left until its right edge meets the work area's.
//
// Its height is that of the lines it shows: the list's lines, but no more than the field shows at
// most; a list with more lines than that gets a scroll bar. Columns of a headed drop-down are as
// wide as their widest cell, but 800 pixels at most together: past that the first gets 200 and the
// others share 600 (a single column is cut to 800).
//
// The drop-down itself is a small top-level window (fldpopupwindow) holding a list field of the
// list layer (FLDservices::makeDropDownList) that shows its owner's list: a headed list for drop
// lists, a plain list for combo boxes. A controller (fldpopupheaded, fldpopuplist) owns it while it
// is open; the window frees the controller with itself. The list holds the mouse: the release of
// the click that opened it chooses nothing, a release over a line or Return chooses that line, a
// press outside cancels; either way the window closes and the owner hears message 1032 with the
// line (0: none).
//
// Invariants: one drop-down is open at a time per kind of owner; the controller's owner outlives
// it (an owner that goes closes its drop-down first). UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/container.h"
#include "platform/gdi.h"

class fldevent;
class qevent;
class qlist;
struct xwnd;

// The widest the columns of a drop-down are together, and the first column's share past that.
inline constexpr int32_t DROPmaxColumnsWidth = 800, DROPfirstColumnShare = 200;
// The room a line's text is given beside its width, and the frame and margin of the popup.
inline constexpr int32_t DROPcellMargin = 10, DROPwidthMargin = 6, DROPheightMargin = 2;

// The placement of a drop-down (screen coordinates; the rectangles inclusive).
struct DROPplacement {
    int32_t x = 0, y = 0, width = 0;
};
DROPplacement DROPplace(const qrect& owner, int32_t minWidth, int32_t height, const qrect& workArea);

// The lines a drop-down shows and its height: rows is the smaller of the list's lines and the most
// the field shows; the line height is raised to the next even number.
struct DROPsize {
    int32_t rows = 0, height = 0;
    bool scrollBar = false;
};
DROPsize DROPmeasure(int32_t listRows, int32_t mostShown, int32_t lineHeight);

// Cuts measured column widths to 800 together as above; answers the total.
int32_t DROPfitColumns(std::vector<int32_t>& widths);

// ---- the drop-down window and its controllers

// Message 1032: the drop-down closed, with the chosen line (0: none).
inline constexpr uint32_t DROPmClosed = 1032;
// The queued click that names a line (event 112): it chooses the line as the drop-down would.
inline constexpr int DROPevQueuedClickWithLine = 112;
// The window kind of a drop-down's window, and its frame (a plain border, a popup).
inline constexpr int32_t DROPwindowKind = 32007;
inline constexpr uint16_t DROPwindowFrame = 0x82;
// The work area asked of the screen for placing a drop-down: the frame's client area, where
// windows are placed (the display's work area without a frame).
inline constexpr uint32_t DROPworkAreaFlags = 0;

class fldpopup;

// A field that drops a list down (drop lists and combo boxes): what its drop-down asks of it, the
// state both keep while it is open, and the events all such fields answer alike.
class flddropowner {
public:
    virtual ~flddropowner();
    virtual fldbasic* dropField() = 0;
    // The list the drop-down shows (refetched first when the field says so).
    virtual qlist* dropList() = 0;
    // A line as the drop-down draws it.
    virtual std::string dropLineText(int32_t line) = 0;
    // The text the field shows now (a plain drop-down starts on the current line only when its
    // text is this).
    virtual std::string dropShownText() = 0;
    virtual void dropDown(bool open) = 0;
    // The end of the drop-down (message 1032) with the chosen line (0: none).
    virtual void dropClosed(int32_t chosen) = 0;

    // Events 3 (refresh), 38 (disabled: an open drop-down closes cancelled), 110 (a queued click
    // opens the drop-down, which reports its own choice) and 112 (a queued click naming a line
    // chooses it). True when it took the event; answer is then sendEventToOwner's answer.
    bool dropOwnerEvent(fldevent& event, qevent*& result, bool& answer);
    // Opens the drop-down window for the field (headed or plain); false when none opened.
    bool openDropDown(bool headed);
    // Opens the drop-down window as openDropDown does with the field marked dropped meanwhile, and
    // paints the field's window (win) at once; false, and not dropped, when none opened.
    bool showDropDown(bool headed, os::Win win);
    // An open drop-down closes, and the field hears its end (message 1032) with no line chosen.
    void closeDropDown();
    // Closes the drop-down window, if one is open, without telling the field.
    void closeDropDownWindow();
    // A key the field passes to the open drop-down's list; true when the list took it.
    bool forwardDropKey(const qkey& key);

    bool dropped = false;
    bool cancelled = false;
    // The drop-down closes without the choice being reported.
    bool noEvent = false;
    // Its list follows the mouse (hot tracking).
    bool win4Look = true;
    int32_t linesShown = 5;
    int32_t openedLine = 0;
    fldpopup* popup = nullptr;
};

class fldpopupwindow;

// The controller of a drop-down: its window while open, where it lies, its columns.
class fldpopup {
public:
    fldpopup();
    virtual ~fldpopup();
    // Makes the content of the opened window (nothing here).
    virtual void fill(fldpopupwindow* window);

    // Makes the window at the screen rectangle (x, y, width, height) and shows it without
    // taking the activation; owned: it lies inside a subwindow.
    void open(int32_t x, int32_t y, int32_t width, int32_t height, bool owned);
    // Where a drop-down of the height and at least the width opens under (or above) the owner's
    // screen rectangle, inside the screen's work area.
    static DROPplacement place(const qrect& owner, int32_t minWidth, int32_t height);
    // The widths a drop-down needs for a field's lines: scroll bar + widest line + margin.
    static int32_t stringsWidth(fldbasic* owner, const std::vector<std::string>& lines);
    // Closes the window (its deferred deletion frees this controller).
    void close();

    xwnd* window = nullptr;
    fldpopupwindow* popupField = nullptr;
    qrect rect{};
    int16_t floating = 1;
    int16_t style = 3;
    int16_t columnCount = 0;
    std::vector<int16_t> columnWidths;
};

// The controllers that show their owner's list: the list field inside, the list, the line.
class fldpopuplines : public fldpopup {
public:
    explicit fldpopuplines(flddropowner* owner);
    ~fldpopuplines() override;

    // The list changed: shown again, keeping the line.
    void listChanged(qlist* list);
    // The owner's current line changed: the popup list follows (not inside a table).
    void currentChanged(int32_t line);
    // The end, as the popup list sees it: closes the window and sends the owner 1032 with the
    // line (0 cancelled: the owner's cancelled flag is set and it is flagged closed from outside).
    void finish(int32_t line, bool outside);
    bool headed() const { return headedList; }

    flddropowner* owner = nullptr;
    fldbasic* popupList = nullptr;
    qlist* list = nullptr;
    int32_t listLine = 0;
    bool inTable = false;
    bool scrollBar = false;
    int32_t rows = 0;
    uint32_t ownerSerial = 0;

protected:
    void openFor(bool headed);
    bool headedList = false;
};

// The headed-list controller (drop lists): columns measured from the cells, the list's current
// line shown.
class fldpopupheaded : public fldpopuplines {
public:
    explicit fldpopupheaded(flddropowner* owner);
    void fill(fldpopupwindow* window) override;
    // The width the owner's lines need, columns cut to 800 together.
    static int32_t headedWidth(flddropowner* owner);
};

// The plain-list controller (combo boxes): starts on the current line only when it is the text
// the field shows.
class fldpopuplist : public fldpopuplines {
public:
    explicit fldpopuplist(flddropowner* owner);
    void fill(fldpopupwindow* window) override;
    static int32_t listWidth(flddropowner* owner);
    // Passes a key to the popup list's key handling.
    bool forwardKey(const qkey& key);
};

// The drop-down's window field: Escape closes it, and it takes every key while it passes none;
// its window closing, or another window taking the activation, closes it.
class fldpopupwindow : public fldwindow {
public:
    fldpopupwindow(const FLDCREATE* record, fldpopup* controller);
    ~fldpopupwindow() override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    int16_t passKeys = 0;
    fldpopup* controller = nullptr;
};

// The drop-down open now (null: none).
fldpopuplines* DROPopenPopup();
