// The icon editor's canvas on a page view of its own: how mouse points map to image pixels, what
// the tools paint, undo, selections dragged and pasted, and the limits of the brush and the zoom.
#include <gtest/gtest.h>

#include "core/clipboard.h"
#include "ide/icons/iconcanvas.h"
#include "ide/icons/iconeditor.h"
#include "ide/idenums.h"
#include "platform/colpalette.h"
#include "ide/tests/dfmaintfixture.h"

namespace {

constexpr os::Pixel white = os::kWhitePixel;
// Pixels hold red above green above blue under an alpha byte, while picker colours hold red in the
// lowest byte. The picker value 0x0000FF therefore paints the pixel 0xFFFF0000, and black differs
// only by its alpha.
constexpr os::Pixel black = 0xFF000000;

// The tests call the canvas's mouse methods directly, with no window. View, picker and canvas are
// new for each test, but the brush and zoom behind ICEshared() are not members here, so a test
// that changes them sets them to 2 and 10 before it ends.
class IconCanvas : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }
    void SetUp() override
    {
        view.picture = std::make_shared<os::Surface>(ICFpageWidth, ICFpageHeight, 32, white);
        view.options.row16 = view.options.row32 = view.options.row48 = true;
        picker.colour = 0x000000;  // black
        canvas.setSizeClass(ICEsize16);
        canvas.tool = ICEtoolPencil;
    }
    // A click on image pixel (x, y) at the 16x16 scale.
    void clickPixel(int32_t x, int32_t y, bool ctrl = false)
    {
        // At 16x16 an image pixel covers 15 mouse units and the 7 aims at its middle: pixel 4
        // gives 4 * 15 + 7 = 67, and 67 / 15 is 4 again.
        canvas.mouseDown(x * 15 + 7, y * 15 + 7, ctrl);
        canvas.mouseUp(x * 15 + 7, y * 15 + 7);
    }
    void drag(os::Point from, os::Point to, bool ctrl = false)
    {
        // Press, one move and release. The canvas sees no points between the two ends, so a tool
        // that paints a path has to join them itself.
        canvas.mouseDown(from.x * 15 + 7, from.y * 15 + 7, ctrl);
        canvas.mouseMove(to.x * 15 + 7, to.y * 15 + 7);
        canvas.mouseUp(to.x * 15 + 7, to.y * 15 + 7);
    }
    int count(os::Pixel p) const
    {
        int n = 0;
        for (int32_t y = 0; y < canvas.height(); ++y)
            for (int32_t x = 0; x < canvas.width(); ++x)
                n += canvas.image->get(x, y) == p;
        return n;
    }
    iconpageview view;
    iconcolourpicker picker;
    // Built from view and picker, so it must stay declared after them: members are constructed in
    // declaration order.
    iconcanvas canvas{view, picker};
};

TEST_F(IconCanvas, PointsMapToPixelsOfEachSizeAndClampToTheEdges)
{
    // At 16x16, 14 is still pixel 0 and 15 is pixel 1. Points outside are clamped on each axis
    // separately, so (500, -40) becomes (15, 0).
    struct {
        int sizeClass;
        int32_t x, y;
        os::Point pixel;
    } cases[] = {
        {ICEsize16, 0, 0, {0, 0}},     {ICEsize16, 14, 15, {0, 1}},   {ICEsize16, 239, 239, {15, 15}},
        {ICEsize16, 500, -40, {15, 0}}, {ICEsize32, 8, 8, {0, 0}},     {ICEsize32, 7, 7, {0, 0}},
        {ICEsize32, 15, 22, {1, 2}},   {ICEsize32, 400, 400, {31, 31}}, {ICEsize48, 5, 239, {1, 47}},
        {ICEsize48, -1, 3, {0, 0}},
    };
    for (const auto& c : cases) {
        canvas.setSizeClass(c.sizeClass);
        const os::Point p = canvas.mapPoint(c.x, c.y);
        EXPECT_EQ(p.x, c.pixel.x) << "size " << c.sizeClass << " at " << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.pixel.y) << "size " << c.sizeClass << " at " << c.x << "," << c.y;
    }
    // The last case left the canvas at ICEsize48.
    EXPECT_EQ(canvas.width(), 48);
}

TEST_F(IconCanvas, BrushAndZoomStayWithinTheirLimits)
{
    // Values below, inside, on the edge of and above the ranges. The brush may be 0, the zoom may
    // not go below 1.
    for (int v : {-5, 0, 4, 10, 11, 99}) {
        ICEsetBrush(v);
        EXPECT_GE(ICEshared().brush, 0);
        EXPECT_LE(ICEshared().brush, 10);
        ICEsetZoom(v);
        EXPECT_GE(ICEshared().zoom, 1);
        EXPECT_LE(ICEshared().zoom, 10);
    }
    ICEsetBrush(2);
    ICEsetZoom(10);
}

TEST_F(IconCanvas, ThePencilPaintsIntoThePagesCellAndUndoTakesItBack)
{
    // Positions count from 1, so position 3 begins at (3 - 1) * 16 = 32.
    view.setPosition(3);
    canvas.setSizeClass(ICEsize16);
    clickPixel(4, 5);
    EXPECT_EQ(canvas.image->get(4, 5), black);
    EXPECT_TRUE(canvas.modified);
    // Position 3 of the 16x16 row starts at x 32 of the page.
    EXPECT_EQ(view.picture->get(32 + 4, 5), black);
    EXPECT_EQ(count(black), 1);
    // Undo has to restore both the canvas's image and the page picture, since the stroke was
    // written to both.
    canvas.undo();
    EXPECT_EQ(canvas.image->get(4, 5), white);
    EXPECT_EQ(view.picture->get(32 + 4, 5), white);
}

TEST_F(IconCanvas, ToolsPaintWhatTheySay)
{
    // Both ends of a drag are painted. From 0 to 5 is 6 pixels; from 2 to 5 is a 4x4 square, 16
    // filled, or 12 as an outline without its 2x2 inside.
    struct {
        int tool;
        os::Point from, to;
        int blackPixels;
        os::Point inside;  // a pixel that must be black (-1: none)
        os::Point outside;
    } cases[] = {
        {ICEtoolLine, {0, 0}, {5, 0}, 6, {5, 0}, {6, 0}},
        {ICEtoolRect, {2, 2}, {5, 5}, 12, {2, 5}, {3, 3}},
        {ICEtoolRectFilled, {2, 2}, {5, 5}, 16, {3, 3}, {6, 6}},
        {ICEtoolFreehand, {0, 0}, {0, 3}, 4, {0, 2}, {1, 1}},
    };
    for (const auto& c : cases) {
        // The cases share one canvas, so each begins on white for its count to hold.
        canvas.fill(true);
        canvas.tool = c.tool;
        drag(c.from, c.to);
        EXPECT_EQ(count(black), c.blackPixels) << "tool " << c.tool;
        EXPECT_EQ(canvas.image->get(c.inside.x, c.inside.y), black) << "tool " << c.tool;
        EXPECT_EQ(canvas.image->get(c.outside.x, c.outside.y), white) << "tool " << c.tool;
    }
}

TEST_F(IconCanvas, AShapeDrawnWhileTheMouseMovesLeavesNoTrace)
{
    canvas.tool = ICEtoolLine;
    canvas.mouseDown(7, 7, false);
    canvas.mouseMove(15 * 15 + 7, 7);          // a line across row 0
    // The preview of row 0 must be taken back before column 0 is drawn. If it stayed, 16 + 15 = 31
    // pixels would be black instead of 16.
    canvas.mouseMove(7, 15 * 15 + 7);          // then down column 0
    canvas.mouseUp(7, 15 * 15 + 7);
    EXPECT_EQ(count(black), 16);
    EXPECT_EQ(canvas.image->get(15, 0), white);
}

TEST_F(IconCanvas, FloodFillStopsAtOtherColoursAndTheEraserClearsASquare)
{
    canvas.tool = ICEtoolRect;
    // The outline is 8x8, which leaves 6x6 = 36 pixels inside for the flood.
    drag({0, 0}, {7, 7});
    picker.colour = 0x0000FF;  // red
    canvas.tool = ICEtoolFlood;
    clickPixel(3, 3);
    const os::Pixel red = 0xFFFF0000;
    EXPECT_EQ(count(red), 36);  // the inside of the outline
    EXPECT_EQ(canvas.image->get(10, 10), white);
    ICEsetBrush(4);
    canvas.tool = ICEtoolEraser;
    // Brush 4 clears a 4x4 square that lies wholly inside the red area: 36 - 16 = 20 remain.
    clickPixel(3, 3);
    EXPECT_EQ(count(red), 20);
    ICEsetBrush(2);
    canvas.tool = ICEtoolPick;
    // Pixel (0, 0) belongs to the black outline, so the pick replaces the red in the picker.
    clickPixel(0, 0);
    EXPECT_EQ(picker.colour, 0x000000u);
}

TEST_F(IconCanvas, DraggingASelectionLeavesWhiteOrWithCtrlACopy)
{
    canvas.fill(false);  // all black
    canvas.tool = ICEtoolSelect;
    drag({0, 0}, {1, 1});
    ASSERT_TRUE(canvas.hasSelection);
    // This drag starts inside the selection, so it moves the 2x2 block by (4, 4) instead of
    // selecting anew.
    drag({0, 0}, {4, 4});
    canvas.dropSelection();
    EXPECT_EQ(canvas.image->get(0, 0), white);
    EXPECT_EQ(canvas.image->get(4, 4), black);
    // The block lands black on black, so the only visible change is the 4 white pixels it left
    // behind.
    EXPECT_EQ(count(white), 4);

    canvas.fill(false);
    drag({0, 0}, {1, 1});
    drag({0, 0}, {4, 4}, true);
    // Goes through setTool, not the plain assignment to tool used elsewhere, because the merge is
    // part of that call.
    canvas.setTool(ICEtoolPencil);  // merges the selection
    EXPECT_EQ(count(white), 0);
    EXPECT_FALSE(canvas.hasSelection);
}

TEST_F(IconCanvas, PasteWithAnEmptyClipboardDoesNothingAndCopyPasteRoundTrips)
{
    handle none;
    CLIPput(CLIPtypeText, none, true);  // empties the clipboard
    // Gives the later copy one black pixel among its four, so the count after pasting can show a
    // shifted or doubled image.
    clickPixel(0, 0);
    canvas.modified = false;
    EXPECT_FALSE(canvas.paste(true, nullptr));
    EXPECT_FALSE(canvas.modified);
    EXPECT_FALSE(canvas.hasSelection);

    canvas.tool = ICEtoolSelect;
    drag({0, 0}, {1, 1});
    canvas.copy();
    canvas.fill(true);
    ASSERT_TRUE(canvas.paste(false, nullptr));
    // The right edge is exclusive: columns 0 and 1 give a width of 2.
    EXPECT_EQ(canvas.selection.right - canvas.selection.left, 2);
    canvas.dropSelection();
    EXPECT_EQ(canvas.image->get(0, 0), black);
    EXPECT_EQ(count(black), 1);
}

TEST_F(IconCanvas, TheStatusLineShowsIdsPointsAndTheSelectionsSize)
{
    EXPECT_EQ(canvas.statusText(0, {0, 0}, 7, 5001), ICEtextWith(ICEtxtStatusIds, {"7", "5001"}));
    // Image points count from 0 and are shown counting from 1, so (2, 3) reads 3, 4.
    EXPECT_EQ(canvas.statusText(1, {2, 3}, 7, 0), ICEtextWith(ICEtxtStatusPoint, {"3", "4"}));
    canvas.tool = ICEtoolSelect;
    drag({1, 1}, {4, 2});
    // The point comes first, then the size: columns 1 to 4 and rows 1 to 2 make 4 by 2.
    EXPECT_EQ(canvas.statusText(1, {4, 2}, 7, 0), ICEtextWith(ICEtxtStatusSelection, {"5", "3", "4", "2"}));
    EXPECT_EQ(canvas.statusText(2, {4, 2}, 7, 0), "") << "no icon at the position";
    EXPECT_EQ(canvas.statusText(2, {4, 2}, 7, 9), ICEtextWith(ICEtxtStatusPoint, {"5", "3"}));
}

TEST_F(IconCanvas, PicturePagesZoomInSteps)
{
    view.picture = std::make_shared<os::Surface>(100, 60, 32, white);
    view.options = ICEpageOptions{};
    view.options.picture = true;
    ICEsetZoom(10);
    canvas.setSizeClass(ICEsizePicture);
    EXPECT_EQ(canvas.width(), 100);
    canvas.tool = ICEtoolZoomOut;
    // Nine presses take the zoom from 10 to 1; the other three must leave it there.
    for (int i = 0; i < 12; ++i)
        canvas.mouseDown(0, 0, false);
    EXPECT_EQ(ICEshared().zoom, 1);
    EXPECT_EQ(canvas.cellWidth, 1);
    EXPECT_TRUE(canvas.key(17, true));
    EXPECT_EQ(ICEshared().zoom, 2);
    ICEsetZoom(10);
}

TEST_F(IconCanvas, TheColourGridsSpecialCellsFollowThePageOptions)
{
    ICEpageOptions plain, system, green;
    system.fixedColours = false;
    green.green = true;
    // Cells run 32 to a row and count from 1, so the palette index is (row - 1) * 32 + column - 1.
    // Only some cells of column 32 change with the options: under system colours row 6 is a
    // palette colour again, index 191.
    struct {
        const ICEpageOptions* options;
        int column, row;
        uint32_t colour;
        int caption;  // a text, or 0 for the colour's values
    } cases[] = {
        {&plain, 32, 1, COLpaletteColour(COLpalette(), 31), 0},
        {&system, 32, 1, 0x80000033, ICEtxtSystemColours},
        {&system, 32, 5, 0x80000008, ICEtxtSystemColours + 4},
        {&system, 31, 1, COLpaletteColour(COLpalette(), 30), 0},
        {&system, 32, 6, COLpaletteColour(COLpalette(), 32 * 5 + 31), 0},
        {&green, 32, 6, COLrgb(255, 255, 255), ICEtxtWhite},
        {&plain, 1, 2, COLpaletteColour(COLpalette(), 32), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iconcolourpicker::gridColour(c.column, c.row, *c.options), c.colour) << c.column << "," << c.row;
        // Red, green and blue are read from the low byte upwards.
        const uint32_t v = c.colour;
        const std::string expected = c.caption ? loadedText(c.caption)
                                               : ICEtextWith(ICEtxtColourValues, {std::to_string(v & 0xFF),
                                                                                  std::to_string((v >> 8) & 0xFF),
                                                                                  std::to_string((v >> 16) & 0xFF)});
        EXPECT_EQ(iconcolourpicker::caption(c.column, c.row, *c.options), expected) << c.column << "," << c.row;
    }
    // Column 3 of row 2 is index 32 + 2 = 34.
    picker.choose(3, 2, plain);
    EXPECT_EQ(picker.index, 34);
    EXPECT_EQ(picker.colour, COLpaletteColour(COLpalette(), 34));
    picker.choose(33, 1, plain);  // outside the grid: nothing changes
    EXPECT_EQ(picker.index, 34);
}

}  // namespace
