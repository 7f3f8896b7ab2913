// The method editor's variable panes over a small library: the definitions pane's rows (own and
// inherited variables, parameters in their order, the empty last row), its cell texts and column
// widths, the editor each cell gets, and the changes made in it (a new name with an underscore,
// the default names, a refused duplicate, a deleted variable that no method uses and one that a
// method uses, parameters moved, an inherited variable overridden); and the values pane's rows
// with the change byte of each refresh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/config.h"
#include "core/file.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/methodcache.h"
#include "fields/tests/fixture.h"
#include "ide/fileclasses/fcetypes.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "ide/methodeditor/varpanes.h"
#include "ide/debugger/wordclick.h"
#include "libbuild/libsource.h"
#include "platform/gdifonts.h"
#include "platform/wndpaint.h"
#include "fields/tree.h"
#include "external/objchooser.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/input.h"
#include "platform/xwnd.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"

namespace {

const char* baseClass = R"(class Base
kind object
classvar cShared integer
classvar cBaseOnly character 10
method $construct
  ;; base
)";

const char* subClass = R"(class Sub
kind object
superclass Base
classvar cOwn number
classvar cShared integer
instancevar iCount integer
instancevar iName character 30
method work
parameter pFirst integer
parameter pSecond character 10
parameter pThird number
local lTemp integer
  Calculate lTemp as pFirst
  Calculate cOwn as lTemp
method other
  ;; nothing
)";

class VarPanes : public idetest::IdeFixture {
protected:
    VarPanes()
        : IdeFixture("ide-varpanes",
                     {.mainContext = true, .display = true, .config = true, .messages = true, .editors = true})
    {
    }

    void SetUp() override
    {
        // A configuration loaded before is put back after the test's own.
        configWasLoaded = CFGisLoaded();
        if (configWasLoaded)
            CFGclose();
        IdeFixture::SetUp();
    }

    void setUpTest() override
    {
        ASSERT_NO_FATAL_FAILURE(
            openLibraryFile(lib, dir.string() + "/vars.lbs", {{"Base.cls", baseClass}, {"Sub.cls", subClass}}));
        sub.library = &lib;
        int kind = 0;
        ASSERT_TRUE(lib.findClassByName(str255("Sub", STRtagInternal), sub.number, kind, true, true));
        methodpos p;
        p.library = &lib;
        p.classNumber = sub.number;
        editor = MEDopenMethod(p, nullptr, nullptr);
        ASSERT_NE(editor, nullptr);
    }

    void TearDown() override
    {
        panes.clear();
        IdeFixture::TearDown();
        if (configWasLoaded)
            CFGload();
    }

    template <class T>
    T* make(int32_t number)
    {
        FLDCREATE rec;
        rec.initFromParent(editor, nullptr);
        rec.number = number;
        rec.rect = qrect{0, 0, 499, 199};
        auto* pane = new T(&rec, editor);
        pane->setDefaults();
        pane->createWindow(rec);
        panes.push_back(pane);
        return pane;
    }

    // The editor on a method of the class (its locals and parameters become editable).
    void selectMethod(const char* name)
    {
        for (size_t i = 0; i < editor->methodTable.size(); ++i)
            if (editor->methodTable[i].name == name && !editor->methodTable[i].inherited) {
                MEDselectMethod(*editor, int(i) + 1, 0, 0);
                return;
            }
        FAIL() << name;
    }

    static std::vector<std::string> rowNames(const vargrid& pane)
    {
        std::vector<std::string> out;
        for (const VARrow& r : pane.rows)
            out.push_back(r.name + (r.inherited ? "*" : ""));
        return out;
    }

    std::vector<std::string> storedNames(int32_t group)
    {
        int error = 0;
        INSTFMT format(sub.library, sub.number, error);
        std::vector<std::string> out;
        recdef* def = format.getGroupVars(group, false);
        for (int c = 1; def && c <= RECDEFcolumnCount(def); ++c) {
            str255 n;
            RECDEFgetColumnName(*def, c, n);
            if (!n.isEmpty())
                out.push_back(MEDplain(n));
        }
        return out;
    }

    tqappfile lib;
    CLASSREF sub;
    methodeditor* editor = nullptr;
    std::vector<fldbasic*> panes;
    bool configWasLoaded = false;
};

TEST_F(VarPanes, TheClassVariablesListOwnRowsThenInheritedOnesNotOverridden)
{
    auto* pane = make<vardefgrid>(VARdefinitionsPaneId);
    VARshowGroup(*pane, REFkindClassVar, false);
    EXPECT_EQ(rowNames(*pane), (std::vector<std::string>{"cOwn", "cShared", "cBaseOnly*"}));
    // The heading row, a row per variable and the empty row for a new one.
    EXPECT_EQ(pane->rowCount, 5);
    EXPECT_EQ(pane->cellText(0, VARcolNumber, nullptr), "1");
    EXPECT_EQ(pane->cellText(0, VARcolName, nullptr), "cOwn");
    EXPECT_FALSE(pane->cellText(0, VARcolType, nullptr).empty());
    EXPECT_EQ(pane->cellText(3, VARcolName, nullptr), "");
    EXPECT_TRUE(VARisInheritedRow(*pane, 2));
    EXPECT_EQ(VARfindRowByName(*pane, "cBaseOnly", false), 0);
    EXPECT_EQ(VARfindRowByName(*pane, "cBaseOnly", true), 3);
    // The type of the inherited row is read from the class that defines it.
    fftdesc type;
    std::string subtype;
    ASSERT_TRUE(VARrowTypeInfo(*pane, 2, type, subtype));
    EXPECT_EQ(type.length, 10);
}

TEST_F(VarPanes, LocalsAndParametersNeedAMethodAndParametersKeepTheirOrder)
{
    auto* pane = make<vardefgrid>(VARdefinitionsPaneId);
    selectMethod("other");
    VARshowGroup(*pane, REFkindLocal, true);
    EXPECT_TRUE(pane->rows.empty());
    EXPECT_EQ(pane->rowCount, 2);  // the headings and the empty row
    selectMethod("work");
    VARshowGroup(*pane, REFkindLocal, true);
    EXPECT_EQ(rowNames(*pane), (std::vector<std::string>{"pFirst", "pSecond", "pThird"}));
    VARshowGroup(*pane, REFkindLocal, false);
    EXPECT_EQ(rowNames(*pane), (std::vector<std::string>{"lTemp"}));
}

TEST_F(VarPanes, HeadingsLoseTheirWidthDigitsAndStoredEdgesWin)
{
    CFGsetShortList(VARsettingsGroup, VARsetDefinitionEdges, std::vector<int32_t>{0, 30, 130, 230, 280, 330, 400}.data(),
                    7);
    auto* pane = make<vardefgrid>(VARdefinitionsPaneId);
    EXPECT_EQ(pane->headingText(VARcolName), "Name");
    EXPECT_EQ(pane->headingWidth(VARcolName), 100);
    const std::vector<int32_t> widths{30, 100, 100, 50, 50, 70};
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(pane->columnWidth(c - 1), widths[size_t(c - 1)]) << c;
    CFGsetBytes(VARsettingsGroup, VARsetDefinitionEdges, std::string());
    auto* plain = make<vardefgrid>(VARdefinitionsPaneId + 100);
    EXPECT_EQ(plain->columnWidth(VARcolName - 1), 100);
    EXPECT_EQ(plain->columnWidth(VARcolDescription - 1), 150);
}

TEST_F(VarPanes, EachCellGetsTheEditorItsValueNeeds)
{
    auto* pane = make<vardefgrid>(VARdefinitionsPaneId);
    VARshowGroup(*pane, REFkindInstanceVar, false);
    ASSERT_EQ(rowNames(*pane), (std::vector<std::string>{"iCount", "iName"}));
    struct Case {
        int32_t row, column;
        bool dropList, disabled, digits;
    };
    const Case cases[] = {
        {2, VARcolName, false, false, false},     {2, VARcolType, true, false, false},
        {3, VARcolSubtype, false, false, true},   // a character length: digits only
        {2, VARcolSubtype, true, false, false},   // an integer's subtypes: a list
        {2, VARcolInitial, false, false, false},  {2, VARcolDescription, false, false, false},
    };
    for (const Case& c : cases) {
        pane->currentRow = c.row;
        pane->currentColumn = c.column;
        pane->chooseEditor();
        const bool isDrop = pane->activeEditor == pane->dropList;
        EXPECT_EQ(isDrop, c.dropList) << c.row << "/" << c.column;
        EXPECT_EQ(FLDisDisabled(pane->activeEditor), c.disabled) << c.row << "/" << c.column;
        if (!isDrop)
            EXPECT_EQ(static_cast<varcelledit*>(pane->editor)->digitsOnly, c.digits) << c.row << "/" << c.column;
    }
    // An inherited row is shown, never edited.
    VARshowGroup(*pane, REFkindClassVar, false);
    pane->currentRow = 4;
    pane->currentColumn = VARcolName;
    pane->chooseEditor();
    EXPECT_EQ(pane->activeEditor, pane->editor);
    EXPECT_TRUE(FLDisDisabled(pane->editor));
}

TEST_F(VarPanes, NamesTypedIntoTheEmptyRowBecomeVariables)
{
    auto* pane = make<vardefgrid>(VARdefinitionsPaneId);
    VARshowGroup(*pane, REFkindInstanceVar, false);
    pane->currentRow = pane->rowCount;  // the empty row
    pane->currentColumn = VARcolName;
    pane->chooseEditor();
    pane->editor->putText("  order total ");
    EXPECT_TRUE(pane->commitCell());
    EXPECT_EQ(rowNames(*pane), (std::vector<std::string>{"iCount", "iName", "order_total"}));
    EXPECT_EQ(storedNames(REFkindInstanceVar), (std::vector<std::string>{"iCount", "iName", "order_total"}));

    // The name of another variable is refused with a message; another case of its own name is not.
    pane->currentRow = 2;
    pane->currentColumn = VARcolName;
    pane->chooseEditor();
    pane->editor->putText("iname");
    EXPECT_FALSE(pane->commitCell());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], MEDtext(VARtxtNameInUse));
    pane->currentRow = 3;
    pane->editor->putText("INAME");
    EXPECT_TRUE(pane->commitCell());
    EXPECT_EQ(storedNames(REFkindInstanceVar), (std::vector<std::string>{"iCount", "INAME", "order_total"}));

    // Without a name: the default name, made free with a number.
    EXPECT_EQ(VARaddVariable(*pane, nullptr, 0), 0);
    EXPECT_EQ(VARaddVariable(*pane, nullptr, 0), 0);
    const std::vector<std::string> names = rowNames(*pane);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[3], "New_variable");
    EXPECT_EQ(names[4], "New_variable1");
}

TEST_F(VarPanes, ANewVariableIsCharacterAndItsLengthIsTypedIntoTheSubtype)
{
    auto* pane = make<vardefgrid>(VARdefinitionsPaneId + 200);
    VARshowGroup(*pane, REFkindInstanceVar, false);
    ASSERT_EQ(VARaddVariable(*pane, nullptr, 0), 0);
    const int32_t row = int32_t(pane->rows.size());
    fftdesc type;
    std::string subtype;
    ASSERT_TRUE(VARrowTypeInfo(*pane, row - 1, type, subtype));
    EXPECT_EQ(type.type, fftChar);
    EXPECT_EQ(type.length, 100);
    // The length typed into the subtype cell becomes the variable's, kept in the class.
    pane->currentRow = row + 1;
    pane->currentColumn = VARcolSubtype;
    pane->chooseEditor();
    ASSERT_EQ(pane->activeEditor, pane->editor);
    pane->editor->putText("40");
    EXPECT_TRUE(pane->commitCell());
    ASSERT_TRUE(VARrowTypeInfo(*pane, row - 1, type, subtype));
    EXPECT_EQ(type.length, 40);
    int error = 0;
    INSTFMT format(sub.library, sub.number, error);
    recdef* stored = format.getGroupVars(REFkindInstanceVar, false);
    ASSERT_NE(stored, nullptr);
    fftdesc storedType;
    RECDEFgetColumnType(stored, pane->rows.back().column, storedType);
    EXPECT_EQ(storedType.length, 40);
}

TEST_F(VarPanes, AVariableAMethodUsesIsNotDeletedOneNoMethodUsesIs)
{
    auto* pane = make<vardefgrid>(VARdefinitionsPaneId);
    VARshowGroup(*pane, REFkindClassVar, false);
    VARdeleteVariable(*pane, VARfindRowByName(*pane, "cOwn", false), true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], MEDfill(MEDtext(VARtxtUsedByMethod), "cOwn"));
    EXPECT_EQ(VARorphanNames(*pane), (std::vector<std::string>{"cShared"}));
    VARdeleteVariable(*pane, VARfindRowByName(*pane, "cShared", false), true);
    ASSERT_EQ(boxes.size(), 2u);  // asked, answered yes
    EXPECT_EQ(boxes[1], MEDfill(MEDtext(VARtxtDeleteQuestion), "cShared"));
    EXPECT_EQ(storedNames(REFkindClassVar), (std::vector<std::string>{"cOwn"}));
    // The base's variable of the same name shows again, inherited.
    EXPECT_EQ(rowNames(*pane), (std::vector<std::string>{"cOwn", "cShared*", "cBaseOnly*"}));
    // And can be overridden again with the same type.
    EXPECT_EQ(VARaddVariable(*pane, nullptr, 2), 0);
    EXPECT_EQ(storedNames(REFkindClassVar), (std::vector<std::string>{"cOwn", "cShared"}));
}

TEST_F(VarPanes, AParameterMovedFromFirstToThirdShiftsTheOthersUp)
{
    selectMethod("work");
    auto* pane = make<vardefgrid>(VARdefinitionsPaneId);
    VARshowGroup(*pane, REFkindLocal, true);
    VARmoveParameter(*pane, 1, 3);
    EXPECT_EQ(rowNames(*pane), (std::vector<std::string>{"pSecond", "pThird", "pFirst"}));
    // A parameter becomes a local variable through its group.
    EXPECT_TRUE(VARmoveToGroup(*pane, 4, 1));
    EXPECT_EQ(pane->parameters, false);
    EXPECT_EQ(rowNames(*pane), (std::vector<std::string>{"pSecond", "lTemp"}));
}

TEST_F(VarPanes, TheValuesPaneMarksAChangeOnceAndListsANameOnce)
{
    auto* values = make<varvaluegrid>(VARvaluesPaneId);
    ASSERT_GT(VALsetRow(*values, "cOwn", true, false), 0);
    EXPECT_EQ(VALsetRow(*values, "COWN", true, false), 0);  // listed already, in another case
    EXPECT_EQ(values->values.size(), 1u);
    ASSERT_GT(VALsetRow(*values, "nosuchname", true, false), 0);
    EXPECT_EQ(values->cellText(1, 2, nullptr), MEDtext(VARtxtUnknownVariable));
    // A list cannot be shown as a line: the pane says so, not the values layer's NULL text.
    ASSERT_GT(VALsetRow(*values, "#L1", true, false), 0);
    EXPECT_EQ(values->cellText(2, 2, nullptr), "cannot be shown");
    EXPECT_NE(MEDtext(VARtxtCannotShow), MEDtext(25015));
    VALsetRow(*values, "#L1", false, false);

    FVALREF ref;
    ASSERT_TRUE(DMresolveName(editor->context, str255("cOwn", STRtagInternal), ref, false));
    fldval v;
    v.setNum(12.5, 2);
    DMputFieldVal(ref, v);
    VALrefreshValues(*values);
    EXPECT_EQ(values->values[0].change, 1);  // changed at this refresh: drawn red
    VALrefreshValues(*values);
    EXPECT_EQ(values->values[0].change, 2);  // changed the refresh before: no longer red
    VALrefreshValues(*values);
    EXPECT_EQ(values->values[0].change, 0);

    VALrenameRows(*values, "cRenamed", "COWN");
    EXPECT_EQ(values->values[0].name, "cRenamed");
    EXPECT_EQ(VALsetRow(*values, "nosuchname", false, false), 2);
    VALclear(*values);
    EXPECT_TRUE(values->values.empty());
    EXPECT_EQ(values->rowCount, 1);
}

TEST_F(VarPanes, TheEditorMakesItsPanesAndATabChoosesTheGroup)
{
    vardefgrid* pane = VARdefinitionsPane(*editor);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(VARvaluesPane(*editor), nullptr);
    // The editor went to its first method: the five tabs came, and with them the task variables
    // (the class has no task class, so only the headings show).
    EXPECT_EQ(pane->group, REFkindTaskVar);
    EXPECT_EQ(pane->rowCount, 1);
    auto* tabs = dynamic_cast<vartabstrip*>(WNDfieldByNumber(editor, VARtabStripId));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 5);
    ASSERT_TRUE(tabs->selectTab(3));
    EXPECT_EQ(rowNames(*pane), (std::vector<std::string>{"iCount", "iName"}));
    ASSERT_TRUE(tabs->selectTab(2));
    EXPECT_EQ(pane->group, REFkindClassVar);
    ASSERT_TRUE(tabs->selectTab(5));
    EXPECT_EQ(pane->group, REFkindLocal);
    EXPECT_TRUE(pane->parameters);
    EXPECT_EQ(rowNames(*pane), (std::vector<std::string>{"pFirst", "pSecond", "pThird"}));
    // Another method of the same tabs: the shown group is read again, now that method's.
    selectMethod("other");
    EXPECT_EQ(pane->group, REFkindLocal);
    EXPECT_TRUE(pane->rows.empty());
}

TEST_F(VarPanes, ALineNamesTheVariablesItUsesOnceEach)
{
    EXPECT_EQ(OPTwordReferences("Calculate cOwn as iCount+cShared*COWN", editor->context),
              (std::vector<std::string>{"cOwn", "iCount", "cShared"}));
    EXPECT_TRUE(OPTwordReferences("x", editor->context).empty());
    EXPECT_TRUE(OPTwordReferences("Calculate nosuch as 1", editor->context).empty());
}

TEST_F(VarPanes, ThePanesMenusAddAVariableAndSwitchTheValuesMode)
{
    vardefgrid* pane = VARdefinitionsPane(*editor);
    ASSERT_NE(pane, nullptr);
    VARshowGroup(*pane, REFkindClassVar, false);
    const size_t before = pane->rows.size();
    // The first line of the definitions pane's menu adds a variable.
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    EXPECT_EQ(VARopenPaneMenu(*pane, qpoint{5, 5}), VARcmdAdd);
    EXPECT_EQ(pane->rows.size(), before + 1);

    varvaluegrid* values = VARvaluesPane(*editor);
    ASSERT_NE(values, nullptr);
    const bool automatic = values->automatic;
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    EXPECT_EQ(VARopenPaneMenu(*values, qpoint{5, 5}), VARcmdAutomaticValues);
    EXPECT_NE(values->automatic, automatic);
    int32_t stored = -1;
    CFGget(VARsettingsGroup, VARsetAutomaticValues, stored, -1);
    EXPECT_EQ(stored, values->automatic ? 1 : 0);
}

TEST_F(VarPanes, TheUnusedVariablesWindowDeletesWhatIsSelected)
{
    vardefgrid* pane = VARdefinitionsPane(*editor);
    ASSERT_NE(pane, nullptr);
    VARshowGroup(*pane, REFkindInstanceVar, false);
    // Neither instance variable is used by a method; cOwn (a class variable) is.
    orphanvarwindow* w = VARopenOrphanWindow(*pane, true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->names, (std::vector<std::string>{"iCount", "iName"}));
    // OK with nothing selected just closes; with a selection it asks (once the option is set, no
    // more): without an answer nothing goes.
    w->selected[0] = true;
    EXPECT_FALSE(OVWdeleteSelected(*w));
    EXPECT_EQ(storedNames(REFkindInstanceVar).size(), 2u);
    CFGsetValue(VARsettingsGroup, 1100, 1);
    w->selected[0] = false;
    EXPECT_TRUE(OVWdeleteSelected(*w));
    EXPECT_EQ(storedNames(REFkindInstanceVar).size(), 2u);
    w->selected[1] = true;
    EXPECT_TRUE(OVWdeleteSelected(*w));
    EXPECT_EQ(storedNames(REFkindInstanceVar), (std::vector<std::string>{"iCount"}));
    // The pane reloaded and the open window followed it.
    EXPECT_EQ(w->names, (std::vector<std::string>{"iCount"}));
    OVWselectAll(*w, true);
    EXPECT_EQ(w->selected, (std::vector<bool>{true}));
}

TEST_F(VarPanes, ADraggedNameIsWatchedOnTheValuesPaneOrMovesAParameter)
{
    vardefgrid* pane = VARdefinitionsPane(*editor);
    varvaluegrid* values = VARvaluesPane(*editor);
    ASSERT_TRUE(pane && values);
    VARshowGroup(*pane, REFkindClassVar, false);
    EXPECT_EQ(VARdragText(*pane, 0, false, false), "cOwn");
    EXPECT_EQ(VARdragText(*pane, 0, true, false), "'cOwn'");
    EXPECT_EQ(VARdragText(*pane, 0, false, true), std::string("cOwn") + FCElibrarySeparator());
    EXPECT_EQ(VARdragText(*pane, 9, true, true), "");

    pane->dragRow = 0;
    EXPECT_TRUE(VARmayDrop(*values, pane, 2));
    // Within the class variables nothing drops: only parameters move in their pane.
    EXPECT_FALSE(VARmayDrop(*pane, pane, 3));
    VARdrop(*values, *pane, 2);
    ASSERT_EQ(values->values.size(), 1u);
    EXPECT_EQ(values->values[0].name, "cOwn");
    VARdrop(*values, *pane, 2);
    EXPECT_EQ(values->values.size(), 1u);

    VARshowGroup(*pane, REFkindLocal, true);
    pane->dragRow = 2;  // pThird
    EXPECT_TRUE(VARmayDrop(*pane, pane, 2));
    VARdrop(*pane, *pane, 2);
    EXPECT_EQ(rowNames(*pane), (std::vector<std::string>{"pThird", "pFirst", "pSecond"}));
}

TEST_F(VarPanes, AVariableDroppedOnATabMovesToThatGroup)
{
    vardefgrid* pane = VARdefinitionsPane(*editor);
    auto* tabs = dynamic_cast<vartabstrip*>(WNDfieldByNumber(editor, VARtabStripId));
    ASSERT_TRUE(pane && tabs);
    ASSERT_TRUE(tabs->selectTab(5));
    pane->dragRow = 1;  // pSecond
    // Onto the local variables: it stops being a parameter, and the locals tab shows.
    EXPECT_TRUE(VARdropOnTab(*tabs, *pane, 4));
    EXPECT_EQ(tabs->current, 4);
    EXPECT_EQ(rowNames(*pane), (std::vector<std::string>{"pSecond", "lTemp"}));
    // An instance of the class exists nowhere, so a local may become a class variable.
    pane->dragRow = 1;  // lTemp
    EXPECT_TRUE(VARdropOnTab(*tabs, *pane, 2));
    EXPECT_EQ(tabs->current, 2);
    EXPECT_EQ(VARfindRowByName(*pane, "lTemp", false) > 0, true);
    // An inherited row refuses to move and the tab of before shows again.
    pane->dragRow = int32_t(pane->rows.size()) - 1;
    ASSERT_TRUE(pane->rows.back().inherited);
    EXPECT_FALSE(VARdropOnTab(*tabs, *pane, 3));
    EXPECT_EQ(tabs->current, 2);
    EXPECT_EQ(boxes.back(), MEDtext(VARtxtCannotMoveInherited));
}

TEST_F(VarPanes, TheSubtypeOfAnObjectVariableIsChosenInTheObjectClassChooser)
{
    // The fixture's library was opened without an internal name; the chooser names classes by it.
    lib.internalName.set("vars", STRtagInternal);
    auto* pane = make<vardefgrid>(VARdefinitionsPaneId + 300);
    VARshowGroup(*pane, REFkindInstanceVar, false);
    ASSERT_EQ(VARaddVariable(*pane, nullptr, 0), 0);
    const int32_t index = int32_t(pane->rows.size()) - 1;
    {
        recdef* def = VARgroupRecordDef(*pane);
        ASSERT_NE(def, nullptr);
        fftdesc type;
        RECDEFgetColumnType(def, pane->rows.back().column, type);
        type.type = fftObject;
        RECDEFsetColumnType(*def, pane->rows.back().column, type);
        ASSERT_EQ(VARstoreGroupDef(*pane, *def), 0);
        RECDEFdelete(def);
    }
    pane->currentRow = index + 2;
    pane->currentColumn = VARcolSubtype;
    pane->chooseEditor();
    ASSERT_EQ(pane->activeEditor, pane->dropList);
    auto* list = static_cast<varcelllist*>(pane->dropList);
    ASSERT_TRUE(list->classChoice);
    list->dropDown(true);
    extobjchooser* chooser = EXTCOMPsharedChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(list->choicePending);
    EXPECT_FALSE(list->dropped);
    str255 base("vars.Base", STRtagInternal);
    ASSERT_TRUE(EXTCOMPselectObjectName(*chooser->tree, base, nullptr));
    EXPECT_TRUE(EXTCOMPanswerChooser(*chooser));
    EXPECT_FALSE(list->choicePending);
    recdef* stored = VARgroupRecordDef(*pane);
    ASSERT_NE(stored, nullptr);
    str255 cls;
    RECDEFgetColumnClass(*stored, pane->rows.back().column, cls, true);
    RECDEFdelete(stored);
    EXPECT_EQ(MEDplain(cls), "Base");
}

TEST_F(VarPanes, TheWordUnderThePointerIsFoundAndResolvedInTheEditorsContext)
{
    struct Case {
        const char* line;
        int32_t index;
        const char* word;
    } words[] = {
        {"Calculate cOwn as 5", 12, "cOwn"},
        {"Calculate cOwn as 5", 10, ""},          // a blank between words
        {"Do lib.Class.$m", 5, "lib.Class.$m"},   // the separator belongs to the word
        {"x", 2, ""},
    };
    for (const Case& c : words)
        EXPECT_EQ(OPTwordAt(c.line, c.index), c.word) << c.line << "@" << c.index;

    FVALREF ref;
    EXPECT_EQ(OPTresolveWord("Calculate cOwn as 5", 12, editor->context, ref), "cOwn");
    EXPECT_NE(ref.getKind(), 0);
    EXPECT_EQ(OPTtipText("cOwn", ref), "cOwn = 0");
    // An unknown qualifier is tried again with the separator as a blank.
    EXPECT_EQ(OPTresolveWord("nolib.cOwn", 8, editor->context, ref), "cOwn");
    EXPECT_EQ(OPTresolveWord("Calculate nothingHere as 5", 12, editor->context, ref), "");
    // Without a debugger holding a method there is no word menu.
    vardefgrid* pane = VARdefinitionsPane(*editor);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(OPTclickWord(pane, editor->windowObject, 5, 5, nullptr));
}

TEST_F(VarPanes, TheCaptureJoinsARunThatContinuesTheTextAndFindsTheCharacterUnderThePoint)
{
    vardefgrid* pane = VARdefinitionsPane(*editor);
    ASSERT_NE(pane, nullptr);
    os::Dc* dc = WNDstartDraw(FLDgetHwnd(pane));
    ASSERT_NE(dc, nullptr);
    const int32_t first = GDItextWidthDC(dc, "cO", 2);
    const int32_t height = GDIfontHeightDC(dc, 0);
    OPTcapture& c = OPTcaptureState();
    // The point over the "w" of a name drawn in two runs, "cO" and "wn".
    c = OPTcapture{};
    c.active = true;
    c.x = 10 + first + 1;
    c.y = 20 + height / 2;
    OPTcaptureHook(dc, 10, 20, "cO", 2);
    OPTcaptureHook(dc, 10 + first, 20, "wn as", 5);
    OPTcaptureHook(dc, 10, 20 + 3 * height, "other line", 10);  // another line: not taken
    EXPECT_EQ(c.text, "cOwn as");
    EXPECT_EQ(c.index, 3);
    EXPECT_EQ(OPTwordAt(c.text, c.index), "cOwn");
    OPTcancelCapture();
    OPTcaptureHook(dc, 10, 20, "xyz", 3);  // no capture: nothing taken
    EXPECT_EQ(c.text, "cOwn as");
    WNDendDraw(FLDgetHwnd(pane), dc);
}

TEST_F(VarPanes, TheReferenceMenuViewsTheValueAndAnUnknownNameOffersNothing)
{
    FVALREF ref;
    ASSERT_EQ(OPTresolveWord("cOwn", 1, editor->context, ref), "cOwn");
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    // The second line shows the value; without a debugger its trace does nothing.
    EXPECT_EQ(OPTreferenceMenu(editor->windowObject, ref, "cOwn", 5, 5), OPTcmdTraceValue);
    EXPECT_FALSE(OPTrunReferenceCommand(OPTcmdTraceValue, ref, "cOwn"));
    FVALREF none;
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    EXPECT_EQ(OPTreferenceMenu(editor->windowObject, none, "nothing", 5, 5), OPTcmdViewValue);
    EXPECT_FALSE(OPTrunReferenceCommand(OPTcmdViewValue, none, "nothing"));
}

// The editor made read-only (as the debugger's margin does): the open cell of the definitions
// pane takes no more typing at once, and takes it again when the editor may change the class.
TEST_F(VarPanes, ReadOnlyTakesTheOpenCellsEditingAwayAndBack)
{
    vardefgrid* pane = VARdefinitionsPane(*editor);
    ASSERT_NE(pane, nullptr);
    auto* tabs = dynamic_cast<vartabstrip*>(WNDfieldByNumber(editor, VARtabStripId));
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->selectTab(3));
    ASSERT_EQ(rowNames(*pane), (std::vector<std::string>{"iCount", "iName"}));
    pane->currentRow = 2;
    pane->currentColumn = VARcolInitial;
    pane->chooseEditor();
    ASSERT_FALSE(FLDisDisabled(pane->activeEditor));
    MEDsetReadOnly(*editor, true);
    EXPECT_TRUE(FLDisDisabled(pane->activeEditor)) << "a read-only editor still takes typing";
    MEDsetReadOnly(*editor, false);
    EXPECT_FALSE(FLDisDisabled(pane->activeEditor));
}

}  // namespace
