// The format table windows and the font table window of a library: what they show, what OK
// writes back to the library, what Cancel leaves there, the check of a typed entry, one window
// per library, and a library opened read-only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "fields/buttons.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "core/queue.h"
#include "ide/tablewindows/fonttablewindow.h"
#include "ide/tablewindows/formattablewindow.h"
#include "ide/tests/idefixture.h"
#include "library/libfile.h"
#include "library/qspec.h"
#include "library/systables.h"
#include "listfields/listbase.h"
#include "listfields/stringgrid.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"

namespace {

std::vector<FONTLIST::row> installedFonts(bool)
{
    return {{"Serif Book", 2, 0, 18}, {"Mono Plain", 2, 0, 49}, {"Sans Light", 2, 0, 34}};
}

std::string titleOf(fldbasic* window)
{
    str255 t;
    XWNDgetTitle(static_cast<fldwindow*>(window)->windowObject, t);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

class TableWindows : public idetest::IdeFixture {
protected:
    TableWindows() : IdeFixture("ide-tablewindows", {.display = true, .config = true, .messages = true}) {}

    void setUpTest() override
    {
        FONTLIST::setEnumeration(installedFonts);
        library = openLibrary("shop", {{"Helpers.cls", "class Helpers\nkind code\n"}});
    }
    void closeWindows() override { XWNDcloseAll(); }
    void tearDownTest() override { FONTLIST::setEnumeration(nullptr); }

    tformattablewindow& openFormats(int32_t id)
    {
        EXPECT_EQ(FMTTABopenWindow(*library, id), 0);
        tformattablewindow* w = FMTTABfindWindow(*library, id);
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // What the table holds in the library itself (read again from its class).
    std::string storedFormat(int type, int n)
    {
        FMTTABload(*library, type);
        return FMTTABentryText(*library, type, n);
    }
    std::string storedFont(const char* table, int n)
    {
        FONTTABLE t;
        t.open(*library, table);
        if (size_t(n) >= t.rows.size())
            return {};
        return std::string(reinterpret_cast<const char*>(t.rows[size_t(n)].name.chars()),
                           size_t(t.rows[size_t(n)].name.length()));
    }
    // A table of 16 named entries written to the library, so every entry is the test's own.
    void writeFontTable(const char* table, const std::string& prefix)
    {
        std::vector<FONTTABLE::row> rows(LIBfontUsed);
        for (int i = 0; i < LIBfontUsed; ++i) {
            const std::string name = prefix + std::to_string(i + 1);
            rows[size_t(i)].name.set(name.data(), int(name.size()), STRtagInternal);
            rows[size_t(i)].size = 10;
        }
        ASSERT_EQ(LIBwriteTableBlock(*library, table, FONTTABLEwriteBlock(rows)), 0);
    }
    tfonttablewindow& openFonts(bool report)
    {
        EXPECT_EQ(FONTopenTableWindow(library, report), 0);
        tfonttablewindow* w = FONTfindTableWindow(library);
        EXPECT_NE(w, nullptr);
        return *w;
    }

    tqappfile* library = nullptr;
};

// ---- format tables

TEST_F(TableWindows, AFormatTableListsItsThirtyEntriesAndOkWritesTheEditedOnesBack)
{
    FMTTABload(*library, FMTtableTexts);
    ASSERT_TRUE(FMTTABsetEntry(*library, FMTtableTexts, 2, "@@@@"));
    ASSERT_EQ(FMTTABsave(*library, FMTtableTexts), 0);
    tformattablewindow& w = openFormats(663);
    ASSERT_NE(w.list, nullptr);
    EXPECT_EQ(w.list->getLineCount(), 30);
    EXPECT_EQ(w.list->getLineText(2), "   2  @@@@");
    EXPECT_EQ(w.current, 1);
    EXPECT_EQ(titleOf(&w), "Text formats of shop");

    // Entry 1 edited, then entry 2 chosen and edited: each is stored as the list moves on.
    w.setEditText("U@@@");
    ASSERT_TRUE(w.selectEntry(2));
    EXPECT_EQ(w.editText(), "@@@@");
    EXPECT_EQ(w.list->getLineText(1), "   1  U@@@");
    w.setEditText("<@@&");
    ASSERT_TRUE(w.confirm());
    EXPECT_EQ(FMTTABfindWindow(*library, 663), nullptr);
    EXPECT_EQ(storedFormat(FMTtableTexts, 1), "U@@@");
    EXPECT_EQ(storedFormat(FMTtableTexts, 2), "<@@&");
}

TEST_F(TableWindows, CancelAfterSeveralEditsLeavesTheLibrarysTableAsItWas)
{
    const std::string before1 = storedFormat(FMTtableNumbers, 1), before5 = storedFormat(FMTtableNumbers, 5);
    tformattablewindow& w = openFormats(661);
    w.setEditText("#0.00");
    ASSERT_TRUE(w.selectEntry(5));
    w.setEditText("#,##0");
    ASSERT_TRUE(w.selectEntry(6));
    EXPECT_EQ(FMTTABentryText(*library, FMTtableNumbers, 1), "#0.00");
    w.cancel();
    // The edits are gone from the library's tables in memory too, not only from its file.
    EXPECT_EQ(FMTTABentryText(*library, FMTtableNumbers, 1), before1);
    EXPECT_EQ(FMTTABentryText(*library, FMTtableNumbers, 5), before5);
    EXPECT_EQ(storedFormat(FMTtableNumbers, 1), before1);
}

TEST_F(TableWindows, AMaskThatDoesNotCompileIsRefusedAndKeepsItsEntry)
{
    tformattablewindow& w = openFormats(664);
    const std::string before = FMTTABentryText(*library, FMTtableMasks, 1);
    w.setEditText("[##");
    EXPECT_FALSE(w.selectEntry(3));
    EXPECT_EQ(w.current, 1);
    EXPECT_EQ(w.list->getCurrentLine(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "This is not a valid input mask.");
    EXPECT_EQ(FMTTABentryText(*library, FMTtableMasks, 1), before);
    // Leaving the edit field is refused the same way; a mask that compiles is stored as it leaves.
    fldbasic* edit = WNDfieldByNumber(&w, FMTTABfieldEdit);
    qevent* result = nullptr;
    fldevent leave(FLDevForward, edit, nullptr, nullptr, 0, false, 0, nullptr);
    w.handleChildEvent(edit, leave, result);
    EXPECT_EQ(result, &EVTemptyEvent);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(FMTTABentryText(*library, FMTtableMasks, 1), before);
    // The click on the list that left the field is refused too, without a second message.
    EXPECT_FALSE(w.selectEntry(4));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(w.selectEntry(4));
    EXPECT_EQ(boxes.size(), 3u);
    w.setEditText("##-##");
    result = nullptr;
    w.handleChildEvent(edit, leave, result);
    EXPECT_NE(result, &EVTemptyEvent);
    EXPECT_EQ(FMTTABentryText(*library, FMTtableMasks, 1), "##-##");
    EXPECT_EQ(w.list->getLineText(1), "   1  ##-##");
    w.setEditText("[##");
    // OK is refused the same way and the window stays; an empty entry passes.
    EXPECT_FALSE(w.confirm());
    EXPECT_NE(FMTTABfindWindow(*library, 664), nullptr);
    w.setEditText("");
    EXPECT_TRUE(w.selectEntry(3));
    EXPECT_EQ(FMTTABentryText(*library, FMTtableMasks, 1), "");
}

TEST_F(TableWindows, TheDateTableTakesAnyTextAndShowsItAsStored)
{
    tformattablewindow& w = openFormats(660);
    EXPECT_EQ(w.entryLength, 31);
    w.setEditText("D.M.Y");
    ASSERT_TRUE(w.selectEntry(2));
    ASSERT_TRUE(w.confirm());
    EXPECT_EQ(storedFormat(0, 1), "D.M.Y");
}

TEST_F(TableWindows, OneWindowPerTableAndLibraryAndNoneForAnotherId)
{
    tformattablewindow& w = openFormats(662);
    EXPECT_EQ(FMTTABopenWindow(*library, 662), 0);
    EXPECT_EQ(FMTTABfindWindow(*library, 662), &w);
    EXPECT_NE(FMTTABfindWindow(*library, 663), &w);
    EXPECT_EQ(FMTTABopenWindow(*library, 665), 1);
}

TEST_F(TableWindows, AReadOnlyLibraryShowsItsFormatsWithOnlyCancelUsable)
{
    library->readOnly = true;
    tformattablewindow& w = openFormats(661);
    EXPECT_EQ(titleOf(&w), "Read-only: Number formats of shop");
    EXPECT_EQ(w.list->getLineCount(), 30);
    EXPECT_TRUE(FLDisDisabled(w.list));
    EXPECT_TRUE(FLDisDisabled(WNDfieldByNumber(&w, FMTTABfieldEdit)));
    EXPECT_FALSE(FLDisDisabled(WNDfieldByNumber(&w, FMTTABfieldCancel)));
    library->readOnly = false;
}

// ---- font tables

TEST_F(TableWindows, TheFontGridShowsTheFourPlatformsFirstFifteenEntries)
{
    writeFontTable("#WIWFONTS", "Win");
    writeFontTable("#MXWFONTS", "MacX");
    tfonttablewindow& w = openFonts(false);
    ASSERT_NE(w.grid, nullptr);
    EXPECT_EQ(w.cellText(1, 2), "Windows");
    EXPECT_EQ(w.cellText(1, 5), "Mac OS X");
    EXPECT_EQ(w.cellText(2, 1), "1");
    EXPECT_EQ(w.cellText(2, 2), "Win1");
    EXPECT_EQ(w.cellText(16, 1), "15");
    EXPECT_EQ(w.cellText(16, 5), "MacX15");
    EXPECT_EQ(w.grid->rowCount, 16);
    EXPECT_EQ(w.grid->currentRow, 2);
    EXPECT_EQ(w.grid->currentColumn, 2);
    EXPECT_EQ(titleOf(&w), "Fonts of shop");
    ASSERT_NE(w.fonts, nullptr);
    EXPECT_GE(w.fonts->getLineCount(), 3);
}

TEST_F(TableWindows, SwitchingToReportFontsKeepsTheWindowFontEditsAndOkSavesBoth)
{
    writeFontTable("#WIWFONTS", "Win");
    writeFontTable("#WIRFONTS", "Rep");
    tfonttablewindow& w = openFonts(false);
    w.grid->setCellText("Serif Book", 2, 2, true);
    // Report fonts for the same library: the same window, switched.
    tfonttablewindow& again = openFonts(true);
    EXPECT_EQ(&again, &w);
    EXPECT_EQ(w.mode, 1);
    EXPECT_EQ(w.cellText(2, 2), "Rep1");
    EXPECT_EQ(FONTtableEntryText(w.tables[0], 0), "Serif Book");
    auto* reportButton = dynamic_cast<fldcheck*>(WNDfieldByNumber(&w, FONTfieldReportFonts));
    ASSERT_NE(reportButton, nullptr);
    EXPECT_TRUE(reportButton->isTicked());
    w.grid->setCellText("Mono Plain", 3, 2, true);
    w.close(true);
    EXPECT_EQ(storedFont("#WIWFONTS", 0), "Serif Book");
    EXPECT_EQ(storedFont("#WIRFONTS", 1), "Mono Plain");
    EXPECT_EQ(storedFont("#WIRFONTS", 0), "Rep1");
    // The 16th entry is never shown, and stays.
    EXPECT_EQ(storedFont("#WIWFONTS", 15), "Win16");
    // The library's own window fonts were read again.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(LIBtables(*library).fonts[0].entries[1].name.chars()),
                          size_t(LIBtables(*library).fonts[0].entries[1].name.length())),
              "Serif Book");
}

TEST_F(TableWindows, CancelDiscardsTheFontEditsOfBothModes)
{
    writeFontTable("#WIWFONTS", "Win");
    writeFontTable("#WIRFONTS", "Rep");
    tfonttablewindow& w = openFonts(false);
    w.grid->setCellText("Serif Book", 2, 2, true);
    w.switchMode(1, false);
    w.grid->setCellText("Mono Plain", 2, 2, true);
    w.close(false);
    EXPECT_EQ(FONTfindTableWindow(library), nullptr);
    EXPECT_EQ(storedFont("#WIWFONTS", 0), "Win1");
    EXPECT_EQ(storedFont("#WIRFONTS", 0), "Rep1");
}

TEST_F(TableWindows, AFontChosenFromTheListGoesIntoTheCurrentPlatformCellOnly)
{
    tfonttablewindow& w = openFonts(false);
    w.grid->setCurrentCell(4, 3, false, true);
    w.chooseFont("Sans Light");
    EXPECT_EQ(w.cellText(4, 3), "Sans Light");
    // A line with the kind mark in front of the name gives the name alone.
    w.chooseFont(std::string("xx\x03") + "1234Mono Plain");
    EXPECT_EQ(w.cellText(4, 3), "Mono Plain");
    // The header row and the number column take no font.
    w.grid->setCurrentCell(1, 3, false, true);
    w.chooseFont("Serif Book");
    EXPECT_EQ(w.cellText(1, 3), "Unix");
    w.grid->setCurrentCell(5, 1, false, true);
    w.chooseFont("Serif Book");
    EXPECT_EQ(w.cellText(5, 1), "4");
    // An entry set from the window takes the table's default size and, on Windows, the
    // installed font's character set.
    FONTtableObject t = FONTtableOpen(*library, "#WIWFONTS");
    FONTtableSetEntry(t, 0, "Sans Light");
    FONTtableEntry standard;
    FONTdefaultEntry(false, standard);
    EXPECT_EQ(t.table.rows[0].size, standard.size);
    FONTtableObject other = FONTtableOpen(*library, "#UXWFONTS");
    FONTtableSetEntry(other, 0, "Sans Light");
    EXPECT_EQ(other.table.rows[0].charset, 49);
}

TEST_F(TableWindows, TheSettingsCommandKeepsThePlaceAndTheCurrentFontForTheNextWindow)
{
    tfonttablewindow& w = openFonts(false);
    w.fonts->setCurrentLine(2, true);
    EXPECT_FALSE(w.command(1011));
    ASSERT_TRUE(w.command(FONTcommandSaveSettings));
    int32_t row = 0;
    EXPECT_EQ(CFGget(FONTsettingsGroup, FONTsettingsFontRow, row, 0), 2);
    CFGrect kept;
    CFGgetRect(FONTsettingsGroup, kept);
    EXPECT_GT(kept.right, kept.left);
    w.close(false);
    // The next window comes where this one was, with that font current.
    tfonttablewindow& again = openFonts(false);
    EXPECT_EQ(again.fonts->getCurrentLine(), 2);
    qrect now{};
    XWNDgetWindowRect(again.windowObject, now);
    EXPECT_EQ(now.left, kept.left);
    EXPECT_EQ(now.top, kept.top);
}

TEST_F(TableWindows, AReadOnlyLibrarysFontsTakeNoEditsAndOkWritesNothing)
{
    writeFontTable("#WIWFONTS", "Win");
    library->readOnly = true;
    tfonttablewindow& w = openFonts(false);
    EXPECT_EQ(titleOf(&w), "Read-only: Fonts of shop");
    EXPECT_FALSE(w.grid->columnEditable(2));
    // Its platform columns are drawn in the grey text colour.
    for (int32_t c = 2; c <= 5; ++c) {
        const gridsize* look = GRIDspecFind(w.grid->columnItems, c - 1);
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->textColour, 0x80000011u) << c;
    }
    EXPECT_EQ(w.grid->currentRow, 1);
    w.chooseFont("Serif Book");
    w.close(true);
    library->readOnly = false;
    EXPECT_EQ(storedFont("#WIWFONTS", 0), "Win1");
}

}  // namespace
