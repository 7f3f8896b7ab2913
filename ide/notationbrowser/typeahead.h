// The type-ahead entry's decisions, apart from drawing: when a key (re)starts the pause timer,
// what the timer does when it expires (close, narrow the open popup, or build a new one), where
// the popup goes and how tall it is, and how a chosen name replaces the typed word.
#pragma once

#include <string>

class nhpopuplist;

// The entry's modes: the whole text a calculation, only text inside "[...]", no type-ahead.
inline constexpr int NHmodeBrackets = 0;
inline constexpr int NHmodeCalculation = 1;
inline constexpr int NHmodeNone = 16;

// The pause before the popup: the configured delay, or 100 ms while a popup is open.
int NHtypingDelay(int configuredDelay, bool popupOpen);

// After a key: true when timer 102 is to be (re)started; false when the popup is to close instead.
bool NHstartTimer(const std::string& text, int caret, int selectionLength, int mode, int delay);

// What the timer does with the text up to the caret.
enum class NHtimerAction { close, closeExact, narrow, rebuild };
struct NHtimerResult {
    NHtimerAction action = NHtimerAction::close;
    int line = 0;        // narrow: the line to select
    std::string prefix;  // narrow: the new match prefix
};
// popupText and list describe the open popup (null when none).
NHtimerResult NHtimerExpired(const std::string& text, int mode, const std::string* popupText, const nhpopuplist* list);

// The popup's height and place. lineHeight is the list font's height; the border is added.
struct NHpopupGeometry {
    int visibleLines = 0;
    bool scrollBar = false;
    bool above = false;
    int left = 0, top = 0, width = 0, height = 0;
};
inline constexpr int NHmaxVisibleLines = 10;
// entry: its left, top, right and bottom on the screen; textLeft the x where the word begins;
// work: the work area's left, top, right and bottom.
NHpopupGeometry NHpopupPlace(int candidates, int lineHeight, int border, int textLeft, int width, const int entry[4],
                             const int work[4]);

// The entry's text after the chosen name replaced the word before the caret; caret moves after it.
std::string NHinsertWord(const std::string& text, int& caret, const std::string& name, int mode);
