// ide/fileclasses/fcedialogs: the three small dialogs of the file class editor that change what a file class
// keeps outside its columns: the file classes it is connected to (window 301), its file mode
// (302) and its expected number of records with the size estimate (303).
//
// A dialog belongs to the editor that opened it (one at a time). It applies what it shows when it
// closes with its apply flag set: OK, losing the activation and closing from outside all apply;
// Cancel clears the flag first. A read-only class makes the fields of the connections and mode
// dialogs refuse input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class fileclasseditor;

class FCEdialog {
public:
    FCEdialog(fileclasseditor& editor, int window) : editor(editor), window(window) {}
    virtual ~FCEdialog() = default;
    fileclasseditor& editor;
    int window;
    bool applyFlag = true;
    bool open = true;
    bool refusesInput = false;  // the class is read-only
    virtual void apply() = 0;
};

struct FCEconnectionLine {
    std::string text;     // the marker ("*" or a space) and the class name
    int32_t fileNumber = 0;
};

class FCEconnectionsDialog : public FCEdialog {
public:
    explicit FCEconnectionsDialog(fileclasseditor& editor);
    std::vector<FCEconnectionLine> lines;
    int current = 0;  // the list's current line (0 none)
    int16_t markCount = 0;
    void apply() override;
};

class FCEmodeDialog : public FCEdialog {
public:
    explicit FCEmodeDialog(fileclasseditor& editor);
    int button = 1;  // the chosen radio button, 1 to 4
    void apply() override;
};

class FCEsizeDialog : public FCEdialog {
public:
    explicit FCEsizeDialog(fileclasseditor& editor);
    std::string count;      // field 1, at most 9 characters
    std::string estimate;   // field 902
    int32_t openingCount = 0;
    void apply() override;
};

// Commands 4, 5 and 6 of the editor: the dialog made, centred and brought to the front.
void FCEopenDialog(fileclasseditor& editor, int command);
FCEconnectionsDialog* FCEopenConnections(fileclasseditor& editor);
FCEmodeDialog* FCEopenModeDialog(fileclasseditor& editor);
FCEsizeDialog* FCEopenSizeDialog(fileclasseditor& editor);

// Events of the connections and mode dialogs: 24 OK, 25 Cancel.
void FCEdialogButtons(FCEdialog& dialog, int event);
// The dialog lost the activation: it closes (and applies).
void FCEdialogDeactivated(FCEdialog& dialog);
// Closes the dialog, applying it when the apply flag is set.
void FCEcloseDialog(FCEdialog& dialog);
// Event code 5 with parameter 1 on the connections list: the current line's marker toggles.
void FCEconnectionsToggle(FCEconnectionsDialog& dialog);
void FCEconnectionsApply(FCEconnectionsDialog& dialog);
void FCEmodeApply(FCEmodeDialog& dialog);
// The estimate text of the stored count (text 3003, data and index kilobytes).
void FCEsizeShow(FCEsizeDialog& dialog);
// Events of the size dialog: field 1 with code 3 and parameter 1 stores a decimal count at once;
// any event of field 7 cancels and closes; code 4 with parameter 2 closes.
void FCEsizeEvent(FCEsizeDialog& dialog, int field, int code, int32_t param);
void FCEsizeApply(FCEsizeDialog& dialog);
