// Small kinds of queued object: the wait condition, the send-message request, the redirect guard
// and the report-print request.
//
// A wait condition runs nothing; it holds back every entry behind it in its queue until its
// condition is met. The others do one piece of work and dispose of themselves.
#pragma once

#include <cstdint>
#include <string>

#include "core/queue.h"
#include "core/registry.h"
#include "core/strings.h"

class fldbasic;

// Field tag of the field layer's objects in the live-object registry.
constexpr uint32_t FLDtag = REGtag("QFLD");

// Conditions: 0 and 4 always; 1 the focus moved to another field; 2 every window opened after
// the condition was made has closed; 3 a data transfer is under way; 5 the main context's first
// event message is not awaiting delivery; 6 none of its event messages is. Others never.
enum : int32_t {
    EVTwaitEventDelivered = 5,  // what a handler that processed its event now waits for
};
class qwaitevent : public qevent {
public:
    explicit qwaitevent(int32_t condition, int32_t extra = 0);
    bool isReady() override;
    qevent* clone() const override;

    // Condition 2 made before any window number was known takes the current one now.
    void armForWindows();

    int32_t condition() const { return condition_; }
    int32_t remembered() const { return remembered_; }
    int32_t extra() const { return extra_; }

private:
    int32_t condition_;
    int32_t remembered_ = 0;
    int32_t extra_;
};

// Sends message 1031 with three values to a field, when the field still exists. The values are
// pointer-wide: the middle one may carry the data pointer of setCommand.
class qsendmsgevent : public qevent {
public:
    static constexpr uint32_t message = 1031;
    qsendmsgevent(fldbasic* target, intptr_t a, intptr_t b, intptr_t c);
    void run() override;
    qevent* clone() const override;
    void setCommand(int32_t a, void* b, int32_t c) override;

    intptr_t values[3];

private:
    fldbasic* targetPtr_;
    REGref<fldbasic> target_;
};

// While it exists, work pushed on the main event queue stays there instead of going to the
// redirect target; it is not ready while a window of the guarded object is open, and restores the
// target when it runs.
class qredirectevent : public qevent {
public:
    explicit qredirectevent(const void* guarded);
    bool isReady() override;
    void run() override;
    qevent* clone() const override;

    const void* guarded() const { return guarded_; }
    qeventqueue* savedTarget() const { return saved_; }

private:
    const void* guarded_;
    qeventqueue* saved_;
};

// Prints a report file: to the printer (destination 1) with the printer flag, else to
// destination 3; errors other than 0 and 23 are reported.
class qprintevent : public qevent {
public:
    qprintevent(const strxxx& fileName, bool toPrinter);
    void run() override;
    qevent* clone() const override;

    str255 fileName;
    uint8_t toPrinter;
};
