// platform/framebar: the status line and the window bar of the frame window. Both take their
// room from the client area when the frame's non-client area is measured, and are drawn after
// the frame's border and caption; the bar is drawn off-screen and copied in one step.
#include "platform/framebar.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/command.h"
#include "core/config.h"
#include "core/errnums.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/texts.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/display.h"
#include "os/message.h"
#include "os/update.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"

namespace {

// The key under which the bar's place is stored; init reads it and setPosition writes it, so
// changing either number loses a place already saved.
constexpr int barGroup = 29, barId = 1000;
constexpr int defaultFontText = 29000;
constexpr uint8_t swissVariable = 34;
constexpr int32_t widestEntry = 150;
// The bar's place menu: its commands, the places they stand for and their texts.
constexpr int32_t barCommands[3] = {ACMDwindowBarTop, ACMDwindowBarBottom, ACMDwindowBarOff};
// This array, barCommands and barLineNames run in parallel with the three texts that start at
// barLineTexts. The place menu walks them by one index, so a new place needs a row in each and a
// longer loop in ncButtonDown.
constexpr int barPlaces[3] = {WNDbarTop, WNDbarBottom, WNDbarOff};
constexpr int barLineTexts = 20321;
const char* const barLineNames[3] = {"&Top", "&Bottom", "&Off"};
constexpr uint32_t faceColour = GDIcolourNumber(51), lineColour = GDIcolourNumber(22), lightColour = GDIcolourNumber(54),
                   shadowColour = GDIcolourNumber(52), textColour = GDIcolourNumber(18);

// Falls back when the load returns zero or less, so a missing or empty text still leaves the menu
// line readable.
std::string textOr(int number, const char* fallback)
{
    str255 t;
    int n = RESloadString(number, t);
    return n > 0 ? std::string(reinterpret_cast<const char*>(t.chars()), size_t(n)) : fallback;
}

WNDframeExtras& status() { return WNDframeExtras::the(); }

WNDwindowBar& bar() { return WNDwindowBar::the(); }

bool maximised() { return APPframeWindow() && os::winIsZoomed(APPframeWindow()); }

// Until the system's scroll bar width is known the grip takes 16. Hit testing, the status text's
// right edge and the bar's entry widths share this value, so they agree on where the grip begins.
int32_t gripWidth() { return GDIscrollBarWidth > 0 ? GDIscrollBarWidth : 16; }

// Moves, sizes and reorders nothing: the frameChanged flag makes the system ask for the client
// area again, which reaches the ncCalcSize case of WNDframeNonClientProc. It must follow a change
// to the shown flags, the place or a height, since that case reads them afresh.
void frameChanged()
{
    if (os::Win f = APPframeWindow())
        os::winSetPos(f, 0, 0, 0, 0, 0,
                      os::swp::noSize | os::swp::noMove | os::swp::noZOrder | os::swp::noActivate |
                          os::swp::frameChanged);
}

// Painting alone, with no new layout. Callers that change how much room the strips take call
// frameChanged first, so that the strips are drawn at their new places.
void repaintNonClient()
{
    if (os::Win f = APPframeWindow())
        WNDrepaintFrameNonClient(f, false, false);
}

qfnt statusFont()
{
    WNDframeExtras& s = status();
    qfnt f;
    GDIsetFontName(&f, s.fontName.data(), uint16_t(s.fontName.size()));
    f.size = s.fontSize;
    f.pitchAndFamily = s.pitchFamily;
    return f;
}

// Before the drawing layer has read the system fonts, a font measures as this high.
constexpr int32_t unreadFontHeight = 13;
// The menu bar's height doubles as the sign that the system fonts were read. Measuring then uses a
// fixed height, and drawText draws nothing.
bool fontsRead() { return GDImenuBarHeight > 0; }

void measureStatus()
{
    qfnt f = statusFont();
    // The font's height, 2 more for the leading the new look keeps, and 4 around it.
    const int32_t h = fontsRead() ? GDIfontPart(&f, 0, eGDIfontHeight) : unreadFontHeight;
    // A font of height 13 gives a line of 13 + 2 + 4 = 19, and one lower than 8 counts as 8, which
    // gives 14. The result is never 0, so 0 can stand for a height not yet measured.
    status().statusHeight = std::max<int32_t>(h, 8) + 2 + 4;
}

// The frame's client rectangle in screen coordinates.
bool clientOnScreen(os::Rect& out)
{
    os::Win f = APPframeWindow();
    os::Rect c;
    if (!f || !os::winClientRect(f, c))
        return false;
    os::Point tl = os::winClientToScreen(f, os::Point{0, 0});
    out = os::Rect{tl.x, tl.y, tl.x + c.width(), tl.y + c.height()};
    return true;
}

// Turns a screen rectangle into one counted from the frame window's top-left corner, which is the
// origin of the window context the strips are drawn in. An empty rectangle passes through
// unchanged, so callers can still test it with empty().
os::Rect relative(const os::Rect& r, bool screen)
{
    if (screen || r.empty())
        return r;
    os::Rect wr;
    os::winRect(APPframeWindow(), wr);
    return os::Rect{r.left - wr.left, r.top - wr.top, r.right - wr.left, r.bottom - wr.top};
}

// A text cut to a width, with "..." where it was cut; true when it was.
bool fitted(const std::string& text, const qfnt& f, int32_t width, std::string& out)
{
    auto w = [&](const std::string& s) {
        return s.empty() ? 0 : GDItextWidth(s.data(), uint16_t(std::min<size_t>(s.size(), 0xFFFF)), &f);
    };
    out = text;
    if (w(out) <= width)
        return false;
    // Takes one byte at a time off the end and measures again with the dots included, so the
    // result fits as a whole. When the dots alone are too wide, the loop ends with an empty text
    // and the dots are still returned.
    while (!out.empty() && w(out + "...") > width)
        out.pop_back();
    out += "...";
    return true;
}

// Measures with the same style it draws with, because a style can change the width and so where
// the text is cut. When the fonts have not been read it returns early and leaves the caller's cut
// flag as it was.
void drawText(os::Dc& dc, const qfnt& f, uint8_t style, const os::Rect& r, const std::string& text, bool* cut)
{
    if (!fontsRead())
        return;
    std::string shown;
    qfnt styled = f;
    styled.style = style;
    bool wasCut = fitted(text, styled, r.width(), shown);
    if (cut)
        *cut = wasCut;
    os::Handle font = GDIcreateFont(&f, style);
    os::Handle old = dc.selectObject(font);
    dc.setBkMode(os::BkTransparent);
    GDIsetTextColor(&dc, textColour);
    // Centres the text in the height, with the odd pixel going above it: a font of 13 in a
    // rectangle of 20 starts (20 - 13 + 1) / 2 = 4 pixels down.
    int32_t y = r.top + (r.height() - GDIfontPart(&f, style, eGDIfontHeight) + 1) / 2;
    if (!shown.empty())
        GDIdrawText(&dc, r.left, y, shown.data(), uint16_t(std::min<size_t>(shown.size(), 0xFFFF)), 0);
    // The old font goes back into the context before the new one is deleted, as a GDI object must
    // not be deleted while it is selected.
    dc.selectObject(old);
    GDIdeleteObject(font);
}

// The size grip: three diagonal ridges at the bottom-right corner.
void drawGrip(os::Dc& dc, const os::Rect& r)
{
    if (maximised())
        return;
    // Each ridge climbs one pixel up for each pixel right, from the bottom edge to the right edge,
    // and they are 3, 7 and 11 pixels long for k of 0, 1 and 2. Each light pixel has a shadow
    // pixel to its right. A maximised frame can't be sized by its corner, so it shows no grip.
    const int32_t right = r.right - 2, bottom = r.bottom - 2;
    for (int k = 0; k < 3; k++)
        for (int32_t i = 0; i < 4 * (k + 1) - 1; i++) {
            int32_t x = right - 4 * (k + 1) + 1 + i, y = bottom - i;
            GDIfillColour(dc, os::Rect{x, y, x + 1, y + 1}, lightColour);
            GDIfillColour(dc, os::Rect{x + 1, y, x + 2, y + 1}, shadowColour);
        }
}

void drawStatus(os::Dc& dc, const os::Rect& r)
{
    GDIfillColour(dc, r, faceColour);
    GDIfillColour(dc, os::Rect{r.left, r.top, r.right, r.top + 1}, lineColour);
    GDIfillColour(dc, os::Rect{r.left, r.top + 1, r.right, r.top + 2}, lightColour);
    const WNDframeExtras& s = status();
    if (!s.statusText.empty()) {
        // The text starts half the line's height in from the left, below the two edge lines, and
        // stops short of the grip's width even when no grip is drawn, so a maximised frame cuts it
        // at the same distance from the right.
        os::Rect t{r.left + s.statusHeight / 2, r.top + 2, r.right - gripWidth(), r.bottom};
        drawText(dc, statusFont(), 0, t, s.statusText, nullptr);
    }
    drawGrip(dc, r);
}

// Draws one entry and also writes to it: the flags are set again at the end from what was drawn,
// and ncMouseMove later reads the cut flag to decide whether a tip is due.
void drawEntry(os::Dc& dc, WNDbarEntry& e, const os::Rect& r)
{
    const bool top = e.flags & 1;
    // A raised box, or the pressed box with the dither for the top window.
    GDIfillColour(dc, r, faceColour);
    GDIfillColour(dc, os::Rect{r.left, r.top, r.right, r.top + 1}, top ? shadowColour : lightColour);
    GDIfillColour(dc, os::Rect{r.left, r.top, r.left + 1, r.bottom}, top ? shadowColour : lightColour);
    GDIfillColour(dc, os::Rect{r.left, r.bottom - 1, r.right, r.bottom}, top ? lightColour : shadowColour);
    GDIfillColour(dc, os::Rect{r.right - 1, r.top, r.right, r.bottom}, top ? lightColour : shadowColour);
    if (top) {
        os::Handle brush = GDIcreateBrush(11);
        GDIsetTextColor(&dc, faceColour);
        GDIsetBkColor(&dc, lightColour);
        dc.fillRect(os::Rect{r.left + 2, r.top + 2, r.right - 3, r.bottom - 3}, brush);
        GDIdeleteObject(brush);
    }
    // A box of 16 by 16, centred in the height. The title begins 3 pixels after it, so an entry
    // 150 wide leaves 150 - 20 - 2 = 128 for the title. The room stays reserved when there is no
    // icon to draw.
    os::Rect icon{r.left + 1, r.top + (r.height() - 16) / 2, r.left + 17, r.top + (r.height() - 16) / 2 + 16};
    if (const auto& draw = PLATserviceTable().icons.drawInBox; draw && e.icon) {
        qrect box{icon.left, icon.top, icon.right, icon.bottom};
        draw(&dc, uint32_t(e.icon), box, 2, true);
    }
    os::Rect title{icon.right + 3, r.top + 1, r.right - 2, r.bottom - 1};
    bool cut = false;
    drawText(dc, GDImenuFont, uint8_t(GDImenuFontStyle | (top ? 1 : 0)), title, e.title, &cut);
    e.flags = (top ? 1 : 0) | (cut ? 2 : 0);
}

// Leaves the cut flag (2) out of the comparison, because drawing sets it and a freshly built list
// does not have it yet. Compared as well, a single cut title would make each rebuild look like a
// change.
bool sameEntries(const std::vector<WNDbarEntry>& a, const std::vector<WNDbarEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].id != b[i].id || a[i].title != b[i].title || a[i].icon != b[i].icon || a[i].object != b[i].object ||
            (a[i].flags & ~2) != (b[i].flags & ~2))
            return false;
    return true;
}

}  // namespace

// ---- the status line ----

void WNDshowStatusLine()
{
    if (status().statusShown)
        return;
    status().statusShown = true;
    // The height has to be known before frameChanged, since the layout it sets off takes that
    // height from the client area.
    if (!status().statusHeight)
        measureStatus();
    frameChanged();
    repaintNonClient();
}

void WNDhideStatusLine()
{
    if (!status().statusShown)
        return;
    status().statusShown = false;
    frameChanged();
    repaintNonClient();
}

bool WNDstatusLineVisible() { return status().statusShown && !(APPframeWindow() && os::winIsIconic(APPframeWindow())); }

void WNDsetStatusText(const strxxx& text)
{
    std::string t(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    // An unchanged text returns early, which spares the non-client area a repaint when the same
    // text is set repeatedly.
    if (t == status().statusText)
        return;
    status().statusText = t;
    repaintNonClient();
}

void WNDclearStatusText()
{
    if (status().statusText.empty())
        return;
    status().statusText.clear();
    repaintNonClient();
}

const std::string& WNDstatusText() { return status().statusText; }

void WNDsetStatusFont(const strxxx& name, uint8_t size, bool useSystem)
{
    WNDframeExtras& s = status();
    // With useSystem the name and size arguments are ignored, and once a font was set by name the
    // call changes nothing.
    if (useSystem) {
        if (s.explicitFont)
            return;
        char face[256] = {};
        uint16_t n = GDIgetFontName(&GDIstatusFont, face, sizeof face);
        s.fontName.assign(face, n);
        s.fontSize = GDIstatusFont.size ? GDIstatusFont.size : 8;
        s.pitchFamily = GDIstatusFont.pitchAndFamily;
    } else {
        s.explicitFont = true;
        s.fontName.assign(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        str255 face(name);
        int32_t pitch = 0, trueType = 0, charset = 0;
        const auto& lookup = PLATserviceTable().fonts.screenFont;
        s.pitchFamily = lookup && lookup(face, pitch, trueType, charset) ? uint8_t(pitch) : swissVariable;
        s.fontSize = size;
    }
    measureStatus();
    if (s.statusShown) {
        // Hiding and showing again lays the frame out with the new height. Both functions do
        // nothing when the state already matches, so showing alone would have no effect here.
        WNDhideStatusLine();
        WNDshowStatusLine();
    }
}

void WNDresetStatusLine(bool shown)
{
    str255 t;
    RESloadString(defaultFontText, t);
    std::string text(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    size_t semi = text.find(';');
    std::string name = text.substr(0, std::min<size_t>(semi, 83));
    // The size is later held to 1 to 72: "Name" gives 8, "Name;" reads as 0 and becomes 1, and
    // "Name;200" becomes 72. The name part is cut to at most 83 bytes.
    int size = semi == std::string::npos ? 8 : std::atoi(text.c_str() + semi + 1);
    str255 face;
    face.set(name.c_str(), STRtagOs);
    // Setting a font by name marks it as explicit. The default font is not a choice of that kind,
    // so the earlier mark is put back afterwards and the system's status font can still replace
    // the default.
    const bool wasExplicit = status().explicitFont;
    WNDsetStatusFont(face, uint8_t(std::clamp(size, 1, 72)), false);
    status().explicitFont = wasExplicit;
    if (shown)
        WNDshowStatusLine();
    else
        WNDhideStatusLine();
}

void WNDstatusFontText(strxxx& out)
{
    std::string t = status().fontName + ";" + std::to_string(status().fontSize);
    out.set(t.c_str(), STRtagOs);
}

uint8_t WNDstatusFontPitchFamily() { return status().pitchFamily; }

int32_t WNDstatusLineHeight()
{
    if (!status().statusHeight)
        measureStatus();
    return status().statusHeight;
}

os::Rect WNDstatusLineRect(bool screen)
{
    os::Rect c;
    if (!WNDstatusLineVisible() || !clientOnScreen(c))
        return {};
    // A bottom bar lies between the client area and this line. With the client ending at 600, a
    // bar of 26 and a line of 19, the line runs from 626 to 645.
    int32_t top = c.bottom + (bar().position() == WNDbarBottom ? bar().height() : 0);
    return relative(os::Rect{c.left, top, c.right, top + WNDstatusLineHeight()}, screen);
}

// ---- the window bar ----

WNDframeExtras& WNDframeExtras::the()
{
    static WNDframeExtras extras;
    return extras;
}

WNDwindowBar& WNDwindowBar::the()
{
    static WNDwindowBar windowBar;
    return windowBar;
}

void WNDwindowBar::init()
{
    int32_t p = 0;
    CFGget(barGroup, barId, p, WNDbarOff);
    // A stored number outside the known places counts as no bar, so position_ holds one of the
    // three places from here on.
    position_ = p >= WNDbarOff && p <= WNDbarTop ? int(p) : WNDbarOff;
    measure();
    if (position_ != WNDbarOff)
        rebuild(false);
}

void WNDwindowBar::measure()
{
    int32_t h = (fontsRead() ? GDIfontPart(&GDImenuFont, GDImenuFontStyle, eGDIfontLineHeight) : unreadFontHeight) + 12;
    height_ = h + (h & 1);
    if (position_ != WNDbarOff) {
        frameChanged();
        repaintNonClient();
    }
}

void WNDwindowBar::setPosition(int position)
{
    if (position == position_ || position < WNDbarOff || position > WNDbarTop)
        return;
    position_ = position;
    // The place is written and saved before the frame is laid out again. The entries are dropped
    // or rebuilt before the repaint too, so the bar is not drawn from an old list.
    CFGsetValue(barGroup, barId, position);
    CFGsave();
    if (position == WNDbarOff)
        entries_.clear();
    else
        rebuild(false);
    frameChanged();
    repaintNonClient();
}

void WNDwindowBar::rebuild(bool repaint)
{
    if (position_ == WNDbarOff)
        return;
    std::vector<WNDbarEntry> next;
    xwnd* top = XWNDtopWindow();
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        // A minimised window keeps its entry even when the system does not report it as visible.
        if (!o->window || (!os::winIsVisible(o->window) && !o->minimised))
            continue;
        str255 title;
        XWNDgetTitle(o, title);
        if (title.length() <= 0)
            continue;
        WNDbarEntry e;
        e.id = int32_t(o->serial);
        e.title.assign(reinterpret_cast<const char*>(title.chars()), size_t(title.length()));
        e.icon = o->iconId;
        e.object = o;
        e.flags = o == top ? 1 : 0;
        next.push_back(std::move(e));
    }
    // Sorting by id, not keeping the order of the walk, lets an entry hold its place in the bar
    // when another window comes to the front.
    std::stable_sort(next.begin(), next.end(), [](const WNDbarEntry& x, const WNDbarEntry& y) { return x.id < y.id; });
    if (sameEntries(next, entries_))
        return;
    // Replacing the list clears the cut flags, which come back with the next drawing. Indexes and
    // references into the old list no longer hold after this.
    entries_ = std::move(next);
    if (repaint)
        if (os::Win f = APPframeWindow())
            WNDrepaintFrameNonClient(f, true, true);
}

os::Rect WNDgetBarStripRect(bool screen)
{
    const WNDwindowBar& b = bar();
    os::Rect c;
    if (b.position() == WNDbarOff || !clientOnScreen(c))
        return {};
    os::Rect r = b.position() == WNDbarTop ? os::Rect{c.left, c.top - b.height(), c.right, c.top}
                                           : os::Rect{c.left, c.bottom, c.right, c.bottom + b.height()};
    return relative(r, screen);
}

// Each entry is followed by a gap of 3. In a bar 1000 wide without a grip, ten entries get (1000 -
// 2) / 10 - 3 = 96 each, and with few entries the limit of 150 applies. Room for the grip is left
// out only when the bar itself carries it: at the bottom, with no status line below, in a frame
// that is not maximised.
int32_t WNDwindowBar::entryWidth(const os::Rect& r) const
{
    if (entries_.empty())
        return widestEntry;
    const int32_t grip = !status().statusShown && position_ == WNDbarBottom && !maximised() ? gripWidth() : 0;
    return std::min(widestEntry, (r.width() - grip - 2) / int32_t(entries_.size()) - 3);
}

os::Rect WNDwindowBar::entryRect(int index, int32_t width, bool screen) const
{
    int32_t top = 3, bottom = height_ - 1;
    // One pixel higher for a top bar, whose edge line is its last row; a bottom bar has that line
    // in its first row.
    if (position_ == WNDbarTop)
        top--, bottom--;
    // Entries start at 3 and repeat every width + 3: with a width of 96 the first three begin at
    // 3, 102 and 201.
    const int32_t left = 3 + (index - 1) * (width + 3);
    os::Rect r{left, top, left + width, bottom};
    if (screen) {
        os::Rect strip = WNDgetBarStripRect(true);
        r = os::Rect{r.left + strip.left, r.top + strip.top, r.right + strip.left, r.bottom + strip.top};
    }
    return r;
}

// Two counts run here. The place on screen counts live windows, as draw does, while the result is
// the position in entries_, which callers use less 1 as an index. With the first of three windows
// gone, a point on the first box drawn returns 2.
int WNDwindowBar::entryAt(os::Point screen, os::Rect* rect) const
{
    os::Rect strip = WNDgetBarStripRect(true);
    if (strip.empty() || !strip.contains(screen.x, screen.y))
        return 0;
    const int32_t w = entryWidth(strip);
    int shown = 0;
    for (size_t i = 0; i < entries_.size(); i++) {
        if (!WNDisLiveTopWindow(entries_[i].object))
            continue;
        os::Rect r = entryRect(++shown, w, true);
        if (r.contains(screen.x, screen.y)) {
            if (rect)
                *rect = r;
            return int(i) + 1;
        }
    }
    return 0;
}

// Counts live windows in the same way as entryAt and draw, so the rectangle matches the entry on
// screen.
bool WNDwindowBar::windowEntryRect(xwnd* object, os::Rect& out) const
{
    const os::Rect strip = WNDgetBarStripRect(true);
    if (strip.empty())
        return false;
    const int32_t w = entryWidth(strip);
    int shown = 0;
    for (const WNDbarEntry& e : entries_) {
        if (!WNDisLiveTopWindow(e.object))
            continue;
        ++shown;
        if (e.object == object) {
            out = entryRect(shown, w, true);
            return true;
        }
    }
    return false;
}

void WNDwindowBar::placeMinimised(xwnd* object, os::WinPos& pos) const
{
    os::Rect c, entry;
    if (position_ == WNDbarOff || !APPframeWindow() || !os::winClientRect(APPframeWindow(), c) ||
        !windowEntryRect(object, entry))
        return;
    int32_t h = pos.height;
    // With noSize set, the height in pos is not in force, so the window's present height is used
    // when it can be read.
    os::Rect now;
    if ((pos.flags & os::swp::noSize) && os::winRectInParent(object->window, now))
        h = now.height();
    pos.x = entry.left - WNDgetBarStripRect(true).left;
    // Both coordinates are relative to the client area. A window 30 high goes to -31 above a
    // client area with a top bar, and to 601 below one that is 600 high with a bottom bar.
    // Clearing noMove makes the new position count.
    pos.y = position_ == WNDbarTop ? -h - 1 : c.height() + 1;
    pos.flags &= ~(os::swp::noMove);
}

void WNDwindowBar::draw(os::Dc& target)
{
    const os::Rect r = WNDgetBarStripRect(false);
    if (r.empty())
        return;
    os::Handle bm = os::createBitmap(r.width(), r.height(), 32);
    auto dc = os::Dc::memory();
    dc->selectObject(bm);
    const os::Rect all{0, 0, r.width(), r.height()};
    GDIfillColour(*dc, all, faceColour);
    // The edge line lies on the side that meets the client area: the last row of a top bar, the
    // first row of a bottom one.
    const int32_t edge = position_ == WNDbarTop ? all.bottom - 1 : 0;
    GDIfillColour(*dc, os::Rect{0, edge, all.right, edge + 1}, position_ == WNDbarBottom ? lightColour : shadowColour);
    const int32_t w = entryWidth(r);
    int shown = 0;
    for (WNDbarEntry& e : entries_) {
        // With very many entries the shared width can fall to 1 or below, and then the bar stays
        // blank apart from its edge.
        if (w <= 1)
            break;
        if (!WNDisLiveTopWindow(e.object))
            continue;  // a window that went takes no place
        drawEntry(*dc, e, entryRect(++shown, w, false));
    }
    target.bitBlt(r.left, r.top, r.width(), r.height(), dc.get(), 0, 0, os::kSrcCopy);
    // The memory context still has the bitmap selected, so it has to go before the bitmap is
    // deleted.
    dc.reset();
    os::deleteObject(bm);
    // With no status line the bottom bar is the frame's lowest strip and carries the grip. It is
    // drawn after the copy and straight into the target, as the copy would cover it.
    if (!status().statusShown && position_ == WNDbarBottom)
        drawGrip(target, r);
}


void WNDwindowBar::ncMouseMove(os::Win frame, int hit, os::Point screen)
{
    const auto& tip = PLATserviceTable().frame.barTip;
    const os::Point point = os::winScreenToClient(frame, screen);
    const os::Rect strip = WNDgetBarStripRect(true);
    // Over the grip the hit code is bottomRight and not border, so the tip goes there as well,
    // although the point is inside the strip. Clearing seen_ makes the next point over the bar
    // count as new.
    if (hit != os::hit::border || position_ == WNDbarOff || strip.empty() || !strip.contains(screen.x, screen.y)) {
        seen_ = false;
        if (tip)
            tip(frame, point, nullptr, os::Rect{}, os::Point{}, 0);
        return;
    }
    // Moves can be reported again with the pointer at rest; the same point is ignored so that the
    // tip is not asked for afresh each time.
    if (seen_ && screen == lastPoint_)
        return;
    seen_ = true;
    lastPoint_ = screen;
    if (!tip)
        return;
    os::Rect r;
    const int i = entryAt(screen, &r);
    const WNDbarEntry* e = i ? &entries_[size_t(i - 1)] : nullptr;
    if (!e || !(e->flags & 2) || !WNDisLiveTopWindow(e->object)) {
        tip(frame, point, nullptr, os::Rect{}, os::Point{}, 0);
        return;
    }
    const os::Point topLeft = os::winScreenToClient(frame, os::Point{r.left, r.top});
    const os::Rect area{topLeft.x, topLeft.y, topLeft.x + r.width(), topLeft.y + r.height()};
    const os::Point stripTop = os::winScreenToClient(frame, os::Point{strip.left, strip.top});
    const bool bottom = position_ == WNDbarBottom;
    // The tip is anchored on the bar's edge towards the client area: the upper edge of a bottom
    // bar, the lower edge of a top one. Rectangle and anchor are given in the frame's client
    // coordinates, where a top bar has negative y.
    const os::Point anchor{area.left, bottom ? stripTop.y : stripTop.y + strip.height()};
    tip(frame, point, &e->title, area, anchor, bottom ? 3 : 0);
}

bool WNDwindowBar::ncButtonDown(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, intptr_t& answer)
{
    SVCtell(PLATserviceTable().frame.toolTip, uint32_t(os::msg::ncLButtonDown));  // as for a press
    const os::Point p = os::pointFromLong(lp);
    if (message == os::msg::ncLButtonDown) {
        const int i = entryAt(p, nullptr);
        if (!i)
            return false;
        xwnd* o = entries_[size_t(i - 1)].object;
        // A press on the top window's own entry has no effect unless that window is minimised, but
        // it is still taken as handled. The rebuild afterwards moves the pressed look to the
        // window now in front.
        if (WNDisLiveTopWindow(o) && (o != XWNDtopWindow() || o->minimised)) {
            XWNDbringToFront(o, 1, 1);
            rebuild(true);
        }
        answer = 0;
        return true;
    }
    const os::Rect strip = WNDgetBarStripRect(true);
    if (strip.empty() || !strip.contains(p.x, p.y))
        return false;
    if (int i = entryAt(p, nullptr)) {
        // On the top window's entry its window menu opens; on another's, a beep.
        xwnd* o = entries_[size_t(i - 1)].object;
        if (WNDisLiveTopWindow(o) && o == XWNDtopWindow()) {
            WNDrepaintFrameNonClient(win, true, true);
            // Posted and not sent, so the window handles it after this press is done, as if the
            // right button had been released on its own caption.
            os::msgPost(o->window, os::msg::ncRButtonUp, os::hit::caption, lp);
        } else {
            os::displayBeep();
        }
        answer = 0;
        return true;
    }
    // Outside the entries: the bar's place, the current one checked.
    std::vector<WOBmenuLine> lines;
    for (int k = 0; k < 3; k++) {
        WOBmenuLine line;
        line.command = uint32_t(barCommands[k]);
        line.text = textOr(barLineTexts + k, barLineNames[k]);
        line.checked = position_ == barPlaces[k];
        lines.push_back(line);
    }
    const auto& track = PLATserviceTable().frame.trackSystemMenu;
    // With no menu service, or a result of 0, nothing is queued. Otherwise the choice goes through
    // the main event queue as a command, so the bar does not change its place from within this
    // handler.
    if (uint32_t command = track ? track(win, lines, p) : 0)
        if (qeventqueue* q = EVTmainQueue())
            q->insertAfterPending(new qcmdevent(int32_t(command)));
    answer = os::winDefProc(win, message, wp, lp);
    return true;
}

// ---- the frame's non-client area ----

void WNDpaintFrameExtras(os::Win win, const os::Region* only)
{
    const bool statusShown = WNDstatusLineVisible();
    if (!statusShown && bar().position() == WNDbarOff)
        return;
    os::Dc* dc = os::winGetWindowDc(win);
    if (!dc)
        return;
    // The two calls use different coordinates on purpose: the region is in screen coordinates,
    // while drawing into the window context counts from the frame's corner.
    if (statusShown && (!only || only->intersects(WNDstatusLineRect(true))))
        drawStatus(*dc, WNDstatusLineRect(false));
    if (bar().position() != WNDbarOff && !os::winIsIconic(win) && (!only || only->intersects(WNDgetBarStripRect(true))))
        bar().draw(*dc);
    os::winReleaseDc(win, dc);
}

void WNDrepaintFrameNonClient(os::Win win, bool whole, bool barOnly)
{
    if (!whole) {
        os::msgSend(win, os::msg::ncPaint, 1, 0);
        return;
    }
    os::Rect r;
    if (barOnly)
        r = WNDgetBarStripRect(true);
    else
        os::winRect(win, r);
    if (r.empty())
        return;
    // The region lives on this stack frame and its address travels in the message. That works
    // because msgSend returns after the message was handled; a posted message would find it gone.
    os::Region region(r);
    os::msgSend(win, os::msg::ncPaint, reinterpret_cast<uintptr_t>(&region), 0);
}

namespace {

// The region a paint message of the frame's non-client area names (screen coordinates); null
// for all of it.
const os::Region* paintRegion(uintptr_t wp) { return wp > 1 ? reinterpret_cast<const os::Region*>(wp) : nullptr; }

// True when the region lies within the strips, so that the frame's border needs no painting.
bool withinStrips(const os::Region& r)
{
    // Joins both strips and takes them away from the region; nothing left means it lay inside
    // them. A strip that is not shown gives an empty rectangle and adds nothing.
    os::Region strips(WNDgetBarStripRect(true));
    strips.unite(WNDstatusLineRect(true));
    os::Region rest = r;
    rest.subtract(strips);
    return rest.empty();
}

}  // namespace

bool WNDframeNonClientProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, intptr_t& answer)
{
    switch (message) {
    case os::msg::ncCalcSize: {
        // The message carries either a structure whose first rectangle is the proposed window or a
        // plain rectangle, depending on wp. The strips are taken off it before the default
        // procedure removes border, caption and menu, so they end up next to the client area. An
        // iconic frame gives them no room.
        os::Rect* r = wp ? &reinterpret_cast<os::NcCalc*>(lp)->rect[0] : reinterpret_cast<os::Rect*>(lp);
        if (r && !os::winIsIconic(win)) {
            if (status().statusShown)
                r->bottom -= WNDstatusLineHeight();
            if (bar().position() == WNDbarBottom)
                r->bottom -= bar().height();
            else if (bar().position() == WNDbarTop)
                r->top += bar().height();
        }
        answer = os::winDefProc(win, message, wp, lp);
        return true;
    }
    case os::msg::ncHitTest: {
        const os::Point p = os::pointFromLong(lp);
        const bool grips = !maximised();
        os::Rect strip = WNDgetBarStripRect(true);
        if (!strip.empty() && strip.contains(p.x, p.y)) {
            // The grip belongs to the lowest strip, so the bar answers for the sizing corner only
            // at the bottom without a status line. Elsewhere on the strips the answer is border,
            // which ncMouseMove requires before it offers a tip.
            const bool gripHere = grips && !status().statusShown && bar().position() == WNDbarBottom;
            answer = gripHere && p.x >= strip.right - gripWidth() ? os::hit::bottomRight : os::hit::border;
            return true;
        }
        os::Rect line = WNDstatusLineRect(true);
        if (!line.empty() && line.contains(p.x, p.y)) {
            answer = grips && p.x >= line.right - gripWidth() ? os::hit::bottomRight : os::hit::border;
            return true;
        }
        return false;
    }
    case os::msg::ncPaint: {
        // The frame's border first: it is drawn over the whole non-client area, strips included.
        const os::Region* only = paintRegion(wp);
        answer = only && withinStrips(*only) ? 0 : os::winDefProc(win, message, 1, lp);
        WNDpaintFrameExtras(win, only);
        return true;
    }
    case os::msg::ncMouseMove:
        bar().ncMouseMove(win, int(wp), os::pointFromLong(lp));
        return false;  // and on to the default handling
    case os::msg::ncRButtonDown:
    case os::msg::ncLButtonDown: return bar().ncButtonDown(win, message, wp, lp, answer);
    default: return false;
    }
}
