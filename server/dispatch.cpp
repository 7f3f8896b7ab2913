// The remote task protocol: see dispatch.h.
#include "server/dispatch.h"

#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/byteorder.h"
#include "core/command.h"
#include "core/errors.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "exec/tasks.h"
#include "os/socket.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/errnums.h"
#include "server/htmlrequest.h"
#include "server/websvc.h"
#include "server/pool.h"
#include "server/server.h"
#include "server/workers.h"
#include "values/fldval.h"

namespace {

bool traceOn = false;

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

str80 shortTextOf(const std::string& s)
{
    str80 t;
    t.set(s.data(), int(std::min<size_t>(s.size(), 80)), STRtagNeutral);
    return t;
}

void sendErrorText(srvrequest& request, const std::string& text)
{
    // A page request's error reads as a status reply, so that a browser shows it as a page.
    std::string reply = request.type == SRVmessHTML ? "503 " + text : text;
    RTsend(request, SRVmessError, reply.data(), reply.size());
}

void sendErrorNumber(srvrequest& request, int number)
{
    str255 t;
    RESloadString(number, t);
    sendErrorText(request, plain(t));
}

// The thread's pending error text (a task's refusal, say), or the text of the number.
void sendPendingError(srvrequest& request, int fallback)
{
    str255 t;
    if (TASKerrorText(t) && !t.isEmpty())
        sendErrorText(request, plain(t));
    else
        sendErrorNumber(request, fallback);
}

// The request's row list: the rows read top down.
class requestlist {
public:
    // Reads the payload; false with the list error's number.
    bool read(const srvrequest& request, int& error)
    {
        error = 0;
        if (!request.payload || request.payloadLength == 0)
            return true;
        list_.reset(qlist::qlistFromData(request.payload, int32_t(request.payloadLength), false, nullptr, error));
        if (!list_ || error) {
            if (!error)
                error = 1;
            list_.reset();
            return false;
        }
        return true;
    }
    int32_t rows() const { return list_ ? list_->rowCount() : 0; }
    int columns() const { return list_ ? list_->colCnt() : 0; }
    int32_t integer(int32_t row, int col)
    {
        if (col > columns())
            return 0;
        fldvalbuf v;
        list_->getColVal(row, col, 127, 0, v);
        bool ok = false;
        int32_t n = v.getLongConv(ok);
        return ok ? n : 0;
    }
    std::string text(int32_t row, int col)
    {
        if (col > columns())
            return {};
        fldvalbuf v;
        list_->getColVal(row, col, 127, 0, v);
        str255 t;
        v.getChar(t);
        return plain(t);
    }
    int32_t kind(int32_t row) { return integer(row, RTcolKind); }
    // The first row of a kind (0: none).
    int32_t find(int32_t kind)
    {
        for (int32_t r = 1; r <= rows(); ++r)
            if (this->kind(r) == kind)
                return r;
        return 0;
    }

private:
    std::unique_ptr<qlist> list_;
};

// Compares without stopping at the first difference, so that the time taken tells nothing.
bool sameToken(const std::string& given, const str80& token)
{
    std::string expected = plain(token);
    unsigned difference = given.size() == expected.size() ? 0u : 1u;
    for (size_t i = 0; i < expected.size(); ++i)
        difference |= unsigned(uint8_t(expected[i]) ^ uint8_t(i < given.size() ? given[i] : 0));
    return difference == 0 && !expected.empty();
}

// The task that request row 1 names, with its session token, marked busy; null when there is none.
remotetaskinst* namedTask(requestlist& rows)
{
    int32_t row = rows.find(RTrowTask);
    if (!row)
        return nullptr;
    remotetaskinst* task =
        TASKfindById(rows.integer(row, RTcolTaskId), uint32_t(rows.integer(row, RTcolTaskSerial)));
    if (!task)
        return nullptr;
    // Found means marked busy; a wrong token leaves it as it was.
    if (!sameToken(rows.text(row, RTcolRequestToken), task->connectionId())) {
        TASKrelease(task, task->serial);
        return nullptr;
    }
    return task;
}

// The reply list of a connect: rows of kind 1 (the task) and 2, then the font table, the icons,
// the style table, the form and the controls. Those five come with the remote forms and the
// window classes; until then they are there, of their kinds, with nothing in them.
void sendConnectReply(srvrequest& request, remotetaskinst& task, uint16_t type, int32_t clientVersion)
{
    static const LSTcolumnDesc columns[] = {{fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0},
                                            {fftInteger, 0, 0, 0}, {fftChar, 0, 255, 0},  {fftInteger, 0, 0, 0},
                                            {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    if (!list)
        ERRoutOfMemory("REMOTE", __LINE__);
    auto put = [&](int32_t row, int col, int32_t n) {
        fldvalbuf v;
        v.setLong(n);
        list->putColVal(row, col, v);
    };
    int32_t row = 0;
    list->addRow(&row);
    put(row, RTcolKind, RTrowTask);
    put(row, RTcolTaskId, task.taskId);
    put(row, RTcolTaskSerial, int32_t(task.serial));
    put(row, RTcolStateCounter, task.counters[0]);
    fldvalbuf token;
    token.setChar(task.connectionId(), 0);
    list->putColVal(row, RTcolToken, token);
    put(row, RTcolFlags, 1);
    list->addRow(&row);
    put(row, RTcolKind, RTrowPlaceholder);
    put(row, RTcolTaskId, 0);
    put(row, RTcolTaskSerial, 0);
    int32_t formRow = clientVersion >= RTformRowVersion ? RTrowFormData : RTrowForm;
    for (int32_t kind : {int32_t(RTrowFontTable), int32_t(RTrowIcons), int32_t(RTrowStyleTable), formRow,
                         int32_t(RTrowControls)}) {
        list->addRow(&row);
        put(row, RTcolKind, kind);
    }
    int32_t size = list->packedSize(false);
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("REMOTE", __LINE__);
    }
    list->packInto(bytes.data(), false);
    RTsend(request, type, bytes.data(), bytes.size());
}

// Closes a task now, unless a request for it still runs (then at that request's end).
void closeTask(remotetaskinst* task)
{
    if (!task || !INSTisValid(task, task->serial))
        return;
    task->inRequest = 0;
    task->close(true);
}

// A new remote task of the class, constructed with the parameter list: null with the error text
// set when it could not be made. The value its construction gives goes to reply when given;
// otherwise a value is a refusal and becomes the error text.
remotetaskinst* newTask(srvrequest& request, const CLASSREF& cls, fldval& parameters, fldval* reply = nullptr)
{
    remotetaskinst* task = nullptr;
    try {
        task = new remotetaskinst(&cls, nullptr);
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("REMOTE", __LINE__);
    }
    uint32_t serial = task->serial;
    task->busy = 1;
    std::string address = os::sockAddressText(request.clientAddress);
    task->clientAddress.set(address.data(), int(address.size()), STRtagNeutral);
    task->inRequest = 1;
    fldvalbuf result;
    bool done = task->construct(task->variables, &parameters, 1, &result, false);
    if (!INSTisValid(task, serial))
        return nullptr;
    task->inRequest = 0;
    if (!done) {
        task->close(false);
        return nullptr;
    }
    if (reply) {
        reply->take(result);
        return task;
    }
    str255 returned;
    if (!result.isEmpty())
        result.getChar(returned);
    if (!returned.isEmpty()) {
        TASKsetErrorText(returned);
        closeTask(task);
        return nullptr;
    }
    return task;
}

// The parameter list of a connect: one row, a character column per parameter row.
std::unique_ptr<qlist> parameterList(requestlist& rows, std::string& library, std::string& className,
                                     std::string& windowHandle)
{
    auto list = std::make_unique<qlist>();
    list->addRow();
    for (int32_t r = 1; r <= rows.rows(); ++r) {
        if (rows.kind(r) != RTrowParameter)
            continue;
        std::string name = rows.text(r, 2), value = rows.text(r, 3);
        if (name == "ZarvoLibrary")
            library = value;
        else if (name == "ZarvoClass")
            className = value;
        else if (name == "wndinst")
            windowHandle = value;
        fftdesc character{fftChar, 0, RECDEFmaxLength / 10};
        str255 columnName;
        columnName.set(name.data(), int(std::min<size_t>(name.size(), 255)), STRtagNeutral);
        int column = 0;
        if (list->defineColumn(column, nullptr, &character, nullptr, &columnName, true) != 0)
            continue;
        fldvalbuf v;
        str255 t;
        t.set(value.data(), int(std::min<size_t>(value.size(), 255)), STRtagNeutral);
        v.setChar(t, 0);
        list->putColVal(1, column, v);
    }
    return list;
}

// A name that could reach outside the open libraries is no name of one.
bool plainName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == 0)
            return false;
    return name.find("..") == std::string::npos;
}

// The remote task class of that name in the open library of that name.
bool findRemoteClass(const std::string& libraryName, const std::string& className, CLASSREF& out)
{
    if (!plainName(libraryName) || !plainName(className))
        return false;
    str255 name;
    name.set(libraryName.data(), int(std::min<size_t>(libraryName.size(), 255)), STRtagNeutral);
    libfile* library = APPlibFindByName(name, false, nullptr);
    int32_t number = 0;
    int kind = 0;
    name.set(className.data(), int(std::min<size_t>(className.size(), 255)), STRtagNeutral);
    if (!library || !library->findClassByName(name, number, kind, true, true) || kind != INSTkindRemoteTask)
        return false;
    out = CLASSREF{static_cast<tqappfile*>(library), number};
    return true;
}

// The window handle registry: handles are counted, so a number names a window only while it
// is registered, and no number is ever taken for an address.
struct windowentry {
    void* window = nullptr;
    int32_t taskId = -1;
    uint32_t taskSerial = 0;
};
std::mutex windowsLock;
std::unordered_map<uint32_t, windowentry> windows;
uint32_t nextWindowHandle = 1;

void linkWindow(uint32_t handle, const remotetaskinst& task)
{
    std::lock_guard<std::mutex> hold(windowsLock);
    auto it = windows.find(handle);
    if (it != windows.end()) {
        it->second.taskId = task.taskId;
        it->second.taskSerial = task.serial;
    }
}

void disconnect(srvrequest& request, requestlist& rows, bool reconnect)
{
    remotetaskinst* task = namedTask(rows);
    if (!task) {
        if (!reconnect)
            sendErrorNumber(request, RTtextNoTask);
        return;
    }
    task->inRequest = 1;
    if (!reconnect) {
        RTsend(request, SRVmessRDisconnect, nullptr, 0);
        closeTask(task);
        return;
    }
    task->inRequest = 0;
    if (task->closePending)
        closeTask(task);
}

void connect(srvrequest& request, requestlist& rows, bool reconnect)
{
    remotetaskinst* old = nullptr;
    if (reconnect) {
        old = namedTask(rows);
        disconnect(request, rows, true);
        if (old && !INSTisValid(old, old->serial))
            old = nullptr;
    }
    std::string libraryName, className, windowHandle;
    std::unique_ptr<qlist> parameters = parameterList(rows, libraryName, className, windowHandle);
    int32_t optionRow = rows.find(RTrowClientOption);
    remotetaskinst* task = old;
    if (!task) {
        CLASSREF cls{};
        if (!findRemoteClass(libraryName, className, cls)) {
            sendErrorNumber(request, RTtextNoClass);
            return;
        }
        fldvalbuf list;
        list.setList(parameters.release(), true, true);
        task = newTask(request, cls, list);
        if (!task) {
            sendPendingError(request, RTtextNoClass);
            return;
        }
    }
    task->clientFlag = optionRow && rows.integer(optionRow, 2) == 1 ? 1 : 0;
    if (!windowHandle.empty() && RTwindowFind(request, windowHandle))
        linkWindow(uint32_t(std::stoul(windowHandle)), *task);
    int32_t taskRow = rows.find(RTrowTask);
    int32_t clientVersion = taskRow ? rows.integer(taskRow, RTcolClientVersion) : 0;
    sendConnectReply(request, *task, reconnect ? SRVmessRReConnect : SRVmessRConnect, clientVersion);
    if (INSTisValid(task, task->serial)) {
        task->busy = 0;
        task->lastRequestTicks = TIMEticks();
    }
}

// An HTML request (see htmlrequest.h): a new task of the named class, or an event to the task
// whose session token the query gives, with the query's pairs as its parameter list.
void htmlRequest(srvrequest& request)
{
    const uint8_t* query = request.payload;
    size_t length = request.payloadLength;
    std::unique_ptr<qlist> uploads;
    if (int error = query ? RTreadUpload(query, length, uploads) : 0) {
        sendErrorNumber(request, error);
        return;
    }
    // The files are the reader's own: deleted however the request ends.
    struct cleanup {
        qlist* list;
        ~cleanup() { RTdeleteUploadFiles(list); }
    } removeFiles{uploads.get()};

    auto parameters = std::make_unique<qlist>();
    RTqueryinfo info;
    if (int error = RTbuildParameters(RTsplitQuery(query, query ? length : 0), *parameters, info)) {
        sendErrorNumber(request, error);
        return;
    }
    if (uploads) {
        fftdesc listType{fftList, 0, 0};
        str255 name;
        RESloadString(RTtextUploadName, name);
        int column = 0;
        if (parameters->defineColumn(column, nullptr, &listType, nullptr, &name, true) == 0) {
            fldvalbuf v;
            v.setList(uploads.get(), false, false);
            parameters->putColVal(1, column, v);
        }
    }
    fldvalbuf list, reply;
    qlist* held = parameters.release();
    list.setList(held, true, true);
    remotetaskinst* task = nullptr;
    if (!info.hasConnectionId) {
        CLASSREF cls{};
        if (!findRemoteClass(info.library, info.className, cls)) {
            sendErrorNumber(request, RTtextNoClass);
            return;
        }
        task = newTask(request, cls, list, &reply);
        if (!task) {
            sendPendingError(request, RTtextNoClass);
            return;
        }
    } else {
        task = TASKfindByConnectionId(shortTextOf(info.connectionId));
        if (!task) {
            sendErrorNumber(request, RTtextNoTask);
            return;
        }
        uint32_t serial = task->serial;
        task->busy = 1;
        task->inRequest = 1;
        str255 text;
        bool handled = TASKsendEvent2(task, list, reply, text);
        if (!INSTisValid(task, serial)) {
            sendPendingError(request, RTtextNoTask);
            return;
        }
        task->inRequest = 0;
        if (!handled) {
            task->busy = 0;
            sendErrorText(request, plain(text));
            return;
        }
    }
    uint32_t serial = task->serial;
    std::string answer;
    if (info.returnColumn) {
        qlist* changed = list.getList(false, true, false);
        answer = RTreturnValuesReply(changed ? *changed : *held, info, plain(task->connectionId()));
    } else {
        const unsigned char* data = nullptr;
        int32_t n = 0;
        reply.getCharData(STRtagOs, data, n);
        if (n > 0)
            answer.assign(reinterpret_cast<const char*>(data), size_t(n));
    }
    RTsend(request, SRVmessRHTML, answer.data(), answer.size());
    if (INSTisValid(task, serial)) {
        task->busy = 0;
        task->lastRequestTicks = TIMEticks();
        closeTask(task);
    }
}

void loadStatistics(srvrequest& request)
{
    uint32_t count = 0, milliseconds = 0;
    SRVtakeStatistics(count, milliseconds);
    unsigned char bytes[16];
    BYTEputLongBE(count, bytes);
    BYTEputLongBE(milliseconds, bytes + 4);
    BYTEputLongBE(uint32_t(TASKregisteredCount()), bytes + 8);
    // No overall limit on connected tasks exists (only each class's own): 0 says so.
    BYTEputLongBE(0, bytes + 12);
    RTsend(request, SRVmessRRequestLoadStats, bytes, sizeof bytes);
}

}  // namespace

uint32_t RTwindowRegister(void* window)
{
    if (!window)
        return 0;
    std::lock_guard<std::mutex> hold(windowsLock);
    uint32_t handle = nextWindowHandle++;
    if (handle == 0)
        handle = nextWindowHandle++;
    windows[handle] = windowentry{window, -1, 0};
    return handle;
}

void RTwindowUnregister(uint32_t handle)
{
    std::lock_guard<std::mutex> hold(windowsLock);
    windows.erase(handle);
}

void* RTwindowFind(const srvrequest& request, const std::string& handleText)
{
    if (!request.replySink || handleText.empty() || handleText.size() > 10)
        return nullptr;
    uint64_t handle = 0;
    for (char c : handleText) {
        if (c < '0' || c > '9')
            return nullptr;
        handle = handle * 10 + uint64_t(c - '0');
    }
    std::lock_guard<std::mutex> hold(windowsLock);
    auto it = handle > UINT32_MAX ? windows.end() : windows.find(uint32_t(handle));
    return it == windows.end() ? nullptr : it->second.window;
}

void* RTtaskWindow(int32_t taskId, uint32_t serial)
{
    std::lock_guard<std::mutex> hold(windowsLock);
    for (const auto& [handle, entry] : windows)
        if (entry.taskId == taskId && entry.taskSerial == serial && taskId >= 0)
            return entry.window;
    return nullptr;
}

int32_t RTwindowTask(uint32_t handle, uint32_t* serial)
{
    std::lock_guard<std::mutex> hold(windowsLock);
    auto it = windows.find(handle);
    if (it == windows.end())
        return -1;
    if (serial)
        *serial = it->second.taskSerial;
    return it->second.taskId;
}

void RTsetProtocolTrace(bool on) { traceOn = on; }
bool RTprotocolTrace() { return traceOn; }

void RTtrace(int type, size_t length)
{
    if (!traceOn || type < 1 || type > 26)
        return;
    str255 first, second, part;
    RESloadString(RTtextTraceFirst + (type - 1) / 2, first);
    if (type % 2 == 0) {
        RESloadString(RTtextTraceReply, part);
        first.concat(part);
    }
    RESloadString(type % 2 ? RTtextTraceRequestLength : RTtextTraceReplyLength, second);
    std::string t = plain(second), n = std::to_string(length);
    size_t at = t.find('$');
    if (at != std::string::npos)
        t.replace(at, 1, n);
    second.set(t.data(), int(std::min<size_t>(t.size(), 255)), STRtagNeutral);
    SVCtell(SVCdebuggerServices().addTraceLine, first, second, false, false);
}

void RTsend(srvrequest& request, uint16_t type, const void* bytes, size_t length)
{
    // A request the pool runs keeps its reply; the UI thread sends it (and traces it then).
    if (!request.replySink && POOLisRunning() && POOLsetReply(request, type, bytes, length))
        return;
    RTtrace(type, length);
    SRVsendReply(request, type, static_cast<const uint8_t*>(bytes), length);
}

void RTdispatch(srvrequest& request)
{
    RTtrace(request.type, request.payloadLength);
    uint16_t type = request.type;
    requestlist rows;
    if (type != SRVmessHTML && type != SRVmessRequestLoadStats && type != SRVmessWebServicePost) {
        int error = 0;
        if (!rows.read(request, error)) {
            str255 errorText, text;
            ERRgetText(error, nullptr, errorText);
            RESloadString(RTtextListFailed, text);
            std::string t = plain(text);
            size_t at = t.find('$');
            if (at != std::string::npos)
                t.replace(at, 1, plain(errorText));
            sendErrorText(request, t);
            return;
        }
    }
    TASKclearErrorFlag();
    switch (type) {
    case SRVmessConnect: connect(request, rows, false); break;
    case SRVmessReConnect: connect(request, rows, true); break;
    case SRVmessDisconnect: disconnect(request, rows, false); break;
    case SRVmessRequestLoadStats: loadStatistics(request); break;
    case SRVmessHTML: htmlRequest(request); break;
    case SRVmessWebServicePost: SRVwebServicePost(request); break;
    // Nothing handles the closing of a subform; the client still gets its one reply.
    case SRVmessCloseSubform: RTsend(request, SRVmessRCloseSubform, nullptr, 0); break;
    // Requests this server does not serve: an error reply rather than a connection left waiting.
    default: sendErrorNumber(request, TASKtextNotHandled); break;
    }
}

int RTwebRequestCommand(qcmdevent& command)
{
    auto* request = static_cast<srvrequest*>(command.data);
    if (request && SRVrequestIsLive(request, uint32_t(command.value)))
        RTdispatch(*request);
    return 0;
}

void RTtimeouts()
{
    qlockGuard lock;
    uint32_t now = TIMEticks();
    auto elapsed = [now](uint32_t since) { return now > since ? now - since : since - now; };
    std::vector<std::pair<int32_t, remotetaskinst*>> late;
    int32_t cursor = -1;
    while (remotetaskinst* t = TASKnextRegistered(cursor)) {
        if (t->busy)
            continue;
        if ((t->idleTime && elapsed(t->lastRequestTicks) > t->idleTime) ||
            (t->lifeTime && elapsed(t->createdTicks) > t->lifeTime))
            late.emplace_back(t->taskId, t);
    }
    // Unregistered now (no request finds them again), closed when the baton is next handed out.
    for (auto& [id, task] : late) {
        TASKunregister(id, task->serial);
        task->taskId = -1;
        CTXaddTaskToClose(static_cast<appinst*>(task), task->serial);
    }
}
