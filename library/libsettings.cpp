// The settings of an open library: each lives in one slot of the library record and in one
// field of the library object while it is open. Loaded at open, written back at close.
#include <algorithm>
#include <cstring>

#include "core/appevent.h"
#include "core/datestamp.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "values/fldval.h"

namespace {

constexpr int slotStamp = 33;
// Slots 2, 9 and 11 of the library record belong to every class record (its format version, the
// library block and the copy of the class flags), so the three settings that share their numbers
// are kept in slots of their own, each as 1 for on (a library that never stored them has 0 there:
// off, as a new library has them); so are the century base and the first day of the week.
constexpr int slotKeptOption1 = 60, slotKeptMouseEvents = 61, slotKeptStatusEvents = 62;
constexpr int slotCenturyBase = 63, slotFirstDayOfWeek = 64;

int keptSlotOf(int slot)
{
    switch (slot) {
    case LIBslotVersion: return slotKeptOption1;
    case LIBslotBlock: return slotKeptMouseEvents;
    case LIBslotFlags: return slotKeptStatusEvents;
    default: return slot;
    }
}


int32_t slotValue(tqappfile& library, int slot)
{
    fldvalbuf v;
    library.readLibraryColumn(slot, v);
    return v.getLong();
}

void putValue(tqappfile& library, int slot, int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    library.writeLibraryColumn(slot, v, false);
}

// How a field is loaded and written back.
enum class form { notValue, lowByte, cleared, nonZero, zero, equalOne, value16, value32, value8 };

struct settingSlot {
    int slot;
    form how;
};

constexpr settingSlot flagSlots[] = {
    {2, form::notValue}, {3, form::lowByte},  {4, form::cleared},   {5, form::nonZero},  {6, form::zero},
    {7, form::zero},     {8, form::nonZero},  {9, form::nonZero},   {10, form::nonZero}, {11, form::nonZero},
    {17, form::nonZero}, {18, form::value16}, {19, form::nonZero},  {20, form::value16}, {21, form::value16},
    {22, form::nonZero}, {35, form::nonZero}, {43, form::value32},  {44, form::nonZero}, {51, form::nonZero},
    {52, form::nonZero}, {54, form::zero},    {55, form::equalOne}, {57, form::nonZero}, {58, form::nonZero},
};

struct fieldRef {
    bool* flag = nullptr;
    int16_t* i16 = nullptr;
    int32_t* i32 = nullptr;
    uint8_t* u8 = nullptr;
};

fieldRef fieldOf(LIBsettings& s, int slot)
{
    fieldRef f;
    switch (slot) {
    case 2: f.flag = &s.flag2; break;
    case 3: f.u8 = &s.byte3; break;
    case 4: f.flag = &s.flag4; break;
    case 5: f.flag = &s.flag5; break;
    case 6: f.flag = &s.flag6; break;
    case 7: f.flag = &s.flag7; break;
    case 8:
    case 9:
    case 10:
    case 11: f.flag = &s.flags8to11[slot - 8]; break;
    case 17: f.flag = &s.flag17; break;
    case 18: f.i16 = &s.value18; break;
    case 19: f.flag = &s.flag19; break;
    case 20:
    case 21: f.i16 = &s.values20and21[slot - 20]; break;
    case 22: f.flag = &s.flag22; break;
    case 35: f.flag = &s.flag35; break;
    case 43: f.i32 = &s.value43; break;
    case 44: f.flag = &s.flag44; break;
    case 51:
    case 52: f.flag = &s.flags51and52[slot - 51]; break;
    case 54: f.flag = &s.flag54; break;
    case 55: f.flag = &s.flag55; break;
    case 57: f.flag = &s.flag57; break;
    case 58: f.flag = &s.flag58; break;
    default: break;
    }
    return f;
}

}  // namespace

// Slots 2 (the record's format version), 9 (the library block) and 11 (the copy of the class
// flags) of the library record hold what every class record holds there: the settings that share
// their numbers are never written over them, or the library would lose its version, its block or
// its flags; they live in slots of their own (keptSlotOf).
bool LIBreservedSlot(int slot) { return slot == LIBslotVersion || slot == LIBslotBlock || slot == LIBslotFlags; }

bool APPlibEventPrefs(const void* library, int which)
{
    // The flags of slots 8 to 11 by the event kind they switch on.
    static constexpr int flagOf[] = {-1, 1, 2, 0, 3};
    if (which < LIBeventMouse || which > LIBeventStatus || !APPlibIsOpen(library))
        return false;
    const auto* lib = static_cast<const libfile*>(library);
    if (!lib->isOpen())
        return false;
    return static_cast<const tqappfile*>(lib)->settings.flags8to11[flagOf[which]];
}

int LIBloadSettings(tqappfile& library, bool announce, int passwordIndex)
{
    LIBsettings& s = library.settings;
    for (const settingSlot& d : flagSlots) {
        fieldRef f = fieldOf(s, d.slot);
        const int from = keptSlotOf(d.slot);
        if (from != d.slot) {
            *f.flag = slotValue(library, from) != 0;
            continue;
        }
        int32_t v = d.how == form::cleared ? 0 : slotValue(library, from);
        switch (d.how) {
        case form::notValue: *f.flag = v == 0; break;
        case form::lowByte: *f.u8 = uint8_t(v & 0xFF); break;
        case form::cleared: *f.flag = false; break;
        case form::nonZero: *f.flag = v != 0; break;
        case form::zero: *f.flag = v == 0; break;
        case form::equalOne: *f.flag = v == 1; break;
        case form::value16: *f.i16 = int16_t(v); break;
        case form::value32: *f.i32 = v; break;
        case form::value8: *f.u8 = uint8_t(v); break;
        }
    }
    int32_t v56 = slotValue(library, 56);
    s.value56 = int16_t(v56 == 0 ? 96 : v56);
    s.working56 = s.value56;
    fldvalbuf stamp;
    library.readLibraryColumn(slotStamp, stamp);
    datestamptype date{};
    bool ok = false;
    stamp.getDate(date, 7, ok);
    std::memset(s.stamp33, 0, sizeof s.stamp33);
    if (ok)
        std::memcpy(s.stamp33, &date, std::min(sizeof s.stamp33, sizeof date));
    s.byte34 = uint8_t(slotValue(library, 34));
    s.value32 = slotValue(library, 32);
    libfile::setCenturyBase(&library, slotValue(library, slotCenturyBase));
    libfile::setFirstDayOfWeek(&library, uint8_t(slotValue(library, slotFirstDayOfWeek)));

    if (passwordIndex < 0 && !library.hasPasswords())
        passwordIndex = 0;
    library.passwordIndex = int16_t(passwordIndex);
    library.accessLevel = int16_t(passwordIndex < 0   ? -1
                                  : passwordIndex > 0 ? library.getPasswordLevel(passwordIndex)
                                                      : 0);

    const LIBservices& svc = LIBserviceTable();
    if (announce)
        library.notifyFileClasses();
    bool first = APPlibFirst(true) == nullptr;
    LIBappendOpenLibrary(&library);
    if (first && svc.appEvent)
        svc.appEvent(APPEVlibraryOpened);
    return 0;
}

int LIBsaveSettings(tqappfile& library)
{
    if (!library.isOpen())
        return LIBerrNotOpen;
    LIBsettings& s = library.settings;
    for (const settingSlot& d : flagSlots) {
        fieldRef f = fieldOf(s, d.slot);
        if (keptSlotOf(d.slot) != d.slot) {
            putValue(library, keptSlotOf(d.slot), *f.flag ? 1 : 0);
            continue;
        }
        int32_t v = 0;
        switch (d.how) {
        case form::notValue:
        case form::cleared:
        case form::zero: v = *f.flag ? 0 : 1; break;
        case form::lowByte:
        case form::value8: v = *f.u8; break;
        case form::nonZero:
        case form::equalOne: v = *f.flag ? 1 : 0; break;
        case form::value16: v = *f.i16; break;
        case form::value32: v = *f.i32; break;
        }
        putValue(library, d.slot, v);
    }
    putValue(library, 56, s.working56);
    putValue(library, slotCenturyBase, library.centuryYear > 0 ? library.centuryYear : 0);
    putValue(library, slotFirstDayOfWeek, libfile::firstDayOfWeek(&library));
    datestamptype date{};
    std::memcpy(&date, s.stamp33, std::min(sizeof s.stamp33, sizeof date));
    if (date.hasDate) {
        fldvalbuf stamp;
        stamp.setDate(date, 7);
        library.writeLibraryColumn(slotStamp, stamp, false);
    }
    putValue(library, 34, s.byte34);
    putValue(library, 32, s.value32);
    return library.writeBackClass(LIBlibraryRecord, nullptr);
}
