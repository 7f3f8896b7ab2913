// plugin/host/hostcomponents: the web components of a remote form (see hostcomponents.h).
#include "plugin/host/hostcomponents.h"

#include <unistd.h>

#include <cctype>
#include <initializer_list>
#include <cstdio>
#include <climits>
#include <map>
#include <string_view>

#include "core/resbundle.h"
#include "core/strings.h"
#include "core/unicode.h"
#include "external/callbacks.h"
#include "external/compapi.h"
#include "external/compdescribe.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "os/dynlib.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/gdi.h"
#include "platform/wnd.h"
#include "plugin/host/hostlib.h"
#include "values/fldval.h"

namespace webhost {

struct hostedComponent {
    extcomplib* lib = nullptr;
    std::int32_t componentId = 0;
    os::Win window = 0;
    extcompentry* entry = nullptr;
    tKLPWinst* owner = nullptr;
    int field = 0;
    bool background = false;
    os::Rect place;  // in the parent's client coordinates
    bool constructed = false;
};

namespace {

constexpr char componentClass[] = "ZarvoWebComponent";
// The text of a component library that names its procedure.
constexpr int procedureNameText = 31000;
// The queries a component asks of the field that hosts it (the host's own window message), and
// the two this host answers: never in design mode; set up once constructed.
constexpr std::uint32_t fieldQueryMessage = 1025;
constexpr std::uintptr_t queryDesign = 30002, queryConstructed = 30012;
// Bit 15 of construct's wParam: the object is drawn into what lies behind the fields.
constexpr intptr_t backgroundObjectBit = 0x8000;

struct openLibrary {
    os::Library* module = nullptr;
    extcomplib* lib = nullptr;
};
std::map<std::string, openLibrary> libraries;
std::map<os::Win, hostedComponent*> byWindow;

std::string folderOfSelf()
{
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = n > 0 ? std::string(path, std::size_t(n)) : std::string();
    std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length()));
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string bundleText(os::Library* module, int id)
{
    auto* data = static_cast<const unsigned char*>(os::findSymbol(module, ECO_BUNDLE_SYMBOL));
    auto* size = static_cast<const unsigned long*>(os::findSymbol(module, ECO_BUNDLE_SIZE_SYMBOL));
    RESbundleReader reader;
    std::string_view bytes;
    if (data && size && reader.open(data, *size) && reader.find(RESBtext, std::uint32_t(id), bytes))
        return std::string(bytes);
    return std::string();
}

// The general table's slot through which a component sends its events.
constexpr int deliverEventSlot = 1;

// A component's event: there is no field of the program behind a component window here, so the
// event goes to the server as an event of the form's field, named as the component names it.
std::uint8_t deliverEvent(std::uint32_t win, EXTCompInfo* info, std::int32_t eventId, std::int32_t)
{
    auto found = byWindow.find(win);
    if (found == byWindow.end() || !found->second->entry)
        return 0;
    hostedComponent& c = *found->second;
    extcomplib& lib = *c.lib;
    std::int32_t row =
        EXTCOMPfindItemRow(lib, eventId, c.entry->first[EXTmemberEvents], c.entry->last[EXTmemberEvents]);
    if (!row || !c.owner)
        return 0;
    componentEvent event;
    str255 name;
    EXTCOMPgetItemText(lib, row, name, true, false);
    event.name = textOf(name);
    int n = 1;
    for (EXTParamInfo* p = info ? info->params : nullptr; p; p = p->next, ++n) {
        str255 parameter;
        EXTCOMPreadDescriptorEntry(lib, row, n, &parameter, nullptr);
        std::string value = p->value ? HOSTvalueText(*static_cast<fldval*>(p->value)) : std::string();
        event.parameters.emplace_back(textOf(parameter), value);
    }
    HOSTcomponentEvent(*c.owner, c.field, event);
    return 1;
}

// What a component passes on: no field of the program stands behind a component window here,
// so the window system's default answers it (a hit inside is a hit on the client area).
intptr_t defaultProc(os::Win win, std::uint32_t message, std::uintptr_t wp, std::intptr_t lp)
{
    constexpr std::uint32_t firstComponentMessage = 0x10000;
    if (message == EXTmsgNoDefault || message >= firstComponentMessage)
        return 0;
    return os::winDefProc(win, message, wp, lp);
}

// The host has no design mode: its components always run for real.
std::uint8_t trueRunTime() { return 1; }

// A copy of one of the program's callback tables with slots of the host's own.
std::vector<ECOslot> tableWith(int number, std::initializer_list<std::pair<int, ECOslot>> own)
{
    int slots = 0;
    ECOslot* program = CALLBACKtable(number, slots);
    std::vector<ECOslot> copy(program, program + slots);
    for (const auto& [slot, function] : own)
        if (slots > slot)
            copy[std::size_t(slot)] = function;
    return copy;
}

// The program's general table with the components' events sent to the form's server, and its
// window table with the default processing of windows that have no field behind them.
constexpr int generalTableNumber = 1, windowTableNumber = 3, defaultProcSlot = 0, trueRunTimeSlot = 30;
ECOslot* hostGeneralTable()
{
    static std::vector<ECOslot> table =
        tableWith(generalTableNumber, {{deliverEventSlot, reinterpret_cast<ECOslot>(&deliverEvent)},
                                       {trueRunTimeSlot, reinterpret_cast<ECOslot>(&trueRunTime)}});
    return table.data();
}
ECOslot* hostWindowTable()
{
    static std::vector<ECOslot> table =
        tableWith(windowTableNumber, {{defaultProcSlot, reinterpret_cast<ECOslot>(&defaultProc)}});
    return table.data();
}

// A message to the component; a value given (made with new) goes as the entry numbered id.
std::int32_t send(const hostedComponent& c, os::Win win, std::uint32_t message, intptr_t wp, intptr_t lp,
                  std::int32_t id = 0, fldval* value = nullptr)
{
    EXTCompInfo info;
    ECIinit(info, c.lib, nullptr, nullptr, c.componentId);
    info.generalTable = hostGeneralTable();
    info.wndTable = hostWindowTable();
    if (value)
        if (EXTParamInfo* p = ECIaddParam(info, nullptr, id, value, nullptr, nullptr))
            p->memberId = id;
    std::int32_t answer = EXTCOMPsendMessage(*c.lib, intptr_t(win), message, wp, lp, info);
    ECIfree(info);
    return answer;
}

// A property value goes to the component as its own copy (the component frees it). A background
// object is told as made (the bit its construction had).
void setProperty(const hostedComponent& c, std::int32_t number, const fldval& value)
{
    auto* copy = new fldval;
    copy->assign(value);
    copy->makeOwnCopy();
    send(c, c.window, eECOmessSetProperty, c.background ? backgroundObjectBit : 0, 0, number, copy);
}

// A library is opened once and kept for the life of the host. Only names of plain letters and
// digits are looked for, so that a form cannot name a file outside the components folder.
extcomplib* libraryNamed(const std::string& name)
{
    std::string key = lower(name);
    if (key.empty())
        return nullptr;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return nullptr;
    auto found = libraries.find(key);
    if (found != libraries.end())
        return found->second.lib;
    openLibrary& open = libraries[key];
    int error = 0;
    open.module = os::loadLibrary(folderOfSelf() + "webcomponents/" + key + ".so", error);
    if (!open.module)
        return nullptr;
    auto proc =
        reinterpret_cast<EXTcompProc>(os::findSymbol(open.module, bundleText(open.module, procedureNameText).c_str()));
    if (!proc)
        return nullptr;
    extcomplib* lib = EXTCOMPnewLoadedLibrary(key + ".so", proc);
    hostedComponent probe{lib, -1, 0, nullptr, nullptr, 0, false, os::Rect{}, false};
    // A web component answers check-host with 1: it belongs to a web client host such as this.
    if (send(probe, 0, eECOmessCheckHost, 0, 0) != 1) {
        delete lib;
        return nullptr;
    }
    send(probe, 0, eECOmessConnect, 0, 0);
    if (EXTCOMPdescribeLibrary(*lib, 0) != 0) {
        delete lib;
        return nullptr;
    }
    EXTCOMPreadTables(*lib, true);
    EXTCOMPappendLibrary(lib);
    open.lib = lib;
    return lib;
}

std::intptr_t componentProc(os::Win win, std::uint32_t message, std::uintptr_t wp, std::intptr_t lp)
{
    auto found = byWindow.find(win);
    if (found == byWindow.end())
        return os::winDefProc(win, message, wp, lp);
    if (message == fieldQueryMessage && wp == queryDesign)
        return 0;
    if (message == fieldQueryMessage && wp == queryConstructed)
        return found->second->constructed ? 1 : 0;
    return send(*found->second, win, message, intptr_t(wp), lp);
}

void hide(hostedComponent* c)
{
    if (!c)
        return;
    if (c->window && os::winIsWindow(c->window)) {
        send(*c, c->window, eECOmessDestruct, 0, 0);
        byWindow.erase(c->window);
        os::winDestroy(c->window);
    }
    delete c;
}

}  // namespace

void HOSTstartComponents(os::Win frame)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    EXTCOMPcreateStore();
    GDI_init(nullptr, nullptr, frame, nullptr);
    WND_init(nullptr, nullptr, frame);
    os::ClassInfo info;
    info.name = componentClass;
    info.proc = &componentProc;
    info.cursor = 32512;
    os::classRegister(info);
}

void HOSTstopComponents()
{
    for (auto& [name, open] : libraries) {
        if (open.lib) {
            EXTCOMPunlinkLibrary(open.lib);
            EXTCOMPdestroyLibrary(open.lib);
        }
        if (open.module)
            os::freeLibrary(open.module);
    }
    libraries.clear();
}

std::unique_ptr<hostedComponent, void (*)(hostedComponent*)>
HOSTshowComponent(const std::string& library, const std::string& component, os::Win parent, std::int32_t left,
                  std::int32_t top, std::int32_t width, std::int32_t height, tKLPWinst* owner, int field,
                  const std::vector<std::pair<std::int32_t, std::shared_ptr<fldval>>>& settings)
{
    std::unique_ptr<hostedComponent, void (*)(hostedComponent*)> none(nullptr, &hide);
    extcomplib* lib = libraryNamed(library);
    if (!lib)
        return none;
    extcompentry* entry = lib->firstEntry;
    while (entry && !component.empty() && lower(textOf(entry->name)) != lower(component))
        entry = entry->next;
    if (!entry)
        return none;
    auto* c = new hostedComponent{lib, entry->id, 0, entry, owner, field, false,
                                  os::Rect{left, top, left + width, top + height}, false};
    c->background = send(*c, 0, eECOmessIsOpaque, 0, 0) == 1;  // a background object's question
    os::CreateInfo info;
    info.className = componentClass;
    // A background object's window stays hidden: it only names the object to its library.
    info.style = os::ws::child | (c->background ? 0u : os::ws::visible);
    info.x = left, info.y = top, info.width = width, info.height = height;
    info.parent = parent;
    // The window is known to the procedure before its first message.
    c->window = os::winCreate(info);
    if (!c->window) {
        delete c;
        return none;
    }
    byWindow[c->window] = c;
    const intptr_t owned = c->background ? backgroundObjectBit : 0;
    send(*c, c->window, eECOmessConstruct, owned, 0);
    // The properties its class gives it, between the two loading messages as a window's field
    // gets them; what the component does with a value it does not take is its own affair.
    send(*c, c->window, eECOmessLoadingProperties, 0, 0);
    for (const auto& [id, value] : settings)
        if (value)
            setProperty(*c, id, *value);
    send(*c, c->window, eECOmessLoadingProperties, 1, 0);
    c->constructed = true;
    os::winInvalidateRect(c->background ? parent : c->window, nullptr, true);
    return std::unique_ptr<hostedComponent, void (*)(hostedComponent*)>(c, &hide);
}

os::Win HOSTcomponentWindow(const hostedComponent& c) { return c.window; }

int HOSTcomponentField(const hostedComponent& c) { return c.field; }

void HOSTsetComponentProperty(hostedComponent& c, std::int32_t number, const fldval& value)
{
    if (!c.window)
        return;
    setProperty(c, number, value);
    os::winInvalidateRect(c.background ? os::winParent(c.window) : c.window, nullptr, true);
}

bool HOSTisBackground(const hostedComponent& c) { return c.background; }

void HOSTdrawBackground(const hostedComponent& c, os::Dc& dc)
{
    if (!c.background || !c.window)
        return;
    ECOdcDrawRecord record{&dc, 0, c.place.left, c.place.top, c.place.right - 1, c.place.bottom - 1};
    send(c, c.window, eECOmessDrawToDC, 0, reinterpret_cast<intptr_t>(&record));
}

}  // namespace webhost
