// The check list: checks kept as the list's selection, toggled by the box or the space bar, its
// properties and its field record. See checklist.h.
#include "listfields/checklist.h"

#include <algorithm>

#include "core/keys.h"
#include "fields/attributes.h"
#include "fields/checkbox.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "library/icons.h"
#include "notation/item.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Icon ids keep their size in the high bits: without an id in the low 28 the default is shown.
constexpr uint32_t iconIdBits = 0x0FFFFFFFu;
// Added to the image's width to give iconColumnWidth, so a press in the gap still counts as a
// press on the check.
constexpr int32_t iconGap = 5;
// The field type CHKstoreField writes into column 2 of the record.
constexpr int storedType = 22;
// The columns of the settings record (column 3 of the field record).
constexpr int subIcon = 1, subCheckColumn = 2, subThird = 3;

bool answer(fldval& result, bool yes)
{
    NOTsetBool(result, yes);
    return true;
}

// The right edge belongs to the rectangle, so edges 0 and 15 give a width of 16. A width of 1 or
// less also becomes 16, so that the check keeps room to be drawn and clicked.
int32_t iconWidth(ICNentry* icon)
{
    const qrect r = ICNgetImageSize(icon, 0);
    const int32_t w = r.right - r.left + 1;
    return w > 1 ? w : 16;
}

}  // namespace

fldchecklist::fldchecklist(const FLDCREATE* record) : fldboundlist(record)
{
    kind = CHKkind;
}

fldchecklist* CHKasCheckList(fldbasic* field) { return dynamic_cast<fldchecklist*>(field); }

// A checkIcon of 0 means the field has no icon of its own. Drawing and hit testing both ask here,
// so they measure the same image.
int32_t fldchecklist::shownIcon() const
{
    return checkIcon ? checkIcon : CHKdefaultIcon;
}

bool fldchecklist::canCheck(int32_t line)
{
    if (FLDisDisabled(this))
        return false;
    qlist* l = getList();
    // A check column beyond the list's columns restricts nothing: with checkColumn 4 on a list of
    // 3 columns, each line can be checked.
    if (!checkColumn || !l || l->colCount() < checkColumn)
        return true;
    // The line is tested before its value is fetched. A line outside the list, a null value or 0
    // answers no; 1 and -1 both answer yes.
    fldval* v = line >= 1 && line <= l->rowCount() ? l->getColValRef(line, checkColumn, false) : nullptr;
    bool ok = false;
    return v && !v->isNull() && v->getLongConv(ok) != 0;
}

// Neither asks canCheck nor sends the click event; the mouse and key handlers do both around it.
// The hook runs before the selection flag changes, so it still finds the old state in the list.
void fldchecklist::toggle(int32_t line)
{
    const bool on = !isLineSelected(line);
    checkHook(line, on);
    setLineSelectedRedraw(line, on, true);
}

intptr_t fldchecklist::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // Select all checks every line; on an empty list there is nothing to tell.
    if (message == FLDmEditCommand && wp == LSTeditKind && lp == LSTcommandSelectAll && win == FLDgetHwnd(this)) {
        getList();
        const int32_t lines = listLineCount();
        for (int32_t n = 1; n <= lines; ++n)
            selectLine(n, true);
        // One click event, carrying the current line, stands for the whole change; the lines
        // checked get none of their own.
        if (lines) {
            invalidateRect(nullptr);
            sendLineEvent(FLDevClick, current);
        }
        return 1;
    }
    return fldboundlist::eventProc(win, message, wp, lp, flag);
}

bool fldchecklist::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // A double click counts as another press, so two quick presses on a check toggle it twice and
    // leave it as it was.
    if (win != FLDgetHwnd(this) || inDesign() || (message != FLDmLeftDown && message != FLDmLeftDouble))
        return fldboundlist::mouseEvent(win, message, key, point, flag);
    getList();
    const int32_t n = lineAtPoint(point);
    if (!n || n > listLineCount())
        return fldboundlist::mouseEvent(win, message, key, point, flag);
    // Drawing normally measures this width. A press that comes before a line with text was drawn
    // measures it here, otherwise the test below would compare with 0 and miss the check.
    if (!iconColumnWidth) {
        ICNentry* icon = ICNgetIcon(uint32_t(shownIcon()), 0, static_cast<libfile*>(getLibrary(nullptr)));
        iconColumnWidth = iconWidth(icon) + iconGap;
        ICNrelease(icon);
    }
    // With an image 16 wide the column is 21, so x from 0 to 20 is on the check and 21 is already
    // on the text.
    if (point.x < iconColumnWidth) {
        if (canCheck(n)) {
            toggle(n);
            sendLineEvent(FLDevClick, n);
        }
        // The press is used up even when the line may not be checked. The base list never sees it,
        // so a press on the check does not go through its handling of the current line.
        return true;
    }
    return fldboundlist::mouseEvent(win, message, key, point, flag);
}

bool fldchecklist::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Only the plain space toggles; with Shift, Alt or Ctrl held the key goes to the base list
    // untouched.
    const bool space = message == FLDmKeyDown && key.isCharacter() && key.getChar() == ' ' && !key.isShift() &&
                       !key.isAlt() && !key.isCtrl();
    if (!space || inDesign() || FLDglobals().focus != this)
        return fldboundlist::keyEvent(win, message, key, flag);
    getList();
    const int32_t n = current ? current : 1;
    if (n <= listLineCount() && canCheck(n)) {
        toggle(n);
        // A false answer from the event ends the key here. Otherwise the base list still gets the
        // space after the toggle.
        if (!sendLineEvent(FLDevClick, n))
            return true;
    }
    return fldboundlist::keyEvent(win, message, key, flag);
}

void fldchecklist::drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted)
{
    const bool exists = n >= 1 && n <= listLineCount();
    // A line past the end or without text gets background only, so no check is drawn beside an
    // empty line.
    if (!exists || getLineText(n).empty()) {
        fillLineBackground(dc, r, false);
        return;
    }
    ICNentry* icon = ICNgetIcon(uint32_t(shownIcon()), 0, static_cast<libfile*>(getLibrary(nullptr)));
    const int32_t w = iconWidth(icon);
    // Measured again with each line drawn, so mouseEvent follows a changed icon once the list has
    // been repainted.
    iconColumnWidth = w + iconGap;
    // Edges are inclusive: with r.left 0 and a width of 21 the column runs from 0 to 20 and the
    // text starts at 21.
    const qrect column{r.left, r.top, r.left + iconColumnWidth - 1, r.bottom};
    fillLineBackground(dc, column, false);
    const bool checkable = canCheck(n);
    qrect text = r;
    text.left = column.right + 1;
    // Only the current line shows highlighted: the selection is shown by the checks.
    const uint32_t colour = textSpec.colour;
    // The base draws with the colour in textSpec, so grey is put there for this one call and the
    // saved colour restored right after it. Without that, the lines drawn next would be grey too.
    if (!checkable)
        textSpec.colour = CHKgreyText;
    fldboundlist::drawLineContent(dc, text, n, highlighted && n == current);
    textSpec.colour = colour;
    if (icon == ICNdefaultEntry()) {
        // No icon file holds the check icon: the plain box of a check box stands for it.
        const int32_t left = column.left + (column.right - column.left + 1 - CHECKboxSize) / 2;
        const int32_t top = column.top + (column.bottom - column.top + 1 - CHECKboxSize) / 2;
        CHECKdrawBox(dc, qrect{left, top, left + CHECKboxSize - 1, top + CHECKboxSize - 1}, isLineSelected(n), !checkable,
                     !checkable);
    } else {
        // Image 1 of the icon is the checked state and image 0 the unchecked one.
        ICNdraw(icon, dc, column, 0, isLineSelected(n) ? 1 : 0, !checkable, 2, 2, -1, false);
    }
    ICNrelease(icon);
}

bool fldchecklist::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    if (id != CHKpropIcon && id != CHKpropCheckColumn)
        return fldboundlist::attribute(id, op, value, result, params);
    switch (op) {
    case FLDopGet: result.setLong(id == CHKpropIcon ? checkIcon : checkColumn); return true;
    case FLDopCanAssign: return answer(result, true);
    case FLDopAssign: {
        if (!value)
            return false;
        bool ok = false;
        const int32_t v = value->getLongConv(ok);
        if (id == CHKpropIcon) {
            // A value holding only size bits names no icon: 0x10000000 is stored as 0, and
            // shownIcon then gives the default.
            checkIcon = (uint32_t(v) & iconIdBits) ? v : 0;
        } else {
            // A negative column is answered with a false result and leaves the setting alone; the
            // attribute itself still counts as handled.
            if (v < 0)
                return answer(result, false);
            // Held to the field's 16 bits: 40000 becomes 32767 rather than wrapping to a negative
            // column.
            checkColumn = int16_t(std::min<int32_t>(v, INT16_MAX));
        }
        invalidateRect(nullptr);
        FLDmarkChanged(this, true);
        return answer(result, true);
    }
    default: return false;
    }
}

fldbasic* CHKcreateFromFormat(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    // The style has to be in the record before the list is constructed from it.
    LSTlistBoxStyle(format, record);
    auto* list = new fldchecklist(&record);
    LSTreadListBox(*list, format, container);
    // The list selects one line at a time, so that moving the current line leaves the checks.
    list->optionsA &= uint8_t(~LSTaMultiple);
    crb* settings = LSTsubRecord(format, false);
    list->checkIcon = LSTsubLong(settings, subIcon);
    // A stored negative number becomes 0, which means no check column, and 40000 becomes 32767.
    list->checkColumn = int16_t(std::clamp<int32_t>(LSTsubLong(settings, subCheckColumn), 0, INT16_MAX));
    list->thirdSetting = LSTsubLong(settings, subThird);
    return list;
}

void CHKstoreField(fldchecklist& list, wrfmt& format)
{
    list.storeProperties(format);
    // Written after the list box's own properties, so that the check list's type is the one left
    // in column 2.
    format.setFieldLong(2, storedType);
    crb* settings = LSTsubRecord(format, true);
    LSTsubPutLong(settings, subIcon, list.checkIcon);
    LSTsubPutLong(settings, subCheckColumn, list.checkColumn);
    // Nothing in the check list acts on this setting; it is carried from reading to writing so
    // that storing the field does not lose it.
    LSTsubPutLong(settings, subThird, list.thirdSetting);
}
