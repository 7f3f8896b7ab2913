// The style editor over a library's style table: one editor per library, its grid and platform
// list, new entries under free names, names typed into the grid (a new style in the empty row,
// renames refused when blank or taken), deletions that ask first and take exactly the style
// shown, the delete-platform button, and OK keeping while Cancel brings back the table of the
// moment of opening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/styletable.h"
#include "fields/styletableitems.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/styleeditor/styleeditor.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/libfile.h"
#include "listfields/listbase.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"

namespace {

constexpr int idYes = 6, idNo = 7;

class StyleEditor : public idetest::DisplayOver<DataMaintTest> {
protected:
    void setUpTest() override
    {
        MSGsetAnswerer([this](const MSGbox& box) {
            boxes.push_back(box.message);
            return answer;
        });
        table = &STYLEtable(*library);
        if (!table->styles)
            STYLEload(*library);
        int32_t row = 0;
        for (const char* name : {"Alert", "Calm", "Quiet"})
            table->addStyle(name, row, true);
        ASSERT_EQ(STYLEopenEditor(library.get()), 0);
        editor = STYLEfindEditor(library.get());
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->grid, nullptr);
        ASSERT_NE(editor->platformList, nullptr);
    }

    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (int32_t r = 1; r <= table->styleCount(); ++r) {
            std::string n;
            table->getStyleText(r, STYLEcolName, n);
            out.push_back(n);
        }
        return out;
    }
    std::string cell(int32_t row, int32_t column)
    {
        fldval v;
        editor->grid->getCellText(row, column, v);
        str255 t;
        v.getChar(t);
        return textOf(t);
    }
    // Types a text into the grid's current cell and asks to move on to another cell.
    bool typeAndLeave(int32_t row, int32_t column, const std::string& text, int32_t toRow, int32_t toColumn)
    {
        fldstylegrid& g = *editor->grid;
        g.currentRow = row;
        g.currentColumn = column;
        g.loadEditor();
        if (!g.editor)
            return false;
        g.editor->putText(text);
        return g.commitCell(toRow, toColumn);
    }

    fldstyletable* table = nullptr;
    fldstyleeditor* editor = nullptr;
    std::vector<std::string> boxes;
    int answer = idYes;
};

TEST_F(StyleEditor, OneEditorPerLibraryShowsItsStylesAndThePlatforms)
{
    ASSERT_EQ(STYLEopenEditor(library.get()), 0);
    EXPECT_EQ(STYLEfindEditor(library.get()), editor) << "opening again brings the same editor";
    EXPECT_NE(STYLEeditorTitle(*library, false).find("shop"), std::string::npos) << STYLEeditorTitle(*library, false);
    EXPECT_GT(STYLEeditorTitle(*library, true).size(), STYLEeditorTitle(*library, false).size());

    // Headings, the three styles by number, name and text, and the empty row for a new one.
    fldstylegrid& g = *editor->grid;
    EXPECT_EQ(g.listRowCount(), 5);
    EXPECT_EQ(cell(1, 2), "Name");
    EXPECT_EQ(cell(1, 3), "Description");
    EXPECT_EQ(cell(2, 1), "1");
    EXPECT_EQ(cell(3, 2), "Calm");
    EXPECT_EQ(cell(5, 2), "");
    EXPECT_EQ(g.styleRowOf(5), 0);
    EXPECT_EQ(g.styleRowOf(1), 0);

    // All platforms, then the four built-in ones; a user platform follows them.
    ASSERT_EQ(editor->platformList->getLineCount(), 5);
    EXPECT_EQ(editor->platformList->getLineText(1), "All platforms");
    EXPECT_EQ(editor->platformOfLine, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    int32_t row = 0;
    table->addPlatform("Kiosk", row);
    editor->fillPlatforms(false, "Kiosk");
    ASSERT_EQ(editor->platformList->getLineCount(), 6);
    EXPECT_EQ(editor->platformList->getCurrentLine(), 6);
    EXPECT_EQ(editor->currentPlatform(), 100);
}

TEST_F(StyleEditor, NewEntriesTakeTheFirstFreeNameAndTheEmptyRowTakesANewStyle)
{
    editor->newEntry(true);
    editor->newEntry(true);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alert", "Calm", "Quiet", "New style", "New style2"}));
    EXPECT_EQ(editor->grid->listRowCount(), 7);
    editor->newEntry(false);
    EXPECT_EQ(table->getPlatformName(1), "New platform");
    EXPECT_EQ(editor->platformList->getLineText(6), "New platform");

    // A name typed into the empty row adds a style (spaces around it dropped), and a new empty
    // row follows; its text column cannot be entered.
    const int32_t empty = editor->grid->listRowCount();
    EXPECT_TRUE(typeAndLeave(empty, 2, "  Loud ", empty, 1));
    EXPECT_EQ(names().back(), "Loud");
    EXPECT_EQ(editor->grid->listRowCount(), empty + 1);
    EXPECT_FALSE(typeAndLeave(empty + 1, 1, "", empty + 1, 3));
    EXPECT_TRUE(boxes.empty());

    // Spaces only, or a name another style has, in the empty row: refused with the message,
    // nothing added.
    EXPECT_FALSE(typeAndLeave(empty + 1, 2, "   ", empty + 1, 1));
    EXPECT_FALSE(typeAndLeave(empty + 1, 2, "Calm", empty + 1, 1));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(table->styleCount(), 6);
}

TEST_F(StyleEditor, RenamesAreRefusedWhenBlankOrTakenAndTextsAreKept)
{
    // Calm renamed to Alert: refused with the message, Calm keeps its name.
    EXPECT_FALSE(typeAndLeave(3, 2, "Alert", 4, 2));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(names()[1], "Calm");
    EXPECT_FALSE(typeAndLeave(3, 2, "  ", 4, 2));
    EXPECT_EQ(names()[1], "Calm");
    // A free name is taken and kept in "#STYLES"; so is a text.
    EXPECT_TRUE(typeAndLeave(3, 2, "Serene", 4, 2));
    EXPECT_TRUE(typeAndLeave(3, 3, "for quiet windows", 4, 3));
    EXPECT_EQ(cell(3, 2), "Serene");
    EXPECT_EQ(cell(3, 3), "for quiet windows");
    ASSERT_TRUE(STYLEload(*library));
    EXPECT_EQ(names()[1], "Serene");
    std::string text;
    table->getStyleText(2, STYLEcolText, text);
    EXPECT_EQ(text, "for quiet windows");
}

TEST_F(StyleEditor, DeletingAsksFirstAndTakesTheStyleOfTheCurrentRow)
{
    fldstylegrid& g = *editor->grid;
    g.currentRow = 3;  // Calm
    answer = idNo;
    editor->deleteEntry(0, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alert", "Calm", "Quiet"})) << "No keeps it";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Calm"), std::string::npos) << boxes[0];
    answer = idYes;
    editor->deleteEntry(0, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alert", "Quiet"}));
    EXPECT_EQ(g.currentRow, 3) << "the cell stays where it was";
    // The last style deleted: the current cell moves to the new last style.
    g.currentRow = 3;
    editor->deleteEntry(0, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alert"}));
    EXPECT_EQ(g.currentRow, 2);
}

// A field of an open window that names a style: deleting the style in the editor gives the field
// its own colour back, and Cancel gives it the style again.
class StyleEditorOverAWindow : public StyleEditor, public fldtest::FieldHelpers {
protected:
    void closeWindows() override { windows.clear(); }
};

TEST_F(StyleEditorOverAWindow, CancelGivesTheFieldsOfADeletedStyleTheirStyleBack)
{
    ASSERT_TRUE(table->setStyleLong(1, STYLEcolFlags, STYLEbackColour));
    for (int32_t p = 1; p <= 4; ++p)
        ASSERT_TRUE(table->setVariantLong(1, p, STYLEvarBackColour, 255));
    // The editor opened on the styles as they now are: Cancel brings back these.
    editor->close(true);
    XWNDfreePending();
    ASSERT_EQ(STYLEopenEditor(library.get()), 0);
    editor = STYLEfindEditor(library.get());
    ASSERT_NE(editor, nullptr);
    fldtest::RecWindow* w = openWindow();
    fldbasic* f = addField(w, 1, qrect{4, 4, 60, 20});
    f->background = 0x00FF00;
    ASSERT_TRUE(STYLEtable(*library).assignStyle(f, 1));
    ASSERT_TRUE(fldstyletable::applyStyle(f, STYLEallFlags, false));
    ASSERT_EQ(f->background, 255u);
    ASSERT_EQ(STYLEusersOf(*library, 1).size(), 1u);

    editor->grid->currentRow = 2;  // Alert
    editor->deleteEntry(0, true);
    EXPECT_EQ(f->styleSlot.number, 0);
    EXPECT_EQ(f->background, 0x00FF00u) << "its own colour";
    ASSERT_EQ(editor->deletedUsers.size(), 1u);
    editor->close(false);
    EXPECT_EQ(f->styleSlot.number, 1);
    EXPECT_EQ(f->background, 255u) << "the style's colour again";
}

TEST_F(StyleEditor, DuplicatesCopyEverythingButNumberAndNameUnderCopyNames)
{
    ASSERT_TRUE(table->setStyleLong(1, STYLEcolFlags, STYLEbackColour));
    ASSERT_TRUE(table->setVariantLong(1, 1, STYLEvarBackColour, 255));
    const int32_t first = editor->duplicateStyle(1);
    const int32_t second = editor->duplicateStyle(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alert", "Calm", "Quiet", "Copy of Alert", "Copy of Alert 1"}));
    ASSERT_EQ(second, 5);
    EXPECT_EQ(editor->grid->currentRow, second + 1) << "the copy's row is current";
    for (int32_t copy : {first, second}) {
        EXPECT_EQ(table->getStyleLong(copy, STYLEcolFlags), STYLEbackColour);
        int32_t colour = 0;
        EXPECT_TRUE(table->getVariantLong(copy, 1, STYLEvarBackColour, colour));
        EXPECT_EQ(colour, 255);
        EXPECT_NE(table->getStyleLong(copy, STYLEcolNumber), 1);
    }
    EXPECT_EQ(editor->duplicateStyle(9), 0) << "no such style";
}

TEST_F(StyleEditor, TheFurtherPropertiesWindowRemovesTheChosenOnesOrElseTheBinding)
{
    fldval on, two;
    on.setLong(1);
    two.setLong(2);
    ASSERT_TRUE(table->setBinding(1, 0, "", ""));
    ASSERT_TRUE(table->addProperty(1, 278, 2, on));
    ASSERT_TRUE(table->addProperty(1, 619, 2, two));
    fldstyleproperties* w = STYLEopenProperties(*editor, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->list, nullptr);
    EXPECT_EQ(w->idOfLine, (std::vector<int16_t>{619, 278})) << "the last first";
    ASSERT_EQ(w->list->getLineCount(), 2);
    EXPECT_EQ(STYLEopenProperties(*editor, 1), w) << "one window";
    w->list->setLineSelected(1, true);
    w->removeSelected();
    ASSERT_EQ(table->readPropertyList(1).size(), 1u);
    EXPECT_EQ(table->readPropertyList(1)[0].id, 278);
    // Nothing chosen: the style is bound no more.
    w->fill(1);
    w->removeSelected();
    EXPECT_EQ(table->getStyleLong(1, STYLEcolBoundKind), 0);
    EXPECT_TRUE(table->readPropertyList(1).empty());
    // It goes with the editor.
    editor->close(true);
    EXPECT_EQ(STYLEfindPropertiesWindow(), nullptr);
}

TEST_F(StyleEditor, ALockedTableIsShownButNotChanged)
{
    editor->close(true);
    XWNDfreePending();
    library->accessLevel = -1;
    ASSERT_EQ(STYLEopenEditor(library.get()), 0);
    editor = STYLEfindEditor(library.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->readOnly);
    EXPECT_EQ(STYLEeditorTitle(*library, true).rfind("Read-only: ", 0), 0u) << STYLEeditorTitle(*library, true);
    const std::string before = STYLEpackTable(*table);
    editor->newEntry(true);
    editor->newEntry(false);
    editor->deleteEntry(1, true);
    EXPECT_EQ(editor->duplicateStyle(1), 0);
    EXPECT_TRUE(typeAndLeave(2, 2, "Renamed", 3, 2));
    EXPECT_EQ(STYLEpackTable(*table), before);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(FLDisDisabled(WNDfieldByNumber(editor, STYLEedNewStyle)));
    EXPECT_FALSE(FLDisDisabled(editor->platformList)) << "the platforms can still be looked through";
    library->accessLevel = 0;
}

TEST_F(StyleEditor, TheDeletePlatformButtonIsForUserPlatformsOnly)
{
    fldbasic* button = WNDfieldByNumber(editor, STYLEedDeletePlatform);
    ASSERT_NE(button, nullptr);
    for (int32_t line = 1; line <= 5; ++line) {
        editor->platformList->setCurrentLine(line, true);
        editor->updateInspector(0);
        EXPECT_TRUE(FLDisDisabled(button)) << "line " << line;
        editor->deleteEntry(0, false);
    }
    EXPECT_TRUE(boxes.empty()) << "a built-in platform is never asked about";
    editor->newEntry(false);
    EXPECT_FALSE(FLDisDisabled(button));
    editor->deleteEntry(0, false);
    EXPECT_EQ(table->getPlatformNumber(1), 0) << "the user platform is gone";
    EXPECT_EQ(editor->platformList->getLineCount(), 5);
}

TEST_F(StyleEditor, CancelBringsBackTheTableOfTheMomentOfOpeningAndOkKeepsTheChanges)
{
    const std::string opened = STYLEpackTable(*table);
    editor->newEntry(true);
    EXPECT_TRUE(typeAndLeave(2, 2, "Alarm", 3, 2));
    editor->grid->currentRow = 4;
    editor->deleteEntry(0, true);
    editor->newEntry(false);
    ASSERT_NE(STYLEpackTable(*table), opened);
    editor->close(false);
    EXPECT_EQ(STYLEpackTable(*table), opened);
    ASSERT_TRUE(STYLEload(*library));
    EXPECT_EQ(STYLEpackTable(*table), opened) << "and so does \"#STYLES\"";

    XWNDfreePending();
    ASSERT_EQ(STYLEopenEditor(library.get()), 0);
    editor = STYLEfindEditor(library.get());
    ASSERT_NE(editor, nullptr);
    editor->newEntry(true);
    // A name still being typed in the empty row when OK is pressed is taken too; a blank one keeps
    // the editor open.
    fldstylegrid& g = *editor->grid;
    g.currentRow = g.listRowCount();
    g.currentColumn = 2;
    g.loadEditor();
    ASSERT_NE(g.editor, nullptr);
    g.editor->putText("  ");
    editor->close(true);
    ASSERT_EQ(STYLEfindEditor(library.get()), editor) << "still open";
    g.editor->putText("Typed");
    editor->close(true);
    EXPECT_EQ(STYLEfindEditor(library.get()), nullptr);
    ASSERT_TRUE(STYLEload(*library));
    EXPECT_EQ(names(), (std::vector<std::string>{"Alert", "Calm", "Quiet", "New style", "Typed"}));
}

TEST_F(StyleEditor, StylesChangedElsewhereShowInTheGridAndTheInspectorShowsTheChosenVariant)
{
    // A style a method adds (the table refreshed) gets its row in the open editor.
    int32_t row = 0;
    table->addStyle("Loud", row, true);
    STYLEbroadcastChange(*library, 0, false);
    EXPECT_EQ(editor->grid->rowCount, 6);
    EXPECT_EQ(cell(5, 2), "Loud");

    // The current style in the inspector: the style itself, or its variant of the chosen platform
    // with the colours it sets.
    editor->grid->currentRow = 3;
    editor->platformList->setCurrentLine(1, true);
    editor->updateInspector(0);
    PRPgrid* inspector = PRPcurrent();
    ASSERT_NE(inspector, nullptr);
    ASSERT_EQ(inspector->entries.size(), 1u);
    ASSERT_NE(inspector->entries[0].item, nullptr);
    EXPECT_EQ(inspector->entries[0].item->kind(), STYLEkindStyleItem);
    editor->platformList->setCurrentLine(2, true);
    editor->updateInspector(0);
    ASSERT_EQ(inspector->entries.size(), 1u);
    EXPECT_EQ(inspector->entries[0].item->kind(), STYLEkindVariantItem);
    bool backColour = false;
    for (const PRProw& r : inspector->rows)
        backColour = backColour || r.id == 464;
    EXPECT_TRUE(backColour) << "a variant shows its background colour";
    // The headings' row inspects nothing.
    editor->grid->currentRow = 1;
    editor->updateInspector(0);
    EXPECT_TRUE(inspector->entries.empty());
}

TEST_F(StyleEditor, TheInspectorIdsOfAStyleAndOfAVariant)
{
    RECREF ctx;
    ctx.init(library.get());
    std::unique_ptr<notationitem> style(NOTnewStyleItem(ctx, library.get(), 1, nullptr, 0));
    std::unique_ptr<notationitem> variant(NOTnewStyleVariantItem(ctx, library.get(), 1, 1, nullptr, 0));
    const std::vector<int16_t> own = STYLEpropertyIdsOfItem(style.get());
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.front(), 1);
    EXPECT_EQ(own.back(), 1168);
    const std::vector<int16_t> plain = STYLEpropertyIdsOfItem(variant.get());
    ASSERT_EQ(plain.size(), 13u);
    EXPECT_EQ(plain[1], 894);
    // A bound style's variant offers its further properties after the fixed ones, in list order.
    fldval on, two;
    on.setLong(1);
    two.setLong(2);
    ASSERT_TRUE(table->setBinding(1, 0, "", ""));
    ASSERT_TRUE(table->addProperty(1, 278, 2, on));
    ASSERT_TRUE(table->addProperty(1, 619, 2, two));
    std::vector<int16_t> bound = STYLEpropertyIdsOfItem(variant.get());
    ASSERT_EQ(bound.size(), 15u);
    EXPECT_EQ(bound[13], 278);
    EXPECT_EQ(bound[14], 619);
    EXPECT_TRUE(STYLEpropertyIdsOfItem(nullptr).empty());
}

}  // namespace
