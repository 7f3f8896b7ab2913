// dmkeytable: a sorted table of fixed-size entries, each a key and a 32-bit value, held as the
// bytes it is stored as. The method name index of class items keeps one in every class record.
//
// Stored form (big-endian): 0 the entry count (32 bits), 4 the table's kind (16 bits), 6 two
// zero bytes, 8 the entries: the key, then the value (32 bits); in ascending order of their
// bytes compared unsigned, none twice. The table holds exactly 8 + (key length + 4) x count
// bytes; anything else taken as a stored table counts as an empty one.
//
// A probe entry beside the table is where a caller builds the entry it looks for, inserts or
// deletes.
#pragma once

#include <cstdint>
#include <string>

class dmkeytable {
public:
    static constexpr int headerLength = 8;

    explicit dmkeytable(int keyLength) : keyLength_(keyLength), probe_(size_t(keyLength + 4), '\0') {}

    // Empties the table and sets its kind.
    void clear(int kind);
    // The table from its stored bytes: false (and an empty table of the kind) when they are not a
    // sound table of that kind and key length.
    bool load(const std::string& stored, int kind);
    const std::string& stored() const { return data_; }
    int kind() const;
    int32_t count() const;
    int keyLength() const { return keyLength_; }
    int entryLength() const { return keyLength_ + 4; }

    // The probe entry: its key (key length bytes) and its value.
    unsigned char* probeKey() { return reinterpret_cast<unsigned char*>(probe_.data()); }
    void setProbeValue(int32_t value);

    // The first entry (0-based) whose key, or key and value, equals the probe's; -1 when none.
    int32_t find(bool withValue) const;
    // The first entry whose key is not below the probe's key (count() when none).
    int32_t lowerBound() const;
    // Inserts the probe entry where it sorts; an equal entry present already is left alone.
    void insert();
    // Deletes every entry equal to the probe (key and value).
    void removeEqual();
    // Entry i (0-based): its key bytes and its value.
    const unsigned char* entryKey(int32_t i) const;
    int32_t entryValue(int32_t i) const;
    // Adds delta to every value from first to last (inclusive).
    void addToValues(int32_t first, int32_t last, int32_t delta);

private:
    const unsigned char* entry(int32_t i) const;
    int compareKey(int32_t i) const;

    int keyLength_;
    std::string data_;
    std::string probe_;
};
