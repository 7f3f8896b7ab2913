// The DDE commands: see ddecommands.h.
#include "exec/ddecommands.h"

#include <array>
#include <string>

#include "calc/valueref.h"
#include "core/command.h"
#include "core/dde.h"
#include "core/errnums.h"
#include "core/strings.h"
#include "datafile/dmforwards.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/services.h"
#include "values/fldval.h"

namespace {

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// Parameter 0 as text, in the internal character set.
int paramText(seqnrec& line, const RECREF& ctx, std::string& out)
{
    str255 text;
    if (int e = line.getParamText(ctx, text))
        return e;
    text.convertCharset(STRtagInternal);
    out = textOf(text);
    return 0;
}

// The name a reference names (a variable's, a column's).
std::string refName(const FVALREF& ref)
{
    fldval name;
    DMgetRefValue(ref, 1, name);
    str255 text;
    name.getChar(text);
    text.convertCharset(STRtagInternal);
    return textOf(text);
}

// The name of the field or variable the line gives: reference A's, else its parameter's text (a
// line written as "Request field Name" keeps the name as its parameter).
std::string fieldName(seqnrec& line, const RECREF& ctx)
{
    FVALREF ref;
    line.readRefA(ctx, ref);
    if (ref.isNull()) {
        std::string name;
        if (paramText(line, ctx, name))
            return std::string();
        size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
        return first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    }
    return refName(ref);
}

// The accept flags in the order of command 308's options.
constexpr std::array<DDEaccept, 4> serverModeOrder = {DDEacceptRequests, DDEacceptPokes, DDEacceptAdvises,
                                                      DDEacceptExecutes};

// What the server accepts and its options, as an undo puts them back.
struct serverState {
    bool accept[4] = {};
    bool options[3] = {};
    static serverState now()
    {
        serverState s;
        for (int a = DDEacceptPokes; a <= DDEacceptExecutes; ++a)
            s.accept[a] = DDEaccepts(DDEaccept(a));
        for (int o = 0; o < 3; ++o)
            s.options[o] = DDEoption(o);
        return s;
    }
    void restore() const
    {
        for (int a = DDEacceptPokes; a <= DDEacceptExecutes; ++a)
            if (DDEaccepts(DDEaccept(a)) != accept[a])
                DDEsetAccept(DDEaccept(a), accept[a]);
        for (int o = 0; o < 3; ++o)
            DDEsetOption(o, options[o]);
    }
};

int saveServerState(const RECREF& ctx, qcontext& context, int command)
{
    const serverState before = serverState::now();
    return DATAsaveUndo(ctx, context, command, [before](qcontext&) { before.restore(); });
}

int ddeCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    if (!DDEgetServerContext())
        return 0;
    const int command = line.command();
    switch (command) {
    case MCMDddeSetChannel: {
        fldvalbuf v;
        if (int e = line.evalParam(0, ctx, v))
            return e;
        const int before = DDEcurrentChannel();
        if (!DDEsetChannel(v.getLong()))
            return 0;
        setFlag(context, true);
        return DATAsaveUndo(ctx, context, command, [before](qcontext&) { DDEsetChannel(before); });
    }
    case MCMDddeOpenChannel: {
        std::string text;
        if (int e = paramText(line, ctx, text))
            return e;
        if (!DDEopenChannel(text))
            return 0;
        setFlag(context, true);
        // Undone by closing the channel of that number, the newest on it.
        const int channel = DDEcurrentChannel();
        return DATAsaveUndo(ctx, context, command, [channel](qcontext&) {
            const int current = DDEcurrentChannel();
            DDEsetChannel(channel);
            DDEcloseChannels(false);
            DDEsetChannel(current);
        });
    }
    case MCMDddeCloseChannel: DDEcloseChannels(line.hasOption(1)); return 0;
    case MCMDddeRequest:
    case MCMDddeAdviseStart:
    case MCMDddePoke: {
        const std::string item = fieldName(line, ctx);
        if (item.empty())
            return 0;
        const bool ok = command == MCMDddeRequest       ? DDErequest(item)
                        : command == MCMDddeAdviseStart ? DDEadviseStart(item)
                                                        : DDEpoke(item);
        setFlag(context, ok);
        return 0;
    }
    case MCMDddeAdviseStop: {
        const std::string item = fieldName(line, ctx);
        if (!item.empty())
            DDEadviseStop(item, line.hasOption(1));
        return 0;
    }
    case MCMDddeExecute: {
        std::string text;
        if (int e = paramText(line, ctx, text))
            return e;
        setFlag(context, DDEexecute(text));
        return 0;
    }
    case MCMDddeServerMode: {
        if (int e = saveServerState(ctx, context, command))
            return e;
        for (size_t k = 0; k < serverModeOrder.size(); ++k)
            DDEsetAccept(serverModeOrder[k], line.hasOption(int(k) + 1));
        return 0;
    }
    case MCMDddeServerOptions: {
        if (int e = saveServerState(ctx, context, command))
            return e;
        // The options in reverse order of storage: option 1 sets the third.
        for (int k = 0; k < 3; ++k)
            DDEsetOption(2 - k, line.hasOption(k + 1));
        return 0;
    }
    case MCMDddePostAdvise: DDEpostAdvise(); return 0;
    case MCMDddeAcceptPokes:
    case MCMDddeAcceptRequests:
    case MCMDddeAcceptAdvises:
    case MCMDddeAcceptExecutes: {
        if (int e = saveServerState(ctx, context, command))
            return e;
        const DDEaccept which = command == MCMDddeAcceptPokes      ? DDEacceptPokes
                                : command == MCMDddeAcceptRequests ? DDEacceptRequests
                                : command == MCMDddeAcceptAdvises  ? DDEacceptAdvises
                                                                   : DDEacceptExecutes;
        DDEsetAccept(which, line.hasOption(1));
        return 0;
    }
    case MCMDddeOption2:
    case MCMDddeOption3:
    case MCMDddeOption1: {
        if (int e = saveServerState(ctx, context, command))
            return e;
        DDEsetOption(command == MCMDddeOption1 ? 0 : command == MCMDddeOption2 ? 1 : 2, line.hasOption(1));
        return 0;
    }
    case MCMDddeTimeout: {
        fldvalbuf v;
        if (int e = line.evalParam(0, ctx, v))
            return e;
        DDEsetTimeout(v.getLong());
        return 0;
    }
    case MCMDddeClearExecuteText: DDEclearExecuteText(); return 0;
    case MCMDddeAddExecuteText: {
        std::string text;
        if (int e = paramText(line, ctx, text))
            return e;
        setFlag(context, DDEappendExecuteText(text));
        return 0;
    }
    default: return 0;
    }
}

}  // namespace

int DDECMDeditLinkCommand(qcmdevent& command)
{
    const EXECfields& f = EXECserviceTable().fields;
    void* field = f.focusedField ? f.focusedField() : nullptr;
    FVALREF ref;
    if (!field || !f.fieldDataRef || !f.fieldDataRef(field, ref) || ref.isNull())
        return 0;
    const std::string item = refName(ref);
    if (!item.empty())
        DDElinkCommand(command.commandId() == ACMDpasteLink ? DDElinkPaste : DDElinkRemove, item, false);
    return 0;
}

void DDECMDcontribute()
{
    for (int command = MCMDddeSetChannel; command <= MCMDddeTimeout; ++command)
        CMDsetHandler(command, ddeCommand);
    CMDsetHandler(MCMDddeClearExecuteText, ddeCommand);
    CMDsetHandler(MCMDddeAddExecuteText, ddeCommand);
}
