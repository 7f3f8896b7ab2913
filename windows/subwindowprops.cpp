// The notation properties of a subwindow field; see subwindow.h.
#include <string>

#include "calc/detokenizer.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "fields/attributes.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "values/fldval.h"
#include "windows/subwindow.h"
#include "windows/winst.h"

namespace {

// A stored calculation (or a plain text) as the developer wrote it.
std::string sourceOf(const RECREF& ctx, int kind, const std::string& block)
{
    // No stored calculation reads as empty text, so the detokenizer never gets an empty block.
    if (block.empty())
        return {};
    // Plain text is stored as its own characters and goes out unchanged; the other kinds are
    // stored as tokens and need the context to become text again.
    if (kind == SUBWINclassText)
        return block;
    handle h;
    CALCtextOut text(h);
    TOKdetokenizeItem(ctx, kind, reinterpret_cast<const uint8_t*>(block.data()), int32_t(block.size()), text);
    return std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length()));
}

// A text read in a context as a calculation of a kind; false when it does not read.
bool tokensOf(const RECREF& ctx, int kind, const std::string& text, std::string& out)
{
    out.clear();
    // Empty text counts as read, with no tokens: assigning an empty text therefore stores an empty
    // calculation instead of being refused.
    if (text.empty())
        return true;
    handle h;
    tokbuf tokens{&h, 0};
    int32_t errorStart = 0, errorEnd = 0;
    // A nonzero answer means the text does not read. The error positions are dropped, and out
    // stays empty because it was cleared first.
    if (TOKtokenizeItem(ctx, kind, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), errorStart,
                        errorEnd, tokens))
        return false;
    out.assign(reinterpret_cast<const char*>(tokens.data()), size_t(tokens.length()));
    return true;
}

// Uses the same character tag as setText, so a text read from a property and assigned back passes
// through in one form.
std::string internalText(fldval& value)
{
    str255 text;
    value.getChar(text);
    return std::string(text.cstring(STRtagInternal), size_t(text.length()));
}

void setText(fldval& result, const std::string& text)
{
    str255 s;
    s.set(text.data(), int(text.size()), STRtagInternal);
    result.setChar(s, 0);
}

// A boolean property: read, ask, or assign (true when an assignment is to be made).
bool booleanProperty(int op, bool current, fldval* value, fldval& result, bool& to)
{
    if (op == FLDopGet) {
        NOTsetBool(result, current);
        return false;
    }
    // Every operation but a read answers true in result, while the return value tells the caller
    // whether to act. Asking gives result true but returns false, so to is left untouched and
    // nothing changes.
    NOTsetBool(result, true);
    if (op != FLDopAssign || !value)
        return false;
    bool ok = true;
    // Any nonzero number switches the property on: 1 and 5 both give true.
    to = value->getLongConv(ok) != 0;
    return true;
}

// Returns true even when an assignment is refused, since the property was still handled here; the
// refusal is carried by result alone.
bool classProperty(subwinfield* f, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        setText(result, sourceOf(f->classContext, f->classKind, f->classCalc));
        return true;
    }
    // A remote form's class is a name, never read as a calculation.
    if (op == FLDopValueKind) {
        result.setLong(f->remote ? SUBWINclassText : f->classKind);
        return true;
    }
    NOTsetBool(result, true);
    if (op != FLDopAssign || !value)
        return true;
    std::string text = internalText(*value);
    if (f->remote) {
        str255 name;
        name.set(text.data(), int(text.size()), STRtagInternal);
        // The last argument holds back the switch, which is left to the common call at the end.
        SUBWINsetClassByName(f, name, true);
    } else {
        std::string tokens;
        // A text that does not read leaves the stored calculation and the class shown as they
        // were.
        if (!tokensOf(f->classContext, SUBWINclassExpression, text, tokens)) {
            NOTsetBool(result, false);
            return true;
        }
        // Assigned text is stored as an expression even if the calculation was plain text before,
        // so classKind must not be assumed to survive an assignment.
        SUBWINsetClassCalculation(f, f->classContext, SUBWINclassExpression,
                                  reinterpret_cast<const uint8_t*>(tokens.data()), int32_t(tokens.size()));
    }
    SUBWINswitchClass(f);
    return true;
}

bool parametersProperty(subwinfield* f, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        setText(result, sourceOf(f->parameterContext, f->parameterKind, f->parameterCalc));
        return true;
    }
    if (op == FLDopValueKind) {
        result.setLong(f->parameterKind);
        return true;
    }
    // The parameters are part of the class: they change only in design mode.
    NOTsetBool(result, f->inDesign());
    // Outside design mode an assignment ends here with result false and the stored parameters
    // unchanged.
    if (op != FLDopAssign || !value || !f->inDesign())
        return true;
    std::string tokens;
    // Turns the true already placed in result into false when the list does not read.
    if (!tokensOf(f->parameterContext, SUBWINparameterList, internalText(*value), tokens)) {
        NOTsetBool(result, false);
        return true;
    }
    SUBWINsetParameterCalculation(f, f->parameterContext, SUBWINparameterList,
                                  reinterpret_cast<const uint8_t*>(tokens.data()), int32_t(tokens.size()));
    return true;
}

bool dataNameProperty(subwinfield* f, int op, fldval* value, fldval& result)
{
    return FLDdataNameAttribute(f->classContext, f->dataValue, op, value, result, [f](const FVALREF& ref) {
        // The new reference has to be in place before the refresh, which loads the field from its
        // data.
        f->dataValue = ref;
        f->refreshData(true);
        if (f->inDesign())
            f->invalidateRect(nullptr);
    });
}

}  // namespace

// A true return means the property was answered here, with the outcome in result. Cases that break
// out of the switch are left to the base class.
bool subwinfield::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    bool to = false;
    switch (id) {
    case SUBWINpropClass: return classProperty(this, op, value, result);
    case SUBWINpropText:
    case SUBWINpropParameters: return parametersProperty(this, op, value, result);
    case SUBWINpropDataName: return dataNameProperty(this, op, value, result);
    case SUBWINpropBlend:
        // The test order matters: to holds an assigned value only when booleanProperty returns
        // true. Assigning the present value skips the frame change and the redraw.
        if (booleanProperty(op, blend, value, result, to) && to != blend) {
            // Set ahead of SUBWINapplyBlend, which gives or takes the frame according to this
            // flag.
            blend = to;
            SUBWINapplyBlend(this);
            invalidateRect(nullptr);
        }
        return true;
    case FLDpropHorzScrollBar:
    case FLDpropVertScrollBar: {
        // While it blends in, a bar asked for is kept for when it stops, not shown.
        const uint32_t bar = id == FLDpropHorzScrollBar ? uint32_t(os::ws::hScroll) : uint32_t(os::ws::vScroll);
        if (op == FLDopAssign && value)
            ownScrollBars = value->getBool() == fvbYes ? ownScrollBars | bar : ownScrollBars & ~bar;
        // Only reads and assignments of a field blending outside design mode are answered here.
        // Otherwise the base class also gets the request, so an assignment both updates
        // ownScrollBars and reaches the real bar.
        if (!blend || inDesign() || (op != FLDopGet && op != FLDopAssign))
            break;
        // A read reports the remembered bar, not the visible one: after assigning true to the
        // vertical bar while blended, it reads true though no bar shows.
        NOTsetBool(result, op == FLDopAssign || (ownScrollBars & bar) != 0);
        return true;
    }
    case SUBWINpropKeep:
        if (booleanProperty(op, keep, value, result, to) && to != keep) {
            // Clearing it lets go of the classes parked so far (with the flag still set).
            if (!to && !inDesign() && !remote && !parked.empty())
                SUBWINdiscardParked(this);
            keep = to;
        }
        return true;
    case SUBWINpropKeepSize:
        if (booleanProperty(op, keepSize, value, result, to))
            keepSize = to;
        return true;
    case SUBWINpropInstance: {
        // The instance can only be read, and in design mode the property is declined.
        if (op != FLDopGet || inDesign())
            return false;
        appinst* i = liveInstance();
        if (!i)
            return false;
        result.setItemRef(INSTnewItemRef(i, nullptr, 0), true);
        return true;
    }
    default: break;
    }
    return subwin::attribute(id, op, value, result, params);
}
