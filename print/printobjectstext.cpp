// print/printobjectstext: printing texts (measured, grown, shortened with "...", or wrapped into
// lines by the field layer's multi-line layout), pictures (sized from their pixels), and the
// aligned texts of one line.
#include <algorithm>
#include <string>

#include "core/strings.h"
#include "fields/multiline.h"
#include "os/bitmap.h"
#include "platform/sharedpict.h"
#include "print/documentcells.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Both edges belong to a rectangle, so left 100 and right 199 is 100 wide. The +1 and -1 in the
// sums below keep to this.
std::int32_t width(const PRIrect& r) { return r.right - r.left + 1; }

// The multi-line layout measuring in micrometres with the document's text measurement.
class wrapLayout final : public fldedmul {
public:
    wrapLayout(PRIdocument& d, const qfnt& font, std::int32_t widthMicrons)
        : fldedmul(widthMicrons), document_(d), font_(font)
    {
    }
    // Lines are broken with the same measurement and font that the single-line code uses, so both
    // agree on widths. A run of no characters is 0 wide without asking the document.
    std::int32_t runWidth(const char* data, std::int32_t count) override
    {
        return count > 0 ? PRIdocTextWidth(document_, data, count, font_) : 0;
    }

private:
    // Held by reference, so the layout must not outlive the document.
    PRIdocument& document_;
    qfnt font_;
};

std::string textOf(fldval& value, bool formatNumber)
{
    fldvalbuf work;
    work.assign(value);
    // The number formatting and the character set conversion below change the value, so they work
    // on a private copy and the object's value keeps its type and bytes.
    work.makeOwnCopy();
    if (formatNumber && work.type() == fftNumber) {
        int places = 0;
        bool ok = false;
        const double n = work.getNum(places, ok);
        work.setNum(n, places);
    }
    work.convCharset(STRtagOs);
    const unsigned char* data = nullptr;
    std::int32_t length = 0;
    int encoding = 0;
    work.getCharPtr(data, length, encoding);
    // The bytes belong to the work value, which ends with this function, so they are copied out
    // here. A negative length counts as empty.
    return std::string(reinterpret_cast<const char*>(data), std::size_t(std::max(length, 0)));
}

void setText(fldval& value, const std::string& text)
{
    value.setCharData(STRtagOs, text.data(), std::int32_t(text.size()), 0);
}

// The font to measure and lay out with: the map's font for the object's naming, with the
// object's own extra line spacing.
qfnt workingFont(PRIdocument& d, const PRIobject& o)
{
    PRIfontMap map(d.fonts, d.fontOwner);
    qfnt font = o.font;
    // Local copies take what the map resolves for justification and colour; both are dropped, so
    // the object keeps its own.
    std::int32_t just = o.just, colour = std::int32_t(o.textColour);
    map.resolve(map.reference(o.windowFont, o.reportFont, o.font), font, just, colour);
    // Put back after resolving, since the map's font may carry another spacing. The style is taken
    // from the object only where the resolved one is 0.
    font.extra = o.font.extra;
    if (font.style == 0)
        font.style = o.font.style;
    return font;
}

// "..." in the last three characters, then one character fewer before them while still too wide,
// never below one character and the dots.
std::string shortened(PRIdocument& d, const std::string& text, const qfnt& font, std::int32_t room)
{
    auto measure = [&](const std::string& s) { return PRIdocTextWidth(d, s.data(), std::int32_t(s.size()), font); };
    // The dots take the place of three characters and one must stay before them, so a text of up
    // to three characters comes back whole even when it is too wide.
    if (text.size() < 4 || measure(text) <= room)
        return text;
    std::string s = text.substr(0, text.size() - 3) + "...";
    // The character at size - 4 is the one just before the dots: "abcdefgh" becomes "abcde...",
    // then "abcd...", and at the latest stops at "a...", which may still be wider than the room.
    while (measure(s) > room && s.size() > 4)
        s.erase(s.size() - 4, 1);
    return s;
}

// Right-justified text keeps its right edge, centred text its centre, left-justified its left.
void fitWidth(PRIposition& p, std::int32_t just, std::int32_t textWidth)
{
    // With edges 100 to 199 and a text 50 wide, right-justified gives 150 to 199, centred 125 to
    // 174 and left-justified 100 to 149. A wider text grows the box the same way, centred text to
    // both sides.
    if (just == PRIjustRight)
        p.left = p.right - textWidth + 1;
    else if (just == PRIjustCentre) {
        const std::int32_t centre2 = p.left + p.right;  // twice the centre
        p.left = (centre2 - textWidth + 1) / 2;
        p.right = p.left + textWidth - 1;
    } else
        p.right = p.left + textWidth - 1;
}

int printSingleLine(PRIdocument& d, PRIobject& o, const qfnt& font)
{
    std::string text = textOf(*o.value, (o.flags2 & PRIf2FormatNumber) != 0);
    const bool characters = (d.state & PRIstateCharacters) != 0;
    if (o.flags1 & (PRIf1Align | PRIf1GrowSideways)) {
        // The measure flag asks for the wider of the screen and printer widths; both are the
        // document's measurement here, as there is no printer device context.
        const std::int32_t w = PRIdocTextWidth(d, text.data(), std::int32_t(text.size()), font);
        // Taken before the fit, because resolving the line later compares each text's old and new
        // edges to find how far its neighbours move.
        const PRIrect before{o.position.left, o.position.top, o.position.right, o.position.bottom};
        fitWidth(o.position, o.just, w);
        // A full set refuses the entry. The flag is then cleared before placing, and the text
        // keeps its fitted rectangle without taking part in the alignment.
        if ((o.flags1 & PRIf1Align) && !PRIdocAlignedAdd(d, o, before))
            o.flags1 &= std::uint8_t(~PRIf1Align);
    } else if ((o.flags1 & PRIf1Shorten) && (!(o.flags2 & PRIf2Measure) || characters)) {
        // Reached only by texts that neither align nor grow sideways. With the measure flag set,
        // shortening is left to the character state.
        const std::string s = shortened(d, text, font, o.position.right - o.position.left + 1);
        if (s.size() != text.size())
            setText(*o.value, s);
    }
    // The height becomes exactly one line, so a taller rectangle shrinks as well.
    if (o.flags1 & PRIf1GrowDown)
        o.position.bottom = o.position.top + PRIdocLineHeight(d, font) - 1;
    return PRIdocPlaceObject(d, o);
}

// A layout line's own text: without its carriage return, line feed or the space it wrapped at.
std::string lineText(const std::string& all, const EDline& line)
{
    std::string s = all.substr(std::size_t(line.start), std::size_t(line.length));
    // A line of nothing but spaces or a line break becomes empty; it is still printed and takes up
    // its height.
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

int printWrapped(PRIdocument& d, PRIobject& o, const qfnt& font)
{
    const std::string all = textOf(*o.value, false);
    wrapLayout layout(d, font, width(PRIrect{o.position.left, 0, o.position.right, 0}));
    if (d.state & PRIstateCharacters) {
        // In the character state lines are limited by a count: a width of 76200 with a "0" of 2540
        // gives 30 characters. The lower limits of 1 prevent a division by zero and a line of no
        // length.
        const std::int32_t cw = std::max(PRIdocTextWidth(d, "0", 1, font), 1);
        layout.fixedLineLength = std::max(width(PRIrect{o.position.left, 0, o.position.right, 0}) / cw, 1);
    }
    layout.setTextFrom(all);
    // At least 1, so that the top moves down with each line.
    const std::int32_t lh = std::max(PRIdocLineHeight(d, font), 1);
    const bool grows = (o.flags1 & PRIf1GrowDown) != 0;
    std::int32_t top = o.position.top, lastBottom = o.position.bottom;
    int first = 0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        // The first line is printed even when the rectangle is lower than one line.
        if (i > 0 && !grows && top > o.position.bottom)
            break;
        fldvalbuf value;
        setText(value, lineText(all, layout.lines[i]));
        // Each line is a copy of the object with its own text and rectangle. Its value lives only
        // for this round of the loop, and the object's own value is not touched.
        PRIobject line = o;
        line.value = &value;
        line.position.top = top;
        line.position.bottom = top + lh - 1;
        // The align, grow and shorten flags are left out, so printing the line does not refit the
        // rectangle set here.
        line.flags1 = std::uint8_t(o.flags1 & (PRIf1StretchWidth | PRIf1StretchHeight | PRIf1Kept));
        line.flags2 = std::uint8_t(o.flags2 | PRIf2WrapLine);
        // The next line would end at top + 2 * lh - 1. With lines of 4000 from top 0 and a bottom
        // of 9999, the second line would need 11999 for a successor, so it is marked as the last.
        const bool nextFits = grows || top + 2 * lh - 1 <= o.position.bottom;
        if (i + 1 == layout.lines.size() || !nextFits)
            line.flags2 |= PRIf2LastLine;
        // A failed line does not stop the others; the first error is returned at the end.
        const int e = printSingleLine(d, line, font);
        if (e && !first)
            first = e;
        if (i == 0 && line.position.top != top) {  // the first line moved to the next page
            // The whole rectangle moves with the first line, so its height, and with it the number
            // of lines that fit, stays the same.
            const std::int32_t shift = line.position.top - top;
            o.position.top += shift;
            o.position.bottom += shift;
        }
        // Counted from where the line was really placed, which may differ from where it was asked
        // to go.
        top = line.position.top + lh;
        lastBottom = line.position.bottom;
        if (line.flags2 & PRIf2LastLine)
            break;
    }
    if (grows)
        o.position.bottom = lastBottom;
    return first;
}

// False means the size could not be read; the caller then keeps the rectangle it was given.
bool pictureSize(const PRIobject& o, std::int32_t& w, std::int32_t& h)
{
    w = h = 0;
    if (o.kind == PRIkindBitmap) {
        os::BitmapInfo info;
        if (!os::bitmapInfo(os::Handle(o.value->getLong()), info))
            return false;
        w = info.width, h = info.height;
        return true;
    }
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    o.value->getRaw(data, length);
    if (o.kind == PRIkindPicture) {
        if (length <= 0)
            return false;
        qrect r;
        GDIpictGetBoundsBytes(data, length, &r);
        w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        // Bounds of all zeros mean an empty picture; the inclusive sum alone would make it 1 by 1.
        if (r.right == 0 && r.left == 0 && r.top == 0 && r.bottom == 0)
            w = h = 0;
        return true;
    }
    // Width and height are the four-byte numbers at offsets 4 and 8, so twelve bytes must be
    // there. They are put together lowest byte first, whatever the machine's byte order or the
    // data's alignment.
    if (length < 12)
        return false;
    auto le32 = [data](int at) {
        return std::int32_t(std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 |
                            std::uint32_t(data[at + 2]) << 16 | std::uint32_t(data[at + 3]) << 24);
    };
    w = le32(4), h = le32(8);
    if (h < 0)
        h = -h;  // a top-down bitmap
    return w >= 0;
}

std::int32_t toMicrons(std::int32_t pixels, std::int32_t dpi)
{
    if (pixels <= 0 || dpi <= 0)
        return 0;
    // Adding half the divisor rounds to the nearest: 100 pixels at 96 dpi give 26458. The product
    // is 64 bits wide because it passes 32 bits above 42273 pixels.
    return std::int32_t((std::int64_t(pixels) * 25400 * 2 + dpi) / (2 * std::int64_t(dpi)));
}

std::int32_t screenDpi(bool vertical)
{
    // Micrometres per screen inch, back to pixels per inch.
    const std::int32_t px = PRIscreenMicronsToPixels(254000, vertical);
    return px > 0 ? px / 10 : 96;
}

}  // namespace

int PRIdocPrintText(PRIdocument& d, PRIobject& o)
{
    if (!o.value)
        return PRIerrNoValue;
    const qfnt font = workingFont(d, o);
    if (o.flags1 & PRIf1Wrap)
        return printWrapped(d, o, font);
    return printSingleLine(d, o, font);
}

int PRIdocPrintPicture(PRIdocument& d, PRIobject& o)
{
    if (!o.value)
        return PRIerrNoValue;
    const bool grows = (o.flags1 & (PRIf1GrowSideways | PRIf1GrowDown)) != 0;
    std::int32_t w = 0, h = 0;
    // A size that is already set or cannot be read leaves the rectangle alone, and the picture is
    // still placed.
    if (grows && !(o.flags3 & PRIf3SizeSet) && pictureSize(o, w, h)) {
        // The object's own resolution goes before the screen's. 640 pixels at 96 dpi become 169333
        // micrometres.
        const std::int32_t hres = o.hres > 0 ? o.hres : screenDpi(false);
        const std::int32_t vres = o.vres > 0 ? o.vres : screenDpi(true);
        if (o.flags1 & PRIf1GrowSideways)
            o.position.right = o.position.left + toMicrons(w, hres) - 1;
        if (o.flags1 & PRIf1GrowDown)
            o.position.bottom = o.position.top + toMicrons(h, vres) - 1;
    }
    return PRIdocPlaceObject(d, o);
}

// ---- aligned texts ----

namespace {

void rewriteRect(PRIdocument& d, std::int32_t page, const PRIalignedEntry& e)
{
    // An entry whose object was never stored still has row -1 and has nothing to rewrite.
    if (e.row < 1)
        return;
    int error = 0;
    qlist* objects = PRIdocObjectList(d, page, error);
    if (!objects || e.row > objects->rowCount())
        return;
    PRIcellSetLong(*objects, e.row, PRIobLeft, e.after.left);
    PRIcellSetLong(*objects, e.row, PRIobTop, e.after.top);
    PRIcellSetLong(*objects, e.row, PRIobRight, e.after.right);
    PRIcellSetLong(*objects, e.row, PRIobBottom, e.after.bottom);
    objects->unloadRow();
}

// Negative when the text is narrower than its field, which pulls the neighbours in instead of
// pushing them away.
std::int32_t growth(const PRIalignedEntry& e) { return width(e.after) - width(e.before); }

void shift(PRIrect& r, std::int32_t by)
{
    r.left += by;
    r.right += by;
}

// One pass: the anchor, the left-justified entries after it and the right-justified ones before
// it are moved and taken out of the set.
void resolvePass(PRIdocument& d, PRIalignedSet& s)
{
    // Needs at least one entry. The anchor is the first one that is not right-justified, or the
    // last entry when all are.
    const int n = s.count;
    int anchor = -1;
    for (int i = 0; i < n && anchor < 0; ++i)
        if (s.entries[i].just != PRIjustRight)
            anchor = i;
    if (anchor < 0)
        anchor = n - 1;
    PRIalignedEntry& a = s.entries[anchor];
    s.anchorX = a.just == PRIjustLeft ? a.before.left
                : a.just == PRIjustCentre ? (a.before.left + a.before.right) / 2
                                          : a.before.right;
    s.shiftLeft = a.before.left - a.after.left;
    s.shiftRight = a.after.right - a.before.right;
    int last = anchor;
    // Anchor 100 to 199 with text to 229 gives a shift of 30. A next field 200 to 299 with text to
    // 279 moves to 230 to 309; its growth of -20 leaves 10 for the one after it.
    for (int i = anchor + 1; i < n && s.entries[i].just == PRIjustLeft; ++i) {
        shift(s.entries[i].after, s.shiftRight);
        s.shiftRight += growth(s.entries[i]);
        last = i;
    }
    // The same outwards to the left, nearest first, so each entry also moves by the growth of
    // those between it and the anchor.
    for (int i = anchor - 1; i >= 0; --i) {
        shift(s.entries[i].after, -s.shiftLeft);
        s.shiftLeft += growth(s.entries[i]);
    }
    for (int i = 0; i <= last; ++i)
        rewriteRect(d, s.page, s.entries[i]);
    // The rest starts with an entry that is not left-justified and forms the next pass. At least
    // the anchor leaves each time, so the resolving loop ends.
    std::copy(s.entries + last + 1, s.entries + n, s.entries);
    s.count = n - (last + 1);
}

}  // namespace

bool PRIdocAlignedAdd(PRIdocument& d, const PRIobject& o, const PRIrect& before)
{
    // A set holds texts with one and the same top; a text with another top first settles the line
    // before it.
    if (d.aligned && d.aligned->lineTop != o.position.top)
        PRIdocAlignedResolve(d, 0);
    if (!d.aligned) {
        d.aligned = std::make_unique<PRIalignedSet>();
        d.aligned->lineTop = o.position.top;
    }
    PRIalignedSet& s = *d.aligned;
    if (s.count >= PRIalignedMax)
        return false;
    PRIalignedEntry& e = s.entries[s.count++];
    // Not stored yet; PRIdocAlignedStored fills in the row.
    e.row = -1;
    e.before = before;
    e.after = PRIrect{o.position.left, o.position.top, o.position.right, o.position.bottom};
    e.just = o.just;
    return true;
}

void PRIdocAlignedStored(PRIdocument& d, std::int32_t page, std::int32_t row)
{
    if (!d.aligned || d.aligned->count == 0)
        return;
    // Only the newest entry can receive the row, so an object must be stored before the next one
    // is added. A row already set is kept.
    PRIalignedEntry& e = d.aligned->entries[d.aligned->count - 1];
    if (e.row == -1) {
        e.row = row;
        d.aligned->page = page;
    }
}

int PRIdocAlignedResolve(PRIdocument& d, std::int32_t page)
{
    (void)page;  // the set's rows belong to the page they were stored on
    if (!d.aligned)
        return 0;
    // Taken out of the document first, so the next aligned text starts a new set; this one is
    // freed on return.
    std::unique_ptr<PRIalignedSet> set = std::move(d.aligned);
    while (set->count > 0)
        resolvePass(d, *set);
    return 0;
}
