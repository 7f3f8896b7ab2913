// The status bar; see statusbar.h.
#include "fields/statusbar.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "calc/detokenizer.h"
#include "calc/tokens.h"
#include "core/errors.h"
#include "core/keys.h"
#include "fields/attributes.h"
#include "fields/paint.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/icons.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "platform/wndborder.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

namespace {

// The border kind whose room and lines the field gives itself.
constexpr int16_t edgeBorderKind = 255;
constexpr uint32_t barFace = 0x80000033, darkEdge = 0x80000036, lightEdge = 0x80000034, separatorDark = 0x8000002D;
constexpr int propPaneCount = 895;
// The pen style of a dotted line, and the colour of what is selected in a design window.
constexpr uint16_t dottedPen = 19;
constexpr uint32_t designSelection = 0x8000000D;

// The cast to unsigned char matters: std::toupper is undefined for negative values, which a char
// above 127 can be where char is signed.
std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The first word of a keyword text, upper-cased.
std::string keywordOf(int number)
{
    // The word ends at the first space or tilde. With neither, find_first_of gives npos and substr
    // keeps the whole text. The result is upper case because readSpecification compares it with
    // words it has put through upper() as well.
    str255 t;
    ERRgetText(number, nullptr, t);
    std::string s(t.cstring(STRtagInternal), size_t(t.length()));
    s = s.substr(0, s.find_first_of(" ~"));
    return upper(s);
}


// Text and background colour are set alike, so the brush paints one flat colour whichever of the
// two it takes. Both stay set on the device afterwards, so code that draws next and depends on
// either must set its own, as paintDesignMarks does for its dotted outline.
void solid(os::Dc* dc, const qrect& r, uint32_t colour)
{
    GDIsetBkColor(dc, colour);
    GDIsetTextColor(dc, colour);
    os::Handle brush = GDIcreateBrush(0);
    GDIfillRect(dc, &r, brush);
    GDIdeleteObject(brush);
}

}  // namespace

// The entry field over pane 1 while it is edited in place.
class sbareditor : public flded {
public:
    sbareditor(const FLDCREATE* record, fldstatusbar* bar) : flded(record), bar_(bar), barSerial_(FLDserialOf(bar)) {}

    // Enter, keypad Enter and Escape end the edit and go no further; of these, Escape alone drops
    // what was typed. Other keys go to the entry field as usual.
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override
    {
        if (message == FLDmKeyDown && key.isVirtual()) {
            const uint8_t v = key.getVChar();
            if (v == VCHenter || v == VCHkeypadEnter || v == VCHescape) {
                if (FLDisSame(bar_, barSerial_))
                    bar_->finishEdit(v != VCHescape, true);
                return true;
            }
        }
        return flded::keyEvent(win, message, key, flag);
    }
    // Losing the hot state keeps the typed text but does not give the focus back, since it is
    // already on its way to another field. When finishEdit itself moves the focus, a call arriving
    // here does nothing more, because editing is already false by then.
    void loseHot() override
    {
        flded::loseHot();
        if (FLDisSame(bar_, barSerial_))
            bar_->finishEdit(true, false);
    }

private:
    // Not owned. The serial taken at construction is compared before each call through this
    // pointer, so a bar that has gone is not called.
    fldstatusbar* bar_;
    uint32_t barSerial_;
};

fldstatusbar::fldstatusbar(const FLDCREATE* record) : fldbasic(record) { kind = FLDkindStatusBar; }

// Answers the editor during an edit only. Between edits the hidden field still exists, and
// editFirstPane finds it through the pointer and serial, not through this method.
flded* fldstatusbar::paneEditor() const { return editing && FLDisSame(editor, editorSerial) ? editor : nullptr; }

// Opens the editor over pane 1 and answers whether it did. The owner is asked last, with the edit
// target, once the bar itself has found nothing against the edit: none running, a target set, pane
// 1 present, a window, and not in design.
bool fldstatusbar::editFirstPane()
{
    os::Win win = FLDgetHwnd(this);
    fldbasic* owner = parent;
    if (editing || !editTarget || !pane(1) || !win || inDesign() || !owner ||
        !owner->eventProc(FLDgetHwnd(owner), SBARmHelp, SBARmayEdit, reinterpret_cast<intptr_t>(editTarget), 0))
        return false;
    qrect client;
    WNDgetClientRect(win, &client);
    const qrect area = paneRect(1, client);
    // paneRect gives a left of -1 when the pane is hidden or has no room, so there is nowhere to
    // put the editor.
    if (area.left < 0)
        return false;
    // The editor is made once and reused: later edits only move it to where the pane is now. A
    // serial that no longer matches means the field has gone, and a new one is made.
    if (!FLDisSame(editor, editorSerial)) {
        FLDCREATE rec;
        rec.initFromParent(this, nullptr);
        rec.rect = area;
        editor = new sbareditor(&rec, this);
        editorSerial = FLDserialOf(editor);
        editor->setDefaults();
        editor->createWindow(rec);
    } else {
        // Rectangles here include their right and bottom pixels, hence the + 1 for width and
        // height.
        WNDmoveWindow(FLDgetHwnd(editor), area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1,
                      false);
    }
    editor->setMaxLength(EDmaxLength);
    FLDsetTextSpec(editor, textSpec);
    // The editor starts with the evaluated text of the pane, not its calculation, and with all of
    // it selected, so typing replaces it.
    editor->putText(FLDlistLineText(this, 1));
    editor->setSelection(0, editor->length());
    FLDshowWindow(editor, true);
    editing = true;
    // Must be read before the focus moves to the editor below; otherwise finishEdit would find the
    // editor itself as the field to go back to.
    focusBefore = FLDglobals().focus;
    focusBeforeSerial = FLDserialOf(focusBefore);
    FLDsetFocusField(editor);
    FLDsetHotField(editor);
    return true;
}

// Ends the edit: keep puts the typed text into pane 1, giveFocusBack returns the focus to the
// field that had it before. Without an edit running it does nothing, so a second call is harmless.
void fldstatusbar::finishEdit(bool keep, bool giveFocusBack)
{
    flded* e = paneEditor();
    if (!e)
        return;
    // Cleared before the editor is hidden and the focus moves: either may lead to
    // sbareditor::loseHot, which calls this method again, and paneEditor() then answers null and
    // ends that call at once.
    editing = false;
    const std::string typed = e->str();
    FLDshowWindow(e, false);
    if (giveFocusBack) {
        // The field that had the focus may have been deleted during the edit. The serial tells,
        // and the focus then goes to no field.
        fldbasic* back = FLDisSame(focusBefore, focusBeforeSerial) ? focusBefore : nullptr;
        FLDsetFocusField(back);
        FLDsetHotField(back);
    }
    focusBefore = nullptr;
    // The typed text takes the same way as a help message: eventProc shows it in pane 1 and passes
    // it to the parent with the edit target.
    if (keep)
        eventProc(FLDgetHwnd(this), SBARmHelp, SBARhelpText, reinterpret_cast<intptr_t>(typed.c_str()), 0);
}

// FLDisField comes first because dynamic_cast may be used only on a pointer to a live object. Null
// means the field is not a status bar.
fldstatusbar* FLDasStatusBar(fldbasic* f) { return FLDisField(f) ? dynamic_cast<fldstatusbar*>(f) : nullptr; }

void fldstatusbar::setDefaultStyle()
{
    fldbasic::setDefaultStyle();
    windowFlags |= FLDwNoFocus;
}

void fldstatusbar::createWindow(FLDCREATE& record)
{
    fldbasic::createWindow(record);
    str255 t;
    // The field's text is not shown as such: it is the specification the panes are built from.
    if (FLDgetText(this, t))
        readSpecification(std::string(t.cstring(STRtagOs), size_t(t.length())));
}

// Reads entries separated by commas, each a width and optional keywords in braces, and appends one
// pane for each. "100{HELPPANE},50" gives a pane 100 wide with no flags, then one 50 wide. An
// empty text adds nothing, while an empty entry, as after a closing comma, adds a pane of the
// default width.
void fldstatusbar::readSpecification(const std::string& text)
{
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string spec = text.substr(start, end - start);
        start = end + 1;
        size_t brace = spec.find('{');
        std::string widthText = spec.substr(0, brace);
        int32_t width = SBARdefaultWidth;
        char* stop = nullptr;
        long n = std::strtol(widthText.c_str(), &stop, 10);
        // The number must take up the whole width text: "120" is used, while "120x" or an empty
        // width leaves the default.
        if (!widthText.empty() && stop && *stop == '\0')
            width = int32_t(n);
        uint32_t flags = 0;
        std::string rest = brace == std::string::npos ? std::string() : spec.substr(brace + 1);
        // A rest of one character ends the loop, which is what "100{}" leaves: the closing brace
        // alone.
        while (rest.size() > 1) {
            size_t bar = rest.find('|');
            std::string word = rest.substr(0, bar);
            rest = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
            if (!word.empty() && word.back() == '}')
                word.pop_back();
            word = upper(word);
            // Accepted, but it sets no flag.
            if (word == "HELPPANE")
                continue;
            // Keyword text SBARfirstKeywordText + k belongs to SBARkeywordFlags[k], so the texts
            // and the table must stay in the same order. A word that matches none is passed over.
            for (int k = 0; k < int(std::size(SBARkeywordFlags)); ++k)
                if (!word.empty() && word == keywordOf(SBARfirstKeywordText + k)) {
                    flags |= SBARkeywordFlags[k];
                    break;
                }
        }
        addPanes(-1, width, flags);
        if (end == text.size())
            break;
    }
}

// The index is the number of panes wanted afterwards, and a negative one means one more than now.
// With 3 panes, -1 adds a fourth, 6 adds three of the given width and flags, 2 drops the last, and
// 3 changes nothing but still repaints. The number is capped at SBARmaxPanes, so a full bar takes
// no further pane.
void fldstatusbar::addPanes(int index, int32_t width, uint32_t flags)
{
    if (index < 0)
        index = count() + 1;
    index = std::min(index, SBARmaxPanes);
    if (index < count()) {
        panes.resize(size_t(index));
    } else {
        while (count() < index) {
            panes.emplace_back();
            // Panes are numbered from 1, so the count after emplace_back is the new pane's number.
            // resetPane leaves width and flags alone; they are set next.
            resetPane(count());
            panes.back().flags = flags;
            panes.back().width = width;
        }
    }
    invalidateRect(nullptr);
}

// Places pane a in the client rectangle, or answers a left of -1 when it is not to be shown;
// callers test left < 0. The result depends on all panes, since the stretching ones share what the
// others leave, so it is worked out afresh on each call.
qrect fldstatusbar::paneRect(int a, const qrect& client)
{
    const qrect none{-1, -1, -1, -1};
    SBARpane* p = pane(a);
    if (!p || p->width < 2)
        return none;
    int32_t left = client.left + horizontalInset, right = client.right - horizontalInset;
    int32_t top = client.top + verticalInset;
    int32_t bottom = client.bottom - verticalInset - ((p->flags & SBARbordered) || inDesign() ? 1 : 0);
    // total is the width of all panes with the gaps between them. leftEnd is where the fixed panes
    // of the left group end; stretching panes are not counted in it.
    int32_t total = 0, stretch = 0, leftEnd = left, centred = 0;
    for (int i = 1; i <= count(); ++i) {
        const SBARpane& q = panes[size_t(i - 1)];
        total += q.width + (i > 1 ? gap : 0);
        if (q.stretches())
            ++stretch;
        else if (q.group() == SBARgroupLeft)
            leftEnd += gap + q.width;
    }
    // For a centred pane, centred becomes the width of its whole group with the gaps inside it,
    // needed to centre the group. For a pane of another group it is the room the fixed centred
    // panes take, with a gap for each.
    for (int i = 1, seen = 0; i <= count(); ++i) {
        const SBARpane& q = panes[size_t(i - 1)];
        if (q.group() != SBARgroupCentred)
            continue;
        if (p->group() == SBARgroupCentred)
            centred += q.width + (seen++ ? gap : 0);
        else if (!q.stretches())
            centred += gap + q.width;
    }
    // offset is the room taken by the panes before this one in its own group; before counts the
    // stretching ones among them, whose extra width is added below.
    int32_t offset = 0, before = 0, width = p->width;
    for (int i = 1; i < a; ++i) {
        const SBARpane& q = panes[size_t(i - 1)];
        if (q.group() != p->group())
            continue;
        offset += q.width + gap;
        if (q.stretches())
            ++before;
    }
    // The room left over is divided evenly among the stretching panes of all groups. Take two left
    // panes, 100 fixed and 50 stretching, a gap of 2 and room from 0 to 299: total is 152 and the
    // share 148, so the second pane starts at 102 and is 198 wide. When the panes need more than
    // there is, the share is negative and the stretching panes shrink.
    if ((before || p->stretches()) && stretch) {
        int32_t share = (right - left - total + 1) / stretch;
        offset += before * share;
        if (p->stretches())
            width += share;
    }
    int32_t l = left;
    switch (p->group()) {
    // The right group is laid out from the right edge inwards, so its first pane stands furthest
    // right.
    case SBARgroupLeft: l = left + offset; break;
    case SBARgroupRight: l = right - offset - width; break;
    case SBARgroupCentred: l = left + offset + (right - centred - left + 1) / 2; break;
    default: break;
    }
    l = std::max(l, left);
    int32_t r = std::min(l + width, right);
    // A right pane that would reach into the centred group is hidden. With left 0, right 399 and
    // centred 100, the limit is 0 + (400 + 100) / 2 = 250, so a pane starting at 250 or before is
    // not shown.
    if (p->group() == SBARgroupRight && centred && l <= left + (right - left + 1 + centred) / 2)
        return none;
    // The fixed left panes take precedence: a centred or right pane that would start on or before
    // their end is hidden.
    if (p->group() != SBARgroupLeft && leftEnd != left && l <= leftEnd)
        return none;
    return qrect{l, top, r, bottom};
}

// Takes the text as calculation tokens and rebuilds the written form from them, so that the two
// agree. Null bytes or a length of 0 or less empties the pane. False means there is no such pane.
bool fldstatusbar::setPaneText(int n, const uint8_t* bytes, int32_t length, bool now)
{
    SBARpane* p = pane(n);
    if (!p)
        return false;
    p->text.context = context;
    p->text.kind = 0;
    p->text.tokens.assign(reinterpret_cast<const char*>(bytes), size_t(length > 0 && bytes ? length : 0));
    // The written form, as a method reads it back.
    p->text.source.clear();
    if (!p->text.tokens.empty()) {
        handle h;
        CALCtextOut shown(h);
        TOKdetokenizeItem(context, 0, reinterpret_cast<const uint8_t*>(p->text.tokens.data()),
                          int32_t(p->text.tokens.size()), shown);
        p->text.source.assign(reinterpret_cast<const char*>(h.data()), size_t(h.length()));
    }
    redrawPane(n, now);
    return true;
}

// Invalidates the rectangle of this pane alone; with now, the window is also painted before the
// call returns. A change that moves other panes needs the whole bar invalidated instead, as
// setPaneFlags does.
void fldstatusbar::redrawPane(int n, bool now)
{
    os::Win win = FLDgetHwnd(this);
    if (!pane(n) || !win || inDesign())
        return;
    qrect client;
    WNDgetClientRect(win, &client);
    qrect r = paneRect(n, client);
    if (r.left < 0)
        return;
    invalidateRect(&r);
    if (now)
        WNDupdateWindow(win);
}

// Falls back to pane 1 when the current pane number names no pane, which can happen because
// setCurrentPane stores any number and addPanes may drop panes.
int fldstatusbar::messagePane() { return pane(currentPane) ? currentPane : 1; }

// Holds one text only: a second save before the restore is ignored, so the first text is the one
// that comes back.
void fldstatusbar::saveCurrentText()
{
    SBARpane* p = pane(messagePane());
    if (!p || textSaved)
        return;
    // The pane's own text, not its value now: its calculations go on following their names.
    savedText = p->text.tokens;
    textSaved = true;
}

void fldstatusbar::restoreCurrentText()
{
    if (!textSaved)
        return;
    textSaved = false;
    const std::string own = std::move(savedText);
    // A moved-from string has no specified content, so it is emptied explicitly.
    savedText.clear();
    setPaneText(messagePane(), reinterpret_cast<const uint8_t*>(own.data()), int32_t(own.size()), true);
}

// The text is turned into tokens before the pane is touched, so one that does not read leaves the
// old text standing. False also answers a field that is no status bar and a missing pane.
bool FLDlistLine(fldbasic* field, int n, const std::string& text, bool now)
{
    fldstatusbar* bar = FLDasStatusBar(field);
    if (!bar || !bar->pane(n))
        return false;
    FLDtextCalc made;
    if (!made.set(bar->context, text))
        return false;
    return bar->setPaneText(n, reinterpret_cast<const uint8_t*>(made.tokens.data()), int32_t(made.tokens.size()), now);
}

// Evaluates the calculations at the moment of the call, so two calls can give different texts.
// Empty stands for a missing pane as well as for a pane showing nothing.
std::string FLDlistLineText(fldbasic* field, int n)
{
    fldstatusbar* bar = FLDasStatusBar(field);
    SBARpane* p = bar ? bar->pane(n) : nullptr;
    return p ? p->text.evaluate(INT32_MAX) : std::string();
}

// Brings back the starting values but leaves the width and the flags as they are.
void fldstatusbar::resetPane(int n)
{
    SBARpane* p = pane(n);
    if (!p)
        return;
    p->colour = SBARdefaultColour;
    p->minimum = p->maximum = p->value = 0;
    p->icon = -1;
    p->justification = 0;
    p->progress = false;
    p->cut = false;
    p->text = FLDtextCalc{};
}

// Like the other setters below, does nothing for a pane that does not exist and invalidates the
// pane only on request, so several changes can be made before one redraw.
void fldstatusbar::setColour(int n, uint32_t colour, bool redraw)
{
    if (SBARpane* p = pane(n)) {
        p->colour = colour;
        if (redraw)
            redrawPane(n, false);
    }
}

uint32_t fldstatusbar::getColour(int n) { return pane(n) ? pane(n)->colour : SBARnoPaneColour; }

void fldstatusbar::setIcon(int n, int32_t icon, bool redraw)
{
    if (SBARpane* p = pane(n)) {
        p->icon = icon;
        if (redraw)
            redrawPane(n, false);
    }
}

// -1 means no icon as well as no pane.
int32_t fldstatusbar::getIcon(int n) { return pane(n) ? pane(n)->icon : -1; }

void fldstatusbar::setJustification(int n, int32_t justification, bool redraw)
{
    if (SBARpane* p = pane(n)) {
        p->justification = justification;
        if (redraw)
            redrawPane(n, false);
    }
}

int32_t fldstatusbar::getJustification(int n) { return pane(n) ? pane(n)->justification : 0; }

void fldstatusbar::setProgressMin(int n, int32_t minimum, bool redraw)
{
    if (SBARpane* p = pane(n)) {
        p->minimum = minimum;
        if (redraw)
            redrawPane(n, false);
    }
}

int32_t fldstatusbar::getProgressMin(int n) { return pane(n) ? pane(n)->minimum : 0; }

void fldstatusbar::setProgressMax(int n, int32_t maximum, bool redraw)
{
    if (SBARpane* p = pane(n)) {
        p->maximum = maximum;
        if (redraw)
            redrawPane(n, false);
    }
}

int32_t fldstatusbar::getProgressMax(int n) { return pane(n) ? pane(n)->maximum : 0; }

// Invalidates the pane without being asked. The value is stored as given, even outside the range;
// progressOf limits the percentage when it is drawn.
void fldstatusbar::setProgressValue(int n, int32_t value)
{
    if (SBARpane* p = pane(n)) {
        p->value = value;
        redrawPane(n, false);
    }
}

int32_t fldstatusbar::getProgressValue(int n) { return pane(n) ? pane(n)->value : 0; }

// Switching on sets the range to 0 to 100 and centres the text, so a range of one's own must be
// set after this call. The value is kept, and switching off leaves range and justification as they
// are.
void fldstatusbar::setProgress(int n, bool on, bool redraw)
{
    SBARpane* p = pane(n);
    if (!p)
        return;
    p->progress = on;
    if (on) {
        p->minimum = 0;
        p->maximum = 100;
        p->justification = 2;
    }
    if (redraw)
        redrawPane(n, false);
}

bool fldstatusbar::isProgress(int n) { return pane(n) && pane(n)->progress; }

int32_t fldstatusbar::getPaneFlags(int n) { return pane(n) ? int32_t(pane(n)->flags) : -1; }

void fldstatusbar::setPaneFlags(int n, uint32_t flags)
{
    if (SBARpane* p = pane(n)) {
        p->flags = flags;
        // The flags decide a pane's group and whether it stretches, which can move the other panes
        // too, so the whole bar is redrawn.
        invalidateRect(nullptr);
    }
}

// Making a pane current also ends its progress display and clears its range and value.
void fldstatusbar::setCurrentPane(int n, bool redraw)
{
    currentPane = int16_t(n);
    if (SBARpane* p = pane(n)) {
        p->minimum = p->maximum = p->value = 0;
        p->progress = false;
    }
    if (redraw && !inDesign())
        invalidateRect(nullptr);
}

// With a style other than 0 the window gets the border kind that leaves room and drawing to the
// field, which eventProc answers with edgeRoom and paintEdge. Without a window the style is only
// stored.
void fldstatusbar::setEdgeStyle(int16_t style)
{
    edgeStyle = style;
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    // The present border is read first, so that only its kind changes.
    WNDborderStruct border;
    WNDgetBorderSpec(win, &border);
    border.kind = style ? edgeBorderKind : 0;
    WNDsetBorderSpec(win, &border, 1);
}

// The room the edge line takes, and the line itself (first colour at the edge, the second inside).
int32_t fldstatusbar::edgeRoom() const { return edgeStyle == 1 ? 1 : edgeStyle == 3 || edgeStyle == 6 ? 2 : 0; }

void fldstatusbar::paintEdge(os::Dc* dc, const qrect& r)
{
    const int32_t room = edgeRoom();
    if (!dc || !room)
        return;
    const uint32_t first = edgeStyle == 3 ? barFace : lightEdge, second = darkEdge;
    for (int32_t i = 0; i < room; ++i) {
        // The edge lies at the bottom of a bar at the top and at the top of any other; the second
        // line is drawn one pixel further into the given rectangle.
        const int32_t y = barAtTop ? r.bottom - i : r.top + i;
        FLDdrawLine(dc, i == 0 ? first : second, r.left, y, r.right + 1, y);
    }
}

bool fldstatusbar::hasBorderedPane() const
{
    return std::any_of(panes.begin(), panes.end(), [](const SBARpane& p) { return (p.flags & SBARbordered) != 0; });
}

// Works out what a progress pane shows. With a range of 0 to 200, a value of 50 and a paneWidth of
// 99, percent is 25 and filled is 25 * 100 / 100 = 25 pixels. A pane text of just "%" then becomes
// "25%", and just "$" becomes the value, "50"; other texts stay as they are.
SBARprogress fldstatusbar::progressOf(int n, int32_t paneWidth)
{
    SBARprogress out;
    SBARpane* p = pane(n);
    if (!p)
        return out;
    // An empty range would divide by zero, so the percentage is then not computed.
    if (p->maximum != p->minimum)
        out.percent = int32_t(std::lround(double(p->value - p->minimum) * 100.0 / double(p->maximum - p->minimum)));
    out.percent = std::clamp(out.percent, 0, 100);
    out.filled = out.percent * (paneWidth + 1) / 100;
    out.text = FLDlistLineText(this, n);
    if (out.text == "%")
        out.text = std::to_string(out.percent) + "%";
    else if (out.text == "$")
        out.text = std::to_string(p->value);
    return out;
}

// The frame of a bordered pane: right and bottom in the first colour, left and top in the second.
void fldstatusbar::drawFrame(os::Dc* dc, const SBARpane& p, const qrect& r)
{
    const int kindOfBorder = int(p.flags & SBARborderMask);
    if (kindOfBorder > 2)
        return;
    uint32_t first = kindOfBorder == 0 ? 0 : kindOfBorder == 1 ? darkEdge : lightEdge;
    uint32_t second = kindOfBorder == 0 ? 0 : kindOfBorder == 1 ? lightEdge : darkEdge;
    FLDdrawLine(dc, first, r.right, r.top, r.right, r.bottom);
    FLDdrawLine(dc, first, r.left, r.bottom, r.right + 1, r.bottom);
    FLDdrawLine(dc, second, r.left, r.top, r.right, r.top);
    FLDdrawLine(dc, second, r.left, r.top, r.left, r.bottom);
}

// Draws a text in a colour, justified in the area and clipped to it; answers whether it fitted.
bool fldstatusbar::drawText(os::Dc* dc, const std::string& shown, int32_t justification, uint32_t colour,
                            const qrect& area, const qrect& clipTo)
{
    qfnt font = FLDfontOf(this);
    os::Handle handle = GDIcreateFont(&font, font.style);
    os::Handle old = dc->selectObject(handle);
    dc->setBkMode(os::BkTransparent);
    dc->setTextColor(os::Color(GDIgetRealColor(colour)));
    int32_t w = GDItextWidth(shown.data(), uint16_t(shown.size()), &font);
    // In an area from 0 to 99, a text 40 wide starts at 60 when set right and at 30 when centred.
    // A text wider than the area starts left of it in both cases, and the clipping cuts it.
    int32_t x = justification == 0   ? area.left
                : justification == 1 ? area.right - w + 1
                                     : (area.left + area.right + 1 - w) / 2;
    qrect clip;
    // The clip is kept and put back because the remaining panes are drawn on the same device.
    GDIgetClipRect(dc, &clip);
    GDIintersectClipRect(dc, &clipTo);
    GDIdrawText(dc, x, area.top, shown.data(), uint16_t(shown.size()), 0);
    GDIsetClipRect(dc, &clip);
    // The font must be out of the device before it is deleted.
    dc->selectObject(old);
    GDIdeleteObject(handle);
    return w <= area.right - area.left + 1;
}

// A progress pane: the filled part (tiled with the pane's icon, or a bar in the pane's colour)
// and its text, in the background colour where it lies over the bar.
void fldstatusbar::drawProgress(os::Dc* dc, int n, const qrect& inner)
{
    SBARpane& p = panes[size_t(n - 1)];
    // The width passed is one less than the number of pixels, and progressOf adds the one again:
    // an inner area from 0 to 99 is filled with 100 pixels at 100 percent.
    SBARprogress pr = progressOf(n, inner.right - inner.left);
    const qrect filled{inner.left, inner.top, inner.left + pr.filled - 1, inner.bottom};
    ICNentry* icon = p.icon >= 0 && pr.filled > 0 ? ICNgetIcon(uint32_t(p.icon), 0, static_cast<libfile*>(getLibrary(nullptr))) : nullptr;
    // When the icon lookup gives the default entry, the plain bar is drawn instead. The entry is
    // released below in either case.
    if (icon && icon != ICNdefaultEntry()) {
        const qrect size = ICNgetImageSize(icon, 0);
        // At least 1, or the tiling loop would not advance.
        const int32_t w = std::max<int32_t>(size.right - size.left + 1, 1), h = size.bottom - size.top + 1;
        const int32_t top = (inner.top + inner.bottom + 1 - h) / 2;
        qrect clip;
        GDIgetClipRect(dc, &clip);
        // The last tile may reach past the filled part; the clip cuts it there.
        GDIintersectClipRect(dc, &filled);
        for (int32_t x = inner.left; x <= filled.right; x += w)
            ICNdrawPlain(icon, dc, qrect{x, top, x + w - 1, top + h - 1}, 0, 0);
        GDIsetClipRect(dc, &clip);
    } else if (pr.filled > 0) {
        solid(dc, filled, p.colour);
    }
    if (icon)
        ICNrelease(icon);
    if (pr.text.empty())
        return;
    p.cut = !drawText(dc, pr.text, p.justification, p.colour, inner, inner);
    // The same text is drawn again at the same place, clipped to the bar, so its letters change
    // colour exactly where the bar ends. Over a tiled icon the pane's colour stays.
    if (pr.filled > 0 && p.icon < 0)
        drawText(dc, pr.text, p.justification, barFace, inner, filled);
}

bool fldstatusbar::paint(os::Win win, WNDpaintStruct& ps)
{
    os::Dc* dc = ps.dc;
    if (!dc)
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    // The whole face is filled here, since it shows in the gaps and in place of panes that have no
    // room.
    solid(dc, client, barFace);
    for (int n = 1; n <= count(); ++n) {
        SBARpane& p = panes[size_t(n - 1)];
        qrect r = paneRect(n, client);
        if (r.left < 0)
            continue;
        if (p.flags & SBARbordered) {
            drawFrame(dc, p, r);
            // Moves the separator and the content off the frame's left line.
            ++r.left;
        }
        if (p.separator) {
            FLDdrawLine(dc, separatorDark, r.left, r.top, r.left, r.bottom);
            FLDdrawLine(dc, lightEdge, r.left + 1, r.top, r.left + 1, r.bottom);
        }
        if (inDesign())
            paintDesignMarks(dc, n, r);
        else
            drawPane(dc, n, r, client);
    }
    return true;
}

void fldstatusbar::drawPane(os::Dc* dc, int n, const qrect& r, const qrect& client)
{
    SBARpane* p = pane(n);
    if (!p || !dc)
        return;
    // Inset by one, then two more at the sides (six on the left beside a separator); a plain
    // frame moves the content down by one, a pane without a sunken or raised frame by two.
    const int kindOfBorder = int(p->flags & SBARborderMask);
    const int32_t down = kindOfBorder == 0 ? 1 : kindOfBorder <= 2 ? 0 : 2;
    // For a rectangle from 10,2 to 110,20 with border kind 1 and no separator, the content runs
    // from 13,3 to 107,19. With a separator it starts at 17, and with border kind 0 it runs from 4
    // to 20 vertically.
    const qrect inner{r.left + 1 + (p->separator ? 6 : 2), r.top + 1 + down, r.right - 1 - 2, r.bottom - 1 + down};
    if (p->progress) {
        drawProgress(dc, n, inner);
        return;
    }
    // The text's calculations are evaluated each time the pane is drawn.
    const std::string shown = FLDlistLineText(this, n);
    if (shown.empty()) {
        // An empty text cannot be cut off. For pane 1 the mark decides in eventProc whether a
        // tooltip gives the full text, so it must follow what was drawn last.
        p->cut = false;
        return;
    }
    // Moving the content down can take its bottom past the client area, so the clip is limited to
    // both.
    const qrect clipTo{inner.left, inner.top, std::min(inner.right, client.right), std::min(inner.bottom, client.bottom)};
    p->cut = !drawText(dc, shown, p->justification, p->colour, inner, clipTo);
}

// In design mode a pane without a frame shows its outline dotted, and the selected pane a block on
// each edge that can be dragged (pane 1's left edge cannot).
void fldstatusbar::paintDesignMarks(os::Dc* dc, int n, const qrect& r)
{
    const SBARpane& p = panes[size_t(n - 1)];
    if (!(p.flags & SBARbordered)) {
        // The dots' gaps take the background colour: the bar's face, whatever was drawn last.
        GDIsetBkColor(dc, barFace);
        os::Handle pen = GDIcreatePenStyle(1, darkEdge, dottedPen);
        os::Handle old = GDIselectObject(dc, pen);
        GDIframeRect(dc, &r);
        GDIselectObject(dc, old);
        GDIdeleteObject(pen);
    }
    if (n != selectedPane)
        return;
    // The blocks leave two pixels free above and below: a pane from 0 to 19 gets blocks 16 high,
    // from 2 to 17. A pane too low for that gets none.
    const int32_t h = r.bottom - r.top + 1 - 4;
    if (h <= 0)
        return;
    const int32_t top = r.top + 2;
    for (int32_t x : {r.left, r.right}) {
        if (x == r.left && n == 1)
            continue;
        // Four pixels wide, across the pane's edge.
        solid(dc, qrect{x - 2, top, x + 1, top + h - 1}, designSelection);
    }
}

intptr_t fldstatusbar::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == SBARmHelp && wp == SBARhelpText) {
        // A help or status message (or the text typed into pane 1) shows in pane 1; the parent
        // hears of it with the edit target.
        const auto* text = reinterpret_cast<const char*>(lp);
        // The text is read as a calculation text; null empties the pane. The parent is told
        // whether or not the text could be read.
        FLDlistLine(this, 1, text ? std::string(text) : std::string(), false);
        if (parent)
            parent->eventProc(FLDgetHwnd(parent), SBARmHelp, reinterpret_cast<uintptr_t>(editTarget), lp, 0);
        return 1;
    }
    // Releasing the button tries to start an edit; whatever comes of it, the message goes on to
    // the base class.
    if (message == FLDmLeftUp)
        editFirstPane();
    if (message == WNDmBorderInset && lp && edgeStyle) {
        // The rectangle holds an amount of room for each side, not a position. Only the side with
        // the edge line gets any.
        auto* room = reinterpret_cast<qrect*>(lp);
        *room = qrect{0, 0, 0, 0};
        (barAtTop ? room->bottom : room->top) = edgeRoom();
        return 1;
    }
    if (message == WNDmPaintBorder && wp && lp && edgeStyle) {
        paintEdge(reinterpret_cast<os::Dc*>(wp), *reinterpret_cast<const qrect*>(lp));
        return 1;
    }
    // Offers pane 1's full text as the tooltip when its last drawing cut it off, for the whole
    // client area of the bar.
    if (message == FLDmTooltip && wp == FLDtipAsked && lp && editTarget && pane(1) && pane(1)->cut) {
        auto* tip = reinterpret_cast<FLDtipRequest*>(lp);
        qrect client;
        WNDgetClientRect(win, &client);
        tip->text = FLDlistLineText(this, 1);
        tip->left = client.left, tip->top = client.top, tip->right = client.right, tip->bottom = client.bottom;
        tip->ready = true;
        return 0;
    }
    // The bar's height follows its font while its place and width stay: a font 14 high gives a bar
    // 23 high. The base class then handles the message too.
    if (message == FLDmTextSpec) {
        qfnt font = FLDfontOf(this);
        qrect r;
        FLDgetRectInParent(this, r);
        WNDmoveWindow(win, r.left, r.top, r.right - r.left + 1, GDIfontHeight(&font) + 9, true);
    }
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

// Reads or sets the number of panes. False means the request was not handled here; an assignment
// with a bad number is handled, and answers true with a result of no.
bool FLDstatusBarAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    fldstatusbar* bar = FLDasStatusBar(field);
    if (!bar || id != propPaneCount)
        return false;
    if (op == FLDopCanAssign) {
        result.setBool(fvbYes, 0);
        return true;
    }
    if (op == FLDopGet) {
        result.setLong(bar->count());
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    bool ok = false;
    int32_t n = value->getLongConv(ok);
    // A negative number must be refused here, because addPanes would take it as a request for one
    // more pane.
    ok = ok && n >= 0 && n <= SBARmaxPanes;
    if (ok)
        bar->addPanes(n, SBARaddedWidth, SBARaddedFlags);
    result.setBool(ok ? fvbYes : fvbNo, 0);
    return true;
}
