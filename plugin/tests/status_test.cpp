// The status display's model: the picture file, frame look-ups and clock, and the box's place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "guilib/pixmaps.h"
#include "guilib/sharedpictures.h"
#include "os/message.h"
#include "os/window.h"
#include "plugin/status.h"
#include "plugin/tests/fakehost.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Appends one picture entry: the id, the picture's length in two bytes, the time in two bytes,
// both high byte first, then the picture itself. A time of 300 ms is 0x012C and is written as 01
// 2C. The length field holds at most 65535, so a longer picture would get a wrong length.
void entry(Bytes& file, std::uint8_t id, std::int16_t ms, const std::string& png)
{
    file.push_back(id);
    file.push_back(std::uint8_t(png.size() >> 8));
    file.push_back(std::uint8_t(png.size()));
    file.push_back(std::uint8_t(std::uint16_t(ms) >> 8));
    file.push_back(std::uint8_t(ms));
    file.insert(file.end(), png.begin(), png.end());
}

}  // namespace

TEST(PluginStatus, FramesAndTheStillPicture)
{
    // The first byte is the layout, the second the number of entries. The still picture has id 0
    // and counts as an entry but not as a frame, so 4 entries give a frameCount of 3.
    Bytes file = {0x04, 4};
    entry(file, 1, 100, "one");
    entry(file, 2, 200, "two");
    entry(file, 3, 300, "three");
    entry(file, 0, 0, "still");
    tStatusDisplay d;
    ASSERT_TRUE(d.loadBytes(file));
    EXPECT_EQ(d.layout(), 0x04);
    const tStatusEntry* still = d.lookUp(0);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.bytesOf(*still)), still->length), "still");
    EXPECT_EQ(d.frameCount(), 3);
    d.startNow();
    std::vector<int> drawn;
    std::uint32_t now = 1000;
    // tick returns the number of a frame that is due for drawing and 0 when nothing changes. Forty
    // ticks of 50 ms cover 2000 ms and one round of the frames takes 100 + 200 + 300 = 600 ms, so
    // there is time for the five draws checked below.
    for (int i = 0; i < 40; ++i, now += 50)
        if (int f = d.tick(now))
            drawn.push_back(f);
    // Each frame shows for its own time: 1 (100 ms), 2 (200 ms), 3 (300 ms), then 1 again.
    ASSERT_GE(drawn.size(), 5u);
    EXPECT_EQ((std::vector<int>(drawn.begin(), drawn.begin() + 5)), (std::vector<int>{1, 2, 3, 1, 2}));
}

TEST(PluginStatus, DamagedFilesAndTheClock)
{
    // The header promises three entries, but only two follow and the second is cut: it announces 3
    // picture bytes and has 1 left. Loading still succeeds and keeps the entries before the
    // damage.
    Bytes file = {0, 3};
    entry(file, 1, 50, "ok");
    entry(file, 2, 50, "cut");
    file.resize(file.size() - 2);  // the second entry runs past the end
    tStatusDisplay d;
    ASSERT_TRUE(d.loadBytes(file));
    EXPECT_EQ(d.frameCount(), 1);
    EXPECT_EQ(d.lookUp(2), nullptr);
    // One byte can't hold the two-byte header, so here loading itself fails.
    EXPECT_FALSE(d.loadBytes(Bytes{7}));
    EXPECT_FALSE(d.load("/nonexistent/status.DAT"));
    // A reply within a second never shows the box.
    tStatusDisplay slow;
    // This display has loaded no pictures, yet its clock runs all the same. The ticks at 0 to 950
    // ms return 0, and the one at 1000 ms returns 1 and turns showing on.
    for (int i = 0; i < PLGstatusShowTicks; ++i)
        EXPECT_EQ(slow.tick(std::uint32_t(i * 50)), 0);
    EXPECT_FALSE(slow.showing());
    EXPECT_EQ(slow.tick(1000), 1);
    EXPECT_TRUE(slow.showing());
}

TEST(PluginStatus, BoxAndStrip)
{
    // Without pictures: 65 pixels wide at the bottom left, 30 higher when the window is tall enough.
    qrectInclusive tall = PLGstatusBox(200, 100, false, 0, 0, 0, 0);
    EXPECT_EQ(tall.left, 7);
    EXPECT_EQ(tall.right, 72);
    EXPECT_EQ(tall.bottom, 97 - 30);  // the area is the client rectangle less 2 on each side
    EXPECT_EQ(tall.top, 97 - 8 - 1 - 30);
    // A window 40 high gets no lift, so the bottom is simply 40 - 3 = 37.
    qrectInclusive low = PLGstatusBox(200, 40, false, 0, 0, 0, 0);
    EXPECT_EQ(low.bottom, 37);
    // A client of 104 by 104 leaves the area 2 to 101. The left edge is 2 + 78 / 2 = 41 and the
    // right edge 63, the picture's 20 plus 2. The sixth argument picks the place: 0 is the middle,
    // 4 the bottom right corner, and 6 stretches the box over the area's width.
    qrectInclusive centred = PLGstatusBox(104, 104, true, 20, 10, 0, 0);
    EXPECT_EQ(centred.left, 2 + (101 - 2 - 20 - 1) / 2);
    EXPECT_EQ(centred.right - centred.left, 22);
    EXPECT_EQ(centred.bottom - centred.top, 10 + 8 + 1);
    qrectInclusive corner = PLGstatusBox(104, 104, true, 20, 10, 4, 0);
    EXPECT_EQ(corner.right, 101);
    EXPECT_EQ(corner.bottom, 101);
    qrectInclusive across = PLGstatusBox(104, 104, true, 20, 10, 6, 0);
    EXPECT_EQ(across.left, 2);
    EXPECT_EQ(across.right, 101);

    qrectInclusive strip{0, 0, 100, 10};
    // One part of four fills a quarter of the 100 pixels. Five of four would be 125, so the fill
    // is held at 99, inside the strip.
    EXPECT_EQ(PLGstripFill(strip, 1, 4), 25);
    EXPECT_EQ(PLGstripFill(strip, 5, 4), 99);
    EXPECT_EQ(PLGdownloadSize(300, true), 400);
    EXPECT_EQ(PLGdownloadSize(300, false), 300);
    // Only the extension changes, and its case counts: the capital .DAT becomes .dgc or a small
    // .dat depending on the flag.
    EXPECT_EQ(PLGplaybackFile(u"/p/np_klpw.DAT", false), u"/p/np_klpw.dgc");
    EXPECT_EQ(PLGplaybackFile(u"/p/np_klpw.DAT", true), u"/p/np_klpw.dat");
}

namespace {

// Runs a plug-in instance through the same entry points a browser calls, with the fake host in the
// browser's place. The constructor and destructor bracket its life, so a test's scope decides when
// the instance goes.
struct StatusPlugin {
    FakeHost& host;
    os::BPpluginFuncs funcs;
    os::BPinstance instance;
    os::BPwindow window;
    explicit StatusPlugin(const char* url, std::uint32_t pluginWindow = 5) : host(fakeHost())
    {
        // This fills the function table, so it must come before any call through funcs.
        NP_GetEntryPoints(&funcs);
        NP_Initialize(&host.browser);
        char name[] = "WebServerUrl";
        char* names[] = {name};
        char* values[] = {const_cast<char*>(url)};
        // With a null url the parameter count is 0, so the instance is created without a
        // WebServerUrl.
        funcs.newInstance(PLGmimeType, &instance, 1, url ? 1 : 0, names, values, nullptr);
        window.window = pluginWindow;
        funcs.setWindow(&instance, &window);
    }
    ~StatusPlugin()
    {
        // The instance goes before the library shuts down, the reverse of the constructor's order.
        funcs.destroy(&instance, nullptr);
        NP_Shutdown();
    }
    tPluginClient& client() { return *static_cast<tPluginData*>(instance.pdata)->client; }
    // Follows client().status without a check, so call it only while the client has a status, not
    // after PLGdestroyStatus.
    tStatusKind& normal() { return client().status->kinds[PLGkindNormal]; }
};

}  // namespace

TEST(PluginStatus, ARequestShowsTheBoxOnlyAfterASecond)
{
    StatusPlugin p(nullptr);
    tPluginClient& c = p.client();
    PLGcommProc(c.inst, PLGmessEvent, nullptr, 0, &c, 0, nullptr, 0);
    ASSERT_NE(c.status, nullptr);
    ASSERT_TRUE(p.normal().hasWindow);
    // Twenty ticks, the last at 950 ms, leave the box made but hidden. The reply then removes it
    // before it was ever seen.
    for (int i = 0; i < PLGstatusShowTicks; ++i)
        PLGstatusTick(c, PLGkindNormal, std::uint32_t(i * 50));
    EXPECT_FALSE(p.normal().window.visible);
    PLGshowStatus(c, PLGstatusReply);
    EXPECT_FALSE(p.normal().hasWindow);
    // A slower one shows after twenty ticks.
    PLGshowStatus(c, PLGstatusRequest);
    // The <= gives one tick more than the loop above. That last one, at 1000 ms, makes the box
    // visible.
    for (int i = 0; i <= PLGstatusShowTicks; ++i)
        PLGstatusTick(c, PLGkindNormal, std::uint32_t(i * 50));
    EXPECT_TRUE(p.normal().window.visible);
}

TEST(PluginStatus, DownloadsShowAtOnceAndCountWhatArrives)
{
    StatusPlugin p("srv");
    tPluginClient& c = p.client();
    p.host.downloadCaption = U"report.pdf";
    p.host.downloadFlag = false;
    p.host.downloadSize = 300;
    PLGshowStatus(c, PLGstatusReply);  // the connect's reply took the set-up's box away
    // No tick is sent before the checks: a download box is visible as soon as it is made.
    PLGcommProc(c.inst, PLGmessDownloadControl, nullptr, 0, &c, 0, nullptr, 0);
    tStatusWindow& w = p.normal().window;
    EXPECT_TRUE(w.downloadMode);
    EXPECT_TRUE(w.visible);
    EXPECT_EQ(w.caption, U"report.pdf");
    EXPECT_EQ(w.size, 400);  // through the tunnel, four thirds of what the web client said
    EXPECT_EQ(w.text(), PLGtextRequesting);
    std::int32_t pair[2] = {100, 40};
    // 5 is the default window handle of StatusPlugin, which is how the message finds this client.
    // The pair travels as a pointer, and its second number is the count of what has arrived.
    PLGwindowProc(5, PLGmsgProgress, 0, reinterpret_cast<std::intptr_t>(pair));
    EXPECT_EQ(w.text(), PLGtextReceiving);
    EXPECT_EQ(w.received, 40);
    pair[1] = 100;
    PLGwindowProc(5, PLGmsgProgress, 0, reinterpret_cast<std::intptr_t>(pair));
    // A count that drops below the last one starts a new count, added to what came before. After
    // 40 and 100 the total is 100, not 140, and the 10 then makes it 110.
    pair[1] = 10;
    PLGwindowProc(5, PLGmsgProgress, 0, reinterpret_cast<std::intptr_t>(pair));
    EXPECT_EQ(w.received, 110);
    // Without the web client's download flag the box stays for the replies to come.
    PLGshowStatus(c, PLGstatusReply);
    EXPECT_TRUE(p.normal().hasWindow);
    // The flag is set on the box itself, since the box was made with the host's flag off. The same
    // reply that left it standing now takes it away.
    p.normal().window.downloadFlag = true;
    PLGshowStatus(c, PLGstatusReply);
    EXPECT_FALSE(p.normal().hasWindow);
}

TEST(PluginStatus, SilentAndTheLibrarysOwnField)
{
    {
        StatusPlugin p(nullptr);
        // The set-up has already made a status. It is destroyed first so that the null check below
        // shows that a silent client makes no new one.
        PLGdestroyStatus(p.client());
        p.client().silent = true;
        PLGshowStatus(p.client(), PLGstatusRequest);
        EXPECT_EQ(p.client().status, nullptr);
    }
    StatusPlugin q(nullptr);
    // When the library draws its own progress field, the box is still recorded as present but its
    // window stays hidden.
    q.host.ownProgressField = true;
    PLGshowStatus(q.client(), PLGstatusPlayback);
    EXPECT_TRUE(q.client().status->kinds[PLGkindPlayback].hasWindow);
    EXPECT_FALSE(q.client().status->kinds[PLGkindPlayback].window.visible);
}

// In a plug-in window of this process's window system the box is a window of its own: hidden for
// the first second of a wait, then placed at the foot of the plug-in window (65 pixels wide, the
// strip's height, 30 pixels up in a window this tall), and gone with the reply.
TEST(PluginStatus, TheBoxIsAWindowInThePluginWindow)
{
    os::CreateInfo info;
    info.className = "ZarvoTestPluginWindow";
    os::ClassInfo cls;
    cls.name = info.className;
    cls.proc = &os::winDefProc;
    os::classRegister(cls);
    info.style = os::ws::popup | os::ws::visible;
    info.width = 360;
    info.height = 160;
    os::Win plugin = os::winCreate(info);
    ASSERT_NE(plugin, 0u);
    {
        // The inner scope ends the plug-in while its window still exists; the window is destroyed
        // only after that.
        StatusPlugin p(nullptr, plugin);
        tPluginClient& c = p.client();
        // Takes away the box left from the set-up, so the child window found below is the one made
        // for the event.
        PLGshowStatus(c, PLGstatusReply);
        PLGcommProc(c.inst, PLGmessEvent, nullptr, 0, &c, 0, nullptr, 0);
        ASSERT_NE(p.normal().screen, nullptr);
        os::Win box = os::winRelated(plugin, os::rel::child);
        ASSERT_NE(box, 0u);
        EXPECT_FALSE(os::winIsVisible(box));
        // The timer messages are sent by hand, so the test needn't wait a real second. Twenty
        // leave the box hidden and the next one shows it.
        for (int i = 0; i < PLGstatusShowTicks; ++i)
            os::msgSend(box, os::msg::timer, 31, 0);
        EXPECT_FALSE(os::winIsVisible(box));
        os::msgSend(box, os::msg::timer, 31, 0);
        EXPECT_TRUE(os::winIsVisible(box));
        os::Rect r;
        os::winRectInParent(box, r);
        EXPECT_EQ(r.left, 7);
        EXPECT_EQ(r.width(), PLGstatusPlainWidth);
        EXPECT_EQ(r.height(), PLGstatusStripHeight + 1);
        // 160 - 3 = 157 is the foot of the area, and the lift of 30 puts the bottom at 127.
        EXPECT_EQ(r.bottom, 160 - 3 - 30);
        PLGshowStatus(c, PLGstatusReply);
        EXPECT_EQ(p.normal().screen, nullptr);
        EXPECT_EQ(os::winRelated(plugin, os::rel::child), 0u);
    }
    os::winDestroy(plugin);
}

// With animation frames in the status picture file the box takes the first frame's picture size
// and the place the file's layout gives (here the top-left corner of the area).
TEST(PluginStatus, TheBoxTakesTheSizeOfItsFirstPicture)
{
    klpw::HPIXMAP picture = klpw::GDIcreateHPIXMAP(30, 20, 32, false);
    ASSERT_NE(picture, nullptr);
    handle shared;
    ASSERT_TRUE(klpw::GDIbitmapToColorShared(picture, shared, 2));
    klpw::GDIdeleteHPIXMAP(picture);
    // The picture data starts GDIpngStart bytes into the shared block, so the same amount comes
    // off the length. The string takes a copy, which the file entries below are built from.
    const std::string png(reinterpret_cast<const char*>(shared.data()) + klpw::GDIpngStart,
                          std::size_t(shared.length() - klpw::GDIpngStart));
    // The layout byte is 4, which puts the box at the top left, as the checks at the end show. Two
    // entries follow, both frames, and there is no still picture.
    Bytes file = {1 << 2, 2};
    entry(file, 1, 100, png);
    entry(file, 2, 100, png);
    const char* tmp = std::getenv("ZV_TEST_TMP");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/boxpictures.DAT";
    // The stream is a temporary, so it closes at the end of this statement and the file is
    // complete before the plug-in reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

    os::CreateInfo info;
    info.className = "ZarvoTestPluginWindow";
    os::ClassInfo cls;
    cls.name = info.className;
    cls.proc = &os::winDefProc;
    os::classRegister(cls);
    info.style = os::ws::popup | os::ws::visible;
    info.width = 360;
    info.height = 160;
    os::Win plugin = os::winCreate(info);
    ASSERT_NE(plugin, 0u);
    {
        StatusPlugin p(nullptr, plugin);
        tPluginClient& c = p.client();
        PLGshowStatus(c, PLGstatusReply);
        // The status is dropped before the file name changes, so the next event builds a new one,
        // which reads the new file. The path is widened character by character, which is right
        // only for plain ASCII paths.
        PLGdestroyStatus(c);
        *c.statusFile = std::u16string(path.begin(), path.end());
        PLGcommProc(c.inst, PLGmessEvent, nullptr, 0, &c, 0, nullptr, 0);
        os::Win box = os::winRelated(plugin, os::rel::child);
        ASSERT_NE(box, 0u);
        EXPECT_EQ(p.normal().display.frameCount(), 2);
        // One message more than PLGstatusShowTicks, so the box is visible after the loop.
        for (int i = 0; i <= PLGstatusShowTicks; ++i)
            os::msgSend(box, os::msg::timer, 31, 0);
        EXPECT_TRUE(os::winIsVisible(box));
        os::Rect r;
        os::winRectInParent(box, r);
        EXPECT_EQ(r.left, 2);
        EXPECT_EQ(r.top, 2);
        // The picture is 30 by 20. The box adds 2 to the width, giving 32, and the strip's height
        // plus 1 to the height.
        EXPECT_EQ(r.width(), 30 + 2);
        EXPECT_EQ(r.height(), 20 + PLGstatusStripHeight + 1);
    }
    os::winDestroy(plugin);
}
