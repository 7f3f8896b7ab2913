// The services a web client component calls beside the support library: see ecohost.h.
#include "webcomponents/frame/ecohost.h"

#include <type_traits>
#include <vector>

#include "webcomponents/frame/framenums.h"

namespace klpw {

namespace {

EXTCompInfo* current = nullptr;

template <typename R, typename... A>
R slotCall(int table, int n, A... args)
{
    ECOslot* t = GUItable(table);
    if (!t || !t[n]) {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    return reinterpret_cast<R (*)(A...)>(t[n])(args...);
}

// The support library's registry holds an instance under its key, by its window.
void* asInstance(intptr_t window) { return reinterpret_cast<void*>(window); }

}  // namespace

// ---- the call ----

void ECOsetupCallbacks(intptr_t window, EXTCompInfo* info, std::nullptr_t)
{
    current = info;
    ::ECOsetupCallbacks(window, info);
    GUIbindTables(info);
}

EXTCompInfo* ECOcurrentRecord() { return current; }

// ---- instances ----

void ECOinsertObject(EXTCompInfo* info, intptr_t window, void* instance, intptr_t key)
{
    // A window has one instance: a new one replaces what it had.
    ECOremoveObject(info, window, key);
    ::ECOinsertObject(key, asInstance(window), instance);
}

void* ECOfindObject(EXTCompInfo*, intptr_t window, intptr_t) { return ::ECOfindObject(0, asInstance(window)); }

void* ECOremoveObject(EXTCompInfo*, intptr_t window, intptr_t)
{
    for (const ECOregisteredObject& o : ECOregisteredObjects())
        if (o.hostInstance == asInstance(window))
            return ::ECOremoveObject(o.key, o.hostInstance);
    return nullptr;
}

void ECOremoveOrphans(EXTCompInfo*)
{
    for (const ECOregisteredObject& o : ECOregisteredObjects()) {
        if (WNDgetProcInst(HWIN(reinterpret_cast<intptr_t>(o.hostInstance))))
            continue;
        ::ECOremoveObject(o.key, o.hostInstance);
        delete static_cast<ECOinstanceBase*>(o.data);
    }
}

// ---- the host's state ----

bool ECOsendEvent(intptr_t window, int32_t eventId, EXTfldval** params, int count, int32_t flag)
{
    EXTCompInfo record{};
    if (current)
        record = *current;
    record.params = nullptr;
    EXTParamInfo entries[16] = {};
    if (count > 16)
        count = 16;
    for (int i = 0; i < count; ++i) {
        entries[i].memberId = 0;
        entries[i].value = params[i] ? params[i]->value() : nullptr;
        entries[i].typeWord = params[i] ? params[i]->type() : 0;
        entries[i].number = uint8_t(i + 1);
        // The chain is the component's: the host copies what it keeps and frees nothing.
        entries[i].flags = i == 0 ? ECOparamForeignChain : 0;
        entries[i].next = i + 1 < count ? &entries[i + 1] : nullptr;
    }
    record.params = count > 0 ? &entries[0] : nullptr;
    return slotCall<uint8_t, uint32_t, EXTCompInfo*, int32_t, int32_t>(GUIgeneral, slot::deliverEvent,
                                                                      uint32_t(window), &record, eventId, flag) != 0;
}

bool ECOisDesign(intptr_t window) { return window && WNDsendMessage(HWIN(window), ECOmsgOwn, ECOqueryDesign, 0) != 0; }

bool ECOisSetup(intptr_t window)
{
    return window && WNDsendMessage(HWIN(window), ECOmsgOwn, ECOqueryConstructed, 0) != 0;
}

// The host has no switch for field numbers on component fields: they are never shown.
bool ECOisShowNumber(intptr_t) { return false; }

bool ECOisZARVOinTrueRuntime(intptr_t) { return slotCall<uint8_t>(GUIgeneral, slot::trueRunTime) != 0; }

// The host field draws its own design decorations around a component.
void ECOdrawNumberEx(intptr_t, HDC, int) {}
void ECOdrawNumber(intptr_t, HDC) {}
void ECOdrawMultiKnobs(intptr_t, HDC) {}

// The host shows no tooltips over component windows.
bool ECOgetToolTipRect(intptr_t, qrect&) { return false; }
void ECOhideTooltip(intptr_t) {}

void ECOgetFont(intptr_t, qfnt& font, int16_t fontIndex, int16_t pointSize)
{
    font.number = uint16_t(fontIndex);
    if (pointSize > 0)
        font.size = uint8_t(pointSize > 72 ? 72 : pointSize);
}

int16_t ECOgetFontIndex(intptr_t, const EXTfldval& value)
{
    if (value.type() != fftCharacter)
        return int16_t(value.getLong());
    std::string name = value.getChar();
    qfnt font;
    GDIsetFontName(font, name.data(), uint16_t(name.size() > 255 ? 255 : name.size()));
    return int16_t(font.number);
}

// No standard properties of the host field reach a component: the value is left as it is.
bool ECOgetProperty(intptr_t, int32_t, EXTfldval&) { return false; }

// Icons and cursors are the application's, found by id whatever the library.
void* ECOgetApp(void*) { return nullptr; }

// Background objects are drawn with what lies behind the current window: its parent redraws.
void ECOinvalBackObj()
{
    if (!current)
        return;
    for (const ECOregisteredObject& o : ECOregisteredObjects())
        if (HWIN parent = WNDgetParent(HWIN(reinterpret_cast<intptr_t>(o.hostInstance))))
            WNDinvalidateRect(parent, nullptr);
}

void ECOupdatePropInsp(intptr_t, int) {}

// ---- icons and cursors ----

EXTBMPref::EXTBMPref(uint32_t iconId, int, void*)
{
    if (iconId)
        entry_ = slotCall<void*, uint32_t>(GUIpicture, slot::iconById, iconId);
}

EXTBMPref::~EXTBMPref()
{
    if (entry_)
        slotCall<void, void*>(GUIpicture, slot::iconRelease, entry_);
}

bool EXTBMPref::exists() const
{
    return entry_ && slotCall<uint8_t, void*, uint8_t>(GUIpicture, slot::iconFlag, entry_, 0) != 0;
}

int EXTBMPref::getBmpSize(uint32_t iconId) { return int((iconId >> 28) & 7); }

qrect EXTBMPref::getRect(int sizeClass) const
{
    qrect r{};
    if (entry_)
        slotCall<void, void*, qrect*, int32_t>(GUIpicture, slot::iconSize, entry_, &r, sizeClass);
    return qrect{0, 0, r.right - r.left, r.bottom - r.top};
}

void EXTBMPref::draw(HDC dc, const qrect& r, int sizeClass, int mode, int flags, int64_t colour, int jst) const
{
    if (entry_)
        slotCall<void, void*, HDC, const qrect*, int32_t, int32_t, int32_t, int64_t, int32_t>(
            GUIpicture, slot::iconDraw, entry_, dc, &r, sizeClass, mode, flags, colour, jst);
}

EXTCURref::EXTCURref(uint32_t cursorId, int, void*)
{
    entry_ = slotCall<void*, uint32_t, uint32_t, uint32_t>(GUIpicture, slot::cursorById, cursorId, 0, 0);
}

EXTCURref::~EXTCURref()
{
    if (entry_)
        slotCall<void, void*>(GUIpicture, slot::cursorRelease, entry_);
}

uint32_t EXTCURref::handle() const { return entry_ ? slotCall<uint32_t, void*>(GUIpicture, slot::cursorHandle, entry_) : 0; }

// ---- resources ----

// The host offers components no key state: no key counts as held.
bool getkeystate(int) { return false; }

}  // namespace klpw
