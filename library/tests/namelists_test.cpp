// Name lists: sorted inserts and inherited duplicates, local variables in their stored order,
// the repair of method ids out of order, the two row variables of table classes, the methods of
// a class chain and the lines of a class.
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/namelists.h"
#include "library/tests/instsupport.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Rows count from 1 and are read in list order, so comparing the result with a vector checks the
// sorting as well as the names.
std::vector<std::string> namesOf(const namelist& list)
{
    std::vector<std::string> out;
    for (int32_t row = 1; row <= list.count(); ++row) {
        str255 name;
        list.name(row, name);
        out.push_back(textOf(name));
    }
    return out;
}

using Names = std::vector<std::string>;

// Builds a definition of integer columns from pairs of name and stored order; an order of 0 leaves
// that setting unwritten. The definition belongs to the caller, who frees it with RECDEFdelete
// once it has been stored.
recdef* variables(const std::vector<std::pair<const char*, int32_t>>& columns)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    int n = 0;
    for (auto& [name, order] : columns) {
        // This call raises n, so columns count from 1 and the two calls after it work on the
        // column just named. Their order matters for that reason.
        RECDEFsetColumnName(*def, ++n, str255(name, STRtagInternal));
        RECDEFsetColumnType(*def, n, fftdesc{fftInteger, 0, 0});
        if (order)
            RECDEFsetColumnSetting(*def, n, order);
    }
    return def;
}

class NameLists : public InstanceTest {
protected:
    // Names the methods of one line from position 0 upwards and then saves the class, since later
    // readers open a format of their own. A failed ASSERT leaves this helper only; the calling
    // test runs on.
    void addMethods(int32_t cls, int line, const std::vector<std::string>& names)
    {
        int error = 0;
        INSTFMT f(&lib, cls, error);
        ASSERT_EQ(error, 0);
        for (size_t i = 0; i < names.size(); ++i) {
            f.setPosition(line, int(i));
            ASSERT_EQ(f.setMethodName(text(names[i])), 0);
        }
        f.saveClass(true);
    }
};

}  // namespace

TEST_F(NameLists, InheritedDuplicatesAreRefusedOwnOnesKept)
{
    namelist list;
    NAMEref ref{&lib, 5, 126, 1};
    EXPECT_EQ(list.insert(text("beta"), false, ref, 0, 0), 1);
    // Insert answers the row the name landed in. Alpha sorts before beta and therefore also gets
    // row 1, which moves beta to row 2.
    EXPECT_EQ(list.insert(text("Alpha"), false, ref, 0, 0), 1);
    EXPECT_GT(list.insert(text("alpha"), false, ref, 0, 0), 0) << "an own name twice gives two rows";
    EXPECT_EQ(list.insert(text("ALPHA"), true, ref, 0, 0), 0) << "an inherited name already listed is refused";
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(namesOf(list), (Names{"alpha", "Alpha", "beta"}));
    EXPECT_EQ(list.find(text("BETA")), 3);
    EXPECT_EQ(list.find(text("gamma")), 0);

    // The reference comes back, its library while it is open; a copy is a list of its own.
    NAMEref back = list.reference(3);
    EXPECT_EQ(back.library, &lib);
    EXPECT_EQ(back.number, 5);
    EXPECT_EQ(back.kind, 126);
    namelist copy(list);
    copy.deleteRow(1);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(copy.count(), 2);

    // Unsorted lists append; a case-sensitive list tells names apart by case.
    namelist plain(false);
    // With sorting off, a stays behind b. The false given to the constructor makes comparison
    // depend on case, so A is not found while a is found in row 2.
    plain.sorted = false;
    plain.insert(text("b"), false, ref, 0, 0);
    plain.insert(text("a"), false, ref, 0, 0);
    EXPECT_EQ(namesOf(plain), (Names{"b", "a"}));
    EXPECT_EQ(plain.find(text("A")), 0);
    EXPECT_EQ(plain.find(text("a")), 2);
}

TEST_F(NameLists, LocalVariablesListInTheirStoredOrder)
{
    int32_t cls = makeClass("C", INSTkindObject);
    addMethods(cls, 0, {"$m"});
    recdef* def = variables({{"five", 5}, {"none", 0}, {"three", 3}, {"nine", 9}, {"also", 0}});
    ASSERT_EQ(INSTstoreMethodVariableDef(&lib, cls, 0, 0, *def), 0);
    RECDEFdelete(def);
    RECREF ctx;
    ctx.setClass(&lib, cls);
    // With the first flag true, only variables that have a stored order are listed, sorted by it:
    // 3, 5, 9. With false the others come back, sorted by name. The caller owns the returned list.
    std::unique_ptr<namelist> ordered(INSTlistVariables(ctx, REFkindLocal, true, false, 0, 0));
    EXPECT_EQ(namesOf(*ordered), (Names{"three", "five", "nine"}));
    std::unique_ptr<namelist> rest(INSTlistVariables(ctx, REFkindLocal, false, false, 0, 0));
    EXPECT_EQ(namesOf(*rest), (Names{"also", "none"}));
}

TEST_F(NameLists, TableClassesNeverListTheirRowVariables)
{
    int32_t table = makeClass("T", INSTkindTable);
    int32_t object = makeClass("O", INSTkindObject);
    // Both classes get the same three variables, so the kind of the class is the only thing that
    // can make the lists differ.
    for (int32_t cls : {table, object}) {
        recdef* def = variables({{"oldrow", 0}, {"currentrow", 0}, {"mine", 0}});
        ASSERT_EQ(INSTstoreClassVariableDef(&lib, cls, REFkindInstanceVar, *def), 0);
        RECDEFdelete(def);
    }
    RECREF ctx;
    ctx.setClass(&lib, table);
    std::unique_ptr<namelist> list(INSTlistVariables(ctx, REFkindInstanceVar, false, false));
    EXPECT_EQ(namesOf(*list), (Names{"mine"}));
    ctx.setClass(&lib, object);
    list.reset(INSTlistVariables(ctx, REFkindInstanceVar, false, false));
    EXPECT_EQ(namesOf(*list), (Names{"currentrow", "mine", "oldrow"}));
}

TEST_F(NameLists, TheRepairFlagRaisesAnIdOutOfOrder)
{
    int32_t cls = makeClass("C", INSTkindObject);
    addMethods(cls, 0, {"$a", "$b"});
    {
        int error = 0;
        INSTFMT f(&lib, cls, error);
        // Ids 40 and 7 do not rise with the position. They are saved and the class is opened
        // again, so the list meets the disorder as stored data.
        f.setMethodId(0, 0, 40);
        f.setMethodId(0, 1, 7);
        f.saveClass(true);
    }
    int error = 0;
    INSTFMT format(&lib, cls, error);
    namelist list;
    NAMEref ref{&lib, cls, NAMEkindLineMethod, 0};
    ASSERT_EQ(list.addMethod(0, format, text("$a"), false, ref, 0, 0, true), 1);
    ref.index = 1;
    ASSERT_EQ(list.addMethod(0, format, text("$b"), false, ref, 0, 1, true), 2);
    // The comparison takes the low 24 bits of the row's value. The second id becomes 41, not 8,
    // because it is worked out from the row before it and not from its own old value.
    EXPECT_EQ(list.methodId(1) & 0xFFFFFF, 40);
    EXPECT_EQ(list.methodId(2) & 0xFFFFFF, 41) << "raised to the id before plus 1";
    EXPECT_EQ(format.getMethodId(0, 1), 41) << "and written into the class";

    // Without the flag, and for inherited methods, ids stay; group -1 sorts by row.
    namelist other;
    ASSERT_EQ(other.addMethod(0, format, text("$a"), false, ref, 0, 0, false), 1);
    EXPECT_EQ(other.addMethod(-1, format, text("$z"), true, ref, 0, 1, true), 2);
    EXPECT_EQ(other.methodId(2), 2);
}

TEST_F(NameLists, MethodsOfAChainNearestFirst)
{
    int32_t base = makeClass("Base", INSTkindObject);
    int32_t sub = makeClass("Sub", INSTkindObject, "Base");
    addMethods(base, 0, {"$shared", "$baseonly", "plain"});
    addMethods(sub, 0, {"$shared", "$subonly"});
    // Both levels define $shared, and Sub, being nearer, supplies the row; Base's definition then
    // counts as an inherited duplicate. The flag keeps names that begin with $, which leaves out
    // plain.
    std::unique_ptr<namelist> list(INSTlistMethods(nullptr, ref(sub), 0, NAMEnotationOnly));
    EXPECT_EQ(namesOf(*list), (Names{"$baseonly", "$shared", "$subonly"}));
    int32_t shared = list->find(text("$shared"));
    EXPECT_FALSE(list->inherited(shared)) << "the nearer level's definition is the one listed";
    EXPECT_EQ(list->reference(shared).number, sub);
    EXPECT_TRUE(list->inherited(list->find(text("$baseonly"))));

    // Through an instance the same; every name without the flag.
    appinst* instance = make(sub, "");
    // The class reference is empty here, so the chain comes from the instance.
    list.reset(INSTlistMethods(instance, CLASSREF{}, 0, 0));
    EXPECT_EQ(namesOf(*list), (Names{"$baseonly", "$shared", "$subonly", "plain"}));
}

TEST_F(NameLists, LinesInOrderNamedOrNumbered)
{
    int32_t cls = makeClass("W", INSTkindWindow, "", {"first", "", "third"});
    std::unique_ptr<namelist> named(INSTlistLines(ref(cls), 0, false, true));
    EXPECT_EQ(namesOf(*named), (Names{"first", "third"}));
    std::unique_ptr<namelist> numbered(INSTlistLines(ref(cls), 0, true, true));
    // The unnamed line appears under its number when the third argument is true and is left out
    // otherwise. The list keeps line order; sorted by name, "2" would come first.
    EXPECT_EQ(namesOf(*numbered), (Names{"first", "2", "third"}));
    EXPECT_EQ(numbered->reference(2).index, 2);
}
