// Web-service interfaces: the list of a library, building its interfaces from the remote task
// classes, error rows, the hook, and the rebuilds that changes elsewhere call for. See
// webservices.h; the parameter lists and types are in webservicetypes.cpp, what is handed out in
// webservicelists.cpp.
#include "library/webservices.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "core/locale.h"
#include "core/registry.h"
#include "core/texts.h"
#include "library/errnums.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/webservicework.h"
#include "values/fldval.h"

namespace {

// Live interfaces by serial: the validity test finds a serial here before it looks at the record.
std::mutex liveLock;
std::map<uint32_t, const webservice*>& live()
{
    static auto* m = new std::map<uint32_t, const webservice*>;
    return *m;
}
std::atomic<uint32_t> nextSerial{1};

// Reading a class while building may store it (a format set up on first use): that store does
// not start another build.
int building = 0;
struct buildGuard {
    buildGuard() { ++building; }
    ~buildGuard() { --building; }
};

webservice* newInterface(const std::string& name)
{
    auto* ws = new webservice;
    ws->name = name;
    ws->serial = nextSerial.fetch_add(1);
    std::lock_guard<std::mutex> hold(liveLock);
    live()[ws->serial] = ws;
    return ws;
}

void deleteInterface(webservice* ws)
{
    {
        std::lock_guard<std::mutex> hold(liveLock);
        live().erase(ws->serial);
    }
    delete ws;
}

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    return WSinternal(a).compare(WSinternal(b), true) == 0;
}

bool identifierOnly(const std::string& s)
{
    if (s.empty())
        return false;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// Takes the interface out of the list and deletes it.
void unlink(WSlisthead& head, webservice* ws)
{
    for (webservice** at = &head.first; *at; at = &(*at)->next)
        if (*at == ws) {
            *at = ws->next;
            break;
        }
    deleteInterface(ws);
}

void tellHook(int kind, tqappfile* library, const std::string& text, fldval* result = nullptr)
{
    if (const auto& hook = LIBserviceTable().webServicesHook)
        hook(kind, library, WSinternal(text), result);
}

bool isEmpty(const webservice& ws) { return ws.operations.empty() && ws.errors.empty(); }

// The remote task classes of the library with their service names, in class-table order.
std::vector<std::pair<int32_t, std::string>> remoteTasks(tqappfile& library)
{
    std::vector<std::pair<int32_t, std::string>> out;
    int32_t number = 0;
    int kind = 0;
    while (library.nextClassByNumber(number, kind))
        if (kind == LIBkindRemoteTask)
            out.emplace_back(number, WSserviceName(library, number));
    return out;
}

// The class and its superclasses, nearest first (ten levels at most; a cycle ends the chain).
// False when one lies in another library.
bool classChain(tqappfile& library, int32_t number, std::vector<int32_t>& chain)
{
    chain.assign(1, number);
    for (int level = 0; level < 10; ++level) {
        libfile* owner = nullptr;
        int32_t superclass = 0;
        if (!library.getSuperclass(chain.back(), owner, superclass, nullptr))
            return true;
        if (owner != static_cast<libfile*>(&library))
            return false;
        if (std::find(chain.begin(), chain.end(), superclass) != chain.end())
            return true;
        chain.push_back(superclass);
    }
    return true;
}

// The first "$" of a message replaced by the text.
std::string inserted(std::string message, const std::string& text)
{
    if (size_t at = message.find('$'); at != std::string::npos)
        message.replace(at, 1, text);
    return message;
}

// The operations one class of the chain publishes, appended.
void addClassOperations(WSlisthead& head, webservice& ws, int32_t task, int32_t cls)
{
    tqappfile& library = *head.library;
    int error = 0;
    INSTFMT format(&library, cls, error);
    if (error)
        return;
    int32_t count = format.getMethodCount(0);
    for (int m = 0; m < count; ++m) {
        str255 methodName;
        format.getMethodName(0, m, methodName);
        std::string method = WSplain(methodName);
        int kind = format.getPublicationKind(0, m, false);
        // A name without "$" is never published, whatever its kind.
        if (method.size() < 2 || method[0] != '$' || kind == 0)
            continue;
        head.buildMethod = method;
        head.buildRow = m + 1;
        head.definingClass = cls;
        WSsource source{REGidOf(&library), m + 1};
        bool taken = false;
        for (const WSoperation& o : ws.operations)
            taken = taken || sameName(o.name, method);
        if (taken) {
            WSaddError(head, ws, WSerrNameTaken, inserted(WStext(WSerrNameTaken), method), source, {});
            continue;
        }
        WSoperation op;
        op.name = method;
        op.taskClass = task;
        op.kind = kind;
        op.definingClass = cls;
        format.setPosition(0, m);
        fldvalbuf description;
        format.getMethodDesc(description);
        str255 text;
        description.getChar(text);
        op.description = WSplain(text);
        if (WSbuildParameters(head, ws, format, op.parameters) && WScheckTypes(head, ws, op.parameters))
            ws.operations.push_back(std::move(op));
    }
}

// The errors of the interface before a rebuild, to tell whether they changed.
bool sameErrors(const std::vector<WSerror>& a, const std::vector<WSerror>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!WSsameError(a[i], b[i]))
            return false;
    return true;
}

// Builds the interface again from every remote task class of its name.
void rebuildInterface(WSlisthead& head, webservice& ws,
                      const std::vector<std::pair<int32_t, std::string>>& tasks, int32_t leaveOut)
{
    std::vector<WSerror> before = std::move(ws.errors);
    size_t operations = ws.operations.size();
    ws.errors.clear();
    ws.operations.clear();
    ws.types.clear();
    ws.dependencies.clear();
    ws.builtFrom.clear();
    ws.taskClasses.clear();
    for (const auto& [number, service] : tasks)
        if (number != leaveOut && !service.empty() && sameName(service, ws.name))
            WSbuildOperations(head, ws.name, number);
    ws.operationsChanged = true;
    ws.errorsChanged = ws.errorsChanged || !sameErrors(before, ws.errors);
    if (operations != ws.operations.size())
        ws.operationsChanged = true;
}

// Builds the interface of a name again; one left empty goes, and the hook hears of an interface
// that came or went.
void rebuildNamed(WSlisthead& head, const std::string& name,
                  const std::vector<std::pair<int32_t, std::string>>& tasks, int32_t leaveOut)
{
    bool existed = WSfindInterface(head, name) != nullptr;
    webservice* ws = WSgetInterface(head, name);
    if (!ws)
        return;
    rebuildInterface(head, *ws, tasks, leaveOut);
    if (isEmpty(*ws)) {
        unlink(head, ws);
        if (existed)
            tellHook(WShookDeleted, head.library, name);
    } else if (!existed) {
        tellHook(WShookAdded, head.library, name);
    }
}

}  // namespace

// ---- shared helpers (webservicework.h)

std::string WSplain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

str255 WSinternal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(std::min<size_t>(s.size(), 255)), STRtagInternal);
    return t;
}

std::string WStext(int number)
{
    str255 t;
    RESloadString(number, t);
    return WSplain(t);
}

std::string WSserviceName(tqappfile& library, int32_t number)
{
    str255 name;
    if (const auto& read = LIBserviceTable().remoteTaskServiceName)
        read(library, number, name);
    return WSplain(name);
}

bool WSsameError(const WSerror& a, const WSerror& b)
{
    return a.message == b.message && a.classNumber == b.classNumber && a.method == b.method &&
           a.parameter == b.parameter && a.line == b.line && a.extra == b.extra && a.library == b.library &&
           a.definingClass == b.definingClass;
}

// ---- the list

WSlisthead::~WSlisthead()
{
    while (webservice* ws = first) {
        first = ws->next;
        deleteInterface(ws);
    }
}

WSlisthead& WSlistOf(tqappfile& library)
{
    if (!library.webServices) {
        library.webServices = std::make_shared<WSlisthead>(&library);
        WSrefreshAll(*library.webServices);
    }
    return *library.webServices;
}

webservice* WSfindInterface(const WSlisthead& head, const std::string& name)
{
    for (webservice* ws = head.first; ws; ws = ws->next)
        if (sameName(ws->name, name))
            return ws;
    return nullptr;
}

webservice* WSgetInterface(WSlisthead& head, const std::string& name)
{
    if (name.empty() || name.size() > 255)
        return nullptr;
    if (webservice* ws = WSfindInterface(head, name))
        return ws;
    webservice* ws = newInterface(name);
    ws->next = head.first;
    head.first = ws;
    if (head.library)
        ws->path = WSdescriptionPath(*head.library, name);
    return ws;
}

bool WSisValid(const webservice* ws, uint32_t serial)
{
    std::lock_guard<std::mutex> hold(liveLock);
    auto it = live().find(serial);
    return ws && it != live().end() && it->second == ws;
}

std::string WSdescriptionPath(const tqappfile& library, const std::string& service)
{
    std::string internal = WSplain(library.internalName);
    if (!identifierOnly(internal) || !identifierOnly(service))
        return {};
    return WStext(WStextFolder) + "/" + internal + "/" + service + ".wsdl";
}

void WSaddError(WSlisthead& head, webservice& ws, int number, const std::string& message, const WSsource& source,
                const std::string& extra)
{
    WSerror e;
    e.number = number;
    e.message = message.empty() && number ? WStext(number) : message;
    e.classNumber = head.buildClass;
    e.method = head.buildMethod;
    e.parameter = head.buildParameter;
    e.line = source.line;
    e.extra = extra;
    e.library = source.library;
    e.definingClass = head.definingClass;
    for (const WSerror& row : ws.errors)
        if (WSsameError(row, e))
            return;
    e.row = ws.errors.empty() ? 1 : ws.errors.back().row + 1;
    ws.errors.push_back(std::move(e));
    ws.errorsChanged = true;
}

void WSbuildOperations(WSlisthead& head, const std::string& service, int32_t number)
{
    webservice* ws = WSgetInterface(head, service);
    if (!ws || !head.library)
        return;
    buildGuard guard;
    ws->needsRefresh[0] = ws->needsRefresh[1] = true;
    size_t count = ws->operations.size();
    if (std::find(ws->taskClasses.begin(), ws->taskClasses.end(), number) == ws->taskClasses.end())
        ws->taskClasses.push_back(number);
    head.buildClass = number;
    head.buildMethod.clear();
    head.buildParameter.clear();
    head.definingClass = number;
    std::vector<int32_t> chain;
    bool inLibrary = classChain(*head.library, number, chain);
    for (int32_t cls : chain)
        if (std::find(ws->builtFrom.begin(), ws->builtFrom.end(), cls) == ws->builtFrom.end())
            ws->builtFrom.push_back(cls);
    if (!inLibrary) {
        WSaddError(head, *ws, WSerrForeignSuperclass, {}, WSsource{REGidOf(head.library), 0}, {});
    } else {
        for (int32_t cls : chain)
            addClassOperations(head, *ws, number, cls);
    }
    WSpruneTypes(*ws);
    ws->secondSorted = false;
    head.buildClass = 0;
    head.buildMethod.clear();
    head.buildParameter.clear();
    head.definingClass = 0;
    if (ws->operations.size() != count)
        ws->operationsChanged = true;
}

void WSnotify(WSlisthead& head, bool all)
{
    // The hook's method may change the list (store a class, close a library): the names are
    // taken first and the list is not walked while it runs.
    std::vector<std::string> names;
    for (webservice* ws = head.first; ws; ws = ws->next)
        if (all || ws->errorsChanged || ws->needsRefresh[0] || ws->needsRefresh[1]) {
            names.push_back(ws->name);
            ws->errorsChanged = false;
        }
    tqappfile* library = head.library;
    for (const std::string& name : names)
        tellHook(WShookRefresh, library, name);
}

void WSrefreshAll(WSlisthead& head)
{
    while (webservice* ws = head.first) {
        head.first = ws->next;
        deleteInterface(ws);
    }
    if (!head.library)
        return;
    for (const auto& [number, service] : remoteTasks(*head.library))
        if (!service.empty())
            WSbuildOperations(head, service, number);
    for (webservice* ws = head.first; ws;) {
        webservice* next = ws->next;
        if (isEmpty(*ws))
            unlink(head, ws);
        ws = next;
    }
    WSnotify(head, false);
}

void WSrefreshClass(WSlisthead& head, int32_t number, bool rebuild)
{
    if (!head.library)
        return;
    auto tasks = remoteTasks(*head.library);
    // The interfaces the class went into, and those of the remote task classes that are the class
    // or derive from it now.
    std::vector<std::string> names;
    auto note = [&](const std::string& name) {
        for (const std::string& n : names)
            if (sameName(n, name))
                return;
        names.push_back(name);
    };
    for (webservice* ws = head.first; ws; ws = ws->next)
        if (std::find(ws->builtFrom.begin(), ws->builtFrom.end(), number) != ws->builtFrom.end())
            note(ws->name);
    for (const auto& [task, service] : tasks) {
        if (service.empty())
            continue;
        std::vector<int32_t> chain;
        classChain(*head.library, task, chain);
        if (std::find(chain.begin(), chain.end(), number) != chain.end())
            note(service);
    }
    for (const std::string& name : names)
        rebuildNamed(head, name, tasks, rebuild ? 0 : number);
    WSnotify(head, false);
}

void WSmoveTaskClass(WSlisthead& head, int32_t number, const std::string& oldName, const std::string& newName)
{
    if (!head.library)
        return;
    auto tasks = remoteTasks(*head.library);
    for (auto& [task, service] : tasks)
        if (task == number)
            service = newName;
    for (const std::string& name : {oldName, newName})
        if (!name.empty())
            rebuildNamed(head, name, tasks, 0);
    WSnotify(head, true);
}

// ---- changes elsewhere

namespace {

bool dependsOn(const webservice& ws, const std::string& qualified, const std::string& plainName, bool sameLibrary)
{
    for (const std::string& d : ws.dependencies)
        if (sameName(d, qualified) || (sameLibrary && sameName(d, plainName)))
            return true;
    return false;
}

void forEachOpenLibrary(const std::function<void(tqappfile&)>& each)
{
    std::vector<tqappfile*> libraries;
    for (libfile* l = nullptr; APPlibNext(l, false, nullptr);)
        if (auto* library = dynamic_cast<tqappfile*>(l))
            libraries.push_back(library);
    // A rebuild may tell the hook, whose method may open or close libraries: each is asked again.
    for (tqappfile* library : libraries)
        if (APPlibIsOpen(library))
            each(*library);
}

}  // namespace

void WSclassStored(tqappfile& library, int32_t number, int kind)
{
    if (building)
        return;
    if (kind == LIBkindRemoteTask) {
        // A list not made yet is built whole when first asked for.
        if (library.webServices)
            WSrefreshClass(*library.webServices, number, true);
        return;
    }
    if (kind != LIBkindSchema)
        return;
    str255 className;
    library.getClassName(number, className);
    std::string plainName = WSplain(className);
    std::string qualified = WSplain(library.internalName) + char(LOCchars.nameSeparator) + plainName;
    forEachOpenLibrary([&](tqappfile& other) {
        if (!other.webServices)
            return;
        // Kept while it is rebuilt, even if the hook's method closes the library.
        std::shared_ptr<WSlisthead> keep = other.webServices;
        WSlisthead& head = *keep;
        bool match = false;
        for (webservice* ws = head.first; ws && !match; ws = ws->next)
            match = dependsOn(*ws, qualified, plainName, &other == &library);
        if (match) {
            WSrefreshAll(head);
            return;
        }
        // The interfaces that use the schema as a type are built again.
        std::string libraryName = WSplain(library.internalName);
        std::vector<int32_t> users;
        for (webservice* ws = head.first; ws; ws = ws->next)
            for (const WStype& t : ws->types)
                if (t.number == number &&
                    (&other == &library ? t.library.empty() : sameName(t.library, libraryName))) {
                    ws->needsRefresh[0] = ws->needsRefresh[1] = true;
                    users.insert(users.end(), ws->taskClasses.begin(), ws->taskClasses.end());
                }
        std::sort(users.begin(), users.end());
        users.erase(std::unique(users.begin(), users.end()), users.end());
        for (int32_t task : users)
            if (APPlibIsOpen(&other))
                WSrefreshClass(head, task, true);
    });
}

void WSlibraryOpened(tqappfile& library)
{
    std::string name = WSplain(library.internalName);
    tellHook(WShookOpened, &library, name);
    library.webServices.reset();
    WSlistOf(library);
    std::string prefix = name + char(LOCchars.nameSeparator);
    forEachOpenLibrary([&](tqappfile& other) {
        if (&other == &library || !other.webServices)
            return;
        bool match = false;
        for (webservice* ws = other.webServices->first; ws && !match; ws = ws->next)
            for (const std::string& d : ws->dependencies)
                match = match || (d.size() > prefix.size() && sameName(d.substr(0, prefix.size()), prefix));
        if (match)
            WSrefreshAll(*other.webServices);
    });
}

void WSlibraryClosed(tqappfile& library)
{
    std::string name = WSplain(library.internalName);
    tellHook(WShookClosed, &library, name);
    forEachOpenLibrary([&](tqappfile& other) {
        if (&other == &library || !other.webServices)
            return;
        bool match = false;
        for (webservice* ws = other.webServices->first; ws && !match; ws = ws->next)
            for (const WStype& t : ws->types)
                match = match || sameName(t.library, name);
        if (match)
            WSrefreshAll(*other.webServices);
    });
    library.webServices.reset();
}

void WSrecomputePaths()
{
    forEachOpenLibrary([](tqappfile& library) {
        if (library.webServices)
            for (webservice* ws = library.webServices->first; ws; ws = ws->next)
                ws->path = WSdescriptionPath(library, ws->name);
    });
}

void WSflagAllForRefresh()
{
    forEachOpenLibrary([](tqappfile& library) {
        if (library.webServices)
            for (webservice* ws = library.webServices->first; ws; ws = ws->next)
                ws->needsRefresh[0] = ws->needsRefresh[1] = true;
    });
}

void WStellHook(int kind, tqappfile* library, const std::string& text, fldval* result, bool& answered)
{
    answered = false;
    if (const auto& hook = LIBserviceTable().webServicesHook)
        answered = hook(kind, library, WSinternal(text), result);
}
