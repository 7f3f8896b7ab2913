// methodindex: the sorted index of the method names of one item of a class, so that a method is
// found by name, or by the notation ids of a "$" name, without reading every method's name.
//
// Stored form: a key table (datafile/keytable.h) of kind 1 with 6-byte keys, the value of each
// entry the method index. Anything else read from a class record counts as an empty index and is
// rebuilt from the methods.
//
// Keys: a notation key (1, 0, first id, second id) for a "$" name whose parts are notation names
// (second id 0xFFFF for a bare name that ended in "()"); otherwise a text key, the first six
// bytes of the name upper-cased and padded with zeros. Text keys are shared by names that agree
// in six characters, so a lookup by name compares the full names of the entries whose key
// matches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/strings.h"
#include "datafile/keytable.h"

// The methods of an item, as the index reads them.
struct FMTmethodSource {
    std::function<int32_t()> count;
    // The name of method i (0-based); false when it has none.
    std::function<bool(int32_t index, strxxx& name)> name;
};

class methodindex {
public:
    static constexpr int keyLength = 6;
    static constexpr int entryLength = 10;

    methodindex() : table_(keyLength) { clear(); }
    // The index from its stored bytes (empty when they are not a sound index).
    void load(const std::string& stored);
    const std::string& stored() const { return table_.stored(); }
    int32_t count() const { return table_.count(); }
    void clear();

    // The key of a name (internal character set); notation keys when allowed. ids get the
    // notation ids found; parens whether a trailing "()" was removed.
    static void makeKey(const strxxx& name, bool allowNotation, unsigned char key[keyLength], int& first, int& second,
                        bool& parens, bool& notation);
    // Places the notation key of two ids (a second id of 0 stays 0) and a method index in the
    // table's probe entry.
    void setIdKey(int first, int second, int32_t method);
    void add(const strxxx& name, int32_t method);
    void remove(const strxxx& name, int32_t method);
    void rebuild(const FMTmethodSource& methods);

    // The method of a name (-1: none); with a second id the name searched is the name, the
    // separator and the second id's notation name. parens (when asked) tells that the method
    // found is stored with a trailing "()".
    int32_t findByName(const FMTmethodSource& methods, const strxxx& name, int secondId, bool* parens);
    int32_t findByIds(const FMTmethodSource& methods, int first, int second, bool* parens);

private:
    void ensure(const FMTmethodSource& methods);
    // The key and method of a name in the probe entry.
    void probeName(const strxxx& name, int32_t method);
    // The method of the first entry whose key is the probe's; -1 when none.
    int32_t probeMethod() const;

    dmkeytable table_;
};
