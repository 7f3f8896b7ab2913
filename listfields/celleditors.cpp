// The cell editors of grids; see celleditors.h.
#include "listfields/celleditors.h"

#include <algorithm>

#include "core/keys.h"
#include "core/queue.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "library/icons.h"
#include "listfields/stringgrid.h"
#include "platform/gdi.h"

// Places edit controls (text, drop list, combo and picture) on a grid's current cell and keeps
// them in step with the grid. Tab and the up and down keys are handed to the grid's navigate, and
// a move of the focus elsewhere first commits the cell through GRIDcommitOnLeaving, which can
// refuse it. Drop list and combo also commit when a line is chosen or their list closes. An editor
// holds its grid as a pointer with a serial number and reaches it through owner(), which gives
// null once the grid has gone; the plain control's behaviour then applies.
bool GRIDisNavigationKey(const qkey& key)
{
    if (!key.isVirtual() || key.isAlt())
        return false;
    const uint8_t v = key.getVChar();
    // Shift is not tested, so Shift+Tab navigates too. Ctrl+Tab does not, while Ctrl with up or
    // down still does.
    return (v == VCHtab && !key.isCtrl()) || v == VCHup || v == VCHdown;
}

// True lets the event go on: it is no move to another field, it stays within the grid or its
// editor, or the commit succeeded. On false the callers end the event with the empty event as its
// result.
bool GRIDcommitOnLeaving(fldstrgrid& grid, fldevent& event, fldbasic* editor)
{
    if (event.code != FLDevForward || event.followUp)
        return true;
    fldbasic* to = event.field();
    // The null test on editor keeps an event without a target field from matching a missing
    // editor.
    if (to == &grid || (editor && to == editor))
        return true;
    // Re-applying the current cell with force commits what the editor holds.
    const bool kept = fldgrid::scrollToCurrent;
    // The switch is shared by all grids, so it is turned off only for this call and put back to
    // its former value afterwards, whether or not the commit succeeds.
    fldgrid::scrollToCurrent = false;
    const bool ok = grid.setCurrentCell(grid.currentRow, grid.currentColumn, false, true);
    fldgrid::scrollToCurrent = kept;
    return ok;
}

// ---- the text editor

fldgridedit::fldgridedit(const FLDCREATE* record, fldstrgrid* g)
    : fldedmul(record), grid(g), gridSerial(FLDserialOf(g))
{
    // The bit is set or cleared to follow the grid's entryOption, overriding what the creation
    // record brought. Without a grid the record's options stay.
    if (g)
        options = g->entryOption ? options | EDoNoEditMenu : options & ~uint32_t(EDoNoEditMenu);
}

// The serial is compared before the pointer is handed out, so a grid that was destroyed gives
// null. Ask again after a call that may run other code.
fldstrgrid* fldgridedit::owner() const { return FLDisSame(grid, gridSerial) ? grid : nullptr; }

void fldgridedit::createWindow(FLDCREATE& record)
{
    fldedmul::createWindow(record);
    // The grid takes the focus and hands the editing keys on.
    windowFlags |= FLDwNoFocus;
}

bool fldgridedit::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    fldstrgrid* g = owner();
    if (!g || message != FLDmKeyDown || !key.isVirtual())
        return fldedmul::keyEvent(win, message, key, flag);
    const uint8_t v = key.getVChar();
    // Tab leaves the cell in either mode, but up and down do so only in a single-line editor; in a
    // multi-line one they fall through to the switch and reach the text control.
    if (GRIDisNavigationKey(key) && (v == VCHtab || !multiLine)) {
        g->navigate(key);
        return true;
    }
    switch (v) {
    case VCHescape:
        // Escape puts the stored text back, also one a method queued: queued keys are handled as
        // typed ones, and programs rely on that.
        g->navigate(key);
        return fldedmul::keyEvent(win, message, key, flag);
    case VCHenter:
    case VCHkeypadEnter:
        // Enter is swallowed in a single-line editor and goes to the text control in a multi-line
        // one. Page up and page down are swallowed in both.
        return multiLine ? fldedmul::keyEvent(win, message, key, flag) : true;
    case VCHpageUp:
    case VCHpageDown: return true;
    default: return fldedmul::keyEvent(win, message, key, flag);
    }
}

// Unless the editor holds the cell, the grid is made hot before it. The state flag keeps a grid
// that is already hot from being asked again.
void fldgridedit::becomeHot()
{
    fldstrgrid* g = owner();
    if (!holdsCell && g && !(g->stateFlags & FLDsHot))
        g->becomeHot();
    fldedmul::becomeHot();
}

bool fldgridedit::sendEventToOwner(fldevent& event, qevent*& result)
{
    // A disabled editor skips the commit, and its event goes straight on.
    if (fldstrgrid* g = owner(); g && !FLDisDisabled(this) && !GRIDcommitOnLeaving(*g, event, this)) {
        result = &EVTemptyEvent;
        return true;
    }
    return fldedmul::sendEventToOwner(event, result);
}

// How far the text moves down to sit centred in a default-height row, less the control's own
// inset. A row of 24, text of 14 and an inset of 2 give 5 - 2 = 3; a row of 15 gives 0 - 2, held
// at 0. Painting, caret and hit testing must use the same value, or the caret and clicks miss the
// text.
int32_t fldgridedit::gridTextDrop() const
{
    const fldstrgrid* g = owner();
    return g ? std::max((g->defaultRowHeight - g->textHeight) / 2 - inset, 0) : 0;
}

bool fldgridedit::paint(os::Win win, WNDpaintStruct& ps)
{
    // Worked out at each paint and before the base class draws, so a changed row height or font
    // takes effect.
    textTop = gridTextDrop();
    return fldedmul::paint(win, ps);
}

void fldgridedit::caretRect(qrect& out)
{
    fldedmul::caretRect(out);
    const int32_t drop = gridTextDrop();
    out.top += drop;
    out.bottom += drop;
}

bool fldgridedit::positionFromPoint(qpoint point, int32_t& out)
{
    // The reverse of the shift in caretRect: the point moves up by the drop before the base class
    // looks for the character. The point is passed by value, so the caller's copy is unchanged.
    point.y -= gridTextDrop();
    return fldedmul::positionFromPoint(point, out);
}

// ---- the data grid's text editor

flddgridedit::flddgridedit(const FLDCREATE* record, fldstrgrid* g) : fldgridedit(record, g) {}

// Only a disabled editor opens the cell here. When openCurrentCell answers false, the double click
// is handled as in an ordinary text editor.
bool flddgridedit::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // A read-only cell (a list value) opens where it is; a grid shown as one record has no levels.
    if (message == FLDmLeftDouble && FLDisDisabled(this))
        if (fldstrgrid* g = owner(); g && !g->isTransposed() && g->openCurrentCell())
            return true;
    return fldgridedit::mouseEvent(win, message, key, point, flag);
}

bool flddgridedit::sendEventToOwner(fldevent& event, qevent*& result)
{
    // The editor's own double-click event opens the cell's list as the double click does.
    if (fldstrgrid* g = owner(); g && event.code == FLDevDoubleClick && !event.followUp && !g->isTransposed())
        if (g->openCurrentCell())
            return true;
    // Focus moves still pass through the commit check of fldgridedit.
    return fldgridedit::sendEventToOwner(event, result);
}

// ---- the drop list editor

fldgriddlist::fldgriddlist(const FLDCREATE* record, fldstrgrid* g) : flddlist(record), grid(g), gridSerial(FLDserialOf(g))
{
}

fldstrgrid* fldgriddlist::owner() const { return FLDisSame(grid, gridSerial) ? grid : nullptr; }

// Refills the list for a cell. Lines count from 1, and a current line outside the list selects
// none: with 5 lines, 5 is taken and 6 becomes 0.
void fldgriddlist::setLines(const std::vector<std::string>& lines, int32_t current)
{
    newOwnList();
    for (const std::string& line : lines)
        addLine(line);
    setCurrentLine(current >= 1 && current <= int32_t(lines.size()) ? current : 0);
    typed.clear();
}

intptr_t fldgriddlist::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // The dropped list closing commits the choice to the grid first.
    if (message == DLISTmClosed)
        if (fldstrgrid* g = owner())
            g->commitEditor();
    return flddlist::eventProc(win, message, wp, lp, flag);
}

bool fldgriddlist::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    fldstrgrid* g = owner();
    if (!g || message != FLDmKeyDown)
        return flddlist::keyEvent(win, message, key, flag);
    if (dropped) {
        if (key.isVirtual() && key.getVChar() == VCHtab && !FLDisDisabled(this)) {
            // Tab on the dropped list takes the highlighted line, which closes it, then moves on.
            dropClosed(highlighted ? highlighted : list.getCurRow());
            // Closing the list can lead to a commit in the grid, so the grid is looked up again
            // before g is used.
            if (owner())
                g->navigate(key);
            return true;
        }
        return flddlist::keyEvent(win, message, key, flag);
    }
    // With the list closed, up and down move through the grid's cells and do not change the chosen
    // line.
    if (GRIDisNavigationKey(key)) {
        g->navigate(key);
        return true;
    }
    return flddlist::keyEvent(win, message, key, flag);
}

bool fldgriddlist::sendEventToOwner(fldevent& event, qevent*& result)
{
    fldstrgrid* g = owner();
    if (g && !event.followUp) {
        // The cell must accept its value before the focus may leave. Only then is the editor
        // committed and the event passed on; a click skips the check and is committed directly.
        if (event.code == FLDevForward && !FLDisDisabled(this) && !GRIDcommitOnLeaving(*g, event, this)) {
            result = &EVTemptyEvent;
            return true;
        }
        if (event.code == FLDevForward || event.code == FLDevClick)
            g->commitEditor();
    }
    return flddlist::sendEventToOwner(event, result);
}

// ---- the combo editor

flddgridcombo::flddgridcombo(const FLDCREATE* record, fldstrgrid* g)
    : fldcombo(record), grid(g), gridSerial(FLDserialOf(g))
{
}

fldstrgrid* flddgridcombo::owner() const { return FLDisSame(grid, gridSerial) ? grid : nullptr; }

intptr_t flddgridcombo::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // The dropped list closing: the combo takes the choice, then the grid commits it.
    const uint32_t serial = serialNumber;
    // The base class runs first because it takes the choice over. That may destroy this editor, so
    // its serial was read beforehand.
    const intptr_t answer = fldcombo::eventProc(win, message, wp, lp, flag);
    // The test on this must come before owner(), which reads members of the editor.
    if (message == DROPmClosed && FLDisSame(this, serial))
        if (fldstrgrid* g = owner())
            g->commitEditor();
    return answer;
}

bool flddgridcombo::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    fldstrgrid* g = owner();
    if (!g || message != FLDmKeyDown || !key.isVirtual())
        return fldcombo::keyEvent(win, message, key, flag);
    const uint8_t v = key.getVChar();
    if (dropped) {
        if (v == VCHtab && !FLDisDisabled(this)) {
            // Tab on the dropped list takes the highlighted line (as Return does), then moves on.
            const uint32_t serial = serialNumber;
            // A made-up Enter without modifiers lets the combo take the line by its normal path.
            // Both the editor and the grid are checked afterwards, since either may have gone.
            fldcombo::keyEvent(win, message, qkey::qkeyVirtual(VCHenter, false, false, false), flag);
            if (FLDisSame(this, serial) && owner())
                g->navigate(key);
            return true;
        }
        return fldcombo::keyEvent(win, message, key, flag);
    }
    // With the list closed, Escape goes to the grid alone; with it dropped, the combo handles
    // Escape itself. Alt+Escape is left to the combo.
    if (GRIDisNavigationKey(key) || (v == VCHescape && !key.isAlt())) {
        g->navigate(key);
        return true;
    }
    return fldcombo::keyEvent(win, message, key, flag);
}

bool flddgridcombo::sendEventToOwner(fldevent& event, qevent*& result)
{
    fldstrgrid* g = owner();
    if (g && !event.followUp) {
        if (event.code == FLDevForward && !FLDisDisabled(this) && !GRIDcommitOnLeaving(*g, event, this)) {
            result = &EVTemptyEvent;
            return true;
        }
        // A line chosen commits it.
        if (event.code == FLDevClick) {
            // The combo handles the click before the commit, the reverse of the drop list's order,
            // and its answer is kept to be returned after it.
            const bool answer = fldcombo::sendEventToOwner(event, result);
            if (owner())
                g->commitEditor();
            return answer;
        }
    }
    return fldcombo::sendEventToOwner(event, result);
}

// ---- the picture editor

flddgridpict::flddgridpict(const FLDCREATE* record, fldstrgrid* g)
    : fldpicture(record), grid(g), gridSerial(FLDserialOf(g))
{
}

fldstrgrid* flddgridpict::owner() const { return FLDisSame(grid, gridSerial) ? grid : nullptr; }

void flddgridpict::showPicture(fldval& value)
{
    // Clearing the icon id switches paint and the edit commands back to the picture.
    iconId = 0;
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    // A value of another type leaves bytes null and length 0, which empties the picture, so
    // nothing of the previous cell stays visible.
    if (value.type() == fftPicture || value.type() == fftBinary)
        value.getRaw(bytes, length);
    PICFsetPicture(painter, bytes, bytes ? length : 0);
    PICFsavePicture(painter);
    invalidateRect(nullptr);
}

// The picture is emptied, and from then on a non-zero id makes paint draw the icon and eventProc
// drop edit commands. An id of 0 leaves an empty picture.
void flddgridpict::showIcon(uint32_t id, int alignment)
{
    PICFsetPicture(painter, nullptr, 0);
    iconId = id;
    iconAlignment = alignment;
    invalidateRect(nullptr);
}

intptr_t flddgridpict::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // An icon is no picture: only copying it makes no sense either.
    if (message == FLDmEditCommand && iconId)
        return 0;
    return fldpicture::eventProc(win, message, wp, lp, flag);
}

bool flddgridpict::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!iconId || !ps.dc)
        return fldpicture::paint(win, ps);
    qrect client;
    WNDgetClientRect(win, &client);
    uint32_t fore = 0, back = 0;
    uint16_t pat = 0;
    getColours(fore, back, pat);
    // An empty painter lays down the background colour with no picture on it, before the icon is
    // drawn over it.
    PICFpainter none;
    PICFpaint(none, ps.dc, client, 0, 0, false, back);
    // Where the cell draws it, so that the icon stays put under the editor.
    GRIDdrawIcon(ps.dc, qrect{client.left + 1, client.top, client.right - 1, client.bottom}, iconId, iconAlignment,
                 static_cast<libfile*>(getLibrary(nullptr)));
    return true;
}

// Keys other than the navigation keys, Escape among them, go to the picture control.
bool flddgridpict::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (fldstrgrid* g = owner(); g && message == FLDmKeyDown && GRIDisNavigationKey(key)) {
        g->navigate(key);
        return true;
    }
    return fldpicture::keyEvent(win, message, key, flag);
}

bool flddgridpict::sendEventToOwner(fldevent& event, qevent*& result)
{
    // Other events pass this test too, since GRIDcommitOnLeaving answers true for whatever is not
    // a move of the focus.
    if (fldstrgrid* g = owner(); g && !FLDisDisabled(this) && !GRIDcommitOnLeaving(*g, event, this)) {
        result = &EVTemptyEvent;
        return true;
    }
    return fldpicture::sendEventToOwner(event, result);
}

void GRIDdrawIcon(os::Dc* dc, const qrect& r, uint32_t id, int alignment, libfile* library)
{
    if (!dc || !id)
        return;
    ICNentry* entry = ICNgetIcon(id, 0, library);
    // The default entry is not drawn, which leaves the cell without an icon, but the entry is
    // released in either case.
    if (entry != ICNdefaultEntry()) {
        // The column's alignment codes 0 left, 1 right, 2 centred are the icon's own across.
        const int across = alignment == 1 ? 1 : alignment == 2 ? 2 : 0;
        ICNdraw(entry, dc, r, ICNsizeKindOfId(id), 0, false, across, 2, -1, false);
    }
    ICNrelease(entry);
}
