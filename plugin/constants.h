// plugin/constants: the numbers that name things in the browser plug-in: web client message
// types, transport errors, state and option flags, window messages and timers.
#pragma once

#include <cstdint>

// Message types of the web client frame (the server's numbering).
inline constexpr std::uint16_t PLGmessConnect = 1;
inline constexpr std::uint16_t PLGmessRConnect = 2;
inline constexpr std::uint16_t PLGmessDisconnect = 3;
inline constexpr std::uint16_t PLGmessRDisconnect = 4;
inline constexpr std::uint16_t PLGmessEvent = 5;
inline constexpr std::uint16_t PLGmessMethod = 11;
inline constexpr std::uint16_t PLGmessDownloadControl = 17;
inline constexpr std::uint16_t PLGmessRDownloadControl = 18;
inline constexpr std::uint16_t PLGmessOpenAnotherForm = 19;
inline constexpr std::uint16_t PLGmessOpenSubform = 21;
inline constexpr std::uint16_t PLGmessCloseSubform = 23;
inline constexpr std::uint16_t PLGmessCancel = 97;
inline constexpr std::uint16_t PLGmessAbandoned = 98;
inline constexpr std::uint16_t PLGmessError = 99;

// Control requests of the web client to the plug-in.
inline constexpr std::uint16_t PLGctlFirst = 101;
inline constexpr std::uint16_t PLGctlResize = 101;
inline constexpr std::uint16_t PLGctlKeyTarget = 103;
inline constexpr std::uint16_t PLGctlFocus = 104;
inline constexpr std::uint16_t PLGctlKeysOff = 105;
inline constexpr std::uint16_t PLGctlRedirect = 106;
inline constexpr std::uint16_t PLGctlReconnect = 107;
inline constexpr std::uint16_t PLGctlVersion = 108;
inline constexpr std::uint16_t PLGctlRestart = 109;
inline constexpr std::uint16_t PLGctlGetTimeout = 110;
inline constexpr std::uint16_t PLGctlSetTimeout = 111;
inline constexpr std::uint16_t PLGctlHostQuery = 112;
inline constexpr std::uint16_t PLGctlWaitReply = 114;
inline constexpr std::uint16_t PLGctlLast = 114;

// Transport errors; the text of code n is text 2000 + n.
enum eCommsError : std::int32_t {
    eCommsNone = 0,
    eCommsSemaphore = 1,
    eCommsThread = 2,
    eCommsBusy = 3,
    eCommsInternet = 4,
    eCommsSockets = 5,
    eCommsMemory = 6,
    eCommsWebConnect = 7,
    eCommsWebRead = 8,
    eCommsWebRejected = 9,
    eCommsWebSend = 10,
    eCommsWebCreate = 11,
    eCommsTooShort = 12,
    eCommsBadLength = 13,
    eCommsUnrecognised = 14,
    eCommsBadVersion = 15,
    eCommsLocalConnect = 16,
    eCommsLocalSend = 17,
    eCommsLocalReceive = 18,
    eCommsInvalidLength = 19,
};
inline constexpr int PLGerrorTextBase = 2000;

// State flags of the transport.
inline constexpr std::uint8_t PLGstateQuiet = 0x01;  // a disconnect, or the instance is ending
inline constexpr std::uint8_t PLGstateStarted = 0x02;
inline constexpr std::uint8_t PLGstateBusy = 0x04;
inline constexpr std::uint8_t PLGstateClosing = 0x08;
inline constexpr std::uint8_t PLGstateWaiting = 0x10;
inline constexpr std::uint8_t PLGstateCancelling = 0x20;
// Option flags of the transport.
inline constexpr std::uint8_t PLGoptFirstRequest = 0x01;
inline constexpr std::uint8_t PLGoptAdjustUrl = 0x02;

// Window messages and timers of the plug-in window.
inline constexpr std::uint32_t PLGmsgReply = 1025;
inline constexpr std::uint32_t PLGmsgProgress = 1026;
inline constexpr std::uint32_t PLGmsgHostKey = 9218;
inline constexpr std::uint32_t PLGmsgHostQuery = 9219;
inline constexpr std::uint32_t PLGmsgFocusChange = 28681;
inline constexpr char PLGkeyMessageName[] = "ZARVO_SOFTWARE_KLPW";
inline constexpr std::uint32_t PLGtimerPlayback = 31;
inline constexpr std::uint32_t PLGtimerReply = 110;
inline constexpr std::uint32_t PLGtimerReplyMs = 10;

// Texts of the plug-in.
inline constexpr int PLGtextVersion = 31020;
