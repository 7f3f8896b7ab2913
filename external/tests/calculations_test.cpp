// Calculations a component hands the host (value slots 48 to 50): compiled into a token value,
// evaluated, and turned back into text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/strings.h"
#include "datafile/threadctx.h"
#include "external/callbacks.h"
#include "external/tests/compfixture.h"
#include "values/fldval.h"

namespace {

// Drives the value slots for calculations as a component does: by table number and slot index,
// with the pointer cast to a function type. The fixture starts the data file layer on top of the
// component fixture, since the tests need both. Text goes through slot 48 into a token value,
// which slot 50 evaluates and slot 49 turns back into text.
constexpr int valueTable = 4;
using newSlot = fldval* (*)();
using deleteSlot = void (*)(fldval*);
using tokenizeSlot = int32_t (*)(fldval*, void*, int32_t, const char*, int32_t, int32_t*, int32_t*);
using detokenizeSlot = void (*)(fldval*, int32_t*, void*, fldval*);
using evaluateSlot = fldval* (*)(fldval*, void*, uint8_t, const strxxx*);

// The tables are built on demand, so no test depends on another. The cast checks nothing: F must
// match the slot's real signature, and k must lie inside the table.
template <typename F>
F valueSlot(int k)
{
    CALLBACKbuildTables();
    int slots = 0;
    return reinterpret_cast<F>(CALLBACKtable(valueTable, slots)[k]);
}

class Calculations : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        // A fatal failure here skips the test's body, but TearDown still runs.
        ASSERT_EQ(DMstart(), 0);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp.
        DMstop();
        ComponentTest::TearDown();
    }
    int32_t tokenize(fldval* into, const std::string& text, int32_t& position, int32_t& length)
    {
        return valueSlot<tokenizeSlot>(48)(into, nullptr, 1, text.data(), int32_t(text.size()), &position, &length);
    }
    std::string textOf(fldval& v)
    {
        str255 s;
        v.getChar(s);
        return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
    }
};

TEST_F(Calculations, ACalculationIsCompiledEvaluatedAndTurnedBackIntoText)
{
    fldval tokens;
    int32_t position = -1, length = -1;
    ASSERT_EQ(tokenize(&tokens, "2+3*4", position, length), 0);
    EXPECT_EQ(tokens.type(), fftBinary);
    EXPECT_EQ(tokens.subtype(), 1);

    // A new value the component frees, or the host's own until the next evaluation.
    fldval* made = valueSlot<evaluateSlot>(50)(&tokens, nullptr, 1, nullptr);
    ASSERT_NE(made, nullptr);
    // Multiplication binds tighter: 3*4 is 12, and 2 more makes 14, not 20.
    EXPECT_EQ(made->getLong(), 14);
    // The third argument was 1, so the result belongs to the caller and goes back through slot 1.
    valueSlot<deleteSlot>(1)(made);
    fldval* kept = valueSlot<evaluateSlot>(50)(&tokens, nullptr, 0, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getLong(), 14);
    // With 0 the same host value is answered again, so it is never deleted here.
    EXPECT_EQ(valueSlot<evaluateSlot>(50)(&tokens, nullptr, 0, nullptr), kept);

    fldval text;
    int32_t kind = 0;
    valueSlot<detokenizeSlot>(49)(&tokens, &kind, nullptr, &text);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(textOf(text), "2+3*4");

    // Without a token value the calculation's text is compiled and evaluated.
    str255 calculation("(2+3)*4", STRtagOs);
    fldval* twenty = valueSlot<evaluateSlot>(50)(nullptr, nullptr, 1, &calculation);
    ASSERT_NE(twenty, nullptr);
    EXPECT_EQ(twenty->getLong(), 20);
    valueSlot<deleteSlot>(1)(twenty);
}

TEST_F(Calculations, AnErrorIsAnsweredWithItsPlaceAndLeavesTheValueAlone)
{
    fldval* v = valueSlot<newSlot>(0)();
    int32_t position = -1, length = -1;
    EXPECT_NE(tokenize(v, "2+(3", position, length), 0);
    // Position began at -1, so a value from 0 up shows that the slot wrote it.
    EXPECT_GE(position, 0);
    EXPECT_EQ(v->type(), fftEmpty);
    // No characters at all, and a value that holds no token form.
    EXPECT_NE(valueSlot<tokenizeSlot>(48)(v, nullptr, 1, nullptr, 4, &position, &length), 0);
    v->setLong(7);
    fldval* result = valueSlot<evaluateSlot>(50)(v, nullptr, 1, nullptr);
    ASSERT_NE(result, nullptr);
    // The refusal is an empty value, not a null pointer, and it still has to be deleted.
    EXPECT_TRUE(result->isEmpty());
    valueSlot<deleteSlot>(1)(result);
    valueSlot<deleteSlot>(1)(v);
}

}  // namespace
