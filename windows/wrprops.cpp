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
#include "notation/params.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

bool bit(uint32_t word, int n) { return (word >> n) & 1u; }

constexpr int styleFirstConst = 130, styleLastConst = 139;
constexpr int kindFirstConst = 87, kindLastConst = 129;
constexpr int32_t minResolution = 72, maxResolution = 9600;
constexpr int alignFirstConst = 1401, alignLastConst = 1420, alignOldFirstConst = 473, alignOldLastConst = 483;
constexpr int dragFirstConst = 331, dragLastConst = 336;
constexpr int edgesFirstConst = 180, edgesLastConst = 188;
constexpr int exportFirstConst = 273, exportLastConst = 289;
constexpr int32_t lowBits24 = 0xffffff;

// The report settings field that holds a margin or spacing measurement.
int32_t* reportMeasure(WRFMTreportProps& p, int property)
{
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
    default: return property >= WRpropFirstStyleFlag && property <= WRpropInvertedStyleFlag ? -1 : -3;
    }
}

// The common shape of a property without limits: code 0 reads, 9 assigns (answer 1), 10 answers 1.
template <class Read, class Write>
bool plainProperty(int code, fldval* value, fldval& result, Read read, Write write)
{
    if (code == 0)
        read();
    else if (code == 9 && value)
        write(*value), result.setLong(1);
    else if (code == 10)
        result.setLong(1);
    else
        return false;
    return true;
}

str255 textOfValue(fldval& value)
{
    str255 text;
    value.getChar(text);
    return text;
}

// A property held as a calculation or a name in stored form: code 0 reads the plain text, 9 stores
// the whole text of the value (a text the store refuses leaves the request unhandled, nothing
// stored), 10 answers whether it may be assigned, 30 answers the tokenizing mode or value class.
template <class Read, class Store>
bool textProperty(int code, fldval* value, fldval& result, bool assignable, int mode, Read read, Store store)
{
    if (code == 0) {
        str255 text;
        if (assignable)
            read(text);
        result.setChar(text, 0);
    } else if (code == 9 && value && assignable) {
        const unsigned char* text = nullptr;
        int32_t length = 0;
        value->getCharData(STRtagInternal, text, length);
        if (!store(text, length))
            return false;
        result.setLong(1);
    } else if (code == 10) {
        result.setLong(assignable);
    } else if (code == 30) {
        result.setLong(mode);
    } else {
        return false;
    }
    return true;
}

}  // namespace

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
enum classLimit { anyClass, windowClass, reportClass, remoteForm };
struct columnProperty {
    int property;
    int column;
    columnForm form;
    classLimit limit;
    int first = 0, last = 0;    // the constants of a constantOf column
    int first2 = 0, last2 = 0;  // and the older ones it also takes
};
const columnProperty columnProperties[] = {
    {WRpropFirstEntry, 20, wholeNumber, anyClass},
    {WRpropThirdColour, 55, wholeNumber, reportClass},
    {WRpropUserValue, 33, anyValue, anyClass},
    {WRpropContextMenu, 34, textColumn, anyClass},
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
    if (!ok || v < 0 || v > 16000)
        return false;
    switch (property) {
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
    uint16_t word = getWindowStyle(flags);
    if (code == 10) {
        result.setLong(styleAssignable(property, word) ? 1 : 0);
        return true;
    }
    if (code == 0) {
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
        int32_t style = value->getConstValue(styleFirstConst, styleLastConst, ok);
        if (!ok) {
            result.setLong(0);
            return true;
        }
        word = uint16_t((word & ~0xfu) | (uint32_t(style) & 0xfu));
    } else {
        bool on = value->getLongConv(ok) != 0;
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
    setWindowStyle(word, flags);
    result.setLong(1);
    return true;
}

// The design grid: snapping, showing, lines, and its cell size (measures in a report).
bool wrfmt::gridAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    sizeSettings s;
    getSizeSettings(s);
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
            v = std::clamp(value->getLongConv(ok), minResolution, maxResolution);
        }
        // A new record holds 72 in both resolutions.
        for (int c = 2; c <= 3; ++c)
            if (picture->getFieldVal(c, false) == nullptr || picture->getFieldVal(c, false)->isNull())
                picture->setLong(c, minResolution);
        picture->setLong(column, v);
        mainRecord()->markChanged(WRmainBackground);
        markSlotChanged(FMTslotProperties);
        result.setLong(1);
    } else {
        return false;
    }
    return true;
}

bool wrfmt::classAttribute(int property, int code, int third, fldval* value, fldval& result)
{
    if (third != 0 || !hasRecord())
        return false;
    bool ok = true;
    if (property >= WRpropTop && property <= WRpropWidth)
        return rectAttribute(property, code, value, result);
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
            [&](fldval& v) { setWindowColour(v.getLongConv(ok), property == WRpropBackColour); });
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
                getIconPagesText(text);
                result.setChar(text, 0);
            },
            [&](fldval& v) { setIconPagesText(textOfValue(v)); });
    default: return classAttribute2(property, code, value, result);
    }
}

// The docking area of the window: its labels, its side and its display options.
bool wrfmt::dockAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    switch (property) {
    case WRpropDockLabels: {
        int mode = getWindowMode(true);
        if (code == 0)
            result.setLong(bit(uint32_t(mode), 7));
        else if (code == 9 && value) {
            bool on = value->getLongConv(ok) != 0;
            mode = (mode & ~0xe0) | (on ? 0x80 : 0);
            setWindowMode(mode);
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
        int mode = getWindowMode(true);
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
            setWindowMode((mode & ~7) | side);
            result.setLong(1);
        } else if (code == 10)
            result.setLong(1);
        else
            return false;
        return true;
    }
    case WRpropDockOptions: {
        int mode = getWindowMode(true);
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
            setWindowMode((mode & ~0x1e0) | (value->getLongConv(ok) & 0x1e0));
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
    if (property == WRpropExportMode && code != 0) {
        if (code != 10)
            return false;
        result.setLong(0);
        return true;
    }
    WRFMTreportProps p;
    getReportProperties(p);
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
    setReportProperties(p);
    result.setLong(1);
    return true;
}

// The report's margins and column measures.
bool wrfmt::marginAttribute(int property, int code, fldval* value, fldval& result)
{
    WRFMTreportProps p;
    getReportProperties(p);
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
        setReportProperties(p);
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
    if (property == WRpropClassOption21)
        return plainProperty(
            code, value, result, [&] { result.setLong(mainLong(WRmainInverted21) == 0); },
            [&](fldval& v) { setMainLong(WRmainInverted21, v.getLongConv(ok) == 0); });
    const int n = property == WRpropStatusBar ? 2 : property == WRpropMenuBar ? 1 : 12;
    if (property == WRpropFrameOption12 && report_)
        return false;
    return plainProperty(
        code, value, result, [&] { result.setLong(bit(windowFlags(), n)); },
        [&](fldval& v) { setWindowFlag(1u << n, v.getLongConv(ok) != 0); });
}

bool wrfmt::windowMenusAttribute(int, int code, fldval* value, fldval& result)
{
    return !report_ && plainProperty(
                           code, value, result,
                           [&] {
                               std::vector<std::string> names;
                               getMenuNames(names);
                               std::string joined;
                               for (const std::string& n : names)
                                   joined += (joined.empty() ? "" : ",") + n;
                               str255 text;
                               text.set(joined.data(), int(joined.size()), STRtagInternal);
                               result.setChar(text, 0);
                           },
                           [&](fldval& v) { setMenusFromText(textOfValue(v)); });
}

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

bool wrfmt::exportFormatAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    if (!report_)
        return false;
    WRFMTreportProps p;
    getReportProperties(p);
    if (code == 0)
        result.setConstOrLong(exportFirstConst, exportLastConst, p.col10);
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        int32_t v = value->getConstValue(exportFirstConst, exportLastConst, ok);
        if (ok) {
            p.col10 = int16_t(v);
            setReportProperties(p);
        }
        result.setLong(ok);
    } else
        return false;
    return true;
}

bool wrfmt::reportOnlyReference(int property, int code, fldval* value, fldval& result)
{
    return report_ && reportReference(property, code, value, result);
}

// The class properties of the main record that are not plain columns: one handler per property;
// the rest are columns.
bool wrfmt::classAttribute2(int property, int code, fldval* value, fldval& result)
{
    using handler = bool (wrfmt::*)(int, int, fldval*, fldval&);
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
        {WRpropReportFlag10, &wrfmt::reportFlagAttribute},
        {WRpropStoredPageSetup, &wrfmt::reportFlagAttribute},
        {WRpropExportFormat, &wrfmt::exportFormatAttribute},
        {WRpropFieldRef1, &wrfmt::fieldReference},
        {WRpropFieldRef2, &wrfmt::fieldReference},
        {WRpropFieldRef3, &wrfmt::fieldReference},
    };
    for (const auto& row : handlers)
        if (row.property == property)
            return (this->*row.answer)(property, code, value, result);
    return columnAttribute(property, code, value, result);
}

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
            if (stored->type() == fftChar) {
                stored->getChar(name);
            } else {
                int was = current_;
                if (selectFieldByNumberOrIdent(stored->getLong()))
                    currentFieldName(name);
                setCurrentField(was);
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

// The two value references of the report settings: the main file (A) and the list (B); property
// 530 says whether the report prints from the list.
bool wrfmt::reportReference(int property, int code, fldval* value, fldval& result)
{
    WRFMTreportProps p;
    getReportProperties(p);
    WRFMTvalue& stored = property == WRpropMainFile ? p.col13 : p.col14;
    if (code == 10) {
        result.setLong(1);
        return true;
    }
    if (code == 0) {
        fldvalbuf v;
        WRFMTsetValue(v, stored);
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
    bool names = length > 0;
    if (property == WRpropReportList && names) {
        // Only a list can be printed from: a variable of another type is refused.
        int32_t type = 0, size = 0;
        int subtype = 0;
        const CALCservices& calc = CALCserviceTable();
        bool known = calc.resolver.getRefType && calc.resolver.getRefType(ref, type, subtype, size);
        if (known && type != fftList) {
            result.setLong(0);
            return true;
        }
    }
    stored = names ? storedReference(ref) : WRFMTvalue{};
    bool emptyA = p.col13.type == 0, emptyB = p.col14.type == 0;
    p.col12 = property == WRpropMainFile ? emptyA && !emptyB : !emptyB;
    setReportProperties(p);
    result.setLong(1);
    return true;
}

// ---- field properties ----

namespace {

// Limits of a flag property: who it serves.
enum flagLimit { anyField, windowOnly, kinds0_64_74, windowKind13, reportKinds0_6_14, windowKinds6_19_72, kind13,
                 windowKinds0_11_15_16_21_26, pictureOnlyAssign };

struct flagProperty {
    int property;
    int column;
    int bit;
    bool inverted;
    flagLimit limit;
};

const flagProperty flagProperties[] = {
    {WRpropVisible, 12, 0, true, anyField},    {WRpropDisabled, 12, 1, false, anyField},   {WRpropEnabled, 12, 1, true, anyField},
    {WRpropCalculated, 12, 2, false, anyField},   {WRpropFieldOption3, 12, 3, false, anyField},   {WRpropFieldOption4, 12, 4, false, anyField},
    {WRpropFieldOption5, 12, 5, false, anyField},   {WRpropFieldOption6, 12, 6, false, anyField},   {WRpropFieldOption7, 12, 7, false, anyField},
    {WRpropFieldOption8, 12, 8, false, anyField},   {WRpropActiveOnEntry, 12, 9, false, anyField},   {WRpropActiveWhenIdle, 12, 10, false, anyField},
    {WRpropNeedsEntry, 12, 11, false, anyField},  {WRpropNoScale, 12, 12, false, anyField},  {WRpropFirstStyleFlag, 12, 13, false, anyField},
    {WRpropVertScroll, 12, 14, false, anyField},  {WRpropFieldOption17, 12, 17, false, anyField},  {WRpropMultipleSelect, 12, 18, false, anyField},
    {WRpropNotGreyed, 12, 19, false, anyField},  {WRpropFieldOption20, 12, 20, false, anyField},  {WRpropFieldOption21, 12, 21, false, anyField},
    {WRpropFieldOption22, 12, 22, false, anyField},  {WRpropFieldOption23, 12, 23, false, anyField},  {WRpropFieldOption24, 12, 24, false, anyField},
    {WRpropFieldOption25, 12, 25, false, anyField},  {WRpropAtOffset, 12, 26, false, anyField},  {WRpropFieldOption27, 12, 27, false, anyField},
    {WRpropFixed, 12, 28, false, anyField},  {WRpropExtendedOption, 12, 29, false, anyField},  {WRpropDropOption, 12, 30, false, anyField},
    {WRpropNotOptionG, 13, 1, false, windowOnly}, {WRpropEntryOption, 13, 2, false, anyField},  {WRpropOptionH, 13, 3, false, windowOnly},
    {WRpropLineOption, 13, 7, false, kinds0_64_74}, {WRpropNotLineOption, 13, 8, true, anyField},  {WRpropAcceptsInput, 13, 9, true, anyField},
    {WRpropAutoWidth, 13, 10, false, windowKind13}, {WRpropBlend, 13, 11, false, windowKind13}, {WRpropStyledText, 13, 13, false, anyField},
    {WRpropAcceptsDrops, 13, 14, false, anyField},  {WRpropReportOption15, 13, 15, false, reportKinds0_6_14}, {WRpropWindowOption16, 13, 16, false, windowOnly},
    {WRpropWindowOption17, 13, 17, false, windowOnly}, {WRpropWindowOption18, 13, 18, false, windowOnly}, {WRpropWindowOption19, 13, 19, false, windowOnly},
    {WRpropNoPixmap, 13, 20, true, windowKinds6_19_72}, {WRpropKeepAspect, 13, 21, false, anyField}, {WRpropTiled, 13, 22, false, pictureOnlyAssign},
    {WRpropNotOption23, 13, 23, true, anyField},  {WRpropReportOption25, 13, 25, false, anyField}, {WRpropKeepClass, 13, 26, false, kind13},
    {WRpropReportOption27, 13, 27, false, anyField}, {WRpropKeepSize, 13, 28, false, kind13},   {WRpropNoTabStop, 13, 29, false, windowOnly},
    {WRpropEntryOption31, 13, 31, false, windowKinds0_11_15_16_21_26},
};

bool limitAllows(flagLimit limit, bool report, int kind)
{
    switch (limit) {
    case windowOnly: return !report;
    case kinds0_64_74: return kind == WRkindEntry || kind == WRkindFirstSecond || kind == WRkindBackground74;
    case windowKind13: return !report && kind == WRkindSubwindow;
    case reportKinds0_6_14: return report && (kind == WRkindEntry || kind == WRkindPicture || kind == WRkindComponent);
    case windowKinds6_19_72: return !report && (kind == 6 || kind == 19 || kind == 72);
    case kind13: return kind == WRkindSubwindow;
    case windowKinds0_11_15_16_21_26:
        return !report && (kind == 0 || kind == 11 || kind == 15 || kind == 16 || kind == 21 || kind == 26);
    default: return true;
    }
}

}  // namespace

bool wrfmt::fieldAttribute(int field, int property, int code, int third, fldval* value, fldval& result)
{
    setCurrentField(field);
    if (current_ == 0 || (third != 0 && third != 11))
        return false;
    return fieldCommonAttribute(property, code, value, result);
}

// A flag property of the field: 1 or 0 when it answered, -1 when the property is no flag.
int wrfmt::fieldFlagAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    int kind = fieldKind();
    bool picture = currentFieldIsPicture();
    for (const flagProperty& f : flagProperties) {
        if (f.property != property)
            continue;
        if (!limitAllows(f.limit, report_, kind))
            return 0;
        uint32_t word = uint32_t(fieldLong(f.column));
        bool componentDefault = (property == WRpropActiveOnEntry || property == WRpropActiveWhenIdle) && kind == WRkindComponent && !bit(word, 31);
        if (code == 0) {
            result.setLong(componentDefault ? 1 : bit(word, f.bit) != f.inverted);
            return 1;
        }
        if (code == 10) {
            bool can = true;
            if (property == WRpropNoScale)
                can = fieldLong(WRfldResolution) == 0;
            else if (property == WRpropTiled)
                can = picture;
            else if (property == WRpropFixed)
                can = kind == WRkindDivider && (fieldLong(WRfldSection) == 2 || fieldLong(WRfldSection) == 23);
            result.setLong(can);
            return 1;
        }
        if (code != 9 || !value || (f.limit == pictureOnlyAssign && !picture))
            return 0;
        bool on = (value->getLongConv(ok) != 0) != f.inverted;
        uint32_t now = on ? word | (1u << f.bit) : word & ~(1u << f.bit);
        if ((property == WRpropActiveOnEntry || property == WRpropActiveWhenIdle) && kind == WRkindComponent && !bit(now, 31))
            now |= (1u << 31) | (1u << (property == WRpropActiveOnEntry ? 10 : 9));
        if (now != word) {
            crb* r = fieldRecordAt(true);
            int classBefore = fieldDataClass();
            if (property == WRpropAcceptsDrops && !on)
                r->setLong(WRfldFlags, int32_t(uint32_t(r->getLong(WRfldFlags)) & ~(1u << 30)));
            if (property == WRpropBlend)
                now &= ~((1u << 10) | (1u << 13) | (1u << 14));
            if (property == WRpropAtOffset && !on)
                r->setLong(WRfldOffset, 0);
            r->setLong(f.column, int32_t(now));
            if (fieldDataClass() != classBefore)
                setFieldTextData(std::string());
        }
        result.setLong(1);
        return 1;
    }
    return -1;
}

// The field's name.
bool wrfmt::fieldNameAttribute(int code, fldval* value, fldval& result)
{
    int kind = fieldKind();
    bool second = kind >= WRkindFirstSecond && kind <= WRkindLastSecond;
    if (code == 0) {
        str255 name;
        currentFieldName(name);
        if (name.isEmpty()) {
            std::string ident = std::to_string(currentFieldIdent());
            name.set(ident.data(), int(ident.size()), STRtagInternal);
        }
        result.setChar(name, 0);
    } else if (code == 9 && value) {
        str255 name;
        value->getChar(name);
        setLineText(current_, name);
        result.setLong(1);
    } else if (code == 10) {
        result.setLong(!second);
    } else {
        return false;
    }
    return true;
}

// The field's place in the class's order.
bool wrfmt::fieldOrderAttribute(int code, fldval* value, fldval& result)
{
    bool ok = true;
    bool first = !report_ && current_ < WRsecondBase;
    if (code == 0)
        result.setLong(first ? current_ : 0);
    else if (code == 10)
        result.setLong(first);
    else if (code == 9 && value && first) {
        int32_t n = value->getLongConv(ok);
        if (n < 1 || n > firstListCount())
            return false;
        int was = current_;
        exchangeFields(was, n);
        current_ = n;
        result.setLong(1);
    } else
        return false;
    return true;
}

// A picture field's resolutions.
bool wrfmt::fieldResolutionAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    uint32_t both = uint32_t(fieldLong(WRfldResolution));
    int shift = property == WRpropHorzResolution ? 16 : 0;
    if (code == 0)
        result.setLong(int32_t((both >> shift) & 0xffffu));
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        int32_t v = value->getLongConv(ok);
        if (v != 0)
            v = std::clamp(v, minResolution, maxResolution);
        both = (both & ~(0xffffu << shift)) | ((uint32_t(v) & 0xffffu) << shift);
        crb* r = fieldRecordAt(true);
        r->setLong(WRfldResolution, int32_t(both));
        if (both != 0)
            r->setLong(WRfldFlags, int32_t(uint32_t(r->getLong(WRfldFlags)) | (1u << 12)));
        result.setLong(1);
    } else
        return false;
    return true;
}

// The field's place and size.
bool wrfmt::fieldRectAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    int kind = fieldKind();
    if (report_)
        return false;
    static const int columns[4] = {WRfldTop, WRfldLeft, WRfldHeight, WRfldWidth};
    int column = columns[property - WRpropTop];
    bool twoPoint = kind == WRkindTwoPoint && property >= WRpropHeight;
    if (code == 0)
        result.setLong(int16_t(fieldLong(column)) + (twoPoint ? 1 : 0));
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        int32_t v = value->getLongConv(ok) - (twoPoint ? 1 : 0);
        bool wide = property <= WRpropLeft || (property == WRpropWidth && kind == WRkindTwoPoint);
        if (v < (wide ? -30000 : 0) || v > 30000)
            return false;
        setFieldLong(column, v);
        result.setLong(1);
    } else
        return false;
    return true;
}

// A picture field (kind 72, or a background object that shows a picture): its text is its picture.
bool wrfmt::currentFieldIsPicture()
{
    int kind = fieldKind();
    return kind == 72 || (kind == 19 && fieldLong(WRfldFrame) == 72);
}

bool wrfmt::fieldDataNameAttribute(int, int code, fldval* value, fldval& result)
{
    return textProperty(
        code, value, result, true, 1, [&](str255& name) { getFieldDataName(name); },
        [&](const unsigned char* name, int32_t length) { return setFieldDataName(name, length) == 0; });
}

// The field's text column as its text, calculation, parameters or (of a popup menu) menu text.
bool wrfmt::fieldTextAttribute(int property, int code, fldval* value, fldval& result)
{
    if (property == WRpropMenuText && fieldKind() != WRkindPopupMenu)
        return false;
    // A picture field's text is its picture: read empty, never assigned as text.
    const bool picture = currentFieldIsPicture();
    return textProperty(
        code, value, result, !picture, picture ? 16 : fieldDataClass(), [&](str255& text) { getFieldText(text); },
        [&](const unsigned char* text, int32_t length) { return setFieldText(text, length); });
}

bool wrfmt::fieldListNameAttribute(int, int code, fldval* value, fldval& result)
{
    // A combo box names its list in its kind record (column 3), as a data name.
    if (fieldKind() != WRkindCombo)
        return false;
    crb* kindRecord = subFieldRecord(WRfldFrame, code == 9);
    return textProperty(
        code, value, result, true, 1,
        [&](str255& name) { getValueName(kindRecord ? kindRecord->getFieldVal(1, false) : nullptr, name); },
        [&](const unsigned char* name, int32_t length) {
            fldval* v = kindRecord ? kindRecord->getFieldVal(1, true) : nullptr;
            return v && setValueName(*v, name, length) == 0;
        });
}

bool wrfmt::fieldTwoLinesAttribute(int, int code, fldval*, fldval& result)
{
    // In a report a height of -1 is one line; a window field's line height needs its text
    // style's font, which the class format does not resolve.
    if (code != 0 || !report_)
        return false;
    result.setLong(fieldKind() == WRkindEntry && int16_t(fieldLong(WRfldHeight)) != -1);
    return true;
}

bool wrfmt::fieldSectionTextAttribute(int, int code, fldval* value, fldval& result)
{
    // The text of a section that shows one; other fields read empty and take none.
    if (fieldKind() == WRkindDivider) {
        int section = fieldLong(WRfldSection);
        if (section != WRsectionNone && section != WRsectionPlain)
            return fieldTextAttribute(WRpropCalculation, code, value, result);
    }
    if (code == 0)
        result.setEmptyChar(0);
    else if (code == 10)
        result.setLong(0);
    else
        return false;
    return true;
}

bool wrfmt::fieldClassAttribute(int, int code, fldval* value, fldval& result)
{
    int mode = isRemoteForm() ? WRremoteTokenMode : 0;
    return textProperty(
        code, value, result, true, mode,
        [&](str255& text) { WRFMTdetokenizeText(*this, fieldColumnBytes(WRfldClassName), text, mode); },
        [&](const unsigned char* text, int32_t length) {
            std::string tokens;
            if (!WRFMTtokenizeText(*this, text, length, tokens, mode))
                return false;
            setFieldColumnBytes(WRfldClassName, tokens);
            return true;
        });
}

bool wrfmt::fieldPictureFormatAttribute(int, int code, fldval* value, fldval& result)
{
    if (fieldKind() != WRkindPicture)
        return false;
    return plainProperty(
        code, value, result,
        [&] {
            std::string text = fieldColumnBytes(WRfldPictureFormat);
            str255 out;
            out.set(text.data(), int(text.size()), STRtagInternal);
            result.setChar(out, 0);
        },
        [&](fldval& v) {
            str255 text = textOfValue(v);
            int length = std::min(text.length(), int(WRmaxPictureFormat));
            setFieldColumnBytes(WRfldPictureFormat, std::string(reinterpret_cast<const char*>(text.chars()), size_t(length)));
        });
}

bool wrfmt::fieldDesignNumberAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    return plainProperty(
        code, value, result, [&] { result.setLong(fieldLong(WRfldDesignNumber)); },
        [&](fldval& v) { setFieldLong(WRfldDesignNumber, v.getLongConv(ok)); });
}

// The parts of the field's packed style reference: 4 bits, 4 bits and 24 bits.
bool wrfmt::fieldStylePartAttribute(int property, int code, fldval* value, fldval& result)
{
    bool ok = true;
    int shift = property == WRpropDragMode ? 28 : property == WRpropStyleCode ? 24 : 0;
    uint32_t mask = property == WRpropDesignNumber1 ? uint32_t(lowBits24) : 0xfu;
    uint32_t packed = uint32_t(getFieldAppearance(14));
    int32_t part = int32_t((packed >> shift) & mask);
    return plainProperty(
        code, value, result,
        [&] {
            if (property == WRpropDragMode)
                result.setConstOrLong(dragFirstConst, dragLastConst, part);
            else
                result.setLong(part);
        },
        [&](fldval& v) {
            uint32_t given = uint32_t(v.getLongConv(ok)) & mask;
            setFieldAppearance(14, int32_t((packed & ~(mask << shift)) | (given << shift)));
        });
}

bool wrfmt::fieldSectionMeasureAttribute(int, int code, fldval* value, fldval& result)
{
    if (fieldKind() != WRkindDivider)
        return false;
    if (code == 0)
        result.setNum(WRFMTmeasureToNumber(3, fieldLong(WRfldSectionMeasure)), 3);
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        int32_t v = 0;
        if (!WRFMTnumberToMeasure(3, value->getNum(), v, false))
            return false;
        setFieldLong(WRfldSectionMeasure, v);
        result.setLong(1);
    } else
        return false;
    return true;
}

bool wrfmt::fieldPictureAttribute(int, int code, fldval* value, fldval& result)
{
    const bool picture = currentFieldIsPicture();
    if (code == 0) {
        std::string bytes = picture ? fieldColumnBytes(WRfldText) : std::string();
        result.setData(fftPicture, bytes.data(), int32_t(bytes.size()), 0);
    } else if (code == 10) {
        result.setLong(1);
    } else if (code == 9 && value && picture && value->type() == fftPicture) {
        unsigned char* data = nullptr;
        int32_t length = 0;
        value->getRaw(data, length);
        setFieldColumnBytes(WRfldText, data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length))
                                                          : std::string());
        result.setLong(1);
    } else
        return false;
    return true;
}

// The field's ident, kind and whether it is a background object: read-only.
bool wrfmt::fieldIdentityAttribute(int property, int code, fldval*, fldval& result)
{
    if (property == WRpropIdent) {
        if (code == 0)
            result.setLong(currentFieldIdent());
        else if (code == 11)
            result.setLong(1);
        else
            return false;
        return true;
    }
    if (property == WRpropIsBackground) {
        if (code != 0)
            return false;
        result.setLong(!report_ && current_ > WRsecondBase);
        return true;
    }
    const int kind = fieldKind();
    if (code == 0)
        result.setConstOrLong(kindFirstConst, kindLastConst, kind == WRkindSecondComponent ? WRkindComponent : kind);
    else if (code == 10)
        result.setLong(0);
    else
        return false;
    return true;
}

bool wrfmt::fieldDropLinesAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    return plainProperty(
        code, value, result, [&] { result.setLong(getFieldLines()); },
        [&](fldval& v) { setFieldLines(v.getLongConv(ok)); });
}

bool wrfmt::fieldNameProperty(int, int code, fldval* value, fldval& result)
{
    return fieldNameAttribute(code, value, result);
}

bool wrfmt::fieldOrderProperty(int, int code, fldval* value, fldval& result)
{
    return fieldOrderAttribute(code, value, result);
}

// The properties every field of a class has: its flags first, then one handler per property.
bool wrfmt::fieldCommonAttribute(int property, int code, fldval* value, fldval& result)
{
    if (int answered = fieldFlagAttribute(property, code, value, result); answered >= 0)
        return answered != 0;
    using handler = bool (wrfmt::*)(int, int, fldval*, fldval&);
    static const struct {
        int property;
        handler answer;
    } handlers[] = {
        {WRpropName, &wrfmt::fieldNameProperty},
        {WRpropDataName, &wrfmt::fieldDataNameAttribute},
        {WRpropMenuText, &wrfmt::fieldTextAttribute},
        {WRpropCalculation, &wrfmt::fieldTextAttribute},
        {WRpropText, &wrfmt::fieldTextAttribute},
        {WRpropParameters, &wrfmt::fieldTextAttribute},
        {WRpropListName, &wrfmt::fieldListNameAttribute},
        {WRpropTwoLines, &wrfmt::fieldTwoLinesAttribute},
        {WRpropSectionText, &wrfmt::fieldSectionTextAttribute},
        {WRpropFieldClass, &wrfmt::fieldClassAttribute},
        {WRpropPictureFormat, &wrfmt::fieldPictureFormatAttribute},
        {WRpropDesignNumber2, &wrfmt::fieldDesignNumberAttribute},
        {WRpropDragMode, &wrfmt::fieldStylePartAttribute},
        {WRpropStyleCode, &wrfmt::fieldStylePartAttribute},
        {WRpropDesignNumber1, &wrfmt::fieldStylePartAttribute},
        {WRpropSectionMeasure, &wrfmt::fieldSectionMeasureAttribute},
        {WRpropPicture, &wrfmt::fieldPictureAttribute},
        {WRpropIdent, &wrfmt::fieldIdentityAttribute},
        {WRpropOrder, &wrfmt::fieldOrderProperty},
        {WRpropFieldKind, &wrfmt::fieldIdentityAttribute},
        {WRpropIsBackground, &wrfmt::fieldIdentityAttribute},
        {WRpropDropLines, &wrfmt::fieldDropLinesAttribute},
        {WRpropHorzResolution, &wrfmt::fieldResolutionAttribute},
        {WRpropVertResolution, &wrfmt::fieldResolutionAttribute},
        {WRpropTop, &wrfmt::fieldRectAttribute},
        {WRpropLeft, &wrfmt::fieldRectAttribute},
        {WRpropHeight, &wrfmt::fieldRectAttribute},
        {WRpropWidth, &wrfmt::fieldRectAttribute},
    };
    for (const auto& row : handlers)
        if (row.property == property)
            return (this->*row.answer)(property, code, value, result);
    return false;
}
