// ide/methodeditor/medfont: the five fonts of the method editor and the debugger's windows (a font name and a
// point size each, in group 5 of the settings store), how they are read with the system's default
// font standing in for an absent setting, how they are applied to fields, and the font dialog
// (window 231) of the editor's command 2262.
//
// Nothing is stored until the dialog is confirmed; a field whose font already is the chosen one
// is left alone (not even resized).
#pragma once

#include <cstdint>
#include <string>

#include "fields/field.h"
#include "windows/dialogfields.h"

class methodeditor;

inline constexpr int32_t MEDfontDialogId = 231;
inline constexpr uint32_t MEDfontDialogTemplate = 231;
inline constexpr int MEDfontGroup = 5;
inline constexpr int MEDfontCount = 5;
inline constexpr int MEDfontResetButton = 120;
// The keys and dialog fields of the five fonts (1: method list, 2: line list and the debugger's
// lists, 3: command list, 4: the command pane, the variable panes and the parameter window,
// 5: the value viewer).
struct MEDfontKeys {
    int nameKey, sizeKey, nameField, sizeField, sampleField;
};
inline constexpr MEDfontKeys MEDfontTable[MEDfontCount] = {
    {1105, 1024, 100, 101, 904}, {1106, 1025, 102, 103, 905}, {1104, 1023, 104, 105, 906},
    {1107, 1103, 106, 107, 907}, {1115, 1116, 108, 109, 908}};
// The sample field of a dialog name or size field (0 for any other field).
int MEDsampleFieldOf(int field);

// Reads a font; a size of 0, an empty name or the defaults flag give the default font's.
void MEDreadFontSetting(int nameKey, int sizeKey, std::string& name, int16_t& size, bool defaults);
// Reads font n (1 to 5).
void MEDreadFont(int n, std::string& name, int16_t& size, bool defaults);
void MEDsaveFontSetting(int nameKey, int sizeKey, const std::string& name, int16_t size);
// The text specification of a field with the font and size put in.
FLDtextSpec MEDfontSpec(const fldbasic* field, const std::string& name, int16_t size);
// Sets the font on a field of the window when it differs: true when it was set.
bool MEDapplyFont(fldbasic* window, int field, const std::string& name, int16_t size, bool resize);
// Sets the text specification; with resize the field's height follows the font (its line
// height, its border and 2, at least the window's minimum), its left, top and width kept.
void MEDsetFieldFont(fldbasic* window, fldbasic* field, const FLDtextSpec& spec, bool resize);
// Field n and its label n + 900 within the width of field 51: the label as wide as its text plus
// 3, the field 4 to its right up to 3 before field 51's right edge.
void MEDlayoutLabelledField(fldbasic* window, int field);
// A label whose text is wider than its place pushes its field's left edge right; the field's
// right edge stays (buttons follow it).
void MEDfitLabel(fldbasic* window, int field);
// Lays out fields 6 and 7 of the editor's pane beside their labels (when the window has them).
void MEDlayoutPaneFields(methodeditor& editor);
// Applies fonts 1 to 4 to the editor's fields.
void MEDapplyEditorFonts(methodeditor& editor);

// The font dialog: modal, for one editor.
class MEDfontDialog : public fldDialogWindow {
public:
    explicit MEDfontDialog(methodeditor* editor);
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Loads font n (0 to 4) into its fields (and its sample).
    void loadFont(int n, bool defaults);
    // The pair a font's fields hold (the default font's name or size for an empty one).
    void readPair(int n, std::string& name, int16_t& size);
    // Field events of the dialog itself: 24 saves and closes, 23 and 25 close.
    void ownEvent(int code);
    // A click or change on a dialog field.
    void fieldChanged(int field);
    methodeditor* editor = nullptr;
    uint32_t editorSerial = 0;
};
MEDfontDialog* MEDopenFontDialog(methodeditor& editor);
