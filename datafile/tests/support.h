// Test support for the data file engine: the environment (text module, value operations, a fatal
// handler that throws), a fixture with its own folder and data manager, byte helpers, a file
// class over an open data file with its descriptor kept in a record, and child processes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "datafile/blockaddr.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/records.h"
#include "datafile/transaction.h"

struct fatalError {
    int number;
};

str255 osText(const std::string& s);
std::string textOf(const strxxx& s);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// The bytes of a handle as a string.
std::string bytesOf(const handle& h);
std::string hex(const unsigned char* p, int n);

// A transaction on the process's manager, begun.
struct work {
    dmtrans t;
    explicit work(dmresolver* dm) : t(DMfileManagerGet(), dm, nullptr, nullptr) { TRANSbegin(t); }
    int commit() { return TRANSend(t, true, false, false); }
    int rollback() { return TRANSend(t, false, false, false); }
};

// While it lives, opening a remote file starts no polling thread: a test binary that forks must
// not have a second thread holding the global lock at the fork.
struct remotePollingOff {
    remotePollingOff();
    ~remotePollingOff();
    std::function<int()> saved;
};

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Creates the file (10 blocks, or 20 when larger) and opens it; fails the test when it cannot.
    dmdatafile* createAndOpen(const std::string& name, bool shared = false, bool larger = false);
    // 0 and the file, or the open's error.
    int open(const std::string& name, dmdatafile*& out, bool shared = false, bool readOnly = false, int option = 0);
    void close(dmdatafile*& f);

    std::string dir;
    dmresolver* dm = nullptr;
    std::unique_ptr<remotePollingOff> noPolling;
};

// A file class of a test: a class object over an open data file whose descriptor is kept in the
// class's first record (the catalog), so that a test can find its records again after reopening.
struct testClass {
    dmdatafile* file = nullptr;
    dmfileclass* c = nullptr;
    dmblockaddr catalog;

    // Adds class `number` with an empty catalog record (in the transaction).
    static testClass make(dmdatafile* f, dmtrans& t, int32_t number);
    // The class again from its catalog record (after the file was reopened).
    static testClass load(dmdatafile* f, dmtrans& t, int32_t number, const dmblockaddr& catalog);
    // Writes the descriptor into the catalog.
    int save(dmtrans& t);

    int insert(dmtrans& t, const std::string& bytes, dmblockaddr& at);
    int update(dmtrans& t, const dmblockaddr& at, const std::string& bytes);
    int remove(dmtrans& t, const dmblockaddr& at);
    // The record's bytes, or the error in result.
    std::string read(dmtrans& t, const dmblockaddr& at, int& result);
    // Every record (first piece of kind 0) found on the class's chains, catalog left out, in no
    // particular order; false when a chain could not be followed.
    bool scan(dmtrans& t, std::vector<dmblockaddr>& out);
};

// Record bytes of a given length that say what they are: "tag:" then a repeated pattern.
std::string recordBytes(const std::string& tag, int length);

// Runs body in a child process (its exit code is body's answer); answers the child's pid.
int forkChild(const std::function<int()>& body);
// Waits for the child; its exit code, or 128 + the signal that ended it.
int waitChild(int pid);

// A one-way pipe between parent and child carrying 32-bit numbers.
struct numberPipe {
    int fd[2] = {-1, -1};
    numberPipe();
    ~numberPipe();
    void send(uint32_t n);
    // False at the end (the writer closed or died).
    bool receive(uint32_t& n);
    void closeRead();
    void closeWrite();
};
