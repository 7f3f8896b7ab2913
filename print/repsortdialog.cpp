// print/repsortdialog: the sort fields dialog (see repsortdialog.h). This file holds the dialog's
// window, its working list and its saving; repsortcriteria.cpp the criterion panes and the rows
// inherited from the superclass.
#include "print/repsortdialog.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/errors.h"
#include "core/services.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "fields/buttons.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "library/libfile.h"
#include "platform/xwnd.h"
#include "print/prinums.h"
#include "print/repdesignwin.h"
#include "print/repsortgrid.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Opens the sort fields dialog of a design window, fills it from the class and writes it back. The
// list returned here owns the dialogs: REPopenSortDialog adds one, and sweep frees it on a later
// open or close, once its window object is gone. The constructor runs load, which fills props,
// inheritedRows and rows, so the data is ready before createWindow builds the grid and panes over
// it. Typed cells reach rows through cellEdited; save turns rows back into props through readRow
// and stores them in the class. After construction the design window is reached through design(),
// which answers null once that window has gone.
std::vector<std::unique_ptr<repsortdialog>>& owned()
{
    static std::vector<std::unique_ptr<repsortdialog>> dialogs;
    return dialogs;
}

// Frees the dialogs whose window objects are gone.
void sweep()
{
    auto& list = owned();
    // Runs from the last entry down, because erasing entry i moves just the entries after it,
    // which have been visited already.
    for (std::size_t i = list.size(); i-- > 0;) {
        repsortdialog* d = list[i].get();
        if (d->windowObject && XWNDisObject(d->windowObject))
            continue;
        // Unlinks the design window before the dialog is freed, but leaves it alone if it already
        // points at another dialog.
        if (repdesignwin* w = d->design(); w && w->sortDialog == d)
            w->sortDialog = nullptr;
        d->windowObject = nullptr;
        list.erase(list.begin() + std::ptrdiff_t(i));
    }
}

std::string textOf(int number)
{
    str255 t;
    ERRgetText(number, nullptr, t);
    return std::string(t.cstring(STRtagOs), std::size_t(t.length()));
}

void setText(fldval& out, const std::string& text)
{
    // Cuts the text at 255 bytes, the width of the character columns that load and buildGrid
    // define.
    out.setCharData(STRtagOs, text.data(), std::int32_t(std::min<std::size_t>(text.size(), 255)), 0);
}

std::string lowered(std::string s)
{
    // The cast to unsigned char matters: std::tolower is undefined for a negative char, such as an
    // accented letter where char is signed.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips spaces at both ends and keeps inner ones; tabs stay. For " ab " the first kept position
// is 1 and the last 2, so the length is 2 - 1 + 1 = 2.
std::string trimmed(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(' ');
    // A text of nothing but spaces becomes empty, which the callers treat as a row without a
    // field.
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// An entry names a field: a stored reference of some bytes (a cleared one reads back empty).
bool hasReference(const WRFMTreportEntry& e) { return e.reference.type != 0 && !e.reference.bytes.empty(); }

// Geometry of the dialog (pixels).
constexpr std::int32_t dialogWidth = 560, dialogHeight = 400, margin = 8;

}  // namespace

repsortdialog::repsortdialog(repdesignwin* design, bool flag) : designWindow(design), openFlag(flag)
{
    kind = REPkindSortDialog;
    if (design) {
        // The serial is kept beside the pointer so that design() can tell later whether the
        // pointer still means this window.
        designSerial = FLDserialOf(design);
        design->sortDialog = this;
    }
    // Comes after the serial is set, since load asks design() for the window and would otherwise
    // stop with blank rows.
    load();
}

repsortdialog::~repsortdialog()
{
    if (repdesignwin* w = design(); w && w->sortDialog == this)
        w->sortDialog = nullptr;
    rows.free();
}

repdesignwin* repsortdialog::design() const
{
    return designWindow && FLDisSame(designWindow, designSerial) ? designWindow : nullptr;
}

void repsortdialog::setDefaults()
{
    fldwindow::setDefaults();
    background = REPcolourFace;
}

void repsortdialog::createWindow(FLDCREATE& record)
{
    fldwindow::createWindow(record);
    buildGrid();
    makePane(REPpaneSubtotals);
    makePane(REPpaneNewPage);
    FLDCREATE rec;
    rec.initFromParent(this, nullptr);
    rec.number = REPsortOkNumber;
    // With a dialog of 560 by 400 the button runs from 460 to 540 across and from 360 to 382 down.
    rec.rect = qrect{dialogWidth - 100, dialogHeight - 40, dialogWidth - 20, dialogHeight - 18};
    auto* ok = new fldpush(&rec, 0, 0);
    ok->setDefaults();
    const std::string caption = textOf(REPtextSortOk);
    FLDsetText(ok, STRtagOs, caption.data(), std::int32_t(caption.size()), false);
    ok->createWindow(rec);
    setSpecialButton(ok, FLDbuttonDefault);
    // Needs both panes and the loaded rows, so it runs last.
    refreshCriteria();
}

void repsortdialog::buildGrid()
{
    FLDCREATE rec;
    rec.initFromParent(this, nullptr);
    rec.number = REPsortGridNumber;
    rec.rect = qrect{margin, margin, dialogWidth - margin - 1, margin + REPsortGridHeight - 1};
    grid = new repsortgrid(&rec, this);
    grid->updateFlags |= FLDuClassField;
    // The grid's own list only carries the editor's text; what it shows comes from the dialog.
    for (int c = 0; c <= REPsortColumns; ++c)
        grid->list.addCol(nullptr, fftdesc{fftChar, 0, 255});
    // One row more than there are sort fields, for the header; the column loop above likewise adds
    // one for the row numbers.
    for (int r = 0; r <= REPmaxSortFields; ++r)
        grid->list.insertRow(r + 1, nullptr, 0);
    grid->fixedRows = 1;
    grid->fixedColumns = 1;
    grid->readOnlyColumns[1] = true;
    // Sort field n sits in grid row n + 1 because of the header row, and grid column 2 is the
    // name, after the row numbers. Both offsets are undone in cellText and in the grid's commit.
    grid->currentRow = currentRow + 1;
    grid->currentColumn = 2;
    grid->setDefaults();
    grid->createWindow(rec);
}

void repsortdialog::load()
{
    rows.free();
    rows.define(LSTstandard);
    rows.addCol(nullptr, fftdesc{fftChar, 0, 255});
    for (int c = REPsortColDescending; c <= REPsortColNewPage; ++c)
        rows.addCol(nullptr, fftdesc{fftBool, 0, 0});
    // The rows are made before the early returns below, so a dialog whose class cannot be read
    // still has its full set of blank rows.
    for (int r = 1; r <= REPmaxSortFields; ++r)
        rows.insertRow(r, nullptr, 0);
    props = WRFMTreportProps{};
    repdesignwin* w = design();
    int error = 0;
    if (!w || !CLASSREF::exists(w->cls))
        return;
    wrfmt f(w->cls.library, w->cls.number, true, &error);
    if (error)
        return;
    WRFMTgetReportProperties(f, props);
    // Remembers the first row that is the class's own, to start there: with rows 1 and 2 inherited
    // the dialog opens on row 3, and with every row inherited on row 1.
    int first = 0;
    for (int n = 1; n <= REPmaxSortFields; ++n) {
        WRFMTreportEntry& e = props.entries[n];
        // Flag 4 of an entry carries the inherited state in memory; the class keeps it under one
        // property number per sort field, the base plus n.
        e.flags[4] = f.isInherited(REPpropSortInheritedBase + n);
        if (!hasReference(e))
            e.flags[4] = false;  // nothing to inherit: the row is the class's own
        inheritedRows[n] = e.flags[4];
        fillRow(n);
        if (!first && !inheritedRows[n])
            first = n;
    }
    currentRow = first ? first : 1;
}

void repsortdialog::fillRow(int n)
{
    repdesignwin* w = design();
    const WRFMTreportEntry& e = props.entries[n];
    std::string name;
    if (w && hasReference(e)) {
        int error = 0;
        wrfmt f(w->cls.library, w->cls.number, true, &error);
        fldvalbuf stored;
        WRFMTsetValue(stored, e.reference);
        str255 text;
        if (!error)
            f.getValueName(&stored, text);
        name.assign(text.cstring(STRtagOs), std::size_t(text.length()));
    }
    // Written even when the name is empty, so that a row filled again does not keep its former
    // name.
    fldval v;
    setText(v, name);
    rows.putColVal(n, REPsortColName, v);
    setRowFlag(n, REPsortColDescending, e.flags[0]);
    setRowFlag(n, REPsortColIgnoreCase, e.flags[1]);
    // The entry's flags are not in column order: subtotals is flag 3 and new page flag 2. readRow
    // uses the same crossing, and the two must change together.
    setRowFlag(n, REPsortColSubtotals, e.flags[3]);
    setRowFlag(n, REPsortColNewPage, e.flags[2]);
}

std::string repsortdialog::rowName(int row)
{
    fldval v;
    rows.getColVal(row, REPsortColName, fftChar, 0, v);
    str255 t;
    v.getChar(t);
    return trimmed(std::string(t.cstring(STRtagOs), std::size_t(t.length())));
}

bool repsortdialog::rowFlag(int row, int column)
{
    fldval v;
    rows.getColVal(row, column, fftBool, 0, v);
    // A value other than yes, including one that was never set, counts as off.
    return v.getBool() == fvbYes;
}

void repsortdialog::setRowFlag(int row, int column, bool on)
{
    fldval v;
    v.setBool(on ? fvbYes : fvbNo, 0);
    rows.putColVal(row, column, v);
}

void repsortdialog::cellText(std::int32_t gridRow, std::int32_t gridColumn, fldval& out)
{
    // In the order of the list's columns, since column c takes headers[c - 1].
    static const int headers[] = {REPtextSortFieldHeader, REPtextSortDescendingHeader, REPtextSortIgnoreCaseHeader,
                                  REPtextSortSubtotalsHeader, REPtextSortNewPageHeader};
    const int row = gridRow - 1, column = gridColumn - 1;
    if (gridRow == 1) {
        std::string h = column >= 1 && column <= REPsortColumns ? textOf(headers[column - 1]) : std::string();
        // Drops the ampersands that mark access keys in captions: "&Name" shows as "Name".
        h.erase(std::remove(h.begin(), h.end(), '&'), h.end());
        setText(out, h);
    } else if (gridColumn == 1) {
        setText(out, std::to_string(row));
    } else if (row < 1 || row > REPmaxSortFields || column > REPsortColumns) {
        // Answered before the list is read, so rowName and rowFlag are never asked here for a row
        // outside the sort fields.
        out.setNull(fftChar, 0);
    } else if (column == REPsortColName) {
        const std::string name = rowName(row);
        if (name.empty())
            out.setNull(fftChar, 0);
        else
            setText(out, name);
    } else {
        setText(out, textOf(rowFlag(row, column) ? REPtextYes : REPtextNo));
    }
}

bool repsortdialog::cellEdited(int row, int column, const std::string& typed)
{
    const std::string text = trimmed(typed);
    if (column == REPsortColName) {
        std::string canonical;
        repdesignwin* w = design();
        // An empty text skips the lookup and clears the row's name, which is how a sort field is
        // removed.
        if (!text.empty() && w) {
            int error = 0;
            wrfmt f(w->cls.library, w->cls.number, true, &error);
            fldvalbuf stored;
            // The error is tested first, so no name is resolved through a class that failed to
            // open. A refusal returns before rows is touched and the old name stays.
            if (error || f.setValueName(stored, reinterpret_cast<const unsigned char*>(text.data()),
                                        std::int32_t(text.size())) != 0) {
                showMessage(REPtextNotADataName);
                return false;
            }
            // The name is read back from the resolved value, so the list holds the class's
            // spelling of it rather than the typed one.
            str255 name;
            f.getValueName(&stored, name);
            canonical.assign(name.cstring(STRtagOs), std::size_t(name.length()));
        }
        fldval v;
        setText(v, canonical);
        rows.putColVal(row, REPsortColName, v);
    } else if (column >= REPsortColDescending && column <= REPsortColNewPage) {
        // Compares without regard to case against the yes and no texts; another text leaves the
        // flag as it was and is refused without a message.
        const std::string t = lowered(text);
        if (t == lowered(textOf(REPtextYes)))
            setRowFlag(row, column, true);
        else if (t == lowered(textOf(REPtextNo)))
            setRowFlag(row, column, false);
        else
            return false;
    }
    // A new name can change the field's type, and a flag can ask for a pane or drop it, so the
    // panes are rebuilt when the edited row is the one they show.
    if (row == currentRow)
        refreshCriteria();
    return true;
}

void repsortdialog::setCurrentRow(int row)
{
    if (row < 1 || row > REPmaxSortFields)
        return;
    currentRow = row;
    refreshCriteria();
}

bool repsortdialog::rowFieldType(int row, std::int32_t& type, int& subtype)
{
    // Cleared first, so a false return leaves zeros and not the caller's old values.
    type = 0, subtype = 0;
    const std::string name = rowName(row);
    repdesignwin* w = design();
    if (name.empty() || !w)
        return false;
    int error = 0;
    wrfmt f(w->cls.library, w->cls.number, true, &error);
    FVALREF ref;
    if (error || f.parseValueName(reinterpret_cast<const unsigned char*>(name.data()), std::int32_t(name.size()), ref) ||
        ref.isNull())
        return false;
    // The type is taken from the field's value as fetched, not from a definition.
    fldvalbuf v;
    DMgetFieldVal(ref, 0, 0, v);
    type = v.type();
    subtype = v.subtype();
    return true;
}

void repsortdialog::showMessage(int number)
{
    // Recorded before the box is tried, so the number is set even when no message box service is
    // there.
    lastMessage = number;
    str255 text;
    ERRgetText(number, nullptr, text);
    if (const auto& box = SVCserviceTable().commands.messageBox)
        box(text, 0, MSGiconWarning);
}

void repsortdialog::readRow(int row, wrfmt& f, WRFMTreportEntry& e)
{
    const std::string name = rowName(row);
    fldvalbuf stored;
    FVALREF ref;
    // The steps depend on their order: the name must parse to a real reference before setValueName
    // fills stored, which is read below only when all of them succeeded. A name that no longer
    // resolves is saved as an empty sort field.
    const bool named = !name.empty() &&
                       f.parseValueName(reinterpret_cast<const unsigned char*>(name.data()), std::int32_t(name.size()),
                                        ref) == 0 &&
                       !ref.isNull() &&
                       f.setValueName(stored, reinterpret_cast<const unsigned char*>(name.data()),
                                      std::int32_t(name.size())) == 0;
    if (named) {
        e.reference = WRFMTvalueOf(stored);
        e.flags[0] = rowFlag(row, REPsortColDescending);
        e.flags[1] = rowFlag(row, REPsortColIgnoreCase);
        e.flags[2] = rowFlag(row, REPsortColNewPage);
        e.flags[3] = rowFlag(row, REPsortColSubtotals);
    } else {
        e.reference = WRFMTvalue{};
        e.flags[0] = e.flags[1] = e.flags[2] = e.flags[3] = false;
    }
    // A criterion stays only while its request does.
    if (!e.flags[3])
        e.numbers[0] = e.numbers[1] = 0;
    // Numbers 0 and 1 belong to the subtotals and 2 and 3 to the new page, so dropping one request
    // keeps the other's criterion.
    if (!e.flags[2])
        e.numbers[2] = e.numbers[3] = 0;
}

void repsortdialog::save()
{
    repdesignwin* w = design();
    // The confirming button saves and then closes the window, and canClose saves again; saved
    // turns that second call into nothing.
    if (saved || !w || !CLASSREF::exists(w->cls))
        return;
    saved = true;
    int error = 0;
    {
        // The inner block ends the life of f before the design window is reloaded below.
        wrfmt f(w->cls.library, w->cls.number, true, &error);
        if (error)
            return;
        // Only the sort fields are the dialog's: the class's other report settings are read again,
        // so that what changed them meanwhile stays.
        WRFMTreportProps now;
        WRFMTgetReportProperties(f, now);
        for (int n = 1; n <= REPmaxSortFields; ++n) {
            readRow(n, f, props.entries[n]);
            // Follows readRow, because it tests the reference just rebuilt: an inherited row whose
            // name was cleared becomes the class's own.
            props.entries[n].flags[4] = inheritedRows[n] && hasReference(props.entries[n]);
            now.entries[n] = props.entries[n];
        }
        WRFMTsetReportProperties(f, now);
        libfile* owner = nullptr;
        std::int32_t super = 0;
        // The inherited marks are set after the properties, and just for a class that has a
        // superclass; saveClass then stores both together.
        if (w->cls.library->getSuperclass(w->cls.number, owner, super, nullptr))
            for (int n = 1; n <= REPmaxSortFields; ++n)
                f.setInherited(REPpropSortInheritedBase + n, props.entries[n].flags[4], false);
        f.saveClass(true);
    }
    // The window follows the class (its subtotal markers show the new names); the dialog is no
    // longer its to close then. A window that closes the dialog itself reloads or closes anyway.
    w->sortDialog = nullptr;
    if (reloadDesign)
        REPreloadWindow(*w);
}

void repsortdialog::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    const std::int32_t number = child ? child->number : 0;
    const bool inPane = (number > REPpaneSubtotals && number <= REPpaneSubtotals + REPpaneStartLabel) ||
                        (number > REPpaneNewPage && number <= REPpaneNewPage + REPpaneStartLabel);
    if (inPane && (event.code == FLDevForward || event.code == FLDevClick)) {
        // A refused criterion ends the event here with the empty event; an accepted one goes on to
        // the superclass's handling.
        if (!checkCriterion(currentRow, number, event.code)) {
            result = &EVTemptyEvent;
            return;
        }
    } else if (number == REPsortOkNumber && (event.code == REPsortEvConfirm || event.code == FLDevClick)) {
        // Saves while the window still exists, then closes it.
        save();
        if (windowObject)
            XWNDclose(windowObject, 0, 0);
        result = &EVTemptyEvent;
        return;
    }
    fldwindow::handleChildEvent(child, event, result);
}

bool repsortdialog::canClose(int flag, int option)
{
    // The superclass is asked first: if it refuses, nothing is saved and saved stays false, so
    // later edits are still written.
    if (!fldwindow::canClose(flag, option))
        return false;
    save();
    return true;
}

// ---- opening and finding

int REPopenSortDialog(repdesignwin& design, os::Win owner)
{
    (void)owner;
    sweep();
    if (repsortdialog* open = REPfindSortDialog(design)) {
        XWNDbringToFront(open->windowObject, 1, 0);
        return 0;
    }
    owned().push_back(std::make_unique<repsortdialog>(&design, false));
    repsortdialog* d = owned().back().get();
    d->setDefaults();
    // The right and bottom edges are inclusive, hence the - 1: a width of 560 ends at left + 559.
    qrect r{REPwindowLeft + 40, REPwindowTop + 40, REPwindowLeft + 40 + dialogWidth - 1,
            REPwindowTop + 40 + dialogHeight - 1};
    xwnd* o = XWNDcreateAt(new xwnd, d, &r, XWNDcaption | XWNDsysMenu, 0);
    // A null grid means that buildGrid was not reached, so a window without its grid counts as a
    // failure too.
    if (!o || !d->grid) {
        ERRreport("Repsort", __LINE__, false, REPerrDesignNoMemory);
        return REPerrDesignNoMemory;
    }
    str255 title;
    ERRgetText(REPtextSortDialogTitle, nullptr, title);
    XWNDsetTitle(o, title);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return 0;
}

repsortdialog* REPfindSortDialog(const repdesignwin& design)
{
    auto* d = static_cast<repsortdialog*>(design.sortDialog);
    // The design window's pointer is compared with the owned dialogs before it is followed, so one
    // to a freed dialog gives null.
    for (auto& own : owned())
        if (own.get() == d)
            return d->windowObject && XWNDisObject(d->windowObject) ? d : nullptr;
    return nullptr;
}

void REPcloseSortDialog(repdesignwin& design)
{
    repsortdialog* d = REPfindSortDialog(design);
    // The dialog keeps its own pointer to the design window, so it can still save after this link
    // is cut.
    design.sortDialog = nullptr;
    if (!d)
        return;
    // Closing saves what the dialog holds, as closing it by hand would.
    d->reloadDesign = false;
    XWNDclose(d->windowObject, 1, 0);
    sweep();
}
