// What the menu layer provides to the layers below it (menus/provides.cpp): the frame's menu bar,
// the standard menus installed, rebuilt and redrawn, the edit command states, the system menus of
// window objects as popups, the menus' shut-down (platform), and the menu layer's turn at every
// application event, the restriction and the command states (core).
//
// The menu layer's own view of the system (MENUhost, menu.h; MENUstateHost, menustates.h) is
// filled there too, from the lower layers where they answer: texts, command states, fonts, the
// busy flag and the modal state. Members nothing fills answer as a program without that layer.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gdi.h"

class tqappfile;

// What the menu layer asks of the layers above it. Members nothing fills do nothing.
struct MNUservices {
    // Later from ide/ (the palette popups)
    // A toolbar's palette button opens the palette of its kind (11 colour, 12 line, 13 pattern)
    // with its top-left corner at a point of the frame's client area, showing the value; chosen hears the value the
    // user picks (not when the palette is cancelled). False when no palette opened.
    std::function<bool(int kind, qpoint at, int32_t value, tqappfile* library, std::function<void(int32_t)> chosen)>
        openPalette;
};
const MNUservices& MNUserviceTable();
void MNUsetServices(MNUservices services);

// Fills the platform's members the menu layer provides, and the menu layer's host.
void MENUprovideServices();
