// The data-entry wait (qenterdataevent, a window request of kind 11) that the enter-data command
// queues on the calling method's context: it holds back what is queued behind it while window
// instances are open, or, with an until-calculation, until that calculation is true. Without
// either it finishes at once as cancelled.
//
// Invariants: the until-calculation is evaluated by one caller at a time (the evaluating flag);
// a wait that is done or cancelled stays so.
#pragma once

#include <cstdint>
#include <string>

#include "core/queue.h"
#include "calc/valueref.h"

class fldwininst;
class qcontext;

inline constexpr int32_t WINSTentryEnter = 1, WINSTentryFind = 2;

class qenterdataevent : public qevent {
public:
    qenterdataevent(int32_t mode, int32_t value, fldwininst* window, qcontext* flagContext);

    bool isReady() override;
    qevent* clone() const override;

    // The calculation (tokens of a parameter kind) that ends the wait when it is true, evaluated
    // in the library of the context given.
    void setUntil(int kind, const uint8_t* tokens, int32_t length, const RECREF& library);
    // Evaluates the until-calculation unless it is being evaluated already.
    void evaluateUntil();
    // Ends the wait: OK (true) or cancelled. Without an until-calculation the flag of the context
    // becomes OK and the wait is done.
    void finish(bool ok);

    int32_t mode;
    int32_t value;
    bool done = false;
    bool evaluating = false;

private:
    fldwininst* window_;
    uint32_t windowSerial_ = 0;
    qcontext* flagContext_;
    int untilKind_ = 0;
    std::string until_;
    RECREF untilContext_;
};

// Whether any window instance is open (not closing).
bool WINSTanyWindowOpen();
// The enter-data command (83): the hidden window instances are shown, the top one comes to the
// front and enters data, and the wait is queued on the context. Only on the main context.
class seqnrec;
int WINSTenterDataCommand(seqnrec& line, RECREF& ctx, qcontext& context);
