// The class editors' shared window: editors found by class and group in the order they opened, one
// editor per class, the title from the class's name, and a class changed elsewhere shown afresh.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <string>
#include <vector>

#include "ide/classbrowser/classeditor.h"
#include "ide/classbrowser/classeditors.h"
#include "ide/classbrowser/sqlclasseditors.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/libfile.h"
#include "platform/xwnd.h"

namespace {

class ClassEditors : public idetest::DataMaintDisplayTest {
protected:
    ClassEditors()
    {
        // The sources are set in the constructor because gtest runs it before SetUp, so they are
        // in place when the fixture is prepared.
        sources = {
            {"Book.cls", "class Book\nkind schema\nservertable BOOKS\ncolumn ISBN character 13 key\ncolumn TITLE character 80\n"},
            {"Shelf.cls", "class Shelf\nkind query\nline Book TITLE Name\n"},
        };
    }
    CLASSREF classOf(const char* name)
    {
        int32_t number = 0;
        int kind = 0;
        // The result is not looked at: number starts at 0, and a test that depends on the class
        // checks it for 0 itself.
        library->findClassByName(internalText(name), number, kind, true, true);
        return CLASSREF{library.get(), number};
    }
    std::vector<classeditor*> editorsOf(tqappfile* lib, int32_t number, int groups)
    {
        std::vector<classeditor*> out;
        // A null editor starts the walk, and each one found is handed back to get the next. A null
        // library with number 0 matches the editors of every class; groups is a mask, so several
        // groups can be asked for at once.
        for (classeditor* e = classeditor::nextEditor(nullptr, lib, number, groups); e;
             e = classeditor::nextEditor(e, lib, number, groups))
            out.push_back(e);
        return out;
    }
};

TEST(ClassEditorGroups, EachEditorNumberBelongsToItsGroup)
{
    const struct {
        int32_t number;
        int group;
    } cases[] = {
        {200, CLASSEDgroupMethods}, {250, CLASSEDgroupDesign},  {300, CLASSEDgroupDesign}, {401, CLASSEDgroupDesign},
        {600, CLASSEDgroupDesign},  {10101, CLASSEDgroupDesign}, {10150, CLASSEDgroupDesign}, {700, CLASSEDgroupOther},
        {900, 0},                   {10000, 0},                  {10050, 0},                 {10102, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classeditor::editorGroup(c.number), c.group) << c.number;
}

TEST_F(ClassEditors, EditorsAreFoundByClassAndGroupOnePerClass)
{
    const CLASSREF book = classOf("Book"), shelf = classOf("Shelf");
    ASSERT_TRUE(book.number && shelf.number);
    EXPECT_FALSE(EDITREQclassHasEditor(book.library, book.number));
    // EDITREQtable on a query class opens the query editor, as the editor numbers below show.
    const EDITREQ openBook{EDITREQschema, book, 0}, openShelf{EDITREQtable, shelf, 0};
    ASSERT_EQ(openBook.run(), 0);
    ASSERT_EQ(openShelf.run(), 0);
    // Asking again for Book succeeds without a second editor, and Book keeps its place before
    // Shelf in the walk.
    ASSERT_EQ(openBook.run(), 0);
    // The 0 returned here does not mean that a schema editor opened; the count of two below shows
    // that none was added.
    EXPECT_EQ(SCHEMAEDopen(shelf, 0), 0) << "a query is no schema";

    const std::vector<classeditor*> all = editorsOf(nullptr, 0, CLASSEDgroupDesign);
    ASSERT_EQ(all.size(), 2u) << "one editor per class";
    EXPECT_EQ(all[0]->editorNumber, SCHEMAEDwindowId) << "in the order they opened";
    EXPECT_EQ(all[1]->editorNumber, QUERYEDwindowId);
    EXPECT_EQ(all[0]->kind, SCHEMAEDwindowId) << "an editor's field kind is its number";
    EXPECT_EQ(editorsOf(shelf.library, shelf.number, CLASSEDgroupDesign), std::vector<classeditor*>{all[1]});
    // Book's editor is in the design group, so a mask of the two other groups must miss it
    // although the class matches.
    EXPECT_TRUE(editorsOf(book.library, book.number, CLASSEDgroupMethods | CLASSEDgroupOther).empty());
    EXPECT_TRUE(EDITREQclassHasEditor(book.library, book.number)) << "the class layer sees the schema's editor";

    str255 title;
    XWNDgetTitle(all[0]->windowObject, title);
    str255 full;
    CLASSREF::fullName(book, full);
    EXPECT_EQ(textOf(title), "Schema " + textOf(full));
    EXPECT_NE(textOf(full).find("Book"), std::string::npos);
}

TEST_F(ClassEditors, AClassChangedElsewhereIsShownAfresh)
{
    const CLASSREF book = classOf("Book");
    ASSERT_EQ(SCHEMAEDopen(book, 0), 0);
    // This has to stop the test when no row is shown, because the next line indexes the first one.
    ASSERT_FALSE(SQLEDshownRows(book).empty());
    EXPECT_EQ(SQLEDshownRows(book)[0].substr(0, 7), "1\tISBN\t");
    // Rows are counted from 1 here, while the vector of shown rows starts at 0: row 1 is element
    // 0. The store goes to the class, and the refresh then has the open editor show it, turning
    // "1, ISBN" into "1, EAN".
    ASSERT_EQ(SQLEDstoreCell(book, 1, SQLEDcolName, "EAN"), 0);
    EDITREQrefreshEditors(book.library, book.number);
    EXPECT_EQ(SQLEDshownRows(book)[0].substr(0, 6), "1\tEAN\t");
}

}  // namespace
