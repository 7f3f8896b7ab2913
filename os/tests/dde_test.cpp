// DDE conversations with another program: a server in a child process, reached through its socket
// in the user's runtime folder, answering requests, pokes, executes and advise loops, and each
// side hearing when the other ends the conversation.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "os/dde.h"
#include "os/message.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// Each test gets its own runtime folder, and the child started by startServer inherits the
// environment that points to it. So XDG_RUNTIME_DIR has to be set before the fork for both
// processes to meet in the same place.
class DdeProcess : public ::testing::Test {
protected:
    fs::path runtime;
    // Empty when the variable was unset, in which case TearDown unsets it again instead of
    // restoring it.
    std::string saved;
    // Positive only while there is a child still to be reaped; TearDown kills whatever is left,
    // for instance after a failed assertion.
    pid_t child = -1;
    int ready[2] = {-1, -1};

    void SetUp() override
    {
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process id keeps test programs running at the same time apart, and the remove_all
        // below clears what an earlier process with the same id may have left.
        runtime = fs::path(t ? t : "/tmp") / ("ddeproc-" + std::to_string(::getpid()));
        fs::remove_all(runtime);
        fs::create_directories(runtime);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved = old;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override
    {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (saved.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        fs::remove_all(runtime);
    }

    // A program that offers service "Orders" with topic "Stock" (item "count"), takes pokes and
    // executes ("bump" adds one to the count and tells the advise loops), and ends when its
    // conversation ends (exit code 0) or, with endsItself, ends the conversation itself when told
    // "bye". Nothing is asked of it before it says it is ready.
    void startServer(bool endsItself = false)
    {
        // Made before the fork so that both processes hold its ends. The child writes one byte
        // once it has tried to register its service name.
        ASSERT_EQ(::pipe(ready), 0);
        child = ::fork();
        ASSERT_GE(child, 0);
        // The parent closes its own copy of the write end first. If the child dies before writing,
        // read then returns 0 and the assertion fails, instead of blocking for good.
        if (child != 0) {
            ::close(ready[1]);
            char c = 0;
            ASSERT_EQ(::read(ready[0], &c, 1), 1);
            ::close(ready[0]);
            return;
        }
        ::close(ready[0]);
        int count = 12;
        bool done = false;
        // Declared ahead of the call because the callback captures it by reference and needs the
        // handle that ddeInitialize returns only afterwards.
        uint32_t server = 0;
        server = os::ddeInitialize(
            [&](const os::DdeTransaction& t) {
                os::DdeAnswer a;
                switch (t.type) {
                case os::ddeConnect: a.result = t.topic == "Stock"; break;
                case os::ddeDisconnect: done = true; break;
                // An advise loop gets its data the same way as a plain request: ddePostAdvise
                // names only the topic and item, and the value is read here. For any other item
                // hasData stays unset, which the client sees as a failed request.
                case os::ddeRequest:
                case os::ddeAdviseRequest:
                    if (t.item == "count") {
                        a.hasData = true;
                        a.data = bytes(std::to_string(count));
                    }
                    break;
                case os::ddePoke:
                    count = std::stoi(text(t.data));
                    a.result = os::ddeAck;
                    break;
                case os::ddeExecute:
                    // done is set by hand here because the side that ends a conversation gets no
                    // ddeDisconnect of its own.
                    if (endsItself && text(t.data) == "bye") {
                        os::ddeDisconnectConversation(t.conversation, server);
                        done = true;
                    }
                    if (text(t.data) == "bump") {
                        // The count goes up before the post, so the advise data carries the new
                        // value.
                        count++;
                        os::ddePostAdvise(server, "Stock", "count");
                        a.result = os::ddeAck;
                    }
                    break;
                case os::ddeAdviseStart: a.result = t.item == "count"; break;
                default: break;
                }
                return a;
            },
            0);
        bool named = os::ddeNameService(server, "Orders", true);
        (void)!::write(ready[1], named ? "1" : "0", 1);
        // The deadline keeps a child whose client never disconnects from running on; it then
        // leaves with code 3. Leaving through _exit skips the exit handlers and buffered output
        // copied from the test program by the fork.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < until) {
            // The wait is cut into 100 ms slices so that done and the deadline are looked at again
            // even when no message arrives.
            os::msgWait(100);
            os::Msg m;
            while (os::msgPeek(m)) {
            }
        }
        ::_exit(done ? 0 : 3);
    }

    // Blocks until the child ends. Gives 0 when the server saw its conversation end, 3 when it ran
    // out of time and -1 when a signal killed it.
    int serverExit()
    {
        int status = 0;
        ::waitpid(child, &status, 0);
        // Keeps TearDown from signalling an id that is already reaped and may belong to another
        // process.
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

struct Heard {
    std::vector<std::string> advised;
    int disconnects = 0;
};

// The callback keeps a reference to h, so h must outlive the instance; the tests declare it first
// and uninitialize the client before it goes out of scope.
uint32_t clientOf(Heard& h)
{
    return os::ddeInitialize(
        [&h](const os::DdeTransaction& t) {
            os::DdeAnswer a;
            if (t.type == os::ddeAdviseData) {
                h.advised.push_back(text(t.data));
                a.result = os::ddeAck;
            }
            if (t.type == os::ddeDisconnect)
                h.disconnects++;
            return a;
        },
        0);
}

TEST_F(DdeProcess, AnotherProgramsServerAnswersRequestsPokesExecutesAndAdviseLoops)
{
    startServer();
    Heard heard;
    uint32_t client = clientOf(heard);
    // The service name matches despite its case, so it is the topic that makes this fail.
    EXPECT_EQ(os::ddeConnectTo(client, "orders", "Prices"), 0u) << "a topic the server refuses";
    EXPECT_EQ(os::ddeConnectTo(client, "Invoices", "Stock"), 0u) << "a service nobody offers";
    uint32_t c = os::ddeConnectTo(client, "ORDERS", "Stock");
    ASSERT_NE(c, 0u);

    std::vector<uint8_t> out;
    ASSERT_TRUE(os::ddeClientTransaction(c, os::ddeRequest, "count", 1, {}, &out, 3000));
    EXPECT_EQ(text(out), "12");
    EXPECT_FALSE(os::ddeClientTransaction(c, os::ddeRequest, "price", 1, {}, &out, 3000)) << "no such item";

    // The poke sets the count to 40, so the first bump advises 41 and the second, after the loop
    // is stopped, leaves 42 without advising.
    ASSERT_TRUE(os::ddeClientTransaction(c, os::ddePoke, "count", 1, bytes("40"), nullptr, 3000));
    ASSERT_TRUE(os::ddeClientTransaction(c, os::ddeAdviseStart, "count", 1, {}, nullptr, 3000));
    EXPECT_FALSE(os::ddeClientTransaction(c, os::ddeAdviseStart, "price", 1, {}, nullptr, 3000));
    // The advise data the server sends while it executes comes after the execute's answer.
    ASSERT_TRUE(os::ddeClientTransaction(c, os::ddeExecute, "", 1, bytes("bump"), nullptr, 3000));
    EXPECT_EQ(heard.advised, std::vector<std::string>{"41"});
    // The server acknowledges only "bump"; other text leaves the answer's result at its default.
    EXPECT_FALSE(os::ddeClientTransaction(c, os::ddeExecute, "", 1, bytes("shout"), nullptr, 3000));

    ASSERT_TRUE(os::ddeClientTransaction(c, os::ddeAdviseStop, "count", 0, {}, nullptr, 3000));
    ASSERT_TRUE(os::ddeClientTransaction(c, os::ddeExecute, "", 1, bytes("bump"), nullptr, 3000));
    EXPECT_EQ(heard.advised.size(), 1u) << "the loop was stopped";
    ASSERT_TRUE(os::ddeClientTransaction(c, os::ddeRequest, "count", 1, {}, &out, 3000));
    EXPECT_EQ(text(out), "42");

    EXPECT_TRUE(os::ddeDisconnectConversation(c, client));
    EXPECT_FALSE(os::ddeConversationAlive(c));
    EXPECT_EQ(heard.disconnects, 0) << "the side that ends is not told";
    EXPECT_EQ(serverExit(), 0) << "the server's program heard the end";
    os::ddeUninitialize(client);
}

TEST_F(DdeProcess, TheClientHearsWhenTheServersProgramEndsTheConversation)
{
    // A runtime folder deeper than a socket's name may be long is reached all the same.
    fs::path deep = runtime / std::string(60, 'd') / std::string(60, 'e');
    // The two parts add 122 characters with their separators, more than the 108 bytes a Linux
    // socket address has for a path. The variable must change before startServer, since the child
    // takes its copy at the fork.
    fs::create_directories(deep);
    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    startServer(true);
    Heard heard;
    uint32_t client = clientOf(heard);
    uint32_t c = os::ddeConnectTo(client, "Orders", "Stock");
    ASSERT_NE(c, 0u);
    std::vector<uint8_t> out;
    // Shows that the conversation works, so the failures below come from its end and not from the
    // deep folder.
    ASSERT_TRUE(os::ddeClientTransaction(c, os::ddeRequest, "count", 1, {}, &out, 3000));
    // The server ends the conversation while it takes the execute, which so gets no answer.
    EXPECT_FALSE(os::ddeClientTransaction(c, os::ddeExecute, "", 1, bytes("bye"), nullptr, 3000));
    EXPECT_FALSE(os::ddeConversationAlive(c));
    EXPECT_EQ(heard.disconnects, 1);
    EXPECT_FALSE(os::ddeClientTransaction(c, os::ddeRequest, "count", 1, {}, &out, 3000));
    // Waiting for the exit must come before the last connect, which could otherwise still find the
    // server running.
    EXPECT_EQ(serverExit(), 0);
    // Its socket is gone with it: nobody offers the name any more.
    EXPECT_EQ(os::ddeConnectTo(client, "Orders", "Stock"), 0u);
    os::ddeUninitialize(client);
}

TEST_F(DdeProcess, AServiceNameHasItsSocketOnlyWhileSomeInstanceRegistersIt)
{
    // directory_iterator throws when the folder is missing, so this is called only after a name
    // has been registered.
    auto sockets = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(runtime / "zarvo"))
            n += e.path().filename().string().starts_with("dde-");
        return n;
    };
    // Both instances live in the test's own process; no child is started.
    uint32_t a = os::ddeInitialize([](const os::DdeTransaction&) { return os::DdeAnswer{}; }, 0);
    uint32_t b = os::ddeInitialize([](const os::DdeTransaction&) { return os::DdeAnswer{}; }, 0);
    ASSERT_TRUE(os::ddeNameService(a, "Orders", true));
    ASSERT_TRUE(os::ddeNameService(b, "orders", true));
    ASSERT_TRUE(os::ddeNameService(b, "Stock", true));
    EXPECT_EQ(sockets(), 2) << "one socket a name, whatever its case";
    ASSERT_TRUE(os::ddeNameService(a, "Orders", false));
    EXPECT_EQ(sockets(), 2) << "b still offers it";
    // Drops both of b's names without unregistering them one by one. As a gave up "Orders" before,
    // the count falls from 2 to 0 while a is still initialized.
    os::ddeUninitialize(b);
    EXPECT_EQ(sockets(), 0);
    os::ddeUninitialize(a);
}

}  // namespace
