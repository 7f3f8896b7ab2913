// The value viewer: its pane shows a class variable in the field its type asks for, writes edits
// back (converted, or not at all when they do not convert), the NULL switch, the list grid's
// texts and row commands, and the window: opened once per variable, reused, told of changes.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/designnotify.h"
#include "datafile/dmforwards.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "ide/debugger/debugwatch.h"
#include "ide/idenums.h"
#include "ide/methodeditor/medshared.h"
#include "ide/tests/debugfixture.h"
#include "ide/tests/idefixture.h"
#include "ide/debugger/vvwviewer.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

// The variables differ in type because the type decides which field the pane shows. The 2dp of
// cNum is why numbers read back with two decimals, such as 12.50.
const char* viewerClass = R"(class Code
kind code
classvar cText character
classvar cNum number 2dp
classvar cInt integer
classvar cBin binary
classvar cList list
classvar cOther integer
method nothing
  Quit method
)";

// Answers without dialogs. ask agrees every time, while confirm follows confirmAnswer and records
// the key, so a test can tell which question was put. Entries are queued before the command that
// takes them, and an empty queue counts as cancelled.
struct AnswerPrompts : VVWprompts {
    bool ask(const std::string&) override { return true; }
    void tell(const std::string& text) override { told.push_back(text); }
    bool input(const std::string&, std::string& text) override
    {
        if (entries.empty())
            return false;
        text = entries.front();
        entries.pop_front();
        return true;
    }
    bool confirm(int key, int) override
    {
        confirms.push_back(key);
        return confirmAnswer;
    }
    bool chooseFile(bool, const std::string&, std::string&) override { return false; }
    void beep() override { ++beeps; }
    std::vector<std::string> told;
    std::deque<std::string> entries;
    std::vector<int> confirms;
    bool confirmAnswer = true;
    int beeps = 0;
};

class ValueViewer : public DebuggerTest {
protected:
    // Filled in the constructor so that the class source is in place before DebuggerTest::SetUp
    // runs.
    ValueViewer() { sources = {{"Code.cls", viewerClass}}; }
    void SetUp() override
    {
        DebuggerTest::SetUp();
        VVWsetPrompts(&prompts);
    }
    void TearDown() override
    {
        // prompts is a member of the fixture, so the pointer set in SetUp is withdrawn before the
        // fixture goes away.
        VVWsetPrompts(nullptr);
        DebuggerTest::TearDown();
    }
    // Reads the variable itself and not the pane, so a check made with it shows what was really
    // written.
    std::string text(const char* name)
    {
        fldval v;
        DMgetFieldVal(classVar(name), 0, 0, v);
        str255 t;
        v.getChar(t);
        return DBGtestText(t);
    }
    bool isNull(const char* name)
    {
        fldval v;
        DMgetFieldVal(classVar(name), 0, 0, v);
        return v.isNull();
    }
    void setText(const char* name, const std::string& t)
    {
        fldval v;
        v.setCharData(STRtagInternal, t.data(), int32_t(t.size()), 0);
        DMputFieldVal(classVar(name), v);
    }
    // A list of two columns (name, amount) and n lines into cList.
    void setList(int n)
    {
        qlist list;
        fftdesc c;
        c.type = fftChar;
        c.length = 20;
        list.addColumn(nullptr, c);
        c.type = fftInteger;
        list.addColumn(nullptr, c);
        str255 name = MEDstr("name"), amount = MEDstr("amount");
        list.setColumnTypeAndName(1, nullptr, &name);
        list.setColumnTypeAndName(2, nullptr, &amount);
        for (int r = 1; r <= n; ++r) {
            list.addRow();
            fldval a, b;
            const std::string s = "n" + std::to_string(r);
            a.setCharData(STRtagInternal, s.data(), int32_t(s.size()), 0);
            b.setLong(r * 10);
            list.putColVal(r, 1, a);
            list.putColVal(r, 2, b);
        }
        fldval v;
        v.setList(&list, false, false);
        DMputFieldVal(classVar("cList"), v);
    }
    int32_t rowsOfList()
    {
        fldval v;
        DMgetFieldVal(classVar("cList"), 0, 0, v);
        qlist* l = v.getList(false, true, false);
        // -1 keeps a variable without a list apart from an empty list, which gives 0.
        return l ? l->rowCount() : -1;
    }
    AnswerPrompts prompts;
};

TEST_F(ValueViewer, EntryEditsAreConvertedToTheVariablesType)
{
    VVWvaluePane pane(prompts);
    setText("cText", "before");
    // Loads the value into the pane and picks the field to show it in; for a character variable
    // that is the text entry.
    pane.setVariable(classVar("cText"));
    EXPECT_EQ(pane.shown, VVWshowsEntry);
    EXPECT_EQ(pane.entry.text, "before");
    EXPECT_FALSE(pane.entry.readOnly);

    // Unchanged and not forced: nothing is written.
    pane.entry.text = "ignored";
    EXPECT_FALSE(VVWapplyEdit(pane, false));
    EXPECT_EQ(text("cText"), "before");
    // A character value keeps its text as it stands, line breaks and blanks included.
    pane.entry.text = " two\rlines ";
    // Stands for the user's typing. Without this flag, or the force argument used further down,
    // VVWapplyEdit writes nothing.
    pane.entry.changed = true;
    EXPECT_TRUE(VVWapplyEdit(pane, false));
    EXPECT_EQ(text("cText"), " two\rlines ");

    // written is the expected result of VVWapplyEdit and stored the variable's text afterwards.
    // Numbers lose the blanks and tabs around them before conversion: "  12.5  " goes into cNum as
    // 12.50. "forty" does not convert, so the 0 put there beforehand stays.
    struct Case {
        const char* variable;
        const char* typed;
        bool written;
        const char* stored;
    } cases[] = {
        {"cNum", "  12.5  ", true, "12.50"},
        {"cNum", "\t7", true, "7.00"},
        {"cInt", "42", true, "42"},
        {"cInt", "forty", false, "0"},
    };
    for (const Case& c : cases) {
        // Starting each case from zero keeps a refused edit visible: otherwise "forty" would find
        // the 42 of the case before it.
        fldval zero;
        zero.setLong(0);
        DMputFieldVal(classVar(c.variable), zero);
        pane.setVariable(classVar(c.variable));
        pane.entry.text = c.typed;
        // true forces the write, so entry.changed need not be set here.
        EXPECT_EQ(VVWapplyEdit(pane, true), c.written) << c.typed;
        EXPECT_EQ(text(c.variable), c.stored) << c.typed;
    }
}

TEST_F(ValueViewer, NullSwitch)
{
    VVWvaluePane pane(prompts);
    fldval null;
    // The null is given the variable's type, integer. The pane shows it as a grey text that cannot
    // be edited, with the switch down.
    null.setNull(fftInteger, 0);
    DMputFieldVal(classVar("cInt"), null);
    pane.setVariable(classVar("cInt"));
    EXPECT_EQ(pane.entry.text, MEDtext(VVWtxtNull));
    EXPECT_TRUE(pane.entry.grey);
    EXPECT_TRUE(pane.entry.readOnly);
    EXPECT_TRUE(pane.nullDown);

    // Released: an empty value of the variable's own type.
    VVWnullCommand(pane, false);
    EXPECT_FALSE(isNull("cInt"));
    EXPECT_FALSE(pane.nullDown);
    EXPECT_TRUE(prompts.confirms.empty());

    // Pressed on a value: asked first; no leaves the value and the switch up.
    fldval five;
    five.setLong(5);
    DMputFieldVal(classVar("cInt"), five);
    // The variable was changed behind the pane's back, so the pane is made to read it again before
    // the switch is pressed.
    VVWshowValue(pane);
    prompts.confirmAnswer = false;
    VVWnullCommand(pane, true);
    // Exactly one question, the one about NULL; releasing the switch earlier asked nothing.
    EXPECT_EQ(prompts.confirms, std::vector<int>{VVWkeyAskNull});
    EXPECT_EQ(text("cInt"), "5");
    EXPECT_FALSE(pane.nullDown);
    prompts.confirmAnswer = true;
    VVWnullCommand(pane, true);
    EXPECT_TRUE(isNull("cInt"));
    EXPECT_TRUE(pane.nullDown);
}

TEST_F(ValueViewer, BinaryEditsAreWrittenBack)
{
    fldval v;
    v.setData(fftBinary, "\x01\x02", 2, 0);
    DMputFieldVal(classVar("cBin"), v);
    VVWvaluePane pane(prompts);
    pane.setVariable(classVar("cBin"));
    ASSERT_EQ(pane.shown, VVWshowsBinary);
    EXPECT_EQ(pane.binary.size(), 2);
    EXPECT_FALSE(VVWapplyEdit(pane, false)) << "unchanged";
    // Column 4 of row 1 is offset 2, just after the two bytes, so typing FF appends a third.
    pane.binary.moveTo(1, 4);
    pane.binary.typeChar('F');
    pane.binary.typeChar('F');
    // The second digit stores the byte in the grid; the variable gets it with this call.
    EXPECT_TRUE(VVWapplyEdit(pane, false));
    fldval back;
    DMgetFieldVal(classVar("cBin"), 0, 0, back);
    unsigned char* data = nullptr;
    int32_t length = 0;
    back.getRaw(data, length);
    // An ASSERT, because data[2] below may be read only when there are three bytes.
    ASSERT_EQ(length, 3);
    EXPECT_EQ(data[2], 0xFF);
}

// A typed cell goes into the list and the list into the variable; cells that hold no value and
// texts that do not convert are refused and change nothing.
TEST_F(ValueViewer, ATypedListCellReachesTheVariable)
{
    setList(3);
    VVWvaluePane pane(prompts);
    pane.setVariable(classVar("cList"));
    ASSERT_EQ(pane.shown, VVWshowsGrid);
    // Fetches the list from the variable each time, so it sees what was stored and not what the
    // grid shows. Its column is the list's own, one less than the grid's, whose first column is
    // the line number.
    const auto stored = [&](int32_t line, int column) {
        fldval v;
        DMgetFieldVal(classVar("cList"), 0, 0, v);
        fldval cell;
        v.getList(false, true, false)->getColVal(line, column, fftChar, 0, cell);
        str255 t;
        cell.getChar(t);
        return MEDplain(t);
    };
    const struct {
        int row, column;
        const char* text;
        bool taken;
    } cases[] = {
        {2, 3, "77", true},       // the amount of line 2
        {1, 2, "first", true},    // the name of line 1
        {2, 1, "9", false},       // the line number column
        {9, 2, "x", false},       // past the last line
        {3, 4, "1", false},       // past the last column
    };
    for (const auto& c : cases)
        EXPECT_EQ(pane.storeCell(c.row, c.column, c.text), c.taken) << c.row << "," << c.column;
    EXPECT_EQ(stored(2, 2), "77");
    EXPECT_EQ(stored(1, 1), "first");
    EXPECT_EQ(stored(3, 2), "30") << "untouched";
    EXPECT_EQ(pane.grid.cellText(2, 3), "77") << "the grid shows what was stored";
}

TEST_F(ValueViewer, ListGridTextsAndRowCommands)
{
    setList(5);
    fldval v;
    DMgetFieldVal(classVar("cList"), 0, 0, v);
    v.getList(false, true, false)->setCurRow(2);
    v.getList(false, true, false)->setRowFlag(3, true, 0);
    DMputFieldVal(classVar("cList"), v);

    // Never opened as a dialog, so the test owns the window and deletes it at the end.
    auto* w = new VVWwindow(prompts);
    w->pane.setVariable(classVar("cList"));
    ASSERT_EQ(w->pane.shown, VVWshowsGrid);
    const VVWlistGrid& g = w->pane.grid;
    EXPECT_EQ(g.rows(), 5);
    // The line number column and the two columns of the list.
    EXPECT_EQ(g.columns(), 3);
    EXPECT_EQ(g.headerText(2), "name");
    EXPECT_EQ(g.cellText(1, 1), "1 ");
    EXPECT_EQ(g.cellText(2, 1), "2 C");
    EXPECT_EQ(g.cellText(3, 1), "3 S");
    EXPECT_EQ(g.cellText(4, 2), "n4");
    EXPECT_EQ(g.cellText(4, 3), "40");

    // The context menu of line 3 (selected): deselect is offered.
    std::vector<VVWmenuLine> menu = w->gridMenu(3);
    ASSERT_EQ(menu.size(), 8u);
    EXPECT_TRUE(menu[0].enabled);
    // The text holds two wordings parted by '~'; a selected line gets the one after it.
    EXPECT_EQ(menu[1].text, MEDtext(VVWtxtSelectedLine).substr(MEDtext(VVWtxtSelectedLine).find('~') + 1));
    EXPECT_FALSE(w->gridMenu(2)[0].enabled) << "line 2 is current already";

    w->gridMenu(2);
    w->command(VVWcmdDeleteFrom);
    EXPECT_EQ(rowsOfList(), 1);
    EXPECT_EQ(w->pane.grid.rows(), 1);

    // Going to a line beyond the list beeps.
    prompts.entries.push_back("9");
    w->command(VVWcmdGoToRow);
    EXPECT_EQ(prompts.beeps, 1);

    w->gridMenu(1);
    w->command(VVWcmdAddRow);
    w->command(VVWcmdInsertRow);
    EXPECT_EQ(rowsOfList(), 3);
    w->command(VVWcmdRemoveAll);
    // 0 and not -1: the lines are gone but the variable still holds a list.
    EXPECT_EQ(rowsOfList(), 0);
    // An empty list with columns still offers to add a line; without a click nothing else.
    menu = w->gridMenu(0);
    ASSERT_EQ(menu.size(), 8u);
    EXPECT_FALSE(menu[4].enabled);
    EXPECT_TRUE(menu[3].enabled);
    delete w;
}

// The string is the column count, a colon and one width for each column. The cases agree with 180
// shared out equally, but no less than 30 each: 180 / 3 = 60, while 180 / 10 = 18 is raised to 30.
TEST_F(ValueViewer, PrintWidths)
{
    EXPECT_EQ(VVWprintWidths(3), "3:M60,M60,M60");
    EXPECT_EQ(VVWprintWidths(10), "10:M30,M30,M30,M30,M30,M30,M30,M30,M30,M30");
    EXPECT_EQ(VVWprintWidths(1), "1:M180");
}

// Runs the fixture above on a display, for the tests that open real windows.
class ValueViewerWindow : public idetest::DisplayOver<ValueViewer> {
protected:
    ValueViewerWindow() { answersBoxes = true; }
};

TEST_F(ValueViewerWindow, OneViewerPerVariableAndReuse)
{
    setText("cText", "abc");
    VVWwindow* first = VVWopen(classVar("cText"), RECREF(), 0, 0, false, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), VVWtitleFor(classVar("cText")));
    // The same variable again gives back the viewer that is already open, and the number of
    // viewers stays at one.
    EXPECT_EQ(VVWopen(classVar("cText"), RECREF(), 0, 0, false, false), first);
    EXPECT_EQ(VVWviewers().size(), 1u);
    VVWwindow* second = VVWopen(classVar("cInt"), RECREF(), 0, 0, false, false);
    EXPECT_NE(second, first);
    EXPECT_EQ(VVWviewers().size(), 2u);

    // With reuse on, another variable goes into that viewer, after its pending edit is written.
    first->command(VVWcmdReuse);
    first->pane.entry.text = "edited";
    first->pane.entry.changed = true;
    EXPECT_EQ(VVWopen(classVar("cNum"), RECREF(), 0, 0, false, false), first);
    // The pending text went to cText, the variable shown before, and not to cNum, which took its
    // place.
    EXPECT_EQ(text("cText"), "edited");
    EXPECT_TRUE(first->pane.variable.equals(classVar("cNum"), false));
    EXPECT_EQ(VVWviewers().size(), 2u);
}

TEST_F(ValueViewerWindow, WritesTellTheOtherViewers)
{
    setText("cText", "old");
    VVWwindow* a = VVWopen(classVar("cText"), RECREF(), 0, 0, false, false);
    // Made by hand, because VVWopen would return a for the same variable. That is also why the
    // window id is set here after opening.
    auto* b = new VVWwindow(prompts);
    b->pane.setVariable(classVar("cText"));
    ASSERT_NE(WNDopenDialog(b, VVWwindowTemplate), nullptr);
    b->windowObject->id = VVWvalueViewer;
    EXPECT_EQ(b->pane.entry.text, "old");
    a->pane.entry.text = "new";
    a->pane.entry.changed = true;
    EXPECT_TRUE(VVWapplyEdit(a->pane, false));
    // The test does not refresh b; the write made through a reaches it by itself.
    EXPECT_EQ(b->pane.entry.text, "new") << "the other viewer was told and shows the new value";
}

TEST_F(ValueViewerWindow, LeavingTheTextFieldWritesItsText)
{
    setText("cText", "shown");
    VVWwindow* w = VVWopen(classVar("cText"), RECREF(), 0, 0, false, false);
    ASSERT_NE(w, nullptr);
    // The field's number is the same constant that pane.shown uses for the text entry.
    fldbasic* field = WNDfieldByNumber(w, VVWshowsEntry);
    ASSERT_NE(field, nullptr);
    str255 t;
    ASSERT_TRUE(FLDgetText(field, t));
    EXPECT_EQ(DBGtestText(t), "shown");
    // This changes the window's field alone. The text reaches the variable when the event for
    // moving on to the next field is handled, without VVWapplyEdit being called here.
    FLDsetText(field, STRtagInternal, "typed", 5, false);
    fldevent leave(FLDevForward, field, nullptr, nullptr, 0, false, 0, nullptr);
    qevent* result = nullptr;
    w->handleChildEvent(field, leave, result);
    EXPECT_EQ(text("cText"), "typed");
}

TEST_F(ValueViewerWindow, WatchCommandOpensAViewer)
{
    // The watch command opens the viewer itself, so the list of viewers is where the test finds
    // it.
    DBGwatchCommand(DBGwatchOpenViewer, nullptr, classVar("cInt"));
    ASSERT_EQ(VVWviewers().size(), 1u);
    EXPECT_TRUE(VVWviewers()[0]->pane.variable.equals(classVar("cInt"), false));
}

}  // namespace
