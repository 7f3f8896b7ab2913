// What lists must show as a whole: sorting, searching and moving rows, smart lists, and the list
// notation, one row per behaviour. Each row builds its own small list and says what went wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/ticks.h"
#include "notation/listitems.h"
#include "notation/params.h"
#include "notation/stepitems.h"
#include "notation/tests/support.h"
#include "rows/keydesc.h"
#include "rows/listsort.h"
#include "rows/recdef.h"
#include "rows/services.h"
#include "rows/smartlist.h"

namespace {

// Default-built and shared: the parameter blocks in these checks take its address as their
// context, so it lives at namespace scope and outlasts each item and call.
RECREF noContext;

// A list of (id, name) rows held by a value that a value item reaches; owned by the value.
struct fixture {
    qlist* list = new qlist(LSTstandard);
    fldvalbuf value;
    // The item is made from the address of this pointer, not of the value itself, so the pointer
    // is a member and stays in place as long as root does.
    fldval* cell = &value;
    notationitem* root = nullptr;

    // Builds the rows in the order given, not sorted: ids 3,1,2 give rows (3,"t3"), (1,"t1"),
    // (2,"t2"). The definition is set before the first add because put writes to columns 1 and 2.
    // The list passes to value at the end; the raw pointer stays usable for the checks.
    fixture(const std::vector<std::int32_t>& ids, int nameLength = 20)
    {
        int error = 0;
        recdef* def = RECDEFinit(error);
        RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
        RECDEFsetColumnName(*def, 1, str255("id"));
        RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, nameLength});
        RECDEFsetColumnName(*def, 2, str255("name"));
        list->setRecordDefinition(def, true, false);
        for (std::int32_t id : ids)
            add(id, "t" + std::to_string(id));
        value.setList(list, true, false);
        root = NOTnewValueRefItem(&cell, false);
    }
    // Runs before the members are destroyed, so the item goes while the value it reaches, and the
    // list in that value, still exist.
    ~fixture() { delete root; }

    void add(std::int32_t id, const std::string& name)
    {
        std::int32_t row = 0;
        list->addRow(&row);
        put(row, id, name);
    }
    // Fills a new row and also changes an existing one; the smart list checks rely on the second
    // use. Both columns are written before the row is unloaded. The name goes in with its own
    // length, so it needs no terminator.
    void put(std::int32_t row, std::int32_t id, const std::string& name)
    {
        fldvalbuf v;
        v.setLong(id);
        list->putColVal(row, 1, v);
        v.setCharData(STRtagInternal, name.data(), static_cast<int32_t>(name.size()), 0);
        list->putColVal(row, 2, v);
        list->unloadRow();
    }
    // Reads column 1 in the list's present order. On a smart list that means the visible rows:
    // after row 2 of five is deleted it gives 1,3,4,5.
    std::vector<std::int32_t> ids()
    {
        std::vector<std::int32_t> out;
        for (std::int32_t r = 1; r <= list->rowCount(); ++r) {
            fldvalbuf v;
            list->getColVal(r, 1, fftInteger, 0, v);
            out.push_back(v.getLong());
        }
        return out;
    }
    // The count goes in negated because params is an array of value pointers; a positive count
    // stands for a byte length of stored tokens. The return value says whether the id was
    // answered, and result holds the answer itself.
    int call(int m1, std::vector<fldval*> params, fldval& result, int m2 = 0)
    {
        notationparams p(root, &noContext, params.data(), -static_cast<int32_t>(params.size()));
        // With no parameters the negated size is plain 0, which cannot carry the sign, so the
        // count field is set to the marker for none.
        if (params.empty())
            p.countField = NOTnoParams;
        return LSTlistAttribute(root, *list, m1, m2, 0, p, result);
    }
    int callRow(std::int32_t row, int m1, fldval& result)
    {
        notationparams p(root, &noContext, nullptr, NOTnoParams);
        return LSTrowMethod(root, *list, row, m1, 0, p, result);
    }
};

// Joins with commas and no trailing one: {3,1,2} gives "3,1,2", and an empty vector gives an empty
// string. Inside the checks it wraps the fixture's member of the same name.
std::string ids(const std::vector<std::int32_t>& v)
{
    std::string s;
    for (auto x : v)
        s += (s.empty() ? "" : ",") + std::to_string(x);
    return s;
}

// An empty answer means the check passed. The message is an ordinary argument, so it is built on
// success too, and its expressions must be valid in both cases.
std::string expect(bool ok, const std::string& what) { return ok ? "" : what; }

// Needs a list with a definition but no rows, which is why it also works on an empty list.
void keyOn(qlist& l, DMkeyDesc& key, int column)
{
    const int columns[1] = {column};
    key.fromSortColumns(l, 1, columns, nullptr, nullptr);
}

// A permutation of 1 to n without gaps or repeats, so a sorted result is known in advance. The
// fixed seed makes each run start from the same order.
std::vector<std::int32_t> shuffled(int n, unsigned seed)
{
    std::vector<std::int32_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = i + 1;
    std::shuffle(v.begin(), v.end(), std::mt19937(seed));
    return v;
}

std::string sortSmall()
{
    fixture f(shuffled(10, 3));
    DMkeyDesc key;
    keyOn(*f.list, key, 1);
    const int e = f.list->sort(key, false);
    // A reference to the figures of the latest sort, so no other sort may run before they are
    // compared.
    const LSTsortStats& s = LSTlastSortStats();
    return expect(e == 0 && s.quickComparisons == 0 && s.insertionComparisons > 0 &&
                      ids(f.ids()) == "1,2,3,4,5,6,7,8,9,10",
                  "10 rows: " + std::to_string(s.quickComparisons) + " quicksort comparisons, rows " + ids(f.ids()));
}

// The two answers are kept apart: three rows with a key of no parts give 1, while a key with one
// part on a list without rows is a normal end and gives 0.
std::string sortRefusals()
{
    fixture f({3, 1, 2}), none({});
    DMkeyDesc empty, key;
    keyOn(*none.list, key, 1);
    const int noParts = f.list->sort(empty, false), noRows = none.list->sort(key, false);
    return expect(noParts == 1 && noRows == 0,
                  "no parts " + std::to_string(noParts) + ", no rows " + std::to_string(noRows));
}

std::string sortBeyondTheKeyBlock()
{
    // (512 + 4) x (1161 + 2) bytes: just above 600000; the sort takes a larger block for the keys.
    const std::vector<std::int32_t> data = shuffled(1161, 11);
    // Both lists start from the same vector and differ in the declared length of the name column
    // alone, so their sorted ids can be compared directly.
    fixture wide(data, 0), narrow(data, 20);
    // 7 and 1161 share no factor, so the 1161 names are all different and just one order is right,
    // whichever way ties would fall. Adding 100000 keeps the number at six digits, so text order
    // equals number order: id 1161 gives n100000 and comes first, id 166 gives n100001 and comes
    // second.
    for (fixture* f : {&wide, &narrow})
        for (std::int32_t r = 1; r <= f->list->rowCount(); ++r)
            f->put(r, data[static_cast<std::size_t>(r - 1)], "n" + std::to_string(100000 + data[r - 1] * 7 % 1161));
    DMkeyDesc wideKey, narrowKey;
    keyOn(*wide.list, wideKey, 2);
    keyOn(*narrow.list, narrowKey, 2);
    // Measured from the real key so the check fails if the key gets shorter: 516 x 1163 is 600108,
    // while one row fewer would give 516 x 1162, or 599592, and stay below the limit.
    const std::int64_t block = (wideKey.length + 4) * std::int64_t{1163};
    const int a = wide.list->sort(wideKey, false);
    // Read before the second sort, which replaces the figures.
    const bool keyed = LSTlastSortStats().withKeys;
    const int b = narrow.list->sort(narrowKey, false);
    return expect(block > 600000 && a == 0 && b == 0 && keyed && wide.ids() == narrow.ids(),
                  "key block " + std::to_string(block) + (keyed ? "" : " sorted without keys") + ", orders differ");
}

std::string sortBreak()
{
    fixture f(shuffled(3000, 5));
    DMkeyDesc key;
    keyOn(*f.list, key, 1);
    // The flag is global and is set before the sort starts, so the sort meets it on its way. It is
    // cleared straight afterwards so that later checks do not stop on it.
    SYSsetBreakSeen(true);
    const int e = f.list->sort(key, true);
    SYSsetBreakSeen(false);
    std::vector<std::int32_t> got = f.ids();
    // An interrupted sort may leave any order, so the ids are sorted here and then compared by
    // count, smallest and largest: no row may be lost.
    std::sort(got.begin(), got.end());
    return expect(e == 3 && got.size() == 3000 && got.front() == 1 && got.back() == 3000,
                  "a break answered " + std::to_string(e));
}

std::string searchNoMatch()
{
    fixture f({1, 2, 3});
    f.list->setCurRow(2);
    // Starts at -1 so that a 0 can only come from the search. The callback answers 1 for each row
    // and is still expected to give no match, and the current line must stay at 2.
    std::int32_t found = -1;
    const int e = f.list->searchByCalculation([](qlist&, std::int32_t) { return 1; }, true, false, false, false, found);
    return expect(e == 0 && found == 0 && f.list->curRow() == 2, "found row " + std::to_string(found));
}

// Two rows and a maximum of 3 leave room for one: id 3 is taken, id 4 is refused with 8187, and
// the row already merged stays.
std::string mergeAtMaximum()
{
    fixture into({1, 2}), from({3, 4, 5});
    into.list->setMaxRows(3);
    const int e = into.list->merge(false, false, *from.list, 0, false);
    return expect(e == 8187 && ids(into.ids()) == "1,2,3", "merge " + std::to_string(e) + ", rows " + ids(into.ids()));
}

std::string moveForward()
{
    fixture f({1, 2, 3, 4, 5});
    // The target is the number the row has afterwards: rows 3, 4 and 5 each move up by one and the
    // old row 2 becomes row 5.
    f.list->moveRow(2, 5, true);
    return expect(ids(f.ids()) == "1,3,4,5,2", "rows " + ids(f.ids()));
}

std::string iteratorPrevious()
{
    fixture f({1, 2, 3});
    int error = 0;
    LSTiterator it(*f.list, {}, nullptr, false, error);
    std::int32_t row = 0;
    const int first = it.step(*f.list, LSTiterator::first, row);
    // The first step has put the iterator on row 1, so there is nothing before it and the step
    // must answer an error instead of 0.
    const int previous = it.step(*f.list, LSTiterator::previous, row);
    it.free();
    return expect(first == 0 && previous == 22, "previous at 1 answered " + std::to_string(previous));
}

// Method 356 may answer with a constant between 720 and 724 or with a plain number; both end as
// one int, so callers can compare with 8 or 1.
int statusOf(fixture& f, std::int32_t row)
{
    fldvalbuf r;
    f.callRow(row, 356, r);
    bool ok = false;
    const int v = r.type() == fftConstant ? r.getConstValue(720, 724, ok) : static_cast<int>(r.getLong());
    return v;
}

std::string smartInsertedThenChanged()
{
    fixture f({1, 2});
    // Switched on after the fixture's rows are in, so those rows are the starting state and just
    // the row added by 44 counts as inserted. Changing that row must not turn its status into a
    // changed one.
    f.list->setSmart(true);
    fldvalbuf id, name, result;
    id.setLong(3);
    f.call(44, {&id}, result);
    f.put(3, 30, "changed");
    const int before = statusOf(f, 3);
    f.call(342, {}, result);
    const int after = statusOf(f, 3);
    return expect(before == 8 && after == 1, "statuses " + std::to_string(before) + " then " + std::to_string(after));
}

std::string smartChangedTwice()
{
    fixture f({1, 2, 3});
    f.list->setSmart(true);
    f.put(2, 20, "x");
    // The second change must not replace the saved original: undoing has to give id 2, not the 20
    // from the first change.
    f.put(2, 200, "y");
    fldvalbuf result;
    f.call(347, {}, result);
    return expect(ids(f.ids()) == "1,2,3", "after undo " + ids(f.ids()));
}

std::string smartDeleted()
{
    fixture f({1, 2, 3, 4, 5});
    f.list->setSmart(true);
    fldvalbuf two, result;
    two.setLong(2);
    f.call(49, {&two}, result);
    const std::string afterDelete = ids(f.ids());
    f.call(345, {}, result);
    const std::string afterUndo = ids(f.ids());
    f.call(49, {&two}, result);
    f.call(341, {}, result);
    // Counted in the partner, because the visible list already shows four rows after the delete
    // alone and could not tell 341 from a mere hiding.
    const std::int32_t kept = f.list->partner()->rowCount();
    return expect(afterDelete == "1,3,4,5" && afterUndo == "1,2,3,4,5" && kept == 4,
                  afterDelete + " / " + afterUndo + " / partner rows " + std::to_string(kept));
}

std::string smartSixteenthFilter()
{
    fixture f({1, 2, 3});
    f.list->setSmart(true);
    fldvalbuf calc, result;
    calc.setCharData(STRtagInternal, "1", 1, 0);
    for (int i = 0; i < 15; ++i)
        f.call(351, {&calc}, result);
    // Taken before the extra call, so the check sees both that 15 filters fit and that the refused
    // one leaves the count at 15.
    const int levels = f.list->partner()->filterCount();
    f.call(351, {&calc}, result);
    return expect(levels == 15 && result.getLong() == 0 && f.list->partner()->filterCount() == 15,
                  std::to_string(levels) + " levels, the 16th answered " + std::to_string(result.getLong()));
}

std::string smartStatusMask()
{
    fixture f({1, 2, 3, 4});
    f.list->setSmart(true);
    fldvalbuf n, mask, result;
    n.setLong(3);
    // Deleting row 3 leaves 1, 2 and 4 visible; the mask then turns the view round, so that row 3
    // alone is seen.
    f.call(49, {&n}, result);
    mask.setLong(4);
    f.call(349, {&mask}, result);
    return expect(ids(f.ids()) == "3", "visible " + ids(f.ids()));
}

std::string smartOff()
{
    fixture f({1, 2, 3, 4});
    f.list->setSmart(true);
    fldvalbuf n, result;
    n.setLong(2);
    f.call(49, {&n}, result);
    // Leaving smart mode must not bring back the row deleted just before: id 2 stays away.
    f.list->setSmart(false);
    return expect(!f.list->isSmart() && ids(f.ids()) == "1,3,4", "rows " + ids(f.ids()));
}

std::string smartStoredFilterText()
{
    // The filter texts go through the calculation layer, as the start-up registers it.
    const ROWservices saved = ROWserviceTable();
    ROWservices withTexts = saved;
    withTexts.smart = LSTnotationSmartServices();
    ROWsetServices(withTexts);
    // Puts the services back on each way out. It refers to saved, which is declared earlier and so
    // outlives it; the fixture and the unpacked list are declared later and are destroyed while
    // the changed services still apply.
    struct restore {
        const ROWservices& s;
        ~restore() { ROWsetServices(s); }
    } putBack{saved};
    fixture f({1, 2, 3});
    f.list->setSmart(true);
    fldvalbuf calc, result;
    calc.setCharData(STRtagInternal, "1=1", 3, 0);
    f.call(351, {&calc}, result);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(f.list->packedSize(false)));
    f.list->packInto(bytes.data(), false);
    // Built from the whole byte range, so zero bytes in the stored form do not end the search for
    // the filter text early.
    const std::string all(bytes.begin(), bytes.end());
    int error = 0;
    std::unique_ptr<qlist> back(
        qlist::qlistFromData(bytes.data(), static_cast<std::int32_t>(bytes.size()), false, nullptr, error, true));
    // Filters are numbered from 1. A list that could not be unpacked, or one without a partner,
    // gives null here and fails the check instead of being followed.
    const LSTfilter* filter = back && back->partner() ? back->partner()->getFilter(1) : nullptr;
    return expect(all.find("1=1") != std::string::npos && error == 0 && filter && !filter->tokens.empty(),
                  "the stored form lost the filter's text");
}

std::string notationCellNames()
{
    fixture f({1, 2, 3, 4, 5});
    fldvalbuf text, result, v;
    text.setCharData(STRtagInternal, "C2R5", 4, 0);
    const int ok = f.call(40, {&text}, result);
    // The item stays with result and is not deleted here. Any other kind of answer gives null,
    // which the condition below turns into a failure.
    notationitem* cell = result.type() == fftItemRef ? result.getItemRef(false, true) : nullptr;
    notationparams none(cell, &noContext, nullptr, NOTnoParams);
    if (cell)
        cell->callMethod(0, 0, 0, none, v);
    text.setCharData(STRtagInternal, "R5", 2, 0);
    // Has its own value, so the item held in result is not overwritten by the second call.
    fldvalbuf refused;
    const int r5 = f.call(40, {&text}, refused);
    return expect(ok == 1 && cell && textOf(v) == "t5" && r5 == 0, "C2R5 gave " + textOf(v));
}

std::string notationRemoveSelected()
{
    fixture f({1, 2, 3});
    fldvalbuf all, result;
    // No row has been selected, so there is nothing to remove: the call must still answer true and
    // leave all three rows.
    all.setConst(1065);
    f.call(49, {&all}, result);
    return expect(result.getBool() == fvbYes && f.list->rowCount() == 3, "answered " + textOf(result));
}

std::string notationDuplicates()
{
    fixture f({1, 2, 3, 4});
    const char* names[] = {"a", "a", "b", "a"};
    for (int r = 1; r <= 4; ++r)
        f.put(r, r, names[r - 1]);
    // The column item gets a clone because the fixture deletes its own root. Just neighbouring
    // rows count as duplicates: row 2 repeats row 1 and goes, while the last "a" follows "b" and
    // stays, which leaves three rows.
    LSTcolumnItem column(2, f.root->clone());
    fldvalbuf result;
    notationparams none(&column, &noContext, nullptr, NOTnoParams);
    column.callMethod(639, 0, 0, none, result);
    return expect(result.getLong() == 1 && f.list->rowCount() == 3, "deleted " + std::to_string(result.getLong()));
}

// Lists nested depth levels deep (each in row 1, column 1 of the one above); the last has 7 rows.
std::string nestedRowCount(int depth)
{
    auto* deepest = new qlist(LSTstandard);
    int error = 0;
    recdef* def = RECDEFinit(error);
    RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
    deepest->setRecordDefinition(def, true, false);
    deepest->setRowCount(7, false);
    qlist* current = deepest;
    // Builds from the inside out. Each pass wraps the current list in a new one-row list, and v
    // takes the wrapped list over, so just the outermost is still in hand after the loop.
    for (int i = 0; i < depth; ++i) {
        auto* outer = new qlist(LSTstandard);
        recdef* d = RECDEFinit(error);
        RECDEFsetColumnType(*d, 1, fftdesc{fftList, 0, 0});
        outer->setRecordDefinition(d, true, false);
        outer->setRowCount(1, false);
        fldvalbuf v;
        v.setList(current, true, false);
        outer->putColVal(1, 1, v);
        outer->unloadRow();
        current = outer;
    }
    fldvalbuf value;
    value.setList(current, true, false);
    fldval* cell = &value;
    notationitem* chain = NOTnewValueRefItem(&cell, false);
    // Adds one row item and one cell item per level, each taking the item before it as parent, so
    // the last cell reaches the deepest list and deleting it ends the whole chain.
    for (int i = 0; i < depth; ++i)
        chain = new LSTcellItem(1, 1, new LSTrowItem(1, chain));
    fldvalbuf result;
    notationparams none(chain, &noContext, nullptr, NOTnoParams);
    const int answered = chain->callMethod(620, 0, 0, none, result);
    delete chain;
    // An unanswered call and a text answer both become "none", so a chain that finds no list
    // cannot be mistaken for a row count.
    return answered == 1 && result.type() != fftChar ? std::to_string(result.getLong()) : "none";
}

std::string notationNestedCount()
{
    const std::string one = nestedRowCount(1);
    return expect(one == "7", "a cell holding a list of 7 rows answered " + one);
}

std::string notationDeepChain()
{
    // Tests both sides of the limit. For 21 levels it is enough that the answer is not 7, whatever
    // else comes back.
    const std::string twenty = nestedRowCount(20), deeper = nestedRowCount(21);
    return expect(twenty == "7" && deeper != "7", "20 levels: " + twenty + ", 21 levels: " + deeper);
}

struct check {
    const char* name;
    std::function<std::string()> run;
};

TEST(ListChecks, EveryBehaviourHolds)
{
    const check checks[] = {
        {"ten rows or fewer sort by insertion only", sortSmall},
        {"no parts answers 1, no rows 0", sortRefusals},
        {"a 600000-byte key block still builds each key once, in the same order", sortBeyondTheKeyBlock},
        {"a break answers 3", sortBreak},
        {"a search from the start without a match finds row 0", searchNoMatch},
        {"a merge at the maximum stops with 8187", mergeAtMaximum},
        {"moving forward from 2 to 5 gives 1,3,4,5,2", moveForward},
        {"the iterator's previous at 1 answers 22", iteratorPrevious},
        {"inserted then changed is 8, after 342 it is 1", smartInsertedThenChanged},
        {"a row changed twice comes back to its first original by 347", smartChangedTwice},
        {"deleting row 2 of 5 leaves 4, 345 shows it, 341 removes it", smartDeleted},
        {"a 16th filter answers 0", smartSixteenthFilter},
        {"349 with mask 4 shows only deleted rows", smartStatusMask},
        {"smart off keeps the visible rows", smartOff},
        {"the stored form keeps the filter text", smartStoredFilterText},
        {"C2R5 through 40 works, R5 alone is refused", notationCellNames},
        {"49 with 1065 answers true", notationRemoveSelected},
        {"639 on a,a,b,a deletes one row", notationDuplicates},
        {"a cell holding a list answers 620 with its row count", notationNestedCount},
        {"a chain of more than 20 cells finds no list", notationDeepChain},
    };
    // An expectation, not an assertion, so one failing row does not keep the rest from running;
    // the row's name and its message appear together.
    for (const check& c : checks)
        EXPECT_EQ(c.run(), "") << c.name;
}

}  // namespace
