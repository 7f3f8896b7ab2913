// Field painting: erasing the background (transparent fields take the background of the first
// field above them that is not transparent), the highlight colours of selected text and lines, and
// the save-and-restore operations field classes use when they paint themselves elsewhere. The look
// is the plain one: themed backgrounds are left to a platform theme, and without one the field's
// own colours and pattern fill the area.
#include "fields/paint.h"

#include "fields/tree.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/xwnd.h"

// Fills backgrounds, chooses highlight colours and lends fields out for painting elsewhere.
// Erasing climbs the parent chain to find whose colours to use, while the highlight functions
// share one test of whether the field counts as active. The remaining functions work in pairs on a
// record the caller keeps: swap and restore colours, hide and show text, save and restore scroll
// state. Each pair must be closed with the same record, and the closing half first checks that the
// field still exists.
bool fldbasic::eraseBackground(os::Win win, os::Dc* dc)
{
    qrect r;
    WNDgetClientRect(win, &r);
    return eraseRect(win, dc, r);
}

// The climb stops at the first field that is not transparent, or at the topmost field even if that
// one is transparent. A null dc counts as success with nothing painted.
bool fldbasic::eraseRect(os::Win, os::Dc* dc, const qrect& r)
{
    fldbasic* at = this;
    while ((at->windowFlags & FLDwTransparent) && at->parent)
        at = at->parent;
    uint32_t fore = 0, back = 0;
    uint16_t pat = 0;
    at->getColours(fore, back, pat);
    if (!dc)
        return true;
    // The colours go in crosswise: the field's background becomes the text colour, which is the
    // one FLDfillHighlight also fills through.
    GDIsetBkColor(dc, fore);
    GDIsetTextColor(dc, back);
    os::Handle brush = GDIcreateBrush(pat);
    GDIfillRect(dc, &r, brush);
    GDIdeleteObject(brush);
    return true;
}

bool fldbasic::paint(os::Win, WNDpaintStruct&) { return true; }

bool fldbasic::paintForRow(os::Win win, int32_t, bool)
{
    // The field's own text is set aside before refreshData loads a value for this painting, and
    // comes back only after painting. The hot flag is off meanwhile, so the hot test in
    // activeHighlight does not see this field as hot.
    FLDtextHide hide;
    FLDhideText(hide, this);
    uint8_t hot = stateFlags & FLDsHot;
    stateFlags &= uint8_t(~FLDsHot);
    refreshData(false);
    WNDpaintStruct ps;
    WNDbeginPaint(win, &ps);
    paint(win, ps);
    WNDendPaint(win, &ps);
    FLDshowText(hide);
    // Or-ing sets the flag again only if it was set on entry.
    stateFlags |= hot;
    redraw(false);
    return true;
}

namespace {

// Hot state, the extra flag and the popup kind count only while the application is active. A field
// anywhere below a hot table counts as active even when the application is not.
bool activeHighlight(fldbasic* f)
{
    FLDglobalState& g = FLDglobals();
    if (g.alwaysActiveHighlight)
        return true;
    if (g.appActive) {
        if (f->stateFlags & FLDsHot)
            return true;
        if (f->extraFlags & FLDxActiveHighlight)
            return true;
        if (xwnd* o = f->getWindowObject(); o && XWNDisObject(o) && o->id == FLDpopupObjectKind)
            return true;
    }
    if (g.hot && FLDisField(g.hot) && g.hot->kind == FLDkindTable)
        for (fldbasic* up = f->parent; up; up = up->parent)
            if (up == g.hot)
                return true;
    return false;
}

}  // namespace

// Uses the same test as FLDhighlightBackground, so text and background come from the same pair of
// colours.
uint32_t fldbasic::getHighlightColour()
{
    return activeHighlight(this) ? FLDcolourHighlightText : FLDcolourInactiveText;
}

uint32_t FLDhighlightBackground(fldbasic* f)
{
    return activeHighlight(f) ? FLDcolourHighlight : FLDcolourInactiveHighlight;
}

void FLDfillHighlight(fldbasic* f, os::Dc* dc, const qrect& r)
{
    // The brush paints in the dc's text colour, so that colour is borrowed and put back for the
    // caller's next text.
    uint32_t text = GDIgetTextColor(dc);
    GDIsetTextColor(dc, FLDhighlightBackground(f));
    GDIfillRect(dc, &r, GDIgetStockBrush(4));
    GDIsetTextColor(dc, text);
}

void FLDdrawLineFocus(fldbasic* f, os::Win win, os::Dc* dc, qrect r, bool selected, bool fullWidth)
{
    if (fullWidth && win) {
        os::ScrollInfo info;
        os::scrollGetInfo(win, os::bar::horz, info);
        // Moves the left edge back by the scrolled distance, then spans the whole scroll range.
        // With min 1, pos 4, max 40 and hUnit 8, left moves by -24 and right becomes left + 319.
        r.left = r.left + (info.min - info.pos) * f->hUnit;
        r.right = r.left + (info.max - info.min + 1) * f->hUnit - 1;
    }
    GDIsetTextColor(dc, selected ? f->getHighlightColour() : f->textSpec.colour);
    GDIsetBkColor(dc, selected ? FLDhighlightBackground(f) : f->background);
    GDIdrawFocusRect(dc, &r);
}

// Do not swap twice into one record without a restore between: the second call would save the
// highlight colours as the field's own.
void FLDhighlightSwap(FLDhighlightRecord& rec, fldbasic* f, os::Win win)
{
    rec.field = f;
    rec.window = win;
    rec.foreground = f->foreground;
    rec.background = f->background;
    rec.textColour = f->textSpec.colour;
    rec.pattern = f->pattern;
    rec.transparent = f->windowFlags & FLDwTransparent;
    rec.backgroundWord = win ? WNDgetWindowLong(win, -22) : 0;
    uint32_t back = FLDhighlightBackground(f);
    // Pattern 0 with equal foreground and background gives a plain area, and clearing the
    // transparent flag makes eraseRect stop at this field instead of taking an ancestor's colours.
    f->pattern = 0;
    f->foreground = f->background = back;
    f->textSpec.colour = f->getHighlightColour();
    f->windowFlags &= uint8_t(~FLDwTransparent);
    if (win)
        WNDsetWindowLong(win, -22, 253);
}

void FLDhighlightRestore(FLDhighlightRecord& rec)
{
    fldbasic* f = rec.field;
    if (!f || !FLDisField(f))
        return;
    f->foreground = rec.foreground;
    f->background = rec.background;
    f->textSpec.colour = rec.textColour;
    f->pattern = rec.pattern;
    // Or-ing is enough because the swap cleared this bit; a field that was not transparent adds 0.
    f->windowFlags |= rec.transparent;
    if (rec.window)
        WNDsetWindowLong(rec.window, -22, rec.backgroundWord);
}

// The text is moved, not copied, so the record is its only holder until FLDshowText. Hiding again
// into the same record would overwrite it.
void FLDhideText(FLDtextHide& rec, fldbasic* f)
{
    rec.field = f;
    rec.text = std::move(f->text);
    rec.hidden = true;
}

void FLDshowText(FLDtextHide& rec)
{
    if (rec.hidden && rec.field && FLDisField(rec.field))
        rec.field->text = std::move(rec.text);
    // Cleared even when the field has gone, so a second call does nothing.
    rec.hidden = false;
}

void FLDsaveScrollState(FLDscrollState& rec, fldbasic* f)
{
    rec.field = f;
    rec.window = FLDgetHwnd(f);
    // Must be read before FLDresetScroll below, which clears the flag.
    rec.hot = f->stateFlags & FLDsHot;
    for (int which : {os::bar::horz, os::bar::vert}) {
        os::ScrollInfo info;
        os::scrollGetInfo(rec.window, which, info);
        rec.bars[which] = info;
    }
    FLDresetScroll(rec, rec.bars[os::bar::horz].min, rec.bars[os::bar::vert].min, true);
    rec.reset = true;
}

// Gives both bars a range of two positions with page 1, standing at the first: h = 1 yields min 1,
// max 2, pos 1. Redrawing is off until both are set.
void FLDresetScroll(FLDscrollState& rec, int32_t h, int32_t v, bool clearHot)
{
    os::Win w = rec.window;
    WNDsetRedraw(w, 0);
    int32_t at[2] = {h, v};
    for (int which : {os::bar::horz, os::bar::vert}) {
        os::ScrollInfo info;
        info.mask = os::sif::all;
        info.min = at[which];
        info.max = at[which] + 1;
        info.page = 1;
        info.pos = at[which];
        os::scrollSetInfo(w, which, info, false);
    }
    if (clearHot && rec.field)
        rec.field->stateFlags &= uint8_t(~FLDsHot);
    WNDsetRedraw(w, 1);
}

void FLDrestoreScrollState(FLDscrollState& rec)
{
    if (!rec.field || !FLDisField(rec.field))
        return;
    WNDsetRedraw(rec.window, 0);
    for (int which : {os::bar::horz, os::bar::vert}) {
        os::ScrollInfo info = rec.bars[which];
        // The saved mask is replaced so that range, page and position are all written back.
        info.mask = os::sif::range | os::sif::page | os::sif::pos;
        os::scrollSetInfo(rec.window, which, info, false);
    }
    // Clears the flag before adding the saved one, so a field that became hot in between returns
    // to its earlier state.
    rec.field->stateFlags = uint8_t((rec.field->stateFlags & ~FLDsHot) | rec.hot);
    rec.reset = false;
    WNDsetRedraw(rec.window, 1);
}

void FLDdrawLine(os::Dc* dc, uint32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    os::Handle pen = GDIcreatePenStyle(1, colour, 0);
    os::Handle old = GDIselectObject(dc, pen);
    dc->moveTo(x1, y1);
    GDIlineTo(dc, x2, y2);
    // The pen has to leave the dc before it is deleted; GDI does not allow deleting a selected
    // object.
    GDIselectObject(dc, old);
    GDIdeleteObject(pen);
}
