// plugin/messages: the message flow with the web client. The web client sends requests and asks
// for services through the send procedure; replies come back from the transport on the browser
// thread, by the reply poll of the plug-in window (timer 110, then message 1025) or by control
// request 114, and progress by message 1026.
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "guilib/charconv.h"
#include "plugin/plugin.h"
#include "plugin/redirect.h"

namespace {

std::atomic<std::int32_t> waitTimeoutMs{PLGwaitForever};
std::atomic<bool> keysOff{false};

std::string utf8Text(const char* text) { return text ? std::string(text).substr(0, PLGtextCapacity) : ""; }

std::string bytesOf(const klpw::qchar* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text & 0xFF);
    return out;
}

std::string utf8Of(const klpw::qchar* text)
{
    klpw::CHRconvToBytes bytes(text);
    return text ? std::string(reinterpret_cast<const char*>(bytes.dataPtr()), std::size_t(bytes.len())) : "";
}

bool showsStatus(std::uint16_t type)
{
    return type == PLGmessEvent || type == PLGmessMethod || type == PLGmessDownloadControl ||
           type == PLGmessOpenAnotherForm || type == PLGmessOpenSubform || type == PLGmessCloseSubform;
}

const os::BPwindowFuncs* windows() { return PLGbrowser() ? PLGbrowser()->windows : nullptr; }

tPluginData* dataOfWindow(std::uint32_t win)
{
    const os::BPwindowFuncs* w = windows();
    return w && w->getProp ? static_cast<tPluginData*>(w->getProp(win, PLGwindowProperty)) : nullptr;
}

std::uint8_t reconnect(tPluginClient& c, const klpw::qchar* className)
{
    std::string name = bytesOf(className);
    if (name.empty())
        return 1;
    PLGsetParam(c, PLGparamClass, name.c_str());
    c.blankBackground = false;
    EXTqlist list(1, true);
    list.addCharColumn(255);
    list.addCharColumn(255);
    PLGbuildConnectList(c, list);
    PLGshowStatus(c, PLGstatusRequest);
    KLPW_Connect(c.inst, c.send, c.errorProc, &list, &c);
    list.clear();
    return 1;
}

std::uint8_t waitForReply(tPluginClient* c, void* data)
{
    if (!c || !c->link)
        return 0;
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    while (clock::now() - start < std::chrono::milliseconds(PLGwaitReplyMs)) {
        tReplyRecord reply;
        if (PLGtakeReply(*c->link, reply)) {
            if (data)
                PLGdeliverReply(*c, reply, false);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

std::uint8_t control(tPluginClient* c, std::uint16_t type, void* data)
{
    if (type == PLGctlWaitReply)
        return waitForReply(c, data);
    if (!c || !data) {
        if (type == PLGctlKeysOff)
            keysOff = data != nullptr;
        return 1;
    }
    const os::BPwindowFuncs* w = windows();
    switch (type) {
    case PLGctlResize: {
        const auto* r = static_cast<const std::int32_t*>(data);
        c->blankBackground = false;
        c->forcedWidth = r[2] - r[0] + 1;
        c->forcedHeight = r[3] - r[1] + 1;
        if (w && w->resize)
            w->resize(c->window, c->forcedWidth, c->forcedHeight);
        return 1;
    }
    case PLGctlKeyTarget:
        c->keyTarget = std::uint32_t(reinterpret_cast<std::uintptr_t>(data));
        return 1;
    case PLGctlFocus:
        if (w && w->setFocus)
            w->setFocus(c->window);
        return 1;
    case PLGctlKeysOff:
        keysOff = true;
        return 1;
    case PLGctlReconnect:
        return reconnect(*c, static_cast<const klpw::qchar*>(data));
    case PLGctlVersion: {
        // A length-prefixed text of at most 255 bytes.
        static constexpr char line[] = "VER 6 10 " ZV_PLUGIN_VERSION;
        auto* out = static_cast<unsigned char*>(data);
        std::size_t n = std::min<std::size_t>(std::strlen(line), PLGtextCapacity);
        out[0] = std::uint8_t(n);
        std::memcpy(out + 1, line, n);
        return 1;
    }
    case PLGctlGetTimeout:
        *static_cast<std::int32_t*>(data) = waitTimeoutMs / 1000;
        return 1;
    case PLGctlSetTimeout:
        waitTimeoutMs = *static_cast<const std::int32_t*>(data) * 1000;
        return 1;
    case PLGctlHostQuery: {
        if (!c->silent)
            return 1;
        tPluginData* d = dataOfWindow(c->window);
        std::intptr_t r = 1;
        if (d && d->previousProc && w && w->callProc)
            r = w->callProc(d->previousProc, c->window, PLGmsgHostQuery, 0, 0);
        *static_cast<std::uint8_t*>(data) = std::uint8_t(r & 0xFF);
        return std::uint8_t(r & 0xFF);
    }
    case PLGctlRedirect:
        PLGredirect(*c, *static_cast<const tRedirectRequest*>(data));
        return 1;
    case PLGctlRestart:
        PLGstartRestart(*c, *static_cast<const tRestartRequest*>(data));
        return 1;
    default:
        return 1;
    }
}

}  // namespace

std::int32_t PLGwaitTimeoutMs() { return waitTimeoutMs; }
bool PLGkeysOff() { return keysOff; }

std::uint8_t PLGcommProc(tKLPWinst* inst, std::uint16_t type, void* data, std::int32_t length, void* context,
                         std::uint8_t wait, const klpw::qchar* server, std::uint8_t secure)
{
    auto* c = static_cast<tPluginClient*>(context);
    if (type >= PLGctlFirst)
        return type <= PLGctlLast && type != 102 && type != 113 ? control(c, type, data) : 0;
    if (type == 100 || !c || !c->link)
        return 0;
    std::string url = utf8Text(c->params[PLGparamWebServerUrl]);
    std::string script = utf8Text(c->params[PLGparamWebServerScript]);
    if (showsStatus(type))
        PLGshowStatus(*c, PLGstatusRequest, type == PLGmessDownloadControl, !url.empty());
    std::string serverText;
    if (c->params[PLGparamServer])
        serverText = server ? utf8Of(server) : utf8Text(c->params[PLGparamServer]);
    return std::uint8_t(
        PLGsendMessage(*c->link, url, script, serverText, inst, c->window, type, data, length, wait != 0, secure != 0));
}

std::uint8_t PLGcommErrorProc(const klpw::qchar* caption, const klpw::qchar* text, void*, std::uint8_t ask)
{
    klpw::CHRconvToUniChar cap(caption, caption ? std::int32_t(std::char_traits<char32_t>::length(
                                                       reinterpret_cast<const char32_t*>(caption)))
                                                : 0);
    klpw::CHRconvToUniChar body(text, text ? std::int32_t(std::char_traits<char32_t>::length(
                                                 reinterpret_cast<const char32_t*>(text)))
                                           : 0);
    const os::BPwindowFuncs* w = windows();
    gSetInMessageBox(1);
    bool ok = w && w->messageBox &&
              w->messageBox(reinterpret_cast<const char16_t*>(cap.dataPtr()),
                            reinterpret_cast<const char16_t*>(body.dataPtr()), ask != 0);
    gSetInMessageBox(0);
    return ok ? 1 : 0;
}

void PLGdeliverReply(tPluginClient& client, const tReplyRecord& reply, bool status)
{
    if (!KLPW_CommsStillWaiting(reply.inst))
        return;
    if (status)
        PLGshowStatus(client, PLGstatusReply, reply.type == PLGmessRDownloadControl);
    unsigned char text[PLGtextCapacity + 1];
    std::size_t n = std::min(reply.text.size(), PLGtextCapacity);
    text[0] = std::uint8_t(n);
    std::memcpy(text + 1, reply.text.data(), n);
    KLPW_CommsResult(reply.inst, reply.type, reply.data, reply.length, text);
}
