// print/classprintcommand: the method command that prints the definition of a named class to the
// current destination (444). Its flag tells whether the class printed. Like the other design
// commands it runs only on the main context.
#include "exec/classnames.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "print/classprint.h"

namespace {

int printClassCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    context.record.flag = 0;
    if (&context != CTXmain())
        return LIBerrNotMainContext;
    str255 name;
    if (int e = line.getParamText(ctx, name))
        return e;
    name.convertCharset(STRtagInternal);
    name.trim(true, true);
    if (name.isEmpty())
        return CLASSerrNoName;
    SEQclassQuery query;
    if (methodcall* call = EXECcallOf(ctx); call && libfile::isRegistered(call->classRef.library))
        query.defaultClass = CLASSREF{static_cast<tqappfile*>(call->classRef.library), call->classRef.classNumber};
    auto* home = static_cast<tqappfile*>(ctx.owner);
    query.fallback = libfile::isRegistered(home) ? home : nullptr;
    CLASSREF cls;
    int16_t method = -1;
    if (int r = SEQresolveClassName(name, query, cls, method))
        return r == SEQnameNone ? SEQerrNoClass : r;
    context.record.flag = FMTprintClass(cls, nullptr, true) ? 1 : 0;
    return 0;
}

}  // namespace

void FMTregisterCommands() { CMDsetHandler(FMTcmdPrintClass, printClassCommand); }
