// menus/windowmenubar: the menu bar of a window that shows menus of its own (field 31998 of the
// window). It is the plain menu bar field, filled with the menus the window class installs: its
// list of installed menus (notation property 899) is a comma-separated text of menu class names
// and of standard menus written "*" and their name. Titles can be disabled one by one (a mask that
// follows the titles when they move), removed and moved; the bar may draw a line below the titles.
//
// Invariants: at most 24 titles; bit n-1 of the disabled mask belongs to title n; the titles own
// their menu references and release them when they go.
#pragma once

#include <cstdint>
#include <string>

#include "menus/menubarfield.h"

inline constexpr int32_t FLDwindowMenuBarNumber = 31998;
// Bottom line styles: none, one line, a dark and a light line, a light and a dark line.
inline constexpr int16_t FLDbarLineNone = 0, FLDbarLineSingle = 1, FLDbarLineDarkLight = 3, FLDbarLineLightDark = 6;

class fldwindowmenubar : public FLDmenuBar {
public:
    explicit fldwindowmenubar(const FLDCREATE* record = nullptr);
    ~fldwindowmenubar() override;

    // Releases every title (a menu instance is told to close first); count and mask become 0.
    void releaseAll(int how);
    // Lays the titles out again from the left, each 12 pixels wider than its whole title text.
    void relayout();
    // The standard menu's number a title holds (0 when it holds another menu or is out of range).
    int32_t titleRef(int title) const;
    // The title that holds a menu (0: none).
    int findMenu(qmenuref menu) const;
    int findStandard(int32_t builtin) const;
    bool setMenuEnabled(qmenuref menu, bool enabled, bool redraw);
    bool setTitleEnabled(int title, bool enabled, bool redraw);
    bool isMenuEnabled(qmenuref menu) const;
    bool isTitleEnabled(int title) const;
    std::string titleText(int title) const;
    // The menu a title holds (an empty reference out of range); the bar keeps its own reference.
    qmenuref titleMenu(int title) const;
    void setTitleText(int title, const std::string& text, bool relayout);
    // Removes a title: its menu is released, the titles after it move down with their disabled bits.
    void removeTitle(int title);
    // Moves a title (both places clamped to 1..count); every title keeps its enabled state.
    void moveTitle(int from, int to, bool relayout);
    void setLineStyle(int16_t style);
    int16_t lineStyle() const { return lineStyle_; }
    // The margin below the titles for a line style: 1 for one line, 2 for two, else the given one.
    static int32_t bottomMargin(int16_t style, int32_t given);

    // The installed menus list (property 899): the names of the titles' menus joined by ",".
    std::string buildList() const;
    // Sets the list: when it differs from the one held, every title is removed and the names of
    // the text are installed in order (names that name no menu, those already present and those
    // past the 24th are skipped). True: the value was taken.
    bool setMenuList(const std::string& text);
    // Appends a built-in menu that the bar does not hold yet (not laid out); false when it holds it,
    // is full or the menu cannot be made.
    bool addStandard(int32_t builtin);
    const std::string& menuList() const { return menuList_; }

    int32_t disabledMask = 0;
    int32_t changeFlag = 0;

    bool paint(os::Win win, WNDpaintStruct& ps) override;

protected:
    bool titleEnabled(int title) const override;

private:
    std::string menuList_;
    int16_t lineStyle_ = FLDbarLineNone;
};

// The built-in flags of a built-in menu number (bit 2: the menu may be installed in a window's bar).
int32_t MENUbuiltinFlags(int32_t builtin);
class strxxx;
class tqappfile;
// The name of a menu: with a library, the name of its class of that number; without one, of
// built-in menu n ("*" and its title without the first "&"), empty when there is none.
std::string MENUbuiltinName(tqappfile* library, int32_t id);
// The standard menu a name ("*" and a standard menu's name, case ignored) stands for, 0 when none.
int32_t MENUstandardMenuNumber(const std::string& name);
// The menu a name names that a window may install: "*" and a built-in menu's title (no library
// and its number), or a menu class of the library, also by a library-qualified name (its library
// and class number). False for an empty name and any other.
bool MENUfindByName(const std::string& name, tqappfile* library, tqappfile*& foundLibrary, int32_t& id);
// The displayed name of a standard menu by number, without the "*": false when there is none.
bool MENUstandardMenuDisplayName(int number, strxxx& out);

// What the window instances ask of the menu layer (menus/provides.cpp fills them in): the menu
// bar of a window field, made across its top as a window component, and its installed menus list.
class fldbasic;
fldbasic* MENUnewWindowMenuBar(fldbasic* window, int16_t lineStyle, const std::string& menus);
std::string MENUwindowMenuBarList(fldbasic* bar);
// The command of the bar's line whose shortcut is the key, or null.
qevent* MENUwindowMenuBarKey(fldbasic* bar, const qkey& key);
// Opens the title of a window's menu bar that a key opens (Alt with its letter, F10 the first
// that may open): true when one opened.
bool MENUwindowMenuBarOpenKey(fldbasic* bar, const qkey& key);
bool MENUsetWindowMenuBarList(fldbasic* bar, const std::string& menus);
void MENUsetWindowMenuBarLine(fldbasic* bar, int16_t style);
