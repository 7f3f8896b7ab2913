// Files and text dragged from another program onto a field: another X client offers a file list
// or a text through the desktop's drag-and-drop protocol, the entry field or list under the drop
// point hears the drop in its method with the names or the text as a list, and shows it; outside
// the window, or when the other program offers nothing a field takes, the drop is refused.
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

const std::map<std::string, std::string> sources = {{"Startup.cls", startup("wDrops", 10, 10)},
                                                    {"wDrops.cls", R"(class wDrops
kind window
title Drops
property 403 200
property 404 300
instancevar iName character 100
field entry eName 20 20 24 260
data iName
method $event
  On evDrop
  Calculate iName as pDragValue.1.1
  Do $cinst.$redraw()
)"}};

// Another program that drags data of one type (a list of files, a text, a picture): its own
// connection and window, owning the drag's selection, and answering the target's request for it.
class OtherProgram {
public:
    OtherProgram(const std::string& display, std::string type, std::string data)
        : type_(std::move(type)), data_(std::move(data))
    {
        c_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        win_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, win_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c_, win_, atom("XdndSelection"), XCB_CURRENT_TIME);
        xcb_flush(c_);
    }
    ~OtherProgram()
    {
        if (c_)
            xcb_disconnect(c_);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Drags over the screen point and drops there: whether the target took the drop (its
    // finished message says so); none when it never answered.
    std::optional<bool> dropAt(int x, int y)
    {
        const xcb_window_t to = topWindowAt(x, y);
        if (!to)
            return std::nullopt;
        const xcb_atom_t copy = atom("XdndActionCopy");
        send(to, "XdndEnter", {win_, 5u << 24, atom(type_.c_str()), 0, 0});
        send(to, "XdndPosition", {win_, 0, uint32_t(x) << 16 | uint32_t(y), XCB_CURRENT_TIME, copy});
        auto status = waitFor("XdndStatus");
        if (!status)
            return std::nullopt;
        if (!((*status)[1] & 1)) {
            send(to, "XdndLeave", {win_, 0, 0, 0, 0});
            return false;
        }
        send(to, "XdndDrop", {win_, 0, XCB_CURRENT_TIME, 0, 0});
        auto finished = waitFor("XdndFinished");
        return finished ? std::optional<bool>(((*finished)[1] & 1) != 0) : std::nullopt;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    // The top-level window at a screen point (the desktop has no window manager).
    xcb_window_t topWindowAt(int x, int y)
    {
        auto* r = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, root_, root_, int16_t(x), int16_t(y)), nullptr);
        const xcb_window_t w = r ? r->child : 0;
        free(r);
        return w;
    }
    void send(xcb_window_t to, const char* type, std::array<uint32_t, 5> data)
    {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = to;
        m.type = atom(type);
        memcpy(m.data.data32, data.data(), sizeof data);
        xcb_send_event(c_, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
        xcb_flush(c_);
    }
    // Serves requests for the list until a message of the type comes, for at most 5 seconds.
    std::optional<std::array<uint32_t, 5>> waitFor(const char* type)
    {
        const xcb_atom_t wanted = atom(type);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* e = xcb_poll_for_event(c_);
            if (!e) {
                struct timespec pause {
                    0, 5000000
                };
                nanosleep(&pause, nullptr);
                continue;
            }
            const uint8_t kind = e->response_type & 0x7f;
            std::optional<std::array<uint32_t, 5>> got;
            if (kind == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == wanted) {
                    std::array<uint32_t, 5> d{};
                    memcpy(d.data(), m->data.data32, sizeof d);
                    got = d;
                }
            } else if (kind == XCB_SELECTION_REQUEST) {
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(e));
            }
            free(e);
            if (got)
                return got;
        }
        return std::nullopt;
    }
    void answer(const xcb_selection_request_event_t& r)
    {
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.time = r.time;
        n.property = XCB_NONE;
        if (r.target == atom(type_.c_str())) {
            const xcb_atom_t into = r.property ? r.property : r.target;
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, into, r.target, 8, uint32_t(data_.size()),
                                data_.data());
            n.property = into;
        }
        xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        xcb_flush(c_);
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0, win_ = 0;
    std::string type_, data_;
};

TEST_F(ScreenTest, FilesDraggedFromAnotherProgramReachTheFieldUnderTheDrop)
{
    ASSERT_TRUE(run(sources));
    const Rect caption = waitForWindow(250, 150);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // Right of the caret, where the name shows.
    const Rect name{area.left + 30, area.top + 24, area.left + 270, area.top + 40};
    ASSERT_EQ(shot.dark(name), 0) << keep("empty");
    OtherProgram other(display->name(), "text/uri-list", "file:///tmp/dropped%20notes.txt\r\n");
    // Over the workspace beside the window the drop is refused; over the entry it is taken.
    const Rect frame = display->frame();
    EXPECT_EQ(other.dropAt(frame.right - 20, frame.bottom - 20), std::optional<bool>(false)) << keep("refused");
    EXPECT_EQ(other.dropAt(area.left + 100, area.top + 30), std::optional<bool>(true)) << keep("dropped");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(name) > 40; }))
        << "the name does not show: " << keep("shown") << program->errors();
    keep("shown");
}

// An entry and a list under it: a text dropped on the entry becomes its value, one dropped on the
// list a new line. A dropped text comes as one line with an empty name and the text's bytes.
const std::map<std::string, std::string> notes = {{"Startup.cls", startup("wNotes", 10, 10)},
                                                  {"wNotes.cls", R"(class wNotes
kind window
title Notes
property 403 240
property 404 300
instancevar iName character 100
instancevar iNotes list
method $construct
  Do iNotes.$definewith(iName)
  Do iNotes.$add('First')
field entry eName 20 20 24 260
data iName
method $event
  On evDrop
  Calculate iName as pDragValue.1.2
  Do $cinst.$redraw()
field list lNotes 60 20 150 260
data iNotes
method $event
  On evDrop
  Calculate iName as pDragValue.1.2
  Do iNotes.$add(iName)
  Do $cinst.$redraw()
)"}};

TEST_F(ScreenTest, TextDraggedFromAnotherProgramFillsTheEntryOrAddsALineToTheList)
{
    ASSERT_TRUE(run(notes));
    // Above the entry, where the window's face shows.
    const Rect caption = waitForWindow(150, 10);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    const Rect name{area.left + 30, area.top + 24, area.left + 270, area.top + 40};
    // The list's second line (under "First"), clear of its frame and scroll bar.
    const Rect secondLine{area.left + 24, area.top + 80, area.left + 240, area.top + 93};
    ASSERT_EQ(shot.dark(name), 0) << keep("empty");
    ASSERT_EQ(shot.dark(secondLine), 0) << keep("empty");

    // A picture is nothing either field takes: refused over the entry, and nothing changes.
    {
        OtherProgram painter(display->name(), "image/png", std::string("\x89PNG\r\n", 6));
        EXPECT_EQ(painter.dropAt(area.left + 100, area.top + 30), std::optional<bool>(false)) << keep("picture");
        EXPECT_EQ(display->shot().dark(name), 0) << keep("picture");
    }
    {
        OtherProgram editor(display->name(), "UTF8_STRING", "Call the harbour master");
        EXPECT_EQ(editor.dropAt(area.left + 100, area.top + 30), std::optional<bool>(true)) << keep("on-entry");
        EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(name) > 40; }))
            << "the text does not show in the entry: " << keep("entry") << program->errors();
        EXPECT_EQ(shot.dark(secondLine), 0) << keep("entry");
    }
    {
        OtherProgram editor(display->name(), "text/plain;charset=utf-8", "Mend the nets");
        EXPECT_EQ(editor.dropAt(area.left + 100, area.top + 120), std::optional<bool>(true)) << keep("on-list");
        EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(secondLine) > 40; }))
            << "no line came in the list: " << keep("list") << program->errors();
    }
    keep("dropped");
}

}  // namespace
}  // namespace screens
