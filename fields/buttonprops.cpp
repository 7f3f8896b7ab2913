// Properties of buttons that depend on the face: the face colours and pattern, the background of
// a face-less button, and a window-class radio button's data name and check-symbol look.
#include "fields/attributes.h"
#include "fields/buttons.h"
#include "values/fldval.h"

namespace {

void setBool(fldval& result, bool on) { result.setBool(on ? fvbYes : fvbNo, 0); }

// Only a button that draws the field's own colours lets them be set: style 7, or a face-less one
// that draws no background of its own kind.
bool coloursAssignable(const fldpush* b, int id)
{
    if (id == FLDpropLineColour)
        return b->style == PUSHstyleOwnColours;
    return b->style == PUSHstyleOwnColours || (b->style == PUSHstyleNone && b->pushBackground == 0);
}

// 416 (the face), 464, 720 and 417 (the pattern). A face drawn from the back colour (the colour
// flag) reads it as its face colour and pattern 0. The default colour stays as given: the face
// painters resolve it. What is not the button's own goes to the field's.
bool colourProperty(fldpush* b, int id, int op, fldval* value, fldval& result)
{
    switch (op) {
    case FLDopGet:
        if (id == FLDpropTextColour && b->colourFlag)
            result.setLong(int32_t(b->background));
        else if (id == FLDpropPattern && b->colourFlag)
            result.setLong(0);
        else
            return false;  // the field's own value
        return true;
    case FLDopCanAssign: setBool(result, coloursAssignable(b, id)); return true;
    case FLDopAssign: {
        if (id == FLDpropPattern || id == FLDpropLineColour || !value)
            return false;  // the field's own setters
        bool ok = false;
        const uint32_t c = uint32_t(value->getLongConv(ok));
        if (ok) {
            if (id == FLDpropTextColour)
                FLDsetColours(b, b->pattern, b->background, c);
            else
                FLDsetColours(b, b->pattern, c, b->foreground);
            b->invalidateRect(nullptr);
        }
        setBool(result, ok);
        return true;
    }
    default: return false;
    }
}

// 1019: the background of a face-less button as a constant of 1370 to 1378.
bool backgroundProperty(fldpush* b, int op, fldval* value, fldval& result)
{
    constexpr int first = PUSHfirstBackgroundConstant, last = PUSHlastBackgroundConstant;
    switch (op) {
    case FLDopGet: result.setConstOrLong(first, last, b->pushBackground); return true;
    case FLDopCanAssign: setBool(result, b->style == PUSHstyleNone); return true;
    case FLDopAssign: {
        bool ok = false;
        const int32_t kind = value ? value->getConstValue(first, last, ok) : 0;
        ok = ok && b->style == PUSHstyleNone;
        if (ok) {
            b->setBackground(kind, false);
            b->invalidateRect(nullptr);
        }
        setBool(result, ok);
        return true;
    }
    default: return false;
    }
}

// 494 of a window-class radio: the check-symbol look, a border constant (value 2: icon 202, 3:
// icon 203, any other: the default icon); it reads back as the constant of the icon it chose.
bool checkLookProperty(fldwinradio* r, int op, fldval* value, fldval& result)
{
    switch (op) {
    case FLDopGet: {
        const int32_t icon = r->iconId;
        result.setConst(int16_t(FLDborderConstantOf(icon == RADIOdefaultIcon ? 2 : icon == RADIOsecondIcon ? 3 : 0)));
        return true;
    }
    case FLDopCanAssign: setBool(result, true); return true;
    case FLDopAssign: {
        int16_t kind = 0;
        const bool ok = value && FLDborderKindOf(*value, false, kind);
        if (ok) {
            r->setIconId(kind == 2 ? RADIOdefaultIcon : kind == 3 ? RADIOsecondIcon : 0);
            r->measureText();
            r->invalidateRect(nullptr);
        }
        setBool(result, ok);
        return true;
    }
    default: return false;
    }
}

}  // namespace

bool PUSHfaceAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    fldpush* b = FLDasPush(field);
    if (!b)
        return false;
    auto* radio = dynamic_cast<fldwinradio*>(b);
    switch (id) {
    case FLDpropTextColour:
    case FLDpropBackColour:
    case FLDpropLineColour:
    case FLDpropPattern: return colourProperty(b, id, op, value, result);
    case PUSHpropBackground: return backgroundProperty(b, op, value, result);
    case PUSHpropDataName:
        // A radio moved to another variable leaves its group; the radio after it measured its group
        // start against the old binding.
        return radio && FLDdataNameAttribute(radio->context, radio->dataRef, op, value, result, [radio](const FVALREF& ref) {
                   radio->setDataRef(ref);
                   if (auto* after = dynamic_cast<fldwinradio*>(radio->nextSibling))
                       after->setDataRef(after->dataRef);
                   radio->refreshData(true);
               });
    case FLDpropBorder: return radio && checkLookProperty(radio, op, value, result);
    default: return false;
    }
}
