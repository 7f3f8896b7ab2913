// fields/smallfields: the small fields of windows and of the program's own dialogs: the button
// area (an invisible clickable rectangle that shows a press by inverting itself), the group box
// (a border with a caption around the fields inside it), the ruler, the static text, the stub and
// the icon field.
#pragma once

#include <cstdint>
#include <vector>
#include <string>

#include "calc/valueref.h"
#include "fields/container.h"
#include "fields/field.h"
#include "fields/textcalc.h"

// ---- button area
enum : uint8_t {
    BAREAtakesFocus = 0x01,
    BAREAfocusFrame = 0x02,
    BAREAnoFeedback = 0x08,
    BAREApressed = 0x10,
};
// How long a flashed press stays inverted, in ticks.
inline constexpr uint32_t BAREAflashTicks = 20;
// A class button area's command n arrives as the command 4999 + n.
inline constexpr int32_t BAREAcommandBase = 4999;

class fldbarea : public fldbasic {
public:
    explicit fldbarea(const FLDCREATE* record);
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    bool eraseBackground(os::Win, os::Dc*) override { return true; }
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    void setPressed(bool pressed, bool flash);
    bool isPressed() const { return areaFlags & BAREApressed; }
    // Runs a click (field event 5) on the area.
    void click(qpoint point, const qkey& key, uint32_t message);

    uint8_t areaFlags = 0;
    bool doubleClicked = false;
    int inversions = 0;  // how often the rectangle was inverted (a press shows, a release hides)
};

class fldbareacls : public fldbarea {
public:
    explicit fldbareacls(const FLDCREATE* record) : fldbarea(record) {}
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    // The area's state from the window's data-entry mode (0 not entering) and button-gate flag.
    void updateState(int entryMode, bool gate);
    void updateState() override
    {
        bool gate = false;
        int32_t mode = FLDwindowEntryMode(this, gate);
        if (!inDesign())
            updateState(mode, gate);
    }

    bool gated = false;
    bool activeNotEntering = false;
    bool activeEntering = false;
    int32_t command = 0;
};

// ---- group box
inline constexpr int GBOXfirstBorder = 1401, GBOXlastBorder = 1420;

class fldgbox : public fldcontainer {
public:
    explicit fldgbox(const FLDCREATE* record);
    void setDefaults() override;
    bool holdsFields() override { return true; }
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    // The border kind as a constant of 1401 to 1420; false (nothing changed) outside it.
    bool setBorderConstant(int constant);
    int borderConstant() const { return GBOXfirstBorder + borderKind; }
    // The caption's rectangle within a box of the rectangle (empty for an empty caption: the
    // border then has no gap).
    qrect captionRect(const qrect& box);
    // The caption: in design its calculation as text, otherwise the calculation's value.
    void refreshData(bool redraw) override;
    // The caption calculation, a text with calculations in square brackets read in the box's
    // context; false (nothing changed) when it does not read.
    bool setCaptionCalc(const std::string& text);

    int16_t borderKind = 6, storedBorderKind = 6;
    FLDtextCalc caption;  // the caption calculation, read in the box's context
};
// The group box's own properties: the caption calculation and the border kind.
enum : int { GBOXpropCaption = 444, GBOXpropBorder = 494 };
bool FLDgroupBoxAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);

// ---- ruler, static text, stub
// Thousandths of a centimetre to pixels at the screen resolution (pixels per inch).
int32_t RULERunitsToPixels(int32_t thousandths, int32_t pixelsPerInch);

class fldruler : public fldbasic {
public:
    fldruler(const FLDCREATE* record, int orientation);
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    // The tick positions of the scale in pixels, and which are major, for the current setting.
    void ticks(int32_t pixelsPerInch, int32_t length, std::vector<int32_t>& at, std::vector<bool>& major) const;

    int orientation = 2;  // 1 vertical, 2 horizontal
    bool drawnMetric = true;
    int scaleDraws = 0;  // how often the scale was drawn
};
// The measurement setting every ruler follows, and its change (notification 38 to every ruler).
bool RULERmetric();
void RULERsetMetric(bool metric);
inline constexpr int RULERnoteUnits = 38;

class fldstatic : public fldbasic {
public:
    explicit fldstatic(const FLDCREATE* record);
    void setDefaults() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    // Where the text is drawn in the client rectangle for the justification (0 left, 1 right, 2 centre).
    static int32_t textLeft(const qrect& client, int32_t textWidth, int justification);
    int justification = 0;
};

class fldstub : public fldbasic {
public:
    explicit fldstub(const FLDCREATE* record) : fldbasic(record) { windowFlags |= FLDwNoFocus | FLDwInactive; }
};
