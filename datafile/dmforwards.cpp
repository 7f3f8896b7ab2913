// The DM entry points with the thread's context: see dmforwards.h.
#include "datafile/dmforwards.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "calc/evaluator.h"
#include "calc/rowcontext.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/file.h"
#include "core/registry.h"
#include "core/strings.h"
#include "core/threadrec.h"
#include "datafile/check.h"
#include "datafile/datafile.h"
#include "datafile/dataman.h"
#include "datafile/directory.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/holders.h"
#include "datafile/records.h"
#include "datafile/services.h"
#include "datafile/slotmaint.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "datafile/vartfiles.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int errInUse = 1238;
constexpr int errNoSuchSegment = 1234;

// Runs work in the thread's current transaction, or in one made for the call.
template <class Work>
auto withTrans(Work work)
{
    if (dmtrans* t = DMcurrentTrans())
        return work(*t);
    dmtrans own(DMfileManagerGet(), DMdataManager(), nullptr, nullptr);
    return work(own);
}

// Runs work that changes a data file as an operation: in the thread's current transaction when
// that is active, else in one of its own that commits at the end.
template <class Work>
int asOperation(Work work)
{
    DMop op;
    if (int e = DMbeginOp(nullptr, op))
        return e;
    return DMendOp(op, work(*op.t));
}

qcontext* contextFor(const RECREF& ctx)
{
    dmtrans* t = DMcurrentTrans();
    return t && t->context ? t->context : ctx.context;
}

dmdatafile* fileOf(const DMfileRef* ref) { return DMisOpenFile(ref) ? ref->file : nullptr; }

}  // namespace

// ---- variables and references ----

void DMgetFieldVal(const FVALREF& ref, int, int, fldval& out) { DMreadFieldRef(DMcurrentTrans(), ref, out); }

// Record buffers here keep no other form of a column's value for a mode.
void DMgetFieldValMode(int, const FVALREF& ref, fldval& out) { DMreadFieldRef(DMcurrentTrans(), ref, out); }

void DMgetRefValue(const FVALREF& ref, int mode, fldval& out)
{
    // A reference whose owner is no open library (or asks for names) is shown by its name.
    const auto& option = DMserviceTable().libraryOption;
    int preference = option ? option(ref.context.owner, 2) : -1;
    if (preference != 0)
        mode = 1;
    if (mode != 1) {
        DMreadFieldRef(DMcurrentTrans(), ref, out);
        return;
    }
    str255 name;
    if (const auto& nameOf = CALCresolverOps().getRefName; nameOf && !ref.isNull())
        nameOf(ref, false, true, name);
    out.setChar(name, 0);
}

void DMgetRefValueRaw(const FVALREF& ref, fldval& out) { DMgetRefValue(ref, 0, out); }

void DMgetFieldValRef(const FVALREF& ref, fldval*& out, bool markChanged)
{
    out = DMfieldRefPointer(DMcurrentTrans(), ref, markChanged);
}

void DMputFieldVal(const FVALREF& ref, fldval& value) { DMassignFieldRef(DMcurrentTrans(), ref, value, 0); }

void DMputFieldValFlagged(const FVALREF& ref, fldval& value) { DMassignFieldRef(DMcurrentTrans(), ref, value, 1); }

int DMvarLookup(const RECREF& ctx, int32_t kind, const strxxx& name, int mode, dmdatafile* file, int flag)
{
    qcontext* context = contextFor(ctx);
    vargroup* before = VARTfindGroup(context, ctx, kind);
    dmdatafile* keep = before && !file ? static_cast<dmdatafile*>(before->dataFile) : file;
    uint8_t keepByte = before && !file ? before->modeByte : static_cast<uint8_t>(flag);
    int answer = VARTsetGroup(context, ctx, kind, name, mode, keep);
    if (mode != 4)
        if (vargroup* g = VARTfindGroup(context, ctx, kind))
            g->modeByte = keepByte;
    return answer;
}

dmdatafile* DMgetGroupFile(const RECREF& ctx, int32_t kind, int& flag)
{
    flag = 0;
    vargroup* g = VARTfindGroup(contextFor(ctx), ctx, kind);
    if (!g)
        return nullptr;
    flag = g->modeByte;
    return static_cast<dmdatafile*>(g->dataFile);
}

void DMbindGroupFile(const RECREF& ctx, int32_t kind, dmdatafile* file, int flag)
{
    withTrans([&](dmtrans& t) {
        VARTnotifyGroup(t, ctx, kind, file, flag);
        return 0;
    });
}

int32_t DMgetCurrentRecord(const RECREF& ctx, int32_t kind, dmdatafile* file)
{
    FVALREF ref(kind, 0);
    ref.context = ctx;
    int32_t number = 0;
    if (dmtrans* t = DMcurrentTrans())
        TRANSgetFileRecord(*t, ref, file, number);
    return number;
}

void DMdropFileBuffers(dmdatafile* file, int32_t slot) { DMdropFileHolders(file, slot); }

crb* DMgetRefCrb(const FVALREF& ref)
{
    dmtrans* t = DMcurrentTrans();
    crb* b = nullptr;
    int c = 0;
    return t && DMrefColumn(*t, ref, b, c) ? b : nullptr;
}

bool DMisRefReadOnly(const FVALREF& ref)
{
    crb* b = DMgetRefCrb(ref);
    auto* fb = dynamic_cast<dmbuffer*>(b);
    return !fb || !fb->fileClassObject() || DMisReadOnly(*fb->fileClassObject());
}

void* DMgetCurrentDataFile()
{
    qthreadrec* r = THRVrecord();
    return r ? r->currentDataFile : nullptr;
}

void DMrebindGroups(void* owner, dmdatafile* from, dmdatafile* to, int flag, bool builtinKey)
{
    withTrans([&](dmtrans& t) {
        VARTnotifyOwner(t, owner, from, to, flag, builtinKey);
        return 0;
    });
}

bool DMgetCurrentListRef(FVALREF& out)
{
    qthreadrec* r = THRVrecord();
    if (!r || !r->currentList)
        return false;
    out = *static_cast<FVALREF*>(r->currentList);
    return true;
}

void DMsetCurrentListRef(const FVALREF* ref)
{
    qthreadrec* r = THRVrecord();
    if (!r)
        return;
    delete static_cast<FVALREF*>(r->currentList);
    r->currentList = ref ? new (std::nothrow) FVALREF(*ref) : nullptr;
}

void DMreleaseThreadRecord(qthreadrec* record)
{
    if (!record)
        return;
    delete static_cast<FVALREF*>(record->currentList);
    record->currentList = nullptr;
}

// ---- calculations ----

int DMevalCalc(const RECREF& ctx, int kind, const uint8_t* tokens, int32_t length, int32_t type, int subtype,
               fldval& out)
{
    CALCparam p;
    p.context = &ctx;
    p.kind = static_cast<int16_t>(kind);
    p.data = tokens;
    p.length = length;
    return CALCevaluate(DMcurrentTrans(), p, type, subtype, out);
}

// ---- open data files ----

int DMopenDataFile(DMfileRef*& out, const strxxx& name, const FILEfolder& folder, bool shared, bool readOnly,
                   int option)
{
    out = nullptr;
    dmresolver* dm = DMdataManager();
    if (!dm)
        return DMerrNotOpen;
    return VARTopenDataFile(dm, name, folder, shared, readOnly, option, out);
}

void DMcloseDataFile(DMfileRef* ref) { VARTcloseDataFile(ref); }

DMfileRef* DMnextOpenFile(DMfileRef* after, bool listedOnly)
{
    DMfileRef* r = after ? (DMisOpenFile(after) ? after->next : nullptr) : DMfirstFileRef(DMdataManager());
    while (r && listedOnly && !r->byte0)
        r = r->next;
    return r;
}

uint32_t DMfileRefId(const DMfileRef* file) { return file ? REGidOf(file) : 0; }

DMfileRef* DMfileRefOfId(uint32_t id)
{
    auto* file = id ? static_cast<DMfileRef*>(REGfromId(id, DMfileRefTag)) : nullptr;
    return DMisOpenFile(file) ? file : nullptr;
}

bool DMisOpenFile(const DMfileRef* file)
{
    if (!file)
        return false;
    for (DMfileRef* r = DMfirstFileRef(DMdataManager()); r; r = r->next)
        if (r == file)
            return true;
    return false;
}

bool DMisFileReadOnly(const DMfileRef* file)
{
    dmdatafile* f = fileOf(file);
    return f && f->readOnly;
}

int DMgetFileMode(const DMfileRef* file) { return DMisOpenFile(file) ? file->multiUser : 0; }

int DMsetFileMode(DMfileRef* file, bool shared)
{
    if (!DMisOpenFile(file))
        return DMerrNotOpen;
    int r = file->setMultiUser(DMdataManager(), shared);
    if (r < 0)
        return -r;
    return (r != 0) == shared ? 0 : errInUse;
}

void DMsetFileListed(DMfileRef* file, bool listed)
{
    if (DMisOpenFile(file))
        file->byte0 = listed ? 1 : 0;
}

void DMsetFileName(DMfileRef* file, const strxxx& name)
{
    if (DMisOpenFile(file))
        file->text1 = name;
}

bool DMfileText(const DMfileRef* file, strxxx& out, bool full) { return DMdbSegmentNameOf(fileOf(file), 1, out, full); }

// ---- reference arrays ----

namespace {

// The entries start after the count, at the entries' own alignment.
constexpr int32_t refEntriesAt = (static_cast<int32_t>(sizeof(int16_t)) + alignof(DMrefEntry) - 1) /
                                 static_cast<int32_t>(alignof(DMrefEntry)) * static_cast<int32_t>(alignof(DMrefEntry));

// The count the block really holds entries for: a count the block is too small for is cut.
int heldEntries(const handle& h)
{
    if (!h.hasData() || h.size() < refEntriesAt)
        return -1;
    int16_t n = 0;
    std::memcpy(&n, h.data(), sizeof n);
    int room = (h.size() - refEntriesAt) / static_cast<int32_t>(sizeof(DMrefEntry)) - 1;
    return n < 0 ? -1 : std::min<int>(n, room);
}

DMrefEntry* entries(const handle& h) { return reinterpret_cast<DMrefEntry*>(h.data() + refEntriesAt); }

}  // namespace

bool DMnewRefHandle(handle& out, int count)
{
    DMfreeRefHandle(out);
    if (count < 0 || count > INT16_MAX)
        return false;
    int32_t size = refEntriesAt + (count + 1) * static_cast<int32_t>(sizeof(DMrefEntry));
    if (!out.setSizeZeroed(size))
        return false;
    auto n = static_cast<int16_t>(count);
    std::memcpy(out.data(), &n, sizeof n);
    for (int i = 0; i <= count; ++i)
        new (entries(out) + i) DMrefEntry();
    out.setLength(size);
    return true;
}

int DMrefHandleCount(const handle& h) { return std::max(heldEntries(h), 0); }

DMrefEntry* DMrefHandleEntry(handle& h, int i) { return i >= 0 && i <= heldEntries(h) ? entries(h) + i : nullptr; }

void DMfreeRefHandle(handle& h)
{
    int n = heldEntries(h);
    for (int i = 0; i <= n; ++i)
        entries(h)[i].~DMrefEntry();
    h.setSize(0);
}

// ---- slots and segments ----

int DMdbSegmentCount(const DMfileRef* file)
{
    dmdatafile* f = fileOf(file);
    return f ? f->segmentCount : 0;
}

bool DMdbCanAddSegment(const DMfileRef* file)
{
    dmdatafile* f = fileOf(file);
    return f && !f->readOnly && f->segmentCount < DMmaxSegments;
}

int DMdbSizes(DMfileRef* file, uint32_t& total, uint32_t& free, uint32_t& system)
{
    total = free = system = 0;
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    return withTrans([&](dmtrans& t) {
        DMfileStats s;
        int e = DMfileStatistics(*f, t, s);
        total = s.totalBlocks;
        free = s.freeBlocks;
        system = s.reservedBlocks;
        return e;
    });
}

bool DMdbSegmentNameOf(dmdatafile* f, int segment, strxxx& out, bool full)
{
    out.set("", STRtagInternal);
    if (!f || segment < 1 || segment > f->segmentCount || !f->segments[segment].isOpen())
        return false;
    f->segments[segment].getName(out, full);
    return true;
}

bool DMdbSegmentName(const DMfileRef* file, int segment, strxxx& out)
{
    if (!DMdbSegmentNameOf(fileOf(file), segment, out, true))
        return false;
    if (segment > 1) {
        str255 opened;
        opened = out;
        DMsegmentPlace(opened, out);
    }
    return true;
}

void DMdbSegmentFile(dmdatafile* f, int segment, qfile& out)
{
    // The copy shares the segment's descriptor: what it held before is let go, never closed.
    qfile none;
    out.copyFrom(f && segment >= 1 && segment <= f->segmentCount ? f->segments[segment] : none);
}

int DMdbAddSegment(DMfileRef* file, uint32_t blocks, int& number, const strxxx* folder)
{
    number = 0;
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    if (f->readOnly)
        return DMerrReadOnly;
    return asOperation([&](dmtrans& t) { return DMaddSegment(*f, t, blocks, number, folder); });
}

int DMdbSegmentOperation(DMfileRef* file, int segment, uint32_t blocks, uint32_t& size)
{
    size = 0;
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    if (f->readOnly)
        return DMerrReadOnly;
    return asOperation([&](dmtrans& t) { return DMextendSegment(*f, t, segment, blocks, size); });
}

int DMdbDeleteSegment(DMfileRef* file, int segment)
{
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    if (f->readOnly)
        return DMerrReadOnly;
    return asOperation([&](dmtrans& t) { return DMremoveSegment(*f, t, segment); });
}

int DMdbNewSlot(DMfileRef* file, const strxxx& name, const recdef& definition, int32_t& number)
{
    number = 0;
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    return withTrans([&](dmtrans& t) {
        int before = t.pendingError;
        dmfileclass* c = DMcreateClass(t, *f, name, definition, nullptr, 0);
        if (c)
            number = c->number;
        return c ? 0 : (t.pendingError && t.pendingError != before ? t.pendingError : ERRnoMemory);
    });
}

bool DMdbSlotByName(DMfileRef* file, const strxxx& name, int32_t& slot)
{
    slot = 0;
    dmdatafile* f = fileOf(file);
    return f && withTrans([&](dmtrans& t) { return DIRfindFileClass(t, *f, name, slot); });
}

void DMdbSlotNameOf(dmdatafile* f, int32_t slot, strxxx& out)
{
    out.set("", STRtagInternal);
    if (f)
        withTrans([&](dmtrans& t) {
            DIRfileClassName(t, *f, slot, out);
            return 0;
        });
}

void DMdbSlotName(DMfileRef* file, int32_t slot, strxxx& out) { DMdbSlotNameOf(fileOf(file), slot, out); }

dmfileclass* DMdbGetSlotObject(DMfileRef* file, int32_t slot) { return DMclassByNumber(file, slot, true); }

bool DMdbSlotLookup(DMfileRef* file, int32_t& slot)
{
    dmdatafile* f = fileOf(file);
    if (!f) {
        slot = 0;
        return false;
    }
    return withTrans([&](dmtrans& t) { return DIRnextFileClass(t, *f, slot); });
}

int DMdbSlotInfo(DMfileRef* file, int32_t slot, DIRclassInfo& out)
{
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    return withTrans([&](dmtrans& t) { return DIRfileClassInfo(t, *f, slot, out); });
}

bool DMdbSlotFlag(DMfileRef* file, int32_t slot)
{
    dmdatafile* f = fileOf(file);
    return f && withTrans([&](dmtrans& t) { return DIRfileClassFlag(t, *f, slot); });
}

int DMdbIndexText(dmdatafile* file, int32_t index, strxxx& out)
{
    out.set("", STRtagInternal);
    if (!file)
        return DMerrNotOpen;
    return withTrans([&](dmtrans& t) { return DIRindexText(t, *file, index, out); });
}

int DMdbRenameSlot(DMfileRef* file, int32_t slot, const strxxx& name)
{
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    return withTrans([&](dmtrans& t) { return DMrenameClass(t, *f, slot, name); });
}

int DMdbSetSlotUnique(DMfileRef* file, int32_t slot, bool unique)
{
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    return withTrans([&](dmtrans& t) { return DMsetUniqueLocks(t, *f, slot, unique); });
}

int DMdbCheckSlotsDeletable(DMfileRef* file, const int32_t* slots, int count, int32_t& slot, int32_t& other)
{
    slot = other = 0;
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    return withTrans([&](dmtrans& t) { return DMcanDeleteClasses(t, *f, slots, count, slot, other); });
}

int DMdbDeleteSlots(DMfileRef* file, const int32_t* slots, int count)
{
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    return withTrans([&](dmtrans& t) { return DMdeleteClasses(t, *f, slots, count); });
}

// ---- file class objects ----

dmfileclass* DMclassByNumber(DMfileRef* file, int32_t number, bool create)
{
    dmdatafile* f = fileOf(file);
    return f ? withTrans([&](dmtrans& t) { return DMclassByNumber(*f, t, number, create); }) : nullptr;
}

dmfileclass* DMclassByName(DMfileRef* file, const strxxx& name, bool create, bool exact)
{
    dmdatafile* f = fileOf(file);
    return f ? withTrans([&](dmtrans& t) { return DMclassByName(*f, t, name, create, exact); }) : nullptr;
}

dmfileclass* DMclassByAddress(DMfileRef* file, const dmblockaddr& row)
{
    dmdatafile* f = fileOf(file);
    return f ? withTrans([&](dmtrans& t) { return DMclassByAddress(*f, t, row); }) : nullptr;
}

void* DMdataFileItem(dmdatafile* file)
{
    const auto& item = DMserviceTable().dataFileItem;
    return item && file ? item(file) : nullptr;
}

// ---- maintenance ----

namespace {

// A maintenance operation on the file of an open reference: 1010 when it is not open, 1593 when
// it would change a read-only one.
template <class Work>
int maintain(DMfileRef* file, bool changes, Work work)
{
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    if (changes && f->readOnly)
        return DMerrReadOnly;
    return work(*f);
}

}  // namespace

int DMdbSegmentSize(const DMfileRef* file, int segment, uint32_t& blocks, bool& last)
{
    blocks = 0;
    last = false;
    dmdatafile* f = fileOf(file);
    if (!f)
        return DMerrNotOpen;
    if (segment < 1 || segment > f->segmentCount)
        return errNoSuchSegment;
    blocks = f->seg[segment].size;
    last = segment == f->segmentCount;
    return 0;
}

int DMdbFreeCount(DMfileRef* file, uint32_t& freeBlocks)
{
    uint32_t total = 0, system = 0;
    return DMdbSizes(file, total, freeBlocks, system);
}

int DMdbCompareSlot(DMfileRef* file, int32_t slot, recdef& definition, DMslotComparison& out)
{
    return maintain(file, false, [&](dmdatafile& f) { return DMcompareSlotDef(f, slot, definition, out); });
}

int DMdbChangeSlot(DMfileRef* file, int32_t slot, recdef& definition, int floor)
{
    return maintain(file, true, [&](dmdatafile& f) { return DMchangeSlotDef(f, slot, definition, floor); });
}

int DMdbSetSlotIndexes(DMfileRef* file, int32_t slot, bool renumber, bool recreate)
{
    return maintain(file, true, [&](dmdatafile& f) { return DMsetSlotIndexes(f, slot, renumber, recreate); });
}

recdef* DMdbSlotDefinition(DMfileRef* file, int32_t slot, bool withIndexes, int& error)
{
    recdef* out = nullptr;
    error = maintain(file, false, [&](dmdatafile& f) {
        int e = 0;
        out = DMslotDefinition(f, slot, withIndexes, e);
        return e;
    });
    return out;
}

int DMdbCheck(DMfileRef* file, const std::vector<int32_t>& slots, bool structure, bool records, bool indexes,
              bool repair)
{
    return maintain(file, repair,
                    [&](dmdatafile& f) { return DMcheckAll(f, slots, structure, records, indexes, repair); });
}

int DMdbCheckHeader(DMfileRef* file)
{
    return maintain(file, false, [&](dmdatafile& f) { return DMcheckFileHeader(f); });
}

int DMdbRepair(DMfileRef* file)
{
    return maintain(file, true, [&](dmdatafile& f) { return DMrepairProblems(f); });
}

// ---- what calculations ask of the data manager ----

void DMcalcSetPendingError(dmtrans* t, int error)
{
    if (dmtrans* use = t ? t : DMcurrentTrans())
        TRANSsetError(*use, error, true);
}

bool DMcalcFindName(const RECREF& ctx, int32_t kind, const strxxx& name, int16_t& number)
{
    recdef* def = VARTgetGroupDef(contextFor(ctx), ctx, kind);
    if (!def)
        return false;
    int n = 0;
    number = RECDEFfindColumn(*def, name, n, true) ? static_cast<int16_t>(n) : 0;
    return true;
}

bool DMcalcCurrentList(dmtrans*, FVALREF& out) { return DMgetCurrentListRef(out); }

void* DMcalcPushRowContext(dmtrans* t, DMvarIter& context)
{
    dmtrans* use = t ? t : DMcurrentTrans();
    DMiterRecord* record = nullptr;
    if (!use || TRANSaddIter(*use, context.list(), context.row(), 0, record) != 0)
        return nullptr;
    record->rows = &context;
    return record;
}

void DMcalcPopRowContext(dmtrans* t, void* handle)
{
    dmtrans* use = t ? t : DMcurrentTrans();
    if (use && handle)
        TRANSremoveIter(*use, static_cast<DMiterRecord*>(handle));
}

bool DMcalcSegmentName(dmtrans*, int segment, strxxx& out)
{
    qthreadrec* r = THRVrecord();
    auto* file = r ? static_cast<DMfileRef*>(r->currentDataFile) : nullptr;
    return DMdbSegmentName(file, segment, out);
}

qlist* DMcalcListInPlace(const FVALREF& ref)
{
    fldval* value = nullptr;
    DMgetFieldValRef(ref, value, false);
    if (!value)
        return nullptr;
    return value->type() == fftList ? value->getList(false, false, false) : value->getList(false, true, false);
}

bool DMcalcRootSystemValue(const RECREF& ctx, int number, fldval& out)
{
    const auto& get = DMserviceTable().systemValue;
    return get && get(ctx, number, out);
}

fldval* DMsourceVariable(const FVALREF& ref, void*)
{
    fldval* value = nullptr;
    DMgetFieldValRef(ref, value, true);
    return value;
}

bool DMsourceRead(const FVALREF& ref, void*, fldval& out)
{
    DMgetFieldVal(ref, 0, 0, out);
    return true;
}

bool DMsourceAssign(const FVALREF& ref, void*, fldval& value)
{
    DMputFieldVal(ref, value);
    return true;
}

bool DMisOpenDataFile(void* file) { return DMisOpenFile(static_cast<DMfileRef*>(file)); }

void DMdataFileName(void* file, strxxx& out) { DMfileText(static_cast<DMfileRef*>(file), out, true); }

void DMdataFileChanged(void* library, void* oldFile, void* newFile, bool)
{
    auto fileOf = [](void* f) {
        auto* ref = static_cast<DMfileRef*>(f);
        return ref && DMisOpenFile(ref) ? ref->file : nullptr;
    };
    DMrebindGroups(library, fileOf(oldFile), fileOf(newFile), 0, false);
}
