// listfields/iconarray: the icon array, the lines of a list shown as a grid of items, each an icon
// (the icon column) with an optional label (the text column) under it (large icons) or beside it
// (small icons). Items are laid out row by row in as many columns as the client width takes (at
// least one); a strip shows one row of square items as tall as the client, one per line. The field
// scrolls by whole items: the vertical position is the first row in view, the horizontal one the
// first column.
//
// It is a list box underneath: bound to the list its data name designates (the variable's own list,
// so that changes through the field change the variable), with the list's current line and per-line
// selected flags as its selection, type-ahead over the labels and the line properties 501 to 504.
// The arrow keys move in two dimensions; a move that would land beyond the last line does nothing.
//
// Icons are drawn from the icon files and the library's icon table; an id none holds draws nothing.
//
// UI thread only.
#pragma once

struct FLDtipRequest;

#include <cstdint>
#include <string>

#include "fields/inplaceedit.h"
#include "listfields/listbox.h"

// Option flags of the icon array (its own; multiple selection and drops are the list's).
enum : uint8_t {
    ICONSoBitmaps = 0x02,
    ICONSoButtons = 0x08,
    ICONSoTellSelection = 0x10,
    ICONSoNoDrag = 0x20,
    ICONSoNoRename = 0x40,
    ICONSoNoDelete = 0x80,
};
// Layout flags.
enum : uint8_t { ICONSlRelayoutOnResize = 0x01 };
// Mode flags.
enum : uint8_t {
    ICONSmSmall = 0x01,
    ICONSmLabels = 0x02,
    ICONSmStrip = 0x10,
};
// Properties of icon arrays (names: texts 26000 + id).
enum : int {
    ICONSpropLabels = 212,
    ICONSpropButtons = 272,
    ICONSpropDeletable = 273,
    ICONSpropSmall = 274,
    ICONSpropRelayout = 275,
    ICONSpropMaxLabel = 276,
    ICONSpropLabelWidth = 277,
    ICONSpropIconColumn = 1075,
    ICONSpropTextColumn = 1076,
    ICONSpropOverlayColumn = 1080,
};
// Bits of the stored sub-record's flags (column 3).
enum : uint32_t {
    ICONSrecDeletable = 0x01,
    ICONSrecSmall = 0x02,
    ICONSrecButtons = 0x04,
    ICONSrecRelayout = 0x08,
    ICONSrecLabels = 0x10,
};
// Events of class fields: before deleting the selected items (a refusal keeps them) and after.
enum : int32_t { ICONSevDeleting = 63, ICONSevDeleted = 64 };
// The field's own questions about renaming (message 1025, FLDmInPlaceOwner): may a label be
// edited (3, the line as the record), store the edited text (4: the editor's commit), the editor
// closed (5: its end).
enum : uintptr_t { ICONSaskMayRename = 3, ICONSaskStore = 4, ICONSaskRenameEnded = 5 };
inline constexpr int ICONSmethodRename = 279;
inline constexpr int16_t ICONSleastLabelWidth = 20, ICONSmostLabel = 255;

class fldicons : public fldboundlist {
public:
    fldicons(const FLDCREATE* record, bool strip);

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void becomeHot() override;
    void loseHot() override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    void setScrollRange(bool redraw) override;
    std::string getLineText(int32_t n) override;
    void syncFromList() override;
    void currentLineChanged(int32_t now, int32_t old) override;
    bool callMethod(int id, fldval* params, int count, fldval& result) override;

    // Shows a list handed over directly (a field that is not bound to a data name).
    void setIconList(qlist* list, bool owns, int16_t iconCol, int16_t textCol);
    // Computes the item size and the columns; with redraw the scroll ranges are set, the field
    // invalidated and the current line brought into view.
    void layout(bool hasWindow, bool redraw);
    int32_t rowCount();
    // The 1-based columns and rows in view (all 0 without a window).
    void visibleRange(int32_t& firstCol, int32_t& lastCol, int32_t& firstRow, int32_t& lastRow);
    // The line under a point of the client area (of the content with absolute), 0 for none.
    int32_t hitTest(qpoint p, bool absolute = false);
    // The 0-based view row and column of a line; false when it is not in view.
    bool lineToView(int32_t line, int32_t& row, int32_t& col);
    // The item, icon and text rectangles of a 0-based content row and column.
    void itemRects(int32_t row, int32_t col, qrect& item, qrect& icon, qrect& text);
    // Scrolls the 0-based content cell into view, at the top of the view or at its bottom.
    void scrollIntoView(int32_t row, int32_t col, bool toTop);
    void scrollLineIntoView(int32_t line, bool toTop);
    // A context click (the right button, or the keyboard's at (-1, -1): the current item): an
    // unselected item under it becomes the only selection, beside the items every line is
    // deselected (several lines); false when an open rename cannot finish and refuses it.
    bool contextClick(os::Win win, qpoint point);
    // The tip of the item under the request's point: its label, when labels are hidden or the
    // label had to be cut to fit; false for none.
    bool itemTip(FLDtipRequest& request);
    // Selects every line whose row and column lie between those of the two lines.
    void selectRect(int32_t anchor, int32_t line);
    // Whether a line shows selected: the line a drag is over, else the current line (one
    // selection) or a line whose selected flag is set (multiple selection).
    bool isSelected(int32_t line);
    // Selects a line (1 to the line count; others do nothing): it becomes current, and with
    // multiple selection its flag follows select (without it, a false select only redraws).
    // With redraw the old current line and the line are drawn again at once.
    void setSelected(int32_t line, bool select, bool redraw);
    // Draws a line's item again when it is in view: at once, or later (only invalidated).
    void redrawItem(int32_t line, bool later);
    // The same, only while the field's window is visible.
    void redrawLine(int32_t line, bool later);
    void redrawCurrent();
    // The lines that show the focus and the selection drawn again at once: with multiple selection
    // every current or selected line in view, else the current line.
    void redrawMarked();
    // A strip has a column per line (at least one).
    void stripColumns();
    // After lines were added to or taken from the list: a strip's columns follow, the scroll
    // ranges are set again and the field is drawn again.
    void linesInserted();
    void linesDeleted();
    // Deletes the selected items (the current one with single selection) from the list; false when
    // deleting is not allowed or was refused.
    bool deleteSelected();
    // A label cut to a width with "..." when it is too wide.
    std::string fitLabel(const std::string& text, int32_t width);

    bool labels() const { return iconMode & ICONSmLabels; }
    bool small() const { return iconMode & ICONSmSmall; }
    bool strip() const { return iconMode & ICONSmStrip; }

    uint8_t iconOptions = 0;
    uint8_t layoutFlags = ICONSlRelayoutOnResize;
    uint8_t iconMode = ICONSmSmall;
    int16_t maxLabel = 0;
    int16_t labelWidth = 0;  // 0 until set: the defaults measure it
    int16_t columns = 1, itemWidth = 28, itemHeight = 28;
    int16_t textHeight = 13;
    int16_t iconColumn = 1, textColumn = 2, overlayColumn = 0;
    int32_t sizeKind = 0;
    bool scrollToTop = false;

    // ---- labels renamed in place
    // Opens the in-place editor over a line's label; false when it is not in view or labels are hidden.
    bool startRename(int32_t line);
    // Drops a rename armed by a click and waiting for the double-click time to pass.
    void cancelPendingRename();
    // Method 279: renames the current item's label; false when that cannot start.
    bool renameCurrent(bool focusFirst);
    // The field's answer to its own question (message 1025).
    intptr_t answerOwner(uintptr_t code, intptr_t record);
    int32_t pendingRenameLine = 0, renamingLine = 0;
    uint32_t renameTime = 0;  // ticks of the button-up that armed the rename; 0 none
    FLDinplaceSlot labelEditor;
    qpoint renameDownPoint{};

    // ---- the selection rectangle: a press beside the items of a multiple-selection field with
    // labels draws it; the items it takes in (content coordinates) are the selection
    // (iconmarquee.cpp).
    void startMarquee(os::Win win, qpoint point);
    void trackMarquee(os::Win win, qpoint point);
    void endMarquee(os::Win win);
    // A point of the client area in content coordinates (the whole grid of items).
    qpoint toContent(qpoint p);
    // Whether the item of the 0-based content row and column lies in a content rectangle.
    bool isItemInMarquee(const qrect& r, int32_t row, int32_t col);
    void drawMarquee(os::Dc* dc);
    bool marqueeActive = false;
    qpoint marqueeAnchor{};
    qrect marqueeRect{};

    // Whether a point of a line's cell lies off the item: on neither its icon nor its label (in
    // small mode the label only as wide as its text) and left or right of the icon.
    bool isOffItem(int32_t line, qrect text, const qrect& icon, qpoint point);
    // A left press on the field's window: a click on an item (with Shift and Ctrl as a list's), a
    // selection rectangle started beside the items; a double click on a selected item opens it.
    void buttonDown(os::Win win, const qkey& key, qpoint point);
    void doubleClick(const qkey& key, qpoint point);
    // ---- hot tracking, only in the button look without labels: the item under the pointer shows
    // a raised frame. The field holds the mouse while the pointer is over its window; leaving it,
    // or a press, ends the tracking.
    bool usesButtonLook() const { return (iconOptions & ICONSoButtons) && !labels(); }
    void hotTrack(os::Win win, qpoint point);
    // A mouse message while hot tracking runs: false when the tracking ended and the message goes
    // on to the field's own handling.
    bool trackHot(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag);
    // The item shown hot (0 none): the old one and the new one are drawn again at once.
    void setHotItem(int32_t line);
    void endHotTracking();
    int32_t hotItem = 0;
    bool hotTracking = false;

    // One item: its frame, icon and label (a component field on an icon array draws it itself).
    virtual void drawItem(os::Dc* dc, int32_t line, const qrect& item, const qrect& icon, const qrect& text);

private:
    // Clicks that arm and open a rename; true when the message was used up.
    bool renameMouse(os::Win win, uint32_t message, const qkey& key, qpoint point);
    bool sendLabelEvent(int32_t code, int32_t line, const std::string* text);
    bool gridKey(uint8_t vchar, bool shift);
    // The line's icon centred in its rectangle (tinted while selected); an icon no file holds
    // draws nothing.
    void drawIcon(os::Dc* dc, int32_t line, const qrect& icon, bool selected);
    // The frame of a selected or hot item in the button look.
    void drawItemFrame(os::Dc* dc, const qrect& r, bool selected, bool hot);
    void relayout();
};

fldicons* LSTasIconArray(fldbasic* field);
// The icon array of a window class's current field record, in its container.
fldicons* LSTmakeIconArray(wrfmt& format, FLDCREATE& record, fldbasic* container);
// Writes an icon array's own columns into the format's current field record.
void LSTstoreIconArray(fldicons& icons, wrfmt& format);
