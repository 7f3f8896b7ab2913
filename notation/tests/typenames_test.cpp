// Type constants of type descriptors and the name lists of constants and classes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "notation/names.h"
#include "notation/tests/support.h"
#include "notation/typenames.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

// Checks type constants in both directions, from a descriptor and back into one, and the name
// lists of constants and classes. The list tests turn a list into "text=number" strings here, so a
// row's text and its number are compared together. Texts are converted to the internal character
// set before their bytes are taken, and rows are counted from 1. A value without a list answers an
// empty vector, the same as a list without rows. The class lists run against libraries made up in
// the test and handed in through the services table.
std::vector<std::string> rowsOf(fldval& listValue)
{
    std::vector<std::string> rows;
    qlist* list = listValue.getList(false, true, false);
    if (!list)
        return rows;
    for (int32_t n = 1; n <= list->rowCount(); ++n) {
        str255 text;
        int32_t value = 0;
        list->getTextRow(n, text, value);
        text.convertCharset(STRtagInternal);
        rows.push_back(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())) + "=" +
                       std::to_string(value));
    }
    return rows;
}

}  // namespace

TEST(TypeConstants, ReadFromADescriptor)
{
    // The same property answers by type: 6 gives 5 for a date of subtype 44, since 44 >> 3 is 5,
    // but 0 for an integer even though its descriptor has length 30. Property 632 gives the
    // character length 30, and 9, which names no part of a type, gives 0.
    struct row {
        int property;
        int32_t type;
        int subtype;
        int32_t length;
        int32_t value;
    } rows[] = {
        {4, fftList, 255, 0, fftList},  // a plain list
        {441, fftList, 1, 0, 229},      // a row reads as list subtype times 100 plus 129
        {5, fftDate, 44, 0, 1000},      // every date subtype ending in 4 reads as 1000
        {6, fftDate, 44, 0, 5},         // a date's length is its subtype shifted by 3
        {632, fftChar, 0, 30, 30},     {6, fftInteger, 0, 30, 0}, {9, fftChar, 0, 30, 0},  // not a type property
    };
    for (const row& r : rows) {
        fldvalbuf v;
        NOTtypeConstant(r.property, r.type, r.subtype, r.length, v);
        EXPECT_EQ(v.getLong(), r.value) << r.property << " " << r.type;
    }
    // Lists and objects give their class as the subtype.
    fldvalbuf cls;
    str255 name("Schema1");
    NOTtypeConstantEx(600, fftList, 0, 0, name, cls);
    EXPECT_EQ(textOf(cls), "Schema1");
}

TEST(TypeConstants, AssignedToADescriptor)
{
    // A date keeps its length inside the subtype as length * 8 + 4: 1005 gives 5 * 8 + 4 = 44, and
    // length 0 gives 4. A subtype of -3 is stored as 0. Values can be accepted without effect,
    // such as date length 31, so ok alone does not mean that the descriptor changed.
    struct row {
        const char* what;
        int property;
        fftdesc before;
        int32_t value;
        bool ok;
        fftdesc after;
    } rows[] = {
        {"row from 229", 4, {fftInteger, 0, 0}, 229, true, {fftList, 1, 0}},
        {"integer to character", 4, {fftInteger, 0, 0}, fftChar, true, {fftChar, 0, 100000000}},
        {"date subtype 1005", 5, {fftDate, 4, 0}, 1005, true, {fftDate, 44, 0}},
        {"date subtype below 0", 5, {fftDate, 44, 0}, -3, true, {fftDate, 0, 0}},
        {"date length 31 ignored", 6, {fftDate, 44, 0}, 31, true, {fftDate, 44, 0}},
        {"date length 0", 6, {fftDate, 44, 0}, 0, true, {fftDate, 4, 0}},
        {"unknown type", 4, {fftInteger, 0, 0}, 12345, false, {fftInteger, 0, 0}},
    };
    for (const row& r : rows) {
        fftdesc type = r.before;
        fldvalbuf v;
        v.setLong(r.value);
        EXPECT_EQ(NOTsetFieldTypePart(r.property, v, type), r.ok) << r.what;
        // Compared for refused rows too: an unknown type must leave all three parts as they were.
        EXPECT_EQ(type.type, r.after.type) << r.what;
        EXPECT_EQ(type.subtype, r.after.subtype) << r.what;
        EXPECT_EQ(type.length, r.after.length) << r.what;
    }
}

TEST(NameLists, ConstantsLeaveUnnamedIdsOut)
{
    fldvalbuf list;
    // The range takes in ids that have no name; they leave no empty row behind, and the number in
    // a row is the constant's id.
    EXPECT_TRUE(NOTconstantNameList(list, 0, 3));
    std::vector<std::string> rows = rowsOf(list);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "kFalse=1");
    EXPECT_EQ(rows[1], "kTrue=2");
}

TEST(NameLists, ClassesOfLibraries)
{
    // These stand in for libraries by address alone; their values are not used. design is the one
    // that openLibraries does not report.
    int own = 0, other = 0, design = 0;
    struct cls {
        void* library;
        const char* name;
        int kind;
    };
    std::vector<cls> classes = {
        {&own, "wMain", 2},      {&own, "sPeople", 9},  {&own, "qSales", 12},
        {&other, "tOrders", 10}, {&other, "wOther", 2}, {&design, "sDesign", 9},
    };
    NOTservices s;
    // other is listed before own, so the table list below shows that the variable's own library
    // comes first whatever order the libraries are open in.
    s.openLibraries = [&](std::vector<void*>& out) { out = {&other, &own}; };
    std::vector<std::pair<void*, bool>> asked;
    // Kind 0 asks for all classes. False means that the library cannot be asked, which is the
    // answer for design.
    s.libraryClasses = [&](void* library, int kind, bool filtered,
                           const std::function<void(const strxxx&, int)>& each) {
        asked.emplace_back(library, filtered);
        if (library != &own && library != &other)
            return false;
        for (const cls& c : classes)
            if (c.library == library && (kind == 0 || kind == c.kind)) {
                str255 name(c.name);
                each(name, c.kind);
            }
        return true;
    };
    s.classFullName = [&](void* library, const strxxx& name, strxxx& out) {
        out.set(library == &own ? "Own." : "Other.", STRtagInternal);
        out.concat(name);
    };
    // Declared after the locals that the services refer to, so it is destroyed first and the table
    // is empty before they go.
    servicesScope scope(s);

    fldvalbuf windows;
    NOTclassNameList(windows, &own, 2);
    EXPECT_EQ(rowsOf(windows), std::vector<std::string>{"wMain=0"});
    fldvalbuf closed;
    NOTclassNameList(closed, &design, 2);
    EXPECT_TRUE(rowsOf(closed).empty());

    fldvalbuf tables;
    asked.clear();
    NOTtableClassNameList(nullptr, tables, &own);
    // The empty row comes first, then own's classes by plain name and other's by full name. The
    // window classes, kind 2, are left out. One request per library brings both kind 9 and kind 12
    // from own, so the list asks for kind 0 and picks the table kinds itself.
    EXPECT_EQ(rowsOf(tables), (std::vector<std::string>{"=0", "sPeople=0", "qSales=0", "Other.tOrders=0"}));
    // The variable's own library lists its hidden classes too; the others leave theirs out.
    EXPECT_EQ(asked, (std::vector<std::pair<void*, bool>>{{&own, false}, {&other, true}}));
    // Without a library and without a variable item there is only the empty row.
    fldvalbuf bare;
    NOTtableClassNameList(nullptr, bare, nullptr);
    EXPECT_EQ(rowsOf(bare), std::vector<std::string>{"=0"});
}
