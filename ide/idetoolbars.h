// ide/idetoolbars: the design environment's four toolbars (19100, 19115, 19130 and 19145), shown
// at start-up as the settings say (group 6, keys 1000 to 1003, default shown); the few controls
// kept in step with the environment (the library toolbar's controls 4 and 5, the preference
// button 7 of 19115, the mode control 1 of 19130); the toolbars dialog (window 4015) that picks
// which are shown and the display options dialog (window 4016) with its three groups (docked
// toolbars, the floating area, toolbars inside windows, setting 37/1100); and the command that
// shows the notation root in the property inspector.
//
// The toolbars are built-in toolbars of the toolbar layer (menus/toolinstall.h), built from their
// numbered texts. Nothing is stored by either dialog until it is confirmed; a cancelled toolbars
// dialog puts back the toolbars it found.
#pragma once

#include <array>
#include <cstdint>

#include "fields/field.h"
#include "ide/idenums.h"
#include "windows/dialogfields.h"

class libfile;
class toolwindow;

// ---- start-up and the controls kept in step
// Installs each toolbar whose setting is not 0 and that is not installed yet, in docking area 0.
void IDEinstallToolbars();
// Controls 4 and 5 of toolbar 19145: enabled when a current user library exists (open, not private
// to a task, not the design environment's own). A library being opened is not in the list of open
// libraries yet: it is given as arriving.
void IDEupdateLibraryToolbar(libfile* arriving = nullptr);
bool IDEhasUserLibrary();
bool IDEisUserLibrary(libfile* library);
// A library was opened or closed (the library layer's notices).
void IDElibraryNotice(const char* event, libfile& library);
// Control 7 of toolbar 19115: checked when the preference (notation property 650) is off.
void IDEupdateToolbar19115();
// The preference that toolbar 19115 shows.
bool IDEpreferenceFlag();
// Toolbar 19130: installed floating at the bottom left of the work area the first time the flag
// asks for it; its control 1 shows the run mode (1, 2, 4 give 1, 2, 3; other modes leave it).
void IDEshowModeToolbar(bool install);
// The run mode was set (the shell's call): the mode toolbar follows, installed when its setting
// shows it.
void IDEmodeChanged();
// The one-time start flag of the mode toolbar (set at start, cleared by its first install).
void IDEresetModeToolbarFlag();
// The control value the mode toolbar gives a run mode (0: none).
int32_t IDEmodeControlValue(int mode);
// The toolbar id of toolbar i (0 to 3).
inline int32_t IDEtoolbarId(int i) { return IDEtoolbarFirst + IDEtoolbarStep * i; }
// Installs toolbar i in docking area 0 and brings its controls in step; nothing when it is there.
void IDEinstallToolbar(int i);

// ---- commands
// Application command 4000: the notation root in the property inspector, brought to the front; 0.
int IDEinspectRoot();
// Application commands 4000 and 4015 (the toolbars dialog): true when it was one of them.
bool IDEapplicationCommand(int32_t command);

// ---- the toolbars dialog (window 4015)
// Installs or removes the four toolbars by four flags, then lays the docking areas out again.
void IDEtoolbarsSetShown(const std::array<bool, 4>& shown);
class IDEtoolbarsWindow : public fldDialogWindow {
public:
    IDEtoolbarsWindow();
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Field 1 replaced by the four lines (check boxes 101 to 104, text 21130), checked by the
    // settings and remembered; line 1 current.
    void build();
    bool lineChecked(int i) const;
    void setLineChecked(int i, bool on);
    // OK: the lines stored in 6/1000-1003 (IDEtoolbarsSave), the toolbars made to follow them
    // (IDEtoolbarsApply) and the window closed. Cancel: the remembered values put back
    // (IDEtoolbarsRestore) and the window closed.
    void confirm();
    void cancel();
    std::array<bool, 4> started{};
    int currentLine = 1;
};
void IDEtoolbarsSave(IDEtoolbarsWindow& window);
void IDEtoolbarsApply(IDEtoolbarsWindow& window);
void IDEtoolbarsRestore(IDEtoolbarsWindow& window);
// Brings window 4015 to the front, or makes it.
IDEtoolbarsWindow* IDEopenToolbarsWindow();

// ---- the toolbar options dialog (window 4016)
class IDEtoolbarOptionsWindow : public fldDialogWindow {
public:
    IDEtoolbarOptionsWindow();
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Boxes 1 to 12 made real check boxes over the template's places.
    void build();
    // Box n checked when bit n - 1 is set; the flags of a group enabled exactly when its switch is
    // checked. Answers the boxes whose look changed.
    int setBoxes(int32_t value, bool redraw);
    int32_t boxesValue() const;
    bool boxChecked(int n) const;
    bool boxEnabled(int n) const;
    // A click on box n: a switch turned on resets its group to on, off, on.
    void boxClicked(int n);
    void confirm();
    void cancel();
};
// The value a switch click leaves: the group of the switch (box 1, 5 or 9) reset to 1011 when the
// switch is on, the other groups kept.
int32_t IDEoptionsAfterSwitch(int32_t value, int switchBox);
// Stores the boxes' value in 37/1100 and applies the groups that changed; nothing when the value
// is the stored one.
void IDEapplyToolbarOptions(IDEtoolbarOptionsWindow& window);
// The same from a value (what the dialog's OK does after reading its boxes).
void IDEapplyToolbarOptionsValue(int32_t value);
// Brings window 4016 to the front, or makes it.
IDEtoolbarOptionsWindow* IDEopenToolbarOptions();
