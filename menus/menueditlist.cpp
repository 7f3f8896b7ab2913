// The menu editor's line list: the lines of the selected menu, typed into, inserted, deleted and
// given shortcuts, each change made in the menu class at once.
#include <algorithm>
#include <cctype>
#include <memory>

#include "core/keys.h"
#include "core/ticks.h"
#include "fields/drag.h"
#include "fields/tree.h"
#include "menus/menu.h"
#include "menus/menuclass.h"
#include "menus/menueditfields.h"
#include "menus/menunums.h"
#include "menus/ownerdraw.h"
#include "notation/services.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "windows/messageboxes.h"

namespace {

// Reading and writing go through short-lived menufmt objects: a row is read from the class it
// comes from, which may be a superclass, while changes are written to the selected class alone.
// Rows are numbered as the merged menu shows them, so the bar translates between list rows and
// class lines, and its mapping must be refreshed after lines are added, removed or moved. A change
// releases its format, refreshes rows and layout as needed, and then tells the top parent.
// Keyboard typing collects in typing_, with fresh_ telling an untouched line from one typed empty,
// and editLine_ names the row under the in-place editor.
constexpr uint32_t faceColour = GDIcolourNumber(4), currentColour = GDIcolourNumber(56),
                   currentTextColour = GDIcolourNumber(14), shadeColour = GDIcolourNumber(54),
                   greyColour = GDIcolourNumber(17), edgeColour = GDIcolourNumber(52);
// Labels start one pixel past the icon column; shortcut texts end rightInset pixels short of the
// row's right edge.
constexpr int32_t textLeft = MNUEDiconColumn + 1, rightInset = 23;
// A function key of the stored keys: F1 to F16.
constexpr uint8_t lastFunctionKey = 16;
// The key lies inside the range giveShortcut accepts, so keyEvent has to test for it before
// offering the key as a shortcut.
constexpr uint8_t methodsKey = 8;  // F8

// Gives null both for a class that does not exist and for one whose format reports an error, so
// callers need a single test. The caller owns the format and should let it go before other code
// opens the class again.
std::unique_ptr<menufmt> formatOf(const CLASSREF& cls)
{
    if (!CLASSREF::exists(cls))
        return nullptr;
    int error = 0;
    auto f = std::make_unique<menufmt>(cls.library, cls.number, &error);
    // The move is required: a conditional expression would otherwise copy the pointer, which a
    // unique_ptr forbids.
    return error ? nullptr : std::move(f);
}

// Opens the class to write to. The merged class that the bar also hands back is ignored, because
// changes belong to the selected class itself.
std::unique_ptr<menufmt> selectedFormat(const fldmenueditlist& list)
{
    CLASSREF cls, merged;
    fldmenueditbar* bar = list.bar();
    return bar && bar->selectedClasses(cls, merged) ? formatOf(cls) : nullptr;
}

// The format of the class a list line comes from (0: the menu itself), and the line there.
std::unique_ptr<menufmt> sourceFormat(const fldmenueditlist& list, int32_t n, int32_t& line, bool* inherited = nullptr)
{
    fldmenueditbar* bar = list.bar();
    CLASSREF cls;
    bool readOnly = false;
    // Set before the first return, so that a caller holds a defined line number even when null
    // comes back.
    line = 0;
    if (!bar || !bar->resolveLine(n, cls, line, readOnly))
        return nullptr;
    if (inherited)
        *inherited = readOnly && n > 0;
    return formatOf(cls);
}

// The line of the shown class a list line stands for, 0 for an inherited one or none.
int32_t ownLineOf(const fldmenueditlist& list, int32_t n)
{
    fldmenueditbar* bar = list.bar();
    CLASSREF cls;
    int32_t line = 0;
    bool readOnly = true;
    // Zero can mean "none" because n >= 1 keeps the title, whose class line is also 0, from
    // getting this far.
    return bar && n >= 1 && bar->resolveLine(n, cls, line, readOnly) && !readOnly ? line : 0;
}

// Cuts blanks and tabs at both ends and keeps those inside. For two blanks, "Open" and a tab,
// first is 2 and the last kept character is at 5, so four characters from 2 are returned.
std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    // Text of blanks alone has no first character; without this return, substr would throw on the
    // npos start.
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// An odd font height is rounded up, 15 to 16, while 16 stays; the least line height then applies.
int32_t evenHeight(int32_t fontHeight) { return std::max(MNUEDlineHeightLeast, fontHeight + (fontHeight & 1)); }

}  // namespace

// The common gate for typing, deleting, shortcuts and drags. The title fails it through line >= 1
// and has tests of its own in setLineText and editInPlace.
bool MNUEDlineEditable(fldmenueditlist& list, int32_t line)
{
    fldmenueditbar* bar = list.bar();
    CLASSREF cls;
    int32_t menuLine = 0;
    bool readOnly = true;
    // readOnly starts as true and is looked at only after resolveLine succeeds, so an unresolved
    // line counts as not editable.
    return bar && bar->editable() && line >= 1 && bar->resolveLine(line, cls, menuLine, readOnly) && !readOnly;
}

// The bar is remembered with its serial, because the list does not own it and may outlast it.
fldmenueditlist::fldmenueditlist(const FLDCREATE* record, fldmenueditbar* bar)
    : fldlist(record), bar_(bar), barSerial_(FLDserialOf(bar))
{
    kind = FLDkindMenuEditList;
    typing_.reserve(MNUEDtypingMost);
}

// The serial is compared before the delete, since the editor may have ended by itself and left
// only its old pointer here.
fldmenueditlist::~fldmenueditlist()
{
    // An open editor goes before the list does.
    if (inplace_.editor && FLDisSame(inplace_.editor, inplace_.serial))
        delete inplace_.editor;
    inplace_.editor = nullptr;
}

// Null once the serial no longer matches. Ask again after code outside the list has run, rather
// than keeping the pointer.
fldmenueditbar* fldmenueditlist::bar() const { return FLDisSame(bar_, barSerial_) ? bar_ : nullptr; }

void fldmenueditlist::createWindow(FLDCREATE& record)
{
    // The lines are drawn in the menu font.
    textSpec.font = GDImenuFont.number;
    textSpec.size = GDImenuFont.size;
    fldlist::createWindow(record);
    qfnt font = GDImenuFont;
    lineHeight = evenHeight(GDIfontHeight(&font));
    setScrollRange(false);
    fill();
    // A menu without lines shows no list at all; insertLine and dropLine show the window again.
    if (getLineCount() == 0)
        FLDshowWindow(this, false);
}

// Rebuilds the rows from the class and leaves no line current, so a caller that wants one must set
// it afterwards.
void fldmenueditlist::fill()
{
    clearLines();
    if (fldmenueditbar* b = bar()) {
        // The mapping comes first, because the count and the row texts below are read through it.
        b->mapLines();
        for (int32_t n = 1; n <= b->mergedCount(); n++)
            fldlist::insertLine(n, getLineText(n));
    }
    setCurrentLine(0, true);
    typing_.clear();
    fresh_ = true;
}

// Reads the class afresh rather than the row's stored text. An unresolved line gives an empty
// string, just as a separator does.
std::string fldmenueditlist::getLineText(int32_t n)
{
    int32_t line = 0;
    std::unique_ptr<menufmt> f = sourceFormat(*this, n, line);
    return f ? f->detokenise(f->getTextCalc(line)) : std::string();
}

void fldmenueditlist::currentLineChanged(int32_t, int32_t)
{
    // The typed text belongs to the line being left; kept, it would be written over the newly
    // current line at the next key.
    typing_.clear();
    fresh_ = true;
    if (fldmenueditbar* b = bar())
        b->invalidateRect(nullptr);
    if (fldbasic* top = FLDgetTopParent(this); top && top != this)
        top->eventProc(FLDgetHwnd(top), MNUEDmCurrentLine, uintptr_t(getCurrentLine()), 0, 0);
}

// Callers release their menufmt before coming here, so whatever the top parent does in answer does
// not meet a format still held by this list.
void fldmenueditlist::linesChanged()
{
    if (fldbasic* top = FLDgetTopParent(this); top && top != this)
        top->eventProc(FLDgetHwnd(top), MNUEDmLinesChanged, 0, 0, 0);
}

qpoint fldmenueditlist::measureLine(int32_t listLine)
{
    int32_t line = 0;
    std::unique_ptr<menufmt> f = sourceFormat(*this, listLine, line);
    qfnt font = GDImenuFont;
    const int32_t height = evenHeight(GDIfontHeight(&font));
    // Without a format the row still takes its height, so the rows below it keep their places.
    if (!f)
        return qpoint{MNUEDiconColumn, height};
    const std::string text = f->detokenise(f->getTextCalc(line));
    // Five widths of "w" leave air between the label and the shortcut and cover the right inset. A
    // 60 pixel label with an 8 pixel "w" asks for 100 pixels plus the icon column.
    int32_t width = MENUmeasureText(text, 0) + 5 * MENUmeasureText("w", 0) + MNUEDiconColumn;
    const MNUkey key = f->getKey(line, 1);
    // The same conditions under which drawLineContent shows a shortcut: separators and lines with
    // a cascade have none. Change both together, or texts will collide or leave gaps.
    if (!key.empty() && !text.empty() && f->getCascadeCalc(line).empty()) {
        const qkey k = key.function ? qkey::qkeyVirtual(key.key, key.shift, key.alt, key.ctrl)
                                    : qkey::qkeyChar(key.key, key.shift, key.alt, key.ctrl);
        width += MENUmeasureText(MENUshortcutText(k), 0);
    }
    return qpoint{width, height};
}

// Sizes the window to the widest row and the sum of the row heights, then places it under the
// selected title. Needed after a change that can alter a row's size or the number of rows.
void fldmenueditlist::relayout()
{
    fldmenueditbar* b = bar();
    if (!b || b->selectedEntry() < 1 || !hasWindow())
        return;
    int32_t width = MNUEDiconColumn, height = 0;
    for (int32_t n = 1; n <= getLineCount(); n++) {
        const qpoint size = measureLine(n);
        width = std::max(width, size.x);
        height += size.y;
    }
    const os::Win w = FLDgetHwnd(this);
    qrect window, client;
    WNDgetWindowRect(w, &window);
    WNDgetClientRect(w, &client);
    // The rows need client space, so the frame is added: a window 104 wide with a client area of
    // 100 adds 4.
    width += (window.right - window.left) - (client.right - client.left);
    height += (window.bottom - window.top) - (client.bottom - client.top);
    // From here on the name means the bar's rectangle and hides the bar() method.
    qrect bar;
    FLDgetRectInParent(b, bar);
    const MNUEDentry& e = b->entry(b->selectedEntry());
    // The list stands on the title, overlapping the bar's bottom edge.
    WNDsetWindowPos(w, 0, bar.left + e.left, bar.bottom - 2, std::max(width, 1), std::max(height, 1),
                    os::swp::noZOrder);
    drawLines(1, getLineCount(), false);
}

// Takes a list row, or 0 for the title, and reads the text into a calculation before anything is
// stored. If the text cannot be read, the class keeps what it had and false is returned.
bool fldmenueditlist::setLineText(const std::string& text, int32_t listLine)
{
    fldmenueditbar* b = bar();
    const int32_t line = listLine == 0 ? 0 : ownLineOf(*this, listLine);
    std::unique_ptr<menufmt> f = selectedFormat(*this);
    // Inherited lines and an inherited title are their own class's to change.
    if (!f || !b || listLine < 0 || (listLine > 0 && line < 1) || (listLine == 0 && b->titleInherited()))
        return false;
    std::string t = trimmed(text);
    MNUcalc calc;
    bool read = false;
    // A closing mark forces the text to be read as an expression; the mark itself is not stored.
    if (!t.empty() && t.back() == MNUEDcalculationMark) {
        t.pop_back();
        read = f->tokenise(trimmed(t), MNUFMTcalcExpression, calc);
    } else {
        // Plain text is tried first, and the expression reading only if that fails.
        read = f->tokenise(t, MNUFMTcalcText, calc) || f->tokenise(t, MNUFMTcalcExpression, calc);
    }
    if (!read)
        return false;
    f->setTextCalc(line, calc, true);
    // Released before the notice goes out and before relayout opens the class again to measure.
    f.reset();
    linesChanged();
    if (line == 0) {
        // Fetched anew because linesChanged has just run the top parent's code.
        if (fldmenueditbar* b = bar())
            b->computeTitles();
        return true;
    }
    relayout();
    drawLines(listLine, listLine, false);
    return true;
}

// Answers the list row of the new line, or 0 if none was made. That row may differ from the
// position asked for, as new lines stand among the class's own.
int32_t fldmenueditlist::insertLine(int32_t position)
{
    fldmenueditbar* b = bar();
    std::unique_ptr<menufmt> f = selectedFormat(*this);
    if (!b || !b->editable() || !f)
        return 0;
    // Among inherited lines it goes before the class's next own line.
    position = std::clamp(position, 1, b->mergedCount() + 1);
    // With three own lines the target is held to 1 to 4, where 4 puts the new line after the last.
    const int32_t made = f->addLine(std::clamp(b->ownLineAt(position), 1, f->lineCountOf() + 1));
    if (!made)
        return 0;
    f.reset();
    // fill clears the current line, so the new one is made current only after it.
    fill();
    relayout();
    if (getLineCount() >= 1)
        FLDshowWindow(this, true);
    const int32_t shown = b->listLineOf(made);
    // Set before linesChanged, so the top parent already finds the new line current when it hears
    // of the change.
    setCurrentLine(shown, true);
    linesChanged();
    return shown;
}

void fldmenueditlist::deleteLine(int32_t line)
{
    // A number outside the list is ignored silently; the beep below is for a real line that may
    // not be changed.
    if (line < 1 || line > getLineCount())
        return;
    if (!MNUEDlineEditable(*this, line)) {
        SYSbeep();
        return;
    }
    std::unique_ptr<menufmt> f = selectedFormat(*this);
    // The class line is looked up while the mapping still matches the rows.
    const int32_t own = ownLineOf(*this, line);
    if (!f || own < 1)
        return;
    f->deleteLine(own);
    f.reset();
    // Read before the base list drops the row, since that can alter which line is current.
    const bool wasCurrent = getCurrentLine() == line;
    // Only the row goes here; the class line is already deleted. The other rows keep their texts,
    // so renewing the mapping is enough and no full fill is needed.
    fldlist::deleteLine(line);
    if (fldmenueditbar* b = bar())
        b->mapLines();
    linesChanged();
    // Typing starts afresh on whatever line is current next.
    typing_.clear();
    fresh_ = true;
    if (getLineCount() == 0) {
        setCurrentLine(0, true);
        FLDshowWindow(this, false);
        return;
    }
    relayout();
    // The line above takes over: deleting row 3 selects row 2, and deleting row 1 selects the new
    // row 1.
    if (wasCurrent)
        setCurrentLine(std::max(line - 1, 1), true);
}

// Moves a line within this list, or copies one from another list. The source line must belong to
// its own class, while the target menu has to be editable.
bool fldmenueditlist::dropLine(fldmenueditlist& source, int32_t sourceLine, int32_t position)
{
    fldmenueditbar* b = bar();
    std::unique_ptr<menufmt> f = selectedFormat(*this);
    const int32_t from = ownLineOf(source, sourceLine);
    if (!b || !b->editable() || !f || from < 1)
        return false;
    // Among inherited lines a line goes before the class's next own line.
    position = std::clamp(position, 1, b->mergedCount() + 1);
    const int32_t target = std::clamp(b->ownLineAt(position), 1, f->lineCountOf() + 1);
    int32_t placed = 0;
    if (&source == this) {
        // The line travels there row by row, keeping its id and methods.
        placed = target > from ? target - 1 : target;
        for (int32_t at = from; at < placed; ++at)
            f->swapLines(at, at + 1);
        // The upward case: from 4 to target 2 swaps 4 with 3, then 3 with 2. At most one of the
        // two loops runs.
        for (int32_t at = from; at > placed; --at)
            f->swapLines(at, at - 1);
    } else {
        // Between lists a new line is added and filled from the other class; the source line stays
        // in its menu.
        std::unique_ptr<menufmt> other = selectedFormat(source);
        placed = other ? f->addLine(target) : 0;
        if (!placed || !f->copyLine(placed, *other, from, true))
            return false;
    }
    // The format goes before fill, which opens the class again for the row texts.
    f.reset();
    fill();
    relayout();
    FLDshowWindow(this, true);
    setCurrentLine(b->listLineOf(placed), true);
    linesChanged();
    return true;
}

intptr_t fldmenueditlist::dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message != FLDmDragDrop)
        return fldlist::dragDrop(win, message, wp, lp, flag);
    auto* record = reinterpret_cast<FLDdragRecord*>(lp);
    const bool valid = record && FLDisDragRecord(record);
    // The source is matched against its serial before the dynamic_cast, which must not be applied
    // to a field that is gone.
    fldbasic* from = valid && FLDisSame(record->source, record->sourceSerial) ? record->source : nullptr;
    auto* source = dynamic_cast<fldmenueditlist*>(from);
    switch (int(wp)) {
    case FLDdragStartMoved: return MNUEDlineEditable(*this, lineAtPoint(valid ? record->startInSource : downPoint));
    case FLDdragMayDrop: return source && bar() && bar()->editable();
    case FLDdragDropDone: {
        // A source implies a valid record, so the record can be read below without another test.
        if (!source)
            return 0;
        qpoint p = record->dropPoint;
        // The drop point is brought into this window's coordinates; startInSource is already in
        // the source list's and is looked up there.
        WNDmapWindowPoint(0, win, &p);
        const int32_t at = lineAtPoint(p);
        const int32_t line = source->lineAtPoint(record->startInSource);
        // A drop below the last row finds no line and counts as a drop at the end.
        return dropLine(*source, line, at ? at : getLineCount() + 1);
    }
    default: return fldlist::dragDrop(win, message, wp, lp, flag);
    }
}

// The first character replaces the whole text of the line: on "Open", typing "S" and "a" stores
// "S" and then "Sa". The key counts as handled even when refused or when the length limit is
// reached.
bool fldmenueditlist::typeCharacter(uint32_t character)
{
    const int32_t line = getCurrentLine();
    if (!MNUEDlineEditable(*this, line)) {
        SYSbeep();
        return true;
    }
    if (typing_.size() < MNUEDtypingMost) {
        typing_ += char(character & 0xFF);
        fresh_ = false;
        // Stored text is trimmed but typing_ is not. After "Save" and a blank the class holds
        // "Save", and a following "a" makes it "Save a".
        setLineText(typing_, line);
    }
    return true;
}

// Works through three states. On an untouched "Open" the first press stores "Ope", the fourth
// leaves an empty line, which is a separator, and the fifth deletes the line.
bool fldmenueditlist::backspace()
{
    const int32_t line = getCurrentLine();
    if (!MNUEDlineEditable(*this, line)) {
        SYSbeep();
        return true;
    }
    if (!typing_.empty()) {
        typing_.pop_back();
    } else if (!fresh_) {
        // Everything typed is gone again: the line itself goes.
        deleteLine(line);
        return true;
    } else {
        // Nothing typed yet, so the present text becomes the typed text and then loses its last
        // character.
        typing_ = getLineText(line).substr(0, MNUEDtypingMost);
        if (!typing_.empty())
            typing_.pop_back();
    }
    // From here an empty typing_ means erased by the user, so the next press removes the line.
    fresh_ = false;
    setLineText(typing_, line);
    return true;
}

bool fldmenueditlist::deleteCurrentAsked()
{
    const int32_t line = getCurrentLine();
    fldmenueditbar* b = bar();
    // With no current line an editable menu gives neither beep nor question, and the key is simply
    // used up.
    if (!b || !b->editable() || (line && !MNUEDlineEditable(*this, line))) {
        SYSbeep();
        return true;
    }
    if (line && MSGnoYesText(MNUEDtextDeleteLine, false))
        deleteLine(line);
    return true;
}

// A function key, or a character with Ctrl or Alt, that the stored keys can hold.
bool fldmenueditlist::giveShortcut(const qkey& key)
{
    MNUkey k;
    k.function = key.isVirtual() && key.code >= 1 && key.code <= lastFunctionKey;
    // Shift alone does not make a shortcut of a character, or capitals could not be typed.
    if (!k.function && !(key.isCharacter() && key.code && (key.isCtrl() || key.isAlt())))
        return false;
    // Letters are stored in upper case, so Ctrl+s and Ctrl+S give the same key.
    k.key = k.function ? key.code : uint8_t(std::toupper(key.code));
    k.ctrl = key.isCtrl(), k.shift = key.isShift(), k.alt = key.isAlt();
    const int32_t line = getCurrentLine();
    // False without a beep hands the key back to keyEvent, which goes on with its other meanings.
    if (!MNUEDlineEditable(*this, line))
        return false;
    std::unique_ptr<menufmt> f = selectedFormat(*this);
    if (!f || !f->setKey(ownLineOf(*this, line), 1, k))
        return false;
    f.reset();
    linesChanged();
    relayout();
    return true;
}

// The order of tests matters: the methods key, then shortcuts, then plain characters, then the
// editing keys. What none of them takes goes to the base list.
bool fldmenueditlist::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message != FLDmKeyDown)
        return fldlist::keyEvent(win, message, key, flag);
    const int32_t line = getCurrentLine();
    // F8 opens the menu class's methods and Shift+F8 the current line's (a beep without one), as
    // in the other class editors: function key 8 is no line's shortcut here.
    if (key.isVirtual() && key.code == methodsKey) {
        if (key.isShift()) {
            if (line < 1)
                SYSbeep();
            else
                openLineMethods(line);
        } else if (fldmenueditbar* b = bar()) {
            CLASSREF cls, merged;
            const auto& show = NOTserviceTable().showMethod;
            // The service may not be installed, so it is tested before being called.
            if (b->selectedClasses(cls, merged) && show)
                show(cls.library, cls.number, 0, MNUEDanyMethod, 0);
        }
        return true;
    }
    if (line && giveShortcut(key))
        return true;
    // Codes below the blank are left out, so control characters do not end up in a line's text.
    if (key.isCharacter() && !key.isCtrl() && !key.isAlt() && key.code >= ' ') {
        if (line)
            return typeCharacter(key.getChar());
        // Without a current line a blank is used up here, while other characters go to the base
        // list.
        if (key.code == ' ')
            return true;
        return fldlist::keyEvent(win, message, key, flag);
    }
    if (key.isVirtual()) {
        switch (key.getVChar()) {
        case VCHenter:
        case VCHkeypadEnter:
            if (fldmenueditbar* b = bar(); b && b->editable())
                insertLine(line + 1);
            return true;
        case VCHbackspace:
            if (line)
                return backspace();
            break;
        case VCHdelete: return deleteCurrentAsked();
        default: break;
        }
    }
    return fldlist::keyEvent(win, message, key, flag);
}

bool fldmenueditlist::editInPlace(int32_t line)
{
    fldmenueditbar* b = bar();
    if (!b || editLine_ >= 0 || !b->editable() || line < 0 || line > getLineCount() ||
        (line > 0 && !MNUEDlineEditable(*this, line)) || (line == 0 && (b->selectedEntry() < 1 || b->titleInherited())))
        return false;
    fldbasic* owner = this;
    qrect r;
    std::string text;
    if (line == 0) {
        // The title, and one pixel round it.
        owner = b;
        // The bar owns this editor, so the rectangle is in the bar's coordinates and not the
        // list's.
        const MNUEDentry& e = b->entry(b->selectedEntry());
        qrect place;
        FLDgetRectInParent(b, place);
        r = qrect{e.left - 1, -1, e.right + 1, place.bottom - place.top + 1};
        text = b->titleText(b->selectedEntry());
    } else {
        // The line's text, right of its icon column.
        r = lineRect(line);
        r.left += MNUEDiconColumn;
        text = getLineText(line);
    }
    fldedinplace* editor = inplace_.replace(owner, r, int32_t(MNUEDaskStore), int32_t(MNUEDaskEnded), line, 0);
    editor->setMaxLength(MNUEDeditMost);
    editor->foreground = foreground;
    editor->background = background;
    // An empty text has no width of its own, so the editor gets a least size to type in.
    const int32_t least = text.empty() ? MNUEDeditLeast : 0;
    editor->setShape(1, r, least, MNUEDeditSpare, false);
    // Set before the redraw, which leaves out the text of this line so that it does not show
    // behind the editor.
    editLine_ = line;
    drawLines(line, line, false);
    editor->open(text);
    return true;
}

intptr_t fldmenueditlist::inPlaceAnswer(uintptr_t code, intptr_t record)
{
    switch (code) {
    case MNUEDaskStore: {
        auto* commit = reinterpret_cast<FLDinplaceCommit*>(record);
        if (!commit || editLine_ < 0)
            return 0;
        // The line comes back with the commit, so the text goes to the line the editor was opened
        // for, even if another is current by now.
        setLineText(commit->text, commit->ownValue);
        return 1;
    }
    case MNUEDaskEnded: {
        const int32_t line = editLine_;
        // Cleared before the redraw, or the row would still be drawn without its text. The title
        // has no row here to redraw.
        editLine_ = -1;
        if (line > 0)
            drawLines(line, line, false);
        return 1;
    }
    default: return 0;
    }
}

bool fldmenueditlist::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // A press on the current line's text edits it in place.
    if (message == FLDmLeftDown && editLine_ < 0) {
        const int32_t line = lineAtPoint(point);
        const qrect r = lineRect(line);
        const int32_t textRight = r.left + MNUEDiconColumn + MENUmeasureText(getLineText(line), 0);
        // Only the span of the text counts: for a 40 pixel label, the 40 pixels after the icon
        // column. Presses elsewhere, or on a line not yet current, go to the base list.
        if (line >= 1 && line == getCurrentLine() && point.x > r.left + MNUEDiconColumn && point.x <= textRight &&
            editInPlace(line))
            return true;
    }
    // A double click on a line with text opens the line's methods.
    if (message == FLDmLeftDouble && editLine_ < 0) {
        const int32_t line = getCurrentLine();
        if (line >= 1 && line == lineAtPoint(point) && !getLineText(line).empty())
            openLineMethods(line);
    }
    return fldlist::mouseEvent(win, message, key, point, flag);
}

bool fldmenueditlist::openLineMethods(int32_t line)
{
    fldmenueditbar* b = bar();
    CLASSREF cls;
    int32_t menuLine = 0;
    // Zero is the answer that lets the line be opened; the class and line filled in by this call
    // are what the method editor is given.
    if (!b || b->checkLineEditable(line, cls, menuLine) != 0) {
        SYSbeep();
        return false;
    }
    const auto& show = NOTserviceTable().showMethod;
    return show && show(cls.library, cls.number, int16_t(menuLine), MNUEDanyMethod, 0);
}

bool fldmenueditlist::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    const int32_t current = getCurrentLine();
    // Read from the class the line comes from; changed only in the class shown.
    int32_t line = 0;
    std::unique_ptr<menufmt> f = current >= 1 ? sourceFormat(*this, current, line) : nullptr;
    if (!f)
        return fldlist::attribute(id, op, value, result, params);
    const bool changing = op == MNUEDopAssign || op == MNUEDopCanAssign;
    // A line that may not be changed is first asked whether it knows the attribute. If so, the
    // change is answered with 0 and counts as handled; if not, the base list gets its turn.
    if (changing && !MNUEDlineEditable(*this, current)) {
        fldval probe;
        if (!f->lineAttribute(line, id, MNUEDopGet, nullptr, probe))
            return fldlist::attribute(id, op, value, result, params);
        result.setLong(0);
        return true;
    }
    if (!f->lineAttribute(line, id, op, value, result))
        return fldlist::attribute(id, op, value, result, params);
    f.reset();
    // Reads and can-assign questions end here, so that only a real assignment sends the change
    // notice.
    if (op != MNUEDopAssign)
        return true;
    linesChanged();
    // Style and key changes alter the width, but the layout is renewed only when the result is 1.
    // Enabled and checked do not affect the size, so they need just the redraw below.
    const bool keyOrStyle = id == MENUpropStyle || id == MENUpropKey0 || id == MENUpropKey1 || id == MENUpropKey2;
    if (keyOrStyle && result.getLong() == 1)
        relayout();
    else if (!keyOrStyle && id != MENUpropEnabled && id != MENUpropChecked)
        relayout();
    drawLines(current, current, false);
    return true;
}

intptr_t fldmenueditlist::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmInPlaceOwner)
        return inPlaceAnswer(wp, lp);
    // The insert and delete commands act as the Enter and Delete keys do, with the same checks
    // inside the called methods.
    if (message == FLDmCommand && wp == MNUEDcommandInsert) {
        insertLine(getCurrentLine() + 1);
        return 1;
    }
    if (message == FLDmCommand && wp == MNUEDcommandDelete) {
        deleteCurrentAsked();
        return 1;
    }
    return fldlist::eventProc(win, message, wp, lp, flag);
}

void fldmenueditlist::drawLineContent(os::Dc* dc, const qrect& r, int32_t listLine, bool highlighted)
{
    int32_t n = 0;
    bool inherited = false;
    std::unique_ptr<menufmt> f = sourceFormat(*this, listLine, n, &inherited);
    // Two classes matter: the row's own gives text, style and key, while the shown one tells
    // whether the whole menu is enabled. A disabled title greys every own line under it.
    std::unique_ptr<menufmt> shown = selectedFormat(*this);
    if (!dc || !f || !shown)
        return;
    const std::string text = f->detokenise(f->getTextCalc(n));
    const bool enabled = f->isEnabled(n) && shown->isEnabled(0);
    // An inherited line stays on the face, the current one framed, so that its text keeps the
    // inherited colour.
    const uint32_t back = highlighted && !inherited ? currentColour : faceColour;
    // The row's rectangle includes its right and bottom edges and the fill excludes them, hence
    // the added ones: 0 to 99 is filled as 0 to 100.
    GDIfillColour(*dc, os::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, back);
    if (highlighted && inherited) {
        GDIfillColour(*dc, os::Rect{r.left, r.top, r.right + 1, r.top + 1}, currentColour);
        GDIfillColour(*dc, os::Rect{r.left, r.bottom, r.right + 1, r.bottom + 1}, currentColour);
        GDIfillColour(*dc, os::Rect{r.left, r.top, r.left + 1, r.bottom + 1}, currentColour);
        GDIfillColour(*dc, os::Rect{r.right, r.top, r.right + 1, r.bottom + 1}, currentColour);
    }
    // The editor over the line shows its text.
    if (listLine == editLine_)
        return;
    if (text.empty()) {
        // A separator: a line across the middle, with a light one below it.
        const int32_t middle = (r.top + r.bottom) / 2;
        GDIfillColour(*dc, os::Rect{r.left, middle, r.right + 1, middle + 1}, edgeColour);
        GDIfillColour(*dc, os::Rect{r.left, middle + 1, r.right + 1, middle + 2}, shadeColour);
        return;
    }
    // Inherited comes first, so such a line keeps its colour even when disabled or current.
    const uint32_t ink = inherited  ? MNUEDinheritedColour()
                         : !enabled ? (highlighted ? shadeColour : greyColour)
                         : highlighted ? currentTextColour
                                       : foreground;
    const uint32_t oldColour = GDIgetTextColor(dc);
    qfnt font = GDImenuFont;
    os::Handle h = GDIcreateFont(&font, uint8_t(GDImenuFontStyle | f->style(n)));
    os::Handle old = dc->selectObject(h);
    dc->setBkMode(os::BkTransparent);
    // Centres the text: a row from 10 to 29 is 20 high, and a 14 pixel font starts at 13.
    const int32_t y = r.top + (r.bottom - r.top + 1 - GDIfontHeightDC(dc, 0)) / 2;
    const auto draw = [&](int32_t x, const std::string& s) {
        // The length is passed in 16 bits, so it is capped rather than allowed to wrap round.
        GDIdrawText(dc, x, y, s.data(), uint16_t(std::min<size_t>(s.size(), 0xFFFF)), 0);
    };
    // The label as the running menu shows it: its mnemonic underlined rather than an "&".
    font.style = uint8_t(GDImenuFontStyle | f->style(n));
    // The shaded copy one pixel to the right goes first, so that the grey label lies over it.
    if (!enabled && !highlighted && !inherited) {
        GDIsetTextColor(dc, shadeColour);
        MENUdrawLabel(*dc, r.left + textLeft + 1, y, text, font);
    }
    GDIsetTextColor(dc, ink);
    MENUdrawLabel(*dc, r.left + textLeft, y, text, font);
    const MNUkey key = f->getKey(n, 1);
    if (!key.empty() && f->getCascadeCalc(n).empty()) {
        const qkey k = key.function ? qkey::qkeyVirtual(key.key, key.shift, key.alt, key.ctrl)
                                    : qkey::qkeyChar(key.key, key.shift, key.alt, key.ctrl);
        const std::string shortcut = MENUshortcutText(k);
        draw(r.right - rightInset - MENUmeasureText(shortcut, 0), shortcut);
    }
    // The old font goes back before the new one is deleted, as GDI does not allow deleting an
    // object still selected.
    dc->selectObject(old);
    GDIdeleteObject(h);
    GDIsetTextColor(dc, oldColour);
}
