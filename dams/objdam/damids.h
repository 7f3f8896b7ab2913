// dams/objdam/damids: the numbers of the object data access framework and of objdam: method and
// property ids (the string ids of their texts), the texts the code reads, and error codes.
#pragma once

#include <cstdint>

namespace dam {

// Session methods.
enum : int32_t {
    // The session's callMethod switches on these ids. An id it has no case for goes to
    // serverMethods, and is recorded as errUnknownMember when that does not handle it either, so a
    // new session method needs both an id here and a case there.
    methLogon = 6000, methLogoff = 6001, methNewStatement = 6002, methColText = 6003, methSelectNames = 6004,
    methInsertNames = 6005, methUpdateNames = 6006, methWhereNames = 6007, methCreateNames = 6008,
    methCommit = 6009, methRollback = 6010, methNextNativeError = 6011, methRpcDefine = 6012, methClear = 6013,
    // Handled together with methNewStatement by newStatementMethod; the id only decides whether
    // the new statement is answered as an object reference or as an object instance.
    methBegin = 6014, methNewStatementRef = 6015
};
// Session properties.
enum : int32_t {
    // propFirst shares its number with propHostName and propLast with propEmptyDateIsNull. The
    // pair bounds the range that canAssign treats as the session's own, so a property added after
    // 7027 must also move propLast, or canAssign would ask the derived class about it.
    propFirst = 7000, propHostName = 7000, propUserName = 7001, propPassword = 7002, propState = 7003,
    propTransactionMode = 7004, propAutoBeginTran = 7005, propCommitMode = 7006, propRollbackMode = 7007,
    // propReserved14 lies inside the range but is not the session's: canAssign passes 7014 to
    // serverCanAssign, and reading or setting it falls through to the server's property
    // operations.
    propLobThreshold = 7008, propLobChunkSize = 7009, propErrorCode = 7010, propNativeErrorCode = 7011,
    propNativeErrorText = 7012, propNativeErrorPending = 7013, propReserved14 = 7014, propMapTable = 7015,
    propCharmap = 7016, propBlobSize = 7017, propDefaultDate = 7018, propSqlStripSpaces = 7019, propDamName = 7020,
    propVersion = 7021, propApiVersion = 7022, propErrorText = 7023, propSqlDecimal = 7024, propSqlThousand = 7025,
    propAllowsTransactions = 7026, propEmptyDateIsNull = 7027, propLast = 7027
};
// Statement methods.
enum : int32_t {
    // All enums here are unscoped and share the namespace, so statement ids carry their own
    // prefixes (smeth, sprop) to keep names such as errorText or clear from clashing with the
    // session's.
    smethPrepare = 9000, smethExecute = 9001, smethFetch = 9002, smethClear = 9003, smethFetchInto = 9004,
    smethFetchToFile = 9005, smethTables = 9100, smethColumns = 9101, smethIndexes = 9102, smethResults = 9103,
    smethRpcProcedures = 9104, smethRpcParameters = 9105, smethNextNativeError = 9110, smethExecDirect = 9111,
    smethRpc = 9120
};
// Statement properties.
enum : int32_t {
    spropStatementName = 10000, spropSqlText = 10001, spropResultsPending = 10002, spropState = 10003,
    spropRowsAffected = 10004, spropColumnCount = 10005, spropRowCount = 10006, spropRowsFetched = 10007,
    spropErrorCode = 10008, spropNativeErrorCode = 10009, spropNativeErrorText = 10010,
    spropNativeErrorPending = 10011, spropRpcReturnValue = 10012, spropUseCursor = 10020,
    spropSqlStripSpaces = 10021, spropErrorText = 10022, spropMaxBufferSize = 10023, spropBatchSize = 10024,
    spropColumnDelimiter = 10025, spropRowDelimiter = 10026
};
// Texts of the module's string table that the code reads.
enum : int32_t {
    strLibraryName = 1000, strSessionObject = 2000, strStatementObject = 2001, strNullClause = 4000,
    // strCatalogFirst is followed by a gap up to the texts read singly.
    strNotNullClause = 4001, strPrimaryKey = 4002, strNotSupported = 4010, strCatalogFirst = 12000,
    // strMapOut and strMapIn name file extensions: loadMapTables appends each to the name it is
    // given to find the two halves of a character map.
    strMapOut = 12025, strMapIn = 12026, strDefaultDate = 12030, strStripSpacesPref = 12031,
    // strStripSpacesPref is evaluated as a calculation by the session's constructor, not shown as
    // text. strStatementPrefix is joined with a counter to name statements that were given no
    // name.
    strSeparatorsPref = 12032, strSqlDecimal = 12033, strSqlThousand = 12034, strStatementPrefix = 12036,
    strPlaceholder = 2130, strSystemName = 2280, strDatabaseName = 2285, strEmptyColumnName = 12021
};
// Error codes.
enum : int32_t {
    // Zero is not used as a code, because the session takes errorCode == 0 to mean success when it
    // answers a logoff or a clear.
    errNoNative = -2, errNoPending = -3, errOldHost = -5, errCannotEvaluate = -9, errMapTableName = -10,
    errMissingParameter = -11, errNotList = -12, errBadCharmap = -14, errBadTableType = -15, errBadIndexType = -16,
    // errMapTableMissing means that no file could be opened under either spelling of the
    // extension; errMapTableShort means that a file was opened but ended too early.
    errBadMode = -17, errMapTableMissing = -18, errSetProperty = -19, errUnknownMember = -20,
    errMapTableOpen = -21, errMapTableShort = -22, errLogoff = -31, errNotLoggedOn = -32, errRpcDefine = -34,
    // errClearEach is recorded for a statement that fails during the session's clear method,
    // errClearStatement for one that fails during logoff, commit or rollback.
    errClearEach = -36, errNotManual = -40, errCommit = -41, errRollback = -42, errSetMode = -43,
    errNoTransactions = -44, errAutoBegins = -45, errBegin = -46, errLobThreshold = -50, errLobChunk = -51,
    errNewStatement = -60, errNoTypeText = -61, errNoMapTables = -65, errSeparator = -66, errClearFailed = -80,
    errExecuteFailed = -81, errFetchFailed = -83, errClearStatement = -84, errCloseStatement = -85,
    errNoSession = -90, errStoreRow = -100, errReadParameters = -101, errToCell = -102, errBindOutput = -103,
    errReadOutput = -104, errPrepareColumn = -105, errAllocate = -107, errTables = -120, errRpcProcedures = -124,
    errRpcParameters = -125, errCannotExecute = -130, errNoTarget = -131, errNoResults = -132, errNoFile = -133,
    errIndexes = 134, errColumns = 135, errBufferAlloc = 149, errNoTypeTable = 155, errNoSessionObject = 166,
    errRpcCall = 175, errPrepareFailed = 176, errPlaceholder = 194, errRpcUnknown = 221, errRegisterSession = 223,
    errRpcNotLoggedOn = 224, errLogonFailed = 226, errNotListOrRow = 244, errNoListParameter = 245,
    errNoVariable = 246, errStatementMade = 196
};

}  // namespace dam
