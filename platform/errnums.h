// Numbers that name things in the platform layer: its error numbers and the messages it defines
// for its own windows. An error number is also the number of its message text.
#pragma once

#include <cstdint>

// The main window (or a window class) could not be created.
inline constexpr int APPerrNoMainWindow = 1100;
// A library refused to close when the program quits.
inline constexpr int APPerrLibraryStaysOpen = 1583;

// Paint nesting faults of the window layer: a paint or direct drawing already runs when
inline constexpr int WNDerrDrawNested = 1068;     // a direct drawing starts
inline constexpr int WNDerrPaintNested = 1071;    // a paint begins
inline constexpr int WNDerrUpdateNested = 1072;   // a redraw asks to update at once
inline constexpr int WNDerrRedrawNested = 1073;   // the children are redrawn

// Messages of the frame window.
inline constexpr uint32_t FRMmStartJava = 1068;         // start the virtual machine of the bean components
inline constexpr uint32_t FRMmPrintTopWindow = 32768;  // redraw all windows and print the top window

// A window object's message to itself after a non-client activation: the window list changed.
inline constexpr uint32_t WOBmListChanged = 1165;

// The user message by which a window hands a palette to its component, and its code.
inline constexpr uint32_t GDImPalette = 1025;
inline constexpr uintptr_t GDIpaletteCode = 30013;
