// Item references stored through a field reference bound to a list cell.
#include <gtest/gtest.h>

#include "calc/valueref.h"
#include "notation/listitems.h"
#include "notation/stepitems.h"
#include "notation/tests/support.h"
#include "rows/recdef.h"

namespace {

RECREF noContext;

TEST(ItemReferenceCells, OnlyAnItemReferenceColumnTakesTheReference)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    RECDEFsetColumnType(*def, 1, fftdesc{fftItemRef, 0, 0});
    RECDEFsetColumnName(*def, 1, str255("ref"));
    RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 0});
    RECDEFsetColumnName(*def, 2, str255("name"));
    auto* list = new qlist(LSTstandard);
    list->setRecordDefinition(def, true, false);
    for (int i = 0; i < 2; ++i) {
        int32_t row = 0;
        list->addRow(&row);
    }
    list->unloadRow();
    list->setCurRow(1);
    fldvalbuf held;
    held.setList(list, true, false);
    fldval* cell = &held;
    notationitem* root = NOTnewValueRefItem(&cell, false);

    struct cellCase {
        int16_t column;
        int32_t row;
        bool stored;
        int32_t rowStored;  // where the reference lands
    };
    const cellCase cases[] = {
        {1, 2, true, 2},  {1, 0, true, 1},  // row 0: the current line
        {2, 2, false, 0},                   // a character column refuses
        {1, 3, false, 0},                   // past the last line
        {3, 1, false, 0},                   // no such column
    };
    for (const cellCase& c : cases) {
        for (int32_t r = 1; r <= 2; ++r) {
            fldvalbuf none;
            none.setEmptyChar(0);
            list->putColVal(r, 1, none);
        }
        notationitem* item = LSTnewCellItem(*list, c.column, c.row, root);
        FVALREF bound;
        bound.setItem(noContext, item, false, false);
        fldvalbuf five;
        five.setLong(5);
        EXPECT_EQ(NOTassignItemRef(noContext, bound, five), c.stored) << c.column << " " << c.row;
        for (int32_t r = 1; r <= 2; ++r) {
            fldvalbuf got;
            list->getColVal(r, 1, 127, 0, got);
            // The list keeps the reference in its stored form: any item but the empty one.
            notationitem* it = got.type() == fftItemRef ? got.getItemRef(false, true) : nullptr;
            bool holdsItem = it && !it->isEmptyPlain();
            EXPECT_EQ(holdsItem, r == c.rowStored) << c.column << " " << c.row << " row " << r;
        }
        bound.releaseItem();
        // The cell item hangs below a clone of the root: deleting it leaves the root.
        delete item;
    }
    delete root;
}

}  // namespace
