// menus/menubarfield: the titles laid out from the left, 12 pixels wider than their text, drawn
// pushed while their menu is open; the menu mode runs each title's menu in turn until a line is
// chosen or the user leaves the menus.
#include "menus/menubarfield.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/queue.h"
#include "fields/tree.h"
#include "menus/menubar.h"
#include "menus/menunums.h"
#include "menus/popup.h"
#include "os/update.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"

namespace {

// Lays out and paints a row of menu titles and runs the loop that opens their menus. Clicks,
// mnemonics and F10 all lead to openTitle, which stays in its loop while MENUtrackTitle shows one
// menu after another. Events that reach the field meanwhile talk to that loop through menuMode_,
// open_ and next_: switchTo leaves a title in next_ and cancels the popup, and the loop picks it
// up. Painting reads open_, so it must be set before a title is redrawn.
constexpr int32_t firstLeft = 2, titlePadding = 12, textInset = 6;
constexpr uint32_t backColour = GDIcolourNumber(4), textColour = GDIcolourNumber(7),
                   pushedColour = GDIcolourNumber(13), pushedTextColour = GDIcolourNumber(14),
                   greyTextColour = GDIcolourNumber(17);

// The field's rectangle in its parent (inclusive).
qrect placeOf(const fldbasic* f)
{
    qrect r;
    // The cast is there only because FLDgetRectInParent takes a pointer to a non-const field.
    FLDgetRectInParent(const_cast<fldbasic*>(f), r);
    return r;
}

}  // namespace

FLDmenuBar::FLDmenuBar(const FLDCREATE* record) : fldbasic(record) {}

FLDmenuBar::~FLDmenuBar()
{
    // Gives back the references addMenu took.
    for (Title& t : titles_)
        MENUrelease(t.menu);
}

bool FLDmenuBar::addMenu(qmenuref menu)
{
    qmenu* m = MENUfromRef(menu);
    if (!m || titleCount() >= FLDmenuBarTitles)
        return false;
    Title t;
    MENUassignRef(t.menu, menu);
    // Text and width are taken once, here, so a title changed in the menu later does not show in
    // this row.
    splitMnemonic(m->title, t.text, t.mnemonic);
    // Each title starts where the last one ends. A first text 40 pixels wide gives edges 2 and 54,
    // and the next title starts at 54.
    t.left = titles_.empty() ? firstLeft : titles_.back().right;
    t.right = t.left + MENUmeasureText(t.text, 0) + titlePadding;
    titles_.push_back(std::move(t));
    invalidateRect(nullptr);
    return true;
}

void FLDmenuBar::splitMnemonic(const std::string& title, std::string& text, uint16_t& mnemonic)
{
    text = title;
    mnemonic = 0;
    // "E&xit" becomes "Exit" with mnemonic 2. An ampersand at the very end is removed but marks
    // nothing, and a second one stays in the text.
    size_t amp = text.find('&');
    if (amp != std::string::npos) {
        text.erase(amp, 1);
        if (amp < text.size())
            mnemonic = uint16_t(amp + 1);
    }
}

int FLDmenuBar::titleAt(qpoint p) const
{
    qrect r = placeOf(this);
    if (p.y < 0 || p.y > r.bottom - r.top)
        return 0;
    // The right edge is exclusive, so a point on the border of two titles belongs to the
    // right-hand one.
    for (size_t i = 0; i < titles_.size(); i++)
        if (p.x >= titles_[i].left && p.x < titles_[i].right)
            return int(i) + 1;
    return 0;
}

std::pair<int32_t, int32_t> FLDmenuBar::titleEdges(int title) const
{
    if (title < 1 || title > titleCount())
        return {0, 0};
    return {titles_[size_t(title - 1)].left, titles_[size_t(title - 1)].right};
}

bool FLDmenuBar::titleEnabled(int title) const
{
    // The title must lie between 1 and titleCount, as it is used as an index unchecked. A menu
    // that is gone counts as disabled.
    qmenu* m = MENUfromRef(titles_[size_t(title - 1)].menu);
    return m && MENUtitleState(*m, false) == MENUtitleEnabled;
}

void FLDmenuBar::redrawTitle(int title)
{
    // Title 0 is ignored, so callers can pass open_ even when nothing is open.
    if (title < 1 || title > titleCount())
        return;
    qrect r = placeOf(this);
    // The rectangle is inclusive, hence the right edge less 1.
    qrect t{titles_[size_t(title - 1)].left, 0, titles_[size_t(title - 1)].right - 1, r.bottom - r.top};
    invalidateRect(&t);
    if (os::Win w = FLDgetHwnd(this))
        os::winUpdate(w);
}

bool FLDmenuBar::openTitle(int title)
{
    // Menu mode does not nest: a call made while a menu is open is refused.
    if (title < 1 || title > titleCount() || menuMode_)
        return false;
    menuMode_ = true;
    if (notify)
        notify(FLDmenuBarEnter);
    qevent* chosen = nullptr;
    const int n = titleCount();
    bool fromKeys = false;  // the titles after the first are reached with Left and Right
    // One run shows at most 64 menus, then the menu mode ends.
    for (int guard = 0; title && guard < 64; ++guard) {
        const int before = open_;
        open_ = title;
        redrawTitle(before);
        redrawTitle(title);
        if ((mayOpen && !mayOpen(title)) || !titleEnabled(title))
            break;
        const os::Win win = FLDgetHwnd(this);
        const Title& t = titles_[size_t(title - 1)];
        qrect r = placeOf(this);
        int step = 0;
        // Cleared before tracking, so that only a request made while this menu is open counts.
        next_ = 0;
        chosen = MENUtrackTitle(t.menu, win, os::Rect{t.left, 0, t.right, r.bottom - r.top + 1}, step, fromKeys);
        // A chosen command wins over a request to switch. The mouse asked for the switch, so the
        // next menu is not opened as if from the keys.
        if (!chosen && next_) {
            title = std::exchange(next_, 0);
            fromKeys = false;
            continue;
        }
        // Neither a command nor a step means the user left the menus.
        if (chosen || !step)
            break;
        fromKeys = true;
        // Left and Right walk round the titles: from the last to the first and back.
        title = (title - 1 + step + n) % n + 1;
    }
    // Every way out of the loop comes through here, so each enter notification gets its leave, and
    // the window hears it before the command is queued.
    leaveMenuMode();
    return MENUqueueChosen(chosen);
}

qevent* FLDmenuBar::shortcutCommand(const qkey& key) const
{
    if (menuMode_)
        return nullptr;
    for (int i = 1; i <= titleCount(); i++) {
        if ((mayOpen && !mayOpen(i)) || !titleEnabled(i))
            continue;
        // The object found is new and passes to the caller, which has to queue or delete it.
        if (qevent* chosen = MENUfindKey(titles_[size_t(i - 1)].menu, key))
            return chosen;
    }
    return nullptr;
}

void FLDmenuBar::leaveMenuMode()
{
    const int was = open_;
    // Zeroed before the redraw so the title is painted unpushed; menuMode_ is cleared before
    // notify, so the window may open a title from there.
    open_ = 0;
    redrawTitle(was);
    menuMode_ = false;
    if (notify)
        notify(FLDmenuBarLeave);
}

bool FLDmenuBar::paint(os::Win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return false;
    os::Dc& dc = *ps.dc;
    qrect r = placeOf(this);
    const int32_t height = r.bottom - r.top + 1;
    GDIfillColour(dc, os::Rect{0, 0, r.right - r.left + 1, height}, backColour);
    qfnt f = GDImenuFont;
    f.style = GDImenuFontStyle;
    os::Handle font = GDIcreateFont(&f, f.style);
    os::Handle old = dc.selectObject(font);
    dc.setBkMode(os::BkTransparent);
    // Centres the text in the height less 2: a height of 23 and a font of 13 give y = 4.
    const int32_t y = (height - 2 - GDIfontPart(&f, f.style, eGDIfontHeight)) / 2;
    for (size_t i = 0; i < titles_.size(); i++) {
        const Title& t = titles_[i];
        const bool pushed = open_ == int(i) + 1, enabled = titleEnabled(int(i) + 1);
        if (pushed)
            GDIfillColour(dc, os::Rect{t.left, 0, t.right, height - 2}, pushedColour);
        GDIsetTextColor(&dc, !enabled ? greyTextColour : pushed ? pushedTextColour : textColour);
        GDIdrawText(&dc, t.left + textInset, y, t.text.data(), uint16_t(std::min<size_t>(t.text.size(), 0xFFFF)), 0);
        if (t.mnemonic) {
            // The mnemonic counts from 1, so the text before it has mnemonic - 1 characters. For
            // "Exit" with mnemonic 2 the line starts after the width of "E" and is as wide as "x".
            const int32_t from = t.left + textInset + MENUmeasureText(t.text.substr(0, t.mnemonic - 1), 0);
            const int32_t to = from + MENUmeasureText(t.text.substr(t.mnemonic - 1, 1), 0);
            const int32_t line = y + GDIfontPart(&f, f.style, eGDIfontAscent) + 1;
            GDIfillColour(dc, os::Rect{from, line, to, line + 1}, !enabled ? greyTextColour : pushed ? pushedTextColour : textColour);
        }
    }
    // The old font goes back in first, as GDI objects must not be deleted while selected into a
    // device context.
    dc.selectObject(old);
    GDIdeleteObject(font);
    return true;
}

void FLDmenuBar::switchTo(int title)
{
    if (!menuMode_ || title < 1 || title > titleCount() || title == open_ || !MENUpopupShown())
        return;
    // Stored before the popup is cancelled, so openTitle finds it as soon as tracking returns.
    next_ = title;
    MENUcancelPopup();
}

bool FLDmenuBar::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (message == FLDmMouseMove && menuMode_) {
        if (int t = titleAt(point))
            switchTo(t);
        // In menu mode every mouse move is consumed, even one that is over no title.
        return true;
    }
    if (message == FLDmLeftDown && !menuMode_) {
        if (int t = titleAt(point)) {
            openTitle(t);
            return true;
        }
    }
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

bool FLDmenuBar::openByKey(const qkey& key)
{
    if (menuMode_)
        return false;
    const auto mayOpenTitle = [&](int i) { return (!mayOpen || mayOpen(i)) && titleEnabled(i); };
    if (key.isAlt()) {
        // A key without a character is compared by its virtual code, which for letters is the
        // capital letter.
        const uint32_t ch = key.isCharacter() ? key.getChar() : uint32_t(key.getVChar());
        for (int i = 1; i <= titleCount(); i++) {
            const Title& t = titles_[size_t(i - 1)];
            // Both sides are upper-cased, so case does not matter. A title that may not open is
            // passed over, leaving the letter to a later title with the same mnemonic.
            if (t.mnemonic && std::toupper(uint8_t(t.text[t.mnemonic - 1])) == std::toupper(int(ch & 0xFF)) &&
                mayOpenTitle(i))
                return openTitle(i);
        }
        return false;
    }
    // F10 alone, as it opens a desktop window's menu bar.
    if (key.isVirtual() && key.getVChar() == MENUkeyF10 && !key.isCtrl() && !key.isShift())
        for (int i = 1; i <= titleCount(); i++)
            if (mayOpenTitle(i))
                return openTitle(i);
    return false;
}

bool FLDmenuBar::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Mnemonics and F10 are tried before the shortcuts of the menu lines.
    if (message == FLDmKeyDown && openByKey(key))
        return true;
    // A shortcut key of a line in one of the bar's menus chooses that line.
    if (message == FLDmKeyDown && !menuMode_) {
        if (MENUqueueChosen(shortcutCommand(key)))
            return true;
    }
    return fldbasic::keyEvent(win, message, key, flag);
}
