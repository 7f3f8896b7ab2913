// The subwindow field: a field of a window that shows an instance of another window class inside
// itself. Its class is a calculation kept with the field (evaluated whenever the field must be
// (re)built) and can be switched at run time; its instance (subwininst) is constructed with the
// parameters of a second calculation. With the keep flag the states of classes shown before are
// parked and brought back instead of destroyed. Its fields, methods and events act as a window of
// their own: an event of one of its fields ends at the subwindow class's control method.
//
// Invariants: the hosted instance is owned by the field and never outlives it; a parked state's
// fields are out of the field's child list (their parent pointer still names the field) and are
// deleted with the field; while the discarding flag is set no new parking starts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "library/instance.h"
#include "platform/wnd.h"
#include "windows/subwinfield.h"

class klinktab;
class wrfmt;
class fldwininst;
class notationparams;
struct WRFMTbuild;

inline constexpr int SUBWINerrUnreadableClass = 4079;
inline constexpr int SUBWINerrOwnClass = 4080;
// Methods of the hosted instance run when its class is parked and when it comes back.
inline constexpr int SUBWINmethodParked = 1110;
inline constexpr int SUBWINmethodRestored = 1109;
// Kinds of the stored calculations: the class as an expression (a text with calculations in
// square brackets) or as plain text, and the construct parameters as a list.
enum : int16_t {
    SUBWINclassExpression = 0,
    SUBWINclassText = 16,
    SUBWINparameterList = 9,
};
// Bits of the field's option words (columns 12 and 13 of its record).
enum : int {
    SUBWINbitBlend = 11,
    SUBWINbitKeep = 26,
    SUBWINbitKeepSize = 28,
    SUBWINbitHorzBar = 13,
    SUBWINbitVertBar = 14,
};
// Notation ids the field answers itself.
enum : int {
    SUBWINpropDataName = 443,
    SUBWINpropText = 444,
    SUBWINpropBlend = 536,
    SUBWINpropClass = 539,
    SUBWINpropParameters = 579,
    SUBWINpropKeep = 1042,
    SUBWINpropKeepSize = 1087,
    SUBWINpropInstance = 1094,
};

// One saved state of a subwindow field: what a parked class leaves behind until it is shown
// again (its instance, its field tree and the counters of its runtime fields).
struct subwinstate {
    CLASSREF cls;
    appinst* hosted = nullptr;
    uint32_t hostedSerial = 0;
    int32_t identCounter = 1000;
    int16_t methodGroup = 0;
    int32_t orderCount = 0;
    fldbasic* firstChild = nullptr;
    fldbasic* lastChild = nullptr;
    bool constructed = false;
};

class subwinfield : public subwin {
public:
    subwinfield(const FLDCREATE* record, const CLASSREF& cls);
    ~subwinfield() override;

    void createWindow(FLDCREATE& record) override;
    // Blended outside design mode: the mouse on its own background goes to the field beneath
    // (its parent) at the same place, and it erases with the background beneath.
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool eraseRect(os::Win win, os::Dc* dc, const qrect& r) override;
    bool holdsFields() override { return true; }
    void refreshData(bool redraw) override;
    void updateState() override;
    const FVALREF* getDataRef() override { return dataValue.getKind() || dataValue.getItem() ? &dataValue : nullptr; }
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    bool runOwnInstance(bool destruct) override;

    bool blend = false;
    // The frame it was made with while blending takes it away (held frame: true).
    WNDborderStruct ownBorder;
    bool holdsOwnBorder = false;
    // The scroll bars the class gives it, put back when it stops blending in.
    uint32_t ownScrollBars = 0;
    bool remote = false;
    bool keep = false;
    bool keepSize = false;
    FVALREF dataValue;
    RECREF classContext;
    int16_t classKind = SUBWINclassExpression;
    std::string classCalc;
    RECREF parameterContext;
    int16_t parameterKind = SUBWINparameterList;
    std::string parameterCalc;
    std::vector<std::unique_ptr<subwinstate>> parked;  // the newest first
    bool discarding = false;
    bool constructed = false;  // the hosted instance's construct has run
    std::string instanceName;
};

// The instance a subwindow field hosts. Its owner is the instance of the window-level container
// that holds the field; it runs under that instance's task.
class subwininst : public appinst {
public:
    subwininst(const CLASSREF* cls, const strxxx* name, subwinfield* host, appinst* owner);
    ~subwininst() override;

    bool requestClose(bool runDestruct, bool check) override;
    void getLineName(int line, strxxx& out) override;
    int findLineByName(const strxxx& name) override;
    // The field that hosts it while that field still holds it (null otherwise).
    subwinfield* liveHost() const;
    // The kind-700 window that encloses the hosting field.
    fldwininst* enclosingWindow() const;

    subwinfield* host = nullptr;
    uint32_t hostSerial = 0;
    appinst* owner = nullptr;
};

// The subwindow field a field is, or null.
subwinfield* SUBWINfieldOf(void* field);
// The enclosing kind-700 window of the field of a subwindow instance (null for other instances).
fldwininst* SUBWINwindowOfInstance(appinst* instance);
// Where a subwindow instance is reached: a new item of its subwindow field with the whole path
// through the window that shows it ($root.$windows.wOrder.$fields.swAddress); null for other
// instances and once the field no longer shows it.
notationitem* SUBWINinstancePlace(void* instance);
// What the instance of a subwindow answers of the window it is: its fields and background
// objects ($fields, $objs) are those of the subwindow field that shows it. False for other
// instances and other names.
bool SUBWINinstanceAttribute(void* level, int m1, int m2, int m3, notationparams& params, fldval& result);
// The instance whose class holds a field's line: that of the window or subwindow the field lies
// in (a subwindow field's own line is its window's); null without one.
appinst* SUBWINlineOwnerOf(fldbasic* field);
// Every child of a field, in order, refreshed from its data (with redraw: drawn again too).
void SUBWINrefreshChildren(bool redraw, fldbasic* field);
// The nearest window-level field (window or subwindow) at or above a field.
subwin* SUBWINwindowLevelOf(fldbasic* field);

// Makes the subwindow field of the format's current field in a window being built: out gets it
// (it is not built yet). 0, or 4079 (the class cannot be read outside design mode) or 4080 (the
// class named is the class being built).
int SUBWINcreateFromFormat(wrfmt& format, FLDCREATE& record, const WRFMTbuild& build, subwinfield*& out);
// The rest of the creation once the field has its window: builds the class's contents.
void SUBWINfinishFromFormat(subwinfield* field, wrfmt& format);
// Makes the hosted instance (outside design mode) and builds its class's fields into the field.
void SUBWINbuild(subwinfield* field, const strxxx& name);
// Evaluates the class calculation: 0 with a class, 1 with none (nothing named or no calculation),
// another number when it does not evaluate (out empty).
int SUBWINevaluateClass(subwinfield* field, CLASSREF& out);
// Replaces the contents when the class calculation names another class than the one shown.
void SUBWINswitchClass(subwinfield* field);
void SUBWINsetClassByName(subwinfield* field, const strxxx& name, bool noSwitch);
void SUBWINsetClassCalculation(subwinfield* field, const RECREF& ctx, int16_t kind, const uint8_t* block,
                               int32_t length);
void SUBWINsetParameterCalculation(subwinfield* field, const RECREF& ctx, int16_t kind, const uint8_t* block,
                                   int32_t length);
// A blended subwindow outside design mode has no frame of its own; unblended it gets back the
// frame it was made with.
void SUBWINapplyBlend(subwinfield* field);
// Sizes the field so that its client area holds its class's window.
void SUBWINfitToClass(subwinfield* field, bool redraw);
// Parking the current class (its fields hidden with hide) and bringing back the parked state of
// the current class (false when there is none).
bool SUBWINpark(subwinfield* field, bool hide);
bool SUBWINunpark(subwinfield* field, bool show);
// Destroys every parked state, running their instances' destruct methods; the current stays.
void SUBWINdiscardParked(subwinfield* field);
// The field was added to its window (construct its instance with the parameters) or goes (run its
// instance's destruct method).
void SUBWINaddedOrGoing(subwinfield* field, bool going);
// The references inside the class calculation of the format's current field (a subwindow field),
// rewritten through the link table and stored back when anything changed and the table stores;
// a collecting table only learns what the calculation names.
void SUBWINremapClassReference(klinktab& table, wrfmt& format, const RECREF& ctx);
