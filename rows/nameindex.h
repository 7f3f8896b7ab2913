// RECDEFnameIndex: the name index of a record definition, which finds a column by its name.
//
// It is a sorted key array (keyarr.h) over the definition's own block: each entry is the key
// image of a column name (its first six characters in the internal set, upper-cased, padded with
// zeros) followed by the column number. Names that share an image lie next to each other in
// number order, so a lookup walks the entries of the image and compares each column's full name.
#pragma once

#include "rows/keyarr.h"

class recdef;
class strxxx;

inline constexpr int RECDEFnameKeyLength = 6;
inline constexpr int RECDEFnameIndexKind = 1;

class RECDEFnameIndex : public keyarr {
public:
    // An accessor over the definition's name index block (made empty when missing or malformed).
    explicit RECDEFnameIndex(recdef& def);

    // True with the number of the first column whose full name equals the name (without regard
    // to case when asked); false with number 0 when no column has it.
    bool find(const strxxx& name, int& number, bool ignoreCase);
    // Adds (removes) the entry of a name and column number; an empty name has none.
    void add(const strxxx& name, int number);
    void remove(const strxxx& name, int number);

private:
    recdef& def_;
};
