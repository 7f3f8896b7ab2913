// Method resolution of instances: inherited named methods, field lines, calls on a superclass
// level, the dynamic method table.
#include "library/services.h"
#include "library/tests/instsupport.h"

using MethodResolution = InstanceTest;

// Named methods are numbered within their class, so m is the first named line in A and C but the
// second in B. The call passes C's number, and each step up the chain has to find the line again
// by name. In the last case A defines its second line, which is "only": the number equals that of
// m in B, but the name differs and nothing runs.
TEST_F(MethodResolution, CallsSearchTheInheritedDefinitions)
{
    makeClass("A", 2, "", {"fa"}, {"m", "only"});
    makeClass("B", 2, "A", {}, {"x", "m"});
    int32_t c = makeClass("C", 2, "B", {"fc"}, {"m"});
    appinst* i = make(c, "i");
    const int m = INSTfirstNamedLine + 1;  // "m" in C
    struct {
        std::set<std::tuple<std::string, int, int>> defined;
        std::string runs;  // the class that runs, "" none
    } cases[] = {
        {{{"C", m, 500}, {"B", INSTfirstNamedLine + 2, 500}}, "C"},
        {{{"B", INSTfirstNamedLine + 2, 500}, {"A", INSTfirstNamedLine + 1, 500}}, "B"},
        {{{"A", INSTfirstNamedLine + 1, 500}}, "A"},
        {{{"A", INSTfirstNamedLine + 2, 500}}, ""},  // another name
    };
    for (auto& k : cases) {
        defined = k.defined;
        calls.clear();
        // The number passed stays that of C in all four cases; only the set of defined methods
        // changes, so a different class in calls comes from the search alone.
        bool handled = i->callMethod(nullptr, m, nullptr, 500, nullptr, nullptr, INSTnoParameters, nullptr);
        EXPECT_EQ(handled, !k.runs.empty());
        ASSERT_EQ(calls.size(), k.runs.empty() ? 0u : 1u);
        if (!k.runs.empty()) {
            EXPECT_EQ(calls[0].cls, k.runs);
        }
    }
}

TEST_F(MethodResolution, FieldLinesNeverFallBackButLineZeroDoes)
{
    makeClass("A", 2, "", {"f"});
    int32_t b = makeClass("B", 2, "A", {"f"});
    appinst* i = make(b, "i");
    defined = {{"A", 1, 500}};
    EXPECT_FALSE(i->callMethod(nullptr, 2, nullptr, 500, nullptr, nullptr, INSTnoParameters, nullptr));
    EXPECT_TRUE(calls.empty());

    defined = {{"A", 0, 500}};
    EXPECT_TRUE(i->callMethodById(500));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].cls, "A");
    EXPECT_FALSE(i->callMethodById(59)) << "neither name nor a number of 60 or more";
}

TEST_F(MethodResolution, InheritedLinesResolveToTheirDefiningLevel)
{
    makeClass("A", 2, "", {"a1", "a2"});
    int32_t b = makeClass("B", 2, "A", {"b1"});
    appinst* i = make(b, "i");
    i->buildLineMap(true);
    ASSERT_EQ(i->lineMap.size(), 3u);
    instlevel* level = nullptr;
    int line = 0;
    i->resolveMethod(2, level, line, false);
    EXPECT_EQ(level, i->next.get());
    EXPECT_EQ(line, 2);
    i->resolveMethod(3, level, line, false);
    EXPECT_EQ(level, i);
    EXPECT_EQ(line, 1);

    defined = {{"A", 2, 500}};
    EXPECT_TRUE(i->callMethod(nullptr, 2, nullptr, 500, nullptr, nullptr, INSTnoParameters, nullptr));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].line, 2) << "the line within A";

    // With create, the line gets a private copy owned by the instance.
    std::vector<std::pair<int, int>> copies;
    LIBservices s = LIBserviceTable();
    s.copyLineMethods = [&](instlevel& from, int l, int id) {
        copies.push_back({l, id});
        EXPECT_EQ(&from, i->next.get());
    };
    LIBsetServices(std::move(s));
    i->resolveMethod(2, level, line, true);
    EXPECT_EQ(level, i);
    EXPECT_GT(line, INSTfirstDynamicId);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], std::make_pair(2, line));
    instlevel* owner = nullptr;
    int copied = 0;
    ASSERT_TRUE(INSTdynamicMethodRow(line, owner, copied));
    EXPECT_EQ(owner, i);
    EXPECT_EQ(copied, 2);
    int id = line;
    i->close(false);
    EXPECT_FALSE(INSTdynamicMethodRow(id, owner, copied)) << "the level's rows go with it";
}

// A line's methods see the variables of the level that defines it: an inherited field's those of
// its superclass level, the class's own fields and every line the map does not hold the instance's.
TEST_F(MethodResolution, ALineSeesTheVariablesOfItsDefiningLevel)
{
    makeClass("A", 2, "", {"a1", "a2"}, {"am"});
    int32_t b = makeClass("B", 2, "A", {"b1"}, {"bm"});
    appinst* i = make(b, "i");
    instlevel* a = INSTnthAncestor(i, 1);
    ASSERT_NE(a, nullptr);
    struct {
        int line;
        const RECREF* expected;
    } cases[] = {
        {0, &i->levelContext},  {1, &a->levelContext},   {2, &a->levelContext},
        {3, &i->levelContext},  {4, &i->levelContext},   {-1, &i->levelContext},
    };
    for (const auto& c : cases)
        EXPECT_EQ(&i->variablesOfLine(c.line), c.expected) << c.line;
    EXPECT_TRUE(i->hasLineMap) << "the map is built when first asked";
}

// C lies below the level the call is made on, so its definition is passed over although it belongs
// to the same instance. B has none, and the search goes on up to A.
TEST_F(MethodResolution, ACallOnASuperclassLevelStartsThere)
{
    makeClass("A", 2);
    makeClass("B", 2, "A");
    int32_t c = makeClass("C", 2, "B");
    appinst* i = make(c, "i");
    defined = {{"C", 0, 500}, {"A", 0, 500}};
    instlevel* b = INSTnthAncestor(i, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->callMethodById(500));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].cls, "A");
}

TEST_F(MethodResolution, DynamicIdsReportTheUnsafeRangeAndRunOut)
{
    appinst* i = make(makeClass("W", 2), "i");
    int id = 0;
    // Ids are handed out one after another, so 7936 rows end exactly at INSTlastSafeDynamicId.
    // This count holds only if the table is empty at the start; a row left behind by another test
    // would shift the result.
    for (int r = 1; r <= 7936; ++r)
        id = INSTaddDynamicMethod(i, 1);
    EXPECT_EQ(id, INSTlastSafeDynamicId);
    EXPECT_TRUE(reported.empty());
    id = INSTaddDynamicMethod(i, 7);
    EXPECT_EQ(id, INSTlastSafeDynamicId + 1);
    EXPECT_EQ(reported, std::vector<int>{INSTerrDynamicIds}) << "reported once";
    instlevel* owner = nullptr;
    int line = 0;
    ASSERT_TRUE(INSTdynamicMethodRow(id, owner, line)) << "and the row still works";
    EXPECT_EQ(line, 7);

    // The loop also ends on 0, so an early refusal cannot keep it running forever and fails the
    // next check instead.
    while (id && id < INSTlastDynamicId)
        id = INSTaddDynamicMethod(i, 1);
    EXPECT_EQ(id, INSTlastDynamicId);
    EXPECT_EQ(INSTaddDynamicMethod(i, 1), 0) << "no id left: refused";

    // A freed slot is used again and no other id moves.
    INSTremoveDynamicMethod(INSTfirstDynamicId + 5);
    EXPECT_EQ(INSTaddDynamicMethod(i, 9), INSTfirstDynamicId + 5);
    ASSERT_TRUE(INSTdynamicMethodRow(INSTfirstDynamicId + 6, owner, line));
    EXPECT_EQ(line, 1);
}

TEST_F(MethodResolution, TranslatingLinesBetweenInstances)
{
    int32_t a = makeClass("A", 2, "", {"f"}, {"m", "n"});
    int32_t b = makeClass("B", 2, "", {"g"}, {"n"});
    appinst* x = make(a, "x");
    appinst* y = make(b, "y");
    struct {
        int line;
        int expected;
    } cases[] = {
        {0, 0},
        {INSTfirstNamedLine + 2, INSTfirstNamedLine + 1},  // "n"
        {INSTfirstNamedLine + 1, -1},                      // "m" is not in B
    };
    for (auto& k : cases)
        EXPECT_EQ(y->translateMethodId(*x, k.line), k.expected) << k.line;
    EXPECT_EQ(x->translateMethodId(*x, 1), 1);
}

TEST_F(MethodResolution, FindingDefinitionsWithoutRunningThem)
{
    makeClass("A", 2, "", {}, {"m"});
    int32_t b = makeClass("B", 2, "A", {}, {"m"});
    appinst* i = make(b, "i");
    LIBservices s = LIBserviceTable();
    s.levelHasMethod = [this](instlevel& level, int line, int number, bool skipEmpty) {
        return !skipEmpty && defined.count({className(&level), line, number}) > 0;
    };
    LIBsetServices(std::move(s));
    defined = {{"A", INSTfirstNamedLine + 1, 500}, {"B", INSTfirstNamedLine + 1, 500}};
    // With true the whole chain is searched and the hits come nearest level first; with false the
    // search ends at the first hit.
    auto hits = i->findMethod(INSTfirstNamedLine + 1, 500, true);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].level, i);
    EXPECT_EQ(hits[1].level, i->next.get());
    EXPECT_EQ(i->findMethod(INSTfirstNamedLine + 1, 500, false).size(), 1u);
    EXPECT_TRUE(i->hasMethod(INSTfirstNamedLine + 1, 500, false));
    EXPECT_FALSE(i->hasMethod(INSTfirstNamedLine + 1, 500, true));
    EXPECT_FALSE(i->hasMethod(INSTfirstNamedLine + 1, 501, false));
    EXPECT_TRUE(calls.empty());
}

TEST_F(MethodResolution, AHeldLineRunsFromTheInstancesOwnRecord)
{
    makeClass("A", 2, "", {"a1", "a2"});
    int32_t b = makeClass("B", 2, "A", {"b1"});
    appinst* i = make(b, "i");
    appinst* other = make(b, "other");
    // Lines that cannot be held: none of the map, and the class itself.
    for (int line : {0, 4, INSTfirstNamedLine + 1})
        EXPECT_FALSE(i->holdLineMethods(line)) << line;

    // An inherited line, once held, resolves to the instance and names its own row of the line.
    ASSERT_TRUE(i->holdLineMethods(2));
    instlevel* level = nullptr;
    int id = 0;
    i->resolveMethod(2, level, id, false);
    EXPECT_EQ(level, i);
    int held = 0;
    ASSERT_TRUE(INSTownRecordLine(*i, id, held));
    EXPECT_EQ(held, 2);
    EXPECT_FALSE(INSTownRecordLine(*i->next, id, held)) << "a superclass level holds nothing";
    EXPECT_FALSE(INSTownRecordLine(*other, id, held)) << "nor does another instance";
    EXPECT_TRUE(i->holdLineMethods(2));
    int again = 0;
    i->resolveMethod(2, level, again, false);
    EXPECT_EQ(again, id) << "holding twice keeps one row";

    // The call goes to the instance with the held id: the method layer reads its own record.
    defined = {{"B", id, 500}, {"A", 2, 500}};
    EXPECT_TRUE(i->callMethod(nullptr, 2, nullptr, 500, nullptr, nullptr, INSTnoParameters, nullptr));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].line, id);
    calls.clear();
    EXPECT_TRUE(other->callMethod(nullptr, 2, nullptr, 500, nullptr, nullptr, INSTnoParameters, nullptr));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].cls, "A") << "the other instance still runs the class's line";

    // Without its own record the instance holds nothing any more.
    i->buildLineMap(false);
    EXPECT_FALSE(INSTownRecordLine(*i, id, held));
    instlevel* owner = nullptr;
    int copied = 0;
    i->close(false);
    EXPECT_FALSE(INSTdynamicMethodRow(id, owner, copied)) << "the row goes with the instance";
}
