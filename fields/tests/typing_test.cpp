// A whole program with a window of entry fields bound to the window's variables: its start-up
// task opens the window by a method, the fields show the values the window's construction gave,
// and a person types into them (through the display's lowest input level on the headless
// display, and through the XTEST extension of a private X server where one can be started). Each
// field's leaving method says what its variable holds then.
#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/services.h"
#include "datafile/threadctx.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "fields/entry.h"
#include "fields/names.h"
#include "fields/tests/fixture.h"
#include "fields/tests/program.h"
#include "libbuild/libsource.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/display.h"
#include "os/input.h"
#include "os/tests/xvfb.h"
#include "os/x11display.h"
#include "platform/services.h"
#include "platform/xwnd.h"

namespace {

namespace fs = std::filesystem;

class Typing : public ::testing::Test, public fldtest::Program {
protected:
    void start()
    {
        Program::start(ZV_FIELDS_TYPING, "typing");
        savedCore = SVCserviceTable();
        SVCservices core = savedCore;
        core.shell.beep = [this] { ++beeps; };
        SVCsetServices(core);
        // The start-up task makes its data file in the working folder.
        savedFolder = fs::current_path();
        fs::current_path(root);
        started = true;
    }
    void TearDown() override
    {
        if (!started)
            return;
        fs::current_path(savedFolder);
        stop();
        SVCsetServices(savedCore);
    }
    // The start-up task opens the windows; the person window's two entry fields.
    bool open()
    {
        libfile::start(library, true, 0, nullptr, 0);
        name = entryOf("eName");
        age = entryOf("eAge");
        return name && age;
    }
    bool loggedPart(const std::string& part) const
    {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // The entry field of that name in any open window.
    static flded* entryOf(const char* field)
    {
        for (xwnd* o = XWNDtopWindow(); o; o = o->next) {
            fldbasic* w = FLDisField(o->rootField) ? o->rootField : nullptr;
            for (fldbasic* f = w ? w->firstChild : nullptr; f; f = f->nextSibling)
                if (FLDgetName(w, f) == field)
                    return FLDasEntry(f);
        }
        return nullptr;
    }
    SVCservices savedCore;
    fs::path savedFolder;
    bool started = false;
    flded* name = nullptr;
    flded* age = nullptr;
    int beeps = 0;
};

using fldtest::Program;

// A press and release of the left button over a field, through the display's input.
void clickOn(fldbasic* f)
{
    qpoint p{5, 5};
    WNDmapWindowPoint(FLDgetHwnd(f), 0, &p);
    os::inputClick(os::Point{p.x, p.y});
    Program::pumpAWhile();
}

TEST_F(Typing, TypedValuesReachTheWindowsVariablesWhenTheFieldsAreLeft)
{
    start();
    ASSERT_TRUE(open());
    pumpAWhile();
    EXPECT_EQ(name->str(), "Ada");
    EXPECT_EQ(age->str(), "36");
    EXPECT_EQ(name->maxLength, 20);  // the variable's length
    EXPECT_EQ(age->maxLength, 30);   // any number
    // A field on a list's column is not held to the length a failed type lookup reports.
    flded* note = entryOf("eNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->str(), "a note of more than eleven characters");
    EXPECT_GT(note->maxLength, 11);
    // A person clicks into the name field, selects its text and types a new one.
    clickOn(name);
    ASSERT_EQ(FLDglobals().focus, name);

    os::inputKeyPress(os::vk::home);
    os::inputKey(os::vk::shift, true);
    os::inputKeyPress(os::vk::end);
    os::inputKey(os::vk::shift, false);
    pumpAWhile();
    for (char c : std::string("Bob"))
        os::inputChar(uint8_t(c));
    pumpAWhile();
    EXPECT_EQ(name->str(), "Bob");
    os::inputKeyPress(os::vk::tab);
    pumpAWhile();
    ASSERT_TRUE(within([&] { return logged("Name is now Bob"); }, 3000)) << (log.empty() ? "" : log.back());
    EXPECT_EQ(FLDglobals().focus, age);

    // Entering by Tab selects the whole value; a letter in a number field is refused.
    for (char c : std::string("4x2"))
        os::inputChar(uint8_t(c));
    pumpAWhile();
    EXPECT_EQ(age->str(), "42");
    EXPECT_EQ(beeps, 1);
    os::inputKeyPress(os::vk::tab);
    pumpAWhile();
    ASSERT_TRUE(within([&] { return logged("Age is now 42"); }, 3000)) << (log.empty() ? "" : log.back());

    // A button area of the class takes a click like a push button.
    fldbasic* area = nullptr;
    for (fldbasic* f = name->parent->firstChild; f; f = f->nextSibling)
        if (FLDgetName(name->parent, f) == "aPhoto")
            area = f;
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->kind, FLDkindButtonArea);
    clickOn(area);
    EXPECT_TRUE(within([&] { return logged("The photo area was clicked"); }, 3000)) << (log.empty() ? "" : log.back());
}

// Selects a field's whole text with the keys and types over it.
void retype(const std::string& text)
{
    os::inputKeyPress(os::vk::home);
    os::inputKey(os::vk::shift, true);
    os::inputKeyPress(os::vk::end);
    os::inputKey(os::vk::shift, false);
    Program::pumpAWhile();
    for (char c : text)
        os::inputChar(uint8_t(c));
    Program::pumpAWhile();
}

TEST_F(Typing, AValueTheDataFileMustHoldOrMustNotRepeatIsRefusedAndTheFocusStays)
{
    start();
    ASSERT_TRUE(open());
    pumpAWhile();
    flded* code = entryOf("eCode");
    flded* ref = entryOf("eRef");
    ASSERT_NE(code, nullptr);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(code->str(), "A1");
    EXPECT_EQ(ref->str(), "R1");

    clickOn(code);
    ASSERT_EQ(FLDglobals().focus, code);
    retype("Z9");
    EXPECT_EQ(code->str(), "Z9");
    log.clear();
    int reported = ERRreportCount();
    os::inputKeyPress(os::vk::tab);
    pumpAWhile();
    EXPECT_EQ(ERRreportCount(), reported + 1);  // the refusal's message
    EXPECT_FALSE(loggedPart("Code is now"));
    EXPECT_EQ(FLDglobals().focus, code);

    retype("B2");
    os::inputKeyPress(os::vk::tab);
    ASSERT_TRUE(within([&] { return logged("Code is now B2"); }, 3000)) << (log.empty() ? "" : log.back());
    ASSERT_EQ(FLDglobals().focus, ref);

    // The item now loaded is B2's; another item holds R1.
    retype("R1");
    log.clear();
    reported = ERRreportCount();
    os::inputKeyPress(os::vk::tab);
    pumpAWhile();
    EXPECT_EQ(ERRreportCount(), reported + 1);
    EXPECT_FALSE(loggedPart("Reference is now"));
    EXPECT_EQ(FLDglobals().focus, ref);
}

TEST_F(Typing, TheFindVariantLooksUpTheValueTypedInAnIndexedColumnsField)
{
    start();
    ASSERT_TRUE(open());
    pumpAWhile();
    flded* code = entryOf("eCode");
    flded* ref = entryOf("eRef");
    ASSERT_TRUE(code && ref);
    // The prompted find: the top window, the item window, enters data in the find variant.
    CMDhandler find = CMDhandlerOf(63);
    ASSERT_TRUE(find);
    for (const char* typed : {"B2", "Z9"}) {
        seqnrec line;
        RECREF root;
        ASSERT_EQ(find(line, root, *CTXmain()), 0);
        pumpAWhile();
        clickOn(code);
        ASSERT_EQ(FLDglobals().focus, code) << typed;
        retype(typed);
        log.clear();
        CTXmain()->record.flag = 2;
        os::inputKeyPress(os::vk::enter);
        ASSERT_TRUE(within([&] { return CTXmain()->record.flag != 2; }, 3000)) << typed;
        if (std::string(typed) == "B2") {
            // Found: the window shows the record found.
            EXPECT_EQ(CTXmain()->record.flag, 1);
            EXPECT_EQ(ref->str(), "R2");
        } else {
            // No item has the code: said, and the flag is clear.
            EXPECT_EQ(CTXmain()->record.flag, 0);
            EXPECT_TRUE(logged("The value is not in the data file"));
        }
    }
}

xtest::PrivateXServer* server = nullptr;
std::string why;

class TypingOnX11 : public Typing {
protected:
    static void SetUpTestSuite()
    {
        server = xtest::startSuiteServer(why);
    }
    static void TearDownTestSuite()
    {
        xtest::stopSuiteServer(server);
    }
    void TearDown() override
    {
        if (!server)
            return;
        if (peer)
            xcb_disconnect(peer);
        Typing::TearDown();
        os::displayStop();
    }
    // The key code that types a key symbol without modifiers (0 when none does).
    uint8_t keycodeOf(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(peer);
        uint8_t first = setup->min_keycode, count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        auto cookie = xcb_get_keyboard_mapping(peer, first, count);
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(peer, cookie, nullptr);
        if (!reply)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        uint8_t found = 0;
        for (int k = 0; k < count && !found; ++k)
            if (syms[k * reply->keysyms_per_keycode] == keysym)
                found = uint8_t(first + k);
        free(reply);
        return found;
    }
    void key(uint32_t keysym)
    {
        uint8_t code = keycodeOf(keysym);
        ASSERT_NE(code, 0) << keysym;
        xcb_test_fake_input(peer, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, rootWindow, 0, 0, 0);
        xcb_test_fake_input(peer, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, rootWindow, 0, 0, 0);
        xcb_flush(peer);
        os::x11RoundTrip();
        pumpAWhile();
    }
    xcb_connection_t* peer = nullptr;
    xcb_window_t rootWindow = 0;
};

TEST_F(TypingOnX11, KeysTypedOnARealDisplayReachTheVariables)
{
    if (!server)
        GTEST_SKIP() << "no private X server: " << why;
    std::string error;
    ASSERT_TRUE(os::x11Open(server->display().c_str(), error)) << error;
    start();
    peer = xcb_connect(server->display().c_str(), nullptr);
    rootWindow = xcb_setup_roots_iterator(xcb_get_setup(peer)).data->root;
    ASSERT_TRUE(open());
    ASSERT_TRUE(within([&] { return os::x11WindowOf(APPshell().frame) != 0; }, 3000));
    os::x11RoundTrip();
    pumpAWhile();
    EXPECT_EQ(name->str(), "Ada");
    qpoint p{5, 5};
    WNDmapWindowPoint(FLDgetHwnd(name), 0, &p);
    xcb_test_fake_input(peer, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootWindow, int16_t(p.x), int16_t(p.y), 0);
    xcb_test_fake_input(peer, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, rootWindow, 0, 0, 0);
    xcb_test_fake_input(peer, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, rootWindow, 0, 0, 0);
    xcb_flush(peer);
    ASSERT_TRUE(within([&] { return FLDglobals().focus == name; }, 3000));
    // Keys on the real keyboard: End, then two letters, then Tab.
    key(0xff57);  // End
    key('y');
    key('e');
    EXPECT_EQ(name->str(), "Adaye");
    key(0xff09);  // Tab
    ASSERT_TRUE(within([&] { return logged("Name is now Adaye"); }, 3000)) << (log.empty() ? "" : log.back());
}

}  // namespace
