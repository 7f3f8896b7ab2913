// plugin/scripting: see scripting.h.
#include "plugin/scripting.h"

#include "plugin/plugin.h"

namespace {

tPluginClient* clientOf(os::BPinstance* instance)
{
    if (!instance || !instance->pdata)
        return nullptr;
    return static_cast<tPluginData*>(instance->pdata)->client;
}

std::optional<std::string> get(os::BPinstance* instance, int slot)
{
    tPluginClient* c = clientOf(instance);
    if (!c)
        return std::nullopt;
    return std::string(PLGsetParam(*c, slot, nullptr));
}

bool set(os::BPinstance* instance, int slot, const std::string& text)
{
    tPluginClient* c = clientOf(instance);
    if (!c)
        return false;
    PLGsetParam(*c, slot, text.c_str());
    return true;
}

std::optional<std::string> redirectText(os::BPinstance* instance, char* tPluginClient::*field)
{
    tPluginClient* c = clientOf(instance);
    if (!c || !(c->*field))
        return std::nullopt;
    return std::string(c->*field);
}

}  // namespace

std::optional<std::string> xKLPW_GetZarvoServer(os::BPinstance* i) { return get(i, PLGparamServer); }
std::optional<std::string> xKLPW_GetWebServerUrl(os::BPinstance* i) { return get(i, PLGparamWebServerUrl); }
std::optional<std::string> xKLPW_GetWebServerScript(os::BPinstance* i) { return get(i, PLGparamWebServerScript); }
std::optional<std::string> xKLPW_GetZarvoLibrary(os::BPinstance* i) { return get(i, PLGparamLibrary); }
std::optional<std::string> xKLPW_GetZarvoClass(os::BPinstance* i) { return get(i, PLGparamClass); }

std::optional<std::string> xKLPW_GetParam(os::BPinstance* i, int index)
{
    if (index < 1 || index > 9)
        return std::nullopt;
    return get(i, PLGparamFirstNumbered + index - 1);
}

bool xKLPW_SetZarvoServer(os::BPinstance* i, const std::string& t) { return set(i, PLGparamServer, t); }
bool xKLPW_SetWebServerUrl(os::BPinstance* i, const std::string& t) { return set(i, PLGparamWebServerUrl, t); }
bool xKLPW_SetWebServerScript(os::BPinstance* i, const std::string& t) { return set(i, PLGparamWebServerScript, t); }
bool xKLPW_SetZarvoLibrary(os::BPinstance* i, const std::string& t) { return set(i, PLGparamLibrary, t); }

bool xKLPW_SetParam(os::BPinstance* i, int index, const std::string& t)
{
    return index >= 1 && index <= 9 && set(i, PLGparamFirstNumbered + index - 1, t);
}

bool xKLPW_SetZarvoClass(os::BPinstance* instance, const std::string& text)
{
    if (!set(instance, PLGparamClass, text))
        return false;
    tPluginClient& c = *clientOf(instance);
    if (!c.inst)
        return true;
    c.blankBackground = false;
    c.send = KLPW_MakeCommProc(&PLGcommProc, nullptr);
    c.errorProc = KLPW_MakeCommErrorProc(&PLGcommErrorProc, nullptr);
    EXTqlist list(1, true);
    list.addCharColumn(255);
    list.addCharColumn(255);
    PLGbuildConnectList(c, list);
    PLGshowStatus(c, PLGstatusRequest);
    KLPW_Connect(c.inst, c.send, c.errorProc, &list, &c);
    list.clear();
    return true;
}

std::optional<std::string> xKLPW_GetRedirectURL(os::BPinstance* i) { return redirectText(i, &tPluginClient::redirectUrl); }

std::optional<std::string> xKLPW_GetRedirectFrame(os::BPinstance* i)
{
    return redirectText(i, &tPluginClient::redirectFrame);
}

std::optional<std::string> xKLPW_GetRedirectBrowserWindowProperties(os::BPinstance* i)
{
    return redirectText(i, &tPluginClient::redirectWindow);
}

bool xZARVO_printToStdout(os::BPinstance* instance, const std::string& text)
{
    if (!instance || !instance->pdata)
        return false;
    auto* d = static_cast<tPluginData*>(instance->pdata);
    char* copy = PLGcopyText(text.c_str());
    if (!copy)
        return false;
    PLGfree(d->message);
    d->message = copy;
    // The window change with the last window record repaints the window.
    if (d->window)
        PLGsetWindow(instance, d->window);
    return true;
}
