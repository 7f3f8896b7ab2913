// print/printobjects: placing print objects on their pages and their stored form, a row of 24
// columns in the page's object list.
#include "print/printobjects.h"

#include <algorithm>

#include "core/ticks.h"
#include "print/documentcells.h"
#include "print/prinums.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// The object list's column shape: the value in 12 and the border (a one-row list) in 18.
constexpr const char* objectShape = "iiiiiiiiiiibiiiiiliiiiii";
constexpr const char* borderShape = "iiiiiiii";
constexpr int maxAreaDepth = 32;

bool isText(std::int32_t kind) { return kind == PRIkindText || kind == PRIkindTextDefer; }
bool carriesFont(std::int32_t kind) { return isText(kind) || kind == PRIkindOwnerDrawn; }

std::int32_t valueType(std::int32_t kind)
{
    switch (kind) {
    case PRIkindBitmap: return fftInteger;
    case PRIkindPicture: return fftPicture;
    case PRIkindDib: return fftBinary;
    default: return fftChar;
    }
}

std::unique_ptr<qlist> borderList(const PRIborder& b)
{
    std::unique_ptr<qlist> list = PRInewShapedList(borderShape);
    if (!list || list->setRowCount(1, false) != 0)
        return nullptr;
    const std::int32_t width = b.negative ? -std::int32_t(b.width) : std::int32_t(b.width);
    const std::int32_t cells[8] = {b.kind, width, b.value16, std::int32_t(b.value32),
                                   b.values[0], b.values[1], b.values[2], b.values[3]};
    for (int c = 0; c < 8; ++c)
        PRIcellSetLong(*list, 1, c + 1, cells[c]);
    list->unloadRow();
    return list;
}

void readBorder(qlist& objects, std::int32_t row, PRIborder& b)
{
    b = PRIborder{};
    // Read in place: a copy of the border's list for every object read was a good part of the
    // time a long report took.
    qlist* list = PRIcellListIn(objects, row, PRIobBorder);
    if (!list || list->rowCount() < 1)
        return;
    b.kind = std::int16_t(PRIcellLong(*list, 1, 1));
    const std::int32_t width = PRIcellLong(*list, 1, 2);
    b.negative = width < 0 ? 1 : 0;
    b.width = std::uint32_t(width < 0 ? -std::int64_t(width) : width);
    b.value16 = std::uint16_t(PRIcellLong(*list, 1, 3));
    b.value32 = std::uint32_t(PRIcellLong(*list, 1, 4));
    for (int i = 0; i < 4; ++i)
        b.values[i] = PRIcellLong(*list, 1, 5 + i);
}

bool isHeaderRow(qlist& objects, std::int32_t row)
{
    std::uint8_t f1 = 0, f2 = 0, f3 = 0;
    PRIunpackObjectFlags(PRIcellLong(objects, row, PRIobFlags), f1, f2, f3);
    return (f3 & PRIf3Header) != 0;
}

// The row a new object takes: header objects go before the first object that is not one.
int insertRow(PRIdocument& d, qlist& objects, bool header, std::int32_t& row)
{
    int e = 0;
    if (header) {
        std::int32_t at = 1;
        while (at <= objects.rowCount() && isHeaderRow(objects, at))
            ++at;
        e = at > objects.rowCount() ? objects.addRow(&row) : objects.insertRow(at, nullptr, 0, &row);
    } else
        e = objects.addRow(&row);
    return e ? PRIdocSetError(d, PRIdocTagNative(e)) : 0;
}

std::int32_t width(const PRIrect& r) { return r.right - r.left + 1; }

// Mode 0: the page whose region holds the top, appending pages (and parts) when allowed.
std::int32_t locateFlow(PRIdocument& d, const PRIposition& p, bool mayCreate)
{
    if (PRIdocPageCount(&d) == 0 && (!mayCreate || PRIdocNewPage(d) != 0))
        return 0;
    std::int32_t page = PRIdocPageCount(&d);
    PRIpagePos pos;
    pos.page = page;
    pos.pagePart = 1;
    PRIdocPageGeometry(d, pos);
    if (p.top <= pos.region.bottom) {
        while (page > 1 && p.top < pos.region.top) {
            pos.page = --page;
            pos.pagePart = 1;
            PRIdocPageGeometry(d, pos);
        }
    } else {
        if (!mayCreate)
            return 0;
        while (p.top > pos.region.bottom) {
            if (PRIdocEndPage(d, 0) != 0 || PRIdocNextPage(d, page) != 0)
                return 0;
            pos.page = page = PRIdocPageCount(&d);
            pos.pagePart = 1;
            PRIdocPageGeometry(d, pos);
        }
    }
    if (mayCreate && (d.options & PRIoptHorizontal))
        for (int part = 1; pos.region.right < p.right && part < PRImaxParts; ++part) {
            if (!PRIdocEnsurePage(d, part + 1, page, true))
                break;
            pos.pagePart = part + 1;
            PRIdocPageGeometry(d, pos);
        }
    return page;
}

// Modes 4 and 5 without headers (footers) on every part: parts are added until the header
// (footer) areas of the parts, side by side, reach the object's right edge.
void widenForBand(PRIdocument& d, const PRIposition& p, std::int32_t page)
{
    const bool header = p.mode == 4;
    const std::uint16_t each = header ? PRIoptHeaderEachPart : PRIoptFooterEachPart;
    if ((d.options & each) || !(d.options & PRIoptHorizontal))
        return;
    PRIpagePos pos;
    pos.page = page;
    pos.pagePart = 1;
    PRIdocPageGeometry(d, pos);
    const std::int32_t band = width(header ? pos.header : pos.footer);
    for (int parts = PRIdocPageParts(d, page); band > 0 && parts * band <= p.right && parts < PRImaxParts; ++parts)
        if (!PRIdocEnsurePage(d, parts + 1, page, true))
            break;
}

// Step 5 of placing: a flow object that would run over the body bottom starts the next page.
bool movedToNextPage(PRIdocument& d, PRIobject& o, std::int32_t page)
{
    if (!(o.flags2 & PRIf2KeepOnPage) || o.position.mode != PRImodeFlow || PRIdocAreaKeptTogether(d, o.position))
        return false;
    PRIpagePos pos;
    pos.page = page;
    pos.pagePart = 1;
    PRIdocPageGeometry(d, pos);
    if (o.position.bottom <= pos.region.bottom || o.position.top <= pos.region.top)
        return false;
    const std::int32_t h = o.position.bottom - o.position.top;
    o.position.top = pos.region.bottom + 1;
    o.position.bottom = o.position.top + h;
    return true;
}

// Step 3: an object outside its fixed area is not shown.
bool outsideArea(PRIdocument& d, const PRIobject& o)
{
    if (o.position.mode != PRImodeArea || (o.flags3 & PRIf3PlaceOutside))
        return false;
    return !PRIdocAreaFits(d, o.position, (o.flags2 & PRIf2GrowArea) != 0);
}

int storeObject(PRIdocument& d, PRIobject& o, std::int32_t page)
{
    const std::int32_t pageFlags = PRIdocPageFlags(d, page);
    if (pageFlags & PRIpageOutput)
        return PRIerrNoPage;
    if ((pageFlags & PRIpageStartDone) && !(pageFlags & PRIpageHeaderDone))
        o.flags3 |= PRIf3Header;
    int e = 0;
    qlist* objects = PRIdocObjectList(d, page, e);
    if (!objects)
        return e;
    std::int32_t row = 0;
    if ((e = insertRow(d, *objects, (o.flags3 & PRIf3Header) != 0, row)) != 0)
        return e;
    if (o.flags1 & PRIf1Align)
        PRIdocAlignedStored(d, page, row);
    else if (o.kind == PRIkindText)
        if ((e = PRIdocAlignedResolve(d, page)) != 0)
            return e;
    if ((e = PRIdocWriteObject(d, *objects, row, o)) != 0)
        return e;
    if (o.kind == PRIkindTextDefer && !(d.state & PRIstateDeferStarted)) {
        d.firstOutputPage = page;
        d.state |= PRIstateDeferStarted | PRIstateDeferred;
    }
    if ((o.flags2 & PRIf2GrowArea) && o.position.mode == PRImodeArea)
        return PRIdocGrowArea(d, o.position, false);
    return 0;
}

}  // namespace

PRIobject::PRIobject() = default;

std::unique_ptr<qlist> PRInewObjectListFor(PRIdocument& d)
{
    if (d.spareObjects)
        return std::move(d.spareObjects);
    ++d.objectListsMade;
    return PRInewShapedList(objectShape);
}

void PRIdocKeepSpareList(PRIdocument& d, std::unique_ptr<qlist>& list)
{
    // Only a list that holds no object is taken again: it is what a new one would be.
    if (list && list->rowCount() == 0 && !d.spareObjects)
        d.spareObjects = std::move(list);
}

std::int32_t PRIpackObjectFlags(std::uint8_t f1, std::uint8_t f2, std::uint8_t f3)
{
    std::uint32_t p = std::uint32_t(f1 & 0x3f) << 1;
    p |= std::uint32_t(f1 & 0x80) ? 1u << 7 : 0u;
    p |= std::uint32_t(f1 & 0x40) ? 1u << 10 : 0u;
    p |= std::uint32_t(f2 & 0x03) << 8;
    p |= std::uint32_t(f2 & 0xf8) << 8;  // bits 3 to 7 to 11 to 15
    p |= (f2 & 0x04) ? 1u << 17 : 0u;
    p |= (f3 & 0x01) ? 1u << 16 : 0u;
    p |= (f3 & 0x02) ? 1u << 18 : 0u;
    p |= (f3 & 0x04) ? 1u << 20 : 0u;
    p |= (f3 & 0x80) ? 1u << 19 : 0u;
    return std::int32_t(p);
}

void PRIunpackObjectFlags(std::int32_t packed, std::uint8_t& f1, std::uint8_t& f2, std::uint8_t& f3)
{
    const auto p = std::uint32_t(packed);
    auto bit = [p](int n) { return (p >> n) & 1u; };
    f1 = std::uint8_t(((p >> 1) & 0x3f) | bit(7) << 7 | bit(10) << 6);
    f2 = std::uint8_t(((p >> 8) & 0x03) | ((p >> 8) & 0xf8) | bit(17) << 2);
    f3 = std::uint8_t(bit(16) | bit(18) << 1 | bit(20) << 2 | bit(19) << 7);
}

int PRIdocWriteObject(PRIdocument& d, qlist& list, std::int32_t row, const PRIobject& o)
{
    PRIcellSetLong(list, row, PRIobOwner, std::int32_t(o.ownerTag));
    PRIcellSetLong(list, row, PRIobKind, o.kind);
    PRIcellSetLong(list, row, PRIobFlags, PRIpackObjectFlags(o.flags1, o.flags2, o.flags3));
    PRIcellWritePosition(list, row, PRIobMode, o.position);
    if (o.value && isText(o.kind) && !o.value->isNull() && o.value->type() != fftChar) {
        // A text object keeps its text: a number in the object list's cell would come back
        // without its decimal places.
        fldvalbuf text;
        text.assign(*o.value);
        text.makeOwnCopy();
        text.convToChar(255, false);
        list.putColVal(row, PRIobValue, text);
    } else if (o.value) {
        list.putColVal(row, PRIobValue, *o.value);
    }
    PRIcellSetLong(list, row, PRIobHres, o.hres);
    PRIcellSetLong(list, row, PRIobVres, o.vres);
    PRIcellSetLong(list, row, PRIobPattern, o.pattern);
    PRIcellSetLong(list, row, PRIobForeground, std::int32_t(o.foreground));
    PRIcellSetLong(list, row, PRIobBackground, std::int32_t(o.background));
    std::unique_ptr<qlist> border = borderList(o.border);
    if (!border)
        return PRIdocSetError(d, PRIerrNoMemory);
    PRIcellSetList(list, row, PRIobBorder, std::move(border));
    std::int32_t font = 0;
    if (carriesFont(o.kind)) {
        PRIfontMap map(d.fonts, d.fontOwner);
        font = map.reference(o.windowFont, o.reportFont, o.font);
    }
    PRIcellSetLong(list, row, PRIobFont, font);
    if (isText(o.kind)) {
        PRIcellSetLong(list, row, PRIobFontByte2, o.font.extra);
        PRIcellSetLong(list, row, PRIobTextColour, std::int32_t(o.textColour));
        PRIcellSetLong(list, row, PRIobStyle, o.font.style);
        PRIcellSetLong(list, row, PRIobJust, o.just);
    }
    PRIcellSetLong(list, row, PRIobSerial, o.serial);
    list.unloadRow();
    return 0;
}

void PRIdocReadObject(PRIdocument& d, qlist& list, std::int32_t row, PRIobject& o, fldval& value)
{
    o = PRIobject{};
    o.ownerTag = std::uint32_t(PRIcellLong(list, row, PRIobOwner));
    o.kind = PRIcellLong(list, row, PRIobKind);
    PRIunpackObjectFlags(PRIcellLong(list, row, PRIobFlags), o.flags1, o.flags2, o.flags3);
    PRIcellReadPosition(list, row, PRIobMode, o.position);
    if (o.kind == PRIkindOwnerDrawn) {
        // Its drawer takes the value as it was given: a component's value may be a picture.
        if (fldval* stored = list.getColValRef(row, PRIobValue, false))
            value.assign(*stored);
        value.makeOwnCopy();
        o.value = &value;
    } else if (o.kind > PRIkindLastShape) {
        list.getColVal(row, PRIobValue, valueType(o.kind), 0, value);
        value.makeOwnCopy();
        o.value = &value;
    }
    o.hres = PRIcellLong(list, row, PRIobHres);
    o.vres = PRIcellLong(list, row, PRIobVres);
    o.pattern = std::uint16_t(PRIcellLong(list, row, PRIobPattern));
    o.foreground = std::uint32_t(PRIcellLong(list, row, PRIobForeground));
    o.background = std::uint32_t(PRIcellLong(list, row, PRIobBackground));
    readBorder(list, row, o.border);
    if (carriesFont(o.kind)) {
        PRIfontMap map(d.fonts, d.fontOwner);
        std::int32_t just = 0, colour = 0;
        map.resolve(PRIcellLong(list, row, PRIobFont), o.font, just, colour);
        o.windowFont = std::int16_t(PRIcellLong(list, row, PRIobFont));  // the reference stands for the font
    }
    if (isText(o.kind)) {
        o.font.extra = std::uint8_t(PRIcellLong(list, row, PRIobFontByte2));
        o.textColour = std::uint32_t(PRIcellLong(list, row, PRIobTextColour));
        o.font.style = std::uint8_t(PRIcellLong(list, row, PRIobStyle));
        o.just = PRIcellLong(list, row, PRIobJust);
    }
    o.serial = PRIcellLong(list, row, PRIobSerial);
    list.unloadRow();
}

int PRIdocAbsolutePosition(PRIdocument& d, const PRIposition& position, PRIposition& out)
{
    out = position;
    for (int depth = 0; out.mode == PRImodeArea; ++depth) {
        const std::int32_t row = depth < maxAreaDepth ? PRIdocFindArea(d, out.areaId, true) : 0;
        if (row == 0)
            return PRIerrNoArea;
        PRIarea a;
        PRIdocGetArea(d, row, a);
        const std::int32_t w = out.right - out.left, h = out.bottom - out.top;
        out.left += a.position.left;
        out.top += a.position.top;
        out.right = out.left + w;
        out.bottom = out.top + h;
        out.mode = a.position.mode;
        out.areaId = a.position.areaId;
        out.page = a.position.page;
        out.hpart = a.position.hpart;
    }
    return 0;
}

std::int32_t PRIdocLocatePage(PRIdocument& d, const PRIposition& position, bool mayCreate)
{
    if (position.mode == PRImodeArea) {
        PRIposition absolute;
        if (PRIdocAbsolutePosition(d, position, absolute) != 0)
            return 0;
        return PRIdocLocatePage(d, absolute, mayCreate);
    }
    if (position.mode == PRImodeFlow)
        return locateFlow(d, position, mayCreate);
    std::int32_t page = position.page > 0 ? position.page : std::max<std::int32_t>(PRIdocPageCount(&d), 1);
    if (!PRIdocEnsurePage(d, std::max<int>(position.hpart, 1), page, mayCreate))
        return 0;
    if ((position.mode == 4 || position.mode == PRImodeFooter) && mayCreate)
        widenForBand(d, position, page);
    return page;
}

int PRIdocPlaceObject(PRIdocument& d, PRIobject& o)
{
    if (TIMEdelay(true, 20, false))
        return PRIerrBreak;
    if (!PRIdocIsValid(&d))
        return PRIerrNotDocument;
    if ((d.state & PRIstateCharacters) && !isText(o.kind))
        return 0;
    if (outsideArea(d, o))
        return 0;
    PRIposition absolute;
    if (int e = PRIdocAbsolutePosition(d, o.position, absolute))
        return e;
    const std::int32_t page = PRIdocLocatePage(d, absolute, true);
    if (page == 0)
        return PRIerrNoPage;
    if (!(d.settings.flags1 & PRIflagPaged))
        o.flags2 &= std::uint8_t(~PRIf2KeepOnPage);
    if (movedToNextPage(d, o, page)) {
        o.flags2 &= std::uint8_t(~PRIf2KeepOnPage);
        const int e = PRIdocPlaceObject(d, o);
        o.flags2 |= PRIf2KeepOnPage;
        return e;
    }
    return storeObject(d, o, page);
}

int PRIdocMoveOverflow(PRIdocument& d, std::int32_t page)
{
    if (!(d.settings.flags1 & PRIflagPaged) || page < 1 || page > PRIdocPageCount(&d))
        return 0;
    PRIpagePos pos;
    pos.page = page;
    pos.pagePart = 1;
    PRIdocPageGeometry(d, pos);
    int e = 0;
    qlist* objects = PRIdocObjectList(d, page, e);
    if (!objects)
        return e;
    for (std::int32_t r = 1; r <= objects->rowCount(); ++r) {
        if (PRIcellLong(*objects, r, PRIobMode) != PRImodeFlow || isText(PRIcellLong(*objects, r, PRIobKind)) ||
            PRIcellLong(*objects, r, PRIobBottom) <= pos.region.bottom)
            continue;
        if (page == PRIdocPageCount(&d) && (e = PRIdocNewPage(d)) != 0)
            return e;
        qlist* next = PRIdocObjectList(d, page + 1, e);
        objects = PRIdocObjectList(d, page, e);
        if (!next || !objects)
            return e;
        std::int32_t row = 0;
        if ((e = insertRow(d, *next, false, row)) != 0)
            return e;
        std::int32_t at = 1;
        while (at < row && isHeaderRow(*next, at))
            ++at;
        if (at < row)
            next->moveRow(at, row, false);
        if ((e = next->copyRow(at, *objects, r)) != 0)
            return PRIdocSetError(d, PRIdocTagNative(e));
        next->unloadRow();
    }
    return 0;
}
