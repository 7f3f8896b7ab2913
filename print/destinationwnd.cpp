// print/destinationwnd: drawing a page's objects on a device context, and the printer's page
// images.
#include "print/destinationwnd.h"

#include <algorithm>
#include <string>

#include "core/unicode.h"
#include "os/bitmap.h"
#include "os/color.h"
#include "os/dc.h"
#include "os/region.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gdipictures.h"
#include "platform/wndborder.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/units.h"
#include "values/fldval.h"

namespace {

// System colours (the top bit) have no meaning on paper: ink is black, paper white.
// As a fill pattern, no fill; as a pen's line style, no line.
constexpr std::uint16_t noPattern = 15;

os::Color ink(std::uint32_t c, os::Color otherwise) { return (c & 0x80000000u) ? otherwise : os::Color(c & 0xffffffu); }

// A line or frame width: micrometres when the border says so, else points; at least a pixel.
std::int32_t penPixels(os::Dc* dc, const PRIborder& border)
{
    if (border.width == 0)
        return 1;
    const std::int32_t microns = border.negative ? std::int32_t(border.width)
                                                 : std::int32_t((std::int64_t(border.width) * 25400 + 36) / 72);
    return std::max(1, PRIdeviceMicronsToPixels(dc, microns, false));
}

// A border of its kind all round, in the object's pen.
WNDborderStruct frameOf(os::Dc* dc, const PRIborder& border)
{
    WNDborderStruct frame;
    frame.kind = border.kind;
    frame.pen.width = penPixels(dc, border);
    frame.pen.pattern = border.value16;
    frame.pen.colour = border.value32;
    return frame;
}

}  // namespace

std::u32string PRIobjectText(fldval& value)
{
    const unsigned char* data = nullptr;
    std::int32_t length = 0;
    value.getCharData(CHRencUtf8, data, length);
    std::u32string out;
    for (std::int32_t i = 0; data && i < length; ++i)
        out += CHRunicode::getUtf8EncodedChar(data, length, i, true);
    return out;
}

prioutwnd::prioutwnd(int type, std::uint8_t flags) : prioutobj(type, flags), dc_(os::Dc::memory()) {}

prioutwnd::~prioutwnd()
{
    dc_.reset();
    if (pen_)
        os::deleteObject(pen_);
    if (brush_)
        os::deleteObject(brush_);
}

void prioutwnd::devicePixels(const PRIposition& p, std::int32_t& l, std::int32_t& t, std::int32_t& r,
                             std::int32_t& b) const
{
    PRIrect px;
    PRIdeviceRectToPixels(dc_.get(), PRIrect{p.left, p.top, p.right, p.bottom}, px);
    l = px.left, t = px.top, r = px.right + 1, b = px.bottom + 1;
}

void prioutwnd::selectPenAndBrush(const PRIobject& o, bool filled)
{
    if (pen_)
        os::deleteObject(pen_);
    if (brush_)
        os::deleteObject(brush_);
    // Line style 15 is no line: a fill printed apart from its frame.
    pen_ = o.border.value16 == noPattern
               ? os::stockObject(os::StockNullPen)
               : os::createPen(os::PenSolid, penPixels(dc_.get(), o.border), ink(o.foreground, os::rgb(0, 0, 0)));
    brush_ = filled ? os::createSolidBrush(ink(o.background, os::rgb(255, 255, 255))) : os::stockObject(os::StockNullBrush);
    dc_->selectObject(pen_);
    dc_->selectObject(brush_);
}

int prioutwnd::renderObject(PRIobject& o, const PRIrect& clip)
{
    if (!dc_)
        return PRIerrNoMemory;
    const int level = dc_->saveState();
    PRIrect px;
    PRIdeviceRectToPixels(dc_.get(), clip, px);
    dc_->intersectClip(os::Rect{px.left, px.top, px.right + 1, px.bottom + 1});
    const int e = prioutobj::renderObject(o, clip);
    dc_->restoreState(level);
    return e;
}

int prioutwnd::renderLine(PRIobject& o)
{
    std::int32_t l, t, r, b;
    devicePixels(o.position, l, t, r, b);
    selectPenAndBrush(o, false);
    dc_->moveTo(l, t);
    dc_->lineTo(r - 1, b - 1);
    return 0;
}

// A shape's rectangle in device pixels, with its pen and (for a patterned shape) fill selected.
os::Rect prioutwnd::shapeFrame(const PRIobject& o)
{
    std::int32_t l, t, r, b;
    devicePixels(o.position, l, t, r, b);
    selectPenAndBrush(o, o.pattern != 0 && o.pattern != noPattern);
    return os::Rect{l, t, r, b};
}

int prioutwnd::renderRectangle(PRIobject& o)
{
    dc_->rectangle(shapeFrame(o));
    return 0;
}

int prioutwnd::renderRoundRect(PRIobject& o)
{
    const os::Rect frame = shapeFrame(o);
    const std::int32_t corner = std::max(2, std::min(frame.width(), frame.height()) / 4);
    dc_->roundRect(frame, corner, corner);
    return 0;
}

int prioutwnd::renderOval(PRIobject& o)
{
    dc_->ellipse(shapeFrame(o));
    return 0;
}

int prioutwnd::renderFill(PRIobject& o)
{
    std::int32_t l, t, r, b;
    devicePixels(o.position, l, t, r, b);
    // The fill: none for patterns 0 and 15, the background alone for 1, else the pattern's set
    // pixels in the foreground on the background.
    if (o.pattern == 1) {
        const os::Handle fill = os::createSolidBrush(ink(o.background, os::rgb(255, 255, 255)));
        dc_->fillRect(os::Rect{l, t, r, b}, fill);
        os::deleteObject(fill);
    } else if (o.pattern != 0 && o.pattern != noPattern) {
        const os::Handle fill = GDIcreateBrush(o.pattern);
        const os::Color text = dc_->setTextColor(ink(o.foreground, os::rgb(0, 0, 0)));
        const os::Color back = dc_->setBkColor(ink(o.background, os::rgb(255, 255, 255)));
        dc_->fillRect(os::Rect{l, t, r, b}, fill);
        dc_->setTextColor(text);
        dc_->setBkColor(back);
        GDIdeleteObject(fill);
    }
    // A frame's border: the sides of its first border value (left, top, right, bottom), or a
    // border of its kind all round in its pen.
    const std::int32_t sides = o.border.kind ? o.border.values[0] : 0;
    if (!(sides & 0xf) && o.border.kind != 0 && r > l && b > t) {
        qrect rect{l, t, r - 1, b - 1};
        WNDborderStruct frame = frameOf(dc_.get(), o.border);
        WNDpaintBorder(0, dc_.get(), &rect, &frame);
    } else if (sides & 0xf) {
        const std::int32_t w = std::max(1, std::min({std::int32_t(o.border.kind), (r - l) / 2, (b - t) / 2}));
        const os::Handle pen = os::createSolidBrush(ink(o.foreground, os::rgb(0, 0, 0)));
        if (sides & 1)
            dc_->fillRect(os::Rect{l, t, l + w, b}, pen);
        if (sides & 2)
            dc_->fillRect(os::Rect{l, t, r, t + w}, pen);
        if (sides & 4)
            dc_->fillRect(os::Rect{r - w, t, r, b}, pen);
        if (sides & 8)
            dc_->fillRect(os::Rect{l, b - w, r, b}, pen);
        os::deleteObject(pen);
    }
    return 0;
}

int prioutwnd::renderBitmap(PRIobject& o)
{
    os::BitmapInfo info;
    if (!o.value || !os::bitmapInfo(os::Handle(o.value->getLong()), info) || info.width <= 0 || info.height <= 0)
        return 0;
    std::int32_t l, t, r, b;
    devicePixels(o.position, l, t, r, b);
    if (r <= l || b <= t)
        return 0;
    std::unique_ptr<os::Dc> source = os::Dc::memory();
    const os::Handle before = source->selectObject(os::Handle(o.value->getLong()));
    dc_->stretchBlt(l, t, r - l, b - t, source.get(), 0, 0, info.width, info.height, os::kSrcCopy);
    source->selectObject(before);
    return 0;
}

int prioutwnd::renderPicture(PRIobject& o)
{
    std::int32_t l, t, r, b;
    devicePixels(o.position, l, t, r, b);
    if (r <= l || b <= t)
        return 0;
    qrect rect{l, t, r - 1, b - 1};
    // The border first, in the object's pen; the picture inside it.
    if (o.border.kind != 0) {
        WNDborderStruct frame = frameOf(dc_.get(), o.border);
        WNDpaintBorder(0, dc_.get(), &rect, &frame);
        WNDinsetBorderRect(0, &rect, &frame);
    }
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    if (o.value)
        o.value->getRaw(data, length);
    if (!data || length <= 0 || rect.right < rect.left || rect.bottom < rect.top)
        return 0;
    // A picture that cannot be decoded draws nothing: the rest of the page still prints.
    GDIdrawPicture(dc_.get(), data, length, std::int16_t(o.just), &rect, 0, 0);
    return 0;
}

int prioutwnd::renderText(PRIobject& o)
{
    if (!o.value)
        return 0;
    std::int32_t l, t, r, b;
    devicePixels(o.position, l, t, r, b);
    const std::u32string text = PRIobjectText(*o.value);
    if (collected_ && !text.empty()) {
        if (!collected_->empty())
            *collected_ += o.position.top == collectedTop_ ? std::string("\t") : lineEnd();
        collectedTop_ = o.position.top;
        const unsigned char* data = nullptr;
        std::int32_t length = 0;
        o.value->getCharData(CHRencUtf8, data, length);
        if (data && length > 0)
            collected_->append(reinterpret_cast<const char*>(data), std::size_t(length));
    }
    const os::Handle font = GDIcreateDcFont(&o.font, o.font.style, dc_.get());
    const os::Handle before = font ? dc_->selectObject(font) : 0;
    dc_->setTextColor(ink(o.textColour, os::rgb(0, 0, 0)));
    dc_->setBkMode(1);
    std::int32_t x = l;
    if (o.just != PRIjustLeft && text.find(U'\n') == std::u32string::npos) {
        const std::int32_t w = dc_->textExtent(text).cx;
        x = o.just == PRIjustRight ? r - w : l + (r - l - w) / 2;
    }
    const os::Rect box{l, t, r, b};
    dc_->extTextOut(x, t, os::TextClipped, &box, text);
    if (font) {
        dc_->selectObject(before);
        // The font is the drawing layer's cached one: released, not destroyed, or every later
        // text in the same font drew in the window's own bold font.
        GDIdeleteObject(font);
    }
    return 0;
}

int prioutwnd::renderOwnerDrawn(PRIobject& o)
{
    if (!document)
        return 0;
    PRIdrawRequest request{dc_.get(), &o};
    return PRIdocSend(*document, PRImsgDrawObject, 0, &request);
}

// ---- the printer ----

prioutpageimage::prioutpageimage()
    : prioutwnd(PRDprinter, PRDfTakesText | PRDfPreparable | PRDfOffered | PRDfPaged)
{
}

prioutpageimage::~prioutpageimage()
{
    dc_.reset();
    if (page_)
        os::deleteObject(page_);
}

int prioutpageimage::printPart(int part, std::int32_t page)
{
    if (!document || !dc_)
        return PRIerrNotDocument;
    PRIpagePos pos;
    pos.page = page;
    pos.pagePart = page << 16 | part;
    PRIdocPageGeometry(*document, pos);
    PRIrect px;
    PRIdeviceRectToPixels(dc_.get(), PRIrect{0, 0, pos.printable.right - pos.printable.left,
                                             pos.printable.bottom - pos.printable.top}, px);
    const os::Handle bitmap = os::createBitmap(px.right + 1, px.bottom + 1, 32);
    if (!bitmap)
        return PRIerrNoMemory;
    const os::Handle before = dc_->selectObject(bitmap);
    const os::Handle paper = os::createSolidBrush(os::rgb(255, 255, 255));
    dc_->fillRect(os::Rect{0, 0, px.right + 1, px.bottom + 1}, paper);
    os::deleteObject(paper);
    const int e = renderPage(part, page);
    dc_->selectObject(before);
    if (page_)
        os::deleteObject(page_);
    page_ = bitmap;
    ++drawn_;
    return e;
}
