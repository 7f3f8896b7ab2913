// os/x11drop: files dragged from another program onto one of our windows,
// through the desktop's drag and drop protocol (version 5). Our managed
// windows say they take drops; while a drag offers a list of files
// (text/uri-list) and is over a window of ours that takes files, the dragging
// program hears that we would copy them. On the drop the list is read from
// the drag's selection, its local file addresses become the program's file
// names, and the window gets the drop-files message (os/drop.h). A drag of
// text (and no files) goes the same way to a window that takes dropped text.
// Where the pointer is over nothing that takes what the drag offers, we
// refuse and the program is told so.
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/codepage.h"
#include "os/drop.h"
#include "os/pathmap.h"
#include "os/window.h"
#include "os/x11driver.h"

namespace os::detail {

namespace {

constexpr uint32_t dndVersion = 5;
constexpr uint32_t moreThanThreeTypes = 1;
constexpr uint32_t accepts = 1;
constexpr const char* fileListType = "text/uri-list";
const char* const textTypes[] = {"UTF8_STRING", "text/plain;charset=utf-8"};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The local files of a list of addresses, one a line, lines of "#" left out; addresses of other
// machines or other schemes are skipped.
std::vector<std::string> localFilesOf(std::string_view list)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        std::string_view line = list.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? list.size() : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#' || line.substr(0, 7) != "file://")
            continue;
        line.remove_prefix(7);
        size_t slash = line.find('/');
        if (slash == std::string_view::npos)
            continue;
        std::string_view host = line.substr(0, slash);
        if (!host.empty() && host != "localhost")
            continue;
        std::string path;
        for (size_t i = slash; i < line.size(); i++) {
            int hi = 0, lo = 0;
            if (line[i] == '%' && i + 2 < line.size() && (hi = hexValue(line[i + 1])) >= 0 &&
                (lo = hexValue(line[i + 2])) >= 0) {
                path.push_back(char(hi * 16 + lo));
                i += 2;
            } else {
                path.push_back(line[i]);
            }
        }
        out.push_back(pathFromSystem(path));
    }
    return out;
}

}  // namespace

void X11Driver::dndAware(xcb_window_t w)
{
    setProp(w, clipAtomNamed("XdndAware"), XCB_ATOM_ATOM, 32, 1, &dndVersion);
}

bool X11Driver::handleDnd(xcb_client_message_event_t* ev, std::vector<Action>& out)
{
    if (ev->format != 32)
        return false;
    const uint32_t* l = ev->data.data32;
    std::string kind = clipAtomName(ev->type);
    if (kind == "XdndEnter") {
        dndSource_ = l[0];
        dndOver_ = ev->window;
        dndFiles_ = dndText_ = false;
        xcb_atom_t files = clipAtomNamed(fileListType);
        xcb_atom_t texts[] = {clipAtomNamed(textTypes[0]), clipAtomNamed(textTypes[1])};
        auto offered = [&](xcb_atom_t t) {
            dndFiles_ = dndFiles_ || t == files;
            dndText_ = dndText_ || (t && (t == texts[0] || t == texts[1]));
        };
        if (l[1] & moreThanThreeTypes) {
            auto* r = xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, dndSource_, clipAtomNamed("XdndTypeList"), XCB_ATOM_ATOM, 0, 256),
                nullptr);
            if (r && r->format == 32) {
                const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
                for (int i = 0; i < xcb_get_property_value_length(r) / 4; i++)
                    offered(types[i]);
            }
            free(r);
        } else {
            for (int i = 2; i < 5; i++)
                offered(l[i]);
        }
        return true;
    }
    if (kind == "XdndPosition") {
        if (l[0] != dndSource_)
            return true;
        dndOver_ = ev->window;
        dndAt_ = Point{int16_t(l[2] >> 16), int16_t(l[2] & 0xFFFF)};
        dndTime_ = l[3];
        out.push_back(Action{Action::DndPosition, 0, Rect{}});
        return true;
    }
    if (kind == "XdndLeave") {
        dndSource_ = 0;
        dndFiles_ = false;
        return true;
    }
    if (kind == "XdndDrop") {
        if (l[0] != dndSource_)
            return true;
        dndTime_ = l[2];
        out.push_back(Action{Action::DndDrop, 0, Rect{}});
        return true;
    }
    return false;
}

// A message of the protocol to the dragging program, from the window it is over.
void X11Driver::dndSend(xcb_atom_t type, uint32_t l1, uint32_t l2, uint32_t l4)
{
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = dndSource_;
    m.type = type;
    m.data.data32[0] = dndOver_;
    m.data.data32[1] = l1;
    m.data.data32[2] = l2;
    m.data.data32[4] = l4;
    xcb_send_event(c_, 0, dndSource_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(c_);
}

void X11Driver::dndAnswer(const Action& a)
{
    Point at;
    {
        std::lock_guard<std::mutex> g(mu_);
        if (!dndSource_ || lost_)
            return;
        at = dndAt_;
    }
    // Asks the window system: our lock is not held meanwhile.
    bool files = false, text = false;
    {
        std::lock_guard<std::mutex> g(mu_);
        files = dndFiles_;
        text = dndText_;
    }
    Win target = files ? dropTarget(at) : 0;
    bool asText = !target && text && (target = dropTextTarget(at)) != 0;
    std::unique_lock<std::mutex> g(mu_);
    if (!dndSource_ || lost_)
        return;
    xcb_atom_t copy = clipAtomNamed("XdndActionCopy");
    bool taken = target != 0;
    if (a.kind == Action::DndPosition) {
        // Position messages keep coming, so the answer follows the pointer from window to window.
        dndSend(clipAtomNamed("XdndStatus"), taken ? accepts | 2u : 2u, 0, taken ? copy : 0);
        return;
    }
    std::vector<std::string> names;
    xcb_atom_t selection = clipAtomNamed("XdndSelection");
    std::vector<uint8_t> data;
    xcb_atom_t type = 0;
    if (taken && !asText && selectionFetch(selection, clipAtomNamed(fileListType), dndTime_, type, data))
        names = localFilesOf(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    for (const char* t : textTypes)
        if (taken && asText && names.empty() && selectionFetch(selection, clipAtomNamed(t), dndTime_, type, data)) {
            std::vector<uint8_t> os = x11OsText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), false);
            names.emplace_back(os.begin(), os.end());
        }
    taken = taken && !names.empty();
    dndSend(clipAtomNamed("XdndFinished"), taken ? accepts : 0, taken ? copy : 0, 0);
    dndSource_ = 0;
    g.unlock();
    if (!taken)
        return;
    Point client = winScreenToClient(target, at);
    uint32_t drop = asText ? dropAddText(client, std::move(names[0])) : dropAdd(client, std::move(names));
    msgPost(target, msg::dropFiles, drop, 0);
}

}  // namespace os::detail
