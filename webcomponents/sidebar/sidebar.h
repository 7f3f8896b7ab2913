// webcomponents/sidebar/sidebar: the sidebar component's instance. Groups of icons as a column of
// group buttons; the icons of the current group form a strip between its button and the buttons
// of the later groups, drawn off screen (background, then the items) and copied into that band
// from the scroll offset. The content comes from a list: group name, icon id, label per line, a
// group's first line standing for the group itself.
#pragma once

#include <string>
#include <vector>

#include "webcomponents/frame/frame.h"

// Where the icons' labels go (the constants of group "SidebarLabelPos") and the directions of
// the strip's wash (group "SidebarWashDirections").
enum : int32_t { kSidebarLabelBottom = 0, kSidebarLabelTop = 1, kSidebarLabelLeft = 2, kSidebarLabelRight = 3 };
enum : int32_t { kSidebarWashdown = 0, kSidebarWashup = 1, kSidebarWashleft = 2, kSidebarWashright = 3 };

namespace klpw {

struct SIDEline {
    std::string group;
    int32_t icon = 0;
    std::string label;
};

class sidebar : public FRAMEinstance {
public:
    explicit sidebar(intptr_t window);
    ~sidebar() override;

    int32_t setProperty(EXTCompInfo*, int32_t id, EXTfldval& value) override;
    int32_t getProperty(EXTCompInfo* info, int32_t id) override;
    int32_t canAssign(int32_t) override { return 1; }
    bool message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info, int32_t& answer) override;

    // ---- content ----
    void countGroups();
    int32_t groupStart(int32_t g) const;  // the list line of group g's own line (from 1)
    int32_t iconCount(int32_t g) const;
    void takeList(EXTCompInfo* info);
    void sample();
    // ---- geometry ----
    void sizes();
    qrect client() const;
    qrect button(int32_t g) const;
    qrect band() const;
    qrect scrollButton(bool down) const;
    bool scrollButtonsShown() const;
    int32_t itemAt(int32_t y) const;
    // ---- drawing ----
    void buildStrip();
    void drawItem(HDC dc, int32_t k, bool restore);
    void drawButton(HDC dc, int32_t g);
    void showStrip(HDC dc);
    void drawScrollButtons(HDC dc);
    void paint();
    void redrawBand();
    // ---- actions ----
    void pick(int32_t icon);
    void switchGroup(int32_t g);
    void slide(int32_t from);
    void scroll(bool down);
    void mouseDown(int32_t x, int32_t y);
    void mouseMove(int32_t x, int32_t y);
    void mouseUp(int32_t x, int32_t y);
    void sendEvent(int32_t event, int32_t value);

    std::vector<SIDEline> lines;
    std::vector<int32_t> starts;  // the first line of each group
    int32_t groups = 0;
    int32_t buttonHeight = 0;
    int32_t currentSet = 1;
    uint32_t fill = 0x80000034;
    int32_t itemHeight = 56;
    HOBJ strip = 0, background = 0;
    int32_t stripWidth = 0, stripHeight = 0;
    uint8_t flipSwitch = 0, selectedLabelStyle = 1, labelStyle = 0;
    uint32_t selectedLabelColour = 0x8000002D, labelColour = 0x80000036;
    int32_t currentIcon = 1;
    uint8_t selectCurrent = 1;
    int32_t scrollOffset = 0, pixelOffset = 0;
    uint8_t show3D = 1;
    int pressedScroll = 0;  // 1 down, 2 up
    bool scrollPressedLook = false;
    int32_t hovered = 0;
    bool pressedLook = false, tracking = false;
    int32_t labelSize = 9, labelFont = 1, labelHeight = 0, labelPos = 0;
    uint32_t buttonFill = 0x80000031;
    uint32_t washStart = 0x80000033, washEnd = 0x8000002D;
    int32_t washDirection = 0;
    uint32_t tileIcon = 0;
    uint8_t tileStrip = 0, washStrip = 0;
    int32_t iconGroup = 1;
    int32_t groupFont = 4, groupSize = 8;
    uint32_t groupText = 0x80000012, groupSelectedText = 0x80000012;
    uint8_t groupTextStyle = 0, groupSelectedStyle = 0;
    uint32_t groupBack = 0x80000031, groupSelectedBack = 0x80000031;
    uint8_t showIconNames = 1;
    uint8_t mouseEnabled = 1;
    bool switching = false;
};

}  // namespace klpw
