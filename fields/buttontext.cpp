// The texts of window-class push and radio buttons as calculations: the class gives a text with
// calculations in square brackets, which the button shows evaluated. See buttons.h.
#include <algorithm>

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
    case FLDopValueKind: result.setLong(calc->kind); return true;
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
