// print/textprintobj: the text printer as a print-output object: its construction, its answers
// to the document's page messages, and the page header with title, page label, sub-title and
// column headings.
#include <string>

#include "core/datestamp.h"
#include "core/errors.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/textprint.h"
#include "values/dates.h"
#include "values/fldval.h"

namespace {

// Sets up the text printer, answers the document's page messages and fills the page header. At a
// page start, message reserves the header area at the top of the first page; at the header
// message, printPageHeader puts the label, title, sub-title and headings into it. Both work from
// headingHeight and bodyHeight, so the space reserved and the lines printed have to be changed
// together. The title, the sub-title and the page counter are kept between pages, and
// printSubtitle and printHeadings serve the header and the body alike, told apart by the mode of
// the position they get.
constexpr std::uint8_t styleBold = 0x01;
constexpr std::int32_t labelGap = 5000;

std::int32_t height(const PRIrect& r) { return r.bottom - r.top + 1; }

// A text object of a value in a style, at a position.
PRIobject textObject(fldval& value, const qfnt& font, const PRIposition& at)
{
    PRIobject o;
    o.kind = PRIkindText;
    o.value = &value;
    o.font = font;
    o.position = at;
    return o;
}

}  // namespace

pritextobj::pritextobj(const strxxx& text, int& error, bool horizontalPages, bool outputWhenComplete)
{
    if (horizontalPages)
        request.options |= PRIoptHorizontal;
    if (outputWhenComplete)
        request.options |= PRIoptOutputPages;
    else
        request.options &= std::uint16_t(~PRIoptOutputPages);
    styles[0].font.style = styles[1].font.style = styleBold;
    // The line heights are measured only once the job is held. enteredJob records that, so the
    // destructor releases just what was obtained here.
    error = PRIgetJob();
    if (error == 0) {
        enteredJob = true;
        headingHeight = lineHeight(styles[0].font);
        bodyHeight = lineHeightNow = lineHeight(styles[2].font);
    }
    settings = PRIthreadSettings();
    // request points into this same object, so settings has to live as long as request is in use
    // and a copied printer would still point at the first one's settings.
    request.settings = &settings;
    setTitle(text);
}

pritextobj::~pritextobj()
{
    if (enteredJob)
        PRIreleaseJob();
}

std::int32_t pritextobj::message(PRIdocument& d, int msg, std::int32_t value, void* data)
{
    auto* pos = static_cast<PRIpagePos*>(data);
    if (msg == PRImsgPageStart && pos) {
        const std::int32_t page = PRIdocPageCount(&d);
        // Only the low 16 bits of the part decide whether this is the first one.
        const bool firstPart = (pos->pagePart & 0xffff) <= 1;
        if (page == 1 && firstPart) {
            // Matches the layout in printPageHeader: two heading lines, a gap of 2000, then the
            // sub-title and the headings. With heights 5000 and 4000 that is 20000; the sub-title
            // starts at 12000, the headings at 16000, and they end at 19999.
            const std::int32_t h = (headingHeight + bodyHeight) * 2 + 2000;
            pos->header = PRIrect{pos->printable.left, pos->printable.top, pos->printable.right,
                                  pos->printable.top + h - 1};
            pos->body.top += h;
        } else if (value == 0) {
            // Gives the header's space back to the body and leaves a rectangle of height 0, which
            // printPageHeader and ensureRoom both take to mean no header. An already empty header
            // moves nothing.
            pos->body.top -= height(pos->header) > 0 ? height(pos->header) : 0;
            pos->header = PRIrect{0, 0, -1, -1};
        }
        // Counts the page starts since the last setTitle and supplies the number in the label,
        // whereas pageNumber follows the document's own page count.
        ++pageCounter;
        pageNumber = std::int16_t(page);
        return 0;
    }
    if (msg == PRImsgPageHeader && pos)
        return printPageHeader(*pos);
    return priobj::message(d, msg, value, data);
}

int pritextobj::openText(const strxxx* text)
{
    settings.flags1 |= PRIflagFrames;
    const int e = open(text, true);
    if (e) {
        // The printer may be deleted by this close, so only the local error is used afterwards.
        close(true);
        return e;
    }
    // Character output has one line height for everything, which replaces the heights the
    // constructor measured from the fonts.
    if (settings.flags1 & PRIflagCharacters)
        headingHeight = bodyHeight = lineHeightNow = settings.lineHeight;
    return 0;
}

int pritextobj::openMade(int made)
{
    int e = made;
    if (e == 0)
        e = openText(nullptr);
    else
        close(true);
    // By now a failed printer has been closed on either path, so this relies on the local e and
    // touches no member.
    if (e)
        PRIreportError(e);
    return e;
}

void pritextobj::setTitle(const strxxx& text)
{
    // Output that is not paged shows a page header on its first page only: there a title set
    // after a page began is printed where the text has got to, else it would be lost and a page's
    // worth of empty lines left before what follows it.
    bool inBody = false;
    if (PRIdocIsValid(document()) && PRIdocPageCount(document()) > 0) {
        if (!(document()->settings.flags1 & PRIflagPaged)) {
            inBody = true;
        } else {
            PRIpagePos pos;
            pos.page = PRIdocPageCount(document());
            pos.pagePart = 1;
            // Puts position just below the page, so the next ensureRoom finds no space and starts
            // a page whose header shows the new title.
            if (PRIpageGeometry(document(), pos) == 0)
                position = pos.region.bottom + 1;
        }
    }
    // The page label starts again from 1 with the next page.
    pageCounter = 0;
    title = text;
    datestamptype now{};
    DATEnow(now);
    str80 format, stamp;
    DATEdefaultFormat(0, format);
    DATEformat(now, format, stamp);
    title.concat(' ', STRtagInternal);
    title.concat(stamp);
    // Has to come last, since it prints the title with the date and time already appended.
    if (inBody)
        printTitleInBody();
}

void pritextobj::printTitleInBody()
{
    // A blank line, then the title.
    position += bodyHeight;
    fldvalbuf t;
    t.setChar(title, 0);
    // The box starts 1000 wide and one line high and grows to fit. Adding the object updates
    // o.position, so the text goes on below the real bottom edge, even if the title took more than
    // one line.
    PRIobject o = textObject(t, styles[0].font, PRIposition{0, position, 1000, position + headingHeight - 1, 0, 0, 0,
                                                            PRImodeFlow});
    o.flags1 = PRIf1GrowSideways | PRIf1GrowDown;
    o.flags2 = PRIf2KeepOnPage;
    if (PRIaddObject(document(), o) == 0)
        position = o.position.bottom + 1;
}

void pritextobj::setSubtitle(const strxxx& text)
{
    subtitle = text;
    // Lets the sub-title appear in the body once more and brings back its first wording in place
    // of the repeated one.
    subtitlePrinted = false;
}

int pritextobj::printPageHeader(PRIpagePos& pos)
{
    if (height(pos.header) <= 0)
        return 0;
    str255 label;
    ERRgetText(PRItextPageLabel, nullptr, label);
    str80 number;
    const std::string n = std::to_string(pageCounter);
    number.set(n.c_str(), STRtagInternal);
    label.insertstr(number);
    fldvalbuf v;
    v.setChar(label, 0);
    PRIobject o = textObject(v, styles[0].font, PRIposition{0, 0, pos.header.right - pos.header.left,
                                                            headingHeight - 1, 1, std::int16_t(pos.page), 0, 4});
    o.just = PRIjustRight;
    o.flags1 = PRIf1GrowSideways | PRIf1GrowDown;
    // The label goes first because its left edge, known only after it has grown, limits the title.
    // A label starting at 150000 leaves the title a box ending at 145000, within which it wraps.
    int e = PRIaddObject(document(), o);
    if (e == 0) {
        const std::int32_t labelLeft = o.position.left;
        fldvalbuf t;
        t.setChar(title, 0);
        PRIobject h = textObject(
            t, styles[0].font, PRIposition{0, 0, labelLeft - labelGap, headingHeight - 1, 1, std::int16_t(pos.page), 0, 4});
        h.flags1 = PRIf1Wrap | PRIf1GrowDown;
        e = PRIaddObject(document(), h);
    }
    // Starts below two heading lines and the gap, whether or not the title wrapped. Each of the
    // two calls moves at down by the line it printed.
    PRIposition at{0, 2 * headingHeight + 2000, 0, 2 * headingHeight + 2000, 1, std::int16_t(pos.page), 0, 4};
    if (e == 0)
        e = printSubtitle(at);
    if (e == 0)
        e = printHeadings(at);
    return e;
}

int pritextobj::printSubtitle(PRIposition& at)
{
    // In the body the sub-title prints once; in page headers it comes back on each page, with the
    // other wording after the first time.
    if (subtitle.isEmpty() || (at.mode == PRImodeFlow && subtitlePrinted))
        return 0;
    str255 text;
    ERRgetText(subtitlePrinted ? PRItextSubtitleAgain : PRItextSubtitle, nullptr, text);
    text.insertstr(subtitle);
    fldvalbuf v;
    v.setChar(text, 0);
    PRIobject o = textObject(v, styles[1].font, at);
    o.position.left = PRIcolumnGap;
    o.position.right = PRIcolumnGap + 1000;
    o.position.bottom = at.top + bodyHeight - 1;
    o.flags1 = PRIf1GrowSideways | PRIf1GrowDown;
    o.flags2 = PRIf2KeepOnPage;
    const int e = PRIaddObject(document(), o);
    // Moves on by one body line even if the text grew taller. setColumns compares this top with
    // position to see whether a line was used.
    at.top += bodyHeight;
    at.bottom = at.top;
    subtitlePrinted = true;
    return e;
}

int pritextobj::printHeadings(PRIposition& at)
{
    if (columnCount == 0 || headings.empty())
        return 0;
    std::size_t from = 0;
    // Headings are matched to columns by their commas: "A,,B" leaves the second column without a
    // heading. Surplus headings are ignored, and columns after the last heading get none.
    for (int i = 0; i < columnCount && from <= headings.size(); ++i) {
        const std::size_t comma = headings.find(',', from);
        const std::string part = headings.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        str255 text;
        text.set(part.data(), int(part.size()), STRtagInternal);
        fldvalbuf v;
        v.setChar(text, 0);
        PRIobject o = textObject(v, styles[1].font, at);
        o.position.left = columnLeft(i);
        o.position.right = columnLeft(i) + columnWidths[std::size_t(i)] - 1;
        o.position.bottom = at.top + bodyHeight - 1;
        o.flags1 = PRIf1GrowDown | (columnKinds[std::size_t(i)] == PRIcolGrow ? PRIf1GrowSideways : 0);
        o.flags2 = PRIf2KeepOnPage;
        o.just = columnKinds[std::size_t(i)] == PRIcolRight ? PRIjustRight : PRIjustLeft;
        if (int e = PRIaddObject(document(), o))
            return e;
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    // Moved once after the loop, because the headings share one line; an error above returns with
    // at unchanged.
    at.top += bodyHeight;
    at.bottom = at.top;
    return 0;
}
