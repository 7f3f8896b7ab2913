// Field references through the data manager: the buffer and column a reference names, following
// reference columns, reading, reading in place, assigning, names and types, and filling a binding
// from delimited text. See dataman.h.
#include <cstring>

#include "calc/fieldref.h"
#include "calc/rowcontext.h"
#include "calc/services.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/eventmessage.h"
#include "core/strings.h"
#include "datafile/dataman.h"
#include "datafile/holders.h"
#include "datafile/keptserve.h"
#include "datafile/records.h"
#include "datafile/search.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// An event parameter's value in the running event's message; null when it carries none.
fldval* parameterPlace(const FVALREF& ref)
{
    const auto& place = DMserviceTable().eventParameterPlace;
    return place ? place(ref.context, ref.getNumber()) : nullptr;
}

bool isReferenceColumn(const crbcol* d) { return d && (d->type == fftReference || d->type == fftItemRef); }

// Columns whose reading may run something or bind an object: never read in place.
bool readsInPlace(const crbcol* d)
{
    switch (d->type) {
    case fftReference:
    case fftItemRef:
    case fftList:
    case fftRowDef:
    case fftCrb:
    case fftObject:
    case fftObjRef: return false;
    default: return true;
    }
}

void* contextOf(const FVALREF& ref) { return const_cast<RECREF*>(&ref.context); }

dmtrans* transOf(dmtrans* t) { return t ? t : DMcurrentTrans(); }

bool computedHash(int32_t kind, int number) { return REFisColumnKind(kind) && (number < 1 || number > 60); }

// A row context standing in the transaction that covers the reference: the cell it reads into
// out (newest context first). False when none covers it.
bool readRowContext(dmtrans& t, const FVALREF& ref, fldval& out)
{
    for (DMiterRecord* r = t.iterHead; r; r = r->next)
        if (r->rows && r->rows->read(ref, out))
            return true;
    return false;
}

bool rowContextCovers(dmtrans& t, const FVALREF& ref)
{
    for (DMiterRecord* r = t.iterHead; r; r = r->next)
        if (r->rows && r->rows->columnFor(ref))
            return true;
    return false;
}

}  // namespace

namespace {

// The buffer and column a reference finally names, reference columns followed; named is the
// reference that names them (target when one was followed).
bool finalColumn(dmtrans& t, const FVALREF& ref, FVALREF& target, const FVALREF*& named, crb*& b, int& c)
{
    named = &ref;
    bool found = DMrefColumn(t, ref, b, c);
    // Only a reference column leads elsewhere.
    if (found && isReferenceColumn(b->column(c)) && DMresolveFieldRef(&t, ref, target, true)) {
        named = &target;
        found = DMrefColumn(t, target, b, c);
    }
    return found && c >= 1;
}

}  // namespace

namespace {

// The holders found last on this thread, by transaction, kind and context record: a reference
// read or assigned again (a method's variable in a loop) reaches its holder without the way
// through the variable table, as long as nothing on that way changed since.
struct holderMemo {
    uint64_t generation = 0;
    const dmtrans* t = nullptr;
    int32_t kind = 0;
    RECREF ctx;
    DMholder* holder = nullptr;
    // The holder's group as it was found: a group taken out of its table (and perhaps put back
    // under another key) without a new generation no longer answers for the record.
    vargroup* group = nullptr;
    void* groupOwner = nullptr;
    intptr_t groupKey = 0;
    void* groupFile = nullptr;  // the data file the group was bound to
};

bool memoHolds(const holderMemo& m)
{
    const vargroup* g = m.holder->group;
    return g == m.group && g && g->attached && g->owner == m.groupOwner && g->key == m.groupKey &&
           g->dataFile == m.groupFile;
}
thread_local holderMemo memos[8];

holderMemo& memoFor(const dmtrans& t, int32_t kind, const RECREF& ctx)
{
    uintptr_t h = uintptr_t(&t) >> 4 ^ uintptr_t(kind) ^ uintptr_t(ctx.methodCall) >> 4 ^ uintptr_t(ctx.instance) >> 4;
    return memos[(h ^ h >> 3) & 7];
}

}  // namespace

bool DMheldHolder(dmtrans& t, const RECREF& ctx, int32_t kind, DMholder*& out)
{
    out = nullptr;
    // Task variables are keyed by the instance's task, which the record alone does not give.
    const bool memoed = kind != REFkindTaskVar;
    holderMemo* memo = memoed ? &memoFor(t, kind, ctx) : nullptr;
    if (memo && memo->generation == VARTbindingGeneration() && memo->t == &t && memo->kind == kind &&
        memo->ctx == ctx && !memo->holder->switchPending && memo->holder->buffer && memoHolds(*memo)) {
        out = memo->holder;
        TRANSused(t);
        if (out->mode <= 1)
            DMsettled(out->fileBuffer());
        return true;
    }
    DMholder* h = nullptr;
    if (!TRANSfindHolder(t, ctx, nullptr, kind, h, false, 0, false) || !h)
        return false;
    if (memo && h->buffer) {
        memo->generation = VARTbindingGeneration();
        memo->t = &t;
        memo->kind = kind;
        memo->ctx = ctx;
        memo->holder = h;
        t.remembered = 1;
        memo->group = h->group;
        memo->groupOwner = h->group ? h->group->owner : nullptr;
        memo->groupKey = h->group ? h->group->key : 0;
        memo->groupFile = h->group ? h->group->dataFile : nullptr;
    }
    out = h;
    return true;
}

namespace {

crb* plainColumnOf(dmtrans* t, const FVALREF& ref, int& c);

// Whoever uses a binding that stands settles its buffer first (DMsettled(k.file)), as every
// finder of a holder does: a row a query handed out for the buffer is taken then.
[[gnu::always_inline]] inline bool keptStands(const DMkeptBinding& k, const dmtrans& t)
{
    return DMJOINkeptStands(k, t);
}

void keepBinding(DMkeptBinding& k, dmtrans& t, DMholder* h)
{
    k.t = &t;
    t.remembered = 1;
    k.generation = VARTbindingGeneration();
    k.holder = h;
    k.buffer = h ? h->buffer : nullptr;
    k.file = h ? h->fileBuffer() : nullptr;
    k.group = h ? h->group : nullptr;
    k.groupOwner = h && h->group ? h->group->owner : nullptr;
    k.groupKey = h && h->group ? h->group->key : 0;
}

}  // namespace

dmbuffer* DMkeptFileClass(dmtrans* t, const FVALREF& ref, DMkeptBinding& kept, bool settle)
{
    dmtrans* use = transOf(t);
    if (!use)
        return nullptr;
    if (keptStands(kept, *use) && kept.holder->prepared && kept.holder->mode <= 1) {
        // The holder's buffer is the one kept (keptStands), so it is a file class's buffer as it
        // was when kept.
        auto* b = static_cast<dmbuffer*>(kept.buffer);
        if (kept.file == b && b->fileClassObject()) {
            TRANSused(*use);
            if (settle)
                DMsettled(b);
            return b;
        }
    }
    kept.t = nullptr;
    DMholder* h = nullptr;
    dmbuffer* b = nullptr;
    if (DMbinding(*use, DMfileOfRef(ref), DMaccessRead, h, b))
        return nullptr;
    if (h && static_cast<crb*>(b) == h->buffer)
        keepBinding(kept, *use, h);
    return b;
}

dmbuffer* DMkeptWritable(dmtrans& t, DMkeptBinding& kept)
{
    if (!keptStands(kept, t) || !kept.holder->prepared || kept.holder->mode != 0)
        return nullptr;
    auto* b = static_cast<dmbuffer*>(kept.buffer);
    if (kept.file != b || !b->fileClassObject())
        return nullptr;
    TRANSused(t);
    DMsettled(b);
    return b;
}

crb* DMkeptPlainColumn(dmtrans* t, const FVALREF& ref, int& column, DMkeptBinding& kept)
{
    column = 0;
    dmtrans* use = transOf(t);
    // A row context may stand in for the column on any call: asked each time.
    if (!use || ref.item || (use->iterHead && rowContextCovers(*use, ref)))
        return plainColumnOf(t, ref, column);
    if (keptStands(kept, *use) && ref.number >= 1) {
        column = ref.number;
        TRANSused(*use);
        DMsettled(kept.file);
        return kept.buffer;
    }
    kept.t = nullptr;
    crb* b = plainColumnOf(t, ref, column);
    DMholder* h = nullptr;
    crb* again = nullptr;
    int c = 0;
    // Only a column of a holder's own buffer is kept (a row or an item stands elsewhere).
    if (b && ref.kind != REFkindRow && DMrefColumn(*use, ref, again, c, &h) && h && again == b && h->buffer == b)
        keepBinding(kept, *use, h);
    return b;
}

bool DMrefColumn(dmtrans& t, const FVALREF& ref, crb*& buffer, int& column, DMholder** holder)
{
    buffer = nullptr;
    column = 0;
    if (holder)
        *holder = nullptr;
    // A reference without an item names its target itself: read in place, not copied (this runs
    // for every variable a line reads or assigns).
    RECREF resolved;
    const RECREF* at = &ref.context;
    int32_t kind = ref.kind;
    int16_t number = ref.number;
    if (ref.item) {
        int32_t extra = 0;
        ref.getTarget(resolved, kind, number, extra);
        at = &resolved;
    }
    const RECREF& ctx = *at;
    column = number;
    if (ref.item) {
        buffer = TRANSitemHolder(t, ref, kind);
        if (buffer)
            return true;
    }
    if (kind == REFkindRow) {
        const auto& row = DMserviceTable().instanceRow;
        buffer = row ? row(ctx) : nullptr;
        return buffer != nullptr;
    }
    DMholder* h = nullptr;
    if (!DMheldHolder(t, ctx, kind, h) || !h->buffer)
        return false;
    if (holder)
        *holder = h;
    buffer = h->buffer;
    return true;
}

bool DMresolveFieldRef(dmtrans* t, const FVALREF& ref, FVALREF& out, bool follow)
{
    dmtrans* use = transOf(t);
    if (!use)
        return false;
    FVALREF reached;
    const FVALREF* at = &ref;
    bool moved = false;
    for (int depth = 0; depth < crb::maxReferenceDepth; ++depth) {
        crb* b = nullptr;
        int c = 0;
        if (at->getKind() == REFkindParameter)
            break;
        FVALREF next;
        if (!DMrefColumn(*use, *at, b, c) || !isReferenceColumn(b->column(c))) {
            // A cell of a list's item-reference column is a reference column as well.
            notationitem* referred =
                at->itemValid() ? CALCnotationOps().cellReferredItem(at->getItem(), at->context) : nullptr;
            if (!referred)
                break;
            next.setItem(at->context, referred, true, false);
        } else {
            bool fromItem = false;
            if (!CRBgetColumnRef(*b, contextOf(*at), c, next, fromItem))
                break;
        }
        if (next.isNull())
            break;
        reached = next;
        at = &reached;
        moved = true;
        if (!follow)
            break;
    }
    if (moved)
        out = reached;
    return moved;
}

void DMreadFieldRef(dmtrans* t, const FVALREF& ref, fldval& out)
{
    int32_t kind = ref.getKind();
    int number = ref.getNumber();
    if (kind == REFkindConstant && !ref.item) {
        out.setConst(static_cast<int16_t>(number));
        return;
    }
    if (kind == REFkindParameter && !ref.item) {
        const auto& parameter = DMserviceTable().eventParameter;
        if (parameter && parameter(ref.context, number, out))
            return;
    }
    if (kind == 0 && ref.itemValid()) {
        // As an assignment does: a path resolved now, else the value of the path itself.
        FVALREF now;
        now.copy(ref);
        now.refresh();
        if (!now.itemValid() || now.getKind() != 0) {
            DMreadFieldRef(t, now, out);
            return;
        }
        if (!CALCnotationOps().chainValue(now.getItem(), now.context, out))
            out.setEmptyChar(0);
        return;
    }
    dmtrans* use = transOf(t);
    if (computedHash(kind, number) && DMreadHashVar(DMdataManager(), ref.context, number, out))
        return;
    if (!use) {
        out.setEmptyChar(0);
        return;
    }
    if (use->iterHead && readRowContext(*use, ref, out))
        return;
    crb* b = nullptr;
    int c = 0;
    FVALREF target;
    const FVALREF* named = nullptr;
    if (!finalColumn(*use, ref, target, named, b, c)) {
        // An item reference variable reads as the item it refers to.
        if (named == &target && target.getKind() == 0 && target.itemValid()) {
            DMreadFieldRef(t, target, out);
            return;
        }
        out.setEmptyChar(0);
        return;
    }
    b->putFieldVal(c, 127, 0, out, false, contextOf(*named));
}

namespace {

// The buffer and column of a reference that names a column of its holder's buffer itself, with
// nothing standing in for it; else null.
crb* plainColumnOf(dmtrans* t, const FVALREF& ref, int& c)
{
    int32_t kind = ref.kind;
    c = 0;
    if (ref.item || kind == REFkindConstant || kind == REFkindParameter || kind == REFkindRow ||
        computedHash(kind, ref.number))
        return nullptr;
    dmtrans* use = transOf(t);
    crb* b = nullptr;
    if (!use || (use->iterHead && rowContextCovers(*use, ref)) || !DMrefColumn(*use, ref, b, c) || c < 1)
        return nullptr;
    return b;
}

}  // namespace

crb* DMplainColumnBuffer(dmtrans* t, const FVALREF& ref, int& column) { return plainColumnOf(t, ref, column); }

bool DMreadPlainFieldRef(dmtrans* t, const FVALREF& ref, fldval& out)
{
    int c = 0;
    crb* b = plainColumnOf(t, ref, c);
    return b && b->plainScalar(c, out);
}

namespace {

const fldval* peekColumn(crb* b, int c, const FVALREF& ref)
{
    const crbcol* d = b->column(c);
    if (!d || !readsInPlace(d) || b->calculatedColumns() || !b->inSync())
        return nullptr;
    return b->getFieldVal(c, false, contextOf(ref));
}

}  // namespace

const fldval* DMpeekFieldRef(dmtrans* t, const FVALREF& ref)
{
    if (ref.getKind() == REFkindParameter && !ref.item)
        return parameterPlace(ref);
    int c = 0;
    crb* b = plainColumnOf(t, ref, c);
    return b ? peekColumn(b, c, ref) : nullptr;
}

namespace {

bool readOrPeek(crb* b, int c, const FVALREF& ref, fldval& out, const fldval*& peeked)
{
    peeked = nullptr;
    if (!b)
        return false;
    // Each read answers false for the other's columns without touching out: the column's type
    // picks the one that can read it.
    const crbcol* d = b->column(c);
    if (d && d->type == fftChar ? b->plainText(c, out) : b->plainScalar(c, out))
        return true;
    peeked = peekColumn(b, c, ref);
    return peeked != nullptr;
}

}  // namespace

bool DMreadOrPeekFieldRef(dmtrans* t, const FVALREF& ref, fldval& out, const fldval*& peeked)
{
    int c = 0;
    crb* b = plainColumnOf(t, ref, c);
    return readOrPeek(b, c, ref, out, peeked);
}

bool DMreadOrPeekKept(dmtrans* t, const FVALREF& ref, fldval& out, const fldval*& peeked, DMkeptBinding& kept)
{
    int c = 0;
    crb* b = DMkeptPlainColumn(t, ref, c, kept);
    return readOrPeek(b, c, ref, out, peeked);
}

bool DMreadPendingKept(dmtrans* t, const FVALREF& ref, fldval& out, DMkeptBinding& kept, const DMkeptBinding* stood)
{
    dmtrans* use = transOf(t);
    if (!use || ref.item || ref.number < 1 || !kept.file || !kept.file->pendingRow.query ||
        (use->iterHead && rowContextCovers(*use, ref)))
        return false;
    // A binding the read just made found standing was found so in this transaction, which that
    // read marked used: nothing ran since.
    if (!(stood && (stood == &kept || kept == *stood))) {
        if (!keptStands(kept, *use))
            return false;
        TRANSused(*use);
    }
    return DMpendingCell(*kept.file, ref.number, out);
}

int DMreadPendingRun(dmtrans* t, const FVALREF* refs, fldval* const* outs, int count, DMkeptBinding& kept,
                     const DMkeptBinding* stood)
{
    dmtrans* use = transOf(t);
    if (!use || count < 1 || !kept.file || !kept.file->pendingRow.query)
        return 0;
    // As DMreadPendingKept: a binding found standing just now needs no second mark.
    if (!(stood && (stood == &kept || kept == *stood))) {
        if (!keptStands(kept, *use))
            return 0;
        TRANSused(*use);
    }
    // The columns in pieces of a few, each read in one walk of the row's bytes.
    constexpr int piece = 16;
    int columns[piece];
    int n = 0;
    while (n < count) {
        int m = 0;
        for (; m < piece && n + m < count; ++m) {
            const FVALREF& ref = refs[n + m];
            if (ref.item || ref.number < 1 || (use->iterHead && rowContextCovers(*use, ref)))
                break;
            columns[m] = ref.number;
        }
        // A read sets the whole value; only the one not read is made undefined here.
        const int read = m ? DMpendingCells(*kept.file, columns, m, outs + n) : 0;
        n += read;
        if (read < m)
            outs[n]->setUndefined();
        if (read < piece)
            break;
    }
    return n;
}

bool DMreadOrPeekRow(dmtrans* t, const FVALREF& ref, fldval& out, const fldval*& peeked, DMkeptBinding& kept)
{
    peeked = nullptr;
    if (DMreadPendingKept(t, ref, out, kept))
        return true;
    return DMreadOrPeekKept(t, ref, out, peeked, kept);
}

fldval* DMrowContextCell(dmtrans* t, const FVALREF& ref)
{
    dmtrans* use = transOf(t);
    if (!use)
        return nullptr;
    for (DMiterRecord* r = use->iterHead; r; r = r->next) {
        const int column = r->rows ? r->rows->columnFor(ref) : 0;
        qlist* list = column ? r->rows->list() : nullptr;
        if (!list)
            continue;
        const int32_t row = r->rows->row();
        if (column > list->colCnt() || row < 1 || row > (list->isRow() ? 1 : list->rowCount()))
            return nullptr;
        return list->getColValRef(row, column, false);
    }
    return nullptr;
}

fldval* DMfieldRefPointer(dmtrans* t, const FVALREF& ref, bool markChanged)
{
    if (ref.getKind() == REFkindParameter && !ref.item)
        return parameterPlace(ref);
    dmtrans* use = transOf(t);
    if (!use)
        return nullptr;
    FVALREF target;
    const FVALREF* named = nullptr;
    crb* b = nullptr;
    int c = 0;
    if (!finalColumn(*use, ref, target, named, b, c))
        return nullptr;
    return b->getFieldVal(c, markChanged, contextOf(*named));
}

int DMassignFieldRef(dmtrans* t, const FVALREF& ref, fldval& value, int flags)
{
    if (ref.itemValid() && ref.getKind() == 0) {
        // A path that was not known when the line was made (a variable of the running instance
        // or task, a property): resolved now; what it does not name as a variable is assigned
        // through the path itself.
        FVALREF now;
        now.copy(ref);
        now.refresh();
        if (!now.itemValid() || now.getKind() != 0)
            return DMassignFieldRef(t, now, value, flags);
        CALCnotationOps().assignChain(now.getItem(), now.context, value);
        return 0;
    }
    int32_t kind = ref.getKind();
    int number = ref.getNumber();
    // An event parameter takes the value in the running event's message, where its sender reads
    // it back (a task's reply to a page request); one the event does not carry is left alone.
    if (kind == REFkindParameter && !ref.item) {
        EVTsetParameter(number, value, false);
        return 0;
    }
    if (kind == REFkindConstant && !ref.item)
        return 0;
    dmtrans* use = transOf(t);
    if (!use)
        return 0;
    if (computedHash(kind, number)) {
        crb* hash = nullptr;
        int c = 0;
        DMrefColumn(*use, ref, hash, c);
        if (DMwriteHashVar(hash, DMdataManager(), ref.context, number, value))
            return 0;
    }
    FVALREF target;
    const FVALREF* named = nullptr;
    crb* b = nullptr;
    int c = 0;
    if (flags & CALCassignIntoColumn) {
        if (DMrefColumn(*use, ref, b, c))
            b->assignCol(c, value, true, false, false, contextOf(ref));
        return 0;
    }
    if (!finalColumn(*use, ref, target, named, b, c)) {
        // A reference that leads to an item (a field reference parameter given a list cell or a
        // row's column) is assigned through the item.
        if (named == &target && target.itemValid() && target.getKind() == 0)
            return DMassignFieldRef(t, target, value, flags);
        return 0;
    }
    b->assignCol(c, value, false, false, false, contextOf(*named), (flags & CALCassignTakesValue) != 0);
    return 0;
}

int DMassignKept(dmtrans* t, const FVALREF& ref, fldval& value, DMkeptBinding& kept)
{
    dmtrans* use = transOf(t);
    const int32_t kind = ref.kind;
    // What DMassignFieldRef takes to its holder's buffer without a turn elsewhere (task variables
    // are found by the running task, not by the record alone).
    const bool plain = use && !ref.item && ref.number >= 1 && kind != REFkindParameter && kind != REFkindConstant &&
                       kind != REFkindRow && kind != REFkindTaskVar && !computedHash(kind, ref.number);
    if (plain && keptStands(kept, *use) && !isReferenceColumn(kept.buffer->column(ref.number))) {
        TRANSused(*use);
        DMsettled(kept.file);
        kept.buffer->assignCol(ref.number, value, false, false, false, contextOf(ref), false);
        return 0;
    }
    kept.t = nullptr;
    if (plain) {
        crb* b = nullptr;
        int c = 0;
        DMholder* h = nullptr;
        if (DMrefColumn(*use, ref, b, c, &h) && h && h->buffer == b)
            keepBinding(kept, *use, h);
    }
    return DMassignFieldRef(t, ref, value, 0);
}

int DMsetRefColumn(dmtrans* t, const FVALREF& ref, const FVALREF& target)
{
    dmtrans* use = transOf(t);
    crb* b = nullptr;
    int c = 0;
    if (ref.getKind() == REFkindParameter || !use || !DMrefColumn(*use, ref, b, c) || c < 1)
        return 0;
    CRBsetColumnRef(*b, c, target);
    return 0;
}

bool DMgetFieldRefName(dmtrans* t, const FVALREF& ref, fftdesc& type, strxxx* name, strxxx* tableClass)
{
    if (tableClass)
        tableClass->set("", STRtagInternal);
    if (ref.getKind() == REFkindConstant) {
        type = fftdesc{fftInteger, 0, 0};
        return true;
    }
    if (ref.getKind() == REFkindParameter && !ref.item) {
        // An event parameter has the type of the value the running event carries.
        const fldval* held = parameterPlace(ref);
        if (!held)
            return false;
        type = fftdesc{held->type(), static_cast<int16_t>(held->subtype()), 0};
        if (name)
            name->set("", STRtagInternal);
        return true;
    }
    dmtrans* use = transOf(t);
    crb* b = nullptr;
    int c = 0;
    if (!use || !DMrefColumn(*use, ref, b, c) || c < 1)
        return false;
    b->getColumnType(contextOf(ref), c, type, false);
    recdef* d = b->definition();
    bool described = d && c <= RECDEFcolumnCount(d);
    if (name) {
        if (described)
            RECDEFgetColumnName(*d, c, *name);
        else
            name->set("", STRtagInternal);
    }
    bool listOrRow = type.type == fftList;  // a row is a list of subtype 1
    if (tableClass && described && listOrRow)
        RECDEFgetColumnClass(*d, c, *tableClass, true);
    return true;
}

bool DMfindColumnByName(dmtrans* t, const RECREF& ctx, const strxxx& name, int32_t& kind, int16_t& column)
{
    dmtrans* use = transOf(t);
    qcontext* context = use && use->context ? use->context : ctx.context;
    vargroup* g = nullptr;
    while (VARTnextGroup(context, ctx, g)) {
        if (!REFisFileClassKind(static_cast<int32_t>(g->key)))
            continue;
        recdef* d = nullptr;
        int n = 0;
        if (GROUPrecordDef(*g, d) && d && RECDEFfindColumn(*d, name, n, true)) {
            kind = static_cast<int32_t>(g->key);
            column = static_cast<int16_t>(n);
            return true;
        }
    }
    return false;
}

int DMfillFromDelimited(dmtrans* t, const FVALREF& fileRef, const strxxx& text, const strxxx& separators)
{
    dmtrans* use = transOf(t);
    if (!use)
        return DMerrNoBinding;
    crb* b = nullptr;
    int ignored = 0;
    if (!DMrefColumn(*use, fileRef, b, ignored))
        return DMerrNoBinding;
    int count = RECDEFcolumnCount(b->definition());
    const unsigned char* p = text.chars();
    int length = text.length();
    int start = 0;
    for (int c = 1; c <= count && start <= length; ++c) {
        int end = start;
        while (end < length && !std::memchr(separators.chars(), p[end], static_cast<size_t>(separators.length())))
            ++end;
        str255 part;
        part.set(reinterpret_cast<const char*>(p + start), end - start, STRtagInternal);
        fldvalbuf v;
        v.setChar(part, 0);
        const crbcol* d = b->column(c);
        if (isReferenceColumn(d)) {
            FVALREF r;
            int32_t es = 0, ee = 0;
            if (r.parseName(fileRef.context, part.chars(), part.length(), es, ee, false) != 0)
                return DMerrBadReference;
            CRBsetColumnRef(*b, c, r);
        } else {
            b->assignCol(c, v, false, false, false, contextOf(fileRef));
        }
        start = end + 1;
    }
    return 0;
}
