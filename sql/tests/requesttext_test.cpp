// Request text: bind variables, brackets, list directives and how values reach the statement.
#include <gtest/gtest.h>

#include <string>

#include "calc/services.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/strings.h"
#include "datafile/dmforwards.h"
#include "rows/recdef.h"
#include "sql/errnums.h"
#include "sql/requests.h"
#include "sql/requesttext.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/statement.h"
#include "sql/tests/damfixture.h"
#include "values/fldval.h"

namespace {

std::string P(int n)
{
    char p[SQLencodedPlaceholderSize];
    SQLencodePlaceholder(n, p);
    return std::string(p, sizeof p);
}

class RequestText : public DamTest {
protected:
    std::unique_ptr<dataManagerScope> data;
    RECREF ctx;
    SQLsession* s = nullptr;

    void SetUp() override
    {
        DamTest::SetUp();
        data = std::make_unique<dataManagerScope>();
        s = session("A");
    }
    void TearDown() override
    {
        DamTest::TearDown();
        data.reset();
    }
    std::string statement()
    {
        const unsigned char* d = nullptr;
        int32_t n = 0;
        int e = 0;
        s->statementText.getCharPtr(d, n, e);
        return std::string(reinterpret_cast<const char*>(d), size_t(n));
    }
    // The name of a character hash variable (64 to 68).
    std::string nameOf(int hash)
    {
        str80 n;
        DMcreate()->refName(FVALREF(100, int16_t(hash)), false, false, n);
        return std::string(reinterpret_cast<const char*>(n.chars()), size_t(n.length()));
    }
    void put(int hash, const char* text)
    {
        fldval v;
        v.setCharData(STRtagInternal, text, int32_t(std::strlen(text)), 0);
        DMputFieldVal(FVALREF(100, int16_t(hash)), v);
    }
};

TEST_F(RequestText, BindVariablesBracketsAndRequestsInARow)
{
    ASSERT_EQ(SQLaddRequestText(*s, ctx, "SELECT * FROM t WHERE a = @[#5]"), 0);
    EXPECT_EQ(statement(), "SELECT * FROM t WHERE a = " + P(1));
    EXPECT_EQ(P(1), std::string("@[\xFF\x01\x00]", 6));
    EXPECT_EQ(s->referenceCount(), 1);
    // A second request goes on a line of its own; a doubled bracket stays.
    ASSERT_EQ(SQLaddRequestText(*s, ctx, "AND b = '[[x]'"), 0);
    EXPECT_EQ(statement(), "SELECT * FROM t WHERE a = " + P(1) + "\rAND b = '[[x]'");
    // An encoded placeholder is left as it is.
    ASSERT_EQ(SQLaddRequestText(*s, ctx, P(1)), 0);
    EXPECT_EQ(s->referenceCount(), 1);
}

TEST_F(RequestText, Errors)
{
    struct bad {
        const char* text;
        int error;
    } cases[] = {
        {"WHERE a = @[#5", SQLerrBindName},
        {"WHERE a = @[noSuchName]", SQLerrBadCalculation},
        // A calculation where a name must be: refused as a bind variable, not parsed.
        {"VALUES (@[#1 + 1])", SQLerrBadCalculation},
        {"VALUES (@[mod(#1, 4) + 1])", SQLerrBadCalculation},
        {"VALUES (@[#1,#2])", SQLerrBadCalculation},
        {"VALUES (@[])", SQLerrBadCalculation},
        {"VALUES (@[#1 [2]])", SQLerrBadCalculation},
        {"WHERE a = [#5", SQLerrBadCalculation},
        {"WHERE <WHERE == #1>", SQLerrDirectiveOperator},
        {"WHERE <WHERE #1", SQLerrDirectiveOperator},
        {"<NAMES #1/X>", SQLerrModifier},
        {"<NAMES #1/N>", SQLerrModifierKind},
        {"<NAMES /Q>", SQLerrModifierName},
        {"<NAMES ^nothing>", SQLerrNotAList},
    };
    for (const bad& b : cases) {
        SQLclearStatement(*s);
        EXPECT_EQ(SQLaddRequestText(*s, ctx, b.text), b.error) << b.text;
    }
}

TEST_F(RequestText, DirectivesExpandTheirLists)
{
    struct form {
        const char* text;
        std::string statement;
    } forms[] = {
        {"SELECT<NAMES #1,#2> FROM t", "SELECT #1, #2 FROM t"},
        {"INSERT INTO t<INSERT #1,#2>", "INSERT INTO t (#1, #2) VALUES (" + P(1) + ", " + P(2) + ")"},
        {"UPDATE t<UPDATE #1,#2>", "UPDATE t SET #1=" + P(1) + ", #2=" + P(2)},
        {"WHERE<WHERE #1,#2>", "WHERE #1 = " + P(1) + " AND #2 = " + P(2)},
        {"WHERE<WHERE <> OR #1,#2>", "WHERE #1 <> " + P(1) + " OR #2 <> " + P(2)},
        // Bind variables and directives share one sequence, by position.
        {"WHERE k = @[#9] AND<WHERE #1> OR m = @[#8]",
         "WHERE k = " + P(1) + " AND #1 = " + P(2) + " OR m = " + P(3)},
    };
    for (const form& f : forms) {
        SQLclearStatement(*s);
        ASSERT_EQ(SQLaddRequestText(*s, ctx, f.text), 0) << f.text;
        EXPECT_EQ(statement(), f.statement) << f.text;
    }
}

// A calculation's value is statement text as it is, inside quotes or not: brackets build the
// statement (a table name, a whole WHERE clause); a value meant as a value goes through a bind
// variable, which stays a bind reference whatever it holds.
TEST_F(RequestText, BracketsBuildTheStatementsTextBindVariablesBind)
{
    put(64, "people");
    put(65, "n = 'Smith' AND m > 2");
    put(66, "x'; DROP TABLE t; --");
    std::string a = nameOf(64), b = nameOf(65), v = nameOf(66);
    ASSERT_EQ(SQLaddRequestText(*s, ctx, "SELECT * FROM [" + a + "] WHERE [" + b + "] OR q = @[" + v + "]"), 0);
    EXPECT_EQ(statement(), "SELECT * FROM people WHERE n = 'Smith' AND m > 2 OR q = " + P(1));
    ASSERT_EQ(s->bindReferences.size(), 1u);
    put(64, "a\tb");
    SQLclearStatement(*s);
    ASSERT_EQ(SQLaddRequestText(*s, ctx, "UPDATE t SET c = '[" + a + "]'"), 0);
    EXPECT_EQ(statement(), "UPDATE t SET c = 'a\tb'");
    // What is prepared keeps the characters inside quotes and makes the others blanks.
    std::string prepared = "SELECT\ta FROM t WHERE c = 'a\tb' OR d = \"x\ny\"\n";
    SQLcleanStatementText(*s, prepared);
    EXPECT_EQ(prepared, "SELECT a FROM t WHERE c = 'a\tb' OR d = \"x\ny\" ");
}

// A file class named in a list gives all its columns but those whose names hold "?".
class RequestTextFiles : public RequestText {
protected:
    CALCservices saved;
    int library = 0;
    void SetUp() override
    {
        RequestText::SetUp();
        saved = CALCserviceTable();
        CALCservices calc = CALCserviceTable();
        ctx.owner = &library;
        calc.references.libraryIsOpen = [this](void* o) { return o == &library; };
        calc.variables.groupDef = [](void*, intptr_t key) -> recdef* {
            if (key != 5)
                return nullptr;
            int err = 0;
            recdef* def = RECDEFinit(err);
            int n = 0;
            for (const char* name : {"NAME", "TMP?", "CITY"}) {
                RECDEFsetColumnName(*def, ++n, str80(name, STRtagInternal));
                RECDEFsetColumnType(*def, n, fftdesc{fftChar, 0, 30});
            }
            return def;
        };
        CALCsetServices(std::move(calc));
        VARTsetGroup(nullptr, ctx, 5, str80("CUST", STRtagInternal), 2, nullptr);
    }
    void TearDown() override
    {
        VARTremoveGroup(nullptr, ctx, 5);
        CALCsetServices(saved);
        RequestText::TearDown();
    }
};

TEST_F(RequestTextFiles, AFileClassExpandsToItsColumns)
{
    ASSERT_EQ(SQLaddRequestText(*s, ctx, "SELECT<NAMES CUST> FROM cust"), 0);
    EXPECT_EQ(statement(), "SELECT NAME, CITY FROM cust");
    SQLclearStatement(*s);
    ASSERT_EQ(SQLaddRequestText(*s, ctx, "SELECT<NAMES CUST/Q>"), 0);
    EXPECT_EQ(statement(), "SELECT CUST.NAME, CUST.CITY");
    SQLclearStatement(*s);
    ASSERT_EQ(SQLaddRequestText(*s, ctx, "SELECT<NAMES NAME..CITY>"), 0);
    EXPECT_EQ(statement(), "SELECT NAME, CITY");
}

// Into references pass over columns whose names hold "?"; without reset they are added.
TEST_F(RequestTextFiles, IntoReferencesSkipNamesWithAQuestionMark)
{
    auto column = [&](int n) {
        FVALREF r(5, int16_t(n));
        r.context = ctx;
        return r;
    };
    EXPECT_EQ(SQLsetIntoReferences(*s, {}, true), 1);
    EXPECT_EQ(SQLsetIntoReferences(*s, {column(1), column(2), column(3)}, true), 0);
    ASSERT_EQ(s->intoReferences->count, 2);
    EXPECT_EQ(s->intoReferences->entries[1].ref.getNumber(), 3);
    EXPECT_EQ(SQLsetIntoReferences(*s, {column(1)}, false), 0);
    EXPECT_EQ(s->intoReferences->count, 3);
}

// Statement text above 32000 bytes is refused, never cut.
TEST_F(RequestText, TextAboveTheLimitIsRefusedWhole)
{
    ASSERT_EQ(SQLaddRequestText(*s, ctx, "SELECT 1"), 0);
    EXPECT_EQ(SQLaddRequestText(*s, ctx, std::string(32000, 'x')), SQLerrTextTooLong);
    EXPECT_EQ(statement().substr(0, 8), "SELECT 1");
    EXPECT_LE(statement().size(), 9u);
}

}  // namespace
