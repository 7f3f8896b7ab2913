// The items of open windows on the headless display: the geometry items of windows and their
// fields and the handle properties that give them, the methods that show, minimise and maximise a
// window, and the steps from a field's item to its group, window and class.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/locale.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/field.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "libbuild/libsource.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "notation/wndrectitem.h"
#include "os/window.h"
#include "platform/gdiscreen.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/fieldgroup.h"
#include "windows/fieldmethods.h"
#include "windows/livefieldgroup.h"
#include "windows/winattrs.h"
#include "windows/winfields.h"
#include "windows/wingeometry.h"
#include "windows/winst.h"

namespace {

namespace fs = std::filesystem;

// What to do with the last name of a path; 0 is a plain read. The code follows the names, so it is
// the second number for a property itself and the third when a geometry name comes after the
// property.
constexpr int codeAssign = 9, codeCanAssign = 10, codeItemRef = 13;

// Each test runs against one open window of class wPlace, with three fields and no reserved screen
// margins. Requests take two roads: ask, read and assign call an item directly, while attribute
// and attributeOf go through the window layer's handler with the window's instance. The expected
// places are mostly read from the frame or the system window, so the tests compare two views of
// one window instead of relying on fixed positions.
class OpenWindowItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
        // The call hands back the earlier margin, which is kept for TearDown. With the margins at
        // 0, an item's top and left equal the frame's until a test sets a margin of its own.
        for (int i = 1; i <= 4; ++i)
            margins[i] = GDIrestrictScreenRect(i, 0);
        const char* t = std::getenv("ZV_TEST_TMP");
        root = fs::path(t ? t : "/tmp") / ("wingeom-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        // The second number of a field is its left edge: eName's 20 is what the test of the field
        // handles reads back. The order eName, eCity, bGo is the order the group walks must give.
        std::ofstream(root / "src" / "wPlace.cls", std::ios::binary)
            << "class wPlace\nkind window\nproperty 401 20\nproperty 402 30\nproperty 403 200\nproperty 404 300\n"
               "field 0 eName 10 20 24 150\nfield 0 eCity 40 20 24 150\nfield button bGo 70 20 24 80\n";
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "w.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "w.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        // Set before the open, since the context is passed to it and to every later request.
        ctx.owner = library;
        CLASSREF cls;
        int kind = 0;
        ASSERT_TRUE(CLASSREF::findByName(cls, str255("wPlace", STRtagInternal), library, false, &kind));
        // The name passed is empty, yet the open window answers wPlace as its name, which the
        // field item test relies on.
        ASSERT_EQ(WINSTopen(&ctx, WINSTcommandOpen, cls, str255("", STRtagInternal), WINSTposition{}, nullptr,
                            INSTnoParameters, window),
                  0);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // Windows go before the instances and libraries behind them, and the margins are put back
        // while the display is still up, so the next test finds the screen as this one did.
        XWNDcloseAll();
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
        // The parameter list holds v's address, so v has to live until the call returns.
        fldval v;
        fldval* values[1] = {&v};
        if (value)
            v.setLong(*value);
        // With a value the list holds one parameter and the count is given as -1; without one,
        // both the list and the count say there are none.
        notationparams params(nullptr, &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
        return item->callMethod(m1, m2, 0, params, result);
    }
    // Demands that the item itself answers. A read that may be left to the common handling has to
    // go through callMethod instead.
    int32_t read(notationitem* item, int id)
    {
        fldval result;
        EXPECT_EQ(ask(item, id, 0, result), 1) << id;
        bool ok = false;
        return result.getLongConv(ok);
    }
    // An assignment's answer (0 or 1).
    int32_t assign(notationitem* item, int id, int32_t value)
    {
        fldval result;
        // The return code is ignored on purpose of the callers: a refused assignment and one the
        // item does not handle both come out as 0.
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
        // No item is passed here, so the handler has no path to go by; attributeOf is the variant
        // that gives it one.
        return WINSTattribute(window->windowInstance(), nullptr, m1, m2, m3, params, result);
    }
    // A window instance attribute asked through a given item of the path.
    bool attributeOf(notationitem* item, int m1, int m2, fldval& result)
    {
        // The item goes in twice, as part of the parameters and as the handler's own argument.
        notationparams params(item, &ctx, nullptr, NOTnoParams);
        return WINSTattribute(window->windowInstance(), item, m1, m2, 0, params, result);
    }
    static std::string textOf(fldval& v)
    {
        str255 s;
        v.getChar(s);
        return std::string(s.cstring(STRtagInternal), size_t(s.length()));
    }
    // Reads the frame afresh at each call, so a rectangle taken earlier stays usable as the state
    // before a change.
    qrect frameRect()
    {
        qrect r;
        XWNDgetWindowRect(window->frame(), r);
        return r;
    }

    // Margins are numbered from 1 to 4, so element 0 is unused.
    int32_t margins[5] = {};
    fs::path root;
    tqappfile* library = nullptr;
    RECREF ctx;
    // Belongs to the window layer. Once a test has closed the windows or instances, this pointer
    // must not be followed.
    fldwininst* window = nullptr;
};

TEST_F(OpenWindowItems, AWindowObjectItemAnswersItsPlaceLessTheReservedMargins)
{
    // Margin 1 counts against the top and margin 3 against the left. A frame whose top is at 100
    // would answer 88 here. Two different values show up a mix-up of the two.
    GDIrestrictScreenRect(1, 12);
    GDIrestrictScreenRect(3, 7);
    std::unique_ptr<notationitem> item(NOTnewWndRectItem(ctx, 0, window->frame(), WINpropWindowObject));
    ASSERT_EQ(item->kind(), NOTkindWndRect);
    const qrect r = frameRect();
    EXPECT_EQ(read(item.get(), NOTidGeomTop), r.top - 12);
    EXPECT_EQ(read(item.get(), NOTidGeomLeft), r.left - 7);
    // The margins do not enter the sizes, since they shift both edges alike.
    EXPECT_EQ(read(item.get(), NOTidGeomHeight), r.bottom - r.top);
    EXPECT_EQ(read(item.get(), NOTidGeomWidth), r.right - r.left);
    // A top-level window has no client rectangle of its own here: zeros, one pixel wide and high.
    EXPECT_EQ(read(item.get(), NOTidGeomClientLeft), 0);
    EXPECT_EQ(read(item.get(), NOTidGeomClientTop), 0);
    EXPECT_EQ(read(item.get(), NOTidGeomClientWidth), 1);
    EXPECT_EQ(read(item.get(), NOTidGeomClientHeight), 1);
    // The four outer values can be assigned; the client values are answers only, as the check
    // after the loop shows for the client width.
    for (int id : {NOTidGeomTop, NOTidGeomLeft, NOTidGeomHeight, NOTidGeomWidth}) {
        fldval can;
        ASSERT_EQ(ask(item.get(), id, codeCanAssign, can), 1);
        EXPECT_EQ(can.getLong(), 1) << id;
    }
    fldval can;
    ask(item.get(), NOTidGeomClientWidth, codeCanAssign, can);
    EXPECT_EQ(can.getLong(), 0);
}

TEST_F(OpenWindowItems, AssigningMovesOrSizesOneEdgeAndKeepsTheRest)
{
    // A margin that is not 0 makes the test cover both directions: assigning 40 puts the frame's
    // top at 45, and reading takes the 5 off again to give 40.
    GDIrestrictScreenRect(1, 5);
    std::unique_ptr<notationitem> item(NOTnewWndRectItem(ctx, 0, window->frame(), WINpropWindowObject));
    const qrect before = frameRect();
    EXPECT_EQ(assign(item.get(), NOTidGeomTop, 40), 1);
    qrect r = frameRect();
    EXPECT_EQ(r.top, 45);
    EXPECT_EQ(r.bottom - r.top, before.bottom - before.top);  // the height stays
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(read(item.get(), NOTidGeomTop), 40);

    // A new height moves the bottom edge, so the top must still be the 45 set above.
    EXPECT_EQ(assign(item.get(), NOTidGeomHeight, 150), 1);
    r = frameRect();
    EXPECT_EQ(r.top, 45);  // the top stays
    EXPECT_EQ(read(item.get(), NOTidGeomHeight), 150);

    // The left margin is still 0 from SetUp, so 3 is also the frame's own left edge.
    EXPECT_EQ(assign(item.get(), NOTidGeomLeft, 3), 1);
    EXPECT_EQ(assign(item.get(), NOTidGeomWidth, 222), 1);
    EXPECT_EQ(read(item.get(), NOTidGeomLeft), 3);
    EXPECT_EQ(read(item.get(), NOTidGeomWidth), 222);
    EXPECT_EQ(read(item.get(), NOTidGeomHeight), 150);

    // Sizes that leave nothing, and the client values, move nothing and answer 0.
    const qrect kept = frameRect();
    // Covers a size of zero, a negative size and two client values. The frame is compared after
    // each one, so a failure names the property that moved it.
    for (auto [id, value] : std::vector<std::pair<int, int32_t>>{{NOTidGeomHeight, 0},
                                                                  {NOTidGeomWidth, -4},
                                                                  {NOTidGeomClientWidth, 50},
                                                                  {NOTidGeomClientTop, 2}}) {
        EXPECT_EQ(assign(item.get(), id, value), 0) << id;
        const qrect now = frameRect();
        // Putting the edges into vectors lets one check compare and print all four.
        EXPECT_EQ(std::vector<int32_t>({now.left, now.top, now.right, now.bottom}),
                  std::vector<int32_t>({kept.left, kept.top, kept.right, kept.bottom}))
            << id;
    }
}

TEST_F(OpenWindowItems, AWindowStillConstructedMovesWithoutWindowEventsAndGetsThemBack)
{
    // Set by hand, because the open in SetUp has already completed.
    window->constructing = true;
    FLDglobals().windowEvents = true;
    qrect r = frameRect();
    // Both edges move by 9, so this is a move and the height stays.
    r.top += 9;
    r.bottom += 9;
    WINSTmoveTopWindow(window->frame(), r);
    EXPECT_EQ(frameRect().top, r.top);
    // The flag is true before and after the call, so a move that switches events off for its
    // duration must restore it.
    EXPECT_TRUE(FLDglobals().windowEvents);
    // A window whose events were off already stays so.
    FLDglobals().windowEvents = false;
    // The second move runs with construction over and events off; it must not switch them on.
    window->constructing = false;
    WINSTmoveTopWindow(window->frame(), r);
    EXPECT_FALSE(FLDglobals().windowEvents);
    // The flag is global and outlives this test, so it goes back to true for the ones that follow.
    FLDglobals().windowEvents = true;
}

TEST_F(OpenWindowItems, AFieldWindowItemAnswersItsPlaceInItsParentAndCannotBeAssigned)
{
    fldbasic* field = window->firstChild;
    ASSERT_NE(field, nullptr);
    // Without a system window of its own the field would have nothing for the item to measure.
    ASSERT_NE(field->fieldWindow, 0u);
    std::unique_ptr<notationitem> item(NOTnewWndRectItem(ctx, field->fieldWindow, nullptr, WINpropFieldWindow));
    os::Rect inParent;
    // The expected values come from the system window and not from the class source, so whatever
    // the field layer does to the rectangle on creation does not matter here.
    ASSERT_TRUE(os::winRectInParent(field->fieldWindow, inParent));
    EXPECT_EQ(read(item.get(), NOTidGeomTop), inParent.top);
    EXPECT_EQ(read(item.get(), NOTidGeomLeft), inParent.left);
    EXPECT_EQ(read(item.get(), NOTidGeomHeight), inParent.bottom - inParent.top);
    EXPECT_EQ(read(item.get(), NOTidGeomWidth), inParent.right - inParent.left);
    os::Rect client;
    ASSERT_TRUE(os::winClientRect(field->fieldWindow, client));
    EXPECT_EQ(read(item.get(), NOTidGeomClientWidth), client.right - client.left);
    EXPECT_EQ(read(item.get(), NOTidGeomClientHeight), client.bottom - client.top);

    // The request is answered, and the answer is no. That differs from the assignment below, which
    // the item does not carry out at all.
    fldval can;
    ASSERT_EQ(ask(item.get(), NOTidGeomTop, codeCanAssign, can), 1);
    EXPECT_EQ(can.getLong(), 0);
    EXPECT_EQ(assign(item.get(), NOTidGeomTop, 1), 0);  // left to the common handling
    EXPECT_EQ(read(item.get(), NOTidGeomTop), inParent.top);
}

TEST_F(OpenWindowItems, AGoneWindowLeavesReadsToTheCommonHandling)
{
    std::unique_ptr<notationitem> item(NOTnewWndRectItem(ctx, 0, window->frame(), WINpropWindowObject));
    // The copy is compared while the window is still open, before the close takes away what both
    // items refer to.
    std::unique_ptr<notationitem> copy(item->duplicate(nullptr));
    RECREF none;
    EXPECT_TRUE(copy->isSameItem(none, item.get()));
    // Closing alone may leave the window waiting to be freed; the second call makes sure the
    // item's window is really gone.
    XWNDcloseAll();
    XWNDfreePending();
    // The read falls through without touching the freed window (the sanitizer would tell).
    fldval result;
    notationparams params(nullptr, &ctx, nullptr, NOTnoParams);
    item->callMethod(NOTidGeomTop, 0, 0, params, result);
    // The helper read would fail here, as it demands an answer from the item. Any type but an
    // integer shows that no place was given.
    EXPECT_NE(result.type(), fftInteger);
    EXPECT_EQ(assign(item.get(), NOTidGeomTop, 5), 0);
    fldval can;
    ask(item.get(), NOTidGeomTop, codeCanAssign, can);
    EXPECT_EQ(can.getLong(), 0);
}

TEST_F(OpenWindowItems, TheHandlePropertiesGiveNumbersAndGeometryItems)
{
    struct row {
        int id;
        os::Win system;
        xwnd* object;
    };
    // Each row has either a system window or a window object, and the item made from the property
    // must carry exactly that pair.
    for (const row& r : {row{WINpropClientWindow, FLDgetHwnd(window), nullptr},
                         row{WINpropFieldWindow, window->fieldWindow, nullptr},
                         row{WINpropWindowObject, 0, window->frame()}}) {
        fldval n;
        ASSERT_TRUE(attribute(r.id, 0, 0, n)) << r.id;
        // A system window answers with its handle as a number. The window object has no handle
        // here, so its number is the frame's serial.
        EXPECT_EQ(n.getLong(), r.system ? int32_t(r.system) : int32_t(window->frame()->serial)) << r.id;
        EXPECT_NE(n.getLong(), 0) << r.id;
        fldval can;
        ASSERT_TRUE(attribute(r.id, codeCanAssign, 0, can));
        EXPECT_NE(can.getBool(), fvbYes);
        fldval ref;
        ASSERT_TRUE(attribute(r.id, codeItemRef, 0, ref)) << r.id;
        ASSERT_EQ(ref.type(), fftItemRef);
        // The reference in ref keeps the item, so the pointer is used while ref lives and is not
        // deleted here.
        auto* item = dynamic_cast<wndrectitem*>(ref.getItemRef(false, true));
        ASSERT_NE(item, nullptr) << r.id;
        EXPECT_EQ(item->id(), r.id);
        EXPECT_EQ(item->systemWindow(), r.system);
        EXPECT_EQ(item->windowObject(), r.object);
    }
    // A name after the window object is its geometry item's: read and assign the window's top.
    fldval top;
    // Here the path has two names, so the geometry name takes the second number and the request
    // moves to the third. With the top margin at 0 the answer equals the frame's top.
    ASSERT_TRUE(attribute(WINpropWindowObject, NOTidGeomTop, 0, top));
    EXPECT_EQ(top.getLong(), frameRect().top);
    const int32_t v = 77;
    fldval done;
    ASSERT_TRUE(attribute(WINpropWindowObject, NOTidGeomTop, codeAssign, done, &v));
    EXPECT_EQ(done.getLong(), 1);
    EXPECT_EQ(frameRect().top, 77);
}

TEST_F(OpenWindowItems, AFieldsHandlesLeadToItsOwnWindowsGeometry)
{
    fldbasic* field = window->firstChild;
    ASSERT_NE(field, nullptr);
    // Built straight on the field with no path behind it, which is enough for the handle
    // properties.
    fielditem item(field, nullptr, 0);
    notationparams params(nullptr, &ctx, nullptr, NOTnoParams);
    for (int id : {WINpropClientWindow, WINpropFieldWindow}) {
        fldval ref;
        ASSERT_EQ(item.callMethod(id, codeItemRef, 0, params, ref), 1) << id;
        auto* geometry = dynamic_cast<wndrectitem*>(ref.getItemRef(false, true));
        ASSERT_NE(geometry, nullptr) << id;
        // The two properties must lead to different ends: one to the field's outer window, the
        // other to the window that FLDgetHwnd gives.
        EXPECT_EQ(geometry->systemWindow(), id == WINpropFieldWindow ? field->fieldWindow : FLDgetHwnd(field));
        EXPECT_EQ(geometry->windowObject(), nullptr);
    }
    // A name after the handle reads the field's place in its window; it cannot be assigned.
    fldval left, can;
    // 20 is eName's left edge in the class source.
    ASSERT_EQ(item.callMethod(WINpropFieldWindow, NOTidGeomLeft, 0, params, left), 1);
    EXPECT_EQ(left.getLong(), 20);
    ASSERT_EQ(item.callMethod(WINpropFieldWindow, NOTidGeomTop, codeCanAssign, params, can), 1);
    EXPECT_EQ(can.getLong(), 0);
    // The window instance's own window object is no field's.
    fldval none;
    // Starts at -1 so that an untouched result cannot pass for the serial. The check accepts any
    // outcome except the window's own number.
    none.setLong(-1);
    item.callMethod(WINpropWindowObject, 0, 0, params, none);
    EXPECT_FALSE(none.type() == fftInteger && none.getLong() == int32_t(window->frame()->serial));
}

TEST_F(OpenWindowItems, TheShowMethodsMinimiseMaximiseAndShowTheWindow)
{
    fldval result;
    // The minimise comes first so that the show has a minimised window to bring back.
    ASSERT_TRUE(attribute(WINmethodMinimise, 0, 0, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_TRUE(window->frame()->minimised);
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

TEST_F(OpenWindowItems, TheFieldsGroupStepsThroughTheClassFieldsInOrder)
{
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    auto member = std::make_unique<fldval>();
    // First takes no parameter; each next takes the member before it as its parameter, so the
    // group need not remember a position between calls.
    ASSERT_TRUE(WINSTfieldsGroup(*window, NOTidFirst, 0, none, *member));
    std::vector<fldbasic*> seen;
    // The guard stops the loop if next never came to an end. Three fields need three passes, so 10
    // leaves room for a surplus member to show up in the comparison.
    for (int guard = 0; member->type() == fftItemRef && guard < 10; ++guard) {
        auto* item = dynamic_cast<fielditem*>(member->getItemRef(false, true));
        if (!item)
            break;
        seen.push_back(item->field());
        fldval* values[1] = {member.get()};
        notationparams after(nullptr, &ctx, values, -1);
        auto next = std::make_unique<fldval>();
        // The answer goes into a new value, because the current member is still the parameter of
        // this call. It takes over as the member afterwards.
        ASSERT_TRUE(WINSTfieldsGroup(*window, NOTidNext, 0, after, *next));
        member = std::move(next);
    }
    std::vector<fldbasic*> fields;
    for (fldbasic* f = window->firstChild; f; f = f->nextSibling)
        fields.push_back(f);
    // Comparing with the sibling chain catches a wrong order, a skipped field and a repeated one.
    EXPECT_EQ(seen, fields);
    ASSERT_EQ(seen.size(), 3u);

    // A next of something that is not a field of this window is no member.
    fldval text;
    // The text is the name of a real field, which shows that next wants a field's item and does
    // not look a name up.
    text.setChar(str255("eName", STRtagInternal), 0);
    fldval* values[1] = {&text};
    notationparams wrong(nullptr, &ctx, values, -1);
    fldval next;
    ASSERT_TRUE(WINSTfieldsGroup(*window, NOTidNext, 0, wrong, next));
    EXPECT_EQ(next.getItemRef(false, true), nullptr);
}

// The class's own group of fields walks its fields in their order too (the group methods, such
// as $makelist, go by this walk).
TEST_F(OpenWindowItems, TheClassFieldsGroupStepsThroughItsFieldsInOrder)
{
    CLASSREF cls;
    int kind = 0;
    // The search also fills in kind, which the group calls below need.
    ASSERT_TRUE(CLASSREF::findByName(cls, str255("wPlace", STRtagInternal), library, false, &kind));
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    auto member = std::make_unique<fldval>();
    // Unlike the open window's group, this one answers with 1 instead of true and works from the
    // class, with no open window passed in. 151 is the fields group's number, the same one the
    // field item test expects of a group.
    ASSERT_EQ(WINfieldGroup(nullptr, cls, kind, 151, NOTidFirst, 0, none, *member), 1);
    std::vector<std::string> seen;
    // A member ends the walk if it is not an item reference or if the reference is empty; the
    // guard again bounds the loop.
    for (int guard = 0; member->type() == fftItemRef && member->getItemRef(false, true) && guard < 10; ++guard) {
        fldval name;
        notationparams params(nullptr, &ctx, nullptr, NOTnoParams);
        // These members are compared by name, asked through the item itself, so the test does not
        // depend on their type.
        member->getItemRef(false, true)->callMethod(NOTidName, 0, 0, params, name);
        seen.push_back(textOf(name));
        fldval* values[1] = {member.get()};
        notationparams after(nullptr, &ctx, values, -1);
        auto next = std::make_unique<fldval>();
        ASSERT_EQ(WINfieldGroup(nullptr, cls, kind, 151, NOTidNext, 0, after, *next), 1);
        member = std::move(next);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"eName", "eCity", "bGo"}));

    // A next of something that is not a field of the class is past the end.
    fldval text;
    text.setChar(str255("eName", STRtagInternal), 0);
    fldval* values[1] = {&text};
    notationparams wrong(nullptr, &ctx, values, -1);
    fldval next;
    ASSERT_EQ(WINfieldGroup(nullptr, cls, kind, 151, NOTidNext, 0, wrong, next), 1);
    // Accepts either form of the end: a value that is no reference, or a reference to nothing.
    EXPECT_EQ(next.type() == fftItemRef ? next.getItemRef(false, true) : nullptr, nullptr);
}

TEST_F(OpenWindowItems, AFieldItemNamesItsGroupWindowAndClass)
{
    fielditem item(window->firstChild, nullptr, 0);
    notationparams params(nullptr, &ctx, nullptr, NOTnoParams);
    // Without the path that reached it, the group is a new fields group of the field's window.
    fldval group;
    // With no path given, the answer cannot be an earlier step, so the item has to make the group
    // itself.
    ASSERT_EQ(item.callMethod(NOTidGroup, 0, 0, params, group), 1);
    notationitem* g = group.getItemRef(false, true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->id(), 151);
    fldval count;
    // The second name is passed on to the group, which counts eName, eCity and bGo.
    ASSERT_EQ(item.callMethod(NOTidGroup, NOTidCount, 0, params, count), 1);
    EXPECT_EQ(count.getLong(), 3);

    fldval name;
    // Window and class give the same text here, so these checks prove that each step leads to
    // something with the right name, not which of the two it is.
    ASSERT_EQ(item.callMethod(NOTidWindow, NOTidName, 0, params, name), 1);
    EXPECT_EQ(textOf(name), "wPlace");
    ASSERT_EQ(item.callMethod(NOTidClass, NOTidName, 0, params, name), 1);
    EXPECT_EQ(textOf(name), "wPlace");
    fldval lib;
    ASSERT_EQ(item.callMethod(NOTidLib, 0, 0, params, lib), 1);
    ASSERT_NE(lib.getItemRef(false, true), nullptr);
    EXPECT_EQ(lib.getItemRef(false, true)->kind(), NOTkindLibrary);

    // Through the path that reached the field, the group is that very step.
    notationitem* step = NOTnewPlainItem(151, nullptr);
    // The step is passed as the parent in the path, the argument that was null for the first item.
    fielditem under(window->firstChild, step, 0);
    fldval same;
    ASSERT_EQ(under.callMethod(NOTidGroup, 0, 0, params, same), 1);
    // Compares pointers, so an equal but newly made group would fail.
    EXPECT_EQ(same.getItemRef(false, true), step);
}

TEST_F(OpenWindowItems, AWindowsGroupIsTheWindowsGroup)
{
    notationitem* windows = NOTnewPlainItem(NOTidWindows, nullptr);
    // Stands for the window in a path: its parent is the windows group, and that parent is what
    // the handler must return.
    notationitem* self = NOTnewPlainItem(0, windows);
    fldval group;
    ASSERT_TRUE(attributeOf(self, NOTidGroup, 0, group));
    EXPECT_EQ(group.getItemRef(false, true), windows);
    fldval fresh;
    // Without a path there is no parent to hand back, so a new group with the same number is
    // expected.
    ASSERT_TRUE(attributeOf(nullptr, NOTidGroup, 0, fresh));
    ASSERT_NE(fresh.getItemRef(false, true), nullptr);
    EXPECT_EQ(fresh.getItemRef(false, true)->id(), NOTidWindows);
    delete self;
}

TEST_F(OpenWindowItems, APaneItemSaysItsNumber)
{
    // The window has no seven panes to look up; the answers depend on the number passed in and
    // nothing else.
    for (int pane : {1, 7}) {
        fldval n, text, available;
        ASSERT_TRUE(WINpaneIdentity(pane, NOTidIdent, 0, n));
        EXPECT_EQ(n.getLong(), pane);
        ASSERT_TRUE(WINpaneIdentity(pane, NOTidName, 0, text));
        EXPECT_EQ(textOf(text), std::to_string(pane));
        ASSERT_TRUE(WINpaneIdentity(pane, NOTidIdent, NOTidAvailable, available));
        EXPECT_EQ(available.getLong(), 1);
    }
    fldval ignored;
    // Pane numbers start at 1, so 0 is turned down even for a name that is otherwise answered. The
    // next line turns down a property that does not identify a pane.
    EXPECT_FALSE(WINpaneIdentity(0, NOTidName, 0, ignored));
    EXPECT_FALSE(WINpaneIdentity(2, 404, 0, ignored));
}

TEST_F(OpenWindowItems, AFieldItemTakesMemberNamesButRunsOnlyWhatItsLineHas)
{
    fielditem item(window->firstChild, nullptr, 0);
    // Accepting a name is not the same as having the method: the item lets $nothing through, and
    // the call further down then finds nothing to run.
    EXPECT_TRUE(item.acceptsAnyChild());
    void* instance = nullptr;
    EXPECT_FALSE(item.getObjectRef(&instance, nullptr, false));  // no instance of its own
    notationparams params(nullptr, &ctx, nullptr, NOTnoParams);
    fldval name, result;
    name.setChar(str255("$nothing", STRtagInternal), 0);
    // False tells the caller that no method was run, so result holds no answer to use.
    EXPECT_FALSE(WINSTnamedMethod(&item, name, 0, 0, 0, params, result));
    // Other items are not the window layer's to answer.
    std::unique_ptr<notationitem> plain(NOTnewPlainItem(0, nullptr));
    EXPECT_FALSE(WINSTnamedMethod(plain.get(), name, 0, 0, 0, params, result));
}

}  // namespace

// The item of an open window leads back to the window's own field while the instance lives; a
// field inside the window, a field's item and an item of a window that closed lead nowhere.
TEST_F(OpenWindowItems, AWindowsItemLeadsBackToItsFieldWhileItsInstanceLives)
{
    // The window is itself a field, the root of its children, so the test for window fields has to
    // tell it from the fields inside it and must also take null.
    EXPECT_TRUE(NOTisWindowField(window));
    fldbasic* inside = window->firstChild;
    ASSERT_NE(inside, nullptr);
    EXPECT_FALSE(NOTisWindowField(inside));
    EXPECT_FALSE(NOTisWindowField(nullptr));
    std::unique_ptr<notationitem> item(NOTnewWindowItem(window, nullptr, 0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(NOTwindowOfItem(item.get()), window);
    // A second way to make an item for the same window; both kinds must lead back to the same
    // field.
    std::unique_ptr<notationitem> live(WINSTliveFieldItem(window));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(NOTwindowOfItem(live.get()), window);
    fielditem field(inside, nullptr, 0);
    EXPECT_EQ(NOTwindowOfItem(&field), nullptr);
    // No window gives no item, so a caller has to check the pointer before using it.
    EXPECT_EQ(NOTnewWindowItem(nullptr, nullptr, 0), nullptr);
    // The item outlives its window from here on. Looking it up must notice that the instance is
    // gone and answer null instead of the old pointer.
    INSTcloseAll();
    EXPECT_EQ(NOTwindowOfItem(item.get()), nullptr);
}
