// The window-class combo box and the properties of combo boxes. See combo.h.
#include <algorithm>

#include "calc/services.h"
#include "fields/attributes.h"
#include "fields/combo.h"
#include "fields/droplist.h"
#include "fields/fldnums.h"
#include "fields/popuplist.h"
#include "fields/tree.h"
#include "notation/item.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

fldcombobound::fldcombobound(const FLDCREATE* record) : fldcombo(record)
{
    calc.kind = 1;
}

intptr_t fldcombobound::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // Its class text is its line calculation: it is never shown as the entry's text.
    if (message == FLDmSetText)
        return 1;
    return fldcombo::eventProc(win, message, wp, lp, flag);
}

// The data name lives on the inner entry, so the pointer returned here leads into the entry and
// must not outlive it; a box without an entry or without a bound variable gives null.
const FVALREF* fldcombobound::getDataRef() { return entry && !entry->dataRef.isNull() ? &entry->dataRef : nullptr; }

void fldcombobound::setListRef(const FVALREF& ref)
{
    // The reference is stored first because both paths below test it: fillFromContents returns at
    // once while listRef names a list, and refreshList returns at once while it is empty.
    listRef = ref;
    if (listRef.isNull()) {
        refetch = false;
        fillFromContents();
        return;
    }
    // With refetch set, refreshData fetches the list again from its variable; lines made from
    // fixed contents have no source to go back to, so it stays off for them.
    refetch = true;
    refreshList();
    invalidateRect(nullptr);
}

void fldcombobound::setDataRef(const FVALREF& ref)
{
    if (!entry)
        return;
    entry->dataRef = ref;
    refreshData(true);
}

void fldcombobound::refreshList()
{
    if (listRef.isNull())
        return;
    // A list the box made itself is freed before the handle is pointed elsewhere. One bound from a
    // list variable is merely let go, which is why owns must be false from here on.
    if (owns)
        list.free();
    owns = false;
    // The values belong to the lines of the box's own list; left in place they would be matched to
    // the lines of the variable's list.
    lineValues.clear();
    list.setList(nullptr);
    list.defineFromRef(listRef, nullptr);
}

void fldcombobound::fillFromContents()
{
    if (!listRef.isNull())
        return;
    std::vector<std::string> lines;
    const std::string& text = fixedContents;
    // Each carriage return ends a line; what follows the last one is a line when it is not empty.
    size_t start = 0;
    // "Red\rGreen\r\rBlue" gives Red, Green, an empty line and Blue. "Red\r" gives Red alone,
    // because start then equals the text's size and nothing is left for a last line.
    for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    // No values are passed, so these lines carry 0. Empty contents arrive here as no lines at all
    // and so empty the list.
    setLinesFromStrings(lines);
    invalidateRect(nullptr);
}

bool fldcombobound::setCalculation(const std::string& text) { return calc.set(context, text); }

std::string fldcombobound::lineText(int32_t line, bool keepEscapes)
{
    if (calc.tokens.empty())
        return fldcombo::lineText(line, keepEscapes);
    // The calculation reads the line as the list's current line.
    std::string text = calc.evaluateOnLine(list.list(), line);
    // A calculation can produce style marks of its own, so its result gets the same treatment as a
    // plain line: dropLineText asks without marks and receives bare text.
    return keepEscapes ? text : DLISTwithoutMarks(text);
}

void fldcombobound::refreshData(bool redraw)
{
    // Without redraw nothing happens at all, not even the fetch of the list.
    if (inDesign() || !redraw)
        return;
    if (refetch)
        refreshList();
    if (entry)
        entry->refreshData(true);
}

void fldcombobound::updateState()
{
    if (inDesign())
        return;
    bool gate = false;
    const int32_t mode = FLDwindowEntryMode(this, gate);
    // The rule is applied to the box first, and the entry then copies the box's resulting disabled
    // state. In the other order the entry would keep the state from before the update.
    FLDapplyEntryRule(this, mode == 0 || mode == 2);
    if (entry)
        FLDsetDisabled(entry, FLDisDisabled(this));
    // A drop-down open now closes with its current line.
    if (dropped)
        dropDown(false);
}

// ---- properties

namespace {

// Two answers are in play: the yes or no goes into result, while the returned true tells the
// caller that the property was handled. A refused assignment can therefore store no and still
// return true.
bool answer(fldval& result, bool yes)
{
    NOTsetBool(result, yes);
    return true;
}

// A negative height counts text lines: the font's height times n, the entry's insets and the
// window's frame; below 4 pixels it is 4. The top stays where it is.
bool heightProperty(fldcombo* c, int op, fldval* value, fldval& result)
{
    if (op != FLDopAssign || !value)
        return false;
    int32_t height = value->getLong();
    os::Win w = FLDgetHwnd(c);
    if (height < 0) {
        qfnt font = FLDfontOf(c);
        int32_t frame = 0;
        if (w) {
            qrect outer, client;
            WNDgetWindowRect(w, &outer);
            WNDgetClientRect(w, &client);
            frame = (outer.bottom - outer.top) - (client.bottom - client.top);
        }
        // Height -3 with a font 16 high and a frame of 4 gives 3 * 16 + 2 * 1 + 4 = 54 pixels.
        height = -height * GDIfontHeight(&font) + 2 * COMBOentryInset + frame;
    }
    height = std::max(height, FLDsmallestSize);
    if (w) {
        qrect at;
        FLDgetRectInParent(c, at);
        // The rectangle's right edge is inclusive, hence the + 1: left 10 and right 109 make a
        // width of 100. The position passed is ignored because of noMove.
        WNDsetWindowPos(w, 0, at.left, at.top, at.right - at.left + 1, height, os::swp::noZOrder | os::swp::noMove);
        // The entry is laid out from the box's client area, so this has to follow the resize.
        c->placeEntry();
        c->invalidateRect(nullptr);
    }
    return answer(result, true);
}

bool listNameProperty(fldcombobound* b, int op, fldval* value, fldval& result)
{
    // When a name resolves, the fixed contents are dropped before the list is bound, so a named
    // list and fixed contents do not stay side by side.
    if (!FLDdataNameAttribute(b->context, b->listRef, op, value, result, [b](const FVALREF& ref) {
            b->fixedContents.clear();
            b->setListRef(ref);
        }))
        return false;
    if (op != FLDopAssign)
        return true;
    // A name that names nothing leaves the box bound to no list; the set still answers true.
    if (result.getBool() != fvbYes) {
        // Clearing comes first: setListRef with an empty reference refills the lines from
        // fixedContents and would otherwise bring the old fixed lines back.
        b->fixedContents.clear();
        b->setListRef(FVALREF{});
    }
    return answer(result, true);
}

bool dataNameProperty(fldcombobound* b, int op, fldval* value, fldval& result)
{
    if (!b->entry)
        return false;
    if (!FLDdataNameAttribute(b->context, b->entry->dataRef, op, value, result,
                             [b](const FVALREF& ref) { b->setDataRef(ref); }))
        return false;
    // Unlike the list name, a data name that fails to resolve keeps its answer in result. The
    // reference is emptied directly, without setDataRef, so no refresh of the entry follows.
    if (op == FLDopAssign && result.getBool() != fvbYes)
        b->entry->dataRef = FVALREF{};
    return true;
}

// "list name/calculation": the list named before the "/", the line calculation after it.
bool listAndCalcProperty(fldcombobound* b, int op, fldval* value, fldval& result)
{
    if (op != FLDopAssign || !value)
        return false;
    const std::string text = FLDvalueText(*value);
    // The first slash splits: "Names/a/b" names the list Names and the calculation "a/b". Without
    // a slash the whole text is the list name and the calculation is set to an empty text.
    const size_t slash = text.find('/');
    fldval name;
    const std::string listName = text.substr(0, slash);
    name.setCharData(STRtagOs, listName.data(), int32_t(listName.size()), 0);
    fldval ignored;
    listNameProperty(b, FLDopAssign, &name, ignored);
    // The outcome is not looked at: a calculation that does not read leaves the former one in
    // force, and the property still answers true.
    b->setCalculation(slash == std::string::npos ? std::string() : text.substr(slash + 1));
    b->refreshData(true);
    return answer(result, true);
}

bool fixedProperty(fldcombobound* b, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        FLDsetResultText(result, b->fixedContents);
        return true;
    }
    if (op == FLDopCanAssign)
        return answer(result, true);
    if (op != FLDopAssign || !value)
        return false;
    b->fixedContents = FLDvalueText(*value);
    // In design mode the text is just stored. The same holds while a list is named, since
    // fillFromContents then leaves the lines alone.
    if (!b->inDesign())
        b->fillFromContents();
    return answer(result, true);
}

bool boundAttribute(fldcombobound* b, int id, int op, fldval* value, fldval& result)
{
    switch (id) {
    case COMBOpropListName: return listNameProperty(b, op, value, result);
    case COMBOpropCalc:
        return FLDcalcProperty(b->calc, b->context, op, value, result, [b] {
            if (!b->inDesign())
                b->refreshData(true);
        });
    case COMBOpropDataName: return dataNameProperty(b, op, value, result);
    case COMBOpropListAndCalc: return listAndCalcProperty(b, op, value, result);
    case COMBOpropFixed: return fixedProperty(b, op, value, result);
    case COMBOpropFindLine: return answer(result, true);
    default: return false;
    }
}

}  // namespace

bool FLDcomboAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    fldcombo* c = FLDasCombo(field);
    if (!c)
        return false;
    // The bound box's own properties are tried first; when boundAttribute returns false, for an id
    // it does not know or an operation it refuses, the switch below gets its turn.
    if (auto* b = dynamic_cast<fldcombobound*>(c); b && boundAttribute(b, id, op, value, result))
        return true;
    switch (id) {
    case COMBOpropFixedZero:
    case COMBOpropFixedZero2: result.setLong(0); return true;
    case COMBOpropHeight: return heightProperty(c, op, value, result);
    case EDpropHScroll:
    case EDpropUnique:
    case EDpropMustExist:
    case EDpropUpperCase:
    case EDpropAllowMinus:
    case EDpropZeroEmpty:
    case EDpropSelStart:
    case EDpropSelEnd:
    case EDpropAutoTab:
    // Editing properties are passed on to the inner entry, which does the text handling; the box
    // keeps no copy of them.
    case EDpropNoEditMenu: return c->entry && FLDentryAttribute(c->entry, id, op, value, result);
    case COMBOpropContents:
        if (op == FLDopGet) {
            FLDsetResultText(result, c->entryText());
            return true;
        }
        if (op == FLDopCanAssign)
            return answer(result, true);
        if (op != FLDopAssign || !value)
            return false;
        c->setEntryText(FLDvalueText(*value));
        return answer(result, true);
    case COMBOpropDropped:
        if (op == FLDopGet)
            return answer(result, c->dropped);
        // Whether the list is open can be read but not set: asking if it can be assigned is
        // handled with the answer no, and an assignment itself returns false.
        return op == FLDopCanAssign && answer(result, false);
    case COMBOpropLines:
        if (op == FLDopGet) {
            result.setLong(c->linesShown);
            return true;
        }
        if (op == FLDopCanAssign)
            return answer(result, true);
        if (op != FLDopAssign || !value)
            return false;
        // An out-of-range count falls back to the default and not to the nearest limit: 60 is
        // stored as 5, not 50.
        c->linesShown = COMBOlinesShown(value->getLong());
        return answer(result, true);
    default: return false;
    }
}
