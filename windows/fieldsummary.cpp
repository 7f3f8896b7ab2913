// Field summaries and field descriptions: see fieldsummary.h.
//
// The option tables say, for a window field and for a report field, which bit of which flag
// column an option stands for and for which kinds. Reading takes the bits of the options a kind
// has; writing sets exactly those bits and leaves every other bit of the columns as it was.
#include "windows/fieldsummary.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/strings.h"
#include "core/texts.h"
#include "library/qspec.h"
#include "rows/crb.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

constexpr int textKindNames = 15550;    // + kind: "name:description"
constexpr int textSectionNames = 5299;  // + the section kind's text offset
constexpr int textSectionBreaks = 5307;  // + section value 1 (0 to 2)
constexpr int textSectionPlaces = 5310;  // + section value 2 (0 to 4)
constexpr int textSectionTotalsBelow = 5340;
constexpr int32_t silentSectionKind = 25;
// applyReport writes this width and the height below into a divider whatever its summary says,
// together with left 0 and offset 0.
constexpr int dividerWidth = 30000;
constexpr int32_t dividerHeight = -1;
// Used by kindName only to pick the text; the kind stored in the field stays as it is.
constexpr int remoteFormSubwindowKind = 31;

// The options every window field has, and those always on (unless its kind gives them a bit).
constexpr int optDisabled = 18, optTextIsCalc = 26, optReportText = 14, optOffset = 22;

// One option: the bit of the flag column it stands for and the kinds that have it (none: all).
struct optionBit {
    // A number in WRFMToptionSet, not a bit position. The same number may stand in several rows as
    // long as their kinds don't overlap, as option 17 does in the report table.
    int option;
    // WRfldFlags or WRfldFlags2: wordOf takes any value other than WRfldFlags to mean the second
    // word.
    int column;
    int bit;
    std::vector<int> kinds;
};

// Built once, on the first call. Option 18 has no row here, because bit 1 of WRfldFlags follows
// rules of its own in readWindowOptions and applyWindow. Row example: option 38 of a kind 5 field
// is bit 13 of WRfldFlags, while a kind 0 field has no option 38.
const std::vector<optionBit>& windowOptions()
{
    static const std::vector<optionBit> t = {
        {17, WRfldFlags, 0, {}},          {26, WRfldFlags, 2, {}},          {27, WRfldFlags, 3, {}},
        {52, WRfldFlags2, 9, {}},         {28, WRfldFlags, 4, {0, 11}},     {29, WRfldFlags, 5, {0, 11}},
        {30, WRfldFlags, 6, {0, 11}},     {31, WRfldFlags, 7, {0, 11}},     {32, WRfldFlags, 8, {0, 11}},
        {49, WRfldFlags2, 2, {0}},        {33, WRfldFlags, 9, {3, 4}},      {34, WRfldFlags, 10, {3, 4}},
        {35, WRfldFlags, 11, {3, 4}},     {43, WRfldFlags, 19, {1, 2, 3}},  {40, WRfldFlags, 17, {4}},
        {37, WRfldFlags, 12, {6}},        {38, WRfldFlags, 13, {5, 6, 13, 25, 30}},
        {39, WRfldFlags, 14, {5, 6, 13, 25, 30}},                           {42, WRfldFlags, 18, {5, 9, 25, 30}},
        {51, WRfldFlags2, 10, {13}},      {94, WRfldFlags2, 11, {13}},
    };
    return t;
}

// Options a window kind writes beyond those it reads (the external field keeps three more).
bool writtenOnlyFor(int option, int kind) { return kind == WRkindExternalField && (option == 43 || option == 38 || option == 39); }

// Option numbers mean other bits here than in windowOptions: 38 is bit 7 of WRfldFlags2 for a
// report and bit 13 of WRfldFlags for a window. Option 22 (bit 26) has no row, since it depends on
// the appearance type and not on a list of kinds. The kinds of option 63 are those of
// isAutoHeightKind; keep the two lists equal.
const std::vector<optionBit>& reportOptions()
{
    static const std::vector<optionBit> t = {
        {12, WRfldFlags, 0, {}},       {14, WRfldFlags, 2, {}},       {13, WRfldFlags, 20, {0}},
        {15, WRfldFlags, 5, {0}},      {16, WRfldFlags, 21, {0}},     {17, WRfldFlags, 22, {0}},
        {18, WRfldFlags, 23, {0}},     {19, WRfldFlags, 8, {0}},      {20, WRfldFlags, 24, {0}},
        {21, WRfldFlags, 25, {0}},     {25, WRfldFlags2, 2, {0}},     {38, WRfldFlags2, 7, {0, 64}},
        {37, WRfldFlags2, 8, {0}},     {61, WRfldFlags2, 15, {0, 6, 14}},
        {62, WRfldFlags2, 25, {0, 6, 14}},                            {63, WRfldFlags2, 27, {0, 64, 68, 69, 70, 71, 73, 75}},
        {24, WRfldFlags, 12, {6, 14}}, {17, WRfldFlags, 22, {6, 14}}, {87, WRfldFlags2, 21, {6, 14}},
        {35, WRfldFlags, 27, {80}},    {36, WRfldFlags, 28, {80}},
    };
    return t;
}

bool forKind(const optionBit& o, int kind)
{
    return o.kinds.empty() || std::find(o.kinds.begin(), o.kinds.end(), kind) != o.kinds.end();
}

// The cast to unsigned keeps the shift free of the sign, so bit 31 reads like the others. The bit
// must be 0 to 31.
bool bitOf(int32_t word, int bit) { return (uint32_t(word) >> bit) & 1u; }

void putBit(int32_t& word, int bit, bool on)
{
    word = on ? int32_t(uint32_t(word) | 1u << bit) : int32_t(uint32_t(word) & ~(1u << bit));
}

// Gives a reference, so that putBit on the result changes the caller's own word. The reading
// functions pass their by-value parameters, so nothing is written back there.
int32_t& wordOf(int column, int32_t& flags, int32_t& flags2) { return column == WRfldFlags ? flags : flags2; }

// The option 22 of a report: kinds that use appearance type 7.
constexpr int appearanceOffset = 7;

void readWindowOptions(int kind, int32_t flags, int32_t flags2, WRFMToptionSet& out)
{
    // Options 31 and 34 are on for every window field unless a table row says otherwise. They must
    // be set before the loop, whose rows then overwrite them: 31 with bit 7 for kinds 0 and 11, 34
    // with bit 10 for kinds 3 and 4.
    out.set(31);
    out.set(34);
    for (const optionBit& o : windowOptions())
        if (forKind(o, kind))
            out.set(o.option, bitOf(wordOf(o.column, flags, flags2), o.bit));
    // Other kinds report the disabled option only when bit 4 of the second word is set; without it
    // the option is left untouched in the set.
    if (kind == WRkindEntry || bitOf(flags2, 4))
        out.set(optDisabled, bitOf(flags, 1));
}

void readReportOptions(wrfmt& f, int kind, int32_t flags, int32_t flags2, WRFMToptionSet& out)
{
    // An option that is already on is not read again, so a later row or a clear bit cannot switch
    // it off.
    for (const optionBit& o : reportOptions())
        if (forKind(o, kind) && !out.has(o.option))
            out.set(o.option, bitOf(wordOf(o.column, flags, flags2), o.bit));
    if (WRFMTkindHasAppearance(f, appearanceOffset))
        out.set(optOffset, bitOf(flags, 26));
    // A report format other than 0 turns option 13 on even when its bit 20 is clear. Applying the
    // summary afterwards stores that bit as well.
    if (kind == WRkindEntry && f.fieldLong(WRfldReportFormat) != 0)
        out.set(13);
}

// Adds the options that make sense for the kind, whether they are on or not. A negative number
// closes a range (see WRFMToptionSet::add): for kind 11, 27 and -32 give 27 to 32. For kind 0,
// option 26 joins only while bit 1 (disabled) is set.
void windowApplicable(int kind, int32_t flags, WRFMToptionSet& out)
{
    switch (kind) {
    case 0: out.add({2, 10, 11, 17, 18, 27, -32, 49}); if (bitOf(flags, 1)) out.set(26); break;
    case 1: case 2: out.add({2, 10, 11, 17, 27, 43}); break;
    case 3: out.add({2, 10, 17, 33, -35, 36, 43}); break;
    case 4: out.add({2, 17, 33, -35, 36, 40}); break;
    case 5: case 25: case 30: out.add({2, 10, 11, 17, 38, 39, 42}); break;
    case 6: out.add({2, 10, 11, 17, 26, 37, 38, 39}); break;
    case 7: out.add({2, 10, 17, 41}); break;
    case 8: case 9: out.add({2, 10, 11, 17, 42}); break;
    case 10: out.add({2, 10, 11, 43}); break;
    case 11: out.add({2, 10, 11, 17, 27, -32}); break;
    case 13: out.add({2, 10, 11, 17, 38, 39, 41, 51, 94}); break;
    default: break;
    }
}

// Works from the summary's section kind and values, so these must be filled in before the call.
void reportApplicable(wrfmt& f, const WRFMTfieldSummary& s, WRFMToptionSet& out)
{
    if (WRFMTkindHasAppearance(f, appearanceOffset))
        out.add({22, 27, 28, 29});
    switch (s.kind) {
    case 0: out.add({10, -21, 23, 25, 37, 38, 63}); break;
    case 6: case 14: out.add({10, 11, 12, 14, 17, 23, 24}); break;
    case 64: out.add({38, 63}); break;
    case WRkindDivider: {
        // A divider starts with options 30 to 34 and then loses those its section kind and values
        // rule out. Example: section kind 13 with both values 0 gains 35, loses 32 and 34, and
        // ends with 30, 31, 33 and 35.
        out.add({30, -34});
        auto drop = [&](int first, int last) { for (int n = first; n <= last; ++n) out.set(n, false); };
        if (s.sectionKind == 1 || s.sectionKind == 2)
            drop(31, 32);
        else if (s.sectionKind == 13)
            out.set(35);
        else if (s.sectionKind == 23)
            drop(31, 34), out.set(36);
        else if (s.sectionKind == 25)
            drop(31, 34);
        // These two tests come after the ones on the section kind and apply to every section kind;
        // clearing an option already dropped does no harm.
        if (s.sectionValue1 == 0 || s.sectionValue1 == 1)
            out.set(32, false);
        if (s.sectionValue2 == 0)
            out.set(34, false);
        break;
    }
    default: break;
    }
}

bool isAutoHeightKind(int kind) { return kind == 0 || kind == 64 || (kind >= 68 && kind <= 71) || kind == 73 || kind == 75; }

// Report fields kept the automatic height as justification 3 once; it is bit 27 of column 13 now.
void upgradeAutoHeight(wrfmt& f)
{
    // Runs while a summary is read, so reading can change the format. Afterwards the justification
    // is 0, so a second call finds nothing to do.
    if (f.fieldLong(WRfldJustify) != 3)
        return;
    f.setFieldLong(WRfldJustify, 0);
    WRFMTsetFieldFlagBit(f, WRfldFlags2, 27, true);
}

// Both names compared in applyPlace go through this function and so through the same character
// set; without that, equal names could differ in their bytes.
std::string nameText(wrfmt& f, fldval* stored)
{
    str255 t;
    f.getValueName(stored, t);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

}  // namespace

// ---- option sets

bool WRFMToptionSet::has(int n) const { return n >= 0 && n < words * 32 && (bits[n / 32] >> (n % 32) & 1u); }

// Numbers outside the set are ignored, in keeping with has, which answers false for them. Example:
// option 38 is bit 6 of the second word (38 / 32 = 1, 38 % 32 = 6).
void WRFMToptionSet::set(int n, bool on)
{
    if (n < 0 || n >= words * 32)
        return;
    if (on)
        bits[n / 32] |= 1u << (n % 32);
    else
        bits[n / 32] &= ~(1u << (n % 32));
}

// A negative number -n sets everything from one above the number before it up to n: {10, -21, 23}
// sets 10 to 21 and 23. As a first entry it would start at 0, since previous begins at -1.
void WRFMToptionSet::add(std::initializer_list<int> numbers)
{
    int previous = -1;
    for (int n : numbers) {
        if (n < 0) {
            for (int k = previous + 1; k <= -n; ++k)
                set(k);
            previous = -n;
        } else {
            set(n);
            previous = n;
        }
    }
}

void WRFMToptionSet::clear() { std::fill(std::begin(bits), std::end(bits), 0u); }

bool WRFMToptionSet::operator==(const WRFMToptionSet& other) const { return std::equal(std::begin(bits), std::end(bits), std::begin(other.bits)); }

// ---- summaries

void WRFMTgetFieldSummary(wrfmt& f, WRFMTfieldSummary& s, bool withApplicable)
{
    // The summary is reset first, so that a caller reusing one gets no values left from another
    // field when there is no current field or record.
    WRFMTfieldSummary empty;
    WRFMTcopyFieldSummary(s, empty);
    crb* record = f.currentField() ? WRFMTcurrentFieldRecord(f) : nullptr;
    if (!record)
        return;
    const bool report = f.isReport();
    const int kind = f.fieldKind();
    s.kind = int16_t(kind);
    s.top = f.fieldLong(WRfldTop);
    s.left = f.fieldLong(WRfldLeft);
    s.height = f.fieldLong(WRfldHeight);
    s.width = f.fieldLong(WRfldWidth);
    // A two-point window field stores its second point in the width and height columns, while the
    // summary holds a size. With left 10 and a stored width of 50 the summary says 40; applyPlace
    // adds the 10 again.
    if (!report && kind == WRkindTwoPoint) {
        s.height -= s.top;
        s.width -= s.left;
    }
    s.offset = report && WRFMTusesOffset(f) ? f.fieldLong(WRfldOffset) : 0;
    if (fldval* ref = record->getFieldVal(WRfldDataRef, false)) {
        s.dataRef.assign(*ref);
        s.dataRef.makeOwnCopy();
    }
    if (!report && (kind == WRkindPushButton || kind == WRkindButtonArea))
        s.buttonValue = int16_t(f.fieldLong(WRfldButtonValue));
    s.listLike = !report && (kind == 5 || kind == 8 || kind == 9 || kind == 11 || kind == 25 || kind == 30);
    // Fields of other kinds keep the section members of the empty summary.
    if (kind == WRkindDivider) {
        s.sectionKind = int16_t(f.fieldLong(WRfldSection));
        s.sectionValue1 = int16_t(f.fieldLong(WRfldSectionValue1));
        s.sectionValue2 = int16_t(f.fieldLong(WRfldSectionValue2));
        s.sectionNumber1 = f.fieldLong(WRfldSectionNumber1);
        s.sectionNumber2 = f.fieldLong(WRfldSectionNumber2);
        s.sectionSetting3 = f.fieldLong(WRfldSectionMeasure);
    }
    if (kind == WRkindSpecial)
        s.kind81Value = int16_t(f.fieldLong(WRfldSpecialValue));
    if (!report && kind == WRkindExternalField)
        s.kind10Value = f.fieldLong(WRfldExternalValue);
    // Must run before the flag words are fetched below: it may set bit 27 of the second word,
    // which is then read as option 63.
    if (report && isAutoHeightKind(kind))
        upgradeAutoHeight(f);
    const int32_t flags = f.fieldLong(WRfldFlags), flags2 = f.fieldLong(WRfldFlags2);
    if (report)
        readReportOptions(f, kind, flags, flags2, s.options);
    else
        readWindowOptions(kind, flags, flags2, s.options);
    // Comes last because the report branch looks at the section values read above. Without the
    // request, applicable stays as in an empty summary.
    if (withApplicable) {
        if (report)
            reportApplicable(f, s, s.applicable);
        else
            windowApplicable(kind, flags, s.applicable);
    }
}

void WRFMTcopyFieldSummary(WRFMTfieldSummary& to, const WRFMTfieldSummary& from)
{
    // Needed because the data reference of the target is set undefined before it is assigned;
    // copying a summary onto itself would lose it.
    if (&to == &from)
        return;
    // Members are copied one by one, and WRFMTgetFieldSummary resets a summary through this
    // function too. A new member must be added here, or it is neither copied nor reset.
    to.kind = from.kind;
    to.top = from.top;
    to.offset = from.offset;
    to.left = from.left;
    to.height = from.height;
    to.width = from.width;
    to.dataRef.setUndefined();
    to.dataRef.assign(from.dataRef);
    to.dataRef.makeOwnCopy();
    to.buttonValue = from.buttonValue;
    to.listLike = from.listLike;
    to.applicable = from.applicable;
    to.options = from.options;
    to.sectionKind = from.sectionKind;
    to.sectionValue1 = from.sectionValue1;
    to.sectionValue2 = from.sectionValue2;
    to.sectionNumber1 = from.sectionNumber1;
    to.sectionNumber2 = from.sectionNumber2;
    to.kind81Value = from.kind81Value;
    to.kind10Value = from.kind10Value;
    to.sectionSetting3 = from.sectionSetting3;
}

namespace {

// What the apply steps share. The three bools refer to the caller's variables, so a step reports
// by setting them; the steps only ever turn them on.
struct applyState {
    wrfmt& f;
    WRFMTfieldSummary& s;
    bool& changed;
    bool& redraw;
    bool& rebuild;
    // Working copies of the two flag columns. WRFMTapplyFieldSummary loads them after applyKind
    // and applyPlace, so those two must not use them.
    int32_t flags = 0, flags2 = 0;
};

// Called when the option for bit 2 of the flags changes, in either direction: the old text is
// dropped and the caller is told to redraw and rebuild.
void emptyText(applyState& a)
{
    WRFMTsetFieldTextData(a.f, std::string());
    a.redraw = a.rebuild = true;
}

// The kind, and the text-is-a-calculation option that follows from the value class it gives.
void applyKind(applyState& a)
{
    const bool report = a.f.isReport();
    // A window field of kind 0 always counts as changed here, even when its kind is the same;
    // other fields only when the kind differs.
    if (a.s.kind != a.f.fieldKind() || (!report && a.s.kind == 0)) {
        a.f.setFieldLong(WRfldKind, a.s.kind);
        a.changed = a.redraw = a.rebuild = true;
    }
    // An entry field with option 18 on keeps its text option as the caller set it.
    if (a.s.kind == 0 && a.s.options.has(optDisabled))
        return;
    // Asked for only after the kind has been written, so that the class belongs to the new kind.
    const int valueClass = WRFMTfieldDataClass(a.f);
    // A kind 0 field that gets this far has option 18 off, so it is plain whatever its value
    // class; the class decides for the other kinds.
    const bool plain = valueClass == 1 || valueClass == 28 || (a.s.kind == 0 && !a.s.options.has(optDisabled));
    // The option is changed in the summary only. The bit follows in applyReport or applyWindow,
    // which compare it with the old bit to decide whether the text is emptied. A report picture
    // keeps its option; a window picture has it turned off.
    if (report && a.s.kind != WRkindPicture)
        a.s.options.set(optReportText, plain);
    else if (!report)
        a.s.options.set(optTextIsCalc, plain && a.s.kind != WRkindPicture);
}

void applyPlace(applyState& a, bool forChange)
{
    crb* record = WRFMTfieldRecordAt(a.f, true);
    if (a.s.kind != WRkindDivider && record) {
        fldval* stored = record->getFieldVal(WRfldDataRef, false);
        // The names are compared, not the stored values, so a reference that gives the same name
        // is not replaced and asks for no rebuild.
        if (nameText(a.f, stored) != nameText(a.f, &a.s.dataRef)) {
            if (fldval* place = record->getFieldVal(WRfldDataRef, true)) {
                fldvalbuf copy;
                copy.assign(a.s.dataRef);
                copy.makeOwnCopy();
                place->take(copy);
            }
            a.rebuild = true;
            // A new data reference by itself asks only for a rebuild; for a push button it also
            // counts as a change when the caller passed forChange.
            if (a.s.kind == WRkindPushButton && forChange)
                a.changed = true;
        }
    }
    int32_t width = a.s.width, height = a.s.height;
    // The reverse of the step in WRFMTgetFieldSummary: left 10 and width 40 are stored as 50. It
    // must precede the comparison, which is against the stored form.
    if (!a.f.isReport() && a.s.kind == WRkindTwoPoint) {
        width += a.s.left;
        height += a.s.top;
    }
    if (a.f.fieldLong(WRfldLeft) != a.s.left || a.f.fieldLong(WRfldTop) != a.s.top ||
        a.f.fieldLong(WRfldWidth) != width || a.f.fieldLong(WRfldHeight) != height) {
        a.f.setFieldLong(WRfldLeft, a.s.left);
        a.f.setFieldLong(WRfldTop, a.s.top);
        a.f.setFieldLong(WRfldWidth, width);
        a.f.setFieldLong(WRfldHeight, height);
        a.changed = a.rebuild = true;
    }
}

void applyReport(applyState& a)
{
    const int kind = a.s.kind;
    // Taken before the loop, which overwrites bit 2.
    const bool hadText = bitOf(a.flags, 2);
    for (const optionBit& o : reportOptions())
        if (forKind(o, kind))
            putBit(wordOf(o.column, a.flags, a.flags2), o.bit, a.s.options.has(o.option));
    // For a kind without this appearance type bit 26 keeps its old value, and the offset rule
    // below goes by that value.
    if (WRFMTkindHasAppearance(a.f, appearanceOffset))
        putBit(a.flags, 26, a.s.options.has(optOffset));
    if (hadText != a.s.options.has(optReportText))
        emptyText(a);
    int32_t offset = a.f.fieldLong(WRfldOffset), newOffset = a.s.offset;
    // The offset survives only where it is in use. Kinds 0 and 64 need option 22, and all kinds
    // outside 68 to 75 need bit 26 as just written. So a kind 6 field with bit 26 clear and an
    // offset of 200 gets 0, while a kind 70 field keeps its 200.
    if ((kind == 0 || kind == 64) && !a.s.options.has(optOffset))
        newOffset = 0;
    if (!(kind >= 68 && kind <= 75) && !bitOf(a.flags, 26))
        newOffset = 0;
    if (kind != WRkindDivider && kind != WRkindSpecial && newOffset != offset) {
        a.f.setFieldLong(WRfldOffset, newOffset);
        a.changed = true;
    }
    if (kind == WRkindDivider) {
        // The comparisons must come before the writes below. A new section kind sets all three
        // results, new section values only redraw and rebuild; the section numbers and setting 3
        // are stored without setting any.
        if (a.f.fieldLong(WRfldSection) != a.s.sectionKind)
            a.changed = a.redraw = a.rebuild = true;
        if (a.f.fieldLong(WRfldSectionValue1) != a.s.sectionValue1 || a.f.fieldLong(WRfldSectionValue2) != a.s.sectionValue2)
            a.redraw = a.rebuild = true;
        a.f.setFieldLong(WRfldSection, a.s.sectionKind);
        a.f.setFieldLong(WRfldSectionValue1, a.s.sectionValue1);
        a.f.setFieldLong(WRfldSectionValue2, a.s.sectionValue2);
        a.f.setFieldLong(WRfldSectionNumber1, a.s.sectionNumber1);
        a.f.setFieldLong(WRfldSectionNumber2, a.s.sectionNumber2);
        a.f.setFieldLong(WRfldSectionMeasure, a.s.sectionSetting3);
        // Overrides the place applyPlace has just stored: of the summary's geometry a divider
        // keeps only its top.
        a.f.setFieldLong(WRfldLeft, 0);
        a.f.setFieldLong(WRfldWidth, dividerWidth);
        a.f.setFieldLong(WRfldHeight, dividerHeight);
        a.f.setFieldLong(WRfldOffset, 0);
    }
    if (kind == WRkindSpecial)
        a.f.setFieldLong(WRfldSpecialValue, a.s.kind81Value);
}

void applyWindow(applyState& a)
{
    const int kind = a.s.kind;
    // Both are noted before the loop and the code after it change the bits.
    const bool hadCalc = bitOf(a.flags, 2), wasDisabled = bitOf(a.flags, 1);
    for (const optionBit& o : windowOptions())
        if (forKind(o, kind) || writtenOnlyFor(o.option, kind)) {
            // A reference into the working copies, so putBit below changes the word that is stored
            // at the end.
            int32_t& word = wordOf(o.column, a.flags, a.flags2);
            const bool before = bitOf(word, o.bit), now = a.s.options.has(o.option);
            putBit(word, o.bit, now);
            // Only these four options count as a change of the field; the others are stored
            // silently, apart from what bit 2 causes at the end.
            if (before != now && (o.option == 38 || o.option == 39 || o.option == 51 || o.option == 94))
                a.changed = true;
        }
    if (kind != WRkindEntry) {
        putBit(a.flags, 1, a.s.options.has(optDisabled));
    } else if (wasDisabled != a.s.options.has(optDisabled)) {
        putBit(a.flags, 1, a.s.options.has(optDisabled));
        a.redraw = true;
        // An entry field that stops being disabled gets the calculation option in the summary and
        // in the flags alike. If bit 2 was clear before, the last test of this function then
        // empties the text.
        if (!a.s.options.has(optDisabled)) {
            a.s.options.set(optTextIsCalc);
            putBit(a.flags, 2, true);
        }
    }
    if (kind == WRkindPushButton || kind == WRkindButtonArea)
        a.f.setFieldLong(WRfldButtonValue, a.s.buttonValue);
    if (kind == WRkindButtonArea) {
        a.f.setFieldLong(WRfldBorderKind, 0);
        a.f.setFieldLong(WRfldBorderExtra, 0);
    }
    if (kind == WRkindExternalField)
        a.f.setFieldLong(WRfldExternalValue, a.s.kind10Value);
    // Must stay last, as the loop and the disabled step can both change bit 2.
    if (hadCalc != bitOf(a.flags, 2))
        emptyText(a);
}

}  // namespace

void WRFMTapplyFieldSummary(wrfmt& f, WRFMTfieldSummary& s, bool forChange, bool& changed, bool& redraw, bool& rebuild)
{
    // Cleared before the early return, so the caller gets three false results when there is
    // nothing to apply to.
    changed = redraw = rebuild = false;
    if (!f.currentField() || !WRFMTfieldRecordAt(f, true))
        return;
    // The steps depend on their order: the kind is stored first, because the text option follows
    // from it, and the flag words are loaded only after kind and place are written.
    applyState a{f, s, changed, redraw, rebuild};
    applyKind(a);
    applyPlace(a, forChange);
    a.flags = f.fieldLong(WRfldFlags);
    a.flags2 = f.fieldLong(WRfldFlags2);
    if (f.isReport())
        applyReport(a);
    else
        applyWindow(a);
    // Both columns are stored from the working copies, so a bit set directly in the format while
    // applyReport or applyWindow runs would be overwritten here.
    f.setFieldLong(WRfldFlags, a.flags);
    f.setFieldLong(WRfldFlags2, a.flags2);
    // The summary is an output too: after a redraw it is read back from the format, so that it
    // shows what was really stored. Its applicable set comes back empty, as it is not asked for.
    if (redraw)
        WRFMTgetFieldSummary(f, s, false);
}

// ---- descriptions

namespace {

void setText(strxxx& out, const std::string& text) { out.set(text.data(), int(text.size()), STRtagInternal); }

std::string loadText(int n)
{
    str255 t;
    RESloadString(n, t);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string plainText(wrfmt& f)
{
    str255 t;
    f.getFieldText(t);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string kindName(wrfmt& f, int kind)
{
    if (kind == WRkindSubwindow && f.isRemoteForm())
        kind = remoteFormSubwindowKind;
    std::string text = loadText(textKindNames + kind);
    // Keeps the part before the colon; a text without one is returned whole, since find then gives
    // npos.
    return text.substr(0, text.find(':'));
}

// Section kinds 4 to 12 share one text and take the number 12 minus the kind, so 4 gives 8 and 12
// gives 0. Kinds not listed share another and take the kind minus 3: kind 14 loads text 5319 with
// the number 11.
std::string sectionKindName(int sectionKind)
{
    int m = 0;
    switch (sectionKind) {
    case 1: m = 18; break;
    case 2: m = 1; break;
    case 3: m = 2; break;
    case 13: m = 3; break;
    case 23: m = 19; break;
    case 24: m = 4; break;
    case 25: m = 5; break;
    case 26: m = 6; break;
    default: m = sectionKind >= 4 && sectionKind <= 12 ? 7 : 20; break;
    }
    std::string text = loadText(textSectionNames + m);
    if (m == 7 || m == 20) {
        const int n = m == 7 ? 12 - sectionKind : sectionKind - 3;
        if (size_t at = text.find('$'); at != std::string::npos)
            text.replace(at, 1, std::to_string(n));
    }
    return text;
}

// Replaces the first "$" only; a text without one comes back unchanged.
std::string withNumber(std::string text, int32_t n)
{
    if (size_t at = text.find('$'); at != std::string::npos)
        text.replace(at, 1, std::to_string(n));
    return text;
}

// Where a section starts: the page break it asks for, then where it is placed, "\" between.
std::string sectionDescription(wrfmt& f)
{
    const int32_t sectionKind = f.fieldLong(WRfldSection);
    if (sectionKind == silentSectionKind)
        return std::string();
    std::string out;
    const int32_t breakValue = f.fieldLong(WRfldSectionValue1), placeValue = f.fieldLong(WRfldSectionValue2);
    // Section kind 2 never shows a page break, and a value outside the range adds nothing instead
    // of loading an unrelated text. Example: break value 1 and place value 2 join texts 5308 and
    // 5312.
    if (sectionKind != 2 && breakValue >= 0 && breakValue < 3)
        out = withNumber(loadText(textSectionBreaks + breakValue), f.fieldLong(WRfldSectionNumber1));
    if (placeValue >= 0 && placeValue < 5) {
        std::string place = withNumber(loadText(textSectionPlaces + placeValue), f.fieldLong(WRfldSectionNumber2));
        out = out.empty() ? place : out + "\\" + place;
    }
    // Bit 27 is option 35 of the report table, which reportApplicable offers for this section kind
    // only.
    if (sectionKind == 13 && bitOf(f.fieldLong(WRfldFlags), 27)) {
        const std::string below = loadText(textSectionTotalsBelow);
        if (!below.empty())
            out += "\\" + below;
    }
    return out;
}

// Declared ahead because fieldText and describe call each other. The calls end, as fieldText asks
// only for the kind name, which kindName answers without coming back.
std::string describe(wrfmt& f, int aspect);

// The value depends on the kind: for kinds 3 and 4 a text chosen by the button value, for 7 and 13
// the field's own text, for a divider its section name, for the listed data kinds the data name.
// The rest have none.
std::string valueText(wrfmt& f, int kind)
{
    switch (kind) {
    case 3: case 4: return loadText(4040 + f.fieldLong(WRfldButtonValue));
    case 7: case 13: return plainText(f);
    case WRkindDivider: return sectionKindName(f.fieldLong(WRfldSection));
    case 0: case 1: case 2: case 5: case 6: case 8: case 9: case 11: case 12: case 25: case 30: {
        str255 t;
        f.getFieldDataName(t);
        t.convertCharset(STRtagInternal);
        return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    }
    default: return std::string();
    }
}

std::string fieldText(wrfmt& f, int kind)
{
    // These kinds show no text of their own here: in a report the kind name stands in, in a window
    // the result is empty.
    if (kind == 6 || kind == 7 || kind == 13)
        return f.isReport() ? describe(f, WRdescKindName) : std::string();
    if (kind == WRkindTable)
        return std::string();  // a table shows its columns
    if (kind == WRkindDivider)
        return sectionDescription(f);
    return plainText(f);
}

std::string describe(wrfmt& f, int aspect)
{
    const int kind = f.fieldKind();
    switch (aspect) {
    case WRdescName:
    case WRdescTitle: {
        // Only the name is empty for a button area; its title goes on through the steps below.
        if (aspect == WRdescName && kind == WRkindButtonArea)
            return std::string();
        // Kinds 1 to 3 are named by their text. Others use the field name and, when that is empty,
        // fall back to the short name.
        if (kind >= 1 && kind <= 3)
            return describe(f, WRdescText);
        str255 name;
        WRFMTcurrentFieldName(f, name);
        name.convertCharset(STRtagInternal);
        if (name.length())
            return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        return describe(f, WRdescShortName);
    }
    case WRdescText: return fieldText(f, kind);
    case WRdescKindName: return kindName(f, kind);
    case WRdescLeft:
        // A report gives its left edge as a formatted measure, a window as the plain stored
        // number.
        if (f.isReport()) {
            str255 t;
            FONTformatMeasure(f.fieldLong(WRfldLeft), t, true);
            t.convertCharset(STRtagInternal);
            return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
        }
        return std::to_string(f.fieldLong(WRfldLeft));
    case WRdescTop: return std::to_string(f.isReport() ? WRFMTfieldTop(f, true) : f.fieldLong(WRfldTop));
    case WRdescShortName: {
        if (kind >= 1 && kind <= 3)
            return describe(f, WRdescText);
        std::string value = valueText(f, kind);
        // Keeps what follows the last dot, so "a.b.c" gives "c"; a value without a dot is used
        // whole.
        const size_t dot = value.find_last_of('.');
        return dot == std::string::npos ? value : value.substr(dot + 1);
    }
    case WRdescValue: return valueText(f, kind);
    case WRdescComponent: {
        if (kind != WRkindComponent)
            return describe(f, WRdescKindName);
        std::string bytes = f.fieldColumnBytes(WRfldComponentName);
        // The column's bytes are cut at the first zero byte, if there is one.
        return bytes.substr(0, bytes.find('\0'));
    }
    default: return std::string();
    }
}

}  // namespace

void WRFMTdescribeField(wrfmt& format, int aspect, strxxx& out)
{
    // Without a current field the result is an empty text, so out never keeps what it held before.
    setText(out, format.currentField() ? describe(format, aspect) : std::string());
}
