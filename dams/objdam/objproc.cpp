// objdam: the component library that offers SQL session (object 25) and statement (object 26)
// objects over the object interface client: its exported procedure, its tables, and the session.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "dams/objdam/damids.h"
#include "dams/objdam/ifxdam.h"

namespace dam {

namespace {

constexpr int32_t capabilityFlags = 0x60D;
constexpr int32_t readOnlyFlag = 1024;
constexpr int32_t optionalFlag = 16384;
constexpr int32_t anyType = 0;
constexpr int32_t reservedFlag = 8192;
constexpr int32_t listParamFlags = 2113536;
constexpr int32_t resultsListFlags = 2097152;
// Caps both texts methReserved reads, the keyword and the version.
constexpr int32_t versionFieldLength = 80;
// Passed to defineCol for the one column of the list that methGetSystemNames and
// methGetDatabaseNames fill; both methods share it.
constexpr int32_t systemNameLength = 32;

// Ids this library adds to the shared ones. The meth and prop ids are matched in serverMethods,
// serverGetProperty, serverSetProperty and serverCanAssign; the strType ids are string resources
// that sqlTypeText loads to build column types.
enum : int32_t {
    methGetSystemNames = 2305, methGetDatabaseNames = 2306, methReserved = 2307,
    propSystemName = 2500, propTextSize = 2501, propWarnCode = 2502, propWarnText = 2503, propSqlState = 2504,
    propErrorLevel = 2505, propUseBoolean = 2506,
    strTypeChar = 2201, strTypeText = 2202, strTypeDate = 2204, strTypeHourMinute = 2205, strTypeYearFraction = 2206,
    strTypeSmallint = 2208, strTypeInteger = 2209, strTypeDecimal = 2210, strTypeFloat = 2211, strTypeSerial = 2212,
    strTypeBoolean = 2213, strTypeByte = 2214
};

// The same two ids are tested in INFORMIXObjProc before objectMessage is called, so an object
// added here also needs that test and its own tables.
const ECOobject objects[] = {{objectSession, strSessionObject, 0, 0}, {objectStatement, strStatementObject, 0, 0}};

// Each row gives its member's number twice. propSystemName, propTextSize and propUseBoolean carry
// no readOnlyFlag, and they are the ids serverCanAssign and serverSetProperty accept; the flag
// here and those two methods have to change together. Where the last two values are not 0, they
// are the first and last constant for the property.
const ECOproperty sessionProperties[] = {
    {propHostName, propHostName, fftChar, readOnlyFlag, 0, 0, 0},
    {propUserName, propUserName, fftChar, readOnlyFlag, 0, 0, 0},
    {propPassword, propPassword, fftChar, readOnlyFlag, 0, 0, 0},
    {propState, propState, fftInteger, readOnlyFlag, 0, constStateFirst, constStateLast},
    {propTransactionMode, propTransactionMode, fftInteger, 0, 0, constModeFirst, constModeLast},
    {propAutoBeginTran, propAutoBeginTran, fftBool, readOnlyFlag, 0, 0, 0},
    {propCommitMode, propCommitMode, fftInteger, readOnlyFlag, 0, constCommitFirst, constCommitLast},
    {propRollbackMode, propRollbackMode, fftInteger, readOnlyFlag, 0, constRollbackFirst, constRollbackLast},
    {propLobThreshold, propLobThreshold, fftInteger, 0, 0, 0, 0},
    {propLobChunkSize, propLobChunkSize, fftInteger, 0, 0, 0, 0},
    {propErrorCode, propErrorCode, fftInteger, readOnlyFlag, 0, constErrorFirst, constErrorLast},
    {propErrorText, propErrorText, fftChar, readOnlyFlag, 0, 0, 0},
    {propNativeErrorCode, propNativeErrorCode, fftInteger, readOnlyFlag, 0, 0, 0},
    {propNativeErrorText, propNativeErrorText, fftChar, readOnlyFlag, 0, 0, 0},
    {propNativeErrorPending, propNativeErrorPending, fftBool, readOnlyFlag, 0, 0, 0},
    {propMapTable, propMapTable, fftChar, 0, 0, 0, 0},
    {propCharmap, propCharmap, fftInteger, 0, 0, constCharmapFirst, constCharmapLast},
    {propBlobSize, propBlobSize, fftInteger, 0, 0, 0, 0},
    {propDefaultDate, propDefaultDate, fftDate, 0, 0, 0, 0},
    {propSqlStripSpaces, propSqlStripSpaces, fftBool, 0, 0, 0, 0},
    {propDamName, propDamName, fftChar, readOnlyFlag, 0, 0, 0},
    {propVersion, propVersion, fftChar, readOnlyFlag, 0, 0, 0},
    {propApiVersion, propApiVersion, fftChar, readOnlyFlag, 0, 0, 0},
    {propSqlDecimal, propSqlDecimal, fftChar, 0, 0, 0, 0},
    {propSqlThousand, propSqlThousand, fftChar, 0, 0, 0, 0},
    {propAllowsTransactions, propAllowsTransactions, fftBool, readOnlyFlag, 0, 0, 0},
    {propEmptyDateIsNull, propEmptyDateIsNull, fftBool, 0, 0, 0, 0},
    {propWarnCode, propWarnCode, fftChar, readOnlyFlag, 0, 0, 0},
    {propWarnText, propWarnText, fftChar, readOnlyFlag, 0, 0, 0},
    {propSqlState, propSqlState, fftInteger, readOnlyFlag, 0, 0, 0},
    {propErrorLevel, propErrorLevel, fftInteger, readOnlyFlag, 0, 0, 0},
    {propSystemName, propSystemName, fftChar, 0, 0, 0, 0},
    {propTextSize, propTextSize, fftInteger, 0, 0, 0, 0},
    {propUseBoolean, propUseBoolean, fftBool, 0, 0, 0, 0},
};

// Same layout as sessionProperties. The last four rows use bare numbers because they have no named
// constant here.
const ECOproperty statementProperties[] = {
    {spropStatementName, spropStatementName, fftChar, readOnlyFlag, 0, 0, 0},
    {spropSqlText, spropSqlText, fftChar, readOnlyFlag, 0, 0, 0},
    {spropResultsPending, spropResultsPending, fftBool, readOnlyFlag, 0, 0, 0},
    {spropState, spropState, fftInteger, readOnlyFlag, 0, constStatementStateFirst, constStatementStateLast},
    {spropRowsAffected, spropRowsAffected, fftInteger, readOnlyFlag, 0, 0, 0},
    {spropColumnCount, spropColumnCount, fftInteger, readOnlyFlag, 0, 0, 0},
    {spropRowCount, spropRowCount, fftInteger, readOnlyFlag, 0, 0, 0},
    {spropRowsFetched, spropRowsFetched, fftInteger, readOnlyFlag, 0, 0, 0},
    {spropErrorCode, spropErrorCode, fftInteger, readOnlyFlag, 0, constErrorFirst, constErrorLast},
    {spropErrorText, spropErrorText, fftChar, readOnlyFlag, 0, 0, 0},
    {spropNativeErrorCode, spropNativeErrorCode, fftInteger, readOnlyFlag, 0, 0, 0},
    {spropNativeErrorText, spropNativeErrorText, fftChar, readOnlyFlag, 0, 0, 0},
    {spropNativeErrorPending, spropNativeErrorPending, fftBool, readOnlyFlag, 0, 0, 0},
    {spropUseCursor, spropUseCursor, fftBool, 0, 0, 0, 0},
    {spropRpcReturnValue, spropRpcReturnValue, fftEmpty, readOnlyFlag, 0, 0, 0},
    {spropSqlStripSpaces, spropSqlStripSpaces, fftBool, 0, 0, 0, 0},
    {spropMaxBufferSize, spropMaxBufferSize, fftInteger, readOnlyFlag, 0, 0, 0},
    {spropBatchSize, spropBatchSize, fftInteger, readOnlyFlag, 0, 0, 0},
    {spropColumnDelimiter, spropColumnDelimiter, fftChar, 0, 0, 0, 0},
    {spropRowDelimiter, spropRowDelimiter, fftChar, 0, 0, 0, 0},
    {2600, 2600, fftChar, readOnlyFlag, 0, 0, 0},
    {2601, 2601, fftChar, readOnlyFlag, 0, 0, 0},
    {2602, 2602, fftInteger, readOnlyFlag, 0, 0, 0},
    {2603, 2603, fftInteger, readOnlyFlag, 0, 0, 0},
};

// Parameters: {string id, type, flags, extended flags}.
const ECOmethodEventParam pLogon[] = {{8000, fftChar, 0, 0}, {8001, fftChar, 0, 0}, {8002, fftChar, 0, 0},
                                      {8014, fftChar, optionalFlag, 0}};
// Shared by methNewStatement and methNewStatementRef, so a change reaches both.
const ECOmethodEventParam pStatementName[] = {{8003, fftChar, optionalFlag, 0}};
const ECOmethodEventParam pVarRef[] = {{8004, anyType, 0, 0}};
const ECOmethodEventParam pSelect[] = {{8005, anyType, 0, 0}, {8006, fftChar, optionalFlag, 0}};
const ECOmethodEventParam pInsert[] = {{8007, fftRow, 0, 0}};
const ECOmethodEventParam pUpdate[] = {{8008, fftRow, 0, 0}};
const ECOmethodEventParam pWhere[] = {{8009, fftRow, 0, 0}, {8010, fftChar, optionalFlag, 0},
                                      {8011, fftChar, optionalFlag, 0}, {8012, fftChar, optionalFlag, 0}};
const ECOmethodEventParam pCreate[] = {{8013, anyType, 0, 0}, {8015, fftBool, optionalFlag, 0},
                                       {8016, fftBool, optionalFlag, 0}};
const ECOmethodEventParam pRpcDefine[] = {{11008, fftChar, 0, 0}, {11011, fftList, 0, 0}};
const ECOmethodEventParam pSystems[] = {{2400, fftList, 0, 0}};
const ECOmethodEventParam pDatabases[] = {{2401, fftList, 0, 0}};
// Both parameters and the method's own row in sessionMethods carry reservedFlag.
const ECOmethodEventParam pReserved[] = {{2402, fftChar, reservedFlag, 0}, {2403, fftChar, reservedFlag, 0}};

// The fourth value is the length of the parameter array named after it, written by hand: pWhere
// has four entries and methWhereNames says 4. Adding a parameter means changing both, or the host
// is told a count that does not fit the array.
const ECOmethodEvent sessionMethods[] = {
    {methLogon, methLogon, fftBool, 4, pLogon, 0, 0},
    {methLogoff, methLogoff, fftBool, 0, nullptr, 0, 0},
    {methNewStatement, methNewStatement, fftObject, 1, pStatementName, 0, 0},
    {methColText, methColText, fftChar, 1, pVarRef, 0, 0},
    {methSelectNames, methSelectNames, fftChar, 2, pSelect, 0, 0},
    {methInsertNames, methInsertNames, fftChar, 1, pInsert, 0, 0},
    {methUpdateNames, methUpdateNames, fftChar, 1, pUpdate, 0, 0},
    {methWhereNames, methWhereNames, fftChar, 4, pWhere, 0, 0},
    {methCreateNames, methCreateNames, fftChar, 3, pCreate, 0, 0},
    {methCommit, methCommit, fftBool, 0, nullptr, 0, 0},
    {methRollback, methRollback, fftBool, 0, nullptr, 0, 0},
    {methNextNativeError, methNextNativeError, fftBool, 0, nullptr, 0, 0},
    {methRpcDefine, methRpcDefine, fftBool, 2, pRpcDefine, 0, 0},
    {methClear, methClear, fftBool, 0, nullptr, 0, 0},
    {methBegin, methBegin, fftBool, 0, nullptr, 0, 0},
    {methNewStatementRef, methNewStatementRef, fftObjRef, 1, pStatementName, 0, 0},
    {methGetSystemNames, methGetSystemNames, fftBool, 1, pSystems, 0, 0},
    {methGetDatabaseNames, methGetDatabaseNames, fftBool, 1, pDatabases, 0, 0},
    {methReserved, methReserved, fftBool, 2, pReserved, 0, reservedFlag},
};

// Shared by smethPrepare, smethExecDirect and 2301.
const ECOmethodEventParam pSqlText[] = {{11000, fftChar, optionalFlag, 0}};
const ECOmethodEventParam pFetch[] = {{11001, fftList, listParamFlags, 0}, {11002, fftInteger, optionalFlag, 0},
                                      {11003, fftBool, optionalFlag, 0}};
const ECOmethodEventParam pTables[] = {{11004, fftInteger, optionalFlag, 0}, {11005, fftChar, optionalFlag, 0}};
const ECOmethodEventParam pColumns[] = {{11006, fftChar, 0, 0}};
const ECOmethodEventParam pIndexes[] = {{11006, fftChar, 0, 0}, {11007, fftInteger, optionalFlag, 0}};
const ECOmethodEventParam pResults[] = {{11001, fftList, resultsListFlags, 0}};
const ECOmethodEventParam pRpc[] = {{11008, fftChar, 0, 0}, {11012, anyType, listParamFlags, 0}};
const ECOmethodEventParam pRpcOwner[] = {{11013, fftChar, optionalFlag, 0}};
const ECOmethodEventParam pRpcName[] = {{11008, fftChar, 0, 0}};
const ECOmethodEventParam pFetchToFile[] = {{11014, fftChar, 0, 0}, {11002, fftInteger, optionalFlag, 0},
                                            {11015, fftBool, optionalFlag, 0}, {11016, fftBool, optionalFlag, 0},
                                            {11017, fftInteger, optionalFlag, 0}};
const ECOmethodEventParam pForUpdate[] = {{2408, anyType, 0, 0}, {2409, fftChar, optionalFlag, 0},
                                          {2410, fftChar, optionalFlag, 0}};
const ECOmethodEventParam pPosUpdate[] = {{2413, fftRow, 0, 0}};

// Parameter counts are written by hand here as well: pFetchToFile has five entries and its row
// says 5. A method without parameters has 0 and a null array.
const ECOmethodEvent statementMethods[] = {
    {smethPrepare, smethPrepare, fftBool, 1, pSqlText, 0, 0},
    {smethExecute, smethExecute, fftBool, 0, nullptr, 0, 0},
    {smethFetch, smethFetch, fftInteger, 3, pFetch, 0, 0},
    {smethClear, smethClear, fftBool, 0, nullptr, 0, 0},
    {smethTables, smethTables, fftBool, 2, pTables, 0, 0},
    {smethColumns, smethColumns, fftBool, 1, pColumns, 0, 0},
    {smethIndexes, smethIndexes, fftBool, 2, pIndexes, 0, 0},
    {smethResults, smethResults, fftBool, 1, pResults, 0, 0},
    {smethNextNativeError, smethNextNativeError, fftBool, 0, nullptr, 0, 0},
    {smethExecDirect, smethExecDirect, fftBool, 1, pSqlText, 0, 0},
    {smethRpc, smethRpc, fftBool, 2, pRpc, 0, 0},
    {smethRpcProcedures, smethRpcProcedures, fftBool, 1, pRpcOwner, 0, 0},
    {smethRpcParameters, smethRpcParameters, fftBool, 1, pRpcName, 0, 0},
    {smethFetchInto, smethFetchInto, fftInteger, 0, nullptr, 0, 0},
    {smethFetchToFile, smethFetchToFile, fftInteger, 5, pFetchToFile, 0, 0},
    {2302, 2302, fftBool, 3, pForUpdate, 0, 0},
    // Listed so that a method can call it by its name.
    {2301, 2301, fftBool, 1, pSqlText, 0, 0},
    {2304, 2304, fftBool, 0, nullptr, 0, 0},
    {2303, 2303, fftBool, 1, pPosUpdate, 0, 0},
};

// Takes the array by reference so the compiler deduces its length: objects, with two rows, gives
// 2. A pointer does not compile, so a table cannot be passed with a wrong count.
template <typename T, size_t N>
constexpr int32_t countOf(const T (&)[N])
{
    return int32_t(N);
}

// Finds the holder registered for an instance under the pair of the record's hostInstance and the
// instance pointer, the same pair objectMessage registers it with. Callers test the result for
// null before using it.
holder* holderOf(EXTCompInfo* info, void* instance)
{
    return static_cast<holder*>(ECOfindObject(reinterpret_cast<intptr_t>(info->hostInstance), instance));
}

// Drops the holder's share in its statement and session. Each is deleted only when
// releaseReference answers true, so one still referenced elsewhere outlives the holder, while the
// holder itself goes in every case. A null holder is ignored, which covers a destruct message for
// an unregistered instance.
void releaseHolder(holder* h)
{
    if (!h)
        return;
    if (h->statement && h->statement->releaseReference())
        delete h->statement;
    if (h->session && h->session->releaseReference())
        delete h->session;
    delete h;
}

// The column description the host sends while it builds SQL for a table class.
struct sqlColumnRequest {
    // The host passes this struct by address and it is read through a cast, so the order and types
    // of its fields are a binary contract and must not be rearranged.
    int32_t type, subtype, length;
    const char* name;
};
// What wParam points to in eECOmessSqlColumnType: the column to describe and the string that
// receives its SQL type. The layout is fixed by the host here too.
struct sqlColumnMessage {
    const sqlColumnRequest* column;
    eco::strxxx* out;
};

// Handles the messages addressed to a session or statement object. It answers -1 for a message it
// does not know, and INFORMIXObjProc then goes on to the library's own messages; zero or more is a
// final answer.
int32_t objectMessage(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info)
{
    void* instance = reinterpret_cast<void*>(lParam);
    const intptr_t key = reinterpret_cast<intptr_t>(info->hostInstance);
    switch (message) {
    case eECOmessConstruct: {
        // A second construct for the same instance succeeds without a new holder, so the session
        // already registered is kept.
        if (ECOfindObject(key, instance))
            return 1;
        // A session is created at once, but a statement instance starts with an empty holder: its
        // statement is put there later by INFORMIXsession::attachStatement. Until then its calls
        // and properties answer 0.
        auto* h = new holder;
        if (info->componentId == objectSession) {
            auto* s = new INFORMIXsession(info);
            s->setHostInstance(instance);
            h->session = s;
        }
        ECOinsertObject(key, instance, h);
        return 1;
    }
    case eECOmessDestruct:
        // The holder is released only when wParam is 1; any other value is acknowledged and leaves
        // it registered. It is taken out of the registry before being released, so no lookup can
        // return a deleted holder.
        if (wParam == 1)
            releaseHolder(static_cast<holder*>(ECOremoveObject(key, instance)));
        return 1;
    // There is no holder lookup here: the tables depend only on the component id, so they can be
    // listed before any instance exists.
    case eECOmessGetProperties:
        return info->componentId == objectSession
                   ? ECOreturnProperties(ECOownModule(), info, sessionProperties, countOf(sessionProperties))
                   : ECOreturnProperties(ECOownModule(), info, statementProperties, countOf(statementProperties));
    case eECOmessGetMethods:
        return info->componentId == objectSession
                   ? ECOreturnMethodEvents(ECOownModule(), info, sessionMethods, countOf(sessionMethods))
                   : ECOreturnMethodEvents(ECOownModule(), info, statementMethods, countOf(statementMethods));
    case eECOmessMethodCall:
    case eECOmessGetProperty:
    case eECOmessGetPropertyNoWindow:
    case eECOmessSetProperty:
    case eECOmessSetPropertyNoWindow:
    case eECOmessCanAssign:
    case eECOmessCanAssignNoWindow: {
        // From here the holder's content, not the component id, decides which object gets the
        // message.
        holder* h = holderOf(info, instance);
        if (!h)
            return 0;
        const bool get = message == eECOmessGetProperty || message == eECOmessGetPropertyNoWindow;
        const bool set = message == eECOmessSetProperty || message == eECOmessSetPropertyNoWindow;
        const bool can = message == eECOmessCanAssign || message == eECOmessCanAssignNoWindow;
        // Whatever is not a method call, a get or a set is a can-assign, since the case labels let
        // nothing else in.
        if (h->session)
            return message == eECOmessMethodCall ? h->session->callMethod(info)
                   : get                         ? h->session->getProperty(info)
                   : set                         ? h->session->setProperty(info)
                   : can                         ? h->session->canAssign(info)
                                                 : 0;
        if (h->statement)
            return message == eECOmessMethodCall ? h->statement->callMethod(info)
                   : get                         ? h->statement->getProperty(info)
                   : set                         ? h->statement->setProperty(info)
                   : can                         ? h->statement->canAssign(info)
                                                 : 0;
        return 0;
    }
    // Negative so that it cannot be taken for the 0 that means failure in the cases above.
    default: return -1;
    }
}

}  // namespace

}  // namespace dam

using namespace dam;

// The library's single entry point. Object messages go to objectMessage first, and what it leaves
// with a negative answer is tried as a library message, then handed to WNDdefWindowProc. The
// catch-all turns an exception into 0, because none may cross this C interface into the host.
extern "C" __attribute__((visibility("default"))) int32_t INFORMIXObjProc(intptr_t window, uint32_t message,
                                                                          intptr_t wParam, intptr_t lParam,
                                                                          EXTCompInfo* info)
{
    try {
        // Runs for every message, ahead of the null test, so that it is done before any other host
        // call below.
        ECOsetupCallbacks(window, info, nullptr);
        if (!info)
            return 0;
        if (info->componentId == objectSession || info->componentId == objectStatement) {
            int32_t answer = objectMessage(message, wParam, lParam, info);
            if (answer >= 0)
                return answer;
        }
        ECOmodule module = ECOownModule();
        switch (message) {
        case eECOmessGetLibInfo: return ECOreturnCompInfo(module, info, strLibraryName, 0);
        case eECOmessGetObjects: return ECOreturnObjects(module, info, objects, countOf(objects)) ? 1 : 0;
        case eECOmessConnect: return capabilityFlags;
        case eECOmessGetPropTabName: ECOsetCustomTabName(module, info, strLibraryName); return 1;
        case eECOmessGetVersion: return ECOreturnVersion(module);
        case eECOmessSqlColumnType: {
            auto* m = reinterpret_cast<const sqlColumnMessage*>(wParam);
            holder* h = holderOf(info, reinterpret_cast<void*>(lParam));
            // m is tested first because the other two tests read through it.
            if (!m || !m->out || !m->column)
                return 0;
            // Emptied before the type is built, so a failed request does not leave the caller's
            // earlier text in place.
            m->out->setLength(0);
            // Needs a session, because the type depends on that session's text size and boolean
            // settings. Without one the answer is 0.
            return h && h->session && h->session->columnText(m->column->type, m->column->subtype, m->column->length,
                                                             *m->out)
                       ? 1
                       : 0;
        }
        case eECOmessSqlNullText:
        case eECOmessSqlNotNullText:
            // The host passes the target string in wParam. A null one is skipped, and the answer
            // is still 1.
            if (auto* out = reinterpret_cast<eco::strxxx*>(wParam))
                out->assign(RESloadString(module, message == eECOmessSqlNullText ? strNullClause : strNotNullClause));
            return 1;
        case eECOmessObjectDeleted: {
            auto* pair = reinterpret_cast<void**>(lParam);
            const intptr_t key = reinterpret_cast<intptr_t>(info->hostInstance);
            if (!pair)
                return 0;
            // Both branches change the entry for pair[0]: a nonzero wParam removes it, and zero
            // registers there the holder found under pair[1], or does nothing when pair[1] has
            // none.
            if (wParam)
                ECOremoveObject(key, pair[0]);
            else if (void* h = ECOfindObject(key, pair[1]))
                ECOinsertObject(key, pair[0], h);
            return 0;
        }
        default: return WNDdefWindowProc(window, message, wParam, lParam, info);
        }
    } catch (...) {
        return 0;
    }
}

namespace dam {

// Copies a manager's error and warning into the session's capture, which nextNativeError and the
// warning and state properties read later. Texts are overwritten, so the latest one stays, while
// codes and level are set only while still zero or empty, so the first one stays. userData must be
// a capture that lives as long as the callback is registered.
int messageCallback(const it::ITErrorManager& manager, void* userData, int level)
{
    auto* c = static_cast<capture*>(userData);
    if (manager.Error()) {
        c->errorText = manager.ErrorText();
        if (c->nativeCode == 0) {
            // The error text is "SQLSTATE:code:message". For "42000:-201:syntax error" a is 5 and
            // b is 10, so the four characters from position 6 give -201. Without a second colon
            // the rest of the text is converted; without the first the code is -1.
            size_t a = c->errorText.find(':');
            size_t b = a == std::string::npos ? std::string::npos : c->errorText.find(':', a + 1);
            c->nativeCode = a == std::string::npos ? -1
                                                   : std::atoi(c->errorText.substr(a + 1, b == std::string::npos ? b : b - a - 1).c_str());
        }
        // The state is kept as a number, and atoi stops at the first character that is not a
        // digit: "42000" gives 42000, "08001" gives 8001 and "42P01" gives 42.
        if (c->sqlState == 0)
            c->sqlState = std::atoi(manager.SqlState().c_str());
    }
    if (manager.Warn()) {
        c->warningText = manager.WarningText();
        // The part before the first colon, or the whole text when it has none.
        if (c->warningCode.empty())
            c->warningCode = c->warningText.substr(0, c->warningText.find(':'));
    }
    if (c->errorLevel == 0)
        c->errorLevel = level;
    return 0;
}

// The version text stands until logon gets an answer from the server or methReserved sets another.
INFORMIXsession::INFORMIXsession(EXTCompInfo* info) : DAMsession(info)
{
    allowsTransactions_ = true;
    version_.assign("Not available");
}

// The callback is removed before closing, so nothing the close reports is written to capture_
// while the session is going away. logoff uses the opposite order because its caller still wants
// the error.
INFORMIXsession::~INFORMIXsession()
{
    if (connection_) {
        connection_->DelCallback(messageCallback, &capture_);
        connection_->Close();
    }
}

bool INFORMIXsession::initBindPlaceholder()
{
    bindPlaceholder_.assign(RESloadString(module_, strPlaceholder));
    return true;
}

// Opens the connection and answers 1, or 0 with errLogonFailed set. The host argument is used as
// the database name; the server comes from systemName_, so propSystemName has to be set before
// logging on to have an effect. A connection left from an earlier logon is replaced.
int INFORMIXsession::logon(const strxxx& host, const strxxx& user, const strxxx& password)
{
    connection_ = std::make_unique<it::ITConnection>();
    dbInfo_ = std::make_unique<it::ITDBInfo>();
    // Added before Open so that the reason for a failed logon reaches capture_.
    connection_->AddCallback(messageCallback, &capture_);
    dbInfo_->SetDatabase(host.text());
    dbInfo_->SetUser(user.text());
    dbInfo_->SetPassword(password.text());
    dbInfo_->SetSystem(systemName_.text());
    if (!connection_->Open(*dbInfo_) || connection_->Error()) {
        setError(errLogonFailed);
        connection_->DelCallback(messageCallback, &capture_);
        // Resetting both keeps the rule the other methods rely on: connection_ is null whenever
        // the session is not logged on.
        connection_.reset();
        dbInfo_.reset();
        return 0;
    }
    // The server's version, when a query answers it.
    it::ITQuery query(*connection_);
    // The version is optional: with no row version_ keeps its earlier text and the logon still
    // succeeds. The row belongs to the query, so its text is copied out.
    if (it::ITRow* row =
            query.ExecOneRow("select dbinfo(\"version\",\"full\") from systables where tabname = \"systables\"")) {
        std::string v = row->Column(0) ? row->Column(0)->Printable() : std::string();
        // Trailing blanks are cut; the empty test comes first because back() needs at least one
        // character, and a text of blanks alone ends up empty.
        while (!v.empty() && v.back() == ' ')
            v.pop_back();
        version_.assign(v);
    }
    return 1;
}

// Being logged off already counts as success. If closing reports an error, the connection and its
// callback are kept and the answer is false, so the error is in capture_ and logoff can be called
// again.
bool INFORMIXsession::logoff()
{
    if (!connection_)
        return true;
    connection_->Close();
    if (connection_->Error())
        return false;
    connection_->DelCallback(messageCallback, &capture_);
    connection_.reset();
    dbInfo_.reset();
    return true;
}

// The caller gets a raw pointer. Once attached to a holder, the statement is deleted by
// releaseHolder when its last reference goes.
DAMstatement* INFORMIXsession::newStatementObject() { return new INFORMIXstatement; }

// Puts a statement into the empty holder that eECOmessConstruct registered for the host's
// instance, so that message must have come first. The current record supplies the other half of
// the lookup key. On false the statement has not been stored and remains the caller's.
bool INFORMIXsession::attachStatement(void* hostInstance, DAMstatement* statement)
{
    EXTCompInfo* info = currentRecord();
    holder* h = info ? holderOf(info, hostInstance) : nullptr;
    if (!h)
        return false;
    h->statement = statement;
    return true;
}

// Builds the SQL type for a host column, for eECOmessSqlColumnType among others. Unlisted types
// become strTypeByte, so the answer is always true.
bool INFORMIXsession::sqlTypeText(int32_t type, int32_t subtype, int32_t length, strxxx& out)
{
    std::string t;
    switch (type) {
    case fftChar:
        // The limit itself still fits: with textSize_ at 255, a length of 255 gives strTypeChar
        // with "(255)" and 256 gives strTypeText.
        t = length > textSize_ ? RESloadString(module_, strTypeText)
                               : RESloadString(module_, strTypeChar) + "(" + std::to_string(length) + ")";
        break;
    case fftBool: t = RESloadString(module_, useBoolean_ ? strTypeBoolean : strTypeSmallint); break;
    case fftDate:
        // Subtypes up to 2 are plain dates, 6 is hour and minute, and all others take the year to
        // fraction type.
        t = RESloadString(module_, subtype <= 2 ? strTypeDate : subtype == 6 ? strTypeHourMinute : strTypeYearFraction);
        break;
    case fftSequence: t = RESloadString(module_, strTypeSerial); break;
    case fftNumber:
        // The low five bits of the subtype hold the decimal places: 0x22 masks to 2 and gives
        // strTypeDecimal with "(15,2)". The value floatingPlaces means no fixed places and selects
        // the float type.
        t = (subtype & 0x1F) == floatingPlaces
                ? RESloadString(module_, strTypeFloat)
                : RESloadString(module_, strTypeDecimal) + "(15," + std::to_string(subtype & 0x1F) + ")";
        break;
    // Bit 0x20 of the subtype marks the short integer; the other bits are ignored.
    case fftInteger: t = RESloadString(module_, (subtype & 0x20) ? strTypeSmallint : strTypeInteger); break;
    default: t = RESloadString(module_, strTypeByte); break;
    }
    out.assign(t);
    return true;
}

// Going to automatic mode commits a transaction still open, so its work is not left pending under
// the new mode. The other modes send nothing to the server, and the answer then only reflects the
// connection's error state.
bool INFORMIXsession::setTransactionMode(int32_t mode)
{
    if (!connection_)
        return false;
    if (mode == tranAutomatic && connection_->GetTransactionState() != it::transactionNone)
        connection_->SetTransaction(it::transactionCommit);
    return !connection_->Error();
}

bool INFORMIXsession::commit()
{
    // The null test comes first, so without a logon this is simply false. rollback and begin
    // follow the same pattern.
    return connection_ && connection_->SetTransaction(it::transactionCommit) && !connection_->Error();
}

bool INFORMIXsession::rollback()
{
    return connection_ && connection_->SetTransaction(it::transactionRollback) && !connection_->Error();
}

bool INFORMIXsession::begin()
{
    return connection_ && connection_->SetTransaction(it::transactionBegin) && !connection_->Error();
}

// Reads what messageCallback stored in capture_. Both outputs are written in either case, and the
// answer is 0 when there is no error text.
int INFORMIXsession::nextNativeError(int32_t& code, std::string& text)
{
    code = capture_.nativeCode;
    text = capture_.errorText;
    return text.empty() ? 0 : 1;
}

// Runs the methods this library adds to the session. handled becomes true as soon as the id is
// recognised, even if the method then fails, so the caller can tell a failed method from an id
// that is not ours. A missing record or parameter block gives id 0, which matches nothing.
bool INFORMIXsession::serverMethods(EXTCompInfo* info, EXTfldval&, bool& handled)
{
    const int32_t id = info && info->params ? info->params->memberId : 0;
    // Gives the result to the host as the method's return value and also returns it to the caller.
    auto answer = [&](bool b) {
        EXTfldval v;
        v.setBool(b);
        ECOaddParam(info, &v);
        return b;
    };
    if (id == methGetSystemNames || id == methGetDatabaseNames) {
        handled = true;
        EXTParamInfo* p = ECOfindParamNum(info, 1);
        if (!p || !p->value)
            return answer(false);
        EXTfldval listValue(p->value);
        int32_t type = 0, subtype = 0;
        listValue.getType(type, &subtype);
        // The argument must be a list of subtype 0; anything else sets errNotList and is left
        // unchanged.
        if (type != fftList || subtype != 0) {
            setError(errNotList);
            return answer(false);
        }
        EXTqlist list(int32_t(1));
        str255 name;
        name.assign(RESloadString(module_, id == methGetSystemNames ? strSystemName : strDatabaseName));
        list.defineCol(1, fftChar, 255, systemNameLength, 0, &name);
        std::vector<std::string> names;
        if (id == methGetSystemNames) {
            it::ITSystemNameList systems;
            // Each name list reports through its own callbacks, not the connection's, so capture_
            // has to be added here as well.
            systems.AddCallback(messageCallback, &capture_);
            systems.Create();
            // An empty name marks the end. With no names at all the host gets an empty list and
            // the method still answers true.
            for (std::string n; !(n = systems.NextSystemName()).empty();)
                names.push_back(n);
        } else {
            it::ITDBNameList databases;
            databases.AddCallback(messageCallback, &capture_);
            databases.Create(connection_.get());
            for (std::string n; !(n = databases.NextDBName()).empty();)
                names.push_back(n);
        }
        for (const std::string& n : names)
            list.put(list.insertRow(0), 1, n);
        list.into(listValue);
        // Tells the host that its parameter was changed, after the new list has been put into the
        // value.
        ECOsetParamChanged(info, 1);
        return answer(true);
    }
    if (id == methReserved) {
        handled = true;
        EXTParamInfo* a = ECOfindParamNum(info, 1);
        EXTParamInfo* b = ECOfindParamNum(info, 2);
        if (!a || !a->value || !b || !b->value)
            return answer(false);
        EXTfldval which(a->value), value(b->value);
        std::string w = which.getChar(versionFieldLength);
        // The keyword is compared in upper case, so "setVersion" matches too. The cast to uint8_t
        // is needed because toupper is undefined for negative values, which a plain char above 127
        // can be.
        for (char& ch : w)
            ch = char(std::toupper(uint8_t(ch)));
        if (w != "SETVERSION")
            return answer(false);
        // Replaces the version text read at logon; nothing is sent to the server.
        version_.assign(value.getChar(versionFieldLength));
        return answer(true);
    }
    return false;
}

// These ids must be the ones serverSetProperty has a case for.
int32_t INFORMIXsession::serverCanAssign(int32_t id)
{
    return id == propSystemName || id == propTextSize || id == propUseBoolean ? 1 : 0;
}

bool INFORMIXsession::serverSetProperty(int32_t id, EXTfldval& value)
{
    switch (id) {
    // Takes effect at the next logon, as an open connection keeps its server. The text size and
    // boolean settings apply from the next column type sqlTypeText builds.
    case propSystemName: systemName_.assign(value.getChar()); return true;
    case propTextSize: textSize_ = value.getLong(); return true;
    case propUseBoolean: useBoolean_ = value.getBool(); return true;
    default: return false;
    }
}

// Covers the settable properties and the read-only ones filled from capture_. False means the id
// is not one of this library's own.
bool INFORMIXsession::serverGetProperty(int32_t id, EXTfldval& out)
{
    switch (id) {
    case propSystemName: out.setChar(systemName_.text()); return true;
    case propTextSize: out.setNum(textSize_, floatingPlaces); return true;
    case propWarnCode: out.setChar(capture_.warningCode); return true;
    case propWarnText: out.setChar(capture_.warningText); return true;
    case propSqlState: out.setNum(capture_.sqlState, floatingPlaces); return true;
    case propErrorLevel: out.setNum(capture_.errorLevel, floatingPlaces); return true;
    case propUseBoolean: out.setBool(useBoolean_); return true;
    default: return false;
    }
}

}  // namespace dam
