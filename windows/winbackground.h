// The background objects of an open window: built from the second field list of its class chain
// (a superclass's beneath the class's own), drawn by the window behind its fields, and reached
// through the window's $backgroundfields group, whose members are background object items.
//
// A background object item holds its window and its object, each with its serial, and the
// object's ident: an item whose object went (removed by a method, or its window closed) answers
// nothing of its own.
#pragma once

#include <cstdint>

#include "fields/bobj.h"
#include "notation/item.h"

class fldwininst;
class fldval;
class notationparams;
class subwin;
class wrfmt;

// Background object items are not field items (kind 25): their holders never take them for one.
inline constexpr int32_t WINkindBackgroundItem = 125;
// Kinds a method may add, as whole numbers (there are no constants for them): text, the shapes,
// line, picture, border and plain text.
inline constexpr int WINfirstBackgroundKind = 64, WINlastBackgroundKind = 74;

// Fills the window's background objects from the class chain of the format (container value 0:
// the window's own background), each with its ident and, for texts, its text.
void SUBWINbuildBackground(subwin& window, wrfmt& format);
// Fills a container field's background objects (a scroll box's: those the class places in the
// field at that line); fields that keep no objects take none.
void SUBWINbuildContainerBackground(fldbasic& holder, wrfmt& format, int line);

class winbobjitem : public notationitem {
public:
    winbobjitem(fldbasic* holder, fldbobj* object, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    // The window or container field that holds the object and the object while both are alive
    // (null otherwise); the object is found again by its ident when it moved.
    fldbasic* holder() const;
    fldbobj* object() const;

private:
    fldbasic* window_;
    uint32_t windowSerial_;
    mutable fldbobj* object_;
    mutable uint32_t objectSerial_;
    int32_t ident_;
};

// The holders of a window's background objects in turn: the window itself first (when it keeps
// objects), then each field inside it, at any depth, that was made from a class field and keeps
// objects of its own (a scroll box, a group box); null after the last or for a position that is
// not a field.
fldbasic* SUBWINnextBackgroundWindow(fldbasic& window, fldbasic* position);
// The object after the one given (the first without one): within one holder, or, without a
// holder, across all the window's holders in the order above; null after the last, or when the
// object given is not there.
fldbobj* SUBWINnextBackgroundObject(fldbasic& window, const fldbobj* object, fldbasic* holder = nullptr);
// Where an object of the window lies: its holder, that holder's array and its place in it; false
// when no holder of the window has it.
bool SUBWINlocateBackgroundObject(fldbasic& window, const fldbobj* object, fldbasic*& holderOut, BOBJarray*& arrayOut,
                                  int& indexOut);
// The object of a holder with an ident (in the fields inside it too, with nested set, the field
// that holds it then in holderOut); null for none.
fldbobj* SUBWINfindBackgroundObject(fldbasic& holder, int32_t ident, bool nested, fldbasic** holderOut = nullptr);
// Removes an object of the holder's own array (its area is redrawn); false when it is not there.
bool SUBWINremoveBackgroundObject(fldbasic& holder, fldbobj* object);

// The makers of a holder's new background objects at run time, each placed at `at` in the holder's
// array (the end for -1) with an ident of its own: a copy of a live object; one built from the
// object the format's current field is (a window class's second list; not a background component);
// one of a kind (64 to 74, or the styled text) at a place, hidden with bit 0 of the settings. Null
// when the holder keeps no objects or the kind or size is not one an object can have.
fldbobj* SUBWINaddBackgroundObjectFrom(fldwininst& window, fldbasic& holder, int at, const fldbobj& source);
fldbobj* SUBWINcreateBackgroundObject(fldwininst& window, fldbasic& holder, int at, wrfmt& format);
fldbobj* SUBWINaddBackgroundObjectOfKind(fldwininst& window, fldbasic& holder, int at, int32_t kind, int32_t left,
                                         int32_t top, int32_t width, int32_t height, int32_t settings);
// The background objects group (152) of an open window, and of a container field of it that
// keeps background objects; true when it answered.
bool WINSTbackgroundGroup(fldwininst& window, int m2, int m3, notationparams& params, fldval& result);
bool NOTbackgroundGroupRequest(fldwininst& window, fldbasic& holder, int m2, int m3, notationparams& params,
                                fldval& result);
