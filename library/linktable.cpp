// The link table, the mode table of one reference and the merge of record definitions: see
// linktable.h.
#include "library/linktable.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "calc/valueref.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/strings.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr const char* moduleTag = "LINKTAB";

constexpr int bucketCount = 256;
constexpr int probeCount = 4;

// The unsigned cast keeps the bucket within 0 to 255 for negative keys: -1 becomes 4294967295 and
// lands in bucket 255.
int bucketOf(int32_t key) { return int(uint32_t(key) % bucketCount); }

// The columns of the rows a table reports and traces: integer, integer, character of 255; the
// ones a list already has are kept. Failing is fatal.
void addRowColumns(qlist& list)
{
    static const int32_t types[3] = {fftInteger, fftInteger, fftChar};
    // Counting on from the columns already there lets this run again on the same list: one with
    // three or more gets nothing.
    for (int c = list.colCnt(); c < 3; ++c) {
        fftdesc type;
        type.type = types[c];
        type.length = types[c] == fftChar ? 255 : 0;
        if (!list.addColumn(nullptr, type))
            ERRoutOfMemory(moduleTag, __LINE__);
    }
}

// Appends the row (a, b, text); a list that cannot grow is fatal.
void addRow(qlist& list, int32_t a, int32_t b, const strxxx& text)
{
    int32_t row = 0;
    if (list.addRow(&row))
        ERRoutOfMemory(moduleTag, __LINE__);
    fldvalbuf v;
    v.setLong(a);
    list.putColValGrow(row, 1, v, false);
    v.setLong(b);
    list.putColValGrow(row, 2, v, false);
    v.setChar(text, 0);
    list.putColValGrow(row, 3, v, false);
}

}  // namespace

// Since the arrays start zeroed, used is what tells an empty bucket from one that holds key 0.
struct klinktab::block {
    int32_t keys[bucketCount] = {};
    int32_t values[bucketCount] = {};
    bool used[bucketCount] = {};
    block* next = nullptr;
};

klinktab::klinktab(int mode, int32_t kind) : mode_(mode), kind_(kind)
{
    first_ = new (std::nothrow) block;
    if (!first_)
        ERRoutOfMemory(moduleTag, __LINE__);
}

klinktab::~klinktab() { free(); }

void klinktab::free()
{
    // The link is read before its block is deleted. first_ ends null, so the destructor can run
    // after an explicit call.
    while (first_) {
        block* next = first_->next;
        delete first_;
        first_ = next;
    }
    count_ = 0;
}

int klinktab::blockCount() const
{
    int n = 0;
    for (block* b = first_; b; b = b->next)
        ++n;
    return n;
}

// Answers the block only, so a caller that needs the bucket probes the run again. With create
// false nothing is altered, which holds relies on when it casts const away.
klinktab::block* klinktab::place(int32_t key, bool create)
{
    int start = bucketOf(key);
    block* last = nullptr;
    // A key is stored once: the first block whose probe run holds it answers.
    for (block* b = first_; b; b = b->next) {
        for (int i = 0; i < probeCount; ++i) {
            // The run wraps inside the block: a key in bucket 254 tries 254, 255, 0 and 1.
            int at = (start + i) % bucketCount;
            if (b->used[at] && b->keys[at] == key)
                return b;
        }
        last = b;
    }
    if (!create)
        return nullptr;
    // Reached only once the whole chain was searched, so claiming a bucket cannot store the key
    // twice. Keys 5, 261, 517 and 773 all start at bucket 5 and fill 5 to 8; key 1029 starts there
    // too and needs another block.
    for (block* b = first_; b; b = b->next)
        for (int i = 0; i < probeCount; ++i) {
            int at = (start + i) % bucketCount;
            if (!b->used[at]) {
                b->used[at] = true;
                b->keys[at] = key;
                b->values[at] = 0;
                ++count_;
                return b;
            }
        }
    // last is null only when the chain is empty, as after free; the new block then becomes the
    // first one. Otherwise it goes at the end, and its start bucket is free without probing.
    auto* fresh = new (std::nothrow) block;
    if (!fresh)
        ERRoutOfMemory(moduleTag, __LINE__);
    (last ? last->next : first_) = fresh;
    fresh->used[start] = true;
    fresh->keys[start] = key;
    ++count_;
    return fresh;
}

int klinktab::set(int32_t key, int32_t value)
{
    // Only place raises count_, and only for a newly claimed bucket, so replacing a value leaves
    // the count as it was.
    block* b = place(key, true);
    int start = bucketOf(key);
    for (int i = 0; i < probeCount; ++i) {
        int at = (start + i) % bucketCount;
        if (b->used[at] && b->keys[at] == key) {
            b->values[at] = value;
            return at;
        }
    }
    return start;  // not reached: place put the key into its probe run
}

int32_t klinktab::lookup(int32_t key) const
{
    int start = bucketOf(key);
    for (block* b = first_; b; b = b->next)
        for (int i = 0; i < probeCount; ++i) {
            int at = (start + i) % bucketCount;
            if (b->used[at] && b->keys[at] == key)
                return b->values[at];
        }
    // A key held with value 0 gives the same answer; holds tells the two apart.
    return 0;
}

bool klinktab::holds(int32_t key) const { return const_cast<klinktab*>(this)->place(key, false) != nullptr; }

void klinktab::clearValues(int32_t low, int32_t high)
{
    // Hashing scatters a range of keys, so every bucket of every block is visited. Both ends are
    // included and count_ stays.
    for (block* b = first_; b; b = b->next)
        for (int at = 0; at < bucketCount; ++at)
            if (b->used[at] && b->keys[at] >= low && b->keys[at] <= high)
                b->values[at] = 0;
}

qlist* klinktab::newTraceList()
{
    auto* list = new (std::nothrow) qlist();
    if (!list)
        ERRoutOfMemory(moduleTag, __LINE__);
    addRowColumns(*list);
    return list;
}

void klinktab::trace(const strxxx& text, int32_t number)
{
    if (trace_ && (letter_ == 'y' || letter_ == '~'))
        addRow(*trace_, letter_, number, text);
}

void klinktab::reportPlacement(const strxxx& name, int32_t number)
{
    // Tested before the columns are added, so a list given for another kind stays untouched.
    if (!report_ || (kind_ != REFkindClassVar && kind_ != REFkindInstanceVar))
        return;
    // A list given without columns gets the three it reports in.
    addRowColumns(*report_);
    addRow(*report_, kind_, number, name);
}

// ---- one reference ----

void CLIPremapRefParts(RECREF& ctx, int32_t& kind, int32_t& number, klinktab& table, bool& changed)
{
    // Reset on each call: a caller going through many references has to gather the results itself.
    changed = false;
    if (kind < 1 || number < 1)
        return;
    switch (table.mode()) {
    case LINKmapFileClasses:
        if (LINKisFileClass(kind)) {
            int32_t to = table.lookup(kind);
            // Value 0 counts as unmapped, whether the key is absent or was cleared. The
            // replacement kind 100 is no file class, so a second pass in this mode leaves the pair
            // alone.
            if (to == 0) {
                kind = LINKunmappedKind;
                number = LINKunmappedNumber;
                changed = true;
            } else if (to != kind) {
                kind = to;
                changed = true;
            }
        }
        return;
    case LINKrenumber:
        if (kind == table.kind()) {
            // No test for 0 here: with only 7 -> 12 in the table, number 7 becomes 12 and number 9
            // becomes 0, which later calls skip as below 1.
            int32_t to = table.lookup(number);
            if (to != number) {
                number = to;
                changed = true;
            }
        }
        return;
    // The collecting modes leave changed false, as the pair stays the same. Meeting a reference
    // again stores the same key, so count gives the distinct ones.
    case LINKcollectFileClasses:
        if (LINKisFileClass(kind))
            table.add(kind, 1);
        return;
    case LINKcollectNumbers:
        if (kind == table.kind())
            table.add(number, 1);
        return;
    case LINKreplace:
        if (kind == table.sourceKind() && number == table.sourceNumber()) {
            kind = table.targetKind();
            number = table.targetNumber();
            changed = true;
        }
        return;
    case LINKinstanceToClass:
        if (kind == REFkindInstanceVar) {
            kind = REFkindClassVar;
            changed = true;
        }
        return;
    case LINKfindTaskVars: changed = kind == REFkindTaskVar; return;
    // The pair itself stays as it is; the mark goes into the context, yet changed is still set.
    case LINKunbind:
        if (kind == table.sourceKind() && number == table.sourceNumber()) {
            ctx.movedToParent = 1;
            changed = true;
        }
        return;
    default: return;
    }
}

void CLIPremapFileClass(int32_t& number, klinktab& table, bool& changed)
{
    changed = false;
    if (!LINKisFileClass(number))
        return;
    if (table.mode() == LINKcollectFileClasses) {
        table.add(number, 1);
    } else if (table.mode() == LINKmapFileClasses) {
        int32_t to = table.lookup(number);
        // Unlike in the pair form, a class without a mapping keeps its number here.
        if (to != 0 && to != number) {
            number = to;
            changed = true;
        }
    }
}

// ---- merging record definitions ----

namespace {

// The source column's name followed by the first of 1 to 999 that no target column has; false
// when every one is taken.
bool freeVariant(recdef& target, const strxxx& name, bool ignoreCase, str255& out)
{
    for (int k = 1; k <= 999; ++k) {
        char digits[8];
        int n = std::snprintf(digits, sizeof digits, "%d", k);
        // Each try starts again from the plain name, so the digits do not pile up: 1 is followed
        // by 2, not by 12.
        out = name;
        // The name gives way to the digits: with 255 characters and k = 12 it is cut to 253 first.
        if (out.length() + n > 255)
            out.setLength(255 - n);
        out.concat(digits, n, out.tag());
        int found = 0;
        if (!RECDEFfindColumn(target, out, found, ignoreCase))
            return true;
    }
    return false;
}

// The next free (unnamed) target column from after, at most column 400; 0 when none.
int nextFreeColumn(recdef& target, int after)
{
    for (int c = after + 1; c <= RECDEFmaxColumns; ++c) {
        // A number past the current count is free without a name to read.
        if (c > RECDEFcolumnCount(&target))
            return c;
        str255 name;
        RECDEFgetColumnName(target, c, name);
        if (name.isEmpty())
            return c;
    }
    return 0;
}

}  // namespace

bool RECDEFmergeColumns(recdef& target, recdef& source, klinktab& table, bool rename, bool ignoreCase, bool overwrite)
{
    bool changed = false;
    int last = 0;
    int count = RECDEFcolumnCount(&source);
    for (int s = 1; s <= count && s <= RECDEFmaxColumns; ++s) {
        str255 name;
        RECDEFgetColumnName(source, s, name);
        // An unnamed source column gets no entry at all, while a named one that finds no place is
        // entered with 0.
        if (name.isEmpty())
            continue;
        int found = 0;
        if (RECDEFfindColumn(target, name, found, ignoreCase) && found >= 1) {
            if (!rename) {
                if (overwrite) {
                    RECDEFcopyColumn(target, found, &source, s);
                    changed = true;
                }
                table.add(s, found);
                continue;
            }
            str255 other;
            if (!freeVariant(target, name, ignoreCase, other)) {
                table.add(s, 0);
                continue;
            }
            // From here on the variant is the name that is set and reported; the table still keys
            // on the source number.
            name = other;
        }
        // Searching on from last keeps added columns in source order: with target names in 1, 2
        // and 4, the first goes to 3 and the next to 5.
        int to = nextFreeColumn(target, last);
        table.add(s, to);
        if (!to)
            continue;
        last = to;
        RECDEFcopyColumn(target, to, &source, s);
        // Set after the copy, because the name may be the numbered variant and not the source's
        // own.
        RECDEFsetColumnName(target, to, name);
        changed = true;
        table.reportPlacement(name, to);
    }
    // The mark is only ever raised here, so one set before the merge survives a merge that alters
    // nothing.
    if (changed)
        target.changed = 1;
    return changed;
}
