// zarvo-webhost: the least browser of our own that shows a remote form in a page.
//
//   zarvo-webhost URL
//
// The URL names a page (a file, a file: URL or an http: page of this computer) whose embed tag of
// the plug-in's type names the server, the library and the form class. The host loads the
// plug-in from the plugins folder beside it, makes a window of the tag's size and hands it to the
// plug-in, which connects the web client host library to the server; the program ends when its
// window is closed.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "app/toolstart.h"
#include "os/display.h"
#include "os/dynlib.h"
#include "os/input.h"
#include "os/window.h"
#include "plugin/host/browser.h"
#include "plugin/plugin.h"

namespace {

constexpr char hostClass[] = "ZarvoWebHost";
constexpr char pluginClass[] = "ZarvoWebPlugin";
constexpr std::int32_t defaultWidth = 400, defaultHeight = 300;
constexpr std::int32_t pageMargin = 8;

std::string selfFolder()
{
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = n > 0 ? std::string(path, std::size_t(n)) : std::string();
    std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

std::intptr_t hostProc(os::Win win, std::uint32_t id, std::uintptr_t wp, std::intptr_t lp)
{
    if (id == os::msg::destroy) {
        os::msgPostQuit(0);
        return 0;
    }
    return os::winDefProc(win, id, wp, lp);
}

void registerClasses()
{
    os::ClassInfo host;
    host.name = hostClass;
    host.proc = &hostProc;
    host.background = 1 + 15;  // the button face
    os::classRegister(host);
    os::ClassInfo plugin;
    plugin.name = pluginClass;
    plugin.proc = &os::winDefProc;
    os::classRegister(plugin);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarvo-webhost URL\n");
        return 2;
    }
    std::string page, why;
    webhost::pageObject object;
    if (!webhost::HOSTreadUrl(argv[1], page, why)) {
        std::fprintf(stderr, "zarvo-webhost: %s\n", why.c_str());
        return 1;
    }
    if (!webhost::HOSTfindObject(page, object) || object.type != PLGmimeType) {
        std::fprintf(stderr, "zarvo-webhost: the page holds no object of type %s\n", PLGmimeType);
        return 1;
    }
    REStextModule* module = nullptr;
    if (int r = APPstartTool("zarvo-webhost", module))
        return r;
    os::displayStart(false);
    registerClasses();

    std::string pluginPath = selfFolder() + "plugins/np_klpw.so";
    int error = 0;
    os::Library* library = os::loadLibrary(pluginPath, error);
    auto getEntryPoints =
        library ? reinterpret_cast<os::BPerror (*)(os::BPpluginFuncs*)>(os::findSymbol(library, "NP_GetEntryPoints"))
                : nullptr;
    auto initialize =
        library ? reinterpret_cast<os::BPerror (*)(const os::BPbrowserFuncs*)>(os::findSymbol(library, "NP_Initialize"))
                : nullptr;
    auto shutdown = library ? reinterpret_cast<os::BPerror (*)()>(os::findSymbol(library, "NP_Shutdown")) : nullptr;
    if (!getEntryPoints || !initialize || !shutdown) {
        std::fprintf(stderr, "zarvo-webhost: the plug-in %s cannot be loaded: %s\n", pluginPath.c_str(),
                     os::libraryError().c_str());
        APPstopTool(module);
        return 1;
    }
    os::BPpluginFuncs plugin;
    if (getEntryPoints(&plugin) != os::BPerrNone || initialize(&webhost::HOSTbrowserFuncs()) != os::BPerrNone) {
        std::fprintf(stderr, "zarvo-webhost: the plug-in refused to start\n");
        APPstopTool(module);
        return 1;
    }

    std::int32_t width = object.width > 0 ? object.width : defaultWidth;
    std::int32_t height = object.height > 0 ? object.height : defaultHeight;
    os::Rect client{0, 0, width + 2 * pageMargin, height + 2 * pageMargin};
    os::Rect frame = os::winRectForClient(client, os::ws::overlappedWindow, 0);
    os::CreateInfo top;
    top.className = hostClass;
    top.text = "Zarvo web client - " + std::string(argv[1]);
    top.style = os::ws::overlappedWindow | os::ws::visible | os::ws::clipChildren;
    top.x = 20, top.y = 20;
    top.width = frame.right - frame.left;
    top.height = frame.bottom - frame.top;
    os::Win hostWindow = os::winCreate(top);
    os::CreateInfo child;
    child.className = pluginClass;
    child.style = os::ws::child | os::ws::visible | os::ws::clipChildren;
    child.x = pageMargin, child.y = pageMargin;
    child.width = width, child.height = height;
    child.parent = hostWindow;
    os::Win pluginWindow = os::winCreate(child);

    std::vector<std::string> names, values;
    for (auto& [n, v] : object.params)
        names.push_back(n), values.push_back(v);
    std::vector<char*> argn, argv2;
    for (std::size_t i = 0; i < names.size(); ++i)
        argn.push_back(names[i].data()), argv2.push_back(values[i].data());
    os::BPinstance instance;
    std::string type = object.type;
    os::BPerror made = plugin.newInstance(type.data(), &instance, os::BPmodeEmbed, std::int16_t(argn.size()),
                                          argn.data(), argv2.data(), nullptr);
    os::BPwindow window;
    window.window = pluginWindow;
    window.x = pageMargin, window.y = pageMargin;
    window.width = std::uint32_t(width), window.height = std::uint32_t(height);
    if (made == os::BPerrNone)
        plugin.setWindow(&instance, &window);
    else
        std::fprintf(stderr, "zarvo-webhost: the plug-in made no instance (%d)\n", int(made));
    os::focusSet(pluginWindow);

    os::Msg m;
    while (os::msgGet(m) > 0) {
        if (webhost::HOSTofferKey(m))
            continue;
        os::msgTranslate(m);
        os::msgDispatch(m);
    }

    if (made == os::BPerrNone) {
        void* saved = nullptr;
        plugin.destroy(&instance, &saved);
    }
    shutdown();
    os::freeLibrary(library);
    os::displayStop();
    APPstopTool(module);
    return 0;
}
