// ide/classbrowser/classoptions: the class options dialog (window 1502) of a class of the component
// store's library: six radio buttons say what the class is to the store (an ordinary class, a
// template of the chooser's second or first tab, the standard template of its kind, a class of
// field templates, a class kept apart from the lists); OK stores the one chosen in the class's
// flags, Cancel and closing leave them. One dialog for the program; it follows one class.
#pragma once

#include <cstdint>

#include "library/classref.h"

class tclassbrowser;

// The class flags the dialog sets, by radio button 1 to 6, and all of them together.
inline constexpr int CBRclassOptionButtons = 6;
inline constexpr int32_t CBRclassOptionFlags[CBRclassOptionButtons] = {0, 0x100, 0x200, 0x80, 0x400, 0x800};
inline constexpr int32_t CBRclassOptionMask = 0x80 | 0x100 | 0x200 | 0x400 | 0x800;
// The dialog's title: the class name in its "$".
inline constexpr int CBRtxtClassOptionsTitle = 15147;

// The button a class's flags check: the first of 0x80, 0x100, 0x200, 0x400, 0x800 the flags hold,
// else button 1.
int CBRclassOptionButton(int32_t classFlags);
// The flags with the button's flag in place of the five.
int32_t CBRclassOptionApply(int32_t classFlags, int button);

// Opens the dialog on the class, at the browser's window (an open one shows this class instead).
void CBRopenClassOptions(const CLASSREF& cls, tclassbrowser* browser);
// The open dialog's class (none when no dialog is open).
CLASSREF CBRclassOptionsClass();
// A library closes: a dialog on one of its classes closes.
void CBRclassOptionsLibraryClosed(const void* library);
