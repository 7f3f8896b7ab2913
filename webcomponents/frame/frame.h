// webcomponents/frame/frame: what every web client component library shares: the library entry
// and its module handle, the seven default fonts, the skeleton of the component procedure and the
// instance record's base.
//
// A library describes its one component with a FRAMEcomponent (string ids, tables, how to make an
// instance) and exports a procedure that hands every call to FRAMEprocedure. The frame answers the
// protocol messages every component answers alike; property messages go to the window's instance;
// every other message goes first to the instance, then to the library's own handler, then to the
// host's default processing. No exception leaves FRAMEprocedure: a fault answers 0.
#pragma once

#include <cstdint>

#include "webcomponents/frame/ecohost.h"
#include "webcomponents/frame/framenums.h"

#define FRAMEexport extern "C" __attribute__((visibility("default")))

namespace klpw {

// The instance record of one component window; its first field is the window.
class FRAMEinstance : public ECOinstanceBase {
public:
    explicit FRAMEinstance(intptr_t window) : window(window) {}
    // Property messages for the id of the record's first parameter; the answer of each.
    virtual int32_t setProperty(EXTCompInfo* info, int32_t id, EXTfldval& value) = 0;
    virtual int32_t getProperty(EXTCompInfo* info, int32_t id) = 0;
    virtual int32_t canAssign(int32_t id) = 0;
    // Any other message; false leaves it to the library handler and then default processing.
    virtual bool message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info, int32_t& answer) = 0;

    HWIN hwnd() const { return HWIN(window); }
    // Invalidate and update the window when the instance is set up.
    void repaintIfSetup() const;
    // Hands a value back as the answer to get-property.
    static void returnLong(EXTCompInfo* info, int32_t n);
    static void returnBool(EXTCompInfo* info, bool b);
    static void returnText(EXTCompInfo* info, const std::string& text);
    static void returnEmpty(EXTCompInfo* info);

    const intptr_t window;
};

struct FRAMEcomponent {
    int32_t componentNameId = ECOstrShortName;  // 2001; 2000 for a library without a short name
    int32_t componentFlags = ECOcompFlagsWindow;
    int32_t groupNameId = 2010;
    int32_t version = 0;  // the answer to get-version
    const ECOproperty* properties = nullptr;
    int32_t propertyCount = 0;
    const ECOmethodEvent* events = nullptr;
    int32_t eventCount = 0;
    const ECOmethodEvent* methods = nullptr;
    int32_t methodCount = 0;
    int32_t constantFirst = 0, constantLast = -1;  // own constants, none when last < first
    bool registerWithWParam = false;  // construct registers the instance under wParam
    int32_t ownTabNameId = 0;         // get-property-tab-name, none when 0
    FRAMEinstance* (*make)(EXTCompInfo* info, intptr_t window, intptr_t wParam) = nullptr;
    // Library-level messages (no instance needed); false leaves the message to default handling.
    bool (*library)(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info,
                     int32_t& answer) = nullptr;
};

int32_t FRAMEprocedure(const FRAMEcomponent& desc, intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                       EXTCompInfo* info) noexcept;

// The library entry: the module handle of the first attach is kept; the answer is always 1.
int FRAMElibraryEntry(ECOmodule module, int reason);
ECOmodule FRAMEmodule();
// Default font n (1 to 7), built on first use.
const qfnt& FRAMEdefaultFont(int n);

// The parameter 1 value of a record (null without one).
void* FRAMEparam1(EXTCompInfo* info);
// The id a property message addresses: its first parameter entry's, 0 without one.
int32_t FRAMEpropertyId(const EXTCompInfo* info);

}  // namespace klpw
