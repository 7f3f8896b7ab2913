// The shell's three methods of the root: $succeed, $getprinters and $flashframe answer as plain
// calls, and a call that asks something of their names goes to the root's common handling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Calls three methods of a root item by id and checks both the return value and the value left in
// the result. The fixture copies the service table, puts its own printer list in the copy and
// registers it before the root item is made; the saved table goes back after the test.
// $getprinters works on the list inside the parameter value, so the test reads the rows back from
// that same value.
RECREF noContext;

int call(notationitem* item, int m1, int m2, std::vector<fldval*> params, fldval& result)
{
    // The count goes in negated: one parameter is passed as -1.
    notationparams p(item, &noContext, params.data(), -static_cast<int32_t>(params.size()));
    // An empty list would give a count of 0, so the count field is set to NOTnoParams to say that
    // the call has no parameters.
    if (params.empty())
        p.countField = NOTnoParams;
    return item->callMethod(m1, m2, 0, p, result);
}

std::string cellText(qlist& list, int32_t row, int col)
{
    fldvalbuf v;
    list.getColVal(row, col, fftChar, 0, v);
    str255 s;
    v.getChar(s);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

class ShellMethods : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = NOTserviceTable();
        // A copy is changed, so the services other than listPrinters stay as registered and saved
        // can be put back unaltered.
        NOTservices s = saved;
        // Two printers, the second current; the rows the list had go.
        s.listPrinters = [](qlist& list) -> int32_t {
            // Without this the stale row that one test adds would stay in front: three rows
            // instead of two, with Archive at row 2 as the current one.
            list.setRowCount(0, true);
            for (const char* name : {"Archive", "Office"}) {
                int32_t row = 0;
                list.addRow(&row);
                fldvalbuf v;
                v.setChar(str255(name, STRtagInternal), 0);
                list.putColVal(row, 1, v);
            }
            list.setCurRow(2);
            return 2;
        };
        NOTsetServices(std::move(s));
        root.reset(NOTnewItem());
    }
    void TearDown() override { NOTsetServices(std::move(saved)); }
    NOTservices saved;
    std::unique_ptr<notationitem> root;
};

TEST_F(ShellMethods, SucceedAndFlashAnswerOne)
{
    for (int id : {NOTidSucceed, NOTidFlashFrame}) {
        fldvalbuf result;
        // The return value 1 says that the call was answered; the method's own answer is in
        // result.
        ASSERT_EQ(call(root.get(), id, 0, {}, result), 1) << id;
        EXPECT_EQ(result.getLong(), 1) << id;
    }
}

TEST_F(ShellMethods, APrinterListGetsItsColumnAndThePrintersWithTheCurrentOneCurrent)
{
    auto* list = new qlist();
    int32_t stale = 0;
    list->addRow(&stale);  // a row without columns: the list is refilled whole
    fldvalbuf value, result;
    value.setList(list, true, false);
    ASSERT_EQ(call(root.get(), NOTidGetPrinters, 0, {&value}, result), 1);
    // 0 tells that the list was filled; a text parameter or no parameter gives 1.
    EXPECT_EQ(result.getLong(), 0);
    qlist* filled = value.getList(false, false, false);
    ASSERT_NE(filled, nullptr);
    ASSERT_EQ(filled->colCnt(), 1);
    fftdesc type;
    filled->getColumnType(1, type);
    EXPECT_EQ(type.type, fftChar);
    EXPECT_EQ(type.length, 255);
    ASSERT_EQ(filled->rowCount(), 2);
    EXPECT_EQ(cellText(*filled, 1, 1), "Archive");
    EXPECT_EQ(cellText(*filled, 2, 1), "Office");
    EXPECT_EQ(filled->curRow(), 2);
}

TEST_F(ShellMethods, AListWithColumnsKeepsThemAndOtherParametersAnswerOne)
{
    auto* list = new qlist();
    fftdesc text40;
    text40.type = fftChar;
    text40.length = 40;
    list->addColumn(nullptr, text40);
    list->addColumn(nullptr, text40);
    fldvalbuf value, result;
    value.setList(list, true, false);
    ASSERT_EQ(call(root.get(), NOTidGetPrinters, 0, {&value}, result), 1);
    EXPECT_EQ(result.getLong(), 0);
    // Both 40-character columns remain; the 255-character column is made for a list without
    // columns.
    EXPECT_EQ(value.getList(false, false, false)->colCnt(), 2);

    fldvalbuf text;
    text.setChar(str255("not a list", STRtagInternal), 0);
    ASSERT_EQ(call(root.get(), NOTidGetPrinters, 0, {&text}, result), 1);
    EXPECT_EQ(result.getLong(), 1);
    ASSERT_EQ(call(root.get(), NOTidGetPrinters, 0, {}, result), 1);
    EXPECT_EQ(result.getLong(), 1);
}

TEST_F(ShellMethods, AskingOfTheNameGoesToTheCommonHandling)
{
    fldvalbuf result;
    // NOTidName as the second id asks for the name of $succeed instead of running it, which would
    // have left 1 in result.
    ASSERT_EQ(call(root.get(), NOTidSucceed, NOTidName, {}, result), 1);
    str255 name;
    result.getChar(name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())), "$succeed");
}

}  // namespace
