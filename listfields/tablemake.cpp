// The table field made from its field record: the property row and column list, the outer
// window's five components, the columns' cell windows and the child fields in their places;
// and the record written back. See table.h.
#include <algorithm>

#include "fields/fldnums.h"
#include "listfields/table.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "platform/wndborder.h"
#include "platform/wndcomponents.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "fields/tree.h"
#include "values/fldval.h"
#include "windows/fieldmake.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Builds a table field from its format record, keeps its columns and part windows in step, and
// writes it back. TBLmakeField leaves the format pending on a windowtable; createWindow then reads
// props, has buildParts make the component windows, and puts the child fields into the cells.
// props.columns holds the stored columns, while columns has one more at its end, the final column.
// A change in the number of columns alters both lists, then buildColumns renumbers and layoutParts
// sizes the cells. TBLstoreField writes props, scroll bits and children to the record.
constexpr uint32_t partStyle = os::ws::child | os::ws::clipSiblings | os::ws::clipChildren;
constexpr uint32_t cellStyle = partStyle | os::ws::visible;
// The platform's flag of a component whose edge the user may drag.
constexpr uint32_t draggableEdge = 0x80000;
// Record flags: the body's scroll bars.
constexpr uint32_t recordHScroll = 1u << 13, recordVScroll = 1u << 14;

int32_t longOf(crb* row, int column)
{
    fldval* v = row ? row->getFieldVal(column, false) : nullptr;
    // A missing row, a missing cell and a null value all read as 0.
    return v && !v->isNull() ? v->getLong() : 0;
}

qlist* listOf(crb* row, int column)
{
    fldval* v = row ? row->getFieldVal(column, false) : nullptr;
    return v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
}

crb* propertyRow(wrfmt& format)
{
    crb* record = WRFMTcurrentFieldRecord(format);
    fldval* held = record ? record->getFieldVal(3, false) : nullptr;
    return held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
}

os::Win addComponent(os::Win outer, uint32_t kind, bool shown, uint32_t flags, WNDprocClass* proc, int32_t size)
{
    // A hidden part is still created, only without the visible style, so that showPart can bring
    // it up later.
    return WNDaddWindowComponent(outer, kind, partStyle | (shown ? os::ws::visible : 0), flags, proc, size, nullptr);
}

void showPart(os::Win win, bool on)
{
    if (win)
        WNDshowWindow(win, on ? os::show::show : os::show::hide);
}

int32_t clientWidth(os::Win win)
{
    qrect r;
    WNDgetClientRect(win, &r);
    // The ends of a qrect are inclusive: left 0 and right 99 make a width of 100.
    return r.right - r.left + 1;
}

int32_t clientHeight(os::Win win)
{
    qrect r;
    WNDgetClientRect(win, &r);
    return r.bottom - r.top + 1;
}

class windowtable : public fldtable {
public:
    using fldtable::fldtable;
    void createWindow(FLDCREATE& record) override;
    void createChildFields(wrfmt& format, int self);
};

void windowtable::createWindow(FLDCREATE& record)
{
    // The scroll bars belong to the body, so they are taken off before the outer window is made
    // and set on bodyWin once buildParts has created it.
    const uint32_t bars = record.style & (os::ws::hScroll | os::ws::vScroll);
    record.style &= ~(os::ws::hScroll | os::ws::vScroll);
    fldtable::createWindow(record);
    design = record.design != 0;
    if (!pendingFormat) {
        buildParts();
        return;
    }
    wrfmt& format = *pendingFormat;
    const int self = pendingLine_;
    // Cleared at once, so a later createWindow does not go back to a format that belongs to the
    // caller.
    pendingFormat = nullptr;
    // propertyRow reads whichever field is current, so the selection must come first; and props
    // must be read before buildParts, which takes sizes, flags and columns from them.
    WRFMTsetCurrentField(format, self);
    tableNumber = self;
    props = tblprops::read(propertyRow(format));
    LSTreadListBox(*this, format, parent);
    context = pendingContext;
    if (bars)
        WNDsetWindowLong(fieldWindow, -16, WNDgetWindowLong(fieldWindow, -16));
    buildParts();
    if (bodyWin && bars)
        WNDsetWindowLong(bodyWin, -16, WNDgetWindowLong(bodyWin, -16) | bars);
    // The children need the cell windows as parents, so this has to follow buildParts.
    createChildFields(format, self);
    updateChildStyles();
    WRFMTsetCurrentField(format, self);
    // The rows are shown once the window refreshes its fields (its list may not be defined yet).
}

// The records that name the table as their container, each in the window of its part and column.
void windowtable::createChildFields(wrfmt& format, int self)
{
    const int32_t fields = format.firstListCount(), objects = WRFMTsecondListCount(format);
    int32_t place = 0;
    // The fields, then the background objects (numbered from 16385): each a field of its own that
    // the rows paint as they paint the fields.
    for (int n = 1; n <= fields + objects; ++n) {
        // With 3 fields and 2 objects, n = 4 becomes WRsecondBase + 1 and n = 5 becomes
        // WRsecondBase + 2.
        const int i = n <= fields ? n : WRsecondBase + (n - fields);
        WRFMTsetCurrentField(format, i);
        int container = 0, high = 0;
        WRFMTgetFieldContainerAndPane(format, container, high);
        if (i == self || container != self || format.fieldKind() == WRkindTable)
            continue;
        // The low byte is the part and the next one the column: 0x0302 is part 2, column 3.
        // TBLstoreField packs the same pair.
        const int part = high & 0xFF;
        int column = (high >> 8) & 0xFF;
        // A column past the end goes to the final one: with 4 columns, 9 becomes 5.
        column = std::min(column, columnCount() + 1);
        const os::Win into = partWindow(part, column);
        if (!into)
            continue;
        WRFMTbuild inner;
        inner.container = this;
        inner.containerNumber = self;
        inner.classWord = int32_t(classWord & 0xFFFF0000u) | i;
        inner.number = ++place;
        inner.design = design;
        inner.backgroundObjects = i > WRsecondBase;
        inner.parentWindow = into;
        fldbasic* child = nullptr;
        WRFMTmakeField(format, child, inner);
    }
    WRFMTsetCurrentField(format, self);
    fldtable::setScrollRange(false);
}

}  // namespace

// ---- the property row

void tblprops::setFlag(uint32_t bit, bool on)
{
    at(TBLcolFlags) = int32_t(on ? flags() | bit : flags() & ~bit);
}

// The low bit is stored inverted. No flags give 1, TBLflagHeaderModeNot0 alone gives 0,
// TBLflagHeaderMode1 alone 3, and both together 2.
int tblprops::headerMode() const { return (flag(TBLflagHeaderMode1) ? 2 : 0) | (flag(TBLflagHeaderModeNot0) ? 0 : 1); }

int32_t tblprops::lineWidth(int32_t code)
{
    // Codes up to 6 are one pixel wider than their number, so 6 is 7 pixels; from 7 on, the
    // patterned lines take 1. TBLnoLine is tested first, before it could be counted as one of
    // these.
    if (code == TBLnoLine)
        return 0;
    return code > 6 ? 1 : code + 1;
}

tblprops tblprops::defaults()
{
    tblprops p;
    p.at(TBLcolRowHeight) = TBLdefaultStrip;
    for (int c : {TBLcolTitleLine, TBLcolHeaderLine, TBLcolLeftLine, TBLcolRowLine})
        p.at(c) = TBLnoLine;
    for (int c : {TBLcolTitleColour, TBLcolHeaderColour, TBLcolLeftColour, TBLcolUnused20})
        p.at(c) = int32_t(TBLnoColour);
    return p;
}

tblprops tblprops::read(crb* row)
{
    tblprops p = defaults();
    if (!row)
        return p;
    // Only numbers were ever written here: a cell of any other type (the empty ones of a row made
    // for the record before the table wrote it) leaves the default.
    auto isNumber = [](int type) {
        return type == fftInteger || type == fftNumber || type == fftSequence || type == fftBool || type == fftConstant;
    };
    for (int c = TBLcolTitleHeight; c <= TBLcolFlags; ++c)
        if (fldval* v = row->getFieldVal(c, false); v && !v->isNull() && isNumber(v->type()))
            p.at(c) = v->getLong();
    p.at(TBLcolRowHeight) = std::max(p.get(TBLcolRowHeight), 1);
    if (qlist* list = listOf(row, TBLcolColumns)) {
        for (int32_t n = 1; n <= list->rowCount(); ++n) {
            // loadRow brings in row n, so that the longOf calls below, which take the list as a
            // row, read that column's cells.
            list->loadRow(n, false);
            tblcolrow r;
            r.flags = longOf(list, TBLlistFlags);
            r.edge = longOf(list, TBLlistEdge);
            r.line = longOf(list, TBLlistLine);
            r.colour = uint32_t(longOf(list, TBLlistColour));
            p.columns.push_back(r);
        }
        list->unloadRow();
    }
    return p;
}

void tblprops::write(crb& row) const
{
    auto* list = new qlist(LSTstandard);
    for (int c = 0; c < 4; ++c)
        list->addColumn(nullptr, fftdesc{fftInteger, 0, 4});
    for (const tblcolrow& r : columns) {
        int32_t made = 0;
        list->insertRow(0, nullptr, 0, &made);
        // The order has to match the TBLlist columns from which read takes these values.
        const int32_t cells[] = {r.flags, r.edge, r.line, int32_t(r.colour)};
        for (int c = 0; c < 4; ++c) {
            fldval v;
            v.setLong(cells[c]);
            list->putColVal(made, c + 1, v);
        }
    }
    // Once set, the value holds the list; without a value to hold it, the list must be deleted
    // here.
    if (fldval* v = row.getFieldVal(TBLcolColumns, true))
        v->setList(list, true, false);
    else
        delete list;
    for (int c = TBLcolTitleHeight; c <= TBLcolFlags; ++c)
        row.setLong(c, get(c));
}

// ---- the table

fldtable::fldtable(const FLDCREATE* record) : fldboundlist(record)
{
    kind = FLDkindTable;
    props = tblprops::defaults();
    editRow.table = this;
    for (tblpart* p : {&titlePart, &cornerPart, &leftRowPart})
        p->table = this;
}

fldtable::~fldtable()
{
    // The part windows go with the outer window; their procedure objects must not outlive it.
    for (tblpart* p : {&titlePart, &cornerPart, &leftRowPart})
        if (p->window)
            WNDsetProcInst(p->window, nullptr);
    for (auto& c : columns)
        for (tblpart* p : {&c->header, &c->body})
            if (p->window)
                WNDsetProcInst(p->window, nullptr);
    // These three have the table itself as their procedure object, unlike the title and the
    // corner, whose parts were detached above.
    for (os::Win w : {headerWin, leftWin, bodyWin})
        if (w)
            WNDsetProcInst(w, nullptr);
}

fldtable* TBLasTable(fldbasic* field) { return dynamic_cast<fldtable*>(field); }

fldtable* FLDfindTable(fldbasic* field, bool includeSelf)
{
    for (fldbasic* f = includeSelf ? field : field ? field->parent : nullptr; f; f = f->parent)
        if (fldtable* t = TBLasTable(f))
            return t;
    return nullptr;
}

void fldtable::buildParts()
{
    // bodyWin is set last among the components, so a non-zero one marks the parts as built and a
    // second call does nothing.
    if (!fieldWindow || bodyWin)
        return;
    const os::Win outer = fieldWindow;
    titlePart.colour = uint32_t(props.get(TBLcolTitleColour));
    cornerPart.colour = uint32_t(props.get(TBLcolHeaderColour));
    const bool title = props.flag(TBLflagTitle), header = props.flag(TBLflagHeader), left = props.flag(TBLflagLeft);
    const int mode = props.headerMode();
    titleWin = addComponent(outer, WNDcompTopBar, title, design || !props.flag(TBLflagTitleFixed) ? draggableEdge : 0,
                            &titlePart, props.get(TBLcolTitleHeight));
    headerWin = addComponent(outer, WNDcompHorzRuler, header, design || mode == 1 || mode == 2 ? draggableEdge : 0, this,
                             props.get(TBLcolHeaderHeight));
    leftWin = addComponent(outer, WNDcompVertRuler, left, design || !props.flag(TBLflagFixedEdges) ? draggableEdge : 0,
                           this, props.get(TBLcolLeftWidth));
    cornerWin = addComponent(outer, WNDcompCornerBox, header && left, 0, &cornerPart, 0);
    bodyWin = addComponent(outer, WNDcompMainPane, true, 0, this, 0);
    titlePart.window = titleWin;
    cornerPart.window = cornerWin;
    // The order counts: the strips get their sizes, buildColumns makes the column objects, and
    // layoutParts measures the strips and creates the cell windows for those objects.
    WNDlayoutComponents(outer);
    buildColumns();
    layoutParts(false);
}

void fldtable::buildColumns()
{
    const int32_t n = int32_t(props.columns.size());
    std::vector<std::unique_ptr<tblcolumn>> made;
    // The loop runs one past the stored rows: 3 rows make 4 columns, the fourth being the final
    // one with the fixed edge TBLfinalEdge.
    for (int32_t i = 0; i <= n; ++i) {
        auto c = std::make_unique<tblcolumn>();
        c->number = i + 1;
        if (i < n) {
            const tblcolrow& r = props.columns[size_t(i)];
            c->flags = uint8_t(r.flags | TBLcolumnHeader);
            c->lineCode = r.line;
            c->lineColour = r.colour;
            c->edge = r.edge;
        } else {
            c->flags = TBLcolumnHeader | TBLcolumnBody;
            c->edge = TBLfinalEdge;
        }
        // The windows of the columns that stay are carried over.
        if (size_t(i) < columns.size()) {
            // Windows are matched by position alone, so callers must have put columns into its new
            // order first; otherwise a window and its fields would land under another column.
            tblcolumn& old = *columns[size_t(i)];
            std::swap(c->header.window, old.header.window);
            std::swap(c->body.window, old.body.window);
            c->header.flags = old.header.flags;
            c->body.flags = old.body.flags;
        }
        for (tblpart* p : {&c->header, &c->body}) {
            p->table = this;
            // The old column objects are destroyed when columns is replaced below, so each window
            // must point to its new part before that.
            if (p->window)
                WNDsetProcInst(p->window, p);
        }
        made.push_back(std::move(c));
    }
    for (size_t i = made.size(); i < columns.size(); ++i)
        for (tblpart* p : {&columns[i]->header, &columns[i]->body})
            if (p->window) {
                // Detached first, so that messages sent while the window is destroyed do not reach
                // the part object.
                WNDsetProcInst(p->window, nullptr);
                WNDdestroyWindow(p->window);
            }
    columns = std::move(made);
}

void fldtable::layoutParts(bool move)
{
    if (!bodyWin)
        return;
    // The height of a row includes its line: height 20 with a 2-pixel line leaves a cell of 18,
    // and never less than 1.
    const int32_t rowCell = std::max(props.get(TBLcolRowHeight) - tblprops::lineWidth(props.get(TBLcolRowLine)), 1);
    int32_t headerCell = clientHeight(headerWin);
    if (props.get(TBLcolHeaderBorder) == 1)
        headerCell -= tblprops::lineWidth(props.get(TBLcolHeaderLine));
    headerCell = std::max(headerCell, 1);
    leftRowPart.colour = uint32_t(props.get(TBLcolLeftColour));
    leftRowPart.table = this;
    qrect r{0, 0, clientWidth(leftWin) - 1, rowCell - 1};
    if (!leftRowPart.window)
        leftRowPart.window = WNDcreateWindow(leftWin, cellStyle, 0, &leftRowPart, &r, nullptr);
    else
        WNDmoveWindow(leftRowPart.window, r.left, 0, r.right - r.left + 1, rowCell, 0);
    const bool hScroll = (WNDgetWindowLong(bodyWin, -16) & os::ws::hScroll) != 0;
    int32_t x = 0;
    for (auto& cp : columns) {
        tblcolumn& c = *cp;
        // A column's line takes the last pixels up to its edge. From x = 0 with edge 99 and a
        // 1-pixel line, the cell spans 0 to 98, a width of 99, and the next starts at 100.
        int32_t right = c.edge - tblprops::lineWidth(c.lineCode);
        // Without horizontal scrolling the final column fills the rest of the body; with it, the
        // cell reaches to the final column's own edge.
        if (c.number == columnCount() + 1 && !hScroll)
            right = std::max(clientWidth(bodyWin) - 1, x);
        const int32_t width = std::max(right - x + 1, 1);
        c.header.colour = uint32_t(props.get(TBLcolHeaderColour));
        c.body.colour = TBLnoColour;
        qrect h{x, 0, x + width - 1, headerCell - 1}, b{x, 0, x + width - 1, rowCell - 1};
        if (!c.header.window)
            c.header.window = WNDcreateWindow(headerWin, cellStyle, 0, &c.header, &h, nullptr);
        else
            WNDmoveWindow(c.header.window, x, 0, width, headerCell, 0);
        if (!c.body.window) {
            c.body.window = WNDcreateWindow(bodyWin, cellStyle, 0, &c.body, &b, nullptr);
        } else {
            qrect now;
            WNDgetClientRect(c.body.window, &now);
            WNDmoveWindow(c.body.window, x, 0, width, rowCell, 0);
        }
        x = c.edge + 1;
    }
    fldtable::setScrollRange(false);
    // Only a first layout resets the lines to 1; after a change of size or columns they are not
    // touched here.
    if (!move)
        leftRowLine = bodyRowLine = 1;
    positionRowFields(bodyWin, 0, true);
    positionRowFields(leftWin, 0, true);
    if (move) {
        for (os::Win w : {leftWin, bodyWin, headerWin})
            WNDinvalidateRect(w, nullptr);
        // The cells moved or changed their width: each is painted again where it now stands.
        for (auto& cp : columns)
            for (os::Win w : {cp->header.window, cp->body.window})
                if (w)
                    WNDinvalidateRect(w, nullptr);
    }
}

bool fldtable::isColumnCell(const tblpart* p) const
{
    for (const auto& c : columns)
        if (&c->body == p || &c->header == p)
            return true;
    return false;
}

tblpart* fldtable::procObjectOfPart(int part, int column)
{
    if (part == TBLpartTitle)
        return column == 0 ? &titlePart : nullptr;
    if (part != TBLpartHeader && part != TBLpartBody)
        return nullptr;
    // Column 0 is the left strip: the corner in the header, the left row cell in the body.
    if (column == 0)
        return part == TBLpartHeader ? &cornerPart : &leftRowPart;
    tblcolumn* c = this->column(column);
    return c ? (part == TBLpartHeader ? &c->header : &c->body) : nullptr;
}

void fldtable::partOfProcObject(const tblpart* p, int& part, int& column)
{
    part = column = 0;
    // Part 0 with column 0 means no part: it is the answer for null and for a part of another
    // table.
    if (!p || p->table != this)
        return;
    if (p == &titlePart) {
        part = TBLpartTitle;
    } else if (p == &cornerPart) {
        part = TBLpartHeader;
    } else if (p == &leftRowPart) {
        part = TBLpartBody;
    } else {
        for (auto& c : columns)
            if (p == &c->header || p == &c->body) {
                part = p == &c->header ? TBLpartHeader : TBLpartBody;
                column = c->number;
            }
    }
}

os::Win fldtable::partWindow(int part, int column)
{
    const tblpart* p = procObjectOfPart(part, column);
    return p ? p->window : 0;
}

void fldtable::partOfWindow(os::Win win, int& part, int& column)
{
    // A window whose procedure object is no tblpart, such as a strip run by the table itself,
    // gives part 0.
    partOfProcObject(dynamic_cast<tblpart*>(WNDgetProcInst(win)), part, column);
}

void fldtable::partOfField(fldbasic* field, int& part, int& column)
{
    os::Win w = field ? FLDgetHwnd(field) : 0;
    part = column = 0;
    if (w)
        partOfWindow(os::winParent(w), part, column);
}

void fldtable::placeChild(fldbasic* child, int part, int column)
{
    const os::Win into = partWindow(part, std::min(column, columnCount() + 1));
    os::Win w = FLDgetHwnd(child);
    if (!into || !w)
        return;
    qrect r;
    // The rectangle is relative to the present parent, so it must be read before WNDsetParent; the
    // child keeps the same offsets in its new cell.
    FLDgetRectInParent(child, r);
    WNDsetParent(w, into);
    WNDmoveWindow(w, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, 0);
}

// ---- changing columns

void fldtable::setColumnEdge(int32_t n, int32_t edge)
{
    tblcolumn* c = column(n);
    // The final column's edge cannot be set.
    if (!c || n > columnCount())
        return;
    const int32_t low = n > 1 ? column(n - 1)->edge + TBLedgeGap : TBLedgeGap;
    const int32_t high = n < columnCount() ? column(n + 1)->edge - TBLedgeGap : TBLmostEdge;
    // With neighbours at 100 and 200 the edge stays TBLedgeGap clear of both; if they leave no
    // room, the lower bound wins.
    edge = std::max(low, std::min(edge, high));
    if (edge != c->edge)
        moveColumnEdge(n, edge - c->edge);
}

void fldtable::moveColumnEdge(int32_t n, int32_t delta)
{
    if (!delta)
        return;
    // Later columns shift by the same amount and so keep their widths: moving 150 to 170 takes 200
    // to 220. The edges in props change too, since buildColumns reads them from there; the final
    // column's edge stays as it is.
    for (int32_t i = n; i <= columnCount(); ++i) {
        column(i)->edge += delta;
        props.columns[size_t(i - 1)].edge += delta;
    }
    layoutParts(true);
}

namespace {

// Moves the child windows of one cell window into another, keeping where they stand on screen.
void mergeCell(os::Win from, os::Win into)
{
    if (!from || !into || from == into)
        return;
    os::Rect a, b;
    os::winRectInParent(from, a);
    os::winRectInParent(into, b);
    std::vector<os::Win> children;
    // Collected first, because giving a window a new parent alters the child list being walked.
    os::winEnumChildren(from, [&](os::Win w) {
        children.push_back(w);
        return true;
    });
    for (os::Win w : children) {
        os::Rect r;
        os::winRectInParent(w, r);
        WNDsetParent(w, into);
        // Only the left is converted: a child at 5 in a cell at 100 goes to 65 in a cell at 40.
        // The ends of an os::Rect are exclusive, so the sizes need no + 1.
        WNDmoveWindow(w, r.left + a.left - b.left, r.top, r.right - r.left, r.bottom - r.top, 0);
    }
}

void destroyCells(tblcolumn& c)
{
    for (tblpart* p : {&c.header, &c.body})
        if (p->window) {
            WNDsetProcInst(p->window, nullptr);
            WNDdestroyWindow(p->window);
            p->window = 0;
        }
}

}  // namespace

void fldtable::mergeColumnWindows(int32_t from, int32_t into)
{
    tblcolumn *a = column(from), *b = column(into);
    if (!a || !b)
        return;
    mergeCell(a->header.window, b->header.window);
    mergeCell(a->body.window, b->body.window);
}

int32_t fldtable::fitColumnWindow(int32_t n)
{
    // The reach of the column's contents from its left edge (50 pixels when it holds none).
    const tblcolumn* c = column(n);
    const int32_t start = n > 1 && column(n - 1) ? column(n - 1)->edge : 0;
    int32_t reach = start + TBLemptyColumnWidth;
    if (c)
        for (os::Win cell : {c->header.window, c->body.window})
            os::winEnumChildren(cell, [&](os::Win w) {
                os::Rect r;
                os::winRectInParent(w, r);
                // r.right counts from the cell, which starts one pixel after the previous edge: an
                // edge of 200 and a right of 80 reach 281.
                reach = std::max(reach, start + 1 + r.right);
                return true;
            });
    return reach;
}

void fldtable::setColumnCount(int32_t n, int32_t remove, int32_t edge)
{
    const int32_t count = columnCount();
    auto merge = [this](int32_t from, int32_t into) { mergeColumnWindows(from, into); };
    // Three cases: remove from 1 to count joins that column with the next; remove 0 with a smaller
    // n cuts from the right; remove 0 with a larger n adds, up to TBLmostColumns. Other values
    // change nothing.
    if (remove >= 1 && remove <= count) {
        // Columns r and r + 1 become one: r's windows, r + 1's edge.
        merge(remove + 1, remove);
        // columns counts from 0, so this is column remove + 1, while the row erased below is that
        // of remove itself. Removing 2 from edges 100, 200, 300 leaves 100 and 300. Removing the
        // last stored column drops the final column's windows, and the removed column's own then
        // serve as the final one.
        std::unique_ptr<tblcolumn> gone = std::move(columns[size_t(remove)]);
        destroyCells(*gone);
        columns.erase(columns.begin() + remove);
        props.columns.erase(props.columns.begin() + (remove - 1));
    } else if (remove == 0 && n >= 0 && n < count) {
        // The fields of every dropped column move into column n, or into the final column when
        // none is left. This must come before the cells are destroyed, as child windows go with
        // their parent.
        for (int32_t i = count; i > n; --i)
            merge(i, n >= 1 ? n : count + 1);
        // Set aside so that the loop takes off only ordinary columns, and put back last, where
        // buildColumns expects it.
        std::unique_ptr<tblcolumn> final = std::move(columns.back());
        columns.pop_back();
        while (int32_t(columns.size()) > n) {
            destroyCells(*columns.back());
            columns.pop_back();
        }
        columns.push_back(std::move(final));
        props.columns.resize(size_t(n));
    } else if (remove == 0 && n > count && n <= TBLmostColumns) {
        // A copy, since push_back below may move the vector's storage. With no columns, a default
        // row supplies the line and colour.
        const tblcolrow last = count ? props.columns.back() : tblcolrow{};
        int32_t next = 0;
        if (edge > 0) {
            next = std::max(edge, (count ? last.edge : 0) + TBLedgeGap);
        } else {
            // Right of the final column's contents.
            next = fitColumnWindow(count + 1) + 1;
        }
        std::unique_ptr<tblcolumn> final = std::move(columns.back());
        columns.pop_back();
        for (int32_t i = count; i < n; ++i) {
            tblcolrow row;
            row.line = last.line;
            row.colour = last.colour;
            row.edge = std::min(next, TBLfinalEdge - 1);
            props.columns.push_back(row);
            // This entry only holds the place: it has no windows, so layoutParts creates them once
            // buildColumns has made the full column.
            columns.push_back(std::make_unique<tblcolumn>());
            next += TBLnewColumnStep;
        }
        columns.push_back(std::move(final));
    } else {
        return;
    }
    buildColumns();
    layoutParts(true);
}

void fldtable::setDraggedRowHeight(int32_t height) { applySizeProperty(517, std::max(height, TBLedgeGap)); }

void fldtable::applyFlagProperty(int id, bool)
{
    // A design-mode table keeps its dragging, header mode and title settings for run time.
    if (design && (id == 267 || id == 932 || id == 1116))
        return;
    // The flag must already be in props: each part is shown or hidden from there, and the corner
    // only when both the header and the left strip are on.
    showPart(titleWin, props.flag(TBLflagTitle));
    showPart(headerWin, props.flag(TBLflagHeader));
    showPart(leftWin, props.flag(TBLflagLeft));
    showPart(cornerWin, props.flag(TBLflagHeader) && props.flag(TBLflagLeft));
    if (fieldWindow)
        WNDlayoutComponents(fieldWindow);
    layoutParts(true);
    refreshData(false);
}

void fldtable::applySizeProperty(int id, int32_t value)
{
    auto setSize = [this](os::Win w, bool width, int32_t v) {
        if (!w)
            return;
        os::Rect r;
        os::winRectInParent(w, r);
        WNDmoveWindow(w, r.left, r.top, width ? v : r.right - r.left, width ? r.bottom - r.top : v, 0);
        WNDlayoutComponents(fieldWindow);
    };
    switch (id) {
    case 280: props.at(TBLcolLeftWidth) = value; setSize(leftWin, true, value); break;
    case 515: props.at(TBLcolTitleHeight) = value; setSize(titleWin, false, value); break;
    case 516: props.at(TBLcolHeaderHeight) = value; setSize(headerWin, false, value); break;
    case 517: props.at(TBLcolRowHeight) = value; break;
    default: return;
    }
    layoutParts(true);
}

void fldtable::applyLineProperty(int, int32_t)
{
    // The part windows are laid out again, less the separators' new thickness.
    layoutParts(true);
}

void fldtable::applyColourProperty(int, uint32_t)
{
    // The parts take their colours as they are laid out again; then they are painted in them.
    layoutParts(true);
    for (os::Win w : {titleWin, headerWin, leftWin, cornerWin})
        if (w)
            WNDinvalidateRect(w, nullptr);
}

void fldtable::applyBorderProperty(int id, int32_t kind)
{
    std::vector<os::Win> windows;
    switch (id) {
    case 283: windows = {titleWin}; break;
    case 284: windows = {headerWin, cornerWin}; break;
    case 285: windows = {leftWin}; break;
    default: windows = {bodyWin}; break;
    }
    for (os::Win w : windows) {
        if (!w)
            continue;
        WNDborderStruct border;
        // The present border is read first, so that only its kind changes.
        WNDgetBorderSpec(w, &border);
        border.kind = int16_t(kind);
        WNDsetBorderSpec(w, &border, 1);
    }
    if (fieldWindow)
        WNDlayoutComponents(fieldWindow);
    layoutParts(true);
}

// ---- made and stored

fldbasic* TBLmakeField(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    LSTlistBoxStyle(format, record);
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    if (flags & recordHScroll)
        record.style |= os::ws::hScroll;
    if (flags & recordVScroll)
        record.style |= os::ws::vScroll;
    auto* t = new windowtable(&record);
    // Only a pointer is kept, so the format must live until createWindow has used it; the field
    // number is noted because another field may be current by then.
    t->pendingFormat = &format;
    t->pendingLine_ = format.currentField();
    t->pendingContext = WRFMTfieldContext(format, container);
    return t;
}

bool TBLstoreField(fldbasic* field, wrfmt& format)
{
    fldtable* t = TBLasTable(field);
    if (!t)
        return false;
    t->storeProperties(format);
    const uint32_t style = t->bodyWin ? WNDgetWindowLong(t->bodyWin, -16) : 0;
    WRFMTsetFieldFlagBit(format, WRfldFlags, 14, (style & os::ws::vScroll) != 0);
    WRFMTsetFieldFlagBit(format, WRfldFlags, 13, (style & os::ws::hScroll) != 0);
    format.setFieldLong(2, WRkindTable);
    if (crb* row = LSTsubRecord(format, true))
        t->props.write(*row);
    // The fields in the table after it, each naming the table and its place.
    const int self = format.currentField();
    for (fldbasic* c = t->firstChild; c; c = c->nextSibling) {
        int part = 0, column = 0;
        t->partOfField(c, part, column);
        // Column 3 and part 2 in table 7 pack to 0x03020007. A child that stands in none of the
        // parts is not stored.
        if (part && c->isClassField())
            FLDstoreField(c, format, int32_t((uint32_t(column * 256 + part) << 16) | (uint32_t(self) & 0xFFFF)));
    }
    WRFMTsetCurrentField(format, self);
    return true;
}
