// menus/ownerdraw: measuring and drawing menu lines, in the plain look (there are no visual
// styles), and the characters that choose a line.
#include "menus/ownerdraw.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "menus/menu.h"
#include "os/message.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/services.h"
#include "platform/wndborder.h"

namespace {

// Colour-table entries the lines are drawn in.
constexpr uint32_t menuColour = GDIcolourNumber(4), menuTextColour = GDIcolourNumber(7),
                   highlightColour = GDIcolourNumber(13), highlightTextColour = GDIcolourNumber(14),
                   shadowColour = GDIcolourNumber(52), lightColour = GDIcolourNumber(54),
                   greyTextColour = GDIcolourNumber(17);
constexpr uint16_t pressedPattern = 11;
constexpr int16_t raisedBorder = 9, sunkenBorder = 10;

// Label heights by line style. The key leaves out the menu font itself, so the entries hold only
// until that font changes. The used flag tells an empty entry from one kept for style 0.
struct HeightCache {
    struct Entry {
        bool used = false;
        uint8_t style = 0;
        int32_t height = 0;
    };
    std::array<Entry, 4> entries;
};

HeightCache& cache()
{
    static HeightCache c;
    return c;
}

// The line's style bits are added to those of the menu font, so a line can gain a style here but
// can't drop one the menu font has.
qfnt fontOf(uint8_t style)
{
    qfnt f = GDImenuFont;
    f.style = uint8_t(GDImenuFontStyle | style);
    return f;
}

// The visible text of a part of a line (mnemonic marks gone, "&&" kept as "&"), and where in
// it the character at raw position mark lands (-1 when it is not in the part).
std::string visible(const std::string& raw, size_t mark, int& markAt)
{
    std::string out;
    markAt = -1;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '&') {
            // A lone "&" at the end has no character to mark and is dropped.
            if (i + 1 >= raw.size())
                continue;
            ++i;
        }
        // Here i stands on the character after any "&", so mark must be the raw position of that
        // character, not of its "&". For "E&xit" with mark 2 the result is "Exit" and markAt 1.
        if (i == mark)
            markAt = int(out.size());
        out += raw[i];
    }
    return out;
}

int32_t widthOf(const std::string& s, const qfnt& f)
{
    // The text calls take a 16-bit length, so a longer string is cut at 65535 bytes instead of
    // wrapping to a small count.
    return s.empty() ? 0 : GDItextWidth(s.data(), uint16_t(std::min<size_t>(s.size(), 0xFFFF)), &f);
}

void drawText(os::Dc& dc, int32_t x, int32_t y, const std::string& s)
{
    if (!s.empty())
        GDIdrawText(&dc, x, y, s.data(), uint16_t(std::min<size_t>(s.size(), 0xFFFF)), 0);
}

// A label or shortcut in the current text colour, with the character at markAt underlined.
void drawPart(os::Dc& dc, int32_t x, int32_t y, const std::string& s, int markAt, const qfnt& f)
{
    drawText(dc, x, y, s);
    if (markAt < 0 || size_t(markAt) >= s.size())
        return;
    // The underline is placed by measuring the text before the marked character in f, so f must
    // describe the font selected in the dc, or the line lands beside its character.
    int32_t from = x + widthOf(s.substr(0, size_t(markAt)), f);
    int32_t to = from + widthOf(s.substr(size_t(markAt), 1), f);
    int32_t line = y + GDIfontPart(&f, f.style, eGDIfontAscent) + 1;
    // Taking the dc's text colour lets the underline follow each pass of the embossed look without
    // a colour argument.
    os::Handle brush = os::createSolidBrush(dc.textColor());
    dc.fillRect(os::Rect{from, line, to, line + 1}, brush);
    os::deleteObject(brush);
}

// The tick drawn where no check icon can be had.
void drawTick(os::Dc& dc, const os::Rect& s, uint32_t colour)
{
    // Two strokes of columns two pixels high: three step down to the right, then five step up,
    // making a tick eight pixels wide.
    int32_t cx = (s.left + s.right) / 2 - 4, cy = (s.top + s.bottom) / 2;
    for (int k = 0; k < 3; ++k)
        GDIfillColour(dc, os::Rect{cx + k, cy + k - 1, cx + k + 1, cy + k + 1}, colour);
    for (int k = 0; k < 5; ++k)
        GDIfillColour(dc, os::Rect{cx + 3 + k, cy + 1 - k, cx + 4 + k, cy + 3 - k}, colour);
}

// Draws an icon centred in the square through the icon layer.
void drawIcon(os::Dc& dc, uint32_t id, const os::Rect& s)
{
    const auto& draw = PLATserviceTable().icons.drawInBox;
    if (!draw || !id)
        return;
    qrect box{s.left, s.top, s.right, s.bottom};
    draw(&dc, id, box, 2, true);
}

}  // namespace

void MENUdrawLabel(os::Dc& dc, int32_t x, int32_t y, const std::string& raw, const qfnt& font)
{
    size_t mark = std::string::npos;
    // Finds the first "&" followed by something other than "&". In "A&&B&C" the pair is stepped
    // over and mark becomes 5, the raw position of C; the text shown is "A&BC" with the C
    // underlined. An "&" at the very end marks nothing.
    for (size_t i = 0; i + 1 < raw.size(); ++i) {
        if (raw[i] != '&')
            continue;
        if (raw[i + 1] != '&') {
            mark = i + 1;
            break;
        }
        ++i;
    }
    int markAt = -1;
    // Apart from the call: the mark is known only once the text is made.
    const std::string shown = visible(raw, mark, markAt);
    drawPart(dc, x, y, shown, markAt, font);
}

int32_t MENUlineHeight(const qmenuline& line)
{
    HeightCache& c = cache();
    for (const auto& e : c.entries)
        if (e.used && e.style == line.style)
            return e.height;
    qfnt f = fontOf(line.style);
    int32_t h = GDIfontPart(&f, f.style, eGDIfontLineHeight);
    auto free = std::find_if(c.entries.begin(), c.entries.end(), [](const auto& e) { return !e.used; });
    // With all four entries taken, the first is overwritten whatever style it holds. A fifth style
    // costs a new measurement, never a wrong height.
    HeightCache::Entry& slot = free == c.entries.end() ? c.entries[0] : *free;
    slot = HeightCache::Entry{true, line.style, h};
    return h;
}

// Must run when the menu font changes: MENUlineHeight would otherwise go on answering heights
// measured in the old font.
void MENUrefreshLineTexts() { cache() = HeightCache{}; }

int32_t MENUitemHeight(const qmenuline& line)
{
    if (line.separator || line.text.empty())
        return MENUseparatorHeight;
    // A label height of 16 gives 18 and is raised to 21; a height of 24 gives 26.
    return std::max(MENUlineHeight(line) + 2, MENUiconColumn);
}

int32_t MENUitemWidth(const qmenu& m, int32_t itemHeight)
{
    // The icon square is as wide as the item is high, so a tall line needs a wider column. With
    // height 26, widest label 100 and widest shortcut 40 the width is 26 + 100 + 26 + 40 + 12 =
    // 204. A height of 0 still counts a column of 21.
    int32_t column = std::max(MENUiconColumn, itemHeight);
    int32_t w = column + m.widestText + column;
    if (m.widestShortcut)
        w += m.widestShortcut + MENUshortcutGap;
    return w;
}

void MENUdrawItem(os::Dc& dc, const qmenu& m, const qmenuline& line, const os::Rect& r, bool selected)
{
    const os::Color oldText = dc.textColor(), oldBack = dc.bkColor();
    if (line.separator || line.text.empty()) {
        GDIfillColour(dc, r, menuColour);
        GDIfillColour(dc, os::Rect{r.left, r.top + 3, r.right, r.top + 4}, shadowColour);
        GDIfillColour(dc, os::Rect{r.left, r.top + 4, r.right, r.top + 5}, lightColour);
        return;
    }
    const int32_t h = r.height();
    os::Rect s{r.left, r.top, r.left + h, r.bottom};  // the icon square
    const bool square = line.icon || line.checked;
    GDIfillColour(dc, r, menuColour);
    // The highlight starts two pixels right of the icon square when there is one, and covers the
    // whole row otherwise.
    if (selected)
        GDIfillColour(dc, os::Rect{square ? s.right + 2 : r.left, r.top, r.right, r.bottom}, highlightColour);
    if (square) {
        if (line.checked || selected) {
            WNDborderStruct border;
            border.kind = selected && !line.checked ? sunkenBorder : raisedBorder;
            // A qrect here counts its last column and row as inside, while os::Rect excludes them,
            // hence the 1 taken off now and added back when s is set from q.
            qrect q{s.left, s.top, s.right - 1, s.bottom - 1};
            WNDpaintBorder(0, &dc, &q, &border);
            WNDadjustBorderRect(0, &q, &border, 0);
            s = os::Rect{q.left, q.top, q.right + 1, q.bottom + 1};
        }
        if (line.checked && !selected) {
            // The pressed look: the dither in the menu colour on the light 3-D colour.
            os::Handle brush = GDIcreateBrush(pressedPattern);
            // Both colours must be in the dc before the fill, because the pattern brush is painted
            // with the dc's text and background colours.
            GDIsetTextColor(&dc, menuColour);
            GDIsetBkColor(&dc, lightColour);
            dc.fillRect(s, brush);
            GDIdeleteObject(brush);
        } else {
            GDIfillColour(dc, s, menuColour);
        }
        // The check icon is the tick: no icon file carries a picture of it yet.
        if (line.icon)
            drawIcon(dc, line.icon, s);
        else
            drawTick(dc, s, line.enabled() ? menuTextColour : greyTextColour);
    }

    const qfnt f = fontOf(line.style);
    os::Handle font = GDIcreateFont(&f, f.style);
    os::Handle oldFont = dc.selectObject(font);
    // Text must not paint its own background: it would cover the highlight, and in the embossed
    // look the second copy would wipe out the first.
    dc.setBkMode(os::BkTransparent);
    const size_t tab = line.text.find('\t');
    int markAt = -1, noMark = -1;
    // The mnemonic is a position in the raw text. The label starts at position 0, so it can be
    // passed on unchanged. For "&Open\tCtrl+O" and mnemonic 1, label is "Open" with markAt 0 and
    // keys is "Ctrl+O".
    const size_t mark = line.mnemonic ? size_t(line.mnemonic) : std::string::npos;  // 0: none
    const std::string label = visible(line.text.substr(0, tab), mark, markAt);
    const std::string keys = tab == std::string::npos ? std::string() : visible(line.text.substr(tab + 1), size_t(-1), noMark);
    const int32_t y = r.top + (h - 1 - GDIfontPart(&f, f.style, eGDIfontHeight)) / 2;
    // The shortcut position uses the menu's widest label, not this line's, so that shortcuts line
    // up. With r.left 0, height 21 and widest label 100, the label starts at 22 and the shortcut
    // at 133.
    const int32_t labelX = r.left + h + 1, keysX = r.left + m.widestText + h + MENUshortcutGap;
    auto both = [&] {
        drawPart(dc, labelX, y, label, markAt, f);
        drawPart(dc, keysX, y, keys, -1, f);
    };
    if (line.enabled()) {
        GDIsetTextColor(&dc, selected ? highlightTextColour : menuTextColour);
        both();
    } else if (selected) {
        GDIsetTextColor(&dc, lightColour);
        both();
    } else {
        // Embossed: a light copy one pixel down and right under the grey text.
        GDIsetTextColor(&dc, GDIcolourNumber(20));
        // Moving the origin shifts labels, shortcut and underline together. It has to be moved
        // back before the grey copy and the submenu arrow are drawn.
        dc.setViewportOrigin(os::Point{dc.viewportOrigin().x + 1, dc.viewportOrigin().y + 1});
        both();
        dc.setViewportOrigin(os::Point{dc.viewportOrigin().x - 1, dc.viewportOrigin().y - 1});
        GDIsetTextColor(&dc, shadowColour);
        both();
    }
    if (line.submenu) {
        // The arrow is four columns of 7, 5, 3 and 1 pixels, pointing right.
        int32_t ax = r.right - 10, cy = (r.top + r.bottom) / 2;
        for (int k = 0; k < 4; ++k)
            GDIfillColour(dc, os::Rect{ax + k, cy - 3 + k, ax + k + 1, cy + 4 - k},
                 line.enabled() ? (selected ? highlightTextColour : menuTextColour) : shadowColour);
    }
    // The old font goes back first, since a font should not be deleted while it is selected in a
    // dc.
    dc.selectObject(oldFont);
    GDIdeleteObject(font);
    dc.setTextColor(oldText);
    dc.setBkColor(oldBack);
}

int32_t MENUmenuChar(const qmenu& m, uint8_t character, bool fromPopup)
{
    if (!fromPopup)
        return 1;
    const uint8_t ch = uint8_t(std::toupper(character));
    int found = 0;
    int n = 0;
    // Mnemonics are tried over the whole menu before first letters, so a mnemonic far down wins
    // over an earlier line that merely begins with the character.
    for (int pass = 0; pass < 2 && !found; ++pass) {
        n = 0;
        for (int i = 1; i <= m.lineCount() && !found; ++i) {
            const qmenuline& line = m.lines[size_t(i)];
            if (!line.place())
                continue;
            // Separators and disabled lines are counted before they are skipped. The popup's key
            // handler finds the line again by counting every line with a place, so both counts
            // must agree. If the third such line matches, the answer is 0x20002.
            ++n;
            if (line.separator || !line.enabled())
                continue;
            if (pass == 0 && line.mnemonic && line.mnemonic < line.text.size() &&
                uint8_t(std::toupper(uint8_t(line.text[line.mnemonic]))) == ch)
                found = n;
            int markAt = -1;
            std::string shown = visible(line.text.substr(0, line.text.find('\t')), size_t(-1), markAt);
            if (pass == 1 && !shown.empty() && uint8_t(std::toupper(uint8_t(shown[0]))) == ch)
                found = n;
        }
    }
    return found ? MENUcharExecute + found - 1 : 0;
}

namespace {

const qmenuline* lineOfItem(uint16_t itemId, const qmenu*& menu)
{
    // The high byte of the identifier is the menu's slot and the low byte the line's place: 0x0203
    // is place 3 in slot 2. Place 0 belongs to lines that are not shown, so it finds nothing.
    menu = MENUinSlot(itemId >> 8);
    if (!menu || !(itemId & 0xFF))
        return nullptr;
    for (int i = 1; i <= menu->lineCount(); ++i)
        if (menu->lines[size_t(i)].place() == (itemId & 0xFF))
            return &menu->lines[size_t(i)];
    return nullptr;
}

}  // namespace

// The window is not used, so the popup code can measure its rows before their window exists.
intptr_t MENUownerDraw(os::Win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    const qmenu* m = nullptr;
    switch (message) {
    case os::msg::measureItem: {
        auto* record = reinterpret_cast<MENUmeasureRecord*>(lp);
        const qmenuline* line = record ? lineOfItem(record->itemId, m) : nullptr;
        if (!line)
            return 0;
        record->height = MENUitemHeight(*line);
        // The height is answered first because the width depends on it.
        record->width = MENUitemWidth(*m, record->height);
        return 1;
    }
    case os::msg::drawItem: {
        auto* record = reinterpret_cast<MENUdrawRecord*>(lp);
        const qmenuline* line = record && record->dc ? lineOfItem(record->itemId, m) : nullptr;
        if (!line)
            return 0;
        MENUdrawItem(*record->dc, *m, *line, record->rect, record->selected);
        return 1;
    }
    case os::msg::menuChar:
        m = MENUinSlot(int(lp));
        return m ? MENUmenuChar(*m, uint8_t(wp & 0xFF), ((wp >> 16) & MENUcharFromPopup) != 0) : 0;
    default: return 1;
    }
}
