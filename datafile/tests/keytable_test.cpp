// The sorted key table: its stored bytes, ordering, look-ups, deletion and the shifting of values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/keytable.h"

namespace {

// Fills a small sorted table of fixed-length keys, each with a 32-bit value, and compares its
// contents and stored bytes with literal expectations. An entry is set up in the table's own probe
// area, and the next insert, find, lowerBound or removeEqual works on what lies there. So the
// order is probe first, then the operation.
void probe(dmkeytable& t, const std::string& key, int32_t value)
{
    std::string k = key;
    // The probe area is exactly keyLength bytes, so a short key is padded with zero bytes: "b" in
    // a table of 3 becomes b, 0, 0.
    k.resize(size_t(t.keyLength()), '\0');
    std::copy(k.begin(), k.end(), t.probeKey());
    t.setProbeValue(value);
}

std::vector<std::pair<std::string, int32_t>> entries(const dmkeytable& t)
{
    std::vector<std::pair<std::string, int32_t>> out;
    for (int32_t i = 0; i < t.count(); ++i) {
        std::string k(reinterpret_cast<const char*>(t.entryKey(i)), size_t(t.keyLength()));
        // Cuts the padding off again; a key that fills its whole length has no zero byte and is
        // kept entire.
        out.emplace_back(k.substr(0, k.find('\0')), t.entryValue(i));
    }
    return out;
}

TEST(KeyTable, EntriesAreKeptInByteOrderOnceEachInTheirStoredForm)
{
    dmkeytable t(3);
    t.clear(7);
    for (auto [k, v] : std::vector<std::pair<std::string, int32_t>>{{"b", 2}, {"a", 9}, {"b", 1}, {"a", 9}, {"\xC0", 0}})
        probe(t, k, v), t.insert();
    EXPECT_EQ(entries(t), (std::vector<std::pair<std::string, int32_t>>{{"a", 9}, {"b", 1}, {"b", 2}, {"\xC0", 0}}))
        << "an equal entry goes in once; bytes above 127 sort last";
    const std::string& s = t.stored();
    ASSERT_EQ(s.size(), 8u + 4u * 7u);
    EXPECT_EQ(s.substr(0, 8), std::string("\0\0\0\x04\0\x07\0\0", 8)) << "count and kind, big-endian";
    // Key "a" padded to 3 bytes, then the value 9 in 4 bytes, high byte first: 7 bytes an entry.
    EXPECT_EQ(s.substr(8, 7), std::string("a\0\0\0\0\0\x09", 7));

    dmkeytable again(3);
    EXPECT_TRUE(again.load(s, 7));
    EXPECT_EQ(again.stored(), s);
    EXPECT_FALSE(again.load(s, 1)) << "another kind";
    // A refused load leaves the table empty, not with the entries it held before.
    EXPECT_EQ(again.count(), 0);
    std::string unordered = s;
    // Bytes 8 and 15 start the first two entries, so this swap puts "b" before "a".
    std::swap(unordered[8], unordered[15]);
    EXPECT_FALSE(again.load(unordered, 7));
    EXPECT_FALSE(again.load(s.substr(0, s.size() - 1), 7)) << "a cut entry";
}

TEST(KeyTable, FindingDeletingAndShiftingValues)
{
    dmkeytable t(2);
    t.clear(1);
    for (auto [k, v] : std::vector<std::pair<std::string, int32_t>>{{"k", 3}, {"k", 5}, {"m", 4}, {"z", 9}})
        probe(t, k, v), t.insert();
    probe(t, "k", 5);
    EXPECT_EQ(t.find(false), 0) << "by key: the first entry of the key";
    EXPECT_EQ(t.find(true), 1) << "by key and value";
    probe(t, "q", 0);
    EXPECT_EQ(t.find(false), -1);
    // "q" is absent; its place would be after "m" (2) and before "z" (3).
    EXPECT_EQ(t.lowerBound(), 3);

    // Shifting values 3 to 4 up by 2 moves "k" 3 onto "k" 5: the table stays ordered, once each.
    t.addToValues(3, 4, 2);
    EXPECT_EQ(entries(t), (std::vector<std::pair<std::string, int32_t>>{{"k", 5}, {"m", 6}, {"z", 9}}));
    t.addToValues(9, 9, -10);
    EXPECT_EQ(entries(t).back(), (std::pair<std::string, int32_t>{"z", -1}));

    probe(t, "m", 6);
    t.removeEqual();
    // No entry "m" 7 exists, so this removal must change nothing.
    probe(t, "m", 7);
    t.removeEqual();
    EXPECT_EQ(entries(t), (std::vector<std::pair<std::string, int32_t>>{{"k", 5}, {"z", -1}}));
    EXPECT_EQ(t.kind(), 1);
}

}  // namespace
