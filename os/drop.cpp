// os/drop: the drops not yet finished, by number, under one mutex.
#include "os/drop.h"

#include <map>
#include <mutex>
#include <utility>

#include "os/window.h"

namespace os {

namespace {

struct Drop {
    Point at;
    std::vector<std::string> files;
};
struct Drops {
    std::mutex lock;
    std::map<uint32_t, Drop> kept;
    uint32_t next = 1;
};
Drops& drops()
{
    static Drops d;
    return d;
}

}  // namespace

uint32_t dropAdd(Point at, std::vector<std::string> files)
{
    Drops& d = drops();
    std::lock_guard<std::mutex> g(d.lock);
    uint32_t n = d.next++;
    if (!d.next)
        d.next = 1;
    d.kept[n] = Drop{at, std::move(files)};
    return n;
}

bool dropGet(uint32_t drop, Point& at, std::vector<std::string>& files)
{
    Drops& d = drops();
    std::lock_guard<std::mutex> g(d.lock);
    auto it = d.kept.find(drop);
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
