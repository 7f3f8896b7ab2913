// The icon array's notation properties and its field record: made from one and written back.
// See iconarray.h.
#include <algorithm>

#include "fields/attributes.h"
#include "fields/tree.h"
#include "listfields/iconarray.h"
#include "notation/item.h"
#include "values/fldval.h"
#include "windows/fieldmake.h"
#include "windows/wrfmt.h"

namespace {

// Answers get, can-assign and assign operations on the icon array's properties, and converts
// between a format's stored sub-record and a live field. attribute picks a helper by property id:
// flagProperty for single bits, numberProperty for integers, and columnProperty, built on
// numberProperty, for list columns; ids it does not handle go on to fldboundlist. LSTmakeIconArray
// and LSTstoreIconArray share the sub-record's column numbers and flag bits, so a change to one
// has to be matched in the other.
bool answer(fldval& result, bool yes)
{
    NOTsetBool(result, yes);
    return true;
}

// A flag of the field shown as a boolean; relayout after a change when the look depends on it.
bool flagProperty(fldicons* f, uint8_t& flags, uint8_t bit, bool inverse, bool relayout, int op, fldval* value,
                  fldval& result)
{
    // The returned bool says whether the operation was handled; the property's value, or the yes
    // or no of an assign, travels in result. With inverse, the bit stands for the opposite of the
    // property: for the deletable property, a set ICONSoNoDelete reads as false.
    switch (op) {
    case FLDopGet: return answer(result, bool(flags & bit) != inverse);
    case FLDopCanAssign: return answer(result, true);
    case FLDopAssign: {
        if (!value)
            return false;
        // Only the lowest bit of the number counts, so 2 assigns false and 3 true. With inverse,
        // assigning 1 gives (1 != 1), which is false, and the bit is cleared.
        const bool on = (value->getLong() & 1) != inverse;
        flags = uint8_t(on ? flags | bit : flags & ~bit);
        if (relayout) {
            f->layout(FLDgetHwnd(f) != 0, true);
            f->invalidateRect(nullptr);
        }
        return answer(result, true);
    }
    default: return false;
    }
}

// A number of the field; assign gets the value and answers whether it was taken.
template <class Assign>
bool numberProperty(int32_t now, int op, fldval* value, fldval& result, Assign assign)
{
    // A refused number still counts as handled: assign's false goes into result while the function
    // returns true. A missing value returns false instead.
    switch (op) {
    case FLDopGet: result.setLong(now); return true;
    case FLDopCanAssign: return answer(result, true);
    case FLDopAssign:
        if (!value)
            return false;
        return answer(result, assign(value->getLong()));
    default: return false;
    }
}

// A list column: 0 gives the fallback; the field is drawn again when it changed.
bool columnProperty(fldicons* f, int16_t& column, int16_t fallback, int op, fldval* value, fldval& result)
{
    return numberProperty(column, op, value, result, [f, &column, fallback](int32_t n) {
        // Clamping comes before the narrowing to 16 bits, so 65537 becomes 32767 and does not wrap
        // to 1. Only 0 selects the fallback; a negative number is kept.
        const auto made = int16_t(n ? std::clamp(n, -32768, 32767) : fallback);
        if (made != column) {
            column = made;
            f->invalidateRect(nullptr);
        }
        return true;
    });
}

}  // namespace

bool fldicons::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    // Done before the id is looked at, so every assign marks the field, including one that is then
    // refused or passed on to the list box.
    if (op == FLDopAssign)
        FLDmarkChanged(this, true);
    switch (id) {
    case ICONSpropLabels: return flagProperty(this, iconMode, ICONSmLabels, false, true, op, value, result);
    case ICONSpropButtons: return flagProperty(this, iconOptions, ICONSoButtons, false, true, op, value, result);
    case ICONSpropDeletable: return flagProperty(this, iconOptions, ICONSoNoDelete, true, false, op, value, result);
    case ICONSpropSmall: return flagProperty(this, iconMode, ICONSmSmall, false, true, op, value, result);
    case ICONSpropRelayout:
        return flagProperty(this, layoutFlags, ICONSlRelayoutOnResize, false, true, op, value, result);
    case ICONSpropMaxLabel:
        return numberProperty(maxLabel, op, value, result, [this](int32_t n) {
            // The limit and the rename permission are set together: 300 is stored as 255 and
            // allows renaming, 0 or -5 (stored as -1) forbids it. The permission has no record bit
            // of its own; LSTmakeIconArray derives it again from the stored limit.
            maxLabel = int16_t(std::clamp<int32_t>(n, -1, ICONSmostLabel));
            iconOptions = uint8_t(n < 1 ? iconOptions | ICONSoNoRename : iconOptions & ~ICONSoNoRename);
            return true;
        });
    case ICONSpropLabelWidth:
        return numberProperty(labelWidth, op, value, result, [this](int32_t n) {
            // A width below 20 is refused and the old one stays, while a width above 32767 is cut
            // to it. LSTmakeIconArray differs: it raises a small non-zero width to 20.
            if (n < ICONSleastLabelWidth)
                return false;
            labelWidth = int16_t(std::min(n, 32767));
            layout(FLDgetHwnd(this) != 0, true);
            invalidateRect(nullptr);
            return true;
        });
    case ICONSpropIconColumn: return columnProperty(this, iconColumn, 1, op, value, result);
    case ICONSpropTextColumn: return columnProperty(this, textColumn, 2, op, value, result);
    case ICONSpropOverlayColumn: return columnProperty(this, overlayColumn, 0, op, value, result);
    case LBOXpropCalc:
    case LBOXpropText:
    case LBOXpropStyled:
    case LBOXpropLineSpacing:
        // List box properties that an icon array does not have.
        return false;
    default: break;
    }
    return fldboundlist::attribute(id, op, value, result, params);
}

// ---- the field record

namespace {

enum : int { subLabelWidth = 1, subMaxLabel = 2, subFlags = 3, subIconColumn = 4, subTextColumn = 5, subOverlay = 6 };

}  // namespace

// Builds the field in layers: the list box style goes into the record before the constructor reads
// it, the list box's own properties are read next, and the sub-record's values come last. The
// caller receives a field allocated with new.
fldicons* LSTmakeIconArray(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    LSTlistBoxStyle(format, record);
    auto* f = new fldicons(&record, false);
    LSTreadListBox(*f, format, container);
    f->setCalculation("");
    crb* row = LSTsubRecord(format, false);
    // A stored 0 means that no column was chosen, giving 1 for the icon and 2 for the text, the
    // same fallbacks as in attribute. The overlay column keeps its 0.
    f->iconColumn = int16_t(LSTsubLong(row, subIconColumn) ? LSTsubLong(row, subIconColumn) : 1);
    f->textColumn = int16_t(LSTsubLong(row, subTextColumn) ? LSTsubLong(row, subTextColumn) : 2);
    f->overlayColumn = int16_t(LSTsubLong(row, subOverlay));
    f->maxLabel = int16_t(std::clamp<int32_t>(LSTsubLong(row, subMaxLabel), 0, ICONSmostLabel));
    if (!f->maxLabel)
        f->iconOptions |= ICONSoNoRename;
    // A record that gives no label width keeps the field's own (nine wide letters of its font).
    if (const int32_t width = LSTsubLong(row, subLabelWidth))
        f->labelWidth = int16_t(std::clamp<int32_t>(width, ICONSleastLabelWidth, 32767));
    const uint32_t flags = uint32_t(LSTsubLong(row, subFlags));
    // The record says what is allowed and the option says what is forbidden, so the bit is
    // inverted here and inverted back on storing. Flags of 0 therefore give a field whose items
    // cannot be deleted.
    if (!(flags & ICONSrecDeletable))
        f->iconOptions |= ICONSoNoDelete;
    if (flags & ICONSrecButtons)
        f->iconOptions |= ICONSoButtons;
    // The whole mode is replaced, so the small mode a new field starts with survives only if the
    // record asks for it. Flags 0x12 (small and labels) give mode 0x03.
    f->iconMode = uint8_t((flags & ICONSrecSmall ? ICONSmSmall : 0) | (flags & ICONSrecLabels ? ICONSmLabels : 0));
    f->layoutFlags = (flags & ICONSrecRelayout) ? ICONSlRelayoutOnResize : 0;
    f->sizeKind = 1;
    f->iconOptions |= ICONSoTellSelection;
    return f;
}

// Writes the list box part first, then the icon array's own columns; when no sub-record is to be
// had, only the list box part has been stored.
void LSTstoreIconArray(fldicons& f, wrfmt& format)
{
    f.storeProperties(format);
    crb* row = LSTsubRecord(format, true);
    if (!row)
        return;
    const auto put = [row](int column, int32_t n) { LSTsubPutLong(row, column, n); };
    const auto bit = [](bool on, uint32_t b) { return on ? b : 0u; };
    // Collects bits from three separate members into one number: a deletable array with large
    // icons and labels, and nothing else set, gives 0x01 | 0x10 = 0x11.
    const uint32_t flags = bit(!(f.iconOptions & ICONSoNoDelete), ICONSrecDeletable) | bit(f.small(), ICONSrecSmall) |
                           bit(f.iconOptions & ICONSoButtons, ICONSrecButtons) |
                           bit(f.layoutFlags & ICONSlRelayoutOnResize, ICONSrecRelayout) |
                           bit(f.labels(), ICONSrecLabels);
    put(subLabelWidth, f.labelWidth);
    put(subMaxLabel, f.maxLabel);
    put(subFlags, int32_t(flags));
    put(subIconColumn, f.iconColumn);
    put(subTextColumn, f.textColumn);
    put(subOverlay, f.overlayColumn);
}
