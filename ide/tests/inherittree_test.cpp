// The class inheritance window: the kinds at the top, classes under their superclasses across
// libraries and under external components, finding a class down a chain of superclasses, the
// notices that keep it current, closing a library, and its commands.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/config.h"
#include "fields/tests/fixture.h"
#include "ide/classbrowser/cbrnotify.h"
#include "ide/classbrowser/inherittree.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "libbuild/libsource.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "values/fldval.h"

namespace {

using Sources = std::vector<std::pair<std::string, std::string>>;

std::string objectClass(const std::string& name, const std::string& superclass)
{
    std::string text = "class " + name + "\nkind object\n";
    if (!superclass.empty())
        text += "superclass " + superclass + "\n";
    return text + "method $run\n  Quit method 1\n";
}

class InheritTree : public idetest::DataMaintDisplayTest {
protected:
    void releaseAfterDisplay() override
    {
        for (tqappfile* l : opened)
            if (APPlibIsOpen(l))
                APPcloseLibrary(l, false);
    }

    tqappfile* openLibrary(const std::string& name, const Sources& sources)
    {
        tqappfile* made = buildAndOpenLibrary(name, sources);
        if (made)
            opened.push_back(made);
        return made;
    }
    static CLASSREF classOf(tqappfile* library, const char* name)
    {
        int32_t number = 0;
        int kind = 0;
        EXPECT_TRUE(library->findClassByName(internalText(name), number, kind, true, true)) << name;
        return CLASSREF{library, number};
    }
    static wndinherittree& tree()
    {
        EXPECT_NE(WNDinheritWindow(), nullptr);
        return *WNDinheritWindow()->tree;
    }
    static std::vector<std::string> childTexts(const TREEnode* node)
    {
        std::vector<std::string> out;
        for (const TREEnode* c : node ? node->children : std::vector<TREEnode*>{})
            out.push_back(c->text);
        return out;
    }
    static std::string currentText()
    {
        TREEnode* node = tree().nodeOfRow(tree().listCurrentLine());
        return node ? node->text : std::string();
    }
    std::vector<tqappfile*> opened;
};

TEST_F(InheritTree, AFreshTreeShowsTheKindsThatTakeSuperclassesEvenWithoutClasses)
{
    ASSERT_TRUE(WNDinheritOpen(nullptr));
    wndinherittree& t = tree();
    ASSERT_NE(t.root, nullptr);
    EXPECT_EQ(t.root->text, loadedText(INHtextRoot));
    EXPECT_TRUE(t.root->expanded());
    std::vector<std::string> kinds;
    for (int kind : {5, 2, 33, 3, 6, 32, 8, 10, 11}) {
        const std::string text = loadedText(kind <= 13 ? 13040 + kind : 13022 + kind);
        kinds.push_back(text.substr(0, text.find('$')));
    }
    EXPECT_EQ(childTexts(t.root), kinds);
    // A second open brings the same window forward.
    wndinherit* first = WNDinheritWindow();
    ASSERT_TRUE(WNDinheritOpen(nullptr));
    EXPECT_EQ(WNDinheritWindow(), first);
}

TEST_F(InheritTree, ClassesHangUnderTheirSuperclassAcrossLibrariesAndUnderComponents)
{
    tqappfile* base = openLibrary("base", {{"oShape", objectClass("oShape", "")},
                                           {"oWidget", objectClass("oWidget", ".COMPLIB.Counter")}});
    tqappfile* app = openLibrary("app", {{"oDisc", objectClass("oDisc", "base.oShape")},
                                         {"oBox", objectClass("oBox", "base.oShape")},
                                         {"oPlain", objectClass("oPlain", "")}});
    ASSERT_TRUE(base && app);
    ASSERT_TRUE(WNDinheritOpen(nullptr));
    wndinherittree& t = tree();
    TREEnode* objects = t.findKind(11);
    ASSERT_NE(objects, nullptr);
    t.toggleRow(t.rowOfNode(objects), false);
    // The kind's top classes in name order, and the component the widget derives from.
    EXPECT_EQ(childTexts(objects), (std::vector<std::string>{"app.oPlain", "base.oShape", "COMPLIB.Counter"}));
    TREEnode* component = t.findComponent(11, ".COMPLIB.Counter");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->icon, INHiconComponent);
    t.toggleRow(t.rowOfNode(component), false);
    EXPECT_EQ(childTexts(component), std::vector<std::string>{"base.oWidget"});

    // Opening on a class of the other library finds it under its superclass and shows it.
    const CLASSREF disc = classOf(app, "oDisc");
    ASSERT_TRUE(WNDinheritOpen(&disc));
    TREEnode* shape = t.findClass(classOf(base, "oShape"));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(childTexts(shape), (std::vector<std::string>{"app.oBox", "app.oDisc"}));
    EXPECT_EQ(currentText(), "app.oDisc");
    EXPECT_EQ(PRPgetInspected(), WNDinheritWindow());
    const INHmenuStates states = WNDinheritMenuStates();
    EXPECT_TRUE(states.openClass);
    EXPECT_TRUE(states.methods);
}

TEST_F(InheritTree, AClassIsFoundDownNineSuperclassesButNotTenUnlessTheUpperLevelsAreOpen)
{
    // c0 has no superclass; c(n) derives from c(n-1): c9 has nine above it, c10 ten.
    Sources chain{{"c0", objectClass("c0", "")}};
    for (int n = 1; n <= 10; ++n)
        chain.emplace_back("c" + std::to_string(n), objectClass("c" + std::to_string(n), "c" + std::to_string(n - 1)));
    tqappfile* lib = openLibrary("chain", chain);
    ASSERT_NE(lib, nullptr);
    ASSERT_TRUE(WNDinheritOpen(nullptr));
    const CLASSREF tenth = classOf(lib, "c10"), ninth = classOf(lib, "c9");
    EXPECT_EQ(WNDinheritFind(tenth, true, 0), nullptr);
    ASSERT_TRUE(WNDinheritOpen(&ninth));
    EXPECT_EQ(currentText(), "chain.c9");
    // The path to the ninth is open now, so the tenth is one expansion away.
    ASSERT_TRUE(WNDinheritOpen(&tenth));
    EXPECT_EQ(currentText(), "chain.c10");
}

TEST_F(InheritTree, TheNoticesKeepTheTreeCurrent)
{
    tqappfile* lib = openLibrary("shapes", {{"oShape", objectClass("oShape", "")},
                                            {"oRound", objectClass("oRound", "")},
                                            {"oDisc", objectClass("oDisc", "oShape")}});
    ASSERT_NE(lib, nullptr);
    const CLASSREF shape = classOf(lib, "oShape"), round = classOf(lib, "oRound"), disc = classOf(lib, "oDisc");
    ASSERT_TRUE(WNDinheritOpen(&disc));
    wndinherittree& t = tree();

    ASSERT_EQ(lib->renameClass(disc.number, internalText("oCoin")), 0);
    CBRclassRenamed(disc);
    EXPECT_EQ(t.findClass(disc)->text, "shapes.oCoin");

    // A new superclass moves the node, once the new place has its children.
    WNDinheritOpen(&round);
    t.toggleRow(t.rowOfNode(t.findClass(round)), false);
    fldvalbuf super;
    super.setChar(internalText("oRound"), 0);
    ASSERT_EQ(lib->writeClassColumn(disc.number, LIBcolSuperclass, super), 0);
    CBRsuperclassChanged(disc);
    ASSERT_NE(t.findClass(disc), nullptr);
    EXPECT_EQ(t.findClass(disc)->parent, t.findClass(round));
    EXPECT_TRUE(childTexts(t.findClass(shape)).empty());

    // A new class at the top of its kind shows under the kind.
    int32_t made = 0;
    ASSERT_EQ(lib->createClass(internalText("oNew"), 11, made), 0);
    CBRclassCreated(CLASSREF{lib, made}, 0);
    ASSERT_NE(t.findClass(CLASSREF{lib, made}), nullptr);
    EXPECT_EQ(t.findClass(CLASSREF{lib, made})->parent, t.findKind(11));

    CBRclassDeleted(round);
    EXPECT_EQ(t.findClass(round), nullptr);
    EXPECT_EQ(t.findClass(disc), nullptr);  // its subtree went with it
}

TEST_F(InheritTree, ClosingALibraryTakesItsClassesAndWhatHangsUnderThem)
{
    tqappfile* base = openLibrary("base", {{"oShape", objectClass("oShape", "")}});
    tqappfile* app = openLibrary("app", {{"oDisc", objectClass("oDisc", "base.oShape")},
                                         {"oPlain", objectClass("oPlain", "")}});
    ASSERT_TRUE(base && app);
    const CLASSREF disc = classOf(app, "oDisc"), plain = classOf(app, "oPlain");
    ASSERT_TRUE(WNDinheritOpen(&disc));
    ASSERT_NE(tree().findClass(plain), nullptr);
    ASSERT_TRUE(APPcloseLibrary(base, false));
    wndinherittree& t = tree();
    EXPECT_EQ(childTexts(t.findKind(11)), std::vector<std::string>{"app.oPlain"});
    EXPECT_EQ(t.findClass(disc), nullptr);

    // A library opened later adds its top classes under the kinds that are open.
    tqappfile* more = openLibrary("more", {{"oExtra", objectClass("oExtra", "")}});
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(childTexts(t.findKind(11)), (std::vector<std::string>{"app.oPlain", "more.oExtra"}));
}

TEST_F(InheritTree, TheCommandsSwitchTheLinesAndOpenNothingWithoutAClass)
{
    ASSERT_TRUE(WNDinheritOpen(nullptr));
    wndinherit* w = WNDinheritWindow();
    const int32_t before = w->display;
    EXPECT_TRUE(WNDinheritCommand(INHcmdToolbar));
    EXPECT_EQ(w->display, before ^ INHshowToolbar);
    EXPECT_TRUE(WNDinheritCommand(INHcmdInfoLine));
    EXPECT_EQ(w->display, before ^ INHshowToolbar ^ INHshowInfo);
    EXPECT_FALSE(WNDinheritCommand(999));
    // On a kind node the class entries are off and their commands do nothing.
    tree().setCurrentLine(tree().rowOfNode(tree().findKind(2)), true);
    const INHmenuStates states = WNDinheritMenuStates();
    EXPECT_FALSE(states.openClass);
    EXPECT_FALSE(states.methods);
    EXPECT_TRUE(WNDinheritCommand(INHcmdMethods));
}

}  // namespace
