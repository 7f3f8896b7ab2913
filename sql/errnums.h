// Numbers of the SQL layer that more than one file uses: error numbers, texts read by number,
// command kinds and notification names.
#pragma once

// ---- errors
inline constexpr int SQLerrRefused = 1;              // a refused request; the interrupted one too
inline constexpr int SQLerrNoMemory = 1109;          // out of memory
inline constexpr int SQLerrNoTableClass = 8216;     // no table, schema or query class of the name
inline constexpr int SQLerrTransactionText = 8722;   // an unknown transaction mode text
inline constexpr int SQLerrLogoffText = 8723;        // an unknown logoff scope text
inline constexpr int SQLerrSessionNameLength = 8728; // a session name empty or longer than 15 characters
inline constexpr int SQLerrTextTooLong = 8730;       // the statement text would pass 32000 bytes
inline constexpr int SQLerrSessionNameChars = 8731;  // a session name character outside the identifier class
inline constexpr int SQLerrModule = 8742;            // the module failed, or answered what cannot be used
inline constexpr int SQLerrUnknownChoice = 8750;     // a choice the command does not offer
inline constexpr int SQLerrNoSuchSession = 8907;     // no session of that name, and one was wanted
inline constexpr int SQLerrStatementFailed = 8908;   // the statement failed in the module (the error variables)
inline constexpr int SQLerrValueTooLarge = 8910;     // a bound value does not fit its module buffer
inline constexpr int SQLerrObjectSessionName = 8923; // the name is an SQL object session's
inline constexpr int SQLerrNoSessionForServices = 14253;  // the components' services name no session
inline constexpr int SQLerrNotMainContext = 25171;   // an SQL text command off the main context

inline constexpr int SQLerrParenthesis = 809;       // a parenthesis of a listed function call not closed
// A listed function call in SQL text whose argument is more than names.
inline constexpr int SQLerrNotPlainNames = 806;
inline constexpr int SQLerrOpenQuote = 810;         // a quoted string without its closing quote
inline constexpr int SQLerrOpenBracket = 831;       // "[" or "@[" without "]"; a stored SQL text cut short
inline constexpr int SQLerrUnknownName = 835;       // a bind reference whose name is not known
inline constexpr int SQLerrNotAList = 2865;         // a list name that names no list
inline constexpr int SQLerrBindName = 5072;         // "@[" without "]" in request text
inline constexpr int SQLerrCommandRefused = 8720;   // the module refused a module command
inline constexpr int SQLerrBadCalculation = 8721;   // a bracketed calculation or bind name that cannot be used
inline constexpr int SQLerrRangeFiles = 8724;       // a column range across two files
inline constexpr int SQLerrNoTableName = 8725;      // columns of an empty table name
inline constexpr int SQLerrCloseText = 8729;        // an unknown statement-closing scope text
inline constexpr int SQLerrNoVariableName = 8732;   // statement text to or from no variable
inline constexpr int SQLerrDescribeColumns = 8733;  // a column-describing list without 7 columns
inline constexpr int SQLerrDirectiveOperator = 8734;  // a repeated operator character or no ">"
inline constexpr int SQLerrNoIndexTable = 8735;     // indexes of an empty table name
inline constexpr int SQLerrModuleMissing = 8739;    // the data access module is not there (error variables)
inline constexpr int SQLerrBatchNotNumber = 8743;   // a batch size that is no whole number
inline constexpr int SQLerrIndexKind = 8744;        // an index kind other than /U, /N, /A
inline constexpr int SQLerrBatchNegative = 8745;    // a negative batch size
inline constexpr int SQLerrBatchRefused = 8746;     // the module refused the batch size
inline constexpr int SQLerrNoSuchClass = 8749;      // fetch into a class that cannot be found
inline constexpr int SQLerrModifier = 8751;         // a name modifier other than /Q, /N, /NN
inline constexpr int SQLerrModifierKind = 8752;     // a modifier the directive does not take
inline constexpr int SQLerrModifierName = 8753;     // a modifier without a name
inline constexpr int SQLerrRangeName = 8754;        // a column range whose ends are not known
inline constexpr int SQLerrListRowName = 8755;      // a list row whose name is not known
inline constexpr int SQLerrSeparatorText = 8900;    // a separator text of no known form
inline constexpr int SQLerrSeparatorsEqual = 8901;  // decimal and thousands characters equal
inline constexpr int SQLerrDecimalIsThousands = 8902;  // the decimal character is the thousands one
inline constexpr int SQLerrThousandsIsDecimal = 8903;  // the thousands character is the decimal one
inline constexpr int SQLerrTypeMapLimit = 8904;      // a type map limit below 256
inline constexpr int SQLerrTypeMapLongLimit = 8905;  // a long-data limit below 256
inline constexpr int SQLerrTypeMapOrder = 8906;      // a long-data limit below the first limit

// ---- texts
inline constexpr int SQLtextDefaultSession = 8700;  // the session the commands make when none is current
inline constexpr int SQLtextModuleFolder = 330;    // the module folder's name, within the program's folder
inline constexpr int SQLtextAllSessions = 8701;    // logoff scope: every session
inline constexpr int SQLtextAutomatic = 8702;      // transaction mode: automatic
inline constexpr int SQLtextManual = 8703;         // transaction mode: manual
inline constexpr int SQLtextConnection = 8705;     // logoff scope: the sessions of the connection
inline constexpr int SQLtextOutboundMap = 8715;    // the ending of an outbound character map's file
inline constexpr int SQLtextInboundMap = 8716;     // the ending of an inbound character map's file
inline constexpr int SQLtextPlaceholder = 8717;    // the default placeholder of bind variables
inline constexpr int SQLtextInterrupted = 8748;    // the request was interrupted
inline constexpr int SQLtextSqlWords = 3340;       // the SQL words of search conditions, "$"-separated
inline constexpr int SQLtextListedFunctions = 3352;  // SQL text: functions the system evaluates, "$"-separated
inline constexpr int SQLtextDirectives = 3727;      // request text: the five list directives, 3727 to 3731
inline constexpr int SQLtextOptionCommand = 3738;   // the module command that sets a module option
inline constexpr int SQLtextNullable = 8756;       // the text that declares a column nullable
inline constexpr int SQLtextNotNullable = 8757;    // the text that declares it not nullable

// ---- command kinds that choose what an operation does
inline constexpr int SQLkindLogon = 9;               // connect: log on again after logging off
inline constexpr int SQLkindServices = 20;           // the components' services select a session
inline constexpr int SQLkindAutomatic = 23;          // transaction mode automatic
inline constexpr int SQLkindManual = 24;             // transaction mode manual; logoff of the connection
inline constexpr int SQLkindServer = 25;             // transaction mode of the server; logoff of every session
inline constexpr int SQLkindCursor = 33;             // select a cursor on the current session's connection
inline constexpr int SQLmodeOsCharacters = 24;       // connect: the server's characters are OS bytes
// Where fetched rows go, as the statement code asks for it.
inline constexpr int SQLkindIntoFile = 15;
inline constexpr int SQLkindIntoList = 17;
inline constexpr int SQLkindIntoVariables = 19;
inline constexpr int SQLkindIntoText = 27;
inline constexpr int SQLkindIntoOwnList = 42;
inline constexpr int SQLkindIntoValueArray = 43;

// Keywords of keyword requests ("<LOGON>" ...): keyword i is text 3699 + i. Where fetched rows go
// shares its numbers with the fetch keywords (SQLkindInto*).
enum : int {
    SQLkwLogon = 1,
    SQLkwHost = 2,
    SQLkwUser = 3,
    SQLkwPassword = 4,
    SQLkwOutputName = 5,
    SQLkwDeleteOutput = 6,
    SQLkwOpenOutput = 7,
    SQLkwCloseOutput = 8,
    SQLkwConnect = 9,
    SQLkwDisconnect = 10,
    SQLkwIgnore = 11,
    SQLkwRemark = 12,
    SQLkwExecute = 13,
    SQLkwLogoff = 14,
    SQLkwFetchToFile = 15,
    SQLkwCloseStatements = 16,
    SQLkwFetchToList = 17,
    SQLkwInto = 18,
    SQLkwFetch = 19,
    SQLkwSession = 20,
    SQLkwCommit = 21,
    SQLkwRollback = 22,
    SQLkwTransactions = 23,
    SQLkwSessions = 24,
    SQLkwTables = 25,
    SQLkwColumns = 26,
    SQLkwFetchToClass = 27,
    SQLkwFirstDirective = 28,  // 28 to 32: the list directives
    SQLkwLastDirective = 32,
    SQLkwCursor = 33,
    SQLkwSetStatement = 34,
    SQLkwStatement = 35,
    SQLkwIndexes = 36,
    SQLkwTypes = 37,
    SQLkwViews = 38,
    SQLkwModuleCommand = 39,
    SQLkwBatchSize = 40,
    SQLkwText = 41,  // the whole rest of the request is the argument
    SQLkwFetchToTable = 42,
    SQLkwFetchToArray = 43,
    SQLkwCharacterMaps = 44,
    SQLkwServerTransactions = 45,
};

// Logoff scopes.
inline constexpr int SQLscopeSession = 0;
inline constexpr int SQLscopeConnection = 1;
inline constexpr int SQLscopeAll = 2;

// Transaction modes as the connection keeps them and message 15 carries them.
inline constexpr int SQLtransManual = 0;
inline constexpr int SQLtransAutomatic = 1;
inline constexpr int SQLtransServer = 2;

// The design environment's object that receives the session notifications.
inline constexpr int SQLideReceiver = 2;
