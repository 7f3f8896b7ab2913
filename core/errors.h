// Error reporting: the one reporter through which every subsystem reports a
// failure by number. A fatal report never returns: it ends the process with
// exit code -1. A non-fatal one answers the stored error code (number + 100000
// for numbers below 100000, larger numbers unchanged). 0 means no error.
#pragma once

class strxxx;

// file and line name the source of an internal error; objectText, when given
// and not empty, is shown in place of the number's text.
int ERRreport(const char* file, int line, bool fatal, int number,
              const strxxx* objectText = nullptr, bool cleanUp = false);

// ERRreport with no file name, line 0 and no clean-up.
int ERRreportNoLocation(bool fatal, int number, const strxxx* objectText = nullptr);
