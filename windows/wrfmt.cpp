// The window and report class format: construction, field numbering, field records and the
// changes of the field lists. See wrfmt.h.
#include "windows/wrfmt.h"

#include <map>
#include <utility>

#include "core/errors.h"
#include "core/texts.h"
#include "library/libfile.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "values/services.h"
#include "windows/wrtabpane.h"

namespace {

// Builds the format object over a window or report class record and keeps its field lists
// consistent while fields are added, deleted or exchanged. Each constructor passes through finish,
// which reports the base's error or lets initialise fill a record that was never set up. A field
// number goes through rowOf to a list and row, then through WRFMTselectField and WRFMTrecordInCell
// to the field's record, either live for change or from a one-record read cache. current_ is both
// the selected field and the loop variable of the field walks, so a routine that walks moves the
// caller's selection unless it saves it. Since numbers are positions, changes to the first list
// are followed by rewriting the numbers stored in other records.
int kindOf(bool report) { return report ? WRclassReport : WRclassWindow; }

// The field kind constants (their values are the kinds), and the text after which a component's
// name tells where it is documented.
constexpr int firstKindConst = 87, lastKindConst = 129;
constexpr int noDocMarkerText = 16726;

// The low and high halves of a container value.
int containerNumber(int32_t value) { return int(uint32_t(value) & 0xffff); }
// The shift is done unsigned, so a value with its top bit set still gives a pane of 0 to 65535 and
// not a negative one.
int containerPane(int32_t value) { return int(uint32_t(value) >> 16); }
// The number is masked so that it cannot spill into the pane half: number 5 in pane 2 gives 2 *
// 65536 + 5 = 131077, which the two functions above take apart again.
int32_t containerValue(int number, int pane) { return int32_t((uint32_t(pane) << 16) | (uint32_t(number) & 0xffff)); }

}  // namespace

wrfmt::wrfmt(tqappfile* library, int32_t number, bool report, int* error)
    : APPFMT(library, number, startError_), report_(report)
{
    finish(error, __LINE__);
}

wrfmt::wrfmt(const crb* source, tqappfile* context, bool report, int* error)
    : APPFMT(source, context, kindOf(report), startError_), report_(report)
{
    finish(error, __LINE__);
}

wrfmt::wrfmt(crb* record, bool owns, tqappfile* context, bool report, int* error)
    : APPFMT(record, owns, context, startError_), report_(report)
{
    finish(error, __LINE__);
}

// The read cache belongs to the format, so a record got for reading must not be used after the
// format is gone.
wrfmt::~wrfmt() { delete emptyRecord_; }

// The base's error, else the initialisation's, goes out or is fatal.
int wrfmt::finish(int* error, int line)
{
    // initialise works on the class record, so it is skipped when the base could not be built.
    int code = startError_ ? startError_ : initialise();
    if (error)
        *error = code;
    else if (code)
        ERRreport("WRFMT", line, true, code);
    return code;
}

int wrfmt::initialise()
{
    if (!hasRecord())
        return 0;
    crb* main = mainRecord();
    // Column WRmainInit doubles as the "already set up" mark. Any value but 0 ends here, so
    // opening an existing class neither changes nor saves it.
    if (!main || main->getLong(WRmainInit) != 0)
        return 0;
    if (report_) {
        main->setLong(WRmainInit, 2);
        WRFMTreportProps props;
        // The settings are read as a whole, three are changed and all are written back, so those
        // not named here keep what the record holds.
        WRFMTgetReportProperties(*this, props);
        props.col5 = 1;
        props.col7 = 1;
        props.col8 = 3500;
        WRFMTsetReportProperties(*this, props);
        setWindowFlag(WRflagReportNew, true);
    } else {
        main->setLong(WRmainInit, 1);
        // Only a class that lives in a library has a name to take as its title; a record built in
        // memory keeps the title it came with.
        if (library() && classNumber()) {
            str255 name;
            library()->getClassName(classNumber(), name);
            setTitleText(name);
        }
        if (crb* style = subRecord(WRmainStyle, true)) {
            // The bits are added with OR, so style bits that are already set stay.
            style->setLong(2, int32_t(uint32_t(style->getLong(2)) | 0x4003u));
            main->markChanged(WRmainStyle);
        }
        WRFMTsetWindowColour(*this, WRdefaultColour, false);
        WRFMTsetWindowColour(*this, WRdefaultColour, true);
        setMainLong(WRmainNibble, 0);
    }
    markSlotChanged(FMTslotProperties);
    // A library's class is written back at once, so that the next opening finds WRmainInit set. A
    // record without a library is only marked changed.
    if (library() && classNumber())
        saveClass(true);
    return 0;
}

// ---- lists and rows ----

qlist* wrfmt::fieldList(bool second, bool create)
{
    // A report has no second list. Refusing it here makes rowOf, and all that goes through it,
    // treat numbers above WRsecondBase as missing fields in a report.
    if (!hasRecord() || (second && report_))
        return nullptr;
    return slotList(second ? WRslotSecondList : WRslotFirstList, create);
}

int32_t wrfmt::firstListCount()
{
    qlist* list = fieldList(false, false);
    return list ? list->rowCount() : 0;
}

int32_t WRFMTsecondListCount(wrfmt& f)
{
    qlist* list = f.fieldList(true, false);
    return list ? list->rowCount() : 0;
}

int32_t WRFMTfieldCount(wrfmt& f) { return f.firstListCount() + WRFMTsecondListCount(f); }

// Splits a field number into list and row: 3 is row 3 of the first list, 16387 is row 3 of the
// second, and 0 and 16384 leave list null. When the list is there but too short the answer is
// false, yet list and row stay filled in; WRFMTselectField relies on that to grow the list to the
// row.
bool wrfmt::rowOf(int number, qlist*& list, int32_t& row, bool create)
{
    list = nullptr;
    row = 0;
    if (number >= 1 && number < WRsecondBase) {
        list = fieldList(false, create);
        row = number;
    } else if (number > WRsecondBase) {
        list = fieldList(true, create);
        row = number - WRsecondBase;
    }
    return list && row >= 1 && row <= list->rowCount();
}

bool wrfmt::fieldExists(int n)
{
    qlist* list = nullptr;
    int32_t row = 0;
    return rowOf(n, list, row, false);
}

void WRFMTsetCurrentField(wrfmt& f, int n) { f.current_ = f.fieldExists(n) ? n : 0; }

// Steps current_ to the next field. Start with current_ at 0 and call until false, which also
// leaves it at 0. The counts are read anew on each call. Window formats ignore selectedOnly.
bool WRFMTnextField(wrfmt& f, bool selectedOnly)
{
    int32_t first = f.firstListCount();
    int32_t second = WRFMTsecondListCount(f);
    if (f.report_) {
        qlist* list = f.fieldList(false, false);
        for (int32_t row = f.current_ + 1; list && row <= first; ++row)
            if (!selectedOnly || list->getRowFlag(row, 0)) {
                f.current_ = row;
                return true;
            }
        f.current_ = 0;
        return false;
    }
    // With two fields in the second list and three in the first, the walk goes 0, 16385, 16386, 1,
    // 2, 3, 0. An empty list is stepped over.
    int next = 0;
    if (f.current_ == 0)
        next = second > 0 ? WRsecondBase + 1 : first > 0 ? 1 : 0;
    else if (f.current_ > WRsecondBase)
        next = f.current_ - WRsecondBase < second ? f.current_ + 1 : first > 0 ? 1 : 0;
    else
        next = f.current_ < first ? f.current_ + 1 : 0;
    f.current_ = next;
    return next != 0;
}

bool WRFMTpreviousField(wrfmt& f, bool selectedOnly)
{
    int32_t first = f.firstListCount();
    int32_t second = WRFMTsecondListCount(f);
    if (f.report_) {
        qlist* list = f.fieldList(false, false);
        // From no current field the walk starts at the last row. From row 1 the start is row 0, so
        // the loop does not run and the walk ends.
        for (int32_t row = f.current_ == 0 ? first : f.current_ - 1; list && row >= 1; --row)
            if (!selectedOnly || list->getRowFlag(row, 0)) {
                f.current_ = row;
                return true;
            }
        f.current_ = 0;
        return false;
    }
    // The reverse of the window walk: the first list from its last row down to 1, then the second
    // list from its last row down to 16385, then 0.
    int lastSecond = second > 0 ? WRsecondBase + second : 0;
    int next = 0;
    if (f.current_ == 0)
        next = first > 0 ? first : lastSecond;
    else if (f.current_ > WRsecondBase)
        next = f.current_ > WRsecondBase + 1 ? f.current_ - 1 : 0;
    else
        next = f.current_ > 1 ? f.current_ - 1 : lastSecond;
    f.current_ = next;
    return next != 0;
}

// The selection is cleared first, so a failed search leaves no current field. A second-list number
// such as 16385 is not below WRfirstIdent and is therefore looked up as an ident, not as a
// position.
bool WRFMTselectFieldByNumberOrIdent(wrfmt& f, int32_t k)
{
    f.current_ = 0;
    if (k >= WRfirstIdent) {
        if (int32_t row = f.findFieldLine(k)) {
            f.current_ = row;
            return true;
        }
        if (int32_t row = f.report_ ? 0 : f.findSecondLine(k)) {
            f.current_ = WRsecondBase + row;
            return true;
        }
        return false;
    }
    // Report formats take idents only: a small number selects nothing there and the answer is
    // false.
    if (!f.report_ && k >= 1 && f.fieldExists(k))
        f.current_ = k;
    return f.current_ != 0;
}

// Only the first list is searched, and the first match in row order wins. Without a match there is
// no current field afterwards.
bool WRFMTselectFieldByName(wrfmt& f, const strxxx& name)
{
    f.current_ = 0;
    qlist* list = f.fieldList(false, false);
    for (int32_t row = 1; list && row <= list->rowCount(); ++row) {
        fldval* v = list->getColValRef(row, WRrowName, false);
        str255 rowName;
        if (v)
            v->getChar(rowName);
        if (rowName.length() == name.length() && rowName.compare(name, true) == 0) {
            f.current_ = row;
            return true;
        }
    }
    return false;
}

int32_t WRFMTcurrentFieldIdent(wrfmt& f)
{
    qlist* list = nullptr;
    int32_t row = 0;
    if (!f.rowOf(f.current_, list, row, false))
        return 0;
    fldval* v = list->getColValRef(row, WRrowIdent, false);
    return v ? v->getLong() : 0;
}

void WRFMTsetCurrentFieldIdent(wrfmt& f, int32_t k)
{
    qlist* list = nullptr;
    int32_t row = 0;
    // WRfirstIdent itself is refused too. A value out of range or a missing current field is
    // passed over silently, with nothing marked changed.
    if (k <= WRfirstIdent || !f.rowOf(f.current_, list, row, false))
        return;
    fldvalbuf v;
    v.setLong(k);
    list->putColValGrow(row, WRrowIdent, v, false);
    f.markChanged();
}

// Column 2 of the row, in either list.
void WRFMTcurrentFieldName(wrfmt& f, strxxx& out)
{
    // Cleared first, so the caller gets an empty name, not an old one, when there is no current
    // field or the row holds no name.
    out.set("", STRtagInternal);
    qlist* list = nullptr;
    int32_t row = 0;
    if (!f.rowOf(f.current_, list, row, false))
        return;
    if (fldval* v = list->getColValRef(row, WRrowName, false))
        v->getChar(out);
}

// The selection is a flag of the list row, not part of the field record, and this routine does not
// call markChanged for it.
void WRFMTsetFieldSelected(wrfmt& f, bool on)
{
    qlist* list = nullptr;
    int32_t row = 0;
    if (f.rowOf(f.current_, list, row, false))
        list->setRowFlag(row, on, 0);
}

bool WRFMTisFieldSelected(wrfmt& f)
{
    qlist* list = nullptr;
    int32_t row = 0;
    return f.rowOf(f.current_, list, row, false) && list->getRowFlag(row, 0);
}

// ---- field records ----

crb* WRFMTselectField(wrfmt& f, int number, bool forChange, bool extend, int* error)
{
    if (error)
        *error = 0;
    qlist* list = nullptr;
    int32_t row = 0;
    if (!f.rowOf(number, list, row, forChange || extend)) {
        // A list too short is grown only when asked; a failure to grow is reported, not hidden.
        if (!list || !extend || row < 1 || list->setRowCount(row, false) != 0 || row > list->rowCount()) {
            if (error)
                *error = WRerrNoMemory;
            if (forChange || extend)
                return nullptr;
            delete f.emptyRecord_;
            int e = 0;
            // A new empty record replaces the cached one each time, so values from the field read
            // before cannot show through. Pointers to the earlier cached record end here.
            f.emptyRecord_ = new crb(e);
            return f.emptyRecord_;
        }
    }
    // emptyRecord_ is handed over as the cache by reference, so an unpacked record replaces it and
    // the format frees it later.
    crb* record = WRFMTrecordInCell(*list, row, WRrowRecord, forChange, f.emptyRecord_);
    if (forChange && record)
        f.markChanged();
    return record;
}

crb* WRFMTrecordInCell(qlist& list, int32_t row, int column, bool forChange, crb*& cache)
{
    // The record is kept packed in the row; asking the cell for it unpacks it there.
    fldval* v = list.getColValRef(row, column, forChange);
    if (forChange) {
        // The live record in the row is returned and its column marked at once, before the caller
        // has written anything. Ask with forChange only when a change follows.
        crb* record = v ? v->getCrb(false) : nullptr;
        if (record)
            list.markChanged(column);
        return record;
    }
    // A row loaded for change holds its record; otherwise the packed record is unpacked into
    // the read cache, and nothing read there goes back.
    if (v && v->storage() == fvsCrb)
        if (crb* record = v->getCrb(false))
            return record;
    // There is one cached record. Reading a second packed field frees the first, so copy the
    // values needed before reading the next.
    delete cache;
    cache = crb::crbFromPackedValue(v);
    return cache;
}

crb* WRFMTcurrentFieldRecord(wrfmt& f) { return WRFMTselectField(f, f.current_, false, false); }

crb* WRFMTfieldRecordAt(wrfmt& f, bool forChange) { return WRFMTselectField(f, f.current_, forChange, false); }

// ---- adding and deleting ----

int WRFMTaddField(wrfmt& f, int kind, bool append, int top, int left, int height, int width, int32_t container)
{
    if (!f.hasRecord())
        return FMTerrNoRecord;
    f.markChanged();
    if (append)
        f.current_ = 0;
    int number = 0;
    qlist* list = nullptr;
    if (f.report_) {
        // A report takes kind 0, pictures, components and the kinds from WRkindFirstSecond up; the
        // other window kinds are refused before any row is made.
        if (kind != 0 && kind != WRkindPicture && kind != WRkindComponent && kind < WRkindFirstSecond)
            return WRerrNotAllowed;
        list = f.fieldList(false, true);
        if (!list)
            return WRerrNoMemory;
        if (list->rowCount() >= WRmaxReportRows)
            return WRerrReportFull;
        int32_t at = f.current_ >= 1 ? f.current_ : list->rowCount() + 1;
        int32_t row = 0;
        if (list->insertRow(at, nullptr, 0, &row) != 0)
            return WRerrNoMemory;
        number = row;
    } else {
        if (kind == WRkindDivider)
            return WRerrNotAllowed;
        bool second = kind >= WRkindFirstSecond;
        list = f.fieldList(second, true);
        if (!list)
            return WRerrNoMemory;
        if (list->rowCount() >= WRmaxWindowRows)
            return second ? WRerrSecondListFull : WRerrFirstListFull;
        // A position counts only within its own list. If the current field is in the other list,
        // the new one goes to the end.
        bool currentHere = second ? f.current_ > WRsecondBase : f.current_ >= 1 && f.current_ < WRsecondBase;
        int32_t at = !append && currentHere ? (second ? f.current_ - WRsecondBase : f.current_) : list->rowCount() + 1;
        int32_t row = 0;
        if (list->insertRow(at, nullptr, 0, &row) != 0)
            return WRerrNoMemory;
        number = second ? WRsecondBase + row : row;
        // Appending moves no row, and inserting in the second list leaves first-list numbers
        // alone, so only an insertion in the first list needs this pass.
        if (!second && !append) {
            // The fields behind moved up one: references to them follow.
            for (f.current_ = 0; WRFMTnextField(f, false);) {
                // The new row has no field record yet; its container is written further down.
                if (f.current_ == number)
                    continue;
                int32_t value = f.fieldLong(WRfldContainer);
                int c = containerNumber(value);
                // With a row inserted at 3, a reference to container 3 becomes 4 and one to 5
                // becomes 6, while 2 stays; the pane half is kept. Records are read first and
                // loaded for change only when their number moves.
                if (c >= number && c != 0)
                    WRFMTselectField(f, f.current_, true, false)->setLong(WRfldContainer,
                                                                containerValue(c + 1, containerPane(value)));
            }
            if (containerNumber(container) > number)
                container = containerValue(containerNumber(container) + 1, containerPane(container));
        }
    }
    // Must come before WRFMTfieldRecordAt and WRFMTfieldDataClass below, which work on the current
    // field. The walk above has also left current_ at 0.
    f.current_ = number;

    crb* main = f.mainRecord();
    // The counter only goes up here and deleting a field does not lower it, so idents are not
    // handed out again. A class with no ident yet counts 0, then 1, and gets 1001.
    int32_t ident = main->getLong(WRmainLastIdent) + 1;
    if (ident < WRfirstIdent)
        ident += WRfirstIdent;
    main->setLong(WRmainLastIdent, ident);
    main->markChanged(WRmainLastIdent);
    f.markSlotChanged(FMTslotProperties);
    f.setLineLong(number, ident);

    crb* record = WRFMTfieldRecordAt(f, true);
    if (!record)
        return WRerrNoMemory;
    // A size of 0 would leave nothing to see, so it becomes 16. A WRkindTwoPoint field keeps 0 in
    // either direction.
    if (kind != WRkindTwoPoint) {
        height = height ? height : 16;
        width = width ? width : 16;
    }
    record->setLong(2, kind);
    record->setLong(WRfldTop, top);
    record->setLong(WRfldLeft, left);
    record->setLong(WRfldHeight, height);
    record->setLong(WRfldWidth, width);
    record->setLong(WRfldContainer, container);
    // Bits are added to what the record holds, here and in WRfldFlags below, so any already set
    // stay.
    record->setLong(WRfldFlags2, int32_t(uint32_t(record->getLong(WRfldFlags2)) | 0x10u));
    uint32_t flags = uint32_t(record->getLong(WRfldFlags));
    if (f.report_) {
        if (kind != 0 && kind != WRkindFirstSecond && kind != 74 && kind != WRkindDivider && kind != WRkindSpecial)
            flags |= 0x4000000u;
    } else {
        flags |= 0x480u;
        // A push button is active whether its window enters data or not, as one placed in a
        // design window is.
        if (kind == WRkindPushButton)
            flags |= WRpushActiveBits;
    }
    record->setLong(WRfldFlags, int32_t(flags));
    // The data class follows from the kind, so the kind had to be stored first. A window field of
    // class 1 with flags 0x480 ends with 0x484; pictures are left out.
    if (WRFMTfieldDataClass(f) == 1 && kind != WRkindPicture)
        record->setLong(WRfldFlags, int32_t(flags | 0x4u));
    if (f.report_ && kind == WRkindDivider) {
        // A divider overrides the size passed in. The width is 30 inches in pixels: at 96 pixels
        // per inch, (96 * 30000 + 500) / 1000 = 2880.
        record->setLong(WRfldSection, 13);
        record->setLong(WRfldHeight, -1);
        record->setLong(WRfldWidth, (WRFMTscreenPpi() * 30000 + 500) / 1000);
    }
    return 0;
}

// Deletes the current field and leaves none current. Fields inside a deleted container are kept
// and lose their container. Without a current field only the change mark is set.
void WRFMTdeleteField(wrfmt& f)
{
    f.markChanged();
    qlist* list = nullptr;
    int32_t row = 0;
    if (!f.rowOf(f.current_, list, row, false))
        return;
    int deleted = f.current_;
    list->deleteRow(row);
    f.current_ = 0;
    // The panes' shared lists name records by their line: the lines after the deleted one move up.
    const bool second = deleted >= WRsecondBase;
    // The count is taken after the row is gone, so base + left + 1 is the old last number.
    // Deleting 2 of five fields maps 2 to 0, 3 to 2, 4 to 3 and 5 to 4, where 0 stands for the
    // removed line.
    const int32_t base = second ? WRsecondBase : 0, left = second ? WRFMTsecondListCount(f) : f.firstListCount();
    std::map<int32_t, int32_t> moved{{deleted, 0}};
    for (int32_t n = deleted + 1; n <= base + left + 1; ++n)
        moved[n] = n - 1;
    WRTPANEremapSharedLines(f, moved);
    f.current_ = 0;
    // First-list numbers did not move, so the container references stay as they are.
    if (second)
        return;
    // The row is already deleted, so the walk meets fields under their new numbers while their
    // container values still hold the old ones. That is why c is compared with the old number.
    while (WRFMTnextField(f, false)) {
        int32_t value = f.fieldLong(WRfldContainer);
        int c = containerNumber(value);
        if (c > deleted)
            WRFMTselectField(f, f.current_, true, false)->setLong(WRfldContainer, containerValue(c - 1, containerPane(value)));
        else if (c == deleted)
            WRFMTselectField(f, f.current_, true, false)->setLong(WRfldContainer, 0);
    }
}

void WRFMTswapContainerNumbers(wrfmt& f, int a, int b)
{
    // The walk uses current_ and ends with 0, so the caller's field is put back afterwards.
    int saved = f.current_;
    for (f.current_ = 0; WRFMTnextField(f, false);) {
        int32_t value = f.fieldLong(WRfldContainer);
        int c = containerNumber(value);
        if (c != a && c != b)
            continue;
        WRFMTselectField(f, f.current_, true, false)->setLong(WRfldContainer, containerValue(c == a ? b : a, containerPane(value)));
    }
    f.current_ = saved;
}

// The three steps belong together: the rows trade places, then the container numbers, then the
// panes' shared lines. Leaving one out would make a stored number point to the other field. This
// routine does not move current_ along, since it is a position.
bool wrfmt::exchangeFields(int a, int b)
{
    if (report_ || a < 1 || b < 1 || a >= WRsecondBase || b >= WRsecondBase || !fieldExists(a) || !fieldExists(b))
        return false;
    if (a == b)
        return true;
    qlist* list = fieldList(false, false);
    list->unloadRow();
    list->exchangeRows(a, b);
    WRFMTswapContainerNumbers(*this, a, b);
    WRTPANEremapSharedLines(*this, {{a, b}, {b, a}});
    markSlotChanged(WRslotFirstList);
    return true;
}

// ---- the name stem of a field ----

void wrfmt::lineNameStem(int lineRef, strxxx& out) { WRFMTlineDisplayName(*this, lineRef, out); }

void WRFMTlineDisplayName(wrfmt& f, int n, strxxx& out)
{
    // The call is qualified on purpose. lineNameStem is virtual and its override calls this
    // function, so a plain call would recurse without end.
    f.APPFMT::lineNameStem(n, out);
    const int saved = f.current_;
    f.current_ = f.fieldExists(n) ? n : 0;
    str255 kindName;
    if (f.current_) {
        const int kind = f.fieldKind();
        // Component fields take the component's own name, which says more than the kind. The other
        // kinds take the name of the constant whose value is the kind.
        if (kind == WRkindComponent || kind == WRkindSecondComponent) {
            std::string name = f.fieldColumnBytes(WRfldComponentName);
            str255 marker;
            RESloadString(noDocMarkerText, marker);
            // If the marker text is empty, the name stays whole; otherwise a cut at a lone space
            // would shorten every name of several words.
            if (marker.length() > 0) {
                const std::string cut = " " + std::string(marker.cstring(STRtagInternal), size_t(marker.length()));
                if (size_t at = name.find(cut); at != std::string::npos)
                    name.resize(at);
            }
            kindName.set(name.data(), int(name.size()), STRtagInternal);
        } else {
            fldvalbuf constant;
            constant.setConstOrLong(firstKindConst, lastKindConst, kind);
            constant.getChar(kindName);
        }
    }
    f.current_ = saved;
    // A missing field or an unnamed kind leaves the plain class stem, without a trailing
    // underscore.
    if (kindName.isEmpty())
        return;
    // The same identifier rule as the class name's.
    APPFMTmakeIdentifier(kindName);
    out.concat('_', STRtagInternal);
    out.concat(kindName);
}

// ---- the remote form class format ----

WRFMTremote::WRFMTremote(tqappfile* library, int32_t number, int* error) : wrfmt(library, number, false, error)
{
    stampKind();
}

WRFMTremote::WRFMTremote(const crb* source, tqappfile* context, int* error) : wrfmt(source, context, false, error)
{
    stampKind();
}

WRFMTremote::WRFMTremote(crb* record, bool owns, tqappfile* context, int* error)
    : wrfmt(record, owns, context, false, error)
{
    stampKind();
}

bool wrfmt::isRemoteForm()
{
    int error = 0;
    // Opened without creating the slot, so asking does not alter the record; a missing or null
    // kind answers false.
    fldval* v = hasRecord() ? getSlot(FMTslotKind, false, error) : nullptr;
    return v && !v->isNull() && v->getLong() == WRclassRemote;
}

// Runs after the wrfmt constructor, including any saveClass of its set-up, so the stamp is marked
// changed and waits for a later save. Without a record nothing is stamped.
void WRFMTremote::stampKind()
{
    int error = 0;
    if (fldval* v = hasRecord() ? getSlot(FMTslotKind, true, error) : nullptr) {
        v->setLong(WRclassRemote);
        markSlotChanged(FMTslotKind);
    }
}

namespace {

template <class F, class... Args>
APPFMT* madeFormat(int& error, Args&&... args)
{
    error = 0;
    // The error address goes in as the last constructor argument, so a failure comes back here
    // instead of being fatal, and the half-made format is deleted.
    auto* f = new F(std::forward<Args>(args)..., &error);
    if (!error)
        return f;
    delete f;
    return nullptr;
}

}  // namespace

// A record wins over a number when both are given. It is passed with owns false, and without
// either a null source makes a new class. The caller owns the returned format.
APPFMT* WRFMTnewFormat(int kind, tqappfile* library, int32_t number, crb* record, int& error)
{
    error = 0;
    if (kind == WRclassRemote) {
        if (record)
            return madeFormat<WRFMTremote>(error, record, false, library);
        if (number)
            return madeFormat<WRFMTremote>(error, library, number);
        return madeFormat<WRFMTremote>(error, static_cast<const crb*>(nullptr), library);
    }
    if (kind != WRclassWindow && kind != WRclassReport)
        return nullptr;
    bool report = kind == WRclassReport;
    if (record)
        return madeFormat<wrfmt>(error, record, false, library, report);
    if (number)
        return madeFormat<wrfmt>(error, library, number, report);
    return madeFormat<wrfmt>(error, static_cast<const crb*>(nullptr), library, report);
}
