// Menu instances over a library built from class sources: bar positions and the standard menus
// they replace, filling the platform menu from the lines (separators, titles, user levels), the
// chosen line's event, and the instance's notation (places in the bar, deferred rebuilds, lines
// that follow their ids).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "app/testenvironment.h"
#include "calc/valueref.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/field.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "core/eventmessage.h"
#include "core/runtime.h"
#include "core/services.h"
#include "menus/menubar.h"
#include "menus/tests/services_support.h"
#include "menus/windowmenu.h"
#include "menus/menuclass.h"
#include "menus/menuinst.h"
#include "menus/menunotation.h"
#include "menus/menunums.h"
#include "menus/runtimelines.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/params.h"
#include "values/fldval.h"

namespace {

namespace fs = std::filesystem;

struct Fatal {
    int number;
};
// The variable exists only so that the registration runs during static initialisation, before the
// tests start. GoogleTest takes over the environment and deletes it, so nothing here may.
const auto* registered = ::testing::AddGlobalTestEnvironment(new APPtestEnvironment<Fatal>);

const char* const fileSource = R"(class mFile
kind menu
title File
line New
text New
line Gap1
text
line Gap2
text
line Open
text Open
line Restricted
text Restricted
property 575 124
line Tail
text
method $event
  Calculate #10 as 1
)";

// Each test starts with an empty bar and a library built afresh from small class sources. Tests
// make instances with install or the MNU calls and look at the platform menu, the positions and
// the notation; TearDown closes whatever they leave open.
class MenuInstances : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        saved = LIBserviceTable();
        LIBservices watched = saved;
        // Wraps the installed handler instead of replacing it: the saved one runs first and its
        // answer is passed on, so methods run as they would without the wrapper. Only calls that
        // were answered are noted.
        watched.runInstanceMethod = [this](instlevel& level, INSTcall& call) {
            bool answered = saved.runInstanceMethod && saved.runInstanceMethod(level, call);
            if (answered)
                ran.push_back({call.line, call.number});
            return answered;
        };
        LIBsetServices(watched);
        // The menus and the bar belong to the process and not to the fixture, so they are emptied
        // here; otherwise the first installed menu might not get position 201.
        MENUdestroyAll();
        MENUresetBar();
        menutest::realServices();
        // Text widths without a display: 7 pixels a character.
        menutest::changeServices([&](MNUservices& s) {
            s.measure = [](const std::string& text, uint8_t) { return int32_t(text.size()) * 7; };
        });
        menutest::changeServices([](MNUservices& s) {
            s.fillBuiltin = WINMENUfillBuiltin;
            s.instanceValid = MNUinstanceValid;
            s.fillFromInstance = MNUfillFromInstance;
            s.instanceFactory = MNUinstanceFactory;
            s.instanceHeld = MNUinstanceHeld;
            s.instanceClose = MNUcloseWindowInstance;
        });
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folders. Anything left under the same name is removed first, so stale class
        // sources cannot get into the library.
        root = fs::path(t ? t : "/tmp") / ("menuinst-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        write("mFile.cls", fileSource);
        write("mEdit.cls", "class mEdit\nkind menu\ntitle Edit\nline Cut\ntext Cut\n");
        write("mView.cls", "class mView\nkind menu\ntitle View\nline Zoom\ntext Zoom\n");
        write("mBlank.cls", "class mBlank\nkind menu\nline One\ntext One\n");
        // The numbers at the end of these texts matter: 12 is read as the line's command, while
        // 11001 is just above the limit of 11000.
        write("mCommands.cls", "class mCommands\nkind menu\nline Save\ntext &Save 12\nline Big\ntext Big 11001\n"
                               "line Gap\ntext\nline Plain\ntext Plain\n");
        write("mTree.cls", "class mTree\nkind menu\nline Sub\ntext Sub\nproperty 574 mView\n"
                           "line Self\ntext Self\nproperty 574 mTree\nline Nothing\ntext Nothing\nproperty 574 mNone\n");
        // These two name each other, which makes a loop that filling the menus has to break.
        write("mPing.cls", "class mPing\nkind menu\nline Pong\ntext Pong\nproperty 574 mPong\n");
        write("mPong.cls", "class mPong\nkind menu\nline Ping\ntext Ping\nproperty 574 mPing\n");
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "m.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        // The sources have to be written, read and built into a library file before it can be
        // opened. Each step is an ASSERT, because none of the later ones means anything without
        // it.
        ASSERT_EQ(APPopenLibrary(library, str255((root / "m.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        ctx.owner = library;
    }
    void TearDown() override
    {
        MNUsetUserLevelForTests(-2);
        // Instances go before the libraries that hold their classes, the libraries before the data
        // module and the thread context, and the folder last, since the open library file lies in
        // it.
        MNUcloseAll();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        MENUdestroyAll();
        menutest::realServices();
        LIBsetServices(saved);
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(root / "src" / name, std::ios::binary) << text;
    }
    // Also checks that the name belongs to a menu class, so a test that is given the wrong kind of
    // class fails here and not in some later step.
    CLASSREF classOf(const char* name)
    {
        CLASSREF cls;
        int kind = 0;
        EXPECT_TRUE(CLASSREF::findByName(cls, str255(name, STRtagInternal), library, false, &kind)) << name;
        EXPECT_EQ(kind, INSTkindMenu);
        return cls;
    }
    // Makes an unnamed instance that belongs to the program and not to a window, at the end of the
    // bar unless a position is given. Position 0 keeps it out of the bar. If creation fails the
    // failure is reported and i is returned as the call left it.
    menuinst* install(const char* cls, int32_t position = MNUbarEnd)
    {
        menuinst* i = nullptr;
        EXPECT_EQ(MNUcreateInstance(classOf(cls), nullptr, position, true, false, nullptr, INSTnoParameters, i, nullptr,
                                    nullptr),
                  0);
        return i;
    }
    // Calls an attribute of the instance with at most one parameter.
    bool attribute(menuinst* i, int m1, int m2, fldval* value, fldval& result)
    {
        fldval* values[1] = {value};
        // The single value is passed as an array of one with a count of -1; without a value the
        // array is null and the count is NOTnoParams. The array is local, so params must not
        // outlive this call.
        notationparams params(nullptr, &ctx, value ? values : nullptr, value ? -1 : NOTnoParams);
        return MNUinstanceAttribute(i, nullptr, m1, m2, 0, params, result);
    }
    // Gives what the user would see: the title first, then the lines, with "-" for a line that has
    // no command. Lines are numbered from 1 in the platform menu. A reference to no menu gives an
    // empty list, which differs from a menu with only a title.
    std::vector<std::string> shown(menuinst* i)
    {
        std::vector<std::string> out;
        qmenu* m = MENUfromRef(i->menu);
        if (!m)
            return out;
        out.push_back(m->title);
        for (int n = 1; n <= m->lineCount(); ++n)
            out.push_back(m->lines[size_t(n)].command ? m->lines[size_t(n)].text : "-");
        return out;
    }

    struct call {
        int line, number;
        bool operator==(const call&) const = default;
    };
    std::vector<call> ran;
    LIBservices saved;
    fs::path root;
    tqappfile* library = nullptr;
    RECREF ctx;
};

TEST_F(MenuInstances, BarPositionsHaveNoGaps)
{
    menuinst* a = install("mFile");
    menuinst* b = install("mEdit");
    menuinst* c = install("mView");
    EXPECT_EQ(a->position, 201);
    EXPECT_EQ(b->position, 202);
    EXPECT_EQ(c->position, 203);
    EXPECT_EQ(MENUgetBarPosition(c->menu), 203);

    // Position 0 takes the middle menu out, and the one to its right moves from 203 to 202 at
    // once, in the platform's bar as well as in the instance.
    MNUsetInstancePosition(b, 0, true, false);
    EXPECT_EQ(c->position, 202);
    EXPECT_EQ(MENUgetBarPosition(c->menu), 202);
    EXPECT_EQ(b->position, 0);

    // Past the end lands just after the last menu; inside the bar pushes the rest right.
    MNUsetInstancePosition(b, 250, false, false);
    EXPECT_EQ(b->position, 203);
    MNUsetInstancePosition(b, 201, false, false);
    EXPECT_EQ(b->position, 201);
    EXPECT_EQ(a->position, 202);
    EXPECT_EQ(c->position, 203);

    // The list runs from the rightmost menu.
    std::vector<menuinst*> order;
    // The walk starts from null and stops when the call returns false. Positions are now b 201, a
    // 202 and c 203, so the order from the right is c, a, b.
    for (menuinst* i = nullptr; MNUnextListed(i, false, false);)
        order.push_back(i);
    EXPECT_EQ(order, (std::vector<menuinst*>{c, a, b}));
    EXPECT_EQ(MNUfindAtPosition(202), a);
}

TEST_F(MenuInstances, AnInstanceReplacesAStandardMenuUntilItGoes)
{
    qmenuref edit;
    MENUloadBuiltin(edit, MENUdesignEdit, 0);
    MENUsetMenuBarPosition(edit, MENUdesignEdit);
    ASSERT_NE(MENUfindBarMenu(MENUdesignEdit), nullptr);

    // Taking the position of a standard menu moves that menu out of the bar without destroying it,
    // so it can come back when the instance leaves.
    menuinst* i = install("mEdit", MENUdesignEdit);
    EXPECT_EQ(i->position, MENUdesignEdit);
    EXPECT_EQ(MENUfindBarMenu(MENUdesignEdit), nullptr);
    MNUsetInstancePosition(i, 0, true, false);
    EXPECT_NE(MENUfindBarMenu(MENUdesignEdit), nullptr);

    // With no-restore the standard menu stays out.
    MNUsetInstancePosition(i, MENUdesignEdit, false, false);
    // The last argument is the no-restore flag. It is the only difference from the earlier
    // removal, and with it the place in the bar stays empty.
    MNUsetInstancePosition(i, 0, true, true);
    EXPECT_EQ(MENUfindBarMenu(MENUdesignEdit), nullptr);
    MENUrelease(edit);
}

TEST_F(MenuInstances, EmptyLinesBecomeOneSeparatorAndNoneAtTheEnd)
{
    MNUsetUserLevelForTests(0);
    menuinst* file = install("mFile");
    // Gap1 and Gap2 give one separator between New and Open. Tail is empty too but nothing follows
    // it, so it gives none: six class lines become four menu lines.
    EXPECT_EQ(shown(file), (std::vector<std::string>{"File", "New", "-", "Open", "Restricted"}));
    // A menu without a title shows "???".
    menuinst* blank = install("mBlank");
    EXPECT_EQ(shown(blank)[0], "???");
}

TEST_F(MenuInstances, UserLevelsDecideWhichLinesAreAvailable)
{
    menuinst* file = install("mFile");
    auto restricted = [&] {
        qmenu* m = MENUfromRef(file->menu);
        int at = MENUlineOfCommand(*m, 5);
        return at ? m->lines[size_t(at)].unavailable : 99;
    };
    struct Case {
        int level;
        int unavailable;
    } cases[] = {{3, 1}, {2, 0}, {0, 0}, {-1, 1}};
    // The class gives the line the levels 1, 2 and 4. Level 3 is not among them, so the line is
    // unavailable; level 2 is, and 0 passes although it is not listed, while -1 is refused. The
    // rebuild is needed because availability is set when the menu is filled.
    for (const Case& c : cases) {
        MNUsetUserLevelForTests(c.level);
        MNUrebuild(*file);
        EXPECT_EQ(restricted(), c.unavailable) << c.level;
    }
}

TEST_F(MenuInstances, ALinesHelpTopicIsItsOwnOrElseTheMenus)
{
    menuinst* file = install("mFile");
    {
        menufmt f(*file, nullptr);
        fldval menuTopic, lineTopic;
        menuTopic.setChar(str255("filing"), 0);
        lineTopic.setChar(str255("printing"), 0);
        f.setHelpTopic(0, menuTopic);
        f.setHelpTopic(2, lineTopic);
    }
    struct Case {
        int line;
        const char* topic;
    } cases[] = {{2, "printing"}, {1, "filing"}, {0, "filing"}};
    for (const Case& c : cases) {
        std::string topic;
        void* library = nullptr;
        EXPECT_TRUE(MENUlineHelpTopic(file, c.line, topic, library)) << c.line;
        EXPECT_EQ(topic, c.topic);
        EXPECT_EQ(library, static_cast<void*>(file->cls.library));
    }
    std::string topic;
    void* library = nullptr;
    EXPECT_FALSE(MENUlineHelpTopic(file, 99, topic, library)) << "no such line";
}

TEST_F(MenuInstances, AChosenLineFindsItsEventMethodAndHoldsTheInstance)
{
    menuinst* file = install("mFile");
    // The event of line 6 finds the line's event method; the class has no control method.
    EVThandler handler;
    int16_t stage = 0;
    ASSERT_TRUE(MNUinstanceEventHandler(file, MENUeventClick, 6, handler, stage));
    EXPECT_EQ(handler.methodId, INSTmethodEvent);
    EXPECT_EQ(handler.line, 6);
    EXPECT_FALSE(MNUinstanceEventHandler(file, MENUeventClick, 6, handler, stage));
    stage = 0;
    EXPECT_FALSE(MNUinstanceEventHandler(file, MENUeventClick, 1, handler, stage));

    // A pending event holds the instance against other tasks until it is gone.
    auto* event = new menuLineEvent(file, file->cls, 6);
    qevent* copy = event->clone();
    // The event and its copy each hold the instance once, which makes 2. Deleting the copy gives
    // up one hold and running the event gives up the other, so the count is back at 0.
    EXPECT_EQ(file->useCount, 2);
    delete copy;
    event->testOnly = true;
    event->run();
    EXPECT_EQ(file->useCount, 0);
    // An event whose instance closed neither runs nor touches it.
    auto* late = new menuLineEvent(file, file->cls, 6);
    // After this the instance must not be used through file, and the event still carries a pointer
    // to it. Running the event has to notice that the instance is gone before it reads anything
    // from it.
    file->close(false);
    late->run();
}

TEST_F(MenuInstances, ALineChosenWithShiftOpensItsMethodsInsteadOfRunning)
{
    menuinst* file = install("mFile");
    std::vector<std::pair<int32_t, int32_t>> opened;
    menutest::changeServices([&](MNUservices& s) {
        s.openLineMethods = [&](tqappfile* library, int32_t number, int32_t line) {
            EXPECT_EQ(library, file->cls.library);
            opened.push_back({number, line});
        };
    });
    // Only Shift alone with virtual key 0, the form a mouse choice takes, opens the methods. Key 5
    // with Shift is the shortcut Shift+F5 and must run the line as usual, or such shortcuts could
    // never be used.
    struct Case {
        qkey key;
        bool opens;
    } cases[] = {
        {qkey::qkeyVirtual(0, true, false, false), true},   // a Shift-click
        {qkey::qkeyVirtual(0, false, false, false), false}, // a plain click
        {qkey::qkeyVirtual(0, true, false, true), false},   // Ctrl too
        {qkey::qkeyVirtual(0, true, true, false), false},   // Alt too
        {qkey::qkeyVirtual(5, true, false, false), false},  // a function key's shortcut with Shift
    };
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_EQ(MNUopenLineMethods(file, file->cls, 6, c.key), c.opens);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens)
            EXPECT_EQ(opened.front(), (std::pair<int32_t, int32_t>{file->cls.number, 6}));
    }
    // The chosen line's event takes the same way, and holds the instance no longer.
    opened.clear();
    // The same rule, now reached by way of the event: the key set on it decides, the methods open
    // once, and the hold on the instance is still given up when the line itself does not run.
    auto* event = new menuLineEvent(file, file->cls, 6);
    event->setKey(qkey::qkeyVirtual(0, true, false, false));
    event->run();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(file->useCount, 0);
}

TEST_F(MenuInstances, ACascadeHangsTheNamedMenuUnderItsLine)
{
    menuinst* tree = install("mTree");
    // Gives the instance behind the submenu of a line, or null when there is none. The reference
    // from MENUgetSubmenu has to be released each time; the owner is read before that.
    auto submenuOf = [&](int line) {
        qmenuref sub;
        MENUgetSubmenu(tree->menu, line, sub);
        void* owner = MENUgetInstance(sub);
        MENUrelease(sub);
        return owner;
    };
    // A new instance of the class, at position 0 and constructed with its owner.
    auto* view = static_cast<menuinst*>(submenuOf(1));
    ASSERT_TRUE(MNUisLive(view));
    EXPECT_EQ(view->position, 0);
    EXPECT_TRUE(view->constructed);
    // The cascaded instance counts as the default one of its class, which is how the rebuild below
    // can find it again and hang the same menu under the line.
    EXPECT_EQ(MNUfindDefault(classOf("mView"), false, nullptr), view);
    // A menu does not hang under its own line, and a name of no menu class gives no submenu.
    EXPECT_EQ(submenuOf(2), nullptr);
    EXPECT_EQ(submenuOf(3), nullptr);
    // A rebuild finds the instance again instead of making another.
    MNUrebuild(*tree);
    EXPECT_EQ(submenuOf(1), view);
}

// Two menus that cascade to each other: the new menu fills its lines before it is listed, so the
// loop back must not make a further instance each time round.
TEST_F(MenuInstances, CascadesThatLoopBackMakeOneInstanceEach)
{
    menuinst* ping = install("mPing");
    ASSERT_NE(ping, nullptr);
    int pongs = 0, pings = 0;
    // With both flags true the walk also reaches instances outside the bar. That is needed here,
    // since mPong only hangs under a line and has no position of its own.
    for (menuinst* i = nullptr; MNUnextListed(i, true, true);) {
        pongs += i->cls.number == classOf("mPong").number;
        pings += i->cls.number == classOf("mPing").number;
    }
    EXPECT_EQ(pongs, 1);
    EXPECT_EQ(pings, 1);
    qmenuref sub;
    MENUgetSubmenu(ping->menu, 1, sub);
    auto* pong = static_cast<menuinst*>(MENUgetInstance(sub));
    MENUrelease(sub);
    ASSERT_TRUE(MNUisLive(pong));
    MENUgetSubmenu(pong->menu, 1, sub);
    // mPong was filled while mPing was still being made. Its line that names mPing therefore stays
    // without a submenu, which ends the loop.
    EXPECT_EQ(MENUgetInstance(sub), nullptr) << "the loop back hangs nothing under its line";
    MENUrelease(sub);
}

// A window's cascades go when the last of that window's menus that hangs them under a line goes;
// another window's and the program's menus of the same classes stay.
TEST_F(MenuInstances, AWindowsCascadesCloseWithTheLastOfItsMenusThatShowsThem)
{
    // The two fields serve only as owners; what counts is that their addresses differ. That is why
    // "first" can be used under both windows.
    fldbasic deskWindow, noteWindow;
    const CLASSREF tree = classOf("mTree"), view = classOf("mView");
    auto open = [&](fldbasic* owner, const char* name) {
        menuinst* i = nullptr;
        str255 given(name, STRtagInternal);
        EXPECT_EQ(MNUcreateInstance(tree, &given, 0, true, false, nullptr, INSTnoParameters, i, nullptr, owner), 0);
        return i;
    };
    menuinst* first = open(&deskWindow, "first");
    menuinst* second = open(&deskWindow, "second");
    menuinst* other = open(&noteWindow, "first");
    menuinst* program = install("mTree");
    ASSERT_TRUE(first && second && other && program);
    // Each owner gets its own mView, though all four mTree instances cascade to the same class.
    // The look-up takes the owner into account, and a null owner stands for the program.
    menuinst* deskView = MNUfindDefault(view, false, &deskWindow);
    menuinst* noteView = MNUfindDefault(view, false, &noteWindow);
    menuinst* programView = MNUfindDefault(view, false, nullptr);
    ASSERT_TRUE(deskView && noteView && programView);
    EXPECT_NE(deskView, noteView);
    // Both of the desk's menus hang its one mView: the first going leaves it.
    MNUcloseWindowInstance(first);
    EXPECT_EQ(MNUfindDefault(view, false, &deskWindow), deskView);
    MNUcloseWindowInstance(second);
    EXPECT_EQ(MNUfindDefault(view, false, &deskWindow), nullptr) << "the desk's cascade lingers";
    EXPECT_FALSE(MNUisLive(deskView));
    EXPECT_EQ(MNUfindDefault(view, false, &noteWindow), noteView);
    EXPECT_EQ(MNUfindDefault(view, false, nullptr), programView);
    MNUcloseWindowInstance(other);
    EXPECT_FALSE(MNUisLive(noteView));
    EXPECT_TRUE(MNUisLive(programView)) << "the program's cascade is the program's";
}

TEST_F(MenuInstances, ANameAfterTheSubmenuIsTheSubmenusOwn)
{
    menuinst* tree = install("mTree");
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    fldval result;
    // Reads the result that the calls below share. Each call overwrites it, so the text has to be
    // checked before the next one is made.
    auto text = [&] {
        str255 s;
        result.getChar(s);
        return std::string(s.cstring(STRtagInternal));
    };
    auto line = [&](int number) {
        fldval n;
        n.setLong(number);
        fldval* values[1] = {&n};
        notationparams byNumber(nullptr, &ctx, values, -1);
        EXPECT_TRUE(MNUinstanceAttribute(tree, nullptr, MENUpropLines, 41, 0, byNumber, result));
        // The item is taken out of the result and then belongs to the caller, here to the
        // unique_ptr. That matters because result is used again for later calls while the items
        // are still needed.
        return std::unique_ptr<notationitem>(result.getItemRef(true, true));
    };
    auto sub = line(1), none3 = line(3);
    ASSERT_TRUE(sub && none3);
    // $submenu.$name and $submenu.$title: the cascaded instance answers.
    ASSERT_EQ(sub->callMethod(MENUpropCascadeInstance, NOTidName, 0, none, result), 1);
    EXPECT_EQ(text(), "mView");
    ASSERT_EQ(sub->callMethod(MENUpropCascadeInstance, MENUpropTitle, 0, none, result), 1);
    EXPECT_EQ(text(), "View");
    // The property's own description stays the property's.
    ASSERT_EQ(sub->callMethod(MENUpropCascadeInstance, NOTidDesc, 0, none, result), 1);
    EXPECT_NE(text(), "View");
    // Without a submenu a name after it reads empty.
    ASSERT_EQ(none3->callMethod(MENUpropCascadeInstance, NOTidName, 0, none, result), 1);
    EXPECT_EQ(text(), "");
}

TEST_F(MenuInstances, InstallingMovesOrKeepsAnInstanceOfTheNameAndRemovingLeavesNoGap)
{
    menuinst* file = nullptr;
    ASSERT_EQ(MENUINSTinstall(classOf("mFile"), nullptr, MNUbarEnd, true, nullptr, INSTnoParameters, file), 0);
    menuinst* edit = nullptr;
    str255 name("second", STRtagInternal);
    ASSERT_EQ(MENUINSTinstall(classOf("mEdit"), &name, MNUbarEnd, true, nullptr, INSTnoParameters, edit), 0);
    EXPECT_EQ(file->position, 201);
    EXPECT_EQ(edit->position, 202);
    // The same name again: the instance there, kept in its place or moved.
    menuinst* again = nullptr;
    // The fourth argument decides what happens to an instance that is already there: true keeps it
    // at 202 although 201 was asked for, and false moves it to 201 and pushes mFile to 202.
    // Neither call makes a second instance.
    ASSERT_EQ(MENUINSTinstall(classOf("mEdit"), &name, 201, true, nullptr, INSTnoParameters, again), 0);
    EXPECT_EQ(again, edit);
    EXPECT_EQ(edit->position, 202);
    ASSERT_EQ(MENUINSTinstall(classOf("mEdit"), &name, 201, false, nullptr, INSTnoParameters, again), 0);
    EXPECT_EQ(again, edit);
    EXPECT_EQ(edit->position, 201);
    EXPECT_EQ(file->position, 202);

    // The root's group finds a menu by its place in the bar.
    struct Place {
        int32_t given;
        // Places count from 1 at the left, so 1 is the menu at 201 and 2 the one at 202. Place 3
        // is past the end and 0 is no place; both give no item, though the call itself succeeds.
        menuinst* found;
    } places[] = {{1, edit}, {2, file}, {3, nullptr}, {0, nullptr}};
    for (const Place& p : places) {
        fldval n, result;
        n.setLong(p.given);
        fldval* values[1] = {&n};
        notationparams byPlace(nullptr, &ctx, values, -1);
        ASSERT_TRUE(MNUmenusGroup(nullptr, NOTidMenus, 41, 0, byPlace, result));
        std::unique_ptr<notationitem> item(result.getItemRef(true, true));
        EXPECT_EQ(item ? static_cast<void*>(INSTgetFromObject(item.get())) : nullptr, p.found) << p.given;
    }

    // Removing takes the menu out of the bar but does not close the instance, so edit can still be
    // read. The menu to its right moves down to 201.
    EXPECT_TRUE(MENUINSTremove(edit));
    EXPECT_EQ(edit->position, 0);
    EXPECT_EQ(file->position, 201);
    EXPECT_FALSE(MENUINSTremove(edit));  // no longer in the bar
    EXPECT_FALSE(MENUINSTremove(nullptr));
}

TEST_F(MenuInstances, MenuLinesOfAClassOrAnInstanceAreWalkedWithTheirCommands)
{
    SVCservices saved = SVCserviceTable(), with = saved;
    with.runtime.menuClassLine = MENUclassLine;
    SVCsetServices(std::move(with));
    struct Line {
        std::string text;
        int32_t command;
        bool operator==(const Line&) const = default;
    };
    // Follows the cursor from 0 until no line is left. The command starts at -1, so a line for
    // which none was set would show up in the comparison with 0.
    auto walk = [](const RTmenuRef& menu) {
        std::vector<Line> out;
        str255 text;
        int32_t command = -1;
        for (int cursor = 0; RTnextMenuLine(menu, cursor, text, command);)
            out.push_back({text.cstring(STRtagInternal), command});
        return out;
    };
    // A command above 11000 is not one of a class's lines.
    const std::vector<Line> lines{{"&Save 12", 12}, {"Big 11001", 0}, {"", 0}, {"Plain", 0}};
    CLASSREF cls = classOf("mCommands");
    EXPECT_EQ(walk({0, nullptr, library, cls.number}), lines);
    menuinst* i = install("mCommands");
    EXPECT_EQ(walk({0, i, nullptr, 0}), lines);
    // An instance's own added line is walked too.
    {
        menufmt f(*i, nullptr);
        // The line is added to the instance and not to the class file. It becomes the fifth line,
        // and its command 7 is read from its text in the same way.
        ASSERT_TRUE(f.setTextFromText(f.addLine(0), "Added 7", false));
    }
    EXPECT_EQ(walk({0, i, nullptr, 0}).back(), (Line{"Added 7", 7}));
    // A class that is no menu, or none at all, has no lines.
    EXPECT_TRUE(walk({0, nullptr, library, 999999}).empty());
    EXPECT_TRUE(walk({}).empty());
    SVCsetServices(std::move(saved));
}

TEST_F(MenuInstances, OpeningReusesTheDefaultInstance)
{
    qmenuref first, second;
    menuinst* made = nullptr;
    ASSERT_TRUE(MNUopenInstance(classOf("mEdit"), first, true, false, nullptr, nullptr, nullptr, nullptr, &made));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->position, 0);
    menuinst* again = nullptr;
    // The default instance is found again, so both references stand for one menu. Each was still
    // obtained on its own and is released on its own.
    ASSERT_TRUE(MNUopenInstance(classOf("mEdit"), second, true, false, nullptr, nullptr, nullptr, nullptr, &again));
    EXPECT_EQ(again, made);
    EXPECT_TRUE(MENUsameMenu(first, second));
    MENUrelease(first);
    MENUrelease(second);
}

TEST_F(MenuInstances, EachWindowsMenusAreNamedAndFoundApartFromTheProgramsMenus)
{
    // Stand-ins for two windows' top fields.
    fldbasic deskWindow, noteWindow;
    const CLASSREF edit = classOf("mEdit");
    // Without a name the instance is named after its class. With a name, that name is used if it
    // is still free among the menus of the same owner.
    auto open = [&](fldbasic* owner, const char* name) {
        menuinst* i = nullptr;
        str255 given(name ? name : "", STRtagInternal);
        EXPECT_EQ(MNUcreateInstance(edit, name ? &given : nullptr, 0, false, false, nullptr, INSTnoParameters, i,
                                    nullptr, owner),
                  0);
        return i;
    };
    menuinst* desk = open(&deskWindow, "mEdit");
    menuinst* program = install("mEdit");
    menuinst* note = open(&noteWindow, nullptr);
    menuinst* deskSecond = open(&deskWindow, "mEdit");
    ASSERT_TRUE(desk && program && note && deskSecond);
    auto nameOf = [](menuinst* i) { return std::string(i->name.cstring(STRtagInternal), size_t(i->name.length())); };
    // Each owner has one named like the class; a second of the same owner is numbered.
    EXPECT_EQ(nameOf(desk), "mEdit");
    EXPECT_EQ(nameOf(program), "mEdit");
    EXPECT_EQ(nameOf(note), "mEdit");
    // The desk already has an mEdit, so the second gets its serial number added; with serial 12 it
    // would be mEdit_12. The program's and the other window's mEdit do not count.
    EXPECT_EQ(nameOf(deskSecond), "mEdit_" + std::to_string(deskSecond->serial));

    const str255 name("mEdit", STRtagInternal);
    struct Lookup {
        const fldbasic* owner;
        menuinst* byName;
    } lookups[] = {{nullptr, program}, {&deskWindow, desk}, {&noteWindow, note}};
    for (const Lookup& l : lookups) {
        EXPECT_EQ(MNUfindByName(name, l.owner), l.byName);
        EXPECT_EQ(MNUfindDefault(edit, true, l.owner), l.byName);
        EXPECT_EQ(MNUfindDefault(edit, false, l.owner), l.byName);
    }
    // Installing finds the program's own, and opening a window's default finds that window's.
    menuinst* installed = nullptr;
    ASSERT_EQ(MENUINSTinstall(edit, nullptr, MNUbarEnd, true, nullptr, INSTnoParameters, installed), 0);
    // The desk's mEdit was made first, yet the program's own is found, so the age of an instance
    // does not decide. It was out for installing with position kept, so no new instance is made.
    EXPECT_EQ(installed, program);
    qmenuref ref;
    menuinst* opened = nullptr;
    ASSERT_TRUE(MNUopenInstance(edit, ref, false, false, nullptr, nullptr, &noteWindow, nullptr, &opened));
    EXPECT_EQ(opened, note);
    MENUrelease(ref);

    // The root's group walks and finds the program's menus only.
    fldval result;
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    ASSERT_TRUE(MNUmenusGroup(nullptr, NOTidMenus, 42, 0, none, result));
    std::unique_ptr<notationitem> first(result.getItemRef(true, true));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<void*>(INSTgetFromObject(first.get())), program);
    fldval after;
    // The value takes over the item it is given, so it gets a clone. The original stays with its
    // unique_ptr, which would otherwise delete the same item a second time.
    after.setItemRef(first->clone(), true);
    fldval* values[1] = {&after};
    notationparams next(nullptr, &ctx, values, -1);
    fldval nextResult;
    ASSERT_TRUE(MNUmenusGroup(nullptr, NOTidMenus, 47, 0, next, nextResult));
    std::unique_ptr<notationitem> second(nextResult.getItemRef(true, true));
    // The program owns just one menu here, so the step after it finds none. The three window menus
    // are passed over although they are live.
    EXPECT_EQ(second ? static_cast<void*>(INSTgetFromObject(second.get())) : nullptr, nullptr);

    // A name assigned from method text need only be free among its owner's menus.
    auto assignName = [&](menuinst* i, const char* name) {
        fldval value, result;
        value.setChar(str255(name, STRtagInternal), 0);
        // Two things have to hold: the property was handled, and its result says yes. A name that
        // is taken is still handled, but answers with something else.
        return attribute(i, NOTidName, NOTidAssign, &value, result) && result.getBool() == fvbYes;
    };
    EXPECT_TRUE(assignName(note, "mSpare"));
    EXPECT_TRUE(assignName(note, "mEdit")) << "only other windows' and the program's menus have it";
    EXPECT_EQ(nameOf(note), "mEdit");
    EXPECT_FALSE(assignName(deskSecond, "mEdit")) << "the desk has an mEdit";
    EXPECT_TRUE(assignName(deskSecond, "mSpare"));
    EXPECT_EQ(nameOf(deskSecond), "mSpare");

    // The windows' menus go before their stand-in fields.
    deskSecond->close(false);
    // The instances keep their owner as a pointer, and the owners are locals of this test. Closing
    // them here keeps TearDown's MNUcloseAll from meeting menus whose window field is already
    // gone.
    desk->close(false);
    note->close(false);
}

TEST_F(MenuInstances, NotationPlacesTheMenuAndCountsFromTheBar)
{
    install("mFile");
    menuinst* edit = install("mEdit");
    menuinst* view = install("mView", 0);
    fldval value, result;
    ASSERT_TRUE(attribute(edit, MENUpropIdent, 0, nullptr, result));
    // A place in the bar is the position less 200, so mEdit at 202 answers 2. The view was made at
    // position 0 and is not in the bar yet.
    EXPECT_EQ(result.getLong(), 2);
    struct Case {
        int32_t given;
        // Two menus are in the bar besides the view, so 203 is the last place it can have. Both 0
        // and 100 lead there, 0 because it asks for the end and 100 because it is too large, while
        // 1 puts it in front.
        int32_t position;
    } cases[] = {{3, 203}, {0, 203}, {100, 203}, {1, 201}};
    for (const Case& c : cases) {
        value.setLong(c.given);
        ASSERT_TRUE(attribute(view, MENUpropLineNumber, 9, &value, result));
        EXPECT_EQ(view->position, c.position) << c.given;
    }
}

TEST_F(MenuInstances, DeferredRebuildBuildsOnceForManyLines)
{
    menuinst* edit = install("mEdit");
    fldval on, result;
    on.setBool(fvbYes, 0);
    ASSERT_TRUE(attribute(edit, MENUpropDeferRebuild, 9, &on, result));
    // The count is taken after deferring is switched on, so the five additions must leave it
    // exactly as it is. Switching deferring off then makes up for all of them with a single
    // rebuild.
    int before = edit->rebuilds;
    for (int n = 0; n < 5; ++n) {
        fldval text;
        text.setChar(str255(("Line" + std::to_string(n)).c_str(), STRtagInternal), 0);
        fldval* values[1] = {&text};
        notationparams params(nullptr, &ctx, values, -1);
        ASSERT_TRUE(MNUinstanceAttribute(edit, nullptr, MENUpropLines, 44, 0, params, result));
    }
    EXPECT_EQ(edit->rebuilds, before);
    fldval off;
    off.setBool(fvbNo, 0);
    ASSERT_TRUE(attribute(edit, MENUpropDeferRebuild, 9, &off, result));
    EXPECT_EQ(edit->rebuilds, before + 1);
    EXPECT_EQ(shown(edit).size(), 7u);  // title, Cut and the five new lines
}

TEST_F(MenuInstances, LineItemsFollowTheirIdUnlessMadeByNumber)
{
    menuinst* edit = install("mEdit");
    fldval result, number;
    number.setLong(1001);
    fldval* values[1] = {&number};
    notationparams byId(nullptr, &ctx, values, -1);
    ASSERT_TRUE(MNUinstanceAttribute(edit, nullptr, MENUpropLines, 41, 0, byId, result));
    notationitem* followsId = result.getItemRef(true, true);
    // The array points at number, so changing it changes what the next call is given. The first
    // call is finished by then, and its item is no longer tied to this value.
    number.setLong(1);
    notationparams byNumber(nullptr, &ctx, values, -1);
    ASSERT_TRUE(MNUinstanceAttribute(edit, nullptr, MENUpropLines, 41, 0, byNumber, result));
    notationitem* keepsNumber = result.getItemRef(true, true);
    ASSERT_NE(followsId, nullptr);
    ASSERT_NE(keepsNumber, nullptr);
    {
        menufmt f(*edit, nullptr);
        int32_t added = f.addLine(1);
        ASSERT_EQ(added, 1);
        ASSERT_TRUE(f.setTextFromText(added, "Before", false));
    }
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    fldval text;
    ASSERT_EQ(followsId->callMethod(MENUpropText, 0, 0, none, text), 1);
    str255 s;
    text.getChar(s);
    EXPECT_STREQ(s.cstring(STRtagInternal), "Cut");
    ASSERT_EQ(keepsNumber->callMethod(MENUpropText, 0, 0, none, text), 1);
    text.getChar(s);
    EXPECT_STREQ(s.cstring(STRtagInternal), "Before");
    // A line without a cascade has no submenu.
    ASSERT_EQ(followsId->callMethod(MENUpropCascadeInstance, 0, 0, none, text), 1);
    // With false the item would stay with the value, so there is nothing to delete here. The two
    // items above were taken with true and are deleted by hand.
    EXPECT_EQ(text.getItemRef(false, true), nullptr);
    delete followsId;
    delete keepsNumber;
}

}  // namespace

TEST_F(MenuInstances, ATaskLocalMenuLeavesTheBarWhileItsTaskIsInactiveAndComesBack)
{
    menuinst* file = install("mFile");
    menuinst* edit = install("mEdit");
    ASSERT_EQ(file->position, 201);
    // Not task-local: a task switch leaves it where it is.
    EXPECT_FALSE(MNUshowTaskInstance(file, false));
    EXPECT_EQ(file->position, 201);

    // A remembered position other than 0 is what makes a menu task-local. The call before this
    // one, with none set, left the menu where it was.
    file->rememberedPosition = file->position;
    MNUshowTaskInstance(file, false);
    EXPECT_EQ(file->position, 0);
    EXPECT_EQ(edit->position, 201);  // no gap
    // The position is kept while the menu is out, and mEdit moves down to 201 meanwhile. When the
    // task comes back the menu takes 201 again and mEdit goes to 202.
    EXPECT_EQ(file->rememberedPosition, 201);
    MNUshowTaskInstance(file, true);
    EXPECT_EQ(file->position, 201);
    EXPECT_EQ(edit->position, 202);

    // A task-local menu that was out of the bar comes back at the end.
    MNUsetInstancePosition(file, 0, false, false);
    MNUshowTaskInstance(file, false);
    // The menu was at 0 when its task went inactive. Remembering 0 would make it look like a menu
    // that is not task-local, so the end of the bar is remembered instead, and it comes back after
    // mEdit at 202.
    EXPECT_EQ(file->rememberedPosition, MNUbarEnd);
    MNUshowTaskInstance(file, true);
    EXPECT_EQ(file->position, 202);
}
