// print/reportbackground: the background of a report's pages. A report class may give its pages
// a picture (placed in the printable area within the report's margins, scaled over it or at its
// own size) and a frame with a fill and a border around the whole paper or the page body. Both
// are added when a page starts, before any section prints on it, so sections print over them.
// The frame lives in an area of its own (id 1, below every section's area) that the page header
// closes again.
#include <algorithm>

#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/reportfield.h"
#include "print/reportprinter.h"
#include "print/units.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Columns of a report class's main record that hold its background.
enum : int {
    colPen = 12,
    colSides = 13,  // stored inverted
    colPenColour = 18,
    colFill = 32,
    colMode = 53,
    colPatternNumber = 54,
    colFillColour = 55,
};
// Columns of the background picture record.
enum : int { pictureLeft = 4, pictureTop = 5 };
constexpr std::uint32_t keepColour = 0x80000031u;

bool bit(std::int32_t bits, int n) { return (std::uint32_t(bits) >> n) & 1u; }

std::int32_t longIn(crb* record, int column)
{
    fldval* v = record ? record->getFieldVal(column, false) : nullptr;
    return v && !v->isNull() ? v->getLong() : 0;
}

}  // namespace

int REPbackgroundSettings(wrfmt& format, REPpageBackground& out)
{
    // Expected fresh: the caller's record is filled, never cleared here.
    crb* main = format.mainRecord();
    if (!main)
        return REPbackgroundNone;
    out.pen = format.mainLong(colPen);
    out.penColour = std::uint32_t(format.mainLong(colPenColour));
    out.sides = std::uint8_t(~std::uint32_t(format.mainLong(colSides)) & 0xfu);
    if (format.mainLong(colFill) != 0)
        out.pattern = std::uint16_t(format.mainLong(colPatternNumber) + 1);
    const std::uint32_t fill = std::uint32_t(format.mainLong(colFillColour));
    out.fillColour = fill == keepColour || fill == 0 ? REPcolourPaper : fill;
    fldval* v = main->getFieldVal(WRmainBackground, false);
    crb* picture = v && v->type() == fftCrb ? v->getCrb(false) : nullptr;
    if (fldval* p = picture ? picture->getFieldVal(WRbackPicture, false) : nullptr) {
        unsigned char* data = nullptr;
        std::int32_t length = 0;
        if (p->type() == fftPicture && !p->isNull())
            p->getRaw(data, length);
        if (data && length > 0) {
            out.picture.setData(fftPicture, data, length, p->subtype());
            out.pictureOptions = longIn(picture, WRbackMode);
            out.pictureX = longIn(picture, pictureLeft);
            out.pictureY = longIn(picture, pictureTop);
        }
    }
    if (out.sides == 0 && out.pattern == 0)
        return REPbackgroundNone;
    return format.mainLong(colMode);
}

int REPoutputBackground(PRIdocument& d, PRIarea& area, const REPpageBackground& bg, const std::int32_t* inset)
{
    if (int e = PRIdefineArea(&d, area))
        return e;
    PRIobject frame;
    frame.kind = PRIkindLastShape;
    frame.ownerTag = area.id;
    const std::int32_t in = inset ? *inset : 0;
    frame.position = PRIposition{in, in, area.position.right - area.position.left - in,
                                 area.position.bottom - area.position.top - in, area.position.hpart, area.position.page,
                                 area.id, PRImodeArea};
    frame.pattern = bg.pattern;
    frame.background = bg.fillColour;
    frame.foreground = bg.penColour;
    frame.border.kind = bg.sides ? std::int16_t(std::max(bg.pen, std::int32_t(1))) : 0;
    frame.border.values[0] = bg.sides;
    if (!(bg.pattern == 1 && bg.fillColour != 0))
        frame.flags1 |= PRIf1Kept;
    return PRIaddObject(&d, frame);
}

void repprintobj::pageBackground(PRIdocument& d, const PRIpagePos& pos)
{
    REPpageBackground bg;
    backgroundKind = REPbackgroundSettings(*format, bg);
    const std::int16_t page = std::int16_t(currentPage);
    // The frame goes first: a solid fill would hide a picture placed before it.
    if (backgroundKind == REPbackgroundPaper || backgroundKind == REPbackgroundBody) {
        const PRIrect& r = backgroundKind == REPbackgroundPaper ? pos.paper : pos.body;
        PRIarea area;
        area.id = REPbackgroundArea;
        area.position = PRIposition{r.left - pos.paper.left, r.top - pos.paper.top, r.right - pos.paper.left,
                                    r.bottom - pos.paper.top, 1, page, 0, PRImodePaper};
        if (int e = REPoutputBackground(d, area, bg, nullptr))
            pendingError = e;
    }
    if (bg.picture.type() != fftPicture)
        return;
    PRIobject o;
    o.kind = PRIkindPicture;
    o.value = &bg.picture;
    const std::int32_t width = pos.printable.right - pos.printable.left + 1;
    const std::int32_t height = pos.printable.bottom - pos.printable.top + 1;
    o.position = PRIposition{params.leftMargin, params.topMargin, width - params.rightMargin - 1,
                             height - params.bottomMargin - 1, 1, page, 0, REPmodePrintable};
    const bool scaled = bit(bg.pictureOptions, WRbackScaledBit), tiled = bit(bg.pictureOptions, WRbackTiledBit);
    if (!scaled)
        o.flags1 |= PRIf1GrowSideways | PRIf1GrowDown;
    if (tiled)
        o.flags2 |= PRIf2GrowArea;
    if (!scaled && !tiled) {
        // At its own size, moved by the picture's offsets.
        o.position.left += REPmilsToMicrons(bg.pictureX);
        o.position.top += REPmilsToMicrons(bg.pictureY);
    }
    if (int e = PRIaddObject(&d, o))
        pendingError = e;
}
