// The SQL text commands. See sqlcommands.h.
#include "sql/sqlcommands.h"

#include "calc/errnums.h"
#include "calc/evaluator.h"
#include "calc/services.h"
#include "calc/tokens.h"
#include "core/memory.h"
#include "core/rootapp.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/threadctx.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "datafile/dmforwards.h"
#include "sql/errnums.h"
#include "sql/gate.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/statement.h"
#include "values/fldval.h"

namespace {

// The session a command works on: the current one, else one made under the default name.
SQLsession* commandSession(int& error)
{
    error = 0;
    SQLsessionGlobals& g = SQLglobals();
    if (g.current)
        return g.current;
    str255 name;
    RESloadString(SQLtextDefaultSession, name);
    name.convertCharset(STRtagOs);
    int16_t status = SQLselectSession(false, name, false, 0);
    if (status < 0) {
        error = SQLmapStatus(nullptr, status);
        return nullptr;
    }
    return g.current;
}

// Assembles the text into the session's statement: kind 32 as it stands, any other kind as its
// text tokenized as SQL text first.
int assemble(SQLsession& s, const SQLcommandLine& line, const RECREF& ctx)
{
    const uint8_t* data = line.data;
    int32_t length = line.length;
    handle retokenized;
    if (line.kind != 32 && data && length > 0) {
        const CALCsqlTokenizer& tokenize = CALCserviceTable().sqlTokenizer;
        if (!tokenize)
            return CALCerrNotValid;  // no SQL text syntax to read it with
        handle text;
        DMdetokenize(ctx, line.kind, data, length, text);
        tokbuf out{&retokenized, 0};
        if (int error = tokenize(ctx, text.data(), text.length(), out))
            return error;
        data = retokenized.data();
        length = retokenized.length();
    }
    sqlbuilder builder(s);
    // Text that 97 adds to a statement is separated from what is there; 478 and 495 start empty.
    int error = CALCassembleSqlText(DMcurrentTrans(), ctx, 32, data, length, builder, !builder.isEmpty());
    return error ? error : builder.error;
}

}  // namespace

int SQLrunCommand(const SQLcommandLine& line, const RECREF& ctx, bool onMainContext, uint8_t& flag)
{
    if (!onMainContext)
        return SQLerrNotMainContext;
    SQLsetRunningContext(ctx);
    SQLsessionGlobals& g = SQLglobals();
    int result = 0;
    if (line.command == SQLcmdCursorText && !line.cursorName.empty()) {
        str255 name(line.cursorName.c_str(), STRtagInternal);
        name.convertCharset(STRtagOs);
        result = SQLselectSessionCmd(g.current ? g.current->connection : nullptr, SQLkindCursor, name, false);
    }
    SQLsession* s = nullptr;
    if (!result)
        s = commandSession(result);
    if (s) {
        s->inUse = 1;
        if (s->connection)
            s->connection->lastError = 0;
        if (line.command != SQLcmdAddText)
            SQLclearStatement(*s);
        result = assemble(*s, line, ctx);
        if (!result && line.command == SQLcmdPerform && !(s->connection && s->connection->lastError))
            result = SQLcursorOf(*s).execute();
        if (!result && s->connection)
            result = s->connection->lastError;
        s->inUse = 0;
    }
    SQLclearRunningContext();
    if (result == 0) {
        flag = 1;
        return 0;
    }
    flag = 0;
    if (result == SQLerrRefused) {  // the statement failed in the module: the session says why
        RTsetErrCode(SQLerrStatementFailed, nullptr);
        return 0;
    }
    return DMreportError(result);
}

int SQLrunMethodCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    SQLcommandLine in;
    in.command = line.command();
    bool onMain = &context == CTXmain();
    if (onMain && in.command == SQLcmdCursorText) {
        fldval name;
        if (int error = line.evalParam(1, ctx, name))
            return error;
        if (name.type() != fftChar)
            name.convToChar(0, false);
        if (name.getEncoding() != STRtagInternal)
            name.convCharset(STRtagInternal);
        const unsigned char* d = nullptr;
        int32_t n = 0;
        int encoding = 0;
        name.getCharPtr(d, n, encoding);
        in.cursorName.assign(reinterpret_cast<const char*>(d), size_t(n > 255 ? 255 : n < 0 ? 0 : n));
    }
    line.readParam(0, in.kind, in.data, in.length);
    return SQLrunCommand(in, ctx, onMain, context.record.flag);
}

void SQLregisterCommands()
{
    for (int command : {SQLcmdAddText, SQLcmdPerform, SQLcmdCursorText})
        CMDsetHandler(command, SQLrunMethodCommand);
}
