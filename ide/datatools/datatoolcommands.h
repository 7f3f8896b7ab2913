// The design environment's data and property tools as application commands: the icon editor
// (669; with Shift always the built-in window) and the data file browser (1400). The other data tool
// commands (63, 1200, 1700, 1820) answer 0 and do nothing: their windows are not here yet.
#pragma once

class qcmdevent;

int DATATOOLcommands(qcmdevent& command);
