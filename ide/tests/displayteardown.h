// Taking down the headless display after a test that opened windows of the design environment:
// the window objects, the field layer's globals, the main queue (deleted when the test made it)
// and the window and drawing layers, in the order they depend on each other.
#pragma once

#include "core/queue.h"
#include "fields/field.h"
#include "os/tests/wm_fixture.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"

namespace idetest {

inline void stopDisplay(bool madeQueue, bool closeWindows = true)
{
    if (closeWindows) {
        XWNDcloseAll();
        XWNDfreePending();
    }
    FLDresetGlobals();
    EVTmainQueue()->clear();
    XWNDreset();
    WOBreset();
    APPshell().frame = 0;
    wmtest::destroyTopWindows();
    wmtest::drainQueue();
    WND_term();
    GDI_term();
    if (madeQueue)
        EVTdeleteMainQueue();
}

}  // namespace idetest
