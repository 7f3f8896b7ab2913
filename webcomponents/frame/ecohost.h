// webcomponents/frame/ecohost: the host services a web client component calls (ECO*), built in
// the component library over the call record and the host's callback tables.
//
// Answers to the describing messages travel as values the component appends to the call record
// (component-owned entries, freed when the host sends the free-parameters message); tables go as
// lists with one row per table row, texts from the library's own string table. The instance map
// keeps one instance per window for the life of the library. Nothing here throws: a host that
// lacks a service gives the neutral answer.
#pragma once

#include <cstdint>
#include <string>

#include "external/compapi.h"
#include "webcomponents/frame/klpwgui.h"

namespace klpw {

// A property table row.
struct ECOproperty {
    int32_t id;
    int32_t stringId;
    int32_t type;
    int32_t flags;
    int32_t unused;
    int32_t firstConstant;
    int32_t lastConstant;
};

struct ECOmethodEventParam {
    int32_t stringId;
    int32_t type;
    int32_t unused1;
    int32_t unused2;
};

// An event or method table row.
struct ECOmethodEvent {
    int32_t id;
    int32_t stringId;
    int32_t resultType;
    int32_t paramCount;
    const ECOmethodEventParam* params;
    int32_t unused1;
    int32_t unused2;
};

using ECOmodule = const void*;

// A date and time as the host's values carry it.
struct ECOdate {
    int16_t year = 0;  // 0 when absent
    uint8_t month = 0;  // 1 to 12
    uint8_t day = 0;    // 1 to 31
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
    uint8_t hasDate = 0, hasTime = 0, hasSeconds = 0, hasHundredths = 0;
};

// A host value, owned or borrowed.
class EXTfldval {
public:
    EXTfldval();                          // a new empty value, owned
    explicit EXTfldval(void* hostValue);  // a host value, borrowed
    ~EXTfldval();
    EXTfldval(const EXTfldval&) = delete;
    EXTfldval& operator=(const EXTfldval&) = delete;

    void* value() const { return value_; }
    void* release();  // gives up ownership

    int32_t getLong() const;
    void setLong(int32_t n);
    bool getBool() const;
    void setBool(bool b);
    std::string getChar() const;  // OS characters
    void setChar(const std::string& text);
    int32_t dataSize() const;
    std::string getBinary() const;
    void setData(int32_t type, const void* data, int32_t length, int32_t subtype);
    int32_t type() const;
    bool isEmpty() const;
    void setEmpty(int32_t type, int32_t subtype);
    bool getDate(ECOdate& date) const;
    void setDate(const ECOdate& date, int32_t subtype);
    // A list into the value (taken as a copy).
    void setList(void* listHandle);

private:
    void* value_ = nullptr;
    bool owned_ = false;
};

// A list of the host: made with typed columns, or read from a value (a copy).
class EXTqlist {
public:
    EXTqlist(const int32_t* types, int columns);
    explicit EXTqlist(const EXTfldval& value);
    ~EXTqlist();
    EXTqlist(const EXTqlist&) = delete;
    EXTqlist& operator=(const EXTqlist&) = delete;
    int32_t rowCount() const;
    int32_t addRow();
    void putLong(int32_t row, int column, int32_t n);
    void putText(int32_t row, int column, const std::string& text);
    int32_t getLong(int32_t row, int column) const;
    std::string getText(int32_t row, int column) const;
    void into(EXTfldval& value) const;

private:
    void* handle_ = nullptr;
};

// ---- the call ----
void ECOsetupCallbacks(intptr_t window, EXTCompInfo* info, void* unused);
EXTCompInfo* ECOcurrentRecord();

// ---- answers to the describing messages (their result is the procedure's answer) ----
int32_t ECOreturnCompInfo(ECOmodule module, EXTCompInfo* info, int32_t nameId, int32_t count);
int32_t ECOreturnCompID(ECOmodule module, EXTCompInfo* info, int32_t nameId, int32_t flags);
int32_t ECOreturnProperties(ECOmodule module, EXTCompInfo* info, const ECOproperty* rows, int32_t count);
int32_t ECOreturnMethodEvents(ECOmodule module, EXTCompInfo* info, const ECOmethodEvent* rows, int32_t count);
int32_t ECOreturnConstants(ECOmodule module, EXTCompInfo* info, int32_t first, int32_t last);
int32_t ECOreturnIcon(ECOmodule module, EXTCompInfo* info, int32_t bitmapId);
int32_t ECOsetCustomTabName(ECOmodule module, EXTCompInfo* info, int32_t stringId);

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
EXTParamInfo* ECOfindParamNum(EXTCompInfo* info, int n);
// Appends a returned value (taken over from the wrapper).
void ECOaddParam(EXTCompInfo* info, EXTfldval& value, int, int, int, int, int);
// Frees the entries the component appended (the host freed their values).
void ECOfreeOwnParams(EXTCompInfo* info);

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
intptr_t WNDdefWindowProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info);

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

// The string of the library's own table, empty when it has none.
std::string RESloadString(ECOmodule module, int32_t id);
// Shift (0) or Control (2) held down.
bool getkeystate(int key);

}  // namespace klpw
