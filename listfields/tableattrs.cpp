// The table field's notation: the properties kept in its property row (strips shown, sizes,
// separator lines, borders, colours, flags), its column count, the group of its columns and the
// properties of one column. See table.h.
#include <algorithm>

#include "fields/attributes.h"
#include "fields/bobj.h"
#include "fields/names.h"
#include "fields/popupmenu.h"
#include "fields/tree.h"
#include "library/classref.h"
#include "listfields/listbox.h"
#include "listfields/table.h"
#include "listfields/tableitems.h"
#include "notation/errnums.h"
#include "os/window.h"
#include "platform/wndcomponents.h"
#include "platform/wndpaint.h"
#include "notation/item.h"
#include "notation/params.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

enum : int {
    idColumnEdgesDrag = 267,
    idLeftWidth = 280,
    idLeftLine = 281,
    idLeftLineColour = 282,
    idTitleBorder = 283,
    idBodyBorder = 286,
    idTitleColour = 287,
    idHeaderColour = 288,
    idLeftColour = 289,
    idColumnCount = 290,
    idFieldColumn = 291,
    idFieldPart = 472,
    idFieldCell = 41,
    idFirstCell = 479,
    idLastFieldCell = 481,
    idLastCell = 484,
    idClearLines = 512,
    idLineAttributes = 513,
    idColumnLineColour = 464,
    idColumnLine = 469,
    idEditRows = 474,
    idAppend = 475,
    idLeftShown = 476,
    idTitleShown = 477,
    idHeaderShown = 478,
    idColumns = 485,
    idTitleLine = 487,
    idHeaderLine = 488,
    idRowLine = 489,
    idNoHeaderCell = 496,
    idColumnEdge = 497,
    idTitleHeight = 515,
    idHeaderHeight = 516,
    idRowHeight = 517,
    idHeaderMode = 932,
    idDesignSelected = 507,
    idFirstPartConstant = 360,
    idLastPartConstant = 364,
    idFirstHeaderModeConstant = 602,
    idLastHeaderModeConstant = 605,
    idTitleFixed = 1116,
    idLeftSelects = 1127,
};

struct flagId {
    int id;
    uint32_t bit;
    bool inverted;
};
const flagId flagIds[] = {
    {idTitleShown, TBLflagTitle, false}, {idHeaderShown, TBLflagHeader, false}, {idLeftShown, TBLflagLeft, false},
    {idAppend, TBLflagAppend, false},    {idEditRows, TBLflagEditRows, false},  {idColumnEdgesDrag, TBLflagFixedEdges, true},
    {idTitleFixed, TBLflagTitleFixed, true}, {idLeftSelects, TBLflagLeftSelects, false},
};
struct columnId {
    int id;
    int column;
};
const columnId sizeIds[] = {{idTitleHeight, TBLcolTitleHeight}, {idHeaderHeight, TBLcolHeaderHeight},
                            {idLeftWidth, TBLcolLeftWidth}, {idRowHeight, TBLcolRowHeight}};
const columnId lineIds[] = {{idTitleLine, TBLcolTitleLine}, {idHeaderLine, TBLcolHeaderLine},
                            {idLeftLine, TBLcolLeftLine}, {idRowLine, TBLcolRowLine}};
const columnId colourIds[] = {{idLeftLineColour, TBLcolLeftLineColour}, {idTitleColour, TBLcolTitleColour},
                              {idHeaderColour, TBLcolHeaderColour}, {idLeftColour, TBLcolLeftColour}};

void setBool(fldval& result, bool on) { result.setBool(on ? fvbYes : fvbNo, 0); }

int32_t numberOf(fldval* value, bool& ok)
{
    ok = value != nullptr;
    return value ? value->getLongConv(ok) : 0;
}

template <size_t N>
const columnId* find(const columnId (&table)[N], int id)
{
    for (const columnId& c : table)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The changes a live table shows at once.
void applyToTable(fldtable& t, int id, int32_t value)
{
    if (find(sizeIds, id)) {
        t.applySizeProperty(id, value);
        return;
    }
    if (find(colourIds, id) && id != idLeftLineColour) {
        t.applyColourProperty(id, uint32_t(value));
        return;
    }
    if (find(lineIds, id) || id == idLeftLineColour) {
        t.applyLineProperty(id, value);
        return;
    }
    for (const flagId& f : flagIds)
        if (f.id == id)
            t.applyFlagProperty(id, t.props.flag(f.bit) != f.inverted);
    if (id == idHeaderMode)
        t.applyFlagProperty(id, true);
    if (id >= idTitleBorder && id <= idBodyBorder)
        t.applyBorderProperty(id, value);
}

// A field of the table named by a parameter, among its fields or (background) its background
// objects: by name when it is text, else by number (a background object's counts them alone).
fldbasic* namedField(fldtable& t, fldval& name, bool background)
{
    auto inGroup = [background](fldbasic* f) { return (FLDasBackgroundField(f) != nullptr) == background; };
    if (name.type() == fftChar) {
        str255 text;
        name.getChar(text);
        const std::string wanted(text.cstring(STRtagInternal), size_t(text.length()));
        for (fldbasic* f = t.firstChild; f; f = f->nextSibling)
            if (inGroup(f) && FLDgetName(&t, f) == wanted)
                return f;
        return nullptr;
    }
    bool ok = false;
    const int32_t n = name.getLongConv(ok);
    if (!ok)
        return nullptr;
    if (!background) {
        fldbasic* f = FLDfindField(&t, n, false, -1);
        return f && inGroup(f) ? f : nullptr;
    }
    int32_t seen = 0;
    for (fldbasic* f = t.firstChild; f; f = f->nextSibling)
        if (inGroup(f) && ++seen == n)
            return f;
    return nullptr;
}

bool answerCell(fldtable& t, fldbasic* f, int32_t line, int id, fldval& result)
{
    int part = 0, column = 0;
    t.partOfField(f, part, column);
    if (!f || part != TBLpartBody || line < 1) {
        result.setItemRef(nullptr, false);
        return true;
    }
    result.setItemRef(FLDnewCellItem(&t, f, line, nullptr, int16_t(id)), true);
    return true;
}

// The table's methods of its lines: clearing and the list of the values stored per line, and the
// cell of a field on a line.
bool tableLineMethod(fldtable& t, int m1, int m2, notationparams& params, fldval& result)
{
    fldval first, second;
    if (m1 == idClearLines) {
        if (m2 != FLDopGet)
            return false;
        bool ok = true;
        const int32_t line = params.get(1, first) ? first.getLongConv(ok) : 0;
        const bool done = ok && line >= 0;
        if (done)
            t.clearRowAttributes(nullptr, line);
        setBool(result, done);
        return true;
    }
    if (m1 == idLineAttributes) {
        if (m2 == FLDopGet) {
            t.rowAttributesToList(result);
            return true;
        }
        if (m2 == FLDopCanAssign) {
            setBool(result, true);
            return true;
        }
        if (m2 != FLDopAssign)
            return false;
        setBool(result, params.get(1, first) && t.rowAttributesFromList(first));
        return true;
    }
    if (m2 != FLDopGet || params.count() != 2)
        return false;
    params.get(1, first);
    params.get(2, second);
    bool ok = false;
    const int32_t line = second.getLongConv(ok);
    fldbasic* f = ok && line >= 1 ? namedField(t, first, m1 > idLastFieldCell) : nullptr;
    return answerCell(t, f, ok ? line : 0, m1, result);
}

// A field's methods of its lines: its cell on a line, and clearing its values of a line.
bool fieldLineMethod(fldtable& t, fldbasic& field, int m1, notationparams& params, fldval& result)
{
    fldval given;
    params.get(1, given);
    bool ok = false;
    const int32_t line = given.getLongConv(ok);
    if (m1 == idFieldCell)
        return answerCell(t, &field, ok ? line : 0, m1, result);
    int part = 0, column = 0;
    t.partOfField(&field, part, column);
    const bool done = ok && line >= 0 && part == TBLpartBody && !t.design;
    if (done)
        t.clearRowAttributes(&field, line);
    setBool(result, done);
    return true;
}

}  // namespace

bool fldtable::tableAttribute(fldtable* table, tblprops& props, int id, int op, fldval* value, fldval& result)
{
    const flagId* flag = nullptr;
    for (const flagId& f : flagIds)
        if (f.id == id)
            flag = &f;
    const columnId* size = find(sizeIds, id);
    const columnId* line = find(lineIds, id);
    const columnId* colour = find(colourIds, id);
    const bool border = id >= idTitleBorder && id <= idBodyBorder;
    if (!flag && !size && !line && !colour && !border && id != idHeaderMode)
        return false;
    if (op == FLDopCanAssign) {
        setBool(result, true);
        return true;
    }
    if (op != FLDopGet && op != FLDopAssign)
        return false;
    const int column = size ? size->column : line ? line->column : colour ? colour->column
                                                                          : TBLcolTitleBorder + (id - idTitleBorder);
    if (op == FLDopGet) {
        if (flag)
            setBool(result, props.flag(flag->bit) != flag->inverted);
        else if (id == idHeaderMode)
            result.setConstOrLong(idFirstHeaderModeConstant, idLastHeaderModeConstant, props.headerMode());
        else if (line)
            result.setLong(props.get(column) + 1);
        else if (border && FLDborderConstantOf(props.get(column)))
            result.setConst(int16_t(FLDborderConstantOf(props.get(column))));
        else
            result.setLong(props.get(column));
        return true;
    }
    bool ok = false;
    int32_t v = 0;
    if (border) {
        // A border constant of either range (or a kind's number) is stored as its kind.
        int16_t kind = 0;
        ok = value && FLDborderKindOf(*value, true, kind);
        v = kind;
    } else if (id == idHeaderMode && value && (value->type() == fftConstant || value->type() == fftChar)) {
        v = value->getConstValue(idFirstHeaderModeConstant, idLastHeaderModeConstant, ok);
    } else {
        v = numberOf(value, ok);
    }
    if (!ok) {
        setBool(result, false);
        return true;
    }
    if (flag) {
        props.setFlag(flag->bit, (v != 0) != flag->inverted);
    } else if (id == idHeaderMode) {
        if (v < 0 || v > 3) {
            setBool(result, false);
            return true;
        }
        props.setFlag(TBLflagHeaderModeNot0, !(v & 1));
        props.setFlag(TBLflagHeaderMode1, (v & 2) != 0);
    } else if (size) {
        if (v < (id == idRowHeight ? 1 : 0) || v > 32767) {
            setBool(result, false);
            return true;
        }
        props.at(column) = v;
    } else if (line) {
        if (v < 1 || v > TBLnoLine + 1) {
            setBool(result, false);
            return true;
        }
        props.at(column) = v - 1;
    } else {
        props.at(column) = v;
    }
    if (table)
        applyToTable(*table, id, v);
    setBool(result, true);
    return true;
}

// ---- columns

bool fldtable::columnAttribute(fldtable* table, tblprops& props, int32_t n, int id, int op, fldval* value, fldval& result)
{
    if (n < 1 || n > int32_t(props.columns.size()))
        return false;
    tblcolrow& row = props.columns[size_t(n - 1)];
    switch (id) {
    case idColumnLineColour:
    case idColumnLine:
    case idColumnEdge:
        break;
    case idNoHeaderCell:
        if (op == FLDopGet)
            setBool(result, !(row.flags & TBLcolumnHeader));
        else if (op == FLDopCanAssign)
            setBool(result, false);
        else
            return false;
        return true;
    default: return false;
    }
    if (op == FLDopCanAssign) {
        setBool(result, true);
        return true;
    }
    if (op == FLDopGet) {
        result.setLong(id == idColumnLineColour ? int32_t(row.colour) : id == idColumnLine ? row.line + 1 : row.edge);
        return true;
    }
    if (op != FLDopAssign)
        return false;
    bool ok = false;
    int32_t v = numberOf(value, ok);
    if (!ok || (id == idColumnLine && (v < 1 || v > TBLnoLine + 1))) {
        setBool(result, false);
        return true;
    }
    if (id == idColumnEdge) {
        if (table && table->column(n)) {
            table->setColumnEdge(n, v);
        } else {
            const int32_t low = n > 1 ? props.columns[size_t(n - 2)].edge + TBLedgeGap : TBLedgeGap;
            const int32_t high = n < int32_t(props.columns.size()) ? props.columns[size_t(n)].edge - TBLedgeGap : TBLmostEdge;
            row.edge = std::max(low, std::min(v, high));
        }
    } else {
        if (id == idColumnLine)
            row.line = v - 1;
        else
            row.colour = uint32_t(v);
        if (table && table->column(n))
            table->applyColumnLine(n, row.line, row.colour);
    }
    setBool(result, true);
    return true;
}

bool fldtable::columnsMethod(fldtable* table, tblprops& props, int method, notationparams& params, fldval& result,
                      const CLASSREF* cls, int16_t field)
{
    const int32_t count = int32_t(props.columns.size());
    // A member goes under a copy of the path's group step, so that it writes back as that path.
    auto answerColumn = [&](int32_t n) {
        notationitem* step = params.item ? params.item->findAncestor(idColumns, idColumns) : nullptr;
        notationitem* parent = step ? step->clone() : nullptr;
        const RECREF ctx = params.context ? *params.context : RECREF{};
        if (table || !cls)
            result.setItemRef(NOTnewLiveTableColItem(ctx, table, n, parent, 0), true);
        else
            result.setItemRef(NOTnewTableColItem(ctx, cls->library, cls->number, field, n, parent, 0), true);
        return true;
    };
    auto columnParam = [&](int32_t& n) {
        fldval v;
        if (!params.get(1, v) || v.type() != fftItemRef)
            return false;
        auto* item = dynamic_cast<tablecolitem*>(v.getItemRef(false, true));
        if (!item || !NOTtableColMatches(*item, table, cls, field))
            return false;
        n = item->number();
        return true;
    };
    fldval v;
    bool ok = false;
    int32_t n = 0;
    switch (method) {
    case NOTidMember:
        n = params.get(1, v) ? v.getLongConv(ok) : 0;
        return ok && n >= 1 && n <= count && answerColumn(n);
    case NOTidFirst: return count >= 1 && answerColumn(1);
    case NOTidAdd:
    case NOTidInsertBefore:
    case NOTidInsertAfter: {
        int32_t edge = params.get(method == NOTidAdd ? 1 : 2, v) ? v.getLongConv(ok) : 0;
        edge = std::max(0, std::min(ok ? edge : 0, TBLfinalEdge));
        if (count >= TBLmostColumns)
            return false;
        if (table) {
            table->setColumnCount(count + 1, 0, edge);
        } else {
            tblcolrow row;
            row.edge = edge ? edge : 30;
            props.columns.push_back(row);
        }
        return int32_t(props.columns.size()) == count + 1 && answerColumn(count + 1);
    }
    case NOTidNext: return columnParam(n) && n < count && answerColumn(n + 1);
    case NOTidRemove:
        if (!columnParam(n) || n < 1 || n > count)
            return false;
        if (table)
            table->setColumnCount(count - 1, n, 0);
        else
            props.columns.erase(props.columns.begin() + (n - 1));
        setBool(result, true);
        return true;
    case NOTidCount: result.setLong(count); return true;
    default: return false;
    }
}

bool fldtable::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    if (op == FLDopAssign)
        FLDmarkChanged(this, true);
    if (fldtable::tableAttribute(this, props, id, op, value, result))
        return true;
    if ((id == idDesignSelected || id == FLDpropDragMode) && op == FLDopAssign && !baseAssigning) {
        baseAssigning = true;
        const bool done = FLDattribute(this, id, op, value, result);
        baseAssigning = false;
        updateChildStyles();
        return done;
    }
    if (bodyAttribute(id, op, value, result))
        return true;
    if (id == idColumnCount) {
        if (!design)
            return true;
        if (op == FLDopGet) {
            result.setLong(columnCount() + 1);
        } else if (op == FLDopAssign) {
            bool ok = false;
            const int32_t v = numberOf(value, ok) - 1;
            if (ok && v >= 0 && v <= TBLmostColumns)
                setColumnCount(v, 0, 0);
            setBool(result, true);
        } else {
            setBool(result, true);
        }
        return true;
    }
    return fldboundlist::attribute(id, op, value, result, params);
}

bool FLDtableChildAttribute(fldbasic& field, int m1, int m2, notationparams& params, fldval& result)
{
    fldtable* owner = TBLasTable(field.parent);
    if (owner && (m1 == idFieldCell || m1 == idClearLines) && m2 == FLDopGet && params.count() > 0)
        return fieldLineMethod(*owner, field, m1, params, result);
    // A field inside a table tells its place.
    if (owner && (m1 == idFieldColumn || m1 == idFieldPart)) {
        if (m2 != FLDopGet)
            return false;
        int part = 0, column = 0;
        owner->partOfField(&field, part, column);
        if (m1 == idFieldColumn)
            result.setLong(column);
        else
            result.setConstOrLong(idFirstPartConstant, idLastPartConstant, part);
        return true;
    }
    return false;
}

bool TBLnotation(fldbasic& field, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m3 != 0)
        return false;
    if (FLDtableChildAttribute(field, m1, m2, params, result))
        return true;
    fldtable* t = TBLasTable(&field);
    if (!t)
        return false;
    if (m1 == idColumns)
        return m2 != 0 && fldtable::columnsMethod(t, t->props, m2, params, result);
    if (!t->design && (m1 == idClearLines || m1 == idLineAttributes || (m1 >= idFirstCell && m1 <= idLastCell)))
        return tableLineMethod(*t, m1, m2, params, result);
    if (m1 == idColumnCount || TBLtableAttributeId(m1)) {
        fldval value;
        const bool given = m2 == FLDopAssign && params.get(1, value);
        return t->attribute(m1, m2, given ? &value : nullptr, result, &params);
    }
    return false;
}

bool TBLtableAttributeId(int id)
{
    if (id == FLDpropHorzScrollBar || id == FLDpropVertScrollBar || id == FLDpropHorzScrollPos ||
        id == FLDpropVertScrollPos || id == FLDpropBorder || id == idDesignSelected || id == FLDpropDragMode)
        return true;
    for (const flagId& f : flagIds)
        if (f.id == id)
            return true;
    return find(sizeIds, id) || find(lineIds, id) || find(colourIds, id) ||
           (id >= idTitleBorder && id <= idBodyBorder) || id == idHeaderMode;
}

bool TBLrecordAttribute(wrfmt& format, int property, int code, fldval* value, fldval& result)
{
    if (format.fieldKind() != WRkindTable || !TBLtableAttributeId(property))
        return false;
    crb* record = WRFMTcurrentFieldRecord(format);
    fldval* held = record ? record->getFieldVal(3, false) : nullptr;
    tblprops props = tblprops::read(held && held->type() == fftCrb ? held->getCrb(false) : nullptr);
    if (!fldtable::tableAttribute(nullptr, props, property, code, value, result))
        return false;
    if (code == FLDopAssign && result.getLong() == 1)
        if (crb* row = LSTsubRecord(format, true))
            props.write(*row);
    return true;
}

// ---- the body and the outer window

bool fldtable::bodyAttribute(int id, int op, fldval* value, fldval& result)
{
    const bool scroll = id == FLDpropHorzScrollBar || id == FLDpropVertScrollBar || id == FLDpropHorzScrollPos ||
                        id == FLDpropVertScrollPos;
    if ((!scroll && id != FLDpropBorder) || !bodyWin)
        return false;
    bool done = false;
    if (scroll) {
        // The field's shared handling works on its client window: the body, for the while.
        const os::Win client = clientWindow;
        clientWindow = bodyWin;
        done = FLDtextAttribute(this, id, op, value, result);
        clientWindow = client;
    } else {
        done = POPMborderProperty(this, op, value, result);
    }
    if (done && op == FLDopAssign && id != FLDpropHorzScrollPos && id != FLDpropVertScrollPos) {
        WNDlayoutComponents(fieldWindow);
        layoutParts(true);
        setScrollRange(true);
        WNDinvalidateRect(fieldWindow, nullptr);
    }
    return done;
}

void fldtable::updateChildStyles()
{
    constexpr uint8_t draggedWhole = 3, draggedWholeCopy = 4;
    const bool off = dragMode == draggedWhole || dragMode == draggedWholeCopy;
    for (fldbasic* child = firstChild; child; child = child->nextSibling)
        if (os::Win w = FLDgetHwnd(child))
            os::winEnable(w, !off && !FLDinheritedDisabled(child));
}

bool TBLstoredColumnGroup(wrfmt& format, const CLASSREF& cls, int16_t field, int m2, int m3, notationparams& params,
                          fldval& result)
{
    WRFMTsetCurrentField(format, field);
    if (m3 != 0 || format.currentField() == 0 || format.fieldKind() != WRkindTable)
        return false;
    crb* record = WRFMTcurrentFieldRecord(format);
    fldval* held = record ? record->getFieldVal(3, false) : nullptr;
    tblprops props = tblprops::read(held && held->type() == fftCrb ? held->getCrb(false) : nullptr);
    const size_t before = props.columns.size();
    if (!fldtable::columnsMethod(nullptr, props, m2, params, result, &cls, field))
        return false;
    if (props.columns.size() != before) {
        if (FMTcheckChange(cls) != 0) {
            if (m2 == NOTidRemove)
                setBool(result, false);
            else
                NOTsetEmptyRef(result);
            return true;
        }
        if (crb* row = LSTsubRecord(format, true))
            props.write(*row);
        format.saveClass(true);
    }
    return true;
}
