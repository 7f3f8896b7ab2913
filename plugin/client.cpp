// plugin/client: the client block of an instance: its parameters, the connect list the web
// client receives at every connect, the set-up of the web client for a window, and teardown.
// Parameter texts are kept as the page or the script gave their bytes and read as UTF-8.
#include <algorithm>
#include <cstring>
#include <string>
#include <new>
#include <vector>

#include "guilib/charconv.h"
#include "plugin/plugin.h"
#include "plugin/status.h"

namespace {

const char* const paramNames[PLGparamFirstNumbered] = {"ZarvoServer", "ZarvoLibrary", "ZarvoClass", "WebServerUrl",
                                                       "WebServerScript", "ZarvoUnicodeServer"};

std::vector<klpw::qchar> utf8Chars(const char* text)
{
    if (!text)
        return {};
    klpw::CHRconvFromBytes c(reinterpret_cast<const unsigned char*>(text), std::int32_t(std::strlen(text)));
    return std::vector<klpw::qchar>(c.dataPtr(), c.dataPtr() + c.len());
}

std::vector<klpw::qchar> asciiChars(const char* text) { return std::vector<klpw::qchar>(text, text + std::strlen(text)); }

void addRow(EXTqlist& list, std::int32_t rowNumber, const std::vector<klpw::qchar>& name,
            const std::vector<klpw::qchar>* value, std::int32_t integer = 0)
{
    std::int32_t row = list.insertRow(rowNumber, nullptr, 0);
    list.putColVal(row, 1, name.data(), std::int32_t(name.size()));
    if (value)
        list.putColVal(row, 2, value->data(), std::int32_t(value->size()));
    else
        list.putColVal(row, 2, integer);
}

void freeText(char*& text)
{
    PLGfree(text);
    text = nullptr;
}

}  // namespace

tPluginClient* PLGcreateClient(os::BPinstance* instance)
{
    void* block = PLGalloc(sizeof(tPluginClient));
    void* linkBlock = PLGalloc(sizeof(tCommsLink));
    if (!block || !linkBlock) {
        PLGfree(block);
        PLGfree(linkBlock);
        return nullptr;
    }
    auto* client = new (block) tPluginClient();
    client->link = new (linkBlock) tCommsLink();
    client->link->browser = PLGbrowser();
    client->link->tunnel.instance = instance;
    client->instance = instance;
    return client;
}

const char* PLGsetParam(tPluginClient& client, int slot, const char* text)
{
    if (slot < 0 || slot >= PLGparamCount)
        return "";
    char*& stored = client.params[slot];
    if (text) {
        freeText(stored);
        if (*text)
            stored = PLGcopyText(text);
    }
    return stored ? stored : "";
}

const char* PLGsetNumberedParam(tPluginClient& client, int index, const char* text)
{
    if (index < 1 || index > 9)
        return "";
    return PLGsetParam(client, PLGparamFirstNumbered + index - 1, text);
}

void PLGbuildConnectList(tPluginClient& client, EXTqlist& list)
{
    std::vector<klpw::qchar> platform = asciiChars("WINDOWSU");
    addRow(list, 0, asciiChars("ZarvoPlatform"), &platform);
    for (int slot : {PLGparamWebServerUrl, PLGparamWebServerScript, PLGparamLibrary, PLGparamClass, PLGparamServer}) {
        std::vector<klpw::qchar> value = utf8Chars(client.params[slot]);
        addRow(list, 0, asciiChars(paramNames[slot]), &value);
    }
    if (client.silent && client.windowInstance && *client.windowInstance) {
        std::vector<klpw::qchar> value = utf8Chars(client.windowInstance);
        addRow(list, 1, asciiChars("wndinst"), &value);
    }
    if (client.params[PLGparamUnicodeServer])
        addRow(list, 1, asciiChars("ZarvoUnicodeServer"), nullptr, 1);
    for (int i = 1; i <= 9; ++i) {
        const char* text = client.params[PLGparamFirstNumbered + i - 1];
        if (!text)
            continue;
        std::vector<klpw::qchar> all = utf8Chars(text);
        auto eq = std::find(all.begin(), all.end(), klpw::qchar('='));
        if (eq == all.end()) {
            std::string own = "Param" + std::to_string(i);
            addRow(list, 0, asciiChars(own.c_str()), &all);
        } else {
            std::vector<klpw::qchar> name(all.begin(), eq), value(eq + 1, all.end());
            addRow(list, 0, name, &value);
        }
    }
}

void PLGfreeClient(tPluginClient* client)
{
    if (!client)
        return;
    if (client->link) {
        client->link->~tCommsLink();
        PLGfree(client->link);
    }
    client->~tPluginClient();
    PLGfree(client);
}

void PLGtearDownClient(tPluginClient& client)
{
    if (client.inst && KLPW_isTestMode(client.inst))
        PLGshowStatus(client, PLGstatusEndPlayback);
    freeText(client.redirectUrl);
    freeText(client.redirectFrame);
    freeText(client.redirectWindow);
    if (client.link)
        PLGstopProgress(*client.link);
    PLGdestroyStatus(client);
    if (client.inst)
        KLPW_Delete(client.inst);
    client.inst = nullptr;
    if (client.link)
        PLGcloseTransport(*client.link);
    for (auto& p : client.params)
        freeText(p);
    freeText(client.windowInstance);
    delete client.statusFile;
    client.statusFile = nullptr;
}
