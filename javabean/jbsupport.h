// javabean/jbsupport: the JavaBeans component's side of the host's callback tables: the shared
// component support library (dams/compsupport), under the names the component calls it by, and
// the component's own returned values, pictures and texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dams/compsupport/ecosupport.h"
#include "external/compapi.h"

// The tables as the component names them.
enum : int {
    ECOgeneral = ECOtabGeneral,
    ECOwnd = ECOtabWnd,
    ECOvalue = ECOtabValue,
    ECOlist = ECOtabList,
    ECOfile = ECOtabFile,
    ECOwindowExt = ECOtabWindowExt,
    ECOgdi = ECOtabGdi,
    ECOprint = ECOtabPrint,
};

// Appends an entry owned by the component holding value (which passes to the entry).
inline void ECOaddParam(EXTCompInfo* info, int32_t memberId, int32_t type, int number, void* value)
{
    EXTfldval held(value);
    ECOaddParam(info, value ? &held : nullptr, memberId, 0, type, uint8_t(number));
}
// Frees the entries the component added, and their values when they still hold them.
inline void ECOfreeOwnParams(EXTCompInfo* info) { ECOfreeParams(info); }
inline uint32_t ECOsetCursorType(uint32_t type) { return ECOsetCursor(type); }

// Returned values: number 0 unless given.
void ECOreturnLong(EXTCompInfo* info, int32_t n, int number = ECOparamReturned);
void ECOreturnText(EXTCompInfo* info, const std::string& text);
void ECOreturnList(EXTCompInfo* info, EXTqlist& list, int number = ECOparamReturned);
void ECOreturnValue(EXTCompInfo* info, EXTfldval& value, int number = ECOparamReturned);

// The component's two pictures, drawn in code: 1 the library's picture, 2 a bean's default icon.
// A new host bitmap each time (the caller owns it), 0 when the host cannot make one.
intptr_t ECOloadBitmap(int id);

// The component's own texts (its string table), "" for a missing number.
std::string JBtext(int id);
// A text with its "$" replaced by what.
std::string JBtextWith(int id, const std::string& what);
