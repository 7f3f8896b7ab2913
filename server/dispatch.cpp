// The remote task protocol: see dispatch.h.
#include "server/dispatch.h"

#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/services.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/command.h"
#include "core/errors.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "exec/context.h"
#include "exec/heldvalue.h"
#include "exec/tasks.h"
#include "os/clock.h"
#include "os/socket.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/errnums.h"
#include "server/formrequests.h"
#include "server/htmlrequest.h"
#include "server/remoteform.h"
#include "server/rtrequest.h"
#include "server/websvc.h"
#include "server/pool.h"
#include "server/server.h"
#include "server/workers.h"
#include "values/fldval.h"

namespace {

bool traceOn = false;

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// An error text for a reply, which carries text in the OS set: a method's error is in the
// program's own set until then.
std::string osPlain(const strxxx& s)
{
    str255 t;
    t = s;
    t.convertCharset(STRtagOs);
    return plain(t);
}

str80 shortTextOf(const std::string& s)
{
    str80 t;
    t.set(s.data(), int(std::min<size_t>(s.size(), 80)), STRtagNeutral);
    return t;
}

}  // namespace

void RTsendErrorText(srvrequest& request, const std::string& text)
{
    // A page request's error reads as a status reply, so that a browser shows it as a page.
    std::string reply = request.type == SRVmessHTML ? "503 " + text : text;
    RTsend(request, SRVmessError, reply.data(), reply.size());
}

void RTsendErrorNumber(srvrequest& request, int number, const std::string& detail)
{
    str255 t;
    RESloadString(number, t);
    std::string text = plain(t);
    if (size_t at = text.find('$'); at != std::string::npos && !detail.empty())
        text.replace(at, 1, detail);
    RTsendErrorText(request, text);
}

void RTsendError(srvrequest& request, int fallback)
{
    str255 t;
    if (TASKerrorText(t) && !t.isEmpty())
        RTsendErrorText(request, osPlain(t));
    else
        RTsendErrorNumber(request, fallback);
}

namespace {

// Compares without stopping at the first difference, so that the time taken tells nothing.
bool sameToken(const std::string& given, const str80& token)
{
    std::string expected = plain(token);
    unsigned difference = given.size() == expected.size() ? 0u : 1u;
    for (size_t i = 0; i < expected.size(); ++i)
        difference |= unsigned(uint8_t(expected[i]) ^ uint8_t(i < given.size() ? given[i] : 0));
    return difference == 0 && !expected.empty();
}

}  // namespace

int RTopenForm(remotetaskinst& task, qlist* reply, fldval* parameters, const CLASSREF& cls, forminst*& form,
               forminst* parent, int parentField)
{
    form = nullptr;
    int made = FORMcreate(cls, task, parameters, reply, form, parent, parentField);
    if (made == FORMtextTableFull)
        return FORMtextTableFull;
    return made || !form ? int(RTtextFormFailed) : 0;
}

remotetaskinst* RTnamedTask(RTrows& rows)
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

namespace {

// The reply of a connect: rows of kinds 1 to 7 (the task, the form the connect opened, the
// controls), then what the form has pending.
// versionText: the client's version text of its row 27; null when it sent none.
void sendConnectReply(srvrequest& request, remotetaskinst& task, forminst* form, uint16_t type, int32_t clientVersion,
                      const std::string* versionText)
{
    auto reply = FORMnewReplyList();
    RTformLeadRows(*reply, task, form, clientVersion, true);
    if (form && FORMisLive(form, form->serial)) {
        form->reply->current = reply.get();
        FORMpendingRows(*form);
        if (FORMisLive(form, form->serial))
            form->reply->current = nullptr;
    }
    if (versionText)
        RTversionRow(*reply, *versionText);
    RTsendList(request, type, *reply);
}

// Closes a task now, unless a request for it still runs (then at that request's end).
void closeTask(remotetaskinst* task)
{
    if (!task || !INSTisValid(task, 0))
        return;
    RTforgetTask(*task);
    task->inRequest = 0;
    task->close(true);
}

// A new remote task of the class, constructed with the parameter list: null with the error text
// set when it could not be made. The value its construction gives goes to reply when given;
// otherwise a value is a refusal and becomes the error text.
remotetaskinst* RTnewTask(srvrequest& request, const CLASSREF& cls, fldval& parameters, fldval* reply = nullptr)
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
    // A construction whose method fails still returns: its error text is caught on the way to
    // the report and becomes the request's error.
    str255 failure;
    qcontext* context = CTXcurrent();
    strxxx* outerSink = context ? context->errorSink : nullptr;
    if (context)
        context->errorSink = &failure;
    // A field-reference parameter of the construct refers to the parameter list itself (through
    // a value item that reaches it in place), so what the construct assigns to it, a return value
    // asked for or a typed parameter, comes back in the reply. A plain parameter gets a copy.
    // What the construct keeps of it (a line's reference in a task variable) reads a copy of the
    // list as the construct left it once the request is over.
    bool done = false;
    {
        EXECheldValue held(RECREF{}, &parameters);
        INSTconstructRefs byReference(&parameters, 1, &held.reference());
        done = task->construct(task->variables, &parameters, 1, &result, false);
    }
    if (context)
        context->errorSink = outerSink;
    if (!INSTisValid(task, serial))
        return nullptr;
    task->inRequest = 0;
    if (!done || !failure.isEmpty()) {
        if (!failure.isEmpty())
            TASKsetErrorText(failure);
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
std::unique_ptr<qlist> parameterList(RTrows& rows, std::string& library, std::string& className,
                                     std::string& windowHandle, std::string& platform)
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
        else if (name == "ZarvoPlatform")
            platform = value;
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

}  // namespace

bool RTfindClass(const std::string& libraryName, const std::string& className, int kind, CLASSREF& out)
{
    if (!plainName(libraryName) || !plainName(className))
        return false;
    str255 name;
    name.set(libraryName.data(), int(std::min<size_t>(libraryName.size(), 255)), STRtagNeutral);
    libfile* library = APPlibFindByName(name, false, nullptr);
    int32_t number = 0;
    int found = 0;
    name.set(className.data(), int(std::min<size_t>(className.size(), 255)), STRtagNeutral);
    if (!library || !library->findClassByName(name, number, found, true, true) || found != kind)
        return false;
    out = CLASSREF{static_cast<tqappfile*>(library), number};
    return true;
}

void RTsendList(srvrequest& request, uint16_t type, qlist& list)
{
    int32_t size = list.packedSize(false);
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        ERRoutOfMemory("REMOTE", __LINE__);
    }
    list.packInto(bytes.data(), false);
    RTsend(request, type, bytes.data(), bytes.size());
}

namespace {

// The remote task class a request names: the class itself, or the task class of a remote form
// class, whose class then goes to form (when asked for).
bool remoteTaskClass(const std::string& libraryName, const std::string& className, CLASSREF& cls, CLASSREF* form)
{
    if (RTfindClass(libraryName, className, INSTkindRemoteTask, cls))
        return true;
    CLASSREF formClass{};
    libfile* owner = nullptr;
    int32_t taskClass = 0;
    if (!RTfindClass(libraryName, className, INSTkindRemoteForm, formClass) ||
        !formClass.library->getTaskClass(formClass.number, owner, taskClass) || !owner ||
        static_cast<tqappfile*>(owner)->getClassKind(taskClass) != INSTkindRemoteTask)
        return false;
    cls = CLASSREF{static_cast<tqappfile*>(owner), taskClass};
    if (form)
        *form = formClass;
    return true;
}

// A new remote task of the class the library and class names give (a remote form class names its
// task class, which form then receives), constructed with the parameters: null, with the error
// reply sent, when there is no such class or the task could not be made.
remotetaskinst* RTcreateTask(srvrequest& request, const std::string& libraryName, const std::string& className,
                             fldval& parameters, fldval* reply, CLASSREF* form)
{
    CLASSREF cls{};
    if (!remoteTaskClass(libraryName, className, cls, form)) {
        RTsendErrorNumber(request, RTtextNoClass);
        return nullptr;
    }
    remotetaskinst* task = RTnewTask(request, cls, parameters, reply);
    if (!task)
        RTsendError(request, RTtextNoClass);
    return task;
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

void RTdisconnect(srvrequest& request, RTrows& rows, bool reconnect)
{
    remotetaskinst* task = RTnamedTask(rows);
    if (!task) {
        if (!reconnect)
            RTsendErrorNumber(request, RTtextNoTask);
        return;
    }
    task->inRequest = 1;
    uint32_t serial = task->serial;
    // The client's last changes, then its forms close.
    for (int32_t r = 1; r <= rows.rows(); ++r) {
        int32_t kind = rows.kind(r);
        if (kind == FORMrowVariable || kind == 19 || kind == 32 || kind == 33)
            RTapplyVariableRow(*task, rows, r);
    }
    if (!INSTisValid(task, serial))
        return;
    if (!reconnect) {
        RTsend(request, SRVmessRDisconnect, nullptr, 0);
        FORMcloseAll(*task);
        closeTask(task);
        return;
    }
    FORMcloseAll(*task);
    if (!INSTisValid(task, serial))
        return;
    task->inRequest = 0;
    if (task->closePending)
        closeTask(task);
}

void RTconnect(srvrequest& request, RTrows& rows, bool reconnect)
{
    remotetaskinst* old = nullptr;
    if (reconnect) {
        old = RTnamedTask(rows);
        RTdisconnect(request, rows, true);
        if (old && !INSTisValid(old, 0))
            old = nullptr;
    }
    std::string libraryName, className, windowHandle, platform;
    std::unique_ptr<qlist> parameters = parameterList(rows, libraryName, className, windowHandle, platform);
    int32_t optionRow = rows.find(RTrowClientOption);
    remotetaskinst* task = old;
    // A remote form class names its task class; the form opens once the task is made.
    CLASSREF formClass{};
    bool withForm = false;
    if (task) {
        // The kept task opens the form the reconnect names afresh (its old forms closed); a class
        // its library no longer has, or one of another task class, keeps no task.
        CLASSREF cls{};
        if (remoteTaskClass(libraryName, className, cls, &formClass) && CLASSREF::exists(task->cls) &&
            cls.library == task->cls.library && cls.number == task->cls.number)
            withForm = formClass.library != nullptr;
        else {
            TASKrelease(task, task->serial);
            task = nullptr;
        }
    }
    if (!task) {
        auto* copy = new qlist();
        if (copy->copyFrom(*parameters) != 0)
            ERRoutOfMemory("REMOTE", __LINE__);
        fldvalbuf list;
        list.setList(copy, true, true);
        task = RTcreateTask(request, libraryName, className, list, nullptr, &formClass);
        if (!task)
            return;
        withForm = formClass.library != nullptr;
    }
    uint32_t serial = task->serial;
    task->clientFlag = optionRow && rows.integer(optionRow, 2) == 1 ? 1 : 0;
    RTsetClientPlatform(*task, platform.empty() ? 0 : platform.front(), !platform.empty() && platform.back() == 'U');
    if (!windowHandle.empty() && RTwindowFind(request, windowHandle))
        linkWindow(uint32_t(std::stoul(windowHandle)), *task);
    int32_t taskRow = rows.find(RTrowTask);
    int32_t clientVersion = taskRow ? rows.integer(taskRow, RTcolClientVersion) : 0;
    RTsetDebugFlag(*task, taskRow && rows.integer(taskRow, RTcolDebug) != 0);
    forminst* form = nullptr;
    if (withForm) {
        auto reply = FORMnewReplyList();
        fldvalbuf list;
        list.setList(parameters.release(), true, true);
        int made = RTopenForm(*task, reply.get(), &list, formClass, form);
        if (!INSTisValid(task, serial)) {
            RTsendError(request, RTtextNoTask);
            return;
        }
        if (made) {
            RTsendError(request, made);
            closeTask(task);
            return;
        }
        FORMsetCurrent(*task, form);
    }
    int32_t versionRow = rows.find(RTrowVersion);
    std::string versionText = versionRow ? rows.text(versionRow, 2) : std::string();
    sendConnectReply(request, *task, form, reconnect ? SRVmessRReConnect : SRVmessRConnect, clientVersion,
                     versionRow ? &versionText : nullptr);
    if (INSTisValid(task, serial)) {
        task->busy = 0;
        task->lastRequestTicks = TIMEticks();
    }
}

// An HTML request (see htmlrequest.h): a new task of the named class, or an event to the task
// whose session token the query gives, with the query's pairs as its parameter list.
void RThtmlRequest(srvrequest& request)
{
    const uint8_t* query = request.payload;
    size_t length = request.payloadLength;
    std::unique_ptr<qlist> uploads;
    std::string refused;
    if (int error = query ? RTreadUpload(query, length, uploads, {}, &refused) : 0) {
        RTsendErrorNumber(request, error, refused);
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
        RTsendErrorNumber(request, error, info.refused);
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
        task = RTcreateTask(request, info.library, info.className, list, &reply, nullptr);
        if (!task)
            return;
    } else {
        {
            // A task that serves another request now is not found: two requests in one task
            // at once would each end it while the other still runs in it.
            qlockGuard lock;
            task = TASKfindByConnectionId(shortTextOf(info.connectionId));
            if (task && task->busy)
                task = nullptr;
            if (task)
                task->busy = 1;
        }
        if (!task) {
            RTsendErrorNumber(request, RTtextNoTask);
            return;
        }
        uint32_t serial = task->serial;
        task->inRequest = 1;
        str255 text;
        bool handled = TASKsendEvent2(task, list, reply, text);
        if (!INSTisValid(task, serial)) {
            RTsendError(request, RTtextNoTask);
            return;
        }
        task->inRequest = 0;
        if (!handled) {
            task->busy = 0;
            RTsendErrorText(request, osPlain(text));
            return;
        }
    }
    uint32_t serial = task->serial;
    std::string answer;
    if (info.returnColumn) {
        // The task may have replaced the list (the one first made is then gone): a value that is
        // no list answers as an empty one.
        qlist* changed = list.getList(false, true, false);
        qlist none;
        answer = RTreturnValuesReply(changed ? *changed : none, info, plain(task->connectionId()));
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
        // Asked, not forced: a task that answers no to closing stays for later requests.
        task->inRequest = 0;
        RTforgetTask(*task);
        task->requestClose(true, true);
    }
}

void RTloadStats(srvrequest& request)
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

void RTsetErrorText(int number)
{
    str255 errorText, text;
    ERRgetText(number, nullptr, errorText);
    RESloadString(RTtextListFailed, text);
    std::string t = plain(text);
    size_t at = t.find('$');
    if (at != std::string::npos)
        t.replace(at, 1, osPlain(errorText));
    str255 out;
    out.set(t.data(), int(std::min<size_t>(t.size(), 255)), STRtagOs);
    TASKsetErrorText(out);
}

void RTdispatch(srvrequest& request)
{
    RTtrace(request.type, request.payloadLength);
    uint16_t type = request.type;
    RTrows rows;
    if (type != SRVmessHTML && type != SRVmessRequestLoadStats && type != SRVmessWebServicePost) {
        int error = 0;
        if (!rows.read(request, error)) {
            RTsetErrorText(error);
            RTsendError(request, RTtextListFailed);
            return;
        }
    }
    TASKclearErrorFlag();
    switch (type) {
    case SRVmessConnect: RTconnect(request, rows, false); break;
    case SRVmessReConnect: RTconnect(request, rows, true); break;
    case SRVmessDisconnect: RTdisconnect(request, rows, false); break;
    case SRVmessRequestLoadStats: RTloadStats(request); break;
    case SRVmessHTML: RThtmlRequest(request); break;
    case SRVmessEvent:
    case SRVmessMethod:
    case SRVmessMethodError: RTeventRequest(request, rows); break;
    case SRVmessOpenAnotherForm: RTopenFormRequest(request, rows, false); break;
    case SRVmessOpenSubform: RTopenFormRequest(request, rows, true); break;
    case SRVmessDownloadControl: RTdownloadControl(request, rows); break;
    case SRVmessDebug: RTdebugRequest(request, rows); break;
    case SRVmessWebServicePost: SRVwebServicePost(request); break;
    // Nothing handles the closing of a subform; the client still gets its one reply.
    case SRVmessCloseSubform: RTsend(request, SRVmessRCloseSubform, nullptr, 0); break;
    // Requests this server does not serve: an error reply rather than a connection left waiting.
    default: RTsendErrorNumber(request, TASKtextNotHandled); break;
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

void RTtakeFrame(const CALCframe& frame)
{
    if (!frame.reply)
        return;
    srvrequest request;
    request.type = uint16_t(frame.messageType);
    request.payload = frame.payloadLength > 0 ? frame.payload : nullptr;
    request.payloadLength = frame.payloadLength > 0 ? uint32_t(frame.payloadLength) : 0;
    // The frame's address field has the first octet in its least significant byte.
    uint32_t a = uint32_t(frame.value);
    request.clientAddress = (a & 0xFF) << 24 | (a >> 8 & 0xFF) << 16 | (a >> 16 & 0xFF) << 8 | a >> 24;
    request.queuedAt = os::tickCount();
    request.replySink = frame.reply;
    RTdispatch(request);
}
