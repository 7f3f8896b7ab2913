// The popup menu field over a menu layer of the test's own: a click opens the menu unless a popup
// of a popup menu field closed within the double-click time, Alt and the mnemonic open it, the
// chosen line's event runs, and a window-class popup menu names its instance after the class.
#include <gtest/gtest.h>

#include <string>

#include "core/keys.h"
#include "core/queue.h"
#include "core/ticks.h"
#include "fields/fldnums.h"
#include "fields/popupmenu.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "os/display.h"

namespace {

// An event that counts its runs.
struct Chosen : qevent {
    int* runs;
    explicit Chosen(int* counter) : qevent(8), runs(counter) {}
    void run() override
    {
        ++*runs;
        dispose();
    }
};

class PopupMenuField : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 409, 309});
        saved = FLDserviceTable();
        FLDservices s = saved;
        s.popupMenuText = [this](int16_t, int32_t, bool) { return title; };
        s.trackPopupMenu = [this](int16_t, int32_t, int32_t, int32_t, int32_t) -> qevent* {
            ++opened;
            return choose ? new Chosen(&runs) : nullptr;
        };
        s.releasePopupMenu = [](int16_t& menu) { menu = 0; };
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

    fldtest::RecWindow* window = nullptr;
    FLDservices saved;
    std::string title = "&File";
    std::string askedInstance;
    bool choose = false;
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

}  // namespace
