// The variable table and the data manager object: see vartable.h.
#include "calc/vartable.h"

#include <atomic>

#include "calc/services.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/memory.h"
#include "rows/recdef.h"

namespace {

// Turns a reference's context and kind into an owner, a key and a choice of table, then finds,
// creates, renames or frees the group stored there. VARTgroupKey is the common first step, and its
// inMain answer picks the main table or the context's own. Tables come from the services where
// these supply them, else from the one inside the manager object, which DMcreate builds on demand.
// Adding, freeing and renaming move the shared generation count, so that bindings kept elsewhere
// are looked up again. Definitions are loaded into a group when first asked for and dropped across
// the tables once a new one is stored.
const VARTservices& services = VARTserviceTable();
dmresolver* manager = nullptr;

// The unsigned cast keeps negative keys in range: 125 gives bucket 61, as does 61 itself, and -1
// gives 63. Since keys share buckets, a lookup must still compare the whole key.
int bucketOf(intptr_t key) { return int(uint64_t(key) & 63); }

void unlink(VARTtable& t, vargroup* g, bool quietly = false)
{
    if (!quietly)
        VARTbindingsChanged();
    g->attached = 0;
    // A group without a predecessor is the head of its bucket, and that bucket is found from
    // g->key, so the key must not change while the group is linked.
    if (g->prev)
        g->prev->next = g->next;
    else
        t.buckets[bucketOf(g->key)] = g->next;
    if (g->next)
        g->next->prev = g->prev;
    g->next = g->prev = nullptr;
}

void destroy(vargroup* g)
{
    // Takes a group that is already out of its table. The holders go first, while the group and
    // its definition still exist.
    if (g->holders && services.freeHolders)
        services.freeHolders(*g);
    RECDEFdelete(g->def);
    delete g;
}

VARTtable& mainTable()
{
    if (services.tableOf)
        if (VARTtable* t = services.tableOf(nullptr))
            return *t;
    return DMcreate()->mainTable;
}

bool isMainContext(qcontext* c)
{
    if (!c)
        return true;
    return services.isMain ? services.isMain(c) : true;
}

template <class F>
void forEachTable(F&& f)
{
    // The main table is visited once, first; contexts that resolve to it are skipped below, so a
    // callback that frees or counts does not meet it again.
    VARTtable& main = mainTable();
    f(main);
    if (!services.nextContext)
        return;
    for (qcontext* c = services.nextContext(nullptr); c; c = services.nextContext(c)) {
        VARTtable& t = VARTtableOf(c);
        if (&t != &main)
            f(t);
    }
}

void freeWhere(VARTtable& t, void* owner, bool all)
{
    for (vargroup*& head : t.buckets) {
        vargroup* g = head;
        while (g) {
            // The successor is read before the group can be destroyed, because its links go with
            // it.
            vargroup* next = g->next;
            if (all || g->owner == owner) {
                unlink(t, g);
                destroy(g);
            }
            g = next;
        }
        (void)head;
    }
}

}  // namespace

// ---- the data manager -------------------------------------------------------------------------------

dmresolver::dmresolver()
{
    // Only the addresses matter: blocks that are alive together have different addresses, which
    // makes each one a unique owner value that isToken can compare.
    for (void*& t : tokens_)
        t = MEMallocZeroed(6);
}

dmresolver::~dmresolver()
{
    // Here mainTable is the member, not the function above. Its groups are freed before the tokens
    // that some of them have as owner.
    freeWhere(mainTable, nullptr, true);
    for (void* t : tokens_)
        MEMfree(t);
}

bool dmresolver::isToken(const void* owner) const
{
    // registered_ is null until it is set, so without this test a null owner would pass for a
    // token.
    if (!owner)
        return false;
    for (void* t : tokens_)
        if (t == owner)
            return true;
    return owner == registered_;
}

dmresolver* DMmanager() { return manager; }

dmresolver* DMcreate()
{
    if (!manager) {
        // The pointer is set before the constant groups are made, so that a nested call of
        // DMcreate, such as the one in VARTaddGroup, gets this object instead of building a second
        // one.
        manager = new dmresolver;
        VARTmakeConstantGroups(*manager);
    }
    return manager;
}

void DMdestroy()
{
    // A main table supplied by the services is not a member of the manager, so its destructor
    // would not empty it; this is done while the manager and its tokens still exist.
    if (services.tableOf && manager) {
        if (VARTtable* t = services.tableOf(nullptr))
            freeWhere(*t, nullptr, true);
    }
    delete manager;
    manager = nullptr;
}

// ---- group keys ----------------------------------------------------------------------------------------

bool VARTgroupKey(const RECREF& ctx, int32_t kind, void*& owner, intptr_t& key, bool& inMain)
{
    dmresolver* dm = DMcreate();
    owner = ctx.owner;
    inMain = true;
    // All column kinds share one key, so a context has a single group for them per owner, held in
    // its own table.
    if (REFisColumnKind(kind)) {
        key = REFkindHash;
        inMain = false;
        return true;
    }
    switch (kind) {
    case REFkindParameter:
    case REFkindConstant: key = kind; return true;
    case REFkindClassVar: key = ctx.classId; return ctx.classId != 0;
    case REFkindTaskVar:
        owner = dm->token(VARTtaskToken);
        // The key is the address or number of the running object, so two tasks get separate groups
        // under the same token. Zero means that nothing is running, and no group can be named.
        key = intptr_t(ctx.getTaskInstance());
        return key != 0;
    case REFkindInstanceVar:
        owner = dm->token(VARTinstanceToken);
        key = intptr_t(ctx.instance);
        return key != 0;
    case REFkindLocal:
        owner = dm->token(VARTmethodToken);
        key = intptr_t(ctx.methodCall);
        return key != 0;
    default: break;
    }
    key = kind;
    if (REFisFileClassKind(kind)) {
        // Slot kinds live in the main table; the other file class kinds are looked up per context.
        inMain = (kind >= REFkindSlotFirst && kind <= REFkindSlotLast);
        return true;
    }
    return kind == REFkindBuiltinDef || kind > REFclassBias;
}

VARTtable& VARTtableOf(qcontext* context)
{
    if (services.tableOf)
        if (VARTtable* t = services.tableOf(context))
            return *t;
    return mainTable();
}

vargroup* VARTfindGroupIn(VARTtable& table, void* owner, intptr_t key)
{
    // A group without an owner answers for any owner. The first match in the chain wins, so a
    // newer group hides an older one with the same key.
    for (vargroup* g = table.buckets[bucketOf(key)]; g; g = g->next)
        if (g->key == key && (g->owner == owner || !g->owner))
            return g;
    return nullptr;
}

std::atomic<uint64_t> VARTgenerationCount{1};

// Does not look for an existing group: a second one with the same owner and key goes in front and
// hides the first. Callers search beforehand.
int VARTaddGroup(VARTtable& table, void* owner, intptr_t key, uint8_t mode, vargroup*& out)
{
    VARTbindingsChanged();
    auto* g = new vargroup;
    g->owner = owner;
    g->key = key;
    g->bufferMode = mode;
    // Marks what worker contexts may see of the main table in VARTnextGroup. Being in that table
    // is not enough: a group with no owner, or a library's group under an ordinary key, stays
    // unmarked.
    g->shared = &table == &mainTable() && owner != nullptr &&
                (DMcreate()->isToken(owner) || key > REFclassBias || key == REFkindParameter || key == REFkindConstant);
    int b = bucketOf(key);
    g->next = table.buckets[b];
    if (g->next)
        g->next->prev = g;
    table.buckets[b] = g;
    g->attached = 1;
    out = g;
    return 0;
}

void VARTdetachGroup(VARTtable& table, vargroup* g)
{
    if (g)
        unlink(table, g, true);
}

void VARTattachGroup(VARTtable& table, vargroup* g, void* owner, intptr_t key)
{
    // Only a group that hides another of the same owner and key changes what a lookup found: a
    // group under a key that names nothing yet leaves every binding as it was.
    if (VARTfindGroupIn(table, owner, key))
        VARTbindingsChanged();
    g->owner = owner;
    g->key = key;
    // The bucket follows the new key: a group detached under key 5 and put back under 70 moves
    // from bucket 5 to bucket 6.
    int b = bucketOf(key);
    g->prev = nullptr;
    g->next = table.buckets[b];
    if (g->next)
        g->next->prev = g;
    table.buckets[b] = g;
    g->attached = 1;
}

void VARTdestroyDetached(vargroup* g)
{
    if (g)
        destroy(g);
}

void VARTfreeGroup(VARTtable& table, vargroup* g)
{
    if (!g)
        return;
    unlink(table, g);
    destroy(g);
}

vargroup* VARTfindGroup(qcontext* context, const RECREF& ctx, int32_t kind)
{
    void* owner;
    intptr_t key;
    bool inMain;
    if (!VARTgroupKey(ctx, kind, owner, key, inMain))
        return nullptr;
    VARTtable& table = inMain ? mainTable() : VARTtableOf(context);
    if (vargroup* g = VARTfindGroupIn(table, owner, key))
        return g;
    if (REFisColumnKind(kind))
        return VARTmakeHashGroup(*DMcreate(), table);
    vargroup* g = nullptr;
    // These groups start empty with buffer mode 2, and VARTgetGroupDef fills in the definition
    // later.
    if (kind == REFkindClassVar || kind == REFkindTaskVar || kind == REFkindInstanceVar || kind == REFkindLocal) {
        VARTaddGroup(table, owner, key, 2, g);
        return g;
    }
    if (!REFisFileClassKind(kind) || &table == &mainTable())
        return nullptr;
    // A worker context's own copy of a file class group that the main table holds by name.
    vargroup* main = VARTfindGroupIn(mainTable(), owner, key);
    if (!main || !main->hasName)
        return nullptr;
    VARTaddGroup(table, owner, key, main->bufferMode, g);
    // The copy loads its own definition instead of taking main->def, because each group deletes
    // the one it holds. If the owner is not open, def stays null and VARTgetGroupDef tries again.
    if (ctx.ownerIsOpen() && services.groupDef)
        g->def = services.groupDef(owner, key);
    g->name = main->name;
    g->dataFile = main->dataFile;
    g->modeByte = main->modeByte;
    g->modeCode = main->modeCode;
    g->hasName = 1;
    return g;
}

int VARTsetGroup(qcontext* context, const RECREF& ctx, int32_t kind, const strxxx& name, int mode, void* dataFile)
{
    void* owner;
    intptr_t key;
    bool inMain;
    if (!VARTgroupKey(ctx, kind, owner, key, inMain))
        return 0;
    VARTtable& table = inMain ? mainTable() : VARTtableOf(context);
    vargroup* g = VARTfindGroupIn(table, owner, key);
    if (mode == 4) {
        VARTfreeGroup(table, g);
        return mode;
    }
    // A new group takes the mode it is named with as its buffer mode (15: its owner decides, so
    // that a file class group reads from its data file); others start holding values only.
    if (!g)
        VARTaddGroup(table, owner, key, uint8_t(mode == 15 || (mode >= 0 && mode <= 3) ? mode : 2), g);
    if (g->name.compare(name) != 0) {
        // What was found by the old name is found again.
        VARTbindingsChanged();
        RECDEFdelete(g->def);
        g->def = nullptr;
    }
    g->name = name;
    g->hasName = 1;
    if (g->dataFile != dataFile)
        VARTbindingsChanged();
    g->dataFile = dataFile;
    // With mode 15 the earlier code is kept and answered: a group set with mode 1 and then with 15
    // still answers 1, and a new one answers 0.
    if (mode != 15)
        g->modeCode = uint8_t(mode);
    return g->modeCode;
}

void VARTremoveGroup(qcontext* context, const RECREF& ctx, int32_t kind)
{
    void* owner;
    intptr_t key;
    bool inMain;
    if (!VARTgroupKey(ctx, kind, owner, key, inMain))
        return;
    VARTtable& table = inMain ? mainTable() : VARTtableOf(context);
    VARTfreeGroup(table, VARTfindGroupIn(table, owner, key));
}

void* VARTgetGroupFile(qcontext* context, const RECREF& ctx, int32_t kind, int& mode)
{
    void* owner;
    intptr_t key;
    bool inMain;
    // Mode 0 with a null result can mean that there is no group. Nothing is created or copied
    // here, unlike in VARTfindGroup.
    mode = 0;
    if (!VARTgroupKey(ctx, kind, owner, key, inMain))
        return nullptr;
    VARTtable& table = inMain ? mainTable() : VARTtableOf(context);
    vargroup* g = VARTfindGroupIn(table, owner, key);
    if (!g)
        return nullptr;
    mode = g->modeCode;
    return g->dataFile;
}

vargroup* VARTfindGroupByName(VARTtable& table, const strxxx& name, bool ignoreCase)
{
    for (vargroup* head : table.buckets)
        for (vargroup* g = head; g; g = g->next)
            if (g->hasName && g->name.compare(name, ignoreCase) == 0)
                return g;
    return nullptr;
}

bool VARTnextGroup(qcontext* context, const RECREF& ctx, vargroup*& entry)
{
    VARTtable& main = mainTable();
    VARTtable& own = VARTtableOf(context);
    bool ownIsMain = &own == &main;
    auto visible = [&](vargroup* g, bool inMain) {
        if (g->owner && g->owner != ctx.owner)
            return false;
        return ownIsMain || !inMain || g->shared;
    };
    // Phase 0: the context's own table; phase 1: the main table's shared entries.
    int phase = 0;
    int bucket = 0;
    vargroup* g = nullptr;
    if (entry) {
        // No state is kept between calls: the position is worked out from entry, which must
        // therefore still be linked. Finding it in the context's own bucket means phase 0,
        // otherwise the walk was already in the main table.
        bool inOwn = false;
        for (vargroup* x = own.buckets[bucketOf(entry->key)]; x; x = x->next)
            if (x == entry)
                inOwn = true;
        phase = inOwn ? 0 : 1;
        bucket = bucketOf(entry->key);
        g = entry->next;
    } else
        g = own.buckets[0];
    for (;;) {
        VARTtable& t = phase == 0 ? own : main;
        while (!g && ++bucket < 64)
            g = t.buckets[bucket];
        if (!g) {
            if (phase == 1 || ownIsMain) {
                entry = nullptr;
                return false;
            }
            phase = 1;
            bucket = 0;
            g = main.buckets[0];
            continue;
        }
        if (visible(g, phase == 1 || ownIsMain)) {
            entry = g;
            return true;
        }
        g = g->next;
    }
}

recdef* VARTgetGroupDef(qcontext* context, const RECREF& ctx, int32_t kind)
{
    if (kind == REFkindRow)
        return nullptr;
    vargroup* g = VARTfindGroup(context, ctx, kind);
    if (!g)
        return nullptr;
    // A failed load leaves def null, so the next call asks again. The group's own owner is used,
    // which may be null where the context's is not.
    if (!g->def)
        g->def = DMgroupDef(g->owner, g->key);
    return g->def;
}

void VARTfreeOwnerGroups(void* library)
{
    // Groups without an owner would match a null library in freeWhere and be freed.
    if (!library)
        return;
    forEachTable([&](VARTtable& t) { freeWhere(t, library, false); });
}

void VARTfreeContextGroups(qcontext* context)
{
    VARTtable& t = VARTtableOf(context);
    // A worker context that has no table of its own resolves to the main table, which must survive
    // the end of that worker.
    if (&t != &mainTable() || isMainContext(context))
        freeWhere(t, nullptr, true);
}

// ---- definitions of groups ---------------------------------------------------------------------------------

recdef* DMgroupDef(void* owner, intptr_t key)
{
    dmresolver* dm = DMcreate();
    if (!owner)
        return nullptr;
    bool libraryToken = owner == dm->token(VARTtaskToken) || owner == dm->token(VARTinstanceToken) ||
                        owner == dm->token(VARTmethodToken);
    // Other tokens have no definition to load, except the registered token with a key above
    // REFclassBias.
    if (!libraryToken && dm->isToken(owner) && !(owner == dm->registeredToken() && key > REFclassBias))
        return nullptr;
    if (!libraryToken && owner != dm->registeredToken() && key != REFkindBuiltinDef) {
        const REFservices& r = REFserviceTable();
        if (!r.libraryIsOpen || !r.libraryIsOpen(owner))
            return nullptr;
    }
    return services.groupDef ? services.groupDef(owner, key) : nullptr;
}

int DMgroupBufferMode(void* owner, intptr_t key)
{
    // The order of the tests decides: the registered token with a key above REFclassBias gives 2
    // here, though the later test for that token alone would give 0.
    dmresolver* dm = DMcreate();
    if (owner == dm->token(VARTtaskToken) || owner == dm->token(VARTinstanceToken) ||
        owner == dm->token(VARTmethodToken) || REFisColumnKind(int32_t(key)) || key == REFkindParameter ||
        key > REFclassBias)
        return 2;
    if (owner == dm->token(3) || owner == dm->token(4) || owner == dm->token(5) ||
        (key >= REFkindSlotFirst && key <= REFkindSlotLast))
        return 1;
    if (owner == dm->registeredToken() || key == REFkindBuiltinDef || dm->isToken(owner))
        return 0;
    const REFservices& r = REFserviceTable();
    return r.libraryIsOpen && r.libraryIsOpen(owner) ? 0 : 2;
}

recdef* DMgetColumnDef(const RECREF& ctx, int32_t kind, int method, int line, bool& owned)
{
    owned = false;
    // These definitions stay the property of the table, so owned remains false and the caller must
    // not free them.
    if (REFisColumnKind(kind) || kind == REFkindParameter || kind == REFkindConstant ||
        (kind == REFkindLocal && method < 0))
        return VARTgetGroupDef(ctx.getContext(), ctx, kind);
    if (!services.columnDef)
        return nullptr;
    recdef* def = services.columnDef(ctx, kind, method, line);
    owned = def != nullptr;
    return def;
}

int DMgetRefTypeInfo(const RECREF& ctx, int32_t kind, int method, int line, recdef& def)
{
    if (REFisColumnKind(kind) || kind == REFkindParameter)
        return 0;
    void* owner;
    intptr_t key;
    bool inMain;
    bool grouped = VARTgroupKey(ctx, kind, owner, key, inMain);
    if (services.storeDef) {
        if (kind == REFkindLocal && method < 0 && !ctx.methodCall)
            return 0;
        // If storing fails, the cached definitions are left as they were.
        if (int err = services.storeDef(ctx, kind, method, line, def))
            return err;
    }
    // Passing def as the one to keep protects the caller's object when it is itself a group's
    // cached definition.
    if (grouped)
        VARTdropGroupDefs(ctx, kind, &def);
    return 0;
}

void VARTdropGroupDefs(const RECREF& ctx, int32_t kind, const recdef* keep)
{
    void* owner;
    intptr_t key;
    bool inMain;
    if (!VARTgroupKey(ctx, kind, owner, key, inMain))
        return;
    forEachTable([&](VARTtable& t) {
        // The owner must match exactly here, while VARTfindGroupIn also accepts a group without
        // one. Worker copies sit under the same owner and key, so they are reached through their
        // own tables.
        for (vargroup* g = t.buckets[bucketOf(key)]; g; g = g->next)
            if (g->key == key && g->owner == owner && g->def != keep) {
                RECDEFdelete(g->def);
                g->def = nullptr;
            }
    });
}
