// The error-handler commands: see handlercommands.h.
#include "exec/handlercommands.h"

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "core/rootapp.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/failures.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "values/fldval.h"

namespace {

bool item(seqnrec& line, const RECREF& ctx, int n, fldval& out) { return ASSIGNlineItem(line, ctx, n, out) == 0; }

int registerHandler(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const auto& reference = EXECserviceTable().library.methodReference;
    if (!reference)
        return HANDLERerrNoList;
    RTmethodRecord method;
    int r = reference(line, ctx, method);
    if (r > 1)
        return r;
    if (r == 1 || method.classRef.isNull() || method.line < 0)
        return HANDLERerrNoMethod;
    methodcall* running = EXECcallOf(ctx);
    if (line.hasOption(1)) {
        CTXremoveHandler(context, running, method.classRef, method.methodId, method.line);
        return EXECgoOn;
    }
    fldval first, last;
    int32_t from = item(line, ctx, 2, first) ? first.getLong() : 0;
    int32_t to = item(line, ctx, 3, last) ? last.getLong() : from;
    if (from < 0 || to < 0 || (to < from && to != 0))
        return HANDLERerrNoMethod;
    if (!CTXregisterHandler(context, running, method.classRef, method.methodId, method.line, from, to))
        return EXECerrExitBuffer;
    return EXECgoOn;
}

int nameOnly(seqnrec&, RECREF&, qcontext&) { return EXECgoOn; }

// 480: item 1 is the error number, items 2 to 4 the values whose texts, joined, make the error
// text (none: the number's own text). A number outside 1 to 99999 is the error without number.
int raiseError(seqnrec& line, RECREF& ctx, qcontext&)
{
    fldval code;
    int32_t number = item(line, ctx, 1, code) ? code.getLong() : 0;
    if (number <= 0 || number >= 100000)
        number = EXECerrNoErrorNumber;
    str255 message;
    for (int n = 2; n <= 4; ++n) {
        fldval value;
        str255 part;
        if (!item(line, ctx, n, value))
            continue;
        value.getChar(part);
        part.convertCharset(STRtagInternal);
        message.concat(part.chars(), part.length(), STRtagInternal);
    }
    RTsetErrCode(number, message.isEmpty() ? nullptr : &message);
    return EXECrecorded;
}

// 481 to 483 end the error handler that runs them; elsewhere they have nothing to end.
int endHandling(seqnrec& line, RECREF& ctx, qcontext&)
{
    methodcall* running = EXECcallOf(ctx);
    if (!running || running->handlerDepth == 0)
        return EXECerrNotInHandler;
    switch (line.command()) {
    case MCMDendErrorHandler: return EXECfinished;
    case MCMDendErrorHandlerReport: return EXECfinishedWithError;
    default: return EXECrepeatLine;  // MCMDretryFailedLine
    }
}

}  // namespace

void HANDLERcontribute()
{
    CMDsetHandler(MCMDsetErrorHandler, registerHandler);
    CMDsetHandler(MCMDnoteErrorHandler, nameOnly);
    CMDsetHandler(MCMDsignalError, raiseError);
    for (int command : {MCMDendErrorHandler, MCMDendErrorHandlerReport, MCMDretryFailedLine})
        CMDsetHandler(command, endHandling);
}
