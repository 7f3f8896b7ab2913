// The design environment's object table, tools and notifications: see idetable.h.
#include "library/idetable.h"

#include <algorithm>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "core/registry.h"
#include "core/texts.h"
#include "library/basestart.h"
#include "library/errnums.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "values/fldval.h"

namespace {

// Lets tasks of the design environment register themselves as numbered entries or as tools, and
// turns the two tables into menu lines, toolbar buttons and commands. Registration puts a task in
// its table and then refreshes menus and toolbar; a chosen command comes back through
// BASEideCommand, which finds the task and runs it through the service table. Events travel the
// same way, from BASEsendIdeEvent to entry 8 or 9. Tasks are held as weak references, so users of
// a table test whether the task still lives, and BASEunregisterTask clears out what has gone.
constexpr int maxEntries = 10;
constexpr int toolId = 7;
constexpr int32_t firstToolCommand = 24501;
constexpr int32_t toolCommandEnd = 24600;
constexpr int settingsSection = 34;
constexpr int firstToolKey = 1000;
// This end is exclusive: tool texts use keys 1000 to 1099, and key 1100 of the same section holds
// the library list of idelibs.cpp.
constexpr int toolKeyEnd = 1100;
constexpr int32_t firstEntryCommand = 5980;
constexpr int toggleEntry = 4;
constexpr int ideMenu = 115;
constexpr int toolsMenu = 1532;
constexpr int menuTexts = 21250;
constexpr int buttonTexts = 21260;
constexpr int toolsLineText = 21294;
constexpr int toolsButtonText = 21296;
constexpr int firstButtonControl = 1001;
constexpr int toolsButtonPosition = 1000;
constexpr int32_t lastEntryCommand = 5999;
constexpr int ideWindowClassText = 17401;
// Table order by id: lower comes first.
constexpr int16_t orderOf[10] = {2, 3, 4, 5, 6, 7, 8, 9, 1, 10};

// A task held as (pointer, serial): gone once the registry no longer knows it as that object.
struct taskRef {
    void* task = nullptr;
    uint32_t tag = 0;
    uint32_t serial = 0;

    // A task the registry does not know gives an empty reference, whose get() answers null.
    static taskRef of(void* task)
    {
        taskRef r;
        if (task && REGlookup(task, r.tag, r.serial))
            r.task = task;
        return r;
    }
    // The serial guards against a new object at the address of a freed one: the pointer would
    // match, the serial would not.
    void* get() const { return task && REGisLive(task, tag, serial) ? task : nullptr; }
    // A null argument never matches, not even an empty or dead reference, so callers may pass an
    // unknown task.
    bool is(void* other) const { return other && get() == other; }
};

struct entry {
    int16_t id;
    int16_t order;
    taskRef task;
    bool hidden;
};

struct tool {
    int32_t command;
    int32_t number;
    taskRef task;
    int ampersand;  // 1-based position of the removed "&", 0 when none
    str255 text;
    str255 second;
};

// Both vectors are kept sorted on insertion, entries by their order and tools by their text
// without the "&"; menus are built by walking them from front to back.
struct ideTables {
    std::vector<entry> entries;
    std::vector<tool> tools;
    bool toggle = false;
    bool notificationsOff = false;
};

ideTables& tables()
{
    static ideTables t;
    return t;
}

// Any service may be absent, so each one is tested before it is called.
const LIBservices& services() { return LIBserviceTable(); }

void showText(int number)
{
    str255 text;
    RESloadString(number, text);
    if (services().showText)
        services().showText(text);
}

void* currentTask() { return services().currentTask ? services().currentTask() : nullptr; }

const entry* entryOf(int id)
{
    for (const entry& e : tables().entries) {
        if (e.id == id && e.task.get())
            return &e;
    }
    return nullptr;
}

// The settings key that holds the text, or the first empty one; 0 when none is free.
int toolKeyFor(const strxxx& text)
{
    str255 stored, none;
    int empty = 0;
    // The scan goes on past an empty key, since the text may be stored further on. With key 1000
    // empty and the text in 1003 the answer is 1003, so a tool gets the same key, and with it the
    // same number, when it registers again.
    for (int key = firstToolKey; key < toolKeyEnd; ++key) {
        CFGgetText(settingsSection, key, stored, none);
        if (stored.isEmpty()) {
            if (!empty)
                empty = key;
        } else if (stored.compare(text) == 0) {
            return key;
        }
    }
    return empty;
}

int32_t freeToolCommand()
{
    // Takes the lowest number not in use from 24501 to 24599, so the command of a removed tool is
    // given out again.
    for (int32_t command = firstToolCommand; command < toolCommandEnd; ++command) {
        bool used = std::any_of(tables().tools.begin(), tables().tools.end(),
                                [command](const tool& t) { return t.command == command; });
        if (!used)
            return command;
    }
    return 0;
}

void menuTextOf(const tool& t, strxxx& out)
{
    out = t.text;
    if (t.ampersand > 0)
        out.insert('&', t.ampersand, STRtagNeutral);
}

// The file name of a task's library: false when the task has none.
bool libraryFileOf(void* task, strxxx& out)
{
    auto* library = dynamic_cast<tqappfile*>(BASEtaskLibrary(task));
    if (!library)
        return false;
    library->getFileName(out);
    return !out.isEmpty();
}

void rebuildIdeMenu()
{
    const LIBservices& s = services();
    BASEmenuLines* menu = s.installedMenu ? s.installedMenu(ideMenu) : nullptr;
    BASEmenuLines* tools = s.installedMenu ? s.installedMenu(toolsMenu) : nullptr;
    // BASEbuildIdeMenu fills the menu and its tools submenu together, so nothing is rebuilt unless
    // both are installed.
    if (menu && tools)
        BASEbuildIdeMenu(*menu, *tools);
}

// Has to follow each change of the tool table: the submenu, the enabled states and the toolbar
// button are all derived from it.
void toolsChanged()
{
    const LIBservices& s = services();
    if (BASEmenuLines* tools = s.installedMenu ? s.installedMenu(toolsMenu) : nullptr)
        BASEbuildToolMenu(*tools);
    if (BASEmenuLines* menu = s.installedMenu ? s.installedMenu(ideMenu) : nullptr)
        menu->enableCommand(firstToolCommand, !tables().tools.empty());
    if (BASEtoolbarButtons* toolbar = s.ideToolbar ? s.ideToolbar() : nullptr)
        BASEupdateToolsButton(*toolbar);
    if (s.ideToolsChanged)
        s.ideToolsChanged();
}

// An entry's button on the design toolbar: made from its template, placed after the others.
void addButton(BASEtoolbarButtons& toolbar, int id)
{
    // The numbers all follow from the id: entry 4 has command 5984, control 1005 and template text
    // 21264. The test for the command keeps an entry from getting a second button when the toolbar
    // has already been built with it.
    int32_t command = firstEntryCommand + id;
    if (toolbar.hasCommand(command))
        return;
    str255 templateText;
    RESloadString(buttonTexts + id, templateText);
    if (templateText.isEmpty())
        return;
    int control = firstButtonControl + id;
    int32_t given = toolbar.addButton(templateText, control, toolbar.buttonCount());
    if (given)
        toolbar.setCommand(control, given);
}

// Registering hands a task every notification and, as entry 9, opens without passwords: only
// the design environment's own tasks may. A task instance must be of a class of the design
// environment's library; a task the instance list does not know is taken as the caller says.
bool mayRegister(void* task)
{
    if (!task)
        return false;
    if (!REGisLive(task, INSTtag))
        return true;
    libfile* ide = BASEideLibrary();
    return ide && static_cast<libfile*>(static_cast<appinst*>(static_cast<instlevel*>(task))->cls.library) == ide;
}

}  // namespace

bool BASEregisterIdeObject(int id, const strxxx& text, int32_t number, const strxxx& secondText, bool hidden)
{
    if (!mayRegister(currentTask()))
        return false;
    // Id 7 goes to the tool table, which takes many tasks, and so never appears among the entries.
    if (id == toolId)
        return BASEaddIdeTool(text, number, secondText) != 0;
    auto& entries = tables().entries;
    // The range test must come before orderOf is indexed with the id below.
    if (entries.size() >= maxEntries || id < 0 || id > 9)
        return false;
    if (id == 8 && !APPlibOptionFlag())
        return false;
    if (std::any_of(entries.begin(), entries.end(), [id](const entry& e) { return e.id == id; }))
        return false;
    entry e{int16_t(id), orderOf[id], taskRef::of(currentTask()), hidden};
    // Inserts before the first entry of higher order. Id 8 has order 1 and so leads the table, id
    // 0 has order 2 and id 9, with order 10, comes last.
    auto place = std::find_if(entries.begin(), entries.end(), [&e](const entry& o) { return o.order > e.order; });
    entries.insert(place, e);
    str255 file;
    if (libraryFileOf(e.task.get(), file)) {
        // Entries 0, 2 and 9 take their library out of the library list, the other ids put theirs
        // in.
        if (id == 0 || id == 2 || id == 9)
            BASEremoveIdeLibrary(file);
        else
            BASEaddIdeLibrary(file);
    }
    // A hidden entry gets no menu line and no button, but it is in the table, can be found and
    // run, and is reported below.
    if (!hidden) {
        rebuildIdeMenu();
        if (BASEtoolbarButtons* toolbar = services().ideToolbar ? services().ideToolbar() : nullptr)
            addButton(*toolbar, id);
    }
    if (id == 0 && services().refreshDesignCommands)
        services().refreshDesignCommands();
    if (services().ideEntryChanged)
        services().ideEntryChanged(id, true, hidden);
    return true;
}

// Removes the task's entries first and reports them afterwards from a copy, so that the services
// called here already see the table without them. The task's tools go last.
void BASEunregisterTask(void* task)
{
    auto& entries = tables().entries;
    std::vector<entry> gone;
    for (auto it = entries.begin(); it != entries.end();) {
        // Entries whose task has gone without telling are dropped as well.
        if (it->task.is(task) || !it->task.get()) {
            gone.push_back(*it);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    BASEtoolbarButtons* toolbar = services().ideToolbar ? services().ideToolbar() : nullptr;
    for (const entry& e : gone) {
        if (toolbar)
            BASEremoveIdeButton(*toolbar, firstEntryCommand + e.id);
        // BASEremoveIdeButton clears the toggle too, but it runs only when there is a toolbar.
        if (e.id == toggleEntry)
            tables().toggle = false;
        if (e.id == 0 && services().refreshDesignCommands)
            services().refreshDesignCommands();
        if (services().ideEntryChanged)
            services().ideEntryChanged(e.id, false, e.hidden);
    }
    if (!gone.empty())
        rebuildIdeMenu();
    BASEremoveToolsOfTask(task);
}

void* BASEfindIdeObject(int id)
{
    const entry* e = entryOf(id);
    return e ? e->task.get() : nullptr;
}

// The null test matters: without an entry 9 the lookup answers null, which would equal a null
// task.
bool BASEisIdeTask(void* task) { return task && BASEfindIdeObject(9) == task; }

bool BASEisIdeOwnedTask(void* task)
{
    if (!task)
        return false;
    for (const entry& e : tables().entries) {
        if (e.task.is(task))
            return true;
    }
    return BASEtoolCommandOfTask(task) != 0;
}

// Ten places are enough, because registration accepts only ids 0 to 9 and each of them once.
int BASEideObjectIds(int ids[10])
{
    int n = 0;
    for (const entry& e : tables().entries)
        ids[n++] = e.id;
    return n;
}

// A task may have one tool only. Every check that can fail comes before the first write, so a
// refusal shows its text, answers 0 and leaves settings and table as they were.
int32_t BASEaddIdeTool(const strxxx& menuText, int32_t number, const strxxx& secondText)
{
    void* task = currentTask();
    taskRef ref = taskRef::of(task);
    if (!ref.get()) {
        showText(21290);
        return 0;
    }
    if (BASEtoolCommandOfTask(task)) {
        showText(21291);
        return 0;
    }
    int32_t command = freeToolCommand();
    if (!command) {
        showText(21292);
        return 0;
    }
    int key = toolKeyFor(menuText);
    if (!key) {
        showText(21293);
        return 0;
    }
    str255 stored, none;
    CFGgetText(settingsSection, key, stored, none);
    // The text is stored with its "&", as toolKeyFor compares it with the menu text in the form
    // the caller passes.
    if (stored.isEmpty())
        CFGsetText(settingsSection, key, menuText);
    tool t{command, number, ref, 0, str255(), str255()};
    t.text = menuText;
    t.second = secondText;
    // The "&" is taken out so that it does not affect the sorting, and menuTextOf puts it back for
    // display: "Ta&ble" is kept as "Table" with position 3.
    if (int at = t.text.pos('&', STRtagNeutral)) {
        t.ampersand = at;
        t.text.deleet(at, 1);
    }
    auto& tools = tables().tools;
    // A tool whose text equals an existing one is placed after it.
    auto place = std::upper_bound(tools.begin(), tools.end(), t,
                                  [](const tool& a, const tool& b) { return a.text.compare(b.text) < 0; });
    tools.insert(place, t);
    str255 file;
    if (libraryFileOf(task, file))
        BASEaddIdeLibrary(file);
    toolsChanged();
    // Maps the settings key to a number in steps of 200: key 1000 gives 1000, key 1001 gives 1200
    // and key 1099 gives 20800. As 0 is never among them, it can stand for failure.
    return key * 200 - 199000;
}

void BASEremoveToolsOfTask(void* task)
{
    auto& tools = tables().tools;
    size_t before = tools.size();
    // Tools whose task has died are dropped along with those of the given task, so a null task
    // clears out just the dead ones.
    tools.erase(
        std::remove_if(tools.begin(), tools.end(), [task](const tool& t) { return t.task.is(task) || !t.task.get(); }),
        tools.end());
    if (tools.size() != before)
        toolsChanged();
}

int BASEtoolCount() { return static_cast<int>(tables().tools.size()); }

// Null output pointers are skipped, and the outputs are written only when a tool with a living
// task is found.
void* BASEtoolOfCommand(int32_t command, int32_t* number, strxxx* menuText, strxxx* secondText)
{
    for (const tool& t : tables().tools) {
        if (t.command != command || !t.task.get())
            continue;
        if (number)
            *number = t.number;
        if (menuText)
            menuTextOf(t, *menuText);
        if (secondText)
            *secondText = t.second;
        return t.task.get();
    }
    return nullptr;
}

int32_t BASEtoolCommandOfTask(void* task)
{
    for (const tool& t : tables().tools) {
        if (t.task.is(task))
            return t.command;
    }
    return 0;
}

// The index counts from 0 in menu order, unlike the rows of the library list, which count from 1.
bool BASEtoolAt(int index, int32_t& command, strxxx& menuText)
{
    const auto& tools = tables().tools;
    if (index < 0 || index >= static_cast<int>(tools.size()))
        return false;
    command = tools[size_t(index)].command;
    menuTextOf(tools[size_t(index)], menuText);
    return true;
}

int BASEideCommand(int32_t command, int32_t argument)
{
    const LIBservices& s = services();
    // A number in the tool range counts as handled even when no living tool has it; it does not
    // reach the runtime error below.
    if (command >= firstToolCommand && command < toolCommandEnd) {
        if (void* task = BASEtoolOfCommand(command); task && s.ideRunAction)
            s.ideRunAction(task, argument);
        return 0;
    }
    int id = command - firstEntryCommand;
    if (id >= 0 && id <= 9) {
        if (const entry* e = entryOf(id)) {
            // The task is fetched before the action runs, and the entry is not used after it: the
            // action may register or unregister tasks, which moves or removes entries in the
            // vector.
            void* task = e->task.get();
            if (s.ideRunAction)
                s.ideRunAction(task, argument);
            if (id == toggleEntry) {
                // The state flips after the action has run, then button, menu line and service are
                // brought into line with it. It flips even if no run service is installed.
                bool on = tables().toggle = !tables().toggle;
                if (BASEtoolbarButtons* toolbar = s.ideToolbar ? s.ideToolbar() : nullptr)
                    toolbar->setState(command, on);
                if (BASEmenuLines* menu = s.installedMenu ? s.installedMenu(ideMenu) : nullptr)
                    menu->checkCommand(command, on);
                if (s.ideToggleChanged)
                    s.ideToggleChanged(on);
            }
            return 0;
        }
    }
    // Reached for a number outside both ranges and for an entry without a living task; the command
    // number is the text of the error.
    str255 text;
    stri(command, text);
    RTreportRuntimeError("idecommand", 1, ERRruntime, &text);
    return 1;
}

bool BASEideToggleState() { return tables().toggle; }

void BASEsendIdeEvent(const char* method, fldval* result, void* field, void* item, fldval* value1, fldval* value2,
                      fldval* value3, fldval* value4, int receiver)
{
    const LIBservices& s = services();
    if (tables().notificationsOff || (receiver != 8 && receiver != 9))
        return;
    void* task = BASEfindIdeObject(receiver);
    if (!task || !s.ideCallMethod)
        return;
    // The item belonging to the field replaces the one passed in, which stays in use when the
    // service finds none.
    if (field && s.fieldItem) {
        if (void* fieldItem = s.fieldItem(field))
            item = fieldItem;
    }
    std::vector<fldval*> values;
    // The first null value ends the list, so a value after a gap is not sent: with value2 null,
    // value3 is dropped even if set.
    for (fldval* v : {value1, value2, value3, value4}) {
        if (!v)
            break;
        values.push_back(v);
    }
    s.ideCallMethod(task, method, item, values, result);
}

void BASEsetNotificationsOff(bool off) { tables().notificationsOff = off; }

// Clears without telling the menus, the toolbar or the services. The switch for notifications
// keeps its setting, and unsaved changes to the library list are lost.
void BASEfreeIdeTables()
{
    tables().tools.clear();
    tables().entries.clear();
    tables().toggle = false;
    BASEforgetIdeLibraries();
}

bool BASEtoolOfTask(void* task, int32_t& command, int32_t& number)
{
    for (const tool& t : tables().tools) {
        if (t.task.is(task)) {
            command = t.command;
            number = t.number;
            return true;
        }
    }
    return false;
}

void* BASEtoolOfLibrary(const strxxx& libraryName, int32_t* number)
{
    for (const tool& t : tables().tools) {
        // Goes by the library of the tool's task, not by its menu text; the first match in table
        // order wins.
        void* task = t.task.get();
        libfile* library = task ? BASEtaskLibrary(task) : nullptr;
        if (!library || library->internalName.compare(libraryName, true) != 0)
            continue;
        if (number)
            *number = t.number;
        return task;
    }
    return nullptr;
}

libfile* BASEtaskLibrary(void* task)
{
    if (!task)
        return nullptr;
    const LIBservices& s = services();
    libfile* library = nullptr;
    if (s.taskLibrary) {
        // Without the service only tasks registered as instances have a library, and the tag is
        // checked before the cast because the pointer itself carries no type.
        library = s.taskLibrary(task);
    } else {
        uint32_t tag = 0, serial = 0;
        if (REGlookup(task, tag, serial) && tag == INSTtag)
            library = static_cast<appinst*>(task)->cls.library;
    }
    // The pointer is passed on only while the library is registered, so callers do not get one
    // that has been closed.
    return libfile::isRegistered(library) ? library : nullptr;
}

bool WNDisIdeWindow(void* field)
{
    const LIBservices& s = services();
    void* task = field && s.designWindowTask ? s.designWindowTask(field) : nullptr;
    return task && task == BASEfindIdeObject(9);
}

bool BASEisIdeOwned(void* window)
{
    const LIBservices& s = services();
    void* task = window && s.windowTask ? s.windowTask(window) : nullptr;
    return BASEisIdeOwnedTask(task);
}

// Looks at the entries only, so a task that has just a tool counts as a user task here, though
// BASEisIdeOwnedTask says yes to it. With the design environment's library open, having no current
// task also answers true.
bool BASEisUserTask()
{
    if (!BASEideLibraryOpen())
        return false;
    void* task = currentTask();
    for (const entry& e : tables().entries) {
        if (task && e.task.is(task))
            return false;
    }
    return true;
}

void* BASEfindIdeWindow()
{
    const LIBservices& s = services();
    libfile* library = BASEideLibrary();
    if (!library || !s.openWindows)
        return nullptr;
    str255 wanted;
    RESloadString(ideWindowClassText, wanted);
    wanted.upper();
    for (const LIBservices::openWindow& w : s.openWindows()) {
        str255 name(w.className.c_str(), STRtagOs);
        name.upper();
        // The window must come from the design environment's library, have the expected class name
        // and belong to the task of entry 9; a missing class text matches no window.
        if (w.library == library && !wanted.isEmpty() && name.compare(wanted, true) == 0 && WNDisIdeWindow(w.field))
            return w.field;
    }
    return nullptr;
}

void BASEbuildToolMenu(BASEmenuLines& tools)
{
    tools.clear();
    str255 text;
    for (const tool& t : tables().tools) {
        menuTextOf(t, text);
        tools.appendLine(text, t.command);
    }
}

void BASEbuildIdeMenu(BASEmenuLines& menu, BASEmenuLines& tools)
{
    menu.clear();
    str255 text;
    for (const entry& e : tables().entries) {
        if (e.hidden || !e.task.get())
            continue;
        RESloadString(menuTexts + e.id, text);
        menu.appendLine(text, firstEntryCommand + e.id);
        // Clearing the menu also removed the check mark, so it is set again from the stored state.
        if (e.id == toggleEntry)
            menu.checkCommand(firstEntryCommand + e.id, tables().toggle);
    }
    RESloadString(toolsLineText, text);
    menu.appendLine(text, toolsMenu);
    BASEbuildToolMenu(tools);
    menu.enableCommand(firstToolCommand, !tables().tools.empty());
    menu.appendLine(str255(), 0);
}

void BASEbuildIdeToolbar(BASEtoolbarButtons& toolbar)
{
    for (const entry& e : tables().entries) {
        if (!e.hidden && e.task.get())
            addButton(toolbar, e.id);
    }
}

void BASEupdateToolsButton(BASEtoolbarButtons& toolbar)
{
    // The button is made once and later calls only set its enabled state; 1532 serves as both its
    // control and its command number.
    if (!toolbar.hasCommand(toolsMenu)) {
        str255 templateText;
        RESloadString(toolsButtonText, templateText);
        toolbar.addButton(templateText, toolsMenu, toolsButtonPosition);
        toolbar.setCommand(toolsMenu, toolsMenu);
    }
    toolbar.enableCommand(toolsMenu, !tables().tools.empty());
}

void BASEremoveIdeButton(BASEtoolbarButtons& toolbar, int32_t command)
{
    // Accepts 5980 to 5999, a wider range than the ten entry commands; any other command leaves
    // the toolbar alone. Removing 5984 also switches the toggle off, so a new button does not
    // begin with an old state.
    if (command < firstEntryCommand || command > lastEntryCommand)
        return;
    toolbar.removeCommand(command);
    if (command == firstEntryCommand + toggleEntry)
        tables().toggle = false;
}
