// plugin/redirect: see redirect.h.
#include "plugin/redirect.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "guilib/charconv.h"
#include "os/message.h"

extern char** environ;

namespace {

// Our wording of the restart's question (text 8000).
constexpr char16_t restartQuestion[] =
    u"Page scripts are not enabled, so after the browser restarts you will have to return to this page "
    u"yourself. Restart the browser now?";
constexpr char16_t restartConfirm[] = u"The web client asks to restart the browser. Restart it now?";

// Program names of the browser kinds (texts 6000 to 6005).
struct KindName {
    const char* name;
    eBrowserKind kind;
};
constexpr KindName kindNames[] = {{"iexplore", PLGbrowserExplorer}, {"netscp", PLGbrowserNetscape},
                                  {"netscape", PLGbrowserNetscape}, {"mozilla", PLGbrowserMozilla},
                                  {"firefox", PLGbrowserMozilla},   {"opera", PLGbrowserOpera}};

bool spawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Nothing the browser holds open reaches the program.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int started = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0;
}

PLGstartProgram starter = &spawnDetached;

std::string bytesOf(const klpw::qchar* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text & 0xFF);
    return out;
}

std::string utf8Of(const std::u32string& text)
{
    klpw::CHRconvToBytes bytes(reinterpret_cast<const klpw::qchar*>(text.data()), std::int32_t(text.size()));
    return std::string(reinterpret_cast<const char*>(bytes.dataPtr()), std::size_t(bytes.len()));
}

std::string lower(std::string s)
{
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string browserProgram;

std::string selfProgram()
{
    if (!browserProgram.empty())
        return browserProgram;
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

std::string helperPath()
{
    std::u16string module = PLGmoduleFileName();
    klpw::CHRconvFromOs chars(reinterpret_cast<const std::uint16_t*>(module.c_str()));
    std::u32string text(reinterpret_cast<const char32_t*>(chars.dataPtr()), std::size_t(chars.len()));
    std::string path = utf8Of(text);
    std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + PLGrestartHelper;
}

bool ask(const char16_t* question)
{
    const os::BPwindowFuncs* w = PLGbrowser() ? PLGbrowser()->windows : nullptr;
    if (!w || !w->messageBox)
        return false;
    gSetInMessageBox(1);
    bool ok = w->messageBox(u"", question, true);
    gSetInMessageBox(0);
    return ok;
}


bool webAddress(const std::string& url)
{
    std::string l = lower(url);
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

char* storedText(const std::string& text) { return text.empty() ? nullptr : PLGcopyText(text.c_str()); }

}  // namespace

void PLGsetProgramStarter(PLGstartProgram s) { starter = s ? s : &spawnDetached; }
void PLGsetBrowserProgram(const std::string& path) { browserProgram = path; }

eBrowserKind PLGbrowserKindOf(const std::string& programPath)
{
    std::string name = programPath.substr(programPath.find_last_of("/\\") + 1);
    name = lower(name.substr(0, name.rfind('.')));
    for (const auto& k : kindNames)
        if (name == k.name)
            return k.kind;
    return PLGbrowserMozilla;
}

eBrowserKind PLGbrowserKind() { return PLGbrowserKindOf(selfProgram()); }

std::string PLGredirectAddress(const std::string& url, const char* webServerUrl)
{
    if (url.empty() || url[0] != '/')
        return url;
    std::string server = webServerUrl ? webServerUrl : "";
    bool hasScheme = server.size() > 7 && (server.compare(0, 7, "http://") == 0 || server.compare(0, 7, "HTTP://") == 0);
    return (hasScheme ? "" : "http://") + server + url;
}

void PLGredirect(tPluginClient& c, const tRedirectRequest& request)
{
    const os::BPbrowserFuncs* b = PLGbrowser();
    std::string url = bytesOf(request.url);
    eBrowserKind kind = PLGbrowserKind();
    if (!b || !b->getJavaEnv || !b->getJavaEnv() || kind == PLGbrowserMozilla || kind == PLGbrowserOpera) {
        // A new browser opens the page: only a web address, and only as an argument of its own.
        std::string address = PLGredirectAddress(url, c.params[PLGparamWebServerUrl]);
        std::vector<std::string> argv = {selfProgram()};
        if (!address.empty()) {
            if (!webAddress(address))
                return;
            argv.push_back(address);
        }
        starter(argv);
        return;
    }
    void* peer = b->getJavaPeer ? b->getJavaPeer(c.instance) : nullptr;
    PLGfree(c.redirectUrl);
    PLGfree(c.redirectFrame);
    PLGfree(c.redirectWindow);
    c.redirectUrl = storedText(PLGredirectAddress(url, c.params[PLGparamWebServerUrl]));
    c.redirectFrame = storedText(bytesOf(request.frame));
    c.redirectWindow = storedText(bytesOf(request.properties));
    if (peer && b->callPeerMethod)
        b->callPeerMethod(peer, "redirectClient");
}

std::vector<std::string> PLGrestartArguments(const std::string& helper, const std::string& browserProgram,
                                             const std::vector<std::u32string>& arguments,
                                             const std::string& location)
{
    std::vector<std::string> argv = {helper, browserProgram};
    for (const auto& a : arguments)
        argv.push_back(utf8Of(a));
    if (!location.empty()) {
        argv.push_back("-u");
        argv.push_back(location);
    }
    return argv;
}

void PLGstartRestart(tPluginClient& c, const tRestartRequest& request)
{
    const os::BPbrowserFuncs* b = PLGbrowser();
    if (!b)
        return;
    std::vector<std::u32string> arguments;
    for (int i = 0; i < std::min<int>(request.count, 10); ++i)
        if (request.arguments[i])
            arguments.emplace_back(reinterpret_cast<const char32_t*>(request.arguments[i]));
    bool scripts = false;
    if ((b->version & 0xFF) >= os::BPversionGetValue && b->getValue)
        b->getValue(c.instance, os::BPvarJavaScriptEnabled, &scripts);
    bool java = b->getJavaEnv && b->getJavaEnv();
    if ((java || scripts || (b->version & 0xFF) >= 14) && b->getURL && c.link) {
        tHttpTunnel& t = c.link->tunnel;
        t.restart.pending = true;
        t.restart.arguments = arguments;
        t.pageLocation = true;
        const char* script = PLGbrowserKind() == PLGbrowserOpera ? PLGlocationScriptOpera : PLGlocationScript;
        b->getURL(c.instance, script, nullptr);
        return;
    }
    if (ask(restartQuestion)) {
        tRestartRecord record;
        record.arguments = std::move(arguments);
        PLGrunRestartProgram(record);
    }
}

void PLGpageLocationDone(tPluginClient& c)
{
    if (!c.link || !c.link->tunnel.pageLocation)
        return;
    tHttpTunnel& t = c.link->tunnel;
    t.pageLocation = false;
    std::size_t n = std::min<std::size_t>(std::size_t(std::max(t.received, 0)), t.reply.size());
    std::string location;
    if (PLGbrowserKind() == PLGbrowserOpera) {
        std::vector<std::uint16_t> units(n / 2);
        std::memcpy(units.data(), t.reply.data(), units.size() * 2);
        klpw::CHRconvFromUtf16 utf8(units.data(), std::int32_t(units.size()), 0);
        location.assign(reinterpret_cast<const char*>(utf8.dataPtr()), std::size_t(utf8.len()));
    } else {
        location.assign(reinterpret_cast<const char*>(t.reply.data()), n);
    }
    location = location.substr(0, location.find('\0'));
    tRestartRecord record = std::move(t.restart);
    t.restart = tRestartRecord{};
    record.location = location;
    if (record.pending && ask(restartConfirm))
        PLGrunRestartProgram(record);
}

void PLGrunRestartProgram(const tRestartRecord& record)
{
    starter(PLGrestartArguments(helperPath(), selfProgram(), record.arguments, record.location));
    PLGcloseBrowserWindows();
}

void PLGcloseBrowserWindows()
{
    const os::BPwindowFuncs* w = PLGbrowser() ? PLGbrowser()->windows : nullptr;
    if (!w || !w->postMessage)
        return;
    std::uint32_t active = w->activeWindow ? w->activeWindow() : 0;
    struct Walk {
        const os::BPwindowFuncs* w;
        std::uint32_t active;
    } walk{w, active};
    if (w->enumThreadWindows)
        w->enumThreadWindows(
            [](os::BPwindowHandle win, void* context) {
                auto* k = static_cast<Walk*>(context);
                if (win != k->active && (!k->w->isVisible || k->w->isVisible(win)))
                    k->w->postMessage(win, os::msg::close, 0, 0);
                return true;
            },
            &walk);
    if (active)
        w->postMessage(active, os::msg::close, 0, 0);
}
