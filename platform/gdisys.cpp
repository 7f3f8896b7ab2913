// platform/gdisys: the display's system colours and metrics as the drawing
// layer reads them (numbers as callers pass them).
#include "os/display.h"
#include "platform/gdistate.h"

os::Color GDI_sysColor(int index) { return os::sysColor(index); }

int32_t GDI_sysMetric(int index) { return os::sysMetric(index); }
