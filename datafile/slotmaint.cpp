// Maintenance of one file class: see slotmaint.h.
#include "datafile/slotmaint.h"

#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "core/errors.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "datafile/check.h"
#include "datafile/checkwork.h"
#include "datafile/classlayer.h"
#include "datafile/datafile.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/services.h"
#include "rows/keydesc.h"
#include "rows/packedrow.h"
#include "rows/recdef.h"
#include "values/fldval.h"

// ---- the list of values ----

DMptrList& DMptrList::operator=(const DMptrList& other)
{
    if (this == &other)
        return *this;
    clear();
    cell** tail = &head_;
    for (const cell* c = other.head_; c; c = c->next) {
        *tail = new (std::nothrow) cell{nullptr, c->value};
        if (!*tail)
            ERRoutOfMemory("DMptrList", __LINE__);
        tail = &(*tail)->next;
    }
    return *this;
}

DMptrList& DMptrList::operator=(DMptrList&& other) noexcept
{
    if (this != &other) {
        clear();
        head_ = other.head_;
        other.head_ = nullptr;
    }
    return *this;
}

DMptrList::cell* DMptrList::add(int32_t value)
{
    cell* c = new (std::nothrow) cell{head_, value};
    if (!c)
        ERRoutOfMemory("DMptrList", __LINE__);
    head_ = c;
    return c;
}

bool DMptrList::remove(const cell* c)
{
    for (cell** at = &head_; *at; at = &(*at)->next)
        if (*at == c) {
            *at = c->next;
            delete c;
            return true;
        }
    return false;
}

int DMptrList::count() const
{
    int n = 0;
    for (const cell* c = head_; c; c = c->next)
        ++n;
    return n;
}

bool DMptrList::contains(int32_t value) const
{
    for (const cell* c = head_; c; c = c->next)
        if (c->value == value)
            return true;
    return false;
}

void DMptrList::clear()
{
    while (head_) {
        cell* c = head_;
        head_ = c->next;
        delete c;
    }
}

// ---- the preamble ----

DMmaintenance::DMmaintenance(dmdatafile& f) : f_(f), t_(&f.engine, f.dataManager, nullptr, nullptr)
{
    if (f.readOnly) {
        error_ = DMerrReadOnly;
        ended_ = true;
        return;
    }
    TRANSbegin(t_);
    if (!DMreadHeader(f, t_, false, true) || !f.classTable || !f.indexTable ||
        !DMloadClass(*f.classTable, t_, false, true) || !DMloadClass(*f.indexTable, t_, false, true))
        error_ = t_.pendingError ? t_.pendingError : DMerrSlotTableKey;
}

DMmaintenance::~DMmaintenance()
{
    if (!ended_)
        TRANSend(t_, false, false, false);
}

DMslot* DMmaintenance::slot(int32_t number)
{
    DMslot* c = DMclassByNumber(f_, t_, number, true);
    if (!c) {
        if (!t_.pendingError || t_.pendingError == DMerrNoRecord)
            TRANSsetError(t_, DMerrNoSlot, true);
        return nullptr;
    }
    return DMprepareClass(*c, t_, false) ? c : nullptr;
}

int DMmaintenance::finish(int result)
{
    if (ended_)
        return result ? result : error_;
    ended_ = true;
    if (result && result != 27)
        TRANSsetError(t_, result, false);
    int e = TRANSend(t_, result == 0 && t_.pendingError == 0, false, false);
    return result && result != 27 ? result : e;
}

int DMmaintenanceStep(uint32_t& steps, bool interruptible)
{
    if (++steps % 10 != 0)
        return 0;
    bool broke = TIMEdelay(interruptible, 20, false);
    if (const auto& progress = DMserviceTable().progress)
        progress(steps, 0);
    return interruptible && broke ? DMerrInterrupted : 0;
}

DMworkingMessage::DMworkingMessage(int frame, int operation)
{
    str255 text;
    RESloadStringConv(frame, frame_, STRtagInternal);
    RESloadStringConv(operation, text, STRtagInternal);
    frame_.insertstr(text);
    if (const auto& open = DMserviceTable().workingOpen)
        opened_ = open(frame_);
}

DMworkingMessage::~DMworkingMessage()
{
    if (opened_ && DMserviceTable().workingClose)
        DMserviceTable().workingClose();
}

void DMworkingMessage::step(int text)
{
    str255 t;
    RESloadStringConv(text, t, STRtagInternal);
    step(t);
}

void DMworkingMessage::step(const strxxx& text)
{
    if (!DMserviceTable().workingUpdate)
        return;
    str255 shown = frame_;
    shown.concat(str15(": ", STRtagInternal));
    shown.concat(text);
    DMserviceTable().workingUpdate(shown);
}

namespace {

constexpr int errSystemChange = 1267;
constexpr int txtFrame = 12540;
constexpr int txtConvert = 12541;
constexpr int txtConvertAndKeys = 12542;
constexpr int txtIndexes = 12543;
constexpr int txtDropIndexes = 12012;
constexpr int txtConvertRecords = 12013;
constexpr int txtBuildIndexes = 12014;

int pendingOr(dmtrans& t, int fallback) { return DMpendingOr(t, fallback); }

std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), static_cast<size_t>(s.length()));
}

// Two keys are the same index when their parts name the same columns in the same form.
bool sameParts(const DMkeyDesc& a, const DMkeyDesc& b)
{
    if (a.count != b.count)
        return false;
    for (int k = 0; k < a.count; ++k) {
        const DMkeyPart& p = a.parts[k];
        const DMkeyPart& q = b.parts[k];
        if (p.column != q.column || p.kind != q.kind || p.start != q.start || p.caseInsensitive != q.caseInsensitive)
            return false;
    }
    return true;
}

std::vector<std::string> connectionNames(recdef& def)
{
    std::vector<std::string> out;
    str255 name;
    for (int n = 0; out.size() < DMmaxConnections && RECDEFnextConnection(def, n, name);)
        out.push_back(textOf(name));
    return out;
}

// Where each connection of the new definition was among the old one's (-1: a new connection);
// names are file class names, matched without regard to case.
std::vector<int> connectionMap(recdef& old, recdef& now)
{
    std::vector<str255> before;
    str255 name;
    for (int n = 0; before.size() < DMmaxConnections && RECDEFnextConnection(old, n, name);)
        before.push_back(name);
    std::vector<int> map;
    for (int n = 0; map.size() < DMmaxConnections && RECDEFnextConnection(now, n, name);) {
        int found = -1;
        for (size_t j = 0; j < before.size() && found < 0; ++j)
            if (before[j].compare(name, true) == 0)
                found = static_cast<int>(j);
        map.push_back(found);
    }
    return map;
}

// The class takes the connections of its new definition: a connection it had keeps its class, a
// new one is resolved at its next use; the connection indexes are made anew, to be built with
// the others.
int replaceConnections(dmtrans& t, DMslot& c, const std::vector<int>& map)
{
    std::vector<DMindex*> stale;
    for (DMindex* ix = c.indexes; ix; ix = ix->next)
        if (ix->column <= -2)
            stale.push_back(ix);
    for (DMindex* ix : stale)
        if (int e = DMindexDrop(*ix, t))
            return e;
    int32_t numbers[DMmaxConnections] = {};
    DMslot* classes[DMmaxConnections] = {};
    bool resolved = true;
    for (size_t k = 0; k < map.size(); ++k) {
        numbers[k] = map[k] >= 0 ? c.connections[map[k]] : -1;
        classes[k] = map[k] >= 0 ? c.connected[map[k]] : nullptr;
        resolved = resolved && numbers[k] != -1;
    }
    std::copy(numbers, numbers + DMmaxConnections, c.connections);
    std::copy(classes, classes + DMmaxConnections, c.connected);
    c.connectionCount = static_cast<int>(map.size());
    c.connectionsResolved = resolved ? 1 : 0;
    c.descriptorChanged = 1;
    for (int k = 1; k <= c.connectionCount; ++k)
        if (!DMcreateConnectionIndex(t, c, k))
            return pendingOr(t, ERRnoMemory);
    return 0;
}

void compareColumns(recdef& old, recdef& now, DMslotComparison& out)
{
    int oldCount = RECDEFcolumnCount(&old), newCount = RECDEFcolumnCount(&now);
    // From the last column down: added at the front, the list reads first to last.
    for (int n = std::min(oldCount, newCount); n >= 1; --n) {
        str255 a, b;
        RECDEFgetColumnName(old, n, a);
        RECDEFgetColumnName(now, n, b);
        bool changed = a.compare(b, false) != 0;
        RECDEFgetColumnDesc(old, n, a);
        RECDEFgetColumnDesc(now, n, b);
        if (changed || a.compare(b, false) != 0)
            out.definitionChanged = true;
        fftdesc x, y;
        RECDEFgetColumnType(&old, n, x);
        RECDEFgetColumnType(&now, n, y);
        if (x.type != y.type || x.subtype != y.subtype || x.length != y.length)
            out.storageChanged.add(n);
    }
    if (oldCount != newCount) {
        out.definitionChanged = true;
        if (newCount < oldCount)
            out.firstRemovedColumn = newCount + 1;
    }
    out.columnsChanged = oldCount != newCount || !out.storageChanged.empty();
}

void compareIndexes(DMslot& c, recdef& now, DMslotComparison& out)
{
    std::set<const DMindex*> matched;
    std::vector<int> added;
    for (int i = 1; i <= RECDEFindexCount(&now); ++i) {
        DMkeyDesc k;
        k.order = &c.dataFile.localisation;
        int option = RECDEFbuildKeyDesc(now, i, k);
        if (k.count < 2)
            continue;
        bool unique = option & DMoptionUnique, descending = option & DMoptionDescending;
        out.anyUnique |= unique;
        out.anyDescending |= descending;
        DMindex* found = nullptr;
        for (DMindex* ix = c.indexes; ix && !found; ix = ix->next)
            if (ix->column > 0 && !matched.count(ix) && sameParts(ix->key, k))
                found = ix;
        if (!found) {
            added.push_back(i);
            continue;
        }
        matched.insert(found);
        if ((found->unique != 0) != unique || (found->descending != 0) != descending)
            out.changed.emplace_back(found->number, i);
    }
    // Added at the front in reverse, so both lists keep the order of the definition and the class.
    for (auto i = added.rbegin(); i != added.rend(); ++i)
        out.add.add(*i);
    std::vector<int32_t> dropped;
    for (DMindex* ix = c.indexes; ix; ix = ix->next)
        if (ix->column > 0 && !matched.count(ix))
            dropped.push_back(ix->number);
    for (auto n = dropped.rbegin(); n != dropped.rend(); ++n)
        out.drop.add(*n);
}

int compareSlot(DMmaintenance& m, DMslot& c, recdef& now, DMslotComparison& out, bool force)
{
    out = DMslotComparison{};
    std::unique_ptr<recdef, void (*)(recdef*)> old(DMclassDefinition(c, m.t()), RECDEFdelete);
    if (!old)
        return pendingOr(m.t(), DMerrSlotTableKey);
    compareColumns(*old, now, out);
    compareIndexes(c, now, out);
    out.connectionsChanged = connectionNames(*old) != connectionNames(now);
    if (force)
        out.category = 6;
    else if (out.columnsChanged || out.connectionsChanged)
        out.category = 5;
    else if (!out.drop.empty() || !out.add.empty() || !out.changed.empty())
        out.category = 4;
    return 0;
}

// The definition goes into column 6 of the file class's row.
int writeDefinition(DMmaintenance& m, DMslot& c, recdef& def)
{
    dmtrans& t = m.t();
    dmbuffer& rows = *m.file().classTableBuffer;
    int e = DMreadRecord(t, rows, c.row, false);
    if (e)
        return e == DMerrNotFound ? DMerrClassGone : pendingOr(t, e);
    int error = 0;
    recdef* copy = RECDEFinitFrom(def, error);
    if (!copy)
        return error ? error : ERRnoMemory;
    fldvalbuf v;
    v.setRowDef(copy, true);
    rows.assignCol(6, v, true, false, false);
    if ((e = DMupdateRecord(t, rows)) != 0)
        return pendingOr(t, e);
    c.structureChanged = 1;
    return 0;
}

// The index's flags follow the option byte of index i of the definition.
void takeOptions(DMindex& ix, dmtrans& t, recdef& def, int i)
{
    DMkeyDesc k;
    int option = RECDEFbuildKeyDesc(def, i, k);
    ix.unique = (option & DMoptionUnique) ? 1 : 0;
    ix.descending = (option & DMoptionDescending) ? 1 : 0;
    DMindexSetChanged(ix, t, false);
}

DMindex* createFromDefinition(dmtrans& t, DMslot& c, recdef& def, int i)
{
    DMkeyDesc k;
    k.order = &c.dataFile.localisation;
    int option = RECDEFbuildKeyDesc(def, i, k);
    str255 name;
    RECDEFgetIndexName(def, i, name);
    int flags =
        ((option & DMoptionUnique) ? DMindexUnique : 0) | ((option & DMoptionDescending) ? DMindexDescending : 0);
    return DMcreateIndex(t, c, k, name, flags, 0);
}

// Whether the record read holds a value for a column past the definition's last: then the
// definition is not the one the record was written with (it was damaged), and writing the record
// through it would drop those values.
bool holdsColumnsPast(const dmbuffer& record, int columns)
{
    const unsigned char* row = record.rowBytes();
    const int32_t length = record.packedLength();
    if (!row || length < 2)
        return false;
    int32_t pos = 1 + row[0], size = 0;
    int col = 1;
    // Every entry from the first column past the definition's on (each step moves on by one
    // entry at least): only initial values, one or a run of them, hold nothing.
    for (int c = columns + 1; PRfindEntry(row, length, pos, col, c, size) == 1; c = std::max(col, columns + 1)) {
        if (PRclassOf(row[pos]) != PRclassInitial)
            return true;
        col += PRisRun(row[pos]) ? row[pos + 1] : 1;
        pos += 1 + size;
    }
    return false;
}

// Every record read with the old definition and written with the new one, in its place: columns
// keep their numbers, values are converted to the new column types, the sequence number stays.
// The connected records stay, moved to the places of their connections in the map when one is
// given (a new connection has none).
int convertRecords(DMmaintenance& m, DMslot& c, dmbuffer& old, recdef& now, const std::vector<int>* connections)
{
    dmtrans& t = m.t();
    std::vector<dmblockaddr> records;
    if (int e = DMforEachRecord(c, t, [&](const dmblockaddr& a) {
            records.push_back(a);
            return 0;
        }))
        return e;
    int oldCount = RECDEFcolumnCount(old.definition()), newCount = RECDEFcolumnCount(&now);
    uint32_t steps = 0;
    for (const dmblockaddr& at : records) {
        dmblockaddr a = at;
        if (int e = DMrecordOp(DMopRead, t, old, a, DMkindRecord, 0, true, nullptr))
            return pendingOr(t, e);
        if (holdsColumnsPast(old, oldCount))
            return DMerrDamaged;
        // Values stored apart are read in and their pieces freed: the new record stores them again.
        old.inlineExternal(true);
        int error = 0;
        recdef* copy = RECDEFinitFrom(now, error);
        if (!copy)
            return error ? error : ERRnoMemory;
        dmbuffer fresh(c, copy, true, false, error);
        if (error)
            return error;
        for (int n = 1; n <= std::min(oldCount, newCount); ++n)
            if (fldval* v = old.getFieldVal(n, false))
                fresh.assignCol(n, *v, false, false, false);
        // The hidden columns (the sequence number, the connected records) stay as they were.
        if (!connections) {
            for (int n = 1; 4 * n <= old.headerSize(); ++n)
                fresh.setHidden(-n, old.getHidden(-n));
        } else {
            fresh.setHidden(-1, old.getHidden(-1));
            for (size_t k = 0; k < connections->size(); ++k) {
                int from = (*connections)[k];
                bool held = from >= 0 && 4 * (from + 2) <= old.headerSize();
                fresh.setHidden(-static_cast<int>(k + 2), held ? old.getHidden(-(from + 2)) : 0);
            }
        }
        if (int e = DMrecordOp(DMopUpdate, t, fresh, a, DMkindRecord, 0, true, nullptr))
            return pendingOr(t, e);
        c.longest = std::max<uint32_t>(c.longest, static_cast<uint32_t>(fresh.packedLength()));
        c.descriptorChanged = 1;
        if (int e = DMmaintenanceStep(steps, true))
            return e;
    }
    return 0;
}

// The value parts of two neighbouring entries of a unique index must differ.
int verifyUnique(DMindex& ix, dmtrans& t)
{
    DMindexHit hit, before;
    int r = DMindexFirst(ix, t, false, hit);
    int parts = ix.valueParts();
    for (uint64_t n = 0, limit = DMentryLimit(ix.fileClass.dataFile); r == 0 && n < limit; ++n) {
        before = hit;
        r = DMindexStep(ix, t, true, hit);
        if (r == 0 && ix.key.compare(before.key, hit.key, parts) == 0)
            return DMerrDuplicate;
    }
    return r == DMerrNoRecord ? 0 : r;
}

int buildIndexes(DMmaintenance& m, DMslot& c, recdef& now, const DMslotComparison& cmp, bool all)
{
    dmtrans& t = m.t();
    std::vector<DMindex*> build;
    if (all) {
        // The records changed form: every index of a column is made anew from the definition.
        std::vector<DMindex*> old;
        for (DMindex* ix = c.indexes; ix; ix = ix->next)
            if (ix->column > 0)
                old.push_back(ix);
        for (DMindex* ix : old)
            if (int e = DMindexDrop(*ix, t))
                return e;
        for (int i = 1; i <= RECDEFindexCount(&now) && !t.pendingError; ++i) {
            DMkeyDesc k;
            if (RECDEFbuildKeyDesc(now, i, k), k.count >= 2)
                createFromDefinition(t, c, now, i);
        }
        for (DMindex* ix = c.indexes; ix; ix = ix->next)
            build.push_back(ix);
    } else {
        for (int i : cmp.add)
            if (DMindex* ix = createFromDefinition(t, c, now, i))
                build.push_back(ix);
        for (const auto& [number, i] : cmp.changed)
            if (DMindex* ix = DMfindIndexObject(c, number))
                build.push_back(ix);
    }
    if (t.pendingError)
        return t.pendingError;
    if (build.empty())
        return 0;
    if (int e = DMrebuildSlotIndexes(m, c, build, false, false))
        return e;
    for (DMindex* ix : build)
        if (ix->checksUniqueness())
            if (int e = verifyUnique(*ix, t))
                return e;
    return 0;
}

int changeSlot(DMmaintenance& m, DMslot& c, recdef& now, int floor)
{
    dmtrans& t = m.t();
    if (&c == m.file().classTable || &c == m.file().indexTable || c.system)
        return errSystemChange;
    DMslotComparison cmp;
    if (int e = compareSlot(m, c, now, cmp, floor == 6))
        return e;
    if (floor == 3) {
        if (!cmp.definitionChanged)
            return 0;
        if (int e = writeDefinition(m, c, now))
            return e;
        for (const auto& [number, i] : cmp.changed)
            if (DMindex* ix = DMfindIndexObject(c, number))
                takeOptions(*ix, t, now, i);
        return 0;
    }
    int category = std::max(cmp.category, floor == 2 ? 5 : floor);
    if (category < 4)
        return 0;
    DMworkingMessage working(txtFrame, category == 4 ? txtIndexes : (category == 6 ? txtConvertAndKeys : txtConvert));
    // The records are read with the definition they were written with.
    std::unique_ptr<dmbuffer> old;
    if (category >= 5) {
        old.reset(DMmakeClassBuffer(c, t));
        if (!old)
            return pendingOr(t, DMerrClassGone);
    }
    if (int e = writeDefinition(m, c, now))
        return e;
    for (const auto& [number, i] : cmp.changed)
        if (DMindex* ix = DMfindIndexObject(c, number))
            takeOptions(*ix, t, now, i);
    working.step(txtDropIndexes);
    for (int32_t number : cmp.drop)
        if (DMindex* ix = DMfindIndexObject(c, number))
            if (int e = DMindexDrop(*ix, t))
                return e;
    if (category >= 5) {
        std::vector<int> map;
        if (cmp.connectionsChanged) {
            map = connectionMap(*old->definition(), now);
            if (int e = replaceConnections(t, c, map))
                return e;
        }
        working.step(txtConvertRecords);
        if (int e = convertRecords(m, c, *old, now, cmp.connectionsChanged ? &map : nullptr))
            return e;
    }
    old.reset();
    working.step(txtBuildIndexes);
    return buildIndexes(m, c, now, cmp, category >= 5);
}

// Gives every record whose sequence number is already taken the next free one.
int renumberDuplicates(DMmaintenance& m, DMslot& c)
{
    dmtrans& t = m.t();
    std::unique_ptr<dmbuffer> b(DMmakeClassBuffer(c, t));
    if (!b)
        return pendingOr(t, DMerrClassGone);
    std::vector<dmblockaddr> records;
    if (int e = DMforEachRecord(c, t, [&](const dmblockaddr& a) {
            records.push_back(a);
            return 0;
        }))
        return e;
    std::set<uint32_t> seen;
    bool logged = false;
    for (const dmblockaddr& at : records) {
        dmblockaddr a = at;
        if (int e = DMrecordOp(DMopRead, t, *b, a, DMkindRecord, 0, true, nullptr))
            return pendingOr(t, e);
        auto sequence = static_cast<uint32_t>(b->getHidden(-1));
        if (seen.insert(sequence).second)
            continue;
        uint32_t fresh = ++c.lastSequence;
        c.descriptorChanged = 1;
        b->setHidden(-1, static_cast<int32_t>(fresh));
        if (int e = DMrecordOp(DMopUpdate, t, *b, a, DMkindRecord, 0, true, nullptr))
            return pendingOr(t, e);
        seen.insert(fresh);
        if (!logged) {
            DMproblem p;
            p.code = DMproblemRenumbered;
            p.slot = c.number;
            p.detail1 = static_cast<int32_t>(sequence);
            p.detail2 = static_cast<int32_t>(fresh);
            DMlogProblem(m.file(), p);
            logged = true;
        }
    }
    return 0;
}

}  // namespace

int DMrebuildSlotIndexes(DMmaintenance& m, DMslot& c, const std::vector<DMindex*>& indexes, bool renumber,
                         bool recreate)
{
    if (renumber)
        if (int e = renumberDuplicates(m, c))
            return e;
    if (indexes.empty())
        return 0;
    // An internal index of the tables whose row describes another key would be built with it,
    // and the tables could no longer find their rows: it is built with its own.
    std::vector<DMindex*> built;
    bool dropped = false;
    for (DMindex* ix : indexes) {
        DMreshapeInternalIndex(*ix, m.t());
        if (!recreate || DMindexKeyBuildable(*ix)) {
            built.push_back(ix);
            continue;
        }
        // Its row describes a key no index can have: building it would fail every time, so it
        // goes (with its blocks and its row) and the rest are built.
        const int32_t number = ix->number;
        if (int e = DMindexDrop(*ix, m.t()))
            return e;
        DMlogProblem(m.file(), DMproblem(DMproblemIndexDamaged, true, c.number, number));
        dropped = true;
    }
    // The row went by its key as the damaged bytes gave it, which need not be the key the index
    // table's own indexes hold for it: they are built again from the rows.
    if (dropped) {
        std::vector<DMindex*> own;
        for (DMindex* ix = m.file().indexTable->indexes; ix; ix = ix->next)
            own.push_back(ix);
        if (int e = DMrebuildIndexes(m.t(), *m.file().indexTable, own.data(), static_cast<int>(own.size()), false))
            return e;
        // The tree of an index without a usable key cannot be walked to free its blocks: the
        // structure's repair frees them as blocks of no index.
        bool found = false;
        if (int e = DMstructureWork(m, false, true, found))
            return e;
    }
    if (built.empty())
        return m.t().pendingError;
    int e = DMrebuildIndexes(m.t(), c, built.data(), static_cast<int>(built.size()), recreate);
    return e ? e : m.t().pendingError;
}

int DMcompareSlotDef(dmdatafile& f, int32_t slot, recdef& definition, DMslotComparison& out, bool force)
{
    out = DMslotComparison{};
    DMmaintenance m(f);
    if (m.error())
        return m.finish(m.error());
    DMslot* c = m.slot(slot);
    int e = c ? compareSlot(m, *c, definition, out, force) : pendingOr(m.t(), DMerrNoSlot);
    // Nothing was changed: the transaction ends without writing.
    m.finish(e ? e : 27);
    return e;
}

int DMchangeSlotDef(dmdatafile& f, int32_t slot, recdef& definition, int floor)
{
    DMmaintenance m(f);
    if (m.error())
        return m.finish(m.error());
    DMslot* c = m.slot(slot);
    return m.finish(c ? changeSlot(m, *c, definition, floor) : pendingOr(m.t(), DMerrNoSlot));
}

namespace {

// Rebuilds the file class's indexes (only those flagged to be rebuilt, when asked).
int rebuildIndexesOf(dmdatafile& f, int32_t slot, bool renumber, bool recreate, bool flaggedOnly)
{
    DMmaintenance m(f);
    if (m.error())
        return m.finish(m.error());
    DMslot* c = m.slot(slot);
    if (!c)
        return m.finish(pendingOr(m.t(), DMerrNoSlot));
    std::vector<DMindex*> chosen;
    for (DMindex* ix = c->indexes; ix; ix = ix->next)
        if (!flaggedOnly || ix->disabled)
            chosen.push_back(ix);
    return m.finish(DMrebuildSlotIndexes(m, *c, chosen, renumber, recreate));
}

}  // namespace

int DMsetSlotIndexes(dmdatafile& f, int32_t slot, bool renumber, bool recreate)
{
    return rebuildIndexesOf(f, slot, renumber, recreate, false);
}

int DMrebuildFlaggedIndexes(dmdatafile& f, int32_t slot) { return rebuildIndexesOf(f, slot, false, false, true); }

recdef* DMslotDefinition(dmdatafile& f, int32_t slot, bool withIndexes, int& error)
{
    error = 0;
    dmtrans t(&f.engine, f.dataManager, nullptr, nullptr);
    TRANSbegin(t);
    recdef* def = nullptr;
    if (DMreadHeader(f, t, false, true))
        if (DMslot* c = DMclassByNumber(f, t, slot, true))
            def = DMclassDefinition(*c, t);
    if (def && !withIndexes)
        RECDEFdropIndexes(*def);
    error = def ? 0 : (t.pendingError && t.pendingError != DMerrNoRecord ? t.pendingError : DMerrNoSlot);
    TRANSend(t, false, false, false);
    return def;
}
