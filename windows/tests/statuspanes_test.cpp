// The status bar as a window class keeps it (its panes, current pane and style, reached through
// the class's item) and as an open window shows it (the pane settings only a shown bar has); and
// a field changed in design mode changing its window's class.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/locale.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/attributes.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/statusbar.h"
#include "fields/styletable.h"
#include "fields/tests/fixture.h"
#include "libbuild/libsource.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "library/systables.h"
#include "platform/gdifonts.h"
#include "platform/wndborder.h"
#include "windows/winfields.h"
#include "windows/winst.h"
#include "windows/winstatusbar.h"
#include "windows/wrfmt.h"

namespace {

namespace fs = std::filesystem;

class StatusPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        frame = fldtest::startDisplay();
        const char* t = std::getenv("ZV_TEST_TMP");
        root = fs::path(t ? t : "/tmp") / ("statuspanes-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        std::ofstream(root / "src" / "wPanes.cls") << "class wPanes\nkind window\nproperty 804 1\ninstancevar ivCount integer\n"
                                                      "method $construct\n  Calculate ivCount as 7\n";
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "p.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "p.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        ctx.owner = library;
        int kind = 0;
        ASSERT_TRUE(CLASSREF::findByName(cls, str255("wPanes", STRtagInternal), library, false, &kind));
        item = APPFMTnewClassItem(ctx, library, cls.number, 2, nullptr, 0);
    }
    void TearDown() override
    {
        delete item;
        XWNDcloseAll();
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }

    // A request of the class's status bar: member m2 with operation m3, one value or none.
    bool classBar(int m2, int m3, fldval* value, fldval& result)
    {
        fldval* values[1] = {value};
        notationparams params(item, &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
        return item->callMethod(WINidStatusBarItem, m2, m3, params, result) == 1;
    }
    int32_t classNumber(int m2, int m3 = 0)
    {
        fldval result;
        EXPECT_TRUE(classBar(m2, m3, nullptr, result)) << m2;
        bool ok = false;
        return result.getLongConv(ok);
    }
    bool classSet(int m2, fldval& value)
    {
        fldval result;
        return classBar(m2, 9, &value, result) && result.getBool() == fvbYes;
    }
    statuspaneitem* addToClass(int32_t width, fldval& holder)
    {
        fldval w;
        w.setLong(width);
        EXPECT_TRUE(classBar(WINidStatusPanes, NOTidAdd, &w, holder));
        notationitem* it = holder.type() == fftItemRef ? holder.getItemRef(false, true) : nullptr;
        return it && it->kind() == WINkindPaneItem ? static_cast<statuspaneitem*>(it) : nullptr;
    }
    static int32_t get(statuspaneitem* pane, int id)
    {
        fldval result;
        notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
        EXPECT_EQ(pane->callMethod(id, 0, 0, none, result), 1) << id;
        bool ok = false;
        return result.getLongConv(ok);
    }
    static bool set(statuspaneitem* pane, int id, fldval& value)
    {
        fldval result;
        fldval* values[1] = {&value};
        notationparams params(nullptr, nullptr, values, -1);
        return pane->callMethod(id, 9, 0, params, result) == 1 && result.getBool() == fvbYes;
    }
    static bool set(statuspaneitem* pane, int id, int32_t v)
    {
        fldval value;
        value.setLong(v);
        return set(pane, id, value);
    }
    static bool setConstant(statuspaneitem* pane, int property, int id)
    {
        fldval v;
        v.setConst(int16_t(id));
        return set(pane, property, v);
    }
    fldwininst* open()
    {
        fldwininst* w = nullptr;
        EXPECT_EQ(WINSTopen(&ctx, WINSTcommandOpen, cls, str255("", STRtagInternal), WINSTposition{}, nullptr,
                            INSTnoParameters, w),
                  0);
        return w;
    }

    os::Win frame = 0;
    fs::path root;
    tqappfile* library = nullptr;
    RECREF ctx;
    CLASSREF cls;
    notationitem* item = nullptr;
};

TEST_F(StatusPanes, AClassKeepsThePanesAMethodAddsChangesAndRemoves)
{
    // A class that keeps no panes has none until one is added; it then has no current pane.
    EXPECT_EQ(classNumber(WINidStatusPanes, NOTidCount), 0);
    fldval h1, h2;
    statuspaneitem* first = addToClass(5, h1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(get(first, WINidPaneWidth), WINSTnarrowestPane);
    EXPECT_EQ(classNumber(WINidCurrentPane), 0);
    statuspaneitem* second = addToClass(80, h2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pane(), 2);

    // Frame, stretch, place and separator go into the class's pane list.
    EXPECT_TRUE(set(second, WINidPaneBorder, 3));  // raised
    EXPECT_FALSE(set(second, WINidPaneBorder, 4));
    EXPECT_TRUE(setConstant(second, WINidPaneStretch, WINconstPaneStretch));
    EXPECT_TRUE(setConstant(second, WINidPaneGroup, WINconstFirstPaneGroup + 1));
    EXPECT_TRUE(set(second, WINidPaneSeparator, 1));
    EXPECT_FALSE(set(second, WINidPaneWidth, 9));
    EXPECT_FALSE(set(second, WINidPaneAutoWidth, 2));
    EXPECT_TRUE(set(second, WINidPaneAutoWidth, 0));
    {
        wrfmt format(cls.library, cls.number, false);
        EXPECT_EQ(uint32_t(format.statusPaneCell(2, 1)), 0x70u | 0x80u | 2u);
        EXPECT_EQ(format.statusPaneCell(2, 2), 80);
        EXPECT_EQ(format.statusPaneCell(2, 3), 1);
        EXPECT_EQ(uint32_t(format.statusPaneCell(1, 1)), SBARaddedFlags);
    }

    // The current pane: 0 is kept as none; removing a pane in front of it moves it back, removing
    // it leaves none; a twenty-first pane is not added.
    fldval two;
    two.setLong(2);
    EXPECT_TRUE(classSet(WINidCurrentPane, two));
    EXPECT_EQ(classNumber(WINidCurrentPane), 2);
    fldval gone;
    fldval* values[1] = {&h1};
    notationparams params(item, &ctx, values, -1);
    ASSERT_EQ(item->callMethod(WINidStatusBarItem, WINidStatusPanes, NOTidRemove, params, gone), 1);
    EXPECT_EQ(gone.getBool(), fvbYes);
    EXPECT_EQ(classNumber(WINidCurrentPane), 1);
    fldval holders[20];
    for (int n = 2; n <= SBARmaxPanes; ++n)
        ASSERT_NE(addToClass(60, holders[n - 1]), nullptr) << n;
    fldval extra;
    EXPECT_EQ(addToClass(60, extra), nullptr);
    EXPECT_EQ(classNumber(WINidStatusPanes, NOTidCount), SBARmaxPanes);
    fldval none;
    none.setLong(0);
    EXPECT_TRUE(classSet(WINidCurrentPane, none));
    EXPECT_EQ(classNumber(WINidCurrentPane), 0);
    EXPECT_EQ(classNumber(WINidStatusPanes, NOTidCount), SBARmaxPanes);
}

TEST_F(StatusPanes, AnOpenedWindowShowsTheClassesPanesAndTheirLiveSettings)
{
    fldval h1, h2;
    ASSERT_NE(addToClass(120, h1), nullptr);
    statuspaneitem* stored = addToClass(80, h2);
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(set(stored, WINidPaneBorder, 2));  // sunken
    ASSERT_TRUE(setConstant(stored, WINidPaneGroup, WINconstLastPaneGroup));
    ASSERT_TRUE(set(stored, WINidPaneSeparator, 1));
    fldval two;
    two.setLong(2);
    ASSERT_TRUE(classSet(WINidCurrentPane, two));

    fldwininst* w = open();
    ASSERT_NE(w, nullptr);
    fldstatusbar* bar = WINSTstatusBar(*w);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->pane(1)->width, 120);
    EXPECT_EQ(bar->pane(2)->flags, SBARbordered | 1u | (2u << SBARgroupShift));
    EXPECT_TRUE(bar->pane(2)->separator);
    EXPECT_FALSE(bar->pane(1)->separator);
    EXPECT_EQ(bar->currentPane, 2);

    // The progress display: switched on it runs from 0 to 100 with its text centred.
    statuspaneitem live(w, 1, nullptr, 0);
    EXPECT_TRUE(set(&live, WINidPaneProgress, 1));
    EXPECT_EQ(get(&live, WINidPaneMinimum), 0);
    EXPECT_EQ(get(&live, WINidPaneMaximum), 100);
    EXPECT_EQ(get(&live, WINidPaneJustify), 2);
    EXPECT_TRUE(set(&live, WINidPaneMaximum, 200));
    EXPECT_TRUE(set(&live, WINidPaneValueToo, 50));
    EXPECT_EQ(get(&live, WINidPaneValue), 50);
    EXPECT_EQ(bar->progressOf(1, 99).percent, 25);
    EXPECT_TRUE(set(&live, WINidPaneColour, 0xFF));
    EXPECT_EQ(bar->pane(1)->colour, 0xFFu);
    EXPECT_EQ(get(&live, WINidPaneColour), 0xFF);
    EXPECT_TRUE(set(&live, WINidPaneIcon, 1610));
    EXPECT_EQ(bar->pane(1)->icon, 1610);
    EXPECT_TRUE(set(&live, WINidPaneProgress, 0));
    EXPECT_FALSE(bar->pane(1)->progress);
    // What the window shows does not go back into its class.
    wrfmt format(cls.library, cls.number, false);
    EXPECT_EQ(format.statusPaneCell(1, 2), 120);
}

TEST_F(StatusPanes, APanesTextFindsItsNamesInTheWindowInstance)
{
    fldwininst* w = open();
    ASSERT_NE(w, nullptr);
    statuspaneitem live(w, 1, nullptr, 0);
    auto setText = [&](const char* text) {
        fldval v;
        v.setChar(str255(text, STRtagInternal), 0);
        return set(&live, WINidPaneText, v);
    };
    auto text = [&] {
        fldval result;
        notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
        EXPECT_EQ(live.callMethod(WINidPaneText, 0, 0, none, result), 1);
        str255 t;
        result.getChar(t);
        return std::string(t.cstring(STRtagInternal), size_t(t.length()));
    };
    ASSERT_TRUE(setText("Seen [ivCount] times"));
    EXPECT_EQ(text(), "Seen 7 times");
    // A text whose calculation does not read is refused and the pane keeps its text.
    EXPECT_FALSE(setText("Seen [ivCount"));
    EXPECT_EQ(text(), "Seen 7 times");
}

TEST_F(StatusPanes, TheStatusBarTakesTheStyleItsClassNamesAndOneAMethodGivesIt)
{
    fldstyletable& t = STYLEtable(*library);
    t.currentPlatform = 4;
    int32_t row = 0;
    ASSERT_TRUE(t.addStyle("Quiet", row, false));
    ASSERT_TRUE(t.setStyleLong(row, STYLEcolFlags, STYLEbackColour));
    ASSERT_TRUE(t.setVariantLong(row, 2, STYLEvarBackColour, 0x00AA00));
    const int32_t quiet = t.getStyleLong(row, STYLEcolNumber);

    fldval name, unknown, result;
    name.setChar(str255("Quiet", STRtagInternal), 0);
    unknown.setChar(str255("Loud", STRtagInternal), 0);
    EXPECT_TRUE(classSet(WINidStatusStyle, name));
    EXPECT_FALSE(classSet(WINidStatusStyle, unknown));
    ASSERT_TRUE(classBar(WINidStatusStyle, 0, nullptr, result));
    str255 text;
    result.getChar(text);
    EXPECT_STREQ(text.cstring(STRtagInternal), "Quiet");
    {
        wrfmt format(cls.library, cls.number, false);
        EXPECT_EQ(format.mainLong(WRmainStatusSetting), quiet);
    }

    fldwininst* w = open();
    ASSERT_NE(w, nullptr);
    fldstatusbar* bar = WINSTstatusBar(*w);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->styleSlot.number, quiet);
    EXPECT_EQ(bar->background, 0x00AA00u);

    // An empty name takes the style away, and the bar's own values come back.
    fldval empty;
    empty.setChar(str255("", STRtagInternal), 0);
    fldval* values[1] = {&empty};
    notationparams params(nullptr, &ctx, values, -1);
    ASSERT_TRUE(WINSTstatusBarItem(*w, WINidStatusStyle, 9, params, result));
    EXPECT_EQ(result.getBool(), fvbYes);
    EXPECT_EQ(bar->styleSlot.number, 0);
    EXPECT_NE(bar->background, 0x00AA00u);
}

// The changed flag of a field: set by every assignment; only in design mode does the class of the
// field's window change with it.
TEST_F(StatusPanes, AFieldChangedInDesignModeMarksItsWindowsClassChanged)
{
    fldwininst* w = open();
    ASSERT_NE(w, nullptr);
    fldstatusbar* bar = WINSTstatusBar(*w);
    ASSERT_NE(bar, nullptr);
    wrfmt edited(cls.library, cls.number, false);  // held, as a design window holds its class
    // The display's test support empties the field layer's services: the window layer's member is
    // put back.
    FLDservices services = FLDserviceTable();
    services.designFieldChanged = WINSTdesignFieldChanged;
    FLDsetServices(services);
    library->setClassChanged(cls.number, false);
    fldval two, result;
    two.setLong(2);
    ASSERT_TRUE(FLDattribute(bar, 895, FLDopAssign, &two, result));
    EXPECT_TRUE(bar->updateFlags & FLDuChanged);
    EXPECT_FALSE(library->isClassChanged(cls.number));

    FLDmarkChanged(bar, false);
    EXPECT_FALSE(bar->updateFlags & FLDuChanged);
    bar->stateFlags |= FLDsDesign;
    fldval colour;
    colour.setLong(0x00FF00);
    ASSERT_TRUE(FLDattribute(bar, FLDpropBackColour, FLDopAssign, &colour, result));
    EXPECT_TRUE(bar->updateFlags & FLDuChanged);
    EXPECT_TRUE(library->isClassChanged(cls.number));
    bar->stateFlags &= uint8_t(~FLDsDesign);
}

}  // namespace

namespace {

// The class keeps its status bar's font as a packed font word: the font-table index in bits 0-15,
// the point size in bits 16-24.
TEST_F(StatusPanes, AClassKeepsItsStatusBarsFontAndAnOpenedWindowShowsIt)
{
    // None set: the table's default entry, in the size of the font the bar shows.
    const int32_t defaultEntry = WINSTwindowFonts(library)->defaultIndex + 1;
    EXPECT_EQ(classNumber(WINidStatusFont), defaultEntry);
    EXPECT_EQ(classNumber(WINidStatusFontSize), FLDfontOf(nullptr).size);

    struct Case {
        int id;
        int32_t value;
        bool taken;
    } cases[] = {{WINidStatusFont, 3, true},      {WINidStatusFont, 0, false}, {WINidStatusFont, 17, false},
                 {WINidStatusFontSize, 14, true}, {WINidStatusFontSize, 73, false},
                 {WINidStatusFontSize, 0, false}, {WINidStatusFontSize, 72, true}, {WINidStatusFontSize, 14, true}};
    for (const Case& c : cases) {
        fldval v;
        v.setLong(c.value);
        EXPECT_EQ(classSet(c.id, v), c.taken) << c.id << " := " << c.value;
    }
    EXPECT_EQ(classNumber(WINidStatusFont), 3);
    EXPECT_EQ(classNumber(WINidStatusFontSize), 14);
    const std::string third = WINSTfontEntryName(library, 3);
    ASSERT_FALSE(third.empty());
    {
        wrfmt format(cls.library, cls.number, false);
        EXPECT_EQ(uint32_t(format.mainLong(WRmainStatusFont)), 2u | (14u << 16));
    }
    // By name, in another case; a name the table does not hold is refused.
    std::string shouted = third;
    for (char& ch : shouted)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    fldval byName, unknown, result;
    byName.setChar(str255(shouted.c_str(), STRtagInternal), 0);
    unknown.setChar(str255("No such font", STRtagInternal), 0);
    EXPECT_TRUE(classSet(WINidStatusFont, byName));
    EXPECT_FALSE(classSet(WINidStatusFont, unknown));
    EXPECT_EQ(classNumber(WINidStatusFont), 3);
    ASSERT_TRUE(classBar(WINidStatusFont, WINpropFontName, nullptr, result));
    str255 name;
    result.getChar(name);
    EXPECT_EQ(std::string(name.cstring(STRtagInternal), size_t(name.length())), third);

    // The opened window's bar shows that font and is as high as it plus 9.
    fldwininst* w = open();
    ASSERT_NE(w, nullptr);
    fldstatusbar* bar = WINSTstatusBar(*w);
    ASSERT_NE(bar, nullptr);
    qfnt shown = FLDfontOf(bar);
    EXPECT_EQ(shown.size, 14);
    char buffer[256];
    EXPECT_EQ(std::string(buffer, GDIgetFontName(&shown, buffer, sizeof buffer)), third);
    qrect r;
    FLDgetRectInParent(bar, r);
    EXPECT_EQ(r.bottom - r.top + 1, GDIfontHeight(&shown) + 9);
    // The open window's bar answers the same entry, by number and by name.
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    fldval live, liveName;
    ASSERT_TRUE(WINSTstatusBarItem(*w, WINidStatusFont, 0, none, live));
    bool ok = false;
    EXPECT_EQ(live.getLongConv(ok), 3);
    ASSERT_TRUE(WINSTstatusBarItem(*w, WINidStatusFont, WINpropFontName, none, liveName));
    str255 shownName;
    liveName.getChar(shownName);
    EXPECT_EQ(std::string(shownName.cstring(STRtagInternal), size_t(shownName.length())), third);
}

// A menu's help text shows in the status bar's message pane; the pane's own text, calculations and
// all, comes back afterwards.
TEST_F(StatusPanes, AHelpTextShowsInTheStatusBarAndThePanesOwnTextComesBack)
{
    fldwininst* w = open();
    ASSERT_NE(w, nullptr);
    fldstatusbar* bar = WINSTstatusBar(*w);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(FLDlistLine(bar, 1, "Seen [ivCount] times", false));
    os::Win win = FLDgetHwnd(w);
    auto message = [&](uintptr_t form, const char* text) {
        return w->eventProc(win, FLDmTip, form, reinterpret_cast<intptr_t>(text), 0);
    };
    EXPECT_EQ(message(WINSTmessageKeep, nullptr), 1);
    EXPECT_EQ(message(WINSTmessageShow, "Opens a file"), 1);
    EXPECT_EQ(FLDlistLineText(bar, 1), "Opens a file");
    EXPECT_EQ(message(WINSTmessageShow, "Saves the file"), 1);
    message(WINSTmessageClear, nullptr);
    EXPECT_EQ(FLDlistLineText(bar, 1), "Seen 7 times");
    EXPECT_EQ(bar->pane(1)->text.source, "Seen [ivCount] times");
    // Nothing kept: clearing changes nothing.
    ASSERT_TRUE(FLDlistLine(bar, 1, "Ready", false));
    message(WINSTmessageClear, nullptr);
    EXPECT_EQ(FLDlistLineText(bar, 1), "Ready");

    // A hidden bar, or a window in design mode, shows no help text.
    fldval off;
    off.setLong(0);
    fldval* values[1] = {&off};
    notationparams params(nullptr, &ctx, values, -1);
    fldval result;
    ASSERT_TRUE(WINSTstatusBarAttribute(*w, WRpropStatusBar, 9, params, result));
    EXPECT_EQ(message(WINSTmessageShow, "Not shown"), 1);
    EXPECT_EQ(FLDlistLineText(bar, 1), "Ready");
}

}  // namespace

namespace {

// The class's line style of its status bar becomes the line along the bar's edge that faces the
// window, which follows the bar when it moves to the top.
TEST_F(StatusPanes, TheStatusBarsEdgeLineFollowsItsClassAndItsPlace)
{
    {
        wrfmt format(cls.library, cls.number, false);
        format.setMainLong(WRmainStatusBarLine, 6);
    }
    fldwininst* w = open();
    ASSERT_NE(w, nullptr);
    fldstatusbar* bar = WINSTstatusBar(*w);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->edgeStyle, 6);
    os::Win win = FLDgetHwnd(bar);
    auto room = [&] {
        WNDborderStruct border;
        WNDgetBorderSpec(win, &border);
        return WNDborderThickness(win, border);
    };
    EXPECT_EQ(room().top, 2);
    EXPECT_EQ(room().bottom, 0);
    WINSTplaceStatusBar(*w, WINSTstatusBarTop);
    EXPECT_EQ(room().top, 0);
    EXPECT_EQ(room().bottom, 2);
}

}  // namespace

// A pane reached without a path still names its group: a panes group of a status bar item of its
// window (or of its class), which counts and adds that window's (or class's) panes; the status bar
// item itself answers both forms and, once its window closed, nothing of its own.
TEST_F(StatusPanes, APaneWithoutAPathNamesThePanesGroupOfItsOwnStatusBar)
{
    fldval h1, h2;
    ASSERT_NE(addToClass(80, h1), nullptr);
    ASSERT_NE(addToClass(40, h2), nullptr);
    fldwininst* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(WINSTstatusBar(*w)->count(), 2);
    fldval width;
    width.setLong(30);
    ASSERT_TRUE(classBar(WINidStatusPanes, NOTidAdd, &width, h1));  // the class has 3 now, the window 2
    struct {
        const char* form;
        statuspaneitem pane;
        int panes;
    } cases[] = {{"window", statuspaneitem(w, 1, nullptr, 0), 2}, {"class", statuspaneitem(cls, 1, nullptr, 0), 3}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.form);
        notationparams none(&c.pane, &ctx, nullptr, NOTnoParams);
        fldval group;
        ASSERT_EQ(c.pane.callMethod(NOTidGroup, 0, 0, none, group), 1);
        notationitem* g = group.type() == fftItemRef ? group.getItemRef(false, true) : nullptr;
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->id(), WINidStatusPanes);
        ASSERT_NE(g->parent(), nullptr);
        ASSERT_EQ(g->parent()->kind(), WINkindStatusBarItem);
        fldval count;
        ASSERT_EQ(g->parent()->callMethod(WINidStatusPanes, NOTidCount, 0, none, count), 1);
        EXPECT_EQ(count.getLong(), c.panes);
        // A name after the group is the group's.
        ASSERT_EQ(c.pane.callMethod(NOTidGroup, NOTidCount, 0, none, count), 1);
        EXPECT_EQ(count.getLong(), c.panes);
    }
    statusbaritem bar(w, w->cls, nullptr, 0);
    notationparams none(&bar, &ctx, nullptr, NOTnoParams);
    fldval current;
    ASSERT_EQ(bar.callMethod(WINidCurrentPane, 0, 0, none, current), 1);
    XWNDcloseAll();
    XWNDfreePending();
    INSTcloseAll();
    EXPECT_EQ(bar.window(), nullptr);
    fldval after;
    bar.callMethod(WINidStatusPanes, NOTidCount, 0, none, after);
    // Neither the closed window's panes nor, in their place, the class's.
    bool ok = false;
    const int32_t counted = after.getLongConv(ok);
    EXPECT_TRUE(counted != 2 && counted != 3) << counted;
    fldval group;
    ASSERT_EQ(cases[0].pane.callMethod(NOTidGroup, 0, 0, none, group), 1);
    EXPECT_EQ(group.getItemRef(false, true), nullptr);
}
