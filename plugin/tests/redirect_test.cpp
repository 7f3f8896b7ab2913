// Redirection and restart: browser kinds, the redirect address, and what is started, and when.
#include <gtest/gtest.h>

#include "plugin/redirect.h"
#include "plugin/scripting.h"
#include "plugin/tests/fakehost.h"

namespace {

// The program starter is a plain function pointer and cannot capture anything, so what it records
// lives here; SetUp empties it for each test.
std::vector<std::vector<std::string>> started;

// Stands in for starting a process: it notes the argument list and reports success, so no test
// launches a browser or the helper.
bool recordStart(const std::vector<std::string>& argv)
{
    started.push_back(argv);
    return true;
}

// An instance whose page names the server srv, with program starts recorded. The starter, the
// module path and the browser program are settings of the whole plug-in, not of the instance, so
// TearDown puts them back for the tests that follow.
struct RedirectFixture : ::testing::Test {
    FakeHost* host = nullptr;
    os::BPpluginFuncs funcs;
    os::BPinstance instance;

    void SetUp() override
    {
        host = &fakeHost();
        started.clear();
        PLGsetProgramStarter(&recordStart);
        // The restart helper is looked for in the module's folder, which is why the restart test
        // expects /opt/zarvo/zarvorestart.
        PLGsetModule(nullptr, u"/opt/zarvo/np_klpw.so");
        NP_GetEntryPoints(&funcs);
        NP_Initialize(&host->browser);
        // Both arrays end with SetUp while the address is needed later, so the plug-in has to hold
        // its own copy of srv.
        char name[] = "WebServerUrl";
        char value[] = "srv";
        char* names[] = {name};
        char* values[] = {value};
        funcs.newInstance(PLGmimeType, &instance, 1, 1, names, values, nullptr);
    }
    void TearDown() override
    {
        funcs.destroy(&instance, nullptr);
        NP_Shutdown();
        PLGsetProgramStarter(nullptr);
        PLGsetBrowserProgram("");
        PLGsetModule(nullptr, u"np_klpw.so");
    }
    tPluginClient& client() { return *static_cast<tPluginData*>(instance.pdata)->client; }
};

std::u32string u32(const char* s) { return std::u32string(s, s + std::strlen(s)); }

}  // namespace

TEST(PluginRedirect, BrowserKindsAndAddresses)
{
    struct Case {
        const char* program;
        eBrowserKind kind;
    };
    // Only the file name after the last slash or backslash counts, in any letter case. Chromium,
    // which has no kind of its own, is treated as Mozilla.
    const Case cases[] = {{"C:\\Program Files\\Mozilla Firefox\\FIREFOX.EXE", PLGbrowserMozilla},
                          {"/usr/bin/opera", PLGbrowserOpera},
                          {"iexplore.exe", PLGbrowserExplorer},
                          {"/opt/netscape/netscp", PLGbrowserNetscape},
                          {"/usr/bin/chromium", PLGbrowserMozilla}};
    for (const auto& c : cases)
        EXPECT_EQ(PLGbrowserKindOf(c.program), c.kind) << c.program;
    EXPECT_EQ(PLGredirectAddress("/p", "srv"), "http://srv/p");
    EXPECT_EQ(PLGredirectAddress("/p", "HTTP://srv"), "HTTP://srv/p");
    EXPECT_EQ(PLGredirectAddress("page.html", "srv"), "page.html");
    EXPECT_EQ(PLGredirectAddress("", "srv"), "");
    // Each argument stays one element, so "t w o" needs no quoting; the address comes last, after
    // -u.
    auto argv = PLGrestartArguments("/opt/zarvo/zarvorestart", "/usr/bin/firefox", {U"one", U"t w o"}, "http://x/p");
    EXPECT_EQ(argv, (std::vector<std::string>{"/opt/zarvo/zarvorestart", "/usr/bin/firefox", "one", "t w o", "-u",
                                              "http://x/p"}));
}

TEST_F(RedirectFixture, NewBrowserOpensOnlyWebAddresses)
{
    PLGsetBrowserProgram("/usr/bin/firefox");
    tPluginClient& c = client();
    klpw::qchar path[] = {'/', 'p', 0};
    tRedirectRequest r;
    r.url = path;
    PLGcommProc(nullptr, PLGctlRedirect, &r, 0, &c, 0, nullptr, 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"/usr/bin/firefox", "http://srv/p"}));
    EXPECT_FALSE(xKLPW_GetRedirectURL(&instance));  // the page stays as it is
    std::u32string options = u32("--new-instance");
    std::u32string script = u32("javascript:alert(1)");
    // Neither text starts with a slash, so no server is put in front. Handed over as it stands,
    // the first would be read by the browser as a command-line option and the second as script;
    // neither may start anything.
    for (const auto* bad : {&options, &script}) {
        std::vector<klpw::qchar> text(bad->begin(), bad->end());
        text.push_back(0);
        r.url = text.data();
        PLGcommProc(nullptr, PLGctlRedirect, &r, 0, &c, 0, nullptr, 0);
    }
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(RedirectFixture, JavaCarriesTheRedirection)
{
    PLGsetBrowserProgram("C:\\IEXPLORE.EXE");
    host->java = true;
    klpw::qchar path[] = {'/', 'p', 0};
    klpw::qchar frame[] = {'m', 0};
    tRedirectRequest r;
    r.url = path;
    r.frame = frame;
    PLGcommProc(nullptr, PLGctlRedirect, &r, 0, &client(), 0, nullptr, 0);
    // With Java there is no new process: the redirection is stored, redirectClient is called on
    // the instance's peer, and the getters hand over the stored parts. The window properties were
    // not in the request, so their getter gives nothing.
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(host->peerCalls, (std::vector<std::string>{"redirectClient"}));
    EXPECT_EQ(xKLPW_GetRedirectURL(&instance), "http://srv/p");
    EXPECT_EQ(xKLPW_GetRedirectFrame(&instance), "m");
    EXPECT_FALSE(xKLPW_GetRedirectBrowserWindowProperties(&instance));
}

TEST_F(RedirectFixture, RestartWithoutPageScripts)
{
    PLGsetBrowserProgram("/usr/bin/firefox");
    klpw::qchar a1[] = {'-', 'x', 0};
    klpw::qchar a2[] = {'y', 0};
    klpw::qchar program[] = {'/', 'b', 'i', 'n', '/', 's', 'h', 0};
    tRestartRequest r;
    r.count = 2;
    r.arguments[0] = a1;
    r.arguments[1] = a2;
    r.program = program;
    // The user is asked first, and a refusal must leave everything untouched: no program started,
    // no window closed. The same request is then sent again with the answer changed.
    host->boxAnswer = false;
    PLGcommProc(nullptr, PLGctlRestart, &r, 0, &client(), 0, nullptr, 0);
    EXPECT_TRUE(host->boxAsked);
    EXPECT_TRUE(started.empty());  // the user said no
    EXPECT_TRUE(host->closed.empty());
    host->boxAnswer = true;
    PLGcommProc(nullptr, PLGctlRestart, &r, 0, &client(), 0, nullptr, 0);
    ASSERT_EQ(started.size(), 1u);
    // The helper next to the plug-in runs, never the program the web client named.
    EXPECT_EQ(started[0], (std::vector<std::string>{"/opt/zarvo/zarvorestart", "/usr/bin/firefox", "-x", "y"}));
    EXPECT_EQ(host->closed, (std::vector<std::uint32_t>{1, 2}));  // the active window last
}

TEST_F(RedirectFixture, RestartAsksThePageWhereItIs)
{
    PLGsetBrowserProgram("/usr/bin/firefox");
    host->scripts = true;
    tRestartRequest r;
    PLGcommProc(nullptr, PLGctlRestart, &r, 0, &client(), 0, nullptr, 0);
    // Where page scripts work, the restart waits: the page is asked for its address, and the
    // answer comes back as a stream. The helper starts once that stream has ended.
    ASSERT_EQ(host->gets, (std::vector<std::string>{"javascript:parent.document.location;"}));
    EXPECT_TRUE(started.empty());
    os::BPstream stream;
    std::uint16_t type = 0;
    funcs.newStream(&instance, "text/plain", &stream, false, &type);
    // 13 is the length of the address without its closing zero, so the text ends where the count
    // says.
    funcs.write(&instance, &stream, 0, 13, "http://x/page");
    funcs.destroyStream(&instance, &stream, 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].back(), "http://x/page");
    EXPECT_EQ(started[0][started[0].size() - 2], "-u");

    // Opera answers in 16-bit characters to its own question.
    PLGsetBrowserProgram("/usr/bin/opera");
    host->gets.clear();
    PLGcommProc(nullptr, PLGctlRestart, &r, 0, &client(), 0, nullptr, 0);
    ASSERT_EQ(host->gets, (std::vector<std::string>{"javascript:location.href;"}));
    funcs.newStream(&instance, "text/plain", &stream, false, &type);
    const char16_t page[] = u"http://o/";
    // The length counts bytes: nine characters of two bytes each make 18, again without the
    // closing zero.
    funcs.write(&instance, &stream, 0, 18, page);
    funcs.destroyStream(&instance, &stream, 0);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].back(), "http://o/");
}
