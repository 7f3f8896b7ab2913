// Properties of window, report and remote form classes and of their fields, as the notation and
// the property inspector read and assign them.
//
// Codes: 0 read, 9 assign (the value given; the result 1 when it was taken, 0 when refused but
// handled), 10 whether it may be assigned now. A request not handled here (false) falls to the
// notation layer's general handling: values outside a property's limits, texts that do not
// tokenize and third codes other than 0 are left unhandled.
#include <algorithm>
#include <string>

#include "calc/fieldref.h"
#include "calc/services.h"
#include "calc/valueref.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "fields/attributes.h"
#include "library/classref.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/params.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/services.h"
#include "windows/fieldgroup.h"
#include "windows/wrfmt.h"
#include "windows/wrpropsshared.h"

using namespace wrpropsShared;

namespace {

// The report settings field that holds a margin or spacing measurement.
int32_t* reportMeasure(WRFMTreportProps& p, int property)
{
    // The pointer leads into the caller's settings copy, so a change through it is lost unless
    // WRFMTsetReportProperties follows. The default serves the right margin, the one remaining
    // property that the handler table sends to marginAttribute.
    switch (property) {
    case WRpropTopMargin: return &p.col2;
    case WRpropLeftMargin: return &p.col1;
    case WRpropBottomMargin: return &p.col3;
    case WRpropColumnSpacing: return &p.col4;
    case WRpropColumnWidth: return &p.col8;
    default: return &p.col17;
    }
}

// A value reference as the report settings keep it.
WRFMTvalue storedReference(const FVALREF& ref)
{
    fldvalbuf v;
    FVALsetFieldRef(v, ref);
    return WRFMTvalueOf(v);
}

// Which style properties the stored style allows to be set true (code 10).
bool styleAssignable(int property, uint16_t word)
{
    // The low four bits are the style number, the higher ones are flags, and a flag may depend on
    // both. Word 0x0100 is style 0 with bit 8 set, so keep-on-screen may be turned on; once the
    // grow box sets bit 10 the word is 0x0500 and it no longer may. styleAttribute uses the same
    // test to refuse turning a flag on.
    int s = word & 0xf;
    bool b8 = bit(word, 8), b10 = bit(word, 10), b11 = bit(word, 11), b14 = bit(word, 14);
    switch (property) {
    case WRpropCloseBox: return s == 0 || s == 4 || (s == 1 && b11);
    case WRpropZoomBox:
    case WRpropGrowBox: return s == 0;
    case WRpropModal: return s == 4 || s == 1;
    case WRpropSizeLimited: return s == 0 && b8;
    case WRpropKeepOnScreen: return b8 && (s == 0 || (s == 1 && b11)) && !b10 && !b14;
    default: return true;
    }
}

// The style word bit of a property (-1: one of the six booleans, -2: the style number).
int styleWordBit(int property)
{
    switch (property) {
    case WRpropStyle: return -2;
    case WRpropCloseBox: return 8;
    case WRpropZoomBox: return 9;
    case WRpropGrowBox: return 10;
    case WRpropMinimizeBox: return 12;
    case WRpropModal: return 11;
    case WRpropEntryRequest: return 13;
    case WRpropSizeLimited: return 14;
    case WRpropKeepOnScreen: return 15;
    // -3 means the property is no style property, and classAttribute then goes on to its other
    // cases. The range test needs the six boolean properties to have consecutive numbers, as
    // styleAttribute also uses the distance from the first as an index into its six flags.
    default: return property >= WRpropFirstStyleFlag && property <= WRpropInvertedStyleFlag ? -1 : -3;
    }
}

}  // namespace

// The returned pointer may refer to given, so the caller must keep given alive until the value has
// been used. Null comes back for codes other than 9 and when parameter 1 cannot be had; the
// attribute methods then let an assignment fall through as not handled.
fldval* WRFMTassignedValue(void* item, int operation, void* parameters, fldvalbuf& given)
{
    if (operation != 9)
        return nullptr;
    if (auto* params = static_cast<notationparams*>(parameters))
        return params->get(1, given) ? &given : nullptr;
    return static_cast<fldval*>(item);
}

namespace {

// Class properties held as one column of the main record: how the column reads and takes a value,
// and which classes have it.
enum columnForm { wholeNumber, zeroOrOne, textColumn, anyValue, constantOf, low28Bits };
// columnAttribute checks these limits: windowClass shuts out reports, reportClass takes nothing
// but reports, and remoteForm asks isRemoteForm(). A class outside the limit gets no answer at
// all, so the request falls to the general handling.
enum classLimit { anyClass, windowClass, reportClass, remoteForm };
struct columnProperty {
    int property;
    int column;
    columnForm form;
    classLimit limit;
    int first = 0, last = 0;    // the constants of a constantOf column
    int first2 = 0, last2 = 0;  // and the older ones it also takes
};
// columnAttribute consults this table last, so a property that classAttribute or the handler table
// answers first never reaches its row here. A constantOf row carries its constant range; a
// non-zero first2 makes the assignment accept the older range as well.
const columnProperty columnProperties[] = {
    {WRpropFirstEntry, 20, wholeNumber, anyClass},
    {WRpropThirdColour, 55, wholeNumber, reportClass},
    {WRpropUserValue, 33, anyValue, anyClass},
    {WRpropContextMenu, WRmainContextMenu, textColumn, anyClass},
    {WRpropIconId, 28, low28Bits, anyClass},
    {WRpropToolbars, 30, textColumn, anyClass},
    {WRpropRemoteEvents, 43, wholeNumber, remoteForm},
    {WRpropEdgeStyle, 44, constantOf, anyClass, 1370, 1378},
    {WRpropPrinterOption, 49, zeroOrOne, anyClass},
    {WRpropSkin, 50, wholeNumber, anyClass},
    {WRpropSkinStyle, 51, constantOf, anyClass, 1088, 1098},
    {WRpropColumn53, 53, constantOf, anyClass, 1395, 1397},
    {WRpropStatusBarPlace, 57, constantOf, anyClass, 1440, 1442},
    {WRpropColumn58, 58, wholeNumber, anyClass},
    {WRpropMenuBarLine, 35, constantOf, anyClass, alignFirstConst, alignLastConst, alignOldFirstConst, alignOldLastConst},
    {WRpropDockingLine, 36, constantOf, anyClass, alignFirstConst, alignLastConst, alignOldFirstConst, alignOldLastConst},
    {WRpropStatusBarLine, 37, constantOf, anyClass, alignFirstConst, alignLastConst, alignOldFirstConst, alignOldLastConst},
};
// Keeps bits 0 to 27 both on reading and on storing: 0x12345678 becomes 0x02345678, and -1 becomes
// 0x0fffffff.
constexpr uint32_t low28 = 0x0fffffff;

// The floating edges: the stored bits and the constant's value map into each other.

}  // namespace

// The class format base's entry: an assigned value comes as parameter 1 of the parameters, or,
// without parameters, as the item (as inherited values are copied down).
bool wrfmt::classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result)
{
    fldvalbuf given;
    fldval* value = WRFMTassignedValue(item, operation, parameters, given);
    return classAttribute(id, operation, subOperation, value, result);
}

// A field's properties through the notation: the field item names the field by its number.
bool wrfmt::lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                         fldval& result)
{
    // An inherited field reached through a subclass is shown there, not changed: its superclass is.
    const bool changes = operation == 9 || operation == 10 || (operation >= NOTidAdd && operation <= NOTidInsertAfter) ||
                         operation == NOTidRemove;
    // The test requires a parameter block, so inherited values that are copied down without one
    // still get through. Returning true makes the refusal the final answer; false would hand the
    // change on to the general handling.
    if (changes && subOperation == 0 && parameters &&
        WRFMTreachedThroughSubclass(static_cast<notationitem*>(item), {library(), classNumber()})) {
        if (operation == 10)
            result.setLong(0);
        else
            NOTsetBool(result, false);
        return true;
    }
    // A stored table field's columns are a group: their requests need the whole parameter block.
    const auto& columns = WINserviceTable().tableColumnGroup;
    // The service may decline by returning false, and the request then continues as an ordinary
    // field property.
    if (id == WRpropTableColumns && columns && parameters && library() && classNumber() &&
        columns(*this, CLASSREF{library(), classNumber()}, int16_t(lineRef), operation, subOperation,
                *static_cast<notationparams*>(parameters), result))
        return true;
    // A container field's fields are a group of their own.
    if ((id == WINgroupFields || id == WINgroupBackground) && parameters && fieldExists(lineRef)) {
        // fieldKind works on the current field, so the asked field is selected just long enough to
        // read its kind. The earlier selection is put back before anything can return, or the
        // caller would find another field current.
        const int32_t was = currentField();
        WRFMTsetCurrentField(*this, lineRef);
        const int kind = fieldKind();
        WRFMTsetCurrentField(*this, was);
        // A kind for which WRFMTgroupId gives nothing above 0 is not treated as a container, and
        // the request goes on to fieldAttribute.
        if (WRFMTgroupId(kind, NOTidAdd, false, false) > 0)
            return WRFMTfieldListAttribute(*this, lineRef, id == WINgroupBackground, static_cast<notationitem*>(item),
                                           id, operation, subOperation, *static_cast<notationparams*>(parameters),
                                           result);
    }
    fldvalbuf given;
    fldval* value = WRFMTassignedValue(item, operation, parameters, given);
    return fieldAttribute(lineRef, id, operation, subOperation, value, result);
}

// The window rectangle: top and left move the opposite edge with them.
bool wrfmt::rectAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    int32_t left, right, top, bottom;
    getWindowRect(left, right, top, bottom);
    if (code == 0) {
        result.setLong(property == WRpropTop      ? top
                       : property == WRpropLeft   ? left
                       : property == WRpropHeight ? bottom - top
                                                  : right - left);
        return true;
    }
    if (code == 10) {
        result.setLong(1);
        return true;
    }
    if (code != 9 || !value)
        return false;
    int32_t v = value->getLongConv(ok);
    // The limits 0 to 16000 apply to the value as given, for all four properties; outside them the
    // request is left unhandled and the rectangle is not written.
    if (!ok || v < 0 || v > 16000)
        return false;
    switch (property) {
    // The edge is shifted by the difference before the old coordinate is overwritten, so the size
    // stays the same: top 100 and bottom 300 with a new top of 150 give 150 and 350. Reversing the
    // two steps would make the difference 0.
    case WRpropTop: bottom += v - top, top = v; break;
    case WRpropLeft: right += v - left, left = v; break;
    case WRpropHeight: bottom = top + v; break;
    default: right = left + v; break;
    }
    setWindowRect(left, right, top, bottom);
    result.setLong(1);
    return true;
}

// A style flag of the window (or the style number, wordBit -2, or a flag of its own, -1).
bool wrfmt::styleAttribute(int property, int wordBit, int code, fldval* value, fldval& result)
{
    bool ok = true;
    bool flags[6];
    // The word and the six separate flags are read together and written together at the end, so
    // changing one leaves the others as they were.
    uint16_t word = WRFMTgetWindowStyle(*this, flags);
    if (code == 10) {
        result.setLong(styleAssignable(property, word) ? 1 : 0);
        return true;
    }
    if (code == 0) {
        // Three storage forms are read here: the style number in the low four bits, a separate
        // flag by its distance from the first, or one bit of the word. flags[5] holds the opposite
        // of the inverted property, so it is turned round on both reading and writing.
        if (wordBit == -2)
            result.setConstOrLong(styleFirstConst, styleLastConst, word & 0xf);
        else if (wordBit == -1)
            result.setLong(property == WRpropInvertedStyleFlag ? !flags[5] : flags[property - WRpropFirstStyleFlag]);
        else
            result.setLong(bit(word, wordBit));
        return true;
    }
    if (code != 9 || !value)
        return false;
    if (wordBit == -2) {
        // Only a constant of the group (or its name) names a style, never a plain number.
        int32_t style = value->getConstValue(styleFirstConst, styleLastConst, ok);
        if (value->type() != fftConstant && value->type() != fftChar)
            ok = false;
        if (!ok) {
            result.setLong(0);
            return true;
        }
        // Only the low four bits change: word 0x0301 with style 4 becomes 0x0304.
        word = uint16_t((word & ~0xfu) | (uint32_t(style) & 0xfu));
    } else {
        bool on = value->getLongConv(ok) != 0;
        // The test applies to turning a flag on alone; turning one off is accepted whatever the
        // style.
        if (on && !styleAssignable(property, word)) {
            result.setLong(0);
            return true;
        }
        if (wordBit == -1) {
            if (property == WRpropInvertedStyleFlag)
                flags[5] = !on;
            else
                flags[property - WRpropFirstStyleFlag] = on;
        } else {
            word = on ? uint16_t(word | (1u << wordBit)) : uint16_t(word & ~(1u << wordBit));
        }
    }
    WRFMTsetWindowStyle(*this, word, flags);
    result.setLong(1);
    return true;
}

// The design grid: snapping, showing, lines, and its cell size (measures in a report).
bool wrfmt::gridAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    sizeSettings s;
    getSizeSettings(s);
    // Exactly one of the two pointers is set for the five grid properties, and both lead into the
    // local copy s, which setSizeSettings writes back only after the value has passed its limits.
    // A property other than those five would leave both null and must not be sent here.
    bool* flag = property == WRpropGridSnap    ? &s.flag3
                 : property == WRpropGridShown ? &s.flag5
                 : property == WRpropGridLines ? &s.flag4
                                               : nullptr;
    int32_t* number = property == WRpropGridWidth    ? &s.horizontal
                      : property == WRpropGridHeight ? &s.vertical
                                                     : nullptr;
    if (code == 10) {
        result.setLong(1);
        return true;
    }
    if (code == 0) {
        if (flag)
            result.setLong(*flag);
        else if (report_)
            result.setNum(WRFMTmeasureToNumber(3, *number), 3);
        else
            result.setLong(*number);
        return true;
    }
    if (code != 9 || !value)
        return false;
    if (flag) {
        *flag = value->getLongConv(ok) != 0;
    } else if (report_) {
        // In a report the limits 10 to 4000 are tested on the converted measure, not on the number
        // given; in a window the limits are 2 to 200 on the number itself. Outside them the
        // request stays unhandled.
        int32_t measure = 0;
        if (!WRFMTnumberToMeasure(3, value->getNum(), measure, false) || measure < 10 || measure > 4000)
            return false;
        *number = measure;
    } else {
        int32_t v = value->getLongConv(ok);
        if (v < 2 || v > 200)
            return false;
        *number = v;
    }
    setSizeSettings(s);
    result.setLong(1);
    return true;
}

// The background picture's mode and resolutions.
bool wrfmt::pictureSettingAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    // Only an assignment asks for the sub-record to be made. Reading copes with none: the lambda
    // below then gives mode 0 and the minimum resolution.
    crb* picture = subRecord(WRmainBackground, code == 9);
    int column = property == WRpropBackPictureMode ? 1 : property == WRpropHorzResolution ? 2 : 3;
    auto stored = [&](int c) {
        fldval* v = picture ? picture->getFieldVal(c, false) : nullptr;
        return v && !v->isNull() ? v->getLong() : (c == 1 ? 0 : minResolution);
    };
    if (code == 0) {
        if (property == WRpropBackPictureMode)
            result.setConstOrLong(1088, 1098, stored(1));
        else
            result.setLong(stored(column));
    } else if (code == 10) {
        // The mode may be assigned at any time, the resolutions only while bit 6 of the stored
        // mode is clear.
        result.setLong(property == WRpropBackPictureMode || !bit(uint32_t(stored(1)), 6));
    } else if (code == 9 && value && picture) {
        int32_t v = 0;
        if (property == WRpropBackPictureMode) {
            v = value->getConstValue(1088, 1098, ok);
            if (!ok) {
                result.setLong(0);
                return true;
            }
        } else {
            // A resolution outside the range is pulled to the nearest limit and accepted, unlike a
            // mode, which is refused when it is no constant of its group.
            v = std::clamp(value->getLongConv(ok), minResolution, maxResolution);
        }
        // A new record holds 72 in both resolutions.
        for (int c = 2; c <= 3; ++c)
            if (picture->getFieldVal(c, false) == nullptr || picture->getFieldVal(c, false)->isNull())
                picture->setLong(c, minResolution);
        picture->setLong(column, v);
        // The edit was made inside the sub-record, so the main record's column that holds it has
        // to be marked as well.
        mainRecord()->markChanged(WRmainBackground);
        markSlotChanged(FMTslotProperties);
        result.setLong(1);
    } else {
        return false;
    }
    return true;
}

// Requests pass through a chain: rectangle, window style, the cases below, then
// WRFMTclassAttribute2 with its handler table, and last columnAttribute. The first step that knows
// the property decides, and false from the end of the chain means that no step handled it.
bool wrfmt::classAttribute(int property, int code, int third, fldval* value, fldval& result)
{
    if (third != 0 || !hasRecord())
        return false;
    bool ok = true;
    // Needs WRpropTop, WRpropLeft, WRpropHeight and WRpropWidth to be numbered without gaps or
    // strangers between them, since rectAttribute treats whatever is not one of the first three as
    // the width.
    if (property >= WRpropTop && property <= WRpropWidth)
        return rectAttribute(property, code, value, result);
    // Reports leave the style branch out, so for them a style property goes on to the later steps
    // of the chain.
    if (int wordBit = styleWordBit(property); wordBit != -3 && !report_)
        return styleAttribute(property, wordBit, code, value, result);
    switch (property) {
    case WRpropTitle:
        // The whole text: a long title is refused, never cut.
        return textProperty(
            code, value, result, true, 0, [&](str255& text) { getTitleText(text); },
            [&](const unsigned char* text, int32_t length) { return setTitleText(text, length); });
    case WRpropForeColour:
    case WRpropBackColour:
        return plainProperty(
            code, value, result,
            [&] { result.setLong(mainLong(property == WRpropForeColour ? WRmainColour : WRmainColour2)); },
            [&](fldval& v) { WRFMTsetWindowColour(*this, v.getLongConv(ok), property == WRpropBackColour); });
    case WRpropPattern: {
        if (code == 0)
            result.setLong(getNibble());
        else if (code == 9 && value) {
            int32_t v = value->getLongConv(ok);
            if (v < 0 || v > 15)
                return false;
            setNibble(v);
            result.setLong(1);
        } else if (code == 10)
            result.setLong(1);
        else
            return false;
        return true;
    }
    case WRpropGridSnap:
    case WRpropGridShown:
    case WRpropGridLines:
    case WRpropGridWidth:
    case WRpropGridHeight: return gridAttribute(property, code, value, result);
    // The column stores the opposite of the property, so 0 in it reads as 1. A report always reads
    // 1 and answers an assignment as taken without storing anything.
    case WRpropInheritsFields:
        if (code == 0)
            result.setLong(report_ ? 1 : mainLong(WRmainNotFlag17) == 0);
        else if (code == 9 && value) {
            if (!report_)
                setMainLong(WRmainNotFlag17, value->getLongConv(ok) == 0);
            result.setLong(1);
        } else if (code == 10)
            result.setLong(1);
        else
            return false;
        return true;
    case WRpropBackPicture:
    case WRpropBackPictureLeft:
    case WRpropBackPictureTop: return backgroundPicture(property, code, value, result);
    case WRpropPrintSettings: return report_ && printSettings(code, value, result);
    case WRpropBackPictureMode:
    case WRpropHorzResolution:
    case WRpropVertResolution: return pictureSettingAttribute(property, code, value, result);
    case WRpropIconPages:
        return plainProperty(
            code, value, result,
            [&] {
                str255 text;
                WRFMTgetIconPagesText(*this, text);
                result.setChar(text, 0);
            },
            [&](fldval& v) { WRFMTsetIconPages(*this, textOfValue(v)); });
    default: return WRFMTclassAttribute2(*this, property, code, value, result);
    }
}

// The docking area of the window: its labels, its side and its display options.
bool wrfmt::dockAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    switch (property) {
    case WRpropDockLabels: {
        // One mode word serves all three properties: the low three bits are the side, bit 7 the
        // labels, and 0x1e0 the options, which include the label bit. Each assignment therefore
        // starts from the word as read and replaces its own bits.
        int mode = WRFMTgetWindowMode(*this, true);
        if (code == 0)
            result.setLong(bit(uint32_t(mode), 7));
        else if (code == 9 && value) {
            bool on = value->getLongConv(ok) != 0;
            // Clears bits 5 to 7 before setting bit 7, so switching the labels also drops bits 5
            // and 6: 0x63 becomes 0x83 when on and 0x03 when off.
            mode = (mode & ~0xe0) | (on ? 0x80 : 0);
            WRFMTsetWindowMode(*this, mode);
            result.setLong(1);
        } else if (code == 10)
            result.setLong(1);
        else
            return false;
        return true;
    }
    case WRpropDockingSide: {
        // The side of the window's docking area: 1 top, 2 bottom, 3 left, 4 right (a docking
        // constant), 0 none; floating (5) is no side a window can take.
        int mode = WRFMTgetWindowMode(*this, true);
        if (code == 0) {
            int side = mode & 7;
            if (side >= 1 && side <= 4)
                result.setConstOrLong(WINconstFirstDock, WINconstLastDock, side);
            else
                result.setLong(0);
        } else if (code == 9 && value) {
            int32_t side = value->getLongConv(ok);
            if (side < 0 || side > 4) {
                result.setLong(0);
                return true;
            }
            WRFMTsetWindowMode(*this, (mode & ~7) | side);
            result.setLong(1);
        } else if (code == 10)
            result.setLong(1);
        else
            return false;
        return true;
    }
    case WRpropDockOptions: {
        int mode = WRFMTgetWindowMode(*this, true);
        // True when any bit outside the options is set: 0x82 has a side and counts, 0x80 alone
        // does not. Without such a bit the options can be neither assigned nor offered for
        // assignment.
        bool hasMode = (mode & ~0x1e0) != 0;
        if (code == 0)
            result.setLong(mode & 0x1e0);
        else if (code == 10)
            result.setLong(hasMode);
        else if (code == 9 && value) {
            if (!hasMode) {
                result.setLong(0);
                return true;
            }
            WRFMTsetWindowMode(*this, (mode & ~0x1e0) | (value->getLongConv(ok) & 0x1e0));
            result.setLong(1);
        } else
            return false;
        return true;
    }
    default: return false;
    }
}

// The report's repeat count, columns, export mode, list and option 4 (reports only).
bool wrfmt::reportSettingAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    if (!report_)
        return false;
    // The export mode can only be read. Code 10 answers 0, and an assignment is left unhandled.
    if (property == WRpropExportMode && code != 0) {
        if (code != 10)
            return false;
        result.setLong(0);
        return true;
    }
    // All report settings are read as one block and written back as one, so a rejected value must
    // return before the write; nothing has been stored by then.
    WRFMTreportProps p;
    WRFMTgetReportProperties(*this, p);
    if (code == 10) {
        result.setLong(1);
        return true;
    }
    if (code == 0) {
        switch (property) {
        case WRpropRepeatCount: result.setLong(p.col5); break;
        case WRpropColumnMode: result.setLong(p.col6); break;
        case WRpropReportColumns: result.setLong(p.col7); break;
        case WRpropExportMode: result.setLong(p.col10set); break;
        case WRpropUseList: result.setLong(p.col12); break;
        default: result.setLong(p.col16); break;
        }
        return true;
    }
    if (code != 9 || !value)
        return false;
    int32_t v = value->getLongConv(ok);
    switch (property) {
    case WRpropRepeatCount:
        if (v < 0 || v > 999)
            return false;
        p.col5 = int16_t(v);
        break;
    case WRpropReportColumns:
        if (v < 0 || v > 99)
            return false;
        p.col7 = int16_t(v);
        break;
    case WRpropColumnMode: p.col6 = v != 0; break;
    case WRpropUseList: p.col12 = v != 0; break;
    default: p.col16 = v != 0; break;
    }
    WRFMTsetReportProperties(*this, p);
    result.setLong(1);
    return true;
}

// The report's margins and column measures.
bool wrfmt::marginAttribute(int property, int code, fldval* value, fldval& result)
{
    WRFMTreportProps p;
    WRFMTgetReportProperties(*this, p);
    // measure points into p, so assigning through it changes the block that is then written back.
    // For a class that is no report, reading gives 0.
    int32_t* measure = reportMeasure(p, property);
    if (code == 0) {
        if (report_)
            result.setNum(WRFMTmeasureToNumber(3, *measure), 3);
        else
            result.setLong(0);
    } else if (code == 10) {
        result.setLong(1);
    } else if (code == 9 && value) {
        // A window class has no report settings: the value is not taken.
        if (!report_) {
            result.setLong(0);
            return true;
        }
        int32_t v = 0;
        if (!WRFMTnumberToMeasure(3, value->getNum(), v, false))
            return false;
        *measure = v;
        WRFMTsetReportProperties(*this, p);
        result.setLong(1);
    } else {
        return false;
    }
    return true;
}

// Bits of column 19 and the inverted column 21, read and set as 0 or 1.
bool wrfmt::windowFlagAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    // Column 21 is stored inverted: assigning 1 stores 0, and a stored 0 reads as 1.
    if (property == WRpropClassOption21)
        return plainProperty(
            code, value, result, [&] { result.setLong(mainLong(WRmainInverted21) == 0); },
            [&](fldval& v) { setMainLong(WRmainInverted21, v.getLongConv(ok) == 0); });
    // n is a bit number: 2 for the status bar, 1 for the menu bar, otherwise 12. The mask is built
    // from it, so the status bar uses 1 << 2, which is 4.
    const int n = property == WRpropStatusBar ? 2 : property == WRpropMenuBar ? 1 : 12;
    if (property == WRpropFrameOption12 && report_)
        return false;
    return plainProperty(
        code, value, result, [&] { result.setLong(bit(windowFlags(), n)); },
        [&](fldval& v) { setWindowFlag(1u << n, v.getLongConv(ok) != 0); });
}

// The names travel as one text joined by commas, and assigning splits at the same commas, so a
// name cannot contain one. The assignment replaces all menus. Reports leave the property
// unhandled.
bool wrfmt::windowMenusAttribute(int, int code, fldval* value, fldval& result)
{
    return !report_ && plainProperty(
                           code, value, result,
                           [&] {
                               std::vector<std::string> names;
                               WRFMTgetMenus(*this, names);
                               std::string joined;
                               for (const std::string& n : names)
                                   joined += (joined.empty() ? "" : ",") + n;
                               str255 text;
                               text.set(joined.data(), int(joined.size()), STRtagInternal);
                               result.setChar(text, 0);
                           },
                           [&](fldval& v) { WRFMTsetMenusFromText(*this, textOfValue(v)); });
}

// getConstValue2 is given two constant ranges, the current and the older. ok becomes the result,
// so a value in neither is handled and refused with 0, and the column keeps its value.
bool wrfmt::alignAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    if (code == 0)
        result.setConstOrLong(alignFirstConst, alignLastConst, mainLong(WRmainAlign));
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        int32_t v = value->getConstValue2(alignFirstConst, alignLastConst, alignOldFirstConst, alignOldLastConst, ok);
        if (ok)
            setMainLong(WRmainAlign, v);
        result.setLong(ok);
    } else
        return false;
    return true;
}

// The low 24 bits of the class's style reference.
bool wrfmt::classDesignNumberAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    return plainProperty(
        code, value, result, [&] { result.setLong(mainLong(WRmainStyleRef) & lowBits24); },
        [&](fldval& v) {
            // The bits above the low 24 are carried over from the stored reference: 0x12000345
            // assigned 0x77 becomes 0x12000077.
            uint32_t high = uint32_t(mainLong(WRmainStyleRef)) & ~uint32_t(lowBits24);
            setMainLong(WRmainStyleRef, int32_t(high | (uint32_t(v.getLongConv(ok)) & lowBits24)));
        });
}

// A report's border, 1 to 16 (stored from 0).
bool wrfmt::reportBorderAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    if (!report_)
        return false;
    // The stored number is one less than the property: border 1 is stored as 0 and border 16 as
    // 15.
    if (code == 0)
        result.setLong(mainLong(WRmainBorder) + 1);
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        int32_t v = value->getLongConv(ok);
        if (v < 1 || v > 16)
            return false;
        setMainLong(WRmainBorder, v - 1);
        result.setLong(1);
    } else
        return false;
    return true;
}

// The property is a constant while the column holds edge bits, so both directions go through the
// FLDedges conversions; storing the constant itself would break reading. Reports do not have the
// property.
bool wrfmt::floatingEdgesAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    if (report_)
        return false;
    if (code == 0)
        result.setConstOrLong(edgesFirstConst, edgesLastConst, FLDedgesToConstantValue(uint32_t(mainLong(WRmainEdges))));
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        int32_t v = value->getConstValue(edgesFirstConst, edgesLastConst, ok);
        if (ok)
            setMainLong(WRmainEdges, int32_t(FLDedgesFromConstantValue(v)));
        result.setLong(ok);
    } else
        return false;
    return true;
}

// Window flag bits 10 and 11 of a report.
bool wrfmt::reportFlagAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    const int n = property == WRpropReportFlag10 ? 10 : 11;
    return report_ && plainProperty(
                          code, value, result, [&] { result.setLong(bit(windowFlags(), n)); },
                          [&](fldval& v) { setWindowFlag(1u << n, v.getLongConv(ok) != 0); });
}

// The settings block is written back only when the value is a constant of the export group. A
// refusal is still handled: ok supplies the 0 in the result.
bool wrfmt::exportFormatAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    if (!report_)
        return false;
    WRFMTreportProps p;
    WRFMTgetReportProperties(*this, p);
    if (code == 0)
        result.setConstOrLong(exportFirstConst, exportLastConst, p.col10);
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        int32_t v = value->getConstValue(exportFirstConst, exportLastConst, ok);
        if (ok) {
            p.col10 = int16_t(v);
            WRFMTsetReportProperties(*this, p);
        }
        result.setLong(ok);
    } else
        return false;
    return true;
}

// Stands in the handler table in place of reportReference, which makes no check of its own that
// the class is a report.
bool wrfmt::reportOnlyReference(int property, int code, fldval* value, fldval& result)
{
    return report_ && reportReference(property, code, value, result);
}

// The class properties of the main record that are not plain columns: one handler per property;
// the rest are columns.
bool WRFMTclassAttribute2(wrfmt& f, int property, int code, fldval* value, fldval& result)
{
    using handler = bool (wrfmt::*)(int, int, fldval*, fldval&);
    // The shared signature lets one table serve handlers for one property and for several; those
    // for several look at the property argument again. A property missing here goes on to
    // columnAttribute, and a new one for a shared handler must also be known inside that handler,
    // since several treat an unknown property as their last case.
    static const struct {
        int property;
        handler answer;
    } handlers[] = {
        {WRpropDockLabels, &wrfmt::dockAttribute},
        {WRpropDockingSide, &wrfmt::dockAttribute},
        {WRpropDockOptions, &wrfmt::dockAttribute},
        {WRpropRepeatCount, &wrfmt::reportSettingAttribute},
        {WRpropColumnMode, &wrfmt::reportSettingAttribute},
        {WRpropReportColumns, &wrfmt::reportSettingAttribute},
        {WRpropExportMode, &wrfmt::reportSettingAttribute},
        {WRpropUseList, &wrfmt::reportSettingAttribute},
        {WRpropReportOption4, &wrfmt::reportSettingAttribute},
        {WRpropClassOption21, &wrfmt::windowFlagAttribute},
        {WRpropStatusBar, &wrfmt::windowFlagAttribute},
        {WRpropMenuBar, &wrfmt::windowFlagAttribute},
        {WRpropFrameOption12, &wrfmt::windowFlagAttribute},
        {WRpropWindowMenus, &wrfmt::windowMenusAttribute},
        {WRpropAlign, &wrfmt::alignAttribute},
        {WRpropDesignNumber1, &wrfmt::classDesignNumberAttribute},
        {WRpropTopMargin, &wrfmt::marginAttribute},
        {WRpropLeftMargin, &wrfmt::marginAttribute},
        {WRpropBottomMargin, &wrfmt::marginAttribute},
        {WRpropColumnSpacing, &wrfmt::marginAttribute},
        {WRpropColumnWidth, &wrfmt::marginAttribute},
        {WRpropRightMargin, &wrfmt::marginAttribute},
        {WRpropReportList, &wrfmt::reportOnlyReference},
        {WRpropMainFile, &wrfmt::reportOnlyReference},
        {WRpropBorder, &wrfmt::reportBorderAttribute},
        {WRpropFloatingEdges, &wrfmt::floatingEdgesAttribute},
        {WRpropOrientation, &wrfmt::printSettingAttribute},
        {WRpropPaperSize, &wrfmt::printSettingAttribute},
        {WRpropPaperLength, &wrfmt::printSettingAttribute},
        {WRpropPaperWidth, &wrfmt::printSettingAttribute},
        {WRpropScale, &wrfmt::printSettingAttribute},
        {WRpropCopies, &wrfmt::printSettingAttribute},
        {WRpropPrintMode, &wrfmt::printSettingAttribute},
        {WRpropPrintModeText, &wrfmt::printSettingAttribute},
        {WRpropPrintText, &wrfmt::printSettingAttribute},
        {WRpropReportFlag10, &wrfmt::reportFlagAttribute},
        {WRpropStoredPageSetup, &wrfmt::reportFlagAttribute},
        {WRpropExportFormat, &wrfmt::exportFormatAttribute},
        {WRpropFieldRef1, &wrfmt::fieldReference},
        {WRpropFieldRef2, &wrfmt::fieldReference},
        {WRpropFieldRef3, &wrfmt::fieldReference},
    };
    for (const auto& row : handlers)
        if (row.property == property)
            return (f.*row.answer)(property, code, value, result);
    return f.columnAttribute(property, code, value, result);
}

// Answers a property from its row in columnProperties: the row's form chooses how the column is
// read, converted and stored. False, meaning unhandled, covers among others a missing row, a class
// outside the row's limit and a missing main record.
bool wrfmt::columnAttribute(int property, int code, fldval* value, fldval& result)
{
    const columnProperty* row = nullptr;
    for (const columnProperty& c : columnProperties)
        if (c.property == property)
            row = &c;
    if (!row || (row->limit == windowClass && report_) || (row->limit == reportClass && !report_) ||
        (row->limit == remoteForm && !isRemoteForm()))
        return false;
    crb* main = mainRecord();
    if (!main)
        return false;
    bool ok = true;
    if (code == 10) {
        result.setLong(1);
        return true;
    }
    if (code == 0) {
        fldval* stored = main->getFieldVal(row->column, false);
        switch (row->form) {
        // The copy made after assign keeps the result apart from the column's own value, so later
        // changes to one do not show in the other; the assignment below does the same in the other
        // direction.
        case anyValue:
            if (stored)
                result.assign(*stored), result.makeOwnCopy();
            else
                result.setEmptyChar(0);
            break;
        case textColumn: {
            str255 text;
            if (stored && !stored->isNull())
                stored->getChar(text);
            result.setChar(text, 0);
            break;
        }
        case constantOf: result.setConstOrLong(row->first, row->last, mainLong(row->column)); break;
        case low28Bits: result.setLong(int32_t(uint32_t(mainLong(row->column)) & low28)); break;
        default: result.setLong(mainLong(row->column)); break;
        }
        return true;
    }
    if (code != 9 || !value)
        return false;
    // Text and free values are written straight into the column, so this branch does the marking
    // itself; numbers go through setMainLong.
    switch (row->form) {
    case anyValue:
    case textColumn: {
        fldval* stored = main->getFieldVal(row->column, true);
        if (!stored)
            return false;
        if (row->form == anyValue) {
            stored->assign(*value);
            stored->makeOwnCopy();
        } else {
            str255 text = textOfValue(*value);
            stored->setChar(text, 0);
        }
        main->markChanged(row->column);
        markSlotChanged(FMTslotProperties);
        break;
    }
    case constantOf: {
        // A non-zero first2 means the row has a second range, and both ranges are then accepted.
        // The docking line property is of this kind; the edge style is not and is checked against
        // 1370 to 1378 alone.
        int32_t v = row->first2 ? value->getConstValue2(row->first, row->last, row->first2, row->last2, ok)
                                : value->getConstValue(row->first, row->last, ok);
        if (!ok) {
            result.setLong(0);
            return true;
        }
        setMainLong(row->column, v);
        break;
    }
    case zeroOrOne: setMainLong(row->column, value->getLongConv(ok) != 0); break;
    case low28Bits: setMainLong(row->column, int32_t(uint32_t(value->getLongConv(ok)) & low28)); break;
    default: setMainLong(row->column, value->getLongConv(ok)); break;
    }
    result.setLong(1);
    return true;
}

// A field of the class named by a column: its name, or its number or ident.
bool wrfmt::fieldReference(int property, int code, fldval* value, fldval& result)
{
    int column = property == WRpropFieldRef1 ? 41 : property == WRpropFieldRef2 ? 42 : 48;
    crb* main = mainRecord();
    if (!main)
        return false;
    if (code == 10) {
        result.setLong(isRemoteForm());
        return true;
    }
    if (code == 0) {
        fldval* stored = main->getFieldVal(column, false);
        str255 name;
        if (stored && !stored->isNull()) {
            // The column may hold the name itself or a field number or ident. A number is turned
            // into a name by selecting that field, so the current field is saved and put back
            // afterwards, also when no such field is found; the name then stays empty.
            if (stored->type() == fftChar) {
                stored->getChar(name);
            } else {
                int was = current_;
                if (WRFMTselectFieldByNumberOrIdent(*this, stored->getLong()))
                    WRFMTcurrentFieldName(*this, name);
                WRFMTsetCurrentField(*this, was);
            }
        }
        result.setChar(name, 0);
        return true;
    }
    if (code != 9 || !value)
        return false;
    str255 text = textOfValue(*value);
    // The entry that stands for no field is kept as no name.
    str255 none;
    RESloadString(WRtextNoField, none);
    // The length test keeps an empty resource text from being searched for. Any given text that
    // contains the entry counts as no field, not just an exact match.
    if (none.length() > 0 && text.pos(none) > 0)
        text.set("", STRtagInternal);
    fldval* stored = main->getFieldVal(column, true);
    if (!stored)
        return false;
    stored->setChar(text, 0);
    main->markChanged(column);
    markSlotChanged(FMTslotProperties);
    result.setLong(1);
    return true;
}

// The background picture itself and its two offsets (measurements, used only while the mode
// neither scales nor tiles the picture).
bool wrfmt::backgroundPicture(int property, int code, fldval* value, fldval& result)
{
    crb* picture = subRecord(WRmainBackground, code == 9);
    fldval* mode = picture ? picture->getFieldVal(WRbackMode, false) : nullptr;
    // No sub-record, or no mode in it, counts as neither scaled nor tiled, so the offsets are then
    // assignable.
    uint32_t bits = mode && !mode->isNull() ? uint32_t(mode->getLong()) : 0;
    if (code == 10) {
        result.setLong(property == WRpropBackPicture || (!bit(bits, WRbackScaledBit) && !bit(bits, WRbackTiledBit)));
        return true;
    }
    if (property == WRpropBackPicture) {
        if (code == 0) {
            fldval* stored = picture ? picture->getFieldVal(WRbackPicture, false) : nullptr;
            if (stored && stored->type() == fftPicture && !stored->isNull())
                result.assign(*stored), result.makeOwnCopy();
            else
                result.setEmpty(fftPicture, 0);
            return true;
        }
        if (code != 9 || !value || !picture)
            return false;
        // Null and empty values clear the picture whatever their type; any other value must be a
        // picture or the request stays unhandled.
        bool clears = value->isNull() || value->isEmpty();
        if (!clears && value->type() != fftPicture)
            return false;
        fldval* stored = picture->getFieldVal(WRbackPicture, true);
        if (!stored)
            return false;
        if (clears) {
            stored->setEmpty(fftPicture, 0);
        } else {
            unsigned char* data = nullptr;
            int32_t length = 0;
            value->getRaw(data, length);
            stored->setData(fftPicture, data, length, value->subtype());
        }
    } else {
        // The left offset is column 4, the top one column 5; both are kept as measures, and an
        // absent one reads as the number for measure 0.
        int column = property == WRpropBackPictureLeft ? 4 : 5;
        if (code == 0) {
            fldval* stored = picture ? picture->getFieldVal(column, false) : nullptr;
            result.setNum(WRFMTmeasureToNumber(3, stored && !stored->isNull() ? stored->getLong() : 0), 3);
            return true;
        }
        int32_t measure = 0;
        if (code != 9 || !value || !picture || !WRFMTnumberToMeasure(3, value->getNum(), measure, false))
            return false;
        picture->setLong(column, measure);
    }
    // Reached by both the picture and the offsets once something was stored; each refusal above
    // returns earlier and marks nothing.
    mainRecord()->markChanged(WRmainBackground);
    markSlotChanged(FMTslotProperties);
    result.setLong(1);
    return true;
}

// The stored print settings of a report as one value: a list or row is kept as given, an empty
// value clears them; what they hold is read by the print layer.
bool wrfmt::printSettings(int code, fldval* value, fldval& result)
{
    crb* main = mainRecord();
    if (code == 10) {
        result.setLong(1);
        return true;
    }
    if (code == 0) {
        fldval* stored = main ? main->getFieldVal(WRmainPrintSettings, false) : nullptr;
        if (stored)
            result.assign(*stored), result.makeOwnCopy();
        else
            result.setEmptyChar(0);
        return true;
    }
    if (code != 9 || !value || !main)
        return false;
    fldval* stored = main->getFieldVal(WRmainPrintSettings, true);
    if (!stored)
        return false;
    // Clearing is tested first, so any value that counts as empty clears the settings, whatever
    // its type. After that nothing but a list is stored.
    if (value->isNull() || value->isEmpty()) {
        stored->setNull(fftChar, 0);
    } else if (value->type() == fftList) {
        stored->assign(*value);
        stored->makeOwnCopy();
    } else {
        // Anything else is not print settings: nothing is stored, as the caller is told.
        result.setLong(0);
        return true;
    }
    main->markChanged(WRmainPrintSettings);
    markSlotChanged(FMTslotProperties);
    result.setLong(1);
    return true;
}

// One setting of the stored print settings of a report (its page setup), by the setting's
// selector; the print layer reads and writes the row they are kept in.
bool wrfmt::printSettingAttribute(int property, int code, fldval* value, fldval& result)
{
    // selector tells the print layer which setting is meant. A row with constants is read and
    // assigned as a constant of that range; 0 in firstConst means the value passes through as it
    // is.
    static const struct {
        int property, selector, firstConst, lastConst;
    } rows[] = {
        {WRpropOrientation, 1, 495, 499}, {WRpropPaperSize, 2, 500, 599},    {WRpropPaperLength, 4, 0, 0},
        {WRpropPaperWidth, 8, 0, 0},      {WRpropScale, 16, 0, 0},           {WRpropCopies, 64, 0, 0},
        {WRpropPrintMode, 128, 1474, 1476}, {WRpropPrintModeText, 160, 0, 0}, {WRpropPrintText, 256, 0, 0},
    };
    // The result is used without a test for the end of the table, so each property that the
    // handler table sends here needs a row above.
    const auto* row = std::find_if(std::begin(rows), std::end(rows), [&](const auto& r) { return r.property == property; });
    if (!report_) {
        if (code != 10)
            return false;
        result.setLong(0);
        return true;
    }
    const WINservices& services = WINserviceTable();
    crb* main = mainRecord();
    if (!main || !services.readPrintSetting || !services.writePrintSetting)
        return false;
    fldvalbuf none;
    // Selector 128 is read anew on each call, and a number outside 1 to 3 counts as 1, so 0 or 7
    // behaves as mode 1. Code 0 applies the same rule below to the value it returns.
    auto mode = [&] {
        fldval* stored = main->getFieldVal(WRmainPrintSettings, false);
        fldvalbuf m;
        services.readPrintSetting(stored ? *stored : none, 128, m);
        const int32_t n = m.getLong();
        return n < 1 || n > 3 ? 1 : n;
    };
    if (code == 10) {
        // The mode text is assignable only while the mode is 2 or 3; the other settings can be
        // assigned at any time.
        result.setLong(property != WRpropPrintModeText || mode() != 1);
        return true;
    }
    if (code == 0) {
        fldval* stored = main->getFieldVal(WRmainPrintSettings, false);
        if (!services.readPrintSetting(stored ? *stored : none, row->selector, result))
            return false;
        if (row->firstConst) {
            int32_t n = result.getLong();
            if (row->selector == 128 && (n < 1 || n > 3))
                n = 1;
            result.setConstOrLong(row->firstConst, row->lastConst, n);
        }
        return true;
    }
    if (code != 9 || !value)
        return false;
    fldvalbuf given;
    if (row->firstConst) {
        bool ok = true;
        int32_t n = value->getConstValue(row->firstConst, row->lastConst, ok);
        if (!ok) {
            result.setLong(0);
            return true;
        }
        given.setLong(row->selector == 128 ? std::clamp<int32_t>(n, 1, 3) : n);
    } else {
        given.assign(*value);
    }
    // The column is asked for only after the value has been accepted, so a refused constant leaves
    // the record untouched.
    fldval* stored = main->getFieldVal(WRmainPrintSettings, true);
    const bool took = stored && services.writePrintSetting(*stored, row->selector, given);
    if (took) {
        main->markChanged(WRmainPrintSettings);
        markSlotChanged(FMTslotProperties);
    }
    // A failed write is still a handled request: the result is 0 and nothing is marked as changed.
    result.setLong(took);
    return true;
}

// The two value references of the report settings: the main file (A) and the list (B); property
// 530 says whether the report prints from the list.
bool wrfmt::reportReference(int property, int code, fldval* value, fldval& result)
{
    WRFMTreportProps p;
    WRFMTgetReportProperties(*this, p);
    // stored is a reference into p, so assigning to it below changes the block that
    // WRFMTsetReportProperties writes.
    WRFMTvalue& stored = property == WRpropMainFile ? p.col13 : p.col14;
    if (code == 10) {
        result.setLong(1);
        return true;
    }
    if (code == 0) {
        fldvalbuf v;
        WRFMTsetValue(v, stored);
        // The two properties read differently: the main file gives the name of the reference, the
        // list gives the value the reference leads to. Without a stored reference the list reads
        // as an empty text.
        if (property == WRpropMainFile) {
            str255 name;
            getValueName(stored.type ? &v : nullptr, name);
            result.setChar(name, 0);
        } else {
            FVALREF ref;
            if (stored.type && getValueReference(&v, ref))
                DMgetRefValue(ref, 0, result);
            else
                result.setEmptyChar(0);
        }
        return true;
    }
    if (code != 9 || !value)
        return false;
    const unsigned char* name = nullptr;
    int32_t length = 0;
    value->getCharData(STRtagInternal, name, length);
    FVALREF ref;
    if (parseValueName(name, length, ref) != 0)
        return false;
    // An empty text skips the type test and clears the stored reference instead of storing the
    // parsed one.
    bool names = length > 0;
    if (property == WRpropReportList && names) {
        // Only a list can be printed from: a variable of another type is refused.
        int32_t type = 0, size = 0;
        int subtype = 0;
        const CALCservices& calc = CALCserviceTable();
        bool known = calc.resolver.getRefType && calc.resolver.getRefType(ref, type, subtype, size);
        // The refusal needs a known type: when the resolver is absent or cannot tell, the
        // reference is stored without this check.
        if (known && type != fftList) {
            result.setLong(0);
            return true;
        }
    }
    stored = names ? storedReference(ref) : WRFMTvalue{};
    bool emptyA = p.col13.type == 0, emptyB = p.col14.type == 0;
    // Works on the state after the store above. Assigning a list turns the option on even when a
    // main file is set, and clearing the list turns it off. Assigning a main file turns it off;
    // clearing the main file turns it on again when a list is still stored.
    p.col12 = property == WRpropMainFile ? emptyA && !emptyB : !emptyB;
    WRFMTsetReportProperties(*this, p);
    result.setLong(1);
    return true;
}
