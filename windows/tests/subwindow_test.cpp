// Subwindow fields of an open window, on the headless display: the instance and fields of the
// class they show, switching the class through the notation, keeping the classes shown before,
// and the class a subwindow may not show.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/locale.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/attributes.h"
#include "fields/field.h"
#include "fields/names.h"
#include "fields/tests/fixture.h"
#include "fields/tree.h"
#include "libbuild/libsource.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/color.h"
#include "os/display.h"
#include "os/message.h"
#include "os/surface.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/fieldmake.h"
#include "windows/subwindow.h"
#include "windows/winst.h"

namespace {

namespace fs = std::filesystem;

// Builds the source of a page class with two entry fields. The two pages differ in nothing but the
// class name, so a test tells them apart by class and by instance. The pointer returned leads into
// the static string below and holds good until the next call, which overwrites the text.
const char* pageClass(const char* name)
{
    // Static, so that the characters outlive the call.
    static std::string text;
    // $construct copies its parameter into iWhere, and eWhere shows iWhere. The parameter a
    // subwindow passes can therefore be read back as the text of the first entry.
    text = std::string("class ") + name +
           "\nkind window\nproperty 403 100\nproperty 404 200\ninstancevar iWhere character 20\n"
           "method $construct\nparameter pWhere character 20\n  Calculate iWhere as pWhere\n"
           "field 0 eWhere 10 10 20 150\ndata iWhere\nfield 0 eSecond 40 10 20 150\n";
    return text.c_str();
}

// Builds a real library from class sources written to a folder of this process, opens it, and
// leaves ctx and library ready for opening windows. Each test gets its own library and display.
// The helpers report a failure themselves but go on, so a test checks the pointers they return
// before using them.
class Subwindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The character tables, the main context, the data manager and the display come up before
        // any library work. TearDown takes them down in the opposite order.
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process number in the name keeps test processes running side by side out of each
        // other's files. Whatever an earlier run with the same number left there is removed first.
        root = fs::path(t ? t : "/tmp") / ("subwindow-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        // The two subwindows differ in more than their class: swPage keeps the classes it showed
        // before, swPlain does not, and the switching test relies on both. Each stream is a
        // temporary that closes at the end of its statement, so the file is complete before the
        // folder is read.
        std::ofstream(root / "src" / "wHost.cls", std::ios::binary)
            << "class wHost\nkind window\nproperty 403 300\nproperty 404 300\n"
               "field subwindow swPage 10 10 120 260\nproperty 539 wPageA\nproperty 1042 1\ntext 'Leeds'\n"
               "field subwindow swPlain 150 10 120 260\nproperty 539 [#S5]wPageB\ntext 'York'\n";
        // Subwindows with both scroll bars, one blended from the start.
        std::ofstream(root / "src" / "wBars.cls", std::ios::binary)
            << "class wBars\nkind window\nproperty 403 300\nproperty 404 300\n"
               "field subwindow swBars 10 10 120 260\nproperty 539 wPageA\nproperty 409 1\nproperty 410 1\n"
               "field subwindow swBlended 150 10 120 260\nproperty 539 wPageB\nproperty 409 1\nproperty 410 1\n"
               "property 536 1\n"
               "field subwindow swAcross 280 10 60 100\nproperty 539 wPageA\nproperty 409 1\n";
        // A window whose subwindow names the window's own class, for the test of the refusal.
        std::ofstream(root / "src" / "wSelf.cls", std::ios::binary)
            << "class wSelf\nkind window\nfield subwindow swSelf 10 10 50 50\nproperty 539 wSelf\n";
        // Each text is written out before the next call to pageClass replaces it.
        std::ofstream(root / "src" / "wPageA.cls", std::ios::binary) << pageClass("wPageA");
        std::ofstream(root / "src" / "wPageB.cls", std::ios::binary) << pageClass("wPageB");
        std::vector<LSclass> classes;
        LSerror error;
        // A failed ASSERT leaves SetUp at once. The test body is then skipped but TearDown still
        // runs, so it may meet a library that was never opened.
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "w.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "w.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        // Windows are opened with this context, so it must carry the library just opened.
        ctx.owner = library;
    }
    void TearDown() override
    {
        // Windows go first, then the instances, then the libraries whose classes both were made
        // from. The folder goes last, once the library file in it has been closed.
        XWNDcloseAll();
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }
    // Looks the class up by name in the test library. EXPECT is used because a function that
    // returns a value cannot contain ASSERT; on a failure the reference comes back as the search
    // left it.
    CLASSREF classNamed(const char* name)
    {
        CLASSREF cls;
        int kind = 0;
        EXPECT_TRUE(CLASSREF::findByName(cls, str255(name, STRtagInternal), library, false, &kind));
        return cls;
    }
    // Opens a window of the class with an empty instance name and no parameters. After a failure w
    // may still be null, which is why the tests check it before going on.
    fldwininst* open(const char* name)
    {
        CLASSREF cls = classNamed(name);
        fldwininst* w = nullptr;
        EXPECT_EQ(WINSTopen(&ctx, WINSTcommandOpen, cls, str255("", STRtagInternal), WINSTposition{}, nullptr,
                            INSTnoParameters, w),
                  0);
        return w;
    }
    // Finds a subwindow among the fields of w itself. The search does not go down into what a
    // subwindow shows: the first test finds eWhere from the subwindow and not from the window.
    static subwinfield* field(fldwininst* w, const char* name)
    {
        return SUBWINfieldOf(SUBWINfindFieldByName(SUBWINfieldLayer(), w, name, nullptr, 0));
    }
    // The length is passed along, so the string does not depend on a closing zero.
    static std::string text(fldbasic* f)
    {
        str255 t;
        FLDgetText(f, t);
        return std::string(t.cstring(STRtagInternal), size_t(t.length()));
    }
    static std::string property(fldbasic* f, int id)
    {
        fldval result;
        EXPECT_TRUE(FLDattribute(f, id, FLDopGet, nullptr, result));
        str255 t;
        result.getChar(t);
        return std::string(t.cstring(STRtagInternal), size_t(t.length()));
    }
    // Returns whether the field took the assignment, not whether the value named anything: a class
    // name that does not exist is accepted too, and empties the subwindow.
    static bool assign(fldbasic* f, int id, const char* value)
    {
        fldval v, result;
        v.setChar(str255(value, STRtagInternal), 0);
        return FLDattribute(f, id, FLDopAssign, &v, result);
    }
    // A class is identified by its library and its number together.
    static bool sameClass(const CLASSREF& a, const CLASSREF& b) { return a.library == b.library && a.number == b.number; }

    fs::path root;
    tqappfile* library = nullptr;
    RECREF ctx;
};

TEST_F(Subwindows, ShowsItsClassWithAnInstanceOfItsOwnConstructedWithTheParameters)
{
    fldwininst* w = open("wHost");
    ASSERT_NE(w, nullptr);
    subwinfield* page = field(w, "swPage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->kind, FLDkindSubwindow);
    EXPECT_TRUE(sameClass(page->cls, classNamed("wPageA")));
    appinst* inner = page->liveInstance();
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(dynamic_cast<subwininst*>(inner), nullptr);
    // The inner instance belongs to the instance of the window, and from it the search upwards
    // ends at that same window.
    EXPECT_EQ(static_cast<subwininst*>(inner)->owner, w->windowInstance());
    EXPECT_EQ(SUBWINwindowOfInstance(inner), w);
    // The class's fields are the subwindow's, bound to its instance's variables.
    auto* entry = static_cast<fldbasic*>(SUBWINfindFieldByName(SUBWINfieldLayer(), page, "eWhere", nullptr, 0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->parent, page);
    // The text has gone the whole way: 'Leeds' in wHost is the parameter, pWhere receives it,
    // $construct puts it into iWhere, and the entry shows iWhere.
    EXPECT_EQ(text(entry), "Leeds");
    EXPECT_EQ(SUBWINfindFieldByName(SUBWINfieldLayer(), w, "eWhere", nullptr, 0), nullptr);
    // A class calculation is evaluated in the window's context: an empty hash variable adds nothing.
    subwinfield* plain = field(w, "swPlain");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(sameClass(plain->cls, classNamed("wPageB")));
    // The property answers the expression as it was written, while cls above holds the class it
    // evaluated to.
    EXPECT_EQ(property(plain, SUBWINpropClass), "[#S5]wPageB");
    EXPECT_EQ(property(plain, SUBWINpropParameters), "'York'");
}

// The inspector checks and completes what is typed into these lines as the kind they answer: the
// class as a text with calculations in square brackets, the parameters (and the text, their other
// name) as a list of parameters.
TEST_F(Subwindows, TheClassAndParametersAnswerTheKindTheyAreReadAs)
{
    fldwininst* w = open("wHost");
    ASSERT_NE(w, nullptr);
    subwinfield* plain = field(w, "swPlain");
    ASSERT_NE(plain, nullptr);
    const struct {
        int id;
        int kind;
    } cases[] = {{SUBWINpropClass, SUBWINclassExpression}, {SUBWINpropParameters, SUBWINparameterList},
                 {SUBWINpropText, SUBWINparameterList}};
    for (const auto& c : cases) {
        // FLDopValueKind asks for the kind of value a property takes instead of the value, and the
        // answer is a number.
        fldval kind;
        ASSERT_TRUE(FLDattribute(plain, c.id, FLDopValueKind, nullptr, kind)) << c.id;
        EXPECT_EQ(kind.getLong(), c.kind) << c.id;
    }
}

TEST_F(Subwindows, SwitchingClassesReplacesOrKeepsTheContents)
{
    fldwininst* w = open("wHost");
    ASSERT_NE(w, nullptr);
    subwinfield* page = field(w, "swPage");
    subwinfield* plain = field(w, "swPlain");
    ASSERT_TRUE(page && plain);
    // The addresses of the instance and of the first entry are kept, since equal addresses later
    // show that the contents were left or brought back and not built anew.
    appinst* first = page->liveInstance();
    fldbasic* firstEntry = page->firstChild;
    // The class already shown: nothing changes.
    ASSERT_TRUE(assign(page, SUBWINpropClass, "wPageA"));
    EXPECT_EQ(page->liveInstance(), first);
    EXPECT_EQ(page->firstChild, firstEntry);
    // Kept: A goes aside with its fields and comes back as it was, not made again.
    ASSERT_TRUE(assign(page, SUBWINpropClass, "wPageB"));
    EXPECT_TRUE(sameClass(page->cls, classNamed("wPageB")));
    // The one set put aside is that of wPageA; the class being shown is not among the parked ones.
    ASSERT_EQ(page->parked.size(), 1u);
    EXPECT_NE(page->liveInstance(), first);
    EXPECT_NE(page->firstChild, firstEntry);
    ASSERT_TRUE(assign(page, SUBWINpropClass, "wPageA"));
    EXPECT_EQ(page->liveInstance(), first);
    EXPECT_EQ(page->firstChild, firstEntry);
    EXPECT_EQ(text(firstEntry), "Leeds");
    // Still one: wPageB has taken the place of wPageA among the parked.
    ASSERT_EQ(page->parked.size(), 1u);
    // Letting go of the kept classes leaves the current one alone.
    fldval off, result;
    off.setLong(0);
    ASSERT_TRUE(FLDattribute(page, SUBWINpropKeep, FLDopAssign, &off, result));
    EXPECT_TRUE(page->parked.empty());
    EXPECT_EQ(page->liveInstance(), first);
    EXPECT_EQ(page->firstChild, firstEntry);
    // Not kept: the old contents go, the new class is built and constructed.
    ASSERT_TRUE(assign(plain, SUBWINpropClass, "wPageA"));
    EXPECT_TRUE(plain->parked.empty());
    ASSERT_NE(plain->firstChild, nullptr);
    // The parameters belong to the subwindow and survive the change of class, so the new instance
    // is constructed with 'York' as the old one was.
    EXPECT_EQ(text(plain->firstChild), "York");
    // A name that names no window class empties the field.
    ASSERT_TRUE(assign(plain, SUBWINpropClass, "wNothing"));
    EXPECT_EQ(plain->liveInstance(), nullptr);
    EXPECT_EQ(plain->firstChild, nullptr);
    // Number 0 stands for no class.
    EXPECT_EQ(plain->cls.number, 0);
}

TEST_F(Subwindows, TheClassOfItsOwnWindowIsRefused)
{
    fldwininst* w = open("wSelf");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->firstChild, nullptr);
    // The window still opens, but in place of the subwindow there is a read-only field that shows
    // the reason.
    EXPECT_EQ(SUBWINfieldOf(w->firstChild), nullptr);
    auto* standIn = dynamic_cast<fldstandin*>(w->firstChild);
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(standIn->readOnly);
    EXPECT_EQ(text(standIn), "A subwindow field cannot show the class of its own window");
}


TEST_F(Subwindows, ABlendedSubwindowShowsTheBackgroundBeneathAndPassesTheMouseOn)
{
    fldwininst* w = open("wHost");
    ASSERT_NE(w, nullptr);
    subwinfield* page = field(w, "swPage");
    ASSERT_NE(page, nullptr);
    // (The window-level fields keep their background objects under the same name.)
    fldbasic& window = *w;
    fldbasic& shown = *page;
    window.background = 0x0000C0;  // a red window
    shown.background = 0xC00000;   // a blue subwindow
    // The surface read below is that of the outermost window, so the climb goes on until there is
    // no parent.
    os::Win top = w->fieldWindow;
    while (os::winParent(top))
        top = os::winParent(top);
    // The pixel of the subwindow's own background, below its two entries.
    auto pixel = [&] {
        // Waiting messages are handled first, so that none of them changes the picture between the
        // painting and the reading.
        for (os::Msg m; os::msgPeek(m);)
            os::msgDispatch(m);
        os::winInvalidateRect(page->fieldWindow, nullptr, true);
        os::winUpdate(top);
        // The second entry ends 60 down and 160 across, so the point 200, 100 lies on bare
        // background. It is turned into screen coordinates and then made relative to the corner of
        // the outermost window: with that corner at 50, 40, a screen point 270, 160 is read at
        // 220, 120.
        os::Point p = os::winClientToScreen(page->fieldWindow, os::Point{200, 100});
        os::Rect r;
        os::winRect(top, r);
        return os::displayWindowSurface(top)->get(p.x - r.left, p.y - r.top) & 0xFFFFFF;
    };
    // The expected colours take the same conversion as the painted ones, and the mask drops the
    // byte above the three colour bytes.
    const uint32_t red = os::toPixel(GDIgetRealColor(window.background)) & 0xFFFFFF;
    const uint32_t blue = os::toPixel(GDIgetRealColor(shown.background)) & 0xFFFFFF;
    EXPECT_EQ(pixel(), blue);
    fldval on, result;
    on.setBool(fvbYes, 0);
    ASSERT_TRUE(FLDattribute(page, SUBWINpropBlend, FLDopAssign, &on, result));
    EXPECT_TRUE(page->blend);
    // The subwindow's own colour has not been touched; the window's red now shows at the same
    // point.
    EXPECT_EQ(pixel(), red);
    // Saves a picture when the environment names a folder; the checks do not depend on it.
    if (const char* keep = std::getenv("ZV_KEEP_SHOTS"))
        os::displaySavePng(top, os::Rect{}, std::string(keep) + "/blended-subwindow.png");

    // A press on its background reaches the window beneath, at the same place there.
    struct Seen {
        uint32_t message = 0;
        os::Point at{};
    };
    // Static because a member function of a local class cannot use the automatic variables of the
    // function around it. It is initialised once per process, hence the reset on the next line.
    static Seen seen;
    seen = Seen{};
    // Takes the place of the parent for one message and notes what was passed to it.
    class recorder : public fldbasic {
    public:
        using fldbasic::fldbasic;
        intptr_t eventProc(os::Win, uint32_t message, uintptr_t, intptr_t lp, uint32_t) override
        {
            seen.message = message;
            // The low 16 bits hold x and the high 16 bits y. Going through int16_t keeps the sign
            // of a point left of or above the window.
            seen.at = os::Point{int16_t(uint32_t(lp) & 0xFFFF), int16_t(uint32_t(lp) >> 16)};
            return 1;
        }
    };
    fldbasic* realParent = page->parent;
    FLDCREATE rec;
    recorder beneath(&rec);
    // The recorder borrows the real parent's window, so a point mapped for the parent comes out in
    // that window's coordinates.
    beneath.fieldWindow = realParent->fieldWindow;
    page->parent = &beneath;
    page->eventProc(page->fieldWindow, os::msg::lButtonDown, 1, (100 << 16) | 30, 0);
    // The real parent is put back and the borrowed window let go before the recorder, a local,
    // ceases to exist.
    page->parent = realParent;
    beneath.fieldWindow = 0;
    // The place pressed, 30, 100 in the subwindow, as the same spot on the screen measured in the
    // parent.
    os::Point expected{30, 100};
    os::winMapPoints(page->fieldWindow, realParent->fieldWindow, &expected, 1);
    EXPECT_EQ(seen.message, uint32_t(os::msg::lButtonDown));
    EXPECT_EQ(seen.at.x, expected.x);
    EXPECT_EQ(seen.at.y, expected.y);
    // Not blended, it keeps its mouse.
    on.setBool(fvbNo, 0);
    ASSERT_TRUE(FLDattribute(page, SUBWINpropBlend, FLDopAssign, &on, result));
    seen = Seen{};
    page->eventProc(page->fieldWindow, os::msg::mouseMove, 0, (100 << 16) | 30, 0);
    EXPECT_EQ(seen.message, 0u);
    EXPECT_EQ(pixel(), blue);
}

// The class's horizontal bar ($horzscroll, 409) is the horizontal one, as in every other field.
TEST_F(Subwindows, AClassAskingForTheHorizontalBarAloneGetsThatBar)
{
    fldwininst* w = open("wBars");
    ASSERT_NE(w, nullptr);
    subwinfield* across = field(w, "swAcross");
    ASSERT_NE(across, nullptr);
    const uint32_t both = uint32_t(os::ws::hScroll) | uint32_t(os::ws::vScroll);
    // The mask leaves just the two scroll bar bits, so equality also proves that the vertical bar
    // is absent.
    EXPECT_EQ(uint32_t(WNDgetWindowLong(across->fieldWindow, -16)) & both, uint32_t(os::ws::hScroll));
}

TEST_F(Subwindows, BlendingInSetByAMethodTakesAwayTheScrollBarsAndClearingItGivesTheClasssBack)
{
    fldwininst* w = open("wBars");
    ASSERT_NE(w, nullptr);
    const uint32_t both = uint32_t(os::ws::hScroll) | uint32_t(os::ws::vScroll);
    // Reads the bars from the live window and not from the properties, so it tells what is shown
    // and not what was asked for.
    auto bars = [both](subwinfield* f) { return uint32_t(WNDgetWindowLong(f->fieldWindow, -16)) & both; };
    auto setBlend = [](subwinfield* f, bool on) {
        fldval value, result;
        value.setBool(on ? fvbYes : fvbNo, 0);
        return FLDattribute(f, SUBWINpropBlend, FLDopAssign, &value, result);
    };
    subwinfield* shown = field(w, "swBars");
    subwinfield* blended = field(w, "swBlended");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(blended, nullptr);
    EXPECT_EQ(bars(shown), both);
    // The class asks for both bars here too, but blending from the start keeps them off the
    // window.
    EXPECT_EQ(bars(blended), 0u);
    // Each way round, twice: setting the state it already has changes nothing.
    for (subwinfield* f : {shown, blended}) {
        // For swBars the first value changes the state and the second repeats it; for swBlended
        // the first is already a repeat. Both end unblended, which the steps below start from.
        for (bool on : {true, true, false, false}) {
            ASSERT_TRUE(setBlend(f, on));
            EXPECT_EQ(bars(f), on ? 0u : both) << f->instanceName << " blend " << on;
        }
    }
    // A bar taken away or asked for while it blends in shows only once it stops.
    auto setBar = [](subwinfield* f, int id, bool on) {
        fldval value, result;
        value.setBool(on ? fvbYes : fvbNo, 0);
        return FLDattribute(f, id, FLDopAssign, &value, result);
    };
    // The counterpart of bars: what the property answers, whether or not the window shows the bar
    // at present.
    auto hasBar = [](subwinfield* f, int id) {
        fldval result;
        return FLDattribute(f, id, FLDopGet, nullptr, result) && result.getBool() == fvbYes;
    };
    ASSERT_TRUE(setBlend(shown, true));
    ASSERT_TRUE(setBar(shown, FLDpropVertScrollBar, false));
    EXPECT_EQ(bars(shown), 0u);
    // With the window bare either way, the change is visible in the property alone: vertical no,
    // horizontal still yes.
    EXPECT_FALSE(hasBar(shown, FLDpropVertScrollBar));
    EXPECT_TRUE(hasBar(shown, FLDpropHorzScrollBar));
    ASSERT_TRUE(setBlend(shown, false));
    // The bars that return are those asked for now, not the two that were there when blending
    // began.
    EXPECT_EQ(bars(shown), uint32_t(os::ws::hScroll));
    ASSERT_TRUE(setBlend(shown, true));
    ASSERT_TRUE(setBar(shown, FLDpropVertScrollBar, true));
    EXPECT_EQ(bars(shown), 0u);
    ASSERT_TRUE(setBlend(shown, false));
    EXPECT_EQ(bars(shown), both);
}

}  // namespace
