// menus/menuinst: menu instances, the running form of menu classes.
//
// A menu instance owns one platform menu (menu.h) and fills it from its class's lines
// (MNUbuildLines, which the platform layer calls whenever it rebuilds that menu). Instances that
// have a position are kept in one list ordered by descending position from the head: the head is
// the rightmost menu of the bar, the tail the instances at position 0. Positions: -1 not listed;
// 0 listed but not in the bar (popups, cascades, removed menus); 1 to 200 the place of the
// built-in menu of that number, which the instance replaces; 201 and up a place in the bar, with
// no gaps (installing past the end lands just after the last menu).
//
// The program's bar and each window's own bar are apart: an instance belongs to the program (no
// owner field) or to one window (its top field, shared by the window's bar menus, its popup menu
// fields' menus and the cascades under them). Names are unique, and lookups by name or class
// find instances, within one owner only.
//
// A chosen line becomes a menuLineEvent, which sends event 5 with parameter 21 = the line to the
// instance: the line's event method runs.
//
// UI thread only; the list changes only under the global lock.
#pragma once

#include <cstdint>
#include <string>

#include "core/queue.h"
#include "core/keys.h"
#include "library/instance.h"
#include "menus/menu.h"

class fldbasic;
class fldval;
class notationitem;
class notationparams;

inline constexpr uint32_t MNUtag = REGtag("MNUI");

// Positions.
inline constexpr int32_t MNUunlisted = -1;
inline constexpr int32_t MNUbarEnd = 299;  // install at the end of the bar
inline constexpr int32_t MNUfirstBarPlace = 201;
inline constexpr int32_t MNUlastBuiltinPlace = 200;

class menuinst : public appinst {
public:
    menuinst(const CLASSREF& cls, const strxxx* name, appinst* task, bool constructed, bool cascadeNaming,
             fldbasic* ownerField);
    ~menuinst() override;

    bool isUsableFrom(bool ask, appinst* task, bool force) override;
    void close(bool runDestruct) override;
    // $name assigned from method text: the name need only be free among the menus of the same
    // owner (empty, "*" and the reserved "_____n" names are worked out as at creation).
    bool rename(const strxxx& name);
    // The lines group of the instance through the notation: a group method's id (count, first, by
    // name or number, add, insert before or after, next, remove) with the call's parameters.
    bool groupMethod(int id, notationparams& params, fldval& result);

    int32_t position = MNUunlisted;
    int32_t rememberedPosition = 0;
    menuinst* previous = nullptr;  // towards the head (greater positions)
    menuinst* next = nullptr;      // towards the tail
    int32_t useCount = 0;
    bool constructed = false;
    bool cascadeNaming = false;
    bool building = false;
    bool deferRebuild = false;
    bool classChangeQuiet = false;  // set while a property is forwarded to the class format
    bool cascade = false;            // made for a line's cascade
    fldbasic* ownerField = nullptr;  // the window's top field whose menus these are; null: the program's
    uint32_t ownerSerial = 0;        // the owner field's serial, so a gone window's field is told apart
    qmenuref menu;  // the platform menu this instance owns
    notationitem* attached = nullptr;
    int rebuilds = 0;  // how often the platform menu was filled (tests)
};

// Whether a pointer is a live menu instance (never reads freed memory).
bool MNUisLive(const void* instance);
// Whether the instance belongs to the owner (null: the program's own menus).
bool MNUsameOwner(const menuinst& instance, const fldbasic* owner);
// The instance's owner field while that field lives (null for the program's menus and for a
// window that has gone).
fldbasic* MNUliveOwner(const menuinst& instance);

// Opens a menu of a class for a field, a window or the notation: a class reference without a
// library names a built-in menu; without an instance name an existing default instance (named
// like the class) of the same owner is reused; otherwise a new instance at position 0 is made and, with construct,
// constructed. The menu reference is pointed at the instance's platform menu. False when no menu
// could be had (or the construct failed).
bool MNUopenInstance(const CLASSREF& cls, qmenuref& menu, bool construct, bool cascadeNaming, const strxxx* name,
                     appinst* task, fldbasic* ownerField, notationitem* attached, menuinst** made = nullptr);
// Creates an instance at a position and, when asked, constructs it with the parameter values
// (none: count INSTnoParameters). 0 with the instance, or 1 when the construct failed (no
// instance is left then).
int MNUcreateInstance(const CLASSREF& cls, const strxxx* name, int32_t position, bool construct, bool cascadeNaming,
                      fldval* values, int count, menuinst*& out, appinst* task, fldbasic* ownerField);
// Installs a menu of a class in the program's bar: the program's instance of that name (without a
// name, its default instance named like the class) is moved to the position, or kept where it is when keepPlace is
// set and it is in the bar already; otherwise a new instance is made there and constructed with
// the values. 0 with the instance, or 1 when the construct failed.
int MENUINSTinstall(const CLASSREF& cls, const strxxx* name, int32_t position, bool keepPlace, fldval* values,
                    int count, menuinst*& out);
// Takes an installed menu out of the bar (its built-in menu comes back); false when it was not
// in the bar.
bool MENUINSTremove(menuinst* instance);
// Moves an instance in the list and the bar.
void MNUsetInstancePosition(menuinst* instance, int32_t position, bool releaseTask, bool noRestore);
// Puts a built-in menu back in the bar at its own place (not when its command is hidden), or takes
// it out.
void APPinstallBuiltinMenu(int32_t id);
void APPremoveBuiltinMenu(int32_t id);

// ---- finding
menuinst* MNUhead();
menuinst* MNUtail();
menuinst* MNUfindAtPosition(int32_t position);
// Steps a cursor (null: from the head) through the listed instances; positions 0 and 1 to 200
// only when asked. False at the end.
bool MNUnextListed(menuinst*& cursor, bool includeZero, bool includeBuiltinPlaces);
menuinst* MNUnextOfClass(menuinst* cursor, const CLASSREF& cls);
// By instance name among the owner's instances (null: the program's), as the current task sees it.
menuinst* MNUfindByName(const strxxx& name, const fldbasic* owner);
// An instance of the class among the owner's that the current task may use (with matchName only
// one named like the class).
menuinst* MNUfindDefault(const CLASSREF& cls, bool matchName, const fldbasic* owner);
// The position as the notation shows it (a bar place counted from 1), 0 when not in the bar.
int MNUbarPlace(void* instance);

// ---- lines
bool MNUisLineEnabled(menuinst& instance, int line);
bool MNUisLineChecked(menuinst& instance, int line);
void MNUsetLineEnabled(menuinst& instance, int line, bool on);
void MNUsetLineChecked(menuinst& instance, int line, bool on);
void MNUrefreshLine(menuinst& instance, int line);
void MNUrefreshAvailability(menuinst& instance, int line);
// The submenu of a line made again from its cascade calculation (not while rebuilds are held back).
void MNUrefreshCascade(menuinst& instance, int line);
void MNUrebuild(menuinst& instance);

// Constructs an instance that is not constructed yet and the menus that hang under its lines, the
// deepest first; false when a construct stopped the walk.
bool MNUconstructTree(menuinst& instance, fldval* values, int count);
// Fills the platform menu from the class's lines (the platform layer's rebuild calls it).
void MNUbuildLines(menuinst& instance, qmenuref menu);
// The help text of a line of a menu instance (line 0: of the menu): its help text calculation
// evaluated in the instance. False for an instance or line that is not there.
bool MENUlineHelpText(void* instance, int line, std::string& help);
// The help topic F1 opens on a line of an instance's menu: the line's, else the menu's; and the
// library of the menu's class (false: neither has one).
bool MENUlineHelpTopic(void* instance, int line, std::string& topic, void*& library);
// Sends the line's event (event 5, parameter 21 the line) to the instance.
void MNUlineChosen(menuinst& instance, int line);
// The click on a line of a menu or toolbar instance: its event method hears evClick with the line as
// pLineNumber (errors of the method are reported).
void MNUsendLineClick(appinst& instance, int line);

// A line chosen with Shift (neither Ctrl nor Alt, not by a function key) of a class that may be
// changed, in a library no task owns: the method editor opens at the line's methods instead of
// the line running. False when it did not open (the line then runs).
bool MNUopenLineMethods(menuinst* instance, const CLASSREF& cls, int line, const qkey& key);

// The event a platform menu of an instance makes for a chosen line.
class menuLineEvent : public qevent {
public:
    menuLineEvent(menuinst* instance, const CLASSREF& cls, int16_t line);
    ~menuLineEvent() override;
    void run() override;
    qevent* clone() const override;
    void setCommand(int32_t commandId, void* data, int32_t value) override;
    void setKey(const qkey& key) override;
    int32_t commandId() const override { return line; }

    menuinst* instance = nullptr;
    uint32_t instanceSerial = 0;
    CLASSREF cls;
    int16_t line = -1;
    qkey key;
    bool testOnly = false;
};

// The handlers an instance event finds (the event manager's search of an instance): the event
// method of the line the event names, then the class's control method.
struct EVThandler;
bool MNUinstanceEventHandler(void* instance, int32_t code, int16_t methodNumber, EVThandler& out, int16_t& stage);

// The task that owns the menus opened from a field: its window instance's task, none for a design
// window, else the default task.
appinst* MNUtaskForField(fldbasic* field);
// A menu class of the window's library opened for the window's own menu bar (the bar field);
// the instance closes with its title. The class's name of an instance, empty for none.
bool MNUopenForWindow(fldbasic* bar, const std::string& className, qmenuref& out);
std::string MNUclassNameOf(void* instance);
// A title of a window's bar went: the window's own instance goes with it, and so do the cascades
// it made that no other menu of that window hangs under a line.
void MNUcloseWindowInstance(void* instance);

// The menus of popup menu fields (the field layer's services): a menu class of the field's
// window's library opened as an instance of its own, its texts, the popup below the field, its
// shortcut keys, and the reference given back (the field's instance closes then).
bool MNUopenForField(fldbasic* field, const std::string& className, const std::string& instanceName, int16_t& menu);
std::string MNUfieldMenuText(int16_t menu, int32_t command, bool ofCommand);
qevent* MNUtrackFieldMenu(int16_t menu, int32_t left, int32_t top, int32_t right, int32_t bottom);
qevent* MNUfieldMenuKey(int16_t menu, const qkey& key);
void MNUrebuildFieldMenu(int16_t menu);
void MNUreleaseFieldMenu(int16_t& menu);
void* MNUfieldMenuInstance(int16_t menu);

// What the menus ask about instances (the menu layer's services): valid and not being closed,
// the lines built into a menu, the maker of a chosen line's event, and still alive.
bool MNUinstanceValid(void* instance);
void MNUfillFromInstance(void* instance, qmenuref menu);
menumaker* MNUinstanceFactory(void* instance);
bool MNUinstanceHeld(void* instance);
// Closes every menu instance (tests and shut-down).
void MNUcloseAll();
// The user level of menus when the library gives none (tests; -1: not set).
void MNUsetUserLevelForTests(int level);
// The active task changed: an instance of a task that becomes active (show) or inactive; a
// task-local menu comes back to its remembered place or leaves the bar, a task-bound toolbar
// shows or hides. True when a toolbar changed.
bool MNUshowTaskInstance(void* instance, bool show);
