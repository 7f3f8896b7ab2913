// os/pdfpages: PDF pages through cairo's PDF surface, with the drawing layer's faces.
#include "os/pdfpages.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "os/bitmap.h"
#include "os/font_impl.h"
#include "os/object_store.h"

namespace os {
namespace {

// Converts between device pixels and PDF points: at 600 dots per inch, 4800 pixels are 4800 * 72 /
// 600 = 576 points.
constexpr double pointsPerInch = 72.0;
// The size cairo is given before the first page sets its own.
constexpr double firstSize = 612.0;

// The faces cairo draws with: one FreeType face per file, opened once and kept for the run (cairo
// keeps fonts it has used in caches of its own beyond any one document).
struct CairoFaces {
    // Guards both the library handle and the map; cairoFace holds it for its whole run, so two
    // threads cannot open the same file twice.
    std::mutex lock;
    FT_Library lib = nullptr;
    std::map<std::string, cairo_font_face_t*> byFile;
};
CairoFaces& cairoFaces()
{
    // Allocated once and not deleted, so no destructor runs at exit while cairo's own caches may
    // still refer to these faces.
    static CairoFaces* f = new CairoFaces;
    return *f;
}

cairo_font_face_t* cairoFace(const std::string& file)
{
    CairoFaces& f = cairoFaces();
    std::lock_guard<std::mutex> g(f.lock);
    if (auto it = f.byFile.find(file); it != f.byFile.end())
        return it->second;
    // The face stays null when FreeType cannot start or cannot open the file.
    cairo_font_face_t* face = nullptr;
    FT_Face ft = nullptr;
    // The library is started on first use only. The FT_Face must outlive the cairo face built on
    // it, so it is not released here.
    if ((f.lib || FT_Init_FreeType(&f.lib) == 0) && FT_New_Face(f.lib, file.c_str(), 0, &ft) == 0)
        face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    // A failure is stored as null too, so a file that could not be opened is not tried again
    // during the run.
    f.byFile[file] = face;
    return face;
}

void setColour(cairo_t* cr, Color c)
{
    cairo_set_source_rgb(cr, redOf(c) / 255.0, greenOf(c) / 255.0, blueOf(c) / 255.0);
}

// Encodes one character in one to four bytes, with six bits in each byte after the first: U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
}

// A font as the drawing layer realises it at a device height: its face file, em and metrics.
struct Sized {
    // Holds a reference to the font object, so text() can still read its underline and strike-out
    // flags after sizeOf returns.
    std::shared_ptr<FontObject> font;
    std::string file;
    int32_t em = 16;
    int32_t ascent = 0, descent = 0, underlinePos = 1, underlineThickness = 1, strikePos = 1;
    // One advance per character of the measured text, in the same order; text() indexes it in step
    // with its string.
    std::vector<int32_t> advances;
};

// Fills out with the metrics of the font at its device height and one advance per character. False
// means there is no usable face or no face file, and the callers then draw nothing or measure 0.
bool sizeOf(Handle h, std::u32string_view text, Sized& out)
{
    out.font = lookupAs<FontObject>(h, ObjFont);
    // A handle that is not a font falls back to the stock system font instead of failing.
    if (!out.font)
        out.font = lookupAs<FontObject>(stockObject(StockSystemFont), ObjFont);
    if (!out.font || !out.font->face)
        return false;
    out.em = emPixels(*out.font, out.font->spec.height);
    // sizeFont receives the lock by reference and must return with it held when it succeeds,
    // because unlock() below throws on a lock that is not. The metrics and advances are copied out
    // while it is held, and s is not used afterwards.
    std::unique_lock<std::mutex> lock;
    SizedFace* s = sizeFont(*out.font, out.em, out.em, 0, lock);
    if (!s)
        return false;
    out.ascent = s->ascent;
    out.descent = s->descent;
    out.underlinePos = s->underlinePos;
    out.underlineThickness = s->underlineThickness;
    out.strikePos = s->strikePos;
    out.advances.clear();
    for (char32_t c : text)
        out.advances.push_back(advanceOf(*s, c));
    lock.unlock();
    out.file = fontFile(out.font->spec);
    return !out.file.empty();
}

}  // namespace

// Holds the cairo objects and the state of the file. surface and cr are set by create() and go
// back to null in finish(), so no page or drawing call may follow finish().
struct PdfPages::Impl {
    std::string path;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int32_t dpiX = 600, dpiY = 600;
    int pages = 0;
    // True between beginPage and endPage; it keeps a page from being emitted twice.
    bool pageOpen = false;
    // Set only when finish() succeeds; while it is false, the destructor deletes the file.
    bool finished = false;

    void pathRect(const Rect& r)
    {
        cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
    }
    // Fills and strokes the current path: the outline lies inside the shape's rectangle, as on
    // a page image.
    void paintPath(Color fill, Color outline, int32_t width)
    {
        // With an outline to follow, the fill must preserve the path, because cairo_fill clears it
        // and the stroke would find nothing.
        if (fill != kInvalidColor) {
            setColour(cr, fill);
            if (width > 0)
                cairo_fill_preserve(cr);
            else
                cairo_fill(cr);
        }
        if (width > 0) {
            setColour(cr, outline);
            cairo_set_line_width(cr, width);
            cairo_stroke(cr);
        }
        // Clears a path that was neither filled nor stroked, so it cannot leak into the next
        // shape.
        cairo_new_path(cr);
    }
    static Rect inset(const Rect& r, int32_t width)
    {
        // A stroke is centred on its path, so the path moves in by half the width. With width 4, a
        // rectangle from 10 to 50 becomes 12 to 48, and the left stroke covers 10 to 14.
        const double h = width > 0 ? width / 2.0 : 0;
        return Rect{int32_t(r.left + h), int32_t(r.top + h), int32_t(r.right - h), int32_t(r.bottom - h)};
    }
};

PdfPages::PdfPages(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PdfPages::~PdfPages()
{
    // Handles both ends of life: after finish() the two cairo pointers are null and are skipped,
    // otherwise they are released before the file is removed.
    Impl& m = *impl_;
    if (m.cr)
        cairo_destroy(m.cr);
    if (m.surface) {
        cairo_surface_finish(m.surface);
        cairo_surface_destroy(m.surface);
    }
    // An unfinished file is no document: nothing half-written is left behind.
    if (!m.finished)
        unlink(m.path.c_str());
}

// Builds the Impl first and wraps it in a PdfPages only once the surface works. On failure no
// PdfPages exists, so its destructor does not run and nothing is unlinked.
std::unique_ptr<PdfPages> PdfPages::create(const std::string& path, int32_t dpiX, int32_t dpiY, std::string& why)
{
    auto m = std::make_unique<Impl>();
    m->path = path;
    // A resolution of zero or less becomes 600, which also keeps the divisions by it valid.
    m->dpiX = dpiX > 0 ? dpiX : 600;
    m->dpiY = dpiY > 0 ? dpiY : 600;
    m->surface = cairo_pdf_surface_create(path.c_str(), firstSize, firstSize);
    // cairo returns an error surface rather than null, so the status has to be asked for. Even an
    // error surface must be destroyed.
    if (cairo_surface_status(m->surface) != CAIRO_STATUS_SUCCESS) {
        why = cairo_status_to_string(cairo_surface_status(m->surface));
        cairo_surface_destroy(m->surface);
        return nullptr;
    }
    m->cr = cairo_create(m->surface);
    // From here on, drawing calls take device pixels and cairo turns them into points. The page
    // size is set on the surface, which this scale does not affect, so beginPage converts it by
    // hand.
    cairo_scale(m->cr, pointsPerInch / m->dpiX, pointsPerInch / m->dpiY);
    cairo_set_line_cap(m->cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m->cr, CAIRO_LINE_JOIN_MITER);
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<PdfPages>(new PdfPages(std::move(m)));
}

int32_t PdfPages::dpiX() const { return impl_->dpiX; }
int32_t PdfPages::dpiY() const { return impl_->dpiY; }
int PdfPages::pageCount() const { return impl_->pages; }

void PdfPages::setTitle(const std::string& title)
{
    cairo_pdf_surface_set_metadata(impl_->surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
}

void PdfPages::beginPage(int32_t width, int32_t height)
{
    Impl& m = *impl_;
    if (m.pageOpen)
        endPage();
    // The size must be set before anything is drawn on the page, and after the previous page was
    // emitted, or it would resize that one. Sides below 1 pixel are raised to 1.
    cairo_pdf_surface_set_size(m.surface, std::max(1, width) * pointsPerInch / m.dpiX,
                               std::max(1, height) * pointsPerInch / m.dpiY);
    m.pageOpen = true;
    ++m.pages;
}

void PdfPages::endPage()
{
    Impl& m = *impl_;
    // Makes a second call harmless, so beginPage and finish can rely on it whether or not a page
    // is open.
    if (!m.pageOpen)
        return;
    cairo_show_page(m.cr);
    m.pageOpen = false;
}

bool PdfPages::finish(std::string& why)
{
    Impl& m = *impl_;
    endPage();
    // The context goes first because it holds a reference to the surface.
    cairo_destroy(m.cr);
    m.cr = nullptr;
    cairo_surface_finish(m.surface);
    // The status is read after cairo_surface_finish, which writes the end of the document and can
    // itself fail, and before the surface is destroyed.
    const cairo_status_t status = cairo_surface_status(m.surface);
    cairo_surface_destroy(m.surface);
    m.surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
        // finished stays false here, so the destructor removes the broken file.
        why = cairo_status_to_string(status);
        return false;
    }
    m.finished = true;
    return true;
}

void PdfPages::save() { cairo_save(impl_->cr); }
void PdfPages::restore() { cairo_restore(impl_->cr); }

// The clip intersects with the one already in force and cannot be widened again; wrap it in save()
// and restore() to undo it.
void PdfPages::clip(const Rect& r)
{
    impl_->pathRect(r);
    cairo_clip(impl_->cr);
}

void PdfPages::line(Point from, Point to, Color colour, int32_t width, const std::vector<double>& dashes)
{
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    // The dash pattern is part of the saved state, so the restore at the end keeps it away from
    // later outlines.
    cairo_set_dash(cr, dashes.empty() ? nullptr : dashes.data(), int(dashes.size()), 0);
    // A line of odd width lies on the middle of its pixels.
    const double half = (std::max(1, width) % 2) ? 0.5 : 0.0;
    // A vertical line of width 1 at x = 10 is centred on 10.5 and covers exactly 10 to 11; with
    // width 2 it is centred on 10 and covers 9 to 11.
    cairo_move_to(cr, from.x + half, from.y + half);
    cairo_line_to(cr, to.x + half, to.y + half);
    setColour(cr, colour);
    cairo_set_line_width(cr, std::max(1, width));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void PdfPages::rectangle(const Rect& r, Color fill, Color outline, int32_t width)
{
    impl_->pathRect(Impl::inset(r, width));
    impl_->paintPath(fill, outline, width);
}

void PdfPages::roundRect(const Rect& box, int32_t cw, int32_t ch, Color fill, Color outline, int32_t width)
{
    cairo_t* cr = impl_->cr;
    const Rect r = Impl::inset(box, width);
    // The corner sizes are full ellipse diameters, so they are halved, and then limited to half
    // the box so that opposite corners cannot overlap. A corner of 40 on a box 30 wide gives a
    // radius of 15.
    const double rx = std::min(cw / 2.0, r.width() / 2.0), ry = std::min(ch / 2.0, r.height() / 2.0);
    if (rx <= 0 || ry <= 0) {
        // Passes the original box, since rectangle() insets it itself; passing r would inset it
        // twice.
        rectangle(box, fill, outline, width);
        return;
    }
    cairo_save(cr);
    // Adds a quarter ellipse by drawing a unit circle under a scaled matrix. cairo's save and
    // restore cover the matrix but not the path, so the arc stays in the path while the scale is
    // gone before stroking.
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
        cairo_restore(cr);
    };
    cairo_new_path(cr);
    // The corners run clockwise from the top right; cairo_arc joins the start of an arc to the
    // current point with a straight line, and this draws the sides.
    corner(r.right - rx, r.top + ry, -M_PI / 2);
    corner(r.right - rx, r.bottom - ry, 0);
    corner(r.left + rx, r.bottom - ry, M_PI / 2);
    corner(r.left + rx, r.top + ry, M_PI);
    cairo_close_path(cr);
    impl_->paintPath(fill, outline, width);
    cairo_restore(cr);
}

void PdfPages::ellipse(const Rect& box, Color fill, Color outline, int32_t width)
{
    cairo_t* cr = impl_->cr;
    const Rect r = Impl::inset(box, width);
    // A zero scale would put the context into a lasting error state and stop all later drawing, so
    // a box that the inset has used up is left out.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    cairo_scale(cr, r.width() / 2.0, r.height() / 2.0);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The matrix is restored before painting so that the outline keeps an even width; under the
    // ellipse's scale the pen would be stretched too.
    cairo_restore(cr);
    impl_->paintPath(fill, outline, width);
}

void PdfPages::pattern(const Rect& r, const uint8_t rows[8], Color fore, Color back)
{
    cairo_t* cr = impl_->cr;
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < 8; ++x) {
            // The most significant bit is the left pixel: a row of 0x80 sets only x = 0.
            const bool set = (rows[y] >> (7 - x)) & 1;
            if (set)
                row[x] = toPixel(fore);
            else
                row[x] = back == kInvalidColor ? 0 : toPixel(back);
        }
    }
    // cairo must be told that the pixels were changed directly, or it may use stale contents.
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    // Nearest sampling keeps the pattern's pixels sharp instead of blending neighbours.
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    cairo_save(cr);
    // Set under the page's matrix, so one tile pixel is one device pixel and the tiles start at
    // the origin of the coordinates, not at the corner of r; adjoining rectangles continue the
    // same pattern.
    cairo_set_source(cr, p);
    impl_->pathRect(r);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(p);
    cairo_surface_destroy(tile);
}

void PdfPages::image(const Rect& r, Handle bitmap)
{
    BitmapInfo info;
    SurfaceRef s = bitmapSurface(bitmap);
    // Besides a missing bitmap this stops empty sizes, which would divide by zero or give a scale
    // of zero below.
    if (!s || !bitmapInfo(bitmap, info) || info.width <= 0 || info.height <= 0 || r.empty())
        return;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, info.width, info.height);
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int32_t y = 0; y < info.height; ++y) {
        // Rows are found through cairo's stride, which may be larger than the width times four.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int32_t x = 0; x < info.width; ++x)
            row[x] = s->get(x, y) | kOpaque;
    }
    cairo_surface_mark_dirty(img);
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    impl_->pathRect(r);
    // The clip keeps the smoothing at the picture's edges from spilling outside the rectangle.
    cairo_clip(cr);
    cairo_translate(cr, r.left, r.top);
    // Maps bitmap pixels to the target: a bitmap 100 wide over a rectangle 250 wide is scaled by
    // 2.5. The translation comes first so that the offset itself is not scaled.
    cairo_scale(cr, double(r.width()) / info.width, double(r.height()) / info.height);
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(img);
}

int32_t PdfPages::text(int32_t x, int32_t y, Handle font, Color colour, std::u32string_view text)
{
    Sized f;
    if (text.empty() || !sizeOf(font, text, f))
        return 0;
    cairo_font_face_t* face = cairoFace(f.file);
    if (!face)
        return 0;
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, f.em);
    setColour(cr, colour);
    // One glyph per character, placed at the drawing layer's advances; each glyph is the cluster
    // of its character, so the file maps it back to its text.
    std::string utf8;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    // Borrowed from the context and not to be destroyed here. It is fetched after the face and
    // size are set, because it reflects both.
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    // y is the top of the cell, whereas cairo places glyphs by their baseline.
    const double baseline = y + f.ascent;
    double pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string one;
        appendUtf8(one, text[i]);
        cairo_glyph_t* g = nullptr;
        int n = 0;
        // Characters are converted one at a time, so glyph and text stay paired and cairo's own
        // advances are not used.
        if (cairo_scaled_font_text_to_glyphs(scaled, pen, baseline, one.data(), int(one.size()), &g, &n, nullptr,
                                             nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
            n == 1) {
            g[0].x = pen, g[0].y = baseline;
            glyphs.push_back(g[0]);
            clusters.push_back(cairo_text_cluster_t{int(one.size()), 1});
            // utf8 grows only together with a cluster's byte count, because cairo rejects clusters
            // whose bytes do not add up to the string. A character without a glyph at the very
            // start has no cluster to join and is left out of both.
            utf8 += one;
        } else if (!clusters.empty()) {
            // A character without a glyph joins the cluster before it, so the text stays whole.
            clusters.back().num_bytes += int(one.size());
            utf8 += one;
        }
        cairo_glyph_free(g);
        // The pen moves even when no glyph was drawn, so the result agrees with textWidth().
        pen += f.advances[i];
    }
    if (!glyphs.empty())
        cairo_show_text_glyphs(cr, utf8.data(), int(utf8.size()), glyphs.data(), int(glyphs.size()), clusters.data(),
                               int(clusters.size()), cairo_text_cluster_flags_t(0));
    const int32_t width = int32_t(pen - x);
    auto rule = [&](double at) {
        cairo_rectangle(cr, x, at, width, f.underlineThickness);
        cairo_fill(cr);
    };
    // The underline is centred on its position below the baseline: with position 3 and thickness 2
    // it covers 2 to 4 below.
    if (f.font->spec.underline)
        rule(baseline + f.underlinePos - f.underlineThickness / 2.0);
    if (f.font->spec.strikeOut)
        rule(baseline - f.strikePos);
    cairo_restore(cr);
    return width;
}

int32_t PdfPages::textWidth(Handle font, std::u32string_view text) const
{
    Sized f;
    if (!sizeOf(font, text, f))
        return 0;
    int32_t w = 0;
    for (int32_t a : f.advances)
        w += a;
    return w;
}

// An empty text is enough here, since only the metrics are needed and no advances are measured.
int32_t PdfPages::textHeight(Handle font) const
{
    Sized f;
    return sizeOf(font, {}, f) ? f.ascent + f.descent : 0;
}

}  // namespace os
