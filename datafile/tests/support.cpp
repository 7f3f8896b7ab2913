// Test support for the data file engine: see support.h.
#include "datafile/tests/support.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "app/testenvironment.h"
#include "core/byteorder.h"
#include "core/errors.h"
#include "core/services.h"
#include "core/textmodule.h"
#include "datafile/blockcache.h"
#include "datafile/io.h"
#include "datafile/services.h"
#include "datafile/tests/remoteserver.h"
#include "rows/qlist.h"

// The length goes in beside the characters, and the tag marks them as text in the operating
// system's encoding, which is what the file calls in this fixture are given.
str255 osText(const std::string& s)
{
    str255 t;
    t.set(s.data(), static_cast<int>(s.size()), STRtagOs);
    return t;
}

std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), static_cast<size_t>(s.length()));
}

// A file that cannot be opened gives an empty string, just as an empty file does; use fileExists
// to tell them apart.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are in the file when the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string bytesOf(const handle& h)
{
    // A handle without data gives an empty string, since a std::string must not be built from a
    // null pointer.
    return h.data() ? std::string(reinterpret_cast<const char*>(h.data()), static_cast<size_t>(h.length()))
                    : std::string();
}

std::string hex(const unsigned char* p, int n)
{
    std::string s;
    char b[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
        s += b;
    }
    return s;
}

// The pattern starts at a place set by the tag's length, so tags of different lengths tend to
// differ in their filling too. For tag "ab" and length 6 the letters are at 2, 9 and 16, giving
// "ab:cjq". The final resize cuts a tag that is too long: length 2 gives "ab".
std::string recordBytes(const std::string& tag, int length)
{
    std::string s = tag + ":";
    for (int i = 0; static_cast<int>(s.size()) < length; ++i)
        s += static_cast<char>('a' + (i * 7 + static_cast<int>(tag.size())) % 26);
    s.resize(static_cast<size_t>(length));
    return s;
}

// ---- the fixture ----

namespace {
// With ZV_TEST_REMOTE set, the fixture opens its data files through the remote data file client,
// from a test server over its folder, so that the engine's tests run again on remote files. The
// files are still created locally (a remote name cannot be created). The server runs in a
// process of its own: the tests that fork a second process fork a process of one thread.
std::unique_ptr<remoteTestServer> remoteServer;
}  // namespace

// Swaps one entry in a copy of the service table and installs the copy, keeping the former
// function in saved.
remotePollingOff::remotePollingOff()
{
    SVCservices s = SVCserviceTable();
    saved = s.files.remote.startPolling;
    s.files.remote.startPolling = [] { return 0; };
    SVCsetServices(std::move(s));
}

remotePollingOff::~remotePollingOff()
{
    // Starts from the table as it is now, not from one kept since construction, so other services
    // changed in the meantime stay changed.
    SVCservices s = SVCserviceTable();
    s.files.remote.startPolling = saved;
    SVCsetServices(std::move(s));
}

void DataFileTest::SetUp()
{
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string root = base ? base : "/tmp";
    ::mkdir(root.c_str(), 0777);
    // mkdtemp replaces the six X characters in place, so the name needs a writable string. Each
    // test gets a folder of its own, and tests running side by side do not meet.
    std::string templ = root + "/df-XXXXXX";
    dir = ::mkdtemp(templ.data());
    if (std::getenv("ZV_TEST_REMOTE")) {
        remoteServer = std::make_unique<remoteTestServer>(dir, true);
        noPolling = std::make_unique<remotePollingOff>();
    }
    ASSERT_EQ(DMattachDataManager(dm), 0);
}

// Runs after a failed SetUp as well, hence the test of dm. The hooks and settings are global to
// the process and would otherwise reach the next test. The data manager is detached while the
// remote server still runs, and the folder goes last, once nothing here uses it.
void DataFileTest::TearDown()
{
    DMsetIoHook({});
    DMsetServices({});
    DMsetLockWait(0);
    DMsetOpenSegmentsByName(false);
    if (dm)
        DMdetachDataManager(dm);
    dm = nullptr;
    remoteServer.reset();
    noPolling.reset();
    // With an error code passed in, a failed removal throws nothing and the test's result stands.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

dmdatafile* DataFileTest::createAndOpen(const std::string& name, bool shared, bool larger)
{
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    // After a failure the function goes on, so the caller may get a null file.
    EXPECT_EQ(DMcreateDataFile(osText(path(name)), FILEfolder(), larger, false, nullptr), 0);
    dmdatafile* f = nullptr;
    EXPECT_EQ(open(name, f, shared), 0);
    return f;
}

int DataFileTest::open(const std::string& name, dmdatafile*& out, bool shared, bool readOnly, int option)
{
    // Creation uses the local path, while opening goes through the server's name for the same file
    // when a server is running.
    std::string full = remoteServer ? remoteServer->name(path(name)) : path(name);
    return DMopenDataFileObject(dm, out, osText(full), FILEfolder(), shared, readOnly, option, nullptr);
}

void DataFileTest::close(dmdatafile*& f)
{
    if (f)
        DMremoveOpenFile(f, false);
    f = nullptr;
}

// ---- a file class of a test ----

testClass testClass::make(dmdatafile* f, dmtrans& t, int32_t number)
{
    testClass tc;
    tc.file = f;
    str255 name("TESTCLASS", STRtagInternal);
    f->addFileClass(t, tc.c, number, name, dmblockaddr{});
    // The catalog record is given its full size from the start, so that save later replaces it
    // with a descriptor of equal length. Being inserted first, it is also the class's first
    // record.
    std::string empty(DMdescriptorSize, '\0');
    tc.insert(t, empty, tc.catalog);
    return tc;
}

testClass testClass::load(dmdatafile* f, dmtrans& t, int32_t number, const dmblockaddr& catalog)
{
    testClass tc;
    tc.file = f;
    tc.catalog = catalog;
    str255 name("TESTCLASS", STRtagInternal);
    f->addFileClass(t, tc.c, number, name, dmblockaddr{});
    handle h;
    // DMrecordOp takes the address by a reference it may write to, as an insert does, so a copy
    // protects the catalog address. If the read fails, the descriptor is not loaded and no error
    // is reported here.
    dmblockaddr a = catalog;
    if (tc.c && DMrecordOp(*tc.c, DMopRead, t, nullptr, 0, a, DMkindRecord, true, &h) == 0)
        DMreadDescriptor(*tc.c, h.data(), h.length());
    return tc;
}

// load sees what the last committed save stored, so call this after the changes to the class and
// before the commit.
int testClass::save(dmtrans& t)
{
    unsigned char d[DMdescriptorSize];
    DMstoreDescriptor(*c, d);
    dmblockaddr a = catalog;
    return DMrecordOp(*c, DMopUpdate, t, d, DMdescriptorSize, a, DMkindRecord, true, nullptr);
}

int testClass::insert(dmtrans& t, const std::string& bytes, dmblockaddr& at)
{
    return DMrecordOp(*c, DMopInsert, t, reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int32_t>(bytes.size()), at, DMkindRecord, true, nullptr);
}

int testClass::update(dmtrans& t, const dmblockaddr& at, const std::string& bytes)
{
    dmblockaddr a = at;
    return DMrecordOp(*c, DMopUpdate, t, reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int32_t>(bytes.size()), a, DMkindRecord, true, nullptr);
}

int testClass::remove(dmtrans& t, const dmblockaddr& at)
{
    dmblockaddr a = at;
    return DMrecordOp(*c, DMopDelete, t, nullptr, 0, a, DMkindRecord, true, nullptr);
}

std::string testClass::read(dmtrans& t, const dmblockaddr& at, int& result)
{
    handle h;
    dmblockaddr a = at;
    result = DMrecordOp(*c, DMopRead, t, nullptr, 0, a, DMkindRecord, true, &h);
    // An empty string can also be an empty record, so callers must look at result.
    return result ? std::string() : bytesOf(h);
}

bool testClass::scan(dmtrans& t, std::vector<dmblockaddr>& out)
{
    out.clear();
    dmdatafile& f = *file;
    // A chain cannot visit more blocks than the file has. The limit is the sum of all segment
    // sizes plus one, and a chain that takes more steps must be running in a circle.
    uint32_t limit = 1;
    for (int s = 1; s <= f.segmentCount; ++s)
        limit += f.seg[s].size;
    for (int cls = 0; cls < 16; ++cls) {
        dmblockaddr a = c->chains[cls];
        for (uint32_t steps = 0; a.isSet(); ++steps) {
            if (steps > limit || !DMvalidBlock(f, a.segment, a.block))
                return false;
            unsigned char* p = nullptr;
            if (!DMgetBlock(f.engine, t, f, a.segment, a.block, p, false))
                return false;
            // Each block on the chain must carry the marker byte and this class's number in its
            // first four bytes; otherwise the chain has led into a block that is not the class's.
            if (p[510] != 0x81 || static_cast<int32_t>(BYTEgetLongBE(p)) != c->number)
                return false;
            // The low 11 bits hold the number of slots. Slot offsets follow, and pieces fill the
            // block downwards from 510, so a piece ends where the one before it begins. With
            // offsets 480, 480 and 400, slot 1 has 30 bytes, slot 2 is empty and slot 3 has 80.
            int n = BYTEgetShortBE(p + 12) & 0x7FF;
            int above = 510;
            for (int i = 1; i <= n && i <= 510; ++i) {
                int o = BYTEgetShortBE(p + 12 + 2 * i);
                if (o > above)
                    return false;
                // The top bit of the first byte is masked off, so it does not matter to the
                // choice. Empty slots and pieces of other kinds are passed over, but still move
                // the upper edge.
                if (above - o >= 5 && (p[o] & 0x7F) == 0x40) {
                    dmblockaddr r{a.segment, static_cast<uint16_t>(i), a.block};
                    if (!(r == catalog))
                        out.push_back(r);
                }
                above = o;
            }
            a = DMdecodeAddress(f.mode1, p + 4);
        }
    }
    return true;
}

// ---- child processes ----

int forkChild(const std::function<int()>& body)
{
    // Output still in the buffers would be copied into the child and could be written twice. The
    // child leaves by _exit, so no exit handlers or static destructors run a second time there,
    // and an exception ends as code 98 instead of climbing into the test runner.
    std::fflush(nullptr);
    int pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        ::_exit(code);
    }
    return pid;
}

int waitChild(int pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by signal 9 gives 137, for example.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

numberPipe::numberPipe()
{
    if (::pipe(fd) != 0)
        fd[0] = fd[1] = -1;
}

numberPipe::~numberPipe()
{
    closeRead();
    closeWrite();
}

void numberPipe::send(uint32_t n)
{
    unsigned char b[4];
    BYTEputLongBE(n, b);
    if (::write(fd[1], b, 4) != 4)
        std::perror("pipe");
}

// A read may bring fewer than four bytes, so they are gathered until the number is whole. If the
// pipe ends early, n is left as it was. The end is seen only when every copy of the write end is
// closed, so after a fork the reading process must call closeWrite.
bool numberPipe::receive(uint32_t& n)
{
    unsigned char b[4];
    size_t got = 0;
    while (got < 4) {
        ssize_t r = ::read(fd[0], b + got, 4 - got);
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    n = BYTEgetLongBE(b);
    return true;
}

void numberPipe::closeRead()
{
    if (fd[0] >= 0)
        ::close(fd[0]);
    // The -1 marks the end as closed, so the destructor does not close the same descriptor number
    // again after it may have been reused.
    fd[0] = -1;
}

void numberPipe::closeWrite()
{
    if (fd[1] >= 0)
        ::close(fd[1]);
    fd[1] = -1;
}

// ---- the environment ----

namespace {

// Initialised before main, so the environment is registered before the tests run. The test
// framework takes ownership of the object and deletes it.
const auto* registered = ::testing::AddGlobalTestEnvironment(new APPtestEnvironment<fatalError>);

}  // namespace
