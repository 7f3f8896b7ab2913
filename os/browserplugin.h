// os/browserplugin: the interface between a browser and a plug-in library, as the web client's
// plug-in sees it. Two function tables cross: the browser's services (fetching and posting URLs,
// memory, its user agent, its Java environment) and the plug-in's entry points (instances,
// windows, streams). Each table starts with its size in bytes and a version word, major in the
// high byte and minor in the low byte; a table's user checks the version before it uses an entry
// that came later.
//
// The plug-in's window is a window of the browser's window system: the browser hands the
// plug-in a window record, and the window operations the plug-in needs (replacing the window's
// procedure, properties, timers, messages, painting, size, focus and message boxes) come from the
// browser with its table, so that the plug-in never reaches a window system of its own.
//
// Error numbers are those of the published plug-in interface.
#pragma once

#include <cstdint>

namespace os {

using BPerror = std::int16_t;
inline constexpr BPerror BPerrNone = 0;
inline constexpr BPerror BPerrGeneric = 1;
inline constexpr BPerror BPerrInvalidInstance = 2;
inline constexpr BPerror BPerrInvalidFuncTable = 3;
inline constexpr BPerror BPerrOutOfMemory = 5;
inline constexpr BPerror BPerrIncompatibleVersion = 8;
inline constexpr BPerror BPerrInvalidParam = 9;

// The browser's table versions that brought entries: posting with notification, get value.
inline constexpr std::uint16_t BPversionPostNotify = 9;
inline constexpr std::uint16_t BPversionGetValue = 12;
// The version the plug-in's own table claims (0.12).
inline constexpr std::uint16_t BPpluginVersion = 12;

inline constexpr std::uint16_t BPmodeEmbed = 1;
inline constexpr std::uint16_t BPmodeFull = 2;
inline constexpr std::int32_t BPreasonDone = 0;
inline constexpr std::int32_t BPreasonNetworkError = 1;

// One plug-in object on a page: the plug-in's private data and the browser's.
struct BPinstance {
    void* pdata = nullptr;
    void* ndata = nullptr;
};

using BPwindowHandle = std::uint32_t;
using BPwindowProc = std::intptr_t (*)(BPwindowHandle win, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp);

// The window record of a set-window call: the window handle comes first.
struct BPwindow {
    BPwindowHandle window = 0;
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
};

struct BPstream {
    void* pdata = nullptr;
    void* ndata = nullptr;
    const char* url = nullptr;
    std::uint32_t end = 0;
    void* notifyData = nullptr;
};

struct BPprint {
    std::uint16_t mode = 0;
    bool pluginPrinted = true;  // full-page mode: false asks the browser to print the page
};

// The position record of a window about to move or change size.
struct BPwindowPos {
    BPwindowHandle window = 0;
    BPwindowHandle after = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::uint32_t flags = 0;
};

// Hooks of the browser's thread: a keyboard hook sees every key action (code 0) with the key code
// and the key message's lParam; a window-system hook sees window creations (code 3) and the like.
// A hook answers non-zero to stop the action, or passes it on with nextHook.
using BPkeyHook = std::intptr_t (*)(int code, std::uintptr_t keyCode, std::intptr_t lParam);
using BPcbtHook = std::intptr_t (*)(int code, std::uintptr_t wp, std::intptr_t lp);
inline constexpr int BPhookAction = 0;
inline constexpr int BPcbtCreateWindow = 3;

// Window operations of the browser's window system.
struct BPwindowFuncs {
    BPwindowProc (*setProc)(BPwindowHandle win, BPwindowProc proc) = nullptr;  // answers the previous one
    std::intptr_t (*callProc)(BPwindowProc proc, BPwindowHandle win, std::uint32_t msg, std::uintptr_t wp,
                              std::intptr_t lp) = nullptr;
    void (*setProp)(BPwindowHandle win, const char* name, void* value) = nullptr;
    void* (*getProp)(BPwindowHandle win, const char* name) = nullptr;
    void (*setTimer)(BPwindowHandle win, std::uint32_t id, std::uint32_t ms) = nullptr;
    void (*killTimer)(BPwindowHandle win, std::uint32_t id) = nullptr;
    // Synchronous: the window's procedure runs before the call returns, from any thread.
    std::intptr_t (*sendMessage)(BPwindowHandle win, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp) = nullptr;
    void (*invalidate)(BPwindowHandle win, bool erase, bool updateNow) = nullptr;
    void (*resize)(BPwindowHandle win, std::int32_t width, std::int32_t height) = nullptr;
    void (*setFocus)(BPwindowHandle win) = nullptr;
    // A task-modal box: true when OK was pressed. Texts in UTF-16, zero-terminated.
    bool (*messageBox)(const char16_t* caption, const char16_t* text, bool okCancel) = nullptr;
    // Painting: the update area between begin and end, filled white on request.
    void (*beginPaint)(BPwindowHandle win) = nullptr;
    void (*fillUpdateArea)(BPwindowHandle win, std::uint32_t colour) = nullptr;
    void (*endPaint)(BPwindowHandle win) = nullptr;
    // The cursor of the window's class (0 none), setting it, and showing a cursor.
    std::intptr_t (*classCursor)(BPwindowHandle win) = nullptr;
    void (*setClassCursor)(BPwindowHandle win, std::intptr_t cursor) = nullptr;
    void (*showCursor)(std::intptr_t cursor) = nullptr;
    // Keys: hooks on the calling thread, the state of a key, the focus window, and the UTF-16
    // units a key gives with the current keyboard state (answers their number).
    void* (*setKeyHook)(BPkeyHook hook) = nullptr;
    void* (*setCbtHook)(BPcbtHook hook) = nullptr;
    void (*removeHook)(void* hook) = nullptr;
    std::intptr_t (*nextHook)(void* hook, int code, std::uintptr_t wp, std::intptr_t lp) = nullptr;
    bool (*keyIsDown)(int virtualKey) = nullptr;
    BPwindowHandle (*focusWindow)() = nullptr;
    int (*keyToUnicode)(std::uint32_t keyCode, std::uint32_t scanCode, char16_t* out, int max) = nullptr;
    // A window message number registered under a name (the same number for the same name).
    std::uint32_t (*registerMessage)(const char* name) = nullptr;
    // The calling thread's top-level windows, its active window, and posting a message.
    void (*enumThreadWindows)(bool (*each)(BPwindowHandle win, void* context), void* context) = nullptr;
    BPwindowHandle (*activeWindow)() = nullptr;
    bool (*isVisible)(BPwindowHandle win) = nullptr;
    void (*postMessage)(BPwindowHandle win, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp) = nullptr;
};

// The browser's services.
struct BPbrowserFuncs {
    std::uint16_t size = sizeof(BPbrowserFuncs);
    std::uint16_t version = 0;
    BPerror (*getURL)(BPinstance* instance, const char* url, const char* target) = nullptr;
    BPerror (*postURLNotify)(BPinstance* instance, const char* url, const char* target, std::uint32_t length,
                             const char* body, bool isFile, void* notifyData) = nullptr;
    const char* (*userAgent)(BPinstance* instance) = nullptr;
    void* (*memAlloc)(std::uint32_t size) = nullptr;
    void (*memFree)(void* block) = nullptr;
    void* (*getJavaEnv)() = nullptr;
    void* (*getJavaPeer)(BPinstance* instance) = nullptr;
    BPerror (*getValue)(BPinstance* instance, int variable, void* value) = nullptr;
    const BPwindowFuncs* windows = nullptr;
    // Calls a method without arguments of an instance's Java peer object (from getJavaPeer).
    void (*callPeerMethod)(void* peer, const char* method) = nullptr;
};
// getValue: whether the browser runs page scripts (a bool).
inline constexpr int BPvarJavaScriptEnabled = 4;

// The plug-in's entry points.
struct BPpluginFuncs {
    std::uint16_t size = sizeof(BPpluginFuncs);
    std::uint16_t version = 0;
    BPerror (*newInstance)(const char* mimeType, BPinstance* instance, std::uint16_t mode, std::int16_t argc,
                           char* argn[], char* argv[], void* saved) = nullptr;
    BPerror (*destroy)(BPinstance* instance, void** saved) = nullptr;
    BPerror (*setWindow)(BPinstance* instance, BPwindow* window) = nullptr;
    BPerror (*newStream)(BPinstance* instance, const char* mimeType, BPstream* stream, bool seekable,
                         std::uint16_t* streamType) = nullptr;
    BPerror (*destroyStream)(BPinstance* instance, BPstream* stream, std::int32_t reason) = nullptr;
    void (*streamAsFile)(BPinstance* instance, BPstream* stream, const char* fileName) = nullptr;
    std::int32_t (*writeReady)(BPinstance* instance, BPstream* stream) = nullptr;
    std::int32_t (*write)(BPinstance* instance, BPstream* stream, std::int32_t offset, std::int32_t length,
                          const void* bytes) = nullptr;
    void (*print)(BPinstance* instance, BPprint* print) = nullptr;
    std::int16_t (*event)(BPinstance* instance, void* event) = nullptr;
    void (*urlNotify)(BPinstance* instance, const char* url, std::int32_t reason, void* notifyData) = nullptr;
    void* javaClass = nullptr;
    BPerror (*getValue)(BPinstance* instance, int variable, void* value) = nullptr;
    BPerror (*setValue)(BPinstance* instance, int variable, void* value) = nullptr;
};

}  // namespace os
