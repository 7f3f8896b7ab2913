// The component library frame: see frame.h.
#include "webcomponents/frame/frame.h"

#include <cstring>

namespace klpw {

namespace {

ECOmodule moduleHandle = nullptr;

// Every library attaches itself once loaded; its module is its own resource bundle.
extern "C" const unsigned char zv_resource_bundle[];
__attribute__((constructor)) void attach() { FRAMElibraryEntry(zv_resource_bundle, 1); }

struct fontFace {
    const char* face;
    uint8_t size;
    uint8_t pitchAndFamily;
};
const fontFace fontFaces[7] = {{"System", 10, 0x22},      {"System", 9, 0x01},       {"MS Shell Dlg", 8, 0x22},
                               {"Small Fonts", 7, 0x22}, {"MS Shell Dlg", 6, 0x22}, {"MS Shell Dlg", 8, 0x22},
                               {"MS Shell Dlg", 8, 0x22}};

// One description: the point size, a zero byte, the pitch and family, the face's index in the
// host's font table, no style.
qfnt buildFont(const fontFace& s)
{
    qfnt f;
    f.size = s.size;
    f.extra = 0;
    f.pitchAndFamily = s.pitchAndFamily;
    GDIsetFontName(f, s.face, uint16_t(std::strlen(s.face)));
    f.style = 0;
    return f;
}

// Instances are kept as their base, so that the frame can free any of them.
FRAMEinstance* instanceOf(void* kept) { return static_cast<FRAMEinstance*>(static_cast<ECOinstanceBase*>(kept)); }

int32_t propertyMessage(uint32_t message, EXTCompInfo* info, FRAMEinstance* inst)
{
    if (!inst)
        return 0;
    const int32_t id = FRAMEpropertyId(info);
    if (message == eECOmessCanAssign)
        return inst->canAssign(id);
    if (message == eECOmessGetProperty)
        return inst->getProperty(info, id);
    void* v = FRAMEparam1(info);
    if (!v)
        return 0;
    EXTfldval value(v);
    return inst->setProperty(info, id, value);
}

// The messages every component answers alike; false for the others.
bool common(const FRAMEcomponent& desc, intptr_t window, uint32_t message, intptr_t wParam, EXTCompInfo* info,
            int32_t& answer)
{
    ECOmodule module = FRAMEmodule();
    switch (message) {
    case eECOmessGetLibInfo: answer = ECOreturnCompInfo(module, info, ECOstrInternalName, 1); return true;
    case eECOmessGetCompId:
        answer = wParam == 1 ? ECOreturnCompID(module, info, desc.componentNameId, desc.componentFlags) : 0;
        return true;
    case eECOmessGetVersion: answer = desc.version; return true;
    case eECOmessGetProperties:
        answer = ECOreturnProperties(module, info, desc.properties, desc.propertyCount);
        return true;
    case eECOmessGetEvents:
        if (!desc.events)
            return false;
        answer = ECOreturnMethodEvents(module, info, desc.events, desc.eventCount);
        return true;
    case eECOmessGetMethods:
        if (!desc.methods)
            return false;
        answer = ECOreturnMethodEvents(module, info, desc.methods, desc.methodCount);
        return true;
    case eECOmessGetConstants:
        if (desc.constantLast < desc.constantFirst)
            return false;
        answer = ECOreturnConstants(module, info, desc.constantFirst, desc.constantLast);
        return true;
    case eECOmessGetPropTabName:
        if (!desc.ownTabNameId)
            return false;
        answer = ECOsetCustomTabName(module, info, desc.ownTabNameId);
        return true;
    case eECOmessSetProperty:
    case eECOmessCanAssign:
    case eECOmessGetProperty:
        answer = propertyMessage(message, info, instanceOf(ECOfindObject(info, window, 0)));
        return true;
    case eECOmessGetIcon:
        answer = info->componentId == desc.componentNameId ? ECOreturnIcon(module, info, 1) : 0;
        return true;
    case eECOmessConstruct: {
        if (!desc.make)
            return false;
        FRAMEinstance* inst = desc.make(info, window, wParam);
        if (!inst) {
            answer = 0;
            return true;
        }
        ECOinsertObject(info, window, static_cast<ECOinstanceBase*>(inst), desc.registerWithWParam ? wParam : 0);
        answer = 1;
        return true;
    }
    case eECOmessDestruct:
        if (void* inst = ECOremoveObject(info, window, desc.registerWithWParam ? wParam : 0))
            delete instanceOf(inst);
        else
            ECOremoveOrphans(info);
        answer = 1;
        return true;
    case eECOmessCheckHost: answer = 1; return true;
    case eECOmessGetGroupName: answer = ECOsetCustomTabName(module, info, desc.groupNameId); return true;
    case eECOmessFreeParams:
        ECOfreeOwnParams(info);
        answer = 1;
        return true;
    default: return false;
    }
}

}  // namespace

int FRAMElibraryEntry(ECOmodule module, int reason)
{
    if (reason == 1 && !moduleHandle)
        moduleHandle = module;
    return 1;
}

ECOmodule FRAMEmodule() { return moduleHandle; }

const qfnt& FRAMEdefaultFont(int n)
{
    static qfnt fonts[7];
    static bool built = false;
    if (!built && GUItable(GUIdrawing)) {
        for (int i = 0; i < 7; ++i)
            fonts[i] = buildFont(fontFaces[i]);
        built = true;
    }
    return fonts[n >= 1 && n <= 7 ? n - 1 : 0];
}

void* FRAMEparam1(EXTCompInfo* info)
{
    EXTParamInfo* p = ECOfindParamNum(info, 1);
    // The host names the property by the entry that carries the value.
    if (!p && info)
        p = info->params;
    return p ? p->value : nullptr;
}

int32_t FRAMEpropertyId(const EXTCompInfo* info) { return info && info->params ? info->params->memberId : 0; }

int32_t FRAMEprocedure(const FRAMEcomponent& desc, intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                       EXTCompInfo* info) noexcept
{
    try {
        ECOsetupCallbacks(window, info, nullptr);
        int32_t answer = 0;
        if (info && common(desc, window, message, wParam, info, answer))
            return answer;
        if (auto* inst = instanceOf(ECOfindObject(info, window, 0)))
            if (inst->message(message, wParam, lParam, info, answer))
                return answer;
        if (desc.library && desc.library(window, message, wParam, lParam, info, answer))
            return answer;
        return int32_t(WNDdefWindowProc(window, message, wParam, lParam, info));
    } catch (...) {
        return 0;
    }
}

// ---- the instance base ----

void FRAMEinstance::repaintIfSetup() const
{
    if (!ECOisSetup(window))
        return;
    WNDinvalidateRect(hwnd(), nullptr);
    WNDupdateWindow(hwnd());
}

void FRAMEinstance::returnLong(EXTCompInfo* info, int32_t n)
{
    EXTfldval v;
    v.setLong(n);
    ECOaddParam(info, v, 0, 0, 0, 0, 0);
}

void FRAMEinstance::returnBool(EXTCompInfo* info, bool b)
{
    EXTfldval v;
    v.setBool(b);
    ECOaddParam(info, v, 0, 0, 0, 0, 0);
}

void FRAMEinstance::returnText(EXTCompInfo* info, const std::string& text)
{
    EXTfldval v;
    v.setChar(text);
    ECOaddParam(info, v, 0, 0, 0, 0, 0);
}

void FRAMEinstance::returnEmpty(EXTCompInfo* info)
{
    EXTfldval v;
    ECOaddParam(info, v, 0, 0, 0, 0, 0);
}

}  // namespace klpw
