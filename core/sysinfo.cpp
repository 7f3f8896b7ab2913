// System information: the code table, and the kernel's own answers (the
// machine facts from /proc and uname) for what no layer registers.
#include "core/sysinfo.h"

#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/services.h"
#include "os/display.h"

namespace {

// An argument without blanks, tabs or double quotes is returned as it stands. Any other one is
// wrapped in double quotes, with each quote inside written as \", so a b"c becomes "a b\"c". Other
// characters, the backslash included, are copied unchanged.
std::string quoteArgument(const std::string& arg)
{
    // The test for an empty argument is needed because find_first_of also reports npos there.
    // Without it the argument would vanish from the command line instead of showing as "".
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    std::string q = "\"";
    for (char c : arg)
        q += c == '"' ? std::string("\\\"") : std::string(1, c);
    return q + "\"";
}

// ---- the kernel's own answers, for the members the services leave empty

bool ownMousePresent(bool& present)
{
    present = os::sysMetric(os::sm::mousePresent) != 0;
    return true;
}

bool ownScreenSize(int& width, int& height)
{
    width = os::sysMetric(os::sm::cxScreen);
    height = os::sysMetric(os::sm::cyScreen);
    return true;
}

// The kernel ends each argument with a NUL byte, so reading up to '\0' yields one argument at a
// time, blanks and all. If the file can't be opened the loop doesn't run and the result is empty.
std::string ownCommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string line, arg;
    // An empty argument comes back from quoteArgument as two quotes, so line is empty only before
    // the first argument and no separator is lost.
    while (std::getline(in, arg, '\0'))
        line += (line.empty() ? "" : " ") + quoteArgument(arg);
    return line;
}

// The 586 becomes class 5 in processorClass. The 0 given on other processors matches no case
// there, which leaves the class unanswered.
int ownProcessorType()
{
#if defined(__i386__) || defined(__x86_64__)
    return 586;  // what a 32-bit program is told on any Pentium-class or later processor
#else
    return 0;
#endif
}

// Picks three lines out of /proc/meminfo by key and turns their kB into bytes. status is written
// only once both physical figures are known, so a failed call leaves it alone.
bool ownMemoryStatus(SYSmemoryStatus& status)
{
    std::ifstream in("/proc/meminfo");
    // -1 marks a figure not yet found. Swap starts at 0 instead because a missing SwapFree line is
    // no reason to fail.
    double total = -1, available = -1, swapFree = 0;
    std::string key;
    double kb;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        if (!(fields >> key >> kb))
            continue;
        if (key == "MemTotal:")
            total = kb * 1024;
        if (key == "MemAvailable:")
            available = kb * 1024;
        if (key == "SwapFree:")
            swapFree = kb * 1024;
    }
    // Besides catching missing lines, this keeps the division below from dividing by zero.
    if (total <= 0 || available < 0)
        return false;
    status.totalPhysical = total;
    status.availablePhysical = available;
    status.availablePageFile = swapFree;
    // Adding 0.5 before the cut rounds to the nearest per cent: total 1000 and available 333 give
    // 66.7, hence 67.
    status.loadPercent = static_cast<int>((total - available) * 100 / total + 0.5);
    return true;
}

// The kernel's release numbers; the platform id and product type are those of
// the NT family, which the rest of the system takes this program to run on.
bool ownOsVersion(SYSosVersion& version)
{
    utsname u;
    if (uname(&u) != 0)
        return false;
    // sscanf stores only the parts it can read, so the reset is what makes the rest 0. A release
    // of "6.1.0-13" gives 6, 1 and 0, while "5.15" leaves build at 0.
    version = SYSosVersion{};
    std::sscanf(u.release, "%d.%d.%d", &version.major, &version.minor, &version.build);
    version.platformId = 2;
    version.productType = 1;
    return true;
}

// Each question: the registered answer, or the kernel's own.
struct Source {
    const SYSinfoServices& s = SVCserviceTable().system;

    bool mousePresent(bool& present) const
    {
        return s.mousePresent ? s.mousePresent(present) : ownMousePresent(present);
    }
    // There is no kernel fallback here: an unset service gives false, which SYSgetInfo passes on
    // as "not answered".
    bool printerName(std::string& name) const { return s.printerName && s.printerName(name); }
    bool paletteDisplay(bool& flag) const { return s.paletteDisplay && s.paletteDisplay(flag); }
    bool screenSize(int& width, int& height) const
    {
        return s.screenSize ? s.screenSize(width, height) : ownScreenSize(width, height);
    }
    bool dialogBaseUnits(int& x, int& y) const { return s.dialogBaseUnits && s.dialogBaseUnits(x, y); }
    // An unset service also gives false here, but SYSgetInfo stores that as the answer 0 and
    // reports success.
    bool embedded() const { return s.embedded && s.embedded(); }
    std::string hostText() const { return s.hostText ? s.hostText() : std::string(); }
    std::string commandLine() const { return s.commandLine ? s.commandLine() : ownCommandLine(); }
    bool serverMode() const { return s.serverMode && s.serverMode(); }
    int processorType() const { return s.processorType ? s.processorType() : ownProcessorType(); }
    bool memoryStatus(SYSmemoryStatus& status) const
    {
        return s.memoryStatus ? s.memoryStatus(status) : ownMemoryStatus(status);
    }
    bool osVersion(SYSosVersion& version) const { return s.osVersion ? s.osVersion(version) : ownOsVersion(version); }
};

Source source() { return Source{}; }

// Like the other two setters it clears the whole value first, so nothing of an earlier answer
// survives, and it returns true so that callers can chain it after && or return it directly.
bool setInteger(SYSinfoValue& v, int32_t n)
{
    v = SYSinfoValue{};
    v.integer = n;
    return true;
}

bool setNumber(SYSinfoValue& v, double n)
{
    v = SYSinfoValue{};
    v.kind = SYSinfoValue::kindNumber;
    v.number = n;
    return true;
}

// Enforces the 255-byte limit of SYSinfoValue::text by cutting, so a command line of 300 bytes
// loses its last 45. The tag is 2 unless the caller passes another.
bool setText(SYSinfoValue& v, std::string text, uint8_t tag = 2)
{
    v = SYSinfoValue{};
    v.kind = SYSinfoValue::kindText;
    if (text.size() > 255)
        text.resize(255);
    v.text = std::move(text);
    v.tag = tag;
    return true;
}

// The results go out as doubles because byte counts can exceed the 32-bit integer field. The
// default branch serves SYSinfoAvailableWithPageFile, the one code SYSgetInfo sends here without a
// case of its own.
bool memory(int code, SYSinfoValue& v)
{
    SYSmemoryStatus m;
    if (!source().memoryStatus(m))
        return false;
    switch (code) {
    case SYSinfoAvailableMemory: return setNumber(v, m.availablePhysical);
    case SYSinfoTotalMemory: return setNumber(v, m.totalPhysical);
    case SYSinfoMemoryLoad: return setNumber(v, m.loadPercent);
    default: return setNumber(v, m.availablePhysical + m.availablePageFile);
    }
}

bool processorClass(SYSinfoValue& v)
{
    switch (source().processorType()) {
    case 386: return setInteger(v, 3);
    case 486: return setInteger(v, 4);
    case 586: return setInteger(v, 5);
    default: return false;
    }
}

// Joins the nine fields with commas. Kernel release 6.1.0 with ownOsVersion's fixed values gives
// "6,1,0,2,,0,0,0,1", where the empty fifth field is the service pack.
bool versionText(SYSinfoValue& v)
{
    SYSosVersion o;
    if (!source().osVersion(o))
        return false;
    // With at most 127 bytes here, eight 32-bit numbers of up to 11 characters and eight commas,
    // the text needs at most 224 bytes with its terminator and fits the buffer.
    std::string sp = o.servicePack.substr(0, 127);
    char text[256];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%s,%d,%d,%d,%d", o.major, o.minor, o.build, o.platformId, sp.c_str(),
                  o.servicePackMajor, o.servicePackMinor, o.suiteMask, o.productType);
    return setText(v, text, 3);
}

// Serves questions that yield two numbers under neighbouring codes: the even code takes the first,
// the odd one the second. So 104 is the width and 105 the height, 120 the x unit and 121 the y
// unit. Renumbering these codes must keep that parity.
bool pair(int code, bool (Source::*ask)(int&, int&) const, SYSinfoValue& v)
{
    int a = 0, b = 0;
    if (!(source().*ask)(a, b))
        return false;
    return setInteger(v, code % 2 == 0 ? a : b);
}

}  // namespace

// The setters run only after a question has been answered, so value keeps its old content whenever
// the result is false.
bool SYSgetInfo(int code, SYSinfoValue& value)
{
    const Source s = source();
    bool flag = false;
    std::string text;
    switch (code) {
    case SYSinfoMousePresent: return s.mousePresent(flag) && setInteger(value, flag);
    case SYSinfoPrinterName: return s.printerName(text) && setText(value, text);
    case SYSinfoPaletteDisplay: return s.paletteDisplay(flag) && setInteger(value, flag);
    case SYSinfoScreenWidth:
    case SYSinfoScreenHeight: return pair(code, &Source::screenSize, value);
    case SYSinfoAvailableMemory:
    case SYSinfoTotalMemory:
    case SYSinfoMemoryLoad:
    case SYSinfoAvailableWithPageFile: return memory(code, value);
    case SYSinfoProcessorClass: return processorClass(value);
    case SYSinfoVersionText: return versionText(value);
    case SYSinfoDialogUnitsX:
    case SYSinfoDialogUnitsY: return pair(code, &Source::dialogBaseUnits, value);
    case SYSinfoEmbedded: return setInteger(value, s.embedded());
    // Outside embedded mode the host service isn't asked, and the code is still answered, with an
    // empty text.
    case SYSinfoHostText: return setText(value, s.embedded() ? s.hostText() : std::string());
    case SYSinfoCommandLine: return setText(value, s.commandLine());
    case SYSinfoServerMode: return setInteger(value, s.serverMode());
    case SYSinfoZero1:
    case SYSinfoZero2: return setInteger(value, 0);
    default: return false;
    }
}
