// Stand-ins for the browser and the web client host library, recording what the plug-in asks.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/plugin.h"

struct FakeRow {
    std::u32string name, value;
    std::int32_t integer = -1;
    std::int32_t insertedAt = 0;
};

struct FakeHost {
    // Browser side.
    os::BPbrowserFuncs browser;
    os::BPwindowFuncs windows;
    int allocations = 0;
    std::vector<std::string> posts;  // target URL, then the body
    std::string lastBody;
    os::BPerror postAnswer = os::BPerrNone;
    std::map<std::uint32_t, os::BPwindowProc> procs;
    std::map<std::string, void*> props;
    int setProcCalls = 0, invalidates = 0;
    std::int32_t width = 0, height = 0;
    std::mutex progressLock;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
    bool boxAnswer = true;
    bool boxAsked = false, boxOkCancel = false;
    // Host library side.
    std::vector<std::vector<FakeRow>> connectLists;
    std::vector<std::pair<std::uint16_t, std::string>> results;  // type, data bytes
    std::vector<std::int32_t> resultLengths;
    std::vector<std::string> resultTexts;
    bool stillWaiting = true;
    bool createFails = false;
    int testMode = 0;
    std::uint32_t nextWindow = 100;
    // Keys and hooks.
    std::vector<int> keysDown;
    int nextHookCalls = 0;
    os::BPkeyHook keyHook = nullptr;
    os::BPcbtHook cbtHook = nullptr;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keyTargetGot;  // message, key code
    std::vector<bool> keyTargetGotChar;
    std::intptr_t keyTargetAnswer = 0;
    std::vector<std::uint32_t> browserProcGot;  // what the window's own procedure received
    std::uintptr_t lastFocusChange = 99;
    bool filledWhite = false;
    std::intptr_t classCursorValue = 0;
    // Java, page scripts, URL requests and the browser's windows.
    bool java = false;
    bool scripts = false;
    std::vector<std::string> peerCalls;
    std::vector<std::string> gets;
    std::vector<std::uint32_t> closed;
    // Downloads and the library's own progress field.
    std::u32string downloadCaption;
    bool downloadFlag = false;
    std::int32_t downloadSize = 0;
    bool ownProgressField = false;
};

inline constexpr std::uint32_t FakeKeyTarget = 77;
inline constexpr std::uint32_t FakeKeyMessage = 0xC123;
// The browser's own procedure of a plug-in window: it records what reaches it.
std::intptr_t fakeBrowserProc(std::uint32_t win, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp);

// Resets the stand-ins and answers them; the browser table is set up with the given version.
FakeHost& fakeHost(std::uint16_t browserVersion = 0x000C);
