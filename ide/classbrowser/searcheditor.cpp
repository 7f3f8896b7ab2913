// The search class editor: see searcheditor.h.
#include "ide/classbrowser/searcheditor.h"

#include <algorithm>
#include <new>

#include "core/config.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "ide/classbrowser/classeditor.h"
#include "datafile/dmforwards.h"
#include "fields/buttons.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/notationbrowser/notationentry.h"
#include "library/libfile.h"
#include "library/searchfmt.h"
#include "listfields/headedlist.h"
#include "platform/shell.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"
#include "windows/standins.h"

namespace {

// The notation ids of a line's properties the editor reads and sets.
constexpr int propValueAsCalculation = 436, propFieldName = 443, propValueAsIs = 444;
// Operators 16 and 17 (empty, not empty) compare without a value.
bool hasValue(int kind) { return kind == SRCHcalculation || (kind >= SRCHfirstOperator && kind <= 15) || kind > 17; }
bool isComparison(int kind) { return kind >= SRCHfirstOperator && kind <= SRCHlastOperator; }

std::string plain(strxxx& s)
{
    s.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}


str255 internal(const std::string& s) { return str255(s.c_str(), STRtagInternal); }

// The item of text 6001 (from 1) that names a kind, 0 for none.
int itemOfKind(int kind)
{
    // Items do not follow the kinds throughout: 10 to 15 are items 1 to 6, but 16 and 17 come
    // after the others as 11 and 12.
    static constexpr struct {
        int kind, item;
    } items[] = {{10, 1}, {11, 2}, {12, 3}, {13, 4}, {14, 5}, {15, 6}, {16, 11}, {17, 12},
                 {SRCHcalculation, 8}, {SRCHand, 9}, {SRCHor, 10}};
    for (const auto& i : items)
        if (i.kind == kind)
            return i.item;
    return 0;
}

}  // namespace

std::string SRCHEDkindText(int kind)
{
    const int item = itemOfKind(kind);
    if (!item)
        return {};
    const std::string all = REStext(SRCHEDtxtOperators);
    size_t from = 0;
    for (int i = 1; i < item; ++i) {
        const size_t at = all.find('$', from);
        if (at == std::string::npos)
            return "???";
        from = at + 1;
    }
    // After the last sign find gives npos, and the huge length left makes substr take the rest of
    // the text.
    return all.substr(from, all.find('$', from) - from);
}

// ---- the editing

SRCHEDstate::SRCHEDstate(const CLASSREF& c) : cls(c)
{
    // When the class does not exist or cannot be read, format stays null; the methods below test
    // ok() before they use it.
    if (!CLASSREF::exists(cls))
        return;
    int error = 0;
    auto made = std::make_unique<searchfmt>(cls.library, cls.number, error);
    if (!error)
        format = std::move(made);
}

SRCHEDstate::SRCHEDstate(SRCHEDstate&&) noexcept = default;
// The revert command relies on this move: the newly read state takes the place of the edited one,
// whose format is freed.
SRCHEDstate& SRCHEDstate::operator=(SRCHEDstate&&) noexcept = default;
SRCHEDstate::~SRCHEDstate() = default;

int SRCHEDstate::rowCount() const
{
    // An empty search still counts one row, so the grid has a blank line to work on; row(1)
    // answers it with three empty cells.
    return ok() ? std::max<int>(int(format->lines.lines.size()), 1) : 0;
}

std::vector<std::string> SRCHEDstate::row(int n)
{
    std::vector<std::string> cells(3);
    if (!ok() || n < 1 || n > int(format->lines.lines.size()))
        return cells;
    // Reading sets the format's current line, so the old one is put back before returning; refill
    // calls this for every row.
    const int keep = format->lines.currentLine();
    format->lines.setLine(n);
    srchline line;
    format->lines.readLine(line);
    fldval v;
    // The cells are field, operator and value. A calculation has no field, operators 16 and 17
    // have no value, and and/or lines have just their name.
    if (isComparison(line.kind) && format->lineProperty(nullptr, n, propFieldName, 0, 0, nullptr, v)) {
        str255 t;
        v.getChar(t);
        cells[0] = plain(t);
    }
    cells[1] = SRCHEDkindText(line.kind);
    if (hasValue(line.kind) && format->lineProperty(nullptr, n, propValueAsIs, 0, 0, nullptr, v)) {
        str255 t;
        v.getChar(t);
        cells[2] = plain(t);
    }
    format->lines.setLine(keep);
    return cells;
}

void SRCHEDstate::makeCurrent(int n)
{
    if (!ok() || n < 1 || n > SRCHEDmaxLines)
        return;
    // Leaving a line stores its changes. This must come before the move, because save sets the
    // format back to the line held in current.
    if (changed)
        save();
    current = n;
    format->lines.setLine(n);
    // What restoreLine brings back: the row as it was when the line became current.
    copy = format->lines.lines[size_t(n - 1)];
}

int SRCHEDstate::currentKind() const
{
    if (!ok() || !current)
        return SRCHempty;
    // The stored row says only "comparison"; the line read gives its operator.
    format->lines.setLine(current);
    srchline line;
    format->lines.readLine(line);
    return line.kind;
}

std::string SRCHEDstate::currentField()
{
    const int kind = currentKind();
    return isComparison(kind) ? row(current)[0] : std::string{};
}

std::string SRCHEDstate::currentValue() { return current ? row(current)[2] : std::string{}; }

bool SRCHEDstate::ensureComparison()
{
    if (!ok() || !current)
        return false;
    format->lines.setLine(current);
    // A line of another kind passes unchanged, calculations and and/or lines included; only an
    // empty one is made a comparison, so that a typed field or value has a line to belong to.
    if (format->lines.lineKind() != SRCHempty)
        return true;
    srchline line;
    format->lines.readLine(line);
    line.kind = SRCHEDdefaultOperator;
    format->lines.writeLine(line);
    return true;
}

int SRCHEDstate::setKind(int kind)
{
    if (!ok() || !current)
        return 0;
    format->lines.setLine(current);
    srchline line;
    format->lines.readLine(line);
    // Asking for a comparison keeps an operator already chosen: a line with 12 stays 12, while an
    // and line gets SRCHEDdefaultOperator.
    if (kind == SRCHcomparison)
        kind = isComparison(line.kind) ? line.kind : SRCHEDdefaultOperator;
    if (kind != SRCHcomparison && kind != SRCHcalculation && kind != SRCHand && kind != SRCHor && !isComparison(kind))
        return 0;
    line.kind = int16_t(kind);
    format->lines.writeLine(line);
    changed = true;
    return 0;
}

int SRCHEDstate::setOperator(int op)
{
    if (op < SRCHfirstOperator || op > 17 || !ensureComparison())
        return 0;
    return setKind(op);
}

int SRCHEDstate::setField(const std::string& name)
{
    if (!ensureComparison())
        return 0;
    // A field belongs to a comparison, so a calculation or an and/or line is turned into one
    // before the field is set.
    if (!isComparison(currentKind()))
        setKind(SRCHcomparison);
    FVALREF ref;
    if (!name.empty() && !DMresolveName(format->context(), internal(name), ref, true))
        return DMerrDamaged;
    format->lines.setLineField(ref);
    changed = true;
    return 0;
}

int SRCHEDstate::setValue(const std::string& text)
{
    if (!ensureComparison())
        return 0;
    const int kind = currentKind();
    fldval v;
    v.setChar(internal(text), 0);
    if (!format->lineProperty(nullptr, current, kind == SRCHcalculation ? propValueAsCalculation : propValueAsIs, 9, 0,
                              nullptr, v))
        return DMerrDamaged;
    changed = true;
    return 0;
}

int SRCHEDstate::command(int c)
{
    if (!ok())
        return 0;
    srchfmt& lines = format->lines;
    switch (c) {
    case SRCHEDcmdInsert:
        if (int(lines.lines.size()) >= SRCHEDmaxLines)
            return SRCHEDtxtFull;
        lines.setLine(std::max(current, 1));
        if (current > int(lines.lines.size()) || !current)
            lines.setLine(0);
        lines.insertLine(SRCHempty, SRCHEDmaxLines);
        current = lines.currentLine();
        break;
    case SRCHEDcmdDelete:
        if (!current)
            return 0;
        lines.setLine(current);
        lines.deleteLine();
        current = std::min<int>(current, std::max<int>(int(lines.lines.size()), 1));
        break;
    case SRCHEDcmdDeleteAll:
        lines.deleteAllLines();
        current = 1;
        break;
    case SRCHEDcmdNext:
        if (current >= SRCHEDmaxLines)
            return 0;
        // makeCurrent stores pending changes and takes its own copy, so this returns without the
        // steps below, which would mark the class changed.
        makeCurrent(current + 1);
        return 0;
    default: return 0;
    }
    changed = true;
    lines.setLine(current);
    // The copy is renewed after the lines moved, or restoreLine would write the old row over
    // another line.
    copy = current >= 1 && current <= int(lines.lines.size()) ? lines.lines[size_t(current - 1)] : srchrow{};
    return 0;
}

void SRCHEDstate::restoreLine()
{
    if (!ok() || current < 1 || current > int(format->lines.lines.size()))
        return;
    format->lines.lines[size_t(current - 1)] = copy;
    changed = true;
}

int SRCHEDstate::save()
{
    if (!ok())
        return 0;
    const int keep = current;
    const int error = format->saveClass(true);
    // Saving drops the empty lines at the end; the current line stays where it was.
    if (keep)
        format->lines.setLine(keep);
    changed = false;
    return error;
}

bool SRCHEDstoredWidths(int32_t widths[3])
{
    int32_t edges[4] = {};
    if (!CFGgetShortList(SRCHEDsettingsGroup, SRCHEDsetColumns, edges, 4))
        return false;
    // Edges must rise strictly; otherwise widths is left untouched and the caller's defaults hold.
    for (int i = 0; i < 3; ++i)
        if (edges[i + 1] <= edges[i])
            return false;
    // Edges 0, 120, 240, 440 give widths 120, 120 and 200.
    for (int i = 0; i < 3; ++i)
        widths[i] = edges[i + 1] - edges[i];
    return true;
}

void SRCHEDstoreWidths(const int32_t widths[3])
{
    int32_t edges[4] = {0, widths[0], widths[0] + widths[1], widths[0] + widths[1] + widths[2]};
    CFGsetShortList(SRCHEDsettingsGroup, SRCHEDsetColumns, edges, 4);
}

// ---- the window

namespace {

// The window around an SRCHEDstate: child events become calls on state, refill writes its rows to
// the grid and showCurrent its current line to the two entries. After a change the rows are read
// back from state rather than patched, so the grid shows what was accepted.
class searcheditor : public classeditor {
public:
    explicit searcheditor(const CLASSREF& cls) : classeditor(SRCHEDwindowId, 0, cls), state(cls) {}
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    void refill();
    void showCurrent();
    void report(int error);
    void close(bool saving);
    // Keeps the window's rectangle and the grid's column layout for the next opening.
    void storePlace();

    SRCHEDstate state;
    // This and the two entries stay null when their template field could not be replaced, hence
    // the tests before use.
    fldhlist* grid = nullptr;
    flded* nameEntry = nullptr;
    flded* valueEntry = nullptr;
};

// The open search class editors, in the order they opened.
std::vector<searcheditor*> editors()
{
    // A separate list is built so that callers can close editors while going through it, as
    // SRCHEDlibraryClosing does.
    std::vector<searcheditor*> open;
    for (classeditor* e = classeditor::nextEditor(nullptr, nullptr, 0, CLASSEDgroupDesign); e;
         e = classeditor::nextEditor(e, nullptr, 0, CLASSEDgroupDesign))
        if (auto* search = dynamic_cast<searcheditor*>(e))
            open.push_back(search);
    return open;
}

searcheditor* findEditor(const CLASSREF& cls)
{
    // An editor whose window is already marked closed does not count, so opening its class again
    // makes a new window.
    for (searcheditor* e : editors())
        if (e->state.cls.library == cls.library && e->state.cls.number == cls.number && e->windowObject &&
            !e->windowObject->closed)
            return e;
    return nullptr;
}

std::string entryText(flded* f)
{
    str255 t;
    if (!f || !FLDgetText(f, t))
        return {};
    return plain(t);
}

void setEntry(flded* f, const std::string& text)
{
    if (f)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255)), true);
}

void searcheditor::refill()
{
    if (!grid)
        return;
    grid->clearLines();
    for (int n = 1; n <= state.rowCount(); ++n) {
        const std::vector<std::string> cells = state.row(n);
        grid->insertLine(n, cells[0] + "\t" + cells[1] + "\t" + cells[2]);
    }
    // After Next the current line can lie past the rows shown; the grid's selection is then left
    // alone.
    if (state.current >= 1 && state.current <= grid->getLineCount())
        grid->setCurrentLine(state.current, true);
    grid->invalidateRect(nullptr);
}

void searcheditor::showCurrent()
{
    setEntry(nameEntry, state.currentField());
    setEntry(valueEntry, state.currentValue());
}

void searcheditor::report(int error)
{
    if (error == SRCHEDtxtFull)
        MSGok(internal(REStext(SRCHEDtxtFull)), true);
    else if (error)
        SYSbeep();
}

void searcheditor::storePlace()
{
    if (!windowObject)
        return;
    qrect r;
    XWNDgetWindowRect(windowObject, r);
    CFGsetRect(SRCHEDsettingsGroup, CFGrect{r.left, r.top, r.right, r.bottom});
    // SRCHEDstoreWidths takes three columns, so another layout is not stored.
    if (grid && grid->columnCount() == 3) {
        int32_t widths[3];
        for (int c = 0; c < 3; ++c)
            widths[c] = grid->columns[size_t(c)]->width;
        SRCHEDstoreWidths(widths);
    }
    CFGsave();
}

void searcheditor::close(bool saving)
{
    if (saving)
        state.save();
    // Comes before XWNDclose, as it reads the window's rectangle and the grid's widths.
    storePlace();
    if (windowObject && !windowObject->closed)
        XWNDclose(windowObject, 1, 0);
}

void searcheditor::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    const int32_t number = child ? child->number : 0;
    if (child == grid && grid && event.code == FLDevClick) {
        const int32_t line = grid->getCurrentLine();
        // A click on the current line does nothing: makeCurrent would store the changes and renew
        // the copy that restoreLine needs.
        if (line >= 1 && line != state.current) {
            state.makeCurrent(line);
            showCurrent();
        }
    } else if ((child == nameEntry || child == valueEntry) && event.code == FLDevForward) {
        const std::string typed = entryText(static_cast<flded*>(child));
        const std::string shown = child == nameEntry ? state.currentField() : state.currentValue();
        // Unchanged text is not set again, so merely leaving an entry does not mark the class
        // changed.
        if (typed != shown) {
            report(child == nameEntry ? state.setField(typed) : state.setValue(typed));
            refill();
        }
    } else if (event.code == FLDevClick && number >= SRCHEDfieldComparison && number <= SRCHEDfieldOr) {
        // Indexed by the distance from SRCHEDfieldComparison, so the four fields must keep this
        // order of numbers.
        static constexpr int kinds[] = {SRCHcomparison, SRCHcalculation, SRCHand, SRCHor};
        report(state.setKind(kinds[number - SRCHEDfieldComparison]));
        refill();
        showCurrent();
    } else if (event.code == FLDevClick && number >= SRCHEDfirstOperatorField && number < SRCHEDfirstOperatorField + 8) {
        report(state.setOperator(SRCHfirstOperator + (number - SRCHEDfirstOperatorField)));
        refill();
    } else if (event.code == FLDevClick && number == SRCHEDfieldRestore) {
        state.restoreLine();
        refill();
        showCurrent();
    } else if (event.code == FLDevClick && number > SRCHEDcommandFieldBase &&
               number <= SRCHEDcommandFieldBase + SRCHEDcmdNext) {
        const int command = number - SRCHEDcommandFieldBase;
        if (command == SRCHEDcmdSave || command == SRCHEDcmdClose) {
            // The window closes here, so neither refill nor the base handler runs on it
            // afterwards.
            close(true);
            result = &EVTemptyEvent;
            return;
        }
        if (command == SRCHEDcmdRevert) {
            if (MSGyesNoText(SRCHEDtxtRevert, false)) {
                // The class is read again from the library, so changes stored earlier by moving to
                // another line stay.
                state = SRCHEDstate(state.cls);
                state.makeCurrent(1);
            }
        } else {
            report(state.command(command));
        }
        refill();
        showCurrent();
    } else if (event.code == FLDevClose) {
        // Covers closing in other ways than by the commands above; without a format save does
        // nothing.
        state.save();
        storePlace();
    }
    classeditor::handleChildEvent(child, event, result);
}

}  // namespace

int SRCHEDopen(const CLASSREF& cls, int32_t line)
{
    if (!CLASSREF::exists(cls) || cls.library->getClassKind(cls.number) != SRCHFMTkind)
        return 0;
    searcheditor* e = findEditor(cls);
    if (!e) {
        if (!APPshell().frame)
            return 0;
        auto* w = new (std::nothrow) searcheditor(cls);
        if (!w)
            return 0;
        if (!w->state.ok()) {
            // Until WNDopenDialog takes it the editor belongs to this function, so it is deleted
            // here.
            delete w;
            return 0;
        }
        xwnd* o = WNDopenDialog(w, uint32_t(SRCHEDwindowId));  // deletes the window when it cannot be made
        if (!o)
            return 0;
        o->id = SRCHEDwindowId;
        e = w;
        e->grid = WNDreplaceStandIn<fldhlist>(e, SRCHEDfieldGrid);
        // Both entries offer the names that may follow what is typed: columns, variables, notation.
        for (int32_t number : {SRCHEDfieldName, SRCHEDfieldValue})
            if (auto* entry = WNDreplaceStandIn<fldnotationentry>(e, number)) {
                entry->context.setClass(static_cast<libfile*>(cls.library), cls.number);
                (number == SRCHEDfieldName ? e->nameEntry : e->valueEntry) = entry;
            }
        if (e->grid) {
            e->grid->clearColumns();
            const std::string headings = REStext(SRCHEDtxtHeadings);
            int32_t widths[3] = {120, 120, 200};
            SRCHEDstoredWidths(widths);
            size_t from = 0;
            for (int c = 0; c < 3; ++c) {
                // Headings are parted by commas. After the last one from stands at the text's end,
                // so a further column gets an empty heading.
                const size_t at = headings.find(',', from);
                e->grid->addColumn(headings.substr(from, at - from), widths[c]);
                from = at == std::string::npos ? headings.size() : at + 1;
            }
        }
        CFGrect stored;
        CFGgetRect(SRCHEDsettingsGroup, stored);
        // An empty rectangle is ignored and the window stays where the dialog opened.
        if (stored.right > stored.left && stored.bottom > stored.top) {
            const qrect r{stored.left, stored.top, stored.right, stored.bottom};
            XWNDsetRect(o, &r);
        }
        str255 name;
        cls.library->getClassName(cls.number, name);
        str255 title(plain(name).c_str(), STRtagInternal);
        XWNDsetTitle(o, title);
        e->state.makeCurrent(1);
        e->refill();
        e->showCurrent();
        XWNDshow(o, 1);
    }
    // Applies to an editor already open as well; a line out of range, such as 0, leaves the
    // current line alone.
    if (line >= 1 && line <= SRCHEDmaxLines) {
        e->state.makeCurrent(line);
        e->refill();
        e->showCurrent();
    }
    XWNDbringToFront(e->windowObject, 1, 0);
    return 0;
}

void SRCHEDlibraryClosing(const tqappfile* library)
{
    const std::vector<searcheditor*> open = editors();
    for (searcheditor* e : open)
        if (e->state.cls.library == library) {
            // Nothing of the class may be touched from here on: not even the save of closing.
            e->state.format.reset();
            e->close(false);
        }
}

std::vector<std::string> SRCHEDshownRows(const CLASSREF& cls)
{
    // Filled from the grid's own lines, not from the state, and left empty when no editor of the
    // class is open.
    std::vector<std::string> out;
    if (searcheditor* e = findEditor(cls))
        if (e->grid)
            for (int32_t n = 1; n <= e->grid->getLineCount(); ++n)
                out.push_back(e->grid->getLineText(n));
    return out;
}
