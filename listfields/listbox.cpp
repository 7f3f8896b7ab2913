// The list box of window classes: bound to its data name, lines through its calculation, its
// properties, and made from and written back to its field record. See listbox.h.
#include "listfields/listbox.h"

#include <algorithm>

#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "notation/item.h"
#include "platform/wndcursor.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/fieldmake.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

bool answer(fldval& result, bool yes)
{
    NOTsetBool(result, yes);
    return true;
}

constexpr uint32_t horzBarStyle = 0x00100000u;
constexpr uint32_t busyCursor = 3, arrowCursor = 1;

}  // namespace

std::string LSTwithoutStyleMarks(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != 27) {
            out += s[i];
            continue;
        }
        const size_t end = s.find('#', i);
        if (end == std::string::npos)
            break;
        i = end;
    }
    return out;
}

fldboundlist::fldboundlist(const FLDCREATE* record) : fldlist(record)
{
    // The list is the data name's: the field's own goes.
    setList(nullptr, false);
    modeFlags |= LSTmSync;
    calc.kind = 1;
}

fldboundlist* LSTasListBox(fldbasic* field) { return dynamic_cast<fldboundlist*>(field); }

void fldboundlist::syncFromList()
{
    lsthandle found;
    if (!dataRef.isNull())
        found.defineFromRef(dataRef, nullptr);
    if (found.list() != list.list())
        setList(found.list(), false);
}

void fldboundlist::setDataRef(const FVALREF& ref)
{
    dataRef = ref;
    syncFromList();
    invalidateRect(nullptr);
}

bool fldboundlist::setCalculation(const std::string& text) { return calc.setOrClear(context, text); }

std::string fldboundlist::getLineText(int32_t n)
{
    if (!isClassField() || calc.tokens.empty())
        return fldlist::getLineText(n);
    // The calculation reads the line as the list's current line.
    return calc.evaluateOnLine(list.list(), n);
}

std::string fldboundlist::getSearchText(int32_t n)
{
    std::string text = getLineText(n);
    return isClassField() && (optionsC & LSTcStyledText) ? LSTwithoutStyleMarks(text) : text;
}

bool fldboundlist::searchLines(const std::vector<std::string>& terms, bool backward, bool continuing, int32_t& found)
{
    if (!isClassField() || getLineCount() <= LBOXbusyLines)
        return fldlist::searchLines(terms, backward, continuing, found);
    // A long search shows that it is working.
    WNDsetCursorType(busyCursor);
    const uint32_t serial = serialNumber;
    const bool ok = fldlist::searchLines(terms, backward, continuing, found);
    if (FLDisSame(this, serial))
        WNDsetCursorType(arrowCursor);
    return ok;
}

void fldboundlist::refreshData(bool reloadIt)
{
    if (!inDesign() && reloadIt)
        reload();
    fldlist::refreshData(reloadIt);
}

void fldboundlist::updateState()
{
    if (!isClassField() || inDesign())
        return fldlist::updateState();
    bool gate = false;
    FLDapplyEntryRule(this, FLDwindowEntryMode(this, gate) == 2);
}

bool fldboundlist::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (isClassField() && event.code == FLDevFocused && event.field() == this)
        resync();
    return fldlist::sendEventToOwner(event, result);
}

void fldboundlist::setOption(uint8_t& flags, uint8_t bit, bool on)
{
    if (bool(flags & bit) == on)
        return;
    flags = uint8_t(on ? flags | bit : flags & ~bit);
    refreshData(true);
    if (inDesign())
        invalidateRect(nullptr);
}

// ---- properties

namespace {

bool optionProperty(fldboundlist* b, uint8_t& flags, uint8_t bit, int op, fldval* value, fldval& result)
{
    switch (op) {
    case FLDopGet: return answer(result, flags & bit);
    case FLDopCanAssign: return answer(result, true);
    case FLDopAssign:
        if (!value)
            return false;
        b->setOption(flags, bit, value->getBool() == fvbYes);
        return answer(result, true);
    default: return false;
    }
}

// Property 500: a copy of the list the data name designates (an empty list without one).
bool contentsProperty(fldboundlist* b, int op, fldval& result)
{
    if (op == FLDopCanAssign)
        return answer(result, false);
    if (op != FLDopGet)
        return false;
    qlist* l = b->dataRef.isNull() ? nullptr : b->getList();
    auto* copy = new qlist(LSTstandard);
    if (l)
        copy->copyFrom(*l);
    result.setList(copy, true, false);
    return true;
}

bool spacingProperty(fldboundlist* b, int op, fldval* value, fldval& result)
{
    switch (op) {
    case FLDopGet: result.setLong(b->extraSpacing); return true;
    case FLDopCanAssign: return answer(result, true);
    case FLDopAssign: {
        if (!value)
            return false;
        const int32_t spacing = std::clamp(value->getLong(), 0, 255);
        if (spacing != b->extraSpacing) {
            b->extraSpacing = spacing;
            b->measureLineHeight();
            if (FLDisShown(b, false)) {
                b->setScrollRange(true);
                b->invalidateRect(nullptr);
            }
        }
        return answer(result, true);
    }
    default: return false;
    }
}

}  // namespace

bool fldboundlist::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    switch (id) {
    case LBOXpropCalc:
    case LBOXpropText:
        return FLDcalcProperty(calc, context, op, value, result, [this] {
            if (!inDesign())
                refreshData(true);
        });
    case LBOXpropStyled: return optionProperty(this, optionsC, LSTcStyledText, op, value, result);
    case LBOXpropMultiple: return optionProperty(this, optionsA, LSTaMultiple, op, value, result);
    case LBOXpropDataName:
        return FLDdataNameAttribute(context, dataRef, op, value, result, [this](const FVALREF& ref) {
            setDataRef(ref);
            refreshData(true);
        });
    case LBOXpropContents: return contentsProperty(this, op, result);
    case LBOXpropLineSpacing: return spacingProperty(this, op, value, result);
    default: break;
    }
    if (FLDlistLineAttribute(this, id, op, value, result))
        return true;
    return fldlist::attribute(id, op, value, result, params);
}

// ---- the field record

void LSTlistBoxStyle(wrfmt& format, FLDCREATE& record)
{
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    if (flags & (1u << LBOXbitVertBar))
        record.style |= FLDstyleVScroll;
    if (flags & (1u << LBOXbitHorzBar))
        record.style |= horzBarStyle;
}

void LSTreadListBox(fldboundlist& b, wrfmt& format, fldbasic* container)
{
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    const uint32_t flags2 = uint32_t(format.fieldLong(WRfldFlags2));
    b.context = WRFMTfieldContext(format, container);
    FVALREF ref;
    WRFMTreadDataRef(format, b.context, ref);
    b.dataRef = ref;
    if (flags & (1u << LBOXbitMultiple))
        b.optionsA |= LSTaMultiple;
    if (flags2 & (1u << LBOXbitStyled))
        b.optionsC |= LSTcStyledText;
    if (flags2 & (1u << LBOXbitAcceptsDrops))
        b.optionsB |= LSTbAcceptsDrops;
    if (flags & (1u << LBOXbitDropsBetween))
        b.optionsB |= LSTbDropsBetween;
    str255 text;
    format.getFieldText(text);
    text.convertCharset(STRtagOs);
    b.setCalculation(std::string(text.cstring(STRtagOs), size_t(text.length())));
    b.calcHeld = true;
}

fldboundlist* FLDcreateBoundList(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    LSTlistBoxStyle(format, record);
    auto* b = new fldboundlist(&record);
    LSTreadListBox(*b, format, container);
    return b;
}

void fldlist::storeDropFlags(wrfmt& format)
{
    WRFMTsetFieldFlagBit(format, WRfldFlags, LBOXbitDropsBetween, (optionsB & LSTbDropsBetween) != 0);
    WRFMTsetFieldFlagBit(format, WRfldFlags2, LBOXbitAcceptsDrops, (optionsB & LSTbAcceptsDrops) != 0);
}

void fldboundlist::storeProperties(wrfmt& format)
{
    const uint32_t style = FLDgetHwnd(this) ? WNDgetWindowLong(FLDgetHwnd(this), -16) : 0;
    WRFMTsetFieldFlagBit(format, WRfldFlags, LBOXbitVertBar, (style & FLDstyleVScroll) != 0);
    WRFMTsetFieldFlagBit(format, WRfldFlags, LBOXbitHorzBar, (style & horzBarStyle) != 0);
    storeDropFlags(format);
    WRFMTsetFieldFlagBit(format, WRfldFlags, LBOXbitMultiple, (optionsA & LSTaMultiple) != 0);
    WRFMTsetFieldFlagBit(format, WRfldFlags2, LBOXbitStyled, (optionsC & LSTcStyledText) != 0);
    WRFMTstoreDataName(format, dataRef);
    str255 source(int(calc.source.size()), calc.source.data(), STRtagOs);
    source.convertCharset(STRtagInternal);
    if (!WRFMTsetFieldText(format, source.chars(), source.length()))
        WRFMTsetFieldTextData(format, {});
}

crb* LSTsubRecord(wrfmt& format, bool forWriting)
{
    constexpr int column = 3;
    crb* record = forWriting ? WRFMTfieldRecordAt(format, true) : WRFMTcurrentFieldRecord(format);
    return record ? record->heldRow(column, forWriting) : nullptr;
}

int32_t LSTsubLong(crb* row, int column)
{
    fldval* v = row ? row->getFieldVal(column, false) : nullptr;
    return v && !v->isNull() ? v->getLong() : 0;
}

void LSTsubPutLong(crb* row, int column, int32_t n)
{
    if (fldval* v = row ? row->getFieldVal(column, true) : nullptr)
        v->setLong(n);
}
