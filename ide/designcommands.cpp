// The design commands that open classes in editors: see designcommands.h.
#include "ide/designcommands.h"

#include "exec/classcommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "ide/classeditors.h"
#include "ide/idenums.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"

namespace {

// The kinds whose methods are not edited on their own.
bool methodsEditable(int kind) { return kind != LIBkindSearch && kind != LIBkindSchema && kind != LIBkindQuery; }

int openCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    context.record.flag = 0;
    if (&context != CTXmain())
        return LIBerrNotMainContext;
    str255 text;
    if (int e = line.getParamText(ctx, text))
        return e;
    text.convertCharset(STRtagInternal);
    text.trim(true, true);
    if (text.isEmpty())
        return CLASSerrNoName;
    CLASSREF cls;
    if (int e = EXECcommandClass(ctx, text, cls))
        return e;
    if (CLASSREF::isReadOnly(cls))
        return 0;
    int error = 0;
    if (line.command() == IDEcmdModifyClass) {
        error = EDITREQopenDesign(cls, 0);
    } else if (!methodsEditable(cls.library->getClassKind(cls.number))) {
        error = FMTclassError(IDEtextNoMethods, cls.library, cls.number);
    } else {
        EDITREQ{EDITREQmethods, cls, 0}.run();
    }
    if (!error)
        context.record.flag = 1;
    return error;
}

}  // namespace

void IDEcontributeDesignCommands()
{
    for (int command : {IDEcmdModifyClass, IDEcmdModifyMethods})
        CMDsetHandler(command, openCommand);
}
