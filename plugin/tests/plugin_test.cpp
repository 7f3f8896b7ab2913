// Entry points, instances with their page parameters, the connect list and the control requests.
#include <gtest/gtest.h>

#include "os/message.h"
#include "plugin/scripting.h"
#include "plugin/tests/fakehost.h"

namespace {

// Plays the browser for one test: fills the function table and initialises on construction, then
// destroys the instance, if one is left, before shutting down. Tests end each Plugin before making
// the next, because initialisation and shutdown concern the whole plug-in and not one instance.
struct Plugin {
    FakeHost& host;
    os::BPpluginFuncs funcs;
    os::BPinstance instance;
    os::BPwindow window;

    explicit Plugin(std::uint16_t version = 0x000C) : host(fakeHost(version))
    {
        NP_GetEntryPoints(&funcs);
        NP_Initialize(&host.browser);
    }
    ~Plugin()
    {
        // pdata is set only while an instance exists. Some tests never create one, and
        // WindowChangesSubclassOnce destroys its own, so without this check destroy would run for
        // an instance that is not there.
        if (instance.pdata)
            funcs.destroy(&instance, nullptr);
        NP_Shutdown();
    }
    // Turns the pairs into the two parallel arrays the browser interface takes, with the pair's
    // position joining a name to its value. The casts only satisfy the char* signature. Both
    // pointer arrays end with this call, while the literals they point to live on.
    os::BPerror create(std::vector<std::pair<const char*, const char*>> params)
    {
        std::vector<char*> names, values;
        for (auto& [n, v] : params) {
            names.push_back(const_cast<char*>(n));
            values.push_back(const_cast<char*>(v));
        }
        return funcs.newInstance(PLGmimeType, &instance, os::BPmodeEmbed, std::int16_t(params.size()), names.data(),
                                 values.data(), nullptr);
    }
    // Follows pdata unchecked, so create must have succeeded first and the instance must not have
    // been destroyed yet.
    tPluginClient& client() { return *static_cast<tPluginData*>(instance.pdata)->client; }
    // Reports a window as the browser does. The same BPwindow is sent again with only the handle
    // changed, so calling twice with 5 means "same window, something changed", and 0 means the
    // window is gone.
    void show(std::uint32_t handle)
    {
        window.window = handle;
        funcs.setWindow(&instance, &window);
    }
};

// Widens byte by byte, which is right for ASCII only. Expected text with other characters needs a
// U literal, as the library name in ConnectListFromParameters does.
std::u32string u32(const char* s) { return std::u32string(s, s + std::strlen(s)); }

}  // namespace

TEST(PluginEntry, TablesAndVersions)
{
    FakeHost& host = fakeHost();
    EXPECT_EQ(NP_GetEntryPoints(nullptr), os::BPerrInvalidFuncTable);
    os::BPpluginFuncs funcs;
    // A marker: the size belongs to the caller, so 1234 must still be there after the table is
    // filled.
    funcs.size = 1234;
    ASSERT_EQ(NP_GetEntryPoints(&funcs), os::BPerrNone);
    EXPECT_EQ(funcs.version, 12);
    EXPECT_EQ(funcs.size, 1234);
    EXPECT_EQ(funcs.event, nullptr);
    // writeReady needs neither an instance nor a stream: with null for both it still answers its
    // fixed ceiling, 0x0FFFFFFF.
    EXPECT_EQ(funcs.writeReady(nullptr, nullptr), 268435455);
    EXPECT_EQ(NP_Initialize(nullptr), os::BPerrInvalidFuncTable);
    // The high byte decides whether the browser fits: 0x0100 has 1 there and is refused, while
    // 0x0008 and 0x0009 have 0 and are accepted. Among the accepted ones, urlNotify is offered
    // from 9 on and stays null for 8.
    host.browser.version = 0x0100;
    EXPECT_EQ(NP_Initialize(&host.browser), os::BPerrIncompatibleVersion);
    host.browser.version = 0x0008;
    EXPECT_EQ(NP_Initialize(&host.browser), os::BPerrNone);
    EXPECT_EQ(funcs.urlNotify, nullptr);
    NP_Shutdown();
    host.browser.version = 0x0009;
    NP_GetEntryPoints(&funcs);
    NP_Initialize(&host.browser);
    EXPECT_NE(funcs.urlNotify, nullptr);
    EXPECT_EQ(funcs.setValue(nullptr, 0, nullptr), os::BPerrInvalidInstance);
    os::BPprint print;
    // For a full-page print pluginPrinted must come back false, which leaves the printing to the
    // browser.
    print.mode = os::BPmodeFull;
    funcs.print(nullptr, &print);
    EXPECT_FALSE(print.pluginPrinted);
    NP_Shutdown();
}

TEST(PluginEntry, PageParameters)
{
    {
        // The inner block ends this Plugin, and so shuts the plug-in down, before the cases below
        // initialise it again.
        Plugin p;
        EXPECT_EQ(p.funcs.newInstance(PLGmimeType, nullptr, 1, 0, nullptr, nullptr, nullptr),
                  os::BPerrInvalidInstance);
        // Names match in any letter case, and a repeated name takes its last value even when that
        // is empty: wMain gives way to "". An unknown name is passed over without failing the
        // creation. Param2 keeps "a=b" whole here, as the split at the equals sign is made only
        // for the connect list.
        ASSERT_EQ(p.create({{"ZARVOCLASS", "wMain"}, {"zarvolibrary", "lib"}, {"zarvoclass", ""}, {"PARAM2", "a=b"},
                            {"unknown", "x"}, {"silent", "1"}, {"WndInst", "w1"}}),
                  os::BPerrNone);
        tPluginClient& c = p.client();
        // A null value makes PLGsetParam and PLGsetNumberedParam plain reads: they answer the
        // current text and change nothing.
        EXPECT_STREQ(PLGsetParam(c, PLGparamClass, nullptr), "");
        EXPECT_STREQ(PLGsetParam(c, PLGparamLibrary, nullptr), "lib");
        EXPECT_STREQ(PLGsetNumberedParam(c, 2, nullptr), "a=b");
        EXPECT_TRUE(c.silent);
        EXPECT_FALSE(c.blankBackground);
        EXPECT_STREQ(c.windowInstance, "w1");
    }
    struct Case {
        std::vector<std::pair<const char*, const char*>> params;
        bool silent, blank;
    };
    // Of the values tried, only "1" turns silent mode on; "0" and "yes" count as off, like a
    // missing parameter. The background starts blank whenever the instance is not silent.
    const Case cases[] = {{{{"silent", "0"}}, false, true}, {{{"silent", "yes"}}, false, true}, {{}, false, true}};
    for (const Case& k : cases) {
        Plugin q;
        q.create(k.params);
        EXPECT_EQ(q.client().silent, k.silent);
        EXPECT_EQ(q.client().blankBackground, k.blank);
    }
}

TEST(PluginEntry, WindowChangesSubclassOnce)
{
    Plugin p;
    p.create({});
    // The first window does everything at once: it swaps in the plug-in's window procedure, makes
    // the client's connection and names the status file.
    p.show(5);
    EXPECT_EQ(p.host.setProcCalls, 1);
    EXPECT_EQ(p.host.procs[5], &PLGwindowProc);
    EXPECT_NE(p.client().inst, nullptr);
    EXPECT_EQ(p.client().statusShown, PLGstatusRequest);
    ASSERT_NE(p.client().statusFile, nullptr);
    EXPECT_EQ(p.client().statusFile->substr(p.client().statusFile->size() - 4), u".DAT");
    int painted = p.host.invalidates;
    // The same handle again may only repaint. A second subclassing would find the plug-in's own
    // procedure in place and take it for the browser's, which is the one that has to be restored
    // later.
    p.show(5);
    EXPECT_EQ(p.host.setProcCalls, 1);
    EXPECT_EQ(p.host.invalidates, painted + 1);
    p.show(0);
    EXPECT_EQ(p.host.procs[5], nullptr);  // the browser's procedure is back
    // Destroyed by hand, before the Plugin's destructor shuts down, so the allocation count shows
    // that destroying the instance is enough to give all memory back. The cleared pdata keeps the
    // destructor from destroying it a second time.
    p.funcs.destroy(&p.instance, nullptr);
    EXPECT_EQ(p.instance.pdata, nullptr);
    EXPECT_EQ(p.host.allocations, 0);  // everything kept went back to the browser
}

TEST(PluginEntry, ConnectList)
{
    Plugin p;
    p.create({});
    // Connects directly, with no window shown first. Six rows are sent even when the page gave no
    // parameters; a parameter without a value, such as the server, keeps its row with empty text.
    PLGsetUpClient(p.client(), 9);
    ASSERT_EQ(p.host.connectLists.size(), 1u);
    const auto& rows = p.host.connectLists[0];
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].name, u32("ZarvoPlatform"));
    EXPECT_EQ(rows[0].value, u32("WINDOWSU"));
    EXPECT_EQ(rows[5].name, u32("ZarvoServer"));
    EXPECT_EQ(rows[5].value, U"");
}

TEST(PluginEntry, ConnectListFromParameters)
{
    Plugin q;
    // Ten rows come of this: the six fixed ones, the Unicode server flag, and one for each of
    // Param3 to Param5. The library name is given as UTF-8, so its last two bytes must arrive as
    // the single character U+00E9.
    q.create({{"Param3", "colour=red"}, {"Param4", "=rest"}, {"Param5", "plain"}, {"ZarvoUnicodeServer", "yes"},
              {"wndinst", "w"}, {"ZarvoLibrary", "Caf\xC3\xA9"}});
    PLGsetUpClient(q.client(), 9);
    const auto& r = q.host.connectLists.back();
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[3].value, U"Caf\u00E9");
    EXPECT_EQ(r[6].name, u32("ZarvoUnicodeServer"));
    EXPECT_EQ(r[6].integer, 1);
    EXPECT_EQ(r[6].insertedAt, 1);
    // A numbered parameter is split at its equals sign: "colour=red" gives the name colour and the
    // value red, and "=rest" gives an empty name. Without an equals sign, as in "plain", the
    // parameter's own name is used.
    EXPECT_EQ(r[7].name, u32("colour"));
    EXPECT_EQ(r[7].value, u32("red"));
    EXPECT_EQ(r[8].name, U"");
    EXPECT_EQ(r[8].value, u32("rest"));
    EXPECT_EQ(r[9].name, u32("Param5"));
    EXPECT_EQ(r[9].value, u32("plain"));
    // wndinst only in silent mode.
    q.client().silent = true;
    // Builds a list without sending it, so the test owns it and deletes it. The eleventh row is
    // wndinst, which the ten rows above left out.
    EXTqlist* list = new EXTqlist(1, true);
    PLGbuildConnectList(q.client(), *list);
    EXPECT_EQ(list->rowCount(), 11);
    delete list;
}

TEST(PluginMessages, ControlRequests)
{
    Plugin p;
    p.create({});
    p.show(5);
    tPluginClient& c = p.client();
    std::int32_t seconds = 30;
    // Requests pass their data by pointer, in or out according to the request. The answer is 1 for
    // a request that was carried out and 0 for the codes 100 and 115 further down.
    EXPECT_EQ(PLGcommProc(c.inst, PLGctlSetTimeout, &seconds, 4, &c, 0, nullptr, 0), 1);
    std::int32_t out = 0;
    PLGcommProc(c.inst, PLGctlGetTimeout, &out, 4, &c, 0, nullptr, 0);
    EXPECT_EQ(out, 30);
    // The rectangle's right and bottom edges are inclusive: 99 - 0 + 1 gives the width 100, and 49
    // - 0 + 1 the height 50. Resizing also ends the blank background.
    std::int32_t rect[4] = {0, 0, 99, 49};
    EXPECT_EQ(PLGcommProc(c.inst, PLGctlResize, rect, 16, &c, 0, nullptr, 0), 1);
    EXPECT_EQ(p.host.width, 100);
    EXPECT_EQ(p.host.height, 50);
    EXPECT_FALSE(c.blankBackground);
    EXPECT_EQ(PLGcommProc(c.inst, 100, nullptr, 0, &c, 0, nullptr, 0), 0);
    EXPECT_EQ(PLGcommProc(c.inst, 115, nullptr, 0, &c, 0, nullptr, 0), 0);
    // The data pointer itself is the switch: any non-null pointer turns the keys off and null
    // turns them on again, here with a length of 0 both times.
    EXPECT_EQ(PLGcommProc(c.inst, PLGctlKeysOff, &out, 0, &c, 0, nullptr, 0), 1);
    EXPECT_TRUE(PLGkeysOff());
    PLGcommProc(c.inst, PLGctlKeysOff, nullptr, 0, &c, 0, nullptr, 0);
    EXPECT_FALSE(PLGkeysOff());
    unsigned char version[256] = {};
    PLGcommProc(c.inst, PLGctlVersion, version, 0, &c, 0, nullptr, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(version + 1), 9), "VER 6 10 ");
    klpw::qchar name[] = {'w', 'N', 'e', 'x', 't', 0};
    // Counted beforehand, because show has already connected once; reconnecting must add exactly
    // one list and leave the new name as the class parameter.
    std::size_t lists = p.host.connectLists.size();
    PLGcommProc(c.inst, PLGctlReconnect, name, 0, &c, 0, nullptr, 0);
    EXPECT_STREQ(PLGsetParam(c, PLGparamClass, nullptr), "wNext");
    EXPECT_EQ(p.host.connectLists.size(), lists + 1);
    seconds = 2147483;
    PLGcommProc(c.inst, PLGctlSetTimeout, &seconds, 4, &c, 0, nullptr, 0);
}

TEST(PluginMessages, ErrorProcedureAsksTheUser)
{
    Plugin p;
    klpw::qchar text[] = {'N', 'o', 0};
    // No instance is created, so the procedure has to work without one. The last argument picks
    // the buttons: 1 asks with OK and Cancel, 0 shows OK only. The user's choice comes back as 1
    // or 0, and the first text may be null.
    p.host.boxAnswer = false;
    EXPECT_EQ(PLGcommErrorProc(text, text, nullptr, 1), 0);
    EXPECT_TRUE(p.host.boxOkCancel);
    p.host.boxAnswer = true;
    EXPECT_EQ(PLGcommErrorProc(nullptr, text, nullptr, 0), 1);
    EXPECT_FALSE(p.host.boxOkCancel);
}

TEST(PluginMessages, WaitingForAReplyGivesUp)
{
    Plugin p;
    p.create({});
    p.show(5);
    tPluginClient& c = p.client();
    int data = 0;
    // No reply arrives in this test, so the request has to come back with 0 instead of waiting on,
    // and no result may be recorded. A null client gets 0 as well.
    EXPECT_EQ(PLGcommProc(c.inst, PLGctlWaitReply, &data, 0, &c, 0, nullptr, 0), 0);
    EXPECT_EQ(PLGcommProc(c.inst, PLGctlWaitReply, &data, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_TRUE(p.host.results.empty());
}

TEST(PluginScripting, ParametersFromThePage)
{
    Plugin p;
    os::BPinstance nobody;
    // Nothing and empty text are different answers: a null instance, or one never created, gives
    // nothing, while a created instance with no class gives "". Number 10 is past the last
    // parameter and gives nothing too.
    EXPECT_FALSE(xKLPW_GetZarvoClass(nullptr));
    EXPECT_FALSE(xKLPW_GetZarvoClass(&nobody));
    EXPECT_FALSE(xKLPW_SetParam(&nobody, 4, "x"));
    p.create({{"Param4", "a=b"}});
    EXPECT_EQ(xKLPW_GetZarvoClass(&p.instance), "");
    EXPECT_EQ(xKLPW_GetParam(&p.instance, 4), "a=b");
    EXPECT_FALSE(xKLPW_GetParam(&p.instance, 10));
    EXPECT_TRUE(xKLPW_SetParam(&p.instance, 4, ""));
    EXPECT_FALSE(xKLPW_GetRedirectURL(&p.instance));
    // The class set before the window exists is the one the first connect sends.
    EXPECT_TRUE(xKLPW_SetZarvoClass(&p.instance, "wStart"));
    // Setting the class without a window only stores it; the connection waits for show.
    EXPECT_TRUE(p.host.connectLists.empty());
    p.show(5);
    ASSERT_EQ(p.host.connectLists.size(), 1u);
    const auto& rows = p.host.connectLists[0];
    EXPECT_EQ(rows.size(), 6u);  // no Param4 row
    EXPECT_EQ(rows[4].value, u32("wStart"));
    // Once connected, a new class connects again.
    xKLPW_SetZarvoClass(&p.instance, "wNext");
    EXPECT_EQ(p.host.connectLists.size(), 2u);
    EXPECT_FALSE(p.client().blankBackground);
    int painted = p.host.invalidates;
    EXPECT_TRUE(xZARVO_printToStdout(&p.instance, "hello"));
    EXPECT_STREQ(static_cast<tPluginData*>(p.instance.pdata)->message, "hello");
    EXPECT_EQ(p.host.invalidates, painted + 1);
}

TEST(PluginKeys, HookOffersKeysToTheFocusedWindow)
{
    Plugin p;
    // The hooks are in place straight after initialisation, before any instance exists.
    ASSERT_NE(p.host.keyHook, nullptr);
    ASSERT_NE(p.host.cbtHook, nullptr);
    EXPECT_EQ(PLGkeyMessage(), FakeKeyMessage);
    p.create({});
    // Put in place before show, so that it is the procedure the plug-in replaces and later passes
    // messages on to.
    p.host.procs[5] = &fakeBrowserProc;
    p.show(5);
    tPluginClient& c = p.client();
    // The target's handle travels as the pointer's own value; it is not the address of a variable.
    PLGcommProc(c.inst, PLGctlKeyTarget, reinterpret_cast<void*>(std::uintptr_t(FakeKeyTarget)), 0, &c, 0, nullptr,
                0);
    struct Case {
        const char* what;
        std::vector<int> down;
        std::uintptr_t key;
        std::intptr_t lParam;
        bool keysOff;
        bool offered;  // the key went to the web client, not the browser
        std::uint32_t code;
        bool character;
    };
    // In the down lists 17 is Ctrl and 18 is Alt. Bit 24 of lParam marks an extended key, which is
    // all that tells the keypad's Enter from the main one, and bit 31 marks a key going up. The
    // arrow's code is its virtual key plus 100: 37 becomes 137.
    const Case cases[] = {
        {"Tab with keys off", {}, 9, 0, true, false, 0, false},
        {"Alt+F stays the browser's", {18}, 'F', 0, false, false, 0, false},
        {"Ctrl+Alt+Q is AltGr: a character", {17, 18}, 'Q', 0, false, true, 'q', true},
        {"a letter", {}, 'A', 0, false, true, 'a', true},
        {"main Enter", {}, 13, 0, false, true, VCHenter, false},
        {"keypad Enter", {}, 13, 1 << 24, false, true, VCHkeypadEnter, false},
        {"Escape", {}, 27, 0, false, true, VCHescape, false},
        {"an arrow: its virtual key", {}, 37, 0, false, true, 137, false},
        {"a key going up", {}, 'A', std::intptr_t(0x80000000u), false, false, 0, false},
    };
    for (const auto& k : cases) {
        p.host.keysDown = k.down;
        p.host.keyTargetGot.clear();
        p.host.keyTargetGotChar.clear();
        int nexts = p.host.nextHookCalls;
        if (k.keysOff)
            PLGcommProc(c.inst, PLGctlKeysOff, &c, 0, &c, 0, nullptr, 0);
        std::intptr_t answer = PLGkeyboardHook(0, k.key, k.lParam);
        // Switched back before the checks: the setting is not tied to an instance, and a failing
        // ASSERT leaves the test at once, which would carry it over into later tests.
        if (k.keysOff)
            PLGcommProc(c.inst, PLGctlKeysOff, nullptr, 0, &c, 0, nullptr, 0);
        // A key goes exactly one way: either the hook answers 1 and keeps it from the next hook,
        // or it answers 0 and the next hook is called once.
        EXPECT_EQ(answer, k.offered ? 1 : 0) << k.what;
        EXPECT_EQ(p.host.nextHookCalls, nexts + (k.offered ? 0 : 1)) << k.what;
        if (k.offered) {
            ASSERT_EQ(p.host.keyTargetGot.size(), 1u) << k.what;
            EXPECT_EQ(p.host.keyTargetGot[0].second, k.code) << k.what;
            EXPECT_EQ(p.host.keyTargetGotChar[0], k.character) << k.what;
        } else {
            EXPECT_TRUE(p.host.keyTargetGot.empty()) << k.what;
        }
    }
    // A key the web client refuses goes on to the browser.
    p.host.keysDown.clear();
    // For the key target, 1 means the key was not used; the hook then answers 0 although the key
    // was offered.
    p.host.keyTargetAnswer = 1;
    EXPECT_EQ(PLGkeyboardHook(0, 'A', 0), 0);
    // While the plug-in's message box is up its windows are made without the other hooks.
    int nexts = p.host.nextHookCalls;
    gSetInMessageBox(1);
    EXPECT_EQ(PLGcbtHook(os::BPcbtCreateWindow, 0, 0), 0);
    EXPECT_EQ(p.host.nextHookCalls, nexts);
    gSetInMessageBox(0);
    PLGcbtHook(os::BPcbtCreateWindow, 0, 0);
    EXPECT_EQ(p.host.nextHookCalls, nexts + 1);
}

TEST(PluginKeys, WindowProcedure)
{
    Plugin p;
    p.create({});
    p.host.procs[5] = &fakeBrowserProc;
    p.show(5);
    tPluginClient& c = p.client();
    EXPECT_EQ(PLGwindowProc(5, os::msg::eraseBkgnd, 0, 0), 1);
    PLGwindowProc(5, os::msg::paint, 0, 0);
    EXPECT_TRUE(p.host.filledWhite);
    EXPECT_EQ(PLGwindowProc(5, os::msg::setCursor, 0, 0), 1);
    EXPECT_EQ(p.host.classCursorValue, 32512);
    // Focus changes reach the key target.
    c.keyTarget = FakeKeyTarget;
    PLGwindowProc(5, os::msg::setFocus, 0, 0);
    EXPECT_EQ(p.host.lastFocusChange, 1u);
    PLGwindowProc(5, os::msg::killFocus, 0, 0);
    EXPECT_EQ(p.host.lastFocusChange, 0u);
    // The size the web client asked for holds against the browser.
    std::int32_t rect[4] = {0, 0, 99, 49};
    PLGcommProc(c.inst, PLGctlResize, rect, 16, &c, 0, nullptr, 0);
    os::BPwindowPos pos;
    pos.width = 300, pos.height = 200;
    // The position is edited in place through the address in lParam: the browser proposes 300 by
    // 200 and finds 100 by 50 afterwards.
    PLGwindowProc(5, os::msg::windowPosChanging, 0, reinterpret_cast<std::intptr_t>(&pos));
    EXPECT_EQ(pos.width, 100);
    EXPECT_EQ(pos.height, 50);
    // In silent mode the browser's size stands, even though the web client's earlier request is
    // still on record.
    c.silent = true;
    pos.width = 300;
    PLGwindowProc(5, os::msg::windowPosChanging, 0, reinterpret_cast<std::intptr_t>(&pos));
    EXPECT_EQ(pos.width, 300);
    // Silent: a click reaches the host's procedure first, as a plain button press.
    p.host.browserProcGot.clear();
    // Two entries are expected for one click: the press handed over first, then the message itself
    // passed on.
    PLGwindowProc(5, os::msg::rButtonDown, 0, 0);
    EXPECT_EQ(p.host.browserProcGot, (std::vector<std::uint32_t>{os::msg::rButtonDown, os::msg::rButtonDown}));
    p.host.browserProcGot.clear();
    // The host hears of the key through PLGmsgHostKey in place of the key-up message.
    EXPECT_EQ(PLGwindowProc(5, os::msg::keyUp, 'A', 0), 0);
    EXPECT_EQ(p.host.browserProcGot, (std::vector<std::uint32_t>{PLGmsgHostKey}));
    // The key message: a hook key record is answered through its handled field.
    tHookKey rec;
    rec.code = 'x';
    rec.isChar = 1;
    // wParam carries the record's address, and the outcome comes back in the record, not as the
    // procedure's result.
    PLGwindowProc(5, FakeKeyMessage, reinterpret_cast<std::uintptr_t>(&rec), 0);
    EXPECT_EQ(rec.handled, 1u);
}
