// The texts of window-class push and radio buttons as calculations: the class gives a text with
// calculations in square brackets, which the button shows evaluated. See buttons.h.
#include <algorithm>
#include <cmath>

#include "fields/attributes.h"
#include "fields/buttons.h"
#include "fields/checkbox.h"
#include "fields/tree.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "values/fldval.h"

namespace {
constexpr int propText = 444;
constexpr int32_t longestText = 255;
}  // namespace

FLDtextCalc* PUSHtextCalcOf(fldbasic* field)
{
    if (auto* b = dynamic_cast<fldwinpush*>(field))
        return &b->textCalc;
    if (auto* r = dynamic_cast<fldwinradio*>(field))
        return &r->textCalc;
    if (auto* c = FLDasCheckBox(field))
        return &c->textCalc;
    return nullptr;
}

void PUSHshowTextCalc(fldpush* button)
{
    FLDtextCalc* calc = PUSHtextCalcOf(button);
    if (!calc || calc->empty())
        return;
    std::string shown = button->inDesign() || calc->tokens.empty() ? calc->source : calc->evaluate(longestText);
    if (FLDtextDiffers(button, STRtagOs, shown.data(), int32_t(shown.size())))
        FLDsetText(button, STRtagOs, shown.data(), int32_t(shown.size()), false);
}

bool PUSHsetTextCalc(fldbasic* field, const RECREF& ctx, const std::string& text)
{
    FLDtextCalc* calc = PUSHtextCalcOf(field);
    if (!calc)
        return false;
    if (!calc->set(ctx, text)) {
        calc->source = text;  // shown as it stands
        calc->tokens.clear();
        return false;
    }
    PUSHshowTextCalc(static_cast<fldpush*>(field));
    return true;
}

bool fldwinpush::paint(os::Win win, WNDpaintStruct& ps)
{
    // The text's calculations are evaluated each time the button is drawn.
    PUSHshowTextCalc(this);
    return fldpush::paint(win, ps);
}

void fldwinpush::refreshData(bool redraw)
{
    PUSHshowTextCalc(this);
    fldpush::refreshData(redraw);
    if (redraw)
        invalidateRect(nullptr);
}

void fldwinradio::drawIcon(os::Dc* dc, qrect& r, bool disabledLook, FLDtextSpec& spec)
{
    if (style != PUSHstyleNone) {
        fldradio::drawIcon(dc, r, disabledLook, spec);
        return;
    }
    qrect client;
    WNDgetClientRect(FLDgetHwnd(this), &client);
    const int32_t size = CHECKboxSize - 1, top = client.top + (client.bottom - client.top + 1 - size) / 2;
    if (dc) {
        const bool grey = FLDisDisabled(this) && !inDesign() && (pushFlags & PUSHgreyWhenDisabled);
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
        if (isChecked()) {
            const int32_t c = client.left + size / 2, m = top + size / 2;
            GDIfillColour(*dc, os::Rect{c - 2, m - 1, c + 2, m + 2}, grey ? CHECKgreyColour : CHECKdotColour);
            GDIfillColour(*dc, os::Rect{c - 1, m - 2, c + 1, m + 3}, grey ? CHECKgreyColour : CHECKdotColour);
        }
    }
    // The label follows the circle, from the left.
    r.left = client.left + size + CHECKlabelGap + 1;
    spec.property &= ~3u;
}

bool fldwinradio::paint(os::Win win, WNDpaintStruct& ps)
{
    PUSHshowTextCalc(this);
    return fldradio::paint(win, ps);
}

// Property 444 of window-class buttons: the text calculation's source (or the field's text); an
// assignment that does not read as a calculation is refused and changes nothing.
bool PUSHtextAttribute(fldbasic* field, int op, fldval* value, fldval& result)
{
    FLDtextCalc* calc = PUSHtextCalcOf(field);
    if (!calc)
        return false;
    switch (op) {
    case FLDopGet:
        if (calc->empty()) {
            str255 t;
            FLDgetText(field, t);
            result.setChar(t, 0);
            result.makeOwnCopy();
        } else {
            result.setCharData(STRtagOs, calc->source.data(), int32_t(calc->source.size()), 0);
        }
        return true;
    case FLDopCanAssign: result.setBool(fvbYes, 0); return true;
    case FLDopAssign: {
        if (!value)
            return false;
        str255 t;
        value->getChar(t);
        t.convertCharset(STRtagOs);
        std::string text(t.cstring(STRtagOs), size_t(t.length()));
        bool ok = calc->set(calc->context, text);
        if (ok) {
            if (text.empty())
                FLDsetText(field, STRtagOs, "", 0, false);
            field->refreshData(true);
        }
        result.setBool(ok ? fvbYes : fvbNo, 0);
        return true;
    }
    default: return false;
    }
}
