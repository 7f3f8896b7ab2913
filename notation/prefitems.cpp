// Library preference items: see prefitems.h. The table groups are at the end of the file.
#include "notation/prefitems.h"

#include <cstring>

#include "calc/constants.h"
#include "calc/valueref.h"
#include "core/datestamp.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/dispatch.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/tableentries.h"
#include "notation/typenames.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// A call on a library preferences item enters at callMethod, which turns the stored library
// pointer into an open library and then offers the call to one handler after another: the table
// groups, the options on the library object, the settings in the library record and the default
// field style. A handler answers 1 once it has filled the result, and 0 to let the call travel on,
// in the end to the base class. The first id chooses the member, the second the operation, and a
// value to assign is parameter 1. An assignment taken up here answers a boolean telling whether
// the value was stored.
constexpr int idGet = NOTidValue, idDescribe = NOTidDesc, idAssign = NOTidAssign, idCanAssign = NOTidCanAssign;
constexpr int idIsItem = NOTidAvailable, idChoices = 29;
constexpr int slotLastDataFile = 1;
constexpr int slotInternalName = 30;
constexpr int slotStartupTask = 36;
constexpr int slotMenuText = 37;
constexpr int slotSeparator = 39;
constexpr int slotIconLibrary = 47;
constexpr int slotWriteOnly = 48;
constexpr int standardMenu = 117;
// Field styles are numbered in two ranges: the built-in constants 650 to 654 stand for styles 1 to
// 5, and the library's own style k is stored as 99 + k, so its style 2 is 101.
constexpr int firstBuiltinStyleConst = 650, lastBuiltinStyleConst = 654;
constexpr int firstLibraryStyle = 100;
// The three masks split one 16-bit word without overlap: bits 0 to 12 hold a size and bits 13 and
// 14 another option, so a handler must put back the bits it does not own.
constexpr int wordSizeMask = 0x1FFF;
constexpr int wordBit13 = 0x2000, wordBit14 = 0x4000;

uint16_t prefsChildren[] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,    10,   11,   13,   14,   15,   12,   31,   16,   17,  18,
    19,  28,  20,  21,  22,  23,  24,  25,  26,  27,   42,   47,   40,   41,   44,   45,   46,   49,   50,  51,
    53,  52,  830, 54,  690, 57,  680, 681, 682, 684,  685,  686,  687,  688,  689,  709,  692,  693,  694, 695,
    696, 697, 698, 699, 700, 702, 703, 704, 705, 715,  716,  869,  706,  707,  708,  735,  736,  737,  738, 728,
    710, 713, 714, 889, 712, 683, 585, 816, 962, 1031, 1115, 1124, 1139, 1140, 1141, 1147, 1171, 1175, 0};

bool paramBool(const notationparams& params)
{
    fldvalbuf v;
    params.get(1, v);
    return v.getBool() == fvbYes;
}

int32_t paramLong(const notationparams& params)
{
    fldvalbuf v;
    params.get(1, v);
    return v.getLong();
}

// The option flags that read and assign as plain booleans.
bool* flagOf(tqappfile* lib, int id)
{
    // The address returned lies inside the library's own settings, so the caller reads and stores
    // through one pointer, and only while the library object exists. Null means the id is not a
    // flag, and optionProperty then tries valueOptions.
    LIBsettings& s = lib->settings;
    switch (id) {
    case 680: return &s.flag2;
    case 682: return &s.flag5;
    case 684: return &s.flag7;  // delimited export quotes text values
    case 685: return &s.flag6;  // file class names told apart by letter case
    case 692:
    case 693:
    case 694:
    case 695: return &s.flags8to11[id - 692];
    case 704: return &s.flag17;
    case 705: return &s.flag55;
    case 708: return &s.flag57;
    case 709: return &s.flag19;
    case 1115: return &s.flag22;
    case 1124: return &s.flag35;
    case 1139: return &s.flag44;
    case 1147: return &s.flags51and52[0];
    case 1171: return &s.flags51and52[1];
    case 1175: return &s.flag58;
    default: return nullptr;
    }
}

// Rows that ignore the third id.
bool anyThirdId(int id)
{
    // For these ids callMethod lets a non-zero third id through; optionProperty has no parameter
    // for it, so the call is answered as if it were 0.
    return id == 705 || id == 706 || id == 707 || id == 708 || id == 1115 || id == 1124 || id == 1139;
}

void readSetting(tqappfile* lib, int slot, fldval& result)
{
    lib->readLibraryColumn(slot, result);
    result.makeOwnCopy();
}

bool writeSettingText(tqappfile* lib, int slot, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    return lib->writeLibraryColumn(slot, v, true) == 0;
}

}  // namespace

notationitem* NOTnewLibPrefsItem(const RECREF& ctx, tqappfile* library, notationitem* parent, int16_t id)
{
    if (!parent)
        parent = NOTnewLibraryItem(ctx, library, nullptr, 0);
    return new libprefsitem(library, parent, id);
}

int NOTtableGroupKind(int groupId)
{
    switch (groupId) {
    case NOTidPrefWindowFonts:
    case NOTidPrefReportFonts: return NOTkindFontEntry;
    case NOTidPrefColours: return NOTkindColourEntry;
    case NOTidPrefDateFormats: return NOTkindDateFormatEntry;
    case NOTidPrefColourMap: return NOTkindColourMapEntry;
    default:
        // These groups take their kind from the distance to the first group id, so group ids and
        // entry kinds must run in the same order: the id one above NOTidPrefNumberFormats gives
        // the kind one above NOTkindNumberFormatEntry.
        if (groupId >= NOTidPrefNumberFormats && groupId <= NOTidPrefInputMasks)
            return NOTkindNumberFormatEntry + (groupId - NOTidPrefNumberFormats);
        return 0;
    }
}

int NOTtableGroupCount(int groupId)
{
    // The count follows from the kind, so a group added to NOTtableGroupKind gets 30 entries
    // unless its kind is named here. Kind 0 needs its own case, or an id that is no table group
    // would count 30 too.
    switch (NOTtableGroupKind(groupId)) {
    case NOTkindFontEntry: return 16;
    case NOTkindColourEntry: return 256;
    case NOTkindColourMapEntry: return 272;
    case 0: return 0;
    default: return 30;
    }
}

// ---- the item ----

libprefsitem::libprefsitem(tqappfile* library, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(NOTkindLibPrefs, parent, id, prefsChildren, serialOut), library_(library)
{}

// The stored pointer may belong to a library closed since, so the rest of the class only compares
// it or passes it on, and reaches the library's data through the answer given here.
tqappfile* libprefsitem::library() const { return NOTopenLibrary(library_); }

notationitem* libprefsitem::duplicate(uint32_t* serialOut)
{
    auto* d = new libprefsitem(library_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool libprefsitem::isSameItem(const RECREF&, notationitem* other)
{
    // The kind is compared before the cast because other may be an item of another class. Two
    // items are the same when they name one library; ids and parents play no part.
    return other && other->kind() == kind() && static_cast<libprefsitem*>(other)->library_ == library_;
}

int libprefsitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    tqappfile* lib = library();
    if (!lib)
        return notationitem::callMethod(m1, m2, m3, params, result);
    // Table groups come before the test of the third id, because tableGroup hands a non-zero m3 on
    // to the common property code together with the entry kind.
    if (NOTtableGroupKind(m1))
        return tableGroup(lib, m1, m2, m3, params, result);
    const RECREF& ctx = NOTcallContext(params);
    // Member 0 is the item itself: the answer is a fresh item with the same id under a new library
    // item, whatever m2 and m3 are.
    if (m1 == 0) {
        result.setItemRef(NOTnewLibPrefsItem(ctx, lib, nullptr, id()), true);
        return 1;
    }
    if (m3 != 0 && !anyThirdId(m1))
        return notationitem::callMethod(m1, m2, m3, params, result);
    if (m1 == NOTidGroup && (m2 == idGet || m2 == idIsItem)) {
        if (m2 == idIsItem)
            NOTsetBool(result, true);
        else
            result.setItemRef(NOTnewLibraryItem(ctx, lib, nullptr, 0), true);
        return 1;
    }
    if (optionProperty(lib, m1, m2, params, result) || settingProperty(lib, m1, m2, params, result))
        return 1;
    if (m1 == 889 && fieldStyleProperty(lib, m2, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// ---- the options kept on the library object -----------------------------------------------------

namespace {

// Options that hold a value rather than a flag; each has a row in valueOptions.
constexpr int idOptionByte3 = 681, idOption18 = 703, idOptionPairFirst = 706, idOptionPairSecond = 707;
constexpr int idOption43 = 714, idOptionStamp = 715, idFirstDayOfWeek = 716;
constexpr int idOptionWordSize = 1140, idOptionWordBits = 1141;
// Flag options with a rule of their own: one only while a further option byte is 0, one that
// goes through the check of the library's file class names, two that store 1 for the value 1 and
// 0 for any other.
constexpr int idOptionGuarded = 684, idOptionNameCase = 685, idOptionOne = 705, idOptionOneToo = 708;

// A value option: with assigned null it reads into result; otherwise it stores the assigned value
// and clears ok when the value is refused.
using optionFn = void (*)(LIBsettings& s, tqappfile* lib, int m1, fldval* assigned, fldval& result, bool& ok);

// Catalogue constants: 1076 to 1079 for the option byte, 626 to 632 for the first day of the week.
void constantOption(LIBsettings& s, tqappfile* lib, int m1, fldval* assigned, fldval& result, bool& ok)
{
    const bool byte = m1 == idOptionByte3;
    const int first = byte ? 1076 : 626, last = byte ? 1079 : 632;
    if (!assigned) {
        result.setConstOrLong(first, last, byte ? s.byte3 : libfile::firstDayOfWeek(lib));
        return;
    }
    int32_t value = assigned->getConstValue(first, last, ok);
    if (ok && byte)
        s.byte3 = uint8_t(value);
    else if (ok)
        libfile::setFirstDayOfWeek(lib, uint8_t(value));
}

void integerOption(LIBsettings& s, tqappfile*, int m1, fldval* assigned, fldval& result, bool&)
{
    if (m1 == idOption43) {
        if (assigned)
            s.value43 = assigned->getLong();
        else
            result.setLong(s.value43);
        return;
    }
    int16_t& value = m1 == idOption18 ? s.value18 : s.values20and21[m1 - idOptionPairFirst];
    if (assigned)
        value = int16_t(assigned->getLong());
    else
        result.setLong(value);
}

// A date and time; an assignment that is not one is refused.
void stampOption(LIBsettings& s, tqappfile*, int, fldval* assigned, fldval& result, bool& ok)
{
    datestamptype date{};
    if (!assigned) {
        // The stamp is kept as raw bytes, so it is copied rather than cast, and only as far as the
        // shorter of the two sizes. What the copy does not reach stays zero from the initialiser,
        // and a stamp without a date reads as an empty date.
        std::memcpy(&date, s.stamp33, std::min(sizeof s.stamp33, sizeof date));
        if (date.hasDate)
            result.setDate(date, 7);
        else
            result.setEmpty(fftDate, 7);
        return;
    }
    ok = assigned->type() == fftDate;
    if (ok)
        assigned->getDate(date, 7, ok);
    if (ok) {
        std::memset(s.stamp33, 0, sizeof s.stamp33);
        std::memcpy(s.stamp33, &date, std::min(sizeof s.stamp33, sizeof date));
    }
}

// The low 13 bits of the option word: 12 to 8191, the two high bits kept.
void wordSizeOption(LIBsettings& s, tqappfile*, int, fldval* assigned, fldval& result, bool& ok)
{
    if (!assigned) {
        result.setLong(s.working56 & wordSizeMask);
        return;
    }
    int32_t n = assigned->getLong();
    ok = n >= 12 && n <= wordSizeMask;
    // Assigning 200 to a word of 0x4064 (size 100) gives 0x40C8: the upper three bits pass through
    // and the size is replaced whole.
    if (ok)
        s.working56 = int16_t((s.working56 & ~wordSizeMask) | n);
}

// Bits 13 and 14 of the option word as constants 796 to 798 (796 + the number of bits set).
void wordBitsOption(LIBsettings& s, tqappfile*, int, fldval* assigned, fldval& result, bool& ok)
{
    if (!assigned) {
        // Reading counts the bits, so a word with just bit 13 and a word with just bit 14 both
        // give 797; neither bit gives 796 and both give 798.
        int bits = ((s.working56 & wordBit13) ? 1 : 0) + ((s.working56 & wordBit14) ? 1 : 0);
        result.setConst(int16_t(796 + bits));
        return;
    }
    int c = assigned->getConst(796, 798, ok);
    if (ok) {
        // Both bits are cleared first, so 796 needs no branch of its own; 797 sets bit 14, and 798
        // sets bit 14 and then bit 13.
        int w = s.working56 & ~(wordBit13 | wordBit14);
        if (c >= 797)
            w |= wordBit14;
        if (c == 798)
            w |= wordBit13;
        s.working56 = int16_t(w);
    }
}

// optionProperty looks here only after flagOf has answered null, so an id present in both would be
// treated as a flag. Handlers with several rows tell their options apart by m1.
const NOTidRow<optionFn> valueOptions[] = {
    {idOptionByte3, constantOption},     {idFirstDayOfWeek, constantOption}, {idOption18, integerOption},
    {idOptionPairFirst, integerOption},  {idOptionPairSecond, integerOption}, {idOption43, integerOption},
    {idOptionStamp, stampOption},        {idOptionWordSize, wordSizeOption}, {idOptionWordBits, wordBitsOption},
};

// Every change passes the library's change check: false (and the answer set) when it refuses.
bool changeRefused(tqappfile* lib, fldval& result)
{
    if (NOTlibraryMayChange(lib))
        return false;
    NOTsetBool(result, false);
    return true;
}

int flagOption(tqappfile* lib, bool& flag, int m1, bool assign, notationparams& params, fldval& result)
{
    if (!assign) {
        NOTsetBool(result, flag);
        return 1;
    }
    // With flag4 set the assignment is not taken up at all: 0 sends it on towards the base, before
    // the change check has been asked.
    if (m1 == idOptionGuarded && lib->settings.flag4)
        return 0;
    if (changeRefused(lib, result))
        return 1;
    bool on = m1 == idOptionOne || m1 == idOptionOneToo ? paramLong(params) == 1 : paramBool(params);
    bool ok = true;
    // Only a real change of 685 has to pass the service, and without a registered service it is
    // refused. Assigning the value already there succeeds without asking. The flag is written here
    // only after the service has agreed.
    if (m1 == idOptionNameCase && on != flag) {
        const auto& sw = NOTserviceTable().fileClassNameCase;
        ok = sw && sw(lib, on);
    }
    if (ok)
        flag = on;
    NOTsetBool(result, ok);
    return 1;
}

}  // namespace

// The options kept on the library object; 0 when the case is not one of them.
int libprefsitem::optionProperty(tqappfile* lib, int m1, int m2, notationparams& params, fldval& result)
{
    bool* flag = flagOf(lib, m1);
    const NOTidRow<optionFn>* row = flag ? nullptr : NOTfindRow(valueOptions, m1);
    if (!flag && !row)
        return 0;
    if (m2 == idCanAssign) {
        NOTsetBool(result, lib->accessLevel >= 0 && (m1 != idOptionGuarded || !lib->settings.flag4));
        return 1;
    }
    if (m2 != idGet && m2 != idAssign)
        return 0;
    const bool assign = m2 == idAssign;
    if (flag)
        return flagOption(lib, *flag, m1, assign, params, result);
    bool ok = true;
    if (!assign) {
        row->handler(lib->settings, lib, m1, nullptr, result, ok);
        return 1;
    }
    if (changeRefused(lib, result))
        return 1;
    fldvalbuf v;
    params.get(1, v);
    // When assigning, the handlers report only through ok and leave result alone; the boolean
    // answer is set here for all of them.
    row->handler(lib->settings, lib, m1, &v, result, ok);
    NOTsetBool(result, ok);
    return 1;
}

// The settings kept in slots of the library record, the century base and the start-up task; 0
// when the case is not one of them.
int libprefsitem::settingProperty(tqappfile* lib, int m1, int m2, notationparams& params, fldval& result)
{
    // 0 stands for no slot, which is why 869 has to be let through by name below: it is read and
    // stored through libfile's own functions.
    int slot = m1 == NOTidBoundFile ? slotLastDataFile
               : m1 == 710          ? slotStartupTask
               : m1 == 712          ? slotMenuText
               : m1 == 728          ? slotInternalName
               : m1 == 816          ? slotSeparator
               : m1 == 962          ? slotIconLibrary
               : m1 == 1031         ? slotWriteOnly
                                    : 0;
    if (!slot && m1 != 869)
        return 0;
    if (m2 == idCanAssign) {
        if (m1 == NOTidBoundFile || m1 == 710)
            return 0;
        NOTsetBool(result, m1 != 1031 && lib->accessLevel >= 0);
        return 1;
    }
    if (m2 == idChoices && (m1 == 710 || m1 == 962)) {
        if (m1 == 710)
            return NOTclassNameList(result, lib, 6) ? 1 : 0;
        auto* list = new qlist(LSTtext);
        result.setList(list, true, false);
        libfile* other = nullptr;
        while (APPlibNext(other, false, nullptr))
            if (other != lib)
                list->insertRow(0, &other->internalName, 0);
        return 1;
    }
    if (m2 == idGet) {
        if (m1 == 869)
            result.setLong(libfile::centuryBase(lib));
        else if (m1 == 1031)
            result.setLong(0);
        else if (m1 == 816) {
            str255 text;
            lib->readSettingText(slot, text);
            // A stored text of |x reads as | and an empty slot as a semicolon. The default goes in
            // before the cut, so setLength(1) finds at least one character.
            if (text.length() == 0)
                text.set(";", STRtagInternal);
            text.setLength(1);
            result.setChar(text, 0);
        } else
            readSetting(lib, slot, result);
        return 1;
    }
    if (m2 != idAssign || m1 == NOTidBoundFile)
        return 0;
    fldvalbuf v;
    params.get(1, v);
    if (m1 == 710) {
        // Only an empty name or a task class of this library is a start-up task.
        str255 name;
        v.getChar(name);
        name.convertCharset(STRtagInternal);
        int32_t number = 0;
        int kind = 0;
        // An empty name skips the lookup and is stored as it is. Another name must be found and be
        // a task class; otherwise 0 passes the assignment on instead of answering false, and the
        // change check has not been asked yet.
        if (name.length() && !(lib->findClassByName(name, number, kind, true, true) && kind == LIBkindTask))
            return 0;
        if (!NOTlibraryMayChange(lib)) {
            NOTsetBool(result, false);
            return 1;
        }
        NOTsetBool(result, writeSettingText(lib, slot, name));
        return 1;
    }
    if (!NOTlibraryMayChange(lib)) {
        NOTsetBool(result, false);
        return 1;
    }
    bool ok = true;
    if (m1 == 869) {
        int32_t year = v.getLong();
        ok = year >= 1 && year <= 9899;
        if (ok)
            libfile::setCenturyBase(lib, year);
    } else if (m1 == 816) {
        str255 text;
        v.getChar(text);
        text.convertCharset(STRtagInternal);
        if (text.length() == 0)
            text.set(";", STRtagInternal);
        text.setLength(1);
        ok = writeSettingText(lib, slot, text);
    } else if (m1 == 1031) {
        lib->writeLibraryColumn(slot, v, true);
    } else {
        if (m1 != 962 || v.type() != fftChar)
            v.convToChar(0, false);
        ok = lib->writeLibraryColumn(slot, v, true) == 0;
        if (m1 == 962) {
            // The cache may belong to the previous name, so the pointer and the mark that it is
            // known are dropped together, whatever the write answered.
            lib->iconLibraryKnown = false;
            lib->iconLibraryCache = nullptr;
        }
        if (m1 == 712)
            if (const auto& reinstall = NOTserviceTable().reinstallMenu)
                reinstall(standardMenu);
    }
    NOTsetBool(result, ok);
    return 1;
}

// The library's default field style (the field layer keeps the styles).
int libprefsitem::fieldStyleProperty(tqappfile* lib, int m2, notationparams& params, fldval& result)
{
    const NOTservices& s = NOTserviceTable();
    std::vector<std::pair<std::string, int32_t>> styles;
    if (s.libraryFieldStyles)
        styles = s.libraryFieldStyles(lib);
    auto builtinName = [](int32_t n, strxxx& out) {
        int16_t id = 0;
        // Style n is the constant whose value is n - 1, so style 1 looks for value 0; when no
        // constant matches, the number itself serves as the name.
        if (CALCfindConstByValue(firstBuiltinStyleConst, lastBuiltinStyleConst, n - 1, id))
            CALCgetConstName(id, out);
        else {
            std::string t = std::to_string(n);
            out.set(t.c_str(), STRtagInternal);
        }
    };
    switch (m2) {
    case idGet: {
        int32_t n = s.defaultFieldStyle ? s.defaultFieldStyle(lib) : 1;
        str255 name;
        if (n >= firstLibraryStyle) {
            // Style 101 is matched by the pair numbered 2, since 101 - 99 = 2. Without a match
            // name stays empty and an empty text is answered.
            for (const auto& st : styles)
                if (st.second == n - (firstLibraryStyle - 1))
                    name.set(st.first.data(), int(st.first.size()), STRtagInternal);
        } else
            builtinName(n, name);
        result.setChar(name, 0);
        return 1;
    }
    case idCanAssign: NOTsetBool(result, lib->accessLevel >= 0); return 1;
    case idChoices: {
        auto* list = new qlist(LSTtext);
        result.setList(list, true, false);
        // The row number tells where a style comes from: a built-in style carries its constant id,
        // a library style its own number negated. The assignment below accepts the negative
        // numbers back.
        for (int id = firstBuiltinStyleConst; id <= lastBuiltinStyleConst; ++id) {
            str255 name;
            if (CALCgetConstName(id, name) > 0)
                list->insertRow(0, &name, id);
        }
        for (const auto& st : styles) {
            str255 name;
            name.set(st.first.data(), int(st.first.size()), STRtagInternal);
            list->insertRow(0, &name, -st.second);
        }
        return 1;
    }
    case idAssign: break;
    default: return 0;
    }
    if (!NOTlibraryMayChange(lib)) {
        NOTsetBool(result, false);
        return 1;
    }
    fldvalbuf v;
    params.get(1, v);
    bool isConst = false;
    int c = v.getConst(firstBuiltinStyleConst, lastBuiltinStyleConst, isConst);
    int32_t chosen = 0;
    if (isConst)
        chosen = c - (firstBuiltinStyleConst - 1);
    else if (v.type() != fftChar && v.getLong() < 0) {
        // A negative number is a library style as numbered in the choices: -2 finds the pair
        // numbered 2 and chooses 101. Without a match chosen stays 0.
        for (const auto& st : styles)
            if (st.second == -v.getLong())
                chosen = st.second + firstLibraryStyle - 1;
    } else {
        str255 name;
        v.getChar(name);
        name.convertCharset(STRtagInternal);
        // Texts, and numbers of 0 or more, arrive here as a name to compare with the library's
        // styles. An empty name matches none, and of equal names the first is taken.
        for (const auto& st : styles) {
            str255 n;
            n.set(st.first.data(), int(st.first.size()), STRtagInternal);
            if (name.length() && n.compare(name, true) == 0) {
                chosen = st.second + firstLibraryStyle - 1;
                break;
            }
        }
    }
    if (chosen && s.setDefaultFieldStyle) {
        // The old style is read before the new one is set, because the refresh runs only on a
        // difference. Without the reading service before is 0, which no chosen style equals here,
        // so the refresh runs.
        int32_t before = s.defaultFieldStyle ? s.defaultFieldStyle(lib) : 0;
        s.setDefaultFieldStyle(lib, chosen);
        if (before != chosen && s.refreshFieldStyles)
            s.refreshFieldStyles(lib);
    }
    NOTsetBool(result, chosen != 0 && s.setDefaultFieldStyle);
    return 1;
}

// ---- the table groups ----

int libprefsitem::tableGroup(tqappfile* lib, int groupId, int m2, int m3, notationparams& params, fldval& result)
{
    int entryKind = NOTtableGroupKind(groupId);
    int count = NOTtableGroupCount(groupId);
    int32_t selector = groupId == NOTidPrefReportFonts ? 1 : 0;
    const RECREF& ctx = NOTcallContext(params);
    auto groupItem = [&]() -> notationitem* {
        // The calling item may sit below the group already, and a clone of that ancestor keeps its
        // path. It has to be a clone because the new entry takes the group as its parent while the
        // caller's chain stays whole. Without such an ancestor a plain group is built under a new
        // preferences item.
        notationitem* group = params.item ? params.item->findAncestor(groupId, groupId) : nullptr;
        notationitem* copy = group ? group->clone() : nullptr;
        return copy ? copy : NOTnewPlainItem(int16_t(groupId), NOTnewLibPrefsItem(ctx, lib, nullptr, NOTidLibPrefs));
    };
    auto entryItem = [&](int n, bool byValue) {
        notationitem* item = NOTnewTableEntryItem(entryKind, lib, n, selector, groupItem(), 0);
        item->setByValue(byValue);
        result.setItemRef(item, true);
    };
    if (m3 == 0) {
        switch (m2) {
        case NOTidValue: result.setItemRef(groupItem(), true); return 1;
        case NOTidMember: {
            int32_t n = paramLong(params);
            // Entry 0 and entry count + 1 are left to the common property code, as is every other
            // case that breaks out of this switch.
            if (n >= 1 && n <= count) {
                entryItem(n, true);
                return 1;
            }
            break;
        }
        case NOTidFirst: entryItem(1, false); return 1;
        case NOTidNext: {
            fldvalbuf v;
            params.getItem(1, v);
            notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
            // The checks build on each other: the parameter must be an item reference, point to an
            // item, be a table entry, and match this kind, library and, for fonts, selector. With
            // 16 fonts entry 15 leads to 16, while 16 has no successor and goes to the common
            // code.
            auto* entry = it && NOTisItem(it) ? dynamic_cast<tableentryitem*>(it) : nullptr;
            if (entry && entry->kind() == entryKind && entry->library() == lib &&
                (entryKind != NOTkindFontEntry || (entry->selector() != 0) == (selector != 0)) && entry->entry() >= 0 &&
                entry->entry() < count) {
                entryItem(entry->entry() + 1, false);
                return 1;
            }
            break;
        }
        default: break;
        }
    }
    return NOTgetCommonProperty(this, entryKind, 0, 0, 0, groupId, m2, m3, params, result);
}
