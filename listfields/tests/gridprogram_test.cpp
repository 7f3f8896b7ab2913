// A whole program with a string grid over a window's list variable: a person clicks into a cell,
// types and presses Tab (through the display's lowest input level on the headless display). The
// list takes the text only once the grid's method accepted it; a row the method keeps refuses it,
// and the editor stays on that cell with what was typed.
#include <gtest/gtest.h>

#include <string>

#include "fields/names.h"
#include "fields/tests/program.h"
#include "listfields/celleditors.h"
#include "listfields/stringgrid.h"
#include "listfields/tests/gridsupport.h"
#include "os/input.h"

namespace {

class GridProgram : public ::testing::Test, public fldtest::Program {
protected:
    void start() { Program::start(ZV_LISTFIELDS_PROGRAMS "/typing", "gridprogram"); }
    void TearDown() override { stop(); }
    static fldstrgrid* gridOf(const char* name)
    {
        for (xwnd* o = XWNDtopWindow(); o; o = o->next) {
            fldbasic* w = FLDisField(o->rootField) ? o->rootField : nullptr;
            for (fldbasic* f = w ? w->firstChild : nullptr; f; f = f->nextSibling)
                if (FLDgetName(w, f) == name)
                    return GRIDasStringGrid(f);
        }
        return nullptr;
    }
    // A click on a point of the grid's cell window.
    static void clickAt(fldstrgrid* g, qpoint p)
    {
        WNDmapWindowPoint(g->fieldWindow, 0, &p);
        os::inputClick(os::Point{p.x, p.y});
        pumpAWhile();
    }
    static void type(const std::string& text)
    {
        for (char c : text)
            os::inputChar(uint8_t(c));
        pumpAWhile();
    }
    static std::string cell(fldstrgrid* g, int32_t row, int column) { return gridtest::cellText(g, row, column); }
};

TEST_F(GridProgram, TypedCellsReachTheListOnlyWhenTheMethodAcceptsThem)
{
    start();
    libfile::start(library, true, 0, nullptr, 0);
    pumpAWhile();
    fldstrgrid* g = gridOf("gNames");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rowCount, 3);
    EXPECT_EQ(g->columnCount, 2);
    EXPECT_EQ(g->fixedColumns, 0);
    ASSERT_NE(g->editor, nullptr);

    // The first cell of Ada's row: the first row below the header.
    clickAt(g, qpoint{5, 3});
    ASSERT_EQ(g->currentRow, 2);
    ASSERT_EQ(g->currentColumn, 1);
    EXPECT_EQ(g->editor->str(), "Ada");
    type("Grace");
    EXPECT_EQ(g->editor->str(), "Grace");
    EXPECT_EQ(cell(g, 2, 1), "Ada");
    os::inputKeyPress(os::vk::tab);
    ASSERT_TRUE(within([&] { return logged("At 2,2: Grace Lovelace / Alan Turing"); }, 3000))
        << (log.empty() ? "" : log.back());
    EXPECT_EQ(g->editor->str(), "Lovelace");

    // Down to Alan's row, which the method keeps: Up does not leave it, nothing is stored and the
    // editor keeps the typed text.
    os::inputKeyPress(os::vk::down);
    ASSERT_TRUE(within([&] { return logged("At 3,2: Grace Lovelace / Alan Turing"); }, 3000)) << joined();
    type("Hopper");
    log.clear();
    os::inputKeyPress(os::vk::up);
    ASSERT_TRUE(within([&] { return logged("Row 3 is kept"); }, 3000)) << joined();
    pumpAWhile();
    EXPECT_EQ(log.size(), 2u) << joined();  // one event, refused: the cell is not left
    EXPECT_EQ(g->currentRow, 3);
    EXPECT_EQ(g->currentColumn, 2);
    EXPECT_EQ(g->editor->str(), "Hopper");
    EXPECT_EQ(cell(g, 3, 2), "Turing");
}

}  // namespace
