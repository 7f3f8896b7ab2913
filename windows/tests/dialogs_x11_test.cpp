// On a real display the prompt window and the message window are answered by a person: keys and
// clicks sent through the XTEST extension of a private X server type a value, press Return and
// click a button. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/dialogsource.h"
#include "core/dialogtemplate.h"
#include "core/locale.h"
#include "datafile/threadctx.h"
#include "fields/buttons.h"
#include "fields/checkbox.h"
#include "fields/entry.h"
#include "exec/context.h"
#include "fields/tests/fixture.h"
#include "os/display.h"
#include "os/surface.h"
#include "os/message.h"
#include "os/tests/xtestperson.h"
#include "os/tests/xvfb.h"
#include "os/timer.h"
#include "os/window.h"
#include "os/x11display.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/animdialog.h"
#include "windows/dialogfields.h"
#include "windows/prompt.h"
#include "windows/serversettings.h"

namespace {

xtest::PrivateXServer* server = nullptr;
std::string why;

constexpr uint32_t keyReturn = 0xFF0D;

class DialogsOnX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = xtest::startSuiteServer(why);
    }
    static void TearDownTestSuite()
    {
        xtest::stopSuiteServer(server);
    }
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "no private X server: " << why;
        std::string error;
        ASSERT_TRUE(os::x11Open(server->display().c_str(), error)) << error;
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
        person = std::make_unique<xtest::Person>(server->display());
        registerPerson();
        started = true;
    }
    void TearDown() override
    {
        if (!started)
            return;
        if (personWindow)
            os::winDestroy(personWindow);
        person.reset();
        XWNDcloseAll();
        XWNDfreePending();
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
        os::displayStop();
    }
    // What the person does once the window of that id shows on the X server: run from a timer inside
    // the window's modal loop.
    void whenShown(int32_t windowId, std::function<void(xwnd*)> act)
    {
        wanted = windowId;
        job = std::move(act);
        os::CreateInfo ci;
        ci.className = "zarvoDialogPerson";
        ci.style = os::ws::popup;
        personWindow = os::winCreate(ci);
        os::timerSet(personWindow, 1, 50);
    }
    static void registerPerson()
    {
        os::ClassInfo existing;
        if (os::classFind("zarvoDialogPerson", existing))
            return;
        os::ClassInfo info;
        info.name = "zarvoDialogPerson";
        info.proc = [](os::Win w, uint32_t id, uintptr_t wp, intptr_t lp) -> intptr_t {
            if (id == os::msg::timer) {
                xwnd* o = XWNDfindById(wanted);
                // The program's windows lie in the frame, which is the window on the X server.
                if (o && o->window && os::winIsVisible(o->window) && os::x11WindowOf(APPshell().frame)) {
                    os::timerKill(w, 1);
                    os::x11RoundTrip();
                    if (job)
                        job(o);
                }
                return 0;
            }
            return os::winDefProc(w, id, wp, lp);
        };
        os::classRegister(info);
    }
    // With ZV_KEEP_SHOTS set, the window as shown, kept in that folder to be looked at.
    static void keepShot(xwnd* o, const std::string& file)
    {
        os::Win top = o->window;
        while (os::winParent(top))
            top = os::winParent(top);
        if (const char* keep = std::getenv("ZV_KEEP_SHOTS"))
            os::displaySavePng(top, os::Rect{}, std::string(keep) + "/" + file);
    }
    // The screen point in the middle of a field.
    static os::Point middle(fldbasic* f)
    {
        os::Rect r;
        os::winRect(f->fieldWindow, r);
        return os::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    static inline int32_t wanted = 0;
    static inline std::function<void(xwnd*)> job;
    std::unique_ptr<xtest::Person> person;
    os::Win personWindow = 0;
    bool started = false;
};

TEST_F(DialogsOnX11, APersonTypesIntoThePromptAndPressesReturn)
{
    MISCsetInteractive(-1);  // the X11 display: a person is there
    ASSERT_TRUE(MISCinteractive());
    whenShown(int32_t(MISCpromptWindowId), [this](xwnd* o) {
        keepShot(o, "prompt.png");
        for (uint32_t key : {uint32_t('a'), uint32_t('n'), uint32_t('n'), keyReturn})
            EXPECT_TRUE(person->press(key)) << key;
    });
    fldval answer;
    answer.setChar(str255("Bob", STRtagOs), 0);
    auto request = std::make_unique<MISCpromptRequest>();
    request->text = "Name?/New customer/0/20";
    request->value = &answer;
    request->flags = MISCflagUpper;
    uint8_t accepted = 9;
    request->accepted = &accepted;
    EXPECT_EQ(MISCrunPromptWindow(std::move(request)), 0);
    str255 out;
    answer.getChar(out);
    // The typed text replaced the selected first value, in upper case.
    EXPECT_STREQ(out.cstring(STRtagOs), "ANN");
    EXPECT_EQ(accepted, 1);
}

// What a box at the left of a check box or radio button shows: its light inside (the window
// colour), the shadow of its sunken edge, and the dark tick or dot of a checked one.
struct BoxPixels {
    int white = 0, shadow = 0, dark = 0;
};
BoxPixels boxOf(const os::Surface& top, os::Win topWin, fldbasic* f)
{
    os::Rect w, r;
    os::winRect(topWin, w);
    os::winRect(f->fieldWindow, r);
    const int32_t left = r.left - w.left, boxTop = r.top - w.top + (r.bottom - r.top - CHECKboxSize) / 2;
    BoxPixels p;
    for (int32_t y = boxTop; y < boxTop + CHECKboxSize; ++y)
        for (int32_t x = left; x < left + CHECKboxSize; ++x) {
            const uint32_t c = top.get(x, y) & 0xFFFFFF;
            if (c == 0xFFFFFF)
                ++p.white;
            else if (c == 0x808080)
                ++p.shadow;
            else if (c == 0x000000)
                ++p.dark;
        }
    return p;
}

TEST_F(DialogsOnX11, APersonClicksAButtonOfTheMessageWindow)
{
    whenShown(int32_t(MISCmessageWindowId), [this](xwnd* o) {
        keepShot(o, "message.png");
        EXPECT_TRUE(person->press(0xFF1B));  // Escape only beeps
        fldbasic* check = WNDfieldByNumber(o->rootField, MISCfieldCheck);
        fldbasic* second = WNDfieldByNumber(o->rootField, MISCfieldSecond);
        ASSERT_TRUE(check && second);
        // The notice's check box shows as a box: white inside a shadowed edge, not yet ticked.
        os::Win top = o->window;
        while (os::winParent(top))
            top = os::winParent(top);
        os::SurfaceRef shot = os::displayWindowSurface(top);
        ASSERT_TRUE(shot);
        const BoxPixels box = boxOf(*shot, top, check);
        EXPECT_GT(box.white, 40);
        EXPECT_GT(box.shadow, 8);
        EXPECT_EQ(box.dark, 0);
        os::Point p = middle(check);
        person->clickAt(int16_t(p.x), int16_t(p.y));
        p = middle(second);
        person->clickAt(int16_t(p.x), int16_t(p.y));
    });
    MISCmessageRequest request(str255("The class was changed elsewhere.", STRtagOs), MISCcheckLabelText);
    EXPECT_EQ(MISCrunModalWindow(request, nullptr), 2);
    EXPECT_EQ(request.checked, 1);
}


// The pixels of a field as its window shows them (the window's surface is what the X server gets).
struct FieldPixels {
    int dark = 0, light = 0, other = 0;
};
FieldPixels pixelsOf(const os::Surface& top, os::Win topWin, fldbasic* f, int32_t inset = 2)
{
    os::Rect w, r;
    os::winRect(topWin, w);
    os::winRect(f->fieldWindow, r);
    FieldPixels p;
    for (int32_t y = r.top - w.top + inset; y < r.bottom - w.top - inset; ++y)
        for (int32_t x = r.left - w.left + inset; x < r.right - w.left - inset; ++x) {
            const uint32_t c = top.get(x, y) & 0xFFFFFF;
            const int sum = int(c & 0xFF) + int((c >> 8) & 0xFF) + int(c >> 16);
            (sum < 200 ? p.dark : sum > 720 ? p.light : p.other)++;
        }
    return p;
}

// The shadow and dark rows of a sunken edge along a field's top: the count of pixels of the top
// row in the button shadow's grey and of the row under it darker still.
struct EdgePixels {
    int shadow = 0, dark = 0, width = 0;
};
EdgePixels topEdgeOf(const os::Surface& top, os::Win topWin, fldbasic* f)
{
    os::Rect w, r;
    os::winRect(topWin, w);
    os::winRect(f->fieldWindow, r);
    EdgePixels e;
    const int32_t y = r.top - w.top;
    for (int32_t x = r.left - w.left + 2; x < r.right - w.left - 2; ++x, ++e.width) {
        e.shadow += (top.get(x, y) & 0xFFFFFF) == 0x808080;
        const uint32_t below = top.get(x, y + 1) & 0xFFFFFF;
        e.dark += int(below & 0xFF) + int((below >> 8) & 0xFF) + int(below >> 16) < 3 * 0x80;
    }
    return e;
}

TEST_F(DialogsOnX11, TheAnimationDialogShowsItsDefinitionAndAPersonAcceptsIt)
{
    MISCsetInteractive(-1);
    FieldPixels name, period, icon, test;
    whenShown(int32_t(WINSTanimTemplate), [&](xwnd* o) {
        os::Win top = o->window;
        while (os::winParent(top))
            top = os::winParent(top);
        os::SurfaceRef shot = os::displayWindowSurface(top);
        ASSERT_TRUE(shot);
        if (const char* keep = std::getenv("ZV_KEEP_SHOTS"))
            os::displaySavePng(top, os::Rect{}, std::string(keep) + "/animdialog.png");
        name = pixelsOf(*shot, top, WNDfieldByNumber(o->rootField, WINSTanimName));
        period = pixelsOf(*shot, top, WNDfieldByNumber(o->rootField, WINSTanimN1));
        icon = pixelsOf(*shot, top, WNDfieldByNumber(o->rootField, WINSTanimFirstIcon), 0);
        test = pixelsOf(*shot, top, WNDfieldByNumber(o->rootField, WINSTanimTest), 0);
        // The period typed over, then OK.
        os::Point p = middle(WNDfieldByNumber(o->rootField, WINSTanimN1));
        person->clickAt(int16_t(p.x), int16_t(p.y));
        for (uint32_t key : {0xFF57u /* End */, 0xFF08u /* Backspace */, uint32_t('9')})
            EXPECT_TRUE(person->press(key)) << key;
        p = middle(WNDfieldByNumber(o->rootField, WNDitemDefaultButton));
        person->clickAt(int16_t(p.x), int16_t(p.y));
    });
    std::string text = "Mine/1,8;4;2;1";
    EXPECT_TRUE(WINSTeditAnimation(text, nullptr));
    EXPECT_EQ(text, "Mine/1,8;9;2;1");
    // The entries are white with their values in dark text; the icon has its frame (no icon
    // file here), the test button its raised edges.
    EXPECT_GT(name.light, name.dark);
    EXPECT_GT(name.dark, 10);
    EXPECT_GT(period.dark, 3);
    EXPECT_GT(icon.other + icon.dark, 40);
    EXPECT_GT(test.light, 40);
}


TEST_F(DialogsOnX11, TheServerSettingsWindowShowsItsSettingsAndCancelKeepsThem)
{
    MISCsetInteractive(-1);
    FieldPixels workers, level, check;
    std::vector<EdgePixels> edges;
    whenShown(int32_t(SRVSETtemplate), [&](xwnd* o) {
        os::Win top = o->window;
        while (os::winParent(top))
            top = os::winParent(top);
        os::SurfaceRef shot = os::displayWindowSurface(top);
        ASSERT_TRUE(shot);
        if (const char* keep = std::getenv("ZV_KEEP_SHOTS"))
            os::displaySavePng(top, os::Rect{}, std::string(keep) + "/serversettings.png");
        workers = pixelsOf(*shot, top, WNDfieldByNumber(o->rootField, SRVSETworkers));
        for (int32_t n : {SRVSETport, SRVSETworkers, SRVSETslice, SRVSETtextOption, SRVSETaddressOption, SRVSETlogMax})
            edges.push_back(topEdgeOf(*shot, top, WNDfieldByNumber(o->rootField, n)));
        level = pixelsOf(*shot, top, WNDfieldByNumber(o->rootField, SRVSETlogLevel));
        check = pixelsOf(*shot, top, WNDfieldByNumber(o->rootField, SRVSETlogOption), 0);
        // A person types a new number of workers, then presses Cancel.
        os::Point p = middle(WNDfieldByNumber(o->rootField, SRVSETworkers));
        person->clickAt(int16_t(p.x), int16_t(p.y));
        EXPECT_TRUE(person->press(uint32_t('7')));
        p = middle(WNDfieldByNumber(o->rootField, WNDitemCancelButton));
        person->clickAt(int16_t(p.x), int16_t(p.y));
    });
    EXPECT_EQ(SRVSETrun(), 0);
    EXPECT_EQ(SRVSETwindow(), nullptr);
    int32_t v = 0;
    EXPECT_EQ(CFGget(0, 1019, v, -1), -1);  // nothing stored
    // The entry shows its number, the drop list its level, the check box its box and caption.
    EXPECT_GT(workers.light, workers.dark);
    EXPECT_GT(workers.dark, 3);
    EXPECT_GT(level.dark, 10);
    EXPECT_GT(check.dark, 40);
    // Each entry lies in a sunken edge: grey over black along its top.
    ASSERT_EQ(edges.size(), 6u);
    for (const EdgePixels& e : edges) {
        EXPECT_EQ(e.shadow, e.width);
        EXPECT_EQ(e.dark, e.width);
    }
}

// A window of the program's own built from a template given in its text form: a check box, a
// group of two radio buttons and an entry, all of the template's own kinds.
constexpr int32_t optionsWindowId = 29901;
constexpr int32_t optCase = 21, optWords = 22, optAny = 23, optName = 24;
const char* const optionsTemplate = R"(dialog 1 style=0x80C00040 rect=0,0,260,150 font=8,"Sans" title="Options"
item tqfCheck id=21 style=0x50010000 rect=10,10,140,16 title="Match case"
item tqfRadio id=22 style=0x51010000 rect=10,32,140,16 title="Whole words"
item tqfRadio id=23 style=0x50010000 rect=10,52,140,16 title="Any text"
item tqfEdit id=24 style=0x50010000 rect=10,76,160,18
item tqfPush id=254 style=0x50010000 rect=10,110,60,18 title="OK"
end
)";

TEST_F(DialogsOnX11, TemplateBoxesDrawTheirBoxesTakeClicksAndTheEntryTakesTyping)
{
    std::vector<RESdialogSource> dialogs;
    std::vector<std::string> errors;
    ASSERT_TRUE(RESparseDialogs(optionsTemplate, "test", dialogs, errors)) << (errors.empty() ? "" : errors[0]);
    const std::vector<uint8_t> bytes = RESbuildDialog(dialogs.at(0));
    FLDCREATE rec;
    rec.kind = FLDkindWindow;
    auto* root = new fldDialogWindow(&rec);
    root->setDefaults();
    qrect place{40, 40, 339, 299};
    xwnd* o = XWNDcreateAt(new xwnd, root, &place, 0x100, 0);
    ASSERT_TRUE(o && o->window);
    o->id = optionsWindowId;
    RESreader reader;
    ASSERT_TRUE(RESopenMemory(reader, bytes.data(), bytes.size(), 0, 0, 0));
    EXPECT_EQ(WNDbuildFieldsFromTemplate(reader, root), 5);
    RESclose(reader);
    auto* box = dynamic_cast<fldcheck*>(WNDfieldByNumber(root, optCase));
    auto* words = FLDasRadio(WNDfieldByNumber(root, optWords));
    auto* any = FLDasRadio(WNDfieldByNumber(root, optAny));
    auto* name = dynamic_cast<flded*>(WNDfieldByNumber(root, optName));
    ASSERT_TRUE(box && words && any && name);
    EXPECT_TRUE(words->groupStart());
    EXPECT_FALSE(any->groupStart());

    struct Look {
        BoxPixels box, words, any;
        FieldPixels name;
    };
    Look before, after;
    auto look = [&](Look& l, const char* file) {
        os::Win top = o->window;
        while (os::winParent(top))
            top = os::winParent(top);
        os::SurfaceRef shot = os::displayWindowSurface(top);
        ASSERT_TRUE(shot);
        if (const char* keep = std::getenv("ZV_KEEP_SHOTS"))
            os::displaySavePng(top, os::Rect{}, std::string(keep) + "/" + file);
        l.box = boxOf(*shot, top, box);
        l.words = boxOf(*shot, top, words);
        l.any = boxOf(*shot, top, any);
        l.name = pixelsOf(*shot, top, name, 3);  // inside its sunken edge
    };
    bool done = false;
    int polls = 0;
    bool typed = false;
    whenShown(optionsWindowId, [&](xwnd*) {
        if (!typed) {
            look(before, "templateboxes-before.png");
            for (fldbasic* f : {static_cast<fldbasic*>(box), static_cast<fldbasic*>(any), static_cast<fldbasic*>(name)}) {
                os::Point p = middle(f);
                person->clickAt(int16_t(p.x), int16_t(p.y));
            }
            for (uint32_t key : {uint32_t('a'), uint32_t('b'), uint32_t('c')})
                EXPECT_TRUE(person->press(key)) << key;
            os::x11RoundTrip();
            typed = true;
        } else if ((box->isTicked() && any->isTicked() && name->str() == "abc") || ++polls > 400) {
            // The loop goes on until the input has come through (or a generous count of polls).
            look(after, "templateboxes-after.png");
            done = true;
            return;
        }
        os::timerSet(personWindow, 1, 25);
    });
    // The group's first radio starts checked: a click on the second must clear it.
    words->setTicked(true);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    auto dispatch = [](const os::Msg& m) { os::msgDispatch(m); };
    WNDmodalLoop(o->window, done, dispatch, dispatch);
    ASSERT_TRUE(done);

    // Before: each box is drawn, sunken and empty but the first radio's; the entry is white and
    // empty.
    for (const BoxPixels& b : {before.box, before.words, before.any}) {
        EXPECT_GT(b.white, 30);
        EXPECT_GT(b.shadow, 8);
    }
    EXPECT_EQ(before.box.dark, 0);
    EXPECT_GT(before.words.dark, 8);
    EXPECT_EQ(before.any.dark, 0);
    EXPECT_GT(before.name.light, 200);
    EXPECT_EQ(before.name.dark, 0);
    // After the clicks: the box is ticked, the clicked radio holds the dot and the first one lost
    // it; the typed letters stand in the entry.
    EXPECT_TRUE(box->isTicked());
    EXPECT_TRUE(any->isTicked());
    EXPECT_FALSE(words->isTicked());
    EXPECT_EQ(name->str(), "abc");
    EXPECT_GT(after.box.dark, 10);
    EXPECT_GT(after.any.dark, 8);
    EXPECT_EQ(after.words.dark, 0);
    EXPECT_GT(after.name.dark, 5);
}

}  // namespace
