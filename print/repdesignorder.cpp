// print/repdesignorder: the field order of a report class, the edit copy of an inheriting class,
// the field accessor, and the section operations that change the real class (see repdesign.h,
// repdesignorder.h).
//
// The window relies on the field list being in section order: each section's marker first, then
// its fields in reading order (line, offset, left edge), with shapes and pictures first in the
// order they were read. Normalising restores that order after every change; the sort is stable
// in effect because the secondary keys of equal primary keys differ.
#include "print/repdesignorder.h"

#include <algorithm>
#include <map>

#include "library/libfile.h"
#include "print/prinums.h"
#include "print/repdesignwin.h"
#include "print/repinherit.h"
#include "print/reportfield.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "windows/winnums.h"

namespace {

// Highest line a sort record may carry. One more than this, 1001, stands for "no section marker"
// in regroup.
constexpr std::int32_t maxLine = 1000;

// The level sits in bits 16 to 30 of the line origin, and the mask drops bit 31. An origin of
// 0x00020005 gives level 2.
int levelOfRow(wrfmt& f, int row) { return int((std::uint32_t(f.getLineOrigin(row)) >> 16) & 0x7FFF); }
bool isSectionType(int t) { return t >= REPsecReportHeading && t <= REPsecEnd; }

// Step 1 and 2: the records as read; a second marker of a section type is deleted at once.
std::vector<qrepsortrec> readRecords(wrfmt& f)
{
    // A record's row is its row after the deletions made so far, so the rows in the result run 1,
    // 2, 3 without gaps. REPnormaliseFields relies on this when it compares rows with positions.
    std::vector<qrepsortrec> out;
    bool seen[REPsectionTypes] = {};
    // A default layout used just for its unit conversion, so the sort keys do not depend on the
    // layout of an open window.
    const REPlayout units;
    for (int row = 1; row <= f.firstListCount();) {
        crb* r = WRFMTselectField(f, row, false, false);
        WRFMTsetCurrentField(f, row);
        qrepsortrec s;
        s.row = std::int16_t(row);
        s.kind = std::int16_t(f.fieldKind(r));
        s.ident = WRFMTcurrentFieldIdent(f);
        s.level = std::int16_t(levelOfRow(f, row));
        s.type = s.kind == REPkindMarker ? std::int16_t(r->getLong(WRfldSection)) : 0;
        // The clamp keeps the line within 0 to 1000, which fits the 16-bit members. Both members
        // start equal; regroup changes line alone.
        s.line = s.oldLine = std::int16_t(std::clamp<std::int32_t>(r->getLong(WRfldTop), 0, maxLine));
        s.offset = REPpointsToPixels(units, r->getLong(WRfldOffset));
        s.secondary = REPmilsToPixels(units, r->getLong(WRfldLeft));
        // Position markers are exempt because a section may hold several of them. The range test
        // on the type also guards the index into seen.
        if (s.kind == REPkindMarker && s.type != REPsecPosition && s.type >= 0 && s.type < REPsectionTypes) {
            if (seen[s.type]) {
                // The row is not advanced after a deletion: the next field has moved up into it,
                // and the loop reads the list count again.
                WRFMTdeleteField(f);
                continue;
            }
            seen[s.type] = true;
        }
        out.push_back(s);
        ++row;
    }
    return out;
}

bool isSectionMarker(const qrepsortrec& s) { return s.kind == REPkindMarker && isSectionType(s.type); }
bool isPositionMarker(const qrepsortrec& s) { return s.kind == REPkindMarker && s.type == REPsecPosition; }

// Steps 4 and 5: the records section by section in ascending type order, their lines renumbered
// so that each section starts where the one before ended.
std::vector<qrepsortrec> regroup(std::vector<qrepsortrec>& recs)
{
    // Starting at 1001 means that without a section marker every record lies above firstMarker, so
    // the first loop below takes them all unchanged.
    std::int32_t lastLine = 0, firstMarker = maxLine + 1;
    // The map gives the sections in ascending type order, and holds one marker per type because
    // readRecords has removed the duplicates.
    std::map<int, std::size_t> markerOf;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        lastLine = std::max<std::int32_t>(lastLine, recs[i].oldLine);
        if (isSectionMarker(recs[i])) {
            markerOf[recs[i].type] = i;
            firstMarker = std::min<std::int32_t>(firstMarker, recs[i].oldLine);
        }
    }
    std::vector<bool> taken(recs.size(), false);
    std::vector<qrepsortrec> out;
    // Fields above every section stay first, where they are.
    for (std::size_t i = 0; i < recs.size(); ++i)
        if (recs[i].oldLine < firstMarker) {
            // These records go out without a shift and are marked as taken, so no section claims
            // them later.
            out.push_back(recs[i]);
            taken[i] = true;
        }
    std::int32_t next = firstMarker > maxLine ? 0 : firstMarker;
    for (auto [type, at] : markerOf) {
        const std::int32_t start = recs[at].oldLine;
        // A section runs to the line before the nearest marker below it, or to the last line in
        // use. Markers on the same line do not bound each other, so the lower type, handled first,
        // takes the fields there.
        std::int32_t end = lastLine;  // the section's last line
        for (auto [t2, other] : markerOf)
            if (other != at && recs[other].oldLine > start)
                end = std::min<std::int32_t>(end, recs[other].oldLine - 1);
        const std::int32_t shift = next - start;
        // Only line receives the shift. oldLine stays as read, because the searches below compare
        // against it and REPnormaliseFields uses it to see which lines must be written. A line
        // pushed past 1000 is held at 1000.
        auto take = [&](std::size_t i) {
            recs[i].line = std::int16_t(std::clamp<std::int32_t>(recs[i].oldLine + shift, 0, maxLine));
            out.push_back(recs[i]);
            taken[i] = true;
        };
        take(at);
        // Each round emits the fields down to the next position marker and then that marker, which
        // keeps the marker between the fields it separates. A round takes one position marker or
        // ends the loop, so it terminates.
        std::int32_t from = start;
        while (true) {
            // The next position marker of the section below the run's start.
            std::size_t position = recs.size();
            for (std::size_t i = 0; i < recs.size(); ++i)
                if (!taken[i] && isPositionMarker(recs[i]) && recs[i].oldLine >= from && recs[i].oldLine <= end &&
                    (position == recs.size() || recs[i].oldLine < recs[position].oldLine))
                    position = i;
            // The run includes the position marker's own line, so fields on that line go before
            // the marker.
            const std::int32_t runEnd = position == recs.size() ? end : recs[position].oldLine;
            for (std::size_t i = 0; i < recs.size(); ++i)
                if (!taken[i] && !isPositionMarker(recs[i]) && !isSectionMarker(recs[i]) && recs[i].oldLine >= from &&
                    recs[i].oldLine <= runEnd)
                    take(i);
            if (position == recs.size())
                break;
            take(position);
            // The search resumes on the same line, not the one after, so that a second position
            // marker there is still found.
            from = recs[position].oldLine;
        }
        // The section's full length is added, blank lines included, so spacing inside a section
        // survives the move.
        next += end - start + 1;
    }
    // Whatever has not been taken is appended, so the result has exactly one entry for each record
    // read.
    for (std::size_t i = 0; i < recs.size(); ++i)
        if (!taken[i])
            out.push_back(recs[i]);
    return out;
}

// Steps 6 and 7: the keys, and each run between two markers sorted by them.
void sortRuns(std::vector<qrepsortrec>& recs)
{
    // Markers are never moved here; they only delimit the runs. The loop goes one step past the
    // last record to close the final run.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= recs.size(); ++i) {
        if (i < recs.size() && recs[i].kind != REPkindMarker)
            continue;
        std::int32_t unplaced = 0;
        for (std::size_t k = runStart; k < i; ++k)
            if (!(recs[k].kind < 65 || recs[k].kind == REPkindTextField))
                ++unplaced;
        std::int32_t n = -unplaced;
        for (std::size_t k = runStart; k < i; ++k) {
            qrepsortrec& s = recs[k];
            if (s.kind < 65 || s.kind == REPkindTextField) {
                s.key = std::int64_t(s.line) * 65536 + s.offset;
            } else {
                s.key = 0;
                s.secondary = n++;
            }
        }
        // A run of fewer than two records needs no sorting.
        if (i > runStart + 1)
            REPsortRecords(recs.data(), std::int32_t(runStart), std::int32_t(i - 1));
        runStart = i + 1;
    }
}

// Step 8: the list rows moved into the new order.
void reorderRows(wrfmt& f, const std::vector<qrepsortrec>& order)
{
    // For an order of 3, 1, 2 the first swap exchanges rows 1 and 3, leaving 3, 2, 1, and the
    // second exchanges rows 2 and 3, leaving 3, 1, 2. Without this track of the swaps, a wanted
    // record would be looked for in a row it has already left.
    std::vector<std::int16_t> at;  // at[k]: the record now in row k + 1 (by its original row)
    for (int row = 1; row <= f.firstListCount(); ++row)
        at.push_back(std::int16_t(row));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int16_t want = order[i].row;
        // Rows before i are already settled, so the search starts at i.
        std::size_t where = i;
        while (where < at.size() && at[where] != want)
            ++where;
        if (where == i || where >= at.size())
            continue;
        f.swapLines(int(i + 1), std::int32_t(where + 1));
        std::swap(at[i], at[where]);
    }
}

}  // namespace

// ---- the sort

void REPsortRecords(qrepsortrec* recs, std::int32_t first, std::int32_t last)
{
    auto less = [](const qrepsortrec& a, const qrepsortrec& b) {
        return a.key != b.key ? a.key < b.key : a.secondary < b.secondary;
    };
    // Pending ranges: the larger part waits while the smaller is sorted, so the stack stays
    // logarithmic in the run's length.
    std::vector<std::pair<std::int32_t, std::int32_t>> pending;
    pending.emplace_back(first, last);
    while (!pending.empty()) {
        auto [lo, hi] = pending.back();
        pending.pop_back();
        while (lo < hi) {
            // The pivot is copied, since the swaps below can move the record it came from.
            const qrepsortrec pivot = recs[lo + (hi - lo) / 2];
            std::int32_t i = lo, j = hi;
            while (i <= j) {
                // Neither scan needs a bounds test: the comparison is strict, so the pivot's
                // value, or a record already swapped, stops it.
                while (less(recs[i], pivot))
                    ++i;
                while (less(pivot, recs[j]))
                    --j;
                if (i <= j)
                    std::swap(recs[i++], recs[j--]);
            }
            // Here j is below i; lo to j holds nothing greater than the pivot and i to hi nothing
            // smaller. A record left between them equals the pivot and is in its final place.
            if (j - lo < hi - i) {
                if (i < hi)
                    pending.emplace_back(i, hi);
                hi = j;
            } else {
                if (lo < j)
                    pending.emplace_back(lo, j);
                lo = i;
            }
        }
    }
}

// Mode 0 sorts the class, mode 1 only restacks the window's objects and mode 2 does both.
// Duplicate section markers are deleted in every mode, because the records are always read. The
// answer tells whether the class was changed.
bool REPnormaliseFields(wrfmt& f, repdesignwin* window, int mode)
{
    const std::int32_t before = f.firstListCount();
    std::vector<qrepsortrec> recs = readRecords(f);
    bool changed = std::int32_t(recs.size()) != before;
    if (mode == 0 || mode == 2) {
        std::vector<qrepsortrec> order = regroup(recs);
        sortRuns(order);
        for (std::size_t i = 0; i < order.size(); ++i)
            changed = changed || order[i].row != std::int16_t(i + 1);
        // The rows must be moved before the lines are written: only then is order[i] the field in
        // row i + 1.
        reorderRows(f, order);
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i].line != order[i].oldLine) {
                WRFMTsetCurrentField(f, int(i + 1));
                f.setFieldLong(WRfldTop, order[i].line);
                changed = true;
            }
        WRFMTsetCurrentField(f, 0);
    }
    if (window && (mode == 1 || mode == 2))
        REPrestackObjects(*window, mode == 2);
    return changed;
}

// ---- the edit copy

void REPmakeEditCopy(REPlayout& layout, bool normalise)
{
    layout.stateFlags &= ~REPstateStructure;
    // The real class is put in order before the copy is made from it, so that the copy starts from
    // sorted fields.
    if (normalise)
        if (std::unique_ptr<wrfmt> real = WRFMTconstructFromData(layout.real))
            REPnormaliseFields(*real, nullptr, 0);
    tqappfile* library = layout.real.library;
    libfile* owner = nullptr;
    std::int32_t super = 0;
    // Without an existing class and a superclass there is nothing inherited to show, so the real
    // class itself is edited.
    if (!CLASSREF::exists(layout.real) || !library->getSuperclass(layout.real.number, owner, super, nullptr) ||
        !owner || !super) {
        layout.edited = layout.real;
        layout.stateFlags &= ~(REPstateHasCopy | REPstateHasSuper);
        return;
    }
    layout.stateFlags |= REPstateHasSuper;
    // An earlier copy must go before layout.edited is overwritten, since that is the only place
    // its number is looked up for dropping.
    REPdropEditCopy(layout);
    int error = 0;
    std::unique_ptr<wrfmt> run = REPopenRunFormat(layout.real, error);
    crb* record = run && run->hasRecord() ? crb::crbCopy(*run->record(), error) : nullptr;
    CLASSREF made{library, 0};
    CLASSREF superRef{static_cast<tqappfile*>(owner), super};
    // On failure the copy flag stays clear, so isCopy answers false and accessors change the real
    // class directly, with no write-back.
    if (!record || CLASSREF::newCacheClass(made, record, &superRef, nullptr) != 0) {
        // Without a copy the class's own fields are edited as they stand.
        layout.edited = layout.real;
        return;
    }
    // The copy's rows keep their levels in the line origin (bits 16 to 30).
    layout.edited = made;
    layout.stateFlags |= REPstateHasCopy;
}

void REPdropEditCopy(REPlayout& layout)
{
    if (!(layout.stateFlags & REPstateHasCopy))
        return;
    // The library may have been closed since the copy was made; then there is no class to drop,
    // but the layout is still turned back to the real class.
    if (libfile::isRegistered(layout.edited.library) && layout.edited.library->isOpen())
        layout.edited.library->dropClass(layout.edited.number);
    layout.stateFlags &= ~REPstateHasCopy;
    layout.edited = layout.real;
}

// ---- the field accessor

repfieldaccess::repfieldaccess(REPlayout& body, int field, bool writeBack, int* error)
    : wrfmt(body.edited.library, body.edited.number, true, error), body_(&body), writeBack_(writeBack)
{
    // field_ takes the field that is actually current, not the argument. The other methods treat 0
    // as no field.
    WRFMTsetCurrentField(*this, field);
    field_ = currentField();
}

repfieldaccess::repfieldaccess(const CLASSREF& cls, int field, bool writeBack, int* error)
    : wrfmt(cls.library, cls.number, true, error), writeBack_(writeBack)
{
    WRFMTsetCurrentField(*this, field);
    field_ = currentField();
}

// Changes reach the real class when the accessor goes out of scope. Callers that rebuild the
// design objects from the class must therefore end the accessor's block first.
repfieldaccess::~repfieldaccess() { REPwriteBack(*this); }

bool repfieldaccess::isCopy() const
{
    return body_ && (body_->stateFlags & REPstateHasCopy) && classNumber() == body_->edited.number &&
           body_->edited.number != body_->real.number;
}

void repfieldaccess::select(int field)
{
    // The write-back uses field_, so the field being left must be written before another one is
    // selected.
    REPwriteBack(*this);
    WRFMTsetCurrentField(*this, field);
    field_ = currentField();
}

// The copy also holds inherited fields, so its field numbers can differ from the real class's, and
// the ident links the two. The answer is 0 when the real class has no such field.
int repfieldaccess::realFieldNumber()
{
    if (!isCopy() || field_ == 0)
        return field_;
    std::unique_ptr<wrfmt> real = WRFMTconstructFromData(body_->real);
    WRFMTsetCurrentField(*this, field_);
    if (!real || !WRFMTselectFieldByNumberOrIdent(*real, WRFMTcurrentFieldIdent(*this)))
        return 0;
    return real->currentField();
}

void REPwriteBack(repfieldaccess& a)
{
    if (!a.writeBack_ || !a.isCopy() || a.field_ == 0 || !a.fieldExists(a.field_))
        return;
    std::unique_ptr<wrfmt> real = WRFMTconstructFromData(a.body_->real);
    WRFMTsetCurrentField(a, a.field_);
    const std::int32_t ident = WRFMTcurrentFieldIdent(a);
    // A field that exists only in the copy, such as an inherited one, is not written. The ident is
    // compared again so that a lookup which lands on another field overwrites nothing.
    if (!real || !WRFMTselectFieldByNumberOrIdent(*real, ident) || WRFMTcurrentFieldIdent(*real) != ident)
        return;
    str255 name;
    WRFMTcurrentFieldName(a, name);
    real->setLineText(real->currentField(), name);
    crb* from = WRFMTselectField(a, a.field_, false, false);
    crb* to = WRFMTfieldRecordAt(*real, true);
    if (!from || !to)
        return;
    // Only columns with a value are carried over; an empty one leaves the real class's value
    // standing.
    for (int c = 1; c <= REPlastFieldProperty; ++c) {
        fldval* v = from->getFieldVal(c, false);
        if (!v || v->isEmpty())
            continue;
        if (c == WRfldTop) {
            const std::int32_t line = std::clamp<std::int32_t>(v->getLong(), 0, a.body_->last());
            to->setLong(c, a.body_->lines.empty() ? v->getLong() : a.body_->lines[std::size_t(line)].classLine);
        } else {
            to->assignCol(c, *v, true, false, true);
        }
        to->markChanged(c);
    }
    real->markSlotChanged(0);
}

void repfieldaccess::REPmoveMarkerToLine(std::int32_t target)
{
    if (field_ == 0 || !body_)
        return;
    WRFMTsetCurrentField(*this, field_);
    const std::int32_t ident = WRFMTcurrentFieldIdent(*this);
    const std::int32_t n = fieldLong(WRfldTop);
    const std::int32_t b = std::min(target, maxLine);
    auto shift = [](wrfmt& f, std::int32_t ident, std::int32_t from, std::int32_t to) {
        if (to < from) {
            REPdeleteLines(f, to, from - 1);
        } else {
            for (std::int32_t k = from; k < to && k < maxLine; ++k)
                REPinsertLine(f, from);
        }
        (void)ident;
    };
    if (isCopy()) {
        if (std::unique_ptr<wrfmt> real = WRFMTconstructFromData(body_->real)) {
            // The real class is shifted by the same distance from its own line number. With n 7,
            // classLine 4 and a target of 9, the real marker goes from 4 to 6.
            const std::int32_t i = n >= 0 && n <= body_->last() ? body_->lines[std::size_t(n)].classLine : n;
            shift(*real, ident, i, b + i - n);
            real->saveClass(false);
        }
        // The copy is made again after the save, because its lines and those of the real class
        // have to correspond.
        REPmakeEditCopy(*body_, false);
    } else {
        shift(*this, ident, n, b);
    }
    // The marker is looked up again by the ident taken at the start, since inserting or deleting
    // lines is no guarantee that its field number stays the same.
    WRFMTsetCurrentField(*this, 0);
    WRFMTselectFieldByNumberOrIdent(*this, ident);
    field_ = currentField();
}
