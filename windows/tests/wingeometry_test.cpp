// The geometry items of open windows and their fields, the handle properties that give them, and
// the methods that show, minimise and maximise a window, on the headless display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/libsource.h"
#include "core/locale.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/params.h"
#include "notation/wndrectitem.h"
#include "os/window.h"
#include "platform/gdiscreen.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/winattrs.h"
#include "windows/winfields.h"
#include "windows/wingeometry.h"
#include "windows/winst.h"

namespace {

namespace fs = std::filesystem;

// These codes follow the last name of a request. After a single property the code is the second
// number, as in assign; after a handle property and a geometry name it is the third.
constexpr int codeAssign = 9, codeCanAssign = 10, codeItemRef = 13;

// Each test gets its own small library, built from class text, and one window opened from it.
// Geometry is then reached in two ways: ask, read and assign talk to a geometry item directly,
// while attribute starts from the window instance and names the handle property first. frameRect
// gives the frame's real place to compare both with.
class WindowGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main context, the data layer and the display start in this order, and TearDown stops
        // them in the reverse order once the windows and libraries that use them are closed.
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
        // Each side's margin is set to 0 and the returned value kept for TearDown to put back.
        // Tests that set no margin rely on the 0: they compare an item's values with the frame's
        // directly.
        for (int i = 1; i <= 4; ++i)
            margins[i] = GDIrestrictScreenRect(i, 0);
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process id keeps test processes that run at the same time out of each other's
        // folder; remove_all clears what an earlier process with the same id may have left.
        root = fs::path(t ? t : "/tmp") / ("wingeom-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before LSreadFolder reads it. The 20 on the field line is the left edge that
        // a later test expects of the field.
        std::ofstream(root / "src" / "wPlace.cls", std::ios::binary)
            << "class wPlace\nkind window\nproperty 401 20\nproperty 402 30\nproperty 403 200\nproperty 404 300\n"
               "field 0 eName 10 20 24 150\n";
        std::vector<LSclass> classes;
        LSerror error;
        // A failed ASSERT leaves SetUp and skips the test body, but gtest still runs TearDown.
        // That is why TearDown closes whatever is open and does not go through window or library,
        // which may still be null.
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "w.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "w.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        // The owner is set before the window opens, because WINSTopen and the later requests are
        // all handed this same context.
        ctx.owner = library;
        CLASSREF cls;
        int kind = 0;
        ASSERT_TRUE(CLASSREF::findByName(cls, str255("wPlace", STRtagInternal), library, false, &kind));
        ASSERT_EQ(WINSTopen(&ctx, WINSTcommandOpen, cls, str255("", STRtagInternal), WINSTposition{}, nullptr,
                            INSTnoParameters, window),
                  0);
        // A result of 0 is not enough: a window closed during its own construct also opens with 0
        // and leaves the pointer null.
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        XWNDcloseAll();
        // Closed window objects wait to be freed on a turn of the main loop. No loop runs here, so
        // they are freed by hand, before the instances and libraries go.
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        for (int i = 1; i <= 4; ++i)
            GDIrestrictScreenRect(i, margins[i]);
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }
    // A request of the item with an optional integer parameter.
    int ask(notationitem* item, int m1, int m2, fldval& result, const int32_t* value = nullptr)
    {
        // The parameter list holds a pointer to v, so both stay in this frame until callMethod has
        // returned. Without a value the list is null and the count says so.
        fldval v;
        fldval* values[1] = {&v};
        if (value)
            v.setLong(*value);
        notationparams params(nullptr, &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
        return item->callMethod(m1, m2, 0, params, result);
    }
    int32_t read(notationitem* item, int id)
    {
        fldval result;
        // A non-void function cannot use ASSERT, so a request that is not answered is reported
        // with its id and the conversion still runs.
        EXPECT_EQ(ask(item, id, 0, result), 1) << id;
        bool ok = false;
        return result.getLongConv(ok);
    }
    // An assignment's answer (0 or 1).
    int32_t assign(notationitem* item, int id, int32_t value)
    {
        fldval result;
        // The return of ask is not checked, because an item may leave an assignment to the common
        // handling. Only the answer in result counts.
        ask(item, id, codeAssign, result, &value);
        bool ok = false;
        return result.getLongConv(ok);
    }
    // A window instance attribute through the window layer's handler.
    bool attribute(int m1, int m2, int m3, fldval& result, const int32_t* value = nullptr)
    {
        fldval v;
        fldval* values[1] = {&v};
        if (value)
            v.setLong(*value);
        notationparams params(nullptr, &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
        // True means the handler took the request, not that it succeeded; success is in result. A
        // test that needs both must check both.
        return WINSTattribute(window->windowInstance(), nullptr, m1, m2, m3, params, result);
    }
    qrect frameRect()
    {
        // The rectangle is read afresh at each call and still includes the reserved margins, so
        // with a top margin of 5 an item's top of 40 is 45 here.
        qrect r;
        XWNDgetWindowRect(window->frame(), r);
        return r;
    }

    // Indexed by the side numbers 1 to 4; slot 0 is unused.
    int32_t margins[5] = {};
    fs::path root;
    tqappfile* library = nullptr;
    RECREF ctx;
    // Not owned. Once XWNDcloseAll and XWNDfreePending have run it must not be followed, even
    // inside a test.
    fldwininst* window = nullptr;
};

TEST_F(WindowGeometry, AWindowObjectItemAnswersItsPlaceLessTheReservedMargins)
{
    // Side 1 is taken off the top and side 3 off the left. The two margins differ, so an item that
    // swapped them would fail.
    GDIrestrictScreenRect(1, 12);
    GDIrestrictScreenRect(3, 7);
    // The caller owns the new item. A window object is given with a system window of 0; a field's
    // window is given the other way round, as a handle with a null object.
    std::unique_ptr<notationitem> item(NOTnewWndRectItem(ctx, 0, window->frame(), WINpropWindowObject));
    ASSERT_EQ(item->kind(), NOTkindWndRect);
    const qrect r = frameRect();
    EXPECT_EQ(read(item.get(), NOTidGeomTop), r.top - 12);
    EXPECT_EQ(read(item.get(), NOTidGeomLeft), r.left - 7);
    // An outer size is the plain difference of the edges, and the margins cancel out of it.
    EXPECT_EQ(read(item.get(), NOTidGeomHeight), r.bottom - r.top);
    EXPECT_EQ(read(item.get(), NOTidGeomWidth), r.right - r.left);
    // A top-level window has no client rectangle of its own here: zeros, one pixel wide and high.
    EXPECT_EQ(read(item.get(), NOTidGeomClientLeft), 0);
    EXPECT_EQ(read(item.get(), NOTidGeomClientTop), 0);
    EXPECT_EQ(read(item.get(), NOTidGeomClientWidth), 1);
    EXPECT_EQ(read(item.get(), NOTidGeomClientHeight), 1);
    for (int id : {NOTidGeomTop, NOTidGeomLeft, NOTidGeomHeight, NOTidGeomWidth}) {
        fldval can;
        // The returned 1 says only that the question was answered; whether the value can be
        // assigned is in can.
        ASSERT_EQ(ask(item.get(), id, codeCanAssign, can), 1);
        EXPECT_EQ(can.getLong(), 1) << id;
    }
    fldval can;
    ask(item.get(), NOTidGeomClientWidth, codeCanAssign, can);
    EXPECT_EQ(can.getLong(), 0);
}

TEST_F(WindowGeometry, AssigningMovesOrSizesOneEdgeAndKeepsTheRest)
{
    GDIrestrictScreenRect(1, 5);
    std::unique_ptr<notationitem> item(NOTnewWndRectItem(ctx, 0, window->frame(), WINpropWindowObject));
    const qrect before = frameRect();
    // The item's top excludes the margin, so 40 puts the frame at 40 + 5 = 45.
    EXPECT_EQ(assign(item.get(), NOTidGeomTop, 40), 1);
    qrect r = frameRect();
    EXPECT_EQ(r.top, 45);
    EXPECT_EQ(r.bottom - r.top, before.bottom - before.top);  // the height stays
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(read(item.get(), NOTidGeomTop), 40);

    // The bottom edge moves to 45 + 150 = 195.
    EXPECT_EQ(assign(item.get(), NOTidGeomHeight, 150), 1);
    r = frameRect();
    EXPECT_EQ(r.top, 45);  // the top stays
    EXPECT_EQ(read(item.get(), NOTidGeomHeight), 150);

    // The left margin is still 0, so the frame's left becomes 3 and, with the width of 222, its
    // right becomes 225.
    EXPECT_EQ(assign(item.get(), NOTidGeomLeft, 3), 1);
    EXPECT_EQ(assign(item.get(), NOTidGeomWidth, 222), 1);
    EXPECT_EQ(read(item.get(), NOTidGeomLeft), 3);
    EXPECT_EQ(read(item.get(), NOTidGeomWidth), 222);
    EXPECT_EQ(read(item.get(), NOTidGeomHeight), 150);

    // Sizes that leave nothing, and the client values, move nothing and answer 0.
    const qrect kept = frameRect();
    // All four cases are compared with the same rectangle, so a move made by one of them is not
    // hidden by the next.
    for (auto [id, value] : std::vector<std::pair<int, int32_t>>{{NOTidGeomHeight, 0},
                                                                  {NOTidGeomWidth, -4},
                                                                  {NOTidGeomClientWidth, 50},
                                                                  {NOTidGeomClientTop, 2}}) {
        EXPECT_EQ(assign(item.get(), id, value), 0) << id;
        const qrect now = frameRect();
        EXPECT_EQ(std::vector<int32_t>({now.left, now.top, now.right, now.bottom}),
                  std::vector<int32_t>({kept.left, kept.top, kept.right, kept.bottom}))
            << id;
    }
}

TEST_F(WindowGeometry, AFieldWindowItemAnswersItsPlaceInItsParentAndCannotBeAssigned)
{
    fldbasic* field = window->firstChild;
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->fieldWindow, 0u);
    std::unique_ptr<notationitem> item(NOTnewWndRectItem(ctx, field->fieldWindow, nullptr, WINpropFieldWindow));
    os::Rect inParent;
    // The expected place is relative to the parent window, not to the screen, and is taken before
    // the refused assignment so that the last read can show nothing moved.
    ASSERT_TRUE(os::winRectInParent(field->fieldWindow, inParent));
    EXPECT_EQ(read(item.get(), NOTidGeomTop), inParent.top);
    EXPECT_EQ(read(item.get(), NOTidGeomLeft), inParent.left);
    EXPECT_EQ(read(item.get(), NOTidGeomHeight), inParent.bottom - inParent.top);
    EXPECT_EQ(read(item.get(), NOTidGeomWidth), inParent.right - inParent.left);
    os::Rect client;
    ASSERT_TRUE(os::winClientRect(field->fieldWindow, client));
    EXPECT_EQ(read(item.get(), NOTidGeomClientWidth), client.right - client.left);
    EXPECT_EQ(read(item.get(), NOTidGeomClientHeight), client.bottom - client.top);

    fldval can;
    ASSERT_EQ(ask(item.get(), NOTidGeomTop, codeCanAssign, can), 1);
    EXPECT_EQ(can.getLong(), 0);
    EXPECT_EQ(assign(item.get(), NOTidGeomTop, 1), 0);  // left to the common handling
    EXPECT_EQ(read(item.get(), NOTidGeomTop), inParent.top);
}

TEST_F(WindowGeometry, AGoneWindowLeavesReadsToTheCommonHandling)
{
    std::unique_ptr<notationitem> item(NOTnewWndRectItem(ctx, 0, window->frame(), WINpropWindowObject));
    // The copy is made and compared while the window still exists. Both items then outlive the
    // window and are destroyed after it.
    std::unique_ptr<notationitem> copy(item->duplicate(nullptr));
    RECREF none;
    EXPECT_TRUE(copy->isSameItem(none, item.get()));
    XWNDcloseAll();
    XWNDfreePending();
    // The read falls through without touching the freed window (the sanitizer would tell).
    fldval result;
    notationparams params(nullptr, &ctx, nullptr, NOTnoParams);
    item->callMethod(NOTidGeomTop, 0, 0, params, result);
    // The type tells who answered: an integer would mean that the item still gave a top of its
    // own.
    EXPECT_NE(result.type(), fftInteger);
    EXPECT_EQ(assign(item.get(), NOTidGeomTop, 5), 0);
    fldval can;
    ask(item.get(), NOTidGeomTop, codeCanAssign, can);
    EXPECT_EQ(can.getLong(), 0);
}

TEST_F(WindowGeometry, TheHandlePropertiesGiveNumbersAndGeometryItems)
{
    // Each row has either a system window or a window object, never both, and the loop picks the
    // expected number by that: the handle itself, or the frame's serial.
    struct row {
        int id;
        os::Win system;
        xwnd* object;
    };
    for (const row& r : {row{WINpropClientWindow, FLDgetHwnd(window), nullptr},
                         row{WINpropFieldWindow, window->fieldWindow, nullptr},
                         row{WINpropWindowObject, 0, window->frame()}}) {
        fldval n;
        ASSERT_TRUE(attribute(r.id, 0, 0, n)) << r.id;
        EXPECT_EQ(n.getLong(), r.system ? int32_t(r.system) : int32_t(window->frame()->serial)) << r.id;
        EXPECT_NE(n.getLong(), 0) << r.id;
        fldval can;
        ASSERT_TRUE(attribute(r.id, codeCanAssign, 0, can));
        // Anything but yes is accepted, so a result left unset passes as well as a plain no.
        EXPECT_NE(can.getBool(), fvbYes);
        fldval ref;
        ASSERT_TRUE(attribute(r.id, codeItemRef, 0, ref)) << r.id;
        ASSERT_EQ(ref.type(), fftItemRef);
        // The item is used only while ref is in scope and is not deleted here. The cast proves
        // that the reference holds a geometry item and not some other kind.
        auto* item = dynamic_cast<wndrectitem*>(ref.getItemRef(false, true));
        ASSERT_NE(item, nullptr) << r.id;
        EXPECT_EQ(item->id(), r.id);
        EXPECT_EQ(item->systemWindow(), r.system);
        EXPECT_EQ(item->windowObject(), r.object);
    }
    // A name after the window object is its geometry item's: read and assign the window's top.
    fldval top;
    ASSERT_TRUE(attribute(WINpropWindowObject, NOTidGeomTop, 0, top));
    EXPECT_EQ(top.getLong(), frameRect().top);
    const int32_t v = 77;
    fldval done;
    // Here the code is the third number, since the geometry name takes the second place. The top
    // margin is 0, so 77 is also the frame's own top.
    ASSERT_TRUE(attribute(WINpropWindowObject, NOTidGeomTop, codeAssign, done, &v));
    EXPECT_EQ(done.getLong(), 1);
    EXPECT_EQ(frameRect().top, 77);
}

TEST_F(WindowGeometry, AFieldsHandlesLeadToItsOwnWindowsGeometry)
{
    fldbasic* field = window->firstChild;
    ASSERT_NE(field, nullptr);
    winfielditem item(field, nullptr, 0);
    notationparams params(nullptr, &ctx, nullptr, NOTnoParams);
    for (int id : {WINpropClientWindow, WINpropFieldWindow}) {
        fldval ref;
        ASSERT_EQ(item.callMethod(id, codeItemRef, 0, params, ref), 1) << id;
        auto* geometry = dynamic_cast<wndrectitem*>(ref.getItemRef(false, true));
        ASSERT_NE(geometry, nullptr) << id;
        EXPECT_EQ(geometry->systemWindow(), id == WINpropFieldWindow ? field->fieldWindow : FLDgetHwnd(field));
        EXPECT_EQ(geometry->windowObject(), nullptr);
    }
    // A name after the handle reads the field's place in its window; it cannot be assigned.
    fldval left, can;
    ASSERT_EQ(item.callMethod(WINpropFieldWindow, NOTidGeomLeft, 0, params, left), 1);
    EXPECT_EQ(left.getLong(), 20);
    ASSERT_EQ(item.callMethod(WINpropFieldWindow, NOTidGeomTop, codeCanAssign, params, can), 1);
    EXPECT_EQ(can.getLong(), 0);
    // The window instance's own window object is no field's.
    fldval none;
    // The result starts as a known integer, so a call that leaves it alone is told from one that
    // answers with the frame's serial, which is the one outcome refused below.
    none.setLong(-1);
    item.callMethod(WINpropWindowObject, 0, 0, params, none);
    EXPECT_FALSE(none.type() == fftInteger && none.getLong() == int32_t(window->frame()->serial));
}

TEST_F(WindowGeometry, TheShowMethodsMinimiseMaximiseAndShowTheWindow)
{
    fldval result;
    ASSERT_TRUE(attribute(WINmethodMinimise, 0, 0, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_TRUE(window->frame()->minimised);
    // The show comes after the minimise so that it has a minimised window to bring back.
    ASSERT_TRUE(attribute(WINmethodShow, 0, 0, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_TRUE(XWNDisVisible(window->frame()));
    // This window cannot be resized: a maximise shows it and still succeeds.
    ASSERT_TRUE(attribute(WINmethodMaximise, 0, 0, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_TRUE(XWNDisVisible(window->frame()));
    // Only plain calls are the methods'.
    EXPECT_FALSE(attribute(WINmethodShow, codeAssign, 0, result));
}

}  // namespace
