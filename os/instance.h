// os/instance: the channel through which a second start of the program hands its work to the
// one that runs already, for the same user and installation.
//
// The running program listens on a Unix socket named after a key (the installation's settings
// key) in a folder that only the user may enter: $XDG_RUNTIME_DIR/zarvo, else /tmp/zarvo-<uid>,
// made with mode 0700 and refused when it is a link, belongs to someone else or lets others in.
// Both ends check that the peer process runs as the same user and drop it otherwise.
//
// A request is one frame, big-endian: "ZVSI", a version byte (1), the 32-bit window number the
// sender found in the settings, a 16-bit length and that many bytes of a file name (at most
// 4096). The answer is one byte (handover::). A listener reads requests from the calling
// thread's message wait (os/wait.h) and never blocks on a peer: a connection that sends more
// than a frame or breaks off is closed, and at most eight are served at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace os {

struct InstanceRequest {
    uint32_t window = 0;
    std::string file;  // empty: nothing to open
};

namespace handover {
// notMine: the window named is not the listener's (the setting is stale); done: taken (the file,
// when one came, is being opened); refused: the file name did not pass the listener's checks.
inline constexpr int notMine = 0, done = 1, refused = 2;
}  // namespace handover

using InstanceHandler = std::function<int(const InstanceRequest& request)>;

// The folder of the sockets, made when missing; empty when it cannot be made safe.
std::string instanceFolder();

// Listens for key on the calling thread, replacing a socket left behind by a process that
// ended. False when another process listens for key already or the socket cannot be made.
bool instanceListen(const std::string& key, InstanceHandler handler);
// Stops listening and removes the socket.
void instanceStopListening();
bool instanceIsListening();

// Sends the request to the process listening for key and answers its handover code; -1 when
// nobody listens, the listener is another user or no answer came within timeoutMs.
int instanceSend(const std::string& key, const InstanceRequest& request, int timeoutMs = 3000);

}  // namespace os
