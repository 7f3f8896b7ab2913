// menus/menustates: the edit command states the focused field answers, the front-window
// restriction of the bar, and the help of menu lines.
//
// The target field is asked with message 1038 for a record of states; a field that does not
// handle it passes it to its top parent window, which is asked the same. Records start from their
// defaults, so a field that answers nothing leaves every edit line with its default text and
// disabled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "menus/menu.h"

// The payload of 1038 with wParam 1.
struct MENUdesignEditStates {
    uint8_t bits = 0;  // 0: command 78 enabled, 1: 77, 2: 75, 3: 66
    std::string text78, text77, text75;
};

// The payload of 1038 with wParam 2.
struct MENUeditStates {
    std::string label9100;  // at most 39 characters
    struct Offer {
        std::string text;
        bool present = false;
    } offers[4];  // lines 9015 to 9018 of submenu 9014
    // Enable flags of commands 1, 2, 4, 3, 5, 6, 65, 9002, 9003, 9100 in this order.
    bool enable[10] = {};
    bool offer9019 = false;
    bool searchAllowed = true;
    std::string texts[6];  // of commands 1, 2, 4, 3, 5, 6
};


bool MENUrestricted();
bool MENUallows106();
void MENUrefreshRestriction();

MENUdesignEditStates MENUnewDesignEditStates();
MENUeditStates MENUnewEditStates();
// Asks the target field (and its top parent when the field does not take it): true when answered.
bool MENUaskTarget(uintptr_t kind, void* record);

void MENUapplyFieldAnswer(qmenu& m, int line, bool enabled, const std::string& text, int textNumber);
void MENUapplyEditStates(const MENUeditStates* record);
void MENUupdateCommandStates();

// The status help of a line (line 0: of the menu).
std::string MENUgetLineHelp(qmenuref ref, int line);
void MENUshowStatusHelp(uint16_t itemId);
// F1 on a highlighted line: opens its help topic (a class menu's line: the topic its class gives
// the line or the menu, in the help of the class's library; another line: its topic below).
void MENUshowLineHelp(uint16_t itemId);
// F1 on a cascading line: the help of the parent's line that opens the menu (found as
// MENUlocateItem finds it), else of the menu itself.
void MENUshowMenuHelp(int16_t parentSlot, int16_t menuSlot);
// The help topic of a line (F1): its text without "...", "&" and outer blanks.
std::string MENUlineTopic(qmenuref ref, int line);

// A highlighted line's help in the frame's status line, and the application-wide restriction.
void MENUshowInStatusLine(const std::string& help);
// The menu closed: the front window's status bar gets back the text it had before the help.
void MENUendStatusHelp();
bool MENUrestrictedByApplication();
