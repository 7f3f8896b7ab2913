// The web client frame: the one message layout of the server port, its reader and its writer.
//
// A request frame is a 32-bit big-endian total length (header included), the ten bytes
// "ZARVO_KLPW", a 16-bit version (1), a 16-bit message type and a 32-bit client address whose
// least significant byte is the first octet; then, for every type but 27 to 31, a one-byte length
// n and n bytes of the sender's name (skipped), and the payload. Types 27 to 31 (web service
// requests a web server module relays) carry a style byte, a one-byte path length (1 to 255) and
// the path instead of the name. A reply frame is the length (payload + 18), the magic, version 1,
// the type and the payload. All integers are big-endian; nothing is padded.
//
// The reader takes bytes as they arrive and never trusts a length: a frame whose total is below
// its own header, whose name or path runs past the total, or whose total is above the caller's cap
// is refused before anything is queued. Bytes that stop agreeing with the magic are not a frame
// (the server hands them to its HTTP reader) as soon as the first byte that differs has arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr char SRVframeMagic[] = "ZARVO_KLPW";
inline constexpr size_t SRVmagicLength = 10;
inline constexpr size_t SRVreplyHeader = 18;
inline constexpr size_t SRVrequestMinimum = 23;
inline constexpr uint16_t SRVframeVersion = 1;

enum class SRVframeStatus {
    complete,    // a whole request: out holds it
    needMore,    // the bytes so far agree with a frame; more must come
    notFrame,    // the bytes are not a frame (HTTP, or anything else)
    badVersion,  // a frame of another version
    malformed,   // a frame whose lengths do not fit
    tooLarge,    // a frame whose total length is above the cap
};

struct SRVframeRequest {
    uint32_t totalLength = 0;
    uint16_t type = 0;
    uint32_t clientAddress = 0;  // as sent: first octet in the least significant byte
    // Types 27 to 31: the request style and the service path (pointing into the bytes read).
    uint8_t style = 0;
    const uint8_t* path = nullptr;
    size_t pathLength = 0;
    const uint8_t* payload = nullptr;  // into the bytes read; null when the payload is empty
    size_t payloadLength = 0;
};

// Whether a type carries a service path instead of the sender's name.
bool SRVisWebServiceType(uint16_t type);

// Reads a request frame from the first n bytes received; maxTotal caps the total length.
SRVframeStatus SRVframeRead(const uint8_t* bytes, size_t n, size_t maxTotal, SRVframeRequest& out);

// Appends a reply frame of the type and payload.
void SRVframeWriteReply(std::string& out, uint16_t type, const void* payload, size_t length);
// Appends a request frame (what a client sends): name, or for types 27 to 31 the style and path.
void SRVframeWriteRequest(std::string& out, uint16_t type, uint32_t clientAddress, const std::string& nameOrPath,
                          const void* payload, size_t length, uint8_t style = 0);

// The log name of a message type ("eKLPWmessConnect", ...); any other number as its decimal text.
std::string SRVmessName(int type);
