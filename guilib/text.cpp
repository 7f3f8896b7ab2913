// guilib/text: see text.h.
//
// Texts are converted to UTF-16 first and parsed in 16-bit units, so each parameter byte of an
// escape sequence is one unit; runs go back to code points for drawing and measuring.
#include "guilib/text.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "guilib/charconv.h"
#include "guilib/colours.h"
#include "guilib/gdi.h"
#include "guilib/shapes.h"
#include "os/bitmap.h"

namespace klpw {

namespace {

// Draws and measures text in one line, either as a plain run or as styled text whose escape
// sequences change colour, font, position, column and clipping. The plain functions convert their
// text to code points and go straight to the DC. The styled ones hand a GDIdrawTextStruct to an
// Engine, whose run loop cuts the text at escapes and tabs, draws or measures each run and keeps a
// pen position that it writes back to the struct. The Engine changes the DC's font and clip while
// it lives and puts them back when destroyed, so it must end before the caller relies on either.
constexpr std::int32_t columnGap = 5;
constexpr std::int32_t pastLastColumn = 32000;
constexpr std::int32_t clipHeight = 100;
constexpr std::int32_t pastLastStep = 8;
constexpr std::int32_t iconWidth = 14;
constexpr std::int32_t pictureBox = 31;
constexpr std::int32_t pictureBoxPlace = 32;
constexpr std::int32_t bitmapCell = 16;
constexpr std::int32_t centreNudge = 3;
// These are compared with jst_, which holds an escape code, so eGDIjstPosCenter and
// eGDIjstPosRight must have the values of jstStateCentre and jstStateRight for drawRunAt to shift
// a run.
constexpr int jstStateLeft = 3, jstStateCentre = 4, jstStateRight = 5;
constexpr std::uint16_t tabUnit = 9;
constexpr std::uint32_t hiliteText = 0x8000000E, hiliteFill = 0x8000000D, hiliteOther = 0x80000033;
constexpr int stockBlackBrush = 4;
const std::u32string ellipsis = U"...";

// Shared by every Engine: when false, colour escapes are still parsed but leave the DC's text
// colour alone.
bool styledColours = true;

std::u32string codePoints(const std::uint16_t* units, std::int32_t n)
{
    // n units never give more than n code points, so this buffer is large enough; a surrogate pair
    // makes the result shorter and the resize below trims it. The cast needs qchar and char32_t to
    // be of one size.
    std::u32string out(std::size_t(n), U'\0');
    std::int32_t got = n > 0 ? CHRconvFromOs::convFromOs(units, n, reinterpret_cast<qchar*>(out.data()), n) : 0;
    out.resize(std::size_t(got));
    return out;
}

std::u32string codePoints(const qchar* text, std::int32_t n)
{
    return text && n > 0 ? std::u32string(reinterpret_cast<const char32_t*>(text), std::size_t(n)) : std::u32string();
}

std::int32_t widthOf(const os::Dc& dc, const std::u32string& run) { return run.empty() ? 0 : dc.textExtent(run).cx; }

// Draws from x, y with a transparent background, moving the current position to the end.
void drawRun(os::Dc& dc, std::int32_t x, std::int32_t y, const std::u32string& run, bool rtl)
{
    int bk = dc.setBkMode(os::BkTransparent);
    // With AlignUpdateCp the text starts at the current position instead of the coordinates given
    // to textOut, hence the moveTo before it. The alignment and background mode are put back
    // afterwards; the moved position is left for the next run.
    unsigned align = dc.setTextAlign(os::AlignUpdateCp | (rtl ? os::AlignRtlReading : 0));
    dc.moveTo(x, y);
    dc.textOut(x, y, run);
    dc.setTextAlign(align);
    dc.setBkMode(bk);
}

// Gives the run to the registered callback instead of drawing it. Callers test GDIisOptionClick
// first, so the on flag is not looked at here. The character pointer belongs to run, so the
// callback may rely on it only during the call.
void handToOptionClick(os::Dc* dc, std::int32_t x, std::int32_t y, const std::u32string& run)
{
    GDIoptionClickProc proc = nullptr;
    bool on = false;
    GDIgetOptionClick(proc, on);
    if (proc)
        proc(dc, x, y, reinterpret_cast<const qchar*>(run.data()), std::int32_t(run.size()));
}

int hexDigit(std::uint16_t u)
{
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// One styled text, drawn or measured.
class Engine {
public:
    Engine(GDIdrawTextStruct& s, os::Dc& dc, bool drawing) : s_(s), dc_(dc), drawing_(drawing)
    {
        CHRconvToOs conv(s.text, s.text ? std::int16_t(s.length) : 0);
        units_.assign(conv.dataPtr(), conv.dataPtr() + conv.len());
        os::Dc* screen = GDI_memoryDc();
        // Tab stops and positions are given in screen units and scaled by the ratio of the two
        // resolutions: on a 600 dpi DC with a 96 dpi screen the factor is 6.25, so a stop at 100
        // lands at 625. Without a usable screen DC the factors stay 1.
        if (screen && screen->dpiX() > 0 && screen->dpiY() > 0) {
            scaleX_ = double(dc.dpiX()) / screen->dpiX();
            scaleY_ = double(dc.dpiY()) / screen->dpiY();
        }
        columns_ = std::abs(int(s.tabCount));
        // The sign of tabCount is a flag: -3 means three columns with the text ending when it
        // moves past them, while 3 lets it run on.
        bounded_ = s.tabCount < 0;
        if (s.spec) {
            font_ = s.spec->font;
            style_ = s.spec->style;
            colour_ = s.spec->colour;
        } else {
            font_ = GDIdefaultFont();
        }
        madeFont_ = GDIcreateDcFont(&font_, style_, s.fontDc);
        oldFont_ = dc.selectObject(madeFont_);
        startX_ = x_ = s.x;
        y_ = s.y;
    }

    // The old font goes back into the DC before releaseFont deletes the made one, so a font is not
    // deleted while selected. The clip is touched only if this object changed it.
    ~Engine()
    {
        if (clipChanged_)
            dc_.selectClip(hadClip_ ? &savedClip_ : nullptr);
        if (oldFont_)
            dc_.selectObject(oldFont_);
        releaseFont();
    }

    // Each pass handles the plain run up to the next escape or tab, then that unit itself. escape
    // advances pos past its parameters, so a parameter byte that equals the tab or escape unit is
    // not taken for one. A false from drawRunAt or moveToColumn ends the text normally, a false
    // from escape ends it as failed; the pen position is stored in both cases.
    bool run()
    {
        std::size_t pos = 0;
        while (pos < units_.size()) {
            std::size_t end = pos;
            while (end < units_.size() && units_[end] != GDIescape && units_[end] != tabUnit)
                ++end;
            if (end > pos && !drawRunAt(pos, end))
                break;
            if (end >= units_.size())
                break;
            pos = end + 1;
            if (units_[end] == tabUnit) {
                if (!moveToColumn(column_ + 1))
                    break;
                continue;
            }
            if (!escape(pos))
                return finish(false);
        }
        return finish(true);
    }

private:
    std::int32_t sx(std::int32_t v) const { return std::int32_t(v * scaleX_); }
    std::int32_t sy(std::int32_t v) const { return std::int32_t(v * scaleY_); }
    // An index outside the columns, or a text without tabs, gives 0, so callers can ask for the
    // stop after the current column without a check of their own.
    std::int32_t stop(int c) const { return s_.tabs && c >= 0 && c < columns_ ? s_.tabs[c] : 0; }
    bool lastColumn() const { return column_ >= columns_ - 1; }
    // The right limit of the current column, 5 units before the next stop: with stops 0 and 80 at
    // scale 1, column 0 ends at startX_ + 75. It has a meaning only when a next column exists, so
    // users test lastColumn first.
    std::int32_t columnEnd() const { return startX_ + sx(stop(column_ + 1) - columnGap); }

    // The line height of the font in force: ascent, descent and external leading.
    std::int32_t lineHeight() const
    {
        os::TextMetrics tm;
        return dc_.textMetrics(tm) ? tm.ascent + tm.descent + tm.externalLeading : 0;
    }

    bool finish(bool ok)
    {
        s_.x = x_;
        return ok;
    }

    void releaseFont()
    {
        // Fonts come from two makers and must go back the matching way: those with an escapement
        // were made by os::createFont, the others by GDIcreateDcFont.
        if (!madeFont_)
            return;
        if (escapementFont_)
            os::deleteObject(madeFont_);
        else
            GDIdeleteObject(madeFont_);
        madeFont_ = 0;
    }

    void remakeFont(std::int32_t escapement)
    {
        os::Handle next;
        if (escapement) {
            os::FontSpec spec = GDIfontSpec(&font_, style_, s_.fontDc);
            spec.escapement = escapement;
            next = os::createFont(spec);
        } else {
            next = GDIcreateDcFont(&font_, style_, s_.fontDc);
        }
        // The new font is selected before the old one is released. escapementFont_ still describes
        // the old font during releaseFont, so it must be updated after that call.
        dc_.selectObject(next);
        releaseFont();
        madeFont_ = next;
        escapementFont_ = escapement != 0;
    }

    // Keeps the clip the caller had, once. A later call must not save again, since the DC then
    // holds a column's clip and the destructor would restore that instead. hadClip_ tells a DC
    // with no clip from one with a region.
    void saveClipOnce()
    {
        if (clipChanged_)
            return;
        hadClip_ = dc_.getClip(savedClip_);
        clipChanged_ = true;
    }

    void removeClip()
    {
        saveClipOnce();
        dc_.selectClip(nullptr);
    }

    // Clips to x .. right, y .. y + 100; an empty rectangle becomes one outside the drawing.
    void clipTo(std::int32_t right, std::int32_t topLift = 0)
    {
        saveClipOnce();
        // qrect edges are inclusive, hence the -1 on the right and bottom; GDIexclusive turns them
        // into the half-open form that the region takes.
        qrect r{x_, y_ - topLift, right - 1, y_ + sy(clipHeight) - 1};
        if (right <= x_)
            r = qrect{-2, 0, -2, 0};
        qrgn h;
        os::Region rgn(GDIexclusive(r));
        h.rgn = &rgn;
        GDIsetClipRgn(&dc_, &h);
        // From here on beforeRun leaves the clip alone, because moveToColumn sets a new one for
        // each column it enters.
        columnClipped_ = true;
    }

    void clipToColumn(std::int32_t topLift = 0)
    {
        // The width is measured from the pen, not from the stop: at scale 1, stops 0 and 80 clip
        // at x_ + 75. The last column has no next stop and gets 32000 units, in effect no right
        // limit.
        clipTo(lastColumn() ? x_ + pastLastColumn : x_ + sx(stop(column_ + 1) - stop(column_) - columnGap), topLift);
    }

    // False ends the text (a bounded text past its last column).
    bool beforeRun(std::int32_t topLift = 0)
    {
        // Sets the first column's clip, which no tab has set yet. Texts without tabs, or with the
        // flag against tab clipping, are drawn under the clip already in force.
        if (columnClipped_ || !s_.tabs || columns_ == 0 || (s_.flags & eGDIjstNoTabClip))
            return true;
        if (bounded_ && column_ >= columns_)
            return false;
        clipToColumn(topLift);
        return true;
    }

    bool drawRunAt(std::size_t from, std::size_t to)
    {
        if (!beforeRun())
            return false;
        std::u32string run = codePoints(units_.data() + from, std::int32_t(to - from));
        std::int32_t width = widthOf(dc_, run);
        bool withEllipsis = false;
        // Only a bounded text is shortened, and not in its last column, which has no right edge to
        // fit.
        if (bounded_ && !(s_.flags & eGDIjstNoEllipsis) && !lastColumn() && s_.tabs) {
            std::int32_t space = columnEnd() - x_;
            if (width > space) {
                std::int32_t ew = widthOf(dc_, ellipsis);
                // At least one character stays, even when it and the ellipsis do not fit; the
                // column's clip then cuts them.
                std::size_t keep = 1;
                if (ew <= space) {
                    // The longest prefix that fits beside the ellipsis, by halving.
                    std::size_t lo = 1, hi = run.size();
                    while (lo < hi) {
                        // Rounding up is what ends the search: with lo 1 and hi 2 mid is 2, so
                        // either lo or hi moves. Rounded down, mid would be 1 and lo = mid would
                        // loop for ever.
                        std::size_t mid = (lo + hi + 1) / 2;
                        if (widthOf(dc_, run.substr(0, mid)) + ew <= space)
                            lo = mid;
                        else
                            hi = mid - 1;
                    }
                    keep = lo;
                }
                run.resize(keep);
                // run now holds the kept part without the dots, while width counts them, so
                // alignment and the pen's advance fit what is drawn.
                width = widthOf(dc_, run) + ew;
                withEllipsis = true;
            }
        }
        std::uint8_t align = s_.alignments && column_ < columns_ ? s_.alignments[column_] : 0;
        if (align == eGDIcolSpec && s_.spec)
            align = s_.spec->jst == jstRight ? eGDIcolRight : s_.spec->jst == jstCenter ? eGDIcolCenter : 0;
        // Inside a column the column's alignment decides and jst_ is ignored; jst_ counts in the
        // last column or in a text without alignments. Centred at scale 1, stops 0 and 100 with a
        // width of 40 give (100 - 40) / 2 - 3 = 27 from startX_.
        if (s_.alignments && !lastColumn() && s_.tabs) {
            if (align == eGDIcolRight)
                x_ = columnEnd() - width;
            else if (align == eGDIcolCenter)
                x_ = startX_ + sx(stop(column_) + (stop(column_ + 1) - stop(column_) - width) / 2 - centreNudge);
        } else if (jst_ == jstStateCentre) {
            x_ -= width / 2;
        } else if (jst_ == jstStateRight) {
            x_ -= width;
        }
        std::int32_t drawX = x_, drawY = y_, advance = width;
        // Turned text advances differently. At -270 it starts one line height to the right and the
        // pen stays; at -90 it starts lower by its own width and the pen moves one line height. At
        // other angles the pen moves by the width.
        if (angle_ == -270 || angle_ == -90) {
            std::int32_t line = lineHeight();
            if (angle_ == -270) {
                drawX += line;
                advance = 0;
            } else {
                drawY += width;
                advance = line;
            }
        }
        // An option click takes the run in measuring mode too, and gets it without the ellipsis. A
        // hidden column is not drawn, but its width still moves the pen.
        if (GDIisOptionClick()) {
            handToOptionClick(&dc_, drawX, drawY, run);
        } else if (drawing_ && align != eGDIcolHide) {
            drawRun(dc_, drawX, drawY, withEllipsis ? run + ellipsis : run, false);
        }
        x_ += advance;
        return true;
    }

    // A negative column is ignored and the text goes on. With the flag against tab clipping only
    // the column number changes, not the pen or the clip. With stops 0, 80 and 200 at scale 1,
    // column 1 starts at startX_ + 80 and is clipped at startX_ + 195.
    bool moveToColumn(std::int32_t c)
    {
        if (c < 0)
            return true;
        if (s_.flags & eGDIjstNoTabClip) {
            column_ = c;
            return true;
        }
        column_ = c;
        if (c >= columns_) {
            if (bounded_)
                return false;
            // Past the stops, an unbounded text moves on by 8 units for each column change; this
            // is also what a tab does in a text with no tabs at all.
            x_ += sx(pastLastStep);
        } else {
            x_ = startX_ + sx(stop(c));
        }
        clipTo(c >= columns_ - 1 ? x_ + pastLastColumn : startX_ + sx(stop(c + 1) - columnGap));
        return true;
    }

    // A parameter of bytes bytes (binary) or hexadecimal digits up to "#"; false when malformed.
    bool param(std::size_t& pos, int bytes, std::int64_t& value)
    {
        value = 0;
        // In hexadecimal form the "#" ends the number and bytes is ignored: "-5A#" gives -90, and
        // a bare "#" gives 0. A missing "#" is malformed.
        if (s_.flags & eGDIjstHex) {
            bool negative = pos < units_.size() && units_[pos] == '-';
            if (negative)
                ++pos;
            while (pos < units_.size() && units_[pos] != '#') {
                int d = hexDigit(units_[pos]);
                if (d < 0)
                    return false;
                value = value * 16 + d;
                ++pos;
            }
            if (pos >= units_.size())
                return false;
            ++pos;
            if (negative)
                value = -value;
            return true;
        }
        if (pos + std::size_t(bytes) > units_.size())
            return false;
        std::uint64_t v = 0;
        // Low byte first, one byte per unit: 2C 01 gives 300. Two and four byte values are then
        // sign-extended, so F2 FE gives -270, while a single byte stays 0 to 255.
        for (int i = 0; i < bytes; ++i)
            v |= std::uint64_t(units_[pos + std::size_t(i)] & 0xFF) << (8 * i);
        pos += std::size_t(bytes);
        value = bytes == 2 ? std::int64_t(std::int16_t(v)) : bytes == 4 ? std::int64_t(std::int32_t(v)) : std::int64_t(v);
        return true;
    }

    // Takes the code at pos, then its parameters, and leaves pos after them. An unknown code
    // returns false and ends the text, because the length of its parameters cannot be known.
    bool escape(std::size_t& pos)
    {
        if (pos >= units_.size())
            return false;
        int code = units_[pos++];
        bool hex = (s_.flags & eGDIjstHex) != 0;
        std::int64_t a = 0, b = 0;
        switch (code) {
        case eGDIjstColour:
            if (!param(pos, 4, a))
                return false;
            // The colour is set on the DC when measuring as well, which is why GDItextWidthJst
            // saves and restores the colours.
            colour_ = std::uint32_t(a);
            if (styledColours)
                GDIsetTextColor(&dc_, colour_);
            return true;
        case eGDIjstStyle:
            if (!param(pos, 1, a))
                return false;
            style_ = std::uint8_t(a);
            remakeFont(0);
            return true;
        case eGDIjstPosLeft:
        case eGDIjstPosCenter:
        case eGDIjstPosRight:
            if (!param(pos, 4, a))
                return false;
            // The position counts from startX_, not from the pen. With centring at 100 and a run
            // 40 wide, drawRunAt starts the run at 80 and leaves the pen at 120.
            jst_ = code;
            x_ = startX_ + sx(std::int32_t(a));
            return true;
        case eGDIjstIcon:
            // The binary form carries a second parameter, a position from startX_; the hexadecimal
            // form has only the first and keeps the pen where it is.
            if (!param(pos, 2, a) || (!hex && !param(pos, 4, b)))
                return false;
            if (!hex)
                x_ = startX_ + sx(std::int32_t(b));
            // The library has no icon store: the icon's place is kept free.
            x_ += iconWidth;
            return true;
        case eGDIjstColumn:
            if (!param(pos, 2, a) || (!hex && !s_.tabs))
                return false;
            return moveToColumn(std::int32_t(a));
        case eGDIjstPicture: {
            if (!param(pos, 4, a))
                return false;
            std::int32_t lift = s_.tabs ? 1 : 0;
            if (!beforeRun(lift))
                return false;
            // A rectangle of no size that the callback widens to the picture.
            qrect r{x_, y_ - lift, x_, y_};
            // Called when measuring too, because the picture's width is known only from the right
            // edge that the callback sets.
            if (GDIpictureCallback draw = GDIlayer().pictureCallback)
                draw(&dc_, std::uint32_t(a), &r, 0, 0, false);
            x_ = r.right + sx(1);
            return true;
        }
        case eGDIjstPictureBox: {
            if (!param(pos, 4, a))
                return false;
            if (!beforeRun())
                return false;
            std::int32_t h = lineHeight();
            // An odd line height is rounded up to even before centring: at scale 1 a height of 17
            // gives (18 - 32) / 2 = -7, so the box starts 7 above the line.
            std::int32_t top = y_ + (h + (h & 1) - sy(pictureBoxPlace)) / 2;
            qrect r{x_, top, x_ + sx(pictureBox), top + sy(pictureBox)};
            // The box has a fixed size, so measuring needs no callback and the pen moves on
            // without it.
            if (GDIpictureCallback draw = GDIlayer().pictureCallback; draw && drawing_ && !GDIisOptionClick())
                draw(&dc_, std::uint32_t(a), &r, 2, 2, !(s_.flags & eGDIjstNoTabClip));
            x_ = r.right + sx(1);
            return true;
        }
        case eGDIjstBitmap:
            if (!param(pos, 4, a))
                return false;
            if (!beforeRun())
                return false;
            if (drawing_ && !GDIisOptionClick())
                drawCell(os::Handle(a));
            // A chosen cell holds for one bitmap only; the next one shows cell 0 unless another
            // eGDIjstIconCell comes before it. The reset is done when measuring too.
            iconCell_ = 0;
            x_ += sx(pictureBox) + sx(1);
            return true;
        case eGDIjstAngle:
            if (!param(pos, 2, a))
                return false;
            // The column's rectangle is dropped, since turned text runs down or up out of the
            // line; the caller's clip is saved first and comes back in the destructor.
            removeClip();
            angle_ = std::int32_t(a);
            // The font takes the angle without its sign and times ten: -90 asks for an escapement
            // of 900, -270 for 2700.
            remakeFont(std::abs(angle_) * 10);
            return true;
        case eGDIjstPair:
            if (!param(pos, 2, a) || !param(pos, 2, b))
                return false;
            removeClip();
            return true;
        case eGDIjstIconCell:
            if (!param(pos, 4, a))
                return false;
            iconCell_ = std::uint32_t(a);
            return true;
        default: return false;
        }
    }

    // A 16 x 16 cell of the bitmap into a 16 x 16 square (scaled) centred in the 31 x 31 box.
    void drawCell(os::Handle bitmap)
    {
        auto src = os::Dc::memory();
        if (!src->selectObject(bitmap))
            return;
        // The low half of iconCell_ is the column and the high half the row: 0x00020003 is column
        // 3, row 2, whose source starts at 48, 32. Source coordinates stay unscaled; only the
        // target square grows with the DC, and at scale 1 it lies (31 - 16) / 2 = 7 units inside
        // the box.
        std::int32_t col = std::int32_t(iconCell_ & 0xFFFF), row = std::int32_t(iconCell_ >> 16);
        std::int32_t box = sx(pictureBox), side = sx(bitmapCell);
        std::int32_t left = x_ + (box - side) / 2, top = y_ + (sy(pictureBox) - sy(bitmapCell)) / 2;
        dc_.stretchBlt(left, top, side, sy(bitmapCell), src.get(), col * bitmapCell, row * bitmapCell, bitmapCell,
                       bitmapCell, os::kSrcCopy);
    }

    GDIdrawTextStruct& s_;
    os::Dc& dc_;
    bool drawing_;
    std::vector<std::uint16_t> units_;
    double scaleX_ = 1.0, scaleY_ = 1.0;
    int columns_ = 0;
    bool bounded_ = false;
    int column_ = 0;
    int jst_ = jstStateLeft;
    std::int32_t startX_ = 0, x_ = 0, y_ = 0;
    std::int32_t angle_ = 0;
    std::uint32_t iconCell_ = 0;
    qfnt font_;
    std::uint8_t style_ = 0;
    std::uint32_t colour_ = 0;
    os::Handle madeFont_ = 0, oldFont_ = 0;
    bool escapementFont_ = false;
    bool clipChanged_ = false, hadClip_ = false, columnClipped_ = false;
    os::Region savedClip_;
};

}  // namespace

std::int32_t GDItextWidth(os::Dc* dc, const qchar* text, std::int32_t count)
{
    return dc ? widthOf(*dc, codePoints(text, count)) : 0;
}

std::int32_t GDIcharWidth(os::Dc* dc, qchar ch) { return GDItextWidth(dc, &ch, 1); }

namespace {

// Measures with a font made from spec for this call. The DC's own font is selected again before
// the made one is deleted, so a shared DC comes back with the font it had. A null spec measures as
// 0.
std::int32_t widthIn(os::Dc& dc, const qchar* text, std::int32_t count, const GDItextSpecStruct* spec)
{
    if (!spec)
        return 0;
    os::Handle font = GDIcreateFont(&spec->font, spec->style);
    os::Handle old = dc.selectObject(font);
    std::int32_t w = widthOf(dc, codePoints(text, count));
    if (old)
        dc.selectObject(old);
    GDIdeleteObject(font);
    return w;
}

}  // namespace

std::int32_t GDItextWidth(const qchar* text, std::int32_t count, const GDItextSpecStruct* spec)
{
    if (os::Dc* dc = GDI_memoryDc())
        return widthIn(*dc, text, count, spec);
    return GDItextWidthTS(text, count, spec);
}

std::int32_t GDIcharWidth(qchar ch, const GDItextSpecStruct* spec) { return GDItextWidth(&ch, 1, spec); }

// Uses a memory DC of its own for each call instead of the shared one from GDI_memoryDc, so it
// disturbs no other user of that DC, at the cost of creating one.
std::int32_t GDItextWidthTS(const qchar* text, std::int32_t count, const GDItextSpecStruct* spec)
{
    auto own = os::Dc::memory();
    return widthIn(*own, text, count, spec);
}

// Starts at the DC's current position and leaves it at the end of the run, so successive calls
// continue each other. An option click takes the run instead, and the position is not moved here.
void GDIdrawText(os::Dc* dc, const qchar* text, std::int32_t count)
{
    if (!dc)
        return;
    os::Point at = dc->currentPosition();
    std::u32string run = codePoints(text, count);
    if (GDIisOptionClick()) {
        handToOptionClick(dc, at.x, at.y, run);
        return;
    }
    drawRun(*dc, at.x, at.y, run, false);
}

void GDIdrawText(os::Dc* dc, std::int32_t x, std::int32_t y, const qchar* text, std::int16_t count, qjst jst)
{
    if (!dc)
        return;
    std::u32string run = codePoints(text, count);
    if (jst == jstRight || jst == jstCenter) {
        std::int32_t w = widthOf(*dc, run);
        // x is the right edge or the middle of the text: with x 100 and a width of 41, right gives
        // 59 and centre gives 80.
        x -= jst == jstRight ? w : w / 2;
    }
    if (GDIisOptionClick()) {
        handToOptionClick(dc, x, y, run);
        return;
    }
    drawRun(*dc, x, y, run, jst == jstRtlReading);
}

// Shortens text to the box, shrinks r to the text's place and draws if asked. The dots are written
// into the caller's buffer, so text must be writable up to capacity. On return count includes the
// dots, while the result is the number of original characters kept.
std::int32_t GDItextBox(os::Dc* dc, qrect* r, qchar* text, std::int32_t& count, std::int32_t capacity, qjst jst,
                        bool draw)
{
    if (!dc || !r)
        return 0;
    qrect given = *r;
    std::int32_t n = count < 0 ? 0 : count;
    std::int32_t kept = n;
    std::int32_t width = widthOf(*dc, codePoints(text, n));
    // The box's edges are inclusive: 10 to 59 is 50 wide.
    std::int32_t room = r->right - r->left + 1;
    if (width > room && n > 0) {
        std::int32_t ew = widthOf(*dc, ellipsis);
        kept = 1;
        for (std::int32_t k = n - 1; k >= 2; --k) {
            if (widthOf(*dc, codePoints(text, k)) + ew <= room) {
                kept = k;
                break;
            }
        }
        width = widthOf(*dc, codePoints(text, kept)) + ew;
        // Only as many dots as the buffer holds are written: 6 kept in a capacity of 8 leaves 2,
        // so count becomes 8 and the result is 6. width still counts the full ellipsis.
        std::int32_t dots = capacity - kept;
        dots = dots < 0 ? 0 : dots > 3 ? 3 : dots;
        for (std::int32_t i = 0; i < dots; ++i)
            text[kept + i] = '.';
        n = kept + dots;
    }
    if (jst == jstRight)
        r->left = r->right - width;
    else if (jst == jstCenter) {
        // A box from 0 to 99 with a text 40 wide becomes 30 to 70.
        r->left += (r->right - r->left - width + 1) / 2;
        r->right = r->left + width;
    } else {
        r->right = r->left + width;
    }
    if (draw) {
        os::Region saved;
        bool hadClip = dc->getClip(saved);
        // The clip is the box as it was given, since r has been narrowed by now, with one more
        // unit on the left. The text is drawn as left-justified because r->left already holds its
        // justified start.
        qrect clip{given.left - 1, given.top, given.right, given.bottom};
        GDIsetClipRect(dc, &clip);
        GDIdrawText(dc, r->left, r->top, text, std::int16_t(n), jstLeft);
        dc->selectClip(hadClip ? &saved : nullptr);
    }
    count = n;
    return kept;
}

bool GDIdrawTextJst(GDIdrawTextStruct* s)
{
    if (!s)
        return true;
    os::Dc* dc = s->dc ? s->dc : GDIgetTempDC();
    if (!dc)
        return true;
    if (s->spec)
        GDIsetTextColor(dc, s->spec->colour);
    // The Engine is a temporary that dies at the end of this statement, which restores font and
    // clip. s->x then holds the pen's end position; the text colour stays as the text last set it.
    Engine(*s, *dc, true).run();
    return true;
}

std::int32_t GDItextWidthJst(GDIdrawTextStruct* s)
{
    if (!s)
        return 0;
    os::Dc* dc = s->dc ? s->dc : s->fontDc ? s->fontDc : GDIgetTempDC();
    if (!dc)
        return 0;
    // Measuring works on a copy that starts at 0, so the final x is the extent and the caller's
    // struct does not move. Position escapes count as well: a move to 200 followed by a run 40
    // wide gives 240 at scale 1.
    GDIdrawTextStruct copy = *s;
    copy.x = 0;
    os::Color text = dc->textColor(), bk = dc->bkColor();
    {
        Engine(copy, *dc, false).run();
    }
    dc->setTextColor(text);
    dc->setBkColor(bk);
    return copy.x;
}

std::int32_t GDIaddDataToJstText(const std::uint8_t* bytes, std::int32_t count, qchar* out)
{
    // Each byte becomes one character of its own, 0x80 and above included, which is the
    // one-unit-per-byte form that Engine::param reads. out must have room for count characters.
    for (std::int32_t i = 0; i < count; ++i)
        out[i] = bytes[i];
    return count;
}

void GDIuseStyledTextColors(bool on) { styledColours = on; }

void GDIhiliteTextStart(os::Dc* dc, const qrect* r, std::int32_t)
{
    GDIhiliteRect(dc, r);
    if (dc)
        GDIsetTextColor(dc, hiliteText);
}

void GDIhiliteTextStartEx(os::Dc* dc, const qrect* r, std::int32_t, std::uint32_t textColour)
{
    if (!dc || GDIisOptionClick())
        return;
    if (r) {
        // The fill runs under a text colour chosen by the requested one, the highlight colour for
        // hiliteText and the other for the rest, and the old colour is put back before the new
        // text colour is set. Without a rectangle only the text colour changes.
        os::Color old = dc->setTextColor(GDIgetRealColor(textColour == hiliteText ? hiliteFill : hiliteOther));
        dc->fillRect(GDIexclusive(*r), GDIgetStockBrush(stockBlackBrush));
        dc->setTextColor(old);
    }
    GDIsetTextColor(dc, textColour);
}

}  // namespace klpw
