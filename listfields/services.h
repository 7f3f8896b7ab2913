// What the list field layer provides to the layers below it (listfields/provides.cpp): the live
// fields of the list kinds a window class holds (list boxes, headed lists, grids, tree lists,
// icon arrays, tab and paged panes, tables), made when a window instance builds its fields.
// And what it asks of the layers above it (LSTservices): each member names the folder that
// provides it and what the list fields do while it is empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A line of a menu a list field builds itself (a headed list's column menu): the id it answers
// when chosen, its text (OS characters), and whether it is enabled and checked.
struct LSTmenuLine {
    int32_t id = 0;
    std::string text;
    bool enabled = true;
    bool checked = false;
};

struct LSTservices {
    // From menus/
    // Shows lines as a popup menu with a title at a screen point and answers the id of the chosen
    // line, 0 when none was chosen. Empty: the menu never opens (0).
    std::function<int32_t(const std::string& title, const std::vector<LSTmenuLine>& lines, int32_t x, int32_t y)>
        trackMenuLines{};
    // Shows a text as the tip at once, at a screen point: the tip to the left of the point (left)
    // or above it; an empty text hides the tip. Empty: grids show no scroll tips.
    std::function<void(const std::string& text, int32_t x, int32_t y, bool left)> showTipAt{};
};

const LSTservices& LSTserviceTable();
void LSTsetServices(LSTservices services);

// Fills the window class layer's members the list field layer provides.
void LSTprovideServices();
