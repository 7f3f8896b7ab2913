// The name resolver over a small world: one library with two file classes, a class with class
// variables, a running method with locals, and the built-in groups.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/startup.h"
#include "calc/calctexts.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/strings.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "sql/services.h"
#include "values/fldval.h"

namespace {

// The length is passed along with the pointer, so the result doesn't depend on a terminating zero
// after the characters.
std::string text(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// Builds a new definition with one character column of length 30 for each name, in the order
// given. The column numbers the tests expect come from that order: {"NAME", "CITY"} makes NAME
// column 1 and CITY column 2, so CUST.CITY resolves to 5, 2. An empty list gives a definition
// without named columns.
recdef* defOf(std::initializer_list<const char*> names)
{
    int err = 0;
    recdef* def = RECDEFinit(err);
    int n = 0;
    for (const char* name : names) {
        // n is raised before its first use, so columns count from 1, and the type set next goes to
        // the column just named.
        str255 s(name, STRtagInternal);
        RECDEFsetColumnName(*def, ++n, s);
        RECDEFsetColumnType(*def, n, fftdesc{fftChar, 0, 30});
    }
    return def;
}

// Replaces the services that supply and store definitions with lambdas over this fixture, then
// runs the real resolver on top of them. Tests copy ctx and add a running method or a class to it,
// which decides the scopes a name is looked up in.
class Resolver : public ::testing::Test {
protected:
    // Only the addresses of these two matter: &library is the owner of the contexts and
    // &methodCall is the key of the local variables. Their values are not read.
    int library = 0, methodCall = 0;
    // The stored class variables, owned by the fixture. storeDef replaces the object, so the
    // pointer must be read afresh after a variable is defined.
    recdef* classVars = nullptr;
    RECREF ctx;

    void SetUp() override
    {
        APPregisterLayers();  // the real lists, references and this resolver
        // An id outside the map gives an empty text and length 0. The 31005 entry supplies the
        // constant kFive that the scope test resolves.
        CALCsetTextSource([](int id, strxxx& out) {
            static const std::map<int, const char*> t = {{703, "PRDSTFL"}, {31005, "kFive:5:Five:five"}};
            auto it = t.find(id);
            out.set(it == t.end() ? "" : it->second, STRtagInternal);
            return out.length();
        });
        CALCservices calc = CALCserviceTable();
        calc.references.libraryIsOpen = [this](void* o) { return o == &library; };
        // v refers into calc, so its entries must be filled before calc is moved into the service
        // table below.
        VARTservices& v = calc.variables;
        // Returns the definition for a group key, or null for an unknown one. The overlaps are
        // deliberate test data: CITY is in both file classes, and total is both a local and a
        // class variable, so a lookup shows which scope or class was searched first.
        v.groupDef = [this](void*, intptr_t key) -> recdef* {
            if (key == 5)
                return defOf({"NAME", "CITY"});
            if (key == 7)
                return defOf({"NUMBER", "CITY"});
            if (key == intptr_t(&methodCall))
                return defOf({"total"});
            if (key == 0x40000009) {
                int err;
                // A copy is handed out because storeDef and the tests delete classVars, and a
                // definition already given away must outlive that.
                recdef* copy = RECDEFinitFrom(*classVars, err);
                return copy;
            }
            return nullptr;
        };
        v.storeDef = [this](const RECREF&, int32_t kind, int, int, recdef& def) {
            if (kind == 121) {
                // The old definition is freed before def is copied, so def must be a different
                // object. The copies made by groupDef keep it so.
                RECDEFdelete(classVars);
                int err;
                classVars = RECDEFinitFrom(def, err);
            }
            return 0;
        };
        CALCsetServices(std::move(calc));
        classVars = defOf({"total", "count"});
        DMcreate();
        ctx.owner = &library;
        str80 cust("CUST", STRtagInternal), orders("ORDERS", STRtagInternal);
        VARTsetGroup(nullptr, ctx, 5, cust, 2, nullptr);
        VARTsetGroup(nullptr, ctx, 7, orders, 2, nullptr);
    }
    // The resolver goes first, while the services it was used with are still set. The service
    // table is then cleared because its lambdas hold this fixture's address and must not be called
    // once the test is over.
    void TearDown() override
    {
        DMdestroy();
        RECDEFdelete(classVars);
        CALCsetServices({});
        SQLsetServices({});
        CALCsetTextSource(nullptr);
        TOKfreeFunctionTable();
        APPregisterLayers();  // the tests after these find every layer's services again
    }
    // Passes false for the last flag, so a file class named alone does not resolve here.
    // DMcreate() gives the same resolver on each call, so a setting such as the bind library
    // carries over to later lookups.
    bool resolve(const char* name, FVALREF& ref, const RECREF& in, bool list = false)
    {
        str255 s(name, STRtagInternal);
        return DMcreate()->resolveName(in, s, ref, list, false);
    }
    std::pair<int32_t, int> kindAndNumber(const char* name) { return kindAndNumber(name, ctx); }
    // A failed lookup becomes -1, -1, so success and failure can both be checked with one
    // comparison.
    std::pair<int32_t, int> kindAndNumber(const char* name, const RECREF& in)
    {
        FVALREF ref;
        if (!resolve(name, ref, in))
            return {-1, -1};
        return {ref.kind, ref.number};
    }
    std::string nameOf(int32_t kind, int number, bool prefix = false)
    {
        // The reference is built from numbers instead of being resolved, so its context has to be
        // filled in by hand.
        FVALREF r(kind, int16_t(number));
        r.context = ctx;
        str255 out;
        DMcreate()->refName(r, prefix, false, out);
        return text(out);
    }
};

using KN = std::pair<int32_t, int>;

TEST_F(Resolver, HashVariables)
{
    EXPECT_EQ(kindAndNumber("#5"), KN(100, 5));
    EXPECT_EQ(kindAndNumber("#5F"), KN(124, 5));
    // The suffix selects the kind and leaves the number alone: 5 stays 5, while the kind is 100
    // without a suffix, 124 with F and 103 with D2.
    EXPECT_EQ(kindAndNumber("#5D2"), KN(103, 5));
    EXPECT_EQ(kindAndNumber("#60"), KN(100, 60));
    EXPECT_EQ(kindAndNumber("#p"), KN(100, 61));  // a named one, by its column name
    // Number 61 exists, as #p has just shown, but digits reach no further than 60.
    EXPECT_EQ(kindAndNumber("#61"), KN(-1, -1));
    EXPECT_EQ(kindAndNumber("#5D16"), KN(-1, -1));
    EXPECT_EQ(kindAndNumber("#"), KN(-1, -1));
    EXPECT_EQ(nameOf(124, 5), "#5F");
    EXPECT_EQ(nameOf(103, 5), "#5D2");
    EXPECT_EQ(nameOf(100, 5), "#5");
    // A number without a variable still gets a printable name instead of an empty one.
    EXPECT_EQ(nameOf(100, 250), "#???");
}

TEST_F(Resolver, FileClassColumns)
{
    EXPECT_EQ(kindAndNumber("CUST.NAME"), KN(5, 1));
    EXPECT_EQ(kindAndNumber("cust.city"), KN(5, 2));
    // Both halves of a dotted name are required; an empty class or an empty column fails.
    EXPECT_EQ(kindAndNumber(".NAME"), KN(-1, -1));
    EXPECT_EQ(kindAndNumber("CUST."), KN(-1, -1));
    EXPECT_EQ(kindAndNumber("NOPE.NAME"), KN(-1, -1));
    EXPECT_EQ(nameOf(5, 2, true), "CUST.CITY");
    // A plain name found in a file class makes that class the first one searched next time.
    EXPECT_EQ(kindAndNumber("NUMBER"), KN(7, 1));
    // These lookups depend on their order. CITY is column 2 in both classes: after NUMBER was
    // found in class 7 it gives 7, 2, and after NAME is found in class 5 the same name gives 5, 2.
    EXPECT_EQ(kindAndNumber("CITY"), KN(7, 2));
    EXPECT_EQ(kindAndNumber("NAME"), KN(5, 1));
    EXPECT_EQ(kindAndNumber("CITY"), KN(5, 2));
}

// While the SQL bind library is the context's library, file classes are only those of that
// library: a class of no library, visible otherwise, is not found.
TEST_F(Resolver, TheBindLibraryKeepsFileClassesToItsOwn)
{
    RECREF none;
    VARTsetGroup(nullptr, none, 9, str80("SHARED", STRtagInternal), 2, nullptr);
    int32_t kind = 0;
    str80 shared("SHARED", STRtagInternal), cust("cust", STRtagInternal);
    // The ordinary lookup accepts a class without a library from a context that has one; the
    // strict lookup below wants the context's own library even when no bind library is set.
    EXPECT_TRUE(DMcreate()->findFileClassByName(ctx, shared, kind));
    EXPECT_EQ(kind, 9);
    EXPECT_FALSE(DMcreate()->findFileClassStrict(ctx, shared, kind));
    ASSERT_TRUE(DMcreate()->findFileClassStrict(ctx, cust, kind));
    EXPECT_EQ(kind, 5);
    DMcreate()->setBindLibrary(&library);
    EXPECT_FALSE(DMcreate()->findFileClassByName(ctx, shared, kind));
    EXPECT_TRUE(DMcreate()->findFileClassByName(ctx, cust, kind));
    // Names resolve among the columns of the library's file classes only.
    EXPECT_EQ(kindAndNumber("NUMBER"), KN(7, 1));
    // Hash variables are out of reach while the bind library is set, and come back once it is
    // cleared.
    EXPECT_EQ(kindAndNumber("#5"), KN(-1, -1));
    DMcreate()->setBindLibrary(nullptr);
    EXPECT_EQ(kindAndNumber("#5"), KN(100, 5));
    VARTremoveGroup(nullptr, none, 9);

    // A file class name gives its own context and the definition of its columns.
    RECREF at;
    recdef* def = nullptr;
    bool owned = false;
    ASSERT_TRUE(DMcreate()->resolveFileClassName(ctx, cust, at, def, owned));
    EXPECT_EQ(at, ctx);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(def), 2);
    // The caller frees the definition only when owned says it was handed over.
    if (owned)
        RECDEFdelete(def);
    str80 nothing("NOPE", STRtagInternal);
    EXPECT_FALSE(DMcreate()->resolveFileClassName(ctx, nothing, at, def, owned));
    // A failed lookup resets def to null, so the pointer from the successful call, possibly
    // deleted by now, is not left in it.
    EXPECT_EQ(def, nullptr);
    str255 name;
    DMcreate()->definitionName(ctx, 7, name);
    EXPECT_EQ(text(name), "ORDERS");
    DMcreate()->definitionName(ctx, 8, name);
    EXPECT_EQ(text(name), "");
}

// With the flag a file class name stands for the whole class: its group, column 0, whose stored
// form reads back as the same group (a list defined from it then takes every column).
TEST_F(Resolver, AFileClassNamedAloneIsItsWholeGroup)
{
    FVALREF ref;
    str255 name("cust", STRtagInternal);
    EXPECT_FALSE(DMcreate()->resolveName(ctx, name, ref, false, false)) << "only with the flag";
    ASSERT_TRUE(DMcreate()->resolveName(ctx, name, ref, false, true));
    EXPECT_EQ(ref.getItem(), nullptr);
    EXPECT_EQ(KN(ref.getKind(), ref.getNumber()), KN(5, 0));

    uint8_t stored[16];
    int32_t length = 0;
    ASSERT_TRUE(ref.writeTokens(sizeof stored, stored, length));
    FVALREF back;
    // end goes in as the limit of the stored bytes and comes back as the place where reading
    // stopped. Equality with length shows the whole stored form was used.
    int32_t end = length;
    ASSERT_TRUE(back.readTokens(ctx, stored, 0, end));
    EXPECT_EQ(end, length);
    EXPECT_EQ(KN(back.getKind(), back.getNumber()), KN(5, 0));

    // A calculation tokenized with the flag holds the one reference.
    handle h;
    tokbuf out{&h, 0};
    // This array hides the helper text() for the rest of the test.
    const uint8_t text[] = "ORDERS";
    int32_t stop = 6, es = 0, ee = 0;
    ASSERT_EQ(TOKtokenize(ctx, text, 0, stop, nullptr, es, ee, out, true), 0);
    FVALREF tokenized;
    int32_t used = out.length();
    ASSERT_TRUE(tokenized.readTokens(ctx, out.data(), 0, used));
    EXPECT_EQ(used, out.length());
    EXPECT_EQ(KN(tokenized.getKind(), tokenized.getNumber()), KN(7, 0));
}

TEST_F(Resolver, ScopesInOrder)
{
    RECREF method = ctx;
    method.methodCall = &methodCall;
    method.classId = 0x40000009;
    // A local variable hides a class variable of the same name.
    EXPECT_EQ(kindAndNumber("total", method), KN(127, 1));
    EXPECT_EQ(kindAndNumber("count", method), KN(121, 2));
    EXPECT_EQ(kindAndNumber("kFive", method), KN(123, 5));
    // "%" names make local variables in a running method.
    FVALREF ref;
    // The prefix and the list argument choose the type of the new local: "%n" becomes a number,
    // "%%s" characters, and "%lst" with the list argument a list.
    ASSERT_TRUE(resolve("%n", ref, method));
    EXPECT_EQ(ref.kind, 127);
    DMtypedesc t;
    ASSERT_TRUE(DMcreate()->getRefType(ref, t, nullptr, false));
    EXPECT_EQ(t.type, fftNumber);
    ASSERT_TRUE(resolve("%%s", ref, method));
    ASSERT_TRUE(DMcreate()->getRefType(ref, t, nullptr, false));
    EXPECT_EQ(t.type, fftChar);
    ASSERT_TRUE(resolve("%lst", ref, method, true));
    ASSERT_TRUE(DMcreate()->getRefType(ref, t, nullptr, false));
    EXPECT_EQ(t.type, fftList);
    EXPECT_FALSE(resolve("%x", ref, ctx));  // no running method
    DMcreate()->setAutoVariables(false);
    EXPECT_FALSE(resolve("%y", ref, method));
    // The setting belongs to the resolver, so it is turned on again before the lookups below,
    // which must fail or succeed through their own last argument alone.
    DMcreate()->setAutoVariables(true);
    // A lookup that only asks what a name is makes nothing, through the calculations' resolver too.
    str255 probe("%z", STRtagInternal);
    EXPECT_FALSE(DMcreate()->resolveName(method, probe, ref, false, false, false));
    EXPECT_FALSE(DMcalcResolveName(method, probe, ref, false, false));
    EXPECT_FALSE(DMcreate()->resolveName(method, probe, ref, false, false, false));  // still not made
    EXPECT_TRUE(DMcalcResolveName(method, probe, ref, false, true));
}

TEST_F(Resolver, TypesOfReferences)
{
    DMtypedesc t;
    FVALREF constant(123, 5);
    ASSERT_TRUE(DMcreate()->getRefType(constant, t, nullptr, false));
    EXPECT_EQ(t.type, fftInteger);
    FVALREF lost(9, 1);
    lost.context = ctx;
    // No group 9 exists in this test, so the type is unknown. t still holds the integer type from
    // the constant, and the checks below show that failure overwrites it.
    EXPECT_FALSE(DMcreate()->getRefType(lost, t, nullptr, false));
    EXPECT_EQ(t.type, 0);
    EXPECT_EQ(t.length, 11);
    FVALREF hash(105, 3);
    ASSERT_TRUE(DMcreate()->getRefType(hash, t, nullptr, false));
    EXPECT_EQ(t.type, fftNumber);
    EXPECT_EQ(t.subtype, 4);
}

TEST_F(Resolver, DefiningVariables)
{
    RECREF cls = ctx;
    cls.classId = 0x40000009;
    int number = 0;
    bool changed = false;
    fftdesc type{fftInteger, 0, 0};
    str80 bad("9lives", STRtagInternal), good("extra", STRtagInternal), renamed("Count", STRtagInternal);
    // A name starting with a digit and an empty name are refused with the same error; 0 means
    // success.
    EXPECT_EQ(DMcreate()->defineVariable(cls, 121, 0, false, bad, type, number, changed), 1546);
    str80 empty;
    EXPECT_EQ(DMcreate()->defineVariable(cls, 121, 0, false, empty, type, number, changed), 1546);
    EXPECT_EQ(DMcreate()->defineVariable(cls, 121, 0, false, good, type, number, changed), 0);
    // The class starts with total and count, so the new variable takes column 3.
    EXPECT_EQ(number, 3);
    EXPECT_EQ(kindAndNumber("extra", cls), KN(121, 3));
    EXPECT_EQ(RECDEFcolumnCount(classVars), 3);  // written back to the class
    // "Count" matches the existing count regardless of case, so number comes back as 2 and no
    // column is added. Both the spelling and the type differ from what was stored.
    EXPECT_EQ(DMcreate()->defineVariable(cls, 121, 0, false, renamed, type, number, changed), 0);
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(changed);
    // 400 class variables are the most.
    RECDEFdelete(classVars);
    classVars = defOf({});
    for (int n = 1; n <= 400; ++n) {
        str15 name(("v" + std::to_string(n)).c_str(), STRtagInternal);
        RECDEFsetColumnName(*classVars, n, name);
    }
    str80 more("v401", STRtagInternal);
    RECREF other = ctx;
    other.classId = 0x40000009;
    // Drops the group set up from the earlier definition under the same owner and class, so that
    // the limit is checked against the 400 columns just made.
    VARTremoveGroup(nullptr, other, 121);
    EXPECT_EQ(DMcreate()->defineVariable(other, 121, 0, false, more, type, number, changed), 2868);
}

// A library that wants upper-case names gets its new variables so named, spaces made "_"; the
// name then resolves in any case.
TEST_F(Resolver, ALibraryOfUpperCaseNamesDefinesItsVariablesSo)
{
    // Starting from the current table keeps the fixture's groupDef and storeDef in place while one
    // more entry is changed.
    CALCservices calc = CALCserviceTable();
    calc.variables.upperCaseNames = [](void* library) { return library != nullptr; };
    CALCsetServices(std::move(calc));
    RECREF cls = ctx;
    cls.classId = 0x40000009;
    int number = 0;
    bool changed = false;
    str80 name("unit price", STRtagInternal);
    ASSERT_EQ(DMcreate()->defineVariable(cls, 121, 0, false, name, fftdesc{fftNumber, 2, 0}, number, changed), 0);
    str255 stored;
    // classVars is read after the definition because storeDef has put a new object there.
    RECDEFgetColumnName(*classVars, number, stored);
    EXPECT_EQ(text(stored), "UNIT_PRICE");
    EXPECT_EQ(kindAndNumber("Unit_Price", cls), KN(121, number));
}

}  // namespace

namespace {

std::vector<std::string> namesIn(qlist& list)
{
    std::vector<std::string> out;
    // Rows count from 1. The characters are copied into the result while v, which supplied the
    // pointer, is still alive.
    for (int32_t r = 1; r <= list.rowCount(); ++r) {
        fldval v;
        list.getColVal(r, 1, fftChar, 0, v);
        const unsigned char* d;
        int32_t n;
        int e;
        v.getCharPtr(d, n, e);
        out.emplace_back(reinterpret_cast<const char*>(d), size_t(n));
    }
    return out;
}

TEST_F(Resolver, ListsTheVisibleNames)
{
    RECREF method = ctx;
    method.methodCall = &methodCall;
    method.classId = 0x40000009;
    qlist list;
    ASSERT_EQ(list.addColumn(nullptr, fftdesc{fftChar, 0, 100}), 1);
    str15 c("c", STRtagInternal), t("t", STRtagInternal);
    DMcreate()->listNames(list, method, c, 0, false, false, true);
    // The prefix is compared with the column name, not the class name: CUST.CITY is listed for its
    // CITY, while CUST.NAME is left out although CUST starts with c.
    EXPECT_EQ(namesIn(list), (std::vector<std::string>{"count", "CUST.CITY", "ORDERS.CITY"}));
    qlist plain;
    ASSERT_EQ(plain.addColumn(nullptr, fftdesc{fftChar, 0, 100}), 1);
    DMcreate()->listNames(plain, method, t, 0, false, false, false);
    EXPECT_EQ(namesIn(plain), (std::vector<std::string>{"total"}));  // the local and the class variable
    qlist hash;
    ASSERT_EQ(hash.addColumn(nullptr, fftdesc{fftChar, 0, 100}), 1);
    str15 h("#L", STRtagInternal);
    DMcreate()->listNames(hash, method, h, 100, false, false, true);
    EXPECT_EQ(namesIn(hash).size(), 9u);  // #L and #L1 to #L8
}

}  // namespace
