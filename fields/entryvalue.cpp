// The data side of the entry field: showing the value of its data name, writing the typed text
// back (converted, validated, checked against the data file), the field events about the value
// and the notation properties. See entry.h.
//
// A refused write-back leaves the data as it was before the field was left: every refusal after
// the assignment puts the old value back.
#include <algorithm>
#include <cstring>

#include "calc/evaluator.h"
#include "calc/detokenizer.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "core/errors.h"
#include "core/queue.h"
#include "core/ticks.h"
#include "datafile/dataman.h"
#include "datafile/errnums.h"
#include "datafile/index.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "fields/attributes.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/masked.h"
#include "fields/textcalc.h"
#include "fields/tree.h"
#include "values/fldval.h"

namespace {

// The calculation kind of an attached calculation, and the longest text a lookup list takes.
constexpr int calcKind = 1;
constexpr int32_t lookupValueLength = 240;

bool dataIsNamed(const flded* f) { return f->dataRef.getKind() != 0 || f->dataRef.getItem() != nullptr; }

// A column of a file class (the hash variables are columns of a group of their own, not of a file).
bool isFileColumn(const FVALREF& ref) { return REFisFileClassKind(ref.getKind()) && ref.getNumber() > 0; }

bool inContainer(flded* f) { return FLDgetContainer(f, false, false) != nullptr; }

FVALREF fileOfColumn(const FVALREF& column)
{
    FVALREF file(column.getKind(), 0);
    file.context = column.context;
    return file;
}

bool disabledBySetting(const fldbasic* f)
{
    for (const fldbasic* at = f; at; at = at->parent)
        if (at->settingFlags & FLDtOwnDisabled)
            return true;
    return false;
}

int evaluate(flded* f, int32_t type, int subtype, fldval& out)
{
    const auto* tokens = reinterpret_cast<const uint8_t*>(f->calculation.data());
    return DMevalCalc(f->calcContext, calcKind, tokens, int32_t(f->calculation.size()), type, subtype, out);
}

// The text of "/value=text" pairs for a value: the first pair's text, else the text before the
// first "/", else the value itself.
std::string lookupText(const std::string& list, const std::string& value)
{
    size_t first = list.find('/');
    std::string fallback = list.substr(0, first);
    for (size_t at = first; at != std::string::npos;) {
        size_t next = list.find('/', at + 1);
        std::string pair = list.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == value)
            return pair.substr(eq + 1);
        at = next;
    }
    return fallback.empty() ? value : fallback;
}

std::string textOf(fldval& v, bool emptyIfZero)
{
    if (v.type() == fftChar) {
        const unsigned char* data = nullptr;
        int32_t n = 0;
        v.getCharData(STRtagOs, data, n);
        return data ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
    }
    str255 t;
    v.getChar(t, emptyIfZero);
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

bool typeOf(const FVALREF& ref, int32_t& type, int& subtype, int32_t& length)
{
    const auto& r = CALCresolverOps();
    return r.getRefType && r.getRefType(ref, type, subtype, length);
}

}  // namespace

bool flded::valueToShow(fldval& out, bool reset)
{
    if (inDesign())
        return false;
    bool classField = isClassField() || (parent && parent->kind == FLDkindCombo && parent->isClassField());
    if (!classField || !inContainer(this))
        return false;
    bool named = dataIsNamed(this);
    if (!named && calculation.empty())
        return false;
    if (!calculation.empty() && (disabledBySetting(this) || has(EDoDisabledBySetting))) {
        fldval result;
        if (has(EDoCalculated)) {
            // Any type: the value as the calculation gives it.
            if (evaluate(this, CALCasProduced, 0, result) != 0)
                result.setEmptyChar(0);
            if (!named) {
                out.assign(result);
                out.makeOwnCopy();
                FLDbooleanFromConstant(out);
                return true;
            }
            DMputFieldVal(dataRef, result);
        } else {
            // A lookup list: "/value=text" pairs for the data's value.
            if (evaluate(this, fftChar, 0, result) != 0)
                result.setEmptyChar(0);
            std::string list = textOf(result, false);
            fldval data;
            if (named)
                DMgetFieldVal(dataRef, 0, 0, data);
            std::string value = named ? textOf(data, false) : std::string();
            if (value.size() > size_t(lookupValueLength))
                value.resize(size_t(lookupValueLength));
            std::string shown = lookupText(list, value);
            out.setCharData(STRtagOs, shown.data(), int32_t(shown.size()), 0);
            return true;
        }
    }
    if (!named)
        return false;
    DMgetFieldVal(dataRef, 0, 0, out);
    out.makeOwnCopy();
    FLDbooleanFromConstant(out);
    if (reset) {
        int32_t type = 0, length = 0;
        int subtype = 0;
        if (typeOf(dataRef, type, subtype, length)) {
            dataType = type;
            dataSubtype = subtype;
        } else {
            // No declared type (a list's column, say): the value's own, and no length of the
            // lookup's default to cut the typing short.
            dataType = out.type();
            dataSubtype = out.subtype();
            length = 0;
        }
        setMaxLength(dataType == fftChar && length > 0 ? length : dataType == fftChar ? EDmaxLength : 30);
    }
    bool isNull = out.isNull();
    nullShown(isNull);
    if (isNull && has(EDoNullAsText)) {
        str255 t;
        ERRgetText(EDtextNull, nullptr, t);
        out.setChar(t, 0);
    }
    return true;
}

void flded::refreshData(bool reset)
{
    fldval v;
    if (!valueToShow(v, reset))
        return;
    int32_t type = v.type();
    bool zeroEmpty = has(EDoZeroEmpty) && (type == fftNumber || type == fftInteger);
    if (type == fftSequence)
        v.conv(fftInteger, 0);
    if (type == fftDate)
        options |= EDoDate;
    else
        options &= ~uint32_t(EDoDate);
    std::string shown = textOf(v, zeroEmpty);
    if (zeroEmpty && (type == fftNumber || type == fftInteger)) {
        bool ok = false;
        int places = 0;
        if (v.getNum(places, ok) == 0 && ok)
            shown.clear();
    }
    if (reset) {
        int32_t t = dataType;
        bool numeric = t == fftSequence || t == fftNumber || t == fftInteger;
        options &= ~uint32_t(EDoNumeric | EDoMinus | EDoDecimals | EDoExponent);
        if (numeric) {
            options |= EDoNumeric;
            bool signedType = t == fftNumber || (t == fftInteger && !(dataSubtype & 0x20));
            if (signedType && has(EDoAllowMinus))
                options |= EDoMinus;
            if (t == fftNumber && (dataSubtype & 0x1F) != 0)
                options |= EDoDecimals;
            if (t == fftNumber && dataSubtype == 24)
                options |= EDoExponent;
        }
    }
    if (shown != str()) {
        putText(shown);
        invalidateRect(nullptr);
    }
    updateCaret();
}

bool flded::convertInput(fldval& value, int32_t type, int subtype) { return value.conv(type, subtype); }

bool flded::servesFind() const
{
    return isFileColumn(dataRef) && DMisColumnRef(DMcurrentTrans(), dataRef);
}

void flded::updateState()
{
    bool gate = false;
    int32_t mode = FLDwindowEntryMode(this, gate);
    FLDapplyEntryRule(this, mode == 0 || (mode == 2 && !servesFind()));
}

int flded::writeBack(bool search)
{
    std::string s = str();
    if (has(EDoTrimSpaces) && s.size() < 255) {
        size_t lead = 0;
        while (lead < s.size() && s[lead] == ' ')
            ++lead;
        size_t end = s.size();
        while (end > lead && s[end - 1] == ' ')
            --end;
        if (lead || end != s.size()) {
            int32_t a = anchor, c = caret;
            putText(s.substr(lead, end - lead));
            anchor = std::clamp<int32_t>(a - int32_t(lead), 0, length());
            caret = std::clamp<int32_t>(c - int32_t(lead), 0, length());
            s = str();
            invalidateRect(nullptr);
        }
    }
    if (!inContainer(this) || !dataIsNamed(this) || FLDisDisabled(this))
        return 0;
    fldval value;
    if (s.empty() && has(EDoNullAsText))
        value.setNull(fftChar, 0);
    else
        value.setCharData(STRtagOs, s.data(), int32_t(s.size()), 0);
    if (dataType != fftChar && dataType != fftEmpty && !value.isNull() && !convertInput(value, dataType, dataSubtype))
        return 1;
    // In the find variant the value is what to find: a field with a value (or the one OK was
    // given in) names the column to find it in.
    bool gate = false;
    if (FLDwindowEntryMode(this, gate) == 2) {
        DMputFieldVal(dataRef, value);
        if ((search || !s.empty() || value.isNull()) && servesFind())
            if (qcontext* main = CTXmain())
                DATAstateOf(*main).findRef = dataRef;
        return 0;
    }
    fldval old;
    DMgetFieldVal(dataRef, 0, 0, old);
    old.makeOwnCopy();
    DMputFieldVal(dataRef, value);
    auto restore = [&] { DMputFieldVal(dataRef, old); };
    // A validation calculation that gives 0 refuses the value.
    if (!calculation.empty() && has(EDoCalculated) && !disabledBySetting(this)) {
        fldval verdict;
        int e = evaluate(this, fftNumber, 24, verdict);
        if (e) {
            restore();
            return ERRreportNoLocation(false, e) ? e : 1;
        }
        bool ok = false;
        int places = 0;
        if (verdict.getNum(places, ok) == 0) {
            restore();
            refreshData(true);
            return 1;
        }
    }
    if (has(EDoMustExist) && isFileColumn(dataRef)) {
        if (!(s.empty() && !value.isNull())) {
            fldval key;
            key.assign(value);
            key.makeOwnCopy();
            int r = DMfindByIndex(nullptr, fileOfColumn(dataRef), DMsearchAtLeast, dataRef.getNumber(), &key, 0);
            if (r != DMfound) {
                restore();
                return r == 0 || r == DMerrNoRecord || r == 23 ? EDerrMustExist : r;
            }
        }
    }
    if (has(EDoUnique) && isFileColumn(dataRef) && old.compare(value) != 0 &&
        DMkeyExists(nullptr, fileOfColumn(dataRef), dataRef.getNumber(), false)) {
        restore();
        return EDerrNotUnique;
    }
    refreshData(true);
    return 0;
}

bool flded::sendEventToOwner(fldevent& event, qevent*& result)
{
    FLDglobalState& g = FLDglobals();
    switch (event.code) {
    case FLDevFocused:
        if (inContainer(this))
            refreshData(false);
        break;
    case FLDevForward: {
        int cause = event.forwardedCode;
        int r = writeBack(cause == FLDevOk);
        if (r != 0) {
            if (cause == FLDevCancel || cause == 42) {
                refreshData(true);
            } else {
                if (r < 100)
                    SYSbeep();
                else
                    ERRreportNoLocation(false, r);
                // The focus stays: the leaving is discarded.
                result = &EVTemptyEvent;
                return true;
            }
        }
        if (g.hot == this && !(cause == FLDevMouseDown && event.field() && (event.field()->windowFlags & FLDwInactive)))
            FLDsetHotField(nullptr);
        break;
    }
    case FLDevSelectAll: setSelection(0, length()); break;
    case FLDevFocusEntered: setSelection(length(), 0); break;
    case FLDevQueuedDoubleClick:
        if (g.focus == this) {
            std::string s = str();
            if (anchor <= caret)
                setSelection(EDwordStartBefore(s, anchor + 1), EDwordEndAfter(s, caret));
            else
                setSelection(EDwordEndAfter(s, anchor), EDwordStartBefore(s, caret + 1));
        }
        break;
    case 112:
        if (g.focus == this) {
            int32_t at = 0;
            if (positionFromPoint(event.point, at))
                setSelection(event.key.isShift() ? anchor : at, at);
        }
        break;
    default: break;
    }
    return fldbasic::sendEventToOwner(event, result);
}

// ---- notation properties

namespace {


uint32_t optionOf(int id)
{
    switch (id) {
    case EDpropUnique: return EDoUnique;
    case EDpropMustExist: return EDoMustExist;
    case EDpropUpperCase: return EDoUpperCase;
    case EDpropAllowMinus: return EDoAllowMinus;
    case EDpropZeroEmpty: return EDoZeroEmpty;
    case EDpropNullAsText: return EDoNullAsText;
    case EDpropCalculated: return EDoCalculated;
    case EDpropRightToLeft: return EDoRightToLeft;
    case EDpropNoEditMenu: return EDoNoEditMenu;
    case EDpropHScroll: return EDoHScroll;
    default: return 0;
    }
}

void setBoolResult(fldval& result, bool on) { result.setBool(on ? 2 : 1, 0); }

}  // namespace

namespace {

// An option bit of the field (a boolean property).
bool optionAttribute(flded* f, uint32_t bit, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        setBoolResult(result, f->has(bit));
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    bool on = value->getBool() == 2;
    if (on)
        f->options |= bit;
    else
        f->options &= ~bit;
    if (bit == EDoCalculated && !on)
        f->calculation.clear();
    if (bit == EDoHScroll) {
        f->hScroll = 0;
        f->resetScrollRange();
    }
    f->invalidateRect(nullptr);
    setBoolResult(result, true);
    return true;
}

// The selection's start or end, counted from 1; moving one past the other takes the other along.
bool selectionAttribute(flded* f, int id, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        result.setLong((id == EDpropSelStart ? f->selStart() : f->selEnd()) + 1);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    int32_t at = std::clamp<int32_t>(value->getLong() - 1, 0, f->length());
    int32_t start = f->selStart(), end = f->selEnd();
    if (id == EDpropSelStart) {
        start = at;
        end = std::max(end, at);
    } else {
        end = at;
        start = std::min(start, at);
    }
    f->setSelection(start, end);
    setBoolResult(result, true);
    return true;
}

// The attached calculation as its text; assigned, the text is compiled in the field's context
// (empty takes it away). A text that does not compile leaves the calculation as it was.
bool calculationAttribute(flded* f, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        handle h;
        if (!f->calculation.empty()) {
            CALCtextOut text(h);
            TOKdetokenizeItem(f->calcContext, calcKind, reinterpret_cast<const uint8_t*>(f->calculation.data()),
                              int32_t(f->calculation.size()), text);
        }
        str255 shown;
        shown.set(h.data(), h.length(), STRtagInternal);
        result.setChar(shown, 0);
        return true;
    }
    // Whether the calculated option is on or not, the text is read as one calculation.
    if (op == FLDopValueKind) {
        result.setLong(calcKind);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    str255 source;
    value->getChar(source);
    source.convertCharset(STRtagInternal);
    std::string made;
    if (source.length() > 0) {
        handle h;
        tokbuf out{&h, 0};
        int32_t errorStart = 0, errorEnd = 0;
        if (TOKtokenizeItem(f->calcContext, calcKind, source.chars(), source.length(), errorStart, errorEnd, out) != 0) {
            setBoolResult(result, false);
            return true;
        }
        made.assign(reinterpret_cast<const char*>(out.data()), size_t(out.length()));
    }
    f->calculation = std::move(made);
    f->refreshData(false);
    f->invalidateRect(nullptr);
    setBoolResult(result, true);
    return true;
}

}  // namespace

bool FLDentryAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    flded* f = FLDasEntry(field);
    if (!f)
        return false;
    if (fldedmsk* m = FLDasMasked(field); m && FLDmaskedAttribute(m, id, op, value, result))
        return true;
    if (op == FLDopCanAssign) {
        bool can = id != EDpropFirstChar && id != EDpropLastChar;
        if (!optionOf(id) && id != EDpropContents && id != EDpropSelStart && id != EDpropSelEnd &&
            id != EDpropAutoTab && id != EDpropPassword && id != EDpropFirstChar && id != EDpropLastChar &&
            id != EDpropCalculation && id != EDpropCalculationText)
            return false;
        setBoolResult(result, can);
        return true;
    }
    if (uint32_t bit = optionOf(id))
        return optionAttribute(f, bit, op, value, result);
    switch (id) {
    case EDpropContents:
        if (op == FLDopGet) {
            std::string s = f->str();
            result.setCharData(STRtagOs, s.data(), int32_t(s.size()), 0);
            return true;
        }
        if (op == FLDopAssign && value) {
            std::string s = textOf(*value, false);
            f->putText(s);
            f->invalidateRect(nullptr);
            f->updateCaret();
            setBoolResult(result, true);
            return true;
        }
        return false;
    case EDpropSelStart:
    case EDpropSelEnd: return selectionAttribute(f, id, op, value, result);
    case EDpropFirstChar:
    case EDpropLastChar:
        if (op != FLDopGet)
            return false;
        result.setLong(id == EDpropFirstChar ? 1 : f->length());
        return true;
    case EDpropAutoTab:
        if (op == FLDopGet) {
            result.setLong(f->autoTab);
            return true;
        }
        if (op == FLDopAssign && value) {
            f->autoTab = std::max<int32_t>(0, value->getLong());
            setBoolResult(result, true);
            return true;
        }
        return false;
    case EDpropPassword:
        if (op == FLDopGet) {
            char c = f->has(EDoSymbolFont) ? '*' : char(f->passwordChar);
            result.setCharData(STRtagOs, &c, f->passwordChar ? 1 : 0, 0);
            return true;
        }
        if (op == FLDopAssign && value) {
            std::string s = textOf(*value, false);
            f->useSymbolFont(false);
            f->passwordChar = s.empty() ? 0 : uint8_t(s[0]);
            f->passwordChanged();
            f->invalidateRect(nullptr);
            f->updateCaret();
            setBoolResult(result, true);
            return true;
        }
        return false;
    case EDpropCalculation:
    case EDpropCalculationText: return calculationAttribute(f, op, value, result);
    case EDpropDataName:
        if (op != FLDopGet) {
            // A name is bound where the field's calculations are read (its window instance); the
            // field then shows that variable's value. A name that does not resolve changes nothing.
            return FLDdataNameAttribute(f->calcContext, f->dataRef, op, value, result, [f](const FVALREF& ref) {
                f->dataRef = ref;
                f->refreshData(true);
            });
        }
        {
            str255 name;
            const auto& names = CALCresolverOps().getRefName;
            if (dataIsNamed(f) && names)
                names(f->dataRef, false, false, name);
            result.setChar(name, 0);
        }
        return true;
    default: return false;
    }
}
