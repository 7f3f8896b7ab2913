// Bit sets: see bitset.h.
#include "core/bitset.h"

#include <algorithm>

#include "core/strings.h"

namespace {

constexpr int listEnd = -999;
constexpr int mostBits = 32767 * 32;

// Calls add(n) for every member the list form names.
template <class Add>
void walkList(std::initializer_list<int> values, Add add)
{
    int last = -1;
    for (int v : values) {
        if (v == listEnd)
            break;
        if (v >= 0) {
            add(v);
            last = v;
        } else if (last >= 0) {
            int end = std::min(-v, mostBits);
            for (int n = last + 1; n <= end; ++n)
                add(n);
            last = end;
        }
    }
}

}  // namespace

bitset::bitset(int words) : count_(int16_t(std::clamp(words, 0, 32767))), bits_(size_t(count_), 0) {}

bitset bitset::fromText(int words, const char* text)
{
    bitset b(words);
    for (; text && *text; ++text)
        b.set(static_cast<unsigned char>(*text));
    return b;
}

bitset bitset::fromString(int words, const strxxx& text)
{
    bitset b(words);
    for (int i = 0; i < text.length(); ++i)
        b.set(text.chars()[i]);
    return b;
}

bitset bitset::fromList(std::initializer_list<int> values)
{
    bitset b(8);
    walkList(values, [&](int n) { b.set(n); });
    return b;
}

uint32_t BITmaskFromList(std::initializer_list<int> values)
{
    uint32_t mask = 0;
    walkList(values, [&](int n) { mask |= 1u << (n % 32); });
    return mask;
}

bool bitset::test(int n) const { return n >= 0 && n / 32 < count_ && (bits_[size_t(n / 32)] >> (n % 32)) & 1; }

void bitset::set(int n)
{
    if (n >= 0 && n / 32 < count_)
        bits_[size_t(n / 32)] |= 1u << (n % 32);
}

void bitset::clear(int n)
{
    if (n >= 0 && n / 32 < count_)
        bits_[size_t(n / 32)] &= ~(1u << (n % 32));
}

void bitset::clearAll() { std::fill(bits_.begin(), bits_.end(), 0); }

bool bitset::isEmpty() const
{
    return std::all_of(bits_.begin(), bits_.end(), [](uint32_t w) { return w == 0; });
}

void bitset::unite(const bitset& other)
{
    for (int i = 0; i < std::min(count_, other.count_); ++i)
        bits_[size_t(i)] |= other.bits_[size_t(i)];
}

void bitset::subtract(const bitset& other)
{
    for (int i = 0; i < std::min(count_, other.count_); ++i)
        bits_[size_t(i)] &= ~other.bits_[size_t(i)];
}

void bitset::intersect(const bitset& other)
{
    for (int i = 0; i < std::min(count_, other.count_); ++i)
        bits_[size_t(i)] &= other.bits_[size_t(i)];
}

bool bitset::sameAs(const bitset& other) const
{
    for (int i = 0; i < std::min(count_, other.count_); ++i)
        if (bits_[size_t(i)] != other.bits_[size_t(i)])
            return false;
    return true;
}
