// The remote data file client as the file object sees it.
//
// A file object whose name begins with "xkb://" holds a segment of a remote data file through a
// connection of the remote data file client, which lives in the data file layer. That layer
// registers its client here at start-up. Until one is registered every remote open answers
// FILEerrNotConnected and nothing else of the remote path runs.
//
// Connections are reference counted by the client: connect() answers a connection with one
// reference, held by the open that made it; every file object that holds a segment of it holds
// one more; release() of the last reference takes it out of the client's list and frees it.
// Each request names the segment (1 to 15) and, where it moves, the file object's position.
#pragma once

#include <cstdint>
#include <string>

class strxxx;
class FILEremoteConnection;   // owned by the client

// A remote open without a client: the network failure "connecting failed".
inline constexpr int FILEerrNotConnected = 1258;

class FILEremoteClient {
public:
    virtual ~FILEremoteClient() = default;

    // Splits "xkb://host:port[:rest]": false when the host or port does not parse.
    virtual bool parseAddress(const strxxx& name, std::string& address, int& port, std::string& rest) = 0;
    // Connects and opens the path; on success out holds one reference.
    virtual int connect(const std::string& address, int port, const std::string& path, bool readOnly,
                        bool exclusive, FILEremoteConnection*& out) = 0;
    virtual void addRef(FILEremoteConnection* c) = 0;
    virtual void release(FILEremoteConnection* c) = 0;
    // Sends the close request when the path is open, then closes the socket.
    virtual void close(FILEremoteConnection* c) = 0;

    virtual int openSegment(FILEremoteConnection* c, int segment) = 0;
    virtual int createSegment(FILEremoteConnection* c, int segment) = 0;
    virtual int deleteSegment(FILEremoteConnection* c, int segment) = 0;

    // at -1 means the current position. Reads of fewer bytes than asked give 1207, writes 1208.
    virtual int read(FILEremoteConnection* c, int segment, int32_t& position, int32_t at, void* buffer,
                     int32_t length) = 0;
    virtual int readAvailable(FILEremoteConnection* c, int segment, int32_t& position, int32_t at,
                              void* buffer, int32_t length, int32_t& count) = 0;
    virtual int write(FILEremoteConnection* c, int segment, int32_t& position, int32_t at,
                      const void* buffer, int32_t length) = 0;
    // 1207 beyond the segment's end.
    virtual int seek(FILEremoteConnection* c, int segment, int32_t& position, int32_t target) = 0;
    virtual int32_t size(FILEremoteConnection* c, int segment) = 0;
    virtual int setSize(FILEremoteConnection* c, int segment, int32_t size) = 0;
    virtual bool lock(FILEremoteConnection* c, int segment, uint32_t offset, uint32_t length) = 0;
    virtual void unlock(FILEremoteConnection* c, int segment, uint32_t offset, uint32_t length) = 0;

    // "xkb://" address ":" port ":" path, with ":" segment when the segment is above 1.
    virtual void getName(FILEremoteConnection* c, int segment, strxxx& out) = 0;
    virtual bool isSameFile(FILEremoteConnection* c, int segment, const strxxx& name) = 0;
    // The message of a connection error (1258 or 1259) for the named file.
    virtual void errorText(int error, const strxxx& name, strxxx& out) = 0;
    // Starts the keep-alive polling thread unless it runs; 0 or the error of its start.
    virtual int startPolling() = 0;
};

// The client in use; null (the default) means remote files cannot be reached.
void FILEsetRemoteClient(FILEremoteClient* client);
FILEremoteClient* FILEremoteClientInUse();

// Whether a name, lower-cased, begins with "xkb://".
bool FILEisRemoteName(const strxxx& name);
