// The event-selection commands: see eventcommands.h. The event layer decides (EVTcommand); this
// file gives it the running call: its lines, its loop levels and its return value.
#include "exec/eventcommands.h"

#include "core/errnums.h"
#include "core/eventmessage.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/flow.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "values/fldval.h"

namespace {

// The running call as the event layer's commands see it.
class callLine : public EVTmethodLine {
public:
    callLine(methodcall& call, seqnrec& line) : call_(call), line_(&line) {}

    evtmessage* callEvent() override { return nullptr; }
    bool inNestedBlock() override { return call_.loopDepth > 0; }
    bool selectionMatched() override { return call_.eventSelected != 0; }
    void setSelectionMatched() override { call_.eventSelected = 1; }
    bool listHas(int32_t code, const strxxx& name) override { return line_->eventListHas(code, name); }
    bool hasOption(int n) override { return line_->hasOption(n); }
    void setReturnValue(int32_t value) override
    {
        fldval v;
        v.setLong(value);
        ASSIGNsetReturnValue(call_, v);
    }

    // The next "On" line at the method's own level; the call goes on behind it.
    bool nextSelectionLine(bool& other) override
    {
        uint16_t found = 0;
        if (!CMDfindLevelLine(
                call_, [](uint16_t c) { return c == MCMDonEvents || c == MCMDonOtherEvents; }, found) ||
            !EXECreadLine(call_, call_.lineStart, found_))
            return false;
        other = found == MCMDonOtherEvents;
        line_ = &found_;
        return true;
    }

private:
    methodcall& call_;
    seqnrec* line_;
    seqnrec found_;
};

int eventCommand(seqnrec& line, RECREF& ctx, qcontext&)
{
    methodcall* c = EXECcallOf(ctx);
    if (!c)
        return EXECgoOn;
    callLine running(*c, line);
    const int r = EVTcommand(running, line.command());
    return r == EVTleaveMethod ? EXECended : r;
}

}  // namespace

void EVENTCMDcontribute()
{
    for (int command : {MCMDonEvents, MCMDonOtherEvents, MCMDquitEventHandler, MCMDprocessEventNow})
        CMDsetHandler(command, eventCommand);
}
