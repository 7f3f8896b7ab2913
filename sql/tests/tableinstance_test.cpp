// SQL classes and table instances: the schema, query and table class formats over their class
// records; the schema list; lists defined from the classes with their column flags; the exact
// statement texts and their preparing by a real engine; and the statements run through the
// SQLite module, values always bound.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "core/locale.h"
#include "core/texts.h"
#include "libbuild/libsource.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/services.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/instanceitem.h"
#include "notation/listitems.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/stepitems.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "rows/smartlist.h"
#include "sql/requests.h"
#include "sql/schemalist.h"
#include "sql/sqlclasses.h"
#include "sql/statement.h"
#include "sql/tableinstance.h"
#include "sql/tests/damfixture.h"
#include "sql/tests/libraryfixture.h"
#include "sql/tests/statementpieces.h"
#include "values/fldval.h"

namespace {

namespace fs = std::filesystem;

str255 text(const char* s) { return str255(s, STRtagInternal); }

fldvalbuf* textValue(const char* s)
{
    auto* v = new fldvalbuf;
    v->setCharData(STRtagInternal, s, int32_t(std::strlen(s)), 0);
    return v;
}

// ---- the formats, over class records made in memory -----------------------------------------------

TEST(SqlClassFormats, FirstOpenSetsTheHeaderUpAndIdsAreNeverGivenTwice)
{
    int e = 0;
    sctabfmt schema(nullptr, 0, e);
    ASSERT_EQ(e, 0);
    EXPECT_EQ(schema.headerLong(SCTABhdrVersion), 1);
    EXPECT_EQ(schema.headerLong(SCTABhdrNextId), SCTABfirstLineId);
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        schema.setCurrentLine(0);
        ASSERT_EQ(schema.addColumn(text(name), fftInteger, 0, nullptr, false, false, 0), 0);
    }
    ASSERT_TRUE(schema.SCTABselectLine(5));
    EXPECT_EQ(schema.SCTABlineIdent(), 32005);
    schema.SCTABdeleteLine();
    schema.setCurrentLine(0);
    ASSERT_EQ(schema.addColumn(text("F"), fftInteger, 0, nullptr, false, false, 0), 0);
    EXPECT_EQ(schema.SCTABlineIdent(), 32006) << "a deleted id is never given again";
    EXPECT_FALSE(schema.SCTABselectLine(32005));

    // One integer names a line by number or by id: the id follows the line when it moves.
    ASSERT_TRUE(schema.SCTABselectLine(32003));
    ASSERT_TRUE(schema.SCTABmoveLine(1));
    ASSERT_TRUE(schema.SCTABselectLine(32003));
    EXPECT_EQ(schema.currentLine(), 1);
    str255 name;
    schema.SCTABlineName(name);
    EXPECT_EQ(textOf(name), "C");

    // A name another line has is refused and leaves the lines as they were; its own is accepted.
    const int32_t count = schema.SCTABlineCount();
    schema.setCurrentLine(0);
    EXPECT_EQ(schema.addColumn(text("B"), fftInteger, 0, nullptr, false, false, 0), SCTABerrDuplicateName);
    EXPECT_EQ(schema.SCTABlineCount(), count);
    schema.SCTABselectLine(2);
    schema.SCTABlineName(name);
    EXPECT_EQ(schema.setName(name), 0);
    EXPECT_EQ(schema.setName(text("C")), SCTABerrDuplicateName);
    EXPECT_EQ(schema.setName(text("  ")), SCTABerrEmptyName);
}

TEST(SqlClassFormats, TypesSubtypesLengthsAndKeysAreNormalisedOnStore)
{
    int e = 0;
    sctabfmt schema(nullptr, 0, e);
    ASSERT_EQ(e, 0);
    schema.setCurrentLine(0);
    ASSERT_EQ(schema.addColumn(text("C"), fftChar, 0, nullptr, true, false, 0), 0);
    struct {
        int type, subtype, stored;
    } subtypes[] = {{fftChar, 7, 0}, {fftChar, 1, 1}, {fftNumber, 24, 24}, {fftObject, 3, 0}, {fftBool, 2, 0}};
    for (const auto& c : subtypes) {
        schema.setType(c.type, c.subtype);
        EXPECT_EQ(schema.subtype(), c.stored) << c.type << "/" << c.subtype;
    }
    schema.setType(fftChar, 0);
    EXPECT_EQ(schema.getLength(), SCTABmaxLength) << "an unset length reads as the largest";
    for (int32_t n : {0, 200000000}) {
        schema.setLength(n);
        EXPECT_EQ(schema.getLength(), SCTABmaxLength) << n;
    }
    schema.setLength(40);
    EXPECT_EQ(schema.getLength(), 40);
    schema.setType(fftNumber, 0);
    schema.setLength(12);
    EXPECT_EQ(schema.getLength(), 0) << "only a character column has a length";

    // The key survives only scalar types.
    schema.setType(fftInteger, 0);
    schema.setPrimaryKey(true);
    EXPECT_TRUE(schema.primaryKey());
    schema.setType(fftList, 1);
    EXPECT_FALSE(schema.primaryKey());
    schema.setPrimaryKey(true);
    EXPECT_FALSE(schema.primaryKey()) << "a row column cannot be a key";
}

TEST(SqlClassFormats, PropertiesOfTheSchemaAndItsLines)
{
    int e = 0;
    sctabfmt schema(nullptr, 0, e);
    ASSERT_EQ(e, 0);
    for (const char* n : {"A", "B", "C"}) {
        schema.setCurrentLine(0);
        schema.addColumn(text(n), fftInteger, 0, nullptr, false, false, 0);
    }
    fldvalbuf result;
    ASSERT_TRUE(schema.classProperty(nullptr, SCTABpropTableInstance, 0, 0, nullptr, result));
    EXPECT_EQ(result.getBool(), fvbYes) << "a new schema binds its lists to table instances";
    fldvalbuf no;
    no.setBool(fvbNo, 0);
    fldval* values[] = {&no};
    RECREF ctx;
    notationparams p(nullptr, &ctx, values, -1);
    ASSERT_TRUE(schema.classProperty(nullptr, SCTABpropTableInstance, 9, 0, &p, result));
    EXPECT_EQ(schema.headerLong(SCTABhdrNoTableInstance), 1) << "stored inverted";

    // A read of a line beyond the list reads empty values and leaves the list as it was.
    ASSERT_TRUE(schema.lineProperty(nullptr, 7, SCTABpropName, 0, 0, nullptr, result));
    EXPECT_EQ(valueText(result), "");
    EXPECT_EQ(schema.SCTABlineCount(), 3);
    ASSERT_TRUE(schema.lineProperty(nullptr, 2, SCTABpropName, 0, 0, nullptr, result));
    EXPECT_EQ(valueText(result), "B");

    // Moving a line to 0 or past the end is declined and nothing moves.
    for (int to : {0, 4}) {
        fldvalbuf where;
        where.setLong(to);
        fldval* w[] = {&where};
        notationparams move(nullptr, &ctx, w, -1);
        EXPECT_FALSE(schema.lineProperty(nullptr, 1, SCTABpropOrder, 9, 0, &move, result)) << to;
    }
    schema.SCTABselectLine(1);
    str255 first;
    schema.SCTABlineName(first);
    EXPECT_EQ(textOf(first), "A");

    // Growing is asked for only by the line-count operation.
    EXPECT_TRUE(schema.SCTABsetLineCount(5));
    EXPECT_EQ(schema.SCTABlineCount(), 5);
    EXPECT_FALSE(schema.SCTABsetLineCount(32001));
    EXPECT_EQ(schema.currentLine(), 0);
}

// The type, subtype and length of a column, as the notation reads and assigns them: a change of
// type resets what the old type's subtype and length meant, a length is only a character
// column's, and a value that names no type changes nothing.
TEST(SqlClassFormats, TheTypePropertiesOfAColumnFollowItsType)
{
    int e = 0;
    sctabfmt schema(nullptr, 0, e);
    ASSERT_EQ(e, 0);
    for (const char* n : {"A", "B"}) {
        schema.setCurrentLine(0);
        schema.addColumn(text(n), fftInteger, 0, nullptr, n[0] == 'A', false, 0);
    }
    RECREF ctx;
    auto assign = [&](int id, fldval& v) {
        fldval* values[] = {&v};
        notationparams p(nullptr, &ctx, values, -1);
        fldvalbuf result;
        EXPECT_TRUE(schema.lineProperty(nullptr, 1, id, 9, 0, &p, result));
        return result.getLong();
    };
    auto read = [&](int id, int operation = 0) {
        fldvalbuf result;
        EXPECT_TRUE(schema.lineProperty(nullptr, 1, id, operation, 0, nullptr, result));
        return valueText(result);
    };
    EXPECT_EQ(read(SCTABpropType), "kInteger");
    // Types and subtypes read as their catalogue constants and are given by constant name or by
    // the constant's value.
    struct {
        const char* value;
        int id;
        long answer;
        const char *type, *subtype, *length, *lengthAssignable;
    } steps[] = {
        {"21", SCTABpropType, 1, "kCharacter", "kSimplechar", "100000000", "YES"},
        {"40", SCTABpropLength, 1, "kCharacter", "kSimplechar", "40", "YES"},
        {"kNatchar", SCTABpropSubtype, 1, "kCharacter", "kNatchar", "40", "YES"},
        {"25", SCTABpropType, 1, "kNumber", "kFloatdp", "0", "NO"},
        {"k2dp", SCTABpropSubtype, 1, "kNumber", "k2dp", "0", "NO"},
        {"nonsense", SCTABpropType, 0, "kNumber", "k2dp", "0", "NO"},
        // A date's subtype 4 reads as the value that stands for every such subtype.
        {"kDate", SCTABpropType, 1, "kDate", "kDatetime", "0", "YES"},
    };
    for (const auto& step : steps) {
        fldvalbuf v;
        v.setCharData(STRtagInternal, step.value, int32_t(std::strlen(step.value)), 0);
        if (step.value[0] >= '0' && step.value[0] <= '9')
            v.setLong(std::atoi(step.value));
        EXPECT_EQ(assign(step.id, v), step.answer) << step.value;
        EXPECT_EQ(read(SCTABpropType), step.type) << step.value;
        EXPECT_EQ(read(SCTABpropSubtype), step.subtype) << step.value;
        EXPECT_EQ(read(SCTABpropLength), step.length) << step.value;
        EXPECT_EQ(read(SCTABpropLength, 10), step.lengthAssignable) << step.value;
    }
    // A list column is no key; a line that is not there takes nothing.
    fldvalbuf list;
    list.setLong(fftList);
    EXPECT_EQ(assign(SCTABpropType, list), 1);
    schema.SCTABselectLine(1);
    EXPECT_FALSE(schema.primaryKey());
    fldvalbuf none;
    fldval* values[] = {&list};
    notationparams p(nullptr, &ctx, values, -1);
    ASSERT_TRUE(schema.lineProperty(nullptr, 7, SCTABpropType, 9, 0, &p, none));
    EXPECT_EQ(none.getLong(), 0);
    EXPECT_EQ(schema.SCTABlineCount(), 2);
}

TEST(SqlClassFormats, AQueryTakesEachSchemaAndColumnPairOnce)
{
    int e = 0;
    queryfmt query(nullptr, 0, e);
    ASSERT_EQ(e, 0);
    EXPECT_EQ(query.addLine(text("T"), text("A"), text("")), 0);
    EXPECT_EQ(query.addLine(text("T"), text("A"), text("x")), QUERYerrDuplicatePair);
    EXPECT_EQ(query.addLine(text("T"), text("B"), text("")), 0);
    EXPECT_EQ(query.addLine(text("T"), text(""), text("t_")), 0) << "every column of T";
    EXPECT_EQ(query.addLine(text(""), text("A"), text("")), QUERYerrEmptySchema);
    EXPECT_EQ(query.SCTABlineCount(), 3);
    str255 name;
    query.SCTABselectLine(2);
    query.SCTABlineName(name);
    EXPECT_EQ(textOf(name), "32002") << "a query line is named by its id";
    // Changing a line to a pair another line has is refused.
    EXPECT_EQ(query.setColumnName(text("A"), true), QUERYerrDuplicatePair);
    EXPECT_EQ(query.setColumnName(text("C"), true), 0);
}

// ---- a library built from sources -------------------------------------------------------------------

const char* const customerSource = R"(class Customer
kind schema
servertable CUSTOMER
column ID integer key
column NAME character 40
)";
const char* const ordersSource = R"(class Orders
kind schema
servertable ORDERS
column NUM integer
column CUST integer
column NOTE character 100 nulls
)";
const char* const namesSource = R"(class Names
kind query
line Customer NAME Who
line Orders * o_
line Customer upper(NAME) Big
line Customer ID
extra ORDER BY Customer.NAME
)";
const char* const customersSource = R"(class Customers
kind table
sqlclass Customer
)";

class TableInstances : public DamTest {
protected:
    std::unique_ptr<dataManagerScope> data;
    std::unique_ptr<tqappfile> lib;
    fs::path library;
    RECREF ctx;

    void SetUp() override
    {
        DamTest::SetUp();
        LOCloadChars();
        data = std::make_unique<dataManagerScope>();
        lib = SQLTESTopenLibrary(dir,
                                 {{"Customer.cls", customerSource},
                                  {"Orders.cls", ordersSource},
                                  {"Names.cls", namesSource},
                                  {"Customers.cls", customersSource}},
                                 ctx);
        ASSERT_NE(lib, nullptr);
        library = dir / "shop.lbs";
    }
    void TearDown() override
    {
        SQLTESTcloseLibrary(lib);
        data.reset();
        DamTest::TearDown();
    }
    CLASSREF classNamed(const char* name)
    {
        CLASSREF ref{lib.get(), 0};
        int kind = 0;
        EXPECT_TRUE(lib->findClassByName(text(name), ref.number, kind, true, true)) << name;
        return ref;
    }
    // A list (or row) defined from a class through the notation's service, and its instance.
    tabinst* define(qlist& list, const char* cls)
    {
        fldvalbuf name;
        name.setCharData(STRtagInternal, cls, int32_t(std::strlen(cls)), 0);
        notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
        EXPECT_TRUE(TABINSTdefineList(list, ctx, name, none, 2));
        return TABINSTof(list.getOwner());
    }
    // A method or property of the instance with values as parameters: its result as text or number.
    void call(tabinst& t, int id, fldval& result, std::vector<fldval*> values = {}, int operation = 0)
    {
        notationparams p(nullptr, &ctx, values.empty() ? nullptr : values.data(),
                         values.empty() ? NOTnoParams : -int32_t(values.size()));
        EXPECT_TRUE(t.attribute(id, operation, p, result)) << id;
    }
    std::string callText(tabinst& t, int id, std::vector<fldval*> values = {}, int operation = 0)
    {
        fldvalbuf result;
        call(t, id, result, values, operation);
        return valueText(result);
    }
    int32_t callLong(tabinst& t, int id, std::vector<fldval*> values = {}, int operation = 0)
    {
        fldvalbuf result;
        call(t, id, result, values, operation);
        return result.type() == fftBool ? result.getBool() == fvbYes : result.getLong();
    }
    std::string cell(qlist& list, int32_t row, int column)
    {
        fldvalbuf v;
        list.getColVal(row, column, fftChar, 0, v);
        return valueText(v);
    }
};

TEST_F(TableInstances, TheLibraryBuilderStoresSchemaQueryAndTableClasses)
{
    int e = 0;
    sctabfmt customer(lib.get(), classNamed("Customer").number, e);
    ASSERT_EQ(e, 0);
    str255 t;
    customer.serverTableName(t);
    EXPECT_EQ(textOf(t), "CUSTOMER");
    ASSERT_EQ(customer.SCTABlineCount(), 2);
    ASSERT_TRUE(customer.SCTABselectLine(1));
    EXPECT_EQ(customer.SCTABlineIdent(), 32001);
    EXPECT_TRUE(customer.primaryKey());
    EXPECT_EQ(customer.type(), fftInteger);
    ASSERT_TRUE(customer.SCTABselectLine(32002));
    EXPECT_EQ(customer.getLength(), 40);
    EXPECT_EQ(customer.headerLong(SCTABhdrNextId), 32003);

    tablefmt table(lib.get(), classNamed("Customers").number, e);
    ASSERT_EQ(e, 0);
    table.sqlClassName(t);
    EXPECT_EQ(textOf(t), "Customer");
    // The choices of a table class's SQL class: every schema and query class, sorted.
    fldvalbuf choices;
    ASSERT_TRUE(table.classProperty(nullptr, TABLEpropSqlClass, 29, 0, nullptr, choices));
    qlist* names = choices.getList(false, true, false);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->rowCount(), 3);
    EXPECT_EQ(cell(*names, 1, 1) + "," + cell(*names, 2, 1) + "," + cell(*names, 3, 1), "Customer,Names,Orders");

    // A class format asked for through the factory is the kind's own.
    std::unique_ptr<APPFMT> f(APPFMTnewFormatForClass(lib.get(), classNamed("Names").number, e));
    EXPECT_NE(dynamic_cast<queryfmt*>(f.get()), nullptr);
}

TEST_F(TableInstances, TheSchemaListKeepsEachSchemaOnceWithItsServerName)
{
    sctablist fromLines;
    for (const char* s : {"Customer", "Orders", "Customer", "Names", "Nothing"})
        fromLines.add(lib.get(), text(s));
    ASSERT_EQ(fromLines.count(), 2) << "a query class and an unknown name add nothing";
    fldvalbuf joined;
    fromLines.joinServerNames(joined);
    EXPECT_EQ(valueText(joined), "CUSTOMER,ORDERS");
    std::unique_ptr<fldvalbuf> three(textValue("X,Y,Z"));
    fromLines.splitServerNames(*three);
    fromLines.joinServerNames(joined);
    EXPECT_EQ(valueText(joined), "X,Y") << "a piece beyond the last row is dropped";
    std::unique_ptr<fldvalbuf> one(textValue("X"));
    fromLines.splitServerNames(*one);
    fromLines.joinServerNames(joined);
    EXPECT_EQ(valueText(joined), "X,");
    str255 server;
    EXPECT_TRUE(fromLines.serverName(0, server));
    EXPECT_EQ(textOf(server), "X");
    EXPECT_FALSE(fromLines.serverName(3, server));
    EXPECT_TRUE(server.isEmpty());
    tqappfile* where = nullptr;
    int32_t number = 0;
    EXPECT_EQ(fromLines.find(text("Orders"), where, number), 2);
    EXPECT_EQ(where, lib.get());
    EXPECT_EQ(number, classNamed("Orders").number);
}

// The texts a table instance over ID (primary key) and NAME of server table CUSTOMER builds, and
// the same texts, their bind variables as placeholders, prepared by SQLite over such a table.
TEST_F(TableInstances, StatementTextsAreExactAndPrepareInARealEngine)
{
    qlist row;
    row.setIsRow(true);
    tabinst* t = define(row, "Customer");
    ASSERT_NE(t, nullptr);
    const std::string pre = tabinst::defaultPrefix(), cur = tabinst::currentRowPrefix(), old = tabinst::oldRowPrefix();
    EXPECT_EQ(pre, "$cinst");
    bool qualified = false;
    const std::string select = t->buildSelect(false, "");
    const std::string insert = t->buildInsert(pre);
    EXPECT_EQ(select, "SELECT CUSTOMER.ID,CUSTOMER.NAME FROM CUSTOMER  ");
    EXPECT_EQ(insert, "INSERT INTO CUSTOMER (ID,NAME) VALUES (@[" + pre + ".ID],@[" + pre + ".NAME])");
    EXPECT_TRUE(t->primaryKeysOnly) << "a schema with a key uses only the key in WHERE clauses";
    const std::string update = t->buildUpdate(cur, false, qualified);
    EXPECT_EQ(update, "UPDATE CUSTOMER  SET ID=@[" + cur + ".ID],NAME=@[" + cur + ".NAME] WHERE CUSTOMER.ID=@[" + old +
                          ".ID]  ");
    t->primaryKeysOnly = false;
    const std::string remove = t->buildDelete(pre, false, qualified);
    EXPECT_EQ(remove,
              "DELETE FROM CUSTOMER WHERE CUSTOMER.ID=@[" + pre + ".ID] AND CUSTOMER.NAME=@[" + pre + ".NAME]  ");
    EXPECT_TRUE(qualified);
    EXPECT_EQ(t->buildSelect(true, "WHERE ID > 1"), "SELECT DISTINCT CUSTOMER.ID,CUSTOMER.NAME FROM CUSTOMER   WHERE ID > 1");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE CUSTOMER (ID INTEGER PRIMARY KEY, NAME VARCHAR(40))", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    for (const std::string& statement : {select, insert, update, remove}) {
        const std::string sql = std::regex_replace(statement, std::regex(R"(@\[[^\]]*\])"), "?");
        sqlite3_stmt* prepared = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db);
        sqlite3_finalize(prepared);
    }
    sqlite3_close(db);
}

TEST_F(TableInstances, AQueryDefinesAliasedExpressionAndWholeSchemaColumns)
{
    qlist list;
    tabinst* t = define(list, "Names");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(list.colCnt(), 6);
    std::string names;
    for (int c = 1; c <= list.colCnt(); ++c) {
        str255 n;
        list.getColumnName(c, 0, n);
        names += (c > 1 ? "," : "") + textOf(n);
    }
    EXPECT_EQ(names, "Who,o_NUM,o_CUST,o_NOTE,Big,ID");
    recdef* def = list.definition();
    EXPECT_EQ(RECDEFgetSqlFlags(*def, 2) & TABcolTableMask, 2) << "o_NUM comes from the second schema";
    EXPECT_EQ(RECDEFgetSqlFlags(*def, 5), 1 | TABcolCalculated | TABcolNoInsert | TABcolNoUpdate | TABcolNoWhere);
    fftdesc type;
    RECDEFgetColumnType(def, 5, type);
    EXPECT_EQ(type.length, RECDEFmaxLength);
    // The statements use the schema's own column names and the server table names.
    EXPECT_EQ(t->selectNames(), "CUSTOMER.NAME,ORDERS.NUM,ORDERS.CUST,ORDERS.NOTE,upper(NAME),CUSTOMER.ID");
    EXPECT_EQ(t->buildSelect(false, ""), "SELECT " + t->selectNames() + " FROM CUSTOMER,ORDERS ORDER BY CUSTOMER.NAME ")
        << "the class name before a column becomes the server table name";
    // A list over several tables builds no INSERT, UPDATE or DELETE.
    EXPECT_EQ(callText(*t, TABmethInsertNames), "");
}

TEST_F(TableInstances, PropertiesOfTheInstanceAndItsColumns)
{
    qlist list;
    tabinst* t = define(list, "Customers");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(callText(*t, TABpropSqlClass), "Customer");
    EXPECT_EQ(callLong(*t, TABpropSqlClass, {}, 10), 0) << "the SQL class cannot be assigned";
    std::unique_ptr<fldvalbuf> session(textValue("a_session_name_too_long"));
    callLong(*t, TABpropSessionName, {session.get()}, 9);
    EXPECT_EQ(callText(*t, TABpropSessionName), "A_SESSION_NAME_");
    EXPECT_EQ(callText(*t, TABpropServerTables), "CUSTOMER");
    fldvalbuf r;

    // Column flags: outside the columns they read true and cannot be set.
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    fldvalbuf on;
    on.setLong(1);
    fldval* values[] = {&on};
    notationparams set(nullptr, &ctx, values, -1);
    for (int column : {0, 3}) {
        ASSERT_TRUE(t->columnFlagAttribute(column, TABcolPropNoInsert, 0, none, r));
        EXPECT_EQ(r.getBool(), fvbYes) << column;
        ASSERT_TRUE(t->columnFlagAttribute(column, TABcolPropNoInsert, 9, set, r));
        EXPECT_EQ(r.getBool(), fvbNo) << column;
    }
    ASSERT_TRUE(t->columnFlagAttribute(2, TABcolPropNoInsert, 0, none, r));
    EXPECT_EQ(r.getBool(), fvbNo);
    ASSERT_TRUE(t->columnFlagAttribute(2, TABcolPropNoInsert, 9, set, r));
    EXPECT_EQ(t->insertNames("p"), "(ID) VALUES (@[p.ID])");

    // The saved row (eight columns) makes the same instance again.
    std::unique_ptr<fldvalbuf> extra(textValue("ORDER BY NAME"));
    callLong(*t, TABpropExtraText, {extra.get()}, 9);
    fldvalbuf saved;
    t->saveToRow(saved);
    qlist* row = saved.getList(false, true, false);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->colCnt(), TABsavedColumns);
    qlist other;
    const CLASSREF customers = classNamed("Customers");
    auto* restored = new tabinst(&other, &customers, nullptr, {}, &saved, false);
    str255 full;
    CLASSREF::fullName(classNamed("Customer"), full);
    EXPECT_EQ(callText(*restored, TABpropSqlClass), textOf(full)) << "found again by its full name";
    EXPECT_EQ(restored->sqlClass.number, classNamed("Customer").number);
    EXPECT_EQ(callText(*restored, TABpropSessionName), "A_SESSION_NAME_");
    EXPECT_EQ(callText(*restored, TABpropExtraText), "ORDER BY NAME");
    EXPECT_EQ(callText(*restored, TABpropServerTables), "CUSTOMER");
    EXPECT_TRUE(restored->primaryKeysOnly);

    // A copied list takes a copy of the instance.
    qlist copy;
    ASSERT_EQ(copy.copyFrom(list), 0);
    tabinst* copied = TABINSTof(copy.getOwner());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, t);
    EXPECT_EQ(callText(*copied, TABpropExtraText), "ORDER BY NAME");
}

// What each property answers to the questions of assigning, and to what it does not take.
TEST_F(TableInstances, EachPropertyAnswersWhetherItCanBeAssigned)
{
    qlist list;
    tabinst* t = define(list, "Customers");
    ASSERT_NE(t, nullptr);
    constexpr int canAssign = 10, available = 11, otherQuestion = 4;
    const struct {
        int id;
        bool assignable;
    } cases[] = {{TABpropExtraText, true},    {TABpropExtraTextToo, true},  {TABpropTableNames, true},
                 {TABpropServerTables, true}, {TABpropSqlClass, false},     {TABpropRowsProcessed, true},
                 {TABpropRowsFetched, true},  {TABpropAllFetched, true},    {TABpropPrimaryKeysOnly, true},
                 {TABpropSessionName, true},  {TABpropSessionObject, true}, {TABpropStatementObject, true}};
    notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
    for (const auto& c : cases) {
        for (int question : {canAssign, available})
            EXPECT_EQ(callLong(*t, c.id, {}, question), c.assignable ? 1 : 0) << c.id << " asked " << question;
        fldvalbuf r;
        EXPECT_FALSE(t->attribute(c.id, otherQuestion, none, r)) << c.id;
    }

    // The counters and flags keep what is assigned; a method is only called, never assigned.
    fldvalbuf seven, yes;
    seven.setLong(7);
    yes.setLong(1);
    for (int id : {TABpropRowsProcessed, TABpropRowsFetched}) {
        EXPECT_EQ(callLong(*t, id, {&seven}, 9), 1);
        EXPECT_EQ(callLong(*t, id), 7) << id;
    }
    for (int id : {TABpropAllFetched, TABpropPrimaryKeysOnly}) {
        EXPECT_EQ(callLong(*t, id, {&yes}, 9), 1);
        EXPECT_EQ(callLong(*t, id), 1) << id;
    }
    std::unique_ptr<fldvalbuf> names(textValue("CUSTOMER")), extra(textValue("ORDER BY ID"));
    EXPECT_EQ(callLong(*t, TABpropTableNames, {names.get()}, 9), 1);
    EXPECT_EQ(callLong(*t, TABpropExtraTextToo, {extra.get()}, 9), 1);
    EXPECT_EQ(callText(*t, TABpropTableNames), "CUSTOMER");
    EXPECT_EQ(callText(*t, TABpropExtraText), "ORDER BY ID") << "the two extra texts are one";
    fldvalbuf r;
    EXPECT_FALSE(t->attribute(TABmethSelectNames, 9, none, r));
    EXPECT_FALSE(t->attribute(TABmethSelectNames, canAssign, none, r));
    EXPECT_FALSE(t->attribute(1, 0, none, r)) << "a number that names nothing here";
    EXPECT_EQ(callText(*t, TABmethSqlError), "");
}

// An insert, update or delete of a list that is no row sends the server nothing.
TEST_F(TableInstances, AListIsNoRowToInsertUpdateOrDelete)
{
    ASSERT_NE(loggedOn("SCRIPTED", "testdam"), nullptr);
    qlist list;
    tabinst* t = define(list, "Customer");
    ASSERT_NE(t, nullptr);
    int32_t r = 0;
    ASSERT_EQ(list.addRow(&r), 0);
    forget();
    EXPECT_EQ(callLong(*t, TABmethInsert), 0);
    EXPECT_EQ(callLong(*t, TABmethUpdate), 0);
    EXPECT_EQ(callLong(*t, TABmethDelete), 0);
    EXPECT_EQ(codes(), "") << "no message reached the module";
}

// A method of the table class, run for its list through the list's notation, reaches the list as
// its instance: the list's properties, the table properties and the cells of its rows.
// New lines through the notation's line group: a schema column from its name, type, subtype,
// description, key, length and nulls flag; a query line from its schema, column and alias. A
// name or pair that is there already, or a type that names none, adds nothing.
TEST_F(TableInstances, NewSchemaColumnsAndQueryLinesComeFromTheirParameters)
{
    auto add = [&](const char* cls, int kind, std::vector<fldval*> values, int32_t before = 0) {
        notationparams p(nullptr, &ctx, values.data(), -int32_t(values.size()));
        return SQLaddClassLine(classNamed(cls), kind, before, p, 1);
    };
    std::unique_ptr<fldvalbuf> city(textValue("CITY")), empty(textValue("")), about(textValue("where")),
        bad(textValue("nonsense")), name(textValue("NAME"));
    fldvalbuf character, no, yes, thirty;
    character.setLong(fftChar);
    no.setBool(fvbNo, 0);
    yes.setBool(fvbYes, 0);
    thirty.setLong(30);
    EXPECT_EQ(add("Customer", SQLkindSchema, {city.get(), &character, empty.get(), about.get(), &no, &thirty, &yes}), 3);
    EXPECT_EQ(add("Customer", SQLkindSchema, {name.get(), &character}), 0) << "NAME is there";
    std::unique_ptr<fldvalbuf> odd(textValue("ODD"));
    EXPECT_EQ(add("Customer", SQLkindSchema, {odd.get(), bad.get()}), 0) << "no such type";
    int e = 0;
    sctabfmt schema(lib.get(), classNamed("Customer").number, e);
    ASSERT_EQ(e, 0);
    ASSERT_TRUE(schema.SCTABfindLineByName(text("CITY")));
    EXPECT_EQ(schema.type(), fftChar);
    EXPECT_EQ(schema.getLength(), 30);
    EXPECT_TRUE(schema.nulls());
    EXPECT_FALSE(schema.primaryKey());
    EXPECT_EQ(schema.SCTABlineCount(), 3);

    // A query line before line 1; the same pair again is refused.
    std::unique_ptr<fldvalbuf> orders(textValue("Orders")), num(textValue("NUM")), alias(textValue("Num"));
    EXPECT_EQ(add("Names", SQLkindQuery, {orders.get(), num.get(), alias.get()}, 1), 1);
    EXPECT_EQ(add("Names", SQLkindQuery, {orders.get(), num.get(), alias.get()}), 0);
    queryfmt query(lib.get(), classNamed("Names").number, e);
    ASSERT_EQ(e, 0);
    ASSERT_TRUE(query.SCTABselectLine(1));
    str255 got;
    query.alias(got);
    EXPECT_EQ(textOf(got), "Num");
}

TEST_F(TableInstances, AMethodOfTheTableClassSeesItsListAsTheInstance)
{
    NOTservices ns = NOTserviceTable();
    const NOTservices savedNotation = ns;
    ns.tableInstanceCall = TABINSTnotationCall;
    NOTsetServices(ns);
    qlist list;
    tabinst* t = define(list, "Customers");
    ASSERT_NE(t, nullptr);
    for (const char* name : {"Ann", "Bob"}) {
        int32_t r = 0;
        ASSERT_EQ(list.addRow(&r), 0);
        fldvalbuf v;
        v.setCharData(STRtagInternal, name, int32_t(std::strlen(name)), 0);
        list.putColVal(r, 2, v);
    }
    fldvalbuf holder;
    holder.setList(&list, false, false);
    fldval* cell = &holder;
    std::unique_ptr<notationitem> item(NOTnewValueRefItem(&cell, false));

    std::string seen;
    const LIBservices savedLibrary = LIBserviceTable();
    LIBservices ls = savedLibrary;
    ls.runInstanceMethod = [&](instlevel& level, INSTcall& call) {
        if (call.number != TABmethSelect)
            return false;
        std::unique_ptr<notationitem> self(INSTnewItemRef(level.instance, nullptr, 0));
        notationparams none(self.get(), &ctx, nullptr, NOTnoParams);
        for (int id : {int(TABpropSqlClass), 620}) {
            fldvalbuf v;
            self->callMethod(id, 0, 0, none, v);
            seen += valueText(v) + ";";
        }
        // The name cell of row 2, as $cinst.[2].NAME reaches it.
        fldvalbuf place, cellItem, value;
        place.setCharData(STRtagInternal, "C2R2", 4, 0);
        fldval* values[] = {&place};
        notationparams at(self.get(), &ctx, values, -1);
        self->callMethod(40, 0, 0, at, cellItem);
        if (notationitem* c = cellItem.type() == fftItemRef ? cellItem.getItemRef(false, true) : nullptr)
            c->callMethod(0, 0, 0, none, value);
        seen += valueText(value);
        NOTsetBool(*call.result, true);
        return true;
    };
    LIBsetServices(std::move(ls));
    notationparams params(item.get(), &ctx, nullptr, NOTnoParams);
    fldvalbuf result;
    ASSERT_EQ(LSTlistAttribute(item.get(), list, TABmethSelect, 0, 0, params, result), 1);
    EXPECT_EQ(seen, "Customer;2;Bob");
    LIBsetServices(savedLibrary);
    NOTsetServices(savedNotation);
}

// ---- statements through the SQLite module -------------------------------------------------------------

class TableStatements : public TableInstances {
protected:
    SQLsession* s = nullptr;
    void SetUp() override
    {
#ifndef ZV_SQLITE_DAM
        GTEST_SKIP() << "the SQLite module is not built";
#else
        TableInstances::SetUp();
        std::filesystem::copy_file(ZV_SQLITE_DAM, modules / "sqlite.so");
        s = loggedOn("SHOP", "sqlite", ":memory:");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(sql("CREATE TABLE CUSTOMER (ID INTEGER PRIMARY KEY, NAME VARCHAR(40))"), 0);
#endif
    }
    int sql(const char* statement)
    {
        SQLclearStatement(*s);
        int error = 0;
        s->appendText(statement, int32_t(std::strlen(statement)), error, STRtagInternal);
        return error ? error : SQLexecute(*s);
    }
    // The table's rows as "id=name;...", read by the module itself.
    std::string table()
    {
        qlist rows;
        const fftdesc number{fftInteger, 0, 0}, name{fftChar, 0, 40};
        int column = 0;
        rows.defineColumn(column, nullptr, &number, nullptr, nullptr, false);
        column = 0;
        rows.defineColumn(column, nullptr, &name, nullptr, nullptr, false);
        sql("SELECT ID, NAME FROM CUSTOMER ORDER BY ID");
        SQLfetchRequest request;
        request.list = &rows;
        EXPECT_EQ(SQLfetchRows(*s, request, ctx), 0);
        std::string out;
        for (int32_t r = 1; r <= rows.rowCount(); ++r)
            out += cell(rows, r, 1) + "=" + cell(rows, r, 2) + ";";
        return out;
    }
    void put(qlist& list, int32_t r, int id, const char* name)
    {
        fldvalbuf v;
        v.setLong(id);
        list.putColVal(r, 1, v);
        v.setCharData(STRtagInternal, name, int32_t(std::strlen(name)), 0);
        list.putColVal(r, 2, v);
    }
};

TEST_F(TableStatements, RowsAreInsertedSelectedUpdatedAndDeletedWithBoundValues)
{
    qlist row;
    row.setIsRow(true);
    tabinst* t = define(row, "Customer");
    ASSERT_NE(t, nullptr);
    // A quote and a semicolon reach the server as the value they are.
    const char* tricky = "O'Hara'); DELETE FROM CUSTOMER; --";
    for (auto [id, name] : {std::pair{1, "Ann"}, {2, "Bob"}, {3, tricky}}) {
        put(row, 1, id, name);
        EXPECT_EQ(callLong(*t, TABmethInsert), 1) << id;
        EXPECT_EQ(t->rowsProcessed, 1);
    }
    EXPECT_EQ(table(), std::string("1=Ann;2=Bob;3=") + tricky + ";");

    qlist list;
    tabinst* all = define(list, "Customer");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(callLong(*all, TABmethInsert), 0) << "a list is no row to insert";
    EXPECT_EQ(table(), std::string("1=Ann;2=Bob;3=") + tricky + ";");
    std::unique_ptr<fldvalbuf> order(textValue("ORDER BY ID"));
    EXPECT_EQ(callLong(*all, TABmethSelect, {order.get()}), 1);
    fldvalbuf two;
    two.setLong(2);
    EXPECT_EQ(callLong(*all, TABmethFetch, {&two}), TABfetchRows);
    EXPECT_EQ(list.rowCount(), 2);
    fldvalbuf yes;
    yes.setBool(fvbYes, 0);
    EXPECT_EQ(callLong(*all, TABmethFetch, {&two, &yes}), TABfetchEnd);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(cell(list, 3, 2), tricky);
    EXPECT_EQ(all->rowsFetched, 3);
    EXPECT_TRUE(all->allFetched);
    // The fetch answers are the catalogue's constants 800 to 802.
    for (auto [id, value] : {std::pair{31800, TABfetchRows}, {31801, TABfetchEnd}, {31802, TABfetchError}}) {
        str255 constant;
        RESloadStringConv(id, constant, STRtagInternal);
        const std::string c = textOf(constant);
        EXPECT_EQ(std::stoi(c.substr(c.find(':') + 1)), value) << c;
    }

    // An update finds its row by the old row's key; a delete by the row's key.
    qlist old;
    old.setIsRow(true);
    define(old, "Customer");
    put(old, 1, 2, "Bob");
    put(row, 1, 2, "Bobby");
    fldvalbuf oldRow;
    oldRow.setList(&old, false, true);
    EXPECT_EQ(callLong(*t, TABmethUpdate, {&oldRow}), 1);
    put(row, 1, 1, "Ann");
    EXPECT_EQ(callLong(*t, TABmethDelete), 1);
    EXPECT_EQ(table(), std::string("2=Bobby;3=") + tricky + ";");
}

}  // namespace

namespace {

// The text after $select binds the caller's variables by name; a name that resolves to nothing
// there binds NULL.
TEST_F(TableStatements, TheExtraTextBindsTheCallersVariables)
{
    ASSERT_EQ(sql("INSERT INTO CUSTOMER VALUES (1, 'Ann'), (2, 'Bob'), (3, 'O''Hara')"), 0);
    qlist list;
    tabinst* t = define(list, "Customer");
    ASSERT_NE(t, nullptr);
    const FVALREF n1(105, 1), n2(105, 2);
    SQLtestPut(n1, 1);
    SQLtestPut(n2, 3);
    fldvalbuf many;
    many.setLong(10);
    for (auto [where, rows] : {std::pair{"WHERE ID > @[#1] ORDER BY ID", 2}, {"WHERE ID = @[#2]", 1},
                               {"WHERE NAME = @[$cinst.NAME]", 0}}) {
        list.clearAllRows();
        std::unique_ptr<fldvalbuf> text(textValue(where));
        EXPECT_EQ(callLong(*t, TABmethSelect, {text.get()}), 1) << where;
        callLong(*t, TABmethFetch, {&many});
        EXPECT_EQ(list.rowCount(), rows) << where;
    }
}

// An UPDATE or DELETE that no column would tie to a row is refused unless no WHERE clause was
// asked for: the table stays whole.
TEST_F(TableStatements, AStatementWithoutAQualifyingColumnIsRefused)
{
    ASSERT_EQ(sql("INSERT INTO CUSTOMER VALUES (1, 'Ann'), (2, 'Bob')"), 0);
    qlist row;
    row.setIsRow(true);
    tabinst* t = define(row, "Customer");
    ASSERT_NE(t, nullptr);
    put(row, 1, 1, "Ann");
    recdef* def = row.definition();
    for (int c = 1; c <= 2; ++c)
        RECDEFsetSqlFlags(*def, c, RECDEFgetSqlFlags(*def, c) | TABcolNoWhere);
    fldvalbuf old;
    old.setList(&row, false, true);
    for (bool keysOnly : {true, false}) {
        t->primaryKeysOnly = keysOnly;
        EXPECT_EQ(callLong(*t, TABmethDelete), 0) << keysOnly;
        EXPECT_EQ(t->lastErrorCode, TABtextEveryRow);
        EXPECT_EQ(callLong(*t, TABmethUpdate, {&old}), 0) << keysOnly;
        EXPECT_EQ(table(), "1=Ann;2=Bob;");
    }
    // Asked for, a statement without WHERE clause runs.
    fldvalbuf yes;
    yes.setBool(fvbYes, 0);
    EXPECT_EQ(callLong(*t, TABmethDelete, {&yes}), 1);
    EXPECT_EQ(t->rowsProcessed, 2);
    EXPECT_EQ(table(), "");
}

// The rows work of a smart list: deleted, changed and inserted rows go to the server in that
// order; a row the server refuses keeps its error in the history and the history stays.
TEST_F(TableStatements, ASmartListSavesItsChangesAndKeepsTheErrorsOfRefusedRows)
{
    ASSERT_EQ(sql("INSERT INTO CUSTOMER VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cy')"), 0);
    qlist list;
    tabinst* t = define(list, "Customer");
    ASSERT_NE(t, nullptr);
    std::unique_ptr<fldvalbuf> order(textValue("ORDER BY ID"));
    ASSERT_EQ(callLong(*t, TABmethSelect, {order.get()}), 1);
    ASSERT_EQ(callLong(*t, TABmethFetch), TABfetchEnd);
    ASSERT_EQ(list.rowCount(), 3);
    ASSERT_EQ(list.setSmart(true), 0);
    smartlist* history = list.partner();
    ASSERT_NE(history, nullptr);
    list.deleteRow(1);                  // Ann
    put(list, 1, 2, "Bobby");           // Bob changed
    int32_t r = 0;
    ASSERT_EQ(list.addRow(&r), 0);
    put(list, r, 4, "Dee");             // inserted
    EXPECT_EQ(callLong(*t, TABmethDoWork), 1);
    EXPECT_EQ(table(), "2=Bobby;3=Cy;4=Dee;");
    for (int32_t p = 1; p <= history->rowCount(); ++p)
        EXPECT_EQ(history->rowStatus(0, p), LSTrowNormal) << p;

    // A second insert of key 4 is refused: the method fails, the row keeps its error.
    ASSERT_EQ(list.addRow(&r), 0);
    put(list, r, 4, "Again");
    EXPECT_EQ(callLong(*t, TABmethInsertRows), 0);
    int32_t refused = 0;
    for (int32_t p = 1; p <= history->rowCount(); ++p)
        if (history->rowStatus(0, p) == LSTrowInserted)
            refused = p;
    ASSERT_NE(refused, 0) << "the refused row is still an inserted row";
    fldvalbuf code, message;
    history->getStatusValue(refused, 2, code);
    history->getStatusValue(refused, 3, message);
    EXPECT_NE(code.getLong(), 0);
    EXPECT_NE(valueText(message).find("UNIQUE"), std::string::npos) << valueText(message);
    EXPECT_EQ(table(), "2=Bobby;3=Cy;4=Dee;");
    // The history methods take the insertion back.
    EXPECT_EQ(callLong(*t, TABmethUndoInserts), 1);
    EXPECT_EQ(list.rowCount(), 3);
}

// With every column in the WHERE clause, a column that was NULL when the row was read is found
// as NULL: the smart list's changes and deletions and a row's own update reach such rows, and a
// row changed on the server meanwhile is still left alone.
TEST_F(TableStatements, ARowReadWithANullColumnIsFoundByItsWholeWhereClause)
{
    ASSERT_EQ(sql("INSERT INTO CUSTOMER VALUES (1, NULL), (2, NULL), (3, 'Cy'), (4, NULL)"), 0);
    qlist list;
    tabinst* t = define(list, "Customer");
    ASSERT_NE(t, nullptr);
    t->primaryKeysOnly = false;
    std::unique_ptr<fldvalbuf> order(textValue("ORDER BY ID"));
    ASSERT_EQ(callLong(*t, TABmethSelect, {order.get()}), 1);
    ASSERT_EQ(callLong(*t, TABmethFetch), TABfetchEnd);
    ASSERT_EQ(list.setSmart(true), 0);
    ASSERT_EQ(sql("UPDATE CUSTOMER SET NAME = 'Cyd' WHERE ID = 3"), 0);
    put(list, 1, 1, "Ann");
    put(list, 3, 3, "Cyril");
    list.deleteRow(2);
    EXPECT_EQ(callLong(*t, TABmethDoWork), 1);
    EXPECT_EQ(table(), "1=Ann;3=Cyd;4=;");

    qlist row, old;
    row.setIsRow(true);
    old.setIsRow(true);
    tabinst* one = define(row, "Customer");
    ASSERT_NE(one, nullptr);
    one->primaryKeysOnly = false;
    define(old, "Customer");
    fldvalbuf id, none;
    id.setLong(4);
    none.setNull(fftChar, 0);
    old.putColVal(1, 1, id);
    old.putColVal(1, 2, none);
    put(row, 1, 4, "Dee");
    fldvalbuf oldRow;
    oldRow.setList(&old, false, true);
    EXPECT_EQ(callLong(*one, TABmethUpdate, {&oldRow}), 1);
    EXPECT_EQ(one->rowsProcessed, 1);
    EXPECT_EQ(table(), "1=Ann;3=Cyd;4=Dee;");
}

// A row fetches one row at a time, the first one too while the row has never held values.
TEST_F(TableStatements, AFreshRowFetchesTheFirstRowOfTheResult)
{
    ASSERT_EQ(sql("INSERT INTO CUSTOMER VALUES (1, 'Ann'), (2, 'Bob')"), 0);
    qlist row;
    row.setIsRow(true);
    tabinst* t = define(row, "Customer");
    ASSERT_NE(t, nullptr);
    std::unique_ptr<fldvalbuf> order(textValue("ORDER BY ID"));
    ASSERT_EQ(callLong(*t, TABmethSelect, {order.get()}), 1);
    std::string seen;
    for (int n = 0; n < 3; ++n) {
        const int32_t answer = callLong(*t, TABmethFetch);
        seen += std::to_string(answer) + ":" + cell(row, 1, 2) + ";";
    }
    EXPECT_EQ(seen, std::to_string(TABfetchRows) + ":Ann;" + std::to_string(TABfetchRows) + ":Bob;" +
                        std::to_string(TABfetchEnd) + ":Bob;");
}

// Each row the rows work saves goes through the instance's per-row method, so a table class
// method of that id decides for the row: one it refuses keeps its status and fails the save, the
// others reach the server through the built-in method.
TEST_F(TableStatements, TheTableClassesRowMethodDecidesForEachSavedRow)
{
    qlist list;
    tabinst* t = define(list, "Customers");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(list.setSmart(true), 0);
    for (int id : {5, 6, 7}) {
        int32_t r = 0;
        ASSERT_EQ(list.addRow(&r), 0);
        put(list, r, id, id == 6 ? "refused" : "kept");
    }
    std::string seen;
    const LIBservices savedLibrary = LIBserviceTable();
    LIBservices ls = savedLibrary;
    ls.runInstanceMethod = [&](instlevel&, INSTcall& call) {
        if (call.number != TABmethInsertOneRow || !call.notation)
            return false;
        auto& given = *const_cast<notationparams*>(static_cast<const notationparams*>(call.notation));
        fldvalbuf row;
        given.get(1, row);
        qlist* values = row.type() == fftList ? row.getList(false, true, false) : nullptr;
        const std::string id = values ? cell(*values, 1, 1) : "?";
        seen += id + ";";
        NOTsetBool(*call.result, id != "6" && t->runOneRow(TABmethInsertOneRow, given));
        return true;
    };
    LIBsetServices(std::move(ls));
    fldvalbuf holder;
    holder.setList(&list, false, false);
    fldval* cellValue = &holder;
    std::unique_ptr<notationitem> item(NOTnewValueRefItem(&cellValue, false));
    notationparams params(item.get(), &ctx, nullptr, NOTnoParams);
    fldvalbuf result;
    ASSERT_EQ(LSTlistAttribute(item.get(), list, TABmethInsertRows, 0, 0, params, result), 1);
    LIBsetServices(savedLibrary);
    EXPECT_EQ(seen, "5;6;7;");
    EXPECT_EQ(result.getBool(), fvbNo) << "a refused row fails the save";
    EXPECT_EQ(table(), "5=kept;7=kept;");
    smartlist* history = list.partner();
    ASSERT_NE(history, nullptr);
    int inserted = 0;
    for (int32_t p = 1; p <= history->rowCount(); ++p)
        inserted += history->rowStatus(0, p) == LSTrowInserted;
    EXPECT_EQ(inserted, 3) << "the history keeps every row until the whole save succeeds";
}

// A session named by the instance is used for its methods and the current one is current again
// after; a name that names no session fails with 14253.
TEST_F(TableStatements, ANamedSessionIsUsedAndAnUnknownOneFails)
{
    qlist row;
    row.setIsRow(true);
    tabinst* t = define(row, "Customer");
    ASSERT_NE(t, nullptr);
    put(row, 1, 5, "Eve");
    std::unique_ptr<fldvalbuf> name(textValue("nosuch"));
    callLong(*t, TABpropSessionName, {name.get()}, 9);
    EXPECT_EQ(callLong(*t, TABmethInsert), 0);
    EXPECT_EQ(t->lastErrorCode, TABtextNoSuchSession);
    EXPECT_EQ(callLong(*t, TABmethFetch), TABfetchError);
    std::unique_ptr<fldvalbuf> shop(textValue("shop"));
    callLong(*t, TABpropSessionName, {shop.get()}, 9);
    SQLsession* other = session("OTHER");
    ASSERT_NE(other, s);
    EXPECT_EQ(callLong(*t, TABmethInsert), 1);
    EXPECT_EQ(SQLglobals().SQLcurrentSession, other) << "the current session is current again";
    SQLglobals().SQLcurrentSession = s;
    EXPECT_EQ(table(), "5=Eve;");
}

}  // namespace

namespace {

// The column list of a CREATE TABLE statement: each column's SQL name with the type name the
// module gives (none from the SQLite module), which makes a table there.
TEST_F(TableStatements, TheCreateTextMakesATable)
{
    qlist list;
    tabinst* t = define(list, "Customer");
    ASSERT_NE(t, nullptr);
    const std::string columns = callText(*t, TABmethCreateNames);
    EXPECT_EQ(columns.substr(0, 2), "ID");
    EXPECT_NE(columns.find(",NAME"), std::string::npos) << columns;
    EXPECT_EQ(sql(("CREATE TABLE COPY (" + columns + ")").c_str()), 0) << columns;
    EXPECT_EQ(sql("INSERT INTO COPY (ID, NAME) VALUES (1, 'x')"), 0);
    EXPECT_NE(sql("INSERT INTO COPY (ID) VALUES (2)"), 0) << "a column without nulls is declared NOT NULL";

    // Each column gets the module's type text and the null text its nulls flag asks for.
    qlist orders;
    tabinst* o = define(orders, "Orders");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(callText(*o, TABmethCreateNames), "NUM INTEGER NOT NULL,CUST INTEGER NOT NULL,NOTE VARCHAR(100) NULL");
}

}  // namespace
