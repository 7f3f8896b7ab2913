// print/destinationprinter: the printer destination's document, pages and drawing on PDF pages.
#include "print/destinationprinter.h"

#include <algorithm>
#include <cstdio>

#include "core/texts.h"
#include "core/unicode.h"
#include "os/bitmap.h"
#include "os/color.h"
#include "os/dc.h"
#include "os/font.h"
#include "os/pdfpages.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gdipictures.h"
#include "platform/gdistate.h"
#include "platform/wndborder.h"
#include "print/destinationwnd.h"
#include "print/document.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/units.h"
#include "values/fldval.h"

namespace {

// Pattern 15 draws nothing: penWidth answers 0 for it and the shape renderers leave the inside
// open.
constexpr std::uint16_t noPattern = 15;
constexpr std::uint16_t solidFill = 1;
// Line styles drawn as dashes of points: 25 one on, one off; 26 one on, three off.
constexpr std::uint16_t dashedOneOne = 25, dashedOneThree = 26;
// A point is 25400 / 72 = 352.8 micrometres, rounded up here. penWidth uses it for a border of
// width 0, which at 600 dots per inch comes to about 8 pixels.
constexpr std::int32_t micronsPerPoint = 353;
// A picture drawn through the drawing layer is at most this many pixels a side.
constexpr std::int32_t largestPicture = 4000;
// The product's name, the document's name when it has none.
constexpr int productNameText = 1;
// The height the drawing layer gives a font that names none.
constexpr std::int32_t defaultFontPixels = 16;

// The printer job that runs: one at a time, shared by the table's object (which a preparation
// holds) and the objects of each run.
struct printerJob {
    // Owns the open document. Null means that none is begun, which is what isStarted tests.
    std::unique_ptr<PRIprinterDC> dc;
    bool pageOpen = false;
    // Independent of dc: prepare sets it before a document exists, the first run that attaches
    // opens one, and detach leaves that one open while this is set.
    bool prepared = false;
};
printerJob& running()
{
    static printerJob j;
    return j;
}

// With the top bit set the value is no literal colour and the caller's default is taken:
// 0x80000033 gives otherwise, 0x0000ff gives that colour itself.
os::Color ink(std::uint32_t c, os::Color otherwise) { return (c & 0x80000000u) ? otherwise : os::Color(c & 0xffffffu); }

// The on and off lengths of a line style, in pixels of a resolution: none for solid.
std::vector<double> dashesOf(std::uint16_t style, std::int32_t dpi)
{
    // Dashes scale with the resolution, so they keep their length on paper: at 600 dots per inch a
    // point is 8.33 pixels, and style 26 gives 8.33 on and 25 off.
    const double point = dpi / 72.0;
    if (style == dashedOneOne)
        return {point, point};
    if (style == dashedOneThree)
        return {point, 3 * point};
    if (style <= solidFill || style >= 32)
        return {};
    // Any other style: the first row of its pattern, a point per bit, on and off in runs.
    os::BitmapInfo info;
    os::SurfaceRef bits = os::bitmapSurface(GDI_patternBitmap(style));
    if (!bits || !os::bitmapInfo(GDI_patternBitmap(style), info) || info.width < 8)
        return {};
    std::vector<double> runs;
    // Runs alternate and begin with on, so the place in the vector alone tells which kind a run
    // is. A row 11100111 at 72 dots per inch pushes 3 and 2 in the loop and the last 3 after it.
    bool on = true;
    double run = 0;
    for (int x = 0; x < 8; ++x) {
        const bool set = bits->get(x, 0) == os::kBlackPixel;
        if (set != on) {
            runs.push_back(run);
            run = 0;
            on = set;
        }
        run += point;
    }
    runs.push_back(run);
    if (runs.front() == 0)  // starts off: dashes begin with their first on run
        runs.erase(runs.begin()), runs.push_back(0);
    // An even count keeps on and off in pairs: 3, 2, 3 becomes 3, 2, 3, 0.
    if (runs.size() % 2)
        runs.push_back(0);
    // A row set throughout arrives here as 8, 0 at 72 dots per inch. With no off length it is not
    // a dash, and the empty answer means a solid line.
    return runs.size() >= 2 && runs[1] > 0 ? runs : std::vector<double>{};
}

// Packs the pattern into a byte for each row with the leftmost pixel in the top bit: black at x 0
// and 2 gives 0x80 | 0x20 = 0xa0. On false, rows is not filled and must not be used.
bool patternRows(std::uint16_t pattern, std::uint8_t rows[8])
{
    os::SurfaceRef bits = os::bitmapSurface(GDI_patternBitmap(pattern));
    if (!bits)
        return false;
    for (int y = 0; y < 8; ++y) {
        rows[y] = 0;
        for (int x = 0; x < 8; ++x)
            if (bits->get(x, y) == os::kBlackPixel)
                rows[y] = std::uint8_t(rows[y] | (0x80 >> x));
    }
    return true;
}

}  // namespace

prioutprinter::prioutprinter() : prioutobj(PRDprinter, PRDfTakesText | PRDfPreparable | PRDfOffered | PRDfPaged) {}

// The result of endDocument is dropped here, so a caller that needs the error of a failed job has
// to call detach first.
prioutprinter::~prioutprinter()
{
    // A run whose document is still open ends it (a preparation keeps it for the next run).
    if (isAttached() && !running().prepared)
        endDocument();
}

int prioutprinter::attachTo(PRIdocument& d, PRIsettings& s)
{
    if (int e = prioutobj::attachTo(d, s))
        return e;
    // A document that is already open is joined as it stands: its title and file stay those of the
    // run that began it, and this run's device name is not read.
    if (isStarted())
        return 0;
    // The job stored with the document goes before the current one, so a later change of the
    // current job does not reach it.
    PRIjob* job = d.deviceJob ? d.deviceJob.get() : PRIcurrentJob();
    if (!job)
        return PRIerrNoPrinter;
    return beginDocument(*job);
}

int prioutprinter::detach()
{
    if (!isAttached())
        return PRIerrState;
    // An error here does not stop the base's detach below, so the object does not stay attached
    // after a failed job. The job's error is the one reported.
    const int e = running().prepared ? 0 : endDocument();
    const int b = prioutobj::detach();
    return e ? e : b;
}

// Marks the state and no more: the settings are unused, and the document is opened by the next
// attachTo with the settings of that run.
int prioutprinter::prepare(PRIsettings&)
{
    running().prepared = true;
    return 0;
}

// Ends the document that the prepared runs shared and answers how its closing went. If no run has
// attached since prepare, there is nothing to end and the answer is 0.
int prioutprinter::unprepare()
{
    if (!running().prepared)
        return PRIerrState;
    running().prepared = false;
    return isStarted() ? endDocument() : 0;
}

bool prioutprinter::isPrepared() const { return running().prepared; }

bool prioutprinter::isStarted() const { return running().dc != nullptr; }

// Opens the job first and then names it. Both settings and document may be null: the pages then go
// to the queue under the product's name.
int prioutprinter::beginDocument(PRIjob& job)
{
    printerJob& j = running();
    if (j.dc)
        return PRIerrState;
    // A device name in the settings is a file to print to; without one the pages go to the queue.
    std::string file;
    if (settings && !settings->deviceName.isEmpty())
        file.assign(reinterpret_cast<const char*>(settings->deviceName.chars()), std::size_t(settings->deviceName.length()));
    if (int e = PRIopenJobDC(j.dc, job, file))
        return e;
    std::string title;
    if (document && document->name && !document->name->isEmpty())
        title.assign(reinterpret_cast<const char*>(document->name->chars()), std::size_t(document->name->length()));
    else {
        str255 product;
        RESloadString(productNameText, product);
        title.assign(reinterpret_cast<const char*>(product.chars()), std::size_t(product.length()));
    }
    j.dc->title = title;
    j.dc->pages->setTitle(title);
    pagesBegun_ = 0;
    return 0;
}

int prioutprinter::endDocument()
{
    printerJob& j = running();
    if (!j.dc)
        return PRIerrState;
    // writeText can leave a page open between calls, so it is ended before the job closes.
    endPage();
    // Read before the move below hands the job away. The name stays empty for a document that went
    // to the queue.
    lastFile_ = j.dc->spooled ? std::string() : j.dc->file;
    lastError_.clear();
    const int e = PRIcloseJobDC(std::move(j.dc), lastError_);
    // Whether or not the call took the pointer over, dc is null from here on. Otherwise isStarted
    // would still answer true and the next beginDocument would fail with PRIerrState.
    j.dc.reset();
    return e;
}

int prioutprinter::endPage()
{
    printerJob& j = running();
    if (j.dc && j.pageOpen)
        j.dc->pages->endPage();
    j.pageOpen = false;
    return 0;
}

int prioutprinter::newPage(const PRIpagePos& pos)
{
    printerJob& j = running();
    if (!j.dc)
        return PRIerrNotDocument;
    endPage();
    // The paper's edges are inclusive micrometres, hence the + 1: 0 to 209999 is 210 mm, at 600
    // dots per inch about 4961 pixels.
    const std::int32_t w = PRImicronsToPixels(pos.paper.right - pos.paper.left + 1, j.dc->pages->dpiX());
    const std::int32_t h = PRImicronsToPixels(pos.paper.bottom - pos.paper.top + 1, j.dc->pages->dpiY());
    j.dc->pages->beginPage(w, h);
    j.pageOpen = true;
    textX_ = textY_ = 0;
    ++pagesBegun_;
    return 0;
}

int prioutprinter::printPart(int part, std::int32_t page)
{
    if (!document || !isStarted())
        return PRIerrNotDocument;
    PRIpagePos pos;
    pos.page = page;
    // The page is in the upper 16 bits and the part in the lower: page 3, part 1 gives 0x30001.
    // The geometry call then fills in the paper that newPage measures.
    pos.pagePart = page << 16 | part;
    PRIdocPageGeometry(*document, pos);
    if (int e = newPage(pos))
        return e;
    // A page that fails still ends, so the next one starts clean.
    const int e = renderPage(part, page);
    endPage();
    return e;
}

int prioutprinter::writeText(const char* text, std::int32_t length, bool newLine, bool formFeed)
{
    printerJob& j = running();
    if (!j.dc)
        return PRIerrNotPrepared;
    if (!j.pageOpen) {
        PRIpagePos pos;
        PRIrect printable;
        PRIpageRects(nullptr, pos.paper, printable);
        newPage(pos);
    }
    os::Dc* measure = j.dc->measure;
    const os::Handle font = GDIcreateDcFont(&GDIfixedFont, 0, measure);
    const std::u32string t = os::textFrom1252(std::string_view(text, std::size_t(std::max(0, length))));
    j.dc->pages->text(textX_, textY_, font, os::rgb(0, 0, 0), t);
    const std::int32_t lineHeight = j.dc->pages->textHeight(font);
    GDIdeleteObject(font);
    // A form feed goes before a line end when both are asked for. The next text finds no open
    // page, and newPage puts it back at the top.
    if (formFeed)
        endPage();
    else if (newLine)
        textY_ += lineHeight, textX_ = 0;
    return 0;
}

// ---- drawing ----

os::Rect prioutprinter::pixels(const PRIposition& p) const
{
    const os::PdfPages& pages = *running().dc->pages;
    // Positions count from the corner of the printable area but the PDF page from that of the
    // paper, so the corner is added before converting.
    const std::int32_t ox = pagePos.printable.left, oy = pagePos.printable.top;
    // Edges are converted one by one, not as a width, so objects that share an edge get the same
    // pixel for it. The + 1 makes the inclusive right and bottom exclusive: a position whose left
    // equals its right still covers one pixel.
    return os::Rect{PRImicronsToPixels(p.left + ox, pages.dpiX()), PRImicronsToPixels(p.top + oy, pages.dpiY()),
                    PRImicronsToPixels(p.right + ox, pages.dpiX()) + 1,
                    PRImicronsToPixels(p.bottom + oy, pages.dpiY()) + 1};
}

std::int32_t prioutprinter::penWidth(const PRIobject& o) const
{
    if (o.border.value16 == noPattern)
        return 0;
    // A width of 0 stands for one point. With negative set, the width is already in micrometres;
    // otherwise it is in points and is rounded: 2 points give (50800 + 36) / 72 = 706 micrometres.
    const std::int32_t microns = o.border.width == 0   ? micronsPerPoint
                                 : o.border.negative ? std::int32_t(o.border.width)
                                                     : std::int32_t((std::int64_t(o.border.width) * 25400 + 36) / 72);
    // At least 1, because 0 is the answer for no pen and a very thin line would otherwise vanish.
    return std::max(1, PRImicronsToPixels(microns, running().dc->pages->dpiX()));
}

void prioutprinter::clipToPage(const PRIrect& clip)
{
    PRIposition p;
    p.left = clip.left, p.top = clip.top, p.right = clip.right, p.bottom = clip.bottom;
    running().dc->pages->clip(pixels(p));
}

int prioutprinter::renderObject(PRIobject& o, const PRIrect& clip)
{
    printerJob& j = running();
    if (!j.dc || !j.pageOpen)
        return PRIerrNotDocument;
    // A PDF clip can only be narrowed until the saved state returns, so without this pair one
    // object's clip would cut the next object. The restore also runs when the renderer fails.
    j.dc->pages->save();
    clipToPage(clip);
    const int e = prioutobj::renderObject(o, clip);
    j.dc->pages->restore();
    return e;
}

int prioutprinter::renderLine(PRIobject& o)
{
    os::PdfPages& pages = *running().dc->pages;
    const std::int32_t width = penWidth(o);
    if (!width)
        return 0;
    const os::Rect r = pixels(o.position);
    // The right and bottom of r are exclusive, so the line ends one pixel inside them.
    pages.line(os::Point{r.left, r.top}, os::Point{r.right - 1, r.bottom - 1}, ink(o.foreground, os::rgb(0, 0, 0)),
               width, dashesOf(o.border.value16, pages.dpiX()));
    return 0;
}

int prioutprinter::renderRectangle(PRIobject& o)
{
    // The pattern only decides between open and filled: 0 and 15 leave the inside open, and other
    // numbers fill evenly with the background colour. The rounded rectangle and the oval use the
    // same test.
    const bool filled = o.pattern != 0 && o.pattern != noPattern;
    running().dc->pages->rectangle(pixels(o.position), filled ? ink(o.background, os::rgb(255, 255, 255)) : os::kInvalidColor,
                                   ink(o.foreground, os::rgb(0, 0, 0)), penWidth(o));
    return 0;
}

int prioutprinter::renderRoundRect(PRIobject& o)
{
    const os::Rect r = pixels(o.position);
    // A quarter of the shorter side: 400 by 100 pixels gives 25.
    const std::int32_t corner = std::max(2, std::min(r.width(), r.height()) / 4);
    const bool filled = o.pattern != 0 && o.pattern != noPattern;
    running().dc->pages->roundRect(r, corner, corner, filled ? ink(o.background, os::rgb(255, 255, 255)) : os::kInvalidColor,
                                   ink(o.foreground, os::rgb(0, 0, 0)), penWidth(o));
    return 0;
}

int prioutprinter::renderOval(PRIobject& o)
{
    const bool filled = o.pattern != 0 && o.pattern != noPattern;
    running().dc->pages->ellipse(pixels(o.position), filled ? ink(o.background, os::rgb(255, 255, 255)) : os::kInvalidColor,
                                 ink(o.foreground, os::rgb(0, 0, 0)), penWidth(o));
    return 0;
}

int prioutprinter::renderFill(PRIobject& o)
{
    os::PdfPages& pages = *running().dc->pages;
    const os::Rect r = pixels(o.position);
    if (r.empty())
        return 0;
    const os::Color fore = ink(o.foreground, os::rgb(0, 0, 0)), back = ink(o.background, os::rgb(255, 255, 255));
    std::uint8_t rows[8];
    // Solid takes the background colour and other patterns mix both colours. With 0, 15 or a
    // pattern that has no bitmap the area stays as it is.
    if (o.pattern == solidFill)
        pages.rectangle(r, back, 0, 0);
    else if (o.pattern != 0 && o.pattern != noPattern && patternRows(o.pattern, rows))
        pages.pattern(r, rows, fore, back);
    // A frame's border: the sides its first border value names, or its kind all round.
    const std::int32_t sides = o.border.kind ? o.border.values[0] : 0;
    // Bits 1, 2, 4 and 8 are left, top, right and bottom, so 5 draws left and right. Named sides
    // go before the styled border of the branch below.
    if (sides & 0xf) {
        // Half the rectangle is the limit, so opposite bars do not cross: 6 pixels across with a
        // pen of 8 gives bars of 3.
        const std::int32_t w = std::max(1, std::min({penWidth(o), r.width() / 2, r.height() / 2}));
        if (sides & 1)
            pages.rectangle(os::Rect{r.left, r.top, r.left + w, r.bottom}, fore, 0, 0);
        if (sides & 2)
            pages.rectangle(os::Rect{r.left, r.top, r.right, r.top + w}, fore, 0, 0);
        if (sides & 4)
            pages.rectangle(os::Rect{r.right - w, r.top, r.right, r.bottom}, fore, 0, 0);
        if (sides & 8)
            pages.rectangle(os::Rect{r.left, r.bottom - w, r.right, r.bottom}, fore, 0, 0);
    } else if (o.border.kind != 0) {
        // The border styles of fields (raised, sunken, etched ...) as the drawing layer paints them.
        drawAsPicture(r, [&](os::Dc* dc, const os::Rect& box) {
            qrect rect{box.left, box.top, box.right - 1, box.bottom - 1};
            WNDborderStruct frame;
            frame.kind = o.border.kind;
            // The pen is in printer pixels but the picture may be coarser, so it is converted
            // through micrometres: 8 pixels at 600 dots per inch are 338 micrometres, about 4
            // pixels at 300.
            frame.pen.width = std::max(1, PRImicronsToPixels(penWidth(o) * 25400 / pages.dpiX(), dc->dpiX()));
            frame.pen.pattern = o.border.value16;
            frame.pen.colour = o.border.value32;
            WNDpaintBorder(0, dc, &rect, &frame);
        });
    }
    return 0;
}

template <class Draw>
void prioutprinter::drawAsPicture(const os::Rect& r, Draw draw)
{
    os::PdfPages& pages = *running().dc->pages;
    // The picture is drawn at the printer's resolution, or less where it would be too large.
    const double shrink = std::max({1.0, double(r.width()) / largestPicture, double(r.height()) / largestPicture});
    // A rectangle of 8000 by 2000 pixels gives a shrink of 2, so a bitmap of 4000 by 1000. The dc
    // below gets half the resolution to match, which keeps lengths worked out from it right on
    // paper.
    const std::int32_t w = std::max(1, std::int32_t(r.width() / shrink)), h = std::max(1, std::int32_t(r.height() / shrink));
    os::Dc* dc = PRIresolutionDc(std::int32_t(pages.dpiX() / shrink), std::int32_t(pages.dpiY() / shrink));
    if (!dc)
        return;
    const os::Handle bitmap = os::createBitmap(w, h, 32);
    if (!bitmap)
        return;
    const os::Handle before = dc->selectObject(bitmap);
    const os::Handle paper = os::createSolidBrush(os::rgb(255, 255, 255));
    dc->fillRect(os::Rect{0, 0, w, h}, paper);
    os::deleteObject(paper);
    // draw may move the origin, as renderOwnerDrawn does, so the dc's state is put back
    // afterwards.
    const int level = dc->saveState();
    draw(dc, os::Rect{0, 0, w, h});
    dc->restoreState(level);
    // The bitmap leaves the dc before it is deleted, so the dc is not left holding a dead handle.
    dc->selectObject(before);
    pages.image(r, bitmap);
    os::deleteObject(bitmap);
}

int prioutprinter::renderBitmap(PRIobject& o)
{
    if (!o.value)
        return 0;
    running().dc->pages->image(pixels(o.position), os::Handle(o.value->getLong()));
    return 0;
}

int prioutprinter::renderPicture(PRIobject& o)
{
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    if (o.value)
        o.value->getRaw(data, length);
    const os::Rect r = pixels(o.position);
    if (r.empty())
        return 0;
    // A picture that cannot be decoded draws nothing: the rest of the page still prints.
    drawAsPicture(r, [&](os::Dc* dc, const os::Rect& box) {
        qrect rect{box.left, box.top, box.right - 1, box.bottom - 1};
        if (o.border.kind != 0) {
            WNDborderStruct frame;
            frame.kind = o.border.kind;
            frame.pen.width = 1;
            frame.pen.pattern = o.border.value16;
            frame.pen.colour = o.border.value32;
            // The border is painted first and the rectangle then shrunk, so the picture does not
            // cover it. On a small object nothing may be left, which the test below catches.
            WNDpaintBorder(0, dc, &rect, &frame);
            WNDinsetBorderRect(0, &rect, &frame);
        }
        if (data && length > 0 && rect.right >= rect.left && rect.bottom >= rect.top)
            GDIdrawPicture(dc, data, length, std::int16_t(o.just), &rect, 0, 0);
    });
    return 0;
}

int prioutprinter::renderText(PRIobject& o)
{
    if (!o.value)
        return 0;
    printerJob& j = running();
    os::PdfPages& pages = *j.dc->pages;
    const os::Rect r = pixels(o.position);
    const std::u32string text = PRIobjectText(*o.value);
    // A font of size 0 is the drawing layer's default height of 16 screen pixels, as the
    // report laid it out: on paper the same length.
    qfnt f = o.font;
    // At 96 dots per inch this is (1152 + 48) / 96 = 12 points.
    if (f.size == 0)
        f.size = std::uint8_t((defaultFontPixels * 72 + os::screenDpiY() / 2) / os::screenDpiY());
    // The text prints in its own style: bold, italic, underlined.
    const os::Handle font = GDIcreateDcFont(&f, f.style, j.dc->measure);
    const os::Color colour = ink(o.textColour, os::rgb(0, 0, 0));
    pages.save();
    pages.clip(r);
    // Lines break at line ends; each line is placed by the object's alignment.
    const std::int32_t lineHeight = pages.textHeight(font);
    std::int32_t y = r.top;
    std::size_t start = 0;
    // The <= gives an empty last line its turn. For "a\r\nb" start goes 0, 3, 5: the pair counts
    // as one line end, and 5 is past the size of 4.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(U"\r\n", start);
        if (end == std::u32string::npos)
            end = text.size();
        const std::u32string_view line(text.data() + start, end - start);
        std::int32_t x = r.left;
        // Left alignment needs no measuring, and a value that is neither left nor right centres. A
        // line wider than the object starts left of it and is cut by the clip.
        if (o.just != PRIjustLeft) {
            const std::int32_t w = pages.textWidth(font, line);
            x = o.just == PRIjustRight ? r.right - w : r.left + (r.width() - w) / 2;
        }
        pages.text(x, y, font, colour, line);
        y += lineHeight;
        if (end < text.size() && text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n')
            ++end;
        start = end + 1;
    }
    pages.restore();
    GDIdeleteObject(font);
    return 0;
}

int prioutprinter::renderOwnerDrawn(PRIobject& o)
{
    if (!document)
        return 0;
    int e = 0;
    drawAsPicture(pixels(o.position), [&](os::Dc* dc, const os::Rect&) {
        // The component draws at the object's place on the page: the bitmap's corner is there.
        dc->setViewportOrigin(os::Point{-PRImicronsToPixels(o.position.left, dc->dpiX()),
                                        -PRImicronsToPixels(o.position.top, dc->dpiY())});
        // The request lives on the stack for this one call, so the component must not keep its
        // address. If drawAsPicture cannot get a dc or bitmap, the component is not called and the
        // answer stays 0.
        PRIdrawRequest request{dc, &o};
        e = PRIdocSend(*document, PRImsgDrawObject, 0, &request);
    });
    return e;
}
