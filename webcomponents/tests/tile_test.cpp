// The tile component: without an icon it fills its rectangle with the back colour only, and its
// properties and answers reach the host as the loader and the field read them.
#include "webcomponents/tests/hostfixture.h"

namespace {

using webtest::memoryCanvas;
using webtest::WebHost;

// Packed, so the flag byte is followed directly by left with no padding; the component receives
// this record's address as the message's last parameter.
struct drawRecord {
    void* dc;
    uint8_t flag;
    int32_t left, top, right, bottom;
} __attribute__((packed));

class Tile : public WebHost {
protected:
    void SetUp() override
    {
        WebHost::SetUp();
        lib = load("tile");
        field = place(lib, qrect{0, 0, 79, 39});
        ASSERT_TRUE(field->instance);
    }
    extcomplib* lib = nullptr;
    extcompfld* field = nullptr;
};

TEST_F(Tile, WithoutAUsableIconTheRectangleIsFilledWithTheBackColour)
{
    assign(field, 2, 0x00FF00);
    for (int32_t icon : {0, 987654}) {
        assign(field, 1, icon);
        memoryCanvas canvas(30, 30);
        // The right and bottom edges are inclusive: 5 to 19 by 5 to 14 fills 15 x 10 pixels, so
        // column 20, row 15 and column 4 must keep the canvas white.
        drawRecord record{canvas.dc, 0, 5, 5, 19, 14};
        EXPECT_EQ(send(field, eECOmessDrawToDC, 0, reinterpret_cast<intptr_t>(&record)), 1);
        EXPECT_EQ(canvas.at(5, 5), 0x00FF00u) << icon;
        EXPECT_EQ(canvas.at(19, 14), 0x00FF00u) << icon;
        EXPECT_EQ(canvas.at(20, 14), 0xFFFFFFu) << icon;
        EXPECT_EQ(canvas.at(19, 15), 0xFFFFFFu) << icon;
        EXPECT_EQ(canvas.at(4, 5), 0xFFFFFFu) << icon;
    }
}

TEST_F(Tile, PropertiesReadBackAndEveryIdIsAnswered)
{
    // Read before any assignment, so this is the initial colour; the cast is needed because the
    // value has its top bit set and comes back as a negative int32_t.
    EXPECT_EQ(get(field, 2).second, int32_t(0x80000033));
    EXPECT_EQ(assign(field, 1, 1650), 1);
    EXPECT_EQ(get(field, 1).second, 1650);
    EXPECT_EQ(assign(field, 5, 3), 1);
    EXPECT_FALSE(get(field, 5).first);
    EXPECT_EQ(canAssign(field, 5), 1);
    EXPECT_EQ(send(field, eECOmessConnect), 0x1001);
    EXPECT_EQ(send(field, eECOmessIsOpaque), 1);
    EXPECT_EQ(send(field, 20), 1);
    extcompentry* e = lib->firstEntry;
    EXPECT_EQ(itemText(*lib, e->first[EXTmemberProperties]), "$iconid:Icon id to be drawn");
}

TEST_F(Tile, ABackgroundObjectIsNotRedrawnByAnAssignment)
{
    // Clears pending updates, so the one seen next can only come from the assignment.
    validate(field->fieldWindow);
    assign(field, 2, 0x0000FF);
    EXPECT_TRUE(hasUpdate(field->fieldWindow));
    send(field, eECOmessDestruct);
    // Constructs the component again on the same field, now with 0x8000 as the first parameter.
    field->instance->send(eECOmessConstruct, 0x8000, 0);
    validate(field->fieldWindow);
    // The parent window is cleared and checked too, so a redraw passed on to it would also fail
    // the test.
    validate(window->fieldWindow);
    assign(field, 2, 0x00FF00);
    EXPECT_FALSE(hasUpdate(field->fieldWindow));
    EXPECT_FALSE(hasUpdate(window->fieldWindow));
}

}  // namespace
