// The schema and query class editors' grids: the rows they show, what a typed cell stores and
// which typing is refused (a taken name, a length out of range, a type that is none, a key on a
// list), and the empty row that makes a new line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ide/classbrowser/sqlclasseditors.h"
#include "ide/tests/dfmaintfixture.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "sql/sqlclasses.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Book has two columns and Shelf one line, and the row numbers used in the tests follow from that:
// with the empty row added, Book shows three rows and Shelf two. The sources are filled in before
// the base SetUp runs, and classOf can be used only once library is set.
class SqlClassEditors : public DataMaintTest {
protected:
    void SetUp() override
    {
        sources = {
            {"Book.cls", "class Book\nkind schema\nservertable BOOKS\ncolumn ISBN character 13 key\ncolumn TITLE character 80\n"},
            {"Shelf.cls", "class Shelf\nkind query\nline Book TITLE Name\n"},
        };
        DataMaintTest::SetUp();
    }
    // Looks the class up by name on every call, in whatever library is open at that moment. The
    // lookup's result is not checked, so number starts at 0 and a name that is not found gives a
    // reference to class 0.
    CLASSREF classOf(const char* name)
    {
        int32_t number = 0;
        int kind = 0;
        library->findClassByName(internalText(name), number, kind, true, true);
        return CLASSREF{library.get(), number};
    }
};

TEST_F(SqlClassEditors, TheGridsShowTheLinesAndAnEmptyRow)
{
    // Rows and cells are indexed from 0 here, while the column constants count from 1, hence each
    // - 1.
    const Rows schema = SQLEDrows(classOf("Book"));
    ASSERT_EQ(schema.size(), 3u);
    EXPECT_EQ(schema[0][0], "1");
    EXPECT_EQ(schema[0][SQLEDcolName - 1], "ISBN");
    EXPECT_EQ(schema[0][SCHEMAEDcolLength - 1], "13");
    EXPECT_EQ(schema[0][SCHEMAEDcolKey - 1], "kTrue");
    EXPECT_EQ(schema[1][SCHEMAEDcolKey - 1], "kFalse");
    // The empty row has its full width of SCHEMAEDcolumns cells, all empty, the line number
    // included.
    EXPECT_EQ(schema[2], std::vector<std::string>(SCHEMAEDcolumns));
    const Rows query = SQLEDrows(classOf("Shelf"));
    ASSERT_EQ(query.size(), 2u);
    EXPECT_EQ(query[0][SQLEDcolName - 1], "Book");
    EXPECT_EQ(query[0][QUERYEDcolColumn - 1], "TITLE");
    EXPECT_EQ(query[0][QUERYEDcolAlias - 1], "Name");
    int32_t width = 0;
    EXPECT_EQ(SQLEDheading(LIBkindSchema, SQLEDcolName, width), "Name");
    EXPECT_EQ(width, 120);
}

TEST_F(SqlClassEditors, TypedCellsAreStoredOrRefused)
{
    const CLASSREF book = classOf("Book");
    struct Case {
        int32_t row;
        int column;
        const char* typed;
        int error;
        int checkColumn;
        const char* shown;
    };
    // The cases run in order on one class and build on each other. " NAME " is stored trimmed as
    // NAME, and the two refused names after it must still show NAME; likewise 40 must outlast the
    // three bad lengths. checkColumn differs from column where typing in one cell is judged by
    // another, as when a refused type must leave the length at 40.
    const Case cases[] = {
        {2, SQLEDcolName, " NAME ", 0, SQLEDcolName, "NAME"},
        {2, SQLEDcolName, "ISBN", SCTABerrDuplicateName, SQLEDcolName, "NAME"},
        {2, SQLEDcolName, "", SCTABerrEmptyName, SQLEDcolName, "NAME"},
        {2, SCHEMAEDcolLength, "40", 0, SCHEMAEDcolLength, "40"},
        {2, SCHEMAEDcolLength, "0", SCHEMAEDtxtBadLength, SCHEMAEDcolLength, "40"},
        {2, SCHEMAEDcolLength, "100000001", SCHEMAEDtxtBadLength, SCHEMAEDcolLength, "40"},
        {2, SCHEMAEDcolLength, "12x", SCHEMAEDtxtBadLength, SCHEMAEDcolLength, "40"},
        {2, SCHEMAEDcolDescription, "The book's name", 0, SCHEMAEDcolDescription, "The book's name"},
        {2, SCHEMAEDcolNulls, "kTrue", 0, SCHEMAEDcolNulls, "kTrue"},
        {2, SCHEMAEDcolNulls, "maybe", SCHEMAEDtxtBadChoice, SCHEMAEDcolNulls, "kTrue"},
        {2, SCHEMAEDcolType, "nothing of the kind", SCHEMAEDtxtBadChoice, SCHEMAEDcolLength, "40"},
        // A list is no key: the key goes.
        {1, SCHEMAEDcolType, "List", 0, SCHEMAEDcolKey, "kFalse"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SQLEDstoreCell(book, c.row, c.column, c.typed), c.error) << c.typed;
        // Read afresh after each store, so the check sees what the class now holds, also after a
        // refusal.
        const Rows rows = SQLEDrows(book);
        ASSERT_GE(rows.size(), size_t(c.row));
        EXPECT_EQ(rows[size_t(c.row - 1)][size_t(c.checkColumn - 1)], c.shown) << c.typed;
    }
    // Depends on the last case having turned row 1, the key column ISBN, into a list.
    EXPECT_FALSE(SQLEDcanEdit(book, 1, SCHEMAEDcolKey)) << "a list column takes no key";
    EXPECT_TRUE(SQLEDcanEdit(book, 2, SCHEMAEDcolKey));
    EXPECT_FALSE(SQLEDcanEdit(book, 2, SQLEDcolLine));
}

TEST_F(SqlClassEditors, TheEmptyRowMakesANewLine)
{
    const CLASSREF book = classOf("Book");
    // Only a name makes the line; other cells of the empty row store nothing.
    EXPECT_EQ(SQLEDstoreCell(book, 3, SCHEMAEDcolDescription, "x"), 0);
    EXPECT_EQ(SQLEDrows(book).size(), 3u);
    // Blanks count as no name, yet on the empty row this is no error, whereas clearing the name of
    // an existing line gives SCTABerrEmptyName. As 0 is returned either way, the row count shows
    // that nothing was added.
    EXPECT_EQ(SQLEDstoreCell(book, 3, SQLEDcolName, "  "), 0);
    EXPECT_EQ(SQLEDrows(book).size(), 3u);
    EXPECT_TRUE(SQLEDcanEdit(book, 3, SQLEDcolName));
    EXPECT_FALSE(SQLEDcanEdit(book, 3, SCHEMAEDcolType));
    EXPECT_EQ(SQLEDstoreCell(book, 3, SQLEDcolName, "AUTHOR"), 0);
    Rows rows = SQLEDrows(book);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2][SQLEDcolName - 1], "AUTHOR");
    // A line made from a name alone starts with the greatest length.
    EXPECT_EQ(rows[2][SCHEMAEDcolLength - 1], std::to_string(SCTABmaxLength));
    // Row 3 is now AUTHOR, so the empty row has moved to 4; a refused name there adds no line.
    EXPECT_EQ(SQLEDstoreCell(book, 4, SQLEDcolName, "AUTHOR"), SCTABerrDuplicateName);
    EXPECT_EQ(SQLEDrows(book).size(), 4u);

    const CLASSREF shelf = classOf("Shelf");
    // In a query the name cell holds the schema, so Book may stand on both lines; only the pair of
    // schema and column must differ.
    EXPECT_EQ(SQLEDstoreCell(shelf, 2, SQLEDcolName, "Book"), 0);
    rows = SQLEDrows(shelf);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(SQLEDstoreCell(shelf, 2, QUERYEDcolColumn, "ISBN"), 0);
    EXPECT_EQ(SQLEDstoreCell(shelf, 2, QUERYEDcolAlias, " Code "), 0);
    rows = SQLEDrows(shelf);
    EXPECT_EQ(rows[1][QUERYEDcolColumn - 1], "ISBN");
    EXPECT_EQ(rows[1][QUERYEDcolAlias - 1], "Code");
    // The same schema and column twice is refused.
    EXPECT_NE(SQLEDstoreCell(shelf, 2, QUERYEDcolColumn, "TITLE"), 0);
    EXPECT_EQ(SQLEDrows(shelf)[1][QUERYEDcolColumn - 1], "ISBN");
}

TEST_F(SqlClassEditors, WhatIsStoredIsInTheLibrary)
{
    const CLASSREF book = classOf("Book");
    ASSERT_EQ(SQLEDstoreCell(book, 3, SQLEDcolName, "AUTHOR"), 0);
    // Opened again from its file, the library has the new column.
    LIBremoveOpenLibrary(library.get());
    // No separate save is called, so the column must reach the file through the store and this
    // close alone. After the reset, book still holds the old library's pointer and must not be
    // used again.
    library->close();
    library.reset();
    library = std::make_unique<tqappfile>();
    LIBopenArgs args;
    bool converted = false;
    ASSERT_EQ(library->open(str255((dir / "shop.lbs").c_str(), STRtagOs), FILEfolder(), args, converted), 0);
    library->internalName.set("shop", STRtagInternal);
    ASSERT_EQ(LIBloadSettings(*library, true, 0), 0);
    // A new reference is taken from the reopened library. Four rows are ISBN, TITLE, AUTHOR and
    // the empty one.
    const Rows rows = SQLEDrows(classOf("Book"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2][SQLEDcolName - 1], "AUTHOR");
}

}  // namespace
