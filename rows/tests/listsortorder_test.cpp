// The order of a list sort, compared with the order lists were sorted in when every comparison
// made the keys of its two rows: over generated lists of every column kind the sort must give
// exactly that order, rows with equal keys included, whatever way it takes to get there.
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/datestamp.h"
#include "core/sysinfo.h"
#include "rows/keydesc.h"
#include "rows/listsort.h"
#include "rows/tests/listfixture.h"
#include "values/packedcodes.h"

namespace {

// The quicksort with its median of three and final insertion pass over row numbers, each
// comparison loading both rows and making their keys afresh.
std::vector<std::int32_t> referenceOrder(qlist& l, DMkeyDesc& key)
{
    const std::int32_t n = l.rowCount();
    // x[i] is the number of the row at position i. Entry 0 stays 0 and takes no part, which gives
    // the vector the same layout as the index from sortIndex.
    std::vector<std::int32_t> x(static_cast<std::size_t>(n) + 1);
    for (std::int32_t i = 0; i <= n; ++i)
        x[static_cast<std::size_t>(i)] = i;
    std::vector<unsigned char> ka(static_cast<std::size_t>(key.length)), kb(ka.size());
    // makeKey reads the row that is loaded, so the key of a must be finished before b is loaded in
    // its place. The two buffers keep both keys for the comparison.
    auto cmp = [&](std::int32_t a, std::int32_t b) {
        l.loadRow(a, false);
        key.makeKey(&l, ka.data());
        l.loadRow(b, false);
        key.makeKey(&l, kb.data());
        return key.compare(ka.data(), kb.data());
    };
    // Both ends belong to the range.
    struct range {
        std::int32_t lo, hi;
    };
    std::vector<range> stack;
    if (n > 10)
        stack.push_back({1, n});
    while (!stack.empty()) {
        range r = stack.back();
        stack.pop_back();
        // Goes on while the range has more than ten rows; shorter ones are left for the insertion
        // pass.
        while (r.hi - r.lo > 9) {
            // Samples at one, two and three quarters of the range: for positions 1 to 11, q is 2
            // and the samples are at 3, 5 and 7.
            const std::int32_t q = (r.hi - r.lo) / 4;
            std::int32_t m1 = x[r.lo + q], m2 = x[r.lo + 2 * q];
            const std::int32_t c = x[r.lo + 3 * q];
            if (cmp(m2, m1) < 0)
                std::swap(m1, m2);
            // After the swap m1 is not above m2, so two more comparisons at most give the middle
            // one: with keys 5, 9 and c = 7, c is not below 5 but below 9 and becomes the pivot.
            // The pivot is a row number and not a position, so the exchanges below do not change
            // it.
            const std::int32_t pivot = cmp(c, m1) < 0 ? m1 : (cmp(c, m2) < 0 ? c : m2);
            std::int32_t i = r.lo, j = r.hi;
            while (i <= j) {
                // Both scans stop at a key equal to the pivot, so they need no test for the end of
                // the range, and rows with equal keys are exchanged. The final order of equal rows
                // depends on this: with <= or >= here the reference would be another order.
                while (cmp(x[i], pivot) < 0)
                    ++i;
                while (cmp(x[j], pivot) > 0)
                    --j;
                if (i <= j)
                    std::swap(x[i++], x[j--]);
            }
            // The scans have crossed, so j is below i. A row left between them is in its place
            // already and belongs to neither part.
            range left{r.lo, j}, right{i, r.hi};
            const bool leftSmaller = left.hi - left.lo < right.hi - right.lo;
            range larger = leftSmaller ? right : left;
            // The smaller part is worked on at once and the larger one waits, which keeps the
            // stack short. A range that is not pushed, being small or finding the stack full, is
            // still put in order by the insertion pass.
            if (larger.hi - larger.lo > 9 && stack.size() < 31)
                stack.push_back(larger);
            r = leftSmaller ? left : right;
        }
    }
    // One pass over the whole list, which finishes all the short ranges together. Only a strictly
    // greater row is moved up, so equal rows stay in the order the partitioning left them in.
    for (std::int32_t i = 2; i <= n; ++i) {
        const std::int32_t v = x[i];
        std::int32_t j = i - 1;
        while (j >= 1 && cmp(x[j], v) > 0) {
            x[j + 1] = x[j];
            --j;
        }
        x[j + 1] = v;
    }
    // The comparisons leave a row loaded; the list is given back without one.
    l.unloadRow();
    return x;
}

using valueMaker = std::function<void(std::mt19937&, fldvalbuf&)>;

// A column and how its cells are made; about one cell in eight is NULL, and the values are drawn
// from few enough that many repeat.
struct column {
    const char* what;
    colspec spec;
    valueMaker value;
};

// A number from 0 to n - 1. The remainder is used instead of a standard distribution, whose
// results differ between libraries, so a seed gives the same number everywhere.
int pick(std::mt19937& g, int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); }

void text(fldvalbuf& v, const std::string& t)
{
    v.setCharData(STRtagInternal, t.data(), static_cast<std::int32_t>(t.size()), 0);
}

// The length is drawn from 0 to longest, so empty texts occur too.
std::string word(std::mt19937& g, const std::string& letters, int longest)
{
    std::string t;
    for (int i = pick(g, longest + 1); i > 0; --i)
        t += letters[static_cast<std::size_t>(pick(g, static_cast<int>(letters.size())))];
    return t;
}

std::int32_t integerOf(std::mt19937& g)
{
    // Values that are stored in one, two and four bytes, the stored one and zero.
    static const std::int32_t wide[] = {1, 0, -1, 255, 256, -32768, 32767, 65536, -100000, 2147483647, -2147483647 - 1};
    // One draw in three takes one of the eleven wide values, the others give -300 to 299. The 11
    // must follow the length of the table.
    return pick(g, 3) == 0 ? wide[pick(g, 11)] : pick(g, 600) - 300;
}

const std::vector<column>& columns()
{
    // Built once and not changed afterwards, so the pointers into it that named hands out stay
    // valid.
    static const std::vector<column> all = {
        {"integer", {fftInteger}, [](std::mt19937& g, fldvalbuf& v) { v.setLong(integerOf(g)); }},
        {"small integer", {fftInteger, 0x20}, [](std::mt19937& g, fldvalbuf& v) { v.setLong(pick(g, 256)); }},
        {"number",
         {fftNumber, FVALfloating},
         [](std::mt19937& g, fldvalbuf& v) {
             // The two zeros are equal in value but differ in their sign bit, and 5e-324 is the
             // smallest positive double. Infinities and NaNs are left out, as a column of this
             // table is expected to be sorted by sort forms.
             static const double odd[] = {-0.0, 0.0, 1e300, -1e300, 5e-324, -2.5};
             v.setNum(pick(g, 4) == 0 ? odd[pick(g, 6)] : (pick(g, 400) - 200) / 4.0, FVALfloating);
         }},
        {"number, 2 places",
         {fftNumber, 2},
         [](std::mt19937& g, fldvalbuf& v) { v.setNum((pick(g, 2000) - 1000) / 100.0, 2); }},
        {"integer number", {fftNumber, 0x20}, [](std::mt19937& g, fldvalbuf& v) { v.setNum(integerOf(g), 0x20); }},
        {"hundredths",
         {fftNumber, 0x22},
         [](std::mt19937& g, fldvalbuf& v) { v.setNum((pick(g, 2000) - 1000) / 100.0, 0x22); }},
        {"character", {fftChar, 0, 12}, [](std::mt19937& g, fldvalbuf& v) { text(v, word(g, "aAbBz ", 5)); }},
        {"national",
         {fftChar, 1, 12},
         [](std::mt19937& g, fldvalbuf& v) { text(v, word(g, "aAeE\xE0\xE9\xC9\xF6z", 4)); }},
        {"long character",
         {fftChar, 0, 0},
         [](std::mt19937& g, fldvalbuf& v) { text(v, word(g, "ab", 3) + std::string(pick(g, 2) ? 300 : 0, 'q')); }},
        {"date",
         {fftDate},
         [](std::mt19937& g, fldvalbuf& v) {
             datestamptype d{};
             d.year = static_cast<std::int16_t>(1999 + pick(g, 3));
             d.month = static_cast<std::uint8_t>(1 + pick(g, 12));
             d.day = static_cast<std::uint8_t>(1 + pick(g, 3));
             d.hasDate = 1;
             // The hour is drawn whether or not this is set, so some dates carry an hour that is
             // not marked as present.
             d.hasTime = pick(g, 2);
             d.hour = static_cast<std::uint8_t>(pick(g, 24));
             v.setDate(d, 255);
         }},
        {"boolean",
         {fftBool},
         [](std::mt19937& g, fldvalbuf& v) { v.setBool(static_cast<std::int16_t>(pick(g, 2)), 0); }},
    };
    return all;
}

// A list of the given columns with rows of generated cells.
qlist* generate(int kind, const std::vector<const column*>& cols, std::int32_t rows, unsigned seed)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const colspec& c = cols[i]->spec;
        RECDEFsetColumnType(*def, static_cast<int>(i + 1),
                            fftdesc{c.type, static_cast<std::int16_t>(c.subtype), c.length});
    }
    auto* l = new qlist(kind);
    l->setRecordDefinition(def, true, false);
    // One generator serves all rows and columns in turn, so the seed, the columns and the number
    // of rows fix the whole list, and a failure can be repeated.
    std::mt19937 g(seed);
    for (std::int32_t r = 1; r <= rows; ++r) {
        EXPECT_EQ(l->addRow(), 0);
        for (std::size_t i = 0; i < cols.size(); ++i) {
            fldvalbuf v;
            // The draw for NULL comes before the one for the value. The NULL gets the type and
            // subtype of its column.
            if (pick(g, 8) == 0)
                v.setNull(cols[i]->spec.type, cols[i]->spec.subtype);
            else
                cols[i]->value(g, v);
            l->putColVal(r, static_cast<int>(i + 1), v);
        }
    }
    return l;
}

const column* named(const char* what)
{
    for (const column& c : columns())
        if (std::string(c.what) == what)
            return &c;
    // An unknown name fails the test, but the first column is still returned so that the caller
    // has a valid pointer to go on with.
    ADD_FAILURE() << what;
    return &columns().front();
}

// Checks a sort in two ways against the reference: by the index alone, and by the images of the
// rows after they have moved.
class ListSortOrder : public ListTest {
protected:
    // Sorts the list's index and its rows and checks both against the reference order.
    static void expectReferenceOrder(qlist& l, DMkeyDesc& key, const std::string& what)
    {
        const std::vector<std::int32_t> want = referenceOrder(l, key);
        // As long as the reference and filled with zeros, so that the unused entry 0 agrees as
        // well and the vectors can be compared whole.
        std::vector<std::int32_t> index(want.size(), 0);
        ASSERT_EQ(l.sortIndex(key, index.data(), false), 0) << what;
        EXPECT_EQ(index, want) << what;
        // The rows themselves: the list sorted in place holds row want[i] at i.
        qlist copy;
        // The copy is sorted and l keeps its order, because want holds row numbers of the unsorted
        // list. This is also the last sort made here, so the statistics the tests read afterwards
        // are those of the sort in place.
        copy.copyFrom(l);
        ASSERT_EQ(copy.sort(key, false), 0);
        bool same = true;
        for (std::int32_t i = 1; i <= l.rowCount() && same; ++i) {
            std::int32_t a = 0, b = 0;
            const unsigned char* x = l.rowImage(want[static_cast<std::size_t>(i)], a);
            const unsigned char* y = copy.rowImage(i, b);
            // The images from their entries on (the header holds the length and row flags).
            same = a - x[0] == b - y[0] && std::equal(x + x[0] + 1, x + a, y + y[0] + 1);
        }
        EXPECT_TRUE(same) << what << ": the rows moved as the index says";
    }
};

TEST_F(ListSortOrder, EveryColumnKindAscendingDescendingAndUpperCase)
{
    unsigned seed = 1;
    for (const column& c : columns()) {
        for (int options = 0; options < 4; ++options) {
            // The two bits give the four combinations: 1 is descending, 2 upper case, 3 both.
            const bool descending = options & 1, upper = options & 2;
            if (upper && c.spec.type != fftChar)
                continue;
            // The second column is not part of the key. Rows with equal keys mostly differ in it,
            // so the images show when such rows end up in another order than the reference gives.
            qlist* l = generate(LSTstandard, {&c, named("integer")}, 400, seed++);
            DMkeyDesc key;
            const int cols[1] = {1};
            // With one sort column, the address of a single bool serves as the array of flags.
            ASSERT_TRUE(key.fromSortColumns(*l, 1, cols, &descending, &upper));
            expectReferenceOrder(*l, key,
                                 std::string(c.what) + (descending ? " descending" : "") + (upper ? " upper" : ""));
            EXPECT_TRUE(LSTlastSortStats().sortForms) << c.what;
            delete l;
        }
    }
}

TEST_F(ListSortOrder, SeveralPartsAndEveryListKind)
{
    // The flags may be shorter than the columns or empty; what is missing counts as false.
    struct keycase {
        std::vector<const char*> columns;
        std::vector<bool> descending, upper;
    };
    const std::vector<keycase> cases = {
        {{"character", "integer"}, {false, true}, {true, false}},
        {{"national", "number"}, {true, false}, {false, false}},
        {{"boolean", "date", "hundredths", "character"}, {false, true, false, true}, {false, false, false, true}},
        {{"small integer", "integer number", "number, 2 places"}, {true, true, false}, {}},
        {{"long character", "integer"}, {false, false}, {}},
    };
    unsigned seed = 100;
    for (int kind : {LSTstandard, LSTfixed, LSTfixedLayout}) {
        for (const keycase& k : cases) {
            std::vector<const column*> cols;
            std::string what = "kind " + std::to_string(kind) + ":";
            for (const char* name : k.columns) {
                cols.push_back(named(name));
                what += std::string(" ") + name;
            }
            // The list has just the columns of the key, in the same order, so the column numbers
            // are 1, 2, 3 and so on.
            qlist* l = generate(kind, cols, 700, seed++);
            std::vector<int> numbers;
            bool d[DMkeyMaxParts] = {}, u[DMkeyMaxParts] = {};
            for (std::size_t i = 0; i < cols.size(); ++i) {
                numbers.push_back(static_cast<int>(i + 1));
                d[i] = i < k.descending.size() && k.descending[i];
                u[i] = i < k.upper.size() && k.upper[i];
            }
            DMkeyDesc key;
            ASSERT_TRUE(key.fromSortColumns(*l, static_cast<int>(numbers.size()), numbers.data(), d, u));
            expectReferenceOrder(*l, key, what);
            delete l;
        }
    }
}

// Infinities and NaNs compare by their bytes, which no sort form reproduces: such a list is sorted
// comparing its keys as they are, still in the reference order.
TEST_F(ListSortOrder, NumbersThatAreNotFinite)
{
    // Kept out of the common table, since the test over that table expects sort forms for each of
    // its columns. The finite values are mixed in so that both sorts of number meet in one list.
    column odd{"odd number", {fftNumber, FVALfloating}, [](std::mt19937& g, fldvalbuf& v) {
                   const double inf = std::numeric_limits<double>::infinity();
                   const double values[] = {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1, -1, 0, 2.5};
                   v.setNum(values[pick(g, 7)], FVALfloating);
               }};
    for (bool descending : {false, true}) {
        qlist* l = generate(LSTstandard, {&odd, named("integer")}, 300, descending ? 7 : 8);
        DMkeyDesc key;
        const int cols[2] = {1, 2};
        const bool d[2] = {descending, false};
        ASSERT_TRUE(key.fromSortColumns(*l, 2, cols, d, nullptr));
        expectReferenceOrder(*l, key, descending ? "descending" : "ascending");
        // The keys are still built once per row; it is only their conversion into sort forms that
        // is given up.
        EXPECT_TRUE(LSTlastSortStats().withKeys);
        EXPECT_FALSE(LSTlastSortStats().sortForms);
        delete l;
    }
}

// A list whose keys do not fit the memory available: keys built per comparison, the same order.
TEST_F(ListSortOrder, KeysPerComparisonWhenMemoryIsShort)
{
    SYSinfoServices system;
    // Reports a total but leaves the other fields at their initial values, so there is no
    // available memory for the key block.
    system.memoryStatus = [](SYSmemoryStatus& m) {
        m = SYSmemoryStatus{};
        m.totalPhysical = 1e9;
        return true;
    };
    setKernelServices(&SVCservices::system, system);
    qlist* l = generate(LSTstandard, {named("long character"), named("national"), named("integer")}, 1100, 21);
    DMkeyDesc key;
    const int cols[3] = {1, 2, 3};
    const bool d[3] = {true, false, false};
    ASSERT_TRUE(key.fromSortColumns(*l, 3, cols, d, nullptr));
    // Without this the keys might fit the limit and the shortage would go unnoticed. 1102 is the
    // 1100 rows and the two extra ones that the size of the block counts.
    ASSERT_GT((key.length + 16) * std::int64_t{1102}, LSTsortKeyLimit);
    expectReferenceOrder(*l, key, "memory short");
    EXPECT_FALSE(LSTlastSortStats().withKeys);
    setKernelServices(&SVCservices::system, {});
    delete l;
}

}  // namespace
