// Port configuration and port profiles: see ports.h.
//
// A port's line settings come from one of three places: a block the caller filled (port output's
// own settings), a settings text, or, when the text is no device definition, a saved profile's
// block, applied unchanged. Only terminal devices have line settings; any other device (a
// parallel printer port) takes the write time-out alone.
//
// Profile names are names, never paths: a name holding a folder separator, a drive colon or ".."
// is refused, so that no setting can make the profile reader open a file outside the profile folder.
#include "core/ports.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/services.h"
#include "core/texts.h"
#include "os/pathmap.h"

namespace {

// Turns a settings text, a caller's block or a saved profile into termios settings on an open
// port, and finds the profile files. qfile::setupPort probes the device, chooses the source and
// fills a PORTdcb; applyPortState passes it through PORTlineSettings to the device. A settings
// text that PORTbuildDcb rejects falls back to the profile block the caller supplies, which
// PORTreadProfile can decode from a file. PORTnextProfile walks the profile folder through a
// per-thread list, so a walk has to start with first set.
constexpr int errClosed = 1202;
constexpr int errBadNumber = 1221;       // a numeric item that is no number from 0 to 255
constexpr int osInvalidParameter = 87;   // what the system answers for line settings it refuses
constexpr int textProfileExtension = 10351;
constexpr int textProfilePattern = 10352;
constexpr int textProfileFolder = 10353;
constexpr int maxProfileName = 68;
constexpr int micronsPerInch = 25400;
constexpr uint8_t xonCharacter = 17, xoffCharacter = 19;
constexpr uint16_t defaultFlowLimit = 100;

// Each byte is widened before its shift: a byte of 128 or more shifted by 24 as a plain int would
// run into the sign bit.
uint32_t getLongLE(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t getShortLE(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void putLongLE(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void putShortLE(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

std::string textOf(const strxxx& s)
{
    str255 t;
    t = s;
    return t.cstring(STRtagOs);
}

// Text beyond 255 bytes is cut off, so a long folder and file name end up shortened.
void setText(strxxx& out, const std::string& text)
{
    out.set(text.data(), static_cast<int>(std::min<size_t>(text.size(), 255)), STRtagOs);
}

std::string loaded(int id)
{
    str255 t;
    RESloadString(id, t);
    return t.cstring(STRtagOs);
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Item n (from 1) of a text whose items are separated by ","; empty when there are fewer.
std::string item(const std::string& text, int n)
{
    size_t from = 0;
    for (int i = 1; i < n; ++i) {
        from = text.find(',', from);
        if (from == std::string::npos)
            return {};
        ++from;
    }
    size_t to = text.find(',', from);
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// An item as the port reads it: its first two characters above the blank, in upper case.
std::string reduced(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) > 32 && out.size() < 2)
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A reduced numeric item: an absent item counts as 0 (the default).
bool numberItem(const std::string& text, int& out)
{
    const std::string r = reduced(text);
    out = 0;
    for (char c : r) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    return out <= 255;
}

// Items first, first + 1 and first + 2 as characters per inch, lines per inch and the time-out.
int takeCells(const std::string& settings, int first, PORTcells& cells, int16_t& portTimeout)
{
    int perInch = 0, lines = 0, timeout = 0;
    if (!numberItem(item(settings, first), perInch) || !numberItem(item(settings, first + 1), lines) ||
        !numberItem(item(settings, first + 2), timeout))
        return errBadNumber;
    // Zero or absent items mean 10 characters and 6 lines per inch, which also keeps the divisor
    // above zero. "12,6,30" gives 25400 / 12 = 2116 and 25400 / 6 = 4233 micrometres, with the
    // fractions dropped, and a time-out of 30.
    cells.charWidth = micronsPerInch / (perInch ? perInch : 10);
    cells.lineHeight = micronsPerInch / (lines ? lines : 6);
    cells.timeout = static_cast<int16_t>(timeout);
    cells.changed = true;
    portTimeout = static_cast<int16_t>(timeout);
    return 0;
}

std::string trimmed(const std::string& s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Only exact matches count, because termios takes named speed constants: 14400, for one, is
// refused instead of being rounded to a neighbour.
bool speedOf(uint32_t baud, speed_t& out)
{
    static const struct {
        uint32_t rate;
        speed_t speed;
    } speeds[] = {{110, B110},       {300, B300},       {600, B600},       {1200, B1200},   {2400, B2400},
                  {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400}, {57600, B57600},
                  {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto& s : speeds)
        if (s.rate == baud) {
            out = s.speed;
            return true;
        }
    return false;
}

bool validProfileName(const std::string& name)
{
    return !name.empty() && name.size() <= maxProfileName && name.find_first_of("\\/:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// The profile search of PORTnextProfile: the matching file names of the folder, in name order.
thread_local std::vector<std::string> foundProfiles;
// Index of the next entry to hand out. It is reset together with foundProfiles, and both are per
// thread, so searches on different threads do not disturb each other.
thread_local size_t nextProfile = 0;

// Hands out one entry and moves on, even when the file turns out to be unreadable: that one gives
// 0 with an empty name, so the caller can keep going. The name is the file name up to its first
// dot. Past the end the list is emptied and the answer is 1.
int profileAt(strxxx& name)
{
    if (nextProfile >= foundProfiles.size()) {
        foundProfiles.clear();
        nextProfile = 0;
        name.set("", STRtagOs);
        return 1;
    }
    const std::string file = foundProfiles[nextProfile++];
    str255 settings;
    setText(settings, file);
    PORTdcb dcb;
    const int e = PORTreadProfile(settings, dcb);
    if (e > 0)
        return e;
    setText(name, e == 0 ? file.substr(0, file.find('.')) : std::string());
    return 0;
}

}  // namespace

// Bytes 0 to 3 (the length), 12, 13, 26 and 27 are not read. PORTdcbToBytes writes the last four
// as zero, so their stored values do not survive a round trip.
void PORTdcbFromBytes(const unsigned char b[PORTdcbSize], PORTdcb& out)
{
    out.baudRate = getLongLE(b + 4);
    out.flags = getLongLE(b + 8);
    out.xonLimit = getShortLE(b + 14);
    out.xoffLimit = getShortLE(b + 16);
    out.byteSize = b[18];
    out.parity = b[19];
    out.stopBits = b[20];
    out.xonChar = b[21];
    out.xoffChar = b[22];
    out.errorChar = b[23];
    out.eofChar = b[24];
    out.eventChar = b[25];
}

void PORTdcbToBytes(const PORTdcb& d, unsigned char b[PORTdcbSize])
{
    std::memset(b, 0, PORTdcbSize);
    putLongLE(b, PORTdcbSize);
    // Lowest byte first whatever the host's order: 9600 (0x2580) is stored as 80 25 00 00.
    putLongLE(b + 4, d.baudRate);
    putLongLE(b + 8, d.flags);
    putShortLE(b + 14, d.xonLimit);
    putShortLE(b + 16, d.xoffLimit);
    b[18] = d.byteSize;
    b[19] = d.parity;
    b[20] = d.stopBits;
    b[21] = d.xonChar;
    b[22] = d.xoffChar;
    b[23] = d.errorChar;
    b[24] = d.eofChar;
    b[25] = d.eventChar;
}

// Works on the first four items and ignores later ones. A rejected item returns before out is
// touched; only a baud rate of zero is found after out has been reset.
bool PORTbuildDcb(const char* definition, PORTdcb& out)
{
    const std::string text = definition ? definition : "";
    if (std::count(text.begin(), text.end(), ',') < 3)
        return false;
    const std::string baud = trimmed(item(text, 1)), parity = upper(trimmed(item(text, 2))),
                      bits = trimmed(item(text, 3)), stop = trimmed(item(text, 4));
    // Nine digits at most keep the value within 32 bits and std::stoul from throwing.
    if (baud.empty() || baud.size() > 9 || baud.find_first_not_of("0123456789") != std::string::npos)
        return false;
    static const char letters[] = "NOEMS";
    // The length test has to come first: strchr also finds the terminating NUL, so an empty parity
    // would otherwise pass as a letter.
    if (parity.size() != 1 || !std::strchr(letters, parity[0]))
        return false;
    if (bits.size() != 1 || bits[0] < '5' || bits[0] > '8')
        return false;
    if (stop != "1" && stop != "1.5" && stop != "2")
        return false;
    out = PORTdcb{};
    out.baudRate = static_cast<uint32_t>(std::stoul(baud));
    if (out.baudRate == 0)
        return false;
    out.flags = 1;  // binary transfer
    // The order of letters matches the parity codes, so the position is the code: "e" is at index
    // 2, PORTparityEven.
    out.parity = static_cast<uint8_t>(std::strchr(letters, parity[0]) - letters);
    if (out.parity != PORTparityNone)
        out.flags |= PORTflagParity;
    out.byteSize = static_cast<uint8_t>(bits[0] - '0');
    out.stopBits = stop == "1" ? PORTstopOne : stop == "2" ? PORTstopTwo : PORTstopOneAndHalf;
    return true;
}

// Refusals come before the first change to t, and the size check also guards the index into sizes
// below.
bool PORTlineSettings(const PORTdcb& dcb, termios& t)
{
    speed_t speed;
    if (!speedOf(dcb.baudRate, speed) || dcb.byteSize < 5 || dcb.byteSize > 8 || dcb.parity > PORTparitySpace)
        return false;
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // cfmakeraw leaves odd parity, stop bits and hardware flow control as the device had them, so
    // they are cleared here before the block's choices are added.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL makes the line ignore modem control signals such as carrier detect; CREAD turns the
    // receiver on.
    t.c_cflag |= sizes[dcb.byteSize - 5] | CLOCAL | CREAD;
    switch (dcb.parity) {
    case PORTparityOdd: t.c_cflag |= PARENB | PARODD; break;
    case PORTparityEven: t.c_cflag |= PARENB; break;
    // With CMSPAR the parity bit is constant, and PARODD selects mark (1) instead of space (0).
    case PORTparityMark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case PORTparitySpace: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // termios knows only one or two stop bits, so one and a half is set as two.
    if (dcb.stopBits != PORTstopOne)
        t.c_cflag |= CSTOPB;
    if ((dcb.flags & PORTflagOutxCtsFlow) || dcb.rtsControl() == PORTcontrolHandshake)
        t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    if (dcb.flags & PORTflagOutX)
        t.c_iflag |= IXON;
    if (dcb.flags & PORTflagInX)
        t.c_iflag |= IXOFF;
    if ((dcb.flags & PORTflagParity) && dcb.parity != PORTparityNone)
        t.c_iflag |= INPCK;
    t.c_cc[VSTART] = dcb.xonChar;
    t.c_cc[VSTOP] = dcb.xoffChar;
    // Reads answer at once with what has arrived.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return true;
}

int qfile::applyPortState(const PORTdcb& dcb, bool serial)
{
    if (!serial)
        return 0;
    // Starting from the device's current settings keeps whatever PORTlineSettings does not decide.
    termios t;
    if (::tcgetattr(fd_, &t) != 0 || !PORTlineSettings(dcb, t))
        return PORTmapError(osInvalidParameter);
    return ::tcsetattr(fd_, TCSANOW, &t) == 0 ? 0 : PORTmapError(osInvalidParameter);
}

// The settings name a profile: its block goes to the port as it was saved.
int qfile::applyProfileState(const PORTdcb* profile, const strxxx& settingsText, bool settingsUsed, PORTcells& cells)
{
    if (!profile)
        return PORTmapError(osInvalidParameter);
    // A profile text reads "name,characters,lines,time-out", so its numbers start at item 2; after
    // a device definition they start at item 6. They are checked before the port is touched.
    if (settingsUsed)
        if (int e = takeCells(textOf(settingsText), 2, cells, portTimeout_))
            return e;
    return applyPortState(*profile, true);
}

int qfile::setupPort(const PORTdcb* saved, bool& flag, const strxxx& settingsText, const PORTdcb* profile,
                     PORTcells& cells)
{
    flag = false;
    if (!isOpen())
        return errClosed;
    if (!port_)
        return 0;
    termios probe;
    // tcgetattr succeeds only on a terminal, which makes it the test for a serial line.
    const bool serial = ::tcgetattr(fd_, &probe) == 0;
    const std::string settings = textOf(settingsText);
    if (!serial) {
        // Counted in half seconds here: 30 gives 15000 ms. Negative values become 0 first, since
        // the unsigned conversion would turn them into huge waits.
        portWriteTimeoutMs_ = static_cast<uint32_t>(std::max<int16_t>(cells.timeout, 0)) * 500u;
        if (saved)
            return 0;
        if (int e = takeCells(settings, 6, cells, portTimeout_))
            return e;
        // Computed again because takeCells has just replaced cells.timeout with item 8.
        portWriteTimeoutMs_ = static_cast<uint32_t>(std::max<int16_t>(cells.timeout, 0)) * 500u;
        return 0;
    }
    PORTdcb dcb;
    bool built = false;
    if (saved) {
        // The fixed definition supplies a clean base; the saved block then overrides the fields
        // named below, and its remaining flags are left behind.
        built = PORTbuildDcb("9600,n,8,1", dcb);
        if (built) {
            dcb.baudRate = saved->baudRate;
            dcb.xonLimit = saved->xonLimit;
            dcb.xoffLimit = saved->xoffLimit;
            dcb.byteSize = saved->byteSize;
            dcb.parity = saved->parity;
            dcb.stopBits = saved->stopBits;
            if (saved->parity != PORTparityNone)
                dcb.flags |= saved->flags & PORTflagParity;
            // The handshake is rebuilt from three parts of the saved flags: CTS flow switches CTS
            // and DSR together, XON/XOFF input switches both directions, and RTS follows the saved
            // DTR control, not the saved RTS control.
            const bool cts = (saved->flags & PORTflagOutxCtsFlow) != 0, inX = (saved->flags & PORTflagInX) != 0;
            dcb.flags &= ~(PORTflagOutxCtsFlow | PORTflagOutxDsrFlow | PORTflagOutX | PORTflagInX);
            if (cts)
                dcb.flags |= PORTflagOutxCtsFlow | PORTflagOutxDsrFlow;
            if (inX)
                dcb.flags |= PORTflagOutX | PORTflagInX;
            dcb.setDtrControl(saved->dtrControl());
            dcb.setRtsControl(saved->dtrControl() == PORTcontrolHandshake ? PORTcontrolHandshake : 0);
        }
    } else {
        // The joined text has three commas even when items are missing, so the items themselves
        // decide. A profile name such as "LASER" fails as a baud rate and leads to the profile
        // branch below.
        const std::string definition =
            item(settings, 1) + "," + item(settings, 2) + "," + item(settings, 3) + "," + item(settings, 4);
        built = PORTbuildDcb(definition.c_str(), dcb);
        if (built) {
            dcb.flags &= PORTkeepMask;
            dcb.xonLimit = dcb.xoffLimit = defaultFlowLimit;
            const std::string handshake = reduced(item(settings, 5));
            const char letter = handshake.empty() ? 0 : handshake[0];
            // On a terminal "R" and "H" both result in CRTSCTS, since PORTlineSettings accepts
            // either the RTS handshake or the CTS flag as the reason. Another letter, or none,
            // leaves flow control off.
            if (letter == 'R' || letter == 'H') {
                dcb.setDtrControl(PORTcontrolHandshake);
                dcb.setRtsControl(PORTcontrolHandshake);
                if (letter == 'H')
                    dcb.flags |= PORTflagOutxCtsFlow | PORTflagOutxDsrFlow;
            } else if (letter == 'X') {
                dcb.flags |= PORTflagOutX | PORTflagInX;
            }
            if (int e = takeCells(settings, 6, cells, portTimeout_))
                return e;
        }
    }
    if (!built) {
        if (int e = applyProfileState(profile, settingsText, !saved, cells))
            return e;
    } else {
        // PORTbuildDcb leaves both characters zero, so they are filled in when software flow
        // control needs them. A profile's block keeps its own.
        if (dcb.flags & (PORTflagOutX | PORTflagInX)) {
            dcb.xonChar = xonCharacter;
            dcb.xoffChar = xoffCharacter;
        }
        if (int e = applyPortState(dcb, true))
            return e;
    }
    // Whole seconds for a serial line: 30 gives 30000 ms. With a saved block portTimeout_ is not
    // set here, so the value the port already held counts.
    portWriteTimeoutMs_ = static_cast<uint32_t>(std::max<int16_t>(portTimeout_, 0)) * 1000u;
    return 0;
}

int PORTlocateProfile(strxxx& name, bool compose)
{
    const std::string extension = loaded(textProfileExtension);
    // Taken before name is overwritten, as name is both the input and the result.
    std::string file = "\\" + textOf(name);
    // The extension is looked for anywhere in the name, ignoring case, so file names from the
    // folder search do not get it twice.
    if (extension.empty() || upper(file).find(upper(extension)) == std::string::npos)
        file += extension;
    str255 program;
    FILEprogramFolder(program);
    const std::string folder = textOf(program) + loaded(textProfileFolder);
    str255 folderName;
    setText(folderName, folder);
    struct stat st;
    if (::stat(os::resolvePath(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (!compose) {
            setText(name, folder);
            return 1;
        }
        setText(name, folder + file);
        return FILEexists(name) ? 1 : 0;
    }
    // A folder made just now cannot hold the profile, so the answer is 0 without a look at the
    // file, whatever compose says.
    if (!FILEcreateFolder(folderName)) {
        name.set("", STRtagOs);
        return 2;
    }
    setText(name, folder + file);
    return 0;
}

// out is written only on success. The name check has to precede PORTlocateProfile, which joins the
// name to the folder as it stands.
int PORTreadProfile(const strxxx& settings, PORTdcb& out)
{
    const std::string text = textOf(settings);
    const std::string profileName = text.substr(0, text.find(','));
    if (!validProfileName(profileName))
        return -1;
    str255 path;
    setText(path, profileName);
    const int located = PORTlocateProfile(path, true);
    if (located == 0)
        return -14;
    if (located == 2)
        return -12;
    qfile file;
    if (file.open(path, true, true) != 0)
        return -10;
    const auto& read = SVCserviceTable().library.readPortProfile;
    unsigned char block[PORTdcbSize] = {};
    // The reader comes from the service table and may be unset, which counts as "no profile"
    // (-15). The file is closed before the result is examined, so each outcome releases it.
    const int e = read ? read(file, block) : -15;
    file.close();
    if (e == -15)
        return -15;
    if (e != 0)
        return -13;
    PORTdcbFromBytes(block, out);
    return 0;
}

// With first the list is collected anew and its first entry returned; without it the walk
// continues, and on a thread that has not started one the answer is 1.
int PORTnextProfile(strxxx& name, bool first)
{
    if (!first)
        return profileAt(name);
    foundProfiles.clear();
    nextProfile = 0;
    str255 folder;
    // Answer 0 means the folder was only now created and is empty, so it is reported like a
    // missing folder.
    if (PORTlocateProfile(folder, false) != 1) {
        name.set("", STRtagOs);
        return -14;
    }
    std::string dir = textOf(folder);
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    str255 found;
    setText(found, dir + loaded(textProfilePattern));
    qfile search;
    std::error_code ec;
    // found goes in as the search pattern and comes back as a file name without its folder, hence
    // dir + file in the check, which drops folders that match the pattern.
    for (bool more = search.FILEfindFirst(found, true); more; more = search.FILEfindNext(found, true)) {
        const std::string file = textOf(found);
        if (std::filesystem::is_regular_file(os::resolvePath(dir + file), ec))
            foundProfiles.push_back(file);
    }
    if (foundProfiles.empty()) {
        name.set("", STRtagOs);
        return -14;
    }
    return profileAt(name);
}
