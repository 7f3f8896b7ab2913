// The tree list's in-place editor: opened by a click on the current row's text or by method 279,
// ended by a click outside or the focus leaving (events 61 and 62, or 78 to 80 for a column, each
// with its node, text and column), refused, and cancelled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/eventmessage.h"
#include "core/keys.h"
#include "core/strings.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "listfields/tests/treefixture.h"
#include "fields/tree.h"
#include "listfields/tree.h"
#include "listfields/treeeditor.h"
#include "listfields/treenodeitem.h"
#include "notation/params.h"
#include "platform/wnd.h"
#include "values/fldval.h"

namespace {

// What an event carried: its code, node, text and column.
struct Carried {
    int32_t code = 0;
    std::string node, text;
    int32_t column = -1;
};

class TreeEditor : public TreeFixture {
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        other = addField(window, 2, qrect{220, 10, 320, 30});
        // The tree is the focus and the hot field, as after a click on its window.
        FLDsetFocusField(tree);
        FLDsetHotField(tree);
        method = [this](evtmessage& m) {
            Carried c;
            c.code = m.code;
            for (int i = 1; i < m.paramCount; ++i) {
                if (!m.params[i])
                    continue;
                if (m.paramKind[i] == TREEparNode) {
                    if (TREEnode* n = fldtree::nodeOfValue(*m.params[i]))
                        c.node = n->text;
                } else if (m.paramKind[i] == TREEparText) {
                    const unsigned char* d = nullptr;
                    int32_t length = 0;
                    m.params[i]->getCharData(STRtagOs, d, length);
                    c.text = d ? std::string(reinterpret_cast<const char*>(d), size_t(length)) : std::string();
                } else if (m.paramKind[i] == TREEparColumn) {
                    c.column = m.params[i]->getLong();
                }
            }
            carried.push_back(c);
            if (refuse == m.code)
                m.result = EVTresultDiscarded;
        };
    }

    TREEnode* add(const std::string& s, bool editable = true)
    {
        return tree->addNode(s, 0, 0, editable, nullptr, 0, nullptr, nullptr, false);
    }
    void press(qpoint p)
    {
        const qkey k = qkey::fromModifiers();
        os::Win w = FLDgetHwnd(tree);
        tree->mouseEvent(w, FLDmLeftDown, k, p, true);
        if (WNDhasCapture(w, 1))
            tree->mouseEvent(w, FLDmLeftUp, k, p, true);
    }
    qpoint onText(int32_t row)
    {
        const qrect r = tree->textRect(row, tree->nodeOfRow(row));
        return qpoint{int16_t(r.left + 2), int16_t(r.top + 2)};
    }
    void type(const std::string& s)
    {
        fldtreeentry* e = tree->entry;
        for (char ch : s)
            e->keyEvent(FLDgetHwnd(e), FLDmKeyDown, qkey::qkeyChar(static_cast<unsigned char>(ch), false, false, false),
                        true);
    }
    // A click in the tree's window outside the entry, as the entry holding the mouse sees it.
    bool clickOutside()
    {
        fldtreeentry* e = tree->entry;
        return e->mouseEvent(FLDgetHwnd(e), FLDmLeftDown, qkey::fromModifiers(), qpoint{-20, 60}, true);
    }
    // The focus leaving the entry for another field (a Tab).
    bool leaveFor(fldbasic* to)
    {
        fldevent leave(FLDevForward, to, nullptr, nullptr, 0, false, 0, nullptr);
        leave.forwardedCode = FLDevTab;
        qevent* out = nullptr;
        tree->entry->sendEventToOwner(leave, out);
        return out != &EVTemptyEvent;
    }
    std::vector<int32_t> carriedCodes() const
    {
        std::vector<int32_t> out;
        for (const Carried& c : carried)
            if (c.code >= TREEevIconClick)
                out.push_back(c.code);
        return out;
    }
    const Carried* last(int32_t code) const
    {
        for (auto it = carried.rbegin(); it != carried.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }
    bool callEdit(int32_t column, bool focusFirst)
    {
        fldval c, f;
        c.setLong(column);
        f.setBool(focusFirst ? fvbYes : fvbNo, 0);
        std::vector<fldval*> given{&c, &f};
        RECREF context;
        notationparams params(nullptr, &context, given.data(), -int32_t(given.size()));
        fldval result;
        EXPECT_TRUE(TREEnotation(*tree, 279, FLDopGet, 0, params, result));
        return result.getBool() == fvbYes;
    }

    fldbasic* other = nullptr;
    std::vector<Carried> carried;
    int32_t refuse = 0;
};

TEST_F(TreeEditor, OnlyAClickOnTheCurrentEditableRowsTextOpensTheEditor)
{
    add("Apples");
    add("Pears", false);
    FLDsetFocusField(tree);
    // Not current: the click makes the row current, nothing more.
    press(onText(1));
    EXPECT_EQ(tree->getCurrentLine(), 1);
    EXPECT_EQ(tree->editor, nullptr);
    // Current and editable: the editor opens over the text, all of it selected, with the focus.
    press(onText(1));
    ASSERT_NE(tree->editor, nullptr);
    EXPECT_EQ(tree->editor->column, 1);
    EXPECT_EQ(tree->entry->str(), "Apples");
    EXPECT_EQ(tree->entry->anchor, 0);
    EXPECT_EQ(tree->entry->caret, 6);
    EXPECT_EQ(FLDglobals().focus, tree->entry);
    tree->entry->cancel();
    // A node that is not editable: the click is the list's.
    press(onText(2));
    press(onText(2));
    EXPECT_EQ(tree->getCurrentLine(), 2);
    EXPECT_EQ(tree->editor, nullptr);
}

TEST_F(TreeEditor, AClickOutsideTakesTheTextAfterEventSixtyOneAgrees)
{
    TREEnode* a = add("Apples");
    FLDsetFocusField(tree);
    tree->setCurrentLine(1, true);
    ASSERT_TRUE(callEdit(1, false));
    type("Plums");
    EXPECT_EQ(a->text, "Apples");
    EXPECT_TRUE(clickOutside());
    EXPECT_EQ(a->text, "Plums");
    EXPECT_EQ(tree->editor, nullptr);
    EXPECT_EQ(carriedCodes(), (std::vector<int32_t>{TREEevRename, TREEevRenamed}));
    // Event 61 comes with the new text and the node still as it was; 62 after the change.
    ASSERT_NE(last(TREEevRename), nullptr);
    EXPECT_EQ(last(TREEevRename)->text, "Plums");
    EXPECT_EQ(last(TREEevRename)->node, "Apples");
    EXPECT_EQ(last(TREEevRenamed)->node, "Plums");
    EXPECT_EQ(last(TREEevRenamed)->text, "Plums");
    EXPECT_EQ(tree->editedNode, nullptr);
    EXPECT_FALSE(WNDisWindowVisible(FLDgetHwnd(tree->entry)));
}

TEST_F(TreeEditor, ARefusedEndKeepsTheEditorOpenWithTheTypedText)
{
    TREEnode* a = add("Apples");
    FLDsetFocusField(tree);
    tree->setCurrentLine(1, true);
    ASSERT_TRUE(callEdit(1, false));
    type("Figs");
    refuse = TREEevRename;
    clickOutside();
    EXPECT_EQ(a->text, "Apples");
    ASSERT_NE(tree->editor, nullptr);
    EXPECT_EQ(tree->entry->str(), "Figs");
    EXPECT_EQ(carriedCodes(), (std::vector<int32_t>{TREEevRename}));
    // The focus leaving ends it too, once the method agrees.
    refuse = 0;
    leaveFor(other);
    EXPECT_EQ(a->text, "Figs");
    EXPECT_EQ(tree->editor, nullptr);
    EXPECT_EQ(carriedCodes(), (std::vector<int32_t>{TREEevRename, TREEevRename, TREEevRenamed}));
}

TEST_F(TreeEditor, TheCancelKeySendsSixtyTwoAndLeavesTheText)
{
    TREEnode* a = add("Apples");
    FLDsetFocusField(tree);
    tree->setCurrentLine(1, true);
    ASSERT_TRUE(callEdit(1, false));
    type("Kiwi");
    fldtreeentry* e = tree->entry;
    EXPECT_TRUE(e->keyEvent(FLDgetHwnd(e), FLDmKeyDown, qkey::qkeyVirtual(VCHescape, false, false, false), true));
    EXPECT_EQ(a->text, "Apples");
    EXPECT_EQ(tree->editor, nullptr);
    EXPECT_EQ(carriedCodes(), (std::vector<int32_t>{TREEevRenamed}));
    EXPECT_EQ(last(TREEevRenamed)->node, "Apples");
    EXPECT_EQ(FLDglobals().focus, tree);
}

TEST_F(TreeEditor, AnEditBegunAsTheLastOneEndsKeepsTheFocusAndTakesTheNextKeys)
{
    TREEnode* a = add("Apples");
    TREEnode* b = add("Pears");
    FLDsetFocusField(tree);
    tree->setCurrentLine(1, true);
    // The method told of the first rename moves on to the next node and renames it, as a
    // program does from its renamed event; then once more for the end by a click.
    auto told = method;
    int chained = 0;
    method = [&](evtmessage& m) {
        told(m);
        if (m.code == TREEevRenamed && chained < 2) {
            ++chained;
            tree->setCurrentLine(chained == 1 ? 2 : 1, true);
            EXPECT_TRUE(callEdit(1, true));
        }
    };
    ASSERT_TRUE(callEdit(1, false));
    type("Plums");
    // Ended by a Tab: the leaving is discarded, the new edit has the focus and the hot state.
    EXPECT_FALSE(leaveFor(other));
    EXPECT_EQ(a->text, "Plums");
    ASSERT_NE(tree->editor, nullptr);
    EXPECT_EQ(tree->editor->node, b);
    EXPECT_EQ(FLDglobals().focus, tree->entry);
    EXPECT_EQ(FLDglobals().hot, tree->entry);
    type("Figs");
    EXPECT_EQ(tree->entry->str(), "Figs");
    // Ended by a click outside: the focus stays in the edit begun in its place.
    EXPECT_TRUE(clickOutside());
    EXPECT_EQ(b->text, "Figs");
    ASSERT_NE(tree->editor, nullptr);
    EXPECT_EQ(tree->editor->node, a);
    EXPECT_EQ(FLDglobals().focus, tree->entry);
    EXPECT_TRUE(WNDhasCapture(FLDgetHwnd(tree->entry), 1));
    // Without a new edit the leaving goes ahead as before.
    type("Kiwi");
    EXPECT_TRUE(leaveFor(other));
    EXPECT_EQ(a->text, "Kiwi");
    EXPECT_EQ(tree->editor, nullptr);
    EXPECT_EQ(carriedCodes(), (std::vector<int32_t>{TREEevRename, TREEevRenamed, TREEevRename, TREEevRenamed,
                                                    TREEevRename, TREEevRenamed}));
}

TEST_F(TreeEditor, AColumnEditAsksSeventyEightAndBuildsTheColumnValues)
{
    tree->setColumnCount(3);
    tree->setWidths("80,50,50");
    TREEnode* a = add("Apples");
    FLDsetFocusField(tree);
    tree->setCurrentLine(1, true);
    // Refused by event 78: no editor.
    refuse = TREEevColumnEdit;
    EXPECT_FALSE(callEdit(3, false));
    EXPECT_EQ(tree->editor, nullptr);
    refuse = 0;
    // Column 3 of a node without column values: the tab made first, one more, then the text.
    ASSERT_TRUE(callEdit(3, false));
    EXPECT_EQ(tree->editor->column, 3);
    EXPECT_EQ(tree->entry->str(), "");
    type("x");
    clickOutside();
    EXPECT_EQ(a->columnValuesText(), "\t\tx");
    EXPECT_EQ(a->text, "Apples");
    EXPECT_EQ(tree->editor, nullptr);
    EXPECT_EQ(carriedCodes(), (std::vector<int32_t>{TREEevColumnEdit, TREEevColumnEdit, TREEevColumnEnd,
                                                    TREEevColumnChanged}));
    EXPECT_EQ(last(TREEevColumnEnd)->column, 3);
    EXPECT_EQ(last(TREEevColumnEnd)->text, "x");
    EXPECT_EQ(last(TREEevColumnChanged)->column, 3);
    EXPECT_EQ(last(TREEevColumnChanged)->node, "Apples");
    // A click on a cell of column 2 of the current row starts an edit there.
    const qrect cell = tree->columnRect(1, a, 2, false);
    press(qpoint{int16_t(cell.left + 5), int16_t(cell.top + 2)});
    ASSERT_NE(tree->editor, nullptr);
    EXPECT_EQ(tree->editor->column, 2);
    // Left by the focus with a text typed: part 2 is replaced.
    type("7");
    leaveFor(other);
    EXPECT_EQ(a->columnValuesText(), "\t7\tx");
}

TEST_F(TreeEditor, TheEntryFitsItsTextAndATextHiddenToTheRightIsScrolledIntoViewFirst)
{
    TREEnode* a = add("");
    add(std::string(40, 'W'));
    FLDsetFocusField(tree);
    tree->setCurrentLine(1, true);
    ASSERT_TRUE(callEdit(1, false));
    qrect r;
    FLDgetRectInParent(tree->entry, r);
    EXPECT_EQ(r.right - r.left + 1, TREEeditorSlack);
    tree->entry->cancel();
    (void)a;
    // The long text leaves the window on the right: the rows scroll until it starts in view.
    WNDsetWindowLong(FLDgetHwnd(tree), -16, WNDgetWindowLong(FLDgetHwnd(tree), -16) | FLDstyleHScroll);
    tree->recalcWidth();
    tree->setCurrentLine(2, true);
    ASSERT_TRUE(callEdit(1, false));
    EXPECT_GT(tree->scrollOffset(), 0);
    const qrect t = tree->textRect(2, tree->nodeOfRow(2));
    EXPECT_GE(t.left, 0);
    tree->entry->cancel();
}

TEST_F(TreeEditor, AClickOnTheExpandBoxTogglesWithoutMovingTheCurrentRow)
{
    TREEnode* a = add("Fruit");
    tree->addNode("Apples", 0, 0, false, a, 0, nullptr, nullptr, false);
    add("Nuts");
    tree->setCurrentLine(2, true);
    const qrect box = tree->boxRect(1, a);
    press(qpoint{int16_t((box.left + box.right) / 2), int16_t(box.top + 2)});
    EXPECT_TRUE(a->expanded());
    EXPECT_EQ(tree->getLineCount(), 3);
    EXPECT_EQ(tree->nodeOfRow(tree->getCurrentLine())->text, "Nuts");

    // A second quick press on the box comes as a double click: the node closes again, wherever
    // the current row is.
    const qpoint onBox{int16_t((box.left + box.right) / 2), int16_t(box.top + 2)};
    os::Win w = FLDgetHwnd(tree);
    tree->mouseEvent(w, FLDmLeftDouble, qkey::fromModifiers(), onBox, true);
    tree->mouseEvent(w, FLDmLeftUp, qkey::fromModifiers(), onBox, true);
    EXPECT_FALSE(a->expanded());
    EXPECT_EQ(tree->getLineCount(), 2);
}

TEST_F(TreeEditor, LeftAndRightMoveThroughTheLevels)
{
    TREEnode* a = add("Fruit");
    tree->addNode("Apples", 0, 0, false, a, 0, nullptr, nullptr, false);
    TREEnode* e = add("Empty");
    e->state |= TREEnExpandable;
    FLDsetFocusField(tree);
    tree->setCurrentLine(1, true);
    os::Win w = FLDgetHwnd(tree);
    const auto key = [&](uint8_t v) { tree->keyEvent(w, FLDmKeyDown, qkey::qkeyVirtual(v, false, false, false), true); };
    key(VCHleft);  // top level and collapsed: nothing
    EXPECT_EQ(tree->getCurrentLine(), 1);
    key(VCHright);  // expands
    EXPECT_TRUE(a->expanded());
    key(VCHright);  // to the first child
    EXPECT_EQ(tree->getCurrentLine(), 2);
    key(VCHleft);  // back to the parent
    EXPECT_EQ(tree->getCurrentLine(), 1);
    key(VCHleft);  // collapses
    EXPECT_FALSE(a->expanded());
    // Right on an expanded node without children collapses it.
    tree->setCurrentLine(2, true);
    key(VCHright);
    EXPECT_TRUE(e->expanded());
    key(VCHright);
    EXPECT_FALSE(e->expanded());
}

}  // namespace
