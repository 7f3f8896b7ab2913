// The read-only questions asked of a data file's directory: its file class table and its index
// table, positioned through their internal indexes (16387 file classes by number, 16388 by name,
// 16385 indexes by number, 16386 indexes by file class). Each works inside the transaction given.
#pragma once

#include <cstdint>

#include "core/strings.h"

class dmdatafile;
class dmfileclass;
class dmtrans;

// The next file class in name order: number 0 gives the first; at the end (or when the number
// has no row) number becomes 0 and the answer is false.
bool DIRnextFileClass(dmtrans& t, dmdatafile& file, int32_t& number);

struct DIRclassInfo {
    str255 name;
    int32_t columns = 0;
    uint32_t records = 0;
    uint32_t averageSize = 0;
    uint32_t longestSize = 0;
    int32_t blocks = 0;  // data blocks, the lock block and the index blocks; -1 when not known
    bool system = false;
    bool uniqueLocks = false;
};
// The description of a file class: 0, or the error of finding its row.
int DIRfileClassInfo(dmtrans& t, dmdatafile& file, int32_t number, DIRclassInfo& out);
// The system flag of a file class's row; false when there is no row.
bool DIRfileClassFlag(dmtrans& t, dmdatafile& file, int32_t number);
// The file class object of a number, made when not open; null when there is none.
dmfileclass* DIRfileClassObject(dmtrans& t, dmdatafile& file, int32_t number);
// The name of a file class, or an empty text.
void DIRfileClassName(dmtrans& t, dmdatafile& file, int32_t number, strxxx& out);
// The file class of a name (found without regard to case): its number, or 0 and false.
bool DIRfindFileClass(dmtrans& t, dmdatafile& file, const strxxx& name, int32_t& number);
// The description of an index: its parts' names in brackets, "(NAME,ID)"; 0 or the error of
// finding its row (the text then stays empty).
int DIRindexText(dmtrans& t, dmdatafile& file, int32_t index, strxxx& out);
