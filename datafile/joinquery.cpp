// The multi-file query: see joinquery.h.
#include "datafile/joinquery.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "core/byteorder.h"
#include "core/ticks.h"
#include "datafile/blockcache.h"
#include "datafile/datafile.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/fileclass.h"
#include "datafile/holders.h"
#include "datafile/index.h"
#include "datafile/joinshared.h"
#include "datafile/keptserve.h"
#include "datafile/records.h"
#include "datafile/search.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "rows/packedrow.h"
#include "rows/recdef.h"
#include "values/packedcodes.h"

using namespace joinshared;

namespace {

// The break check of a walk's step: the poll (which reads the clock) every 64th step, at once when
// the user already asked to break off.
bool brokeAtStep(dmjoincursor& q)
{
    if (!q.userBreak || !(SYSbreakSeen() || (q.steppedSincePoll++ & 63) == 0))
        return false;
    q.stirred();
    return broke(true);
}

}  // namespace

void DMJOINtokenRefs(const uint8_t* s, int32_t length, std::vector<FVALREF>& out)
{
    out.clear();
    for (int32_t p = 0; p < length;) {
        uint8_t b = s[p];
        if (b == TOKlongRef && p + 7 <= length) {
            out.emplace_back(static_cast<int32_t>(BYTEgetLongBE(s + p + 1)),
                             static_cast<int16_t>((s[p + 5] << 8) | s[p + 6]));
        } else if (b >= 0x80 && p + 2 <= length) {
            out.emplace_back(b & 0x7F, static_cast<int16_t>(s[p + 1]));
        }
        int32_t n = TOKtokenSize(s, p, length, false);
        if (n <= 0)
            break;
        p += n;
    }
}

// ---- steps ----

dmjoinfilestep::dmjoinfilestep(const FVALREF& t) : table(DMfileOfRef(t)) { isFileStep = true; }

dmbuffer* dmjoinfilestep::buffer(dmjoincursor& q, bool settle)
{
    if (q.still && held.still == q.still && held.buffer)
        return held.buffer;
    dmbuffer* b = DMkeptFileClass(q.t, table, binding, false);
    // Another query's row is taken before this walk works on the buffer.
    if (b && (settle || (b->pendingRow.query && b->pendingRow.query != &q)))
        DMsettled(b);
    // Outside the gathering nothing is held (nothing asks for it).
    if (q.still)
        hold(q, b);
    return b;
}

void dmjoinfilestep::hold(dmjoincursor& q, dmbuffer* b)
{
    // Only of a file nobody else writes: another process's change may load its class again.
    const dmfileclass* c = b ? b->fileClassObject() : nullptr;
    held.buffer = q.still && c && !c->dataFile.shared ? b : nullptr;
    held.still = q.still;
    held.entry = nullptr;
}

DMindexEntry* dmjoinfilestep::findWalkedEntry(dmjoincursor& q, dmbuffer* b)
{
    if (!q.still)
        return b->findColumnIndex(indexColumn);
    const bool standing = held.still == q.still && held.buffer == b && b;
    DMindexEntry* e = b->findColumnIndex(indexColumn);
    if (standing) {
        held.entry = e;
        held.column = indexColumn;
    }
    return e;
}

int dmjoinfilestep::start(dmjoincursor& q)
{
    nullRowGiven = false;
    startBuffer = nullptr;
    if (fixedIndex)
        return 0;
    indexColumn = 0;
    descending = false;
    if (!q.hasSearch)
        return 0;
    // An inner step starts again for every outer row: its index is chosen once while nothing moved.
    dmbuffer* b = buffer(q);
    startBuffer = b;
    const dmfileclass* c = b ? b->fileClassObject() : nullptr;
    auto& kept = chosenIndex;
    if (c && kept.buffer == b && kept.fileClass == c && kept.generation == c->dataFile.generation &&
        kept.count == DMchangeCount()) {
        indexColumn = kept.column;
        return 0;
    }
    indexColumn = q.searchIndexFor(*this);
    kept.buffer = b;
    kept.fileClass = c;
    kept.generation = c ? c->dataFile.generation : 0;
    kept.count = DMchangeCount();
    kept.column = indexColumn;
    return 0;
}

int dmjoinfilestep::nullRow(dmjoincursor& q)
{
    dmbuffer* b = buffer(q);
    if (!b)
        return DMerrNoFileClass;
    if (int e = DMclearRecord(q.t, table))
        return e;
    for (int16_t c = 1; c <= b->colCount(); ++c) {
        fftdesc type;
        FVALREF column(table);
        column.setNumber(c);
        fldvalbuf v;
        if (DMgetFieldRefName(q.t, column, type, nullptr))
            v.setNull(type.type, type.subtype);
        else
            v.setNull(fftChar, 0);
        b->assignCol(c, v, false, false, false);
    }
    return 0;
}

namespace {

// A decision of the index bounds: go on, seek to a value (strictly above or below it when
// strict), or stop.
struct bound {
    int kind = 1;  // 1 go on, 0 seek, 22 stop
    const fldval* value = nullptr;
    bool strict = false;
    // The seek is to the value every row must equal in a unique index of one column: past the
    // entry equal to it no row can follow.
    bool lastEqual = false;
};

// What deciding the bounds of a walk against the entry it stands on needs: the step, its index,
// the key of that entry, and whether the index holds each value once.
struct boundContext {
    dmjoinfilestep& step;
    dmjoincursor& q;
    dmbuffer* b;
    dmindex& ix;
    dmsearch s;
    bool fromStart;
    bool single;  // a unique index of one column: past an equal entry none is equal
    unsigned char current[DMindexMaxKey + 1] = {};
    unsigned char wanted[DMindexMaxKey + 1] = {};
};

// A leaf's value, when it can place the walk: a comparison of the walked column with a constant
// or a value of the levels around (a value computed at this level comes from the record the
// walk stands on, not from the levels around).
const fldval* placingValue(boundContext& x, dmsearchnode& leaf)
{
    dmjoinfilestep& st = x.step;
    if (x.q.nodeResultsOf(&st)[leaf.id] || !leaf.column || leaf.column->getNumber() != st.indexColumn ||
        !st.owns(*leaf.column) || (leaf.table && leaf.table != st.position_))
        return nullptr;
    if (leaf.calculated && leaf.computedLevel >= st.position_)
        return nullptr;
    const fldval* value = leaf.calculated ? leaf.precomputed : leaf.value;
    if (!value || value->isNull() || !DMindexOrderAgrees(x.ix, *value, leaf.caseless != 0))
        return nullptr;
    if (leaf.code != DMSRCHgreater && leaf.code != DMSRCHgreaterEqual && leaf.code != DMSRCHless &&
        leaf.code != DMSRCHlessEqual && leaf.code != DMSRCHequal)
        return nullptr;
    return value;
}

// The key image of a leaf's value for the walked index: a constant's is made once per index.
const unsigned char* leafImage(boundContext& x, dmsearchnode& leaf, const fldval* value)
{
    dmjoinfilestep::boundImage* kept = nullptr;
    auto& images = x.step.boundImages;
    if (!leaf.calculated && leaf.id >= 0 && leaf.id < 1024) {
        if (images.size() <= size_t(leaf.id))
            images.resize(size_t(leaf.id) + 1);
        kept = &images[size_t(leaf.id)];
        if (kept->index == &x.ix && kept->number == x.ix.number && kept->length == x.ix.keyLength)
            return kept->key.data();
    }
    DMkeyDesc one;
    one.copyFrom(x.ix.key);
    one.parts[0].source = value;
    one.makeKey(x.b, x.wanted);
    one.parts[0].source = nullptr;
    if (kept) {
        kept->index = &x.ix;
        kept->number = x.ix.number;
        kept->length = x.ix.keyLength;
        kept->key.assign(x.wanted, x.wanted + DMindexMaxKey + 1);
    }
    return x.wanted;
}

// c: the entry stood on below (0), equal to (1) or above (2) the leaf's value.
bound leafDecision(int code, int c, bool descending, const fldval* value)
{
    bound out;
    auto seek = [&](bool strict) {
        out.kind = 0;
        out.value = value;
        out.strict = strict;
    };
    if (!descending) {
        switch (code) {
        case DMSRCHless: out.kind = c == 0 ? 1 : 22; break;
        case DMSRCHlessEqual: out.kind = c == 2 ? 22 : 1; break;
        case DMSRCHgreater: if (c != 2) seek(true); break;
        case DMSRCHgreaterEqual: if (c == 0) seek(false); break;
        default: if (c == 0) seek(false); else if (c == 2) out.kind = 22; break;
        }
    } else {
        switch (code) {
        case DMSRCHless: if (c != 0) seek(true); break;
        case DMSRCHlessEqual: if (c == 2) seek(false); break;
        case DMSRCHgreater: out.kind = c == 2 ? 1 : 22; break;
        case DMSRCHgreaterEqual: out.kind = c == 0 ? 22 : 1; break;
        default: if (c == 0) out.kind = 22; else if (c == 2) seek(false); break;
        }
    }
    return out;
}

bound leafBound(boundContext& x, dmsearchnode& leaf)
{
    const fldval* value = placingValue(x, leaf);
    if (!value)
        return bound{};
    int c = x.step.descending ? 2 : 0;  // before the first entry of the walk
    if (!x.fromStart) {
        int order = x.ix.key.comparePart(0, x.current, leafImage(x, leaf, value));
        if (order == 0 && x.single && leaf.code == DMSRCHequal)
            return bound{22};
        c = order < 0 ? 0 : order == 0 ? 1 : 2;
    }
    bound out = leafDecision(leaf.code, c, x.step.descending, value);
    out.lastEqual = out.kind == 0 && x.single && leaf.code == DMSRCHequal && !x.step.descending;
    return out;
}

// The higher of two seeks in the walk's direction.
const bound& further(const bound& x, const bound& y, bool descending)
{
    fldvalbuf a, c;
    a.assign(*x.value);
    c.assign(*y.value);
    int order = a.compare(c);
    if (order == 0)
        return x.strict ? x : y;
    return (order > 0) != descending ? x : y;
}

bound nodeBound(boundContext& x, int32_t offset)
{
    dmsearchnode* n = x.s.node(offset);
    if (!n)
        return bound{};
    if (dmsearch::isLeaf(n->code))
        return leafBound(x, *n);
    if (n->code == DMSRCHundecided)
        return nodeBound(x, n->left);
    bound l = nodeBound(x, n->left), r = nodeBound(x, n->right);
    if (n->code == DMSRCHand) {
        if (l.kind == 22 || r.kind == 22)
            return bound{22};
        if (l.kind == 1)
            return r;
        if (r.kind == 1)
            return l;
        return further(l, r, x.step.descending);
    }
    if (l.kind == 1 || r.kind == 1)
        return bound{};
    if (l.kind == 22)
        return r;
    if (r.kind == 22)
        return l;
    // The nearer of two seeks; rows may meet the other side past it.
    bound nearer = further(l, r, x.step.descending).value == l.value ? r : l;
    nearer.lastEqual = false;
    return nearer;
}

// Moves the walk to the seek's value: by key alone, or reading the record found. exact: the
// entry landed on equals the value.
int seekBound(dmjoinfilestep& st, dmjoincursor& q, const bound& d, bool& exact)
{
    fldvalbuf key;
    key.assign(*d.value);
    auto find = [&](int op) {
        return st.byKey ? DMpositionByIndex(q.t, st.table, op, st.indexColumn, &key)
                        : DMfindByIndex(q.t, st.table, op, st.indexColumn, &key, 0);
    };
    auto step = [&](int op) {
        return st.byKey ? DMpositionByIndex(q.t, st.table, op, st.indexColumn, nullptr)
                        : DMSLOTstepIndex(q.t, st.table, op, st.indexColumn);
    };
    int r = 0;
    if (!st.descending) {
        r = find(d.strict ? DMsearchAbove : DMsearchAtLeast);
    } else {
        // The last entry not above the value (strictly below it when strict).
        r = find(d.strict ? DMsearchAtLeast : DMsearchAbove);
        if (r == 0 || r == DMfound)
            r = step(DMsearchPrevious);
        else if (r == DMerrNoRecord)
            r = step(DMsearchLast);
    }
    exact = r == DMfound;
    return r == DMfound ? 0 : r;
}

}  // namespace

int dmjoinfilestep::positionByKey(dmjoincursor& q, dmbuffer* b, bool fromStart)
{
    if (!b || indexColumn <= 0 || (!fromStart && !b->hasCurrent()))
        return 1;
    DMindexEntry* e = walkedEntry(q, b);
    if (!e || e->index->column != indexColumn)
        return 1;
    // A seek near the last one needs none of the bounds' state (whose key areas are cleared).
    if (fromStart) {
        if (seekNear(q, b, e) == 0)
            return 0;
        nearSeek.index = nullptr;
    }
    dmindex& ix = *e->index;
    boundContext x{*this, q, b, ix, dmsearch(q.search), fromStart,
                   ix.checksUniqueness() && ix.valueParts() == 1};
    // The current key: the entry the walk stands on, as the step left it.
    if (!fromStart) {
        DMbufferStoredKeys(*b, e);
        if (e->valid)
            std::memcpy(x.current, e->key, ix.keyLength);
        else
            ix.key.makeKey(b, x.current);
    }
    bound d = nodeBound(x, x.s.header() ? x.s.header()->root : 0);
    if (d.kind != 0)
        return d.kind;
    const dmblockaddr from = b->address;
    bool exact = false;
    int r = seekBound(*this, q, d, exact);
    if (fromStart && r == 0)
        rememberSeek(q, b);
    // Landed on the one entry that can meet the equality: the walk's next step ends it.
    if (fromStart && r == 0 && exact && d.lastEqual && !byKey && b->hasCurrent()) {
        lastEqualHit.on = true;
        lastEqualHit.buffer = b;
        lastEqualHit.at = b->address;
        lastEqualHit.count = DMchangeCount();
    }
    if (!fromStart && r == 0)
        return seekMovedOn(q, b, ix, x.current, from);
    return r;
}

int dmjoinfilestep::seekMovedOn(dmjoincursor& q, dmbuffer* b, dmindex& ix, const unsigned char* current,
                                const dmblockaddr& from)
{
    // A seek lands past the entry the walk stood on. When the key it seeks is not the bound's (a
    // damaged file, or a binding whose column is shorter than the file's cuts the value) it may
    // land on that entry or before it, and the walk would seek back there for ever: it steps on
    // from where it stood instead.
    DMindexEntry* at = walkedEntry(q, b);
    if (!at || !at->valid || !b->hasCurrent())
        return 0;
    const int order = ix.key.compare(at->key, current, ix.key.count);
    if (descending ? order < 0 : order > 0)
        return 0;
    DMbufferTakePosition(*b, *at, current, from);
    return 1;
}

void dmjoinfilestep::rememberSeek(dmjoincursor& q, dmbuffer* b)
{
    // Only an inner step's walk by images to the one entry a unique index holds for a value.
    dmtrans* t = q.t ? q.t : DMcurrentTrans();
    DMindexEntry* e = walkedEntry(q, b);
    if (!byKey || keyPlan.unique < 0 || q.steps.size() < 2 || descending || !t || !t->active || !e || !e->index ||
        !e->valid || !b->hasCurrent() || e->index->fileClass.dataFile.shared)
        return;
    dmindex& ix = *e->index;
    nearSeek.rest.clear();
    const int16_t from = DMindexLeafRest(ix, *t, e->key, b->address, nearSeek.rest, nearSeek.leaf);
    nearSeek.index = &ix;
    nearSeek.number = ix.number;
    nearSeek.length = ix.keyLength;
    nearSeek.count = DMchangeCount();
    nearSeek.key.assign(e->key, e->key + ix.keyLength);
    nearSeek.address = b->address;
    nearSeek.at = 0;
    // An empty copy of a leaf found (from is its place after the entry) goes on from the entry.
    nearSeek.lastPosition = from > 0 ? int16_t(from - 1) : -1;
    nearSeek.lastKey = nearSeek.key;
    nearSeek.lastAddress = b->address;
    const size_t size = std::max<size_t>(ix.entrySize, 1), count = nearSeek.rest.size() / size;
    if (count > 0) {
        const unsigned char* last = nearSeek.rest.data() + (count - 1) * size;
        nearSeek.lastPosition = int16_t(from + count - 1);
        nearSeek.lastKey.assign(last, last + ix.keyLength);
        nearSeek.lastAddress = DMindexEntryAddress(ix, last);
    }
    rememberProbe(ix, keyBounds[size_t(keyPlan.unique)].second.data(), e->key, b->address);
}

bool dmjoinfilestep::nearSeekOnward(dmjoincursor& q, dmindex& ix)
{
    // The path is the index's own: it still ends in the block of the copy unless something else
    // walked the index, and the next leaf is then found from the copy's last entry.
    dmtrans* t = q.t ? q.t : DMcurrentTrans();
    if (!t || !t->active || nearSeek.lastPosition < 0 || ix.fileClass.dataFile.shared ||
        !DMindexPathAt(ix, nearSeek.leaf, nearSeek.lastPosition))
        return false;
    const int16_t from = DMindexNextLeaf(ix, *t, nearSeek.lastKey.data(), nearSeek.lastAddress, nearSeek.rest,
                                         nearSeek.leaf);
    const size_t size = std::max<size_t>(ix.entrySize, 1), count = nearSeek.rest.size() / size;
    nearSeek.at = 0;
    if (from < 0 || count == 0) {
        nearSeek.lastPosition = -1;
        return false;
    }
    const unsigned char* last = nearSeek.rest.data() + (count - 1) * size;
    nearSeek.lastPosition = int16_t(from + count - 1);
    nearSeek.lastKey.assign(last, last + ix.keyLength);
    nearSeek.lastAddress = DMindexEntryAddress(ix, last);
    return true;
}

int dmjoinfilestep::seekNear(dmjoincursor& q, dmbuffer* b, DMindexEntry* e)
{
    if (!byKey || keyPlan.unique < 0 || descending || !e || !e->index)
        return -1;
    const unsigned char* wanted = keyBounds[size_t(keyPlan.unique)].second.data();
    // A value met before lands where it landed then. The copy is left as it is: it still covers
    // what follows its own last place.
    dmblockaddr remembered;
    if (const unsigned char* key = probeHit(*e->index, wanted, remembered)) {
        probeLanding = remembered;
        DMbufferTakePosition(*b, *e, key, remembered, true);
        return 0;
    }
    if (!nearSeek.index || nearSeek.count != DMchangeCount() || e->index != nearSeek.index ||
        e->index->number != nearSeek.number || e->index->keyLength != nearSeek.length)
        return -1;
    dmindex& ix = *e->index;
    int order = keyPlan.key.comparePart(0, nearSeek.key.data(), wanted);
    if (order > 0)
        return -1;  // behind the last place: sought again
    if (order < 0) {
        // The first entry not below the value, when the copy holds it: nothing between the last
        // place and it is missing from the copy.
        // Past the copy's end it goes on with the next leaf, and no further: a value far ahead
        // (outer values in no order) is sought, not walked to entry by entry.
        const size_t size = std::max<size_t>(ix.entrySize, 1);
        const unsigned char* found = nullptr;
        for (int onward = 0;; ++onward) {
            const size_t count = nearSeek.rest.size() / size;
            for (; nearSeek.at < count && !found; ++nearSeek.at) {
                const unsigned char* entry = nearSeek.rest.data() + nearSeek.at * size;
                if (keyPlan.key.comparePart(0, entry, wanted) >= 0)
                    found = entry;
            }
            if (found)
                break;
            if (onward >= DMJOINnearLeaves || !nearSeekOnward(q, ix))
                return -1;
        }
        nearSeek.key.assign(found, found + ix.keyLength);
        nearSeek.address = DMindexEntryAddress(ix, found);
    }
    rememberProbe(ix, wanted, nearSeek.key.data(), nearSeek.address);
    // A walk by key images reads nothing of its buffer: one still cleared since the last seek
    // is not cleared again.
    DMbufferTakePosition(*b, *e, nearSeek.key.data(), nearSeek.address, true);
    return 0;
}

int dmjoinfilestep::next(dmjoincursor& q)
{
    // Within a walk of one table by its keys, while the rows are gathered, the binding stays the
    // one the walk began with.
    // So too for a walk of one table whose rows are all taken while the cursor opens.
    const bool walking = (byKey ? onRow : q.takenAtOpen) && !first && rowBuffer && q.steps.size() == 1;
    // The first step of a walk comes straight after its start, which found the buffer.
    dmbuffer* const started = first ? startBuffer : nullptr;
    startBuffer = nullptr;
    if (int e = endAfterUniqueHit(q); e >= 0)
        return e ? e : DMerrNoRecord;
    // Found again past a stir of the gathering, the row this walk handed out stays untaken: only
    // the walk works on the buffer from here, as when nothing stirred.
    dmbuffer* b = walking ? rowBuffer : started ? started : buffer(q, !q.still);
    if (!b)
        return DMerrNoFileClass;
    rowBuffer = b;
    // The buffer the walk goes on with, held again past what stirred the query.
    if (q.still && held.still != q.still)
        hold(q, b);
    if (indexColumn == 0) {
        indexColumn = -1;
        if (!b->findColumnIndex(-1)) {
            DMindexEntry* any = b->indexEntries;
            if (!any || !any->index)
                return DMerrNoUsableIndex;
            indexColumn = any->index->column;
        }
    }
    if (nullRowGiven)
        return DMerrNoRecord;
    if (uniqueHit) {
        uniqueHit = false;
        if (!first) {
            // The one entry the unique index holds for the value was given: the walk is over.
            if (int e = endByKey(q, b))
                return e;
            return DMerrNoRecord;
        }
    }
    bool began = first;
    int r = DMerrNoRecord;
    for (;;) {
        if (brokeAtStep(q))
            return DMerrCancelled;
        // What the steps around decided, without this step's last record.
        q.copyResults(this);
        bool fromStart = first;
        first = false;
        if (fromStart) {
            byKey = decidesByKey(q, b);
            recordKeys.met = false;
            forgetLeaf();
            leafAt = 0;
        } else if (byKey && onRow) {
            // From an entry that qualified the bounds go on: the next entry of its leaf is taken
            // from the copy of the leaf.
            if (int verdict = stepInLeaf(q, b)) {
                ++reads;
                if ((onRow = verdict != DMSRCHfalse))
                    return 0;
                continue;
            }
        }
        onRow = false;
        r = stepOn(q, b, fromStart);
        if (r == DMerrNotFound)
            continue;
        if (r != 0 && r != DMfound)
            break;
        if (!q.hasSearch || !hasConditions) {
            // A level with no condition of its own still computes the values the levels inside
            // it compare with: their walks seek those values instead of reading every entry.
            if (q.hasSearch && hasComputedConditions)
                if (int e = q.precomputeLevel(position_))
                    return e;
            return 0;
        }
        if (byKey) {
            DMindexEntry* e = walkedEntry(q, b);
            if (e && e->index && e->valid && keyVerdict(q, e->index->key, e->key) != DMSRCHfalse) {
                onRow = true;
                uniqueHit = keyPlan.unique >= 0 && q.steps.size() > 1 &&
                            keyPlan.key.comparePart(0, e->key, keyBounds[size_t(keyPlan.unique)].second.data()) == 0;
                return 0;
            }
            continue;
        }
        if (hasComputedConditions)
            if (int e = q.precomputeLevel(position_))
                return e;
        // What the entry's key decides is not read from the record again (past the entry a walk
        // starts on: a walk of one entry, as a lookup's, plans nothing for it).
        if (!fromStart)
            settleByKey(q, b);
        if (q.evaluateLevel(this) != DMSRCHfalse)
            return 0;
    }
    if (int e = endByKey(q, b))
        return e;
    if (r == DMerrNoRecord && outerJoin && began && q.hasSearch) {
        if (int e = nullRow(q))
            return e;
        q.copyResults(this);
        if (hasComputedConditions)
            if (int e = q.precomputeLevel(position_))
                return e;
        if (q.evaluateLevel(this) == DMSRCHtrueState) {
            nullRowGiven = true;
            return 0;
        }
    }
    return r;
}

int dmjoinfilestep::endUniqueWalk(dmjoincursor& q)
{
    // The end leaves the record to be read once the rows are gathered.
    if (!q.collected || q.steps.size() < 2)
        return -1;
    uniqueHit = false;
    return endByKey(q, rowBuffer);
}

int dmjoinfilestep::stepOn(dmjoincursor& q, dmbuffer* b, bool fromStart)
{
    // Past the one entry equal to the value every row must equal, while the buffer stands on it
    // and nothing has changed since the seek: the bounds would stop the walk.
    const bool ended = !fromStart && lastEqualHit.on && lastEqualHit.buffer == b && b && b->hasCurrent() &&
                       b->address == lastEqualHit.at && lastEqualHit.count == DMchangeCount();
    lastEqualHit.on = false;
    if (ended) {
        ++lastEqualEnds;
        forgetLeaf();
        return DMerrNoRecord;
    }
    // A bound of the search places the walk (from the start too, without reading the first
    // entry); else it steps on.
    const bool asked = q.hasSearch && !boundsLetOn(q, b, fromStart);
    boundsAsked += asked ? 1 : 0;
    int p = asked ? positionByKey(q, b, fromStart) : 1;
    // A bound that moved the walk leaves the copy of the leaf behind it: a step from the copy
    // would take the entries skipped, each seeking the same bound again.
    if (p != 1)
        forgetLeaf();
    int r = p;
    if (p == 1) {
        bool forwards = !descending;
        if (!fromStart && !byKey && forwards) {
            int r = recordInLeaf(q, b);
            if (r != 1) {
                ++reads;
                return r;
            }
        }
        int op = fromStart ? (forwards ? DMsearchFirst : DMsearchLast) : (forwards ? DMsearchNext : DMsearchPrevious);
        r = byKey ? DMpositionByIndex(q.t, table, op, indexColumn, nullptr)
                  : DMSLOTstepIndex(q.t, table, op, indexColumn);
    }
    if (p != DMerrNoRecord)
        ++reads;
    return r;
}

int dmjoinfilestep::endByKey(dmjoincursor& q, dmbuffer* b)
{
    if (!byKey)
        return 0;
    byKey = false;
    onRow = false;
    forgetLeaf();
    // The walk ends where it would have without the images: on its last entry's record. The
    // innermost step of several is left there when the rows are all gathered (each of its walks
    // would read a record no one uses).
    if (q.steps.size() > 1) {
        recordPending = true;
        return 0;
    }
    return loadPending(q, b);
}

int dmjoinfilestep::loadPending(dmjoincursor& q, dmbuffer* b)
{
    recordPending = false;
    if (!b || !b->hasCurrent() || b->isLoaded())
        return 0;
    dmblockaddr at = b->address;
    int loaded = DMloadByAddress(q.t, table, at);
    return loaded != 0 && loaded != DMerrNoRecord && loaded != DMerrNotFound ? loaded : 0;
}

int dmjoinfilestep::stepInLeaf(dmjoincursor& q, dmbuffer* b)
{
    // Blocks are read only inside the transaction the walk's steps run in.
    dmtrans* t = q.t ? q.t : DMcurrentTrans();
    DMindexEntry* e = walkedEntry(q, b);
    if (descending || !t || !t->active || !e || !e->index || !e->valid || !b->hasCurrent())
        return 0;
    dmindex& ix = *e->index;
    // Between the steps of an outer walk the walks inside it run, and may move the index's path
    // (a table joined to itself walks the same index): the copy of the leaf then holds while no
    // block has changed since it was taken, and the path is found again once a leaf. Only of a
    // file nobody else writes.
    const bool nested = q.steps.size() != 1;
    if (nested && ix.fileClass.dataFile.shared)
        return 0;
    const size_t size = std::max<size_t>(ix.entrySize, 1);
    if (leafAt >= leafEntries.size() / size) {
        // A copy taken to its end ends with its leaf: the walk goes on into the next one.
        const bool atEnd = !leafEntries.empty() && leafIndex == &ix;
        forgetLeaf();
        leafAt = 0;
        leafIndex = &ix;
        if (nested && !DMindexPlacePath(ix, *t, e->key, b->address))
            return 0;
        if (!atEnd)
            leafBase = DMindexLeafRest(ix, *t, e->key, b->address, leafEntries, leafBlock);
        // Only of a file nobody else writes: its index blocks stay as this process left them.
        if (leafEntries.empty() && !ix.fileClass.dataFile.shared)
            leafBase = DMindexNextLeaf(ix, *t, e->key, b->address, leafEntries, leafBlock);
        if (leafEntries.empty())
            return 0;
        leafCount = DMchangeCount();
    }
    // The path must still end at the leaf copied (nothing else walked the index since); a nested
    // walk's copy holds while nothing changed and the buffer stands on the entry before.
    const unsigned char* entry = leafEntries.data() + leafAt * size;
    const bool pathThere = leafIndex == &ix && DMindexPathAt(ix, leafBlock, int16_t(leafBase + leafAt));
    if (!pathThere &&
        (!nested || leafIndex != &ix || leafCount != DMchangeCount() ||
         (leafAt > 0 && !(DMindexEntryAddress(ix, entry - size) == b->address)))) {
        forgetLeaf();
        return 0;
    }
    const bool decided = decidedInRun(q, leafAt);
    ++leafAt;
    ++leafSteps;
    // Nothing reads the buffer's columns between the steps of this walk: they stay as cleared.
    DMbufferTakePosition(*b, *e, entry, DMindexEntryAddress(ix, entry), true);
    // Undecided is accepted, as the level's evaluation accepts it.
    if (decided)
        return DMSRCHtrueState;
    return acceptsInRun(q, ix, leafAt - 1) ? DMSRCHtrueState : DMSRCHfalse;
}

int dmjoinfilestep::recordInLeaf(dmjoincursor& q, dmbuffer* b)
{
    dmtrans* t = q.t ? q.t : DMcurrentTrans();
    DMindexEntry* e = walkedEntry(q, b);
    // While the rows are all gathered at once nobody changes the index between the walk's steps.
    // Rows fetched one at a time leave the application free to change the file between them, and
    // the walks inside this one may move the index's path (a table joined to itself walks the same
    // index): the copy of the leaf then holds while no block has changed since it was taken, and
    // the path is found again once a leaf. A transaction that locks what it reads takes each step.
    // Only files nobody else writes: their index blocks stay as this process left them.
    const bool gathered = q.collected || q.takenAtOpen;
    if (!t || !t->active || (!gathered && t->locking) || !e || !e->index || !e->valid || !b->hasCurrent() ||
        e->index->fileClass.dataFile.shared)
        return 1;
    dmindex& ix = *e->index;
    const bool placed = gathered && q.steps.size() == 1;
    const size_t size = std::max<size_t>(ix.entrySize, 1);
    // The walk must stand on the entry before the one taken (a bound may have moved it since, or
    // the application between two fetches), with the key a step would go on from.
    if (leafAt > 0 && leafAt <= leafEntries.size() / size) {
        const unsigned char* before = leafEntries.data() + (leafAt - 1) * size;
        if (!(DMindexEntryAddress(ix, before) == b->address) || std::memcmp(before, e->key, ix.keyLength) != 0)
            forgetLeaf();
    }
    if (leafEntries.empty() || leafAt >= leafEntries.size() / size) {
        // A copy taken to its end ends with its leaf: the walk goes on into the next one without
        // the full step.
        const bool atEnd = !leafEntries.empty() && leafIndex == &ix;
        runAccepted = 0;
        leafAt = 0;
        leafIndex = &ix;
        if (!placed && !DMindexPlacePath(ix, *t, e->key, b->address)) {
            leafEntries.clear();
            return 1;
        }
        if (!atEnd)
            leafBase = DMindexLeafRest(ix, *t, e->key, b->address, leafEntries, leafBlock);
        if (atEnd || leafEntries.empty())
            leafBase = DMindexNextLeaf(ix, *t, e->key, b->address, leafEntries, leafBlock);
        if (leafEntries.empty())
            return 1;
        leafCount = DMchangeCount();
    }
    // The path must still end at the leaf copied (nothing else walked the index since), or no
    // block may have changed since the copy.
    const unsigned char* entry = leafEntries.data() + leafAt * size;
    const bool pathThere = leafIndex == &ix && DMindexPathAt(ix, leafBlock, int16_t(leafBase + leafAt));
    if (leafIndex != &ix || !(leafCount == DMchangeCount() || (placed && pathThere))) {
        forgetLeaf();
        return 1;
    }
    ++leafAt;
    ++leafSteps;
    int r = 0;
    if (handOutEntry(q, *t, *b, ix, entry, r))
        return r;
    r = DMindexReadEntry(*t, *b, ix, entry);
    if (r == 1)
        forgetLeaf();
    return r;
}

int dmjoinfilestep::position(dmjoincursor& q, const unsigned char* row)
{
    uint32_t ref = getRef(row + rowOffset);
    if (!ref)
        return nullRow(q);
    const bool inner = q.keeping && keptOffset && q.firstStep != this;
    if (q.keeping && keptOffset) {
        uint32_t at = getRef(row + keptOffset);
        if (!at && inner) {
            if (lastKept.ref == ref)
                at = lastKept.at;
            else
                at = keptByFetch.find(ref);
        }
        if (takeKept(q, at, ref)) {
            ++q.keptTaken;
            return 0;
        }
    }
    // The record alone: its parents are steps of their own when the query reads them.
    int r = DMSLOTreadRecord(q.t, table, ref, &binding);
    // Kept for the rows after that meet it, while nothing has changed since the rows were found.
    if (r == 0 && inner && DMchangeCount() == q.keptCount && keptByFetch.size() < 65536)
        if (dmbuffer* b = buffer(q); b && b->hasCurrent())
            if (uint32_t at = q.keepRecord(*this, b)) {
                keptByFetch.put(ref, at);
                if (lastKept.ref == ref)
                    lastKept.at = at;
            }
    return r;
}

bool dmjoinfilestep::takeKept(dmjoincursor& q, uint32_t at, uint32_t ref)
{
    if (!at || at > q.kept.size() || DMchangeCount() != q.keptCount)
        return false;
    // A transaction that locks what it reads reads the record the whole way.
    dmtrans* t = q.t ? q.t : DMcurrentTrans();
    if (!t || t->locking)
        return false;
    // The buffer's row handed out before is overtaken by this one: it need not be taken first.
    dmbuffer* b = DMkeptFileClass(t, table, binding, false);
    dmfileclass* c = b ? b->fileClassObject() : nullptr;
    if (!c || c != keptClass || c->dataFile.generation != keptGeneration || c->dataFile.shared ||
        b->lockedAddress.isSet())
        return false;
    const unsigned char* entry = q.kept.data() + (at - 1);
    const uint32_t length = getRef(entry);
    if (size_t(at - 1) + 4 + length > q.kept.size())
        return false;
    // The bytes were kept as the read left them, cut at their end tag: they need no walk to it.
    const unsigned char* bytes = entry + 4;
    const int32_t end = length >= 2 && bytes[length - 1] == PRend ? static_cast<int32_t>(length) : 0;
    // Handed out untaken only when the bytes are a whole row as the buffer would take them.
    if (q.lazyRows && end && bytes[0] + 1 < int32_t(length) && !b->hasFixedLayout()) {
        q.handOut(*b, at, MEMdecodeRecordRef(ref), t);
        return true;
    }
    DMdropPending(*b);
    b->transaction = t;
    b->takeRecord(MEMdecodeRecordRef(ref), bytes, static_cast<int32_t>(length), end);
    return true;
}

dmjoincalcstep::dmjoincalcstep(const DMJOINcomputed& c) : column(c.column), tokens(c.tokens) {}

int dmjoincalcstep::compute(dmjoincursor& q)
{
    q.stirred();
    fldvalbuf v;
    if (int e = DMevalCalc(q.context, 1, tokens.data(), static_cast<int32_t>(tokens.size()), CALCasProduced, 0, v))
        return e;
    return DMassignFieldRef(q.t, column, v, 0);
}

int dmjoincalcstep::next(dmjoincursor& q)
{
    if (!first)
        return DMerrNoRecord;
    first = false;
    if (int e = compute(q))
        return e;
    if (!q.hasSearch)
        return 0;
    q.copyResults(this);
    if (hasComputedConditions)
        if (int e = q.precomputeLevel(position_))
            return e;
    if (hasConditions && q.evaluateLevel(this) == DMSRCHfalse)
        return DMerrNoRecord;
    return 0;
}

int dmjoincalcstep::position(dmjoincursor& q, const unsigned char* row)
{
    (void)row;
    return compute(q);
}

// ---- the query ----

dmjoincursor::~dmjoincursor()
{
    bool valid = dataManager && DMdataManagerValid(dataManager);
    // The buffers stand on the rows fetched last, as if they had taken them then.
    if (valid)
        settleLazy();
    while (!lazyBuffers.empty())
        DMdropPending(*lazyBuffers.back());
    DMINSTfreeHandle(dataManager, search);  // the query's own, whatever became of its data manager
    rowStore.setSize(0);
    giveBackKept();  // no buffer stands for its bytes any more
    sorter.reset();
    steps.clear();
    if (valid)
        DMunlinkCursor(dataManager, this);
}


void dmjoincursor::copyResults(dmjoinstep* step)
{
    int bytes = hasSearch ? dmsearch(search).resultBytes() : 4;
    if (step->outer)
        std::memcpy(step->nodeResults.data(), step->outer->nodeResults.data(), static_cast<size_t>(bytes));
    else
        std::memset(step->nodeResults.data(), 0, static_cast<size_t>(bytes));
}

int dmjoincursor::evaluateLevel(dmjoinstep* step)
{
    const int level = step->position_;
    if (level > 0 && size_t(level) < codeLeaves.size() && codeLeaves[size_t(level)].rootId >= 0) {
        // Every leaf of the level already decided (by the entry's key, or around): the evaluation
        // would decide nothing more, and gives the root's state as it stands.
        const levelCode& found = codeLeaves[size_t(level)];
        const int32_t* results = step->nodeResults.data();
        bool decided = true;
        for (size_t k = 0; decided && k < found.ids.size(); ++k)
            decided = results[found.ids[k]] != 0;
        if (decided)
            return results[found.rootId];
    }
    dmsearch s(search);
    const size_t leaves = size_t(s.resultBytes()) / sizeof(int32_t);
    if (leafBindings.size() < leaves)
        leafBindings.resize(leaves);
    if (level <= 0)
        return s.evaluate(t, step->nodeResults.data(), level, &leafBindings);
    levelCode& found = levelLeavesOf(level);
    if (still && levelRunsCode(found))
        stirred();
    return s.evaluate(t, step->nodeResults.data(), level, &leafBindings);
}

dmjoincursor::levelCode& dmjoincursor::levelLeavesOf(int level)
{
    if (codeLeaves.size() <= size_t(level))
        codeLeaves.resize(size_t(level) + 1);
    levelCode& found = codeLeaves[size_t(level)];
    if (!found.known) {
        // The leaves the search's evaluation decides at that level (dmsearch::evaluate).
        dmsearch s(search);
        for (dmsearchnode* leaf = s.nextNode(nullptr); leaf; leaf = s.nextNode(leaf)) {
            if (!dmsearch::isLeaf(leaf->code) || (level && leaf->table && leaf->table != level))
                continue;
            found.ids.push_back(leaf->id);
            if (leaf->code == DMSRCHcalcTrue || leaf->code == DMSRCHcalcFalse)
                found.always = true;
            else if (leaf->calculated)
                found.calculated.push_back(s.offsetOf(leaf));
        }
        // The root the evaluation gives, unless the condition is empty (the evaluation decides
        // that one itself).
        const dmsearchnode* root = s.root();
        const bool emptyRoot =
            root && (root->code == DMSRCHand || root->code == DMSRCHor || root->code == DMSRCHundecided) && !root->left;
        found.rootId = root && !emptyRoot ? root->id : -1;
        found.known = true;
    }
    return found;
}

bool dmjoincursor::levelRunsCode(levelCode& found)
{
    if (found.always)
        return true;
    dmsearch s(search);
    for (int32_t offset : found.calculated) {
        const dmsearchnode* leaf = s.node(offset);
        if (!leaf || !leaf->precomputed)
            return true;
    }
    return false;
}

int dmjoincursor::restart(dmjoinstep* step)
{
    step->first = true;
    copyResults(step);
    return step->start(*this);
}

void dmjoincursor::endSteps()
{
    for (auto& s : steps)
        s->end();
}

int16_t dmjoincursor::searchIndexFor(dmjoinfilestep& step)
{
    dmbuffer* b = step.buffer(*this);
    if (!b || !hasSearch)
        return 0;
    dmsearch s(search);
    int16_t best = 0;
    for (dmsearchnode* n = s.nextNode(nullptr); n; n = s.nextNode(n)) {
        if (!dmsearch::isLeaf(n->code) || !n->column || !step.owns(*n->column) || n->table != step.position_)
            continue;
        if (n->code != DMSRCHequal && (n->code < DMSRCHgreater || n->code > DMSRCHlessEqual))
            continue;
        if (!(n->calculated ? n->computedLevel < step.position_ : n->value != nullptr))
            continue;
        bool andOnly = true;
        for (dmsearchnode* p = s.node(n->parent); p && andOnly; p = s.node(p->parent))
            andOnly = p->code == DMSRCHand || p->code == DMSRCHundecided;
        DMindexEntry* e = andOnly ? b->findColumnIndex(n->column->getNumber()) : nullptr;
        if (!e || e->index->column != n->column->getNumber())
            continue;
        if (n->code == DMSRCHequal)
            return n->column->getNumber();
        if (!best)
            best = n->column->getNumber();
    }
    return best;
}

int dmjoincursor::addConnectionJoins()
{
    dmsearch s(search);
    if (!hasSearch || s.empty())
        if (int e = s.add(t, DMSRCHstart, nullptr, nullptr, false, 0))
            return e;
    bool firstLeaf = !s.root() || !s.root()->left;
    bool added = false;
    // Files whose steps join through their connections: a parent and its child.
    for (auto& i : steps) {
        for (auto& j : steps) {
            if (i == j || !i->isFileStep || !j->isFileStep)
                continue;
            dmbuffer* bi = DMgetFileClass(t, i->reference());
            dmbuffer* bj = DMgetFileClass(t, j->reference());
            if (!bi || !bj || !bj->fileClassObject() || !bi->fileClassObject())
                continue;
            bool connected = false;
            int k = 0;
            for (int32_t parent = DMnextParentFile(*bj, k); parent && !connected; parent = DMnextParentFile(*bj, k))
                connected = parent == bi->fileClassObject()->number;
            if (!connected)
                continue;
            bool joined = false;
            for (dmsearchnode* n = s.nextNode(nullptr); n && !joined; n = s.nextNode(n)) {
                if (!dmsearch::isConnection(n->code) || !n->column || !n->value)
                    continue;
                int32_t self = n->column->getKind(), other = n->value->getLong();
                bool childSide = (n->code == DMSRCHisParentOf || n->code == DMSRCHnotParentOf) &&
                                 self == j->reference().getKind() && other == i->reference().getKind();
                bool parentSide = (n->code == DMSRCHhasParent || n->code == DMSRCHnotHasParent) &&
                                  self == i->reference().getKind() && other == j->reference().getKind();
                joined = childSide || parentSide;
            }
            if (joined)
                continue;
            if (!firstLeaf)
                if (int e = s.add(t, DMSRCHand, nullptr, nullptr, false, 0))
                    return e;
            FVALREF column(i->reference());
            column.setNumber(1);
            fldvalbuf other;
            other.setLong(j->reference().getKind());
            if (int e = s.add(t, DMSRCHhasParent, &column, &other, false, 0))
                return e;
            firstLeaf = false;
            added = true;
        }
    }
    (void)added;
    if (int e = s.add(t, DMSRCHend, nullptr, nullptr, false, 0))
        return e;
    hasSearch = search.hasData();
    return 0;
}

int dmjoincursor::precomputeLevel(int level)
{
    dmsearch s(search);
    // The calculated leaves of a level are found once: their levels are set when the query is
    // planned, and a level's are computed again for every row of its step.
    if (level < 0)
        return 0;
    if (computedLeaves.size() <= size_t(level))
        computedLeaves.resize(size_t(level) + 1);
    levelLeaves& found = computedLeaves[size_t(level)];
    if (!found.known) {
        for (dmsearchnode* leaf = s.nextNode(nullptr); leaf; leaf = s.nextNode(leaf))
            if (dmsearch::isLeaf(leaf->code) && leaf->calculated && leaf->computedLevel == level)
                found.offsets.push_back(s.offsetOf(leaf));
        found.known = true;
    }
    for (int32_t offset : found.offsets) {
        dmsearchnode* leaf = s.node(offset);
        if (!leaf || !dmsearch::isLeaf(leaf->code) || leaf->code == DMSRCHcalcTrue || leaf->code == DMSRCHcalcFalse)
            continue;
        if (readStandingLeaf(*leaf))
            continue;
        if (!leaf->precomputed && !(leaf->precomputed = new (std::nothrow) fldvalbuf))
            return ERRnoMemory;
        leaf->precomputed->freeData();
        if (!readPlainLeaf(*leaf)) {
            stirred();
            static const RECREF none;
            fftdesc type;
            bool typed = leaf->column && DMgetFieldRefName(t, *leaf->column, type, nullptr);
            const RECREF& context = leaf->context ? *leaf->context : none;
            // A whole-number column is compared with a fraction as it comes: made a whole number,
            // it would compare equal to the number it rounds to.
            bool fraction = false;
            if (typed && type.type == fftInteger &&
                !DMevalCalc(context, 1, leaf->tokens, leaf->tokenLength, CALCasProduced, 0, *leaf->precomputed) &&
                leaf->precomputed->type() == fftNumber && !leaf->precomputed->isNull()) {
                double d = leaf->precomputed->getNum();
                fraction = d != static_cast<double>(static_cast<int64_t>(d));
            }
            if (!fraction) {
                leaf->precomputed->freeData();
                if (DMevalCalc(context, 1, leaf->tokens, leaf->tokenLength, typed ? type.type : CALCasProduced,
                               typed ? type.subtype : 0, *leaf->precomputed))
                    leaf->precomputed->setNull(fftChar, 0);
            }
        }
        leaf->precomputed->makeOwnCopy();
    }
    return 0;
}

bool dmjoincursor::isNewDistinctRow()
{
    bool isNew = previousEmpty;
    if (previousEmpty || !previousRow)
        previousRow.reset(new fldvalbuf[variables.size() + 1]);
    for (size_t k = 0; k < variables.size(); ++k) {
        fldvalbuf now;
        DMreadFieldRef(t, variables[k], now);
        if (!isNew && (now.compare(previousRow[k]) != 0 || now.isNull() != previousRow[k].isNull()))
            isNew = true;
        previousRow[k].freeData();
        previousRow[k].assign(now);
        previousRow[k].makeOwnCopy();
    }
    previousEmpty = false;
    return isNew;
}

// The nested loops from a step inwards until a row is complete: 0, 22 or an error.
int dmjoincursor::runLoops(dmjoinstep* step)
{
    while (step) {
        int r = step->next(*this);
        if (r == DMerrNoRecord) {
            step = step->outer;
            continue;
        }
        if (r)
            return r;
        if (step->inner) {
            if (int e = restart(step->inner))
                return e;
            step = step->inner;
            continue;
        }
        return 0;
    }
    return DMerrNoRecord;
}

int dmjoincursor::fetchStreamed(int direction)
{
    if (direction != DMfetchFirst && direction != DMfetchNext)
        return DMerrNoRecord;  // the loops run forwards only
    dmjoinstep* from = lastStep;
    if (direction == DMfetchFirst || !startedOnce) {
        // A new run of the loops from the outermost step.
        if (direction == DMfetchFirst)
            previousEmpty = true;
        if (!firstStep)
            return DMerrNoRecord;
        if (int e = restart(firstStep))
            return e;
        startedOnce = true;
        from = firstStep;
    }
    for (;;) {
        int r = runLoops(from);
        if (r || !distinct || isNewDistinctRow())
            return r;
        from = lastStep;
    }
}

int dmjoincursor::fetch(int direction, int loadOption, bool brk)
{
    (void)loadOption;
    userBreak = brk;
    int r = collected ? fetchCollected(direction) : fetchStreamed(direction);
    endSteps();
    return r;
}
