// The common properties of notation names, the group methods and the names group.
#include <gtest/gtest.h>

#include "core/threadrec.h"
#include "notation/childlists.h"
#include "notation/names.h"
#include "notation/resolve.h"
#include "notation/tests/groupfixture.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

RECREF noContext;

// Reads X.N.P: property P of the name N below an object X (a resolved item of kind 3).
void property(int n, int p, fldval& out, int32_t kind = 3)
{
    auto* object = new notationitem(kind, nullptr, 60);
    notationitem* name = NOTnewPlainItem(int16_t(n), object);
    name->invoke(p, 0, 0, noContext, 127, 255, nullptr, NOTnoParams, out, false);
    delete name;
}

int32_t intOf(fldval& v) { return v.getLong(); }

TEST(CommonProperties, NameDescriptionAndCounts)
{
    fldvalbuf v;
    property(68, 1, v);
    EXPECT_EQ(textOf(v), "$libs");
    property(68, 2, v);
    EXPECT_EQ(textOf(v), "The open libraries");
    struct row {
        int n, p;
        int32_t value;
    } rows[] = {
        {45, 7, 1},   {55, 7, 2},  {171, 7, 3},  {9, 7, 0},  {610, 8, 9}, {982, 8, 6},
        {44, 8, 999}, {41, 8, 2},  {9, 8, 1},    {1, 8, 0},  {9, 16, 0},  {9, 25, 0},
        {9, 26, 1},   {16, 11, 0}, {830, 11, 0}, {1, 11, 1}, {48, 11, 0},
    };
    for (const row& r : rows) {
        property(r.n, r.p, v);
        EXPECT_EQ(intOf(v), r.value) << "property " << r.p << " of " << r.n;
    }
}

TEST(CommonProperties, TypeOfWhatANameYields)
{
    // Type constants are catalogue constants when the catalogue names them; compare the type
    // triple the table gives instead, and the constant form for one of each.
    struct row {
        int n;
        int32_t type;
        int subtype;
        int32_t length;
    } rows[] = {
        {0, 126, 0, 0},  {1, 21, 0, 255}, {2, 21, 0, 100000000}, {50, 29, 0, 0},   {28, 33, 52, 0},
        {18, 33, 19, 0}, {68, 33, 0, 0},  {41, 33, 0, 0},        {1170, 26, 0, 0}, {1500, 26, 0, 0},
    };
    for (const row& r : rows) {
        int32_t type, length;
        int subtype;
        NOTtypeOfId(r.n, type, subtype, length);
        EXPECT_EQ(type, r.type) << r.n;
        EXPECT_EQ(subtype, r.subtype) << r.n;
        EXPECT_EQ(length, r.length) << r.n;
    }
    // The notation id table gives the value kind of every other id.
    NOTservices s;
    s.idValueKind = [](int id) { return id == 500 ? 4 : id == 501 ? 14 : 0; };
    servicesScope scope(s);
    int32_t type, length;
    int subtype;
    NOTtypeOfId(500, type, subtype, length);
    EXPECT_EQ(type, fftBool);
    NOTtypeOfId(501, type, subtype, length);
    EXPECT_EQ(type, fftChar);
    EXPECT_EQ(length, 100000000);
    // X.N.6 for a character length reads as the length.
    fldvalbuf v;
    property(1, 6, v);
    EXPECT_EQ(intOf(v), 255);
    // Item reference subtypes read as plain numbers.
    property(28, 5, v);
    EXPECT_EQ(intOf(v), 52);
}

TEST(CommonProperties, ChildrenOfTheObject)
{
    notationitem* object = new testRoot;
    fldvalbuf v;
    struct row {
        int index;
        bool found;
    } rows[] = {{0, false}, {1, true}, {NOTcommonHeadCount + 52, true}, {NOTcommonHeadCount + 53, false}};
    for (const row& r : rows) {
        notationitem* step = NOTnewPlainItem(15, object->clone());
        fldvalbuf index;
        index.setLong(r.index);
        fldval* one[1] = {&index};
        step->invoke(0, 0, 0, noContext, 127, 255, one, -1, v, false);
        notationitem* child = v.getItemRef(false, true);
        EXPECT_EQ(child != nullptr, r.found) << r.index;
        if (child) {
            EXPECT_EQ(child->id(), NOTchildAt(NOTrootChildList(), r.index));
            ASSERT_NE(child->parent(), nullptr);
            EXPECT_EQ(child->parent()->kind(), 1);
        }
        delete step;
    }
    notationitem* count = NOTnewPlainItem(14, object);
    count->invoke(0, 0, 0, noContext, 127, 255, nullptr, NOTnoParams, v, false);
    EXPECT_EQ(intOf(v), NOTcommonHeadCount + 52);
    delete count;
}

TEST(CommonProperties, FullPathOfTheObjectAbove)
{
    notationitem* chain = plainChain({60, 68, 3});
    fldvalbuf v;
    chain->invoke(0, 0, 0, noContext, 127, 255, nullptr, NOTnoParams, v, false);
    EXPECT_EQ(textOf(v), "$root.$libs");
    delete chain;
}

TEST(CommonProperties, ItemClassMembersThroughTheEntry)
{
    auto* object = new notationitem(3, nullptr, 60);
    notationparams params(object, &noContext, nullptr, NOTnoParams);
    fldvalbuf v;
    // Property 8 of 45 is one more than the parameter code gives for 44.
    NOTgetCommonProperty(object, 9, 3, 1, 0, 44, 8, 0, params, v);
    EXPECT_EQ(intOf(v), 3);
    NOTgetCommonProperty(object, 9, 3, 1, 0, 45, 8, 0, params, v);
    EXPECT_EQ(intOf(v), 4);
    NOTgetCommonProperty(object, 9, 0x0502, 1, 0, 44, 7, 0, params, v);
    EXPECT_EQ(intOf(v), 2);
    NOTgetCommonProperty(object, 9, 0x0502, 1, 0, 44, 8, 0, params, v);
    EXPECT_EQ(intOf(v), 5);
    NOTgetCommonProperty(object, 9, 127, 1, 0, 46, 8, 0, params, v);
    EXPECT_EQ(intOf(v), 999);
    NOTgetCommonProperty(object, 9, 0, 0, 0, 42, 11, 0, params, v);
    EXPECT_EQ(intOf(v), 0);
    // Types of members are item references of the object kind.
    NOTgetCommonProperty(object, 9, 0, 1, 0, 42, 5, 0, params, v);
    EXPECT_EQ(intOf(v), 9);
    // The description of an insert id takes the insert word into its parentheses and the name of
    // the id asked in place of the add name.
    NOTgetCommonProperty(object, 9, 0, 1, 44, 46, 2, 0, params, v);
    EXPECT_EQ(textOf(v), "Adds a member at the end (position,...)");
    NOTgetCommonProperty(object, 9, 0, 1, 47, 46, 2, 0, params, v);
    EXPECT_EQ(textOf(v), "The member after another (position,member)");
    delete object;
}

TEST(CommonProperties, IdsFoundByName)
{
    struct row {
        const char* name;
        int id;
    } rows[] = {{"$libs", 68}, {"$LIBS", 68},      {"$Root", 60}, {"$name", 1}, {"$type", 4},
                {"libs", 0},   {"$nosuchname", 0}, {"$", 0},      {"", 0}};
    for (const row& r : rows)
        EXPECT_EQ(
            NOTfindNameId(STRtagInternal, reinterpret_cast<const unsigned char*>(r.name), int32_t(strlen(r.name))),
            r.id)
            << r.name;
    fldvalbuf v;
    v.setCharData(STRtagInternal, "$first", 6, 0);
    EXPECT_EQ(NOTidOfName(v), 42);
}

TEST(CommonProperties, QuotingNames)
{
    struct row {
        const char* name;
        bool plain;
    } rows[] = {{"abc", true},     {"a b", true}, {" ab", false}, {"ab ", false}, {"$ab", false},
                {"a$b#%?_", true}, {"12", true},  {"1a", false},  {"a-b", false}, {"", true}};
    for (const row& r : rows)
        EXPECT_EQ(NOTisPlainName(reinterpret_cast<const unsigned char*>(r.name), int32_t(strlen(r.name))), r.plain)
            << r.name;
    fldvalbuf v;
    v.setCharData(STRtagInternal, "a-b", 3, 0);
    EXPECT_TRUE(NOTquoteName(v));
    EXPECT_EQ(textOf(v), std::string(NOTnameQuote()) + "a-b" + NOTnameQuote());
}

TEST(CommonProperties, TypeConstantsRoundTrip)
{
    fftdesc type;
    type.type = fftChar;
    fldvalbuf v;
    v.setLong(fftInteger);
    EXPECT_TRUE(NOTsetFieldTypePart(4, v, type));
    EXPECT_EQ(type.type, fftInteger);
    EXPECT_EQ(type.length, 0);
    v.setLong(fftChar);
    EXPECT_TRUE(NOTsetFieldTypePart(4, v, type));
    EXPECT_EQ(type.length, 100000000);
    v.setLong(40);
    EXPECT_TRUE(NOTsetFieldTypePart(6, v, type));
    EXPECT_EQ(type.length, 40);
    v.setLong(12345);
    EXPECT_FALSE(NOTsetFieldTypePart(4, v, type));
    EXPECT_EQ(type.type, fftChar);
    NOTtypeConstant(4, fftChar, 0, 40, v);
    fftdesc back;
    EXPECT_TRUE(NOTsetFieldTypePart(4, v, back));
    EXPECT_EQ(back.type, fftChar);
}

// ---- group methods ----------------------------------------------------------------------------------

// A chain G.<method> with a parameter list in token form; answers the method's value.
void groupCall(fakeGroup* group, int method, const std::vector<uint8_t>& params, fldval& out)
{
    notationitem* step = NOTnewPlainItem(int16_t(method), group);
    NOTgetChainValue(step, noContext, 127, 255, params.empty() ? nullptr : params.data(),
                     params.empty() ? NOTnoParams : int32_t(params.size()), out, false);
    step->setParent(nullptr, false);  // the group stays
    delete step;
}

TEST(GroupMethods, MakeListEvaluatesForEachMember)
{
    std::vector<int> seen;
    dataScope data([&](const FVALREF& ref, fldval& out) {
        // Local 1: the number of the member the calculation runs for (root 13); local 2: a
        // catalogue constant.
        if (ref.getNumber() == 1) {
            seen.push_back(memberNumber(NOTcallRoot()));
            out.setLong(memberNumber(NOTcallRoot()) * 10);
        } else
            out.setConst(50);
    });
    auto* group = new fakeGroup({3, 5, 8});
    fldvalbuf list;
    groupCall(group, 50, paramList({variableTokens(1), variableTokens(2)}), list);
    ASSERT_EQ(list.type(), fftList);
    qlist* l = list.getList(false, true, false);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->rowCount(), 3);
    ASSERT_EQ(l->colCnt(), 2);
    fftdesc type;
    l->getColumnType(1, type);
    EXPECT_EQ(type.type, fftInteger);
    l->getColumnType(2, type);
    EXPECT_EQ(type.type, fftChar);  // a constant defines a character column
    fldvalbuf cell;
    l->getColVal(2, 1, 127, 255, cell);
    EXPECT_EQ(intOf(cell), 50);
    EXPECT_EQ(seen, (std::vector<int>{3, 3, 5, 8}));  // the first member defines the columns too
    EXPECT_EQ(NOTcallRoot(), nullptr);

    fldvalbuf count;
    groupCall(group, 53, {}, count);
    EXPECT_EQ(intOf(count), 3);
    delete group;

    auto* empty = new fakeGroup({});
    groupCall(empty, 50, paramList({variableTokens(1)}), list);
    ASSERT_EQ(list.type(), fftList);
    EXPECT_EQ(list.getList(false, true, false)->rowCount(), 0);
    groupCall(empty, 53, {}, count);
    EXPECT_EQ(intOf(count), 0);
    delete empty;
}

TEST(GroupMethods, AddAndInsertIntoAListVariable)
{
    qlist target;
    fftdesc type;
    type.type = fftInteger;
    target.addColumn(nullptr, type);
    for (int i = 0; i < 2; ++i) {
        int32_t row = 0;
        target.addRow(&row);
        fldvalbuf v;
        v.setLong(-1);
        target.putColVal(row, 1, v);
    }
    dataScope data([&](const FVALREF& ref, fldval& out) {
        if (ref.getNumber() == 9)
            out.setList(&target, false, false);
        else
            out.setLong(memberNumber(NOTcallRoot()));
    });
    auto* group = new fakeGroup({3, 5});
    fldvalbuf answer;
    // 52 with line -5 inserts from line 1, each row after the previous one; the second
    // calculation is cut off (one column).
    groupCall(group, 52, paramList({variableTokens(9), negativeTokens("5"), variableTokens(1), variableTokens(1)}),
              answer);
    EXPECT_EQ(intOf(answer), 1);
    ASSERT_EQ(target.rowCount(), 4);
    int32_t expected[] = {3, 5, -1, -1};
    for (int r = 1; r <= 4; ++r) {
        fldvalbuf cell;
        target.getColVal(r, 1, 127, 255, cell);
        EXPECT_EQ(intOf(cell), expected[r - 1]) << r;
    }
    groupCall(group, 51, paramList({variableTokens(9), variableTokens(1)}), answer);
    EXPECT_EQ(intOf(answer), 1);
    ASSERT_EQ(target.rowCount(), 6);
    fldvalbuf cell;
    target.getColVal(6, 1, 127, 255, cell);
    EXPECT_EQ(intOf(cell), 5);
    // Not a list: 0, nothing added.
    groupCall(group, 51, paramList({variableTokens(1), variableTokens(1)}), answer);
    EXPECT_EQ(intOf(answer), 0);
    EXPECT_EQ(target.rowCount(), 6);
    delete group;
}

TEST(GroupMethods, SendToAllSurvivesRemovingTheCurrentMember)
{
    auto* group = new fakeGroup({1, 2, 3, 4});
    std::vector<int> evaluated;
    dataScope data([&](const FVALREF& ref, fldval& out) {
        int member = memberNumber(NOTmemberRoot());
        if (ref.getNumber() == 1) {
            evaluated.push_back(member);
            // The calculation removes its own member from the group.
            group->members.erase(std::find(group->members.begin(), group->members.end(), member));
            out.setLong(0);
        } else  // the condition, evaluated for the member as root 13: odd members only
            out.setBool(memberNumber(NOTcallRoot()) % 2 ? fvbYes : fvbNo, 0);
    });
    fldvalbuf answer;
    groupCall(group, 54, paramList({variableTokens(1)}), answer);
    EXPECT_EQ(intOf(answer), 4);
    EXPECT_EQ(evaluated, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(group->members.empty());
    EXPECT_EQ(NOTmemberRoot(), nullptr);

    group->members = {1, 2, 3, 4};
    evaluated.clear();
    groupCall(group, 54, paramList({variableTokens(1), variableTokens(2)}), answer);
    EXPECT_EQ(intOf(answer), 2);
    EXPECT_EQ(evaluated, (std::vector<int>{1, 3}));
    delete group;
}

TEST(GroupMethods, SendToAllClearsTheErrorStateUnlessEveryMemberFailed)
{
    qthreadrec record(nullptr, nullptr);
    THRVsetSlots(nullptr, &record, nullptr);
    auto* group = new fakeGroup({1, 2});
    bool failAll = true;
    dataScope data([&](const FVALREF&, fldval& out) {
        if (failAll || memberNumber(NOTmemberRoot()) == 1)
            record.errorCode = 1234;
        out.setLong(0);
    });
    fldvalbuf answer;
    groupCall(group, 54, paramList({variableTokens(1)}), answer);
    EXPECT_EQ(record.errorCode, 1234);
    failAll = false;
    groupCall(group, 54, paramList({variableTokens(1)}), answer);
    EXPECT_EQ(record.errorCode, 0);
    THRVsetSlots(nullptr, nullptr, nullptr);
    delete group;
}

// A third parameter makes the walk quiet about methods its members lack: the thread's flag is the
// parameter's while the calculations run, and what it was afterwards.
TEST(GroupMethods, SendToAllHoldsTheQuietFlagForTheWalkOnly)
{
    qthreadrec record(nullptr, nullptr);
    THRVsetSlots(nullptr, &record, nullptr);
    auto* group = new fakeGroup({1, 2, 3});
    std::vector<int> seen;
    bool quietValue = true;
    dataScope data([&](const FVALREF& ref, fldval& out) {
        if (ref.getNumber() == 3)
            out.setBool(quietValue ? fvbYes : fvbNo, 0);
        else if (ref.getNumber() == 2)  // the condition: every member
            out.setBool(fvbYes, 0);
        else {
            seen.push_back(record.quietMissingMethods);
            out.setLong(0);
        }
    });
    fldvalbuf answer;
    for (uint8_t before : {uint8_t(0), uint8_t(1)}) {
        record.quietMissingMethods = before;
        seen.clear();
        quietValue = before == 0;
        groupCall(group, 54, paramList({variableTokens(1), variableTokens(2), variableTokens(3)}), answer);
        EXPECT_EQ(seen, std::vector<int>(3, quietValue ? 1 : 0));
        EXPECT_EQ(record.quietMissingMethods, before);
    }
    // Without the parameter the flag is left as it is.
    record.quietMissingMethods = 1;
    seen.clear();
    groupCall(group, 54, paramList({variableTokens(1)}), answer);
    EXPECT_EQ(seen, std::vector<int>(3, 1));
    THRVsetSlots(nullptr, nullptr, nullptr);
    delete group;
}

// ---- the names group --------------------------------------------------------------------------------

TEST(NamesGroup, WalksTheAllowedChildren)
{
    static uint16_t list[] = {0, 1, 13, 26, 42, 57, 60, 68, 0};
    auto* object = new notationitem(3, nullptr, 0, list);
    notationitem* names = NOTnewPlainItem(27, object);
    // $names.$makelist($ref.$name) is not reachable without the parser; walk with 42 and 47.
    fldvalbuf member;
    names->invoke(42, 0, 0, noContext, 127, 255, nullptr, NOTnoParams, member, false);
    std::vector<int> ids;
    for (notationitem* it = member.getItemRef(false, true); it && !it->isEmptyPlain();
         it = member.getItemRef(false, true)) {
        ids.push_back(it->id());
        EXPECT_EQ(it->parent()->kind(), 3);
        fldval* one[1] = {&member};
        fldvalbuf next;
        names->invoke(47, 0, 0, noContext, 127, 255, one, -1, next, false);
        member.take(next);
        if (ids.size() > 20)
            break;
    }
    // Sorted by name; 13, 26 and 57 skipped; below-60 ids not after the first id of 60 or more.
    std::vector<int> expected;
    for (int i = 1; i <= list[0]; ++i) {
        int id = list[i];
        if (i > 1 && (id == 13 || id == 26 || id == 57))
            continue;
        expected.push_back(id);
    }
    std::vector<int> walked;
    bool reached60 = false;
    for (int id : expected) {
        if (reached60 && id < 60)
            continue;
        walked.push_back(id);
        reached60 = reached60 || id >= 60;
    }
    EXPECT_EQ(ids, walked);
    delete names;
}

TEST(NamesGroup, FindsByNameAndCounts)
{
    notationitem* names = NOTnewPlainItem(27, new testRoot);
    fldvalbuf name, found;
    name.setCharData(STRtagInternal, "$LIBS", 5, 0);
    fldval* one[1] = {&name};
    names->invoke(40, 0, 0, noContext, 127, 255, one, -1, found, false);
    notationitem* child = found.getItemRef(false, true);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->id(), 68);
    name.setCharData(STRtagInternal, "libs", 4, 0);
    names->invoke(40, 0, 0, noContext, 127, 255, one, -1, found, false);
    EXPECT_EQ(found.getItemRef(false, true), nullptr);

    notationitem* count = NOTnewPlainItem(53, names);
    fldvalbuf n;
    NOTgetChainValue(count, noContext, 127, 255, nullptr, NOTnoParams, n, false);
    // Every allowed child but 13, 26 and 57, and no below-60 id after the first id of 60 or more.
    EXPECT_GT(intOf(n), 40);
    EXPECT_LT(intOf(n), NOTcommonHeadCount + 52);
    delete count;
}

}  // namespace
