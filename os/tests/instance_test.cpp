// The hand-over channel between two starts of the program: requests reach the listener through
// its message wait, one listener per key, stale sockets replaced, bad frames and unsafe folders
// refused.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "os/instance.h"
#include "os/message.h"

namespace {

namespace fs = std::filesystem;

// Each test runs with a runtime folder of its own, set through XDG_RUNTIME_DIR, and puts the
// earlier value back at the end. An empty saved value means the variable is removed again.
class InstanceTest : public ::testing::Test {
protected:
    fs::path runtime;
    std::string saved;
    std::string key = "Software\\Zarvo\\Test V4\\.opt.zarvo\\";

    void SetUp() override
    {
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process id in the name keeps test programs running side by side apart.
        runtime = fs::path(t ? t : "/tmp") / ("run-" + std::to_string(::getpid()));
        // An earlier process with the same id may have left files here, and a leftover socket
        // would disturb the tests.
        fs::remove_all(runtime);
        fs::create_directories(runtime);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved = old;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override
    {
        // Stopping comes first, while the folder and the variable that leads to it are still in
        // place, because it removes the socket file.
        os::instanceStopListening();
        if (saved.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        fs::remove_all(runtime);
    }

    // Sends from another thread while this one waits for messages, as the listener's loop would.
    int sendWhileWaiting(const os::InstanceRequest& request)
    {
        // The start value means that no answer has come yet. It differs from the -1 that a failed
        // send returns.
        std::atomic<int> answer{-99};
        std::thread sender([&] { answer = os::instanceSend(key, request); });
        // The listener is served inside msgWait, so this thread has to keep waiting for messages
        // while the other one sends. The limit of 500 rounds of 10 stops the loop if no answer
        // comes.
        for (int i = 0; i < 500 && answer == -99; ++i)
            os::msgWait(10);
        sender.join();
        return answer;
    }
};

TEST_F(InstanceTest, RequestReachesTheListenerAndItsAnswerComesBack)
{
    // The handler runs on this thread, from within msgWait, so plain variables are enough here.
    os::InstanceRequest got;
    int calls = 0;
    ASSERT_TRUE(os::instanceListen(key, [&](const os::InstanceRequest& r) {
        got = r;
        ++calls;
        return r.window == 77 ? os::handover::done : os::handover::notMine;
    }));
    struct stat st {};
    ASSERT_EQ(::stat((runtime / "zarvo").c_str(), &st), 0);
    // Listening created the folder, and it must be open to its owner alone. The mask strips the
    // file type from the mode.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_EQ(sendWhileWaiting({77, "/data/my lib.lbs"}), os::handover::done);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.window, 77u);
    EXPECT_EQ(got.file, "/data/my lib.lbs");
    EXPECT_EQ(sendWhileWaiting({5, ""}), os::handover::notMine);
    // An empty file name has to arrive as empty and replace the name from the request before.
    EXPECT_EQ(got.file, "");
    EXPECT_EQ(os::instanceSend("another key", {77, ""}, 200), -1);  // nobody listens there
}

TEST_F(InstanceTest, ARuntimeFolderTooDeepForASocketsNameStillCarriesTheHandOver)
{
    // A socket's name holds at most 107 bytes; this folder's own path is longer.
    fs::path deep = runtime / std::string(60, 'd') / std::string(60, 'e');
    fs::create_directories(deep);
    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    // Guards the test itself: the two added levels with their separators already take 122 bytes,
    // more than the address field has.
    ASSERT_GT(deep.string().size(), sizeof(sockaddr_un{}.sun_path));
    int calls = 0;
    ASSERT_TRUE(os::instanceListen(key, [&](const os::InstanceRequest& r) {
        ++calls;
        // The answer depends on the file name, so getting done back shows that the name came
        // through whole.
        return r.file == "/data/orders.lbs" ? os::handover::done : os::handover::refused;
    }));
    EXPECT_FALSE(fs::is_empty(deep / "zarvo"));  // the socket is in the folder itself
    EXPECT_EQ(sendWhileWaiting({3, "/data/orders.lbs"}), os::handover::done);
    EXPECT_EQ(calls, 1);

    // Left behind by a process that ended, it is replaced there too.
    os::instanceStopListening();
    // Stopping in the proper way removes the socket file and leaves the folder.
    EXPECT_TRUE(fs::is_empty(deep / "zarvo"));
    int status = 0;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _Exit, which runs no destructors or exit handlers, so its socket
    // file stays behind. It also keeps the child from running on into the rest of the tests.
    if (child == 0)
        std::_Exit(os::instanceListen(key, nullptr) ? 0 : 1);  // ends without stopping
    // The child must be gone before the next checks; until then it would still be a live listener.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::is_empty(deep / "zarvo"));
    EXPECT_TRUE(os::instanceListen(key, [](const os::InstanceRequest&) { return os::handover::done; }));
    EXPECT_EQ(sendWhileWaiting({1, ""}), os::handover::done);
}

TEST_F(InstanceTest, OneListenerPerKeyAndAStaleSocketIsReplaced)
{
    // The other process starts before this one listens, and tries once it does.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    // Forking before this process listens keeps the child from inheriting the listening socket.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c;
        ::close(go[1]);
        // The byte arrives once the parent listens. If the parent gives up first, read returns 0,
        // because the child has closed its own writing end, and the child exits with 1 instead of
        // waiting for ever.
        bool read = ::read(go[0], &c, 1) == 1;
        // Here success means being refused: exit code 0 says that the second listener was turned
        // away.
        std::_Exit(read && !os::instanceListen(key, nullptr) ? 0 : 1);
    }
    ::close(go[0]);
    ASSERT_TRUE(os::instanceListen(key, [](const os::InstanceRequest&) { return os::handover::done; }));
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // A process that ended without removing its socket: the file stays, nobody accepts.
    os::instanceStopListening();
    std::string path;
    for (const auto& e : fs::directory_iterator(runtime / "zarvo"))
        path = e.path();
    // The path stays empty when the loop finds no file, so the orderly stop has cleaned up.
    EXPECT_TRUE(path.empty());
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        std::_Exit(os::instanceListen(key, nullptr) ? 0 : 1);  // ends without stopping
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::is_empty(runtime / "zarvo"));
    // A socket file without a process behind it counts as nobody listening, so the send fails
    // instead of reaching someone.
    EXPECT_EQ(os::instanceSend(key, {1, ""}, 200), -1);
    EXPECT_TRUE(os::instanceListen(key, [](const os::InstanceRequest&) { return os::handover::refused; }));
    EXPECT_EQ(sendWhileWaiting({1, "x"}), os::handover::refused);
}

TEST_F(InstanceTest, MalformedFramesAreDroppedWithoutAnAnswer)
{
    int calls = 0;
    ASSERT_TRUE(os::instanceListen(key, [&](const os::InstanceRequest&) {
        ++calls;
        return os::handover::done;
    }));
    // The name of the socket file is chosen inside instanceListen, so the test finds it by listing
    // the folder.
    std::string socketPath;
    for (const auto& e : fs::directory_iterator(runtime / "zarvo"))
        socketPath = e.path();
    // The lengths are given because the frames contain zero bytes, at which a plain string
    // constructor would stop. The last literal is split because a and b are hex digits and would
    // otherwise be read as part of the escape.
    const std::string frames[] = {
        std::string("XXXX\x01\0\0\0\x01\0\0", 11),      // wrong magic
        std::string("ZVSI\x02\0\0\0\x01\0\0", 11),      // unknown version
        std::string("ZVSI\x01\0\0\0\x01\xff\xff", 11),  // name longer than allowed
        std::string("ZVSI\x01\0\0\0\x01\0\x01"
                    "ab",
                    13),  // more than the frame
    };
    for (const std::string& frame : frames) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // One byte less than the field is copied into a zeroed structure, which keeps the name
        // terminated.
        std::strncpy(a.sun_path, socketPath.c_str(), sizeof a.sun_path - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), 0), ssize_t(frame.size()));
        char byte = 0;
        // The value -2 means that recv has not returned. A closed connection then gives 0, an
        // answer byte 1 and an error -1, so the three can be told apart.
        std::atomic<ssize_t> got{-2};
        // The blocking read needs its own thread, since the listener handles the connection only
        // while this one is in msgWait.
        std::thread reader([&] { got = ::recv(fd, &byte, 1, 0); });
        for (int i = 0; i < 300 && got == -2; ++i)
            os::msgWait(10);
        reader.join();
        EXPECT_EQ(got, 0) << "closed without an answer";
        ::close(fd);
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(InstanceTest, AFolderOthersMayEnterIsNotUsed)
{
    // The folder exists before the first call, so its mode is the test's and not the one listening
    // would give it. Both the listening and the sending side must refuse it.
    fs::create_directories(runtime / "zarvo");
    ::chmod((runtime / "zarvo").c_str(), 0755);
    EXPECT_EQ(os::instanceFolder(), "");
    EXPECT_FALSE(os::instanceListen(key, nullptr));
    EXPECT_EQ(os::instanceSend(key, {1, ""}, 100), -1);
}

}  // namespace
