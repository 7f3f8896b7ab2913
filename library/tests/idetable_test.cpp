// The design environment's object table, tools and notifications, over fake tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/file.h"
#include "core/registry.h"
#include "core/texts.h"
#include "library/basestart.h"
#include "library/idetable.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "values/fldval.h"

namespace {

constexpr uint32_t taskTag = REGtag("TTSK");

// A task as the table sees it: a live object of the registry.
struct fakeTask {
    explicit fakeTask(uint32_t serial) { REGenter(this, taskTag, serial); }
    ~fakeTask() { REGleave(this); }
};

class IdeTable : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        FILEsetProgramFolder(dir + "/");
        ASSERT_EQ(CFGload(), 0);
        LIBservices s = LIBserviceTable();
        s.currentTask = [this] { return current; };
        s.showText = [this](const strxxx& t) { shown.push_back(textOf(t)); };
        s.ideRunAction = [this](void* task, int32_t argument) { actions.push_back({task, argument}); };
        s.ideCallMethod = [this](void* task, const char* method, void* item, const std::vector<fldval*>& values,
                                 fldval*) {
            calls.push_back({task, method, item, values.size()});
        };
        s.ideEntryChanged = [this](int id, bool added, bool) { changes.push_back(added ? id : -1 - id); };
        LIBsetServices(std::move(s));
    }
    void TearDown() override
    {
        BASEfreeIdeTables();
        BASEsetNotificationsOff(false);
        LIBsetOption(0, -1);
        CFGclose();
        FILEsetProgramFolder("");
        LibraryTest::TearDown();
    }
    bool registerAs(fakeTask& task, int id, bool hidden = false)
    {
        current = &task;
        return BASEregisterIdeObject(id, str255("Tool", STRtagOs), 0, str255(), hidden);
    }
    std::vector<int> order()
    {
        int ids[10];
        int n = BASEideObjectIds(ids);
        return std::vector<int>(ids, ids + n);
    }
    int32_t addTool(fakeTask* task, const std::string& text)
    {
        current = task;
        return BASEaddIdeTool(osText(text), 0, str255());
    }

    struct action {
        void* task;
        int32_t argument;
    };
    struct call {
        void* task;
        std::string method;
        void* item;
        size_t values;
    };
    void* current = nullptr;
    std::vector<std::string> shown;
    std::vector<action> actions;
    std::vector<call> calls;
    std::vector<int> changes;
};

TEST_F(IdeTable, EntriesKeepTheirFixedOrder)
{
    LIBsetOption(0, 1);
    fakeTask a(1), b(2), c(3), d(4);
    EXPECT_TRUE(registerAs(a, 9));
    EXPECT_TRUE(registerAs(b, 0));
    EXPECT_TRUE(registerAs(c, 8));
    EXPECT_EQ(order(), (std::vector<int>{8, 0, 9}));
    EXPECT_TRUE(registerAs(d, 3));
    EXPECT_FALSE(registerAs(a, 3)) << "a second registration of an id";
    EXPECT_EQ(BASEfindIdeObject(3), &d) << "keeps the first task";
    for (int id : {-1, 10})
        EXPECT_FALSE(registerAs(a, id)) << id;
    EXPECT_EQ(order(), (std::vector<int>{8, 0, 3, 9}));
    EXPECT_TRUE(BASEisIdeTask(&a));
    EXPECT_FALSE(BASEisIdeTask(&b));
    EXPECT_EQ(changes, (std::vector<int>{9, 0, 8, 3}));
}

TEST_F(IdeTable, IdEightNeedsTheOptionAndTenEntriesAreTheMost)
{
    LIBsetOption(0, 0);
    fakeTask t(1);
    EXPECT_FALSE(registerAs(t, 8));
    LIBsetOption(0, 1);
    for (int id : {0, 1, 2, 3, 4, 5, 6, 8, 9})
        EXPECT_TRUE(registerAs(t, id)) << id;
    EXPECT_EQ(order(), (std::vector<int>{8, 0, 1, 2, 3, 4, 5, 6, 9}));
}

TEST_F(IdeTable, AGoneTaskLeavesTheTable)
{
    auto task = std::make_unique<fakeTask>(1);
    fakeTask other(2);
    registerAs(*task, 9);
    registerAs(other, 2);
    EXPECT_GT(addTool(task.get(), "Mine"), 0);
    void* gone = task.get();
    BASEunregisterTask(gone);
    EXPECT_EQ(order(), (std::vector<int>{2}));
    EXPECT_EQ(BASEtoolCount(), 0);
    registerAs(*task, 9);
    task.reset();
    EXPECT_EQ(BASEfindIdeObject(9), nullptr) << "a destroyed task is no entry's task";
}

TEST_F(IdeTable, ToolsGetCommandsAndSettingsKeys)
{
    fakeTask a(1), b(2), c(3);
    EXPECT_EQ(addTool(nullptr, "None"), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(addTool(&a, "&Beta"), 1000) << "key 1000";
    EXPECT_EQ(addTool(&a, "Again"), 0) << "one tool per task";
    EXPECT_EQ(addTool(&b, "Alpha"), 1200) << "key 1001";
    EXPECT_EQ(BASEtoolCommandOfTask(&a), 24501);
    EXPECT_EQ(BASEtoolCommandOfTask(&b), 24502);
    int32_t command = 0;
    str80 text;
    ASSERT_TRUE(BASEtoolAt(0, command, text));
    EXPECT_EQ(textOf(text), "Alpha") << "tools are in order of their texts";
    ASSERT_TRUE(BASEtoolAt(1, command, text));
    EXPECT_EQ(textOf(text), "&Beta") << "the \"&\" comes back in the menu line";
    EXPECT_EQ(command, 24501);

    str255 stored, none;
    CFGgetText(34, 1000, stored, none);
    EXPECT_EQ(textOf(stored), "&Beta");
    BASEremoveToolsOfTask(&a);
    EXPECT_EQ(addTool(&c, "&Beta"), 1000) << "a stored text keeps its key";
    EXPECT_EQ(BASEtoolCommandOfTask(&c), 24501) << "the lowest free command";
}

TEST_F(IdeTable, TheHundredthToolIsRefused)
{
    std::vector<std::unique_ptr<fakeTask>> tasks;
    for (int i = 0; i < 100; ++i) {
        tasks.push_back(std::make_unique<fakeTask>(uint32_t(i + 1)));
        int32_t got = addTool(tasks.back().get(), "T" + std::to_string(i));
        if (i < 99)
            ASSERT_EQ(got, (1000 + i) * 200 - 199000) << i;
        else
            EXPECT_EQ(got, 0);
    }
    ASSERT_FALSE(shown.empty());
    str255 refused;
    RESloadString(21292, refused);
    EXPECT_EQ(shown.back(), textOf(refused));
    EXPECT_EQ(BASEtoolCount(), 99);
}

TEST_F(IdeTable, CommandsRunTheTasksActions)
{
    fakeTask a(1), b(2);
    registerAs(a, 4);
    addTool(&b, "Tool");
    EXPECT_EQ(BASEideCommand(24501, 7), 0);
    EXPECT_EQ(BASEideCommand(5984, 0), 0);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].task, &b);
    EXPECT_EQ(actions[0].argument, 7);
    EXPECT_EQ(actions[1].task, &a);
    EXPECT_TRUE(BASEideToggleState()) << "entry 4 toggles";
    EXPECT_EQ(BASEideCommand(24599, 0), 0) << "an unused tool command is still the table's";
    EXPECT_EQ(BASEideCommand(5983, 0), 1) << "an entry that is not registered";
    EXPECT_EQ(BASEideCommand(1234, 0), 1);
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(IdeTable, Notifications)
{
    LIBsetOption(0, 1);
    fakeTask receiver(1);
    registerAs(receiver, 9);
    fldvalbuf one, three;
    int item = 0;
    BASEsendIdeEvent("$v4_newclass", nullptr, nullptr, &item, &one, nullptr, &three, nullptr, 9);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "$v4_newclass");
    EXPECT_EQ(calls[0].task, &receiver);
    EXPECT_EQ(calls[0].item, &item);
    EXPECT_EQ(calls[0].values, 1u) << "the values stop at the first missing one";

    BASEsendIdeEvent("$eb_openlibrary", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8);
    BASEsendIdeEvent("$v4_x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3);
    BASEsetNotificationsOff(true);
    BASEsendIdeEvent("$v4_x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 9);
    EXPECT_EQ(calls.size(), 1u) << "no receiver 8, not a receiver id, notifications off";
}

// Menu lines as the menu layer would show them: "text:command", with the disabled and checked
// commands noted.
struct fakeMenu : BASEmenuLines {
    std::vector<std::string> lines;
    std::vector<int32_t> disabled, checked;
    void clear() override
    {
        lines.clear();
        disabled.clear();
        checked.clear();
    }
    void appendLine(const strxxx& text, int32_t command) override
    {
        lines.push_back(textOf(text) + ":" + std::to_string(command));
    }
    void enableCommand(int32_t command, bool on) override
    {
        if (!on)
            disabled.push_back(command);
        else
            std::erase(disabled, command);
    }
    void checkCommand(int32_t command, bool on) override
    {
        if (on)
            checked.push_back(command);
        else
            std::erase(checked, command);
    }
};

// Toolbar buttons: the command a template gives is the number after its kind letter.
struct fakeToolbar : BASEtoolbarButtons {
    struct button {
        int control;
        int32_t command;
        int position;
        bool enabled = true, state = false;
    };
    std::vector<button> buttons;
    int buttonCount() override
    {
        return int(std::count_if(buttons.begin(), buttons.end(), [](const button& b) { return b.command != 1532; }));
    }
    bool hasCommand(int32_t command) override { return find(command) != nullptr; }
    int32_t addButton(const strxxx& templateText, int controlId, int position) override
    {
        std::string t = textOf(templateText);
        int32_t command = t.size() > 2 ? std::stoi(t.substr(2)) : 0;
        buttons.push_back({controlId, 0, position});
        return command;
    }
    void setCommand(int controlId, int32_t command) override
    {
        for (button& b : buttons)
            if (b.control == controlId)
                b.command = command;
    }
    void removeCommand(int32_t command) override
    {
        std::erase_if(buttons, [command](const button& b) { return b.command == command; });
    }
    void enableCommand(int32_t command, bool on) override
    {
        if (button* b = find(command))
            b->enabled = on;
    }
    void setState(int32_t command, bool on) override
    {
        if (button* b = find(command))
            b->state = on;
    }
    button* find(int32_t command)
    {
        for (button& b : buttons)
            if (b.command == command)
                return &b;
        return nullptr;
    }
};

class IdeMenus : public IdeTable {
protected:
    void SetUp() override
    {
        IdeTable::SetUp();
        LIBservices s = LIBserviceTable();
        s.installedMenu = [this](int menu) -> BASEmenuLines* {
            if (!installed)
                return nullptr;
            return menu == 115 ? &ideMenu : menu == 1532 ? &tools : nullptr;
        };
        s.ideToolbar = [this]() -> BASEtoolbarButtons* { return &toolbar; };
        s.refreshDesignCommands = [this] { ++designRefreshes; };
        LIBsetServices(std::move(s));
    }
    bool installed = true;
    fakeMenu ideMenu, tools;
    fakeToolbar toolbar;
    int designRefreshes = 0;
};

TEST_F(IdeMenus, TheDesignMenuFollowsTheTable)
{
    fakeTask a(1), b(2), c(3), d(4);
    registerAs(a, 9);
    registerAs(b, 3, true);
    registerAs(c, 4);
    EXPECT_EQ(ideMenu.lines,
              (std::vector<std::string>{"Design tool &4:5984", "Design tool &9:5989", "&Tools:1532", ":0"}))
        << "entries not hidden in table order, the tools line, an empty line";
    EXPECT_EQ(ideMenu.disabled, (std::vector<int32_t>{24501})) << "no tool yet";
    EXPECT_TRUE(tools.lines.empty());

    addTool(&d, "&Mine");
    EXPECT_EQ(tools.lines, (std::vector<std::string>{"&Mine:24501"}));
    EXPECT_TRUE(ideMenu.disabled.empty());

    EXPECT_EQ(BASEideCommand(5984, 0), 0);
    EXPECT_EQ(ideMenu.checked, (std::vector<int32_t>{5984})) << "entry 4's check follows its toggle";
    BASEunregisterTask(&a);
    EXPECT_EQ(ideMenu.lines, (std::vector<std::string>{"Design tool &4:5984", "&Tools:1532", ":0"}));
    EXPECT_EQ(ideMenu.checked, (std::vector<int32_t>{5984})) << "rebuilt with the check";

    installed = false;
    registerAs(a, 0);
    EXPECT_EQ(ideMenu.lines.size(), 3u) << "a menu that is not installed is left alone";
    EXPECT_EQ(designRefreshes, 1) << "entry 0 refreshes the design commands";
    BASEunregisterTask(&a);
    EXPECT_EQ(designRefreshes, 2);
}

TEST_F(IdeMenus, TheDesignToolbarGetsAButtonPerEntry)
{
    fakeTask a(1), b(2), c(3);
    registerAs(a, 9);
    registerAs(b, 4);
    registerAs(c, 2, true);
    ASSERT_EQ(toolbar.buttons.size(), 2u) << "no button for a hidden entry";
    EXPECT_EQ(toolbar.buttons[0].control, 1010);
    EXPECT_EQ(toolbar.buttons[0].command, 5989);
    EXPECT_EQ(toolbar.buttons[1].control, 1005);
    EXPECT_EQ(toolbar.buttons[1].position, 1) << "after the buttons already there";

    fakeTask t(4);
    addTool(&t, "Tool");
    fakeToolbar::button* menuButton = toolbar.find(1532);
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(menuButton->position, 1000);
    EXPECT_TRUE(menuButton->enabled);
    BASEremoveToolsOfTask(&t);
    EXPECT_FALSE(toolbar.find(1532)->enabled) << "no tool: the tools button is disabled";

    BASEideCommand(5984, 0);
    EXPECT_TRUE(toolbar.find(5984)->state);
    BASEunregisterTask(&b);
    EXPECT_EQ(toolbar.find(5984), nullptr);
    EXPECT_FALSE(BASEideToggleState()) << "removing button 5984 clears the toggle";

    fakeToolbar fresh;
    BASEbuildIdeToolbar(fresh);
    ASSERT_EQ(fresh.buttons.size(), 1u);
    EXPECT_EQ(fresh.buttons[0].command, 5989);
    BASEremoveIdeButton(fresh, 1532);
    EXPECT_EQ(fresh.buttons.size(), 1u) << "only commands 5980 to 5999 are entry buttons";
}

class IdeLibraries : public IdeTable {
protected:
    void SetUp() override
    {
        IdeTable::SetUp();
        makeLibrary("tools.lbs");
        ASSERT_EQ(APPopenLibrary(library, osText(path("tools.lbs")), FILEfolder(), LIBopenOptions()), 0);
        LIBservices s = LIBserviceTable();
        s.taskLibrary = [this](void* task) -> libfile* { return task == &withLibrary ? library : nullptr; };
        LIBsetServices(std::move(s));
    }
    void TearDown() override
    {
        APPcloseLibrary(library, false);
        IdeTable::TearDown();
    }
    std::string file(int row)
    {
        str255 t;
        BASEideLibraryFile(row, t);
        return textOf(t);
    }
    tqappfile* library = nullptr;
    fakeTask withLibrary{7};
};

TEST_F(IdeLibraries, EntriesAndToolsListTheirLibraries)
{
    str255 name;
    library->getFileName(name);
    EXPECT_EQ(BASEideLibraryCount(), 0);
    registerAs(withLibrary, 3);
    ASSERT_EQ(BASEideLibraryCount(), 1);
    EXPECT_EQ(file(1), textOf(name));
    int32_t flag = 0;
    EXPECT_EQ(BASEfindIdeLibrary(name, &flag), 1);
    EXPECT_EQ(flag, 1);
    registerAs(withLibrary, 5);
    EXPECT_EQ(BASEideLibraryCount(), 1) << "a file already listed is not listed again";
    registerAs(withLibrary, 9);
    EXPECT_EQ(BASEideLibraryCount(), 0) << "ids 0, 2 and 9 take their library out of the list";
    EXPECT_EQ(addTool(&withLibrary, "Tool"), 1000);
    EXPECT_EQ(BASEideLibraryCount(), 1) << "a tool puts its library in";

    int32_t number = -1;
    EXPECT_EQ(BASEtoolOfLibrary(library->internalName, &number), &withLibrary);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(BASEtoolOfLibrary(osText("other")), nullptr);
    int32_t command = 0;
    EXPECT_TRUE(BASEtoolOfTask(&withLibrary, command, number));
    EXPECT_EQ(command, 24501);
}

TEST_F(IdeLibraries, TheListIsKeptInTheSettings)
{
    BASEaddIdeLibrary(osText("/x/one.lbs"));
    BASEaddIdeLibrary(osText("/x/two.lbs"));
    BASEaddIdeLibrary(osText("/X/ONE.LBS"));
    EXPECT_EQ(BASEideLibraryCount(), 2) << "files are the same whatever their case";
    BASEsetIdeLibraryFlag(2, 0);
    BASEsaveIdeLibraries();
    BASEforgetIdeLibraries();
    ASSERT_EQ(BASEideLibraryCount(), 2) << "read again on first use";
    EXPECT_EQ(file(1), "/x/one.lbs");
    EXPECT_EQ(BASEideLibraryFlag(1), 1);
    EXPECT_EQ(BASEideLibraryFlag(2), 0);
    str80 t;
    BASEideLibraryFlagText(1, t);
    EXPECT_EQ(textOf(t), "1");
    BASEremoveIdeLibrary(osText("/x/ONE.lbs"));
    EXPECT_EQ(BASEideLibraryCount(), 1);

    for (int bad : {0, 2, -1}) {
        EXPECT_FALSE(BASEideLibraryName(bad, t)) << bad;
        EXPECT_FALSE(BASEideLibraryFile(bad, t));
        EXPECT_EQ(BASEideLibraryFlag(bad), 0);
        BASEsetIdeLibraryFlag(bad, 5);
    }
    for (const std::string& damaged : {std::string("not a list"), std::string(3, '\xff'), std::string(200, '\0')}) {
        CFGsetBytes(34, 1100, damaged);
        BASEloadIdeLibraries();
        EXPECT_EQ(BASEideLibraryCount(), 0) << "damaged settings give an empty list";
    }
}

TEST_F(IdeLibraries, WindowsAndTasksOfTheDesignEnvironment)
{
    fakeTask ide(1), tool(2), user(3);
    int mainField = 0, toolWindow = 0, userWindow = 0, otherField = 0;
    std::vector<LIBservices::openWindow> windows;
    LIBservices s = LIBserviceTable();
    s.designWindowTask = [&](void* field) -> void* {
        return field == &mainField || field == &otherField ? static_cast<void*>(&ide) : nullptr;
    };
    s.windowTask = [&](void* window) -> void* {
        return window == &toolWindow ? static_cast<void*>(&tool) : window == &userWindow ? &user : nullptr;
    };
    s.openWindows = [&] { return windows; };
    LIBsetServices(std::move(s));
    EXPECT_FALSE(WNDisIdeWindow(&mainField)) << "no object 9 yet";
    registerAs(ide, 9);
    addTool(&tool, "Tool");
    EXPECT_TRUE(WNDisIdeWindow(&mainField));
    EXPECT_FALSE(WNDisIdeWindow(&userWindow));
    EXPECT_FALSE(WNDisIdeWindow(nullptr));
    EXPECT_TRUE(BASEisIdeOwned(&toolWindow));
    EXPECT_FALSE(BASEisIdeOwned(&userWindow));

    current = &user;
    EXPECT_FALSE(BASEisUserTask()) << "without the design environment's library";
    EXPECT_EQ(BASEfindIdeWindow(), nullptr);
    std::filesystem::create_directory(path("tanvel"));
    makeLibrary("tanvel/v40.lbs");
    BASEopenIdeLibrary();
    ASSERT_TRUE(BASEideLibraryOpen());
    EXPECT_TRUE(BASEisUserTask());
    current = &ide;
    EXPECT_FALSE(BASEisUserTask()) << "the running task is an entry's";

    libfile* ideLibrary = BASEideLibrary();
    windows = {{&otherField, ideLibrary, "elsewhere"},
               {&userWindow, ideLibrary, "idemain"},
               {&mainField, library, "IDEMAIN"},
               {&mainField, ideLibrary, "IdeMain"}};
    EXPECT_EQ(BASEfindIdeWindow(), &mainField) << "the first design window of its library named by text 17401";
    windows.pop_back();
    EXPECT_EQ(BASEfindIdeWindow(), nullptr);
    APPcloseLibrary(ideLibrary, false);
    EXPECT_FALSE(BASEideLibraryOpen());
}

}  // namespace

namespace {

TEST_F(IdeTable, OnlyTheDesignEnvironmentsTasksRegister)
{
    // No task, or a task instance whose class is not of the design environment's library: refused.
    current = nullptr;
    EXPECT_FALSE(BASEregisterIdeObject(9, str255("Tool", STRtagOs), 0, str255(), false));
    auto* task = new appinst(nullptr, nullptr, INSTkindTask, nullptr);
    current = static_cast<instlevel*>(task);
    EXPECT_FALSE(BASEregisterIdeObject(9, str255("Tool", STRtagOs), 0, str255(), false));
    EXPECT_FALSE(BASEregisterIdeObject(0, str255("Tool", STRtagOs), 0, str255(), false));
    EXPECT_EQ(BASEfindIdeObject(9), nullptr);
    EXPECT_TRUE(order().empty());
    current = nullptr;
    INSTcloseAll();
}

}  // namespace
