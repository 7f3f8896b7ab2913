// The check box of window classes: the click that toggles it and writes its variable, the double
// click, the box without a data name, its value property, its default picture, the plain box it
// draws, and the data-entry state that enables it.
#include <gtest/gtest.h>

#include <cstring>

#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/attributes.h"
#include "fields/checkbox.h"
#include "fields/tests/fixture.h"
#include "platform/gdicolours.h"
#include "platform/shell.h"

namespace {

class CheckBoxes : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        window = openWindow(qrect{10, 10, 409, 309});
    }
    void TearDown() override
    {
        Fields::TearDown();
        DMstop();
        CTXdeleteMain();
    }
    fldcheckbound* make(const FVALREF& ref, const char* label = "Gift wrap", int32_t mode = 0)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = ++numbers;
        rec.rect = qrect{20, 20 * numbers, 139, 20 * numbers + 17};
        rec.insertAfter = window->lastChild;
        auto* c = new fldcheckbound(&rec, 0, mode);
        c->updateFlags |= FLDuClassField;
        c->setDefaults();
        c->createWindow(rec);
        FLDsetText(c, STRtagOs, label, int32_t(std::strlen(label)), false);
        c->measureText();
        c->setDataRef(ref);
        return c;
    }
    static int32_t valueOf(const FVALREF& ref) { return fldtest::valueOf(ref); }
    static void setValue(const FVALREF& ref, int32_t n) { fldtest::setValue(ref, n); }
    static void mouse(fldbasic* f, uint32_t message, int32_t x = 5, int32_t y = 5)
    {
        qkey none;
        f->mouseEvent(FLDgetHwnd(f), message, none, qpoint{x, y}, true);
    }
    int clicks() const
    {
        int n = 0;
        for (const fldtest::Seen& s : seen)
            n += s.code == FLDevClick;
        return n;
    }
    fldtest::RecWindow* window = nullptr;
    int numbers = 0;
    FVALREF wrap{REFkindHash, 1};
};

TEST_F(CheckBoxes, AClickInsideTogglesWritesTheVariableAndIsReportedOnce)
{
    setValue(wrap, 0);
    fldcheckbound* c = make(wrap);
    EXPECT_FALSE(c->isTicked());
    // The method already reads the new value.
    int32_t seenByMethod = -1;
    method = [&](evtmessage&) { seenByMethod = valueOf(wrap); };
    mouse(c, FLDmLeftDown);
    mouse(c, FLDmLeftUp);
    EXPECT_TRUE(c->isTicked());
    EXPECT_EQ(valueOf(wrap), 1);
    EXPECT_EQ(seenByMethod, 1);
    EXPECT_EQ(clicks(), 1);
    // Released outside: nothing toggles, nothing is written or reported.
    mouse(c, FLDmLeftDown);
    mouse(c, FLDmMouseMove, 300, 5);
    mouse(c, FLDmLeftUp, 300, 5);
    EXPECT_TRUE(c->isTicked());
    EXPECT_EQ(clicks(), 1);
    // And a second click inside clears it.
    mouse(c, FLDmLeftDown);
    mouse(c, FLDmLeftUp);
    EXPECT_FALSE(c->isTicked());
    EXPECT_EQ(valueOf(wrap), 0);
    EXPECT_EQ(clicks(), 2);
}

TEST_F(CheckBoxes, ADoubleClickTogglesOncePerPressAndCarriesItsMessage)
{
    setValue(wrap, 0);
    fldcheckbound* c = make(wrap);
    mouse(c, FLDmLeftDown);
    mouse(c, FLDmLeftUp);
    mouse(c, FLDmLeftDouble);
    mouse(c, FLDmLeftUp);
    EXPECT_FALSE(c->isTicked());
    EXPECT_EQ(valueOf(wrap), 0);
    EXPECT_EQ(clicks(), 2);
    // The click made from the second press says it was a double click; a plain one does not.
    qkey none;
    c->doubleClicked = true;
    fldevent* twice = c->makeEvent(FLDevClick, none);
    c->doubleClicked = false;
    fldevent* once = c->makeEvent(FLDevClick, none);
    EXPECT_EQ(twice->message, uint32_t(FLDmLeftDouble));
    EXPECT_EQ(once->message, 0u);
    delete twice;
    delete once;
}

TEST_F(CheckBoxes, ABoxWithoutADataNameTogglesAndWritesNothing)
{
    setValue(wrap, 7);
    fldcheckbound* c = make(FVALREF{});
    mouse(c, FLDmLeftDown);
    mouse(c, FLDmLeftUp);
    EXPECT_TRUE(c->isTicked());
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(valueOf(wrap), 7);
}

TEST_F(CheckBoxes, ItShowsItsVariableAndItsValuePropertyTicksIt)
{
    struct Case {
        int32_t variable;
        bool ticked;
    } shown[] = {{0, false}, {1, true}, {5, true}, {-1, true}};
    fldcheckbound* c = make(wrap);
    for (const Case& s : shown) {
        setValue(wrap, s.variable);
        c->refreshData(true);
        EXPECT_EQ(c->isTicked(), s.ticked) << s.variable;
    }
    // Property 500: any number but 0 ticks, 0 clears; the variable is left as it is.
    setValue(wrap, 0);
    c->refreshData(true);
    for (auto [given, ticked] : {std::pair{7, true}, std::pair{0, false}, std::pair{-2, true}}) {
        fldval v, done;
        v.setLong(given);
        ASSERT_TRUE(FLDattribute(c, 500, FLDopAssign, &v, done));
        EXPECT_EQ(c->isTicked(), ticked) << given;
        fldval read;
        ASSERT_TRUE(FLDattribute(c, 500, FLDopGet, nullptr, read));
        EXPECT_EQ(read.getBool() == fvbYes, ticked) << given;
    }
    EXPECT_EQ(valueOf(wrap), 0);
}

TEST_F(CheckBoxes, TheDefaultPictureFollowsTheShellAndIsTheCheckBoxsOwn)
{
    EXPECT_EQ(CHECKdefaultPicture(false), 200);
    EXPECT_EQ(CHECKdefaultPicture(true), 206);
    fldcheckbound* c = make(wrap);
    fldval icon;
    ASSERT_TRUE(FLDattribute(c, 250, FLDopGet, nullptr, icon));
    EXPECT_EQ(icon.getLong(), CHECKdefaultPicture(APPisNewShell()));
    // A picture of its own is kept.
    c->setIconId(201);
    EXPECT_EQ(c->getIconId(), 201);
}

TEST_F(CheckBoxes, ThePlainBoxShowsItsTickAndTheLabelFollowsIt)
{
    fldcheckbound* c = make(wrap);
    os::Win win = FLDgetHwnd(c);
    auto paintAndRead = [&](int32_t x, int32_t y) {
        os::Dc* dc = WNDstartDraw(win);
        qrect r{0, 0, 119, 17};
        FLDtextSpec spec = c->textSpec;
        c->drawIcon(dc, r, false, spec);
        uint32_t pixel = GDIgetPixel(dc, x, y) & 0xFFFFFF;
        WNDendDraw(win, dc);
        EXPECT_EQ(r.left, CHECKboxSize + CHECKlabelGap);
        return pixel;
    };
    const uint32_t window = GDIgetRealColor(0x80000005u) & 0xFFFFFF, tick = GDIgetRealColor(0x80000008u) & 0xFFFFFF;
    // The box is centred in the 18-pixel field: rows 2 to 14; the tick crosses column 7 at row 10.
    EXPECT_EQ(paintAndRead(7, 10), window);
    c->setTicked(true);
    EXPECT_EQ(paintAndRead(7, 10), tick);
    EXPECT_EQ(paintAndRead(10, 4), window);  // the inside stays clear beyond the tick
}

TEST_F(CheckBoxes, TheDataEntryStateEnablesIt)
{
    fldcheckbound* c = make(wrap);
    struct Case {
        int32_t state;
        bool ownDisabled, disabled;
    } cases[] = {{0, false, true}, {1, false, false}, {2, false, false}, {1, true, true}};
    for (const Case& k : cases) {
        c->settingFlags = uint8_t(k.ownDisabled ? c->settingFlags | FLDtOwnDisabled : c->settingFlags & ~FLDtOwnDisabled);
        c->applyEntryState(k.state);
        EXPECT_EQ(FLDisDisabled(c), k.disabled) << k.state << " " << k.ownDisabled;
    }
    // Disabled, a click writes nothing.
    setValue(wrap, 0);
    c->applyEntryState(0);
    mouse(c, FLDmLeftDown);
    mouse(c, FLDmLeftUp);
    EXPECT_EQ(valueOf(wrap), 0);
    EXPECT_EQ(clicks(), 0);
}

}  // namespace
