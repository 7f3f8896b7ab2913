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
};

Board& board()
{
    static Board b;
    return b;
}

}  // namespace

void clipboardEmpty()
{
    Board& b = board();
    std::lock_guard<std::mutex> g(b.lock);
    b.items.clear();
    b.sequence++;
}

void clipboardPut(uint32_t format, const uint8_t* data, size_t n)
{
    Board& b = board();
    std::vector<uint8_t> bytes(data, data + (data ? n : 0));
    std::lock_guard<std::mutex> g(b.lock);
    auto it = std::find_if(b.items.begin(), b.items.end(), [format](const auto& i) { return i.first == format; });
    if (it != b.items.end())
        it->second = std::move(bytes);
    else
        b.items.emplace_back(format, std::move(bytes));
    b.sequence++;
}

bool clipboardHas(uint32_t format)
{
    Board& b = board();
    std::lock_guard<std::mutex> g(b.lock);
    return std::any_of(b.items.begin(), b.items.end(), [format](const auto& i) { return i.first == format; });
}

bool clipboardGet(uint32_t format, std::vector<uint8_t>& out)
{
    Board& b = board();
    std::lock_guard<std::mutex> g(b.lock);
    out.clear();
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
    std::lock_guard<std::mutex> g(b.lock);
    std::vector<uint32_t> out;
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
