// Item references stored through a field reference bound to a list cell.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calc/valueref.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/listitems.h"
#include "notation/params.h"
#include "notation/stepitems.h"
#include "notation/tests/support.h"
#include "rows/recdef.h"

namespace {

RECREF noContext;

constexpr int textId = 444;

// A thing with a name and a text that an item stands for; copies of the item share it.
struct namedThing {
    std::string name;
    std::string text;
};

class namedItem : public notationitem {
public:
    explicit namedItem(namedThing& thing) : notationitem(1, nullptr, 60, NOTfullChildList()), thing_(thing) {}
    notationitem* duplicate(uint32_t* serialOut) override
    {
        auto* d = new namedItem(thing_);
        if (serialOut)
            *serialOut = d->serial();
        return d;
    }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        if (m3 == 0 && m1 == NOTidName && m2 == 0) {
            result.setCharData(STRtagInternal, thing_.name.data(), int32_t(thing_.name.size()), 0);
            return 1;
        }
        if (m3 == 0 && m1 == textId && m2 == 0) {
            result.setCharData(STRtagInternal, thing_.text.data(), int32_t(thing_.text.size()), 0);
            return 1;
        }
        if (m3 == 0 && m1 == textId && m2 == NOTidAssign) {
            fldvalbuf v;
            params.get(1, v);
            thing_.text = textOf(v);
            result.setLong(1);
            return 1;
        }
        return notationitem::callMethod(m1, m2, m3, params, result);
    }

private:
    namedThing& thing_;
};

int callCell(notationitem* cell, int m1, int m2, fldval* given, fldval& result)
{
    fldval* one[1] = {given};
    notationparams p(cell, &noContext, one, given ? -1 : 0);
    if (!given)
        p.countField = NOTnoParams;
    return cell->callMethod(m1, m2, 0, p, result);
}

// A member after a cell that holds an item reference is the referred item's: its name, its
// properties and assignments to them; the cell's own ids and other cells stay the list's.
TEST(ItemReferenceCells, AMemberAfterACellHoldingAReferenceIsTheReferredItems)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    RECDEFsetColumnType(*def, 1, fftdesc{fftItemRef, 0, 0});
    RECDEFsetColumnName(*def, 1, str255("ref"));
    RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 0});
    RECDEFsetColumnName(*def, 2, str255("label"));
    auto* list = new qlist(LSTstandard);
    list->setRecordDefinition(def, true, false);
    for (int i = 0; i < 2; ++i) {
        int32_t row = 0;
        list->addRow(&row);
    }
    namedThing thing{"eCity", "Oslo"};
    fldvalbuf reference;
    reference.setItemRef(new namedItem(thing), true);
    list->putColVal(1, 1, reference);
    list->setCurRow(1);
    fldvalbuf held;
    held.setList(list, true, false);
    fldval* cell = &held;
    notationitem* root = NOTnewValueRefItem(&cell, false);

    struct readCase {
        int16_t column;
        int32_t row;
        int id;
        std::string answer;
    };
    const readCase reads[] = {
        {1, 1, NOTidName, "eCity"}, {1, 0, NOTidName, "eCity"},  // row 0: the current line
        {1, 1, textId, "Oslo"},
        {1, 2, NOTidName, "ref"},    // an empty reference: the column's name
        {2, 1, NOTidName, "label"},  // no reference in the cell
    };
    for (const readCase& c : reads) {
        std::unique_ptr<notationitem> item(LSTnewCellItem(*list, c.column, c.row, root));
        fldvalbuf result;
        EXPECT_EQ(callCell(item.get(), c.id, 0, nullptr, result), 1) << c.column << " " << c.row << " " << c.id;
        EXPECT_EQ(textOf(result), c.answer) << c.column << " " << c.row << " " << c.id;
    }

    // Reading the other rows put line 1 back in its stored form, which a test item does not
    // survive: the reference goes in again.
    list->putColVal(1, 1, reference);
    std::unique_ptr<notationitem> item(LSTnewCellItem(*list, 1, 1, root));
    fldvalbuf text, result;
    text.setCharData(STRtagInternal, "Bergen", 6, 0);
    EXPECT_EQ(callCell(item.get(), textId, NOTidAssign, &text, result), 1);
    EXPECT_EQ(thing.text, "Bergen");
    // The cell's number is still its column's.
    EXPECT_EQ(callCell(item.get(), NOTidIdent, 0, nullptr, result), 1);
    EXPECT_EQ(result.getLong(), 1);
    item.reset();
    delete root;
}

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
