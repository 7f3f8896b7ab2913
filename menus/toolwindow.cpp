// The toolbar window and its controls: see toolwindow.h.
//
// Layout: a toolbar with a grip that is docked (not floating) starts its controls 12 pixels in
// (10 down when vertical) to leave room for the grip; without one they start at 3. Horizontal
// layouts wrap when the controls reach the rectangle's width (only floating toolbars are given a
// width shorter than their length); vertical layouts never wrap.
#include "menus/toolwindow.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "core/command.h"
#include "core/queue.h"
#include "core/queuekinds.h"
#include "core/texts.h"
#include "exec/tasks.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "menus/menu.h"
#include "menus/menuinst.h"
#include "menus/popup.h"
#include "menus/services.h"
#include "menus/tooldock.h"
#include "menus/toolscreen.h"
#include "os/window.h"
#include "platform/shell.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int32_t gripStart = 12, gripStartVertical = 10, plainStart = 3;

// Works on a copy: v writes its characters into a local str255 and the returned string owns its
// own bytes, so callers may keep it after the value changes.
std::string textOfValue(fldval& v)
{
    str255 s;
    v.getChar(s);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// The success flag of the conversion is dropped, so callers act on whatever number comes back and
// cannot tell a failed conversion from a real value.
int32_t longOfValue(fldval& v)
{
    bool ok = false;
    return v.getLongConv(ok);
}

void setBoolResult(fldval& result, bool on) { result.setBool(on ? fvbYes : fvbNo, 0); }

void setTextResult(fldval& result, const std::string& text)
{
    result.setCharData(1, text.data(), int32_t(text.size()), 0);
}

std::string loadText(int number)
{
    str255 s;
    RESloadString(number, s);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// An empty text yields one empty part, not an empty vector, so callers that want no lines for no
// text must test for that first. Neighbouring separators yield empty parts too: "a++b" split on
// '+' gives "a", "" and "b".
std::vector<std::string> splitOn(const std::string& s, char c)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(c, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Text that does not start with a number gives 0, and reading stops at the first other character,
// so "12x" gives 12. Callers therefore treat a missing field as 0.
int32_t number(const std::string& s) { return int32_t(std::strtol(s.c_str(), nullptr, 10)); }

int32_t measure(const std::string& text) { return TOOLmeasureText(text); }

// The mask lists the levels that are refused, one bit for each level number. Level 3 with mask 8
// is refused because 1 << 3 is set, while mask 4 lets it through.
bool availableAt(const CLASSREF& cls, int32_t mask)
{
    const auto& level = MNUserviceTable().userLevel;
    int n = level ? level(cls) : 0;
    // This bit refuses the class whatever the mask says, so it is tested before the mask. A
    // missing level service leaves n at 0 and ends in the next test, which allows everything.
    if (n & 0x8000)
        return false;
    if (n == 0)
        return true;
    // Levels above 8 are let through whatever the mask holds; the shift is reached only for 1 to
    // 8.
    return n > 8 || !(mask & (1 << n));
}

}  // namespace

// The installed measuring service takes precedence over the menu module's own measure. Empty text
// is answered here with 0, without asking either one.
int32_t TOOLmeasureText(const std::string& text)
{
    if (text.empty())
        return 0;
    const auto& measure = MNUserviceTable().measure;
    return measure ? measure(text, 0) : MENUmeasureText(text, 0);
}

bool TOOLlabelBelow(const TOOLoptions& o, bool vertical)
{
    if (!o.showLabels)
        return false;
    if (!o.labelsRight)
        return true;
    // Labels asked for at the right still go below in a vertical toolbar, so its buttons need not
    // grow sideways.
    return vertical;
}

// Must agree with TOOLbuttonHeight on where the label goes, which is why both ask TOOLlabelBelow.
// A small button is 24 by 23 without a label below and 48 by 35 with one.
int32_t TOOLbuttonWidth(const TOOLoptions& o, bool vertical)
{
    if (TOOLlabelBelow(o, vertical))
        return o.largeIcons ? 56 : 48;
    return o.largeIcons ? 40 : 24;
}

int32_t TOOLbuttonHeight(const TOOLoptions& o, bool vertical)
{
    if (TOOLlabelBelow(o, vertical))
        return o.largeIcons ? 49 : 35;
    return o.largeIcons ? 37 : 23;
}

// ---- the control base ----

toolobject::toolobject(int k) : kind(k) {}

// A control can be destroyed while it holds the mouse, for instance when a layout replaces it.
// Clearing the toolbar's capture here keeps the next mouse move or release from reaching freed
// memory, so the toolbar must still exist at this point.
toolobject::~toolobject()
{
    tag = 0;
    if (toolbar && toolbar->capturing == this)
        toolbar->capturing = nullptr;
}

// Numbers the basic kinds 0 to 4 and passes other kinds through unchanged. The kind property
// reports this number plus one, so a separator reads as 1 and a plain button as 2.
int toolobject::typeCode() const
{
    switch (kind) {
    case TOOLrtSeparator: return 0;
    case TOOLrtButton: return 1;
    case TOOLrtCheck: return 2;
    case TOOLrtRadio: return 3;
    case TOOLrtMenu: return 4;
    default: return kind;
    }
}

void toolobject::sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height)
{
    // A separator is thin along the direction of the toolbar and as long as a button across it, so
    // the two measures swap when the toolbar is vertical.
    if (kind == TOOLrtSeparator) {
        width = vertical ? TOOLbuttonWidth(o, vertical) : TOOLseparatorWidth;
        height = vertical ? TOOLseparatorWidth : TOOLbuttonHeight(o, vertical);
        return;
    }
    width = TOOLbuttonWidth(o, vertical);
    height = TOOLbuttonHeight(o, vertical);
}

// Derived loads call this first and then add their own fields. Only the description is copied: the
// control belongs to no toolbar until TOOLWINinsertControl sets that.
void toolobject::load(const toolctrldesc& d)
{
    id = d.fullId;
    label = d.text;
    tooltip = d.tooltip;
    enabled = d.active;
    levelMask = d.levelMask;
    help = d.help;
    labelFlags = d.flags;
    noLine = d.noLine;
}

// The right and bottom edges belong to the control. A 24 pixel button at x 3 covers 3 to 26, and
// its neighbour starts at 27, so no point falls on both.
bool toolobject::hitTest(qpoint p) const
{
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

// Returns true only when the state really changed, so a caller can tell whether there is something
// new to show. A control that is not visible is left as it is.
bool toolobject::setHiddenForRoom(bool on)
{
    if (!visible() || hiddenForRoom() == on)
        return false;
    state = uint8_t(on ? state | stateNoRoom : state & ~stateNoRoom);
    return true;
}

// Two levels of permission apply: the toolbar as a whole must accept input, and then the control's
// own mask is tested against the class. Toolbars without an instance have no class to test, so the
// control's mask is not consulted.
bool toolobject::TOOLCTLenabledNow() const
{
    if (!enabled || !toolbar || !toolbar->TOOLWINacceptsInput())
        return false;
    return !toolbar->instance || availableAt(toolbar->cls, levelMask);
}

// Differs from TOOLCTLenabledNow in one case: while the modal service reports true the control
// takes no clicks, yet it is drawn as enabled if everything else would allow it. This keeps the
// look of the toolbar steady during a modal state.
bool toolobject::TOOLCTLdrawnEnabled() const
{
    if (TOOLCTLenabledNow())
        return true;
    const auto& modal = MNUserviceTable().modal;
    if (!enabled || !toolbar || !(modal && modal()) || !(toolbar->flags & TOOLWINenabled) || !toolbar->TOOLWINavailable())
        return false;
    return !toolbar->instance || availableAt(toolbar->cls, levelMask);
}

// The text before the first "~" names the group and is not shown on the control. "Align~Left"
// shows "Left", and a label without "~" is shown whole.
std::string toolobject::shownLabel() const
{
    size_t tilde = label.find('~');
    return tilde == std::string::npos ? label : label.substr(tilde + 1);
}

bool toolobject::TOOLCTLshowsLabel(const TOOLoptions& o, bool vertical) const
{
    if (!o.showLabels)
        return false;
    if (TOOLlabelBelow(o, vertical))
        return true;
    // At the right, a label appears only on controls whose flag bit 1 is set. Labels below ignore
    // that bit, as the test above has already returned.
    return o.labelsRight && (labelFlags & 1);
}

// The return value tells mouseDown whether to capture the control, which is what makes track and
// release arrive later. Returning false means that no release will follow.
bool toolobject::press(qpoint p, bool doubleClick)
{
    if (kind == TOOLrtSeparator || !visible() || (doubleClick && noDoubleClick))
        return false;
    pressed = hitTest(p);
    state = uint8_t(doubleClick ? state | stateDoubleClick : state & ~stateDoubleClick);
    return true;
}

// Sliding off the control lifts it and sliding back presses it again, while the capture stays in
// place until the mouse button goes up.
void toolobject::track(qpoint p) { pressed = hitTest(p); }

void toolobject::release(qpoint p)
{
    bool inside = hitTest(p);
    // The pressed state is cleared before the action runs, because the click may close the toolbar
    // and destroy this control. Nothing may touch the object after TOOLCTLexecute.
    pressed = false;
    if (inside)
        TOOLCTLexecute(this);
}

void toolobject::TOOLCTLexecute(toolobject*) {}

void toolobject::chooseFromMenu(int) { TOOLCTLexecute(this); }

// The return value says whether the property and operation were handled, and the answer itself is
// in result. Derived controls try their own properties first and pass the rest down to here, so
// false from this method means nobody knows the request.
bool toolobject::attribute(int id, int operation, fldval* value, fldval& result)
{
    constexpr int get = 0, assign = 9, canAssign = 10;
    switch (id) {
    case TOOLpropKind:
        if (operation != get)
            return false;
        result.setConstOrLong(TOOLconstFirstKind, TOOLconstLastKind, typeCode() + 1);
        return true;
    case TOOLpropActive:
        if (operation == canAssign)
            return setBoolResult(result, true), true;
        if (operation == get)
            return setBoolResult(result, enabled), true;
        if (operation == assign && value) {
            // An assignment changes the stored flag but asks for no redraw, so showing the change
            // is left to the caller.
            enabled = longOfValue(*value) != 0;
            return setBoolResult(result, true), true;
        }
        return false;
    case TOOLpropFlags:
        if (operation == canAssign)
            return setBoolResult(result, true), true;
        if (operation == get)
            return result.setLong(labelFlags), true;
        if (operation == assign && value) {
            labelFlags = longOfValue(*value);
            return setBoolResult(result, true), true;
        }
        return false;
    case TOOLpropLevels:
        if (operation == canAssign)
            return setBoolResult(result, true), true;
        if (operation == get)
            return setTextResult(result, toolfmt::levelText(levelMask)), true;
        if (operation == assign && value) {
            levelMask = toolfmt::levelMaskOf(textOfValue(*value), levelMask);
            return setBoolResult(result, true), true;
        }
        return false;
    case TOOLpropNoLine:
        // The property can be read on every control but assigned only on separators. For other
        // kinds the request still counts as handled, with a result of false.
        if (operation == canAssign)
            return setBoolResult(result, kind == TOOLrtSeparator), true;
        if (operation == get)
            return setBoolResult(result, noLine), true;
        if (operation == assign && value) {
            if (kind != TOOLrtSeparator)
                return setBoolResult(result, false), true;
            noLine = longOfValue(*value) != 0;
            return setBoolResult(result, true), true;
        }
        return false;
    default: return false;
    }
}

// ---- buttons ----

void toolbutton::sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height)
{
    width = TOOLbuttonWidth(o, vertical);
    height = TOOLbuttonHeight(o, vertical);
    if (textOnly) {
        // The text is this button's face, so the width follows it even when labels are switched
        // off or the toolbar is vertical. The button's normal width remains the minimum.
        width = std::max(width, measure(shownLabel()) + TOOLtextButtonMargin);
        return;
    }
    // A vertical toolbar keeps its standard column width, so a long label does not widen it.
    if (vertical || !TOOLCTLshowsLabel(o, vertical))
        return;
    // With small icons and a label measuring 40, the text needs 50 pixels. Below the icon the
    // button becomes 50 wide, the larger of 48 and 50; at the right of it the button becomes 24 +
    // 50 = 74.
    int32_t text = measure(shownLabel()) + 10;
    if (TOOLlabelBelow(o, vertical))
        width = std::max(width, text);
    else
        width += text;
}

void toolbutton::load(const toolctrldesc& d)
{
    toolobject::load(d);
    icon = d.icon;
}

// The clicked control is the one reported to the toolbar; null stands for this button itself.
// Nothing follows the call, since the click may end the toolbar's life.
void toolbutton::TOOLCTLexecute(toolobject* clicked)
{
    if (toolbar)
        toolbar->TOOLCTLsendClickEvent(clicked ? *clicked : *this);
}

bool toolbutton::attribute(int id, int operation, fldval* value, fldval& result)
{
    constexpr int get = 0, assign = 9, canAssign = 10;
    if (id == TOOLpropIcon || id == TOOLpropText) {
        if (operation == canAssign)
            return setBoolResult(result, true), true;
        if (operation == get) {
            if (id == TOOLpropIcon)
                result.setLong(icon);
            else
                setTextResult(result, label);
            return true;
        }
        if (operation == assign && value) {
            if (id == TOOLpropIcon) {
                icon = longOfValue(*value);
            } else {
                label = textOfValue(*value);
                // The limit of 80 counts bytes, and longer text is cut without an error. It
                // applies to assignment here, not to labels that come from load.
                if (label.size() > 80)
                    label.resize(80);
            }
            return setBoolResult(result, true), true;
        }
        return false;
    }
    return toolobject::attribute(id, operation, value, result);
}

void toolcheck::load(const toolctrldesc& d)
{
    toolbutton::load(d);
    checked = d.checked;
}

// The new state is set before the click is sent, so the code that answers the click already reads
// the changed value. Releasing outside the button leaves the check as it was.
void toolcheck::release(qpoint p)
{
    bool inside = hitTest(p);
    pressed = false;
    if (!inside)
        return;
    setChecked(!checked);
    TOOLCTLexecute(this);
}

void toolcheck::setChecked(bool on) { checked = on; }

void toolcheck::chooseFromMenu(int)
{
    setChecked(!checked);
    TOOLCTLexecute(this);
}

// Uses the same operation codes as toolobject::attribute: 0 reads, 9 assigns and 10 asks whether
// assigning is possible. Assigning changes the state without sending a click.
bool toolcheck::attribute(int id, int operation, fldval* value, fldval& result)
{
    if (id == TOOLpropChecked) {
        if (operation == 10)
            return setBoolResult(result, true), true;
        if (operation == 0)
            return setBoolResult(result, checked), true;
        if (operation == 9 && value) {
            setChecked(longOfValue(*value) != 0);
            return setBoolResult(result, true), true;
        }
        return false;
    }
    return toolbutton::attribute(id, operation, value, result);
}

void toolradio::setChecked(bool on)
{
    // A selected radio button stays selected when set to false: one of a group is always on.
    if (!on && group && group->selected == this)
        return;
    // Within a group the change goes through select, which also switches off the previous member.
    // Writing the flag here would leave two members on.
    if (on && group) {
        group->select(this);
        return;
    }
    checked = on;
}

// Does nothing on purpose of the group logic: a radio button's click is sent by toolgroup::release
// or by chooseFromMenu, after the selection has moved. Sending one here as well would report the
// same choice twice.
void toolradio::TOOLCTLexecute(toolobject*) {}

void toolradio::chooseFromMenu(int)
{
    // Choosing the member that is already on sends no click, the same as pressing it with the
    // mouse.
    if (!group || group->selected == this)
        return;
    group->select(this);
    if (toolbar)
        toolbar->TOOLCTLsendClickEvent(*this);
}

// ---- groups ----

void toolgroup::sizeFor(const TOOLoptions& o, bool v, int32_t& width, int32_t& height)
{
    width = height = 0;
    // Members stand in one line. Their sizes add up along the toolbar, and the largest one counts
    // across it, so three buttons of 24 by 23 make a horizontal group of 72 by 23.
    for (auto& m : members) {
        int32_t w = 0, h = 0;
        m->sizeFor(o, v, w, h);
        if (v) {
            width = std::max(width, w);
            height += h;
        } else {
            width += w;
            height = std::max(height, h);
        }
    }
    // setRect is not told the direction and reads it from here, so a group must be sized before it
    // is placed.
    vertical = v;
}

void toolgroup::setRect(const qrect& r)
{
    rect = r;
    int32_t x = r.left, y = r.top;
    for (auto& m : members) {
        // The size is taken back out of the member's own rectangle, which TOOLWINlayoutControls
        // fills in beforehand. With two 24 pixel members and a group at x 12, the first covers 12
        // to 35 and the second 36 to 59.
        int32_t w = m->rect.right - m->rect.left + 1, h = m->rect.bottom - m->rect.top + 1;
        if (toolbar && toolbar->field) {
            // The members keep the sizes they were given when the group was sized.
        }
        m->setRect(qrect{x, y, x + w - 1, y + h - 1});
        if (vertical)
            y += h;
        else
            x += w;
    }
}

toolradio* toolgroup::memberAt(qpoint p) const
{
    for (auto& m : members)
        if (m->visible() && m->hitTest(p))
            return m.get();
    return nullptr;
}

// mouseDown does not test whether a group is enabled, so the test for the member under the mouse
// has to be here. The selected member refuses the press, which is why clicking it again changes
// nothing and sends no click.
bool toolgroup::press(qpoint p, bool doubleClick)
{
    toolradio* m = memberAt(p);
    if (!m || m == selected || !m->TOOLCTLenabledNow())
        return false;
    // The toolbar captures the group, not the member, so the group remembers which member the
    // following track and release calls are meant for.
    tracking = m;
    return m->press(p, doubleClick);
}

void toolgroup::track(qpoint p)
{
    if (tracking)
        tracking->track(p);
}

void toolgroup::release(qpoint p)
{
    toolradio* m = tracking;
    tracking = nullptr;
    if (!m)
        return;
    // The mouse must go up over the same member it went down on; ending on a neighbour selects
    // neither. The selection moves before the click is sent, so the receiver sees the new state.
    bool inside = m->hitTest(p);
    m->pressed = false;
    if (!inside)
        return;
    select(m);
    if (toolbar)
        toolbar->TOOLCTLsendClickEvent(*m);
}

// Lines count from 1 in member order, and a line outside the group is ignored. The member itself
// then does the selecting and sends the click.
void toolgroup::chooseFromMenu(int line)
{
    if (line >= 1 && line <= int(members.size()))
        members[size_t(line - 1)]->chooseFromMenu(0);
}

// Keeps at most one member checked. The flags are written directly because toolradio::setChecked
// refuses to switch off the selected member and calls back into this method to switch one on. Null
// clears the selection, and no click is sent from here.
void toolgroup::select(toolradio* member)
{
    if (selected == member)
        return;
    if (selected)
        selected->checked = false;
    selected = member;
    if (member)
        member->checked = true;
}

// ---- menu, list and palette buttons ----

void toolmenubutton::sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height)
{
    toolbutton::sizeFor(o, vertical, width, height);
    // The minimum is 7 pixels more than the plain 24 or 40. It has no effect with the label below,
    // where the button is already 48 or 56 wide.
    if (!vertical)
        width = std::max(width, o.largeIcons ? 47 : 31);
}

void toolmenubutton::load(const toolctrldesc& d)
{
    toolbutton::load(d);
    menuCalculation = d.calculation;
}

// The menu opens on the press itself, not on the release. Returning false keeps mouseDown from
// capturing a button that has nothing left to track.
bool toolmenubutton::press(qpoint p, bool)
{
    if (!visible() || !hitTest(p) || !toolbar)
        return false;
    chooseFromMenu(0);
    return false;
}

void toolmenubutton::chooseFromMenu(int)
{
    if (!toolbar)
        return;
    const auto& open = MNUserviceTable().openToolbarMenu;
    std::string name;
    // A builtin menu is named by its command number after a star, so command 45 gives "*45".
    // Otherwise the name is calculated in the toolbar's instance. If the format reports an error
    // the name stays empty and no menu opens.
    if (builtinMenu && command)
        name = "*" + std::to_string(command);
    else if (!menuCalculation.empty() && toolbar->instance) {
        int error = 0;
        toolfmt format(*toolbar->instance, &error);
        if (!error)
            name = format.evaluate(menuCalculation);
    }
    // At the button's side towards the frame's other windows, on the screen.
    MENUplace at;
    if (name.empty() || !open || !TOOLSCREENpopupPlace(*toolbar, rect, at))
        return;
    pressed = true;
    open(name, toolbar->instance ? toolbar->instance->task : nullptr, at);
    pressed = false;
}

bool toolmenubutton::attribute(int id, int operation, fldval* value, fldval& result)
{
    if (id == TOOLpropMenuName && operation == 10)
        return setBoolResult(result, true), true;
    return toolbutton::attribute(id, operation, value, result);
}

void toollistbutton::sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height)
{
    toolbutton::sizeFor(o, vertical, width, height);
    // Applies the same minimum as a menu button; vertical toolbars keep their column width.
    if (!vertical)
        width = std::max(width, o.largeIcons ? 47 : 31);
}

void toollistbutton::load(const toolctrldesc& d)
{
    toolbutton::load(d);
    lineCalculation = d.calculation;
    listRef = d.dataRef;
    storedWidth = d.width;
    lines.clear();
    // Without this test an empty content would become one blank line, and press would open a menu
    // for it instead of refusing.
    if (!d.content.empty())
        lines = splitOn(d.content, '+');
}

// Cuts the list from the end, so line numbers in the menu still match the positions in lines that
// choose expects.
std::vector<std::string> toollistbutton::menuLines()
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (int(out.size()) >= TOOLmaxListMenuLines)
            break;
        out.push_back(line);
    }
    return out;
}

// The whole choice happens during the press, so it returns false and nothing is captured. An empty
// list opens nothing.
bool toollistbutton::press(qpoint p, bool)
{
    if (!visible() || !hitTest(p) || lines.empty())
        return false;
    pressed = true;
    const auto& popup = MNUserviceTable().popupLines;
    int chosen = 0;
    MENUplace at;
    if (popup) {
        chosen = popup(menuLines(), current, qpoint{rect.left, rect.bottom + 1});
    } else if (toolbar && TOOLSCREENpopupPlace(*toolbar, rect, at)) {
        qmenuref ref;
        MENUcreateFresh(ref, TOOLlistMenuId);
        // Commands start at 1, so the command that comes back from the menu is the line number
        // itself. The third line returns 3, and values of 0 or less are treated below as no
        // choice.
        TOOLCTLlistMenu(*this, ref, 1);
        chosen = int(MENUtrackCommandAt(ref, at));
    }
    pressed = false;
    if (chosen > 0)
        choose(chosen);
    return false;
}

void toollistbutton::choose(int line)
{
    if (line < 1 || line > int(lines.size()))
        return;
    // The line is remembered before the click is sent, so the receiver can read the new choice and
    // the next menu marks it.
    current = line;
    TOOLCTLexecute(this);
}

bool toollistbutton::attribute(int id, int operation, fldval* value, fldval& result)
{
    if (id == TOOLpropListCalc && operation == 10)
        return setBoolResult(result, true), true;
    return toolbutton::attribute(id, operation, value, result);
}

void toolpalettebutton::sizeFor(const TOOLoptions& o, bool vertical, int32_t& width, int32_t& height)
{
    toolbutton::sizeFor(o, vertical, width, height);
    if (!vertical)
        width = std::max(width, o.largeIcons ? 53 : 37);
}

void toolpalettebutton::load(const toolctrldesc& d)
{
    toolbutton::load(d);
    // Only a description without an icon gets the standard one for its kind; an icon set in the
    // class is kept.
    if (!icon)
        icon = kind == TOOLrtColour ? TOOLiconColour : kind == TOOLrtLine ? TOOLiconLine : TOOLiconPattern;
    if (kind == TOOLrtLine)
        value = 1;
}

bool toolpalettebutton::press(qpoint p, bool)
{
    if (visible() && hitTest(p))
        chooseFromMenu(0);
    return false;
}

void toolpalettebutton::chooseFromMenu(int)
{
    const auto& open = MNUserviceTable().openPalette;
    if (!visible() || !toolbar || !open)
        return;
    // Below the button's bottom-left corner, in the frame's client area where the palettes open.
    const qpoint at = TOOLSCREENframePoint(*toolbar, qpoint{rect.left, rect.bottom + 1});
    // The callback holds copies of these values and not the button, because it may run after the
    // button is gone. It looks the button up again by id and compares the kind, so that a
    // different control with that id does not receive the palette value.
    toolwindow* bar = toolbar;
    const int32_t controlId = id;
    const int controlKind = kind;
    pressed = true;
    open(kind, at, value, toolbar->cls.library, [bar, controlId, controlKind](int32_t chosen) {
        // The toolbar or the button may have gone while the palette was open.
        if (!TOOLisLiveWindow(bar))
            return;
        auto* self = dynamic_cast<toolpalettebutton*>(bar->findControl(controlId, true));
        if (self && self->kind == controlKind)
            self->choose(chosen);
    });
    if (TOOLisLiveWindow(bar))
        pressed = false;
}

// The value is stored before the click goes out, so the code that handles the click can read it
// through the palette property.
void toolpalettebutton::choose(int32_t chosen)
{
    pressed = false;
    value = chosen;
    TOOLCTLexecute(this);
}

bool toolpalettebutton::attribute(int id, int operation, fldval* v, fldval& result)
{
    constexpr int paletteValue = 500;
    if (id == paletteValue) {
        if (operation == 10)
            return setBoolResult(result, true), true;
        if (operation == 0)
            return result.setLong(value), true;
        if (operation == 9 && v) {
            value = longOfValue(*v);
            return setBoolResult(result, true), true;
        }
        return false;
    }
    return toolbutton::attribute(id, operation, v, result);
}

// ---- containers ----

int toolcontainer::typeCode() const
{
    switch (fieldKind) {
    case TOOLkindDropList: return 6;
    case TOOLkindComboBox: return 7;
    case TOOLkindFontList: return 8;
    case TOOLkindFontSize: return 9;
    default: return 8;
    }
}

void toolcontainer::sizeFor(const TOOLoptions& o, bool vertical, int32_t& w, int32_t& h)
{
    // The width is the container's own and does not depend on labels or icon size; only the height
    // follows the buttons.
    w = width;
    h = TOOLbuttonHeight(o, vertical);
}

void toolcontainer::load(const toolctrldesc& d)
{
    toolobject::load(d);
    icon = d.icon;
    // A width of zero or less in the description means that none was given. Positive widths are
    // taken as they are here, while later changes through setWidth are clamped.
    width = d.width > 0 ? d.width : int16_t(TOOLdefaultFieldWidth);
    content = d.content;
    listCalculation = d.calculation;
    dataRef = d.dataRef;
    secondRef = d.secondRef;
    listLines = d.listLines;
}

std::vector<std::string> toolcontainer::menuLines() const
{
    // Empty content gives no lines at all, since splitOn on its own would return one blank line.
    std::vector<std::string> out = content.empty() ? std::vector<std::string>{} : splitOn(content, '+');
    if (int(out.size()) > TOOLmaxListMenuLines)
        out.resize(size_t(TOOLmaxListMenuLines));
    return out;
}

void toolcontainer::chooseFromMenu(int line)
{
    const std::vector<std::string> all = menuLines();
    if (line < 1 || line > int(all.size()))
        return;
    // The chosen text itself is kept, not its line number, and it is stored before the click is
    // sent so that the receiver reads the new value.
    value = all[size_t(line - 1)];
    if (toolbar)
        toolbar->TOOLCTLsendClickEvent(*this);
}

void toolcontainer::setWidth(int32_t w) { width = int16_t(std::clamp(w, TOOLminContainerWidth, TOOLmaxContainerWidth)); }

bool toolcontainer::attribute(int id, int operation, fldval* v, fldval& result)
{
    if (id == TOOLpropWidth) {
        if (operation == 10)
            return setBoolResult(result, true), true;
        if (operation == 0)
            return result.setLong(width), true;
        if (operation == 9 && v) {
            setWidth(longOfValue(*v));
            // A new width shifts the controls that follow, so the toolbar has to be fitted again
            // before the change shows correctly.
            if (toolbar)
                toolbar->TOOLWINrefit();
            return setBoolResult(result, true), true;
        }
        return false;
    }
    // Reads and writes the current text in value, not the list of lines in content. The two font
    // kinds skip this block and go to the base method.
    if (id == TOOLpropContent && fieldKind != TOOLkindFontList && fieldKind != TOOLkindFontSize) {
        if (operation == 10)
            return setBoolResult(result, true), true;
        if (operation == 0)
            return setTextResult(result, value), true;
        if (operation == 9 && v) {
            value = textOfValue(*v);
            return setBoolResult(result, true), true;
        }
        return false;
    }
    return toolobject::attribute(id, operation, v, result);
}

// Line i of the list gets command firstCommand + i, counting i from 0, and the number of lines is
// returned so a caller can reserve the range. Other kinds of control add nothing and return 0.
int TOOLCTLlistMenu(toolobject& control, qmenuref menu, int32_t firstCommand)
{
    std::vector<std::string> lines;
    int current = 0;
    if (auto* list = dynamic_cast<toollistbutton*>(&control)) {
        lines = list->menuLines();
        current = list->current;
    } else if (auto* box = dynamic_cast<toolcontainer*>(&control)) {
        lines = box->menuLines();
        // A container remembers text and not a position, so the marked line is the first one equal
        // to its value. If none matches, no line is marked.
        for (size_t i = 0; i < lines.size() && !current; ++i)
            if (lines[i] == box->value)
                current = int(i) + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i)
        MENUappendLine(menu, firstCommand + int32_t(i), lines[i], {}, true, int(i) + 1 == current);
    return int(lines.size());
}

// ---- the toolbar window ----

namespace {

// The set holds addresses and is used for lookup, so asking about a toolbar that has been deleted
// reads none of its memory. Being local to the function, it exists before the first toolbar is
// entered.
std::set<const toolwindow*>& liveWindows()
{
    static std::set<const toolwindow*> windows;
    return windows;
}

}  // namespace

bool TOOLisLiveWindow(const toolwindow* toolbar) { return toolbar && liveWindows().count(toolbar) != 0; }

toolwindow::toolwindow() { liveWindows().insert(this); }

toolwindow::~toolwindow()
{
    // The toolbar leaves the set before its controls are destroyed, so code that asks during the
    // teardown already gets the answer that it is gone.
    liveWindows().erase(this);
    clearControls();
}

void toolwindow::clearControls()
{
    // The capture goes first, so no pointer to a control outlives the list that owns it.
    capturing = nullptr;
    controls.clear();
}

namespace {

std::unique_ptr<toolobject> controlOfKind(int storedKind)
{
    switch (storedKind) {
    case TOOLkindSeparator: return std::make_unique<toolobject>(TOOLrtSeparator);
    case TOOLkindButton: return std::make_unique<toolbutton>();
    case TOOLkindCheck: return std::make_unique<toolcheck>();
    case TOOLkindRadio: return std::make_unique<toolradio>();
    case TOOLkindMenu: return std::make_unique<toolmenubutton>();
    case TOOLkindList: return std::make_unique<toollistbutton>();
    case TOOLkindDropList:
    case TOOLkindComboBox:
    case TOOLkindFontList:
    case TOOLkindFontSize: return std::make_unique<toolcontainer>(storedKind);
    case TOOLkindColour: return std::make_unique<toolpalettebutton>(TOOLrtColour);
    case TOOLkindLine: return std::make_unique<toolpalettebutton>(TOOLrtLine);
    case TOOLkindPattern: return std::make_unique<toolpalettebutton>(TOOLrtPattern);
    default: return nullptr;
    }
}

}  // namespace

// Replaces the present controls with those of the class, reading lines from 1 until the format has
// none left. Inserting behind the last control also builds the groups, as radio buttons that
// follow one another join the same one. The result counts the controls built, without the lines
// passed over.
int toolwindow::buildFromClass(toolfmt& format)
{
    clearControls();
    int built = 0;
    for (int line = 1;; ++line) {
        std::unique_ptr<toolctrldesc> d = format.buildControlDesc(line, false);
        if (!d)
            break;
        std::unique_ptr<toolobject> c = controlOfKind(d->kind);
        if (!c)
            continue;  // a kind the toolbar cannot build: the rest is built
        c->load(*d);
        TOOLWINinsertControl(std::move(c), int(allControls().size()) + 1);
        ++built;
    }
    // Only these three bits are replaced; others, such as the hidden state, survive a rebuild.
    flags = uint8_t((flags & ~(TOOLWINgrip | TOOLWINresizable | TOOLWINenabled)) | (format.movable() ? TOOLWINgrip : 0) |
                    (format.resizable() ? TOOLWINresizable : 0) | (format.active() ? TOOLWINenabled : 0));
    // A toolbar inside a window field can be neither moved nor resized, so both bits are dropped
    // whatever the class asks for. This has to come after they were set above.
    if (inWindowField)
        flags &= uint8_t(~(TOOLWINgrip | TOOLWINresizable));
    levelMask = format.levelMask();
    title = format.evaluate(format.title());
    return built;
}

// The form is a name, one letter in brackets, then fields divided by commas.
// "Bold[T]Bold!w,120,*45,Help" makes a check button with label "Bold", label flags 1, icon 120,
// builtin command 45 and help "Help", and the name becomes its tooltip text. A malformed text or
// an unknown letter gives null.
std::unique_ptr<toolobject> toolwindow::controlFromText(const std::string& text)
{
    size_t open = text.find('['), close = text.find(']');
    if (open == std::string::npos || close == std::string::npos || close != open + 2)
        return nullptr;
    std::string name = text.substr(0, open);
    char code = text[open + 1];
    std::vector<std::string> f = splitOn(text.substr(close + 1), ',');
    // Trailing fields may be left out. Padding to five lets f[0] to f[4] be read below without a
    // test, with missing ones empty or 0.
    f.resize(std::max<size_t>(f.size(), 5));
    // A leading star marks a builtin command and is not part of the number: "*45" gives 45 with
    // builtin true, "45" gives 45 with builtin false.
    auto commandOf = [](const std::string& s, bool& builtin) {
        builtin = !s.empty() && s[0] == '*';
        return int16_t(number(builtin ? s.substr(1) : s));
    };
    auto buttonFields = [&](toolbutton& b) {
        std::string label = f[0];
        // Without "!" the flags are 10, the same as the letters m and c. With it they start from
        // 0, and the letters after it are added up: "Save!wu" leaves the label "Save" and the
        // flags 1 + 4 = 5.
        int32_t labelFlags = 10;
        if (size_t bang = label.find('!'); bang != std::string::npos) {
            labelFlags = 0;
            for (char c : label.substr(bang + 1))
                switch (c | 0x20) {
                case 'a': labelFlags |= 0xF; break;
                case 'w': labelFlags |= 1; break;
                case 'm': labelFlags |= 2; break;
                case 'u': labelFlags |= 4; break;
                case 'c': labelFlags |= 8; break;
                default: break;
                }
            label.resize(bang);
        }
        b.label = label;
        b.labelFlags = labelFlags;
        // Only the number before a "%" is used, so "120%3" gives icon 120.
        b.icon = number(splitOn(f[1], '%')[0]);
        b.command = commandOf(f[2], b.builtinMenu);
        b.help = f[3];
    };
    std::unique_ptr<toolobject> made;
    switch (code) {
    case 'S': made = std::make_unique<toolobject>(TOOLrtSeparator); break;
    case 'P': made = std::make_unique<toolbutton>(); break;
    case 'T': made = std::make_unique<toolcheck>(); break;
    case 'R': made = std::make_unique<toolradio>(); break;
    case 'M': made = std::make_unique<toolmenubutton>(); break;
    case 'c': made = std::make_unique<toolpalettebutton>(TOOLrtColour); break;
    case 'l': made = std::make_unique<toolpalettebutton>(TOOLrtLine); break;
    case 'p': made = std::make_unique<toolpalettebutton>(TOOLrtPattern); break;
    case 'L': {
        auto l = std::make_unique<toollistbutton>();
        // For lists and containers the first field is not a label but the number of another text,
        // which holds the lines joined by "+".
        l->lines = splitOn(loadText(number(f[0])), '+');
        l->icon = number(splitOn(f[1], '%')[0]);
        l->command = commandOf(f[2], l->builtinMenu);
        l->help = f[3];
        l->storedWidth = int16_t(number(f[4]) ? number(f[4]) : TOOLdefaultFieldWidth);
        made = std::move(l);
        break;
    }
    case 'C':
    case 'f':
    case 's':
    case 'D': {
        int kind = code == 'D' ? TOOLkindDropList : code == 'C' ? TOOLkindComboBox : code == 'f' ? TOOLkindFontList
                                                                                                 : TOOLkindFontSize;
        auto c = std::make_unique<toolcontainer>(kind);
        c->content = loadText(number(f[0]));
        c->icon = number(splitOn(f[1], '%')[0]);
        bool builtin = false;
        c->command = commandOf(f[2], builtin);
        c->help = f[3];
        c->width = int16_t(number(f[4]) ? number(f[4]) : TOOLdefaultFieldWidth);
        made = std::move(c);
        break;
    }
    default: return nullptr;
    }
    // A list button is a toolbutton too, but its fields were read above with another meaning for
    // the first one. Letting it through would turn the number of its lines text into its label.
    if (auto* b = dynamic_cast<toolbutton*>(made.get()); b && code != 'L') {
        buttonFields(*b);
        b->textOnly = (code == 'P' || code == 'T' || code == 'R') && b->icon <= 0 && !b->label.empty();
    }
    made->tooltipText = name;
    return made;
}

// Text b is the title and the controls follow from b + 1 up to the first empty text, so the
// numbers must run without a gap.
int toolwindow::buildFromTexts(int b)
{
    clearControls();
    builtin = int16_t(b);
    title = loadText(b);
    int built = 0;
    for (int n = b + 1;; ++n) {
        std::string text = loadText(n);
        if (text.empty())
            break;
        std::unique_ptr<toolobject> c = controlFromText(text);
        if (!c)
            continue;  // "Unknown toolgroup object": the rest is built
        // The id is the distance from the title text, so with b at 2000 the control of text 2003
        // gets id 3. A text that builds nothing still uses up its number, which keeps the later
        // ids in step with their texts.
        c->id = n - b;
        TOOLWINinsertControl(std::move(c), int(allControls().size()) + 1);
        ++built;
    }
    flags |= TOOLWINgrip | TOOLWINresizable;
    return built;
}

// Takes ownership. Positions count from 1 and treat group members singly, the way allControls
// lists them; a position past the end appends. The layout is not redone here, so callers that
// change a visible toolbar must refit it.
void toolwindow::TOOLWINinsertControl(std::unique_ptr<toolobject> control, int position)
{
    control->toolbar = this;
    // Find the top-level index and the member index that the position falls on.
    size_t index = controls.size();
    size_t member = 0;
    int counted = 0;
    for (size_t i = 0; i < controls.size(); ++i) {
        auto* g = dynamic_cast<toolgroup*>(controls[i].get());
        int n = g ? int(g->members.size()) : 1;
        // With a button, a group of three and another button, position 4 gives index 1 and member
        // 4 - 1 - 1 = 2, the third member of the group.
        if (position <= counted + n) {
            index = i;
            member = size_t(position - counted - 1);
            break;
        }
        counted += n;
    }
    auto* radio = dynamic_cast<toolradio*>(control.get());
    auto groupAt = [&](size_t i) -> toolgroup* {
        return i < controls.size() ? dynamic_cast<toolgroup*>(controls[i].get()) : nullptr;
    };
    if (radio) {
        toolgroup* g = nullptr;
        size_t at = 0;
        if (index < controls.size() && (g = groupAt(index))) {
            at = member;  // inside or at the front of a group
        } else if (index > 0 && (g = groupAt(index - 1))) {
            at = g->members.size();  // right after a group
        }
        // No group touches the position, so the radio button starts one of its own, even if it
        // remains the only member. The new group takes the radio button's id.
        if (!g) {
            auto made = std::make_unique<toolgroup>();
            made->toolbar = this;
            made->id = control->id;
            controls.insert(controls.begin() + long(index), std::move(made));
            g = groupAt(index);
            at = 0;
        }
        radio->group = g;
        // A group without a label takes its first member's, up to "~".
        if (g->label.empty() && at == 0)
            if (size_t tilde = radio->label.find('~'); tilde != std::string::npos)
                g->label = radio->label.substr(0, tilde);
        // The flag is taken off before the member joins and given back through select, so that the
        // group never holds two checked members. The first member of a new group is selected even
        // if it was not checked.
        bool checked = radio->checked;
        radio->checked = false;
        g->members.insert(g->members.begin() + long(at), std::unique_ptr<toolradio>(static_cast<toolradio*>(control.release())));
        if (checked || !g->selected)
            g->select(radio);
        return;
    }
    // Another kind between members of a group splits it: the members after it form a new group.
    if (toolgroup* g = groupAt(index); g && member > 0) {
        auto rest = std::make_unique<toolgroup>();
        rest->toolbar = this;
        rest->id = g->id;
        // Splitting a group of four at member 2 leaves the first two in place and moves the last
        // two to the new group. The selection goes along with its member, and the back pointers
        // must follow or the moved buttons would act on the old group.
        for (size_t m = member; m < g->members.size(); ++m) {
            g->members[m]->group = rest.get();
            if (g->selected == g->members[m].get()) {
                g->selected = nullptr;
                rest->selected = g->members[m].get();
            }
            rest->members.push_back(std::move(g->members[m]));
        }
        // Moving the pointers out left empty entries at the end, and later loops use the members
        // without a null test.
        g->members.resize(member);
        // The selected member can be in only one half. The other half selects its first member, so
        // that one of a group stays on.
        if (!g->selected && !g->members.empty())
            g->select(g->members.front().get());
        if (!rest->selected && !rest->members.empty())
            rest->select(rest->members.front().get());
        controls.insert(controls.begin() + long(index) + 1, std::move(rest));
        // The new control belongs between the two halves: after the shortened group and before the
        // one just inserted.
        ++index;
    }
    controls.insert(controls.begin() + long(index), std::move(control));
}

// Hands the control over to the caller without destroying it, or returns null if it is not in this
// toolbar. Its toolbar pointer is left set, and the remaining controls are not laid out again.
std::unique_ptr<toolobject> toolwindow::takeControl(toolobject* gone)
{
    std::unique_ptr<toolobject> taken;
    if (!gone)
        return taken;
    if (capturing == gone)
        capturing = nullptr;
    for (auto c = controls.begin(); c != controls.end(); ++c) {
        if (c->get() == gone) {
            taken = std::move(*c);
            controls.erase(c);
            break;
        }
        auto* g = dynamic_cast<toolgroup*>(c->get());
        if (!g)
            continue;
        auto m = std::find_if(g->members.begin(), g->members.end(), [&](const auto& r) { return r.get() == gone; });
        if (m == g->members.end())
            continue;
        const bool wasSelected = g->selected == gone;
        if (wasSelected)
            g->selected = nullptr;
        // The member is released into the result first, so erasing its entry afterwards deletes
        // nothing.
        taken.reset(m->release());
        g->members.erase(m);
        // An empty group is not kept. One that lost its selected member selects the first of those
        // left, so the group still has one on.
        if (g->members.empty()) {
            if (capturing == g)
                capturing = nullptr;
            controls.erase(c);
        } else if (wasSelected) {
            g->select(g->members.front().get());
        }
        break;
    }
    return taken;
}

bool toolwindow::TOOLWINremoveControl(int32_t id)
{
    // The returned pointer is a temporary of this condition, so the control is already destroyed
    // when the toolbar is refitted.
    if (!takeControl(findControl(id, true)))
        return false;
    TOOLWINrefit();
    return true;
}

// Counts in the same way as TOOLWINinsertControl. A group has no number of its own and answers
// with that of its first member; 0 means the control is in no toolbar.
int toolobject::TOOLCTLposition() const
{
    if (!toolbar)
        return 0;
    int place = 0;
    for (auto& c : toolbar->controls) {
        if (auto* g = dynamic_cast<toolgroup*>(c.get())) {
            if (g == this)
                return place + 1;
            for (auto& m : g->members) {
                ++place;
                if (m.get() == this)
                    return place;
            }
            continue;
        }
        ++place;
        if (c.get() == this)
            return place;
    }
    return 0;
}

// The position is meant for the list without this control, as it is taken out before the limit is
// worked out. Moving the second of five to 5 puts it last, since four are left and 5 is the slot
// behind them.
bool toolobject::TOOLCTLmoveTo(int position)
{
    toolwindow* t = toolbar;
    std::unique_ptr<toolobject> self = t && TOOLCTLposition() ? t->takeControl(this) : nullptr;
    if (!self)
        return false;
    t->TOOLWINinsertControl(std::move(self), std::clamp(position, 1, int(t->allControls().size()) + 1));
    t->TOOLWINrefit();
    return true;
}

// Lists the members in place of their group, so the group objects themselves do not appear. The
// pointers are borrowed and last only until the controls change.
std::vector<toolobject*> toolwindow::allControls()
{
    std::vector<toolobject*> out;
    for (auto& c : controls) {
        if (auto* g = dynamic_cast<toolgroup*>(c.get()))
            for (auto& m : g->members)
                out.push_back(m.get());
        else
            out.push_back(c.get());
    }
    return out;
}

bool toolwindow::canBeVertical() const
{
    for (auto& c : controls)
        if (auto* box = dynamic_cast<toolcontainer*>(c.get()); box && box->fieldKind != TOOLkindDropList)
            return false;
    return true;
}

int32_t toolwindow::TOOLWINhorizontalLength(const TOOLoptions& o, bool outer)
{
    // For a docked toolbar with a grip and two plain 24 pixel buttons the outer length is 4 + 9 +
    // 2 + 48 = 63. Floating, the 9 for the grip falls away.
    int32_t length = (outer ? 4 : 0) + ((flags & TOOLWINgrip) && !isFloating() ? 9 : 0) + 2;
    for (auto& c : controls) {
        int32_t w = 0, h = 0;
        if (auto* l = dynamic_cast<toollistbutton*>(c.get()); l && l->kind == TOOLrtVerticalList)
            w = l->storedWidth;
        else
            c->sizeFor(o, false, w, h);
        length += w;
    }
    return length;
}

// Each member of a group counts as a full button. With a grip and three plain buttons of 23 the
// docked outer length is 4 + 9 + 69 = 82.
int32_t toolwindow::TOOLWINverticalLength(const TOOLoptions& o, bool outer)
{
    int32_t length = (outer ? 4 : 0) + ((flags & TOOLWINgrip) && !isFloating() ? 9 : 0);
    int32_t button = TOOLbuttonHeight(o, true);
    for (auto& c : controls) {
        if (c->kind == TOOLrtSeparator)
            length += TOOLseparatorWidth;
        else if (auto* g = dynamic_cast<toolgroup*>(c.get()))
            length += int32_t(g->members.size()) * button;
        else
            length += button;
    }
    return length;
}

void toolwindow::TOOLWINlayoutControls(int32_t width, int32_t height, const TOOLoptions& o, bool verticalLayout,
                                bool floating, bool force)
{
    // The size is compared with the toolbar's own rectangle, which this method does not set. After
    // a change to the controls at an unchanged size the caller has to pass force, or the old
    // places stay.
    if (!force && width == rect.right - rect.left + 1 && height == rect.bottom - rect.top + 1 && !controls.empty() &&
        controls.front()->rect.right > 0)
        return;
    bool grip = (flags & TOOLWINgrip) && !floating;
    int32_t x = grip && !verticalLayout ? gripStart : plainStart;
    int32_t y = grip && verticalLayout ? gripStartVertical : 1;
    // Containers turn into list buttons in vertical layouts and back in horizontal ones.
    for (auto& c : controls) {
        if (auto* box = dynamic_cast<toolcontainer*>(c.get()); box && verticalLayout && box->fieldKind == TOOLkindDropList) {
            auto l = std::make_unique<toollistbutton>(TOOLrtVerticalList);
            l->toolbar = this;
            l->id = box->id;
            l->tooltip = box->tooltip;
            l->label = box->label;
            l->icon = box->icon;
            l->lineCalculation = box->listCalculation;
            l->listRef = box->dataRef;
            l->storedWidth = box->width;
            l->lines = splitOn(box->content, '+');
            if (box->content.empty())
                l->lines.clear();
            l->command = box->command;
            // The assignment destroys the container, so pointers to it end here; its destructor
            // also gives up the mouse capture. The id and command are carried over, so lookups by
            // either find the new control.
            c = std::move(l);
        } else if (auto* l = dynamic_cast<toollistbutton*>(c.get());
                   l && l->kind == TOOLrtVerticalList && !verticalLayout) {
            auto box = std::make_unique<toolcontainer>(TOOLkindDropList);
            box->toolbar = this;
            box->id = l->id;
            box->tooltip = l->tooltip;
            box->label = l->label;
            box->icon = l->icon;
            box->listCalculation = l->lineCalculation;
            box->dataRef = l->listRef;
            box->width = l->storedWidth;
            std::string content;
            for (const std::string& line : l->lines)
                content += (content.empty() ? "" : "+") + line;
            // Joins the lines with the same "+" that splitOn divides them by, so a list survives
            // the turn to vertical and back.
            box->content = content;
            box->command = l->command;
            c = std::move(box);
        }
    }
    bool placedAgain = false;
    for (size_t i = 0; i < controls.size(); ++i) {
        toolobject& c = *controls[i];
        int32_t w = 0, h = 0;
        if (auto* g = dynamic_cast<toolgroup*>(&c)) {
            for (auto& m : g->members) {
                int32_t mw = 0, mh = 0;
                m->sizeFor(o, verticalLayout, mw, mh);
                // Leaves just a size, at the origin. toolgroup::setRect reads it from there and
                // moves the member to its real place.
                m->rect = qrect{0, 0, mw - 1, mh - 1};
            }
        }
        c.sizeFor(o, verticalLayout, w, h);
        c.setRect(qrect{x, y, x + w - 1, y + h - 1});
        if (verticalLayout) {
            y += h;
            continue;
        }
        x += w;
        // Only the control placed again stays however wide it is, not the ones after it.
        const bool thisPlacedAgain = placedAgain;
        placedAgain = false;
        if (x < width)
            continue;
        // The row ends here.
        bool stays = x <= width || c.kind == TOOLrtSeparator || thisPlacedAgain || !floating;
        // At width 60, three floating buttons of 24 starting at 3 reach 27, 51 and 75. The third
        // passes the edge, so it is placed again at x 1 in the next row. A docked toolbar lets it
        // stay and run over.
        if (!stays) {
            x = 1;
            y += h;
            placedAgain = true;
            // For the first control the unsigned index wraps round, and the loop's own increment
            // brings it back to 0.
            --i;  // placed again at the start of the new row
            continue;
        }
        // Separators after the last control of a row are put at its end, even beyond the width, so
        // that the next row does not begin with one.
        while (i + 1 < controls.size() && controls[i + 1]->kind == TOOLrtSeparator) {
            toolobject& s = *controls[++i];
            s.setRect(qrect{x, y, x + TOOLseparatorWidth - 1, y + h - 1});
            x += TOOLseparatorWidth;
        }
        x = 1;
        y += h;
        placedAgain = false;
    }
}

// Finds single members inside groups, unlike TOOLWINhitTest, which returns the group as a whole
// because the mouse handling captures top-level controls.
toolobject* toolwindow::TOOLWINcontrolAtPoint(qpoint p)
{
    for (toolobject* c : allControls())
        if (c->visible() && !c->hiddenForRoom() && c->hitTest(p))
            return c;
    return nullptr;
}

// The first match in toolbar order wins if several controls share a command. Controls without a
// command hold 0, so 0 is not a useful thing to ask for.
toolobject* toolwindow::TOOLWINcontrolById(int32_t commandId)
{
    for (toolobject* c : allControls())
        if (c->command == commandId)
            return c;
    return nullptr;
}

toolobject* toolwindow::findControl(int32_t id, bool searchGroups)
{
    // With an instance, numbers from 1 to 999 are line numbers of the class and are turned into
    // full ids first. Without one they are compared as they stand, which is what toolbars built
    // from texts need with their small ids.
    if (instance && id > 0 && id < 1000) {
        int error = 0;
        toolfmt format(*instance, &error);
        id = error ? 0 : format.fullIdOfLine(id);
        if (!id)
            return nullptr;
    }
    for (auto& c : controls) {
        // A search through groups looks at the members and passes over the group's own id. That
        // matters because a group shares the id of the radio button it was made for.
        if (auto* g = dynamic_cast<toolgroup*>(c.get()); g && searchGroups) {
            for (auto& m : g->members)
                if (m->id == id)
                    return m.get();
            continue;
        }
        if (c->id == id)
            return c.get();
    }
    return nullptr;
}

bool toolwindow::TOOLWINacceptsInput() const
{
    const auto& modal = MNUserviceTable().modal;
    return (flags & TOOLWINenabled) && TOOLWINavailable() && !(modal && modal());
}

bool toolwindow::TOOLWINavailable() const { return !instance || availableAt(cls, levelMask); }

// Shows the toolbar when its mode mask shares a bit with the given modes: mask 6 shows for modes 2
// and hides for modes 1. The result tells whether the visibility changed, so an unchanged toolbar
// needs no further work.
bool toolwindow::TOOLWINupdateMode(uint16_t modes)
{
    bool hide = (modeMask & modes) == 0;
    // A task-bound toolbar shows only while its task is the current one.
    if (!hide && taskBound && instance)
        hide = instance->task != static_cast<appinst*>(static_cast<void*>(TASKcurrent()));
    bool hidden = (flags & TOOLWINhidden) != 0;
    if (hide == hidden)
        return false;
    TOOLWINsetHidden(hide);
    return true;
}

toolobject* toolwindow::TOOLWINhitTest(qpoint p)
{
    for (auto& top : controls)
        if (top->visible() && !top->hiddenForRoom() && top->hitTest(p))
            return top.get();
    return nullptr;
}

void toolwindow::TOOLWINredrawLists(bool withLists)
{
    // The toolbar is drawn by its field, its containers' lists with it: there is nothing cached to
    // throw away but the layout, which only the whole toolbar's redraw makes again.
    if (!withLists && field)
        field->TOOLFLDrelayout(-1);
    TOOLSCREENchanged();
}

void toolwindow::TOOLWINsetEnabled(bool enabled)
{
    flags = uint8_t(enabled ? flags | TOOLWINenabled : flags & ~TOOLWINenabled);
    TOOLSCREENchanged();
}

void toolwindow::TOOLWINsetHidden(bool hidden)
{
    flags = uint8_t(hidden ? flags | TOOLWINhidden : flags & ~TOOLWINhidden);
    // Cleared even when the hidden state stays the same, which is one reason TOOLWINupdateMode
    // returns early if nothing changes.
    hasPreferred = false;
}

void toolwindow::mouseDown(qpoint p, bool doubleClick)
{
    if (!TOOLWINacceptsInput())
        return;
    toolobject* c = TOOLWINhitTest(p);
    // A group is let through without the test because its members are enabled one by one, and
    // toolgroup::press checks the one that was hit.
    if (!c || (!c->TOOLCTLenabledNow() && c->kind != TOOLrtGroup))
        return;
    // Captures only a control that still waits for the release. Buttons that open something have
    // finished by now and return false, and then the toolbar is not touched again.
    if (c->press(p, doubleClick))
        capturing = c;
}

void toolwindow::mouseMove(qpoint p)
{
    if (capturing && capturing->TOOLCTLisValid())
        capturing->track(p);
}

void toolwindow::mouseUp(qpoint p)
{
    toolobject* c = capturing;
    // The capture is dropped before the release is passed on, since the click it causes may delete
    // both the control and this toolbar. Nothing of the toolbar is used after that call.
    capturing = nullptr;
    if (c && c->TOOLCTLisValid())
        c->release(p);
}

void TOOLWINsendToWindow(fldbasic& toolbarField, int32_t command)
{
    fldbasic* window = FLDgetTopParent(&toolbarField);
    qeventqueue* q = EVTmainQueue();
    // Without a window or a queue, or for the immediate kind of window, the command is delivered
    // now. In the other cases it waits in the queue, so the window receives it after the mouse
    // handling is over.
    if (!window || window->kind == TOOLWINimmediateWindowKind || !q)
        TOOLWINdeliverCommand(toolbarField, command);
    else
        // Through the toolbar field, which hands it to its window when the event runs.
        q->insertAfterPending(new qsendmsgevent(&toolbarField, command, 0, 0));
}

void TOOLWINdeliverCommand(fldbasic& toolbarField, int32_t command)
{
    // The window the toolbar sits in takes the command, not the front window of the application;
    // one that does not take it leaves it the application command it is.
    if (fldbasic* window = FLDgetTopParent(&toolbarField)) {
        // The array lives on the stack and is passed by address, which works because eventProc
        // runs before this block is left. A result other than zero means that the window took the
        // command.
        intptr_t values[3] = {command, 0, 0};
        if (window->eventProc(FLDgetHwnd(window), qsendmsgevent::message, 0, reinterpret_cast<intptr_t>(values), 0))
            return;
    }
    // The installed service comes first, and the queue is used only without one. With neither, the
    // command is dropped.
    const MNUservices& hooks = MNUserviceTable();
    if (hooks.toolbarCommand)
        hooks.toolbarCommand(command);
    else if (qeventqueue* q = EVTmainQueue())
        q->insertAfterPending(new qcmdevent(command));
}

// Decides in order: a command goes to the window the toolbar sits in, otherwise to the
// application, and a control without a command goes to the event method of its class line. A
// control with a command therefore does not reach the method.
void toolwindow::TOOLCTLsendClickEvent(toolobject& control)
{
    const MNUservices& hooks = MNUserviceTable();
    if (control.command && field && field->windowField) {
        TOOLWINsendToWindow(*field->windowField, control.command);
        return;
    }
    if (control.command) {
        if (hooks.toolbarCommand)
            hooks.toolbarCommand(control.command);
        else
            if (qeventqueue* q = EVTmainQueue())
                q->insertAfterPending(new qcmdevent(control.command));
        return;
    }
    if (!instance)
        return;
    int error = 0;
    toolfmt format(*instance, &error);
    int line = error ? 0 : format.lineOfFullId(control.id);
    if (!line || !instance->hasMethod(line, INSTmethodEvent, true))
        return;  // a line without a method sends nothing
    // An installed click service replaces the direct call entirely and is then responsible for
    // running the method.
    if (hooks.toolbarClick) {
        hooks.toolbarClick(*this, line);
        return;
    }
    INSTwatcher watch(instance);  // the method may close the toolbar
    MNUsendLineClick(*instance, line);
}
