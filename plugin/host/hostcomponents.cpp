// plugin/host/hostcomponents: the web components of a remote form (see hostcomponents.h).
#include "plugin/host/hostcomponents.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <map>
#include <string_view>

#include "core/resbundle.h"
#include "core/strings.h"
#include "external/compapi.h"
#include "external/compdescribe.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "os/dynlib.h"
#include "os/update.h"
#include "os/window.h"
#include "platform/gdi.h"
#include "platform/wnd.h"

namespace webhost {

struct hostedComponent {
    extcomplib* lib = nullptr;
    std::int32_t componentId = 0;
    os::Win window = 0;
};

namespace {

constexpr char componentClass[] = "ZarvoWebComponent";
// The text of a component library that names its procedure.
constexpr int procedureNameText = 31000;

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

std::int32_t send(const hostedComponent& c, os::Win win, std::uint32_t message, intptr_t wp, intptr_t lp)
{
    EXTCompInfo info;
    ECIinit(info, c.lib, nullptr, nullptr, c.componentId);
    std::int32_t answer = EXTCOMPsendMessage(*c.lib, intptr_t(win), message, wp, lp, info);
    ECIfree(info);
    return answer;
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
    auto* lib = new extcomplib;
    lib->fileName.set((key + ".so").c_str(), STRtagOs);
    lib->items = EXTCOMPnewItemList();
    lib->proc = proc;
    lib->flags = ECOflagLoaded;
    lib->useCount = 1;
    hostedComponent probe{lib, -1, 0};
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
                  std::int32_t top, std::int32_t width, std::int32_t height)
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
    auto* c = new hostedComponent{lib, entry->id, 0};
    os::CreateInfo info;
    info.className = componentClass;
    info.style = os::ws::child | os::ws::visible;
    info.x = left, info.y = top, info.width = width, info.height = height;
    info.parent = parent;
    // The window is known to the procedure before its first message.
    c->window = os::winCreate(info);
    if (!c->window) {
        delete c;
        return none;
    }
    byWindow[c->window] = c;
    send(*c, c->window, eECOmessConstruct, 0, 0);
    os::winInvalidateRect(c->window, nullptr, true);
    return std::unique_ptr<hostedComponent, void (*)(hostedComponent*)>(c, &hide);
}

os::Win HOSTcomponentWindow(const hostedComponent& c) { return c.window; }

}  // namespace webhost
