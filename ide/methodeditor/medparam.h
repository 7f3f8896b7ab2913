// ide/methodeditor/medparam: the parameter text window (window 1946), in which the command pane's line text is
// edited in a large field, and the small services around the method editor: the selected
// method's description in the status line, the editor's position told to the debugger, the name
// chooser, the command list's selection, the first focus, the debugger menu's lines, the group
// list, and the equality of the remote debugging editor's positions.
//
// At most one parameter window stays open: closing one closes the others. Closing (or applying)
// writes the window's text back into the line text field; an empty text leaves it as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menus/menu.h"
#include "windows/dialogfields.h"

class methodeditor;
struct DBGposition;

inline constexpr int32_t MEDparamWindowId = 1946;
inline constexpr uint32_t MEDparamTemplate = 1946;
enum : int {
    MEDtextParamRefused = 8230,
    MEDtextDebugMenuLines = 4250,
    MEDtextGroupClassRow = 25230,
    MEDtextUndoFailed = 4073,
    MEDtextDescriptionTooLong = 256,
    MEDtextLongDescription = 22277,
    MEDsettingLongDescription = 1110,
};
// The status line's edit code for a method description.
inline constexpr int MEDstatusEditCode = 99;
inline constexpr int MEDcmdParamWindow = 2224;

class MEDparamWindow : public fldDialogWindow {
public:
    MEDparamWindow(methodeditor* editor, const std::string& label);
    bool canClose(int flag, int option) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    std::string text() const;
    void setText(const std::string& text);
    methodeditor* liveEditor() const;
    methodeditor* editor = nullptr;
    uint32_t editorSerial = 0;
    bool closing = false;
};

// The window's text into the line text field (nothing for an empty text).
void MEDparamApply(MEDparamWindow& window);
// The line text field's text into the window, and its title from the command list.
void MEDparamRefresh(MEDparamWindow& window);
// Opens the window for the editor with the title and label (the line text field's label).
MEDparamWindow* MEDopenParamWindow(methodeditor& editor, const std::string& title, const std::string& label);
// Command 2224: opens the window, brings it forward with the command's name as its title, or
// closes it when it is the top window.
void MEDtoggleParamWindow(methodeditor& editor);
// The open parameter windows (front to back).
std::vector<MEDparamWindow*> MEDparamWindows();

// ---- the status line's description
void MEDshowMethodDescription(methodeditor& editor);
// The status line's edit (message 1025 with 99): false when editing is refused.
bool MEDmayEditDescription(methodeditor& editor);
// The status line asks to edit the description: as MEDmayEditDescription, and for a description
// too long to edit a warning (text 22277) until the developer ticks its box (setting 1110).
bool MEDaskEditDescription(methodeditor& editor);
// Stores an edited description of the current method: 0, or the class format's error.
int MEDsetMethodText(methodeditor& editor, const std::string& text);
// The description of a method row (empty when it has none).
std::string MEDmethodDescription(methodeditor& editor, int row);

// ---- the debugger
void MEDsetDebuggerPosition(methodeditor& editor, bool refresh, const DBGposition* position);
bool MEDisWindowVisible(const methodeditor& editor);

// ---- small services
// Opens the name chooser on the text; the chosen name is left in it.
void MEDchooseName(methodeditor& editor, std::string& text);
void MEDselectCommand(methodeditor& editor, int32_t command, int32_t external);
// After the editor was built: the line list shows its current line and, unless keepFocus, gets
// the focus.
void MEDinitialFocus(methodeditor& editor, bool keepFocus);
// The debugger menu's lines of a method editor: the lines of texts 4250 on, without the line of
// command 2404 for a class kind that has no objects.
void MEDdebugMenuLines(qmenuref menu, int classKind);
// The method groups offered in the toolbar's drop-down: the editor's group table as names.
void MEDrebuildGroupList(methodeditor& editor, std::vector<std::string>& out);
// The remote debugging editor's positions: seven 32-bit words each.
bool RDEsamePosition(const uint32_t a[7], const uint32_t b[7]);
