// The design commands that open classes in editors: see designcommands.h.
#include "ide/classbrowser/designcommands.h"

#include "exec/classcommands.h"
#include "exec/classnames.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "ide/classbrowser/classeditors.h"
#include "ide/idenums.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"

namespace {

int openCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    // Cleared before anything can fail, so each early return leaves the flag false.
    context.record.flag = 0;
    if (&context != CTXmain())
        return LIBerrNotMainContext;
    str255 text;
    if (int e = EXECcommandText(line, ctx, text))
        return e;
    CLASSREF cls;
    if (int e = SEQclassFromName(ctx, text, 0, cls))
        return e;
    // Tested here because the open functions answer a read-only class with an error, while the
    // command ends quietly with the flag false.
    if (CLASSREF::isReadOnly(cls))
        return 0;
    const int error = line.command() == IDEcmdModifyClass ? EDITREQopenDesign(cls, 0) : EDITREQopenMethods(cls, 0);
    if (!error)
        context.record.flag = 1;
    return error;
}

}  // namespace

void IDEcontributeDesignCommands()
{
    // Both commands share one handler, which tells them apart by the line's command number.
    for (int command : {IDEcmdModifyClass, IDEcmdModifyMethods})
        CMDsetHandler(command, openCommand);
}
