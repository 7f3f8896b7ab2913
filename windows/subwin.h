// The class-instance window: the order in which a window builds the fields of its class and its
// superclasses, the idents and scroll range that follow from its contents, and the road an event
// takes through the methods of a window's fields, containers, window and task.
//
// Building: at each level the class's stored inherited position p says where its superclass's
// fields go: fields 1 to p - 1 of the level, then every field of the superclass (built the same
// way), then fields p onward. Position 0 puts the superclass's fields first, at every level. At
// most eleven classes contribute: the level at depth 10 builds only its own fields.
//
// The road: the window layer answers the questions below (SUBWINwindowLayer); the road keeps its
// place in a state the caller holds (0 to start, 6 finished). An event of a field in an ordinary
// window is offered, as far as each stage has a method: to the field's event method, its
// container's control method, the window's control method and the task's control method; an
// event of a field in a subwindow stops at the subwindow class's control method.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class wrfmt;

// Method ids of a window's methods.
inline constexpr int SUBWINeventMethod = 300;
inline constexpr int SUBWINcontrolMethod = 301;
// Field kinds the road tells apart.
enum : int {
    SUBWINkindWindow = 700,
    SUBWINkindDropList = 1041,
    SUBWINkindCombo = 1042,
    SUBWINkindSubwindow = 1051,
    SUBWINkindToolbarField = 1055,
    SUBWINkindTable = 1046,
    SUBWINkindMenuBar = 1045,
    SUBWINkindToolbar = 1054,
    SUBWINkindStatusBar = 1067,
    SUBWINkindHiddenList = 1071,
    SUBWINkindFontNameCombo = 1084,
    SUBWINkindFontSizeCombo = 1085,
};
inline constexpr int SUBWINmaxDepth = 10;
// Field numbers above this are idents.
inline constexpr int32_t SUBWINlastFieldNumber = 999;
// What a container is asked about a field made in it: its place, whether it takes it, and that it
// was made.
enum : int {
    SUBWINcontainerPlace = 1,
    SUBWINcontainerAccepts = 2,
    SUBWINcontainerMade = 3,
};
inline constexpr int SUBWINroadDone = 6;

// ---- building the fields of a class chain

// The format of the superclass of a level's class (null: it has none).
using SUBWINsuperFormat = std::function<std::unique_ptr<wrfmt>(wrfmt& level, int depth)>;
// Makes field `field` of a level's format; origin 0 at depth 0, else (depth << 16) + field.
using SUBWINmakeField = std::function<void(wrfmt& format, int depth, int field, int32_t origin)>;
// Builds every level from the top class; answers the number of fields built.
int SUBWINbuildLevels(wrfmt& top, const SUBWINsuperFormat& superclass, const SUBWINmakeField& make);
// The last ident handed out before any field is made at run time (at least 1000).
int32_t SUBWINidentCounter(wrfmt& format);
// The pixels of a scroll unit of a window's contents.
inline constexpr int32_t SUBWINscrollUnit = 8;
// Scroll ranges in units of 8 pixels from the extent of a window's contents.
void SUBWINscrollRanges(int32_t right, int32_t bottom, int32_t& horizontal, int32_t& vertical);
// Scroll pages in the same units: as much as the client area shows, at least one.
void SUBWINscrollPages(int32_t clientWidth, int32_t clientHeight, int32_t& horizontal, int32_t& vertical);

// ---- the event road

// A method found for an event: who runs it (opaque to the road), which method and for which field.
struct SUBWINmethod {
    void* level = nullptr;
    int item = 0;
    int line = 0;
    int id = 0;
    int number = 0;  // the field it runs for; 0 for the window itself
};

struct SUBWINpoint {
    int x = 0;
    int y = 0;
};

// What the road asks of the window layer. Fields and windows are opaque handles.
class SUBWINwindowLayer {
public:
    virtual ~SUBWINwindowLayer() = default;
    virtual int kind(void* field) = 0;
    virtual void* parent(void* field) = 0;
    virtual bool hasInstance(void* window) = 0;
    // The nearest kind-700 window at or above a window.
    virtual void* enclosingWindow(void* window) = 0;
    // Whether the window's own event (300) or control (301) method reference is set, and the
    // method when the code is in its event set.
    virtual bool methodSet(void* window, int id) = 0;
    virtual bool windowMethod(void* window, int id, int code, SUBWINmethod& out) = 0;
    // The method with an id of a field of a window's class (its number in out).
    virtual bool fieldMethod(void* window, void* field, int id, SUBWINmethod& out) = 0;
    // The library preference that lets a top window's control method see its own events.
    virtual bool windowEventsToControl(void* window) = 0;
    // The control method of the task of the window's instance for an event code.
    virtual bool taskControl(void* window, int code, SUBWINmethod& out) = 0;
    // Toolbar fields: whether the toolbar has a method owner, its current control's number, and
    // the control method of its instance's class chain.
    virtual bool toolbarHasOwner(void* toolbar) = 0;
    virtual int toolbarCurrentControl(void* toolbar) = 0;
    virtual bool toolbarControl(void* toolbar, SUBWINmethod& out) = 0;

    // ---- the fields of an open window (the layer's defaults: a window without fields)
    // A container's children in tab order (the window's own fields for the window).
    virtual std::vector<void*> children(void*) { return {}; }
    virtual int number(void*) { return 0; }
    virtual int32_t ident(void*) { return 0; }
    // The class level that defined the field (0 the window's own class, 1 its superclass...).
    virtual int level(void*) { return 0; }
    // The field's name in its class (empty when it has none).
    virtual std::string name(void*) { return {}; }
    // Making and removing fields at run time: the new field of a class format's field in a
    // container (null when it cannot be made), the ident and number it is given, removal.
    virtual void* makeField(void*, void*, wrfmt&, int) { return nullptr; }
    virtual void setIdentAndNumber(void*, int32_t, int) {}
    virtual void removeField(void*, void*) {}
    // A container asked or told about a field made in it (SUBWINcontainer...); false refuses.
    virtual bool tellContainer(void*, int, void*) { return true; }

    // ---- what an event source needs of a window and its fields
    // The mode a kind-700 window keeps (1 and 2 matter to event sources).
    virtual int windowMode(void*) { return 0; }
    // The notation field type of a field (0: none), whether it is enabled, its text.
    virtual int fieldType(void*) { return 0; }
    virtual bool enabled(void*) { return true; }
    virtual std::string text(void*) { return {}; }
    // The field that has the focus in a window (null: none).
    virtual void* focusField(void*) { return nullptr; }
    // The name of the window's instance, and whether its platform window is the top one.
    virtual std::string instanceName(void*) { return {}; }
    virtual bool isTopWindow(void*) { return false; }
    // The system-wide setting that makes the return key enter data.
    virtual bool returnEntersData() { return false; }

    // ---- what the item of a field needs
    // Whether the running task may reach the window's instance.
    virtual bool reachable(void*) { return true; }
    // Whether a field carries the class-field bit (it was built from a field of a class).
    virtual bool classField(void*) { return true; }
    // The field's method line (a toolbar control's number for the fields of a toolbar field).
    virtual int methodLine(void*) { return 0; }
    // The toolbar control or the menu under a point of a window (0: none).
    virtual int controlAt(void*, const SUBWINpoint&) { return 0; }
    virtual int menuAt(void*, const SUBWINpoint&) { return 0; }
    // The top-left corner of a field's own window.
    virtual SUBWINpoint topLeft(void*) { return {}; }
};

// ---- fields of an open window

// The field's container: its parent, or none when the parent is the window itself.
void* SUBWINfieldOwner(SUBWINwindowLayer& layer, void* window, void* field);
// The next field after a position (the first for none) that was made from a class field: among a
// container's own fields, or without one through every field of the window at any depth, each
// container's fields right after it. Null after the last.
void* SUBWINnextClassField(SUBWINwindowLayer& layer, void* window, void* position, void* container);
// The next field of a window in tab order (the first for none): a subwindow field is followed by
// the fields of its own window, at any depth, before the walk goes on after it; the fields of
// other containers are not visited. Null after the last.
void* SUBWINnextField(SUBWINwindowLayer& layer, void* window, void* position);
// The number a field is known by inside a window: the number given when the field is that window,
// else the number of the field's ancestor (itself included) that lies directly in the window; 0
// when the field is not inside it.
int32_t SUBWINrelativeNumber(SUBWINwindowLayer& layer, void* window, void* field, int32_t number);
// The field of a number (999 or less, whichever class level made it) or an ident (above 999)
// defined at one class level, searched through nested containers (not into subwindows); with a
// container, a field held by another container gives null.
void* SUBWINfindField(SUBWINwindowLayer& layer, void* window, int32_t number, void* container, int level);
// The field of a name (its ident in decimal when it has none; case ignored) among a container's
// children (the window's), then through nested containers other than subwindows and toolbars.
// Classes of a chain may each define a field of one name: the requested level's wins, else the
// nearest superclass's, else the most derived class's.
void* SUBWINfindFieldByName(SUBWINwindowLayer& layer, void* window, const std::string& name, void* container,
                            int level);
// Makes field `field` of a format in a window at run time; with a field to replace (and the
// container not kept) the new one takes its container, ident and number. Null without an
// instance, when the container refuses or the field cannot be made.
void* SUBWINcreateField(SUBWINwindowLayer& layer, void* window, void* container, bool keepContainer, void* replace,
                        wrfmt& format, int field);

// The next method of the road for an event of a field held by a window (the window itself for
// the window's own event). False when this step offers none; the road is over at state 6.
bool SUBWINnextEventMethod(SUBWINwindowLayer& layer, void* window, int code, void* field, SUBWINmethod& out,
                           int& state);
// Every method of the road in order, as far as each stage has one.
std::vector<SUBWINmethod> SUBWINeventRoad(SUBWINwindowLayer& layer, void* window, int code, void* field);

// ---- the source of an event

// What an event tells of itself: its source kind, event number, number, name and key, and for
// source kinds 8 and 10 the object it concerns.
struct SUBWINeventParams {
    int sourceKind = 0;
    int eventNumber = 0;
    int32_t number = 0;
    std::string name;
    int key = 0;
    int virtualChar = 0;
    // Source kind 8: the name an object of kind 16 supplies (objectName set).
    bool objectName = false;
    std::string object;
    // Source kind 10: the event's object is a window object; whether it is a live top window,
    // another kind-700 window that decides instead, and whether it passes the platform layer's
    // window class test.
    bool windowObject = false;
    bool liveTopWindow = false;
    void* otherWindow = nullptr;
    bool platformClass = false;
};

// Source kinds and event numbers named here.
enum : int {
    SUBWINsourceWindow = 10,
    SUBWINsourceObject = 8,
    SUBWINeventEnter = 6,
    SUBWINreturnChar = 28,
    SUBWINfirstUserEvent = 11000,
};

// The source part of an event method call.
struct SUBWINsource {
    int key = 0;
    int sourceKind = 0;
    int eventNumber = 0;
    int32_t number = 0;
    std::string name;
    bool fromTable = false;
    SUBWINeventParams event;
    // The field the event came from (the focus field for focus events) and the container its
    // number counts in (the window otherwise).
    void* sourceField = nullptr;
    void* container = nullptr;
    // The field the record stands for (the window unless a focus event) and its number.
    void* field = nullptr;
    int32_t fieldNumber = 0;
};

// A field's number in its window-level container (returned), or its ident when it has none.
int32_t SUBWINfieldNumber(SUBWINwindowLayer& layer, void* field, void*& container);
// Fills the source of an event of a field (the window itself for its own events) when the event
// is offered or accepted; false otherwise, and for an event that cannot describe itself (null).
// handled says whether the source kind was one the window serves.
bool SUBWINeventSource(SUBWINwindowLayer& layer, void* window, void* field, const SUBWINeventParams* event,
                       SUBWINsource& out, bool& handled);
// ---- the item of a field

// Which notation item stands for a field in event parameters and field references: none, the
// window instance's root item, a toolbar's item (number), a toolbar control's item (number), a
// child item of the root of a kind (111 menus, 118 toolbars, 800 the status bar; for a menu the
// menu's number, for a toolbar field's control its number as a child of kind 151), or the field
// item of a field. flagged: the item's flag byte is to be set.
enum : int {
    SUBWINitemNone,
    SUBWINitemRoot,
    SUBWINitemToolbar,
    SUBWINitemControl,
    SUBWINitemRootChild,
    SUBWINitemField,
};
enum : int {
    SUBWINchildMenus = 111,
    SUBWINchildToolbars = 118,
    SUBWINchildStatusBar = 800,
    SUBWINchildControls = 151,
};
struct SUBWINitem {
    int kind = SUBWINitemNone;
    void* field = nullptr;
    int childKind = 0;
    int number = 0;
    bool flagged = false;
};
SUBWINitem SUBWINfieldItem(SUBWINwindowLayer& layer, void* field, bool taskCheck, bool itemFlag,
                           const SUBWINpoint* point);