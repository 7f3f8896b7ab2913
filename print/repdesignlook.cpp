// print/repdesignlook: the fill, border and text look of report fields in the design window.
#include "print/repdesignlook.h"

#include <algorithm>
#include <string>

#include "fields/attributes.h"
#include "fields/styletable.h"
#include "library/qspec.h"
#include "os/dc.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wndborder.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/repdesignwin.h"
#include "print/reportfield.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// The look travels in two stages. REPapplyTextProperties reads the format's current field record,
// with REPfieldFrame decoding the frame columns, and leaves the result on a repdesignobject. The
// two drawing functions later work from that object without reading the record again. After a
// change to the record the properties must therefore be applied again, or the object goes on
// drawing its old look.
constexpr std::uint32_t plainFrameColour = 0x80000008u;
constexpr std::uint16_t plainFramePattern = 15;
constexpr std::uint32_t usualBorderColour = 0x80000034u;
constexpr std::int32_t edgeWidth = 2;
constexpr std::int32_t keepStyle = 255;
constexpr std::int32_t lowFourBits = 15;

bool givenColour(std::uint32_t c) { return c != 0 && c != std::uint32_t(WRdefaultColour); }

}  // namespace

// The fill and border are reset on each call, so nothing from an earlier field survives in them.
// The margins are left untouched when the result is false, so a caller that reads them regardless
// must initialise them first.
bool REPfieldFrame(crb& r, WNDborderStruct& border, REPfieldFill& fill, std::int32_t (&margins)[4], bool plain)
{
    bool any = false;
    fill = REPfieldFill{};
    const std::int32_t stored = r.getLong(WRfldPattern);
    const std::uint32_t back = std::uint32_t(r.getLong(WRfldBackColour)), fore = std::uint32_t(r.getLong(WRfldTextColour));
    // A field that names no colour of its own has no fill: it stands on the page's white.
    // The pattern is kept as its complement, as a section's is: stored 0 is pattern 15, the back
    // colour alone; stored 15 is no fill.
    if (const std::int32_t pattern = ~stored & lowFourBits; pattern != 0 && (givenColour(back) || givenColour(fore))) {
        // Stored 14 gives pattern 1 and stored 5 gives pattern 10; bits above the low four are
        // masked away.
        fill.pattern = std::uint16_t(pattern);
        // One given colour is enough for a fill, and the missing one then becomes the window
        // colour.
        fill.back = givenColour(back) ? back : std::uint32_t(REPcolourWindow);
        fill.fore = givenColour(fore) ? fore : std::uint32_t(REPcolourWindow);
        any = true;
    }
    border = WNDborderStruct{};
    if (const std::int32_t kind = r.getLong(WRfldBorderKind); kind != 0) {
        border.kind = std::int16_t(kind);
        border.outer = border.middle = border.inner = edgeWidth;
        if (plain) {
            // The plain pen ignores the stored border number and colour; only the border kind
            // still comes from the record.
            border.pen.colour = plainFrameColour;
            border.pen.pattern = plainFramePattern;
        } else {
            const FLDborder pen = FLDborderFromNumber(r.getLong(WRfldBorderNumber));
            border.pen.width = std::max(1, pen.kind);
            border.pen.pattern = std::uint16_t(pen.lineStyle);
            const std::uint32_t colour = std::uint32_t(r.getLong(WRfldBorderColour));
            border.pen.colour = colour != std::uint32_t(WRdefaultColour) && colour != 0 ? colour : usualBorderColour;
        }
        any = true;
    }
    if (any)
        REPfieldMargins(r, margins);
    return any;
}

void REPapplyTextProperties(repdesignobject& o, wrfmt& f)
{
    crb* r = WRFMTcurrentFieldRecord(f);
    if (!r)
        return;
    // Work starts from the object's present spec, so a font size of 0, a style of 255 or a missing
    // colour leaves that part as it was.
    FLDtextSpec spec = o.textSpec;
    qspec font;
    font.setPacked(QSPECfont, std::uint32_t(r->getLong(WRfldAppearance16)));
    if (font.second > 0) {
        qfnt q{};
        font.toFont(q, f.library(), true, font.second, 0);
        spec.font = q.number;
        spec.size = std::uint16_t(std::min(font.second, 255));
    }
    if (const std::int32_t style = r->getLong(WRfldFontStyle); style != keepStyle)
        spec.style = std::uint8_t(style);
    if (const std::uint32_t colour = std::uint32_t(r->getLong(WRfldSpecColour)); givenColour(colour))
        spec.colour = colour;
    // A negative stored alignment becomes 0.
    spec.property = std::uint32_t(std::max(0, r->getLong(WRfldJustify)));
    // The spec has to be on the object before the style is applied below, because the style works
    // on the object itself and would otherwise be overwritten.
    o.textSpec = spec;
    std::int32_t margins[4] = {};
    o.framed = REPfieldFrame(*r, o.frameBorder, o.frameFill, margins, false);
    // A style the field names (column 47) goes over its own font and text look.
    const std::int32_t style = r->getLong(WRfldStyleNumber);
    if (style > 0 && f.library() && STYLEtable(*f.library()).assignStyle(&o, style))
        fldstyletable::applyStyle(&o, STYLEfontName | STYLEfontSize | STYLEfontStyle | STYLEalign | STYLEtextColour,
                                  false);
}

bool REPpaintFieldFrame(repdesignobject& o, os::Win win, os::Dc* dc, const qrect& c)
{
    if (!dc || !o.framed)
        return false;
    // A reset fill has both colours 0, so an object framed only by a border skips the brush and
    // keeps its background.
    if (o.frameFill.back || o.frameFill.fore) {
        // A pattern's set bits take the foreground colour, the others the background colour.
        GDIsetTextColor(dc, o.frameFill.fore);
        GDIsetBkColor(dc, o.frameFill.back);
        os::Handle brush = GDIcreateBrush(o.frameFill.pattern);
        GDIfillRect(dc, &c, brush);
        GDIdeleteObject(brush);
    }
    if (o.frameBorder.kind != 0)
        WNDpaintBorder(win, dc, &c, &o.frameBorder);
    return true;
}

void REPdrawFieldLabel(repdesignobject& o, os::Dc* dc, const qrect& c, const std::string& label, std::int32_t insetX,
                       std::int32_t insetY)
{
    if (!dc || label.empty())
        return;
    qfnt q = FLDfontOf(&o);
    const std::uint16_t length = std::uint16_t(std::min<std::size_t>(label.size(), 0xFFFF));
    const std::int32_t width = GDItextWidth(label.c_str(), length, &q);
    std::int32_t x = c.left + insetX;
    // With a client rectangle of 0 to 99, an inset of 3 and a text width of 40, right alignment
    // starts at 100 - 3 - 40 = 57 and centring at 30. A text 120 wide would start at -23, so the
    // maximum brings it back to 3 and its beginning stays visible.
    if (o.textSpec.property == std::uint32_t(PRIjustRight))
        x = std::max(x, c.right + 1 - insetX - width);
    else if (o.textSpec.property == std::uint32_t(PRIjustCentre))
        x = std::max(x, c.left + (c.right - c.left + 1 - width) / 2);
    os::Handle font = GDIcreateFont(&q, q.style);
    os::Handle old = dc->selectObject(font);
    dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(dc, o.textSpec.colour);
    GDIdrawText(dc, x, c.top + insetY, label.c_str(), length, 0);
    // The old font goes back first, since a font must not be deleted while it is selected into a
    // device context.
    dc->selectObject(old);
    GDIdeleteObject(font);
}
