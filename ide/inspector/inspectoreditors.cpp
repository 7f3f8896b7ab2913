// ide/inspector/inspectoreditors: the decisions of the inspector's value editors (see the header).
#include "ide/inspector/inspectoreditors.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "calc/constants.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "core/strings.h"
#include "core/memory.h"
#include "core/texts.h"
#include "ide/inspector/inspectorcell.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/popups/popupeditors.h"
#include "library/qspec.h"
#include "values/fldval.h"

namespace {

constexpr int propFont = 465;
constexpr int propFontName1 = 674, propFontName2 = 675;
constexpr int propEmptyName = 887;
constexpr int textEmptyName = 19504;
constexpr int maxCalculationBytes = 32000;
constexpr int keepNumberKind = 127;
constexpr int maxShownLines = 10;

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

// The choice after the current value's among the object's list of values (or the range).
bool nextListed(PRPgrid& grid, const PRProw& row, const PRPinfo& info, fldval& current, fldval& next)
{
    std::vector<PRPchoice> choices;
    bool objectAnswer = false;
    if (!PRPobjectValueList(grid, row, choices, objectAnswer)) {
        if (objectAnswer)
            return false;
        choices = PRPfillRangeList(row.id);
    }
    if (choices.empty())
        return false;
    str255 emptyName;
    RESloadString(textEmptyName, emptyName);
    const std::string emptyText = plain(emptyName);
    const bool byText = !info.has(PRPattrIntegerChoices) && current.type() == fftChar;
    std::string text;
    if (byText) {
        str255 t;
        current.getChar(t);
        text = plain(t);
        if (row.id == propEmptyName && text.empty())
            text = emptyText;
    }
    const int32_t n = current.isEmpty() ? 0 : current.getLong();
    std::size_t at = choices.size();
    for (std::size_t i = 0; i < choices.size() && at == choices.size(); ++i)
        if (byText ? choices[i].text == text : choices[i].datum == n)
            at = i;
    if (at == choices.size())
        return false;  // not among the choices: it stays
    const PRPchoice& to = choices[(at + 1) % choices.size()];
    if (byText) {
        std::string t = to.text;
        if (row.id == propEmptyName && t == emptyText)
            t.clear();
        str255 s;
        s.set(t.data(), int(t.size()), STRtagInternal);
        next.setChar(s, 0);
    } else
        PRPsetChoiceValue(next, row.id, to.datum);
    return true;
}

}  // namespace

PRPplacement PRPplaceCellEditor(int id, const PRPinfo& info, bool assignable, bool listName, bool designMode,
                                int ownKind)
{
    PRPplacement p;
    const int k = info.valueKind;
    // A property with a popup editor of its own has a drop button that opens it.
    const bool popup = (info.flags & PRPflagPopup) != 0 || POPfactoryOf(id) != nullptr;
    if (k == PRPkindBoolean || k == PRPkindConstant || k == PRPkindComponentConstant) {
        p.dropButton = true;
    } else if (k == PRPkindColour || k == PRPkindPattern || k == PRPkindLineStyle) {
        p.editor = PRPeditorSwatch;
        p.dropButton = popup || listName;
    } else if (k == PRPkindIcon || k == PRPkindCursor) {
        p.editor = PRPeditorIcon;
        p.dropButton = popup || listName;
    } else if (k == PRPkindCalculation) {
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
            const std::size_t tilde = s.find('~');
            if (tilde != std::string::npos)
                s = s.substr(tilde + 1);
        }
        s = s.substr(0, s.find(':'));
        if (s.empty())
            continue;
        out.push_back({s, CALCconstValue(n - 31000)});
    }
    return out;
}

bool PRPisFontNameProperty(int id) { return id == propFontName1 || id == propFontName2; }

std::vector<PRPchoice> PRPinstalledFonts()
{
    std::vector<PRPchoice> out;
    for (const auto& [name, type] : FONTLIST::installed(false))
        out.push_back(PRPchoice{name, type});
    return out;
}

namespace {

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A font name steps to the next installed font, the last to the first; one not installed stays.
bool nextFont(fldval& current, fldval& next)
{
    str255 t;
    current.getChar(t);
    const std::string name(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    const std::vector<PRPchoice> fonts = PRPinstalledFonts();
    for (size_t i = 0; i < fonts.size(); ++i)
        if (sameName(fonts[i].text, name)) {
            const std::string& after = fonts[(i + 1) % fonts.size()].text;
            str255 n;
            n.set(after.data(), int(std::min<size_t>(after.size(), 255)), STRtagInternal);
            next.setChar(n, 0);
            return true;
        }
    return false;
}

}  // namespace

bool PRPnextValue(int id, const PRPinfo& info, fldval& current, fldval& next)
{
    if (PRPisFontNameProperty(id))
        return nextFont(current, next);
    const int32_t n = current.isEmpty() ? 0 : current.getLong();
    switch (info.valueKind) {
    case PRPkindBoolean: next.setLong(n ? 0 : 1); return true;
    case PRPkindColour:
        // A system colour (negative) steps to the next colour constant; an RGB value wraps at 255.
        next.setLong(n >= 0 && n + 1 > 255 ? 0 : n + 1);
        return true;
    case PRPkindPattern: next.setLong(n + 1 > 15 ? 0 : n + 1); return true;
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
    if (state.inherited || !state.assignable || current.type() == PRPtypeDiffering)
        return false;
    const PRPinfo info = grid.info(row->id);
    const bool listed = (info.valueKind == PRPkindConstant || info.valueKind == PRPkindComponentConstant) &&
                        (row->id < 0 || info.has(PRPattrObjectList)) && row->id != propFont;
    if (listed ? !nextListed(grid, *row, info, current, next) : !PRPnextValue(row->id, info, current, next))
        return false;
    if (listed || info.valueKind != PRPkindConstant) {
        if (info.valueKind == PRPkindConstant && next.type() != fftChar)
            PRPsetChoiceValue(next, row->id, next.getLong());
        return PRPassignValue(next, grid, row->id, row->owner, true);
    }
    // A constant of the range that the object takes as another (a button's face styles 2 and 3
    // read back as style 1) left the value where it was, and the next step would find the same
    // constant again: the step goes on to the constant after it, once round the range at most.
    const int32_t was = current.isEmpty() ? 0 : current.getLong();
    int first = 0, last = 0;
    const int tries = PRPconstantRange(row->id, first, last) ? last - first + 1 : 1;
    for (int step = 0; step < tries; ++step) {
        fldvalbuf value;
        value.setLong(next.getLong());
        PRPsetChoiceValue(value, row->id, value.getLong());
        if (!PRPassignValue(value, grid, row->id, row->owner, true))
            return false;
        fldvalbuf now;
        PRPgetValue(now, grid, row->id, row->owner, nullptr);
        const int32_t read = now.isEmpty() ? 0 : now.getLong();
        fldvalbuf from;
        from.setLong(next.getLong());
        if (read != was || !PRPnextValue(row->id, info, from, next) || next.getLong() == was)
            return true;
    }
    return true;
}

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

int32_t PRPcommitIconNumber(int32_t old, int32_t typed)
{
    return int32_t((uint32_t(typed) & 0x0fffffffu) | (uint32_t(old) & 0xf0000000u));
}

int32_t PRPcommitIconKind(int valueKind, int32_t old, int32_t chosen)
{
    if (valueKind == PRPkindIcon)
        return int32_t((uint32_t(old) & 0x0fffffffu) | (uint32_t(chosen) & 0xf0000000u));
    if (chosen == keepNumberKind && (uint32_t(old) & 0x00ffffffu) != 0)
        return old;
    return int32_t(uint32_t(chosen) << 24);
}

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
    if (calculation && !PRPcheckCalculation(text, grid.entries.front().context, calcKind, error, errorStart, errorEnd))
        return false;
    str255 t;
    t.set(text.data(), int(text.size()), STRtagInternal);
    fldvalbuf value;
    value.setChar(t, 0);
    return PRPassignValue(value, grid, row->id, row->owner, true);
}

PRPexpandedWindow::PRPexpandedWindow(PRPgrid& grid, int line, const std::string& entryText, bool calculation,
                                     int calcKind)
    : text(entryText), grid_(grid), line_(line), entry_(entryText), kind_(calcKind)
{
    if (calculation)
        PRPexpandedSetCalculation(*this, grid.entries.empty() ? RECREF{} : grid.entries.front().context, calcKind);
}

void PRPexpandedSetCalculation(PRPexpandedWindow& w, const RECREF& context, int kind)
{
    w.calculation_ = true;
    w.context_ = context;
    w.kind_ = kind;
}

bool PRPexpandedCheck(PRPexpandedWindow& w)
{
    w.error = 0;
    w.errorStart = w.errorEnd = 0;
    if (!w.calculation_)
        return true;
    if (PRPcheckCalculation(w.text, w.context_, w.kind_, w.error, w.errorStart, w.errorEnd))
        return true;
    w.selStart = w.errorStart;
    w.selEnd = w.errorEnd;
    return false;
}

bool PRPexpandedCommit(PRPexpandedWindow& w)
{
    if (!w.open)
        return false;
    if (!PRPexpandedCheck(w))
        return false;
    if (!PRPcommitCell(w.grid_, w.line_, w.text, false, w.kind_, w.error, w.errorStart, w.errorEnd))
        return false;
    w.entry_ = w.text;
    w.open = false;
    w.grid_.ignoreNextClick = false;
    return true;
}

void PRPexpandedWindow::escape()
{
    text = entry_;
    open = false;
    grid_.ignoreNextClick = false;
}

void PRPexpandedKey(PRPexpandedWindow& w, const PRPkey& k, int32_t lineHeight,
                    const std::function<int32_t(const std::string&)>& measure)
{
    if (!w.open)
        return;
    if (k.vchar == PRPvReturn || k.vchar == PRPvEnter) {
        PRPexpandedCommit(w);
        return;
    }
    if (k.vchar == PRPvEscape) {
        w.escape();
        return;
    }
    const auto size = int32_t(w.text.size());
    int32_t from = std::clamp(std::min(w.selStart, w.selEnd), 0, size);
    int32_t to = std::clamp(std::max(w.selStart, w.selEnd), 0, size);
    if (k.ch && !k.alt && !k.ctrl) {
        w.text.replace(std::size_t(from), std::size_t(to - from), 1, k.ch);
        w.selStart = w.selEnd = from + 1;
    } else if (k.vchar == PRPvBackspace || k.vchar == PRPvDelete) {
        if (from == to && k.vchar == PRPvBackspace && from > 0)
            --from;
        else if (from == to && k.vchar == PRPvDelete && to < size)
            ++to;
        w.text.erase(std::size_t(from), std::size_t(to - from));
        w.selStart = w.selEnd = from;
    }
    w.layout(lineHeight, measure);
}

void PRPexpandedWindow::layout(int32_t lineHeight, const std::function<int32_t(const std::string&)>& measure)
{
    if (width <= 0)
        width = entry.right - entry.left + 1;
    lines = measure && measure(text) >= width ? std::min(PRPwrappedLines(text, width, measure), maxShownLines) : 1;
    rect = PRPexpandedLayout(entry, width, lineHeight, lines);
}

bool PRPexpandedFieldEvent(PRPexpandedWindow& w, int code, bool fromPopupWindow)
{
    if (!w.open)
        return true;
    // A click into a pop-up window closes nothing: the grid lets the click that follows go.
    if ((code == PRPeventPopupClick || code == PRPeventClose) && fromPopupWindow) {
        w.grid_.ignoreNextClick = true;
        return true;
    }
    if (!w.commitOnLeave || PRPexpandedCommit(w))
        return true;
    return false;
}

bool PRPexpandedWindowEvent(PRPexpandedWindow& w, int code, bool fromPopupWindow)
{
    if (code == PRPeventLeave || code == PRPeventBroadcast || (code == PRPeventClose && !fromPopupWindow))
        return PRPexpandedFieldEvent(w, code, fromPopupWindow);
    return true;
}

int PRPwrappedLines(const std::string& text, int32_t width, const std::function<int32_t(const std::string&)>& measure)
{
    if (!measure || width <= 0)
        return 1;
    int lines = 1;
    std::string current;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        const std::string tried = current.empty() ? word : current + " " + word;
        if (!current.empty() && measure(tried) > width) {
            ++lines;
            current = word;
        } else
            current = tried;
        at = end + 1;
    }
    return lines;
}
