// print/reportfield: reading a report class's fields for the report printer.
#include "print/reportfield.h"

#include <algorithm>

#include "print/repinherit.h"

#include "calc/fieldref.h"
#include "fields/styletable.h"
#include "library/qspec.h"
#include "platform/gdifonts.h"
#include "rows/crb.h"
#include "windows/fieldmake.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Reads the current field of a report class into a repfield and turns its stored units, flags and
// fonts into what the printer uses. REPreadField starts from an empty structure, fills it from the
// field's record, and settles the field's context before its data name, because the name is read
// in that context. REPfieldFont later builds a font from the filled structure and lays the library
// style over it through REPapplyFieldStyle. REPsetFieldFlag writes a flag through the same column
// table that the reader uses.
constexpr int flagColumns[3] = {WRfldFlags, WRfldFlags2, REPcolFlagsHigh};

// Rounds to the nearest whole number, halves away from zero, for a positive b: 5 / 10 gives (10 +
// 10) / 20 = 1 and -5 / 10 gives -1.
std::int64_t roundedDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)); }

}  // namespace

void REPfieldMargins(crb& r, std::int32_t (&out)[4])
{
    fldval* held = r.getFieldVal(WRfldFrame, false);
    crb* margins = held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
    if (!margins)
        return;
    constexpr int columns[4] = {2, 1, 4, 3};  // left, top, right, bottom
    for (int i = 0; i < 4; ++i) {
        fldval* v = margins->getFieldVal(columns[i], false);
        // A column that is absent or NULL counts as a margin of 0.
        out[i] = v && !v->isNull() ? v->getLong() : 0;
    }
}

bool repfield::decorated() const
{
    // A marker stores its fill pattern as the complement: 0 there is pattern 15, no fill.
    return isMarker() && (borderKind != 0 || pattern != 0);
}

// A mil is 25.4 micrometres, so 5 mils give 127. The product is taken in 64 bits because it can
// pass the 32-bit range before the division.
std::int32_t REPmilsToMicrons(std::int32_t mils) { return std::int32_t(roundedDiv(std::int64_t(mils) * 254, 10)); }
// An inch has 72 points and 25400 micrometres: 12 points give 4233.
std::int32_t REPpointsToMicrons(std::int32_t points) { return std::int32_t(roundedDiv(std::int64_t(points) * 25400, 72)); }

void REPreadField(wrfmt& f, repfield& out, const RECREF* context)
{
    // Clears what an earlier field left, since resolution, margins and component names are filled
    // for some kinds only.
    out = repfield();
    crb* r = WRFMTcurrentFieldRecord(f);
    out.number = f.currentField();
    out.ident = WRFMTcurrentFieldIdent(f);
    out.kind = f.fieldKind(r);
    out.left = r->getLong(WRfldLeft);
    out.line = r->getLong(WRfldTop);
    out.width = r->getLong(WRfldWidth);
    out.height = r->getLong(WRfldHeight);
    out.offset = r->getLong(WRfldOffset);
    for (int i = 0; i < 3; ++i)
        out.flagWords[i] = std::uint32_t(r->getLong(flagColumns[i]));
    out.section = r->getLong(WRfldSection);
    out.pageMode = r->getLong(REPcolPageMode);
    out.positionMode = r->getLong(REPcolPositionMode);
    out.spaceNeeded = r->getLong(REPcolSpaceNeeded);
    out.sectionOffset = r->getLong(REPcolSectionOffset);
    out.sectionHeight = r->getLong(REPcolSectionHeight);
    out.calculation = WRFMTcolumnBytes(r, WRfldText);
    out.printIf = WRFMTcolumnBytes(r, REPcolPrintIf);
    out.formatMode = std::clamp(r->getLong(REPcolFormatMode), 0, 3);
    out.aggregate = r->getLong(REPcolAggregate);
    out.font = r->getLong(WRfldAppearance16);
    out.style = r->getLong(WRfldFontStyle);
    out.styleNumber = r->getLong(WRfldStyleNumber);
    out.justify = r->getLong(WRfldJustify);
    out.textColour = r->getLong(WRfldSpecColour);
    out.backColour = r->getLong(WRfldBackColour);
    out.foreColour = r->getLong(WRfldTextColour);
    out.pattern = r->getLong(WRfldPattern);
    out.borderKind = r->getLong(WRfldBorderKind);
    out.borderNumber = r->getLong(WRfldBorderNumber);
    out.borderColour = r->getLong(WRfldBorderColour);
    if (out.isPicture()) {
        // Kept unsigned so that the shift brings in no sign bits: 0x00600048 gives 96 across and
        // 72 down.
        const std::uint32_t dpi = std::uint32_t(r->getLong(REPcolResolution));
        out.hres = std::int32_t(dpi >> 16);
        out.vres = std::int32_t(dpi & 0xffffu);
    }
    if (out.isMarker())
        REPfieldMargins(*r, out.margins);
    if (out.kind == REPkindComponent || out.kind == REPkindComponentObject) {
        out.library = WRFMTcolumnBytes(r, WRfldComponentLibrary);
        out.component = WRFMTcolumnBytes(r, WRfldComponentName);
    }
    RECREF ctx = context ? *context : RECREF();
    out.levelled = REPlineContext(f, out.number, ctx);
    out.context = ctx;
    out.dataName.reset(ctx);
    fldval* stored = r->getFieldVal(WRfldDataRef, false);
    // A reference that is stored but reads as null still counts as no data name.
    out.hasDataName = stored && !stored->isNull() && FVALgetFieldRef(*stored, out.dataName, ctx) &&
                      !out.dataName.isNull();
    // The class keeps a display format compiled (its text, or an entry of the library's table of
    // the format's kind): the printer formats with the text. Reading it may move the format's
    // record, so it comes last.
    out.format = WRFMTfieldFormatText(f, REPcolDisplayFormat, out.formatMode);
}

void REPsetFieldFlag(wrfmt& f, int n, bool on)
{
    // Three words of 32 bits hold flags 0 to 95, so this keeps n / 32 inside flagColumns. Flag 53
    // is bit 21 of the second column.
    if (n < 0 || n >= 96)
        return;
    WRFMTsetFieldFlagBit(f, flagColumns[n / 32], n % 32, on);
}

namespace {
constexpr std::int32_t largestFontSize = 255;
}  // namespace

void REPapplyFieldStyle(std::int32_t styleNumber, tqappfile* library, qfnt& q)
{
    if (styleNumber <= 0 || !library)
        return;
    const qresolvedstyle& s = STYLEtable(*library).resolve(styleNumber);
    // A resolved style without a number counts as not found and leaves the font alone.
    if (!s.number)
        return;
    if ((s.flags & STYLEfontName) && !s.fontName.empty())
        GDIsetFontName(&q, s.fontName.data(), std::uint16_t(std::min<std::size_t>(s.fontName.size(), 255)));
    // The size is kept in 8 bits: without the limit, 300 would wrap to 44.
    if ((s.flags & STYLEfontSize) && s.fontSize > 0)
        q.size = std::uint8_t(std::min(s.fontSize, largestFontSize));
    if (s.flags & STYLEfontStyle)
        q.style = std::uint8_t(s.fontStyle);
}

qfnt REPfieldFont(const repfield& f, tqappfile* library)
{
    constexpr std::int32_t plainStyle = 255, largestSize = largestFontSize;
    qfnt q{};
    qspec font;
    font.setPacked(QSPECfont, std::uint32_t(f.font));
    if (font.second > 0) {
        font.toFont(q, library, true, std::min(font.second, largestSize), 0);
        q.size = std::uint8_t(std::min(font.second, largestSize));
    }
    // Set before the library style is applied, so that a text style given there replaces this one.
    q.style = f.style == plainStyle ? 0 : std::uint8_t(f.style);
    REPapplyFieldStyle(f.styleNumber, library, q);
    return q;
}
