// print/repdesignsections: adding and removing sections and lines of a report class in the design
// window (see repdesign.h). These change the real class; the window then rebuilds its line table,
// which remakes the edit copy.
#include <algorithm>

#include "print/prinums.h"
#include "print/repdesign.h"
#include "print/repdesignorder.h"
#include "print/repdesignwin.h"
#include "print/reportfield.h"
#include "rows/crb.h"
#include "windows/winnums.h"

namespace {

constexpr std::int32_t maxLine = 1000;

// The types are compared as numbers: REPsetSection relies on a larger type standing further down
// the report.
bool isSectionType(int t) { return t >= REPsecReportHeading && t <= REPsecEnd; }

// A marker of a type on a line, named after its section: 0 or the class format's error.
int addMarker(wrfmt& f, int type, std::int32_t line)
{
    WRFMTsetCurrentField(f, 0);
    if (int e = WRFMTaddField(f, REPkindMarker, true, line, 0, 0, 0, 0))
        return e;
    f.setFieldLong(WRfldSection, type);
    str255 name;
    REPsectionName(type, name);
    f.setLineText(f.currentField(), name);
    return 0;
}

void refresh(REPlayout& layout, repdesignwin* window)
{
    // REPrefreshStructure takes this bit as the order to rebuild with reordering and clears it.
    // Without a window the same rebuild is made directly below.
    layout.viewFlags |= REPviewReorder;
    if (window)
        REPrefreshStructure(*window);
    else {
        layout.viewFlags &= ~REPviewReorder;
        REPbuildLineTable(layout, true, nullptr);
    }
}

// Removal, when the section joins the one below it: false when the window must reload whole.
bool joinBelow(REPlayout& layout, wrfmt& real, std::int32_t k)
{
    // k counts lines of the layout, which may include inherited ones, while the real class numbers
    // its own lines; deletions there must use classLine.
    const std::int32_t classK = layout.lines[std::size_t(k)].classLine;
    for (std::int32_t i = k + 1; i <= layout.last(); ++i) {
        const qrepline& e = layout.lines[std::size_t(i)];
        if (e.level > 0) {
            // An inherited line comes before any further section of this class, so the lines from
            // the removed marker down to it go as a block.
            REPdeleteLines(real, classK, e.classLine - 1);
            return false;
        }
        if (e.marker && isSectionType(e.type)) {
            // The selection accepts a number or an ident, so the ident is compared again to rule
            // out a field that merely has that number.
            if (WRFMTselectFieldByNumberOrIdent(real, e.marker) && WRFMTcurrentFieldIdent(real) == e.marker) {
                // The next marker moves up to the removed one's line and its old line goes. With
                // the removed marker on 3 and the next on 7, the fields of 4 to 6 end up below the
                // moved marker.
                real.setFieldLong(WRfldTop, classK);
                REPdeleteLines(real, e.classLine, e.classLine);
            }
            return true;
        }
    }
    return true;
}

void joinAbove(REPlayout& layout, wrfmt& real, std::int32_t k)
{
    const std::int32_t classK = layout.lines[std::size_t(k)].classLine;
    for (std::int32_t i = k + 1; i <= layout.last(); ++i) {
        const qrepline& e = layout.lines[std::size_t(i)];
        if (!(e.flags & REPlineHasFields))
            continue;
        if (e.marker)
            REPdeleteLines(real, classK, e.classLine - 1);
        else
            REPdeleteLines(real, classK, classK);
        return;
    }
    REPdeleteLines(real, classK, classK);
}

bool removeSection(REPlayout& layout, int type, repdesignwin* window)
{
    std::int32_t k = -1;
    bool sectionAbove = false, lastAboveInherited = false;
    for (std::int32_t i = 0; i <= layout.last(); ++i) {
        const qrepline& e = layout.lines[std::size_t(i)];
        if (!e.marker)
            continue;
        if (e.type == type) {
            k = i;
            break;
        }
        if (isSectionType(e.type)) {
            sectionAbove = true;
            lastAboveInherited = e.level > 0;
        }
    }
    std::unique_ptr<wrfmt> real = WRFMTconstructFromData(layout.real);
    if (k < 0 || !real)
        return false;
    const std::int32_t ident = layout.lines[std::size_t(k)].marker;
    // The design object and the two remembered idents are dropped before the field, so that none
    // of them names a deleted marker.
    if (window)
        REPdestroyMarkerObject(*window, ident);
    if (layout.current == ident)
        layout.current = 0;
    if (layout.highlighted == ident)
        layout.highlighted = 0;
    if (!WRFMTselectFieldByNumberOrIdent(*real, ident) || WRFMTcurrentFieldIdent(*real) != ident)
        return false;
    WRFMTdeleteField(*real);
    bool whole = false;
    // With no section above, or an inherited one, this class has no section of its own above to
    // take the fields, so they go to the section below.
    if (!sectionAbove || lastAboveInherited)
        whole = !joinBelow(layout, *real, k);
    else
        joinAbove(layout, *real, k);
    if (whole && window) {
        REPreloadWindow(*window);
        return true;
    }
    refresh(layout, window);
    return true;
}

}  // namespace

void REPinsertLine(wrfmt& f, std::int32_t line)
{
    // A field on the last line has nowhere to go.
    for (int n = f.firstListCount(); n >= 1; --n) {
        // Field numbers are walked downwards, so that a deletion does not shift those still to be
        // visited.
        WRFMTsetCurrentField(f, n);
        if (f.fieldLong(WRfldTop) >= maxLine && line <= maxLine)
            WRFMTdeleteField(f);
    }
    WRFMTinsertReportLine(f, line);
}

void REPdeleteLines(wrfmt& f, std::int32_t first, std::int32_t last)
{
    // An empty range is allowed and does nothing; joinBelow passes one when the inherited line
    // follows at the same class line.
    if (first <= last)
        WRFMTremoveReportLines(f, first, last);
}

void REPensureMandatorySections(const CLASSREF& cls)
{
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(cls);
    if (!f)
        return;
    std::int32_t largest = 0, smallest = -1;
    bool hasRecord = false, hasEnd = false;
    for (WRFMTsetCurrentField(*f, 0); WRFMTnextField(*f);) {
        crb* r = WRFMTcurrentFieldRecord(*f);
        const std::int32_t line = r->getLong(WRfldTop);
        largest = std::max(largest, line);
        if (f->fieldKind(r) != REPkindMarker)
            continue;
        const int type = int(r->getLong(WRfldSection));
        hasRecord = hasRecord || type == REPsecRecord;
        hasEnd = hasEnd || type == REPsecEnd;
        // Finds the topmost of the markers that a new record section must stand above.
        if (type >= REPsecFirstSubtotal && type <= REPsecPosition && type != REPsecEnd)
            smallest = smallest < 0 ? line : std::min(smallest, line);
    }
    if (!hasEnd && addMarker(*f, REPsecEnd, std::min(largest + 1, maxLine)) == 0)
        largest = std::min(largest + 1, maxLine);
    if (!hasRecord) {
        const std::int32_t at = std::max<std::int32_t>(smallest, 0);
        std::int32_t last = largest;
        // At least one line is inserted, and more until four lines follow the new marker. With at
        // 0 and the last field on 1 that takes three insertions; with at 5 and the last on 12,
        // one.
        do {
            REPinsertLine(*f, at);
            last = std::min(last + 1, maxLine);
        } while (last < at + 4 && last < maxLine);
        addMarker(*f, REPsecRecord, at);
    }
    // The two flags still hold what the scan found, so a class that was already complete is not
    // saved.
    if (!hasEnd || !hasRecord)
        f->saveClass(false);
}

bool REPsetSection(REPlayout& layout, int type, bool add, repdesignwin* window)
{
    if (!isSectionType(type) || (!add && (type == REPsecRecord || type == REPsecEnd)))
        return false;
    if (!add)
        return removeSection(layout, type, window);
    // The shift binds before the mask: this tests the bit numbered by the type, and a section
    // already there is refused.
    if (layout.present >> type & 1u)
        return false;
    std::int32_t at = -1;
    for (std::int32_t i = 0; i <= layout.last() && at < 0; ++i)
        if (layout.lines[std::size_t(i)].marker && isSectionType(layout.lines[std::size_t(i)].type) &&
            layout.lines[std::size_t(i)].type > type)
            at = i;
    std::unique_ptr<wrfmt> real = WRFMTconstructFromData(layout.real);
    if (at < 0 || !real)
        return false;
    const std::int32_t classLine = layout.lines[std::size_t(at)].classLine;
    for (int k = 0; k < 4; ++k)
        REPinsertLine(*real, classLine);
    if (addMarker(*real, type, classLine) != 0)
        return false;
    refresh(layout, window);
    return true;
}
