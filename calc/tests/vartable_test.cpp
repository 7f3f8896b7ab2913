// The variable table and its built-in groups: group keys, groups made on first use, the copies of
// worker contexts, freeing by library, and the names and types of the built-in definitions.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "calc/tests/calcfakes.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "rows/recdef.h"
#include "rows/tests/listfixture.h"
#include "values/fldval.h"

using namespace calcfakes;

namespace {

// Texts by id, from which the built-in groups take their column names. In 703 each letter names a
// column, as P does #P, while a plus sign separates longer names in 704. In 31005 the name lies
// between the tilde and the first colon; in 29101 the description follows the colon.
std::map<int, std::string> groupTexts = {
    {703, "PRDSTFL"},   {717, "A+B"},
    {704, "LMAX+LN"},   {31005, "grp~kFive:5:Five:the fifth"},
    {31006, "noColon"}, {29101, "pCode:the event code"},
};

// The contexts and the library are plain integers whose addresses serve as identities. Each
// context has its own table, so a test can tell a worker's copy from the main group.
struct Worlds {
    VARTtable mainTable, workerTable;
    int mainContext = 0, workerContext = 0;
    int library = 0;
};

class VariableTable : public ListTest {
protected:
    Worlds w;
    RECREF ctx;
    void SetUp() override
    {
        ListTest::SetUp();
        // An id without an entry gives an empty text of length zero, so the columns that depend on
        // it stay unnamed.
        CALCsetTextSource([](int id, strxxx& out) {
            auto it = groupTexts.find(id);
            out.set(it == groupTexts.end() ? "" : it->second.c_str(), STRtagInternal);
            return out.length();
        });
        // These pointers do not lead to real contexts. The services below may compare them but
        // must not read through them.
        auto* main = reinterpret_cast<qcontext*>(&w.mainContext);
        auto* worker = reinterpret_cast<qcontext*>(&w.workerContext);
        VARTservices v;
        // Anything but the worker, null included, gets the main table, which is why the tests pass
        // nullptr to mean the main context.
        v.tableOf = [this, main, worker](qcontext* c) { return c == worker ? &w.workerTable : &w.mainTable; };
        v.isMain = [main](qcontext* c) { return c == main; };
        // Walks the contexts from null to main, then to the worker, then back to null, so that
        // work on all tables reaches both.
        v.nextContext = [main, worker](qcontext* c) -> qcontext* { return !c ? main : c == main ? worker : nullptr; };
        v.groupDef = [](void*, intptr_t key) -> recdef* {
            int err;
            recdef* def = RECDEFinit(err);
            // Key 5 gets a column name of its own, so a test can see that the key really reached
            // this function.
            str15 name(key == 5 ? "NAME" : "X", STRtagInternal);
            RECDEFsetColumnName(*def, 1, name);
            return def;
        };
        setCalcServices(&CALCservices::variables, v);
        REFservices r;
        r.libraryIsOpen = [this](void* o) { return o == &w.library; };
        r.mainContext = [main] { return main; };
        setCalcServices(&CALCservices::references, r);
        ctx.owner = &w.library;
        DMcreate();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: DMdestroy runs while the services are still
        // installed, and the base fixture goes last.
        DMdestroy();
        setCalcServices(&CALCservices::variables, {});
        setCalcServices(&CALCservices::references, {});
        resetAll();
        ListTest::TearDown();
    }
    std::string columnName(recdef* def, int n)
    {
        str255 s;
        RECDEFgetColumnName(*def, n, s);
        return bytesOf(s);
    }
};

TEST_F(VariableTable, HashKindsShareOneGroupAndRowsHaveNone)
{
    // Nothing has made this group yet, so the lookup itself must. Kinds 105 and 124 then have to
    // find the same object, filed under key 100.
    vargroup* g100 = VARTfindGroup(nullptr, ctx, 100);
    ASSERT_NE(g100, nullptr);
    EXPECT_EQ(VARTfindGroup(nullptr, ctx, 105), g100);
    EXPECT_EQ(VARTfindGroup(nullptr, ctx, 124), g100);
    EXPECT_EQ(g100->key, 100);
    EXPECT_EQ(VARTfindGroup(nullptr, ctx, 120), nullptr);
    // Asked a second time to show that the first refusal left no group behind.
    EXPECT_EQ(VARTfindGroup(nullptr, ctx, 120), nullptr);
}

TEST_F(VariableTable, WorkerContextsCopyFileClassGroups)
{
    auto* worker = reinterpret_cast<qcontext*>(&w.workerContext);
    int file = 0;
    str80 name("CUST", STRtagInternal);
    // This goes into the main table. The worker's table has nothing for key 5 until the lookup
    // below copies the group across.
    VARTsetGroup(nullptr, ctx, 5, name, 1, &file);
    vargroup* copy = VARTfindGroup(worker, ctx, 5);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, VARTfindGroup(nullptr, ctx, 5));
    EXPECT_EQ(bytesOf(copy->name), "CUST");
    // The copy is an object of its own but points to the same data file as the original.
    EXPECT_EQ(copy->dataFile, &file);
    ASSERT_NE(copy->def, nullptr);
    EXPECT_EQ(columnName(copy->def, 1), "NAME");
    // The second lookup returns the existing copy instead of making another, so a worker's pointer
    // stays good between lookups.
    EXPECT_EQ(VARTfindGroup(worker, ctx, 5), copy);
    // A file class the main table does not name is not copied.
    EXPECT_EQ(VARTfindGroup(worker, ctx, 6), nullptr);
    // Closing the library frees its groups everywhere, copies included.
    VARTfreeOwnerGroups(&w.library);
    // Each table is asked directly, because VARTfindGroup can itself bring a group into the
    // worker's table.
    EXPECT_EQ(VARTfindGroupIn(w.workerTable, &w.library, 5), nullptr);
    EXPECT_EQ(VARTfindGroupIn(w.mainTable, &w.library, 5), nullptr);
}

TEST_F(VariableTable, ModeFourDeletesAGroup)
{
    str80 name("ORDERS", STRtagInternal);
    // The call answers with the mode now in force: 2 here, still 2 after passing 15, and 3 once
    // the group has been made again.
    EXPECT_EQ(VARTsetGroup(nullptr, ctx, 7, name, 2, nullptr), 2);
    ASSERT_NE(VARTfindGroupIn(w.mainTable, &w.library, 7), nullptr);
    EXPECT_EQ(VARTsetGroup(nullptr, ctx, 7, name, 15, nullptr), 2);  // 15 keeps the mode
    VARTsetGroup(nullptr, ctx, 7, name, 4, nullptr);
    EXPECT_EQ(VARTfindGroupIn(w.mainTable, &w.library, 7), nullptr);
    // After the deletion the same key and name can be used again, and the old mode 2 does not come
    // back.
    EXPECT_EQ(VARTsetGroup(nullptr, ctx, 7, name, 3, nullptr), 3);
    EXPECT_NE(VARTfindGroupIn(w.mainTable, &w.library, 7), nullptr);
    EXPECT_EQ(VARTfindGroupByName(w.mainTable, name, true)->key, 7);
}

TEST_F(VariableTable, BuiltInGroupsTakeTheirNamesFromTexts)
{
    recdef* hash = VARTgetGroupDef(nullptr, ctx, 100);
    ASSERT_NE(hash, nullptr);
    struct Column {
        int n;
        const char* name;
        int32_t type;
    } columns[] = {
        {1, "#1", fftNumber},  {60, "#60", fftNumber},  {61, "#P", fftInteger},     {63, "#D", fftDate},
        {64, "#S1", fftChar},  {69, "#A", fftInteger},  {70, "#B", fftInteger},     {71, "", 28},
        {100, "#T", fftDate},  {102, "#L", fftInteger}, {103, "#LMAX", fftInteger}, {104, "#LN", fftInteger},
        {231, "#L1", fftList}, {238, "#L8", fftList},   {240, "#???", fftChar},
    };
    // Column 71 has no name, so its type is not compared and the 28 in its row is never used.
    // Column 240 has a placeholder name but is still checked as a character column.
    for (const Column& c : columns) {
        EXPECT_EQ(columnName(hash, c.n), c.name) << c.n;
        fftdesc t;
        RECDEFgetColumnType(hash, c.n, t);
        if (*c.name) {
            EXPECT_EQ(t.type, c.type) << c.n;
        }
    }
    recdef* constants = VARTgetGroupDef(nullptr, ctx, 123);
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(constants), 1767);
    // Text 31005 supplies this name. Text 31006 has no colon, so column 6 stays without one.
    EXPECT_EQ(columnName(constants, 5), "kFive");
    EXPECT_EQ(columnName(constants, 6), "");
    fftdesc t;
    RECDEFgetColumnType(constants, 5, t);
    EXPECT_EQ(t.type, fftConstant);
    recdef* special = VARTgetGroupDef(nullptr, ctx, 119);
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(columnName(special, 1), "pCode");
    str255 d;
    RECDEFgetColumnDesc(*special, 1, d);
    EXPECT_EQ(bytesOf(d), "the event code");
}

// A reference bound by a column's name takes the group's kind and the column's number; a name the
// group does not have leaves the reference as it was.
TEST_F(VariableTable, ReferencesBindToColumnsByName)
{
    struct {
        int32_t kind;
        const char* name;
        bool found;
        int16_t number;
    } cases[] = {
        {100, "#60", true, 60}, {100, "#LMAX", true, 103}, {119, "pCode", true, 1}, {100, "#NOSUCH", false, 0},
    };
    for (const auto& c : cases) {
        // The reference starts with values that no case binds to, 127, 9 and 4, so a failed lookup
        // that changed a field would show. A successful one also resets extra to 0.
        FVALREF ref(127, 9);
        ref.extra = 4;
        EXPECT_EQ(ref.bindColumnName(ctx, c.kind, str255(c.name, STRtagInternal)), c.found) << c.name;
        EXPECT_EQ(ref.kind, c.found ? c.kind : 127) << c.name;
        EXPECT_EQ(ref.number, c.found ? c.number : 9) << c.name;
        EXPECT_EQ(ref.extra, c.found ? 0 : 4) << c.name;
    }
}

// The type of what a reference names: the column kinds choose the subtype of #1 to #60 only.
TEST_F(VariableTable, ReferencesAnswerTheTypeOfTheirVariable)
{
    fftdesc number;
    // The subtype of #1 is read from the definition, so the row for kind 100 expects whatever the
    // group declares. Kinds 102, 117 and 124 must replace it with 1, 16 and 24.
    RECDEFgetColumnType(VARTgetGroupDef(nullptr, ctx, 100), 1, number);
    struct {
        int32_t kind;
        int16_t n;
        bool known;
        int32_t type;
        int subtype;
    } cases[] = {
        {100, 1, true, fftNumber, number.subtype}, {102, 1, true, fftNumber, 1}, {117, 60, true, fftNumber, 16},
        {124, 5, true, fftNumber, 24},             {102, 61, true, fftInteger, 0}, {100, 231, true, fftList, 0},
        {0, 0, false, 0, 0},                        {119, 250, false, 0, 0},
    };
    for (const auto& c : cases) {
        FVALREF ref(c.kind, c.n);
        ref.context = ctx;
        // Starting from -1, which no row expects, makes an output that was never set fail the
        // comparison.
        int32_t type = -1;
        int subtype = -1;
        EXPECT_EQ(ref.getFieldType(type, subtype), c.known) << c.kind << "/" << c.n;
        // For an unknown variable only the false result is checked, not what the outputs hold.
        if (!c.known)
            continue;
        EXPECT_EQ(type, c.type) << c.kind << "/" << c.n;
        // Subtypes are compared for numbers only, so the 0 in the integer and list rows is just a
        // filler.
        if (c.type == fftNumber)
            EXPECT_EQ(subtype, c.subtype) << c.kind << "/" << c.n;
    }
}

// A file class column that holds a sequence reads as an integer, one that holds an object
// reference as an object; other types are answered as they are.
TEST_F(VariableTable, SequencesAndObjectReferencesReadAsIntegersAndObjects)
{
    // Only groupDef is replaced; the other services are taken over as VARTserviceTable returns
    // them.
    VARTservices v = VARTserviceTable();
    v.groupDef = [](void*, intptr_t) -> recdef* {
        int err;
        recdef* def = RECDEFinit(err);
        const int32_t types[] = {fftSequence, fftObjRef, fftChar};
        for (int n = 1; n <= 3; ++n) {
            str15 name(n == 1 ? "SEQ" : n == 2 ? "OBJ" : "TEXT", STRtagInternal);
            RECDEFsetColumnName(*def, n, name);
            fftdesc t;
            // Columns count from 1 and the array from 0, so column 2, OBJ, takes types[1], the
            // object reference.
            t.type = types[n - 1];
            RECDEFsetColumnType(*def, n, t);
        }
        return def;
    };
    // This has to be installed before the type of any column is asked for, since the definition of
    // group 5 comes from groupDef.
    setCalcServices(&CALCservices::variables, v);
    str80 file("STOCK", STRtagInternal);
    VARTsetGroup(nullptr, ctx, 5, file, 2, nullptr);
    const int32_t expected[] = {fftInteger, fftObject, fftChar};
    for (int16_t n = 1; n <= 3; ++n) {
        FVALREF ref(5, n);
        ref.context = ctx;
        int32_t type = -1;
        int subtype = -1;
        // The definition keeps fftSequence for column 1; the change to fftInteger belongs to the
        // answer of getFieldType, while column 3 passes through unchanged.
        ASSERT_TRUE(ref.getFieldType(type, subtype)) << n;
        EXPECT_EQ(type, expected[n - 1]) << n;
    }
}

}  // namespace
