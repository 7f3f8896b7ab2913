// fields/popupmenu: the popup menu field. It shows the title of a menu (or the text of the line
// last chosen) and opens the menu as a popup below itself when clicked, or when Alt and the
// mnemonic of its text are typed; it also answers the menu's shortcut keys. The window-class
// popup menu (fldwinpopmenu) names a menu class of the library and shows an instance of its own,
// named after the class, "_5_" and the field's serial number.
//
// The menus themselves belong to the menu layer above: the field holds a menu reference of that
// layer and reaches it through FLDservices (services.h); without it the field has no menu.
//
// A click that closes an open popup over the field does not open it again: a popup opens only
// when more than the double-click time passed since the last popup of any popup menu field closed.
#pragma once

#include <cstdint>
#include <string>

#include "fields/field.h"
#include "fields/textcalc.h"

class fldval;

// Messages of the popup menu field: before its menu opens the parent is asked (1030, with the
// field number and the address of the menu reference; an answer of 0 keeps it shut), and the top
// field is told to keep its status text while the popup shows and to put it back afterwards
// (1045 with code 3, then 2).
inline constexpr uint32_t FLDmMenuSetup = 1030;
inline constexpr uintptr_t FLDtipRestore = 2, FLDtipKeep = 3;
// The border kind of a popup menu that shows the text of the line last chosen.
inline constexpr int16_t POPMchoiceBorder = 8;

// Properties of popup menu fields: the menu class's name (432 and the field's text 444), and the
// menu instance shown (572).
inline constexpr int FLDpropMenuText = 432, FLDpropMenuInstance = 572;

class fldpopmenu : public fldbasic {
public:
    explicit fldpopmenu(const FLDCREATE* record);
    ~fldpopmenu() override;

    void setDefaults() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    // A key that passes the field (event 21) may be a shortcut of its menu.
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    fldbasic* handleShortcut(const qkey& key, bool flag) override { return findKeyHandler(key, flag); }
    // This field when it takes input, is enabled and shown and its menu has a line for the key.
    fldbasic* findKeyHandler(const qkey& key, bool flag);

    // Asks the parent whether the menu may open (message 1030); it may supply the menu.
    bool parentAgrees();
    // The text shown: the current command's line when showsChoice, else the menu's title.
    std::string shownText() const;
    void setCurrentCommand(int32_t command);
    void setPopped(bool on);
    // Opens the menu below the field and runs the chosen line's event; answers the ticks at which
    // the popup closed, 0 when no menu opened.
    uint32_t openMenu();

    int16_t menu = 0;
    int32_t currentCommand = 0;
    bool showsChoice = false;
    bool popped = false;
};

class fldwinpopmenu : public fldpopmenu {
public:
    explicit fldwinpopmenu(const FLDCREATE* record) : fldpopmenu(record) {}
    ~fldwinpopmenu() override;
    // In design mode the menu name's source is the text; at run time the menu is filled again.
    void refreshData(bool redraw) override;

    // The name of the menu class as a calculation read in the field's context; outside design
    // mode its value names the menu class whose instance is installed. False when the text does
    // not read as a calculation or its value names no menu class (the field is then without menu).
    bool setMenuName(const std::string& name);
    const std::string& menuName() const { return nameCalc.source; }
    // After the field is made from its class: a border of kind 8 shows the line last chosen, and
    // the text, read in the context, names the menu.
    void finishFromClass(const RECREF& ctx, const std::string& text);

    FLDtextCalc nameCalc;
};

// The ticks at which the last popup of a popup menu field closed (tests may set it).
uint32_t FLDpopupLastClosed();
void FLDsetPopupLastClosed(uint32_t ticks);
// The properties of popup menu fields: 444 and 432 the menu class's name, 572 the menu instance.
bool FLDpopupMenuAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
// Property 494 of a field with a window: its border kind; kinds 4 and 5 get edges of 2 pixels,
// kind 8 a shadow line colour and two edges of 2.
bool POPMborderProperty(fldbasic* field, int op, fldval* value, fldval& result);
// Whether a property of the field gives an item reference whose own names may follow it in a
// path (the menu instance of a popup menu field).
bool FLDpopupReferenceAttribute(fldbasic* field, int id);
