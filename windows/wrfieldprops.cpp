// Properties of the fields of window, report and remote form classes, as the notation and the
// property inspector read and assign them (codes as in wrprops.cpp: 0 read, 9 assign, 10 whether
// it may be assigned now).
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
#include "windows/services.h"
#include "windows/wrfmt.h"
#include "windows/wrpropsshared.h"
#include "windows/wrtabpane.h"

using namespace wrpropsShared;

// ---- field properties ----

namespace {

// Limits of a flag property: who it serves.
enum flagLimit { anyField, windowOnly, kinds0_64_74, windowKind13, reportKinds0_6_14, windowKinds6_19_72, kind13,
                 // A pictureOnlyAssign flag gets past limitAllows for any field, so it can be read
                 // everywhere; fieldFlagAttribute itself turns away the assignment when the field
                 // is not a picture.
                 windowKinds0_11_15_16_21_26, pictureOnlyAssign };

// Ties a property to one bit of a 32-bit record column. With inverted set the property is 1 while
// the bit is clear, so a column of 0 can still stand for a property that is on.
struct flagProperty {
    int property;
    int column;
    int bit;
    bool inverted;
    flagLimit limit;
};

// The search in fieldFlagAttribute stops at the first row with the property, so a second row for
// the same one would have no effect. Two properties may share a bit: with bit 1 of column 12 set,
// WRpropDisabled reads 1 and WRpropEnabled reads 0. The bits are stored in class records, so
// changing a column or bit number here changes what existing records mean.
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
    {WRpropAcceptsDrops, 13, 14, false, anyField},  {WRpropReportOption15, 13, 15, false, reportKinds0_6_14}, {WRpropKeyEvents, 13, 16, false, windowOnly},
    {WRpropMouseEvents, 13, 17, false, windowOnly}, {WRpropRightMouseEvents, 13, 18, false, windowOnly}, {WRpropStatusEvents, 13, 19, false, windowOnly},
    {WRpropNoPixmap, 13, 20, true, windowKinds6_19_72}, {WRpropKeepAspect, 13, 21, false, anyField}, {WRpropTiled, 13, 22, false, pictureOnlyAssign},
    {WRpropNotOption23, 13, 23, true, anyField},  {WRpropReportOption25, 13, 25, false, anyField}, {WRpropKeepClass, 13, 26, false, kind13},
    {WRpropReportOption27, 13, 27, false, anyField}, {WRpropKeepSize, 13, 28, false, kind13},   {WRpropNoTabStop, 13, 29, false, windowOnly},
    {WRpropEntryOption31, 13, 31, false, windowKinds0_11_15_16_21_26},
};

// Tells whether a flag property exists at all for this kind of field in this kind of class. A
// refusal applies to reading as well as to assigning.
bool limitAllows(flagLimit limit, bool report, int kind)
{
    // The default case covers anyField and pictureOnlyAssign. A new limit added to the enum
    // without a case here would let every field through.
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

// Entry point for one property of one field. It offers the request to a chain of handlers and
// stops at the first that returns true. A false from one handler, whether it does not know the
// property or refuses the request, passes the request on to the next.
bool wrfmt::fieldAttribute(int field, int property, int code, int third, fldval* value, fldval& result)
{
    // The handlers below work on the current field and take no field number, so the field is
    // selected first. The selection is not put back afterwards: callers find this field current on
    // return, or the new number after an order change.
    WRFMTsetCurrentField(*this, field);
    if (current_ == 0 || (third != 0 && third != 11))
        return false;
    // Tab panes and the list service come before the common table, so a property they answer never
    // reaches the handlers in this file.
    if (WRTPANErecordAttribute(*this, property, code, value, result))
        return true;
    // The service table entry may be null, in which case this step is skipped.
    if (WINserviceTable().listRecordAttribute && WINserviceTable().listRecordAttribute(*this, property, code, value, result))
        return true;
    // The common properties come first, then appearance, then those of the field's kind. The ||
    // chain runs the later ones just when the earlier ones gave false, so a property handled twice
    // is answered by the earlier handler.
    return WRFMTfieldCommonAttribute(*this, property, code, value, result) ||
           WRFMTfieldAppearanceAttribute(*this, property, code, value, result) || WRFMTfieldKindAttribute(*this, property, code, value, result);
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
        // 0 rather than -1: the property is a flag, but not one this field has.
        // WRFMTfieldCommonAttribute then returns false without searching its handler table.
        if (!limitAllows(f.limit, report_, kind))
            return 0;
        // Held unsigned so that bit 31, which two rows of the table and the component rule below
        // use, can be shifted and masked without sign trouble.
        uint32_t word = uint32_t(fieldLong(f.column));
        // A page header's first-page bit keeps it off page 1, so its property (print on the first
        // page) is the bit's inverse; a page footer's bit puts it on page 1.
        const bool inverted = f.inverted || (property == WRpropFixed && kind == WRkindDivider &&
                                             fieldLong(WRfldSection) == WRsectionPageHeader);
        // A component whose bit 31 is clear has had neither activation property assigned, so both
        // read as 1 whatever bits 9 and 10 hold. Bit 31 marks that the two bits now count.
        bool componentDefault = (property == WRpropActiveOnEntry || property == WRpropActiveWhenIdle) && kind == WRkindComponent && !bit(word, 31);
        if (code == 0) {
            result.setLong(componentDefault ? 1 : bit(word, f.bit) != inverted);
            return 1;
        }
        // Whether assignment is possible now, for the flags with a condition of their own: no
        // scaling needs both resolutions at 0, tiling needs a picture, and the fixed flag needs a
        // page header or page footer section.
        if (code == 10) {
            bool can = true;
            if (property == WRpropNoScale)
                can = fieldLong(WRfldResolution) == 0;
            else if (property == WRpropTiled)
                can = picture;
            else if (property == WRpropFixed)
                can = kind == WRkindDivider && (fieldLong(WRfldSection) == WRsectionPageHeader ||
                                               fieldLong(WRfldSection) == WRsectionPageFooter);
            result.setLong(can);
            return 1;
        }
        // Codes other than 0, 9 and 10 end here, as does an assignment without a value.
        if (code != 9 || !value || (f.limit == pictureOnlyAssign && !picture))
            return 0;
        // Any nonzero value counts as on, then inversion turns it into the state of the bit.
        // Assigning 1 to WRpropVisible, which is inverted, gives false here and clears bit 0.
        bool on = (value->getLongConv(ok) != 0) != inverted;
        uint32_t now = on ? word | (1u << f.bit) : word & ~(1u << f.bit);
        // The first assignment to either activation property of a component sets bit 31, which
        // ends the default of 1 for both. The other property's bit is set along with it so that it
        // goes on reading 1. Assigning 0 to WRpropActiveOnEntry with a word of 0 clears bit 9 and
        // sets bits 10 and 31, giving 0x80000400.
        if ((property == WRpropActiveOnEntry || property == WRpropActiveWhenIdle) && kind == WRkindComponent && !bit(now, 31))
            now |= (1u << 31) | (1u << (property == WRpropActiveOnEntry ? 10 : 9));
        // An assignment that changes no bit skips the write and its side effects, yet is still
        // answered with 1 below.
        if (now != word) {
            crb* r = WRFMTfieldRecordAt(*this, true);
            // Taken before the write, since some flags decide the data class of the field's text;
            // the comparison after the write needs the old class.
            int classBefore = WRFMTfieldDataClass(*this);
            if (property == WRpropAcceptsDrops && !on)
                r->setLong(WRfldFlags, int32_t(uint32_t(r->getLong(WRfldFlags)) & ~(1u << 30)));
            // A change in either direction clears the bits of WRpropAutoWidth, WRpropStyledText
            // and WRpropAcceptsDrops, which lie in the same column. They are taken out of now,
            // because the write below replaces the whole column.
            if (property == WRpropBlend)
                now &= ~((1u << 10) | (1u << 13) | (1u << 14));
            // The offset has no use once the flag is off, so it is reset and an old distance does
            // not come back when the flag is set again.
            if (property == WRpropAtOffset && !on)
                r->setLong(WRfldOffset, 0);
            // Must stay ahead of the class comparison, which reads the field as it now stands. If
            // the class changed, the stored text belongs to the old class and is replaced by empty
            // text.
            r->setLong(f.column, int32_t(now));
            if (WRFMTfieldDataClass(*this) != classBefore)
                WRFMTsetFieldTextData(*this, std::string());
        }
        result.setLong(1);
        return 1;
    }
    // No row has this property. The caller takes a negative answer as leave to try its other
    // handlers.
    return -1;
}

// The field's name.
bool wrfmt::fieldNameAttribute(int code, fldval* value, fldval& result)
{
    int kind = fieldKind();
    bool second = kind >= WRkindFirstSecond && kind <= WRkindLastSecond;
    // A field without a name is given its ident in decimal as a name, so a field with ident 7
    // reads "7". Nothing is stored by this.
    if (code == 0) {
        str255 name;
        WRFMTcurrentFieldName(*this, name);
        if (name.isEmpty()) {
            std::string ident = std::to_string(WRFMTcurrentFieldIdent(*this));
            name.set(ident.data(), int(ident.size()), STRtagInternal);
        }
        result.setChar(name, 0);
    } else if (code == 9 && value) {
        str255 name;
        value->getChar(name);
        setLineText(current_, name);
        result.setLong(1);
    } else if (code == 10) {
        // Kinds in the second range answer that their name cannot be assigned.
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
    // Order has a meaning for fields of the first list of a window class. Report fields and
    // second-list fields read 0, answer 0 to code 10 and refuse assignment.
    bool first = !report_ && current_ < WRsecondBase;
    if (code == 0)
        result.setLong(first ? current_ : 0);
    else if (code == 10)
        result.setLong(first);
    else if (code == 9 && value && first) {
        // Field numbers run from 1 to the count, both included; anything outside is refused before
        // the list is touched.
        int32_t n = value->getLongConv(ok);
        if (n < 1 || n > firstListCount())
            return false;
        // The field trades places with the one at n, and current_ must follow it, or later calls
        // would work on the field that came the other way. Assigning 5 to field 2 leaves current_
        // at 5.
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
    // One column holds both resolutions, the horizontal in the upper 16 bits and the vertical in
    // the lower 16. 300 across and 150 down are stored as 300 * 65536 + 150 = 19660950.
    uint32_t both = uint32_t(fieldLong(WRfldResolution));
    int shift = property == WRpropHorzResolution ? 16 : 0;
    if (code == 0)
        result.setLong(int32_t((both >> shift) & 0xffffu));
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        // 0 is kept as it is and means that no resolution is set; any other value, negative ones
        // included, is brought into the allowed range instead of being refused.
        int32_t v = value->getLongConv(ok);
        if (v != 0)
            v = std::clamp(v, minResolution, maxResolution);
        // Clears just the half being assigned, so the other resolution survives.
        both = (both & ~(0xffffu << shift)) | ((uint32_t(v) & 0xffffu) << shift);
        crb* r = WRFMTfieldRecordAt(*this, true);
        r->setLong(WRfldResolution, int32_t(both));
        // A resolution in either half also turns on bit 12 of the flags. Setting both back to 0
        // does not turn that bit off.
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
    // Report fields get no answer here for any code, so the request goes on to the later handlers
    // of fieldAttribute.
    if (report_)
        return false;
    // Indexed by the distance from WRpropTop, so the four property numbers must stay consecutive
    // and in this order. The handler table sends no other property here.
    static const int columns[4] = {WRfldTop, WRfldLeft, WRfldHeight, WRfldWidth};
    int column = columns[property - WRpropTop];
    // A two-point field stores its height and width one less than they are shown: a stored width
    // of 9 reads 10, and assigning 10 stores 9.
    bool twoPoint = kind == WRkindTwoPoint && property >= WRpropHeight;
    // The column is cut to its low 16 bits with sign, so a negative position reads as negative.
    if (code == 0)
        result.setLong(int16_t(fieldLong(column)) + (twoPoint ? 1 : 0));
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        int32_t v = value->getLongConv(ok) - (twoPoint ? 1 : 0);
        // Positions may be negative, and so may the width of a two-point field, which can run to
        // the left; other sizes start at 0. The test is made on the stored value, so for a
        // two-point field a width of 0 is kept as -1 while a height of 0 becomes -1 and is
        // refused.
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

// The property number is unnamed because this handler serves a single one. setFieldDataName
// reports success as 0, which the lambda turns into true.
bool wrfmt::fieldDataNameAttribute(int, int code, fldval* value, fldval& result)
{
    return textProperty(
        code, value, result, true, 1, [&](str255& name) { getFieldDataName(name); },
        [&](const unsigned char* name, int32_t length) { return setFieldDataName(name, length) == 0; });
}

// The field's text column as its text, calculation, parameters or (of a popup menu) menu text.
bool wrfmt::fieldTextAttribute(int property, int code, fldval* value, fldval& result)
{
    // Four properties share this handler and the same text column; the menu text is the one that
    // is tied to a kind of field.
    if (property == WRpropMenuText && fieldKind() != WRkindPopupMenu)
        return false;
    // A picture field's text is its picture: read empty, never assigned as text.
    const bool picture = currentFieldIsPicture();
    return textProperty(
        code, value, result, !picture, picture ? 16 : WRFMTfieldDataClass(*this), [&](str255& text) { getFieldText(text); },
        [&](const unsigned char* text, int32_t length) { return WRFMTsetFieldText(*this, text, length); });
}

bool wrfmt::fieldListNameAttribute(int, int code, fldval* value, fldval& result)
{
    // A combo box names its list in its kind record (column 3), as a data name.
    if (fieldKind() != WRkindCombo)
        return false;
    // True is passed just for an assignment, as in the getFieldVal calls below. The record may be
    // null: a read then hands getValueName a null value, and an assignment fails.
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
    // The height is compared as a signed 16-bit number, so a column holding 0xFFFF also counts as
    // -1. Fields other than entry fields read 0.
    result.setLong(fieldKind() == WRkindEntry && int16_t(fieldLong(WRfldHeight)) != -1);
    return true;
}

bool wrfmt::fieldSectionTextAttribute(int, int code, fldval* value, fldval& result)
{
    // The text of a section that shows one; other fields read empty and take none.
    if (fieldKind() == WRkindDivider) {
        // A section's text lives in the ordinary text column, so the work is handed to
        // fieldTextAttribute. WRpropCalculation is passed because that handler ties the menu text
        // to popup menus.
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
    // Both directions use the same mode, since the class name is stored as tokens and has to be
    // read back in the mode it was written in.
    int mode = isRemoteForm() ? WRremoteTokenMode : 0;
    return textProperty(
        code, value, result, true, mode,
        [&](str255& text) { WRFMTdetokenizeText(*this, fieldColumnBytes(WRfldClassName), text, mode); },
        [&](const unsigned char* text, int32_t length) {
            // The tokens are built aside and stored after success, so a text that cannot be
            // tokenized leaves the old class name in place.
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
            // A longer format is cut to WRmaxPictureFormat characters without an error.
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
    // From the top down: 4 bits of drag mode, 4 bits of style code, 24 bits of design number. A
    // packed value of 0x21000005 holds 2, 1 and 5.
    int shift = property == WRpropDragMode ? 28 : property == WRpropStyleCode ? 24 : 0;
    uint32_t mask = property == WRpropDesignNumber1 ? uint32_t(lowBits24) : 0xfu;
    uint32_t packed = uint32_t(WRFMTgetFieldAppearance(*this, 14));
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
            // The value is masked, not checked: assigning 17 to a 4-bit part stores 1. The other
            // two parts are kept, so assigning 3 as the style code of 0x21000005 gives 0x23000005.
            uint32_t given = uint32_t(v.getLongConv(ok)) & mask;
            WRFMTsetFieldAppearance(*this, 14, int32_t((packed & ~(mask << shift)) | (given << shift)));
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
        // The number is converted into a local first, so one that cannot be converted is refused
        // with the column unchanged. The leading 3 must match the one used for reading, or the
        // value would not come back the same.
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
        // A field that shows no picture still answers a read, with an empty picture value.
        std::string bytes = picture ? fieldColumnBytes(WRfldText) : std::string();
        result.setData(fftPicture, bytes.data(), int32_t(bytes.size()), 0);
    } else if (code == 10) {
        result.setLong(1);
    } else if (code == 9 && value && picture && value->type() == fftPicture) {
        // A null pointer or a length of 0 stores an empty column, which removes the picture; the
        // test also keeps std::string from being built from null.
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
    // The ident answers codes 0 and 11, while the kind further down answers codes 0 and 10.
    if (property == WRpropIdent) {
        if (code == 0)
            result.setLong(WRFMTcurrentFieldIdent(*this));
        else if (code == 11)
            result.setLong(1);
        else
            return false;
        return true;
    }
    if (property == WRpropIsBackground) {
        if (code != 0)
            return false;
        // Background objects are the second list of a window class, numbered from WRsecondBase +
        // 1.
        result.setLong(!report_ && current_ > WRsecondBase);
        return true;
    }
    // A component in the second list is reported with the same kind as one in the first, so a
    // reader tells them apart by WRpropIsBackground.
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

// Gives fieldNameAttribute the signature that the handler table needs; the property number is
// dropped.
bool wrfmt::fieldNameProperty(int, int code, fldval* value, fldval& result)
{
    return fieldNameAttribute(code, value, result);
}

bool wrfmt::fieldOrderProperty(int, int code, fldval* value, fldval& result)
{
    return fieldOrderAttribute(code, value, result);
}

// The properties every field of a class has: its flags first, then one handler per property.
bool WRFMTfieldCommonAttribute(wrfmt& f, int property, int code, fldval* value, fldval& result)
{
    // 1 and 0 both settle the matter here, 0 as false; just -1 lets the search go on to the table.
    if (int answered = f.fieldFlagAttribute(property, code, value, result); answered >= 0)
        return answered != 0;
    using handler = bool (wrfmt::*)(int, int, fldval*, fldval&);
    // Handlers that stand in several rows tell their properties apart by the number passed to
    // them. A property must not also be in flagProperties, as the flags are asked first and its
    // row here would never be reached.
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
            return (f.*row.answer)(property, code, value, result);
    // False lets fieldAttribute try the appearance properties and then those of the field's kind.
    return false;
}
