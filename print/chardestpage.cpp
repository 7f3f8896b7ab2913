// print/chardestpage: a document's pages printed as plain text by the character destinations,
// and the clipboard destination's buffer.
//
// A page is a list of lines. Each text object is placed on the grid of character cells that the
// settings' character width and line height make: its line is the grid row of its top, its
// columns those of its rectangle, its start column set by its justification. The text is cut to
// its rectangle (unless the object may overflow it) and always to the page's body; later objects
// overwrite earlier ones cell by cell. When the next page starts (or the output ends) the lines
// become text: every line of the page's printable height ends with CR LF, except that the last
// page stops after its last written line, so a document does not end in blank lines.
//
// The DDE destination collects the texts of every page and pokes them in one piece when the run
// ends.
//
// The clipboard's shared output is a buffer that grows as pages and text arrive; unpreparing the
// owner puts it on the clipboard as plain text.
#include "print/chardest.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "core/clipboard.h"
#include "core/dde.h"
#include "core/memory.h"
#include "core/oemtext.h"
#include "platform/gdi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/services.h"
#include "print/units.h"
#include "values/fldval.h"

namespace {

// A text object whose third flag byte has this bit may run past its own rectangle (the body
// still cuts it).
constexpr std::uint8_t mayOverflowFlag = PRIf3Kept;

// A style change inside a character value: escape, a code and two bytes of the style.
constexpr unsigned char styleEscape = 27;
constexpr int styleSequence = 4;

// The initial size of the clipboard buffer; it grows to twice what it holds plus the new text
// and this much more.
constexpr std::int32_t clipInitial = 1024;

struct gridSpan {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// A grid number worked out in 64 bits: the rectangles of a print file may lie anywhere.
std::int32_t gridNumber(std::int64_t n) { return std::int32_t(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX)); }

// The columns of a rectangle: first = left / w, last = (right + w - left) / w + first - 1.
gridSpan columnsOf(std::int32_t left, std::int32_t right, std::int32_t w)
{
    const std::int32_t first = left / w;
    return {first, gridNumber((std::int64_t(right) + w - left) / w + first - 1)};
}

std::int32_t rowCount(const PRIrect& r, std::int32_t h) { return gridNumber((std::int64_t(r.bottom) + h - r.top) / h); }

std::int32_t cellWidth(const PRIsettings* s) { return s && s->charWidth > 0 ? s->charWidth : 1; }
std::int32_t cellHeight(const PRIsettings* s) { return s && s->lineHeight > 0 ? s->lineHeight : 1; }

// The object's text in the OS character set, without its style changes.
std::string plainText(fldval& value)
{
    fldvalbuf work;
    work.assign(value);
    work.makeOwnCopy();
    work.convCharset(STRtagOs);
    const unsigned char* data = nullptr;
    std::int32_t length = 0;
    int encoding = 0;
    work.getCharPtr(data, length, encoding);
    std::string out;
    for (std::int32_t i = 0; data && i < length; ++i) {
        if (data[i] == styleEscape) {
            i += styleSequence - 1;
            continue;
        }
        out += char(data[i]);
    }
    return out;
}

// Drops what lies outside the columns: the characters before the first and after the last.
void cutTo(const gridSpan& span, std::int32_t& start, std::string& text)
{
    if (start < span.first) {
        const std::size_t drop = std::size_t(span.first - start);
        text.erase(0, std::min(drop, text.size()));
        start = span.first;
    }
    const std::int64_t room = std::int64_t(span.last) - start + 1;
    if (room <= 0)
        text.clear();
    else if (std::int64_t(text.size()) > room)
        text.resize(std::size_t(room));
}

bool oemOutput()
{
    const auto& f = PRIserviceTable().oemOutput;
    return f && f();
}

// The clipboard's shared output: the bytes collected so far, in a block that grows.
std::unique_ptr<handle> clipBuffer;

int clipAppend(const char* bytes, std::int32_t length)
{
    if (!clipBuffer)
        return PRIerrNotPrepared;
    if (length <= 0)
        return 0;
    handle& h = *clipBuffer;
    const std::int32_t used = std::max<std::int32_t>(h.length(), 0);
    if (h.size() - used < length) {
        const std::int64_t grown = 2 * std::int64_t(used) + length + clipInitial;
        if (grown > INT32_MAX || !h.setSize(std::int32_t(grown)))
            return PRIerrNoMemory;
    }
    std::memcpy(h.data() + used, bytes, std::size_t(length));
    h.setLength(used + length);
    return 0;
}

}  // namespace

// ---- priouttext: pages ----

int priouttext::attachTo(PRIdocument& d, PRIsettings& s)
{
    if (int e = prioutobj::attachTo(d, s))
        return e;
    lastPage_ = false;
    started_ = false;
    lines_.clear();
    if (s.charWidth == 0)
        s.charWidth = PRIscreenPixelsToMicrons(GDIcharWidth('0', &GDIsystemFont), false);
    if (s.lineHeight == 0)
        s.lineHeight = PRIscreenPixelsToMicrons(GDIfontHeight(&GDIsystemFont), true);
    flags = std::uint8_t((s.flags1 & PRIflagPaged) ? flags | PRDfPaged : flags & ~PRDfPaged);
    if (isPrepared())
        return 0;
    if (int e = prepare(s)) {
        // The run cannot start: the object is as it was before.
        flags |= PRDfNotAttached;
        document = nullptr;
        settings = nullptr;
        return e;
    }
    return 0;
}

int priouttext::detach()
{
    if (!isAttached())
        return PRIerrState;
    lastPage_ = true;
    const int flushed = flushPage();
    lines_.clear();
    started_ = false;
    lastPage_ = false;
    int e = prioutobj::detach();
    // Output that this run opened closes with it; output prepared ahead stays open.
    if (e == 0 && isPrepared())
        e = unprepare();
    return flushed ? flushed : e;
}

int priouttext::printPart(int part, std::int32_t page)
{
    if (part == 1) {
        if (int e = flushPage())
            return e;
        lines_.clear();
        started_ = true;
    }
    return renderPage(part, page);
}

void priouttext::mapPosition(PRIpagePos& pos, PRIposition& p, PRIrect& clip)
{
    const bool flow = p.mode == PRImodeFlow;
    prioutobj::mapPosition(pos, p, clip);
    // A flow object may reach across the parts of the page: the line takes them side by side.
    if (flow)
        clip.right = gridNumber(8 * std::int64_t(clip.right) - 7 * std::int64_t(clip.left) + 7);
}

int priouttext::renderObject(PRIobject& o, const PRIrect& clip)
{
    clip_ = clip;
    if (o.kind == PRIkindText)
        return renderText(o);
    if (o.kind == PRIkindTextDefer)
        return renderPageNumbers(o);
    return 0;
}

int priouttext::renderText(PRIobject& o)
{
    if (!o.value)
        return 0;
    return placeText(plainText(*o.value), o.position, o.just, (o.flags3 & mayOverflowFlag) != 0);
}

int priouttext::placeText(const std::string& given, const PRIposition& p, std::int32_t just, bool mayOverflow)
{
    const std::int32_t w = cellWidth(settings), h = cellHeight(settings);
    std::string text = given;
    const std::int32_t n = std::int32_t(text.size());
    const gridSpan own = columnsOf(p.left, p.right, w);
    std::int32_t start = own.first;
    if (just == PRIjustRight)
        start = own.last - n + 1;
    else if (just == PRIjustCentre)
        start = (own.last - own.first + 1) / 2 + own.first - n / 2;
    if (!mayOverflow)
        cutTo(own, start, text);
    cutTo(columnsOf(clip_.left, clip_.right, w), start, text);
    const int part = int(pagePos.pagePart & 0xffff);
    if (part > 1) {
        const PRIrect& body = pagePos.body;
        start += (part - 1) * ((body.right + w - body.left) / w);
    }
    // Nothing is written left of the first column or above the first line.
    cutTo(gridSpan{0, INT32_MAX - 1}, start, text);
    const std::int32_t row = p.top / h;
    if (text.empty() || row < 0)
        return 0;
    if (std::int32_t(lines_.size()) <= row)
        lines_.resize(std::size_t(row) + 1);
    std::string& line = lines_[std::size_t(row)];
    const std::size_t end = std::size_t(start) + text.size();
    if (line.size() < end)
        line.resize(end, ' ');
    line.replace(std::size_t(start), text.size(), text);
    return 0;
}

std::string priouttext::pageText() const
{
    const std::int32_t count = rowCount(pagePos.printable, cellHeight(settings));
    const bool cut = settings && (settings->flags1 & PRIflagCutLines);
    const std::size_t width = settings ? settings->pageWidth : 0;
    const std::string end = (forward ? forward : this)->lineEnd();
    std::string out;
    for (std::int32_t i = 0; i < count; ++i) {
        if (i >= std::int32_t(lines_.size())) {
            if (lastPage_)
                break;
            out += end;
            continue;
        }
        const std::string& line = lines_[std::size_t(i)];
        out.append(line, 0, cut ? std::min(width, line.size()) : line.size());
        out += end;
    }
    return out;
}

int priouttext::flushPage()
{
    if (!started_ || !isAttached())
        return 0;
    started_ = false;
    return writePage(pageText());
}

int priouttext::writePage(const std::string& page)
{
    std::string bytes = page;
    if (oemOutput() && !bytes.empty())
        CHRansiToOemLen(bytes.data(), std::int32_t(bytes.size()));
    if (settings && (settings->flags1 & PRIflagFormFeed))
        bytes += '\f';
    return append(reinterpret_cast<const unsigned char*>(bytes.data()), std::int32_t(bytes.size()));
}

// ---- the clipboard ----

prioutclip::prioutclip()
    : priouttext(PRDclipboard, PRDfTakesText | PRDfPreparable | PRDfOffered | PRDfCharacters, 0, 92)
{
}

bool prioutclip::isPrepared() const { return clipBuffer != nullptr; }

int prioutclip::prepare(PRIsettings&)
{
    if (clipBuffer)
        return PRIerrState;
    auto buffer = std::make_unique<handle>();
    if (!buffer->setSize(clipInitial))
        return PRIerrNoMemory;
    buffer->setLength(0);
    clipBuffer = std::move(buffer);
    owner_ = true;
    return 0;
}

int prioutclip::unprepare()
{
    if (!clipBuffer)
        return PRIerrState;
    if (!owner_)
        return 0;
    owner_ = false;
    std::unique_ptr<handle> buffer = std::move(clipBuffer);
    const std::int32_t n = std::max<std::int32_t>(buffer->length(), 0);
    const int e = CLIPputData(CLIPtypeText, buffer->data(), n, true);
    return e ? PRIdocTagNative(e) : 0;
}

int prioutclip::flush() { return PRIerrNoDestination; }

int prioutclip::writeText(const char* text, int32_t length, bool newLine, bool formFeed)
{
    if (!clipBuffer)
        return PRIerrNotPrepared;
    std::string bytes(text, std::size_t(length > 0 ? length : 0));
    if (newLine)
        bytes += lineEnd();
    if (formFeed)
        bytes += '\f';
    return clipAppend(bytes.data(), std::int32_t(bytes.size()));
}

int prioutclip::attachTo(PRIdocument& d, PRIsettings& s)
{
    const int e = priouttext::attachTo(d, s);
    flags &= std::uint8_t(~PRDfPaged);
    return e;
}

int prioutclip::writePage(const std::string& text) { return clipAppend(text.data(), std::int32_t(text.size())); }

std::string prioutclip::buffered()
{
    if (!clipBuffer)
        return {};
    return std::string(reinterpret_cast<const char*>(clipBuffer->data()),
                       std::size_t(std::max<std::int32_t>(clipBuffer->length(), 0)));
}

// ---- DDE ----

prioutdde::prioutdde() : prioutobj(PRDdde, PRDfPaged | PRDfCharacters) {}

int prioutdde::attachTo(PRIdocument& d, PRIsettings& s)
{
    if (int e = prioutobj::attachTo(d, s))
        return e;
    text_.clear();
    lastTop_ = -1;
    return 0;
}

int prioutdde::detach() { return PRIOUTcloseDde(*this); }

int PRIOUTcloseDde(prioutdde& destination)
{
    int e = destination.prioutobj::detach();
    std::string& text = destination.text_;
    if (e == 0 && !text.empty()) {
        // Text crosses a conversation ended by a NUL.
        std::vector<std::uint8_t> data(text.begin(), text.end());
        data.push_back(0);
        if (!DDEpokeExecuteItem(data))
            e = PRIerrBadData;
    }
    text.clear();
    return e;
}

int prioutdde::printPart(int part, std::int32_t page) { return renderPage(part, page); }

void prioutdde::mapPosition(PRIpagePos& pos, PRIposition& p, PRIrect& clip)
{
    prioutobj::mapPosition(pos, p, clip);
    clip = PRIrect{p.left, p.top, p.right, p.bottom};
}

int prioutdde::renderText(PRIobject& o)
{
    if (!o.value)
        return 0;
    std::string t = plainText(*o.value);
    if (t.empty())
        return 0;
    if (!text_.empty())
        text_ += o.position.top == lastTop_ ? '\t' : '\r';
    lastTop_ = o.position.top;
    const bool quoted = t.size() >= 2 && t.front() == '"' && t.back() == '"';
    if (o.value->type() == fftChar && !quoted)
        t = '"' + t + '"';
    text_ += t;
    return 0;
}
