// The application commands the component layer owns: 130 to 133 and 1912 have no work here,
// 6005 opens the component library manager of the command's library (else the current one).
#pragma once

class qcmdevent;

int EXTCOMPcommands(qcmdevent& command);
