// The preferences item: see prefsitem.h.
#include "notation/prefsitem.h"

#include <vector>

#include "calc/valueref.h"
#include "core/config.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "platform/displaysettings.h"
#include "platform/framebar.h"
#include "platform/help.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// A call on the program-wide preferences item is offered to a row of small handlers, where true
// ends the search and false passes the call to the next. The function answer fixes their order,
// with optional services of other layers at the end, and callMethod falls back to the base class.
// The handlers work on one state from NOTprefs, on the configuration file, on the locale
// characters or directly on the platform, so separate preferences items show the same values. A
// change that touches only the NOTprefs state is not written to the configuration file here.
constexpr int opGet = NOTidValue, opAssign = NOTidAssign, opCanAssign = NOTidCanAssign, opDescribe = 2;
constexpr int opAvailable = NOTidAvailable, opChoices = 29;
constexpr int cfgGeneral = 0;
constexpr int keyConfig719 = 1015, keyConfig1044 = 1024, keyConfig1106 = 1026, keyConfig1093 = 1025;
constexpr int keyConfig1135 = 1027, keySizeAtStart = 1028;
constexpr int groupWindowOption = 4, keyWindowOption = 1000;
constexpr int groupStartupText = 506, keyStartupText = 1;
constexpr int groupFrameMode = 29, keyFrameMode = 1000;
constexpr int firstFrameModeConst = 842, lastFrameModeConst = 844;
constexpr int firstGroupConst = 870, lastGroupConst = 879, groupConstOffset = 500;
constexpr int firstUserGroup = 600, lastUserGroup = 609;
constexpr int firstShortTextChoice = 80;
constexpr int textDecimalChars = 712, textDateChars = 660, textIconDescription = 1997;
constexpr int firstByIdValue = 331, lastByIdValue = 336;

// The ids the item answers, after the common ones, in their stored order.
std::vector<uint16_t> childStore;
uint16_t* prefsChildList()
{
    // Built for the first item and then shared by the later ones. The vector must not change
    // again, because the constructor gives its data pointer to the base class and a reallocation
    // would leave that pointer dangling.
    if (childStore.empty())
        NOTownChildList(childStore, {640, 641, 642, 643, 644, 646, 645, 647, 648, 649, 653, 650, 651, 652, 658,  677,
                                     678, 729, 674, 675, 676, 711, 819, 171, 172, 173, 174, 235, 249, 719, 817,  805,
                                     90,  91,  92,  93,  94,  316, 95,  97,  98,  99,  292, 293, 294, 295, 296,  297,
                                     298, 299, 310, 311, 312, 313, 314, 315, 165, 166, 167, 170, 178, 179, 134,  925,
                                     934, 935, 940, 941, 976, 961, 963, 975, 33,  992, 1018, 1044, 1048, 1049, 1050,
                                     1093, 1106, 1119, 1120, 1135, 1142, 1148, 1149, 1150, 1152, 1153, 1154, 1155,
                                     1156, 1159, 1165, 1166, 1164, 1170, 1172, 1173, 1176, 339, 1178});
    return childStore.data();
}

int32_t paramLong(const notationparams& params, int n = 1)
{
    fldvalbuf v;
    params.get(n, v);
    return v.getLong();
}

bool paramOn(const notationparams& params)
{
    fldvalbuf v;
    params.get(1, v);
    return v.getBool() == fvbYes;
}

void paramText(const notationparams& params, int n, str255& out)
{
    fldvalbuf v;
    params.get(n, v);
    v.getChar(out);
}

std::string paramString(const notationparams& params, int n = 1)
{
    str255 text;
    NOTparamText(params, n, text);
    // Conversion comes before the bytes are taken, so the string's size counts bytes of the
    // internal set; separatorsMember depends on that when it tests for five.
    text.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
}

void setText(fldval& result, const std::string& s)
{
    str255 text;
    text.set(reinterpret_cast<const unsigned char*>(s.data()), int32_t(s.size()), STRtagInternal);
    result.setChar(text, 0);
}

// ---- in memory ----------------------------------------------------------------------------------

// The switches that read and assign as booleans, and those that only read.
bool* optionOf(int id)
{
    // The address lies in the process-wide state, so switchSetting can read and store through it.
    // The place in options does not follow the id: 677 is element 4 and 1049 element 5.
    NOTprefsState& s = NOTprefs();
    switch (id) {
    case NOTidPrefFlag1: return &s.flag1;
    case NOTidPrefFlag2: return &s.flag2;
    case NOTidPrefOption641: return &s.options[0];
    case NOTidPrefOption642: return &s.options[1];
    case NOTidPrefOption643: return &s.options[2];
    case NOTidPrefOption677: return &s.options[4];
    case NOTidPrefOption1049: return &s.options[5];
    case NOTidPrefOption1050: return &s.options[6];
    case NOTidPrefOption1159: return &s.options[7];
    default: return nullptr;
    }
}

bool readOnlyState(int id, bool& value)
{
    NOTprefsState& s = NOTprefs();
    switch (id) {
    case NOTidPrefReadOnly650: value = s.states[0]; return true;
    case NOTidPrefReadOnly651: value = s.states[1]; return true;
    case NOTidPrefReadOnly652: value = s.states[2]; return true;
    default: return false;
    }
}

void noteSizeAtStart()
{
    NOTprefsState& s = NOTprefs();
    // The rest runs once per process. sizeAtStart keeps the configured number, or 0 when none is
    // stored, and stays fixed while size changes by assignment, so that the start size can be
    // restored.
    if (s.sizeNoted)
        return;
    s.sizeNoted = true;
    CFGget(cfgGeneral, keySizeAtStart, s.sizeAtStart, 0);
    s.size = s.sizeAtStart;
}

// A number the item keeps: read, and assigned within its rule. False when the id is not one.
bool numberSetting(int id, int op, const notationparams& params, fldval& result)
{
    NOTprefsState& s = NOTprefs();
    int32_t* at = nullptr;
    // Six consecutive ids map to values: 331 is element 0 and 334 element 3. Whatever the id, at
    // becomes the one address for both reading and assigning.
    if (id >= firstByIdValue && id <= lastByIdValue)
        at = &s.values[id - firstByIdValue];
    else if (id == NOTidPrefInterval)
        at = &s.interval;
    else if (id == NOTidPrefWaitSeconds)
        at = &s.waitSeconds;
    else if (id == NOTidPrefByte1048)
        at = &s.level;
    else if (id == NOTidPrefNumber992)
        at = &s.number;
    else if (id == NOTidPrefSize1142) {
        // This must come before size is used, or a first read would miss the configured size and a
        // first assignment of 0 would have no start value to go back to.
        noteSizeAtStart();
        at = &s.size;
    } else
        return false;
    if (op == opGet) {
        result.setLong(*at);
        return true;
    }
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (op != opAssign)
        return false;
    int32_t n = paramLong(params);
    bool taken = true;
    // Some settings pull a number into range and others refuse it: an interval of 10 is stored as
    // 30 and a wait of 90 as 60, both answered true, while 3 for member 1048 is refused and
    // answered false.
    switch (id) {
    case NOTidPrefInterval: n = n < 30 ? 30 : n; break;
    case NOTidPrefWaitSeconds: n = n < 0 ? 0 : (n > 60 ? 60 : n); break;
    case NOTidPrefByte1048: taken = n >= 0 && n <= 2; break;
    case NOTidPrefSize1142:
        // 0 asks for the size the program started with. That size has to pass the same test, so if
        // it is itself 0 the assignment is refused and size keeps its value.
        if (n == 0)
            n = s.sizeAtStart;
        taken = n >= 6 && n <= 63;
        break;
    default: break;
    }
    if (taken)
        *at = n;
    NOTsetBool(result, taken);
    return true;
}

// The members that read a fixed answer: always 0 (read only, or assignments ignored), or 1.
bool fixedAnswer(int id, int op, fldval& result)
{
    // The defaults describe a member that reads 0 and accepts assignments; the cases below change
    // only what differs. An accepted assignment answers true and its value is dropped.
    int value = 0;
    bool assignable = true;
    switch (id) {
    case NOTidPrefZero640:
    case NOTidPrefZero648:
    case NOTidPrefZero649: assignable = false; break;
    case NOTidPrefIgnored645: break;
    case NOTidPrefIgnored678:
    case NOTidPrefIgnored729: value = 1; break;
    case NOTidPrefIgnored658:
    case NOTidPrefIgnored819:
        if (op == opGet) {
            result.setChar(str255(), 0);
            return true;
        }
        break;
    default: return false;
    }
    if (op == opGet)
        result.setLong(value);
    else if (op == opCanAssign)
        NOTsetBool(result, assignable);
    else if (op == opAssign)
        NOTsetBool(result, assignable);
    else
        return false;
    return true;
}

// A boolean or read-only switch of the process.
bool switchSetting(int id, int op, const notationparams& params, fldval& result)
{
    bool value = false;
    // Read-only members are recognised first. Assigning one is answered with false rather than
    // passed on, so neither a later handler nor the base sees it.
    if (readOnlyState(id, value)) {
        if (op == opGet)
            NOTsetBool(result, value);
        else if (op == opCanAssign || op == opAssign)
            NOTsetBool(result, false);
        else
            return false;
        return true;
    }
    bool* at = optionOf(id);
    if (!at)
        return false;
    if (op == opGet)
        NOTsetBool(result, *at);
    else if (op == opCanAssign)
        NOTsetBool(result, true);
    else if (op == opAssign) {
        *at = paramOn(params);
        NOTsetBool(result, true);
    } else
        return false;
    return true;
}

// ---- the configuration file -----------------------------------------------------------------------

struct configFlag {
    int id, key;
    bool defaultOn;
    bool* memory;  // also kept in memory
};

bool configFlagSetting(int id, int op, const notationparams& params, fldval& result)
{
    NOTprefsState& s = NOTprefs();
    // The table is local because two rows take addresses from the state. A row with an address is
    // read from memory, a row without one from the file, where defaultOn applies when the key is
    // absent.
    const configFlag flags[] = {
        {NOTidPrefConfig719, keyConfig719, true, nullptr},
        {NOTidPrefConfig1044, keyConfig1044, true, nullptr},
        {NOTidPrefConfig1106, keyConfig1106, false, nullptr},
        {NOTidPrefConfig1093, keyConfig1093, false, &s.memoryFlag1093},
        {NOTidPrefConfig1135, keyConfig1135, false, &s.memoryFlag1135},
    };
    for (const configFlag& f : flags) {
        if (f.id != id)
            continue;
        if (op == opGet) {
            int32_t v = 0;
            if (f.memory)
                v = *f.memory;
            else
                CFGget(cfgGeneral, f.key, v, f.defaultOn ? 1 : 0);
            NOTsetBool(result, v != 0);
        } else if (op == opCanAssign) {
            NOTsetBool(result, true);
        } else if (op == opAssign) {
            const bool on = paramOn(params);
            // The memory copy has to be updated along with the file, because reading these flags
            // looks only at memory.
            if (f.memory)
                *f.memory = on;
            CFGsetValue(cfgGeneral, f.key, on ? 1 : 0);
            CFGsave();
            NOTsetBool(result, true);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

// A configuration group given as a constant of 870 to 879 (its value + 500) or as 600 to 609.
bool userGroup(const notationparams& params, int& group)
{
    fldvalbuf value;
    params.get(1, value);
    bool isConst = false;
    // A constant whose value is 103 becomes group 603, while a plain number must already be 600 to
    // 609. A constant of another range is tried as a number and has to pass the same check. group
    // is written only when the answer is true.
    int32_t n = value.type() == fftConstant ? value.getConstValue(firstGroupConst, lastGroupConst, isConst) : 0;
    if (isConst)
        n += groupConstOffset;
    else
        n = value.getLong();
    if (n < firstUserGroup || n > lastUserGroup)
        return false;
    group = n;
    return true;
}

// Methods 171 to 174: read and store numbers and texts of the user's configuration groups.
bool configMethod(int id, const notationparams& params, fldval& result)
{
    // The test relies on the four ids being consecutive, from reading a number to writing a text;
    // it is also what lets the default case below stand for writing a text.
    if (id < NOTidPrefReadConfigNumber || id > NOTidPrefWriteConfigText)
        return false;
    int group = 0;
    // The count is tested first, so the group, key and value or default are known to be given. A
    // call that fails here is still an answered one: the result is 0 and the base is not asked.
    if (params.count() < 3 || !userGroup(params, group)) {
        result.setLong(0);
        return true;
    }
    const int32_t key = paramLong(params, 2);
    switch (id) {
    case NOTidPrefReadConfigNumber: {
        int32_t v = 0;
        result.setLong(CFGget(group, key, v, paramLong(params, 3)));
        return true;
    }
    case NOTidPrefReadConfigText: {
        str255 def, out;
        paramText(params, 3, def);
        CFGgetText(group, key, out, def);
        result.setChar(out, 0);
        return true;
    }
    case NOTidPrefWriteConfigNumber: CFGsetValue(group, key, paramLong(params, 3)); break;
    default: {
        str255 text;
        paramText(params, 3, text);
        CFGsetText(group, key, text);
        break;
    }
    }
    // Without a non-zero fourth parameter this call does not save the change, so a series of
    // writes can be saved together by passing it with the last one.
    if (params.count() >= 4 && paramLong(params, 4) != 0)
        CFGsave();
    result.setLong(1);
    return true;
}

// Texts kept in the configuration file.
bool configTextSetting(int id, int op, const notationparams& params, fldval& result)
{
    if (id != NOTidPrefConfig963)
        return false;
    if (op == opGet) {
        str255 text, none;
        CFGgetText(groupStartupText, keyStartupText, text, none);
        result.setChar(text, 0);
    } else if (op == opCanAssign) {
        NOTsetBool(result, true);
    } else if (op == opAssign) {
        str255 text;
        paramText(params, 1, text);
        CFGsetText(groupStartupText, keyStartupText, text);
        CFGsave();
        NOTsetBool(result, true);
    } else {
        return false;
    }
    return true;
}

// ---- punctuation ----------------------------------------------------------------------------------

// The five characters: decimal point, thousands separator, parameter separator, then the date and
// the time separator.
std::string separators()
{
    const LOCcharacters& c = LOCchars;
    return std::string{char(c.decimal), char(c.thousands), char(c.parameter), char(c.datePunctuation[0]),
                       char(c.datePunctuation[1])};
}

bool separatorsMember(int op, const notationparams& params, fldval& result)
{
    if (op == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (op != opGet && op != opAssign)
        return false;
    // Reading without a parameter gives the five characters. Reading with one goes on below and
    // sets them, just as an assignment does.
    if (op == opGet && params.count() == 0) {
        setText(result, separators());
        return true;
    }
    const std::string s = paramString(params);
    if (s.size() != 5) {
        result.setLong(0);
        return true;
    }
    // The order matches separators, so a text read earlier can be assigned back: ,.;-: makes the
    // comma the decimal point, the full stop the thousands separator and the semicolon the
    // parameter separator, with - for dates and : for times. The change acts on the process-wide
    // characters and is not saved here.
    LOCcharacters& c = LOCchars;
    c.decimal = static_cast<unsigned char>(s[0]);
    c.thousands = static_cast<unsigned char>(s[1]);
    c.parameter = static_cast<unsigned char>(s[2]);
    c.datePunctuation[0] = static_cast<unsigned char>(s[3]);
    c.datePunctuation[1] = static_cast<unsigned char>(s[4]);
    result.setLong(1);
    return true;
}

// ---- the platform ---------------------------------------------------------------------------------

bool platformMember(int id, int op, const notationparams& params, fldval& result)
{
    NOTprefsState& s = NOTprefs();
    if (op == opCanAssign) {
        // The frame window's bar has nowhere to go without a frame window.
        NOTsetBool(result, id == NOTidPrefFrameMode ? APPframeWindow() != 0
                                                    : id != NOTidPrefLocalisation && id != NOTidPrefStartupEntries);
        // The ids repeat the cases of the switch below; a member added there has to be added here
        // too, or its can-assign question is passed on to the services and the base.
        return id == NOTidFullScreen || id == NOTidPrefStatusLine || id == NOTidPrefSingleInstance || id == NOTidPrefPlatformText ||
               id == NOTidPrefConfig676 || id == NOTidPrefIconId || id == NOTidPrefFrameMode ||
               id == NOTidPrefLocalisation || id == NOTidPrefLocalisationFile || id == NOTidPrefStartupEntries ||
               id == NOTidPrefText711 || id == NOTidPrefLibraryListPath;
    }
    const bool get = op == opGet, assign = op == opAssign;
    if (!get && !assign)
        return false;
    switch (id) {
    case NOTidPrefStatusLine:
        if (get)
            NOTsetBool(result, WNDframeExtras::the().statusShown);
        else {
            if (paramOn(params))
                WNDshowStatusLine();
            else
                WNDhideStatusLine();
            NOTsetBool(result, true);
        }
        return true;
    case NOTidFullScreen:
        if (get)
            NOTsetBool(result, WNDisFullScreen());
        else {
            WNDsetFullScreen(paramOn(params));
            NOTsetBool(result, true);
        }
        return true;
    case NOTidPrefSingleInstance:
        NOTsetBool(result, get ? SIsetSingleInstance() : (SIsetSingleInstance(paramOn(params)), true));
        return true;
    case NOTidPrefPlatformText:
        if (get)
            setText(result, s.platformText);
        else {
            s.platformText = paramString(params);
            NOTsetBool(result, true);
        }
        return true;
    case NOTidPrefConfig676: {
        int32_t v = 0;
        // The stored value is read for an assignment too, because the file is saved only on a
        // difference. A missing key counts as 1: assigning true then writes nothing, and assigning
        // false stores 0.
        CFGget(groupWindowOption, keyWindowOption, v, 1);
        if (get) {
            NOTsetBool(result, v != 0);
        } else {
            const bool on = paramOn(params);
            if (on != (v != 0)) {
                CFGsetValue(groupWindowOption, keyWindowOption, on ? 1 : 0);
                CFGsave();
            }
            NOTsetBool(result, true);
        }
        return true;
    }
    case NOTidPrefIconId:
        if (get)
            result.setLong(APPshell().frameIconNumber);
        else
            NOTsetBool(result, ICNsetFrameIcons(APPshell(), paramLong(params)));
        return true;
    case NOTidPrefFrameMode: {
        if (get) {
            int32_t v = 0;
            CFGget(groupFrameMode, keyFrameMode, v, 0);
            result.setConstOrLong(firstFrameModeConst, lastFrameModeConst, v);
        } else {
            const int32_t v = paramLong(params);
            // The bar is moved only when there is a frame window and the number lies between the
            // two limits; otherwise the answer is false and the bar is not touched.
            const bool placed = APPframeWindow() && v >= WNDbarOff && v <= WNDbarTop;
            if (placed)
                WNDwindowBar::the().setPosition(int(v));
            NOTsetBool(result, placed);
        }
        return true;
    }
    case NOTidPrefLocalisation: {
        if (get) {
            str255 name;
            LOCcurrentName(name);
            result.setChar(name, 0);
        } else {
            NOTsetBool(result, false);
        }
        return true;
    }
    case NOTidPrefLocalisationFile:
        // The localisation data file has one place beside the program; another cannot be loaded.
        if (get)
            result.setChar(str255(), 0);
        else
            NOTsetBool(result, false);
        return true;
    case NOTidPrefStartupEntries:
        if (get)
            result.setList(new qlist(LSTtext), true, false);
        else
            NOTsetBool(result, false);
        return true;
    case NOTidPrefText711:
        if (get)
            setText(result, s.shortText);
        else {
            std::string t = paramString(params);
            // A longer text is cut and still answered with true: of 20 bytes the first 15 are
            // kept.
            s.shortText = t.substr(0, 15);
            NOTsetBool(result, true);
        }
        return true;
    case NOTidPrefLibraryListPath:
        if (get)
            setText(result, s.libraryListPath);
        else {
            s.libraryListPath = paramString(params);
            NOTsetBool(result, true);
        }
        return true;
    default: return false;
    }
}

// The allowed values of 711: the texts from 80 up to the first empty one.
bool shortTextChoices(fldval& result)
{
    auto* list = new qlist(LSTtext);
    result.setList(list, true, false);
    // The loop has no upper limit and ends at the first empty text, so the texts must be numbered
    // without a gap: an empty 83 would leave only 80 to 82 as choices.
    for (int n = firstShortTextChoice;; ++n) {
        str255 text;
        RESloadString(n, text);
        if (text.length() == 0)
            break;
        list->insertRow(0, &text, 0);
    }
    return true;
}

bool answer(int m1, int m2, notationparams& params, fldval& result)
{
    if (m2 == opDescribe && m1 == NOTidPrefIconId) {
        str255 text;
        NOTgetItemText(textIconDescription, text);
        result.setChar(text, 0);
        return true;
    }
    if (m2 == opChoices && m1 == NOTidPrefText711)
        return shortTextChoices(result);
    if (m2 == opGet && configMethod(m1, params, result))
        return true;
    // This return is final: an operation that separatorsMember does not know skips the handlers
    // and services below and goes straight to the base.
    if (m1 == NOTidPrefSeparators)
        return separatorsMember(m2, params, result);
    if (numberSetting(m1, m2, params, result) || fixedAnswer(m1, m2, result) ||
        switchSetting(m1, m2, params, result) || configFlagSetting(m1, m2, params, result) ||
        configTextSetting(m1, m2, params, result) || platformMember(m1, m2, params, result))
        return true;
    const NOTservices& services = NOTserviceTable();
    // A service that is not registered is skipped, and the docking one also gets the item the call
    // came from. When none answers, the false lets callMethod turn to the base.
    if (services.prefsDocking && services.prefsDocking(params.item, m1, m2, params, result))
        return true;
    if (services.prefsPrint && services.prefsPrint(m1, m2, params, result))
        return true;
    return services.prefsServer && services.prefsServer(m1, m2, params, result);
}

}  // namespace

NOTprefsState& NOTprefs()
{
    static NOTprefsState state;
    return state;
}

prefsitem::prefsitem(notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(NOTkindSystem, parent, id, prefsChildList(), serialOut)
{
}

notationitem* prefsitem::duplicate(uint32_t* serialOut)
{
    auto* d = new prefsitem(nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

// The preferences items share one state, so equal kinds are enough; id and parent are not
// compared.
bool prefsitem::isSameItem(const RECREF&, notationitem* other) { return other && other->kind() == kind(); }

int prefsitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The value of the item itself is a clone of the preferences item found on its path, so the
    // caller gets an item of its own. If none is found the call runs on below.
    if (m1 == NOTidValue && m3 == 0) {
        notationitem* own = findAncestor(NOTidPrefs, NOTidPrefs);
        notationitem* copy = own ? own->clone() : nullptr;
        if (copy) {
            result.setItemRef(copy, true);
            return 1;
        }
    }
    if (m1 == NOTidGroup && m3 == 0 && (m2 == opGet || m2 == opAvailable)) {
        if (m2 == opAvailable)
            NOTsetBool(result, true);
        else
            result.setItemRef(NOTprefsDefaultParent(), true);
        return 1;
    }
    // answer is not given the third id, so only calls with 0 or the availability id may reach it;
    // the others go to the base at once.
    if ((m3 == 0 || m3 == opAvailable) && answer(m1, m2, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// A new item and its child are made on every call, so preferences items created without a parent
// do not share a chain.
notationitem* NOTprefsDefaultParent() { return NOTnewItem()->createChild(RECREF(), int16_t(NOTidPrefs), true); }

notationitem* NOTnewPrefsItem(notationitem* parent, int16_t id)
{
    if (!parent)
        parent = NOTprefsDefaultParent();
    return new prefsitem(parent, id);
}
