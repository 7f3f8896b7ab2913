// Class records: a record buffer whose columns are a class's numbered slots, kept packed in
// column 11 of the class table. Helpers to make, pack, unpack and read them, and the loading
// and storing of a library's class records (tqappfile::loadClassRecord, storeClassRecord).
#pragma once

#include <cstdint>
#include <string>

#include "core/strings.h"

class crb;
class dmtrans;
class tqappfile;

// A new class record for a kind: the format layer's when it is there, else one with slot 1 the
// kind and slot 2 the current format version. Null with the error.
crb* LIBnewClassRecord(int kind, int& error);
// The packed bytes of a record, and a record from packed bytes (null with 1109 when it cannot be
// had; damaged bytes are cut where they stop making sense, never read past).
void LIBpackRecord(crb& record, std::string& out);
crb* LIBunpackRecord(const unsigned char* bytes, int32_t length, int& error);
// A binary slot of exactly length bytes (false when it has another length), and setting one.
bool LIBreadSlotBytes(crb& record, int slot, unsigned char* out, int32_t length);
void LIBwriteSlotBytes(crb& record, int slot, const unsigned char* bytes, int32_t length);
// Swaps the byte order of a system table's header in slot 10 (16-bit fields at 2, 4 and 6,
// 32-bit fields at 8 to 20) when it is at least 24 bytes and its first byte has bit 0x40.
void LIBswapSystemHeader(crb& record);

// Inserts the row of a new class: name, kind, created and changed now, the record, flags 0 and
// their check value. number 0 lets the class table's sequence choose (out: the number).
int LIBinsertClassRow(tqappfile& library, dmtrans& t, const strxxx& name, int kind, int32_t& number, crb& record);

// Whether two paths name the same file (without regard to case), and renaming a file.
bool LIBsamePath(const strxxx& a, const strxxx& b);
int LIBrenameFile(const strxxx& from, const strxxx& to);
