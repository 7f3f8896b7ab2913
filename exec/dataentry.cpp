// The standard data-entry commands (application commands 5002 to 5010) and the step event that
// runs them: see datacommands.h.
//
// Each step runs one method command through the command table on the main context, with the
// root's context record, after queuing the next step at the head of the context, so the steps
// follow each other with whatever the commands queued (a window's data entry) in between. A step
// that fails with an error above 99 takes the queued next step back and shows the error.
#include "exec/datacommands.h"

#include "core/command.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "datafile/dataman.h"
#include "datafile/errnums.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/services.h"
#include "platform/shell.h"

namespace {

void showMessage(int number)
{
    str255 text, caption;
    RESloadString(number, text);
    APPmessageBox(text, caption, 0, 64);
}

// Shows the thread's current error: its text, or a beep when it has none.
void showCurrentError(qcontext& context)
{
    const qthreadrec& r = context.record;
    if (r.errorText.isEmpty() && r.errorCode == 0) {
        SYSbeep();
        return;
    }
    str255 caption;
    str255 text = r.errorText;
    if (text.isEmpty())
        RESloadString(r.errorCode, text);
    APPmessageBox(text, caption, 0, 48);
}

bool windowOpen() { return SVCask(EXECserviceTable().fields.currentWindow, false); }

bool mainFileHasRecord(DATAstate& s)
{
    int state = 0;
    uint32_t count = 0;
    return DMbindingState(nullptr, s.mainFile, state, count) == 0 && (state & 1);
}

class qdataentryevent : public qevent {
public:
    qdataentryevent(int32_t command, int16_t step, uint8_t savedWait)
        : qevent(DATAkindStepEvent), command_(command), step_(step), savedWait_(savedWait)
    {}
    qevent* clone() const override { return new qdataentryevent(command_, step_, savedWait_); }
    void run() override
    {
        qcontext* context = CTXmain();
        if (context)
            runStep(*context);
        dispose();
    }

private:
    // Runs a command through the table; the next step (when given) is queued first and taken
    // back when the command fails.
    void runCommand(qcontext& context, int command, int nextStep)
    {
        qevent* next = nextStep >= 0 ? new qdataentryevent(command_, int16_t(nextStep), savedWait_) : nullptr;
        uint32_t nextSerial = next ? next->serial : 0;
        if (next)
            context.pushHead(next);
        handle empty;
        seqnrec line;
        line.attachData(uint16_t(command), empty, 0, 0);
        RECREF root;
        int r = CMDhandlerOf(uint16_t(command))(line, root, context);
        if (r > 99) {
            if (next && context.contains(next) && next->serial == nextSerial)
                delete next;
            str255 caption, text;
            RESloadString(r, text);
            APPmessageBox(text, caption, 0, 48);
        }
    }

    void finish(qcontext& context, DATAstate& s)
    {
        runCommand(context, MCMDredrawWindows, -1);
        s.waitForLocks = savedWait_;
        s.prepared = FVALREF();
    }

    void runStep(qcontext& context)
    {
        DATAstate& s = DATAstateOf(context);
        if (!s.hasMainFile()) {
            showMessage(DATAtextNoMainFile);
            return;
        }
        switch (command_) {
        case ACMDeditRecord:
        case ACMDinsertRecord:
        case ACMDinsertWithValues: editStep(context, s); break;
        default: simpleStep(context, s); break;
        }
    }

    // Next, previous, clear, find and delete: one command, then the redraw.
    void simpleStep(qcontext& context, DATAstate& s)
    {
        if (step_ == 1) {
            if (!context.record.flag && command_ != ACMDfindRecord && command_ != ACMDclearRecord)
                SYSbeep();
            runCommand(context, MCMDredrawWindows, -1);
            return;
        }
        switch (command_) {
        case ACMDnextRecord: runCommand(context, MCMDnext, 1); break;
        case ACMDpreviousRecord: runCommand(context, MCMDprevious, 1); break;
        case ACMDclearRecord: runCommand(context, MCMDclearAllFiles, 1); break;
        case ACMDfindRecord:
            if (!windowOpen())
                showMessage(DATAtextNoWindow);
            else
                runCommand(context, MCMDpromptedFind, 1);
            break;
        case ACMDdeleteRecord:
            if (!mainFileHasRecord(s))
                showMessage(DATAtextNoRecord);
            else if (!DATAmainFileIsNative(s))
                showMessage(DATAtextNotNativeFile);
            else
                runCommand(context, MCMDdelete, 1);
            break;
        default: break;
        }
    }

    // Edit, insert, insert with the current values: prepare, redraw, enter data, update (or
    // clear), finish; a refused write goes back to entering data.
    void editStep(qcontext& context, DATAstate& s)
    {
        bool flag = context.record.flag != 0;
        switch (step_) {
        case 0:
            if (command_ == ACMDeditRecord && !mainFileHasRecord(s)) {
                showMessage(DATAtextNoRecord);
                return;
            }
            if (!DATAmainFileIsNative(s)) {
                showMessage(DATAtextNotNativeFile);
                return;
            }
            if (!windowOpen()) {
                showMessage(DATAtextNoWindow);
                return;
            }
            savedWait_ = s.waitForLocks;
            s.waitForLocks = 1;
            runCommand(context,
                       command_ == ACMDeditRecord     ? MCMDprepareForEdit
                       : command_ == ACMDinsertRecord ? MCMDprepareForInsert
                                                      : MCMDprepareForInsertKeeping,
                       1);
            return;
        case 1:
            if (flag)
                runCommand(context, MCMDredrawWindows, 2);
            else
                s.waitForLocks = savedWait_;
            return;
        case 2: runCommand(context, MCMDenterData, 3); return;
        case 3:
            if (flag) {
                context.record.errorCode = 0;
                context.record.errorText.set("", STRtagInternal);
                runCommand(context, MCMDupdateFiles, 4);
            } else {
                runCommand(context, MCMDclearAllFiles, 4);
            }
            return;
        default: break;
        }
        if (flag || step_ == 5) {
            finish(context, s);
            return;
        }
        int32_t error = context.record.errorCode;
        showCurrentError(context);
        if (error == DMerrDuplicate || error == DMerrColumnEmpty)
            context.pushHead(new qdataentryevent(command_, 2, savedWait_));
        else
            finish(context, s);
    }

    int32_t command_;
    int16_t step_;
    uint8_t savedWait_;
};

}  // namespace

int DATAENTRYcommand(qcmdevent& command)
{
    const int32_t id = command.command;
    if (id < ACMDdataEntryFirst || id > ACMDdataEntryLast)
        return 0;
    qcontext* main = CTXmain();
    if (!main)
        return 0;
    if (!DATAdirectCommands()) {
        // The file list window comes first; the command runs again after it.
        if (qeventqueue* q = EVTmainQueue()) {
            q->pushHead(new qcmdevent(id));
            q->pushHead(new qcmdevent(ACMDfileList));
        }
        return 0;
    }
    if (id == ACMDdataFileList) {
        // The file list window belongs to the window layer: application command 52 opens it.
        if (qeventqueue* q = EVTmainQueue())
            q->pushHead(new qcmdevent(ACMDfileList));
        return 0;
    }
    main->pushHead(new qdataentryevent(id, 0, DATAstateOf(*main).waitForLocks));
    return 0;
}
