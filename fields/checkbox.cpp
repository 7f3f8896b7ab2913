// The plain box of every check box, and the check box of window classes. See checkbox.h.
#include "fields/checkbox.h"

#include <algorithm>
#include <cmath>

#include "calc/services.h"
#include "datafile/dmforwards.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/popuplist.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "notation/item.h"
#include "platform/gdicolours.h"
#include "values/fldval.h"

namespace {

constexpr uint32_t windowColour = 0x80000005u, faceColour = 0x8000000Fu, shadowColour = 0x80000010u,
                   tickColour = 0x80000008u, greyColour = 0x80000011u;

bool ownOrContainerSetting(const fldbasic* f, uint8_t bit)
{
    for (const fldbasic* at = f; at; at = at->parent)
        if (at->settingFlags & bit)
            return true;
    return false;
}

// The list whose line a reference names a column of ("iLines" of "$instvars.iLines.iDone"), or
// an empty text for a plain variable.
std::string listOfColumn(const FVALREF& ref)
{
    const auto& ops = CALCresolverOps();
    str255 name;
    if (ref.isNull() || !ops.getRefName)
        return {};
    ops.getRefName(ref, false, false, name);
    std::string text(name.cstring(STRtagInternal), size_t(name.length()));
    if (!text.empty() && text[0] == '$')
        if (size_t dot = text.find('.'); dot != std::string::npos)
            text.erase(0, dot + 1);
    size_t dot = text.find('.');
    return dot == std::string::npos ? std::string() : text.substr(0, dot);
}

void fill(os::Dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour)
{
    GDIfillColour(*dc, os::Rect{left, top, right + 1, bottom + 1}, colour);
}

}  // namespace

fldcheckbound::fldcheckbound(const FLDCREATE* record, int32_t id, int32_t mode) : fldcheck(record, id, mode)
{
    pushFlags |= fldpush::greyWhenDisabled;
}

fldcheckbound* FLDasCheckBox(fldbasic* field) { return dynamic_cast<fldcheckbound*>(field); }

void fldcheckbound::setDataRef(const FVALREF& ref)
{
    dataRef = ref;
    refreshData(true);
}

void fldcheckbound::refreshData(bool redraw)
{
    PUSHshowTextCalc(this);
    if (inDesign() || dataRef.isNull())
        return;
    fldval v;
    DMgetFieldVal(dataRef, 0, 0, v);
    const bool on = !v.isNull() && v.getLong() != 0;
    if (redraw)
        setTicked(on);
    else
        setTickedQuiet(on);
}

bool fldcheckbound::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (!result && event.field() == this) {
        if (event.code == FLDevFocused) {
            refreshData(true);
        } else if (event.code == FLDevClick && !dataRef.isNull() && !FLDisDisabled(this) && !inDesign()) {
            fldval v;
            DMgetFieldVal(dataRef, 0, 0, v);
            const int32_t now = isTicked() ? 1 : 0;
            if (v.isNull() || v.getLong() != now) {
                fldval n;
                n.setLong(now);
                DMputFieldVal(dataRef, n);
                // The fields after it that show its list's line show it again.
                if (std::string list = listOfColumn(dataRef); !list.empty())
                    FLDrefreshLineFollowers(this, list);
            }
        }
    }
    return fldcheck::sendEventToOwner(event, result);
}

void fldcheckbound::applyEntryState()
{
    const auto& ask = FLDserviceTable().windowEntryState;
    fldbasic* window = FLDgetEnclosingWindow(this, false);
    bool second = false;
    applyEntryState(ask && window ? ask(window, second) : 0);
}

void fldcheckbound::applyEntryState(int32_t state)
{
    if (inDesign())
        return;
    // Restricted entry (2) asks for the window's entry list, which the window layer keeps: without
    // it the box takes entries as while entering data.
    FLDsetDisabled(this, ownOrContainerSetting(this, FLDtOwnDisabled) || state == 0);
    FLDshowWindow(this, !ownOrContainerSetting(this, FLDtOwnHidden));
}

void CHECKdrawBox(os::Dc* dc, const qrect& box, bool checked, bool faceInside, bool grey)
{
    // A sunken square of two edges: shadow and dark shadow at the top and left, light and face
    // light at the bottom and right.
    fill(dc, box.left, box.top, box.right, box.bottom, CHECKlightColour);
    fill(dc, box.left, box.top, box.right - 1, box.top, shadowColour);
    fill(dc, box.left, box.top, box.left, box.bottom - 1, shadowColour);
    fill(dc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, CHECKinnerLightColour);
    fill(dc, box.left + 1, box.top + 1, box.right - 2, box.top + 1, CHECKdarkShadowColour);
    fill(dc, box.left + 1, box.top + 1, box.left + 1, box.bottom - 2, CHECKdarkShadowColour);
    fill(dc, box.left + 2, box.top + 2, box.right - 2, box.bottom - 2, faceInside ? faceColour : windowColour);
    if (!checked)
        return;
    // The tick: a short stroke down to the right, then a long one up, three pixels thick.
    const uint32_t colour = grey ? greyColour : tickColour;
    const int32_t x = box.left + 4, y = box.top + 6;
    for (int32_t i = 0; i < 7; ++i) {
        const int32_t top = i < 3 ? y + i : y + 4 - i;
        fill(dc, x + i, top, x + i, top + 2, colour);
    }
}

void fldcheck::drawBox(os::Dc* dc, const qrect& box)
{
    const bool disabledLook = FLDisDisabled(this) && !inDesign() && (pushFlags & fldpush::greyWhenDisabled);
    CHECKdrawBox(dc, box, isTicked(), pressed() || disabledLook, disabledLook);
}

void fldcheck::drawIcon(os::Dc* dc, qrect& r, bool disabledLook, FLDtextSpec& spec)
{
    if (style != PUSHstyleNone) {
        fldpush::drawIcon(dc, r, disabledLook, spec);
        return;
    }
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    const int32_t top = client.top + (client.bottom - client.top + 1 - CHECKboxSize) / 2;
    const qrect box{client.left, top, client.left + CHECKboxSize - 1, top + CHECKboxSize - 1};
    if (dc)
        drawBox(dc, box);
    // The label follows the box, from the left.
    r.left = box.right + 1 + CHECKlabelGap;
    spec.property &= ~3u;
}

bool fldcheck::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!fldpush::paint(win, ps))
        return false;
    if (style != PUSHstyleNone || !ps.dc || !hasFocus() || inDesign() || !lineCount)
        return true;
    // The focus frame runs around the label.
    qrect client;
    WNDgetClientRect(win, &client);
    const int32_t left = client.left + CHECKboxSize + CHECKlabelGap;
    qrect f{left, client.top, std::min<int32_t>(client.right, left + textWidth + 2), client.bottom};
    if (const int32_t spare = (client.bottom - client.top + 1) - (textHeight + 2); spare > 0) {
        f.top += spare / 2;
        f.bottom -= spare - spare / 2;
    }
    GDIdrawFocusRect(ps.dc, &f);
    return true;
}

void fldradio::drawIcon(os::Dc* dc, qrect& r, bool disabledLook, FLDtextSpec& spec)
{
    if (style != PUSHstyleNone) {
        fldpush::drawIcon(dc, r, disabledLook, spec);
        return;
    }
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    const int32_t size = CHECKboxSize - 1, top = client.top + (client.bottom - client.top + 1 - size) / 2;
    if (dc) {
        const bool grey = FLDisDisabled(this) && !inDesign() && (pushFlags & fldpush::greyWhenDisabled);
        // A sunken circle of two rings, as the box of a check box: shadow and dark shadow along
        // its upper left half, light and face light along its lower right half.
        const double radius = size / 2.0;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const double dx = x + 0.5 - radius, dy = y + 0.5 - radius;
                const double d = std::sqrt(dx * dx + dy * dy);
                if (d > radius)
                    continue;
                const bool upper = dx + dy < 0;
                const uint32_t colour = d > radius - 1.2 ? (upper ? CHECKshadowColour : CHECKlightColour)
                                        : d > radius - 2.2 ? (upper ? CHECKdarkShadowColour : CHECKinnerLightColour)
                                        : grey            ? CHECKfaceColour
                                                          : CHECKwindowColour;
                GDIfillColour(*dc, os::Rect{client.left + x, top + y, client.left + x + 1, top + y + 1}, colour);
            }
        if (isTicked()) {
            const int32_t c = client.left + size / 2, m = top + size / 2;
            GDIfillColour(*dc, os::Rect{c - 2, m - 1, c + 2, m + 2}, grey ? CHECKgreyColour : CHECKdotColour);
            GDIfillColour(*dc, os::Rect{c - 1, m - 2, c + 1, m + 3}, grey ? CHECKgreyColour : CHECKdotColour);
        }
    }
    // The label follows the circle, from the left.
    r.left = client.left + size + CHECKlabelGap + 1;
    spec.property &= ~3u;
}

bool fldcheckbound::paint(os::Win win, WNDpaintStruct& ps)
{
    // The label's calculations are evaluated each time the box is drawn.
    PUSHshowTextCalc(this);
    return fldcheck::paint(win, ps);
}

// ---- properties

bool FLDcheckBoxAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    fldcheckbound* c = FLDasCheckBox(field);
    if (!c)
        return false;
    if (id == FLDpropHeight && op == FLDopAssign && value) {
        PUSHheightByLines(c, value->getLong());  // as a window-class button's: by lines or pixels
        NOTsetBool(result, true);
        return true;
    }
    if (id != CHECKpropDataName)
        return false;
    return FLDdataNameAttribute(c->context, c->dataRef, op, value, result,
                               [c](const FVALREF& ref) { c->setDataRef(ref); });
}
