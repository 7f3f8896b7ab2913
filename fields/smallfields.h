// fields/smallfields: the small fields of windows and of the program's own dialogs: the button
// area (an invisible clickable rectangle that shows a press by inverting itself), the group box
// (a border with a caption around the fields inside it), the ruler, the static text, the stub and
// the icon field.
#pragma once

#include <cstdint>
#include <vector>
#include <string>

#include "calc/valueref.h"
#include "fields/bobj.h"
#include "fields/container.h"
#include "fields/field.h"
#include "fields/textcalc.h"
#include "platform/wnd.h"

class libfile;
struct ICNentry;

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
    // Answers where its background objects are (message 1042, as a scroll box does).
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    // The border kind as a constant of 1401 to 1420; false (nothing changed) outside it.
    bool setBorderConstant(int constant);
    int borderConstant() const { return GBOXfirstBorder + borderKind; }
    // The kind the frame is drawn with (the stored kind stays): redrawn at once.
    void setBorderKind(os::Win win, int16_t kind);
    // The border the frame is drawn with: the window's, with the box's kind, a one-pixel line in
    // the usual colour when the window gives no pen, and edges of 2 when it gives none.
    void borderSpec(os::Win win, WNDborderStruct& out);
    // Between the box's outer rectangle and the area inside its frame: the caption band (or the
    // border, when thicker) at the top, the border's thickness elsewhere. Outward, the other way.
    void captionInset(os::Win win, qrect& r, bool outward);
    // The frame on the rectangle: the border, its top through the middle of the caption band, and
    // the caption in its gap. Inner only, the band is not left: the border runs along the top.
    void paintFrame(os::Win win, os::Dc* dc, const qrect& r, bool innerOnly);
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
    // The background objects inside the box, drawn over its border and caption, beneath its fields.
    BOBJarray backgroundObjects;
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
    // The capability question (design message 1037) is always answered yes.
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaultStyle() override;
    bool eraseBackground(os::Win, os::Dc*) override { return true; }
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    // The tick positions of the scale in pixels, and which are major, for the current setting.
    void ticks(int32_t pixelsPerInch, int32_t length, std::vector<int32_t>& at, std::vector<bool>& major) const;
    // Draws the scale onto the device with its start at the offset along the ruler, filling the
    // ruler's face first and labelling the major ticks 0, 1, 2 ...
    void drawScale(os::Dc* dc, const qrect& client, int32_t offset);
    // Where the scale starts along the ruler: for a ruler that stands fixed at its window's edge
    // (a component of the window, as a design window's rulers are), the measured window's scroll
    // position times its scroll unit, taken back; 0 for one among the window's fields, which
    // scrolls with them, and for a ruler with no window to measure.
    int32_t scaleOffset();
    // The position line: with store, takes the rectangle in screen coordinates (its left -1
    // clears the line) and invalidates the strips the old and new lines stand on; without, draws
    // the stored line inverted onto the device (the ruler's own when none is given), clipped to
    // the client area, at both edges when they differ.
    void trackPosition(const qrect& r, bool store, os::Dc* dc);

    int orientation = 2;  // 1 vertical, 2 horizontal
    int16_t scaleLength = 2000, scaleThickness = 20;
    qrect trackRect{-1, 0, -1, 0};  // the position line's rectangle on the screen
    qrect trackLine{-1, 0, -1, 0};  // the same in the ruler's client coordinates
    bool drawn = false;
    bool drawnMetric = true;
    bool fixedAtEdge = false;  // made as a component of its window
    int scaleDraws = 0;  // how often the scale was drawn for a change of setting
    int trackDraws = 0;  // how often the position line was drawn
};
// Tick lengths for a ruler of the thickness: major, minor, and the half inch.
struct RULERtickLengths {
    int32_t major, minor, halfInch;
};
RULERtickLengths RULERtickLengthsFor(int32_t thickness);
// The measurement setting every ruler follows, and its change (notification 38 to every ruler).
bool RULERmetric();
void RULERsetMetric(bool metric);
inline constexpr int RULERnoteUnits = 38;

class fldstatic : public fldbasic {
public:
    explicit fldstatic(const FLDCREATE* record);
    void setDefaults() override;
    void setDefaultStyle() override;
    // Drawn at the left, the right or the centre of the client area by the text spec's
    // justification (0 left, 1 right, 2 centre).
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    // Its text (444), read and set as it stands.
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    // Where the text is drawn in the client rectangle for the justification (0 left, 1 right, 2 centre).
    static int32_t textLeft(const qrect& client, int32_t textWidth, int justification);
};
enum : int { STATICpropText = 444 };

class fldstub : public fldbasic {
public:
    explicit fldstub(const FLDCREATE* record) : fldbasic(record) { windowFlags |= FLDwNoFocus | FLDwInactive; }
    void setDefaultStyle() override;
};

// The icon field: a stub that shows one icon at the size its id asks for, centred.
class fldicon : public fldstub {
public:
    fldicon(uint32_t iconId, const FLDCREATE* record, libfile* library);
    ~fldicon() override;
    fldicon(const fldicon&) = delete;
    fldicon& operator=(const fldicon&) = delete;
    void setDefaults() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    // Its icon id (250): read, and set to another icon, which shows at once.
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    // Shows another icon, taken from the library the field was made with.
    void setIcon(uint32_t id);

    uint32_t iconId = 0;
    ICNentry* icon = nullptr;  // held from the icon cache while the field lives
    int32_t iconState = 0;
    libfile* library = nullptr;
};
enum : int { ICONFLDpropIconId = 250 };
