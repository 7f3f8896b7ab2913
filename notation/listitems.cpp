// The notation of lists: finding the list of an item, the helpers the list files share, list
// items met again in a chain, and what the rows layer asks of this layer (see listitems.h).
#include "notation/listitems.h"
#include "notation/listinternal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "calc/calcbuf.h"
#include "calc/listhold.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "notation/childlists.h"
#include "notation/dispatch.h"
#include "notation/errnums.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/services.h"
#include "notation/stepitems.h"
#include "notation/tokenwriter.h"
#include "notation/variableitem.h"
#include "rows/keydesc.h"
#include "rows/listsort.h"
#include "rows/lsthandle.h"
#include "rows/recdef.h"
#include "rows/smartlist.h"
#include "values/packedcodes.h"

namespace {

constexpr const char* tag = "DMLSTN";

}  // namespace

namespace LSTN {

static_assert(std::is_trivially_copyable_v<RECREF>, "a filter keeps its context as bytes");

const RECREF& contextOf(const notationparams& params)
{
    static const RECREF none;
    return params.context ? *params.context : none;
}

// A new item reference to the item (owned by the value).
void itemRef(fldval& result, notationitem* item)
{
    if (item)
        result.setItemRef(item, true);
    else
        result.setEmpty(fftItemRef, 0);
}

notationitem* cloneOf(notationitem* item) { return item ? item->clone() : nullptr; }

std::int32_t rowOf(qlist& list, std::int32_t row)
{
    if (list.isRow())
        return 1;
    return row == 0 ? list.curRow() : row;
}

// The value of parameter n as a number, or the row of a row item of this list.
bool rowParam(qlist& list, notationparams& params, int n, std::int32_t& row)
{
    fldvalbuf v;
    if (!params.get(n, v))
        return false;
    if (v.type() == fftItemRef) {
        notationitem* it = v.getItemRef(false, true);
        auto* r = dynamic_cast<LSTrowItem*>(it);
        if (!r || LSTlistOfItem(r, false) != &list)
            return false;
        row = rowOf(list, r->row());
        return true;
    }
    row = v.getLong();
    return true;
}

int rowCalculation::evaluate(qlist& list, std::int32_t row, fldval& out)
{
    if (!rows || rows->list() != &list)
        rows = std::make_unique<DMvarIter>(list, calc.context);
    DMvarIterScope scope(*rows, nullptr, row);
    return calc.evaluate(nullptr, out);
}

// A test of one row from a calculation given in the context (its tokens copied); the row is the
// list's current line while it runs, and the calculation reads the row's columns.
qlist::rowTest calculationTest(const RECREF& ctx, int kind, const unsigned char* tokens, std::int32_t length)
{
    auto calc = std::make_shared<rowCalculation>();
    calc->calc.set(ctx, static_cast<int16_t>(kind), tokens, length, 0, 0, 0);
    return [calc](qlist& list, std::int32_t row) -> int {
        if (!calc->calc.tokens || calc->calc.length <= 0)
            return 0;
        fldvalbuf r;
        if (int e = calc->evaluate(list, row, r))
            return e < 2 ? 100 + e : e;
        return r.getBool() == fvbYes ? 0 : 1;
    };
}

// The calculation of parameter n as a row test; false when the parameter has none.
bool calculationParam(const notationparams& params, int n, qlist::rowTest& out, handle& tokens, int& kind)
{
    if (n > params.count())
        return false;
    if (!params.getTokens(n, tokens, kind) || tokens.length() <= 0) {
        // An evaluated value: its text is the calculation.
        fldvalbuf v;
        params.get(n, v);
        str255 text;
        v.getChar(text);
        if (text.isEmpty())
            return false;
        handle h;
        tokbuf buffer{&h, 0};
        int32_t es = 0, ee = 0;
        if (TOKtokenizeItem(contextOf(params), 1, text.chars(), text.length(), es, ee, buffer) != 0)
            return false;
        tokens.copyFrom(h);
        kind = 1;
    }
    out = calculationTest(contextOf(params), kind, tokens.data(), tokens.length());
    return true;
}

// What may follow a column, a row and a cell in a path: the ids their handlers answer (a cell
// that holds a list or an object takes any id, as a variable does).
uint16_t* columnChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {idColumnType, idSourceText, idColumnSubtype, idColumnLength, idTotal, idAverage,
                                  idMinimum, idMaximum, idClear, idType, idSubtype, idLength, idRemoveDuplicates,
                                  idTableColumnFirst, idTableColumnSecond, idTableColumnThird, idSourceTextDesign});
}

uint16_t* rowChildren()
{
    static std::vector<uint16_t> list;
    return NOTownChildList(list, {idRowNumber, idSelected, idAssignRow, idClear, idRowToVariables, idVariablesToRow,
                                  idPropertyObject, idRowStatus, idRowVisible, idRowVisibleNumber, idRowFilterLevel,
                                  idOldContents, idNewContents, idRowInt2, idRowValue3, idRowInt4, idRowValue5});
}

uint16_t* cellChildren()
{
    // A cell's own ids (the aggregates) are among them.
    return NOTfullChildList();
}

bool isListItem(notationitem* item)
{
    return dynamic_cast<LSTcellItem*>(item) || dynamic_cast<LSTrowItem*>(item) || dynamic_cast<LSTcolumnItem*>(item);
}

}  // namespace LSTN

using namespace LSTN;

namespace {

// ---- finding the list of an item ------------------------------------------------------------------------

qlist* rootList(notationitem* root)
{
    if (!root)
        return nullptr;
    if (auto* v = dynamic_cast<valueitem*>(root)) {
        fldval& held = v->value();
        return held.type() == fftList ? held.getList(false, true, false) : nullptr;
    }
    RECREF ctx;
    int32_t kind = 0;
    int16_t number = 0;
    if (!root->getVariableRef(false, false, false, ctx, kind, number))
        return nullptr;
    FVALREF ref(kind, number);
    ref.context = ctx;
    lsthandle h;
    h.defineFromRef(ref, nullptr);
    return h.list();
}

}  // namespace

bool NOTchainHoldsCall(notationitem* chain)
{
    for (notationitem* it = chain; it; it = it->parent())
        if (it->kind() == NOTkindCall)
            return true;
    return false;
}

// A group step between a column and its list (the columns group, 624) names no list itself.
static bool columnsStep(notationitem* it) { return it->kind() == 0 && it->id() == idColumns; }

bool LSTrootVariable(notationitem* item, RECREF& ctx, int32_t& kind)
{
    notationitem* at = item;
    while (at && (isListItem(at) || columnsStep(at)))
        at = at->parent();
    int16_t number = 0;
    kind = 0;
    return at && !dynamic_cast<valueitem*>(at) && at->getVariableRef(false, false, false, ctx, kind, number);
}

qlist* LSTlistOfItem(notationitem* item, bool forUpdate)
{
    std::vector<std::pair<int16_t, int32_t>> cells;
    notationitem* at = item;
    while (at && (isListItem(at) || columnsStep(at))) {
        if (auto* c = dynamic_cast<LSTcellItem*>(at)) {
            if (static_cast<int>(cells.size()) >= LSTmaxCellDepth)
                return nullptr;
            cells.emplace_back(c->column(), c->row());
        }
        at = at->parent();
    }
    qlist* list = rootList(at);
    for (auto it = cells.rbegin(); list && it != cells.rend(); ++it) {
        // The innermost cell is the item's own: its list is the one that holds it.
        if (it + 1 == cells.rend() && dynamic_cast<LSTcellItem*>(item))
            break;
        fldval* v = list->getColValRef(rowOf(*list, it->second), it->first, forUpdate);
        list = v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
    }
    return list;
}

qlist* LSTlistOfPath(notationitem* chain, const RECREF& ctx)
{
    if (!chain || NOTchainHoldsCall(chain))
        return nullptr;
    qlist* list = nullptr;
    notationitem* resolved = nullptr;
    if (NOTresolveChain(chain, ctx, resolved, false) && resolved) {
        if (auto* cell = dynamic_cast<LSTcellItem*>(resolved)) {
            qlist* holder = LSTlistOfItem(cell, false);
            fldval* v = holder ? holder->getColValRef(rowOf(*holder, cell->row()), cell->column(), false) : nullptr;
            list = v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
        } else {
            list = LSTlistOfItem(resolved, false);
        }
    }
    delete resolved;
    return list;
}

bool LSTboundCell(notationitem* chain, const RECREF& ctx, RECREF& holder, int32_t& kind, int16_t& number, qlist*& list,
                  int& column)
{
    list = nullptr;
    column = 0;
    if (!chain || chain->isChainValid(false) || NOTchainHoldsCall(chain))
        return false;
    notationitem* resolved = nullptr;
    if (NOTresolveChain(chain, ctx, resolved, false) && resolved) {
        auto* cell = dynamic_cast<LSTcellItem*>(resolved);
        // Row items between the cell and its list name no list of their own.
        notationitem* root = cell ? cell->parent() : nullptr;
        while (root && dynamic_cast<LSTrowItem*>(root))
            root = root->parent();
        if (cell && cell->row() == 0 && root && !isListItem(root) &&
            root->getVariableRef(false, false, false, holder, kind, number)) {
            qlist* l = LSTlistOfItem(cell, false);
            if (l && l == rootList(root) && !l->getOwner() && !l->isSmart()) {
                list = l;
                column = cell->column();
            }
        }
    }
    delete resolved;
    return list != nullptr;
}

notationitem* LSTcellReferredItem(notationitem* item, const RECREF& ctx)
{
    if (!item || !NOTisItem(item))
        return nullptr;
    notationitem* resolved = nullptr;
    auto* cell = dynamic_cast<LSTcellItem*>(item);
    if (!cell && !item->isChainValid(false) && !NOTchainHoldsCall(item) && NOTresolveChain(item, ctx, resolved, false))
        cell = dynamic_cast<LSTcellItem*>(resolved);
    notationitem* referred = nullptr;
    qlist* list = cell ? LSTlistOfItem(cell, false) : nullptr;
    const int32_t row = list ? rowOf(*list, cell->row()) : 0;
    if (list && cell->column() >= 1 && cell->column() <= list->colCnt() && row >= 1 &&
        row <= (list->isRow() ? 1 : list->rowCount())) {
        fftdesc type;
        list->getColumnType(cell->column(), type);
        fldval* held = type.type == fftItemRef ? list->getColValRef(row, cell->column(), false) : nullptr;
        notationitem* target = held && held->type() == fftItemRef ? held->getItemRef(false, true) : nullptr;
        if (target && NOTisItem(target) && !target->isEmptyPlain())
            referred = target->clone();
    }
    delete resolved;
    return referred;
}

bool LSTboundCurrentLine(notationitem* chain, const RECREF& ctx, RECREF& holder, int32_t& kind, int16_t& number)
{
    if (!chain || chain->isChainValid(false) || NOTchainHoldsCall(chain))
        return false;
    bool found = false;
    notationitem* resolved = nullptr;
    if (NOTresolveChain(chain, ctx, resolved, false) && resolved) {
        // An assignment invokes the property on the variable item above it (no other item between).
        auto* variable = dynamic_cast<variableitem*>(resolved->parent());
        found = resolved->kind() == 0 && resolved->id() == idCurRow && variable && !variable->columnFlag() &&
                variable->getVariableRef(false, false, true, holder, kind, number);
    }
    delete resolved;
    return found;
}

bool LSTparseCellName(const unsigned char* text, int32_t length, int& column, int32_t& row)
{
    column = 0;
    row = 0;
    bool seenC = false, seenR = false;
    int32_t i = 0;
    while (i < length) {
        const unsigned char c = text[i] | 0x20;
        if (c != 'c' && c != 'r')
            return false;
        if ((c == 'c' && seenC) || (c == 'r' && seenR))
            return false;
        ++i;
        int64_t n = 0;
        int32_t digits = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            n = n * 10 + (text[i] - '0');
            if (n > 2000000000)
                return false;
            ++i;
            ++digits;
        }
        if (digits == 0)
            return false;
        if (c == 'c') {
            if (n > 400)
                return false;
            column = static_cast<int>(n);
            seenC = true;
        } else {
            row = static_cast<int32_t>(n);
            seenR = true;
        }
    }
    return seenC && column > 0;
}

notationitem* LSTnewCellItem(qlist& list, int16_t column, int32_t row, notationitem* parent)
{
    notationitem* above = cloneOf(parent);
    if (!list.isRow() && !dynamic_cast<LSTrowItem*>(above)) {
        above = new LSTrowItem(row, above);
        if (row == 0)
            above->setImplicit(true);
    }
    return new LSTcellItem(column, row, above);
}

// ---- list items met again in a chain being resolved ---------------------------------------------

namespace {

// The item itself (a copy) under the result so far, which it takes over.
notationitem* standsForItself(notationitem& self, notationitem*& soFar)
{
    notationitem* copy = self.duplicate(nullptr);
    if (!copy)
        ERRoutOfMemory(tag, __LINE__);
    if (soFar) {
        copy->setParent(soFar, true);
        soFar = nullptr;
    }
    return copy;
}

}  // namespace

notationitem* LSTcolumnItem::resolveNext(const RECREF&, notationitem*& soFar, int&, strxxx&)
{
    return standsForItself(*this, soFar);
}

notationitem* LSTrowItem::resolveNext(const RECREF&, notationitem*& soFar, int&, strxxx&)
{
    return standsForItself(*this, soFar);
}

notationitem* LSTcellItem::resolveNext(const RECREF&, notationitem*& soFar, int&, strxxx&)
{
    return standsForItself(*this, soFar);
}

// ---- what the rows layer asks of this layer
// --------------------------------------------------------------------------

LSTsortServices LSTnotationSortServices()
{
    LSTsortServices s;
    s.keyFromSortFields = LSTkeyFromSortFields;
    s.evalCalculation = [](void* calculation, qlist& list, std::int32_t row, fldval& out) {
        auto* calc = static_cast<rowCalculation*>(calculation);
        const std::int32_t saved = list.curRow();
        list.setCurRow(row);
        // A smart list sorts the rows its partner keeps, and a path through the list's current
        // line (lList.lQty) reads the front list: its current line is the row's visible line
        // meanwhile (none for a row a filter hides).
        auto* partner = dynamic_cast<smartlist*>(&list);
        qlist* front = partner ? &partner->front() : nullptr;
        const std::int32_t frontSaved = front ? front->curRow() : 0;
        if (front)
            front->setCurRow(partner->findVisible(row, false));
        if (calc->evaluate(list, row, out) != 0)
            out.setEmpty(fftChar, 0);
        if (front)
            front->setCurRow(frontSaved);
        list.setCurRow(saved);
    };
    return s;
}

LSTsmartServices LSTnotationSmartServices()
{
    LSTsmartServices s;
    s.filterText = [](const LSTfilter& f, std::string& text) {
        if (f.tokens.empty()) {
            text = f.text;
            return !text.empty();
        }
        if (f.context.size() != sizeof(RECREF))
            return false;
        calcbuf calc;
        std::memcpy(static_cast<void*>(&calc.context), f.context.data(), sizeof(RECREF));
        calc.set(calc.context, f.kind, f.tokens.data(), static_cast<int32_t>(f.tokens.size()), 0, 0, 0);
        fldvalbuf v;
        calc.detokenizeInto(v);
        str255 t;
        v.getChar(t);
        text.assign(reinterpret_cast<const char*>(t.chars()), static_cast<std::size_t>(t.length()));
        return true;
    };
    s.tokenizeFilter = [](void* context, const std::string& text, LSTfilter& out) {
        RECREF ctx;
        if (context)
            ctx = *static_cast<const RECREF*>(context);
        handle h;
        tokbuf buffer{&h, 0};
        int32_t es = 0, ee = 0;
        if (TOKtokenizeItem(ctx, 1, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                            es, ee, buffer) != 0)
            return false;
        out.kind = 1;
        out.context.assign(reinterpret_cast<const unsigned char*>(&ctx),
                           reinterpret_cast<const unsigned char*>(&ctx) + sizeof ctx);
        out.tokens.assign(buffer.data(), buffer.data() + buffer.length());
        return true;
    };
    return s;
}

