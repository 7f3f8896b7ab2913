// os/pdfpages: pages drawn into a PDF file, for printers and for printing to a file. The
// coordinates are the device pixels of a resolution given when the file is made (a printer's
// dots), so what prints on a page image measures the same here; the file holds them as PDF
// points. Text is drawn in the faces the drawing layer uses (os/font.h), glyph by glyph at the
// advances the drawing layer measures, and stays text: a PDF viewer finds and copies it.
//
// The file is written while pages are drawn and is whole only after finish(); a writer that is
// dropped unfinished removes what it wrote.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "os/color.h"
#include "os/objects.h"
#include "os/region.h"

namespace os {

class PdfPages {
public:
    // A new file at path (replaced when it exists); null with the reason when it cannot be made.
    static std::unique_ptr<PdfPages> create(const std::string& path, int32_t dpiX, int32_t dpiY, std::string& why);
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    int32_t dpiX() const;
    int32_t dpiY() const;
    // The document's title and author in the file's information.
    void setTitle(const std::string& title);
    // A new page of width x height device pixels; the page before it ends.
    void beginPage(int32_t width, int32_t height);
    void endPage();
    int pageCount() const;
    // Ends the last page and closes the file: false with the reason when writing failed.
    bool finish(std::string& why);

    // Drawing state: save and restore nest; clip narrows the drawing to a rectangle.
    void save();
    void restore();
    void clip(const Rect& r);

    // Lines and shapes. A width of 0 draws no outline; dash lengths are in device pixels, on and
    // off in turn (none: solid). A shape's fill colour of kInvalidColor leaves it unfilled.
    void line(Point from, Point to, Color colour, int32_t width, const std::vector<double>& dashes = {});
    void rectangle(const Rect& r, Color fill, Color outline, int32_t width);
    void roundRect(const Rect& r, int32_t cornerWidth, int32_t cornerHeight, Color fill, Color outline, int32_t width);
    void ellipse(const Rect& r, Color fill, Color outline, int32_t width);
    // An 8 x 8 pattern (row 0 first, the most significant bit leftmost, a set bit drawn in fore)
    // repeated over a rectangle from the page's origin; back of kInvalidColor leaves the clear bits.
    void pattern(const Rect& r, const uint8_t rows[8], Color fore, Color back);
    // A bitmap of os/bitmap.h stretched over a rectangle.
    void image(const Rect& r, Handle bitmap);

    // Text in a font of os/font.h whose height is in these device pixels, its cell's top-left
    // at x, y; underline and strike-out as the font asks. Answers the advance drawn.
    int32_t text(int32_t x, int32_t y, Handle font, Color colour, std::u32string_view text);
    // The advance text would take, as the drawing layer measures it at this resolution.
    int32_t textWidth(Handle font, std::u32string_view text) const;
    // The font's cell height (ascent plus descent) at this resolution.
    int32_t textHeight(Handle font) const;

    struct Impl;

private:
    explicit PdfPages(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace os
