// The platform's part of the start-up: see appinit.h.
#include "platform/appinit.h"

#include <unistd.h>

#include <cctype>
#include <climits>

#include "core/file.h"
#include "core/keys.h"
#include "core/strings.h"
#include "core/texts.h"
#include "os/atom.h"
#include "os/display.h"
#include "platform/displaysettings.h"
#include "os/embed.h"
#include "os/input.h"
#include "os/menubar.h"
#include "os/pathmap.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/errnums.h"
#include "platform/frame.h"
#include "platform/gdi.h"
#include "platform/gdifonts.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/wnd.h"
#include "platform/wobproc.h"

namespace {

// The settings that start-up gathers once: APPplatformInit fills them through makeCharacterSets,
// readPunctuation, readShortcuts and registerClipboardFormats, and the accessors at the end hand
// them out.
struct InitState {
    bitset wordBreaks = bitset::bitset256();
    bitset identifiers = bitset::bitset256();
    APPpunctuation punctuation;
    uint8_t ctrlCharacter = 0;
    std::vector<KEYctrlShortcut> shortcuts;
    uint32_t clipboard[7] = {};
};

// A function-local static is built on first use, so an accessor may be called at any time and does
// not depend on the order in which other globals are built. References taken from it stay valid
// until the program exits.
InitState& state()
{
    static InitState s;
    return s;
}

std::string upperCased(std::string s)
{
    // The cast keeps characters above 127 from reaching toupper as negative values, for which its
    // behaviour is undefined.
    for (char& c : s)
        c = char(std::toupper(uint8_t(c)));
    return s;
}

std::string unquoted(std::string text)
{
    // The length test stops a single quote character from counting as both the opening and the
    // closing one. Just one pair is removed.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

// "/W" and the folder after it: upper-cased (names are found without regard to case).
void setWorkingFolder(const std::string& line)
{
    std::vector<APPword> words = APPcommandLineWords(line);
    // The bound leaves out the last word, so a "/W" with nothing after it is ignored. The first
    // "/W" that has a word after it decides, and later ones are not looked at.
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (APPswitchOf(words[i]) == "/W") {
            std::string folder = upperCased(unquoted(words[i + 1].text));
            // An empty name, or a folder that cannot be entered, leaves the working folder as it
            // was, and start-up goes on.
            if (!folder.empty())
                (void)::chdir(os::resolvePath(folder).c_str());
            return;
        }
}

void readSwitches(const std::string& line)
{
    APPswitches& s = APPswitchState();
    // Starts from the defaults, so nothing from an earlier reading survives.
    s = APPswitches{};
    std::vector<APPword> words = APPcommandLineWords(line);
    for (size_t i = 0; i < words.size(); ++i) {
        std::string sw = APPswitchOf(words[i]);
        s.serverMode |= sw == "/SVR";
        s.printOnly |= sw == "/PP";
        s.popup |= sw == "/B";
        s.keepEdges |= sw == "/N";
        // The first "/X" settles the host. Without the second test, the digits of a repeated
        // switch would be shifted into the number already read.
        if (sw != "/X" || s.embedded)
            continue;
        s.embedded = true;
        // The digits may be joined to the switch: "/X1A2" leaves "1A2" here.
        std::string digits = words[i].text.substr(2);
        if (digits.empty() && i + 1 < words.size() && words[i + 1].isSwitch)
            digits = words[i + 1].text;
        // Each digit moves the earlier ones up by four bits: "1A2" gives 0x1, then 0x1A, then
        // 0x1A2.
        for (char c : digits)
            s.host = s.host << 4 | uint32_t(HEXdigit(uint8_t(c)));
    }
    s.printerTracking = s.serverMode ? 2 : 1;  // 1: ask when the default printer changes
    // "/B" and "/N" have an effect only together with "/X". They are cleared after the loop
    // because the switches may come in any order.
    if (!s.embedded)
        s.popup = s.keepEdges = false;
}

// Needs the switches read and shell.menuBar decided beforehand. On failure shell.frame is left 0.
bool createFrame(appshell& shell)
{
    APPswitches& s = APPswitchState();
    os::CreateInfo ci;
    ci.className = "J4";
    ci.text = "J4";
    os::Rect screen = os::displayWorkArea();
    ci.x = screen.left + 32;
    ci.y = screen.top + 32;
    // The frame keeps 32 pixels free on each side, up to 800 by 600, but has a minimum size. A
    // work area of 640 by 480 gives 576 by 416; one of 320 by 240 gives 256 by 400, as the minimum
    // height wins over the margin.
    ci.width = std::min<int32_t>(800, std::max<int32_t>(screen.width() - 64, 150));
    ci.height = std::min<int32_t>(600, std::max<int32_t>(screen.height() - 64, 400));
    // The host is a window of this process, or one of another program on the display, which
    // the frame is shown inside through the desktop's embedding protocol.
    const bool foreignHost = s.embedded && !os::winIsWindow(s.host);
    if (s.embedded) {
        // A window of another program cannot be named as parent here, so for such a host the frame
        // is made as a popup without a parent and handed over by displayEmbed below.
        ci.style = s.popup || foreignHost ? os::ws::popup | os::ws::clipChildren
                                          : os::ws::child | os::ws::clipSiblings | os::ws::clipChildren;
        ci.exStyle = s.keepEdges ? os::wsx::clientEdge | os::wsx::windowEdge : 0;
        ci.parent = foreignHost ? 0 : s.host;
    } else {
        ci.style = os::ws::overlappedWindow | os::ws::clipChildren;
        ci.exStyle = os::wsx::clientEdge | os::wsx::windowEdge;
    }
    shell.frame = os::winCreate(ci);
    if (!shell.frame)
        return false;
    if (foreignHost && !os::displayEmbed(shell.frame, s.host)) {
        // The window exists already at this point, so it is destroyed and its handle cleared
        // before failure is reported.
        os::winDestroy(shell.frame);
        shell.frame = 0;
        return false;
    }
    // Inside a host of this process the frame fills the host's whole client area, replacing the
    // size worked out above.
    if (s.embedded && !foreignHost) {
        os::Rect client;
        os::winClientRect(s.host, client);
        os::winMove(shell.frame, 0, 0, client.width(), client.height(), false);
    }
    if (shell.menuBar)
        os::winSetMenuBar(shell.frame, true);
    return true;
}

void makeCharacterSets()
{
    InitState& st = state();
    st.wordBreaks.clearAll();
    for (unsigned char c : std::string(" .,;:!?)]}([{+-*/|&><=\r"))
        st.wordBreaks.set(c);
    // These codes end up in both sets, since the identifier set takes everything from 128 up. The
    // two sets are therefore not opposites of each other.
    for (int c : {171, 187, 132, 133})
        st.wordBreaks.set(c);
    st.identifiers.clearAll();
    // isalnum decides for the lower half only; the upper half is added as a whole below, whatever
    // the locale says of it.
    for (int c = 0; c < 256; ++c)
        if (std::isalnum(c) && c < 128)
            st.identifiers.set(c);
    st.identifiers.set('_');
    for (int c = 128; c < 256; ++c)
        st.identifiers.set(c);
}

void readPunctuation()
{
    APPpunctuation& p = state().punctuation;
    str255 text;
    RESloadString(712, text);
    // A text shorter than four characters leaves the remaining places at their defaults: ".;" sets
    // the first two and keeps ',' and '.' for the others.
    for (int i = 0; i < 4 && i < text.length(); ++i)
        p.chars[i] = char(text.chars()[i]);
    // Copied out now because the same buffer takes the next text. A text of seven characters
    // leaves three here.
    p.rest = text.length() > 4 ? std::string(reinterpret_cast<const char*>(text.chars()) + 4, size_t(text.length() - 4))
                               : std::string();
    RESloadString(660, text);
    for (int i = 0; i < 2 && i < text.length(); ++i)
        p.more[i] = char(text.chars()[i]);
}

void readShortcuts()
{
    InitState& st = state();
    st.ctrlCharacter = KEYshortcutCharOfText(117);
    // vchars 38 to 52 in order, each from its text.
    const int texts[] = {59, 39, 48, 49, 50, 43, 45, 51, 52, 53, 54, 55, 56, 57, 47};
    // Emptied first so that a second run replaces the table and does not append to it.
    st.shortcuts.clear();
    uint8_t vchar = VCHctrlFirst + 1;
    for (int text : texts) {
        uint8_t ch = KEYshortcutCharOfText(text);
        KEYaccel accel{};
        KEYaccelerator(accel, ch, uint16_t(vchar));
        // A text without a shortcut character still gets an entry, marked by the false flag, so
        // that an entry's place in the table always follows from its vchar: the first entry is
        // VCHctrlFirst + 1.
        st.shortcuts.push_back(KEYctrlShortcut{vchar++, accel.key, ch != 0, ch});
    }
}

void registerClipboardFormats()
{
    // The order is the index that APPclipboardFormat takes, so a new name belongs at the end, with
    // the array size, the loop and the accessor's bound raised together.
    const char* names[] = {"ZARVO_RICHTEXT",  "ZARVO_SEQUENCE",  "ZARVO_FIELD",     "Link",
                           "ZARVO_CLASSLIST", "ZARVO_24BITPICT", "ZARVO_PROPERTIES"};
    for (int i = 0; i < 7; ++i)
        if (!state().clipboard[i])
            state().clipboard[i] = os::atomAdd(names[i]);
}

void setFrameTitle(appshell& shell)
{
    str255 product;
    INIproductName(product);
    os::winSetText(shell.frame, product.cstring(STRtagOs));
}

void readFlags()
{
    APPflags& f = APPflagState();
    f.externalProcesses = INIgetFlag(22083);
    f.refuseSessionEnd = INIgetFlag(22084);
    f.skipDeviceCheck = INIgetFlag(22094);
}

intptr_t objectProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    // Looked up for each message, not once at registration, so a procedure put into the service
    // table later takes effect for windows that exist already. WOBwindowProc serves while there is
    // none.
    const auto& proc = PLATserviceTable().windows.objectProc;
    return proc ? proc(win, id, wp, lp) : WOBwindowProc(win, id, wp, lp);
}

intptr_t fileDialogProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    if (id == os::msg::create)
        os::winSetLong(win, os::wl::userData, 0);
    return os::winDefProc(win, id, wp, lp);
}

bool registerClass(const char* name, uint32_t style, os::WinProc proc, int extra, intptr_t background,
                   intptr_t cursor = 0)
{
    os::ClassInfo existing;
    // Registering a class again succeeds if the name already belongs to the same procedure. The
    // style, extra bytes and colours are not compared, so the earlier ones stay in force.
    if (os::classFind(name, existing))
        return existing.proc == proc;
    os::ClassInfo c;
    c.name = name;
    c.style = style;
    c.proc = proc;
    c.windowExtra = extra;
    c.background = background;
    c.cursor = cursor;
    return os::classRegister(c) != 0;
}

}  // namespace

int APPregisterClasses(appshell&)
{
    using namespace os;
    // The chain stops at the first class that fails, leaving those after it unregistered. The
    // extra bytes of "QChild" and "J4Toolbar" have room for one pointer.
    bool ok = registerClass("J4", cs::dblClks, FRMclassProc, 0, sys::appWorkspace + 1) &&
              registerClass("QChild", cs::dblClks, objectProc, int(sizeof(void*)), sys::window + 1) &&
              registerClass("FileDlgWClass", 0, fileDialogProc, 34, sys::window + 1, cur::arrow) &&
              registerClass("J4Toolbar", cs::dblClks | cs::saveBits, objectProc, int(sizeof(void*)), sys::window + 1);
    APPregisterMessages();
    return ok ? 0 : 1100;
}

int APPplatformInit(appshell& shell, const APPstartupRecord& record)
{
    // Comes first so that relative paths used later in the start-up are resolved against this
    // folder.
    setWorkingFolder(record.commandLine);
    shell.busy = false;
    // Must be stored before the folder is asked for: APPprogramFolder takes the path from the
    // shell, not from the record.
    shell.programPath = record.programPath;
    if (!shell.textModule)
        return 1;
    str255 folder;
    APPprogramFolder(shell, folder);
    FILEsetProgramOnNetwork(FILEisOnNetwork(folder));
    str255 ini;
    RESloadOwnString(55, ini);
    shell.iniPath = std::string(folder.cstring(STRtagOs)) + "/" + ini.cstring(STRtagOs);
    if (!record.previousInstance && APPregisterClasses(shell) != 0)
        return APPerrNoMainWindow;
    const SHELLframe& frame = PLATserviceTable().frame;
    // Both this and the switches are inputs of createFrame and have to be settled before it runs.
    shell.menuBar = frame.createMenuBar && frame.createMenuBar();
    readSwitches(record.commandLine);
    if (!createFrame(shell))
        return APPerrNoMainWindow;
    // The drawing and window layers are given the frame's handle, so they can start only once it
    // exists.
    GDI_init(&shell, nullptr, shell.frame, nullptr);
    // Menu bars, menus and status lines are measured in the system fonts from here on.
    DSPrefresh(shell, true, 0);
    WND_init(&shell, nullptr, shell.frame);
    shell.layersStarted = true;
    registerClipboardFormats();
    makeCharacterSets();
    readPunctuation();
    setFrameTitle(shell);
    if (const auto& create = PLATserviceTable().globals.externalHostCreate)
        create();
    readShortcuts();
    shell.commandLine = record.commandLine;
    readFlags();
    APPswitches& s = APPswitchState();
    int show = record.showCommand;
    if ((show == os::show::normal || show == os::show::show) && !s.embedded)
        APPrestoreWindowPos(shell.frame, show);
    // A host in this process is sent the frame's handle, and the frame is not shown here. A host
    // in another program gets no such message, so the frame shows itself. Without a host it is
    // shown unless printing only or in server mode.
    if (s.embedded && os::winIsWindow(s.host)) {
        os::msgSend(s.host, APPcontrolMessage, 8, intptr_t(shell.frame));
    } else if (s.embedded) {
        os::winShow(shell.frame, os::show::show);
        os::winUpdate(shell.frame);
    } else if (!s.printOnly && !s.serverMode) {
        os::winShow(shell.frame, show);
        os::winUpdate(shell.frame);
    }
    return 0;
}

bool APPcommandLineFile(const appshell& shell, strxxx& name, int& position, bool* isReport)
{
    name.set("", STRtagOs);
    position = 0;
    const std::string& line = shell.commandLine;
    size_t first = std::string::npos, last = 0;
    for (const APPword& w : APPcommandLineWords(line)) {
        // Switches before the name are skipped, and one after it ends it. For "/N my file.lib /PP"
        // the name is "my file.lib" and its position is 4.
        if (w.isSwitch) {
            if (first != std::string::npos)
                break;
            continue;
        }
        if (first == std::string::npos)
            first = w.start;
        last = w.end;
    }
    // The name is empty and the position 0 here, but isReport has not been written, so a caller
    // that reads it after a false result must set it beforehand.
    if (first == std::string::npos)
        return false;
    std::string text = line.substr(first, last - first);
    for (char& c : text)
        if (c == '\t' || c == '\n')
            c = ' ';
    if (text.size() > 2)
        text = unquoted(text);
    name.set(text.data(), int(text.size()), STRtagOs);
    position = int(first) + 1;
    size_t slash = text.find_last_of("\\/");
    // The search for a dot starts at the last separator, so one in a folder name does not count:
    // "v1.2/data" has no extension.
    if (text.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) {
        qfile probe;
        // A file that opens under the bare name keeps it; the extension is added only when this
        // fails.
        if (probe.openResolvingLink(name, FILEfolder(), true, false) == 0) {
            probe.close();
        } else {
            const SHELLlibraries& l = PLATserviceTable().libraries;
            str15 extension;
            RESloadString(l.optionFlag && l.optionFlag() ? 458 : 440, extension);
            name.concat('.', STRtagNeutral);
            name.concat(extension);
        }
    }
    // Tested on an upper-cased copy, so the caller gets the name in its own case, and only after
    // an extension may have been added.
    str255 upper(name);
    upper.upper();
    bool report = upper.pos(".REP", STRtagOs) > 0;
    if (isReport) {
        *isReport = false;
        // All words are searched, because "/PP" may stand before or after the name.
        for (const APPword& w : APPcommandLineWords(line))
            *isReport |= APPswitchOf(w) == "/PP";
        return report;
    }
    return !report;
}

void APPprogramPath(strxxx& out)
{
    std::string path = APPshell().programPath;
    if (path.empty()) {
        char buffer[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        // readlink writes no terminating zero, so its result is the only source of the length. If
        // it fails, the path stays empty.
        if (n > 0)
            path.assign(buffer, size_t(n));
    }
    std::string os = os::pathFromSystem(path);
    // Cut to the 255 characters a str255 can hold, which is what APPprogramFolder passes in.
    out.set(os.data(), int(os.size() > 255 ? 255 : os.size()), STRtagOs);
}

void APPprogramFolder(const appshell&, strxxx& out)
{
    str255 path;
    APPprogramPath(path);
    int cut = 0;
    for (int i = 0; i < path.length(); ++i)
        if (path.chars()[i] == '/' || path.chars()[i] == '\\')
            cut = i;
    // The index of the last separator is also the length of what precedes it: "/usr/bin/j4" has it
    // at 8, giving "/usr/bin".
    out.set(path.chars(), cut, STRtagOs);
}

uint32_t APPfeatureBits(uint32_t) { return 0x37; }

const bitset& APPwordBreaks() { return state().wordBreaks; }
const bitset& APPidentifierChars() { return state().identifiers; }
const APPpunctuation& APPpunctuationSettings() { return state().punctuation; }
uint8_t APPctrlCharacter() { return state().ctrlCharacter; }
// Returns a copy, unlike the accessors above, so the caller's table does not follow a later
// readShortcuts.
std::vector<KEYctrlShortcut> APPctrlShortcuts() { return state().shortcuts; }
// An index out of range gives 0, the same answer as a format not registered yet.
uint32_t APPclipboardFormat(int index) { return index >= 0 && index < 7 ? state().clipboard[index] : 0; }

uint32_t APPdoubleClickTime() { return uint32_t(os::doubleClickTime()); }

bool APPisKeyDown(int virtualKey, bool queued)
{
    // Only the top bit of the 16-bit state says that the key is down; the other bits are masked
    // off.
    return ((queued ? os::keyState(virtualKey) : os::keyAsyncState(virtualKey)) & 0x8000) != 0;
}
