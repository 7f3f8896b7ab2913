// The sidebar's content, geometry, drawing and mouse: see sidebar.h.
#include "webcomponents/sidebar/sidebar.h"

#include "webcomponents/tile/tiledraw.h"
#include "webcomponents/wash/washdraw.h"

namespace klpw {

namespace {

// Turns the content list into groups and icons, works out where they stand, and answers the mouse.
// takeList or sample fills lines, countGroups indexes them, and buildStrip renders the current
// group into a bitmap that showStrip copies to the window, so painting and scrolling draw no
// items. Positions are computed afresh from the client area, currentSet and the heights set by
// sizes, which has to run first. A change to hovered, currentIcon or pressedLook shows only once
// drawItem has redrawn the items in the strip and redrawBand has copied it.
constexpr int32_t baseItemHeight = 56, iconBox = 52;
constexpr uint32_t headingStyle = 1056, comboDown = 4096, comboUp = 4352, highlight = 0x8000000D;
constexpr int16_t borderPressed = 2, borderRaised = 3;
// The strip's wash is the wash component's, in the same directions.
static_assert(kSidebarWashdown == kWASHdown && kSidebarWashup == kWASHup && kSidebarWashleft == kWASHleft &&
              kSidebarWashright == kWASHright);
// These are the ids under which the events table in sidebarprops.cpp declares the two events, so
// both places have to change together.
enum : int32_t { eventIconPicked = 1, eventSetPicked = 2 };
constexpr int32_t sampleGroups[3] = {9000, 9001, 9002}, sampleIcons[3] = {2501, 1650, 1710}, sampleLabel = 9003;

// A bitmap selected into a context of its own for as long as it lives.
struct canvas {
    // With a zero bitmap no context is made and dc stays null, so testing dc tells whether there
    // is anything to draw on.
    explicit canvas(HOBJ bitmap) : dc(bitmap ? GDIcreateScreenDC() : nullptr), old(dc ? GDIselectBitmap(dc, bitmap) : 0)
    {}
    ~canvas()
    {
        if (dc) {
            // The old bitmap goes back first, which frees ours to be deleted or selected
            // elsewhere; Windows lets a bitmap be selected into only one context at a time.
            GDIselectBitmap(dc, old);
            GDIdeleteScreenDC(dc);
        }
    }
    // A copy would restore and delete the same context a second time.
    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;
    // dc must stay declared before old: members are initialised in declaration order, and old's
    // initialiser uses dc.
    HDC dc;
    HOBJ old;
};

qfnt fontOf(intptr_t window, int base, int32_t index, int32_t size)
{
    qfnt f = FRAMEdefaultFont(base);
    ECOgetFont(window, f, int16_t(index), int16_t(size));
    return f;
}

}  // namespace

sidebar::sidebar(intptr_t window) : FRAMEinstance(window)
{
    // The heights come first because sample builds the strip from them.
    sizes();
    if (ECOisDesign(window))
        sample();
}

sidebar::~sidebar()
{
    // The instance owns both bitmaps; buildStrip is the other place that deletes and replaces
    // them.
    GDIdeleteBitmap(strip);
    GDIdeleteBitmap(background);
}

// ---- content ----

void sidebar::countGroups()
{
    // An empty list, or a first line without a group name, leaves no groups at all, and paint then
    // just fills the client area.
    starts.clear();
    groups = 0;
    if (lines.empty() || lines[0].group.empty())
        return;
    // A group begins wherever the name differs from the line before, so equal names must be
    // adjacent or they count as separate groups. Names A, A, A, B, B give starts 1 and 4 and two
    // groups.
    for (size_t i = 0; i < lines.size(); ++i)
        if (i == 0 || lines[i].group != lines[i - 1].group)
            starts.push_back(int32_t(i) + 1);
    groups = int32_t(starts.size());
}

// Groups and lines both count from 1; 0 means there is no such group.
int32_t sidebar::groupStart(int32_t g) const { return g >= 1 && g <= groups ? starts[size_t(g - 1)] : 0; }

int32_t sidebar::iconCount(int32_t g) const
{
    if (g < 1 || g > groups)
        return 0;
    // The last group ends at a line imagined just past the list. With starts 1 and 4 in five
    // lines, group 1 has 4 - 1 - 1 = 2 icons and group 2 has 6 - 4 - 1 = 1; the final 1 takes off
    // the group's own line.
    const int32_t next = g < groups ? starts[size_t(g)] : int32_t(lines.size()) + 1;
    return next - starts[size_t(g - 1)] - 1;
}

void sidebar::takeList(EXTCompInfo* info)
{
    // Scroll position and hover refer to items of the old list, so they are dropped before the new
    // one is read.
    scrollOffset = pixelOffset = 0;
    hovered = 0;
    lines.clear();
    if (void* v = FRAMEparam1(info)) {
        EXTfldval value(v);
        EXTqlist list(value);
        for (int32_t row = 1; row <= list.rowCount(); ++row)
            lines.push_back(SIDEline{list.getText(row, 1), list.getLong(row, 2), list.getText(row, 3)});
    }
    countGroups();
    if (groups) {
        // A shorter list may no longer have the group that was shown; the first one is shown
        // instead.
        if (currentSet > groups)
            currentSet = 1;
        const int32_t first = iconCount(1);
        currentIcon = currentIcon < first ? currentIcon : first;
        iconGroup = currentSet;
    }
    buildStrip();
    repaintIfSetup();
}

void sidebar::sample()
{
    // Design mode shows this made-up content: three groups of one heading line and three icons,
    // twelve lines with starts 1, 5 and 9.
    lines.clear();
    for (int32_t g : sampleGroups) {
        const std::string name = RESloadString(FRAMEmodule(), g);
        lines.push_back(SIDEline{name, 0, std::string()});
        for (int32_t icon : sampleIcons)
            lines.push_back(SIDEline{name, icon, RESloadString(FRAMEmodule(), sampleLabel)});
    }
    countGroups();
    currentSet = currentIcon = iconGroup = 1;
    buildStrip();
}

// ---- geometry ----

void sidebar::sizes()
{
    labelHeight = GDIfontPart(fontOf(window, 4, labelFont, labelSize), 0, eFontLineHeight);
    // Only labels above or below the icon need extra height; beside it they share its 56 pixels. A
    // label height of 14 makes items of 70.
    itemHeight = baseItemHeight +
                 (showIconNames && (labelPos == kSidebarLabelBottom || labelPos == kSidebarLabelTop) ? labelHeight : 0);
    buttonHeight = GDIfontPart(fontOf(window, 6, groupFont, groupSize), 0, eFontLineHeight) + 2;
}

qrect sidebar::client() const
{
    qrect r;
    WNDgetClientRect(hwnd(), r);
    return r;
}

// Groups up to the current one stand at the top, the later ones at the bottom.
qrect sidebar::button(int32_t g) const
{
    const qrect c = client();
    // With a client area of 0 to 299, buttons 20 high, four groups and group 2 current, buttons 1
    // and 2 take 0 to 39, button 3 takes 260 to 279 and button 4 takes 280 to 299.
    if (g <= currentSet)
        return qrect{c.left, (g - 1) * buttonHeight, c.right, g * buttonHeight - 1};
    const int32_t top = c.bottom - (groups - g + 1) * buttonHeight + 1;
    return qrect{c.left, top, c.right, top + buttonHeight - 1};
}

qrect sidebar::band() const
{
    const qrect c = client();
    const int32_t top = currentSet * buttonHeight;
    // In the same example the band runs from 40 to 259. In a window too short for the buttons,
    // bottom falls below top in value, which showStrip checks for.
    const int32_t bottom = currentSet < groups ? button(currentSet + 1).top - 1 : c.bottom;
    return qrect{c.left, top, c.right, bottom};
}

qrect sidebar::scrollButton(bool down) const
{
    const qrect c = client();
    // The down button stands 2 pixels above the band's end. The up button ends buttonHeight + 2
    // below the last row of the current group's button: with height 20 and group 1 that is 41, so
    // it covers 26 to 41.
    const int32_t bottom = down ? band().bottom - 2 : currentSet * buttonHeight - 1 + buttonHeight + 2;
    return qrect{c.right - 18, bottom - 15, c.right - 3, bottom};
}

bool sidebar::scrollButtonsShown() const
{
    const qrect b = band();
    // A scrolled strip keeps its buttons even if the band has grown enough for all the items, as
    // otherwise there would be no way back up.
    return iconCount(currentSet) * itemHeight > b.bottom - b.top + 1 || scrollOffset > 0;
}

// The item under a point of the band, 0 when none.
int32_t sidebar::itemAt(int32_t y) const
{
    const qrect b = band();
    if (y < b.top || y > b.bottom)
        return 0;
    // Scrolling moves by whole items, so scrollOffset counts the items hidden above. With the band
    // at 20, items of 70 and two hidden, y = 95 gives 2 + 75 / 70 + 1 = 4.
    const int32_t k = scrollOffset + (y - b.top) / itemHeight + 1;
    return k <= iconCount(currentSet) ? k : 0;
}

// ---- drawing ----

void sidebar::buildStrip()
{
    GDIdeleteBitmap(strip);
    GDIdeleteBitmap(background);
    // Both are zeroed at once because the early returns below would otherwise leave handles to
    // deleted bitmaps.
    strip = background = 0;
    const qrect c = client();
    stripWidth = c.right - c.left + 1;
    const int32_t icons = iconCount(currentSet);
    stripHeight = c.bottom - c.top + 1;
    // The strip covers at least the client area and has one item's height to spare. Scrolling down
    // starts only while items remain below the band, and then moves by one item, so the copied
    // part can reach past the last item by less than that height.
    if (itemHeight * (icons + 1) > stripHeight)
        stripHeight = itemHeight * (icons + 1);
    if (stripWidth <= 0 || stripHeight <= 0)
        return;
    strip = GDIcreateBitmap(stripWidth, stripHeight, 32);
    background = GDIcreateBitmap(stripWidth, stripHeight, 32);
    const qrect all{0, 0, stripWidth - 1, stripHeight - 1};
    {
        // The background is finished and copied before any item is drawn, so drawItem can later
        // wipe an item with it. The block ends here to release the strip from this context before
        // the next canvas selects it.
        canvas s(strip);
        if (!s.dc)
            return;
        if (washStrip)
            WASHdraw(s.dc, all, washStart, washEnd, washDirection);
        else
            GDIfillColour(s.dc, all, fill);
        if (tileStrip)
            TILEdraw(s.dc, all, tileIcon, fill, nullptr, !washStrip);
        canvas b(background);
        if (b.dc)
            GDIcopyBits(s.dc, b.dc, all, all, 0);
    }
    canvas s(strip);
    for (int32_t k = 1; k <= icons && (k - 1) * itemHeight < stripHeight; ++k)
        drawItem(s.dc, k, false);
}

void sidebar::drawItem(HDC dc, int32_t k, bool restore)
{
    const qrect item{0, (k - 1) * itemHeight, stripWidth - 1, k * itemHeight - 1};
    // Redrawing over an old state needs the plain background first, or former borders, highlights
    // and label colours would show through. A freshly built strip has it already.
    if (restore)
        if (canvas b(background); b.dc)
            GDIcopyBits(b.dc, dc, item, item, 0);
    const int32_t line = groupStart(currentSet) + k;
    if (line < 1 || line > int32_t(lines.size()))
        return;
    const SIDEline& l = lines[size_t(line - 1)];
    // currentIcon alone is not enough, since the same number exists in other groups; iconGroup
    // says which group it belongs to.
    const bool isCurrent = k == currentIcon && iconGroup == currentSet;
    qfnt f = fontOf(window, 4, labelFont, labelSize);
    HOBJ font = GDIcreateFont(f, isCurrent ? selectedLabelStyle : labelStyle);
    HOBJ oldFont = GDIselectObject(dc, font);
    const int32_t lh = labelHeight, lw = GDItextWidth(dc, l.label.data(), uint16_t(l.label.size()));
    const int32_t midY = (item.top + item.bottom) / 2;
    qrect box, label;
    switch (labelPos) {
    case kSidebarLabelTop:
        label = qrect{item.left, item.top, item.right, item.top + lh};
        box.top = label.bottom + 1 + (item.bottom - label.bottom - iconBox) / 2;
        box.left = (item.right - iconBox + 1) / 2;
        break;
    case kSidebarLabelLeft:
        // The zero bottom is a filler here and in the next case; it is set from the top after the
        // switch.
        box = qrect{item.right - 54, midY - iconBox / 2, item.right - 2, 0};
        label = qrect{item.right - lw - 59, midY - lh / 2, item.right - 59, midY + lh / 2};
        break;
    case kSidebarLabelRight:
        box = qrect{2, midY - iconBox / 2, 54, 0};
        label = qrect{59, midY - lh / 2, 59 + lw, midY + lh / 2};
        break;
    default:
        label = qrect{item.left, item.bottom - lh, item.right, item.bottom};
        // With items of 70, a label height of 14 and a strip 100 wide, item 1 has its label from
        // 55 to 69 and its box from 1 to 52, with left (99 - 52 + 1) / 2 = 24 and right 75.
        box.top = item.top + (label.top - item.top - iconBox) / 2;
        box.left = (item.right - iconBox + 1) / 2;
        break;
    }
    if (labelPos == kSidebarLabelTop || labelPos == kSidebarLabelBottom)
        box.right = box.left + iconBox - 1;
    box.bottom = box.top + iconBox - 1;
    const bool hover = k == hovered && show3D;
    if (hover) {
        if (buttonFill != ECOcolourTransparent)
            GDIfillColour(dc, box, buttonFill);
        WNDpaintBorder(hwnd(), dc, box, pressedLook ? borderPressed : borderRaised);
    }
    qrect iconRect = box;
    const bool lit = isCurrent && selectCurrent;
    // A pressed, highlighted icon moves one pixel right and down inside its border.
    if (lit && hover && pressedLook)
        iconRect = qrect{box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
    EXTBMPref icon(uint32_t(l.icon), 0, nullptr);
    icon.draw(dc, iconRect, EXTBMPref::getBmpSize(uint32_t(l.icon)), 0, 0, lit ? int64_t(highlight) : -1, 2 | 2 << 2);
    if (showIconNames) {
        GDIsetTextColor(dc, isCurrent ? selectedLabelColour : labelColour);
        // The x passed is the middle of the label area for labels above or below and its left edge
        // for those beside the icon; the last argument of GDIdrawText switches with it.
        const int32_t x = labelPos == kSidebarLabelTop || labelPos == kSidebarLabelBottom
                              ? (label.left + label.right) / 2
                              : label.left;
        GDIdrawText(dc, x, label.top, l.label.data(), uint16_t(l.label.size()),
                    int16_t(labelPos == kSidebarLabelTop || labelPos == kSidebarLabelBottom ? 2 : 0));
    }
    // The font has to leave the context before it is deleted.
    GDIselectObject(dc, oldFont);
    GDIdeleteObject(font);
}

void sidebar::drawButton(HDC dc, int32_t g)
{
    qrect r = button(g);
    // One row of each button's rectangle is left out, on the side facing down for the upper
    // buttons and up for the lower ones.
    if (g <= currentSet)
        r.bottom -= 1;
    else
        r.top += 1;
    const bool selected = g == currentSet;
    GDIdrawHeadingButton(dc, r, ECOcolourTransparent, selected ? groupSelectedBack : groupBack, headingStyle);
    // g must be a real group: groupStart gives 0 otherwise, and the index would run outside lines.
    const std::string& name = lines[size_t(groupStart(g) - 1)].group;
    qfnt f = fontOf(window, 6, groupFont, groupSize);
    const uint8_t style = selected ? groupSelectedStyle : groupTextStyle;
    HOBJ font = GDIcreateFont(f, style);
    HOBJ old = GDIselectObject(dc, font);
    const int32_t height = GDIfontPart(f, style, eFontHeight);
    GDIsetTextColor(dc, selected ? groupSelectedText : groupText);
    GDIdrawText(dc, (r.left + r.right) / 2, (r.top + r.bottom + 1 - height) / 2, name.data(), uint16_t(name.size()), 2);
    GDIselectObject(dc, old);
    GDIdeleteObject(font);
}

void sidebar::showStrip(HDC dc)
{
    const qrect b = band();
    if (b.bottom < b.top)
        return;
    qrect saved;
    GDIgetClipRect(dc, saved);
    GDIintersectClipRect(dc, b);
    if (scrollButtonsShown()) {
        // The scroll buttons lie over the band. Keeping the strip off them avoids their flickering
        // at each scroll step.
        GDIexcludeClipRect(dc, scrollButton(true));
        GDIexcludeClipRect(dc, scrollButton(false));
    }
    const int32_t from = scrollOffset * itemHeight + pixelOffset;
    if (canvas s(strip); s.dc)
        GDIcopyBits(s.dc, dc, qrect{0, from, stripWidth - 1, from + b.bottom - b.top}, b, 0);
    // The first row below the last item: band top 20, three items of 70 and no scrolling give 230.
    // Rows from there on take the plain fill; with a wash or tile the copied strip already
    // supplies them.
    const int32_t end = b.top + iconCount(currentSet) * itemHeight - from;
    if (!washStrip && !tileStrip && end <= b.bottom)
        GDIfillColour(dc, qrect{b.left, end > b.top ? end : b.top, b.right, b.bottom}, fill);
    GDIsetClipRect(dc, &saved);
}

void sidebar::drawScrollButtons(HDC dc)
{
    if (!scrollButtonsShown())
        return;
    const qrect b = band();
    // The down button shows only while the items from scrollOffset on do not fit the band, the
    // same test that scroll makes.
    if ((iconCount(currentSet) - scrollOffset) * itemHeight > b.bottom - b.top + 1)
        GDIdrawComboButton(dc, scrollButton(true), comboDown + (pressedScroll == 1 && scrollPressedLook ? 1 : 0));
    if (scrollOffset > 0)
        GDIdrawComboButton(dc, scrollButton(false), comboUp + (pressedScroll == 2 && scrollPressedLook ? 1 : 0));
}

void sidebar::paint()
{
    WNDpaintStruct ps;
    HDC dc = WNDbeginPaint(hwnd(), ps);
    if (dc) {
        if (!groups) {
            GDIfillColour(dc, client(), fill);
        } else {
            for (int32_t g = 1; g <= groups; ++g)
                drawButton(dc, g);
            showStrip(dc);
            drawScrollButtons(dc);
        }
        // The design marks go on last so that the buttons and strip do not cover them.
        if (ECOisShowNumber(window))
            ECOdrawNumberEx(window, dc, 1);
        ECOdrawMultiKnobs(window, dc);
    }
    WNDendPaint(hwnd(), ps);
}

void sidebar::redrawBand()
{
    if (HDC dc = WNDstartDraw(hwnd())) {
        if (groups) {
            showStrip(dc);
            drawScrollButtons(dc);
        }
        WNDendDraw(hwnd(), dc);
    }
}

// ---- actions ----

void sidebar::sendEvent(int32_t event, int32_t value)
{
    // The callers have already changed their state when they get here; without a set up window in
    // true runtime the event is simply not sent.
    if (!ECOisSetup(window) || !ECOisZARVOinTrueRuntime(window))
        return;
    EXTfldval v;
    v.setLong(value);
    EXTfldval* params[1] = {&v};
    ECOsendEvent(window, event, params, 1, 1);
}

void sidebar::pick(int32_t icon)
{
    currentIcon = icon;
    iconGroup = currentSet;
    sendEvent(eventIconPicked, groupStart(currentSet) + currentIcon);
    if (canvas s(strip); s.dc)
        for (int32_t k = 1; k <= iconCount(currentSet); ++k)
            drawItem(s.dc, k, true);
    redrawBand();
}

// The buttons between the old and the new group move one pixel per step (up when the new group
// is later, down when it is earlier) while the new group's strip shows in the band they open.
void sidebar::slide(int32_t from)
{
    HDC dc = WNDstartDraw(hwnd());
    if (!dc)
        return;
    const qrect c = client();
    // The distance between a button's upper and lower place, the same for every group: 300 rows
    // less four buttons of 20 is 220. If the buttons fill the window it is not positive and no
    // step is made.
    const int32_t travel = c.bottom + 1 - groups * buttonHeight;
    // Going from 1 to 3 moves buttons 2 and 3 up; going from 3 to 1 moves the same two down.
    const int32_t low = from < currentSet ? from + 1 : currentSet + 1, high = from < currentSet ? currentSet : from;
    canvas s(strip);
    for (int32_t k = 1; k <= travel && s.dc; ++k) {
        // The moving buttons' offset from where they end.
        const int32_t offset = from < currentSet ? travel - k : k - travel;
        for (int32_t g = low; g <= high; ++g) {
            // button answers for the new group, so currentSet must have changed before slide is
            // called.
            qrect r = button(g);
            r.top += offset;
            r.bottom += offset;
            GDIdrawHeadingButton(dc, r, ECOcolourTransparent, g == currentSet ? groupSelectedBack : groupBack,
                                 headingStyle);
        }
        // Going forward the band's top follows the rising buttons; going back its bottom follows
        // the sinking ones. Either way the first step opens one row and the last leaves the band
        // at its full size.
        const int32_t top = currentSet * buttonHeight + (from < currentSet ? offset : 0);
        const int32_t bottom =
            (currentSet < groups ? button(currentSet + 1).top - 1 : c.bottom) + (from < currentSet ? 0 : offset);
        if (bottom >= top)
            GDIcopyBits(s.dc, dc, qrect{0, 0, stripWidth - 1, bottom - top}, qrect{c.left, top, c.right, bottom}, 0);
    }
    // The moving buttons were drawn without names; this draws all of them complete in their final
    // places.
    for (int32_t g = 1; g <= groups; ++g)
        drawButton(dc, g);
    WNDendDraw(hwnd(), dc);
}

void sidebar::switchGroup(int32_t g)
{
    // While this is set, setProperty stores values but does not rebuild or repaint, so a handler
    // of the event below cannot disturb the switch.
    switching = true;
    scrollOffset = pixelOffset = 0;
    hovered = 0;
    // iconGroup stays as it was, so item 1 appears as current only if iconGroup already names the
    // new group.
    currentIcon = 1;
    const bool slides = !flipSwitch && strip;
    const int32_t from = currentSet;
    // buildStrip and slide both read currentSet as the new group, hence this order; the old one
    // lives on in from.
    currentSet = g;
    buildStrip();
    if (slides) {
        slide(from);
        redrawBand();
    } else {
        WNDinvalidateRect(hwnd(), nullptr);
    }
    sendEvent(eventSetPicked, currentSet);
    switching = false;
}

// One item further, the band redrawn after each pixel.
void sidebar::scroll(bool down)
{
    if (down && (iconCount(currentSet) - scrollOffset) * itemHeight <= band().bottom - band().top + 1)
        return;
    if (!down && scrollOffset == 0)
        return;
    if (!down)
        --scrollOffset, pixelOffset = itemHeight;
    for (int32_t i = 1; i <= itemHeight; ++i) {
        pixelOffset = down ? i : itemHeight - i;
        // The last step down turns a full item of pixels into one more hidden item, so pixelOffset
        // is 0 whenever no scroll is running, as itemAt expects.
        if (down && i == itemHeight) {
            ++scrollOffset;
            pixelOffset = 0;
        }
        redrawBand();
    }
    pixelOffset = 0;
}

static bool within(const qrect& r, int32_t x, int32_t y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

void sidebar::mouseDown(int32_t x, int32_t y)
{
    ECOhideTooltip(window);
    for (int32_t g = 1; g <= groups; ++g)
        if (within(button(g), x, y)) {
            // A press on the current group's button does nothing, but it still ends here and
            // cannot reach an item.
            if (g != currentSet)
                switchGroup(g);
            return;
        }
    // These are tested before the items because they lie on top of them.
    if (scrollButtonsShown())
        for (int which : {1, 2})
            if (within(scrollButton(which == 1), x, y)) {
                pressedScroll = which;
                scrollPressedLook = true;
                redrawBand();
                WNDsetCapture(hwnd(), 1);
                return;
            }
    if (const int32_t k = itemAt(y)) {
        // The press only marks the item and redraws it; the event and the redraw of the former
        // current item wait for pick on release.
        currentIcon = k;
        iconGroup = currentSet;
        hovered = k;
        pressedLook = show3D != 0;
        tracking = true;
        if (canvas s(strip); s.dc)
            drawItem(s.dc, k, true);
        redrawBand();
        WNDsetCapture(hwnd(), 1);
    }
}

void sidebar::mouseMove(int32_t x, int32_t y)
{
    if (pressedScroll) {
        // With a scroll button held, moves only switch its look as the pointer leaves and returns.
        const bool over = within(scrollButton(pressedScroll == 1), x, y);
        if (over != scrollPressedLook) {
            scrollPressedLook = over;
            redrawBand();
        }
        return;
    }
    WNDsetCursor(hwnd(), WNDcursorArrow);
    if (!show3D)
        return;
    // Capture keeps the moves coming after the pointer leaves the window, which is how the hover
    // gets cleared. It is given back at that point unless an item is held.
    if (!WNDhasCapture(hwnd(), 1))
        WNDsetCapture(hwnd(), 1);
    const bool left = !within(client(), x, y);
    const int32_t k = left ? 0 : itemAt(y);
    if (left && !tracking)
        WNDreleaseCapture(1);
    const int32_t old = hovered;
    if (tracking) {
        // While an item is held, hovered stays on it and only its pressed look follows the
        // pointer; other items do not light up.
        const bool look = k == hovered;
        if (look == pressedLook)
            return;
        pressedLook = look;
    } else {
        if (k == hovered)
            return;
        hovered = k;
        pressedLook = false;
    }
    if (canvas s(strip); s.dc) {
        // Only the item that lost the hover and the one that has it now need redrawing.
        if (old && old != hovered)
            drawItem(s.dc, old, true);
        if (hovered)
            drawItem(s.dc, hovered, true);
    }
    redrawBand();
}

void sidebar::mouseUp(int32_t x, int32_t y)
{
    if (pressedScroll) {
        const bool down = pressedScroll == 1;
        const bool over = within(scrollButton(down), x, y);
        // Cleared before scroll runs, so the button is drawn raised during the movement. A release
        // away from the button scrolls nothing.
        pressedScroll = 0;
        scrollPressedLook = false;
        if (over)
            scroll(down);
        redrawBand();
    } else if (tracking) {
        tracking = false;
        pressedLook = false;
        pick(currentIcon);
    }
    WNDreleaseCapture(1);
}

}  // namespace klpw
