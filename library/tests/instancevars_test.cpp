// Variable definitions kept by classes and methods, read and stored for the data manager, and the
// context record of each instance level.
#include "library/tests/instsupport.h"

#include "calc/valueref.h"
#include "library/classformat.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Builds a definition of integer columns with the given names. The caller owns the result and must
// delete it; storing does not take it over, so the tests delete it after the store.
recdef* named(const std::vector<const char*>& names)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    int n = 0;
    for (const char* name : names) {
        // Columns count from 1, so n is raised before its first use, and the type goes to the
        // column just named.
        RECDEFsetColumnName(*def, ++n, str255(name, STRtagInternal));
        RECDEFsetColumnType(*def, n, fftdesc{fftInteger, 0, 0});
    }
    return def;
}

// Reads the names and deletes the definition, which must not be used afterwards. Null and an empty
// definition both give an empty list, so a test that has to tell them apart compares with nullptr
// itself.
std::vector<std::string> namesOf(recdef* def)
{
    std::vector<std::string> out;
    for (int n = 1; def && n <= RECDEFcolumnCount(def); ++n) {
        str255 name;
        RECDEFgetColumnName(*def, n, name);
        // Copied by length, without relying on a terminating zero.
        out.emplace_back(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    }
    RECDEFdelete(def);
    return out;
}

using Names = std::vector<std::string>;

class InstanceVariables : public InstanceTest {};

TEST_F(InstanceVariables, EachKindHasItsOwnSlotOfTheClass)
{
    int32_t task = makeClass("T", INSTkindTask);
    struct {
        int32_t kind;
        std::vector<const char*> names;
    } cases[] = {{REFkindClassVar, {"c1", "c2"}}, {REFkindInstanceVar, {"i1"}}, {REFkindTaskVar, {"t1", "t2", "t3"}}};
    // Stores the three kinds before any is read back, so a kind that overwrote the slot of another
    // would show in the second loop.
    for (auto& c : cases) {
        recdef* def = named(c.names);
        EXPECT_EQ(INSTstoreClassVariableDef(&lib, task, c.kind, *def), 0) << c.kind;
        RECDEFdelete(def);
    }
    for (auto& c : cases)
        EXPECT_EQ(namesOf(INSTclassVariableDef(&lib, task, c.kind)), Names(c.names.begin(), c.names.end())) << c.kind;

    // An empty definition empties the slot; the kind then reads as an empty definition.
    recdef* none = named({});
    EXPECT_EQ(INSTstoreClassVariableDef(&lib, task, REFkindClassVar, *none), 0);
    RECDEFdelete(none);
    recdef* empty = INSTclassVariableDef(&lib, task, REFkindClassVar);
    // An emptied slot still answers with a definition, not null; null is kept for kinds and
    // classes that are refused.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(empty), 0);
    RECDEFdelete(empty);
}

TEST_F(InstanceVariables, KindsAndClassesThatKeepNothingAreRefused)
{
    int32_t number = makeClass("W", INSTkindWindow);
    recdef* def = named({"x"});
    // Two refusals are told apart: 1 for a kind that a class does not keep, FMTerrNoRecord for a
    // class or library that cannot be found.
    EXPECT_EQ(INSTstoreClassVariableDef(&lib, number, REFkindLocal, *def), 1) << "a class keeps no locals";
    EXPECT_EQ(INSTstoreClassVariableDef(&lib, number, REFkindHash, *def), 1);
    EXPECT_EQ(INSTstoreClassVariableDef(&lib, 9999, REFkindClassVar, *def), FMTerrNoRecord) << "no such class";
    EXPECT_EQ(INSTstoreClassVariableDef(nullptr, number, REFkindClassVar, *def), FMTerrNoRecord);
    RECDEFdelete(def);
    EXPECT_EQ(INSTclassVariableDef(&lib, number, REFkindLocal), nullptr);
    EXPECT_EQ(INSTclassVariableDef(&lib, 9999, REFkindClassVar), nullptr);
    // The address belongs to a four-byte integer, so reading it as a library would run past it.
    // The pointer must be checked before it is followed.
    EXPECT_EQ(INSTclassVariableDef(reinterpret_cast<tqappfile*>(&number), number, REFkindClassVar), nullptr)
        << "a pointer that names no library is never read";
}

TEST_F(InstanceVariables, ASlotThatHoldsSomethingElseReadsAsNoVariables)
{
    int32_t number = makeClass("D", INSTkindWindow);
    {
        int error = 0;
        // The inner block ends format before the definition is read back, so the read does not
        // meet a class that is still open here.
        APPFMT format(&lib, number, error);
        ASSERT_EQ(error, 0);
        fldval* v = format.getSlot(INSTslotClassVars, true, error);
        ASSERT_NE(v, nullptr);
        // Puts plain text where a definition belongs; the reader has to check what the slot holds
        // before using it as one.
        v->setChar(str255("not a definition", STRtagInternal), 0);
        format.markSlotChanged(INSTslotClassVars);
    }
    recdef* def = INSTclassVariableDef(&lib, number, REFkindClassVar);
    // Foreign content counts as no variables, the same answer as for an emptied slot, not as a
    // refusal.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(def), 0);
    RECDEFdelete(def);
}

TEST_F(InstanceVariables, AMethodKeepsItsParametersAndLocals)
{
    int32_t number = makeClass("M", INSTkindWindow);
    recdef* def = named({"p", "l"});
    EXPECT_EQ(INSTstoreMethodVariableDef(&lib, number, 0, 2, *def), 0);
    // One above the highest method number, the first value out of range.
    EXPECT_EQ(INSTstoreMethodVariableDef(&lib, number, 0, INSTmaxMethod + 1, *def), 1);
    RECDEFdelete(def);
    EXPECT_EQ(namesOf(INSTmethodVariableDef(&lib, number, 0, 2)), (Names{"p", "l"}));
    EXPECT_EQ(namesOf(INSTmethodVariableDef(&lib, number, 0, 3)), Names{}) << "a method without variables";
    // A negative method number is refused with null, while method 3 above is in range.
    EXPECT_EQ(INSTmethodVariableDef(&lib, number, 0, -1), nullptr);

    // The same through a context record of the class: the line is the item, method the index.
    RECREF ctx;
    ctx.setClass(&lib, number);
    EXPECT_EQ(namesOf(INSTcontextDef(ctx, REFkindLocal, 2, 0)), (Names{"p", "l"}));
    EXPECT_EQ(INSTcontextDef(ctx, REFkindLocal, -1, 0), nullptr);
    recdef* more = named({"p", "l", "m"});
    // Storing replaces the whole definition, so the list holds the old names again along with the
    // new one.
    EXPECT_EQ(INSTstoreContextDef(ctx, REFkindLocal, 2, 0, *more), 0);
    RECDEFdelete(more);
    EXPECT_EQ(namesOf(INSTcontextDef(ctx, REFkindLocal, 2, 0)), (Names{"p", "l", "m"}));
}

TEST_F(InstanceVariables, ClassVariablesAreTheGroupOfALibraryAndItsBiasedClass)
{
    int32_t number = makeClass("G", INSTkindWindow);
    recdef* def = named({"shared"});
    // Asserted, because the group read below has nothing to find if this store fails.
    ASSERT_EQ(INSTstoreClassVariableDef(&lib, number, REFkindClassVar, *def), 0);
    RECDEFdelete(def);
    EXPECT_EQ(namesOf(INSTgroupDef(&lib, REFbiasClass(number))), Names{"shared"});
    // The same number without the bias: the bias alone decides which of the two meanings a key
    // has.
    EXPECT_EQ(INSTgroupDef(&lib, number), nullptr) << "an unbiased key is a file class, not class variables";
    EXPECT_EQ(INSTgroupDef(&number, REFbiasClass(number)), nullptr);
}

TEST_F(InstanceVariables, EveryLevelHasAContextRecordOfItsOwn)
{
    int32_t base = makeClass("Base", INSTkindWindow);
    int32_t sub = makeClass("Sub", INSTkindWindow, "Base");
    appinst* i = make(sub, "i");
    ASSERT_NE(i->next, nullptr);
    instlevel* super = i->next.get();
    // The pointer leads into the level itself, so a level copied byte by byte would still refer to
    // the record of the old one.
    EXPECT_EQ(i->variables, &i->levelContext);
    EXPECT_EQ(i->levelContext.instance, static_cast<instlevel*>(i));
    EXPECT_EQ(i->levelContext.owner, &lib);
    // The record holds the biased number, the same form of key that INSTgroupDef takes for class
    // variables.
    EXPECT_EQ(i->levelContext.classId, REFbiasClass(sub));
    EXPECT_EQ(i->levelContext.movedToParent, 0);
    EXPECT_EQ(super->variables, &super->levelContext);
    // The record names its own level and not the whole instance, which is what keeps the variables
    // of Sub and Base apart.
    EXPECT_EQ(super->levelContext.instance, super);
    EXPECT_EQ(super->levelContext.classId, REFbiasClass(base));
    EXPECT_EQ(super->levelContext.movedToParent, 1) << "a superclass level";
}

}  // namespace
