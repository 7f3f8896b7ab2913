// What the files of the list notation share (listitems.cpp, listcells.cpp, listattributes.cpp,
// listdefine.cpp, smartitems.cpp); not for other modules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "calc/calcbuf.h"
#include "calc/rowcontext.h"
#include "notation/errnums.h"
#include "notation/listitems.h"

class handle;
struct RECREF;

namespace LSTN {

// Ids of the list notation under the names this code uses for them (notation/errnums.h).
enum : int {
    idValue = NOTidValue,
    idName = NOTidName,
    idAssign = NOTidAssign,
    idMayAssign = NOTidAvailable,
    idItem = NOTidGroup,
    idNumber = NOTidIdent,
    idByName = NOTidFindName,
    idByNumber = NOTidMember,
    idFirst = NOTidFirst,
    idAdd = NOTidAdd,
    idAddBefore = NOTidInsertBefore,
    idAddAfter = NOTidInsertAfter,
    idNext = NOTidNext,
    idRemove = NOTidRemove,
    idCount = NOTidCount,
    idSmart = NOTidIsSmart,
    idStatusSelect = NOTidShowByStatus,
    idRowGroup = NOTidAllRows,
    idAddFilter = NOTidAddFilter,
    idRemoveFilters = NOTidRemoveFilters,
    idReapplyFilters = NOTidReapplyFilters,
    idFilterGroup = NOTidFilterLevels,
    idFilterText = NOTidFilterText,
    idRowStatus = NOTidRowStatus,
    idRowVisible = NOTidIsVisible,
    idRowVisibleNumber = NOTidVisibleLine,
    idRowFilterLevel = NOTidFilterLevel,
    idOldContents = NOTidOldContents,
    idNewContents = NOTidNewContents,
    idRowInt2 = NOTidStatusNumber,
    idRowValue3 = NOTidStatusValue,
    idColumnType = NOTidListColumnType,
    idSourceText = NOTidListSourceText,
    idSelected = NOTidIsSelected,
    idColumnSubtype = NOTidListColumnSubtype,
    idColumnLength = NOTidListColumnLength,
    idNewSources = NOTidSetSources,
    idPropertyObject = NOTidListPropertyObject,
    idTotal = NOTidTotal,
    idAverage = NOTidAverage,
    idMinimum = NOTidSmallest,
    idMaximum = NOTidLargest,
    idRowCount = NOTidLineCount,
    idMaxRows = NOTidLineMax,
    idCurRow = NOTidCurrentLine,
    idRowNumber = NOTidCurrentLine,
    idColCount = NOTidColCount,
    idColumns = NOTidCols,
    idNotStandard = NOTidFixedLayout,
    idDefine = NOTidDefineWith,
    idClear = NOTidClear,
    idDefineFromClass = NOTidDefineFromClass,
    idDefineFromList = NOTidCopyDefinition,
    idType = NOTidListType,
    idSubtype = NOTidListSubtype,
    idLength = NOTidListLength,
    idSearch = NOTidSearchRows,
    idSort = NOTidSortRows,
    idMerge = NOTidMergeRows,
    idRowToVariables = NOTidRowToVariables,
    idVariablesToRow = NOTidRowFromCalculations,
    idAssignRow = NOTidAssignRow,
    idRemoveDuplicates = NOTidDropDuplicates,
    idTableColumnFirst = NOTidListTableColumnFirst,  // column attributes a table instance answers: 911, 912 and 949
    idTableColumnSecond = NOTidListTableColumnSecond,
    idTableColumnThird = NOTidListTableColumnThird,
    idSourceTextDesign = NOTidListSourceTextDesign,
    constAllSelected = 1065,
    constAllUnselected = 1066,
    idListTotal = NOTidTotalOf,
    idRowInt4 = NOTidStatusNumber2,
    idRowValue5 = NOTidStatusValue2,
};

// The count, total, smallest and largest of the values added (NULL values left out), and the
// most decimal places they had; the answer for one of the aggregate ids.
struct tally {
    std::int32_t n = 0;
    int places = 0;
    double sum = 0, low = 0, high = 0;

    void add(fldval& v)
    {
        if (v.isNull())
            return;
        int p = 0;
        bool ok = true;
        const double x = v.getNum(p, ok);
        places = std::max(places, p);
        if (n == 0 || x < low)
            low = x;
        if (n == 0 || x > high)
            high = x;
        sum += x;
        ++n;
    }
    // The average is floating; the other numbers have the places given.
    void answer(int id, int resultPlaces, fldval& result) const
    {
        switch (id) {
        case idCount: result.setLong(n); break;
        case idAverage: result.setNum(n ? sum / n : 0, FVALfloating); break;
        case idMinimum: result.setNum(low, resultPlaces); break;
        case idMaximum: result.setNum(high, resultPlaces); break;
        default: result.setNum(sum, resultPlaces); break;
        }
    }
};

// Whether the item is a column, row or cell item of a list.
bool isListItem(notationitem* item);
const RECREF& contextOf(const notationparams& params);
// The value of parameter n as a number, or the row of a row item of this list.
bool rowParam(qlist& list, notationparams& params, int n, std::int32_t& row);
// What may follow a column, a row and a cell in a path.
uint16_t* columnChildren();
uint16_t* rowChildren();
uint16_t* cellChildren();
// A new item reference to the item (owned by the value); an empty item reference for none.
void itemRef(fldval& result, notationitem* item);
notationitem* cloneOf(notationitem* item);
// Row 0 is the current line; a row list always uses its row 1.
std::int32_t rowOf(qlist& list, std::int32_t row);
// A copy of item as the parent of a member of its group: with the group's step (a plain item of
// the group's id) above, unless item is that step already.
notationitem* underGroupStep(notationitem* item, int group);
// The list a cell item's cell holds (its row loaded for update), or null when it holds none.
qlist* listInCell(notationitem* cell);
// The calculation of parameter n as a row test with its tokens and kind; false when it has none.
bool calculationParam(const notationparams& params, int n, qlist::rowTest& out, handle& tokens, int& kind);
// A test of one row from a calculation given in the context.
qlist::rowTest calculationTest(const RECREF& ctx, int kind, const unsigned char* tokens, std::int32_t length);

// A calculation evaluated for rows of a list: while it runs for a row, the variables it names read
// that row's columns (calc/rowcontext.h). Whether the row is also the list's current line is the
// caller's choice.
struct rowCalculation {
    calcbuf calc;
    std::unique_ptr<DMvarIter> rows;
    // The calculation's value for the row; 0 or the evaluation's error.
    int evaluate(qlist& list, std::int32_t row, fldval& out);
};

// The list methods that define a list anew (609, 626, 628, 629); 1 when answered.
int defineMethod(notationitem* item, qlist& list, int id, notationparams& params, fldval& result);
// The row methods 636 and 637 and the list property object (610, and any id when the list's
// property-object flag is set); 1 when answered.
int rowTransfer(qlist& list, std::int32_t row, int id, notationparams& params, fldval& result);
int propertyObjectCall(qlist& list, std::int32_t row, int id, notationparams& params, fldval& result);
// The column item's type, source and position properties and the table instance's column
// attributes; 1 when answered.
int columnProperty(LSTcolumnItem& item, qlist& list, int m1, int m2, notationparams& params, fldval& result);
// A call of the list's table instance (column 0 for the list itself); false when it has none or
// it does not answer.
bool tableInstanceCall(qlist& list, int column, int m1, int m2, int m3, notationparams& params, fldval& result);

// The smart list's list methods (341 to 354) and row methods; 1 when answered.
int smartMethod(notationitem* item, qlist& list, int id, notationparams& params, fldval& result);
// The members of the groups of a smart list's rows (350) and filter levels (354).
int smartGroup(notationitem* item, qlist& list, int group, int member, notationparams& params, fldval& result);
int smartRowMethod(notationitem* item, qlist& list, std::int32_t row, int id, int op, notationparams& params,
                   fldval& result);

}  // namespace LSTN
