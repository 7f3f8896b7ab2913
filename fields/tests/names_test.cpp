// The name lists of containers: names by order number, renumbering after a removal outside design
// mode, and moving a name.
#include <gtest/gtest.h>

#include "fields/names.h"
#include "fields/tests/fixture.h"

namespace {

using fldtest::Fields;

TEST_F(Fields, RemovingANameRenumbersTheFieldsBehindOutsideDesignMode)
{
    // Each pass has its own window, so the names and numbers that the first pass changed don't
    // reach the second.
    for (bool design : {false, true}) {
        auto* w = openWindow();
        if (design)
            w->stateFlags |= FLDsDesign;
        std::vector<fldbasic*> f;
        for (int n = 1; n <= 5; ++n) {
            f.push_back(addField(w, n, qrect{10, 10 * n, 50, 10 * n + 8}, FLDkindEntry,
                                 f.empty() ? nullptr : f.back()));
            FLDsetName(w, f.back(), "f" + std::to_string(n));
        }
        // Taking out the third name leaves f1, f2, f4, f5. Outside design mode f[3] goes from
        // number 4 to 3 and still reads "f4". In design mode it keeps 4, and the fourth name is
        // now "f5".
        FLDremoveName(w, f[2]);
        EXPECT_EQ(FLDgetName(w, f[3]), design ? "f5" : "f4") << design;
        std::vector<int32_t> numbers;
        for (fldbasic* x : f)
            numbers.push_back(x->number);
        // The field whose name was removed keeps its 3, so outside design mode two fields carry
        // that number until one goes.
        EXPECT_EQ(numbers, design ? (std::vector<int32_t>{1, 2, 3, 4, 5}) : (std::vector<int32_t>{1, 2, 3, 3, 4}))
            << design;
        if (!design) {
            EXPECT_EQ(FLDgetName(w, f[4]), "f5");
        }
    }
}

TEST_F(Fields, NamesOutsideTheListReadEmptyAndMoveWithinIt)
{
    auto* w = openWindow();
    fldbasic* a = addField(w, 1, qrect{0, 0, 10, 10});
    fldbasic* b = addField(w, 2, qrect{0, 20, 10, 30}, FLDkindEntry, a);
    fldbasic* outside = addField(w, FLDlastNamedNumber + 1, qrect{0, 40, 10, 50}, FLDkindEntry, b);
    FLDsetName(w, a, "first");
    FLDsetName(w, b, "second");
    FLDsetName(w, outside, "never");
    EXPECT_EQ(FLDgetName(w, outside), "");
    // The names change places while the fields stay, so each field now reads the other's name. A
    // third position doesn't exist in a list of two, and a move there is refused.
    EXPECT_TRUE(FLDmoveName(w, 1, 2));
    EXPECT_EQ(FLDgetName(w, a), "second");
    EXPECT_EQ(FLDgetName(w, b), "first");
    EXPECT_FALSE(FLDmoveName(w, 1, 3));
}

}  // namespace
