// Command palette lists built from the resource of command groups: the full list with the
// external commands in its last group, the short list, and resources that are missing or whose
// block of values cannot be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commandpalette.h"
#include "kernelservices.h"

namespace {

std::string resourceOf(const std::vector<int16_t>& values)
{
    std::string out;
    for (int16_t v : values) {
        out += char(uint16_t(v) & 0xFF);
        out += char(uint16_t(v) >> 8);
    }
    return out;
}

// Two groups in the full list (the last one, heading 595, empty), one in the short list, and a
// value after the resource's end that must be ignored.
const std::vector<int16_t> resource = {0,   100, -1, 5,  6, -2, 595, -1, 0,  //
                                       200, -1,  7,  -2, 0, -42, 99};

std::vector<int16_t> valuesOf(const commandlist& l, int32_t n)
{
    std::vector<int16_t> out;
    for (int32_t i = 0; i < n && i < l.size(); ++i)
        out.push_back(l.value(i));
    return out;
}

class CommandPalette : public ::testing::Test {
protected:
    void TearDown() override { setKernelServices(&SVCservices::runtime, SVCruntime{}); }
    void externals(int commands, int handlers)
    {
        SVCruntime s;
        s.countExternalEntries = [=](const char* kind) {
            return std::string(kind) == CMDLkindCommand ? commands : handlers;
        };
        s.assignExternalNumber = [this](const char* kind, int index, int16_t number) {
            assigned.push_back(std::string(kind) + ":" + std::to_string(index) + "=" + std::to_string(number));
        };
        setKernelServices(&SVCservices::runtime, s);
    }
    std::vector<std::string> assigned;
    std::string bytes = resourceOf(resource);
};

TEST_F(CommandPalette, WithoutExternalsTheFullListIsTheFirstListClosed)
{
    std::string_view r(bytes);
    commandlist full(false, &r);
    EXPECT_EQ(full.fromResource(), 9);
    EXPECT_EQ(full.size(), 9 + 8);
    EXPECT_EQ(valuesOf(full, 10), (std::vector<int16_t>{0, 100, -1, 5, 6, -2, 595, -1, -2, 0}));
    commandlist brief(true, &r);
    EXPECT_EQ(valuesOf(brief, 5), (std::vector<int16_t>{200, -1, 7, -2, 0}));
}

TEST_F(CommandPalette, ExternalCommandsAreNumberedFrom2001IntoTheLastGroup)
{
    externals(2, 3);
    std::string_view r(bytes);
    commandlist full(false, &r);
    EXPECT_EQ(full.size(), 9 + 2 + 3 + 8);
    EXPECT_EQ(valuesOf(full, 12), (std::vector<int16_t>{0, 100, -1, 5, 6, -2, 595, -1, 2001, 2002, -2, 0}));
    EXPECT_EQ(assigned, (std::vector<std::string>{"7CMD:0=2001", "7CMD:1=2002"}));
    assigned.clear();
    commandlist brief(true, &r);
    EXPECT_EQ(brief.size(), 5 + 8) << "the short list counts no externals";
    EXPECT_TRUE(assigned.empty());
}

TEST_F(CommandPalette, MissingOrUnusableResourcesAndFailedBlocksGiveEmptyLists)
{
    commandlist missing(false, nullptr);
    EXPECT_EQ(missing.size(), 0);
    for (const std::vector<int16_t>& bad : {std::vector<int16_t>{0, 100, -1, 5, -2, 0},  // no end
                                            std::vector<int16_t>{0, -42},                 // end too early
                                            std::vector<int16_t>{0, 100, -1, 5, -42}}) {  // no list end
        std::string b = resourceOf(bad);
        std::string_view r(b);
        EXPECT_EQ(commandlist(false, &r).size(), 0);
    }
    std::string odd = bytes + "x";  // a trailing odd byte is no value
    std::string_view r(odd);
    EXPECT_EQ(commandlist(true, &r).size(), 5 + 8);

    // The block of values cannot be made: the total is known but no value is there to read.
    std::string_view whole(bytes);
    MEMsetFailHook([](size_t n) { return n >= 30; });  // the values, not the handle record
    commandlist failed(false, &whole);
    MEMsetFailHook(nullptr);
    EXPECT_EQ(failed.size(), 0);
}

TEST_F(CommandPalette, AListOfACountIsZeroFilledAndItsFailureFatal)
{
    commandlist table(300);
    ASSERT_EQ(table.size(), 300);
    EXPECT_EQ(table.value(299), 0);
    *table.at(10) = 42;
    EXPECT_EQ(table.value(10), 42);
    table.release();
    EXPECT_EQ(table.size(), 0);

    // A block that cannot be made is fatal (in a child process: a fatal report ends it).
    EXPECT_DEATH(
        {
            MEMsetFailHook([](size_t n) { return n >= 200000; });
            commandlist none(100000);
        },
        "fatal error 1109");
}

}  // namespace
