// subwin: the window-level field that shows an instance of a class (the top field of an open
// window instance, and later subwindow and toolbar fields). It owns the instance, builds its fields
// from the class chain (subwin.h gives the order), hands out the idents of fields made at run time
// and keeps its scroll range equal to the extent of its contents.
//
// SUBWINfieldLayer is the window layer that the class-instance window's operations of subwin.h
// (finding fields, the event road, event sources, field items) ask, answered from live fields.
//
// Invariants: the hosted instance is deleted with the window and never before it; fields built
// from a class carry the class-field bit and, in the low half of their class word, the line of
// their class that holds their methods (the depth of that class in bits 16 to 30).
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>

#include "fields/bobj.h"
#include "fields/container.h"
#include "library/classref.h"
#include "windows/subwin.h"

class appinst;
class instlevel;
class wrfmt;

// A method of a window's class chain: the class and the class line (item) that hold it, its place
// among that line's methods, and the instance level that runs it. Empty: no class of the chain
// has it.
struct METHODREF {
    CLASSREF cls;
    int16_t item = 0;
    int16_t line = 0;
    instlevel* level = nullptr;
    bool empty() const { return cls.library == nullptr; }
};

class subwin : public fldwindow {
public:
    subwin(const FLDCREATE* record, const CLASSREF& cls);
    ~subwin() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    // The window's own face, then its background objects, behind its fields.
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    // The background objects in drawing order over the part of the window being painted.
    void paintBackgroundObjects(os::Win win, WNDpaintStruct& ps);

    // Builds the fields of the format's class and its superclasses into the window (with build
    // clear only the ident counter and the scroll range are set). Answers the fields built.
    int buildContents(wrfmt& format, bool build);
    void updateScrollRange();
    // The place (order) and ident of a field made at run time.
    void numberNewObject(bool noOrder, bool newIdent, int32_t& order, int32_t& ident);
    // The window's control (301) and event (300) methods and the event codes each handles (its On
    // lines' events; every code without one), looked up in the instance's class chain again, so
    // that a method changed while the window is open counts as it stands. Empty without an
    // instance.
    void refreshMethodRefs();
    // Whether the window's method of an id is offered an event code.
    bool methodHandles(int id, int code) const;
    // Whether the instance is the window's or one of the levels above it.
    bool ownsInstance(const appinst* instance) const;
    // The hosted instance when it is still alive.
    appinst* liveInstance() const;
    void setInstance(appinst* instance);

    CLASSREF cls;
    appinst* hosted = nullptr;  // owned
    int32_t identCounter = 1000;
    int16_t fieldsBuilt = 0;
    bool inheritedFirst = false;
    int16_t methodGroup = 0;
    METHODREF controlMethod, eventMethod;
    std::bitset<256> controlEvents, eventEvents;
    int32_t orderCount = 0;
    // The background objects of the window's own background (not in design mode, where fields
    // wrap them), in drawing order: a superclass's first.
    BOBJarray background;
};

// The subwin a field is, or null.
subwin* SUBWINof(void* field);
// The window layer over live fields (one for the program).
SUBWINwindowLayer& SUBWINfieldLayer();
// The field of a number (999 or less) or an ident (above) in a window, as SUBWINfindField finds it
// at the window's own class level. Without a window, in the active window: number 0 is that window
// itself and a negative number none; a window instance is searched as above, another window
// through all its fields by number. Null when there is no such field or window.
fldbasic* SUBWINfieldOfNumber(fldbasic* window, int32_t number);

// Where the method of an id of a field (the window itself: null or the window) is defined: the
// level that runs it, its class and the class's line. False without an instance or a method.
struct SUBWINfieldMethodHit {
    instlevel* level = nullptr;
    CLASSREF cls;
    int line = 0;
};
// The instance's line of a field's methods: the line of its class word, else its number (which
// counts within the field's container, so a class field is found by its class word).
int SUBWINinstanceLineOf(appinst& i, fldbasic* f);
bool SUBWINfindFieldMethod(subwin* window, fldbasic* field, int id, SUBWINfieldMethodHit& out);
// The class format of a class chain level's superclass (null: none, or it cannot be read).
std::unique_ptr<wrfmt> SUBWINsuperclassFormat(wrfmt& level);
