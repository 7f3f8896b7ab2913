// What a class's member groups answer over a real library when no instance of the class is open:
// the instance and task variables a class defines, the fields of a file class (its own column
// definitions, whether or not a data file holds its records), and the recompile method asked what
// it is rather than called.
#include <memory>
#include <string>

#include "library/filefmt.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "notation/classitem.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/tests/libfixture.h"
#include "rows/recdef.h"

namespace {

constexpr int idFields = 151;
constexpr int idInstVarDefs = 147;
constexpr int idTaskVarDefs = 107;
constexpr int idRecompile = 1144;

class ClassMembers : public LibNotation {
protected:
    std::unique_ptr<notationitem> classItem(int32_t number, int kind)
    {
        return std::unique_ptr<notationitem>(APPFMTnewClassItem(ctx, lib, number, kind, nullptr, 0));
    }
    // The member a group gives for a call (first, by number, by name): its name, "-" for none.
    std::string memberName(notationitem* item, int group, int m2, fldval* param)
    {
        fldvalbuf out;
        if (param)
            call(item, group, m2, 0, {param}, out);
        else
            ask(item, group, m2, 0, out);
        notationitem* member = itemOf(out);
        if (!member)
            return "-";
        fldvalbuf name;
        ask(member, 1, 0, 0, name);
        return text(name);
    }
    void defineVariable(int32_t number, int32_t kind, const std::string& name)
    {
        int error = 0;
        INSTFMT f(lib, number, error);
        ASSERT_EQ(error, 0);
        recdef* vars = f.getGroupVars(kind, true);
        fftdesc type{};
        type.type = fftInteger;
        RECDEFsetColumnName(*vars, 1, internal(name));
        RECDEFsetColumnType(*vars, 1, type);
        f.setGroupVars(kind, vars, true, true);
        f.saveClass(true);
    }
};

TEST_F(ClassMembers, VariablesAClassDefinesAnswerWithoutAnInstance)
{
    struct groupcase {
        int kind;
        int group;
        int32_t variables;
        const char* name;
    } cases[] = {
        {INSTkindObject, idInstVarDefs, INSTkindInstanceVars, "iCount"},
        {INSTkindTask, idTaskVarDefs, INSTkindTaskVars, "tMode"},
    };
    for (const groupcase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t number = makeClass(lib, std::string("C") + c.name, c.kind);
        defineVariable(number, c.variables, c.name);
        auto item = classItem(number, c.kind);
        auto one = longValue(1);
        auto name = textValue(c.name);
        EXPECT_EQ(memberName(item.get(), c.group, 42, nullptr), c.name);
        EXPECT_EQ(memberName(item.get(), c.group, 41, one.get()), c.name);
        EXPECT_EQ(memberName(item.get(), c.group, 40, name.get()), c.name);
    }
}

TEST_F(ClassMembers, TheFieldsOfAFileClassAreItsColumns)
{
    int32_t file = makeClass(lib, "Cust", 1);
    ASSERT_EQ(FILEFMTappendColumn(CLASSREF{lib, file}, internal("CustName"), 0, 0, -1), 0);
    ASSERT_EQ(FILEFMTappendColumn(CLASSREF{lib, file}, internal("CustCity"), 0, 0, -1), 0);
    auto item = classItem(file, 1);
    auto two = longValue(2);
    auto name = textValue("custcity");
    EXPECT_EQ(memberName(item.get(), idFields, 42, nullptr), "CustName");
    EXPECT_EQ(memberName(item.get(), idFields, 41, two.get()), "CustCity");
    EXPECT_EQ(memberName(item.get(), idFields, 40, name.get()), "CustCity");
}

TEST_F(ClassMembers, RecompileIsDescribedWithoutRunning)
{
    // A path parser asks a name's method class and parameter count before it reads the
    // parameters: that must neither run the method nor claim it takes a parameter.
    int32_t number = makeClass(lib, "Obj", INSTkindObject);
    std::unique_ptr<notationitem> step(classItem(number, INSTkindObject).release()->createChild(ctx, idRecompile, false));
    int32_t before = lib->getClassFlags(number);
    for (int property : {7, 8}) {
        fldvalbuf out;
        step->invoke(property, 0, 0, ctx, 127, 255, nullptr, NOTnoParams, out, false);
        EXPECT_EQ(out.getLong(), 0) << property;
    }
    EXPECT_EQ(lib->getClassFlags(number), before);
}

}  // namespace
