// ide/icons/iconpickerwin: the icon picker's window over its state (iconpicker.h). A toolbar carries the
// size selector, the show-ids toggle and the page and source drop lists; below it either the
// icons of the current page (an icon array) or, for a page that is one picture, that picture in a
// scrolling view. Choosing (OK, a double click, Return on an icon) hands the id to a receiver
// field, or assigns it to the property being edited; every ending saves the picker's settings,
// so the next picker opens on the same source, size and place.
//
// The toolbar's controls do not queue application commands: a click on one is the picker's own
// command (message 1031), so the picker never hears of them as a window event that would end it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ide/icons/iconpicker.h"
#include "ide/popups/popupeditors.h"
#include "listfields/iconarray.h"
#include "menus/toolbarfield.h"
#include "windows/dialogfields.h"

class qlist;
class wndiconpicker;

// What a picker is opened with.
struct ICPcreate {
    fldbasic* owner = nullptr;
    uint32_t mode = ICPmodeAll;
    tqappfile* library = nullptr;  // null: the current edit's
    bool noAssign = false;         // the choice is only answered, not assigned
    bool modal = false;
    uint32_t initialId = 0;  // 0: the current edit's value
    // A field that gets the choice (message 1025, code 101, the id) instead of the property.
    fldbasic* receiver = nullptr;
};

// The icons of a page: an icon array whose activated icon chooses.
class fldiconlist : public fldicons {
public:
    fldiconlist(const FLDCREATE* record, wndiconpicker* picker) : fldicons(record, false), picker(picker) {}
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    // The current icon is the picker's choice.
    void currentLineChanged(int32_t now, int32_t old) override;

    wndiconpicker* picker;
};

// A page that is one picture, drawn centred and scrolled; a double click chooses it.
class fldiconview : public fldbasic {
public:
    fldiconview(const FLDCREATE* record, wndiconpicker* picker) : fldbasic(record), picker(picker) {}
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    // The picture of an id; its size sets the scroll ranges.
    void setIcon(uint32_t id, std::shared_ptr<os::Surface> picture);

    wndiconpicker* picker;
    uint32_t iconId = 0;
    bool showIds = false;
    tqappfile* library = nullptr;
    std::shared_ptr<os::Surface> picture;
};

// The picker's toolbar: its controls' clicks become the picker's commands, and a press on a drop
// list offers its lines.
class fldpickerbar : public fldtoolbar {
public:
    fldpickerbar(const FLDCREATE* record, wndiconpicker* picker) : fldtoolbar(record, 0), picker(picker) {}
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    // The toolbar's control of an id (1 the size selector, 6, 8 and 10), null when it is missing.
    toolobject* control(int32_t id);

    wndiconpicker* picker;
};

class wndiconpicker : public fldDialogWindow {
public:
    explicit wndiconpicker(const ICPcreate& create);
    ~wndiconpicker() override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;

    // Runs a command of the toolbar or the menu (1201 to 1208, 1299; 1300 with a source row, from
    // 1); false for another number.
    bool command(int number, int row = 0);
    // A page chosen in the page list (from 1).
    void choosePage(int row);
    // The fields show the state: the list or the view, the toolbar's entries and lists.
    void ICPrefresh();
    // The size selector and the show-ids toggle, and the list's icon size and labels.
    void ICPlayout();
    // The id a choice answers now (0: none), and handing it on; then the window ends.
    void choose();
    // Saves the settings and closes the window.
    void finish();
    // Posts the choice to the window (an icon activated in the list or the view).
    void postChoice();

    std::unique_ptr<iconpicker> state;
    bool noAssign = false, modal = false;
    fldbasic* receiver = nullptr;
    uint32_t receiverSerial = 0;
    fldpickerbar* toolbar = nullptr;
    fldiconlist* list = nullptr;
    fldiconview* view = nullptr;
    std::unique_ptr<qlist> iconData;  // the list's lines: name, id
};

// Opens a picker; null when its template does not open.
wndiconpicker* ICPopenPicker(const ICPcreate& create);
// The open picker (null: none).
wndiconpicker* ICPopenPickerWindow();
// The id the last choice answered (0: none chosen since it was cleared).
uint32_t& ICPchosenId();

// Runs a picker modally at an icon (all pages, the choice only answered): the id picked, 0 when
// none was (the window service of the animation dialog's icons).
uint32_t POPrunIconPicker(fldbasic* owner, libfile* library, uint32_t current);

// The factories of the icon properties: all pages, pages with 16x16 icons, picture pages.
intptr_t POPiconFactory(qpropedit& record);
intptr_t POPsmallIconFactory(qpropedit& record);
intptr_t POPpictureFactory(qpropedit& record);
