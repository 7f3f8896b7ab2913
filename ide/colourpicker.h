// ide/colourpicker: the colour picker field (kind 1086; field type 32 of a window class), which
// lets the user choose a colour from a grid of 256 standard colours, a page of 256 custom colours,
// the 16 basic colour constants, 16 system colours, red, green and blue sliders, a brightness
// slider, or a magnifier over the screen. It is made of five small field classes: colour grids,
// a sample, sliders, the number boxes of the sliders and the magnifier.
//
// Colours are 32-bit: bit 31 clear is a literal 0x00BBGGRR; bit 31 set is symbolic (the basic
// colour constants 0x8000001E to 0x8000002D, system colours, 0x80000031 the default colour, which
// on the custom page means an empty cell).
//
// Modes: 1 palette (main grid on its standard page, basic and system grids), 2 mix (main grid
// and the three sliders), 3 brightness (main grid and slider 1 driving its intensity), 4
// magnifier (in place of the main grid, with the sliders), 5 custom (the main grid's custom
// page, basic and system grids). The tab mask has one bit a tab (bit 0 tab 1); 0 gives all five.
//
// Invariants: the sample holds the current colour; a grid's current cell, when marked, shows the
// colour being edited; the sliders show the sample's colour in modes 2 and 4.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fields/entry.h"
#include "fields/palette.h"

class fldcolorpicker;
class tqappfile;
class wrfmt;

inline constexpr int32_t CPKfieldKind = 1086;
inline constexpr int32_t CPKformatType = 32;
inline constexpr uint32_t CPKdefaultColour = 0x80000031u;
inline constexpr uint32_t CPKfirstBasicColour = 0x8000001Eu;
inline constexpr int CPKcells = 256;
inline constexpr int32_t CPKallTabs = 31;
// Notation: the tab mask, the mode method and the colour operations method.
enum : int { CPKpropTabs = 1118, CPKmethodMode = 1097, CPKmethodColour = 1096 };
// The special-cell flags of the main grid.
enum : uint16_t { CPKcellNoColour = 1, CPKcellSystemColours = 2, CPKcellKeepColour = 4 };
// The sample's label texts.
enum : int { CPKtxtClickToChoose = 21047, CPKtxtRgb = 21230 };
// The field event a chosen colour is told with when no popup takes it.
inline constexpr int32_t CPKevChosen = 5;

// One grid of colour cells: mode 1 the main grid (standard or custom page), 2 the basic colours,
// 3 the system colours.
class fldcolorgrid : public fldpalette {
public:
    fldcolorgrid(const FLDCREATE* record, fldcolorpicker* picker, int gridMode);
    void drawCell(uint32_t cell, os::Dc* dc) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void notifyOwner(uint32_t cell) override;

    // Entry i (0 to 255) of the shown page (or of the custom page when asked), every channel
    // scaled by intensity / 128.
    uint32_t storedColour(int index, bool customPage) const;
    // Cell n (from 1, row by row) for display or for use.
    uint32_t cellColour(int n, bool display) const;
    // The first entry of the shown page equal to the colour becomes current; false when absent.
    bool findColour(uint32_t colour);
    int cellIndex(uint32_t cell) const { return (PALrow(cell) - 1) * columns + PALcolumn(cell) - 1; }

    fldcolorpicker* picker = nullptr;
    int gridMode = 1;
    std::array<uint32_t, CPKcells> standard{};
    std::array<uint32_t, CPKcells> custom{};
    int page = 0;  // 0 standard, 1 custom
    uint16_t special = 0;
    int intensity = 128;
    bool marked = false;  // carries the selection mark
};

class fldcolorsample : public fldbasic {
public:
    fldcolorsample(const FLDCREATE* record, fldcolorpicker* picker);
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;
    // The colour the sample shows now.
    uint32_t shownColour() const;
    // Its label: the colour constant's name, or the red, green and blue values.
    std::string label() const;

    fldcolorpicker* picker = nullptr;
    uint32_t current = 0xFFFFFF, starting = 0xFFFFFF;
    uint32_t hoverCell = PALcell(1, 1);
    bool clickable = false;
};

class fldcolornumber;
class fldcolorslider : public fldbasic {
public:
    fldcolorslider(const FLDCREATE* record, fldcolorpicker* picker, int channel);
    void createWindow(FLDCREATE& record) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    // Clamped to 0 to 255, shown in the number box; a change moves the thumb and, with notify,
    // tells the picker.
    void setValue(int v, bool raiseEvent, bool notify);
    // The value the pointer's x stands for.
    int valueAt(int32_t x) const;

    fldcolorpicker* picker = nullptr;
    fldcolornumber* number = nullptr;
    int channel = 1;  // 1 red, 2 green, 3 blue
    int minimum = 0, maximum = 255, value = -1;
    qrect groove{}, thumb{};
    bool tracking = false;
};

class fldcolornumber : public flded {
public:
    fldcolornumber(const FLDCREATE* record, fldcolorslider* slider);
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    // The slider takes the number typed.
    void apply();
    fldcolorslider* slider = nullptr;
};

class fldcolormagnifier : public fldbasic {
public:
    fldcolormagnifier(const FLDCREATE* record, fldcolorpicker* picker);
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    fldcolorpicker* picker = nullptr;
    uint32_t picked = 0;
};

class fldcolorpicker : public fldbasic {
public:
    fldcolorpicker(const FLDCREATE* record, tqappfile* library);
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    bool callMethod(int id, fldval* params, int count, fldval& result) override;

    // The rectangle of tab i (1 to 5), below the main grid.
    qrect tabRect(int i) const;
    // Method 1096's operations: the result of operation op on cell index (-1: the current cell).
    bool colourOperation(int index, int op, fldval* params, int count, fldval& result);

    std::array<fldcolorgrid*, 3> grids{};  // main, basic, system
    fldcolorsample* sample = nullptr;
    std::array<fldcolorslider*, 3> sliders{};
    std::array<fldcolornumber*, 3> numbers{};
    fldcolormagnifier* magnifier = nullptr;
    fldcolorgrid* active = nullptr;
    int mode = 1;
    bool compact = false;
    int32_t tabMask = CPKallTabs;
    uint32_t editing = 0xFFFFFF;
    uint32_t chosen = 0xFFFFFF;
    bool systemRequest = false;
    bool inPopup = false;  // the colour popup's: a chosen colour is handed to the popup's edit
    tqappfile* library = nullptr;
    int heldTab = 0;
    bool built = false;
};

// Codes 1 to 5 choose a mode; 10 is mode 1 and 15 mode 5, both asking for system colours.
void CPKsetMode(fldcolorpicker& picker, int code);
// Shows the colour being edited in the grid that has it, switching modes when allowed.
void CPKselectColour(fldcolorpicker& picker, bool allowModeSwitch);
void CPKsliderChanged(fldcolorpicker& picker, fldcolorslider& slider, int value);
void CPKsyncSliders(fldcolorpicker& picker);
// The active grid's current cell chosen: kept as the picker's colour and told to its methods.
void CPKchoose(fldcolorpicker& picker, fldcolorgrid& grid);
// A chosen colour: handed to the popup's edit in a popup, else kept and told to the field's
// methods.
void CPKdeliver(fldcolorpicker& picker, uint32_t colour);
// The picker's size for its mode and compact flag (from its top-left corner).
qrect CPKnaturalSize(const fldcolorpicker& picker);
// The 16 basic colours and the 16 system colours the grids offer.
uint32_t CPKbasicColour(int n);
uint32_t CPKsystemColour(int n);

// A window class's colour picker field, and its properties written back.
fldbasic* CPKcreateFromFormat(wrfmt& format, FLDCREATE& record, fldbasic* container);
bool CPKstoreToFormat(fldbasic* field, wrfmt& format);
