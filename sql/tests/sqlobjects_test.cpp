// Session and statement objects over a fake session component that records what it is sent:
// operations by name or id, statement names, the registry of named sessions, the schema built
// from a server table; session pools; the components' SQL services and the collector of the
// statement-building commands.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "calc/tokens.h"
#include "core/locale.h"
#include "core/texts.h"
#include "core/services.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "datafile/dmforwards.h"
#include "libbuild/libsource.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/params.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "sql/componentsql.h"
#include "sql/errnums.h"
#include "sql/requests.h"
#include "sql/sessionlist.h"
#include "sql/callback.h"
#include "sql/schemadefine.h"
#include "sql/sessionpools.h"
#include "sql/sqlclasses.h"
#include "sql/sqlobjitems.h"
#include "sql/sqlobjects.h"
#include "sql/tableinstance.h"
#include "sql/sqltokens.h"
#include "sql/tests/damfixture.h"
#include "sql/tests/libraryfixture.h"
#include "values/fldval.h"

namespace {

namespace fs = std::filesystem;

str255 text(const char* s) { return str255(s, STRtagInternal); }

std::string textOfValue(fldval& v)
{
    str255 s;
    v.getChar(s);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// A component library whose object 1 is a session and object 2 a statement. It answers the
// operations as a server would and writes each call to its log (a password never).
struct fakeComponent {
    int library = 0;  // its address stands for the library
    std::vector<std::string> log;
    int logonAnswer = 1;
    std::string refused;  // the method (name or id) that sets a result and then fails
    int columnsAnswer = 1;
    int fetchAnswer = SQLOBJfetchEnd;
    int executeAnswer = 1;
    std::vector<std::vector<std::string>> tableRows;  // what a fetch into a table's list gives
    std::vector<std::vector<std::string>> columnRows;  // name, type, subtype, length, nullable, key
    std::vector<objinst*> statements;
    // Each text prepared, with the context the call was made in.
    std::vector<std::pair<std::string, const RECREF*>> prepared;

    static fakeComponent*& current()
    {
        static fakeComponent* c = nullptr;
        return c;
    }

    void install()
    {
        current() = this;
        LIBservices s = LIBserviceTable();
        s.componentTakeUse = [](void*) { return true; };
        s.componentReleaseUse = [](void*) {};
        s.componentAnnounce = [](void*) {};
        s.componentMessage = [](void*, int32_t, uint32_t, int32_t, void*, void*, void*) { return true; };
        s.componentIsSession = [](void* lib, int32_t number) {
            return lib == &current()->library && number == 1;
        };
        s.componentCall = [](void*, int32_t number, appinst&, INSTcall& call) {
            return current()->answer(number, call);
        };
        s.runExternalMethod = EXTOBJrunMethod;
        LIBsetServices(std::move(s));
    }
    static void uninstall()
    {
        LIBservices s = LIBserviceTable();
        s.componentTakeUse = nullptr;
        s.componentReleaseUse = nullptr;
        s.componentAnnounce = nullptr;
        s.componentMessage = nullptr;
        s.componentIsSession = nullptr;
        s.componentCall = nullptr;
        LIBsetServices(std::move(s));
        current() = nullptr;
    }

    objinst* newSession() { return new objinst(nullptr, nullptr, &library, 1, 1, nullptr); }

    bool answer(int number, INSTcall& call)
    {
        std::string what = call.name ? std::string(reinterpret_cast<const char*>(call.name->chars()),
                                                   size_t(call.name->length()))
                                     : std::to_string(call.number);
        int count = call.count == INSTnoParameters ? 0 : call.count;
        std::string entry = (number == 1 ? "session " : "statement ") + what;
        // The third parameter of a logon is the password: it is checked, never written down.
        for (int i = 0; i < count && !(what == "$logon" && i == 2); ++i)
            entry += " " + textOfValue(call.values[i]);
        log.push_back(entry);
        fldval& result = *call.result;
        if (what == refused) {
            result.setLong(5);
            return false;
        }
        if (what == "$prepare" && count >= 1)
            prepared.emplace_back(textOfValue(call.values[0]), static_cast<const RECREF*>(call.variables));
        if (what == "$logon") {
            result.setLong(count >= 3 && textOfValue(call.values[2]) == "secret" ? logonAnswer : 0);
        } else if (what == "$newstatement") {
            auto* statement = new objinst(nullptr, nullptr, &library, 2, 2, nullptr);
            statements.push_back(statement);
            result.setObject(statement, true);
        } else if (what == "$columns") {
            result.setLong(columnsAnswer);
        } else if (what == "$createnames") {
            // The server's definitions of the list's columns, by their names.
            qlist* list = count >= 1 ? call.values[0].getList(false, false, false) : nullptr;
            std::string text;
            for (int c = 1; list && c <= list->colCnt(); ++c) {
                str255 name;
                list->getColumnName(c, 0, name);
                text += std::string(c > 1 ? "," : "") +
                        std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())) + " srv";
            }
            result.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
        } else if (what == "$execute") {
            result.setLong(executeAnswer);
        } else if (what == "363" || what == "1129") {
            std::string t = what == "363" ? "it failed" : "native text";
            result.setCharData(STRtagInternal, t.data(), int32_t(t.size()), 0);
        } else if (what == "1128") {
            result.setLong(7);
        } else if (what == "395") {
            result.setLong(int32_t(tableRows.size()));
        } else if (what == "374" && !tableRows.empty()) {
            // Rows of a table, into the columns the list has.
            qlist* list = call.values[0].getList(false, false, false);
            for (const auto& row : tableRows) {
                int32_t r = 0;
                list->addRow(&r);
                for (size_t i = 0; i < row.size(); ++i) {
                    fldvalbuf v;
                    v.setCharData(STRtagInternal, row[i].data(), int32_t(row[i].size()), 0);
                    list->putColVal(r, int(i) + 1, v);
                }
            }
            result.setLong(fetchAnswer);
        } else if (what == "374") {
            qlist* list = call.values[0].getList(false, false, false);
            for (int c = list->colCnt() + 1; c <= 13; ++c)
                list->addColumn(nullptr, fftdesc{fftChar, 0, 100});
            for (const auto& row : columnRows) {
                int32_t r = 0;
                list->addRow(&r);
                const int columns[] = {3, 5, 6, 8, 10, 12};
                for (size_t i = 0; i < row.size(); ++i) {
                    fldvalbuf v;
                    v.setCharData(STRtagInternal, row[i].data(), int32_t(row[i].size()), 0);
                    list->putColVal(r, columns[i], v);
                }
            }
            result.setLong(fetchAnswer);
        } else if (what == "362") {
            result.setLong(42);
        } else {
            result.setLong(1);
        }
        return true;
    }
};

class SessionObjects : public DamTest {
protected:
    fakeComponent component;
    std::vector<objinst*> made;

    void SetUp() override
    {
        DamTest::SetUp();
        component.install();
        SQLOBJfreeRegistry();
    }
    void TearDown() override
    {
        SQLPOOLdestroyAll();
        SQLOBJfreeRegistry();
        for (objinst* o : made)
            if (OBJfromLevel(o))
                OBJrelease(o);
        fakeComponent::uninstall();
        DamTest::TearDown();
    }
    objinst* session()
    {
        objinst* o = component.newSession();
        made.push_back(o);
        return o;
    }
};

TEST_F(SessionObjects, OperationsGoToTheObjectByNameOrById)
{
    struct named {
        int operation;
        const char* name;
        int id;
    } table[] = {{1, "$logon", 0},   {2, "$logoff", 0}, {3, "", 627},         {4, "", 323},
                 {7, "", 374},       {10, "", 362},     {12, "$newstatement", 0}, {16, "", 1129},
                 {17, "$state", 0}};
    for (const named& n : table) {
        str255 name;
        int id = -1;
        ASSERT_TRUE(SQLobjectMethodForCode(n.operation, name, id)) << n.operation;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())), n.name);
        EXPECT_EQ(id, n.id);
    }
    str255 name;
    int id = 0;
    EXPECT_FALSE(SQLobjectMethodForCode(0, name, id));
    EXPECT_FALSE(SQLobjectMethodForCode(18, name, id));

    objinst* s = session();
    fldvalbuf host, user, password;
    host.setChar(text("db.example"), 0);
    user.setChar(text("ann"), 0);
    password.setChar(text("secret"), 0);
    EXPECT_EQ(SQLcallObjectMethodLong(*s, nullptr, SQLOBJopLogon, &host, &user, &password), 1);
    EXPECT_EQ(SQLcallObjectMethodLong(*s, nullptr, SQLOBJopErrorCode), 42);
    // The parameter values come back to the caller as they were.
    EXPECT_EQ(textOfValue(password), "secret");
    ASSERT_EQ(component.log.size(), 2u);
    EXPECT_EQ(component.log[0], "session $logon db.example ann");
    EXPECT_EQ(component.log[1], "session 362");
}

TEST_F(SessionObjects, AGapBeforeTheLastParameterIsPassedEmptyAndAFailedCallReadsAsZero)
{
    objinst* s = session();
    fldvalbuf statement;
    statement.setChar(text("select 1"), 0);
    fldvalbuf result;
    // The count is the last parameter given: the one before it goes as an empty value.
    ASSERT_TRUE(SQLcallObjectMethod(*s, nullptr, SQLOBJopPrepare, nullptr, &statement, nullptr, nullptr, result));
    ASSERT_EQ(component.log.size(), 1u);
    EXPECT_EQ(component.log[0], "session $prepare  select 1");
    EXPECT_EQ(textOfValue(statement), "select 1");
    // No parameters at all: none passed.
    EXPECT_EQ(SQLcallObjectMethodLong(*s, nullptr, SQLOBJopRowsFetched), 0);
    EXPECT_EQ(component.log.back(), "session 395");
    // A method that fails gives 0, though it set a result on the way.
    component.refused = "362";
    EXPECT_EQ(SQLcallObjectMethodLong(*s, nullptr, SQLOBJopErrorCode), 0);
    fldvalbuf direct;
    EXPECT_FALSE(SQLcallObjectMethod(*s, nullptr, SQLOBJopErrorCode, nullptr, nullptr, nullptr, nullptr, direct));
    EXPECT_EQ(direct.getLong(), 5);
    // A code outside the table calls nothing.
    const size_t calls = component.log.size();
    EXPECT_EQ(SQLcallObjectMethodLong(*s, nullptr, 18), 0);
    EXPECT_EQ(component.log.size(), calls);
}

TEST_F(SessionObjects, StatementObjectsAreNamedFromOneCounter)
{
    objinst* s = session();
    fldvalbuf first, second;
    ASSERT_NE(SQLOBJnewStatement(*s, first), nullptr);
    ASSERT_NE(SQLOBJnewStatement(*s, second), nullptr);
    ASSERT_EQ(component.log.size(), 2u);
    const std::string prefix = "session $newstatement oStatement_";
    ASSERT_EQ(component.log[0].rfind(prefix, 0), 0u) << component.log[0];
    int a = std::stoi(component.log[0].substr(prefix.size()));
    int b = std::stoi(component.log[1].substr(prefix.size()));
    EXPECT_GE(a, 1);
    EXPECT_EQ(b, a + 1);
}

TEST_F(SessionObjects, TheRegistryKeepsOneSessionPerNameWhateverItsCase)
{
    objinst* a = session();
    objinst* b = session();
    int32_t idA = SQLOBJregisterSession(*a, text("Orders"));
    ASSERT_GT(idA, 0);
    // The same name in another case is the same name.
    EXPECT_EQ(SQLOBJregisterSession(*b, text("ORDERS")), 0);
    int32_t idB = SQLOBJregisterSession(*b, text("Stock"));
    EXPECT_EQ(idB, idA + 1);
    // Neither an object without a session component nor the name of an old-style session.
    auto* plain = new objinst(nullptr, nullptr, nullptr, 0, 0, nullptr);
    made.push_back(plain);
    EXPECT_EQ(SQLOBJregisterSession(*plain, text("Plain")), 0);
    ASSERT_EQ(SQLselectSession(false, str255("LEDGER", STRtagOs), false, 0), 0);
    EXPECT_EQ(SQLOBJregisterSession(*b, text("ledger")), 0);
    EXPECT_EQ(SQLOBJregisterSession(*b, text("")), 0);

    int32_t id = 0;
    EXPECT_EQ(SQLOBJfindSession(text("orders"), &id), a->topLink());
    EXPECT_EQ(id, idA);
    str255 name;
    EXPECT_EQ(SQLOBJfindSessionById(idB, &name), b->topLink());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())), "STOCK");
    EXPECT_EQ(SQLOBJsessionId(b->topLink()), idB);
    EXPECT_EQ(SQLOBJfirstSession(), idA);
    EXPECT_EQ(SQLOBJnextSession(idA), idB);
    EXPECT_EQ(SQLOBJnextSession(idB), 0);

    // The components' services register and unregister the calling instance's session.
    EXPECT_TRUE(SQLSVCregisterSession(b, text("db"), text("ann"), text("shop"), text("Web")));
    EXPECT_FALSE(SQLSVCregisterSession(a, text("db"), text("ann"), text("shop"), text("WEB")));
    SQLSVCunregisterSession(text("web"));
    EXPECT_EQ(SQLOBJfindSession(text("Web")), nullptr);

    EXPECT_TRUE(SQLOBJunregisterSession(text("orders")));
    EXPECT_EQ(SQLOBJfindSession(text("Orders")), nullptr);
    EXPECT_EQ(SQLOBJfirstSession(), idB);
    // An id is never given twice.
    EXPECT_EQ(SQLOBJregisterSession(*a, text("Orders")), idB + 2);
}

// ---- a schema class built from a server table ------------------------------------------------

class SchemaFromTable : public SessionObjects {
protected:
    std::unique_ptr<dataManagerScope> data;
    std::unique_ptr<tqappfile> lib;
    CLASSREF schema;
    RECREF ctx;

    void SetUp() override
    {
        SessionObjects::SetUp();
        LOCloadChars();
        data = std::make_unique<dataManagerScope>();
        lib = SQLTESTopenLibrary(
            dir,
            {{"Old.cls", "class Old\nkind schema\nservertable OLD\ncolumn GONE integer\n"},
             {"Customer.cls",
              "class Customer\nkind schema\nservertable CUSTOMER\ncolumn ID integer key\ncolumn NAME character 40\n"}},
            ctx);
        ASSERT_NE(lib, nullptr);
        int kind = 0;
        schema.library = lib.get();
        ASSERT_TRUE(lib->findClassByName(text("Old"), schema.number, kind, true, true));
    }
    void TearDown() override
    {
        SQLTESTcloseLibrary(lib);
        data.reset();
        SessionObjects::TearDown();
    }
    std::string columns()
    {
        int error = 0;
        sctabfmt f(schema.library, schema.number, error);
        std::string out;
        for (int32_t n = 1; n <= f.SCTABlineCount(); ++n) {
            f.SCTABselectLine(n);
            str255 name;
            f.SCTABlineName(name);
            out += std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())) + ":" +
                   std::to_string(f.type()) + ":" + std::to_string(f.getLength()) + (f.primaryKey() ? ":key" : "") +
                   (f.nulls() ? ":nulls" : "") + " ";
        }
        str255 table;
        f.serverTableName(table);
        return out + "@" + std::string(reinterpret_cast<const char*>(table.chars()), size_t(table.length()));
    }
};

TEST_F(SchemaFromTable, TheServerColumnsReplaceTheSchemaColumns)
{
    component.columnRows = {{"ID", "26", "0", "0", "0", "1"}, {"NAME", "21", "0", "40", "1", "0"}};
    EXPECT_TRUE(SQLOBJmakeSchemaFromTable(*session(), schema, text("CUSTOMER")));
    EXPECT_EQ(columns(), "ID:26:0:key NAME:21:40:nulls @CUSTOMER");
    ASSERT_GE(component.log.size(), 3u);
    EXPECT_EQ(component.log[1], "statement $columns CUSTOMER");
}

TEST_F(SchemaFromTable, AnEmptyResultLeavesNoColumnsAndAFailureLeavesTheSchemaAsItWas)
{
    component.columnsAnswer = 0;
    EXPECT_FALSE(SQLOBJmakeSchemaFromTable(*session(), schema, text("NEW")));
    EXPECT_EQ(columns(), "GONE:26:0 @OLD");
    component.columnsAnswer = 1;
    component.fetchAnswer = SQLOBJfetchError;
    EXPECT_FALSE(SQLOBJmakeSchemaFromTable(*session(), schema, text("NEW")));
    EXPECT_EQ(columns(), "GONE:26:0 @OLD");
    component.fetchAnswer = SQLOBJfetchEnd;
    EXPECT_TRUE(SQLOBJmakeSchemaFromTable(*session(), schema, text("NEW")));
    EXPECT_EQ(columns(), "@NEW");
}

// The server's description of a table, one property at a time, defines the schema's columns.
TEST_F(SchemaFromTable, ColumnsAreDefinedPropertyByPropertyInTheirPlaces)
{
    auto def = [&](int32_t n, int property, const char* value) {
        return SQLdefineSchemaColumn(schema, n, property, text(value));
    };
    EXPECT_EQ(def(2, SQLdefType, "INTEGER"), -1);  // no column 2 yet: only naming makes it
    EXPECT_EQ(def(3, SQLdefName, "LATER"), -1);    // it could not land on line 3
    EXPECT_EQ(columns(), "GONE:26:0 @OLD");
    EXPECT_EQ(def(1, SQLdefName, "  ID "), 0);
    EXPECT_EQ(def(2, SQLdefName, "NAME"), 0);
    EXPECT_EQ(def(2, SQLdefName, "ID"), -SCTABerrDuplicateName);
    struct step {
        int32_t n;
        int property;
        const char* value;
    } steps[] = {
        {1, SQLdefType, "integer"}, {1, SQLdefFlag, "NY"},       {1, SQLdefNulls, "NOT NULL"},
        {2, SQLdefType, "VARCHAR"}, {2, SQLdefLength, "40"},    {2, SQLdefNulls, "NULL"},
        {2, SQLdefDescription, "the customer's name"},
    };
    for (const step& s : steps)
        EXPECT_EQ(def(s.n, s.property, s.value), 0) << s.value;
    str255 table = text("CUSTOMER");
    EXPECT_EQ(SQLfinishDefinition(schema, &table), 0);
    EXPECT_EQ(columns(), "ID:26:0:key NAME:21:40:nulls @CUSTOMER");
    // Type texts after a gap in the numbers are found too; an unknown one is character.
    struct typed {
        const char* text;
        int type, subtype;
    } types[] = {{"DOUBLE", fftNumber, 32}, {"tinyint", fftInteger, 32}, {"TIME", fftDate, 6},
                 {"OBJECT", fftObject, 0},  {"WHATEVER", fftChar, 0}};
    for (const typed& t : types) {
        fftdesc d = SQLtypeFromText(text(t.text));
        EXPECT_EQ(d.type, t.type) << t.text;
        EXPECT_EQ(d.subtype, t.subtype) << t.text;
    }
    // A length that is no number is 0, which the schema keeps as the largest length.
    EXPECT_EQ(def(2, SQLdefLength, "forty"), 0);
    EXPECT_EQ(columns(), "ID:26:0:key NAME:21:100000000:nulls @CUSTOMER");
}

// Every type a type text names gives a type text back that names the same type; a text that
// names none is refused and leaves the type alone, and a character column keeps its length.
TEST_F(SchemaFromTable, TypeTextsAndTypesReadBackAsEachOther)
{
    for (const char* name : {"CHARACTER", "NUMBER", "BOOLEAN", "DATE", "TIME", "SEQUENCE", "PICTURE", "BINARY",
                             "TIMESTAMP", "TINYINT", "DOUBLE", "INTEGER", "LIST", "ITEM REFERENCE", "OBJECT"}) {
        fftdesc type{fftBool, 0, 0};
        ASSERT_TRUE(DAMtypeFromText(text(name), type)) << name;
        str255 back;
        DAMtypeText(type, back);
        fftdesc again{fftBool, 0, 0};
        ASSERT_TRUE(DAMtypeFromText(back, again)) << name;
        EXPECT_EQ(again.type, type.type) << name;
        EXPECT_EQ(again.subtype, type.subtype) << name;
    }
    fftdesc kept{fftChar, 0, 40};
    EXPECT_FALSE(DAMtypeFromText(text("WHATEVER"), kept));
    EXPECT_FALSE(DAMtypeFromText(text(""), kept));
    EXPECT_TRUE(DAMtypeFromText(text("varchar"), kept));
    EXPECT_EQ(kept.type, fftChar);
    EXPECT_EQ(kept.length, 40);
    str255 none;
    DAMtypeText(fftdesc{fftCrb, 0, 0}, none);
    EXPECT_TRUE(none.isEmpty());
}

// A fetch into a class: each row defines the column of its number, the schema's columns beyond the
// last row go and the table of the last columns request becomes its server table; the class is
// the fetch's target only while it runs, and a name that is no schema class is refused. The
// session list is a result that needs no server: its rows' first values are the sessions' names.
TEST_F(SchemaFromTable, FetchedRowsDefineTheSchemaOneRowAColumn)
{
    ASSERT_EQ(SQLselectSessionCmd(nullptr, 0, text("ALPHA"), false), 0);
    SQLsession* s = SQLglobals().SQLcurrentSession;
    ASSERT_NE(s, nullptr);
    SQLthreadState& t = SQLthreadStateOf();
    t.tableName = text("SESSIONS");
    for (const char* name : {"Old", "shop.Customer"}) {
        SQLrequestSessionList(*s);
        CLASSREF cls{lib.get(), 0};
        int kind = 0;
        ASSERT_TRUE(CLASSREF::findByName(cls, text(name), lib.get(), false, &kind)) << name;
        schema = cls;
        EXPECT_EQ(SQLfetchIntoClass(*s, name, false, ctx), 0) << name;
        EXPECT_EQ(columns().substr(0, 6), "ALPHA:") << name;
        EXPECT_EQ(columns().find("GONE"), std::string::npos) << name;
        EXPECT_EQ(columns().find("NAME"), std::string::npos) << name;  // the row did not reach it
        EXPECT_EQ(columns().substr(columns().size() - 9), "@SESSIONS") << name;
        EXPECT_EQ(s->rowCount, 1);
    }
    EXPECT_EQ(t.schemaLibrary, nullptr);
    EXPECT_EQ(t.schemaClass, 0);
    for (const char* name : {"Nobody", "", "shop.Nobody"})
        EXPECT_EQ(SQLfetchIntoClass(*s, name, false, ctx), SQLerrNoSuchClass) << name;
}

// A list or row whose table instance has a session object works through statement objects.
class TableThroughObjects : public SchemaFromTable {
protected:
    tabinst* define(qlist& list)
    {
        fldvalbuf name;
        name.setChar(text("Customer"), 0);
        notationparams none(nullptr, &ctx, nullptr, NOTnoParams);
        EXPECT_TRUE(TABINSTdefineList(list, ctx, name, none, 2));
        return TABINSTof(list.getOwner());
    }
    bool call(tabinst& t, int id, fldval& result, std::vector<fldval*> values = {}, int operation = 0)
    {
        notationparams p(nullptr, &ctx, values.empty() ? nullptr : values.data(),
                         values.empty() ? NOTnoParams : -int32_t(values.size()));
        return t.attribute(id, operation, p, result);
    }
    bool yes(tabinst& t, int id, std::vector<fldval*> values = {}, int operation = 0)
    {
        fldvalbuf r;
        EXPECT_TRUE(call(t, id, r, values, operation)) << id;
        return r.type() == fftBool ? r.getBool() == fvbYes : r.getLong() != 0;
    }
    void giveSession(tabinst& t)
    {
        fldvalbuf object;
        object.setObject(component.newSession(), true);
        EXPECT_TRUE(yes(t, TABpropSessionObject, {&object}, 9));
    }
};

// The column definitions of a list whose session is an object come from the object's server: its
// column definitions of the list, null clauses asked for; without a session object and a current
// session there are none.
TEST_F(TableThroughObjects, CreateTextComesFromTheSessionObject)
{
    qlist list;
    tabinst* t = define(list);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->createNames(), "");
    giveSession(*t);
    component.log.clear();
    EXPECT_EQ(t->createNames(), "ID srv,NAME srv");
    ASSERT_EQ(component.log.size(), 1u);
    EXPECT_EQ(component.log[0].rfind("session $createnames ", 0), 0u) << component.log[0];
    component.refused = "$createnames";
    EXPECT_EQ(t->createNames(), "");
}

TEST_F(TableThroughObjects, StatementsArePreparedExecutedAndFetchedByTheStatementObject)
{
    qlist row;
    row.setIsRow(true);
    tabinst* t = define(row);
    ASSERT_NE(t, nullptr);
    fldvalbuf none;
    ASSERT_TRUE(call(*t, TABpropSessionObject, none));
    EXPECT_EQ(none.type(), fftInteger);  // no session object yet
    giveSession(*t);
    fldvalbuf session;
    ASSERT_TRUE(call(*t, TABpropSessionObject, session));
    EXPECT_EQ(session.type(), fftObject);

    component.log.clear();
    EXPECT_TRUE(yes(*t, TABmethSelect));
    ASSERT_EQ(component.log.size(), 3u);
    EXPECT_EQ(component.log[0].rfind("session $newstatement oStatement_", 0), 0u);
    EXPECT_EQ(component.log[1], "statement $prepare SELECT CUSTOMER.ID,CUSTOMER.NAME FROM CUSTOMER  ");
    EXPECT_EQ(component.log[2], "statement $execute");
    // An insert sends its bind variables as they are, for the component to bind.
    component.log.clear();
    EXPECT_TRUE(yes(*t, TABmethInsert));
    EXPECT_EQ(component.log[0], "statement $prepare INSERT INTO CUSTOMER (ID,NAME) VALUES (@[$cinst.ID],@[$cinst.NAME])");
    EXPECT_EQ(t->rowsProcessed, 1);
    // A failure reports the statement's error and native error.
    component.executeAnswer = 0;
    EXPECT_FALSE(yes(*t, TABmethInsert));
    EXPECT_EQ(t->lastErrorCode, 42);
    EXPECT_EQ(t->lastErrorText, "it failed");
    EXPECT_EQ(t->lastNativeCode, 7);
    EXPECT_EQ(t->lastNativeText, "native text");

    qlist list;
    tabinst* l = define(list);
    ASSERT_NE(l, nullptr);
    giveSession(*l);
    fldvalbuf fetched;
    ASSERT_TRUE(call(*l, TABmethFetch, fetched));
    EXPECT_EQ(fetched.getLong(), TABfetchRows);  // no statement yet: nothing to fetch from
    component.executeAnswer = 1;
    EXPECT_TRUE(yes(*l, TABmethSelect));
    component.tableRows = {{"1", "Ann"}, {"2", "Bob"}};
    fldvalbuf two;
    two.setLong(2);
    ASSERT_TRUE(call(*l, TABmethFetch, fetched, {&two}));
    EXPECT_EQ(fetched.getLong(), TABfetchEnd);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(l->rowsFetched, 2);
    EXPECT_TRUE(l->allFetched);
    component.fetchAnswer = SQLOBJfetchError;
    ASSERT_TRUE(call(*l, TABmethFetch, fetched, {&two}));
    EXPECT_EQ(fetched.getLong(), TABfetchError);

    // An empty value takes the session object away: the current session is used again, and
    // there is none.
    fldvalbuf empty;
    empty.setEmptyChar(0);
    EXPECT_TRUE(yes(*l, TABpropSessionObject, {&empty}, 9));
    component.log.clear();
    EXPECT_FALSE(yes(*l, TABmethSelect));
    EXPECT_TRUE(component.log.empty());
    // Only objects are session objects.
    fldvalbuf number;
    number.setLong(5);
    EXPECT_FALSE(yes(*l, TABpropSessionObject, {&number}, 9));
}

// The notation's $session and $statement after a table instance stand for its objects, the
// statement object made first; without a session object they name nothing.
TEST_F(TableThroughObjects, TheSessionAndStatementStepsStandForTheObjects)
{
    qlist row;
    row.setIsRow(true);
    tabinst* t = define(row);
    ASSERT_NE(t, nullptr);
    std::unique_ptr<notationitem> instance(INSTnewItemRef(t, nullptr, 0));
    ASSERT_TRUE(instance);
    // Without the object the step is the list's own property, so that assigning it reaches the
    // instance; an item that holds no table instance leaves the step to the method's context.
    bool held = false;
    EXPECT_EQ(TABINSTsqlObjectItem(NOTidSession, instance.get(), &held), nullptr);
    EXPECT_TRUE(held);
    std::unique_ptr<notationitem> plain(NOTnewPlainItem(0));
    EXPECT_EQ(TABINSTsqlObjectItem(NOTidSession, plain.get(), &held), nullptr);
    EXPECT_FALSE(held);
    EXPECT_EQ(TABINSTsqlObjectItem(NOTidStatement, instance.get()), nullptr);
    giveSession(*t);
    component.log.clear();
    std::unique_ptr<notationitem> statement(TABINSTsqlObjectItem(NOTidStatement, instance.get()));
    ASSERT_TRUE(statement);
    ASSERT_EQ(component.log.size(), 1u);
    EXPECT_EQ(component.log[0].rfind("session $newstatement oStatement_", 0), 0u);
    void* object = nullptr;
    ASSERT_TRUE(statement->getObjectRef(&object, nullptr, false));
    EXPECT_EQ(object, static_cast<void*>(t->statementObject(false)));
    std::unique_ptr<notationitem> session(TABINSTsqlObjectItem(NOTidSession, instance.get()));
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->getObjectRef(&object, nullptr, false));
    EXPECT_EQ(object, static_cast<void*>(t->sessionObject()));
    EXPECT_EQ(TABINSTsqlObjectItem(NOTidSessions, instance.get()), nullptr);
}

// The statement object is called in the table instance's context: a component that reads the
// bind variables of the text it prepares ("@[$cinst.NAME]") through the SQL services gets the
// values of the instance's row.
TEST_F(TableThroughObjects, AComponentReadsTheBindVariablesOfTheRow)
{
    qlist row;
    row.setIsRow(true);
    tabinst* t = define(row);
    ASSERT_NE(t, nullptr);
    giveSession(*t);
    fldvalbuf id, name;
    id.setLong(7);
    name.setChar(text("O'Hara; --"), 0);
    ASSERT_EQ(row.putColVal(1, 1, id), 0);
    ASSERT_EQ(row.putColVal(1, 2, name), 0);
    component.prepared.clear();
    EXPECT_TRUE(yes(*t, TABmethInsert));
    ASSERT_EQ(component.prepared.size(), 1u);
    const auto& [text, context] = component.prepared[0];
    ASSERT_NE(context, nullptr);
    handle h;
    tokbuf tokens{&h, 0};
    ASSERT_EQ(SQLTOKtokenizeText(*context, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), tokens),
              0);
    std::string out;
    SQLbindArray binds;
    ASSERT_EQ(SQLSVCbuildText(*context, tokens.data(), tokens.length(), "?", out, binds), 0);
    EXPECT_EQ(out, "INSERT INTO CUSTOMER (ID,NAME) VALUES (?,?)");
    ASSERT_EQ(binds.entries.size(), 2u);
    ASSERT_EQ(SQLSVCreadBinds(binds, nullptr, 0), 0);
    EXPECT_EQ(binds.entries[0].value->getLong(), 7);
    EXPECT_EQ(textOfValue(*binds.entries[1].value), "O'Hara; --");
    SQLSVCfreeBinds(binds, true);
}

// ---- pools -------------------------------------------------------------------------------------

class Pools : public SessionObjects {
protected:
    // A pool of the component's session objects, logged on as ann.
    SQLPOOLspec specOf(const char* name, int count)
    {
        SQLPOOLspec spec;
        spec.name = text(name);
        spec.count = count;
        spec.componentLibrary = &component.library;
        spec.componentNumber = 1;
        spec.componentRow = 1;
        spec.host = "db.example";
        spec.user = "ann";
        spec.password = "secret";
        return spec;
    }
    SQLPOOLpool* pool(const char* name, int count)
    {
        SQLPOOLspec spec = specOf(name, count);
        SQLPOOLpool* p = SQLPOOLmakePool(spec);
        EXPECT_TRUE(spec.password.empty());  // the caller's copy is wiped
        return p;
    }
};

TEST_F(Pools, AnEmptyPoolHandsOutNothingAndAnswersAWaitOfZeroAtOnce)
{
    SQLPOOLpool* p = pool("EMPTY", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SQLPOOLsessionCount(p), 0);
    EXPECT_EQ(SQLPOOLtakeSession(p), nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SQLPOOLwaitForSession(p, 0), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    // Names are the pool's own: not twice, not empty, no negative count.
    EXPECT_EQ(pool("empty", 1), nullptr);
    EXPECT_EQ(pool("", 1), nullptr);
    EXPECT_EQ(pool("NEG", -1), nullptr);
    EXPECT_EQ(SQLPOOLfindPool(text("Empty")), p);
}

TEST_F(Pools, SessionsAreLoggedOnTakenAndGivenBackByTheirRelease)
{
    SQLPOOLpool* p = pool("MAIN", 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SQLPOOLsessionCount(p), 2);
    EXPECT_EQ(component.log, (std::vector<std::string>{"session $logon db.example ann", "session $logon db.example ann"}));
    objinst* a = SQLPOOLtakeSession(p);
    objinst* b = SQLPOOLtakeSession(p);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(SQLPOOLtakeSession(p), nullptr);
    EXPECT_EQ(SQLPOOLfreeCount(p), 0);
    // The holder lets go: the session goes back, alive.
    OBJrelease(a);
    EXPECT_TRUE(OBJfromLevel(a));
    EXPECT_EQ(SQLPOOLfreeCount(p), 1);
    EXPECT_EQ(SQLPOOLtakeSession(p), a);
    // A free pooled session is not released by a stray release.
    OBJrelease(a);
    OBJrelease(a);
    EXPECT_EQ(SQLPOOLsessionCount(p), 2);
}

TEST_F(Pools, ShrinkingDropsFreeSessionsAtOnceAndOthersWhenTheyComeBack)
{
    SQLPOOLpool* p = pool("MAIN", 3);
    ASSERT_NE(p, nullptr);
    objinst* held = SQLPOOLtakeSession(p);
    uint32_t serial = held->serial;
    EXPECT_EQ(SQLPOOLsetSize(p, 1), 0);
    EXPECT_EQ(SQLPOOLsessionCount(p), 1);  // only the one in use is left
    EXPECT_EQ(SQLPOOLfreeCount(p), 0);
    EXPECT_EQ(SQLPOOLsetSize(p, 0), 0);
    EXPECT_EQ(SQLPOOLsessionCount(p), 1);
    OBJrelease(held);
    EXPECT_FALSE(INSTisValid(static_cast<instlevel*>(held), serial));
    EXPECT_EQ(SQLPOOLsessionCount(p), 0);
    // Growing makes and logs on new sessions.
    component.log.clear();
    EXPECT_EQ(SQLPOOLsetSize(p, 2), 0);
    EXPECT_EQ(SQLPOOLsessionCount(p), 2);
    EXPECT_EQ(component.log.size(), 2u);
    // A failed logon stops the growth and keeps what was made.
    component.logonAnswer = 0;
    EXPECT_EQ(SQLPOOLsetSize(p, 4), 1);
    EXPECT_EQ(SQLPOOLsessionCount(p), 2);
}

TEST_F(Pools, ASessionHandedOutOutlivesItsPoolAndGoesWithItsLastRelease)
{
    SQLPOOLpool* p = pool("MAIN", 2);
    objinst* held = SQLPOOLtakeSession(p);
    uint32_t serial = held->serial;
    SQLPOOLdestroyPool(p);
    EXPECT_FALSE(SQLPOOLisPool(p));
    EXPECT_TRUE(INSTisValid(static_cast<instlevel*>(held), serial));
    EXPECT_EQ(SQLcallObjectMethodLong(*held, nullptr, SQLOBJopErrorCode), 42);  // still works for its user
    OBJrelease(held);
    EXPECT_FALSE(INSTisValid(static_cast<instlevel*>(held), serial));
}

TEST_F(Pools, AWaiterGetsTheSessionAnotherThreadGivesBack)
{
    SQLPOOLpool* p = pool("MAIN", 1);
    objinst* held = SQLPOOLtakeSession(p);
    ASSERT_NE(held, nullptr);
    std::thread giver([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SQLPOOLreturnSession(*held);
    });
    auto start = std::chrono::steady_clock::now();
    objinst* got = SQLPOOLwaitForSession(p, 5);
    auto waited = std::chrono::steady_clock::now() - start;
    giver.join();
    EXPECT_EQ(got, held);
    EXPECT_LT(waited, std::chrono::seconds(4));
    // With nobody giving back, the wait ends at its time-out.
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(SQLPOOLwaitForSession(p, 0.2), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
}

// The initialisation method is a method of the instance that makes the pool (here a statement
// object), called once for each new session with a reference to it before its logon; a pool
// whose caller has gone makes no sessions.
TEST_F(Pools, TheInitialisationMethodIsTheCallersOwn)
{
    auto* caller = new objinst(nullptr, nullptr, &component.library, 2, 2, nullptr);
    made.push_back(caller);
    SQLPOOLspec spec = specOf("INIT", 2);
    spec.initMethod = text("$setup");
    spec.caller = caller;
    SQLPOOLpool* p = SQLPOOLmakePool(spec);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(component.log.size(), 4u);
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ(component.log[i].rfind("statement $setup ", 0), 0u) << component.log[i];
        EXPECT_EQ(component.log[i + 1], "session $logon db.example ann");
    }
    // Growing the pool runs it for the new session too; without a caller there is none to run.
    component.log.clear();
    EXPECT_EQ(SQLPOOLsetSize(p, 3, caller), 0);
    ASSERT_EQ(component.log.size(), 2u);
    EXPECT_EQ(component.log[0].rfind("statement $setup ", 0), 0u);
    EXPECT_NE(SQLPOOLsetSize(p, 4, nullptr), 0);
    EXPECT_EQ(SQLPOOLsessionCount(p), 3);
}

// A user break ends the wait well before its time-out, without a session.
TEST_F(Pools, AUserBreakEndsTheWait)
{
    SQLPOOLpool* p = pool("MAIN", 1);
    objinst* held = SQLPOOLtakeSession(p);
    ASSERT_NE(held, nullptr);
    SVCservices saved = SVCserviceTable();
    SVCservices breaking = saved;
    std::atomic<int> asked{0};
    breaking.shell.modalPump = [&asked](bool, bool) { return ++asked >= 2; };
    SVCsetServices(std::move(breaking));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SQLPOOLwaitForSession(p, 30), nullptr);
    auto waited = std::chrono::steady_clock::now() - start;
    SVCsetServices(std::move(saved));
    SYSsetBreakSeen(false);
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_GE(asked.load(), 2);
    SQLPOOLreturnSession(*held);
}

// The notation: the root's group of pools and the group of registered sessions.
class SqlNotation : public Pools {
protected:
    // A member of an item (or, for a null item, of the root group m1) with values as parameters.
    void call(notationitem* item, int m1, int m2, fldval& result, std::vector<fldval*> values = {})
    {
        notationparams p(nullptr, nullptr, values.empty() ? nullptr : values.data(),
                         values.empty() ? NOTnoParams : -int32_t(values.size()));
        if (item)
            EXPECT_TRUE(item->callMethod(m1, m2, 0, p, result)) << m1;
        else
            EXPECT_TRUE(SQLOBJrootGroup(nullptr, m1, m2, 0, p, result)) << m1 << " " << m2;
    }
    int32_t number(notationitem* item, int m1, int m2 = 0, std::vector<fldval*> values = {})
    {
        fldvalbuf r;
        call(item, m1, m2, r, values);
        return r.type() == fftBool ? r.getBool() == fvbYes : r.getLong();
    }
    notationitem* itemIn(fldval& v) { return v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr; }
};

TEST_F(SqlNotation, PoolsAreFoundSizedAndRemovedThroughTheirGroup)
{
    ASSERT_NE(pool("MAIN", 2), nullptr);
    fldvalbuf name, found;
    name.setChar(text("main"), 0);
    call(nullptr, SQLPOOLgroupId, 40, found, {&name});
    notationitem* item = itemIn(found);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind(), SQLPOOLitemId);
    fldvalbuf poolName;
    call(item, 1, 0, poolName);
    EXPECT_EQ(textOfValue(poolName), "MAIN");
    EXPECT_EQ(number(item, SQLPOOLpropCount), 2);
    EXPECT_EQ(number(item, SQLPOOLpropCount, 10), 1);  // it can be assigned
    fldvalbuf one;
    one.setLong(1);
    EXPECT_EQ(number(item, SQLPOOLpropCount, 9, {&one}), 1);
    EXPECT_EQ(number(item, SQLPOOLpropFree), 1);
    // Taking with a wait of 0 answers at once: an object that goes back to the pool when freed.
    fldvalbuf zero, taken;
    zero.setLong(0);
    call(item, SQLPOOLmethTake, 0, taken, {&zero});
    ASSERT_EQ(taken.type(), fftObject);
    EXPECT_EQ(number(item, SQLPOOLpropFree), 0);
    taken.setUndefined();
    EXPECT_EQ(number(item, SQLPOOLpropFree), 1);
    fldvalbuf first;
    call(nullptr, SQLPOOLgroupId, 42, first);
    fldvalbuf next;
    call(nullptr, SQLPOOLgroupId, 47, next, {&first});
    EXPECT_EQ(itemIn(next), nullptr);
    EXPECT_EQ(number(nullptr, SQLPOOLgroupId, 49, {&found}), 1);
    EXPECT_EQ(SQLPOOLfindPool(text("MAIN")), nullptr);
    EXPECT_EQ(number(nullptr, SQLPOOLgroupId, 49, {&found}), 0);
    // A class that makes no session objects makes no pool.
    fldvalbuf made, count;
    name.setChar(text("OTHER"), 0);
    count.setLong(1);
    std::vector<fldval*> values{&name, &count};
    notationparams q(nullptr, nullptr, values.data(), -2);
    EXPECT_TRUE(SQLPOOLmakeFromClass(CLASSREF{}, q, made));
    EXPECT_EQ(itemIn(made), nullptr);
}

TEST_F(SqlNotation, RegisteredSessionsAnswerTheirNameIdAndTheirObjectsMethods)
{
    objinst* s = session();
    int32_t id = SQLOBJregisterSession(*s, text("Sales"));
    ASSERT_GT(id, 0);
    fldvalbuf name, found;
    name.setChar(text("SALES"), 0);
    call(nullptr, SQLOBJsessionGroupId, 40, found, {&name});
    notationitem* item = itemIn(found);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind(), SQLOBJsessionItemKind);
    EXPECT_EQ(number(item, SQLOBJpropRegistryId), id);
    fldvalbuf registered;
    call(item, 1, 0, registered);
    EXPECT_EQ(textOfValue(registered), "SALES");
    // Any other member is the session object's own.
    EXPECT_EQ(number(item, 362), 42);
    fldvalbuf next;
    call(nullptr, SQLOBJsessionGroupId, 47, next, {&found});
    EXPECT_EQ(itemIn(next), nullptr);
    fldvalbuf byId, idValue;
    idValue.setLong(id);
    call(nullptr, SQLOBJsessionGroupId, 41, byId, {&idValue});
    ASSERT_NE(itemIn(byId), nullptr);
    // A statement of the session: its item is named after the session; both items lead the
    // external code to their component objects.
    fldvalbuf statementValue;
    objinst* statement = SQLOBJnewStatement(*s, statementValue);
    ASSERT_NE(statement, nullptr);
    std::unique_ptr<notationitem> statementItem(SQLOBJnewStatementItem(*statement, id));
    ASSERT_NE(statementItem, nullptr);
    fldvalbuf statementName;
    call(statementItem.get(), 1, 0, statementName);
    EXPECT_EQ(textOfValue(statementName), "SALES statement");
    EXPECT_EQ(SQLOBJcomponentOfItem(statementItem.get()), statement->firstLink());
    EXPECT_EQ(SQLOBJcomponentOfItem(item), s->firstLink());
    // Once unregistered, the item stands for nothing.
    SQLOBJunregisterSession(text("sales"));
    EXPECT_EQ(SQLOBJcomponentOfItem(item), nullptr);
    fldvalbuf after;
    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    item->callMethod(362, 0, 0, none, after);
    EXPECT_FALSE(after.type() == fftInteger && after.getLong() == 42);
}

// ---- the components' services and the collector -----------------------------------------------

recdef* fileClassT(int32_t kind)
{
    if (kind != 5)
        return nullptr;
    recdef* def = columnsNamed({"a", "b"});
    RECDEFsetColumnType(*def, 2, fftdesc{fftInteger, 0, 0});
    return def;
}

class ComponentServices : public FileClassTest {
protected:
    void SetUp() override
    {
        FileClassTest::SetUp();
        useFileClasses({{5, "T"}}, fileClassT);
    }
    void addLine(SQLtextCollector& c, const std::string& sql)
    {
        handle h;
        tokbuf tokens{&h, 0};
        ASSERT_EQ(SQLTOKtokenizeText(ctx, reinterpret_cast<const uint8_t*>(sql.data()), int32_t(sql.size()), tokens),
                  0);
        ASSERT_EQ(c.addLine(ctx, tokens.data(), tokens.length()), 0) << sql;
    }
    // The variables of the first two entries (a text, then a number) take the values.
    void setVariables(SQLbindArray& binds, const char* a, int32_t b)
    {
        fldvalbuf first, second;
        first.setChar(text(a), 0);
        second.setLong(b);
        DMputFieldVal(*binds.entries[0].reference, first);
        DMputFieldVal(*binds.entries[1].reference, second);
    }
    int build(const std::string& sql, const char* placeholder, std::string& out, SQLbindArray& binds)
    {
        handle h;
        tokbuf tokens{&h, 0};
        EXPECT_EQ(SQLTOKtokenizeText(ctx, reinterpret_cast<const uint8_t*>(sql.data()), int32_t(sql.size()), tokens),
                  0);
        return SQLSVCbuildText(ctx, tokens.data(), tokens.length(), placeholder, out, binds);
    }
};

TEST_F(ComponentServices, PlaceholdersStandWhereTheVariablesWere)
{
    struct form {
        const char* placeholder;
        const char* text;
        std::vector<int32_t> positions;
    } forms[] = {
        {"", "SELECT * FROM T WHERE a = ? AND b > ?", {26, 36}},
        {"?", "SELECT * FROM T WHERE a = ? AND b > ?", {26, 36}},
        {":", "SELECT * FROM T WHERE a = : AND b > :", {26, 36}},
        {":x", "SELECT * FROM T WHERE a = :x AND b > :x", {26, 37}},
    };
    for (const form& f : forms) {
        std::string out;
        SQLbindArray binds;
        ASSERT_EQ(build("SELECT * FROM T WHERE a = @[a] AND b > @[b]", f.placeholder, out, binds), 0);
        EXPECT_EQ(out, f.text) << f.placeholder;
        ASSERT_EQ(binds.entries.size(), f.positions.size());
        for (size_t i = 0; i < f.positions.size(); ++i) {
            EXPECT_EQ(binds.entries[i].position, f.positions[i]) << f.placeholder;
            EXPECT_EQ(out[size_t(f.positions[i])], f.placeholder[0] ? f.placeholder[0] : '?');
        }
        EXPECT_EQ(binds.entries[1].type, fftInteger);
        SQLSVCfreeBinds(binds, true);
        EXPECT_TRUE(binds.entries.empty());
    }
}

// What a component gets from slot 0 and slot 2 runs in a real engine: the text with its
// placeholders prepares, the values bind, and a value that looks like SQL stays a value.
TEST_F(ComponentServices, ARealEngineRunsTheTextWithTheBoundValues)
{
    std::string out;
    SQLbindArray binds;
    ASSERT_EQ(build("SELECT COUNT(*) FROM T WHERE a = @[a] OR b = @[b]", ":v", out, binds), 0);
    setVariables(binds, "x'); DROP TABLE T; --", 2);
    ASSERT_EQ(SQLSVCreadBinds(binds, nullptr, 0), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE T (a TEXT, b INTEGER); INSERT INTO T VALUES ('x', 1), ('y', 2);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The component names its placeholders by position: ":v" becomes ":v1", ":v2".
    std::string sql = out;
    for (size_t i = binds.entries.size(); i-- > 0;)
        sql.insert(size_t(binds.entries[i].position) + 2, std::to_string(i + 1));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
    std::string first = textOfValue(*binds.entries[0].value);
    sqlite3_bind_text(st, 1, first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, binds.entries[1].value->getLong());
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);  // only b = 2; the quote matched nothing
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM T", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);  // the table is whole
    sqlite3_finalize(st);
    sqlite3_close(db);
    SQLSVCfreeBinds(binds, true);
}

TEST_F(ComponentServices, BindsAreReadAndCopiesWrittenBack)
{
    std::string out;
    SQLbindArray binds;
    ASSERT_EQ(build("UPDATE T SET a = @[a] WHERE b = @[b]", "", out, binds), 0);
    setVariables(binds, "it's; DROP TABLE T", 7);
    // Only kind-0 entries: writing back changes nothing.
    EXPECT_EQ(SQLSVCwriteBinds(binds), 0);
    ASSERT_EQ(SQLSVCreadBinds(binds, nullptr, 0), 0);
    EXPECT_EQ(textOfValue(*binds.entries[0].value), "it's; DROP TABLE T");  // a value, never text
    EXPECT_EQ(binds.entries[1].value->getLong(), 7);
    binds.entries[1].kind = SQLSVCbindCopy;
    binds.entries[1].value->setLong(9);
    EXPECT_EQ(SQLSVCwriteBinds(binds), 0);
    fldvalbuf back;
    DMgetFieldVal(*binds.entries[1].reference, 0, 0, back);
    EXPECT_EQ(back.getLong(), 9);
    binds.entries[1].reference.reset();
    EXPECT_EQ(SQLSVCwriteBinds(binds), SQLSVCerrNoReference);
    EXPECT_EQ(SQLSVCreadBinds(binds, nullptr, 0), SQLSVCerrNoReference);
    SQLSVCfreeBinds(binds, true);
}

TEST_F(ComponentServices, TheCollectorJoinsLinesAsItsOptionsSay)
{
    struct form {
        bool option1, option2;
        const char* joined;
    } forms[] = {{true, false, "SELECT a\rFROM T"},
                 {false, true, "SELECT a\nFROM T"},
                 {true, true, "SELECT a\r\nFROM T"},
                 {false, false, "SELECT a FROM T"}};
    SQLtextCollector& c = SQLSVCthreadCollector();
    for (const form& f : forms) {
        c.reset(f.option1, f.option2);
        addLine(c, "SELECT a");
        addLine(c, "FROM T");
        EXPECT_EQ(c.text(), f.joined);
    }
    c.reset(true, false);
    addLine(c, "SELECT * FROM T");
    addLine(c, "WHERE a = @[a] AND b = @[b]");
    EXPECT_EQ(SQLSVCstatementWithNames(c), "SELECT * FROM T\rWHERE a = @[T.a] AND b = @[T.b]");
    // The collected statement is what slot 0 gives without a calculation.
    std::string out;
    SQLbindArray binds;
    EXPECT_EQ(SQLSVCbuildText(ctx, nullptr, 0, "$", out, binds), 0);
    EXPECT_EQ(out, "SELECT * FROM T\rWHERE a = $ AND b = $");
    EXPECT_EQ(binds.entries.size(), 2u);
}

TEST_F(ComponentServices, ANewThreadHasNoStatementAndAnUnknownSessionIsRefused)
{
    int error = 0;
    std::thread([&] {
        std::string out;
        SQLbindArray binds;
        error = SQLSVCbuildText(ctx, nullptr, 0, "", out, binds);
    }).join();
    EXPECT_EQ(error, SQLSVCerrNoStatement);
    str15 none;
    EXPECT_EQ(SQLSVCcallback(30, none, nullptr), SQLerrNoSessionForServices);
    str15 unknown;
    unknown.set("NOSUCH", STRtagOs);
    EXPECT_EQ(SQLSVCcallback(30, unknown, nullptr), SQLerrNoSessionForServices);
    // Component session names stay distinct within fifteen characters.
    str15 first, big;
    SQLSVCsessionName(1, first);
    SQLSVCsessionName(999999999, big);
    EXPECT_LE(big.length(), 15);
    EXPECT_NE(first.compare(big), 0);
    EXPECT_EQ(SQLcheckSessionName(big), 0);
}

// A component thread that keeps the global lock and ends without giving it back does not keep
// it from everyone else.
TEST_F(ComponentServices, ALockAComponentKeepsGoesWithItsThread)
{
    THRenableLock(THRlockSwitch::pool);
    str15 none;
    std::thread([&] {
        EXPECT_EQ(SQLSVCcallback(SQLSVCcodeKeepLock, none, nullptr), 0);
        EXPECT_EQ(SQLSVCcallback(SQLSVCcodeKeepLock, none, nullptr), 0);  // kept once
    }).join();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        qlockGuard lock;
        taken = true;
    });
    for (int i = 0; i < 200 && !taken; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(taken);
    if (taken)
        other.join();
    else
        other.detach();
    // Kept and given back on one thread.
    EXPECT_EQ(SQLSVCcallback(SQLSVCcodeKeepLock, none, nullptr), 0);
    EXPECT_EQ(SQLSVCcallback(SQLSVCcodeGiveLock, none, nullptr), 0);
    THRdisableLock(THRlockSwitch::pool);
}

}  // namespace

// The text services a component calls: a type's name, characters between the kinds, a date in a
// format of its own or the stamp's own form.
TEST(ComponentTextServices, TypeNamesCharactersAndDates)
{
    auto textOf = [](const strxxx& t) { return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length())); };
    str255 name;
    SQLSVCtypeText(fftChar, 0, 30, name);
    str255 integer;
    SQLSVCtypeText(fftInteger, 0, 0, integer);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(integer.isEmpty());
    EXPECT_NE(textOf(name), textOf(integer));
    EXPECT_NE(textOf(name).find("30"), std::string::npos) << textOf(name);

    // A byte the two sets place apart goes out and comes back; an unknown kind leaves the bytes.
    unsigned char bytes[] = {'c', 'a', 'f', 0xE9};
    ASSERT_TRUE(SQLSVCconvertChars(STRtagOs, STRtagInternal, bytes, 4));
    ASSERT_TRUE(SQLSVCconvertChars(STRtagInternal, STRtagOs, bytes, 4));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "caf\xe9");
    EXPECT_FALSE(SQLSVCconvertChars(STRtagOs, 9, bytes, 4));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "caf\xe9");
    EXPECT_FALSE(SQLSVCconvertChars(STRtagOs, STRtagInternal, nullptr, 4));
    EXPECT_TRUE(SQLSVCconvertChars(STRtagOs, STRtagInternal, nullptr, 0));

    datestamptype stamp{2026, 12, 18, 9, 30, 5, 0, 1, 1, 1, 0};
    fldval text;
    text.setLong(7);  // cleared first
    SQLSVCdateText(stamp, text, str80("y-M-D", STRtagInternal));
    EXPECT_EQ(text.type(), fftChar);
    str255 shown;
    text.getChar(shown);
    const std::string formatted = textOf(shown);
    EXPECT_EQ(formatted, "26-12-18");
    SQLSVCdateText(stamp, text, str80("", STRtagInternal));
    str255 own;
    text.getChar(own);
    EXPECT_EQ(text.type(), fftChar);
    EXPECT_FALSE(own.isEmpty());
}
