// The thread's print settings among the preferences: flags, the character grid per inch and the
// page in characters, with their limits.
#include <gtest/gtest.h>

#include "calc/services.h"
#include "calc/valueref.h"
#include "notation/errnums.h"
#include "notation/hooks.h"
#include "notation/params.h"
#include "notation/variableitem.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/prefsprint.h"
#include "values/fldval.h"

namespace {

bool assign(int id, std::int32_t n)
{
    fldvalbuf value, result;
    value.setLong(n);
    fldval* values[1] = {&value};
    notationparams p(nullptr, nullptr, values, -1);
    EXPECT_TRUE(PRIprefsAttribute(id, 9, p, result)) << id;
    return result.getBool() == fvbYes;
}

std::int32_t read(int id, int op = 0)
{
    fldvalbuf result;
    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    EXPECT_TRUE(PRIprefsAttribute(id, op, none, result)) << id;
    return op == 0 && result.type() != fftBool ? result.getLong() : (result.getBool() == fvbYes ? 1 : 0);
}

TEST(PrintPreferences, FlagsLandInTheirBitsOfTheSettings)
{
    PRIsettings& s = PRIthreadSettings();
    const PRIsettings saved = s;
    const struct {
        int id;
        bool second;
        std::uint8_t bit;
    } cases[] = {{293, false, PRIflagPaged},   {297, false, PRIflagFormFeed}, {295, false, PRIflagCutLines},
                 {298, false, PRIflagAppend},  {299, false, PRIflagCharacters}, {97, true, PRIflagModal},
                 {98, true, PRIflagStay}};
    for (const auto& c : cases) {
        s.flags1 = s.flags2 = 0;
        EXPECT_TRUE(assign(c.id, 1)) << c.id;
        EXPECT_EQ(c.second ? s.flags2 : s.flags1, c.bit) << c.id;
        EXPECT_EQ(read(c.id), 1) << c.id;
        EXPECT_TRUE(assign(c.id, 0)) << c.id;
        EXPECT_EQ(s.flags1 | s.flags2, 0) << c.id;
    }
    s = saved;
}

TEST(PrintPreferences, GridPerInchAndPageInCharactersKeepTheirLimits)
{
    PRIsettings& s = PRIthreadSettings();
    const PRIsettings saved = s;
    // Ten characters an inch are 2540 micrometres each; 0 is the default; a negative count and
    // one above 25400 are refused.
    EXPECT_TRUE(assign(99, 10));
    EXPECT_EQ(s.charWidth, 2540);
    EXPECT_EQ(read(99), 10);
    EXPECT_TRUE(assign(292, 0));
    EXPECT_EQ(s.lineHeight, 4233);
    EXPECT_FALSE(assign(99, -1));
    EXPECT_FALSE(assign(292, 25401));
    EXPECT_EQ(s.charWidth, 2540);
    // The page in characters takes 1 to 32767, and may be set only while its flag is on.
    s.flags1 = 0;
    EXPECT_EQ(read(294, 10), 0);
    s.flags1 = PRIflagPaged | PRIflagCutLines;
    EXPECT_EQ(read(294, 10), 1);
    EXPECT_EQ(read(296, 10), 1);
    EXPECT_TRUE(assign(294, 32767));
    EXPECT_FALSE(assign(294, 0));
    EXPECT_FALSE(assign(296, 32768));
    EXPECT_EQ(s.pageLength, 32767);
    EXPECT_EQ(read(294), 32767);
    // Another id is not a print setting.
    fldvalbuf result;
    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    EXPECT_FALSE(PRIprefsAttribute(300, 0, none, result));
    s = saved;
}

// The print variable takes a reference held as a notation chain (a task variable's always is)
// by the chain's kind: a class variable and a task variable both become the target, and a
// parameter that names nothing leaves none.
TEST(PrintPreferences, ThePrintVariableTakesClassAndTaskVariables)
{
    PRIsettings& s = PRIthreadSettings();
    const CALCservices calcBefore = CALCserviceTable();
    CALCservices calc = calcBefore;
    calc.notation.destroy = NOTdestroyHeldItem;
    calc.notation.getRef = NOTheldItemVariable;
    CALCsetServices(calc);
    RECREF none;
    for (std::int32_t kind : {REFkindClassVar, REFkindTaskVar}) {
        fldvalbuf value, result;
        value.setItemRef(NOTnewVariableItem(none, kind, 2, nullptr, 0), true);
        fldval* values[1] = {&value};
        notationparams p(nullptr, nullptr, values, -1);
        ASSERT_TRUE(PRIprefsAttribute(NOTidPrefPrintVariable, 9, p, result)) << kind;
        ASSERT_NE(s.target, nullptr) << kind;
        EXPECT_EQ(s.target->getKind(), kind);
        EXPECT_EQ(s.target->getNumber(), 2) << kind;
    }
    fldvalbuf empty, result;
    empty.setChar(str255(), 0);
    fldval* values[1] = {&empty};
    notationparams p(nullptr, nullptr, values, -1);
    ASSERT_TRUE(PRIprefsAttribute(NOTidPrefPrintVariable, 9, p, result));
    EXPECT_EQ(s.target, nullptr);
    CALCsetServices(calcBefore);
}

}  // namespace
