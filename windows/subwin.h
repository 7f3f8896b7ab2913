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
    SUBWINkindFontNameCombo = 1084,
    SUBWINkindFontSizeCombo = 1085,
};
inline constexpr int SUBWINmaxDepth = 10;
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
// Scroll ranges in units of 8 pixels from the extent of a window's contents.
void SUBWINscrollRanges(int32_t right, int32_t bottom, int32_t& horizontal, int32_t& vertical);

// ---- the event road

// A method found for an event: who runs it (opaque to the road), which method and for which field.
struct SUBWINmethod {
    void* level = nullptr;
    int item = 0;
    int line = 0;
    int id = 0;
    int number = 0;  // the field it runs for; 0 for the window itself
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
};

// The next method of the road for an event of a field held by a window (the window itself for
// the window's own event). False when this step offers none; the road is over at state 6.
bool SUBWINnextEventMethod(SUBWINwindowLayer& layer, void* window, int code, void* field, SUBWINmethod& out,
                           int& state);
// Every method of the road in order, as far as each stage has one.
std::vector<SUBWINmethod> SUBWINeventRoad(SUBWINwindowLayer& layer, void* window, int code, void* field);
