// The library entry grid over a library with passwords: its cells, typing into an entry (at most
// 15 characters), leaving the cell, and writing back only what was typed, so that a cancelled
// window and the entries never typed into leave the library's passwords as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "ide/idenums.h"
#include "ide/classbrowser/libentrygrid.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/testfolder.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/tests/gridsupport.h"

namespace {

qkey typed(char c) { return qkey::qkeyChar(uint8_t(c), false, false, false); }
qkey key(uint8_t vchar, bool shift = false) { return qkey::qkeyVirtual(vchar, shift, false, false); }

class EntryGrid : public fldtest::Fields {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }

    void SetUp() override
    {
        Fields::SetUp();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        dir = idetest::makeTestFolder("ide-entrygrid");
        ASSERT_FALSE(dir.empty());
        std::vector<LSclass> classes;
        LSclass cls;
        LSerror error;
        ASSERT_TRUE(LSparseClass("Code.cls", "class Code\nkind code\n", cls, error)) << error.text();
        classes.push_back(cls);
        const std::string path = dir + "/entries.lbs";
        ASSERT_EQ(LSbuildLibrary(classes, path, error), 0) << error.text();
        LIBopenArgs args;
        bool converted = false;
        ASSERT_EQ(lib.open(str255(path.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
        LIBappendOpenLibrary(&lib);
        lib.accessLevel = 0;
        ASSERT_EQ(lib.setPasswordName(0, str255("boss", STRtagOs)), 0);
        ASSERT_EQ(lib.setPasswordName(2, str255("second", STRtagOs)), 0);
        window = openWindow(qrect{10, 10, 409, 309});
    }

    void TearDown() override
    {
        windows.clear();
        LIBremoveOpenLibrary(&lib);
        lib.close();
        Fields::TearDown();
        DMstop();
        CTXdeleteMain();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    LIBentryGrid* make()
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{0, 0, 299, 249};
        auto* g = new LIBentryGrid(&rec, &lib);
        g->updateFlags |= FLDuClassField;
        g->setDefaults();
        g->createWindow(rec);
        return g;
    }
    static std::string cell(LIBentryGrid* g, int32_t row, int column) { return gridtest::cellText(g, row, column); }
    static void press(LIBentryGrid* g, const qkey& k) { g->keyEvent(g->fieldWindow, FLDmKeyDown, k, true); }
    static void type(LIBentryGrid* g, const std::string& text)
    {
        for (char c : text)
            press(g, typed(c));
    }
    static std::string text(int number)
    {
        str255 t;
        RESloadString(number, t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    }
    bool matches(int n, const char* password) { return lib.passwordMatches(n, str255(password, STRtagOs)); }

    std::string dir;
    tqappfile lib;
    fldbasic* window = nullptr;
};

TEST_F(EntryGrid, ShowsTheHeadingsTheEntryNamesAndTheMarksOfTheSetEntries)
{
    LIBentryGrid* g = make();
    EXPECT_EQ(g->columnCount, 2);
    EXPECT_EQ(g->rowCount, 10);
    EXPECT_EQ(g->fixedColumns, 1);
    EXPECT_EQ(g->fixedRows, 1);
    EXPECT_EQ(g->currentRow, 2);
    EXPECT_EQ(g->currentColumn, 2);
    EXPECT_TRUE(g->editable);
    ASSERT_NE(g->entryEditor(), nullptr);
    EXPECT_EQ(cell(g, 1, 1), text(LIBentryTextHeading1));
    EXPECT_EQ(cell(g, 1, 2), text(LIBentryTextHeading2));
    EXPECT_EQ(cell(g, 2, 1), text(LIBentryTextMaster));
    EXPECT_EQ(cell(g, 3, 1), "1");
    EXPECT_EQ(cell(g, 10, 1), "8");
    // The library gives a mark for a set entry, never its text.
    EXPECT_EQ(cell(g, 2, 2), "********");
    EXPECT_EQ(cell(g, 3, 2), "");
    EXPECT_EQ(cell(g, 4, 2), "********");
    EXPECT_EQ(cell(g, 11, 2), "");
}

TEST_F(EntryGrid, TypedEntriesStopAtFifteenAndAreWrittenOnlyByTheWriteBack)
{
    LIBentryGrid* g = make();
    g->becomeHot();
    press(g, key(VCHdown));
    ASSERT_EQ(g->currentRow, 3);
    type(g, "abcdefghijklmnopqrst");
    EXPECT_EQ(g->entryEditor()->str(), "abcdefghijklmno");
    press(g, key(VCHdown));
    EXPECT_EQ(g->entry(1), "abcdefghijklmno");
    EXPECT_TRUE(g->entryChanged(1));
    EXPECT_FALSE(g->entryChanged(0));
    // Nothing reached the library yet: the window could still be cancelled.
    EXPECT_FALSE(lib.passwordMatches(1, str255("abcdefghijklmno", STRtagOs)));
    str255 mark;
    lib.getPasswordName(1, mark);
    EXPECT_EQ(mark.length(), 0);

    // Passwords are drawn as stars, while typed and once stored in the grid.
    EXPECT_EQ(g->entryEditor()->passwordChar, '*');
    EXPECT_EQ(g->drawnText(3, 2), std::string(15, '*'));
    type(g, "xy");
    EXPECT_EQ(g->drawnText(4, 2), "**");
    EXPECT_EQ(g->drawnText(2, 2), "********");
    EXPECT_EQ(g->drawnText(3, 1), "1");
    press(g, key(VCHescape));

    EXPECT_EQ(g->storeEntries(), 0);
    EXPECT_TRUE(matches(1, "abcdefghijklmno"));
    // The entries not typed into keep their passwords: the mark the grid showed is not written.
    EXPECT_TRUE(matches(0, "boss"));
    EXPECT_TRUE(matches(2, "second"));
    EXPECT_FALSE(matches(0, "********"));
}

TEST_F(EntryGrid, AnEmptiedEntryClearsItsPasswordAndAnUntouchedCellChangesNothing)
{
    LIBentryGrid* g = make();
    g->becomeHot();
    // Moving over the master entry without typing is no change.
    press(g, key(VCHdown));
    press(g, key(VCHdown));
    ASSERT_EQ(g->currentRow, 4);
    EXPECT_FALSE(g->entryChanged(0));
    // Entry 2's mark removed and the cell left with Tab (past the last column: the next row).
    press(g, key(VCHbackspace));
    EXPECT_EQ(g->entryEditor()->str(), "");
    press(g, key(VCHtab));
    EXPECT_EQ(g->currentRow, 5);
    EXPECT_TRUE(g->entryChanged(2));
    EXPECT_EQ(g->storeEntries(), 0);
    str255 mark;
    lib.getPasswordName(2, mark);
    EXPECT_EQ(mark.length(), 0);
    EXPECT_TRUE(matches(0, "boss"));
}

TEST_F(EntryGrid, AGridThatIsNeverWrittenBackLeavesTheLibraryAsItWas)
{
    {
        LIBentryGrid* g = make();
        g->becomeHot();
        type(g, "changed");
        press(g, key(VCHdown));
        EXPECT_EQ(g->entry(0), "changed");
        delete g;  // the window cancelled
    }
    EXPECT_TRUE(matches(0, "boss"));
    // A closed library is neither read nor written.
    lib.close();
    LIBentryGrid* g = make();
    EXPECT_EQ(cell(g, 2, 2), "");
    EXPECT_EQ(g->storeEntries(), 0);
}

}  // namespace
