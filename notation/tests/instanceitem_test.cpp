// Instances in the notation: the instance item's name, task-private flag, close and usability
// methods, class methods that replace built-in ids, the class test, items of closed instances,
// the method names an instance offers and the report of a method nothing handles.
#include <algorithm>
#include <set>
#include <tuple>

#include "core/threadrec.h"
#include "library/instance.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/services.h"
#include "notation/classitem.h"
#include "notation/instanceitem.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "notation/errnums.h"
#include "notation/tokenreader.h"
#include "notation/tokenwriter.h"
#include "notation/tests/libfixture.h"
#include "notation/tests/listfixture.h"
#include "notation/tests/support.h"
#include "notation/variableitem.h"
#include "rows/recdef.h"

namespace {

std::string str(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

class InstanceItems : public LibNotation {
protected:
    void SetUp() override
    {
        LibNotation::SetUp();
        LIBservices s = LIBserviceTable();
        s.runInstanceMethod = [this](instlevel& level, INSTcall& call) {
            if (call.name) {
                const std::string name = str(*call.name);
                ranNames.push_back(name);
                if (!namedAnswers.count({level.cls.number, name}))
                    return false;
                if (call.result)
                    call.result->setLong(namedAnswers[{level.cls.number, name}]);
                return true;
            }
            ran.push_back(call.number);
            if (!answers.count({level.cls.number, call.number}))
                return false;
            if (call.result)
                call.result->setLong(answers[{level.cls.number, call.number}]);
            return true;
        };
        s.currentTask = [this]() -> void* { return task; };
        LIBsetServices(std::move(s));
    }
    void TearDown() override
    {
        INSTcloseAll();
        LibNotation::TearDown();
    }
    appinst* make(int32_t cls, const char* name, int kind, appinst* owner = nullptr)
    {
        CLASSREF ref{lib, cls};
        str255 n = internal(name);
        return new appinst(cls ? &ref : nullptr, name ? &n : nullptr, kind, owner);
    }
    std::unique_ptr<notationitem> itemOf(instlevel* level)
    {
        return std::unique_ptr<notationitem>(INSTnewItemRef(level, nullptr, 0));
    }
    void addMethods(int32_t cls, const std::vector<std::string>& names)
    {
        int error = 0;
        INSTFMT f(lib, cls, error);
        ASSERT_EQ(error, 0);
        for (size_t i = 0; i < names.size(); ++i) {
            f.setPosition(0, int(i));
            ASSERT_EQ(f.setMethodName(internal(names[i])), 0);
        }
        f.saveClass(true);
    }

    std::map<std::pair<int32_t, int>, int32_t> answers;
    std::vector<int> ran;
    // Methods called by name: what the class's method of that name answers, and the names asked.
    std::map<std::pair<int32_t, std::string>, int32_t> namedAnswers;
    std::vector<std::string> ranNames;
    appinst* task = nullptr;
};

bool boolOf(fldval& v) { return v.getLong() != 0; }

}  // namespace

TEST_F(InstanceItems, TheNameReadsAndRenamesOnlyToAFreeName)
{
    int32_t w = makeClass(lib, "W", INSTkindWindow);
    appinst* a = make(w, "A", INSTkindWindow);
    appinst* b = make(w, "B", INSTkindWindow);
    (void)a;
    auto item = itemOf(b);
    ASSERT_EQ(item->kind(), NOTkindInstance);
    fldvalbuf out;
    ask(item.get(), 1, 0, 0, out);
    EXPECT_EQ(text(out), "B");

    auto taken = textValue("A");
    call(item.get(), 1, 9, 0, {taken.get()}, out);
    EXPECT_FALSE(boolOf(out));
    EXPECT_EQ(str(b->name), "B") << "a taken name leaves the name as it was";
    auto free = textValue("C");
    call(item.get(), 1, 9, 0, {free.get()}, out);
    EXPECT_TRUE(boolOf(out));
    EXPECT_EQ(str(b->name), "C");
    ask(item.get(), 1, 10, 0, out);
    EXPECT_TRUE(boolOf(out));
    ask(item.get(), 329, 0, 0, out);
    EXPECT_TRUE(boolOf(out));
}

TEST_F(InstanceItems, TheTaskPrivateFlagIsRefusedForObjectsAndForeignTasks)
{
    int32_t w = makeClass(lib, "W", INSTkindWindow);
    int32_t o = makeClass(lib, "O", INSTkindObject);
    appinst* mine = make(0, "T1", INSTkindTask);
    appinst* other = make(0, "T2", INSTkindTask);
    appinst* window = make(w, "w", INSTkindWindow, mine);
    appinst* object = make(o, "o", INSTkindObject, mine);
    auto on = longValue(1);
    struct {
        appinst* instance;
        appinst* current;
        bool accepted;
    } cases[] = {{window, mine, true}, {window, other, false}, {object, mine, false}};
    for (auto& c : cases) {
        task = c.current;
        c.instance->flags &= uint8_t(~INSTprivate);
        auto item = itemOf(c.instance);
        fldvalbuf out;
        call(item.get(), 321, 9, 0, {on.get()}, out);
        EXPECT_EQ(boolOf(out), c.accepted) << str(c.instance->name);
        EXPECT_EQ((c.instance->flags & INSTprivate) != 0, c.accepted);
        ask(item.get(), 321, 10, 0, out);
        EXPECT_EQ(boolOf(out), c.instance->kind != INSTkindObject);
    }
}

TEST_F(InstanceItems, AClassMethodReplacesBuiltInIdsFromSixtyOn)
{
    int32_t w = makeClass(lib, "W", INSTkindWindow);
    appinst* window = make(w, "w", INSTkindWindow);
    auto item = itemOf(window);
    auto none = longValue(0);
    fldvalbuf out;
    call(item.get(), 324, 0, 0, {none.get()}, out);
    EXPECT_TRUE(boolOf(out)) << "built in: usable from here";

    answers[{w, 324}] = 7;
    answers[{w, 1}] = 9;
    call(item.get(), 324, 0, 0, {none.get()}, out);
    EXPECT_EQ(out.getLong(), 7) << "the class's method numbered 324 answers";
    ask(item.get(), 1, 0, 0, out);
    EXPECT_EQ(text(out), "w") << "ids below 60 are never the class's";
    EXPECT_EQ(std::count(ran.begin(), ran.end(), 1), 0);
}

TEST_F(InstanceItems, TheClassTestKnowsSuperclassesButNotSubclasses)
{
    int32_t base = makeClass(lib, "Base", INSTkindObject);
    int32_t sub = makeClass(lib, "Sub", INSTkindObject);
    fldvalbuf super;
    super.setChar(internal("Base"), 0);
    ASSERT_EQ(lib->writeClassColumn(sub, LIBcolSuperclass, super), 0);
    appinst* ofBase = make(base, "b", INSTkindObject);
    appinst* ofSub = make(sub, "s", INSTkindObject);
    ASSERT_NE(ofSub->next, nullptr);
    struct {
        appinst* instance;
        int32_t cls;
        bool is;
    } cases[] = {{ofBase, base, true}, {ofBase, sub, false}, {ofSub, sub, true}, {ofSub, base, true}};
    for (auto& c : cases) {
        auto item = itemOf(c.instance);
        auto cls = itemValue(APPFMTnewClassItem(ctx, lib, c.cls, INSTkindObject, nullptr, 0));
        fldvalbuf out;
        call(item.get(), 162, 0, 0, {cls.get()}, out);
        EXPECT_EQ(boolOf(out), c.is) << str(c.instance->name) << " " << c.cls;
    }
}

TEST_F(InstanceItems, AnItemOutlivesItsInstanceSafely)
{
    int32_t w = makeClass(lib, "W", INSTkindWindow);
    appinst* window = make(w, "w", INSTkindWindow);
    auto item = itemOf(window);
    EXPECT_EQ(INSTgetFromObject(item.get()), window);
    window->close(false);
    EXPECT_EQ(INSTgetFromObject(item.get()), nullptr);
    fldvalbuf out;
    ask(item.get(), 1, 0, 0, out);
    EXPECT_EQ(text(out), "");
    ask(item.get(), 10, 0, 0, out);
    EXPECT_FALSE(boolOf(out));
    void* object = nullptr;
    EXPECT_FALSE(item->getObjectRef(&object, nullptr, false));
}

// An instance at the head of a chain ($cinst.$fields.x taken as a value) is stored as the member
// of its group: its name alone would read back as a name below the root, which names nothing.
TEST_F(InstanceItems, AnInstanceHeadingAChainIsStoredAsTheMemberOfItsGroup)
{
    int32_t w = makeClass(lib, "W", INSTkindWindow);
    int32_t o = makeClass(lib, "O", INSTkindObject);
    appinst* window = make(w, "wForm", INSTkindWindow);
    appinst* object = make(o, "o", INSTkindObject);
    struct tokenSeen {
        int kind;
        std::string text;
        int id;
    };
    auto tokensOf = [](appinst* instance) {
        auto* head = new instanceitem(instance, nullptr, 0);
        std::unique_ptr<notationitem> chain(NOTnewPlainItem(NOTidName, head));
        uint8_t buffer[200];
        int32_t used = 0;
        std::vector<tokenSeen> seen;
        if (!chain->writeChainTokens(RECREF(), sizeof buffer, buffer, used, true) || buffer[0] != NOTgroupHead)
            return seen;
        int32_t p = 3;
        while (p < used) {
            int kind = 0, id = 0;
            bool implicit = false, byValue = false;
            int32_t at = 0, length = 0;
            if (!NOTreadToken(buffer, p, used, kind, implicit, byValue, at, length))
                break;
            std::string text(reinterpret_cast<const char*>(buffer + at), size_t(length));
            for (int32_t i = 0; kind == NOTtokenId && i < length; ++i)
                id = id * 256 + buffer[at + i];
            seen.push_back({kind, text, id});
        }
        EXPECT_EQ(int(buffer[2]), int(seen.size())) << "the head counts every token";
        return seen;
    };
    std::vector<tokenSeen> ofWindow = tokensOf(window);
    ASSERT_EQ(ofWindow.size(), 3u);
    EXPECT_EQ(ofWindow[0].kind, NOTtokenId);
    EXPECT_EQ(ofWindow[1].kind, NOTtokenText);
    EXPECT_EQ(ofWindow[1].text, "wForm");
    EXPECT_EQ(ofWindow[2].kind, NOTtokenId);
    // An object instance belongs to no group: its tokens are as they were.
    std::vector<tokenSeen> ofObject = tokensOf(object);
    ASSERT_EQ(ofObject.size(), 2u);
    EXPECT_EQ(ofObject[0].kind, NOTtokenText);
}

// Its full name says the same: the root and the group come first, so the text reads back too; the
// path an error tells leaves the implied group out.
TEST_F(InstanceItems, AnInstanceHeadingAChainShowsItsGroupInItsFullName)
{
    int32_t w = makeClass(lib, "W", INSTkindWindow);
    int32_t o = makeClass(lib, "O", INSTkindObject);
    appinst* window = make(w, "wForm", INSTkindWindow);
    appinst* object = make(o, "o", INSTkindObject);
    auto pathOf = [](notationitem* item, bool implicitSteps = true) {
        fldvalbuf path;
        item->fullPath(RECREF(), path, false, implicitSteps, true);
        return textOf(path);
    };
    std::unique_ptr<notationitem> alone(new instanceitem(window, nullptr, 0));
    EXPECT_EQ(pathOf(alone.get()), "$root.$windows.wForm");
    std::unique_ptr<notationitem> below(NOTnewPlainItem(NOTidName, new instanceitem(window, nullptr, 0)));
    EXPECT_EQ(pathOf(below.get()), "$root.$windows.wForm.$name");
    EXPECT_EQ(pathOf(below.get(), false), "wForm.$name");
    // Under a parent of its own, or for an instance no group holds, the chain is as it was.
    std::unique_ptr<notationitem> placed(new instanceitem(window, NOTnewPlainItem(NOTidName, NOTnewItem()), 0));
    EXPECT_EQ(pathOf(placed.get()), "$root.$name.wForm");
    std::unique_ptr<notationitem> ofObject(new instanceitem(object, nullptr, 0));
    EXPECT_EQ(pathOf(ofObject.get()), "o");
}

TEST_F(InstanceItems, MethodNamesAreTheNotationNamesWithoutParentheses)
{
    int32_t o = makeClass(lib, "O", INSTkindObject);
    addMethods(o, {"$b", "plain", "$a()", "$x.y", "$c[1]", "$c"});
    appinst* object = make(o, "o", INSTkindObject);
    auto item = itemOf(object);
    std::vector<std::string> names;
    notationitem* at = nullptr;
    while (notationitem* next = INSTnextMethodNameItem(item.get(), at)) {
        delete at;
        at = next;
        ASSERT_EQ(at->kind(), NOTkindMemberName);
        fldvalbuf name;
        name.assign(static_cast<membernameitem*>(at)->name());
        names.push_back(text(name));
        ASSERT_LT(names.size(), 10u);
    }
    delete at;
    EXPECT_EQ(names, (std::vector<std::string>{"$a", "$b", "$c"}));
}

TEST_F(InstanceItems, AMethodNameKeepsItsCallInItsStoredTokens)
{
    // $cinst.$double as a line stores it before any instance runs: read back, the last step is
    // still a method name to call, not a name to look up among the variables.
    fldvalbuf name;
    name.setChar(internal("$double"), 0);
    auto* named = new membernameitem(name);
    named->setParent(NOTnewPlainItem(77, NOTnewPlainItem(60)), false);
    uint8_t buffer[100];
    int32_t used = 0;
    ASSERT_TRUE(named->writeChainTokens(RECREF(), sizeof buffer, buffer, used, true));
    delete named;
    int32_t end = used;
    std::unique_ptr<notationitem> back(NOTreadItemTokens(RECREF(), buffer, 0, end));
    ASSERT_TRUE(back);
    EXPECT_EQ(end, used);
    ASSERT_EQ(back->kind(), NOTkindMemberName);
    fldvalbuf text;
    text.assign(static_cast<membernameitem*>(back.get())->name());
    EXPECT_EQ(textOf(text), "$double");
    ASSERT_TRUE(back->parent());
    EXPECT_EQ(back->parent()->id(), 77);
    // And it shows as the path it stands for (the root here is a step of its own).
    fldvalbuf shown;
    back->fullPath(RECREF(), shown, true, false, true);
    EXPECT_EQ(textOf(shown), "$root.$cinst.$double");
}

TEST_F(InstanceItems, AMethodNothingHandlesIsReported)
{
    int32_t o = makeClass(lib, "O", INSTkindObject);
    appinst* object = make(o, "o", INSTkindObject);
    fldvalbuf name;
    name.setChar(internal("$nothere"), 0);
    auto* named = new membernameitem(name);
    named->setParent(INSTnewItemRef(object, nullptr, 0), false);
    std::unique_ptr<notationitem> owned(named);
    qthreadrec record(nullptr, nullptr);
    THRVsetSlots(nullptr, &record, nullptr);
    RTsetErrCode(0, nullptr);
    fldvalbuf out;
    ask(named, 0, 0, 0, out);
    int32_t code = 0;
    str255 message;
    RTgetErrCode(code, message);
    // Reported as a failure (the line that asked stops), its text's places filled: the path,
    // the name and why.
    EXPECT_EQ(code, NOTerrMethodNotFound + 100000);
    EXPECT_NE(str(message).find("o.$nothere could not be used: at $nothere, "), std::string::npos) << str(message);
    EXPECT_EQ(str(message).find(" $ "), std::string::npos) << str(message);
    // A pending error of the two kinds that silence it wins.
    RTsetErrCode(101438, nullptr);
    ask(named, 0, 0, 0, out);
    RTgetErrCode(code, message);
    EXPECT_EQ(code, 101438);
    THRVsetSlots(nullptr, nullptr, nullptr);
}

// The ids below 60 are not the class's to override, but an instance answers few of them: a
// method the class names like one it does not answer ($add, 44) runs as the object's own; one
// the instance answers itself ($class, 20) stays the instance's, and a name the class does not
// have answers nothing.
TEST_F(InstanceItems, OwnMethodsNamedLikeLowIdsRunWhereTheInstanceAnswersNothing)
{
    int32_t basket = makeClass(lib, "Basket", INSTkindObject);
    appinst* object = make(basket, "b", INSTkindObject);
    namedAnswers[{basket, "$add"}] = 2;
    namedAnswers[{basket, "$class"}] = 9;
    auto item = itemOf(object);
    struct {
        int id;
        const char* name;
        bool ownRuns;
    } cases[] = {{44, "$add", true}, {53, "$count", false}, {20, "$class", false}};
    for (const auto& c : cases) {
        ranNames.clear();
        fldvalbuf out;
        int answered = ask(item.get(), c.id, 0, 0, out);
        if (c.ownRuns) {
            EXPECT_EQ(answered, 1) << c.name;
            EXPECT_EQ(out.getLong(), 2) << c.name;
        } else {
            EXPECT_NE(out.type() == fftInteger && out.getLong() == 9, true) << c.name;
        }
        const bool asked = std::find(ranNames.begin(), ranNames.end(), c.name) != ranNames.end();
        EXPECT_EQ(asked, c.id != 20) << c.name << ": the instance's own answer comes first";
    }
}

TEST_F(InstanceItems, TheRunningInstanceAndItsTaskAreSteps)
{
    int32_t w = makeClass(lib, "W", INSTkindWindow);
    appinst* owner = make(0, "T", INSTkindTask);
    appinst* window = make(w, "w", INSTkindWindow, owner);
    const auto& s = NOTserviceTable();
    ASSERT_TRUE(s.stepItem);
    notationitem* previous = nullptr;
    std::unique_ptr<notationitem> inst(s.stepItem(77, window->levelContext, previous, false));
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(INSTgetFromObject(inst.get()), window);
    std::unique_ptr<notationitem> taskItem(s.stepItem(88, window->levelContext, previous, false));
    ASSERT_NE(taskItem, nullptr);
    void* object = nullptr;
    ASSERT_TRUE(taskItem->getObjectRef(&object, nullptr, false));
    EXPECT_EQ(object, owner);
    RECREF none;
    EXPECT_EQ(s.stepItem(77, none, previous, false), nullptr);
}

TEST_F(InstanceItems, FindNameLooksAtInstanceVariablesBeforeClassVariables)
{
    int32_t o = makeClass(lib, "O", INSTkindObject);
    auto define = [&](int32_t kind, std::vector<const char*> names) {
        int error = 0;
        recdef* def = RECDEFinit(error);
        int n = 0;
        for (const char* name : names) {
            RECDEFsetColumnName(*def, ++n, internal(name));
            RECDEFsetColumnType(*def, n, fftdesc{fftInteger, 0, 0});
        }
        ASSERT_EQ(INSTstoreClassVariableDef(lib, o, kind, *def), 0);
        RECDEFdelete(def);
    };
    define(REFkindInstanceVar, {"iv", "both"});
    define(REFkindClassVar, {"cv", "both"});
    appinst* object = make(o, "o", INSTkindObject);
    auto item = itemOf(object);
    struct {
        const char* name;
        int32_t kind;
        int16_t number;
    } cases[] = {
        {"iv", REFkindInstanceVar, 1}, {"both", REFkindInstanceVar, 2}, {"cv", REFkindClassVar, 1}, {"none", 0, 0}};
    for (auto& c : cases) {
        auto name = textValue(c.name);
        fldvalbuf out;
        call(item.get(), 40, 0, 0, {name.get()}, out);
        notationitem* found = LibNotation::itemOf(out);
        if (!c.kind) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.name;
        ASSERT_EQ(found->kind(), NOTkindVariable);
        EXPECT_EQ(static_cast<variableitem*>(found)->variableKind(), c.kind) << c.name;
        EXPECT_EQ(static_cast<variableitem*>(found)->number(), c.number) << c.name;
    }
}

TEST_F(InstanceItems, AnAttributeAskedOfTheInstanceItself)
{
    int32_t w = makeClass(lib, "W", INSTkindWindow);
    appinst* window = make(w, "win", INSTkindWindow);
    fldvalbuf out;
    ASSERT_TRUE(INSTgetAttribute(*window, 1, nullptr, nullptr, 0, out));
    EXPECT_EQ(text(out), "win");
    ASSERT_TRUE(INSTgetAttribute(*window, 140, nullptr, nullptr, 0, out));
    fldvalbuf kind;
    kind.assign(out);
    EXPECT_NE(kind.getLong(), 0);

    // A member-name item answers its own small questions without an object.
    fldvalbuf name;
    name.setChar(internal("$some"), 0);
    membernameitem named(name);
    struct {
        int m1, m3;
        int32_t answer;
    } cases[] = {{7, 0, 0}, {8, 0, 999}, {9, 7, 1}, {9, 8, 999}};
    for (auto& c : cases) {
        fldvalbuf v;
        ask(&named, c.m1, 0, c.m3, v);
        EXPECT_EQ(v.getLong(), c.answer) << c.m1 << "/" << c.m3;
    }
    ask(&named, 1, 0, 0, out);
    EXPECT_EQ(text(out), "$some");
}

TEST_F(InstanceItems, AListsTableClassReplacesItsIdsAndSeesTheListAsItsInstance)
{
    int32_t t = makeClass(lib, "Orders", INSTkindTable);
    appinst* table = make(t, "orders", INSTkindTable);
    NOTservices ns = NOTserviceTable();
    std::vector<int> builtIn;
    ns.tableInstanceCall = [&](void*, qlist&, int, int m1, int, int, notationparams&, fldval& result) {
        builtIn.push_back(m1);
        result.setLong(-1);
        return m1 == 373 || m1 == 20;
    };
    scopedNotationServices registered(ns);
    // What the class's method sees as its instance while it runs: the list's line count through it.
    int32_t seenLines = 0, seenKind = 0;
    LIBservices ls = LIBserviceTable();
    ls.runInstanceMethod = [&](instlevel& level, INSTcall& call) {
        if (!answers.count({level.cls.number, call.number}))
            return false;
        std::unique_ptr<notationitem> self(INSTnewItemRef(level.instance, nullptr, 0));
        seenKind = self->kind();
        fldvalbuf lines;
        callListItem(self.get(), 620, {}, lines);
        seenLines = lines.getLong();
        call.result->setLong(answers[{level.cls.number, call.number}]);
        return true;
    };
    LIBsetServices(std::move(ls));

    notedList h({"a", "b"});
    h.list->setOwner(table);
    fldvalbuf out;
    h.call(373, 0, {}, out);
    EXPECT_EQ(out.getLong(), -1) << "without a method of the class the built-in answers";

    answers[{t, 373}] = 9;
    answers[{t, 20}] = 8;
    builtIn.clear();
    h.call(373, 0, {}, out);
    EXPECT_EQ(out.getLong(), 9) << "the class's method numbered 373 answers";
    EXPECT_EQ(std::count(builtIn.begin(), builtIn.end(), 373), 0) << "the built-in is not asked";
    EXPECT_EQ(seenLines, 2) << "its instance is the list";
    EXPECT_NE(seenKind, NOTkindInstance);
    EXPECT_EQ(std::unique_ptr<notationitem>(itemOf(table))->kind(), NOTkindInstance)
        << "after the call the instance is its own item again";

    // Called through its own step below the list's item, the method still sees the list.
    std::unique_ptr<notationitem> step(NOTnewPlainItem(373, h.root->clone()));
    notationparams viaStep(step.get(), &listTestContext(), nullptr, NOTnoParams);
    seenLines = 0;
    LSTlistAttribute(step.get(), *h.list, 373, 0, 0, viaStep, out);
    EXPECT_EQ(seenLines, 2);

    h.call(20, 0, {}, out);
    EXPECT_EQ(out.getLong(), -1) << "ids below 60 stay the built-in's";

    // A call that may use internal ids (the built-in asked from inside the method) skips it.
    notationparams internalCall(h.root, &listTestContext(), nullptr, NOTnoParams);
    internalCall.setInternal(true);
    LSTlistAttribute(h.root, *h.list, 373, 0, 0, internalCall, out);
    EXPECT_EQ(out.getLong(), -1);
    h.list->setOwner(nullptr);
}

TEST_F(InstanceItems, ATableInstanceClosedByItsOwnMethodIsLeftAlone)
{
    int32_t t = makeClass(lib, "Orders", INSTkindTable);
    appinst* table = make(t, "orders", INSTkindTable);
    notedList h({"a"});
    h.list->setOwner(table);
    LIBservices ls = LIBserviceTable();
    ls.runInstanceMethod = [&](instlevel&, INSTcall& call) {
        if (call.number != 374)
            return false;
        // The method redefines its list: the instance goes while the call is still running.
        h.list->setOwner(nullptr);
        call.result->setLong(4);
        return true;
    };
    LIBsetServices(std::move(ls));
    fldvalbuf out;
    h.call(374, 0, {}, out);
    EXPECT_EQ(out.getLong(), 4);
    EXPECT_FALSE(INSTisValid(table, 0));
}

// A class's own method of an id of 60 or above runs before what the instance's kind answers for
// it (a window's title), whether or not a parameter list is given; $obj reaches the kind's answer.
TEST_F(InstanceItems, TheClassesOwnMethodRunsBeforeItsKindAnswers)
{
    int32_t w = makeClass(lib, "W", INSTkindWindow);
    appinst* window = make(w, "w", INSTkindWindow);
    constexpr int title = 400;
    NOTservices s = NOTserviceTable();
    static int kindAsked = 0;
    kindAsked = 0;
    s.windowAttribute = [](void*, notationitem*, int m1, int m2, int, notationparams&, fldval& result) {
        if (m1 != title || m2 != 0)
            return false;
        ++kindAsked;
        result.setLong(1);
        return true;
    };
    NOTsetServices(s);
    auto item = itemOf(window);
    fldvalbuf out;
    ask(item.get(), title, 0, 0, out);
    EXPECT_EQ(out.getLong(), 1) << "without a method of its own the kind answers";
    EXPECT_EQ(kindAsked, 1);
    answers[{w, title}] = 7;
    ask(item.get(), title, 0, 0, out);
    EXPECT_EQ(out.getLong(), 7);
    EXPECT_EQ(kindAsked, 1) << "the kind is not asked once the class answered";
    std::unique_ptr<notationitem> builtIn(item->clone());
    builtIn->setId(NOTidObj);
    ask(builtIn.get(), title, 0, 0, out);
    EXPECT_EQ(out.getLong(), 1) << "below $obj the kind answers";
}

// An object asked for a notation name that neither its class nor the instance answers has no such
// method: the name is reported, unless the thread asked for quiet; other kinds, and construct,
// which an object may leave to the base, are not.
TEST_F(InstanceItems, AnObjectAskedForANameNothingAnswersReportsIt)
{
    int32_t o = makeClass(lib, "O", INSTkindObject);
    int32_t w = makeClass(lib, "W", INSTkindWindow);
    appinst* object = make(o, "o", INSTkindObject);
    appinst* window = make(w, "w", INSTkindWindow);
    qthreadrec record(nullptr, nullptr);
    THRVsetSlots(nullptr, &record, nullptr);
    constexpr int text = 444;
    auto reported = [&](appinst* instance, int id) {
        RTsetErrCode(0, nullptr);
        auto item = itemOf(instance);
        fldvalbuf out;
        ask(item.get(), id, 0, 0, out);
        int32_t code = 0;
        str255 message;
        RTgetErrCode(code, message);
        return code == NOTerrMethodNotFound + 100000 ? str(message) : std::string();
    };
    EXPECT_NE(reported(object, text).find("o.$text could not be used: at $text, "), std::string::npos);
    EXPECT_EQ(reported(object, INSTmethodConstruct), "");
    EXPECT_EQ(reported(object, 1), "") << "a name every item answers";
    EXPECT_EQ(reported(window, text), "");
    answers[{o, text}] = 3;
    EXPECT_EQ(reported(object, text), "") << "the class has it";
    answers.erase({o, text});
    record.quietMissingMethods = 1;
    EXPECT_EQ(reported(object, text), "");
    THRVsetSlots(nullptr, nullptr, nullptr);
}

// The class, the library and the instance itself answer the names that follow them on a path.
TEST_F(InstanceItems, TheClassOfAnInstanceAnswersTheNamesAfterIt)
{
    int32_t w = makeClass(lib, "Orders", INSTkindWindow);
    appinst* window = make(w, "w", INSTkindWindow);
    auto item = itemOf(window);
    fldvalbuf out;
    ask(item.get(), NOTidClass, NOTidName, 0, out);
    EXPECT_EQ(text(out), "Orders");
    ask(item.get(), NOTidLib, NOTidName, 0, out);
    EXPECT_EQ(text(out), str(lib->internalName));
    ask(item.get(), NOTidInst, NOTidName, 0, out);
    EXPECT_EQ(text(out), "w");
}

// A name after $inst is a method of the instance $inst names: the instance itself under an
// instance ($cinst.$inst.$m()); a name the instance does not have is reported.
TEST_F(InstanceItems, AMethodNameAfterInstRunsOnTheInstance)
{
    int32_t o = makeClass(lib, "O", INSTkindObject);
    appinst* object = make(o, "o", INSTkindObject);
    namedAnswers[{o, "$greet"}] = 7;
    qthreadrec record(nullptr, nullptr);
    THRVsetSlots(nullptr, &record, nullptr);
    for (const char* asked : {"$greet", "$nothere"}) {
        fldvalbuf name;
        name.setChar(internal(asked), 0);
        auto* named = new membernameitem(name);
        named->setParent(new notationitem(0, INSTnewItemRef(object, nullptr, 0), int16_t(NOTidInst)), false);
        std::unique_ptr<notationitem> owned(named);
        ranNames.clear();
        RTsetErrCode(0, nullptr);
        fldvalbuf out;
        ask(named, 0, 0, 0, out);
        int32_t code = 0;
        str255 message;
        RTgetErrCode(code, message);
        if (std::string(asked) == "$greet") {
            EXPECT_EQ(out.getLong(), 7);
            EXPECT_EQ(code, 0) << str(message);
        } else {
            EXPECT_EQ(code, NOTerrMethodNotFound + 100000);
        }
        EXPECT_EQ(ranNames, std::vector<std::string>{asked});
    }
    THRVsetSlots(nullptr, nullptr, nullptr);
}

// The names an object takes include its own methods: walked from the first member (the sorted
// names begin above the low ids, so the methods come first) and found by name; a name it has not
// is not found.
TEST_F(InstanceItems, TheNamesOfAnObjectHoldItsOwnMethods)
{
    int32_t o = makeClass(lib, "O", INSTkindObject);
    addMethods(o, {"$ownone", "$owntwo"});
    appinst* object = make(o, "o", INSTkindObject);
    auto item = itemOf(object);
    auto nameOf = [&](fldval& member) {
        fldvalbuf name;
        notationitem* at = LibNotation::itemOf(member);
        if (at)
            ask(at, NOTidName, 0, 0, name);
        return at ? text(name) : std::string();
    };
    fldvalbuf out;
    ask(item.get(), NOTidNames, NOTidFirst, 0, out);
    std::vector<std::string> walked;
    while (LibNotation::itemOf(out) && walked.size() < 4) {
        walked.push_back(nameOf(out));
        auto current = std::make_unique<fldvalbuf>();
        current->take(out);
        call(item.get(), NOTidNames, NOTidNext, 0, {current.get()}, out);
    }
    ASSERT_EQ(walked.size(), 4u);
    EXPECT_EQ(walked[0], "$ownone");
    EXPECT_EQ(walked[1], "$owntwo");
    EXPECT_EQ(walked[2].substr(0, 1), "$") << "then the notation names";
    auto own = textValue("$OWNTWO"), missing = textValue("$nothere");
    call(item.get(), NOTidNames, NOTidFindName, 0, {own.get()}, out);
    EXPECT_EQ(nameOf(out), "$owntwo");
    call(item.get(), NOTidNames, NOTidFindName, 0, {missing.get()}, out);
    EXPECT_EQ(LibNotation::itemOf(out), nullptr);
}
