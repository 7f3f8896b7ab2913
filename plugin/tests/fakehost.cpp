// The stand-ins of fakehost.h.
#include "plugin/tests/fakehost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <vector>

namespace {

// One shared record stands behind the whole fake: the table entries set in fakeHost(), the list
// class and the KLPW_ functions all write what they are asked into it and take their answers from
// it. Because it lives at namespace scope, the lambdas reach it without a capture. A test calls
// fakeHost() first, sets the answers it wants, runs the plug-in code and then reads the recorded
// calls.
FakeHost host;

// The settings the tests write go to a folder of this run, never to the user's.
struct SettingsFolder : ::testing::Environment {
    void SetUp() override
    {
        // An empty ZV_TEST_TMP counts as unset, so the folder then goes under /tmp.
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/plugin-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable, zero-ended copy rather than
        // the string itself.
        std::vector<char> path(pattern.begin(), pattern.end());
        path.push_back(0);
        if (mkdtemp(path.data()))
            setenv("XDG_CONFIG_HOME", path.data(), 1);
    }
};
// The variable exists for its initialiser, which registers the environment before the tests run;
// the test library owns and deletes the object.
const auto* settingsFolder = ::testing::AddGlobalTestEnvironment(new SettingsFolder);

struct tKLPWinstFake {
    int id = 1;
};

// The length is explicit, so the text needs no terminator.
std::u32string chars(const klpw::qchar* text, std::int32_t n)
{
    return std::u32string(reinterpret_cast<const char32_t*>(text), std::size_t(n));
}

struct ListImpl {
    std::vector<FakeRow> rows;
};

}  // namespace

struct tKLPWinst {
    int id = 7;
};

FakeHost& fakeHost(std::uint16_t version)
{
    // The record holds a mutex and so cannot be assigned over; it is destroyed and rebuilt in
    // place instead. Its address stays the same, so references from earlier calls still work but
    // see emptied lists and default answers. No other thread may be using the record at this
    // moment.
    host.~FakeHost();
    new (&host) FakeHost();
    host.browser.version = version;
    // The count goes up here and down in memFree, so it is zero again once each block has been
    // handed back.
    host.browser.memAlloc = [](std::uint32_t n) -> void* {
        ++host.allocations;
        return std::malloc(n);
    };
    host.browser.memFree = [](void* p) {
        --host.allocations;
        std::free(p);
    };
    // The URL is kept for each post, the body just for the latest one. The body is copied by
    // length, so zero bytes in it survive. Both are recorded even when postAnswer reports an
    // error.
    host.browser.postURLNotify = [](os::BPinstance*, const char* url, const char*, std::uint32_t length,
                                    const char* body, bool, void*) -> os::BPerror {
        host.posts.push_back(url);
        host.lastBody.assign(body, length);
        return host.postAnswer;
    };
    // Answers the procedure it replaces, as a subclassing call does; for a window not seen before
    // the map lookup creates an empty entry, so the answer is null.
    host.windows.setProc = [](os::BPwindowHandle w, os::BPwindowProc p) {
        ++host.setProcCalls;
        os::BPwindowProc old = host.procs[w];
        host.procs[w] = p;
        return old;
    };
    host.windows.callProc = [](os::BPwindowProc p, os::BPwindowHandle w, std::uint32_t m, std::uintptr_t wp,
                               std::intptr_t lp) { return p(w, m, wp, lp); };
    // Properties are keyed by name alone: two windows setting the same name share one value.
    host.windows.setProp = [](os::BPwindowHandle, const char* name, void* v) { host.props[name] = v; };
    host.windows.getProp = [](os::BPwindowHandle, const char* name) -> void* {
        auto it = host.props.find(name);
        return it == host.props.end() ? nullptr : it->second;
    };
    // No tick ever comes from here, so code waiting on a timer moves on only if it is called
    // directly.
    host.windows.setTimer = [](os::BPwindowHandle, std::uint32_t, std::uint32_t) {};
    host.windows.sendMessage = [](os::BPwindowHandle w, std::uint32_t m, std::uintptr_t wp,
                                  std::intptr_t lp) -> std::intptr_t {
        // Progress is caught for any window, before the installed procedures are tried. lp must
        // point at two 32-bit numbers, which are copied under the lock so that a sender on another
        // thread can append; readers need the same lock while one may be running.
        if (m == PLGmsgProgress) {
            auto* pair = reinterpret_cast<const std::int32_t*>(lp);
            std::lock_guard<std::mutex> hold(host.progressLock);
            host.progress.emplace_back(pair[0], pair[1]);
            return 0;
        }
        if (w == FakeKeyTarget) {
            if (m == PLGmsgFocusChange) {
                host.lastFocusChange = wp;
                return 0;
            }
            // Apart from the two messages handled above, whatever is sent to this window must
            // carry a qkey in lp. The two lists grow together, so the same index in
            // keyTargetGotChar tells whether the number is a character or a key code.
            const auto* key = reinterpret_cast<const qkey*>(lp);
            host.keyTargetGot.emplace_back(m, key->isCharacter() ? key->getChar() : key->code);
            host.keyTargetGotChar.push_back(key->isCharacter());
            return host.keyTargetAnswer;
        }
        // Other windows run whatever setProc installed last; with none installed the answer is 0.
        return host.procs[w] ? host.procs[w](w, m, wp, lp) : 0;
    };
    host.windows.beginPaint = [](os::BPwindowHandle) {};
    // Holds the result of the latest fill, so a later fill in another colour clears it.
    host.windows.fillUpdateArea = [](os::BPwindowHandle, std::uint32_t c) { host.filledWhite = c == 0xFFFFFF; };
    host.windows.endPaint = [](os::BPwindowHandle) {};
    host.windows.classCursor = [](os::BPwindowHandle) { return host.classCursorValue; };
    host.windows.setClassCursor = [](os::BPwindowHandle, std::intptr_t c) { host.classCursorValue = c; };
    host.windows.showCursor = [](std::intptr_t) {};
    // The slot's own address serves as the handle, which is how removeHook tells the two kinds
    // apart. There is one slot per kind, so setting a second hook replaces the first.
    host.windows.setKeyHook = [](os::BPkeyHook h) -> void* {
        host.keyHook = h;
        return &host.keyHook;
    };
    host.windows.setCbtHook = [](os::BPcbtHook h) -> void* {
        host.cbtHook = h;
        return &host.cbtHook;
    };
    host.windows.removeHook = [](void* h) {
        if (h == &host.keyHook)
            host.keyHook = nullptr;
        if (h == &host.cbtHook)
            host.cbtHook = nullptr;
    };
    host.windows.nextHook = [](void*, int, std::uintptr_t, std::intptr_t) -> std::intptr_t {
        ++host.nextHookCalls;
        return 0;
    };
    host.windows.keyIsDown = [](int vk) {
        return std::find(host.keysDown.begin(), host.keysDown.end(), vk) != host.keysDown.end();
    };
    host.windows.focusWindow = []() -> os::BPwindowHandle { return 5; };
    // Only the letter keys give text, in lower case whatever the key state: code 67 ('C') becomes
    // 67 - 65 + 97 = 99, 'c'. Other codes answer 0 and leave the buffer untouched.
    host.windows.keyToUnicode = [](std::uint32_t code, std::uint32_t, char16_t* out, int) {
        if (code < 'A' || code > 'Z')
            return 0;
        out[0] = char16_t(code - 'A' + 'a');
        return 1;
    };
    // All names but the key message's share one number, so they cannot be told apart by it.
    host.windows.registerMessage = [](const char* name) -> std::uint32_t {
        return std::strcmp(name, "ZARVO_SOFTWARE_KLPW") == 0 ? FakeKeyMessage : 0xC200;
    };
    host.windows.invalidate = [](os::BPwindowHandle, bool, bool) { ++host.invalidates; };
    host.windows.resize = [](os::BPwindowHandle, std::int32_t w, std::int32_t h) {
        host.width = w;
        host.height = h;
    };
    host.windows.setFocus = [](os::BPwindowHandle) {};
    host.windows.messageBox = [](const char16_t*, const char16_t*, bool okCancel) {
        host.boxAsked = true;
        host.boxOkCancel = okCancel;
        return host.boxAnswer;
    };
    // The record's address is merely a non-null token for Java being present; nothing is to be
    // read through it.
    host.browser.getJavaEnv = []() -> void* { return host.java ? &host : nullptr; };
    host.browser.getJavaPeer = [](os::BPinstance*) -> void* { return host.java ? &host : nullptr; };
    host.browser.callPeerMethod = [](void*, const char* method) { host.peerCalls.push_back(method); };
    // Other variables also answer success but leave the value unwritten, so the caller's initial
    // value stands.
    host.browser.getValue = [](os::BPinstance*, int variable, void* value) -> os::BPerror {
        if (variable == os::BPvarJavaScriptEnabled)
            *static_cast<bool*>(value) = host.scripts;
        return os::BPerrNone;
    };
    host.browser.getURL = [](os::BPinstance*, const char* url, const char*) -> os::BPerror {
        host.gets.push_back(url);
        return os::BPerrNone;
    };
    // Three windows are listed until the callback answers false. Window 2 is the active one and
    // window 3 is hidden, which leaves window 1 as the only visible inactive one.
    host.windows.enumThreadWindows = [](bool (*each)(os::BPwindowHandle, void*), void* context) {
        for (os::BPwindowHandle w : {1u, 2u, 3u})
            if (!each(w, context))
                break;
    };
    host.windows.activeWindow = []() -> os::BPwindowHandle { return 2; };
    host.windows.isVisible = [](os::BPwindowHandle w) { return w != 3; };
    // Records the window whatever message is posted to it.
    host.windows.postMessage = [](os::BPwindowHandle w, std::uint32_t, std::uintptr_t, std::intptr_t) {
        host.closed.push_back(w);
    };
    host.browser.windows = &host.windows;
    return host;
}

// ---- the host library's list and functions ------------------------------------------------------

EXTqlist::EXTqlist(int, bool) : impl_(new ListImpl) {}
EXTqlist::~EXTqlist()
{
    // The rows are copied out here, so a test sees a list only after it is destroyed, in order of
    // destruction.
    host.connectLists.push_back(static_cast<ListImpl*>(impl_)->rows);
    delete static_cast<ListImpl*>(impl_);
}
void EXTqlist::addCharColumn(std::int32_t) {}
// The row is always appended; the position asked for is just noted in insertedAt. The answer is
// the new row's number counted from 1, which putColVal expects back.
std::int32_t EXTqlist::insertRow(std::int32_t row, const void*, std::int32_t)
{
    auto& rows = static_cast<ListImpl*>(impl_)->rows;
    rows.push_back(FakeRow{});
    rows.back().insertedAt = row;
    return std::int32_t(rows.size());
}
void EXTqlist::putColVal(std::int32_t row, std::int32_t column, const klpw::qchar* text, std::int32_t length)
{
    // Row numbers start at 1, so row 1 is rows[0]; the row must have been inserted before. Column
    // 1 is the name and any other column the value.
    auto& r = static_cast<ListImpl*>(impl_)->rows[std::size_t(row - 1)];
    (column == 1 ? r.name : r.value) = chars(text, length);
}
void EXTqlist::putColVal(std::int32_t row, std::int32_t column, std::int32_t integer)
{
    // Integers for columns other than 2 are dropped, leaving the row's default of -1.
    if (column == 2)
        static_cast<ListImpl*>(impl_)->rows[std::size_t(row - 1)].integer = integer;
}
std::int32_t EXTqlist::rowCount() const { return std::int32_t(static_cast<ListImpl*>(impl_)->rows.size()); }
// The plug-in empties the list before it goes; the copy kept is taken at destruction.
void EXTqlist::clear() {}

static tKLPWinst theInstance;

// Answers 1, which sets it apart from the 0 that sendMessage gives for a window without a
// procedure.
std::intptr_t fakeBrowserProc(std::uint32_t, std::uint32_t msg, std::uintptr_t, std::intptr_t)
{
    host.browserProcGot.push_back(msg);
    return 1;
}

// The host library's keys, as far as the plug-in makes them: arrows have virtual keys of their
// own (100 + code); nothing else has.
qkey qkey::qkeyVirtual(std::uint8_t vchar, bool, bool, bool)
{
    qkey k;
    k.code = vchar;
    k.flags = virtualBit;
    return k;
}
qkey qkey::qkeyChar(std::uint32_t character, bool, bool, bool)
{
    qkey k;
    k.code = std::uint8_t(character);
    // A character is split: the low 8 bits go in code, the rest in flags from highShift up. 0x20AC
    // is kept as 0xAC and 0x20, and getChar() joins them again. This needs characterBit to lie
    // below highShift, or it would show up in the character.
    k.flags = characterBit | (character >> 8) << highShift;
    return k;
}
qkey qkey::fromCharMessage(std::uint32_t character, std::uint32_t) { return qkeyChar(character, false, false, false); }
std::uint32_t qkey::getChar() const { return isCharacter() ? (code | (flags >> highShift) << 8) : 0; }
std::uint8_t IsVirtChar(std::uint32_t code) { return code >= 37 && code <= 40 ? std::uint8_t(100 + code) : 0; }

extern "C" {
void KLPW_InitInstance() {}
void KLPW_ExitInstance() {}
// Each successful call answers the same static instance, so KLPW_Delete has nothing to free.
tKLPWinst* KLPW_Create(const void*, std::uint32_t, const klpw::qchar*)
{
    return host.createFails ? nullptr : &theInstance;
}
KLPWcommProc KLPW_MakeCommProc(KLPWcommProc proc, const void*) { return proc; }
KLPWcommErrorProc KLPW_MakeCommErrorProc(KLPWcommErrorProc proc, const void*) { return proc; }
void KLPW_Connect(tKLPWinst*, KLPWcommProc, KLPWcommErrorProc, EXTqlist*, void*) {}
void KLPW_CommsResult(tKLPWinst*, std::uint16_t type, const void* data, std::int32_t length, const unsigned char* text)
{
    // A negative length still gives the byte count by its magnitude: -5 copies 5 bytes. The signed
    // value is kept in resultLengths, so a test can check the sign. Null data is recorded as an
    // empty string whatever the length.
    std::size_t n = length < 0 ? std::size_t(-length) : std::size_t(length);
    host.results.emplace_back(type, data ? std::string(static_cast<const char*>(data), n) : std::string());
    host.resultLengths.push_back(length);
    // The text carries its length in the first byte: 3, 'a', 'b', 'c' is recorded as "abc".
    host.resultTexts.push_back(text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : "");
}
bool KLPW_CommsStillWaiting(tKLPWinst*) { return host.stillWaiting; }
void KLPW_Delete(tKLPWinst*) {}
void KLPW_FatClientMsg(int, bool) {}
void KLPW_Playback(tKLPWinst*, int) {}
int KLPW_isTestMode(tKLPWinst*) { return host.testMode; }
void KLPW_AdjustContainer(std::uint32_t, std::int32_t, std::int32_t) {}
bool KLPW_isPlaybackComplete(tKLPWinst*) { return false; }
bool KLPW_isPlaybackError(tKLPWinst*) { return false; }
bool KLPW_isReconnect(tKLPWinst*) { return false; }
int KLPW_getPlaybackInstance(tKLPWinst*) { return 1; }
bool KLPW_handleProgressField(tKLPWinst*, bool show) { return show && host.ownProgressField; }
void KLPW_GetDownloadInfo(tKLPWinst*, klpw::qchar* caption, std::int32_t max, bool* flag, std::int32_t* size)
{
    std::size_t n = std::min<std::size_t>(host.downloadCaption.size(), std::size_t(max));
    for (std::size_t i = 0; i < n; ++i)
        caption[i] = host.downloadCaption[i];
    // The terminator comes after up to max characters, so the caller's buffer needs max + 1
    // places: with max 128, a caption of 200 characters fills 0 to 127 and the zero goes to 128.
    caption[n] = 0;
    *flag = host.downloadFlag;
    *size = host.downloadSize;
}
}
