// plugin/status: see status.h.
#include "plugin/status.h"

#include <fstream>

#include "core/byteorder.h"
#include "guilib/charconv.h"

namespace {

constexpr std::size_t headerSize = 2;
constexpr std::size_t entryHeader = 5;

}  // namespace

bool tStatusDisplay::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<unsigned char> bytes;
    char piece[PLGstatusReadPiece];
    while (in.read(piece, sizeof piece) || in.gcount() > 0)
        bytes.insert(bytes.end(), piece, piece + in.gcount());
    return loadBytes(std::move(bytes));
}

bool tStatusDisplay::loadBytes(std::vector<unsigned char> bytes)
{
    file_ = std::move(bytes);
    entries_.clear();
    layout_ = 0;
    frames_ = 0;
    stillCounted_ = false;
    if (file_.size() < headerSize)
        return false;
    layout_ = file_[0];
    std::size_t at = headerSize;
    for (int i = 0; i < file_[1]; ++i) {
        if (file_.size() - at < entryHeader)
            break;
        tStatusEntry e;
        e.id = file_[at];
        e.length = BYTEgetShortBE(file_.data() + at + 1);
        e.ms = std::int16_t(BYTEgetShortBE(file_.data() + at + 3));
        e.offset = at + entryHeader;
        if (file_.size() - e.offset < e.length)
            break;
        entries_.push_back(e);
        at = e.offset + e.length;
    }
    frames_ = int(entries_.size());
    return true;
}

const tStatusEntry* tStatusDisplay::lookUp(std::uint8_t id)
{
    // Every entry is looked at: a still entry standing before the last frame must not hide it.
    for (const auto& e : entries_) {
        if (e.id == 0 && !stillCounted_ && id != 0) {
            stillCounted_ = true;
            --frames_;
        }
        if (e.id == id) {
            if (id == 0 && !stillCounted_) {
                stillCounted_ = true;
                --frames_;
            }
            return &e;
        }
    }
    return nullptr;
}

int tStatusDisplay::tick(std::uint32_t now)
{
    int drawn = 0;
    if (ticks_ >= PLGstatusShowTicks && now >= nextFrameAt_) {
        drawn = frame_;
        const tStatusEntry* e = frames_ > 0 ? lookUp(std::uint8_t(frame_)) : nullptr;
        std::int32_t ms = e ? e->ms : 0;
        nextFrameAt_ = now + std::uint32_t(ms + (frames_ > 0 ? 0 : PLGstatusNoFrameMs));
        if (++frame_ > frames_) {
            frame_ = 1;
            const tStatusEntry* first = frames_ > 0 ? lookUp(1) : nullptr;
            nextFrameAt_ = now + std::uint32_t((first ? first->ms : 0) + (frames_ > 0 ? 0 : PLGstatusNoFrameMs));
        }
    }
    ++ticks_;
    return drawn;
}

qrectInclusive PLGstatusBox(std::int32_t width, std::int32_t height, bool hasFrames, std::int32_t w, std::int32_t h,
                            int position, std::int32_t t)
{
    const qrectInclusive area{2, 2, width - 1 - 2, height - 1 - 2};
    const std::int32_t s = PLGstatusStripHeight;
    qrectInclusive r;
    if (!hasFrames) {
        r.left = area.left + 5;
        r.right = r.left + PLGstatusPlainWidth;
        r.bottom = area.bottom;
        r.top = r.bottom - s - t - 1;
        if (r.top > 30)
            r.top -= 30, r.bottom -= 30;
        return r;
    }
    const std::int32_t boxWidth = w + 2, boxHeight = h + s + t + 1;
    switch (position) {
    case 0:
        r.left = area.left + (area.right - area.left - w - 1) / 2;
        r.top = area.top + (area.bottom - area.top - h - s - t) / 2;
        break;
    case 1:
        r.left = area.left, r.top = area.top;
        break;
    case 2:
        r.left = area.left, r.top = area.bottom - boxHeight;
        break;
    case 3:
        r.left = area.right - boxWidth, r.top = area.top;
        break;
    case 4:
        r.left = area.right - boxWidth, r.top = area.bottom - boxHeight;
        break;
    case 6:
        r.left = area.left, r.top = area.bottom - boxHeight;
        r.right = area.right, r.bottom = area.bottom;
        return r;
    default:  // 5 and 7: across the top
        r.left = area.left, r.top = area.top;
        r.right = area.right, r.bottom = area.top + boxHeight;
        return r;
    }
    r.right = r.left + boxWidth;
    r.bottom = r.top + boxHeight;
    return r;
}

std::int32_t PLGstripFill(const qrectInclusive& r, std::int32_t received, std::int32_t total)
{
    if (total <= 0 || received >= total)
        return r.right - 1;
    return r.left + std::int32_t(double(r.right - r.left) * double(received) / double(total));
}

std::int32_t PLGdownloadSize(std::int32_t reported, bool tunnel)
{
    return tunnel ? std::int32_t(std::int64_t(reported) * 4 / 3) : reported;
}

std::u16string PLGplaybackFile(const std::u16string& path, bool second)
{
    std::u16string out = path.size() >= 3 ? path.substr(0, path.size() - 3) : std::u16string();
    return out + (second ? u"dat" : u"dgc");
}

// ---- showing and hiding -------------------------------------------------------------------------

namespace {

std::string utf8Path(const std::u16string& path)
{
    klpw::CHRconvFromOs chars(reinterpret_cast<const std::uint16_t*>(path.c_str()));
    klpw::CHRconvToBytes bytes(chars.dataPtr(), chars.len());
    return std::string(reinterpret_cast<const char*>(bytes.dataPtr()), std::size_t(bytes.len()));
}

tStatusKind& kindOf(tPluginClient& c, int kind)
{
    if (!c.status)
        c.status = new tStatusDisplays();
    tStatusKind& k = c.status->kinds[kind];
    if (!k.loaded && c.statusFile) {
        k.loaded = true;
        if (kind == PLGkindNormal)
            k.display.load(utf8Path(*c.statusFile));
        else if (!k.display.load(utf8Path(PLGplaybackFile(*c.statusFile, false))))
            k.display.load(utf8Path(PLGplaybackFile(*c.statusFile, true)));
    }
    return k;
}

void show(tPluginClient& c, int kind, bool download, bool tunnel)
{
    tStatusKind& k = kindOf(c, kind);
    if (k.hasWindow)
        return;
    k.hasWindow = true;
    k.window = tStatusWindow{};
    k.window.downloadMode = download;
    k.display.restart();
    if (download && c.inst) {
        klpw::qchar caption[PLGcaptionMax + 1] = {};
        bool flag = false;
        std::int32_t size = 0;
        KLPW_GetDownloadInfo(c.inst, caption, PLGcaptionMax, &flag, &size);
        caption[PLGcaptionMax] = 0;
        k.window.caption = reinterpret_cast<const char32_t*>(caption);
        k.window.downloadFlag = flag;
        k.window.size = PLGdownloadSize(size, tunnel);
    }
    PLGopenStatusWindow(c, kind);
    if (download || kind == PLGkindPlayback) {
        k.display.startNow();
        PLGstatusTick(c, kind, 0);
    }
}

void hide(tPluginClient& c, int kind)
{
    if (!c.status)
        return;
    tStatusKind& k = c.status->kinds[kind];
    // A download the web client still reports keeps its box.
    if (!k.hasWindow || (k.window.downloadMode && !k.window.downloadFlag))
        return;
    k.hasWindow = false;
    k.window = tStatusWindow{};
    PLGcloseStatusWindow(c, kind);
    if (c.inst)
        KLPW_handleProgressField(c.inst, false);
}

}  // namespace

void tStatusDisplay::restart()
{
    ticks_ = 0;
    frame_ = 1;
    nextFrameAt_ = 0;
}

void PLGshowStatus(tPluginClient& c, int state, bool download, bool tunnel)
{
    if (c.silent)
        return;
    c.statusShown = state;
    c.statusDownload = download;
    c.statusTunnel = tunnel;
    switch (state) {
    case PLGstatusRequest:
        show(c, PLGkindNormal, download, tunnel);
        break;
    case PLGstatusReply:
        hide(c, PLGkindNormal);
        break;
    case PLGstatusPlayback:
        show(c, PLGkindPlayback, false, false);
        break;
    case PLGstatusEndPlayback:
        hide(c, PLGkindPlayback);
        break;
    default:
        break;
    }
}

int PLGstatusTick(tPluginClient& c, int kind, std::uint32_t now)
{
    if (!c.status || !c.status->kinds[kind].hasWindow)
        return 0;
    tStatusKind& k = c.status->kinds[kind];
    int drawn = k.display.tick(now);
    // The first frame places the box and shows it, unless the web client shows its own field.
    if (drawn && !k.window.visible)
        k.window.visible = !(c.inst && KLPW_handleProgressField(c.inst, true));
    return drawn;
}

void PLGstatusProgress(tPluginClient& c, std::int32_t total, std::int32_t received)
{
    if (c.silent || !c.status)
        return;
    tStatusKind& k = c.status->kinds[PLGkindNormal];
    if (!k.hasWindow || !k.window.visible)
        return;
    tStatusWindow& w = k.window;
    w.progressSeen = true;
    if (!w.downloadMode) {
        w.received = received;
        return;
    }
    w.received = w.receivedTotal + received;
    if (received == total)
        w.receivedTotal += total;
}

void PLGdestroyStatus(tPluginClient& c)
{
    PLGcloseStatusWindow(c, PLGkindNormal);
    PLGcloseStatusWindow(c, PLGkindPlayback);
    delete c.status;
    c.status = nullptr;
}
