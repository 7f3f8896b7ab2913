// One window with a component field of each base kind from a test component library, as a
// person sees and uses it: every field shows its base field (the picture's face, the list's and
// the icon array's rows, the buttons, the drop list's box) with what its component draws itself
// in the component's own colour; a click on the button component runs the field's method and the
// check box component takes the click as a check box does; printed, the window's page shows what
// the components drew.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/screens/fixture.h"

namespace screens {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string> variants = {
    {"Startup.cls", startup("wKinds", 10, 10)},
    {"wKinds.cls", R"(class wKinds
kind window
title Kinds
property 403 300
property 404 460
instancevar iRows list
instancevar iName character 20
instancevar iIcon integer
instancevar iChecked boolean
method $construct
  Do iRows.$definewith(iName, iIcon)
  Do iRows.$add('First', 1710)
  Do iRows.$add('Second', 1710)
  Do iRows.$add('Third', 1710)
  Calculate iRows.$currentline as 1
field component cPicture 10 10 60 120
property 861 VARIANTS
property 862 Picture
field component cList 10 140 80 140
property 861 VARIANTS
property 862 List
data iRows
field component cButton 10 300 24 140
property 861 VARIANTS
property 862 Button
text Press
method $event
  On evClick
  Calculate $cinst.$backcolor as kGray
field component cCheck 44 300 24 140
property 861 VARIANTS
property 862 Check
text Checked
data iChecked
field component cRadio 78 300 24 140
property 861 VARIANTS
property 862 Radio
text Chosen
method $event
  On evClick
  Do $root.$prefs.$devicename.$assign('kinds.pdf') Returns lOk
  Do $cdest.$assign(1) Returns lOk
  Print top window
local lOk boolean
field component cDrop 100 10 24 120
property 861 VARIANTS
property 862 DropList
data iRows
field component cIcons 140 10 140 420
property 861 VARIANTS
property 862 Icons
data iRows
)"}};

// The host colour values the components fill with (red in the low byte).
constexpr uint32_t pictureColour = 0xC00000, listColour = 0x00A000, buttonColour = 0x0000C0, checkColour = 0xA0A000,
                   radioColour = 0xA000A0, dropColour = 0x00A0A0, iconsColour = 0x804000;
// The focus rectangle dots the edge in the field's text colour (black here) on its background.
constexpr uint32_t focusOverPicture = 0x000000;

// A page picture as pdftoppm writes it (binary PPM); empty when it does not read.
Shot readPpm(const std::string& path)
{
    Shot shot;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, most = 0;
    in >> magic >> width >> height >> most;
    in.get();
    if (magic != "P6" || width <= 0 || height <= 0 || most != 255)
        return shot;
    std::vector<unsigned char> bytes(size_t(width) * size_t(height) * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in)
        return shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(size_t(width) * size_t(height));
    for (size_t k = 0; k < shot.pixels.size(); ++k)
        shot.pixels[k] = uint32_t(bytes[3 * k]) << 16 | uint32_t(bytes[3 * k + 1]) << 8 | bytes[3 * k + 2];
    return shot;
}

class ComponentFields : public ScreenTest {};

TEST_F(ComponentFields, EveryBaseKindIsDrawnByItsBaseAndItsComponentAndTakesInput)
{
    program = std::make_unique<Program>("ComponentFieldsOfEveryKind");
    std::error_code e;
    fs::create_directories(program->folder() + "/bin/external", e);
    fs::create_symlink(ZV_TEST_COMPONENTS "/tcvariants.so", program->folder() + "/bin/external/tcvariants.so", e);
    ASSERT_TRUE(program->build(variants, why)) << why;
    ASSERT_TRUE(program->start(*display, why)) << why;
    const Rect caption = waitForWindow(440, 290);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    auto at = [&](int left, int top, int width, int height) {
        return Rect{area.left + left, area.top + top, area.left + left + width, area.top + top + height};
    };
    // Each field's own colour where its component draws: the band at the left of the picture and
    // the three buttons, every line of the list, the drop list's closed line, each of the three icon
    // items (24 by 24 inside its cell).
    const struct {
        const char* what;
        Rect where;
        uint32_t colour;
        int least;
    } marks[] = {
        {"picture band", at(120, 14, 10, 50), pictureColour, 200},
        {"list lines", at(142, 12, 120, 46), listColour, 2000},
        {"button band", at(430, 12, 10, 20), buttonColour, 80},
        {"check box band", at(430, 46, 10, 20), checkColour, 80},
        {"radio band", at(430, 80, 10, 20), radioColour, 80},
        {"drop list line", at(12, 102, 90, 20), dropColour, 600},
        {"icon items", at(12, 142, 400, 130), iconsColour, 3 * 400},
    };
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        for (const auto& m : marks)
            if (s.count(m.where, m.colour) < m.least)
                return false;
        return true;
    })) << keep("kinds");
    keep("kinds");
    for (const auto& m : marks)
        EXPECT_GE(shot.count(m.where, m.colour), m.least) << m.what << ": " << keep("kinds");
    // The buttons' base draws their faces and texts, the check box and radio button their boxes
    // at the left, where the components draw nothing.
    EXPECT_GT(shot.dark(at(320, 14, 100, 16)), 20) << "no button text: " << keep("kinds");
    EXPECT_GT(shot.count(at(300, 10, 130, 24), shadow), 100) << "no button face: " << keep("kinds");
    for (int top : {44, 78})
        EXPECT_GT(shot.dark(at(300, top + 4, 16, 16)), 10) << "no box at " << top << ": " << keep("kinds");

    // A click on the button component: its field's method greys the window.
    const Rect empty = at(150, 100, 130, 30);
    ASSERT_TRUE(shot.all(empty, face)) << keep("kinds");
    display->click(area.left + 370, area.top + 22);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(empty, shadow); }))
        << "the click did not reach the method: " << keep("clicked") << program->errors();
    keep("clicked");
    // A click on the check box component checks it: its box gains a mark.
    const Rect box = at(308, 48, 20, 20);
    const int before = shot.dark(box);
    display->click(area.left + 360, area.top + 56);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(box) > before + 4; })) << keep("checked");
    keep("checked");

    // A click on the picture component gives it the focus: the host draws the focus rectangle
    // over what the component painted (the band's edge dotted in the text colour).
    const Rect pictureEdge = at(120, 10, 10, 60);
    EXPECT_EQ(shot.count(pictureEdge, focusOverPicture), 0) << keep("checked");
    display->click(area.left + 60, area.top + 40);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(pictureEdge, focusOverPicture) >= 20; }))
        << "no focus rectangle: " << keep("focused");
    keep("focused");

    // A click on the radio button component prints the window into a PDF file: its page carries
    // the components' colours as the screen showed them.
    const std::string pdf = program->folder() + "/kinds.pdf";
    display->click(area.left + 360, area.top + 90);
    for (int i = 0; i < 100 && !(fs::exists(pdf, e) && fs::file_size(pdf, e) > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(pdf, e)) << "nothing printed: " << keep("printed") << program->errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the file is complete
    const std::string page = program->folder() + "/page";
    ASSERT_EQ(std::system(("pdftoppm -r 72 -f 1 -l 1 '" + pdf + "' '" + page + "'").c_str()), 0);
    Shot printed = readPpm(page + "-1.ppm");
    ASSERT_GT(printed.width, 0) << "no page picture";
    printed.writePng(program->folder() + "/page.png");
    for (const auto& m : marks)
        EXPECT_GT(printed.count(Rect{0, 0, printed.width, printed.height}, m.colour), m.least / 2)
            << m.what << " is not on the printed page: " << program->folder() << "/page.png";
    // The picture lost the focus to the radio button: its focus rectangle is gone.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(pictureEdge, focusOverPicture) == 0; }))
        << "the focus rectangle stayed: " << keep("unfocused");
}

// A picture component whose class stores its band width (the component's property 9, 40 pixels
// where it draws 8 unless told): the window shows the wide band as it opens.
const std::map<std::string, std::string> bands = {
    {"Startup.cls", startup("wBands", 10, 10)},
    {"wBands.cls", R"(class wBands
kind window
title Bands
property 403 120
property 404 200
field component cPicture 10 10 80 160
property 861 BANDS
property 862 Picture
property -9 40
)"}};

TEST_F(ComponentFields, APropertyItsClassStoresShapesWhatTheComponentDraws)
{
    program = std::make_unique<Program>("PictureWithAWideBand");
    std::error_code e;
    fs::create_directories(program->folder() + "/bin/external", e);
    fs::create_symlink(ZV_TEST_COMPONENTS "/tcbands.so", program->folder() + "/bin/external/tcbands.so", e);
    ASSERT_TRUE(program->build(bands, why)) << why;
    ASSERT_TRUE(program->start(*display, why)) << why;
    const Rect caption = waitForWindow(190, 110);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    // The band runs along the picture's right side inside its border: 40 columns, not 8.
    const Rect wide{area.left + 130, area.top + 20, area.left + 160, area.top + 70};
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(wide, pictureColour) >= 30 * 50 * 9 / 10; }))
        << "the band is not 40 wide: " << keep("band") << program->errors();
    keep("band");
}

// A background component (a library of background components: the host paints it, handing it a
// context and its rectangle) behind an entry field and two buttons: the wash fills its rectangle
// to the edges in its two colours, the fields stand over it and take input, the window prints
// with it, and a method hides it.
const std::map<std::string, std::string> washed = {
    {"Startup.cls", startup("wWashed", 10, 10)},
    {"wWashed.cls", R"(class wWashed
kind window
title Washed
property 403 200
property 404 300
instancevar iName character 20
field component cWash 10 10 160 240
property 861 WASHES
property 862 Wash
field entry eName 30 40 20 140
data iName
field button bPrint 70 40 24 100
text Print
method $event
  On evClick
  Do $root.$prefs.$devicename.$assign('washed.pdf') Returns lOk
  Do $cdest.$assign(1) Returns lOk
  Print top window
local lOk boolean
field button bHide 120 40 24 100
text Hide
method $event
  On evClick
  Calculate $cinst.$fields.cWash.$visible as kFalse
)"}};

// The wash's colours on the screen (the component gives them as host colour values).
constexpr uint32_t washTop = 0x80C0E0, washBottom = 0xE0C080;

TEST_F(ComponentFields, ABackgroundComponentIsPaintedBehindTheFieldsAndPrinted)
{
    program = std::make_unique<Program>("WashBehindTheFields");
    std::error_code e;
    fs::create_directories(program->folder() + "/bin/external", e);
    fs::create_symlink(ZV_TEST_COMPONENTS "/tcwash.so", program->folder() + "/bin/external/tcwash.so", e);
    ASSERT_TRUE(program->build(washed, why)) << why;
    ASSERT_TRUE(program->start(*display, why)) << why;
    const Rect caption = waitForWindow(280, 185);
    ASSERT_FALSE(caption.empty()) << "no window came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    auto at = [&](int left, int top, int width, int height) {
        return Rect{area.left + left, area.top + top, area.left + left + width, area.top + top + height};
    };
    // The wash's halves (rows 10 to 89 and 90 to 169), right of the fields, and its very edges: no
    // border of its own.
    const Rect upper = at(190, 10, 60, 80), lower = at(190, 90, 60, 80);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.all(upper, washTop) && s.all(lower, washBottom); }))
        << "no wash: " << keep("washed") << program->errors();
    keep("washed");
    // The title's letters in the caption, to find them again after printing.
    const Rect title{caption.left, caption.top, std::min(caption.right, caption.left + 100), caption.bottom};
    const int titleInk = shot.count(title, white);
    EXPECT_GT(titleInk, 20) << "no title in the caption: " << keep("washed");
    EXPECT_TRUE(shot.all(at(10, 10, 240, 1), washTop)) << "the wash's top edge: " << keep("washed");
    EXPECT_TRUE(shot.all(at(10, 10, 1, 20), washTop)) << "the wash's left edge: " << keep("washed");
    EXPECT_TRUE(shot.all(at(10, 169, 240, 1), washBottom)) << "the wash's bottom edge: " << keep("washed");
    EXPECT_EQ(shot.count(at(250, 10, 20, 160), washTop) + shot.count(at(250, 10, 20, 160), washBottom), 0)
        << "the wash spills out of its rectangle: " << keep("washed");
    // The fields stand over it: the entry's inside and the buttons' faces show no wash.
    const Rect entry = at(44, 34, 130, 12);
    EXPECT_TRUE(shot.all(entry, white)) << "the entry is under the wash: " << keep("washed");
    EXPECT_EQ(shot.count(at(44, 74, 90, 16), washTop), 0) << "the button is under the wash: " << keep("washed");

    // Typing into the entry shows the letters over the wash.
    display->click(area.left + 100, area.top + 40);
    display->type("Ada");
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.dark(entry) > 20; })) << keep("typed");
    keep("typed");

    // Printed, the page carries the wash.
    const std::string pdf = program->folder() + "/washed.pdf";
    display->click(area.left + 90, area.top + 82);
    for (int i = 0; i < 100 && !(fs::exists(pdf, e) && fs::file_size(pdf, e) > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(pdf, e)) << "nothing printed: " << keep("printed") << program->errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the file is complete
    const std::string page = program->folder() + "/page";
    ASSERT_EQ(std::system(("pdftoppm -r 72 -f 1 -l 1 '" + pdf + "' '" + page + "'").c_str()), 0);
    Shot printed = readPpm(page + "-1.ppm");
    ASSERT_GT(printed.width, 0) << "no page picture";
    printed.writePng(program->folder() + "/page.png");
    const Rect whole{0, 0, printed.width, printed.height};
    EXPECT_GT(printed.count(whole, washTop), 2000) << "no wash on the page: " << program->folder() << "/page.png";
    EXPECT_GT(printed.count(whole, washBottom), 2000) << "no wash on the page: " << program->folder() << "/page.png";
    // The printed window keeps its title on the screen: its frame is painted while the job runs.
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.count(title, white) == titleInk; }))
        << "the caption lost its title: " << keep("printed");
    keep("printed");

    // A method hides it: the window's face shows where it was.
    display->click(area.left + 90, area.top + 132);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.all(upper, face) && s.all(lower, face); }))
        << "the wash stayed: " << keep("hidden") << program->errors();
    EXPECT_EQ(shot.count(title, white), titleInk) << "the caption lost its title: " << keep("hidden");
    keep("hidden");
}

// The caption of the widest inner window (a design window, not the narrower inspector beside it).
Rect wideCaption(const Shot& s)
{
    const Rect first = findRun(s, activeCaption, 60, 0);
    if (first.empty())
        return {};
    const Rect run = findRun(s, activeCaption, 300, first.top + 30);
    if (run.empty())
        return {};
    int bottom = run.top;
    while (s.at(run.left, bottom) == activeCaption)
        ++bottom;
    return Rect{run.left, run.top, run.right, bottom};
}

// In the window's design the wash shows as it does when the window runs, and a click chooses it:
// its selection squares are drawn over what it painted.
TEST_F(ComponentFields, ABackgroundComponentShowsInItsDesignWithItsSelectionOverIt)
{
    program = std::make_unique<Program>("WashInItsDesign");
    std::error_code e;
    fs::create_directories(program->folder() + "/bin/external", e);
    fs::create_symlink(ZV_TEST_COMPONENTS "/tcwash.so", program->folder() + "/bin/external/tcwash.so", e);
    std::map<std::string, std::string> sources = washed;
    sources["Startup.cls"] = "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {wWashed}\n";
    ASSERT_TRUE(program->build(sources, why)) << why;
    ASSERT_TRUE(program->start(*display, why)) << why;
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = wideCaption(s);
        return !caption.empty() && s.count(fieldArea(caption), washBottom) > 2000;
    })) << "no washed design came: " << keep("none") << program->errors();
    const Rect area = fieldArea(caption);
    auto at = [&](int left, int top, int width, int height) {
        return Rect{area.left + left, area.top + top, area.left + left + width, area.top + top + height};
    };
    // The fields stand over it here too: the entry's inside is white.
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.count(at(44, 34, 130, 12), white) > 1000; }))
        << "the entry is under the wash: " << keep("design");
    keep("design");
    // Its lower right corner, clear of the fields, shows the wash and the window's face beyond it
    // until it is chosen; then its selection squares stand there.
    const Rect corner = at(236, 156, 20, 20);
    auto plain = [&](const Shot& s) { return s.count(corner, washBottom) + s.count(corner, face); };
    const int before = plain(shot);
    EXPECT_EQ(before, corner.width() * corner.height()) << keep("design");
    display->click(area.left + 220, area.top + 150);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return plain(s) < before - 8 && s.count(corner, washBottom) > 50; }))
        << "no selection over the wash: " << keep("chosen") << program->errors();
    keep("chosen");
}

}  // namespace
}  // namespace screens
