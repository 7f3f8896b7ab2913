// Fields that a method adds to an open window or takes away from it while the window runs
// ($fields.$add, $insertbefore and $insertafter with a field kind, a field to copy or a field of a
// window class, $remove).
//
// A new field is made from a line added to a working copy of the window's class format, so it
// gets the defaults of its kind exactly as a class field of that kind would; the class itself is
// never changed. It has an ident above the class's idents. A field made by its kind has a method
// line of its own (a dynamic method number), so that no method of a class field runs for it; a
// copy of a live field, or a field made from a class's field, runs that field's methods: those of
// a class of the window's chain on the window's level of that class, those of another class on a
// level of that class the window's instance is given (a dynamic method number names it). Inserting a field moves the fields behind it one number up; removing one moves
// them one down, so the numbers of a window's fields stay 1, 2, 3...
#pragma once

#include <cstdint>
#include <string>

class appinst;
class instlevel;
struct CLASSREF;
class fldbasic;
class fldval;
class fldwininst;
class notationparams;

// The class kind of window classes.
inline constexpr int WINclassKindWindow = 2;
// The constants of the field kinds.
inline constexpr int SUBWINkindFirstConst = 87, SUBWINkindLastConst = 129;

// The level of an instance that runs the methods of fields taken from a class outside the
// instance's chain (made on first use, with that class's instance variables; one per instance and
// class, freed with the instance). Null when the class is gone.
instlevel* SUBWINforeignLevel(appinst& instance, const CLASSREF& cls);
// The same when the instance has one already; null otherwise.
instlevel* SUBWINfindForeignLevel(appinst& instance, const CLASSREF& cls);

// Where a new field goes: into a container field of the window (a group box, scroll box, tab pane
// or paged pane; null: directly on the window), on a pane at a tab (from 1).
struct SUBWINplace {
    fldbasic* container = nullptr;
    int tab = 0;
};
// Whether a field is a container that methods may add fields to while the window runs.
bool SUBWINtakesFieldsInside(fldbasic* field);

// Parameter n of a group method as a whole number; the default when it is absent; ok is cleared when
// it is there but is not a number.
int32_t SUBWINlongParam(notationparams& params, int n, int32_t absent, bool& ok);

// What a field made by its kind is given: its place in the window's client area and its own
// hidden and disabled settings; a component field its component library and component.
struct SUBWINnewField {
    int kind = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool hidden = false, disabled = false;
    std::string componentLibrary, componentName;
};

// Makes a field of a kind in a window with a live instance: at the end, or with `at` (a field
// placed directly on the window) at that field's number, before it. Null when the window is
// closed or in design mode, the kind cannot be made at run time, or the field cannot be made
// (error then holds why: 0 when the kind was refused).
fldbasic* SUBWINaddFieldOfKind(fldwininst& window, fldbasic* at, const SUBWINnewField& field, int& error,
                               const SUBWINplace& place = {});
// Makes a copy of a live field (of this window or another) as it stands now, placed as above:
// its kind, place, settings, colours, name and text, and the methods its source runs.
fldbasic* SUBWINaddFieldCopy(fldwininst& window, fldbasic* at, fldbasic* source, int& error,
                             const SUBWINplace& place = {});
// Makes a field from field n of a window class as the class stores it (the ident, when not 0,
// must still be that field's), placed as above, with the field's methods.
fldbasic* SUBWINaddFieldFromClass(fldwininst& window, fldbasic* at, const CLASSREF& cls, int field, int32_t ident,
                                  int& error, const SUBWINplace& place = {});
// Removes a field placed directly on the window or in one of its containers; the fields behind
// it move one number down. False when the field is not one of the window's.
bool SUBWINremoveField(fldwininst& window, fldbasic* field);

// A field of the window given a field item as its value: the item of the field itself changes
// nothing (true); another live field, or a field of a window class, takes the field's place, with
// its number and ident, so references by ident stay valid (true when a field was made; the old
// one stays when the new one cannot be made). Any other value: false.
bool SUBWINassignField(fldwininst& window, fldbasic* target, const fldval& value);
// $redraw of a field or the window (target null): with refresh its contents come from its data
// again; with redraw it (the whole window for the window) is drawn again; with own its own
// redraw step runs.
void SUBWINredrawField(fldwininst& window, fldbasic* target, bool refresh, bool redraw, bool own);
// The same for every open window: refresh and own for window instances' windows (kind 700),
// redraw for every window; after a refresh the data the server advises on is sent again.
void SUBWINredrawWindows(bool refresh, bool redraw, bool own);

// The placing numbers a container takes before the parameters of a field added to it (a pane: the
// tab): asked of the container (message 1043, code 4), read from parameter `index` on, which moves
// past them, and handed to it (code 5), whose answer is the place. True at once without a container
// or for one that takes none; false when it refuses, a number is not one, or it asks for more than
// five.
inline constexpr int SUBWINmostPlacingParams = 5;
bool NOTcontainerPlacement(fldbasic* container, int& index, notationparams& params, int& place);
// $add (44), $insertbefore (45), $insertafter (46) and $remove (49) of the fields group of an open
// window, and whether they are there (sub-id 11); false for other members, and when a field could
// not be added or removed (the group's common handling answers then).
bool WINSTfieldsGroupChange(fldwininst& window, int m2, int m3, notationparams& params, fldval& result);
// The same for the fields group of a container field of the window (place.container); a pane
// takes the tab of the new field before the parameters of the field.
bool WINSTcontainerGroupChange(fldwininst& window, const SUBWINplace& place, int m2, int m3, notationparams& params,
                               fldval& result);
