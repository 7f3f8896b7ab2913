// print/repdesignobjects: the design objects of the report fields (one per kind family), their
// making and drawing, and the notation and caption of section marker objects.
//
// Every property of a marker goes through a field accessor on the edit copy, so that a change
// reaches the real class; the few rules the design window adds (which sections take a page mode
// or a position mode, when a measure may be set) are checked here before the class format sees
// the request.
#include <algorithm>

#include "core/texts.h"
#include "fields/tree.h"
#include "os/dc.h"
#include "platform/gdicolours.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "print/prinums.h"
#include "print/repdesignorder.h"
#include "print/repdesignwin.h"
#include "print/reportfield.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

constexpr int lockBit = 6;           // of flag word B: the field is locked in design
constexpr int keptValueColumn = 33;  // the value design command 23 leaves with the field
constexpr int atOffsetBit = 26;      // of flag word A: the field stands at its offset in the line
constexpr int alignmentBit = 27;     // of flag word B: the alignment the old value 3 stood for
constexpr int justifyFromFlag = 3;
constexpr int alignmentOptionId = 1071;
constexpr std::int32_t selectionSquare = 5;  // pixels

template <class T>
T* makeOne(T*& out, repdesignbody& body, int kind, const qrect& r)
{
    if (out)
        return out;
    FLDCREATE rec;
    rec.initFromParent(body.surface, nullptr);
    rec.kind = kind;
    rec.rect = r;
    out = new T(&rec);
    out->body = &body;
    out->setDefaults();
    out->createWindow(rec);
    return out;
}

void frame(os::Dc* dc, const qrect& c)
{
    dc->frameRect(REPclientPixels(c), os::stockObject(os::StockBlackBrush));
}

// The name a value reference stores, as text.
std::string valueName(wrfmt& f, const WRFMTvalue& v)
{
    if (v.type == 0)
        return {};
    fldvalbuf value;
    WRFMTsetValue(value, v);
    str255 name;
    f.getValueName(&value, name);
    return std::string(name.cstring(STRtagInternal), std::size_t(name.length()));
}

// The section marker above a position marker (its section answers the common properties).
int sectionFieldOf(const repsectionmarker& m)
{
    const REPlayout& l = m.body->layout;
    for (std::int32_t i = REPmarkerLine(l, m.fieldIdent) - 1; i >= 0; --i) {
        const qrepline& e = l.lines[std::size_t(i)];
        if (e.marker && e.type >= REPsecReportHeading && e.type <= REPsecEnd)
            if (auto* s = dynamic_cast<repdesignobject*>(m.body->objectOf(e.marker)))
                return s->fieldNumber;
    }
    return m.fieldNumber;
}

bool commonId(int id)
{
    switch (id) {
    case WRpropName:
    case WRpropIdent:
    case WRpropFieldKind:
    case REPidFieldOrder:
    case 416:
    case 417:
    case 464:
    case 469:
    case 494:
    case 520:
    case 521:
    case 522:
    case 568:
    case 720: return true;
    default: return false;
    }
}

// Whether the design window forbids this assignment; answers the refusal into result.
bool refused(const repsectionmarker& m, int id, int op, fldval* value, fldval& result)
{
    if (op != REPopAssign && op != REPopCanAssign)
        return false;
    bool no = false;
    switch (id) {
    case WRpropFieldKind: no = true; break;
    case WRpropSectionSecond: no = m.sectionType == REPsecReportHeading || m.sectionType == REPsecPageHeader; break;
    case WRpropSectionThird: no = m.sectionType == REPsecPageFooter || m.sectionType == REPsecEnd; break;
    case WRpropSection1: no = m.pageMode != REPpageIfShort; break;
    case WRpropSection2: no = m.positionMode == 0; break;
    case WRpropFieldOption27: no = m.sectionType != REPsecRecord; break;
    case WRpropFixed: no = m.sectionType != REPsecPageHeader && m.sectionType != REPsecPageFooter; break;
    case WRpropIndent:
        if (op == REPopAssign && value) {
            const std::int32_t v = value->getLong();
            no = v < 0 || v > 5;
        }
        break;
    default: break;
    }
    if (no)
        result.setLong(0);
    return no;
}

// The space needed and the offset: the user's unit outside, thousandths of an inch inside.
bool measureAttribute(repfieldaccess& a, int column, bool negative, int op, fldval* value, fldval& result)
{
    WRFMTsetCurrentField(a, a.field());
    if (op == REPopGet) {
        result.setNum(WRFMTmeasureToNumber(3, a.fieldLong(column)), 3);
        return true;
    }
    if (op == REPopCanAssign) {
        result.setLong(1);
        return true;
    }
    if (op != REPopAssign || !value)
        return false;
    std::int32_t v = 0;
    if (!WRFMTnumberToMeasure(3, value->getNum(), v, negative)) {
        result.setLong(0);
        return true;
    }
    a.setFieldLong(column, v);
    result.setLong(1);
    return true;
}

// Whether the field of a design object is selected in the copy the window edits.
bool selectedField(const repdesignobject& o)
{
    if (!o.body || o.fieldNumber < 1 || !CLASSREF::exists(o.body->layout.edited))
        return false;
    int error = 0;
    wrfmt f(o.body->layout.edited.library, o.body->layout.edited.number, true, &error);
    if (error || !f.hasRecord() || !f.fieldExists(o.fieldNumber))
        return false;
    WRFMTsetCurrentField(f, o.fieldNumber);
    return WRFMTisFieldSelected(f);
}

// A selected field shows a black square in each corner.
void paintSelection(const repdesignobject& o, os::Dc* dc, const qrect& c)
{
    if (!dc || !selectedField(o))
        return;
    const std::int32_t side = std::min({selectionSquare, c.right - c.left + 1, c.bottom - c.top + 1});
    const os::Handle black = os::stockObject(os::StockBlackBrush);
    for (const std::int32_t x : {c.left, c.right + 1 - side})
        for (const std::int32_t y : {c.top, c.bottom + 1 - side})
            dc->fillRect(os::Rect{x, y, x + side, y + side}, black);
}

}  // namespace

// ---- making the objects

repdesignobject* REPmakeDesignField(repdesignfield*& out, repdesignbody& body, const qrect& r)
{
    return makeOne(out, body, REPobjField, r);
}

repdesignobject* REPmakeDesignPicture(repdesignpicture*& out, repdesignbody& body, const qrect& r)
{
    return makeOne(out, body, REPobjPicture, r);
}

repdesignobject* REPmakeDesignText(repdesigntext*& out, repdesignbody& body, const qrect& r)
{
    return makeOne(out, body, REPobjText, r);
}

repdesignobject* REPmakeSectionMarker(repsectionmarker*& out, repdesignbody& body, const qrect& r)
{
    return makeOne(out, body, REPobjMarker, r);
}

// ---- drawing and behaviour of the field objects

bool repdesignfield::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return repdesignobject::paint(win, ps);
    qrect c;
    WNDgetClientRect(win, &c);
    // A field with a fill or a border of its own shows them; the others keep the design outline.
    if (!REPpaintFieldFrame(*this, win, ps.dc, c))
        frame(ps.dc, c);
    REPdrawFieldLabel(*this, ps.dc, c, label, 2, 1);
    paintSelection(*this, ps.dc, c);
    return true;
}

bool repdesignpicture::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return repdesignobject::paint(win, ps);
    qrect c;
    WNDgetClientRect(win, &c);
    frame(ps.dc, c);
    // The placeholder: a cross through the frame.
    ps.dc->moveTo(c.left, c.top);
    ps.dc->lineTo(c.right, c.bottom);
    ps.dc->moveTo(c.right - 1, c.top);
    ps.dc->lineTo(c.left - 1, c.bottom);
    paintSelection(*this, ps.dc, c);
    return true;
}

intptr_t repdesigntext::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == REPmMinimumSize && lp) {
        auto* minimum = reinterpret_cast<qpoint*>(lp);
        const std::int32_t v = reportKind == REPkindLine ? REPnoMinimum : REPminimumShape;
        minimum->x = minimum->y = v;
        return 1;
    }
    return REPdesignFieldEvent(*this, win, message, wp, lp, flag);
}

bool REPdesignFieldCommand(repdesignobject& o, int command, intptr_t, intptr_t& answer)
{
    repdesignbody* body = o.body ? o.body : REPfindDesignBody(&o);
    if (!body)
        return false;
    switch (command) {
    case REPdesignLeftDown:
    case REPdesignRightDown:
        // The field base's press follows: it selects the field.
        REPdesignFieldPressed(o, command == REPdesignLeftDown);
        return false;
    case REPdesignSelect:
        if (body->surface && (body->surface->markedFirst || body->surface->markedLast)) {
            body->surface->markedFirst = body->surface->markedLast = 0;
            body->surface->invalidateRect(nullptr);
        }
        return false;
    case REPdesignDoubleClick: {
        const repdesignwin* w = REPfindEnclosingDesignWindow(&o);
        if (!w)
            w = body->window;
        if (w && w->embedded())
            return false;
        REPopenFieldMethods(o);
        answer = 1;
        return true;
    }
    default: return false;
    }
}

intptr_t REPdesignFieldEvent(repdesignobject& o, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp,
                             uint32_t flag)
{
    if (message != FLDmDesign)
        return o.repdesignobject::eventProc(win, message, wp, lp, flag);
    intptr_t answer = 0;
    if (!REPdesignFieldCommand(o, int(wp), lp, answer))
        answer = o.repdesignobject::eventProc(win, message, wp, lp, flag);
    if (wp == REPdesignMoved)
        REPdesignFieldMoved(o);
    if ((wp == REPdesignLock || wp == REPdesignKeepValue) && o.body && o.fieldNumber > 0) {
        repfieldaccess a(o.body->layout, o.fieldNumber, true);
        if (wp == REPdesignLock)
            WRFMTsetFieldFlagBit(a, WRfldFlags2, lockBit, lp != 0);
        else
            a.setFieldLong(keptValueColumn, std::int32_t(lp));
    }
    return answer;
}

bool repdesigntext::eraseBackground(os::Win win, os::Dc* dc)
{
    // The object stands on the page: under its text or shape its window shows the page, not
    // what was on the screen there before it was put or moved there.
    if (!dc)
        return true;
    qrect c;
    WNDgetClientRect(win, &c);
    GDIfillColour(*dc, REPclientPixels(c), REPcolourWindow);
    return true;
}

bool repdesigntext::paint(os::Win win, WNDpaintStruct& ps)
{
    os::Dc* dc = ps.dc;
    if (!dc)
        return repdesignobject::paint(win, ps);
    qrect c;
    WNDgetClientRect(win, &c);
    const os::Rect r = REPclientPixels(c);
    const os::Handle brush = os::stockObject(os::StockNullBrush);
    const os::Handle before = GDIselectObject(dc, brush);
    switch (reportKind) {
    case REPkindLine:
        dc->moveTo(c.left, c.top);
        dc->lineTo(c.right - 1, c.bottom - 1);
        break;
    case REPkindOval: dc->ellipse(r); break;
    case REPkindRoundRect: dc->roundRect(r, 8, 8); break;
    case REPkindRect:
    case REPkindBox:
    case REPkindPictureObject: dc->rectangle(r); break;
    default:
        REPpaintFieldFrame(*this, win, dc, c);
        REPdrawFieldLabel(*this, dc, c, label, 1, 1);
        break;
    }
    GDIselectObject(dc, before);
    paintSelection(*this, dc, c);
    return true;
}

// ---- the marker's caption and notation

void repsectionmarker::updateCaption(wrfmt& format)
{
    int level = 0;
    if (sectionType >= REPsecFirstSubHeading && sectionType <= REPsecLastSubHeading)
        level = sectionType - 3;
    else if (sectionType >= REPsecFirstSubtotal && sectionType <= REPsecLastSubtotal)
        level = 23 - sectionType;
    if (level) {
        WRFMTreportProps props;
        WRFMTgetReportProperties(format, props);
        str255 c;
        c.set(valueName(format, props.entries[level].reference).c_str(), STRtagInternal);
        setCaption(c);
    } else if (sectionType == REPsecPosition) {
        str255 c;
        c.set(name.c_str(), STRtagInternal);
        setCaption(c);
    }
}

namespace {

std::int32_t pointsToMils(std::int32_t points) { return std::int32_t((std::int64_t(points) * 1000 + 36) / 72); }
std::int32_t milsToPoints(std::int32_t mils) { return std::int32_t((std::int64_t(mils) * 72 + 500) / 1000); }

// The top of the section a line lies in (the line after its marker's), surface pixels.
std::int32_t sectionTopOf(const REPlayout& l, std::int32_t line)
{
    std::int32_t marker = 0;
    for (std::int32_t i = std::min(line, l.last()); i >= 0 && !marker; --i)
        if (l.lines[std::size_t(i)].marker)
            marker = i;
    return REPlineTop(l, marker + 1, 0);
}

// A field's place and size in the user's unit (its left edge, width, height, the offset in its
// line and where it stands in its section) and its line: true when answered. A height of text
// lines reads as minus their number and may be set so (-10 to -1).
bool placeAttribute(repdesignobject& o, int id, int op, fldval* value, fldval& result, bool& reorder)
{
    if (id != WRpropTop && id != WINpropReportTop && id != WRpropLeft && id != WRpropHeight && id != WRpropWidth &&
        id != WRpropReportLine && id != WRpropLineOffset)
        return false;
    if (op == REPopCanAssign) {
        result.setLong(1);
        return true;
    }
    if (op != REPopGet && (op != REPopAssign || !value))
        return false;
    REPlayout& l = o.body->layout;
    repfieldaccess a(l, o.fieldNumber, op == REPopAssign);
    WRFMTsetCurrentField(a, a.field());
    crb* r = WRFMTcurrentFieldRecord(a);
    if (!r)
        return false;
    const std::int32_t line = r->getLong(WRfldTop), offset = r->getLong(WRfldOffset);
    if (op == REPopGet) {
        const std::int32_t height = r->getLong(WRfldHeight);
        std::int32_t mils = 0;
        switch (id) {
        case WRpropLeft: mils = r->getLong(WRfldLeft); break;
        case WRpropWidth: mils = r->getLong(WRfldWidth); break;
        case WRpropLineOffset: mils = pointsToMils(offset); break;
        case WRpropReportLine: result.setLong(line); return true;
        case WRpropHeight:
            if (height < 0) {
                result.setLong(height);
                return true;
            }
            mils = pointsToMils(height);
            break;
        default: mils = REPpixelsToMils(l, REPlineTop(l, line, offset) - sectionTopOf(l, line)); break;
        }
        result.setNum(WRFMTmeasureToNumber(3, mils), 3);
        return true;
    }
    if (id == WRpropReportLine) {
        const std::int32_t to = value->getLong();
        if (to < 0 || to > 1000) {
            result.setLong(0);
            return true;
        }
        a.setFieldLong(WRfldTop, to);
        reorder = to != line;
        result.setLong(1);
        return true;
    }
    if (id == WRpropHeight) {
        const std::int32_t lines = value->getLong();
        if (lines >= -10 && lines <= -1 && double(lines) == value->getNum()) {
            a.setFieldLong(WRfldHeight, lines);
            result.setLong(1);
            return true;
        }
    }
    std::int32_t mils = 0;
    if (!WRFMTnumberToMeasure(3, value->getNum(), mils, false)) {
        result.setLong(0);
        return true;
    }
    switch (id) {
    case WRpropLeft: a.setFieldLong(WRfldLeft, mils); break;
    case WRpropWidth: a.setFieldLong(WRfldWidth, mils); break;
    case WRpropHeight: a.setFieldLong(WRfldHeight, milsToPoints(mils)); break;
    case WRpropLineOffset:
        a.setFieldLong(WRfldOffset, milsToPoints(mils));
        WRFMTsetFieldFlagBit(a, WRfldFlags, atOffsetBit, true);
        break;
    default: {
        // Within its section: the line holding that place, the rest as the offset in it.
        std::int32_t to = 0, points = 0;
        REPpointToLine(l, sectionTopOf(l, line) + REPmilsToPixels(l, mils), to, points);
        a.setFieldLong(WRfldTop, to);
        a.setFieldLong(WRfldOffset, points);
        reorder = to != line;
        break;
    }
    }
    result.setLong(1);
    return true;
}

// $reportoption27 (flag word B bit 27), read and set once the alignment is normalised.
bool alignmentOption(repdesignobject& o, int op, fldval* value, fldval& result)
{
    if (op == REPopCanAssign) {
        result.setLong(1);
        return true;
    }
    if (op != REPopGet && (op != REPopAssign || !value))
        return false;
    repfieldaccess a(o.body->layout, o.fieldNumber, op == REPopAssign);
    WRFMTsetCurrentField(a, a.field());
    if (!WRFMTcurrentFieldRecord(a))
        return false;
    if (op == REPopAssign) {
        REPnormaliseAlignment(a, false);
        WRFMTsetFieldFlagBit(a, WRfldFlags2, alignmentBit, value->getBool() == fvbYes);
        result.setLong(1);
        return true;
    }
    // Reading leaves the class as it is: the answer is what normalising would make of it.
    const bool fromFlag = a.fieldLong(WRfldJustify) == justifyFromFlag;
    result.setLong(fromFlag || ((std::uint32_t(a.fieldLong(WRfldFlags2)) >> alignmentBit) & 1) != 0 ? 1 : 0);
    return true;
}

}  // namespace

bool REPnormaliseAlignment(wrfmt& f, bool force)
{
    if (!force && f.fieldLong(WRfldJustify) != justifyFromFlag)
        return false;
    f.setFieldLong(WRfldJustify, 0);
    WRFMTsetFieldFlagBit(f, WRfldFlags2, alignmentBit, true);
    return true;
}

bool REPdesignFieldAttribute(repdesignobject& o, int id, int op, fldval* value, fldval& result)
{
    repdesignbody* body = o.body;
    if (!body || o.fieldNumber < 1)
        return false;
    if (id == alignmentOptionId && o.reportKind != REPkindMarker && alignmentOption(o, op, value, result)) {
        if (op == REPopAssign) {
            body->changed = true;
            REPbuildDesignObjects(*body);
        }
        return true;
    }
    bool reorder = false;
    if (o.reportKind != REPkindMarker && placeAttribute(o, id, op, value, result, reorder)) {
        if (op == REPopAssign) {
            if (reorder)
                body->layout.viewFlags |= REPviewReorder;
            body->changed = true;
            if (body->window)
                REPrefreshStructure(*body->window);
            REPbuildDesignObjects(*body);
        }
        return true;
    }
    const bool assigning = op == REPopAssign;
    bool handled = false;
    {
        repfieldaccess a(body->layout, o.fieldNumber, assigning);
        handled = a.fieldAttribute(o.fieldNumber, id, op, 0, value, result);
    }
    if (handled && assigning) {
        // The objects are made again from the class: this one may be among those that go.
        body->changed = true;
        REPbuildDesignObjects(*body);
    }
    return handled;
}

bool repdesignfield::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    return REPdesignFieldAttribute(*this, id, op, value, result) ||
           repdesignobject::attribute(id, op, value, result, params);
}

bool repdesignpicture::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    return REPdesignFieldAttribute(*this, id, op, value, result) ||
           repdesignobject::attribute(id, op, value, result, params);
}

bool repdesigntext::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    return REPdesignFieldAttribute(*this, id, op, value, result) ||
           repdesignobject::attribute(id, op, value, result, params);
}

bool repsectionmarker::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    if (!body)
        return repdesignobject::attribute(id, op, value, result, params);
    const bool known = commonId(id) || id == WRpropSectionKind || id == WRpropSectionSecond ||
                       id == WRpropSectionThird || id == WRpropSection1 || id == WRpropSection2 ||
                       id == WRpropFieldOption27 || id == WRpropFixed || id == WRpropIndent ||
                       id == WRpropSectionText || id == WRpropSectionMeasure;
    if (!known)
        return repdesignobject::attribute(id, op, value, result, params);
    if (commonId(id) && sectionType == REPsecEnd)
        return false;
    if (refused(*this, id, op, value, result))
        return true;
    const bool assigning = op == REPopAssign;
    const int field = commonId(id) && !assigning && sectionType == REPsecPosition ? sectionFieldOf(*this) : fieldNumber;
    bool handled = false;
    {
        repfieldaccess a(body->layout, field, assigning);
        if (id == WRpropSection1 || id == WRpropSection2)
            handled = measureAttribute(a, id == WRpropSection1 ? REPcolSpaceNeeded : REPcolSectionOffset,
                                       id == WRpropSection2 && sectionType == REPsecPosition, op, value, result);
        else
            handled = a.fieldAttribute(field, id, op, 0, value, result);
    }
    if (handled && assigning) {
        if (id == WRpropName && sectionType == REPsecPosition) {
            str255 n;
            if (value)
                value->getChar(n);
            name = std::string(n.cstring(STRtagInternal), std::size_t(n.length()));
            setCaption(n);
        }
        REPbuildDesignObjects(*body);
        body->changed = true;
        invalidateRect(nullptr);
    }
    return handled;
}
