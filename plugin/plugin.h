// plugin/plugin: np_klpw, the browser plug-in that shows a remote form inside a web page. Each
// object of its type on a page is one instance, which hosts one web client instance of the web
// client host library in the browser's plug-in window and connects it to the web client server.
//
// Everything runs on the browser's thread except the local TCP exchange (the transport's worker).
// What the plug-in keeps across calls comes from the browser's allocator: the instance record,
// the client block, the transport and every parameter text.
#pragma once

#include <cstdint>
#include <string>

#include "klpwmain.h"
#include "os/browserplugin.h"
#include "plugin/transport.h"

inline constexpr char PLGmimeType[] = "application/Zarvo-KPC-plugin";
inline constexpr char PLGwindowProperty[] = "instance->pdata";
inline constexpr std::uint32_t PLGwriteReadySize = 268435455;
inline constexpr std::int32_t PLGwaitForever = 2147483647;
inline constexpr int PLGwaitReplyMs = 5000;

// Parameter slots of the client block.
enum PLGparam : int {
    PLGparamServer,
    PLGparamLibrary,
    PLGparamClass,
    PLGparamWebServerUrl,
    PLGparamWebServerScript,
    PLGparamUnicodeServer,
    PLGparamFirstNumbered,  // "Param1" to "Param9"
    PLGparamCount = PLGparamFirstNumbered + 9,
};

// Status display states (the display itself draws in the window Parts).
inline constexpr int PLGstatusRequest = 0;
inline constexpr int PLGstatusReply = 1;
inline constexpr int PLGstatusPlayback = 2;
inline constexpr int PLGstatusEndPlayback = 3;

struct tPluginClient {
    std::uint32_t window = 0;
    std::uint32_t keyTarget = 0;
    tKLPWinst* inst = nullptr;
    tCommsLink* link = nullptr;
    char* params[PLGparamCount] = {};
    std::u16string* statusFile = nullptr;
    bool blankBackground = true;
    std::int32_t forcedWidth = 0, forcedHeight = 0;
    os::BPinstance* instance = nullptr;
    char* redirectUrl = nullptr;
    char* redirectFrame = nullptr;
    char* redirectWindow = nullptr;
    bool silent = false;
    char* windowInstance = nullptr;
    // The wrapped procedures the web client was connected with.
    KLPWcommProc send = nullptr;
    KLPWcommErrorProc errorProc = nullptr;
    // The status displays (normal and playback), made on first use.
    struct tStatusDisplays* status = nullptr;
    // The last status display state shown (-1 none) and its flags.
    int statusShown = -1;
    bool statusDownload = false, statusTunnel = false;
};

struct tPluginData {
    os::BPwindow* window = nullptr;
    std::uint16_t mode = 0;
    char* message = nullptr;
    std::uint32_t subclassed = 0;
    os::BPwindowProc previousProc = nullptr;
    tPluginClient* client = nullptr;
    os::BPinstance* instance = nullptr;
    tHttpTunnel* tunnel = nullptr;
};

extern "C" {
os::BPerror NP_GetEntryPoints(os::BPpluginFuncs* funcs);
os::BPerror NP_Initialize(const os::BPbrowserFuncs* browser);
os::BPerror NP_Shutdown();
void NP_AdjustContainer(std::uint32_t window, std::int32_t width, std::int32_t height);
std::uint8_t gSetInMessageBox(std::uint8_t flag);
}

// The window change of an instance (the browser's set-window entry).
os::BPerror PLGsetWindow(os::BPinstance* instance, os::BPwindow* window);

// The browser's table (null outside NP_Initialize .. NP_Shutdown) and its allocator.
const os::BPbrowserFuncs* PLGbrowser();
void* PLGalloc(std::size_t size);
void PLGfree(void* block);
char* PLGcopyText(const char* text);
// The plug-in's module and its file name (tests may name another).
void PLGsetModule(const void* module, const std::u16string& fileName);
const std::u16string& PLGmoduleFileName();

// Client block: creation with its transport, parameters, the connect list, set-up, teardown.
tPluginClient* PLGcreateClient(os::BPinstance* instance);
// Stores a text (null: nothing changes; empty: clears) and answers the stored text, "" when none.
const char* PLGsetParam(tPluginClient& client, int slot, const char* text);
const char* PLGsetNumberedParam(tPluginClient& client, int index, const char* text);
void PLGbuildConnectList(tPluginClient& client, EXTqlist& list);
void PLGsetUpClient(tPluginClient& client, std::uint32_t window);
void PLGtearDownClient(tPluginClient& client);
void PLGfreeClient(tPluginClient* client);
void PLGshowStatus(tPluginClient& client, int state, bool download = false, bool tunnel = false);

// The record of the key message: a key the keyboard hook offers to the focused window.
struct tHookKey {
    std::uint32_t ctrl = 0, alt = 0, shift = 0;
    std::uint32_t isChar = 0;
    std::uint32_t code = 0;  // key code, or the character
    std::uint32_t lParam = 0;
    std::uint32_t handled = 0;  // set by the receiver
};

// The plug-in window and the hooks of the browser thread.
bool PLGhandleMessage(tPluginClient& client, std::uint32_t win, std::uint32_t msg, std::uintptr_t wp,
                      std::intptr_t lp);
std::intptr_t PLGkeyboardHook(int code, std::uintptr_t keyCode, std::intptr_t lParam);
std::intptr_t PLGcbtHook(int code, std::uintptr_t wp, std::intptr_t lp);
void PLGinstallHooks();
void PLGremoveHooks();
std::uint32_t PLGkeyMessage();
std::uint8_t PLGinMessageBox();
void PLGsetInMessageBox(std::uint8_t flag);

// The message flow with the web client.
std::uint8_t PLGcommProc(tKLPWinst* inst, std::uint16_t type, void* data, std::int32_t length, void* context,
                         std::uint8_t wait, const klpw::qchar* server, std::uint8_t secure);
std::uint8_t PLGcommErrorProc(const klpw::qchar* caption, const klpw::qchar* text, void* context, std::uint8_t ask);
void PLGdeliverReply(tPluginClient& client, const tReplyRecord& reply, bool status);
// The procedure of the subclassed plug-in window.
std::intptr_t PLGwindowProc(std::uint32_t win, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp);
std::int32_t PLGwaitTimeoutMs();
bool PLGkeysOff();
