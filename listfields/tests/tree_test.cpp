// The tree list on the headless display: nodes and their rows, adding (sorted and not), moving,
// removing, expanding and collapsing with their events, searching, and the path and level lists
// that build a tree and that a tree writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/eventmessage.h"
#include "core/strings.h"
#include "fields/drag.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "listfields/tree.h"
#include "listfields/treenodeitem.h"
#include "notation/item.h"
#include "calc/valueref.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Drives a real tree in a window on the headless display and checks it mainly as text: rows()
// shows the nodes that have a row, shape() the whole tree with the hidden ones. SetUp opens the
// parent window, so make() can only follow it, and add() or addNode() then fills the tree. The
// fixture's `seen` gathers the events that count() counts, and `method` lets a case answer an
// event while the tree waits for the result. make() empties `seen`, so counts start with the new
// tree. A case deletes the trees it makes before the window goes.
class Tree : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        // The edges of a qrect belong to it, so 10 to 409 is 400 wide and 10 to 309 is 300 high.
        // The tree made later lies inside this window.
        window = openWindow(qrect{10, 10, 409, 309});
    }

    // Builds a child field of the window with a fresh record. The height counts pixels with both
    // edges included: 200 gives a bottom of 10 + 200 - 1 = 209.
    fldtree* make(int32_t height = 200)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 209, 10 + height - 1};
        auto* t = new fldtree(&rec);
        // Without this flag the tree sends no events at all, and the cases that count or refuse
        // events would see nothing.
        t->updateFlags |= FLDuClassField;
        t->setDefaults();
        t->createWindow(rec);
        // Whatever creating the field reported is dropped, so a case counts only what it causes
        // itself.
        seen.clear();
        return t;
    }
    // Adds a plain node: ident 0, icon 0, not editable, no column values and no existing node to
    // put back. Position 0 appends after the last sibling; positions from 1 insert.
    static TREEnode* add(fldtree* t, const std::string& text, TREEnode* parent = nullptr, int32_t position = 0)
    {
        return t->addNode(text, 0, 0, false, parent, position, nullptr, nullptr, false);
    }
    // The rows as texts, each indented by two spaces a level.
    static std::vector<std::string> rows(fldtree* t)
    {
        std::vector<std::string> out;
        for (int32_t r = 1; r <= t->getLineCount(); ++r) {
            const TREEnode* n = t->nodeOfRow(r);
            // Levels count from 1 at the top, so level 1 gets no indent and level 3 gets 2 * (3 -
            // 1) = 4 spaces.
            out.push_back(std::string(size_t(2 * (n->level - 1)), ' ') + n->text);
        }
        return out;
    }
    // The whole tree, hidden nodes too: text{children}.
    static std::string shape(const TREEnode* n)
    {
        // Recurses through the children vector and never asks for rows, which is why collapsed
        // parts appear too. The comma goes before each child but the first.
        std::string s = n->text;
        if (!n->children.empty()) {
            s += "{";
            for (size_t i = 0; i < n->children.size(); ++i)
                s += (i ? "," : "") + shape(n->children[i]);
            s += "}";
        }
        return s;
    }
    // Finds the top-level nodes by walking the rows and skipping those with a parent; the children
    // come from the recursion. This works because a top-level node has a row whatever is expanded.
    static std::string shape(fldtree* t)
    {
        std::string s;
        for (int32_t r = 1; r <= t->getLineCount(); ++r)
            if (const TREEnode* n = t->nodeOfRow(r); !n->parent)
                s += (s.empty() ? "" : " ") + shape(n);
        return s;
    }
    int count(int32_t code) const
    {
        int n = 0;
        for (const auto& s : seen)
            n += s.code == code;
        return n;
    }
    // A list of character columns, one row per entry.
    static qlist* textList(int columns, const std::vector<std::vector<std::string>>& cells)
    {
        // The caller owns the list and deletes it or hands it on. A line with fewer texts than
        // columns leaves its last cells unset, which is how the path lists get paths of different
        // lengths.
        auto* l = new qlist(LSTstandard);
        for (int c = 0; c < columns; ++c)
            l->addColumn(nullptr, fftdesc{fftChar, 0, 255});
        for (const auto& line : cells) {
            int32_t row = 0;
            // addRow writes the number of the new row back through the pointer, and the cells
            // below are stored at that number.
            l->addRow(&row);
            for (size_t c = 0; c < line.size(); ++c) {
                fldval v;
                v.setCharData(STRtagOs, line[c].data(), int32_t(line[c].size()), 0);
                // List columns count from 1 and the vector from 0.
                l->putColVal(row, int(c) + 1, v);
            }
        }
        return l;
    }
    // Reads a cell as characters whatever the column holds. A value without data gives a null
    // pointer, which must not reach the std::string constructor, so it becomes an empty text.
    static std::string cell(qlist& l, int32_t row, int col)
    {
        fldval v;
        l.getColVal(row, col, fftChar, 0, v);
        const unsigned char* d = nullptr;
        int32_t n = 0;
        v.getCharData(STRtagOs, d, n);
        return d ? std::string(reinterpret_cast<const char*>(d), size_t(n)) : std::string();
    }

    fldtest::RecWindow* window = nullptr;
};

TEST_F(Tree, NodesGetSerialsLevelsAndRowsOnlyWhenShown)
{
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    TREEnode* b = add(t, "B", a);
    TREEnode* c = add(t, "C", b);
    // The first node added has serial 2, not 1, and each further one takes the next number: A 2, B
    // 3, C 4.
    EXPECT_EQ(a->serial, 2u);
    EXPECT_EQ(c->serial, 4u);
    EXPECT_EQ((std::vector<int16_t>{a->level, b->level, c->level}), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(c->rootAncestor(), a);
    EXPECT_EQ(a->rootAncestor(), nullptr);
    EXPECT_TRUE(a->hasDescendant(c));
    // Children of a collapsed node have no rows.
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A"}));
    EXPECT_EQ(t->toggleRow(1, false), 1);
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "  B"}));
    // From no node the depth counts the top level too: A, B and C make 3. Below A it is 2 with
    // hidden nodes counted and 1 without them, because B is still collapsed and hides C.
    EXPECT_EQ(t->depthBelow(nullptr, true), 3);
    EXPECT_EQ(t->depthBelow(a, true), 2);
    EXPECT_EQ(t->depthBelow(a, false), 1);
    EXPECT_TRUE(TREEnode::isValid(c));
    delete t;
    // The pointer is stale by now and serves only as an address to ask about; reading through it
    // would be undefined.
    EXPECT_FALSE(TREEnode::isValid(c));
}

TEST_F(Tree, ANodeItemIsKnownAsOneAndNamesItsNodeOnlyWhileTheNodeLives)
{
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    TREEnode* b = add(t, "B", a);
    fldval held;
    held.setItemRef(NOTnewTreeNodeItem(RECREF{}, b, 0), true);
    notationitem* item = held.getItemRef(false, true);
    EXPECT_TRUE(NOTisTreeNodeItem(item));
    EXPECT_FALSE(NOTisTreeNodeItem(nullptr));
    // Without a tree the value's node is found wherever it lives; with one, the node is looked for
    // as belonging to that tree. Both give the same node here.
    EXPECT_EQ(fldtree::nodeOfValue(held), b);
    EXPECT_EQ(fldtree::nodeOfValue(held, t), b);
    t->deleteChildren(a);
    // Still a node item, but of no node any more.
    EXPECT_TRUE(NOTisTreeNodeItem(item));
    EXPECT_EQ(fldtree::nodeOfValue(held), nullptr);
    EXPECT_EQ(a->childCount(), 0);
    delete t;
}

TEST_F(Tree, ChildrenShownUnderAnExpandedParentGoAfterTheRowsOfTheSiblingsBeforeThem)
{
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    add(t, "Z");
    TREEnode* b = add(t, "B", a);
    add(t, "B1", b);
    add(t, "B2", b);
    add(t, "D", a);
    t->toggleRow(1, false);
    // B has row 2 only once A is open, so the two toggles cannot change places.
    t->toggleRow(2, false);
    ASSERT_EQ(rows(t), (std::vector<std::string>{"A", "  B", "    B1", "    B2", "  D", "Z"}));
    // Position 2 comes after B and its two shown children; no position appends.
    add(t, "C", a, 2);
    add(t, "E", a);
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "  B", "    B1", "    B2", "  C", "  D", "  E", "Z"}));
    EXPECT_EQ(shape(t), "A{B{B1,B2},C,D,E} Z");
    // A top-level position counts rows; one inside a node's shown descendants goes after them.
    add(t, "Y", nullptr, 8);
    // The rows before were A, B, B1, B2, C, D, E, Z, so position 8 was Z's row: Y takes it and Z
    // moves to row 9.
    EXPECT_EQ(t->nodeOfRow(8)->text, "Y");
    // Row 3 is B1, inside A's shown descendants on rows 2 to 7. A top-level node cannot stand
    // there, so X goes after the whole range, to row 8, and pushes Y to 9.
    add(t, "X", nullptr, 3);
    EXPECT_EQ(t->nodeOfRow(8)->text, "X");
    EXPECT_EQ(shape(t), "A{B{B1,B2},C,D,E} X Y Z");
    EXPECT_EQ(t->topLevelCount(), 4);
    EXPECT_EQ(t->lastTopNode()->text, "Z");
    // The field and the lookup must name the same node, also after insertions in front of the last
    // top-level one.
    EXPECT_EQ(t->lastTop, t->lastTopNode());
    delete t;
}

TEST_F(Tree, SortedChildrenTakeTheirPlaceAndAnEqualTextGoesFirst)
{
    struct Case {
        bool ignoreCase;
        std::vector<std::string> texts;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {false, {"m", "c", "x", "a"}, "P{a,c,m,x}"},
        {false, {"B", "a", "C"}, "P{B,C,a}"},
        {true, {"B", "a", "C"}, "P{a,B,C}"},
    };
    for (const Case& c : cases) {
        fldtree* t = make();
        t->sortChildren = true;
        t->sortIgnoresCase = c.ignoreCase;
        TREEnode* p = add(t, "P");
        // Position 1 is given each time to show that sorting overrules it: by position alone m, c,
        // x, a would end as a, x, c, m. When case counts, capitals come before small letters, so B
        // and C stand before a.
        for (const std::string& s : c.texts)
            add(t, s, p, 1);
        EXPECT_EQ(shape(t), c.expected);
        delete t;
    }
    // The new node with an equal text goes before the one already there, also on the rows.
    fldtree* t = make();
    t->sortChildren = true;
    TREEnode* p = add(t, "P");
    TREEnode* first = add(t, "same", p);
    // P is opened between the two additions, so the second node has to find its place among the
    // rows as well as among the children.
    t->toggleRow(1, false);
    TREEnode* second = add(t, "same", p);
    EXPECT_EQ(p->childAt(1), second);
    EXPECT_EQ(p->childAt(2), first);
    EXPECT_EQ(t->nodeOfRow(2), second);
    EXPECT_EQ(t->nodeOfRow(3), first);
    delete t;
}

TEST_F(Tree, ExpandAsksEventFiftyFourAndARefusalLeavesTheNodeCollapsed)
{
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    add(t, "B", a);
    add(t, "Z");
    bool refuse = true;
    TREEnode* nodeDuringEvent = nullptr;
    // Runs inside toggleRow, before the node changes. It captures by reference, so `refuse` and
    // `nodeDuringEvent` are the case's own variables, and eventNode names the node in question for
    // as long as the event runs.
    method = [&](evtmessage& m) {
        if (m.code == TREEevExpand) {
            nodeDuringEvent = t->eventNode;
            if (refuse)
                m.result = EVTresultDiscarded;
        }
    };
    EXPECT_EQ(t->toggleRow(1, false), 0);
    EXPECT_FALSE(a->expanded());
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "Z"}));
    EXPECT_EQ(nodeDuringEvent, a);
    EXPECT_EQ(count(TREEevExpand), 1);
    // The toggled event tells of a change that has happened, so a refused expansion sends the
    // question but not this one.
    EXPECT_EQ(count(TREEevToggled), 0);
    // Not asking skips the event.
    EXPECT_EQ(t->toggleRow(1, true), 1);
    EXPECT_TRUE(a->expanded());
    EXPECT_EQ(count(TREEevExpand), 1);
    // Skipping the question does not skip the report: the toggled event still comes.
    EXPECT_EQ(count(TREEevToggled), 1);
    // A collapse is refusable too (event 55).
    method = [&](evtmessage& m) {
        if (m.code == TREEevCollapse)
            m.result = EVTresultDiscarded;
    };
    // toggleRow returns the number of rows that came into view, so it gives 0 for a refused
    // collapse and also for the one that succeeds below. Only expanded() tells the two apart.
    EXPECT_EQ(t->toggleRow(1, false), 0);
    EXPECT_TRUE(a->expanded());
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "  B", "Z"}));
    // A field that reports no events is not asked: the collapse proceeds.
    t->updateFlags &= ~FLDuClassField;
    // Cleared so that the check below covers both the question and the report of this one
    // collapse.
    seen.clear();
    EXPECT_EQ(t->toggleRow(1, false), 0);
    EXPECT_FALSE(a->expanded());
    EXPECT_TRUE(seen.empty());
    delete t;
}

TEST_F(Tree, AnExpandableNodeGetsItsChildrenFromTheExpandEvent)
{
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    // The bit lets a node without children be toggled; without it toggleRow would do nothing and
    // send no event.
    a->state |= TREEnExpandable;
    add(t, "Z");
    // The event's method supplies nothing: the node is expanded and no rows come.
    EXPECT_EQ(t->toggleRow(1, false), 0);
    // The result 0 counts rows and does not mean failure: the node did change its state.
    EXPECT_TRUE(a->expanded());
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "Z"}));
    // Collapsed again, the method adds two children while the event runs; they are shown.
    t->toggleRow(1, false);
    EXPECT_FALSE(a->expanded());
    method = [&](evtmessage& m) {
        // The test for no children keeps a later expansion from adding the same two nodes again.
        if (m.code == TREEevExpand && a->children.empty()) {
            add(t, "A1", t->eventNode);
            add(t, "A2", t->eventNode);
        }
    };
    // The children are added while A is still collapsed, so they get no rows of their own at that
    // moment. The 2 shows that toggleRow looks at the children after the event, not before it.
    EXPECT_EQ(t->toggleRow(1, false), 2);
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "  A1", "  A2", "Z"}));
    // A node that has neither children nor the expandable bit, a disabled node or no row: nothing.
    seen.clear();
    // Row 4 is Z, which has nothing to show. A on row 1 has children but is disabled just below,
    // and row 9 lies past the four rows. None of the three may even send the expand event.
    EXPECT_EQ(t->toggleRow(4, false), 0);
    a->extra |= TREExDisabled;
    EXPECT_EQ(t->toggleRow(1, false), 0);
    EXPECT_EQ(t->toggleRow(9, false), 0);
    EXPECT_TRUE(seen.empty());
    delete t;
}

TEST_F(Tree, CollapsingMovesTheCurrentRowOutOfTheRemovedRange)
{
    struct Case {
        int32_t current;
        int32_t after;
        bool click;  // event 5 reports the moved row
    };
    // Rows: A, A1, A1a, A2, Z; collapsing A removes rows 2 to 4.
    const std::vector<Case> cases = {
        {3, 1, true},   // a descendant: the node's row
        {5, 2, false},  // below: up by the count, the same node
        {1, 1, false},  // the node itself
    };
    for (const Case& c : cases) {
        fldtree* t = make();
        TREEnode* a = add(t, "A");
        TREEnode* a1 = add(t, "A1", a);
        add(t, "A1a", a1);
        add(t, "A2", a);
        add(t, "Z");
        // Opens A1 as well as A, so that A1a has a row and the collapse of A has a nested range to
        // remove.
        t->expandAll(true);
        ASSERT_EQ(t->getLineCount(), 5);
        t->setCurrentLine(c.current, false);
        // Remembered before the collapse, since row numbers below A change. With Z current on row
        // 5, three rows go and Z is found again on row 5 - 3 = 2.
        const TREEnode* before = t->nodeOfRow(c.current);
        seen.clear();
        EXPECT_EQ(t->toggleRow(1, false), 0);
        EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "Z"}));
        EXPECT_EQ(t->getCurrentLine(), c.after) << c.current;
        // A click is reported only where the current node itself changed. Moving up with the same
        // node, or staying on row 1, is silent.
        EXPECT_EQ(clickLines(), c.click ? std::vector<int32_t>{1} : std::vector<int32_t>{}) << c.current;
        if (!c.click) {
            EXPECT_EQ(t->nodeOfRow(c.after), before);
        }
        // One event, though A1 was expanded inside A: nested nodes are hidden without being asked
        // themselves.
        EXPECT_EQ(count(TREEevCollapse), 1);
        EXPECT_EQ(count(TREEevToggled), 1);
        delete t;
    }
}

TEST_F(Tree, ExpandingMovesACurrentRowBelowDownWithItsNode)
{
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    add(t, "A1", a);
    add(t, "A2", a);
    TREEnode* z = add(t, "Z");
    t->setCurrentLine(2, false);
    EXPECT_EQ(t->toggleRow(1, false), 2);
    // Z was on row 2 and two rows came in above it: 2 + 2 = 4. Without the shift, A1 would have
    // become current.
    EXPECT_EQ(t->getCurrentLine(), 4);
    EXPECT_EQ(t->nodeOfRow(4), z);
    delete t;
}

TEST_F(Tree, ExpandAllAndCollapseAllKeepTheExpandedStateOfEveryNode)
{
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    TREEnode* a1 = add(t, "A1", a);
    add(t, "A1a", a1);
    TREEnode* b = add(t, "B");
    add(t, "B1", b);
    t->expandAll(true);
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "  A1", "    A1a", "B", "  B1"}));
    t->expandAll(false);
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "B"}));
    // Collapse-all closes the nested node too and does not merely hide it under A, so opening A
    // afterwards would show A1 closed.
    EXPECT_FALSE(a1->expanded());
    // An expandable node whose event refuses does not make expand-all ask forever.
    TREEnode* c = add(t, "C");
    c->state |= TREEnExpandable;
    method = [&](evtmessage& m) {
        if (m.code == TREEevExpand && t->eventNode == c)
            m.result = EVTresultDiscarded;
    };
    seen.clear();
    t->expandAll(true);
    // One question each for A, A1, B and C. C refuses and stays collapsed, but it is not asked a
    // second time. The six rows are A, A1, A1a, B, B1 and C.
    EXPECT_EQ(count(TREEevExpand), 4);
    EXPECT_EQ(rows(t).size(), 6u);
    delete t;
}

TEST_F(Tree, RemovingTheCurrentNodeChoosesTheNextCurrentRow)
{
    struct Case {
        std::string remove;
        int32_t current;
        bool neighbour;
        std::string expected;  // text of the current row afterwards, "" for none
    };
    // Rows: P, P1, P2, P3, Q.
    const std::vector<Case> cases = {
        {"P2", 3, false, "P1"},  // the row before
        {"P", 1, false, ""},     // row 1: no current row
        {"P2", 3, true, "P3"},   // the next sibling
        {"P3", 4, true, "P2"},   // the last child: the previous sibling
    };
    for (const Case& c : cases) {
        fldtree* t = make();
        TREEnode* p = add(t, "P");
        add(t, "P1", p);
        add(t, "P2", p);
        add(t, "P3", p);
        add(t, "Q");
        t->toggleRow(1, false);
        t->setCurrentLine(c.current, false);
        // The lookup has to go below the top level, because P2 and P3 are children. The last
        // argument asks for a neighbour to become current: the next sibling, else the previous
        // one, else the parent. P3 shows the order, since Q on the next row is passed over for P2.
        t->removeNode(t->findNodeByText(nullptr, c.remove, true, false), false, false, c.neighbour);
        // When no row is current, nodeOfRow gives null, which is compared as an empty text. That
        // is the outcome of removing P from row 1, although Q is left.
        const TREEnode* now = t->nodeOfRow(t->getCurrentLine());
        EXPECT_EQ(now ? now->text : "", c.expected) << c.remove;
        delete t;
    }
    // An only child makes its parent current.
    fldtree* t = make();
    TREEnode* p = add(t, "P");
    TREEnode* only = add(t, "only", p);
    t->toggleRow(1, false);
    t->setCurrentLine(2, false);
    t->removeNode(only, false, false, true);
    EXPECT_EQ(t->getCurrentLine(), 1);
    EXPECT_TRUE(p->children.empty());
    delete t;
}

TEST_F(Tree, RemovingWithKeepCurrentKeepsTheSameNodeCurrent)
{
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    add(t, "A1", a);
    add(t, "A2", a);
    TREEnode* z = add(t, "Z");
    t->toggleRow(1, false);
    t->setCurrentLine(4, false);
    seen.clear();
    // Removing A takes rows 1 to 3 away, so Z moves from row 4 to row 1 and stays current. It is
    // the same node, hence no click is reported.
    t->removeNode(a, false, true, false);
    EXPECT_EQ(rows(t), (std::vector<std::string>{"Z"}));
    EXPECT_EQ(t->nodeOfRow(t->getCurrentLine()), z);
    EXPECT_TRUE(clickLines().empty());
    EXPECT_EQ(t->lastTopNode(), z);
    delete t;
}

TEST_F(Tree, AMovedNodeKeepsItsSubtreeAndGetsNewLevels)
{
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    TREEnode* m = add(t, "M", a);
    add(t, "M1", m);
    TREEnode* b = add(t, "B");
    TREEnode* b1 = add(t, "B1", b);
    t->expandAll(true);
    const uint32_t serial = m->serial;
    // The second argument takes the node out without deleting it, so m and its child M1 stay
    // usable and can be added elsewhere. A detached node comes back collapsed.
    t->removeNode(m, true, false, false);
    ASSERT_TRUE(TREEnode::isValid(m));
    EXPECT_FALSE(m->expanded());
    // Handing in m puts the existing node back instead of making a new one. It keeps its own text,
    // serial and child; the text passed here is not taken over.
    t->addNode("", 0, 0, false, b1, 0, nullptr, m, false);
    EXPECT_EQ(shape(t), "A B{B1{M{M1}}}");
    EXPECT_EQ(m->serial, serial);
    // B1 is on level 2, so M becomes 3 and M1 becomes 4: the levels of the whole moved subtree are
    // worked out anew.
    EXPECT_EQ(m->level, 3);
    EXPECT_EQ(m->firstChild()->level, 4);
    // B1 had no children when everything was expanded, so it is still closed and M gets no row
    // until it is toggled. Then M alone appears, being collapsed itself.
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "B", "  B1"}));
    t->toggleRow(3, false);
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "B", "  B1", "    M"}));
    delete t;
}

TEST_F(Tree, TreeOrderStepsThroughHiddenNodesAndAcrossTheTopLevel)
{
    // A{A1{A1a},A2} B, with A expanded and A1 collapsed.
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    TREEnode* a1 = add(t, "A1", a);
    add(t, "A1a", a1);
    add(t, "A2", a);
    add(t, "B");
    t->toggleRow(1, false);
    // Stands in for a null node, so that "no such node" can be written in the table below.
    auto name = [](const TREEnode* n) { return n ? n->text : std::string("-"); };
    struct Case {
        std::string from;
        std::string next, nextEnter, prev, prevToParent, after;
    };
    // Without entering, next and prev stay among siblings. Entering goes to the first child, and
    // failing that up to the next sibling of an ancestor: from A1a to A2. Going back with the
    // parent allowed takes the previous sibling, not its last descendant: from A2 to A1, not A1a.
    // `after` skips the node's own subtree: from A1 to A2.
    const std::vector<Case> cases = {
        {"A", "B", "A1", "-", "-", "B"},
        {"A1", "A2", "A1a", "-", "A", "A2"},
        {"A1a", "-", "A2", "-", "A1", "A2"},
        {"A2", "-", "B", "A1", "A1", "B"},
        {"B", "-", "-", "A", "A", "-"},
    };
    for (const Case& c : cases) {
        const TREEnode* n = t->findNodeByText(nullptr, c.from, true, false);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(name(n->nextNode(false)), c.next) << c.from;
        EXPECT_EQ(name(n->nextNode(true)), c.nextEnter) << c.from;
        EXPECT_EQ(name(n->prevNode(false)), c.prev) << c.from;
        EXPECT_EQ(name(n->prevNode(true)), c.prevToParent) << c.from;
        EXPECT_EQ(name(n->nextAfter()), c.after) << c.from;
    }
    // The rows are A, A1, A2, B. Backward from A2 the nearest top-level row is 1, and forward from
    // A it is 4. Past B there is none, which gives 0.
    EXPECT_EQ(t->topLevelRow(TREEbackward, t->findNodeByText(nullptr, "A2", true, false)), 1);
    EXPECT_EQ(t->topLevelRow(TREEforward, a), 4);
    EXPECT_EQ(t->topLevelRow(TREEforward, t->findNodeByText(nullptr, "B", false, false)), 0);
    delete t;
}

TEST_F(Tree, SearchesByTextIdentTagAndSerial)
{
    fldtree* t = make();
    // The second argument is the ident, which the caller chooses and searches by. The serial is
    // given by the tree.
    TREEnode* a = t->addNode("Alpha", 7, 0, false, nullptr, 0, nullptr, nullptr, false);
    TREEnode* deep = t->addNode("beta", 9, 0, false, a, 0, nullptr, nullptr, false);
    // The node owns its tag, and the pointer is null for a node without one. The search compares
    // values, so a separate key holding 42 finds it.
    deep->tagValue = std::make_unique<fldval>();
    deep->tagValue->setLong(42);
    fldval key;
    key.setLong(42);
    // The third argument lets the search go below the level it starts on, the fourth ignores case.
    // From no node that level is the top one, so beta is missed here.
    EXPECT_EQ(t->findNodeByText(nullptr, "beta", false, false), nullptr);
    EXPECT_EQ(t->findNodeByText(nullptr, "beta", true, false), deep);
    EXPECT_EQ(t->findNodeByText(nullptr, "ALPHA", false, false), nullptr);
    EXPECT_EQ(t->findNodeByText(nullptr, "ALPHA", false, true), a);
    // From a start node the search begins with its children, so beta is found without going
    // deeper.
    EXPECT_EQ(t->findNodeByText(a, "beta", false, false), deep);
    EXPECT_EQ(t->findNodeByIdent(nullptr, 9, true), deep);
    EXPECT_EQ(t->findNodeByIdent(nullptr, 9, false), nullptr);
    EXPECT_EQ(t->findNodeByTag(nullptr, key, true), deep);
    key.setLong(43);
    EXPECT_EQ(t->findNodeByTag(nullptr, key, true), nullptr);
    EXPECT_EQ(t->findNodeBySerial(deep->serial), deep);
    EXPECT_EQ(t->findNodeBySerial(99), nullptr);
    EXPECT_EQ(t->getSearchText(1), "Alpha");
    delete t;
}

TEST_F(Tree, ColumnTextsArePartsOfTheTabSeparatedValues)
{
    fldtree* t = make();
    fldval v;
    // The text begins with a tab because column 1 is the node's own text and has no part here.
    // Split at the tabs, part 2 is size and part 3 is date.
    const std::string text = "\tsize\tdate";
    v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
    TREEnode* n = t->addNode("file", 0, 0, false, nullptr, 0, &v, nullptr, false);
    EXPECT_EQ(n->columnText(1), "");
    EXPECT_EQ(n->columnText(2), "size");
    EXPECT_EQ(n->columnText(3), "date");
    EXPECT_EQ(n->columnText(4), "");
    // Column 5 lies past the end, so an empty column 4 is filled in: the result has two tabs
    // between date and x.
    n->setColumnText("x", 5);
    EXPECT_EQ(n->columnValuesText(), "\tsize\tdate\t\tx");
    // A list value's first row becomes the column values.
    qlist* row = textList(2, {{"one", "two"}, {"not", "used"}});
    fldval lv;
    lv.setList(row, true, false);
    TREEnode* m = t->addNode("m", 0, 0, false, nullptr, 0, &lv, nullptr, false);
    EXPECT_EQ(m->columnValuesText(), "\tone\ttwo");
    fldval back;
    TREEvalueToList(m->columnValuesText(), back);
    qlist* l = back.getList(false, false, false);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->rowCount(), 1);
    // The empty part in front of the first tab does not become a column, so one and two come back
    // as columns 1 and 2.
    EXPECT_EQ(l->colCnt(), 2);
    EXPECT_EQ(cell(*l, 1, 2), "two");
    delete t;
}

TEST_F(Tree, APathListSharesPrefixesAndBuildingItTwiceAddsNothing)
{
    fldtree* t = make();
    // The second row finds A already there and adds only C below it. The third row is a path of
    // one step, since its second cell is unset.
    qlist* l = textList(2, {{"A", "B"}, {"A", "C"}, {"D"}});
    t->buildFromPathList(nullptr, *l);
    EXPECT_EQ(shape(t), "A{B,C} D");
    t->buildFromPathList(nullptr, *l);
    EXPECT_EQ(shape(t), "A{B,C} D");
    // A path met again later reaches its node too, also below the top.
    qlist* later = textList(3, {{"D", "X"}, {"A", "B", "Y"}});
    t->buildFromPathList(nullptr, *later);
    EXPECT_EQ(shape(t), "A{B{Y},C} D{X}");
    delete later;
    // Takes X and Y out again, so the tree is back at A{B,C} D for the next part.
    t->findNodeByText(nullptr, "D", false, false)->deleteChildren();
    t->findNodeByText(nullptr, "B", true, false)->deleteChildren();
    // Under a given parent, and with the tree's ident and editable flag for new nodes.
    TREEnode* d = t->findNodeByText(nullptr, "D", false, false);
    // Both settings act on nodes made from now on. D exists already, and E as its first child is
    // the one checked.
    t->newNodeIdent = 5;
    t->newNodeEditable = true;
    qlist* more = textList(2, {{"E", "F"}});
    t->buildFromPathList(d, *more);
    EXPECT_EQ(shape(t), "A{B,C} D{E{F}}");
    EXPECT_EQ(d->firstChild()->ident, 5);
    EXPECT_TRUE(d->firstChild()->state & TREEnEditable);
    delete l;
    delete more;
    delete t;
}

TEST_F(Tree, APathListWrittenFromTheTreeReadsBackTheSame)
{
    fldtree* t = make();
    qlist* in = textList(3, {{"A", "B", "X"}, {"A", "C"}, {"D"}});
    t->buildFromPathList(nullptr, *in);
    qlist out;
    t->exportPathList(nullptr, out);
    // The tree is three levels deep, so there are three columns, and each of the five nodes gets a
    // row with its full path. Parents come before their children.
    ASSERT_EQ(out.colCnt(), 3);
    ASSERT_EQ(out.rowCount(), 5);
    const std::vector<std::vector<std::string>> expected = {
        {"A", "", ""}, {"A", "B", ""}, {"A", "B", "X"}, {"A", "C", ""}, {"D", "", ""}};
    for (int32_t r = 1; r <= 5; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(cell(out, r, c), expected[size_t(r - 1)][size_t(c - 1)]) << r << "," << c;
    // From a start node, levels count from it.
    qlist below;
    t->exportPathList(t->findNodeByText(nullptr, "A", false, false), below);
    // A itself is not written. The rows are B, B with X, and C, and the deepest path has two
    // steps.
    EXPECT_EQ(below.colCnt(), 2);
    EXPECT_EQ(below.rowCount(), 3);
    EXPECT_EQ(cell(below, 2, 2), "X");
    fldtree* again = make();
    // The rows for inner nodes, such as A alone, name prefixes of later paths. Reading shares
    // prefixes, so they add nothing twice.
    again->buildFromPathList(nullptr, out);
    EXPECT_EQ(shape(again), shape(t));
    delete in;
    delete again;
    delete t;
}

TEST_F(Tree, WritingNothingLeavesTheListAsItWas)
{
    fldtree* t = make();
    qlist* l = textList(1, {{"keep"}});
    // First the tree is empty, then the start node has no children. In both cases the list keeps
    // its columns as well as its rows, so a caller's list is not wiped when there is nothing to
    // write.
    t->exportPathList(nullptr, *l);
    t->exportLevelList(nullptr, *l, false, false);
    TREEnode* leaf = add(t, "leaf");
    t->exportPathList(leaf, *l);
    t->exportLevelList(leaf, *l, false, true);
    EXPECT_EQ(l->colCnt(), 1);
    ASSERT_EQ(l->rowCount(), 1);
    EXPECT_EQ(cell(*l, 1, 1), "keep");
    delete l;
    delete t;
}

TEST_F(Tree, ALevelListPlacesRowsByTheirLevel)
{
    // Level columns, then icon, ident, editable, flags, colour.
    auto levelList = [](const std::vector<std::vector<std::string>>& cells) {
        auto* l = new qlist(LSTstandard);
        for (int c = 0; c < 3; ++c)
            l->addColumn(nullptr, fftdesc{fftChar, 0, 255});
        for (int c = 0; c < 5; ++c)
            l->addColumn(nullptr, fftdesc{fftInteger, 0, 0});
        for (const auto& line : cells) {
            int32_t row = 0;
            l->addRow(&row);
            for (size_t c = 0; c < line.size(); ++c) {
                fldval v;
                // The first three cells are level texts and the others numbers. A row given with
                // only three cells leaves its attributes unset.
                if (c < 3)
                    v.setCharData(STRtagOs, line[c].data(), int32_t(line[c].size()), 0);
                else
                    v.setLong(std::stoi(line[c]));
                l->putColVal(row, int(c) + 1, v);
            }
        }
        return l;
    };
    struct Case {
        std::vector<std::vector<std::string>> cells;
        std::string expected;
    };
    // A row's level is the column of its last filled level cell, and that cell is the node's text.
    // In B, x, C the level is 3 and only C is made: x is neither a node nor compared. Going back
    // up does compare: A, D after A, B, C finds the ancestor A and puts D below it, while Q, R
    // finds no Q and puts R at the top.
    const std::vector<Case> cases = {
        // A first row of level 2 is top level; level 3 after level 1 is a child.
        {{{"", "first", ""}, {"B", "", ""}, {"B", "x", "C"}}, "first B{C}"},
        // Siblings, then back up to the ancestor whose text matches.
        {{{"A", "", ""}, {"A", "B", ""}, {"A", "B", "C"}, {"A", "D", ""}, {"E", "", ""}}, "A{B{C},D} E"},
        // A shorter row whose path matches no ancestor goes to the top.
        {{{"A", "", ""}, {"A", "B", ""}, {"A", "B", "C"}, {"Q", "R", ""}}, "A{B{C}} R"},
        // A row without level text after the first is skipped.
        {{{"A", "", ""}, {"", "", ""}, {"A", "B", ""}}, "A{B}"},
    };
    for (const Case& c : cases) {
        fldtree* t = make();
        qlist* l = levelList(c.cells);
        // Three level columns, five attribute columns, nothing forced, and 0 for no column that
        // holds column values.
        t->buildFromLevelList(nullptr, *l, 3, 5, false, 0);
        EXPECT_EQ(shape(t), c.expected);
        delete l;
        delete t;
    }
    // Too few columns: nothing.
    fldtree* t = make();
    qlist* l = levelList({{"A", "", ""}});
    // Four level columns and five attributes need nine columns, and the list has eight.
    t->buildFromLevelList(nullptr, *l, 4, 5, false, 0);
    EXPECT_EQ(t->getLineCount(), 0);
    delete l;
    delete t;
}

TEST_F(Tree, ALevelListCarriesTheNodeAttributesBothWays)
{
    fldtree* t = make();
    TREEnode* a = t->addNode("A", 11, 700, true, nullptr, 0, nullptr, nullptr, false);
    fldval v;
    const std::string text = "\tc2\tc3";
    v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
    TREEnode* b = t->addNode("B", 12, 0, false, a, 0, &v, nullptr, false);
    b->state |= TREEnExpandable;
    b->colour = 0xFF;
    t->toggleRow(1, false);
    qlist out;
    // The last argument adds a column for the column values. It stands between the two level
    // columns and the attributes, so it is column 3 and the icon is column 4.
    t->exportLevelList(nullptr, out, false, true);
    // Two level columns, the column values, then five attributes.
    ASSERT_EQ(out.colCnt(), 8);
    ASSERT_EQ(out.rowCount(), 2);
    fldval n;
    out.getColVal(1, 4, fftInteger, 0, n);
    EXPECT_EQ(n.getLong(), 700);
    out.getColVal(2, 5, fftInteger, 0, n);
    EXPECT_EQ(n.getLong(), 12);
    out.getColVal(1, 6, fftBool, 0, n);
    EXPECT_EQ(n.getBool(), fvbYes);
    out.getColVal(2, 6, fftBool, 0, n);
    EXPECT_EQ(n.getBool(), fvbNo);
    out.getColVal(1, 7, fftInteger, 0, n);
    // A is editable as well, but the flags column holds only the expanded bit: editable has its
    // own column, 6.
    EXPECT_EQ(n.getLong(), TREEnExpanded);
    out.getColVal(2, 7, fftInteger, 0, n);
    EXPECT_EQ(n.getLong(), TREEnExpandable);
    out.getColVal(2, 8, fftInteger, 0, n);
    EXPECT_EQ(n.getLong(), 0xFF);

    fldtree* back = make();
    // The arguments follow the layout written above: two level columns, five attributes, and the
    // column values in column 3.
    back->buildFromLevelList(nullptr, out, 2, 5, false, 3);
    EXPECT_EQ(shape(back), "A{B}");
    const TREEnode* a2 = back->nodeOfRow(1);
    const TREEnode* b2 = a2->firstChild();
    EXPECT_EQ(a2->icon, 700);
    EXPECT_EQ(a2->ident, 11);
    EXPECT_TRUE(a2->state & TREEnEditable);
    // The expanded state is applied on reading, so B has a row at once without any toggle.
    EXPECT_TRUE(a2->expanded());
    EXPECT_EQ(b2->ident, 12);
    EXPECT_EQ(b2->state & (TREEnExpandable | TREEnExpanded), TREEnExpandable);
    EXPECT_EQ(b2->colour, 0xFFu);
    EXPECT_EQ(b2->columnValuesText(), "\tc2\tc3");
    EXPECT_EQ(rows(back), (std::vector<std::string>{"A", "  B"}));

    EXPECT_FALSE(b2->state & TREEnEditable);
    // A list that says kFalse, or 0, for the editable flag makes the node read-only.
    for (const bool asBoolean : {true, false}) {
        // The cell may arrive as a boolean or as a number, and both have to be understood as no.
        fldval no;
        if (asBoolean)
            no.setBool(fvbNo, 0);
        else
            no.setLong(0);
        out.putColVal(1, 6, no);
        fldtree* readOnly = make();
        readOnly->buildFromLevelList(nullptr, out, 2, 5, false, 3);
        EXPECT_FALSE(readOnly->nodeOfRow(1)->state & TREEnEditable) << asBoolean;
        delete readOnly;
    }
    fldval yes;
    yes.setBool(fvbYes, 0);
    // Puts A's flag back, since the forced read below needs A editable and B read-only to tell the
    // two apart.
    out.putColVal(1, 6, yes);

    // The force flag expands and makes editable, keeping the real editable flag as stored.
    fldtree* forced = make();
    forced->buildFromLevelList(nullptr, out, 2, 5, true, 3);
    const TREEnode* b3 = forced->nodeOfRow(1)->firstChild();
    EXPECT_TRUE(b3->state & TREEnEditable);
    EXPECT_TRUE(b3->expanded());
    // Forcing makes `state` say editable for both nodes, so it no longer shows what the list said.
    // The stored bit does: it is clear for B, which was read-only, and set for A.
    EXPECT_FALSE(b3->extra & TREExStoredEditable);
    EXPECT_TRUE(forced->nodeOfRow(1)->extra & TREExStoredEditable);
    delete forced;
    delete back;
    delete t;
}

TEST_F(Tree, ASixthAttributeColumnGivesATagTextAndRebuildingReplacesTheTree)
{
    // Column 1 is the level, 2 to 6 are the five attributes and 7 is the tag text: 1 + 6 = 7
    // columns.
    auto* l = new qlist(LSTstandard);
    l->addColumn(nullptr, fftdesc{fftChar, 0, 255});
    for (int c = 0; c < 5; ++c)
        l->addColumn(nullptr, fftdesc{fftInteger, 0, 0});
    l->addColumn(nullptr, fftdesc{fftChar, 0, 255});
    for (const char* s : {"A", "B"}) {
        int32_t row = 0;
        l->addRow(&row);
        fldval v;
        v.setCharData(STRtagOs, s, 1, 0);
        l->putColVal(row, 1, v);
    }
    fldval tagText;
    tagText.setCharData(STRtagOs, "key", 3, 0);
    l->putColVal(2, 7, tagText);
    fldtree* t = make();
    t->buildFromLevelList(nullptr, *l, 1, 6, false, 0);
    EXPECT_EQ(shape(t), "A B");
    // Only row 2 has a tag text. An unset cell gives the node no tag at all, not an empty one.
    EXPECT_FALSE(t->nodeOfRow(1)->tagValue);
    fldval key;
    key.setCharData(STRtagOs, "key", 3, 0);
    EXPECT_EQ(t->findNodeByTag(nullptr, key, false), t->nodeOfRow(2));

    // rebuildFromList reads five attribute columns: the old nodes go.
    qlist out;
    t->exportLevelList(nullptr, out, false, false);
    // Added after the export, so the list does not know this node and its disappearance shows that
    // the old tree was replaced, not added to.
    add(t, "extra");
    t->rebuildFromList(out);
    EXPECT_EQ(shape(t), "A B");
    qlist empty;
    // A list with no columns is not taken as an empty tree: the nodes stay.
    t->rebuildFromList(empty);
    EXPECT_EQ(shape(t), "A B");
    delete l;
    delete t;
}

}  // namespace

TEST_F(Tree, AContextClickOnARowMakesItCurrentAndBelowTheRowsNothingChanges)
{
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    add(t, "B");
    add(t, "C");
    add(t, "A1", a);
    ASSERT_EQ(rows(t), (std::vector<std::string>{"A", "B", "C"}));
    // Starts from row 1, so that the click on row 3 is a real change; what this line may report is
    // cleared before the count begins.
    t->setCurrentLineCore(1, false, false);
    seen.clear();
    const os::Win w = FLDgetHwnd(t);
    const int16_t rowHeight = int16_t(t->lineHeight);
    // Sends only the press of the right button. The click is expected from the press itself, with
    // no release.
    auto context = [&](int16_t y) { t->mouseEvent(w, FLDmRightDown, qkey{}, qpoint{40, y}, true); };
    // The middle of row 3: two whole rows below the top margin, then half a row.
    context(int16_t(t->topMargin() + 2 * rowHeight + rowHeight / 2));
    EXPECT_EQ(t->current, 3);
    EXPECT_EQ(count(FLDevClick), 1);
    // The row is only made current: its node is not expanded or edited.
    context(int16_t(t->topMargin() + rowHeight / 2));
    EXPECT_EQ(t->current, 1);
    EXPECT_EQ(rows(t).size(), 3u);
    // Eight rows down is past the three that exist. The current row stays, and the click count
    // stays at 2 as well, so nothing is reported either.
    context(int16_t(t->topMargin() + 8 * rowHeight));
    EXPECT_EQ(t->current, 1);
    EXPECT_EQ(count(FLDevClick), 2);
    delete t;
}

TEST_F(Tree, WithThemedDrawingTheNodeTextUnderTheMouseIsHotUntilTheMouseLeavesItOrPresses)
{
    fldtree* t = make();
    add(t, "Alpha");
    TREEnode* b = add(t, "Beta");
    const os::Win w = FLDgetHwnd(t);
    auto move = [&](qpoint p) { t->mouseEvent(w, FLDmMouseMove, qkey{}, p, true); };
    // Gives a point two pixels inside the left edge of the text, at half its height. The rectangle
    // is asked for at each call, so it fits the drawing mode then in force.
    auto onText = [&](int32_t row) {
        const qrect r = t->textRect(row, t->nodeOfRow(row));
        return qpoint{r.left + 2, (r.top + r.bottom) / 2};
    };
    // Plain drawing tracks nothing.
    move(onText(1));
    EXPECT_EQ(t->hotNode, nullptr);
    EXPECT_FALSE(WNDhasCapture(w, 1));

    t->setThemeMode(2, true);
    move(onText(1));
    EXPECT_EQ(t->hotNode, t->nodeOfRow(1));
    // The hot node, the tracking flag and the held mouse go together: the mouse has to be held to
    // learn that it has left the text, even outside the window.
    EXPECT_TRUE(t->hotTracking);
    EXPECT_TRUE(WNDhasCapture(w, 1)) << "the rows window holds the mouse while a node is hot";
    move(onText(2));
    EXPECT_EQ(t->hotNode, b);
    // Beside the text, or out of the window: no node is hot and the mouse is free.
    const qrect text = t->textRect(2, b);
    // Thirty pixels to the right is still on row 2, so it is the text and not the row that counts.
    move(qpoint{text.right + 30, (text.top + text.bottom) / 2});
    EXPECT_EQ(t->hotNode, nullptr);
    EXPECT_FALSE(t->hotTracking);
    EXPECT_FALSE(WNDhasCapture(w, 1));

    // The order matters: the last entry deletes b, and the loop needs the node on row 2 to make it
    // hot each time. `text` is a copy, so it can still be used whatever happens to the node.
    const struct {
        const char* what;
        std::function<void()> end;
    } ends[] = {
        {"a click",
         [&] {
             const qpoint beside{text.right + 30, text.top};
             t->mouseEvent(w, FLDmLeftDown, qkey{}, beside, true);
             // Checked between press and release, because the tracking must be over before the
             // release arrives.
             EXPECT_FALSE(t->hotTracking) << "the press ends the tracking";
             t->mouseEvent(w, FLDmLeftUp, qkey{}, beside, true);
         }},
        {"the hot node removed", [&] { t->removeNode(b, false, false, false); }},
    };
    for (const auto& e : ends) {
        // Each entry needs a hot node to start from. In the removal, a hotNode that was not
        // cleared would point at a deleted node.
        move(onText(2));
        ASSERT_TRUE(t->hotTracking) << e.what;
        e.end();
        EXPECT_EQ(t->hotNode, nullptr) << e.what;
        EXPECT_FALSE(t->hotTracking) << e.what;
        EXPECT_FALSE(WNDhasCapture(w, 1)) << e.what;
    }
    delete t;
}

TEST_F(Tree, ADragRestingOverACollapsedNodeExpandsItWhenItsTimerRunsOut)
{
    fldtree* t = make();
    TREEnode* a = add(t, "A");
    add(t, "A1", a);
    add(t, "B");
    t->optionsB |= LSTbAcceptsDrops;
    t->setCurrentLineCore(2, false, false);  // B
    const os::Win w = FLDgetHwnd(t);
    FLDdragRecord record;
    // Takes the middle of the row in the tree window and maps it to the screen, where the drag
    // record keeps its position. For row 1 that is half a line below the top margin.
    auto over = [&](int32_t row) {
        qpoint p{40, int16_t(t->topMargin() + (row - 1) * t->lineHeight + t->lineHeight / 2)};
        WNDmapWindowPoint(w, 0, &p);
        record.current = p;
        t->dragDrop(w, FLDmDragDrop, FLDdragEnter, reinterpret_cast<intptr_t>(&record), 0);
    };
    // Delivers the timer message directly, so the case need not wait and can also send one when no
    // timer runs.
    auto timerRunsOut = [&] { t->eventProc(w, FLDmTimer, TREEexpandTimer, 0, 0); };
    // Over B, which has nothing to show, and after leaving A, no timer runs.
    over(2);
    EXPECT_FALSE(t->expandTimer);
    over(1);
    EXPECT_TRUE(t->expandTimer);
    t->dragDrop(w, FLDmDragDrop, FLDdragLeave, reinterpret_cast<intptr_t>(&record), 0);
    EXPECT_FALSE(t->expandTimer);
    // A timer message that comes after the drag has left must not open the node.
    timerRunsOut();
    EXPECT_FALSE(a->expanded());
    // Resting over A: it opens once, and B stays current a row further down.
    over(1);
    timerRunsOut();
    EXPECT_TRUE(a->expanded());
    EXPECT_EQ(rows(t), (std::vector<std::string>{"A", "  A1", "B"}));
    // A1 came in above B, which moves from row 2 to row 3.
    EXPECT_EQ(t->current, 3);
    EXPECT_FALSE(t->expandTimer);
    // Without drops accepted, nothing is timed.
    t->toggleRow(1, false);
    // A was collapsed just before, so it could be opened again and the missing timer is due to
    // this bit alone. The cast is there because ~ works on an int and the field is narrower.
    t->optionsB &= uint8_t(~LSTbAcceptsDrops);
    over(1);
    EXPECT_FALSE(t->expandTimer);
    delete t;
}

TEST_F(Tree, ALongPathListIsReadInOnePassAndTheTreeScrollsToItsLastRow)
{
    fldtree* t = make();
    std::vector<std::vector<std::string>> cells;
    for (int i = 1; i <= 3000; ++i)
        cells.push_back({"Node " + std::to_string(i)});
    // These paths go back to a node far above the latest one, so the reader has to find earlier
    // siblings again and cannot rely on the row before.
    for (int i = 1; i <= 500; ++i)
        cells.push_back({"Node 7", "Part " + std::to_string(i)});
    cells.push_back({"Node 3000", "Last"});
    qlist* l = textList(2, cells);
    t->buildFromPathList(nullptr, *l);
    // Reading the same list again has to match all its paths, or the counts below would double.
    t->buildFromPathList(nullptr, *l);
    // Only the top-level nodes have rows: the 500 parts and the last child are under collapsed
    // nodes.
    EXPECT_EQ(t->listLineCount(), 3000);
    EXPECT_EQ(t->findNodeByText(nullptr, "Node 7", false, false)->childCount(), 500);
    EXPECT_EQ(t->findNodeByText(nullptr, "Node 3000", false, false)->childCount(), 1);
    // The rows are measured once the nodes are in: the last one can be scrolled to.
    EXPECT_FALSE(t->modeFlags & LSTmSuspended);
    t->scrollToLine(t->listLineCount(), false);
    // The window is 200 pixels high and shows few rows at a time, so with the last of 3000 in view
    // the first visible one must be near the end. Had the rows not been measured after the
    // reading, the scroll would stop short.
    EXPECT_GT(t->firstVisibleLine(), 2900);
    // Read while the tree holds its redraws, it leaves them held.
    t->modeFlags |= LSTmSuspended;
    qlist* more = textList(1, {{"Node 3001"}});
    t->buildFromPathList(nullptr, *more);
    // The read puts the flag back as it found it. Clearing it in any case would end a hold that
    // belongs to the caller.
    EXPECT_TRUE(t->modeFlags & LSTmSuspended);
    EXPECT_EQ(t->listLineCount(), 3001);
    delete more;
    delete l;
    delete t;
}
