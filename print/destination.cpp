// print/destination: the destination base class (attaching, the page walk, mapping positions,
// dispatching objects by kind) and the table of destination objects by number.
#include "print/destination.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#include "core/errors.h"
#include "core/texts.h"
#include "core/unicode.h"
#include "print/destinationprinter.h"
#include "print/destinationscreen.h"
#include "print/destinationwnd.h"
#include "print/destreg.h"
#include "print/printfile.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

std::array<std::unique_ptr<prioutobj>, PRDtableSize> table;
std::array<PRDmaker, PRDtableSize> makers{};

bool inTable(int number) { return number >= 1 && number <= PRDtableSize; }

// Coordinates may come from a print file from elsewhere: sums stay inside the 32-bit range.
std::int32_t clamped(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

std::int32_t rectWidth(const PRIrect& r) { return clamped(std::int64_t(r.right) - r.left + 1); }

void moveRect(PRIrect& r, std::int64_t dx, std::int64_t dy)
{
    r.left = clamped(r.left + dx), r.right = clamped(r.right + dx);
    r.top = clamped(r.top + dy), r.bottom = clamped(r.bottom + dy);
}

PRIrect positionRect(const PRIposition& p) { return PRIrect{p.left, p.top, p.right, p.bottom}; }

void setPositionRect(PRIposition& p, const PRIrect& r)
{
    p.left = r.left, p.top = r.top, p.right = r.right, p.bottom = r.bottom;
}

// The rectangle a page-relative mode is relative to (paper for mode 1 and unknown modes).
const PRIrect& modeRect(const PRIpagePos& pos, std::int32_t mode)
{
    switch (mode) {
    case 2: return pos.printable;
    case 3: return pos.body;
    case 4: return pos.header;
    case PRImodeFooter: return pos.footer;
    default: return pos.paper;
    }
}

std::unique_ptr<PRIdestination> documentMaker(int number, PRIdocument&) { return PRDcreate(number); }

std::unique_ptr<prioutobj> makeDevice(int number) { return std::make_unique<prioutscreen>(number); }

std::unique_ptr<prioutobj> makePrinter(int) { return std::make_unique<prioutprinter>(); }
std::unique_ptr<prioutobj> makePageFile(int) { return std::make_unique<prioutpagefile>(); }
std::unique_ptr<prioutobj> makePageData(int) { return std::make_unique<prioutpagedata>(); }

}  // namespace

// ---- the base class ----

prioutobj::prioutobj(int type, std::uint8_t flags, std::uint8_t flags2, int pane1, int pane2)
    : type(type), flags(std::uint8_t(flags | PRDfNotAttached)), flags2(flags2)
{
    panes[0] = pane1;
    panes[1] = pane2;
    loadName();
}

void prioutobj::loadName()
{
    // Built-in names are texts; they are read again while the texts were not there yet.
    if (type < 1 || type > 9 || !nameRecord.name.isEmpty())
        return;
    str255 name;
    RESloadString(PRIdestNameText + type, name);
    nameRecord.name.set(name.chars(), std::min(name.length(), 31), name.tag());
    nameRecord.displayName = nameRecord.name;
}

int prioutobj::attach(PRIdocument& d)
{
    const int e = attachTo(d, d.settings);
    return e;
}

int prioutobj::printPage(PRIdocument&, int part, std::int32_t page, bool morePartsFollow)
{
    flags2 = std::uint8_t(morePartsFollow ? flags2 | PRDf2MoreParts : flags2 & ~PRDf2MoreParts);
    return printPart(part, page);
}

int prioutobj::finish(PRIdocument&)
{
    finishing_ = true;
    const int e = detach();
    finishing_ = false;
    return e;
}

int prioutobj::attachTo(PRIdocument& d, PRIsettings& s)
{
    if (isAttached())
        return PRIerrState;
    flags &= std::uint8_t(~PRDfNotAttached);
    document = &d;
    settings = &s;
    return 0;
}

int prioutobj::detach()
{
    if (!isAttached())
        return PRIerrState;
    flags |= PRDfNotAttached;
    PRIdocument* d = document;
    document = nullptr;
    settings = nullptr;
    // A closing document drops its destinations itself; outside that the last one to go decides
    // what happens to the document.
    if (finishing_ || !PRIdocIsValid(d))
        return 0;
    const bool others = !d->destinations.empty();
    if (d->state & PRIstateKept)
        return PRIdocClose(d, false);
    if (!others)
        PRIdocSetError(*d, PRIerrBreak);
    return 0;
}

int prioutobj::prepare(PRIsettings&) { return PRIerrNoDestination; }
int prioutobj::writeData(const void*, std::int32_t) { return PRIerrNoDestination; }
int prioutobj::writeText(const char*, std::int32_t, bool, bool) { return PRIerrNoDestination; }
int prioutobj::flush() { return PRIerrNoDestination; }
int prioutobj::printPart(int, std::int32_t) { return 0; }

int prioutobj::checkSettings(PRIsettings& s)
{
    if (flags & PRDfCharacters)
        s.flags1 |= PRIflagCharacters;
    else
        s.flags1 &= std::uint8_t(~PRIflagCharacters);
    if (flags & PRDfPresents)
        s.pageText.setLength(0);
    if (!(flags & PRDfCharacters))
        s.flags1 |= PRIflagPaged;
    else if (!(flags & PRDfPaged))
        s.flags1 &= std::uint8_t(~PRIflagPaged);
    return 0;
}

int prioutobj::renderPage(int part, std::int32_t page)
{
    if (!document)
        return PRIerrNotDocument;
    PRIdocument& d = *document;
    pagePos = PRIpagePos{};
    pagePos.page = page;
    pagePos.pagePart = page << 16 | part;
    if (int e = PRIdocPageGeometry(d, pagePos))
        return e;
    int error = 0;
    qlist* objects = PRIdocObjectList(d, page, error);
    if (!objects)
        return error ? error : PRIerrNoMemory;
    prioutobj& target = forward ? *forward : *this;
    for (std::int32_t r = 1; r <= objects->rowCount(); ++r) {
        PRIobject object;
        fldvalbuf value;
        PRIdocReadObject(d, *objects, r, object, value);
        PRIposition mapped = object.position;
        PRIrect clip{0, 0, -1, -1};
        target.mapPosition(pagePos, mapped, clip);
        PRIrect bounds = positionRect(mapped);
        if (object.kind == PRIkindLine) {
            bounds = PRIrect{std::min(bounds.left, bounds.right) - PRDlineSlack,
                             std::min(bounds.top, bounds.bottom) - PRDlineSlack,
                             std::max(bounds.left, bounds.right) + PRDlineSlack,
                             std::max(bounds.top, bounds.bottom) + PRDlineSlack};
        }
        PRIrect met;
        if (mapped.page != page || mapped.hpart != part || !PRIintersectRect(met, bounds, clip))
            continue;
        object.position = mapped;
        if (int e = target.renderObject(object, clip))
            return e;
    }
    return 0;
}

void prioutobj::mapPosition(PRIpagePos& pos, PRIposition& p, PRIrect& clip)
{
    if (p.mode == PRImodeArea && document) {
        PRIposition absolute;
        if (PRIdocAbsolutePosition(*document, p, absolute) == 0)
            p = absolute;
    }
    const int part = int(pos.pagePart & 0xffff);
    if (p.mode == PRImodeFlow) {
        PRIrect r = positionRect(p);
        moveRect(r, -std::int64_t(pos.region.left), -std::int64_t(pos.region.top));
        setPositionRect(p, r);
        p.hpart = std::int16_t(part);
        p.page = std::int16_t(pos.page);
        p.mode = 3;
    }
    if (p.mode >= 3 && p.mode <= PRImodeFooter) {
        clip = modeRect(pos, p.mode);
        const bool repeats = p.mode == 4 ? (document && (document->options & PRIoptHeaderEachPart))
                                         : (document && (document->options & PRIoptFooterEachPart));
        // A header or footer shown once across the parts: each part shows its own slice of it.
        if (p.mode != 3 && !repeats && p.hpart != part) {
            PRIrect r = positionRect(p);
            moveRect(r, std::int64_t(rectWidth(clip)) * (p.hpart - part), 0);
            setPositionRect(p, r);
            p.hpart = std::int16_t(part);
        }
    } else
        clip = pos.printable;
    // Both the position and the clip become relative to the printable rectangle.
    PRIrect r = positionRect(p);
    const PRIrect& base = modeRect(pos, p.mode);
    moveRect(r, std::int64_t(base.left) - pos.printable.left, std::int64_t(base.top) - pos.printable.top);
    setPositionRect(p, r);
    p.mode = 2;
    moveRect(clip, -std::int64_t(pos.printable.left), -std::int64_t(pos.printable.top));
}

int prioutobj::renderObject(PRIobject& o, const PRIrect&)
{
    switch (o.kind) {
    case PRIkindLine: return renderLine(o);
    case 2: return renderRectangle(o);
    case 3: return renderRoundRect(o);
    case 4: return renderOval(o);
    case PRIkindLastShape: return renderFill(o);
    case PRIkindBitmap: return renderBitmap(o);
    case PRIkindPicture: return renderPicture(o);
    case PRIkindDib: return renderPixmap(o);
    case PRIkindText: return renderText(o);
    case PRIkindTextDefer: return renderPageNumbers(o);
    case PRIkindOwnerDrawn: return renderOwnerDrawn(o);
    default: return 0;
    }
}

std::string PRIfillPageNumbers(const unsigned char* data, std::int32_t length, std::int32_t page,
                               std::int32_t pageCount)
{
    const std::string count = std::to_string(pageCount);
    const std::string current = std::to_string(page);
    std::string text;
    for (std::int32_t i = 0; i < length; ++i) {
        if (data[i] == 1)
            text += count;
        else if (data[i] == 2)
            text += current;
        else
            text += char(data[i]);
    }
    return text;
}

int prioutobj::renderPageNumbers(PRIobject& o)
{
    if (o.value && document) {
        const unsigned char* data = nullptr;
        std::int32_t length = 0;
        o.value->getCharData(CHRencUtf8, data, length);
        const std::string text = PRIfillPageNumbers(data, length, pagePos.page, PRIdocPageCount(document));
        o.value->setCharData(CHRencUtf8, text.data(), std::int32_t(text.size()), 0);
    }
    o.kind = PRIkindText;
    return renderText(o);
}

// ---- the table ----

void PRDsetMaker(int number, PRDmaker maker)
{
    if (inTable(number))
        makers[std::size_t(number - 1)] = maker;
}

PRDmaker PRDmakerOf(int number) { return inTable(number) ? makers[std::size_t(number - 1)] : nullptr; }

prioutobj* PRDget(int number) { return inTable(number) ? table[std::size_t(number - 1)].get() : nullptr; }

bool PRDisRegistered(int number)
{
    prioutobj* o = PRDget(number);
    return o && (o->flags2 & PRDf2Registered);
}

int PRDgetInfo(int number, PRDinfo& info)
{
    prioutobj* o = PRDget(number);
    if (!o)
        return PRIerrNoDestination;
    o->loadName();
    info = PRDinfo{};
    info.number = number;
    info.iconBitmap = o->nameRecord.iconBitmap;
    const std::uint8_t f = o->flags, f2 = o->flags2;
    info.flags = std::uint8_t((o->isPrepared() ? PRDiPrepared : 0) | (f & PRDfCharacters ? PRDiCharacters : 0) |
                              (f & PRDfPreparable ? PRDiPreparable : 0) |
                              (f & PRDfPreparedOnChoice ? PRDiPreparedOnChoice : 0) |
                              (f & PRDfTakesText ? PRDiTakesText : 0) | (f2 & PRDf2TakesData ? PRDiTakesData : 0) |
                              (f & PRDfPaged ? PRDiPaged : 0) | (f & PRDfPresents ? PRDiPresents : 0));
    info.name = o->nameRecord.displayName;
    info.icon = o->nameRecord.icon;
    info.flags2 = (f & PRDfOffered) ? PRDi2Offered : 0;
    o->registrationValues(info.registration1, info.registration2);
    return 0;
}

int PRDsetInfo(int number, const PRDinfo& info)
{
    prioutobj* o = PRDget(number);
    if (!o)
        return PRIerrNoDestination;
    o->nameRecord.icon = (info.icon & 0x0fffffff) ? info.icon : 0;
    o->flags = std::uint8_t((info.flags2 & PRDi2Offered) ? o->flags | PRDfOffered : o->flags & ~PRDfOffered);
    if (!info.name.isEmpty())
        o->nameRecord.displayName = info.name;
    return 0;
}

int PRDgetName(int number, strxxx& out)
{
    prioutobj* o = PRDget(number);
    if (!o) {
        out.setLength(0);
        return PRIerrNoDestination;
    }
    o->loadName();
    out.set(o->nameRecord.displayName.chars(), o->nameRecord.displayName.length(), o->nameRecord.displayName.tag());
    return 0;
}

std::unique_ptr<prioutobj> PRDcreate(int number)
{
    if (!inTable(number) || !makers[std::size_t(number - 1)])
        return nullptr;
    try {
        return makers[std::size_t(number - 1)](number);
    } catch (const std::bad_alloc&) {
        ERRreport("PRD", __LINE__, true, PRIfatalNoJob);
        return nullptr;
    }
}

void PRDdelete(std::unique_ptr<prioutobj>) {}

int PRDcheckSettings(PRIsettings& s)
{
    prioutobj* o = PRDget(s.destination);
    return o ? o->checkSettings(s) : PRIerrNoDestination;
}

int PRIOUTopenDest(const PRIsettings& given)
{
    const int number = given.destination;
    prioutobj* o = PRDget(number);
    if (!o)
        return PRIerrNoDestination;
    // The table object keeps the settings it was prepared with.
    static std::array<PRIsettings, PRDtableSize> prepared;
    PRIsettings& s = prepared[std::size_t(number - 1)];
    s = given;
    return o->prepare(s);
}

int PRDunprepare(int number)
{
    prioutobj* o = PRDget(number);
    if (!o)
        return PRIerrNoDestination;
    if (!o->isPrepared())
        return PRIerrState;
    return o->unprepare();
}

int PRDcheckPrepared(int number)
{
    prioutobj* o = PRDget(number);
    if (o && o->isPrepared())
        return 0;
    return number == PRDport ? PRIerrPortNotReady : number == PRDtextFile ? PRIerrFileNotReady : PRIerrState;
}

int PRDcheckIfNeeded(int number)
{
    prioutobj* o = PRDget(number);
    return o && (o->flags & PRDfPreparedOnChoice) ? PRDcheckPrepared(number) : 0;
}

int PRDsendData(int number, const void* data, std::int32_t length)
{
    prioutobj* o = PRDget(number);
    if (!o || !(o->flags2 & PRDf2TakesData))
        return PRIerrNoDestination;
    return o->isPrepared() ? o->writeData(data, length) : PRIerrNotPrepared;
}

int PRDflush(int number, PRIdocument* document)
{
    prioutobj* o = PRDget(number);
    if (!o)
        return PRIerrNoDestination;
    const int e = o->flush();
    return e == PRIerrNoDestination && document ? 0 : e;
}

int PRDlineEnd(int number, std::string& out)
{
    prioutobj* o = PRDget(number);
    if (!o)
        return PRIerrNoDestination;
    out = (o->forward ? o->forward : o)->lineEnd();
    return 0;
}

void PRDsetTableEntry(int number, std::unique_ptr<prioutobj> object)
{
    if (inTable(number))
        table[std::size_t(number - 1)] = std::move(object);
}

void PRIinitDestinations()
{
    for (int n = 1; n <= 9; ++n)
        if (!table[std::size_t(n - 1)])
            table[std::size_t(n - 1)] = PRDcreate(n);
}

void PRIfreeDestinations()
{
    // Registrations go first: a built-in number they took over gets its own destination back.
    for (int n = 1; n <= PRDtableSize; ++n)
        if (PRDisRegistered(n))
            PRDunregister(n);
    // The port and the text file stay open across jobs while prepared: they close first.
    for (int n : {PRDport, PRDtextFile})
        if (prioutobj* o = PRDget(n); o && o->isPrepared())
            o->unprepare();
    for (auto& entry : table)
        entry.reset();
}

void PRDinstall()
{
    PRDsetMaker(PRDprinter, makePrinter);
    for (int n : {PRDpreview, PRDscreen})
        PRDsetMaker(n, makeDevice);
    PRDsetMaker(PRDpageFile, makePageFile);
    PRDsetMaker(PRDpageData, makePageData);
    PRIsetDestinationMaker(documentMaker);
}
