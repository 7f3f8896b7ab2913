// The settings of class fields that only some kinds have, most of them held in the field's kind
// record (column 3 of its field record): icon arrays, headed lists, tree lists, grids, tab strips,
// picture and background fields (codes as in wrprops.cpp: 0 read, 9 assign, 10 whether it may be
// assigned now). A property, code or kind not served answers false, so the next handler is asked.
#include <algorithm>
#include <string>

#include "core/strings.h"
#include "fields/masked.h"
#include "library/systables.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/fieldmake.h"
#include "windows/wrfmt.h"
#include "windows/wrpropsshared.h"

using namespace wrpropsShared;

namespace {

constexpr int anyKind = -1;

// A whole number in a column of the kind record (or, with fieldRecord, of the field record).
struct numberColumn {
    int property;
    int kind;
    int column;
    bool fieldRecord;
};

// Looked up by property and kind together, because one property can sit in a different column for
// each kind: 741 is column 3 of a grid, column 2 of a headed list and column 13 of a tree list. A
// pair should appear only once, since the search stops at the first match.
const numberColumn numberColumns[] = {
    {276, WRkindIconArray, 2, false},     {276, WRkindHeadedList, 6, false},  {277, WRkindIconArray, 1, false},
    {1075, WRkindIconArray, 4, false},    {1076, WRkindIconArray, 5, false},  {1080, WRkindIconArray, 6, false},
    {832, WRkindTabStrip, 1, false},      {833, WRkindTabStrip, 2, false},    {834, WRkindTabStrip, 3, false},
    {835, WRkindTabStrip, 4, false},      {836, WRkindTabStrip, 5, false},    {837, WRkindTabStrip, 6, false},
    {838, WRkindTabStrip, 8, false},      {839, WRkindTabStrip, 7, false},    {864, WRkindTabStrip, 9, false},
    {739, WRkindStringGrid, 1, false},    {740, WRkindStringGrid, 2, false},  {741, WRkindStringGrid, 3, false},
    {742, WRkindStringGrid, 4, false},    {757, WRkindStringGrid, 5, false},  {758, WRkindStringGrid, 6, false},
    {902, WRkindStringGrid, 12, false},   {904, WRkindStringGrid, 13, false}, {739, WRkindDataGrid, 1, false},
    {740, WRkindDataGrid, 2, false},      {741, WRkindDataGrid, 3, false},    {742, WRkindDataGrid, 4, false},
    {757, WRkindDataGrid, 5, false},      {758, WRkindDataGrid, 6, false},    {902, WRkindDataGrid, 12, false},
    {904, WRkindDataGrid, 13, false},     {741, WRkindHeadedList, 2, false},  {758, WRkindHeadedList, 1, false},
    {741, WRkindTreeList, 13, false},     {758, WRkindTreeList, 12, false},   {744, WRkindTreeList, 2, false},
    {745, WRkindTreeList, 1, false},      {746, WRkindTreeList, 3, false},    {748, WRkindTreeList, 5, false},
    {749, WRkindTreeList, 6, false},      {750, WRkindTreeList, 7, false},    {751, WRkindTreeList, 8, false},
    {752, WRkindTreeList, 9, false},      {767, WRkindTreeList, 11, false},
};

// A flag bit of a column of the kind record (inverted: read and stored negated).
struct flagColumn {
    // Both property and kind must match before a row is used, as in the number table.
    int property;
    int kind;
    int column;
    // Counted from 0 at the lowest bit, so bit 3 is the mask 8.
    int bit;
    // Set where the stored bit means the opposite of the property, so a set bit reads as 0 and
    // assigning 1 clears it.
    bool inverted;
};

// The same property can change its bit, column and sense with the kind: 267 is bit 2 of column 3
// in a headed list, bit 1 of column 15 in a tree list, and bit 0 of column 14, inverted, in both
// grids.
const flagColumn flagColumns[] = {
    {212, WRkindIconArray, 3, 4, false},   {272, WRkindIconArray, 3, 2, false},   {273, WRkindIconArray, 3, 0, false},
    {274, WRkindIconArray, 3, 1, false},   {275, WRkindIconArray, 3, 3, false},   {266, WRkindHeadedList, 3, 1, false},
    {267, WRkindHeadedList, 3, 2, false},  {268, WRkindHeadedList, 3, 3, false},  {269, WRkindHeadedList, 3, 0, false},
    {993, WRkindHeadedList, 3, 6, false},  {1084, WRkindHeadedList, 3, 7, false}, {1103, WRkindHeadedList, 3, 8, false},
    {266, WRkindTreeList, 15, 0, false},   {267, WRkindTreeList, 15, 1, false},   {268, WRkindTreeList, 15, 2, false},
    {993, WRkindTreeList, 15, 5, true},    {1034, WRkindTreeList, 15, 7, true},   {267, WRkindStringGrid, 14, 0, true},
    {267, WRkindDataGrid, 14, 0, true},
};

// Field-record flags of grids (903, 905: columns 56 and 57).
constexpr int gridTipFirst = 903, gridTipSecond = 905;
constexpr int colTips = 56, colTipsSecond = 57;

// Answered for 287 and 818 as long as the field has no colour of its own, that is, while the
// matching flag bit is clear.
constexpr int32_t headerColourDefault = int32_t(0x80000033u), lineColourDefault = int32_t(0x80000031u);
// Serves both as the declared length of the title column and as the point where an assigned title
// is cut, so the two stay in step.
constexpr int textColumnLength = 80;
constexpr int objectKindFirst = kindFirstConst, objectKindLast = kindLastConst;
// Narrower than the range used for reading: 433 can be assigned 116 to 121 or 127, while a read
// covers the whole range from objectKindFirst to objectKindLast.
constexpr int objectKindAssignFirst = 116, objectKindAssignLast = 121, objectKindAssignOther = 127;
constexpr int pictureModeFirst = 1088, pictureModeLast = 1096;
// Columns of the field record, not of the kind record. Column 49 can hold a nested record, which
// is examined for component fields.
constexpr int colEventCalc = 50, colPictureKind = 49;
constexpr int useParentFont = 15;

bool grid(int kind) { return kind == WRkindStringGrid || kind == WRkindDataGrid; }

}  // namespace

// The result can be null, and the callers here test it before use. Pass true only when about to
// write.
crb* wrfmt::kindRecord(bool forChange) { return subFieldRecord(WRfldFrame, forChange); }

// A field without a kind record reads as 0, which a caller can't tell from a stored 0.
int32_t wrfmt::kindLong(int column)
{
    crb* r = kindRecord(false);
    return r ? r->getLong(column) : 0;
}

// Without a kind record the value is dropped and the caller gets no sign of it.
void wrfmt::setKindLong(int column, int32_t value)
{
    if (crb* r = kindRecord(true))
        r->setLong(column, value);
}

// Finds the row for this property and the field's own kind, then leaves the meaning of the codes
// to plainProperty, giving it one lambda to read and one to store. False when no row matches lets
// the dispatcher go on to the flag table.
bool wrfmt::kindNumberAttribute(int property, int code, fldval* value, fldval& result)
{
    const int kind = fieldKind();
    for (const numberColumn& c : numberColumns) {
        if (c.property != property || c.kind != kind)
            continue;
        bool ok = true;
        // The lambdas capture locals and the table row by reference, so they are valid only during
        // this call and must not be kept.
        return plainProperty(
            code, value, result, [&] { result.setLong(c.fieldRecord ? fieldLong(c.column) : kindLong(c.column)); },
            [&](fldval& v) {
                const int32_t n = v.getLongConv(ok);
                c.fieldRecord ? setFieldLong(c.column, n) : setKindLong(c.column, n);
            });
    }
    return false;
}

// Same search as for numbers, but the value is one bit in a column shared with other flags.
bool wrfmt::kindFlagAttribute(int property, int code, fldval* value, fldval& result)
{
    const int kind = fieldKind();
    for (const flagColumn& c : flagColumns) {
        if (c.property != property || c.kind != kind)
            continue;
        bool ok = true;
        // Comparing with inverted flips the bit only for inverted rows: 993 of a tree list reads 0
        // when bit 5 of column 15 is set and 1 when it is clear.
        return plainProperty(
            code, value, result, [&] { result.setLong(bit(uint32_t(kindLong(c.column)), c.bit) != c.inverted); },
            [&](fldval& v) {
                // Any non-zero value counts as on. For 267 of a grid, assigning 1 gives true !=
                // true, so on is false and bit 0 gets cleared.
                const bool on = (v.getLongConv(ok) != 0) != c.inverted;
                // The whole word is read first and just one bit changed, because its neighbours
                // are separate properties: column 3 of an icon array holds five of them.
                const uint32_t word = uint32_t(kindLong(c.column));
                setKindLong(c.column, int32_t(on ? word | (1u << c.bit) : word & ~(1u << c.bit)));
            });
    }
    return false;
}

// 287 and 818 of headed and tree lists: a colour that counts only while its bit of the flags column
// is set. A headed list keeps them in columns 7 and 8 with bits 4 and 5 of column 3; a tree list,
// whose columns 7 and 8 are its left margin and indent, in columns 16 and 17 with bits 3 and 4 of
// column 15.
bool wrfmt::kindColourAttribute(int property, int code, fldval* value, fldval& result)
{
    const int kind = fieldKind();
    if (kind != WRkindHeadedList && kind != WRkindTreeList)
        return false;
    // Anything other than 287 is taken as the line colour, which relies on the dispatcher sending
    // only 287 and 818 here.
    const bool header = property == 287, tree = kind == WRkindTreeList;
    const int column = tree ? (header ? 16 : 17) : (header ? 7 : 8);
    const int flags = tree ? 15 : 3, flag = (header ? 4 : 5) - (tree ? 1 : 0);
    bool ok = true;
    return plainProperty(
        code, value, result,
        [&] {
            const bool set = bit(uint32_t(kindLong(flags)), flag);
            // A colour left in the column is ignored while its bit is clear, and the default is
            // answered in its place.
            result.setLong(set ? kindLong(column) : header ? headerColourDefault : lineColourDefault);
        },
        [&](fldval& v) {
            // Colour and bit have to be written together: without the bit, the next read would
            // still answer the default. This handler never clears the bit, so even assigning the
            // default colour makes it the field's own.
            setKindLong(column, v.getLongConv(ok));
            setKindLong(flags, int32_t(uint32_t(kindLong(flags)) | (1u << flag)));
        });
}

// Column titles of headed and tree lists: a list of texts, read joined by ",".
bool wrfmt::kindTitlesAttribute(int, int code, fldval* value, fldval& result)
{
    const int kind = fieldKind();
    // A data grid keeps its titles as the field's text rather than as a list in the kind record,
    // so the whole request is passed on, whatever the code.
    if (kind == WRkindDataGrid)
        return WRFMTtabTextsAttribute(*this, code, value, result);
    if (kind != WRkindHeadedList && kind != WRkindTreeList)
        return false;
    const int column = kind == WRkindHeadedList ? 5 : 14;
    if (code == 0) {
        std::string joined;
        crb* r = kindRecord(false);
        fldval* stored = r ? r->getFieldVal(column, false) : nullptr;
        // The type is tested before the list is asked for. A missing record, an unset column or an
        // empty list all read as an empty text.
        if (qlist* titles = stored && stored->type() == fftList ? stored->getList(false, false, false) : nullptr) {
            for (int32_t row = 1; row <= titles->rowCount(); ++row) {
                str255 cell;
                if (fldval* v = titles->getColValRef(row, 1, false))
                    v->getChar(cell);
                cell.convertCharset(STRtagInternal);
                // The comma goes before each row but the first, so an empty title still keeps its
                // place: A, nothing and C read as "A,,C". Commas inside a title are not escaped,
                // so such a title would come back as two when the text is assigned again.
                joined += (row > 1 ? "," : "") + std::string(reinterpret_cast<const char*>(cell.chars()), size_t(cell.length()));
            }
        }
        setPlainText(result, joined);
    } else if (code == 10) {
        result.setLong(1);
    } else if (code == 9 && value) {
        const std::string text = plainTextOf(*value);
        qlist* titles = WRFMTnewList({{fftChar, 0, textColumnLength}});
        if (!titles)
            return false;
        // Cuts the text at each comma and adds one row per part, empty parts included: "A,,C"
        // gives three rows, "A," gives two, and an empty text gives one row with an empty title.
        // The part with no comma after it ends the loop.
        for (size_t start = 0;;) {
            const size_t comma = text.find(',', start);
            const std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            str255 cell;
            // Longer titles are cut at 80 bytes without an error.
            cell.set(name.data(), int(std::min<size_t>(name.size(), textColumnLength)), STRtagInternal);
            int32_t row = 0;
            titles->addRow(&row);
            fldvalbuf v;
            v.setChar(cell, 0);
            titles->putColValGrow(row, 1, v, false);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        // The record is opened for change only once the new list is complete, so the old titles
        // stay until there is something to replace them.
        crb* r = kindRecord(true);
        fldval* stored = r ? r->getFieldVal(column, true) : nullptr;
        if (!stored) {
            // The list has not been handed over yet, so this path must free it itself; after
            // setList below, this code no longer deletes it.
            delete titles;
            return false;
        }
        stored->setList(titles, true, false);
        result.setLong(1);
    } else {
        return false;
    }
    return true;
}

// The texts of a tab strip's tabs (and a data grid's titles): column 11 of the field record, the
// field's text, kept in stored form as the live field reads it.
bool WRFMTtabTextsAttribute(wrfmt& f, int code, fldval* value, fldval& result)
{
    if (code == 0) {
        str255 text;
        f.getFieldText(text);
        result.setChar(text, 0);
    } else if (code == 10) {
        result.setLong(1);
    } else if (code == 9 && value) {
        const unsigned char* text = nullptr;
        int32_t length = 0;
        value->getCharData(STRtagInternal, text, length);
        // The outcome of the store goes into result, while the return value only says that the
        // property was served.
        result.setLong(WRFMTsetFieldText(f, text, length));
    } else {
        return false;
    }
    return true;
}

bool wrfmt::kindTabTextsAttribute(int, int code, fldval* value, fldval& result)
{
    return fieldKind() == WRkindTabStrip && WRFMTtabTextsAttribute(*this, code, value, result);
}

bool wrfmt::kindGridTipAttribute(int property, int code, fldval* value, fldval& result)
{
    if (!grid(fieldKind()))
        return false;
    const int column = property == gridTipFirst ? colTips : colTipsSecond;
    bool ok = true;
    // Stored and read as 0 or 1, so assigning 5 stores 1.
    return plainProperty(
        code, value, result, [&] { result.setLong(fieldLong(column) != 0); },
        [&](fldval& v) { setFieldLong(column, v.getLongConv(ok) != 0); });
}

// Gathers three unrelated properties, each with its own condition on the kind; whatever matches
// none of them answers false.
bool wrfmt::kindSmallAttribute(int property, int code, fldval* value, fldval& result)
{
    const int kind = fieldKind();
    bool ok = true;
    if (property == 933 && kind == WRkindCheckList) {
        if (code == 9 && value) {
            const int32_t v = value->getLongConv(ok);
            // Negative values are refused before plainProperty can store them. The answer is true
            // with a result of 0, meaning served but not assigned, so no other handler is asked.
            // Zero is accepted.
            if (v < 0) {
                result.setLong(0);
                return true;
            }
        }
        return plainProperty(
            code, value, result, [&] { result.setLong(kindLong(2)); },
            [&](fldval& v) { setKindLong(2, v.getLongConv(ok)); });
    }
    // Has no test of the kind, so it is answered for every field.
    if (property == 537)
        return plainProperty(
            code, value, result, [&] { result.setLong(WRFMTgetFieldAppearance(*this, useParentFont) != 0); },
            [&](fldval& v) { WRFMTsetFieldAppearance(*this, useParentFont, v.getLongConv(ok) != 0); });
    if (property == 727 && kind == WRkindEntry) {
        return plainProperty(
            code, value, result,
            [&] {
                crb* r = kindRecord(false);
                str255 c;
                if (fldval* v = r ? r->getFieldVal(1, false) : nullptr)
                    v->getChar(c);
                c.convertCharset(STRtagInternal);
                // At most one byte is given back, and an empty column reads as an empty text.
                setPlainText(result, std::string(reinterpret_cast<const char*>(c.chars()), size_t(std::min<int32_t>(c.length(), 1))));
            },
            [&](fldval& v) {
                // Only the first byte of the assigned text is kept; an empty text is valid and
                // empties the column.
                const std::string text = plainTextOf(v).substr(0, 1);
                crb* r = kindRecord(true);
                if (fldval* stored = r ? r->getFieldVal(1, true) : nullptr) {
                    str255 c;
                    c.set(text.data(), int(text.size()), STRtagInternal);
                    stored->setChar(c, 0);
                }
            });
    }
    return false;
}

bool wrfmt::kindObjectAttribute(int property, int code, fldval* value, fldval& result)
{
    const int kind = fieldKind();
    bool ok = true;
    if (property == 433 && kind == WRkindBackgroundField) {
        if (code == 0) {
            result.setConstOrLong(objectKindFirst, objectKindLast, kindLong(3));
        } else if (code == 10) {
            result.setLong(1);
        } else if (code == 9 && value) {
            // The permitted values are not contiguous, so two ranges are tried in turn: 118 passes
            // the first, 127 only the second. A value such as 124 fails both, leaving column 3
            // unchanged and result at 0, though the property still counts as served.
            int32_t v = value->getConstValue(objectKindAssignFirst, objectKindAssignLast, ok);
            if (!ok)
                v = value->getConstValue(objectKindAssignOther, objectKindAssignOther, ok);
            if (ok)
                setKindLong(3, v);
            result.setLong(ok);
        } else {
            return false;
        }
        return true;
    }
    if (property == 986) {
        bool picture = kind == WRkindPicture;
        // A component counts as a picture only if column 49 of its field record holds a nested
        // record whose first column is 2. Each step is tested, since the record, the column or the
        // nested record may be absent.
        if (kind == WRkindComponent) {
            crb* r = WRFMTcurrentFieldRecord(*this);
            fldval* v = r ? r->getFieldVal(colPictureKind, false) : nullptr;
            crb* inner = v && v->type() == fftCrb ? v->getCrb(false) : nullptr;
            picture = inner && inner->getLong(1) == 2;
        }
        if (!picture)
            return false;
        if (code == 0) {
            result.setConstOrLong(pictureModeFirst, pictureModeLast, kindLong(1));
        } else if (code == 10) {
            result.setLong(1);
        } else if (code == 9 && value) {
            const int32_t v = value->getConstValue(pictureModeFirst, pictureModeLast, ok);
            // Unlike 433 above, a refused value answers false here, so the request passes to the
            // next handler instead of ending with a result of 0.
            if (!ok)
                return false;
            setKindLong(1, v);
            result.setLong(1);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

// The calculation a window class's field keeps in column 50 (in stored form).
bool wrfmt::kindCalculationAttribute(int, int code, fldval* value, fldval& result)
{
    // Reports don't serve this property at all, not even for reading.
    if (report_)
        return false;
    // The text is stored as tokens and turned back into text on reading. Both directions must
    // choose the token mode by the same isRemoteForm test, or what one wrote the other would read
    // in the wrong mode.
    return textProperty(
        code, value, result, true, isRemoteForm() ? WRremoteTokenMode : 0,
        [&](str255& text) {
            const std::string stored = fieldColumnBytes(colEventCalc);
            if (!stored.empty())
                WRFMTdetokenizeText(*this, stored, text, isRemoteForm() ? WRremoteTokenMode : 0);
        },
        [&](const unsigned char* text, int32_t length) {
            std::string tokens;
            // Returning before the store keeps the earlier calculation when the new text can't be
            // turned into tokens.
            if (!WRFMTtokenizeText(*this, text, length, tokens, isRemoteForm() ? WRremoteTokenMode : 0))
                return false;
            setFieldColumnBytes(colEventCalc, tokens);
            return true;
        });
}

// The display format, mask and format kind of a masked field (and of a report's entry field):
// the formats are texts the field would accept; the kind is given and read as a value type.
bool wrfmt::kindFormatAttribute(int property, int code, fldval* value, fldval& result)
{
    const int kind = fieldKind();
    // 725 is let through for every kind; 724 and 726 need a masked field or, in a report, an entry
    // field.
    if (property != 725 && kind != WRkindMasked && !(report_ && kind == WRkindEntry))
        return false;
    constexpr int colFormat = 36, colMask = 37, colKind = 38;
    // The stored kind is used as an index into EDMSKkindTypes, so it is forced into 0 to 3; a
    // stored 7 is treated as 3.
    const int formatKind = std::clamp(fieldLong(colKind), 0, 3);
    if (code == 10) {
        result.setLong(1);
        return true;
    }
    if (property == 726) {
        if (code == 0) {
            result.setLong(EDMSKkindTypes[formatKind]);
            return true;
        }
        if (code != 9 || !value)
            return false;
        bool ok = false;
        const int32_t type = value->getLongConv(ok);
        // The caller gives a value type, but the column keeps its position in the table, which
        // reading turns back into the type.
        const int32_t* at = std::find(std::begin(EDMSKkindTypes), std::end(EDMSKkindTypes), type);
        if (!ok || at == std::end(EDMSKkindTypes)) {
            result.setLong(0);
            return true;
        }
        // Only the kind changes; the stored format and mask are neither converted nor checked
        // against the new kind.
        setFieldLong(colKind, int32_t(at - std::begin(EDMSKkindTypes)));
        result.setLong(1);
        return true;
    }
    const int column = property == 724 ? colFormat : colMask;
    if (code == 0) {
        setPlainText(result, WRFMTfieldFormatText(*this, column, formatKind));
        return true;
    }
    if (code != 9 || !value)
        return false;
    const std::string text = plainTextOf(*value);
    str255 asText(int(text.size()), text.data(), STRtagInternal);
    // An empty text is always accepted, which allows a format or mask to be removed. Otherwise a
    // display format is checked against the field's current format kind, and a mask against the
    // mask table. A text of more than 255 bytes is refused.
    const bool accepted = text.size() <= 255 && (text.empty() || (property == 724 ? FLDisDisplayFormat(formatKind, text)
                                                                                  : FMTisValidFormat(FMTtableMasks, asText)));
    if (accepted)
        WRFMTstoreFieldFormat(*this, column, formatKind, text);
    // A refusal is still a served request: result is 0, the column keeps its old text and the
    // function answers true.
    result.setLong(accepted);
    return true;
}

// Entry point for the whole set: properties with their own handler go there, the rest are looked
// up in the column tables.
bool WRFMTfieldKindAttribute(wrfmt& f, int property, int code, fldval* value, fldval& result)
{
    using handler = bool (wrfmt::*)(int, int, fldval*, fldval&);
    // All handlers share one signature so that they fit this table, which is why some of them
    // leave the property parameter unnamed.
    static const struct {
        int property;
        handler answer;
    } handlers[] = {
        {287, &wrfmt::kindColourAttribute},       {818, &wrfmt::kindColourAttribute},
        {366, &wrfmt::kindTitlesAttribute},       {831, &wrfmt::kindTabTextsAttribute},
        {gridTipFirst, &wrfmt::kindGridTipAttribute}, {gridTipSecond, &wrfmt::kindGridTipAttribute},
        {933, &wrfmt::kindSmallAttribute},        {537, &wrfmt::kindSmallAttribute},
        {727, &wrfmt::kindSmallAttribute},        {433, &wrfmt::kindObjectAttribute},
        {986, &wrfmt::kindObjectAttribute},       {262, &wrfmt::kindCalculationAttribute},
        {724, &wrfmt::kindFormatAttribute},       {725, &wrfmt::kindFormatAttribute},
        {726, &wrfmt::kindFormatAttribute},
    };
    for (const auto& row : handlers)
        if (row.property == property)
            return (f.*row.answer)(property, code, value, result);
    // The flag table is searched only if the number table did not serve the request.
    return f.kindNumberAttribute(property, code, value, result) || f.kindFlagAttribute(property, code, value, result);
}
