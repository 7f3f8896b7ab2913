// menus/ownerdraw: how a menu line looks in a popup and which line a typed character chooses.
// A line is as high as its label in its own style (plus 2), at least the icon column's 21
// pixels; a separator is 8. The icon square at the left holds the line's icon or, for a
// checked line, the check icon in a pressed square; the label follows with its mnemonic
// underlined, and the shortcut stands in a column of its own 12 pixels after the widest label.
// A menu with no shortcut has no such column.
#pragma once
#include <cstdint>
#include <string>

#include "menus/menu.h"
#include "os/dc.h"
#include "os/message.h"
#include "platform/gdifonts.h"

inline constexpr int32_t MENUiconColumn = 21;  // the tick's 13 pixels and the room around them
inline constexpr int32_t MENUseparatorHeight = 8;
inline constexpr int32_t MENUshortcutGap = 12;
inline constexpr int32_t MENUcharExecute = 0x20000;  // + the line's index from 0

// The label height of the menu font in the line's style, kept for four styles at a time.
int32_t MENUlineHeight(const qmenuline& line);
// After a change of the system fonts: the kept heights go.
void MENUrefreshLineTexts();
int32_t MENUitemHeight(const qmenuline& line);
// The width of the menu's items for an item of that height: the icon column, the widest label,
// the shortcut column when the menu has a shortcut, and the icon column again.
int32_t MENUitemWidth(const qmenu& m, int32_t itemHeight);
// Draws a line into its item rectangle (right and bottom exclusive).
void MENUdrawItem(os::Dc& dc, const qmenu& m, const qmenuline& line, const os::Rect& r, bool selected);
// Draws a line's label at x, y (its top) in the dc's font and text colour as a popup shows it:
// its first "&" marks the character underlined, "&&" stands for an "&".
void MENUdrawLabel(os::Dc& dc, int32_t x, int32_t y, const std::string& raw, const qfnt& font);
// The line a character typed in an open popup chooses: the first enabled line whose mnemonic
// is that character, else the first enabled line whose text begins with it; MENUcharExecute +
// its index among the shown lines, or 0 when none does. A request from the bar answers 1.
int32_t MENUmenuChar(const qmenu& m, uint8_t character, bool fromPopup);

// The owner-drawn items of a window's menus reach their lines by the item data, the line's item
// identifier (its menu's slot and its place, menu.h).
struct MENUmeasureRecord {
    uint16_t itemId = 0;
    int32_t width = 0, height = 0;  // answered
};
struct MENUdrawRecord {
    uint16_t itemId = 0;
    os::Dc* dc = nullptr;
    os::Rect rect{};  // right and bottom exclusive
    bool selected = false;
};
inline constexpr uint32_t MENUcharFromPopup = 0x10;  // the high word of a menu character's wp
// The menu messages of a window that shows menus: measureItem (lp a MENUmeasureRecord) and
// drawItem (lp a MENUdrawRecord) answer 1 when the item is a menu line, measured or drawn, and 0
// when no line has that item identifier; menuChar (wp the character in its low word and
// MENUcharFromPopup in its high word for a popup, lp the menu's slot) answers as MENUmenuChar, 0
// for no menu; any other message 1.
intptr_t MENUownerDraw(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp);
