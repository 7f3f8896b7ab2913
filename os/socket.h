// os/socket: TCP sockets for servers that run on a thread's message wait.
//
// Every socket made here is non-blocking and closed on exec; a server asks the message wait to
// post it a message when one is ready (fdWatchPost, os/wait.h) and reads, accepts or sends until
// the call answers that it would block. Errors are the system's error numbers; a send never
// raises a signal when the peer has gone. IPv4 addresses travel as 32-bit numbers in host order
// (a.b.c.d is a << 24 | b << 16 | c << 8 | d).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

// A stream socket: its descriptor, or -1 with the error.
int sockCreate(int& error);
// Binds to the address (host order; 0 any) and port (0: one the system chooses): 0 or an error.
int sockBind(int fd, uint32_t address, uint16_t port);
int sockListen(int fd, int backlog);
// The port a socket is bound to (0 when it cannot be read).
uint16_t sockLocalPort(int fd);
// Accepts a connection: its descriptor and the peer's address, or -1 with the error.
int sockAccept(int listener, uint32_t& peer, int& error);
// Bytes received (0: the peer closed) or sent; -1 with the error.
long sockRecv(int fd, void* buffer, size_t length, int& error);
long sockSend(int fd, const void* bytes, size_t length, int& error);
void sockShutdownSend(int fd);
// Closes the socket; abortive: with a linger time of 0, so that the peer sees a reset.
void sockClose(int fd, bool abortive);
// The peer's address (0 when it cannot be read).
uint32_t sockPeerAddress(int fd);
// Connects a socket to the address (host order) and port, waiting at most timeoutMs for the
// connection to be made: 0 or an error (ETIMEDOUT when the time ran out).
int sockConnect(int fd, uint32_t address, uint16_t port, int timeoutMs);
// Waits until the socket can be read (or written): 1 ready, 0 the time ran out, -1 with the error.
int sockWait(int fd, bool forWrite, int timeoutMs, int& error);

bool sockWouldBlock(int error);
bool sockNoBuffers(int error);
// Whether a bind failed because the address is in use (worth trying again later).
bool sockAddressInUse(int error);
// Whether an accept failed for want of descriptors or memory: the connection waits in the
// backlog, and the listener stays ready until one is freed.
bool sockAcceptStarved(int error);

// A dotted IPv4 address: false when the text is not one.
bool sockParseAddress(const std::string& text, uint32_t& address);
std::string sockAddressText(uint32_t address);
// The TCP port of a service name (0 when unknown).
uint16_t sockServicePort(const std::string& name);
// A dotted IPv4 address, or else the first IPv4 address the name service gives for a host name.
bool sockResolve(const std::string& host, uint32_t& address);
// The IPv4 address of this host's name; false when it cannot be found.
bool sockHostAddress(uint32_t& address);

}  // namespace os
