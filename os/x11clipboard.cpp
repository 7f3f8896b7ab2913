// os/x11clipboard: the X11 driver's share of the clipboard. Whenever our
// clipboard changes, an unmapped window of ours takes the CLIPBOARD
// selection; other programs asking for it get each of our formats under the
// targets the desktop knows it by (plain text as UTF-8 or Latin-1 text with
// LF line ends, the bitmap as a PNG or BMP picture, registered formats under
// their own names) and the list of those targets. When another program takes
// the selection, our reads become its data: its targets say which of our
// formats it gives, and a read converts the selection to a property of our
// window and takes it back in our format, in parts when the owner sends it so,
// waiting at most a second for each answer. Events read while waiting are
// kept for pump, in order.
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/atom.h"
#include "os/clipimage.h"
#include "os/clock.h"
#include "os/codepage.h"
#include "os/x11driver.h"

namespace os::detail {

namespace {

constexpr int answerWaitMs = 1000;
constexpr uint32_t readWords = 1u << 20;      // one property read: 4 MiB
constexpr size_t maxForeignBytes = 64u << 20;  // what we take of another program's data
constexpr size_t requestRoom = 64;             // a property request's own bytes
constexpr uint16_t firstRegistered = 0xC000;

// Targets by format, in the order we prefer them when reading.
const char* const textTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT"};
const char* const pictureTargets[] = {"image/bmp", "image/png"};
constexpr const char* metafileTarget = "ZARVO_METAFILEPICT";

bool isLatin1Target(const std::string& name) { return name == "STRING" || name == "TEXT"; }

// Our text (up to its NUL) for the desktop: CR LF becomes LF.
std::string desktopTextOf(const std::vector<uint8_t>& text, bool latin1)
{
    std::string os;
    for (size_t i = 0; i < text.size() && text[i]; i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            os.push_back(char(text[i]));
    if (!latin1)
        return cp1252ToUtf8(os);
    std::string out;
    for (char ch : os) {
        char32_t u = cp1252ToUnicode(uint8_t(ch));
        out.push_back(u < 256 ? char(u) : '?');
    }
    return out;
}

// Our format for a target another program offers; 0: none of ours.
uint32_t formatOfTarget(const std::string& name)
{
    for (const char* t : textTargets)
        if (name == t)
            return ClipText;
    for (const char* t : pictureTargets)
        if (name == t)
            return ClipDib;
    if (name == metafileTarget)
        return ClipMetafilePict;
    uint16_t atom = name.empty() ? 0 : atomFind(name);
    return atom >= firstRegistered ? atom : 0;
}

bool isSelectionAnswer(xcb_generic_event_t* ev, xcb_window_t win)
{
    return (ev->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
           reinterpret_cast<xcb_selection_notify_event_t*>(ev)->requestor == win;
}

bool isNewPart(xcb_generic_event_t* ev, xcb_window_t win)
{
    auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
    return (ev->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && p->window == win &&
           p->state == XCB_PROPERTY_NEW_VALUE;
}

}  // namespace

// UTF-8 (or Latin-1) text from the desktop to the OS character set, its LF line ends made CR LF;
// characters the set lacks become "?".
std::vector<uint8_t> x11OsText(std::string_view bytes, bool latin1)
{
    std::vector<uint8_t> out;
    char32_t last = 0;
    for (size_t i = 0; i < bytes.size();) {
        char32_t u = latin1 ? char32_t(uint8_t(bytes[i++])) : nextUtf8(bytes, i);
        if (u == 0)
            break;
        if (u == '\n' && last != '\r')
            out.push_back('\r');
        int b = cp1252FromUnicode(u);
        out.push_back(uint8_t(b < 0 ? '?' : b));
        last = u;
    }
    return out;
}

void X11Driver::clipboardStart()
{
    std::unique_lock<std::mutex> g(mu_);
    clipAtom_ = clipAtomNamed("CLIPBOARD");
    targetsAtom_ = clipAtomNamed("TARGETS");
    clipProperty_ = clipAtomNamed("ZARVO_SELECTION");
    incrAtom_ = clipAtomNamed("INCR");
    clipWin_ = xcb_generate_id(c_);
    uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, clipWin_, screen_->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c_);
    clipPeer_ = true;
    g.unlock();  // the clipboard's lock comes before ours
    clipboardSetPeer(this);
}

// Asked of the server each time: another program may have taken the selection
// before we ever held it, which tells us nothing.
bool X11Driver::clipboardForeign()
{
    std::lock_guard<std::mutex> g(mu_);
    if (lost_ || !clipWin_)
        return false;
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipAtom_), nullptr);
    bool foreign = r && r->owner != XCB_WINDOW_NONE && r->owner != clipWin_;
    free(r);
    return foreign;
}

xcb_atom_t X11Driver::clipAtomNamed(const std::string& name)
{
    auto it = clipAtoms_.find(name);
    if (it != clipAtoms_.end())
        return it->second;
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(name.size()), name.data()), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    if (a != XCB_ATOM_NONE) {
        clipAtoms_[name] = a;
        clipNames_[a] = name;
    }
    return a;
}

std::string X11Driver::clipAtomName(xcb_atom_t atom)
{
    auto it = clipNames_.find(atom);
    if (it != clipNames_.end())
        return it->second;
    xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, atom), nullptr);
    if (!r)
        return {};
    std::string name(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r)));
    free(r);
    clipNames_[atom] = name;
    clipAtoms_[name] = atom;
    return name;
}

std::vector<xcb_atom_t> X11Driver::clipTargetsOf(uint32_t format)
{
    std::vector<std::string> names;
    if (format == ClipText)
        names.assign(std::begin(textTargets), std::end(textTargets));
    else if (format == ClipDib)
        names.assign(std::begin(pictureTargets), std::end(pictureTargets));
    else if (format == ClipMetafilePict)
        names.emplace_back(metafileTarget);
    else if (format >= firstRegistered && format <= 0xFFFF)
        names.push_back(atomName(uint16_t(format)));
    std::vector<xcb_atom_t> out;
    for (const std::string& n : names)
        if (!n.empty())
            out.push_back(clipAtomNamed(n));
    return out;
}

void X11Driver::clipboardClaimed()
{
    std::lock_guard<std::mutex> g(mu_);
    if (lost_ || !clipWin_)
        return;
    xcb_set_selection_owner(c_, clipWin_, clipAtom_, XCB_CURRENT_TIME);
    clipForeign_ = false;
    xcb_flush(c_);
}

void X11Driver::handleSelectionRequest(xcb_selection_request_event_t* ev)
{
    xcb_selection_notify_event_t reply{};
    reply.response_type = XCB_SELECTION_NOTIFY;
    reply.time = ev->time;
    reply.requestor = ev->requestor;
    reply.selection = ev->selection;
    reply.target = ev->target;
    reply.property = XCB_ATOM_NONE;
    xcb_atom_t property = ev->property != XCB_ATOM_NONE ? ev->property : ev->target;  // old clients
    if (ev->selection == clipAtom_ && !clipForeign_) {
        if (ev->target == targetsAtom_) {
            std::vector<xcb_atom_t> targets{targetsAtom_};
            for (uint32_t f : clipboardFormatsOwn())
                for (xcb_atom_t t : clipTargetsOf(f))
                    if (std::find(targets.begin(), targets.end(), t) == targets.end())
                        targets.push_back(t);
            setProp(ev->requestor, property, XCB_ATOM_ATOM, 32, uint32_t(targets.size()), targets.data());
            reply.property = property;
        } else {
            std::string name = clipAtomName(ev->target);
            uint32_t format = formatOfTarget(name);
            std::vector<uint8_t> data, sent;
            xcb_atom_t type = ev->target;
            bool ok = format && clipboardGetOwn(format, data);
            if (ok && format == ClipText) {
                bool latin1 = isLatin1Target(name);
                std::string t = desktopTextOf(data, latin1);
                sent.assign(t.begin(), t.end());
                type = latin1 ? xcb_atom_t(XCB_ATOM_STRING) : type;
            } else if (ok && format == ClipDib) {
                ok = name == "image/png" ? dibToPng(data.data(), data.size(), sent)
                                         : dibToBmpFile(data.data(), data.size(), sent);
            } else if (ok) {
                sent = std::move(data);
            }
            // Data too large for one request is refused rather than cut.
            if (ok && sent.size() + requestRoom <= maxRequest_) {
                setProp(ev->requestor, property, type, 8, uint32_t(sent.size()), sent.data());
                reply.property = property;
            }
        }
    }
    xcb_send_event(c_, 0, ev->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
}

xcb_generic_event_t* X11Driver::clipAwait(bool (*wanted)(xcb_generic_event_t*, xcb_window_t), uint64_t untilMs)
{
    for (;;) {
        xcb_generic_event_t* ev = xcb_poll_for_event(c_);
        if (ev) {
            if (wanted(ev, clipWin_))
                return ev;
            stash_.push_back(ev);  // every other event is kept for pump
            continue;
        }
        if (xcb_connection_has_error(c_))
            return nullptr;
        uint64_t now = clockMs();
        if (now >= untilMs)
            return nullptr;
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        poll(&p, 1, int(untilMs - now));
    }
}

bool X11Driver::clipFetch(xcb_atom_t target, xcb_atom_t& type, std::vector<uint8_t>& out)
{
    return selectionFetch(clipAtom_, target, XCB_CURRENT_TIME, type, out);
}

bool X11Driver::selectionFetch(xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time, xcb_atom_t& type,
                               std::vector<uint8_t>& out)
{
    out.clear();
    if (lost_ || !clipWin_ || target == XCB_ATOM_NONE)
        return false;
    xcb_convert_selection(c_, clipWin_, selection, target, clipProperty_, time);
    xcb_flush(c_);
    xcb_generic_event_t* answer = clipAwait(isSelectionAnswer, clockMs() + answerWaitMs);
    if (!answer)
        return false;
    bool refused = reinterpret_cast<xcb_selection_notify_event_t*>(answer)->property == XCB_ATOM_NONE;
    free(answer);
    if (refused)
        return false;
    // Reads the property whole and deletes it (which asks an owner sending in parts for the next).
    auto readAll = [&](std::vector<uint8_t>& bytes, xcb_atom_t& t) {
        uint32_t offset = 0;
        for (;;) {
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, clipWin_, clipProperty_, XCB_GET_PROPERTY_TYPE_ANY, offset, readWords),
                nullptr);
            if (!r)
                return false;
            t = r->type;
            size_t n = size_t(xcb_get_property_value_length(r));  // in bytes, whatever the item size
            const auto* v = static_cast<const uint8_t*>(xcb_get_property_value(r));
            bool more = r->bytes_after > 0;
            bool fits = bytes.size() + n <= maxForeignBytes;
            if (fits)
                bytes.insert(bytes.end(), v, v + n);
            free(r);
            if (!fits)
                return false;
            if (!more)
                break;
            offset += uint32_t(n / 4);
        }
        xcb_delete_property(c_, clipWin_, clipProperty_);
        xcb_flush(c_);
        return true;
    };
    if (!readAll(out, type))
        return false;
    if (type != incrAtom_)
        return true;
    // In parts: each new value of the property is the next part, an empty one the end.
    out.clear();
    for (;;) {
        xcb_generic_event_t* ev = clipAwait(isNewPart, clockMs() + answerWaitMs);
        if (!ev)
            return false;
        free(ev);
        std::vector<uint8_t> part;
        xcb_atom_t partType = 0;
        if (!readAll(part, partType) || out.size() + part.size() > maxForeignBytes)
            return false;
        if (part.empty())
            return true;
        type = partType;
        out.insert(out.end(), part.begin(), part.end());
    }
}

std::vector<uint32_t> X11Driver::clipboardForeignFormats()
{
    std::lock_guard<std::mutex> g(mu_);
    std::vector<uint8_t> list;
    xcb_atom_t type = 0;
    std::vector<uint32_t> out;
    if (!clipFetch(targetsAtom_, type, list) || type != XCB_ATOM_ATOM) {
        // An owner that cannot list its targets is asked for text only.
        if (!lost_)
            out.push_back(ClipText);
        return out;
    }
    for (size_t i = 0; i + 4 <= list.size(); i += 4) {
        xcb_atom_t a;
        memcpy(&a, list.data() + i, 4);  // 32-bit property items come in our own byte order
        uint32_t f = formatOfTarget(clipAtomName(a));
        if (f && std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    }
    return out;
}

bool X11Driver::clipboardForeignGet(uint32_t format, std::vector<uint8_t>& out)
{
    out.clear();
    std::lock_guard<std::mutex> g(mu_);
    for (xcb_atom_t target : clipTargetsOf(format)) {
        std::vector<uint8_t> data;
        xcb_atom_t type = 0;
        if (!clipFetch(target, type, data))
            continue;
        std::string name = clipAtomName(target);
        if (format == ClipText) {
            if (type == incrAtom_)
                continue;
            out = x11OsText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                           type == XCB_ATOM_STRING);
            return true;
        }
        if (format == ClipDib) {
            if (name == "image/png" ? pngToDib(data.data(), data.size(), out) : bmpFileToDib(data.data(), data.size(), out))
                return true;
            continue;
        }
        out = std::move(data);
        return true;
    }
    return false;
}

}  // namespace os::detail
