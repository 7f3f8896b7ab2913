// print/reportsection: printing one section of a report: its lines one below the other, a line
// hidden when a field asks for it, a line moved whole onto the next page rather than cut, the
// shapes of a line before its texts; and the value of each field with the report's display rules.
#include <algorithm>
#include <vector>

#include "calc/detokenizer.h"
#include "core/memory.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "core/errors.h"
#include "exec/heldvalue.h"
#include "fields/attributes.h"
#include "fields/picture.h"
#include "library/instance.h"
#include "platform/sharedpict.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/reportcomponent.h"
#include "print/repposition.h"
#include "print/units.h"
#include "print/reportprinter.h"
#include "print/reportvalues.h"
#include "rows/qlist.h"
#include "values/displayformat.h"
#include "windows/wrfmt.h"

namespace {

bool isSubtotalOrTotals(int type)
{
    return (type >= REPsecFirstSubtotal && type <= REPsecLastSubtotal) || type == REPsecTotals;
}

bool isShape(int kind) { return kind > REPkindTextObject && kind != REPkindTextField; }
// The lines, boxes and frames drawn over a section (they may span all of its lines).
bool isFrame(int kind)
{
    return kind == REPkindRoundRect || kind == REPkindOval || kind == REPkindLine || kind == REPkindRect ||
           kind == REPkindBox;
}
bool isTextKind(int kind)
{
    return kind == REPkindData || kind == REPkindTextField || kind == REPkindComponent || kind == REPkindTextObject;
}

std::string textOf(fldval& v)
{
    str255 t;
    v.getChar(t);
    return std::string(reinterpret_cast<const char*>(t.chars()), std::size_t(t.length()));
}

void setText(fldval& v, const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    v.setChar(t, 0);
}

// A text object's text as written, for when its calculations cannot be worked out.
std::string storedText(const RECREF& ctx, const std::string& tokens)
{
    handle h;
    CALCtextOut text(h);
    TOKdetokenizeItem(ctx, REPcalcFlaggedText, reinterpret_cast<const std::uint8_t*>(tokens.data()),
                      std::int32_t(tokens.size()), text);
    return std::string(reinterpret_cast<const char*>(h.data()), std::size_t(h.length()));
}

// A shape's colours that say "the default" print in the report's default ink, fill and border.
constexpr std::uint32_t defaultColour = 0x80000031u;
constexpr std::uint32_t defaultInk = 0x8000002eu, defaultFill = 0x8000002fu, defaultBorder = 0x80000030u;
// As a fill pattern: no fill; as the pen's line style: no line.
constexpr std::uint16_t noPattern = 15;
constexpr std::int16_t plainBorder = 1;

std::uint32_t orDefault(std::int32_t colour, std::uint32_t otherwise)
{
    return std::uint32_t(colour) == defaultColour ? otherwise : std::uint32_t(colour);
}

// The field's border: its kind, and the pen its border number gives in its border colour.
void setBorderLook(PRIobject& o, const repfield& f)
{
    const FLDborder pen = FLDborderFromNumber(f.borderNumber);
    o.border.kind = std::int16_t(f.borderKind);
    o.border.width = std::uint32_t(std::max(0, pen.kind));
    o.border.value16 = std::uint16_t(pen.lineStyle);
    o.border.value32 = orDefault(f.borderColour, defaultBorder);
}

// A shape's fill and border as the field gives them.
void setShapeLook(PRIobject& o, const repfield& f)
{
    o.foreground = orDefault(f.foreColour, defaultInk);
    o.background = orDefault(f.backColour, defaultFill);
    o.pattern = std::uint16_t(f.pattern);
    setBorderLook(o, f);
}

// A picture's size in micrometres at the field's resolution (the screen's where it gives none);
// false when it has no size.
bool pictureMicrons(const repfield& f, fldval& value, std::int32_t& w, std::int32_t& h)
{
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    if (value.type() != fftPicture || value.isNull())
        return false;
    value.getRaw(data, length);
    if (!data || length <= 0)
        return false;
    qrect r{0, 0, 0, 0};
    GDIpictGetBoundsBytes(data, length, &r);
    if (r.right < r.left || r.bottom < r.top || (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0))
        return false;
    auto microns = [&f](std::int32_t pixels, bool vertical) {
        const std::int32_t given = vertical ? f.vres : f.hres;
        const std::int32_t dpi = given > 0 ? given : std::max(1, PRIscreenMicronsToPixels(254000, vertical) / 10);
        return std::int32_t((std::int64_t(pixels) * 25400 * 2 + dpi) / (2 * std::int64_t(dpi)));
    };
    w = microns(r.right - r.left + 1, false);
    h = microns(r.bottom - r.top + 1, true);
    return true;
}

// Where a picture goes in its field: over the whole field; scaled to fit it with its proportions
// kept; or at its own size. A picture smaller than its field lies where the field's alignment
// puts it (left and top, right and bottom, or centred both ways); one at its own size that is
// larger than its field keeps the field's left and top and grows past it.
void placePicture(const repfield& f, fldval& value, PRIobject& o)
{
    const bool ownSize = f.ownSizePicture(), keepAspect = f.flag(REPflagKeepAspect);
    if (!ownSize && !keepAspect)
        return;
    std::int32_t w = 0, h = 0;
    if (!pictureMicrons(f, value, w, h)) {
        if (ownSize) {
            o.flags1 |= PRIf1GrowSideways | PRIf1GrowDown;
            o.hres = f.hres;
            o.vres = f.vres;
        }
        return;
    }
    const int code = f.justify == PRIjustCentre ? 1 : f.justify == PRIjustRight ? 2 : 0;
    const qrect field{o.position.left, o.position.top, o.position.right, o.position.bottom};
    qrect at = field;
    if (ownSize) {
        auto offset = [code](std::int32_t room) { return room <= 0 ? 0 : code == 1 ? room / 2 : code == 2 ? room : 0; };
        at.left = field.left + offset(field.right - field.left + 1 - w);
        at.top = field.top + offset(field.bottom - field.top + 1 - h);
        at.right = at.left + w - 1;
        at.bottom = at.top + h - 1;
    } else if (field.right >= field.left && field.bottom >= field.top) {
        at = PICTscaledPlace(field, w, h, true, std::int16_t(code | code << 4));
    }
    o.position.left = at.left;
    o.position.top = at.top;
    o.position.right = at.right;
    o.position.bottom = at.bottom;
    o.flags3 |= PRIf3SizeSet;
}

int shapeCode(int kind)
{
    switch (kind) {
    case REPkindRoundRect: return 3;
    case REPkindOval: return 4;
    case REPkindLine: return 1;
    case REPkindRect: return 2;
    case REPkindBox: return 5;
    default: return 0;
    }
}

}  // namespace

int repprintobj::printSectionLines(std::int32_t marker, bool place, bool methods)
{
    if (REPshouldStop(*this) || !scanned)
        return 0;
    repfield m;
    if (!findMarker(marker, m) || !m.isMarker())
        return 0;
    if (place || section.areaId != std::uint32_t(marker))
        placeSection(m, false);
    if (methods && sectionPrintedByMethod(m))
        return 1;
    const bool columnMode = params.columns > 0;
    const bool savedOutput = outputAtOnce;
    if (columnMode && columnIndex < params.columns - 1)
        outputAtOnce = false;
    openSectionArea(m.pageMode == REPpageKeepTogether, fixedHeight == 0);
    skipRest = false;
    // The section's fields: those after its marker up to the next marker (or the last line); the
    // position sections within it come with their fields, which print with their own section.
    const bool positionSection = m.section == REPsecPosition;
    std::vector<repfield> fields;
    int endLine = lastLine + 1;
    repfield f;
    for (WRFMTselectFieldByNumberOrIdent(*format, marker); WRFMTnextField(*format);) {
        REPreadField(*format, f, &data->context);
        if (f.isMarker() && (positionSection || f.section != REPsecPosition)) {
            endLine = f.line;
            break;
        }
        fields.push_back(f);
    }
    std::int32_t shrink = 0;
    bool positionLines = false, positionHere = false;
    for (int line = m.line + 1; line < endLine && line <= 1000 && !REPshouldStop(*this); ++line) {
        std::vector<const repfield*> onLine;
        const repfield* position = nullptr;
        for (const repfield& x : fields) {
            if (x.line != line)
                continue;
            if (x.isMarker())
                position = &x;
            else
                onLine.push_back(&x);
        }
        const std::int32_t height = lineHeights[line];
        if (position) {
            // Its lines, up to the next marker, print with it and not as lines of this section.
            positionLines = true;
            if (!skipRest && printPositionSection(*position))
                positionHere = true;
            shrink += height - lineShift;
            lineShift = 0;
            continue;
        }
        int hide = skipRest || positionLines ? 1 : 0;
        for (const repfield* x : onLine) {
            if (hide || isShape(x->kind) || !x->flag(REPflagHideLine))
                continue;
            fldvalbuf v;
            if (int code = evaluateField(*x, v))
                hide = code;
        }
        if (hide) {
            for (const repfield* x : onLine) {
                if (skipRest || positionLines || x->kind != REPkindData || !x->totalled() || !x->hasDataName)
                    continue;
                if (x->flag(REPflagEvaluateHidden) && x->flag(REPflagCalculated)) {
                    fldvalbuf v;
                    evaluateField(*x, v);
                } else if (!x->flag(REPflagEvaluateHidden) && subtotalSection == REPsecRecord) {
                    // Only a record adds to the totals; other sections leave the value alone.
                    hideTotal(x->dataName);
                }
            }
            if (hide >= 2)
                skipRest = true;
            shrink += height - lineShift;
            lineShift = 0;
            continue;
        }
        // A line that the page's bottom would cut moves whole onto the next page, with the
        // pictures and fields that reach below it (a photo taller than its line's text).
        lineShift = 0;
        if (paged && section.mode == PRImodeFlow && height > 0) {
            const std::int32_t top = section.top + local.top;
            std::int32_t reach = height;
            for (const repfield* x : onLine)
                if (!isFrame(x->kind) && x->height >= 1)
                    reach = std::max(reach, REPpointsToMicrons(x->offset) + REPpointsToMicrons(x->height));
            if (bodyArea.top > top && bodyArea.top < top + height - 1)
                lineShift = bodyArea.top - top;
            else if (bodyArea.bottom >= top && bodyArea.bottom < top + reach - 1 && top > bodyArea.top)
                lineShift = bodyArea.bottom + 1 - top;
            local.top += lineShift;
            local.bottom += lineShift;
        }
        for (int pass = 0; pass < 2; ++pass)
            for (const repfield* x : onLine) {
                if (isShape(x->kind) != (pass == 0) || skipRest)
                    continue;
                if (printField(*x, local) >= 2)
                    skipRest = true;
            }
        local.top += height;
    }
    if (shrink > 0 && areaOpen && fixedHeight == 0)
        PRIgrowArea(document(), section.areaId, 0, -shrink);
    endSection(m.section);
    // The next section follows a position section that reaches below this one.
    if (positionHere && lastPosition.mode == lastSection.mode && lastPosition.bottom > lastSection.bottom)
        lastSection.bottom = lastPosition.bottom;
    if (columnMode && m.section == REPsecRecord)
        columnIndex = columnIndex + 1 >= params.columns ? 0 : columnIndex + 1;
    outputAtOnce = savedOutput;
    return 1;
}

int repprintobj::printField(const repfield& f, const PRIposition& area)
{
    PRIrect r;
    r.left = area.left + REPmilsToMicrons(f.left);
    r.top = area.top + REPpointsToMicrons(f.offset);
    r.right = r.left + REPmilsToMicrons(f.width) - 1;
    const std::int32_t h = (f.kind == REPkindLine || f.height >= 1) ? REPpointsToMicrons(f.height) : f.height;
    r.bottom = r.top + h - 1;
    fldvalbuf value;
    if (f.kind <= REPkindTextObject || f.kind == REPkindPictureObject || f.kind == REPkindTextField)
        if (int code = evaluateField(f, value))
            return code;
    if (value.type() != fftList && value.type() != 33 && value.type() != 36)
        value.makeOwnCopy();
    if (!runFieldMethod(f, value, r))
        return 0;  // the method printed the field itself
    currentField = f.ident;
    outputField(f, value, r);
    return 0;
}

// A print method's area: a row holding the position, so that the method may ask it for its
// parts and move it ($top, $moveby) whatever its parameter is declared as.
static qlist* areaRow(const repprintarea& area)
{
    qlist* list = REPareaToList(area);
    if (list)
        list->setIsRow(true);
    return list;
}

// The section's print method sees the section's area as a one-row list; answering true it has
// printed the section itself. The pages finished before it go out as they would after the lines.
bool repprintobj::sectionPrintedByMethod(const repfield& m)
{
    if (!fieldMayRunPrintMethod(m))
        return false;
    repprintarea area;
    area.printer = this;
    area.pos = section;
    fldval args[1];
    args[0].setList(areaRow(area), true, true);
    const bool savedOutput = outputAtOnce;
    outputAtOnce = false;
    fldvalbuf result;
    const bool ran = callFieldPrintMethod(m, args, 1, result);
    outputAtOnce = savedOutput;
    bool ok = false;
    if (!ran || REPshouldStop(*this) || !(result.getBool(ok) == fvbYes && ok))
        return false;
    endSection(m.section);
    if (outputAtOnce && currentPage > 1)
        outputPage(currentPage - 1, true);
    return true;
}

// The field's print method sees the field's area as a one-row list and its value. It prints the
// field itself when it answers true (the answer is false then); otherwise the field prints as the
// method left it: a field-reference parameter reaches the area and the value themselves, so a
// method that moves or resizes the area, or changes the value, changes what prints. A plain
// parameter is the method's own copy.
bool repprintobj::runFieldMethod(const repfield& f, fldval& value, PRIrect& r)
{
    if (!fieldMayRunPrintMethod(f))
        return true;  // no area list to build for every field of every record
    repprintarea area;
    area.printer = this;
    area.pos = PRIposition{r.left, r.top, r.right, r.bottom, 0, 0, section.areaId, PRImodeArea};
    fldval args[2];
    args[0].setList(areaRow(area), true, true);
    args[1].assign(value);
    args[1].makeOwnCopy();
    // What the list gives back before the call: a method that leaves it alone leaves the field's
    // own rectangle (a height in lines does not go through the list's measures and back).
    repprintarea sent;
    qlist* sentList = args[0].getList(false, true, false);
    const bool readable = sentList && REPareaFromList(*sentList, sent);
    const std::int32_t saved = currentField;
    currentField = f.ident;
    fldvalbuf result;
    bool ran = false;
    {
        EXECheldValue heldArea(RECREF{}, &args[0]), heldValue(RECREF{}, &args[1]);
        const FVALREF refs[2] = {heldArea.reference(), heldValue.reference()};
        INSTconstructRefs byReference(args, 2, refs);
        ran = callFieldPrintMethod(f, args, 2, result);
    }
    currentField = saved;
    bool ok = false;
    if (ran && ((result.getBool(ok) == fvbYes && ok) || REPshouldStop(*this)))
        return false;
    if (!ran)
        return true;
    repprintarea back;
    qlist* list = args[0].type() == fftList ? args[0].getList(false, true, false) : nullptr;
    if (readable && list && REPareaFromList(*list, back) && (!back.printer || back.printer == this)) {
        const PRIposition& a = back.pos;
        const PRIposition& b = sent.pos;
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) {
            PRIposition absolute = a;
            if (a.mode == PRImodeArea || REPareaNormalise(back, absolute)) {
                r = PRIrect{absolute.left, absolute.top, absolute.right, absolute.bottom};
            }
        }
    }
    value.assign(args[1]);
    value.makeOwnCopy();
    return true;
}

void repprintobj::outputField(const repfield& f, fldval& value, const PRIrect& rect)
{
    PRIposition at;
    at.left = rect.left;
    at.top = rect.top;
    at.right = rect.right;
    at.bottom = rect.bottom;
    at.mode = PRImodeArea;
    at.areaId = section.areaId;
    printObject(f, value, at);
}

void repprintobj::printObject(const repfield& f, fldval& value, const PRIposition& at, PRIposition* used)
{
    if (used)
        *used = at;
    if (f.neverPrints())
        return;
    const PRIrect rect{at.left, at.top, at.right, at.bottom};
    PRIobject o;
    o.position = at;
    o.value = &value;
    o.flags2 = PRIf2GrowArea;
    o.textColour = std::uint32_t(fieldColour ? fieldColour : f.textColour);
    if (isTextKind(f.kind)) {
        o.kind = PRIkindText;
        o.font = REPfieldFont(f, params.cls.library);
        o.just = f.justify == 3 ? PRIjustLeft : f.justify;
        const std::int32_t th = lineHeight(o.font);
        std::int32_t height = rect.bottom - rect.top + 1;
        if (height < 0)
            o.position.bottom = rect.top + (-height) * th - 1;
        const bool wrapAsked = f.flag(REPflagWrap) || f.justify == 3;
        const bool tall = height < -1 || (height >= 1 && height * 2 >= th * 3);
        const bool wraps = f.kind == REPkindTextField ? wrapAsked : (wrapAsked || tall);
        if (wraps)
            o.flags1 |= PRIf1Wrap | PRIf1GrowDown;
        else if (height > 0)
            o.position.bottom = rect.top + th - 1;
        if (f.kind == REPkindComponent && !printComponent(f, o))
            return;
    } else if (f.kind == REPkindComponentObject) {
        o.value = nullptr;
        if (!printComponent(f, o))
            return;
    } else if (f.kind == REPkindPicture || f.kind == REPkindPictureObject) {
        o.kind = PRIkindPicture;
        placePicture(f, value, o);
        setBorderLook(o, f);
    } else if (int code = shapeCode(f.kind)) {
        o.kind = code;
        if (lineShift && (f.flag(REPflagWrap) || f.justify == 3))
            o.position.bottom -= lineShift;
        o.value = nullptr;
        setShapeLook(o, f);
        // A framed rectangle, rounded rectangle or oval prints its fill first, without a line,
        // and its frame over it, unfilled, so the fill never covers the frame's inner half.
        if ((f.kind == REPkindRect || f.kind == REPkindRoundRect || f.kind == REPkindOval) && o.border.width > 0) {
            PRIobject fill = o;
            fill.border.kind = plainBorder;
            fill.border.value16 = noPattern;
            fill.border.width = 0;
            if (int e = PRIaddObject(document(), fill)) {
                pendingError = e;
                return;
            }
            o.pattern = noPattern;
        }
    } else {
        return;
    }
    if (int e = PRIaddObject(document(), o))
        pendingError = e;
    else if (used)
        *used = o.position;
}

// Binary data taken as picture data (a conversion keeps binary as it is).
static void asPicture(fldval& v)
{
    unsigned char* bytes = nullptr;
    std::int32_t length = 0;
    v.getRaw(bytes, length);
    std::string copy;
    if (bytes && length > 0)
        copy.assign(reinterpret_cast<const char*>(bytes), std::size_t(length));
    v.setData(fftPicture, reinterpret_cast<const unsigned char*>(copy.data()), std::int32_t(copy.size()), 0);
}

// A component field's value: the calculation's result for a calculated field, else the value of
// the data name, in the type its component declares. A component that prints picture data takes
// a calculated field's result as a picture; without a calculation it has nothing to print.
void repprintobj::componentValue(const repfield& f, fldval& out)
{
    int flags = 0;
    const std::int32_t type = REPcomponentValueType(f, flags);
    const bool calculated = f.flag(REPflagCalculated);
    if (calculated && flags == PRIcomponentPictureMode) {
        if (f.calculation.empty() || !data->evaluate(f.calculation, REPcalcWhole, out))
            out.setEmpty(fftPicture, 0);
        else if (out.type() == fftBinary)
            asPicture(out);
        else if (out.type() != fftPicture)
            out.conv(fftPicture, 0);
        return;
    }
    if (calculated && !f.calculation.empty())
        data->evaluate(f.calculation, REPcalcWhole, out);
    else if (f.hasDataName)
        data->read(f.dataName, out);
    else
        out.setEmptyChar(0);
    // Only the simple types convert; any other declaration leaves the value as it is.
    if (type >= fftChar && type <= fftBinary && type != fftSequence && FVALbaseType(out.type()) != type)
        out.conv(type, type == fftNumber ? 255 : 0);
}

int repprintobj::evaluateField(const repfield& f, fldval& out)
{
    const int reported = ERRreportCount();
    const int code = fieldValue(f, out);
    if (ERRreportCount() != reported && !fieldErrorShown) {
        fieldErrorShown = true;
        PRIsetStickyError(document(), PRIerrBreak);
    }
    return code;
}

int repprintobj::fieldValue(const repfield& f, fldval& out)
{
    const REPfieldScope scope(*data, f);
    out.setUndefined();
    switch (f.kind) {
    case REPkindTextObject:
        if (f.calculation.empty() || !data->evaluate(f.calculation, REPcalcFlaggedText, out))
            setText(out, storedText(data->context, f.calculation));
        out.convToChar(255, false);
        break;
    case REPkindComponent:
        componentValue(f, out);
        return 0;
    case REPkindPicture:
    case REPkindPictureObject:
        if (f.hasDataName)
            data->read(f.dataName, out);
        else if (!f.calculation.empty())
            data->evaluate(f.calculation, REPcalcWhole, out);
        return 0;
    case REPkindData:
    case REPkindTextField:
        if (f.flag(REPflagCalculated)) {
            fldvalbuf result;
            const bool evaluated = !f.calculation.empty() && data->evaluate(f.calculation, REPcalcWhole, result);
            if (f.hasDataName) {
                if (evaluated)
                    data->assign(f.dataName, result);
                data->read(f.dataName, out);
            } else if (evaluated) {
                out.take(result);
            } else {
                out.setEmptyChar(0);
            }
        } else {
            // Without a data name the value is empty text, which the calculation maps as it maps
            // any value: a field that shows only its text prints that text.
            const bool totalled = f.hasDataName && isSubtotalOrTotals(subtotalSection) && f.totalled();
            if (!f.hasDataName)
                out.setEmptyChar(0);
            else if (!totalled || !getAggregate(f.dataName, f.aggregate ? f.aggregate : REPaggTotal, 0, out))
                data->read(f.dataName, out);
            if (!f.calculation.empty()) {
                // A calculation maps the value: a list "/key=text/..." or any other result.
                fldvalbuf result;
                if (!data->evaluate(f.calculation, REPcalcText, result))
                    setText(result, f.calculation);
                std::string mapped;
                if (REPmappedText(textOf(result), textOf(out), mapped)) {
                    setText(out, mapped);
                } else {
                    const std::int32_t type = out.type();
                    const int subtype = out.subtype();
                    out.take(result);
                    out.conv(type, subtype);
                }
            }
        }
        break;
    default: return 0;
    }
    if (params.exportRun)
        return 0;
    if (out.isNull() && f.flag(REPflagNullText)) {
        str255 t;
        ERRgetText(REPtextNull, nullptr, t);
        out.setChar(t, 0);
    }
    int code = 0;
    if ((f.flag(REPflagHideLine) || f.flag(REPflagHideRest)) && REPisEmptyValue(out))
        code = (f.flag(REPflagHideLine) ? 1 : 0) + (f.flag(REPflagHideRest) ? 2 : 0);
    fieldColour = 0;
    if (!f.format.empty()) {
        str255 format, shown;
        format.set(f.format.data(), int(f.format.size()), STRtagOs);
        bool applied = false;
        std::int32_t colour = 0;
        FMTformatValue(out, shown, format, f.formatMode, applied, colour, false);
        if (applied) {
            out.setChar(shown, 0);
            fieldColour = colour;
        }
    }
    if (fieldColour == 0 && (f.flag(REPflagThousands) || f.bracketsNegatives())) {
        // The rules work on the text in the OS character set: its non-breaking space is 160 there.
        str255 t;
        out.getChar(t);
        const std::string s = REPnumberRules(t.cstring(STRtagOs), f.flag(REPflagThousands), f.bracketsNegatives(),
                                             NUMdecimalChar(), NUMthousandsSeparator());
        t.set(s.data(), int(s.size()), STRtagOs);
        out.setChar(t, 0);
    }
    if (f.flag(REPflagSuppressRepeats) && f.hasDataName)
        for (int n = 1; n <= params.sortCount; ++n)
            if (params.sort[n].ref.equals(f.dataName, false) && (levelFlags[n] & REPlevelUnchanged))
                out.setEmptyChar(0);
    if (f.neverPrints())
        out.setEmptyChar(0);
    return code;
}
