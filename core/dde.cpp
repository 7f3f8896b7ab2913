// DDE records, their channels and advise links, the server handler and the
// pending values. Each record's instance hands its transactions to that
// record, so two libraries of the program can talk to each other.
#include "core/dde.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <set>

#include "core/clipboard.h"
#include "core/strings.h"
#include "core/texts.h"
#include "os/atom.h"
#include "os/clipboard.h"
#include "os/dde.h"

namespace {

constexpr int applicationText = 849;
constexpr int linkText = 10550;
constexpr int firstStatusText = 850, statusTexts = 6;
constexpr int firstFormatText = 870, formatTexts = 5;
constexpr uint32_t textFormat = 1, metafileFormat = 3, dibFormat = 8;
constexpr int firstPastedChannel = 9;
constexpr size_t longestItem = 255;
constexpr const char* systemTopic = "System";
const char* const systemItems[] = {"SysItems", "Topics", "Formats", "Status"};

struct Channel {
    uint32_t conversation = 0;
    int number = 0;
    std::string service, topic;
};

struct Link {
    std::string item;
    uint32_t conversation = 0;
    bool pasted = false;
    uint32_t format = 0;
};

bool same(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string text(int number)
{
    str255 s;
    int n = RESloadString(number, s);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(std::max(n, 0)));
}

}  // namespace

struct DDErecord {
    std::shared_ptr<ddelibrary> library;
    uint32_t instance = 0;
    bool registered = false;
    std::string service, topic;
    int channel = 1;
    bool options[3] = {true, true, true};
    bool accept[4] = {false, false, false, false};  // the server is off until asked for
    uint32_t timeoutMs = 30000;
    std::vector<Channel> channels;  // newest first
    std::vector<uint32_t> serverConversations;
    std::vector<Link> clientLinks, serverLinks;
    std::string executeText;
};

namespace {

struct Globals {
    std::vector<DDErecord*> records;  // in the order the libraries opened
    DDErecord* current = nullptr;
    int nextPasted = firstPastedChannel;
    std::deque<DDEpending> pending;
    std::set<uint32_t> live;  // ids of pending values not applied yet
    uint32_t nextId = 1;
};

Globals& g()
{
    static Globals s;
    return s;
}

bool isOpen(const DDErecord* r) { return r && std::find(g().records.begin(), g().records.end(), r) != g().records.end(); }

// ---- value layer ----

std::vector<uint32_t> formatsOf(int type)
{
    if (type == DDEtypePicture)
        return {metafileFormat, dibFormat};
    if (type == DDEtypeBinary)
        return {metafileFormat, dibFormat, textFormat};
    return {textFormat};
}

bool readAsText(DDErecord& r, const std::string& item, std::vector<uint8_t>& out)
{
    DDEvalue v;
    if (!r.library->readValue(item, v))
        return false;
    out = DDEvalueToText(v);
    return true;
}

void queuePending(const DDErecord& r, const std::string& item, int kind, const std::vector<uint8_t>& data, bool asList,
                  int channel)
{
    Globals& s = g();
    DDEpending p;
    p.record = &r;
    p.item = item;
    p.kind = kind;
    p.value = DDEtextToValue(data.data(), data.size(), asList);
    p.channel = channel;
    p.id = s.nextId++;
    s.live.insert(p.id);
    s.pending.push_back(std::move(p));
}

// ---- the instance and the server ----

os::DdeAnswer serverHandler(DDErecord& r, const os::DdeTransaction& t);

bool ensureInstance(DDErecord& r)
{
    if (!r.instance)
        r.instance = os::ddeInitialize([&r](const os::DdeTransaction& t) { return serverHandler(r, t); }, 0);
    return r.instance != 0;
}

bool anyAccept(const DDErecord& r) { return std::any_of(std::begin(r.accept), std::end(r.accept), [](bool b) { return b; }); }

void closeConversation(DDErecord& r, uint32_t conversation)
{
    auto drop = [&](std::vector<Link>& links) {
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [&](const Link& l) { return l.conversation == conversation; }),
                    links.end());
    };
    drop(r.clientLinks);
    drop(r.serverLinks);
    r.channels.erase(std::remove_if(r.channels.begin(), r.channels.end(),
                                    [&](const Channel& c) { return c.conversation == conversation; }),
                     r.channels.end());
    r.serverConversations.erase(std::remove(r.serverConversations.begin(), r.serverConversations.end(), conversation),
                                r.serverConversations.end());
    os::ddeDisconnectConversation(conversation, r.instance);
}

void reevaluate(DDErecord& r)
{
    if (anyAccept(r)) {
        if (!ensureInstance(r))
            return;
        if (!r.registered) {
            r.service = text(applicationText);
            std::string name = r.library->name();
            size_t dot = name.rfind('.');
            r.topic = dot == std::string::npos ? name : name.substr(0, dot);
            r.registered = !r.service.empty() && os::ddeNameService(r.instance, r.service, true);
        }
        uint32_t filter = 0;
        if (!r.accept[DDEacceptExecutes])
            filter |= os::ddeFailExecutes;
        if (!r.accept[DDEacceptAdvises])
            filter |= os::ddeFailAdvises;
        if (!r.accept[DDEacceptPokes])
            filter |= os::ddeFailPokes;
        os::ddeSetFilter(r.instance, filter);
    } else if (r.registered) {
        os::ddeSetFilter(r.instance, os::ddeFailAllServer);
        os::ddeNameService(r.instance, "", false);
        r.registered = false;
        std::vector<uint32_t> conversations = r.serverConversations;
        for (uint32_t c : conversations)
            closeConversation(r, c);
    }
}

std::vector<uint8_t> nameList(const std::vector<std::string>& names)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < names.size(); i++) {
        if (i)
            out.push_back('\t');
        out.insert(out.end(), names[i].begin(), names[i].end());
    }
    out.push_back(0);
    return out;
}

os::DdeAnswer systemRequest(DDErecord& r, const std::string& item)
{
    os::DdeAnswer a;
    std::vector<std::string> names;
    if (same(item, "SysItems")) {
        names.assign(std::begin(systemItems), std::end(systemItems));
    } else if (same(item, "Formats")) {
        for (int i = 0; i < formatTexts; i++)
            names.push_back(text(firstFormatText + i));
    } else if (same(item, "Topics")) {
        names.push_back(r.topic);
    } else if (same(item, "Status")) {
        int busy = r.library->busyState();
        if (busy != 1 && busy != 2)
            return a;
        names.push_back(text(busy == 1 ? 853 : 854));
    } else {
        return a;
    }
    a.hasData = true;
    a.data = nameList(names);
    return a;
}

bool offers(DDErecord& r, const std::string& item, uint32_t format, int& type)
{
    if (item.size() > longestItem)
        return false;
    type = r.library->valueType(item);
    if (type < 0)
        return false;
    std::vector<uint32_t> f = formatsOf(type);
    return std::find(f.begin(), f.end(), format) != f.end();
}

bool isOwnTopic(const DDErecord& r, const std::string& topic) { return topic.empty() || same(topic, r.topic); }

os::DdeAnswer serverHandler(DDErecord& r, const os::DdeTransaction& t)
{
    os::DdeAnswer a;
    int type = 0;
    switch (t.type) {
    case os::ddeConnect:
        a.result = anyAccept(r) && (isOwnTopic(r, t.topic) || same(t.topic, systemTopic));
        return a;
    case os::ddeConnectConfirm: r.serverConversations.push_back(t.conversation); return a;
    case os::ddeDisconnect: {
        closeConversation(r, t.conversation);
        reevaluate(r);
        return a;
    }
    case os::ddeRequest:
        if (same(t.topic, systemTopic))
            return systemRequest(r, t.item);
        if (!r.accept[DDEacceptRequests] || !offers(r, t.item, t.format, type) || t.format != textFormat)
            return a;
        a.hasData = readAsText(r, t.item, a.data);
        return a;
    case os::ddeAdviseStart:
        if (!r.accept[DDEacceptAdvises] || !offers(r, t.item, t.format, type))
            return a;
        r.serverLinks.push_back(Link{t.item, t.conversation, false, t.format});
        a.result = 1;
        return a;
    case os::ddeAdviseRequest:
        if (t.format == textFormat && r.library->valueType(t.item) >= 0)
            a.hasData = readAsText(r, t.item, a.data);
        return a;
    case os::ddeAdviseStop:
        r.serverLinks.erase(std::remove_if(r.serverLinks.begin(), r.serverLinks.end(),
                                           [&](const Link& l) {
                                               return l.conversation == t.conversation && same(l.item, t.item) &&
                                                      (!t.format || l.format == t.format);
                                           }),
                            r.serverLinks.end());
        a.result = 1;
        return a;
    case os::ddePoke:
        if (!r.accept[DDEacceptPokes] || !offers(r, t.item, t.format, type) || t.format != textFormat)
            return a;
        queuePending(r, t.item, 3, t.data, type == DDEtypeList, r.channel);
        a.result = os::ddeAck;
        return a;
    case os::ddeAdviseData:
        for (const Link& l : r.clientLinks)
            if (l.conversation == t.conversation && same(l.item, t.item) && l.format == t.format &&
                t.format == textFormat) {
                queuePending(r, l.item, 2, t.data, r.library->valueType(l.item) == DDEtypeList, r.channel);
                a.result = os::ddeAck;
            }
        return a;
    case os::ddeExecute: {
        if (!r.accept[DDEacceptExecutes])
            return a;
        std::string code(t.data.begin(), std::find(t.data.begin(), t.data.end(), uint8_t(0)));
        if (r.library->execute(code))
            a.result = os::ddeAck;
        return a;
    }
    }
    return a;
}

// ---- client side ----

DDErecord* rec() { return DDEgetServerContext(); }

// The conversation of the current channel: the newest channel of that number.
uint32_t currentConversation(const DDErecord& r)
{
    for (const Channel& c : r.channels)
        if (c.number == r.channel)
            return c.conversation;
    return 0;
}

bool openChannel(DDErecord& r, const std::string& service, const std::string& topic, int number)
{
    if (!ensureInstance(r))
        return false;
    uint32_t conversation = os::ddeConnectTo(r.instance, service, topic);
    if (!conversation)
        return false;
    r.channels.insert(r.channels.begin(), Channel{conversation, number, service, topic});
    return true;
}

// A client transfer trying the formats of the item's value in order: plain text carries the
// data, any other format none, so it moves on to the next.
bool transfer(DDErecord& r, uint32_t conversation, os::DdeType type, const std::string& item,
              const std::vector<uint8_t>& data, std::vector<uint8_t>* out, uint32_t* used)
{
    if (!conversation)
        return false;
    int valueType = r.library->valueType(item);
    for (uint32_t f : formatsOf(valueType < 0 ? 0 : valueType)) {
        if (f != textFormat)
            continue;  // no data in that format
        if (os::ddeClientTransaction(conversation, type, item, f, data, out, r.timeoutMs)) {
            if (used)
                *used = f;
            return true;
        }
    }
    return false;
}

bool requestInto(DDErecord& r, uint32_t conversation, const std::string& item)
{
    std::vector<uint8_t> data;
    if (!transfer(r, conversation, os::ddeRequest, item, {}, &data, nullptr))
        return false;
    return r.library->assignValue(item, DDEtextToValue(data.data(), data.size(),
                                                       r.library->valueType(item) == DDEtypeList));
}

bool adviseStart(DDErecord& r, uint32_t conversation, const std::string& item, bool pasted)
{
    if (!conversation)
        return false;
    // The link is recorded first, so data that arrives as the loop starts finds it.
    r.clientLinks.push_back(Link{item, conversation, pasted, textFormat});
    uint32_t used = 0;
    if (transfer(r, conversation, os::ddeAdviseStart, item, {}, nullptr, &used))
        return true;
    for (auto it = r.clientLinks.begin(); it != r.clientLinks.end(); ++it)
        if (it->conversation == conversation && same(it->item, item) && it->pasted == pasted) {
            r.clientLinks.erase(it);
            break;
        }
    return false;
}

void adviseStopOn(DDErecord& r, uint32_t conversation, const std::string& item, bool pastedOnly)
{
    for (size_t i = r.clientLinks.size(); i-- > 0;) {
        const Link l = r.clientLinks[i];
        if (l.conversation == conversation && same(l.item, item) && (!pastedOnly || l.pasted)) {
            os::ddeClientTransaction(conversation, os::ddeAdviseStop, item, l.format, {}, nullptr, r.timeoutMs);
            r.clientLinks.erase(r.clientLinks.begin() + ptrdiff_t(i));
        }
    }
}

uint32_t linkFormat()
{
    uint32_t f = os::atomFind("Link");
    return f ? f : os::atomAdd("Link");
}

}  // namespace

// ---- records ----

DDErecord* DDEcreateRecord(std::shared_ptr<ddelibrary> library)
{
    if (!library)
        return nullptr;
    auto* r = new DDErecord;
    r->library = std::move(library);
    Globals& s = g();
    s.records.push_back(r);
    // Values received before the library opened are dropped.
    s.live.clear();
    reevaluate(*r);
    return r;
}

void DDEdestroyRecord(DDErecord* r)
{
    Globals& s = g();
    auto it = std::find(s.records.begin(), s.records.end(), r);
    if (it == s.records.end())
        return;
    s.records.erase(it);
    if (s.current == r)
        s.current = nullptr;
    if (r->instance) {
        os::ddeNameService(r->instance, "", false);
        os::ddeUninitialize(r->instance);
    }
    delete r;
}

DDErecord* DDEgetServerContext()
{
    Globals& s = g();
    if (isOpen(s.current))
        return s.current;
    return s.records.empty() ? nullptr : s.records.front();
}

bool DDEsetServerLibrary(const std::string& name)
{
    Globals& s = g();
    if (name.empty()) {
        s.current = nullptr;
        return true;
    }
    for (DDErecord* r : s.records)
        if (same(r->library->name(), name)) {
            s.current = r;
            return true;
        }
    return false;
}

std::string DDEgetServerLibrary()
{
    Globals& s = g();
    if (!isOpen(s.current)) {
        s.current = nullptr;
        return {};
    }
    return s.current->library->name();
}

// ---- commands ----

bool DDEsetChannel(int channel)
{
    DDErecord* r = rec();
    if (!r || channel < 1 || channel > 8 || channel == r->channel)
        return false;
    r->channel = channel;
    return true;
}

int DDEcurrentChannel()
{
    DDErecord* r = rec();
    return r ? r->channel : 0;
}

bool DDEopenChannel(const std::string& text)
{
    DDErecord* r = rec();
    if (!r)
        return false;
    size_t bar = text.find('|');
    std::string service = text.substr(0, bar), topic = bar == std::string::npos ? "" : text.substr(bar + 1);
    return openChannel(*r, service, topic, r->channel);
}

void DDEcloseChannels(bool all)
{
    DDErecord* r = rec();
    if (!r)
        return;
    // Without all, the current channel alone: the newest of its number, so an older channel
    // opened on the number becomes the current one again.
    std::vector<uint32_t> closing;
    if (!all) {
        if (uint32_t c = currentConversation(*r))
            closing.push_back(c);
    } else {
        for (const Channel& c : r->channels)
            closing.push_back(c.conversation);
    }
    for (uint32_t c : closing) {
        std::vector<Link> links = r->clientLinks;
        for (const Link& l : links)
            if (l.conversation == c)
                adviseStopOn(*r, c, l.item, false);
        closeConversation(*r, c);
    }
    reevaluate(*r);
}

bool DDErequest(const std::string& item)
{
    DDErecord* r = rec();
    return r && requestInto(*r, currentConversation(*r), item);
}

bool DDEadviseStart(const std::string& item)
{
    DDErecord* r = rec();
    return r && adviseStart(*r, currentConversation(*r), item, false);
}

void DDEadviseStop(const std::string& item, bool allChannels)
{
    DDErecord* r = rec();
    if (!r)
        return;
    if (!allChannels) {
        if (uint32_t c = currentConversation(*r))
            adviseStopOn(*r, c, item, false);
        return;
    }
    std::vector<Channel> channels = r->channels;
    for (const Channel& c : channels)
        adviseStopOn(*r, c.conversation, item, false);
}

bool DDEpoke(const std::string& item)
{
    DDErecord* r = rec();
    if (!r)
        return false;
    std::vector<uint8_t> data;
    return readAsText(*r, item, data) && transfer(*r, currentConversation(*r), os::ddePoke, item, data, nullptr, nullptr);
}

bool DDEexecute(const std::string& text)
{
    DDErecord* r = rec();
    if (!r)
        return false;
    uint32_t c = currentConversation(*r);
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return c && os::ddeClientTransaction(c, os::ddeExecute, "", textFormat, data, nullptr, r->timeoutMs);
}

bool DDEpokeExecuteItem(const std::vector<uint8_t>& data)
{
    DDErecord* r = rec();
    if (!r || r->executeText.empty())
        return false;
    uint32_t c = currentConversation(*r);
    return c && os::ddeClientTransaction(c, os::ddePoke, r->executeText, textFormat, data, nullptr, r->timeoutMs);
}

void DDEsetAccept(DDEaccept which, bool on)
{
    DDErecord* r = rec();
    if (!r || which < DDEacceptPokes || which > DDEacceptExecutes)
        return;
    r->accept[which] = on;
    reevaluate(*r);
}

bool DDEaccepts(DDEaccept which)
{
    DDErecord* r = rec();
    return r && which >= DDEacceptPokes && which <= DDEacceptExecutes && r->accept[which];
}

void DDEsetOption(int which, bool on)
{
    DDErecord* r = rec();
    if (r && which >= 0 && which < 3)
        r->options[which] = on;
}

bool DDEoption(int which)
{
    DDErecord* r = rec();
    return r && which >= 0 && which < 3 && r->options[which];
}

void DDEsetTimeout(int32_t seconds)
{
    if (DDErecord* r = rec())
        r->timeoutMs = uint32_t(std::clamp<int64_t>(int64_t(seconds) * 1000, 0, 0x7FFFFFFF));
}

void DDEpostAdvise()
{
    DDErecord* r = rec();
    if (!r || !r->instance)
        return;
    std::vector<Link> links = r->serverLinks;
    std::set<std::string> done;
    for (const Link& l : links)
        if (done.insert(l.item).second)
            os::ddePostAdvise(r->instance, r->topic, l.item);
}

void DDEclearExecuteText()
{
    if (DDErecord* r = rec())
        r->executeText.clear();
}

bool DDEappendExecuteText(const std::string& text)
{
    DDErecord* r = rec();
    if (!r)
        return false;
    r->executeText += text;
    return true;
}

bool DDEserverRegistered()
{
    DDErecord* r = rec();
    return r && r->registered;
}

// ---- links ----

int DDEnextPastedChannel() { return g().nextPasted; }

bool DDElinkCommand(DDElinkOp op, const std::string& item, bool withText)
{
    DDErecord* r = rec();
    if (!r)
        return false;
    if (op == DDElinkCopy || op == DDElinkCopyReplacing) {
        std::string name = r->library->name();
        str255 topic, it;
        topic.set(name.substr(0, name.find('.')).c_str(), STRtagOs);
        it.set(item.c_str(), STRtagOs);
        DDEputLinkOnClipboard(topic, it, op == DDElinkCopyReplacing);
        if (withText) {
            std::string t = text(linkText);
            t.push_back(0);
            os::clipboardPut(os::ClipText, reinterpret_cast<const uint8_t*>(t.data()), t.size());
        }
        return true;
    }
    if (op == DDElinkRemove) {
        std::vector<Channel> channels = r->channels;
        for (const Channel& c : channels)
            adviseStopOn(*r, c.conversation, item, true);
        return true;
    }
    if (op != DDElinkPaste)
        return false;
    std::vector<uint8_t> link;
    if (!os::clipboardGet(linkFormat(), link))
        return false;
    std::string parts[3];
    size_t at = 0;
    for (std::string& p : parts) {
        while (at < link.size() && link[at])
            p.push_back(char(link[at++]));
        if (at++ >= link.size())
            return false;  // a link of fewer than three texts
    }
    const std::string &service = parts[0], &topic = parts[1], &linked = parts[2];
    int number = 0;
    for (const Channel& c : r->channels)
        if (same(c.service, service) && same(c.topic, topic)) {
            number = c.number;
            break;
        }
    if (!number) {
        Globals& s = g();
        if (!openChannel(*r, service, topic, s.nextPasted))
            return false;
        number = s.nextPasted++;
    }
    int saved = r->channel;
    r->channel = number;
    uint32_t c = currentConversation(*r);
    adviseStopOn(*r, c, linked, false);
    bool ok = adviseStart(*r, c, linked, true);
    if (ok) {
        std::vector<uint8_t> data;
        if (transfer(*r, c, os::ddeRequest, linked, {}, &data, nullptr))
            queuePending(*r, linked, 2, data, r->library->valueType(linked) == DDEtypeList, number);
    }
    r->channel = saved;
    return ok;
}

// ---- pending values ----

bool DDEtakePending(DDEpending& out)
{
    Globals& s = g();
    if (s.pending.empty())
        return false;
    out = std::move(s.pending.front());
    s.pending.pop_front();
    return true;
}

bool DDEapplyPending(const DDEpending& value)
{
    Globals& s = g();
    if (!s.live.erase(value.id) || !isOpen(value.record))
        return false;
    return value.record->library->assignValue(value.item, value.value);
}

// ---- values as text ----

std::vector<uint8_t> DDEvalueToText(const DDEvalue& value)
{
    std::vector<uint8_t> out;
    if (value.isList) {
        for (const auto& row : value.rows) {
            for (size_t c = 0; c < row.size(); c++) {
                if (c)
                    out.push_back('\t');
                for (char ch : row[c])
                    out.push_back(ch == '\t' || ch == '\r' || ch == '\n' ? ' ' : uint8_t(ch));
            }
            out.push_back('\r');
            out.push_back('\n');
        }
    } else {
        for (char ch : value.text) {
            out.push_back(uint8_t(ch));
            if (ch == '\r')
                out.push_back('\n');
        }
    }
    out.push_back(0);
    return out;
}

DDEvalue DDEtextToValue(const uint8_t* data, size_t n, bool asList)
{
    DDEvalue v;
    size_t end = 0;
    while (data && end < n && data[end])
        end++;
    std::string t(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const uint8_t*>("")), end);
    if (!asList) {
        v.text = std::move(t);
        return v;
    }
    v.isList = true;
    size_t i = 0;
    while (i < t.size()) {
        size_t e = t.find_first_of("\r\n", i);
        std::string line = t.substr(i, e == std::string::npos ? std::string::npos : e - i);
        std::vector<std::string> row;
        for (size_t s = 0;;) {
            size_t tab = line.find('\t', s);
            row.push_back(line.substr(s, tab == std::string::npos ? std::string::npos : tab - s));
            if (tab == std::string::npos)
                break;
            s = tab + 1;
        }
        v.rows.push_back(std::move(row));
        if (e == std::string::npos)
            break;
        i = e + (t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n' ? 2 : 1);
    }
    return v;
}
