// ide/dialogbuttons: the fields that the design environment's dialogs put in place of their
// templates' stand-ins: the place and caption a stand-in leaves, and OK and Cancel buttons.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi.h"

class fldbasic;

// Takes the template's stand-in numbered `number` out of the window: its place and caption
// (false when the template has no such item).
bool IDEtakeStandIn(fldbasic* window, int32_t number, qrect& place, std::string& caption);
// Replaces the stand-ins of OK (254) and Cancel (255) by push buttons whose click is the window's
// OK or Cancel; a button that is one already stays.
void IDEmakeOkAndCancel(fldbasic* window);
