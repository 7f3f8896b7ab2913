// The column set of the export and import windows over a real library: the column edits keep the
// key on its column, a picked file class gives its indexed column first and makes it the key, a
// picked window class gives the columns its fields show, and names that resolve to nothing are
// refused with nothing changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "ide/datatools/transfercommands.h"
#include "ide/datatools/transferdesign.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"

namespace {

// Gives the tests a library with one file class and one window class, a current data file, and
// references to the three columns, so a test can fill a column set directly without looking up
// names.
class TransferDesign : public DataMaintTest {
protected:
    void SetUp() override
    {
        // Qty comes before the indexed Code, and a window shows Code, a variable and Qty.
        sources = {{"Items.cls", "class Items\nkind file\ncolumn Qty integer\ncolumn Code character 10 indexed\n"
                                 "column Note character 40\n"},
                   {"wItems.cls", "class wItems\nkind window\ninstancevar iSearch character 10\n"
                                  "field 0 eCode 10 10 24 100\ndata Code\n"
                                  "field 0 eSearch 40 10 24 100\ndata iSearch\n"
                                  "field 0 eQty 70 10 24 100\ndata Qty\n"}};
        // The sources must be in place before the base SetUp runs, since the library the tests
        // search for Items and wItems comes from them.
        DataMaintTest::SetUp();
        file = makeFile("SHOP.DF1", {"Items"});
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests use the file
        // and the three references without checking them again.
        ASSERT_NE(file, nullptr);
        THRVsetCurrentDataFile(THRVrecord(), file, true);
        ASSERT_TRUE(DMresolveName(ctx, internalText("Code"), code, false));
        ASSERT_TRUE(DMresolveName(ctx, internalText("Qty"), qty, false));
        ASSERT_TRUE(DMresolveName(ctx, internalText("Note"), note, false));
    }

    // The names of the set's columns 1 to n ("-" for a hole).
    static std::string names(const xfrcolumns& set, int n)
    {
        std::string out;
        // Columns count from 1, and n may run past the last filled one: Code and Note in columns 1
        // and 3 with n = 4 give "Code - Note -".
        for (int c = 1; c <= n; ++c)
            out += (c > 1 ? " " : "") + (set.columns[c].isNull() ? std::string("-") : XFRcolumnName(set.columns[c]));
        return out;
    }

    DMfileRef* file = nullptr;
    FVALREF code, qty, note;
};

TEST_F(TransferDesign, InsertingAndDeletingColumnsKeepTheKeyOnItsColumn)
{
    // Each case starts from Code, Qty, Note with Qty as the key in column 2. An insert at 1 or 2
    // pushes Qty to column 3 and the key number follows; deleting column 1 brings both back to 1.
    // Deleting Qty itself leaves key 0, which means no key.
    struct Case {
        const char* what;
        bool insert;
        int at;
        const char* columns;  // columns 1 to 4 after the edit
        int key;
    } cases[] = {
        {"insert before the key", true, 1, "- Code Qty Note", 3},
        {"insert on the key", true, 2, "Code - Qty Note", 3},
        {"insert after the key", true, 3, "Code Qty - Note", 2},
        {"delete before the key", false, 1, "Qty Note - -", 1},
        {"delete the key", false, 2, "Code Note - -", 0},
        {"delete after the key", false, 3, "Code Qty - -", 2},
        {"outside the columns", true, 401, "Code Qty Note -", 2},
    };
    for (const Case& c : cases) {
        // A fresh set for each case, so one edit does not shift the columns of the next.
        xfrcolumns set;
        set.columns[1] = code, set.columns[2] = qty, set.columns[3] = note;
        // Writing to the array does not update the count, so it is set by hand to match.
        set.count = 3;
        set.keyColumn = 2;
        if (c.insert)
            XFRinsertColumn(set, c.at);
        else
            XFRdeleteColumn(set, c.at);
        EXPECT_EQ(names(set, 4), c.columns) << c.what;
        EXPECT_EQ(set.keyColumn, c.key) << c.what;
    }
}

TEST_F(TransferDesign, AColumnInsertedAtTheLastIndexIsDroppedAndTakesAKeyThereWithIt)
{
    xfrcolumns set;
    // 400 is the last index. The insert at 399 moves Code to 400, and Qty, which was there, has no
    // 401 to go to.
    set.columns[399] = code;
    set.columns[400] = qty;
    set.keyColumn = 400;
    XFRinsertColumn(set, 399);
    EXPECT_TRUE(set.columns[399].isNull());
    EXPECT_EQ(XFRcolumnName(set.columns[400]), "Code");
    EXPECT_EQ(set.keyColumn, 0) << "the key column went off the end";

    // Code now sits in the last column, so this also checks that clearing reaches the end of the
    // array.
    XFRclearColumns(set);
    EXPECT_TRUE(set.columns[400].isNull());
    EXPECT_EQ(set.count, 0);
}

TEST_F(TransferDesign, APickedFileClassGivesItsIndexedColumnFirstAsTheKey)
{
    xfrcolumns* set = XFRdesignColumns();
    ASSERT_NE(set, nullptr);
    // Column 5 lies beyond the three columns of Items, so a pick that only overwrote columns 1 to
    // 3 would leave Qty here and fail the next check.
    set->columns[5] = qty;  // columns of an earlier pick go
    ASSERT_TRUE(XFRtakeFileClass(*set, library.get(), "Items"));
    // Items declares Qty, Code, Note: the indexed Code moves to the front and the other two keep
    // their order.
    EXPECT_EQ(names(*set, 5), "Code Qty Note - -");
    EXPECT_EQ(set->keyColumn, 1);
    EXPECT_EQ(XFRcolumnName(set->mainFile), "Items");
    // An export line is the number, a star for the key column and the name, parted by tabs; an
    // import line has no key part.
    EXPECT_EQ(XFRexportLine(*set, 1), "1\t*\tCode");
    EXPECT_EQ(XFRexportLine(*set, 2), "2\t\tQty");
    EXPECT_EQ(XFRimportLine(*set, 3), "3\tNote");
    EXPECT_EQ(XFRimportLine(*set, 4), "4\t");
    EXPECT_EQ(XFRcheckColumns(*set, 0), 0);

    // A name that is no file class (a window class, or nothing) changes nothing.
    for (const char* name : {"wItems", "Nothing", ""})
        EXPECT_FALSE(XFRtakeFileClass(*set, library.get(), name)) << name;
    EXPECT_EQ(names(*set, 3), "Code Qty Note");
    XFRcloseAll();
}

TEST_F(TransferDesign, APickedWindowClassGivesTheColumnsItsFieldsShowInFieldOrder)
{
    xfrcolumns set;
    ASSERT_TRUE(XFRtakeWindowClass(set, library.get(), "wItems"));
    // Note is missing because no field of the window shows it, and eSearch shows a variable, so
    // Qty follows Code without a hole.
    EXPECT_EQ(names(set, 3), "Code Qty -") << "the instance variable is no column";
    EXPECT_EQ(XFRcolumnName(set.mainFile), "Items");
    EXPECT_EQ(set.keyColumn, 1);
    EXPECT_FALSE(XFRtakeWindowClass(set, library.get(), "Items"));
}

TEST_F(TransferDesign, ThePickerListsTheClassesOfItsKindOrTheOpenLibraries)
{
    EXPECT_EQ(XFRpickerNames(XFRpickFileClass, library.get()), std::vector<std::string>{"Items"});
    EXPECT_EQ(XFRpickerNames(XFRpickWindowClass, library.get()), std::vector<std::string>{"wItems"});
    const std::vector<std::string> libraries = XFRpickerNames(XFRpickExportLibrary, nullptr);
    // Stops the test before libraries[0] is read from an empty list.
    ASSERT_EQ(libraries.size(), 1u);
    // A listed name must lead back to the same library object, not just to one with an equal name.
    EXPECT_EQ(XFRlibraryNamed(libraries[0]), library.get());
    EXPECT_TRUE(XFRpickerNames(XFRpickFileClass, nullptr).empty());
}

TEST_F(TransferDesign, TypedNamesOfTheMainFileAndColumnsMustNameThem)
{
    xfrcolumns set;
    struct Case {
        const char* name;
        int mainFileResult;
        const char* mainFileAfter;
    } mains[] = {{"Items", 0, "Items"}, {"Nothing", XFRerrNameNotFile, "Items"}, {"", 0, ""}};
    // The cases share one set, so their order matters: the refused "Nothing" must leave the
    // "Items" of the case before it, and the empty name then clears it with result 0.
    for (const Case& c : mains) {
        EXPECT_EQ(XFRsetMainFileName(set, library.get(), c.name), c.mainFileResult) << c.name;
        EXPECT_EQ(XFRcolumnName(set.mainFile), c.mainFileAfter) << c.name;
    }
    EXPECT_EQ(XFRsetColumnName(set, library.get(), 3, "Qty"), 0);
    // The count grows to take in column 3 although columns 1 and 2 are still holes.
    EXPECT_EQ(set.count, 3);
    EXPECT_EQ(XFRsetColumnName(set, library.get(), 3, "Nothing"), XFRerrNameNotFile);
    EXPECT_EQ(XFRsetColumnName(set, library.get(), 3, "Items"), XFRerrNameNotFile) << "a file class is no column";
    EXPECT_EQ(XFRcolumnName(set.columns[3]), "Qty");
    EXPECT_EQ(XFRsetColumnName(set, library.get(), 3, ""), 0);
    EXPECT_TRUE(set.columns[3].isNull());
}

TEST_F(TransferDesign, OnlyAnIndexedColumnOfTheMainFileCanBeTheKey)
{
    xfrcolumns set;
    ASSERT_TRUE(XFRtakeFileClass(set, library.get(), "Items"));
    EXPECT_TRUE(XFRcanOrderMainFile(set, code));
    EXPECT_FALSE(XFRcanOrderMainFile(set, qty)) << "Qty has no index";
    // The pick made column 1 the key; with Code moved to column 3, choosing again must pass over
    // the unindexed Qty and Note and give 3.
    set.columns[1] = qty;
    set.columns[2] = note;
    set.columns[3] = code;
    XFRchooseKeyColumn(set);
    EXPECT_EQ(set.keyColumn, 3);
    // Code is still in column 3, but without a main file the earlier key must be reset rather than
    // kept.
    set.mainFile = FVALREF();
    XFRchooseKeyColumn(set);
    EXPECT_EQ(set.keyColumn, 0) << "no main file: no key";
}

}  // namespace
