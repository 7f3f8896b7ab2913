// The value viewer window: its commands, menus, notifications and opening. See vvwviewer.h.
#include "ide/debugger/vvwviewer.h"

#include <algorithm>

#include "core/config.h"
#include "core/designnotify.h"
#include "datafile/dmforwards.h"
#include "core/ticks.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/inplaceedit.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugwatch.h"
#include "ide/methodeditor/medshared.h"
#include "library/filefmt.h"
#include "listfields/headedlist.h"
#include "platform/gdicolours.h"
#include "platform/gdipictures.h"
#include "platform/wndcomponents.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "print/textprint.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"

namespace {

constexpr int entryField = VVWshowsEntry;
// The detail of a field event for a field left by the Enter key.
constexpr int32_t FLDkeyEnterDetail = 7;

const FLDCREATE* viewerRecord()
{
    // One record serves all viewers. It is static because the window is given a pointer to it, not
    // a local that ends with the call.
    static FLDCREATE record = [] {
        FLDCREATE r;
        r.kind = VVWvalueViewer;
        return r;
    }();
    return &record;
}

// The live list of the variable, for edits that change its rows; null when it holds none.
qlist* liveList(const FVALREF& variable)
{
    fldval* value = nullptr;
    DMgetFieldValRef(variable, value, true);
    // Anything but a list, a row included, gives null, and rowCommand then changes nothing.
    return value && value->type() == fftList ? value->getList(false, true, false) : nullptr;
}

// The fields that show a value in the entry's place grow with the window.
constexpr uint32_t floatBoth = 10;
// Column widths of the list grid (its line numbers, then every column) and of the binary dump.
constexpr int32_t lineNumberWidth = 56, listColumnWidth = 90;
constexpr int32_t offsetWidth = 70, byteWidth = 22, charactersWidth = 130;
// The offset, 16 bytes and the characters: 1 + 16 + 1. showValueField builds its titles and widths
// to the same count.
constexpr int binaryColumns = 18;

// The picture field: the value's picture drawn over the field, kept at its size.
class VVWvalueField : public fldbasic {
public:
    // The field keeps a reference to the window's pane, not a copy, so each paint draws the bytes
    // the pane holds at that moment.
    VVWvalueField(const FLDCREATE* record, VVWvaluePane& pane) : fldbasic(record), pane(pane) {}
    bool paint(os::Win win, WNDpaintStruct& ps) override
    {
        if (!ps.dc)
            return true;
        qrect r{};
        WNDgetClientRect(win, &r);
        GDIfillColour(*ps.dc, os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, windowColour);
        // Without picture bytes only the background is painted, which also wipes a picture shown
        // before.
        if (!pane.picture.empty())
            GDIdrawPicture(ps.dc, pane.picture.data(), int32_t(pane.picture.size()), 0, &r, 1, 0);
        return true;
    }

private:
    static constexpr uint32_t windowColour = 0x80000005u;
    VVWvaluePane& pane;
};

// The binary dump: hexadecimal digits typed over the current byte, which a frame marks; the
// arrows, Tab, Home, End and the page keys move it; a click makes a byte current. Every byte
// stored is written to the variable at once.
class binaryDump : public fldhlist {
public:
    binaryDump(const FLDCREATE* record, VVWvaluePane& pane, VVWwindow& window)
        : fldhlist(record), pane(pane), window(window)
    {
    }
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override
    {
        // Only plain key presses belong to the dump; combinations with Ctrl or Alt and other key
        // messages keep the list's own handling.
        if (message != FLDmKeyDown || key.isCtrl() || key.isAlt())
            return fldhlist::keyEvent(win, message, key, flag);
        if (key.isVirtual()) {
            const uint8_t v = key.getVChar();
            if (v != VCHtab && v != VCHhome && v != VCHend && v != VCHleft && v != VCHright && v != VCHpageUp &&
                v != VCHpageDown && v != VCHup && v != VCHdown)
                return fldhlist::keyEvent(win, message, key, flag);
            // Up and down are worked out here as one row less or more in the same column. The
            // other movement keys go to the grid, which does its own moving.
            if (v == VCHup || v == VCHdown)
                pane.binary.moveTo(pane.binary.row() + (v == VCHup ? -1 : 1), pane.binary.column());
            else
                pane.binary.key(v);
        } else {
            const uint32_t c = key.getChar();
            // Only the characters 32 to 126 are passed on as typed digits; the rest is left to the
            // list.
            if (c < 32 || c > 126)
                return fldhlist::keyEvent(win, message, key, flag);
            // The first character typed opens the edit of the current byte, so no separate start
            // is needed; later ones continue it.
            if (!pane.binary.editing())
                pane.binary.beginEdit();
            pane.binary.typeChar(char(c));
        }
        changed();
        return true;
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        // The list handles the click first, then the byte under the pointer is made current; the
        // list's answer is returned in either case.
        const bool handled = fldhlist::mouseEvent(win, message, key, point, flag);
        if (message == FLDmLeftDown) {
            const int32_t row = lineAtPoint(point);
            // The point is relative to the visible part, so the sideways scroll is added before
            // the column is looked up.
            const int32_t column = columnUnder(point.x + scrollOffset());
            // Clicks on the offset or the characters column do not move the current byte, nor does
            // a place that moveTo refuses.
            if (row >= 1 && column >= VVWbinaryGrid::firstByteColumn && column <= VVWbinaryGrid::lastByteColumn &&
                pane.binary.moveTo(row, column)) {
                pane.binary.beginEdit();
                changed();
            }
        }
        return handled;
    }
    void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted) override
    {
        // The text is drawn first so that the frame lies on top of it.
        fldhlist::drawLineContent(dc, r, n, highlighted);
        const int c = pane.binary.column();
        // edges[c] is read below, so c has to be less than the number of edges and not merely
        // equal to it.
        if (n != pane.binary.row() || c < 1 || size_t(c) >= edges.size())
            return;
        // Column c lies between edges c - 1 and c. With edges 0, 70 and 92, column 2 is framed
        // from 70 to 90; the 2 keeps the frame off the next column.
        const qrect box{r.left + edges[size_t(c - 1)], r.top, r.left + edges[size_t(c)] - 2, r.bottom};
        GDIframeRect(dc, &box);
    }

private:
    // The byte typed or the place moved: stored bytes reach the variable, the dump shows them.
    void changed()
    {
        // A plain move stores nothing and so writes nothing. The fields are refreshed in both
        // cases, because the row, the frame and the status text may have moved on.
        if (pane.binary.changed())
            VVWapplyEdit(pane, false);
        window.showFields();
    }

    VVWvaluePane& pane;
    VVWwindow& window;
};

// The list grid: a double click on a cell edits it in place; what is typed goes into the list
// and the variable as the editor closes (a text that does not convert keeps the editor open).
class listCells : public fldhlist {
public:
    listCells(const FLDCREATE* record, VVWvaluePane& pane, VVWwindow& window) : fldhlist(record), pane(pane), window(window) {}
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmInPlaceOwner && wp == HLaskStore && lp) {
            const auto* commit = reinterpret_cast<const FLDinplaceCommit*>(lp);
            // The edited line and column are those of the grid on display, which storeCell
            // translates for the normal and the transposed form.
            if (!pane.storeCell(editedLine, editedColumn, commit->text)) {
                SYSbeep();
                // 0 refuses the text and 1 below accepts it.
                return 0;
            }
            return 1;
        }
        if (message == FLDmInPlaceOwner && wp == HLaskEditEnded) {
            // The list finishes the edit before the fields are refreshed, because showFields
            // removes and refills the very lines the editor belongs to.
            const intptr_t answer = fldhlist::eventProc(win, message, wp, lp, flag);
            window.showFields();
            return answer;
        }
        return fldhlist::eventProc(win, message, wp, lp, flag);
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        if (message == FLDmLeftDouble) {
            const int32_t line = lineAtPoint(point);
            const int32_t column = columnUnder(point.x + scrollOffset());
            // Column 1 holds line numbers, or column names in the transposed form, and storeCell
            // refuses it as well. A modal viewer offers no cell editing.
            if (line >= 1 && column >= 2 && !pane.modal) {
                setCurrentLine(line, true);
                startCellEdit(line, column);
                // The click is used up here, so the list's own double click handling does not run
                // as well.
                return true;
            }
        }
        return fldhlist::mouseEvent(win, message, key, point, flag);
    }

private:
    VVWvaluePane& pane;
    VVWwindow& window;
};

template <class F, class... A>
F* makeShowField(fldbasic* root, int32_t number, const qrect& place, A&... args)
{
    FLDCREATE rec;
    // The parent's settings are taken first, and the number, place and style are then laid over
    // them.
    rec.initFromParent(root, nullptr);
    rec.number = number;
    rec.rect = place;
    rec.style |= FLDstyleVScroll;
    // The arguments are passed as references, so the new field works on the window's own pane and
    // must not outlive it.
    auto* f = new F(&rec, args...);
    f->setDefaults();
    f->createWindow(rec);
    // fieldWindow is used here, so this has to follow createWindow.
    WNDsetFloat(f->fieldWindow, floatBoth);
    return f;
}

std::string join(const std::vector<std::string>& parts, char separator)
{
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Separators go between parts only and empty parts keep their place: "a", "" and "c" give
        // "a,,c".
        if (i)
            s += separator;
        s += parts[i];
    }
    return s;
}

// Shows rows of cells in a headed list: titles and widths set when the columns changed.
void showCells(fldhlist& list, const std::vector<std::string>& titles, const std::vector<int32_t>& widths,
               const std::vector<std::vector<std::string>>& rows, int current)
{
    // The titles travel as one text divided by commas, so a comma inside a title would shift the
    // ones after it. It is replaced by a blank in a copy.
    std::vector<std::string> shownTitles = titles, widthTexts;
    for (std::string& t : shownTitles)
        std::replace(t.begin(), t.end(), ',', ' ');
    for (int32_t w : widths)
        widthTexts.push_back(std::to_string(w));
    // Only the column count depends on a change; titles and widths are set on each call, after the
    // count they have to match.
    if (list.columnCount() != int32_t(titles.size()))
        list.setColumnCount(int32_t(titles.size()));
    list.setTitles(join(shownTitles, ','));
    list.setWidths(join(widthTexts, ','));
    list.clearLines();
    for (const std::vector<std::string>& row : rows) {
        // Tabs divide the cells of a line, so a tab inside a value is shown as a blank. The change
        // is made in a copy and does not touch the value.
        std::vector<std::string> cells = row;
        for (std::string& c : cells)
            std::replace(c.begin(), c.end(), '\t', ' ');
        list.insertLine(list.getLineCount() + 1, join(cells, '\t'));
    }
    // Clearing and refilling the lines is followed by setting the current line again, but only if
    // it still exists.
    if (current >= 1 && current <= list.getLineCount())
        list.setCurrentLine(current, true);
    list.invalidateRect(nullptr);
}

}  // namespace

void VVWwindow::showValueField()
{
    // The entry field lends its place to the other three, so without it none of them can be made.
    fldbasic* entry = WNDfieldByNumber(this, entryField);
    if (!entry)
        return;
    // The three fields are made together on the first call, so finding the grid is enough to know
    // that all exist.
    if (!WNDfieldByNumber(this, VVWshowsGrid)) {
        qrect place{};
        FLDgetRectInParent(entry, place);
        VVWwindow& owner = *this;
        makeShowField<listCells>(this, VVWshowsGrid, place, pane, owner);
        makeShowField<VVWvalueField>(this, VVWshowsPicture, place, pane);
        makeShowField<binaryDump>(this, VVWshowsBinary, place, pane, owner);
    }
    // Exactly one of the four is meant to show. Before the first value shown is 0, and the entry
    // field stands in.
    for (int32_t n : {int32_t(VVWshowsEntry), int32_t(VVWshowsGrid), int32_t(VVWshowsPicture), int32_t(VVWshowsBinary)})
        if (fldbasic* f = WNDfieldByNumber(this, n))
            FLDshowWindow(f, n == pane.shown || (n == VVWshowsEntry && pane.shown == 0));
    if (auto* list = dynamic_cast<fldhlist*>(WNDfieldByNumber(this, VVWshowsGrid)); list && pane.shown == VVWshowsGrid) {
        const VVWlistGrid& g = pane.grid;
        std::vector<std::string> titles;
        std::vector<int32_t> widths;
        for (int c = 1; c <= g.columns(); ++c) {
            titles.push_back(g.headerText(c));
            // In the normal form column 1 holds just the line number and its marks, so it is
            // narrower than the value columns.
            widths.push_back(c == 1 ? lineNumberWidth : listColumnWidth);
        }
        std::vector<std::vector<std::string>> rows;
        // All rows are turned into text again on each call, so the cost of a refresh grows with
        // rows times columns.
        for (int r = 1; r <= g.rows(); ++r) {
            std::vector<std::string> cells;
            for (int c = 1; c <= g.columns(); ++c)
                cells.push_back(g.cellText(r, c));
            rows.push_back(std::move(cells));
        }
        showCells(*list, titles, widths, rows, g.row);
    }
    if (auto* list = dynamic_cast<fldhlist*>(WNDfieldByNumber(this, VVWshowsBinary)); list && pane.shown == VVWshowsBinary) {
        static const char digits[] = "0123456789ABCDEF";
        // The blank titles stand over the offset and the characters; the 16 between them run from
        // 0 to F, the low digit of the byte's place.
        std::vector<std::string> titles{" "};
        std::vector<int32_t> widths{offsetWidth};
        for (int b = 0; b < 16; ++b) {
            titles.emplace_back(1, digits[b]);
            widths.push_back(byteWidth);
        }
        titles.emplace_back(" ");
        widths.push_back(charactersWidth);
        std::vector<std::vector<std::string>> rows;
        for (int r = 1; r <= pane.binary.rows(); ++r) {
            std::vector<std::string> cells;
            for (int c = 1; c <= binaryColumns; ++c)
                cells.push_back(pane.binary.cellText(r, c));
            rows.push_back(std::move(cells));
        }
        showCells(*list, titles, widths, rows, pane.binary.row());
    }
    if (fldbasic* picture = WNDfieldByNumber(this, VVWshowsPicture); picture && pane.shown == VVWshowsPicture)
        picture->invalidateRect(nullptr);
}

VVWwindow::VVWwindow(VVWprompts& prompts) : fldDialogWindow(viewerRecord()), pane(prompts)
{
    // writeValue passes this window on to VVWnotifyWindows as the sender of the change.
    pane.owner = this;
    int32_t v = 0;
    CFGget(VVWsettingsGroup, VVWkeyReuse, v, 0);
    reuse = v != 0;
    for (int i = 0; i < 3; ++i) {
        // The keys follow one another from VVWkeyOption1: 1001, 1002 and 1003 for the three
        // options. They are on unless the settings say otherwise, while reuse starts off.
        CFGget(VVWsettingsGroup, VVWkeyOption1 + i, v, 1);
        options[i] = v != 0;
    }
    CFGget(VVWsettingsGroup, VVWkeySignature, v, 0);
    pane.binary.setSignature(v != 0);
    CFGget(VVWsettingsGroup, VVWkeyColumnOption, v, 0);
    pane.grid.columnOption = v;
}

VVWwindow::~VVWwindow() = default;

std::string VVWwindow::title() const { return VVWtitleFor(pane.variable); }

std::string VVWwindow::status(int part) const
{
    // Part 1 is the variable's name; any other part gives the type.
    if (part == 1)
        return pane.variable.isNull() ? std::string() : DBGvariableName(pane.variable);
    FILEFMTtype t;
    // These are the pane's types, already mapped by readType, so a sequence is described as an
    // integer here.
    t.type.type = pane.type;
    t.type.subtype = int16_t(pane.subtype);
    t.type.length = pane.maxLength;
    str255 text;
    FILEFMTtypeText(t, nullptr, text, false, false, false, nullptr);
    std::string s = MEDplain(text);
    if (pane.shown == VVWshowsBinary)
        pane.binary.statusText(s);
    return s;
}

void VVWwindow::showFields()
{
    // Without a window on the display there is nothing to fill. The commands can therefore call
    // this freely when only the model is in use.
    if (!windowObject)
        return;
    XWNDsetTitle(windowObject, MEDstr(title()));
    if (fldbasic* f = WNDfieldByNumber(this, entryField)) {
        // When another field shows the value, the entry is emptied so that no old text stays in
        // it.
        const std::string& t = pane.shown == VVWshowsEntry ? pane.entry.text : std::string();
        FLDsetText(f, STRtagInternal, t.data(), int32_t(std::min<size_t>(t.size(), 255)), true);
    }
    if (fldbasic* f = WNDfieldByNumber(this, VVWfieldStatus)) {
        const std::string t = status(1) + "  " + status(2);
        FLDsetText(f, STRtagInternal, t.data(), int32_t(std::min<size_t>(t.size(), 255)), true);
    }
    showValueField();
}

void VVWwindow::takeVariable(const FVALREF& variable)
{
    // This has to come first: setVariable replaces both the variable and the entry, and the edit
    // belongs to the old variable.
    VVWapplyEdit(pane, false);
    pane.setVariable(variable);
    showFields();
}

void VVWwindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (child && child->number == entryField && pane.shown == VVWshowsEntry) {
        if (event.code == FLDevFocused) {
            // The value is read again as the field gets the focus, so typing starts from what the
            // variable holds now.
            VVWshowValue(pane);
            showFields();
            return;
        }
        if (event.code == FLDevForward) {
            // In a modal viewer the Enter key only beeps: the text is neither taken over nor
            // written.
            if (pane.modal && event.detail == FLDkeyEnterDetail) {
                SYSbeep();
                return;
            }
            if (!pane.entry.readOnly) {
                fldval typed;
                FLDgetTextAsValue(child, typed);
                const std::string text = VVWvalueText(typed);
                // The field's text is compared with the text loaded, so changed is set only by a
                // real difference and not by a mere visit to the field.
                if (text != pane.entry.text) {
                    pane.entry.text = text;
                    pane.entry.changed = true;
                }
            }
            VVWapplyEdit(pane, true);
            return;
        }
    }
    if (child && child->number == VVWcmdNull && event.code == FLDevClick) {
        // Going through command gives the click the same toggle of nullDown and the same refresh
        // as the menu line.
        command(VVWcmdNull);
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

bool VVWwindow::canClose(int, int)
{
    if (!closing) {
        // closing is set before the edit is applied, so broadcast ignores any notification that
        // the write sends back, and a second call does not write again. The window may close even
        // when the text does not convert.
        closing = true;
        VVWapplyEdit(pane, false);
    }
    return true;
}

void VVWwindow::activate(bool on)
{
    if (!on) {
        VVWapplyEdit(pane, false);
        return;
    }
    // The window is activated again when a dialog of its own ends. Reloading then would replace
    // the pane's state in the middle of the command that opened the dialog.
    if (pane.nullRunning || dialogOpen)
        return;
    const int row = pane.grid.row, column = pane.grid.column;
    // The edit was applied when the window was left. A text that did not convert then is replaced
    // here by the variable's value.
    VVWshowValue(pane);
    // The list may have changed while another window was active, so the old cell is fitted to the
    // new size; without a list both become 1.
    pane.grid.row = std::clamp(row, 1, std::max(1, pane.grid.rows()));
    pane.grid.column = std::clamp(column, 1, std::max(1, pane.grid.columns()));
    showFields();
}

intptr_t VVWwindow::broadcast(int notification, intptr_t first, intptr_t)
{
    // A window on its way out must not reload a variable that may be gone.
    if (closing)
        return 0;
    switch (notification) {
    case VVWnoteChanged:
    case VVWnoteChangedAll:
        // The variable named by the message is not compared, so a change to any variable reloads
        // this one. Before the first showing there is nothing to refresh.
        if (pane.shown) {
            VVWshowValue(pane);
            showFields();
        }
        return 0;
    case VVWnoteOwnerGone:
    case VVWnoteClassGone:
        // The message may concern another owner; the window closes only if its own variable has
        // lost its owner.
        if (!pane.variable.ownerValid()) {
            // Setting this before the close makes canClose skip its write to a variable whose
            // owner no longer exists.
            closing = true;
            if (windowObject)
                XWNDclose(windowObject, 0, 0);
        }
        return 0;
    default: (void)first; return 0;
    }
}

void VVWwindow::printList()
{
    if (pane.shown != VVWshowsGrid || !pane.grid.list())
        return;
    // The pane's copy of the list is printed, as it is shown, not the variable's own list.
    qlist& list = *pane.grid.list();
    const int n = list.colCnt();
    if (n < 1)
        return;
    std::string headings;
    for (int c = 1; c <= n; ++c) {
        str255 name;
        list.getColumnName(c, 0, name);
        // Headings are joined by commas in column order, matching the widths: 4 columns go with
        // "4:M45,M45,M45,M45".
        headings += (c > 1 ? "," : "") + MEDplain(name);
    }
    PRIprintListStrings(list, MEDstr(DBGvariableName(pane.variable)), headings, VVWprintWidths(n), false, false, true);
}

void VVWwindow::rowCommand(int command)
{
    // gridMenu records the clicked row, so it has to run before these commands; 0 means that no
    // line was clicked.
    const int row = clickedRow;
    // This relies on the order of the command numbers: 3401 to 3406 act on a line and need one,
    // except adding a row, while 3407 and 3408 concern the whole list.
    if (command <= VVWcmdDeleteFrom && command != VVWcmdAddRow && row < 1)
        return;
    // The grid holds only a copy, so the change is made in the variable's list and the copy is
    // read again afterwards.
    qlist* list = liveList(pane.variable);
    if (!list)
        return;
    const int32_t count = list->rowCount();
    switch (command) {
    case VVWcmdMakeCurrent: list->setCurRow(row); break;
    case VVWcmdToggleSelected: list->setRowFlag(row, !list->getRowFlag(row, 0), 0); break;
    case VVWcmdInsertRow: list->insertRow(row, nullptr, 0); break;
    case VVWcmdAddRow:
        if (row >= 1 && row < count)
            list->insertRow(row + 1, nullptr, 0);
        else
            list->addRow();
        break;
    case VVWcmdDeleteRow: list->deleteRow(row); break;
    case VVWcmdDeleteFrom: list->setRowCount(std::max(row - 1, 0), false); break;
    case VVWcmdRemoveAll: list->clearAllRows(); break;
    case VVWcmdGoToRow: {
        std::string text;
        if (!pane.prompts.input(MEDtext(VVWtxtGoToRow), text))
            return;
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        // end still at the start means that no number was read. Text after a number is ignored, so
        // "12abc" counts as 12.
        if (end == text.c_str() || n < 0 || n > count) {
            pane.prompts.beep();
            return;
        }
        pane.grid.row = int(n);
        // Moving the current row changes no value, so the reload and the notification below are
        // skipped.
        return;
    }
    default: return;
    }
    const int keepRow = pane.grid.row, keepColumn = pane.grid.column;
    VVWshowValue(pane);
    // The row is kept where possible: row 7 becomes 3 when the list was cut to 3 lines.
    pane.grid.row = std::clamp(keepRow, 1, std::max(1, pane.grid.rows()));
    pane.grid.column = keepColumn;
    // The list was changed directly and not through the pane's writeValue, so the other windows
    // have to be told from here.
    VVWnotifyWindows(this, VVWnoteChanged, &pane.variable, 0);
}

bool VVWwindow::command(int command)
{
    if (command >= VVWcmdBreakOnChange && command <= VVWcmdLastWatch) {
        // Commands 1 to 6 become 3461 to 3466, while 7 is mapped to 3468 and passes over 3467.
        const int watch = command == VVWcmdLastWatch ? VVWwatchLast : VVWwatchFirst + command - 1;
        DBGwatchCommand(watch, nullptr, pane.variable);
        return true;
    }
    if (command >= VVWcmdMakeCurrent && command <= VVWcmdGoToRow) {
        rowCommand(command);
        return true;
    }
    switch (command) {
    // The choice lasts as long as the window; it reaches the settings only through the save
    // command.
    case VVWcmdReuse: reuse = !reuse; return true;
    case VVWcmdSaveSettings:
        CFGsetValue(VVWsettingsGroup, VVWkeyReuse, reuse ? 1 : 0);
        for (int i = 0; i < 3; ++i)
            CFGsetValue(VVWsettingsGroup, VVWkeyOption1 + i, options[i] ? 1 : 0);
        CFGsetValue(VVWsettingsGroup, VVWkeySignature, pane.binary.signature() ? 1 : 0);
        CFGsetValue(VVWsettingsGroup, VVWkeyColumnOption, pane.grid.columnOption);
        CFGsave();
        return true;
    case VVWcmdRefresh: VVWshowValue(pane); showFields(); return true;
    case VVWcmdOption1:
    // Command 22 switches option 0 and 23 option 1. Unlike the third option below, these two do
    // not reload the value.
    case VVWcmdOption2: options[command - VVWcmdOption1] = !options[command - VVWcmdOption1]; return true;
    case VVWcmdOption3:
        options[2] = !options[2];
        VVWshowValue(pane);
        showFields();
        return true;
    case VVWcmdNull: VVWnullCommand(pane, !pane.nullDown); showFields(); return true;
    case VVWcmdPrint: printList(); return true;
    default: break;
    }
    // Commands that the window does not know are offered to the binary editor, but only while it
    // is the field shown.
    if (pane.shown == VVWshowsBinary && pane.binary.command(command)) {
        showFields();
        return true;
    }
    return false;
}

std::vector<VVWmenuLine> VVWwindow::menuState() const
{
    std::vector<VVWmenuLine> lines;
    // 0 means that the variable has no watch. w is then null, and the tests below check it before
    // reading a mark.
    const int entry = DBGwatchFind(pane.variable);
    const DBGwatch* w = entry ? DBGwatchAt(entry) : nullptr;
    const bool on = DBGglobal().active;
    const bool scalar = DBGisScalar(pane.variable);
    lines.push_back({1, scalar, on && w && w->onChange});
    lines.push_back({2, scalar, on && w && w->once});
    lines.push_back({3, true, on && w && w->onCalculation});
    // This line depends on the one before it: it is enabled only while the calculation watch is
    // on, and it never carries a tick.
    lines.push_back({4, on && w && w->onCalculation, false});
    lines.push_back({5, true, on && w && w->range});
    lines.push_back({VVWcmdReuse, true, reuse});
    for (int i = 0; i < 3; ++i)
        lines.push_back({VVWcmdOption1 + i, true, options[i]});
    if (pane.shown == VVWshowsBinary)
        VVWbinaryMenuState(pane.binary, lines);
    return lines;
}

std::vector<VVWmenuLine> VVWwindow::gridMenu(int row)
{
    // The row of an earlier click is forgotten first, so that a menu that does not open leaves no
    // line for rowCommand to act on.
    clickedRow = 0;
    qlist* list = pane.grid.list();
    if (pane.shown != VVWshowsGrid || !list || pane.grid.rowForm())
        return {};
    const bool clicked = row >= 1 && row <= list->rowCount();
    // A click outside the lines is accepted only for a list that has columns but no rows, where
    // adding a row is the one command left enabled.
    if (!clicked && !(list->rowCount() == 0 && list->colCnt() > 0))
        return {};
    clickedRow = clicked ? row : 0;
    const bool rows = list->rowCount() > 0;
    // The order of these lines matters: the texts below are dealt out by position, and lines[1] is
    // addressed directly.
    std::vector<VVWmenuLine> lines = {{VVWcmdMakeCurrent, clicked && list->curRow() != row, false},
                                      {VVWcmdToggleSelected, clicked, false},
                                      {VVWcmdInsertRow, clicked, false},
                                      {VVWcmdAddRow, true, false},
                                      {VVWcmdDeleteRow, clicked, false},
                                      {VVWcmdDeleteFrom, clicked, false},
                                      {VVWcmdRemoveAll, rows, false},
                                      {VVWcmdGoToRow, rows, false}};
    const std::string texts = MEDtext(VVWmenuRows);
    size_t from = 0;
    for (VVWmenuLine& l : lines) {
        // The texts are one string divided by '~'. "A~B" gives "A" with from at 2, then "B" with
        // from at 3, its length; further lines get an empty text, as substr accepts a start equal
        // to the length.
        const size_t to = texts.find('~', from);
        l.text = texts.substr(from, to == std::string::npos ? std::string::npos : to - from);
        from = to == std::string::npos ? texts.size() : to + 1;
    }
    // A selected line offers to deselect it.
    if (clicked && list->getRowFlag(row, 0)) {
        const std::string t = MEDtext(VVWtxtSelectedLine);
        // The part after the first '~' is taken, or the whole text when it has none.
        lines[1].text = t.substr(t.find('~') == std::string::npos ? 0 : t.find('~') + 1);
    }
    return lines;
}

// ---- opening

std::vector<VVWwindow*> VVWviewers()
{
    std::vector<VVWwindow*> found;
    // XWNDnextWindow moves o on by itself, starting from null. Closed windows are passed over, and
    // the cast confirms that the root field is a viewer.
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (o && !o->closed && o->id == VVWvalueViewer)
            if (auto* w = dynamic_cast<VVWwindow*>(o->rootField))
                found.push_back(w);
    return found;
}

VVWwindow* VVWopen(const FVALREF& variable, const RECREF& context, int line, int column, bool modal, bool notify)
{
    VVWwindow* viewer = nullptr;
    // A modal viewer is always a new window; open ones are neither searched nor reused.
    if (!modal) {
        const std::vector<VVWwindow*> open = VVWviewers();
        // All viewers are searched for the variable before any reuse is considered, so a reusable
        // one further forward does not take over a variable that is already on show.
        for (VVWwindow* w : open)
            if (w->pane.variable.equals(variable, false)) {
                viewer = w;
                break;
            }
        if (!viewer)
            for (VVWwindow* w : open)
                if (w->reuse) {
                    w->context = context;
                    // The edit pending for the old variable is written by takeVariable before the
                    // new one moves in.
                    w->takeVariable(variable);
                    viewer = w;
                    break;
                }
    }
    if (!viewer) {
        auto* w = new VVWwindow(VVWgetPrompts());
        // These are set before the window opens, because the pane's writes and events consult
        // them.
        w->pane.modal = modal;
        w->pane.notify = notify;
        w->context = context;
        xwnd* o = WNDopenDialog(w, VVWwindowTemplate);
        if (!o)
            return nullptr;
        // VVWviewers finds windows by this id, so without it the viewer would not be found again
        // or reused.
        o->id = VVWvalueViewer;
        // The variable is set after opening, when windowObject exists and showFields can fill the
        // fields.
        w->pane.setVariable(variable);
        w->showFields();
        XWNDshow(o, 1);
        viewer = w;
    }
    if (line > 0 && viewer->pane.shown == VVWshowsGrid) {
        viewer->pane.grid.row = line;
        viewer->pane.grid.column = column;
    }
    if (viewer->windowObject)
        XWNDbringToFront(viewer->windowObject, 1, 0);
    return viewer;
}
