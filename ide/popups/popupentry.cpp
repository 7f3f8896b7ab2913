// The tab order, format and setting popups; see popupentry.h.
#include "ide/popups/popupentry.h"

#include <algorithm>

#include "core/config.h"
#include "core/queue.h"
#include "core/strings.h"
#include "fields/attributes.h"
#include "fields/buttons.h"
#include "fields/combo.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/inspector/inspectorgrid.h"
#include "library/systables.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/filechoice.h"
#include "windows/windesignmove.h"
#include "windows/windesignsel.h"

namespace {

// The fields the templates hold.
constexpr int32_t orderNumberField = 10, acrossRowsField = 30;
// These numbers must match the dialog templates: a number the template lacks makes realField
// answer null, and the popup then goes without that field.
constexpr int32_t settingEntryField = 2, settingBrowseField = 1;
constexpr int32_t formatField = 2, firstTokenField = 10, lastTokenField = 20;
constexpr int32_t ampersandField = 12, lessField = 15;
// The popups end without a commit on these.
constexpr int32_t eventPopupEnds = 42;
// Both the starting value of the search for the lowest order number and its answer when no field
// is selected.
constexpr int32_t noOrder = 32000;
constexpr int propertyOrder = 440, propertyFormat = 724, propertyMask = 725, propertyFormatKind = 726,
              propertySetting = 963;
// The kinds of value a format is for.
constexpr int32_t typeMask = 1, typeText = 21, typeBoolean = 22, typeDate = 23, typeNumber = 25;
constexpr int formatEntries = 30;
// The file dialog's title and filter.
constexpr int chooseFileTitle = 430, chooseFileFilter = 478;

// The window constructors take a creation record whose kind is the template number. One static
// record serves them all and is reset on each call, so the pointer holds its contents just until
// the next call.
const FLDCREATE* recordOf(uint32_t templateNumber)
{
    static FLDCREATE r;
    r = FLDCREATE{};
    r.kind = int32_t(templateNumber);
    return &r;
}

// A missing field and a failed read both give an empty string, so callers cannot tell either from
// an empty field. The text is converted to the internal character set before its bytes are copied
// out.
std::string textOf(fldbasic* f)
{
    str255 t;
    if (!f || !FLDgetText(f, t))
        return std::string();
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// A null field is ignored, which lets callers pass the result of a lookup or of realField
// unchecked. Text is cut at 255 bytes: a 300-byte string shows its first 255.
void showText(fldbasic* f, const std::string& text)
{
    if (f)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255)), true);
}

// The template's stand-in of a field replaced by the real field in its place, with its caption.
template <class F, class... A>
F* realField(fldDialogWindow* w, int32_t number, A... args)
{
    fldbasic* standIn = WNDfieldByNumber(w, number);
    if (!standIn)
        return nullptr;
    const std::string caption = textOf(standIn);
    FLDCREATE rec;
    rec.initFromParent(w, nullptr);
    rec.number = number;
    rec.rect = WNDretireStandIn(w, number, qrect{0, 0, 59, 13});
    auto* f = new F(&rec, args...);
    f->setDefaults();
    if (!caption.empty())
        FLDsetText(f, STRtagInternal, caption.data(), int32_t(caption.size()), false);
    f->createWindow(rec);
    return f;
}

// Opens a popup window from its template at the edit's corner, kept on the work area.
xwnd* openAt(fldDialogWindow* w, uint32_t templateNumber, const qpropedit& record)
{
    xwnd* o = POPopenPopupDialog(w, templateNumber);
    if (!o)
        return nullptr;
    if (fldbasic* active = FLDglobals().activeWindow)
        XWNDsetOwner(o, active, 0);
    POPshowAtEdit(o, record);
    return o;
}

// The design window of the inspected field (null: none).
fldwindow* inspectedDesign(const qpropedit& record)
{
    // The first inspected entry stands for the whole selection. Its field is checked with
    // FLDisField before use, and an inspector without entries gives null.
    if (!record.inspector || record.inspector->entries.empty())
        return nullptr;
    auto* f = static_cast<fldbasic*>(record.inspector->entries.front().field);
    return f && FLDisField(f) ? FLDMODwindowOf(f) : nullptr;
}

// Walks the whole tree below f, depth first, and lowers the number given by reference; f itself is
// not tested. With selected fields numbered 7, 3 and 5 at different depths, lowest ends at 3. A
// null f leaves it unchanged.
void lowestIn(fldbasic* f, int32_t& lowest)
{
    for (fldbasic* c = f ? f->firstChild : nullptr; c; c = c->nextSibling) {
        if (FLDMODisSelected(c))
            lowest = std::min(lowest, FLDMODorderNumber(c));
        lowestIn(c, lowest);
    }
}

// The endings the setting and format popups share. OK is not among them because it has to commit
// before anything closes.
bool endsPopup(int32_t code)
{
    return code == FLDevWindowActivate || code == FLDevClose || code == FLDevCancel || code == FLDevQueued ||
           code == FLDevCommand || code == eventPopupEnds;
}

std::vector<std::string> formatLines(tqappfile* library, int32_t type)
{
    std::vector<std::string> out;
    // Dates have no table number here: they get 0 and go through their own load and read calls. A
    // kind that is neither a date nor one of the four tables also gets 0, and the next test turns
    // it away with an empty list.
    const int table = type == typeMask      ? FMTtableMasks
                      : type == typeText    ? FMTtableTexts
                      : type == typeBoolean ? FMTtableBooleans
                      : type == typeNumber  ? FMTtableNumbers
                                            : 0;
    if (!library || (!table && type != typeDate))
        return out;
    // Read from the library once; what the library holds in memory is what it has.
    LIBsystemTables& tables = LIBtables(*library);
    // Table numbers count from 1 and the loaded flags from 0, hence the minus one. For dates an
    // empty list in memory stands for not yet loaded.
    if (table && !tables.formatsLoaded[table - 1])
        FMTloadFormatTable(*library, table);
    else if (!table && tables.dates.empty())
        LIBloadDateFormats(*library);
    for (int n = 1; n <= formatEntries; ++n) {
        str255 t;
        if (type == typeDate)
            LIBgetDateFormat(*library, n, t, false);
        else if (!FMTgetFormat(*library, table, n, t))
            continue;
        t.convertCharset(STRtagInternal);
        // The date branch above tests no result, so this length check is what keeps an empty date
        // format out of the list.
        if (t.length())
            out.emplace_back(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    }
    return out;
}

}  // namespace

int32_t POPlowestSelectedOrder(fldbasic* window)
{
    int32_t lowest = noOrder;
    lowestIn(window, lowest);
    return lowest;
}

// The property decides first: for the input mask the kind of value is not looked at. Otherwise
// kind 21 opens template 413, 22 opens 412 and 23 opens 411; 25 and any unknown kind open the
// number template 410.
uint32_t POPformatTemplateOf(int propertyId, int32_t valueKind)
{
    if (propertyId == propertyMask)
        return POPformatMaskTemplate;
    switch (valueKind) {
    case typeText: return POPformatTextTemplate;
    case typeBoolean: return POPformatBooleanTemplate;
    case typeDate: return POPformatDateTemplate;
    default: return POPformatNumberTemplate;
    }
}

// ---- tab order

void wndtaborderpopup::commit()
{
    const std::string typed = textOf(WNDfieldByNumber(this, orderNumberField));
    // atol reads leading digits and stops at the first other character, so "12a" starts at 12 and
    // text without a number starts at 0, the same as an empty entry.
    const int32_t first = typed.empty() ? 0 : int32_t(std::atol(typed.c_str()));
    auto* box = dynamic_cast<fldcheck*>(WNDfieldByNumber(this, acrossRowsField));
    // The design window may have been closed while the popup was open, so the pointer is used only
    // if it still matches the serial taken at opening. A missing check box counts as ticked, the
    // state the factory gives it.
    if (design && FLDisSame(design, designSerial))
        FLDMODrenumber(design, first, box ? box->isTicked() : true);
    PRPpropertyChanged(propertyOrder, false);
}

void wndtaborderpopup::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (event.code == FLDevOk) {
        // The commit reads the typed number from the popup's own fields, so it has to run before
        // POPcancel ends the popup. Nothing in this handler touches the window after that call.
        commit();
        POPcancel();
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevWindowActivate || event.code == FLDevCancel || event.code == FLDevQueued ||
        event.code == FLDevCommand) {
        POPcancel();
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

intptr_t POPtabOrderFactory(qpropedit& record)
{
    fldwindow* design = inspectedDesign(record);
    // Renumbering needs more than one selected field.
    if (!design || FLDMODcountSelected(design) < 2)
        return 0;
    auto* w = new wndtaborderpopup(recordOf(POPtabOrderTemplate));
    if (!openAt(w, POPtabOrderTemplate, record))
        return 0;
    // Pointer and serial are stored together; commit needs both to recognise the same window
    // later.
    w->design = design;
    w->designSerial = FLDserialOf(design);
    if (auto* box = realField<fldcheck>(w, acrossRowsField, 0, 0))
        box->setTicked(true);
    if (auto* entry = realField<flded>(w, orderNumberField)) {
        // Prefilled with the lowest selected number, so OK without typing renumbers from where the
        // selection already starts: fields 7, 3 and 5 show "3". The whole text is selected, so
        // typing replaces it.
        showText(entry, std::to_string(POPlowestSelectedOrder(design)));
        entry->setSelection(0, int32_t(entry->str().size()));
        FLDsetFocusField(entry);
    }
    return reinterpret_cast<intptr_t>(w);
}

// ---- the configuration setting

void wndsettingpopup::commit()
{
    const std::string text = textOf(WNDfieldByNumber(this, settingEntryField));
    str255 t;
    t.set(text.data(), int(text.size()), STRtagInternal);
    // The text goes to the configuration rather than through POPdeliverValue, and it must be set
    // before the save for the save to include it. The inspector is told last, when the new text is
    // already in place.
    CFGsetText(POPsettingGroup, POPsettingId, t);
    CFGsave();
    PRPpropertyChanged(propertySetting, false);
}

void wndsettingpopup::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (event.code == FLDevClick && event.field() && event.field()->number == settingBrowseField) {
        // A chosen file name goes into the entry and no further; it is stored when OK commits. A
        // cancelled dialog or an empty name leaves the entry as it was.
        std::string chosen;
        if (DLGopenFile(chooseFileTitle, chooseFileFilter, 0, chosen) == WINfileChosen && !chosen.empty())
            showText(WNDfieldByNumber(this, settingEntryField), chosen);
        result = &EVTemptyEvent;
        return;
    }
    // OK and the other endings share one way out and differ only in the commit, which must come
    // before the close because it reads the entry.
    if (event.code == FLDevOk || endsPopup(event.code)) {
        if (event.code == FLDevOk)
            commit();
        POPcancel();
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

intptr_t POPsettingFactory(qpropedit& record)
{
    auto* w = new wndsettingpopup(recordOf(POPsettingTemplate));
    if (!openAt(w, POPsettingTemplate, record))
        return 0;
    // The record gives the popup its place, but its value is not read: the text shown comes from
    // the configuration entry that commit writes back.
    str255 text, none;
    CFGgetText(POPsettingGroup, POPsettingId, text, none);
    text.convertCharset(STRtagInternal);
    realField<fldpush>(w, settingBrowseField, 0, PUSHstyleSystem);
    fldbasic* entry = realField<flded>(w, settingEntryField);
    showText(entry, std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())));
    if (entry)
        FLDsetFocusField(entry);
    return reinterpret_cast<intptr_t>(w);
}

// ---- the format string

bool wndformatpopup::commit()
{
    auto* combo = dynamic_cast<fldcombo*>(WNDfieldByNumber(this, formatField));
    // If the combo box could not be made, the text of whatever field has that number is used
    // instead.
    const std::string text = combo ? combo->entryText() : textOf(WNDfieldByNumber(this, formatField));
    fldval value;
    FLDsetResultText(value, text);
    return POPdeliverValue(&value);
}

// The label goes at the end of the entry wherever the caret was, and the caret follows it. With
// "ab" in the entry, a button labelled "c" leaves "abc" and an empty selection at 3. The focus
// returns to the entry so that typing can go on.
void wndformatpopup::appendToken(fldbasic* button)
{
    const std::string label = textOf(button);
    auto* combo = dynamic_cast<fldcombo*>(WNDfieldByNumber(this, formatField));
    if (label.empty() || !combo)
        return;
    combo->setEntryText(combo->entryText() + label);
    if (combo->entry) {
        const auto end = int32_t(combo->entry->str().size());
        combo->entry->setSelection(end, end);
        combo->entry->invalidateRect(nullptr);
        FLDsetFocusField(combo->entry);
    }
}

void wndformatpopup::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    fldbasic* from = event.field();
    // A token button's press adds its label.
    if ((event.code == FLDevForward || event.code == FLDevClick) && from && from->number >= firstTokenField && from->number <= lastTokenField &&
        from != this) {
        appendToken(from);
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevOk) {
        // A refused format keeps the window and refuses the event.
        commit();
        result = &EVTemptyEvent;
        return;
    }
    // Cancel is the one shared ending left out here; it goes on to the base handler below.
    if (endsPopup(event.code) && event.code != FLDevCancel) {
        POPcancel();
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

intptr_t POPformatFactory(qpropedit& record)
{
    // The mask has a fixed kind. For a display format the kind comes from property 726 of the
    // inspected field, and without an inspector or with an empty answer it falls back to number,
    // 25.
    int32_t type = typeMask;
    fldvalbuf read;
    if (record.propertyId != propertyMask) {
        fldvalbuf kind;
        if (record.inspector)
            PRPgetValue(kind, *record.inspector, propertyFormatKind, 0, nullptr);
        type = kind.isEmpty() ? typeNumber : int32_t(kind.getLong());
    }
    if (record.inspector)
        PRPgetValue(read, *record.inspector, record.propertyId == propertyMask ? propertyMask : propertyFormat, 0,
                    nullptr);
    // With an inspector, the value read from it wins over the record's. The record's own value is
    // used only when there is no inspector; with neither, the empty buffer stands in.
    fldval& format = record.inspector || !record.value ? static_cast<fldval&>(read) : *record.value;
    const uint32_t templateNumber = POPformatTemplateOf(record.propertyId, type);
    auto* w = new wndformatpopup(recordOf(templateNumber));
    if (!openAt(w, templateNumber, record))
        return 0;
    w->templateNumber = templateNumber;
    auto* combo = realField<fldcombo>(w, formatField);
    // The templates need not hold all eleven token numbers, so absent ones are passed over.
    for (int32_t n = firstTokenField; n <= lastTokenField; ++n)
        if (WNDfieldByNumber(w, n))
            realField<fldpush>(w, n, 0, 0);
    if (templateNumber == POPformatTextTemplate) {
        showText(WNDfieldByNumber(w, ampersandField), "&");
        showText(WNDfieldByNumber(w, lessField), "<");
    }
    if (!combo)
        return reinterpret_cast<intptr_t>(w);
    const std::vector<std::string> lines = formatLines(record.library, type);
    combo->setLinesFromStrings(lines);
    if (format.type() == fftChar) {
        const std::string text = FLDvalueText(format);
        combo->setEntryText(text);
        const auto at = std::find(lines.begin(), lines.end(), text);
        combo->setCurrentLine(at == lines.end() ? 0 : int32_t(at - lines.begin()) + 1);
        if (combo->entry)
            combo->entry->setSelection(0, 0);
    } else if (!format.isEmpty()) {
        combo->setCurrentLine(int32_t(format.getLong()));
        combo->showCurrentLine(false);
    }
    if (combo->entry)
        FLDsetFocusField(combo->entry);
    return reinterpret_cast<intptr_t>(w);
}
