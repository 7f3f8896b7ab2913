// A window's docking area: see toolbarfield.h.
#include "menus/toolbarfield.h"
#include "menus/toolscreen.h"

#include <algorithm>

#include "core/queuekinds.h"
#include "library/libfile.h"
#include "menus/menu.h"
#include "menus/popup.h"
#include "menus/toolinst.h"
#include "menus/toolinstall.h"
#include "menus/tooltip.h"
#include "os/display.h"
#include "platform/gdicolours.h"
#include "platform/gditext.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "fields/tree.h"
#include "platform/wndcomponents.h"

namespace {

// Edge and light are used as a pair. The overflow button's frame swaps them to look raised or
// sunken, and the edge line lays them side by side in either order.
constexpr uint32_t faceColour = GDIcolourNumber(15), textColour = GDIcolourNumber(18),
                   greyColour = GDIcolourNumber(17), edgeColour = GDIcolourNumber(16),
                   lightColour = GDIcolourNumber(20);
// The line styles the area draws along its edge: one line, two lines dark over light, and light
// over dark.
constexpr int16_t lineSingle = 1, lineDarkLight = 3, lineLightDark = 6;

// Splits at commas and drops empty names, so "14270,,Main" gives "14270" and "Main", and an empty
// text gives an empty list. Spaces are not trimmed: " Main" stays a different name from "Main".
std::vector<std::string> splitNames(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!name.empty())
            out.push_back(name);
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

// The length is passed along, so the result does not depend on a terminating zero in the string's
// buffer.
std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// The table's order is the numbering of the sides: 0 top, 1 bottom, 2 left, 3 right. A side out of
// range is clamped to the nearest end, as the constructor of the field does.
uint32_t componentOfSide(int side)
{
    static const uint32_t codes[4] = {WNDcompTop, WNDcompBottom, WNDcompLeft, WNDcompRight};
    return codes[std::clamp(side, 0, 3)];
}

// The label an overflow line shows for a control: its label, else its tooltip.
std::string lineText(toolobject& c)
{
    std::string text = c.shownLabel();
    if (text.empty())
        text = c.tooltipText;
    // A tooltip that has to be evaluated needs the instance of the control's toolbar. Without one,
    // or when the format reports an error, the text stays empty, and overflowLines drops the
    // control unless it has a submenu.
    if (text.empty() && !c.tooltip.empty() && c.toolbar && c.toolbar->instance) {
        int error = 0;
        toolfmt format(*c.toolbar->instance, &error);
        if (!error)
            text = format.evaluate(c.tooltip);
    }
    return text;
}

}  // namespace

// The side is clamped so that the area holds a position from 0 to 3. The area gets a pointer back
// to this field, so the field must outlive any use of the area.
fldtoolbar::fldtoolbar(const FLDCREATE* record, int side)
    : fldbasic(record), area(std::clamp(side, 0, 3), 0, TOOLFLDkindWindow)
{
    kind = TOOLFLDkindWindow;
    area.windowField = this;
}

// The toolbars are closed in the body of the destructor because area, builtins and names are still
// alive there; the members are destroyed only afterwards.
fldtoolbar::~fldtoolbar() { closeToolbars(); }

// Takes two messages of its own: a queued command, whose number is the first value that lp points
// to, and a change of the window's size. Other messages go to the base class, and so does the size
// message after the new layout.
intptr_t fldtoolbar::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == qsendmsgevent::message && lp) {
        TOOLWINdeliverCommand(*this, int32_t(reinterpret_cast<const intptr_t*>(lp)[0]));
        return 1;
    }
    if (message == os::msg::windowPosChanged && win && win == FLDgetHwnd(this)) {
        // The window was widened or narrowed: the toolbars take the new length and the controls
        // that no longer fit go behind the overflow button (those that fit again come back).
        os::Rect client;
        // An empty client rectangle is passed over, so the toolbars keep their last layout until
        // the window has a real size again.
        if (os::winClientRect(win, client) && client.right > client.left && client.bottom > client.top) {
            const int32_t width = client.right - client.left, height = client.bottom - client.top;
            const int32_t along = area.horizontal() ? width : height;
            // The area's rectangle includes its last pixel, hence the + 1: 0 to 399 is a length of
            // 400. Only a change along the bar leads to a new layout; a move, or a change across
            // it such as TOOLsetDockingLine makes, does not.
            const int32_t before = area.horizontal() ? area.rect.right - area.rect.left + 1 : area.rect.bottom - area.rect.top + 1;
            if (along != before) {
                layout(width, height);
                invalidateRect(nullptr);
            }
        }
    }
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

// Toolbars with an instance are asked to close through it; the built-in ones, which this field
// owns, are taken out of the area and freed. The field itself stays and can install a new list.
void fldtoolbar::closeToolbars()
{
    // The loop runs over a copy of both lists, so a toolbar that leaves the area while it closes
    // does not disturb the iteration.
    std::vector<toolwindow*> all = area.shown;
    all.insert(all.end(), area.hidden.begin(), area.hidden.end());
    for (toolwindow* t : all)
        if (t->instance && INSTisValid(t->instance, 0)) {
            INSTwatcher watch(t->instance);
            t->instance->requestClose(true, false);
        }
    // The area holds plain pointers to the built-in toolbars, so each is removed from it before
    // builtins.clear() frees them.
    for (auto& b : builtins)
        area.TOOLFLDremove(*b, nullptr, nullptr, true);
    builtins.clear();
    names.clear();
}

// Opens the toolbars of a comma-separated list in order: a name of digits only is a built-in
// toolbar by number, any other a toolbar class looked up from lib. A name is recorded only when
// its toolbar was opened, so listText() tells what was installed and not what was asked for.
void fldtoolbar::install(const std::string& text, void* owner, tqappfile* lib)
{
    library = lib;
    for (const std::string& name : splitNames(text)) {
        if (std::find(names.begin(), names.end(), name) != names.end())
            continue;  // a toolbar listed twice is shown once
        // This test would be true for an empty name as well, and std::stoi throws on one;
        // splitNames has already dropped those.
        if (name.find_first_not_of("0123456789") == std::string::npos) {
            std::unique_ptr<toolwindow> t;
            if (area.TOOLFLDcreateToolbar(TOOLWINrecord{&area, nullptr, nullptr, std::stoi(name)}, t, nullptr, nullptr,
                                          false)) {
                // Ownership moves into builtins, which keeps the toolbar alive for as long as the
                // area points to it.
                builtins.push_back(std::move(t));
                names.push_back(name);
            }
            continue;
        }
        str255 className;
        className.set(name.data(), int(name.size()), STRtagInternal);
        CLASSREF cls;
        int kind = 0;
        if (!CLASSREF::findByName(cls, className, lib, false, &kind) || kind != TOOLclassKind)
            continue;  // a name that is no toolbar class is passed over
        str255 instanceName;
        instanceName.set(name.data(), int(name.size()), STRtagInternal);
        toolinst* made = nullptr;
        if (TOOLopenInstance(cls, &instanceName, &area, owner, nullptr, false, nullptr, true, nullptr,
                             INSTnoParameters, made) == 0 && made)
            names.push_back(name);
    }
    // Fitted once, after all toolbars have their places, since a control's right edge depends on
    // where its toolbar stands.
    TOOLFLDfit();
}

// Gives the area the full length of the window and its own thickness across. The rectangle
// includes its last pixel: a width of 400 gives right = 399, and a width of 0 or less counts as 1
// and gives 0.
void fldtoolbar::layout(int32_t windowWidth, int32_t windowHeight)
{
    if (area.horizontal())
        area.rect = qrect{0, 0, std::max(windowWidth, 1) - 1, area.TOOLFLDthickness() - 1};
    else
        area.rect = qrect{0, 0, area.TOOLFLDthickness() - 1, std::max(windowHeight, 1) - 1};
    if (area.shown.size() > 1)
        area.TOOLFLDrelayout(-1);
    TOOLFLDfit();
}

// Hides the controls that run past the right end and shows again those that fit, counting the
// hidden ones in overflowCount. As the button itself takes room, the first control to be hidden
// lowers the limit for all the others. A vertical area is left as it is.
void fldtoolbar::TOOLFLDfit()
{
    if (!area.horizontal() || area.shown.empty())
        return;
    const int32_t right = area.rect.right - area.rect.left + 1;
    for (bool again = true; again;) {
        again = false;
        int n = area.overflowCount;
        // With one control hidden, its return would make the button go too, so it may use the full
        // width; with more hidden, the button stays and its room is kept free. For a width of 400
        // and a button of 18, the limit is 400 with one hidden and 382 with two.
        int32_t showLimit = n > 1 ? right - TOOLoverflowWidth : right;
        int32_t hideLimit = n > 0 ? right - TOOLoverflowWidth : right;
        for (toolwindow* t : area.shown) {
            for (auto& c : t->controls) {
                // The control's rectangle is relative to its toolbar, so the toolbar's left is
                // added to compare it with the area's width.
                int32_t edge = c->rect.right + t->rect.left;
                if (c->hiddenForRoom()) {
                    // The order of the conditions matters: n goes down only when setHiddenForRoom
                    // reports true. Once a single control is left hidden, the limit widens by the
                    // button, because showing that one would remove the button.
                    if (edge < showLimit && c->setHiddenForRoom(false) && --n == 1)
                        showLimit += TOOLoverflowWidth;
                } else if (edge >= hideLimit && c->setHiddenForRoom(true)) {
                    // Example with a width of 400: a control ending at 405 is the first to be
                    // hidden. The second pass has a hide limit of 382, so a control ending at 390,
                    // which had passed before, is now hidden too.
                    bool first = n == 0;
                    ++n;
                    if (first) {
                        // The button now takes its 18 pixels: the fit starts again.
                        area.overflowCount = int16_t(n);
                        again = true;
                        break;
                    }
                }
            }
            if (again)
                break;
        }
        area.overflowCount = int16_t(n);
    }
}

// Describes the hidden controls as menu lines, in the order they stand in the bar. The lines point
// to the controls and do not own them. Positions count from 0 with separators included, and
// chooseOverflowCommand relies on that numbering.
std::vector<TOOLoverflowLine> fldtoolbar::overflowLines()
{
    std::vector<TOOLoverflowLine> lines;
    for (toolwindow* t : area.shown)
        for (auto& c : t->controls) {
            if (!c->hiddenForRoom())
                continue;
            TOOLoverflowLine line;
            line.control = c.get();
            if (c->kind == TOOLrtSeparator) {
                // A separator is kept only after a real line, so the menu neither starts with one
                // nor shows two in a row.
                if (!lines.empty() && !lines.back().separator) {
                    line.separator = true;
                    lines.push_back(line);
                }
                continue;
            }
            if (auto* g = dynamic_cast<toolgroup*>(c.get())) {
                // Members whose first label has a part before "~" form a submenu with that title.
                const std::string& first = g->members.empty() ? std::string() : g->members.front()->label;
                const size_t tilde = first.find('~');
                // "Align~Left" gives the title "Align". A label that starts with "~" has no title,
                // so its group is listed member by member below.
                if (tilde != std::string::npos && tilde > 0) {
                    line.text = first.substr(0, tilde);
                    line.enabled = g->enabled;
                    for (size_t i = 0; i < g->members.size(); ++i) {
                        line.submenu.push_back(g->members[i]->shownLabel());
                        // Counted from 1, so that 0 can mean that no line is checked.
                        if (g->members[i]->checked)
                            line.submenuChecked = int(i) + 1;
                    }
                    lines.push_back(line);
                    continue;
                }
                // Each member becomes a line of its own and is itself the line's control, so a
                // choice goes to the member and not to the group. It is enabled only when both the
                // group and the member are.
                for (auto& m : g->members) {
                    TOOLoverflowLine member;
                    member.control = m.get();
                    member.text = m->shownLabel();
                    member.enabled = g->enabled && m->enabled;
                    member.checked = m->checked;
                    lines.push_back(member);
                }
                continue;
            }
            line.text = lineText(*c);
            line.enabled = c->enabled;
            if (auto* check = dynamic_cast<toolcheck*>(c.get()))
                line.checked = check->checked;
            if (auto* list = dynamic_cast<toollistbutton*>(c.get())) {
                line.submenu = list->menuLines();
                line.submenuChecked = list->current;
            }
            if (auto* box = dynamic_cast<toolcontainer*>(c.get())) {
                line.submenu = box->menuLines();
                // Stops at the first line equal to the box's value; a second line with the same
                // text is not checked.
                for (size_t i = 0; i < line.submenu.size() && !line.submenuChecked; ++i)
                    if (line.submenu[i] == box->value)
                        line.submenuChecked = int(i) + 1;
            }
            if (dynamic_cast<toolpalettebutton*>(c.get()))
                line.text += "...";
            // Nothing could be shown for such a control. One without a text but with a submenu is
            // kept.
            if (line.text.empty() && line.submenu.empty())
                continue;
            lines.push_back(line);
        }
    // A separator left at the end goes.
    while (!lines.empty() && lines.back().separator)
        lines.pop_back();
    return lines;
}

namespace {

// The commands of the overflow menu: line i (from 0) carries (i + 1) * 100, line n of its
// submenu (i + 1) * 100 + n; a submenu holds at most 64 lines.
constexpr int32_t overflowCommandStep = 100;
// The submenus of the overflow menu are menus of their own, numbered from here.
constexpr int32_t overflowSubmenuBase = TOOLoverflowMenuId * 100;

}  // namespace

bool fldtoolbar::chooseOverflowCommand(const std::vector<TOOLoverflowLine>& lines, int32_t command)
{
    const int32_t index = command / overflowCommandStep - 1, subLine = command % overflowCommandStep;
    if (command <= 0 || index < 0 || index >= int32_t(lines.size()))
        return false;
    const TOOLoverflowLine& line = lines[size_t(index)];
    // Checked at the time of the choice, since the lines were collected before the menu opened and
    // a control may have become invalid since.
    if (line.separator || !line.control || !line.control->TOOLCTLisValid())
        return false;
    // A line with a submenu is only its title, so subLine 0 is refused there; a line without one
    // accepts nothing but 0.
    if (subLine > int32_t(line.submenu.size()) || (subLine == 0 && !line.submenu.empty()))
        return false;
    line.control->chooseFromMenu(subLine);
    return true;
}

// Relative to the field and including the last pixel: with a width of 400 and a button of 18 it
// runs from 382 to 399, the room that TOOLFLDfit keeps free. Without a button the result is an
// empty rectangle.
qrect fldtoolbar::overflowButtonRect() const
{
    if (!hasOverflowButton())
        return qrect{};
    const int32_t right = area.rect.right - area.rect.left;
    return qrect{right - TOOLoverflowWidth + 1, 0, right, area.rect.bottom - area.rect.top};
}

// Builds the menu from the hidden controls, tracks it and runs the choice. Returns true only when
// a line was chosen and carried out. It needs the field's window to place the menu.
bool fldtoolbar::TOOLFLDoverflowMenu()
{
    const std::vector<TOOLoverflowLine> lines = overflowLines();
    os::Win win = FLDgetHwnd(this);
    if (lines.empty() || !win)
        return false;
    qmenuref ref;
    MENUcreateFresh(ref, TOOLoverflowMenuId);
    if (!MENUfromRef(ref))
        return false;
    int32_t submenus = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TOOLoverflowLine& line = lines[i];
        const int32_t command = int32_t(i + 1) * overflowCommandStep;
        if (line.separator) {
            MENUappendLine(ref, 0, std::string());
            continue;
        }
        MENUappendLine(ref, command, line.text, {}, line.enabled, line.checked);
        if (line.submenu.empty())
            continue;
        qmenuref sub;
        MENUcreateFresh(sub, overflowSubmenuBase + ++submenus);
        // The line then stays without its submenu; choosing it does nothing, because
        // chooseOverflowCommand still sees that the line has one.
        if (!MENUfromRef(sub))
            continue;
        if (line.control && line.control->kind != TOOLrtGroup)
            TOOLCTLlistMenu(*line.control, sub, command + 1);
        else
            for (size_t n = 0; n < line.submenu.size(); ++n)
                MENUappendLine(sub, command + 1 + int32_t(n), line.submenu[n], {}, true,
                               int(n) + 1 == line.submenuChecked);
        // The submenu is attached before this method releases its own reference to it.
        MENUsetSubmenu(ref, command, sub);
        MENUrelease(sub);
    }
    // Below the button's bottom-left corner, one pixel down.
    const qrect button = overflowButtonRect();
    const os::Point at = os::winClientToScreen(win, os::Point{button.left, button.bottom + 2});
    // Set and invalidated before tracking so that the button is drawn sunken while the menu is
    // open. Afterwards the hot state is cleared too, as the pointer may by then be elsewhere; the
    // next mouse move sets it again.
    overflowPressed = true;
    invalidateRect(nullptr);
    const int32_t chosen = MENUtrackCommand(ref, at.x, at.y, 0);
    overflowPressed = overflowHot = false;
    invalidateRect(nullptr);
    // The choice runs on the lines as they were shown; the controls are still the field's.
    return chosen && chooseOverflowCommand(lines, chosen);
}

void fldtoolbar::TOOLFLDpaintOverflowButton(os::Dc& dc, bool pressed)
{
    const qrect b = overflowButtonRect();
    if (b.right <= b.left)
        return;
    // The button's rectangle includes its last pixel while the fill rectangles end one past it,
    // hence the + 1 on the right and bottom.
    const os::Rect face{b.left, b.top, b.right + 1, b.bottom + 1};
    GDIfillColour(dc, face, faceColour);
    if (pressed || overflowHot) {
        // Raised while the pointer is over it, sunken while its menu is open.
        const uint32_t topLeft = pressed ? edgeColour : lightColour, bottomRight = pressed ? lightColour : edgeColour;
        GDIfillColour(dc, os::Rect{face.left, face.top, face.right, face.top + 1}, topLeft);
        GDIfillColour(dc, os::Rect{face.left, face.top, face.left + 1, face.bottom}, topLeft);
        GDIfillColour(dc, os::Rect{face.left, face.bottom - 1, face.right, face.bottom}, bottomRight);
        GDIfillColour(dc, os::Rect{face.right - 1, face.top, face.right, face.bottom}, bottomRight);
    }
    // The glyph: two chevrons pointing on, and under them a small arrow down (the menu).
    const int32_t shift = pressed ? 1 : 0;
    const int32_t x0 = face.left + 5 + shift, cy = face.top + (face.bottom - face.top) / 2 - 3 + shift;
    for (int chevron = 0; chevron < 2; ++chevron)
        for (int k = 0; k < 3; ++k) {
            // Each step draws two strokes, two pixels wide and one high, mirrored above and below
            // cy. They move right as they near the middle, which makes the point; the second
            // chevron stands four pixels further on.
            const int32_t x = x0 + chevron * 4 + k;
            GDIfillColour(dc, os::Rect{x, cy - 3 + k, x + 2, cy - 2 + k}, textColour);
            GDIfillColour(dc, os::Rect{x, cy + 3 - k, x + 2, cy + 4 - k}, textColour);
        }
    // Three rows, 7, 5 and 3 pixels wide, each one pixel in on both sides.
    for (int k = 0; k < 3; ++k)
        GDIfillColour(dc, os::Rect{x0 + 1 + k, cy + 7 + k, x0 + 8 - k, cy + 8 + k}, textColour);
}

// Joins the names in the form install takes: "14270,Main", or an empty text when nothing is
// installed.
std::string fldtoolbar::listText() const
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ",") + n;
    return text;
}

// The order is what layers the picture: the ground first, then the toolbars, the overflow button
// over them and the edge line last, so that no toolbar covers it.
bool fldtoolbar::paint(os::Win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return false;
    os::Dc& dc = *ps.dc;
    qrect r;
    FLDgetRectInParent(this, r);
    const int32_t width = r.right - r.left + 1, height = r.bottom - r.top + 1;
    GDIfillColour(dc, os::Rect{0, 0, width, height}, faceColour);
    for (toolwindow* t : area.shown)
        TOOLpaintToolbar(dc, *t, t->rect.left, t->rect.top);
    if (hasOverflowButton())
        TOOLFLDpaintOverflowButton(dc, overflowPressed);
    drawEdgeLine(dc, width, height);
    return true;
}

void fldtoolbar::drawEdgeLine(os::Dc& dc, int32_t width, int32_t height)
{
    // The line along the side that faces the window: one dark line, or a dark and a light one
    // (the outer first for "dark over light", the inner first for "light over dark").
    const int16_t style = area.edgeStyle;
    // Draws nothing without an edge flag or for a style other than the three known here.
    if (!area.edgeFlags || (style != lineSingle && style != lineDarkLight && style != lineLightDark))
        return;
    const bool twoLines = style != lineSingle;
    // Step 0 lies on the edge itself, step 1 one pixel inside.
    auto line = [&](int step, uint32_t colour) {
        os::Rect r{0, 0, width, height};
        if (area.edgeFlags & TOOLedgeBottom)
            r = os::Rect{0, height - 1 - step, width, height - step};
        else if (area.edgeFlags & TOOLedgeTop)
            r = os::Rect{0, step, width, step + 1};
        else if (area.edgeFlags & TOOLedgeRight)
            r = os::Rect{width - 1 - step, 0, width - step, height};
        else
            r = os::Rect{step, 0, step + 1, height};
        GDIfillColour(dc, r, colour);
    };
    if (!twoLines) {
        line(0, edgeColour);
    } else if (style == lineDarkLight) {
        line(1, edgeColour);
        line(0, lightColour);
    } else {
        line(1, lightColour);
        line(0, edgeColour);
    }
}

// The overflow button is tried first and keeps the messages over it from the toolbars. After it,
// the first toolbar that contains the point or is capturing the mouse gets the event; what no
// toolbar takes goes to the base class.
bool fldtoolbar::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    const qrect button = overflowButtonRect();
    // In a design window the button shows the state but opens nothing.
    const bool onButton = hasOverflowButton() && !inDesign() && point.x >= button.left && point.x <= button.right &&
                          point.y >= button.top && point.y <= button.bottom;
    // Only a mouse move turns the highlight on, but any message with the pointer off the button
    // turns it off. The redraw happens only when the state changes.
    if (onButton != overflowHot && (message == FLDmMouseMove || !onButton)) {
        overflowHot = onButton;
        invalidateRect(nullptr);
    }
    if (onButton) {
        if (message == FLDmLeftDown || message == FLDmLeftDouble) {
            TOOLTIPcancelOn(message);
            TOOLFLDoverflowMenu();
        } else if (message == FLDmMouseMove) {
            TOOLTIPtrackOff(point, win);
        }
        return true;
    }
    for (toolwindow* t : area.shown) {
        const qrect& r = t->rect;
        bool inside = point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
        // A toolbar that is capturing gets moves and the release even outside its rectangle, so a
        // press that began on a control can end properly.
        if (!inside && !t->capturing)
            continue;
        // Toolbars work in their own coordinates. During a capture the point may lie outside, even
        // at negative values.
        qpoint local{point.x - r.left, point.y - r.top};
        if (message == FLDmLeftDown) {
            TOOLTIPcancelOn(message);
            t->mouseDown(local, false);
        } else if (message == FLDmMouseMove) {
            t->mouseMove(local);
            // No tip is tracked while a control is held down.
            if (!t->capturing)
                TOOLTIPtrackToolbar(*t, local, qpoint{r.left, r.top}, win);
        }
        else if (message == FLDmLeftUp)
            t->mouseUp(local);
        else
            break;
        invalidateRect(nullptr);
        return true;
    }
    if (message == FLDmMouseMove)
        TOOLTIPtrackOff(point, win);  // off the toolbars: a shown tip goes
    return fldbasic::mouseEvent(win, message, key, point, flag);
}

// ---- names and drags ----

std::string TOOLFLDtoolbarName(toolinst& toolbar, tqappfile* windowLibrary)
{
    str255 className;
    if (toolbar.cls.library)
        toolbar.cls.library->getClassName(toolbar.cls.number, className);
    // A class of the window's own library goes by its bare name, one of another library as
    // "Library.Class".
    if (!toolbar.cls.library || toolbar.cls.library == windowLibrary)
        return textOf(className);
    return textOf(toolbar.cls.library->internalName) + "." + textOf(className);
}

// Gives the position from 0 to shown.size() before which a toolbar dropped at p goes. Two toolbars
// in one row at 0 to 99 and 100 to 199: 50 gives 0, 150 gives 1 and 250 gives 2. A point on a
// toolbar therefore means before that toolbar.
int TOOLFLDinsertIndex(const toolbarfld& field, qpoint p)
{
    int index = 0;
    int pointRow = field.TOOLFLDrowOf(p.x, p.y);
    for (size_t i = 0; i < field.shown.size(); ++i) {
        const toolwindow* t = field.shown[i];
        int row = field.TOOLFLDrowOf(t->rect.left, t->rect.top);
        // The toolbar lies in a row before the point's, so the drop goes after it at the least.
        if (pointRow > row) {
            index = int(i) + 1;
            continue;
        }
        if (pointRow < row)
            break;
        int32_t start = field.horizontal() ? t->rect.left : t->rect.top;
        int32_t end = field.horizontal() ? t->rect.right : t->rect.bottom;
        int32_t at = field.horizontal() ? p.x : p.y;
        if (at <= start)
            break;
        if (at > end)
            index = int(i) + 1;
        else
            break;
    }
    return index;
}

// Moves the name at from to the insert position index, which counts in the list as it was before
// the move, and returns the joined text. Positions from and from + 1 both mean the name's present
// place and change nothing, as does a from out of range.
std::string TOOLFLDreorderedText(const std::vector<std::string>& names, int from, int index)
{
    std::vector<std::string> list = names;
    if (from >= 0 && from < int(list.size()) && index != from && index != from + 1) {
        std::string moved = list[size_t(from)];
        list.erase(list.begin() + from);
        // Taking the name out shifts the later ones down by one. With A, B, C, moving 0 to 3
        // inserts at 2 and gives "B,C,A"; moving 2 to 0 needs no shift and gives "C,A,B".
        int at = index > from ? index - 1 : index;
        list.insert(list.begin() + std::clamp(at, 0, int(list.size())), moved);
    }
    std::string text;
    for (const std::string& n : list)
        text += (text.empty() ? "" : ",") + n;
    return text;
}

// ---- the window layer's members ----

fldbasic* TOOLnewDockingArea(fldbasic* window, int side, const std::string& toolbars, void* instance)
{
    // The area stands beside the window's fields in their host.
    os::Win parent = window && side >= 0 && side <= 3 ? WNDcomponentHost(FLDgetHwnd(window)) : 0;
    // No area is made without a window, with a side outside 0 to 3, or when the window has no
    // host.
    if (!parent)
        return nullptr;
    qrect client;
    WNDgetClientRect(parent, &client);
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.parentWindow = parent;
    rec.kind = TOOLFLDkindWindow;
    rec.number = TOOLFLDnumber;
    rec.componentKind = componentOfSide(side);
    auto* area = new fldtoolbar(&rec, side);
    int32_t width = std::max<int32_t>(client.right - client.left, 1), height = std::max<int32_t>(client.bottom - client.top, 1);
    // The rectangle is set before the window is created, which takes its size from it, and before
    // install, whose fit measures against it.
    area->area.rect = area->area.horizontal() ? qrect{0, 0, width - 1, area->area.TOOLFLDthickness() - 1}
                                              : qrect{0, 0, area->area.TOOLFLDthickness() - 1, height - 1};
    rec.rect = area->area.rect;
    area->setDefaults();
    area->createWindow(rec);
    // Tab walks the window's own fields: the toolbars' controls are reached by the mouse.
    area->windowFlags |= FLDwNoFocus;
    // The untyped pointer must come from an instlevel. Its library is used for the class lookup
    // only if the instance is valid; otherwise the lookup gets no library.
    auto* level = static_cast<instlevel*>(instance);
    area->install(toolbars, instance, level && INSTisValid(level, 0) ? level->cls.library : nullptr);
    WNDchangeComponentId(FLDgetHwnd(area), rec.componentKind);
    return area;
}

// Returns 0 when the area has no edge flags, and also for a field that is null or no docking area.
int16_t TOOLdockingLine(fldbasic* f)
{
    auto* a = dynamic_cast<fldtoolbar*>(f);
    return a && a->area.edgeFlags ? a->area.edgeStyle : 0;
}

void TOOLsetDockingLine(fldbasic* f, int16_t style)
{
    auto* a = dynamic_cast<fldtoolbar*>(f);
    if (!a)
        return;
    // The style is set first, because the thickness read next depends on it.
    a->area.TOOLFLDsetEdgeStyle(style);
    // The area grows or shrinks across by the line; the window lays its parts out again.
    const int32_t across = a->area.TOOLFLDthickness();
    if (a->area.horizontal())
        a->area.rect.bottom = a->area.rect.top + across - 1;
    else
        a->area.rect.right = a->area.rect.left + across - 1;
    // The window keeps its place and its length along the bar; only its size across changes.
    // Before the window exists, the area's rectangle alone is updated.
    if (os::Win win = FLDgetHwnd(a)) {
        os::Rect r;
        os::winRectInParent(win, r);
        const int32_t width = a->area.horizontal() ? r.right - r.left : across;
        const int32_t height = a->area.horizontal() ? across : r.bottom - r.top;
        WNDmoveWindow(win, r.left, r.top, width, height, 1);
    }
    a->invalidateRect(nullptr);
}

// Gives the side from 0 to 3, or -1 for a field that is null or no docking area.
int TOOLdockingSide(fldbasic* f)
{
    auto* area = dynamic_cast<fldtoolbar*>(f);
    return area ? area->area.position : -1;
}

std::string TOOLdockingList(fldbasic* f)
{
    auto* area = dynamic_cast<fldtoolbar*>(f);
    return area ? area->listText() : std::string();
}

// Closes the toolbars but leaves the field in place.
void TOOLcloseDocked(fldbasic* f)
{
    if (auto* area = dynamic_cast<fldtoolbar*>(f))
        area->closeToolbars();
}

fldbasic* TOOLnewBuiltinToolbar(fldbasic* window, int32_t toolbar, bool below)
{
    constexpr int top = 0, bottom = 1;
    // The number travels as text: install sees a name of digits only and opens the built-in
    // toolbar. No instance is needed, as no class is looked up.
    return TOOLnewDockingArea(window, below ? bottom : top, std::to_string(toolbar), nullptr);
}

bool TOOLsetWindowControl(fldbasic* toolbarField, int32_t command, int32_t value)
{
    auto* a = dynamic_cast<fldtoolbar*>(toolbarField);
    toolobject* c = a ? a->area.TOOLFLDfindControlById(command) : nullptr;
    if (!c)
        return false;
    // A check or radio button shows the value as its check state (a radio button as its group's
    // selection).
    if (dynamic_cast<toolcheck*>(c))
        return a->area.TOOLFLDsetControlChecked(command, value != 0);
    // The screen is told only when the value was really changed. The result is true either way: it
    // says that the control was found, not that it changed.
    if (TOOLsetControlValue(*c, value))
        TOOLSCREENchanged();
    return true;
}
