// The multi-file query's plan: the steps its tables and calculations make, the order of its loops
// and the level each condition is decided at. See joinquery.h.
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

// What a leaf's calculation uses, as steps.
void stepsUsed(dmjoincursor& q, const dmsearchnode& leaf, std::vector<dmjoinstep*>& out)
{
    // Emptied before the early return, so a caller that reuses one vector for leaf after leaf does
    // not keep the steps of the leaf before.
    out.clear();
    if (!leaf.calculated || !leaf.tokens)
        return;
    std::vector<FVALREF> refs;
    DMJOINtokenRefs(leaf.tokens, leaf.tokenLength, refs);
    // A step is listed once however many of its columns the calculation names. A reference that no
    // step owns adds nothing.
    for (const FVALREF& r : refs)
        for (auto& s : q.steps)
            if (s->owns(r) && std::find(out.begin(), out.end(), s.get()) == out.end())
                out.push_back(s.get());
}

// The first step that owns the column, or null when there is no column or no step of this query
// owns it.
dmjoinstep* stepOfColumn(dmjoincursor& q, const FVALREF* column)
{
    if (!column)
        return nullptr;
    for (auto& s : q.steps)
        if (s->owns(*column))
            return s.get();
    return nullptr;
}

}  // namespace

namespace {

// ---- the steps of planning a query's loops

bool stepDependsOn(dmjoinstep* a, dmjoinstep* b) { return a->dependsOn.test(static_cast<size_t>(b->position_)); }

// a runs inside b, unless b already runs inside a.
void makeDepend(dmjoinstep* a, dmjoinstep* b)
{
    // Of two opposite wishes the one entered first stands, so the order in which plan() gathers
    // dependencies matters. Only the direct bit is looked at: 1 inside 2, 2 inside 3 and 3 inside
    // 1 are all accepted, and the ordering below has to cope with such a ring.
    if (a != b && !stepDependsOn(b, a))
        a->dependsOn.set(static_cast<size_t>(b->position_));
}

// 1. A step per table and per computed column, numbered in this order.
int addPlanSteps(dmjoincursor& q, const std::vector<FVALREF>& tables, const std::vector<DMJOINcomputed>* computed)
{
    auto addStep = [&](dmjoinstep* s) {
        if (!s)
            return ERRnoMemory;
        // Owned before the count is checked, so a step that is refused is freed on the way out.
        std::unique_ptr<dmjoinstep> owned(s);
        if (q.steps.size() >= size_t(DMJOINmaxSteps))
            return DMerrTooManySteps;
        q.steps.push_back(std::move(owned));
        return 0;
    };
    for (const FVALREF& table : tables)
        if (int e = addStep(new (std::nothrow) dmjoinfilestep(table)))
            return e;
    // A computed column without tokens has nothing to calculate and gets no step.
    if (computed)
        for (const DMJOINcomputed& c : *computed)
            if (!c.tokens.empty())
                if (int e = addStep(new (std::nothrow) dmjoincalcstep(c)))
                    return e;
    // Positions start at 1, which leaves 0 free to mean "no step" in a leaf's levels. Two tables
    // and one computed column become 1, 2 and 3. The positions are also the bit numbers in
    // dependsOn, so they must be set before any dependency is recorded.
    for (size_t k = 0; k < q.steps.size(); ++k)
        q.steps[k]->position_ = static_cast<int16_t>(k + 1);
    return 0;
}

// 2. Outer joins: the optional side runs inside every other table.
void markOuterJoins(dmjoincursor& q, dmsearch& s)
{
    if (q.hasSearch)
        for (dmsearchnode* leaf = s.nextNode(nullptr); leaf; leaf = s.nextNode(leaf))
            if ((leaf->code == DMSRCHnoRecord || leaf->code == DMSRCHhasRecord) && leaf->column)
                if (dmjoinstep* st = fileStepOfKind(q, leaf->column->getKind()))
                    st->outerJoin = true;
    // The bits can be set without makeDepend's check because no other dependency exists yet. With
    // tables 1, 2 and 3 and only 2 optional, 2 gets {1, 3}, and a later wish to run 1 inside 2 is
    // dropped. Two optional tables are not ordered against each other here.
    for (auto& a : q.steps)
        if (a->isFileStep && a->outerJoin)
            for (auto& b : q.steps)
                if (b->isFileStep && !b->outerJoin)
                    a->dependsOn.set(static_cast<size_t>(b->position_));
}

// A computed column runs inside the steps its calculation reads (inside every table when it reads
// itself).
void calculationDependencies(dmjoincursor& q, dmjoinstep* st)
{
    std::vector<FVALREF> refs;
    auto* c = static_cast<dmjoincalcstep*>(st);
    DMJOINtokenRefs(c->tokens.data(), static_cast<int32_t>(c->tokens.size()), refs);
    for (const FVALREF& r : refs)
        for (auto& v : q.steps) {
            if (!v->owns(r))
                continue;
            if (v.get() == st) {
                // Only file steps are entered, so the computed column does not get its own bit.
                for (auto& f : q.steps)
                    if (f->isFileStep)
                        st->dependsOn.set(static_cast<size_t>(f->position_));
            } else {
                makeDepend(st, v.get());
            }
        }
}

// A step runs inside what its search conditions read, and a connection orders parent and child.
void searchDependencies(dmjoincursor& q, dmsearch& s, dmjoinstep* st)
{
    std::vector<dmjoinstep*> used;
    for (dmsearchnode* leaf = s.nextNode(nullptr); leaf; leaf = s.nextNode(leaf)) {
        // Only leaves that compare a column of this step count here; the other leaves are met when
        // plan() comes to the step that owns their column.
        if (!dmsearch::isLeaf(leaf->code) || !leaf->column || !st->owns(*leaf->column))
            continue;
        if (dmsearch::isConnection(leaf->code) && leaf->value) {
            dmjoinstep* u = fileStepOfKind(q, leaf->value->getLong());
            if (u && u != st) {
                // With hasParent the table of the leaf's column runs inside the table its value
                // names; with isParentOf it is the other way round. Any other connection code
                // orders nothing.
                if (leaf->code == DMSRCHhasParent)
                    makeDepend(st, u);
                else if (leaf->code == DMSRCHisParentOf)
                    makeDepend(u, st);
            }
        }
        stepsUsed(q, *leaf, used);
        for (dmjoinstep* v : used)
            makeDepend(st, v);
    }
}

// The loops follow the sort order where they can.
void sortDependencies(dmjoincursor& q, const std::vector<DMsortColumn>& sort)
{
    // Each sort column puts the next one that lies in a different table inside its own table.
    // Sorting by A.x, A.y, B.z, C.w puts B inside A and C inside B; C inside A follows when the
    // dependencies are closed. Columns that belong to no table step are passed over.
    for (size_t a = 0; a + 1 < sort.size(); ++a) {
        dmjoinstep* sa = fileStepOfKind(q, sort[a].column.getKind());
        if (!sa)
            continue;
        for (size_t b = a + 1; b < sort.size(); ++b) {
            dmjoinstep* sb = fileStepOfKind(q, sort[b].column.getKind());
            if (sb && sb != sa) {
                makeDepend(sb, sa);
                break;
            }
        }
    }
}

// 4. Dependencies closed transitively.
void closeDependencies(dmjoincursor& q)
{
    // Repeated until a whole pass adds nothing. If 3 runs inside 2 and 2 inside 1, then 3 ends
    // with {1, 2}. The sets only grow, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& a : q.steps)
            for (auto& b : q.steps)
                if (a != b && stepDependsOn(a.get(), b.get())) {
                    auto before = a->dependsOn;
                    a->dependsOn |= b->dependsOn;
                    // In a ring a step's own bit comes back through the others. Left in, it would
                    // keep the step from ever being ready in plannedChainOrder.
                    a->dependsOn.reset(static_cast<size_t>(a->position_));
                    changed = changed || before != a->dependsOn;
                }
    }
}

// 5. The chain's order (1..n; entry 0 unused): a step comes after the steps it depends on, else
// keeps its place. A quicksort with an explicit stack, the comparison being only a partial order.
std::vector<dmjoinstep*> chainOrder(dmjoincursor& q)
{
    int n = static_cast<int>(q.steps.size());
    std::vector<dmjoinstep*> order(static_cast<size_t>(n) + 1, nullptr);
    for (int k = 0; k < n; ++k)
        order[static_cast<size_t>(k) + 1] = q.steps[static_cast<size_t>(k)].get();
    auto compare = [&](dmjoinstep* a, dmjoinstep* b) {
        if (a == b)
            return 0;
        // Steps that do not depend on each other give -1 whichever way they are asked, so swapping
        // the arguments does not always turn the sign round. 0 is given only for the same step.
        if (!stepDependsOn(a, b))
            return -1;
        return a->position_ < b->position_ || !stepDependsOn(b, a) ? 1 : -1;
    };
    struct range {
        int low, high;
    };
    std::vector<range> stack;
    if (n > 1)
        stack.push_back({1, n});
    while (!stack.empty()) {
        range r = stack.back();
        stack.pop_back();
        while (r.low < r.high) {
            dmjoinstep* pivot = order[static_cast<size_t>(r.low)];
            int i = r.low, j = r.high;
            while (i <= j) {
                // With such a comparison the pivot cannot be relied on to stop either scan, so the
                // range's own ends do.
                while (compare(order[static_cast<size_t>(i)], pivot) < 0 && i < r.high)
                    ++i;
                while (compare(order[static_cast<size_t>(j)], pivot) > 0 && j > r.low)
                    --j;
                if (i <= j) {
                    std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
                    ++i;
                    --j;
                }
            }
            // If the scan stopped on the pivot itself, it is left out of the range still to be
            // sorted.
            if (i < r.high && compare(order[static_cast<size_t>(i)], pivot) == 0)
                ++i;
            if (j > r.low && compare(order[static_cast<size_t>(j)], pivot) == 0)
                --j;
            range left{r.low, j}, right{i, r.high};
            // The longer part waits on the stack and the shorter is sorted at once, which keeps
            // the stack small.
            if (left.high - left.low < right.high - right.low) {
                stack.push_back(right);
                r = left;
            } else {
                stack.push_back(left);
                r = right;
            }
        }
    }
    return order;
}

// 5, with the tables in a planned order: each step in turn is the first of those whose steps to
// run inside are all placed, a computed column before a table (in a cycle, the first left).
std::vector<dmjoinstep*> plannedChainOrder(dmjoincursor& q)
{
    const size_t n = q.steps.size();
    // Entry 0 is a filler, as in chainOrder, so a step's index is its new position.
    std::vector<dmjoinstep*> order(1, nullptr);
    std::vector<char> placed(n + 1, 0);
    auto ready = [&](const dmjoinstep* st) {
        for (size_t p = 1; p <= n; ++p)
            if (st->dependsOn.test(p) && !placed[p])
                return false;
        return true;
    };
    while (order.size() <= n) {
        dmjoinstep* pick = nullptr;
        // Pass 0 takes a ready computed column, pass 1 any ready step, pass 2 any step left, so a
        // pick is always found while one is unplaced. With tables 1 and 2 and a computed column 3
        // that reads 1, the order is 1, 3, 2: the column is calculated as soon as its table has a
        // row.
        for (int pass = 0; pass < 3 && !pick; ++pass)
            for (auto& st : q.steps) {
                const size_t p = static_cast<size_t>(st->position_);
                if (placed[p] || (pass == 0 && st->isFileStep) || (pass < 2 && !ready(st.get())))
                    continue;
                pick = st.get();
                break;
            }
        placed[static_cast<size_t>(pick->position_)] = 1;
        order.push_back(pick);
    }
    return order;
}

// 6. Numbered and linked in the new order (the dependency sets keep the old positions, so they
// are renumbered with them).
void chainInOrder(dmjoincursor& q, const std::vector<dmjoinstep*>& order)
{
    int n = static_cast<int>(q.steps.size());
    // Maps old positions to new ones, and is filled before any position_ is overwritten. For the
    // order 1, 3, 2 old position 3 becomes 2, so a set {1, 3} is rewritten as {1, 2}.
    std::vector<int> newPosition(static_cast<size_t>(n) + 1, 0);
    for (int k = 1; k <= n; ++k)
        newPosition[static_cast<size_t>(order[static_cast<size_t>(k)]->position_)] = k;
    for (int k = 1; k <= n; ++k) {
        dmjoinstep* st = order[static_cast<size_t>(k)];
        std::bitset<256> renumbered;
        for (int p = 1; p <= n; ++p)
            if (st->dependsOn.test(static_cast<size_t>(p)))
                renumbered.set(static_cast<size_t>(newPosition[static_cast<size_t>(p)]));
        st->dependsOn = renumbered;
    }
    // Ownership moves over step by step. The order must name each step exactly once, since a step
    // left behind would be destroyed when q.steps is replaced.
    std::vector<std::unique_ptr<dmjoinstep>> chained;
    for (int k = 1; k <= n; ++k) {
        dmjoinstep* st = order[static_cast<size_t>(k)];
        for (auto& owned : q.steps)
            if (owned.get() == st)
                chained.push_back(std::move(owned));
        st->position_ = static_cast<int16_t>(k);
        // runLoops follows these links: a step without an inner one completes a row, and running
        // out of rows in the step without an outer one ends the query.
        st->outer = k > 1 ? order[static_cast<size_t>(k) - 1] : nullptr;
        st->inner = k < n ? order[static_cast<size_t>(k) + 1] : nullptr;
    }
    q.steps = std::move(chained);
    q.firstStep = n ? q.steps.front().get() : nullptr;
    q.lastStep = n ? q.steps.back().get() : nullptr;
}

}  // namespace

// Builds the loops for the given tables and computed columns, returning 0 or the first error. The
// dependencies are gathered and closed on the original positions; only then are the steps
// reordered and renumbered.
int dmjoincursor::plan(const std::vector<FVALREF>& tables, const std::vector<DMJOINcomputed>* computed,
                       const std::vector<DMsortColumn>* sort, bool plannedOrder)
{
    if (int e = addPlanSteps(*this, tables, computed))
        return e;
    dmsearch s(search);
    markOuterJoins(*this, s);
    // 3. What each step needs around it.
    for (size_t k = 0; k < steps.size(); ++k) {
        dmjoinstep* st = steps[k].get();
        if (!st->isFileStep)
            calculationDependencies(*this, st);
        if (hasSearch)
            searchDependencies(*this, s, st);
        // The sort's wishes come after the first step's own needs but before those of the later
        // steps, so they yield to the former and win over the latter.
        if (sort && k == 0)
            sortDependencies(*this, *sort);
    }
    // Both ways of ordering look only at direct bits, so indirect dependencies must be filled in
    // first.
    closeDependencies(*this);
    chainInOrder(*this, plannedOrder ? plannedChainOrder(*this) : chainOrder(*this));
    // 7. The leaves' levels, and the values computable before any loop.
    if (hasSearch) {
        // Levels are step positions, so they can be given only once the chain has its final
        // numbering.
        assignLevels();
        if (int e = precomputeLevel(0))
            return e;
    }
    return 0;
}

// Gives each leaf the step at which it can be decided (table) and the deepest step its calculation
// reads (computedLevel), and flags the steps that have such work to do.
void dmjoincursor::assignLevels()
{
    // Both lists cache leaves by level and would be stale once the levels change.
    computedLeaves.clear();
    codeLeaves.clear();
    dmsearch s(search);
    std::vector<dmjoinstep*> used;
    for (dmsearchnode* leaf = s.nextNode(nullptr); leaf; leaf = s.nextNode(leaf)) {
        if (!dmsearch::isLeaf(leaf->code))
            continue;
        leaf->table = 0;
        leaf->computedLevel = 0;
        if (!leaf->column) {
            // A leaf without a column is decided at the outermost step, unless its calculation
            // reads a deeper one.
            leaf->table = 1;
        } else if (dmjoinstep* st = stepOfColumn(*this, leaf->column)) {
            leaf->table = st->position_;
        }
        if (dmsearch::isConnection(leaf->code) && leaf->column && leaf->value) {
            dmjoinstep* other = fileStepOfKind(*this, leaf->value->getLong());
            // A connection needs the rows of both tables. With its column at step 1 and the table
            // its value names at step 3, it can be decided only at 3, so the two sides change
            // places.
            if (other && other->position_ > leaf->table) {
                // Reversed, so that it is evaluated at the deeper step.
                leaf->table = other->position_;
                // Swaps codes 1 with 2 and 3 with 4; entry 0 only fills the index.
                static const int reversed[] = {0, 2, 1, 4, 3};
                leaf->code = reversed[leaf->code];
                // Read before the column is overwritten, as it becomes the leaf's new value.
                int32_t self = leaf->column->getKind();
                FVALREF column(other->reference());
                column.setNumber(1);
                *leaf->column = column;
                leaf->value->setLong(self);
            }
        }
        stepsUsed(*this, *leaf, used);
        for (dmjoinstep* v : used)
            leaf->computedLevel = std::max<int16_t>(leaf->computedLevel, v->position_);
        // The deeper of the two decides: a column at step 1 compared with a calculation that reads
        // step 3 waits for step 3.
        leaf->table = std::max(leaf->table, leaf->computedLevel);
        for (auto& st : steps) {
            if (leaf->table && st->position_ == leaf->table)
                st->hasConditions = true;
            // The two flags may fall on different steps. For a column at step 3 compared with a
            // calculation that reads step 1, step 1 computes the value for each of its rows and
            // step 3 tests it, or seeks it in an index. A computedLevel of 0 flags no step: plan()
            // computes those values once, before the loops.
            if (leaf->computedLevel && st->position_ == leaf->computedLevel)
                st->hasComputedConditions = true;
        }
    }
}
