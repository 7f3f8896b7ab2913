// The settings store, single instance and the saved frame placement: see settings.h.
#include "platform/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "core/file.h"
#include "core/strings.h"
#include "core/textcatalog.h"
#include "core/texts.h"
#include "os/atom.h"
#include "os/display.h"
#include "os/input.h"
#include "os/instance.h"
#include "os/pathmap.h"
#include "os/settingsfile.h"
#include "os/window.h"
#include "platform/services.h"
#include "platform/shell.h"

namespace {

struct KeyCache {
    std::string base, folder;
};

KeyCache& cache()
{
    static KeyCache c;
    return c;
}

std::string osOf(const strxxx& s)
{
    str255 copy(s);
    copy.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

std::string ownText(int id)
{
    str255 t;
    RESloadOwnString(id, t);
    return osOf(t);
}

const std::string& keyBase()
{
    KeyCache& c = cache();
    if (c.base.empty()) {
        str255 product;
        INIproductName(product);
        const std::string& version = APPstartup().version;
        char digit = !version.empty() && version[0] >= '0' && version[0] <= '9' ? version[0] : '0';
        c.base = ownText(70) + osOf(product) + " V" + digit + "\\";
    }
    return c.base;
}

const std::string& folderSuffix()
{
    KeyCache& c = cache();
    if (c.folder.empty()) {
        str255 folder;
        FILEprogramFolder(folder);
        std::string f = osOf(folder);
        while (!f.empty() && (f.back() == '/' || f.back() == '\\'))
            f.pop_back();
        for (char& ch : f)
            if (ch == '/' || ch == '\\')
                ch = '.';
        c.folder = f + "\\";
    }
    return c.folder;
}

std::string sectionPath(int section, bool withFolder) { return INIkeyPath(withFolder) + ownText(60 + section); }

// The hand-over channel's name: the installation's key.
std::string channelKey() { return INIkeyPath(true); }

std::string utf8(const std::string& os) { return TXTosToUtf8(os); }

bool parseHandle(const std::string& text, int64_t& value)
{
    value = 0;
    if (text.empty())
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || value > INT32_MAX)
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (text[0] == '-')
        value = -value;
    return value >= INT32_MIN && value <= INT32_MAX;
}

// The file a second start hands over, as the running instance checks it before it opens it: an
// absolute name of a readable regular file, no longer than an atom holds.
bool acceptableFile(const std::string& path, std::string& osName)
{
    if (path.empty() || path[0] != '/')
        return false;
    for (unsigned char c : path)
        if (c < 32 || c == 127)
            return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0)
        return false;
    osName = os::pathFromSystem(path);
    return !osName.empty() && osName.size() <= 255;
}

void bringForward(os::Win frame)
{
    if (os::winIsIconic(frame))
        os::winShow(frame, os::show::restore);
    os::winBringToTop(frame);
    os::activeSet(frame);
}

int onHandOver(const os::InstanceRequest& request)
{
    os::Win frame = APPshell().frame;
    if (!frame || request.window != frame || !os::winIsWindow(frame) || os::className(frame) != "J4")
        return os::handover::notMine;
    if (request.file.empty()) {
        bringForward(frame);
        return os::handover::done;
    }
    std::string name;
    if (!acceptableFile(request.file, name))
        return os::handover::refused;
    uint16_t atom = os::atomAdd(name);
    if (!atom || !os::msgPost(frame, APPcontrolMessage, 14, atom)) {
        if (atom)
            os::atomDelete(atom);
        return os::handover::refused;
    }
    return os::handover::done;
}

}  // namespace

void INIproductName(strxxx& out)
{
    const SHELLlibraries& l = PLATserviceTable().libraries;
    RESloadString(l.optionFlag && l.optionFlag() ? 22551 : 1, out);
}

void INIresetCache() { cache() = KeyCache{}; }

std::string INIkeyPath(bool withFolder) { return keyBase() + (withFolder ? folderSuffix() : std::string()); }

int INIgetString(int section, const char* name, std::string& out, int size, bool withFolder)
{
    out.clear();
    std::string value;
    if (!os::settingsRead(utf8(sectionPath(section, withFolder)), name, value))
        return 0;
    std::string bytes;
    if (!TXTutf8ToOs(value, bytes))
        bytes = value;
    if (size > 0 && int(bytes.size()) > size - 1)
        bytes.resize(size_t(size - 1));
    out = bytes;
    return int(out.size());
}

void INIputString(int section, const char* name, const std::string& value, bool withFolder)
{
    (void)os::settingsWrite(utf8(sectionPath(section, withFolder)), name, utf8(value));
}

bool INIreadOrderingLine(const std::string& name, int maxChars, std::string& value)
{
    return INIgetString(INInational, name.c_str(), value, maxChars + 1, true) > 0;
}

void INIwriteOrderingLine(const std::string& name, const std::string& value)
{
    INIputString(INInational, name.c_str(), value, true);
}

bool INIgetFlag(int textNumber)
{
    str15 name;
    RESloadString(textNumber, name);
    if (name.isEmpty())
        return false;
    std::string value;
    if (INIgetString(INIgeneral, osOf(name).c_str(), value, 15, true) == 0)
        return false;
    str15 text(value.c_str(), STRtagOs);
    int32_t n = 0;
    return vali(text, n) && n != 0;
}

bool SIsetSingleInstance()
{
    std::string value;
    if (INIgetString(INIgeneral, "SingleInstance", value, 15, true) == 0)
        return false;
    int32_t n = 0;
    return vali(str15(value.c_str(), STRtagOs), n) && n != 0;
}

bool SIsetSingleInstance(bool on)
{
    INIputString(INIgeneral, "SingleInstance", on ? "1" : "0", true);
    SIfindInstance(on ? APPshell().frame : 0, false);
    return on;
}

os::Win SIfindInstance(os::Win win, bool lookUp)
{
    if (!lookUp) {
        INIputString(INIgeneral, "HWND", std::to_string(int32_t(win)), true);
        if (win)
            os::instanceListen(channelKey(), onHandOver);
        else
            os::instanceStopListening();
        return win;
    }
    std::string value;
    int64_t handle = 0;
    if (INIgetString(INIgeneral, "HWND", value, 15, true) && parseHandle(value, handle) && handle != 0 &&
        os::instanceSend(channelKey(), os::InstanceRequest{uint32_t(handle), {}}) == os::handover::done)
        return os::Win(handle);
    INIputString(INIgeneral, "HWND", "0", true);
    return 0;
}

bool SIhandOver(os::Win instance, const strxxx& file)
{
    std::string path = os::resolvePath(osOf(file));
    if (!path.empty() && path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        path = std::string(cwd) + "/" + path;
    }
    return os::instanceSend(channelKey(), os::InstanceRequest{instance, path}) == os::handover::done;
}

// ---- the frame placement

void APPsaveWindowPos(os::Win frame)
{
    if (!frame || os::winIsIconic(frame))
        return;
    if (os::winIsZoomed(frame)) {
        INIputString(INIgeneral, "WindowPos", "max", true);
        return;
    }
    os::Rect r;
    if (!os::winRect(frame, r))
        return;
    os::Rect screen = os::displayRect();
    if (r.left < screen.left) {
        r.right += screen.left - r.left;
        r.left = screen.left;
    }
    if (r.top < screen.top) {
        r.bottom += screen.top - r.top;
        r.top = screen.top;
    }
    std::string text = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                       std::to_string(r.bottom);
    INIputString(INIgeneral, "WindowPos", text.substr(0, 80), true);
}

void APPrestoreWindowPos(os::Win frame, int& showCommand)
{
    std::string text;
    if (INIgetString(INIgeneral, "WindowPos", text, 81, true) == 0)
        return;
    if (text.size() == 3 && (text[0] | 0x20) == 'm' && (text[1] | 0x20) == 'a' && (text[2] | 0x20) == 'x') {
        showCommand = os::show::maximize;
        return;
    }
    // Up to four numbers: "-" negates the number that follows, "," or the end closes one, any
    // other character is taken as a digit (its value less that of "0"). Arithmetic wraps at 32
    // bits; unread numbers stay at the lowest value.
    int32_t n[4] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    uint32_t value = 0;
    bool negative = false;
    int count = 0;
    for (size_t i = 0; i <= text.size() && count < 4; ++i) {
        if (i == text.size() || text[i] == ',') {
            n[count++] = int32_t(negative ? 0u - value : value);
            value = 0;
            negative = false;
        } else if (text[i] == '-') {
            negative = true;
        } else {
            value = value * 10u + uint32_t(int32_t(uint8_t(text[i])) - '0');
        }
    }
    if (n[0] >= 0 && n[1] >= 0 && n[2] >= n[0] && n[3] >= n[1])
        os::winMove(frame, n[0], n[1], n[2] - n[0], n[3] - n[1], false);
}
