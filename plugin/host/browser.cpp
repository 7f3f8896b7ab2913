// plugin/host/browser: the browser's part of the host program (see browser.h).
#include "plugin/host/browser.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "os/dc.h"
#include "os/display.h"
#include "os/input.h"
#include "os/objects.h"
#include "os/socket.h"
#include "os/timer.h"
#include "os/update.h"
#include "os/window.h"

namespace webhost {

namespace {

constexpr char userAgentText[] = "zarvo-webhost/1";
constexpr int connectTimeoutMs = 5000;
constexpr std::size_t largestPage = 4u * 1024 * 1024;
constexpr int vkShift = 16, vkControl = 17, vkCapital = 20;

std::vector<std::string> requested;
// Keyed by window and by the text of the name, so two callers that pass equal names from different
// addresses reach the same entry.
std::map<std::pair<os::Win, std::string>, void*> properties;
// Holds the paint record of each window between beginPaint and endPaint. fillUpdateArea draws with
// the record found here.
std::map<os::Win, os::PaintInfo> painting;
os::BPkeyHook keyHook = nullptr;
os::BPcbtHook cbtHook = nullptr;
// The hook records answered to the plug-in: their addresses name them.
int keyHookRecord = 0, cbtHookRecord = 0;

// Changes bytes one by one and keeps the length, so an offset found in the lowered text is also
// valid in the original; HOSTfindObject relies on that.
std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ---- window operations ------------------------------------------------------------------------

os::BPwindowProc setProc(os::BPwindowHandle win, os::BPwindowProc proc)
{
    return reinterpret_cast<os::BPwindowProc>(os::winSetLong(win, os::wl::proc, reinterpret_cast<std::intptr_t>(proc)));
}

// A null procedure falls back to the default handling of the window system, so a message is still
// answered when there is no earlier procedure to call.
std::intptr_t callProc(os::BPwindowProc proc, os::BPwindowHandle win, std::uint32_t msg, std::uintptr_t wp,
                       std::intptr_t lp)
{
    return proc ? proc(win, msg, wp, lp) : os::winDefProc(win, msg, wp, lp);
}

// A null value removes the entry instead of storing it, so getProp answers null both for a name
// never set and for one set to null.
void setProp(os::BPwindowHandle win, const char* name, void* value)
{
    if (value)
        properties[{win, name}] = value;
    else
        properties.erase({win, name});
}

void* getProp(os::BPwindowHandle win, const char* name)
{
    auto found = properties.find({win, name});
    return found == properties.end() ? nullptr : found->second;
}

void setTimer(os::BPwindowHandle win, std::uint32_t id, std::uint32_t ms) { os::timerSet(win, id, ms); }
void killTimer(os::BPwindowHandle win, std::uint32_t id) { os::timerKill(win, id); }

std::intptr_t sendMessage(os::BPwindowHandle win, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp)
{
    return os::msgSend(win, msg, wp, lp);
}

void invalidate(os::BPwindowHandle win, bool erase, bool updateNow)
{
    os::winInvalidateRect(win, nullptr, erase);
    if (updateNow)
        os::winUpdate(win);
}

void resize(os::BPwindowHandle win, std::int32_t width, std::int32_t height)
{
    // The position and order arguments are placeholders: noMove and noZOrder keep both as they
    // are, and just the width and height take effect.
    os::winSetPos(win, 0, 0, 0, width, height, os::swp::noMove | os::swp::noZOrder);
}

void setFocus(os::BPwindowHandle win) { os::focusSet(win); }

// Reduces text to ASCII for the terminal. Each unit from 0x80 up becomes one question mark, so a
// character stored as a surrogate pair shows as two. A null pointer gives an empty string.
std::string narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? char(*text) : '?';
    return out;
}

bool messageBox(const char16_t* caption, const char16_t* text, bool)
{
    // The host has no boxes of its own: the message goes to the terminal and counts as OK.
    std::fprintf(stderr, "%s: %s\n", narrow(caption).c_str(), narrow(text).c_str());
    return true;
}

void beginPaint(os::BPwindowHandle win)
{
    // The record is filled in place inside the map. References to std::map elements stay valid
    // when other windows are added or removed, so several windows can be in painting at once.
    os::PaintInfo& info = painting[win];
    os::paintBegin(win, info);
}

void fillUpdateArea(os::BPwindowHandle win, std::uint32_t colour)
{
    // Outside a beginPaint and endPaint pair there is no record and nothing is drawn. The lookup
    // uses find because operator[] would create an empty record.
    auto found = painting.find(win);
    if (found == painting.end() || !found->second.dc)
        return;
    os::Handle brush = os::createSolidBrush(os::Color(colour));
    found->second.dc->fillRect(found->second.rect, brush);
    // The brush belongs to this call and is released once the rectangle is filled; otherwise each
    // paint would leave one behind.
    os::deleteObject(brush);
}

void endPaint(os::BPwindowHandle win)
{
    auto found = painting.find(win);
    if (found == painting.end())
        return;
    // paintEnd needs the same record that paintBegin filled, so the entry is erased after the call
    // and not before.
    os::paintEnd(win, found->second);
    painting.erase(found);
}

std::intptr_t classCursor(os::BPwindowHandle win) { return os::classGetLong(win, os::cl::cursor); }
void setClassCursor(os::BPwindowHandle win, std::intptr_t cursor) { os::classSetLong(win, os::cl::cursor, cursor); }
void showCursor(std::intptr_t cursor) { os::cursorSetShape(cursor); }

// There is one slot for key hooks: a second call replaces the first hook, and both calls return
// the same address. The caller passes that address to removeHook.
void* setKeyHook(os::BPkeyHook hook)
{
    keyHook = hook;
    return &keyHookRecord;
}

void* setCbtHook(os::BPcbtHook hook)
{
    cbtHook = hook;
    return &cbtHookRecord;
}

// Compares addresses to tell which slot to clear. A pointer that matches neither record, null
// included, changes nothing.
void removeHook(void* hook)
{
    if (hook == &keyHookRecord)
        keyHook = nullptr;
    if (hook == &cbtHookRecord)
        cbtHook = nullptr;
}

// The end of the hook chain: the key goes on to its window.
std::intptr_t nextHook(void*, int, std::uintptr_t, std::intptr_t) { return 0; }

// The top bit of the key state means that the key is held down; the lowest bit, used for caps lock
// in keyToUnicode, is its toggle state.
bool keyIsDown(int virtualKey) { return (os::keyState(virtualKey) & 0x8000) != 0; }
os::BPwindowHandle focusWindow() { return os::focusGet(); }

// Answers the number of characters written: 1 when the key yields a character under the current
// shift, control and caps lock state, otherwise 0 with out left untouched. The second argument is
// ignored.
int keyToUnicode(std::uint32_t keyCode, std::uint32_t, char16_t* out, int max)
{
    std::uint32_t c =
        os::keyChar(int(keyCode), keyIsDown(vkShift), keyIsDown(vkControl), (os::keyState(vkCapital) & 1) != 0);
    if (!c || max < 1)
        return 0;
    out[0] = char16_t(c);
    return 1;
}

std::uint32_t registerMessage(const char* name) { return os::msgRegister(name); }

// Walks the children of window 0, which are the top-level windows, until the callback answers
// false. The next window is looked up from the current one after the callback has returned.
void enumThreadWindows(bool (*each)(os::BPwindowHandle, void*), void* context)
{
    for (os::Win w = os::winRelated(0, os::rel::child); w; w = os::winRelated(w, os::rel::next))
        if (!each(w, context))
            return;
}

os::BPwindowHandle activeWindow() { return os::activeGet(); }
bool isVisible(os::BPwindowHandle win) { return os::winIsVisible(win); }
void postMessage(os::BPwindowHandle win, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp)
{
    os::msgPost(win, msg, wp, lp);
}

// ---- browser services -------------------------------------------------------------------------

os::BPerror getURL(os::BPinstance*, const char* url, const char* target)
{
    std::string line = std::string(url ? url : "") + " " + (target ? target : "");
    requested.push_back(line);
    std::printf("open %s\n", line.c_str());
    // Flushed at once so that a program reading the output through a pipe sees the line now and
    // not when the buffer fills.
    std::fflush(stdout);
    return os::BPerrNone;
}

os::BPerror postURLNotify(os::BPinstance*, const char*, const char*, std::uint32_t, const char*, bool, void*)
{
    // Posting through the browser is the tunnel of a server behind a web server, which this host
    // does not carry: the plug-in speaks to a local server directly.
    return os::BPerrGeneric;
}

const char* userAgent(os::BPinstance*) { return userAgentText; }
// A request for 0 bytes still allocates one, because malloc(0) may return null, which a caller
// would take for lack of memory. Blocks go back through memFree.
void* memAlloc(std::uint32_t size) { return std::malloc(size ? size : 1); }
void memFree(void* block) { std::free(block); }
void* noJava() { return nullptr; }
void* noPeer(os::BPinstance*) { return nullptr; }

// Scripting is the one variable answered, and it is reported as off. For others the error return
// tells the caller that value was not written.
os::BPerror getValue(os::BPinstance*, int variable, void* value)
{
    if (variable == os::BPvarJavaScriptEnabled && value) {
        *static_cast<bool*>(value) = false;
        return os::BPerrNone;
    }
    return os::BPerrGeneric;
}

const os::BPwindowFuncs windowFuncs = [] {
    os::BPwindowFuncs w;
    w.setProc = &setProc;
    w.callProc = &callProc;
    w.setProp = &setProp;
    w.getProp = &getProp;
    w.setTimer = &setTimer;
    w.killTimer = &killTimer;
    w.sendMessage = &sendMessage;
    w.invalidate = &invalidate;
    w.resize = &resize;
    w.setFocus = &setFocus;
    w.messageBox = &messageBox;
    w.beginPaint = &beginPaint;
    w.fillUpdateArea = &fillUpdateArea;
    w.endPaint = &endPaint;
    w.classCursor = &classCursor;
    w.setClassCursor = &setClassCursor;
    w.showCursor = &showCursor;
    w.setKeyHook = &setKeyHook;
    w.setCbtHook = &setCbtHook;
    w.removeHook = &removeHook;
    w.nextHook = &nextHook;
    w.keyIsDown = &keyIsDown;
    w.focusWindow = &focusWindow;
    w.keyToUnicode = &keyToUnicode;
    w.registerMessage = &registerMessage;
    w.enumThreadWindows = &enumThreadWindows;
    w.activeWindow = &activeWindow;
    w.isVisible = &isVisible;
    w.postMessage = &postMessage;
    return w;
}();

const os::BPbrowserFuncs browserFuncs = [] {
    os::BPbrowserFuncs b;
    // PLGtunnelPost compares the low byte of this version before it uses postURLNotify. The entry
    // above then answers with an error, which the tunnel reports as eCommsWebSend.
    b.version = os::BPversionGetValue;
    b.getURL = &getURL;
    b.postURLNotify = &postURLNotify;
    b.userAgent = &userAgent;
    b.memAlloc = &memAlloc;
    b.memFree = &memFree;
    b.getJavaEnv = &noJava;
    b.getJavaPeer = &noPeer;
    b.getValue = &getValue;
    // The tables have static storage, so this pointer stays valid for as long as the program runs.
    b.windows = &windowFuncs;
    return b;
}();

// ---- pages ------------------------------------------------------------------------------------

// The attributes of a tag from just after its name to its ">".
std::vector<std::pair<std::string, std::string>> attributesOf(const std::string& page, std::size_t at)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = at;
    auto skipBlanks = [&] {
        while (i < page.size() && std::isspace(static_cast<unsigned char>(page[i])))
            ++i;
    };
    for (;;) {
        skipBlanks();
        // A slash ends the tag where a name would start; inside a name or a value it is ordinary
        // text.
        if (i >= page.size() || page[i] == '>' || page[i] == '/')
            return out;
        std::size_t start = i;
        while (i < page.size() && !std::isspace(static_cast<unsigned char>(page[i])) && page[i] != '=' &&
               page[i] != '>')
            ++i;
        std::string name = page.substr(start, i - start);
        skipBlanks();
        std::string value;
        if (i < page.size() && page[i] == '=') {
            ++i;
            skipBlanks();
            if (i < page.size() && (page[i] == '"' || page[i] == '\'')) {
                char quote = page[i++];
                std::size_t end = page.find(quote, i);
                // With the closing quote missing, the end of the value is unknown: the attributes
                // read so far are returned and this one is dropped.
                if (end == std::string::npos)
                    return out;
                value = page.substr(i, end - i);
                i = end + 1;
            } else {
                start = i;
                while (i < page.size() && !std::isspace(static_cast<unsigned char>(page[i])) && page[i] != '>')
                    ++i;
                value = page.substr(start, i - start);
            }
        }
        // A stray equals sign yields an empty name. Its value has been consumed, so the loop moves
        // on, but no pair is stored.
        if (!name.empty())
            out.emplace_back(name, value);
    }
}

bool readHttp(const std::string& url, std::string& text, std::string& why)
{
    std::string rest = url.substr(7);
    std::size_t slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash), path = slash == std::string::npos ? "/" : rest.substr(slash);
    std::size_t colon = hostPort.find(':');
    std::string host = hostPort.substr(0, colon);
    int port = colon == std::string::npos ? 80 : std::atoi(hostPort.c_str() + colon + 1);
    // The host looks up no names: it reads pages of this computer only, as the plug-in speaks to
    // a server of this computer only.
    if (host != "127.0.0.1" && host != "localhost") {
        why = "only pages of this computer (127.0.0.1) are read";
        return false;
    }
    int error = 0;
    int fd = os::sockCreate(error);
    // Both accepted host names lead to the loopback address, so localhost needs no lookup.
    if (fd < 0 || os::sockConnect(fd, 0x7F000001u, std::uint16_t(port), connectTimeoutMs) != 0) {
        if (fd >= 0)
            os::sockClose(fd, true);
        why = "nothing answers at " + hostPort;
        return false;
    }
    // HTTP/1.0 with Connection: close makes the server mark the end of the page by closing, so the
    // loop below can read until nothing more comes and no chunked body has to be decoded.
    std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + hostPort + "\r\nUser-Agent: " + userAgentText +
                          "\r\nConnection: close\r\n\r\n";
    os::sockSend(fd, request.data(), request.size(), error);
    std::string reply;
    char buffer[8192];
    for (;;) {
        long n = os::sockRecv(fd, buffer, sizeof buffer, error);
        // The size is tested before the new bytes are added, so the reply, headers included, may
        // pass largestPage by up to one buffer before reading stops.
        if (n <= 0 || reply.size() > largestPage)
            break;
        reply.append(buffer, std::size_t(n));
    }
    os::sockClose(fd, false);
    std::size_t body = reply.find("\r\n\r\n");
    if (reply.compare(0, 5, "HTTP/") != 0 || body == std::string::npos) {
        why = "the page's server gave no page";
        return false;
    }
    // The status code follows the first blank: in "HTTP/1.1 200 OK" the blank is at 8 and the code
    // starts at 9. Other codes, redirects included, are failures, and why quotes the status line.
    std::size_t space = reply.find(' ');
    if (space == std::string::npos || reply.compare(space + 1, 3, "200") != 0) {
        why = "the page's server answered " + reply.substr(0, reply.find('\r'));
        return false;
    }
    text = reply.substr(body + 4);
    return true;
}

}  // namespace

// Takes the first embed tag that is followed by white space, whatever its type; out is left alone
// when there is none. The search runs on the lowered copy, while attributes are read from the page
// itself, so their values keep their case.
bool HOSTfindObject(const std::string& page, pageObject& out)
{
    std::string low = lower(page);
    for (std::size_t at = low.find("<embed"); at != std::string::npos; at = low.find("<embed", at + 1)) {
        std::size_t after = at + 6;
        // Rejects longer names that merely begin the same way: in "<embedded" the character after
        // the six matched ones is a "d", so the search goes on.
        if (after < low.size() && !std::isspace(static_cast<unsigned char>(low[after])))
            continue;
        out = pageObject{};
        for (auto& [name, value] : attributesOf(page, after)) {
            std::string key = lower(name);
            if (key == "type")
                out.type = value;
            else if (key == "width")
                out.width = std::atoi(value.c_str());
            else if (key == "height")
                out.height = std::atoi(value.c_str());
            // Every attribute is passed on with its name as written, including type, width and
            // height. If a name is repeated, params holds both pairs, while the fields above keep
            // the last value.
            out.params.emplace_back(name, value);
        }
        return true;
    }
    return false;
}

bool HOSTreadUrl(const std::string& url, std::string& text, std::string& why)
{
    if (lower(url.substr(0, 7)) == "http://")
        return readHttp(url, text, why);
    std::string path = lower(url.substr(0, 7)) == "file://" ? url.substr(7) : url;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "the page " + path + " cannot be read";
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

const os::BPbrowserFuncs& HOSTbrowserFuncs() { return browserFuncs; }

// True means that the hook took the key and the caller should not pass it on to the window.
// Without a hook, or for messages other than key presses, the answer is false; a hook that returns
// the 0 of nextHook also gives false.
bool HOSTofferKey(const os::Msg& m)
{
    if (!keyHook || (m.id != os::msg::keyDown && m.id != os::msg::sysKeyDown))
        return false;
    return keyHook(os::BPhookAction, m.wp, m.lp) != 0;
}

// Returns the live list, not a copy: later getURL calls add to it and may invalidate iterators and
// element references taken from it.
const std::vector<std::string>& HOSTrequestedUrls() { return requested; }

}  // namespace webhost
