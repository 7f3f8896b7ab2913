// The row cursor over the rows a search selects.
#include <gtest/gtest.h>

#include <vector>

#include "rows/qlist.h"
#include "rows/rowcursor.h"

namespace {

// A text list of n rows.
qlist* rowsList(std::int32_t n)
{
    auto* list = new qlist(LSTtext);
    for (std::int32_t i = 0; i < n; ++i)
        list->insertRow(0, nullptr, 0);
    return list;
}

// The rows (or -error) a series of steps gives.
std::vector<int> steps(LSTrowCursor& cursor, qlist& list, std::initializer_list<int> modes)
{
    std::vector<int> out;
    for (int mode : modes) {
        std::int32_t row = 0;
        int error = cursor.step(list, mode, row);
        out.push_back(error ? -error : row);
    }
    return out;
}

}  // namespace

TEST(RowCursor, StepsThroughTheRowsTheSearchSelects)
{
    using C = LSTrowCursor;
    qlist* list = rowsList(5);
    // Every row: forward to the end and round again; backward from the last.
    C all;
    EXPECT_EQ(steps(all, *list, {C::first, C::next, C::next, C::next, C::next, C::next, C::next}),
              (std::vector<int>{1, 2, 3, 4, 5, -22, 1}));
    EXPECT_EQ(steps(all, *list, {C::last, C::previous, C::previous}), (std::vector<int>{5, 4, 3}));
    EXPECT_EQ(steps(all, *list, {C::first, C::previous, 7}), (std::vector<int>{1, -22, -22}));

    // Even rows only: first and last skip in their own direction.
    C even([](qlist&, std::int32_t row) { return row % 2 ? 1 : 0; });
    EXPECT_EQ(steps(even, *list, {C::first, C::next, C::next, C::last, C::previous}),
              (std::vector<int>{2, 4, -22, 4, 2}));

    // A search that fails stops the step with its error.
    C failing([](qlist&, std::int32_t row) { return row == 2 ? 1234 : 0; });
    EXPECT_EQ(steps(failing, *list, {C::first, C::next}), (std::vector<int>{1, -1234}));

    // Rows removed meanwhile are not delivered; an empty list has none.
    C shrinking;
    EXPECT_EQ(steps(shrinking, *list, {C::first, C::next, C::next}), (std::vector<int>{1, 2, 3}));
    list->deleteRow(5);
    list->deleteRow(4);
    EXPECT_EQ(steps(shrinking, *list, {C::next}), (std::vector<int>{-22}));
    list->clearAllRows();
    EXPECT_EQ(steps(all, *list, {C::first, C::last}), (std::vector<int>{-22, -22}));
    delete list;
}
