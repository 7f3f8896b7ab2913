// What the menu layer provides to the layers below it (menus/provides.cpp): the frame's menu bar,
// the standard menus installed, rebuilt and redrawn, the edit command states, the system menus of
// window objects as popups, the menus' shut-down (platform), and the menu layer's turn at every
// application event, the restriction and the command states (core).
//
// The menu layer's own view of the system (MENUhost, menu.h; MENUstateHost, menustates.h) is
// filled there too, from the lower layers where they answer: texts, command states, fonts, the
// busy flag and the modal state. Members nothing fills answer as a program without that layer.
#pragma once

// Fills the platform's members the menu layer provides, and the menu layer's host.
void MENUprovideServices();
