// print/repdesignlines: the line table of the report design window and the class operations on
// lines and sections (see repdesign.h).
//
// The table is rebuilt whole from the class each time: one pass over the fields gives each
// line its fields, its height and its marker; a second pass from the top gives the running tops,
// the inheritance levels and class lines, and hides the lines of collapsed sections.
#include "print/repdesign.h"

#include <algorithm>
#include <cstdint>

#include "core/texts.h"
#include "library/libfile.h"
#include "print/prinums.h"
#include "print/repdesignorder.h"
#include "print/repdesignwin.h"
#include "print/reportfield.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "windows/winnums.h"

namespace {

constexpr std::int32_t maxLine = 1000;
// A text-like field with this bit adds nothing to the height of its line.
constexpr std::uint32_t flagAtOffset = 0x4000000u;

// The level is in the upper half of the line origin, without the top bit: 0x00020005 gives 2.
// Level 0 is the class's own line, other levels are inherited ones.
int levelOfRow(wrfmt& f, int row) { return int((std::uint32_t(f.getLineOrigin(row)) >> 16) & 0x7FFF); }

bool isSectionType(int t) { return t >= REPsecReportHeading && t <= REPsecEnd; }

// Pass one: each field's contribution to its line.
void collectFields(REPlayout& layout, wrfmt& f)
{
    for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);) {
        crb* r = WRFMTcurrentFieldRecord(f);
        // Clamping keeps the index inside the table whatever line the record names, so a negative
        // line lands on 0 and one too far down on the last.
        const std::int32_t line = std::clamp<std::int32_t>(r->getLong(WRfldTop), 0, layout.last());
        qrepline& e = layout.lines[std::size_t(line)];
        e.flags |= REPlineHasFields;
        e.level = std::int16_t(levelOfRow(f, f.currentField()));
        const int kind = f.fieldKind(r);
        std::int32_t height = 0;
        if (kind == REPkindMarker) {
            height = layout.markersShown() ? REPmarkerHeight : 0;
            const int type = int(r->getLong(WRfldSection));
            e.marker = WRFMTcurrentFieldIdent(f);
            e.type = std::int16_t(type);
            // Thousandths of an inch to pixels, rounded: a measure of 500 at 96 pixels per inch
            // gives 48. The product is formed in 64 bits so that a large measure cannot overflow
            // it.
            e.extent = std::int32_t((std::int64_t(r->getLong(WRfldSectionMeasure)) * layout.resolutionY + 500) / 1000);
            // The two masks have 32 bits, so a type outside 0 to 31 must not reach the shift.
            if (type >= 0 && type < 32) {
                layout.present |= 1u << type;
                if (e.level != 0)
                    layout.inherited |= 1u << type;
            }
        } else if (REPisTextLike(kind) && (std::uint32_t(r->getLong(WRfldFlags)) & flagAtOffset) == 0) {
            height = REPtextLineHeight(layout, r->getLong(WRfldAppearance16));
        }
        // The tallest field decides the height. A line still at 0 after this pass is dealt with in
        // walkLines.
        e.height = std::max(e.height, height);
    }
}

// The last line an opening section's bracket covers, and its partner marker.
void findEndLine(REPlayout& layout, std::int32_t at)
{
    qrepline& e = layout.lines[std::size_t(at)];
    const int partner = REPsectionPartner(e.type);
    const std::int32_t last = layout.last();
    // This stands when no later marker cuts the bracket short.
    e.endLine = std::int16_t(last);
    for (std::int32_t i = 0; i <= last; ++i) {
        const qrepline& m = layout.lines[std::size_t(i)];
        // Takes the first marker whose type is the partner's or a later one up to the end section.
        // Position markers and earlier sections fall outside or are passed over.
        if (!m.marker || m.type < partner || m.type > REPsecEnd)
            continue;
        if (m.type == partner) {
            e.partner = m.marker;
            for (std::int32_t k = i + 1; k <= last; ++k)
                if (layout.lines[std::size_t(k)].marker && isSectionType(layout.lines[std::size_t(k)].type)) {
                    e.endLine = std::int16_t(k - 1);
                    break;
                }
        } else {
            // The partner is missing, so the bracket ends before the first later section, and
            // e.partner is not set.
            e.endLine = std::int16_t(std::max<std::int32_t>(i - 1, 0));
        }
        return;
    }
}

// Pass two: tops, levels, class lines and collapsing.
void walkLines(REPlayout& layout)
{
    std::int32_t running = 0;
    std::int16_t lastLevel = 0, classLine = 0;
    bool collapsing = false;
    int collapsingType = 0;
    const bool shown = layout.markersShown();
    for (std::int32_t i = 0; i <= layout.last(); ++i) {
        qrepline& e = layout.lines[std::size_t(i)];
        // A collapsed section hides its plain lines and its position markers, up to the next
        // section marker. A collapsed position marker hides only plain lines, so the next marker
        // of any kind stays visible.
        if (shown && collapsing &&
            (!e.marker || (e.type == REPsecPosition && isSectionType(collapsingType))))
            e.flags |= REPlineHidden;
        // A line without fields takes the level of the nearest line above that has some.
        if (e.flags & REPlineHasFields)
            lastLevel = e.level;
        else
            e.level = lastLevel;
        e.classLine = classLine;
        if (e.level == 0)
            ++classLine;
        if (e.marker) {
            if (shown) {
                const bool folded = layout.collapsed && layout.collapsed->holds(e.type, e.marker, e.level);
                if (folded)
                    e.flags |= REPlineCollapsed;
                // A hidden marker must not change the collapsing state, or a position marker
                // inside a collapsed section would show the lines after it again.
                if (!(e.flags & REPlineHidden)) {
                    collapsing = folded;
                    collapsingType = e.type;
                }
            }
            if (e.type >= REPsecReportHeading && e.type <= REPsecRecord)
                findEndLine(layout, i);
        }
        // Marker lines are left out, so that they keep a height of 0 while markers are not shown.
        if (e.height == 0 && !e.marker)
            e.height = REPemptyLineHeight(layout);
        // Done last, so that a hidden line takes no room and has the same top as the line after
        // it.
        if (e.flags & REPlineHidden)
            e.height = 0;
        e.top = running;
        running += e.height;
    }
}

// The nearest section marker (types 1 to 25) at or above a line; 0 when none.
std::int32_t sectionMarkerAbove(const REPlayout& layout, std::int32_t line)
{
    // min allows a line number past the end of the table.
    for (std::int32_t i = std::min(line, layout.last()); i >= 0; --i)
        if (layout.lines[std::size_t(i)].marker && isSectionType(layout.lines[std::size_t(i)].type))
            return layout.lines[std::size_t(i)].marker;
    return 0;
}

}  // namespace

REPlayout::~REPlayout() = default;

// ---- units

namespace {

// A size a damaged class gives may be far beyond any page: worked out wide, then held in range.
std::int32_t clamped(std::int64_t n)
{
    return std::int32_t(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
}

}  // namespace

// The added 500 rounds the division by 1000: 250 mils at 96 pixels per inch are 24500 / 1000,
// which is 24 pixels.
std::int32_t REPmilsToPixels(const REPlayout& l, std::int32_t mils)
{
    return clamped((std::int64_t(mils) * l.resolutionX + 500) / 1000);
}

// The reverse of REPmilsToPixels: 24 pixels at 96 per inch give 24048 / 96, which is 250 mils. The
// max keeps a resolution of 0 from dividing by zero.
std::int32_t REPpixelsToMils(const REPlayout& l, std::int32_t pixels)
{
    return clamped((std::int64_t(pixels) * 1000 + l.resolutionX / 2) / std::max(1, l.resolutionX));
}

// Points are 72 to the inch and use the vertical resolution: 10 points at 96 pixels per inch give
// 996 / 72, which is 13 pixels.
std::int32_t REPpointsToPixels(const REPlayout& l, std::int32_t points)
{
    return clamped((std::int64_t(points) * l.resolutionY + 36) / 72);
}

// Rounded too, so 13 pixels at 96 per inch come back as 984 / 96, which is 10 points.
std::int32_t REPpixelsToPoints(const REPlayout& l, std::int32_t pixels)
{
    return clamped((std::int64_t(pixels) * 72 + l.resolutionY / 2) / std::max(1, l.resolutionY));
}

std::int32_t REPemptyLineHeight(const REPlayout& l) { return REPpointsToPixels(l, REPemptyLinePoints); }

// The font size is the nine bits from bit 16 up, and 0 stands for the default size. Two points are
// added as spacing: size 10 makes 12 points, which is 16 pixels at 96 per inch.
std::int32_t REPtextLineHeight(const REPlayout& l, std::int32_t fontWord)
{
    std::int32_t size = std::int32_t((std::uint32_t(fontWord) >> 16) & 0x1FF);
    if (size == 0)
        size = REPdefaultFontPoints;
    return REPpointsToPixels(l, size + 2);
}

// ---- section types

int REPsectionPartner(int type)
{
    if (type == REPsecReportHeading)
        return REPsecTotals;
    if (type == REPsecPageHeader)
        return REPsecPageFooter;
    if (type == REPsecRecordHeading)
        return REPsecLastSubtotal;
    // Sub headings and subtotals nest, so the outermost heading goes with the last subtotal. A sub
    // heading of type 5 pairs with 21, and REPsectionName gives both level 2.
    if (type >= REPsecFirstSubHeading && type <= REPsecLastSubHeading)
        return 26 - type;
    if (type == REPsecRecord)
        return REPsecRecord;
    return 0;
}

bool REPisTextLike(int kind) { return kind == REPkindData || kind == REPkindTextObject || kind == REPkindTextField; }

// An unknown type leaves out empty. insert is used only for names without a level, because the
// level number takes its place in sub headings and subtotals.
void REPsectionName(int type, strxxx& out, const strxxx* insert)
{
    out.set("", STRtagInternal);
    int text = 0, level = 0;
    switch (type) {
    case REPsecReportHeading: text = REPtextReportHeading; break;
    case REPsecPageHeader: text = REPtextPageHeader; break;
    case REPsecRecordHeading: text = REPtextRecordHeading; break;
    case REPsecRecord: text = REPtextRecord; break;
    case REPsecPageFooter: text = REPtextPageFooter; break;
    case REPsecTotals: text = REPtextTotals; break;
    case REPsecEnd: text = REPtextEnd; break;
    case REPsecPosition: text = REPtextPosition; break;
    default:
        if (type >= REPsecFirstSubHeading && type <= REPsecLastSubHeading)
            text = REPtextSubHeading, level = type - 3;
        else if (type >= REPsecFirstSubtotal && type <= REPsecLastSubtotal)
            text = REPtextSubtotal, level = 23 - type;
        else
            return;
    }
    RESloadString(text, out);
    if (level) {
        str255 n;
        n.set(std::to_string(level).c_str(), STRtagInternal);
        out.insertstr(n);
    } else if (insert) {
        out.insertstr(*insert);
    }
}

// ---- the line table

bool REPbuildLineTable(REPlayout& layout, bool remakeCopy, repdesignwin* window)
{
    // Emptied first, so that if the edited class cannot be read the table stays empty and does not
    // describe an older state.
    layout.lines.clear();
    bool changed = false;
    // A pending structure change also makes the copy again, but only a copy the caller asked for
    // counts as a change in the result.
    if (remakeCopy || (layout.stateFlags & REPstateStructure)) {
        REPmakeEditCopy(layout, true);
        changed = remakeCopy;
    }
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(layout.edited);
    if (!f)
        return changed;
    // The call stands to the left of ||, so the fields are normalised whatever changed holds. This
    // must come before the lines are counted, since it can change the fields.
    if (!remakeCopy)
        changed = REPnormaliseFields(*f, window, 0) || changed;
    std::int32_t last = 0;
    // The fields come in line order, so the value left after the loop is the line of the last
    // field.
    for (WRFMTsetCurrentField(*f, 0); WRFMTnextField(*f);)
        last = WRFMTcurrentFieldRecord(*f)->getLong(WRfldTop);
    // Fresh entries clear all flags, markers and partners. Both passes rely on this, since they
    // only add flags.
    layout.lines.assign(std::size_t(std::clamp<std::int32_t>(last, 0, maxLine) + 1), qrepline{});
    layout.present = layout.inherited = 0;
    collectFields(layout, *f);
    walkLines(layout);
    // The new entries carry no current flag, so the highlight of the current section is set again
    // from layout.current.
    REPmarkCurrentSection(layout);
    return changed;
}

std::int32_t REPlineTop(const REPlayout& layout, std::int32_t line, std::int32_t offsetPoints)
{
    std::int32_t top = 0;
    if (line >= 0 && line <= layout.last())
        top = layout.lines[std::size_t(line)].top;
    else if (line > layout.last())
        top = REPtotalHeight(layout) + (line - layout.last() - 1) * REPemptyLineHeight(layout);
    return top + REPpointsToPixels(layout, offsetPoints);
}

void REPpointToLine(const REPlayout& layout, std::int32_t y, std::int32_t& line, std::int32_t& offsetPoints)
{
    line = 0, offsetPoints = 0;
    for (std::int32_t i = 0; i <= layout.last(); ++i) {
        const qrepline& e = layout.lines[std::size_t(i)];
        if (e.top + e.height > y) {
            line = i;
            offsetPoints = REPpixelsToPoints(layout, y - e.top);
            return;
        }
    }
}

int REPsectionTypeOfLine(const REPlayout& layout, std::int32_t line)
{
    if (line >= 1 && line < layout.last())
        return layout.lines[std::size_t(line)].type;
    return REPsecEnd;
}

// Gives the last marker above the line at y. The result is 0 when that line is itself a marker
// line, when no marker is above it, or when y is below the table.
std::int32_t REPmarkerAt(const REPlayout& layout, std::int32_t y)
{
    std::int32_t found = 0;
    for (std::int32_t i = 0; i <= layout.last(); ++i) {
        const qrepline& e = layout.lines[std::size_t(i)];
        if (e.top > y)
            return found;
        if (e.top + e.height > y)
            return e.marker ? 0 : found;
        if (e.marker)
            found = e.marker;
    }
    return 0;
}

// Adds up the heights on each call, so it agrees with the tops only once walkLines has finished.
std::int32_t REPtotalHeight(const REPlayout& layout)
{
    std::int32_t sum = 0;
    for (const qrepline& e : layout.lines)
        sum += e.height;
    return sum;
}

// An ident of 0 means no marker. It never matches, although lines without a marker hold 0 as well.
std::int32_t REPmarkerLine(const REPlayout& layout, std::int32_t ident)
{
    for (std::int32_t i = 0; ident && i <= layout.last(); ++i)
        if (layout.lines[std::size_t(i)].marker == ident)
            return i;
    return -1;
}

void REPmarkCurrentSection(REPlayout& layout)
{
    std::int32_t current = layout.current;
    // A current position marker stands for the section it is in, so the nearest section marker
    // above is highlighted. If there is none, current becomes 0 and every highlight is cleared
    // below.
    const std::int32_t at = REPmarkerLine(layout, current);
    if (at >= 0 && layout.lines[std::size_t(at)].type == REPsecPosition)
        current = sectionMarkerAbove(layout, at);
    // The marker paired with the current one: its partner, or the opening marker whose partner
    // it is.
    std::int32_t paired = 0;
    for (const qrepline& e : layout.lines) {
        // Only opening markers store a partner, so the pair is looked for from both ends. The
        // tests against current keep a record section, which is its own partner, from pairing with
        // itself.
        if (current && e.marker == current && e.partner && e.partner != current)
            paired = e.partner;
        if (current && e.partner == current && e.marker != current)
            paired = e.marker;
    }
    for (qrepline& e : layout.lines) {
        const bool on = current && e.marker &&
                        (e.marker == current || e.partner == current || (paired && e.marker == paired));
        e.flags = std::uint8_t(on ? e.flags | REPlineCurrent : e.flags & ~REPlineCurrent);
    }
}

// ---- the collapsed set

bool repcollapsedset::holds(int type, std::int32_t ident, std::int32_t level) const
{
    // Sections fold by type, one bit each. Position markers share one type, so they are told apart
    // by ident and level together.
    if (type != REPsecPosition)
        return type >= 0 && type < 32 && (mask >> type & 1u);
    for (std::size_t i = 0; i < idents.size(); ++i)
        if (idents[i] == ident && levels[i] == level)
            return true;
    return false;
}

// idents and levels are parallel lists: entry i of both describes one position marker, so they
// must grow and shrink together. Adding a marker already held changes nothing.
void repcollapsedset::set(int type, std::int32_t ident, std::int32_t level, bool collapsed)
{
    if (type != REPsecPosition) {
        if (type >= 0 && type < 32)
            mask = collapsed ? mask | (1u << type) : mask & ~(1u << type);
        return;
    }
    for (std::size_t i = 0; i < idents.size(); ++i)
        if (idents[i] == ident && levels[i] == level) {
            if (!collapsed) {
                idents.erase(idents.begin() + std::ptrdiff_t(i));
                levels.erase(levels.begin() + std::ptrdiff_t(i));
            }
            return;
        }
    if (!collapsed)
        return;
    idents.push_back(ident);
    levels.push_back(level);
    // capacity is a count kept in steps of REPcollapsedGrowth. It is separate from the vectors'
    // own storage and does not shrink when entries are removed.
    while (capacity < std::int32_t(idents.size()))
        capacity += REPcollapsedGrowth;
}

// The format is 32-bit words, high byte first: the mask, the count, all idents, then all levels.
// Two position markers take 8 + 16 = 24 bytes. decode must be changed along with it.
std::string repcollapsedset::encode() const
{
    std::string out;
    auto word = [&out](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out += char((v >> s) & 0xFF);
    };
    word(mask);
    word(std::uint32_t(idents.size()));
    for (std::int32_t v : idents)
        word(std::uint32_t(v));
    for (std::int32_t v : levels)
        word(std::uint32_t(v));
    return out;
}

// Everything is checked before the first member is written, so a false result leaves the set as it
// was.
bool repcollapsedset::decode(const std::string& bytes)
{
    auto word = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = v << 8 | std::uint8_t(bytes[at + k]);
        return v;
    };
    if (bytes.size() < 8)
        return false;
    const std::uint32_t n = word(4);
    // The count is compared by division first, so a huge value cannot wrap the multiplication or
    // size the lists. After that the length must match exactly: 24 bytes are accepted only with a
    // count of 2.
    if (n > (bytes.size() - 8) / 8 || bytes.size() != 8 + 8 * std::size_t(n))
        return false;
    mask = word(0);
    idents.assign(n, 0);
    levels.assign(n, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        idents[i] = std::int32_t(word(8 + 4 * std::size_t(i)));
        levels[i] = std::int32_t(word(8 + 4 * std::size_t(n + i)));
    }
    // Rounds the count up to a full growth step, as set would have left it.
    capacity = std::int32_t((n + REPcollapsedGrowth - 1) / REPcollapsedGrowth * REPcollapsedGrowth);
    return true;
}

// Writes to the real class, not the edited copy that the line table is built from. Without a
// collapsed set the stored value is emptied.
void REPsaveCollapsed(REPlayout& layout)
{
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(layout.real);
    if (!f)
        return;
    crb* main = f->mainRecord();
    if (!main)
        return;
    fldval* value = main->getFieldVal(WRmainCollapsed, true);
    if (!value)
        return;
    if (layout.collapsed) {
        repcollapsedset& set = *layout.collapsed;
        // Types no longer in the report lose their bit. This works on the live set through a
        // reference, so the window's own state is trimmed as well. layout.present must come from a
        // finished line table.
        set.mask &= layout.present;
        // Inherited position markers are not stored with this class. Going backwards keeps the
        // remaining indexes right while entries are erased.
        for (std::size_t i = set.idents.size(); i-- > 0;)
            if (set.levels[i] != 0) {
                set.idents.erase(set.idents.begin() + std::ptrdiff_t(i));
                set.levels.erase(set.levels.begin() + std::ptrdiff_t(i));
            }
        const std::string bytes = set.encode();
        value->setData(fftBinary, bytes.data(), std::int32_t(bytes.size()), 0);
    } else {
        value->setData(fftBinary, nullptr, 0, 0);
    }
    // The value was filled in place, so the field and then the property slot are marked as changed
    // here.
    main->markChanged(WRmainCollapsed);
    f->markSlotChanged(FMTslotProperties);
}

// When the class stores nothing, a set already in the layout is kept. Stored bytes that cannot be
// decoded give an empty set, so every section starts open.
void REPloadCollapsed(REPlayout& layout)
{
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(layout.real);
    crb* main = f ? f->mainRecord() : nullptr;
    fldval* v = main ? main->getFieldVal(WRmainCollapsed, false) : nullptr;
    if (!v)
        return;
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    v->getRaw(data, length);
    if (!data || length <= 0)
        return;
    if (!layout.collapsed)
        layout.collapsed = std::make_unique<repcollapsedset>();
    if (!layout.collapsed->decode(std::string(reinterpret_cast<const char*>(data), std::size_t(length))))
        *layout.collapsed = repcollapsedset{};
}

// An ident that is not in the table does nothing. Expanding stops after the rebuild, because it
// cannot hide a marker that is highlighted or current.
void REPtoggleCollapse(REPlayout& layout, std::int32_t markerIdent, bool collapse, repdesignwin* window)
{
    const std::int32_t at = REPmarkerLine(layout, markerIdent);
    if (at < 0)
        return;
    if (!layout.collapsed)
        layout.collapsed = std::make_unique<repcollapsedset>();
    const qrepline& e = layout.lines[std::size_t(at)];
    // e refers into layout.lines, which the rebuild clears, so its values must be used before that
    // call.
    layout.collapsed->set(e.type, e.marker, e.level, collapse);
    REPbuildLineTable(layout, false, window);
    if (!collapse)
        return;
    // A highlighted or current marker that is now hidden gives way.
    const std::int32_t h = REPmarkerLine(layout, layout.highlighted);
    // This also holds when nothing was highlighted. The first marker that is neither hidden nor
    // collapsed takes over, leaving out the end marker, and the result is 0 if there is none.
    if (h < 0 || (layout.lines[std::size_t(h)].flags & REPlineHidden)) {
        layout.highlighted = 0;
        for (const qrepline& m : layout.lines)
            if (m.marker && m.type != REPsecEnd && !(m.flags & (REPlineHidden | REPlineCollapsed))) {
                layout.highlighted = m.marker;
                break;
            }
    }
    const std::int32_t c = REPmarkerLine(layout, layout.current);
    // The rebuild set the highlight from the old current marker, so the flags must be worked out
    // again once it is cleared.
    if (c >= 0 && (layout.lines[std::size_t(c)].flags & REPlineHidden)) {
        layout.current = 0;
        REPmarkCurrentSection(layout);
    }
}
