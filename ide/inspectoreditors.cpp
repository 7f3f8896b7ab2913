// ide/inspectoreditors: the decisions of the inspector's value editors (see the header).
#include "ide/inspectoreditors.h"

#include <algorithm>
#include <memory>

#include "calc/constants.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "core/strings.h"
#include "core/memory.h"
#include "core/texts.h"
#include "ide/inspectorgrid.h"
#include "values/fldval.h"

namespace {

// This property has the constant kind but steps through plain numbers in PRPnextValue.
constexpr int propFont = 465;
// Limits the tokenized form of a calculation, not the length of the typed text.
constexpr int maxCalculationBytes = 32000;
constexpr int keepNumberKind = 127;
constexpr int maxShownLines = 10;

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

}  // namespace

// Picks the editor and drop button from the value kind, then decides separately whether typing is
// allowed. A boolean has a button yet is read-only; a colour gets a swatch, with a button only if
// popup or listName is set.
PRPplacement PRPplaceCellEditor(int id, const PRPinfo& info, bool assignable, bool listName, bool designMode,
                                int ownKind)
{
    (void)id;
    PRPplacement p;
    const int k = info.valueKind;
    const bool popup = (info.flags & PRPflagPopup) != 0;
    if (k == PRPkindBoolean || k == PRPkindConstant || k == PRPkindComponentConstant) {
        p.dropButton = true;
    } else if (k == PRPkindColour || k == PRPkindPattern || k == PRPkindLineStyle) {
        p.editor = PRPeditorSwatch;
        p.dropButton = popup || listName;
    } else if (k == PRPkindIcon || k == PRPkindCursor) {
        p.editor = PRPeditorIcon;
        p.dropButton = popup || listName;
    } else if (k == PRPkindCalculation) {
        // A calculation gets its button only in design mode and when the property's own kind is
        // calculation too; in that case the entry is also read-only.
        p.dropButton = designMode && ownKind == PRPkindCalculation;
    } else {
        p.dropButton = popup || listName;
    }
    p.readOnly = !assignable || k == PRPkindBoolean || k == PRPkindBitSet || k == PRPkindMethod ||
                 (k == PRPkindCalculation && ownKind == PRPkindCalculation) || info.has(PRPattrReadOnlyEntry) ||
                 listName;
    return p;
}

std::vector<PRPchoice> PRPfillConstantList(int firstText, int lastText)
{
    std::vector<PRPchoice> out;
    for (int n = firstText; n <= lastText; ++n) {
        str255 t;
        RESloadString(n, t);
        std::string s = plain(t);
        if (n == firstText) {
            // Only the first text of a range may carry a prefix ending in a tilde.
            // "Group~kFirst:1" becomes "kFirst" after this step and the cut at the colon.
            const std::size_t tilde = s.find('~');
            if (tilde != std::string::npos)
                s = s.substr(tilde + 1);
        }
        s = s.substr(0, s.find(':'));
        if (s.empty())
            continue;
        // The constant's number comes from the text number, 31005 giving constant 5, so a skipped
        // empty text does not shift the values after it.
        out.push_back({s, CALCconstValue(n - 31000)});
    }
    return out;
}

// Computes the value that follows current, with an empty value counted as 0. False means the kind
// cannot be stepped or no other value was found.
bool PRPnextValue(int id, const PRPinfo& info, fldval& current, fldval& next)
{
    const int32_t n = current.isEmpty() ? 0 : current.getLong();
    switch (info.valueKind) {
    case PRPkindBoolean: next.setLong(n ? 0 : 1); return true;
    case PRPkindColour:
        // A system colour (negative) steps to the next colour constant; an RGB value wraps at 255.
        next.setLong(n >= 0 && n + 1 > 255 ? 0 : n + 1);
        return true;
    case PRPkindPattern: next.setLong(n + 1 > 15 ? 0 : n + 1); return true;
    // Runs from 1 to 14 and back to 1, unlike the pattern above, which runs from 0 to 15.
    case PRPkindComponentConstant: next.setLong(n + 1 >= 15 ? 1 : n + 1); return true;
    case PRPkindConstant: {
        if (id == propFont) {
            next.setLong(n + 1 >= 15 ? 1 : n + 1);
            return true;
        }
        int first = 0, last = 0;
        int16_t found = 0;
        if (!PRPconstantRange(id, first, last) || !CALCfindConstByValue(first, last, n, found))
            return false;
        str255 name;
        // Tries each constant of the range once, wrapping at the end and passing over those
        // without a name. With range 10 to 13 and 12 current, the order is 13, 10, 11, 12. The
        // last is the current one itself, and reaching it returns false.
        for (int step = 1; step <= last - first + 1; ++step) {
            const int c = first + (found - first + step) % (last - first + 1);
            if (CALCgetConstName(c, name) > 0) {
                next.setLong(CALCconstValue(c));
                return c != found;
            }
        }
        return false;
    }
    default: return false;
    }
}

bool PRPcycleValue(PRPgrid& grid)
{
    const PRProw* row = PRPlineRow(grid, grid.currentLine);
    if (!row)
        return false;
    PRProwState state;
    fldvalbuf current, next;
    PRPgetValue(current, grid, row->id, row->owner, &state);
    // An inherited or unassignable value is not stepped, nor is one that differs between the
    // selected objects, as it has no single value to start from.
    if (state.inherited || !state.assignable || current.type() == PRPtypeDiffering)
        return false;
    if (!PRPnextValue(row->id, grid.info(row->id), current, next))
        return false;
    return PRPassignValue(next, grid, row->id, row->owner, true);
}

// Tokenizes the text only to learn whether it is valid; the tokens go into a local handle and are
// dropped on return. A syntax error comes back with its range in the text.
bool PRPcheckCalculation(const std::string& text, const RECREF& context, int kind, int& error, int32_t& errorStart,
                         int32_t& errorEnd)
{
    handle h;
    tokbuf out;
    out.h = &h;
    errorStart = errorEnd = 0;
    error = TOKtokenizeItem(context, kind, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                            errorStart, errorEnd, out);
    if (error == 0 && out.length() > maxCalculationBytes)
        error = PRPerrCalculationTooLong;
    return error == 0;
}

// Keeps the top four bits of old and takes the rest from typed: old 0x20000005 with 12 typed gives
// 0x2000000C.
int32_t PRPcommitIconNumber(int32_t old, int32_t typed)
{
    return int32_t((uint32_t(typed) & 0x0fffffffu) | (uint32_t(old) & 0xf0000000u));
}

int32_t PRPcommitIconKind(int valueKind, int32_t old, int32_t chosen)
{
    // The counterpart of PRPcommitIconNumber: old 0x20000005 with 0x10000000 chosen gives
    // 0x10000005, the number kept.
    if (valueKind == PRPkindIcon)
        return int32_t((uint32_t(old) & 0x0fffffffu) | (uint32_t(chosen) & 0xf0000000u));
    // For the other kinds chosen is a small number that goes into the top byte and clears the
    // rest, 3 giving 0x03000000. Only 127 leaves old as it is, provided its low 24 bits are not
    // zero.
    if (chosen == keepNumberKind && (uint32_t(old) & 0x00ffffffu) != 0)
        return old;
    return int32_t(uint32_t(chosen) << 24);
}

// Anchored at the entry's top right corner, growing left and down. Entry right 200 and top 40,
// width 150 and three lines of 16 give left 46, top 35, right 204, bottom 93. Line counts outside
// 1 to 10 are brought to the nearer limit.
PRPrect PRPexpandedLayout(const PRPrect& entry, int32_t width, int32_t lineHeight, int lines)
{
    const int n = std::clamp(lines, 1, maxShownLines);
    PRPrect r;
    r.left = entry.right - width - 4;
    r.top = entry.top - 5;
    r.right = entry.right + 4;
    r.bottom = entry.top + n * lineHeight + 5;
    return r;
}

bool PRPcommitCell(PRPgrid& grid, int line, const std::string& text, bool calculation, int calcKind, int& error,
                   int32_t& errorStart, int32_t& errorEnd)
{
    error = 0;
    errorStart = errorEnd = 0;
    const PRProw* row = PRPlineRow(grid, line);
    if (!row || grid.entries.empty())
        return false;
    // The check comes before the assignment, so a faulty calculation leaves the property unchanged
    // and its error range can be shown. The first entry's context serves for all selected objects.
    if (calculation && !PRPcheckCalculation(text, grid.entries.front().context, calcKind, error, errorStart, errorEnd))
        return false;
    str255 t;
    t.set(text.data(), int(text.size()), STRtagInternal);
    fldvalbuf value;
    value.setChar(t, 0);
    return PRPassignValue(value, grid, row->id, row->owner, true);
}

// Keeps two copies of the entry: text is edited, entry_ is what escape restores. The grid is held
// by reference and must outlive the editor.
PRPexpandedEditor::PRPexpandedEditor(PRPgrid& grid, int line, const std::string& entryText, bool calculation,
                                     int calcKind)
    : text(entryText), grid_(grid), line_(line), entry_(entryText), calculation_(calculation), kind_(calcKind)
{
}

bool PRPexpandedEditor::commit()
{
    if (!open)
        return false;
    // On failure the editor stays open with the typed text and the error, so the user can correct
    // it.
    if (!PRPcommitCell(grid_, line_, text, calculation_, kind_, error, errorStart, errorEnd))
        return false;
    entry_ = text;
    open = false;
    return true;
}

void PRPexpandedEditor::escape()
{
    text = entry_;
    open = false;
}
