// Requests with keywords. See keywordrequests.h.
#include "sql/keywordrequests.h"

#include <vector>

#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/charmap.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "sql/callback.h"
#include "sql/errnums.h"
#include "sql/gate.h"
#include "sql/requests.h"
#include "sql/requesttext.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/sqlcommands.h"
#include "sql/statement.h"
#include "sql/textfunctions.h"

namespace {

// Tells a keyword request from SQL text and carries it out. SQLperformRequest sets the thread up
// for the current session, lets SQLkeywordRequest try the text as a keyword request, and adds it
// to the session's statement when that answers false; afterwards it puts the method context and
// the separators back. SQLkeywordRequest works out the calculations, looks the keyword up and
// passes its number and argument to SQLkeywordDispatch, which runs a session operation chosen by
// commandOf or calls the function for the keyword. Errors come back through a reference, because
// the bool result says whether the text was handled.
constexpr int textFirstKeyword = 3700;  // keyword i is text 3699 + i
constexpr size_t lookedAt = 255;

std::string textOf(const strxxx& s)
{
    str255 copy(s);
    copy.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

std::string upper(std::string s)
{
    CHRSETconvertCase(STRtagInternal, s.data(), int32_t(s.size()), true);
    return s;
}

str255 internal(const std::string& s) { return str255(int(s.size() > 255 ? 255 : s.size()), s.data(), STRtagInternal); }

std::string withoutLeadingBlanks(const std::string& s)
{
    size_t p = s.find_first_not_of(" \t");
    return p == std::string::npos ? std::string() : s.substr(p);
}

// The number of a keyword (its angle brackets included, upper case): 0 for a list directive,
// -1 for none.
int keywordNumber(const std::string& keyword)
{
    // The texts are read upwards from the first one until an empty text, so the keyword texts must
    // follow one another without a gap; a keyword behind an empty text would not be found. -1 is
    // reached after comparing with every text before the gap.
    for (int i = 1;; ++i) {
        str80 t;
        RESloadString(textFirstKeyword + i - 1, t);
        std::string word = upper(textOf(t));
        if (word.empty())
            return -1;
        if (i >= SQLkwFirstDirective && i <= SQLkwLastDirective) {
            // A directive matches by its beginning, so what follows the word inside the brackets
            // does not matter; the other keywords must match in full.
            if (keyword.compare(0, word.size(), word) == 0)
                return 0;
        } else if (keyword == word) {
            return i;
        }
    }
}

// The names of the into references: resolved one by one, separated by the list separator.
int intoReferences(SQLsession& s, const RECREF& ctx, const std::string& argument)
{
    std::string names = withoutLeadingBlanks(argument);
    // A leading + adds the names to the references already set; without it they replace them. With
    // a comma as separator, "+a, b" leaves "a, b", which gives the names a and b with reset false.
    bool add = !names.empty() && names[0] == '+';
    if (add)
        names.erase(0, 1);
    char separator = char(LOCchars.parameter ? LOCchars.parameter : ',');
    std::vector<FVALREF> refs;
    size_t from = 0;
    while (from < names.size()) {
        size_t to = names.find(separator, from);
        if (to == std::string::npos)
            to = names.size();
        str255 name = internal(names.substr(from, to - from));
        name.trim(true, true);
        from = to + 1;
        if (name.isEmpty())
            continue;
        FVALREF ref;
        // Returning here leaves the session's references as they were, because
        // SQLsetIntoReferences runs after the last name has been resolved.
        if (!DMcreate()->resolveNameOrPath(ctx, name, ref, false))
            return SQLmapStatus(s.connection, -SQLerrUnknownName);
        refs.push_back(ref);
    }
    return SQLsetIntoReferences(s, refs, !add);
}

// The session command a keyword does, with its argument as the command's text; 0 for none.
int commandOf(int keyword)
{
    switch (keyword) {
    case SQLkwLogon: return SQLcmdLogon;
    case SQLkwHost: return SQLcmdSetHost;
    case SQLkwUser: return SQLcmdSetUser;
    case SQLkwPassword: return SQLcmdSetPassword;
    case SQLkwOutputName: return SQLcmdOutputName;
    case SQLkwDeleteOutput: return SQLcmdDeleteOutput;
    case SQLkwOpenOutput: return SQLcmdOpenOutput;
    case SQLkwCloseOutput: return SQLcmdCloseOutput;
    case SQLkwConnect: return SQLcmdConnect;
    case SQLkwDisconnect: return SQLcmdDisconnect;
    case SQLkwExecute: return SQLcmdExecute;
    case SQLkwSession: return SQLcmdSession;
    case SQLkwCommit: return SQLcmdCommit;
    case SQLkwRollback: return SQLcmdRollback;
    case SQLkwSessions: return SQLcmdSessionList;
    case SQLkwCursor: return SQLcmdCursor;
    case SQLkwSetStatement: return SQLcmdStatementText;
    case SQLkwStatement: return SQLcmdStatementText2;
    case SQLkwBatchSize: return SQLcmdBatchSize;
    default: return 0;
    }
}

}  // namespace

bool SQLexpandLeadingCalc(const RECREF& ctx, const std::string& text, std::string& request)
{
    if (text.empty() || text[0] != '[')
        return false;
    size_t close = text.find(']');
    if (close == std::string::npos)
        return false;
    // The first bracket pair is worked out and the rest is joined on unevaluated, so "[k] x" where
    // k gives "<a>" becomes "<a> x". A value that does not start with < or has no > is refused,
    // and the caller then keeps the text with its calculation.
    std::string value;
    SQLexpandBrackets(ctx, text.substr(0, close + 1), value);
    if (value.empty() || value[0] != '<' || value.find('>') == std::string::npos)
        return false;
    request = value + text.substr(close + 1);
    return true;
}

bool SQLkeywordDispatch(SQLconnection* connection, int keyword, const std::string& argument, const RECREF& ctx,
                        int& error, const std::string& request)
{
    error = 0;
    if (keyword == 0)
        return false;
    SQLsessionGlobals& g = SQLglobals();
    SQLsession* s = g.SQLactiveSession;
    if (!connection)
        connection = g.SQLactiveConnection;
    // Without an active session the request counts as handled, with error 0, so the caller does
    // not take it for SQL text.
    if (!s)
        return true;
    if (keyword == -1 || keyword == SQLkwModuleCommand) {
        error = SQLsendCommand(*s, internal(request));
        return true;
    }
    // 0 means no session command here, so the command codes in commandOf must differ from 0.
    if (int command = commandOf(keyword)) {
        SQLsessionCommand c;
        c.command = command;
        c.text = argument;
        if (command == SQLcmdConnect)
            c.number = 0;
        error = SQLsessionOperation(*s, c, ctx);
        return true;
    }
    switch (keyword) {
    case SQLkwLogoff: error = SQLlogoffByText(connection, internal(argument)); break;
    case SQLkwFetchToFile:
    case SQLkwFetchToList:
    case SQLkwFetch: error = SQLfetchCmd(*s, keyword, argument, nullptr, ctx); break;
    case SQLkwCloseStatements: error = SQLcloseStatementsByText(internal(argument)); break;
    case SQLkwInto: error = intoReferences(*s, ctx, argument); break;
    case SQLkwTransactions: error = SQLsetTransactionModeText(connection, internal(argument)); break;
    case SQLkwTables: error = SQLgetTables(*s); break;
    case SQLkwViews: error = SQLgetViews(*s); break;
    case SQLkwColumns: error = SQLgetColumns(*s, internal(argument)); break;
    case SQLkwIndexes: error = SQLgetIndexes(*s, internal(argument)); break;
    case SQLkwTypes: error = SQLdescribeTypes(*s, ctx); break;
    case SQLkwCharacterMaps: {
        str255 name = internal(argument);
        name.convertCharset(STRtagOs);
        error = SQLsetCharMaps(*s, name);
        break;
    }
    case SQLkwFetchToClass: error = SQLfetchIntoClass(*s, argument, false, ctx); break;
    // The table instances' targets have no destination in this program yet.
    case SQLkwFetchToTable:
    case SQLkwFetchToArray:
    case SQLkwServerTransactions: error = SQLmapStatus(connection, -SQLerrUnknownChoice); break;
    default: break;  // ignore, remark and text do nothing of their own
    }
    return true;
}

bool SQLkeywordRequest(SQLconnection* connection, const RECREF& ctx, const std::string& text, int& error,
                       std::string& request)
{
    error = 0;
    request = text;
    if (text.empty())
        return true;
    std::string expanded;
    if (SQLexpandLeadingCalc(ctx, text, expanded))
        request = expanded;
    std::string head = request.substr(0, lookedAt);
    size_t close = head.find('>');
    if (head[0] != '<' || close == std::string::npos)
        return false;
    std::string keyword;
    // Just the part up to > is expanded here, so that the keyword is known before the argument is
    // worked out. A directive returns as SQL text before that, with the calculations behind it
    // still in the request.
    SQLexpandBrackets(ctx, head.substr(0, close + 1), keyword);
    int number = keywordNumber(upper(keyword));
    if (number == 0)
        return false;
    std::string rest = request.substr(close + 1);
    std::string argument;
    if (number == SQLkwText) {
        std::string whole;
        argument = SQLexpandLeadingCalc(ctx, rest, whole) ? whole : rest;
    } else if (number > 0) {
        SQLexpandBrackets(ctx, rest, argument);
        // The into keyword keeps its leading blanks here because intoReferences strips them itself
        // before it looks for the +.
        if (number != SQLkwInto)
            argument = withoutLeadingBlanks(argument);
    }
    SQLsessionGlobals& g = SQLglobals();
    // Keywords other than SQLkwSession and SQLkwCursor need an active session, so one is looked
    // for. If SQLsomeSession finds none, its error goes back with true, and the text is not added
    // to a statement.
    if (!g.SQLactiveSession && number != SQLkwSession && number != SQLkwCursor) {
        if (!SQLsomeSession(error))
            return true;
        SQLmakeCurrent(g.SQLcurrentSession, true);
        if (!connection)
            connection = g.SQLactiveConnection;
    }
    return SQLkeywordDispatch(connection, number, argument, ctx, error, request);
}

int SQLperformRequest(const RECREF& ctx, const std::string& text)
{
    SQLsessionGlobals& g = SQLglobals();
    if (!g.SQLcurrentSession)
        return 0;
    if (text.empty())
        return 0;
    if (text.size() > size_t(SQLmaxTextLength))
        return SQLerrTextTooLong;
    SQLmakeCurrent(g.SQLcurrentSession, true);
    SQLthreadState& state = SQLthreadStateOf();
    // The method's context stands in the thread state for the length of the request, where
    // SQLhostService finds it when there is no callback context. The earlier one is kept and put
    // back at the end.
    RECREF savedContext = state.methodContext;
    state.methodContext = ctx;
    SQLsetRunningContext(ctx);
    // The locale's separators give way to the session's while the request runs. This saved pair
    // must be put back below, or number texts handled later would use the session's separators.
    unsigned char decimal = LOCchars.decimal, thousands = LOCchars.thousands;
    SQLsession* s = g.SQLactiveSession;
    if (s) {
        LOCchars.decimal = s->decimalChar;
        LOCchars.thousands = s->thousandsChar;
        // Cleared first so that a lastError read after the request comes from this request.
        if (s->connection)
            s->connection->lastError = 0;
    }
    int error = 0;
    std::string request;
    if (!SQLkeywordRequest(g.SQLactiveConnection, ctx, text, error, request) && g.SQLactiveSession) {
        SQLinsideRequest inside(g.SQLactiveSession);
        error = SQLaddRequestText(*g.SQLactiveSession, ctx, request);
    }
    // An error noted on the connection counts when the call itself returned none. The active
    // connection is read afresh, since the request may have switched sessions.
    if (!error && g.SQLactiveConnection)
        error = g.SQLactiveConnection->lastError;
    LOCchars.decimal = decimal;
    LOCchars.thousands = thousands;
    SQLclearRunningContext();
    state.methodContext = savedContext;
    SQLmakeCurrent(nullptr, false);
    // As with the session commands, a module that is not there or a request it refused is no
    // method error: the error variables say why.
    if (error == DAMstatusNoModule || error == SQLerrRefused) {
        if (error == SQLerrRefused)
            SQLsetStatementFailed();
        else
            RTsetErrCode(SQLerrModuleMissing, nullptr);
        return SQLerrRefused;
    }
    return error;
}
