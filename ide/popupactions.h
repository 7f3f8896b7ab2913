// ide/popupactions: the property rows whose drop button runs an action at once instead of opening
// a popup: choosing where the page file or the text file of printing goes, and the device row's
// destination (DDE, which has nothing to prepare).
// The row shows the new choice when the user made one.
#pragma once

#include <cstdint>

#include "ide/popupeditors.h"

// The destination a print row prepares (0: the property is none of them).
int POPprintDestinationOf(int propertyId);
// Prepares that destination's output (asking for its file); answers 0, as no popup stays.
intptr_t POPprintDestinationAction(qpropedit& record);
