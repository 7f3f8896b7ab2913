// The design-time editor of a tree list's initial nodes: opened from the inspector's row of the
// design list, its nodes added, flagged and saved back into the field as a level list, opened
// again from what was saved, and left alone by a cancel.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <string>
#include <vector>

#include "app/startup.h"
#include "fields/attributes.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "ide/inspector/inspectordesign.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectorinfo.h"
#include "ide/inspector/inspectorwin.h"
#include "ide/popups/popupeditors.h"
#include "ide/popups/popuptreenodes.h"
#include "ide/tests/designwindowfixture.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "listfields/tree.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/windesign.h"
#include "windows/windesignsel.h"

namespace {

constexpr int designList = 753;

class TreeNodesEditor : public idetest::DataMaintDisplayTest {
protected:
    TreeNodesEditor()
    {
        sources = {{"wPlaces.cls", "class wPlaces\nkind window\nfield 20 tlPlaces 10 10 200 160\n"}};
        answersBoxes = true;
    }

    void setUpBeforeDisplay() override { APPregisterLayers(); }

    void closeWindows() override
    {
        if (treenodeswindow* w = TREEDopenEditor())
            w->cancel();
        POPkeepPopupWindow(nullptr);
        PRPcloseWindow();
    }

    // The tree list of the class, open in a design window and shown by the inspector.
    fldtree* designTree()
    {
        fldwindesign* w = idetest::openDesign(*library, "wPlaces");
        if (!w)
            return nullptr;
        fldtree* tree = TREEasTree(idetest::classField(w, 1));
        if (tree)
            PRPinspectDesign(tree, true);
        return tree;
    }

    // Opens the editor on the tree's design list as the inspector's row does.
    treenodeswindow* openEditor()
    {
        // The value as the inspector's row holds it.
        shown.setNull(fftChar, 0);
        PRPgetValue(shown, *PRPcurrent(), designList, 0, nullptr);
        qpropedit record;
        record.propertyId = designList;
        record.value = &shown;
        record.inspector = PRPcurrent();
        record.x = 40;
        record.y = 40;
        if (!POPopenEditor(record, POPfactoryOf(designList), false))
            return nullptr;
        return TREEDopenEditor();
    }

    fldval shown;  // the value the editor opens on

    // The design list's rows: each node's text (its last level column), stored-editable flag,
    // expandable bit and ident.
    static std::vector<std::string> rowsOf(fldtree& tree)
    {
        std::vector<std::string> out;
        if (!tree.designList)
            return out;
        qlist& l = *tree.designList;
        const int levels = l.colCnt() - TREEDattributeColumns;
        for (int32_t row = 1; row <= l.rowCount(); ++row) {
            std::string text;
            for (int col = 1; col <= levels; ++col) {
                fldval v;
                l.getColVal(row, col, fftChar, 0, v);
                if (std::string t = FLDvalueText(v); !t.empty())
                    text = std::string(size_t(col - 1) * 2, ' ') + t;
            }
            fldval editable, state, ident;
            l.getColVal(row, levels + 3, fftBool, 0, editable);
            l.getColVal(row, levels + 4, fftInteger, 0, state);
            l.getColVal(row, levels + 2, fftInteger, 0, ident);
            out.push_back(text + (editable.getBool() == fvbYes ? " editable" : "") +
                          ((state.getLong() & TREEnExpandable) ? " expandable" : "") + " #" +
                          std::to_string(ident.getLong()));
        }
        return out;
    }
};

TEST_F(TreeNodesEditor, NodesAddedAndFlaggedAreSavedAndOpenAgain)
{
    fldtree* tree = designTree();
    ASSERT_NE(tree, nullptr);
    // The inspector lists the design list among the tree's properties, with its popup.
    EXPECT_TRUE(PRPlistContains(PROPitemKindList(FLDkindTreeList), designList));
    EXPECT_NE(POPfactoryOf(designList), nullptr);
    treenodeswindow* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    fldtreedesign* nodes = editor->tree;
    ASSERT_NE(nodes, nullptr);
    // A tree without initial nodes shows one, editable in the editor but not kept so.
    ASSERT_EQ(nodes->listLineCount(), 1);
    TREEnode* first = nodes->nodeOfRow(1);
    EXPECT_EQ(first->text, "New node");
    EXPECT_TRUE(first->state & TREEnEditable);
    EXPECT_FALSE(first->extra & TREExStoredEditable);

    nodes->setListCurrentLine(1);
    TREEnode* child = editor->addNode(TREEDfieldAddChild);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent, first);
    EXPECT_EQ(nodes->listCurrentLine(), nodes->rowOfNode(child));
    TREEnode* sibling = editor->addNode(TREEDfieldAddSibling);
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(sibling->parent, first);
    TREEnode* top = editor->addNode(TREEDfieldAddTop);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->parent, nullptr);
    EXPECT_EQ(nodes->listLineCount(), 4);

    // The context menu's commands act on the node the menu opened for.
    nodes->setMenuNode(child, {});
    ASSERT_TRUE(nodes->command(TREEDcmdEditable));
    EXPECT_EQ(nodes->menuNode(), nullptr);
    nodes->setMenuNode(top, {});
    ASSERT_TRUE(nodes->command(TREEDcmdExpandable));
    top->ident = 7;
    nodes->setMenuNode(sibling, {});
    sibling->ident = 9;
    ASSERT_TRUE(nodes->command(TREEDcmdClearIdent));
    EXPECT_FALSE(nodes->command(TREEDcmdClearIdent)) << "no menu node";

    editor->save();
    EXPECT_EQ(TREEDopenEditor(), nullptr);
    EXPECT_EQ(rowsOf(*tree), (std::vector<std::string>{"New node #0", "  New child editable #0",
                                                        "  New sibling #0", "New node expandable #7"}));

    // Opened again, the editor shows the saved nodes, each editable inside it, keeping the flag
    // the class keeps.
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    nodes = editor->tree;
    ASSERT_EQ(nodes->listLineCount(), 4);
    EXPECT_EQ(nodes->nodeOfRow(2)->text, "New child");
    EXPECT_TRUE(nodes->nodeOfRow(2)->extra & TREExStoredEditable);
    EXPECT_FALSE(nodes->nodeOfRow(3)->extra & TREExStoredEditable);
    EXPECT_TRUE(nodes->nodeOfRow(3)->state & TREEnEditable);

    // Deleting the current node makes the row before it current; a cancel keeps the property.
    nodes->setListCurrentLine(3);
    editor->deleteCurrent();
    EXPECT_EQ(nodes->listLineCount(), 3);
    EXPECT_EQ(nodes->listCurrentLine(), 2);
    editor->deleteAll(true);
    EXPECT_EQ(nodes->listLineCount(), 0);
    fldevent cancel(FLDevCancel, editor, nullptr, nullptr, FLDgetHwnd(editor), true, 0, nullptr);
    qevent* out = nullptr;
    editor->sendEventToOwner(cancel, out);
    EXPECT_EQ(TREEDopenEditor(), nullptr);
    EXPECT_EQ(rowsOf(*tree).size(), 4u);
}

TEST_F(TreeNodesEditor, TheIdentWindowTakesANumberAndLeavesTheIdentForAnyOtherText)
{
    fldtree* tree = designTree();
    ASSERT_NE(tree, nullptr);
    treenodeswindow* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    TREEnode* node = editor->tree->nodeOfRow(1);
    for (const auto& [typed, ident] : std::vector<std::pair<std::string, int32_t>>{{"42", 42}, {"x1", 42}, {"", 42}, {"-3", -3}}) {
        SCOPED_TRACE(typed);
        editor->tree->setMenuNode(node, {});
        auto* w = new treeidentwindow(editor->tree, node, 60, 60);
        ASSERT_TRUE(w->open());
        fldbasic* entry = WNDfieldByNumber(w, TREEDfieldIdent);
        ASSERT_NE(entry, nullptr);
        FLDsetText(entry, STRtagInternal, typed.data(), int32_t(typed.size()), false);
        w->commit();
        EXPECT_EQ(node->ident, ident);
        EXPECT_EQ(editor->tree->menuNode(), nullptr);
    }
}

TEST(TreeNodesPlace, AWindowNearTheEdgesStaysInsideTheWorkArea)
{
    const qrect area{0, 0, 800, 600};
    struct kase {
        qrect window, expected;
    } cases[] = {
        {{100, 100, 300, 330}, {100, 100, 300, 330}},  // inside: kept
        {{700, 100, 900, 330}, {595, 100, 795, 330}},  // past the right edge: 5 inside it
        {{100, 500, 300, 730}, {100, 365, 300, 595}},  // past the bottom: moved up
        {{100, 200, 300, 800}, {100, 200, 300, 800}},  // taller than the area: its top stays
    };
    for (const kase& c : cases) {
        const qrect r = TREEDkeepInside(c.window, area, TREEDworkAreaInset);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

}  // namespace
