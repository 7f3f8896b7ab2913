// The design environment's data and property tools as application commands: the icon editor
// (669; with Shift always the built-in window), the data file browser (1400), the export window
// (1700), the import format window (1820) and the reorganisation of the current data file's
// slots whose file classes changed (1200). Command 63 answers 0 and does nothing.
#pragma once

class qcmdevent;

int DATATOOLcommands(qcmdevent& command);
