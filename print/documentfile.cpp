// print/documentfile: page ranges ("E2-8,C"), sending a whole document to its destinations, and
// reading a document back from a print file.
//
// A print file is "PRI2" (or the older "PRI1"), a big-endian 32-bit offset of its index, the page
// blocks (each a page's packed object list) and at the offset the index: a packed list of 27
// columns that hold values of any type (binary columns), one row per page (column 3 zero, 4 and
// 5 the page block's offset and length) and a last row for the document: the job's settings in columns 2 to 9 and 19 (as a page setup row numbers
// them), the font map in column 16, the page setups in column 17 and the frames flag in 18. The
// file comes from outside: every offset and length is checked against the file before it is used.
#include <algorithm>
#include <cctype>

#include "core/byteorder.h"
#include "core/file.h"
#include "print/document.h"
#include "print/documentcells.h"
#include "print/fontmap.h"
#include "print/prinums.h"
#include "rows/qlist.h"

namespace {

constexpr std::int32_t fileHeader = 8;
constexpr std::int32_t maxIndexBytes = 64 * 1048576;
constexpr int jobColumns[] = {PRIcolFlags,  PRIcolOrientation, PRIcolPaper,  PRIcolLength, PRIcolWidth,
                              PRIcolScale1, PRIcolScale2,      PRIcolCopies, PRIcolDuplex};
enum : int { indexFonts = 16, indexSetups = 17, indexFrames = 18 };

std::int32_t takeNumber(std::string& s, bool& found)
{
    std::size_t i = 0;
    std::int64_t n = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    const std::size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && n < 1000000000)
        n = n * 10 + (s[i++] - '0');
    found = i > start;
    s.erase(0, i);
    return std::int32_t(n);
}

std::int32_t currentPageOf(PRIdocument& d)
{
    for (auto& dest : d.destinations)
        if (std::int32_t p = dest->currentPage())
            return p;
    return 0;
}

// The index rows of the pages must name blocks inside the file, before the index.
bool pagesFit(qlist& index, std::int32_t pageRows, std::int32_t indexOffset, std::int32_t setups)
{
    for (std::int32_t r = 1; r <= pageRows; ++r) {
        const std::int32_t offset = PRIcellLong(index, r, PRIpgSpoolOffset);
        const std::int32_t length = PRIcellLong(index, r, PRIpgSpoolLength);
        const std::int32_t parts = PRIcellLong(index, r, PRIpgParts);
        const std::int32_t setup = PRIcellLong(index, r, PRIpgSetup);
        if (offset < fileHeader || length < 0 || offset > indexOffset || length > indexOffset - offset)
            return false;
        if (parts < 0 || parts >= PRImaxParts || setup < 0 || setup > setups)
            return false;
        PRIcellSetLong(index, r, PRIpgContent, 0);
    }
    return true;
}

// The page rows in the shape a document keeps them, whatever the columns of the file's index
// are: every cell the document sets (the page's content row among them) then reads back as set.
std::unique_ptr<qlist> pageRowsOf(qlist& index)
{
    std::unique_ptr<qlist> pages = PRInewShapedList(std::string(PRIpageColumns, 'i').c_str());
    if (!pages || pages->setRowCount(index.rowCount(), false) != 0)
        return nullptr;
    for (std::int32_t r = 1; r <= index.rowCount(); ++r)
        for (int c = 1; c <= PRIpageColumns; ++c)
            PRIcellSetLong(*pages, r, c, PRIcellLong(index, r, c));
    return pages;
}

// The index list of a print file: 0, 6 when the file is not one.
int readIndex(qfile& file, std::unique_ptr<qlist>& index, std::int32_t& indexOffset)
{
    unsigned char head[fileHeader];
    const std::int32_t size = file.size();
    if (size < fileHeader || file.readAt(head, 0, fileHeader) != 0)
        return PRIerrNotPrintFile;
    if (head[0] != 'P' || head[1] != 'R' || head[2] != 'I' || (head[3] != '1' && head[3] != '2'))
        return PRIerrNotPrintFile;
    const std::uint32_t offset = BYTEgetLongBE(head + 4);
    if (offset < std::uint32_t(fileHeader) || offset >= std::uint32_t(size) ||
        std::uint32_t(size) - offset > std::uint32_t(maxIndexBytes))
        return PRIerrNotPrintFile;
    indexOffset = std::int32_t(offset);
    const auto length = std::int32_t(std::uint32_t(size) - offset);
    std::string bytes(std::size_t(length), '\0');
    if (file.readAt(bytes.data(), std::int32_t(offset), length) != 0)
        return PRIerrNotPrintFile;
    int error = 0;
    index = PRIunpackList(reinterpret_cast<const unsigned char*>(bytes.data()), length, error);
    if (!index || index->rowCount() < 1 || index->colCnt() < PRIpageColumns)
        return PRIerrNotPrintFile;
    return 0;
}

// The document row of the index: the device job, font map and page setups; the row goes.
int takeDocumentRow(qlist& index, PRIjob& job, std::unique_ptr<qlist>& fonts, std::unique_ptr<qlist>& setups,
                    bool& frames)
{
    const std::int32_t last = index.rowCount();
    std::unique_ptr<qlist> row = PRInewShapedList("liiiiiiiiiiiiiiiiiitt");
    if (!row)
        return PRIerrNoMemory;
    row->setIsRow(true);
    for (int col : jobColumns)
        PRIcellSetLong(*row, 1, col, PRIcellLong(index, last, col));
    if (int e = PRIreadJobRow(row.get(), job, false))
        return e;
    fonts = PRIcellList(index, last, indexFonts);
    // A font number cached in a file is another program's: every font is looked up again by name.
    for (std::int32_t r = 1; fonts && r <= fonts->rowCount(); ++r)
        PRIcellSetLong(*fonts, r, PRIfmFlags, PRIcellLong(*fonts, r, PRIfmFlags) & ~PRIfontHasNumber);
    if (fonts)
        fonts->unloadRow();
    setups = PRIcellList(index, last, indexSetups);
    frames = PRIcellLong(index, last, indexFrames) != 0;
    index.deleteRow(last);
    index.unloadRow();
    return 0;
}

}  // namespace

bool PRIdocNextRange(PRIdocument& d, bool first, std::string& range, std::int32_t& from, std::int32_t& to,
                     bool& oddOnly, bool& evenOnly)
{
    from = 1;
    to = PRIdocPageCount(&d);
    oddOnly = evenOnly = false;
    if (range.empty())
        return first;
    const std::size_t comma = range.find(',');
    std::string item = range.substr(0, comma);
    range.erase(0, comma == std::string::npos ? range.size() : comma + 1);
    if (!item.empty()) {
        switch (item[0]) {
        case 'C':
        case 'c': from = to = currentPageOf(d), item.erase(0, 1); break;
        case 'E':
        case 'e': evenOnly = true, item.erase(0, 1); break;
        case 'O':
        case 'o': oddOnly = true, item.erase(0, 1); break;
        default: break;
        }
    }
    bool found = false;
    const std::int32_t n = takeNumber(item, found);
    if (!found)
        return true;
    from = to = n;
    if (!item.empty() && item[0] == '-') {
        item.erase(0, 1);
        const std::int32_t m = takeNumber(item, found);
        if (found)
            to = m;
    }
    return true;
}

std::vector<std::int32_t> PRIdocRangePages(PRIdocument& d, const std::string& ranges)
{
    std::vector<std::int32_t> pages;
    std::string rest = ranges;
    const std::int32_t count = PRIdocPageCount(&d);
    std::int32_t from = 0, to = 0;
    bool odd = false, even = false;
    for (bool first = true; PRIdocNextRange(d, first, rest, from, to, odd, even); first = false) {
        if (count > 0) {
            from = std::clamp(from, 1, count);
            to = std::clamp(to, 1, count);
            const int step = from <= to ? 1 : -1;
            for (std::int32_t p = from;; p += step) {
                if (!(odd && p % 2 == 0) && !(even && p % 2 == 1))
                    pages.push_back(p);
                if (p == to)
                    break;
            }
        }
        if (rest.empty())
            break;
    }
    return pages;
}

int PRIdocOutputAll(PRIdocument& d, const std::string& ranges)
{
    for (std::int32_t p : PRIdocRangePages(d, ranges))
        if (int e = PRIdocOutputPage(d, p))
            return PRIdocSetError(d, e);
    return 0;
}

int PRIdocReadFile(PRIdocRequest& request, std::unique_ptr<qfile> file)
{
    request.document = nullptr;
    if (!file || !file->isOpen())
        return PRIerrNotPrintFile;
    // A file the document does not take is closed here, on every path: a file does not close
    // itself.
    struct closer {
        std::unique_ptr<qfile>& file;
        ~closer()
        {
            if (file && file->isOpen())
                file->close();
        }
    } closeUntaken{file};
    std::unique_ptr<qlist> index, fonts, setups;
    std::int32_t indexOffset = 0;
    if (int e = readIndex(*file, index, indexOffset))
        return e;
    auto job = std::make_unique<PRIjob>();
    bool frames = false;
    if (int e = takeDocumentRow(*index, *job, fonts, setups, frames))
        return e;
    if (!pagesFit(*index, index->rowCount(), indexOffset, setups ? setups->rowCount() : 0))
        return PRIerrNotPrintFile;
    std::unique_ptr<qlist> pages = pageRowsOf(*index);
    if (!pages)
        return PRIerrNoMemory;
    if (int e = PRIdocOpen(request, true))
        return e;
    PRIdocument& d = *request.document;
    XPRIcopyPrinter(d.deviceJob->printer, job->printer);
    d.deviceJob = std::move(job);
    d.settings.job = d.deviceJob.get();
    if (frames)
        d.settings.flags1 |= PRIflagFrames;
    d.pages = std::move(pages);
    d.settledPages = 0;
    d.fonts = std::move(fonts);
    d.setups = std::move(setups);
    d.state |= PRIstateClosed;
    d.state &= std::uint8_t(~(PRIstateDeferred | PRIstateOutputFile | PRIstateRanged));
    d.spool = std::move(file);
    if (int e = PRIdocOutputAll(d, std::string())) {
        PRIdocClose(&d, true);
        request.document = nullptr;
        return e;
    }
    return 0;
}
