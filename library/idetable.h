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

// Empties the tool list and frees the table (shut-down).
void BASEfreeIdeTables();
