// print/printmodule: the start and the stop of the print module. The application shell starts it
// once during its initialisation (after the window and menu layers, before the external code
// layer) and stops it once during its clean-up, in the same place among the other layers.
#pragma once

// Builds the destination table: every built-in destination type (1 to 9) gets its object.
void PRIinitModule();
// Ends printing: the print objects still open are closed (a running report finishes), the port
// and the file destinations are closed when open, the destination objects are deleted, then the
// global print job and the printer's information context. The result is that of the deletion of
// the information context (0 when there was none).
int PRItermModule();
