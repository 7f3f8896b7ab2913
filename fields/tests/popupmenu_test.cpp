// The popup menu field over a menu layer of the test's own: a click opens the menu unless a popup
// of a popup menu field closed within the double-click time, Alt and the mnemonic open it, the
// chosen line's event runs, and a window-class popup menu names its instance after the class.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/keys.h"
#include "core/queue.h"
#include "core/ticks.h"
#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "fields/popupmenu.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "os/display.h"
#include "platform/wndborder.h"
#include "values/fldval.h"

namespace {

// An event that counts its runs, made for the menu line of a command.
struct Chosen : qevent {
    int* runs;
    int32_t command;
    Chosen(int* counter, int32_t commandOfLine) : qevent(8), runs(counter), command(commandOfLine) {}
    void run() override
    {
        ++*runs;
        dispose();
    }
    int32_t commandId() const override { return command; }
};

// A window field that notes the messages it gets and answers the menu question as told.
class NotingWindow : public fldtest::RecWindow {
public:
    using RecWindow::RecWindow;
    std::vector<std::pair<uint32_t, uintptr_t>> messages;
    intptr_t setupAnswer = 1;
    int16_t supplies = 0;  // the menu it hands the field when asked (0: none)
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmMenuSetup || message == FLDmTip)
            messages.emplace_back(message, wp);
        if (message == FLDmMenuSetup) {
            if (supplies && lp)
                *reinterpret_cast<int16_t*>(lp) = supplies;
            return setupAnswer;
        }
        return RecWindow::eventProc(win, message, wp, lp, flag);
    }
};

class PopupMenuField : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openNotingWindow(qrect{10, 10, 409, 309});
        saved = FLDserviceTable();
        FLDservices s = saved;
        s.popupMenuText = [this](int16_t, int32_t command, bool ofCommand) {
            return ofCommand && command ? "line " + std::to_string(command) : title;
        };
        s.trackPopupMenu = [this](int16_t, int32_t, int32_t, int32_t, int32_t) -> qevent* {
            ++opened;
            return choose ? new Chosen(&runs, chosenCommand) : nullptr;
        };
        s.releasePopupMenu = [](int16_t& menu) { menu = 0; };
        s.popupMenuKey = [this](int16_t, const qkey& key) -> qevent* {
            return key.isCharacter() && key.getChar() == 'N' && key.isCtrl() ? new Chosen(&runs, 1) : nullptr;
        };
        s.openPopupMenu = [this](fldbasic*, const std::string& cls, const std::string& instance, int16_t& menu) {
            askedInstance = instance;
            if (cls != "mFile")
                return false;
            menu = 7;
            return true;
        };
        FLDsetServices(s);
    }
    void TearDown() override
    {
        FLDsetServices(saved);
        Fields::TearDown();
    }
    template <class F>
    F* make()
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 129, 31};
        auto* f = new F(&rec);
        f->setDefaults();
        f->createWindow(rec);
        f->menu = 7;
        return f;
    }
    static qkey altKey(char c) { return qkey::qkeyChar(uint8_t(c), false, true, false); }
    NotingWindow* openNotingWindow(qrect r)
    {
        FLDCREATE rec;
        rec.kind = FLDkindWindow;
        windows.push_back(std::make_unique<NotingWindow>(&rec));
        auto* w = static_cast<NotingWindow*>(windows.back().get());
        w->setDefaults();
        xwnd* o = XWNDcreateAt(new xwnd, w, &r, 0x100, 0);
        XWNDshow(o, 1);
        XWNDbringToFront(o, 1, 0);
        return w;
    }
    void click(fldpopmenu* p)
    {
        FLDsetPopupLastClosed(0);
        qkey none;
        p->mouseEvent(FLDgetHwnd(p), FLDmLeftDown, none, qpoint{5, 5}, true);
    }

    NotingWindow* window = nullptr;
    FLDservices saved;
    std::string title = "&File";
    std::string askedInstance;
    bool choose = false;
    int32_t chosenCommand = 0;
    int opened = 0, runs = 0;
};

TEST_F(PopupMenuField, AClickThatClosedAPopupDoesNotOpenItAgain)
{
    auto* p = make<fldpopmenu>();
    os::Win w = FLDgetHwnd(p);
    qkey none;
    FLDsetPopupLastClosed(0);
    ASSERT_GT(TIMEticks(), uint32_t(os::doubleClickTime()) * 60u / 1000u);
    p->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(p->popped);
    // The popup just closed: the click over the field was the one that closed it.
    FLDsetPopupLastClosed(TIMEticks());
    p->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    EXPECT_EQ(opened, 1);
    FLDsetPopupLastClosed(0);
    p->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    EXPECT_EQ(opened, 2);
}

TEST_F(PopupMenuField, AltAndTheMnemonicOpenTheMenu)
{
    auto* p = make<fldpopmenu>();
    os::Win w = FLDgetHwnd(p);
    struct Case {
        qkey key;
        int opens;
    } cases[] = {
        {altKey('f'), 1},
        {altKey('F'), 1},
        {qkey::qkeyChar('F', false, false, false), 0},
        {altKey('G'), 0},
    };
    for (const Case& c : cases) {
        opened = 0;
        p->keyEvent(w, FLDmKeyDown, c.key, true);
        EXPECT_EQ(opened, c.opens) << c.key.getChar() << " alt " << c.key.isAlt();
    }
    // A text without a mnemonic opens on no key.
    title = "File";
    opened = 0;
    p->keyEvent(w, FLDmKeyDown, altKey('F'), true);
    EXPECT_EQ(opened, 0);
}

TEST_F(PopupMenuField, TheChosenLinesEventRunsAndADisabledFieldStaysShut)
{
    auto* p = make<fldpopmenu>();
    os::Win w = FLDgetHwnd(p);
    qkey none;
    choose = true;
    FLDsetPopupLastClosed(0);
    p->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    EXPECT_EQ(runs, 1);
    FLDsetPopupLastClosed(0);
    p->stateFlags |= FLDsDisabled;
    p->mouseEvent(w, FLDmLeftDown, none, qpoint{5, 5}, true);
    EXPECT_EQ(opened, 1);
}

TEST_F(PopupMenuField, AWindowClassPopupNamesItsInstanceAfterTheClass)
{
    auto* p = make<fldwinpopmenu>();
    p->menu = 0;
    EXPECT_TRUE(p->setMenuName("mFile"));
    EXPECT_EQ(p->menu, 7);
    EXPECT_EQ(askedInstance, "mFile_5_" + std::to_string(p->serialNumber));
    // A class that is not a menu is refused; the menu the field had stays.
    EXPECT_FALSE(p->setMenuName("wOrders"));
    EXPECT_EQ(p->menu, 7);
    EXPECT_EQ(p->menuName(), "mFile");
}

TEST_F(PopupMenuField, TheParentIsAskedFirstAndTheWindowKeepsItsStatusTextMeanwhile)
{
    auto* p = make<fldpopmenu>();
    window->setupAnswer = 0;
    click(p);
    EXPECT_EQ(opened, 0);  // the parent said no
    ASSERT_EQ(window->messages.size(), 1u);
    EXPECT_EQ(window->messages[0], std::make_pair(FLDmMenuSetup, uintptr_t(p->number)));

    // A field without a menu opens the one its parent hands it.
    window->messages.clear();
    window->setupAnswer = 1;
    p->menu = 0;
    window->supplies = 9;
    click(p);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(p->menu, 9);
    const std::vector<std::pair<uint32_t, uintptr_t>> told = {
        {FLDmMenuSetup, uintptr_t(p->number)}, {FLDmTip, FLDtipKeep}, {FLDmTip, FLDtipRestore}};
    EXPECT_EQ(window->messages, told);
}

TEST_F(PopupMenuField, TheChoiceLookShowsTheLineLastChosen)
{
    auto* p = make<fldwinpopmenu>();
    p->menu = 0;
    WNDborderStruct border;
    WNDgetBorderSpec(p->fieldWindow, &border);
    border.kind = POPMchoiceBorder;
    WNDsetBorderSpec(p->fieldWindow, &border, 0);
    p->finishFromClass(RECREF{}, "mFile");
    ASSERT_TRUE(p->showsChoice);
    EXPECT_EQ(p->shownText(), "&File");  // nothing chosen yet: the title
    choose = true;
    chosenCommand = 3;
    click(p);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(p->shownText(), "line 3");

    // Without the choice look the title stays.
    auto* plain = make<fldpopmenu>();
    click(plain);
    EXPECT_EQ(plain->currentCommand, 0);
    EXPECT_EQ(plain->shownText(), "&File");
}

TEST_F(PopupMenuField, TheMenuNameIsACalculation)
{
    auto* p = make<fldwinpopmenu>();
    p->menu = 0;
    EXPECT_TRUE(p->setMenuName("['mFi']le"));
    EXPECT_EQ(p->menu, 7);
    EXPECT_EQ(askedInstance, "mFile_5_" + std::to_string(p->serialNumber));
    // The name reads back as written; one that does not read as a calculation changes nothing.
    fldval v, r;
    ASSERT_TRUE(FLDattribute(p, 444, FLDopGet, nullptr, r));
    str255 t;
    r.getChar(t);
    EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "['mFi']le");
    v.setCharData(STRtagOs, "[1+", 3, 0);
    ASSERT_TRUE(FLDattribute(p, 444, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbNo);
    EXPECT_EQ(p->menuName(), "['mFi']le");
    EXPECT_EQ(p->menu, 7);
}

TEST_F(PopupMenuField, TheBorderPropertyTakesKindsByConstantOrNumber)
{
    auto* p = make<fldwinpopmenu>();
    struct Case {
        int32_t given;
        bool constant;
        bool taken;
        int16_t kind;
        int32_t outer;
    } cases[] = {
        {1405, true, true, 4, 2},        // a sculpted kind gets edges of 2
        {1400, true, true, 255, 2},      // the system look
        {473 + 2, true, true, 2, 2},     // the older range
        {8, false, true, 8, 2},          // the kind itself
        {1421, false, false, 8, 2},      // beyond the range: the border stays
        {-1, false, false, 8, 2},
    };
    for (const Case& c : cases) {
        fldval v, r;
        if (c.constant)
            v.setConst(int16_t(c.given));
        else
            v.setLong(c.given);
        ASSERT_TRUE(FLDattribute(p, FLDpropBorder, FLDopAssign, &v, r));
        EXPECT_EQ(r.getBool() == fvbYes, c.taken) << c.given;
        WNDborderStruct b;
        WNDgetBorderSpec(p->fieldWindow, &b);
        EXPECT_EQ(b.kind, c.kind) << c.given;
        EXPECT_EQ(b.outer, c.outer) << c.given;
    }
    WNDborderStruct b;
    WNDgetBorderSpec(p->fieldWindow, &b);
    EXPECT_EQ(b.pen.colour, 0x80000034u);  // the choice look's shadow line
    fldval r;
    ASSERT_TRUE(FLDattribute(p, FLDpropBorder, FLDopGet, nullptr, r));
    EXPECT_EQ(r.type(), fftConstant);
    bool ok = false;
    EXPECT_EQ(r.getConst(FLDfirstBorderConstant, FLDlastBorderConstant, ok), 1409);  // kind 8
}

TEST_F(PopupMenuField, AShortcutOfTheMenuRunsItsLineAfterWhatWaits)
{
    auto* p = make<fldpopmenu>();
    os::Win w = FLDgetHwnd(p);
    EXPECT_TRUE(p->keyEvent(w, FLDmKeyDown, qkey::qkeyChar('N', false, false, true), true));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(runs, 0);  // queued, not run within the key
    EVTmainQueue()->process();
    EXPECT_EQ(runs, 1);
    // A key that is no shortcut goes on as any key would.
    p->keyEvent(w, FLDmKeyDown, qkey::qkeyChar('M', false, false, true), true);
    EVTmainQueue()->process();
    EXPECT_EQ(runs, 1);
}

TEST_F(PopupMenuField, TheWindowFindsThePopupMenuThatHasAShortcutOnlyWhileItCanTakeIt)
{
    auto* p = make<fldpopmenu>();
    const qkey ctrlN = qkey::qkeyChar(uint8_t('N'), false, false, true);
    const qkey ctrlM = qkey::qkeyChar(uint8_t('M'), false, false, true);
    struct Case {
        const char* what;
        bool disabled, hidden;
        int16_t menu;
        const qkey* key;
        bool found;
    };
    const Case cases[] = {
        {"a line's shortcut", false, false, 7, &ctrlN, true}, {"a key no line has", false, false, 7, &ctrlM, false},
        {"disabled", true, false, 7, &ctrlN, false},          {"hidden", false, true, 7, &ctrlN, false},
        {"without a menu", false, false, 0, &ctrlN, false},
    };
    for (const Case& c : cases) {
        FLDsetDisabled(p, c.disabled);
        FLDshowWindow(p, !c.hidden);
        p->menu = c.menu;
        EXPECT_EQ(window->handleShortcut(*c.key, true), c.found ? p : nullptr) << c.what;
    }
    // Asking runs nothing: the key's line runs when the field is given the key.
    EXPECT_EQ(runs, 0);
    p->menu = 7;
}

}  // namespace
