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
class fldval;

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
    // Opens a print just made, whose making answered made. One that could not be made or opened
    // is closed, and so deleted, and its error reported. Answers that error, 0 when it is open.
    int openMade(int made);
    // The title, followed by the date and time; a page already begun moves the position below it.
    void setTitle(const strxxx& text);
    // The title as a line of the body at the current position (output that is not paged).
    void printTitleInBody();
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
    // The same with the current job and the printer's own horizontal-pages option; with printNow
    // and room for five lines, two blank lines, the sub-title and the headings follow in the body
    // (without the room a new page was started, whose header prints them).
    bool setColumns(const std::string& heads, const std::string& layout, bool printNow);
    // Column i's left edge: a gap before each column and the widths of those before it.
    std::int32_t columnLeft(int column) const;

    // Whether n more lines fit on the current page part (always, on a part without a header area);
    // when they do not, a new page is started, the position moves to its top and false comes back.
    bool ensureRoom(int lines);
    // One value in one column of the current line (style 2; bold with the flag). Never moves the
    // position; a taller cell makes the line taller, a wider one widens a growing column.
    int printCell(fldval& value, int column, bool bold);
    int printCellText(const strxxx& text, int column, bool bold);
    void newLine();
    // Italic (cells) or bold italic (header, headings) and the inherited-item colour when set.
    PRItextStyle* setEmphasis(bool on, int style);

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
    // Widths growing columns reached on the current line: they take effect on the next.
    std::vector<std::int32_t> grownWidths;
    std::string headings;
};

class qlist;

// Prints a list as a text print job: the title, the headings and the column layout text; nothing
// for a list without rows unless evenIfEmpty. With inContext, values that have no plain text
// (binary, lists, objects, item references) print as their text and finished pages go out while
// the list prints. False after an error was reported.
bool PRIprintList(qlist& list, const strxxx& title, fldval& headings, fldval& layout, bool evenIfEmpty,
                  bool horizontalPages, bool inContext);
// The same with the headings and the layout as texts.
bool PRIprintListStrings(qlist& list, const strxxx& title, const std::string& headings, const std::string& layout,
                         bool evenIfEmpty, bool horizontalPages, bool inContext);
// The same with texts: n the title, n + 1 the headings, n + 2 the layout.
bool PRIprintListTexts(qlist& list, int text, bool evenIfEmpty, bool horizontalPages, bool inContext);

// Prints a snapshot of a window object (frame and all) as one picture, the document named by the
// window's title; on the printer its dialog comes first. 0, 1 after a failure was reported (a
// cancelled dialog reports nothing), 1109 without memory for the snapshot.
int PRIprintWindow(void* windowObject);
// Draws every window again and prints the top one.
void PRIprintTopWindow();
