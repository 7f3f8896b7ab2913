// The SQL commands of the method language. See sqlcommands.h.
#include "sql/sqlcommands.h"

#include "calc/errnums.h"
#include "calc/evaluator.h"
#include "calc/services.h"
#include "calc/tokens.h"
#include "calc/functions.h"
#include "calc/paramlists.h"
#include "calc/vartable.h"
#include "core/file.h"
#include "core/locale.h"
#include "core/memory.h"
#include "core/rootapp.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/threadctx.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "rows/qlist.h"
#include "sql/callback.h"
#include "sql/errnums.h"
#include "sql/fetchvalues.h"
#include "sql/modules.h"
#include "sql/requests.h"
#include "sql/gate.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/statement.h"
#include "sql/textfunctions.h"
#include "values/fldval.h"

namespace {

// The session a command works on: the current one, else one made under the default name.
SQLsession* commandSession(int& error)
{
    // Callers test the returned pointer: null comes back only with error set when the default
    // session can't be selected.
    error = 0;
    SQLsessionGlobals& g = SQLglobals();
    if (g.SQLcurrentSession)
        return g.SQLcurrentSession;
    str255 name;
    RESloadString(SQLtextDefaultSession, name);
    // The resource text goes into the OS character set before the lookup, as the names taken from
    // method lines do in commandText, so both are compared in one encoding.
    name.convertCharset(STRtagOs);
    // A negative status means failure. There is no session yet to take a connection from, so the
    // status is mapped with a null one.
    int16_t status = SQLselectSession(false, name, false, 0);
    if (status < 0) {
        error = SQLmapStatus(nullptr, status);
        return nullptr;
    }
    // Read again from the globals, because SQLselectSession hands back only a status and leaves
    // the session there.
    return g.SQLcurrentSession;
}

// Assembles the text into the session's statement: kind 32 as it stands, any other kind as its
// text tokenized as SQL text first.
int assemble(SQLsession& s, const SQLcommandLine& line, const RECREF& ctx)
{
    const uint8_t* data = line.data;
    int32_t length = line.length;
    // Declared outside the block below because data may point into it until CALCassembleSqlText
    // has run. The detokenized text is needed only while tokenizing and can go earlier.
    handle retokenized;
    // Empty or null text skips the tokenizer whatever its kind and reaches the assembler as it is.
    if (line.kind != SQLtokenKind && data && length > 0) {
        const CALCsqlTokenizer& tokenize = CALCserviceTable().sqlTokenizer;
        if (!tokenize)
            return CALCerrNotValid;  // no SQL text syntax to read it with
        handle text;
        DMdetokenize(ctx, line.kind, data, length, text);
        tokbuf out{&retokenized, 0};
        if (int error = tokenize(ctx, text.data(), text.length(), out))
            return error;
        // From here on data and length describe the tokenized form, which is why the assembler can
        // be given the fixed kind 32 whatever kind the line had.
        data = retokenized.data();
        length = retokenized.length();
    }
    sqlbuilder builder(s);
    SQLinsideCommand inside(&builder);
    // Text that 97 adds to a statement is separated from what is there; 478 and 495 start empty.
    int error = CALCassembleSqlText(DMcurrentTrans(), ctx, 32, data, length, builder, !builder.isEmpty());
    // The assembler's own error wins. The builder keeps a separate one, for text that was
    // assembled but that it could not take.
    return error ? error : builder.error;
}

}  // namespace

int SQLrunCommand(const SQLcommandLine& line, const RECREF& ctx, bool onMainContext, uint8_t& flag)
{
    // Refused before anything is touched: flag keeps its old value and no running context is set
    // that would need clearing.
    if (!onMainContext)
        return SQLerrNotMainContext;
    // Paired with SQLclearRunningContext further down. No path between the two returns, and a new
    // early exit would have to clear the context itself.
    SQLsetRunningContext(ctx);
    SQLsessionGlobals& g = SQLglobals();
    int result = 0;
    // A named cursor is selected first, on the connection of the current session if there is one,
    // so that commandSession then finds it as the current session. If the selection fails, result
    // skips the rest and goes to the error handling at the end.
    if (line.command == SQLcmdCursorText && !line.cursorName.empty()) {
        str255 name(line.cursorName.c_str(), STRtagInternal);
        name.convertCharset(STRtagOs);
        result = SQLselectSessionCmd(g.SQLcurrentSession ? g.SQLcurrentSession->connection : nullptr, SQLkindCursor, name, false);
    }
    SQLsession* s = nullptr;
    if (!result)
        s = commandSession(result);
    if (s) {
        s->inUse = 1;
        // Reset so that the tests of lastError after assembling and after executing see only what
        // this command caused, not an error left by an earlier one.
        if (s->connection)
            s->connection->lastError = 0;
        // The add command continues the statement already there, so a text can be built up over
        // several lines. The other commands start afresh, which also makes the builder empty and
        // so suppresses the separator in assemble.
        if (line.command != SQLcmdAddText)
            SQLclearStatement(*s);
        result = assemble(*s, line, ctx);
        // Assembling can return 0 and still leave an error on the connection. The statement is not
        // executed then, and the next test turns that error into the result.
        if (!result && line.command == SQLcmdPerform && !(s->connection && s->connection->lastError)) {
            SQLendPseudoResults(*s);
            result = SQLcursorOf(*s).execute();
        }
        if (!result && s->connection)
            result = s->connection->lastError;
        s->inUse = 0;
    }
    SQLclearRunningContext();
    if (result == 0) {
        // The flag tells the method whether the command worked, while the return value is for
        // errors that the executor must handle. A refused statement therefore clears the flag but
        // still returns 0, and the method goes on.
        flag = 1;
        return 0;
    }
    flag = 0;
    if (result == SQLerrRefused) {  // the statement failed in the module: the session says why
        SQLsetStatementFailed();
        return 0;
    }
    return DMreportError(result);
}

int SQLrunMethodCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    SQLcommandLine in;
    in.command = line.command();
    // The main context is recognised by address. Off it nothing of the line is evaluated, since
    // SQLrunCommand refuses the command anyway.
    bool onMain = &context == CTXmain();
    if (onMain && in.command == SQLcmdCursorText) {
        int error = 0;
        in.cursorName = SQLsessionNameOf(line, ctx, error);
        if (error)
            return error;
        // SQLrunCommand puts the name in a str255, which holds at most 255 bytes.
        if (in.cursorName.size() > 255)
            in.cursorName.resize(255);
    }
    line.readParam(0, in.kind, in.data, in.length);
    return SQLrunCommand(in, ctx, onMain, context.record.flag);
}

// ---- the session commands ------------------------------------------------------------------------

namespace {

// Serves both SQLisSessionCommand and SQLregisterCommands, so a command left out gets no handler.
// A new one also needs a case in SQLsessionOperation, whose default returns 0 and would let it
// pass as a success that did nothing.
const int sessionCommands[] = {
    SQLcmdLogon,           SQLcmdSetHost,         SQLcmdSetUser,        SQLcmdSetPassword,      SQLcmdOutputName,
    SQLcmdDeleteOutput,    SQLcmdOpenOutput,      SQLcmdCloseOutput,    SQLcmdConnect,          SQLcmdDisconnect,
    SQLcmdCloseStatement,  SQLcmdSessionSteps,    SQLcmdExecute,        SQLcmdLogoff,           SQLcmdFetchToFile,
    SQLcmdCloseStatements, SQLcmdFetchToList,     SQLcmdSetInto,        SQLcmdFetchNext,        SQLcmdSession,
    SQLcmdCommit,          SQLcmdRollback,        SQLcmdTransactionMode, SQLcmdSessionList,     SQLcmdCatalog,
    SQLcmdColumnsOrIndexes, SQLcmdTransactionMode2, SQLcmdModuleOption, SQLcmdBatchSize,        SQLcmdCursor,
    SQLcmdStatementText,   SQLcmdStatementText2,  SQLcmdDescribe,       SQLcmdCharMaps,       SQLcmdPrepare,          SQLcmdSeparators,
    SQLcmdTypeMap,         SQLcmdFetchMode5,      SQLcmdCursorList,     SQLcmdCloseCursor,      SQLcmdFetchMode4,
    SQLcmdFetchMode3,      SQLcmdExecuteCursor,   SQLcmdFetchMode2,     SQLcmdFetchToClass,     SQLcmdFetchToClassLarge,
};

bool isOneOf(int c, std::initializer_list<int> list)
{
    for (int x : list)
        if (x == c)
            return true;
    return false;
}

// The fetches whose line can carry a session name in parameter 1 or in its number tokens. For
// these SQLcommand evaluates the name and SQLrunSessionCommand selects that session before
// fetching.
bool namesASession(int c)
{
    return isOneOf(c, {SQLcmdFetchToList, SQLcmdFetchNext, SQLcmdFetchMode5, SQLcmdFetchMode4, SQLcmdFetchMode3,
                       SQLcmdFetchMode2});
}

// The same commands as namesASession without the list fetch, whose reference parameter names one
// list and not a row of variables.
bool fetchesIntoVariables(int c)
{
    return isOneOf(c, {SQLcmdFetchNext, SQLcmdFetchMode5, SQLcmdFetchMode4, SQLcmdFetchMode3, SQLcmdFetchMode2});
}

// Text beyond 255 bytes is cut without an error. The cut is made in the internal encoding, before
// any conversion commandText adds.
str255 internalText(const std::string& text)
{
    return str255(int(text.size() > 255 ? 255 : text.size()), text.data(), STRtagInternal);
}

str255 commandText(const std::string& text)
{
    str255 s = internalText(text);
    s.convertCharset(STRtagOs);
    return s;
}

// The request carries only its kind, so the variables have to be stored in the session before
// SQLfetchRows runs. They are set even when cmd.refs is empty.
int fetchIntoVariables(SQLsession& s, const SQLsessionCommand& cmd, const RECREF& ctx)
{
    SQLsetIntoReferences(s, cmd.refs, true);
    SQLfetchRequest request;
    request.kind = SQLkindIntoVariables;
    return SQLfetchRows(s, request, ctx);
}

// The statement text from the text parameter: its SQL form when it has one, else its text read
// as SQL text, so that "@[name]" binds the variable and nothing of a value becomes SQL.
int statementFromText(SQLsession& s, const SQLsessionCommand& cmd, const RECREF& ctx)
{
    SQLcommandLine line;
    line.kind = cmd.sqlKind;
    line.data = cmd.sqlText;
    line.length = cmd.sqlLength;
    // Lives as long as line, whose data may point into it while assemble runs.
    std::string text;
    if (!line.data) {  // only the evaluated text: read it as SQL text
        text = cmd.text;
        line.kind = 16;
        line.data = reinterpret_cast<const uint8_t*>(text.data());
        line.length = int32_t(text.size());
    }
    // Clearing comes before assemble, whose builder would otherwise find the old statement and
    // append to it.
    SQLclearStatement(s);
    return assemble(s, line, ctx);
}

int typeMapCommand(SQLsession& s, const SQLsessionCommand& cmd)
{
    if (!s.connection)
        return SQLmapStatus(nullptr, DAMstatusRefused);
    int flag = cmd.number;
    if (cmd.number >= SQLkindAutomatic && cmd.number <= SQLkindServer + 1) {
        std::string limits = cmd.text;
        // The limits are written as "a/b". "300/4000" gives a = 300 and b = 4000, while "300"
        // alone gives a = 300 and b = 0. Text that is no number reads as 0 and so fails the checks
        // that apply to it.
        size_t slash = limits.find('/');
        long a = std::atol(limits.substr(0, slash).c_str());
        long b = slash == std::string::npos ? 0 : std::atol(limits.substr(slash + 1).c_str());
        // Each of the two highest modes checks its own limits: SQLkindServer needs a of at least
        // 256, the one above it needs b of at least 256 and not below a. "5000/4000" passes the
        // first mode but fails the second on order. Lower modes in the range go on unchecked.
        if (cmd.number == SQLkindServer && a < 256)
            return SQLmapStatus(s.connection, -SQLerrTypeMapLimit);
        if (cmd.number == SQLkindServer + 1 && b < 256)
            return SQLmapStatus(s.connection, -SQLerrTypeMapLongLimit);
        if (cmd.number == SQLkindServer + 1 && b < a)
            return SQLmapStatus(s.connection, -SQLerrTypeMapOrder);
        // For modes in this range the flag sent to the server module is what the cursor answers,
        // not the number from the line. Numbers outside the range are sent as they came.
        flag = SQLcursorOf(s).setLongDataMode(cmd.number, limits);
    }
    // Without an open connection there is nothing to send to, but this counts as success: a long
    // data mode given above has already been set on the cursor.
    if (!s.connection->open)
        return 0;
    return SQLsendTypeMap(*s.connection, int16_t(flag));
}

}  // namespace

int SQLsessionOperation(SQLsession& s, const SQLsessionCommand& cmd, const RECREF& ctx)
{
    // Holds the connection as it was on entry. Logon and the host, user and password commands may
    // create one, so they go on with s.connection instead, where c could still be null.
    SQLconnection* c = s.connection;
    switch (cmd.command) {
    case SQLcmdLogon: {
        if (!c && !SQLnewConnection(s))
            return SQLmapStatus(nullptr, -SQLerrNoMemory);
        int16_t status = SQLlogon(*s.connection, commandText(cmd.text));
        // This status is passed on unmapped because SQLrunSessionCommand looks for exactly this
        // value, to clear the flag and set the module-missing error instead of reporting a method
        // error.
        return status == DAMstatusNoModule ? DAMstatusNoModule : SQLmapStatus(s.connection, status);
    }
    case SQLcmdSetHost:
    case SQLcmdSetUser:
    case SQLcmdSetPassword: {
        // Host, user and password can be given before logon, so the connection that keeps them is
        // made here when there is none.
        if (!c && !SQLnewConnection(s))
            return SQLmapStatus(nullptr, -SQLerrNoMemory);
        str255 text = commandText(cmd.text);
        if (cmd.command == SQLcmdSetHost)
            SQLsetHost(*s.connection, text);
        else if (cmd.command == SQLcmdSetUser)
            SQLsetUser(*s.connection, text);
        else
            SQLsetPassword(*s.connection, text);
        SQLwipe(text);
        return 0;
    }
    case SQLcmdOutputName: SQLsetOutputFileName(s, internalText(cmd.text)); return 0;
    case SQLcmdDeleteOutput: SQLdeleteOutputFile(s); return 0;
    case SQLcmdOpenOutput: return SQLopenOutputFile(s) ? 0 : SQLmapStatus(c, DAMstatusRefused);
    case SQLcmdCloseOutput: SQLcloseOutputFile(s); return 0;
    case SQLcmdConnect:
    case SQLcmdDisconnect: {
        if (!c)
            return SQLmapStatus(nullptr, DAMstatusRefused);
        int error = 0;
        int kind = cmd.command == SQLcmdConnect ? SQLkindLogon : 0;
        // Any number other than SQLmodeOsCharacters counts as 0, so a stray value in the line
        // can't choose another mode.
        return SQLconnect(c, error, kind, cmd.number == SQLmodeOsCharacters ? SQLmodeOsCharacters : 0);
    }
    case SQLcmdCloseStatement: {
        // The statements are closed before the new options are stored, and the options are stored
        // even when closing reports an error.
        int error = SQLcloseStatements(0);
        s.option1 = cmd.option1 ? 1 : 0;
        s.option2 = cmd.option2 ? 1 : 0;
        return error;
    }
    case SQLcmdSessionSteps: return 0;
    case SQLcmdExecute: return SQLexecute(s);
    case SQLcmdLogoff: SQLlogoffByKind(cmd.number); return 0;
    case SQLcmdFetchToFile: return SQLfetchCmd(s, SQLkindIntoFile, cmd.text, nullptr, ctx);
    case SQLcmdCloseStatements:
        // Only these two kinds pass through. Every other number becomes 0, the value
        // SQLcmdCloseStatement passes too.
        return SQLcloseStatements(cmd.number == SQLkindManual || cmd.number == SQLkindServer ? cmd.number : 0);
    case SQLcmdFetchToClass:
    case SQLcmdFetchToClassLarge: return SQLfetchIntoClass(s, cmd.text, cmd.command == SQLcmdFetchToClassLarge, ctx);
    case SQLcmdFetchToList: return SQLfetchCmd(s, SQLkindIntoList, cmd.text, cmd.hasListRef ? &cmd.listRef : nullptr, ctx);
    // The option is inverted: a line without option 1 passes true, as fetchIntoVariables does, and
    // a line with it passes false.
    case SQLcmdSetInto: SQLsetIntoReferences(s, cmd.refs, !cmd.option1); return 0;
    case SQLcmdFetchNext:
    case SQLcmdFetchMode5:
    case SQLcmdFetchMode4:
    case SQLcmdFetchMode3:
    case SQLcmdFetchMode2: return fetchIntoVariables(s, cmd, ctx);
    case SQLcmdSession:
    case SQLcmdCursor: {
        str255 name = commandText(cmd.text);
        return SQLselectSessionCmd(c, cmd.command == SQLcmdCursor ? SQLkindCursor : 0, name, false);
    }
    case SQLcmdCommit: return SQLcommit(c);
    case SQLcmdRollback: return SQLrollback(c);
    case SQLcmdTransactionMode:
    case SQLcmdTransactionMode2: return SQLsetTransactionMode(c, cmd.number);
    case SQLcmdSessionList: SQLrequestSessionList(s); return 0;
    case SQLcmdCursorList: SQLrequestCursorList(s); return 0;
    case SQLcmdCatalog: return SQLgetCatalog(s, cmd.number);
    case SQLcmdColumnsOrIndexes: return SQLgetColumnsOrIndexes(s, internalText(cmd.text), cmd.number);
    case SQLcmdModuleOption: return SQLsetModuleOption(s, internalText(cmd.text));
    case SQLcmdBatchSize: return SQLsetBatchSize(s, internalText(cmd.text));
    case SQLcmdStatementText:
    case SQLcmdStatementText2: return statementFromText(s, cmd, ctx);
    case SQLcmdCharMaps: return SQLsetCharMaps(s, commandText(cmd.text));
    case SQLcmdDescribe: return SQLdescribeTypes(s, ctx);
    case SQLcmdPrepare: return SQLcursorOf(s).prepare();
    case SQLcmdSeparators: return SQLsetSeparators(s, internalText(cmd.text));
    case SQLcmdTypeMap: return typeMapCommand(s, cmd);
    case SQLcmdCloseCursor: return SQLcloseCursorCmd(c, commandText(cmd.text));
    case SQLcmdExecuteCursor: return SQLexecuteCursorCmd(c, commandText(cmd.text));
    default: return 0;
    }
}

// Prefers the first session in the list, and makes it current. Only with an empty list does it go
// to commandSession, which may create the default session.
SQLsession* SQLsomeSession(int& error)
{
    error = 0;
    SQLsessionGlobals& g = SQLglobals();
    if (g.SQLsessionList) {
        g.SQLcurrentSession = g.SQLsessionList;
        return g.SQLcurrentSession;
    }
    return commandSession(error);
}

bool SQLisSessionCommand(int command)
{
    for (int c : sessionCommands)
        if (c == command)
            return true;
    return false;
}

int SQLrunSessionCommand(const SQLsessionCommand& cmd, const RECREF& ctx, bool onMainContext, uint8_t& flag)
{
    if (!onMainContext)
        return SQLerrNotMainContext;
    SQLsessionGlobals& g = SQLglobals();
    int error = 0;
    // Selecting the named session first makes it the one SQLmakeCurrent activates below. The last
    // argument is true only for the list fetch. An error here skips the operation but still passes
    // through the common cleanup.
    if (namesASession(cmd.command) && !cmd.session.empty()) {
        str255 name = commandText(cmd.session);
        error = SQLselectSessionCmd(g.SQLcurrentSession ? g.SQLcurrentSession->connection : nullptr, SQLkindCursor, name,
                                    cmd.command == SQLcmdFetchToList);
    }
    // The operation runs with the session's own separators in the global LOCchars, so the values
    // to put back are kept in locals. They can't be kept in the session, which the command may
    // remove.
    unsigned char decimal = LOCchars.decimal, thousands = LOCchars.thousands;
    // The error code from before the command, compared at the end to tell an interruption during
    // this fetch from one that was already recorded.
    int32_t interruptedBefore = 0;
    {
        str255 ignored;
        RTgetErrCode(interruptedBefore, ignored);
    }
    SQLsession* s = nullptr;
    bool soft = false;
    if (!error) {
        SQLmakeCurrent(g.SQLcurrentSession, true);
        if (g.SQLactiveConnection)
            g.SQLactiveConnection->lastError = 0;
        SQLsetRunningContext(ctx);
        // These two can make the session they name, so having no active one is no failure for
        // them: s stays null and the creation branch further down runs.
        bool creates = cmd.command == SQLcmdSession || cmd.command == SQLcmdCursor;
        if (!g.SQLactiveSession && !creates) {
            if (isOneOf(cmd.command, {SQLcmdFetchToList, SQLcmdSessionList, SQLcmdCursorList})) {
                // Nothing to fetch from: the first session becomes current for what follows.
                g.SQLcurrentSession = g.SQLsessionList;
                // A soft failure ends with the flag cleared and 0 returned, so the method goes on,
                // and no default session is made just to find it empty.
                soft = true;
            } else {
                s = SQLsomeSession(error);
                if (s)
                    SQLmakeCurrent(s, true);
            }
        } else {
            s = g.SQLactiveSession;
        }
    }
    if (s) {
        // From here until they are restored, number conversion sees the session's separators.
        // SQLsessionOperation hands back errors as values, so the restoring lines are reached
        // after a failed operation as well.
        LOCchars.decimal = s->decimalChar;
        LOCchars.thousands = s->thousandsChar;
        // Logoff must reach the session it removes; every other command keeps it in the list.
        bool removes = cmd.command == SQLcmdLogoff || cmd.command == SQLcmdCloseCursor;
        if (!removes)
            s->inUse = 1;
        error = SQLsessionOperation(*s, cmd, ctx);
        if (!removes)
            s->inUse = 0;
        LOCchars.decimal = decimal;
        LOCchars.thousands = thousands;
        // A removed active session took the active connection with it.
        if (!error && g.SQLactiveConnection)
            error = g.SQLactiveConnection->lastError;
    } else if (!error && !soft) {  // a session to be made (410, 474)
        // Reached only when nothing is active and the command is the session or cursor one. The
        // name comes from cmd.text, the line's own parameter, and not from cmd.session.
        error = SQLselectSessionCmd(nullptr, cmd.command == SQLcmdCursor ? SQLkindCursor : 0, commandText(cmd.text), false);
    }
    // Runs on success and on failure alike, including when the selection at the top failed, so
    // that no session stays active after the command.
    SQLmakeCurrent(nullptr, false);
    SQLclearRunningContext();
    if (soft || error == SQLerrRefused) {
        flag = 0;
        // A fetch the user broke off says so in the error variables.
        int32_t now = 0;
        str255 ignored;
        RTgetErrCode(now, ignored);
        // SQLsetStatementFailed is left out only when the interrupted code is new since the start,
        // because it would put another error in its place. If the code was already there, it
        // belongs to an earlier command and the failure is recorded as usual.
        if (!(interruptedBefore != SQLtextInterrupted && now == SQLtextInterrupted))
            SQLsetStatementFailed();
        return 0;
    }
    if (error == DAMstatusNoModule) {
        flag = 0;
        RTsetErrCode(SQLerrModuleMissing, nullptr);
        return 0;
    }
    if (error) {
        flag = 0;
        // The executor takes the method's error for this number from the thread's current one:
        // set it, so that an earlier error (a soft failure's 8908) does not stand in for it.
        if (error == SQLerrNotAList)
            RTsetErrCode(SQLerrNotAList + 100000, nullptr);
        return DMreportError(error);
    }
    flag = 1;
    return 0;
}

namespace {

// The variables of a reference-list parameter (items of column references).
void referenceList(seqnrec& line, const RECREF& ctx, std::vector<FVALREF>& out)
{
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    if (!data || length <= 0)
        return;
    int count = TOKitemCount(data, length);
    // References beyond SQLmaxIntoReferences are dropped without an error.
    for (int n = 1; n <= count && n <= SQLmaxIntoReferences; ++n) {
        int itemKind = 0;
        int32_t offset = 0, size = 0;
        // The offsets come from the token data, so an item that does not lie wholly within length
        // is skipped. The remaining items are still read.
        if (!TOKgetItem(n, data, length, false, false, itemKind, offset, size) || size <= 0 || offset < 0 ||
            offset + size > length)
            continue;
        // An item is a column reference: an optional modifier, its form, the reference.
        const uint8_t* item = data + offset;
        // p is the position of the form byte. With a number modifier in an item of 10 bytes, p is
        // 4, the form is item[4], and the reference starts at item[5] with 10 - 4 - 1 = 5 bytes.
        // Another modifier takes 2 bytes, none takes 0.
        int32_t p = 0;
        if (size >= 2 && item[0] == TOKmodifierFlag)
            p = item[1] == TOKmodNumber ? 4 : 2;
        // The first test covers an item that ends with its modifier, so that the form byte is
        // never read past the end. Items of another form are not plain references and are left
        // out.
        if (p >= size || item[p] != TOKformPlain)
            continue;
        FVALREF ref;
        int32_t end = size - p - 1;
        if (ref.readTokens(ctx, item + p + 1, 0, end))
            out.push_back(ref);
    }
}

// The value as internal text, empty after an error.
std::string textOf(fldval& value, int error)
{
    if (error)
        return std::string();
    // The value must be characters before its encoding is looked at, so the type conversion comes
    // first.
    if (value.type() != fftChar)
        value.convToChar(0, false);
    if (value.getEncoding() != STRtagInternal)
        value.convCharset(STRtagInternal);
    const unsigned char* d = nullptr;
    int32_t n = 0;
    int encoding = 0;
    value.getCharPtr(d, n, encoding);
    return std::string(reinterpret_cast<const char*>(d), size_t(n > 0 ? n : 0));
}

}  // namespace

std::string SQLsessionNameOf(seqnrec& line, const RECREF& ctx, int& error)
{
    // A name in square brackets before the variables of a fetch is the line's calculation; a
    // name given on its own or in parentheses is kept where the line keeps a calculated number,
    // as text that may hold calculations in square brackets.
    fldval value;
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    // Parameter 1 wins when it has data; the number tokens are the fallback. error is set on both
    // paths, and a line with neither gives error 0. Callers take an empty name as "stay with the
    // current session".
    line.readParam(1, kind, data, length);
    if (data && length > 0) {
        error = line.evalParam(1, ctx, value);
        return textOf(value, error);
    }
    line.getNumberTokens(kind, data, length);
    error = data ? DMevalCalc(ctx, kind, data, length, CALCasProduced, 255, value) : 0;
    return textOf(value, error);
}

int SQLcommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    SQLsessionCommand cmd;
    cmd.command = line.command();
    bool onMain = &context == CTXmain();
    // Off the main context only the command number is filled in. SQLrunSessionCommand refuses such
    // a call, so no expression of the line is evaluated for nothing.
    if (onMain) {
        int error = 0;
        if (namesASession(cmd.command)) {
            cmd.session = SQLsessionNameOf(line, ctx, error);
            if (error)
                return error;
        }
        if (cmd.command == SQLcmdSetInto || fetchesIntoVariables(cmd.command)) {
            referenceList(line, ctx, cmd.refs);
        } else if (cmd.command == SQLcmdFetchToList) {
            // The list named in the line, else the one its reference gives.
            std::vector<FVALREF> named;
            referenceList(line, ctx, named);
            if (!named.empty())
                cmd.listRef = named.front();
            else
                line.getParamRef(ctx, cmd.listRef);
            // A reference counts when it has a number or points to an item. If neither holds, the
            // parameter is read as text below, and the list fetch gets no reference.
            cmd.hasListRef = cmd.listRef.getNumber() != 0 || cmd.listRef.getItem() != nullptr;
        }
        // The first parameter is evaluated as text only when it was not already taken as
        // references. A str255 limits the text to 255 bytes.
        if (!cmd.hasListRef && cmd.refs.empty()) {
            str255 text;
            if (int e = line.getParamText(ctx, text))
                return e;
            text.convertCharset(STRtagInternal);
            cmd.text.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        }
        // The parameter's stored form is passed along with the evaluated text. statementFromText
        // prefers it, and it isn't bound by the 255 bytes of cmd.text.
        if (cmd.command == SQLcmdStatementText || cmd.command == SQLcmdStatementText2)
            line.readParam(0, cmd.sqlKind, cmd.sqlText, cmd.sqlLength);
        cmd.number = line.getParamLong(ctx);
        cmd.option1 = line.hasOption(1);
        cmd.option2 = line.hasOption(2);
    }
    return SQLrunSessionCommand(cmd, ctx, onMain, context.record.flag);
}

void SQLregisterCommands()
{
    // These three build or run a statement from the line's SQL text and share SQLrunMethodCommand.
    // The commands in sessionCommands go through SQLcommand, which evaluates the line into a
    // SQLsessionCommand first.
    for (int command : {SQLcmdAddText, SQLcmdPerform, SQLcmdCursorText})
        CMDsetHandler(command, SQLrunMethodCommand);
    for (int command : sessionCommands)
        CMDsetHandler(command, SQLcommand);
}

