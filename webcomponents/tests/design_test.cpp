// What the components do differently in design mode, where the host field says it is designed:
// properties that cannot be assigned, the mouse left alone, the sample content and the sample fade.
#include "webcomponents/tests/hostfixture.h"

namespace {

using webtest::WebHost;

class Design : public WebHost {
protected:
    // A field of the library, constructed again after its field turned to design mode.
    extcompfld* designed(const char* name, qrect r = qrect{0, 0, 119, 79})
    {
        extcomplib* lib = load(name);
        extcompfld* f = place(lib, r);
        EXPECT_TRUE(f->instance) << name;
        f->stateFlags |= FLDsDesign;
        send(f, eECOmessDestruct);
        f->instance->send(eECOmessConstruct, 0, 0);
        return f;
    }
};

TEST_F(Design, PropertiesThatActAtRunTimeCannotBeAssigned)
{
    EXPECT_EQ(canAssign(designed("progress"), 8), 0);   // $sendcarryon
    EXPECT_EQ(canAssign(designed("clickmap"), 1), 0);   // $designmode
}

TEST_F(Design, TheClickmapStartsInItsEditingModeAndTheSliderIgnoresTheMouse)
{
    EXPECT_EQ(get(designed("clickmap"), 1).second, 1);
    extcompfld* s = designed("slider");
    assign(s, 6, 0);
    send(s, 513, 0, intptr_t(100 | 40 << 16));
    EXPECT_EQ(get(s, 3).second, 5);
    EXPECT_FALSE(WNDhasCapture(s->fieldWindow, 1));
    EXPECT_TRUE(events.empty());
}

TEST_F(Design, TheSidebarShowsItsSampleOfThreeGroups)
{
    extcompfld* f = designed("sidebar");
    fldval got;
    bool gotValue = false;
    f->instance->send(eECOmessMethodCall, 0, 0, {{1, new fldval}}, &got, &gotValue);
    bool ok = false;
    EXPECT_EQ(got.getLongConv(ok), 2);  // group 1's first icon
    assign(f, 9, 3);
    fldval again;
    f->instance->send(eECOmessMethodCall, 0, 0, {{1, new fldval}}, &again, &gotValue);
    EXPECT_EQ(again.getLongConv(ok), 10);  // group 3 starts at line 9
}

TEST_F(Design, TheCrossdissolveShowsItsFillColourAndASampleFadeWithoutEvent)
{
    extcompfld* f = designed("crossdissolve", qrect{0, 0, 59, 39});
    assign(f, 4, 0x00FF00);
    assign(f, 10, 0);
    assign(f, 11, 1);
    WNDinvalidateRect(f->fieldWindow, nullptr);
    EXPECT_EQ(pixel(f->fieldWindow, 30, 20), 0x00FF00u);
    assign(f, 6, 0x0000FF);  // $designfade
    assign(f, 1, 25);        // a sample fade in the design fade colour
    EXPECT_TRUE(events.empty());
}

}  // namespace
