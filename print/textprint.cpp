// print/textprint: the column layout of the text printer.
#include "print/textprint.h"

#include <cctype>

#include "print/document.h"
#include "print/job.h"

namespace {

// Turns a layout text such as "2:M40,51" into column widths and kinds, in micrometres, and works
// out where a column starts. setColumns reads the count and the entries through the two helpers,
// places the columns from left to right and scales the stretching ones last. It fills members that
// the cell and heading printing share, so it has to succeed before either puts anything on the
// page.
std::int32_t numberAt(const std::string& s, std::size_t& i)
{
    std::int64_t n = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    // The limit is tested before each digit, so n ends at 999999999 at most and fits the 32-bit
    // result.
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && n < 100000000)
        n = n * 10 + (s[i++] - '0');
    return std::int32_t(n);
}

std::int32_t kindOf(char c)
{
    switch (c) {
    case 'M': return PRIcolStretch;
    case 'E': return PRIcolGrow;
    case 'P': return PRIcolRest;
    case 'R': return PRIcolRight;
    default: return PRIcolPlain;
    }
}

}  // namespace

bool pritextobj::setColumns(const std::string& heads, const std::string& layout, const PRIjob& job,
                            bool horizontalPages)
{
    columnWidths.clear();
    columnKinds.clear();
    grownWidths.clear();
    // Stays 0 on each false return, so cells and headings are skipped instead of indexing empty
    // vectors.
    columnCount = 0;
    headings = heads;
    PRIrect paper, printable;
    PRIdocJobRects(job, paper, printable);
    const std::int32_t pageWidth = printable.right - printable.left + 1;
    const std::size_t colon = layout.find(':');
    if (colon == std::string::npos)
        return false;
    std::size_t i = 0;
    const std::int32_t count = numberAt(layout.substr(0, colon), i);
    if (count <= 0 || count > 0x7fff)
        return false;
    columnWidths.assign(std::size_t(count), 0);
    columnKinds.assign(std::size_t(count), PRIcolPlain);
    std::size_t at = colon + 1;
    std::int64_t x = 0;
    bool stretching = false;
    for (std::int32_t c = 0; c < count; ++c) {
        const std::size_t comma = layout.find(',', at);
        // Missing entries come out empty and give plain columns of width 0; entries beyond the
        // count are not read.
        std::string entry =
            layout.substr(std::min(at, layout.size()), comma == std::string::npos ? std::string::npos : comma - at);
        at = comma == std::string::npos ? layout.size() : comma + 1;
        const std::int32_t kind = entry.empty() ? PRIcolPlain : kindOf(entry[0]);
        if (kind != PRIcolPlain)
            entry.erase(0, 1);
        std::size_t j = 0;
        const std::int64_t n = numberAt(entry, j);
        const std::int64_t before = x;
        columnKinds[std::size_t(c)] = kind;
        // With a page of 190000 and x at 44000, a rest column gets 144000, since its own gap comes
        // off too.
        columnWidths[std::size_t(c)] =
            std::int32_t(kind == PRIcolRest ? pageWidth - x - PRIcolumnGap : n * 1000);
        x += n * 1000 + PRIcolumnGap;
        stretching = stretching || kind == PRIcolStretch;
        // A column that would straddle two page widths starts the next horizontal page.
        if (horizontalPages && c > 0 && before > 0 && pageWidth > 0 && before / pageWidth != x / pageWidth) {
            // With a page of 190000, a column running from 180000 to 202000 widens the one before
            // it by 10000 and so starts past 190000.
            const std::int64_t grow = (before / pageWidth + 1) * pageWidth - before;
            columnWidths[std::size_t(c - 1)] += std::int32_t(grow);
            x += grow;
        }
    }
    if (stretching) {
        std::int64_t total = std::int64_t(count) * PRIcolumnGap;
        for (std::int32_t w : columnWidths)
            total += w;
        // The ratio compares the whole line, gaps included, but scales stretching columns only.
        // For M40 and 51 on 190000 the total is 95000 and the ratio 2, giving 80000 and 51000. A
        // line wider than the page is not shrunk.
        const double ratio = total > 0 ? std::min(2.0, double(pageWidth) / double(total)) : 1.0;
        if (ratio > 1.0)
            for (std::int32_t c = 0; c < count; ++c)
                if (columnKinds[std::size_t(c)] == PRIcolStretch)
                    columnWidths[std::size_t(c)] = std::int32_t(columnWidths[std::size_t(c)] * ratio);
    }
    columnCount = std::int16_t(count);
    return true;
}

std::int32_t pritextobj::columnLeft(int column) const
{
    std::int64_t x = std::int64_t(PRIcolumnGap) * (column + 1);
    for (int c = 0; c < column && c < columnCount; ++c)
        x += columnWidths[std::size_t(c)];
    return std::int32_t(x);
}
