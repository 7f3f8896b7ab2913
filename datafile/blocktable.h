// DMblockTable: a table from 32-bit block keys to small values, kept flat (open addressing with
// linear probing, and deletion by shifting back the entries that follow), so that a lookup is
// one probe of contiguous memory. The key 0xFFFFFFFF marks an empty place and is never a key.
#pragma once

#include <cstdint>
#include <vector>

template <class Value>
class DMblockTable {
public:
    static constexpr uint32_t none = 0xFFFFFFFFu;

    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    void clear()
    {
        places_.clear();
        count_ = 0;
    }

    Value* find(uint32_t key)
    {
        if (places_.empty())
            return nullptr;
        for (size_t i = home(key);; i = next(i)) {
            if (places_[i].key == key)
                return &places_[i].value;
            if (places_[i].key == none)
                return nullptr;
        }
    }
    const Value* find(uint32_t key) const { return const_cast<DMblockTable*>(this)->find(key); }

    // The value of a key, put in (default) when missing.
    Value& operator[](uint32_t key)
    {
        if ((count_ + 1) * 4 > places_.size() * 3)
            grow();
        size_t i = home(key);
        for (; places_[i].key != none; i = next(i))
            if (places_[i].key == key)
                return places_[i].value;
        places_[i].key = key;
        places_[i].value = Value{};
        ++count_;
        return places_[i].value;
    }

    void erase(uint32_t key)
    {
        if (places_.empty())
            return;
        size_t i = home(key);
        for (; places_[i].key != key; i = next(i))
            if (places_[i].key == none)
                return;
        // The entries after the gap move back when their home does not lie between.
        for (size_t j = next(i);; j = next(j)) {
            if (places_[j].key == none)
                break;
            size_t h = home(places_[j].key);
            bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
            if (!stays) {
                places_[i] = places_[j];
                i = j;
            }
        }
        places_[i].key = none;
        --count_;
    }

    template <class Visit>
    void forEach(Visit visit) const
    {
        for (const place& p : places_)
            if (p.key != none)
                visit(p.key, p.value);
    }

private:
    struct place {
        uint32_t key = none;
        Value value{};
    };

    size_t home(uint32_t key) const { return (key * 2654435761u >> 7) & (places_.size() - 1); }
    size_t next(size_t i) const { return (i + 1) & (places_.size() - 1); }
    void grow()
    {
        std::vector<place> old;
        old.swap(places_);
        places_.resize(old.empty() ? 64 : old.size() * 2);
        count_ = 0;
        for (const place& p : old)
            if (p.key != none)
                (*this)[p.key] = p.value;
    }

    std::vector<place> places_;
    size_t count_ = 0;
};
