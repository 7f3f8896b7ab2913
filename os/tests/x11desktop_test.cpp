// The X11 driver against another program on the same private Xvfb: what we
// put on the clipboard reaches that program in the forms the desktop knows
// (text, PNG and BMP pictures, registered formats by name), and what it puts
// there reaches us in our formats, also when it sends its data in parts.
// Without Xvfb the tests are skipped.
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "os/atom.h"
#include "os/bitmap.h"
#include "os/clipboard.h"
#include "os/clipimage.h"
#include "os/clock.h"
#include "os/display.h"
#include "os/drop.h"
#include "os/embed.h"
#include "os/message.h"
#include "os/objects.h"
#include "os/png.h"
#include "os/window.h"
#include "os/x11display.h"
#include "wm_fixture.h"
#include "xvfb.h"

using namespace os;

namespace {

// Stays null when the private server could not be started. SetUp and TearDown both test it, so a
// machine without Xvfb skips the tests instead of failing them.
xtest::PrivateXServer* g_desktop = nullptr;
std::string g_desktopWhy;

// The other program: its own connection and a window of its own.
class OtherClient {
public:
    explicit OtherClient(const std::string& display) : c(xcb_connect(display.c_str(), nullptr))
    {
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        win = xcb_generate_id(c);
        // Property changes on its own window reach this client as events too. Whoever reads its
        // queue has to step over those it does not want, as otherPastes does.
        uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // An input-only window that is not mapped is enough: it asks for selections, owns them and
        // holds the property that pasted data arrives in, and there is nothing to draw.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, win, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_flush(c);
    }
    ~OtherClient() { xcb_disconnect(c); }

    // The zero argument has the server create a name it does not know yet, so this also works for
    // formats no one has used. The result is 0 only when no reply came.
    xcb_atom_t atom(const std::string& name)
    {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
        xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    std::string name(xcb_atom_t a)
    {
        auto* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr);
        std::string n = r ? std::string(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r))) : "";
        free(r);
        return n;
    }
    // A property of a window: its type and bytes.
    std::string property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t* type = nullptr)
    {
        // The length is counted in units of four bytes, so up to 16 MiB are read in one go. The
        // property is left in place, not deleted. One that does not exist reads as an empty
        // string, the same as one without bytes.
        auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 22),
                                         nullptr);
        std::string bytes;
        if (r) {
            bytes.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
            if (type)
                *type = r->type;
        }
        free(r);
        return bytes;
    }

    // An OtherOwner reads events from this same connection on its own thread. While one lives, a
    // test must not use otherPastes, because the two would take each other's events from the one
    // queue.
    xcb_connection_t* c;
    xcb_window_t root = 0, win = 0;
};

class X11DesktopTest : public wmtest::WmTest {
protected:
    static void SetUpTestSuite()
    {
        WmTest::SetUpTestSuite();
        g_desktop = new xtest::PrivateXServer;
        if (!g_desktop->start(800, 600, g_desktopWhy)) {
            // The null pointer is what the tests go by, so a server that did not start must not
            // stay behind in it.
            delete g_desktop;
            g_desktop = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        // The driver is stopped while its server still runs, so that it does not have to close
        // down against a dead one.
        displayStop();
        delete g_desktop;
        g_desktop = nullptr;
    }
    void SetUp() override
    {
        if (!g_desktop)
            GTEST_SKIP() << "no private X server: " << g_desktopWhy;
        std::string why;
        // Every test opens the driver afresh and then gives the other program its own connection
        // to the same display. The two share nothing but the server.
        ASSERT_TRUE(x11Open(g_desktop->display().c_str(), why)) << why;
        other = std::make_unique<OtherClient>(g_desktop->display());
        ASSERT_FALSE(xcb_connection_has_error(other->c));
    }
    void TearDown() override
    {
        // TearDown runs for a skipped test as well, and then no display was opened that could be
        // cleaned up.
        if (!g_desktop)
            return;
        // The order matters: the clipboard and the fixture's own cleanup come while the display is
        // still open, then the driver stops, and the other program leaves last.
        clipboardEmpty();
        WmTest::TearDown();
        displayStop();
        other.reset();
    }

    // Runs our messages until done answers true; false after a few seconds.
    template <class Done>
    static bool runUntil(Done done)
    {
        // The condition is tested after the waiting messages are handled and before the clock is
        // read, so it gets one more try even when the time is up. It is called many times over and
        // must bear being repeated.
        uint64_t end = clockMs() + 5000;
        for (;;) {
            Msg m;
            while (msgPeek(m))
                msgDispatch(m);
            if (done())
                return true;
            if (clockMs() >= end)
                return false;
            // The wait is kept short because what a condition looks at, such as the other
            // program's queue or the server's state, need not bring us a message that would wake
            // us.
            msgWait(20);
        }
    }

    // The other program asks for our clipboard as target; the bytes it gets ("" when refused).
    std::string otherPastes(const std::string& target, xcb_atom_t* type = nullptr)
    {
        // Every paste goes through this one property, and new data replaces the old. A refusal
        // leaves earlier bytes lying there, so the property is read only when the answer says that
        // it was filled.
        xcb_atom_t prop = other->atom("OTHER_PASTE");
        xcb_convert_selection(other->c, other->win, other->atom("CLIPBOARD"), other->atom(target), prop,
                              XCB_CURRENT_TIME);
        xcb_flush(other->c);
        // Three states: -1 while there is no answer, 0 for a refusal, 1 when the data lies in the
        // property. A refusal names no property, so the comparison with prop gives 0.
        int answer = -1;
        EXPECT_TRUE(runUntil([&] {
            while (xcb_generic_event_t* ev = xcb_poll_for_event(other->c)) {
                // The top bit marks an event that a client sent with SendEvent, as a selection's
                // answer is. Without the mask the comparison would miss it.
                if ((ev->response_type & 0x7F) == XCB_SELECTION_NOTIFY)
                    answer = reinterpret_cast<xcb_selection_notify_event_t*>(ev)->property == prop;
                free(ev);
            }
            return answer >= 0;
        })) << target;
        // The data is complete only once the answer has come. It is taken in a single read, so
        // this helper serves for answers given in one piece, not for those sent in parts. An empty
        // result stands for a refusal and for empty data alike.
        return answer == 1 ? other->property(other->win, prop, type) : std::string();
    }

    std::unique_ptr<OtherClient> other;
};

// A 24-bit bitmap of 2 x 2 pixels: bottom row blue, green; top row red, white.
std::vector<uint8_t> smallDib()
{
    // A header of 40 bytes and two rows. Two pixels of three bytes make 6, padded to the next
    // multiple of four, so a row takes 8 and the whole bitmap 56 bytes.
    std::vector<uint8_t> d(40 + 2 * 8, 0);
    // The fields are little-endian and small, so setting their low bytes will do: header size 40,
    // width 2, height 2, one plane, 24 bits a pixel. The positive height means that the bottom row
    // comes first.
    d[0] = 40;
    d[4] = 2;
    d[8] = 2;
    d[12] = 1;
    d[14] = 24;
    // Bytes go blue, green, red: 255,0,0 is blue and 0,0,255 is red. The two zeros at the end of
    // each row are its padding.
    const uint8_t rows[16] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
    memcpy(d.data() + 40, rows, 16);
    return d;
}

TEST_F(X11DesktopTest, EveryFormatWeCopyReachesAnotherProgramUnderTheTargetsItKnows)
{
    uint16_t styled = atomAdd("ZARVO_RICHTEXT");
    // The array has nine bytes with its closing zero, and that zero goes onto the clipboard too.
    // The pastes below must come without it and without the carriage return.
    const char text[] = "one\r\ntw\xF6";
    std::vector<uint8_t> dib = smallDib();
    // Zero bytes in the middle show up any transfer that would treat the format as text and stop
    // at the first one.
    const uint8_t styledBytes[] = {5, 0, 0, 0, 'b', 'o', 'l', 'd', 0};
    // One emptying, then three puts: the formats add up to one clipboard content, and a put does
    // not drop what the puts before it left.
    clipboardEmpty();
    clipboardPut(ClipText, reinterpret_cast<const uint8_t*>(text), sizeof text);
    clipboardPut(ClipDib, dib.data(), dib.size());
    clipboardPut(styled, styledBytes, sizeof styledBytes);

    xcb_atom_t type = 0;
    std::string list = otherPastes("TARGETS", &type);
    EXPECT_EQ(type, XCB_ATOM_ATOM);
    std::vector<std::string> targets;
    // The list is an array of 32-bit atoms in the machine's byte order. They are copied out one by
    // one, as a string's bytes need not be aligned for them.
    for (size_t i = 0; i + 4 <= list.size(); i += 4) {
        xcb_atom_t a;
        memcpy(&a, list.data() + i, 4);
        targets.push_back(other->name(a));
    }
    // Three formats were copied but more targets are expected: the text is offered in two
    // encodings and the bitmap as two picture types.
    for (const char* t : {"TARGETS", "UTF8_STRING", "STRING", "image/png", "image/bmp", "ZARVO_RICHTEXT"})
        EXPECT_NE(std::find(targets.begin(), targets.end(), t), targets.end()) << t;

    // Text comes with the desktop's line ends, as UTF-8 or Latin-1.
    EXPECT_EQ(otherPastes("UTF8_STRING"), "one\ntw\xC3\xB6");
    // The same letter is one byte F6 in Latin-1 and the two bytes C3 B6 in UTF-8, which is how the
    // two targets are told apart.
    EXPECT_EQ(otherPastes("STRING", &type), "one\ntw\xF6");
    EXPECT_EQ(type, XCB_ATOM_STRING);

    // The bitmap as a PNG another program decodes to the same pixels, and as a BMP file.
    std::string png = otherPastes("image/png");
    PngInfo info;
    ASSERT_EQ(pngInfo(reinterpret_cast<const uint8_t*>(png.data()), png.size(), info), PngOk);
    ASSERT_EQ(info.width, 2u);
    ASSERT_EQ(info.height, 2u);
    // Two rows of 6 bytes without padding, as the stride given to the decoder says.
    uint8_t px[12];
    ASSERT_EQ(pngDecode(reinterpret_cast<const uint8_t*>(png.data()), png.size(), PngBgr24, px, 6), PngOk);
    // A PNG runs from the top down, so red and white come first here, although they are the second
    // row in smallDib.
    const uint8_t topFirst[12] = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    EXPECT_EQ(memcmp(px, topFirst, 12), 0);
    std::string bmp = otherPastes("image/bmp");
    // A BMP file is a header of 14 bytes followed by the clipboard's bitmap unchanged, 70 bytes in
    // all for this one.
    ASSERT_EQ(bmp.size(), 14 + dib.size());
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(bmp.substr(14), std::string(dib.begin(), dib.end()));

    // A registered format travels as its bytes under its own name; formats we lack are refused.
    EXPECT_EQ(otherPastes("ZARVO_RICHTEXT"), std::string(reinterpret_cast<const char*>(styledBytes), sizeof styledBytes));
    // An empty string is how otherPastes reports a refusal. Neither of these two formats was put
    // on the clipboard.
    EXPECT_EQ(otherPastes("ZARVO_METAFILEPICT"), "");
    EXPECT_EQ(otherPastes("application/x-nothing"), "");
    atomDelete(styled);
}

// The other program as the clipboard's owner: it offers targets and answers
// each request, sending the named target in parts.
class OtherOwner {
public:
    // Takes the selection for the client's window and then answers for it on a thread of its own,
    // so the test can go on running our messages meanwhile. The OtherClient must outlive this
    // object.
    OtherOwner(OtherClient& o, std::map<std::string, std::string> offers, std::string inParts,
               const char* selection = "CLIPBOARD")
        : o_(o), offers_(std::move(offers)), inParts_(std::move(inParts))
    {
        xcb_set_selection_owner(o_.c, o_.win, o_.atom(selection), XCB_CURRENT_TIME);
        // The tables are filled before the thread starts and are not changed from outside
        // afterwards, which is why serve reads them without the lock.
        for (auto& [name, bytes] : offers_)
            atoms_[o_.atom(name)] = name;
        targets_ = o_.atom("TARGETS");
        incr_ = o_.atom("INCR");
        // The reply to any request shows that the server has dealt with those sent before it on
        // this connection. When the constructor returns, the change of owner has therefore taken
        // place.
        free(xcb_get_input_focus_reply(o_.c, xcb_get_input_focus(o_.c), nullptr));
        thread_ = std::thread([this] { serve(); });
    }
    ~OtherOwner()
    {
        // The flag alone would not end the thread, which sleeps in xcb_wait_for_event. It is set
        // first, then a message to the client's own window wakes the thread, which finds the flag
        // on its next round. An empty event mask sends the message to the client that made the
        // window.
        stop_ = true;
        xcb_client_message_event_t wake{};
        wake.response_type = XCB_CLIENT_MESSAGE;
        wake.window = o_.win;
        wake.format = 32;
        xcb_send_event(o_.c, 0, o_.win, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&wake));
        xcb_flush(o_.c);
        // The thread uses the members, so it has to be finished before they are destroyed.
        thread_.join();
    }
    int partsSent() const { return parts_; }
    // The client messages it got: type name and the five numbers.
    std::vector<std::pair<xcb_atom_t, std::array<uint32_t, 5>>> messages()
    {
        // The caller gets a copy, since the thread may add a message at any moment.
        std::lock_guard<std::mutex> g(lock_);
        return messages_;
    }

private:
    // Ends one request. The answer repeats the selection, target and time so that the asker can
    // match it, and names no property when the request is refused. Data must be written to the
    // property before this is called, as the asker reads it as soon as the answer arrives.
    void notify(const xcb_selection_request_event_t& q, bool given)
    {
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.requestor = q.requestor;
        n.selection = q.selection;
        n.target = q.target;
        n.time = q.time;
        n.property = given ? q.property : xcb_atom_t(XCB_ATOM_NONE);
        xcb_send_event(o_.c, 0, q.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        xcb_flush(o_.c);
    }
    void serve()
    {
        // So small that even a picture of three pixels needs several parts.
        constexpr size_t part = 7;
        // The state of a single transfer. A second request for the format sent in parts would
        // replace the one under way.
        std::string pending;  // what is still to go in parts
        xcb_window_t to = 0;
        xcb_atom_t toProp = 0, toType = 0;
        size_t at = 0;
        bool sending = false;
        while (!stop_) {
            // Sleeps until an event comes. Null means that the connection is broken, and then
            // there is nothing left to answer.
            xcb_generic_event_t* ev = xcb_wait_for_event(o_.c);
            if (!ev)
                return;
            uint8_t kind = ev->response_type & 0x7F;
            if (kind == XCB_SELECTION_REQUEST) {
                auto q = *reinterpret_cast<xcb_selection_request_event_t*>(ev);
                if (q.target == targets_) {
                    // TARGETS lists itself along with the offers, as the desktop's convention
                    // wants it.
                    std::vector<xcb_atom_t> list{targets_};
                    for (auto& [a, name] : atoms_)
                        list.push_back(a);
                    xcb_change_property(o_.c, XCB_PROP_MODE_REPLACE, q.requestor, q.property, XCB_ATOM_ATOM, 32,
                                        uint32_t(list.size()), list.data());
                    notify(q, true);
                } else if (atoms_.count(q.target)) {
                    const std::string& bytes = offers_[atoms_[q.target]];
                    if (atoms_[q.target] == inParts_) {
                        uint32_t size = uint32_t(bytes.size());
                        uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                        // Must come before the property is written: the reader's deletion of it is
                        // the signal to go on, and a deletion made before we listen would be lost.
                        // The mask counts for this client only and leaves the window owner's own
                        // choice alone.
                        xcb_change_window_attributes(o_.c, q.requestor, XCB_CW_EVENT_MASK, &events);
                        // A property of type INCR carries the total size instead of the data and
                        // tells the reader that parts will follow. No byte of the content goes out
                        // until the reader deletes it.
                        xcb_change_property(o_.c, XCB_PROP_MODE_REPLACE, q.requestor, q.property, incr_, 32, 1, &size);
                        pending = bytes;
                        to = q.requestor;
                        toProp = q.property;
                        toType = q.target;
                        at = 0;
                        sending = true;
                    } else {
                        // In one piece the property's type is the target itself, the format is 8
                        // bits and the length counts bytes.
                        xcb_change_property(o_.c, XCB_PROP_MODE_REPLACE, q.requestor, q.property, q.target, 8,
                                            uint32_t(bytes.size()), bytes.data());
                    }
                    notify(q, true);
                } else {
                    notify(q, false);
                }
            } else if (kind == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
                std::array<uint32_t, 5> l;
                memcpy(l.data(), m->data.data32, sizeof l);
                // The test's thread reads this list through messages() while we add to it.
                std::lock_guard<std::mutex> g(lock_);
                messages_.emplace_back(m->type, l);
            } else if (kind == XCB_PROPERTY_NOTIFY && sending) {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                // Writing a part raises a property event as well, with the state of a new value.
                // Only a deletion means that the reader is ready for more.
                if (p->window == to && p->atom == toProp && p->state == XCB_PROPERTY_DELETE) {
                    // The reader took the last part: the next, or an empty one to end.
                    size_t n = std::min(part, pending.size() - at);
                    // With 17 bytes the parts are 7, 7, 3 and then 0. The empty part is what tells
                    // the reader that the data is complete.
                    xcb_change_property(o_.c, XCB_PROP_MODE_REPLACE, to, toProp, toType, 8, uint32_t(n),
                                        pending.data() + at);
                    xcb_flush(o_.c);
                    at += n;
                    // The empty closing part is counted too, so 17 bytes make four.
                    parts_++;
                    // Stays true after the last bytes, because the reader's next deletion must
                    // still be met with the empty part. Once that is out, later deletions are
                    // ignored.
                    sending = n > 0;
                }
            }
            free(ev);
        }
    }

    OtherClient& o_;
    std::map<std::string, std::string> offers_;
    // Leads from the atom in a request back to the name, under which offers_ keeps the bytes.
    std::map<xcb_atom_t, std::string> atoms_;
    std::string inParts_;
    xcb_atom_t targets_ = 0, incr_ = 0;
    // Set by the test's thread and read by the serving one, hence atomic. The count below it goes
    // the other way.
    std::atomic<bool> stop_{false};
    std::atomic<int> parts_{0};
    std::mutex lock_;
    std::vector<std::pair<xcb_atom_t, std::array<uint32_t, 5>>> messages_;
    std::thread thread_;
};

TEST_F(X11DesktopTest, WhatAnotherProgramCopiesWeReadInOurFormatsAlsoInParts)
{
    uint16_t styled = atomAdd("ZARVO_RICHTEXT");
    // The other program's picture: a PNG of 3 x 1 pixels, red, green, blue.
    const uint8_t bgr[9] = {0, 0, 255, 0, 255, 0, 255, 0, 0};
    std::vector<uint8_t> png;
    ASSERT_EQ(pngEncode(3, 1, PngBgr24, bgr, 9, nullptr, png), PngOk);
    {
        // The inner block ends the owner and its thread before the test copies something of its
        // own.
        OtherOwner owner(*other,
                         {{"UTF8_STRING", "first\nsecond \xE2\x82\xAC"},
                          {"image/png", std::string(png.begin(), png.end())},
                          {"ZARVO_RICHTEXT", std::string("\3\0\0\0abc", 7)},
                          {"text/html", "<b>x</b>"}},
                         "image/png");
        // The offers become known to us only while messages are handled, so the formats are looked
        // at after this wait.
        ASSERT_TRUE(runUntil([] { return clipboardHas(ClipText); }));

        std::vector<uint32_t> formats = clipboardFormats();
        // The order in which formats are reported is not part of the test, so they are sorted
        // first. HTML has no counterpart among our formats and must not appear.
        std::sort(formats.begin(), formats.end());
        EXPECT_EQ(formats, (std::vector<uint32_t>{ClipText, ClipDib, styled}));
        EXPECT_FALSE(clipboardHas(ClipMetafilePict));

        std::vector<uint8_t> got;
        ASSERT_TRUE(clipboardGet(ClipText, got));
        // The euro sign is three bytes in UTF-8 and the single byte 80 in our text. With the line
        // end made two bytes and a closing zero, that gives 5 + 2 + 7 + 1 + 1 = 16.
        EXPECT_EQ(std::string(got.begin(), got.end()), std::string("first\r\nsecond \x80\0", 16));

        // The picture came in parts of 7 bytes and is our 32-bit bitmap, bottom row first.
        ASSERT_TRUE(clipboardGet(ClipDib, got));
        // The division rounds down: a picture of 75 bytes would need at least 10 here, while 11
        // pieces and the empty one are sent.
        EXPECT_GE(owner.partsSent(), int(png.size() / 7));  // the pieces, then the end
        ASSERT_EQ(got.size(), 40u + 12u);
        EXPECT_EQ(got[14], 32);
        // Blue, green, red and then alpha. The picture had no transparency, so every pixel comes
        // out opaque with 255.
        const uint8_t bgra[12] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255};
        EXPECT_EQ(memcmp(got.data() + 40, bgra, 12), 0);

        ASSERT_TRUE(clipboardGet(styled, got));
        // The length is given because the bytes contain zeros, at which a plain literal would end.
        EXPECT_EQ(std::string(got.begin(), got.end()), std::string("\3\0\0\0abc", 7));
    }
    // Copying again makes the clipboard ours.
    const char mine[] = "mine";
    // The size includes the closing zero, and the comparison below expects it back.
    clipboardPut(ClipText, reinterpret_cast<const uint8_t*>(mine), sizeof mine);
    std::vector<uint8_t> got;
    ASSERT_TRUE(clipboardGet(ClipText, got));
    EXPECT_EQ(std::string(got.begin(), got.end()), std::string(mine, sizeof mine));
    atomDelete(styled);
}

TEST_F(X11DesktopTest, AnotherProgramReadsTheWindowsIconAndSeesItChange)
{
    // A 4 x 2 icon: red, its top left pixel left out by the mask and the next one inverted.
    auto color = std::make_shared<Surface>(4, 2, 32, toPixel(rgb(200, 0, 0)));
    color->set(1, 0, kWhitePixel);
    // Black in the mask is where the icon covers what lies below it, white where it does not. With
    // a white colour pixel as well, as at 1,0, the pixel asks for an inversion.
    auto mask = std::make_shared<Surface>(4, 2, 1, kBlackPixel);
    mask->set(0, 0, kWhitePixel);
    mask->set(1, 0, kWhitePixel);
    Handle cb = bitmapFromSurface(color), mb = bitmapFromSurface(mask);
    Handle big = createIcon(cb, mb, Point{0, 0}, false);
    // The same surface is filled anew for the second icon. The first must keep its own red pixels,
    // which the checks on the big icon below rely on.
    color->fill(toPixel(rgb(0, 0, 90)));
    Handle cb2 = bitmapFromSurface(color);
    Handle small = createIcon(cb2, mb, Point{0, 0}, false);
    ASSERT_TRUE(big && small);

    Win w = make(0, ws::overlappedWindow | ws::visible, Rect{20, 20, 220, 160});
    // The number 0 sets the small icon and 1 the big one.
    msgSend(w, msg::setIcon, 0, small);
    xcb_atom_t netIcon = other->atom("_NET_WM_ICON");
    auto iconOf = [&] {
        // The property holds the width, the height and then the pixels row by row as 32-bit ARGB.
        // This icon therefore takes 2 + 4 * 2 = 10 values, and pixel x of the top row is at 2 + x.
        std::string bytes = other->property(x11WindowOf(w), netIcon);
        std::vector<uint32_t> v(bytes.size() / 4);
        memcpy(v.data(), bytes.data(), v.size() * 4);
        return v;
    };
    ASSERT_TRUE(runUntil([&] { return x11WindowOf(w) && iconOf().size() == 2 + 8; }));
    // Pixel 3,0 is covered in both icons, so its colour tells which of them is shown: blue 90 is
    // 5A, red 200 is C8.
    EXPECT_EQ(iconOf()[2 + 3], 0xFF00005Au);  // the small icon while there is no big one

    msgSend(w, msg::setIcon, 1, big);
    // Both icons have the same size, so the number of values cannot show the change. The wait has
    // to look at a pixel too.
    ASSERT_TRUE(runUntil([&] { return iconOf().size() == 10 && iconOf()[2 + 3] == 0xFFC80000u; }));
    std::vector<uint32_t> v = iconOf();
    EXPECT_EQ(v[0], 4u);
    EXPECT_EQ(v[1], 2u);
    EXPECT_EQ(v[2], 0u);  // left out
    EXPECT_EQ(v[3], 0u);  // inverted: nothing the desktop can draw
    for (size_t i = 4; i < 10; i++)
        EXPECT_EQ(v[i], 0xFFC80000u) << i;

    // The property may only become empty when both icons are gone. A property that was removed
    // also reads as empty here.
    msgSend(w, msg::setIcon, 1, 0);
    msgSend(w, msg::setIcon, 0, 0);
    EXPECT_TRUE(runUntil([&] { return iconOf().empty(); }));
    winDestroy(w);
    for (Handle h : {big, small, cb, cb2, mb})
        deleteObject(h);
}

TEST_F(X11DesktopTest, AWindowEmbeddedInAnotherProgramsWindowFillsItAndFollowsIt)
{
    // The other program's window, as an embedder makes it for the window it takes in.
    xcb_window_t host = xcb_generate_id(other->c);
    uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_create_window(other->c, XCB_COPY_FROM_PARENT, host, other->root, 40, 30, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(other->c, host);
    xcb_flush(other->c);
    // Requests on two connections have no order between them. This reply makes sure that the host
    // exists on the server before our driver is told to use it.
    auto* sync = xcb_get_input_focus_reply(other->c, xcb_get_input_focus(other->c), nullptr);
    free(sync);

    Win w = make(0, ws::popup | ws::visible, Rect{500, 400, 520, 420});
    // An id that belongs to no window must be refused, and the window must still be fit for the
    // true embedding after it.
    EXPECT_FALSE(displayEmbed(w, 0x7FFFFF)) << "no such window";
    ASSERT_TRUE(displayEmbed(w, host));
    Rect r;
    ASSERT_TRUE(winRect(w, r));
    // The host is at 40,30 with 300 x 200 pixels, so its right and bottom edges are 340 and 230.
    // The rectangle is already right before any message has been handled.
    EXPECT_EQ(r, (Rect{40, 30, 340, 230})) << "it fills the host, where the host is on the screen";

    auto childrenOf = [&](xcb_window_t parent) {
        std::vector<xcb_window_t> out;
        auto* t = xcb_query_tree_reply(other->c, xcb_query_tree(other->c, parent), nullptr);
        if (t) {
            xcb_window_t* c = xcb_query_tree_children(t);
            // The list lies inside the reply, so it is copied before the reply is freed.
            out.assign(c, c + xcb_query_tree_children_length(t));
        }
        free(t);
        return out;
    };
    ASSERT_TRUE(runUntil([&] {
        xcb_window_t ours = x11WindowOf(w);
        std::vector<xcb_window_t> kids = childrenOf(host);
        return ours && std::find(kids.begin(), kids.end(), ours) != kids.end();
    }));
    const xcb_window_t ours = x11WindowOf(w);
    std::string info = other->property(ours, other->atom("_XEMBED_INFO"));
    // Two 32-bit values: the version, and flags whose lowest bit asks the embedder to show the
    // window.
    ASSERT_EQ(info.size(), 8u);
    uint32_t v[2];
    memcpy(v, info.data(), 8);
    EXPECT_EQ(v[0], 0u);  // the protocol's version
    EXPECT_EQ(v[1], 1u);  // to be shown
    // The server gives a position relative to the parent window, so inside the host it is 0,0,
    // while winRect speaks of the screen.
    auto geometry = [&] {
        auto* g = xcb_get_geometry_reply(other->c, xcb_get_geometry(other->c, ours), nullptr);
        Rect out = g ? Rect{g->x, g->y, g->x + g->width, g->y + g->height} : Rect{};
        free(g);
        return out;
    };
    EXPECT_TRUE(runUntil([&] { return geometry() == Rect{0, 0, 300, 200}; }));

    // The embedder changes its size and place: the window follows.
    uint32_t change[] = {60, 50, 250, 150};
    // The values must stand in the order of the mask's bits: x, y, width, height. The new right
    // and bottom edges are 60 + 250 = 310 and 50 + 150 = 200.
    xcb_configure_window(other->c, host,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         change);
    xcb_flush(other->c);
    EXPECT_TRUE(runUntil([&] { return winRect(w, r) && r == Rect{60, 50, 310, 200}; }));
    EXPECT_TRUE(runUntil([&] { return geometry() == Rect{0, 0, 250, 150}; }));

    // The embedder's activation makes it the active window.
    Win elsewhere = make(0, ws::overlappedWindow | ws::visible, Rect{400, 300, 500, 380});
    // Another window is made active first. Otherwise the check below could pass without the
    // embedder's message having done anything.
    activeSet(elsewhere);
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = ours;
    m.type = other->atom("_XEMBED");
    m.data.data32[0] = XCB_CURRENT_TIME;
    m.data.data32[1] = 1;  // the window is active
    xcb_send_event(other->c, 0, ours, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(other->c);
    EXPECT_TRUE(runUntil([&] { return activeGet() == w; }));

    // The embedder's window goes: the window is asked to close.
    std::atomic<int> closes{0};
    setHook([&](Win win, uint32_t id, uintptr_t wp, intptr_t) -> std::optional<intptr_t> {
        // The low four bits of a system command are not part of its number, so they are masked
        // off. Answering 0 keeps the message from going further, which leaves the window for the
        // test to destroy.
        if (win == w && id == msg::sysCommand && (wp & 0xFFF0) == sc::close) {
            closes++;
            return 0;
        }
        return std::nullopt;
    });
    // The server destroys a window's children along with it, so our window on the server goes too,
    // while the Win itself lives on until winDestroy.
    xcb_destroy_window(other->c, host);
    xcb_flush(other->c);
    EXPECT_TRUE(runUntil([&] { return closes == 1; }));
    // The hook refers to local variables, so it must be gone before the test returns.
    setHook(nullptr);
    winDestroy(elsewhere);
    winDestroy(w);
}

// The other program drags files onto our window and drops them.
TEST_F(X11DesktopTest, FilesDroppedFromAnotherProgramReachTheWindowThatTakesFiles)
{
    // Static because the hook below captures nothing. It outlives a run of the test, hence the
    // clearing.
    static std::vector<std::string> dropped;
    static Point droppedAt;
    dropped.clear();
    setHook([](Win, uint32_t id, uintptr_t wp, intptr_t lp) -> std::optional<intptr_t> {
        if (id != msg::dropFiles || lp != 0)
            return std::nullopt;
        // The drop is read before dropFinish, which ends it. Its number comes in the message's
        // first parameter.
        dropGet(uint32_t(wp), droppedAt, dropped);
        dropFinish(uint32_t(wp));
        return 0;
    });
    // The left half of the window is a child that takes files; the right half does not.
    Win w = make(0, ws::popup | ws::caption | ws::visible, Rect{50, 50, 450, 250});
    Win takes = make(w, ws::child | ws::visible, Rect{0, 0, 150, 100}, wsx::acceptFiles);
    ASSERT_TRUE(runUntil([&] { return x11WindowOf(w) != 0; }));
    // The drag protocol speaks of screen positions. The second point, 300 across, lies beyond the
    // child's 150 pixels and so over the parent, which takes no files.
    Point inside = winClientToScreen(takes, Point{10, 20});
    Point outside = winClientToScreen(w, Point{300, 20});

    // Of the five lines only two name local files: the comment, the web address and the file on
    // another host must be dropped, and %20 must become a space. From here on the client's events
    // belong to this object's thread.
    OtherOwner source(*other, {{"text/uri-list", "file:///tmp/two%20words.txt\r\n# a comment\r\nfile:///tmp/plain\r\n"
                                                 "http://elsewhere/x\r\nfile://otherhost/tmp/far\r\n"}},
                      "", "XdndSelection");
    xcb_window_t to = x11WindowOf(w);
    auto send = [&](const char* type, std::array<uint32_t, 5> l) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = to;
        m.type = other->atom(type);
        memcpy(m.data.data32, l.data(), sizeof l);
        xcb_send_event(other->c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
        xcb_flush(other->c);
    };
    // The last answer of a kind the other program got: its numbers, or none yet.
    auto answer = [&](const char* type, size_t count) -> std::optional<std::array<uint32_t, 5>> {
        xcb_atom_t t = other->atom(type);
        size_t n = 0;
        std::optional<std::array<uint32_t, 5>> last;
        for (auto& [a, l] : source.messages())
            if (a == t && ++n >= count)
                last = l;
        return last;
    };
    xcb_atom_t copy = other->atom("XdndActionCopy");
    // The protocol packs a position into one number, x in the upper 16 bits and y in the lower.
    auto at = [](Point p) { return uint32_t(p.x) << 16 | uint32_t(p.y); };
    // The source window first, then the protocol version 5 in the top byte. With the lowest bit
    // clear the types offered are the up to three that follow in the message itself.
    send("XdndEnter", {other->win, 5u << 24, other->atom("text/uri-list"), 0, 0});
    send("XdndPosition", {other->win, 0, at(outside), 0, copy});
    // The first answer is awaited before the next position goes out, so that each status can be
    // matched to its position.
    ASSERT_TRUE(runUntil([&] { return answer("XdndStatus", 1).has_value(); }));
    // The lowest bit of the second number says whether a drop would be taken here.
    EXPECT_EQ((*answer("XdndStatus", 1))[1] & 1, 0u);  // over what takes no files: refused
    send("XdndPosition", {other->win, 0, at(inside), 0, copy});
    ASSERT_TRUE(runUntil([&] { return answer("XdndStatus", 2).has_value(); }));
    EXPECT_EQ((*answer("XdndStatus", 2))[1] & 1, 1u);
    EXPECT_EQ((*answer("XdndStatus", 2))[4], copy);
    EXPECT_EQ((*answer("XdndStatus", 2))[0], to);

    send("XdndDrop", {other->win, 0, 0, 0, 0});
    ASSERT_TRUE(runUntil([&] { return !dropped.empty(); }));
    EXPECT_EQ(dropped, (std::vector<std::string>{"/tmp/two words.txt", "/tmp/plain"}));
    // The point is counted from the child's own corner, the same 10,20 that was turned into a
    // screen position above.
    EXPECT_EQ(droppedAt, (Point{10, 20}));
    ASSERT_TRUE(runUntil([&] { return answer("XdndFinished", 1).has_value(); }));
    EXPECT_EQ((*answer("XdndFinished", 1))[1] & 1, 1u);
    EXPECT_EQ((*answer("XdndFinished", 1))[2], copy);

    // A drop over what takes no files is refused and reaches no window.
    dropped.clear();
    send("XdndEnter", {other->win, 5u << 24, other->atom("text/uri-list"), 0, 0});
    send("XdndPosition", {other->win, 0, at(outside), 0, copy});
    send("XdndDrop", {other->win, 0, 0, 0, 0});
    // This answer closes the drop, so an empty list after it shows that no window was told.
    // Checking earlier would prove nothing.
    ASSERT_TRUE(runUntil([&] { return answer("XdndFinished", 2).has_value(); }));
    EXPECT_EQ((*answer("XdndFinished", 2))[1] & 1, 0u);
    EXPECT_TRUE(dropped.empty());
    setHook(nullptr);
    winDestroy(w);
}

TEST_F(X11DesktopTest, TextDroppedFromAnotherProgramReachesAWindowThatTakesText)
{
    static std::vector<std::string> dropped;
    static bool wasText = false;
    dropped.clear();
    setHook([](Win, uint32_t id, uintptr_t wp, intptr_t lp) -> std::optional<intptr_t> {
        if (id != msg::dropFiles || lp != 0)
            return std::nullopt;
        Point at;
        // Asked before dropFinish, after which the drop's number no longer stands for anything.
        wasText = dropIsText(uint32_t(wp));
        dropGet(uint32_t(wp), at, dropped);
        dropFinish(uint32_t(wp));
        return 0;
    });
    Win w = make(0, ws::popup | ws::caption | ws::visible, Rect{50, 50, 450, 250}, wsx::acceptFiles);
    ASSERT_TRUE(runUntil([&] { return x11WindowOf(w) != 0; }));
    OtherOwner source(*other, {{"UTF8_STRING", "two\nlines \xE2\x82\xAC"}}, "", "XdndSelection");
    xcb_window_t to = x11WindowOf(w);
    auto send = [&](const char* type, std::array<uint32_t, 5> l) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = to;
        m.type = other->atom(type);
        memcpy(m.data.data32, l.data(), sizeof l);
        xcb_send_event(other->c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
        xcb_flush(other->c);
    };
    auto finished = [&](size_t count) -> std::optional<std::array<uint32_t, 5>> {
        size_t n = 0;
        for (auto& [a, l] : source.messages())
            if (a == other->atom("XdndFinished") && ++n == count)
                return l;
        return std::nullopt;
    };
    Point p = winClientToScreen(w, Point{20, 20});
    uint32_t at = uint32_t(p.x) << 16 | uint32_t(p.y);
    xcb_atom_t copy = other->atom("XdndActionCopy");
    // Taking files is not taking text: refused.
    send("XdndEnter", {other->win, 5u << 24, other->atom("UTF8_STRING"), 0, 0});
    send("XdndPosition", {other->win, 0, at, 0, copy});
    send("XdndDrop", {other->win, 0, 0, 0, 0});
    ASSERT_TRUE(runUntil([&] { return finished(1).has_value(); }));
    // The window has the style for files, yet a drop of text alone must be turned down until
    // dropTakeText allows it.
    EXPECT_EQ((*finished(1))[1] & 1, 0u);
    EXPECT_TRUE(dropped.empty());

    dropTakeText(w, true);
    send("XdndEnter", {other->win, 5u << 24, other->atom("UTF8_STRING"), 0, 0});
    send("XdndPosition", {other->win, 0, at, 0, copy});
    send("XdndDrop", {other->win, 0, 0, 0, 0});
    ASSERT_TRUE(runUntil([&] { return !dropped.empty(); }));
    EXPECT_TRUE(wasText);
    // Dropped text arrives as one entry in our own form: line ends of two bytes and the euro sign
    // as the byte 80, here without a closing zero.
    EXPECT_EQ(dropped, (std::vector<std::string>{"two\r\nlines \x80"}));
    ASSERT_TRUE(runUntil([&] { return finished(2).has_value(); }));
    EXPECT_EQ((*finished(2))[1] & 1, 1u);
    dropTakeText(w, false);
    setHook(nullptr);
    winDestroy(w);
}

// What the server shows as the cursor now, premultiplied ARGB (empty when it cannot tell).
struct ShownCursor {
    uint16_t width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint32_t> pixels;
};
ShownCursor shownCursor(xcb_connection_t* c)
{
    ShownCursor out;
    // The extension wants a client to state its version before it asks for anything else. The
    // answer itself is not needed.
    free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    auto* r = xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    if (!r)
        return out;
    out.width = r->width;
    out.height = r->height;
    out.hotX = r->xhot;
    out.hotY = r->yhot;
    const uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(r);
    // The pixels lie inside the reply, so they are copied before it is freed.
    out.pixels.assign(px, px + xcb_xfixes_get_cursor_image_cursor_image_length(r));
    free(r);
    return out;
}

TEST_F(X11DesktopTest, ACursorOfOurOwnPixelsIsWhatTheServerShowsOverOurWindow)
{
    // An 8 x 8 cursor: a green square with its hot spot at 3,2, the right half left out and
    // one pixel inverted.
    auto color = std::make_shared<Surface>(8, 8, 32, toPixel(rgb(0, 160, 0)));
    color->set(5, 5, kWhitePixel);
    auto mask = std::make_shared<Surface>(8, 8, 1, kBlackPixel);
    // Columns 4 to 7 are masked out. The white colour pixel at 5,5 lies among them, and so it is
    // the one that inverts.
    mask->fill(Rect{4, 0, 8, 8}, kWhitePixel);
    Handle cb = bitmapFromSurface(color), mb = bitmapFromSurface(mask);
    Handle cursor = createIcon(cb, mb, Point{3, 2}, true);
    ASSERT_TRUE(cursor);

    // The window sets its cursor whenever the pointer moves over it, as programs do.
    static intptr_t wanted;
    // The hook reads this variable on every call, so a later assignment changes the cursor without
    // a new hook.
    wanted = intptr_t(cursor);
    setHook([](Win, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (id != msg::setCursor)
            return std::nullopt;
        cursorSetShape(wanted);
        // A result of 1 says that the cursor has been set, so that default handling does not put
        // another in its place.
        return 1;
    });
    Win w = make(0, ws::overlappedWindow | ws::visible, Rect{100, 100, 300, 260});
    ASSERT_TRUE(runUntil([&] { return x11WindowOf(w) != 0; }));
    // With the root window as destination the position is absolute, and 200,180 is the middle of
    // the window. The real pointer move is what makes the window set its cursor.
    xcb_warp_pointer(other->c, XCB_NONE, other->root, 0, 0, 0, 0, 200, 180);
    xcb_flush(other->c);
    ShownCursor seen;
    // The width of 8 is the mark of our own cursor, which the server's other cursors are taken not
    // to have.
    ASSERT_TRUE(runUntil([&] {
        seen = shownCursor(other->c);
        return seen.width == 8;
    })) << "the server shows a cursor of " << seen.width << " pixels";
    EXPECT_EQ(seen.height, 8);
    EXPECT_EQ(seen.hotX, 3);
    EXPECT_EQ(seen.hotY, 2);
    ASSERT_EQ(seen.pixels.size(), 64u);
    EXPECT_EQ(seen.pixels[0], 0xFF00A000u);
    // Row 7, column 3 is the last covered pixel of the left half. Green 160 is A0, at full alpha.
    EXPECT_EQ(seen.pixels[7 * 8 + 3], 0xFF00A000u);
    EXPECT_EQ(seen.pixels[4], 0u);           // left out
    // The server's cursor cannot invert, so such a pixel is drawn in opaque black, whereas the
    // desktop's icon leaves it out.
    EXPECT_EQ(seen.pixels[5 * 8 + 5], 0xFF000000u);  // inverted: black

    // A standard shape takes its place at the next move.
    wanted = cur::ibeam;
    // The new shape is set only when the pointer moves, so it is sent to another place within the
    // window.
    xcb_warp_pointer(other->c, XCB_NONE, other->root, 0, 0, 0, 0, 210, 190);
    xcb_flush(other->c);
    EXPECT_TRUE(runUntil([&] { return shownCursor(other->c).width != 8; }));
    setHook(nullptr);
    winDestroy(w);
    for (Handle h : {cursor, cb, mb})
        deleteObject(h);
}

TEST_F(X11DesktopTest, TheShapesOfDraggingAndSizingAreTheDesktopsOwnNotTheArrow)
{
    // An 8 x 8 cursor of our own pixels goes between two shapes, so each shape's change is seen.
    auto color = std::make_shared<Surface>(8, 8, 32, toPixel(rgb(0, 160, 0)));
    auto mask = std::make_shared<Surface>(8, 8, 1, kBlackPixel);
    Handle cb = bitmapFromSurface(color), mb = bitmapFromSurface(mask);
    Handle between = createIcon(cb, mb, Point{0, 0}, true);
    ASSERT_TRUE(between);
    static intptr_t wanted;
    wanted = intptr_t(between);
    setHook([](Win, uint32_t id, uintptr_t, intptr_t) -> std::optional<intptr_t> {
        if (id != msg::setCursor)
            return std::nullopt;
        cursorSetShape(wanted);
        return 1;
    });
    Win w = make(0, ws::overlappedWindow | ws::visible, Rect{100, 100, 300, 260});
    ASSERT_TRUE(runUntil([&] { return x11WindowOf(w) != 0; }));
    // Goes up by one with every move, since a warp to the place where the pointer already is would
    // be no movement. Seven shapes with two moves each take it from 200 to 213, well inside the
    // window.
    int16_t x = 200;
    auto moveWith = [&](intptr_t shape) {
        wanted = shape;
        xcb_warp_pointer(other->c, XCB_NONE, other->root, 0, 0, 0, 0, x++, 180);
        xcb_flush(other->c);
    };
    auto shownFor = [&](intptr_t shape) {
        // Going through our own cursor first makes the wait below certain: without it the shape
        // shown before would pass at once for the new one.
        moveWith(intptr_t(between));
        EXPECT_TRUE(runUntil([&] { return shownCursor(other->c).width == 8; }));
        moveWith(shape);
        ShownCursor seen;
        EXPECT_TRUE(runUntil([&] {
            seen = shownCursor(other->c);
            // A failed query gives a width of 0, which is not 8 either, so the pixels must be
            // there as well.
            return seen.width != 8 && !seen.pixels.empty();
        }));
        return seen.pixels;
    };
    const std::vector<uint32_t> arrow = shownFor(cur::arrow);
    ASSERT_FALSE(arrow.empty());
    // The comparisons after the loop pick shapes by their place in this list: 1 and 2 are rows and
    // columns, 3 and 5 the refused drop and the copy. A new shape belongs at the end.
    const struct {
        intptr_t shape;
        const char* name;
    } shapes[] = {{cur::pointer, "pointer"},   {cur::rowResize, "rows"},     {cur::columnResize, "columns"},
                  {cur::noDrop, "no drop"},    {cur::dragMove, "drag move"}, {cur::dragCopy, "drag copy"}};
    std::vector<std::vector<uint32_t>> seen;
    for (const auto& s : shapes) {
        seen.push_back(shownFor(s.shape));
        EXPECT_NE(seen.back(), arrow) << s.name << " shows as the arrow";
    }
    // Rows and columns are told apart, and so are a drop refused and a drop taken.
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[3], seen[5]);
    setHook(nullptr);
    winDestroy(w);
    for (Handle h : {between, cb, mb})
        deleteObject(h);
}

TEST_F(X11DesktopTest, ThePointerStaysInTheCursorsClipRectangleUntilItIsFreed)
{
    Win w = make(0, ws::overlappedWindow | ws::visible, Rect{100, 100, 400, 300});
    ASSERT_TRUE(runUntil([&] { return x11WindowOf(w) != 0; }));
    auto pointer = [&] {
        auto* r = xcb_query_pointer_reply(other->c, xcb_query_pointer(other->c, other->root), nullptr);
        Point p{r ? r->root_x : -1, r ? r->root_y : -1};
        free(r);
        return p;
    };
    auto warp = [&](int16_t x, int16_t y) {
        xcb_warp_pointer(other->c, XCB_NONE, other->root, 0, 0, 0, 0, x, y);
        xcb_flush(other->c);
    };
    // The right and bottom edges are outside the rectangle, so the farthest place the pointer can
    // reach is 249,199.
    Rect clip{150, 120, 250, 200};
    cursorSetClip(&clip);
    warp(600, 500);
    ASSERT_TRUE(runUntil([&] {
        Point p = pointer();
        return p.x == 249 && p.y == 199;
    })) << pointer().x << "," << pointer().y;
    warp(10, 150);
    // Only x was outside. It stops at the left edge, which belongs to the rectangle, and y keeps
    // its 150.
    EXPECT_TRUE(runUntil([&] { return pointer() == Point{150, 150}; }));
    cursorSetClip(nullptr);
    Msg m;
    msgPeek(m);  // brings the display up to date
    // The pointer is moved over another connection, so the server must have dealt with the release
    // of the clip before that request is sent.
    x11RoundTrip();
    warp(600, 500);
    EXPECT_TRUE(runUntil([&] { return pointer() == Point{600, 500}; }));
    winDestroy(w);
}

// Bitmaps and the desktop's picture files, without a display.
TEST(ClipImage, BitmapsBecomePngAndBmpFilesAndBack)
{
    std::vector<uint8_t> dib = smallDib(), bmp, back, png;
    ASSERT_TRUE(dibToBmpFile(dib.data(), dib.size(), bmp));
    // The offset is the file header's 14 bytes and the bitmap header's 40, as a 24-bit bitmap has
    // no colour table between header and rows.
    EXPECT_EQ(bmp[10], 14 + 40);  // where the rows start
    ASSERT_TRUE(bmpFileToDib(bmp.data(), bmp.size(), back));
    EXPECT_EQ(back, dib);

    // A 1-bit bitmap with its two-colour table: the rows come through the table.
    std::vector<uint8_t> mono(40 + 8 + 4, 0);
    // A header of 40 bytes for 3 x 1 pixels at one bit each, then two table entries of four bytes,
    // then one row padded to four bytes.
    mono[0] = 40;
    mono[4] = 3;
    mono[8] = 1;
    mono[12] = 1;
    mono[14] = 1;
    // The first entry, bytes 40 to 43, stays zero and is therefore black.
    mono[44] = mono[45] = mono[46] = 255;  // colour 1 white
    // The highest bit is the leftmost pixel: A0 is 1010 0000, and only the first three bits count.
    mono[48] = 0xA0;                       // white, black, white
    ASSERT_TRUE(dibToPng(mono.data(), mono.size(), png));
    uint8_t px[9];
    ASSERT_EQ(pngDecode(png.data(), png.size(), PngBgr24, px, 9), PngOk);
    const uint8_t wbw[9] = {255, 255, 255, 0, 0, 0, 255, 255, 255};
    EXPECT_EQ(memcmp(px, wbw, 9), 0);

    // Malformed headers and short rows are refused, never read past.
    std::vector<uint8_t> shortRows(dib.begin(), dib.end() - 1);
    // A single byte less than the header promises, here one of the last row's padding, is enough
    // for a refusal.
    EXPECT_FALSE(dibToPng(shortRows.data(), shortRows.size(), png));
    std::vector<uint8_t> wide = dib;
    // The width becomes 7F000002 in hexadecimal. A row of it would take more than six thousand
    // million bytes, which no longer fits into 32 bits, so a size reckoned there would come out
    // far too small.
    wide[7] = 0x7F;  // a width of about two thousand million
    EXPECT_FALSE(dibToPng(wide.data(), wide.size(), png));
    // One byte less than the bitmap header needs.
    EXPECT_FALSE(dibToBmpFile(dib.data(), 39, bmp));
    // The signature is right, but the file ends before its header does.
    EXPECT_FALSE(bmpFileToDib(reinterpret_cast<const uint8_t*>("BMxx"), 4, back));
    bmp[0] = 'X';
    EXPECT_FALSE(bmpFileToDib(bmp.data(), bmp.size(), back));
    EXPECT_FALSE(pngToDib(dib.data(), dib.size(), back));
}

}  // namespace
