// The data-entry wait (qenterdataevent, a window request of kind 11) that the enter-data command
// queues in front of the calling method's call: it holds that call, and what is queued behind it,
// while window instances are open, or, with an until-calculation, until that calculation is true;
// OK or Cancel ends it at once. Without windows or a calculation it finishes at once as
// cancelled. The user's queued events go in front of it (qcontext::userEventPlace), so they reach
// the windows while it holds the method.
//
// Invariants: the until-calculation is evaluated by one caller at a time (the evaluating flag);
// a wait that is done or cancelled stays so.
#pragma once

#include <cstdint>
#include <string>

#include "core/queue.h"
#include "calc/valueref.h"

class fldbasic;
class fldwininst;
class methodcall;
class qcontext;

inline constexpr int32_t WINSTentryEnter = 1, WINSTentryFind = 2;

class qenterdataevent : public qevent {
public:
    qenterdataevent(int32_t mode, int32_t value, fldwininst* window, qcontext* flagContext);

    bool isReady() override;
    qevent* clone() const override;

    // The calculation (tokens of a parameter kind) that ends the wait when it is true, evaluated
    // in the context given (the held method's: its instance, task and library).
    void setUntil(int kind, const uint8_t* tokens, int32_t length, const RECREF& ctx);
    // Evaluates the until-calculation unless it is being evaluated already.
    void evaluateUntil();
    // Ends the wait: OK (true) or cancelled. Without an until-calculation the flag of the context
    // becomes OK and the wait is done.
    void finish(bool ok);

    int32_t mode;
    int32_t value;
    bool done = false;
    bool evaluating = false;
    methodcall* heldCall = nullptr;  // the call that ran the command (null: a data-entry step's)

private:
    fldwininst* window_;
    uint32_t windowSerial_ = 0;
    qcontext* flagContext_;
    int untilKind_ = 0;
    std::string until_;
    RECREF untilContext_;
    bool untilInstance_ = false;  // the context had an instance when the wait began
};

// The global run mode: the mode of the first data-entry wait still pending on the main context,
// 0 when there is none.
int32_t WINSTglobalRunMode();
// An OK (accept) or cancel from a window's keys or buttons ends the first data-entry wait of the
// main context that is still pending, when this thread runs the main context. While a record is
// prepared for an update, OK is refused with message 8207 when an entry field of the top window
// that must hold a unique value shows one another record holds. After OK the DDE conversations
// are told of the changed values. In the find variant a cancel drops the value to find and OK
// finds the record that holds it; the flag is whether one was found.
void WINSTfinishEnterData(bool accept, bool ctrl);
// The first entry field directly in the window that must hold a unique value (and need not
// exist) and whose column's index holds its value for another record; null when none does.
fldbasic* WINSTfirstHeldValue(fldwininst& window);
// The program's button-gate option: class button areas that ask for it follow the data-entry rules
// only while it is set.
bool WINSTbuttonGateOption();
void WINSTsetButtonGateOption(bool on);
// Sets the data-entry mode of a window (-2: the global run mode). A window whose class asks for
// data entry stays entering (1, or 2 in the find variant) while its request holds; one that does
// not follows the mode given. Unless forced, an unchanged mode does nothing; a change brings the
// window's fields up to date and, with refresh, moves the focus to the first field to enter.
void WINSTsetEntryMode(fldwininst* window, int32_t mode, bool refresh, bool force);
// The data-entry mode of a window field and its button-gate flag (0 for a window that is not a
// window instance).
int32_t WINSTentryStateOf(fldbasic* window, bool& gate);
// Every open window instance follows the global run mode (a data-entry wait began or ended).
void WINSTfollowRunMode();

// The find window of the prompted find (command 63): the top window instance enters data in the
// find variant, and wait is the data-entry wait of that mode for the command to queue. When a
// find already waits, wait is an entry that holds the method until that one has ended (already is
// set: the method runs its line again). 8147 without a window instance.
int WINSTfindWindow(qevent*& wait, bool& already);

// Whether any window instance is open (not closing).
bool WINSTanyWindowOpen();
// The call held by a data-entry wait still pending on the main context, when that call runs on
// the instance; null when there is none, and while the program quits (its waits end then).
methodcall* WINSTheldCall(const void* instance);
// The enter-data command (83): the hidden window instances are shown, the top one comes to the
// front and enters data, and the wait is queued on the context. Only on the main context.
class seqnrec;
int WINSTenterDataCommand(seqnrec& line, RECREF& ctx, qcontext& context);
