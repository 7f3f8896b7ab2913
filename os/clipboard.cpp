// os/clipboard: the in-process clipboard: an ordered list of (format, bytes)
// under one mutex.
#include "os/clipboard.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace os {

namespace {

struct Board {
    std::mutex lock;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> items;
    uint32_t sequence = 0;
    ClipboardPeer* peer = nullptr;  // read and changed under peerLock
    std::mutex peerLock;
};

// Runs ask with the peer while another program holds the desktop's clipboard
// (the peer cannot unregister meanwhile); false when none does.
template <class Ask>
bool askForeign(Board& b, Ask ask, bool& answer)
{
    std::lock_guard<std::mutex> g(b.peerLock);
    if (!b.peer || !b.peer->clipboardForeign())
        return false;
    answer = ask(*b.peer);
    return true;
}

void tellPeer(Board& b)
{
    std::lock_guard<std::mutex> g(b.peerLock);
    if (b.peer)
        b.peer->clipboardClaimed();
}

Board& board()
{
    static Board b;
    return b;
}

}  // namespace

void clipboardEmpty()
{
    Board& b = board();
    {
        std::lock_guard<std::mutex> g(b.lock);
        b.items.clear();
        b.sequence++;
    }
    tellPeer(b);
}

void clipboardPut(uint32_t format, const uint8_t* data, size_t n)
{
    Board& b = board();
    std::vector<uint8_t> bytes(data, data + (data ? n : 0));
    {
        std::lock_guard<std::mutex> g(b.lock);
        auto it = std::find_if(b.items.begin(), b.items.end(), [format](const auto& i) { return i.first == format; });
        if (it != b.items.end())
            it->second = std::move(bytes);
        else
            b.items.emplace_back(format, std::move(bytes));
        b.sequence++;
    }
    tellPeer(b);
}

bool clipboardHas(uint32_t format)
{
    Board& b = board();
    bool answer = false;
    if (askForeign(
            b,
            [format](ClipboardPeer& peer) {
                std::vector<uint32_t> there = peer.clipboardForeignFormats();
                return std::find(there.begin(), there.end(), format) != there.end();
            },
            answer))
        return answer;
    return clipboardHasOwn(format);
}

bool clipboardHasOwn(uint32_t format)
{
    Board& b = board();
    std::lock_guard<std::mutex> g(b.lock);
    return std::any_of(b.items.begin(), b.items.end(), [format](const auto& i) { return i.first == format; });
}

bool clipboardGet(uint32_t format, std::vector<uint8_t>& out)
{
    Board& b = board();
    out.clear();
    bool answer = false;
    // Another program's text comes as the plain-text format, ended by a NUL.
    if (askForeign(
            b,
            [format, &out](ClipboardPeer& peer) {
                if (!peer.clipboardForeignGet(format, out))
                    return false;
                if (format == ClipText)
                    out.push_back(0);
                return true;
            },
            answer))
        return answer;
    return clipboardGetOwn(format, out);
}

bool clipboardGetOwn(uint32_t format, std::vector<uint8_t>& out)
{
    Board& b = board();
    out.clear();
    std::lock_guard<std::mutex> g(b.lock);
    for (const auto& i : b.items)
        if (i.first == format) {
            out = i.second;
            return true;
        }
    return false;
}

std::vector<uint32_t> clipboardFormats()
{
    Board& b = board();
    std::vector<uint32_t> out;
    bool answer = false;
    if (askForeign(
            b,
            [&out](ClipboardPeer& peer) {
                out = peer.clipboardForeignFormats();
                return true;
            },
            answer))
        return out;
    return clipboardFormatsOwn();
}

std::vector<uint32_t> clipboardFormatsOwn()
{
    Board& b = board();
    std::vector<uint32_t> out;
    std::lock_guard<std::mutex> g(b.lock);
    for (const auto& i : b.items)
        out.push_back(i.first);
    return out;
}

uint32_t clipboardSequence()
{
    Board& b = board();
    std::lock_guard<std::mutex> g(b.lock);
    return b.sequence;
}

}  // namespace os

namespace os {

void clipboardSetPeer(ClipboardPeer* peer)
{
    Board& b = board();
    std::lock_guard<std::mutex> g(b.peerLock);
    b.peer = peer;
}

}  // namespace os
