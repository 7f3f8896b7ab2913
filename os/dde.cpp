// os/dde: the instances, their service names, conversations and advise loops
// of this process. Callbacks are copied before they run, and every record is
// looked up again after one returns, since a callback may end a conversation.
#include "os/dde.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace os {

namespace {

struct Instance {
    DdeCallback callback;
    uint32_t filter = 0;
    std::vector<std::string> services;
};

struct Conversation {
    uint32_t client = 0, server = 0;
    std::string service, topic;
};

struct Loop {
    uint32_t conversation = 0;
    std::string item;
    uint32_t format = 0;
};

struct State {
    uint32_t nextInstance = 1, nextConversation = 1;
    std::map<uint32_t, Instance> instances;
    std::map<uint32_t, Conversation> conversations;
    std::vector<Loop> loops;
};

State& state()
{
    static State s;
    return s;
}

bool same(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The filter of a server refuses the transaction.
bool filtered(uint32_t filter, DdeType type)
{
    if (filter & ddeFailAllServer)
        return true;
    switch (type) {
    case ddePoke: return filter & ddeFailPokes;
    case ddeExecute: return filter & ddeFailExecutes;
    case ddeAdviseStart:
    case ddeAdviseStop:
    case ddeAdviseRequest: return filter & ddeFailAdvises;
    default: return false;
    }
}

DdeAnswer call(uint32_t instance, const DdeTransaction& t)
{
    auto it = state().instances.find(instance);
    if (it == state().instances.end() || !it->second.callback)
        return {};
    DdeCallback cb = it->second.callback;  // the callback may end the instance
    return cb(t);
}

DdeTransaction about(DdeType type, uint32_t conversation, const Conversation& c)
{
    DdeTransaction t;
    t.type = type;
    t.conversation = conversation;
    t.service = c.service;
    t.topic = c.topic;
    return t;
}

}  // namespace

uint32_t ddeInitialize(DdeCallback callback, uint32_t filter)
{
    if (!callback)
        return 0;
    State& s = state();
    uint32_t id = s.nextInstance++;
    s.instances[id] = Instance{std::move(callback), filter, {}};
    return id;
}

void ddeSetFilter(uint32_t instance, uint32_t filter)
{
    auto it = state().instances.find(instance);
    if (it != state().instances.end())
        it->second.filter = filter;
}

void ddeUninitialize(uint32_t instance)
{
    State& s = state();
    std::vector<uint32_t> ends;
    for (const auto& [id, c] : s.conversations)
        if (c.client == instance || c.server == instance)
            ends.push_back(id);
    for (uint32_t id : ends)
        ddeDisconnectConversation(id, instance);
    s.instances.erase(instance);
}

bool ddeNameService(uint32_t instance, const std::string& service, bool registerIt)
{
    auto it = state().instances.find(instance);
    if (it == state().instances.end())
        return false;
    std::vector<std::string>& names = it->second.services;
    if (!registerIt) {
        if (service.empty()) {
            names.clear();
            return true;
        }
        auto n = std::find_if(names.begin(), names.end(), [&](const std::string& x) { return same(x, service); });
        if (n == names.end())
            return false;
        names.erase(n);
        return true;
    }
    if (service.empty())
        return false;
    if (std::none_of(names.begin(), names.end(), [&](const std::string& x) { return same(x, service); }))
        names.push_back(service);
    return true;
}

bool ddeServiceRegistered(const std::string& service)
{
    for (const auto& [id, inst] : state().instances)
        for (const std::string& n : inst.services)
            if (same(n, service))
                return true;
    return false;
}

uint32_t ddeConnectTo(uint32_t client, const std::string& service, const std::string& topic)
{
    State& s = state();
    if (!s.instances.count(client))
        return 0;
    // The servers are asked in the order they were made; each of its names is offered.
    std::vector<std::pair<uint32_t, std::string>> offers;
    for (const auto& [id, inst] : s.instances)
        for (const std::string& n : inst.services)
            if (service.empty() || same(n, service))
                offers.emplace_back(id, n);
    for (const auto& [server, name] : offers) {
        auto it = s.instances.find(server);
        if (it == s.instances.end() || filtered(it->second.filter, ddeConnect))
            continue;
        DdeTransaction t;
        t.type = ddeConnect;
        t.service = name;
        t.topic = topic;
        if (!call(server, t).result)
            continue;
        uint32_t id = s.nextConversation++;
        s.conversations[id] = Conversation{client, server, name, topic};
        call(server, about(ddeConnectConfirm, id, s.conversations[id]));
        if (s.conversations.count(id))
            return id;
    }
    return 0;
}

bool ddeDisconnectConversation(uint32_t conversation, uint32_t instance)
{
    State& s = state();
    auto it = s.conversations.find(conversation);
    if (it == s.conversations.end())
        return false;
    Conversation c = it->second;
    s.conversations.erase(it);
    s.loops.erase(std::remove_if(s.loops.begin(), s.loops.end(),
                                 [&](const Loop& l) { return l.conversation == conversation; }),
                  s.loops.end());
    uint32_t other = instance == c.client ? c.server : c.client;
    call(other, about(ddeDisconnect, conversation, c));
    return true;
}

bool ddeConversationAlive(uint32_t conversation) { return state().conversations.count(conversation) != 0; }

bool ddeClientTransaction(uint32_t conversation, DdeType type, const std::string& item, uint32_t format,
                          const std::vector<uint8_t>& data, std::vector<uint8_t>* out, uint32_t)
{
    State& s = state();
    auto it = s.conversations.find(conversation);
    if (it == s.conversations.end() || type < ddeRequest || type > ddeAdviseStop)
        return false;
    const Conversation c = it->second;
    auto server = s.instances.find(c.server);
    if (server == s.instances.end() || filtered(server->second.filter, type))
        return false;
    DdeTransaction t = about(type, conversation, c);
    t.item = item;
    t.format = format;
    t.data = data;
    DdeAnswer a = call(c.server, t);
    if (!s.conversations.count(conversation))
        return false;
    switch (type) {
    case ddeRequest:
        if (!a.hasData)
            return false;
        if (out)
            *out = std::move(a.data);
        return true;
    case ddeAdviseStart:
        if (!a.result)
            return false;
        s.loops.push_back(Loop{conversation, item, format});
        return true;
    case ddeAdviseStop:
        s.loops.erase(std::remove_if(s.loops.begin(), s.loops.end(),
                                     [&](const Loop& l) {
                                         return l.conversation == conversation && same(l.item, item) &&
                                                (!format || l.format == format);
                                     }),
                      s.loops.end());
        return true;
    default: return a.result == ddeAck;
    }
}

void ddePostAdvise(uint32_t server, const std::string& topic, const std::string& item)
{
    State& s = state();
    std::vector<Loop> loops;
    for (const Loop& l : s.loops) {
        auto c = s.conversations.find(l.conversation);
        if (c != s.conversations.end() && c->second.server == server && same(c->second.topic, topic) &&
            same(l.item, item))
            loops.push_back(l);
    }
    for (const Loop& l : loops) {
        auto c = s.conversations.find(l.conversation);
        if (c == s.conversations.end())
            continue;
        const Conversation conv = c->second;
        DdeTransaction ask = about(ddeAdviseRequest, l.conversation, conv);
        ask.item = l.item;
        ask.format = l.format;
        DdeAnswer a = call(conv.server, ask);
        if (!a.hasData || !s.conversations.count(l.conversation))
            continue;
        DdeTransaction give = about(ddeAdviseData, l.conversation, conv);
        give.item = l.item;
        give.format = l.format;
        give.data = std::move(a.data);
        call(conv.client, give);
    }
}

}  // namespace os
