// The key images of an index walk of the multi-file query (see joinquery.h): which leaves of the
// search the walked index's key decides, their bound images, and the condition's state for one
// entry's key without reading its record; and a run of a leaf taken by such a walk.
#include <algorithm>
#include <cstring>

#include "core/byteorder.h"
#include "core/ticks.h"
#include "datafile/blockcache.h"
#include "datafile/dataman.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/joinquery.h"
#include "datafile/keptserve.h"
#include "datafile/records.h"
#include "datafile/search.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/keydesc.h"
#include "values/packedcodes.h"

bool dmjoinfilestep::decidesByKey(dmjoincursor& q, dmbuffer* b)
{
    // Only rows that are gathered for later (their records are read when fetched), of one table
    // or by the innermost step (whose record no other step reads), with nothing kept from the
    // record but its place.
    const bool alone = q.steps.size() == 1;
    // An inner step starts again for every outer row: within one stillness of the gathering, on
    // the buffer and entry found for the last row, the checks below hold as they held then.
    const keyShape& shape = keyShaped;
    if (q.still && shape.still == q.still && shape.buffer == b && b && held.still == q.still && held.buffer == b &&
        held.entry == shape.entry && shape.entry && !shape.entry->index->damaged &&
        shape.entry->index->column == indexColumn && keyPlan.index == shape.entry->index &&
        keyPlan.number == shape.entry->index->number && keyPlan.length == shape.entry->index->keyLength)
        return keyPlan.usable && keyImages(b, alone);
    if (!b || !q.collected || !q.hasSearch || !hasConditions || hasComputedConditions || outerJoin || q.distinct ||
        (!alone && inner) || (!q.walkOrdered && q.sorter && q.sorter->key.length > 0) || indexColumn <= 0)
        return false;
    DMindexEntry* e = walkedEntry(q, b);
    if (!e || !e->index || e->index->column != indexColumn || e->index->valueParts() != 1)
        return false;
    dmindex& ix = *e->index;
    const DMkeyPart& part = ix.key.parts[0];
    if (part.kind != PRcodeInteger || part.noNull || part.descending || part.caseInsensitive || part.start)
        return false;
    // An inner step starts again for every outer row: its leaves are found once per index.
    if (!(keyPlan.index == &ix && keyPlan.number == ix.number && keyPlan.length == ix.keyLength))
        planKeyLeaves(q, ix, alone);
    keyShaped = keyShape{b, q.still, q.still && held.still == q.still && held.buffer == b ? e : nullptr};
    return keyPlan.usable && keyImages(b, alone);
}

namespace {

// Whether the tree below a node is leaves joined by AND alone (an undecided operator passes its one
// side on); the leaves not among those given are added to others, by id.
bool andOnlyTree(const dmsearch& s, int32_t offset, const std::vector<dmsearchnode*>& given,
                 std::vector<int16_t>& others)
{
    const dmsearchnode* n = s.node(offset);
    if (!n)
        return true;
    if (dmsearch::isLeaf(n->code)) {
        if (std::find(given.begin(), given.end(), n) == given.end())
            others.push_back(n->id);
        return true;
    }
    if (n->code != DMSRCHand && !(n->code == DMSRCHundecided && !n->right))
        return false;
    return andOnlyTree(s, n->left, given, others) && andOnlyTree(s, n->right, given, others);
}

// An integer or number scalar that is a whole number of four bytes, read in place when it is a
// plain one: false for any other value (an empty or NULL one too).
bool wholeNumber(const fldval& value, int32_t& out)
{
    double d = 0;
    int subtype = 0;
    if (value.plainInteger(out))
        return true;
    if (!value.plainNumber(d, subtype)) {
        if (value.storage() != fvsInline || (value.type() != fftInteger && value.type() != fftNumber))
            return false;
        fldvalbuf v;
        v.assign(value);
        d = v.getNum();
    }
    if (!(d >= -2147483647.0 && d <= 2147483647.0) || d != static_cast<double>(static_cast<int32_t>(d)))
        return false;
    out = static_cast<int32_t>(d);
    return true;
}

// Whether a key image meets a bound comparison with a bound's image (NULL meets none). In line:
// it runs for every entry a walk decides by its key.
[[gnu::always_inline]] inline bool boundHolds(const DMkeyDesc& key, const unsigned char* current, int code,
                                              const unsigned char* image)
{
    if (current[key.parts[0].offset] == 0)
        return false;
    int order = key.comparePart(0, current, image);
    switch (code) {
    case DMSRCHgreater: return order > 0;
    case DMSRCHgreaterEqual: return order >= 0;
    case DMSRCHless: return order < 0;
    case DMSRCHlessEqual: return order <= 0;
    default: return order == 0;
    }
}

}  // namespace

void dmjoinfilestep::planKeyLeaves(dmjoincursor& q, dmindex& ix, bool alone)
{
    keyPlan.index = &ix;
    keyPlan.number = ix.number;
    keyPlan.length = ix.keyLength;
    keyPlan.usable = false;
    keyPlan.andOnly = false;
    keyPlan.leaves.clear();
    keyPlan.key.copyFrom(ix.key);
    keyBounds.clear();
    patchable.clear();
    dmsearch s(q.search);
    // The leaves of the levels around are decided there; those of this level all compare the
    // walked column with a value.
    for (dmsearchnode* n = s.nextNode(nullptr); n; n = s.nextNode(n)) {
        if (!dmsearch::isLeaf(n->code) || !(alone || n->table == position_))
            continue;
        if (n->code != DMSRCHgreater && n->code != DMSRCHgreaterEqual && n->code != DMSRCHless &&
            n->code != DMSRCHlessEqual && n->code != DMSRCHequal)
            return;
        // One row at most through a unique index: reading it at once costs less than the images
        // (unless the record is read only when the row is fetched, as an inner step's is).
        if (alone && n->code == DMSRCHequal && ix.checksUniqueness())
            return;
        keyPlan.leaves.push_back(n);
        keyBounds.emplace_back(s.offsetOf(n), std::vector<unsigned char>());
    }
    keyPlan.usable = !keyPlan.leaves.empty();
    keyPlan.unique = -1;
    keyPlan.others.clear();
    keyPlan.andOnly = keyPlan.usable && andOnlyTree(s, s.header() ? s.header()->root : 0, keyPlan.leaves, keyPlan.others);
    if (!ix.checksUniqueness() || ix.valueParts() != 1)
        return;
    for (size_t i = 0; i < keyPlan.leaves.size() && keyPlan.unique < 0; ++i) {
        const dmsearchnode* n = keyPlan.leaves[i];
        bool everyRow = n->code == DMSRCHequal && !n->negate;
        for (const dmsearchnode* p = s.node(n->parent); p && everyRow; p = s.node(p->parent))
            everyRow = (p->code == DMSRCHand || p->code == DMSRCHundecided) && !p->negate;
        if (everyRow)
            keyPlan.unique = static_cast<int>(i);
    }
}

bool dmjoinfilestep::keyImages(dmbuffer* b, bool alone)
{
    for (size_t i = 0; i < keyPlan.leaves.size(); ++i) {
        const dmsearchnode& n = *keyPlan.leaves[i];
        int32_t whole = 0;
        if (i < patchable.size() && patchable[i] && keyBounds[i].second.size() == size_t(DMindexMaxKey + 1)) {
            // The leaf was found to compare the walked column when its image was made for this
            // plan: only its value is new.
            const fldval* value = n.calculated ? n.precomputed : n.value;
            if (!value || value->isNull() || (value->type() != fftInteger && value->type() != fftNumber) ||
                !wholeNumber(*value, whole))
                return false;
            if (n.calculated)
                BYTEputLongBE(static_cast<uint32_t>(whole),
                              keyBounds[i].second.data() + keyPlan.key.parts[0].offset + 1);
            continue;
        }
        const fldval* value = keyBoundValue(n, alone, &whole);
        if (!value)
            return false;
        // A constant's image is made once; a value of the levels around changes with their rows.
        std::vector<unsigned char>& image = keyBounds[i].second;
        if (!image.empty() && !n.calculated)
            continue;
        // One whole number in a four-byte part after its null byte: written into the image made
        // for a number before, instead of a new image.
        const DMkeyPart& part = keyPlan.key.parts[0];
        const bool plain = part.length >= 5 && part.kind == PRcodeInteger && !part.noNull;
        if (patchable.size() <= i)
            patchable.resize(i + 1, 0);
        if (plain && patchable[i] && image.size() == size_t(DMindexMaxKey + 1)) {
            BYTEputLongBE(static_cast<uint32_t>(whole), image.data() + part.offset + 1);
            continue;
        }
        fldvalbuf v;
        v.assign(*value);
        image.assign(DMindexMaxKey + 1, 0);
        keyPlan.key.parts[0].source = &v;
        keyPlan.key.makeKey(b, image.data());
        keyPlan.key.parts[0].source = nullptr;
        patchable[i] = plain && image[size_t(part.offset)] != 0 ? 1 : 0;
    }
    return true;
}

const fldval* dmjoinfilestep::keyBoundValue(const dmsearchnode& n, bool alone, int32_t* whole) const
{
    // A constant, or (for an inner step) a value computed from the levels around.
    const fldval* value = n.calculated ? (alone || n.computedLevel >= position_ ? nullptr : n.precomputed) : n.value;
    if (!n.column || n.column->getNumber() != indexColumn || !owns(*n.column) || (n.table && n.table != position_) ||
        !value || value->isNull())
        return nullptr;
    // Only a whole number the key holds exactly: another value would round into the image.
    if (value->type() != fftInteger && value->type() != fftNumber)
        return nullptr;
    int32_t number = 0;
    if (!wholeNumber(*value, number))
        return nullptr;
    if (whole)
        *whole = number;
    return value;
}

namespace {

// The state of a search's nodes for one key image of the walked index: what the levels around
// decided, else the leaves of this level compared with their bound images; combined as the
// search's own evaluation combines them (a missing side counts as true, 0 is undecided).
struct keyVerdictContext {
    dmsearch s;
    const int32_t* results;
    const DMkeyDesc& key;
    const unsigned char* current;
    const std::vector<std::pair<int32_t, std::vector<unsigned char>>>& bounds;
};

int32_t leafKeyState(const keyVerdictContext& x, int32_t offset, int code)
{
    // A comparison with NULL is false.
    if (x.current[x.key.parts[0].offset] == 0)
        return DMSRCHfalse;
    for (auto& [at, image] : x.bounds)
        if (at == offset)
            return boundHolds(x.key, x.current, code, image.data()) ? DMSRCHtrueState : DMSRCHfalse;
    return 0;
}

int32_t nodeKeyState(const keyVerdictContext& x, int32_t offset)
{
    dmsearchnode* n = x.s.node(offset);
    if (!n)
        return DMSRCHtrueState;
    if (int32_t known = x.results[n->id])
        return known;
    if (dmsearch::isLeaf(n->code))
        return leafKeyState(x, offset, n->code);
    int32_t l = n->left ? nodeKeyState(x, n->left) : DMSRCHtrueState;
    if (n->code == DMSRCHundecided && !n->right)
        return l;
    if (n->code == DMSRCHand) {
        if (l == DMSRCHfalse)
            return l;
        int32_t r = n->right ? nodeKeyState(x, n->right) : DMSRCHtrueState;
        return r == DMSRCHfalse ? r : (l == DMSRCHtrueState && r == DMSRCHtrueState ? l : 0);
    }
    if (n->code == DMSRCHor) {
        if (l == DMSRCHtrueState)
            return l;
        int32_t r = n->right ? nodeKeyState(x, n->right) : DMSRCHtrueState;
        return r == DMSRCHtrueState ? r : (l == DMSRCHfalse && r == DMSRCHfalse ? l : 0);
    }
    return l;
}

}  // namespace

int dmjoinfilestep::keyVerdict(dmjoincursor& q, const DMkeyDesc& key, const unsigned char* current)
{
    const int32_t* results = q.nodeResultsOf(this);
    if (keyPlan.andOnly) {
        // Leaves joined by AND: false at the first false one, true when all are, else undecided.
        bool open = false;
        for (size_t i = 0; i < keyPlan.leaves.size(); ++i) {
            const dmsearchnode& n = *keyPlan.leaves[i];
            int32_t state = results[n.id];
            if (!state)
                state = boundHolds(key, current, n.code, keyBounds[i].second.data()) ? DMSRCHtrueState : DMSRCHfalse;
            if (state == DMSRCHfalse)
                return state;
        }
        for (int16_t id : keyPlan.others) {
            if (results[id] == DMSRCHfalse)
                return DMSRCHfalse;
            open = open || !results[id];
        }
        return open ? 0 : DMSRCHtrueState;
    }
    keyVerdictContext x{dmsearch(q.search), results, key, current, keyBounds};
    dmsearchheader* h = x.s.header();
    return h ? nodeKeyState(x, h->root) : DMSRCHtrueState;
}


void dmjoinfilestep::planRecordKeys(dmjoincursor& q, dmindex& ix, dmbuffer* b)
{
    recordKeys.index = &ix;
    recordKeys.number = ix.number;
    recordKeys.length = ix.keyLength;
    recordKeys.leaves.clear();
    recordKeys.images.clear();
    recordKeys.coversBounds = false;
    recordKeys.met = false;
    // As a walk by key images alone: one plain ascending integer part, whose image orders as the
    // column's values and holds NULL as a null byte.
    const DMkeyPart& part = ix.key.parts[0];
    if (ix.column != indexColumn || ix.valueParts() != 1 || part.kind != PRcodeInteger || part.noNull ||
        part.descending || part.caseInsensitive || part.start)
        return;
    DMkeyDesc key;
    key.copyFrom(ix.key);
    dmsearch s(q.search);
    const bool single = ix.checksUniqueness() && ix.valueParts() == 1;
    bool covers = true;
    for (dmsearchnode* n = s.nextNode(nullptr); n; n = s.nextNode(n)) {
        // Leaves this level evaluates that compare the walked column with a constant whole number.
        if (!dmsearch::isLeaf(n->code) || (n->table && n->table != position_))
            continue;
        if (n->code != DMSRCHgreater && n->code != DMSRCHgreaterEqual && n->code != DMSRCHless &&
            n->code != DMSRCHlessEqual && n->code != DMSRCHequal)
            continue;
        const fldval* value = n->calculated ? nullptr : keyBoundValue(*n, false);
        const bool walked = n->column && n->column->getNumber() == indexColumn && owns(*n->column);
        if (walked && (!value || (single && n->code == DMSRCHequal)))
            covers = false;
        if (!value)
            continue;
        fldvalbuf v;
        v.assign(*value);
        std::vector<unsigned char> image(DMindexMaxKey + 1, 0);
        key.parts[0].source = &v;
        key.makeKey(b, image.data());
        key.parts[0].source = nullptr;
        recordKeys.leaves.push_back(n);
        recordKeys.images.push_back(std::move(image));
    }
    recordKeys.coversBounds = covers && !recordKeys.leaves.empty();
}

void dmjoinfilestep::settleByKey(dmjoincursor& q, dmbuffer* b)
{
    if (!q.hasSearch || indexColumn <= 0 || !b || !b->hasCurrent() || !(b->isLoaded() || b->pendingRow.query == &q))
        return;
    DMindexEntry* e = walkedEntry(q, b);
    if (!e || !e->index || e->index->column != indexColumn)
        return;
    dmindex& ix = *e->index;
    if (!(recordKeys.index == &ix && recordKeys.number == ix.number && recordKeys.length == ix.keyLength))
        planRecordKeys(q, ix, b);
    if (recordKeys.leaves.empty())
        return;
    // The key of the record as read: the index entry the walk took it from.
    if (!e->valid)
        DMbufferStoredKeys(*b, e);
    if (!e->valid)
        return;
    dmsearch s(q.search);
    int32_t* results = q.nodeResultsOf(this);
    bool met = true;
    for (size_t i = 0; i < recordKeys.leaves.size(); ++i) {
        const dmsearchnode& n = *recordKeys.leaves[i];
        if (results[n.id])
            continue;  // decided around: it does not place the walk either
        const bool holds = boundHolds(ix.key, e->key, n.code, recordKeys.images[i].data());
        s.settleLeaf(results, n, holds ? DMSRCHtrueState : DMSRCHfalse);
        met = met && holds;
    }
    recordKeys.met = met;
    recordKeys.at = b->address;
    recordKeys.buffer = b;
    recordKeys.fileClass = b->fileClassObject();
    recordKeys.count = DMchangeCount();
}

// ---- a walk by key images taking a run of its leaf ----

int dmjoinfilestep::nextInRun(dmjoincursor& q)
{
    dmbuffer* b = rowBuffer;
    // Within a run the checks below held for its last entry, and whatever could have changed the
    // walk since (the progress shown, a key image read, the end of the rows) ended the run first:
    // only the poll and the leaf are looked at again.
    const bool running = run.on && b && q.still && held.still == q.still && held.buffer == b;
    if (!running) {
        dmtrans* t = q.t ? q.t : DMcurrentTrans();
        // As the walk's own next step from an entry that qualified would take it, nothing else
        // running between: one table, forwards, by key images, past its first entry, the buffer
        // without its record and held under the stillness that stands.
        if (b && q.still && held.still != q.still)
            hold(q, b);  // as the walk's step holds its buffer again past what stirred the query
        if (!byKey || !onRow || first || uniqueHit || nullRowGiven || descending || q.steps.size() != 1 ||
            !q.still || !q.hasSearch || !hasConditions || !b || held.buffer != b || !t || !t->active ||
            !b->hasCurrent() || b->isLoaded()) {
            endRun(q);
            return 1;
        }
    }
    // The poll of the user's break is the walk's own step's (every 64th, or at once when asked).
    if (q.userBreak) {
        if (SYSbreakSeen() || (q.steppedSincePoll & 63) == 0) {
            endRun(q);
            return 1;
        }
        ++q.steppedSincePoll;
    }
    DMindexEntry* e = walkedEntry(q, b);
    dmindex* ix = e && e->valid ? e->index : nullptr;
    const size_t size = ix ? std::max<size_t>(ix->entrySize, 1) : 1;
    if (!ix || leafIndex != ix || leafAt >= leafEntries.size() / size) {
        endRun(q);
        return 1;
    }
    const unsigned char* entry = leafEntries.data() + leafAt * size;
    // What the levels around decided, as each step takes it; leaves joined by AND alone are only
    // read by the verdict, so within a run they stay as the first entry found them.
    if (!run.on || !keyPlan.andOnly)
        q.copyResults(this);
    // An entry that fails is the walk's to take (it goes on from there as it does); the index's path
    // is put on an entry only when it is taken here, as the walk's step puts it.
    const bool decided = decidedInRun(q, leafAt);
    if ((!decided && !acceptsInRun(q, *ix, leafAt)) ||
        !DMindexPathAt(*ix, leafBlock, int16_t(leafBase + leafAt))) {
        endRun(q);
        return 1;
    }
    runDecided += decided ? 1 : 0;
    ++leafAt;
    ++reads;
    ++runTaken;
    run.on = true;
    run.last = leafAt - 1;
    run.address = DMindexEntryAddress(*ix, entry);
    return 0;
}

bool dmjoinfilestep::acceptsInRun(dmjoincursor& q, dmindex& ix, size_t at)
{
    const size_t size = std::max<size_t>(ix.entrySize, 1);
    const size_t count = leafEntries.size() / size;
    if (keyVerdict(q, ix.key, leafEntries.data() + at * size) == DMSRCHfalse)
        return false;
    // Leaves joined by AND each compare the key's first part with a constant, and the levels
    // around stay as they decided while the run lasts: the entries that pass are then one stretch
    // of the leaf's ascending order (NULLs, which pass none, sort first). When the leaf's last
    // entry passes too, so does every entry between, and they are taken without a verdict each.
    if (keyPlan.andOnly && at + 1 < count &&
        keyVerdict(q, ix.key, leafEntries.data() + (count - 1) * size) != DMSRCHfalse) {
        runAccepted = count;
        const int32_t* results = q.nodeResultsOf(this);
        runStates.clear();
        for (const dmsearchnode* n : keyPlan.leaves)
            runStates.push_back(results[n->id]);
        for (int16_t id : keyPlan.others)
            runStates.push_back(results[id]);
    }
    return true;
}

bool dmjoinfilestep::decidedInRun(dmjoincursor& q, size_t at)
{
    if (at >= runAccepted)
        return false;
    // Within a run the results are not copied again; a new run compares them.
    if (run.on)
        return true;
    const int32_t* results = q.nodeResultsOf(this);
    size_t k = 0;
    bool same = runStates.size() == keyPlan.leaves.size() + keyPlan.others.size();
    for (size_t i = 0; same && i < keyPlan.leaves.size(); ++i)
        same = results[keyPlan.leaves[i]->id] == runStates[k++];
    for (size_t i = 0; same && i < keyPlan.others.size(); ++i)
        same = results[keyPlan.others[i]] == runStates[k++];
    if (!same)
        runAccepted = 0;
    return same;
}

void dmjoinfilestep::endRun(dmjoincursor& q)
{
    if (!run.on)
        return;
    run.on = false;
    dmbuffer* b = rowBuffer;
    DMindexEntry* e = b ? walkedEntry(q, b) : nullptr;
    dmindex* ix = e ? e->index : nullptr;
    const size_t size = ix ? std::max<size_t>(ix->entrySize, 1) : 1;
    if (!ix || leafIndex != ix || run.last >= leafEntries.size() / size)
        return;
    // Nothing read the buffer's columns since it last stood on an entry: they stay as cleared.
    DMbufferTakePosition(*b, *e, leafEntries.data() + run.last * size, run.address, true);
}
