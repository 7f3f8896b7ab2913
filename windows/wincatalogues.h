// windows/wincatalogues: the run-time lists of the open windows: the catalogue of the window
// instances the running task may see (command 276) and the visible, titled windows from the top
// (the system function's windows list), and the classes of the shown window instances.
#pragma once

#include <string>
#include <vector>

#include "exec/services.h"
#include "library/services.h"

// One row per instance: its name, then the left, top, right and bottom of its window rectangle.
std::vector<std::vector<std::string>> WINopenWindowRows();
std::vector<EXECcatalogues::shownWindow> WINshownWindows();
// The items of the fields selected in the top design window, in the order of its field tree (the
// system function's design items list); none when the top window, palettes left aside, is no
// design window.
std::vector<notationitem*> WINdesignItems();
// The class names of the shown window instances the running task may see, from the top (system
// values 50 to 79).
std::vector<std::string> WINshownWindowClasses();
// The class name of the frontmost such instance, one that is not floating when there is one
// (hash variable 119); false when no window instance is open.
bool WINfrontWindowClass(strxxx& out);
// Whether a window that is not closing is on top (the run mode lasts only while one is).
bool WINhasTopWindow();
// Brings the open window of an id to the front and activates it; nothing when none is open.
void WINbringWindowToFront(int id);
// The task of a window: of the window instance whose window field it is or holds it (null when
// none, or for a field of no window instance).
void* WINtaskOfWindow(void* window);
// Every open window instance's window, from the front, with its instance's library and class name,
// hidden instances and the design environment's own included (the library layer looks for those).
std::vector<LIBservices::openWindow> WINopenWindowList();
