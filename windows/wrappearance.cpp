// The appearance of the fields of window, report and remote form classes as properties: colours,
// font, size and style, justification, border, floating edges, report-section settings and the
// columns several kinds share (codes as in wrprops.cpp: 0 read, 9 assign, 10 whether it may be
// assigned now). A property, code or kind not served answers false, so the next handler is asked.
#include <algorithm>
#include <cctype>
#include <string>

#include "core/strings.h"
#include "fields/styletable.h"
#include "library/systables.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "windows/winfields.h"
#include "windows/wrfmt.h"
#include "windows/wrpropsshared.h"

using namespace wrpropsShared;

namespace {

// Appearance types of the packed columns (wrstored.cpp).
enum : int {
    // These numbers go straight to WRFMTgetFieldAppearance and WRFMTsetFieldAppearance, which find
    // the packed column behind each, so they must stay in step with wrstored.cpp. 11 has no name
    // here.
    typeBack = 1, typeFore = 2, typePattern = 3, typeBorder = 4, typeFontIndex = 5, typeFontSize = 6,
    typeFontExtra = 7, typeTextStyle = 8, typeJustify = 9, typeEdges = 10, typeThird = 12, typeFourth = 13,
};

// Constant groups (their ids; the values are the stored numbers).
constexpr int textStyleFirst = 160, textStyleLast = 163;
// First and last id of a group bound both directions: setConstOrLong turns a stored number into a
// constant of the group, getConstValue turns a constant of the group back. The same pair must
// therefore be used for reading and assigning.
constexpr int justifyFirst = 170, justifyLast = 179;
constexpr int edgesAllLast = 199;
constexpr int checkLookFirst = 730, checkLookLast = 738;
constexpr int variantFirst = 140, variantLast = 159;
constexpr int sectionKindFirst = 200, sectionKindLast = 229, sectionSecondFirst = 230, sectionSecondLast = 239,
              sectionThirdFirst = 240, sectionThirdLast = 249;
constexpr int edgeStyleFirst = 1370, edgeStyleLast = 1378;
constexpr int treeLinesFirst = 1456, treeLinesLast = 1460;
constexpr int treeLookFirst = 820, treeLookLast = 822;

// A section field's kind that shows nothing of its own, and the stored justification that reads as 0.
constexpr int32_t silentSection = 26, resetJustify = 3;
// Kept as a signed number because the colour columns are read with fieldLong; written as an
// unsigned literal, it would not compare as the same type.
constexpr int32_t defaultColour = int32_t(0x80000031u);

// A position section's kind: its offset may lie above its marker.
constexpr int32_t positionSectionKind = 26;

// Columns of the field record.
enum : int {
    // For fieldLong and setFieldLong. The record of a field's kind has a numbering of its own,
    // read with kindLong, so the same number there means another column.
    colVariant = 10, colFieldRef = 33, colDisplayFormat = 36, colMask = 37, colFormatKind = 38, colIndent = 39,
    colSecondSection = 23, colThirdSection = 24, colSpaceNeeded = 25, colSectionOffset = 26, colSpacing = 30, colShared43 = 43, colUserValue = 51,
    colContextMenu = WRfldContextMenu, colExtra53 = 53, colEdgeStyle = 59,
};

// The code that asks which font-table entry a field uses, by name.
constexpr int nameInUseCode = 690;
// Bit positions, not masks: indentBit is in WRfldFlags, lockedBit and reportJustifyBit are in
// WRfldFlags2.
constexpr int indentBit = 20, lockedBit = 6, reportJustifyBit = 27;
// The three maxima are themselves allowed values; shiftBelow is the first value that is no longer
// shifted.
constexpr int32_t maxIndent = 5, maxFontExtra = 72, maxFontSize = 255, shiftBelow = 28;

// Decides which of two meanings the shared column WRfldBorderKind has for a field, see
// fieldLookAttribute.
bool isCheckKind(int kind) { return kind == WRkindCheckBox || kind == WRkindRadio || kind == WRkindPushButton; }

bool isFontTableText(fldval& value) { return value.type() == fftChar; }

// A whole-number column: read as stored, assign any whole number.
template <class Read, class Write>
bool wholeNumber(int code, fldval* value, fldval& result, Read read, Write write)
{
    bool ok = true;
    return plainProperty(
        code, value, result, [&] { result.setLong(read()); }, [&](fldval& v) { write(v.getLongConv(ok)); });
}

// A whole number within limits: outside them the request is not served.
template <class Read, class Write>
bool limitedNumber(int code, fldval* value, fldval& result, int32_t low, int32_t high, Read read, Write write)
{
    bool ok = true;
    if (code == 0)
        result.setLong(read());
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        // Conversion and limits are both checked before write runs, so the write callbacks may
        // shift or complement the number without checking it again. A refusal leaves the column
        // and the result as they were.
        int32_t v = value->getLongConv(ok);
        if (!ok || v < low || v > high)
            return false;
        write(v);
        result.setLong(1);
    } else
        return false;
    return true;
}

// A constant of a group: reads the constant of the stored value, assigns a constant of the group.
template <class Read, class Write>
bool constantNumber(int code, fldval* value, fldval& result, int first, int last, Read read, Write write)
{
    // Serves codes 0, 9 and 10 like limitedNumber, but the limits are the group's: what
    // getConstValue cannot place between first and last is refused before anything is written.
    bool ok = true;
    if (code == 0)
        result.setConstOrLong(first, last, read());
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        int32_t v = value->getConstValue(first, last, ok);
        if (!ok)
            return false;
        write(v);
        result.setLong(1);
    } else
        return false;
    return true;
}

// Works on its own copy, byte by byte. The cast matters: toupper is undefined for a negative char,
// which bytes above 127 are where char is signed.
std::string upperText(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A column of a record that holds a value of any type (with listOnly: a list): code 0 reads a
// copy, 9 stores a copy of the value given.
bool anyValueColumn(crb* record, int column, bool listOnly, int code, fldval* value, fldval& result)
{
    // Only an assignment passes true here, so reading or asking does not request the value for
    // writing. Without a record, stored is null.
    fldval* stored = record ? record->getFieldVal(column, code == 9) : nullptr;
    if (code == 0) {
        // With nothing stored, the result stays as the caller handed it in and the answer is still
        // true. An assignment with nothing to store into ends in the false branch below instead.
        if (stored)
            result.assign(*stored), result.makeOwnCopy();
    } else if (code == 10) {
        result.setLong(1);
    } else if (code == 9 && value && stored && (!listOnly || value->type() == fftList)) {
        stored->assign(*value);
        // Must follow assign: it is the stored value that has to own its data, so that a later
        // change of the caller's value cannot reach the record.
        stored->makeOwnCopy();
        result.setLong(1);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// The answer for a property that exists but has no meaning for the field: it reads as 0 and code
// 10 says it cannot be assigned. An assignment, like other codes, gets false.
bool WRFMTfieldNoValue(int code, fldval& result)
{
    if (code != 0 && code != 10)
        return false;
    result.setLong(0);
    return true;
}

// The font table the class's fields use: the report font table in a report class.
LIBfontTable* wrfmt::fieldFontTable()
{
    if (!library())
        return nullptr;
    LIBfontTable& table = LIBtables(*library()).fonts[report_ ? 1 : 0];
    // Loaded on first use. The flag is tested on each call, so a table whose load did not set it
    // is tried again next time; entries still need their own defined check, as entryName does.
    if (!table.loaded)
        LIBloadFontTable(*library(), report_);
    return &table;
}

// Both parts are needed: the number 26 means this only in the section column of a divider. The
// same number is positionSectionKind, so such a field refuses colours and margins yet may have a
// negative offset.
bool wrfmt::silentSectionField()
{
    return fieldKind() == WRkindDivider && fieldLong(WRfldSection) == silentSection;
}

bool wrfmt::fieldColourAttribute(int property, int code, fldval* value, fldval& result)
{
    // One handler for four properties. The last case takes whatever is not named before it, so the
    // handler table must send only these four here.
    const int type = property == WRpropBackColour ? typeBack
                     : property == WRpropForeColour ? typeFore
                     : property == WRpropThirdColour ? typeThird
                                                     : typeFourth;
    return wholeNumber(
        code, value, result, [&] { return WRFMTgetFieldAppearance(*this, type); },
        [&](int32_t v) { WRFMTsetFieldAppearance(*this, type, v); });
}

bool wrfmt::fieldPatternAttribute(int, int code, fldval* value, fldval& result)
{
    // A section field keeps its pattern as the complement.
    const bool section = fieldKind() == WRkindDivider;
    // The limits apply to the number the user sees, and 15 - v keeps it within 0 to 15. The
    // complement undoes itself: assigning 4 to a section field stores 11, and reading gives 15 -
    // 11 = 4.
    return limitedNumber(
        code, value, result, 0, 15,
        [&] { return section ? 15 - WRFMTgetFieldAppearance(*this, typePattern) : WRFMTgetFieldAppearance(*this, typePattern); },
        [&](int32_t v) { WRFMTsetFieldAppearance(*this, typePattern, section ? 15 - v : v); });
}

bool wrfmt::fieldBorderAttribute(int, int code, fldval* value, fldval& result)
{
    // The property counts from 1, the packed column from 0: assigning 1 stores 0, assigning 16
    // stores 15, and reading adds the 1 back.
    return limitedNumber(
        code, value, result, 1, 16, [&] { return WRFMTgetFieldAppearance(*this, typeBorder) + 1; },
        [&](int32_t v) { WRFMTsetFieldAppearance(*this, typeBorder, v - 1); });
}

// The property is the entry's number in the font table, from 1, while the appearance column holds
// it from 0. Each path below converts by one, so a new path has to do the same.
bool wrfmt::fieldFontAttribute(int, int code, fldval* value, fldval& result)
{
    LIBfontTable* table = fieldFontTable();
    // Gives an empty text when there is no table, the number is out of range or the entry is not
    // defined. The name search relies on this to pass over unused entries.
    auto entryName = [&](int entry) {
        if (!table || entry < 1 || entry > LIBfontUsed || !table->entries[size_t(entry)].defined)
            return std::string();
        FONTtableEntry& e = table->entries[size_t(entry)];
        return std::string(e.name.cstring(STRtagInternal), size_t(e.name.length()));
    };
    if (code == 0) {
        result.setLong(WRFMTgetFieldAppearance(*this, typeFontIndex) + 1);
    } else if (code == 10) {
        result.setLong(1);
    } else if (code == nameInUseCode) {
        // The same lookup as for assigning, the other way round: the stored index plus 1 gives the
        // entry whose name is answered, or an empty text.
        setPlainText(result, entryName(WRFMTgetFieldAppearance(*this, typeFontIndex) + 1));
    } else if (code == 9 && value) {
        bool ok = true;
        int entry = 0;
        // A text is tried as a font name first and as a number only when no name matches. So a
        // font named "3" would win over entry 3.
        if (isFontTableText(*value)) {
            const std::string wanted = upperText(plainTextOf(*value));
            // Stops at the first match, so of two entries with the same name, ignoring case, the
            // lower number is taken.
            for (int n = 1; !entry && n <= LIBfontUsed; ++n)
                if (const std::string name = entryName(n); !name.empty() && upperText(name) == wanted)
                    entry = n;
        }
        if (!entry)
            entry = value->getLongConv(ok);
        // When a name matched, ok is still true from its initial value and entry is within range.
        // A number has to be from 1 to LIBfontUsed; its entry need not be defined.
        if (!ok || entry < 1 || entry > LIBfontUsed)
            return false;
        WRFMTsetFieldAppearance(*this, typeFontIndex, entry - 1);
        result.setLong(1);
    } else {
        return false;
    }
    return true;
}

bool wrfmt::fieldFontSizeAttribute(int property, int code, fldval* value, fldval& result)
{
    // Both properties share the handler and differ in the packed column and the upper limit: 255
    // for the size, 72 for the extra.
    const int type = property == WRpropFontSize ? typeFontSize : typeFontExtra;
    return limitedNumber(
        code, value, result, 0, type == typeFontSize ? maxFontSize : maxFontExtra,
        [&] { return WRFMTgetFieldAppearance(*this, type); }, [&](int32_t v) { WRFMTsetFieldAppearance(*this, type, v); });
}

bool wrfmt::fieldTextStyleAttribute(int, int code, fldval* value, fldval& result)
{
    // Reading and asking go to limitedNumber. Its write callback is empty because a real
    // assignment never gets here; code 9 without a value does, and limitedNumber refuses it.
    if (code != 9 || !value)
        return limitedNumber(
            code, value, result, 0, 31, [&] { return WRFMTgetFieldAppearance(*this, typeTextStyle); }, [](int32_t) {});
    bool ok = true;
    int32_t v = 0;
    // A text or a constant names a style; a number is the style bits.
    if (result.type() == fftChar || value->type() == fftConstant || value->type() == fftChar)
        v = value->getConstValue(textStyleFirst, textStyleLast, ok);
    else
        v = value->getLongConv(ok);
    // The check covers both ways of giving the style. 31 is five bits, so a number may combine
    // styles, for example 1 + 4 = 5, while a constant names one stored number.
    if (!ok || v < 0 || v > 31)
        return false;
    WRFMTsetFieldAppearance(*this, typeTextStyle, v);
    result.setLong(1);
    return true;
}

bool wrfmt::fieldJustifyAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    if (code == 0) {
        // Reading can change the field: a stored 3 is replaced by 0 before it is answered, so
        // later readers of the column see 0 as well.
        if (WRFMTgetFieldAppearance(*this, typeJustify) == resetJustify)
            WRFMTsetFieldAppearance(*this, typeJustify, 0);
        result.setConstOrLong(justifyFirst, justifyLast, WRFMTgetFieldAppearance(*this, typeJustify));
    } else if (code == 10) {
        result.setLong(1);
    } else if (code == 9 && value) {
        int32_t v = value->getConstValue(justifyFirst, justifyLast, ok);
        if (!ok)
            return false;
        // 3 is never stored from here. A window field just gets 0; a report field gets 0 and bit
        // 27 of WRfldFlags2, which is then the only trace that 3 was asked for.
        if (v == resetJustify) {
            v = 0;
            if (report_)
                WRFMTsetFieldFlagBit(*this, WRfldFlags2, reportJustifyBit, true);
        }
        WRFMTsetFieldAppearance(*this, typeJustify, v);
        result.setLong(1);
    } else {
        return false;
    }
    return true;
}

bool wrfmt::fieldEdgesAttribute(int, int code, fldval* value, fldval& result)
{
    // The field's kind decides where the group ends, for reading and assigning alike. A constant
    // past that end is refused by constantNumber.
    const int last = isSecondListKind() ? edgesLastConst : edgesAllLast;
    return constantNumber(
        code, value, result, edgesFirstConst, last, [&] { return WRFMTgetFieldAppearance(*this, typeEdges); },
        [&](int32_t v) { WRFMTsetFieldAppearance(*this, typeEdges, v); });
}

// Column 42: the check look of check boxes, radios and buttons (2 and 3 read as 1), else the
// alignment of the field's contents.
bool wrfmt::fieldLookAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    // The field's kind, not the property, chooses the meaning. WRpropAlign and WRpropCheckLook
    // both lead here, so either name gives the check look on a check box and the alignment on
    // other kinds.
    const bool check = isCheckKind(fieldKind());
    if (code == 0) {
        // The change of 2 and 3 to 1 is made on the local copy; unlike the justification, reading
        // leaves the stored column alone.
        int32_t v = fieldLong(WRfldBorderKind);
        if (check) {
            if (v == 2 || v == 3)
                v = 1;
            result.setConstOrLong(checkLookFirst, checkLookLast, v);
        } else {
            result.setConstOrLong(alignFirstConst, alignLastConst, v);
        }
    } else if (code == 10) {
        result.setLong(1);
    } else if (code == 9 && value) {
        // For the alignment a second group of constants is accepted as well. Reading answers from
        // the first group, so a constant of the second one may come back as its counterpart there.
        int32_t v = check ? value->getConstValue(checkLookFirst, checkLookLast, ok)
                          : value->getConstValue2(alignFirstConst, alignLastConst, alignOldFirstConst,
                                                  alignOldLastConst, ok);
        if (!ok)
            return false;
        // Keeps stored values in line with what reading answers: assigning the constant for 2 or 3
        // stores 1.
        if (check && (v == 2 || v == 3))
            v = 1;
        setFieldLong(WRfldBorderKind, v);
        result.setLong(1);
    } else {
        return false;
    }
    return true;
}

bool wrfmt::fieldConstantColumnAttribute(int property, int code, fldval* value, fldval& result)
{
    // Two properties over the same steps, differing in column and constant group. Anything other
    // than WRpropVariant is taken as the edge style in all three choices, which must agree.
    const int column = property == WRpropVariant ? colVariant : colEdgeStyle;
    const int first = property == WRpropVariant ? variantFirst : edgeStyleFirst;
    const int last = property == WRpropVariant ? variantLast : edgeStyleLast;
    return constantNumber(
        code, value, result, first, last, [&] { return fieldLong(column); },
        [&](int32_t v) { setFieldLong(column, v); });
}

bool wrfmt::fieldWholeColumnAttribute(int property, int code, fldval* value, fldval& result)
{
    const int kind = fieldKind();
    // WRpropSpacing has no branch below: it is the case left over, served for each kind of field
    // from this default column.
    int column = colSpacing;
    bool inKind = false;  // a column of the kind record, else of the field record
    if (property == WRpropShared250) {
        if (kind == WRkindTabPane)
            return false;  // the tab pane answers it itself
        // The property is column 1 of the kind record for a check list and column 43 of the field
        // record for other kinds; inKind and column must be set together.
        inKind = kind == WRkindCheckList;
        column = inKind ? 1 : colShared43;
    } else if (property == WRpropGridColumn8) {
        if (kind != WRkindStringGrid && kind != WRkindDataGrid)
            return false;
        inKind = true;
        column = 8;
    }
    // The callbacks test inKind when they run, so reading and assigning reach the same record.
    return wholeNumber(
        code, value, result, [&] { return inKind ? kindLong(column) : fieldLong(column); },
        [&](int32_t v) { inKind ? setKindLong(column, v) : setFieldLong(column, v); });
}

bool wrfmt::fieldIndentAttribute(int, int code, fldval* value, fldval& result)
{
    // What a report field totals; a window or remote form field has no such property.
    if (!isReport())
        return false;
    bool ok = true;
    if (code == 0)
        result.setLong(fieldLong(colIndent));
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        int32_t v = value->getLongConv(ok);
        // Out of range, the request counts as served with the result 0, so no other handler is
        // asked and nothing is stored. This differs from limitedNumber, which would answer false.
        if (!ok || v < 0 || v > maxIndent) {
            result.setLong(0);
            return true;
        }
        setFieldLong(colIndent, v);
        // The flag says whether the column is in use and has to change with it: 2 stores 2 and
        // sets bit 20, 0 stores 0 and clears it, 6 is refused above and touches neither.
        WRFMTsetFieldFlagBit(*this, WRfldFlags, indentBit, v != 0);
        result.setLong(1);
    } else
        return false;
    return true;
}

// A section's space needed and its offset, in the user's unit; stored in thousandths of an inch.
// Only a position section's offset may be negative.
bool wrfmt::sectionMeasureAttribute(int property, int code, fldval* value, fldval& result)
{
    // WRpropSection1 is the space needed; the other property sent here is the offset. The flag
    // also decides below whether a negative number can be allowed at all.
    const bool space = property == WRpropSection1;
    const int column = space ? colSpaceNeeded : colSectionOffset;
    if (code == 0) {
        result.setNum(WRFMTmeasureToNumber(3, fieldLong(column)), 3);
    } else if (code == 10) {
        result.setLong(1);
    } else if (code == 9 && value) {
        int32_t v = 0;
        // The number is converted into v first, and the column is written only when that succeeds.
        // For the space needed the last argument is false whatever the section's kind.
        if (!WRFMTnumberToMeasure(3, value->getNum(), v, !space && fieldLong(WRfldSection) == positionSectionKind))
            return false;
        setFieldLong(column, v);
        result.setLong(1);
    } else {
        return false;
    }
    return true;
}

bool wrfmt::fieldSectionAttribute(int property, int code, fldval* value, fldval& result)
{
    if (fieldKind() != WRkindDivider)
        return false;
    // Taken before anything is written, because the assignment of the section kind below has to
    // know the kind the field had before.
    const bool silent = silentSectionField();
    if (property == WRpropTopMargin || property == WRpropLeftMargin || property == WRpropBottomMargin ||
        property == WRpropRightMargin) {
        // The column follows from the distance to WRpropTopMargin, which itself gives 1. The right
        // margin does not fit that and is fixed at 4, so renumbering the margin properties would
        // move the columns.
        const int column = property == WRpropRightMargin ? 4 : property - WRpropTopMargin + 1;
        // The record is requested for writing only when an assignment can go ahead; a read of a
        // field without one gives 0 and creates nothing.
        crb* kindRecord = subFieldRecord(WRfldFrame, code == 9 && !silent);
        if (code == 0) {
            result.setNum(silent ? 0.0 : WRFMTmeasureToNumber(3, kindRecord ? kindRecord->getLong(column) : 0), 3);
        } else if (code == 10) {
            result.setLong(!silent);
        } else if (code == 9 && value && !silent) {
            int32_t v = 0;
            // Both the conversion and the record must have succeeded before the margin is written,
            // since the record may be missing.
            if (!WRFMTnumberToMeasure(3, value->getNum(), v, false) || !kindRecord)
                return false;
            kindRecord->setLong(column, v);
            result.setLong(1);
        } else {
            return false;
        }
        return true;
    }
    // Measures are numbers in the user's unit, so they leave here. What remains are three
    // properties holding constants, told apart by column and group below.
    if (property == WRpropSection1 || property == WRpropSection2)
        return sectionMeasureAttribute(property, code, value, result);
    const int column = property == WRpropSectionKind ? int(WRfldSection)
                       : property == WRpropSectionSecond ? colSecondSection
                                                         : colThirdSection;
    const int first = property == WRpropSectionKind ? sectionKindFirst
                      : property == WRpropSectionSecond ? sectionSecondFirst
                                                        : sectionThirdFirst;
    const int last = property == WRpropSectionKind ? sectionKindLast
                     : property == WRpropSectionSecond ? sectionSecondLast
                                                       : sectionThirdLast;
    return constantNumber(
        code, value, result, first, last, [&] { return fieldLong(column); },
        [&](int32_t v) {
            // Leaving the silent kind with both colours at their defaults clears the pattern first.
            if (property == WRpropSectionKind && silent && fieldLong(WRfldBackColour) == defaultColour &&
                fieldLong(WRfldTextColour) == defaultColour)
                WRFMTsetFieldAppearance(*this, typePattern, 0);
            // Comes after the test above, which reads the colours and the former kind. The same
            // write serves the second and third section properties, for which that test is false.
            setFieldLong(column, v);
        });
}

bool wrfmt::fieldValueColumnAttribute(int, int code, fldval* value, fldval& result)
{
    // An assignment takes the field's record through the call with true, the other codes take the
    // current record. Passing false for listOnly lets a value of any type be stored.
    return anyValueColumn(code == 9 ? WRFMTfieldRecordAt(*this, true) : WRFMTcurrentFieldRecord(*this), colUserValue, false, code, value,
                          result);
}

bool wrfmt::fieldTextColumnAttribute(int property, int code, fldval* value, fldval& result)
{
    // The context menu column is the default and is served for all kinds. The two component
    // properties replace it, and only for the two component kinds.
    int column = colContextMenu;
    if (property == WRpropComponentLibrary || property == WRpropComponentName) {
        const int kind = fieldKind();
        if (kind != WRkindComponent && kind != WRkindSecondComponent)
            return false;
        column = property == WRpropComponentLibrary ? WRfldComponentLibrary : WRfldComponentName;
    }
    constexpr size_t componentNameLength = 80;
    return plainProperty(
        code, value, result, [&] { setPlainText(result, fieldColumnBytes(column)); },
        [&](fldval& v) {
            std::string text = plainTextOf(v);
            // Component names are cut to 80 bytes; the context menu text keeps its length. The min
            // is needed because resize alone would pad a shorter text with zero bytes.
            if (column != colContextMenu)
                text.resize(std::min(text.size(), componentNameLength));
            setFieldColumnBytes(column, text);
        });
}

bool wrfmt::fieldShiftedColumnAttribute(int property, int code, fldval* value, fldval& result)
{
    // Three consecutive property numbers map to consecutive columns: WRpropShifted880 to 53, the
    // next to 54, the one after to 55.
    const int column = colExtra53 + (property - WRpropShifted880);
    // Assigning 0 to 27 puts the number in the top byte: 5 is stored as 5 * 16777216 = 83886080.
    // 28 and above, and negative numbers, are stored unchanged. Reading gives the stored number,
    // so 5 comes back as 83886080.
    return wholeNumber(
        code, value, result, [&] { return fieldLong(column); },
        [&](int32_t v) { setFieldLong(column, v >= 0 && v < shiftBelow ? int32_t(uint32_t(v) << 24) : v); });
}

bool wrfmt::fieldStyleNameAttribute(int, int code, fldval* value, fldval& result)
{
    if (!library())
        return false;
    fldstyletable& table = STYLEtable(*library());
    // The table is needed for turning names into numbers and back, so it is loaded at the first
    // request of any code.
    if (!table.loaded)
        STYLEload(*library());
    if (code == 0) {
        std::string name;
        // The field holds the style's number, with 0 for no style, which reads as an empty text.
        // The number is first turned into a row, as the table's texts are found by row.
        if (const int32_t number = fieldLong(WRfldStyleNumber))
            table.getStyleText(table.findStyleByNumber(number), STYLEcolName, name);
        setPlainText(result, name);
    } else if (code == 10) {
        result.setLong(1);
    } else if (code == 9 && value) {
        const std::string name = plainTextOf(*value);
        int32_t number = 0;
        // An empty name takes the style away by storing 0. Another name is cut to STYLEnameLength
        // before the search, and one without a row is refused, leaving the old style in place.
        if (!name.empty()) {
            const int32_t row = table.findStyleByName(name.substr(0, STYLEnameLength));
            if (!row)
                return false;
            // What is stored is the style's number from its row, not the row itself, matching the
            // findStyleByNumber lookup used when reading.
            number = table.getStyleLong(row, STYLEcolNumber);
        }
        setFieldLong(WRfldStyleNumber, number);
        result.setLong(1);
    } else {
        return false;
    }
    return true;
}

// Bit 0 of the kind record's column 2 (a masked field's option).
bool wrfmt::fieldMaskOptionAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    return plainProperty(
        code, value, result, [&] { result.setLong(kindLong(2) & 1); },
        [&](fldval& v) {
            // The whole word is read and written back with one bit changed, so the other bits keep
            // their values: 6 becomes 7 when switched on and 7 becomes 6 when switched off.
            const uint32_t word = uint32_t(kindLong(2));
            setKindLong(2, int32_t(v.getLongConv(ok) ? word | 1u : word & ~1u));
        });
}

bool wrfmt::fieldReferenceColumnAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    if (code == 0)
        result.setLong(fieldLong(colFieldRef));
    else if (code == 10)
        result.setLong(1);
    else if (code == 9 && value) {
        const int32_t k = value->getLongConv(ok);
        if (!ok)
            return false;
        // 0 clears the reference and needs no field to exist; any other number is checked first.
        if (k != 0) {
            // The number or ident must name a field; the current field stays the one asked about.
            const int self = current_;
            // The search moves the current field, so the outcome is kept and the field restored
            // before it is looked at. Otherwise the reference would be written into the field it
            // names, and a refusal would leave the wrong field current.
            const bool found = WRFMTselectFieldByNumberOrIdent(*this, k);
            WRFMTsetCurrentField(*this, self);
            if (!found)
                return false;
        }
        setFieldLong(colFieldRef, k);
        result.setLong(1);
    } else
        return false;
    return true;
}

bool wrfmt::fieldLockedAttribute(int, int code, fldval* value, fldval& result)
{
    bool ok = true;
    // Any number other than 0 locks the field; reading answers the bit itself, 0 or 1.
    return plainProperty(
        code, value, result, [&] { result.setLong(bit(uint32_t(fieldLong(WRfldFlags2)), lockedBit)); },
        [&](fldval& v) { WRFMTsetFieldFlagBit(*this, WRfldFlags2, lockedBit, v.getLongConv(ok) != 0); });
}

// Columns of the kind records of list kinds that the appearance handler serves.
bool wrfmt::fieldKindColumnAttribute(int property, int code, fldval* value, fldval& result)
{
    const int kind = fieldKind();
    // Property and kind must match together for a column to be set. The three settings after it
    // choose how it is served: a group of constants, a list, a boolean, or else a value of any
    // type.
    int column = 0, first = 0, last = 0;
    bool listValue = false, boolean = false;
    if (property == WRpropFixedLines && (kind == WRkindDropList || kind == WRkindCombo))
        column = kind == WRkindDropList ? 1 : 2;
    else if (property == WRpropTreeLines && kind == WRkindTreeList)
        column = 19, first = treeLinesFirst, last = treeLinesLast;
    else if (property == WRpropTreeLook && kind == WRkindTreeList)
        column = 4, first = treeLookFirst, last = treeLookLast;
    else if (property == WRpropTreeList && kind == WRkindTreeList)
        column = 10, listValue = true;
    else if (property == WRpropDataGrid17 && kind == WRkindDataGrid)
        column = 17, boolean = true;
    // 0 stands for no match, so column 0 of a kind record cannot be served through this method.
    if (!column)
        return false;
    if (first)
        return constantNumber(
            code, value, result, first, last, [&] { return kindLong(column); },
            [&](int32_t v) { setKindLong(column, v); });
    // Unlike a plain whole number, the value is reduced before it is stored: 7 is kept as 1.
    if (boolean) {
        bool ok = true;
        return plainProperty(
            code, value, result, [&] { result.setLong(kindLong(column)); },
            [&](fldval& v) { setKindLong(column, v.getLongConv(ok) != 0); });
    }
    // Two properties arrive here: WRpropTreeList, which accepts only a list, and WRpropFixedLines,
    // whose column 1 or 2 takes a value of any type.
    return anyValueColumn(kindRecord(code == 9), column, listValue, code, value, result);
}

bool WRFMTfieldAppearanceAttribute(wrfmt& f, int property, int code, fldval* value, fldval& result)
{
    using handler = bool (wrfmt::*)(int, int, fldval*, fldval&);
    // The table is the only link between a property and its handler. Several handlers treat an
    // unnamed property as their last case, so a row with the wrong handler would read or write
    // another column rather than fail.
    static const struct {
        int property;
        handler answer;
        bool silentInSection;  // a section field of the silent kind answers nothing of it
    } handlers[] = {
        {WRpropBackColour, &wrfmt::fieldColourAttribute, true},
        {WRpropForeColour, &wrfmt::fieldColourAttribute, true},
        {WRpropThirdColour, &wrfmt::fieldColourAttribute, true},
        {WRpropFourthColour, &wrfmt::fieldColourAttribute, true},
        {WRpropPattern, &wrfmt::fieldPatternAttribute, true},
        {WRpropBorder, &wrfmt::fieldBorderAttribute, true},
        {WRpropFont, &wrfmt::fieldFontAttribute, false},
        {WRpropFontSize, &wrfmt::fieldFontSizeAttribute, false},
        {WRpropFontExtra, &wrfmt::fieldFontSizeAttribute, false},
        {WRpropTextStyle, &wrfmt::fieldTextStyleAttribute, false},
        {WRpropJustify, &wrfmt::fieldJustifyAttribute, false},
        {WRpropFloatingEdges, &wrfmt::fieldEdgesAttribute, false},
        {WRpropAlign, &wrfmt::fieldLookAttribute, true},
        {WRpropCheckLook, &wrfmt::fieldLookAttribute, true},
        {WRpropVariant, &wrfmt::fieldConstantColumnAttribute, false},
        {WRpropEdgeStyle, &wrfmt::fieldConstantColumnAttribute, false},
        {WRpropSpacing, &wrfmt::fieldWholeColumnAttribute, false},
        {WRpropShared250, &wrfmt::fieldWholeColumnAttribute, false},
        {WRpropGridColumn8, &wrfmt::fieldWholeColumnAttribute, false},
        {WRpropIndent, &wrfmt::fieldIndentAttribute, false},
        {WRpropTopMargin, &wrfmt::fieldSectionAttribute, true},
        {WRpropLeftMargin, &wrfmt::fieldSectionAttribute, true},
        {WRpropBottomMargin, &wrfmt::fieldSectionAttribute, true},
        {WRpropRightMargin, &wrfmt::fieldSectionAttribute, true},
        {WRpropSectionKind, &wrfmt::fieldSectionAttribute, false},
        {WRpropSectionSecond, &wrfmt::fieldSectionAttribute, false},
        {WRpropSectionThird, &wrfmt::fieldSectionAttribute, false},
        {WRpropSection1, &wrfmt::fieldSectionAttribute, false},
        {WRpropSection2, &wrfmt::fieldSectionAttribute, false},
        {WRpropUserValue, &wrfmt::fieldValueColumnAttribute, false},
        {WRpropContextMenu, &wrfmt::fieldTextColumnAttribute, false},
        {WRpropComponentLibrary, &wrfmt::fieldTextColumnAttribute, false},
        {WRpropComponentName, &wrfmt::fieldTextColumnAttribute, false},
        {WRpropShifted880, &wrfmt::fieldShiftedColumnAttribute, false},
        {WRpropShifted880 + 1, &wrfmt::fieldShiftedColumnAttribute, false},
        {WRpropShifted880 + 2, &wrfmt::fieldShiftedColumnAttribute, false},
        {WRpropStyleName, &wrfmt::fieldStyleNameAttribute, false},
        {WRpropMaskOption, &wrfmt::fieldMaskOptionAttribute, false},
        {WRpropFieldReference, &wrfmt::fieldReferenceColumnAttribute, false},
        {WRpropLocked, &wrfmt::fieldLockedAttribute, false},
        {WRpropFixedLines, &wrfmt::fieldKindColumnAttribute, false},
        {WRpropTreeLines, &wrfmt::fieldKindColumnAttribute, false},
        {WRpropTreeLook, &wrfmt::fieldKindColumnAttribute, false},
        {WRpropTreeList, &wrfmt::fieldKindColumnAttribute, false},
        {WRpropDataGrid17, &wrfmt::fieldKindColumnAttribute, false},
    };
    // This property has no handler: code 10 says it cannot be assigned, and reading or assigning
    // it is passed on with false.
    if (property == WRpropNoValue754)
        return code == 10 && (result.setLong(0), true);
    for (const auto& row : handlers)
        if (row.property == property) {
            // Tested before the handler runs, so the handlers for colour, pattern and border need
            // no check of their own. The section kind is not marked silent, which is what lets a
            // field be changed from kind 26 to another.
            if (row.silentInSection && f.silentSectionField())
                return WRFMTfieldNoValue(code, result);
            // The handler's answer is final here, false included: the search does not go on to
            // later rows, and a refused assignment looks to the caller the same as a property not
            // served.
            return (f.*row.answer)(property, code, value, result);
        }
    return false;
}
