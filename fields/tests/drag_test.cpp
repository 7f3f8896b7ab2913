// Drag and drop: starting after a move, the drop test, ending with either button, the drag image
// text, and files and data dropped from other programs.
#include "fields/drag.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ticks.h"
#include "fields/tests/fixture.h"
#include "os/clock.h"
#include "os/drop.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/wndcursor.h"
#include "platform/wndtheme.h"
#include "rows/qlist.h"

using fldtest::Fields;
using fldtest::RecField;

namespace {

// A field that starts a drag only after the mouse has moved.
RecField* onlyAfterMoving(RecField* f)
{
    // The hook answers 0 to a single question, whether the drag may start at once, and gives
    // nullopt for every other message. A press alone therefore starts nothing, and each test has
    // to send a move before it looks for a drag.
    f->dragMode = 1;
    f->hook = [](uint32_t message, uintptr_t wp, intptr_t) -> std::optional<intptr_t> {
        if (message == FLDmDragDrop && wp == FLDdragStartNow)
            return 0;
        return std::nullopt;
    };
    return f;
}

// Sends one mouse message to f's dragDrop, with x and y counted from f's own top left corner.
// Tests name the field the mouse is over, even while another window holds the capture.
void mouse(fldbasic* f, uint32_t message, int x, int y)
{
    // The capture window, if there is one, takes the message, so the point must be mapped into it.
    // If a field at 10,10 holds the capture, the point 20,10 of a field at 10,100 in the same
    // window becomes 20,100.
    os::Win w = WNDgetCapture(1) ? WNDgetCapture(1) : FLDgetHwnd(f);
    qpoint p{x, y};
    WNDmapWindowPoint(FLDgetHwnd(f), w, &p);
    f->dragDrop(w, message, 0, os::makeLong(p.x, p.y), 0);
}

int count(const std::vector<int32_t>& v, int32_t code) { return int(std::count(v.begin(), v.end(), code)); }

}  // namespace

TEST_F(Fields, ADragStartsOnlyAfterMovingMoreThanThreePixels)
{
    auto* w = openWindow();
    RecField* source = onlyAfterMoving(addField(w, 1, qrect{10, 10, 109, 29}));
    mouse(source, FLDmLeftDown, 10, 10);
    // Exactly three pixels on both axes, 10 to 13 and 10 to 7, which is still a click.
    mouse(source, FLDmMouseMove, 13, 7);
    EXPECT_EQ(FLDglobals().drag, nullptr);
    mouse(source, FLDmLeftUp, 13, 7);
    EXPECT_EQ(FLDglobals().drag, nullptr);
    EXPECT_EQ(count(codes(), FLDevDragStart), 0);

    // A new press measures from its own point. The move to 14 is four pixels on one axis, and that
    // is enough even though the other axis has not changed.
    mouse(source, FLDmLeftDown, 10, 10);
    mouse(source, FLDmMouseMove, 14, 10);
    ASSERT_NE(FLDglobals().drag, nullptr);
    EXPECT_EQ(count(codes(), FLDevDragStart), 1);
    EXPECT_EQ(FLDglobals().drag->source, source);
    mouse(source, FLDmLeftUp, 14, 10);
    EXPECT_EQ(FLDglobals().drag, nullptr);
}

TEST_F(Fields, DroppingSendsTheDropEventsOnlyForTheLeftButton)
{
    // Both endings must clear the drag and send evDragEnded once; the drop query and the drop
    // itself belong to the left button's release alone.
    for (uint32_t ending : {FLDmLeftUp, FLDmRightDown}) {
        SCOPED_TRACE(ending);
        // The recorded events pile up, so without this the second round would also count those of
        // the first.
        seen.clear();
        auto* w = openWindow();
        RecField* source = onlyAfterMoving(addField(w, 1, qrect{10, 10, 109, 29}, FLDkindList));
        RecField* target = addField(w, 2, qrect{10, 100, 109, 129});
        target->dropOptions = 0x0004;  // lists
        mouse(source, FLDmLeftDown, 10, 10);
        // Ten pixels down passes the threshold and starts the drag. The target is only found by
        // the later move over it, which is why two moves are needed before the release.
        mouse(source, FLDmMouseMove, 10, 20);
        ASSERT_NE(FLDglobals().drag, nullptr);
        mouse(target, FLDmMouseMove, 20, 10);  // over the target
        EXPECT_EQ(FLDglobals().drag->target, target);
        mouse(target, ending, 20, 10);
        EXPECT_EQ(FLDglobals().drag, nullptr);
        bool left = ending == FLDmLeftUp;
        EXPECT_EQ(count(codes(), FLDevDropQuery), left ? 1 : 0);
        EXPECT_EQ(count(codes(), FLDevDrop), left ? 1 : 0);
        EXPECT_EQ(count(codes(), FLDevDragEnded), 1);
        // The next round opens its own window and fields, so this round's windows and the global
        // drag state have to go first.
        windows.clear();
        FLDresetGlobals();
    }
}

TEST_F(Fields, TheCursorShowsWhetherTheFieldUnderTheDragTakesTheDrop)
{
    auto* w = openWindow();
    RecField* source = onlyAfterMoving(addField(w, 1, qrect{10, 10, 109, 29}, FLDkindList));
    RecField* target = addField(w, 2, qrect{10, 100, 109, 129});
    target->dropOptions = 0x0004;  // lists
    // Gives the cursor a known type before the drag, so that the check after the release can tell
    // a restored cursor from a default one.
    WNDsetCursorType(WNDcursorText);
    // The cursor lock (held while a window edge is dragged) does not keep the drag's cursors away.
    WNDsetCursorLock(true);
    mouse(source, FLDmLeftDown, 10, 10);
    mouse(source, FLDmMouseMove, 10, 20);
    ASSERT_NE(FLDglobals().drag, nullptr);
    mouse(source, FLDmMouseMove, 10, 22);
    EXPECT_EQ(WNDgetCursorType(), FLDnoDropCursor);  // over the source, which takes nothing
    mouse(target, FLDmMouseMove, 20, 10);
    EXPECT_EQ(WNDgetCursorType(), FLDdragCursor);
    mouse(source, FLDmMouseMove, 30, 12);
    EXPECT_EQ(WNDgetCursorType(), FLDnoDropCursor);
    mouse(source, FLDmLeftUp, 30, 12);
    EXPECT_EQ(FLDglobals().drag, nullptr);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorText) << "the cursor from before the drag";
    EXPECT_TRUE(WNDcursorLocked());
    // The lock is not tied to this test's window, so it is taken off here rather than left on for
    // later tests.
    WNDsetCursorLock(false);
}

// Asks the drop test directly with a record filled in by hand; no mouse message or running drag is
// involved.
TEST_F(Fields, DropOptionsChooseTheSourceKinds)
{
    auto* w = openWindow();
    RecField* target = addField(w, 9, qrect{10, 100, 109, 129});
    target->dropOptions = 0x0004;
    struct Case {
        int32_t sourceKind;
        bool accepted;
    };
    const Case cases[] = {{FLDkindList, true},   {FLDkindIconArray, true},  {FLDkindHeadedList, true},
                          {FLDkindEntry, false}, {FLDkindMultiLine, false}, {FLDkindPushButton, false}};
    for (const Case& c : cases) {
        RecField* source = addField(w, 1, qrect{10, 10, 109, 29}, c.sourceKind);
        FLDdragRecord record;
        record.source = source;
        // The record names its source twice, by pointer and by serial number, and both must agree
        // with the live field.
        record.sourceSerial = source->serialNumber;
        EXPECT_EQ(FLDcanDrop(target, FLDgetHwnd(target), record, qkey{}, true), c.accepted) << c.sourceKind;
        // Each round's source makes way for the next, which takes the same number and the same
        // place in the window.
        delete source;
    }
    // Any source with bit 0x4000; none without options; none while the target takes no input.
    RecField* entry = addField(w, 1, qrect{10, 10, 109, 29}, FLDkindEntry);
    FLDdragRecord record;
    record.source = entry;
    record.sourceSerial = entry->serialNumber;
    target->dropOptions = 0x4000;
    EXPECT_TRUE(FLDcanDrop(target, 0, record, qkey{}, true));
    target->dropOptions = 0;
    EXPECT_FALSE(FLDcanDrop(target, 0, record, qkey{}, true));
    // The accepting bit is set again first, so that the refusal below can only come from the
    // disabled target.
    target->dropOptions = 0x4000;
    FLDenable(target, false);
    EXPECT_FALSE(FLDcanDrop(target, 0, record, qkey{}, true));
}

TEST_F(Fields, DragImageTextIsCutAtEightyCharacters)
{
    EXPECT_EQ(FLDdragImageText(std::string(100, 'x')), std::string(80, 'x') + "...");
    EXPECT_EQ(FLDdragImageText(std::string(80, 'y')), std::string(80, 'y'));
    EXPECT_EQ(FLDdragImageText(""), "");
    fldbasic f;
    FLDdragRecord r;
    EXPECT_FALSE(FLDmakeDragImage(&f, 0, r, ""));  // no icon, no text: no image
    EXPECT_TRUE(FLDmakeDragImage(&f, 0, r, std::string(100, 'z')));
    // 80 characters kept of the 100, plus the three dots.
    EXPECT_EQ(r.imageText.size(), 83u);
}

TEST_F(Fields, DroppedFilesAndDataArriveAsATwoColumnList)
{
    auto* w = openWindow();
    RecField* f = addField(w, 1, qrect{10, 10, 109, 29});
    struct Got {
        int32_t kind = 0;
        std::vector<std::pair<std::string, std::string>> rows;
    } got;
    // Picks the drag type and the drag value out of the drop event by parameter kind, not by
    // position, and copies the list into plain strings while the event is being handled.
    method = [&](evtmessage& m) {
        if (m.code != FLDevDrop)
            return;
        for (int i = 1; i < m.paramCount; ++i) {
            if (m.paramKind[i] == FLDparDragType)
                got.kind = m.params[i]->getLong();
            if (m.paramKind[i] == FLDparDragValue) {
                qlist* list = m.params[i]->getList(false, true, false);
                // A failed ASSERT returns from this lambda only. The test itself goes on and then
                // fails on the missing rows.
                ASSERT_NE(list, nullptr);
                // List rows and columns count from 1, the cells array from 0.
                for (int32_t r = 1; r <= list->rowCount(); ++r) {
                    std::string cells[2];
                    for (int c = 1; c <= 2; ++c) {
                        fldval v;
                        list->getColVal(r, c, 127, 0, v);
                        str255 text;
                        v.getChar(text);
                        cells[c - 1].assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
                    }
                    got.rows.emplace_back(cells[0], cells[1]);
                }
            }
        }
    };
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };

    // Files: pairs of names until an empty name; a last name without its zero byte still counts,
    // and nothing is read past the block.
    FLDdropRecord files;
    // The explicit length keeps the zero bytes inside the string, where a plain literal would stop
    // after a.txt. The name after the empty one must not become a third row.
    files.names = bytes(std::string("a.txt\0b.txt\0\0ignored\0", 22));
    // Three bytes only, so B ends with the block and has no zero byte after it.
    files.otherNames = bytes(std::string("A\0B", 3));
    EXPECT_EQ(FLDdropData(f, FLDgetHwnd(f), FLDmDropFiles, 2, &files), 1);
    EXPECT_EQ(got.kind, FLDdragKindFiles);
    ASSERT_EQ(got.rows.size(), 2u);
    EXPECT_EQ(got.rows[0].first, "a.txt");
    EXPECT_EQ(got.rows[1].first, "b.txt");

    // Data: one row per block, the text up to its first zero byte.
    got = Got{};
    FLDdropRecord data;
    data.blocks.push_back(bytes(std::string("name\0rest", 9)));
    data.blocks.push_back(bytes("no zero byte"));
    EXPECT_EQ(FLDdropData(f, FLDgetHwnd(f), FLDmDropData, 2, &data), 1);
    EXPECT_EQ(got.kind, FLDdragKindData);
    ASSERT_EQ(got.rows.size(), 2u);
    EXPECT_EQ(got.rows[0].first, "name");
    EXPECT_EQ(got.rows[1].first, "no zero byte");

    // From another program through the window layer: the field's window takes files and text at
    // its place on the screen, and they arrive as the same lists.
    ASSERT_TRUE(f->isClassField());
    FLDtakeOutsideDrops(f, true);
    const os::Win fw = FLDgetHwnd(f);
    // The drop targets are looked up by screen position, so the point inside the field is
    // converted first.
    const os::Point middle = os::winClientToScreen(fw, os::Point{20, 8});
    EXPECT_EQ(os::dropTarget(middle), fw);
    EXPECT_EQ(os::dropTextTarget(middle), fw);
    got = Got{};
    EXPECT_TRUE(WNDdropFiles(fw, qpoint{20, 8}, {"/home/ann/notes.txt", "/home/ann/plan"}));
    EXPECT_EQ(got.kind, FLDdragKindFiles);
    ASSERT_EQ(got.rows.size(), 2u);
    // For files dropped through the window layer, the second column holds the extension without
    // its dot, and stays empty for a name that has none.
    EXPECT_EQ(got.rows[0], std::make_pair(std::string("/home/ann/notes.txt"), std::string("txt")));
    EXPECT_EQ(got.rows[1], std::make_pair(std::string("/home/ann/plan"), std::string()));
    got = Got{};
    EXPECT_TRUE(WNDdropText(fw, "dropped text"));
    EXPECT_EQ(got.kind, FLDdragKindData);
    EXPECT_EQ(got.rows.size(), 1u);
    // In design the field takes nothing from outside.
    f->stateFlags |= FLDsDesign;
    // The call still asks for drops to be taken; it is the design flag that makes the field refuse
    // them, and the call has to be repeated for the flag to count.
    FLDtakeOutsideDrops(f, true);
    EXPECT_NE(os::dropTarget(middle), fw);
    got = Got{};
    EXPECT_FALSE(WNDdropText(fw, "dropped text"));
    EXPECT_TRUE(got.rows.empty());
    // Design mode is switched off again, so the next refusal rests on the class field flag alone.
    f->stateFlags &= uint8_t(~FLDsDesign);

    // Not a class field: nothing is delivered.
    f->updateFlags &= uint8_t(~FLDuClassField);
    got = Got{};
    // The same record was accepted above with a result of 1, so only the cleared flag can explain
    // the 0.
    EXPECT_EQ(FLDdropData(f, FLDgetHwnd(f), FLDmDropFiles, 2, &files), 0);
    EXPECT_TRUE(got.rows.empty());
}

TEST_F(Fields, TheDropFeedbackFrameComesAndGoes)
{
    auto* w = openWindow();
    RecField* source = onlyAfterMoving(addField(w, 1, qrect{10, 10, 109, 29}, FLDkindList));
    RecField* target = addField(w, 2, qrect{10, 100, 109, 129});
    target->dropOptions = 0x0004;
    // Reads one pixel of the target's window and keeps only the 24 colour bits, so that the
    // inverted value can be compared exactly.
    auto pixel = [&](int x, int y) {
        os::Win tw = FLDgetHwnd(target);
        os::Dc* dc = WNDstartDraw(tw);
        uint32_t p = GDIgetPixel(dc, x, y) & 0xFFFFFF;
        WNDendDraw(tw, dc);
        return p;
    };
    // Sampled before the drag starts, since these are the colours the frame must invert and later
    // give back.
    uint32_t corner = pixel(0, 0), inside = pixel(20, 10);
    mouse(source, FLDmLeftDown, 10, 10);
    mouse(source, FLDmMouseMove, 10, 20);
    mouse(target, FLDmMouseMove, 20, 10);
    ASSERT_EQ(FLDglobals().drag->target, target);
    // The frame inverts what lies under it: a white corner, FFFFFF, would read 000000 here and
    // FFFFFF again once the frame has gone.
    EXPECT_EQ(pixel(0, 0), corner ^ 0xFFFFFF);  // the frame
    EXPECT_EQ(pixel(1, 1), pixel(0, 0));        // two pixels wide
    EXPECT_EQ(pixel(20, 10), inside);           // the inside untouched
    mouse(source, FLDmMouseMove, 20, 10);       // off the target: the frame goes
    EXPECT_EQ(pixel(0, 0), corner);
    mouse(source, FLDmLeftUp, 20, 10);
}

TEST_F(Fields, ADragRestingNearAnEdgeScrollsTheFieldUnderIt)
{
    auto* w = openWindow();
    RecField* source = onlyAfterMoving(addField(w, 1, qrect{10, 10, 109, 29}, FLDkindList));
    // Built by hand because the field needs a vertical scroll bar style in its creation record.
    FLDCREATE rec;
    rec.initFromParent(w, nullptr);
    rec.rect = qrect{150, 10, 249, 109};
    rec.style |= os::ws::vScroll;
    auto* list = new RecField(&rec);
    list->updateFlags |= FLDuClassField;
    list->createWindow(rec);
    os::Win lw = FLDgetHwnd(list);
    os::ScrollInfo info;
    info.min = 0;
    info.max = 50;
    info.page = 10;
    // Position 5 lies away from both ends of the range, so a step either way can show.
    info.pos = 5;
    os::scrollSetInfo(lw, os::bar::vert, info, false);
    // With the test's clock, time stands still between moves until clockAdvance is called, which
    // makes the wait between two scroll steps exact.
    TIMEsetClock([] { return os::clockMs(); });  // ticks follow the test's clock
    mouse(source, FLDmLeftDown, 10, 10);
    mouse(source, FLDmMouseMove, 10, 20);
    ASSERT_NE(FLDglobals().drag, nullptr);
    // Every place is sent twice: the first move arrives there, the second finds the mouse at rest,
    // and resting is what scrolls.
    mouse(list, FLDmMouseMove, 40, 40);  // the middle: no scrolling
    mouse(list, FLDmMouseMove, 40, 40);
    EXPECT_EQ(os::scrollGetPos(lw, os::bar::vert), 5);
    mouse(list, FLDmMouseMove, 40, 95);  // within 8 pixels of the bottom edge
    mouse(list, FLDmMouseMove, 40, 95);  // resting there
    EXPECT_EQ(os::scrollGetPos(lw, os::bar::vert), 6);
    mouse(list, FLDmMouseMove, 40, 2);  // near the top edge
    mouse(list, FLDmMouseMove, 40, 2);
    EXPECT_EQ(os::scrollGetPos(lw, os::bar::vert), 6);  // not again within 6 ticks
    // Lets the wait since the last step run out. The next move at the same place then scrolls back
    // one line, from 6 to 5.
    os::clockAdvance(200);
    mouse(list, FLDmMouseMove, 40, 2);
    EXPECT_EQ(os::scrollGetPos(lw, os::bar::vert), 5);
    mouse(list, FLDmLeftUp, 40, 2);
    // Takes the test's clock away again, so that later tests do not read their ticks from it.
    TIMEsetClock({});
}

TEST_F(Fields, TheDragRangeLimitsWhereADropMayGo)
{
    auto* one = openWindow();
    auto* two = openWindow(qrect{320, 10, 619, 209});
    RecField* source = addField(one, 1, qrect{10, 10, 109, 29}, FLDkindList);
    RecField* sameWindow = addField(one, 2, qrect{10, 40, 109, 59});
    RecField* otherWindow = addField(two, 3, qrect{10, 40, 109, 59});
    // Both targets take lists, so in the cases below the options never decide, only the range.
    sameWindow->dropOptions = otherWindow->dropOptions = 0x0004;
    FLDdragRecord record;
    record.source = source;
    record.sourceSerial = source->serialNumber;
    struct Case {
        uint8_t range;
        bool inOtherWindow;
    };
    // 0 anywhere; 1 the same task (both windows run in the start-up task); 2 the same window.
    const Case cases[] = {{0, true}, {1, true}, {2, false}};
    for (const Case& c : cases) {
        // The range is changed on the source while the record stays as it was, so the drop test
        // must read it from the source field at each call.
        source->dragRange = c.range;
        EXPECT_TRUE(FLDcanDrop(sameWindow, 0, record, qkey{}, true)) << int(c.range);
        EXPECT_EQ(FLDcanDrop(otherWindow, 0, record, qkey{}, true), c.inOtherWindow) << int(c.range);
    }
}
