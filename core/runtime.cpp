// The running application's values: see runtime.h.
#include "core/runtime.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/eventmessage.h"
#include "core/file.h"
#include "core/locale.h"
#include "core/queue.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/sysinfo.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "os/dc.h"

namespace {

// Texts that name the hash variables the event description lists, first number of each.
struct nameRun {
    int text;
    int first;
};
constexpr nameRun hashNameRuns[] = {{717, 69}, {770, 127}, {771, 137}, {772, 148}};

constexpr int textSystemValue208 = 3009;
constexpr int textComponentOption = 24991, textOn = 780, textOff = 781;

const SVCruntime& runtime() { return SVCserviceTable().runtime; }

// The i-th "+"-separated name of a text.
std::string namePart(int text, int index)
{
    str255 t;
    RESloadString(text, t);
    std::string all(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t plus = all.find('+', start);
        if (plus == std::string::npos)
            return std::string();
        start = plus + 1;
    }
    return all.substr(start, all.find('+', start) - start);
}

std::string hashName(int number)
{
    const nameRun* run = nullptr;
    for (const nameRun& r : hashNameRuns)
        if (number >= r.first)
            run = &r;
    if (!run)
        return std::string();
    std::string name = namePart(run->text, number - run->first);
    return name.empty() ? name : "#" + name;
}

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// The boolean hash variables of the event codes; false for a number that is not one.
bool codeBoolean(int n, const qeventrecord& r, bool& out)
{
    const int32_t c = r.code, s = r.secondCode;
    switch (n) {
    case 69: out = c == 1 || c == 2; return true;
    case 70: out = c == 1; return true;
    case 71: out = c == 2; return true;
    case 72: out = c == 3; return true;
    case 73: out = c == 4 || c == 6; return true;
    case 74: out = c == 5 || c == 7; return true;
    case 75:
    case 76:
    case 77:
    case 78: out = s == n - 71; return true;
    case 79: out = s == 10; return true;
    case 80: out = c == 10; return true;
    case 82: out = c == 11 || c == 12; return true;
    case 83: out = c == 11; return true;
    case 84: out = c == 12; return true;
    case 85: out = c == 8; return true;
    case 86: out = r.key.isVirtual() && r.key.getVChar() == RTkeyKeypadEnter; return true;
    case 87: out = r.key.isVirtual() && r.key.getVChar() == RTkeyEnter; return true;
    case 88: out = r.key.isShift(); return true;
    case 89:
    case 90: out = r.key.isCtrl(); return true;
    case 91:
    case 92: out = r.key.isAlt(); return true;
    case 127: out = s == 15; return true;
    case 130:
    case 131:
    case 132:
    case 133: out = s == n - 114; return true;
    case 148: out = s == 26; return true;
    case 149: out = s == 27; return true;
    default: break;
    }
    if (n >= 135 && n <= 140) {
        out = s == n - 115;
        return true;
    }
    if (n >= 141 && n <= 147) {
        const int32_t wanted = 16002 + (n - 141);
        out = s == wanted || s == wanted - 10999;
        return true;
    }
    if (n >= 151 && n <= 155) {
        out = s == n - 123;
        return true;
    }
    if (n >= 158 && n <= 161) {
        out = c == n - 144;
        return true;
    }
    return false;
}

// The names of the true booleans among hash variables from to to, separated by ", ".
std::string trueNames(const qeventrecord& r, int from, int to)
{
    std::string out;
    for (int n = from; n <= to; ++n) {
        bool b = false;
        if (!codeBoolean(n, r, b) || !b)
            continue;
        const std::string name = hashName(n);
        if (name.empty())
            continue;
        if (!out.empty())
            out += ", ";
        out += name;
    }
    return out;
}

uint8_t contextEventFlag()
{
    qthreadrec* r = THRVrecord();
    return r ? r->eventFlag : 0;
}

// The n-th entry of names (from 0), or false.
bool nthName(const std::vector<std::string>& names, int n, RTvalue& out)
{
    out.setText(n >= 0 && size_t(n) < names.size() ? names[size_t(n)] : std::string());
    return true;
}

bool classNameValue(const THRVclassRef& ref, RTvalue& out)
{
    str255 name;
    if (!ref.isNull())
        RTlibClassName(name, ref, nullptr);
    out.setText(textOf(name), uint8_t(name.tag()));
    return true;
}

bool osVersionText(RTvalue& out)
{
    SYSinfoValue v;
    int major = 0, minor = 0;
    if (SYSgetInfo(SYSinfoVersionText, v))
        std::sscanf(v.text.c_str(), "%d,%d", &major, &minor);
    out.setText(std::to_string(major) + "." + std::to_string(minor));
    return true;
}

bool programFolder(RTvalue& out)
{
    str255 folder;
    if (!FILEprogramFolder(folder))
        folder.set("", 0, STRtagOs);
    out.setText(textOf(folder), uint8_t(folder.tag()));
    return true;
}

// The switches of the system function: they act and answer 1.
bool systemSwitch(int n, RTvalue& out)
{
    const SVCruntime& s = runtime();
    if (n >= 3000 && n <= 3004) {
        if (!s.sequenceLog || !s.sequenceLog(n))
            return false;
    } else if (n == RTsysComponentOptionOn || n == RTsysComponentOptionOff) {
        RTswitchComponentOption(n == RTsysComponentOptionOn);
    } else if (n == 3005 || n == 3006 || n == 4019 || n == 6000 || n == 6001) {
        // The remote task trace, the component manager's refresh and the value layer's formatting
        // option belong to layers that are not there to switch: the switch is taken and has no
        // effect.
    } else {
        return false;
    }
    out.setInteger(1);
    return true;
}

}  // namespace

void RTswitchComponentOption(bool on)
{
    str255 text, state;
    RESloadString(textComponentOption, text);
    RESloadString(on ? textOn : textOff, state);
    SVCtell(SVCdebuggerServices().addTraceLine, text, state, false, false);
    SVCtell(runtime().componentOption, on);
}

int32_t RTvalue::asInteger() const
{
    switch (kind) {
    case kindInteger: return integer;
    case kindNumber: return number >= 2147483647.0 ? 2147483647 : number <= -2147483648.0 ? INT32_MIN : int32_t(number);
    case kindBoolean: return boolean ? 1 : 0;
    case kindText: return int32_t(std::strtol(text.c_str(), nullptr, 10));
    default: return 0;
    }
}

std::string RTvalue::asText() const
{
    switch (kind) {
    case kindInteger: return std::to_string(integer);
    case kindNumber: {
        char b[64];
        std::snprintf(b, sizeof b, "%.15g", number);
        return b;
    }
    case kindBoolean: return boolean ? "1" : "0";
    case kindText: return text;
    default: return std::string();
    }
}

qeventrecord& RTdefaultEventRecord()
{
    static qeventrecord record;
    return record;
}

qeventrecord& RTcurrentEventRecord()
{
    const auto& queueOf = SVCexecServices().queueOf;
    if (qcontext* c = THRVcontext(); c && queueOf)
        if (qeventqueue* q = queueOf(c))
            if (qeventrecord* r = q->eventRecord())
                return *r;
    return RTdefaultEventRecord();
}

bool RTgetHashVar(int n, RTvalue& out)
{
    const SVCruntime& s = runtime();
    const qeventrecord& r = RTcurrentEventRecord();
    bool b = false;
    if (codeBoolean(n, r, b)) {
        out.setBoolean(b);
        return true;
    }
    switch (n) {
    case RThashPrintCount:
    case RThashPrintValue: {
        int32_t v = 0;
        if (!s.printCounter || !s.printCounter(n, v))
            return false;
        out.setInteger(v);
        return true;
    }
    case RThashTopState: out.setBoolean(s.topWindowState && s.topWindowState() == 1); return true;
    case RThashContextFlag: out.setBoolean(contextEventFlag() != 0); return true;
    case RThashEventCode: out.setInteger(r.code); return true;
    case RThashFurtherNumber: out.setInteger(r.furtherNumber); return true;
    case RThashField: out.setInteger(r.fieldNumber); return true;
    case RThashEventText: out.setText(textOf(r.text), uint8_t(r.text.tag())); return true;
    case RThashZero: out.setInteger(0); return true;
    case RThashLibraryValue: {
        int32_t v = 0;
        if (!s.libraryValue || !s.libraryValue(v))
            return false;
        out.setInteger(v);
        return true;
    }
    case RThashTopClass: {
        str255 name;
        if (!s.frontWindowClass || !s.frontWindowClass(name))
            name.set("", 0, STRtagInternal);
        out.setText(textOf(name), uint8_t(name.tag()));
        return true;
    }
    case RThashKeyText: {
        std::string text;
        if (r.key.isCharacter()) {
            const uint32_t c = r.key.getChar();
            if (c && c < 256)
                text.assign(1, char(c));
        }
        out.setText(text);
        return true;
    }
    case RThashVirtualKey: out.setInteger(r.key.isVirtual() ? r.key.getVChar() : 0); return true;
    case RThashOtherField: out.setInteger(r.otherFieldNumber); return true;
    case RThashRecordFlag: out.setInteger(r.flag); return true;
    case RThashRedraw:
        if (s.redrawField && r.otherFieldInstance)
            s.redrawField(r.otherFieldInstance, r.otherFieldNumber);
        out.setInteger(0);
        return true;
    default: return false;
    }
}

bool RTsetHashVar(int n, const RTvalue& value)
{
    qeventrecord& r = RTcurrentEventRecord();
    switch (n) {
    case RThashPrintValue:
        if (runtime().setPrintValue)
            runtime().setPrintValue(value.asInteger());
        return true;
    case RThashEventCode: r.code = value.asInteger(); return true;
    case RThashFurtherNumber: r.furtherNumber = value.asInteger(); return true;
    case RThashField: r.fieldNumber = value.asInteger(); return true;
    case RThashEventText: {
        std::string t = value.asText();
        r.text.set(t.data(), int(t.size()), value.kind == RTvalue::kindText ? value.tag : STRtagInternal);
        return true;
    }
    default: return false;
    }
}

std::string RTeventDescription(const qeventrecord& r)
{
    std::string out = trueNames(r, 69, 99);
    out += "; " + textOf(r.text) + " (" + std::to_string(r.fieldNumber) + ")";
    std::string key;
    if (r.key.isCharacter() && r.key.getChar() && r.key.getChar() < 256)
        key.assign(1, char(r.key.getChar()));
    out += ", " + hashName(RThashKeyText) + "=" + key;
    out += ", " + hashName(RThashVirtualKey) + "=" + std::to_string(r.key.isVirtual() ? r.key.getVChar() : 0);
    out += ", " + hashName(RThashOtherField) + "=" + std::to_string(r.otherFieldNumber);
    const std::string more = trueNames(r, 127, 160);
    if (!more.empty())
        out += ", " + more;
    return out;
}

bool RTgetSystemValue(int n, RTvalue& out)
{
    const SVCruntime& s = runtime();
    qthreadrec* record = THRVrecord();
    if (n >= 30 && n <= 49)
        return nthName(s.shownLibraryNames ? s.shownLibraryNames() : std::vector<std::string>(), n - 30, out);
    if (n >= 50 && n <= 79)
        return nthName(s.shownWindowClasses ? s.shownWindowClasses() : std::vector<std::string>(), n - 50, out);
    switch (n) {
    case 1: out.setText(textOf(RTapp().startFolder), uint8_t(RTapp().startFolder.tag())); return true;
    case 117: {
        const str255& t = RTapp().brandedVersion.isEmpty() ? RTapp().startFolder : RTapp().brandedVersion;
        out.setText(textOf(t), uint8_t(t.tag()));
        return true;
    }
    case 6: out.setText("N"); return true;
    case 7: return osVersionText(out);
    case 8: out.setText("WIN32"); return true;
    case 9: out.setText("\\"); return true;
    case 10: {
        str255 name;
        if (!s.runningLibraryName || !s.runningLibraryName(name))
            name.set("", 0, STRtagInternal);
        out.setText(textOf(name), uint8_t(name.tag()));
        return true;
    }
    case 80: return classNameValue(record ? record->reportClass : THRVclassRef{}, out);
    case 81: return classNameValue(record ? record->searchClass : THRVclassRef{}, out);
    case 82: {
        str255 name;
        if (!s.mainFileName || !s.mainFileName(name))
            name.set("", 0, STRtagInternal);
        out.setText(textOf(name), uint8_t(name.tag()));
        return true;
    }
    case 83: {
        int32_t count = 0;
        if (s.mainFileCount)
            s.mainFileCount(count);
        out.setInteger(count);
        return true;
    }
    case 84: out.setText(RTeventDescription(RTcurrentEventRecord())); return true;
    case 86: {
        // The running event's parameters, as the event layer writes them out.
        str255 parameters;
        EVTparametersText(parameters);
        out.setText(textOf(parameters), uint8_t(parameters.tag()));
        return true;
    }
    case 85:
    case 185: {
        str255 place;
        if (!s.runningMethodPlace || !s.runningMethodPlace(n == 185, place))
            place.set("", 0, STRtagInternal);
        out.setText(textOf(place), uint8_t(place.tag()));
        return true;
    }
    case 87: out.setInteger(os::screenDpiX()); return true;
    case 88: out.setInteger(os::screenDpiY()); return true;
    case 89: {
        if (record && !record->searchClass.isNull())
            return classNameValue(record->searchClass, out);
        str255 search;
        if (!s.currentSearchText || !s.currentSearchText(search))
            search.set("", 0, STRtagInternal);
        out.setText(textOf(search), uint8_t(search.tag()));
        return true;
    }
    case 90: out.setInteger(s.waitingMethodCalls ? s.waitingMethodCalls() : 0); return true;
    // The value layer's punctuation: decimal point, thousands separator, list separator and the
    // separator between library and class names.
    case 91: out.setText(std::string(1, char(LOCchars.decimal))); return true;
    case 92: out.setText(std::string(1, char(LOCchars.thousands))); return true;
    case 93: out.setText(std::string(1, char(LOCchars.parameter))); return true;
    case 94: out.setText(std::string(1, char(LOCchars.nameSeparator))); return true;
    case 112: out.setInteger(1); return true;
    case 113:
    case 114: out.setEmptyNumber(); return true;
    case 115:
    case 209: return programFolder(out);
    case 116:
    case 205: out.setInteger(0); return true;
    case 122: out.setBoolean(s.webServerListening && s.webServerListening()); return true;
    case 206:
    case 207: out.setBoolean((RTapp().options[0] >> (n - 206)) & 1); return true;
    case 208: {
        str255 t;
        RESloadString(textSystemValue208, t);
        out.setText(textOf(t), uint8_t(t.tag()));
        return true;
    }
    case 197: out.setBoolean(false); return true;  // no visual styles here
    case 210: out.setInteger(int32_t(std::max(1u, std::thread::hardware_concurrency()))); return true;
    case 211: out.setBoolean(s.componentLibraryLoaded && s.componentLibraryLoaded("OXML")); return true;
    default: break;
    }
    return systemSwitch(n, out);
}

void RTresetEvent(int mode)
{
    if (mode == 1)
        return;
    const SVCruntime& s = runtime();
    if (s.resetFieldEvents)
        s.resetFieldEvents();
    RTcurrentEventRecord().reset();
    if (qthreadrec* r = THRVrecord())
        r->eventFlag = 0;
    if (s.freeDeferredWindows)
        s.freeDeferredWindows();
    if (s.deferredFieldWork)
        s.deferredFieldWork();
}

bool RTmenuLine(int menuId, int line, strxxx& text, int32_t& command)
{
    command = 0;
    text.set("", 0, STRtagInternal);
    const SVCruntime& s = runtime();
    if (menuId < RTfirstStandardMenu || menuId > RTlastStandardMenu || line < 1 || !s.standardMenuBase)
        return false;
    const int base = s.standardMenuBase(menuId);
    if (base <= 0)
        return false;
    // The lines run up to the first empty text: a line past it does not exist.
    str255 t;
    for (int i = 1; i <= line; ++i) {
        RESloadString(base + i - 1, t);
        if (t.isEmpty())
            return false;
    }
    text = t;
    const int32_t n = s.menuLineCommand ? s.menuLineCommand(t) : 0;
    command = n > 0 ? RTmenuCommandBase + n : 0;
    return true;
}

bool RTnextMenuLine(const RTmenuRef& menu, int& cursor, strxxx& text, int32_t& command)
{
    command = 0;
    text.set("", 0, STRtagInternal);
    const int line = cursor < 0 ? 1 : cursor + 1;
    bool found = false;
    if (menu.standardId) {
        found = RTmenuLine(menu.standardId, line, text, command);
    } else if (menu.instance || menu.library) {
        const SVCruntime& s = runtime();
        found = s.menuClassLine && s.menuClassLine(menu.instance, menu.library, menu.classNumber, line, text, command);
        if (!found || command < 0 || command > RTmenuCommandBase)
            command = 0;
    }
    if (found)
        cursor = line;
    return found;
}

bool RTfindMenuLine(int32_t command, int& menuId, int& line)
{
    if (command <= 0)
        return false;
    str255 text;
    for (int m = RTfirstStandardMenu; m <= RTlastStandardMenu; ++m) {
        int32_t c = 0;
        for (int l = 1; RTmenuLine(m, l, text, c); ++l)
            if (c == command) {
                menuId = m, line = l;
                return true;
            }
    }
    return false;
}
