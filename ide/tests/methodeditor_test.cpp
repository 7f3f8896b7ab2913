// The method editor on the headless display: opening and reusing editors for positions, the
// method table of a subclass with inherited and overridden methods, line operations within the
// 240-line limit, a committed change written to the class and read back, and notification 11
// reaching the editor of a subclass.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/config.h"
#include "core/file.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "exec/methodcache.h"
#include "fields/fldnums.h"
#include "fields/inplaceedit.h"
#include "fields/tests/fixture.h"
#include "ide/search/findpos.h"
#include "ide/methodeditor/medshared.h"
#include "ide/classbrowser/classeditors.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/medtoolbars.h"
#include "ide/methodeditor/medflags.h"
#include "ide/debugger/debugger.h"
#include "ide/idenums.h"
#include "menus/toolwindow.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "libbuild/libsource.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/listbase.h"
#include "rows/recdef.h"
#include "os/display.h"
#include "platform/gdicolours.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"

namespace {

const char* baseClass = R"(class Base
kind code
method $construct
  ;; base construct
method shared
  ;; the base version
method baseOnly
  ;; only in the base
)";

const char* subClass = R"(class Sub
kind code
superclass Base
method shared
  ;; the overriding version
method own
  ;; first
  ;; second
  ;; third
method blocks
  If 1
    ;; inside
  End If
method $construct
  ;; the subclass's own construct
)";

const char* otherClass = R"(class Other
kind code
classvar cN integer
method alone
  ;; other
method caller
  Do method alone
  Calculate cN as 0
method eleven
  Calculate cN as 1
  Calculate cN as 2
  Calculate cN as 3
  Calculate cN as 4
  Calculate cN as 5
  Calculate cN as 6
  Calculate cN as 7
  Calculate cN as 8
  Calculate cN as 9
  Calculate cN as 10
  Calculate cN as 11
)";

const char* pricesClass = R"(class Prices
kind code
method $discount
parameter pNet number 2dp
local lNet number 2dp
  Calculate lNet as pNet*0.9
  Quit method lNet
method $plain
  ;; nothing
)";

const char* formClass = R"(class rfOrder
kind remoteform
method $clicked
  Calculate #1 as 1
method $served
  ;; on the server
)";

const char* serviceClass = R"(class rtOrders
kind remotetask
method $total
  Quit method 1
method helper
  ;; not published
)";

const char* tallyClass = R"(class Tally
kind object
classvar cCount integer
method $add
  Calculate cCount as cCount+1
)";

const char* subTallyClass = R"(class SubTally
kind object
superclass Tally
classvar cOwn integer
method $own
  Calculate cOwn as 1
method $again
  Do $cinst.$add()
  Do $cinst.$own()
)";

const char* tallyRunClass = R"(class TallyRun
kind code
method twice
local lSub object SubTally
  Do lSub.$add()
  Do lSub.$add()
)";

class MethodEditorTest : public idetest::IdeFixture {
protected:
    MethodEditorTest()
        : IdeFixture("ide-medit", {.mainContext = true, .display = true, .messages = true, .editors = true})
    {
    }

    void setUpTest() override
    {
        file = dir.string() + "/medit.lbs";
        ASSERT_NO_FATAL_FAILURE(openLibraryFile(
            lib, file,
            {{"Base.cls", baseClass},
             {"Sub.cls", subClass},
             {"Other.cls", otherClass},
             {"Prices.cls", pricesClass},
             {"rfOrder.cls", formClass},
             {"rtOrders.cls", serviceClass},
             {"Tally.cls", tallyClass},
             {"SubTally.cls", subTallyClass},
             {"TallyRun.cls", tallyRunClass}}));
        baseRef = find("Base");
        subRef = find("Sub");
        otherRef = find("Other");
        pricesRef = find("Prices");
    }

    CLASSREF find(const char* name)
    {
        CLASSREF ref;
        ref.library = &lib;
        int kind = 0;
        EXPECT_TRUE(lib.findClassByName(str255(name, STRtagInternal), ref.number, kind, true, true)) << name;
        return ref;
    }

    methodeditor* open(const CLASSREF& cls, int16_t group = MEDgroupNone, int16_t method = -1, int32_t line = 0)
    {
        methodpos p;
        p.library = cls.library;
        p.classNumber = cls.number;
        p.group = group;
        p.method = method;
        p.line = line;
        return MEDopenMethod(p, nullptr, nullptr);
    }

    static int editorCount()
    {
        int n = 0;
        MEDforEachEditor([&](methodeditor&) {
            ++n;
            return true;
        });
        return n;
    }

    static std::vector<std::string> names(const methodeditor& e)
    {
        std::vector<std::string> out;
        for (const MEDmethodRow& r : e.methodTable)
            out.push_back(r.name + (r.inherited ? "*" : ""));
        return out;
    }

    static int rowNamed(const methodeditor& e, const std::string& name)
    {
        for (size_t i = 0; i < e.methodTable.size(); ++i)
            if (e.methodTable[i].name == name)
                return int(i) + 1;
        return 0;
    }

    // The text of line n of the editor's buffer ("" for an empty line).
    static std::string lineText(methodeditor& e, int n)
    {
        seqnrec reader;
        std::string text;
        if (e.lines.getLine(n, reader) && reader.command())
            reader.lineToText(MEDlinesClass(e), e.context, text, nullptr, false);
        return text;
    }

    // The stored lines of a method of a class as text, one per line.
    std::vector<std::string> storedLines(const CLASSREF& cls, const char* method)
    {
        int error = 0;
        INSTFMT format(cls.library, cls.number, error);
        bool parens = false;
        EXPECT_TRUE(format.selectMethodByNameValue(0, str255(method, STRtagInternal), 0, &parens));
        INSTcode code;
        format.readCode(code, false);
        seqnrecbuf buffer;
        buffer.load(code.bytes, nullptr);
        std::vector<std::string> out;
        RECREF ctx;
        ctx.initLibClass(cls.library, cls.number);
        for (int n = 1; n <= buffer.lineCount(); ++n) {
            seqnrec reader;
            std::string text;
            if (buffer.getLine(n, reader) && reader.command())
                reader.lineToText(cls, ctx, text, nullptr, false);
            out.push_back(text);
        }
        return out;
    }

    // Makes the edited line a comment with the text.
    static void editAsComment(methodeditor& e, const std::string& text)
    {
        e.lineCopy.clear();
        e.lineCopy.setCommand(145);
        ASSERT_EQ(e.lineCopy.setParamFromText(0, e.context, reinterpret_cast<const uint8_t*>(text.data()),
                                              int32_t(text.size()), 16),
                  0);
    }

    std::string file;
    tqappfile lib;
    CLASSREF baseRef, subRef, otherRef, pricesRef;
};

TEST_F(MethodEditorTest, ASubclassListsItsOwnMethodsThenTheInheritedOnesItDoesNotOverride)
{
    methodeditor* e = open(subRef);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowObject->id, MEDwindowId);
    EXPECT_EQ(names(*e), (std::vector<std::string>{"shared", "own", "blocks", "$construct", "baseOnly*"}));
    // The first own method is current, with its first line.
    EXPECT_EQ(e->currentMethod, 1);
    EXPECT_EQ(e->currentLine, 1);
    EXPECT_NE(lineText(*e, 1).find("overriding"), std::string::npos);
    EXPECT_FALSE(e->lineList.inheritedMode);

    // An inherited row shows the defining class's lines, read-only; its lookup fails.
    const int inherited = rowNamed(*e, "baseOnly");
    MEDselectMethod(*e, inherited, 1, 0);
    EXPECT_TRUE(e->lineList.inheritedMode);
    EXPECT_NE(e->lineList.rows[0].find("only in the base"), std::string::npos);
    int16_t a = 0, b = 0;
    EXPECT_FALSE(MEDgroupLookup(*e, inherited, a, b));
    CLASSREF defining;
    int16_t group = 0, method = 0;
    ASSERT_TRUE(MEDrowPosition(*e, inherited, defining, group, method));
    EXPECT_TRUE(MEDsameClass(defining, baseRef));
    // The method list holds the class row with the table's methods under it.
    EXPECT_EQ(e->tree.nodes.size(), 1 + e->methodTable.size());
    EXPECT_TRUE(e->tree.nodes[size_t(MEDrowOfMethod(*e, inherited) - 1)].inheritedColour);

    // Block levels move a row right by 16 pixels a level.
    MEDselectMethod(*e, rowNamed(*e, "blocks"), 1, 0);
    const std::string& inside = e->lineList.rows[1];
    ASSERT_GE(inside.size(), 6u);
    EXPECT_EQ(inside[0], char(27));
    EXPECT_EQ(inside[1], char(3));
    EXPECT_EQ(uint8_t(inside[2]), 16);
    EXPECT_NE(e->lineList.rows[0][0], char(27));
    EXPECT_NE(e->title.find("Sub"), std::string::npos);
}

TEST_F(MethodEditorTest, TheListFieldsShowTheMethodsAndTheLinesAndAClickChoosesAMethod)
{
    methodeditor* e = open(subRef);
    ASSERT_NE(e, nullptr);
    fldlist* methods = LSTasList(WNDfieldByNumber(e, MEDfieldMethodList));
    fldlist* lines = LSTasList(WNDfieldByNumber(e, MEDfieldLineList));
    ASSERT_NE(methods, nullptr);
    ASSERT_NE(lines, nullptr);
    // The class row, then its methods; the current one is the list's current line.
    ASSERT_EQ(size_t(methods->getLineCount()), e->tree.nodes.size());
    EXPECT_EQ(methods->getCurrentLine(), MEDrowOfMethod(*e, e->currentMethod));
    // A click on a method row shows that method's lines, a nested one indented by spaces (no
    // control bytes reach the screen), and an empty line after the last where a new one goes.
    const int blocks = MEDrowOfMethod(*e, rowNamed(*e, "blocks"));
    methods->setCurrentLine(blocks, true);
    ASSERT_TRUE(MEDlistFieldEvent(*e, methods, FLDevClick));
    EXPECT_EQ(e->currentMethod, rowNamed(*e, "blocks"));
    ASSERT_EQ(lines->getLineCount(), 4);
    const std::string inside = lines->getLineText(2);
    EXPECT_EQ(inside.find('\x1b'), std::string::npos) << inside;
    EXPECT_EQ(inside.rfind("    ", 0), 0u) << inside;
    EXPECT_NE(inside.find("inside"), std::string::npos) << inside;
    EXPECT_EQ(lines->getLineText(4), "");
    // A click on a line makes it current; a click on the class row chooses no method.
    lines->setCurrentLine(3, true);
    ASSERT_TRUE(MEDlistFieldEvent(*e, lines, FLDevClick));
    EXPECT_EQ(e->currentLine, 3);
    methods->setCurrentLine(1, true);
    ASSERT_TRUE(MEDlistFieldEvent(*e, methods, FLDevClick));
    EXPECT_EQ(e->currentMethod, rowNamed(*e, "blocks"));
    EXPECT_FALSE(MEDlistFieldEvent(*e, e, FLDevClick));
}

TEST_F(MethodEditorTest, LinesNameTheMethodsParametersAndLocals)
{
    methodeditor* e = open(pricesRef);
    ASSERT_NE(e, nullptr);
    MEDselectMethod(*e, rowNamed(*e, "$discount"), 1, 0);
    ASSERT_GE(e->lineList.rows.size(), 2u);
    EXPECT_EQ(e->lineList.rows[0], "Calculate lNet as pNet*0.9");
    EXPECT_EQ(e->lineList.rows[1], "Quit method lNet");
    // Another method and back: the names come with the method each time.
    MEDselectMethod(*e, rowNamed(*e, "$plain"), 1, 0);
    MEDselectMethod(*e, rowNamed(*e, "$discount"), 1, 0);
    EXPECT_EQ(lineText(*e, 2), "Quit method lNet");
}

TEST_F(MethodEditorTest, RowTextsAreCutTo240CharactersEndingInFullStops)
{
    EXPECT_EQ(MEDrowText(std::string(239, 'x'), 0), std::string(239, 'x'));
    const std::string cut = MEDrowText(std::string(300, 'x'), 0);
    EXPECT_EQ(cut.size(), 240u);
    EXPECT_EQ(cut.substr(237), "...");
    const std::string indented = MEDrowText("y", 3);
    EXPECT_EQ(indented, std::string("\x1b\x03", 2) + std::string("\x30\0\0\0", 4) + "y");
}

TEST_F(MethodEditorTest, PositionsReuseAnEditorOfTheClassOrOpenAnother)
{
    methodeditor* first = open(subRef);
    ASSERT_NE(first, nullptr);
    // Any position of the class goes to an editor whose group is not 32000.
    EXPECT_EQ(open(subRef, MEDgroupNone, 1, 2), first);
    EXPECT_EQ(first->currentLine, 2);
    EXPECT_EQ(editorCount(), 1);
    // Another class opens another editor.
    methodeditor* other = open(otherRef);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(editorCount(), 2);

    // An editor of group 32000 matches by its shown list and current method.
    methodeditor* own = open(baseRef, MEDgroupOwn);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->currentMethod, 1) << own->methodTable.size();
    struct Case {
        bool listShown;
        int16_t group, method;
        bool matches;
    };
    const Case cases[] = {
        {true, MEDgroupOwn, -1, true},  {false, MEDgroupOwn, 0, true},  {false, MEDgroupOwn, -1, false},
        {true, 5, 0, true},             {true, 5, 1, false},            {false, 5, 0, false},
        {true, MEDgroupNone, -1, false},
    };
    for (const Case& c : cases) {
        own->methodListShown = c.listShown;
        methodpos p;
        p.library = baseRef.library;
        p.classNumber = baseRef.number;
        p.group = c.group;
        p.method = c.method;
        EXPECT_EQ(MEDshowsPosition(*own, p), c.matches) << c.listShown << " " << c.group << " " << c.method;
    }
    own->methodListShown = true;
    // An empty position opens nothing.
    EXPECT_EQ(MEDopenMethod(methodpos{}, nullptr, nullptr), nullptr);
}

TEST_F(MethodEditorTest, GoingToAnotherClassClosesThatClassesEditorAndSavesTheFirst)
{
    methodeditor* sub = open(subRef);
    ASSERT_NE(sub, nullptr);
    editAsComment(*sub, "changed before leaving");
    methodeditor* other = open(otherRef);
    ASSERT_NE(other, nullptr);
    MEDgoTo(*other, subRef.library, subRef.number, MEDgroupNone, -1, 0, nullptr, false, nullptr, false, false);
    XWNDfreePending();
    EXPECT_EQ(editorCount(), 1);
    EXPECT_TRUE(MEDsameClass(other->cls, subRef));
    EXPECT_EQ(storedLines(subRef, "shared")[0], "; changed before leaving");
}

TEST_F(MethodEditorTest, AReadOnlyClassIsRefused)
{
    ASSERT_EQ(lib.setClassFlags(otherRef.number, lib.getClassFlags(otherRef.number) | LIBflagHidden), 0);
    EXPECT_EQ(open(otherRef), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Other"), std::string::npos);
    EXPECT_EQ(MEDopenClass(&lib, otherRef.number, nullptr), 101);
    EXPECT_EQ(editorCount(), 0);
}

TEST_F(MethodEditorTest, ACommittedLineIsWrittenToTheClassAndReadBack)
{
    methodeditor* e = open(subRef, MEDgroupNone, -1, 0);
    ASSERT_NE(e, nullptr);
    MEDselectMethod(*e, rowNamed(*e, "own"), 2, 0);
    ASSERT_EQ(e->currentLine, 2);
    // Moving off an unchanged line changes nothing.
    MEDsetCurrentLine(*e, 3, false);
    EXPECT_EQ(e->changeCounter, 0);
    editAsComment(*e, "a new third line");
    MEDsetCurrentLine(*e, 1, false);
    EXPECT_EQ(e->changeCounter, 1);
    EXPECT_EQ(lineText(*e, 3), "; a new third line");
    MEDsaveClass(*e, false, true);
    EXPECT_EQ(e->changeCounter, 0);
    EXPECT_FALSE(lib.isClassChanged(subRef.number));
    EXPECT_EQ(storedLines(subRef, "own"),
              (std::vector<std::string>{"; ; first", "; ; second", "; a new third line"}));

    // An inherited method's lines are never stored.
    MEDselectMethod(*e, rowNamed(*e, "baseOnly"), 1, 0);
    editAsComment(*e, "not allowed");
    MEDsetCurrentLine(*e, 2, false);
    MEDsaveClass(*e, false, true);
    EXPECT_EQ(storedLines(baseRef, "baseOnly"), (std::vector<std::string>{"; ; only in the base"}));
}

TEST_F(MethodEditorTest, LinesAreInsertedAndDeletedWithinTheLimitOf240)
{
    methodeditor* e = open(subRef);
    ASSERT_NE(e, nullptr);
    MEDselectMethod(*e, rowNamed(*e, "own"), 2, 0);
    // The method list has the focus when an editor opens; the lines take it here.
    EXPECT_TRUE(e->methodListFocused);
    e->methodListFocused = false;
    MEDinsertOrDelete(*e, false, 0);
    EXPECT_EQ(e->currentLine, 2);
    EXPECT_EQ(lineText(*e, 2), "");
    EXPECT_EQ(lineText(*e, 3), "; ; second");
    EXPECT_EQ(lineText(*e, 4), "; ; third");

    // Deleting the selected lines 1 and 3 moves the rest up.
    e->lineList.selected.reset();
    e->lineList.selected.set(1);
    e->lineList.selected.set(3);
    MEDremoveSelected(*e, false, true, nullptr);
    EXPECT_EQ(lineText(*e, 1), "");
    EXPECT_EQ(lineText(*e, 2), "; ; third");
    EXPECT_EQ(e->currentLine, 1);
    // A line whose state byte is set is not deleted.
    e->lineState[2] = 1;
    e->lineList.selected.reset();
    e->lineList.selected.set(2);
    const uint32_t beeps = os::displayBeepCount();
    MEDremoveSelected(*e, false, true, nullptr);
    EXPECT_EQ(lineText(*e, 2), "; ; third");
    EXPECT_GT(os::displayBeepCount(), beeps);
    e->lineState[2] = 0;

    // Fill the method to line 240: inserting then beeps and changes nothing.
    MEDsetCurrentLine(*e, MEDmaxLines, false);
    editAsComment(*e, "last");
    MEDsetCurrentLine(*e, 1, false);
    ASSERT_EQ(lineText(*e, MEDmaxLines), "; last");
    const uint32_t before = os::displayBeepCount();
    MEDinsertOrDelete(*e, false, 0);
    EXPECT_GT(os::displayBeepCount(), before);
    EXPECT_EQ(lineText(*e, 2), "; ; third");
    EXPECT_EQ(lineText(*e, MEDmaxLines), "; last");

    // A new line after line 239 makes 240 current without inserting; after 240 it beeps.
    MEDsetCurrentLine(*e, MEDmaxLines - 1, false);
    MEDnewLine(*e);
    EXPECT_EQ(e->currentLine, MEDmaxLines);
    EXPECT_EQ(lineText(*e, MEDmaxLines), "; last");
    const uint32_t atEnd = os::displayBeepCount();
    MEDnewLine(*e);
    EXPECT_GT(os::displayBeepCount(), atEnd);
    EXPECT_EQ(e->currentLine, MEDmaxLines);
}

TEST_F(MethodEditorTest, NewMethodsTakeAFreeNameAndDeletingAsksFirst)
{
    methodeditor* e = open(otherRef);
    ASSERT_NE(e, nullptr);
    e->methodListFocused = true;
    MEDinsertOrDelete(*e, false, 0);
    MEDinsertOrDelete(*e, false, 0);
    const std::string base = MEDfill(MEDtext(MEDtextNewName), MEDtext(MEDtextNewWord));
    EXPECT_EQ(names(*e), (std::vector<std::string>{"alone", "caller", "eleven", base, base + "2"}));
    EXPECT_EQ(e->methodTable[size_t(e->currentMethod - 1)].name, base + "2");

    // Two selected methods: the question names their count; No keeps them.
    for (MEDtreeNode& n : e->tree.nodes)
        n.selected = n.child && n.id >= 4;
    answer = 7;
    MEDinsertOrDelete(*e, true, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("2 " + MEDtext(MEDtextMethodsWord)), std::string::npos);
    EXPECT_EQ(e->methodTable.size(), 5u);
    answer = 6;
    MEDinsertOrDelete(*e, true, 0);
    EXPECT_EQ(names(*e), (std::vector<std::string>{"alone", "caller", "eleven"}));

    // Group 32000 with the method list focused: insert and delete do nothing.
    methodeditor* own = open(baseRef, MEDgroupOwn);
    ASSERT_NE(own, nullptr);
    own->methodListFocused = true;
    const size_t count = own->methodTable.size();
    MEDinsertOrDelete(*own, false, 0);
    EXPECT_EQ(own->methodTable.size(), count);
}

TEST_F(MethodEditorTest, RenamingKeepsNamesUniqueAndOnlyTheLastMethodMayLoseItsName)
{
    methodeditor* e = open(subRef);
    ASSERT_NE(e, nullptr);
    const int shared = MEDrowOfMethod(*e, rowNamed(*e, "shared"));
    EXPECT_EQ(MEDrenameMethodRow(*e, shared, ""), MEDtextEmptyName);
    EXPECT_EQ(MEDrenameMethodRow(*e, shared, "OWN"), MEDtextNameTaken);
    EXPECT_EQ(MEDrenameMethodRow(*e, shared, "Shared"), 0);
    EXPECT_EQ(e->methodTable[0].name, "Shared");
    int error = 0;
    INSTFMT format(&lib, subRef.number, error);
    str255 name;
    format.getMethodName(0, e->methodTable[0].method, name);
    EXPECT_EQ(MEDplain(name), "Shared");
}

TEST_F(MethodEditorTest, AChangeOfTheSuperclassReachesTheEditorOfItsSubclass)
{
    methodeditor* sub = open(subRef);
    methodeditor* other = open(otherRef);
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(other, nullptr);
    const size_t otherRows = other->methodTable.size();
    {
        int error = 0;
        INSTFMT format(&lib, baseRef.number, error);
        const int m = format.allocateMethod(0);
        ASSERT_GE(m, 0);
        format.setPosition(0, m);
        ASSERT_EQ(format.setMethodName(str255("addedLater", STRtagInternal)), 0);
    }
    EXPECT_EQ(rowNamed(*sub, "addedLater"), 0);
    MEDbroadcastClassChange(baseRef, 0, 0);
    const int row = rowNamed(*sub, "addedLater");
    ASSERT_GT(row, 0);
    EXPECT_TRUE(sub->methodTable[size_t(row - 1)].inherited);
    // The current method stays current.
    EXPECT_EQ(sub->methodTable[size_t(sub->currentMethod - 1)].name, "shared");
    EXPECT_EQ(other->methodTable.size(), otherRows);

    // Renaming a method in the superclass's editor renames the inherited row of the subclass.
    methodeditor* base = open(baseRef);
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(MEDrenameMethodRow(*base, MEDrowOfMethod(*base, rowNamed(*base, "baseOnly")), "baseRenamed"), 0);
    EXPECT_EQ(rowNamed(*sub, "baseOnly"), 0);
    EXPECT_GT(rowNamed(*sub, "baseRenamed"), 0);
}

TEST_F(MethodEditorTest, TheClassLayersRefreshReachesTheMethodEditorOfThatClassAlone)
{
    methodeditor* base = open(baseRef);
    methodeditor* other = open(otherRef);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(other, nullptr);
    const size_t otherRows = other->methodTable.size();
    {
        int error = 0;
        INSTFMT format(&lib, baseRef.number, error);
        const int m = format.allocateMethod(0);
        ASSERT_GE(m, 0);
        format.setPosition(0, m);
        ASSERT_EQ(format.setMethodName(str255("writtenElsewhere", STRtagInternal)), 0);
    }
    EXPECT_EQ(rowNamed(*base, "writtenElsewhere"), 0);
    EXPECT_TRUE(EDITREQclassHasEditor(&lib, baseRef.number));
    EDITREQrefreshEditors(&lib, baseRef.number);
    EXPECT_GT(rowNamed(*base, "writtenElsewhere"), 0);
    EXPECT_EQ(other->methodTable.size(), otherRows);
}

}  // namespace

namespace {

void selectLines(methodeditor& e, int first, int last)
{
    e.lineList.selected.reset();
    for (int n = first; n <= last; ++n)
        e.lineList.selected.set(size_t(n));
}

TEST_F(MethodEditorTest, CommentingMoreThanTenLinesShowsProgressAndRestoringGivesTheLinesBack)
{
    methodeditor* e = open(otherRef);
    ASSERT_NE(e, nullptr);
    MEDselectMethod(*e, rowNamed(*e, "eleven"), 1, 0);
    const std::string first = lineText(*e, 1);
    ASSERT_NE(first.find("Calculate"), std::string::npos);
    e->statusText = "description";
    // The progress display is asked for only above ten lines: count what it kept.
    std::string kept = "unchanged";
    MEDprogressBegin(*e, kept, 10, 10);
    EXPECT_FALSE(e->progressOn);
    EXPECT_EQ(kept, "unchanged");
    MEDprogressBegin(*e, kept, 10, 11);
    EXPECT_TRUE(e->progressOn);
    EXPECT_EQ(e->progressRange, 11);
    EXPECT_EQ(e->statusText, "");
    MEDprogressEnd(*e, kept, 10, 11);
    EXPECT_FALSE(e->progressOn);
    EXPECT_EQ(e->statusText, "description");

    selectLines(*e, 1, 11);
    MEDcommentLines(*e, true);
    EXPECT_EQ(e->changeCounter, 11);
    EXPECT_EQ(lineText(*e, 1), "; " + first);
    EXPECT_EQ(e->statusText, "description");
    selectLines(*e, 1, 11);
    MEDcommentLines(*e, false);
    EXPECT_EQ(lineText(*e, 1), first);
    EXPECT_EQ(lineText(*e, 11).substr(0, 9), "Calculate");
}

TEST_F(MethodEditorTest, PastedMethodsTakeFreeNamesAndPastedLinesKeepTheLimit)
{
    methodeditor* e = open(otherRef);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(MEDselectMethodRow(*e, rowNamed(*e, "alone")));
    ASSERT_EQ(MEDcopySelected(*e, true), 0);
    for (MEDtreeNode& n : e->tree.nodes)
        n.selected = false;
    ASSERT_EQ(MEDpasteClipboard(*e, true, true), 0);
    // The pasted method is selected: pasting again would replace it.
    for (MEDtreeNode& n : e->tree.nodes)
        n.selected = false;
    ASSERT_EQ(MEDpasteClipboard(*e, true, true), 0);
    EXPECT_EQ(names(*e), (std::vector<std::string>{"alone", "caller", "eleven", "alone" + MEDtext(22318), "alone2"}));
    EXPECT_EQ(storedLines(otherRef, "alone2"), storedLines(otherRef, "alone"));

    // Lines: two copied lines pasted before line 1 of another method.
    MEDselectMethod(*e, rowNamed(*e, "eleven"), 1, 0);
    selectLines(*e, 2, 3);
    ASSERT_EQ(MEDcopySelected(*e, false), 0);
    MEDselectMethod(*e, rowNamed(*e, "alone"), 1, 0);
    e->lineList.selected.reset();
    ASSERT_EQ(MEDpasteClipboard(*e, false, true), 0);
    EXPECT_EQ(lineText(*e, 1), "Calculate cN as 2");
    EXPECT_EQ(lineText(*e, 2), "Calculate cN as 3");
    EXPECT_NE(lineText(*e, 3).find("other"), std::string::npos);
    EXPECT_TRUE(e->lineList.selected.test(1) && e->lineList.selected.test(2));

    // A method of 239 lines has room for one: two are refused with both counts.
    for (int n = 4; n <= 239; ++n) {
        MEDsetCurrentLine(*e, n, false);
        editAsComment(*e, "filler");
    }
    MEDsetCurrentLine(*e, 1, false);
    e->lineList.selected.reset();
    boxes.clear();
    EXPECT_EQ(MEDpasteClipboard(*e, false, true), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], MEDfill(MEDfill(MEDtext(8229), "2"), "1"));
    EXPECT_EQ(lineText(*e, 1), "Calculate cN as 2");
}

TEST_F(MethodEditorTest, ABlockThatIsNoMethodBlockPastesNothing)
{
    methodeditor* e = open(otherRef);
    ASSERT_NE(e, nullptr);
    const std::string junk = "ZVMB\x01\x00\x00\x00\x09garbage!!";
    ASSERT_EQ(CLIPputData(7, junk.data(), int32_t(junk.size()), true), 0);
    EXPECT_EQ(MEDpasteClipboard(*e, true, true), 1);
    EXPECT_EQ(names(*e), (std::vector<std::string>{"alone", "caller", "eleven"}));
}

TEST_F(MethodEditorTest, AnInheritedMethodIsOverriddenAndADollarMethodGoesBackToTheInheritedOne)
{
    methodeditor* e = open(subRef);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(MEDoverrideMethod(*e, rowNamed(*e, "baseOnly")));
    const int own = rowNamed(*e, "baseOnly");
    ASSERT_GT(own, 0);
    EXPECT_FALSE(e->methodTable[size_t(own - 1)].inherited);
    EXPECT_EQ(e->currentMethod, own);
    EXPECT_EQ(storedLines(subRef, "baseOnly"), storedLines(baseRef, "baseOnly"));

    // Only a "$" method the superclass has can go back.
    EXPECT_FALSE(MEDinheritMethod(*e, own));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(MEDinheritMethod(*e, rowNamed(*e, "$construct")));
    const int back = rowNamed(*e, "$construct");
    ASSERT_GT(back, 0);
    EXPECT_TRUE(e->methodTable[size_t(back - 1)].inherited);
    EXPECT_TRUE(e->lineList.inheritedMode);
}

TEST_F(MethodEditorTest, CommandsArriveAsMessage1031)
{
    methodeditor* e = open(otherRef);
    ASSERT_NE(e, nullptr);
    MEDselectMethod(*e, rowNamed(*e, "eleven"), 1, 0);
    e->eventProc(0, FLDmCommand, MEDcmdNewLine, 0, 0);
    EXPECT_EQ(e->currentLine, 2);
    EXPECT_EQ(lineText(*e, 2), "");
    EXPECT_EQ(lineText(*e, 3), "Calculate cN as 2");
    selectLines(*e, 3, 3);
    e->eventProc(0, FLDmCommand, 2221, 0, 0);
    EXPECT_EQ(lineText(*e, 3), "; Calculate cN as 2");
    e->eventProc(0, FLDmCommand, 2205, 0, 0);
    EXPECT_FALSE(e->methodListShown);
    EXPECT_NE(e->title.find("eleven"), std::string::npos);
    e->eventProc(0, FLDmCommand, 2201, 0, 0);
    EXPECT_FALSE(lib.isClassChanged(otherRef.number));
    const std::vector<std::string> stored = storedLines(otherRef, "eleven");
    ASSERT_EQ(stored.size(), 12u);
    EXPECT_EQ(stored[2], "; Calculate cN as 2");
}

}  // namespace

namespace {

TEST_F(MethodEditorTest, ViewsFollowTheReadOnlyStateAndAFixedViewMovesOnlyWhenForced)
{
    methodeditor* e = open(subRef);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->view, MEDviewCommands);
    e->readOnly = true;
    MEDsetViewMode(*e, 0, false);
    EXPECT_EQ(e->view, MEDviewDebugger);
    e->debuggerMargin = false;
    e->view = 0;
    MEDsetViewMode(*e, 0, false);
    EXPECT_EQ(e->view, MEDviewLines);
    // View 101 is not for a read-only editor.
    MEDsetViewMode(*e, MEDviewCommands, true);
    EXPECT_EQ(e->view, MEDviewLines);
    e->readOnly = false;

    e->viewFixed = true;
    MEDsetViewMode(*e, MEDviewDebugger, true);
    MEDselectMethod(*e, rowNamed(*e, "own"), 1, 0);
    e->eventProc(0, FLDmCommand, MEDcmdNewLine, 0, 0);
    EXPECT_EQ(e->view, MEDviewDebugger);
    e->eventProc(0, FLDmCommand, 2226, 0, 0);
    EXPECT_EQ(e->view, MEDviewCommands);
}

TEST_F(MethodEditorTest, SettingsAreStoredOnCloseAndGroup32000KeepsItsOwnListSetting)
{
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string old = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const bool wasLoaded = CFGisLoaded();
    if (!wasLoaded) {
        ASSERT_EQ(CFGload(), 0);
    }
    {
        methodeditor* e = open(subRef);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->methodListShown);
        methodeditor* own = open(baseRef, MEDgroupOwn);
        ASSERT_NE(own, nullptr);
        EXPECT_FALSE(own->methodListShown);
        e->lineList.parameterColumn = 90;
        e->methodListShown = false;
        e->lineList.categoryColours[2] = 0x123456;
        // The editor closed last stores the shared settings.
        FLDcloseWindow(own, true, 0);
        FLDcloseWindow(e, true, 0);
        XWNDfreePending();
    }
    methodeditor* again = open(subRef);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->lineList.parameterColumn, 90);
    EXPECT_FALSE(again->methodListShown);
    EXPECT_EQ(again->lineList.categoryColours[2], 0x123456);
    methodeditor* own = open(baseRef, MEDgroupOwn);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->methodListShown);
    // Back to the defaults for the tests that follow.
    CFGsetValue(5, 1002, 1);
    CFGsetValue(5, 1005, 20);
    CFGsetValue(5, 1052, 32768);
    if (!wasLoaded)
        CFGclose();
    if (before)
        ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(MethodEditorTest, AReplacedClassRecordDropsTheUnsavedEdit)
{
    methodeditor* e = open(subRef);
    ASSERT_NE(e, nullptr);
    MEDselectMethod(*e, rowNamed(*e, "own"), 2, 0);
    editAsComment(*e, "never kept");
    e->broadcast(MEDnoteRecordReplaced, 0, 0);
    EXPECT_EQ(e->currentMethod, 1);
    EXPECT_EQ(e->currentLine, 1);
    MEDsaveClass(*e, false, true);
    EXPECT_EQ(storedLines(subRef, "own")[1], "; ; second");
}

}  // namespace

namespace {

TEST_F(MethodEditorTest, MethodIdsFollowOwnNamesAndTheDefiningClassOpensAtItsMethod)
{
    methodeditor* e = open(subRef);
    ASSERT_NE(e, nullptr);
    const int own = MEDrowOfMethod(*e, rowNamed(*e, "own"));
    const int inherited = MEDrowOfMethod(*e, rowNamed(*e, "baseOnly"));
    MEDshared().methodIds = true;
    EXPECT_EQ(MEDrowTextOf(*e, own, true).rfind("own (", 0), 0u);
    EXPECT_EQ(MEDrowTextOf(*e, inherited, true), "baseOnly");
    EXPECT_EQ(MEDrowTextOf(*e, own, false), "own");
    MEDshared().methodIds = false;
    EXPECT_EQ(MEDrowTextOf(*e, own, true), "own");

    // An own method has no other defining class; an inherited one opens its class's editor.
    const uint32_t beeps = os::displayBeepCount();
    MEDopenDefiningClass(*e);
    EXPECT_GT(os::displayBeepCount(), beeps);
    MEDselectMethod(*e, rowNamed(*e, "baseOnly"), 1, 0);
    MEDopenDefiningClass(*e);
    methodeditor* base = nullptr;
    MEDforEachEditor([&](methodeditor& other) {
        if (MEDsameClass(other.cls, baseRef))
            base = &other;
        return true;
    });
    ASSERT_NE(base, nullptr);
    ASSERT_GE(base->currentMethod, 1);
    EXPECT_EQ(base->methodTable[size_t(base->currentMethod - 1)].name, "baseOnly");
    EXPECT_FALSE(base->lineList.inheritedMode);
}

}  // namespace

namespace {

// The kind of each character of a line after its style runs.
std::string kindsText(const std::vector<uint8_t>& runs, size_t length)
{
    std::string kinds(length, '0');
    for (size_t i = 0; i + 1 < runs.size(); i += 2) {
        size_t run = runs[i + 1] >> 3;
        if (!run)
            run = i + 3 < runs.size() ? size_t(runs[i + 2] - runs[i]) : length - size_t(runs[i] - 1);
        for (size_t p = size_t(runs[i] - 1); p < size_t(runs[i] - 1) + run && p < length; ++p)
            kinds[p] = char('0' + (runs[i + 1] & 7));
    }
    return kinds;
}

TEST_F(MethodEditorTest, QuotedTextAfterTheCommandNameGetsItsOwnCategory)
{
    const std::string text = "Calc 'a' x \"bc\"";
    std::vector<uint8_t> runs = {1, uint8_t(1 | (4 << 3)), 6, uint8_t(3 | (10 << 3))};
    MEDcolourQuotes(text, runs);
    EXPECT_EQ(kindsText(runs, text.size()), "111106663336666");
    // An unclosed quote and a comment line colour nothing.
    std::vector<uint8_t> open = {1, uint8_t(1 | (4 << 3))};
    MEDcolourQuotes("Calc 'a", open);
    EXPECT_EQ(kindsText(open, 7), "1111000");
    std::vector<uint8_t> comment = {1, uint8_t(2 | (6 << 3))};
    MEDcolourQuotes("; 'x' ", comment);
    EXPECT_EQ(comment, (std::vector<uint8_t>{1, uint8_t(2 | (6 << 3))}));
}

TEST_F(MethodEditorTest, TheColumnHandleAndTheLineListsColoursKeepTheirLimits)
{
    methodeditor* e = open(otherRef);
    ASSERT_NE(e, nullptr);
    struct Case {
        int32_t x, column;
    };
    for (const Case& c : {Case{33, 20}, Case{34, 30}, Case{104, 100}, Case{10, 20}}) {
        MEDdropColumnHandle(*e, c.x);
        EXPECT_EQ(e->lineList.parameterColumn, c.column) << c.x;
    }
    int32_t result = -1;
    ASSERT_TRUE(MEDlinesAttribute(*e, 870, 0, 0, result));
    EXPECT_EQ(result, 255);  // category 1's default
    const int32_t background = int32_t(GDIgetRealColor(GDIcolourNumber(5)));
    ASSERT_TRUE(MEDlinesAttribute(*e, 870, 9, background ^ 0x050505, result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(e->lineList.categoryColours[1], 255);
    ASSERT_TRUE(MEDlinesAttribute(*e, 870, 9, background ^ 0x800000, result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(e->lineList.categoryColours[1], background ^ 0x800000);
    ASSERT_TRUE(MEDlinesAttribute(*e, 879, 9, 1, result));
    EXPECT_EQ(e->lineList.categoryStyles[2], 1);
    EXPECT_FALSE(MEDlinesAttribute(*e, 869, 0, 0, result));
}

}  // namespace

namespace {

TEST_F(MethodEditorTest, AFoundPlaceOpensAtItsLineOrItsVariableTab)
{
    int error = 0;
    int16_t own = -1;
    {
        INSTFMT format(&lib, subRef.number, error);
        own = int16_t(format.findMethodByName(0, str255("own", STRtagInternal)));
    }
    ASSERT_GE(own, 0);
    FINDPOS hit;
    hit.setClass(&lib, uint32_t(subRef.number));
    hit.inMethod = 1;
    hit.phaseFlags = FINDphaseVariables;
    hit.methodGroup = 0;
    hit.method = own;
    hit.line = 3;
    ASSERT_EQ(hit.open(), 0);
    methodeditor* e = nullptr;
    MEDforEachEditor([&](methodeditor& found) {
        e = &found;
        return false;
    });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->methodTable[size_t(e->currentMethod - 1)].name, "own");
    EXPECT_EQ(e->currentLine, 3);
    EXPECT_FALSE(e->methodListFocused);

    // A hit among the class variables shows their tab; a code class has no instance tab.
    FINDPOS vars;
    vars.setClass(&lib, uint32_t(otherRef.number));
    vars.inMethod = 1;
    vars.method = 126;
    ASSERT_EQ(MEDopenFound(vars, 0, -1, 0), 0);
    methodeditor* other = nullptr;
    MEDforEachEditor([&](methodeditor& found) {
        if (MEDsameClass(found.cls, otherRef))
            other = &found;
        return true;
    });
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->variableTab, 2);
    EXPECT_TRUE(other->lowerPaneShown);
}

}  // namespace

namespace {

TEST_F(MethodEditorTest, TheWindowIsNeverSmallerThan560By500)
{
    methodeditor* e = open(otherRef);
    ASSERT_NE(e, nullptr);
    os::MinMax limits;
    os::msgSend(e->windowObject->window, os::msg::getMinMaxInfo, 0, reinterpret_cast<intptr_t>(&limits));
    EXPECT_EQ(limits.minTrack.x, 560);
    EXPECT_EQ(limits.minTrack.y, 500);
}

}  // namespace

namespace {

TEST_F(MethodEditorTest, TheCalledMethodOpensFromTheLineThatCallsIt)
{
    methodeditor* e = open(otherRef);
    ASSERT_NE(e, nullptr);
    MEDselectMethod(*e, rowNamed(*e, "caller"), 1, 0);
    e->eventProc(0, FLDmCommand, 2206, 0, 0);
    EXPECT_EQ(e->methodTable[size_t(e->currentMethod - 1)].name, "alone");
    // A line that calls nothing beeps and stays.
    MEDselectMethod(*e, rowNamed(*e, "caller"), 2, 0);
    const uint32_t beeps = os::displayBeepCount();
    MEDgoToCalledMethod(*e);
    EXPECT_GT(os::displayBeepCount(), beeps);
    EXPECT_EQ(e->methodTable[size_t(e->currentMethod - 1)].name, "caller");
}

}  // namespace

namespace {

// The toolbar under the debugger's menus: its method list follows the editor and chooses a
// method while the method list is hidden; its line tools set a breakpoint at the current line
// and show the marks of the line they stand on.
TEST_F(MethodEditorTest, TheToolbarListsTheMethodsAndItsLineToolsSetAndShowBreakpoints)
{
    struct Debugger {
        Debugger() { DBGstartup(); }
        ~Debugger() { DBGclearActive(); }
    } debugger;
    methodeditor* e = open(otherRef);
    ASSERT_NE(e, nullptr);
    MEDselectMethod(*e, rowNamed(*e, "eleven"), 1, 0);
    for (int32_t field : {MEDfieldToolbar, MEDfieldToolbarHidden}) {
        for (int32_t menuPlace : MEDtoolMenuPlaces)
            EXPECT_EQ(MEDtoolControl(*e, field, menuPlace), nullptr) << field;
        for (int32_t tool : {MEDtoolGoPoint, MEDtoolBreakpoint, MEDtoolOneTime, MEDtoolGroups, MEDtoolMethods})
            EXPECT_NE(MEDtoolControl(*e, field, tool), nullptr) << field << " " << tool;
    }
    auto* methods = dynamic_cast<toolcontainer*>(MEDtoolControl(*e, MEDfieldToolbar, MEDtoolMethods));
    ASSERT_NE(methods, nullptr);
    EXPECT_EQ(methods->content, "alone+caller+eleven");
    EXPECT_EQ(methods->value, "eleven");

    // The lists serve only while the method list is hidden; the list's choice becomes current.
    EXPECT_FALSE(methods->enabled);
    e->eventProc(0, FLDmCommand, 2205, 0, 0);
    EXPECT_TRUE(methods->enabled);
    methods->value = "caller";
    e->eventProc(0, FLDmCommand, 2234, 0, 0);
    ASSERT_EQ(e->currentMethod, rowNamed(*e, "caller"));
    EXPECT_EQ(methods->value, "caller");

    // The breakpoint tool's command (a record, as a toolbar sends it) acts on the current line.
    MEDsetCurrentLine(*e, 2, false);
    auto* breakpoint = dynamic_cast<toolcheck*>(MEDtoolControl(*e, MEDfieldToolbar, MEDtoolBreakpoint));
    auto* oneTime = dynamic_cast<toolcheck*>(MEDtoolControl(*e, MEDfieldToolbar, MEDtoolOneTime));
    ASSERT_TRUE(breakpoint && oneTime);
    EXPECT_TRUE(breakpoint->enabled);
    EXPECT_FALSE(breakpoint->checked);
    intptr_t record[3] = {DBGbreakpointHere, 0, 0};
    EXPECT_EQ(e->eventProc(0, FLDmCommand, 0, reinterpret_cast<intptr_t>(record), 0), 1);
    EXPECT_EQ(DBGglobal().breakpoints.size(), 1u);
    EXPECT_TRUE(breakpoint->checked);
    EXPECT_FALSE(oneTime->checked);
    // Another line shows its own marks; the empty line after the last can hold none.
    MEDsetCurrentLine(*e, 1, false);
    EXPECT_FALSE(breakpoint->checked);
    EXPECT_TRUE(breakpoint->enabled);
    MEDsetCurrentLine(*e, 3, false);
    EXPECT_FALSE(breakpoint->enabled);
    MEDsetCurrentLine(*e, 2, false);
    EXPECT_TRUE(breakpoint->checked);
    // Again: the breakpoint goes.
    EXPECT_EQ(e->eventProc(0, FLDmCommand, 0, reinterpret_cast<intptr_t>(record), 0), 1);
    EXPECT_TRUE(DBGglobal().breakpoints.empty());
    EXPECT_FALSE(breakpoint->checked);
}

}  // namespace

namespace {

// A remote form's method restricted to the client: the flag is stored with the method, the row
// takes the restricted colour and the editor shows the state while the method is current;
// cleared, all goes back.
TEST_F(MethodEditorTest, ARestrictedMethodIsStoredColouredAndShownWhileCurrent)
{
    methodeditor* e = open(find("rfOrder"));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(MEDisRemoteFormClass(*e));
    const int clicked = rowNamed(*e, "$clicked"), served = rowNamed(*e, "$served");
    MEDselectMethod(*e, clicked, 1, 0);
    EXPECT_FALSE(MEDgetRestricted(*e, clicked));
    EXPECT_EQ(MEDmethodColour(*e, clicked), MEDplainColour);

    ASSERT_TRUE(MEDsetRestricted(*e, clicked, true));
    EXPECT_FALSE(MEDsetRestricted(*e, clicked, true)) << "set twice changes nothing";
    EXPECT_TRUE(MEDgetRestricted(*e, clicked));
    EXPECT_FALSE(MEDgetRestricted(*e, served));
    EXPECT_TRUE(e->restrictedShown);
    EXPECT_NE(MEDmethodColour(*e, clicked), MEDplainColour);
    const MEDtreeNode* node = MEDnodeOfRow(*e, MEDrowOfMethod(*e, clicked));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->colour, MEDmethodColour(*e, clicked)) << "the row is drawn in the restricted colour";
    {
        int error = 0;
        INSTFMT format(e->cls.library, e->cls.number, error);
        EXPECT_TRUE(format.getMethodFlag(0, 0));
    }
    // Another method is not restricted: the state follows the current method.
    MEDselectMethod(*e, served, 1, 0);
    EXPECT_FALSE(e->restrictedShown);
    MEDselectMethod(*e, clicked, 1, 0);
    EXPECT_TRUE(e->restrictedShown);
    ASSERT_TRUE(MEDsetRestricted(*e, clicked, false));
    EXPECT_FALSE(e->restrictedShown);
    EXPECT_EQ(MEDnodeOfRow(*e, MEDrowOfMethod(*e, clicked))->colour, MEDplainColour);
    // An inherited row carries the inherited colour.
    methodeditor* sub = open(subRef);
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(MEDmethodColour(*sub, rowNamed(*sub, "baseOnly")), MEDplainColour);
    EXPECT_EQ(MEDmethodColour(*sub, rowNamed(*sub, "own")), MEDplainColour);
}

// A remote task's method flag: the submenu ticks the method's flag and names it on its line, a
// chosen line sets it (the row's status icon follows while status icons show), and a method that
// cannot carry one gets a disabled line.
TEST_F(MethodEditorTest, TheMethodFlagSubmenuShowsAndSetsARemoteTaskMethodsFlag)
{
    methodeditor* e = open(find("rtOrders"));
    ASSERT_NE(e, nullptr);
    const int total = rowNamed(*e, "$total"), helper = rowNamed(*e, "helper");
    MEDselectMethod(*e, total, 1, 0);
    bool canCarry = false;
    EXPECT_EQ(MEDmethodFlag(*e, total, &canCarry), 0);
    EXPECT_TRUE(canCarry);
    e->eventProc(0, FLDmCommand, 2243, 0, 0);
    ASSERT_TRUE(e->methodStatusIcons);
    EXPECT_EQ(MEDstatusIcon(*e, total), MEDdefaultStatusIcon);

    MEDsetMethodFlag(*e, MEDcmdFlagNone + 2);
    EXPECT_EQ(MEDmethodFlag(*e, total, nullptr), 2);
    EXPECT_NE(MEDstatusIcon(*e, total), MEDdefaultStatusIcon);
    EXPECT_EQ(MEDnodeOfRow(*e, MEDrowOfMethod(*e, total))->statusIcon, MEDstatusIcon(*e, total));
    {
        qmenuref menu;
        MENUcreateFresh(menu, 0);
        MEDbuildMethodFlagMenu(*e, menu, total);
        EXPECT_TRUE(MENUisCommandEnabled(menu, MEDcmdFlagMenu));
        const std::string line = MENUgetText(menu, MEDcmdFlagMenu);
        EXPECT_NE(line.find(" (Flag 2)"), std::string::npos) << line;
        MENUrelease(menu);
    }
    MEDsetMethodFlag(*e, MEDcmdFlagNone);
    EXPECT_EQ(MEDmethodFlag(*e, total, nullptr), 0);
    e->eventProc(0, FLDmCommand, 2243, 0, 0);
    EXPECT_EQ(MEDstatusIcon(*e, total), 0) << "no status icons shown";

    // A method whose name has no dollar sign is never published.
    EXPECT_EQ(MEDmethodFlag(*e, helper, &canCarry), 0);
    EXPECT_FALSE(canCarry);
    qmenuref menu;
    MENUcreateFresh(menu, 0);
    MEDbuildMethodFlagMenu(*e, menu, helper);
    EXPECT_FALSE(MENUisCommandEnabled(menu, MEDcmdFlagMenu));
    MENUrelease(menu);
}

}  // namespace

namespace {

// The method list's name editor: while it is open the row gives no text; a name another method
// has is refused (the editor stays open), a free one renames the method; its end lets the row
// show again.
TEST_F(MethodEditorTest, ARowRenamedInPlaceTakesAFreeNameAndRefusesATakenOne)
{
    methodeditor* e = open(otherRef);
    ASSERT_NE(e, nullptr);
    const int row = MEDrowOfMethod(*e, rowNamed(*e, "alone"));
    ASSERT_GE(row, 1);
    MEDstartRename(*e, row, 0);
    EXPECT_EQ(e->tree.editedRow, row);
    EXPECT_EQ(MEDrowTextOf(*e, row, false), "");
    fldbasic* list = WNDfieldByNumber(e, MEDfieldMethodList);
    ASSERT_NE(list, nullptr);
    constexpr uint32_t ownerMessage = 1025;
    constexpr uintptr_t store = 95, ended = 94;
    FLDinplaceCommit commit;
    commit.ownValue = row;
    commit.text = "caller";
    EXPECT_EQ(list->eventProc(0, ownerMessage, store, reinterpret_cast<intptr_t>(&commit), 0), 0);
    EXPECT_EQ(rowNamed(*e, "alone"), 1);
    commit.text = "single";
    EXPECT_EQ(list->eventProc(0, ownerMessage, store, reinterpret_cast<intptr_t>(&commit), 0), 1);
    EXPECT_EQ(rowNamed(*e, "alone"), 0);
    EXPECT_EQ(rowNamed(*e, "single"), 1);
    list->eventProc(0, ownerMessage, ended, 0, 0);
    EXPECT_EQ(e->tree.editedRow, 0);
    EXPECT_EQ(MEDrowTextOf(*e, row, false), "single");
    // Inherited rows are not renamed here.
    methodeditor* sub = open(subRef);
    ASSERT_NE(sub, nullptr);
    MEDstartRename(*sub, MEDrowOfMethod(*sub, rowNamed(*sub, "baseOnly")), 0);
    EXPECT_EQ(sub->tree.editedRow, 0);
}

}  // namespace

namespace {

// The subclass's class variables hold cOwn alone, and TallyRun's two calls of $add on a SubTally
// count 2 in the superclass's cCount.
void expectCountingInTheSuperclass(tqappfile& lib, qcontext* main, const CLASSREF& tally, const CLASSREF& subTally,
                                   int32_t runner)
{
    {
        int error = 0;
        INSTFMT format(subTally.library, subTally.number, error);
        recdef* vars = format.getGroupVars(REFkindClassVar, false);
        ASSERT_NE(vars, nullptr);
        int found = 0;
        EXPECT_FALSE(RECDEFfindColumn(*vars, str255("cCount", STRtagInternal), found, true) && found >= 1);
        EXPECT_TRUE(RECDEFfindColumn(*vars, str255("cOwn", STRtagInternal), found, true) && found >= 1);
    }
    methodcall* call = methodcall::initForClass(&lib, runner, 0, 0);
    main->insertAfter(call, nullptr);
    fldval result;
    str255 text;
    int error = 0;
    main->dispatchEvents(call, &result, error, text);
    ASSERT_EQ(error, 0) << textOf(text);
    RECREF ctx;
    ctx.initLibClass(&lib, tally.number);
    FVALREF count;
    ASSERT_TRUE(DMresolveName(ctx, str255("cCount", STRtagInternal), count, false));
    fldval value;
    DMgetFieldVal(count, 0, 0, value);
    EXPECT_EQ(value.getNum(), 2);
}

// Overriding $add in the subclass copies its lines as they read in the superclass, and the copy
// counts in the superclass's class variable: the subclass gets no variable of its own for it.
TEST_F(MethodEditorTest, AnOverriddenMethodKeepsUsingTheSuperclassesVariables)
{
    const CLASSREF tally = find("Tally"), subTally = find("SubTally");
    const std::vector<std::string> inherited = storedLines(tally, "$add");
    ASSERT_EQ(inherited.at(0), "Calculate cCount as cCount+1");
    methodeditor* e = open(subTally);
    ASSERT_NE(e, nullptr);
    // Shown inherited, the line names the superclass's variable (not the subclass's first one).
    MEDselectMethod(*e, rowNamed(*e, "$add"), 1, 0);
    EXPECT_EQ(lineText(*e, 1), inherited[0]);
    EXPECT_EQ(e->lineList.rows.at(0), inherited[0]);
    ASSERT_TRUE(MEDoverrideMethod(*e, rowNamed(*e, "$add")));
    EXPECT_FALSE(e->methodTable[size_t(rowNamed(*e, "$add") - 1)].inherited);
    EXPECT_EQ(lineText(*e, 1), inherited[0]);
    EXPECT_EQ(storedLines(subTally, "$add"), inherited);
    expectCountingInTheSuperclass(lib, main, tally, subTally, find("TallyRun").number);
}

// The superclass's $add copied and pasted into the subclass: the variable the paste brought is
// the superclass's, so the pasted method counts there too.
TEST_F(MethodEditorTest, AMethodPastedIntoASubclassUsesTheSuperclassesVariableOfThatName)
{
    const CLASSREF tally = find("Tally"), subTally = find("SubTally");
    methodeditor* from = open(tally);
    ASSERT_NE(from, nullptr);
    MEDselectMethod(*from, rowNamed(*from, "$add"), 1, 0);
    ASSERT_EQ(MEDcopySelected(*from, true), 0);
    methodeditor* e = open(subTally);
    ASSERT_NE(e, nullptr);
    for (MEDtreeNode& n : e->tree.nodes)
        n.selected = false;
    ASSERT_EQ(MEDpasteClipboard(*e, true, true), 0);
    const int own = rowNamed(*e, "$add");
    ASSERT_GT(own, 0);
    EXPECT_FALSE(e->methodTable[size_t(own - 1)].inherited);
    EXPECT_EQ(storedLines(subTally, "$add"), storedLines(tally, "$add"));
    expectCountingInTheSuperclass(lib, main, tally, subTally, find("TallyRun").number);
}

// A notation call's line opens the method it calls: one inherited from the superclass opens
// there, the class's own in this editor.
TEST_F(MethodEditorTest, ANotationCallsLineOpensTheMethodItCallsInTheClassThatHasIt)
{
    const CLASSREF tally = find("Tally"), subTally = find("SubTally");
    methodeditor* e = open(subTally);
    ASSERT_NE(e, nullptr);
    MEDselectMethod(*e, rowNamed(*e, "$again"), 1, 0);
    seqnrec line;
    ASSERT_TRUE(e->lines.getLine(1, line));
    CLASSREF target;
    int16_t method = -1;
    ASSERT_TRUE(MEDdecodeMethodTarget(*e, line, target, method));
    EXPECT_TRUE(MEDsameClass(target, tally));
    ASSERT_TRUE(e->lines.getLine(2, line));
    ASSERT_TRUE(MEDdecodeMethodTarget(*e, line, target, method));
    EXPECT_TRUE(MEDsameClass(target, subTally));
    MEDsetCurrentLine(*e, 2, false);
    MEDgoToCalledMethod(*e);
    EXPECT_EQ(e->currentMethod, rowNamed(*e, "$own"));
}

}  // namespace
