// The pane base and the tab page: see pane.h.
#include "listfields/pane.h"

#include "core/dialogtemplate.h"
#include "core/texts.h"
#include "fields/scrollbox.h"
#include "fields/tree.h"
#include "listfields/tabpane.h"
#include "os/scrollbar.h"
#include "platform/gdiscreen.h"
#include "platform/wnd.h"
#include "platform/wndcomponents.h"
#include "windows/dialogfields.h"

namespace {

// The float mode a page window takes: it follows its pane's size.
constexpr int32_t pageFloatMode = 10;
// The design type is compared in the low 16 bits of wp only: 0x00050012 masks to 18, which is
// PANEdragDesignType.
constexpr uint32_t designTypeMask = 0xFFFF;

}  // namespace

fldpane::fldpane(const FLDCREATE* record) : fldcontainer(record) { kind = FLDkindPane; }

void fldpane::createWindow(FLDCREATE& record)
{
    fldcontainer::createWindow(record);
    // The handle is asked for only after the base has done its creation. Without one the float
    // mode is skipped, but the flags below are still set.
    if (os::Win w = FLDgetHwnd(this))
        WNDsetFloat(w, pageFloatMode);
    windowFlags |= FLDwNoFocus;
    setDefaultStyle();
}

void fldpane::setDefaults()
{
    fldcontainer::setDefaults();
    // Changed on a copy and assigned back, so the members other than style and colour keep what
    // the base defaults gave them.
    FLDtextSpec spec = textSpec;
    spec.style = 0;
    spec.colour = 0x80000008u;
    textSpec = spec;
    foreground = 0x80000005u;
    background = TPANEfaceColour;
}

void fldpane::setDefaultStyle()
{
    fldcontainer::setDefaultStyle();
    // The focus passes to the page's fields.
    windowFlags |= FLDwNoFocus | FLDwInactive;
}

void fldpane::getColours(uint32_t& fore, uint32_t& back, uint16_t& pat)
{
    if (!owner || !FLDisField(owner)) {
        fldcontainer::getColours(fore, back, pat);
        return;
    }
    // A page shows its owner's page colour, not a background of its own.
    fore = owner->paged() ? owner->foreground : foreground;
    // TPANEdefaultColour is never handed out as a colour: the face colour replaces it, and any
    // other current colour is used as it is.
    back = owner->currentColour == TPANEdefaultColour ? TPANEfaceColour : owner->currentColour;
    pat = 0;
    // A paged owner overrides the tab colour just worked out with its own background and pattern;
    // otherwise the pattern stays 0.
    if (owner->paged()) {
        back = owner->background;
        pat = owner->pattern;
    }
}

bool fldpane::eraseBackground(os::Win win, os::Dc* dc)
{
    // The page's paint draws the objects together with the page colour.
    if (owner && FLDisField(owner) && !owner->objects.empty())
        return true;
    // Reached with no owner or no background objects, the same cases in which fldtpage::paint
    // leaves the painting to its base. The two tests must stay in step, or a tab page goes
    // unerased.
    qrect r;
    WNDgetClientRect(win, &r);
    return eraseRect(win, dc, r);
}

intptr_t fldpane::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    const bool owned = owner && FLDisField(owner);
    switch (message) {
    case FLDmDragDrop:
        // The owner gets the message with its own window handle, not the page's. Drops of another
        // type go on to the container.
        if ((wp & designTypeMask) == PANEdragDesignType)
            return owned ? owner->eventProc(FLDgetHwnd(owner), message, wp, lp, flag) : 0;
        break;
    case FLDmTooltip:
        // Without an owner the tooltip request ends here with 0; with one, the container answers
        // it.
        if (!owned)
            return 0;
        break;
    case FLDmRectToShow: return 0;
    case PANEmDesignNotice: return owned ? owner->eventProc(FLDgetHwnd(owner), message, wp, lp, flag) : 0;
    default: break;
    }
    return fldcontainer::eventProc(win, message, wp, lp, flag);
}

bool PANEtextFromCaption(fldpane* page, const std::string& caption)
{
    size_t tilde = caption.find('~');
    if (!page || tilde == std::string::npos)
        return false;
    // "Prices~x" has its tilde at 6 and gives "Prices". A caption that starts with the tilde gives
    // an empty word, which is still set as the text.
    std::string word = caption.substr(0, tilde);
    return FLDsetText(page, STRtagOs, word.data(), int32_t(word.size()), false);
}

void fldpane::openPage()
{
    if (!owner || !FLDisField(owner))
        return;
    qpanetab* t = owner->currentRecord();
    // The owner must already have made this page's tab current, since the template number comes
    // from the current record. A number of 0 means no template, and the page stays as it is.
    if (!t || t->page != this || !t->templateNumber)
        return;
    RESreader reader;
    if (!RESopen(reader, uint32_t(t->templateNumber), 0, 0, 0))
        return;
    RESrect rect;
    uint16_t windowKind = 0;
    str255 title;
    // The dialog's header is read before the fields because the same reader is then passed on to
    // build them.
    RESgetDialog(reader, rect, windowKind, title);
    title.convertCharset(STRtagOs);
    PANEtextFromCaption(this, std::string(title.cstring(STRtagOs), size_t(title.length())));
    WNDbuildFieldsFromTemplate(reader, this);
    RESclose(reader);
}

void fldpane::closePage()
{
    // The loop ends only because deleting a field takes it out of the page's child list, which
    // moves firstChild on.
    while (firstChild)
        delete firstChild;
    // Both pointers may refer to fields just deleted, so they are cleared before the page is
    // opened again.
    defaultButton = nullptr;
    cancelButton = nullptr;
}

// ---- the tab page

fldtpage::fldtpage(const FLDCREATE* record) : fldpane(record) {}

intptr_t fldtpage::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case FLDmDesign:
        // The position request is answered here through the structure lp points to; a null lp
        // gives 0. Other design messages go to the parent with the parent's handle.
        if ((wp & designTypeMask) == PANEdesignMousePosition) {
            if (auto* request = reinterpret_cast<SBOXmouseRequest*>(lp)) {
                request->text = PANEmousePositionText(request->point);
                return 1;
            }
            return 0;
        }
        return parent ? parent->eventProc(FLDgetHwnd(parent), message, wp, lp, flag) : 0;
    case 1043: return parent ? parent->eventProc(FLDgetHwnd(parent), message, wp, lp, flag) : 0;
    case FLDmDragDrop:
        // Type 18 drops fall through to fldpane, which hands them to the owner; all others go to
        // the parent instead of the container.
        if ((wp & designTypeMask) != PANEdragDesignType)
            return parent ? parent->eventProc(FLDgetHwnd(parent), message, wp, lp, flag) : 0;
        break;
    default: break;
    }
    return fldpane::eventProc(win, message, wp, lp, flag);
}

bool fldtpage::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!owner || !FLDisField(owner) || owner->objects.empty() || !ps.dc)
        return fldpane::paint(win, ps);
    owner->adoptObjects();
    // The right and bottom edges become inclusive: a paint rectangle from 0 to 100 gives 0 to 99.
    qrect area{ps.rect.left, ps.rect.top, ps.rect.right - 1, ps.rect.bottom - 1};
    qrect clip = area;
    GDIoffscreenState* state = GDIoffscreenPaintBegin(nullptr, ps.dc, area, clip);
    if (!state)
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    // eraseBackground left the page unfilled for this case, so the whole client area is filled
    // here, before the objects, which would otherwise be covered.
    eraseRect(win, ps.dc, client);
    // Scroll positions count units, so they are scaled: position 3 with a unit of 8 gives an
    // offset of 24.
    const qpoint offset{os::scrollGetPos(win, os::bar::horz) * owner->hUnit,
                        os::scrollGetPos(win, os::bar::vert) * owner->vUnit};
    for (auto& o : owner->objects)
        if (o && o->window == win)
            o->draw(ps.dc, &clip, offset);
    GDIoffscreenPaintEnd(state);
    return true;
}

std::string PANEmousePositionText(qpoint at)
{
    str255 loaded;
    RESloadString(PANEtextMousePosition, loaded);
    loaded.convertCharset(STRtagOs);
    std::string text(loaded.cstring(STRtagOs), size_t(loaded.length()));
    // Each pass replaces the first "$" left: with x 12 and y 5, "$, $" becomes "12, $" and then
    // "12, 5". A text with a single "$" shows x only.
    for (int32_t n : {at.x, at.y}) {
        size_t d = text.find('$');
        if (d == std::string::npos)
            break;
        text.replace(d, 1, std::to_string(n));
    }
    return text;
}
