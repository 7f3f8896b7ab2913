// The icon page tree popup over the program's and the user's picture files and the open library:
// its roots, the pages a value checks, the check boxes, and the list a commit hands back.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "core/config.h"
#include "core/file.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "ide/icons/iconfile.h"
#include "ide/icons/iconstable.h"
#include "ide/inspector/inspectorgrid.h"
#include "library/libfile.h"
#include "notation/classitem.h"
#include "ide/popups/popupeditors.h"
#include "ide/popups/popuppagetree.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "rows/listops.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

using pages = std::vector<std::pair<int32_t, std::string>>;

// Fixture for a popup fed by picture files and a library: the files are written into the test's
// folder, a popup is opened on a property text, and the tree is read or clicked directly. What the
// popup hands back lands in calls, delivered and answer. The number of a source is its root's
// ident, counted from 0, and matches its place in the property text.
class PageTree : public idetest::DataMaintDisplayTest {
protected:
    PageTree()
    {
        // Filled in the constructor, ahead of the set-up steps; the last test looks wOrders up in
        // the library by name.
        sources = {{"wOrders.cls", "class wOrders\nkind window\n"}};
    }

    void setUpBeforeDisplay() override
    {
        // The picture files made in setUpTest go into this same folder, so the popup lists those
        // and no others.
        FILEsetProgramFolder(dir.string());
        APPregisterLayers();
    }

    void setUpTest() override
    {
        // The program's file has "Buttons" and "Splash", the user's "Tools" and "Buttons".
        makeFile("RIZURUVI.DF1", {"Buttons", "Splash"});
        makeFile("USERPIC.DF1", {"Tools", "Buttons"});
    }

    void closeWindows() override
    {
        // The popup goes before the inspector, because its edit record can point at the inspector.
        POPkeepPopupWindow(nullptr);
        PRPcloseWindow();
    }

    void releaseAfterDisplay() override
    {
        // ICTforget takes the library by reference, so this runs while the library object still
        // exists.
        if (library)
            ICTforget(*library);
        FILEsetProgramFolder("");
    }

    // Writes a picture file with one page for each name, in the given order. That order gives the
    // row numbers the tests rely on: in USERPIC.DF1 "Tools" is row 1 and "Buttons" row 2. A failed
    // ASSERT here leaves only this helper, not the caller.
    void makeFile(const char* name, const std::vector<const char*>& pageNames)
    {
        iconfile f;
        ASSERT_EQ(f.create(str255((dir / name).c_str(), STRtagOs)), 0);
        for (const char* page : pageNames) {
            f.setCurrentFlags(ICFpageRow16);
            f.makePageBitmaps(960, 80, ICFpageRow16);
            // Both start afresh on each round, so that every name is saved as a page of its own.
            int32_t id = 0;
            bool isNew = true;
            str255 text(page, STRtagInternal);
            ASSERT_EQ(f.saveWorkingBitmaps(id, &text, 15, isNew), 0);
        }
    }
    // Opens the popup for a value; the chosen list (or none) goes to answers.
    wndpagetreepopup* open(const std::string& value, tqappfile* lib)
    {
        // The value is a fixture member because the record keeps a pointer to it and the popup
        // stays open after this method returns.
        shown.setCharData(STRtagInternal, value.data(), int32_t(value.size()), 0);
        qpropedit record;
        record.propertyId = 948;
        record.value = &shown;
        record.library = lib;
        record.target = this;
        record.callback = [this](void*, fldval* v) {
            ++calls;
            // A null value means the popup was cancelled. The flag is needed since answer is
            // cleared first and an empty answer alone would not tell the two endings apart.
            delivered = v != nullptr;
            answer.clear();
            if (v) {
                str255 t;
                v->getChar(t);
                answer = textOf(t);
            }
        };
        if (!POPopenEditor(record, POPfactoryOf(948), false))
            return nullptr;
        return dynamic_cast<wndpagetreepopup*>(POPopenPopupWindow());
    }
    static std::vector<TREEnode*> roots(fldtree& tree)
    {
        std::vector<TREEnode*> out;
        // Rows count from 1, and pages of an expanded root take up rows too, so nodes with a
        // parent are skipped. The result keeps the display order, which lets tests pick a root by
        // index.
        for (int32_t row = 1; row <= tree.listLineCount(); ++row)
            if (TREEnode* n = tree.nodeOfRow(row); !n->parent)
                out.push_back(n);
        return out;
    }
    // Pairs each checked page with its source number, in tree order rather than the order of the
    // names in the value: ";Splash,Buttons;;" gives Buttons first.
    static pages checked(fldtree& tree)
    {
        pages out;
        for (TREEnode* root : roots(tree))
            for (TREEnode* page : root->children)
                if (page->state & POPpageChecked)
                    out.emplace_back(root->ident, page->text);
        return out;
    }
    // Sends the popup an event as if from itself. The codes used here end the popup, so w must not
    // be used afterwards.
    static void send(wndpagetreepopup* w, int32_t code)
    {
        fldevent e(code, w, nullptr, nullptr, FLDgetHwnd(w), true, 0, nullptr);
        qevent* out = nullptr;
        w->handleChildEvent(w, e, out);
    }

    fldval shown;
    int calls = 0;
    bool delivered = false;
    std::string answer;
};

// The property text has four parts split by semicolons, one for each source from 0 to 3. In
// ";Buttons;Tools;" parts 0 and 3 are empty, part 1 names Buttons and part 2 names Tools.
TEST_F(PageTree, RootsFollowTheSourcesAndEachNameChecksOnePage)
{
    wndpagetreepopup* w = open(";Buttons;Tools;", library.get());
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->tree, nullptr);
    std::vector<std::pair<int32_t, std::string>> rootNames;
    for (TREEnode* r : roots(*w->tree))
        rootNames.emplace_back(r->ident, r->text);
    const std::string lib = textOf(library->internalName);
    // The library shows up twice: as source 0 in its own right, and as source 3 among the open
    // libraries.
    EXPECT_EQ(rootNames, (pages{{0, lib}, {1, "RIZURUVI"}, {2, "USERPIC"}, {3, lib}}));
    TREEnode* user = roots(*w->tree)[2];
    ASSERT_EQ(user->childCount(), 2);
    EXPECT_EQ(user->childAt(1)->text, "Tools");
    EXPECT_EQ(user->childAt(2)->ident, 2) << "a page's data is its row";
    // "Buttons" is under the program's and the user's file: its group names the program's.
    EXPECT_EQ(checked(*w->tree), (pages{{1, "Buttons"}, {2, "Tools"}}));
    // The caller owns the returned list. Column 1 holds the source number and column 2 the page
    // name, so its second row is 2 and "Tools".
    std::unique_ptr<qlist> list(POPcheckedPages(*w->tree));
    ASSERT_EQ(LSTheldColumnCount(list.get()), 2);
    ASSERT_EQ(list->rowCount(), 2);
    fldval source, name;
    list->getColVal(2, 1, fftInteger, 0, source);
    list->getColVal(2, 2, fftChar, 0, name);
    str255 t;
    name.getChar(t);
    EXPECT_EQ(source.getLong(), 2);
    EXPECT_EQ(textOf(t), "Tools");
    send(w, FLDevClose);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer, ";Buttons;Tools;") << "the pages come back as the property's text";
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
}

TEST_F(PageTree, ANameChecksThePageOfItsOwnSourceOnly)
{
    // (value, the pages it checks)
    const std::pair<const char*, pages> cases[] = {
        {";;Buttons;", {{2, "Buttons"}}},
        {"Buttons;;;", {}},  // the library has no such page
        {";Splash,Buttons;;", {{1, "Buttons"}, {1, "Splash"}}},
        {";;;Buttons", {}},  // the open libraries' pages carry their library's name
        {",;;tools", {{2, "Tools"}}},
    };
    // In ",;;tools" the comma leaves two empty names that check nothing, and "tools" finds "Tools"
    // whatever the case. Each popup is cancelled before the next one opens.
    for (const auto& [value, want] : cases) {
        wndpagetreepopup* w = open(value, library.get());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(checked(*w->tree), want) << value;
        send(w, FLDevCancel);
    }
}

TEST_F(PageTree, WithoutALibraryTheProgramsFileComesFirst)
{
    wndpagetreepopup* w = open("", nullptr);
    ASSERT_NE(w, nullptr);
    std::vector<TREEnode*> r = roots(*w->tree);
    ASSERT_GE(r.size(), 2u);
    // The ident stays the source number and not the position: with source 0 absent, the first root
    // is still 1.
    EXPECT_EQ(r[0]->ident, 1);
    EXPECT_EQ(r[0]->text, "RIZURUVI");
    EXPECT_TRUE(checked(*w->tree).empty());
}

TEST_F(PageTree, TheCheckBoxTogglesAPageAndCommittingNothingGivesAnEmptyList)
{
    wndpagetreepopup* w = open(";Splash;;", nullptr);
    ASSERT_NE(w, nullptr);
    fldtree& tree = *w->tree;
    TREEnode* system = roots(tree)[0];
    TREEnode* splash = system->childAt(2);
    ASSERT_TRUE(splash->state & POPpageChecked);
    const os::Win win = FLDgetHwnd(&tree);
    // The tree gets the message of a click on a node's icon, with the node's pointer as the
    // parameter. Splash was checked by the value, so one click clears it; the same click on the
    // root must change nothing.
    tree.eventProc(win, TREEmOwner, TREEaskIconClick, reinterpret_cast<intptr_t>(splash), 0);
    tree.eventProc(win, TREEmOwner, TREEaskIconClick, reinterpret_cast<intptr_t>(system), 0);
    EXPECT_FALSE(system->state & POPpageChecked) << "a root has no check box";
    EXPECT_TRUE(checked(tree).empty());
    send(w, 42);  // the popup ends
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(delivered);
    // A commit with nothing checked still delivers a value: four empty parts, hence three
    // semicolons.
    EXPECT_EQ(answer, ";;;");
}

TEST_F(PageTree, CancellingHandsBackNoValue)
{
    wndpagetreepopup* w = open(";Buttons;;", nullptr);
    ASSERT_NE(w, nullptr);
    // Checks Splash first, so that there is a change for the cancel to throw away.
    w->tree->eventProc(FLDgetHwnd(w->tree), TREEmOwner, TREEaskIconClick,
                       reinterpret_cast<intptr_t>(roots(*w->tree)[0]->childAt(2)), 0);
    send(w, FLDevCancel);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
}

TEST_F(PageTree, TheCheckedPagesAreStoredInTheInspectedWindowClass)
{
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(library->findClassByName(internalText("wOrders"), number, kind, true, true));
    PRPinspect(ctx, this, 0, new APPFMTclassItem(library.get(), number, kind, nullptr, 0), nullptr, true, false, false);
    ASSERT_NE(PRPcurrent(), nullptr);
    // Reads the property through the inspector on each call, so it shows what the class holds and
    // not what the popup shows.
    auto stored = [] {
        fldvalbuf v;
        PRPgetValue(v, *PRPcurrent(), 948, 0, nullptr);
        str255 t;
        v.getChar(t);
        return textOf(t);
    };
    EXPECT_EQ(stored(), ";;;");
    fldval start;
    // The length is given by hand: two semicolons, five letters and one semicolon make 8.
    start.setCharData(STRtagInternal, ";;Tools;", 8, 0);
    qpropedit record;
    record.propertyId = 948;
    record.value = &start;
    record.library = library.get();
    // No callback is set here; the commit reaches the class through the inspector.
    record.inspector = PRPcurrent();
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(948), false), 0);
    auto* w = dynamic_cast<wndpagetreepopup*>(POPopenPopupWindow());
    ASSERT_NE(w, nullptr);
    // With a library passed in, root 0 is the library and the program's file is root 1.
    TREEnode* buttons = roots(*w->tree)[1]->childAt(1);
    ASSERT_EQ(buttons->text, "Buttons");
    w->tree->eventProc(FLDgetHwnd(w->tree), TREEmOwner, TREEaskIconClick, reinterpret_cast<intptr_t>(buttons), 0);
    send(w, FLDevClose);
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
    // The class held ";;;" before, so Tools comes from the value the popup opened on and Buttons
    // from the click.
    EXPECT_EQ(stored(), ";Buttons;Tools;");
}

}  // namespace
