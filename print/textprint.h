// print/textprint: the text printer's layout of plain tables: columns given by a layout text
// "count:entry,entry,..." where each entry is an optional kind letter (M stretching, E growing,
// P rest of the page, R right-aligned) and a width in millimetres. Columns have a 2 mm margin
// before each; stretching columns share out the page width (at most doubled).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print/priobj.h"

struct PRIjob;

// Column kinds.
inline constexpr std::int32_t PRIcolPlain = 0;
inline constexpr std::int32_t PRIcolStretch = 1;  // "M"
inline constexpr std::int32_t PRIcolGrow = 2;     // "E"
inline constexpr std::int32_t PRIcolRest = 3;     // "P"
inline constexpr std::int32_t PRIcolRight = 4;    // "R"

inline constexpr std::int32_t PRIcolumnGap = 2000;

// A style of the text printer: the page header (0), the sub-title and headings (1), the cells (2).
struct PRItextStyle {
    qfnt font;
    std::int32_t just = 0;
    std::uint32_t colour = 0;
};

// The text printer: a print-output object that prints a title and page label at the top of each
// page, an optional sub-title and a line of column headings, then rows of cells in columns.
class pritextobj : public priobj {
public:
    pritextobj() = default;
    // Enters the print system (its error goes to error) and measures the line heights.
    pritextobj(const strxxx& title, int& error, bool horizontalPages, bool outputWhenComplete);
    ~pritextobj() override;

    std::int32_t message(PRIdocument& document, int message, std::int32_t value, void* data) override;
    // Opens the output with frames on the screen; a failed open closes the printer.
    int openText(const strxxx* title);
    // The title, followed by the date and time; a page already begun moves the position below it.
    void setTitle(const strxxx& text);
    void setSubtitle(const strxxx& text);
    // The page header of a page: the page label at the right, the title at the left, then the
    // sub-title and the headings.
    int printPageHeader(PRIpagePos& pos);
    int printSubtitle(PRIposition& at);
    int printHeadings(PRIposition& at);

    // Replaces the column layout; false when the layout text has no ":" or a count of 0.
    // The page width is the printable width of the job; horizontal pages move a column that
    // would straddle two page widths to the start of the next.
    bool setColumns(const std::string& headings, const std::string& layout, const PRIjob& job,
                    bool horizontalPages);
    // Column i's left edge: a gap before each column and the widths of those before it.
    std::int32_t columnLeft(int column) const;

    std::int16_t pageNumber = 0;
    std::int32_t pageCounter = 0;
    std::int32_t position = 0, headingHeight = 0, bodyHeight = 0, lineHeightNow = 0;
    str255 title, subtitle;
    bool subtitlePrinted = false;
    PRItextStyle styles[3];
    bool enteredJob = false;

    std::int16_t columnCount = 0;
    std::vector<std::int32_t> columnWidths;
    std::vector<std::int32_t> columnKinds;
    std::string headings;
};
