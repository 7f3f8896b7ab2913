// Bit sets: a word count followed by that many 32-bit words; bit n lives in word n / 32 at bit
// n mod 32. Members outside the set test false and are never written. Operations between two sets
// work over the shorter word count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class strxxx;

class bitset {
public:
    explicit bitset(int words);
    static bitset bitset256() { return bitset(8); }
    static bitset bitset512() { return bitset(16); }
    // Every byte of the text is a member.
    static bitset fromText(int words, const char* text);
    static bitset fromString(int words, const strxxx& text);
    // A 256-bit set from a list: a value >= 0 is a member; -k after a member m adds m to k;
    // -999 ends the list.
    static bitset fromList(std::initializer_list<int> values);

    int16_t words() const { return count_; }
    uint32_t word(int i) const { return i >= 0 && i < count_ ? bits_[size_t(i)] : 0; }
    bool test(int n) const;
    void set(int n);
    void clear(int n);
    void clearAll();
    bool isEmpty() const;
    void unite(const bitset& other);
    void subtract(const bitset& other);
    void intersect(const bitset& other);
    bool sameAs(const bitset& other) const;

private:
    int16_t count_;
    std::vector<uint32_t> bits_;
};

// The list form into one word, members taken modulo 32.
uint32_t BITmaskFromList(std::initializer_list<int> values);
