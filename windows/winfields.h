// The fields of an open window in the notation: the window instance's fields group ($fields: a
// field by name or by number or ident, the count) and the item of one live field, which answers the
// properties every field has (fields/attributes.h).
//
// A field item holds its field with the field's serial and asks the registry before every use: an
// item whose field went answers nothing of its own.
#pragma once

#include <cstdint>
#include <string>

#include "notation/item.h"

class appinst;
class fldbasic;
class fldwininst;
class fldval;
class notationparams;
class tqappfile;
struct LIBfontTable;
struct RECREF;
struct CLASSREF;

inline constexpr int32_t WINkindFieldItem = NOTkindLiveField;

class fielditem : public notationitem {
public:
    fielditem(fldbasic* field, notationitem* parent, int16_t id, uint32_t* serialOut = nullptr);

    notationitem* duplicate(uint32_t* serialOut) override;
    bool isSameItem(const RECREF& ctx, notationitem* other) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    // A live field takes any member name: the methods of its class line (fieldmethods.h). Asked for
    // the instance it hosts, a subwindow field gives the instance it shows; no field gives one of
    // its own.
    bool getObjectRef(void** instance, CLASSREF* cls, bool hosted) override;
    // A subwindow's $subinstance is the item of the instance it shows, so what follows it is the
    // instance's own: its methods, variables and fields.
    notationitem* makeChild(const RECREF& ctx, int16_t id) override;

    // The field when it is still alive.
    fldbasic* field() const;

private:
    fldbasic* field_;
    uint32_t serial_;
};

// Function 92: the mouse position's information of a kind: 1 the field under the mouse (an item
// reference, none when no field of a window instance is there), 4 and 5 its horizontal and vertical
// position relative to the client area of the window instance it is over (the screen's with no
// window); other kinds answer 0. With a window item the position is that window's; with noWindow
// no window is looked up.
void WINSTmouseInfo(const RECREF& ctx, int kind, bool noWindow, notationitem* window, fldval& out);

// The fields group (151) of an open window; true when it answered.
bool WINSTfieldsGroup(fldwininst& window, int m2, int m3, notationparams& params, fldval& result);
// The fields group of the window (container null) or of one of its container fields: the fields
// placed directly in it.
bool NOTfieldGroupRequest(fldwininst& window, fldbasic* container, int m2, int m3, notationparams& params,
                            fldval& result);
// A field's item under a copy of the path that reached the fields group, as the group's members
// answer it; an empty reference for none.
void WINSTanswerField(fldval& result, notationparams& params, fldbasic* field);
// The instance a field of an open window shows: a subwindow field's own window instance; null for
// other fields, and while the window has no instance.
appinst* SUBWINinstanceOfField(fldwininst* window, fldbasic* field);
// The field of a live field's item while it is there; null for any other item or none.
fldbasic* NOTgetItemField(notationitem* item);
// The notation item of a live field of an open window (`$cfield`); null for anything else.
notationitem* WINSTliveFieldItem(void* field);
// The item of a field of an open window under the parent given with the id; without a parent,
// under the $fields of the field (a group box, subwindow or other) or window that holds it, so its
// path goes from the window down ($root.$windows.wShip.$fields.gParcel.$fields.eWeight). Null
// without a live field in an open window.
notationitem* NOTnewLiveFieldItem(fldbasic* field, notationitem* parent, int16_t id);
// The item of the window instance a window field shows, under the parent given (none: without one)
// with the id; null without a field or when it shows no live instance.
notationitem* NOTnewWindowItem(fldwininst* window, notationitem* parent, int16_t id);
// The window field of the window instance an item stands for, while the instance is live; null
// for any other item.
fldwininst* NOTwindowOfItem(notationitem* item);
// Whether something is a live field that is an open window's own field (not a field inside it).
bool NOTisWindowField(void* field);

// A field's font by the library's font table (465: an entry from 1 to 16, or an entry's name in
// any case; read as the entry whose name is the font's, 0 for none) and by a font name (690). The
// field keeps its size and style. True when answered.
bool WINSTfontAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);

// The window font table of a library, loaded when it was not (null without a library); the entry
// (1 to 16) whose name is the name given, in any case (0: none); and an entry's name.
LIBfontTable* WINSTwindowFonts(tqappfile* library);
int WINSTfontEntryOfName(tqappfile* library, const std::string& name);
std::string WINSTfontEntryName(tqappfile* library, int entry);
