// A small remote data file server for the tests: it listens on a free port of 127.0.0.1 and
// answers the 44-byte requests over real files under its root folder (segment 1 is the path
// itself, segment n named as the engine names a local file's segment n). Each connection is
// served on a thread of its own, in the test's process or in a process of the server's own; byte-range locks are kept across connections (shared for a connection opened for reading,
// as a local file's are) and dropped with the connection that holds them.
//
// It can misbehave on purpose: a fault set with failNext() hits the next request of a given code
// (0: any request), once.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct fakeRequest {
    uint32_t code = 0;
    uint32_t segment = 0;
    uint32_t position = 0;
    uint32_t length = 0;
    std::string data;
};

enum class fakeFault {
    shortRead,        // a read answers at most `value` bytes
    silence,          // no answer at all (the connection stays open)
    hugeLength,       // the data length announced is `value`, and nothing follows
    overflowLengths,  // data and extra lengths whose 32-bit sum wraps to a small number
    errorReply,       // error `value` with `message` as its data
    badMagic,
    partHeader,       // 20 bytes of the header, then the connection closes
    partData,         // the header announces `value` bytes more than are sent, then it closes
    closeAtOnce,      // the connection closes without an answer
};

struct fakeFaultSpec {
    fakeFault kind = fakeFault::silence;
    uint32_t code = 0;  // the request code it hits; 0: the next request
    uint32_t value = 0;
    std::string message;
};

class remoteTestServer {
public:
    // With ownProcess, the server runs in a child process of its own (made at once, while the
    // caller has no other threads): a test that forks a process of its own then forks one thread
    // only, not a server thread that may hold the allocator's lock, and the child does not hang.
    // Only port() and name() are of use then.
    explicit remoteTestServer(std::string root, bool ownProcess = false);
    ~remoteTestServer();
    remoteTestServer(const remoteTestServer&) = delete;
    remoteTestServer& operator=(const remoteTestServer&) = delete;

    uint16_t port() const { return port_; }
    // "xkb://127.0.0.1:port:" + path
    std::string name(const std::string& path) const;
    // Argument 3 of the open reply: the server's idle time-out in seconds.
    void setIdleTimeout(uint32_t seconds) { idleTimeout_ = seconds; }
    void failNext(const fakeFaultSpec& fault);
    // Keep-alive packets are counted but not answered.
    void setKeepAlivesUnanswered(bool on) { keepAlivesUnanswered_ = on; }
    // The data of request 16's reply.
    void setFileList(const std::string& bytes);
    // Every request received so far, and the keep-alive packets.
    std::vector<fakeRequest> requests();
    int keepAlives() const { return keepAlives_.load(); }
    int openConnections() const { return openConnections_.load(); }
    // The requests of one code.
    int count(uint32_t code);

private:
    struct lockrange {
        std::string file;
        uint32_t offset, length;
        int owner;
        bool shared;
        int socket;  // the owner's connection
    };
    void acceptLoop();
    void serve(int fd, int id);
    // false: the connection is to close
    bool answer(int fd, int id, const fakeRequest& r, std::string& path, bool& readOnly);
    std::string fileOf(const std::string& path, uint32_t segment) const;

    std::string root_;
    int listener_ = -1;
    int child_ = -1;  // the server's process (ownProcess), else -1
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> idleTimeout_{0};
    std::atomic<int> keepAlives_{0};
    std::atomic<bool> keepAlivesUnanswered_{false};
    std::atomic<int> openConnections_{0};
    std::thread acceptor_;
    std::mutex m_;
    std::vector<std::thread> workers_;
    std::vector<int> sockets_;
    std::vector<fakeRequest> log_;
    std::vector<fakeFaultSpec> faults_;
    std::vector<lockrange> locks_;
    std::string fileList_;
};
