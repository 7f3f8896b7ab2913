// Loading and calling external routines.
//
// A routine's library is loaded when it is needed and its export found by name, else by ordinal
// (the export "zv_ordinal_<n>"). The entries of one library share one load, kept on the group
// head with a count: an open (call code 0) keeps a load until the close (2) unloads the library,
// and a call (1) of a routine that is not an event handler loads and releases around itself.
// Every load failure is logged, never shown. 16-bit libraries would need a bridge, which this
// platform does not have: they are refused.
//
// Every call is recorded on the calling thread's stack of calls (at most 50), which the host
// services read while the routine runs.
#include <cctype>
#include <memory>
#include <vector>

#include "core/texts.h"
#include "external/compstore.h"
#include "external/extcode.h"
#include "external/extnums.h"
#include "os/dynlib.h"
#include "os/pathmap.h"
#include "platform/shell.h"
#include "platform/xwnd.h"
#include "server/tracelog.h"

namespace {

constexpr int maxStack = 50;

thread_local std::vector<std::unique_ptr<extcallrec>> callStack;

// Stands for the program's instance handle in every call.
char programInstance;

std::string& folderOverride()
{
    static std::string folder;
    return folder;
}

std::string textOf(int id)
{
    str255 t;
    RESloadString(id, t);
    t.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string fill(std::string text, std::initializer_list<std::string> parts)
{
    size_t at = 0;
    for (const std::string& p : parts) {
        size_t mark = text.find('$', at);
        if (mark == std::string::npos)
            break;
        text.replace(mark, 1, p);
        at = mark + p.size();
    }
    return text;
}

bool holdsExtension(const std::string& file)
{
    std::string u = file;
    for (char& c : u)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return u.find(".SO") != std::string::npos;
}

extroutine& owner(extroutine& e) { return e.groupHead ? *e.groupHead : e; }

// Libraries closed while a routine still runs: a routine may have a method run for it that
// closes its own library, and its code must stay mapped until it has returned. They are freed
// once no routine runs.
std::vector<os::Library*>& closedWhileRunning()
{
    static std::vector<os::Library*> modules;
    return modules;
}

void freeModule(os::Library* module)
{
    if (EXTCODEhost().nesting > 0)
        closedWhileRunning().push_back(module);
    else
        os::freeLibrary(module);
}

void freeClosedModules()
{
    std::vector<os::Library*> modules;
    modules.swap(closedWhileRunning());
    for (os::Library* m : modules)
        os::freeLibrary(m);
}

// The owner's load given to every entry of its group.
void shareLoad(extroutine& head)
{
    for (extroutine* g = EXTCODEhost().first; g; g = g->next)
        if (g != &head && g->groupHead == &head) {
            g->module = head.module;
            g->loaded = head.loaded;
            g->entryPoint = head.entryPoint;
            g->flags = head.flags;
        }
}

void clearLoad(extroutine& head)
{
    head.module = nullptr;
    head.loaded = false;
    head.entryPoint = nullptr;
    head.loadCount = 0;
    shareLoad(head);
}

// Loads the entry's library again (or the first time) and counts the load.
int makeReady(extroutine& e, bool appendExtension)
{
    extroutine& head = owner(e);
    if (head.module && head.entryPoint) {
        ++head.loadCount;
        head.loaded = true;
        shareLoad(head);
        e.entryPoint = head.entryPoint;
        return 0;
    }
    os::Library* module = nullptr;
    void* entry = nullptr;
    int16_t flags = e.flags;
    if (EXTCODEloadLibrary(module, e.libraryFile, e.exportName, e.ordinal, entry, flags, appendExtension) != 0)
        return 1;
    head.module = module;
    head.entryPoint = entry;
    head.flags = flags;
    head.loaded = true;
    head.loadCount = 1;
    shareLoad(head);
    e.entryPoint = entry;
    e.flags = flags;
    return 0;
}

intptr_t frameHandle() { return intptr_t(APPshell().frame); }

// The application's current top window, while it is live, not being closed and has its window;
// else 0.
intptr_t topHandle()
{
    xwnd* top = XWNDtopWindow();
    if (!top || !WNDisLiveTopWindow(top) || top->closed || top->destroyed)
        return 0;
    return intptr_t(top->window);
}

void traceCall(const extroutine& e, int16_t callCode)
{
    std::string line = "  MODE=" + std::to_string(callCode) + "  EXTNAME=" + e.exportName +
                       "  FUNCNAME=" + e.routineName + "  FILENAME=" + e.libraryFile;
    str255 text(int(line.size() > 255 ? 255 : line.size()), line.data(), STRtagOs);
    DBGaddTraceLine(&text, nullptr, false, false);
}

// Step 5 of a call: the routine run by its form. called tells whether it counts as called.
int16_t callByForm(extroutine& e, int16_t callCode, const EXTCODEmessage* message, bool& called)
{
    static const EXTCODEmessage none{};
    extcodehost& host = EXTCODEhost();
    called = true;
    const intptr_t frame = frameHandle(), top = topHandle(), instance = reinterpret_cast<intptr_t>(&programInstance);
    switch (e.form) {
    case EXTformField: return 0;
    case EXTformHandler:
    case EXTformHandler5: {
        if (callCode == EXTCODEopen && e.opened)
            return 0;
        auto proc = reinterpret_cast<EXTCODEhandlerProc>(e.entryPoint);
        int16_t r = proc(message ? message : &none, &host.resultWord, callCode, &e.wordInUse(), frame, top,
                         instance, EXTCODEcallback);
        if (callCode == EXTCODEopen)
            e.opened = true;
        if (callCode == EXTCODEclose) {
            e.opened = false;
            host.menuRefresh = false;
        }
        if (callCode == EXTCODEcall)
            called = r != 0;
        return r;
    }
    default: {
        if (e.form == EXTformObject && callCode != EXTCODEclose)
            e.wordInUse() = 0;
        auto proc = reinterpret_cast<EXTCODEroutineProc>(e.entryPoint);
        return proc(callCode, &e.wordInUse(), frame, top, instance, EXTCODEcallback);
    }
    }
}

}  // namespace

std::string EXTCODEfolder()
{
    if (!folderOverride().empty())
        return folderOverride();
    std::string program = EXTCOMPprogramFolder();
    if (program.empty())
        return std::string();
    std::string sub = textOf(EXTtextExternalFolder);
    return program + os::pathToSystem(sub.empty() ? std::string("external") : sub) + "/";
}

void EXTCODEsetFolder(const std::string& folder)
{
    folderOverride() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

void EXTCODEreleaseModule(os::Library* module) { os::freeLibrary(module); }

int EXTCODEloadLibrary(os::Library*& module, const std::string& fileIn, const std::string& exportName,
                       uint16_t ordinal, void*& entryPoint, int16_t& flags, bool appendExtension)
{
    module = nullptr;
    entryPoint = nullptr;
    std::string file = fileIn;
    if (appendExtension && !holdsExtension(file))
        file += ".so";
    if (flags == -1 || !(flags & 1)) {
        if (flags == -1)
            flags = 0;
        int error = 0;
        module = os::loadLibrary(file, error);
        if (!module) {
            std::string why = error == 2 || error == 3 ? "no such file" : os::libraryError();
            EXTCODEreportError(file, exportName, why, 0);
        }
    }
    if (!module) {
        // Only a bridge could load it, and there is none here.
        EXTCODEreportError(file, exportName, std::string(), 1);
        return 1;
    }
    entryPoint = exportName.empty() ? nullptr : os::findSymbol(module, exportName.c_str());
    if (!entryPoint && ordinal)
        entryPoint = os::findSymbol(module, (EXTCODE_ORDINAL_PREFIX + std::to_string(ordinal)).c_str());
    if (entryPoint)
        return 0;
    std::string name = exportName;
    if (ordinal)
        name += (exportName.empty() ? "" : "/") + std::to_string(ordinal);
    EXTCODEreportError(file, name, std::string(), 2);
    os::freeLibrary(module);
    module = nullptr;
    return 1;
}

int EXTCODEloadEntry(extroutine& entry) { return makeReady(entry, false); }

void EXTCODEreleaseOnce(extroutine& entry)
{
    extroutine& head = owner(entry);
    if (!head.module)
        return;
    if (--head.loadCount > 0)
        return;
    freeModule(head.module);
    clearLoad(head);
}

void EXTCODEunload(extroutine& entry)
{
    extroutine& head = owner(entry);
    if (!head.module)
        return;
    freeModule(head.module);
    clearLoad(head);
}

int EXTCODEinvoke(extroutine& e, int16_t callCode, const RECREF& ctx, const EXTCODEmessage* message)
{
    extcodehost& host = EXTCODEhost();
    ++host.nesting;
    bool ready = false, called = false;
    int16_t result = 0;
    const bool handler = e.form == EXTformHandler || e.form == EXTformHandler5;
    if (handler && e.loaded && e.module && e.entryPoint)
        ready = true;
    else
        ready = makeReady(e, true) == 0;
    // A full stack of calls would lose the caller's record: the call is refused instead.
    if (ready && !EXTCODEpush(&e, ctx)) {
        EXTCODEreportError(e.libraryFile, e.callName(), "external calls nested too deep", 0);
        if (!handler)
            EXTCODEreleaseOnce(e);
        ready = false;
    }
    if (ready) {
        if (EXTCOMPtraceOn() && !handler)
            traceCall(e, callCode);
        host.current = e.entryPoint;
        e.call.context.copy(ctx);
        if (handler && callCode != EXTCODEopen)
            e.call.eventWord = 0;
        callStack.back()->copyFrom(e.call);
        callStack.back()->routine = &e;
        result = callByForm(e, callCode, message, called);
        EXTCODEpop();
        if (host.reclose) {
            host.reclose = false;
            if (handler)
                EXTCODEinvoke(e, EXTCODEclose, ctx, nullptr);
            else
                EXTCODEcloseSelection(true, false);
        } else if (callCode == EXTCODEcall && !handler) {
            EXTCODEreleaseOnce(e);
        } else if (callCode == EXTCODEclose) {
            EXTCODEunload(e);
        } else if (callCode != EXTCODEopen && e.form == EXTformObject) {
            EXTCODEreleaseOnce(e);
        }
    }
    if (--host.nesting == 0)
        freeClosedModules();
    if (e.form == EXTformPlain || handler || e.form == EXTformField || e.form == EXTformUndecided)
        return ready && called ? 0 : 1;
    // A routine that could not be made ready fails, rather than passing for one that answered 0.
    return ready ? result : 1;
}

bool EXTCODEdispatchEvent(const EXTCODEmessage& message, const RECREF& ctx)
{
    bool any = false, handled = false;
    for (extroutine* e = EXTCODEhost().first; e; e = e->next) {
        if ((e->form != EXTformHandler && e->form != EXTformHandler5) || !e->loaded || !e->opened)
            continue;
        any = true;
        if (EXTCODEinvoke(*e, EXTCODEcall, ctx, &message) == 0)
            handled = true;
    }
    if (!any)
        EXTCODEhost().eventRouting = false;
    return handled;
}

void EXTCODEreportError(const std::string& file, const std::string& name, const std::string& systemText, int kind)
{
    std::string text;
    switch (kind) {
    case 1: text = fill(textOf(EXTtextNoBridge), {file}); break;
    case 2: text = fill(textOf(EXTtextNoProcedure), {file, name}); break;
    case 3: text = fill(textOf(EXTtextRefusedKind), {file}); break;
    default: text = fill(textOf(EXTtextLoadFailed), {file, systemText}); break;
    }
    str255 line(int(text.size() > 255 ? 255 : text.size()), text.data(), STRtagOs);
    EXTCOMPreport(line);
}

bool EXTCODEpush(const extroutine* entry, const RECREF& ctx)
{
    if (int(callStack.size()) >= maxStack)
        return false;
    auto rec = std::make_unique<extcallrec>();
    if (entry)
        rec->copyFrom(entry->call);
    rec->context.copy(ctx);
    callStack.push_back(std::move(rec));
    return true;
}

int EXTCODEpop()
{
    int n = int(callStack.size());
    if (n)
        callStack.pop_back();
    return n;
}

const extcallrec* EXTCODEtopCall() { return callStack.empty() ? nullptr : callStack.back().get(); }

int EXTCODEstackDepth() { return int(callStack.size()); }
