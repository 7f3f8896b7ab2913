// Application events: the shell's own notices (start-up, shut-down, idle, busy, activation, menu
// commands, keys and clicks on window frames) as queued objects of kind 2.
//
// Running one hands it on: codes that stand for a field's event go to the field layer (a click on
// a window's frame becomes field event 109 once, when the window is not on top, and then goes on);
// code 23 sets the arrow cursor; every other code is offered to the window object it names, the
// menu layer, the shell and the root application object (rootapp.h), the shell before the root
// object when the shell-first flag is set. Each may leave a follow-up queued object in the run's
// result slot, which runs next. The layers above are reached through SVCappEvents (services.h); a
// missing one is passed over.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ownedbytes.h"

#include "core/queue.h"
#include "core/strings.h"

// Event codes the shell and the root object use.
enum : int32_t {
    APPEVframeActivated = 1,
    APPEVframeDeactivated = 2,
    APPEVkey = 3,
    APPEVframeButtonDown = 8,
    APPEVframeButtonUp = 9,
    APPEVframeDoubleClick = 10,
    APPEVmouseOverFrame = 11,
    APPEVcursorToArrow = 23,
    APPEVwindowClose = 24,
    APPEVrestoredFromMaximised = 26,
    APPEVwindowMoved = 27,
    APPEVframeNotice28 = 28,  // 28, 29: frame notices the window objects take without work
    APPEVframeNotice29 = 29,
    APPEVstartUp = 30,
    APPEVshutDown = 31,
    APPEVlibraryOpened = 32,
    APPEVlibraryClosed = 33,
    APPEVdataFileClosed = 35,
    APPEVdebugStart = 36,  // the debugger's start step, or its reset; the standard menus reset
    APPEVdebugReset = 37,  // the debugger's reset and the main context's work dropped
    APPEVidle = 38,
    APPEVbusyChanged = 39,
    APPEVerror = 40,
    APPEVmenuCommand = 41,
    APPEVwindowRestore = 43,  // a restore (or maximise, 44) is asked through the system menu
    APPEVwindowMaximise = 44,
    APPEVwindowMinimised = 45,
    APPEVwindowRestored = 46,  // a minimised window restored
    APPEVwindowMaximised = 47,
    APPEVwindowRestoredFromMaximised = 48,
    APPEVstartUpComplete = 50,
    APPEVperiodic = 51,
    APPEVfieldError = 52,     // becomes the window field's error event
    APPEVwindowEvent41 = 53,  // becomes the window field's event 41
    APPEVtypedCharacters = 54,
};

class qappevent : public qevent {
public:
    qappevent(int32_t code, void* window);
    qappevent(int32_t code, void* window, int32_t x, int32_t y, uint32_t keyCode, uint8_t modifiers);
    // A menu command event (code 41).
    qappevent(uint16_t commandId, int32_t code, void* window, int32_t x, int32_t y, uint32_t keyCode,
              uint8_t modifiers);
    // With a copy of a data block.
    qappevent(int32_t code, void* window, int32_t x, int32_t y, const void* data, int32_t length);

    void run() override;
    qevent* clone() const override;

    int32_t code;
    void* window;  // the window object the event concerns, or null
    int32_t x = 0, y = 0;
    uint32_t keyCode = 0;
    uint8_t modifiers = 0;
    uint8_t shellFirst = 0;  // the shell sees the event before the root object
    uint8_t clickFlags[2] = {};
    uint16_t commandId = 0;
    ownedbytes data;
};

// The field event an application event becomes (0: none); withField is false for the codes whose
// field event concerns no field (3 and 54).
int32_t APPEVfieldEventCode(int32_t code, bool& withField);
// Whether the code is one the field layer turns into a field event.
bool APPEVisFieldEventCode(int32_t code);

// Runs a new application event of code at once (with the shell-first flag when asked).
void APPEVrunNow(int32_t code, void* window = nullptr, bool shellFirst = false);
// The error reporter's event: application event 40, run at once, whose handling by the root
// object drops the work that was under way (the contexts' entries, the main queue, the timer
// method, the data manager's work) so that a failing method does not fail again and again. The
// number and the message are the reported error's; the root object's clean-up needs neither.
void APPEVsendErrorEvent(int number, const strxxx& message);
