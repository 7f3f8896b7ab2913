// The method editor's command pane, its line marks, its fonts and its parameter window: the parts
// of a line shown in the pane and written back, the checks of the named values, the Tab order,
// the data parameter of external commands, method descriptions, the debugger's marks shown on the
// editor's lines, the font settings and the parameter text window.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "exec/methodcache.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "ide/debugger/debugger.h"
#include "ide/idenums.h"
#include "ide/methodeditor/medfont.h"
#include "ide/methodeditor/medmarks.h"
#include "ide/methodeditor/medmenus.h"
#include "ide/methodeditor/medparam.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/listbase.h"
#include "menus/menu.h"
#include "platform/gdifonts.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"

namespace {

// A design editor of a class that notes the commands it is sent.
class noteCommands : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmCommand)
            commands.push_back(int(wp));
        return fldDialogWindow::eventProc(win, message, wp, lp, flag);
    }
    std::vector<int> commands;
};

const char* codeClass = R"(class Code
kind code
classvar cN integer
classvar cM integer
method first
  Calculate cN as 5
  Calculate cM as 6
  OK message {hello}
method blanks
  Calculate cN as 1

  Calculate cN as 2
method helper
  ;; helper
)";

const char* formClass = R"(class wForm
kind window
field button bOk 10 10 20 80
method $event
  ;; ok
field button bNo 40 10 20 80
method $event
  ;; no
)";

const char* otherClass = R"(class Other
kind code
method remote
  ;; remote
)";

class MedPaneTest : public idetest::IdeFixture {
protected:
    MedPaneTest()
        : IdeFixture("ide-medpane", {.mainContext = true, .display = true, .messages = true, .editors = true})
    {
    }

    void setUpTest() override
    {
        file = dir.string() + "/medpane.lbs";
        ASSERT_NO_FATAL_FAILURE(openLibraryFile(lib, file, {{"Code.cls", codeClass}, {"wForm.cls", formClass}}));
        otherFile = dir.string() + "/other.lbs";
        ASSERT_NO_FATAL_FAILURE(openLibraryFile(otherLib, otherFile, {{"Other.cls", otherClass}}));
        code = find(lib, "Code");
        // The settings go to a file of the test's own.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        hadConfig = config != nullptr;
        oldConfig = config ? config : "";
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        loadedConfig = !CFGisLoaded();
        if (loadedConfig)
            ASSERT_EQ(CFGload(), 0);
    }

    void TearDown() override
    {
        MEDsetDataParameterCall({});
        IdeFixture::TearDown();
    }

    void tearDownTest() override
    {
        if (DBGisActive())
            DBGclearActive();
        if (loadedConfig)
            CFGclose();
        if (hadConfig)
            ::setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    static CLASSREF find(tqappfile& l, const char* name)
    {
        CLASSREF ref;
        ref.library = &l;
        int kind = 0;
        EXPECT_TRUE(l.findClassByName(str255(name, STRtagInternal), ref.number, kind, true, true)) << name;
        return ref;
    }

    methodeditor* open(const char* method, int32_t line)
    {
        methodpos p;
        p.library = code.library;
        p.classNumber = code.number;
        methodeditor* e = MEDopenMethod(p, nullptr, nullptr);
        if (!e)
            return nullptr;
        for (size_t i = 0; i < e->methodTable.size(); ++i)
            if (e->methodTable[i].name == method)
                MEDselectMethod(*e, int(i) + 1, line, 0);
        MEDsetCurrentLine(*e, line, false);
        return e;
    }

    static std::string lineText(methodeditor& e, int n)
    {
        seqnrec reader;
        std::string text;
        if (e.lines.getLine(n, reader) && reader.command())
            reader.lineToText(e.cls, e.context, text, nullptr, false);
        return text;
    }

    // Puts a line of a command into the editor as line n and makes it current.
    static void putLine(methodeditor& e, int n, seqnrec2& line)
    {
        e.lines.putLine(n, line);
        MEDsetCurrentLine(e, n == 1 ? 2 : 1, false);
        MEDsetCurrentLine(e, n, false);
    }

    static MEDpaneField& field(methodeditor& e, int n) { return *e.pane.field(n); }

    std::string file, otherFile;
    tqappfile lib, otherLib;
    CLASSREF code;
    bool hadConfig = false, loadedConfig = false;
    std::string oldConfig;
};

TEST_F(MedPaneTest, TheCurrentLineIsShownInThePaneAndAChangedFieldIsWrittenBack)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->pane.built);
    EXPECT_EQ(e->pane.command, 1);
    EXPECT_EQ(field(*e, MEDpLineText).text, "5");
    EXPECT_EQ(field(*e, MEDpName1).text, "cN");
    EXPECT_TRUE(field(*e, MEDpLineText).shown);
    EXPECT_FALSE(field(*e, MEDpName2).shown);  // Calculate has one named value only
    EXPECT_FALSE(field(*e, 907).shown);

    field(*e, MEDpLineText).text = "cM+1";
    EXPECT_TRUE(MEDpaneEvent(*e, MEDpLineText, MEDpaneAccepted, 0));
    EXPECT_EQ(lineText(*e, 1), "Calculate cN as cM+1");
    field(*e, MEDpName1).text = "cM";
    EXPECT_TRUE(MEDpaneEvent(*e, MEDpName1, MEDpaneAccepted, 0));
    EXPECT_EQ(lineText(*e, 1), "Calculate cM as cM+1");

    // Moving to another line shows it; moving back shows the line as stored.
    MEDsetCurrentLine(*e, 3, false);
    EXPECT_EQ(e->pane.command, 140);
    EXPECT_EQ(field(*e, MEDpLineText).text, "hello");
    MEDsetCurrentLine(*e, 1, false);
    EXPECT_EQ(field(*e, MEDpName1).text, "cM");
    EXPECT_EQ(field(*e, MEDpLineText).text, "cM+1");
}

TEST_F(MedPaneTest, TheWindowsFieldsShowThePaneAndTheirEventsReachIt)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->view, MEDviewCommands);
    fldbasic* text = WNDfieldByNumber(e, MEDpLineText);
    fldbasic* second = WNDfieldByNumber(e, MEDpName2);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(second, nullptr);
    str255 shown;
    ASSERT_TRUE(FLDgetText(text, shown));
    EXPECT_EQ(MEDplain(shown), "5");
    EXPECT_TRUE(FLDisShown(text, false));
    EXPECT_FALSE(FLDisShown(second, false));
    // The entry fields stretch with the window, the buttons at its right edge move with it.
    EXPECT_EQ(WNDgetFloat(text->fieldWindow), 2u);
    EXPECT_EQ(WNDgetFloat(WNDfieldByNumber(e, MEDpReparse)->fieldWindow), 3u);

    // Typed text and a Tab commit the line.
    FLDsetText(text, STRtagInternal, "8", 1, true);
    fldevent tab(FLDevTab, text, nullptr, nullptr, 0, false, 0, nullptr);
    qevent* result = nullptr;
    e->handleChildEvent(text, tab, result);
    EXPECT_EQ(lineText(*e, 1), "Calculate cN as 8");

    // A click on an option box of OK message sets the option in the line.
    MEDsetCurrentLine(*e, 3, false);
    fldbasic* box = WNDfieldByNumber(e, 8);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(FLDisShown(box, false));
    fldevent click(FLDevClick, box, nullptr, nullptr, 0, false, 0, nullptr);
    result = nullptr;
    e->handleChildEvent(box, click, result);
    EXPECT_EQ(result, &EVTemptyEvent);
    seqnrec stored;
    ASSERT_TRUE(e->lines.getLine(3, stored));
    EXPECT_TRUE(stored.hasOption(1));
}

TEST_F(MedPaneTest, TheTopStripShowsTheViewAndWhetherItIsFixed)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(field(*e, MEDpViewCommands).checked);
    EXPECT_FALSE(field(*e, MEDpViewLines).checked);
    EXPECT_EQ(field(*e, MEDpViewFixed).icon, MEDiconViewFree);
    MEDpaneEvent(*e, MEDpViewFixed, MEDpaneClicked, 0);
    EXPECT_TRUE(e->viewFixed);
    EXPECT_EQ(field(*e, MEDpViewFixed).icon, MEDiconViewFixed);
    // A fixed view stays while edit commands run; the view buttons force it.
    MEDsetViewMode(*e, MEDviewDebugger, false);
    EXPECT_EQ(e->view, MEDviewCommands);
    MEDpaneEvent(*e, MEDpViewDebugger, MEDpaneClicked, 0);
    EXPECT_EQ(e->view, MEDviewDebugger);
    EXPECT_TRUE(field(*e, MEDpViewDebugger).checked);
    EXPECT_FALSE(field(*e, MEDpViewCommands).checked);
    MEDsetReadOnly(*e, true);
    EXPECT_FALSE(field(*e, MEDpViewCommands).enabled);
    // The status line shows the editor's status text.
    e->statusText = "a status";
    MEDsyncPaneWindow(*e);
    str255 shown;
    ASSERT_TRUE(FLDgetText(WNDfieldByNumber(e, MEDfieldStatus), shown));
    EXPECT_EQ(MEDplain(shown), "a status");
}

TEST_F(MedPaneTest, ALineOfTheSameCommandKeepsThePaneAndAnotherCommandSetsItUpAgain)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    // A mark the set-up would clear: the line text field's rows are never filled by the pane.
    field(*e, 8).text = "kept";
    MEDsetCurrentLine(*e, 2, false);
    EXPECT_EQ(field(*e, 8).text, "kept");
    EXPECT_EQ(field(*e, MEDpLineText).text, "6");
    MEDsetCurrentLine(*e, 3, false);
    EXPECT_NE(field(*e, 8).text, "kept");
    // OK message's options are its check boxes, with their captions.
    EXPECT_FALSE(field(*e, 8).text.empty());
    EXPECT_TRUE(field(*e, 8).shown);
}

TEST_F(MedPaneTest, CheckBoxesAndChoicesWriteTheirOptionsAndValue)
{
    methodeditor* e = open("first", 3);
    ASSERT_NE(e, nullptr);
    field(*e, 8).checked = true;
    MEDpaneEvent(*e, 8, MEDpaneClicked, 0);
    seqnrec stored;
    ASSERT_TRUE(e->lines.getLine(3, stored));
    EXPECT_TRUE(stored.hasOption(1));
    field(*e, 8).checked = false;
    MEDpaneEvent(*e, 8, MEDpaneClicked, 0);
    ASSERT_TRUE(e->lines.getLine(3, stored));
    EXPECT_FALSE(stored.hasOption(1));

    // Another command chosen in the command list becomes the line's, and the pane follows it.
    MEDselectCommand(*e, 1, 0);
    MEDpaneEvent(*e, MEDpCommandList, MEDpaneClicked, 0);
    ASSERT_TRUE(e->lines.getLine(3, stored));
    EXPECT_EQ(stored.command(), 1);
    EXPECT_EQ(e->pane.command, 1);
    EXPECT_TRUE(field(*e, MEDpName1).shown);
    EXPECT_FALSE(field(*e, 8).shown);
}

TEST_F(MedPaneTest, TheValueListShowsTheLinesValueByNameAndAChosenRowStoresItsValue)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    seqnrec2 line(392);  // the debugger's watch: a value with names
    line.setNumberA(2);
    putLine(*e, 4, line);
    ASSERT_TRUE(e->pane.layout.used(MEDpValueList));
    MEDpaneField& list = field(*e, MEDpValueList);
    ASSERT_GE(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[0].text, "None 0");
    EXPECT_EQ(list.current, 3);
    list.current = 2;
    MEDpaneEvent(*e, MEDpValueList, MEDpaneClicked, 0);
    seqnrec stored;
    ASSERT_TRUE(e->lines.getLine(4, stored));
    EXPECT_EQ(stored.getParamLong(e->context), 1);
}

TEST_F(MedPaneTest, NumbersOutsideTheCommandsRangeAreRefusedWithBothLimits)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    seqnrec2 line(221);  // a range of fields: two numbers from 0 to 32000
    line.setNumberA(1);
    line.setNumberB(2);
    putLine(*e, 4, line);
    ASSERT_EQ(e->pane.command, 221);
    EXPECT_TRUE(field(*e, MEDpName2).shown);
    EXPECT_FALSE(field(*e, MEDpLineText).shown);
    EXPECT_EQ(field(*e, MEDpName1).text, "1");

    field(*e, MEDpName1).text = "40000";
    EXPECT_FALSE(MEDpaneEvent(*e, MEDpName1, MEDpaneAccepted, 0));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("0"), std::string::npos);
    EXPECT_NE(boxes.back().find("32000"), std::string::npos);
    EXPECT_EQ(e->pane.focusQueue.back(), MEDpName1);
    seqnrec stored;
    ASSERT_TRUE(e->lines.getLine(4, stored));
    EXPECT_EQ(stored.getParamLong(e->context), 1);

    // A bracketed name whose "]" is missing is stored with it.
    field(*e, MEDpName1).text = "[cN";
    EXPECT_TRUE(MEDpaneEvent(*e, MEDpName1, MEDpaneAccepted, 0));
    MEDsetCurrentLine(*e, 1, false);
    MEDsetCurrentLine(*e, 4, false);
    EXPECT_EQ(field(*e, MEDpName1).text, "[cN]");
    // In range: taken.
    field(*e, MEDpName2).text = "12";
    EXPECT_TRUE(MEDpaneEvent(*e, MEDpName2, MEDpaneAccepted, 0));
    ASSERT_TRUE(e->lines.getLine(4, stored));
    EXPECT_EQ(stored.getParamLongB(e->context), 12);
}

TEST_F(MedPaneTest, ClassAndTargetListsPutTheirChoiceIntoTheLineText)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    MEDpaneField& classes = field(*e, MEDpClassList);
    MEDfillClassList(*e, classes, 7);
    std::vector<std::string> rows;
    for (const MEDpaneRow& r : classes.rows)
        rows.push_back(r.text);
    // The editor's library first, plain; the other library's classes qualified.
    EXPECT_EQ(rows, (std::vector<std::string>{"Code", MEDplain(otherLib.internalName) + ".Other"}));

    // A chosen class replaces what stands before "/" and keeps the rest.
    e->pane.layout.cutAtSlash = e->pane.layout.cutAtParen = true;
    field(*e, MEDpLineText).text = "Old/helper";
    classes.current = 1;
    MEDpaneEvent(*e, MEDpClassList, MEDpaneClicked, 0);
    EXPECT_EQ(field(*e, MEDpLineText).text, "Code/helper");
    field(*e, MEDpLineText).text = "Old(1)";
    MEDpaneEvent(*e, MEDpClassList, MEDpaneClicked, 0);
    EXPECT_EQ(field(*e, MEDpLineText).text, "Code (1)");

    // The target list: kind headers; the chosen kind opens onto the class's methods.
    MEDpaneField& targets = field(*e, MEDpTargetList);
    MEDfillTargetList(*e, targets, true);
    ASSERT_EQ(targets.rows.size(), 2u);  // own methods and the task's: no group is shown
    MEDselectTarget(*e, MEDtargetOwn, 2);
    ASSERT_GE(targets.current, 1);
    const std::string chosen = targets.rows[size_t(targets.current - 1)].text;
    EXPECT_NE(chosen.find("helper"), std::string::npos) << chosen;
    MEDpaneEvent(*e, MEDpTargetList, MEDpaneClicked, 0);
    EXPECT_EQ(field(*e, MEDpLineText).text, chosen.substr(5));
}

TEST_F(MedPaneTest, InPlaceEditingHonoursOnlyItsEndButton)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    MEDpaneEvent(*e, MEDpEditStart, MEDpaneClicked, 0);
    EXPECT_TRUE(e->pane.inPlaceEditing);
    EXPECT_FALSE(field(*e, MEDpEditStart).enabled);
    EXPECT_TRUE(field(*e, MEDpEditEnd).enabled);
    // Meanwhile the other fields' events do nothing.
    field(*e, MEDpLineText).text = "77";
    MEDpaneEvent(*e, MEDpLineText, MEDpaneAccepted, 0);
    EXPECT_EQ(lineText(*e, 1), "Calculate cN as 5");
    MEDpaneEvent(*e, MEDpEditEnd, MEDpaneClicked, 0);
    EXPECT_FALSE(e->pane.inPlaceEditing);
    EXPECT_TRUE(field(*e, MEDpEditStart).enabled);
    EXPECT_FALSE(field(*e, MEDpEditEnd).enabled);
    EXPECT_EQ(e->pane.focusQueue.back(), MEDpLineText);
}

TEST_F(MedPaneTest, TabMovesThroughTheFieldsOfTheCommandsWithTheirOwnOrder)
{
    struct tabCase {
        int command, from;
        bool back;
        int to;
    };
    const tabCase cases[] = {
        {76, 6, false, 31}, {76, 31, true, 6},    {76, 4, false, 5},   {148, 4, false, 19},  {496, 5, true, 37},
        {497, 4, false, 15}, {1846, 15, true, 4}, {510, 31, false, 0}, {1, 6, false, 0},    {76, 5, false, 6},
    };
    for (const tabCase& c : cases)
        EXPECT_EQ(MEDtabTarget(c.command, c.from, c.back), c.to) << c.command << " from " << c.from;
}

TEST_F(MedPaneTest, TheDataLiteralOfAnExternalCommandIsReplacedByTheCodesAnswer)
{
    uint8_t buffer[256];
    ASSERT_TRUE(MEDdecodeDataLiteral("(1,\"DATA(020A0B)\")", buffer));
    EXPECT_EQ(buffer[0], 2);
    EXPECT_EQ(buffer[1], 0x0A);
    EXPECT_EQ(buffer[2], 0x0B);
    EXPECT_FALSE(MEDdecodeDataLiteral("1,\"DATA(020A0B)\"", buffer));  // no parameter list

    uint8_t three[256] = {3, 0x01, 0xAB, 0xFF};
    EXPECT_EQ(MEDreplaceDataLiteral("(1,\"DATA(020A0B)\")", three), "(1,\"DATA(0301ABFF)\")");
    EXPECT_EQ(MEDreplaceDataLiteral("(1)", three), "(1,\"DATA(0301ABFF)\")");
    EXPECT_EQ(MEDreplaceDataLiteral("()", three), "(\"DATA(0301ABFF)\")");
    uint8_t none[256] = {0};
    EXPECT_EQ(MEDreplaceDataLiteral("(1,\"DATA(020A0B)\")", none), "(1)");
    // At most 64 pairs: the count is cut to 63 bytes.
    uint8_t many[256] = {200};
    EXPECT_EQ(MEDencodeDataLiteral(many).size(), std::string("\"DATA(").size() + 2 * 64 + 2);

    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    seqnrec2 line(510);
    putLine(*e, 4, line);
    e->pane.listCommand = 510;
    e->pane.listExternal = 7;
    field(*e, MEDpLineText).text = "(1,\"DATA(0100)\")";
    int asked = 0;
    MEDsetDataParameterCall([&](int32_t external, const std::string&, uint8_t* data) {
        ++asked;
        EXPECT_EQ(external, 7);
        EXPECT_EQ(data[0], 1);
        data[0] = 0;
        return true;
    });
    MEDpaneEvent(*e, MEDpDataParam, MEDpaneClicked, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(field(*e, MEDpLineText).text, "(1)");

    // Committed, the line holds the command's number in front of the arguments, and the pane
    // shows the arguments again.
    e->pane.changed = true;
    MEDsetCurrentLine(*e, 1, false);
    seqnrec stored;
    ASSERT_TRUE(e->lines.getLine(4, stored));
    EXPECT_EQ(stored.getParamNumber(e->context), 7);
    MEDsetCurrentLine(*e, 4, false);
    EXPECT_EQ(field(*e, MEDpLineText).text, "(1)");
}

TEST_F(MedPaneTest, AMethodRowOfAnotherLibraryIsQualifiedInTheLineText)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    MEDpaneRow own;
    own.cls = code;
    own.method = 2;
    own.text = "     helper";
    EXPECT_EQ(MEDmethodRowText(*e, 76, 2, own), "helper");
    MEDpaneRow other;
    other.cls = find(otherLib, "Other");
    other.method = 0;
    other.text = "     remote";
    EXPECT_EQ(MEDmethodRowText(*e, 76, 2, other), MEDplain(otherLib.internalName) + ".Other/remote");

    // The method list offers the code classes of both libraries, the editor's own first.
    seqnrec2 line(76);
    putLine(*e, 4, line);
    ASSERT_TRUE(e->pane.layout.used(MEDpMethodList));
    const MEDpaneField& list = field(*e, MEDpMethodList);
    std::vector<std::string> rows;
    for (const MEDpaneRow& r : list.rows)
        rows.push_back(r.text);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "Code...");
    EXPECT_NE(std::find(rows.begin(), rows.end(), MEDplain(otherLib.internalName) + ".Other..."), rows.end())
        << testing::PrintToString(rows);

    // The window's list shows the same rows (the editor's class open with its methods below it);
    // a click on one of them puts its name into the line.
    MEDsyncPaneWindow(*e);
    fldlist* shown = LSTasList(WNDfieldByNumber(e, MEDpMethodList));
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(size_t(shown->getLineCount()), rows.size());
    EXPECT_EQ(shown->getLineText(1), "Code...");
    const auto click = [&](int32_t n) {
        shown->setCurrentLine(n, true);
        fldevent event(FLDevClick, shown, nullptr, nullptr, 0, false, 0, nullptr);
        qevent* result = nullptr;
        e->handleChildEvent(shown, event, result);
        MEDsyncPaneWindow(*e);
    };
    int32_t helper = 0;
    for (int32_t n = 1; n <= shown->getLineCount(); ++n)
        if (shown->getLineText(n).find("helper") != std::string::npos)
            helper = n;
    ASSERT_GT(helper, 1);
    click(helper);
    EXPECT_EQ(field(*e, MEDpLineText).text, "helper");
}

TEST_F(MedPaneTest, AMethodDescriptionIsReadAndWrittenAndALongOneCannotBeEdited)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(MEDselectMethodRow(*e, 1));
    MEDshowMethodDescription(*e);
    EXPECT_EQ(e->statusText, "");
    EXPECT_TRUE(MEDmayEditDescription(*e));
    ASSERT_EQ(MEDsetMethodText(*e, "Sets the class variables"), 0);
    MEDshowMethodDescription(*e);
    EXPECT_EQ(e->statusText, "Sets the class variables");
    EXPECT_EQ(MEDmethodDescription(*e, 1), "Sets the class variables");

    e->statusText.assign(256, 'x');
    EXPECT_FALSE(MEDmayEditDescription(*e));
    // The warning was asked not to come again: the status line simply refuses.
    CFGsetValue(5, MEDsettingLongDescription, 1);
    EXPECT_FALSE(MEDaskEditDescription(*e));
    CFGsetValue(5, MEDsettingLongDescription, 0);
    e->statusText.assign(255, 'x');
    EXPECT_TRUE(MEDmayEditDescription(*e));
}

// A double click on a line makes it the go point: only a line that can carry a mark, and only
// while the debugger runs.
TEST_F(MedPaneTest, TheGoPointIsSetOnTheCurrentLineWhenItCanCarryAMark)
{
    methodeditor* e = open("blanks", 1);
    ASSERT_NE(e, nullptr);
    // A blank line between the two.
    ASSERT_EQ(e->lines.insertLine(2), 0);
    MEDsetCurrentLine(*e, 3, false);
    EXPECT_FALSE(MEDsetGoPoint(*e)) << "no debugger";
    DBGstartup();
    DBGposition kept;
    MEDsetCurrentLine(*e, 2, false);
    EXPECT_FALSE(MEDsetGoPoint(*e)) << "a blank line";
    DBGgetGoPoint(kept);
    EXPECT_TRUE(kept.isEmpty());
    MEDsetCurrentLine(*e, 3, false);
    ASSERT_TRUE(MEDsetGoPoint(*e));
    DBGposition expected;
    ASSERT_TRUE(MEDlinePosition(*e, 3, expected));
    DBGgetGoPoint(kept);
    EXPECT_TRUE(DBGsamePosition(kept, expected));
    MEDreloadLineMarks(*e);
    EXPECT_EQ(MEDlineState(*e, 3) & DBGmarkGoPoint, DBGmarkGoPoint);
    EXPECT_EQ(MEDlineState(*e, 1), 0);
}

TEST_F(MedPaneTest, TheDebuggersMarksShowOnTheEditorsLinesAndFollowThemBack)
{
    DBGstartup();
    methodeditor* e = open("blanks", 1);
    ASSERT_NE(e, nullptr);
    // A blank line between the two.
    ASSERT_EQ(e->lines.insertLine(2), 0);
    ASSERT_EQ(lineText(*e, 3), "Calculate cN as 2");
    int16_t item = 0, method = 0;
    ASSERT_TRUE(MEDmarkKeys(*e, item, method));
    DBGposition at;
    at.library = code.library;
    at.classNumber = code.number;
    at.item = item;
    at.method = method;
    at.line = 3;
    ASSERT_TRUE(DBGaddBreakpoint(at, false, false));
    MEDreloadLineMarks(*e);
    EXPECT_EQ(e->lineMarkWords[3], DBGmarkBreakpoint);
    EXPECT_EQ(e->lineMarkWords[1], 0);

    // Line 1 can always carry a mark; the blank line 2 cannot, nor a line past the last.
    EXPECT_TRUE(MEDcanHoldMark(*e, 1));
    EXPECT_FALSE(MEDcanHoldMark(*e, 2));
    EXPECT_TRUE(MEDcanHoldMark(*e, 3));
    EXPECT_FALSE(MEDcanHoldMark(*e, 4));

    // A mark on the blank line is stored with the next line's place, and shows there on reload.
    std::fill(std::begin(e->lineMarkWords), std::end(e->lineMarkWords), uint16_t(0));
    e->lineMarkWords[2] = DBGmarkBreakpoint;
    MEDsyncLineMarks(*e, item, method, false, false);
    ASSERT_EQ(e->lineMarks.marks.size(), 1u);
    EXPECT_EQ(e->lineMarks.marks[0].line, 3);
    MEDsyncLineMarks(*e, item, method, true, false);
    EXPECT_EQ(e->lineMarkWords[3], DBGmarkBreakpoint);
    EXPECT_EQ(e->lineMarkWords[2], 0);

    // A mark at the end place shows on the line after the last one.
    e->lineMarks.marks[0].line = 4;
    MEDsyncLineMarks(*e, item, method, true, false);
    EXPECT_EQ(e->lineMarkWords[4], DBGmarkBreakpoint);

    // A method without marks leaves no entries of its own, and others' entries stay.
    e->lineMarks.marks.push_back(DBGmark{DBGmarkBreakpoint, item, int16_t(method + 1), 1});
    std::fill(std::begin(e->lineMarkWords), std::end(e->lineMarkWords), uint16_t(0));
    MEDsyncLineMarks(*e, item, method, false, false);
    ASSERT_EQ(e->lineMarks.marks.size(), 1u);
    EXPECT_EQ(e->lineMarks.marks[0].method, method + 1);

    // The editor tells the debugger where it stands: the place of the current line.
    MEDreloadLineMarks(*e);
    MEDsetCurrentLine(*e, 2, false);
    MEDsetDebuggerPosition(*e, false, nullptr);
    EXPECT_EQ(DBGglobal().selection.method, method);
    EXPECT_EQ(DBGglobal().selection.line, 3);  // the blank line stands for the next one
    EXPECT_GE(DBGfindBreakpoint(at), 0);
}

TEST_F(MedPaneTest, WithoutTheDebuggerLoadingClearsTheMarksAndStoringDoesNothing)
{
    methodeditor* e = open("blanks", 1);
    ASSERT_NE(e, nullptr);
    e->lineMarkWords[1] = DBGmarkBreakpoint;
    MEDsyncLineMarks(*e, 0, 1, false, false);
    EXPECT_TRUE(e->lineMarks.marks.empty());
    MEDsyncLineMarks(*e, 0, 1, true, false);
    EXPECT_EQ(e->lineMarkWords[1], 0);
}

TEST_F(MedPaneTest, TheEventsOfTheBlockAtTheCursor)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    // An event block naming events 3, 4 and 200 (ignored), then a default block.
    MEDsetCurrentLine(*e, 10, false);
    seqnrec2 head(257);
    const uint8_t list[] = {0, 0, 3, 0, 0, 4, 0, 0, 200, 5, 'e', 'v', 'C', 'o', 'm'};
    head.setParam(0, SEQkindEvents, list, int32_t(sizeof list));
    e->lines.putLine(1, head);
    seqnrec2 fallback(258);
    e->lines.putLine(3, fallback);
    MEDsetCurrentLine(*e, 2, false);
    MEDeventSet at = MEDeventContext(*e);
    EXPECT_FALSE(at.noEventBlock);
    EXPECT_FALSE(at.defaultBlock);
    EXPECT_TRUE(at.events.test(3));
    EXPECT_TRUE(at.events.test(4));
    EXPECT_EQ(at.events.count(), 2u);

    // Below the default block: no events.
    MEDsetCurrentLine(*e, 4, false);
    at = MEDeventContext(*e);
    EXPECT_TRUE(at.defaultBlock);
    EXPECT_TRUE(at.events.none());

    // A remote form class does not report events 3 and 4.
    MEDsetCurrentLine(*e, 2, false);
    e->classKind = 33;
    at = MEDeventContext(*e);
    EXPECT_TRUE(at.events.none());
    EXPECT_TRUE(at.noEventBlock);
}

TEST_F(MedPaneTest, UndoGoesBackToTheClassKeptBeforeAChange)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    e->prepareClassChange();
    ASSERT_NE(e->undoRecord, nullptr);
    field(*e, MEDpLineText).text = "99";
    MEDpaneEvent(*e, MEDpLineText, MEDpaneAccepted, 0);
    MEDsaveClass(*e, false, true);
    EXPECT_EQ(lineText(*e, 1), "Calculate cN as 99");
    ASSERT_TRUE(e->undo());
    EXPECT_EQ(lineText(*e, 1), "Calculate cN as 5");
    EXPECT_FALSE(e->undo());  // nothing kept any more

    // The Edit menu's clear on the line list keeps the undo state, so its undo brings the line back.
    e->methodListFocused = false;
    MEDsetCurrentLine(*e, 2, false);
    e->eventProc(0, 1039, 2, MEDeditClear, 0);
    EXPECT_EQ(lineText(*e, 2), "OK message  {hello}");
    e->eventProc(0, 1039, 2, MEDeditUndo, 0);
    EXPECT_EQ(lineText(*e, 2), "Calculate cM as 6");
}

TEST_F(MedPaneTest, RevertingDropsTheUnsavedChangesOnlyWhenTheDeveloperAgrees)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    field(*e, MEDpLineText).text = "42";
    MEDpaneEvent(*e, MEDpLineText, MEDpaneAccepted, 0);
    MEDsetCurrentLine(*e, 2, false);
    ASSERT_EQ(lineText(*e, 1), "Calculate cN as 42");
    answer = 7;  // No
    MEDlistCommand(*e, 2203);
    EXPECT_EQ(lineText(*e, 1), "Calculate cN as 42");
    answer = 6;
    MEDlistCommand(*e, 2203);
    EXPECT_EQ(lineText(*e, 1), "Calculate cN as 5");
    EXPECT_EQ(e->currentMethod, 1);
}

TEST_F(MedPaneTest, TheRunCommandQueuesTheCurrentMethodOnTheMainContext)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    MEDlistCommand(*e, 2211);
    int error = 0;
    str255 text;
    main->dispatchEvents(nullptr, nullptr, error, text);
    EXPECT_EQ(error, 0);
    // The method ran to its last line, its message.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "hello");
    // Without a method of its own the command beeps and queues nothing.
    MEDselectMethod(*e, -1, 0, 0);
    boxes.clear();
    MEDlistCommand(*e, 2211);
    main->dispatchEvents(nullptr, nullptr, error, text);
    EXPECT_TRUE(boxes.empty());
}

// The editor's Methods and View menus, filled as they open: their lines' states follow the
// editor's, and a chosen line runs the editor's command.
TEST_F(MedPaneTest, TheEditorsMenusShowItsStateAndRunItsCommands)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    qmenuref methods, view, options;
    MENUcreate(methods, MEDmenuMethods, "");
    MENUcreate(view, MEDmenuView, "");
    MENUcreate(options, MEDmenuOptions, "");
    const auto fill = [&] {
        MEDfillMenu(*e, MEDmenuMethods, methods, {});
        MEDfillMenu(*e, MEDmenuView, view, options);
    };
    fill();
    EXPECT_EQ(MEDmenuTitle(*e, MEDmenuMethods), "Methods");
    for (int32_t command : {2211, 2213, 2214, 2217, 2250, 2253, 2254})
        EXPECT_TRUE(MENUisCommandEnabled(methods, command)) << command;
    // A code class has no interface window.
    EXPECT_FALSE(MENUisCommandEnabled(methods, 2241));
    // The View menu carries the Options sub-menu.
    qmenuref sub;
    MENUgetSubmenu(view, MEDmenuOptions, sub);
    EXPECT_TRUE(MENUsameMenu(sub, options));
    MENUrelease(sub);

    // Views and panes: the line of the shown view is ticked, and choosing one shows it.
    EXPECT_TRUE(MENUisChecked(view, 2226));
    EXPECT_FALSE(MENUisChecked(view, 2261));
    MEDmenuCommand(*e, 2261);
    EXPECT_EQ(e->view, MEDviewDebugger);
    const bool colouring = e->lineList.colouring;
    MEDmenuCommand(*e, MEDcmdColouring);
    EXPECT_NE(e->lineList.colouring, colouring);
    const bool ids = MEDshared().methodIds;
    MEDmenuCommand(*e, 2239);
    fill();
    EXPECT_FALSE(MENUisChecked(view, 2226));
    EXPECT_TRUE(MENUisChecked(view, 2261));
    EXPECT_EQ(MENUisChecked(view, MEDcmdColouring), !colouring);
    EXPECT_EQ(MENUisChecked(options, 2239), !ids);
    MEDmenuCommand(*e, 2239);
    EXPECT_EQ(MEDshared().methodIds, ids);

    // Read-only: the lines that change the class are greyed; running the method is not.
    MEDsetReadOnly(*e, true);
    fill();
    for (int32_t command : {2213, 2214, 2217, 2221, 2250, 2252, 2254})
        EXPECT_FALSE(MENUisCommandEnabled(methods, command)) << command;
    EXPECT_TRUE(MENUisCommandEnabled(methods, 2211));
    EXPECT_FALSE(MENUisCommandEnabled(view, 2226));
    for (qmenuref* r : {&methods, &view, &options})
        MENUrelease(*r);
}

// Cut, copy and paste of methods are 2250 to 2252, of lines 2258 to 2260: copying the current
// method and pasting it adds a method, copying lines does not.
TEST_F(MedPaneTest, TheMethodAndLineClipboardCommandsKeepTheirOwnNumbers)
{
    methodeditor* e = open("helper", 1);
    ASSERT_NE(e, nullptr);
    const size_t before = e->methodTable.size();
    int helper = 0;
    for (size_t i = 0; i < e->methodTable.size(); ++i)
        if (e->methodTable[i].name == "helper")
            helper = int(i) + 1;
    ASSERT_TRUE(MEDselectMethodRow(*e, helper));
    const auto unselect = [&] {
        for (MEDtreeNode& n : e->tree.nodes)
            n.selected = false;
    };
    e->lineList.selected.set(1);
    MEDlistCommand(*e, 2259);
    unselect();
    MEDlistCommand(*e, 2252);
    EXPECT_EQ(e->methodTable.size(), before) << "lines pasted as methods";
    ASSERT_TRUE(MEDselectMethodRow(*e, helper));
    MEDlistCommand(*e, 2251);
    unselect();
    MEDlistCommand(*e, 2252);
    EXPECT_EQ(e->methodTable.size(), before + 1) << "the copied method was not pasted";
}

TEST_F(MedPaneTest, OtherCommandNumbersGoToTheClassesDesignEditor)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    // Without a design editor nothing takes them.
    EXPECT_FALSE(MEDforwardCommand(*e, 2300, 0));
    FLDCREATE record;
    auto* design = new noteCommands(&record);
    int error = 0;
    ASSERT_NE(code.library->attachEditor(code.number, 0, design, error), nullptr);
    EXPECT_EQ(e->eventProc(0, FLDmCommand, 2300, 0, 0), 1);
    EXPECT_EQ(e->eventProc(0, FLDmCommand, 2290, 0, 0), 1);  // the editor's own range: nothing
    EXPECT_EQ(e->eventProc(0, FLDmCommand, 150, 0, 0), 1);
    EXPECT_EQ(design->commands, (std::vector<int>{4700, 2550}));
    code.library->detachEditor(code.number, 0, design);
    delete design;
}

TEST_F(MedPaneTest, AWindowClassOffersItsFieldsAndSwitchesToTheGroupOfAListRow)
{
    const CLASSREF form = find(lib, "wForm");
    methodpos p;
    p.library = form.library;
    p.classNumber = form.number;
    methodeditor* e = MEDopenMethod(p, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->groupTable.size(), 3u);  // the class row, then its two fields
    const int16_t okGroup = e->groupTable[1].group;
    EXPECT_EQ(e->groupTable[1].name, "bOk");

    // The fields of a window class, in field order, as a choice list.
    MEDfillChoiceList(*e, MEDpClassList, MEDchoiceFields, 0);
    std::vector<std::string> names;
    for (const MEDpaneRow& r : field(*e, MEDpClassList).rows)
        names.push_back(r.text);
    EXPECT_EQ(names, (std::vector<std::string>{"bOk", "bNo"}));

    // Command 2235 goes to the group of the list's current row.
    for (size_t i = 0; i < e->tree.nodes.size(); ++i)
        if (!e->tree.nodes[i].child && e->tree.nodes[i].id == okGroup)
            e->tree.currentNode = int(i);
    MEDlistCommand(*e, 2235);
    EXPECT_EQ(e->group, okGroup);
    // Showing a field's group, the target list offers that group's methods first.
    MEDfillTargetList(*e, field(*e, MEDpTargetList), true);
    ASSERT_EQ(field(*e, MEDpTargetList).rows.size(), 3u);
    EXPECT_EQ(field(*e, MEDpTargetList).rows[0].kind, MEDtargetGroup);
}

TEST_F(MedPaneTest, FontsComeFromTheSettingsWithTheSystemFontForAbsentOnes)
{
    char buffer[64];
    const std::string systemName(buffer, GDIgetFontName(&GDIsystemFont, buffer, sizeof buffer));
    std::string name;
    int16_t size = 0;
    MEDreadFont(4, name, size, false);
    EXPECT_EQ(name, systemName);
    EXPECT_EQ(size, GDIsystemFont.size);

    MEDsaveFontSetting(1107, 1103, "Liberation Mono", 11);
    MEDreadFont(4, name, size, false);
    EXPECT_EQ(name, "Liberation Mono");
    EXPECT_EQ(size, 11);
    MEDreadFont(4, name, size, true);  // the defaults flag
    EXPECT_EQ(name, systemName);
    CFGsetValue(MEDfontGroup, 1103, 0);
    MEDreadFont(4, name, size, false);
    EXPECT_EQ(size, GDIsystemFont.size);
    EXPECT_EQ(name, "Liberation Mono");

    // A font already set is not set again.
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    MEDsyncPaneWindow(*e);
    fldbasic* line = WNDfieldByNumber(e, MEDpLineText);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(MEDapplyFont(e, MEDpLineText, "Liberation Serif", 12, true));
    EXPECT_FALSE(MEDapplyFont(e, MEDpLineText, "Liberation Serif", 12, true));
    EXPECT_FALSE(MEDapplyFont(e, 4711, "Liberation Serif", 12, true));
    CFGsetText(MEDfontGroup, 1107, str255("", STRtagInternal));
}

TEST_F(MedPaneTest, TheFontDialogStoresOnlyWhenConfirmed)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    MEDsaveFontSetting(1105, 1024, "Liberation Serif", 9);
    MEDfontDialog* d = MEDopenFontDialog(*e);
    ASSERT_NE(d, nullptr);
    str255 text;
    ASSERT_TRUE(FLDgetText(WNDfieldByNumber(d, 100), text));
    EXPECT_EQ(MEDplain(text), "Liberation Serif");
    // Defaults change the dialog only.
    d->fieldChanged(MEDfontResetButton);
    std::string name;
    int16_t size = 0;
    d->readPair(0, name, size);
    EXPECT_NE(name, "Liberation Serif");
    MEDreadFont(1, name, size, false);
    EXPECT_EQ(name, "Liberation Serif");
    d->ownEvent(FLDevCancel);
    MEDreadFont(1, name, size, false);
    EXPECT_EQ(name, "Liberation Serif");
    EXPECT_EQ(size, 9);

    d = MEDopenFontDialog(*e);
    ASSERT_NE(d, nullptr);
    FLDsetText(WNDfieldByNumber(d, 101), STRtagInternal, "14", 2, true);
    d->fieldChanged(101);
    d->ownEvent(FLDevOk);
    MEDreadFont(1, name, size, false);
    EXPECT_EQ(size, 14);
    EXPECT_EQ(name, "Liberation Serif");
    CFGsetText(MEDfontGroup, 1105, str255("", STRtagInternal));
    CFGsetValue(MEDfontGroup, 1024, 0);
}

TEST_F(MedPaneTest, TheParameterWindowOpensClosesAndWritesItsTextBack)
{
    methodeditor* e = open("first", 1);
    ASSERT_NE(e, nullptr);
    MEDlistCommand(*e, MEDcmdParamWindow);
    std::vector<MEDparamWindow*> open = MEDparamWindows();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->text(), "5");
    // Given twice while it is the top window, the command closes it.
    MEDlistCommand(*e, MEDcmdParamWindow);
    EXPECT_TRUE(MEDparamWindows().empty());

    MEDparamWindow* w = MEDopenParamWindow(*e, "Calculate", "as");
    ASSERT_NE(w, nullptr);
    w->setText("cM*2");
    XWNDclose(w->windowObject, 1, 0);
    EXPECT_EQ(field(*e, MEDpLineText).text, "cM*2");
    MEDsetCurrentLine(*e, 2, false);
    EXPECT_EQ(lineText(*e, 1), "Calculate cN as cM*2");

    // An empty text leaves the line text field as it was; closing one window closes the others.
    MEDsetCurrentLine(*e, 1, false);
    MEDparamWindow* a = MEDopenParamWindow(*e, "Calculate", "as");
    MEDparamWindow* b = MEDopenParamWindow(*e, "Calculate", "as");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->setText("");
    b->setText("");
    XWNDclose(a->windowObject, 1, 0);
    EXPECT_TRUE(MEDparamWindows().empty());
    EXPECT_EQ(field(*e, MEDpLineText).text, "cM*2");
}

TEST_F(MedPaneTest, RemotePositionsAreTheSameOnlyWhenAllSevenWordsAre)
{
    const uint32_t a[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(RDEsamePosition(a, a));
    for (int i = 0; i < 7; ++i) {
        uint32_t b[7] = {1, 2, 3, 4, 5, 6, 7};
        b[i] ^= 0x80000000u;
        EXPECT_FALSE(RDEsamePosition(a, b)) << i;
    }
}

}  // namespace
