// The design environment's object table, tools and notifications: see idetable.h.
#include "library/idetable.h"

#include <algorithm>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "core/registry.h"
#include "core/texts.h"
#include "library/basestart.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "values/fldval.h"

namespace {

constexpr int maxEntries = 10;
constexpr int toolId = 7;
constexpr int32_t firstToolCommand = 24501;
constexpr int32_t toolCommandEnd = 24600;
constexpr int settingsSection = 34;
constexpr int firstToolKey = 1000;
constexpr int toolKeyEnd = 1100;
constexpr int32_t firstEntryCommand = 5980;
constexpr int toggleEntry = 4;
// Table order by id: lower comes first.
constexpr int16_t orderOf[10] = {2, 3, 4, 5, 6, 7, 8, 9, 1, 10};

// A task held as (pointer, serial): gone once the registry no longer knows it as that object.
struct taskRef {
    void* task = nullptr;
    uint32_t tag = 0;
    uint32_t serial = 0;

    static taskRef of(void* task)
    {
        taskRef r;
        if (task && REGlookup(task, r.tag, r.serial))
            r.task = task;
        return r;
    }
    void* get() const { return task && REGisLive(task, tag, serial) ? task : nullptr; }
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
    if (id == toolId)
        return BASEaddIdeTool(text, number, secondText) != 0;
    auto& entries = tables().entries;
    if (entries.size() >= maxEntries || id < 0 || id > 9)
        return false;
    if (id == 8 && !LIBoptionA())
        return false;
    if (std::any_of(entries.begin(), entries.end(), [id](const entry& e) { return e.id == id; }))
        return false;
    entry e{int16_t(id), orderOf[id], taskRef::of(currentTask()), hidden};
    auto place = std::find_if(entries.begin(), entries.end(), [&e](const entry& o) { return o.order > e.order; });
    entries.insert(place, e);
    if (services().ideEntryChanged)
        services().ideEntryChanged(id, true, hidden);
    return true;
}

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
    for (const entry& e : gone) {
        if (e.id == toggleEntry)
            tables().toggle = false;
        if (services().ideEntryChanged)
            services().ideEntryChanged(e.id, false, e.hidden);
    }
    BASEremoveToolsOfTask(task);
}

void* BASEfindIdeObject(int id)
{
    const entry* e = entryOf(id);
    return e ? e->task.get() : nullptr;
}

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

int BASEideObjectIds(int ids[10])
{
    int n = 0;
    for (const entry& e : tables().entries)
        ids[n++] = e.id;
    return n;
}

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
    if (stored.isEmpty())
        CFGsetText(settingsSection, key, menuText);
    tool t{command, number, ref, 0, str255(), str255()};
    t.text = menuText;
    t.second = secondText;
    if (int at = t.text.pos('&', STRtagNeutral)) {
        t.ampersand = at;
        t.text.deleet(at, 1);
    }
    auto& tools = tables().tools;
    auto place = std::upper_bound(tools.begin(), tools.end(), t,
                                  [](const tool& a, const tool& b) { return a.text.compare(b.text) < 0; });
    tools.insert(place, t);
    if (services().ideToolsChanged)
        services().ideToolsChanged();
    return key * 200 - 199000;
}

void BASEremoveToolsOfTask(void* task)
{
    auto& tools = tables().tools;
    size_t before = tools.size();
    tools.erase(
        std::remove_if(tools.begin(), tools.end(), [task](const tool& t) { return t.task.is(task) || !t.task.get(); }),
        tools.end());
    if (tools.size() != before && services().ideToolsChanged)
        services().ideToolsChanged();
}

int BASEtoolCount() { return static_cast<int>(tables().tools.size()); }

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
    if (command >= firstToolCommand && command < toolCommandEnd) {
        if (void* task = BASEtoolOfCommand(command); task && s.ideRunAction)
            s.ideRunAction(task, argument);
        return 0;
    }
    int id = command - firstEntryCommand;
    if (id >= 0 && id <= 9) {
        if (const entry* e = entryOf(id)) {
            void* task = e->task.get();
            if (s.ideRunAction)
                s.ideRunAction(task, argument);
            if (id == toggleEntry) {
                tables().toggle = !tables().toggle;
                if (s.ideToggleChanged)
                    s.ideToggleChanged(tables().toggle);
            }
            return 0;
        }
    }
    str255 text;
    stri(command, text);
    RTreportRuntimeError("idecommand", 1, 1503, &text);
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
    if (field && s.fieldItem) {
        if (void* fieldItem = s.fieldItem(field))
            item = fieldItem;
    }
    std::vector<fldval*> values;
    for (fldval* v : {value1, value2, value3, value4}) {
        if (!v)
            break;
        values.push_back(v);
    }
    s.ideCallMethod(task, method, item, values, result);
}

void BASEsetNotificationsOff(bool off) { tables().notificationsOff = off; }

void BASEfreeIdeTables()
{
    tables().tools.clear();
    tables().entries.clear();
    tables().toggle = false;
}
