// The field list window of class design kept in step with a design window: the tree of its
// fields, the selection both ways, fields added and deleted, a field renamed, freezing, and the
// design window closing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ide/tests/displayteardown.h"

#include "core/queue.h"
#include "fields/field.h"
#include "fields/attributes.h"
#include "fields/names.h"
#include "fields/tests/fixture.h"
#include "ide/classbrowser/fieldlist.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectorwin.h"
#include "ide/methodeditor/methodeditor.h"
#include "listfields/tabpane.h"
#include "core/config.h"
#include "values/fldval.h"
#include "ide/tests/designwindowfixture.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/classref.h"
#include "library/idetable.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "core/registry.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"
#include "windows/services.h"
#include "windows/windesign.h"
#include "windows/windesignsel.h"

namespace {

// Keeps a tree of nodes in step with the fields of the design window for wOrders and checks both
// sides after each change. A test opens the design window, attaches the field list to it, then
// acts through one side (nodes, selection, fields, the inspector or a list command) and reads the
// other. There is one list at a time, reached through WNDFLwindowList(), and tree references taken
// from it are good only until it closes. Nodes and fields are numbered from 1 in order. The last
// test needs no window and checks the text of a node alone.
class FieldList : public idetest::DataMaintDisplayTest {
protected:
    FieldList()
    {
        // The order matters: fields 1, 2 and 3 are eName, eCity and eZip, and the tests pick them
        // by number.
        sources = {{"wOrders.cls",
                    "class wOrders\nkind window\nfield 0 eName 10 10 20 100\nfield 0 eCity 40 10 20 100\n"
                    "field 0 eZip 70 10 20 100\n"}};
    }

    void setUpTest() override
    {
        // Another suite's display teardown may have emptied the field layer's services.
        WINprovideServices();
        // Message boxes are answered with 1 by this function, so a question raised by a command
        // doesn't hold up the test.
        MSGsetAnswerer([](const MSGbox&) { return 1; });
    }

    void closeWindows() override
    {
        // The list and the inspector are closed by their own calls before the remaining windows.
        // XWNDfreePending comes last, to free what all the closes left pending.
        WNDFLclose();
        PRPcloseWindow();
        XWNDcloseAll();
        XWNDfreePending();
    }

    fldwindesign* design() { return idetest::openDesign(*library, "wOrders"); }
    // The number counts the fields the window has now. Once eCity is deleted, field 2 is eZip.
    static fldbasic* field(fldbasic* w, int n) { return idetest::classField(w, n); }
    // The texts of the root's children, in order.
    static std::vector<std::string> names(wndfieldtree& t)
    {
        std::vector<std::string> out;
        // A tree without a root gives an empty list.
        for (int32_t n = 1; t.root && n <= t.root->childCount(); ++n)
            out.push_back(t.root->childAt(n)->text);
        return out;
    }
    // Reads the mark kept in the list's own node data, while FLDMODisSelected asks the design
    // window. Comparing the two shows whether the sides agree. A node without data counts as not
    // selected.
    static bool selectedBit(wndfieldtree& t, TREEnode* node)
    {
        const WNDFLnode* d = t.dataOf(node);
        return d && (d->flags & WNDFLnodeSelected);
    }
};

TEST_F(FieldList, ShowsTheFieldsOfTheDesignWindowAndFollowsTheirSelectionBothWays)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    // The command is an entry in the service table that may be unset, so it is checked before it
    // is called.
    ASSERT_TRUE(WINserviceTable().showFieldTree) << "the design window's field tree command opens the list";
    WINserviceTable().showFieldTree(w);
    wndfieldlist* list = WNDFLwindowList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->design(), w);
    wndfieldtree& t = *list->tree;
    ASSERT_NE(t.root, nullptr);
    EXPECT_NE(t.root->text.find("wOrders"), std::string::npos);
    EXPECT_EQ(names(t), (std::vector<std::string>{"eName", "eCity", "eZip"}));
    EXPECT_TRUE(selectedBit(t, t.root)) << "nothing selected: the root carries the bit";

    // The tree selects in the design window.
    fldbasic* city = field(w, 2);
    // The second argument tells whether the click extends the selection; false replaces it.
    WNDFLselectNode(t.nodeOf(city), false);
    EXPECT_TRUE(FLDMODisSelected(city));
    EXPECT_TRUE(selectedBit(t, t.nodeOf(city)));
    EXPECT_FALSE(selectedBit(t, t.root));
    // Extending adds; a plain click replaces.
    WNDFLselectNode(t.nodeOf(field(w, 3)), true);
    EXPECT_EQ(FLDMODcountSelected(w), 2);
    WNDFLselectNode(t.nodeOf(field(w, 1)), false);
    EXPECT_EQ(FLDMODcountSelected(w), 1);
    EXPECT_TRUE(FLDMODisSelected(field(w, 1)));
    EXPECT_FALSE(selectedBit(t, t.nodeOf(city)));
    // A plain click on the node of the one selected field leaves nothing selected.
    WNDFLselectNode(t.nodeOf(field(w, 1)), false);
    EXPECT_EQ(FLDMODcountSelected(w), 0);
    EXPECT_TRUE(selectedBit(t, t.root));

    // The design window selects: the nodes follow.
    FLDMODselectField(w, city, 0, true);
    // The test makes no call to the list here, so the node's mark has to come from the design
    // window's own notification.
    EXPECT_TRUE(selectedBit(t, t.nodeOf(city)));
    // The root clears the design window's selection.
    WNDFLselectNode(t.root, false);
    EXPECT_EQ(FLDMODcountSelected(w), 0);
    EXPECT_FALSE(selectedBit(t, t.nodeOf(city)));
}

TEST_F(FieldList, FollowsFieldsAddedRemovedAndRenamed)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    // With true, the list is opened if there is none yet.
    WNDFLattach(w, true);
    wndfieldtree& t = *WNDFLwindowList()->tree;
    ASSERT_EQ(t.root->childCount(), 3);

    // Deleting the selection rebuilds the design window's fields; the tree follows.
    FLDMODselectField(w, field(w, 2), 0, true);
    FLDMODsend(w, FLDMODdeleteSelection, 0);
    EXPECT_EQ(names(t), (std::vector<std::string>{"eName", "eZip"}));

    // A field deleted alone takes its node.
    fldbasic* zip = field(w, 2);
    // Taken before the delete, because zip no longer points to a field afterwards. Deleting the
    // field leaves its record, from which a new field is made below.
    const int32_t zipRecord = zip->number;
    FLDMODsend(zip, FLDMODdelete, 0);
    EXPECT_EQ(names(t), (std::vector<std::string>{"eName"}));
    // A field the design window makes from its record gets its node back in field number order.
    ASSERT_NE(WINSTcreateDesignField(*w, zipRecord), nullptr);
    EXPECT_EQ(names(t), (std::vector<std::string>{"eName", "eZip"}));
    FLDMODsend(field(w, 2), FLDMODdelete, 0);

    // Backspace on the tree deletes the design window's selection.
    FLDMODselectField(w, field(w, 1), 0, true);
    EXPECT_TRUE(t.keyEvent(FLDgetHwnd(&t), FLDmKeyDown, qkey::qkeyVirtual(VCHbackspace, false, false, false), false));
    // eZip is back although it was deleted above: that delete took the field but left its record,
    // and deleting the selection makes the design window's fields anew. Only eName, which was
    // selected, is gone for good.
    EXPECT_EQ(names(t), (std::vector<std::string>{"eZip"}));

    // A renamed field's node takes its new name when the field changes.
    fldbasic* name = field(w, 1);
    FLDsetName(w, name, "eSurname");
    WNDFLfieldChanged(w, name);
    EXPECT_EQ(names(t), (std::vector<std::string>{"eSurname"}));
    // Takes the node only. The field itself lives on in the design window, so the next change can
    // bring its node back.
    WNDFLfieldRemoved(w, name);
    EXPECT_TRUE(names(t).empty());
    // Changed with no node: the node comes back.
    WNDFLfieldChanged(w, name);
    EXPECT_EQ(names(t), (std::vector<std::string>{"eSurname"}));
    // Adding a field that has a node already adds nothing.
    WNDFLfieldAdded(w, name);
    EXPECT_EQ(t.root->childCount(), 1);
}

TEST_F(FieldList, AFieldRenamedInTheInspectorShowsItsNewName)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    WNDFLattach(w, true);
    wndfieldtree& t = *WNDFLwindowList()->tree;
    FLDMODsend(field(w, 1), FLDMODinspect, 1);
    PRPgrid* grid = PRPcurrent();
    ASSERT_NE(grid, nullptr);
    fldvalbuf name;
    name.setChar(internalText("eSurname"), 0);
    // The name goes in through the inspector's grid, and the test doesn't notify the list itself.
    // The new node text therefore shows that the inspector's path does.
    ASSERT_TRUE(PRPassignValue(name, *grid, FLDpropName, 0, false));
    EXPECT_EQ(names(t).front(), "eSurname");
    EXPECT_EQ(t.root->childCount(), 3);
}

TEST_F(FieldList, AttachingAgainDoesNothingAndClosingTheDesignWindowDetaches)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    // Without a list and without the open flag, attaching opens nothing.
    WNDFLattach(w, false);
    EXPECT_EQ(WNDFLwindowList(), nullptr);
    WNDFLattach(w, true);
    wndfieldtree& t = *WNDFLwindowList()->tree;
    TREEnode* root = t.root;
    // The address alone wouldn't prove that the root was kept, as a new node may be allocated
    // where the old one was. The serial tells them apart.
    const uint32_t serial = root->serial;
    WNDFLattach(w, true);
    EXPECT_EQ(t.root, root);
    EXPECT_EQ(t.root->serial, serial) << "the tree is not built again";

    // Frozen: no scroll range until thawed.
    WNDFLfreeze(w, true);
    // While frozen, the request is only noted in rangePending; thawing carries it out and clears
    // the flag.
    t.setScrollRange(true);
    EXPECT_TRUE(t.rangePending);
    WNDFLfreeze(w, false);
    EXPECT_FALSE(t.rangePending);

    // Notifications for another design window change nothing.
    WNDFLfieldRemoved(nullptr, field(w, 1));
    EXPECT_EQ(t.root->childCount(), 3);

    XWNDclose(w->getWindowObject(), 1, 0);
    XWNDfreePending();
    // The list window outlives the design window and stays open, empty. The root pointer taken
    // earlier is no longer valid here.
    ASSERT_NE(WNDFLwindowList(), nullptr);
    EXPECT_EQ(WNDFLwindowList()->design(), nullptr);
    EXPECT_EQ(WNDFLwindowList()->tree->root, nullptr);
    // Closing the list clears its global.
    WNDFLclose();
    XWNDfreePending();
    EXPECT_EQ(WNDFLwindowList(), nullptr);
}

TEST_F(FieldList, AClickOnANodeSelectsItsField)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    WNDFLattach(w, true);
    wndfieldtree& t = *WNDFLwindowList()->tree;
    fldbasic* zip = field(w, 3);
    const int32_t row = t.rowOfNode(t.nodeOf(zip));
    ASSERT_GT(row, 1);
    t.setListCurrentLine(row);
    t.sendClick(row);
    EXPECT_TRUE(FLDMODisSelected(zip));
    EXPECT_EQ(FLDMODcountSelected(w), 1);
}

TEST_F(FieldList, CommandsSwitchIconsAndFullModeAndKeepThemInTheSettings)
{
    // Copied to a string at once, because setenv may invalidate the text getenv points to. The
    // pointer is used later only to tell whether the variable was set at all.
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // The settings are written below the test's own folder and not into those of the user who runs
    // it.
    const std::string old = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    // The test closes the configuration at the end only if it was the one to load it.
    const bool wasLoaded = CFGisLoaded();
    if (!wasLoaded)
        ASSERT_EQ(CFGload(), 0);
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    WNDFLattach(w, true);
    wndfieldlist* list = WNDFLwindowList();
    wndfieldtree& t = *list->tree;
    // A class not derived from its kind's root shows only fields, under its kind's icon.
    EXPECT_FALSE(t.mode & WNDFLmodeFull);
    EXPECT_EQ(t.root->icon, MEDclassKindIcon(library->getClassKind(w->cls.number)));

    // Icons may start on or off, depending on the stored settings, so the test compares with the
    // state before and accepts either outcome below.
    const bool icons = t.mode & WNDFLmodeIcons;
    ASSERT_TRUE(WNDFLcommand(WNDFLcmdIcons));
    EXPECT_NE(bool(t.mode & WNDFLmodeIcons), icons);
    const std::string text = t.root->childAt(1)->text;
    if (t.mode & WNDFLmodeIcons) {
        // An escape is 11 characters long: two for the mark, eight hex digits and the #. The icon
        // takes 0 to 10, the spacing 11 to 21, and the name starts at 22.
        EXPECT_EQ(text.substr(0, 2), "\x1b\x09") << "the icon escape comes first";
        // The literal is split because a hex escape takes in every hex digit that follows; in one
        // piece, the zeros would become part of \x03.
        EXPECT_EQ(text.substr(11, 11), "\x1b\x03" "00000020#");
        EXPECT_EQ(text.substr(22), "eName");
    } else
        EXPECT_EQ(text, "eName");

    // Full mode asked for again is refused again for this class: the tree is built anew.
    const uint32_t rootSerial = t.root->serial;
    ASSERT_TRUE(WNDFLcommand(WNDFLcmdFullMode));
    EXPECT_NE(t.root->serial, rootSerial);
    EXPECT_EQ(t.root->childCount(), 3);

    EXPECT_TRUE(WNDFLcommand(WNDFLcmdExpandAll));
    EXPECT_TRUE(t.root->expanded());
    EXPECT_FALSE(WNDFLcommand(4711)) << "not a command of the list";

    // Saved settings and place come back with the next list.
    const qrect moved{40, 50, 239, 350};
    XWNDsetRect(list->getWindowObject(), &moved);
    qrect place;
    // Read back after the move, so the comparison further down is with the place the window really
    // took.
    XWNDgetWindowRect(list->getWindowObject(), place);
    ASSERT_TRUE(WNDFLcommand(WNDFLcmdSaveSettings));
    // Neither 0 nor 1, so a key that wasn't saved fails the check below.
    int32_t stored = -1;
    CFGget(WNDFLsettingsWindowList, WNDFLkeyIcons, stored, -1);
    EXPECT_EQ(stored, (t.mode & WNDFLmodeIcons) ? 1 : 0);
    // Copied out, because t goes with the list that is closed next.
    const uint8_t mode = t.mode & WNDFLmodeIcons;
    WNDFLclose();
    XWNDfreePending();
    ASSERT_EQ(WNDFLwindowList(), nullptr);
    WNDFLattach(w, true);
    ASSERT_NE(WNDFLwindowList(), nullptr);
    EXPECT_EQ(WNDFLwindowList()->tree->mode & WNDFLmodeIcons, mode);
    qrect again;
    XWNDgetWindowRect(WNDFLwindowList()->getWindowObject(), again);
    EXPECT_EQ(again.left, place.left);
    EXPECT_EQ(again.top, place.top);
    EXPECT_EQ(again.right, place.right);
    // Puts plain values back, so that a later list using the same loaded configuration doesn't
    // start with this test's mode and place.
    CFGsetValue(WNDFLsettingsWindowList, WNDFLkeyIcons, 0);
    CFGsetRect(WNDFLsettingsWindowList, CFGrect{});
    if (!wasLoaded)
        CFGclose();
    // A variable that was unset is unset again and not made empty.
    if (before)
        ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// A design environment object as the library's table keeps it: a live object of the registry.
struct ideObject {
    // The object is in the registry exactly as long as it exists, so the receiver below counts as
    // live until the test ends.
    ideObject() { REGenter(this, REGtag("TIDE"), 1); }
    ~ideObject() { REGleave(this); }
};

TEST_F(FieldList, TheTreePrintsIndentedAndPropertiesAreAskedOfTheDesignEnvironment)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    WNDFLattach(w, true);
    wndfieldtree& t = *WNDFLwindowList()->tree;
    // With icons on, each line would carry an icon escape and the exact texts below wouldn't
    // match. The command is a switch, so it is sent only when icons are on.
    if (t.mode & WNDFLmodeIcons)
        ASSERT_TRUE(WNDFLcommand(WNDFLcmdIcons));
    const std::vector<std::string> lines = WNDFLprintLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], t.root->text) << "the root at the left edge";
    // Hex 14 is 20. The escape takes 11 characters, which is why the name on the last line is read
    // from position 11.
    EXPECT_EQ(lines[1], std::string("\x1b\x03" "00000014#") + "eName") << "one level in: 20 units";
    EXPECT_EQ(lines[3].substr(11), "eZip");
    EXPECT_EQ(WNDFLprint(), 0);
    EXPECT_TRUE(WNDFLcommand(WNDFLcmdPrint));

    // The properties command tells the design environment's object, with whether it is the root.
    struct call {
        std::string method;
        void* item;
        bool root;
    };
    std::vector<call> calls;
    const LIBservices saved = LIBserviceTable();
    // Starts as a copy, so only the two functions set below differ. They capture locals of this
    // test by reference, and the saved table must be back in place before those locals go.
    LIBservices s = saved;
    ideObject receiver;
    s.currentTask = [&receiver] { return static_cast<void*>(&receiver); };
    s.ideCallMethod = [&calls](void*, const char* method, void* item, const std::vector<fldval*>& values, fldval*) {
        calls.push_back({method, item, !values.empty() && values[0]->getBool() == fvbYes});
    };
    LIBsetServices(s);
    LIBsetOption(0, 1);
    ASSERT_TRUE(BASEregisterIdeObject(WNDFLideReceiver, str255("Design", STRtagOs), 0, str255(), false));
    // The properties command works on the tree's current line: first the node of eCity, then the
    // root.
    t.setListCurrentLine(t.rowOfNode(t.root->childAt(2)));
    ASSERT_TRUE(WNDFLcommand(WNDFLcmdProperties));
    t.setListCurrentLine(t.rowOfNode(t.root));
    ASSERT_TRUE(WNDFLcommand(WNDFLcmdProperties));
    BASEfreeIdeTables();
    LIBsetOption(0, -1);
    LIBsetServices(saved);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, WNDFLeventModifyField);
    EXPECT_FALSE(calls[0].root);
    EXPECT_TRUE(calls[1].root);
    EXPECT_NE(calls[1].item, nullptr) << "the root stands for the class";
}

TEST_F(FieldList, TheMethodsCommandOpensTheFieldsLineOrTheClassesMethods)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    WNDFLattach(w, true);
    wndfieldtree& t = *WNDFLwindowList()->tree;
    // Collects the open editors afresh on each call, since the commands may open or change them.
    // Returning true lets the walk go on to the next editor.
    auto editors = [] {
        std::vector<methodeditor*> out;
        MEDforEachEditor([&out](methodeditor& e) {
            out.push_back(&e);
            return true;
        });
        return out;
    };
    ASSERT_TRUE(editors().empty());
    fldbasic* city = field(w, 2);
    ASSERT_NE(city, nullptr);
    t.setListCurrentLine(t.rowOfNode(t.nodeOf(city)));
    ASSERT_TRUE(WNDFLcommand(WNDFLcmdMethods));
    ASSERT_EQ(editors().size(), 1u);
    methodeditor& e = *editors().front();
    EXPECT_EQ(e.cls.number, w->cls.number);
    // Only the low 16 bits of classWord count, read as a signed number: 0x00010002 gives 2, and
    // 0x0001FFFF gives -1.
    EXPECT_EQ(e.group, int16_t(city->classWord & 0xFFFF)) << "the field's own line";
    // The root: the class's own methods.
    t.setListCurrentLine(t.rowOfNode(t.root));
    ASSERT_TRUE(WNDFLcommand(WNDFLcmdMethods));
    // Asks only that an editor is open, so it doesn't matter whether the command used the first
    // one again or opened another.
    ASSERT_FALSE(editors().empty());
    EXPECT_EQ(editors().front()->group, MEDgroupNone) << "no field's line";
    MEDforEachEditor([](methodeditor& ed) {
        if (xwnd* o = ed.getWindowObject())
            XWNDclose(o, 1, 0);
        return true;
    });
}

class FieldListPages : public FieldList {
protected:
    FieldListPages()
    {
        // Both entry fields have the same position and differ only by page, eFirst on page 1 and
        // eSecond on page 2, so only one of them can be in view at a time.
        DataMaintTest::sources = {{"wOrders.cls", "class wOrders\nkind window\nfield 23 tPages 10 10 200 300\n"
                                                 "property 840 2\nfield 6 eFirst 20 20 20 100\nin tPages 1\n"
                                                 "field 6 eSecond 20 20 20 100\nin tPages 2\n"}};
    }
};

TEST_F(FieldListPages, SelectingAFieldOnAnotherPageMakesThatPageCurrent)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    WNDFLattach(w, true);
    wndfieldtree& t = *WNDFLwindowList()->tree;
    ASSERT_EQ(t.root->childCount(), 1);
    TREEnode* pane = t.root->childAt(1);
    EXPECT_EQ(pane->text, "tPages");
    ASSERT_EQ(pane->childCount(), 2) << "the pane's fields are below its node";
    EXPECT_EQ(pane->childAt(1)->text, "eFirst");
    EXPECT_EQ(pane->childAt(2)->text, "eSecond");
    fldbasic* second = t.fieldOf(pane->childAt(2));
    ASSERT_NE(second, nullptr);
    fldtpane* tabs = TPANEof(t.fieldOf(pane));
    ASSERT_NE(tabs, nullptr);
    // Checked first: if page 2 were current already, the selection below would prove nothing.
    ASSERT_EQ(tabs->fieldTab(second), 2);
    ASSERT_EQ(tabs->currentAbsolute(), 1);
    WNDFLselectNode(pane->childAt(2), false);
    EXPECT_EQ(tabs->currentAbsolute(), 2);
    EXPECT_TRUE(FLDMODisSelected(second));
}

TEST(FieldListText, NameIdentInheritedMarkAndIconEscape)
{
    FLDCREATE rec;
    fldbasic container(&rec);
    fldbasic f(&rec);
    f.parent = &container;
    f.number = 1;
    // Differs from number, so the text shows which of the two stands in for a missing name.
    f.ident = 7;
    EXPECT_EQ(WNDFLnodeText(&f, 0), "7") << "no name: the ident";
    FLDsetName(&container, &f, "eName");
    EXPECT_EQ(WNDFLnodeText(&f, 0), "eName");
    f.updateFlags |= FLDuInherited;
    EXPECT_EQ(WNDFLnodeText(&f, 0), "eName \x1b\x08" "00000892#");
    // Icon mode: the type's icon escape first, then the spacing escape, then the name.
    const std::string shown = WNDFLnodeText(&f, WNDFLmodeIcons);
    char icon[16];
    // Eight padded digits keep the escape at 11 characters whatever the icon's number, so the
    // positions below hold. With the closing null it needs 12 of the 16.
    std::snprintf(icon, sizeof icon, "\x1b\x09%08X#", unsigned(WNDFLtypeIcon(&f)));
    EXPECT_EQ(shown.substr(0, 11), icon);
    EXPECT_EQ(shown.substr(11, 11), "\x1b\x03" "00000020#");
    // Five characters only, because the inherited mark still follows the name in icon mode.
    EXPECT_EQ(shown.substr(22, 5), "eName");
    // The link was set by hand, so it is taken off by hand before the two locals are destroyed, f
    // first.
    f.parent = nullptr;
}

}  // namespace
