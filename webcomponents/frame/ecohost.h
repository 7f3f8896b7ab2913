// webcomponents/frame/ecohost: the host services a web client component calls (ECO*): the shared
// component support library (dams/compsupport) under the names the frame calls it by, and the
// services that the frame builds over its drawing and window operations.
//
// Answers to the describing messages travel as values the component appends to the call record
// (component-owned entries, freed when the host sends the free-parameters message); tables go as
// lists with one row per table row, texts from the library's own string table. The instance map
// keeps one instance per window for the life of the library. Nothing here throws: a host that
// lacks a service gives the neutral answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dams/compsupport/ecosupport.h"
#include "external/compapi.h"
#include "webcomponents/frame/klpwgui.h"

namespace klpw {

using ::ECOdate;
using ::ECOmethodEvent;
using ::ECOmethodEventParam;
using ::ECOmodule;
using ::ECOproperty;
using ::EXTfldval;
using ::EXTqlist;

using ::ECOfindParamNum;
using ::ECOreturnCompID;
using ::ECOreturnCompInfo;
using ::ECOreturnConstants;
using ::ECOreturnIcon;
using ::ECOreturnMethodEvents;
using ::ECOreturnProperties;
using ::ECOsetCustomTabName;
using ::RESloadString;

// ---- the call ----
// Keeps the record's tables for the support library and for the frame's drawing operations (the
// frame names no module: its third argument is always null).
void ECOsetupCallbacks(intptr_t window, EXTCompInfo* info, std::nullptr_t);
EXTCompInfo* ECOcurrentRecord();

// ---- instances, one per window ----
void ECOinsertObject(EXTCompInfo* info, intptr_t window, void* instance, intptr_t key);
void* ECOfindObject(EXTCompInfo* info, intptr_t window, intptr_t key);
void* ECOremoveObject(EXTCompInfo* info, intptr_t window, intptr_t key);
// A destruct that names no window of an instance comes from a host field that is going away
// after its window: every instance whose window has lost its procedure is freed.
void ECOremoveOrphans(EXTCompInfo* info);
// The instances' base, so that the orphans can be freed.
class ECOinstanceBase {
public:
    virtual ~ECOinstanceBase() = default;
};

// ---- parameters and results ----
// Appends a returned value (taken over from the wrapper).
inline void ECOaddParam(EXTCompInfo* info, EXTfldval& value, int, int, int, int, int)
{
    if (value.value())
        ::ECOaddParam(info, &value, 0, 0, value.type(), ECOparamReturned);
}
// Frees the entries the component appended (the host freed their values).
inline void ECOfreeOwnParams(EXTCompInfo* info) { ::ECOfreeParams(info); }
// The default handling of a message is the support library's WNDdefWindowProc.

// ---- the host's state ----
bool ECOsendEvent(intptr_t window, int32_t eventId, EXTfldval** params, int count, int32_t flag);
bool ECOisDesign(intptr_t window);
bool ECOisSetup(intptr_t window);
bool ECOisShowNumber(intptr_t window);
bool ECOisZARVOinTrueRuntime(intptr_t window);
void ECOdrawNumberEx(intptr_t window, HDC dc, int flag);
void ECOdrawNumber(intptr_t window, HDC dc);
void ECOdrawMultiKnobs(intptr_t window, HDC dc);
bool ECOgetToolTipRect(intptr_t window, qrect& r);
void ECOhideTooltip(intptr_t window);
void ECOgetFont(intptr_t window, qfnt& font, int16_t fontIndex, int16_t pointSize);
int16_t ECOgetFontIndex(intptr_t window, const EXTfldval& value);
bool ECOgetProperty(intptr_t window, int32_t propertyId, EXTfldval& value);
void* ECOgetApp(void* location);
void ECOinvalBackObj();
void ECOupdatePropInsp(intptr_t window, int flag);

// An icon of the application by id: size class in bits 28 to 30 of the id.
class EXTBMPref {
public:
    EXTBMPref(uint32_t iconId, int unused, void* library);
    ~EXTBMPref();
    EXTBMPref(const EXTBMPref&) = delete;
    EXTBMPref& operator=(const EXTBMPref&) = delete;
    bool exists() const;
    static int getBmpSize(uint32_t iconId);
    // The icon's rectangle for a size class, from (0, 0), inclusive.
    qrect getRect(int sizeClass) const;
    void draw(HDC dc, const qrect& r, int sizeClass, int mode, int flags, int64_t colour, int jst) const;

private:
    void* entry_ = nullptr;
};

// A cursor of the application by id.
class EXTCURref {
public:
    EXTCURref(uint32_t cursorId, int unused, void* library);
    ~EXTCURref();
    EXTCURref(const EXTCURref&) = delete;
    EXTCURref& operator=(const EXTCURref&) = delete;
    uint32_t handle() const;

private:
    void* entry_ = nullptr;
};

// Shift (0) or Control (2) held down.
bool getkeystate(int key);

}  // namespace klpw
