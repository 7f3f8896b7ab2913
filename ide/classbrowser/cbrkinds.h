// ide/classbrowser/cbrkinds: the class kinds as the class browser knows them: their names and the order of
// those names, their filter bits and icons, the kind filter's test, the icon word's state, and
// which libraries count as deploy libraries.
//
// The kind table is built once, the first time it is asked for, and lives for the whole run.
#pragma once

#include <cstdint>
#include <string>

#include "library/classref.h"

class strxxx;
class tqappfile;

// The filter bits a mask may carry besides the kinds': bit 0 decides alone for classes with
// class flag 0x800 while the library option flag is on; bit 28 is set in every stored filter.
inline constexpr uint32_t CBRfilterFlagged = 0x1;
inline constexpr uint32_t CBRfilterCurrent = 0x10000000;
inline constexpr uint32_t CBRfilterKind12 = 0x1000;
inline constexpr uint32_t CBRfilterEverything = 0xFFFFFFFE;  // every bit but 0
inline constexpr int32_t CBRclassFlagFlagged = 0x800;
inline constexpr int32_t CBRclassFlagLocked = 0x1;
inline constexpr int32_t CBRclassFlagCheckedOut = 0x20;
// The library's settings record, listed as a pseudo-class of kind 13.
inline constexpr int32_t CBRsettingsClass = 256;
inline constexpr int CBRkindCount = 34;

// The filter bit number of a kind (1 to 16), 0 for a kind the browser does not know.
int CBRkindBit(int kind);
// The mask with only that bit (0 for an unknown kind).
uint32_t CBRkindMask(int kind);
// The icon of a kind, or of a subclass of it where the kind has one (else the kind's icon).
int32_t CBRkindIcon(int kind, bool subclass);
// A kind's name: the part of its text before "$", in lower case; empty for an unknown kind.
void CBRkindName(int kind, strxxx& out);
std::string CBRkindNameText(int kind);

// The kinds ordered by name (0 where unused) and the sort key of a kind: the kind in the low 16
// bits and its name's position (from 1) in the high 16 bits; other kinds are their own key.
void CBRbuildKindTable();
int CBRorderedKind(int index);  // index 0 to 33
int32_t CBRkindSortKey(int kind);

// Whether a class of the kind passes the mask: with the library option flag on, a class whose
// flags have 0x800 answers bit 0 alone; otherwise the kind's bit. The settings pseudo-class
// counts as kind 13.
bool CBRpassesFilter(uint32_t mask, int kind, const CLASSREF& cls);
// The state of a class's icon: 1 locked, 2 checked out, 0 none (the settings record: 0).
int CBRiconState(tqappfile* library, int32_t number);
// The icon word: icon in bits 0-15, state in bits 16-18.
inline int32_t CBRiconWord(int32_t icon, int state) { return (icon & 0xFFFF) | (int32_t(state & 7) << 16); }

// A library is a deploy library only while the library option flag is on, when its file name
// with "." before it contains text 458, both in upper case.
bool CBRisDeployLibrary(tqappfile* library);
// Whether a class is held by version control: its library is under version control (library
// setting 40 names one) and the class is not checked out.
bool CBRheldByVersionControl(tqappfile* library, int32_t number);
// Kinds whose classes may have subclasses, and the basic kinds (no methods).
bool CBRtakesSubclasses(int kind);
bool CBRisBasicKind(int kind);
