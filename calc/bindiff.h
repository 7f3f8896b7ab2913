// Binary differences: the bytes that turn an old binary value into a new one, and the patch that
// applies them; and the record patch, a list of column changes to a class record row.
//
// A difference is big-endian: the magic "BDIF", the new value's length, the new value's byte sum
// and the old value's byte sum (sums of unsigned bytes modulo 2^32), then records {old start,
// old end (inclusive), n, n new bytes} in increasing order of old position that never overlap.
// The old bytes between records are kept. Applying checks the old sum before and the new sum
// after, so a difference applied to another value, or a damaged one, is refused and never read
// or written past an end.
//
// Functions 85 and 160 build differences, 86 and 161 apply them (bindiff.cpp); they report
// through the thread's error variables and success flag and never stop the calculation.
#pragma once

#include <cstdint>
#include <vector>

class crb;
class qlist;

inline constexpr int BDIFFerrMissing = 808;
inline constexpr int BDIFFerrEmpty = 8061;
inline constexpr int BDIFFerrOldSum = 8062;
inline constexpr int BDIFFerrNewSum = 8063;
inline constexpr int BDIFFerrRecordValue = 8091;
inline constexpr int BDIFFerrRecordCode = 8092;
inline constexpr int BDIFFerrRecordMissing = 8093;
inline constexpr int BDIFFerrNoMagic = 8094;
inline constexpr int BDIFFerrNothing = 8095;
inline constexpr int BDIFFerrRecordList = 8096;
inline constexpr int BDIFFerrRecordVersion = 8097;

// The difference from old to new with a minimum match length (0 means 64); 0 or an error
// (8061 for an empty value, 8095 when the values are equal).
int BDIFFbuild(const uint8_t* newData, int32_t newLength, const uint8_t* oldData, int32_t oldLength, int minimum,
               std::vector<uint8_t>& out);
// The new value rebuilt from old and a difference; 0 or an error (8061, 8062, 8063, 8094, 8095).
int BDIFFapply(const uint8_t* patch, int32_t patchLength, const uint8_t* oldData, int32_t oldLength,
               std::vector<uint8_t>& out);
// A record patch applied to a class record row: result is a new row (owned by the caller) when
// something changed, else null. Answers the error to report: 0, the first error met (8091 to
// 8097), or 8095 when nothing changed and nothing went wrong.
int BDIFFapplyRecordPatch(qlist& patch, crb& old, crb*& result);
