// os/drop: the drops not yet finished, by number, under one mutex.
#include "os/drop.h"

#include <map>
#include <set>
#include <mutex>
#include <utility>

#include "os/window.h"

namespace os {

namespace {

// Stores each drop under a number that callers pass around in its place, and finds the window a
// drop should go to. A drop is added, read as often as needed with dropGet, and stays in the map
// until dropFinish erases it. Files and text share one record, told apart by a flag.
struct Drop {
    Point at;
    std::vector<std::string> files;
    bool text = false;
};
struct Drops {
    std::mutex lock;
    std::map<uint32_t, Drop> kept;
    uint32_t next = 1;
    std::set<Win> takeText;
};
Drops& drops()
{
    static Drops d;
    return d;
}

}  // namespace

namespace {
uint32_t keep(Drop drop)
{
    Drops& d = drops();
    std::lock_guard<std::mutex> g(d.lock);
    uint32_t n = d.next++;
    // Zero is skipped when the counter wraps: after 4294967295 the next number is 1.
    if (!d.next)
        d.next = 1;
    d.kept[n] = std::move(drop);
    return n;
}
}  // namespace

uint32_t dropAdd(Point at, std::vector<std::string> files) { return keep(Drop{at, std::move(files), false}); }

// The text travels as the single entry of files, so dropGet hands it out as files[0].
uint32_t dropAddText(Point at, std::string text) { return keep(Drop{at, {std::move(text)}, true}); }

bool dropIsText(uint32_t drop)
{
    Drops& d = drops();
    std::lock_guard<std::mutex> g(d.lock);
    auto it = d.kept.find(drop);
    return it != d.kept.end() && it->second.text;
}

void dropTakeText(Win win, bool on)
{
    Drops& d = drops();
    std::lock_guard<std::mutex> g(d.lock);
    if (on)
        d.takeText.insert(win);
    else
        d.takeText.erase(win);
}

Win dropTextTarget(Point screen)
{
    for (Win w = winFromPoint(screen); w; w = winParent(w)) {
        Drops& d = drops();
        // Held for one step of the climb only, so winParent is called without this mutex.
        std::lock_guard<std::mutex> g(d.lock);
        if (d.takeText.count(w))
            return w;
    }
    return 0;
}

bool dropGet(uint32_t drop, Point& at, std::vector<std::string>& files)
{
    Drops& d = drops();
    std::lock_guard<std::mutex> g(d.lock);
    auto it = d.kept.find(drop);
    // On false, at and files keep what the caller had in them.
    if (it == d.kept.end())
        return false;
    at = it->second.at;
    files = it->second.files;
    return true;
}

void dropFinish(uint32_t drop)
{
    Drops& d = drops();
    std::lock_guard<std::mutex> g(d.lock);
    // Erasing an unknown number does nothing, so finishing twice is harmless.
    d.kept.erase(drop);
}

Win dropTarget(Point screen)
{
    for (Win w = winFromPoint(screen); w; w = winParent(w))
        if (winGetLong32(w, wl::exStyle) & wsx::acceptFiles)
            return w;
    return 0;
}

}  // namespace os
