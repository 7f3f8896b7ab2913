// A page script's way into the plug-in where the browser runs Java: the class bindings, the
// natives reached through their call stubs, and the Java class entry.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "plugin/javaside.h"
#include "plugin/tests/fakehost.h"

namespace {

// The browser's Java side: the classes it has, the method names looked up, what was thrown, the
// strings it made, and the instance each Java object's peer is.
struct FakeJava {
    JRIenv env;
    JRIenvFuncs funcs;
    bool hasKLPW = true, hasPlugin = true;
    std::vector<std::string> lookedUp;
    std::string thrownClass, thrownMessage;
    std::deque<std::string> strings;
    int globals = 0;
    os::BPinstance* peer = nullptr;
    int window = 0;      // the page's window object
    int peerObject = 0;  // the instance's Java peer
    char klpw = 0, plugin = 0, notFound = 0;
};
FakeJava* java = nullptr;

FakeJava& fakeJava()
{
    static FakeJava j;
    j = FakeJava{};
    java = &j;
    j.funcs.findClass = [](JRIenv*, const char* name) -> JRIref {
        std::string n = name;
        if (n == "KLPW")
            return java->hasKLPW ? &java->klpw : nullptr;
        if (n == "netscape/plugin/Plugin")
            return java->hasPlugin ? &java->plugin : nullptr;
        return n == "java/lang/ClassNotFoundException" ? &java->notFound : nullptr;
    };
    j.funcs.getMethodID = [](JRIenv*, JRIref, const char* name, const char* signature) {
        java->lookedUp.push_back(std::string(name) + signature);
        return JRImethodID(java->lookedUp.size());
    };
    j.funcs.newGlobalRef = [](JRIenv*, JRIref ref) {
        ++java->globals;
        return ref;
    };
    j.funcs.disposeGlobalRef = [](JRIenv*, JRIref) { --java->globals; };
    j.funcs.throwNew = [](JRIenv*, JRIref cls, const char* message) {
        java->thrownClass = cls == &java->notFound ? "java/lang/ClassNotFoundException" : "?";
        java->thrownMessage = message;
    };
    j.funcs.newStringUTF = [](JRIenv*, const char* bytes, std::uint32_t n) -> JRIref {
        java->strings.emplace_back(bytes, n);
        return &java->strings.back();
    };
    j.funcs.getStringUTFChars = [](JRIenv*, JRIref s) { return static_cast<std::string*>(s)->c_str(); };
    j.funcs.getStringUTFLength = [](JRIenv*, JRIref s) { return std::uint32_t(static_cast<std::string*>(s)->size()); };
    j.funcs.callWordMethod = [](JRIenv*, JRIref, JRImethodID method) -> std::intptr_t {
        return method == PluginMemberIDs()[2] ? reinterpret_cast<std::intptr_t>(java->peer) : 0;
    };
    j.funcs.callObjectMethod = [](JRIenv*, JRIref, JRImethodID method) -> JRIref {
        return method == PluginMemberIDs()[6] ? &java->window : nullptr;
    };
    j.env.functions = &j.funcs;
    return j;
}

std::string text(JRIref s) { return s ? *static_cast<std::string*>(s) : std::string("(null)"); }

struct JavaPage : ::testing::Test {
    FakeHost& host = fakeHost();
    FakeJava& j = fakeJava();
    os::BPpluginFuncs funcs;
    os::BPinstance instance;
    int object = 0;  // the Java object of the plug-in on the page

    void SetUp() override
    {
        host.browser.userAgent = [](os::BPinstance*) { return "Mozilla/4.0 (X11)"; };
        host.browser.getJavaEnv = []() -> void* { return &java->env; };
        NP_GetEntryPoints(&funcs);
        ASSERT_EQ(NP_Initialize(&host.browser), os::BPerrNone);
        std::vector<char*> names = {const_cast<char*>("Param4")}, values = {const_cast<char*>("a=b")};
        ASSERT_EQ(funcs.newInstance(PLGmimeType, &instance, os::BPmodeEmbed, 1, names.data(), values.data(), nullptr),
                  os::BPerrNone);
        j.peer = &instance;
    }
    void TearDown() override
    {
        funcs.destroy(&instance, nullptr);
        NP_Shutdown();
    }
    // A getter called as the Java machine calls it: the answer in the first element.
    std::string get(void* (*stub)(void**, JRIenv*))
    {
        void* args[2] = {&object, nullptr};
        EXPECT_EQ(stub(args, &j.env), &args[1]);
        return text(args[0]);
    }
    void set(void* (*stub)(void**, JRIenv*), const std::string& value)
    {
        j.strings.push_back(value);
        void* args[2] = {&object, &j.strings.back()};
        EXPECT_EQ(stub(args, &j.env), static_cast<void*>(args));
    }
};

TEST_F(JavaPage, TheClassesAreBoundWhenTheEntryIsFilledAndReleasedAtShutdown)
{
    EXPECT_EQ(funcs.javaClass, &j.klpw);
    ASSERT_EQ(j.lookedUp.size(), std::size_t(PluginMemberCount + KLPWmethodCount));
    EXPECT_EQ(j.lookedUp[0], "peerI");
    EXPECT_EQ(j.lookedUp[PluginMemberCount + 0], "GetZarvoServer()Ljava/lang/String;");
    EXPECT_EQ(j.lookedUp[PluginMemberCount + 7], "SetParam1(Ljava/lang/String;)V");
    EXPECT_EQ(j.lookedUp[PluginMemberCount + 28], "redirectClient()V");
    EXPECT_EQ(j.lookedUp[PluginMemberCount + 29], "GetJSObject()Lnetscape/javascript/JSObject;");
    EXPECT_EQ(j.lookedUp.back(), "<init>()V");
    EXPECT_EQ(j.globals, 2);
    // A class bound already is answered without looking anything up again.
    EXPECT_EQ(use_KLPW(&j.env), &j.klpw);
    EXPECT_EQ(j.lookedUp.size(), std::size_t(PluginMemberCount + KLPWmethodCount));
    unuse_KLPW(&j.env);
    EXPECT_EQ(KLPWmethodIDs()[0], JRInoMethod);
    EXPECT_EQ(KLPWmethodIDs()[KLPWmethodCount - 1], JRInoMethod);
    EXPECT_EQ(j.globals, 1);
    EXPECT_EQ(use_KLPW(&j.env), &j.klpw);
}

TEST_F(JavaPage, AMissingClassIsAnsweredWithNothing)
{
    unuse_KLPW(&j.env);
    unuse_netscape_plugin_Plugin(&j.env);
    j.hasKLPW = j.hasPlugin = false;
    EXPECT_EQ(use_netscape_plugin_Plugin(&j.env), nullptr);
    EXPECT_EQ(j.thrownClass, "");
    EXPECT_EQ(use_KLPW(&j.env), nullptr);
    EXPECT_EQ(j.thrownClass, "java/lang/ClassNotFoundException");
    EXPECT_EQ(j.thrownMessage, "KLPW");
    // Without the base class no native finds its instance.
    EXPECT_EQ(get(Java_KLPW_GetParam4_stub), "(null)");
    j.hasPlugin = true;
    use_netscape_plugin_Plugin(&j.env);
    EXPECT_EQ(get(Java_KLPW_GetParam4_stub), "a=b");
}

TEST_F(JavaPage, APageScriptReadsAndSetsTheParameters)
{
    EXPECT_EQ(get(Java_KLPW_GetZarvoClass_stub), "");
    EXPECT_EQ(get(Java_KLPW_GetParam4_stub), "a=b");
    set(Java_KLPW_SetParam4_stub, "");
    EXPECT_EQ(get(Java_KLPW_GetParam4_stub), "");
    set(Java_KLPW_SetParam9_stub, "ninth");
    EXPECT_EQ(get(Java_KLPW_GetParam9_stub), "ninth");
    set(Java_KLPW_SetZarvoLibrary_stub, "shop");
    EXPECT_EQ(get(Java_KLPW_GetZarvoLibrary_stub), "shop");
    // Before any redirection there is no redirect text.
    EXPECT_EQ(get(Java_KLPW_GetRedirectURL_stub), "(null)");
    EXPECT_EQ(get(Java_KLPW_GetJSObject_stub), "(null)");  // the browser offers no peer here
    // An object whose peer is no plug-in instance gets nothing.
    j.peer = nullptr;
    EXPECT_EQ(get(Java_KLPW_GetParam9_stub), "(null)");
}

TEST_F(JavaPage, APageScriptGetsThePagesWindowAndReplacesTheMessage)
{
    host.browser.getJavaPeer = [](os::BPinstance*) -> void* { return &java->peerObject; };
    EXPECT_EQ(native_KLPW_GetJSObject(&j.env, &object), static_cast<JRIref>(&j.window));
    j.strings.push_back("hello");
    native_ZARVO_printToStdout(&j.env, &object, &j.strings.back());
    EXPECT_STREQ(static_cast<tPluginData*>(instance.pdata)->message, "hello");
}

// A browser whose user agent does not name MOZILLA never gets the classes.
TEST(JavaEntry, OnlyABrowserNamingMozillaGetsTheScriptingClass)
{
    FakeHost& host = fakeHost();
    FakeJava& j = fakeJava();
    host.browser.getJavaEnv = []() -> void* { return &java->env; };
    for (const char* agent : {"Opera/9.0", "zarvo-webhost"}) {
        static const char* current = nullptr;
        current = agent;
        host.browser.userAgent = [](os::BPinstance*) { return current; };
        os::BPpluginFuncs funcs;
        NP_GetEntryPoints(&funcs);
        NP_Initialize(&host.browser);
        EXPECT_EQ(funcs.javaClass, nullptr) << agent;
        EXPECT_TRUE(j.lookedUp.empty()) << agent;
        NP_Shutdown();
    }
}

}  // namespace
