// The design environment's object table, its tools and its notifications.
//
// The design environment's tasks register with the core under small ids (0 to 9, at most ten
// entries, kept in a fixed order by id); the core tells the receivers (ids 8 and 9) what happens by
// calling their methods by name. A task may also add one tool (a menu command from 24501 up), whose
// text is kept in the settings (section 34, keys 1000 to 1099).
//
// Entries and tools hold their task as (pointer, serial): a task that has gone counts as no task.
// The menus, the toolbar and the method calls are the layers above's (services.h). One thread (the
// user interface's) uses the table; it takes no lock.
#pragma once

#include <cstdint>

#include "core/strings.h"

class fldval;
class libfile;

// Registers the current task under an id; id 7 adds a tool instead (true when it was added).
bool BASEregisterIdeObject(int id, const strxxx& text, int32_t number, const strxxx& secondText, bool hidden);
// Removes every entry and the tool of a task (the task is going).
void BASEunregisterTask(void* task);
void* BASEfindIdeObject(int id);
bool BASEisIdeTask(void* task);
// Whether the task is any entry's or any tool's.
bool BASEisIdeOwnedTask(void* task);
// The ids of the entries in table order.
int BASEideObjectIds(int ids[10]);

// Adds the current task's tool: the value of its settings key (key 1000 gives 1000, key 1001 gives
// 1200), or 0 after showing why not.
int32_t BASEaddIdeTool(const strxxx& menuText, int32_t number, const strxxx& secondText);
void BASEremoveToolsOfTask(void* task);
int BASEtoolCount();
// A tool by its command: its task (null when none), number, menu text ("&" put back) and second text.
void* BASEtoolOfCommand(int32_t command, int32_t* number = nullptr, strxxx* menuText = nullptr,
                        strxxx* secondText = nullptr);
// The command of a task's tool, 0 when it has none.
int32_t BASEtoolCommandOfTask(void* task);
// The menu line of the tool at index 0.. in menu order (by text, "&" put back): false past the end.
bool BASEtoolAt(int index, int32_t& command, strxxx& menuText);

// A menu or toolbar command: 0 handled, 1 not.
int BASEideCommand(int32_t command, int32_t argument);
// The toggle state of entry 4.
bool BASEideToggleState();

// Tells a receiver (8 or 9) what happened by calling its method of that name with the item (or the
// field's item) and the values up to the first missing one.
void BASEsendIdeEvent(const char* method, fldval* result, void* field, void* item, fldval* value1, fldval* value2,
                      fldval* value3, fldval* value4, int receiver);
// Set while notifications must not be sent.
void BASEsetNotificationsOff(bool off);

// Empties the tool list, frees the table and forgets the library list (shut-down).
void BASEfreeIdeTables();

// ---- tools by library, tasks and windows
// The tool of a task (its command and number, false when it has none), and the tool of the first
// task whose library's internal name is that (ignoring case): its task and number.
bool BASEtoolOfTask(void* task, int32_t& command, int32_t& number);
void* BASEtoolOfLibrary(const strxxx& libraryName, int32_t* number = nullptr);
// The library of a task (its instance's class's library; null when none).
libfile* BASEtaskLibrary(void* task);
// A window field of the design environment: a window field (kind 700) with the design flag whose
// instance's task is the registered object 9.
bool WNDisIdeWindow(void* field);
// Whether a window's task is an entry's or a tool's.
bool BASEisIdeOwned(void* window);
// Whether the design environment is there and the running task is none of its entries.
bool BASEisUserTask();
// The first open window of the design environment whose instance belongs to its library and whose
// class name, in upper case, is text 17401; null when none.
void* BASEfindIdeWindow();

// ---- menu 115, the tools menu and the design toolbar (19145), as the menu layer draws them
class BASEmenuLines {
public:
    virtual ~BASEmenuLines() = default;
    virtual void clear() = 0;
    // A line described by a menu line text with a command (0: an empty line). The tools line
    // (command 1532) opens the tools menu.
    virtual void appendLine(const strxxx& text, int32_t command) = 0;
    virtual void enableCommand(int32_t command, bool on) = 0;
    virtual void checkCommand(int32_t command, bool on) = 0;
};
class BASEtoolbarButtons {
public:
    virtual ~BASEtoolbarButtons() = default;
    // The buttons in place (those with command 1532 left out of the count).
    virtual int buttonCount() = 0;
    virtual bool hasCommand(int32_t command) = 0;
    // A button made from a template text (push, toggle or menu button) with a control id, placed
    // at a position: the command its template gives (0 when it could not be made).
    virtual int32_t addButton(const strxxx& templateText, int controlId, int position) = 0;
    virtual void setCommand(int controlId, int32_t command) = 0;
    virtual void removeCommand(int32_t command) = 0;
    virtual void enableCommand(int32_t command, bool on) = 0;
    virtual void setState(int32_t command, bool on) = 0;
};
// Fills menu 115 (entries not hidden, texts 21250 + id; the tools line, text 21294, with its
// submenu rebuilt and command 24501 disabled when there is no tool; an empty line last).
void BASEbuildIdeMenu(BASEmenuLines& menu, BASEmenuLines& tools);
// One line per tool, in menu order.
void BASEbuildToolMenu(BASEmenuLines& tools);
// Adds the buttons of the entries not hidden that are missing (texts 21260 + id, control 1001 + id).
void BASEbuildIdeToolbar(BASEtoolbarButtons& toolbar);
// The tools button (1532, text 21296) made at position 1000 when missing, enabled with tools.
void BASEupdateToolsButton(BASEtoolbarButtons& toolbar);
// Removes an entry's button (commands 5980 to 5999); 5984 clears entry 4's toggle state.
void BASEremoveIdeButton(BASEtoolbarButtons& toolbar, int32_t command);

// ---- the design environment's library list (settings section 34, key 1100): rows of a name, a
// library file and a flag, read on first use
int BASEideLibraryCount();
// The row (from 1) whose name or file is that, ignoring case; 0 when none. flag out: its flag.
int BASEfindIdeLibrary(const strxxx& name, int32_t* flag = nullptr);
bool BASEideLibraryName(int row, strxxx& out);
bool BASEideLibraryFile(int row, strxxx& out);
void BASEideLibraryFlagText(int row, strxxx& out);
int32_t BASEideLibraryFlag(int row);
void BASEsetIdeLibraryFlag(int row, int32_t flag);
// Adds a library file (flag 1) when it is not there; removes it.
void BASEaddIdeLibrary(const strxxx& file);
void BASEremoveIdeLibrary(const strxxx& file);
// Reads the list again from the settings; writes it back and saves the settings.
void BASEloadIdeLibraries();
void BASEsaveIdeLibraries();
// Forgets the list in memory (read again on next use).
void BASEforgetIdeLibraries();
