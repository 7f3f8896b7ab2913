// The program's own pictures. See programpictures.h.
#include "app/programpictures.h"

#include <algorithm>
#include <cmath>

namespace {

using os::Pixel;
constexpr double pi = 3.14159265358979323846;

// The animations: 8 frames each.
constexpr int frames = 8;
// The second run of frames starts where the first ends, 1 + 8 = 9. PICdrawIcon subtracts these to
// get a frame index and PICprogramIconIds lists 1 to 2 * frames, so another frame count needs
// another firstSearchingId too.
constexpr uint32_t firstWorkingId = 1, firstSearchingId = 9;

// Colours (0xAARRGGBB; never pure white, the pages' transparent colour).
constexpr Pixel paper = 0xFFFAFAFA, ink = 0xFF2E3436, shade = 0xFF888A85, light = 0xFFD3D7CF;
constexpr Pixel blue = 0xFF3465A4, darkBlue = 0xFF204A87, skyBlue = 0xFF729FCF, red = 0xFFCC0000;
constexpr Pixel darkRed = 0xFFA40000, yellow = 0xFFEDD400, orange = 0xFFF57900, green = 0xFF4E9A06;
constexpr Pixel lightGreen = 0xFF8AE234, violet = 0xFF75507B, brown = 0xFF8F5902, sand = 0xFFE9B96E;
constexpr Pixel edgeGrey = 0xFF808080, black = 0xFF000000;
constexpr Pixel dotIdle = 0xFF98A2B3, dotTrail = 0xFF7FA6DA, dotLead = 0xFF1F4E9A;
constexpr Pixel lensRim = 0xFF3B3B3B, lensGlass = 0xFFBFDDF2, handle = 0xFF7A4A1E;

// A cell and its scale: shapes take coordinates on the 16-unit grid and fill every pixel whose
// centre they cover.
struct Pen {
    // Shapes are written straight to the page without blending: a later shape replaces the pixels
    // of an earlier one, so the order of calls in a picture is its stacking order.
    os::Surface& s;
    qrect cell;
    double unit;  // pixels per grid unit

    // Visits the pixels of the cell and no others, so a shape that reaches past the 16-unit grid
    // is cut off at the edge and cannot spill into the neighbouring icon. The 0.5 moves the test
    // to the pixel's centre: at 2 pixels per unit, column 5 of the cell is tested at 2.75.
    template <class Inside>
    void paint(Pixel p, Inside inside)
    {
        for (int32_t y = cell.top; y <= cell.bottom; ++y)
            for (int32_t x = cell.left; x <= cell.right; ++x)
                if (inside((x - cell.left + 0.5) / unit, (y - cell.top + 0.5) / unit))
                    s.set(x, y, p);
    }
    // The left and top edges count and the right and bottom ones do not, so boxes that share an
    // edge do not overlap. At 16 pixels, box(2, 3, 14, 6) fills columns 2 to 13 and rows 3 to 5.
    void box(double l, double t, double r, double b, Pixel p)
    {
        paint(p, [&](double x, double y) { return x >= l && x < r && y >= t && y < b; });
    }
    // A box with a line of width w round it in another colour.
    void framed(double l, double t, double r, double b, Pixel face, Pixel edge, double w = 1)
    {
        // The edge colour fills the whole box first and the face is laid over it; the line
        // therefore grows inwards and the outer size stays as given.
        box(l, t, r, b, edge);
        box(l + w, t + w, r - w, b - w, face);
    }
    void disc(double cx, double cy, double r, Pixel p)
    {
        paint(p, [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
    }
    // The width is measured inwards from r: radius 5.5 and width 2 cover distances 3.5 to 5.5 from
    // the centre.
    void ring(double cx, double cy, double r, double w, Pixel p)
    {
        paint(p, [&](double x, double y) {
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            return d <= r && d >= r - w;
        });
    }
    void line(double x0, double y0, double x1, double y1, double w, Pixel p)
    {
        paint(p, [&](double x, double y) {
            // Finds the point of the segment nearest to the pixel and compares squared distances,
            // with half the width as the limit. len is the squared length, so t runs from 0 at the
            // first end to 1 at the second.
            const double dx = x1 - x0, dy = y1 - y0, len = dx * dx + dy * dy;
            // Equal end points would divide by zero; t = 0 makes the line a disc of diameter w
            // instead.
            double t = len > 0 ? ((x - x0) * dx + (y - y0) * dy) / len : 0;
            // Holding t within the segment rounds the ends, which reach w / 2 beyond the given
            // points.
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
            return ex * ex + ey * ey <= w * w / 4;
        });
    }
    // A filled triangle.
    void triangle(double ax, double ay, double bx, double by, double cx, double cy, Pixel p)
    {
        paint(p, [&](double x, double y) {
            // The sign tells on which side of the edge from p to q the pixel lies. Inside, the
            // three signs agree; both signs are accepted below, so the corners may be given in
            // either direction.
            auto side = [&](double px, double py, double qx, double qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
            const double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
            return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
        });
    }
};

// ---- the pictures

void ringFrame(Pen& p, int i)
{
    for (int d = 0; d < frames; ++d) {
        // y grows downwards, so the quarter turn taken off puts dot 0 at the top (8, 2.5) and the
        // dots follow clockwise.
        const double a = 2 * pi * d / frames - pi / 2;
        // How many steps dot d trails the leading one; adding frames keeps the remainder from
        // going negative. In frame 0, dot 0 leads, dots 7 and 6 give 1 and 2 and form the trail,
        // and dot 1 gives 7 and is idle.
        const int behind = (i - d + frames) % frames;
        const Pixel c = behind == 0 ? dotLead : behind <= 2 ? dotTrail : dotIdle;
        p.disc(8 + 5.5 * std::cos(a), 8 + 5.5 * std::sin(a), behind == 0 ? 2.0 : 1.5, c);
    }
}

void lensFrame(Pen& p, int i)
{
    // The lens circles round (6.5, 6.5) at a distance of 1.5, one eighth of a turn per frame, so
    // the last frame leads back into the first.
    const double a = 2 * pi * i / frames;
    const double cx = 6.5 + 1.5 * std::cos(a), cy = 6.5 + 1.5 * std::sin(a);
    // Overlapping discs along the diagonal make the handle. It is drawn before the rim, which
    // covers its inner end.
    for (int t = 0; t < 5; ++t)
        p.disc(cx + 3.5 + t * 0.9, cy + 3.5 + t * 0.9, 1.2, handle);
    p.disc(cx, cy, 4.5, lensRim);
    p.disc(cx, cy, 3.2, lensGlass);
}

void magnifier(Pen& p, double cx, double cy, double r)
{
    // All measures follow from r. The handle starts at about 0.85 r from the centre, inside the
    // rim drawn next, so no gap shows between them.
    p.line(cx + r * 0.6, cy + r * 0.6, cx + r * 1.6, cy + r * 1.6, r * 0.55, handle);
    p.disc(cx, cy, r, lensRim);
    p.disc(cx, cy, r * 0.72, lensGlass);
}

void window(Pen& p, Pixel title)
{
    p.framed(1, 2, 15, 14, paper, ink);
    p.box(2, 3, 14, 6, title);
    p.box(3, 8, 9, 9, light);
    p.box(3, 10, 12, 11, light);
}

void sheet(Pen& p, Pixel lines)
{
    p.framed(3, 1, 13, 15, paper, shade);
    p.triangle(10, 1, 13, 1, 13, 4, light);
    // Text lines at 5, 7, 9 and 11; the last one ends at 9 rather than 11, like the end of a
    // paragraph.
    for (double y = 5; y < 13; y += 2)
        p.box(5, y, y < 10 ? 11 : 9, y + 1, lines);
}

void cylinder(Pen& p, Pixel c)
{
    p.box(3, 4, 13, 13, c);
    // Ellipses 5 units wide and 2 high from their centres round off the box: the lower one bulges
    // down to 15, and the upper one, drawn later, lies over the body as its lid.
    p.paint(c, [](double x, double y) { return (x - 8) * (x - 8) / 25 + (y - 13) * (y - 13) / 4 <= 1; });
    p.paint(skyBlue, [](double x, double y) { return (x - 8) * (x - 8) / 25 + (y - 4) * (y - 4) / 4 <= 1; });
    p.line(3, 8.5, 13, 8.5, 0.6, darkBlue);
}

void grid(Pen& p, Pixel head)
{
    p.framed(1, 2, 15, 14, paper, shade);
    p.box(2, 3, 14, 6, head);
    // A rule 0.7 units wide still takes in one pixel centre at the smallest size: 5.5 to 6.2 holds
    // the centre at 5.5 and misses the one at 6.5.
    for (double x = 5.5; x < 14; x += 4)
        p.box(x, 6, x + 0.7, 13, light);
    for (double y = 8.5; y < 13; y += 2.5)
        p.box(2, y, 14, y + 0.7, light);
}

void menu(Pen& p, Pixel c)
{
    p.box(1, 2, 15, 5, c);
    p.framed(3, 5, 12, 14, paper, shade);
    for (double y = 7; y < 13; y += 2)
        p.box(5, y, 10, y + 1, ink);
}

void toolbar(Pen& p, Pixel c)
{
    p.framed(1, 4, 15, 12, light, shade);
    p.box(3, 6, 6, 10, c);
    p.box(7, 6, 10, 10, orange);
    p.box(11, 6, 13.5, 10, green);
}

void gear(Pen& p, Pixel c)
{
    // Eight spokes 45 degrees apart; the disc of radius 5 hides their inner parts and leaves the
    // ends as teeth.
    for (int t = 0; t < 8; ++t) {
        const double a = 2 * pi * t / 8;
        p.line(8, 8, 8 + 6.5 * std::cos(a), 8 + 6.5 * std::sin(a), 2.6, c);
    }
    p.disc(8, 8, 5, c);
    p.disc(8, 8, 2, paper);
}

void cube(Pen& p, Pixel c)
{
    // Two triangles sharing the upright from (8, 1.5) to (8, 8.5) make the top face.
    p.triangle(8, 1.5, 14.5, 5, 8, 8.5, skyBlue);
    p.triangle(8, 1.5, 1.5, 5, 8, 8.5, skyBlue);
    // The side faces are 6.5 units high with slanting edges, falling 3.5 units over 6.5 to the
    // middle. Both start at y = 8.5 where x = 8, the front corner of the top, so the three faces
    // meet there.
    p.paint(c, [](double x, double y) { return x >= 1.5 && x <= 8 && y >= 5 + (x - 1.5) * 3.5 / 6.5 && y <= 11.5 + (x - 1.5) * 3.5 / 6.5; });
    p.paint(darkBlue, [](double x, double y) { return x >= 8 && x <= 14.5 && y >= 8.5 - (x - 8) * 3.5 / 6.5 && y <= 15 - (x - 8) * 3.5 / 6.5; });
}

void folder(Pen& p, Pixel c)
{
    p.box(1, 3, 7, 5, c);
    // Drawn over the lower part of the tab. The parameter colours the tab alone; the body is
    // always sand and brown.
    p.framed(1, 4.5, 15, 14, sand, brown);
}

void globe(Pen& p)
{
    p.disc(8, 8, 6.5, blue);
    p.paint(lightGreen, [](double x, double y) { return (x - 6) * (x - 6) / 6 + (y - 6.5) * (y - 6.5) / 3 <= 1 || (x - 10.5) * (x - 10.5) / 3 + (y - 11) * (y - 11) / 4 <= 1; });
}

void checkBox(Pen& p, bool checked)
{
    p.framed(2, 2, 14, 14, paper, edgeGrey);
    if (checked) {
        p.line(4.5, 8, 7, 11, 2, black);
        p.line(7, 11, 11.5, 4.5, 2, black);
    }
}

void radio(Pen& p, bool on)
{
    p.disc(8, 8, 6, edgeGrey);
    p.disc(8, 8, 5, paper);
    if (on)
        p.disc(8, 8, 2.5, black);
}

void treeBox(Pen& p, bool plus)
{
    // The half-unit coordinates give an odd width at 16 pixels: the box takes columns 3 to 11, so
    // the bars can be one pixel thick and still centred, on column and row 7.
    p.framed(3.5, 3.5, 12.5, 12.5, paper, edgeGrey);
    p.box(5.5, 7.5, 10.5, 8.5, black);
    if (plus)
        p.box(7.5, 5.5, 8.5, 10.5, black);
}

void arrow(Pen& p, bool up, Pixel c)
{
    if (up)
        p.triangle(8, 4, 13, 11, 3, 11, c);
    else
        p.triangle(3, 5, 13, 5, 8, 12, c);
}

void stopSign(Pen& p)
{
    p.disc(8, 8, 7, darkRed);
    p.disc(8, 8, 6, red);
    p.line(5, 5, 11, 11, 2, paper);
    p.line(11, 5, 5, 11, 2, paper);
}

void question(Pen& p)
{
    p.disc(8, 8, 7, darkBlue);
    p.disc(8, 8, 6, blue);
    // The hook is a ring round (8, 6) without its lower left quarter; it ends at the bottom, where
    // the stem below takes over.
    p.paint(paper, [](double x, double y) {
        const double d = std::sqrt((x - 8) * (x - 8) + (y - 6) * (y - 6));
        return d <= 3 && d >= 1.6 && !(x < 8 && y > 6);
    });
    p.box(7.3, 8.2, 8.7, 10, paper);
    p.disc(8, 11.7, 1, paper);
}

void warning(Pen& p)
{
    p.triangle(8, 1, 15.5, 14.5, 0.5, 14.5, ink);
    p.triangle(8, 2.8, 14, 13.5, 2, 13.5, yellow);
    p.box(7.2, 5.5, 8.8, 10.5, ink);
    p.disc(8, 12.2, 0.9, ink);
}

void information(Pen& p)
{
    p.disc(8, 8, 7, darkBlue);
    p.disc(8, 8, 6, skyBlue);
    p.disc(8, 4.8, 1.1, paper);
    p.box(7.1, 7, 8.9, 12, paper);
}

// The design toolbars' buttons.
void cross(Pen& p, double cx, double cy, double r, Pixel c)
{
    p.line(cx - r, cy - r, cx + r, cy + r, r * 0.7, c);
    p.line(cx + r, cy - r, cx - r, cy + r, r * 0.7, c);
}

void printer(Pen& p)
{
    // Back to front: the sheet going in, the body over its lower part, then the printed sheet over
    // the body.
    p.framed(4, 1.5, 12, 7, paper, shade);
    p.framed(1.5, 6, 14.5, 12, light, ink);
    p.framed(4, 10, 12, 15, paper, shade);
    p.box(11.5, 7.5, 13, 8.5, lightGreen);
}

void redrawArrows(Pen& p)
{
    // A ring open at its top right, with the arrow head at the gap.
    p.paint(green, [](double x, double y) {
        const double d = std::sqrt((x - 8) * (x - 8) + (y - 8) * (y - 8));
        return d <= 6 && d >= 4 && !(x > 8.5 && y < 7.5);
    });
    p.triangle(8.5, 0.5, 8.5, 6.5, 13, 3.5, green);
}

void tree(Pen& p)
{
    // The trunk and branches come first so that the boxes cover their ends.
    p.box(3, 2, 4, 13, shade);
    p.box(3, 6.5, 9, 7.5, shade);
    p.box(3, 12, 9, 13, shade);
    p.framed(1, 1, 6, 5, skyBlue, darkBlue);
    p.framed(8, 5, 14, 9, sand, brown);
    p.framed(8, 10.5, 14, 14.5, sand, brown);
}

void pencil(Pen& p)
{
    p.line(3.5, 12.5, 12, 4, 3.2, orange);
    p.line(11.2, 4.8, 13, 3, 3.2, darkRed);
    p.triangle(1.5, 14.5, 2.4, 11, 5, 13.6, sand);
}

void play(Pen& p) { p.triangle(4, 2, 14, 8, 4, 14, green); }

void newSheet(Pen& p)
{
    sheet(p, shade);
    // Four lines through (12, 4), each 45 degrees on from the last, make a star of eight rays.
    for (int k = 0; k < 4; ++k) {
        const double a = pi * k / 4;
        p.line(12 - 3.5 * std::cos(a), 4 - 3.5 * std::sin(a), 12 + 3.5 * std::cos(a), 4 + 3.5 * std::sin(a), 1.2, yellow);
    }
}

void openFolder(Pen& p)
{
    folder(p, brown);
    p.triangle(3, 8, 16, 8, 13, 14, sand);
    p.box(3, 8, 16, 8.8, brown);
}

// A picture for a number with nothing of its own to show: a framed tile whose colour and mark
// follow from the number, so neighbouring numbers differ.
void tile(Pen& p, uint32_t id)
{
    static constexpr Pixel colours[] = {blue, green, orange, violet, brown, darkRed, darkBlue, shade};
    // The colour changes every 4 numbers and the mark with each one, so a tile repeats after 32:
    // 1600 is a blue disc, 1601 a blue plus, 1604 a green disc and 1632 the blue disc again.
    const Pixel c = colours[(id / 4) % 8];
    p.framed(2, 2, 14, 14, paper, c, 1.2);
    switch (id % 4) {
    case 0: p.disc(8, 8, 3, c); break;
    case 1: p.box(5, 7, 11, 9, c); p.box(7, 5, 9, 11, c); break;
    case 2: p.triangle(8, 4.5, 11.5, 11, 4.5, 11, c); break;
    default: p.box(5, 5, 11, 11, c); break;
    }
}

// The ranges of numbers the program shows: field boxes and field kinds (100 to 320), lists and
// trees (600 to 700), report sections (1150 to 1170), the design environment (1600 to 2250),
// component groups (2500 to 2510) and colour tools (7100 to 7120).
struct Range {
    uint32_t first, last;
};
// Both ends belong to a range. The ranges must stay ascending, apart from each other and above 16,
// because PICprogramIconIds appends them as they stand, without sorting or dropping duplicates.
constexpr Range ranges[] = {{100, 320}, {600, 700}, {1150, 1170}, {1600, 2250}, {2500, 2510}, {7100, 7120}};

}  // namespace

// A number added here leaves PICprogramIconIds by itself, but needs a case in PICdrawStateIcon,
// whose default draws a folder.
const std::vector<uint32_t>& PICstateIconIds()
{
    // Check boxes (checked), radio buttons (on), the tree's expand box (expanded) and its node
    // (open).
    static const std::vector<uint32_t> ids = {200, 202, 203, 206, 613, 620};
    return ids;
}

const std::vector<uint32_t>& PICprogramIconIds()
{
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> v;
        for (uint32_t i = 1; i <= 2 * frames; ++i)
            v.push_back(i);
        // Numbers with states are left out because zarvo-icons adds them from pages of their own;
        // listed here as well, they would be added to the file twice.
        const std::vector<uint32_t>& states = PICstateIconIds();
        for (const Range& r : ranges)
            for (uint32_t i = r.first; i <= r.last; ++i)
                if (std::find(states.begin(), states.end(), i) == states.end())
                    v.push_back(i);
        return v;
    }();
    return ids;
}

void PICdrawStateIcon(os::Surface& page, const qrect& cell, uint32_t id, int image)
{
    // The rectangle is inclusive, hence the + 1: a cell from 20 to 51 is 32 pixels wide and gets 2
    // pixels per unit.
    Pen p{page, cell, (cell.right - cell.left + 1) / 16.0};
    const bool second = image == 1 || image == 3 || image == 4;
    switch (id) {
    case 200: case 206: checkBox(p, second); break;
    case 202: case 203: radio(p, second); break;
    // Reversed, since the first state is the closed node, which shows a plus, and the second the
    // expanded one, which shows a minus.
    case 613: treeBox(p, !second); break;
    default:
        if (second)
            openFolder(p);
        else
            folder(p, brown);
        break;
    }
    // The disabled images: every drawn pixel a light grey of its own brightness.
    if (image == 2 || image == 4)
        for (int32_t y = cell.top; y <= cell.bottom; ++y)
            for (int32_t x = cell.left; x <= cell.right; ++x) {
                // Reads back what was just drawn. White pixels are background and must stay white
                // to remain transparent; anything else in the cell is greyed, so the cell has to
                // be blank before the picture is drawn.
                const Pixel c = page.get(x, y);
                if ((c & 0xFFFFFF) == 0xFFFFFF)
                    continue;
                // Half the average brightness on top of 128: black gives 128 and paper (250) gives
                // 253. An average of 254 or more would give 255, the transparent white, so picture
                // colours must stay below that.
                const uint32_t grey = 128 + (((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3) / 2;
                page.set(x, y, 0xFF000000 | grey << 16 | grey << 8 | grey);
            }
}

// Paints over whatever the cell holds without clearing it. A number from PICstateIconIds has no
// case here and would get a plain tile.
void PICdrawIcon(os::Surface& page, const qrect& cell, uint32_t id)
{
    Pen p{page, cell, (cell.right - cell.left + 1) / 16.0};
    if (id >= firstWorkingId && id < firstWorkingId + frames)
        return ringFrame(p, int(id - firstWorkingId));
    if (id >= firstSearchingId && id < firstSearchingId + frames)
        return lensFrame(p, int(id - firstSearchingId));
    switch (id) {
    // the message box's three
    case 1990: return stopSign(p);
    case 1991: return question(p);
    case 1992: return warning(p);
    case 1993: return information(p);
    // check boxes shown without states, report boxes, sort arrows
    case 201: case 204: case 205: return checkBox(p, id != 204);
    case 1168: return treeBox(p, false);
    case 1169: return treeBox(p, true);
    case 1854: return arrow(p, true, edgeGrey);
    case 1853: return arrow(p, false, edgeGrey);
    // the class kinds, their subclasses and templates
    case 1702: case 1723: return cylinder(p, blue);                 // file class
    case 1704: case 1725: return window(p, blue);                   // window
    case 1668: return window(p, green);                             // window subclass
    case 1707: case 1728: return sheet(p, blue);                    // report
    case 1670: return sheet(p, green);                              // report subclass
    case 1708: case 1729: p.framed(1, 2, 15, 14, paper, shade); return magnifier(p, 6.5, 6.5, 3.5);  // search
    case 1703: case 1724: return menu(p, blue);                     // menu
    case 1717: return menu(p, green);                               // menu subclass
    case 1706: case 1727: return gear(p, orange);                   // task
    case 1709: case 1730: return sheet(p, violet);                  // code
    case 1705: case 1726: return toolbar(p, blue);                  // toolbar
    case 1667: return toolbar(p, green);                            // toolbar subclass
    case 1700: case 1721: return grid(p, shade);                    // schema
    case 1701: case 1722: return grid(p, blue);                     // table
    case 1712: case 1731: return cube(p, blue);                     // object
    case 1652: return cube(p, violet);                              // component, qualified object
    case 1716: case 1732: grid(p, orange); return magnifier(p, 10.5, 10.5, 2.6);  // query
    case 1710: return grid(p, ink);                                 // system table
    case 1718: case 1733: return gear(p, skyBlue);                  // remote task
    case 1719: case 1734: window(p, darkBlue); return globe(p);      // remote form
    case 1669: window(p, green); return globe(p);                   // remote form subclass
    case 614: return folder(p, brown);                              // folder
    case 2000: case 2001: return window(p, shade);                  // default window icon
    // the debugger's marks: breakpoints (permanent, one-time, disabled), a watch, the line a
    // halted call stands at (the newest call's, another call's)
    case 1758: p.disc(8, 8, 5.5, darkRed); return p.disc(8, 8, 4.5, red);
    case 1756: return p.ring(8, 8, 5.5, 2, red);
    case 2133: p.disc(8, 8, 5.5, shade); return p.disc(8, 8, 4, light);
    case 1757: p.disc(8, 8, 5.5, darkBlue); return p.disc(8, 8, 2, skyBlue);
    // The shaft runs to 9 and the head starts at 8, so the two overlap and join without a gap at
    // every size.
    case 1750: p.box(2, 6, 9, 10, orange); return p.triangle(8, 2.5, 14.5, 8, 8, 13.5, orange);
    case 1761: p.box(2, 6.5, 9, 9.5, shade); return p.triangle(8, 3.5, 13.5, 8, 8, 12.5, shade);
    // the design toolbars
    case 2210: window(p, blue); return cross(p, 11.5, 11, 3, red);  // close the top window
    case 2211: return printer(p);
    // The rear window is drawn first, up and to the right; the front window then covers most of it
    // and the cross goes on top.
    case 2212: p.framed(5, 1, 15, 10, paper, shade); p.box(6, 2, 14, 4, shade); window(p, blue); return cross(p, 12, 11.5, 2.5, red);
    case 2213: return redrawArrows(p);
    case 2214: return magnifier(p, 6.5, 6.5, 4.5);
    case 2215: magnifier(p, 5.5, 5.5, 3.8); return p.triangle(10, 9, 15.5, 12.5, 10, 16, green);
    case 2216: return sheet(p, orange);
    case 2217: return grid(p, violet);
    case 2218: return tree(p);
    case 2219: p.disc(8, 8, 6, shade); return p.disc(8, 8, 4, light);
    case 2220: window(p, shade); return p.box(7, 7, 9, 13, ink);
    case 2221: return play(p);
    case 2222: return pencil(p);
    case 2223: folder(p, brown); return cube(p, blue);
    case 2224: return openFolder(p);
    case 2225: return newSheet(p);
    case 2226: folder(p, brown); return cross(p, 11.5, 11, 3, red);
    case 2227: return grid(p, ink);
    default: return tile(p, id);
    }
}
