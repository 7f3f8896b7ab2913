// The clickmap component: clickable polygon areas over a picture field. At run time an area can
// show its own cursor, invert or frame itself while the mouse is over it, flash when clicked, and
// reports clicks as areaClicked; in its editing mode areas and their corners are moved with the
// mouse. The areas travel to and from the application as a list.
//
// Inverting and framing are drawn so that drawing twice restores the picture (inversion, and an
// outline of not-exclusive-or with the frame colour), which is how the mark of an area comes off
// again. One entered area is kept for the whole library, whichever clickmap window it lies in.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "webcomponents/frame/frame.h"

namespace klpw {

namespace {

enum : int32_t {
    propDesignMode = 1, propCurrentId, propCurrentCursor, propCurrentName, propFlash, propInvert, propFrame,
    propFrameColour, propAreaList,
};
enum : int32_t { eventClicked = 2 };
constexpr int32_t standardProperty = -494;
// Limits kept where areas are read from the list; the corner limit also holds when a corner is
// inserted with the mouse, and the name limit when a name is set.
constexpr size_t maxPoints = 255, maxName = 255;
// A press within 3 pixels of a corner, both across and down, counts as a hit; the square drawn on
// a corner reaches equally far.
constexpr int32_t untitled = 4500, nearPoint = 3, handleHalf = 3;
constexpr uintptr_t codeMouseMove = 30, codeButtonUp = 32;
constexpr uint32_t redrawFlags = 28;
constexpr uint32_t extendedBits = 0x60000;

const ECOproperty properties[] = {
    {propDesignMode, 4000, fftBoolean, 0x800, 0, 0, 0},
    {propCurrentId, 4001, fftInteger, 0, 0, 0, 0},
    {propCurrentCursor, 4002, fftInteger, ECOflagCursor, 0, 0, 0},
    {propCurrentName, 4003, fftCharacter, 0, 0, 0, 0},
    {propFlash, 4004, fftBoolean, 0, 0, 0, 0},
    {propInvert, 4005, fftBoolean, 0, 0, 0, 0},
    {propFrame, 4006, fftBoolean, 0, 0, 0, 0},
    {propAreaList, 4008, fftList, 0x800, 0, 0, 0},
    {standardProperty, 0, 0, 0x800000, 0, 0, 0},
};
// Number first, then name, the order in which runMouse fills its parameters.
const ECOmethodEventParam clickParams[] = {{5500, fftInteger, 0, 0}, {5501, fftCharacter, 0, 0}};
const ECOmethodEvent events[] = {{eventClicked, 6001, 0, 2, clickParams, 0, 0}};
// Column types of the area list: id, name, corners as text, cursor, flash, invert, frame, frame
// colour. readList and getProperty address them by position from 1, so all three places must keep
// the same order.
const int32_t listColumns[8] = {fftInteger, fftCharacter, fftCharacter, fftInteger,
                                fftBoolean, fftBoolean,   fftBoolean,   fftInteger};

struct area {
    int32_t id = 0;
    int32_t cursorId = 0;
    std::string name;
    // Corners in drawing order. The edge from the last back to the first is implied, so the first
    // corner isn't repeated.
    std::vector<qpoint> points;
    uint8_t invertOnEnter = 0, flashOnClick = 0, frameOnEnter = 0;
    uint32_t frameColour = 0x80000029;
    // What is on the screen now, unlike the settings above. invert and frame compare against
    // these, because one drawing too many would bring the mark back.
    uint8_t inverted = 0, framed = 0;
    // Made when the cursor is first needed and dropped when the cursor id is changed through its
    // property.
    std::unique_ptr<EXTCURref> cursor;
};

// Inside the polygon by alternate filling, as the host's polygon regions fill.
bool inside(const area& a, int32_t x, int32_t y)
{
    // Each edge crossed to the right of the point flips the answer, so an odd number means inside.
    bool in = false;
    const size_t n = a.points.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        // An edge counts only if its ends lie on different sides of y, which also rules out
        // dividing by zero on level edges. For the square from 0 to 40, (0, 0) is inside but (40,
        // 10) and (10, 40) are not.
        const qpoint& p = a.points[i];
        const qpoint& q = a.points[j];
        if ((p.y > y) != (q.y > y) && x < (int64_t(q.x - p.x) * (y - p.y)) / double(q.y - p.y) + p.x)
            in = !in;
    }
    return in;
}

struct clickmap;
// The area the mouse is over, for the whole library.
struct enteredArea {
    // Both are set or both null. The owner is needed because the mark must come off in the window
    // it was drawn in.
    clickmap* owner = nullptr;
    area* a = nullptr;
};
// Holds plain pointers to an area owned by some clickmap; the destructor, deleteArea and readList
// reset it so that it doesn't outlive that area.
enteredArea entered;

// The dot parts x from y and isn't a decimal point: the default square gives 0.0,0.40,40.40,40.0.
// readList takes the same form apart.
std::string pointsText(const area& a)
{
    std::string out;
    for (size_t i = 0; i < a.points.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(a.points[i].x) + "." + std::to_string(a.points[i].y);
    }
    return out;
}

struct clickmap : public FRAMEinstance {
    explicit clickmap(intptr_t window) : FRAMEinstance(window), editing(ECOisDesign(window)) {}
    // Another clickmap may look at the entered area on its next mouse move, so it is forgotten
    // before this one's areas go.
    ~clickmap() override
    {
        if (entered.owner == this)
            entered = enteredArea{};
    }

    int32_t setProperty(EXTCompInfo*, int32_t id, EXTfldval& value) override;
    int32_t getProperty(EXTCompInfo* info, int32_t id) override;
    // The editing mode can't be assigned in design, where the constructor has already turned it
    // on.
    int32_t canAssign(int32_t id) override { return id == propDesignMode && ECOisDesign(window) ? 0 : 1; }
    bool message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info, int32_t& answer) override;

    area* newArea(bool defaultSquare);
    void deleteArea(area* a);
    area* areaAt(int32_t x, int32_t y);
    int pointAt(const area& a, int32_t x, int32_t y) const;
    void readList(const EXTfldval& value);
    void invert(area& a, bool on);
    void frame(area& a, bool on);
    void outline(HDC dc, const area& a, bool exclusive);
    void paint();
    bool runMouse(uint32_t message, int32_t x, int32_t y);
    bool editMouse(uint32_t message, int32_t x, int32_t y);
    bool editPoint(area& a, int index);
    void track(int32_t x, int32_t y);
    void buttonUp();

    // Held by pointer so that an area keeps its address while the vector grows; current and
    // entered point straight at areas.
    std::vector<std::unique_ptr<area>> areas;
    // The area that the property calls work on, null if there is none. Not an owner, so it has to
    // be reset when its area is deleted.
    area* current = nullptr;
    int16_t counter = 0;
    uint8_t editing;
    // tracking: a drag is under way. outlineDrawn: an exclusive outline lies on the screen and
    // must come off before the corners move. draggingPoint: the drag moves one corner, pointIndex,
    // rather than the whole area.
    uint8_t tracking = 0, outlineDrawn = 0, draggingPoint = 0;
    // The last mouse position. At run time it tells WM_SETCURSOR where the mouse is, and in a drag
    // it is the base for the next movement.
    qpoint last;
    int16_t pointIndex = 0;
};

// The returned area stays owned by the list. The square is for areas made with the mouse; readList
// asks for none and adds its own corners.
area* clickmap::newArea(bool defaultSquare)
{
    auto a = std::make_unique<area>();
    a->id = ++counter;
    a->name = RESloadString(FRAMEmodule(), untitled);
    if (defaultSquare)
        a->points = {{0, 0}, {0, 40}, {40, 40}, {40, 0}};
    areas.push_back(std::move(a));
    return areas.back().get();
}

void clickmap::deleteArea(area* a)
{
    // Must come before the erase, which frees the area.
    if (entered.a == a)
        entered = enteredArea{};
    for (auto it = areas.begin(); it != areas.end(); ++it)
        if (it->get() == a) {
            // Leaves the loop at once, as the iterator is no longer valid after the erase.
            areas.erase(it);
            break;
        }
    --counter;
    current = nullptr;
}

// The first area hit becomes the current one.
area* clickmap::areaAt(int32_t x, int32_t y)
{
    // Where areas overlap, the earlier one in the list wins. A miss leaves current as it was.
    for (auto& a : areas)
        if (!a->points.empty() && inside(*a, x, y)) {
            // While editing, another current area means other property values and other corner
            // squares, so both the inspector and the window are refreshed. At run time the change
            // is silent.
            if (current != a.get() && editing) {
                current = a.get();
                ECOupdatePropInsp(window, 0);
                WNDinvalidateRect(hwnd(), nullptr);
            }
            current = a.get();
            return a.get();
        }
    return nullptr;
}

// Returns the index of the first corner near enough, or -1. It doesn't ask whether the position is
// inside the area, so it also finds corners from just outside.
int clickmap::pointAt(const area& a, int32_t x, int32_t y) const
{
    for (size_t i = 0; i < a.points.size(); ++i)
        if (std::abs(a.points[i].x - x) <= nearPoint && std::abs(a.points[i].y - y) <= nearPoint)
            return int(i);
    return -1;
}

void clickmap::readList(const EXTfldval& value)
{
    // Frees the areas, after which current and entered must be reset before anything uses them.
    areas.clear();
    current = nullptr;
    entered = enteredArea{};
    EXTqlist list(value);
    for (int32_t row = 1; row <= list.rowCount(); ++row) {
        // The corners are read first, so that a row without usable ones is skipped before an area
        // is made for it.
        const std::string text = list.getText(row, 3);
        if (text.size() < 2)
            continue;
        area* a = newArea(false);
        size_t from = 0;
        // Takes one corner per round: "5.7,12.3" gives (5, 7) and (12, 3). Corners past the limit
        // of 255 are dropped.
        while (from <= text.size() && a->points.size() < maxPoints) {
            size_t comma = text.find(',', from);
            const std::string piece = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            const size_t dot = piece.find('.');
            qpoint p;
            // A piece without a dot counts as y alone: "12" becomes (0, 12). strtol gives 0 where
            // there is no number.
            p.x = dot == std::string::npos ? 0 : int32_t(std::strtol(piece.substr(0, dot).c_str(), nullptr, 10));
            p.y = int32_t(std::strtol((dot == std::string::npos ? piece : piece.substr(dot + 1)).c_str(), nullptr, 10));
            a->points.push_back(p);
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
        // Replaces the id that newArea handed out from its counter with the one from the list.
        a->id = list.getLong(row, 1);
        a->name = list.getText(row, 2).substr(0, maxName);
        a->cursorId = list.getLong(row, 4);
        a->flashOnClick = list.getLong(row, 5) != 0;
        a->invertOnEnter = list.getLong(row, 6) != 0;
        a->frameOnEnter = list.getLong(row, 7) != 0;
        a->frameColour = uint32_t(list.getLong(row, 8));
    }
}

void clickmap::invert(area& a, bool on)
{
    // Asking for the state already shown does nothing, so callers needn't know it. An area without
    // corners has no box to start from.
    if (on == bool(a.inverted) || a.points.empty())
        return;
    a.inverted = on;
    HDC dc = WNDstartDraw(hwnd());
    if (!dc)
        return;
    // Row by row through the polygon: each pixel inside inverted once.
    qrect box{a.points[0].x, a.points[0].y, a.points[0].x, a.points[0].y};
    for (const qpoint& p : a.points) {
        box.left = p.x < box.left ? p.x : box.left;
        box.right = p.x > box.right ? p.x : box.right;
        box.top = p.y < box.top ? p.y : box.top;
        box.bottom = p.y > box.bottom ? p.y : box.bottom;
    }
    for (int32_t y = box.top; y <= box.bottom; ++y) {
        int32_t run = -1;
        // Goes one column past the box, where in is false, so that a run reaching the right edge
        // is closed and drawn too.
        for (int32_t x = box.left; x <= box.right + 1; ++x) {
            const bool in = x <= box.right && inside(a, x, y);
            if (in && run < 0)
                run = x;
            if (!in && run >= 0) {
                // The run ended one pixel earlier, at x - 1. For the default square each row from
                // 0 to 39 gives one strip from x 0 to 39.
                GDIinvertRect(dc, qrect{run, y, x - 1, y});
                run = -1;
            }
        }
    }
    WNDendDraw(hwnd(), dc);
}

void clickmap::frame(area& a, bool on)
{
    // Drawing is a toggle, so a second call with the same state would take the frame off again.
    if (on == bool(a.framed))
        return;
    a.framed = on;
    if (HDC dc = WNDstartDraw(hwnd())) {
        outline(dc, a, true);
        WNDendDraw(hwnd(), dc);
    }
}

// The closed outline; exclusive draws not-exclusive-or with the area's frame colour, so that a
// second drawing takes it off.
void clickmap::outline(HDC dc, const area& a, bool exclusive)
{
    const size_t n = a.points.size();
    if (!n)
        return;
    // Cut to the 24 colour bits, like the pixels read below, so that the exclusive drawing
    // combines equal parts.
    const uint32_t colour = GDIgetRealColor(a.frameColour) & 0xFFFFFF;
    std::vector<qpoint> pixels;
    for (size_t i = 0; i < n; ++i) {
        // The remainder leads from the last corner back to the first and closes the outline. With
        // a single corner the segment has no length and yields no pixels.
        qpoint p = a.points[i], q = a.points[(i + 1) % n];
        // Bresenham's line: sx and sy give the direction, err the distance from the ideal line,
        // with dy kept negative.
        int32_t dx = std::abs(q.x - p.x), dy = -std::abs(q.y - p.y), sx = p.x < q.x ? 1 : -1, sy = p.y < q.y ? 1 : -1;
        int32_t err = dx + dy;
        for (;;) {
            // Each corner once: the segment's last point is the next one's first.
            if (!(p.x == q.x && p.y == q.y))
                pixels.push_back(p);
            if (p.x == q.x && p.y == q.y)
                break;
            // Both tests use the same doubled error, so one step can go diagonally. From (0, 0) to
            // (4, 2) the pixels are (0, 0), (1, 1), (2, 1) and (3, 2); the end is left to the next
            // segment.
            const int32_t e2 = 2 * err;
            if (e2 >= dy)
                err += dy, p.x += sx;
            if (e2 <= dx)
                err += dx, p.y += sy;
        }
    }
    for (const qpoint& p : pixels) {
        const uint32_t under = GDIgetPixel(dc, p.x, p.y) & 0xFFFFFF;
        // Applied twice it returns the old pixel: black under 0x0000FF becomes 0xFFFF00, then 0
        // again. A corner pushed twice would cancel itself, which is why the segments leave out
        // their ends. The plain outline is black.
        GDIsetPixel(dc, p.x, p.y, exclusive ? ~(under ^ colour) & 0xFFFFFF : 0);
    }
}

void clickmap::paint()
{
    WNDpaintStruct ps;
    HDC dc = WNDbeginPaint(hwnd(), ps);
    // At run time nothing is drawn here; the begin and end still have to run so that the window
    // counts as painted.
    if (dc && editing)
        for (auto& a : areas) {
            outline(dc, *a, false);
            // Only the current area shows its corners as squares.
            if (a.get() == current)
                for (const qpoint& p : a->points)
                    GDIfillRect(dc, qrect{p.x - handleHalf, p.y - handleHalf, p.x + handleHalf, p.y + handleHalf},
                                GDIgetStockBrush(GDIbrushTextColour));
        }
    WNDendPaint(hwnd(), ps);
}

// Handles a move or a press at run time. On a move it takes the mark off the area left and puts it
// on the one entered; a press flashes and sends the event.
bool clickmap::runMouse(uint32_t message, int32_t x, int32_t y)
{
    if (message == WM_MOUSEMOVE) {
        // Kept even when nothing else changes, because the cursor is chosen by this position.
        last = qpoint{x, y};
        area* a = areaAt(x, y);
        // Still over the same area: its marks are in place and drawing them again would remove
        // them.
        if (entered.a == a && entered.owner == this)
            return false;
        // The area left may lie in another clickmap, so the mark is taken off through its owner.
        if (entered.a && entered.owner) {
            if (entered.a->frameOnEnter)
                entered.owner->frame(*entered.a, false);
            if (entered.a->invertOnEnter)
                entered.owner->invert(*entered.a, false);
        }
        entered = a ? enteredArea{this, a} : enteredArea{};
        if (a) {
            if (a->frameOnEnter)
                frame(*a, true);
            if (a->invertOnEnter)
                invert(*a, true);
        }
        return true;
    }
    area* a = areaAt(x, y);
    if (!a || !ECOisZARVOinTrueRuntime(window))
        return true;
    // Four inversions, an even number, leave the area as it was before, whether it was inverted or
    // not.
    if (a->flashOnClick)
        for (int i = 0; i < 4; ++i) {
            invert(*a, !a->inverted);
            WNDdelay(50);
        }
    if (a->frameOnEnter) {
        // The frame comes off before the event is sent. With entered reset, the next move over the
        // area counts as entering and frames it again.
        frame(*a, false);
        entered = enteredArea{};
    }
    EXTfldval id, name;
    id.setLong(a->id);
    name.setChar(a->name);
    EXTfldval* params[2] = {&id, &name};
    ECOsendEvent(window, eventClicked, params, 2, 1);
    return true;
}

int32_t clickmap::setProperty(EXTCompInfo*, int32_t id, EXTfldval& value)
{
    if (id == propDesignMode) {
        // Only the value 1 turns editing on.
        editing = value.getLong() == 1;
    } else if (id == propAreaList) {
        readList(value);
    } else if (current) {
        switch (id) {
        case propCurrentId: current->id = value.getLong(); break;
        // Drops the loaded cursor, so that the next WM_SETCURSOR makes one from the new id.
        case propCurrentCursor: current->cursorId = value.getLong(); current->cursor.reset(); break;
        case propCurrentName: current->name = value.getChar().substr(0, maxName); break;
        case propFlash: current->flashOnClick = value.getLong() == 1; break;
        case propInvert: current->invertOnEnter = value.getLong() == 1; break;
        case propFrame: current->frameOnEnter = value.getLong() == 1; break;
        case propFrameColour: current->frameColour = uint32_t(value.getLong()); break;
        default: break;
        }
    }
    WNDinvalidateRect(hwnd(), nullptr);
    return 1;
}

// Without a current area the area properties answer 0, false or an empty text rather than failing.
int32_t clickmap::getProperty(EXTCompInfo* info, int32_t id)
{
    switch (id) {
    case propDesignMode: returnBool(info, editing); return 1;
    case propCurrentId: returnLong(info, current ? current->id : 0); return 1;
    case propCurrentCursor: returnLong(info, current ? current->cursorId : 0); return 1;
    case propCurrentName: returnText(info, current ? current->name : std::string()); return 1;
    case propFlash: returnBool(info, current && current->flashOnClick); return 1;
    case propInvert: returnBool(info, current && current->invertOnEnter); return 1;
    case propFrame: returnBool(info, current && current->frameOnEnter); return 1;
    case propFrameColour: returnLong(info, current ? int32_t(current->frameColour) : 0); return 1;
    case propAreaList: {
        // Written in the column order readList expects, so a list read from here can be assigned
        // back.
        EXTqlist list(listColumns, 8);
        for (auto& a : areas) {
            const int32_t row = list.addRow();
            list.putLong(row, 1, a->id);
            list.putText(row, 2, a->name);
            list.putText(row, 3, pointsText(*a));
            list.putLong(row, 4, a->cursorId);
            list.putLong(row, 5, a->flashOnClick);
            list.putLong(row, 6, a->invertOnEnter);
            list.putLong(row, 7, a->frameOnEnter);
            list.putLong(row, 8, int32_t(a->frameColour));
        }
        EXTfldval v;
        list.into(v);
        ECOaddParam(info, v, 0, 0, 0, 0, 0);
        return 1;
    }
    default: returnEmpty(info); return 1;
    }
}

// A corner hit in editing mode: Shift inserts a copy 5 pixels right and below before it, Control
// deletes it (an area keeps three corners); without a key the corner is dragged. True when the
// press is done with.
bool clickmap::editPoint(area& a, int index)
{
    current = &a;
    if (getkeystate(0)) {
        // At 255 corners nothing is added, yet the press still counts as done.
        if (a.points.size() < maxPoints)
            a.points.insert(a.points.begin() + index, qpoint{a.points[size_t(index)].x + 5, a.points[size_t(index)].y + 5});
    } else if (getkeystate(2)) {
        // From four corners up, so that three remain after the deletion.
        if (a.points.size() >= 4)
            a.points.erase(a.points.begin() + index);
    } else {
        // Only marks the corner; the false result tells editMouse to start the drag.
        draggingPoint = 1;
        pointIndex = int16_t(index);
        return false;
    }
    WNDinvalidateRect(hwnd(), nullptr);
    ECOupdatePropInsp(window, 0);
    return true;
}

// The order of the tests decides what a press means: first a corner of the area hit, then the area
// itself, then a corner of any area, and last the empty ground.
bool clickmap::editMouse(uint32_t message, int32_t x, int32_t y)
{
    if (message == WM_MOUSEMOVE) {
        if (tracking)
            track(x, y);
        return true;
    }
    if (area* a = areaAt(x, y)) {
        const int p = pointAt(*a, x, y);
        if (p >= 0 && editPoint(*a, p))
            return true;
        // Control deletes the whole area only away from its corners; on a corner editPoint has
        // already dealt with the key.
        if (p < 0 && getkeystate(2)) {
            deleteArea(a);
            WNDinvalidateRect(hwnd(), nullptr);
            return true;
        }
        tracking = 1;
        last = qpoint{x, y};
        return true;
    }
    // Corners can be pressed from outside their area: (40, 40) of the default square isn't inside
    // it, so areaAt misses it.
    for (auto& a : areas) {
        const int p = pointAt(*a, x, y);
        if (p < 0)
            continue;
        if (!editPoint(*a, p)) {
            tracking = 1;
            last = qpoint{x, y};
        }
        return true;
    }
    // On empty ground Shift adds a default square and makes it current; Control deletes the
    // current area.
    if (getkeystate(0))
        current = newArea(true);
    else if (getkeystate(2) && current)
        deleteArea(current);
    WNDinvalidateRect(hwnd(), nullptr);
    ECOupdatePropInsp(window, 0);
    return true;
}

// Moves the dragged corner or the whole current area by the mouse's movement; the outline drawn
// last is taken off first.
void clickmap::track(int32_t x, int32_t y)
{
    if (!current || (x == last.x && y == last.y))
        return;
    HDC dc = WNDstartDraw(hwnd());
    if (!dc)
        return;
    // Has to happen before the corners move, since the old outline can only be taken off along the
    // old corners.
    if (outlineDrawn)
        outline(dc, *current, true);
    const int32_t dx = x - last.x, dy = y - last.y;
    // The index is checked against the present number of corners; if it doesn't fit, the whole
    // area moves.
    if (draggingPoint && pointIndex < int16_t(current->points.size())) {
        current->points[size_t(pointIndex)].x += dx;
        current->points[size_t(pointIndex)].y += dy;
    } else {
        for (qpoint& p : current->points)
            p.x += dx, p.y += dy;
    }
    outline(dc, *current, true);
    outlineDrawn = 1;
    WNDendDraw(hwnd(), dc);
    // Each step moves by the distance since the previous one, so the base is advanced after every
    // drawing.
    last = qpoint{x, y};
}

void clickmap::buttonUp()
{
    // Also forgets the exclusive outline without taking it off; the redraw below covers that.
    tracking = draggingPoint = outlineDrawn = 0;
    const HWIN parent = WNDgetParent(hwnd());
    if (!parent)
        return;
    // The component paints no background of its own, so the parent is redrawn over the same
    // rectangle.
    qrect r;
    WNDgetClientRect(hwnd(), r);
    qrect inParent = r;
    // The component's rectangle in its parent: its client moved by the window's place.
    WNDmapWindowRect(hwnd(), parent, inParent);
    WNDredrawWindow(parent, &inParent, redrawFlags);
}

bool clickmap::message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo*, int32_t& answer)
{
    // Signed halves, because a drag can reach positions left of or above the window, where they
    // are negative.
    const auto x = int16_t(uintptr_t(lParam) & 0xFFFF), y = int16_t((uintptr_t(lParam) >> 16) & 0xFFFF);
    switch (message) {
    case WM_PAINT: paint(); answer = 0; return true;
    case WM_SETCURSOR: {
        if (editing)
            return false;
        // Uses the position stored by the last move, as this message doesn't carry the mouse
        // position.
        area* a = areaAt(last.x, last.y);
        if (!a || !a->cursorId)
            return false;
        // Ids up to 27 are moved into the top byte, 3 becoming 0x03000000; larger ones are passed
        // on as they are.
        if (!a->cursor)
            a->cursor = std::make_unique<EXTCURref>(a->cursorId <= 27 ? uint32_t(a->cursorId) << 24 : uint32_t(a->cursorId), 0, nullptr);
        // If the loaded cursor gives no handle, the id itself is handed over instead.
        WNDsetCursor(hwnd(), a->cursor->handle() ? a->cursor->handle() : uint32_t(a->cursorId));
        answer = 1;
        return true;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
        answer = 1;
        return editing ? editMouse(message, x, y) : runMouse(message, x, y);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (editing)
            buttonUp();
        return false;
    case ECOmsgHostMouse: {
        // The second and third words are taken as x and y of a press. Without a record they stay
        // 0, which means a press at the top left corner.
        int32_t words[3] = {};
        if (lParam)
            std::memcpy(words, reinterpret_cast<const void*>(lParam), sizeof words);
        editing ? editMouse(WM_LBUTTONDOWN, words[1], words[2]) : runMouse(WM_LBUTTONDOWN, words[1], words[2]);
        answer = 1;
        return true;
    }
    case ECOmsgHostCode:
        // The host's own form of a mouse move, with the position in lParam packed like that of the
        // window messages, so it takes the same way.
        if (uintptr_t(wParam) == codeMouseMove) {
            answer = 1;
            return editing ? editMouse(WM_MOUSEMOVE, x, y) : runMouse(WM_MOUSEMOVE, x, y);
        }
        if (uintptr_t(wParam) == codeButtonUp && editing) {
            buttonUp();
            answer = 1;
            return true;
        }
        return false;
    default: return false;
    }
}

FRAMEinstance* make(EXTCompInfo*, intptr_t window, intptr_t)
{
    // Adds its bits to the window's extended style and keeps those already set.
    WNDsetWindowLong(HWIN(window), WNDlongExStyle, WNDgetWindowLong(HWIN(window), WNDlongExStyle) | extendedBits);
    return new clickmap(window);
}

// Accepts connect and disconnect without doing any work for them; other library messages are left
// unanswered.
bool library(intptr_t, uint32_t message, intptr_t, intptr_t, EXTCompInfo*, int32_t& answer)
{
    if (message != eECOmessConnect && message != eECOmessDisconnect)
        return false;
    answer = 1;
    return true;
}

FRAMEcomponent describe()
{
    FRAMEcomponent s;
    s.componentNameId = ECOstrComponentName;
    s.properties = properties;
    s.propertyCount = int32_t(std::size(properties));
    s.events = events;
    s.eventCount = int32_t(std::size(events));
    s.ownTabNameId = ECOstrOwnTab;
    s.make = make;
    s.library = library;
    return s;
}

// Defined after the tables it points to, and handed to the framework on every call of the exported
// procedure.
const FRAMEcomponent clickmapComponent = describe();

}  // namespace

}  // namespace klpw

FRAMEexport int32_t CLICKMAPWndProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                                    EXTCompInfo* info)
{
    return klpw::FRAMEprocedure(klpw::clickmapComponent, window, message, wParam, lParam, info);
}
