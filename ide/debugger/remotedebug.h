// The remote debugging editor: a method editor that shows where a web client's method stopped,
// walks the client's call stack, and waits (the server's request waiting with it) until the
// developer chooses how the client goes on. One per remote task, kept between its stops.
//
// A client names a place in a method by a client position; in a message row it fills columns 2
// to 7 (2 the form id, 3 the item counted across the form's classes, 4 the method number from
// 1, 5 a number the client keeps, 6 the line, 7 the class level times 65536 plus the item). A
// frame of the stack list holds its locals (column 1, a row), its event parameters (column 2, a
// list) and its position in columns 3 to 9.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ide/methodeditor/methodeditor.h"
#include "menus/menu.h"
#include "server/tracelog.h"

class qlist;
class remotetaskinst;
class appinst;
class qcmdevent;

struct RDEclientPosition {
    int32_t instanceId = 0;
    int32_t overallItem = 0;
    int32_t method = 0;  // from 1
    int32_t extra = 0;
    int32_t line = 0;    // from 1
    int16_t depth = 0;   // superclass steps up from the form's class
    int16_t item = 0;
};

// The developer's choice: how the client goes on (1 to 4), stop its method (5), or stop the
// task (6).
enum : int {
    RDEresultNone = 0,
    RDEresultGo = 1,
    RDEresultStepInto = 2,
    RDEresultStepOver = 3,
    RDEresultTrace = 4,
    RDEresultStopMethod = 5,
    RDEresultStop = 6,
};

// Commands of the editor beyond the debugger's: closing the client's task, the debugger's
// options (1901 to 1913), and two that go to the method editor as they do in any.
inline constexpr int RDEcmdCloseTask = 3419;
inline constexpr int RDEoptionFirst = 1901, RDEoptionLast = 1913;
inline constexpr int RDEcmdKeptFirst = 3591, RDEcmdKeptSecond = 3592;

// Where the client names a place in a reply row and in a frame.
inline constexpr int RDEcolPosition = 2;
inline constexpr int RDEcolFrameLocals = 1, RDEcolFrameEvent = 2, RDEcolFramePosition = 3;
inline constexpr int RDEcolStopStack = 8;  // a stop's row: the stack list
inline constexpr int RDEmaxStackItems = 40;
inline constexpr int RDEtextTitle = 2876;
inline constexpr int RDEtextHaltedStep = 20062, RDEtextHaltedBreak = 20063;

class remotedebugeditor : public methodeditor {
public:
    remotedebugeditor(tqappfile* library, int32_t classNumber, int16_t group, int16_t method, int32_t line);
    ~remotedebugeditor() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    void activate(bool on) override;
    uint16_t lineMarkState(int line) const override;

    RDEclientPosition executionPoint;
    bool executionPointValid = false;
    RDEclientPosition framePosition;
    bool framePositionValid = false;
    RDEclientPosition runTo;
    bool runToValid = false;  // still to be sent in a row 104
    int selectedFrame = 0;    // from 1; 0 none
    bool inClick = false;
    bool inModalLoop = false;
    bool modalDone = false;   // ends the modal loop
    int result = 0;           // the choice that ended it
    bool quitCaught = false;  // a quit asked for during the modal loop runs after it
    qlist* stack = nullptr;   // the stop's, not owned
    remotetaskinst* task = nullptr;
};

// ---- positions
bool RDEreadPosition(RDEclientPosition& out, qlist& message, int32_t row);
// A row of the code with the position: 0 or the list's error.
int RDEwritePosition(const RDEclientPosition& position, qlist& reply, int code);
// The frame's position (columns 3 to 9 of its row).
bool RDEframeAt(qlist& stack, int32_t frame, RDEclientPosition& out);
// The form (or its superclass level) and the debugger's position of a client position; null
// (and an empty position) when the task has no such form.
appinst* RDEfindMethod(remotetaskinst& task, const RDEclientPosition& position, DBGposition& out);
// The frame (from 1) whose method is the position's; 0 when none.
int RDEfindFrame(remotedebugeditor& editor, const DBGposition& position);

// ---- the editor's operations (its window's event procedure, a child's event, activation, the
// line marks, the end)
intptr_t RDEeventProc(remotedebugeditor& editor, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp,
                      uint32_t flag);
void RDEchildEvent(remotedebugeditor& editor, fldbasic* child, fldevent& event, qevent*& result);
// Leaves the frame looked at, activates the editor and enters the frame again.
void RDEreenterFrame(remotedebugeditor& editor, bool on);
// The method editor's marks of a line, with the client's execution point (0x8000) and, when the
// frame looked at is another call's, its line (0x1000).
uint16_t RDElineState(const remotedebugeditor& editor, int line);
// The window goes: the wait ends, the frame's values go back to it, the task forgets the editor.
void RDEdestroy(remotedebugeditor& editor);

// ---- the editor
// Makes the task's editor, its window showing the position.
remotedebugeditor* RDEcreate(remotetaskinst& task, const DBGposition& position);
remotedebugeditor* RDEeditorOf(const remotetaskinst& task);
// Whether the editor's window is still open.
bool RDEisOpen(const remotedebugeditor* editor);
void RDEsetStack(remotedebugeditor& editor, qlist* stack);
void RDEselectFrame(remotedebugeditor& editor, int frame, bool setExecutionPoint, bool show);
void RDEshowFrame(remotedebugeditor* editor, remotetaskinst& task, const RDEclientPosition& position);
DBGposition RDEframePosition(remotedebugeditor& editor);
void RDEmoveExecutionPoint(remotedebugeditor& editor);
void RDEsetTitle(remotedebugeditor& editor);
void RDEsetStatus(remotedebugeditor& editor, int textNumber);
void RDEclearStatus(remotedebugeditor& editor);
// The result a command ends the modal run with (0: it goes on), after what it does.
int RDEcommand(remotedebugeditor& editor, int command);
// Waits for the developer's choice: the result, with the position the client goes on from.
int RDErunModal(remotedebugeditor& editor, RDEclientPosition& out);
void RDEendModal(remotedebugeditor& editor, int result);
// The debugger's menus as this editor opens them: its commands, the client's stack.
void RDEmenuSetup(remotedebugeditor& editor, int32_t menu, qmenuref ref);
// The application's quit command while an editor waits for the developer: the wait ends with
// stop and the quit is kept for after the client's answer (true: not now).
bool RDEcatchQuit();
// Adds the rows the client keeps of the debugger (104, 102 and 103, 105): 0 or the list's error.
int RDEsendState(remotedebugeditor* editor, remotetaskinst& task, qlist& reply, appinst* instance);

// ---- what the web client server asks (request rows 112, 113, 114 and 108 to 110)
int RDEremoteStop(remotetaskinst& task, qlist& message, int32_t row, qlist& reply);
int RDEremoteShow(remotetaskinst& task, qlist& message, int32_t row, qlist& reply);
int RDEremoteState(remotetaskinst& task, qlist& reply, appinst* form);
// 108 switches tracing (the open trace log shows it), 109 switches it and opens the trace-always
// window (1901) and the trace log, 110 closes that window, 111 with on shows the trace log.
void RDEremoteTrace(int request, bool on);
void RDEremoteTaskEnds(remotetaskinst& task);
