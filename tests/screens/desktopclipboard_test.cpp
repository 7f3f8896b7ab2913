// The clipboard between the program and another program on the desktop: a text a method copies
// reaches the other program as UTF-8 text, and a text the other program copies is what a method
// pastes, accented letters and the euro sign kept both ways.
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

// $construct fills iOut before a click can copy it, and each button reports through the program
// title, which the test can read from outside. The button numbers are top, left, height and width:
// bCopy spans 20 to 44 down and 20 to 120 across.
const std::map<std::string, std::string> sources = {{"Startup.cls", startup("wClip", 40, 30)},
                                                    {"wClip.cls", R"(class wClip
kind window
title Clip
property 403 150
property 404 300
instancevar iOut character 100
instancevar iIn character 100
method $construct
  Calculate iOut as 'Crème brûlée à 4 €'
field button bCopy 20 20 24 100
text Copy
method $event
local lCopied boolean
  On evClick
  Copy to clipboard iOut
  Calculate lCopied as #F
  Set program title Copied [lCopied]
field button bPaste 60 20 24 100
text Paste
method $event
  On evClick
  Paste from clipboard iIn
  Set program title Pasted [iIn]
)"}};

// The other program: its own connection and window, reading the clipboard, or owning it with a
// text of its own that it gives whoever asks for UTF-8 text.
class OtherProgram {
public:
    // On a failed connection win_ stays 0, which is what connected() reports. The atoms are
    // fetched here, before copy() can start a thread that compares against them.
    explicit OtherProgram(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        win_ = xcb_generate_id(c_);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // A selection needs a window as its owner and as its requestor. This one is input-only and
        // never mapped, so it doesn't show on the desktop or cover the window under test.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, win_, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        clipboard_ = atom("CLIPBOARD");
        utf8_ = atom("UTF8_STRING");
        targets_ = atom("TARGETS");
    }
    // The order matters: the thread polls c_ until it sees stop_, so it has to be joined before
    // the connection is closed. Without a copy() there is no thread to join.
    ~OtherProgram()
    {
        stop_ = true;
        if (server_.joinable())
            server_.join();
        if (c_)
            xcb_disconnect(c_);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    bool connected() const { return win_ != 0; }

    // The clipboard's UTF-8 text, as a program pastes it; empty when nobody gives one.
    std::string paste()
    {
        const xcb_atom_t into = atom("OTHER_PASTE");
        xcb_convert_selection(c_, win_, clipboard_, utf8_, into, XCB_CURRENT_TIME);
        xcb_flush(c_);
        // Polls for about two seconds at most (200 waits of 10 ms), so an owner that never answers
        // gives an empty text instead of a hang.
        for (int i = 0; i < 200; ++i) {
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
                // The top bit marks an event sent by another client, as a selection's answer
                // usually is; the mask removes it before the types are compared. An answer whose
                // property isn't the one asked for is a refusal.
                const bool answer = (ev->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
                const bool given = answer && reinterpret_cast<xcb_selection_notify_event_t*>(ev)->property == into;
                free(ev);
                if (answer)
                    return given ? property(into) : std::string();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    // Takes the clipboard with a UTF-8 text and answers for it until it ends.
    void copy(const std::string& text)
    {
        xcb_set_selection_owner(c_, win_, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        // The text is captured by value because the thread outlives the caller's argument.
        server_ = std::thread([this, text] {
            while (!stop_) {
                // Polling with a short sleep, rather than a blocking wait, lets the loop notice
                // stop_ when no events arrive.
                xcb_generic_event_t* ev = xcb_poll_for_event(c_);
                if (!ev) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                if ((ev->response_type & 0x7F) == XCB_SELECTION_REQUEST)
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(ev), text);
                free(ev);
            }
        });
    }

private:
    xcb_atom_t atom(const char* name)
    {
        // The 0 has the server create a name it doesn't know yet. Waiting for the reply also
        // flushes the request.
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    std::string property(xcb_atom_t prop)
    {
        // The 1 deletes the property once it is read to its end. The length counts four-byte
        // units, so 1 << 16 allows 256 KiB.
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 1, win_, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
                                         nullptr);
        std::string bytes;
        if (r)
            bytes.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        free(r);
        return bytes;
    }
    void answer(const xcb_selection_request_event_t& q, const std::string& text)
    {
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = q.time;
        n.requestor = q.requestor;
        n.selection = q.selection;
        n.target = q.target;
        // No property means refused, and this stands for any target other than the two handled
        // below.
        n.property = XCB_NONE;
        // Older requestors may name no property; the convention is then to use the target's atom.
        const xcb_atom_t into = q.property ? q.property : q.target;
        if (q.target == targets_) {
            const xcb_atom_t offered[] = {targets_, utf8_};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, q.requestor, into, XCB_ATOM_ATOM, 32, 2, offered);
            n.property = into;
        } else if (q.target == utf8_) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, q.requestor, into, utf8_, 8, uint32_t(text.size()),
                                text.data());
            n.property = into;
        }
        xcb_send_event(c_, 0, q.requestor, 0, reinterpret_cast<const char*>(&n));
        xcb_flush(c_);
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t win_ = 0;
    xcb_atom_t clipboard_ = 0, utf8_ = 0, targets_ = 0;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

class DesktopClipboard : public ScreenTest {
protected:
    // Waits up to about ten seconds (200 steps of 50 ms), then reads the title once more for the
    // result.
    bool waitForTitle(const std::string& title)
    {
        for (int i = 0; i < 200 && display->frameTitle() != title; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return display->frameTitle() == title;
    }
};

TEST_F(DesktopClipboard, ATextCopiedInTheProgramIsPastedInAnotherAndTheOthersInTheProgram)
{
    ASSERT_TRUE(run(sources));
    const Rect caption = waitForWindow(50, 90);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);

    // The middle of bCopy: 20 + 100 / 2 = 70 across, 20 + 24 / 2 = 32 down. bPaste starts 40
    // lower, hence 72 below.
    display->click(area.left + 70, area.top + 32);
    ASSERT_TRUE(waitForTitle("Copied YES")) << "the frame is titled '" << display->frameTitle() << "'";
    {
        OtherProgram other(display->name());
        ASSERT_TRUE(other.connected());
        EXPECT_EQ(other.paste(), "Cr\u00e8me br\u00fbl\u00e9e \u00e0 4 \u20ac");
    }

    // Lives to the end of the test, so its thread can still answer while the program pastes.
    OtherProgram other(display->name());
    ASSERT_TRUE(other.connected());
    other.copy("Gr\u00fc\u00dfe aus K\u00f6ln, 12 \u20ac");
    // The expected text below is split after \xdf because a hex escape would otherwise take the
    // following e as another digit.
    display->click(area.left + 70, area.top + 72);
    // The title as the desktop's Latin-1 name holds it: the euro sign is not one of its letters.
    EXPECT_TRUE(waitForTitle("Pasted Gr\xfc\xdf" "e aus K\xf6ln, 12 ?"))
        << "the frame is titled '" << display->frameTitle() << "'";
}

}  // namespace
}  // namespace screens
