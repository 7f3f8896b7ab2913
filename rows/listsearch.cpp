// Searching the rows of a list with a test, and merging the rows of another list.
//
// A search examines rows from the first (or from the one after the current line) to the last,
// each made the current line while the test runs and the current line put back after it. It
// either finds the first row the test holds for, or selects and deselects rows by the test.
// Before every row whose number is a multiple of 64 it tests for a user break.
//
// A merge appends rows of a source list, its columns matched to this list's by position or by
// name; every 32nd source row tests for a user break.
#include <vector>

#include "core/errnums.h"
#include "core/ticks.h"
#include "rows/errnums.h"
#include "rows/qlist.h"

namespace {

// The break test of the searches and merges.
bool userBreak() { return TIMEdelay(true, 20, false); }

// The test for one row with the row made the current line, put back afterwards.
int testRow(qlist& list, const qlist::rowTest& test, std::int32_t row)
{
    if (!test)
        return 0;
    const std::int32_t saved = list.curRow();
    list.setCurRow(row);
    const int answer = test(list, row);
    list.setCurRow(saved);
    return answer;
}

}  // namespace

int qlist::searchByCalculation(const rowTest& test, bool fromStart, bool onlySelected, bool selectMatches,
                               bool deselectNonMatches, std::int32_t& found)
{
    found = 0;
    if (isRow())
        return 1;
    // Selecting matches among selected rows only has nothing to examine.
    if (onlySelected && selectMatches && !deselectNonMatches)
        return 0;
    const std::int32_t start = fromStart ? 1 : cur_ + 1;
    bool changed = false;
    int result = 0;
    for (std::int32_t i = start < 1 ? 1 : start; i <= rowCount(); ++i) {
        if (i % 64 == 0 && userBreak()) {
            result = ERRuserBreak;
            break;
        }
        const bool selected = getRowFlag(i, 0);
        if (!selectMatches && !deselectNonMatches) {
            if (onlySelected && !selected)
                continue;
        } else if (selectMatches && !deselectNonMatches) {
            if (selected)
                continue;
        } else if (!selectMatches && deselectNonMatches) {
            if (!selected)
                continue;
        }
        const int answer = testRow(*this, test, i);
        if (answer != 0 && answer != 1) {
            result = answer;
            break;
        }
        const bool holds = answer == 0;
        if (!selectMatches && !deselectNonMatches) {
            if (holds) {
                found = i;
                cur_ = i;
                break;
            }
            continue;
        }
        bool touched = false;
        if (holds && selectMatches) {
            if (!selected)
                setRowFlag(i, true, 0);
            touched = true;
        } else if (!holds && deselectNonMatches && selected) {
            setRowFlag(i, false, 0);
            touched = true;
        }
        if (touched && found == 0)
            found = i;
        changed = changed || touched;
    }
    if (changed)
        notifyChange(LSTchangeSelection);
    return result;
}

int qlist::merge(bool byName, bool onlySelected, qlist& source, std::int32_t singleRow, bool clearFirst)
{
    if (isRow())
        return 1;
    if (&source == this) {
        // Merging a list into itself works on a copy, so that the rows it adds are not read again.
        qlist copy;
        copy.workList_ = 1;
        if (int e = copy.copyFrom(source))
            return e;
        return merge(byName, onlySelected, copy, singleRow, clearFirst);
    }
    if (clearFirst)
        clearAllRows();
    // The column of this list each source column goes to (0: skipped).
    const int sourceColumns = source.getKind() == LSTtext ? 1 : source.colCnt();
    std::vector<int> map(static_cast<std::size_t>(sourceColumns) + 1, 0);
    const LSTrefServices& rs = LSTrefServicesGet();
    for (int j = 1; j <= sourceColumns; ++j) {
        int target = j;
        if (byName) {
            target = 0;
            if (FVALREF* ref = source.getColumnSource(j)) {
                target = findColumnByRef(*ref, false);
                if (rs.free)
                    rs.free(ref);
            }
            if (target < 1) {
                str255 name;
                source.getColumnName(j, 0, name);
                target = name.isEmpty() ? 0 : findColumnByName(name);
            }
        }
        const int columns = kind_ == LSTtext ? 1 : colCnt();
        map[static_cast<std::size_t>(j)] = target >= 1 && target <= columns ? target : 0;
    }
    std::int32_t first = 1, last = source.isRow() ? 1 : source.rowCount();
    if (singleRow >= 1) {
        if (singleRow > last)
            return 0;
        first = last = singleRow;
    }
    for (std::int32_t i = first; i <= last; ++i) {
        if (i % 32 == 0 && userBreak())
            return ERRuserBreak;
        if (onlySelected && !source.isRow() && !source.getRowFlag(i, 0))
            continue;
        std::int32_t row = 0;
        if (int e = addRow(&row))
            return e;
        for (int j = 1; j <= sourceColumns; ++j) {
            const int target = map[static_cast<std::size_t>(j)];
            if (target == 0)
                continue;
            fldvalbuf v;
            source.getColVal(source.isRow() ? 1 : i, j, 127, 0, v);
            putColVal(row, target, v);
        }
    }
    return 0;
}
