// The icon array's labels renamed in place: a second, slow click on the selected item's label (or
// method 279) opens the in-place editor over it; the field's own questions (message 1025) become
// events 65 to 67 for a class field, and the text taken goes into the line's text column. See
// iconarray.h.
#include <algorithm>
#include <cstdlib>

#include "core/ticks.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/inplaceedit.h"
#include "fields/tree.h"
#include "listfields/grid.h"
#include "listfields/iconarray.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Runs a label rename from the arming click to the stored text. renameMouse arms it on a press,
// starts the wait at the button-up and opens the editor through startRename once the double-click
// time is over; renameCurrent gets there without a wait. A pendingRenameLine with renameTime 0
// means the button is still down, and with both set the wait is running under mouse capture.
// answerOwner decides whether a rename may begin, stores the text and handles the end. Event
// handlers may destroy the field, so serialNumber is noted before an event and checked with
// FLDisSame before members are used again.
constexpr int32_t moveSlop = 3;

}  // namespace

// The result is the handler's answer, which callers take as permission. A null text leaves the
// text parameter out, while an empty string still sends one.
bool fldicons::sendLabelEvent(int32_t code, int32_t line, const std::string* text)
{
    fldval lineValue, textValue;
    lineValue.setLong(line);
    if (!text)
        return FLDsendEventWithParams(this, code, {FLDeventParam{FLDparLine, &lineValue}});
    // The event carries at most 255 bytes of the text; answerOwner stores the commit's text in
    // full.
    textValue.setCharData(STRtagOs, text->data(), int32_t(std::min<size_t>(text->size(), 255)), 0);
    return FLDsendEventWithParams(this, code, {FLDeventParam{FLDparLine, &lineValue}, FLDeventParam{FLDparText, &textValue}});
}

intptr_t fldicons::answerOwner(uintptr_t code, intptr_t lp)
{
    // In design, or in a field without a class, no events are sent and the options alone decide.
    const bool reports = isClassField() && !inDesign();
    switch (code) {
    case ICONSaskMayRename: {
        if (iconOptions & ICONSoNoRename)
            return 0;
        if (!reports)
            return 1;
        return labels() && sendLabelEvent(FLDevLabelEditing, int32_t(lp), nullptr);
    }
    case ICONSaskStore: {
        auto* commit = reinterpret_cast<FLDinplaceCommit*>(lp);
        if (!commit)
            return 0;
        const uint32_t serial = serialNumber;
        // The handler is asked first, even about an empty text, and its refusal or the loss of the
        // field ends the commit with nothing stored.
        if (reports && (!sendLabelEvent(FLDevLabelStoring, commit->ownValue, &commit->text) || !FLDisSame(this, serial)))
            return 0;
        // An empty text is refused, so renaming cannot blank a label.
        if (commit->text.empty())
            return 0;
        // The list is fetched after the event and the line checked against it, because the handler
        // may have removed lines. A line or column that is no longer there answers 1 with nothing
        // written.
        getList();
        qlist* l = list.list();
        const int32_t line = commit->ownValue;
        if (!l || line < 1 || line > l->rowCount() || textColumn < 1 || textColumn > l->colCount())
            return 1;
        fldval label;
        label.setCharData(STRtagOs, commit->text.data(), int32_t(commit->text.size()), 0);
        l->putColVal(line, textColumn, label);
        invalidateRect(nullptr);
        WNDupdateWindow(FLDgetHwnd(this));
        return 1;
    }
    case ICONSaskRenameEnded: {
        // The line is copied before the event, and renamingLine is cleared only afterwards and
        // only if the field still exists.
        const int32_t line = renamingLine;
        const uint32_t serial = serialNumber;
        if (reports && line)
            sendLabelEvent(FLDevLabelEdited, line, nullptr);
        if (FLDisSame(this, serial)) {
            renamingLine = 0;
            invalidateRect(nullptr);
        }
        return 1;
    }
    default: return 0;
    }
}

void fldicons::cancelPendingRename()
{
    os::Win win = FLDgetHwnd(this);
    // Acts only on a rename already in its waiting stage; while the button is still down
    // renameTime is 0 and this returns at once.
    if (!win || !WNDhasCapture(win, 1) || !renameTime)
        return;
    // Cleared before the event goes out, so a call made from the handler finds nothing left to
    // cancel.
    renameTime = 0;
    const uint32_t serial = serialNumber;
    if (isClassField() && pendingRenameLine) {
        // The handler was asked about this line at the press, so it is told of the end although no
        // editor opened. answerOwner reads the line from renamingLine, which is set here for that
        // purpose and cleared there.
        renamingLine = pendingRenameLine;
        answerOwner(ICONSaskRenameEnded, 0);
    }
    if (!FLDisSame(this, serial))
        return;
    pendingRenameLine = 0;
    if (WNDhasCapture(win, 1))
        WNDreleaseCapture(1);
}

bool fldicons::renameMouse(os::Win win, uint32_t message, const qkey& key, qpoint point)
{
    switch (message) {
    case FLDmLeftDown: {
        cancelPendingRename();
        pendingRenameLine = 0;
        const int32_t n = hitTest(point);
        if (!n || key.isShift() || key.isCtrl() || !labels() || FLDisDisabled(this))
            return false;
        // The item must be selected before this press: the first click selects it and only a later
        // one can arm a rename.
        if (multiple() ? !isLineSelected(n) : n != current)
            return false;
        int32_t row = 0, col = 0;
        if (!lineToView(n, row, col))
            return false;
        qrect item, icon, text;
        itemRects(row, col, item, icon, text);
        if (point.x < text.left || point.x > text.right || point.y < text.top || point.y > text.bottom)
            return false;
        const uint32_t serial = serialNumber;
        const bool may = answerOwner(ICONSaskMayRename, n) != 0;
        // The handler destroyed the field, so the message counts as used up and the caller has
        // nothing left to pass it to.
        if (!FLDisSame(this, serial))
            return true;
        if (may) {
            pendingRenameLine = n;
            renameDownPoint = point;
            WNDsetCapture(win, 1);
        }
        // False even when a rename was armed, so the press still gets its ordinary handling.
        return false;
    }
    // The wait starts here. A tick count of 0 is stored as 1, because 0 in renameTime means that
    // no wait is running.
    case FLDmLeftUp:
        if (!WNDhasCapture(win, 1) || !pendingRenameLine || renameTime)
            return false;
        // The capture stays until the double-click time has passed or another click comes.
        renameTime = std::max<uint32_t>(TIMEticks(), 1);
        return true;
    case FLDmLeftDouble:
        cancelPendingRename();
        pendingRenameLine = 0;
        return false;
    case FLDmMouseMove:
    // Null messages count as well as moves, so the wait can end while the pointer rests.
    case os::msg::null: {
        if (!WNDhasCapture(win, 1) || (!renameTime && !pendingRenameLine))
            return false;
        if (!renameTime) {
            // Before the button-up, a move of up to 3 units either way is tolerated; 4 makes it a
            // drag and disarms the rename.
            if (std::abs(point.x - renameDownPoint.x) > moveSlop || std::abs(point.y - renameDownPoint.y) > moveSlop) {
                pendingRenameLine = 0;
                WNDreleaseCapture(1);
            }
            return true;
        }
        if (!pendingRenameLine) {
            renameTime = 0;
            WNDreleaseCapture(1);
            return true;
        }
        if (TIMEsince(renameTime) < TIMEdoubleClickTicks())
            return true;
        // The line is copied and the waiting state and capture are given up before the editor
        // opens, so that messages arriving later do not find a wait still running.
        const int32_t line = pendingRenameLine;
        renameTime = 0;
        pendingRenameLine = 0;
        WNDreleaseCapture(1);
        if (multiple())
            selectAll(false);
        setLineSelected(line, true);
        WNDupdateWindow(win);
        startRename(line);
        return true;
    }
    default: return false;
    }
}

// Needs the focus on this field, taken first if the caller asks for it. With multiple selection
// the current line must also be selected, since being current does not imply that. The permission
// question is the same as for a click.
bool fldicons::renameCurrent(bool focusFirst)
{
    if (!FLDEDMULfocusFirst(this, focusFirst))
        return false;
    const uint32_t serial = serialNumber;
    getList();
    const int32_t line = current;
    if ((iconOptions & ICONSoNoRename) || !labels() || FLDglobals().focus != this || line < 1 ||
        line > getLineCount() || !FLDgetHwnd(this))
        return false;
    if (multiple() ? !isLineSelected(line) : false)
        return false;
    if (!answerOwner(ICONSaskMayRename, line) || !FLDisSame(this, serial))
        return false;
    return startRename(line);
}

bool fldicons::startRename(int32_t line)
{
    os::Win win = FLDgetHwnd(this);
    if (!win || !labels() || line < 1 || line > getLineCount())
        return false;
    // The editor is placed over the label's rectangle on screen, so the line has to be in view
    // before lineToView can give its cell.
    scrollLineIntoView(line, false);
    int32_t row = 0, col = 0;
    if (!lineToView(line, row, col))
        return false;
    qrect item, icon, text;
    itemRects(row, col, item, icon, text);
    qrect r{text.left - 2, text.top - 2, text.right + 2, text.bottom + 2};
    const int32_t width = text.right - text.left + 1;
    qrect client;
    WNDgetClientRect(win, &client);
    // The text lines that fit from the label down to the client's bottom, at least one: 39 units
    // left with text 13 high give 39 / 13 + 1 = 4. The lower bound on textHeight prevents a
    // division by zero.
    const int32_t lines = std::max((client.bottom - r.bottom) / std::max<int32_t>(textHeight, 1) + 1, 1);
    fldedinplace* editor = labelEditor.replace(this, r, ICONSaskStore, ICONSaskRenameEnded, line, 0);
    // Large items have their labels centred under the icon: the editor's text is too.
    if (!small())
        editor->justification = 2;
    // A limit of 0 or -1 sets no length of its own, so the general maximum of 255 applies.
    editor->setMaxLength(maxLabel > 0 ? maxLabel : ICONSmostLabel);
    qfnt font = FLDfontOf(this);
    editor->setShape(lines, r, width, GDItextWidth("WW", 2, &font), !small());
    // Set before the editor opens, so that the end question finds the line to report.
    renamingLine = line;
    editor->open(getLineText(line));
    return true;
}

bool fldicons::callMethod(int id, fldval* params, int count, fldval& result)
{
    if (id != ICONSmethodRename)
        return fldboundlist::callMethod(id, params, count, result);
    // The parameter is optional, and leaving it out means not taking the focus. A rename that
    // cannot start gives 0 in result, while the return value stays true because the method itself
    // is known.
    const bool first = count >= 1 && params[0].getLong() != 0;
    result.setLong(renameCurrent(first) ? 1 : 0);
    return true;
}
