// The table of kept record bytes by place that a join's inner step looks in at every fetch.
#include <gtest/gtest.h>

#include <map>

#include "datafile/keptplaces.h"

TEST(KeptPlaces, FindsWhatWasPutAndNothingElse)
{
    dmkeptplaces k;
    EXPECT_EQ(k.find(7), 0u);
    EXPECT_EQ(k.find(0), 0u);
    k.put(7, 11);
    k.put(0, 99);  // no record: never kept
    EXPECT_EQ(k.find(7), 11u);
    EXPECT_EQ(k.find(0), 0u);
    EXPECT_EQ(k.find(8), 0u);
    EXPECT_EQ(k.size(), 1u);
    k.put(7, 12);  // read again: the newer bytes
    EXPECT_EQ(k.find(7), 12u);
    EXPECT_EQ(k.size(), 1u);
    k.clear();
    EXPECT_EQ(k.find(7), 0u);
    EXPECT_EQ(k.size(), 0u);
    k.put(7, 3);
    EXPECT_EQ(k.find(7), 3u);
}

// Places that differ in their block only, in their slot only, and spread ones, through several
// growths of the table, checked against a plain map after each put.
TEST(KeptPlaces, AgreesWithAMapThroughGrowth)
{
    for (uint32_t stride : {1u, 256u, 65536u, 2654435761u}) {
        dmkeptplaces k;
        std::map<uint32_t, uint32_t> want;
        for (uint32_t i = 1; i <= 5000; ++i) {
            const uint32_t place = i * stride;
            if (!place)
                continue;
            k.put(place, i);
            want[place] = i;
            if (i % 7 == 0) {  // some read again
                const uint32_t earlier = (i / 2) * stride;
                if (earlier) {
                    k.put(earlier, i + 100000);
                    want[earlier] = i + 100000;
                }
            }
        }
        ASSERT_EQ(k.size(), want.size()) << "stride " << stride;
        for (const auto& [place, at] : want)
            ASSERT_EQ(k.find(place), at) << "stride " << stride << " place " << place;
        for (uint32_t i = 5001; i < 5100; ++i)
            EXPECT_EQ(k.find(i * stride), 0u) << "stride " << stride;
    }
}
