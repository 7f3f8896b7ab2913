// ide/popups/popupactions: the property rows whose drop button runs an action at once instead of opening
// a popup: choosing where the page file or the text file of printing goes, the device row's
// destination (DDE, which has nothing to prepare), the page setup of the printer or of a report
// class, and pasting the clipboard's picture as a report's background.
// The row shows the new choice when the user made one.
#pragma once

#include <cstdint>

#include "ide/popups/popupeditors.h"

// The destination a print row prepares (0: the property is none of them).
int POPprintDestinationOf(int propertyId);
// Prepares that destination's output (asking for its file); answers 0, as no popup stays.
intptr_t POPprintDestinationAction(qpropedit& record);

// The page setup dialog: on the printer's own settings for the preferences item (every open
// field hears that they changed), or on a report class's stored settings, which a confirmed setup
// replaces. While the print system cannot be entered only its error is shown. Answers 0.
intptr_t POPpageSetupAction(qpropedit& record);
// The clipboard's picture becomes the inspected report class's background picture; anything else
// on the clipboard, or another inspected object, leaves everything as it was. Answers 0.
intptr_t POPpastePictureAction(qpropedit& record);
