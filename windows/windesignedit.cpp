// windows/windesignedit: copying, pasting, deleting and adding the fields of a design window's
// class, and the renumbering that keeps the records' container references right.
#include "windows/windesignedit.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/clipboard.h"
#include "core/memory.h"
#include "os/clock.h"
#include "platform/gdicolours.h"
#include "fields/bobj.h"
#include "fields/container.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "exec/methodcopy.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "os/scrollbar.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "windows/fieldmake.h"
#include "windows/messageboxes.h"
#include "windows/services.h"
#include "windows/windesign.h"
#include "windows/windesigndrop.h"
#include "windows/windesignhandles.h"
#include "windows/windesignsel.h"
#include "windows/wrfmt.h"
#include "windows/wrtabpane.h"

namespace {

constexpr int32_t lineKind = WRkindTwoPoint;
// The column of a headed list's settings record that holds its flags, and the flags it starts with.
constexpr int headedListFlags = 3;
constexpr int32_t headedListDefaultFlags = 0x01 | 0x02 | 0x04;
// The column of a table's settings record that holds its flags, and the flag by which its rows
// stand their row height apart.
constexpr int tableFlags = 21;
constexpr int32_t tableRowsSizable = 0x04;
constexpr uint32_t defaultColour = 0x80000031;
// A flash frames the client area four times, 100 ms apart; the frame lies 2 pixels in.
constexpr int flashTimes = 4, flashInset = 2;
constexpr uint32_t flashMs = 100;

int32_t containerOf(int32_t value) { return value & 0xFFFF; }
int32_t withContainer(int32_t value, int32_t number) { return int32_t((uint32_t(value) & 0xFFFF0000u) | (uint32_t(number) & 0xFFFFu)); }

std::unique_ptr<wrfmt> formatOf(fldwindesign& w)
{
    if (!CLASSREF::exists(w.cls))
        return nullptr;
    int error = 0;
    std::unique_ptr<wrfmt> f;
    if (w.isRemoteFormDesign())
        f = std::make_unique<WRFMTremote>(w.cls.library, w.cls.number, &error);
    else
        f = std::make_unique<wrfmt>(w.cls.library, w.cls.number, false, &error);
    return error || !f->hasRecord() ? nullptr : std::move(f);
}

// The record number of a live field of the class's own, else 0.
bool isInside(fldbasic* f, fldbasic* ancestor)
{
    for (fldbasic* at = f ? f->parent : nullptr; at; at = at->parent)
        if (at == ancestor)
            return true;
    return false;
}

int32_t ownNumber(fldbasic* f)
{
    return f && f->isClassField() && f->classLevel() == 0 ? int32_t(f->classWord & 0xFFFF) : 0;
}

// Every number of the first list (with the numbers of the second from 16385) of the format.
std::vector<int32_t> allNumbers(wrfmt& format)
{
    std::vector<int32_t> out;
    for (int32_t n = 1; n <= format.firstListCount(); ++n)
        out.push_back(n);
    for (int32_t n = 1; n <= WRFMTsecondListCount(format); ++n)
        out.push_back(WRsecondBase + n);
    return out;
}

// The stored rectangle of the current record in pixels (inclusive edges).
qrect storedRect(wrfmt& format)
{
    const int32_t left = format.fieldLong(WRfldLeft), top = format.fieldLong(WRfldTop);
    if (format.fieldKind() == lineKind)
        return qrect{left, top, format.fieldLong(WRfldWidth), format.fieldLong(WRfldHeight)};
    return qrect{left, top, left + std::max(format.fieldLong(WRfldWidth), 1) - 1,
                 top + std::max(format.fieldLong(WRfldHeight), 1) - 1};
}

void moveRecord(wrfmt& format, int32_t n, qpoint by)
{
    WRFMTsetCurrentField(format, n);
    if (!by.x && !by.y)
        return;
    format.setFieldLong(WRfldLeft, format.fieldLong(WRfldLeft) + by.x);
    format.setFieldLong(WRfldTop, format.fieldLong(WRfldTop) + by.y);
    // A line keeps its other end as a coordinate too.
    if (format.fieldKind() == lineKind) {
        format.setFieldLong(WRfldWidth, format.fieldLong(WRfldWidth) + by.x);
        format.setFieldLong(WRfldHeight, format.fieldLong(WRfldHeight) + by.y);
    }
}

// The own records the selection copies: the selected ones and every record inside one of them.
std::set<int32_t> copiedNumbers(fldwindesign& w, wrfmt& format)
{
    std::set<int32_t> picked;
    fldbasic* at = nullptr;
    while (FLDnextInTree(&w, at, true, false))
        if (FLDMODisSelected(at) && FLDMODisEditable(at))
            if (int32_t n = ownNumber(at))
                picked.insert(n);
    for (bool grew = true; grew;) {
        grew = false;
        for (int32_t n = 1; n <= format.firstListCount(); ++n) {
            WRFMTsetCurrentField(format, n);
            const int32_t c = containerOf(format.fieldLong(WRfldContainer));
            if (c && picked.count(c) && !picked.count(n))
                grew = picked.insert(n).second;
        }
    }
    return picked;
}

std::string nameOf(wrfmt& format, int32_t n)
{
    str255 name;
    format.getLineName(n, name);
    return std::string(name.cstring(STRtagInternal), size_t(name.length()));
}

bool nameTaken(wrfmt& format, const std::string& name, int32_t except)
{
    if (name.empty())
        return false;
    for (int32_t n : allNumbers(format)) {
        if (n == except)
            continue;
        const std::string other = nameOf(format, n);
        if (other.size() == name.size() &&
            std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return true;
    }
    return false;
}

// A pasted field whose name the class uses already gets its ident after the name, then a count.
void makeNameUnique(wrfmt& format, int32_t n)
{
    const std::string name = nameOf(format, n);
    if (!nameTaken(format, name, n))
        return;
    std::string base = name + "_" + std::to_string(format.getLineLong(n));
    std::string candidate = base;
    for (int i = 2; nameTaken(format, candidate, n); ++i)
        candidate = base + "_" + std::to_string(i);
    format.setLineText(n, str255(candidate.c_str(), STRtagInternal));
}

// Appends the row of a copy's field to the class's list of the same kind with a new ident: the new
// field number, 0 on failure.
int32_t appendRow(wrfmt& format, wrfmt& copy, int32_t from)
{
    WRFMTsetCurrentField(copy, from);
    const int kind = copy.fieldKind();
    WRFMTsetCurrentField(format, 0);
    if (WRFMTaddField(format, kind, true, 0, 0, 0, 0, 0) != 0)
        return 0;
    const int32_t to = format.currentField();
    const int32_t ident = format.getLineLong(to);
    qlist* target = format.lineListAt(to, true);
    qlist* source = copy.lineListAt(from, false);
    int32_t toRow = 0, fromRow = 0;
    int slot = 0;
    APPFMT::lineRefToRow(to, toRow, slot);
    APPFMT::lineRefToRow(from, fromRow, slot);
    if (!target || !source || target->copyRow(toRow, *source, fromRow) != 0)
        return 0;
    format.markSlotChanged(to >= WRsecondBase ? WRslotSecondList : WRslotFirstList);
    // The row keeps everything of the copied field but its identity.
    format.setLineLong(to, ident);
    WRFMTsetCurrentField(format, to);
    return to;
}

// The method editors and the class's instances hear that the class's lines changed.
void classChanged(fldwindesign& w) { APPFMTbroadcastClassChange(w.cls.library, w.cls.number); }

// The live fields follow the class: built again, and the fields of the idents selected.
void rebuildAndSelect(fldwindesign& w, const std::vector<int32_t>& idents)
{
    w.broadcast(WINdesignNoteClassChanged, reinterpret_cast<intptr_t>(w.cls.library), intptr_t(w.cls.number));
    auto format = formatOf(w);
    if (!format || idents.empty())
        return;
    bool first = true;
    for (int32_t ident : idents) {
        if (!WRFMTselectFieldByNumberOrIdent(*format, ident))
            continue;
        fldbasic* f = WINSTfieldOfRecord(w, format->currentField());
        if (!f)
            continue;
        if (first)
            FLDMODselectAll(&w, &w, false, false);
        FLDMODsetSelection(f, true, !first, f->updateFlags & FLDuInherited, true);
        first = false;
    }
    FLDMODupdateWindow(&w);
}

std::vector<int32_t> identsOf(wrfmt& format, const std::vector<int32_t>& numbers)
{
    std::vector<int32_t> out;
    for (int32_t n : numbers)
        out.push_back(format.getLineLong(n));
    return out;
}

}  // namespace

// ---- copying

bool WINSTcopyBounds(WINScopyRecord& copy, qrect& out)
{
    if (!copy.format)
        return false;
    wrfmt& f = *copy.format;
    bool any = false;
    for (int32_t n : allNumbers(f)) {
        WRFMTsetCurrentField(f, n);
        if (containerOf(f.fieldLong(WRfldContainer)))
            continue;
        qrect r = storedRect(f);
        if (r.right < r.left)
            std::swap(r.left, r.right);
        if (r.bottom < r.top)
            std::swap(r.top, r.bottom);
        out = any ? qrect{std::min(out.left, r.left), std::min(out.top, r.top), std::max(out.right, r.right),
                          std::max(out.bottom, r.bottom)}
                  : r;
        any = true;
    }
    return any;
}

bool WINSTcopyFields(fldwindesign& w, WINScopyRecord& out, bool write)
{
    auto format = formatOf(w);
    if (!format)
        return false;
    w.writeBack(false);
    const std::set<int32_t> picked = copiedNumbers(w, *format);
    int error = 0;
    std::unique_ptr<wrfmt> copy;
    if (w.isRemoteFormDesign())
        copy = std::make_unique<WRFMTremote>(format->record(), w.cls.library, &error);
    else
        copy = std::make_unique<wrfmt>(format->record(), w.cls.library, false, &error);
    if (error || !copy->hasRecord())
        return false;
    // Only the copied fields stay, from the last record down so that the numbers before stay right.
    std::vector<int32_t> numbers = allNumbers(*copy);
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it)
        if (*it >= WRsecondBase || !picked.count(*it)) {
            WRFMTsetCurrentField(*copy, *it);
            WRFMTdeleteField(*copy);
        }
    WINScopyRecord made;
    made.library = w.cls.library;
    made.kind = w.isRemoteFormDesign() ? WRclassRemote : WRclassWindow;
    made.format = std::move(copy);
    qrect bounds;
    if (WINSTcopyBounds(made, bounds))
        for (int32_t n : allNumbers(*made.format)) {
            WRFMTsetCurrentField(*made.format, n);
            if (!containerOf(made.format->fieldLong(WRfldContainer)))
                moveRecord(*made.format, n, qpoint{-bounds.left, -bounds.top});
        }
    if (write) {
        // The copy must read back as a class record before anyone takes it.
        const unsigned char* data = nullptr;
        int32_t length = 0;
        made.format->packedData(data, length);
        if (!data || length <= 0)
            return false;
    }
    out = std::move(made);
    return true;
}

int WINSTcopy(fldwindesign& w)
{
    if (!FLDMODfirstSelected(&w))
        return 0;
    WINScopyRecord copy;
    if (!WINSTcopyFields(w, copy, true))
        return WRerrNoMemory;
    const unsigned char* data = nullptr;
    int32_t length = 0;
    copy.format->packedData(data, length);
    return CLIPputData(copy.kind == WRclassRemote ? WINSTclipRemote : WINSTclipWindow, data, length, true);
}

int WINSTcut(fldwindesign& w)
{
    if (int error = WINSTcopy(w))
        return error;
    WINSTdeleteSelection(w);
    return 0;
}

// ---- deleting

bool WINSTdeleteFieldRecord(fldwindesign& w, int32_t number)
{
    auto format = formatOf(w);
    if (!format || number <= 0 || !format->fieldExists(number))
        return false;
    w.writeBack(false);
    WRFMTsetCurrentField(*format, number);
    WRFMTdeleteField(*format);
    format.reset();
    classChanged(w);
    rebuildAndSelect(w, {});
    return true;
}

bool WINSTremovePaneTab(fldwindesign& w, int32_t number, int n)
{
    auto format = formatOf(w);
    if (!format || number <= 0 || !format->fieldExists(number))
        return false;
    w.writeBack(false);
    WRFMTsetCurrentField(*format, number);
    const int32_t ident = format->getLineLong(number);
    if (!WRTPANEremoveTab(*format, n))
        return false;
    format.reset();
    classChanged(w);
    rebuildAndSelect(w, {ident});
    return true;
}

bool WINSTsetPaneShared(fldwindesign& w, int32_t number, const std::vector<int32_t>& lines, bool shared)
{
    auto format = formatOf(w);
    if (!format || number <= 0 || !format->fieldExists(number))
        return false;
    w.writeBack(false);
    std::vector<int32_t> idents;
    for (int32_t line : lines)
        if (format->fieldExists(line))
            idents.push_back(format->getLineLong(line));
    WRFMTsetCurrentField(*format, number);
    for (int32_t line : lines)
        if (!WRTPANEsetShared(*format, line, shared))
            return false;
    format.reset();
    classChanged(w);
    rebuildAndSelect(w, idents);
    return true;
}

void WINSTdeleteSelection(fldwindesign& w)
{
    fldbasic* first = FLDMODfirstSelected(&w);
    if (!first)
        return;
    w.writeBack(false);
    auto format = formatOf(w);
    if (!format)
        return;
    // The field to select afterwards: the next unselected one in tree order, else the nearest before.
    std::vector<fldbasic*> order;
    for (fldbasic* at = nullptr; FLDnextInTree(&w, at, true, false);)
        if (at->isClassField())
            order.push_back(at);
    const auto from = std::find(order.begin(), order.end(), first);
    int32_t keepIdent = 0;
    auto pick = [&](fldbasic* f) {
        if (!keepIdent && !FLDMODisSelected(f) && ownNumber(f) && !isInside(f, first))
            keepIdent = format->getLineLong(ownNumber(f));
    };
    for (auto it = from; it != order.end(); ++it)
        pick(*it);
    for (auto it = std::make_reverse_iterator(from); it != order.rend() && !keepIdent; ++it)
        pick(*it);
    // The class as it was is kept, so that the deletion can be undone.
    const unsigned char* data = nullptr;
    int32_t length = 0;
    format->packedData(data, length);
    if (data && length > 0)
        w.savedClass.assign(reinterpret_cast<const char*>(data), size_t(length));
    FLDdesignChange change;
    change.kind = WINSTundoDeletion;
    w.recordDesignChange(change);
    const std::set<int32_t> picked = copiedNumbers(w, *format);
    for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
        WRFMTsetCurrentField(*format, *it);
        if (format->currentField() == *it)
            WRFMTdeleteField(*format);
    }
    format.reset();
    classChanged(w);
    rebuildAndSelect(w, keepIdent ? std::vector<int32_t>{keepIdent} : std::vector<int32_t>{});
    w.writeBack(false);
}

// ---- pasting

namespace {

// A class record made of packed bytes, read as a report class or not.
std::unique_ptr<wrfmt> recordOf(const handle& h, tqappfile* library, bool report)
{
    int error = 0;
    auto* record = new crb(error);
    if (error) {
        delete record;
        return nullptr;
    }
    record->setRowBytes(reinterpret_cast<const unsigned char*>(h.data()), h.length());
    auto format = std::make_unique<wrfmt>(record, true, library, report, &error);
    return error || !format->hasRecord() ? nullptr : std::move(format);
}

}  // namespace

int WINSTreadClipboard(fldwindesign& w, WINScopyRecord& out)
{
    // The program's class data of every kind travels under one clipboard format: the record's own
    // kind tells window, report and remote form data apart.
    handle h;
    if ((CLIPget(WINSTclipWindow, h) != 0 && CLIPget(WINSTclipReport, h) != 0 && CLIPget(WINSTclipRemote, h) != 0) ||
        h.length() <= 0)
        return 1;
    std::unique_ptr<wrfmt> format = recordOf(h, w.cls.library, false);
    const int kind = format ? format->getClassKind() : 0;
    if (kind != WRclassWindow && kind != WRclassReport && kind != WRclassRemote)
        return 1;
    if (kind == WRclassWindow && w.isRemoteFormDesign())
        return WINSTtextNoWindowIntoForm;
    if (kind == WRclassRemote && !w.isRemoteFormDesign())
        return WINSTtextNoFormIntoWindow;
    if (kind == WRclassReport)
        format = recordOf(h, w.cls.library, true);
    if (!format)
        return 1;
    out.library = w.cls.library;
    out.kind = kind;
    out.format = std::move(format);
    return 0;
}

namespace {

// A pasted top-level field that names a window component place the window has already loses it.
void dropTakenPlace(wrfmt& format, int32_t n)
{
    WRFMTsetCurrentField(format, n);
    const int32_t place = format.fieldLong(WRfldFloating);
    if (place <= 15 || containerOf(format.fieldLong(WRfldContainer)))
        return;
    for (int32_t other : allNumbers(format)) {
        if (other == n)
            continue;
        WRFMTsetCurrentField(format, other);
        if (format.fieldLong(WRfldFloating) == place && !containerOf(format.fieldLong(WRfldContainer))) {
            WRFMTsetCurrentField(format, n);
            format.setFieldLong(WRfldFloating, 0);
            return;
        }
    }
}

// A field copied from a report: its left, width and height from report units to pixels (its top
// is kept in pixels by the report's copy).
void fromReportUnits(wrfmt& format, int32_t n)
{
    WRFMTsetCurrentField(format, n);
    const int32_t ppi = WRFMTscreenPpi();
    auto x = [&](int32_t v) { return int32_t((int64_t(v) * ppi + 500) / 1000); };
    format.setFieldLong(WRfldLeft, x(format.fieldLong(WRfldLeft)));
    format.setFieldLong(WRfldWidth, x(format.fieldLong(WRfldWidth)));
    format.setFieldLong(WRfldHeight, int32_t((int64_t(format.fieldLong(WRfldHeight)) * ppi + 36) / 72));
}

// The copy's variables go into the class under their names and the copy's references are
// renumbered to match, so that a pasted field shows and calculates with the variables it named,
// whatever numbers the class gives them. The copy's own class methods are emptied first: only
// what the copied fields use comes along.
void mergeCopiedVariables(wrfmt& into, tqappfile* intoLibrary, wrfmt& copy, tqappfile* copyLibrary)
{
    int error = 0;
    INSTFMT source(copy.record(), false, copyLibrary, error);
    if (error || !source.hasRecord())
        return;
    for (int m = source.getMethodCount(0) - 1; m >= 0; --m)
        source.clearMethod(0, m);
    INSTFMTremoveUnusedVariables(source, true, false, true, true);
    INSTFMT target(into.record(), false, intoLibrary, error);
    if (error || !target.hasRecord())
        return;
    INSTFMTmergeVariablesInto(target, source, false, false, nullptr);
}

}  // namespace

int WINSTpasteFields(fldwindesign& w, WINScopyRecord& copy, qpoint placement, int32_t container, bool check,
                     std::vector<int32_t>* pasted)
{
    if (!copy.format)
        return 1;
    if (check) {
        const unsigned char* data = nullptr;
        int32_t length = 0;
        copy.format->packedData(data, length);
        if (!data || length <= 0)
            return 1;
    }
    auto format = formatOf(w);
    if (!format)
        return WRerrNoMemory;
    wrfmt& from = *copy.format;
    const bool fromReport = copy.kind == WRclassReport;
    mergeCopiedVariables(*format, w.cls.library, from, copy.library);
    std::map<int32_t, int32_t> renumbered;  // copy number -> class number
    // The second list first, then the first; each field at the end of its list with a new ident.
    std::vector<int32_t> order;
    for (int32_t n = 1; n <= WRFMTsecondListCount(from); ++n)
        order.push_back(WRsecondBase + n);
    for (int32_t n = 1; n <= from.firstListCount(); ++n)
        order.push_back(n);
    for (int32_t n : order) {
        WRFMTsetCurrentField(from, n);
        // A report's section dividers and special fields have no place in a window.
        if (fromReport && (from.fieldKind() == WRkindDivider || from.fieldKind() == WRkindSpecial))
            continue;
        const int32_t to = appendRow(*format, from, n);
        if (!to)
            return WRerrFirstListFull;
        renumbered[n] = to;
        if (fromReport)
            fromReportUnits(*format, to);
    }
    for (auto [was, now] : renumbered) {
        WRFMTsetCurrentField(*format, now);
        const int32_t value = format->fieldLong(WRfldContainer);
        const int32_t c = containerOf(value);
        if (c) {
            auto it = renumbered.find(c);
            format->setFieldLong(WRfldContainer, it != renumbered.end() ? withContainer(value, it->second) : container);
        } else {
            format->setFieldLong(WRfldContainer, container);
            moveRecord(*format, now, placement);
            dropTakenPlace(*format, now);
        }
        makeNameUnique(*format, now);
        if (pasted)
            pasted->push_back(now);
    }
    std::vector<int32_t> made;
    for (auto [was, now] : renumbered)
        made.push_back(now);
    // A pasted pane's shared list named the copy's lines; a line that was not pasted leaves it.
    std::map<int32_t, int32_t> copyLines;
    for (int32_t n : order)
        copyLines[n] = renumbered.count(n) ? renumbered[n] : 0;
    WRTPANEremapSharedLines(*format, copyLines, &made);
    FLDMODrenumberGroups(*format, made);
    return 0;
}

namespace {

// The area a paste is centred in: the selected container's client area, else the window's visible
// client area (in the window's scrolled coordinates).
int32_t pasteTarget(fldwindesign& w, qrect& area)
{
    area = qrect{0, 0, 0, 0};
    fldbasic* one = FLDMODcountSelected(&w) == 1 ? FLDMODfirstSelected(&w) : nullptr;
    // A field that cannot hold fields is no target: the paste goes into the window beside it.
    if (one && !dynamic_cast<fldcontainer*>(one))
        one = nullptr;
    if (one && ownNumber(one)) {
        qrect r;
        FLDgetRectInParent(one, r);
        area = qrect{0, 0, r.right - r.left, r.bottom - r.top};
        return ownNumber(one);
    }
    if (os::Win win = FLDgetHwnd(&w)) {
        WNDgetClientRect(win, &area);
        const int32_t dx = os::scrollGetPos(win, os::bar::horz) * w.hUnit;
        const int32_t dy = os::scrollGetPos(win, os::bar::vert) * w.vUnit;
        area = qrect{dx, dy, dx + area.right - area.left - 1, dy + area.bottom - area.top - 1};
    }
    return 0;
}

int pastePicture(fldwindesign& w)
{
    handle h;
    if (CLIPget(WINSTclipPicture, h) != 0 || h.length() <= 0)
        return 1;
    qrect area;
    WINSTdropRecord drop;
    drop.container = pasteTarget(w, area);
    drop.rect = area;
    drop.sized = true;
    const int32_t n = WINSTaddField(w, WINSTpictureKind, drop);
    if (!n)
        return 1;
    if (auto format = formatOf(w)) {
        fldval picture, result;
        picture.setData(fftPicture, h.data(), h.length(), 0);
        format->fieldAttribute(n, WINSTpictureData, 9, 0, &picture, result);
    }
    WINSTflashRect(w.frame());
    return 0;
}

}  // namespace

int WINSTpaste(fldwindesign& w)
{
    if (CLIPhasData(WINSTclipPicture) && !CLIPhasData(WINSTclipWindow) && !CLIPhasData(WINSTclipRemote) &&
        !CLIPhasData(WINSTclipReport))
        return pastePicture(w);
    WINScopyRecord copy;
    if (int refused = WINSTreadClipboard(w, copy)) {
        if (refused == WINSTtextNoWindowIntoForm || refused == WINSTtextNoFormIntoWindow)
            MSGshowBox(MSGkindOk, refused, nullptr, true, true, false);
        return refused;
    }
    w.writeBack(false);
    qrect bounds, area;
    if (!WINSTcopyBounds(copy, bounds))
        return 1;
    if (copy.kind == WRclassReport) {
        const int32_t ppi = WRFMTscreenPpi();
        bounds.right = bounds.left + int32_t((int64_t(bounds.right - bounds.left + 1) * ppi + 500) / 1000) - 1;
        bounds.left = int32_t((int64_t(bounds.left) * ppi + 500) / 1000);
    }
    const int32_t container = pasteTarget(w, area);
    const int32_t width = bounds.right - bounds.left + 1, height = bounds.bottom - bounds.top + 1;
    const qpoint offset{area.left + std::max(0, (area.right - area.left + 1 - width) / 2) - bounds.left,
                        area.top + std::max(0, (area.bottom - area.top + 1 - height) / 2) - bounds.top};
    if (int error = WINSTpasteCopy(w, copy, offset, container))
        return error;
    WINSTflashRect(w.frame());
    return 0;
}

int WINSTpasteCopy(fldwindesign& w, WINScopyRecord& copy, qpoint placement, int32_t container)
{
    w.writeBack(false);
    std::vector<int32_t> pasted;
    if (int error = WINSTpasteFields(w, copy, placement, container, true, &pasted))
        return error;
    std::vector<int32_t> idents;
    if (auto format = formatOf(w))
        idents = identsOf(*format, pasted);
    classChanged(w);
    rebuildAndSelect(w, idents);
    return 0;
}

// ---- the live fields of records

fldbasic* WINSTfieldOfRecord(fldwindesign& w, int32_t number)
{
    if (number <= 0)
        return nullptr;
    for (fldbasic* at = nullptr; FLDnextInTree(&w, at, true, false);)
        if (ownNumber(at) == number)
            return at;
    return nullptr;
}

int WINSTcreateFieldObjects(fldwindesign& w, int32_t container, bool select)
{
    auto format = formatOf(w);
    fldbasic* holder = container ? WINSTfieldOfRecord(w, container) : &w;
    if (!format || !holder)
        return 0;
    int made = 0;
    for (int32_t n = 1; n <= format->firstListCount(); ++n) {
        WRFMTsetCurrentField(*format, n);
        if (containerOf(format->fieldLong(WRfldContainer)) != container || WINSTfieldOfRecord(w, n))
            continue;
        WRFMTbuild build;
        build.container = holder;
        build.containerNumber = container;
        build.classWord = n;
        int32_t place = 0;
        for (fldbasic* c = holder->firstChild; c; c = c->nextSibling)
            place = std::max<int32_t>(place, c->number);
        build.number = place + 1;
        build.design = true;
        fldbasic* f = nullptr;
        if (!WRFMTmakeField(*format, f, build) || !f)
            continue;
        for (fldbasic* at = f; at; at = FLDnextInTree(f, at, true, false) ? at : nullptr)
            if (at->isClassField())
                at->designBits |= FLDdSelectable;
        if (select)
            FLDMODsetSelection(f, true, made > 0, false, true);
        ++made;
        WRFMTsetCurrentField(*format, n);
    }
    if (select && made)
        FLDMODupdateWindow(&w);
    return made;
}

// ---- adding a field

int32_t WINSTinsertFieldRecord(wrfmt& format, int kindCode, int32_t after)
{
    const bool second = kindCode >= WRkindFirstSecond;
    // addField inserts before the current field of the kind's list, or appends.
    int32_t before = 0;
    if (after > 0) {
        before = after + 1;
        if (!format.fieldExists(before))
            before = 0;
    }
    WRFMTsetCurrentField(format, before);
    const bool append = before == 0 || (second != (before >= WRsecondBase));
    if (WRFMTaddField(format, kindCode, append, 0, 0, 0, 0, 0) != 0)
        return 0;
    return format.currentField();
}

namespace {

void setTextColumn(wrfmt& format, const char* text)
{
    if (!text)
        return;
    str255 s(text, STRtagInternal);
    WRFMTsetFieldText(format, reinterpret_cast<const unsigned char*>(s.cstring(STRtagInternal)), s.length());
}

// The record held in column 3 of the current field, made when it holds none.
crb* settingsRecord(wrfmt& format)
{
    crb* holder = WRFMTfieldRecordAt(format, true);
    fldval* v = holder ? holder->getFieldVal(WRfldFrame, true) : nullptr;
    if (!v)
        return nullptr;
    if (v->type() != fftCrb) {
        int e = 0;
        v->setCrb(new crb(e), true);
    }
    return v->getCrb(false);
}

void setSettings(wrfmt& format, std::initializer_list<std::pair<int, int32_t>> cells)
{
    crb* r = settingsRecord(format);
    if (!r)
        return;
    for (auto [column, value] : cells) {
        r->setLong(column, value);
        r->markChanged(column);
    }
}

// The kind-dependent defaults: the text, the border kind (column 42) and the size an unsized drop
// takes (0: its own).
struct kindDefaults {
    const char* text = nullptr;
    int32_t border = 2;
    int32_t width = 0, height = 0;
};

kindDefaults defaultsOf(int code, wrfmt& format, bool settings)
{
    kindDefaults d;
    switch (code) {
    case 1: d.text = "Checkbox", d.border = 0; break;
    case 2: d.text = "Radio button", d.border = 0; break;
    case 3:
        d.text = "Push button";
        format.setFieldLong(WRfldFlags, int32_t(uint32_t(format.fieldLong(WRfldFlags)) | WRpushActiveBits));
        format.setFieldLong(WRfldJustify, 2);
        break;
    case 4:
    case 14:
    // A ruler, a static text and an icon stand on the window's face without an edge.
    case WRkindRuler:
    case WRkindStaticText:
    case WRkindIconField:
    case WRkindColourPalette:
    case WRkindPatternPalette:
    case WRkindLinePalette: d.border = 0; break;
    case 5:
    case 6: d.width = d.height = 150; break;
    case 30:
        // The settings of a new headed list: headings that are clicked, edges the user drags and
        // lines between the columns.
        setSettings(format, {{headedListFlags, headedListDefaultFlags}});
        d.width = d.height = 150;
        break;
    case 25:
        d.width = d.height = 150;
        format.setFieldLong(WRfldBackColour, int32_t(0x80000008u));
        format.setFieldLong(WRfldTextColour, int32_t(0x80000005u));
        format.setFieldLong(WRfldPattern, 1);
        break;
    case 7:
    case 9: d.border = 8; break;
    case 8:
    case 11: format.setFieldLong(WRfldLines, 5); break;
    case 12:
        if (settings)
            setSettings(format, {{2, 20}, {3, 20}, {4, 20}, {5, 20}, {12, 3}, {13, 3}, {14, 3}, {15, 3},
                             {17, int32_t(defaultColour)}, {18, int32_t(defaultColour)}, {19, int32_t(defaultColour)}, {21, 15}});
        else
            // Its rows stand their row height apart, as a new table's do; strips it shows only
            // when the text asks for them.
            setSettings(format, {{tableFlags, tableRowsSizable}});
        format.setFieldLong(WRfldBackColour, int32_t(0x80000033u));
        format.setFieldLong(WRfldTextColour, int32_t(0x80000033u));
        break;
    case 17: d.border = 4; break;
    case 18:
        if (settings)
            setSettings(format, {{1, int32_t(defaultColour)}, {2, int32_t(defaultColour)}, {3, int32_t(defaultColour)},
                             {4, int32_t(defaultColour)}, {5, 1}, {6, 1}, {7, 5}, {8, 5}});
        format.setFieldLong(WRfldTextColour, int32_t(0x80000033u));
        format.setFieldLong(WRfldPattern, 1);
        d.text = "Tab1,Tab2", d.border = 0;
        break;
    case 19:
        format.setFieldLong(WRfldFrame, 73);
        format.setFieldLong(WRfldBackColour, int32_t(0x80000005u));
        format.setFieldLong(WRfldTextColour, int32_t(0x80000005u));
        break;
    case 20:
        if (settings)
            setSettings(format, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 613}, {7, 8}, {8, 12}});
        d.width = d.height = 150;
        break;
    case 21:
    case 26:
        if (settings)
            setSettings(format, {{2, 1}, {3, 100}, {4, 16}, {5, code == 21 ? 16 : 2}, {6, 3}});
        d.width = d.height = 150;
        break;
    case 22:
        if (settings)
            setSettings(format, {{1, 0}});
        d.width = d.height = 150;
        break;
    case 23:
    case 27: d.width = 200, d.height = 150; break;
    case 24: d.text = "Group Box", d.border = 6; break;
    case 32: d.width = 150, d.height = 350; break;
    default: break;
    }
    return d;
}

}  // namespace

namespace {

// The colours, border, flags and settings of a new field of the kind; the text and the size an
// unsized drop takes are the caller's.
kindDefaults applyKindDefaults(int code, wrfmt& format, bool settings)
{
    format.setFieldLong(WRfldPattern, code >= WRkindFirstSecond ? 1 : 0);
    format.setFieldLong(WRfldBackColour, int32_t(defaultColour));
    format.setFieldLong(WRfldTextColour, int32_t(defaultColour));
    const kindDefaults d = defaultsOf(code, format, settings);
    format.setFieldLong(WRfldBorderKind, d.border);
    // A background object's line (column 19): the pen a new object draws with, one pixel solid,
    // as a design window writes it back.
    if (code >= WRkindFirstSecond && !format.fieldLong(WRfldBorderNumber))
        format.setFieldLong(WRfldBorderNumber, BOBJlineStyle(qpen{}));
    format.setFieldLong(WRfldBorderColour, int32_t(defaultColour));
    format.setFieldLong(WRfldFontStyle, 0);
    format.setFieldLong(WRfldSpecColour, int32_t(defaultColour));
    uint32_t flags = uint32_t(format.fieldLong(WRfldFlags)) & ~0x6000u;
    if (code == 5 || code == 16 || code == WRkindRichText)
        flags |= 0x4000u;
    else if (code == 6 || code == 12 || code == 17 || code == 25 || code == 30)
        flags |= 0x6000u;
    format.setFieldLong(WRfldFlags, int32_t(flags));
    return d;
}

}  // namespace

// Fields written as text keep their kinds' own settings where the text gives none: only the
// look of a new field (and a headed list's flags, which its record cannot leave unsaid) is given.
void WINSTkindDefaults(int code, wrfmt& format) { applyKindDefaults(code, format, false); }

void WINSTfieldDefaults(int code, int32_t container, const qrect& rect, bool unsized, wrfmt& format)
{
    format.setFieldLong(2, code);
    format.setFieldLong(WRfldContainer, container);
    const kindDefaults d = applyKindDefaults(code, format, true);
    setTextColumn(format, d.text);
    int32_t width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    if (unsized && d.width)
        width = d.width, height = d.height;
    format.setFieldLong(WRfldLeft, rect.left);
    format.setFieldLong(WRfldTop, rect.top);
    format.setFieldLong(WRfldWidth, code == lineKind ? rect.right : std::max(width, 1));
    format.setFieldLong(WRfldHeight, code == lineKind ? rect.bottom : std::max(height, 1));
}

void WINSTnewWindowDefaults(wrfmt& format)
{
    format.setWindowRect(WINSTdefaultLeft, WINSTdefaultLeft + WINSTdefaultWidth, WINSTdefaultTop,
                         WINSTdefaultTop + WINSTdefaultHeight);
    WRFMTsetWindowColour(format, int32_t(defaultColour), false);
    WRFMTsetWindowColour(format, int32_t(defaultColour), true);
}

namespace {

// A field of another class dragged in: its record copied and placed at the drop.
int32_t addCopiedField(wrfmt& format, const WINSTdropRecord& drop)
{
    const int kind = drop.sourceKind;
    WRFMTsetCurrentField(format, 0);
    if (WRFMTaddField(format, kind, true, 0, 0, 0, 0, 0) != 0)
        return 0;
    const int32_t n = format.currentField();
    crb* to = WRFMTfieldRecordAt(format, true);
    for (int c = 1; c <= WRfldResolution && to; ++c) {
        fldval* v = drop.sourceRecord->getFieldVal(c, false);
        if (v && !v->isEmpty()) {
            to->assignCol(c, *v, true, false, true);
            to->markChanged(c);
        }
    }
    WRFMTsetCurrentField(format, n);
    const int32_t left = format.fieldLong(WRfldLeft), top = format.fieldLong(WRfldTop);
    if (kind == lineKind) {
        const int32_t dx = drop.rect.left - left, dy = drop.rect.top - top;
        format.setFieldLong(WRfldLeft, left + dx);
        format.setFieldLong(WRfldTop, top + dy);
        format.setFieldLong(WRfldWidth, drop.sized ? drop.rect.right : format.fieldLong(WRfldWidth) + dx);
        format.setFieldLong(WRfldHeight, drop.sized ? drop.rect.bottom : format.fieldLong(WRfldHeight) + dy);
    } else {
        format.setFieldLong(WRfldLeft, drop.rect.left);
        format.setFieldLong(WRfldTop, drop.rect.top);
        if (drop.sized) {
            format.setFieldLong(WRfldWidth, drop.rect.right - drop.rect.left + 1);
            format.setFieldLong(WRfldHeight, drop.rect.bottom - drop.rect.top + 1);
        }
    }
    format.setFieldLong(WRfldContainer, drop.container);
    return n;
}

}  // namespace

int32_t WINSTaddField(fldwindesign& w, int kindCode, const WINSTdropRecord& given)
{
    // A dragged record may live in this very class: it is copied before the class changes.
    WINSTdropRecord drop = given;
    int error = 0;
    crb source(error);
    if (given.sourceRecord) {
        if (error || source.copyFrom(*given.sourceRecord, true) != 0)
            return 0;
        drop.sourceRecord = &source;
    }
    w.writeBack(false);
    auto format = formatOf(w);
    if (!format)
        return 0;
    int32_t n = 0;
    if (drop.sourceRecord) {
        n = addCopiedField(*format, drop);
    } else {
        n = WINSTinsertFieldRecord(*format, kindCode, 0);
        if (!n)
            return 0;
        WRFMTsetCurrentField(*format, n);
        if (kindCode == WRkindComponent && !drop.componentName.empty()) {
            format->setFieldColumnBytes(WRfldComponentLibrary, drop.componentLibrary.substr(0, 80));
            format->setFieldColumnBytes(WRfldComponentName, drop.componentName.substr(0, 80));
        }
        WINSTfieldDefaults(kindCode, drop.container, drop.rect, !drop.sized, *format);
    }
    if (!n)
        return 0;
    format.reset();
    if (n < WRsecondBase) {
        FLDMODselectAll(&w, &w, false, false);
        WINSTcreateFieldObjects(w, drop.container, true);
    }
    classChanged(w);
    return n;
}

fldwindesign* WINSTfrontDesignWindow()
{
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (fldwindesign* w = WINSTdesignOf(o->rootField); w && !w->closed && w->frame())
            return w;
    return nullptr;
}

namespace {

// A new field of the type code (or a copy of the stored record) in a design window: its top left
// at the point of the window's client area, or centred there without one.
int32_t addComponent(fldwindesign* w, const qpoint* at, int typeCode, crb* record, const std::string& componentLibrary,
                     const std::string& componentName)
{
    os::Win win = w ? FLDgetHwnd(w) : 0;
    if (!win || (w->designBits & FLDdReadOnly))
        return 0;
    qrect r = FLDMODdefaultRect(typeCode, record);
    // A type that settles its own height starts one line high.
    if (r.bottom < r.top)
        r.bottom = r.top + WINSTlineHeight - 1;
    qrect client;
    WNDgetClientRect(win, &client);
    const int32_t width = r.right - r.left + 1, height = r.bottom - r.top + 1;
    WINSTdropRecord drop;
    drop.rect.left = at ? std::max<int32_t>(0, at->x) : std::max(0, (client.right - client.left - width) / 2);
    drop.rect.top = at ? std::max<int32_t>(0, at->y) : std::max(0, (client.bottom - client.top - height) / 2);
    drop.rect.right = drop.rect.left + width - 1;
    drop.rect.bottom = drop.rect.top + height - 1;
    drop.sized = true;
    drop.componentLibrary = componentLibrary;
    drop.componentName = componentName;
    if (record) {
        drop.sourceRecord = record;
        drop.sourceKind = record->getLong(2);
    }
    return WINSTaddField(*w, typeCode, drop);
}

}  // namespace

int32_t FLDMODinsertComponent(int typeCode, crb* record, const std::string& componentLibrary,
                              const std::string& componentName)
{
    return addComponent(WINSTfrontDesignWindow(), nullptr, typeCode, record, componentLibrary, componentName);
}

int32_t FLDMODdropComponent(os::Point screen, int typeCode, crb* record, const std::string& componentLibrary,
                            const std::string& componentName)
{
    fldbasic* under = nullptr;
    for (os::Win x = os::winFromPoint(screen); x && !under; x = os::winParent(x))
        under = FLDfromHwnd(x);
    fldwindesign* w = under ? WINSTdesignOf(FLDMODwindowOf(under)) : nullptr;
    if (!w || !FLDgetHwnd(w))
        return 0;
    const os::Point p = os::winScreenToClient(FLDgetHwnd(w), screen);
    const qpoint at{int16_t(p.x), int16_t(p.y)};
    return addComponent(w, &at, typeCode, record, componentLibrary, componentName);
}

// ---- renumbering

void WINSTshiftContainers(wrfmt& format, const std::vector<int32_t>& renumbering)
{
    for (int32_t n : allNumbers(format)) {
        WRFMTsetCurrentField(format, n);
        const int32_t value = format.fieldLong(WRfldContainer);
        const int32_t c = containerOf(value);
        if (c && c < int32_t(renumbering.size()) && renumbering[size_t(c)] != c)
            format.setFieldLong(WRfldContainer, withContainer(value, renumbering[size_t(c)]));
    }
}

void WINSTrenumberContainers(wrfmt& format, int32_t delta, int32_t base, int32_t firstStart, int32_t secondStart)
{
    for (int32_t n : allNumbers(format)) {
        if (n < WRsecondBase ? n < firstStart : n < secondStart)
            continue;
        WRFMTsetCurrentField(format, n);
        const int32_t value = format.fieldLong(WRfldContainer);
        const int32_t c = containerOf(value);
        format.setFieldLong(WRfldContainer, c ? withContainer(value, c + delta) : base);
    }
}

void WINSTmoveFieldNumbers(wrfmt& format, bool second, int32_t from, int32_t to, bool up)
{
    const int32_t low = std::min(from, to), high = std::max(from, to);
    const int32_t count = second ? WRFMTsecondListCount(format) : format.firstListCount();
    for (int32_t row = 1; row <= count; ++row) {
        const int32_t n = second ? WRsecondBase + row : row;
        WRFMTsetCurrentField(format, n);
        const int32_t value = format.fieldLong(WRfldContainer);
        const int32_t c = containerOf(value);
        if (!c || c < low || c > high)
            continue;
        const int32_t moved = c == from ? to : c + (up ? -1 : 1);
        format.setFieldLong(WRfldContainer, withContainer(value, moved));
    }
}

bool WINSTmoveRecordOrder(wrfmt& format, int32_t from, int32_t to)
{
    if (from == to)
        return format.fieldExists(from);
    if ((from >= WRsecondBase) != (to >= WRsecondBase) || !format.fieldExists(from) || !format.fieldExists(to))
        return false;
    const bool second = from >= WRsecondBase;
    // The row moves one place at a time; the rows between shift toward the old place.
    const int32_t step = to > from ? 1 : -1;
    for (int32_t at = from; at != to; at += step)
        format.swapLines(at, (second ? at - WRsecondBase : at) + step);
    if (!second) {
        WINSTmoveFieldNumbers(format, false, from, to, to > from);
        WINSTmoveFieldNumbers(format, true, from, to, to > from);
    }
    std::map<int32_t, int32_t> moved{{from, to}};
    for (int32_t at = std::min(from, to); at <= std::max(from, to); ++at)
        if (at != from)
            moved[at] = at + (to > from ? -1 : 1);
    WRTPANEremapSharedLines(format, moved);
    return true;
}

bool WINSTmoveFieldOrder(fldwindesign& w, int32_t from, int32_t to)
{
    w.writeBack(false);
    auto format = formatOf(w);
    if (!format)
        return false;
    std::vector<int32_t> selected;
    for (fldbasic* at = nullptr; FLDnextInTree(&w, at, true, false);)
        if (FLDMODisSelected(at) && ownNumber(at))
            selected.push_back(format->getLineLong(ownNumber(at)));
    if (!WINSTmoveRecordOrder(*format, from, to))
        return false;
    format.reset();
    classChanged(w);
    rebuildAndSelect(w, selected);
    return true;
}

void WINSTmoveRects(wrfmt& format, int32_t start, qpoint offset)
{
    const int32_t end = start >= WRsecondBase ? WRsecondBase + WRFMTsecondListCount(format) : format.firstListCount();
    for (int32_t n = start; n <= end; ++n) {
        WRFMTsetCurrentField(format, n);
        if (format.currentField() == n && !containerOf(format.fieldLong(WRfldContainer)))
            moveRecord(format, n, offset);
    }
}

// ---- small helpers

void WINSTflashRect(xwnd* o)
{
    os::Win win = o && o->rootField ? FLDgetHwnd(static_cast<fldbasic*>(o->rootField)) : 0;
    if (!win)
        return;
    qrect r;
    WNDgetClientRect(win, &r);
    r = qrect{r.left + flashInset, r.top + flashInset, r.right - flashInset, r.bottom - flashInset};
    // Each frame is drawn and erased again (the focus frame inverts), 100 ms apart.
    for (int i = 0; i < flashTimes * 2; ++i) {
        if (os::Dc* dc = WNDstartDraw(win)) {
            GDIdrawFocusRect(dc, &r);
            WNDendDraw(win, dc);
        }
        if (i + 1 < flashTimes * 2)
            os::delay(flashMs / 2);
    }
}

bool WINSTisInTable(fldbasic* f)
{
    for (fldbasic* at = f ? f->parent : nullptr; at; at = at->parent)
        if (at->kind == FLDkindTable)
            return true;
    return false;
}
