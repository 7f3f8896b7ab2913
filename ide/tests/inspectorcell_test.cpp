// The cell editor over the current line: each kind of editor opening on its line, typing and
// committing into the inspected class, a refused value or a bad calculation keeping the old value,
// drop lists and their keys, and the expanded editor taking over a text that does not fit.
#include <gtest/gtest.h>

#include <string>

#include "ide/inspector/inspectorcell.h"
#include "ide/inspector/inspectoreditors.h"
#include "ide/inspector/inspectorinfo.h"
#include "ide/inspector/inspectortypeahead.h"
#include "ide/tests/inspectorfixture.h"
#include "values/fldval.h"

namespace {

class InspectorCell : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        window = makeClass("wEdited", 2);
        PRPinspect(ctx, this, 0, classItem(window, 2), nullptr, true, false, false);
        grid = PRPcurrent();
        cell = std::make_unique<PRPcell>(*grid);
    }
    void TearDown() override
    {
        cell.reset();
        InspectorTest::TearDown();
    }
    // Makes the property's line current and places the editor on it.
    void edit(int id)
    {
        PRPshowProperty(id);
        ASSERT_NE(PRPlineRow(*grid, grid->currentLine), nullptr);
        ASSERT_EQ(PRPlineRow(*grid, grid->currentLine)->id, id);
        PRPsetCurrentRowEditor(*cell, true);
    }
    std::string value(int id)
    {
        fldvalbuf v;
        PRPgetValue(v, *grid, id, 0, nullptr);
        return text(v);
    }
    void type(const std::string& s)
    {
        for (char c : s) {
            PRPkey k;
            k.ch = c;
            PRPentryKey(*cell, k);
        }
    }
    static PRPkey vkey(int v, bool alt = false)
    {
        PRPkey k;
        k.vchar = v;
        k.alt = alt;
        return k;
    }
    int32_t window = 0;
    PRPgrid* grid = nullptr;
    std::unique_ptr<PRPcell> cell;
};

TEST_F(InspectorCell, EachValueKindOpensItsEditor)
{
    struct {
        int id;
        int editor;
        bool drop;
        bool readOnly;
    } cases[] = {
        {406, PRPeditorEntry, true, true},    // a boolean: read-only entry, drop button
        {405, PRPeditorEntry, true, false},   // a constant
        {416, PRPeditorSwatch, true, false},  // a colour: its popup opens from the drop button
        {417, PRPeditorSwatch, true, false},  // a pattern
        {2, PRPeditorEntry, false, false},    // a text
    };
    for (const auto& c : cases) {
        edit(c.id);
        EXPECT_EQ(cell->placement.editor, c.editor) << c.id;
        EXPECT_EQ(cell->placement.dropButton, c.drop) << c.id;
        EXPECT_EQ(cell->placement.readOnly, c.readOnly) << c.id;
    }
    // A method is never edited, even where it could be assigned. (The class's own method 990 has
    // no name and so no line to edit it in.)
    const PRPplacement method = PRPplaceCellEditor(990, NOTpropertyInfo(990), true, false, true, PRPkindNone);
    EXPECT_EQ(method.editor, PRPeditorEntry);
    EXPECT_FALSE(method.dropButton);
    EXPECT_TRUE(method.readOnly);
}

TEST_F(InspectorCell, TypingCommitsOnReturnAndARepaintNeverOverwritesTyping)
{
    edit(2);
    EXPECT_EQ(cell->entry.text, "");
    type("Orders");
    EXPECT_TRUE(cell->changed);
    // Drawn again while the inspector is the top window: the typed text stays.
    PRPcellRefresh(*cell, true);
    EXPECT_EQ(cell->entry.text, "Orders");
    EXPECT_TRUE(PRPentryKey(*cell, vkey(PRPvReturn)));
    EXPECT_FALSE(cell->changed);
    EXPECT_EQ(value(2), "Orders");
    // The whole text is selected after a commit, so the next key replaces it.
    type("X");
    EXPECT_EQ(cell->entry.text, "X");
    // Moving to another line commits a changed text first.
    const int line = grid->currentLine;
    PRPcellKey(*cell, vkey(line > 1 ? PRPvUp : PRPvDown), true);
    EXPECT_NE(grid->currentLine, line);
    EXPECT_EQ(value(2), "X");
}

TEST_F(InspectorCell, ARefusedValueOrABadCalculationKeepsTheOldValue)
{
    // The change stamp refuses every assignment: the line's value stays as it was.
    edit(141);
    const std::string before = value(141);
    cell->entry.text = "12345";
    cell->changed = true;
    EXPECT_FALSE(PRPcommitCellText(*cell));
    EXPECT_EQ(value(141), before);

    // A calculation that does not tokenize is not committed; its erroneous part is selected.
    edit(2);
    fldvalbuf old;
    old.setChar(internal("kept"), 0);
    ASSERT_TRUE(PRPassignValue(old, *grid, 2, 0, false));
    PRPsetCurrentRowEditor(*cell, false);
    cell->calculation = true;
    cell->calcKind = 1;
    cell->entry.text = "1+(2";
    cell->changed = true;
    PRPentryKey(*cell, vkey(PRPvReturn));
    EXPECT_NE(cell->error, 0);
    EXPECT_TRUE(cell->changed);
    EXPECT_EQ(cell->entry.text, "1+(2");
    EXPECT_EQ(cell->entry.selStart, cell->errorStart);
    EXPECT_EQ(value(2), "kept");
    // Leaving the entry then fails too, so the focus stays.
    EXPECT_FALSE(PRPentryEventProc(*cell, PRPentryEvent{PRPentryLeaving, {}, 0}));
}

TEST_F(InspectorCell, ABooleanStepsOnADoubleClickAndAConstantThroughItsDropList)
{
    edit(406);
    const std::string shown = cell->entry.text;
    const std::string before = value(406);
    ASSERT_TRUE(PRPcellDoubleClick(*cell));
    EXPECT_NE(cell->entry.text, shown);
    EXPECT_EQ(value(406), before == "1" ? "0" : "1");
    ASSERT_TRUE(PRPcellDoubleClick(*cell));
    EXPECT_EQ(value(406), before);

    edit(405);
    const std::string first = value(405);
    ASSERT_TRUE(PRPopenDropList(*cell, true));
    ASSERT_TRUE(cell->popup.open);
    ASSERT_GT(cell->popup.current, 0) << "the current value is selected";
    const int chosen = cell->popup.current;
    // Escape closes the list and changes nothing.
    PRPcellKey(*cell, vkey(PRPvEscape), true);
    EXPECT_FALSE(cell->popup.open);
    EXPECT_EQ(value(405), first);
    // Alt+Down opens it again; Down and Return take the next choice.
    ASSERT_TRUE(PRPcellKey(*cell, vkey(PRPvDown, true), true));
    ASSERT_TRUE(cell->popup.open);
    const PRPchoice next = cell->choices[std::size_t(std::min(chosen + 1, int(cell->choices.size())) - 1)];
    PRPcellKey(*cell, vkey(PRPvDown), true);
    PRPcellKey(*cell, vkey(PRPvReturn), true);
    EXPECT_FALSE(cell->popup.open);
    fldvalbuf now;
    PRPgetValue(now, *grid, 405, 0, nullptr);
    EXPECT_EQ(now.getLong(), next.datum);
    EXPECT_EQ(cell->entry.text, next.text);
}

TEST(InspectorPopup, ElevenChoicesShowTenLinesAndAScrollBar)
{
    const PRPpopupList many = PRPpopupListShow(11, 15, 3);
    EXPECT_EQ(many.shown, 10);
    EXPECT_TRUE(many.scrollBar);
    EXPECT_EQ(many.height, 16 * 10 + 3);
    const PRPpopupList few = PRPpopupListShow(4, 16, 1);
    EXPECT_EQ(few.shown, 4);
    EXPECT_FALSE(few.scrollBar);
    EXPECT_EQ(few.height, 16 * 4 + 3);
}

TEST_F(InspectorCell, TypingIntoAFullEntryOpensTheExpandedEditorWithThatKey)
{
    edit(2);
    cell->entry.text = "a text as wide as its field";
    cell->entry.selStart = cell->entry.selEnd = int32_t(cell->entry.text.size());
    cell->entryWidth = 100;
    cell->textWidth = 90;
    type("!");
    ASSERT_NE(cell->expanded, nullptr);
    EXPECT_EQ(cell->expanded->text, "a text as wide as its field!");
    EXPECT_EQ(cell->entry.text, "a text as wide as its field") << "the entry keeps its text until a commit";
    // Return there commits to the property and closes it.
    PRPexpandedKey(*cell->expanded, vkey(PRPvReturn), 14, nullptr);
    EXPECT_FALSE(cell->expanded->open);
    EXPECT_EQ(value(2), "a text as wide as its field!");
    // Closed, it hands the keys back to the entry with the whole text selected, and the grid
    // takes its next click again.
    grid->ignoreNextClick = true;
    PRPexpandedClosed(*cell);
    EXPECT_EQ(cell->expanded, nullptr);
    EXPECT_EQ(cell->entry.selStart, 0);
    EXPECT_EQ(cell->entry.selEnd, int32_t(cell->entry.text.size()));
    EXPECT_FALSE(grid->ignoreNextClick);
}

TEST_F(InspectorCell, TheExpandedEditorGrowsToTenLinesAndCommitsWhenLeft)
{
    edit(2);
    PRPexpandedWindow e(*grid, grid->currentLine, "short", false, 0);
    e.entry = PRPrect{100, 200, 299, 215};
    const auto measure = [](const std::string& s) { return int32_t(s.size()) * 10; };
    e.layout(14, measure);
    EXPECT_EQ(e.lines, 1);
    EXPECT_EQ(e.rect.bottom - e.rect.top, 14 + 10);
    // Fourteen lines of words: ten are shown.
    std::string longText;
    for (int i = 0; i < 14; ++i)
        longText += std::string(i ? " " : "") + "eighteen-letters.";
    e.text = longText;
    e.layout(14, measure);
    EXPECT_EQ(e.lines, 10);
    EXPECT_EQ(e.rect.bottom - e.rect.top, 10 * 14 + 10);
    EXPECT_EQ(PRPwrappedLines(longText, 200, measure), 14);
    // A click into a pop-up window leaves it open and lets the grid ignore the click.
    EXPECT_TRUE(PRPexpandedFieldEvent(e, PRPeventPopupClick, true));
    EXPECT_TRUE(e.open);
    EXPECT_TRUE(grid->ignoreNextClick);
    // The window passes by events other than leaving, a broadcast or a close (a pop-up window's
    // close among them): it stays open with its text.
    for (auto [code, fromPopup] : {std::pair{PRPeventPopupClick, false}, std::pair{PRPeventClose, true}}) {
        EXPECT_TRUE(PRPexpandedWindowEvent(e, code, fromPopup)) << code;
        EXPECT_TRUE(e.open) << code;
    }
    EXPECT_NE(value(2), longText);
    // Leaving it commits.
    EXPECT_TRUE(PRPexpandedWindowEvent(e, PRPeventLeave, false));
    EXPECT_FALSE(e.open);
    EXPECT_FALSE(grid->ignoreNextClick);
    EXPECT_EQ(value(2), longText);
    // Escape after editing gives back the entry's text.
    PRPexpandedWindow again(*grid, grid->currentLine, "before", false, 0);
    PRPkey k;
    k.ch = 'z';
    PRPexpandedKey(again, k, 14, measure);
    EXPECT_EQ(again.text, "z");
    PRPexpandedKey(again, vkey(PRPvEscape), 14, measure);
    EXPECT_EQ(again.text, "before");
    EXPECT_EQ(value(2), longText);
}

// A calculation typed into the entry is offered the names that may follow it: after a pause or
// with Alt+Down; the chosen one replaces the word and the entry is still being edited.
TEST_F(InspectorCell, ACalculationIsOfferedTheNamesThatMayFollowIt)
{
    edit(2);
    // A text is no calculation: no pause, and Alt+Down opens nothing.
    type("$root.$li");
    EXPECT_EQ(PRPtypeAheadPause(*cell), 0);
    PRPcellKey(*cell, vkey(PRPvDown, true), true);
    EXPECT_FALSE(cell->popup.open);

    cell->calculation = true;
    cell->calcKind = 1;
    EXPECT_EQ(PRPtypeAheadPause(*cell), PRPdefaultTypingDelay);
    PRPcellKey(*cell, vkey(PRPvDown, true), true);
    ASSERT_TRUE(cell->popup.open);
    ASSERT_TRUE(cell->typeAhead);
    int libs = 0;
    for (size_t i = 0; i < cell->choices.size(); ++i) {
        EXPECT_EQ(cell->choices[i].text.rfind("$li", 0), 0u) << cell->choices[i].text;
        if (cell->choices[i].text == "$libs")
            libs = int(i) + 1;
    }
    ASSERT_GT(libs, 0);
    cell->popup.current = libs;
    EXPECT_TRUE(PRPcellKey(*cell, vkey(PRPvReturn), true));
    EXPECT_FALSE(cell->popup.open);
    EXPECT_EQ(cell->entry.text, "$root.$libs");
    EXPECT_EQ(cell->entry.selEnd, int32_t(cell->entry.text.size()));
    EXPECT_TRUE(cell->changed) << "the name is typed, not committed";
    EXPECT_EQ(value(2), "");

    // Escape closes the list and keeps the text; typing on closes it and goes to the entry.
    type(".$n");
    PRPcellKey(*cell, vkey(PRPvDown, true), true);
    ASSERT_TRUE(cell->popup.open);
    PRPcellKey(*cell, vkey(PRPvEscape), true);
    EXPECT_FALSE(cell->popup.open);
    EXPECT_EQ(cell->entry.text, "$root.$libs.$n");
    PRPcellKey(*cell, vkey(PRPvDown, true), true);
    ASSERT_TRUE(cell->popup.open);
    PRPkey a;
    a.ch = 'a';
    PRPcellKey(*cell, a, true);
    EXPECT_FALSE(cell->popup.open);
    EXPECT_FALSE(cell->typeAhead);
    EXPECT_EQ(cell->entry.text, "$root.$libs.$na");

    // A caret inside a word, or a name nothing follows, starts no pause and opens no list.
    cell->entry.selStart = cell->entry.selEnd = 3;
    EXPECT_EQ(PRPtypeAheadPause(*cell), 0);
    cell->entry.text = "$nosuchname.$x";
    cell->entry.selStart = cell->entry.selEnd = int32_t(cell->entry.text.size());
    EXPECT_FALSE(PRPopenTypeAhead(*cell));
    EXPECT_FALSE(cell->popup.open);
}

}  // namespace

// The entry's own keys: characters replace the selection, Backspace and Delete take the selection
// or one character beside the caret, Left, Right, Home and End move the caret (a selection
// collapses to the side the key points to).
TEST_F(InspectorCell, TheEntryEditsItsTextAroundTheCaret)
{
    struct {
        int32_t selStart, selEnd;
        int vchar;
        const char* text;
        int32_t caret;
    } cases[] = {
        {2, 2, PRPvBackspace, "acd", 1},  {2, 2, PRPvDelete, "abd", 2},   {0, 0, PRPvBackspace, "abcd", 0},
        {4, 4, PRPvDelete, "abcd", 4},    {1, 3, PRPvBackspace, "ad", 1}, {1, 3, PRPvDelete, "ad", 1},
        {2, 2, PRPvLeft, "abcd", 1},      {2, 2, PRPvRight, "abcd", 3},   {0, 0, PRPvLeft, "abcd", 0},
        {1, 3, PRPvLeft, "abcd", 1},      {1, 3, PRPvRight, "abcd", 3},   {2, 2, PRPvHome, "abcd", 0},
        {2, 2, PRPvEnd, "abcd", 4},
    };
    edit(2);
    for (const auto& c : cases) {
        cell->entry.text = "abcd";
        cell->entry.selStart = c.selStart;
        cell->entry.selEnd = c.selEnd;
        cell->changed = false;
        EXPECT_TRUE(PRPcellKey(*cell, vkey(c.vchar), true)) << c.vchar;
        EXPECT_EQ(cell->entry.text, c.text) << c.selStart << "-" << c.selEnd << " key " << c.vchar;
        EXPECT_EQ(cell->entry.selStart, c.caret) << c.selStart << "-" << c.selEnd << " key " << c.vchar;
        EXPECT_EQ(cell->entry.selEnd, c.caret);
        EXPECT_EQ(cell->changed, cell->entry.text != "abcd") << "only a removed character changes the text";
    }
    // Typed after the caret moved, a character goes where the caret is; Return commits it all.
    cell->entry.text = "Ordrs";
    cell->entry.selStart = cell->entry.selEnd = 5;
    for (int i = 0; i < 2; ++i)
        PRPcellKey(*cell, vkey(PRPvLeft), true);
    type("e");
    PRPcellKey(*cell, vkey(PRPvReturn), true);
    EXPECT_EQ(value(2), "Orders");
}

// Home, End and the page keys move the grid's current line (a read-only entry has no caret to
// move), and a changed text goes in before the line moves away.
TEST_F(InspectorCell, TheGridsKeysMoveTheCurrentLineAndStopAtItsEnds)
{
    edit(406);  // a boolean: its entry is read-only
    const int count = int(grid->lines.size());
    ASSERT_GT(count, 6);
    EXPECT_TRUE(PRPcellKey(*cell, vkey(PRPvHome), true));
    EXPECT_EQ(grid->currentLine, 1);
    EXPECT_TRUE(PRPcellKey(*cell, vkey(PRPvUp), true));
    EXPECT_EQ(grid->currentLine, 1);
    EXPECT_TRUE(PRPgridKey(*cell, vkey(PRPvPageDown), true, 5));
    EXPECT_EQ(grid->currentLine, 6);
    EXPECT_EQ(cell->line, 6) << "the editor follows the line";
    EXPECT_TRUE(PRPgridKey(*cell, vkey(PRPvPageUp), true, 5));
    EXPECT_EQ(grid->currentLine, 1);
    EXPECT_TRUE(PRPgridKey(*cell, vkey(PRPvEnd), true));
    EXPECT_EQ(grid->currentLine, count);
    EXPECT_TRUE(PRPgridKey(*cell, vkey(PRPvPageDown), true, 5));
    EXPECT_EQ(grid->currentLine, count);
    EXPECT_FALSE(PRPgridKey(*cell, vkey(PRPvEscape), true));

    edit(2);
    type("Moved");
    PRPgridKey(*cell, vkey(PRPvHome), true);
    PRPgridKey(*cell, vkey(PRPvEnd), true);
    EXPECT_EQ(value(2), "Moved");
}

// The mouse over the current line goes to the field under it: the drop button opens its list, a
// double click steps a boolean or a colour, the icon field's drop area lists the sizes and its
// number entry takes a typed number; the names column is the grid's.
TEST_F(InspectorCell, TheMouseReachesEachValueFieldWhereItIsDrawn)
{
    const os::Rect line{0, 0, 320, 16};
    const int32_t y = 8, inValue = grid->split + 30;

    edit(406);
    const std::string flag = value(406);
    EXPECT_EQ(PRPcellMouse(*cell, PRPmouseDouble, inValue, y, line), PRPmouseTaken);
    EXPECT_NE(value(406), flag);
    EXPECT_EQ(PRPcellMouse(*cell, PRPmousePress, 20, y, line), PRPmouseToGrid);

    edit(405);
    const PRPcellLayout constant = PRPlayoutCell(*cell, line);
    ASSERT_FALSE(constant.button.empty());
    EXPECT_EQ(constant.field.right, constant.button.left - 2);
    EXPECT_EQ(PRPcellMouse(*cell, PRPmousePress, constant.button.left + 4, y, line), PRPmouseTaken);
    EXPECT_TRUE(cell->popup.open);
    PRPpopupListClosed(*cell);

    edit(416);
    ASSERT_EQ(cell->placement.editor, PRPeditorSwatch);
    fldvalbuf colour;
    PRPgetValue(colour, *grid, 416, 0, nullptr);
    EXPECT_EQ(PRPcellMouse(*cell, PRPmouseDouble, inValue, y, line), PRPmouseTaken);
    fldvalbuf stepped;
    PRPgetValue(stepped, *grid, 416, 0, nullptr);
    EXPECT_NE(stepped.getLong(), colour.getLong());

    // The window's icon: a size chosen from the drop area keeps the number, and a number typed
    // into the number entry replaces the number alone.
    fldvalbuf icon;
    icon.setLong(1710);
    ASSERT_TRUE(PRPassignValue(icon, *grid, 805, 0, false));
    edit(805);
    ASSERT_EQ(cell->placement.editor, PRPeditorIcon);
    const PRPcellLayout parts = PRPlayoutCell(*cell, line);
    ASSERT_FALSE(parts.iconDrop.empty());
    ASSERT_LE(parts.iconDrop.right, parts.iconNumber.left + 1);
    EXPECT_EQ(PRPcellMouse(*cell, PRPmousePress, parts.iconDrop.left + 3, y, line), PRPmouseTaken);
    ASSERT_TRUE(cell->popup.open);
    ASSERT_EQ(cell->choices.size(), 4u);
    cell->popup.current = 4;
    ASSERT_TRUE(PRPcommitListChoice(*cell));
    fldvalbuf sized;
    PRPgetValue(sized, *grid, 805, 0, nullptr);
    EXPECT_EQ(sized.getLong() & 0x0fffffff, 1710);  // a window class keeps only the number's 28 bits
    EXPECT_EQ(PRPcellMouse(*cell, PRPmousePress, parts.iconNumber.left + 5, y, line), PRPmouseTaken);
    for (char c : std::string("1600")) {
        PRPkey k;
        k.ch = c;
        PRPcellKey(*cell, k, true);
    }
    EXPECT_EQ(cell->icon.number.text, "1600");
    PRPcellKey(*cell, vkey(PRPvReturn), true);
    fldvalbuf typed;
    PRPgetValue(typed, *grid, 805, 0, nullptr);
    EXPECT_EQ(typed.getLong(), (sized.getLong() & int32_t(0xf0000000u)) | 1600);
}
