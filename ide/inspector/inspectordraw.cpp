// ide/inspector/inspectordraw: the looks of the property grid's lines (see the header).
//
// Geometry of a line of height h at y: the name column runs from the left edge + 2 to the split
// position - 2, the value column from the split position + 1 to the right edge. Each line has a
// grid line along its bottom and one at the split position, and an edge on its left and top.
#include "ide/inspector/inspectordraw.h"

#include "os/font.h"

#include <algorithm>

#include "calc/constants.h"
#include "core/config.h"
#include "core/texts.h"
#include "ide/inspector/inspectorcell.h"
#include "ide/inspector/inspectortext.h"
#include "library/classref.h"
#include "os/dc.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "values/fldval.h"

namespace {

constexpr int textRuntimeOnly = 19600;
constexpr int textHidden = 19601;
constexpr int textHairline = 4036, textNoLine = 4035;
constexpr int propEvents = 956;
// The split line can be grabbed this many pixels to either side: with the split at 100,
// PRPgridMouse takes x from 98 to 102 as on it.
constexpr int32_t splitSlack = 2;
// Distances from the right edge of the value column, used by PRPdrawIconValue. The number starts 2
// pixels right of the first separator, and the 14 pixels between the separators stand for the drop
// area. The current line's cell uses the three widths below instead, so the two layouts have to be
// changed together if they are to look alike.
constexpr int32_t numberFromRight = 57, firstSeparator = 59, secondSeparator = 73;
// The icon field's number entry (its width at the field's right end) and its drop area.
constexpr int32_t iconNumberWidth = 40, iconDropFrom = 57, iconDropTo = 41;
constexpr uint32_t selectionColour = 0x8000000Du;  // the highlight behind selected text

// Copies by the stored length, not up to a terminating zero.
std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

std::string textOf(int n)
{
    str255 t;
    RESloadString(n, t);
    return plain(t);
}

// Icon ids and cursors count as swatch kinds although they have no box: PRProwValue then hands
// their number on, and PRPdrawValueSwatch passes them to PRPdrawIconValue.
bool isSwatchKind(int kind)
{
    return kind == PRPkindColour || kind == PRPkindPattern || kind == PRPkindLineStyle || kind == PRPkindIcon ||
           kind == PRPkindCursor;
}

// A font selected into a context for the length of a scope.
class selectedFont {
public:
    selectedFont(os::Dc& dc, const qfnt& font) : dc_(dc), font_(GDIcreateDcFont(&font, font.style, &dc))
    {
        old_ = dc_.selectObject(font_);
    }
    // The old font goes back first, because a GDI object must not be deleted while a context still
    // has it selected. A selectedFont therefore has to end before its context does.
    ~selectedFont()
    {
        dc_.selectObject(old_);
        GDIdeleteObject(font_);
    }
    // A copy would restore and delete the same font handle a second time.
    selectedFont(const selectedFont&) = delete;
    selectedFont& operator=(const selectedFont&) = delete;

private:
    os::Dc& dc_;
    os::Handle font_;
    os::Handle old_ = 0;
};

void drawLine(os::Dc& dc, uint32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    os::Handle pen = GDIcreatePenStyle(1, colour, 0);
    os::Handle old = dc.selectObject(pen);
    dc.moveTo(x1, y1);
    GDIlineTo(&dc, x2, y2);
    dc.selectObject(old);
    GDIdeleteObject(pen);
}

int32_t textWidth(os::Dc& dc, const std::string& s)
{
    // The count is a 16-bit parameter. Capping the length at 0xffff measures a longer text cut
    // off, where a bare cast would wrap and turn 65536 characters into 0.
    return GDItextWidthDC(&dc, s.data(), uint16_t(std::min<std::size_t>(s.size(), 0xffff)));
}

// Text vertically centred in a rectangle, clipped to it.
void drawTextIn(os::Dc& dc, const std::string& s, int32_t x, const os::Rect& r, uint32_t colour, bool centred = false)
{
    if (s.empty() || r.empty())
        return;
    // The clip, text colour and background mode set below are undone by restoreState, so callers
    // that read dc.textColor() after a call here still find their own colour.
    const int saved = dc.saveState();
    dc.intersectClip(r);
    os::TextMetrics m;
    // Without metrics the height of the rectangle stands in, which puts the text at its top.
    const int32_t height = dc.textMetrics(m) ? m.height : r.height();
    GDIsetTextColor(&dc, colour);
    // The background stays transparent, so text drawn over the selection highlight or a filled
    // button area doesn't wipe it out.
    dc.setBkMode(1);
    // In a rectangle 16 high, a text 13 high starts 1 pixel down (3 / 2). A text taller than the
    // rectangle starts above it and is clipped at both ends.
    const int32_t y = r.top + (r.height() - height) / 2;
    const int32_t at = centred ? r.left + (r.width() - textWidth(dc, s)) / 2 : x;
    GDIdrawText(&dc, at, y, s.data(), uint16_t(std::min<std::size_t>(s.size(), 0xffff)), 0);
    dc.restoreState(saved);
}

// The sunken border of a swatch box.
void sunken(os::Dc& dc, const os::Rect& box)
{
    // Left and top edges take one colour, right and bottom the other, which is what makes the box
    // look pressed in. The lines lie on the outermost pixels inside the box.
    drawLine(dc, 0x80000010u, box.left, box.bottom - 1, box.left, box.top);
    drawLine(dc, 0x80000010u, box.left, box.top, box.right - 1, box.top);
    drawLine(dc, 0x80000014u, box.right - 1, box.top, box.right - 1, box.bottom - 1);
    drawLine(dc, 0x80000014u, box.right - 1, box.bottom - 1, box.left, box.bottom - 1);
}

// The small triangle of a drop button or drop area, pointing down.
void downArrow(os::Dc& dc, const os::Rect& box)
{
    const int32_t cx = box.left + box.width() / 2, cy = box.top + box.height() / 2;
    for (int i = 0; i < 3; ++i)
        drawLine(dc, PRPcolourBlack, cx - 2 + i, cy - 1 + i, cx + 2 - i, cy - 1 + i);
}

// The icon field's number entry at its right end and the drop area left of it.
void iconAreas(const os::Rect& field, os::Rect& number, os::Rect& drop)
{
    // A field from 200 to 300 gives the number 260 to 300 and the drop area 243 to 259. In a
    // narrow field the left edges stop at the field's own: at 30 pixels wide the number takes the
    // whole field and the drop area is empty, which PRPiconPaint checks before drawing it.
    const int32_t right = field.right;
    number = os::Rect{std::max(field.left, right - iconNumberWidth), field.top, right, field.bottom};
    drop = os::Rect{std::max(field.left, right - iconDropFrom), field.top, std::max(field.left, right - iconDropTo),
                    field.bottom};
}

os::Rect swatchBox(const os::Rect& r)
{
    return os::Rect{r.left + 2, r.top + 2, r.left + 2 + PRPswatchWidth, r.bottom - 2};
}

// Property 956 of a design object derived from its kind's root shows its value as it is.
bool eventsShownPlain(const PRPgrid& grid, int id)
{
    // The test for no entries has to come before front(), which is undefined on an empty list.
    // Only the first inspected object decides, even when several are shown.
    if (id != propEvents || grid.runtime || grid.entries.empty() || !grid.entries.front().item)
        return false;
    CLASSREF cls;
    return PRPfindClass(grid.entries.front(), cls) && CLASSREF::isDerivedFromKindRoot(cls);
}

}  // namespace

// The 2 extra pixels leave room for the lines drawn along the edges of the row.
int32_t PRPlineHeight(const qfnt& font) { return GDIfontPart(&font, font.style, eGDIfontLineHeight) + 2; }

os::Rect PRPlineRect(int line, int32_t width, int32_t lineHeight, int32_t top)
{
    const int32_t y = top + (line - 1) * lineHeight;
    return os::Rect{0, y, width, y + lineHeight};
}

// Works out what a row shows and, through state, how its name is coloured. The tests run from the
// strongest reason not to show the value down to plain text, and their order decides the result
// when several apply. PRPdrawLine and PRPcellPaint call it for the state alone, the other painters
// for the value.
PRPshownValue PRProwValue(PRPgrid& grid, const PRProw& row, bool current, PRProwState& state)
{
    state = PRProwState{};
    PRPshownValue out;
    const PRPinfo info = grid.info(row.id);
    state.method = info.has(PRPattrMethodName) ? 1 : 0;
    fldvalbuf value;
    bool read = false;
    // A runtime property in the design view is not read at all: value stays empty and read stays
    // false, which the branches below rely on.
    if (info.has(PRPattrRuntime) && grid.objectClass == PRPclassDesign && grid.showRuntime && !grid.runtime) {
        state.assignable = 0;
        state.runtimeOnly = 1;
    } else if (info.has(PRPattrHiddenValue)) {
        state.assignable = 0;
        state.hidden = 1;
    } else if (info.valueKind == PRPkindMethod) {
        state.assignable = 0;
        state.inherited = 0;
    } else {
        // The state goes along to PRPgetValue; assignable and valueKind are used from it further
        // down, so this call has to come before those tests.
        state.askKind = current || info.valueKind == PRPkindCalculation ? 1 : 0;
        PRPgetValue(value, grid, row.id, row.owner, &state);
        read = true;
    }
    // Set before the early returns, so that a value that is differing, hidden or otherwise not
    // shown still reports whether it can be assigned.
    out.grey = state.assignable == 0;
    if (read && value.type() == PRPtypeDiffering) {
        out.nothing = true;
        return out;
    }
    // Tested ahead of the swatch kinds, so a hidden colour shows the text for hidden values and
    // not an empty cell.
    if (state.hidden) {
        out.text = textOf(textHidden);
        return out;
    }
    if (isSwatchKind(info.valueKind)) {
        // Hidden values have returned already and a method is no swatch kind, so an unread value
        // here is a runtime-only one. It shows nothing, since the runtime-only text comes after
        // this branch.
        if (!read) {
            out.nothing = true;
            return out;
        }
        out.swatch = info.valueKind;
        out.number = value.isEmpty() ? 0 : value.getLong();
        out.text = PRPvalueTextOf(row.id, info, value);
        if (out.swatch == PRPkindIcon || out.swatch == PRPkindCursor) {
            // For icons and cursors the text becomes the name of the size or kind constant alone,
            // and stays empty when there is none. The number is drawn in a column of its own.
            int constant = 0;
            int32_t number = 0;
            PRPiconValueParts(out.swatch, out.number, constant, number);
            str255 name;
            if (constant)
                CALCgetConstName(constant, name);
            out.text = plain(name);
        }
        return out;
    }
    if (state.runtimeOnly) {
        out.text = textOf(textRuntimeOnly);
        return out;
    }
    // Both have to agree: the property is declared as a calculation, and the value found is one
    // too.
    const bool ownCalculation = info.valueKind == PRPkindCalculation && state.valueKind == PRPkindCalculation;
    // An empty calculation of several objects shows nothing rather than "empty".
    if (ownCalculation && grid.entries.size() > 1 && value.isEmpty()) {
        out.nothing = true;
        return out;
    }
    if (info.has(PRPattrSetText) && eventsShownPlain(grid, row.id)) {
        PRPinfo asIs = info;
        // The attribute is cleared in a copy, so only this one formatting is affected and the
        // property's own description stays as it was.
        asIs.attributes = uint16_t(asIs.attributes & ~PRPattrSetText);
        out.text = PRPvalueTextOf(row.id, asIs, value, state.valueKind);
        return out;
    }
    out.text = PRPvalueTextOf(row.id, info, value, state.valueKind);
    return out;
}

// The first match wins. A current line that can be assigned but is inherited takes the inherited
// colour, not the current one; a current line that can't be assigned takes the fixed colour even
// if it is inherited.
uint32_t PRPnameColour(const PRProwState& state, bool current, bool designMode)
{
    int32_t v = 0;
    if (state.runtimeOnly && designMode)
        return uint32_t(CFGget(PRPsettingsColours, PRPsetColourRuntimeOnly, v, int32_t(0x80000020u)));
    if (current && !state.assignable)
        return uint32_t(CFGget(PRPsettingsColours, PRPsetColourCurrentFixed, v, 0x80));
    if (state.inherited)
        return uint32_t(CFGget(PRPsettingsColours, PRPsetColourInherited, v, int32_t(0x80000026u)));
    if (current)
        return uint32_t(CFGget(PRPsettingsColours, PRPsetColourCurrent, v, 0x800000));
    return PRPcolourBlack;
}

std::string PRProwName(const PRPgrid& grid, const PRProw& row) { return PRPdecorateName(row.id, grid.runtime); }

// The state has to come from PRProwValue for the same row and the same current flag, because the
// colour of the name depends on both.
void PRPdrawRowName(os::Dc& dc, const PRPgrid& grid, const PRProw& row, const PRProwState& state, bool current,
                    const os::Rect& r, const qfnt& font)
{
    selectedFont f(dc, font);
    // With a split of 100 the name may use 2 to 98. A split below 4 gives an empty column, and
    // drawTextIn then draws nothing.
    const os::Rect column{r.left + 2, r.top, std::max(r.left + 2, r.left + grid.split - 2), r.bottom};
    drawTextIn(dc, PRProwName(grid, row), column.left, column, PRPnameColour(state, current, !grid.runtime));
}

void PRPdrawRowValue(os::Dc& dc, PRPgrid& grid, const PRProw& row, bool current, const os::Rect& r, const qfnt& font)
{
    PRProwState state;
    const PRPshownValue shown = PRProwValue(grid, row, current, state);
    // Nothing is painted here, not even a background, so the caller must have filled the line
    // first, as PRPdrawLine does.
    if (shown.nothing)
        return;
    // The column starts right of the split line and stops above the bottom grid line, so a value
    // never paints over either.
    const os::Rect column{r.left + grid.split + 1, r.top, r.right, r.bottom - 1};
    if (shown.swatch) {
        // The swatch's text takes the colour the dc holds: the grid's text colour, grey for a
        // value that cannot be assigned (whatever a drawing before left there).
        GDIsetTextColor(&dc, shown.grey ? PRPcolourGreyText : PRPcolourBlack);
        PRPdrawValueSwatch(shown.swatch, dc, font, column, shown.number);
        return;
    }
    selectedFont f(dc, font);
    drawTextIn(dc, shown.text, column.left, column, shown.grey ? PRPcolourGreyText : PRPcolourBlack);
}

void PRPdrawLine(os::Dc& dc, PRPgrid& grid, int line, const os::Rect& r, const qfnt& font)
{
    // Filling comes before the row is looked up, so a line past the last row is left blank instead
    // of keeping old pixels.
    GDIfillColour(dc, r, PRPcolourWindow);
    const PRProw* row = PRPlineRow(grid, line);
    if (!row)
        return;
    const int32_t split = r.left + grid.split;
    drawLine(dc, PRPcolourGridLine, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    drawLine(dc, PRPcolourGridLine, split, r.top, split, r.bottom - 1);
    drawLine(dc, PRPcolourEdge, r.left, r.bottom - 1, r.left, r.top);
    drawLine(dc, PRPcolourEdge, r.left, r.top, split - 1, r.top);
    PRProwState state;
    // Only the state is wanted, for the name's colour. PRPdrawRowValue works the value out again
    // for itself, so a costly value costs twice here.
    const PRPshownValue shown = PRProwValue(grid, *row, false, state);
    (void)shown;
    PRPdrawRowName(dc, grid, *row, state, false, r, font);
    PRPdrawRowValue(dc, grid, *row, false, r, font);
}

bool PRPdrawValueSwatch(int kind, os::Dc& dc, const qfnt& font, const os::Rect& r, int32_t value)
{
    if (!isSwatchKind(kind))
        return false;
    if (kind == PRPkindIcon || kind == PRPkindCursor) {
        PRPdrawIconValue(dc, font, r, kind, value);
        return true;
    }
    // From here on the kind is a colour, a pattern or a line style, which is why the last branch
    // below needs no test.
    const os::Rect box = swatchBox(r);
    std::string text;
    if (kind == PRPkindColour) {
        PRPdrawColourSwatch(dc, box, value);
        text = PRPcolourText(value);
    } else if (kind == PRPkindPattern) {
        PRPdrawPatternSwatch(dc, box, value);
        text = PRPpatternText(value);
    } else {
        PRPdrawLineSwatch(dc, box, value);
        text = PRPlineText(value);
    }
    selectedFont f(dc, font);
    const os::Rect after{box.right + PRPswatchTextGap, r.top, r.right, r.bottom};
    // The colour is the one the caller set before the call. The swatch functions above must
    // therefore leave the text colour as they found it.
    drawTextIn(dc, text, after.left, after, dc.textColor());
    return true;
}

// Draws the box without its text. Icons and cursors give false, unlike in PRPdrawValueSwatch.
bool PRPdrawSwatchBox(int kind, os::Dc& dc, const os::Rect& box, int32_t value)
{
    switch (kind) {
    case PRPkindColour: PRPdrawColourSwatch(dc, box, value); return true;
    case PRPkindPattern: PRPdrawPatternSwatch(dc, box, value); return true;
    case PRPkindLineStyle: PRPdrawLineSwatch(dc, box, value); return true;
    default: return false;
    }
}

void PRPdrawColourSwatch(os::Dc& dc, const os::Rect& box, int32_t colour)
{
    sunken(dc, box);
    // For a box from 0 to 20 the border lies on pixels 0 and 19 and the inside runs from 2 to 18,
    // so a ring one pixel wide keeps the background.
    const os::Rect inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    // This value is a mark and not a colour: the inside gets two diagonals and is not filled, so
    // whatever the caller painted shows through.
    if (colour == PRPcolourCrossed) {
        drawLine(dc, PRPcolourBlack, inner.left, inner.top, inner.right - 1, inner.bottom - 1);
        drawLine(dc, PRPcolourBlack, inner.left, inner.bottom - 1, inner.right - 1, inner.top);
        return;
    }
    GDIfillColour(dc, inner, uint32_t(colour));
}

void PRPdrawPatternSwatch(os::Dc& dc, const os::Rect& box, int32_t pattern)
{
    sunken(dc, box);
    const os::Rect inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    // Pattern 15 has no brush of its own: pattern 1 with both diagonals.
    const bool crossed = pattern == 15;
    os::Handle brush = GDIcreateBrush(uint16_t(crossed ? 1 : std::clamp(pattern, 0, 15)));
    // GDI paints a monochrome brush in the context's text and background colours, so black and
    // white are set for the fill. Both are put back afterwards because PRPdrawValueSwatch reads
    // the text colour for the text beside the box.
    const uint32_t oldText = dc.setTextColor(0x000000), oldBack = dc.setBkColor(0xffffff);
    dc.fillRect(inner, brush);
    dc.setTextColor(oldText);
    dc.setBkColor(oldBack);
    GDIdeleteObject(brush);
    if (crossed) {
        drawLine(dc, PRPcolourBlack, inner.left, inner.top, inner.right - 1, inner.bottom - 1);
        drawLine(dc, PRPcolourBlack, inner.left, inner.bottom - 1, inner.right - 1, inner.top);
    }
}

void PRPdrawLineSwatch(os::Dc& dc, const os::Rect& box, int32_t line)
{
    sunken(dc, box);
    const os::Rect inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    GDIfillColour(dc, inner, 0xffffff);
    // The whole value is compared, not its low byte: 8 is shown as a text, while 0x0108 is drawn
    // as a line of width 8 and style 1.
    if (line == 8 || line == 16) {
        selectedFont f(dc, GDIsmallFont);
        drawTextIn(dc, textOf(line == 8 ? textHairline : textNoLine), inner.left, inner, PRPcolourBlack, true);
        return;
    }
    // The low byte is the width and the next byte the pen style: 0x0203 is width 3 in style 2. A
    // width of 0 is drawn as 1.
    const int32_t width = std::max(1, line & 0xff);
    os::Handle pen = GDIcreatePenStyle(width, PRPcolourBlack, uint16_t((line >> 8) & 0xff));
    os::Handle old = dc.selectObject(pen);
    const int32_t y = inner.top + inner.height() / 2;
    dc.moveTo(inner.left + 2, y);
    GDIlineTo(&dc, inner.right - 3, y);
    dc.selectObject(old);
    GDIdeleteObject(pen);
}

void PRPdrawIconValue(os::Dc& dc, const qfnt& font, const os::Rect& r, int kind, int32_t value)
{
    int constant = 0;
    int32_t number = 0;
    PRPiconValueParts(kind, value, constant, number);
    str255 name;
    if (constant)
        CALCgetConstName(constant, name);
    selectedFont f(dc, font);
    // Read once before drawing, so the name and the number share the colour the caller set.
    const uint32_t colour = dc.textColor();
    // The name ends at the first separator from the left: the strip between the two is the
    // sizes' or kinds' drop area.
    const os::Rect nameColumn{r.left + 2, r.top, std::max(r.left + 2, r.right - secondSeparator - 1), r.bottom};
    drawTextIn(dc, plain(name), nameColumn.left, nameColumn, colour);
    const os::Rect numberColumn{r.right - numberFromRight, r.top, r.right, r.bottom};
    drawTextIn(dc, std::to_string(number), numberColumn.left, numberColumn, colour);
    // In a cell of 75 pixels or less the separators are left out, since the second one would fall
    // at or beside the left edge.
    if (r.width() > secondSeparator + 2) {
        drawLine(dc, PRPcolourGridLine, r.right - firstSeparator, r.top, r.right - firstSeparator, r.bottom - 1);
        drawLine(dc, PRPcolourGridLine, r.right - secondSeparator, r.top, r.right - secondSeparator, r.bottom - 1);
    }
}

void PRPsystemColourName(strxxx& out, int32_t colour)
{
    // The result is emptied first, so a colour without the top bit, a plain one, gives an empty
    // name and not what out held before.
    out.set("", STRtagInternal);
    const std::string s = PRPcolourText(colour);
    if (uint32_t(colour) & 0x80000000u)
        out.set(s.data(), int(s.size()), STRtagInternal);
}

// A press near the split starts a drag, moves only follow it in drag.x, and the release alone
// changes grid.split. True means the event was used up here; redrawFrom stays -1 unless a release
// moved the split.
bool PRPgridMouse(PRPgrid& grid, PRPsplitDrag& drag, int message, int32_t x, int32_t y, int32_t width, int32_t height,
                  int& cursor, int32_t& redrawFrom)
{
    cursor = PRPcursorArrow;
    redrawFrom = -1;
    const bool near = x >= grid.split - splitSlack && x <= grid.split + splitSlack;
    switch (message) {
    case PRPmouseMove:
        if (!drag.capturing && x == drag.lastX && y == drag.lastY)
            return true;  // the same point again: nothing moved
        drag.lastX = x;
        drag.lastY = y;
        if (drag.capturing) {
            drag.x = std::clamp(x, drag.confine.left, drag.confine.right);
            cursor = PRPcursorSizeWE;
            return true;
        }
        cursor = near ? PRPcursorSizeWE : PRPcursorArrow;
        return near;
    case PRPmousePress:
        // The flag swallows a single press and is cleared by it, even if that press was on the
        // split.
        if (grid.ignoreNextClick) {
            grid.ignoreNextClick = false;
            return true;
        }
        if (!near)
            return false;
        drag.capturing = true;
        drag.x = grid.split;
        // A grid 300 wide lets the split go from 4 to 280. The max keeps the right bound from
        // falling below the left one in a tiny window, because std::clamp is undefined when its
        // bounds are reversed.
        drag.confine = os::Rect{4, 4, std::max(4, width - 20), std::max(4, height - 4)};
        cursor = PRPcursorSizeWE;
        return true;
    case PRPmouseRelease: {
        if (!drag.capturing)
            return false;
        drag.capturing = false;
        const int32_t to = std::clamp(x, drag.confine.left, drag.confine.right);
        // Has to be worked out before the split is overwritten: everything from the further left
        // of the two positions needs redrawing. A move from 100 to 140 gives 99, the extra pixel
        // taking in the area beside the old line.
        redrawFrom = std::min(grid.split, to) - 1;
        grid.split = to;
        cursor = PRPcursorSizeWE;
        return true;
    }
    default: return false;
    }
}

std::vector<int> PRPlinesToRedrawOnSize(const PRPgrid& grid, int first, int last)
{
    std::vector<int> out;
    // The range is cut to the lines that exist, so callers may pass a first line below 1 or a last
    // one beyond the end.
    for (int line = std::max(1, first); line <= last && line <= int(grid.lines.size()); ++line)
        if (const PRProw* row = PRPlineRow(grid, line); row && grid.info(row->id).has(PRPattrRedrawOnSize))
            out.push_back(line);
    return out;
}

os::Rect PRPdropButtonRect(const os::Rect& line)
{
    return os::Rect{line.right - PRPdropButtonWidth, line.top, line.right, line.bottom};
}

// The one place that says where the parts of the current line's cell are. With a split of 100, a
// line from 0 to 300 without a drop button has its field from 101 to 299, inside the frame
// PRPcellPaint draws.
PRPcellLayout PRPlayoutCell(const PRPcell& cell, const os::Rect& r)
{
    PRPcellLayout out;
    out.field = os::Rect{r.left + cell.grid.split + 1, r.top + 1, r.right - 1, r.bottom - 2};
    if (cell.placement.dropButton) {
        out.button = PRPdropButtonRect(os::Rect{r.left, r.top + 1, r.right - 1, r.bottom - 2});
        out.field.right = out.button.left - 2;
    }
    // Comes after the field was shortened for the drop button, so the icon parts line up with the
    // end of the field and not with the line's. For other editors both areas keep their initial
    // values.
    if (cell.placement.editor == PRPeditorIcon)
        iconAreas(out.field, out.iconNumber, out.iconDrop);
    return out;
}

void PRPcellPaint(os::Dc& dc, PRPcell& cell, const os::Rect& r, const qfnt& font)
{
    GDIfillColour(dc, r, PRPcolourWindow);
    const PRProw* row = PRPlineRow(cell.grid, cell.line);
    drawLine(dc, PRPcolourGridLine, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    drawLine(dc, PRPcolourGridLine, r.left, r.bottom - 1, r.left, r.top);
    drawLine(dc, PRPcolourBlack, r.left, r.top, r.right - 1, r.top);
    drawLine(dc, PRPcolourEdge, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    drawLine(dc, PRPcolourEdge, r.left + 1, r.bottom - 2, r.right - 2, r.bottom - 2);
    const int32_t split = r.left + cell.grid.split;
    drawLine(dc, PRPcolourGridLine, split, r.top, split, r.bottom - 1);
    if (!row)
        return;
    PRProwState state;
    // The returned value is dropped: the name needs the state, the entry shows its own text, and
    // the swatch and icon painters work the value out themselves.
    PRProwValue(cell.grid, *row, true, state);
    PRPdrawRowName(dc, cell.grid, *row, state, true, r, font);
    const PRPcellLayout layout = PRPlayoutCell(cell, r);
    if (cell.placement.dropButton) {
        const os::Rect& button = layout.button;
        GDIfillColour(dc, button, cell.mouseHeld ? 0x80000010u : 0x8000000Fu);
        sunken(dc, button);
        downArrow(dc, button);
    }
    switch (cell.placement.editor) {
    case PRPeditorSwatch: PRPswatchPaint(dc, cell, layout.field, font); return;
    case PRPeditorIcon: PRPiconPaint(dc, cell, layout.field, font); return;
    default: break;
    }
    // The entry's text, which is what the developer types into, with its caret or selection.
    selectedFont f(dc, font);
    const os::Rect& value = layout.field;
    const std::string& text = cell.entry.text;
    const auto size = int32_t(text.size());
    // The selection may run backwards or reach past a text that has become shorter. For "abc" with
    // a start of 5 and an end of 1 this gives 1 to 3.
    const int32_t from = std::clamp(std::min(cell.entry.selStart, cell.entry.selEnd), 0, size);
    const int32_t to = std::clamp(std::max(cell.entry.selStart, cell.entry.selEnd), 0, size);
    const uint32_t colour = cell.entry.grey ? PRPcolourGreyText : PRPcolourBlack;
    drawTextIn(dc, text, value.left, value, colour);
    // An entry that can't be typed into shows its text without caret or selection.
    if (cell.entry.grey || cell.placement.readOnly)
        return;
    // Measured in the font selected above, the one the text is drawn in; with another font the
    // caret would drift away from the characters.
    const int32_t x0 = value.left + textWidth(dc, text.substr(0, std::size_t(from)));
    if (from == to) {
        // The caret after the text before it.
        drawLine(dc, PRPcolourBlack, x0, value.top + 1, x0, value.bottom - 2);
        return;
    }
    const int32_t x1 = value.left + textWidth(dc, text.substr(0, std::size_t(to)));
    const os::Rect selected{x0, value.top + 1, std::min(x1, value.right), value.bottom - 1};
    GDIfillColour(dc, selected, selectionColour);
    const int saved = dc.saveState();
    dc.intersectClip(selected);
    // The whole text is drawn again from the same origin with the clip set to the highlight, so
    // the white characters fall exactly on the black ones. Drawing only the selected part could
    // shift them.
    drawTextIn(dc, text, value.left, value, 0xffffffu);
    dc.restoreState(saved);
}

void PRPswatchPaint(os::Dc& dc, PRPcell& cell, const os::Rect& field, const qfnt& font)
{
    drawLine(dc, PRPcolourGridLine, field.left, field.bottom - 1, field.right - 1, field.bottom - 1);
    const PRProw* row = PRPlineRow(cell.grid, cell.line);
    if (!row)
        return;
    PRProwState state;
    const PRPshownValue shown = PRProwValue(cell.grid, *row, true, state);
    if (shown.nothing || !shown.swatch)
        return;
    // PRPdrawValueSwatch takes its text colour from the context, so it is set for the call and
    // then put back for whatever is painted next.
    const uint32_t old = dc.textColor();
    GDIsetTextColor(&dc, shown.grey ? PRPcolourGreyText : PRPcolourBlack);
    PRPdrawValueSwatch(shown.swatch, dc, font, field, shown.number);
    dc.setTextColor(old);
}

void PRPiconPaint(os::Dc& dc, PRPcell& cell, const os::Rect& field, const qfnt& font)
{
    const PRProw* row = PRPlineRow(cell.grid, cell.line);
    if (!row)
        return;
    PRProwState state;
    const PRPshownValue shown = PRProwValue(cell.grid, *row, true, state);
    os::Rect numberArea, dropArea;
    iconAreas(field, numberArea, dropArea);
    const uint32_t colour = shown.grey ? PRPcolourGreyText : PRPcolourBlack;
    selectedFont f(dc, font);
    // For differing values only the name is left out. The drop area and the number entry are still
    // drawn, so a number can be seen while it is typed.
    if (!shown.nothing) {
        // The size or cursor kind's constant name, as the row's value worked it out.
        const os::Rect nameColumn{field.left + 2, field.top, std::max(field.left + 2, dropArea.left - 1),
                                  field.bottom};
        drawTextIn(dc, shown.text, nameColumn.left, nameColumn, colour);
    }
    // The drop area of the sizes or cursor kinds, and the number entry beside it.
    if (!dropArea.empty()) {
        sunken(dc, dropArea);
        downArrow(dc, dropArea);
    }
    const os::Rect& entry = numberArea;
    if (entry.empty())
        return;
    GDIfillColour(dc, entry, 0xffffffu);
    sunken(dc, entry);
    const os::Rect inside{entry.left + 3, entry.top, entry.right - 2, entry.bottom};
    // This is the cell's own entry text and not the number just read, so typing shows before it is
    // committed. The caret below appears only once something was typed.
    drawTextIn(dc, cell.icon.number.text, inside.left, inside, colour);
    if (cell.icon.number.changed) {
        const int32_t x = inside.left + textWidth(dc, cell.icon.number.text);
        drawLine(dc, PRPcolourBlack, x, inside.top + 2, x, inside.bottom - 3);
    }
}

bool PRPdragMayStart(const PRPgrid& grid, int line, int32_t x)
{
    // A drag starts only on the name of the line that is already current. With a split of 100 it
    // needs x below 95, which stays clear of the zone from 98 where a press grabs the split.
    return line >= 1 && line == grid.currentLine && PRPlineRow(grid, line) && x < grid.split - 5;
}

std::string PRPlineTextAt(const PRPgrid& grid, int line)
{
    // A line without a row gives an empty string, so callers need not check the line number first.
    const PRProw* row = PRPlineRow(grid, line);
    return row ? PRProwName(grid, *row) : std::string();
}
