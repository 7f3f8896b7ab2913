// ide/menueditors/menueditor: the window in which a developer edits one menu class: the menu's
// title in a bar across the top and its lines listed under it (menus/menueditfields.h), where
// lines are typed, inserted, moved, deleted and given shortcuts, each change made in the class at
// once. The current line's properties (or the menu's, with no line current) show in the property
// inspector. One editor is open per class; a second request brings it to the front.
#pragma once

#include <cstdint>

#include "ide/menueditors/classeditorwindow.h"

class fldmenueditbar;
class fldmenueditlist;

// The window's dialog template, its settings group and its context menu's text block.
inline constexpr uint32_t MNUEDtemplate = 250;
inline constexpr int MNUEDsettingsGroup = 16, MNUEDoptionSetting = 1000;
inline constexpr int32_t MNUEDcontextMenu = 6300;
// The window's commands, also the ids of its context menu's lines.
enum : int {
    MNUEDcmdSave = 1,
    MNUEDcmdTest = 2,  // installs the menu in the program's bar to try it, or takes it out again
    MNUEDcmdRevert = 3,
    MNUEDcmdInspect = 4,
    MNUEDcmdLineMethods = 5,
    MNUEDcmdClassMethods = 6,
    MNUEDcmdKeepSettings = 7,
    MNUEDcmdInspector = 8,  // the design environment's Show the property inspector command
    MNUEDcmdOpenOwner = 9,  // an inherited line's own class opens in its editor, at the line
    MNUEDcmdOption = 10,
    MNUEDcmdEvents = 11,  // the design environment's task shows the current line's events
};
inline constexpr int32_t MNUEDminTrack = 200;
// The design environment's File commands, as edit command messages of their group.
inline constexpr uintptr_t MNUEDfileGroup = 1;
enum : int { MNUEDfileSave = 1, MNUEDfilePrint = 2, MNUEDfileRevert = 3, MNUEDfileInspector = 4 };
// The texts: a revert is confirmed first.
inline constexpr int MNUEDtextRevert = 4002, MNUEDtextNotEditable = 1551;
// The test line's text while the menu is in the program's bar.
inline constexpr int MNUEDtextRemoveTested = 4137;

class menueditor : public classEditorWindow {
public:
    explicit menueditor(const CLASSREF& edited);
    ~menueditor() override;

    // The editor option, toggled by its command and kept in the settings.
    bool option = false;

    fldmenueditbar* bar() const { return bar_; }
    fldmenueditlist* list() const;
    // The bar and its one title over the class; the window placed and titled.
    void build() override;
    bool command(int number) override;
    // Shows the class afresh (its record changed under the editor): its title and lines.
    void reload();
    // Shows the lines again after a superclass's lines changed, keeping the current line and
    // leaving the focus where it is.
    void showInheritedAfresh();
    // Selects the line with a line id (1000 up) or number; false when the class has none such.
    bool selectLine(int32_t lineRef);
    // The property inspector shows the current line, or the menu with none current.
    void inspect() override;
    void buildContextMenu(qmenuref& ref) override;
    // Sends the current line's item (the class's with none) to the design environment's receiver
    // to show its events; a line of another class shows a message instead.
    bool showEvents();
    // Whether the class's menu is installed among the program's menus (so that testing it again
    // takes it out).
    bool tested() const;
    // A File command of the design environment (FLDmEditCommand, group MNUEDfileGroup): save the
    // class, save and print its definition, revert to the saved class (asked first), or show the
    // property inspector. False when it did nothing.
    bool fileRequest(int code);

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

private:
    fldmenueditbar* bar_ = nullptr;
};

// Opens the editor of a menu class and selects a line (0: none): 0, or 1551 (shown through
// FMTclassError) for a class that may not be changed, or 1 when no window could be made.
int MNUopenEditor(const CLASSREF& cls, int32_t lineRef);
// The open editor of a class, or null.
menueditor* MNUfindEditor(const CLASSREF& cls);
// Shows afresh the open editors of the classes built on a class whose lines changed.
void MNUEDrefreshSubclassEditors(const CLASSREF& changed);
