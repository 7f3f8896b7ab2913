// What the files of the list notation share (listitems.cpp, listdefine.cpp, smartitems.cpp); not
// for other modules.
#pragma once

#include <cstdint>
#include <memory>

#include "calc/calcbuf.h"
#include "calc/rowcontext.h"
#include "notation/listitems.h"

class handle;
struct RECREF;

namespace LSTN {

// Ids of the list notation (names are texts 26000 + id).
enum : int {
    idValue = 0,
    idName = 1,
    idAssign = 9,
    idMayAssign = 11,
    idItem = 24,
    idNumber = 25,
    idByName = 40,
    idByNumber = 41,
    idFirst = 42,
    idAdd = 44,
    idAddBefore = 45,
    idAddAfter = 46,
    idNext = 47,
    idRemove = 49,
    idCount = 53,
    idSmart = 340,
    idStatusSelect = 349,
    idRowGroup = 350,
    idAddFilter = 351,
    idRemoveFilters = 352,
    idReapplyFilters = 353,
    idFilterGroup = 354,
    idFilterText = 355,
    idRowStatus = 356,
    idRowVisible = 357,
    idRowVisibleNumber = 358,
    idRowFilterLevel = 359,
    idOldContents = 360,
    idNewContents = 361,
    idRowInt2 = 362,
    idRowValue3 = 363,
    idColumnType = 441,
    idSourceText = 443,
    idSelected = 507,
    idColumnSubtype = 600,
    idColumnLength = 601,
    idNewSources = 609,
    idPropertyObject = 610,
    idTotal = 615,
    idAverage = 616,
    idMinimum = 617,
    idMaximum = 618,
    idRowCount = 620,
    idMaxRows = 621,
    idCurRow = 622,
    idRowNumber = 622,
    idColCount = 623,
    idColumns = 624,
    idNotStandard = 625,
    idDefine = 626,
    idClear = 627,
    idDefineFromClass = 628,
    idDefineFromList = 629,
    idType = 630,
    idSubtype = 631,
    idLength = 632,
    idSearch = 633,
    idSort = 634,
    idMerge = 635,
    idRowToVariables = 636,
    idVariablesToRow = 637,
    idAssignRow = 638,
    idRemoveDuplicates = 639,
    idTableColumnFirst = 911,  // column attributes a table instance answers: 911, 912 and 949
    idTableColumnSecond = 912,
    idTableColumnThird = 949,
    idSourceTextDesign = 1043,
    constAllSelected = 1065,
    constAllUnselected = 1066,
    idListTotal = 1099,
    idRowInt4 = 1128,
    idRowValue5 = 1129,
};

const RECREF& contextOf(const notationparams& params);
// A new item reference to the item (owned by the value); an empty item reference for none.
void itemRef(fldval& result, notationitem* item);
notationitem* cloneOf(notationitem* item);
// Row 0 is the current line; a row list always uses its row 1.
std::int32_t rowOf(qlist& list, std::int32_t row);
// The calculation of parameter n as a row test with its tokens and kind; false when it has none.
bool calculationParam(const notationparams& params, int n, qlist::rowTest& out, handle& tokens, int& kind);
// A test of one row from a calculation given in the context.
qlist::rowTest calculationTest(const RECREF& ctx, int kind, const unsigned char* tokens, std::int32_t length);

// A calculation evaluated for rows of a list: while it runs for a row, the variables it names read
// that row's columns (calc/rowcontext.h). Whether the row is also the list's current line is the
// caller's choice.
struct rowCalculation {
    calcbuf calc;
    std::unique_ptr<CALCrowContext> rows;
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
