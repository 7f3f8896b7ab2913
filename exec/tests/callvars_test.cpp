// The parameter and local variables of a method call: made from the method's definition, given
// the call's parameters by number and type, listed, and gone with the call.
#include "exec/tests/support.h"

#include "calc/fieldref.h"
#include "calc/services.h"
#include "calc/tokens.h"
#include "calc/vartable.h"
#include "datafile/dmforwards.h"
#include "exec/callvars.h"
#include "exec/errnums.h"
#include "notation/params.h"
#include "notation/services.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Columns of the method's definition: {name, type, parameter number (0: a local variable)}.
struct V {
    const char* name;
    int32_t type;
    int parameter;
};

recdef* definitionOf(const std::vector<V>& columns)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    int n = 0;
    for (const V& v : columns) {
        ++n;
        RECDEFsetColumnName(*def, n, str255(v.name, STRtagInternal));
        RECDEFsetColumnType(*def, n, fftdesc{v.type, 0, v.type == fftChar ? 100 : 0});
        if (v.parameter)
            RECDEFsetColumnParam(*def, n, v.parameter, 2);
    }
    return def;
}

// A line that does nothing.
L noOperation()
{
    L line;
    line.command = 27;
    return line;
}

class CallVariables : public ExecTest {
protected:
    void SetUp() override
    {
        changeServices = [](EXECservices& s) {
            s.library.assignParameters = EXECassignParameterValues;
            s.library.assignPackedParameters = EXECassignPackedParameters;
        };
        ExecTest::SetUp();
    }
    // A call of a method with these variables and one line that does nothing.
    methodcall* callWith(const std::vector<V>& columns)
    {
        methodcall* c = callOf({noOperation()});
        c->setVariables(definitionOf(columns));
        return c;
    }
    static FVALREF local(methodcall* c, int n)
    {
        FVALREF ref(REFkindLocal, int16_t(n));
        ref.context = c->contextRecord;
        return ref;
    }
    static std::string text(const FVALREF& ref)
    {
        fldval v;
        DMgetFieldVal(ref, 0, 0, v);
        v.convToChar(0, false);
        str255 t;
        v.getChar(t);
        return textOf(t);
    }
    static vargroup* groupOf(methodcall* c)
    {
        return VARTfindGroupIn(VARTtableOf(nullptr), DMmanager()->token(VARTmethodToken), intptr_t(c));
    }
    const std::vector<V> signature{
        {"count", fftInteger, 255}, {"a", fftInteger, 1},   {"b", fftChar, 2},
        {"local", fftChar, 0},      {"r", fftReference, 3},
    };
};

TEST_F(CallVariables, ValuesGoToTheParametersByNumberAndTheCountTo255)
{
    methodcall* c = callWith(signature);
    fldval a, b;
    a.setLong(7);
    b.setChar(str255("x", STRtagInternal), 0);
    fldval* values[2] = {&a, &b};
    c->assignParameters(2, values);
    a.setLong(8);  // the call took copies
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(text(local(c, 1)), "2");
    EXPECT_EQ(text(local(c, 2)), "7");
    EXPECT_EQ(text(local(c, 3)), "x");
    EXPECT_EQ(text(local(c, 4)), "") << "a local variable gets no parameter";
    EXPECT_EQ(text(local(c, 5)), "") << "a reference parameter not passed names nothing";
    delete c;
}

TEST_F(CallVariables, AFieldReferenceParameterStandsForWhatItWasGiven)
{
    setHash(5, 12);
    methodcall* c = callWith(signature);
    fldval none, reference;
    none.setEmptyChar(0);
    ASSERT_TRUE(FVALsetFieldRef(reference, hash(5)));
    fldval* values[3] = {&none, &none, &reference};
    c->assignParameters(3, values);
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(text(local(c, 5)), "12") << "reading the parameter reads #5";
    fldval v;
    v.setLong(30);
    DMputFieldVal(local(c, 5), v);
    EXPECT_EQ(hashValue(5), 30) << "assigning it assigns #5";
    delete c;
    EXPECT_EQ(hashValue(5), 30);
}

TEST_F(CallVariables, PackedParametersAreEvaluatedAndReferencesKept)
{
    setHash(6, 4);
    handle h;
    tokbuf list{&h, 0};
    for (const char* calc : {"3+#6", "'y'", "#6"}) {
        auto t = calcTokens(calc);
        ASSERT_TRUE(TOKappendItem(1, t.data(), int32_t(t.size()), list));
    }
    notationparams given(nullptr, nullptr, h.data(), h.length());
    methodcall* c = callWith(signature);
    c->setParameterSource(&given);
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(text(local(c, 1)), "3");
    EXPECT_EQ(text(local(c, 2)), "7");
    EXPECT_EQ(text(local(c, 3)), "y");
    fldval v;
    v.setLong(9);
    DMputFieldVal(local(c, 5), v);
    EXPECT_EQ(hashValue(6), 9);
    delete c;
}

TEST_F(CallVariables, WithoutParametersTheyKeepTheirEmptyValues)
{
    methodcall* c = callWith(signature);
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(text(local(c, 1)), "0") << "no values were passed";
    fldval a;
    DMgetFieldVal(local(c, 2), 0, 0, a);
    EXPECT_EQ(a.storage(), fvsNone) << "an empty integer (it shows as 0)";
    EXPECT_EQ(text(local(c, 3)), "");
    delete c;
}

TEST_F(CallVariables, TheGroupGoesWithTheCall)
{
    methodcall* c = callWith(signature);
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    ASSERT_NE(groupOf(c), nullptr);
    EXPECT_TRUE(c->variablesCreated());
    fldval v;
    v.setChar(str255("kept", STRtagInternal), 0);
    DMputFieldVal(local(c, 4), v);
    EXPECT_EQ(text(local(c, 4)), "kept");
    methodcall* gone = c;
    delete c;
    EXPECT_EQ(groupOf(gone), nullptr);

    // A method without variables makes no group at all.
    c = callOf({noOperation()});
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(groupOf(c), nullptr);
    EXPECT_FALSE(c->variablesCreated());
    recdef* copy = c->copyVariables();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(copy), 0) << "an empty definition when the method declares none";
    RECDEFdelete(copy);
    delete c;
}

TEST_F(CallVariables, AVariableReadBeforeTheFirstRunFindsTheDefinition)
{
    // A line's reference to a local is read through the data manager, which asks the call for
    // its definition.
    methodcall* c = callWith(signature);
    fldval v;
    v.setChar(str255("early", STRtagInternal), 0);
    DMputFieldVal(local(c, 4), v);
    EXPECT_EQ(text(local(c, 4)), "early");
    EXPECT_TRUE(c->variablesCreated());
    delete c;
}

TEST_F(CallVariables, TheParameterListNamesEveryVariableWithItsValue)
{
    methodcall* c = callWith({{"a", fftInteger, 1}, {"", fftChar, 0}, {"note", fftChar, 0}});
    fldval a;
    a.setLong(41);
    fldval* values[1] = {&a};
    c->assignParameters(1, values);
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    fldval v;
    v.setChar(str255("hello", STRtagInternal), 0);
    DMputFieldVal(local(c, 3), v);
    qlist* list = c->parameterList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->colCnt(), 2);
    ASSERT_EQ(list->rowCount(), 2) << "the unnamed column is left out";
    auto cell = [&](int row, int column) {
        fldval out;
        list->getColVal(row, column, fftChar, 0, out);
        str255 t;
        out.getChar(t);
        return textOf(t);
    };
    EXPECT_EQ(cell(1, 1), "a");
    EXPECT_EQ(cell(1, 2), "41");
    EXPECT_EQ(cell(2, 1), "note");
    EXPECT_EQ(cell(2, 2), "hello");
    delete list;
    delete c;
}

}  // namespace

namespace {

TEST_F(CallVariables, AStartedCallHoldsItsParametersAsItsVariablesHaveThem)
{
    NOTservices keep = NOTserviceTable();
    NOTservices s = keep;
    s.methodParameterValues = EXECparameterValues;
    NOTsetServices(s);
    fldval a, b;
    a.setLong(1);
    b.setChar(str255("two", STRtagInternal), 0);
    fldval* values[2] = {&a, &b};
    methodcall* c = callWith(signature);
    {
        notationitem* item = CALCnotationOps().newRoot(false);
        notationparams given(item, nullptr, values, -2);
        c->setParameterSource(&given);
        EXPECT_EQ(c->run(*main, nullptr), EXECended);
        fldval v;
        v.setLong(5);
        DMputFieldVal(local(c, 2), v);  // the method changed its parameter
        c->holdParameters();            // before the caller's block goes
        CALCnotationOps().destroy(item);
    }
    const notationparams* held = c->parameterSource();
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->count(), 2);
    fldval first, second;
    held->get(1, first);
    held->get(2, second);
    EXPECT_EQ(first.getLong(), 5);
    str255 t;
    second.getChar(t);
    EXPECT_EQ(textOf(t), "two");
    delete c;
    NOTsetServices(keep);
}

}  // namespace
