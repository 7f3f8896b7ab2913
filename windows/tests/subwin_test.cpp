// The class-instance window over a stand-in window layer: the order in which the fields of a
// class chain are built, the ident counter and scroll range of a window, and the event road.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "exec/tests/support.h"
#include "windows/subwin.h"
#include "windows/wrfmt.h"

namespace {

str255 text(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

// A chain of classes held in memory: level d's superclass is level d + 1.
struct classChain {
    std::vector<std::unique_ptr<wrfmt>> levels;

    // Level names are "c<level>"; field names "c<level>.<n>".
    void add(int fields, int position)
    {
        auto f = std::make_unique<wrfmt>(nullptr, nullptr, false);
        int level = int(levels.size());
        for (int i = 1; i <= fields; ++i) {
            EXPECT_EQ(f->addField(6, true, 0, 0, 10, 10, 0), 0);
            f->setLineText(i, text("c" + std::to_string(level) + "." + std::to_string(i)));
        }
        f->setInheritPosition(position);
        levels.push_back(std::move(f));
    }

    std::vector<std::string> build(int* built = nullptr, std::vector<int32_t>* origins = nullptr)
    {
        std::vector<std::string> order;
        std::map<wrfmt*, int> depthOf;
        for (size_t i = 0; i < levels.size(); ++i)
            depthOf[levels[i].get()] = int(i);
        auto super = [&](wrfmt& level, int) -> std::unique_ptr<wrfmt> {
            // A superclass format opened over the next class's record.
            int at = depthOf.count(&level) ? depthOf[&level] : -1;
            for (auto& [f, d] : depthOf)
                if (f->record() == level.record())
                    at = d;
            if (at < 0 || at + 1 >= int(levels.size()))
                return nullptr;
            return std::make_unique<wrfmt>(levels[size_t(at + 1)]->record(), false, nullptr, false);
        };
        int n = SUBWINbuildLevels(*levels[0], super, [&](wrfmt& f, int, int, int32_t origin) {
            str255 name;
            f.currentFieldName(name);
            order.push_back(textOf(name));
            if (origins)
                origins->push_back(origin);
        });
        if (built)
            *built = n;
        return order;
    }
};

}  // namespace

TEST(WindowBuilding, InheritedFieldsGoWhereTheClassSays)
{
    classChain chain;
    chain.add(5, 3);
    chain.add(2, 0);
    int built = 0;
    std::vector<int32_t> origins;
    EXPECT_EQ(chain.build(&built, &origins),
              (std::vector<std::string>{"c0.1", "c0.2", "c1.1", "c1.2", "c0.3", "c0.4", "c0.5"}));
    EXPECT_EQ(built, 7);
    EXPECT_EQ(origins, (std::vector<int32_t>{0, 0, (1 << 16) + 1, (1 << 16) + 2, 0, 0, 0}));

    struct {
        int position;
        std::vector<std::string> order;
    } cases[] = {
        {0, {"c1.1", "c1.2", "c0.1", "c0.2", "c0.3", "c0.4", "c0.5"}},
        {-4, {"c1.1", "c1.2", "c0.1", "c0.2", "c0.3", "c0.4", "c0.5"}},
        {6, {"c0.1", "c0.2", "c0.3", "c0.4", "c0.5", "c1.1", "c1.2"}},
        {99, {"c0.1", "c0.2", "c0.3", "c0.4", "c0.5", "c1.1", "c1.2"}},
    };
    for (auto& c : cases) {
        chain.levels[0]->setInheritPosition(c.position);
        EXPECT_EQ(chain.build(), c.order) << c.position;
    }
}

TEST(WindowBuilding, PositionZeroPutsSuperclassesFirstAtEveryLevel)
{
    classChain chain;
    chain.add(1, 0);
    chain.add(1, 0);
    chain.add(1, 2);
    chain.add(1, 0);
    EXPECT_EQ(chain.build(), (std::vector<std::string>{"c2.1", "c3.1", "c1.1", "c0.1"}));
    // A class without fields still builds its superclass's.
    classChain empty;
    empty.add(0, 1);
    empty.add(2, 0);
    EXPECT_EQ(empty.build(), (std::vector<std::string>{"c1.1", "c1.2"}));
}

TEST(WindowBuilding, ElevenClassesAtMost)
{
    classChain chain;
    for (int i = 0; i < 12; ++i)
        chain.add(1, 1);
    std::vector<std::string> order = chain.build();
    ASSERT_EQ(order.size(), 11u);
    EXPECT_EQ(order.front(), "c10.1");
    EXPECT_EQ(order.back(), "c0.1");
}

TEST(WindowBuilding, IdentsAndScrollRange)
{
    for (int32_t last : {0, 1000}) {
        wrfmt f(nullptr, nullptr, false);
        f.setMainLong(WRmainLastIdent, last);
        EXPECT_EQ(SUBWINidentCounter(f) + 1, 1001) << last;
    }
    wrfmt f(nullptr, nullptr, false);
    f.setMainLong(WRmainLastIdent, 1042);
    EXPECT_EQ(SUBWINidentCounter(f), 1042);
    int32_t h = -1, v = -1;
    SUBWINscrollRanges(0, 0, h, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    SUBWINscrollRanges(800, 17, h, v);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(v, 2);
}

namespace {

// A stand-in window layer: fields by name, each with a kind, a parent and the methods it has.
struct fakeLayer : SUBWINwindowLayer {
    struct node {
        std::string name;
        int kind = 0;
        node* parent = nullptr;
        std::set<int> methods;         // 300, 301 of its class line
        std::set<int> windowEvents;    // codes in the window's method event sets
        bool instance = true;
        int number = 0;
    };
    std::map<std::string, node> nodes;
    bool preference = false;
    bool taskHasControl = true;
    bool toolbarOwner = true;

    node* add(const std::string& name, int kind, const std::string& parent, std::set<int> methods = {})
    {
        node& n = nodes[name];
        n.name = name;
        n.kind = kind;
        n.parent = parent.empty() ? nullptr : &nodes[parent];
        n.methods = std::move(methods);
        n.number = int(nodes.size());
        return &n;
    }
    static node* as(void* p) { return static_cast<node*>(p); }
    static SUBWINmethod method(node* n, int id, const std::string& who)
    {
        SUBWINmethod m;
        m.id = id;
        m.number = n ? n->number : 0;
        m.level = const_cast<char*>(who.c_str());
        return m;
    }

    std::vector<std::string> seen;
    bool found(const std::string& who, int id, SUBWINmethod& out, node* n)
    {
        out = method(n, id, who);
        seen.push_back(who + ":" + std::to_string(id));
        return true;
    }

    int kind(void* f) override { return as(f)->kind; }
    void* parent(void* f) override { return as(f)->parent; }
    bool hasInstance(void* w) override { return as(w)->instance; }
    void* enclosingWindow(void* w) override
    {
        for (node* n = as(w); n; n = n->parent)
            if (n->kind == SUBWINkindWindow)
                return n;
        return nullptr;
    }
    bool methodSet(void* w, int id) override { return as(w)->methods.count(id) != 0; }
    bool windowMethod(void* w, int id, int code, SUBWINmethod& out) override
    {
        node* n = as(w);
        if (!n->methods.count(id) || !n->windowEvents.count(code))
            return false;
        return found(n->name, id, out, nullptr);
    }
    bool fieldMethod(void*, void* f, int id, SUBWINmethod& out) override
    {
        node* n = as(f);
        return n->methods.count(id) && found(n->name, id, out, n);
    }
    bool windowEventsToControl(void*) override { return preference; }
    bool taskControl(void*, int, SUBWINmethod& out) override
    {
        return taskHasControl && found("task", SUBWINcontrolMethod, out, nullptr);
    }
    bool toolbarHasOwner(void*) override { return toolbarOwner; }
    int toolbarCurrentControl(void*) override { return 7; }
    bool toolbarControl(void* t, SUBWINmethod& out) override
    {
        return found(as(t)->name + "-instance", SUBWINcontrolMethod, out, nullptr);
    }

    std::vector<std::string> road(const std::string& window, const std::string& field, int code = 4)
    {
        seen.clear();
        SUBWINeventRoad(*this, &nodes[window], code, &nodes[field]);
        return seen;
    }
};

}  // namespace

TEST(EventRoad, FieldsOfOrdinaryWindows)
{
    fakeLayer l;
    l.add("win", SUBWINkindWindow, "");
    l.add("entry", 1028, "win", {300});
    EXPECT_EQ(l.road("win", "entry"), (std::vector<std::string>{"entry:300", "task:301"}));

    // With a container and the window's control method handling the code.
    l.nodes["win"].methods = {301};
    l.nodes["win"].windowEvents = {4};
    l.add("box", 1037, "win", {301});
    l.add("inner", 1028, "box", {300});
    EXPECT_EQ(l.road("win", "inner"), (std::vector<std::string>{"inner:300", "box:301", "win:301", "task:301"}));
    // A code outside the window's event set skips the window's control method only.
    EXPECT_EQ(l.road("win", "inner", 9), (std::vector<std::string>{"inner:300", "box:301", "task:301"}));
}

TEST(EventRoad, SubwindowsStopAtTheirOwnClass)
{
    fakeLayer l;
    l.add("win", SUBWINkindWindow, "", {301});
    l.nodes["win"].windowEvents = {4};
    l.add("sub", SUBWINkindSubwindow, "win", {301});
    l.nodes["sub"].windowEvents = {4};
    l.add("field", 1028, "sub", {300});
    EXPECT_EQ(l.road("sub", "field"), (std::vector<std::string>{"field:300", "sub:301"}));
}

TEST(EventRoad, ComboBoxesOnToolbars)
{
    fakeLayer l;
    l.add("win", SUBWINkindWindow, "", {301});
    l.nodes["win"].windowEvents = {4};
    l.add("bar", SUBWINkindToolbarField, "win");
    l.add("combo", SUBWINkindCombo, "bar", {300});
    EXPECT_EQ(l.road("bar", "combo"), (std::vector<std::string>{"combo:300", "bar-instance:301"}));
    SUBWINmethod m;
    int state = 0;
    ASSERT_TRUE(SUBWINnextEventMethod(l, &l.nodes["bar"], 4, &l.nodes["combo"], m, state));
    ASSERT_TRUE(SUBWINnextEventMethod(l, &l.nodes["bar"], 4, &l.nodes["combo"], m, state));
    EXPECT_EQ(m.number, 7);  // the toolbar's current control
    EXPECT_EQ(state, SUBWINroadDone);
}

TEST(EventRoad, WindowsOwnEventsAndFinishedRoads)
{
    fakeLayer l;
    l.add("win", SUBWINkindWindow, "", {301});
    l.nodes["win"].windowEvents = {4};
    // Without an event method, the window's own event reaches its control method only with the
    // library preference on.
    EXPECT_EQ(l.road("win", "win"), (std::vector<std::string>{"task:301"}));
    l.preference = true;
    EXPECT_EQ(l.road("win", "win"), (std::vector<std::string>{"win:301", "task:301"}));
    // A nested window: its event method, its field in the enclosing window, that window's
    // control method, the task.
    l.add("inner", SUBWINkindWindow, "win", {300});
    l.nodes["inner"].windowEvents = {4};
    l.nodes["inner"].methods.insert(301);
    EXPECT_EQ(l.road("inner", "inner"),
              (std::vector<std::string>{"inner:300", "inner:300", "win:301", "task:301"}));

    // State 6 answers nothing and only clears the number; no instance ends the road.
    SUBWINmethod m;
    m.number = 5;
    m.id = 77;
    int state = SUBWINroadDone;
    EXPECT_FALSE(SUBWINnextEventMethod(l, &l.nodes["win"], 4, &l.nodes["win"], m, state));
    EXPECT_EQ(m.number, 0);
    EXPECT_EQ(m.id, 77);
    l.nodes["win"].instance = false;
    state = 0;
    EXPECT_FALSE(SUBWINnextEventMethod(l, &l.nodes["win"], 4, &l.nodes["win"], m, state));
    EXPECT_EQ(state, SUBWINroadDone);
}
