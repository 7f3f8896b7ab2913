// plugin/entry: the plug-in's exported entry points, its table of instance callbacks, the
// creation of an instance with its page parameters, the plug-in window's set-up and teardown.
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "guilib/charconv.h"
#include "plugin/javaside.h"
#include "plugin/plugin.h"
#include "plugin/redirect.h"

namespace {

const os::BPbrowserFuncs* browserTable = nullptr;
os::BPpluginFuncs* pluginTable = nullptr;
const void* moduleHandle = nullptr;
std::u16string moduleFileName = u"np_klpw.so";
std::uint16_t initCount = 0;

const char* const pageNames[] = {"ZarvoServer", "ZarvoLibrary", "ZarvoClass", "WebServerUrl", "WebServerScript",
                                 "ZarvoUnicodeServer"};

bool sameNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

const os::BPwindowFuncs* windows()
{
    return browserTable ? browserTable->windows : nullptr;
}

tPluginData* dataOf(os::BPinstance* instance) { return static_cast<tPluginData*>(instance->pdata); }

void applyParam(tPluginClient& client, const char* name, const char* value)
{
    if (!name)
        return;
    if (!value)
        value = "";
    if (sameNoCase(name, "silent")) {
        if (std::strcmp(value, "1") == 0)
            client.blankBackground = false;
        else if (std::strcmp(value, "0") == 0)
            client.blankBackground = true;
        client.silent = !client.blankBackground;
        return;
    }
    if (sameNoCase(name, "wndinst")) {
        PLGfree(client.windowInstance);
        client.windowInstance = *value ? PLGcopyText(value) : nullptr;
        return;
    }
    for (int slot = 0; slot < PLGparamFirstNumbered; ++slot)
        if (sameNoCase(name, pageNames[slot])) {
            PLGsetParam(client, slot, value);
            return;
        }
    if (std::strlen(name) == 6 && sameNoCase(std::string(name, 5).c_str(), "Param") && name[5] >= '1' && name[5] <= '9')
        PLGsetNumberedParam(client, name[5] - '0', value);
}

void restoreProc(tPluginData& d)
{
    const os::BPwindowFuncs* w = windows();
    if (d.subclassed && w && w->setProc)
        w->setProc(d.subclassed, d.previousProc);
    d.subclassed = 0;
    d.previousProc = nullptr;
}

void repaint(std::uint32_t win)
{
    if (const os::BPwindowFuncs* w = windows(); w && w->invalidate)
        w->invalidate(win, true, true);
}

void subclass(tPluginData& d, std::uint32_t win)
{
    const os::BPwindowFuncs* w = windows();
    if (!w || !w->setProc)
        return;
    d.previousProc = w->setProc(win, &PLGwindowProc);
    d.subclassed = win;
    if (w->setProp)
        w->setProp(win, PLGwindowProperty, &d);
    if (d.client)
        PLGsetUpClient(*d.client, win);
    repaint(win);
}

os::BPerror newInstance(const char*, os::BPinstance* instance, std::uint16_t mode, std::int16_t argc, char* argn[],
                        char* argv[], void*)
{
    if (!instance)
        return os::BPerrInvalidInstance;
    void* block = PLGalloc(sizeof(tPluginData));
    if (!block)
        return os::BPerrOutOfMemory;
    auto* d = new (block) tPluginData();
    instance->pdata = d;
    d->mode = mode;
    d->message = PLGcopyText("ZARVO");
    d->instance = instance;
    d->client = PLGcreateClient(instance);
    if (!d->client)
        return os::BPerrOutOfMemory;
    d->tunnel = &d->client->link->tunnel;
    for (std::int16_t i = 0; i < argc; ++i)
        applyParam(*d->client, argn ? argn[i] : nullptr, argv ? argv[i] : nullptr);
    return os::BPerrNone;
}

os::BPerror destroyInstance(os::BPinstance* instance, void** saved)
{
    if (!instance)
        return os::BPerrInvalidInstance;
    if (saved)
        *saved = nullptr;
    tPluginData* d = dataOf(instance);
    if (!d)
        return os::BPerrNone;
    // The client goes with the instance, whether or not a window was ever set: nothing may
    // outlive the instance (its transport's thread among it).
    if (d->client) {
        PLGtearDownClient(*d->client);
        PLGfreeClient(d->client);
    }
    restoreProc(*d);
    d->client = nullptr;
    PLGfree(d->message);
    d->~tPluginData();
    PLGfree(d);
    instance->pdata = nullptr;
    return os::BPerrNone;
}

os::BPerror newStream(os::BPinstance* instance, const char* mimeType, os::BPstream*, bool, std::uint16_t* type)
{
    if (type)
        *type = 1;
    if (instance && dataOf(instance) && dataOf(instance)->tunnel)
        PLGstreamNew(*dataOf(instance)->tunnel, mimeType);
    return os::BPerrNone;
}

std::int32_t writeReady(os::BPinstance*, os::BPstream*) { return std::int32_t(PLGwriteReadySize); }

std::int32_t write(os::BPinstance* instance, os::BPstream*, std::int32_t offset, std::int32_t length,
                   const void* bytes)
{
    if (!instance || !dataOf(instance) || !dataOf(instance)->tunnel)
        return -1;
    return PLGstreamWrite(*dataOf(instance)->tunnel, offset, length, bytes);
}

os::BPerror destroyStream(os::BPinstance* instance, os::BPstream*, std::int32_t)
{
    // The stream of a page-location request has ended: the restart waiting for it goes on.
    if (instance && dataOf(instance) && dataOf(instance)->client)
        PLGpageLocationDone(*dataOf(instance)->client);
    return os::BPerrNone;
}

void urlNotify(os::BPinstance* instance, const char*, std::int32_t reason, void* notifyData)
{
    if (!instance || !dataOf(instance) || notifyData != dataOf(instance)->tunnel)
        return;
    PLGstreamNotify(*dataOf(instance)->tunnel, reason);
}

void streamAsFile(os::BPinstance*, os::BPstream*, const char*) {}

void print(os::BPinstance*, os::BPprint* info)
{
    if (info && info->mode == os::BPmodeFull)
        info->pluginPrinted = false;
}

os::BPerror getValue(os::BPinstance*, int, void*) { return os::BPerrNone; }

os::BPerror setValue(os::BPinstance* instance, int, void*)
{
    return instance ? os::BPerrNone : os::BPerrInvalidInstance;
}

// The scripting class for the Java class entry: only a browser whose user agent names MOZILLA
// and that offers a Java environment gets it (null otherwise).
void* PLGloadScriptingClasses(const os::BPbrowserFuncs& browser)
{
    const char* agent = browser.userAgent ? browser.userAgent(nullptr) : nullptr;
    std::string upper = agent ? agent : "";
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("MOZILLA") == std::string::npos || !browser.getJavaEnv)
        return nullptr;
    auto* env = static_cast<JRIenv*>(browser.getJavaEnv());
    if (!env)
        return nullptr;
    use_netscape_plugin_Plugin(env);
    return use_KLPW(env);
}

}  // namespace

os::BPerror PLGsetWindow(os::BPinstance* instance, os::BPwindow* window)
{
    if (!instance)
        return os::BPerrInvalidInstance;
    tPluginData* d = dataOf(instance);
    if (!d)
        return os::BPerrInvalidInstance;
    std::uint32_t win = window ? window->window : 0;
    if (d->window && d->subclassed && win == d->subclassed) {
        repaint(win);
    } else {
        if (d->window)
            restoreProc(*d);
        if (win)
            subclass(*d, win);
    }
    d->window = window;
    return os::BPerrNone;
}

const os::BPbrowserFuncs* PLGbrowser() { return browserTable; }

void* PLGalloc(std::size_t size)
{
    if (!browserTable || !browserTable->memAlloc)
        return nullptr;
    void* block = browserTable->memAlloc(std::uint32_t(size));
    if (block)
        std::memset(block, 0, size);
    return block;
}

void PLGfree(void* block)
{
    if (block && browserTable && browserTable->memFree)
        browserTable->memFree(block);
}

char* PLGcopyText(const char* text)
{
    std::size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(PLGalloc(n + 1));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

const std::u16string& PLGmoduleFileName() { return moduleFileName; }

void PLGsetModule(const void* module, const std::u16string& fileName)
{
    moduleHandle = module;
    moduleFileName = fileName;
}

void PLGsetUpClient(tPluginClient& client, std::uint32_t window)
{
    std::u16string path = moduleFileName;
    std::size_t dot = path.rfind(u'.');
    if (dot != std::u16string::npos)
        path.resize(dot);
    delete client.statusFile;
    client.statusFile = new std::u16string(path + u".DAT");
    client.window = window;
    if (client.link)
        client.link->window = window;
    if (const os::BPwindowFuncs* w = windows(); w && w->setTimer)
        w->setTimer(window, PLGtimerReply, PLGtimerReplyMs);
    klpw::CHRconvFromOs name(reinterpret_cast<const std::uint16_t*>(moduleFileName.c_str()));
    std::vector<klpw::qchar> module(name.dataPtr(), name.dataPtr() + name.len());
    module.push_back(0);
    client.inst = KLPW_Create(moduleHandle, window, module.data());
    if (!client.inst)
        return;
    client.send = KLPW_MakeCommProc(&PLGcommProc, moduleHandle);
    client.errorProc = KLPW_MakeCommErrorProc(&PLGcommErrorProc, moduleHandle);
    EXTqlist list(1, true);
    list.addCharColumn(255);
    list.addCharColumn(255);
    PLGbuildConnectList(client, list);
    PLGshowStatus(client, PLGstatusRequest);
    KLPW_FatClientMsg(1, client.silent);
    KLPW_Connect(client.inst, client.send, client.errorProc, &list, &client);
    KLPW_Playback(client.inst, 1);
    if (KLPW_isTestMode(client.inst))
        PLGshowStatus(client, PLGstatusPlayback);
    list.clear();
}

extern "C" {

os::BPerror NP_GetEntryPoints(os::BPpluginFuncs* funcs)
{
    if (!funcs)
        return os::BPerrInvalidFuncTable;
    funcs->version = os::BPpluginVersion;
    funcs->newInstance = &newInstance;
    funcs->destroy = &destroyInstance;
    funcs->setWindow = &PLGsetWindow;
    funcs->newStream = &newStream;
    funcs->destroyStream = &destroyStream;
    funcs->streamAsFile = &streamAsFile;
    funcs->writeReady = &writeReady;
    funcs->write = &write;
    funcs->print = &print;
    funcs->event = nullptr;
    funcs->getValue = &getValue;
    funcs->setValue = &setValue;
    pluginTable = funcs;
    return os::BPerrNone;
}

os::BPerror NP_Initialize(const os::BPbrowserFuncs* browser)
{
    if (!browser)
        return os::BPerrInvalidFuncTable;
    browserTable = browser;
    if ((browser->version >> 8) > 0)
        return os::BPerrIncompatibleVersion;
    if ((browser->version & 0xFF) >= os::BPversionPostNotify && pluginTable) {
        pluginTable->urlNotify = &urlNotify;
        pluginTable->javaClass = PLGloadScriptingClasses(*browser);
    }
    if (initCount == 0)
        PLGinstallHooks();
    ++initCount;
    KLPW_InitInstance();
    return os::BPerrNone;
}

os::BPerror NP_Shutdown()
{
    if (initCount && --initCount == 0)
        PLGremoveHooks();
    if (browserTable && browserTable->getJavaEnv) {
        auto* env = static_cast<JRIenv*>(browserTable->getJavaEnv());
        unuse_KLPW(env);
        unuse_netscape_plugin_Plugin(env);
    }
    KLPW_ExitInstance();
    browserTable = nullptr;
    // The browser may let its copy of the entry table go once the library is shut down.
    pluginTable = nullptr;
    return os::BPerrNone;
}

void NP_AdjustContainer(std::uint32_t window, std::int32_t width, std::int32_t height)
{
    KLPW_AdjustContainer(window, width, height);
}

std::uint8_t gSetInMessageBox(std::uint8_t flag)
{
    PLGsetInMessageBox(flag);
    return flag;
}

}  // extern "C"
