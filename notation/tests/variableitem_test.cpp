// Variable items, variable groups and variable definition items, over the real data manager and
// a class whose variable definitions the test keeps.
#include "calc/services.h"
#include "datafile/services.h"
#include "library/libfile.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "notation/pathparser.h"
#include "notation/resolve.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "notation/tests/libfixture.h"
#include "notation/tests/listfixture.h"
#include "notation/tokenwriter.h"
#include "notation/vargroups.h"
#include "notation/variableitem.h"
#include "rows/recdef.h"

namespace {

// Drives variable items, groups of variables and variable definition items through the same calls
// as notation does, with a member id, a second and third id and parameters. In these calls a
// second id of 9 assigns to the property named by the first and 10 asks whether it can be
// assigned; as first ids they do the same for the item's own value. VariableItems works on
// variables of the fixture's context. VariableGroups, further down, keeps one set of definitions
// in memory and serves it through the calculation services, so a test can change it directly and
// see the notation follow. Tests that replace a services table save it first.
class VariableItems : public LibNotation {
protected:
    std::unique_ptr<notationitem> variable(int32_t kind, int16_t number, const RECREF* in = nullptr)
    {
        return std::unique_ptr<notationitem>(NOTnewVariableItem(in ? *in : ctx, kind, number, nullptr, 0));
    }
};

TEST_F(VariableItems, ReadAndAssignThroughTheItem)
{
    auto hash = variable(REFkindHash, 5);
    auto value = longValue(42);
    fldvalbuf out;
    call(hash.get(), 9, 0, 0, {value.get()}, out);
    EXPECT_EQ(out.getBool(), fvbYes);
    ask(hash.get(), 0, 0, 0, out);
    EXPECT_EQ(out.getLong(), 42);
    // The chain entries do the same.
    fldvalbuf seven;
    seven.setLong(7);
    // Assigned and read back with another number than above, so a 42 left in out or in the
    // variable would show.
    NOTassignChainValue(hash.get(), ctx, seven, false);
    NOTgetChainValue(hash.get(), ctx, 127, 255, nullptr, NOTnoParams, out, false);
    EXPECT_EQ(out.getLong(), 7);
    // Its number, its group and the value kind of a variable.
    ask(hash.get(), 25, 0, 0, out);
    EXPECT_EQ(out.getLong(), 5);
    ask(hash.get(), 8, 0, 0, out);
    EXPECT_EQ(out.getLong(), 2);
    ask(hash.get(), 24, 0, 0, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(itemOf(out)->id(), 72);
}

TEST_F(VariableItems, OnlyHashVariablesOfTheConstantsGroupCannotBeAssigned)
{
    fldvalbuf out;
    // Of these four kinds only the constant refuses; member 10 must say so without an assignment
    // being tried.
    struct row {
        int32_t kind;
        bool can;
    } rows[] = {{REFkindHash, true}, {REFkindConstant, false}, {REFkindClassVar, true}, {REFkindParameter, true}};
    for (const row& r : rows) {
        auto it = variable(r.kind, 2);
        ask(it.get(), 10, 0, 0, out);
        EXPECT_EQ(out.getBool() == fvbYes, r.can) << r.kind;
    }
}

TEST_F(VariableItems, TokensCarryTheNumberExceptForTaskVariables)
{
    auto hash = variable(REFkindHash, 12);
    uint8_t buffer[64];
    int32_t used = 0;
    ASSERT_TRUE(hash->writeTokens(ctx, sizeof buffer, buffer, used));
    // One head byte and one data byte, as 12 fits in a single byte.
    ASSERT_EQ(used, 2);
    EXPECT_EQ(buffer[0] & 7, 3) << "a number token";
    EXPECT_EQ(buffer[1], 12);
    // With an id: an id token.
    std::unique_ptr<notationitem> withId(NOTnewVariableItem(ctx, REFkindHash, 12, nullptr, 88));
    used = 0;
    ASSERT_TRUE(withId->writeTokens(ctx, sizeof buffer, buffer, used));
    EXPECT_EQ(buffer[0] & 7, 0);
    // A task variable is written by name.
    auto task = variable(REFkindTaskVar, 3);
    used = 0;
    task->writeTokens(ctx, sizeof buffer, buffer, used);
    // Names are written so that the number, which the other kinds store, does not end up in the
    // token of a task variable.
    EXPECT_NE(buffer[0] & 7, 3);
}

TEST_F(VariableItems, VariablesOfAnInstanceThatWentRefuseAndReadEmpty)
{
    int gone = 0;
    RECREF closed;
    // The context points at a local int, which no open instance answers to; that is what makes the
    // instance count as gone.
    closed.initInstance(&gone, lib, 0);
    for (int32_t kind : {REFkindInstanceVar, REFkindTaskVar, REFkindRow}) {
        auto it = variable(kind, 1, &closed);
        auto value = longValue(3);
        fldvalbuf out;
        call(it.get(), 9, 0, 0, {value.get()}, out);
        EXPECT_EQ(out.getBool(), fvbNo) << kind;
        ask(it.get(), 0, 0, 0, out);
        // Reading gives an empty character value and not an error, so out is replaced on each read
        // and keeps nothing from the assignment before.
        EXPECT_EQ(out.type(), fftChar) << kind;
        EXPECT_EQ(text(out), "") << kind;
    }
    // Its group is then a root item without group, and id 24 still gives it.
    auto row = variable(REFkindRow, 1, &closed);
    ASSERT_NE(row->parent(), nullptr);
    EXPECT_EQ(row->parent()->kind(), NOTkindRoot);
    fldvalbuf out;
    ask(row.get(), 24, 0, 0, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(itemOf(out)->kind(), NOTkindRoot);
}

TEST_F(VariableItems, AnEventParameterHoldingAnItemReferenceAnswersForTheItem)
{
    // Parameter 14 holds a reference to hash variable 5, as an event hands its item over.
    DMservices kept = DMserviceTable();
    DMservices now = kept;
    // The lambda takes its own copy of the context, so the items it makes do not depend on the
    // fixture's member.
    const RECREF at = ctx;
    now.eventParameter = [at](const RECREF&, int number, fldval& out) {
        if (number != 14)
            return false;
        // A new item is made on each call, because each reader gets a value of its own to hold.
        out.setItemRef(NOTnewVariableItem(at, REFkindHash, 5, nullptr, 0), true);
        return true;
    };
    DMsetServices(now);
    auto parameter = variable(REFkindParameter, 14);
    auto hash = variable(REFkindHash, 5);
    fldvalbuf named, own;
    ask(hash.get(), NOTidName, 0, 0, own);
    ask(parameter.get(), NOTidName, 0, 0, named);
    fldvalbuf ident;
    ask(parameter.get(), NOTidIdent, 0, 0, ident);
    // A parameter that holds no item reference still names itself.
    fldvalbuf plain;
    auto other = variable(REFkindParameter, 22);
    ask(other.get(), NOTidIdent, 0, 0, plain);
    // The table is put back before the first check, and no ASSERT comes earlier, since that would
    // leave the test at once and pass the changed table on to the next one.
    DMsetServices(kept);
    EXPECT_FALSE(text(own).empty());
    EXPECT_EQ(text(named), text(own));
    // 5 is the number of the hash variable that the reference names, not 14, the parameter's own
    // number. For parameter 22 the service answers false, so the parameter answers with its own
    // 22.
    EXPECT_EQ(ident.getLong(), 5);
    EXPECT_EQ(plain.getLong(), 22);
}

TEST_F(VariableItems, AListAnEventParameterHoldsIsReachedByItsLinesAndChangedInPlace)
{
    // Parameter 31 holds a list of names in the running event's message; reading it gives a copy,
    // as the event layer does.
    notedList held({"ann", "bob"});
    fldval* place = &held.value;
    DMservices kept = DMserviceTable();
    DMservices now = kept;
    // Reading through this alone would still find "bob", but an assignment would go into the copy
    // and be lost.
    now.eventParameter = [place](const RECREF&, int number, fldval& out) {
        if (number != 31)
            return false;
        out.assign(*place);
        out.makeOwnCopy();
        return true;
    };
    // Gives the address of the held value, so that a change reaches the list itself. Null stands
    // for a parameter that the event does not carry.
    now.eventParameterPlace = [place](const RECREF&, int number) { return number == 31 ? place : nullptr; };
    DMsetServices(now);
    auto parameter = variable(REFkindParameter, 31);
    fldvalbuf count, name, assigned;
    ask(parameter.get(), 620, 0, 0, count);  // $linecount
    // Its line 2, then that line's column "name": read, then assigned.
    auto line = longValue(2);
    // parameter, row and cell are each held by a pointer of their own and must stay alive
    // together, as cell is reached through row and row through parameter.
    std::unique_ptr<notationitem> row(NOTaskMember(parameter.get(), ctx, 41, *line));
    std::unique_ptr<notationitem> cell;
    // A plain if and not an ASSERT, so that a missing row still lets the test run on to put the
    // services back; cell is checked after that.
    if (row) {
        auto column = textValue("name");
        cell.reset(NOTaskMember(row.get(), ctx, 40, *column));
    }
    if (cell) {
        NOTgetChainValue(cell.get(), ctx, 127, 255, nullptr, NOTnoParams, name, false);
        auto cy = textValue("cy");
        NOTassignChainValue(cell.get(), ctx, *cy, false);
    }
    held.list->getColVal(2, 1, fftChar, 0, assigned);
    // A parameter the event does not carry holds no list.
    auto other = variable(REFkindParameter, 22);
    fldvalbuf none;
    ask(other.get(), 620, 0, 0, none);
    DMsetServices(kept);
    EXPECT_EQ(count.getLong(), 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(text(name), "bob");
    EXPECT_EQ(text(assigned), "cy") << "the list in the message changed, not a copy";
    EXPECT_NE(none.getLong(), 2);
}

TEST_F(VariableItems, ReferenceWalkWithoutRecordBufferAndBeyondTheChain)
{
    int32_t cls = makeClass(lib, "c", 2);
    RECREF classCtx;
    classCtx.initLibClass(lib, cls);
    auto classVar = variable(REFkindClassVar, 1, &classCtx);
    fldvalbuf out;
    ask(classVar.get(), 16, 0, 0, out);
    // Without a record buffer there is no reference to walk, which reads as -1 and not as an empty
    // value.
    EXPECT_EQ(out.getLong(), -1);
    auto three = longValue(3);
    call(classVar.get(), 17, 0, 0, {three.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    auto value = longValue(1);
    // The same member in its assigning form: it answers no and must not raise an error.
    call(classVar.get(), 17, 9, 0, {value.get()}, out);
    EXPECT_EQ(out.getBool(), fvbNo);
}

// ---- variable groups and definition items ------------------------------------------------------

class VariableGroups : public LibNotation {
protected:
    void SetUp() override
    {
        // The base comes first because lib and ctx, used from here on, are made there.
        LibNotation::SetUp();
        cls = makeClass(lib, "holder", 2);
        classCtx.initLibClass(lib, cls);
        int error = 0;
        stored = RECDEFinit(error);
        // Starts from the table in use and replaces two entries, so the other calculation services
        // stay as the fixture set them.
        CALCservices c = CALCserviceTable();
        // Each call gives a new definition made from stored, so a change made to it counts only
        // after storeDef has brought it back. Kinds other than class variables have no definitions
        // here.
        c.variables.columnDef = [this](const RECREF&, int32_t kind, int, int) -> recdef* {
            int e = 0;
            return kind == REFkindClassVar ? RECDEFinitFrom(*stored, e) : nullptr;
        };
        c.variables.storeDef = [this](const RECREF&, int32_t kind, int, int, recdef& def) {
            // Counted before the kind is looked at, so an attempt to store for any kind shows up.
            ++stores;
            return kind == REFkindClassVar ? RECDEFcopy(*stored, def) : 0;
        };
        CALCsetServices(c);
    }
    void TearDown() override
    {
        RECDEFdelete(stored);
        LibNotation::TearDown();
    }
    // A group call on the class's class variable definitions (group 157).
    int group(int m2, std::vector<fldval*> params, fldval& out, int m3 = 0)
    {
        std::unique_ptr<notationitem> caller(APPFMTnewClassItem(classCtx, lib, cls, 2, nullptr, 0));
        // A negative length means that the data is an array of value pointers and not token bytes.
        // With no parameters it is 0, which is a block without a list.
        notationparams p(caller.get(), &classCtx, params.data(), -int32_t(params.size()));
        return NOTvarGroupCall(caller.get(), classCtx, REFkindClassVar, 0, 0, true, 157, m2, m3, p, out);
    }
    std::string columnName(int n)
    {
        // Reads the kept definition directly, so a check with this shows what was stored and not
        // what the notation reports.
        str255 name;
        RECDEFgetColumnName(*stored, n, name);
        return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    }
    int32_t cls = 0;
    RECREF classCtx;
    // Made in SetUp and freed in TearDown. The tests also edit it directly to set up states such
    // as unnamed columns or a full definition.
    recdef* stored = nullptr;
    int stores = 0;
};

TEST_F(VariableGroups, HashNamesByTheNumberRule)
{
    // A name is "#" and a number from 1 to 60, alone or followed by "f" or by "D" and a count of
    // decimals. "#12D15" is variable 12, but "#12D16" goes beyond the decimals and "#12D" has
    // none, so both give 0, which stands for no variable.
    struct row {
        const char* name;
        int number;
    } rows[] = {
        {"#12", 12}, {"#12f", 12}, {"#12D2", 12}, {"#12D15", 12}, {"#1", 1},   {"#60", 60}, {"#12D16", 0},
        {"#61", 0},  {"#12X", 0},  {"#0", 0},     {"#", 0},       {"#123", 0}, {"12", 0},   {"#12D", 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(NOThashVariableByName(internal(r.name)), r.number) << r.name;
    // Through the root's group 72: "#12" is variable 12, "#12X" is looked up as a name.
    std::unique_ptr<notationitem> hashes(NOTnewPlainItem(72, NOTnewItem()));
    fldvalbuf out;
    auto twelve = textValue("#12"), odd = textValue("#12X");
    call(hashes.get(), 40, 0, 0, {twelve.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    // The cast relies on group 72 answering with variable items; the ASSERT above covers only
    // null.
    EXPECT_EQ(static_cast<variableitem*>(itemOf(out))->number(), 12);
    call(hashes.get(), 40, 0, 0, {odd.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    // By number: 1 to 400 only.
    auto n400 = longValue(400), n401 = longValue(401), n0 = longValue(0);
    call(hashes.get(), 41, 0, 0, {n400.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    // Reached by its number, the item is marked as found by value. Numbers go up to 400 here,
    // although a name stops at 60.
    EXPECT_TRUE(itemOf(out)->byValue());
    call(hashes.get(), 41, 0, 0, {n401.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    call(hashes.get(), 41, 0, 0, {n0.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
}

TEST_F(VariableGroups, AddingSkipsDuplicatesAndStopsBelowColumn400)
{
    auto a = textValue("alpha"), b = textValue("beta");
    fldvalbuf out;
    group(44, {a.get()}, out);
    // An add answers with the number of the column that it filled, counted from 1.
    EXPECT_EQ(out.getLong(), 1);
    group(44, {b.get()}, out);
    EXPECT_EQ(out.getLong(), 2);
    EXPECT_EQ(columnName(2), "beta");
    // The count of stores shows that nothing was written at all; comparing the names alone would
    // miss a store of the same content.
    int before = stores;
    group(44, {a.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    EXPECT_EQ(stores, before) << "a duplicate name changes nothing";
    EXPECT_EQ(RECDEFcolumnCount(stored), 2);
    // An emptied column is taken first by the next add.
    RECDEFsetColumnName(*stored, 1, internal(""));
    auto c = textValue("gamma");
    group(44, {c.get()}, out);
    // Column 1, whose name was cleared, is used again, so the variable added last can have the
    // lowest number.
    EXPECT_EQ(out.getLong(), 1);
    // Full up to 399: nothing more is added.
    for (int n = 3; n <= 399; ++n)
        RECDEFsetColumnName(*stored, n, internal("v" + std::to_string(n)));
    // Columns 1 and 2 hold gamma and beta and the loop names 3 to 399, so there is no unnamed
    // column left to reuse and the add would have to open column 400.
    auto d = textValue("delta");
    group(44, {d.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    EXPECT_EQ(RECDEFcolumnCount(stored), 399);
    // Asked whether the group adds.
    group(44, {}, out, 11);
    // The answer is about the group in general: it stays 1 although the definition is full at this
    // point.
    EXPECT_EQ(out.getLong(), 1);
}

TEST_F(VariableGroups, DefinitionItemsReadChangeAndDelete)
{
    auto a = textValue("alpha"), b = textValue("beta");
    fldvalbuf out;
    group(44, {a.get()}, out);
    group(44, {b.get()}, out);
    // Opens a third column without a name, which can be addressed by number but is passed over
    // when the group is walked.
    RECDEFsetColumnName(*stored, 3, internal(""));
    std::unique_ptr<notationitem> third(NOTnewVarDefItem(classCtx, REFkindClassVar, 3, 0, 0, nullptr, 0));
    ask(third.get(), 1, 0, 0, out);
    EXPECT_EQ(text(out), "#???");
    std::unique_ptr<notationitem> first(NOTnewVarDefItem(classCtx, REFkindClassVar, 1, 0, 0, nullptr, 0));
    auto clash = textValue("beta"), fresh = textValue("first"), empty = textValue(""), described = textValue("d");
    // "beta" is the name of column 2 and is refused for column 1, as is an empty name. A refusal
    // answers 0 and leaves the column for the next try.
    call(first.get(), 1, 9, 0, {clash.get()}, out);
    EXPECT_EQ(out.getLong(), 0);
    call(first.get(), 1, 9, 0, {empty.get()}, out);
    EXPECT_EQ(out.getLong(), 0);
    call(first.get(), 1, 9, 0, {fresh.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    EXPECT_EQ(columnName(1), "first");
    call(first.get(), 2, 9, 0, {described.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    ask(first.get(), 2, 0, 0, out);
    EXPECT_EQ(text(out), "d");
    call(first.get(), 604, 9, 0, {described.get()}, out);
    EXPECT_EQ(out.getLong(), 0) << "the attribute is read-only";
    // The question agrees with the attempt before it: an attribute that refuses an assignment also
    // says that it cannot be assigned.
    ask(first.get(), 604, 10, 0, out);
    EXPECT_EQ(out.getLong(), 0);
    // First and next walk the named columns; delete clears one.
    group(42, {}, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(static_cast<variabledefitem*>(itemOf(out))->number(), 1);
    auto member = std::make_unique<fldvalbuf>();
    // take moves the item out of out, which the next call writes to, so the member passed in is
    // not overwritten by the answer.
    member->take(out);
    group(47, {member.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(static_cast<variabledefitem*>(itemOf(out))->number(), 2);
    auto second = std::make_unique<fldvalbuf>();
    second->take(out);
    group(49, {second.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    // Deleting clears the name and leaves the column in place, so the columns after it keep their
    // numbers.
    EXPECT_EQ(columnName(2), "");
    // After column 1 there is nothing left to find: 2 has just been cleared and 3 never had a
    // name, so the walk ends with no item.
    group(47, {member.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    // Definitions of two classes are different items even for the same column.
    int32_t other = makeClass(lib, "other", 2);
    RECREF otherCtx;
    otherCtx.initLibClass(lib, other);
    std::unique_ptr<notationitem> a1(NOTnewVarDefItem(classCtx, REFkindLocal, 1, 5, 2, nullptr, 0));
    std::unique_ptr<notationitem> a2(NOTnewVarDefItem(otherCtx, REFkindLocal, 1, 5, 2, nullptr, 0));
    std::unique_ptr<notationitem> a3(NOTnewVarDefItem(classCtx, REFkindLocal, 1, 5, 2, nullptr, 0));
    // Kind, number and the two values after it are equal in all three, so the class in the context
    // makes the difference; a3 shows that two separate objects can still be the same item.
    EXPECT_FALSE(a1->isSameItem(ctx, a2.get()));
    EXPECT_TRUE(a1->isSameItem(ctx, a3.get()));
}

// A path may name a definition item's own properties after it, and only those and the common ones.
TEST_F(VariableGroups, DefinitionItemsLetAPathNameTheirOwnProperties)
{
    std::unique_ptr<notationitem> item(NOTnewVarDefItem(classCtx, REFkindClassVar, 1, 0, 0, nullptr, 0));
    // A child owns its parent: each is made under a clone of the item.
    auto follows = [&](int id) {
        notationitem* parent = item->clone();
        std::unique_ptr<notationitem> child(parent->createChild(ctx, int16_t(id), true));
        // Without a child nothing has taken the clone over, so it is freed here. With one, the
        // child frees it at the end of the lambda.
        if (!child)
            delete parent;
        return child != nullptr;
    };
    for (int id : {246, 441, 444, 595, 600, 601, 602, 603, 604, 605, 606, 607, 1091, 1, 24})
        EXPECT_TRUE(follows(id)) << id;
    EXPECT_FALSE(follows(820)) << "an open method is no property of a definition";
}

TEST_F(VariableGroups, TypeTextComesFromTheSqlLayer)
{
    auto a = textValue("alpha");
    fldvalbuf out;
    group(44, {a.get()}, out);
    std::unique_ptr<notationitem> first(NOTnewVarDefItem(classCtx, REFkindClassVar, 1, 0, 0, nullptr, 0));
    auto integer = textValue("INTEGER"), nonsense = textValue("NONSENSE");

    // Without the layer: an empty text, and no type is set from one.
    const NOTservices provided = NOTserviceTable();
    // Copied from the table in use and then emptied in two places, so the class and library
    // services that the fixture needs stay. servicesScope would not do here, as it leaves the
    // table empty at its end.
    NOTservices none = provided;
    none.typeText = {};
    none.typeFromText = {};
    NOTsetServices(none);
    ask(first.get(), 607, 0, 0, out);
    EXPECT_EQ(text(out), "");
    call(first.get(), 607, 9, 0, {integer.get()}, out);
    EXPECT_EQ(out.getLong(), 0);

    NOTservices s = NOTserviceTable();
    s.typeText = [](const fftdesc& type, strxxx& out) {
        std::string t = type.type == fftInteger ? "INTEGER" : "OTHER";
        out.set(t.c_str(), STRtagInternal);
    };
    s.typeFromText = [](const strxxx& text, fftdesc& type) {
        if (text.compare("INTEGER", STRtagInternal) != 0)
            return false;
        type.type = fftInteger;
        type.subtype = 32;
        return true;
    };
    NOTsetServices(s);
    ask(first.get(), 607, 0, 0, out);
    // The new column does not have the integer type, so the text is "OTHER"; this is the state
    // that the assignment below changes.
    EXPECT_EQ(text(out), "OTHER");
    ask(first.get(), 607, 10, 0, out);
    EXPECT_EQ(out.getLong(), 1);
    int before = stores;
    call(first.get(), 607, 9, 0, {nonsense.get()}, out);
    EXPECT_EQ(out.getLong(), 0);
    EXPECT_EQ(stores, before) << "a text that names no type changes nothing";
    call(first.get(), 607, 9, 0, {integer.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    EXPECT_GT(stores, before);
    fftdesc type;
    // Taken from the kept definition, so this proves that the type and subtype set by the service
    // were stored and not just held by the item.
    RECDEFgetColumnType(stored, 1, type);
    EXPECT_EQ(type.type, fftInteger);
    EXPECT_EQ(type.subtype, 32);
    ask(first.get(), 607, 0, 0, out);
    EXPECT_EQ(text(out), "INTEGER");
    NOTsetServices(provided);
}

TEST_F(VariableGroups, HiddenClassRefusesDefinitionChanges)
{
    auto a = textValue("alpha");
    fldvalbuf out;
    group(44, {a.get()}, out);
    ASSERT_EQ(out.getLong(), 1);
    // The flag is added to those already set, so nothing else about the class changes. The refusal
    // comes from the class in the library, although the definitions themselves come from the
    // fixture's services.
    ASSERT_EQ(lib->setClassFlags(cls, lib->getClassFlags(cls) | LIBflagHidden), 0);
    auto b = textValue("beta");
    group(44, {b.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    EXPECT_EQ(RECDEFcolumnCount(stored), 1);
    std::unique_ptr<notationitem> first(NOTnewVarDefItem(classCtx, REFkindClassVar, 1, 0, 0, nullptr, 0));
    call(first.get(), 1, 9, 0, {b.get()}, out);
    EXPECT_EQ(out.getLong(), 0);
    EXPECT_EQ(columnName(1), "alpha");
    // The value gets a clone, so first remains the test's own to free.
    auto member = itemValue(first->clone());
    group(49, {member.get()}, out);
    EXPECT_EQ(out.getLong(), 0);
}

}  // namespace
