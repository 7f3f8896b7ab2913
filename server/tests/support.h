// Test support for the web client server (the registered program is the executor tests' own):
// a message pump, a loopback client that sends bytes as the test gives them, and the server's log
// lines caught.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct srvrequest;

// Runs the thread's messages until the condition holds or the time is up: the condition's value.
bool SRVTpumpUntil(const std::function<bool()>& done, int milliseconds = 5000);
// Runs the messages that are there, waiting up to the time for the first.
void SRVTpump(int milliseconds);
// The main thread's part while workers run, until the condition holds or the time is up: the
// baton goes on to workers with work whenever the main context holds it.
bool SRVTwaitOfferingBaton(const std::function<bool()>& done, int milliseconds = 10000);

// The server's log lines, "head | text", caught from the trace log from now on.
void SRVTcatchLog();
std::vector<std::string>& SRVTlog();
bool SRVTlogHas(int text);
// The text of a number in the text module.
std::string SRVTtext(int number);

// Settings of the test's own: a program folder made for them, loaded; closed and removed again.
class srvtsettings {
public:
    // True when the settings could be loaded.
    bool open(const char* name);
    void close();
    ~srvtsettings() { close(); }

private:
    std::string dir_;
};

// A blocking loopback client; its reads pump the server's messages meanwhile.
class srvtclient {
public:
    // From 127.0.0.1, or from another loopback address (host order) given as from.
    explicit srvtclient(uint16_t port, uint32_t from = 0);
    uint16_t port() const { return port_; }
    ~srvtclient();
    bool connected() const { return fd_ >= 0; }
    void send(const std::string& bytes);
    void sendInPieces(const std::string& bytes, size_t piece);
    void shutdownSend();
    // Everything until the server closes (or the time is up); reset sets when it was reset.
    std::string readAll(int milliseconds = 5000);
    bool wasReset() const { return reset_; }
    // Whether the server has closed or reset the connection (reads nothing more).
    bool closedByServer(int milliseconds);
    // The same, looked at once without handling the server's messages.
    bool closedAlready();
    void close();

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    bool reset_ = false;
};

// Requests the server queued (instead of command 12000), while a catcher lives.
class srvtcatcher {
public:
    srvtcatcher();
    ~srvtcatcher();
    std::vector<srvrequest*>& requests();
};
