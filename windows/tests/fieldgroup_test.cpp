// The fields of a window or report class as groups of the notation: the ids of the containers'
// groups, the container values a new field is given, and fields added, inserted and removed in
// a container's group and in the class's own, report lines inserted and removed; each kept in
// the class.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/locale.h"
#include "datafile/dmforwards.h"
#include "exec/context.h"
#include "libbuild/libsource.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/errnums.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "values/fldval.h"
#include "windows/fieldgroup.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

namespace fs = std::filesystem;

// Turns a field kind into the constant a request takes for it, by adding 87: kind 5 would go in as
// 92. The cast is there because setConst is given a 16-bit number.
constexpr int16_t kindConst(int kind) { return int16_t(87 + kind); }

// Each test gets a freshly built library on disk, so the fields one test adds or removes never
// reach the next. The four class references give the library and number from which a test opens
// its own wrfmt.
class ClassFieldGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process id keeps test programs running side by side out of each other's folder.
        // Tests of one process share the name, so whatever is left there is removed before the
        // sources are written.
        root = fs::path(t ? t : "/tmp") / ("fldgroup-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
        // Fields 1 to 4: the box, the entry in it, the pane, the entry on its second page.
        std::ofstream(root / "src" / "wForm.cls", std::ios::binary)
            << "class wForm\nkind window\ninstancevar iName character 20\nfield groupbox gBox 10 10 80 200\n"
               "field entry eIn 20 10 20 150\ndata iName\nin gBox\n"
               "field tabpane tPages 100 10 90 300\nproperty $tabcount 2\nfield entry ePage 10 10 20 100\nin tPages 2\n";
        // This class has a variable iName of its own but no field that uses it, so a field copied
        // here can be tied to it by name. wBare has neither variables nor fields: the first field
        // it gets is number 1.
        std::ofstream(root / "src" / "wOther.cls", std::ios::binary)
            << "class wOther\nkind window\ninstancevar iName character 20\nfield entry eOwn 10 10 20 100\n";
        std::ofstream(root / "src" / "wBare.cls", std::ios::binary) << "class wBare\nkind window\n";
        std::ofstream(root / "src" / "rList.cls", std::ios::binary)
            << "class rList\nkind report\nfield entry fName 3 0 12 1000\n";
        // The text sources are read into classes, the classes are written as one library file, and
        // that file is opened. Each step needs the result of the one before, hence the fatal
        // checks.
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder((root / "src").string(), classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "w.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "w.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        // The context goes into every parameter list built below, so its owner is set before a
        // test makes a request.
        ctx.owner = library;
        int kind = 0;
        ASSERT_TRUE(CLASSREF::findByName(form, str255("wForm", STRtagInternal), library, false, &kind));
        ASSERT_TRUE(CLASSREF::findByName(report, str255("rList", STRtagInternal), library, false, &kind));
        ASSERT_TRUE(CLASSREF::findByName(other, str255("wOther", STRtagInternal), library, false, &kind));
        ASSERT_TRUE(CLASSREF::findByName(bare, str255("wBare", STRtagInternal), library, false, &kind));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: libraries are closed while the data manager and
        // the main context still exist, and the folder goes last because the open library file
        // lies in it. GoogleTest also runs this when a fatal check in SetUp failed.
        APPcloseAllLibraries(true, true);
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }
    // A request of a group with values: whole numbers, or a constant, or a field item.
    struct value {
        // Says how n is read: as a plain number, as a constant such as kindConst gives, or as the
        // number of a field in the format asked.
        enum { number, constant, field } what;
        int32_t n;
    };
    // Makes one request of the fields group of a container, where container 0 is the class's own
    // group. The returned bool tells whether the request was accepted; what it yields goes into
    // result.
    bool ask(wrfmt& f, int32_t container, int code, std::vector<value> given, fldval& result)
    {
        // held owns the values and values only points at them, so both must live until the call
        // returns. The values are allocated one by one so that their addresses stay put while the
        // vector grows.
        std::vector<std::unique_ptr<fldval>> held;
        std::vector<fldval*> values;
        for (const value& v : given) {
            held.push_back(std::make_unique<fldval>());
            if (v.what == value::number)
                held.back()->setLong(v.n);
            else if (v.what == value::constant)
                held.back()->setConst(int16_t(v.n));
            else
                held.back()->setItemRef(new classfielditem(library, f.classNumber(), f.isReport() ? 3 : 2, int16_t(v.n),
                                                       nullptr, 0),
                                        true);
            values.push_back(held.back().get());
        }
        // The number of values is passed negated: two values give -2. With none, the array is null
        // and NOTnoParams takes the place of the count.
        notationparams params(nullptr, &ctx, values.empty() ? nullptr : values.data(),
                              values.empty() ? NOTnoParams : -int32_t(values.size()));
        return WRFMTfieldListAttribute(f, container, false, nullptr, WINgroupFields, code, 0, params, result);
    }
    int32_t count(wrfmt& f, int32_t container)
    {
        fldval n;
        EXPECT_TRUE(ask(f, container, NOTidCount, {}, n));
        return n.getLong();
    }
    // Makes field n the current one and leaves it so; code that relies on the current field must
    // set it again afterwards.
    std::string nameOf(wrfmt& f, int32_t n)
    {
        WRFMTsetCurrentField(f, n);
        str255 name;
        WRFMTcurrentFieldName(f, name);
        return std::string(name.cstring(STRtagInternal), size_t(name.length()));
    }
    fs::path root;
    tqappfile* library = nullptr;
    RECREF ctx;
    CLASSREF form, report, other, bare;
};

TEST(FieldGroupIds, TheContainersKindGivesTheGroupsIds)
{
    // The same kind and code can have several ids: adding to a tab pane gives 2019 with the first
    // flag and 2028 with the second. An id of 0 stands for none, as for an entry, which holds no
    // fields, or for a removal from a group box.
    struct Case {
        int kind, code;
        bool flag, flag2;
        int id;
    } cases[] = {
        {WRkindTable, NOTidAdd, false, false, 1952},     {WRkindTable, NOTidInsertAfter, true, true, 2020},
        {WRkindGroupBox, NOTidAdd, false, false, 1910},  {WRkindScrollBox, NOTidInsertBefore, true, false, 2013},
        {255, NOTidAdd, false, true, 2029},              {WRkindTabPane, NOTidAdd, true, false, 2019},
        {WRkindPagePane, NOTidInsertBefore, true, false, 2023}, {WRkindTabPane, NOTidAdd, false, true, 2028},
        {WRkindEntry, NOTidAdd, false, false, 0},        {WRkindGroupBox, NOTidRemove, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WRFMTgroupId(c.kind, c.code, c.flag, c.flag2), c.id) << c.kind << " " << c.code;
}

// Field numbers are positions in one list for the whole class, so they shift as the test goes on.
// It starts as gBox 1, eIn 2, tPages 3, ePage 4. The check box becomes 5; the entry inserted at 2
// then pushes eIn to 3, tPages to 4, ePage to 5 and the check box to 6.
TEST_F(ClassFieldGroups, AContainersGroupHoldsTheFieldsInsideItAndTakesNewOnes)
{
    {
        // This format lives only inside the block, so the counts after it are read through a newly
        // opened one and show what the class itself holds.
        wrfmt f(form.library, form.number, false);
        // Only fields lying directly on the window count here. The two entries belong to their
        // containers' groups, though all four fields are in the list.
        EXPECT_EQ(count(f, 0), 2) << "the box and the pane";
        EXPECT_EQ(count(f, 1), 1);
        EXPECT_EQ(count(f, 3), 1);
        // The box's group finds its own entry by name, not the pane's.
        fldval found, missing;
        fldval name;
        // The upper case is deliberate: the search must find eIn whatever the case of the name.
        name.setChar(str255("EIN", STRtagInternal), 0);
        fldval* values[1] = {&name};
        notationparams byName(nullptr, &ctx, values, -1);
        ASSERT_TRUE(WRFMTfieldListAttribute(f, 1, false, nullptr, WINgroupFields, NOTidFindName, 0, byName, found));
        ASSERT_NE(found.getItemRef(false, true), nullptr);
        // The parameters were given a pointer to name, so a new text in it changes what the next
        // search looks for.
        name.setChar(str255("ePage", STRtagInternal), 0);
        // A search without a match still succeeds as a request; the null item reference is what
        // tells that nothing was found.
        ASSERT_TRUE(WRFMTfieldListAttribute(f, 1, false, nullptr, WINgroupFields, NOTidFindName, 0, byName, missing));
        EXPECT_EQ(missing.getItemRef(false, true), nullptr);

        // Added to the box: inside it, at the end of the list; inserted before the entry: the
        // box's first, and the fields behind it move one number up (the pane is 4 now).
        fldval made;
        ASSERT_TRUE(ask(f, 1, NOTidAdd, {{value::constant, kindConst(WRkindCheckBox)}, {value::number, 40},
                                          {value::number, 10}, {value::number, 20}, {value::number, 120}},
                        made));
        EXPECT_EQ(count(f, 1), 2);
        // An insertion names the field to go before first, then the kind, then position and size.
        // Adding to a pane puts the page number first instead.
        ASSERT_TRUE(ask(f, 1, NOTidInsertBefore, {{value::field, 2}, {value::constant, kindConst(WRkindEntry)},
                                                   {value::number, 5}, {value::number, 5}, {value::number, 20},
                                                   {value::number, 60}},
                        made));
        EXPECT_EQ(count(f, 1), 3);
        WRFMTsetCurrentField(f, 2);
        EXPECT_EQ(WRFMTgetFieldContainer(f), 1) << "the inserted field is the box's first";
        EXPECT_EQ(f.fieldKind(), WRkindEntry);
        EXPECT_EQ(f.fieldLong(WRfldTop), 5);
        EXPECT_EQ(nameOf(f, 3), "eIn");

        // On a pane: page 2 is taken, page 0 is refused.
        ASSERT_TRUE(ask(f, 4, NOTidAdd, {{value::number, 2}, {value::constant, kindConst(WRkindEntry)},
                                          {value::number, 40}, {value::number, 10}, {value::number, 20},
                                          {value::number, 100}},
                        made));
        EXPECT_EQ(count(f, 4), 2);
        int number = 0, pane = 0;
        // No field is set first: the one just added is still current, and counting the group has
        // not moved it.
        WRFMTgetFieldContainerAndPane(f, number, pane);
        EXPECT_EQ(number, 4);
        EXPECT_EQ(pane, 2);
        EXPECT_FALSE(ask(f, 4, NOTidAdd, {{value::number, 0}, {value::constant, kindConst(WRkindEntry)},
                                           {value::number, 40}, {value::number, 10}, {value::number, 20},
                                           {value::number, 100}},
                         made));
        // A constant that is not a field kind adds nothing.
        EXPECT_FALSE(ask(f, 0, NOTidAdd, {{value::constant, 360}, {value::number, 1}}, made));
        EXPECT_EQ(count(f, 4), 2);

        // A field of another group is not removed through this one; its own is.
        fldval removed;
        // Field 5 is now ePage, which lies in the pane, so the box's group must refuse it. Field 2
        // is the entry inserted into the box; once it is gone, eIn is number 2 again and the pane
        // 3.
        EXPECT_FALSE(ask(f, 1, NOTidRemove, {{value::field, 5}}, removed));
        ASSERT_TRUE(ask(f, 1, NOTidRemove, {{value::field, 2}}, removed));
        EXPECT_EQ(count(f, 1), 2);
        EXPECT_EQ(nameOf(f, 2), "eIn");
    }
    // The class keeps the changes.
    wrfmt again(form.library, form.number, false);
    EXPECT_EQ(count(again, 1), 2);
    EXPECT_EQ(count(again, 3), 2) << "the pane, a number lower now";
}

TEST_F(ClassFieldGroups, ContainerValuesComeFromTheParametersTheContainerTakes)
{
    wrfmt f(form.library, form.number, false);
    // taken is how many parameters the container uses up. A pane takes its page and packs it above
    // the container number: page 2 of field 3 gives 2 * 65536 + 3 = 131075. Page 0 is refused, yet
    // counts as taken. Field 2 is an entry and field 99 does not exist, so both fail without
    // taking one.
    struct Case {
        int32_t container;
        std::vector<int32_t> params;
        bool ok;
        int32_t value;
        int taken;
    } cases[] = {
        {0, {}, true, 0, 0},          {1, {}, true, 1, 0},         {3, {2}, true, (2 << 16) | 3, 1},
        {3, {0}, false, 0, 1},        {2, {}, false, 0, 0},        {99, {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<fldval>> held;
        std::vector<fldval*> values;
        for (int32_t p : c.params) {
            held.push_back(std::make_unique<fldval>());
            held.back()->setLong(p);
            values.push_back(held.back().get());
        }
        notationparams params(nullptr, &ctx, values.empty() ? nullptr : values.data(),
                              values.empty() ? NOTnoParams : -int32_t(values.size()));
        // Parameters are numbered from 1. The call moves this on past those it used, so that a
        // caller can read the kind from there.
        int at = 1;
        int32_t out = -1;
        EXPECT_EQ(WRFMTcontainerValueFromParams(f, c.container, at, params, out), c.ok) << c.container;
        if (c.ok)
            EXPECT_EQ(out, c.value) << c.container;
        EXPECT_EQ(at, 1 + c.taken) << c.container;
    }
}

TEST_F(ClassFieldGroups, AReportsLinesAreInsertedAndRemovedUnderItsFields)
{
    wrfmt f(report.library, report.number, true);
    WRFMTsetCurrentField(f, 1);
    ASSERT_EQ(f.fieldLong(WRfldTop), 3);
    fldval done;
    // The second number is how many lines: three inserted take the field from 3 to 6, and two
    // removed by the next request bring it to 4.
    ASSERT_TRUE(ask(f, 0, 55, {{value::number, 2}, {value::number, 3}}, done));
    WRFMTsetCurrentField(f, 1);
    EXPECT_EQ(f.fieldLong(WRfldTop), 6) << "three lines inserted above it";
    ASSERT_TRUE(ask(f, 0, 56, {{value::number, 1}, {value::number, 2}}, done));
    WRFMTsetCurrentField(f, 1);
    EXPECT_EQ(f.fieldLong(WRfldTop), 4);
    // A window class has no lines to insert.
    wrfmt w(form.library, form.number, false);
    EXPECT_FALSE(ask(w, 0, 55, {{value::number, 2}, {value::number, 3}}, done));
}

// The data name a field of a format shows, as its class reads it.
std::string dataNameOf(wrfmt& f, int32_t n)
{
    // The data name is read from the current field, so this moves it, as nameOf does.
    WRFMTsetCurrentField(f, n);
    str255 name;
    f.getFieldDataName(name);
    return std::string(name.cstring(STRtagInternal), size_t(name.length()));
}

TEST_F(ClassFieldGroups, AFieldCopiedIntoAnotherClassNamesWhatThatClassKnowsByItsName)
{
    wrfmt source(form.library, form.number, false);
    ASSERT_EQ(dataNameOf(source, 2), "iName");
    {
        wrfmt to(other.library, other.number, false);
        // What gets copied is the current field of the source format, so it is chosen before each
        // copy.
        WRFMTsetCurrentField(source, 2);
        ASSERT_EQ(WRFMTcopyFieldFrom(to, source, true, false, true, 0), 0);
        EXPECT_EQ(to.currentField(), 2);
        EXPECT_EQ(to.fieldKind(), WRkindEntry);
        EXPECT_EQ(nameOf(to, 2), "eIn");
        EXPECT_EQ(dataNameOf(to, 2), "iName") << "the other class's own variable of that name";
        WRFMTsetCurrentField(to, 2);
        EXPECT_EQ(WRFMTgetFieldContainer(to), 0) << "the box is not copied with it";
    }
    {
        // A class without the variable: the copy shows no data rather than something else.
        wrfmt to(bare.library, bare.number, false);
        WRFMTsetCurrentField(source, 2);
        ASSERT_EQ(WRFMTcopyFieldFrom(to, source, true, true, true, 0), 0);
        // The class was empty, so the copy is field 1.
        EXPECT_EQ(dataNameOf(to, 1), "");
        WRFMTsetCurrentField(to, 1);
        for (int column : {int(WRfldTop), int(WRfldLeft), int(WRfldHeight), int(WRfldWidth)})
            EXPECT_EQ(to.fieldLong(column), 0) << column;
    }
    // Within one class: addField inserts before the current field, which is the source itself
    // here, so the copy lands at 2 and the source moves to 3; it is still what is copied.
    wrfmt& same = source;
    WRFMTsetCurrentField(same, 2);
    const int32_t ident = same.getLineLong(2);
    ASSERT_EQ(WRFMTcopyFieldFrom(same, source, false, false, false, 1), 0);
    EXPECT_EQ(same.currentField(), 2);
    EXPECT_EQ(same.getLineLong(3), ident);
    EXPECT_EQ(nameOf(same, 2), "eIn");
    EXPECT_EQ(dataNameOf(same, 2), "iName");
    WRFMTsetCurrentField(same, 2);
    EXPECT_EQ(WRFMTgetFieldContainer(same), 1);
}

}  // namespace

TEST_F(ClassFieldGroups, ANewFieldIsNamedAfterItsClassAndKind)
{
    wrfmt f(bare.library, bare.number, false);
    fldval made;
    ASSERT_TRUE(ask(f, 0, NOTidAdd, {{value::constant, kindConst(WRkindEntry)}, {value::number, 10},
                                      {value::number, 10}, {value::number, 20}, {value::number, 100}},
                    made));
    ASSERT_TRUE(ask(f, 0, NOTidAdd, {{value::constant, kindConst(WRkindCheckBox)}, {value::number, 40},
                                      {value::number, 10}, {value::number, 20}, {value::number, 100}},
                    made));
    // The name is made of the class name, the kind's name and a number, in lower case. The number
    // runs on across kinds, from 1001 to 1002.
    EXPECT_EQ(nameOf(f, 1), "wbare_kfieldentry_1001");
    EXPECT_EQ(nameOf(f, 2), "wbare_kfieldcheckbox_1002");

    // A component field is named after its component, without the words that say where the
    // component is documented; the current field stays where it was.
    struct Case {
        std::string component, stem;
    } cases[] = {
        {"Slider (nodoc)", "wbare_slider"},
        {"Colour Wash", "wbare_colour_wash"},
        {"", "wbare"},
    };
    ASSERT_EQ(WRFMTaddField(f, WRkindComponent, true, 70, 10, 20, 100, 0), 0);
    // The added field is current right after the call; its number is kept because the loop moves
    // the current field away.
    const int component = f.currentField();
    for (const Case& c : cases) {
        WRFMTsetCurrentField(f, component);
        f.setFieldColumnBytes(WRfldComponentName, c.component);
        // The component name had to be written with the component current. Moving to field 1
        // before asking for the display name lets the last check show that the call leaves the
        // current field alone.
        WRFMTsetCurrentField(f, 1);
        str255 stem;
        WRFMTlineDisplayName(f, component, stem);
        EXPECT_EQ(std::string(stem.cstring(STRtagInternal), size_t(stem.length())), c.stem) << c.component;
        EXPECT_EQ(f.currentField(), 1);
    }
}
