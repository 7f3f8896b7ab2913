// The session of the object data access framework: its methods and properties, error
// recording, the transaction rules, character mapping and remote procedure definitions. The
// server's work is the derived class's (the virtual operations).
#include <cctype>
#include <cstdio>
#include <cstring>

#include "dams/objdam/damframework.h"
#include "dams/objdam/damids.h"

namespace dam {

namespace {

constexpr int cursorBusy = 3;
// Compared with major * 10 + minor, so 42 stands for version 4.2.
constexpr int hostVersionMinimum = 42;
// The lower bound for both the threshold and the chunk size set through setProperty.
constexpr int32_t lobMinimum = 256;

bool param(EXTCompInfo* info, int n, EXTfldval*& out)
{
    EXTParamInfo* p = ECOfindParamNum(info, n);
    out = p && p->value ? new EXTfldval(p->value) : nullptr;
    return out != nullptr;
}

// A missing parameter and an empty one both answer an empty text; only the given flag tells them
// apart. Logon relies on this to accept an empty user that was passed but refuse one that was left
// out.
std::string paramText(EXTCompInfo* info, int n, bool* given = nullptr)
{
    EXTParamInfo* p = ECOfindParamNum(info, n);
    if (given)
        *given = p && p->value;
    if (!p || !p->value)
        return std::string();
    EXTfldval v(p->value);
    return v.getChar();
}

void returnBool(EXTCompInfo* info, bool b)
{
    EXTfldval v;
    v.setBool(b);
    ECOaddParam(info, &v);
}

void returnValue(EXTCompInfo* info, EXTfldval& v) { ECOaddParam(info, &v); }

void returnText(EXTCompInfo* info, const std::string& text)
{
    EXTfldval v;
    v.setChar(text.data(), int32_t(text.size()));
    ECOaddParam(info, &v);
}

void returnLong(EXTCompInfo* info, int32_t n)
{
    EXTfldval v;
    v.setLong(n);
    ECOaddParam(info, &v);
}

void returnConstant(EXTCompInfo* info, int32_t first, int32_t last, int32_t n)
{
    EXTfldval v;
    v.setConstOrLong(first, last, n);
    ECOaddParam(info, &v);
}

// Answers 0 when the call carries no parameters. No id of the session is 0, so such a call ends in
// the default branch of the switch that uses it.
int32_t memberOf(EXTCompInfo* info) { return info && info->params ? info->params->memberId : 0; }

}  // namespace

std::string DAMerrorText(int32_t code)
{
    // The host's constant texts are not reachable from a component here (the host answers no
    // text module); a code without its constant's text answers an empty text.
    (void)code;
    return std::string();
}

DAMsession::DAMsession(EXTCompInfo* info) : record_(info)
{
    // The module must be known first, since each text loaded below comes from it.
    module_ = ECOownModule();
    sqlDecimal_.assign(RESloadString(module_, strSqlDecimal));
    sqlThousand_.assign(RESloadString(module_, strSqlThousand));
    // The default date, through the host's conversion of its text.
    EXTfldval date;
    std::string text = RESloadString(module_, strDefaultDate);
    date.setChar(text.data(), int32_t(text.size()));
    // If the text does not convert to a date, defaultDate_ keeps the value it was initialised
    // with.
    if (date.conv(fftDate, 0))
        date.getDate(defaultDate_);
    // The host preference, through a calculation in the call's context.
    EXTfldval calc;
    str255 prefs;
    prefs.assign(RESloadString(module_, strStripSpacesPref));
    EXTfldval result;
    // A return of 0 from setCalculation means the text was accepted, and only then is it
    // evaluated. A null info is tolerated by passing a null context. If either step fails,
    // stripSpaces_ keeps its initial value and errCannotEvaluate is recorded.
    if (calc.setCalculation(info ? info->context : nullptr, 0, prefs) == 0 &&
        calc.evaluate(info ? info->context : nullptr, result))
        stripSpaces_ = result.getLong() != 0;
    else
        setError(errCannotEvaluate);
    // The host's version digits from sys(1).
    EXTfldval sys;
    str255 sysText;
    sysText.assign("sys(1)");
    EXTfldval version;
    if (sys.setCalculation(info ? info->secondContext : nullptr, 0, sysText) == 0 &&
        sys.evaluate(info ? info->secondContext : nullptr, version)) {
        std::string v = version.getChar();
        // Only the first and third characters are read, so "4.2" gives major 4 and minor 2. Any
        // other shape leaves both members as they were, and logonMethod skips its version check
        // while majorVersion_ is negative.
        if (v.size() >= 3 && std::isdigit(uint8_t(v[0])) && std::isdigit(uint8_t(v[2]))) {
            majorVersion_ = v[0] - '0';
            minorVersion_ = v[2] - '0';
        }
    }
}

// The statements are not deleted here, only told that their session is gone. The loop walks
// statements_ itself, not a copy, so detach must not call removeStatement.
DAMsession::~DAMsession()
{
    for (DAMstatement* s : statements_)
        s->detach();
}

void DAMsession::setError(int32_t code)
{
    // The callback gives the error record access to the server's native errors through
    // nextNativeError, so recording a framework code can also pick up the native code and text
    // behind it.
    errors_.record(code, [this](int32_t& native, std::string& text) { return nextNativeError(native, text); });
}

void DAMsession::addStatement(DAMstatement* s) { statements_.push_back(s); }

// Compares pointers and erases the first match; a statement that is not in the list is ignored.
void DAMsession::removeStatement(DAMstatement* s)
{
    for (auto it = statements_.begin(); it != statements_.end(); ++it)
        if (*it == s) {
            statements_.erase(it);
            return;
        }
}

// The name must match exactly, case included. The result points into rpcs_, so a later rpcDefine
// of the same name changes what the caller sees; use it at once instead of keeping it.
const DAMrpcDef* DAMsession::findRpc(const std::string& name) const
{
    for (const DAMrpcDef& d : rpcs_)
        if (d.name == name)
            return &d;
    return nullptr;
}

// Prepares character data on its way to the server. Mode 1 leaves the bytes untouched. Otherwise
// they are first brought to the host's internal set if the session converts, and mode 2 then
// applies the loaded table. mapIn undoes these steps in reverse order, so a change to one needs
// the matching change in the other.
void DAMsession::mapOut(std::string& bytes)
{
    if (charmapMode_ == 1)
        return;
    if (convertCharacterData())
        for (char& ch : bytes)
            ch = char(eco::unicodeToInternal(uint8_t(ch)));
    if (charmapMode_ == 2 && mapOut_)
        for (char& ch : bytes)
            if (uint8_t(ch) >= mapOut_->firstCode)
                ch = char(mapOut_->map[uint8_t(ch)]);
}

void DAMsession::mapIn(std::string& bytes)
{
    if (charmapMode_ == 1)
        return;
    // The table comes first here because it was applied last on the way out; the conversion from
    // the internal set expects bytes that the table has already translated.
    if (charmapMode_ == 2 && mapIn_)
        for (char& ch : bytes)
            if (uint8_t(ch) >= mapIn_->firstCode)
                ch = char(mapIn_->map[uint8_t(ch)]);
    if (convertCharacterData())
        for (char& ch : bytes) {
            uint32_t u = eco::internalToUnicode(uint8_t(ch));
            // The result has to fit one byte, so a character whose code is 256 or more becomes a
            // question mark and the text keeps its length.
            ch = char(u < 256 ? u : '?');
        }
}

void DAMsession::clearStatements(int32_t errorEach)
{
    // Works on a copy so that the loop stays valid if clearing a statement changes statements_. A
    // failure is recorded and the remaining statements are still cleared.
    std::vector<DAMstatement*> copy = statements_;
    for (DAMstatement* s : copy)
        if (!s->clearStatement())
            setError(errorEach);
}

bool DAMsession::columnText(int32_t type, int32_t subtype, int32_t length, strxxx& out)
{
    // A column without a type cannot be described, so this is refused before the derived class is
    // asked for the type's text.
    if (type == fftEmpty) {
        setError(errNoVariable);
        return false;
    }
    // For these types the caller's length is ignored and the session's blob size is used, which is
    // how the blob size property reaches the column definitions.
    if (type == fftPicture || type == fftBinary || type == fftList || type == fftItemRef || type == fftRow ||
        type == fftObject)
        length = blobSize_;
    if (!sqlTypeText(type, subtype, length, out)) {
        // A failed sqlTypeText may have written part of a text, so out is emptied and the caller
        // never sees a fragment.
        out.setLength(0);
        setError(errNoTypeText);
        return false;
    }
    return true;
}

bool DAMsession::logonMethod(EXTCompInfo* info)
{
    bool hostGiven = false, userGiven = false, passwordGiven = false;
    str255 host, user, password, name;
    host.assign(paramText(info, 1, &hostGiven));
    user.assign(paramText(info, 2, &userGiven));
    password.assign(paramText(info, 3, &passwordGiven));
    name.assign(paramText(info, 4));
    // Host, user and password must be passed, though they may be empty; the session name is
    // optional.
    if (!hostGiven || !userGiven || !passwordGiven) {
        setError(errMissingParameter);
        return false;
    }
    // The host's version, when the host answers it.
    if (majorVersion_ >= 0 && majorVersion_ * 10 + minorVersion_ < hostVersionMinimum) {
        setError(errOldHost);
        return false;
    }
    // A second logon first ends the current one, which also clears its statements. If a later step
    // then fails, the session stays logged off and does not return to the earlier connection.
    if (loggedOn_)
        logoffMethod();
    // A named session is registered before the server is contacted, so a refused name costs no
    // connection. From here on a failure has to deregister the name, as the branch below does.
    if (name.length() &&
        !ECOsqlRegisterSession(hostInstance_, name, host, user, str255())) {
        setError(errRegisterSession);
        return false;
    }
    ECOsetCursor(cursorBusy);
    int r = logon(host, user, password);
    // Logon counts as done only when the server answered 1 and the bind placeholder could be set
    // up; the && keeps initBindPlaceholder from running without a connection.
    bool ok = r == 1 && initBindPlaceholder();
    if (r != 1)
        setError(errLogonFailed);
    else if (!ok)
        setError(errPlaceholder);
    if (!ok) {
        if (name.length())
            ECOsqlDeregisterSession(name);
        return false;
    }
    // The members are filled only after success, so the host and user properties do not show the
    // values of a failed attempt.
    host_ = host;
    user_ = user;
    password_ = password;
    sessionName_ = name;
    loggedOn_ = true;
    // A new connection starts in automatic mode. Manual mode must therefore be set again after
    // each logon before begin, commit or rollback are accepted.
    if (allowsTransactions_)
        transactionMode_ = tranAutomatic;
    return true;
}

// Can be called when not logged on: it then only resets the fields and records no error. Otherwise
// the statements are cleared while the connection still exists, then the server is logged off,
// then the name is released. A failure in one step is recorded but does not stop the next, so the
// session ends up logged off in any case.
void DAMsession::logoffMethod()
{
    if (loggedOn_) {
        clearStatements(errClearStatement);
        if (!logoff())
            setError(errLogoff);
        if (sessionName_.length())
            ECOsqlDeregisterSession(sessionName_);
    }
    host_.assign("");
    user_.assign("");
    // The password's bytes go as soon as the session is done with them.
    std::memset(password_.chars(), 0, size_t(password_.capacity()));
    password_.setLength(0);
    sessionName_.assign("");
    loggedOn_ = false;
    if (allowsTransactions_)
        transactionMode_ = tranAutomatic;
}

bool DAMsession::newStatementMethod(EXTCompInfo* info, bool reference, EXTfldval& result)
{
    bool given = false;
    std::string name = paramText(info, 1, &given);
    if (!given) {
        // With the counter at 5 the name is the prefix followed by 5, and the counter moves on to
        // 6. It advances before the object is made, so a call that fails later still uses up its
        // number.
        name = RESloadString(module_, strStatementPrefix) + std::to_string(statementCounter_);
        ++statementCounter_;
    }
    // A name that was passed but is empty is refused; only an omitted name is replaced by a
    // generated one.
    if (name.empty()) {
        setError(errNewStatement);
        return false;
    }
    void* instance = ECOnewObjectInstance(info, statementObjectId());
    if (!instance) {
        setError(errNewStatement);
        return false;
    }
    DAMstatement* s = newStatementObject();
    // Until attachStatement succeeds the statement belongs to this method, which deletes it on
    // failure; deleting a null pointer does nothing. Afterwards it belongs to the instance and
    // must not be deleted here.
    if (!s || !attachStatement(instance, s)) {
        delete s;
        setError(errNewStatement);
        return false;
    }
    // Attaching gives the statement its session, name and the current strip-spaces setting. A
    // later change of the session's property does not go through this call again.
    s->attach(this, name, stripSpaces_);
    addStatement(s);
    if (reference)
        result.setObjRef(instance);
    else
        result.setObjInst(instance, true);
    return true;
}

bool DAMsession::commitOrRollback(bool commitIt)
{
    if (!loggedOn_) {
        setError(errNotLoggedOn);
        return false;
    }
    // Commit and rollback are accepted only in manual mode; the server is not called in the
    // others.
    if (transactionMode_ != tranManual) {
        setError(errNotManual);
        return false;
    }
    if (!(commitIt ? commit() : rollback())) {
        setError(commitIt ? errCommit : errRollback);
        return false;
    }
    // The server's work is already done at this point. Mode 0 clears each statement, mode 1 closes
    // only its open results, and any other mode leaves the statements alone. A statement that
    // fails here records an error, yet the method still answers true because the transaction
    // itself was completed.
    int32_t mode = commitIt ? commitMode() : rollbackMode();
    std::vector<DAMstatement*> copy = statements_;
    for (DAMstatement* s : copy) {
        if (mode == 0 && !s->clearStatement())
            setError(errClearStatement);
        else if (mode == 1 && !s->closeOpenResults())
            setError(errCloseStatement);
    }
    return true;
}

bool DAMsession::rpcDefine(EXTCompInfo* info)
{
    EXTParamInfo* nameParam = ECOfindParamNum(info, 1);
    EXTParamInfo* listParam = ECOfindParamNum(info, 2);
    if (!nameParam || !listParam || !nameParam->value || !listParam->value) {
        setError(errRpcDefine);
        return false;
    }
    EXTfldval nameValue(nameParam->value), listValue(listParam->value);
    std::string name = nameValue.getChar();
    if (name.empty() || listValue.getType() != fftList) {
        setError(errRpcDefine);
        return false;
    }
    // The list taken from the value is owned here and released on every return path.
    std::unique_ptr<EXTqlist> list(listValue.getList(true));
    DAMrpcDef def;
    def.name = name;
    // List rows count from 1. The columns are type, subtype, length and pass type, in that order.
    for (int32_t row = 1; list && row <= list->rowCnt(); ++row) {
        DAMrpcDef::param p;
        p.type = list->getLong(row, 1);
        if (p.type == 129)
            p.type = fftList;
        else if (p.type == 229)
            p.type = fftRow;
        int32_t subtype = list->getLong(row, 2);
        p.subtype = int16_t(subtype == 1000 ? 4 : subtype);
        p.length = list->getLong(row, 3);
        p.passType = list->getLong(row, 4);
        if (p.passType == 4)
            def.returnIndex = row - 1;
        def.params.push_back(p);
    }
    def.count = int32_t(def.params.size());
    // A known name is replaced in place and a new one goes to the front, so each name occurs once
    // and findRpc has a single answer. An empty list still defines a procedure, with no
    // parameters.
    for (DAMrpcDef& d : rpcs_)
        if (d.name == name) {
            d = def;
            return true;
        }
    rpcs_.insert(rpcs_.begin(), def);
    return true;
}

bool DAMsession::loadMapTables(EXTfldval& nameValue)
{
    if (nameValue.isNull() || nameValue.isEmpty()) {
        setError(errMapTableName);
        return false;
    }
    std::string name = nameValue.getChar();
    auto load = [&](const std::string& extension, DAMcharMap& out) {
        // Tries the extension as loaded, then in upper case, for file systems that tell the two
        // apart. The name itself is not changed. The second spelling is tried only if the first
        // cannot be opened, not if its content is short.
        for (const std::string& ext : {extension, std::string()}) {
            std::string e = ext.empty() ? extension : ext;
            if (ext.empty())
                for (char& ch : e)
                    ch = char(std::toupper(uint8_t(ch)));
            std::FILE* f = std::fopen((name + e).c_str(), "rb");
            if (!f)
                continue;
            // The file starts with a byte giving the length of a header to skip, followed by the
            // header, then the first mapped code, then one byte for each code from there to 255.
            int header = std::fgetc(f);
            bool ok = header != EOF;
            for (int k = 0; ok && k < header; ++k)
                ok = std::fgetc(f) != EOF;
            int first = ok ? std::fgetc(f) : EOF;
            ok = ok && first != EOF;
            // Starts from the identity map, so the codes below the first mapped one stand for
            // themselves.
            for (int c = 0; c < 256; ++c)
                out.map[c] = uint8_t(c);
            if (ok) {
                out.firstCode = uint8_t(first);
                // A first code of 128 needs 128 more bytes, stored at map[128] to map[255]; a
                // first code of 0 needs all 256.
                size_t want = size_t(256 - first);
                ok = std::fread(out.map + first, 1, want, f) == want;
            }
            std::fclose(f);
            if (!ok) {
                setError(errMapTableShort);
                return false;
            }
            out.fileName = name + e;
            return true;
        }
        setError(errMapTableMissing);
        return false;
    };
    // Both tables are loaded into temporaries and moved into the session only when both succeed. A
    // failure leaves the earlier pair and its name in use, so the two directions cannot come from
    // different names.
    auto outTable = std::make_unique<DAMcharMap>();
    auto inTable = std::make_unique<DAMcharMap>();
    if (!load(RESloadString(module_, strMapOut), *outTable) || !load(RESloadString(module_, strMapIn), *inTable))
        return false;
    mapOut_ = std::move(outTable);
    mapIn_ = std::move(inTable);
    mapTableName_ = name;
    return true;
}

std::string DAMsession::errorText() const { return DAMerrorText(errors_.errorCode); }

int32_t DAMsession::callMethod(EXTCompInfo* info)
{
    record_ = info;
    const int32_t id = memberOf(info);
    // Each call starts with a clean error state, except the one that steps through the native
    // errors: clearing there would discard the very errors it is asked to deliver.
    if (id != methNextNativeError) {
        errors_.clear();
        clearNativeErrorCapture();
    }
    EXTfldval result;
    switch (id) {
    case methLogon: returnBool(info, logonMethod(info)); return 1;
    case methLogoff:
        logoffMethod();
        // The logoff itself returns nothing; since the errors were cleared on entry, a code of 0
        // now means that every step succeeded.
        returnBool(info, errors_.errorCode == 0);
        return 1;
    case methNewStatement:
    case methNewStatementRef:
        // On failure no value is added to the call; the caller learns of it from the error code.
        if (newStatementMethod(info, id == methNewStatementRef, result))
            returnValue(info, result);
        return 1;
    case methColText:
        if (colText(info, result))
            returnValue(info, result);
        else
            returnBool(info, false);
        return 1;
    case methSelectNames:
        if (selectNames(info, result))
            returnValue(info, result);
        else
            returnBool(info, false);
        return 1;
    case methInsertNames:
    case methUpdateNames:
        if (insertOrUpdateNames(info, id == methInsertNames, result))
            returnValue(info, result);
        else
            returnBool(info, false);
        return 1;
    case methWhereNames:
        if (whereNames(info, result))
            returnValue(info, result);
        else
            returnBool(info, false);
        return 1;
    case methCreateNames:
        if (createNames(info, result))
            returnValue(info, result);
        else
            returnBool(info, false);
        return 1;
    case methCommit: returnBool(info, commitOrRollback(true)); return 1;
    case methRollback: returnBool(info, commitOrRollback(false)); return 1;
    case methBegin: {
        bool ok = false;
        // The conditions are tested in order and the first that fails sets the code. An explicit
        // begin needs a connection, manual mode and a server that does not open transactions by
        // itself; begin is called only when all three hold.
        if (!loggedOn_)
            setError(errNotLoggedOn);
        else if (transactionMode_ != tranManual)
            setError(errNotManual);
        else if (autoBeginsTransactions())
            setError(errAutoBegins);
        else if (!begin())
            setError(errBegin);
        else
            ok = true;
        returnBool(info, ok);
        return 1;
    }
    case methNextNativeError: {
        bool ok = false;
        // The next native error is fetched only while one is pending, and it replaces the native
        // code and text that the properties show.
        if (errors_.pending())
            ok = errors_.takeNextNative([this](int32_t& code, std::string& text) { return nextNativeError(code, text); });
        else
            setError(errNoPending);
        returnBool(info, ok);
        return 1;
    }
    case methRpcDefine: returnBool(info, rpcDefine(info)); return 1;
    case methClear: {
        clearStatements(errClearEach);
        returnBool(info, errors_.errorCode == 0);
        return 1;
    }
    default: {
        bool handled = false;
        // Return 0 tells the host that the member is unknown. A server method that was handled but
        // failed still returns 1, as the session's own failing methods do.
        bool ok = serverMethods(info, result, handled);
        if (!handled) {
            setError(errUnknownMember);
            return 0;
        }
        (void)ok;
        return 1;
    }
    }
}

int32_t DAMsession::canAssign(EXTCompInfo* info)
{
    const int32_t id = memberOf(info);
    switch (id) {
    case propTransactionMode:
    case propLobThreshold:
    case propLobChunkSize:
    case propMapTable:
    case propCharmap:
    case propBlobSize:
    case propDefaultDate:
    case propSqlStripSpaces:
    case propSqlDecimal:
    case propSqlThousand:
    case propEmptyDateIsNull: return 1;
    default:
        // Ids in the session's range that are not listed above are read-only: errorCode, 7010,
        // answers 0 here. The reserved number and ids outside 7000 to 7027 are the derived class's
        // to decide. A property made writable in setProperty must be listed above too.
        if (id == propReserved14 || id < propFirst || id > propLast)
            return serverCanAssign(id);
        return 0;
    }
}

// Unlike callMethod and setProperty this does not clear the errors, since reading the error
// properties after a failed call is how the caller finds out what happened.
int32_t DAMsession::getProperty(EXTCompInfo* info)
{
    record_ = info;
    const int32_t id = memberOf(info);
    switch (id) {
    case propHostName: returnText(info, host_.text()); return 1;
    case propUserName: returnText(info, user_.text()); return 1;
    case propPassword:
        // The password stays the session's: it is never read back.
        returnText(info, std::string());
        return 1;
    case propState: returnConstant(info, constStateFirst, constStateLast, loggedOn_ ? 1 : 0); return 1;
    case propTransactionMode: returnConstant(info, constModeFirst, constModeLast, transactionMode_); return 1;
    case propAutoBeginTran:
        returnConstant(info, constFalse, constBoolLast,
                       allowsTransactions_ ? (autoBeginsTransactions() ? 1 : 0) : (allowsTransactions_ ? 1 : 0));
        return 1;
    case propCommitMode: returnConstant(info, constCommitFirst, constCommitLast, commitMode()); return 1;
    case propRollbackMode: returnConstant(info, constRollbackFirst, constRollbackLast, rollbackMode()); return 1;
    case propLobThreshold: returnLong(info, lobThreshold_); return 1;
    case propLobChunkSize: returnLong(info, lobChunkSize_); return 1;
    case propErrorCode: returnConstant(info, constErrorFirst, constErrorLast, errors_.errorCode); return 1;
    case propNativeErrorCode: returnLong(info, errors_.nativeErrorCode); return 1;
    case propNativeErrorText: returnText(info, errors_.nativeErrorText); return 1;
    case propNativeErrorPending: returnConstant(info, constFalse, constBoolLast, errors_.pending() ? 1 : 0); return 1;
    case propMapTable: returnText(info, mapTableName_); return 1;
    case propCharmap: returnConstant(info, constCharmapFirst, constCharmapLast, charmapMode_); return 1;
    case propBlobSize: returnLong(info, blobSize_); return 1;
    case propDefaultDate: {
        EXTfldval v;
        v.setDate(defaultDate_, 0);
        ECOaddParam(info, &v);
        return 1;
    }
    case propSqlStripSpaces: returnBool(info, stripSpaces_); return 1;
    case propDamName: returnText(info, RESloadString(module_, strLibraryName)); return 1;
    // The server's version is asked for only while logged on and is empty otherwise; the client's
    // version below needs no connection.
    case propVersion: returnText(info, loggedOn_ ? serverVersion() : std::string()); return 1;
    case propApiVersion: returnText(info, clientApiVersion()); return 1;
    case propErrorText: returnText(info, errorText()); return 1;
    case propSqlDecimal: returnText(info, sqlDecimal_.text()); return 1;
    case propSqlThousand: returnText(info, sqlThousand_.text()); return 1;
    case propAllowsTransactions: returnConstant(info, constFalse, constBoolLast, allowsTransactions_ ? 1 : 0); return 1;
    case propEmptyDateIsNull: returnBool(info, emptyDateIsNull_); return 1;
    default: {
        EXTfldval v;
        if (!serverGetProperty(id, v))
            return 0;
        ECOaddParam(info, &v);
        return 1;
    }
    }
}

int32_t DAMsession::setProperty(EXTCompInfo* info)
{
    record_ = info;
    EXTParamInfo* first = info ? info->params : nullptr;
    // Without a value there is nothing to assign, and the errors of the previous call are left as
    // they are.
    if (!first || !first->value)
        return 0;
    EXTfldval value(first->value);
    errors_.clear();
    switch (first->memberId) {
    case propTransactionMode: {
        int32_t mode = value.getLong();
        // The mode is remembered only after the server has accepted it, so transactionMode_
        // continues to match the connection when the change is refused.
        if (!loggedOn_)
            setError(errNotLoggedOn);
        else if (!allowsTransactions_)
            setError(errNoTransactions);
        else if (mode < tranAutomatic || mode > tranServer)
            setError(errBadMode);
        else if (!setTransactionMode(mode))
            setError(errSetMode);
        else
            transactionMode_ = mode;
        return 1;
    }
    case propLobThreshold: {
        int32_t n = value.getLong();
        if (n < lobMinimum) {
            setError(errLobThreshold);
            return 1;
        }
        lobThreshold_ = n;
        // The chunk size may not exceed the threshold, so lowering the threshold pulls it down:
        // with both at 1000, a new threshold of 500 sets both to 500. Raising the threshold leaves
        // the chunk size alone.
        if (lobChunkSize_ > n)
            lobChunkSize_ = n;
        return 1;
    }
    case propLobChunkSize: {
        int32_t n = value.getLong();
        if (n < lobMinimum || n > lobThreshold_) {
            setError(errLobChunk);
            return 1;
        }
        lobChunkSize_ = n;
        return 1;
    }
    case propMapTable: loadMapTables(value); return 1;
    case propCharmap: {
        int32_t mode = value.getLong();
        if (mode == 0 || mode == 1)
            charmapMode_ = mode;
        else if (mode == 2 && mapOut_ && mapIn_)
            charmapMode_ = 2;
        else
            setError(mode == 2 ? errNoMapTables : errBadCharmap);
        return 1;
    }
    case propBlobSize: {
        int32_t n = value.getLong();
        // A size out of range is refused with return 0 and no error code, unlike the LOB
        // properties, which return 1 and record one.
        if (n < 1 || n > largeLength)
            return 0;
        blobSize_ = n;
        return 1;
    }
    case propDefaultDate: value.getDate(defaultDate_); return 1;
    case propSqlStripSpaces: stripSpaces_ = value.getBool(); return 1;
    case propEmptyDateIsNull: emptyDateIsNull_ = value.getBool(); return 1;
    case propSqlDecimal:
    case propSqlThousand: {
        std::string t = value.getChar();
        const str15& other = first->memberId == propSqlDecimal ? sqlThousand_ : sqlDecimal_;
        // A separator is exactly one character and must differ from the other one, or numbers in
        // SQL text could not be read back unambiguously. To swap the two, one must first be set to
        // a third character.
        if (t.size() != 1 || (other.length() && other.chars()[0] == t[0])) {
            setError(errSeparator);
            return 1;
        }
        (first->memberId == propSqlDecimal ? sqlDecimal_ : sqlThousand_).assign(t);
        return 1;
    }
    default:
        // Everything else is offered to the derived class. Its refusal is recorded as
        // errSetProperty, and the call still counts as handled.
        if (!serverSetProperty(first->memberId, value))
            setError(errSetProperty);
        return 1;
    }
}

}  // namespace dam
