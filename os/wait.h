// os/wait: file descriptors watched by the message wait. A thread's blocking
// msgGet / msgWait sleeps in one poll over its wake descriptor (posts, sends
// and test-clock steps write it), the descriptors it watches, and the time
// until its next timer. A ready descriptor either runs a callback on the
// watching thread (each time it is ready, from inside msgGet, msgPeek or
// msgWait) or posts one message (window, message, word = fd, long = ready
// events) and rests until fdRearm, so a socket reports once per read.
// Under a display driver (os/driver.h) the poll also watches the display's
// connection, and each wait first lets the display show the thread's windows
// as they are and take in its events.
#pragma once
#include <cstdint>
#include <functional>

#include "os/message.h"

namespace os {

// Event bits, as poll(2) numbers them.
namespace io {
inline constexpr short read = 0x001, write = 0x004, error = 0x008, hangup = 0x010;
// The peer shut its sending side down (a socket that waits for its reply watches only this).
inline constexpr short peerClosed = 0x2000;
}

using FdCallback = std::function<void(int fd, short ready)>;

// Watches fd for events on the calling thread. Answer: a watch id (never 0).
uint32_t fdWatch(int fd, short events, FdCallback fn);
uint32_t fdWatchPost(int fd, short events, Win win, uint32_t msgId);
// Arms a message watch again (optionally with new events; 0 keeps them).
bool fdRearm(uint32_t watch, short events = 0);
bool fdUnwatch(uint32_t watch);

}  // namespace os
