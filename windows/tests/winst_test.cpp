// Window instances on the headless display: a library built from class sources, windows opened
// from its classes, their fields, methods, places and titles, and closing them in order. The
// method runner is watched so that a test sees which methods ran, in which order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/libsource.h"
#include "core/eventmessage.h"
#include "core/locale.h"
#include "datafile/dmforwards.h"
#include "exec/context.h"
#include "datafile/threadctx.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "fields/picture.h"
#include "fields/tests/fixture.h"
#include "library/classrecords.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/params.h"
#include "os/display.h"
#include "platform/gdifonts.h"
#include "platform/gdiscreen.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/enterdata.h"
#include "windows/fieldmake.h"
#include "windows/winattrs.h"
#include "windows/winst.h"
#include "windows/wrfmt.h"

namespace {

namespace fs = std::filesystem;

std::string textOf(strxxx& s) { return std::string(s.cstring(STRtagInternal), size_t(s.length())); }

// One method run: the class's name, the line (0: the class's own) and the method number.
struct ran {
    std::string cls;
    int line;
    int number;
    bool operator==(const ran&) const = default;
};

const char* const ordersSource = R"(class wOrders
kind window
title Orders of [#10]
property 401 20
property 402 30
property 403 200
property 404 300
method $construct
  Calculate #10 as 7
method $destruct
  Calculate #10 as 8
field 0 eCustomer 10 20 24 200
text Customer
method $construct
  Calculate #10 as 1
method $destruct
  Calculate #10 as 2
field button bSave 40 20 24 80
text Save
field 6 pLogo 70 20 40 40
)";

// The method that closes its own window while it is constructed.
const char* const selfCloseSource = R"(class wShort
kind window
method $construct
  Close window wShort
)";

class WindowInstances : public ::testing::Test, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        saved = LIBserviceTable();
        LIBservices watched = saved;
        watched.runInstanceMethod = [this](instlevel& level, INSTcall& call) {
            str255 name;
            if (CLASSREF::exists(level.cls))
                level.cls.library->getClassName(level.cls.number, name);
            bool answered = saved.runInstanceMethod && saved.runInstanceMethod(level, call);
            if (answered)
                runs.push_back({textOf(name), call.line, call.number});
            return answered;
        };
        LIBsetServices(watched);
        frame = fldtest::startDisplay();
        const char* t = std::getenv("ZV_TEST_TMP");
        root = fs::path(t ? t : "/tmp") / ("winst-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        write("wOrders.cls", ordersSource);
        write("wShort.cls", selfCloseSource);
        write("wEmpty.cls", "class wEmpty\nkind window\nproperty 403 0\n");
        write("wRoad.cls", "class wRoad\nkind window\nmethod $event\n  Calculate #11 as #11+1\n"
                           "method $control\n  Calculate #12 as #12+1\n"
                           "field 0 eOne 10 10 20 100\nmethod $event\n  Calculate #13 as #13+1\n");
        write("wPalette.cls", "class wPalette\nkind window\n");
        write("wAsk.cls", "class wAsk\nkind window\nmethod $canclose\n  Quit method kFalse\n");
        write("fRemote.cls", "class fRemote\nkind 33\nmethod $construct\n  Calculate #10 as 9\n"
                             "field button bOk 10 10 24 80\ntext OK\n");
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "w.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "w.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        ctx.owner = library;
    }
    void TearDown() override
    {
        XWNDcloseAll();
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        fldtest::stopDisplay();
        LIBsetServices(saved);
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(root / "src" / name, std::ios::binary) << text;
    }
    CLASSREF classOf(const char* name)
    {
        CLASSREF cls;
        int kind = 0;
        EXPECT_TRUE(CLASSREF::findByName(cls, str255(name, STRtagInternal), library, false, &kind)) << name;
        return cls;
    }
    int open(const char* cls, const char* instance, fldwininst*& out, const WINSTposition& p = WINSTposition{},
             int command = WINSTcommandOpen)
    {
        CLASSREF ref = classOf(cls);
        return WINSTopen(&ctx, command, ref, str255(instance, STRtagInternal), p, nullptr, INSTnoParameters, out);
    }
    // The live field of field n of a format, made as window-level field number place.
    static fldbasic* makeField(wrfmt& format, int n, fldbasic* window, int32_t place)
    {
        WRFMTbuild build;
        build.container = window;
        build.number = place;
        format.setCurrentField(n);
        fldbasic* made = nullptr;
        EXPECT_TRUE(WRFMTmakeField(format, made, build));
        return made;
    }
    std::vector<ran> runsOf(int number)
    {
        std::vector<ran> out;
        for (const ran& r : runs)
            if (r.number == number)
                out.push_back(r);
        return out;
    }
    // A window instance attribute through the notation's instance handler.
    void attribute(fldwininst* w, int id, int op, fldval* value, fldval& result)
    {
        fldval* values[1] = {value};
        notationparams params(nullptr, &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
        EXPECT_TRUE(WINSTattribute(w->windowInstance(), nullptr, id, op, 0, params, result)) << id;
    }
    int32_t number(fldwininst* w, int id)
    {
        fldval result;
        attribute(w, id, 0, nullptr, result);
        bool ok = false;
        return result.getLongConv(ok);
    }
    bool assign(fldwininst* w, int id, int32_t v)
    {
        fldval value, result;
        value.setLong(v);
        attribute(w, id, 9, &value, result);
        return result.getBool() == fvbYes;
    }

    LIBservices saved;
    std::vector<ran> runs;
    os::Win frame = 0;
    fs::path root;
    tqappfile* library = nullptr;
    RECREF ctx;
};

TEST_F(WindowInstances, OpeningBuildsTheFieldsRunsConstructAndShowsTheWindow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    ASSERT_NE(w, nullptr);
    wininst* i = w->windowInstance();
    ASSERT_NE(i, nullptr);
    str255 name;
    i->getName(name);
    EXPECT_EQ(textOf(name), "wOrders");
    EXPECT_EQ(i->window, w);

    // Fields in class order, named, numbered and with their idents; the picture is a picture field.
    std::vector<std::string> names;
    std::vector<int> numbers;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling) {
        names.push_back(FLDgetName(w, f));
        numbers.push_back(f->number);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"eCustomer", "bSave", "pLogo"}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(dynamic_cast<fldpicture*>(w->lastChild), nullptr);
    EXPECT_EQ(w->firstChild->ident, 1001);
    str255 text;
    ASSERT_TRUE(FLDgetText(w->firstChild, text));
    EXPECT_EQ(textOf(text), "Customer");
    EXPECT_EQ(static_cast<fldbasic*>(SUBWINfindFieldByName(SUBWINfieldLayer(), w, "BSAVE", nullptr, 0)),
              w->firstChild->nextSibling);
    EXPECT_EQ(i->findLineByName(str255("pLogo", STRtagInternal)), 3);

    // The field's construct before the window's; the title evaluated after the fields were built.
    EXPECT_EQ(runsOf(INSTmethodConstruct), (std::vector<ran>{{"wOrders", 1, 302}, {"wOrders", 0, 302}}));
    str255 title;
    XWNDgetTitle(w->frame(), title);
    EXPECT_EQ(textOf(title), "Orders of 0");
    EXPECT_TRUE(XWNDisVisible(w->frame()));
    EXPECT_EQ(number(w, WRpropTop), 20);
    EXPECT_EQ(number(w, WRpropLeft), 30);
    EXPECT_EQ(number(w, WRpropHeight), 200);
    EXPECT_EQ(number(w, WRpropWidth), 300);
    EXPECT_EQ(WINSTfindByName(str255("WORDERS", STRtagInternal)), w);
}

TEST_F(WindowInstances, NamesAlreadyOpenOrNotOpenAreRefused)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    fldwininst* again = nullptr;
    EXPECT_EQ(open("wOrders", "wOrders", again), WINSTerrNameOpen);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(WINSTfindByName(str255("wOrders", STRtagInternal)), w);
    for (int command : {WINSTcommandShow, WINSTcommandMinimise, WINSTcommandMaximise})
        EXPECT_EQ(open("wOrders", "wNone", again, WINSTposition{}, command), WINSTerrNotOpen) << command;
    // A second instance under its own name.
    ASSERT_EQ(open("wOrders", "wMore", again), 0);
    EXPECT_NE(again, w);
    // A window that cannot be resized shows when it is to be maximised, and that is a success.
    EXPECT_EQ(open("wOrders", "wMore", again, WINSTposition{}, WINSTcommandMaximise), 1);
    EXPECT_TRUE(XWNDisVisible(again->frame()));
}

TEST_F(WindowInstances, AnEmptyRectangleOpensAtTheDefaultPlace)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wEmpty", "", w), 0);
    EXPECT_EQ(number(w, WRpropLeft), WINSTdefaultLeft);
    EXPECT_EQ(number(w, WRpropTop), WINSTdefaultTop);
    EXPECT_EQ(number(w, WRpropWidth), WINSTdefaultWidth);
    EXPECT_EQ(number(w, WRpropHeight), WINSTdefaultHeight);
}

TEST_F(WindowInstances, SuffixesPlaceTheWindow)
{
    WINSTposition p;
    p.count = 3;
    p.numbers[0] = 10;
    p.numbers[1] = 20;
    p.numbers[2] = 300;
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w, p), 0);
    qrect outer;
    XWNDgetWindowRect(w->frame(), outer);
    EXPECT_EQ(number(w, WRpropLeft), 10);
    EXPECT_EQ(number(w, WRpropTop), 20);
    EXPECT_EQ(outer.right, 300);
    EXPECT_EQ(number(w, WRpropHeight), 200);  // no fourth number: the height stays

    // Moving keeps the size; a size of nothing is refused.
    EXPECT_TRUE(assign(w, WRpropTop, 100));
    EXPECT_EQ(number(w, WRpropTop), 100);
    EXPECT_EQ(number(w, WRpropLeft), 10);
    EXPECT_EQ(number(w, WRpropHeight), 200);
    EXPECT_TRUE(assign(w, WRpropWidth, 250));
    EXPECT_EQ(number(w, WRpropWidth), 250);
    EXPECT_EQ(number(w, WRpropLeft), 10);
    EXPECT_FALSE(assign(w, WRpropHeight, 0));
    EXPECT_EQ(number(w, WRpropHeight), 200);
}

TEST(WindowNames, SuffixesAreReadFromTheEnd)
{
    struct suffixCase {
        const char* text;
        const char* name;
        int mode;
        std::vector<int32_t> numbers;
    } cases[] = {
        {"wOrders/10/20/300", "wOrders", WINSTmodeNone, {10, 20, 300}},
        {"wOrders/abc", "wOrders/abc", WINSTmodeNone, {}},
        {"w/1/2/3/4/5", "w/1", WINSTmodeNone, {2, 3, 4, 5}},
        {"w/i/ centre ", "w/i", WINSTmodeCentre, {}},
        {"w/stack/5", "w", WINSTmodeStack, {5}},
        {"w/Maximise", "w", WINSTmodeMaximise, {}},
        {"w/MINIMISE", "w", WINSTmodeMinimise, {}},
        {"w/10//30", "w", WINSTmodeNone, {10, WINSTnotGiven, 30}},
        {"w/40000", "w/40000", WINSTmodeNone, {}},
        {"w/-32766", "w", WINSTmodeNone, {-32766}},
    };
    for (const suffixCase& c : cases) {
        std::string name = c.text;
        WINSTposition p;
        WINSTparseSuffixes(name, p);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(p.mode, c.mode) << c.text;
        EXPECT_EQ(std::vector<int32_t>(p.numbers, p.numbers + p.count), c.numbers) << c.text;
    }
}

TEST_F(WindowInstances, ClosingRunsDestructsInOrderAndFreesTheWindow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    uint32_t serial = w->serialNumber;
    runs.clear();
    EXPECT_TRUE(WINSTclose(w, true, true, nullptr, false));
    // The window's destruct, then its fields'.
    EXPECT_EQ(runsOf(INSTmethodDestruct), (std::vector<ran>{{"wOrders", 0, 303}, {"wOrders", 1, 303}}));
    EXPECT_FALSE(FLDisSame(w, serial));
    EXPECT_EQ(WINSTfindByName(str255("wOrders", STRtagInternal)), nullptr);
    for (appinst* i = INSTfirst(); i; i = i->nextInstance)
        EXPECT_EQ(dynamic_cast<wininst*>(i), nullptr);
}

TEST_F(WindowInstances, AWindowClosedWhileAnEventIsDeliveredToItHidesAndClosesAfter)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    uint32_t serial = w->serialNumber;
    EXPECT_FALSE(WINSTsetEventBusy(w, true));
    EXPECT_TRUE(WINSTclose(w, true, true, nullptr, false));
    ASSERT_TRUE(FLDisSame(w, serial));
    EXPECT_FALSE(XWNDisVisible(w->frame()));
    EXPECT_TRUE(EVTmainQueue()->hasCommand(WINSTappDeferredClose));
    EXPECT_TRUE(WINSTclose(w, true, true, nullptr, false));  // closed already: nothing more
    EXPECT_TRUE(runsOf(INSTmethodDestruct).empty());
    EXPECT_TRUE(WINSTsetEventBusy(w, false));
    EVTmainQueue()->process();
    // Closed by the command; the window object goes on the main loop's next turn.
    EXPECT_EQ(WINSTfindByName(str255("wOrders", STRtagInternal)), nullptr);
    XWNDfreePending();
    EXPECT_FALSE(FLDisSame(w, serial));
    EXPECT_EQ(runsOf(INSTmethodDestruct).size(), 2u);
}

TEST_F(WindowInstances, ACloseQueryAnsweredNoKeepsTheWindow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wAsk", "", w), 0);
    uint32_t serial = w->serialNumber;
    EXPECT_FALSE(WINSTclose(w, true, true, nullptr, false));
    ASSERT_TRUE(FLDisSame(w, serial));
    EXPECT_TRUE(XWNDisVisible(w->frame()));
    EXPECT_EQ(WINSTfindByName(str255("wAsk", STRtagInternal)), w);
    // Closing without asking closes it.
    EXPECT_TRUE(WINSTclose(w, true, false, nullptr, false));
    EXPECT_FALSE(FLDisSame(w, serial));
}

TEST_F(WindowInstances, AWindowClosedDuringItsConstructIsClosedAfterIt)
{
    fldwininst* w = nullptr;
    EXPECT_EQ(open("wShort", "", w), 0);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(WINSTfindByName(str255("wShort", STRtagInternal)), nullptr);
    XWNDfreePending();
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        EXPECT_EQ(WINSTof(o->rootField), nullptr);
}

TEST_F(WindowInstances, ARemoteFormRunsNeitherConstructNorDestruct)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("fRemote", "", w), 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowInstance()->kind, INSTkindRemoteForm);
    EXPECT_NE(w->firstChild, nullptr);
    EXPECT_TRUE(runsOf(INSTmethodConstruct).empty());
    EXPECT_TRUE(WINSTclose(w, true, false, nullptr, false));
    EXPECT_TRUE(runsOf(INSTmethodDestruct).empty());
}

TEST_F(WindowInstances, TheTitleIsReadAndReplacedAsItsCalculation)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    str255 text;
    fldval read, title, done;
    attribute(w, WRpropTitle, 0, nullptr, read);
    read.getChar(text);
    EXPECT_EQ(textOf(text), "Orders of [#10]");
    title.setChar(str255("Now [#10+1]", STRtagInternal), 0);
    attribute(w, WRpropTitle, 9, &title, done);
    EXPECT_EQ(done.getBool(), fvbYes);
    XWNDgetTitle(w->frame(), text);
    EXPECT_EQ(textOf(text), "Now 8");
}

TEST_F(WindowInstances, AnErrorFieldStandsWhereATableCannotGo)
{
    wrfmt format(nullptr, nullptr, false);
    ASSERT_EQ(format.addField(12, true, 0, 0, 100, 200, 0), 0);
    ASSERT_EQ(format.addField(12, true, 10, 10, 50, 50, 1), 0);
    fldwindow* window = openWindow();
    fldbasic* outer = nullptr;
    WRFMTbuild build;
    build.container = window;
    build.number = 1;
    format.setCurrentField(1);
    ASSERT_TRUE(WRFMTmakeField(format, outer, build));
    EXPECT_EQ(build.error, 0);
    // The second table's container is the first: a table inside a table.
    format.setCurrentField(2);
    fldbasic* inner = nullptr;
    WRFMTbuild nested;
    nested.container = outer;
    nested.containerNumber = 1;
    nested.number = 1;
    ASSERT_TRUE(WRFMTmakeField(format, inner, nested));
    EXPECT_EQ(nested.error, WRerrTableInTable);
    auto* standIn = dynamic_cast<fldstandin*>(inner);
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(standIn->readOnly);
    EXPECT_EQ(standIn->recordKind, WRkindEntry);
    str255 text, expected;
    ASSERT_TRUE(FLDgetText(inner, text));
    ERRgetText(WRerrTableInTable, nullptr, expected);
    EXPECT_EQ(textOf(text), textOf(expected));
    // A field of another container is not made here.
    fldbasic* none = nullptr;
    EXPECT_FALSE(WRFMTmakeField(format, none, build));
}

TEST_F(WindowInstances, FieldsTakeTheSettingsOfTheirRecords)
{
    wrfmt format(nullptr, nullptr, false);
    ASSERT_EQ(format.addField(WRkindEntry, true, 10, 20, 24, 100, 0), 0);
    format.setFieldLong(WRfldHeight, -2);  // two lines
    format.setFieldFlagBit(WRfldFlags, WRflagBitHidden, true);
    format.setFieldFlagBit(WRfldFlags, WRflagBitDisabled, true);
    format.setFieldLong(WRfldBackColour, 0x00FF0000);
    format.setFieldLong(WRfldTextColour, WRdefaultColour);
    format.setFieldLong(WRfldPattern, 2);
    fldwindow* window = openWindow();
    fldbasic* f = makeField(format, 1, window, 1);
    ASSERT_NE(f, nullptr);
    qfnt font = FLDfontOf(nullptr);
    qrect r;
    FLDgetRectInParent(f, r);
    EXPECT_EQ(r.bottom - r.top + 1, 2 * GDIfontHeight(&font));
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 10);
    EXPECT_FALSE(FLDisShown(f, false));
    EXPECT_TRUE(FLDisDisabled(f));
    EXPECT_EQ(f->background, 0x00FF0000u);
    EXPECT_EQ(f->foreground, uint32_t(FLDcolourText));  // the default value keeps the default
    EXPECT_EQ(f->pattern, 2);
}

TEST_F(WindowInstances, EventsOfAWindowAndItsFieldsTakeTheRoadThroughItsMethods)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wRoad", "", w), 0);
    runs.clear();
    // An event of the field: its own event method, then the window's control method (the task has
    // none); an event of the window itself: the window's event method.
    auto road = [&](fldbasic* f) {
        evtmessage m(EVclose, f);
        std::vector<std::pair<int, int>> methods;
        EVThandler h;
        for (int16_t stage = 0; stage < 6;)
            if (WINSTeventHandler(m, h, stage))
                methods.emplace_back(h.line, h.methodId);
        return methods;
    };
    EXPECT_EQ(road(w->firstChild), (std::vector<std::pair<int, int>>{{1, 300}, {0, 301}}));
    EXPECT_EQ(road(w), (std::vector<std::pair<int, int>>{{0, 300}}));
}

TEST_F(WindowInstances, AMinimisedWindowGivesItsOuterSizeAndKeepsIt)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    XWNDminimize(w->frame(), 0);
    ASSERT_TRUE(w->frame()->minimised);
    qrect outer;
    XWNDgetWindowRect(w->frame(), outer);
    EXPECT_EQ(number(w, WRpropHeight), outer.bottom - outer.top);
    EXPECT_EQ(number(w, WRpropWidth), outer.right - outer.left);
    EXPECT_FALSE(assign(w, WRpropHeight, 300));
    EXPECT_FALSE(assign(w, WRpropWidth, 300));
    fldval minimised;
    attribute(w, WRpropMinimised, 0, nullptr, minimised);
    EXPECT_EQ(minimised.getBool(), fvbYes);
    // Without a docking area, none is the only side it takes.
    EXPECT_EQ(number(w, WRpropDockingSide), 0);
    EXPECT_TRUE(assign(w, WRpropDockingSide, 0));
    EXPECT_FALSE(assign(w, WRpropDockingSide, 5));
}

TEST_F(WindowInstances, TheWindowTypeAndItsFlagsAreReadOnly)
{
    {
        // The class becomes a window of type 4 (through its class format, as the design would).
        CLASSREF cls = classOf("wPalette");
        wrfmt format(cls.library, cls.number, false);
        bool flags[6] = {};
        format.setWindowStyle(WRtypeNoScrollBars, flags);
    }
    fldwininst* palette = nullptr;
    fldwininst* orders = nullptr;
    ASSERT_EQ(open("wPalette", "", palette), 0);
    ASSERT_EQ(open("wOrders", "", orders), 0);
    EXPECT_EQ(number(palette, WRpropStyle), WRtypeNoScrollBars);
    EXPECT_EQ(number(orders, WRpropStyle), 0);
    fldval can;
    attribute(orders, WRpropStyle, 10, nullptr, can);
    EXPECT_EQ(can.getBool(), fvbNo);
    // A window of type 4 has no scroll bars: they read false and cannot be set.
    for (int id : {int(WRpropFirstStyleFlag), int(WRpropVertScroll), int(WRpropScrollLeft), int(WRpropScrollTop)}) {
        fldval got, set, may;
        attribute(palette, id, 0, nullptr, got);
        EXPECT_EQ(got.getBool(), fvbNo) << id;
        EXPECT_FALSE(assign(palette, id, 1)) << id;
        attribute(palette, id, 10, nullptr, may);
        EXPECT_EQ(may.getBool(), fvbNo) << id;
    }
}

TEST_F(WindowInstances, AFieldWrittenBackReadsTheSame)
{
    wrfmt source(nullptr, nullptr, false);
    ASSERT_EQ(source.addField(WRkindEntry, true, 10, 20, 24, 100, 0), 0);
    source.setLineText(1, str255("eCity", STRtagInternal));
    source.setFieldText(reinterpret_cast<const unsigned char*>("City"), 4);
    fldwindow* window = openWindow();
    fldbasic* f = makeField(source, 1, window, 1);
    ASSERT_NE(f, nullptr);
    // Changed as a method would, then written into another class and made again from there.
    FLDsetColours(f, 5, 0x00112233, 0x00445566);
    f->settingFlags |= FLDtOwnDisabled;
    WNDmoveWindow(FLDgetHwnd(f), 30, 40, 120, 28, 0);
    wrfmt target(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTstoreField(f, target, 0), 1);
    target.setCurrentField(1);
    EXPECT_TRUE(uint32_t(target.fieldLong(WRfldFlags2)) & (1u << WRflagBitFormatVersion));
    EXPECT_FALSE(f->updateFlags & FLDuChanged);
    fldbasic* again = makeField(target, 1, window, 2);
    ASSERT_NE(again, nullptr);
    qrect a, b;
    FLDgetRectInParent(f, a);
    FLDgetRectInParent(again, b);
    EXPECT_EQ(std::vector<int32_t>({a.left, a.top, a.right, a.bottom}), std::vector<int32_t>({b.left, b.top, b.right, b.bottom}));
    EXPECT_EQ(again->background, f->background);
    EXPECT_EQ(again->foreground, f->foreground);
    EXPECT_EQ(again->pattern, f->pattern);
    EXPECT_TRUE(FLDisDisabled(again));
    EXPECT_EQ(FLDgetName(window, again), "eCity");
    str255 text;
    ASSERT_TRUE(FLDgetText(again, text));
    EXPECT_EQ(textOf(text), "City");
}

TEST_F(WindowInstances, ScalingFollowsTheScreen)
{
    os::Rect was = os::displayRect();
    os::displaySetSize(1024, 768);
    qrect screen;
    GDIgetScreenRect(0, &screen);
    ASSERT_EQ(screen.bottom - screen.top + 1, 768);
    EXPECT_EQ(WRFMTscaleVertical(100, 600), 128);
    EXPECT_EQ(WRFMTscaleVertical(100, 0), 100);
    EXPECT_EQ(WRFMTscaleCoordinate(100, false, 600, 0), 100);
    EXPECT_EQ(WRFMTscaleCoordinate(100, false, 0, 512), 200);
    os::displaySetSize(was.right - was.left, was.bottom - was.top);
}

}  // namespace

TEST_F(WindowInstances, TheClassDataOfAnOpenWindowIsItsClassAsItStandsNow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    ASSERT_NE(w, nullptr);
    // Moved, retitled and a field hidden by methods: the class data holds the window as it is now.
    EXPECT_TRUE(assign(w, WRpropTop, 60));
    EXPECT_TRUE(assign(w, WRpropWidth, 320));
    fldval title, done;
    title.setChar(str255("Now [1+1]", STRtagInternal), 0);
    attribute(w, WRpropTitle, 9, &title, done);
    auto* save = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 2, nullptr, 0));
    ASSERT_NE(save, nullptr);
    save->settingFlags |= FLDtOwnHidden;
    fldval data;
    attribute(w, WRpropClassData, 0, nullptr, data);
    ASSERT_EQ(data.type(), fftBinary);
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    data.getRaw(bytes, length);
    ASSERT_GT(length, 0);
    int error = 0;
    crb* record = LIBunpackRecord(bytes, length, error);
    ASSERT_NE(record, nullptr) << error;
    wrfmt copy(record, true, library, false, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(copy.firstListCount(), 3);
    str255 text;
    copy.getTitleText(text);
    EXPECT_EQ(textOf(text), "Now [1+1]");
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    copy.getWindowRect(left, right, top, bottom);
    EXPECT_EQ(top, 60);
    EXPECT_EQ(right - left, 320);
    EXPECT_EQ(bottom - top, 200);
    copy.setCurrentField(2);
    EXPECT_TRUE(copy.fieldLong(WRfldFlags) & (1 << WRflagBitHidden));
    str255 name;
    copy.currentFieldName(name);
    EXPECT_EQ(textOf(name), "bSave");
    // Nothing of this reached the class itself.
    wrfmt stored(w->cls.library, w->cls.number, false, &error);
    stored.getTitleText(text);
    EXPECT_EQ(textOf(text), "Orders of [#10]");
    fldval none;
    attribute(w, WRpropClassData, 10, nullptr, none);
    EXPECT_NE(none.getBool(), fvbYes);
}

TEST_F(WindowInstances, AnEnterDataWaitHoldsWhileWindowsAreOpenOrUntilItsCalculation)
{
    qcontext* main = CTXmain();
    // Without windows and without a calculation it ends at once, cancelled, and the flag is false.
    main->record.flag = 1;
    qenterdataevent alone(WINSTentryEnter, 0, nullptr, main);
    EXPECT_TRUE(alone.isReady());
    EXPECT_TRUE(alone.cancelled);
    EXPECT_EQ(main->record.flag, 0);

    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    qenterdataevent held(WINSTentryEnter, 0, w, main);
    EXPECT_FALSE(held.isReady());
    EXPECT_FALSE(held.isReady());  // asked again: still waiting
    ASSERT_TRUE(WINSTclose(w, true, false, nullptr, true));
    XWNDfreePending();
    EXPECT_TRUE(held.isReady());
    EXPECT_TRUE(held.cancelled);

    // With a calculation it waits until the calculation is true, windows or not.
    int error = 0;
    wrfmt format(library, classOf("wOrders").number, false, &error);
    for (auto [text, ready] : {std::pair{"[0]", false}, std::pair{"[2-1]", true}}) {
        std::string tokens;
        ASSERT_TRUE(WRFMTtokenizeText(format, str255(text, STRtagInternal), tokens));
        qenterdataevent until(WINSTentryEnter, 0, nullptr, main);
        until.setUntil(0, reinterpret_cast<const uint8_t*>(tokens.data()), int32_t(tokens.size()), ctx);
        EXPECT_EQ(until.isReady(), ready) << text;
        EXPECT_FALSE(until.cancelled) << text;
    }
}

TEST_F(WindowInstances, AnOpenQueuesTheEventResetTheFieldWorkAndTheFocusOnItsContext)
{
    qcontext* main = CTXmain();
    auto commands = [&] {
        std::vector<int32_t> out;
        for (qevent* e = main->head(); e; e = e->next)
            if (e->kind == EVTkindCommand)
                out.push_back(e->commandId());
        return out;
    };
    const std::vector<int32_t> before = commands();
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    const std::vector<int32_t> after = commands();
    std::vector<int32_t> added(after.begin() + std::ptrdiff_t(before.size()), after.end());
    EXPECT_EQ(added, (std::vector<int32_t>{ACMDresetEvents, ACMDdeferredFieldWork, ACMDfocusWindowForward}));
    // A window closed by its own construct gets no focus.
    fldwininst* shortLived = nullptr;
    open("wShort", "", shortLived);
    const std::vector<int32_t> last = commands();
    std::vector<int32_t> more(last.begin() + std::ptrdiff_t(after.size()), last.end());
    EXPECT_EQ(more, (std::vector<int32_t>{ACMDresetEvents, ACMDdeferredFieldWork}));
}
