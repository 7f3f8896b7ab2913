// The numbers of the web client server: message types, results, settings, and the texts of its log
// lines, error pages and error replies. Each text number is also the number of its text in
// server/texts.txt.
#pragma once

#include <cstdint>

// ---- message types of the web client frame (odd: requests; the next even number: the reply)
enum : uint16_t {
    SRVmessConnect = 1,
    SRVmessRConnect = 2,
    SRVmessDisconnect = 3,
    SRVmessRDisconnect = 4,
    SRVmessEvent = 5,
    SRVmessREvent = 6,
    SRVmessHTML = 7,
    SRVmessRHTML = 8,
    SRVmessReConnect = 9,
    SRVmessRReConnect = 10,
    SRVmessMethod = 11,
    SRVmessRMethod = 12,
    SRVmessMethodError = 13,
    SRVmessRMethodError = 14,
    SRVmessRequestLoadStats = 15,
    SRVmessRRequestLoadStats = 16,
    SRVmessDownloadControl = 17,
    SRVmessRDownloadControl = 18,
    SRVmessOpenAnotherForm = 19,
    SRVmessROpenAnotherForm = 20,
    SRVmessOpenSubform = 21,
    SRVmessROpenSubform = 22,
    SRVmessCloseSubform = 23,
    SRVmessRCloseSubform = 24,
    SRVmessDebug = 25,
    SRVmessRDebug = 26,
    SRVmessWebServicePost = 27,
    SRVmessRWebServicePost = 28,
    SRVmessRWebServicePostFault = 29,
    SRVmessWebServiceGet = 30,
    SRVmessRWebServiceGet = 31,
    SRVmessError = 99,
};

// ---- results of the server's functions (0: done)
enum : int {
    SRVerrNoServer = 1,         // the owner has no server
    SRVerrOwnerHasServer = 2,   // a second server for one owner
    SRVerrTooMany = 3,          // three servers exist
    SRVerrNoRange = 4,          // no free range of notification messages
    SRVerrNoSockets = 5,        // the socket layer could not start
    SRVerrNotStopped = 6,       // starting a server that is not stopped
    SRVerrNotListening = 7,     // stopping a server that is not listening
    SRVerrNoSocket = 8,         // the listening socket could not be made
    SRVerrBind = 9,             // binding failed
    SRVerrSlotCount = 10,       // a slot count outside 1 to 8191
    SRVerrListen = 11,          // listening failed
    SRVerrSelect = 12,          // the notifications could not be asked for
    SRVerrClientGone = 13,      // the client went before its reply
    SRVerrTryAgain = 14,        // the connection cannot take the reply yet
    SRVresultWait = 112,        // the HTTP reader needs more bytes
    SRVerrRequestLine = 104,    // a request line without a blank
    SRVerrNoVersion = 105,      // a request line without its "HTTP/" version
};

inline constexpr int SRVmaxServers = 3;
inline constexpr int SRVmaxSlots = 8191;
// The first notification message of each possible server, tried in this order.
inline constexpr uint32_t SRVmessageBases[] = {1034, 9225, 17416, 25607};
// Messages of the notification window besides the servers' ranges.
inline constexpr uint32_t SRVmsgIdle = 1024;     // a stopping server may have no connection left
inline constexpr uint32_t SRVmsgEnded = 1025;    // a connection ended
inline constexpr uint32_t SRVmsgResend = 1026;   // try sending again
inline constexpr uint32_t SRVmsgReply = 1027;    // a reply a worker made is ready to go
inline constexpr uint32_t SRVmsgStop = 1028;     // another thread asked a server to stop
inline constexpr uintptr_t SRVtimerLimits = 7;   // the one-second look at the connections' deadlines

// ---- settings of the web client server (configuration group 0)
inline constexpr int SRVcfgGroup = 0;
inline constexpr int SRVcfgPort = 1017;           // port number or service name; empty: no server
inline constexpr int SRVcfgWorkers = 1019;        // workers of the server thread pool
inline constexpr int SRVcfgSlice = 1023;          // a worker's time slice in ticks
inline constexpr int SRVcfgBindAddress = 1060;    // the local address to listen on
inline constexpr int SRVcfgHeaderLimit = 1061;    // bytes of an HTTP header
inline constexpr int SRVcfgHeaderSeconds = 1062;  // time for the whole HTTP header to arrive
inline constexpr int SRVcfgBodyLimit = 1063;      // bytes of a request body or frame
inline constexpr int SRVcfgIdleSeconds = 1064;    // time without a byte before a request is complete
inline constexpr int SRVcfgRelays = 1065;         // relays whose frames may name the client address
inline constexpr int SRVcfgClientSlots = 1067;    // connections one client address may hold at once

// ---- texts: the server log
enum : int {
    SRVtextOpened = 17200,
    SRVtextReadRefused = 17201,
    SRVtextClientClosed = 17202,
    SRVtextReadFailed = 17203,
    SRVtextBadVersion = 17205,
    SRVtextReplySent = 17206,
    SRVtextSendFailed = 17207,
    SRVtextReset = 17208,
    SRVtextCreated = 17209,
    SRVtextDeleted = 17210,
    SRVtextBindFailed = 17211,
    SRVtextListenFailed = 17212,
    SRVtextSelectFailed = 17213,
    SRVtextNotStopped = 17214,
    SRVtextSlotCount = 17215,
    SRVtextStarting = 17216,
    SRVtextNoSocket = 17217,
    SRVtextListening = 17218,
    SRVtextStopping = 17219,
    SRVtextSocketError = 17220,
    SRVtextNotListener = 17221,
    SRVtextAcceptFailed = 17222,
    SRVtextWrongSocket = 17224,
    SRVtextNewListener = 17225,
    SRVtextOwnerHasServer = 17226,
    SRVtextTooMany = 17227,
    SRVtextNoRange = 17228,
    SRVtextQueued = 17229,
    SRVtextNoBuffers = 17230,
    SRVtextSlotsBusy = 17231,
    SRVtextMalformedFrame = 17232,
    SRVtextTooLarge = 17233,
    SRVtextTimedOut = 17234,
    SRVtextUntrustedAddress = 17235,
    SRVtextClientSlotsBusy = 17236,
    SRVtextCutShort = 17237,  // the client stopped sending before its request was whole
    SRVtextNotARequest = 17238,  // bytes that are neither a frame nor an HTTP request
    SRVtextErrorWord = 17297,
    SRVtextServerHead = 17298,
    SRVtextConnectionHead = 17299,
    SRVtextAutoServerName = 25240,
    SRVtextBindWaiting = 15931,
    SRVtextBindRetrying = 15932,
    SRVtextBindDone = 15933,
};

// ---- texts: HTTP error pages and replies
enum : int {
    SRVtextLengthRequired = 17240,
    SRVtextNoMemory = 17241,
    SRVtextRequestLineFailed = 17242,
    SRVtextErrorTitle = 17243,
    SRVtextNoBlank = 17244,
    SRVtextNoHttpVersion = 17245,
    SRVtextMethodNotAllowed = 17249,
    SRVtextNoServicePath = 17250,
    SRVtextContentType = 17253,
    SRVtextEmptyPayload = 17254,
    SRVtextReplyNoLength = 17255,
    SRVtextReplyBrokenHeader = 17256,
    SRVtextBodyTooLarge = 17257,
    SRVtextHeaderTooLarge = 17260,
    SRVtextHeaderTimeout = 17261,
    SRVtextBadHeaderLine = 17262,
    SRVtextBadChunk = 17263,
    SRVtextReplyTooShort = 17264,
    SRVtextNoWebServices = 17265,
    SRVtextNoSoapAction = 17272,
    SRVtextVersion = 2,                 // the version text of the server header
    SRVtextVersionAlternative = 22552,  // the same with the alternative product naming
};

// ---- texts: the remote task protocol
enum : int {
    RTtextNoClass = 1693,
    RTtextNoTask = 1695,
    RTtextListFailed = 1706,
    RTtextNoForm = 1707,
    RTtextFormMoved = 1710,
    RTtextTraceFirst = 25400,  // 25400 + (type - 1) / 2 names the request of types 1 to 26
    RTtextTraceReply = 25399,
    RTtextTraceRequestLength = 22098,
    RTtextTraceReplyLength = 22099,
};
