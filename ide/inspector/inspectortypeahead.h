// ide/inspector/inspectortypeahead: the notation names the value entry offers while a calculation
// is typed. After a pause in typing (or at once with Alt+Down) the cell's pop-up list shows the
// names that may follow the text before the caret; the chosen name replaces the word being typed
// and the entry goes on being edited. Escape, or typing on, closes the list and keeps the text.
#pragma once

#include <cstdint>

class PRPcell;

// The timer of the pause and the setting that holds its length (configuration group 0).
inline constexpr uintptr_t PRPtypeAheadTimer = 102;
inline constexpr int PRPcfgTypingDelay = 1021;
inline constexpr int32_t PRPdefaultTypingDelay = 1000;

// Whether the cell offers names: its entry holds a calculation that may be changed.
bool PRPtypeAheadApplies(const PRPcell& cell);
// After a key: the pause in milliseconds before the list opens, 0 when none is to open.
int PRPtypeAheadPause(const PRPcell& cell);
// Opens the list for the text before the caret; false when there is no name to offer.
bool PRPopenTypeAhead(PRPcell& cell);
// The current line's name replaces the word before the caret; the list closes.
void PRPtakeTypeAhead(PRPcell& cell);
// Closes the list, the entry's text as it is.
void PRPcloseTypeAhead(PRPcell& cell);
