// The tree list's notation: its methods and properties with their parameters, and the node items
// they hand out (read, changed and kept after their node went).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "fields/attributes.h"
#include "listfields/tests/treefixture.h"
#include "listfields/tree.h"
#include "listfields/treenodeitem.h"
#include "rows/lsthandle.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "notation/params.h"
#include "values/fldval.h"

namespace {

// An answer, kept by the test.
struct answer {
    std::unique_ptr<fldval> v = std::make_unique<fldval>();
    int32_t getLong() const { return v->getLong(); }
    auto getBool() const { return v->getBool(); }
};

class TreeNotation : public TreeFixture {
protected:
    // A node item value, kept by the test, for a result that holds one.
    fldval* keep(const answer& result)
    {
        values.push_back(std::make_unique<fldval>());
        values.back()->setItemRef(result.v->getItemRef(true, true), true);
        return values.back().get();
    }
    fldval* copy(fldval* item)
    {
        values.push_back(std::make_unique<fldval>());
        values.back()->setItemRef(item->getItemRef(true, true), true);
        return values.back().get();
    }
    // A method or property of the tree.
    answer call(int id, std::vector<fldval*> given = {}, int op = FLDopGet, bool* handled = nullptr)
    {
        RECREF context;
        notationparams params(nullptr, &context, given.data(), -int32_t(given.size()));
        answer result;
        const bool done = TREEnotation(*tree, id, op, 0, params, *result.v);
        if (handled)
            *handled = done;
        return result;
    }
    // A request of a node item.
    static answer ask(fldval* item, int id, std::vector<fldval*> given = {}, int op = FLDopGet)
    {
        RECREF context;
        notationparams params(nullptr, &context, given.data(), -int32_t(given.size()));
        answer result;
        item->getItemRef(false, true)->callMethod(id, op, 0, params, *result.v);
        return result;
    }
    // A member after a property of the tree (m1.m2, or m1.m2.m3 with m3 the operation or a third
    // name), as a path hands it to the tree.
    answer member(int m1, int m2, int m3, std::vector<fldval*> given = {}, bool* handled = nullptr)
    {
        RECREF context;
        notationparams params(nullptr, &context, given.data(), -int32_t(given.size()));
        answer result;
        const bool done = TREEnotation(*tree, m1, m2, m3, params, *result.v);
        if (handled)
            *handled = done;
        return result;
    }
    static TREEnode* nodeOf(fldval* v) { return fldtree::nodeOfValue(*v); }
    static TREEnode* nodeOf(const answer& a) { return fldtree::nodeOfValue(*a.v); }
    static std::string textOf(const answer& a)
    {
        const unsigned char* d = nullptr;
        int32_t n = 0;
        a.v->getCharData(STRtagOs, d, n);
        return d ? std::string(reinterpret_cast<const char*>(d), size_t(n)) : std::string();
    }
    // A top-level node added by method 44; its item kept.
    fldval* top(const std::string& s, int32_t ident = 0)
    {
        answer r = call(44, {text(s), number(ident)});
        return keep(r);
    }
    fldval* child(fldval* parent, const std::string& s)
    {
        answer r = ask(parent, 44, {text(s)});
        return keep(r);
    }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int32_t r = 1; r <= tree->getLineCount(); ++r) {
            const TREEnode* n = tree->nodeOfRow(r);
            out.push_back(std::string(size_t(2 * (n->level - 1)), ' ') + n->text);
        }
        return out;
    }

};

TEST_F(TreeNotation, AddingTopLevelNodesAtTheEndBeforeAndAfterANodesTopLevelAncestor)
{
    answer only = call(44, {text("A")});
    TREEnode* a = nodeOf(only);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ident, 0);
    EXPECT_EQ(a->text, "A");
    fldval* b = top("B", 7);
    fldval* b1 = child(b, "B1");
    ask(b, 763);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "  B1"}));
    // After the last top-level node (given by its child): after its shown descendants.
    answer after = call(46, {b1, text("C")});
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "  B1", "C"}));
    EXPECT_EQ(nodeOf(after)->level, 1);
    call(45, {b1, text("Before B"), number(3)});
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "Before B", "B", "  B1", "C"}));
    // Without a node to stand by: appended, the text still parameter 2.
    call(45, {number(0), text("Z")});
    EXPECT_EQ(rows().back(), "Z");
    EXPECT_EQ(call(53).getLong(), 5);
    EXPECT_EQ(call(938).getLong(), 6);
}

TEST_F(TreeNotation, DeletingANodeLeavesItsItemsWithoutANode)
{
    fldval* a = top("A");
    fldval* a1 = child(a, "A1");
    fldval* kept = copy(a1);
    top("B");
    EXPECT_EQ(call(49, {a}).getBool(), fvbYes);
    EXPECT_EQ(rows(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(call(938).getLong(), 1);
    // The same item again names no node.
    EXPECT_EQ(call(49, {a}).getBool(), fvbNo);
    // A copy of a descendant's item: reads answer 0, assignments 1 and change nothing.
    EXPECT_EQ(nodeOf(kept), nullptr);
    EXPECT_EQ(ask(kept, 25).getLong(), 0);
    EXPECT_EQ(ask(kept, 1, {text("again")}, FLDopAssign).getLong(), 1);
    EXPECT_EQ(nodeOf(ask(kept, 40, {text("x")})), nullptr);
    EXPECT_EQ(call(938).getLong(), 1);
}

TEST_F(TreeNotation, MovingNodesKeepsTheirExpandedStateAndRefusesTheirOwnDescendants)
{
    fldval* a = top("A");
    fldval* a1 = child(a, "A1");
    child(a1, "A11");
    fldval* b = top("B");
    ask(a, 763);
    ask(a1, 763);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "  A1", "    A11", "B"}));
    // Into its own descendant: refused, nothing changes.
    EXPECT_EQ(call(1089, {a, a1, number(1)}).getBool(), fvbNo);
    EXPECT_EQ(call(49, {a, a1}).getBool(), fvbNo);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "  A1", "    A11", "B"}));
    // As B's last child, still expanded: its child shows as soon as B does.
    EXPECT_EQ(call(1089, {a1, b, number(1)}).getBool(), fvbYes);
    ask(b, 763);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "  A1", "    A11"}));
    EXPECT_EQ(ask(a1, 768).getLong(), 2);
    EXPECT_EQ(ask(a1, 765).getLong(), 1);
    // After a top-level node: the next top-level row.
    EXPECT_EQ(call(1089, {b, a}).getBool(), fvbYes);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "  A1", "    A11"}));
    // 49 with a target: the node becomes the target's last child.
    EXPECT_EQ(call(49, {a, b}).getBool(), fvbYes);
    EXPECT_EQ(nodeOf(a)->parent, nodeOf(b));
    EXPECT_EQ(nodeOf(a)->level, 2);
    EXPECT_EQ(call(1089, {a}).getBool(), fvbNo);
}

TEST_F(TreeNotation, NodeItemsReadAndChangeTheirNode)
{
    fldval* a = top("A", 5);
    fldval* a1 = child(a, "A1");
    fldval* a2 = child(a, "A2");
    EXPECT_EQ(ask(a, 768).getLong(), 1);
    EXPECT_EQ(ask(a1, 768).getLong(), 2);
    EXPECT_EQ(ask(a, 53).getLong(), 2);
    EXPECT_EQ(textOf(ask(a1, 1)), "A1");
    EXPECT_EQ(nodeOf(ask(a2, 762)), nodeOf(a));
    EXPECT_EQ(ask(a, 762).getLong(), 0);
    EXPECT_EQ(nodeOf(ask(a, 40, {text("A2")})), nodeOf(a2));
    // 45 with a parameter 1 that is no node: position 0, which appends.
    ask(a, 45, {number(0), text("A0")});
    EXPECT_EQ(nodeOf(a)->lastChild()->text, "A0");
    ask(a, 46, {a1, text("A1b")});
    EXPECT_EQ(nodeOf(a)->childAt(2)->text, "A1b");
    ask(a1, 1, {text("First")}, FLDopAssign);
    ask(a1, 25, {number(42)}, FLDopAssign);
    EXPECT_EQ(nodeOf(a1)->text, "First");
    EXPECT_EQ(nodeOf(call(41, {number(5)})), nodeOf(a));
    EXPECT_EQ(nodeOf(call(827, {number(0), number(42), number(1)})), nodeOf(a1));
    EXPECT_EQ(nodeOf(call(826, {number(0), text("a2"), number(1), number(1)})), nodeOf(a2));
    EXPECT_EQ(nodeOf(call(826, {number(0), text("a2"), number(1)})), nullptr);
    // Expanding shows the children; the rows then name them.
    ask(a, 763);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "  First", "  A1b", "  A2", "  A0"}));
    EXPECT_EQ(call(939, {a2}).getLong(), 4);
    EXPECT_EQ(nodeOf(call(769, {number(2)})), nodeOf(a1));
    EXPECT_EQ(nodeOf(call(769, {number(9)})), nullptr);
    EXPECT_EQ(nodeOf(call(824, {a, number(1)})), nodeOf(a1));
    EXPECT_EQ(nodeOf(call(825, {a2})), nodeOf(a)->childAt(2));
    EXPECT_EQ(call(824, {number(3)}).getLong(), 0);
    // Selecting by 463 selects whatever the value.
    ask(a2, 463, {number(0)}, FLDopAssign);
    EXPECT_EQ(ask(a2, 463).getLong(), 1);
    ask(a, 764);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(call(939, {a2}).getLong(), 0);
    // Removing a child through its parent's item; with it gone the item answers nothing.
    EXPECT_EQ(ask(a, 49, {a2}).getLong(), 1);
    EXPECT_EQ(ask(a, 53).getLong(), 3);
    EXPECT_EQ(ask(a2, 768).getLong(), 0);
    ask(a, 755);
    EXPECT_EQ(ask(a, 53).getLong(), 0);
}

TEST_F(TreeNotation, CurrentNodeAndWholeTreeMethods)
{
    fldval* a = top("A");
    child(a, "A1");
    fldval* b = top("B");
    child(b, "B1");
    EXPECT_EQ(call(761, {b}).getBool(), fvbYes);
    answer current = call(754);
    EXPECT_EQ(nodeOf(current), nodeOf(b));
    call(763);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "  A1", "B", "  B1"}));
    EXPECT_EQ(nodeOf(current = call(754)), nodeOf(b));
    call(764);
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(call(761, {number(0)}).getBool(), fvbNo);
    EXPECT_EQ(nodeOf(current = call(754)), nullptr);
    bool handled = false;
    answer can = call(754, {}, FLDopCanAssign, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(can.getBool(), fvbNo);
    call(755);
    EXPECT_EQ(tree->getLineCount(), 0);
    EXPECT_EQ(call(938).getLong(), 0);
}

TEST_F(TreeNotation, MembersAfterTheCurrentNodeAndAParentNodeAreTheNodes)
{
    enum { name = 1, type = 4, assign = 9, ident = 25, current = 754, parent = 762 };
    fldval* a = top("A", 7);
    fldval* a1 = child(a, "A1");
    ask(a, 763);
    ASSERT_EQ(call(761, {a1}).getBool(), fvbYes);
    EXPECT_EQ(textOf(member(current, name, 0)), "A1");
    EXPECT_EQ(textOf(member(current, parent, name)), "A");
    EXPECT_EQ(member(current, parent, ident).getLong(), 7);
    // An assignment to a member goes to the node.
    member(current, name, assign, {text("First")});
    EXPECT_EQ(nodeOf(a1)->text, "First");
    // The property's own type is not the node's.
    bool handled = true;
    member(current, type, 0, {}, &handled);
    EXPECT_FALSE(handled);
    // A node item's parent node the same way; a top-level node has none, and neither then has a name.
    EXPECT_EQ(textOf(ask(a1, parent, {}, name)), "A");
    EXPECT_EQ(textOf(ask(a, parent, {}, name)), "");
    EXPECT_EQ(call(761, {number(0)}).getBool(), fvbNo);
    EXPECT_EQ(textOf(member(current, name, 0)), "");
}

TEST_F(TreeNotation, SpacingsAndMarginsBeyondAWindowAreKeptWithinSixteenBits)
{
    enum { leftMargin = 750, extraSpacing = 752 };
    const struct {
        int id;
        int32_t given, kept;
    } cases[] = {
        {extraSpacing, 2000000000, TREEmostSpacing},
        {extraSpacing, -2000000000, -TREEmostSpacing},
        {extraSpacing, 3, 3},
        {leftMargin, 2147483647, TREEmostSpacing},
        {leftMargin, 20, 20},
    };
    for (const auto& c : cases) {
        call(c.id, {number(c.given)}, FLDopAssign);
        EXPECT_EQ(call(c.id).getLong(), c.kept) << c.id << " " << c.given;
    }
    // The rows keep a height of at least one pixel.
    call(extraSpacing, {number(-TREEmostSpacing)}, FLDopAssign);
    EXPECT_GE(tree->lineHeight, 1);
}

}  // namespace

namespace {

TEST_F(TreeNotation, AnEmptyTreeInADesignShowsPlaceholdersThatItsInitialNodesReplace)
{
    // Initial nodes of one node, taken from the window's running tree.
    tree->addNode("Fruit", 1, 0, false, nullptr, 0, nullptr, nullptr, false);
    auto initial = std::make_unique<fldval>();
    lsthandle levels;
    levels.define(1);
    tree->exportLevelList(nullptr, *levels.list(), false, false);
    initial->setList(levels.list(), true, false);

    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.number = 2;
    rec.rect = qrect{210, 10, 389, 209};
    rec.design = true;
    tree = new fldtree(&rec);
    tree->updateFlags |= FLDuClassField;
    tree->setDefaults();
    tree->createWindow(rec);
    ASSERT_EQ(tree->topLevelCount(), 3);
    EXPECT_EQ(tree->getLineCount(), 7) << "the second node shows its four children";
    TREEnode* open = tree->nodeOfRow(2);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->expanded());
    ASSERT_EQ(open->childCount(), 4);
    EXPECT_TRUE(open->childAt(3)->canExpand());
    EXPECT_FALSE(open->childAt(1)->canExpand());
    EXPECT_EQ(tree->nodeOfRow(7)->ident, 3);
    EXPECT_FALSE(tree->nodeOfRow(1)->text.empty());
    EXPECT_TRUE(call(753).v->type() != fftList) << "the placeholders are not the class's initial nodes";

    EXPECT_EQ(call(753, {initial.get()}, FLDopAssign).getBool(), fvbYes);
    ASSERT_EQ(tree->getLineCount(), 1);
    EXPECT_EQ(tree->nodeOfRow(1)->text, "Fruit");

    // Every initial node deleted: the placeholders again, not the last nodes.
    lsthandle none;
    none.define(1);
    none.addCol(nullptr, fftdesc{fftChar, 0, 20});
    fldval empty;
    empty.setList(none.list(), true, false);
    EXPECT_EQ(call(753, {&empty}, FLDopAssign).getBool(), fvbYes);
    EXPECT_EQ(tree->getLineCount(), 7);
    EXPECT_NE(tree->nodeOfRow(1)->text, "Fruit");
}

}  // namespace
