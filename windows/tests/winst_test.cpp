// Window instances on the headless display: a library built from class sources, windows opened
// from its classes, their fields, methods, places and titles, and closing them in order. The
// method runner is watched so that a test sees which methods ran, in which order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "app/libsource.h"
#include "core/dde.h"
#include "core/eventmessage.h"
#include "core/locale.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "datafile/threadctx.h"
#include "fields/bobj.h"
#include "fields/buttons.h"
#include "fields/checkbox.h"
#include "fields/combo.h"
#include "fields/droplist.h"
#include "fields/entry.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "fields/masked.h"
#include "fields/picture.h"
#include "fields/popuplist.h"
#include "fields/popupmenu.h"
#include "fields/scrollbox.h"
#include "fields/attributes.h"
#include "fields/smallfields.h"
#include "fields/styletable.h"
#include "fields/tabstrip.h"
#include "fields/scrollbox.h"
#include "windows/winfields.h"
#include "windows/testpage.h"
#include "windows/services.h"
#include "fields/tests/fixture.h"
#include "library/classrecords.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/systables.h"
#include "library/services.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "os/display.h"
#include "platform/wndborder.h"
#include "os/input.h"
#include "os/window.h"
#include "platform/gdifonts.h"
#include "platform/gdiscreen.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/enterdata.h"
#include "windows/fieldmove.h"
#include "windows/fieldmake.h"
#include "windows/winattrs.h"
#include "windows/wincommands.h"
#include "windows/winst.h"
#include "windows/winstatusbar.h"
#include "windows/wrfmt.h"
#include "fields/statusbar.h"
#include "platform/wndcomponents.h"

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
property 456 1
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
        // The display's test support empties the field layer's services: the fields' data-entry
        // states come from the window layer again, and OK and cancel end its data-entry waits.
        FLDservices fieldServices = FLDserviceTable();
        fieldServices.windowEntryState = WINSTentryStateOf;
        fieldServices.finishEnterData = WINSTfinishEnterData;
        FLDsetServices(fieldServices);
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
        write("wPick.cls", "class wPick\nkind window\ninstancevar iColours list\ninstancevar iSizes list\n"
                           "instancevar iName character 20\nfield popuplist plColour 10 10 22 120\ndata iColours\n"
                           "text iColours.iName\n");
        write("wGift.cls", "class wGift\nkind window\ninstancevar iWrap integer\ninstancevar iCard integer\n"
                           "field checkbox cbWrap 10 10 20 120\ndata iWrap\ntext Wrap ([iWrap])\nproperty 461 1\n");
        write("wChoose.cls", "class wChoose\nkind window\nfield 8 dlSize 10 10 22 120\nproperty 511 7\n");
        write("wShade.cls", "class wShade\nkind window\ninstancevar iShades list\ninstancevar iName character 20\n"
                            "instancevar iShade character 20\nfield 11 cbShade 10 10 22 120\ndata iShade\n"
                            "text upper(iShades.iName)\nproperty 435 iShades\nproperty 511 8\nproperty 453 1\n");
        write("wMenuPick.cls", "class wMenuPick\nkind window\nfield popupmenu pmPlain 10 10 22 120\n");
        write("wPhoto.cls", "class wPhoto\nkind window\ninstancevar iPhoto picture\n"
                            "field 6 pPhoto 10 10 60 60\ndata iPhoto\n");
        write("wButtons.cls", "class wButtons\nkind window\ninstancevar iSize integer\n"
                              "field button bGo 10 10 24 80\ntext Go [1+1]\n"
                              "field radio rOne 40 10 20 80\ndata iSize\ntext One\n"
                              "field tabstrip tPages 70 10 24 300\ntext A,B,C\n"
                              "field scrollbox sBox 100 10 80 200\n");
        write("wStatus.cls", "class wStatus\nkind window\nproperty 804 1\nfield 0 eOne 10 10 20 100\n");
        write("wBoxed.cls", "class wBoxed\nkind window\nmethod $construct\n  Calculate #10 as 1\n"
                            "field scrollbox sBox 10 10 150 250\nmethod $construct\n  Calculate #10 as 2\n"
                            "field 0 eInside 20 20 20 100\nmethod $construct\n  Calculate #10 as 3\n"
                            "field 0 eAfter 200 20 20 100\nmethod $construct\n  Calculate #10 as 4\n");
        // A class that makes no data-entry request: entry fields, one inside a scroll box, and a
        // button area that is gated and active only while entering; field 2 is entered first.
        write("wEnter.cls", "class wEnter\nkind window\nproperty 425 0\nproperty 430 2\nfield 0 eFirst 10 10 20 100\n"
                            "field 0 eSecond 40 10 20 100\nfield 4 aGated 70 10 30 60\nproperty 456 1\n"
                            "property 457 0\nproperty 458 1\nfield scrollbox sBox 110 10 80 200\nfield 0 eInside 120 20 20 100\n");
        write("wOrdered.cls", "class wOrdered\nkind window\nmethod $canclose\n  Quit method kTrue\n"
                              "method $destruct\n  Calculate #10 as 1\nfield 0 eOne 10 10 20 100\n"
                              "method $destruct\n  Calculate #10 as 2\n");
        write("wAsk.cls", "class wAsk\nkind window\nmethod $canclose\n  Quit method kFalse\n");
        write("fRemote.cls", "class fRemote\nkind 33\nmethod $construct\n  Calculate #10 as 9\n"
                             "field button bOk 10 10 24 80\ntext OK\n");
        write("tRemote.cls", "class tRemote\nkind 32\n");
        write("fTested.cls", "class fTested\nkind 33\ntaskclass tRemote\nproperty 401 10\nproperty 402 20\n"
                             "property 403 150\nproperty 404 250\n");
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
    // wOrders opened with its first two fields naming styles (0: none).
    fldwininst* openStyled(int32_t first, int32_t second)
    {
        {
            CLASSREF cls = classOf("wOrders");
            wrfmt format(cls.library, cls.number, false);
            const int32_t numbers[] = {first, second};
            for (int n : {1, 2}) {
                format.setCurrentField(n);
                format.setFieldLong(WRfldStyleNumber, numbers[n - 1]);
            }
        }
        fldwininst* w = nullptr;
        EXPECT_EQ(open("wOrders", "", w), 0);
        return w;
    }
    static fldbasic* fieldOf(fldwininst* w, int n)
    {
        return static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, n, nullptr, 0));
    }
    // The live field of field n of a format, made as window-level field number place.
    static int32_t heightOf(fldbasic* f)
    {
        qrect r;
        FLDgetRectInParent(f, r);
        return r.bottom - r.top + 1;
    }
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

// Constructing a window runs its fields' construct methods, the fields inside a container before
// the container, and then the window's own.
TEST_F(WindowInstances, ConstructRunsTheFieldsInsideAContainerBeforeTheContainer)
{
    {
        CLASSREF cls = classOf("wBoxed");
        wrfmt format(cls.library, cls.number, false);
        format.setCurrentField(2);
        format.setFieldContainer(1, 0);
    }
    runs.clear();
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wBoxed", "", w), 0);
    std::vector<ran> order = runsOf(INSTmethodConstruct);
    auto at = [&](int line) {
        auto it = std::find(order.begin(), order.end(), ran{"wBoxed", line, INSTmethodConstruct});
        return it == order.end() ? -1 : int(it - order.begin());
    };
    ASSERT_EQ(order.size(), 4u);
    EXPECT_LT(at(2), at(1)) << "the field inside the box first";
    EXPECT_EQ(at(0), 3) << "the window's own last";
    EXPECT_GE(at(3), 0);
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

// Closing asks the window first, then runs its destruct and then its fields'.
TEST_F(WindowInstances, ClosingAsksTheWindowBeforeItsDestructsRun)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrdered", "", w), 0);
    runs.clear();
    EXPECT_TRUE(WINSTclose(w, true, true, nullptr, false));
    std::vector<ran> order;
    for (const ran& r : runs)
        if (r.number == INSTmethodCanClose || r.number == INSTmethodDestruct)
            order.push_back(r);
    EXPECT_EQ(order, (std::vector<ran>{{"wOrdered", 0, INSTmethodCanClose},
                                       {"wOrdered", 0, INSTmethodDestruct},
                                       {"wOrdered", 1, INSTmethodDestruct}}));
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
    // A title whose calculation does not fit is refused whole, never cut.
    fldval tooLong, refused;
    const std::string longTitle(WRmaxTitleBytes + 10, 'x');
    tooLong.setCharData(STRtagInternal, longTitle.data(), int32_t(longTitle.size()), 0);
    fldval* values[1] = {&tooLong};
    notationparams params(nullptr, &ctx, values, -1);
    EXPECT_FALSE(WINSTattribute(w->windowInstance(), nullptr, WRpropTitle, 9, 0, params, refused));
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
    WNDborderStruct border;
    WNDgetBorderSpec(f->fieldWindow, &border);
    border.kind = 1;
    border.pen.width = 3;
    border.pen.colour = 0x00ABCDEF;
    WNDsetBorderSpec(f->fieldWindow, &border, 1);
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
    WNDborderStruct kept;
    WNDgetBorderSpec(again->fieldWindow, &kept);
    EXPECT_EQ(kept.kind, 1);
    EXPECT_EQ(kept.pen.width, 3);
    EXPECT_EQ(kept.pen.colour, 0x00ABCDEFu);
    EXPECT_EQ(FLDgetName(window, again), "eCity");
    str255 text;
    ASSERT_TRUE(FLDgetText(again, text));
    EXPECT_EQ(textOf(text), "City");
}

// The text specification goes into the record and comes back from it: the font as an entry of the
// library's font table with its size, the style, the justification and the text colour; a height
// in lines counts lines of the record's font.
TEST_F(WindowInstances, AFieldsFontStyleJustificationAndTextColourSurviveItsRecord)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    auto* f = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 1, nullptr, 0));
    ASSERT_NE(f, nullptr);
    const std::string third = WINSTfontEntryName(library, 3);
    ASSERT_FALSE(third.empty());
    qfnt q = FLDfontOf(f);
    GDIsetFontName(&q, third.data(), uint16_t(third.size()));
    FLDtextSpec spec = f->textSpec;
    spec.font = q.number;
    spec.size = 14;
    spec.style = 3;
    spec.property = 2;
    spec.colour = 0x00123456;
    FLDsetTextSpec(f, spec);

    wrfmt target(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTstoreField(f, target, 0), 1);
    target.setCurrentField(1);
    EXPECT_EQ(uint32_t(target.fieldLong(WRfldAppearance16)), 2u | (14u << 16));
    fldbasic* again = makeField(target, 1, w, 3);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->textSpec.font, spec.font);
    EXPECT_EQ(again->textSpec.size, 14);
    EXPECT_EQ(again->textSpec.style, 3);
    EXPECT_EQ(again->textSpec.property, 2u);
    EXPECT_EQ(again->textSpec.colour, 0x00123456u);

    // Two lines of a 14-point font.
    target.setFieldLong(WRfldHeight, -2);
    fldbasic* lines = makeField(target, 1, w, 4);
    ASSERT_NE(lines, nullptr);
    qfnt shown = FLDfontOf(lines);
    EXPECT_EQ(heightOf(lines), 2 * GDIfontHeight(&shown));

    // A record that did not come from a field (its class's properties made it) gives what was
    // set in it; where it holds 0 the field keeps its own.
    wrfmt plain(nullptr, nullptr, false);
    ASSERT_EQ(plain.addField(WRkindEntry, true, 10, 20, 24, 100, 0), 0);
    plain.setFieldLong(WRfldFontStyle, 3);
    plain.setFieldLong(WRfldJustify, 2);
    fldbasic* own = makeField(plain, 1, w, 5);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->textSpec.style, 3);
    EXPECT_EQ(own->textSpec.property, 2u);
    const uint32_t kindColour = own->textSpec.colour;
    plain.setFieldLong(WRfldSpecColour, 0x00abcdef);
    fldbasic* coloured = makeField(plain, 1, w, 6);
    ASSERT_NE(coloured, nullptr);
    EXPECT_EQ(coloured->textSpec.colour, 0x00abcdefu);
    EXPECT_NE(kindColour, 0x00abcdefu);
}

TEST_F(WindowInstances, PopupMenusMadeFromTheirClassStartInTheSystemLook)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wMenuPick", "", w), 0);
    auto* menu = dynamic_cast<fldwinpopmenu*>(w->firstChild);
    ASSERT_NE(menu, nullptr);
    WNDborderStruct border;
    WNDgetBorderSpec(menu->fieldWindow, &border);
    EXPECT_EQ(border.kind, FLDsystemBorderKind);
    EXPECT_EQ(border.outer, 2);
    EXPECT_EQ(border.middle, 2);
}

TEST_F(WindowInstances, APopupListWrittenBackKeepsItsSelectionModeDataNameAndCalculation)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wPick", "", w), 0);
    auto* p = dynamic_cast<fldplist*>(w->firstChild);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->multiple);
    // Made from the class, it has the system popup button look.
    WNDborderStruct border;
    WNDgetBorderSpec(p->fieldWindow, &border);
    EXPECT_EQ(border.kind, FLDsystemBorderKind);
    // Changed as a method would: several lines, another list, another calculation.
    fldval on, name, done;
    on.setBool(fvbYes, 0);
    ASSERT_TRUE(FLDattribute(p, PLISTpropMultiple, FLDopAssign, &on, done));
    name.setChar(str255("iSizes", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(p, PLISTpropDataName, FLDopAssign, &name, done));
    ASSERT_EQ(done.getBool(), fvbYes);
    ASSERT_TRUE(p->setCalculation("iSizes.iName"));
    // The class holds the calculation as its tokens: it reads back with the variable's group named.
    const std::string source = "$instvars.iSizes.iName";
    wrfmt copy(library, classOf("wPick").number, false);
    const int line = WRFMTstoreField(p, copy, 0);
    ASSERT_GT(line, 0);
    copy.setCurrentField(line);
    EXPECT_EQ(copy.fieldKind(), WRkindPopupList);
    EXPECT_TRUE(uint32_t(copy.fieldLong(WRfldFlags)) & 0x40000u);
    str255 stored;
    copy.getFieldDataName(stored);
    EXPECT_EQ(textOf(stored), "iSizes");
    copy.getFieldText(stored);
    EXPECT_EQ(textOf(stored), source);
    // Made again from what was written, it is the same field.
    auto* again = dynamic_cast<fldplist*>(makeField(copy, line, w, 2));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->multiple);
    EXPECT_EQ(again->calc.source, source);
    EXPECT_TRUE(again->dataRef.equals(p->dataRef, false));
    // Single selection and no calculation clear what the class held.
    p->multiple = false;
    ASSERT_TRUE(p->setCalculation(""));
    const int plain = WRFMTstoreField(p, copy, 0);
    copy.setCurrentField(plain);
    EXPECT_FALSE(uint32_t(copy.fieldLong(WRfldFlags)) & 0x40000u);
    copy.getFieldText(stored);
    EXPECT_EQ(textOf(stored), "");
}

// Buttons and tab strips changed while open and written back into their class are made again as
// they were: a button's mode, entry flags, icon, face and text calculation; a radio's variable; a
// tab strip's names, colours, flags, margin, overlap and current tab.
TEST_F(WindowInstances, ButtonsAndTabStripsWrittenBackAreMadeAgainAsTheyWere)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wButtons", "", w), 0);
    fldwinpush* push = nullptr;
    fldwinradio* radio = nullptr;
    fldtabstrip* tabs = nullptr;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling) {
        if (auto* p = dynamic_cast<fldwinpush*>(f))
            push = p;
        if (auto* r = dynamic_cast<fldwinradio*>(f))
            radio = r;
        if (auto* t = FLDasTabStrip(f))
            tabs = t;
    }
    fldsbox* box = nullptr;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        if (FLDasScrollBox(f))
            box = FLDasScrollBox(f);
    ASSERT_TRUE(push && radio && tabs && box);
    fldval on, done;
    on.setBool(fvbYes, 0);
    ASSERT_TRUE(FLDattribute(box, FLDpropVertScrollBar, FLDopAssign, &on, done));
    push->setMode(7);
    push->entryFlags = PUSHactiveWhenIdle | PUSHneedsEntryFlag;
    push->setIconId(1601);
    push->colourFlag = 1;  // a face of style 2
    push->pushFlags &= uint8_t(~PUSHgreyWhenDisabled);
    tabs->setTabs("X,Y,Z", false);
    tabs->current = 2;
    tabs->overlap = 3;
    tabs->leftMargin = 9;
    tabs->selectedFill = 0x0000FF;
    tabs->baseline = false;

    wrfmt copy(library, classOf("wButtons").number, false);
    const int pushLine = WRFMTstoreField(push, copy, 0), radioLine = WRFMTstoreField(radio, copy, 0),
              tabsLine = WRFMTstoreField(tabs, copy, 0);
    ASSERT_TRUE(pushLine > 0 && radioLine > 0 && tabsLine > 0);
    auto* b = dynamic_cast<fldwinpush*>(makeField(copy, pushLine, w, 11));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mode, 7);
    EXPECT_EQ(b->entryFlags, PUSHactiveWhenIdle | PUSHneedsEntryFlag);
    EXPECT_EQ(b->iconId, 1601);
    EXPECT_EQ(b->style, PUSHstyleSystem);
    EXPECT_EQ(b->colourFlag, 1);
    EXPECT_FALSE(b->pushFlags & PUSHgreyWhenDisabled);
    ASSERT_NE(PUSHtextCalcOf(b), nullptr);
    EXPECT_EQ(PUSHtextCalcOf(b)->source, "Go [1+1]");  // the calculation, not the text it showed

    auto* r = dynamic_cast<fldwinradio*>(makeField(copy, radioLine, w, 12));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->dataRef.equals(radio->dataRef, false));

    auto* t = FLDasTabStrip(makeField(copy, tabsLine, w, 13));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tabsText(), "X,Y,Z");
    EXPECT_EQ(t->current, 2);
    EXPECT_EQ(t->overlap, 3);
    EXPECT_EQ(t->leftMargin, 9);
    EXPECT_EQ(t->selectedFill, 0x0000FFu);
    EXPECT_EQ(t->unselectedFill, FLDcolourDefault);
    EXPECT_FALSE(t->baseline);
    EXPECT_TRUE(t->secondFlag);

    // A scroll box keeps its scroll bars (bits 14 and 13 of its flags).
    const int boxLine = WRFMTstoreField(box, copy, 0);
    copy.setCurrentField(boxLine);
    EXPECT_TRUE(uint32_t(copy.fieldLong(WRfldFlags)) & 0x4000u);
    EXPECT_FALSE(uint32_t(copy.fieldLong(WRfldFlags)) & 0x2000u);
    auto* boxAgain = FLDasScrollBox(makeField(copy, boxLine, w, 14));
    ASSERT_NE(boxAgain, nullptr);
    EXPECT_TRUE(WNDgetWindowLong(FLDgetHwnd(boxAgain), -16) & FLDstyleVScroll);
}

// A field object changed as a method would and written back is made again as it was: its kind,
// colours, pattern, border and line, floating edges and justification; its text for a text object.
TEST_F(WindowInstances, AFieldObjectWrittenBackKeepsItsObject)
{
    wrfmt source(nullptr, nullptr, false);
    ASSERT_EQ(source.addField(WRkindBackgroundField, true, 10, 20, 30, 100, 0), 0);
    source.setFieldLong(BOBJcolObjectKind, BOBJkindRect);
    ASSERT_EQ(source.addField(WRkindBackgroundField, true, 50, 20, 20, 100, 0), 0);
    source.setFieldLong(BOBJcolObjectKind, BOBJkindText);
    source.setFieldText(reinterpret_cast<const unsigned char*>("Total"), 5);
    fldwindow* window = openWindow();
    auto* rect = FLDasBackgroundField(makeField(source, 1, window, 1));
    auto* text = FLDasBackgroundField(makeField(source, 2, window, 2));
    ASSERT_TRUE(rect && text);
    ASSERT_EQ(rect->object.kind, BOBJkindRect);
    rect->object.fore = 0x0000FF;
    rect->object.back = 0x00FF00;
    rect->object.pattern = 3;
    rect->object.border.kind = 6;
    rect->object.border.pen.width = 2;
    rect->object.floating = 3;
    rect->object.justification = 2;
    text->object.textColour = 0x123456;

    wrfmt target(nullptr, nullptr, false);
    const int rectLine = WRFMTstoreField(rect, target, 0), textLine = WRFMTstoreField(text, target, 0);
    ASSERT_TRUE(rectLine > 0 && textLine > 0);
    target.setCurrentField(rectLine);
    EXPECT_EQ(target.fieldKind(), WRkindBackgroundField);
    auto* again = FLDasBackgroundField(makeField(target, rectLine, window, 3));
    ASSERT_NE(again, nullptr);
    const fldbobj& o = again->object;
    EXPECT_EQ(o.kind, BOBJkindRect);
    EXPECT_TRUE(o.flags & BOBJfieldObject);
    EXPECT_EQ(std::vector<uint32_t>({o.fore, o.back}), std::vector<uint32_t>({0x0000FFu, 0x00FF00u}));
    EXPECT_EQ(o.pattern, 3);
    EXPECT_EQ(o.border.kind, 6);
    EXPECT_EQ(o.border.pen.width, 2);
    EXPECT_EQ(o.floating, 3);
    EXPECT_EQ(o.justification, 2u);
    qrect a, b;
    FLDgetRectInParent(rect, a);
    FLDgetRectInParent(again, b);
    EXPECT_EQ(std::vector<int32_t>({a.left, a.top, a.right, a.bottom}), std::vector<int32_t>({b.left, b.top, b.right, b.bottom}));

    auto* textAgain = FLDasBackgroundField(makeField(target, textLine, window, 4));
    ASSERT_NE(textAgain, nullptr);
    EXPECT_EQ(textAgain->object.kind, BOBJkindText);
    EXPECT_EQ(textAgain->object.content, "Total");
    EXPECT_EQ(textAgain->object.textColour, 0x123456u);
}

// A picture field shows the picture of its variable, writes its own picture back when it loses the
// focus, and is written into its class with its variable, flags and alignment.
TEST_F(WindowInstances, APictureFieldShowsAndSetsItsVariable)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wPhoto", "", w), 0);
    fldpicture* p = FLDasPicture(w->firstChild);
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->dataRef.isNull());
    const std::string first = "picture one", second = "another picture";
    auto put = [&](const std::string& bytes) {
        fldval v;
        v.setData(fftPicture, reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size()), 0);
        DMputFieldVal(p->dataRef, v);
    };
    auto held = [&] {
        fldval v;
        DMgetFieldVal(p->dataRef, 0, 0, v);
        unsigned char* bytes = nullptr;
        int32_t length = 0;
        v.getRaw(bytes, length);
        return std::string(reinterpret_cast<const char*>(bytes), size_t(std::max(length, 0)));
    };
    auto shown = [&] { return std::string(reinterpret_cast<const char*>(p->painter.picture.data()), size_t(p->painter.picture.length())); };
    put(first);
    p->refreshData(true);
    EXPECT_EQ(shown(), first);
    // A picture given to the field (as a paste would) reaches the variable when the focus leaves.
    ASSERT_TRUE(FLDsetPicture(p, reinterpret_cast<const uint8_t*>(second.data()), int32_t(second.size()), false));
    EXPECT_EQ(held(), first);
    fldevent leave(FLDevForward, p, nullptr, nullptr, 0, false, 0, nullptr);
    qevent* out = nullptr;
    p->sendEventToOwner(leave, out);
    EXPECT_EQ(held(), second);
    // A disabled field writes nothing back.
    FLDsetPicture(p, reinterpret_cast<const uint8_t*>(first.data()), int32_t(first.size()), false);
    FLDsetDisabled(p, true);
    fldevent again(FLDevForward, p, nullptr, nullptr, 0, false, 0, nullptr);
    p->sendEventToOwner(again, out);
    EXPECT_EQ(held(), second);
    FLDsetDisabled(p, false);

    // Written back with its settings and made again.
    p->noScaling = true;
    p->keepAspect = true;
    p->painter.cache = false;
    p->alignment = 0x12;
    wrfmt copy(library, classOf("wPhoto").number, false);
    const int line = WRFMTstoreField(p, copy, 0);
    ASSERT_GT(line, 0);
    auto* made = FLDasPicture(makeField(copy, line, w, 2));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->dataRef.equals(p->dataRef, false));
    EXPECT_TRUE(made->noScaling);
    EXPECT_TRUE(made->keepAspect);
    EXPECT_FALSE(made->painter.cache);
    EXPECT_EQ(made->alignment, 0x12);
    EXPECT_FALSE(made->calculated);

    // A calculated field shows its calculation's value and never writes back.
    fldval v, r;
    v.setBool(fvbYes, 0);
    ASSERT_TRUE(FLDattribute(p, PICTpropCalculated, FLDopAssign, &v, r));
    v.setCharData(STRtagOs, "iPhoto", 6, 0);
    ASSERT_TRUE(FLDattribute(p, PICTpropCalculation, FLDopAssign, &v, r));
    EXPECT_EQ(r.getBool(), fvbYes);
    EXPECT_EQ(shown(), second);
    FLDsetPicture(p, reinterpret_cast<const uint8_t*>(first.data()), int32_t(first.size()), false);
    p->storeToData();
    EXPECT_EQ(held(), second);
    const int calculatedLine = WRFMTstoreField(p, copy, 0);
    auto* calculated = FLDasPicture(makeField(copy, calculatedLine, w, 3));
    ASSERT_NE(calculated, nullptr);
    EXPECT_TRUE(calculated->calculated);
    EXPECT_EQ(calculated->calc.source, "iPhoto");
}

// Widened by 30 pixels, a window moves the objects on it by their floating edges: an object
// whose right edge floats (2) grows by 30, one whose left and right edges float (1 + 2) moves.
TEST_F(WindowInstances, ObjectsFollowTheWindowsWidthByTheirFloatingEdges)
{
    wrfmt source(nullptr, nullptr, false);
    const int32_t floats[] = {2, 3, 0};
    for (int32_t f : floats) {
        ASSERT_EQ(source.addField(WRkindBackgroundField, true, 10 + 30 * int(&f - floats), 20, 20, 50, 0), 0);
        source.setFieldLong(BOBJcolObjectKind, BOBJkindRect);
        source.setFieldLong(BOBJcolFloating, f);
    }
    fldwindow* window = openWindow();
    std::vector<fldbasic*> made;
    for (int n = 1; n <= 3; ++n)
        made.push_back(makeField(source, n, window, n));
    auto across = [](fldbasic* f) {
        qrect r;
        FLDgetRectInParent(f, r);
        return std::vector<int32_t>{r.left, r.right};
    };
    const std::vector<int32_t> grows = across(made[0]), moves = across(made[1]), stays = across(made[2]);
    os::Win w = FLDgetHwnd(window);
    qrect r;
    FLDgetRectInParent(window, r);
    WNDmoveWindow(w, r.left, r.top, r.right - r.left + 1 + 30, r.bottom - r.top + 1, false);
    pumpMessages();
    EXPECT_EQ(across(made[0]), (std::vector<int32_t>{grows[0], grows[1] + 30}));
    EXPECT_EQ(across(made[1]), (std::vector<int32_t>{moves[0] + 30, moves[1] + 30}));
    EXPECT_EQ(across(made[2]), stays);
}

TEST_F(WindowInstances, FieldsFollowTheWindowByTheFloatCodeOfTheirRecords)
{
    // Column 21 holds the float code: 1 the right edge follows the width, 2 the field moves
    // across, 0 it stays; the code is written back as it was read.
    wrfmt source(nullptr, nullptr, false);
    const int32_t codes[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(source.addField(WRkindEntry, true, 10 + 30 * i, 20, 20, 50, 0), 0);
        source.setFieldLong(WRfldFloating, codes[i]);
    }
    fldwindow* window = openWindow();
    std::vector<fldbasic*> made;
    for (int n = 1; n <= 3; ++n)
        made.push_back(makeField(source, n, window, n));
    auto across = [](fldbasic* f) {
        qrect r;
        FLDgetRectInParent(f, r);
        return std::vector<int32_t>{r.left, r.right};
    };
    const std::vector<int32_t> grows = across(made[0]), moves = across(made[1]), stays = across(made[2]);
    os::Win w = FLDgetHwnd(window);
    qrect r;
    FLDgetRectInParent(window, r);
    WNDmoveWindow(w, r.left, r.top, r.right - r.left + 1 + 30, r.bottom - r.top + 1, false);
    pumpMessages();
    EXPECT_EQ(across(made[0]), (std::vector<int32_t>{grows[0], grows[1] + 30}));
    EXPECT_EQ(across(made[1]), (std::vector<int32_t>{moves[0] + 30, moves[1] + 30}));
    EXPECT_EQ(across(made[2]), stays);
    for (int i = 0; i < 3; ++i) {
        wrfmt target(nullptr, nullptr, false);
        ASSERT_EQ(WRFMTstoreField(made[size_t(i)], target, 0), 1);
        target.setCurrentField(1);
        EXPECT_EQ(target.fieldLong(WRfldFloating), codes[i]) << i;
    }
}

TEST_F(WindowInstances, AMaskedFieldTakesItsFormatsAsWrittenOrFromTheLibrarysTables)
{
    FMTloadFormatTable(*library, 4);
    ASSERT_TRUE(FMTsetFormat(*library, 4, 2, str255("##-##", STRtagInternal)));
    wrfmt format(library, classOf("wEmpty").number, false);
    auto stored = [&](int column, const char* form) {
        std::string tokens;
        ASSERT_TRUE(WRFMTtokenizeText(format, reinterpret_cast<const unsigned char*>(form), int32_t(std::strlen(form)),
                                      tokens, 16));
        format.setFieldColumnBytes(column, tokens);
    };
    ASSERT_EQ(format.addField(WRkindMasked, true, 10, 10, 20, 100, 0), 0);
    stored(37, "02");  // mask 2 of the table
    stored(36, "1#0.0##");
    ASSERT_EQ(format.addField(WRkindMasked, true, 40, 10, 20, 100, 0), 0);
    stored(37, "1AA");  // a mask as it stands
    ASSERT_EQ(format.addField(WRkindMasked, true, 70, 10, 20, 100, 0), 0);
    stored(37, "031");  // beyond the table: no mask
    fldwindow* window = openWindow();
    auto* fromTable = dynamic_cast<fldedmsk*>(makeField(format, 1, window, 1));
    auto* written = dynamic_cast<fldedmsk*>(makeField(format, 2, window, 2));
    auto* none = dynamic_cast<fldedmsk*>(makeField(format, 3, window, 3));
    ASSERT_TRUE(fromTable && written && none);
    EXPECT_EQ(fromTable->maskText(), "##-##");
    EXPECT_EQ(fromTable->displayFormat, "#0.0##");
    EXPECT_EQ(fromTable->formatKind, 0);
    EXPECT_EQ(written->maskText(), "AA");
    EXPECT_FALSE(none->mask);

    // Written back, a mask of the table is stored by its number, another as it stands.
    wrfmt target(library, classOf("wEmpty").number, false);
    int first = WRFMTstoreField(fromTable, target, 0), second = WRFMTstoreField(written, target, 0);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    auto form = [&](int field, int column) {
        target.setCurrentField(field);
        str255 text;
        WRFMTdetokenizeText(target, target.fieldColumnBytes(column), text, 16);
        return textOf(text);
    };
    EXPECT_EQ(form(first, 37), "02");
    EXPECT_EQ(form(first, 36), "1#0.0##");
    EXPECT_EQ(form(second, 37), "1AA");
    auto* again = dynamic_cast<fldedmsk*>(makeField(target, first, window, 4));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->maskText(), "##-##");
    EXPECT_EQ(again->displayFormat, "#0.0##");
}

TEST_F(WindowInstances, ButtonsAndTextObjectsOfAClassShowTheirTextsCalculationsEvaluated)
{
    wrfmt format(nullptr, nullptr, false);
    ASSERT_EQ(format.addField(WRkindPushButton, true, 10, 10, 24, 100, 0), 0);
    format.setFieldText(reinterpret_cast<const unsigned char*>("Total [2+3]"), 11);
    ASSERT_EQ(format.addField(WRkindRadio, true, 40, 10, 20, 100, 0), 0);
    format.setFieldText(reinterpret_cast<const unsigned char*>("Page [1+1]"), 10);
    ASSERT_EQ(format.addField(WRkindBackgroundField, true, 70, 10, 20, 100, 0), 0);
    format.setFieldLong(3, 74);  // a field object of the single-line text kind
    format.setFieldText(reinterpret_cast<const unsigned char*>("Sum [3*3]"), 9);
    fldwindow* window = openWindow();
    fldbasic* push = makeField(format, 1, window, 1);
    fldbasic* radio = makeField(format, 2, window, 2);
    auto* text = dynamic_cast<fldbobjfield*>(makeField(format, 3, window, 3));
    str255 shown;
    FLDgetText(push, shown);
    EXPECT_EQ(textOf(shown), "Total 5");
    FLDgetText(radio, shown);
    EXPECT_EQ(textOf(shown), "Page 2");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->object.content, "Sum [3*3]");
    EXPECT_EQ(text->object.textCalc.evaluate(), "Sum 9");
}

TEST_F(WindowInstances, AGroupBoxHoldsTheFieldsOfItsRecordAndShowsItsCaption)
{
    wrfmt format(nullptr, nullptr, false);
    ASSERT_EQ(format.addField(WRkindGroupBox, true, 10, 10, 100, 200, 0), 0);
    format.setLineText(1, str255("gAddress", STRtagInternal));
    format.setFieldText(reinterpret_cast<const unsigned char*>("Address [1+1]"), 13);
    format.setFieldLong(42, 3);
    ASSERT_EQ(format.addField(WRkindEntry, true, 20, 5, 20, 80, 1), 0);
    format.setLineText(2, str255("eStreet", STRtagInternal));
    ASSERT_EQ(format.addField(WRkindEntry, true, 150, 10, 20, 80, 0), 0);
    fldwindow* window = openWindow();
    auto* box = dynamic_cast<fldgbox*>(makeField(format, 1, window, 1));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(format.currentField(), 1);
    EXPECT_EQ(box->borderConstant(), 1404);  // kind 3
    EXPECT_EQ(box->caption.source, "Address [1+1]");
    str255 caption;
    FLDgetText(box, caption);
    EXPECT_EQ(textOf(caption), "Address 2");
    // Only the field the box holds is made inside it, placed within it.
    ASSERT_NE(box->firstChild, nullptr);
    EXPECT_EQ(box->firstChild, box->lastChild);
    EXPECT_EQ(FLDgetName(box, box->firstChild), "eStreet");
    qrect r;
    FLDgetRectInParent(box->firstChild, r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 20);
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

TEST_F(WindowInstances, OkAndCancelEndTheFirstPendingEnterDataWait)
{
    // The field layer's OK and cancel reach the first wait still pending on the main context: OK
    // sets the flag, cancel clears it, and each ends only that wait.
    qcontext* main = CTXmain();
    ASSERT_TRUE(FLDserviceTable().finishEnterData);
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    for (bool accept : {true, false}) {
        auto* first = new qenterdataevent(WINSTentryEnter, 0, w, main);
        auto* second = new qenterdataevent(WINSTentryEnter, 0, w, main);
        main->insertAfter(first, nullptr);
        main->insertAfter(second, first);
        main->record.flag = accept ? 0 : 1;
        FLDserviceTable().finishEnterData(accept, false);
        EXPECT_TRUE(first->done) << accept;
        EXPECT_TRUE(first->isReady()) << accept;
        EXPECT_EQ(main->record.flag, accept ? 1 : 0);
        EXPECT_FALSE(second->done) << accept;
        EXPECT_FALSE(second->isReady()) << accept;
        delete first;
        delete second;
    }
    // The find variant with no value to find ends with the flag cleared: nothing was found.
    auto* find = new qenterdataevent(WINSTentryFind, 0, nullptr, main);
    main->insertAfter(find, nullptr);
    main->record.flag = 1;
    FLDserviceTable().finishEnterData(true, false);
    EXPECT_TRUE(find->done);
    EXPECT_EQ(main->record.flag, 0);
    delete find;
}

// A library whose one value, "iTotal", conversations may watch.
class watchedLibrary : public ddelibrary {
public:
    explicit watchedLibrary(std::string name) : name_(std::move(name)) {}
    std::string name() const override { return name_; }
    int valueType(const std::string& item) override { return item == "iTotal" ? 21 : -1; }
    bool readValue(const std::string&, DDEvalue& out) override
    {
        out = DDEvalue{false, {}, total};
        return true;
    }
    bool assignValue(const std::string&, const DDEvalue& value) override
    {
        total = value.text;
        return true;
    }
    std::string total = "1";

private:
    std::string name_;
};

TEST_F(WindowInstances, OkOfDataEntryTellsTheWatchingConversationsAndCancelDoesNot)
{
    auto server = std::make_shared<watchedLibrary>("served.lbs");
    auto client = std::make_shared<watchedLibrary>("watching.lbs");
    DDErecord* served = DDEcreateRecord(server);
    DDErecord* watching = DDEcreateRecord(client);
    ASSERT_TRUE(DDEsetServerLibrary("served.lbs"));
    DDEsetAccept(DDEacceptAdvises, true);
    DDEsetAccept(DDEacceptRequests, true);
    ASSERT_TRUE(DDEsetServerLibrary("watching.lbs"));
    str255 service;
    RESloadString(849, service);
    ASSERT_TRUE(DDEopenChannel(textOf(service) + "|served"));
    ASSERT_TRUE(DDEadviseStart("iTotal"));
    ASSERT_TRUE(DDEsetServerLibrary("served.lbs"));
    for (DDEpending p; DDEtakePending(p);) {
    }
    qcontext* main = CTXmain();
    for (bool accept : {false, true}) {
        server->total = accept ? "3" : "2";
        auto* wait = new qenterdataevent(WINSTentryEnter, 0, nullptr, main);
        main->insertAfter(wait, nullptr);
        WINSTfinishEnterData(accept, false);
        EXPECT_TRUE(wait->done);
        delete wait;
        std::vector<std::string> received;
        for (DDEpending p; DDEtakePending(p);)
            if (p.kind == 2)
                received.push_back(p.value.text);
        EXPECT_EQ(received, accept ? std::vector<std::string>{"3"} : std::vector<std::string>{}) << accept;
    }
    DDEsetServerLibrary("watching.lbs");
    DDEcloseChannels(true);
    DDEdestroyRecord(watching);
    DDEdestroyRecord(served);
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

TEST_F(WindowInstances, CommandsFindFieldsByWindowNumberNameOrPathButNeverInAHiddenWindow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    auto* customer = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 1, nullptr, 0));
    auto* save = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 2, nullptr, 0));
    ASSERT_TRUE(customer && save);
    struct Case {
        const char* name;
        fldbasic* found;
    } cases[] = {
        {"eCustomer", customer},
        {"2", save},
        {"wOrders.bSave", save},
        {"wOrders.1", customer},
        {"$windows.wOrders.$fields.bSave", save},
        {"", nullptr},
        {"0", nullptr},
        {"2x", nullptr},
        {"wOrders.", nullptr},
        {"wNone.eCustomer", nullptr},
        // Only walked: a call or a calculated part names nothing.
        {"$windows.wOrders.$fields.$first()", nullptr},
        {"$windows.[\"wOrders\"].$fields.bSave", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WINSTfindField(ctx, c.name), c.found) << c.name;
    // A window private to another task is out of reach by its name and by a path.
    fldwininst* other = nullptr;
    ASSERT_EQ(open("wPalette", "", other), 0);
    wininst* i = w->windowInstance();
    i->flags |= INSTprivate;
    i->task = other->windowInstance();
    for (const char* name : {"wOrders.bSave", "$windows.wOrders.$fields.bSave"})
        EXPECT_EQ(WINSTfindField(ctx, name), nullptr) << name;
    i->flags &= ~INSTprivate;
    i->task = nullptr;
}

namespace {

// A field attribute as a method reaches it (get, assign or can-assign) through the field's item.
bool fieldAttribute(RECREF& ctx, fldbasic* f, int id, int op, int32_t value, fldval& result)
{
    winfielditem item(f, nullptr, 0);
    fldval given;
    given.setLong(value);
    fldval* values[1] = {&given};
    notationparams params(nullptr, &ctx, op == FLDopAssign ? values : nullptr, op == FLDopAssign ? -1 : NOTnoParams);
    return item.callMethod(id, op, 0, params, result) == 1;
}

}  // namespace

TEST_F(WindowInstances, AStyleSetsWhatItNamesRefusesMethodsAndGivesTheOwnValuesBackWhenItGoes)
{
    // The fields' own colours, as the class gives them.
    fldwininst* plain = nullptr;
    ASSERT_EQ(open("wOrders", "", plain), 0);
    const uint32_t ownBack = fieldOf(plain, 1)->background, ownFore = fieldOf(plain, 1)->foreground;
    const uint32_t saveBack = fieldOf(plain, 2)->background;
    const FLDtextSpec saveText = fieldOf(plain, 2)->textSpec;
    ASSERT_TRUE(WINSTclose(plain, true, false, nullptr, false));

    fldstyletable& t = STYLEtable(*library);
    t.currentPlatform = 4;  // with no variant of its own, platform 4 takes platform 2's
    int32_t alert = 0, calm = 0;
    ASSERT_TRUE(t.addStyle("Alert", alert, false));
    ASSERT_TRUE(t.addStyle("Calm", calm, false));
    ASSERT_TRUE(t.setStyleLong(alert, STYLEcolFlags, STYLEbackColour | STYLEforeColour));
    ASSERT_TRUE(t.setVariantLong(alert, 2, STYLEvarBackColour, 0x0000FF));
    ASSERT_TRUE(t.setVariantLong(alert, 2, STYLEvarForeColour, 0x00FFFF));
    ASSERT_TRUE(t.setStyleLong(calm, STYLEcolFlags, STYLEbackColour | STYLEfontSize | STYLEfontStyle));
    ASSERT_TRUE(t.setVariantLong(calm, 2, STYLEvarBackColour, 0x00FF00));
    ASSERT_TRUE(t.setVariantLong(calm, 2, STYLEvarFontSize, 0x114));  // the low byte is the size
    ASSERT_TRUE(t.setVariantLong(calm, 2, STYLEvarFontStyle, 1));
    const int32_t alertNumber = t.getStyleLong(alert, STYLEcolNumber), calmNumber = t.getStyleLong(calm, STYLEcolNumber);
    fldwininst* w = openStyled(alertNumber, calmNumber);
    ASSERT_NE(w, nullptr);
    fldbasic* customer = fieldOf(w, 1);
    fldbasic* save = fieldOf(w, 2);
    ASSERT_TRUE(customer && save);
    EXPECT_EQ(customer->background, 0x0000FFu);
    EXPECT_EQ(customer->foreground, 0x00FFFFu);
    EXPECT_EQ(save->background, 0x00FF00u);
    EXPECT_EQ(save->textSpec.size, 0x14);
    EXPECT_EQ(save->textSpec.style, 1);
    EXPECT_EQ(save->textSpec.font, saveText.font);

    // What the style sets cannot be assigned by a method; the rest can.
    fldval result;
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropBackColour, FLDopCanAssign, 0, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropBackColour, FLDopAssign, 0x123456, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    EXPECT_EQ(customer->background, 0x0000FFu);
    // (A face-less button on its parent's background has no colours of its own to set.)
    ASSERT_TRUE(fieldAttribute(ctx, save, PUSHpropMode, FLDopCanAssign, 0, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    ASSERT_TRUE(fieldAttribute(ctx, save, FLDpropFontSize, FLDopAssign, 9, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    EXPECT_EQ(save->textSpec.size, 0x14);

    // Written back into a class, a styled field gives its own values and its style's number.
    wrfmt copy(nullptr, nullptr, false);
    const int line = WRFMTstoreField(save, copy, 0);
    ASSERT_GT(line, 0);
    EXPECT_EQ(uint32_t(copy.fieldLong(WRfldBackColour)), saveBack);
    EXPECT_EQ(copy.fieldLong(WRfldStyleNumber), calmNumber);
    EXPECT_EQ(save->background, 0x00FF00u);

    // A changed style reaches the open window at once.
    ASSERT_TRUE(t.setVariantLong(t.findStyleByNumber(calmNumber), 2, STYLEvarBackColour, 0x008800));
    EXPECT_EQ(save->background, 0x008800u);

    // Deleting the first style gives its field the exact own values back; the other field keeps
    // its style though its row moved up.
    ASSERT_TRUE(t.deleteStyle(alertNumber));
    EXPECT_EQ(customer->background, ownBack);
    EXPECT_EQ(customer->foreground, ownFore);
    EXPECT_EQ(customer->styleSlot.number, 0);
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropBackColour, FLDopAssign, 0x123456, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(customer->background, 0x123456u);
    ASSERT_TRUE(t.setVariantLong(t.findStyleByNumber(calmNumber), 2, STYLEvarBackColour, 0x004400));
    EXPECT_EQ(save->background, 0x004400u);
    EXPECT_EQ(customer->background, 0x123456u);
}

TEST_F(WindowInstances, AStyleBoundToAFieldKindGivesItsFurtherPropertiesOnlyToFieldsOfThatKind)
{
    fldwininst* plain = nullptr;
    ASSERT_EQ(open("wOrders", "", plain), 0);
    auto width = [](fldbasic* f) {
        fldval r;
        EXPECT_TRUE(FLDattribute(f, FLDpropWidth, FLDopGet, nullptr, r));
        bool ok = false;
        return r.getLongConv(ok);
    };
    const int32_t ownCustomer = width(fieldOf(plain, 1)), ownSave = width(fieldOf(plain, 2));
    const int entryType = FLDkindToType(fieldOf(plain, 1)->kind);
    ASSERT_TRUE(WINSTclose(plain, true, false, nullptr, false));

    fldstyletable& t = STYLEtable(*library);
    t.currentPlatform = 2;
    int32_t wide = 0;
    ASSERT_TRUE(t.addStyle("Wide", wide, false));
    ASSERT_TRUE(t.setStyleLong(wide, STYLEcolFlags, STYLEbackColour));
    ASSERT_TRUE(t.setVariantLong(wide, 2, STYLEvarBackColour, 0x0000FF));
    ASSERT_TRUE(t.setBinding(wide, entryType, "", ""));
    EXPECT_FALSE(t.setBinding(wide, entryType + 1, "", "")) << "bound to another kind already";
    fldval v;
    v.setLong(150);
    ASSERT_TRUE(t.addProperty(wide, FLDpropWidth, 0, v));
    EXPECT_EQ(t.findProperty(wide, FLDpropWidth), 1);
    fldval back;
    ASSERT_TRUE(t.getPropertyValue(wide, 1, FLDpropWidth, back)) << "every platform has the value";
    bool ok = false;
    EXPECT_EQ(back.getLongConv(ok), 150);
    const int32_t number = t.getStyleLong(wide, STYLEcolNumber);
    fldwininst* w = openStyled(number, number);
    ASSERT_NE(w, nullptr);
    fldbasic* customer = fieldOf(w, 1);
    fldbasic* save = fieldOf(w, 2);
    ASSERT_TRUE(customer && save);
    // The entry field takes the width; the button takes the colour but not the width.
    EXPECT_EQ(width(customer), 150);
    EXPECT_EQ(width(save), ownSave);
    EXPECT_EQ(save->background, 0x0000FFu);

    // A method cannot assign what the style sets on the entry field; the button's width is its own.
    fldval result;
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropWidth, FLDopCanAssign, 0, result));
    EXPECT_EQ(result.getBool(), fvbNo);
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropWidth, FLDopAssign, 90, result));
    EXPECT_EQ(width(customer), 150);
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropHeight, FLDopCanAssign, 0, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    ASSERT_TRUE(fieldAttribute(ctx, save, FLDpropWidth, FLDopAssign, 90, result));
    EXPECT_EQ(width(save), 90);

    // A changed value reaches the open window; unbinding the style gives the field its own width.
    fldval wider;
    wider.setLong(170);
    ASSERT_TRUE(t.setPropertyValue(t.findStyleByNumber(number), 0, FLDpropWidth, wider));
    EXPECT_EQ(width(customer), 170);
    ASSERT_TRUE(t.clearBinding(t.findStyleByNumber(number)));
    EXPECT_EQ(width(customer), ownCustomer);
    EXPECT_EQ(customer->background, 0x0000FFu) << "the rest of the style stays";
    ASSERT_TRUE(fieldAttribute(ctx, customer, FLDpropWidth, FLDopAssign, 90, result));
    EXPECT_EQ(width(customer), 90);
}

TEST(TestPages, TheTitleAndTheParameterBlockAreWrittenAndTheRestStays)
{
    WINtestPageValues v;
    v.titlePrefix = "Test of ";
    v.width = 240;
    v.height = 140;
    v.server = "127.0.0.1:5912";
    v.library = "/apps/w.lbs";
    v.className = "fOrder";
    const std::string block = "// $$Start\r\nzunicodeserver=\"no\"\r\nzwidth=\"240\"\r\nzheight=\"140\"\r\n"
                              "zserver=\"127.0.0.1:5912\"\r\nzlibrary=\"/apps/w.lbs\"\r\nzclass=\"fOrder\"\r\n// $$End";
    struct Case {
        std::string page;
        bool found;
        std::string written;
    } cases[] = {
        {"<html><title>old</title><script>// $$Start\nzwidth=1\n// $$End more</script>", true,
         "<html><title>Test of fOrder</title><script>" + block + " more</script>"},
        // No title: the block is still written.
        {"a // $$Start x // $$End b", true, "a " + block + " b"},
        // Only the first delimiters count.
        {"// $$Start// $$End// $$End", true, block + "// $$End"},
        // Without both delimiters the result is false; the title is replaced all the same.
        {"<title></title> // $$Start only", false, "<title>Test of fOrder</title> // $$Start only"},
        {"// $$End // $$Start", false, "// $$End // $$Start"},
    };
    for (Case& c : cases) {
        std::string page = c.page;
        EXPECT_EQ(WINSTwriteTestPage(v, page), c.found) << c.page;
        EXPECT_EQ(page, c.written) << c.page;
    }
    EXPECT_EQ(WINSTtestPageName("My form: a/b\\c"), "My_form__a_b_c.htm");
}

TEST_F(WindowInstances, AFormTestRewritesItsPageInPlaceWithTheServersAddress)
{
    const WINservices savedWindows = WINserviceTable();
    WINservices s = savedWindows;
    int starts = 0;
    s.startTestServer = [&](int slots) {
        ++starts;
        EXPECT_EQ(slots, 20);
        return 0;
    };
    std::string address;
    s.serverAddress = [&] { return address; };
    WINsetServices(s);
    const fs::path page = root / "form page.htm";
    std::ofstream(page, std::ios::binary) << "<title>x</title>\n// $$Start\n// $$End\n";

    // The form's design task must be a remote task class.
    EXPECT_EQ(WINSTtestRemoteForm(classOf("fRemote"), page.string(), false, 0), 0);
    EXPECT_EQ(starts, 0);

    ASSERT_EQ(WINSTtestRemoteForm(classOf("fTested"), page.string(), false, 0), 1);
    EXPECT_EQ(starts, 1);
    std::ifstream in(page, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("<title>Test of fTested</title>"), std::string::npos) << written;
    EXPECT_NE(written.find("zwidth=\"250\"\r\nzheight=\"150\"\r\nzserver=\"\"\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("zlibrary=\"" + (root / "w.lbs").string() + "\"\r\nzclass=\"fTested\"\r\n// $$End\n"),
              std::string::npos)
        << written;

    // Again, with the server running: the same page, its block written anew; no second start.
    address = "127.0.0.1:6001";
    ASSERT_EQ(WINSTtestRemoteForm(classOf("fTested"), page.string(), false, 0), 1);
    EXPECT_EQ(starts, 1);
    std::ifstream again(page, std::ios::binary);
    written.assign(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("zserver=\"127.0.0.1:6001\"\r\nzlibrary"), std::string::npos) << written;
    EXPECT_EQ(written.find("zserver=\"\""), std::string::npos) << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '$'), 4) << written;
    // A cancel writes nothing.
    EXPECT_EQ(WINSTtestRemoteForm(classOf("fTested"), page.string(), false, -1), -1);
    WINsetServices(savedWindows);
}

TEST_F(WindowInstances, TheMouseFunctionAnswersTheFieldUnderThePointerAndItsPlaceInTheWindow)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    auto* customer = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 1, nullptr, 0));
    ASSERT_TRUE(customer && customer->fieldWindow);
    const os::Win client = w->clientWindow ? w->clientWindow : w->fieldWindow;
    const os::Point inField = os::winClientToScreen(customer->fieldWindow, os::Point{5, 6});
    const os::Point inClient = os::winScreenToClient(client, inField);
    os::cursorSetPos(inField);

    fldval item, x, y;
    WINSTmouseInfo(ctx, 1, false, nullptr, item);
    ASSERT_EQ(item.type(), fftItemRef);
    notationitem* found = item.getItemRef(false, true);
    ASSERT_TRUE(found && found->kind() == WINkindFieldItem);
    EXPECT_EQ(static_cast<winfielditem*>(found)->field(), customer);
    WINSTmouseInfo(ctx, 4, false, nullptr, x);
    WINSTmouseInfo(ctx, 5, false, nullptr, y);
    EXPECT_EQ(x.getLong(), inClient.x);
    EXPECT_EQ(y.getLong(), inClient.y);

    // Outside every window: no field, and the screen's own place; with no window looked up the
    // same; kinds it does not know answer 0.
    const os::Point away{1, 1};
    os::cursorSetPos(away);
    fldval none, sx, unknown;
    WINSTmouseInfo(ctx, 1, false, nullptr, none);
    EXPECT_NE(none.type(), fftItemRef);
    WINSTmouseInfo(ctx, 4, true, nullptr, sx);
    EXPECT_EQ(sx.getLong(), 1);
    WINSTmouseInfo(ctx, 77, false, nullptr, unknown);
    EXPECT_EQ(unknown.getLong(), 0);
}

namespace {

// A request of the window's status bar item: the member or property m2 with the operation m3.
bool statusBar(RECREF& ctx, fldwininst* w, int m2, int m3, fldval* value, fldval& result)
{
    fldval* values[1] = {value};
    notationparams params(nullptr, &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
    return WINSTattribute(w->windowInstance(), nullptr, WINidStatusBarItem, m2, m3, params, result);
}

winpaneitem* paneOf(fldval& reference)
{
    notationitem* it = reference.type() == fftItemRef ? reference.getItemRef(false, true) : nullptr;
    return it && it->kind() == WINkindPaneItem ? static_cast<winpaneitem*>(it) : nullptr;
}

int32_t paneNumber(winpaneitem* pane, int property)
{
    fldval result;
    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    EXPECT_EQ(pane->callMethod(property, 0, 0, none, result), 1);
    bool ok = false;
    return result.getLongConv(ok);
}

bool setPane(winpaneitem* pane, int property, fldval& value)
{
    fldval result;
    fldval* values[1] = {&value};
    notationparams params(nullptr, nullptr, values, -1);
    return pane->callMethod(property, 9, 0, params, result) == 1 && result.getBool() == fvbYes;
}

}  // namespace

TEST_F(WindowInstances, AClassThatShowsAStatusBarOpensWithOneAlongTheBottomThatMethodsHideAndMove)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wStatus", "", w), 0);
    fldstatusbar* bar = WINSTstatusBar(*w);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->number, WINSTstatusBarNumber);
    EXPECT_EQ(bar->count(), 1);
    os::Win parent = FLDgetHwnd(w);
    EXPECT_EQ(WNDnextWindowComponent(parent, 0, WNDcompBottom), FLDgetHwnd(bar));
    // As high as its font and its frame, as wide as the window.
    qrect r, client;
    FLDgetRectInParent(bar, r);
    WNDgetClientRect(parent, &client);
    qfnt font = FLDfontOf(bar);
    EXPECT_EQ(r.bottom - r.top + 1, GDIfontHeight(&font) + 9);
    EXPECT_EQ(r.right - r.left, client.right - client.left);
    EXPECT_EQ(number(w, WRpropStatusBar), 1);

    // Moved to the top, it keeps being shown; hidden, it stays there and its state is kept.
    EXPECT_TRUE(assign(w, WRpropStatusBarPlace, WINSTstatusBarTop));
    EXPECT_EQ(WNDnextWindowComponent(parent, 0, WNDcompTopBar), FLDgetHwnd(bar));
    EXPECT_EQ(WNDnextWindowComponent(parent, 0, WNDcompBottom), 0u);
    EXPECT_EQ(number(w, WRpropStatusBarPlace), WINSTstatusBarTop);
    EXPECT_TRUE(assign(w, WRpropStatusBar, 0));
    EXPECT_EQ(number(w, WRpropStatusBar), 0);
    EXPECT_EQ(WINSTstatusBar(*w), bar);
    fldval data;
    attribute(w, WRpropClassData, 0, nullptr, data);
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    data.getRaw(bytes, length);
    int error = 0;
    crb* record = LIBunpackRecord(bytes, length, error);
    ASSERT_NE(record, nullptr) << error;
    wrfmt copy(record, true, library, false, &error);
    EXPECT_FALSE(copy.windowFlags() & WRflagStatusBar);
    EXPECT_EQ(copy.mainLong(WRmainStatusPlace), WINSTstatusBarTop);

    // A window whose class shows none gets one when a method shows it.
    fldwininst* plain = nullptr;
    ASSERT_EQ(open("wPalette", "", plain), 0);
    EXPECT_EQ(WINSTstatusBar(*plain), nullptr);
    EXPECT_EQ(number(plain, WRpropStatusBar), 0);
    EXPECT_TRUE(assign(plain, WRpropStatusBar, 1));
    ASSERT_NE(WINSTstatusBar(*plain), nullptr);
    EXPECT_EQ(number(plain, WRpropStatusBar), 1);
}

TEST_F(WindowInstances, TheStatusBarsPanesAreAddedReadChangedAndRemovedThroughItsItem)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wStatus", "", w), 0);
    fldstatusbar* bar = WINSTstatusBar(*w);
    ASSERT_NE(bar, nullptr);
    fldval count, added, width;
    width.setLong(120);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidAdd, &width, added));
    winpaneitem* second = paneOf(added);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pane(), 2);
    EXPECT_EQ(paneNumber(second, WINidPaneWidth), 120);
    // A width narrower than a pane can be is widened when added and refused when set.
    fldval narrow, third;
    narrow.setLong(3);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidAdd, &narrow, third));
    ASSERT_NE(paneOf(third), nullptr);
    EXPECT_EQ(paneNumber(paneOf(third), WINidPaneWidth), WINSTnarrowestPane);
    EXPECT_FALSE(setPane(second, WINidPaneWidth, narrow));
    EXPECT_EQ(bar->panes[1].width, 120);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidCount, nullptr, count));
    EXPECT_EQ(count.getLong(), 3);

    fldval text;
    text.setChar(str255("Ready", STRtagInternal), 0);
    EXPECT_TRUE(setPane(second, WINidPaneText, text));
    EXPECT_EQ(FLDlistLineText(bar, 2), "Ready");
    fldval one;
    one.setLong(1);
    EXPECT_TRUE(setPane(second, WINidPaneAutoWidth, one));
    EXPECT_EQ(paneNumber(second, WINidPaneAutoWidth), 1);
    fldval two;
    two.setLong(2);
    EXPECT_FALSE(setPane(second, WINidPaneAutoWidth, two));

    // The current pane: the class's first; a pane out of range is refused.
    fldval current, done, big;
    ASSERT_TRUE(statusBar(ctx, w, WINidCurrentPane, 0, nullptr, current));
    EXPECT_EQ(current.getLong(), 1);
    fldval three;
    three.setLong(3);
    ASSERT_TRUE(statusBar(ctx, w, WINidCurrentPane, 9, &three, done));
    EXPECT_EQ(done.getBool(), fvbYes);
    big.setLong(4);
    ASSERT_TRUE(statusBar(ctx, w, WINidCurrentPane, 9, &big, done));
    EXPECT_NE(done.getBool(), fvbYes);

    // Removing pane 2 moves the current pane 3 down to 2; removing the current pane leaves none.
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidRemove, &added, done));
    EXPECT_EQ(done.getBool(), fvbYes);
    EXPECT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->currentPane, 2);
    fldval byNumber, member;
    byNumber.setLong(2);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidMember, &byNumber, member));
    ASSERT_NE(paneOf(member), nullptr);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidRemove, &member, done));
    EXPECT_EQ(bar->currentPane, 0);
    // A pane beyond the count is no pane; the item of a removed pane answers nothing of its own.
    byNumber.setLong(5);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidMember, &byNumber, member));
    EXPECT_EQ(paneOf(member), nullptr);
    EXPECT_EQ(bar->count(), 1);
    fldval wide;
    wide.setLong(200);
    EXPECT_FALSE(setPane(second, WINidPaneWidth, wide));
    EXPECT_EQ(bar->panes[0].width, SBARaddedWidth);
    ASSERT_TRUE(statusBar(ctx, w, WINidStatusPanes, NOTidRemove, &added, done));
    EXPECT_NE(done.getBool(), fvbYes);
}

TEST_F(WindowInstances, AFieldMoveRequestMovesTheFocusInTabOrderOrToAFieldAndIsThenGone)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    auto* customer = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 1, nullptr, 0));
    auto* save = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 2, nullptr, 0));
    ASSERT_NE(customer, nullptr);
    ASSERT_NE(save, nullptr);
    FLDsetFocusField(customer);
    ASSERT_EQ(FLDglobals().focus, customer);
    auto carry = [](int32_t code, fldbasic* container = nullptr) {
        WINSTfieldMoveRequest() = WINSTfieldMove{};
        WINSTfieldMoveRequest().code = code;
        WINSTfieldMoveRequest().container = container;
        WINSTfieldMoveRequest().containerSerial = container ? FLDserialOf(container) : 0;
        return WINSTcarryOutFieldMove();
    };
    EXPECT_EQ(carry(WINmoveNext), save);
    EXPECT_EQ(FLDglobals().focus, save);
    EXPECT_EQ(WINSTfieldMoveRequest().code, 0);
    EXPECT_EQ(carry(WINmovePrevious), customer);
    EXPECT_EQ(carry(WINmoveCurrent), customer);
    EXPECT_EQ(carry(WINmoveToNumber + 2, w), save);
    EXPECT_EQ(carry(WINmoveFirst), customer);
    // Without a request, or for a field that is not there, the focus stays.
    EXPECT_EQ(carry(0), nullptr);
    EXPECT_EQ(carry(WINmoveToNumber + 99, w), nullptr);
    EXPECT_EQ(FLDglobals().focus, customer);
}

TEST_F(WindowInstances, OpeningShowingAndEnteringDataAreRefusedOffTheMainContext)
{
    qworkercontext worker;
    RECREF call = ctx;
    for (int command : {int(WINcmdOpen), int(WINSTcommandShow), int(WINSTcommandMinimise), int(WINSTcommandMaximise),
                        int(WINcmdEnterData)}) {
        CMDhandler handler = CMDhandlerOf(uint16_t(command));
        ASSERT_TRUE(handler) << command;
        seqnrec line;
        EXPECT_EQ(handler(line, call, worker), WINcmdErrNotMainContext) << command;
    }
    fldwininst* none = nullptr;
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (WINSTof(o->rootField))
            none = WINSTof(o->rootField);
    EXPECT_EQ(none, nullptr);
}

TEST_F(WindowInstances, FieldMoveCommandsSetTheRequestAndACancelGivesThePreviousOneBack)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wOrders", "", w), 0);
    auto* save = static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, 2, nullptr, 0));
    ASSERT_NE(save, nullptr);
    WINSTfieldMoveRequest() = WINSTfieldMove{};
    struct Case {
        int command;
        fldbasic* named;
        int error;
        int32_t code;
    } cases[] = {
        {WINcmdNextField, nullptr, 0, WINmoveNext},
        {WINcmdLastField, nullptr, 0, WINmoveLast},
        {WINcmdCancelFieldMove, nullptr, 0, WINmoveNext},
        {WINcmdGoToField, save, 0, WINmoveToNumber + 2},
        {WINcmdGoToField, nullptr, 0, WINmoveToNumber + 2},
        {WINcmdGoToNamedField, nullptr, WINcmdErrNothingToMoveTo, WINmoveToNumber + 2},
        {WINcmdReenterFieldSelected, nullptr, 0, WINmoveCurrent},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WINSTrequestFieldMove(c.command, c.named), c.error) << c.command;
        EXPECT_EQ(WINSTfieldMoveRequest().code, c.code) << c.command;
    }
    // A window-level field is asked for in its window.
    ASSERT_EQ(WINSTrequestFieldMove(WINcmdGoToField, save), 0);
    EXPECT_EQ(WINSTfieldMoveRequest().container, w);
    WINSTfieldMoveRequest() = WINSTfieldMove{};
}

TEST_F(WindowInstances, ACheckBoxMadeFromItsClassShowsItsVariableAndIsWrittenBackTheSame)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wGift", "", w), 0);
    fldcheckbound* c = FLDasCheckBox(w->firstChild);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->dataRef.isNull());
    EXPECT_EQ(c->textCalc.source, "Wrap ([iWrap])");
    EXPECT_FALSE(c->pushFlags & PUSHgreyWhenDisabled);  // property 461
    // Bound to another variable, as a method would; a name that names nothing is refused.
    fldval name, done;
    name.setChar(str255("iCard", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(c, CHECKpropDataName, FLDopAssign, &name, done));
    EXPECT_EQ(done.getBool(), fvbYes);
    name.setChar(str255("iNowhere", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(c, CHECKpropDataName, FLDopAssign, &name, done));
    EXPECT_EQ(done.getBool(), fvbNo);
    c->setIconId(201);
    wrfmt copy(library, classOf("wGift").number, false);
    const int line = WRFMTstoreField(c, copy, 0);
    ASSERT_GT(line, 0);
    copy.setCurrentField(line);
    EXPECT_EQ(copy.fieldKind(), WRkindCheckBox);
    EXPECT_EQ(copy.fieldLong(43), 201);
    EXPECT_TRUE(uint32_t(copy.fieldLong(WRfldFlags)) & (1u << 19));
    str255 stored;
    copy.getFieldDataName(stored);
    EXPECT_EQ(textOf(stored), "iCard");
    copy.getFieldText(stored);
    EXPECT_EQ(textOf(stored), "Wrap ([iWrap])");  // the label as written, not as shown
    fldcheckbound* again = FLDasCheckBox(makeField(copy, line, w, 2));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->dataRef.equals(c->dataRef, false));
    EXPECT_EQ(again->iconId, 201);
    EXPECT_EQ(again->textCalc.source, c->textCalc.source);
}

TEST_F(WindowInstances, ADropListWrittenBackKeepsItsFixedContentsLinesShownAndStyledLines)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wChoose", "", w), 0);
    auto* d = dynamic_cast<flddlistbound*>(w->firstChild);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->linesShown, 7);
    d->setFixedContents("small\rlarge");
    d->styled = true;
    wrfmt copy(library, classOf("wChoose").number, false);
    const int line = WRFMTstoreField(d, copy, 0);
    ASSERT_GT(line, 0);
    copy.setCurrentField(line);
    EXPECT_EQ(copy.fieldKind(), WRkindDropList);
    EXPECT_EQ(copy.fieldLong(WRfldLines), 7);
    auto* again = dynamic_cast<flddlistbound*>(makeField(copy, line, w, 2));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->styled);
    EXPECT_EQ(again->fixedContents, "small\rlarge");
    ASSERT_NE(again->getList(), nullptr);
    EXPECT_EQ(again->getList()->rowCount(), 2);
    EXPECT_EQ(again->getList()->curRow(), 1);
}

TEST_F(WindowInstances, AComboBoxMadeFromItsClassIsWrittenBackWithItsListDataCalculationAndEntryFlags)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wShade", "", w), 0);
    auto* c = dynamic_cast<fldcombobound*>(w->firstChild);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->listRef.isNull());
    EXPECT_FALSE(c->entry->dataRef.isNull());
    EXPECT_NE(c->calc.source.find("iShades.iName"), std::string::npos) << c->calc.source;
    EXPECT_EQ(c->linesShown, 8);
    EXPECT_TRUE(c->entry->has(EDoUpperCase));
    c->entry->autoTab = 4;
    c->linesShown = 0;  // as property 511 would never leave it; written as it stands
    wrfmt copy(library, classOf("wShade").number, false);
    const int line = WRFMTstoreField(c, copy, 0);
    ASSERT_GT(line, 0);
    copy.setCurrentField(line);
    EXPECT_EQ(copy.fieldKind(), WRkindCombo);
    str255 stored;
    copy.getFieldDataName(stored);
    EXPECT_EQ(textOf(stored), "iShade");
    copy.getFieldText(stored);
    EXPECT_EQ(textOf(stored), c->calc.source);
    auto* again = dynamic_cast<fldcombobound*>(makeField(copy, line, w, 2));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->listRef.equals(c->listRef, false));
    EXPECT_TRUE(again->entry->dataRef.equals(c->entry->dataRef, false));
    EXPECT_EQ(again->linesShown, 5);  // 0 is read as 5
    EXPECT_EQ(again->entry->autoTab, 4);
    EXPECT_TRUE(again->entry->has(EDoUpperCase));
    // Without a list, its fixed contents are kept.
    c->fixedContents = "a\rb";
    fldval none, done;
    none.setChar(str255("", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(c, COMBOpropListName, FLDopAssign, &none, done));
    EXPECT_TRUE(c->listRef.isNull());
    c->fixedContents = "a\rb";
    const int second = WRFMTstoreField(c, copy, 0);
    auto* fixed = dynamic_cast<fldcombobound*>(makeField(copy, second, w, 3));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->fixedContents, "a\rb");
    EXPECT_EQ(fixed->lineCount(), 2);
}

// ---- the data-entry mode of a window

namespace {

fldbasic* fieldNumbered(fldwininst* w, int32_t n)
{
    return static_cast<fldbasic*>(SUBWINfindField(SUBWINfieldLayer(), w, n, nullptr, 0));
}

bool disabled(fldbasic* f) { return (f->stateFlags & FLDsDisabled) != 0; }

// A data-entry wait on the main context, as the enter-data command queues one; it goes with the
// test.
struct pendingWait {
    explicit pendingWait(int32_t mode) : wait(new qenterdataevent(mode, 0, nullptr, nullptr))
    {
        CTXmain()->insertAfter(wait, nullptr);
    }
    ~pendingWait() { delete wait; }
    qenterdataevent* wait;
};

}  // namespace

TEST_F(WindowInstances, AWindowFollowsThePendingEnterDataWaitUnlessItsClassAsksForDataEntry)
{
    {
        CLASSREF cls = classOf("wEnter");
        wrfmt format(cls.library, cls.number, false);
        format.setCurrentField(5);
        format.setFieldContainer(4, 0);
    }
    fldwininst *asking = nullptr, *plain = nullptr;
    ASSERT_EQ(open("wOrders", "", asking), 0);
    ASSERT_EQ(open("wEnter", "", plain), 0);
    EXPECT_TRUE(asking->entryRequest);
    EXPECT_FALSE(plain->entryRequest);
    EXPECT_EQ(asking->entryMode, WINSTentryEnter);
    EXPECT_EQ(plain->entryMode, 0);
    fldbasic* customer = fieldNumbered(asking, 1);
    fldbasic* first = fieldNumbered(plain, 1);
    fldbasic* inside = nullptr;
    for (fldbasic* f = plain->firstChild; f; f = f->nextSibling)
        if (f->kind == FLDkindScrollBox)
            inside = f->firstChild;
    ASSERT_TRUE(customer && first && inside);
    EXPECT_FALSE(disabled(customer));
    EXPECT_TRUE(disabled(first));
    EXPECT_TRUE(disabled(inside));  // the scroll box passes the change on

    {
        pendingWait enter(WINSTentryEnter);
        EXPECT_EQ(WINSTglobalRunMode(), WINSTentryEnter);
        WINSTfollowRunMode();
        EXPECT_EQ(plain->entryMode, WINSTentryEnter);
        EXPECT_FALSE(disabled(first));
        EXPECT_FALSE(disabled(inside));
        // The wait ends: the window that followed it stops entering; the asking one keeps on.
        enter.wait->finish(true);
        EXPECT_EQ(WINSTglobalRunMode(), 0);
        EXPECT_EQ(plain->entryMode, 0);
        EXPECT_TRUE(disabled(first));
        EXPECT_EQ(asking->entryMode, WINSTentryEnter);
    }
    {
        // In the find variant the asking window takes that mode, and its entry field, whose column
        // nothing here can search on, is disabled.
        pendingWait find(WINSTentryFind);
        WINSTfollowRunMode();
        EXPECT_EQ(asking->entryMode, WINSTentryFind);
        EXPECT_TRUE(disabled(customer));
    }
    WINSTfollowRunMode();
    EXPECT_EQ(asking->entryMode, WINSTentryEnter);
    EXPECT_FALSE(disabled(customer));

    // A field's own disabled or hidden setting wins over the mode.
    customer->settingFlags |= FLDtOwnDisabled;
    customer->updateState();
    EXPECT_TRUE(disabled(customer));
    customer->settingFlags &= uint8_t(~FLDtOwnDisabled);
    customer->updateState();
    EXPECT_FALSE(disabled(customer));
}

TEST_F(WindowInstances, AnUnforcedUnchangedModeLeavesTheFieldsAndAChangedGateOptionForcesTheChange)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wEnter", "", w), 0);
    fldbasic* first = fieldNumbered(w, 1);
    fldbasic* area = nullptr;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        if (f->kind == FLDkindButtonArea)
            area = f;
    ASSERT_TRUE(first && area);
    FLDsetDisabled(first, false);  // out of step with the mode
    WINSTsetEntryMode(w, 0, false, false);
    EXPECT_FALSE(disabled(first));
    WINSTsetEntryMode(w, 0, false, true);
    EXPECT_TRUE(disabled(first));

    // The gated area is disabled while the gate option is off, whatever the mode.
    WINSTsetEntryMode(w, WINSTentryEnter, false, false);
    EXPECT_TRUE(disabled(area));
    WINSTsetButtonGateOption(true);
    WINSTsetEntryMode(w, WINSTentryEnter, false, false);  // the same mode: the option still reaches it
    EXPECT_TRUE(w->buttonGate);
    EXPECT_FALSE(disabled(area));
    WINSTsetEntryMode(w, 0, false, false);
    EXPECT_TRUE(disabled(area));  // active while entering only
    WINSTsetButtonGateOption(false);
    WINSTsetEntryMode(w, 0, false, false);
    EXPECT_FALSE(w->buttonGate);

    // Nothing changes in design mode.
    w->stateFlags |= FLDsDesign;
    WINSTsetEntryMode(w, WINSTentryEnter, true, true);
    EXPECT_EQ(w->entryMode, 0);
    w->stateFlags &= uint8_t(~FLDsDesign);
}

TEST_F(WindowInstances, EnteringDataMovesTheFocusToTheFirstFieldToEnter)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wEnter", "", w), 0);
    fldbasic* first = fieldNumbered(w, 1);
    fldbasic* second = fieldNumbered(w, 2);
    ASSERT_TRUE(first && second);
    FLDsetFocusField(first);
    ASSERT_EQ(FLDglobals().focus, first);
    // The enter-data command: the top window enters data and the wait is queued.
    CMDhandler enterData = CMDhandlerOf(uint16_t(WINcmdEnterData));
    ASSERT_TRUE(enterData);
    seqnrec line;
    RECREF call = ctx;
    ASSERT_EQ(enterData(line, call, *CTXmain()), 0);
    qenterdataevent* wait = nullptr;
    for (qevent* e = CTXmain()->head(); e && !wait; e = e->next)
        wait = dynamic_cast<qenterdataevent*>(e);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(w->entryMode, WINSTentryEnter);
    EXPECT_EQ(w->frame()->focusField, second);
    EXPECT_EQ(FLDglobals().focus, second);
    delete wait;
    WINSTfollowRunMode();
    EXPECT_EQ(w->entryMode, 0);
    EXPECT_NE(FLDglobals().focus, second);  // a disabled field gives the focus up
    // Without a first field to enter, entering starts at field 1.
    w->firstField = 0;
    FLDsetFocusField(w);
    WINSTsetEntryMode(w, WINSTentryEnter, true, false);
    EXPECT_EQ(w->frame()->focusField, first);
    EXPECT_EQ(FLDglobals().focus, first);
}

TEST_F(WindowInstances, EnterDataHoldsItsCallWithTheClicksQueuedBehindItAhead)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wEnter", "", w), 0);
    qcontext* main = CTXmain();
    main->clear();
    // The calling method runs at the head; a click it queued before waits behind it.
    methodcall* call = methodcall::initForClass(library, classOf("wEnter").number, 1, 0);
    call->position = 1;
    main->insertAfter(call, nullptr);
    auto* click = new qevent(EVTkindFieldEvent);
    main->insertAfter(click, nullptr);
    CMDhandler enterData = CMDhandlerOf(uint16_t(WINcmdEnterData));
    ASSERT_TRUE(enterData);
    seqnrec line;
    RECREF record = call->contextRecord;
    ASSERT_EQ(enterData(line, record, *main), 0);
    // The click runs first, then the wait holds the call.
    ASSERT_EQ(main->head(), click);
    auto* wait = dynamic_cast<qenterdataevent*>(click->next);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->next, call);
    EXPECT_FALSE(wait->isReady());
    // A click queued while the wait stands goes ahead of it too, also with the wait at the head.
    delete click;
    auto* later = new qevent(EVTkindFieldEvent);
    main->queueUserEvents(&later, 1);
    EXPECT_EQ(main->head(), later);
    EXPECT_EQ(later->next, wait);
    delete later;
    // OK ends the wait with the flag set; the call behind it then runs on.
    main->record.flag = 0;
    WINSTfinishEnterData(true, false);
    EXPECT_TRUE(wait->isReady());
    EXPECT_EQ(main->record.flag, 1);
    EXPECT_EQ(main->head(), wait);
    EXPECT_EQ(wait->next, call);
    main->clear();
}

TEST_F(WindowInstances, TheEntryRequestIsReadOnlyAndTheDataEntryRequestTurnsItOn)
{
    fldwininst* w = nullptr;
    ASSERT_EQ(open("wEnter", "", w), 0);
    fldval result, on, off;
    on.setBool(fvbYes, 0);
    off.setBool(fvbNo, 0);
    attribute(w, WRpropEntryRequest, 0, nullptr, result);
    EXPECT_EQ(result.getBool(), fvbNo);
    attribute(w, WRpropEntryRequest, 10, nullptr, result);
    EXPECT_EQ(result.getBool(), fvbNo);
    attribute(w, WRpropEnterable, 10, nullptr, result);
    EXPECT_EQ(result.getBool(), fvbYes);
    attribute(w, WRpropEnterable, 0, nullptr, result);
    EXPECT_EQ(result.getBool(), fvbNo);

    attribute(w, WRpropEnterable, 9, &on, result);
    EXPECT_TRUE(w->entryRequest);
    EXPECT_EQ(w->entryMode, WINSTentryEnter);
    EXPECT_FALSE(disabled(fieldNumbered(w, 1)));
    attribute(w, WRpropEntryRequest, 0, nullptr, result);
    EXPECT_EQ(result.getBool(), fvbYes);
    // Turned off, it stays off even while a wait asks for data entry.
    pendingWait enter(WINSTentryEnter);
    attribute(w, WRpropEnterable, 9, &off, result);
    EXPECT_EQ(w->entryMode, 0);
    WINSTfollowRunMode();
    EXPECT_EQ(w->entryMode, 0);
    EXPECT_TRUE(disabled(fieldNumbered(w, 1)));
}

// The field-move command's search by data: the current window first, then only the first other
// window of the list, an enabled field before a disabled one, never a window hidden from the task.
TEST_F(WindowInstances, TheGlobalFieldSearchFindsTheFieldShowingTheDataAndSkipsHiddenWindows)
{
    fldwininst *current = nullptr, *other = nullptr;
    ASSERT_EQ(open("wOrders", "", other), 0);
    ASSERT_EQ(open("wEnter", "", current), 0);
    ASSERT_EQ(WINSTtopInstance(&ctx), current);
    auto show = [&](fldwininst* w, int32_t n, const char* name) {
        auto* e = dynamic_cast<flded*>(fieldNumbered(w, n));
        EXPECT_NE(e, nullptr);
        if (e)
            EXPECT_TRUE(DMresolveName(ctx, str255(name, STRtagInternal), e->dataRef, false)) << name;
        return e;
    };
    flded* here = show(current, 2, "#10");
    flded* there = show(other, 1, "#11");
    ASSERT_TRUE(here && there);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#10", true, true), here);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#11", false, true), there);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#11", true, true), nullptr);  // the first window is the current one
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#12", false, true), nullptr);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "2", true, true), here);  // a number: the current window's field
    // A disabled field counts only when no enabled one shows the data.
    flded* also = show(other, 1, "#10");
    FLDsetDisabled(here, true);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#10", false, true), also);
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#10", false, false), here);
    show(other, 1, "#11");
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#10", false, true), here);
    // A window private to another task is not searched.
    show(other, 1, "#11");
    wininst* instance = other->windowInstance();
    appinst* task = instance->task;
    instance->flags |= INSTprivate;
    instance->task = current->windowInstance();
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#11", false, true), nullptr);
    instance->flags &= ~INSTprivate;
    instance->task = task;
    EXPECT_EQ(WINSTfindFieldGlobal(ctx, "#11", false, true), there);
}

// A calculated entry field keeps its text as its calculation: made disabled it shows the value,
// never the calculation's own text, and the calculation reads back and can be replaced.
TEST_F(WindowInstances, ACalculatedEntryFieldShowsTheValueOfItsCalculation)
{
    wrfmt source(nullptr, nullptr, false);
    ASSERT_EQ(source.addField(WRkindEntry, true, 10, 20, 24, 100, 0), 0);
    source.setLineText(1, str255("ePrice", STRtagInternal));
    source.setFieldLong(WRfldFlags, source.fieldLong(WRfldFlags) | 0x4);  // calculated
    ASSERT_TRUE(source.setFieldText(reinterpret_cast<const unsigned char*>("2*3+1"), 5));
    fldwindow* window = openWindow();
    auto* f = FLDasEntry(makeField(source, 1, window, 1));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->calculation.empty());
    EXPECT_EQ(f->str(), "");
    f->settingFlags |= FLDtOwnDisabled;
    f->refreshData(false);
    EXPECT_EQ(f->str(), "7");

    fldval text, given, done;
    ASSERT_TRUE(FLDattribute(f, EDpropCalculationText, FLDopGet, nullptr, text));
    str255 shown;
    text.getChar(shown);
    EXPECT_EQ(std::string(shown.cstring(STRtagInternal), size_t(shown.length())), "2*3+1");
    given.setChar(str255("10-4", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(f, EDpropCalculation, FLDopAssign, &given, done));
    EXPECT_EQ(done.getBool(), fvbYes);
    EXPECT_EQ(f->str(), "6");
    // A text that does not compile is refused and leaves the calculation.
    given.setChar(str255("10-", STRtagInternal), 0);
    ASSERT_TRUE(FLDattribute(f, EDpropCalculation, FLDopAssign, &given, done));
    EXPECT_EQ(done.getBool(), fvbNo);
    f->refreshData(false);
    EXPECT_EQ(f->str(), "6");
}
