// print/textprint: the text printer's layout of plain tables: columns given by a layout text
// "count:entry,entry,..." where each entry is an optional kind letter (M stretching, E growing,
// P rest of the page, R right-aligned) and a width in millimetres. Columns have a 2 mm margin
// before each; stretching columns share out the page width (at most doubled).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PRIjob;

// Column kinds.
inline constexpr std::int32_t PRIcolPlain = 0;
inline constexpr std::int32_t PRIcolStretch = 1;  // "M"
inline constexpr std::int32_t PRIcolGrow = 2;     // "E"
inline constexpr std::int32_t PRIcolRest = 3;     // "P"
inline constexpr std::int32_t PRIcolRight = 4;    // "R"

inline constexpr std::int32_t PRIcolumnGap = 2000;

class pritextobj {
public:
    // Replaces the column layout; false when the layout text has no ":" or a count of 0.
    // The page width is the printable width of the job; horizontal pages move a column that
    // would straddle two page widths to the start of the next.
    bool setColumns(const std::string& headings, const std::string& layout, const PRIjob& job,
                    bool horizontalPages);
    // Column i's left edge: a gap before each column and the widths of those before it.
    std::int32_t columnLeft(int column) const;

    std::int16_t columnCount = 0;
    std::vector<std::int32_t> columnWidths;
    std::vector<std::int32_t> columnKinds;
    std::string headings;
};
