// The method commands of external code, and what the method language asks of it: the names of
// external commands and functions, and running an external function of a calculation.
//
// Commands 52 and 54 open a routine (52 as an event handler) for as long as the method that opened
// it runs: the close is kept as an exit action of the method call. 53 and 55 close a routine, or
// with no name every event handler (53) or every other routine (55). 78 calls a routine by name
// and 1811 (stored as line 510) an external command by its declared number. A routine's result
// of 100 or more stops the method with that number; below, the flag is true for 0.
#include <algorithm>

#include "calc/tokens.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "external/extcode.h"
#include "external/extcodeservices.h"
#include "external/extnums.h"

namespace {

constexpr int firstStoppingResult = 100;

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// The name the line's first parameter gives, in the OS character set.
int routineName(seqnrec& line, const RECREF& ctx, std::string& out)
{
    int32_t first = 0, second = 0;
    std::string internal;
    if (int e = SEQparamToText(line, true, ctx, first, second, internal))
        return e;
    str255 name(int(std::min<size_t>(internal.size(), 255)), internal.data(), STRtagInternal);
    name.convertCharset(STRtagOs);
    out = textOf(name);
    size_t a = out.find_first_not_of(' ');
    out = a == std::string::npos ? std::string() : out.substr(a, out.find_last_not_of(' ') - a + 1);
    return 0;
}

// The argument list: the parameter's items, when it holds more than the name.
void argumentList(seqnrec& line, extcallrec& call)
{
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    if (data && length > 0 && TOKitemCount(data, length) > 1) {
        call.params = data;
        call.paramLength = length;
    }
}

void closeAtEnd(const RECREF&, qcontext*, intptr_t command, intptr_t, const std::vector<uint8_t>& data)
{
    EXTCODEcloseOpened(std::string(data.begin(), data.end()), command == EXTcmdOpenHandler);
}

int finish(int result, qcontext& context)
{
    // An error of a command the routine had run ends the line as that command's own would.
    const int commandError = EXTCODEtakePendingError();
    if (result >= firstStoppingResult)
        return result;
    if (commandError)
        return commandError;
    context.record.flag = result == 0 ? 1 : 0;
    return EXECgoOn;
}

int externalCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const int command = line.command();
    if (command == EXTcmdExternal51)
        return EXECgoOn;
    extcallrec call;
    call.context.copy(ctx);
    argumentList(line, call);
    if (command == MCMDexternalLine || command == EXTcmdCallNumbered) {
        line.readRefA(ctx, call.result);
        return finish(EXTCODEcallByNumber(line.getParamNumber(ctx), call), context);
    }
    std::string name;
    if (int e = routineName(line, ctx, name))
        return e;
    if (name.empty()) {
        if (command == EXTcmdCloseHandler || command == EXTcmdCloseRoutine) {
            EXTCODEcloseSelection(command == EXTcmdCloseHandler, false);
            return finish(0, context);
        }
        return finish(1, context);
    }
    int result = 1;
    switch (command) {
    case EXTcmdOpenHandler:
    case EXTcmdOpenRoutine: {
        const bool handler = command == EXTcmdOpenHandler;
        result = EXTCODEcallByName(name, EXTCODEopen, call, true, handler ? EXTformHandler : EXTformPlain);
        if (result != 0)
            break;
        if (handler)
            EXTCODEhost().eventRouting = true;
        if (methodcall* running = EXECcallOf(ctx))
            if (running->addExitAction(closeAtEnd, command, 0, reinterpret_cast<const uint8_t*>(name.data()),
                                       int32_t(name.size()), true) != 0)
                return EXTerrDeferredClose;
        break;
    }
    case EXTcmdCloseHandler:
    case EXTcmdCloseRoutine:
        result = EXTCODEcallByName(name, EXTCODEclose, call, true,
                                   command == EXTcmdCloseHandler ? EXTformHandler : EXTformPlain);
        break;
    case EXTcmdCallRoutine:
        line.readRefA(ctx, call.result);
        result = EXTCODEcallByName(name, EXTCODEcall, call, true, EXTformPlain);
        break;
    default: break;
    }
    return finish(result, context);
}

}  // namespace

// ---- what the method language asks ----

bool EXTCODEcommandName(int32_t declared, strxxx& out)
{
    const std::string name = declared ? EXTCODEgetCommandName(declared, EXTclassCommand) : std::string();
    out.set(name.data(), int(name.size()), STRtagOs);
    return !name.empty();
}

bool EXTCODEfindCommand(const strxxx& name, int32_t& number)
{
    str255 os(name);
    os.convertCharset(STRtagOs);
    number = EXTCODEnumberByFunction(textOf(os), EXTclassCommand);
    return number != 0;
}

// External functions are stored in calculations by their declared number, like commands, so
// that a stored calculation does not depend on the order the libraries were registered in.
void EXTCODEfunctionName(int32_t declared, strxxx& out, int)
{
    const std::string name = declared ? EXTCODEgetCommandName(declared, EXTclassFunction) : std::string();
    out.set(name.data(), int(name.size()), STRtagOs);
    out.convertCharset(STRtagInternal);
}

int32_t EXTCODEfunctionNumber(const strxxx& name, int)
{
    str255 os(name);
    os.convertCharset(STRtagOs);
    return EXTCODEnumberByFunction(textOf(os), EXTclassFunction);
}

int EXTCODEcallNamedFunction(const RECREF& ctx, const strxxx& name)
{
    str255 os(name);
    os.convertCharset(STRtagOs);
    const int result = EXTCODEcallFunction(ctx, textOf(os));
    const int commandError = EXTCODEtakePendingError();
    if (result >= firstStoppingResult)
        return result;
    return commandError;
}

void EXTCODEregisterCommands()
{
    for (int c : {EXTcmdExternal51, EXTcmdOpenHandler, EXTcmdCloseHandler, EXTcmdOpenRoutine, EXTcmdCloseRoutine,
                  EXTcmdCallRoutine, EXTcmdCallNumbered})
        CMDsetHandler(c, externalCommand);
}
