// Context menus of fields: the right button or the context-menu key asks the field and then its
// containers for a menu; the first whose name names a menu class shows it at the point after its
// methods heard evOpenContextMenu, and the chosen line runs after the waiting events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/command.h"
#include "core/keys.h"
#include "core/eventmessage.h"
#include "core/queue.h"
#include "exec/services.h"
#include "fields/attributes.h"
#include "fields/contextmenu.h"
#include "fields/entry.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "notation/item.h"
#include "platform/wnd.h"
#include "values/fldval.h"

namespace {

// A menu line's event: notes that it ran.
class ranEvent : public qevent {
public:
    explicit ranEvent(int& count) : qevent(0), count_(count) {}
    void run() override
    {
        ++count_;
        qevent::run();
    }

private:
    int& count_;
};

class ContextMenus : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 409, 309});
        saved = FLDserviceTable();
        FLDservices s = saved;
        // The menu layer: the classes it knows, the menu shown and where, the line chosen.
        s.openPopupMenu = [this](fldbasic* field, const std::string& cls, const std::string&, int16_t& menu) {
            asked.push_back(cls);
            if (cls != "mEdit" && cls != "mWindow" && cls != "mSecond")
                return false;
            owner = field;
            menu = int16_t(asked.size());
            return true;
        };
        s.trackPopupMenu = [this](int16_t menu, int32_t left, int32_t top, int32_t, int32_t) -> qevent* {
            shown.push_back(asked[size_t(menu - 1)]);
            at = qpoint{left, top};
            return choose ? new ranEvent(ran) : nullptr;
        };
        s.releasePopupMenu = [this](int16_t& menu) {
            ++released;
            menu = 0;
        };
        FLDsetServices(s);
    }
    void TearDown() override
    {
        FLDreleaseContextMenu();
        FLDsetServices(saved);
        Fields::TearDown();
    }
    static void rightClick(fldbasic* f, qpoint p) { f->mouseEvent(FLDgetHwnd(f), FLDmRightDown, qkey{}, p, true); }

    fldtest::RecWindow* window = nullptr;
    FLDservices saved;
    std::vector<std::string> asked, shown;
    fldbasic* owner = nullptr;
    qpoint at{};
    bool choose = true;
    int released = 0;
    int ran = 0;
};

TEST_F(ContextMenus, TheFieldOrTheNearestContainerWithAMenuShowsItAtThePointAndItsLineRuns)
{
    fldbasic* named = addField(window, 1, qrect{10, 10, 109, 31});
    fldbasic* plain = addField(window, 2, qrect{10, 50, 109, 71});
    fldbasic* wrong = addField(window, 3, qrect{10, 90, 109, 111});
    FLDsetContextMenuName(named, " mEdit ");
    FLDsetContextMenuName(wrong, "mMissing");
    FLDsetContextMenuName(window, "mWindow");
    struct Case {
        fldbasic* field;
        std::vector<std::string> asked;
        const char* shown;
    } cases[] = {
        {named, {"mEdit"}, "mEdit"},                  // its own menu
        {plain, {"mWindow"}, "mWindow"},              // none of its own: the window's
        {wrong, {"mMissing", "mWindow"}, "mWindow"},  // a name that names no class: the window's
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        asked.clear();
        shown.clear();
        seen.clear();
        rightClick(k.field, qpoint{5, 6});
        EXPECT_EQ(asked, k.asked);
        ASSERT_EQ(shown, std::vector<std::string>{k.shown});
        // At the point, on the screen.
        qpoint screen{5, 6};
        WNDmapWindowPoint(FLDgetHwnd(k.field), 0, &screen);
        EXPECT_EQ(at.x, screen.x);
        EXPECT_EQ(at.y, screen.y);
        // The methods of the field that installed it heard of it first.
        const std::vector<int32_t> heard = codes();
        ASSERT_EQ(std::count(heard.begin(), heard.end(), FLDevContextMenu), 1);
        EXPECT_EQ(seen[size_t(std::find(heard.begin(), heard.end(), FLDevContextMenu) - heard.begin())].field, owner);
        // The chosen line runs after the events waiting; the menu shown before this one is given back.
        EXPECT_EQ(ran, 0);
        runQueue();
        EXPECT_EQ(ran, 1);
        ran = 0;
    }
    EXPECT_EQ(released, 2);
    FLDreleaseContextMenu();
    EXPECT_EQ(released, 3);
}

TEST_F(ContextMenus, TheKeyOpensAtTheFieldNothingOpensInDesignAndThePropertyReadsBack)
{
    fldbasic* f = addField(window, 1, qrect{10, 10, 109, 31});
    fldval name, done;
    name.setCharData(STRtagOs, "mEdit", 5, 0);
    ASSERT_TRUE(FLDattribute(f, FLDpropContextMenu, FLDopAssign, &name, done));
    fldval back;
    ASSERT_TRUE(FLDattribute(f, FLDpropContextMenu, FLDopGet, nullptr, back));
    str255 t;
    back.getChar(t);
    EXPECT_EQ(std::string(t.cstring(STRtagOs), size_t(t.length())), "mEdit");
    // The context-menu key: the menu opens at the field's top left corner.
    choose = false;
    f->keyEvent(FLDgetHwnd(f), FLDmKeyDown, qkey::qkeyVirtual(VCHcontextMenu, false, false, false), true);
    ASSERT_EQ(shown, std::vector<std::string>{"mEdit"});
    qpoint corner{0, 0};
    WNDmapWindowPoint(FLDgetHwnd(f), 0, &corner);
    EXPECT_EQ(at.x, corner.x);
    EXPECT_EQ(at.y, corner.y);
    EXPECT_EQ(ran, 0) << "no line was chosen";
    // In design mode the design editor has the right button: no menu.
    f->stateFlags |= FLDsDesign;
    shown.clear();
    rightClick(f, qpoint{3, 3});
    EXPECT_TRUE(shown.empty());
}

// An entry field whose context menu is left to its containers shows its own edit menu instead;
// a menu of its own, design mode, a disabled field and the no-edit-menu option keep it shut.
TEST_F(ContextMenus, AnEntryShowsItsEditMenuWithTheCommandsThatCanRunNow)
{
    FLDservices s = FLDserviceTable();
    std::vector<FLDpopupLine> offered;
    int32_t pick = 0;
    s.trackPopupLines = [&](const std::vector<FLDpopupLine>& lines, int32_t, int32_t, int32_t, int32_t) {
        offered = lines;
        return pick;
    };
    FLDsetServices(s);
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.number = 1;
    rec.rect = qrect{10, 10, 209, 31};
    auto* e = new flded(&rec);
    e->setDefaults();
    e->createWindow(rec);
    e->putText("Ann Smith");
    e->setSelection(0, 3);
    FLDsetContextMenuName(window, "mWindow");

    pick = 2;  // cut
    const bool pasteable = CLIPhasText(false);
    rightClick(e, qpoint{5, 6});
    ASSERT_EQ(offered.size(), size_t(EDeditMenuLines));
    EXPECT_TRUE(shown.empty()) << "the window's menu stays shut";
    const struct {
        const char* text;
        bool disabled;
    } lines[] = {{"Undo", true},        {"Cut", false},   {"Copy", false},
                 {"Paste", !pasteable}, {"Clear", false}, {"Select all", false}};
    for (size_t n = 0; n < offered.size(); ++n) {
        EXPECT_EQ(offered[n].text, lines[n].text);
        EXPECT_EQ(offered[n].disabled, lines[n].disabled) << lines[n].text;
    }
    EXPECT_EQ(e->str(), " Smith");
    // Now undo can run; a password field offers neither cut nor copy.
    pick = 0;
    e->passwordChar = '*';
    e->setSelection(0, 2);
    rightClick(e, qpoint{5, 6});
    ASSERT_EQ(offered.size(), size_t(EDeditMenuLines));
    EXPECT_FALSE(offered[0].disabled);
    EXPECT_TRUE(offered[1].disabled);
    EXPECT_TRUE(offered[2].disabled);
    e->passwordChar = 0;

    struct Shut {
        const char* why;
        void (*set)(flded&, bool on);
    } shut[] = {
        {"own menu", [](flded& f, bool on) { FLDsetContextMenuName(&f, on ? "mEdit" : ""); }},
        {"no edit menu",
         [](flded& f, bool on) { f.options = on ? f.options | EDoNoEditMenu : f.options & ~EDoNoEditMenu; }},
        {"design",
         [](flded& f, bool on) {
             f.stateFlags = uint8_t(on ? f.stateFlags | FLDsDesign : f.stateFlags & ~FLDsDesign);
         }},
    };
    for (const Shut& k : shut) {
        offered.clear();
        k.set(*e, true);
        rightClick(e, qpoint{5, 6});
        EXPECT_TRUE(offered.empty()) << k.why;
        k.set(*e, false);
    }
    rightClick(e, qpoint{5, 6});
    EXPECT_EQ(offered.size(), size_t(EDeditMenuLines)) << "open again";
}

// The menu's own event hands its methods the menu about to open (so that they can change its
// lines before it shows) and the field that was clicked, also when the menu is a container's.
TEST_F(ContextMenus, TheMethodsGetTheMenuAboutToOpenAndTheClickedField)
{
    fldbasic* named = addField(window, 1, qrect{10, 10, 109, 31});
    fldbasic* plain = addField(window, 2, qrect{10, 50, 109, 71});
    FLDsetContextMenuName(named, "mEdit");
    FLDsetContextMenuName(window, "mWindow");
    const int16_t expected[] = {FLDparContextMenu, FLDparFieldRef, 0};
    const int16_t* declared = EVeventParameterIds(FLDevContextMenu);
    for (size_t n = 0; n < 3; ++n)
        EXPECT_EQ(declared[n], expected[n]);
    // The menu layer's instance of a slot (none here: the test's menus are no instances) and the
    // window layer's item of a field, told apart by id.
    FLDservices s = FLDserviceTable();
    std::vector<std::string> instanceOf;
    s.popupMenuInstance = [&](int16_t menu) -> void* {
        instanceOf.push_back(asked[size_t(menu - 1)]);
        return nullptr;
    };
    FLDsetServices(s);
    const EXECservices savedExec = EXECserviceTable();
    EXECservices e = savedExec;
    e.fields.liveFieldItem = [](void* f) { return NOTnewPlainItem(int16_t(static_cast<fldbasic*>(f)->number)); };
    EXECsetServices(e);
    struct Heard {
        int16_t menuItem = -1, fieldItem = -1;
        size_t shownBefore = 0;
    } heard;
    method = [&](evtmessage& m) {
        if (m.code != FLDevContextMenu)
            return;
        heard.shownBefore = shown.size();
        for (int i = 1; i < m.paramCount; ++i) {
            notationitem* item = m.params[i] ? m.params[i]->getItemRef(false, false) : nullptr;
            if (m.paramKind[i] == FLDparContextMenu)
                heard.menuItem = item ? item->id() : -2;
            if (m.paramKind[i] == FLDparFieldRef)
                heard.fieldItem = item ? item->id() : -2;
        }
    };
    struct Case {
        fldbasic* clicked;
        const char* menu;
        int16_t fieldId;
    } cases[] = {{named, "mEdit", 1}, {plain, "mWindow", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.menu);
        heard = Heard{};
        shown.clear();
        instanceOf.clear();
        rightClick(k.clicked, qpoint{4, 4});
        ASSERT_EQ(shown, std::vector<std::string>{k.menu});
        EXPECT_EQ(heard.shownBefore, 0u) << "the methods hear of the menu before it shows";
        EXPECT_EQ(heard.fieldItem, k.fieldId);
        EXPECT_EQ(instanceOf, std::vector<std::string>{k.menu});
        EXPECT_EQ(heard.menuItem, 0) << "an empty reference where the menu has no instance";
        runQueue();
    }
    method = nullptr;
    EXECsetServices(savedExec);
}

}  // namespace
