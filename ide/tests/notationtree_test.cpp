// The notation browser's window over an open library: the tree from $root down through groups to a
// library's classes, the status line's path, numbered titles, the commands that re-root the tree,
// the reuse flag, and a node whose library has closed.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/notationbrowser/notationbrowser.h"
#include "ide/notationbrowser/notationtree.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "menus/menunums.h"
#include "menus/menustates.h"
#include "notation/item.h"
#include "platform/xwnd.h"

namespace {

std::string idName(int id)
{
    str255 t;
    NOTgetItemName(id, t);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

class NotationTree : public idetest::DataMaintDisplayTest {
protected:
    void setUpTest() override
    {
        NBreuse() = false;
        const std::filesystem::path src = dir / "stock-src";
        std::filesystem::create_directories(src);
        std::ofstream(src / "wMain.cls", std::ios::binary) << "class wMain\nkind window\ndescription The main window\n";
        std::ofstream(src / "wMore.cls", std::ios::binary) << "class wMore\nkind window\n";
        std::vector<LSclass> classes;
        LSerror error;
        const std::string path = (dir / "stock.lbs").string();
        ASSERT_TRUE(LSreadFolder(src.string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, path, error), 0) << error.text();
        ASSERT_EQ(APPopenLibrary(library, str255(path.c_str(), STRtagOs), FILEfolder(), LIBopenOptions{}), 0);
    }

    void releaseAfterDisplay() override
    {
        if (library && APPlibIsOpen(library))
            APPcloseLibrary(library, false);
        NBreuse() = false;
    }

    static std::vector<std::string> childTexts(const TREEnode* node)
    {
        std::vector<std::string> out;
        for (const TREEnode* c : node ? node->children : std::vector<TREEnode*>{})
            out.push_back(c->text);
        return out;
    }
    static TREEnode* child(const TREEnode* node, const std::string& text)
    {
        for (TREEnode* c : node ? node->children : std::vector<TREEnode*>{})
            if (c->text == text)
                return c;
        return nullptr;
    }
    // Expands the node through the tree, as a click on its box does.
    static void open(notationtree& t, TREEnode* node)
    {
        ASSERT_NE(node, nullptr);
        if (!node->expanded())
            t.toggleRow(t.rowOfNode(node), false);
    }
    static std::string title(notationbrowser* b)
    {
        str255 t;
        XWNDgetTitle(b->getWindowObject(), t);
        t.convertCharset(STRtagInternal);
        return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    }
    tqappfile* library = nullptr;
};

TEST_F(NotationTree, TheTreeGoesFromTheRootThroughGroupsToTheClassesAndTheStatusLineShowsThePath)
{
    notationbrowser* b = NBopen(std::string());
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->tree, nullptr);
    notationtree& t = *b->tree;
    EXPECT_EQ(title(b), "Notation browser 1");
    TREEnode* root = t.nodeOfRow(1);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text, "$root");
    EXPECT_EQ(t.listCurrentLine(), 1);
    EXPECT_EQ(b->statusText, "$root");
    open(t, root);
    const std::vector<std::string> top = childTexts(root);
    ASSERT_NE(child(root, "$libs"), nullptr) << testing::PrintToString(top);
    EXPECT_NE(t.dataOf(child(root, "$libs"))->group, 0) << "a group node";
    // The root's hidden children are not listed.
    for (int hidden : {61, 63, 64, 66, 79, 87})
        EXPECT_EQ(child(root, idName(hidden)), nullptr) << idName(hidden);
    TREEnode* libs = child(root, "$libs");
    open(t, libs);
    TREEnode* shop = child(libs, "stock");
    ASSERT_NE(shop, nullptr) << testing::PrintToString(childTexts(libs));
    EXPECT_EQ(t.dataOf(shop)->group, 0) << "a member is an item node";
    open(t, shop);
    TREEnode* windows = child(shop, "$windowclasses");
    ASSERT_NE(windows, nullptr) << testing::PrintToString(childTexts(shop));
    open(t, windows);
    EXPECT_EQ(childTexts(windows), (std::vector<std::string>{"wMain", "wMore"}));
    // The library's properties are nodes of their own too.
    EXPECT_NE(child(shop, "$name"), nullptr);

    TREEnode* main = child(windows, "wMain");
    t.setCurrentLine(t.rowOfNode(main), true);
    EXPECT_EQ(b->statusText, "$root.$libs.stock.$windowclasses.wMain");
    bool live = false;
    EXPECT_EQ(NBcurrentPath(&live), "$root.$libs.stock.$windowclasses.wMain");
    EXPECT_TRUE(live);
    // Choosing the line shows its item in the property inspector.
    EXPECT_EQ(PRPgetInspected(), b);
    // Of the Edit menu only Copy, which puts the path on the clipboard.
    MENUeditStates states;
    for (bool& on : states.enable)
        on = true;
    b->eventProc(FLDgetHwnd(b), MENUmsgEditStates, MENUeditStandard, reinterpret_cast<intptr_t>(&states), 0);
    EXPECT_EQ(std::count(std::begin(states.enable), std::end(states.enable), true), 1);
    EXPECT_TRUE(states.enable[2]);
    EXPECT_EQ(b->eventProc(FLDgetHwnd(b), NBmsgEditCommand, 2, 4, 0), 1);
    handle h;
    ASSERT_EQ(CLIPget(CLIPtypeText, h), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length())),
              "$root.$libs.stock.$windowclasses.wMain");
    // With descriptions as tips, the pointer over a node's name gets its item's description; a
    // group node its group's; with the flag off, only a name too wide for the tree.
    auto tip = [&](TREEnode* node) {
        const int32_t row = t.rowOfNode(node);
        const qrect r = t.textRect(row, node);
        FLDtipRequest request;
        request.x = r.left + 2;
        request.y = (r.top + r.bottom) / 2;
        t.eventProc(FLDgetHwnd(&t), FLDmTooltip, FLDtipAsked, reinterpret_cast<intptr_t>(&request), 0);
        return request.text;
    };
    EXPECT_EQ(tip(windows), "");
    EXPECT_TRUE(b->command(NBcmdToggleTooltips));
    str255 groupText;
    NOTgetItemDescription(t.dataOf(windows)->group, groupText);
    groupText.convertCharset(STRtagInternal);
    EXPECT_FALSE(tip(windows).empty());
    EXPECT_EQ(tip(windows), std::string(reinterpret_cast<const char*>(groupText.chars()), size_t(groupText.length())));
    EXPECT_EQ(tip(main), "The main window");
    // Expanding twice makes the children once.
    t.expand(windows);
    EXPECT_EQ(childTexts(windows).size(), 2u);
}

TEST_F(NotationTree, CommandsReRootTheTreeAndTheReuseFlagKeepsOneBrowser)
{
    notationbrowser* first = NBopen("$root.$libs.stock");
    ASSERT_NE(first, nullptr);
    notationtree& t = *first->tree;
    EXPECT_EQ(t.nodeOfRow(1)->text, "$root.$libs.stock");
    open(t, t.nodeOfRow(1));
    TREEnode* windows = child(t.nodeOfRow(1), "$windowclasses");
    ASSERT_NE(windows, nullptr);
    open(t, windows);
    t.setCurrentLine(t.rowOfNode(child(windows, "wMore")), true);
    // The current node becomes the only root, and up goes to its parent's path.
    EXPECT_TRUE(first->command(NBcmdRootAtCurrent));
    EXPECT_EQ(t.nodeOfRow(1)->text, "$root.$libs.stock.$windowclasses.wMore");
    EXPECT_EQ(t.topLevelCount(), 1);
    EXPECT_TRUE(first->command(NBcmdUp));
    EXPECT_EQ(t.nodeOfRow(1)->text, "$root.$libs.stock.$windowclasses");
    EXPECT_NE(t.dataOf(t.nodeOfRow(1))->group, 0) << "a root at a group lists its members";
    open(t, t.nodeOfRow(1));
    EXPECT_EQ(childTexts(t.nodeOfRow(1)), (std::vector<std::string>{"wMain", "wMore"}));
    EXPECT_TRUE(first->command(NBcmdNewRoot));
    EXPECT_EQ(t.nodeOfRow(1)->text, "$root");
    EXPECT_TRUE(first->command(NBcmdUp));
    EXPECT_EQ(t.nodeOfRow(1)->text, "$root") << "the root has no parent";
    // A path the notation cannot read roots the tree at $root.
    notationbrowser* second = NBopen("$root.$nosuchthing");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(title(second), "Notation browser 2");
    EXPECT_EQ(second->tree->nodeOfRow(1)->text, "$root");
    // With the reuse flag the last browser is re-rooted instead of a new one opening.
    EXPECT_TRUE(first->command(NBcmdToggleReuse));
    EXPECT_EQ(NBopen("$root.$libs"), second);
    EXPECT_EQ(NBbrowsers().size(), 2u);
    EXPECT_EQ(second->tree->nodeOfRow(1)->text, "$root.$libs");
    // The status line hides and shows again.
    EXPECT_TRUE(first->command(NBcmdToggleStatusLine));
    EXPECT_FALSE(first->paneFlags & NBpaneStatusLine);
    EXPECT_FALSE(first->command(4242));
}

TEST_F(NotationTree, ANodeOfAClosedLibraryShowsItAndIsNotExpanded)
{
    notationbrowser* b = NBopen(std::string());
    ASSERT_NE(b, nullptr);
    notationtree& t = *b->tree;
    TREEnode* root = t.nodeOfRow(1);
    open(t, root);
    TREEnode* libs = child(root, "$libs");
    open(t, libs);
    TREEnode* shop = child(libs, "stock");
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(NBitemIsLive(t.dataOf(shop)->item.get()));
    ASSERT_TRUE(APPcloseLibrary(library, false));
    library = nullptr;
    EXPECT_FALSE(NBitemIsLive(t.dataOf(shop)->item.get()));
    EXPECT_EQ(t.pathOf(shop), "(closed) $root.$libs.stock");
    t.expand(shop);
    EXPECT_TRUE(shop->children.empty());
}

}  // namespace
