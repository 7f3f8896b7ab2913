// Screen tests: a library built from class sources, run by zarvo on a private X server, driven
// with real X input and judged by the pixels the X server holds.
//
// Each test builds its library in a folder of its own (under ZV_TEST_TMP), starts the program
// there with a private configuration, waits until the screen shows what it waits for (and holds
// still), clicks and types through the XTEST extension and reads pixels back from the root
// window. Nothing waits a fixed time: every wait polls the screen up to a deadline that a loaded
// machine does not reach.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace screens {

// The look of the plain 3-D frames, buttons and lists, as 0xRRGGBB.
inline constexpr uint32_t face = 0xD4D0C8, white = 0xFFFFFF, black = 0x000000, shadow = 0x808080,
                          darkShadow = 0x404040, workspace = 0x808080, activeCaption = 0x0A246A;

// Keys by their X names.
inline constexpr uint32_t keyEscape = 0xFF1B, keyReturn = 0xFF0D, keyTab = 0xFF09, keyF10 = 0xFFC7, keyAlt = 0xFFE9,
                          keyDown = 0xFF54, keyControl = 0xFFE3,
                          keyShift = 0xFFE1;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom one past the area
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

// One screenshot of the whole screen.
class Shot {
public:
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y) * size_t(width) + size_t(x)] : 0xFF000000u;
    }
    // How many pixels of the area have the colour.
    int count(const Rect& r, uint32_t colour) const;
    // How many pixels of the area are dark (every channel below 0x60): text and glyphs.
    int dark(const Rect& r) const;
    // How many pixels of the area are ink of any colour: neither white, the face nor the highlight
    // (text drawn in colours, as a method's syntax-coloured lines are).
    int inked(const Rect& r) const;
    // Whether every pixel of the area has the colour.
    bool all(const Rect& r, uint32_t colour) const { return count(r, colour) == r.width() * r.height(); }
    // The PNG of an area (the whole screen when r is empty); false when it cannot be written.
    bool writePng(const std::string& path, Rect r = {}, int scale = 1) const;
    bool operator==(const Shot& o) const { return pixels == o.pixels; }
};

// The first run of at least minLength pixels of the colour in a row at or below fromY (and
// above toY), left to right: its rectangle (one row high), or an empty one.
Rect findRun(const Shot& s, uint32_t colour, int minLength, int fromY, int toY = 1 << 20, int fromX = 0);
// The caption of the first inner window (a window of the program inside its frame): its run of
// the active caption colour below the frame's menu bar, all its rows.
Rect innerCaption(const Shot& s);
// Where an inner window's fields start: below its caption and the raised edge of its client area.
inline Rect fieldArea(const Rect& caption) { return Rect{caption.left + 2, caption.bottom + 3, caption.right - 2, 1 << 20}; }

// A picture of a window's icon as the desktop holds it: ARGB pixels, row by row.
struct Icon {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// The private X server of this test binary, started once; null (with the reason) when Xvfb is
// not installed here.
class Display {
public:
    static Display* get(std::string& why);
    const std::string& name() const { return name_; }
    Shot shot() const;
    // Real input, as a person's mouse and keyboard give it.
    void moveTo(int x, int y) const;
    void click(int x, int y) const;
    void press(int x, int y) const;    // the left button goes down there
    void release() const;              // and comes up where the pointer is
    void rightClick(int x, int y) const;
    void key(uint32_t keysym) const;   // pressed and released
    void keyWith(uint32_t modifier, uint32_t keysym) const;
    void keyWith2(uint32_t first, uint32_t second, uint32_t keysym) const;  // two modifiers held
    void hold(uint32_t keysym, bool down) const;  // a key held down (a modifier over a drag), or let go
    void type(const std::string& text) const;  // letters, digits and spaces
    // The frame window's rectangle on the screen; empty while it is not mapped.
    Rect frame() const;
    // The frame window's title as another program reads it (its WM_NAME); empty while it is not
    // mapped.
    std::string frameTitle() const;
    // The frame window's icons as another program reads them (its _NET_WM_ICON), each size.
    std::vector<Icon> frameIcons() const;
    // The popups shown (menus, drop-down lists): the windows the program places itself.
    std::vector<Rect> popups() const;

private:
    Display() = default;
    void fake(uint8_t type, uint8_t detail, int16_t x, int16_t y) const;
    uint8_t keycodeOf(uint32_t keysym) const;
    std::string name_;
    void* server_ = nullptr;      // the Xvfb of os/tests/xvfb.h
    void* connection_ = nullptr;  // our own connection, for shots and input
};

// One run of the program over a library of class sources.
class Program {
public:
    // name: the test's folder under ZV_TEST_TMP.
    explicit Program(const std::string& name);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Writes the class files (file name to text) and builds the library; false, with the
    // builder's message in why, when it does not build.
    bool build(const std::map<std::string, std::string>& sources, std::string& why);
    // Builds the library from a folder of class files.
    bool buildFolder(const std::string& folder, std::string& why);
    // Starts the program on the display with the library (without one: the program alone), the
    // further arguments before it.
    bool start(const Display& display, std::string& why, bool withLibrary = true,
               const std::vector<std::string>& more = {});
    void stop();
    // Sends the program one quit signal and waits up to ms for it to end. False when it is still
    // running then (it is left running); else its exit code and the processor time it used after
    // the signal, in milliseconds.
    bool quitBySignal(int ms, int& exitCode, int& cpuMs);

    // The first shot of the screen for which ready holds, once the screen has held still
    // between two shots; the last shot when the deadline passed first (ready then fails on it).
    // Waits until the screen holds still over two polls and the condition holds (one poll where
    // something on the screen moves by itself), or the time is up; answers the last shot.
    Shot waitFor(const Display& display, const std::function<bool(const Shot&)>& ready, int ms = 20000,
                 bool twoPolls = true) const;
    // What the program wrote on stderr (for failure messages).
    std::string errors() const;
    const std::string& folder() const { return work_; }

private:
    std::string work_;
    pid_t pid_ = -1;
};

// The folder where a test may leave pictures for a reader (the build folder's screens/).
std::string pictureFolder();

}  // namespace screens
