// Help lookup: the help file a library's help setting names, how a request settles its file and
// page, the Help menu's library lines and their commands, and the walk that asks windows for a
// topic.
#include <gtest/gtest.h>

#include "ide/tests/idefixture.h"

#include <map>
#include <string>
#include <vector>

#include "core/file.h"
#include "fields/tests/fixture.h"
#include "ide/documentation/helplookup.h"
#include "ide/tests/dfmaintfixture.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "platform/corestartup.h"
#include "platform/help.h"
#include "values/fldval.h"

namespace {

class HelpLookup : public DataMaintTest {
protected:
    void SetUp() override
    {
        DataMaintTest::SetUp();
        FILEsetProgramFolder(dir.string() + "/");
        program = dir.string() + "/";
    }
    void TearDown() override
    {
        for (tqappfile* l : opened)
            APPcloseLibrary(l, false);
        FILEsetProgramFolder("");
        DataMaintTest::TearDown();
    }
    // A new library in the test's folder, left open among the program's libraries.
    tqappfile* openLibrary(const char* name)
    {
        const std::string path = (dir / (std::string(name) + ".lbs")).string();
        LIBopenOptions o;
        o.create = true;
        tqappfile* made = nullptr;
        EXPECT_EQ(APPopenLibrary(made, str255(path.c_str(), STRtagOs), FILEfolder(), o), 0);
        if (made)
            opened.push_back(made);
        return made;
    }
    std::vector<tqappfile*> opened;
    void setHelp(libfile& lib, const std::string& setting)
    {
        fldvalbuf v;
        v.setChar(internalText(setting), 0);
        ASSERT_EQ(static_cast<tqappfile&>(lib).writeLibraryColumn(37, v, false), 0);
    }
    std::string fileOf(const std::string& setting)
    {
        setHelp(*library, setting);
        str255 path;
        HLPlibraryHelpFile(library.get(), path);
        return textOf(path);
    }
    std::string program;
};

TEST_F(HelpLookup, TheHelpSettingNamesTheFileAndTheMenuKey)
{
    struct Case {
        const char* setting;
        std::string file;
        const char* key;
    };
    const Case cases[] = {
        // A plain name: a folder of that name inside the help folder under the program folder.
        {"guide;Shop guide", program + "help\\guide\\guide.ohf", "Shop guide"},
        // A folder with a drive letter: a file named like its last part, inside it.
        {"C:\\docs\\manual", "C:\\docs\\manual\\manual.ohf", ""},
        {"C:\\docs\\manual\\;Manual", "C:\\docs\\manual\\manual.ohf", "Manual"},
        {"/usr/share/shop/", "/usr/share/shop/shop.ohf", ""},
        // The help engine's files sit in the help folder as they are named.
        {"SHOP.HLP;Shop", program + "help\\SHOP.HLP", "Shop"},
        // The extension in small letters is no engine file: a viewer help name.
        {"shop.hlp", program + "help\\shop.hlp\\shop.hlp.ohf", ""},
        {"", "", ""},
        {";Key only", "", "Key only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(fileOf(c.setting), c.file);
        str255 key;
        HLPlibraryHelpKey(library.get(), key);
        EXPECT_EQ(textOf(key), c.key);
    }
    // Without a library the path given is the help name.
    str255 path = internalText("notes");
    HLPlibraryHelpFile(nullptr, path);
    EXPECT_EQ(textOf(path), program + "help\\notes\\notes.ohf");
}

TEST_F(HelpLookup, AnEngineFileIsKnownByItsCapitalExtensionOnly)
{
    EXPECT_TRUE(HLPisWinHelpFile(internalText("C:\\HELP\\SHOP.HLP")));
    EXPECT_FALSE(HLPisWinHelpFile(internalText("shop.hlp")));
    EXPECT_FALSE(HLPisWinHelpFile(internalText("shop.Hlp")));
    EXPECT_FALSE(HLPisWinHelpFile(internalText("")));
}

TEST_F(HelpLookup, ARequestTakesItsLibrarysFileAndGivesItsPageAnExtension)
{
    setHelp(*library, "guide;Guide");
    qhelprequest request;
    request.library = library.get();
    request.texts[HLPpage] = internalText("orders/entry");
    EXPECT_EQ(HLPprepare(request), HLPshowsViewer);
    EXPECT_EQ(textOf(request.texts[HLPfile]), program + "help\\guide\\guide.ohf");
    EXPECT_EQ(textOf(request.texts[HLPpage]), "orders/entry.htm");

    // A page that names its kind already, and a file given by the request, stay as they are.
    qhelprequest given;
    given.library = library.get();
    given.texts[HLPfile] = internalText("/srv/help/own.ohf");
    given.texts[HLPpage] = internalText("index.html");
    EXPECT_EQ(HLPprepare(given), HLPshowsViewer);
    EXPECT_EQ(textOf(given.texts[HLPfile]), "/srv/help/own.ohf");
    EXPECT_EQ(textOf(given.texts[HLPpage]), "index.html");

    qhelprequest engine;
    engine.texts[HLPfile] = internalText("SHOP.HLP");
    engine.texts[HLPpage] = internalText("orders");
    EXPECT_EQ(HLPprepare(engine), HLPshowsEngine);
    EXPECT_EQ(textOf(engine.texts[HLPpage]), "orders");
}

TEST_F(HelpLookup, OutsideDesignModeARequestFallsBackToTheProgramsHelp)
{
    // In design mode a request without a file or library shows nothing.
    qhelprequest none;
    EXPECT_EQ(HLPprepare(none), HLPshowsNothing);
    EXPECT_TRUE(none.texts[HLPfile].isEmpty());

    const int modeBefore = BASErunMode();
    BASEsetRunMode(BASEmodeRun);
    qhelprequest request;
    request.library = library.get();  // its help setting is empty
    const int shows = HLPprepare(request);
    // Outside design mode the library's file counts only for a request with a point.
    setHelp(*library, "guide");
    qhelprequest unpointed;
    unpointed.library = library.get();
    const int unpointedShows = HLPprepare(unpointed);
    qhelprequest pointed;
    pointed.library = library.get();
    pointed.hasPoint = true;
    HLPprepare(pointed);
    BASEsetRunMode(modeBefore);

    // The program's own help is an engine file in the help folder.
    str255 own;
    WNDhelpFileName(own, true);
    EXPECT_NE(textOf(own).find("help\\ZARVO.HLP"), std::string::npos);
    EXPECT_EQ(shows, HLPshowsEngine);
    EXPECT_EQ(textOf(request.texts[HLPfile]), textOf(own));
    EXPECT_EQ(unpointedShows, HLPshowsEngine);
    EXPECT_EQ(textOf(unpointed.texts[HLPfile]), textOf(own));
    EXPECT_EQ(textOf(pointed.texts[HLPfile]), program + "help\\guide\\guide.ohf");
}

TEST_F(HelpLookup, TheHelpMenuListsLibrariesWithAKeyAndFindsThemByTheirCommand)
{
    tqappfile* one = openLibrary("one");
    tqappfile* two = openLibrary("two");
    tqappfile* three = openLibrary("three");
    ASSERT_TRUE(one && two && three);
    setHelp(*one, "one;b guide");
    setHelp(*two, "two;A guide");
    setHelp(*three, "three");
    one->helpMenuId = 29085;
    three->helpMenuId = 29086;
    auto rows = HLPlibraryHelpList();
    // Sorted by key, letter case aside; a library without a key has no line.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, "A guide");
    EXPECT_EQ(rows[0].second, two);
    EXPECT_EQ(rows[1].first, "b guide");
    EXPECT_EQ(rows[1].second, one);
    // Every library's command is reset: the menu gives new ones.
    EXPECT_EQ(one->helpMenuId, 0);
    EXPECT_EQ(three->helpMenuId, 0);
    EXPECT_FALSE(HLPshowLibraryHelp(29080));
    HLPsetLibraryHelpCommand(two, 29080);
    HLPsetLibraryHelpCommand(one, 29081);
    EXPECT_EQ(two->helpMenuId, 29080);
    EXPECT_TRUE(HLPshowLibraryHelp(29080));
    EXPECT_TRUE(HLPshowLibraryHelp(29081));
    EXPECT_FALSE(HLPshowLibraryHelp(29082));
    EXPECT_FALSE(HLPshowLibraryHelp(0));
    // Something that is no open library gets no command.
    int notALibrary = 0;
    HLPsetLibraryHelpCommand(&notALibrary, 29082);
    EXPECT_FALSE(HLPshowLibraryHelp(29082));
}

// ---- asking windows for a topic

std::map<os::Win, std::string>& topics()
{
    static std::map<os::Win, std::string> t;
    return t;
}
std::vector<std::pair<os::Win, os::Point>>& asked()
{
    static std::vector<std::pair<os::Win, os::Point>> a;
    return a;
}

intptr_t topicProc(os::Win w, uint32_t id, uintptr_t wp, intptr_t lp)
{
    if (id != 1045 || wp != 5)
        return os::winDefProc(w, id, wp, lp);
    auto* request = reinterpret_cast<qhelprequest*>(lp);
    asked().emplace_back(w, request->point);
    auto it = topics().find(w);
    if (it == topics().end())
        return 0;
    request->texts[HLPpage] = internalText(it->second);
    return 1;
}

class HelpWindows : public idetest::DisplayOver<::testing::Test> {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }
    void setUpTest() override
    {
        os::ClassInfo c;
        c.name = "HelpTopicWindow";
        c.proc = topicProc;
        os::classRegister(c);
        outer = make(frame, 100, 50, 400, 300);
        middle = make(outer, 20, 30, 300, 200);
        inner = make(middle, 5, 7, 100, 100);
        topics().clear();
        asked().clear();
    }
    void releaseAfterDisplay() override { os::classUnregister("HelpTopicWindow"); }
    static os::Win make(os::Win parent, int x, int y, int w, int h)
    {
        os::CreateInfo ci;
        ci.className = "HelpTopicWindow";
        ci.style = os::ws::child | os::ws::visible;
        ci.parent = parent;
        ci.x = x;
        ci.y = y;
        ci.width = w;
        ci.height = h;
        return os::winCreate(ci);
    }
    os::Win outer = 0, middle = 0, inner = 0;
};

TEST_F(HelpWindows, TheWalkGoesUpToTheFirstWindowWithATopicMovingThePointAlong)
{
    topics()[outer] = "outer";
    qhelprequest request;
    request.hasPoint = true;
    request.point = os::Point{3, 4};
    EXPECT_TRUE(HLPaskWindows(inner, request));
    ASSERT_EQ(asked().size(), 3u);
    EXPECT_EQ(asked()[0].first, inner);
    EXPECT_EQ(asked()[1].first, middle);
    EXPECT_EQ(asked()[1].second.x, 8);
    EXPECT_EQ(asked()[1].second.y, 11);
    EXPECT_EQ(asked()[2].first, outer);
    EXPECT_EQ(asked()[2].second.x, 28);
    EXPECT_EQ(asked()[2].second.y, 41);
    EXPECT_EQ(textOf(request.texts[HLPpage]), "outer");

    // The nearest topic wins; a request without a point keeps it at the origin.
    asked().clear();
    topics()[inner] = "inner";
    qhelprequest plain;
    HLPaskWindows(inner, plain);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].second.x, 0);
    EXPECT_EQ(textOf(plain.texts[HLPpage]), "inner");
}

}  // namespace
