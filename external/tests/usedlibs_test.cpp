// The component libraries a library uses: the stored form of the list, and activation of the
// libraries it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "external/compscan.h"
#include "external/compstore.h"
#include "external/compusedlibs.h"
#include "external/tests/compfixture.h"

namespace {

str80 named(const char* s) { return str80(s, STRtagInternal); }

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class UsedLibraries : public ComponentTest {};

}  // namespace

TEST_F(UsedLibraries, TheStoredFormIsACountAndCountedNames)
{
    extcompliblist list;
    list.activateOnAdd = false;
    EXPECT_EQ(bytesOf(EXTCOMPpackUsedList(list)), (std::vector<uint8_t>{0, 0, 0, 0}));
    list.add(named("ABCDE"));
    list.add(named("GAUGES7"));
    const std::string packed = EXTCOMPpackUsedList(list);
    ASSERT_EQ(packed.size(), 18u);
    EXPECT_EQ(bytesOf(packed.substr(0, 5)), (std::vector<uint8_t>{0, 0, 0, 2, 5}));
    EXPECT_EQ(packed.substr(5, 5), "ABCDE");
    EXPECT_EQ(uint8_t(packed[10]), 7);
    EXPECT_EQ(packed.substr(11), "GAUGES7");

    extcompliblist back;
    back.activateOnAdd = false;
    ASSERT_TRUE(EXTCOMPunpackUsedList(back, nullptr, reinterpret_cast<const uint8_t*>(packed.data()),
                                      int32_t(packed.size())));
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_NE(back.find(named("GAUGES7")), nullptr);
}

TEST_F(UsedLibraries, ShortOrOverpromisingDataKeepsWhatItHolds)
{
    extcompliblist list;
    list.activateOnAdd = false;
    const uint8_t three[] = {0, 0, 0};
    EXPECT_FALSE(EXTCOMPunpackUsedList(list, nullptr, three, 3));
    EXPECT_TRUE(list.entries.empty());
    // Five names promised, one and a half given: the whole one is kept.
    const uint8_t over[] = {0, 0, 0, 5, 3, 'O', 'N', 'E', 9, 'T', 'W'};
    EXPECT_TRUE(EXTCOMPunpackUsedList(list, nullptr, over, int32_t(sizeof over)));
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(EXTTtextOf(list.entries[0].name), "ONE");
}

TEST_F(UsedLibraries, NamesAreKeptTwiceAndRemovedFirstFirst)
{
    extcompliblist list;
    list.activateOnAdd = false;
    list.add(named("A"));
    list.add(named("B"));
    list.add(named("A"));
    list.remove(named("A"));
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(EXTTtextOf(list.entries[0].name), "B");
    EXPECT_EQ(EXTTtextOf(list.entries[1].name), "A");
}

// A name the store has activates that library when it is read; a name it lacks is kept without
// activating anything, and so is one whose library is active already.
TEST_F(UsedLibraries, ReadingANameActivatesOnlyAnInactiveLibraryOfTheStore)
{
    install("tcgauge");
    EXTCOMPdestroyStore();
    EXTCOMPcreateStore();
    EXTCOMPloadAll(EXTCOMPstore());
    extcomplib* gauges = EXTCOMPfindLibrary(named("GAUGES"), true, false, false);
    ASSERT_NE(gauges, nullptr);
    ASSERT_EQ(gauges->flags & ECOflagActive, 0);
    const uint8_t data[] = {0, 0, 0, 2, 6, 'G', 'A', 'U', 'G', 'E', 'S', 4, 'N', 'O', 'N', 'E'};
    extcompliblist list;
    EXPECT_TRUE(EXTCOMPunpackUsedList(list, nullptr, data, int32_t(sizeof data)));
    EXPECT_EQ(list.entries.size(), 2u);
    EXPECT_TRUE(list.changed);
    EXPECT_NE(gauges->flags & ECOflagActive, 0);
    EXPECT_EQ(gauges->flags & ECOflagLoaded, 0) << "the load taken to read its tables is given back";
    extcompliblist again;
    EXPECT_TRUE(EXTCOMPunpackUsedList(again, nullptr, data, int32_t(sizeof data)));
    EXPECT_FALSE(again.changed);
    takeLog();
}
