// The class-instance window over a stand-in window layer: the order in which the fields of a
// class chain are built, the ident counter and scroll range of a window, and the event road.
#include <gtest/gtest.h>

#include <functional>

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
            EXPECT_EQ(WRFMTaddField(*f, 6, true, 0, 0, 10, 10, 0), 0);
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
            WRFMTcurrentFieldName(f, name);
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
    // A page is what the client area shows; a client smaller than a unit still pages by one.
    SUBWINscrollPages(300, 5, h, v);
    EXPECT_EQ(h, 37);
    EXPECT_EQ(v, 1);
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
        int32_t ident = 0;
        int level = 0;
        std::string fieldName;
        bool removed = false;
        int type = 0;
        bool enabled = true;
        bool classField = true;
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

    // Fields of an open window: children in the order they were added.
    std::vector<node*> order;
    std::vector<std::string> told;
    bool accepts = true;
    node* field(const std::string& name, int kind, const std::string& parent, int number, int32_t ident,
                int level = 0, const std::string& fieldName = {})
    {
        node* n = add(name, kind, parent);
        n->number = number;
        n->ident = ident;
        n->level = level;
        n->fieldName = fieldName;
        order.push_back(n);
        return n;
    }
    std::vector<void*> children(void* c) override
    {
        std::vector<void*> out;
        for (node* n : order)
            if (n->parent == c && !n->removed)
                out.push_back(n);
        return out;
    }
    int number(void* f) override { return as(f)->number; }
    int32_t ident(void* f) override { return as(f)->ident; }
    int level(void* f) override { return as(f)->level; }
    std::string name(void* f) override { return as(f)->fieldName; }
    void* makeField(void*, void* container, wrfmt&, int n) override
    {
        return field("made" + std::to_string(n), 6, container ? as(container)->name : "W", 50, 1900);
    }
    void setIdentAndNumber(void* f, int32_t ident, int number) override
    {
        as(f)->ident = ident;
        as(f)->number = number;
    }
    void removeField(void*, void* f) override { as(f)->removed = true; }
    bool tellContainer(void* c, int code, void*) override
    {
        told.push_back(as(c)->name + ":" + std::to_string(code));
        return accepts || code != SUBWINcontainerAccepts;
    }
    std::string nameOf(void* f) { return f ? as(f)->name : "none"; }

    int mode = 0;
    bool returnKey = false;
    node* focus = nullptr;
    int windowMode(void*) override { return mode; }
    int fieldType(void* f) override { return as(f)->type; }
    bool enabled(void* f) override { return as(f)->enabled; }
    std::string text(void* f) override { return "text of " + as(f)->name; }
    void* focusField(void*) override { return focus; }
    std::string instanceName(void* w) override { return "instance " + as(w)->name; }
    bool returnEntersData() override { return returnKey; }

    bool canReach = true;
    bool reachable(void*) override { return canReach; }
    bool classField(void* f) override { return as(f)->classField; }
    int methodLine(void* f) override { return 100 + as(f)->number; }
    int controlAt(void*, const SUBWINpoint& p) override { return p.x == 0 && p.y == 0 ? 5 : 9; }
    int menuAt(void*, const SUBWINpoint& p) override { return p.x; }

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

TEST(OpenWindowFields, NumbersIdentsAndContainers)
{
    fakeLayer l;
    void* w = l.add("W", SUBWINkindWindow, "");
    l.field("numbered", 6, "W", 999, 1500);
    l.field("box", 24, "W", 2, 1001);
    l.field("inBox", 6, "box", 1, 1000);
    l.field("sub", SUBWINkindSubwindow, "W", 3, 1002);
    l.field("inSub", 6, "sub", 4, 1003);
    l.field("inherited", 6, "W", 5, 1004, 1);
    struct {
        int32_t number;
        const char* container;
        int level;
        const char* found;
    } cases[] = {
        {999, nullptr, 0, "numbered"},    // 999 is a field number
        {1000, nullptr, 0, "inBox"},      // 1000 is an ident, found inside a container
        {1000, "box", 0, "inBox"},        // held by the container asked for
        {1000, "sub", 0, "none"},         // held by another container
        {999, "box", 0, "none"},          // on the window, not in the container
        {1003, nullptr, 0, "none"},       // subwindows keep their fields to themselves
        {4, nullptr, 0, "none"},
        {1004, nullptr, 0, "none"},       // defined by the superclass: another level
        {1004, nullptr, 1, "inherited"},
        {5, nullptr, 1, "inherited"},
        {5, nullptr, 0, "inherited"},     // a number is a place, whichever class made the field
    };
    for (auto c : cases) {
        void* container = c.container ? &l.nodes[c.container] : nullptr;
        EXPECT_EQ(l.nameOf(SUBWINfindField(l, w, c.number, container, c.level)), c.found)
            << c.number << " in " << (c.container ? c.container : "window") << " at level " << c.level;
    }
    EXPECT_EQ(SUBWINfieldOwner(l, w, &l.nodes["inBox"]), &l.nodes["box"]);
    EXPECT_EQ(SUBWINfieldOwner(l, w, &l.nodes["box"]), nullptr);
}

// The walks over an open window's fields: by class field through containers, in tab order into
// subwindows only, and the number a field has within a window.
TEST(OpenWindowFields, WalksThroughContainersAndSubwindows)
{
    fakeLayer l;
    void* w = l.add("W", SUBWINkindWindow, "");
    l.field("first", 6, "W", 1, 1001);
    l.field("box", 24, "W", 2, 1002);
    l.field("inBox", 6, "box", 1, 1003);
    l.field("madeInBox", 6, "box", 2, 1004)->classField = false;
    l.field("sub", SUBWINkindSubwindow, "W", 3, 1005);
    l.field("inSub", 6, "sub", 1, 1006);
    l.field("innerSub", SUBWINkindSubwindow, "sub", 2, 1007);
    l.field("deep", 6, "innerSub", 1, 1008);
    l.field("made", 6, "W", 4, 1009)->classField = false;
    l.field("last", 6, "W", 5, 1010);
    auto walk = [&](const std::function<void*(void*)>& next) {
        std::vector<std::string> out;
        for (void* f = next(nullptr); f && out.size() < 20; f = next(f))
            out.push_back(l.nameOf(f));
        return out;
    };
    EXPECT_EQ(walk([&](void* at) { return SUBWINnextClassField(l, w, at, nullptr); }),
              (std::vector<std::string>{"first", "box", "inBox", "sub", "inSub", "innerSub", "deep", "last"}));
    EXPECT_EQ(walk([&](void* at) { return SUBWINnextClassField(l, w, at, &l.nodes["box"]); }),
              (std::vector<std::string>{"inBox"}));
    EXPECT_EQ(walk([&](void* at) { return SUBWINnextField(l, w, at); }),
              (std::vector<std::string>{"first", "box", "sub", "inSub", "innerSub", "deep", "made", "last"}));
    // A position the walk does not hold ends it.
    EXPECT_EQ(SUBWINnextField(l, w, &l.nodes["inBox"]), nullptr);
    EXPECT_EQ(SUBWINnextField(l, nullptr, nullptr), nullptr);

    struct {
        const char* window;
        const char* field;
        int32_t number;
    } numbers[] = {
        {"W", "W", 77},         // the window itself keeps the number given
        {"W", "inBox", 2},      // the box's number within the window
        {"W", "deep", 3},       // the subwindow's
        {"sub", "deep", 2},     // within the subwindow: its inner subwindow's
        {"sub", "first", 0},    // not inside it
    };
    for (auto c : numbers)
        EXPECT_EQ(SUBWINrelativeNumber(l, &l.nodes[c.window], &l.nodes[c.field], 77), c.number)
            << c.field << " in " << c.window;
}

TEST(OpenWindowFields, OneNameAtEachClassLevel)
{
    fakeLayer l;
    void* w = l.add("W", SUBWINkindWindow, "");
    l.field("own", 6, "W", 1, 1001, 0, "total");
    l.field("super", 6, "W", 2, 1002, 1, "Total");
    l.field("superSuper", 6, "W", 3, 1003, 3, "TOTAL");
    l.field("box", 24, "W", 4, 1004, 0, "box");
    l.field("inBox", 6, "box", 1, 1005, 0, "amount");
    l.field("nameless", 6, "box", 2, 1006);
    l.field("bar", SUBWINkindToolbarField, "W", 5, 1007, 0, "bar");
    l.field("onBar", 6, "bar", 1, 1008, 0, "search");
    struct {
        const char* name;
        int level;
        const char* found;
    } cases[] = {
        {"TOTAL", 0, "own"},          // case is ignored; the requested level wins
        {"total", 1, "super"},
        {"total", 2, "superSuper"},   // none at level 2: the nearest superclass above it
        {"total", 4, "own"},          // none above: the most derived class
        {"amount", 0, "inBox"},       // through nested containers
        {"1006", 0, "nameless"},      // a field without a name answers to its ident
        {"search", 0, "none"},        // toolbars keep their controls to themselves
        {"", 0, "none"},
    };
    for (auto c : cases)
        EXPECT_EQ(l.nameOf(SUBWINfindFieldByName(l, w, c.name, nullptr, c.level)), c.found)
            << c.name << " at level " << c.level;
    // Within a container only its fields are searched.
    EXPECT_EQ(l.nameOf(SUBWINfindFieldByName(l, w, "total", &l.nodes["box"], 0)), "none");
    EXPECT_EQ(l.nameOf(SUBWINfindFieldByName(l, w, "amount", &l.nodes["box"], 0)), "inBox");
}

TEST(OpenWindowFields, ReplacingKeepsIdentNumberAndContainer)
{
    fakeLayer l;
    void* w = l.add("W", SUBWINkindWindow, "");
    l.field("box", 24, "W", 1, 1001);
    void* old = l.field("old", 6, "box", 3, 1042);
    wrfmt format(nullptr, nullptr, false);
    void* made = SUBWINcreateField(l, w, nullptr, false, old, format, 7);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(l.nameOf(made), "made7");
    EXPECT_EQ(l.parent(made), &l.nodes["box"]);
    EXPECT_EQ(l.ident(made), 1042);
    EXPECT_EQ(l.number(made), 3);
    EXPECT_TRUE(l.nodes["old"].removed);
    EXPECT_EQ(l.told, (std::vector<std::string>{"box:1", "box:2", "box:3"}));
    // References by ident find the new field.
    EXPECT_EQ(SUBWINfindField(l, w, 1042, nullptr, 0), made);

    // A new field on the window keeps the ident it was made with; containers are not asked.
    l.told.clear();
    void* plain = SUBWINcreateField(l, w, nullptr, false, nullptr, format, 8);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(l.ident(plain), 1900);
    EXPECT_TRUE(l.told.empty());

    // A container that refuses, or a window without an instance, makes nothing.
    l.accepts = false;
    EXPECT_EQ(SUBWINcreateField(l, w, &l.nodes["box"], false, nullptr, format, 9), nullptr);
    l.accepts = true;
    l.nodes["W"].instance = false;
    void* kept = l.field("kept", 6, "W", 6, 1050);
    EXPECT_EQ(SUBWINcreateField(l, w, nullptr, false, kept, format, 10), nullptr);
    EXPECT_FALSE(l.nodes["kept"].removed);
}

TEST(EventSources, OfferedAcceptedAndFilled)
{
    fakeLayer l;
    void* w = l.add("W", SUBWINkindWindow, "");
    void* entry = l.field("entry", 6, "W", 1, 1001);
    l.nodes["entry"].type = 5;
    l.field("table", SUBWINkindTable, "W", 2, 1002);
    void* cell = l.field("cell", 6, "table", 1, 1003);
    struct {
        const char* what;
        int mode;
        bool enabled;
        int sourceKind;
        int event;
        void* field;
        bool answer;
        bool handled;
        bool fromTable;
    } cases[] = {
        {"an enabled field's click goes straight to it", 0, true, 1, 4, entry, true, true, false},
        {"a disabled field in mode 2 offers nothing", 2, false, 1, 4, entry, false, true, false},
        {"...unless its event is always offered", 2, false, 1, 6, entry, true, true, false},
        {"28 and 29 are filled whatever the flags", 2, false, 1, 28, entry, true, true, false},
        {"mode 1 sends kinds 6 and 7 of data fields straight on", 1, true, 6, 4, entry, true, true, false},
        {"a field in a table is marked as from the table", 0, true, 1, 4, cell, true, true, true},
        {"no field: the source kind is not served", 0, true, 1, 4, nullptr, true, false, false},
        {"kinds 11 to 13 are served", 2, true, 12, 4, entry, true, true, false},
        {"user events are offered and served", 2, false, 1, 11000, entry, true, true, false},
    };
    for (auto c : cases) {
        l.mode = c.mode;
        l.nodes["entry"].enabled = l.nodes["cell"].enabled = c.enabled;
        SUBWINeventParams e;
        e.sourceKind = c.sourceKind;
        e.eventNumber = c.event;
        e.number = 1;
        SUBWINsource out;
        bool handled = false;
        EXPECT_EQ(SUBWINeventSource(l, w, c.field, &e, out, handled), c.answer) << c.what;
        EXPECT_EQ(handled, c.handled) << c.what;
        EXPECT_EQ(out.fromTable, c.fromTable) << c.what;
        if (c.answer && c.field && c.sourceKind <= 7) {
            EXPECT_EQ(out.name, "text of " + l.nameOf(c.field)) << c.what;
        }
    }
    // An event that cannot describe itself gets no source.
    SUBWINsource out;
    bool handled = true;
    EXPECT_FALSE(SUBWINeventSource(l, w, entry, nullptr, out, handled));
    EXPECT_FALSE(handled);
}

TEST(EventSources, ReturnKeyFocusAndWindows)
{
    fakeLayer l;
    void* w = l.add("W", SUBWINkindWindow, "");
    void* box = l.field("box", 24, "W", 3, 1001);
    void* inBox = l.field("inBox", 6, "box", 1, 1002);
    l.nodes["inBox"].type = 25;
    void* other = l.field("other", 6, "W", 4, 1003);
    SUBWINsource out;
    bool handled = false;
    // The return key of a data field becomes the enter event while the setting says so.
    SUBWINeventParams key;
    key.sourceKind = 5;
    key.eventNumber = 21;
    key.number = 1;
    key.virtualChar = SUBWINreturnChar;
    ASSERT_TRUE(SUBWINeventSource(l, w, inBox, &key, out, handled));
    EXPECT_EQ(out.eventNumber, 21);
    l.returnKey = true;
    ASSERT_TRUE(SUBWINeventSource(l, w, inBox, &key, out, handled));
    EXPECT_EQ(out.eventNumber, SUBWINeventEnter);

    // A focus event names the field that has the focus and the field below the window.
    l.focus = &l.nodes["other"];
    SUBWINeventParams click;
    click.sourceKind = 1;
    click.eventNumber = 16;
    click.number = 1;
    ASSERT_TRUE(SUBWINeventSource(l, w, inBox, &click, out, handled));
    EXPECT_EQ(out.sourceField, other);
    EXPECT_EQ(out.number, 4);
    EXPECT_EQ(out.container, w);
    EXPECT_EQ(out.field, box);
    EXPECT_EQ(out.fieldNumber, 3);
    // Any other event counts in the window.
    click.eventNumber = 6;
    ASSERT_TRUE(SUBWINeventSource(l, w, inBox, &click, out, handled));
    EXPECT_EQ(out.sourceField, inBox);
    EXPECT_EQ(out.field, w);

    // The window's own events: a window object that is no live top window is offered nothing,
    // the platform's own window class is not offered either, another window decides for itself.
    SUBWINeventParams own;
    own.sourceKind = SUBWINsourceWindow;
    own.eventNumber = 4;
    own.windowObject = true;
    EXPECT_FALSE(SUBWINeventSource(l, w, w, &own, out, handled));
    own.liveTopWindow = true;
    ASSERT_TRUE(SUBWINeventSource(l, w, w, &own, out, handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(out.name, "instance W");
    own.platformClass = true;
    EXPECT_FALSE(SUBWINeventSource(l, w, w, &own, out, handled));
    own.platformClass = false;
    void* nested = l.add("N", SUBWINkindWindow, "");
    own.otherWindow = nested;
    ASSERT_TRUE(SUBWINeventSource(l, w, w, &own, out, handled));
    EXPECT_EQ(out.name, "instance N");
}

TEST(FieldItems, WhatStandsForAField)
{
    fakeLayer l;
    void* w = l.add("W", SUBWINkindWindow, "");
    void* box = l.field("box", 24, "W", 1, 1001);
    l.field("madeInBox", 6, "box", 1, 1900);
    l.nodes["madeInBox"].classField = false;
    void* status = l.field("status", SUBWINkindStatusBar, "W", 2, 1002);
    void* menus = l.field("menus", SUBWINkindMenuBar, "W", 3, 1003);
    void* bar = l.field("bar", SUBWINkindToolbarField, "W", 4, 1004);
    void* combo = l.field("combo", SUBWINkindCombo, "bar", 2, 1005);
    l.field("loose", SUBWINkindToolbar, "", 2, 0);
    l.field("hidden", SUBWINkindHiddenList, "", 3, 0);
    SUBWINpoint at{40, 2};
    struct {
        const char* what;
        void* field;
        bool flag;
        const SUBWINpoint* point;
        int kind;
        void* named;
        int child;
        int number;
    } cases[] = {
        {"the window is its instance's root", w, true, nullptr, SUBWINitemRoot, nullptr, 0, 0},
        {"a class field is its own item", box, false, nullptr, SUBWINitemField, box, 0, 0},
        {"a field made at run time is its class container's", &l.nodes["madeInBox"], true, nullptr, SUBWINitemField, box, 0, 0},
        {"the status bar is a child of the root", status, false, nullptr, SUBWINitemRootChild, nullptr, 800, 0},
        {"a menu bar answers the menu under the point", menus, false, &at, SUBWINitemRootChild, nullptr, 111, 40},
        // The combo stands in for its toolbar, whose control at the combo's corner answers.
        {"a combo box on a toolbar is the toolbar's control", combo, true, nullptr, SUBWINitemRootChild, nullptr, 151, 5},
        {"the toolbar field without a point: its current control", bar, false, nullptr, SUBWINitemRootChild, nullptr, 151, 7},
        {"a toolbar of no window is numbered from 1", &l.nodes["loose"], false, nullptr, SUBWINitemToolbar, nullptr, 0, 3},
        {"the hidden list of no window has none", &l.nodes["hidden"], false, nullptr, SUBWINitemNone, nullptr, 0, 0},
    };
    for (auto c : cases) {
        SUBWINitem item = SUBWINfieldItem(l, c.field, false, c.flag, c.point);
        EXPECT_EQ(item.kind, c.kind) << c.what;
        EXPECT_EQ(item.field, c.named) << c.what;
        EXPECT_EQ(item.childKind, c.child) << c.what;
        EXPECT_EQ(item.number, c.number) << c.what;
        if (c.kind == SUBWINitemField || c.kind == SUBWINitemRoot) {
            EXPECT_EQ(item.flagged, c.flag) << c.what;
        }
    }
    // Out of the running task's reach only toolbars answer.
    l.canReach = false;
    EXPECT_EQ(SUBWINfieldItem(l, box, true, false, nullptr).kind, SUBWINitemNone);
    SUBWINitem control = SUBWINfieldItem(l, combo, true, true, nullptr);
    EXPECT_EQ(control.kind, SUBWINitemControl);
    EXPECT_EQ(control.number, 5);
    EXPECT_EQ(SUBWINfieldItem(l, box, false, false, nullptr).kind, SUBWINitemField);
}
