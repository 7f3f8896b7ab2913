// Context menus of fields: the right button or the context-menu key asks the field and then its
// containers for a menu; the first whose name names a menu class shows it at the point after its
// methods heard evOpenContextMenu, and the chosen line runs after the waiting events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/command.h"
#include "core/queue.h"
#include "fields/attributes.h"
#include "fields/contextmenu.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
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

}  // namespace
