// platform/msgbox: the message box's routes and its window. The window is laid out once from its
// text and buttons, drawn in the plain 3-D look, and answered by Enter or Space (the button with
// the focus), Escape (Cancel, or OK in an OK box), a button's first letter, or a click that is
// pressed and released on one button. While it waits, other windows of the program get no input.
#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/errnums.h"
#include "core/errors.h"
#include "core/eventlog.h"
#include "core/locale.h"
#include "core/command.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/textcatalog.h"
#include "core/texts.h"
#include "os/display.h"
#include "os/input.h"
#include "os/message.h"
#include "os/update.h"
#include "platform/gdibutton.h"
#include "platform/gdicolours.h"
#include "platform/services.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/mainloop.h"
#include "platform/shell.h"
#include "platform/wndpaint.h"

namespace {

constexpr const char* boxClass = "zarvoMessageBox";
constexpr int32_t margin = 12, buttonWidth = 75, buttonHeight = 23, buttonGap = 6;
constexpr int traceText = 1075, eventHead = 17291, answerYes = 3269, answerNo = 3268, answerCancelled = 710,
              answerOk = 709;
constexpr int okWord = 9, yesWord = 7, noWord = 8, cancelWord = 10;
// The icon stands left of the text in the 32-pixel size.
constexpr int32_t iconSide = 32;
constexpr uint32_t iconSize32 = 0x20000000u;
constexpr int iconInformation = 64;  // beside the box layer's MSGicon numbers

// One box's whole state, living on the stack of WNDshowMessageBox. An answer of 0 means nobody has
// chosen yet, and the loop ends only once answer holds a button's id. With escape 0, a Yes/No box
// without Cancel, neither the Escape key nor the window's close gives an answer.
struct Box {
    os::Win win = 0;
    std::vector<WNDboxButton> buttons;
    std::vector<std::string> lines;
    int focus = 0;     // the button with the focus
    int pressed = -1;  // the button the mouse went down on
    int answer = 0;
    int escape = 0;  // the id Escape chooses, 0: none
    bool done = false;
    uint32_t icon = 0;   // the icon's id in the program's icon file, 0: none
    int32_t textLeft = margin;
};

// What must outlast one call or be reached from the window procedure. box points at a local
// variable of WNDshowMessageBox, so it is set just before the window is created and must be null
// again before that function returns. cancelled keeps the last outcome for WNDmessageBoxCancelled.
struct State {
    bool cancelled = false, boxUp = false, showing = false;
    Box* box = nullptr;
};

State& state()
{
    static State s;
    return s;
}

// Works on a copy because the conversion to the system's character set changes the string in
// place. The length is passed along, so the result doesn't depend on a closing zero.
std::string osTextOf(const strxxx& s)
{
    str255 copy(s);
    copy.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

// The button word in the user's language, or the English fallback when the lookup leaves the
// string empty, so that a button has a label even then.
std::string word(int item, const char* fallback)
{
    str255 w;
    LOCgetItem(item, w, STRtagOs, true);
    std::string s(reinterpret_cast<const char*>(w.chars()), size_t(w.length()));
    return s.empty() ? fallback : s;
}

// Removes the first '&' only. The key that chooses a button is the first letter of what is left,
// not the marked one: "Ca&ncel" becomes "Cancel" and answers to C.
std::string withoutMark(const std::string& s)
{
    std::string out = s;
    size_t amp = out.find('&');
    if (amp != std::string::npos)
        out.erase(amp, 1);
    return out;
}

// Measures in the dialog font, the same one paint selects, so the layout and the drawing agree.
// The length is capped because the call takes 16 bits.
int32_t widthOf(const std::string& s)
{
    return s.empty() ? 0 : GDItextWidth(s.data(), uint16_t(std::min<size_t>(s.size(), 0xFFFF)), &GDIdialogFont);
}

// At least 8, so the layout still gets a usable height when the font reports a tiny one or none.
int32_t lineHeight() { return std::max<int32_t>(GDIfontPart(&GDIdialogFont, GDIdialogFont.style, eGDIfontLineHeight), 8); }

// Only records the id. The caller turns a nonzero answer into done, which ends the loop. An index
// outside the buttons, such as -1 for no button, changes nothing.
void choose(Box& b, int index)
{
    if (index >= 0 && index < int(b.buttons.size()))
        b.answer = b.buttons[size_t(index)].id;
}

// The index of the button under a client point, or -1 when the point is on none of them.
int buttonAt(const Box& b, os::Point p)
{
    for (size_t i = 0; i < b.buttons.size(); i++)
        if (b.buttons[i].rect.contains(p.x, p.y))
            return int(i);
    return -1;
}

// Draws everything anew from the Box on each call, so a change of focus or pressed needs only a
// redraw. The brush and font are made and deleted here, so nothing is kept between paints.
void paint(Box& b, os::Dc& dc)
{
    os::Rect client;
    os::winClientRect(b.win, client);
    os::Handle face = os::createSolidBrush(GDIgetRealColor(GDIcolourNumber(15)));
    dc.fillRect(client, face);
    os::deleteObject(face);
    os::Handle font = GDIcreateFont(&GDIdialogFont, GDIdialogFont.style);
    os::Handle old = dc.selectObject(font);
    dc.setBkMode(os::BkTransparent);
    GDIsetTextColor(&dc, GDIcolourNumber(18));
    // Without an icon service no icon is drawn, but the text keeps its indent, because textLeft
    // was fixed at layout from the icon id alone.
    if (const auto& draw = PLATserviceTable().icons.drawInBox; draw && b.icon) {
        qrect box{margin, margin, margin + iconSide, margin + iconSide};
        draw(&dc, b.icon | iconSize32, box, 2, true);
    }
    int32_t y = margin;
    for (const std::string& line : b.lines) {
        if (!line.empty())
            GDIdrawText(&dc, b.textLeft, y, line.data(), uint16_t(std::min<size_t>(line.size(), 0xFFFF)), 0);
        // An empty line draws nothing but still takes its height, which matches the layout's count
        // of lines times line height.
        y += lineHeight();
    }
    for (size_t i = 0; i < b.buttons.size(); i++) {
        const WNDboxButton& button = b.buttons[i];
        qrect r{button.rect.left, button.rect.top, button.rect.right - 1, button.rect.bottom - 1};
        uint32_t flags = (int(i) == b.focus ? GDIbuttonDefault : 0) | (int(i) == b.pressed ? GDIbuttonPressed : 0);
        GDIdrawSystem3dPushButton(&dc, &r, GDIface3d, GDIcolourNumber(18), flags);
        std::string label = withoutMark(button.label);
        // Centres the label without its mark. For a button from 12 to 87 and a label 25 wide this
        // gives (12 + 87 - 25) / 2 = 37.
        int32_t tx = (button.rect.left + button.rect.right - widthOf(label)) / 2;
        int32_t ty = (button.rect.top + button.rect.bottom - lineHeight()) / 2;
        // The label moves one pixel right and down with the pressed look.
        if (int(i) == b.pressed)
            tx++, ty++;
        GDIsetTextColor(&dc, GDIcolourNumber(18));
        GDIdrawText(&dc, tx, ty, label.data(), uint16_t(label.size()), 0);
    }
    // The old font goes back into the device context first, since a font must not be deleted while
    // it is still selected.
    dc.selectObject(old);
    GDIdeleteObject(font);
}

// Invalidates the whole window without erasing, because paint fills the background itself.
void redraw(const Box& b) { os::winInvalidateRect(b.win, nullptr, false); }

// Handles both halves of a key press. Enter, Space, Escape and the focus keys act on the key-down
// message, while letters act on the character message that the loop's translation makes from it.
// The remainders by n rely on WNDshowMessageBox having added at least one button.
void onKey(Box& b, const os::Msg& m)
{
    const int n = int(b.buttons.size());
    if (m.id == os::msg::character) {
        const char ch = char(std::toupper(int(m.wp & 0xFF)));
        // When two labels start with the same letter, the first button in order wins.
        for (int i = 0; i < n; i++) {
            std::string label = withoutMark(b.buttons[size_t(i)].label);
            if (!label.empty() && std::toupper(uint8_t(label[0])) == uint8_t(ch)) {
                choose(b, i);
                return;
            }
        }
        return;
    }
    if (m.id != os::msg::keyDown)
        return;
    switch (int(m.wp)) {
    case os::vk::enter:
    case os::vk::space: choose(b, b.focus); return;
    case os::vk::escape:
        if (b.escape)
            b.answer = b.escape;
        return;
    case os::vk::tab:
        // Going back is written as n - 1 steps forward, which keeps the value from turning
        // negative: with 3 buttons, from 0 it gives (0 + 2) % 3 = 2.
        b.focus = (b.focus + ((os::keyState(os::vk::shift) & 0x8000) ? n - 1 : 1)) % n;
        redraw(b);
        return;
    case os::vk::right:
    case os::vk::down:
        b.focus = (b.focus + 1) % n;
        redraw(b);
        return;
    case os::vk::left:
    case os::vk::up:
        b.focus = (b.focus + n - 1) % n;
        redraw(b);
        return;
    default: return;
    }
}

// A press marks the button and takes the focus to it, and the release chooses it only if the
// pointer is still over the same one. Letting go elsewhere cancels the click but leaves the focus
// where the press put it.
void onMouse(Box& b, const os::Msg& m)
{
    const os::Point p = os::pointFromLong(m.lp);
    if (m.id == os::msg::lButtonDown) {
        b.pressed = buttonAt(b, p);
        if (b.pressed >= 0) {
            b.focus = b.pressed;
            // With the capture, the release arrives here even when the pointer has left the
            // window. Otherwise the button would stay drawn as pressed.
            os::captureSet(b.win);
        }
        redraw(b);
    } else if (m.id == os::msg::lButtonUp && b.pressed >= 0) {
        const int over = buttonAt(b, p), was = b.pressed;
        b.pressed = -1;
        os::captureRelease();
        redraw(b);
        if (over == was)
            choose(b, over);
    }
}

// Gets its Box through state(). While winCreate runs, the Box has no window handle yet, so the
// messages of creation fail the comparison and take the default handling. Keys and client mouse
// messages don't come this way from the modal loop, which hands them to its callbacks.
intptr_t boxProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    Box* b = state().box;
    if (!b || b->win != win)
        return os::winDefProc(win, id, wp, lp);
    switch (id) {
    case os::msg::paint: {
        os::PaintInfo info;
        if (os::Dc* dc = os::paintBegin(win, info)) {
            paint(*b, *dc);
            os::paintEnd(win, info);
        }
        return 0;
    }
    // Reports the background as done, so that the window isn't cleared before paint fills it,
    // which would flicker.
    case os::msg::eraseBkgnd: return 1;
    // Closing counts as Escape. It returns without the default handling, which would destroy the
    // window under the running loop; WNDshowMessageBox destroys it after the loop. Where escape is
    // 0 the answer stays 0 and the box stays up.
    case os::msg::close:
        if (b->escape)
            b->answer = b->escape;
        b->done = b->answer != 0;
        return 0;
    default: return os::winDefProc(win, id, wp, lp);
    }
}

// Looks the class up first, so later boxes reuse the one that the first box registered.
void registerClass()
{
    os::ClassInfo existing;
    if (os::classFind(boxClass, existing))
        return;
    os::ClassInfo info;
    info.name = boxClass;
    info.proc = boxProc;
    os::classRegister(info);
}

// Takes CR, LF and the pair CR LF each as one break. The list starts with one line, so empty text
// still gives one empty line, and "a\r\n\r\nb" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                i++;
            lines.emplace_back();
            continue;
        }
        lines.back() += text[i];
    }
    return lines;
}

}  // namespace

bool WNDmessageBoxToEventLog(int kind, bool withCancel, const strxxx& message)
{
    State& s = state();
    // Nobody answers: with Cancel the box counts as cancelled, else it takes its Yes (kind 1).
    s.cancelled = withCancel;
    const bool answer = !withCancel && kind == WNDboxYesNo;
    str255 head, said;
    RESloadString(eventHead, head);
    // The logged answer matches the outcome: with Cancel it is the cancelled text whatever the
    // kind, an OK box logs OK, and the other two log Yes for WNDboxYesNo and No for WNDboxNoYes.
    int answerText = kind != WNDboxOk && !withCancel ? (answer ? answerYes : answerNo)
                                                      : (withCancel ? answerCancelled : answerOk);
    RESloadString(answerText, said);
    const uint32_t event = kind == WNDboxOk ? 0xC0000064u : kind == WNDboxYesNo ? 0xC0000065u : 0xC0000066u;
    EVLOGreport(1, 1, event, &head, &message, &said);
    return answer;
}

namespace {

// Either sign is enough: the mode already set, or the switch on the startup command line.
bool serverMode() { return APPserverMode() || APPcommandLineHasServerSwitch(APPstartup().commandLine); }

}  // namespace

// Fetches the numbered text with the given text put to it, then adds an LF after each CR that
// lacks one: "a\rb" becomes "a\r\nb", while "a\r\nb" stays as it is. Lines are broken here unless
// the caller says they already are.
void WNDmessageText(int textNumber, const strxxx& text, strxxx& out, bool linesBroken)
{
    str255 raw;
    ERRgetText(textNumber, &text, raw);
    std::string s(reinterpret_cast<const char*>(raw.chars()), size_t(raw.length())), fixed;
    for (size_t i = 0; i < s.size(); i++) {
        fixed += s[i];
        if (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))
            fixed += '\n';
    }
    out.set(fixed.c_str(), raw.tag());
    if (!linesBroken)
        out.breakLines();
}

// Widens one to three buttons of equal width until the widest label has 5 pixels on either side,
// keeping the gaps between them and the row's centre. The buttons' rectangles, dialogLeft and
// dialogWidth are changed in place. An empty list or more than three buttons is left alone.
void WNDfitMessageBoxButtons(std::vector<WNDboxButton>& buttons, int32_t widest, int32_t& dialogLeft,
                             int32_t& dialogWidth)
{
    if (buttons.empty() || buttons.size() > 3)
        return;
    const int32_t b = buttons[0].rect.width();
    if (widest <= b - 10)
        return;
    // The growth per button, made even so that it halves exactly. With a width of 75 and a label
    // of 80 it is 80 + 10 - 75 = 15, raised to 16, so h is 8 and each button becomes 91 wide.
    int32_t g = widest + 10 - b;
    if (g & 1)
        g++;
    const int32_t h = g / 2;
    auto grow = [](WNDboxButton& x, int32_t left, int32_t right) {
        x.rect.left -= left;
        x.rect.right += right;
    };
    switch (buttons.size()) {
    case 1: grow(buttons[0], h, h); break;
    case 2:
        grow(buttons[0], g, 0);
        grow(buttons[1], 0, g);
        break;
    default:
        // The middle button grows by h on both sides, so the outer two move outward by h as well
        // as growing by g. With g 16 and h 8 the first button's left edge moves 24 and its right
        // edge 8, which is a growth of 16.
        grow(buttons[0], g + h, -h);
        grow(buttons[1], h, h);
        grow(buttons[2], -h, g + h);
        break;
    }
    int32_t first = buttons[0].rect.left;
    if (first < 1) {
        // When the row has grown past the left edge, everything moves right until the first button
        // stands at 2, and the dialog gains the same amount on both sides. A first edge of -4
        // gives d = 6: the width grows by 12 and dialogLeft drops by 6.
        const int32_t d = 2 - first;
        dialogLeft -= d;
        dialogWidth += 2 * d;
        for (WNDboxButton& x : buttons) {
            x.rect.left += d;
            x.rect.right += d;
        }
    }
}

// Runs until done turns true and returns true, or returns false when a quit must reach the loop
// above. done is a reference because callbacks and the window procedure change it while the loop
// runs. Messages for other windows, such as paints, are still dispatched, so other code of the
// program can run in between.
bool WNDmodalLoop(os::Win win, const bool& done, const std::function<void(const os::Msg&)>& onKey,
                  const std::function<void(const os::Msg&)>& onMouse)
{
    // The window it stands over is disabled while it waits: the window system then sends that
    // window's activation (a click on it, the desktop's focus) to this one, which stays in front.
    // Enabled again before this window goes, so that the activation comes back to it.
    const os::Win owner = os::winParent(win) ? 0 : os::winOwner(win);
    // The destructor enables the owner again on every way out, including the early returns for a
    // quit.
    struct Disabled {
        os::Win win = 0;
        ~Disabled()
        {
            if (win)
                os::winEnable(win, true);
        }
    } disabled;
    // Only an owner that was enabled is disabled and later enabled again. One that an outer modal
    // loop has disabled already stays so when this loop ends.
    if (owner && os::winIsEnabled(owner)) {
        os::winEnable(owner, false);
        disabled.win = owner;
    }
    if (owner && os::activeGet() == owner && os::winIsVisible(win))
        os::activeSet(win);  // something beneath took the activation before the loop began
    while (!done) {
        if (APPquitSignalled())
            return false;  // the quit it asks for runs in the main loop
        os::Msg m;
        if (!os::msgPeek(m)) {
            os::msgWait(50);
            // Back to the top rather than on to a message, so that done and the quit signal are
            // tested again after each wait.
            continue;
        }
        if (APPendsModalLoop(m))
            return false;  // the loop above ends the program
        // Keys go to onKey whichever window they were meant for, and aren't dispatched.
        // Translation comes first because it produces the character messages, which arrive as
        // messages of their own in a later turn.
        if (m.id >= os::msg::keyFirst && m.id <= os::msg::keyLast) {
            os::msgTranslate(m);
            onKey(m);
            continue;
        }
        if (m.id >= os::msg::mouseFirst && m.id <= os::msg::mouseLast) {
            if (m.win == win || os::winIsChild(win, m.win))
                onMouse(m);
            else if (m.id == os::msg::lButtonDown || m.id == os::msg::rButtonDown)
                os::displayBeep();  // the modal window waits for its answer first
            continue;
        }
        // Mouse messages on the title bars and borders of other windows are dropped, so those
        // can't be moved or closed meanwhile. The modal window's own go on to be dispatched, which
        // keeps its title bar working.
        if (m.id >= os::msg::ncMouseMove && m.id <= os::msg::ncMButtonDblClk && m.win != win)
            continue;
        os::msgTranslate(m);
        os::msgDispatch(m);
    }
    return true;
}

bool WNDmessageBoxCancelled() { return state().cancelled; }
void WNDsetMessageBoxCancelled(bool cancelled) { state().cancelled = cancelled; }
bool WNDmessageBoxShowing() { return state().showing; }
os::Win WNDmessageBoxWindow() { return state().box ? state().box->win : 0; }
// Returns a copy, with the rectangles as laid out in client coordinates, or an empty list when no
// box is up.
std::vector<WNDboxButton> WNDmessageBoxButtons() { return state().box ? state().box->buttons : std::vector<WNDboxButton>{}; }

// Icon 1 leaves the choice to the kind: information for an OK box, a question otherwise. 0 means
// no icon, and numbers not listed get the warning.
uint32_t WNDboxIconId(int icon, int kind)
{
    switch (icon) {
    case 0: return 0;
    case 1: return kind == WNDboxOk ? WNDiconInformation : WNDiconQuestion;
    case MSGiconStop: return WNDiconStop;
    case MSGiconQuestion: return WNDiconQuestion;
    case iconInformation: return WNDiconInformation;
    default: return WNDiconWarning;
    }
}

// Builds, shows and runs one box and returns the id of the chosen button. Only one can be up at a
// time: a call made while another box runs, possible because the loop dispatches messages, returns
// 0 at once.
int WNDshowMessageBox(int kind, int icon, bool withCancel, const std::string& text, const std::string& caption)
{
    State& s = state();
    if (s.boxUp)
        return 0;
    registerClass();
    Box b;
    b.lines = splitLines(text);
    b.icon = WNDboxIconId(icon, kind);
    if (b.icon)
        b.textLeft = margin + iconSide + margin;
    if (kind == WNDboxOk) {
        b.buttons.push_back({WNDidOk, {}, word(okWord, "OK")});
    } else {
        b.buttons.push_back({WNDidYes, {}, word(yesWord, "Yes")});
        b.buttons.push_back({WNDidNo, {}, word(noWord, "No")});
    }
    if (withCancel)
        b.buttons.push_back({WNDidCancel, {}, word(cancelWord, "Cancel")});
    b.escape = withCancel ? WNDidCancel : kind == WNDboxOk ? WNDidOk : 0;
    // The kind decides the button that Enter takes at first: No, at index 1, for WNDboxNoYes, and
    // the first button otherwise.
    b.focus = kind == WNDboxNoYes ? 1 : 0;

    // Layout: the text above, the buttons centred below it.
    int32_t textWidth = 0;
    for (const std::string& line : b.lines)
        textWidth = std::max(textWidth, widthOf(line));
    const int32_t count = int32_t(b.buttons.size());
    const int32_t row = count * buttonWidth + (count - 1) * buttonGap;
    // The widest of three needs decides: the text, the button row and the caption. Three buttons
    // make a row of 3 * 75 + 2 * 6 = 237, so such a box is at least 261 wide before any button is
    // widened.
    int32_t width = std::max({textWidth + b.textLeft + margin, row + 2 * margin, widthOf(caption) + 60});
    const int32_t textHeight = int32_t(b.lines.size()) * lineHeight();
    // The buttons start below the taller of text and icon. One short line beside an icon gives 12
    // + 32 + 12 = 56, and a client height of 56 + 23 + 12 = 91.
    const int32_t top = margin + std::max(textHeight, b.icon ? iconSide : 0) + margin;
    int32_t x = (width - row) / 2;
    int32_t widest = 0;
    for (WNDboxButton& button : b.buttons) {
        button.rect = os::Rect{x, top, x + buttonWidth, top + buttonHeight};
        x += buttonWidth + buttonGap;
        widest = std::max(widest, widthOf(withoutMark(button.label)));
    }
    int32_t left = 0;
    WNDfitMessageBoxButtons(b.buttons, widest, left, width);
    const int32_t height = top + buttonHeight + margin;

    const uint32_t style = os::ws::popup | os::ws::caption | os::ws::sysMenu;
    os::Rect client{0, 0, width, height};
    // The layout is in client coordinates, so the outer size with caption and border is worked out
    // before the window is created.
    os::Rect outer = os::winRectForClient(client, style, 0);
    os::Rect area = os::displayWorkArea();
    const os::Win frame = APPshell().frame;
    os::Rect over = area;
    // Centres over the frame only when it can be seen; hidden or minimised, it leaves the work
    // area as the place to centre on.
    if (frame && os::winIsWindow(frame) && os::winIsVisible(frame) && !os::winIsIconic(frame))
        os::winRect(frame, over);
    os::CreateInfo ci;
    ci.className = boxClass;
    ci.text = caption;
    ci.style = style;
    ci.exStyle = os::wsx::topmost;
    ci.parent = frame && os::winIsWindow(frame) ? frame : 0;
    ci.width = outer.width();
    ci.height = outer.height();
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires.
    // A box wider than the work area then starts at its left edge.
    ci.x = std::clamp((over.left + over.right - ci.width) / 2 + left, area.left, std::max(area.left, area.right - ci.width));
    ci.y = std::clamp((over.top + over.bottom - ci.height) / 2, area.top, std::max(area.top, area.bottom - ci.height));

    s.boxUp = true;
    s.box = &b;
    b.win = os::winCreate(ci);
    if (!b.win) {
        s.box = nullptr;
        s.boxUp = false;
        // With no window to ask, the answer is Cancel if offered, else the button that would have
        // had the first focus. The pointer to the local Box is cleared before returning.
        return withCancel ? WNDidCancel : kind == WNDboxYesNo ? WNDidYes : kind == WNDboxNoYes ? WNDidNo : WNDidOk;
    }
    os::winShow(b.win, os::show::show);
    os::focusSet(b.win);
    os::winUpdate(b.win);
    const bool answered = WNDmodalLoop(
        b.win, b.done,
        [&](const os::Msg& m) {
            onKey(b, m);
            b.done = b.answer != 0;
        },
        [&](const os::Msg& m) {
            onMouse(b, m);
            b.done = b.answer != 0;
        });
    // The loop ended for a quit, so the box takes its Escape answer, or the button with the focus
    // where it has none.
    if (!answered)
        b.answer = b.escape ? b.escape : b.buttons[size_t(b.focus)].id;
    // The loop can end between press and release, for example by a key, with the mouse still
    // captured.
    if (os::captureGet() == b.win)
        os::captureRelease();
    os::winDestroy(b.win);
    s.box = nullptr;
    s.boxUp = false;
    return b.answer;
}

// Picks the route in a fixed order: trace log while painting, event log for a server, standard
// error where no display can answer, and only then the window. Returns true only for Yes. No and
// Cancel both give false, so a caller tells them apart through WNDmessageBoxCancelled.
bool WNDmessageBox(int kind, const strxxx& caption, int textNumber, const strxxx& text, uint8_t icon, uint16_t beep,
                   uint8_t withCancel, bool linesBroken)
{
    State& s = state();
    str255 message;
    WNDmessageText(textNumber, text, message, linesBroken);
    if (WNDinPaint()) {
        // No box while a window paints: the message goes to the trace log, which is asked to
        // reopen so that it shows.
        if (const auto& trace = SVCserviceTable().debugger.addTraceLine) {
            str255 head;
            RESloadString(traceText, head);
            trace(head, message, false, false);
        }
        qeventqueue* q = EVTmainQueue();
        // One pending command is enough, however many messages come up while painting.
        if (q && !q->hasCommand(ACMDreopenTraceLog))
            q->insertAfterPending(new qcmdevent(ACMDreopenTraceLog));
        s.cancelled = withCancel != 0;
        return !withCancel && kind == WNDboxYesNo;
    }
    const bool server = serverMode();
    if (server && EVLOGisOpen())
        return WNDmessageBoxToEventLog(kind, withCancel, message);
    if (os::displayDriverName() != "x11" || server) {
        // The headless display has nobody to answer: the message is written where it is seen.
        std::string line = TXTosToUtf8(osTextOf(caption));
        if (!line.empty())
            line += ": ";
        line += TXTosToUtf8(osTextOf(message));
        // Line breaks become spaces, so that each message takes a single line of output.
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        std::fprintf(stderr, "%s\n", line.c_str());
        s.cancelled = withCancel != 0;
        // Only a server takes Yes for granted here. Without server mode, a display that can't
        // answer gives false even for WNDboxYesNo.
        return server && kind == WNDboxYesNo && !withCancel;
    }
    s.showing = true;
    // Another window's capture would draw the mouse messages away from the box. It is given back
    // afterwards only if that window still exists, since messages dispatched meanwhile may have
    // destroyed it.
    const os::Win captured = os::captureGet();
    if (captured)
        os::captureRelease();
    const os::Win frame = APPshell().frame;
    // Done before the box is laid out, which centres on the frame only when it isn't minimised.
    if (frame && os::winIsWindow(frame) && os::winIsIconic(frame))
        os::winShow(frame, os::show::restore);
    if (beep)
        os::displayBeep();
    s.cancelled = false;
    const int id = WNDshowMessageBox(kind, icon, withCancel != 0, osTextOf(message), osTextOf(caption));
    if (captured && os::winIsWindow(captured))
        os::captureSet(captured);
    s.showing = false;
    // Escape, the window's close and a quit also end as WNDidCancel in a box with Cancel, so they
    // count as cancelled too.
    s.cancelled = id == WNDidCancel;
    return id == WNDidYes;
}
