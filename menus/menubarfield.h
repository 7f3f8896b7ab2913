// menus/menubarfield: the menu bar field (field kind 1045) of a window that has menus of its own:
// a row of up to 24 menu titles at the window's top. A click on a title (or its mnemonic with
// Alt) opens its menu below it; while a menu is open Left and Right walk to the neighbouring
// titles, round from the last to the first, and a chosen line's command is put on the main event
// queue. The window may refuse a title (the title stays closed and the menu mode ends).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fields/field.h"
#include "menus/menu.h"

inline constexpr int32_t FLDkindMenuBar = 1045;
inline constexpr int FLDmenuBarTitles = 24;
// Notifications to the window: entering and leaving the menu mode.
inline constexpr int FLDmenuBarEnter = 3, FLDmenuBarLeave = 2;

class FLDmenuBar : public fldbasic {
public:
    explicit FLDmenuBar(const FLDCREATE* record = nullptr);
    ~FLDmenuBar() override;

    // Takes a reference on the menu as the next title; false when 24 titles exist.
    bool addMenu(qmenuref menu);
    int titleCount() const { return int(titles_.size()); }
    // The title under a point of the field (from 1), 0 outside every title.
    int titleAt(qpoint p) const;
    // The title's left and right edges in the field (right exclusive).
    std::pair<int32_t, int32_t> titleEdges(int title) const;
    // Opens a title's menu and runs the menu mode until a line is chosen or the menus are left;
    // true when a command was queued.
    bool openTitle(int title);
    // Alt with a title's mnemonic opens that title, F10 alone the first that may open: true when
    // one opened.
    bool openByKey(const qkey& key);
    bool inMenuMode() const { return menuMode_; }
    // While a title's menu is open, closes it and opens the title's menu instead (the mouse moved
    // onto that title); nothing for the open title or outside menu mode.
    void switchTo(int title);
    // The command of the first line, in the titles' order, whose shortcut is the key; titles the
    // window refuses or that are disabled are passed over. Null: none, or a menu is open.
    qevent* shortcutCommand(const qkey& key) const;
    int openTitleNumber() const { return open_; }

    // Whether the window lets a title's menu open (it answers for the field); empty: always.
    std::function<bool(int title)> mayOpen;
    // The notifications of the menu mode to the window.
    std::function<void(int code)> notify;

    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;

protected:
    struct Title {
        qmenuref menu;
        int32_t left = 0, right = 0;
        std::string text;  // the menu's title without its first "&"
        uint16_t mnemonic = 0;  // position in text + 1 of the underlined character, 0 none
    };
    // Whether a title's menu may open and is drawn as enabled.
    virtual bool titleEnabled(int title) const;
    // A title's text as it is drawn (without its first "&") and its mnemonic.
    static void splitMnemonic(const std::string& title, std::string& text, uint16_t& mnemonic);
    std::vector<Title> titles_;

private:
    void leaveMenuMode();
    void redrawTitle(int title);
    bool menuMode_ = false;
    int open_ = 0;
    int next_ = 0;  // the title switchTo asked for while a menu was open
};
