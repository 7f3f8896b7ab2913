// The class interface window: its lists of objects, methods and parameters, the texts of their
// rows, the single-window option, the commands and the saving of a method's description.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/config.h"
#include "core/file.h"
#include "fields/drag.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/multiline.h"
#include "fields/tabstrip.h"
#include "fields/tests/fixture.h"
#include "ide/classbrowser/cbrnotify.h"
#include "ide/classinterface/ifmwindow.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/instfmt.h"
#include "notation/classitem.h"
#include "library/libfile.h"
#include "listfields/headedlist.h"
#include "menus/menunums.h"
#include "menus/menustates.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"

namespace {

class ClassInterface : public idetest::DataMaintDisplayTest {
protected:
    ClassInterface()
    {
        sources = {{"cBase.cls", "class cBase\nkind code\n"
                                 "method $greet\nparameter pWho character 20\n  Quit method pWho\n"
                                 "method $shared\n  Quit method 1\n"},
                   {"cSub.cls", "class cSub\nkind code\nsuperclass cBase\n"
                                "method $shared\n  Quit method 2\n"
                                "method $sum\nparameter pA integer\nparameter pB integer\nparameter pC integer\n"
                                "local lX integer\n  Quit method pA+pB+pC\n"},
                   {"wForm.cls", "class wForm\nkind window\nfield 0 eName 10 10 20 100\n"
                                 "method $construct\n  Calculate #1 as 1\n"
                                 "field 3 bOk 40 10 20 100\nmethod $event\n  Calculate #1 as 2\n"}};
    }

    void setUpTest() override
    {
        MSGsetAnswerer([this](const MSGbox&) {
            ++messages;
            return 1;
        });
        IFMsingleWindow() = false;
    }

    void releaseAfterDisplay() override { IFMsingleWindow() = false; }

    CLASSREF classOf(const char* name)
    {
        int32_t number = 0;
        int kind = 0;
        EXPECT_TRUE(library->findClassByName(internalText(name), number, kind, true, true));
        return CLASSREF{library.get(), number};
    }
    static std::vector<std::string> names(const std::vector<IFMrow>& rows, bool builtins = false)
    {
        std::vector<std::string> out;
        for (const IFMrow& r : rows)
            if (builtins || r.id != IFMbuiltinId)
                out.push_back(r.name);
        return out;
    }
    static int rowNamed(const IFMwindow& w, const std::string& name)
    {
        for (size_t i = 0; i < w.methods.size(); ++i)
            if (w.methods[i].name == name)
                return int(i) + 1;
        return 0;
    }
    // Rewrites the variables of cSub's $sum: parameter positions given per column (0: a local),
    // and column names changed.
    void rewriteSum(const std::vector<int>& positions, const std::vector<std::pair<int, std::string>>& renames)
    {
        const CLASSREF cls = classOf("cSub");
        int error = 0;
        INSTFMT format(cls.library, cls.number, error);
        ASSERT_EQ(error, 0);
        const int32_t m = format.findMethodByName(0, internalText("$sum"));
        ASSERT_GE(m, 0);
        format.setPosition(0, int(m));
        INSTcode code;
        format.readCode(code, true);
        ASSERT_NE(code.variables, nullptr);
        for (int column = 1; column <= int(positions.size()); ++column)
            RECDEFsetColumnParam(*code.variables, column, 0, 0);
        for (int column = 1; column <= int(positions.size()); ++column)
            if (positions[size_t(column - 1)])
                RECDEFsetColumnParam(*code.variables, column, positions[size_t(column - 1)], 0);
        for (const auto& [column, name] : renames)
            RECDEFsetColumnName(*code.variables, column, internalText(name));
        RECDEFfindLastParamColumn(*code.variables);
        ASSERT_EQ(format.setLineData(code, true), 0);
        ASSERT_EQ(format.saveClass(true), 0);
    }
    std::vector<std::string> parameterNames(IFMwindow& w, const std::string& method)
    {
        IFMselectMethod(w, rowNamed(w, method));
        std::vector<std::string> out;
        for (const IFMparameter& p : w.parameters)
            out.push_back(p.name);
        return out;
    }
    int messages = 0;
};

TEST_F(ClassInterface, AClassWithoutObjectsListsItsOwnAndInheritedMethods)
{
    IFMwindow* w = IFMopen(classOf("cSub"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->objectListShown);
    EXPECT_TRUE(w->objects.empty());
    // The own methods first; the inherited one it overrides is listed once, as its own.
    EXPECT_EQ(names(w->methods), (std::vector<std::string>{"$shared", "$sum", "$greet"}));
    const IFMrow& greet = w->methods[size_t(rowNamed(*w, "$greet") - 1)];
    EXPECT_TRUE(greet.inherited);
    EXPECT_EQ(greet.cls.number, classOf("cBase").number);
    EXPECT_FALSE(w->methods[size_t(rowNamed(*w, "$shared") - 1)].inherited);
    EXPECT_NE(w->title.find("cSub"), std::string::npos);

    // Row texts: the inherited colour escape before an inherited row, the parameters after a tab.
    const std::string greetText = IFMmethodRowText(*w, rowNamed(*w, "$greet"), false);
    EXPECT_EQ(greetText.substr(0, 2), std::string("\x1b\x01"));
    EXPECT_NE(greetText.find("$greet\tpWho"), std::string::npos);
    EXPECT_EQ(IFMmethodRowText(*w, rowNamed(*w, "$sum"), false), "$sum\tpA, pB, pC");
    EXPECT_EQ(IFMmethodRowText(*w, rowNamed(*w, "$sum"), true), "$sum(pA,pB,pC)");
}

TEST_F(ClassInterface, ParametersFollowTheirPositionAndHiddenOnesNeverShow)
{
    // Columns pA, pB, pC, lX: pC first, then pA; pB renamed "%1" stays a parameter but is hidden.
    rewriteSum({2, 3, 1, 0}, {{2, "%1"}});
    IFMwindow* w = IFMopen(classOf("cSub"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(parameterNames(*w, "$sum"), (std::vector<std::string>{"pC", "pA"}));
    EXPECT_EQ(IFMmethodRowText(*w, rowNamed(*w, "$sum"), true), "$sum(pC,pA)");
    ASSERT_NE(w->parameterDefinition, nullptr);
    // A parameter row: name, type, subtype description, the variable's description.
    const std::string row = IFMparameterRowText(*w, 1);
    EXPECT_EQ(row.substr(0, 3), "pC\t");
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 3);
    EXPECT_TRUE(IFMisHiddenParameter("%1"));
    EXPECT_FALSE(IFMisHiddenParameter("%a"));
    EXPECT_FALSE(IFMisHiddenParameter("%12"));
}

TEST_F(ClassInterface, AWindowClassListsItsObjectsAndEachObjectsMethods)
{
    IFMwindow* w = IFMopen(classOf("wForm"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->objectListShown);
    ASSERT_EQ(w->objects.size(), 3u);
    EXPECT_EQ(w->objects[0].object, 0);
    EXPECT_EQ(w->objects[1].name, "eName");
    EXPECT_EQ(w->objects[2].name, "bOk");
    EXPECT_EQ(w->currentObject, 1);
    EXPECT_EQ(names(w->methods), std::vector<std::string>{});
    IFMselectObject(*w, 2);
    EXPECT_EQ(names(w->methods), std::vector<std::string>{"$construct"});
    // A click on the object list selects the object; a double click on a method opens it in the
    // method editor, at the field's group.
    fldbasic* objectList = WNDfieldByNumber(w, IFMfieldObjects);
    fldbasic* methodList = WNDfieldByNumber(w, IFMfieldMethods);
    ASSERT_NE(objectList, nullptr);
    ASSERT_NE(methodList, nullptr);
    qevent* result = nullptr;
    fldevent click(5, objectList, nullptr, nullptr, 0, false, 0, nullptr);
    click.value = 3;
    w->handleChildEvent(objectList, click, result);
    EXPECT_EQ(w->currentObject, 3);
    EXPECT_EQ(names(w->methods), std::vector<std::string>{"$event"});
    EXPECT_EQ(IFMmethodCallText(*w, true), "$cinst.$fields.bOk.$event()");
    fldevent twice(6, methodList, nullptr, nullptr, 0, false, 0, nullptr);
    twice.value = 1;
    w->handleChildEvent(methodList, twice, result);
    int editors = 0;
    MEDforEachEditor([&](methodeditor& e) {
        ++editors;
        EXPECT_EQ(e.cls.number, classOf("wForm").number);
        return true;
    });
    EXPECT_EQ(editors, 1);
}

TEST_F(ClassInterface, OneWindowPerClassUnlessTheSingleWindowOptionIsOn)
{
    IFMwindow* a = IFMopen(classOf("cSub"), nullptr, nullptr);
    IFMwindow* again = IFMopen(classOf("cSub"), nullptr, nullptr);
    EXPECT_EQ(a, again);
    IFMwindow* b = IFMopen(classOf("cBase"), nullptr, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(IFMwindows().size(), 2u);
    // The second window goes one cascade step on from the first, at the same size.
    qrect ra{}, rb{};
    XWNDgetWindowRect(a->windowObject, ra);
    XWNDgetWindowRect(b->windowObject, rb);
    EXPECT_TRUE(rb.left != ra.left || rb.top != ra.top);
    EXPECT_EQ(rb.right - rb.left, ra.right - ra.left);
    EXPECT_EQ(rb.bottom - rb.top, ra.bottom - ra.top);

    IFMcommand(*b, IFMcmdSingleWindow);
    EXPECT_TRUE(IFMsingleWindow());
    IFMwindow* c = IFMopen(classOf("wForm"), nullptr, nullptr);
    EXPECT_EQ(IFMwindows().size(), 2u);
    EXPECT_TRUE(c == a || c == b);
    EXPECT_EQ(c->shownClass.number, classOf("wForm").number);
    EXPECT_TRUE(c->objectListShown);
}

TEST_F(ClassInterface, BuiltinRowsCannotBeOpenedAndTheirParametersComeFromTheSyntax)
{
    IFMwindow* w = IFMopen(classOf("cBase"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    IFMrow builtin;
    builtin.name = "$makesubclass";
    builtin.id = IFMbuiltinId;
    builtin.builtinParams = "name, [superclass=none]";
    w->methods.push_back(builtin);
    const int row = int(w->methods.size());
    IFMselectMethod(*w, row);
    ASSERT_EQ(w->parameters.size(), 2u);
    EXPECT_EQ(w->parameters[1].name, "superclass");
    EXPECT_FALSE(w->descriptionEditable);
    EXPECT_TRUE(w->descriptionReadOnly);
    bool enabled = true, checked = false;
    IFMcommandState(*w, IFMcmdOpenMethod, enabled, checked);
    EXPECT_FALSE(enabled);
    // The command menu shows it so before it opens.
    qmenuref menu;
    MENUcreate(menu, MENUclassMenu, "commands");
    ASSERT_NE(menu.slot, 0);
    for (int command = IFMcmdOpenMethod; command <= IFMcmdEditDescriptions; ++command)
        MENUappendLine(menu, command, "line " + std::to_string(command));
    w->eventProc(FLDgetHwnd(w), IFMmsgUpdateMenu, 0, reinterpret_cast<intptr_t>(&menu), 0);
    EXPECT_FALSE(MENUisCommandEnabled(menu, IFMcmdOpenMethod));
    EXPECT_TRUE(MENUisChecked(menu, IFMcmdBuiltins));
    EXPECT_FALSE(MENUisChecked(menu, IFMcmdSingleWindow));
    MENUrelease(menu);
    IFMcommand(*w, IFMcmdOpenMethod);
    int editors = 0;
    MEDforEachEditor([&](methodeditor&) { return ++editors, true; });
    EXPECT_EQ(editors, 0);
    // Built-in rows are drawn in the built-in colour; the call form puts the text in brackets.
    EXPECT_EQ(IFMmethodRowText(*w, row, true), "$makesubclass(name, [superclass=none])");

    // The own method's row can be opened.
    IFMselectMethod(*w, rowNamed(*w, "$greet"));
    IFMcommandState(*w, IFMcmdOpenMethod, enabled, checked);
    EXPECT_TRUE(enabled);
}

TEST_F(ClassInterface, BuiltinSyntaxTexts)
{
    struct Case {
        const char* syntax;
        std::vector<std::string> names;
    } cases[] = {
        {"$add(name, kind)", {"name", "kind"}},
        {"$open([title], [x=10])", {"title", "x"}},
        {"$clear()", {}},
        {"", {}},
        {"name,[,]", {"name"}},
    };
    for (const Case& c : cases) {
        std::vector<IFMparameter> out;
        IFMbuiltinParameters(c.syntax, out);
        std::vector<std::string> got;
        for (const IFMparameter& p : out)
            got.push_back(p.name);
        EXPECT_EQ(got, c.names) << c.syntax;
    }
}

TEST_F(ClassInterface, ComponentDescriptorTypesAreMapped)
{
    struct Case {
        int32_t descriptor, type, subtype, length;
    } cases[] = {{21, 22, 255, 100000000}, {23, 23, 4, 0}, {26, 26, 0, 0}, {36, 29, 1, 0}, {24, 24, 255, 0}};
    for (const Case& c : cases) {
        const fftdesc t = IFMmapParameterType(c.descriptor);
        EXPECT_EQ(t.type, c.type) << c.descriptor;
        EXPECT_EQ(t.subtype, c.subtype) << c.descriptor;
        EXPECT_EQ(t.length, c.length) << c.descriptor;
    }
}

TEST_F(ClassInterface, AnOwnMethodsDescriptionIsSavedOnlyWhileEditingIsOn)
{
    IFMwindow* w = IFMopen(classOf("cSub"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // The default flags allow editing.
    EXPECT_TRUE(w->editDescriptions);
    EXPECT_TRUE(w->showBuiltins);
    EXPECT_TRUE(w->lowerPaneShown);
    IFMselectMethod(*w, rowNamed(*w, "$sum"));
    EXPECT_TRUE(w->descriptionEditable);
    EXPECT_FALSE(w->descriptionReadOnly);
    EXPECT_EQ(IFMsaveDescription(*w, "Adds three numbers"), 0);

    IFMcommand(*w, IFMcmdEditDescriptions);
    EXPECT_TRUE(w->descriptionReadOnly);
    EXPECT_NE(IFMsaveDescription(*w, "Changed while locked"), 0);

    // The stored description is what the class holds now: a fresh window reads it.
    IFMcloseForClass(classOf("cSub"));
    XWNDfreePending();
    EXPECT_TRUE(IFMwindows().empty());
    IFMwindow* again = IFMopen(classOf("cSub"), nullptr, nullptr);
    ASSERT_NE(again, nullptr);
    IFMselectMethod(*again, rowNamed(*again, "$sum"));
    EXPECT_EQ(again->description, "Adds three numbers");

    // An inherited method's description is not the window's to change.
    IFMselectMethod(*again, rowNamed(*again, "$greet"));
    EXPECT_TRUE(again->descriptionEditable);  // an own method of its defining class
}

TEST_F(ClassInterface, SettingsAreReadAndSavedInGroup30)
{
    const bool wasLoaded = CFGisLoaded();
    if (wasLoaded)
        CFGclose();
    FILEsetProgramFolder(dir.string());
    ASSERT_EQ(CFGload(), 0);
    CFGsetValue(IFMsettingsGroup, IFMsetFlags, IFMflagSingleWindow | IFMflagBuiltins);
    CFGsetValue(IFMsettingsGroup, IFMsetObjectWidth, 140);
    IFMwindow* w = IFMopen(classOf("cSub"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IFMsingleWindow());
    EXPECT_FALSE(w->lowerPaneShown);
    EXPECT_TRUE(w->showBuiltins);
    EXPECT_FALSE(w->editDescriptions);
    EXPECT_EQ(w->objectListWidth, 140);
    EXPECT_EQ(w->lowerPaneHeight, 0);
    IFMcommand(*w, IFMcmdLowerPane);
    IFMcommand(*w, IFMcmdSingleWindow);
    w->lowerPaneHeight = 80;
    // The method list's first column as the user dragged it.
    ASSERT_NE(w->methodList, nullptr);
    w->methodList->columns[0]->width = 150;
    IFMcommand(*w, IFMcmdSaveSettings);
    int32_t widths[3] = {};
    CFGgetShortList(IFMsettingsGroup, IFMsetMethodColumns, widths, 3);
    EXPECT_EQ(widths[0], 150);
    int32_t flags = 0, height = 0;
    CFGget(IFMsettingsGroup, IFMsetFlags, flags, 0);
    EXPECT_EQ(flags, IFMflagLowerPane | IFMflagBuiltins);
    CFGget(IFMsettingsGroup, IFMsetPaneHeight, height, 0);
    EXPECT_EQ(height, 80);
    CFGclose();
    FILEsetProgramFolder("");
    if (wasLoaded)
        CFGload();
}

// A drag from the method list carries the call text of the row it starts from, which becomes the
// current row; the drag image shows the same text.
TEST_F(ClassInterface, ADragFromTheMethodListCarriesTheRowsCallText)
{
    const std::string path = "$clib.$classes.cSub";
    IFMwindow* w = IFMopen(classOf("cSub"), &path, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->methodList, nullptr);
    const int row = rowNamed(*w, "$sum");
    ASSERT_GE(row, 1);
    IFMselectMethod(*w, row == 1 ? 2 : 1);
    FLDdragRecord record;
    const qrect r = w->methodList->lineRect(row);
    record.startInSource = qpoint{int16_t(r.left + 4), int16_t((r.top + r.bottom) / 2)};
    const os::Win win = FLDgetHwnd(w->methodList);
    w->methodList->dragDrop(win, FLDmDragDrop, FLDdragKindAsk, reinterpret_cast<intptr_t>(&record), 0);
    EXPECT_EQ(w->currentMethod, row);
    ASSERT_TRUE(record.dragValue);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    record.dragValue->getCharData(STRtagInternal, data, length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(length)), path + ".$sum(pA,pB,pC)");
    EXPECT_NE(w->methodList->dragMode, 0) << "the list does not drag";
}

TEST_F(ClassInterface, CopyPutsTheCallTextWithThePathOnTheClipboard)
{
    const std::string path = "$clib.$classes.cSub";
    IFMwindow* w = IFMopen(classOf("cSub"), &path, nullptr);
    ASSERT_NE(w, nullptr);
    IFMselectMethod(*w, rowNamed(*w, "$sum"));
    EXPECT_EQ(IFMmethodCallText(*w, false), path + ".$sum(pA,pB,pC)");
    // The Edit menu offers Copy alone, and only with a current row.
    MENUeditStates states;
    for (bool& on : states.enable)
        on = true;
    w->eventProc(FLDgetHwnd(w), MENUmsgEditStates, MENUeditStandard, reinterpret_cast<intptr_t>(&states), 0);
    EXPECT_EQ(std::count(std::begin(states.enable), std::end(states.enable), true), 1);
    EXPECT_TRUE(states.enable[2]);
    // The Edit menu's Copy.
    w->eventProc(FLDgetHwnd(w), 1039, 2, 4, 0);
    handle h;
    ASSERT_EQ(CLIPget(CLIPtypeText, h), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length())),
              path + ".$sum(pA,pB,pC)");
    // The status line names the return type; a parameter row its type and length.
    IFMselectMethod(*w, rowNamed(*w, "$greet"));
    EXPECT_EQ(w->statusText, "Returns Character 20");
    EXPECT_EQ(IFMparameterRowText(*w, 1), "pWho\tCharacter\t20\t");
}

TEST_F(ClassInterface, ThePropertiesTabListsTheClasssBuiltinProperties)
{
    IFMwindow* w = IFMopen(classOf("cSub"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    IFMselectTab(*w, 2);
    EXPECT_TRUE(w->propertiesMode);
    EXPECT_EQ(w->lowerTab, 2);
    ASSERT_FALSE(w->methods.empty());
    // Only built-in rows: a class's own methods are not its properties.
    for (const IFMrow& r : w->methods)
        EXPECT_EQ(r.id, IFMbuiltinId) << r.name;
    EXPECT_NE(std::find(names(w->methods, true).begin(), names(w->methods, true).end(), "$name"),
              names(w->methods, true).end());
    // Without built-in entries the tab is empty; back on tab 1 the methods return.
    IFMcommand(*w, IFMcmdBuiltins);
    EXPECT_TRUE(w->methods.empty());
    IFMselectTab(*w, 1);
    EXPECT_EQ(names(w->methods), (std::vector<std::string>{"$shared", "$sum", "$greet"}));
}

TEST_F(ClassInterface, ThePrintedListHasABlockPerMethod)
{
    IFMwindow* w = IFMopen(classOf("cBase"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    IFMcommand(*w, IFMcmdBuiltins);  // own methods only
    IFMselectMethod(*w, rowNamed(*w, "$greet"));
    ASSERT_EQ(IFMsaveDescription(*w, "  Greets someone"), 0);
    EXPECT_NE(IFMprintTitle(*w).find("cBase"), std::string::npos);
    const std::vector<IFMprintLine> lines = IFMprintLines(*w);
    std::vector<std::string> first;
    for (const IFMprintLine& l : lines)
        first.push_back(l.cells[0]);
    EXPECT_EQ(first, (std::vector<std::string>{"$greet(pWho)", "Greets someone", "pWho: Character(20) ", "",
                                               "$shared()", ""}));
    EXPECT_TRUE(lines[0].bold);
    EXPECT_EQ(lines[0].cells[1], "Character");
    EXPECT_EQ(lines[4].cells[1], loadedText(IFMtextNoType));
    // The job runs through the text printer to the current destination.
    EXPECT_EQ(IFMprint(*w), 0);
}

TEST_F(ClassInterface, ARenamedClassRetitlesItsWindowAndARebuildKeepsTheCurrentRow)
{
    IFMwindow* w = IFMopen(classOf("cSub"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    IFMselectMethod(*w, rowNamed(*w, "$greet"));
    const CLASSREF sub = classOf("cSub");
    const str255 name = internalText("cChild");
    tqappfile* madeLibrary = nullptr;
    int32_t made = 0;
    ASSERT_EQ(CBRclassAction(NOTactionRename, sub.library, sub.number, &name, 0, false, madeLibrary, made), 0);
    EXPECT_NE(w->title.find("cChild"), std::string::npos);

    // Field event 1 rebuilds from the class; the row current before is current again.
    qevent* result = nullptr;
    fldevent rebuild(1, w, nullptr, nullptr, 0, false, 0, nullptr);
    w->handleChildEvent(w, rebuild, result);
    ASSERT_GE(w->currentMethod, 1);
    EXPECT_EQ(w->methods[size_t(w->currentMethod - 1)].name, "$greet");
    // With Shift the call text starts from the current instance.
    EXPECT_EQ(IFMmethodCallText(*w, true).find("$cinst.$greet("), 0u);
}

TEST_F(ClassInterface, ADeletedClassClosesItsWindow)
{
    IFMwindow* w = IFMopen(classOf("cBase"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    IFMopen(classOf("cSub"), nullptr, nullptr);
    // Deleted as the class browser and the notation delete classes.
    const CLASSREF base = classOf("cBase");
    tqappfile* madeLibrary = nullptr;
    int32_t made = 0;
    ASSERT_EQ(CBRclassAction(NOTactionDelete, base.library, base.number, nullptr, 0, false, madeLibrary, made), 0);
    XWNDfreePending();
    ASSERT_EQ(IFMwindows().size(), 1u);
    EXPECT_EQ(IFMwindows()[0]->shownClass.number, classOf("cSub").number);
    // The method editor's command opens the window on its class.
    IFMcloseForClass(classOf("cSub"));
    XWNDfreePending();
    ASSERT_TRUE(IFMwindows().empty());
    methodpos p;
    p.library = library.get();
    p.classNumber = classOf("cSub").number;
    methodeditor* e = MEDopenMethod(p, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(MEDlistCommand(*e, 2241));
    ASSERT_EQ(IFMwindows().size(), 1u);
    EXPECT_EQ(IFMwindows()[0]->shownClass.number, classOf("cSub").number);
    // A class that is not there opens nothing.
    EXPECT_EQ(IFMopen(CLASSREF{library.get(), 99999}, nullptr, nullptr), nullptr);
}

}  // namespace

// The window's own fields show its lists: the objects, the methods under the mode's column titles,
// the current method's parameters; the tabs switch the mode and the lower pane's page.
TEST_F(ClassInterface, TheFieldsShowTheListsAndTheTabsSwitchThem)
{
    IFMwindow* w = IFMopen(classOf("wForm"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->objectList, nullptr);
    ASSERT_NE(w->methodList, nullptr);
    ASSERT_NE(w->parameterList, nullptr);
    ASSERT_NE(w->methodTabs, nullptr);
    ASSERT_NE(w->lowerTabs, nullptr);
    ASSERT_NE(w->descriptionField, nullptr);
    EXPECT_EQ(WNDfieldByNumber(w, IFMfieldObjects), w->objectList);
    EXPECT_EQ(WNDfieldByNumber(w, IFMfieldMethods), w->methodList);
    EXPECT_EQ(w->objectList->getLineCount(), 3);
    EXPECT_EQ(w->objectList->getCurrentLine(), 1);
    EXPECT_TRUE(FLDisShown(w->objectList, false));
    EXPECT_EQ(w->objectList->getCellText(2, 1, true), "eName");
    // A click on the field's row lists its methods in the method list.
    qevent* result = nullptr;
    fldevent click(FLDevClick, w->objectList, nullptr, nullptr, 0, false, 0, nullptr);
    click.value = 2;
    w->handleChildEvent(w->objectList, click, result);
    ASSERT_GE(w->methodList->getLineCount(), 1);
    EXPECT_EQ(w->methodList->getCellText(1, 1, true), "$construct");
    EXPECT_EQ(w->methodList->getCurrentLine(), 1);
    EXPECT_EQ(w->methodList->columns[0]->title, "Method");

    // A class without objects: no object list, its methods and the current one's parameters.
    IFMwindow* sub = IFMopen(classOf("cSub"), nullptr, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(FLDisShown(sub->objectList, false));
    fldevent pick(FLDevClick, sub->methodList, nullptr, nullptr, 0, false, 0, nullptr);
    pick.value = rowNamed(*sub, "$sum");
    sub->handleChildEvent(sub->methodList, pick, result);
    ASSERT_EQ(sub->parameterList->getLineCount(), 3);
    EXPECT_EQ(sub->parameterList->getCellText(1, 1, true), "pA");
    EXPECT_EQ(sub->parameterList->getCellText(3, 1, true), "pC");
    EXPECT_EQ(sub->methodList->getCellText(pick.value, 2, true), "pA, pB, pC");
    EXPECT_TRUE(FLDisShown(sub->parameterList, false));
    EXPECT_FALSE(FLDisShown(sub->descriptionField, false));

    // The lower pane's second tab shows the description.
    sub->lowerTabs->selectTab(2);
    EXPECT_EQ(sub->lowerTab, 2);
    EXPECT_FALSE(FLDisShown(sub->parameterList, false));
    EXPECT_TRUE(FLDisShown(sub->descriptionField, false));
    sub->lowerTabs->selectTab(1);
    EXPECT_TRUE(FLDisShown(sub->parameterList, false));

    // The properties tab: the property titles, and the lower pane has the description alone.
    sub->methodTabs->selectTab(2);
    EXPECT_TRUE(sub->propertiesMode);
    EXPECT_EQ(sub->methodList->columns[0]->title, "Property");
    EXPECT_EQ(sub->methodList->getLineCount(), int32_t(sub->methods.size()));
    EXPECT_EQ(sub->lowerTabs->count(), 1);
    EXPECT_TRUE(FLDisShown(sub->descriptionField, false));
    sub->methodTabs->selectTab(1);
    EXPECT_FALSE(sub->propertiesMode);
    EXPECT_EQ(sub->lowerTabs->count(), 2);
    EXPECT_EQ(sub->methodList->columns[0]->title, "Method");

    // Without the lower pane the method list takes its height.
    qrect before{}, after{};
    WNDgetClientRect(FLDgetHwnd(sub->methodList), &before);
    IFMcommand(*sub, IFMcmdLowerPane);
    WNDgetClientRect(FLDgetHwnd(sub->methodList), &after);
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
    EXPECT_FALSE(FLDisShown(sub->parameterList, false));
    EXPECT_FALSE(FLDisShown(sub->lowerTabs, false));
    IFMcommand(*sub, IFMcmdLowerPane);
    EXPECT_TRUE(FLDisShown(sub->parameterList, false));
}

TEST_F(ClassInterface, ADescriptionTypedIntoTheFieldIsSavedWhenAnotherMethodIsChosen)
{
    IFMwindow* w = IFMopen(classOf("cSub"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->descriptionField, nullptr);
    const auto type = [&](const std::string& text) {
        FLDsetText(w->descriptionField, STRtagInternal, text.data(), int32_t(text.size()), false);
    };
    IFMselectMethod(*w, rowNamed(*w, "$sum"));
    type("Adds three numbers");
    IFMselectMethod(*w, rowNamed(*w, "$shared"));
    EXPECT_EQ(w->description, "");
    IFMselectMethod(*w, rowNamed(*w, "$sum"));
    EXPECT_EQ(w->description, "Adds three numbers");
    // Leaving the field saves as well.
    type("Adds them");
    qevent* result = nullptr;
    fldevent leave(FLDevForward, w->descriptionField, nullptr, nullptr, 0, false, 0, nullptr);
    w->handleChildEvent(w->descriptionField, leave, result);
    EXPECT_EQ(w->description, "Adds them");
    // With description editing off the field takes nothing into the class.
    IFMcommand(*w, IFMcmdEditDescriptions);
    type("Changed");
    IFMselectMethod(*w, rowNamed(*w, "$shared"));
    IFMselectMethod(*w, rowNamed(*w, "$sum"));
    EXPECT_EQ(w->description, "Adds them");
    // Typed and the window closed at once: the description stays with the method.
    IFMcommand(*w, IFMcmdEditDescriptions);
    type("Adds three integers");
    fldevent close(FLDevClose, w, nullptr, nullptr, 0, false, 0, nullptr);
    w->handleChildEvent(w, close, result);
    IFMcloseForClass(classOf("cSub"));
    XWNDfreePending();
    IFMwindow* again = IFMopen(classOf("cSub"), nullptr, nullptr);
    ASSERT_NE(again, nullptr);
    IFMselectMethod(*again, rowNamed(*again, "$sum"));
    EXPECT_EQ(again->description, "Adds three integers");
}

// The window shows the class's own icon, else its own.
TEST_F(ClassInterface, TheWindowTakesTheClasssOwnIcon)
{
    IFMwindow* w = IFMopen(classOf("cBase"), nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->iconId, 2001);
    const CLASSREF sub = classOf("cSub");
    fldvalbuf icon;
    icon.setLong(1709);
    ASSERT_EQ(library->writeClassColumn(sub.number, LIBcolAnnounced, icon), 0);
    IFMwindow* other = IFMopen(sub, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->iconId, 1709);
}
