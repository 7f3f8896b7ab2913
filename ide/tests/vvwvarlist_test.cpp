// The variable list viewer: the class variables of a class and then its superclass's (a name
// listed already left out), its tabs and title, the value cells (long texts only by their length),
// editing a value in place, and the watch command that opens it.
#include <gtest/gtest.h>

#include <string>

#include "datafile/dmforwards.h"
#include "fields/tests/fixture.h"
#include "ide/debugger/debugwatch.h"
#include "ide/idenums.h"
#include "ide/methodeditor/medshared.h"
#include "ide/tests/debugfixture.h"
#include "ide/tests/idefixture.h"
#include "ide/debugger/vvwvarlist.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

const char* baseClass = R"(class Base
kind object
classvar cShared integer
classvar cBase character
)";

const char* codeClass = R"(class Code
kind object
superclass Base
classvar cText character
classvar cShared integer
classvar cNum number 2dp
classvar cList list
method nothing
  Quit method
)";

struct YesPrompts : VVWprompts {
    bool ask(const std::string&) override { return true; }
    void tell(const std::string&) override {}
    bool input(const std::string&, std::string&) override { return false; }
    bool confirm(int, int) override { return true; }
    bool chooseFile(bool, const std::string&, std::string&) override { return false; }
    void beep() override {}
};

class VariableList : public idetest::DisplayOver<DebuggerTest> {
protected:
    VariableList()
    {
        sources = {{"Base.cls", baseClass}, {"Code.cls", codeClass}};
        answersBoxes = true;
    }
    void setUpBeforeDisplay() override { VVWsetPrompts(&prompts); }
    void releaseAfterDisplay() override { VVWsetPrompts(nullptr); }
    void setText(const char* name, const std::string& t)
    {
        fldval v;
        v.setCharData(STRtagInternal, t.data(), int32_t(t.size()), 0);
        DMputFieldVal(classVar(name), v);
    }
    YesPrompts prompts;
};

TEST_F(VariableList, ClassVariablesThenTheSuperclasses)
{
    setText("cText", "hello");
    VVWrefWindow* w = VVWopenForRef(classVar("cText"), false, false);
    ASSERT_NE(w, nullptr);
    std::vector<std::string> names;
    for (int r = 1; r <= int(w->rows.size()); ++r)
        names.push_back(w->cellText(r, VVWcolName));
    EXPECT_EQ(names, (std::vector<std::string>{"cText", "cShared", "cNum", "cList", "cBase"}));
    EXPECT_EQ(w->firstInherited, 5);
    EXPECT_EQ(w->current, 1) << "the reference's variable is selected";
    EXPECT_EQ(w->cellText(1, VVWcolValue), "hello");
    EXPECT_EQ(w->cellText(1, VVWcolMinimum), MEDtext(VVWtxtNotTracked));
    EXPECT_EQ(w->headerText(VVWcolValue), MEDtext(VVWtxtListHeaders + 4));
    std::string title = MEDtext(VVWtxtListClass);
    title.replace(title.find('$'), 1, "Code");
    EXPECT_EQ(w->title(), title);
    // Task, class and instance variables; no method call, so no local variables or parameters.
    ASSERT_EQ(w->tabs.size(), 3u);
    EXPECT_EQ(w->tab, 2);

    // Opening the same group again brings that viewer forward with the other variable selected.
    EXPECT_EQ(VVWopenForRef(classVar("cNum"), false, false), w);
    EXPECT_EQ(w->current, 3);
    EXPECT_EQ(VVWrefViewers().size(), 1u);
}

TEST_F(VariableList, ValueCellsAreEditedInPlace)
{
    VVWrefWindow* w = VVWopenForRef(classVar("cNum"), false, false);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->current, 3);
    EXPECT_TRUE(w->editable(3));
    EXPECT_FALSE(w->editable(4)) << "a list is not edited in the list";
    w->cell.text = " 3.25 ";
    w->cell.changed = true;
    w->selectRow(1);  // leaving the row writes the cell
    fldval v;
    DMgetFieldVal(classVar("cNum"), 0, 0, v);
    EXPECT_DOUBLE_EQ(v.getNum(), 3.25);

    // A text that is no number leaves the variable as it was.
    w->selectRow(3);
    w->cell.text = "lots";
    w->cell.changed = true;
    EXPECT_FALSE(w->applyCell(false));
    DMgetFieldVal(classVar("cNum"), 0, 0, v);
    EXPECT_DOUBLE_EQ(v.getNum(), 3.25);

    // A very long text shows only its length and cannot be edited there.
    setText("cText", std::string(40000, 'x'));
    EXPECT_EQ(w->cellText(1, VVWcolValue), MEDtext(VVWtxtLongText) + "40000");
    EXPECT_FALSE(w->editable(1));

    // The NULL switch on the value cell.
    w->command(VVWcmdNull);
    DMgetFieldVal(classVar("cNum"), 0, 0, v);
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(w->cell.text, MEDtext(VVWtxtNull));
    w->command(VVWcmdNull);
    DMgetFieldVal(classVar("cNum"), 0, 0, v);
    EXPECT_FALSE(v.isNull());
}

TEST_F(VariableList, WatchCommandOpensTheList)
{
    DBGwatchCommand(DBGwatchOpenList, nullptr, classVar("cShared"));
    ASSERT_EQ(VVWrefViewers().size(), 1u);
    EXPECT_EQ(VVWrefViewers()[0]->current, 2);
}

}  // namespace
