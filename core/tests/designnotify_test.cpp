// The notification of the value windows reaches every method editor and value viewer in window
// order, except the one whose root field is to be skipped; other windows are not told.
#include <gtest/gtest.h>

#include <vector>

#include "core/designnotify.h"
#include "kernelservices.h"

namespace {

struct Window {
    int32_t id;
    fldbasic* root;
};

TEST(DesignNotify, ReachesEditorsAndViewersInOrderExceptTheSkippedOne)
{
    auto field = [](uintptr_t n) { return reinterpret_cast<fldbasic*>(n * 16); };
    std::vector<Window> windows = {{200, field(1)},  {1930, field(2)}, {1931, field(3)}, {700, field(4)},
                                   {1940, field(5)}, {1930, nullptr},  {1940, field(6)}, {200, field(7)}};
    std::vector<fldbasic*> told;
    SVCruntime s;
    s.nextWindowObject = [&](void* after) -> void* {
        size_t i = after ? size_t(static_cast<Window*>(after) - windows.data()) + 1 : 0;
        return i < windows.size() ? &windows[i] : nullptr;
    };
    s.windowId = [](void* w) { return static_cast<Window*>(w)->id; };
    s.rootField = [](void* w) { return static_cast<Window*>(w)->root; };
    int32_t lastCode = 0, lastArgument = -1;
    void* lastData = nullptr;
    s.broadcast = [&](fldbasic* root, int32_t code, void* data, int32_t argument) {
        told.push_back(root);
        lastCode = code, lastData = data, lastArgument = argument;
    };
    setKernelServices(&SVCservices::runtime, s);

    int variable = 0;
    VVWnotifyWindows(field(5), VVWvalueChanged, &variable, 0);
    EXPECT_EQ(told, (std::vector<fldbasic*>{field(1), field(2), field(6), field(7)}));
    EXPECT_EQ(lastCode, VVWvalueChanged);
    EXPECT_EQ(lastData, &variable);
    EXPECT_EQ(lastArgument, 0);

    told.clear();
    VVWnotifyWindows(nullptr, VVWvalueChanged, nullptr, 0);
    EXPECT_EQ(told.size(), 5u);
    setKernelServices(&SVCservices::runtime, SVCruntime{});
    VVWnotifyWindows(nullptr, VVWvalueChanged, nullptr, 0);  // no window layer: nothing happens
}

}  // namespace
