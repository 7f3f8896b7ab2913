// Block addresses in both encodings and the names of segment files.
#include <gtest/gtest.h>

#include "datafile/blockaddr.h"
#include "datafile/datafile.h"
#include "datafile/tests/support.h"

namespace {

struct addressCase {
    bool mode1;
    dmblockaddr address;
    unsigned char bytes[4];
};

TEST(Addresses, EncodeAndDecodeInBothModes)
{
    const addressCase cases[] = {
        {true, {2, 509, 5}, {0x00, 0x05, 0xFE, 0x82}},
        {false, {2, 509, 5}, {0x05, 0x00, 0xFD, 0x05}},
        {true, {15, 511, 0x7FFFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {false, {15, 511, 0x7FFFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {true, {1, 0, 0x12345}, {0x23, 0x45, 0x00, 0x11}},
        {false, {1, 0, 0x12345}, {0x45, 0x23, 0x00, 0x22}},
        {true, {}, {0, 0, 0, 0}},
        {false, {}, {0, 0, 0, 0}},
    };
    for (const addressCase& c : cases) {
        unsigned char out[4];
        DMencodeAddress(c.mode1, c.address, out);
        EXPECT_EQ(hex(out, 4), hex(c.bytes, 4)) << "mode " << c.mode1 << " block " << c.address.block;
        dmblockaddr back = DMdecodeAddress(c.mode1, c.bytes);
        EXPECT_TRUE(back == c.address) << "mode " << c.mode1 << " block " << c.address.block;
    }
    EXPECT_FALSE(DMdecodeAddress(true, cases[6].bytes).isSet()) << "four zero bytes are no address";
}

struct nameCase {
    const char* segment1;
    int segment;
    int pass;
    const char* expected;  // null: the pass does not apply
};

TEST(SegmentNames, DigitReplacedOrEndingAppended)
{
    const nameCase cases[] = {
        {"/data/SALES.DF1", 2, 0, "/data/SALES.DF2"},
        {"/data/SALES.DF1", 9, 0, "/data/SALES.DF9"},
        {"/data/SALES.DF1", 10, 0, "/data/SALES.DF0"},
        {"/data/SALES.DF1", 11, 0, "/data/SALES.DFB"},
        {"/data/SALES.DF1", 15, 0, "/data/SALES.DFF"},
        {"/data/SALES.OD1", 3, 0, "/data/SALES.OD3"},
        {"/data/sales.dd1", 2, 0, "/data/sales.dd2"},
        {"/data/A.OD1.DF1", 2, 0, "/data/A.OD1.DF2"},  // .DF1 is looked for first
        {"/data/SALES.DF1", 2, 1, nullptr},            // a name with its ending has one pass
        {"/data/SALES", 2, 0, nullptr},
        {"/data/SALES", 2, 1, "/data/SALES.DF2"},
        {"/data/SALES", 2, 2, "/data/SALES.OD2"},
        {"/data/SALES", 2, 3, "/data/SALES.DD2"},
        {"/data/SALES", 12, 1, "/data/SALES.DFC"},
    };
    for (const nameCase& c : cases) {
        str255 out;
        bool applies = DMsegmentName(osText(c.segment1), c.segment, c.pass, out);
        EXPECT_EQ(applies, c.expected != nullptr) << c.segment1 << " " << c.segment << " pass " << c.pass;
        if (c.expected && applies) {
            EXPECT_EQ(textOf(out), c.expected);
        }
    }
}

}  // namespace
