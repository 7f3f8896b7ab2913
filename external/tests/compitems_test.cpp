// Component libraries, their components and members in the notation: the texts of a library's
// constants, its version, and the member groups stepping over hidden properties.
#include <gtest/gtest.h>

#include <memory>
#include <cstring>
#include <string>

#include "calc/valueref.h"
#include "external/compdescribe.h"
#include "external/compitems.h"
#include "external/complibitems.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "external/tests/compfixture.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Component 2000 of library "ITEMS" with three properties, the second hidden.
qlist* members(uint32_t message, int32_t id)
{
    // A null list makes the scripted answer fall through to 0, so no other component id and no
    // message except the one for properties yields a member list.
    if (id != 2000 || message != eECOmessGetProperties)
        return nullptr;
    qlist* l = EXTTlist("iciiiii");
    // The ids run 5, 6, 7 in the order of the texts, so the hidden "$secret" is 6. The stepping
    // test relies on these numbers.
    int32_t n = 5;
    for (const char* text : {"$first:The first", "$secret:Not shown", "$last:The last"}) {
        int32_t r = EXTTaddRow(*l);
        EXTTput(*l, r, 1, n++);
        EXTTput(*l, r, 2, std::string(text));
        EXTTput(*l, r, 3, 26);
    }
    return l;
}

// Builds a fake library whose description comes from a scripted answer, links it into the store
// and takes it out again after each test. The tests then add constants, hidden flags or object
// classes to the library directly.
class ComponentItems : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        lib = EXTTfakeLibrary("items.so");
        lib->flags |= ECOflagAlwaysActive;
        // The answer has to be in place before the library is described, because the description
        // is put together from what this function returns for each message.
        EXTTscript().answer = [](uint32_t message, intptr_t wParam, EXTCompInfo& info) -> int32_t {
            switch (message) {
            // The version test reads this value back as the text "1.0": 1 in the upper 16 bits, 0
            // in the lower.
            case eECOmessGetVersion: return 0x10000;
            case eECOmessGetLibInfo:
                info.libraryId = 4;
                EXTTreturnText(info, "ITEMS");
                return 1;
            case eECOmessGetCompId:
                // Index 1 is the single component the library has. Any other index gets 0 and
                // leaves info untouched.
                if (wParam != 1)
                    return 0;
                info.componentId = 2000;
                EXTTreturnText(info, "Meter");
                return 0x41;
            default: break;
            }
            // info.componentId says whose members are wanted. The list goes back through info, and
            // the returned 1 tells this case apart from a message left unanswered.
            if (qlist* list = members(message, info.componentId)) {
                EXTTreturnList(info, list);
                return 1;
            }
            return 0;
        };
        ASSERT_EQ(EXTCOMPdescribeLibrary(*lib, 0), 0);
        EXTCOMPappendLibrary(lib);
    }
    void TearDown() override
    {
        // The script is cleared before the library is unlinked and destroyed, so nothing those
        // steps send can reach this test's answer.
        EXTTscript().answer = nullptr;
        EXTCOMPunlinkLibrary(lib);
        EXTCOMPdestroyLibrary(lib);
        ComponentTest::TearDown();
    }
    // Appends constant rows (their full texts) to the item list as the library's constants.
    void constants(std::initializer_list<const char*> texts)
    {
        for (const char* t : texts) {
            fldval id;
            id.setLong(0);
            str255 text;
            text.set(t, int(std::strlen(t)), STRtagOs);
            const int32_t row = EXTCOMPappendItem(*lib, id, 0, nullptr, &text);
            // Zero in constFirst means that there are no constants yet, so the first appended row
            // sets it and later rows leave it alone. The rows are appended back to back, which
            // keeps constFirst to constLast a range of constants without gaps.
            if (!lib->constFirst)
                lib->constFirst = row;
            lib->constLast = row;
        }
    }
    // A null prefix is passed on as null and not as an empty text, so the lookup can tell "no
    // prefix asked for" from a given one.
    std::string constantText(int32_t value, const char* prefix = nullptr)
    {
        str255 p, out;
        if (prefix)
            p.set(prefix, int(std::strlen(prefix)), STRtagOs);
        EXTCOMPconstantText(*lib, value, prefix ? &p : nullptr, out);
        return EXTTtextOf(out);
    }
    // A request of an item with at most one parameter.
    static std::unique_ptr<fldval> ask(notationitem& item, int m1, int m2, fldval* param = nullptr, int m3 = 0)
    {
        RECREF context;
        // The array has its one slot even without a parameter. The count passed along is then 0,
        // so the null pointer in it is not taken for a parameter.
        fldval* given[1] = {param};
        notationparams params(&item, &context, given, param ? -1 : 0);
        // The result lives on the heap so that a test can keep it and hand it to the following
        // request, as the walks with NOTidNext do.
        auto result = std::make_unique<fldval>();
        item.callMethod(m1, m2, m3, params, *result);
        return result;
    }
    static std::string text(fldval& v)
    {
        str255 s;
        v.getChar(s);
        return EXTTtextOf(s);
    }
    extcomplib* lib = nullptr;
};

TEST_F(ComponentItems, ConstantTextsAreFoundByValueAndPrefix)
{
    // A row reads name, value, a further field and the text that is answered, separated by colons.
    // For "kLarge:02:Large:A large one" the value 2 leads to "A large one". The last two rows
    // break this form on purpose, one in its value and one in its number of fields.
    constants({"Sizes~kSmall:01:Small:A small one", "kLarge:02:Large:A large one", "kOdd:x3:Odd:Not a number",
               "kBare:4"});
    // The library's own prefix stands before the row's name when a prefix is compared, so the
    // second row is matched as "tckLarge:02:Large:A large one". That is why "tckl" fits it and
    // "tcS" does not.
    lib->prefix.set("tc", 2, STRtagOs);
    struct {
        int32_t value;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {1, nullptr, "A small one"},   // the group's name before "~" is no part of the row
        {2, nullptr, "A large one"},   // "02" is the value 2
        {2, "tckl", "A large one"},    // the prefix is matched without regard to case
        {2, "tcS", ""},                // a prefix the row does not begin with
        {2, "tckLarge:02:Large:A large one and more", "A large one"},  // longer than the row: the value decides
        {3, nullptr, ""},              // "x3" is no number
        {4, nullptr, ""},              // no third ":"
        {9, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(constantText(c.value, c.prefix), c.expected) << c.value << " " << (c.prefix ? c.prefix : "-");
}

TEST_F(ComponentItems, ALibraryWithoutConstantsAnswersAnEmptyText)
{
    // No row was appended, so constFirst and constLast are still zero and the search must end
    // without reading a row.
    EXPECT_EQ(constantText(1), "");
}

TEST_F(ComponentItems, ALibraryItemAnswersItsVersionAndNumber)
{
    std::unique_ptr<notationitem> item(NOTnewCompLibItem(lib->name, nullptr));
    EXPECT_EQ(text(*ask(*item, EXTidVersion, NOTidValue)), "1.0");
    // The 4 is the libraryId the script gave in its answer to eECOmessGetLibInfo.
    EXPECT_EQ(ask(*item, NOTidIdent, NOTidValue)->getLong(), 4);
    EXPECT_EQ(ask(*item, EXTidLibraryCall, NOTidCanAssign)->getLong(), 0);
}

TEST_F(ComponentItems, TheComponentsGroupFindsByNameFirstAndNextButNotByNumber)
{
    std::unique_ptr<notationitem> item(NOTnewCompLibItem(lib->name, nullptr));
    // With NOTidAvailable as the third id the item says whether it supports the operation and does
    // not carry it out, so NOTidFindName can be asked here without a name.
    for (int m2 : {NOTidFindName, NOTidFirst, NOTidNext})
        EXPECT_EQ(ask(*item, EXTidComponents, m2, nullptr, NOTidAvailable)->getLong(), 1) << m2;
    EXPECT_EQ(ask(*item, EXTidComponents, NOTidMember, nullptr, NOTidAvailable)->getLong(), 0);
    fldval name;
    // The component was described as "Meter", so finding it by "meter" also shows that the search
    // ignores case.
    name.setChar(str255("meter", STRtagOs), 0);
    std::unique_ptr<fldval> found = ask(*item, EXTidComponents, NOTidFindName, &name);
    // The cast gives null both for an empty reference and for an item of another class, so a
    // single check covers both. The same pattern serves all the walks below.
    auto* component = dynamic_cast<compitem*>(found->getItemRef(false, true));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->componentId(), 2000);
}

TEST_F(ComponentItems, NextPropertyStepsOverHiddenOnesAndEndsAfterTheLast)
{
    extcompentry* e = EXTCOMPgetComponent(*lib, 2000, false, true);
    ASSERT_NE(e, nullptr);
    int32_t first = 0, last = 0;
    EXTCOMPgetMemberRange(*e, EXTmemberProperties, first, last);
    // The range includes both ends, so three properties give a difference of 2.
    ASSERT_EQ(last - first, 2);
    // Row first + 1 is "$secret" with id 6. It is hidden before the walk starts and lies between
    // two visible rows, so a walk that failed to skip it would answer 6 instead of 7.
    EXTCOMPsetItemNumber(*lib, first + 1, EXTpropertyHidden);

    compitem component(lib->name, 2000, nullptr, 0);
    std::unique_ptr<fldval> one = ask(component, EXTidProperties, NOTidFirst);
    ASSERT_EQ(one->type(), fftItemRef);
    auto* firstItem = dynamic_cast<compmemberitem*>(one->getItemRef(false, true));
    ASSERT_NE(firstItem, nullptr);
    EXPECT_EQ(firstItem->memberId(), 5);

    // The previous result is the parameter that tells NOTidNext where to go on, so one must still
    // be alive here. From id 5 the walk passes 6 and lands on 7.
    std::unique_ptr<fldval> two = ask(component, EXTidProperties, NOTidNext, one.get());
    auto* next = dynamic_cast<compmemberitem*>(two->getItemRef(false, true));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->memberId(), 7) << "the hidden property 6 is stepped over";
    // The member's text "$last:The last" is split at the colon: the name keeps its dollar sign and
    // the description is what follows.
    EXPECT_EQ(text(*ask(*next, NOTidName, NOTidValue)), "$last");
    EXPECT_EQ(text(*ask(*next, NOTidDesc, NOTidValue)), "The last");

    std::unique_ptr<fldval> none = ask(component, EXTidProperties, NOTidNext, two.get());
    EXPECT_EQ(dynamic_cast<compmemberitem*>(none->getItemRef(false, true)), nullptr);
}

// Two object classes on the library's item list, the library marked as offering objects.
TEST_F(ComponentItems, AnObjectLibraryItemWalksItsOwnClassesOnlyAndHangsUnderTheComponentLibraries)
{
    for (const char* t : {"Counter:Counts", "Timer:Times"}) {
        fldval id;
        id.setLong(0);
        str255 text;
        text.set(t, int(std::strlen(t)), STRtagOs);
        const int32_t row = EXTCOMPappendItem(*lib, id, 0, nullptr, &text);
        // The class rows form a range in the same way as the constants, with zero in objFirst
        // meaning that there is none yet.
        if (!lib->objFirst)
            lib->objFirst = row;
        lib->objLast = row;
    }
    lib->flags |= ECOflagObjects;
    std::unique_ptr<notationitem> library(NOTnewObjLibItem(lib->name, nullptr));
    ASSERT_EQ(library->kind(), EXTkindObjLibrary);
    EXPECT_EQ(text(*ask(*library, NOTidName, NOTidValue)), "ITEMS");

    std::unique_ptr<fldval> first = ask(*library, NOTidObjectClasses, NOTidFirst);
    auto* counter = dynamic_cast<objclassitem*>(first->getItemRef(false, true));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(text(*ask(*counter, NOTidName, NOTidValue)), "Counter");
    std::unique_ptr<fldval> second = ask(*library, NOTidObjectClasses, NOTidNext, first.get());
    auto* timer = dynamic_cast<objclassitem*>(second->getItemRef(false, true));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(text(*ask(*timer, NOTidName, NOTidValue)), "Timer");
    struct {
        const char* what;
        // The second entry starts as null because the value it points to is built below. It has to
        // be filled in before the loop runs.
        fldval* after;
    } ends[] = {{"after the last class", second.get()}, {"after a class of another library", nullptr}};
    fldval other;
    // The class number 1 belongs to "OTHER". The walk must compare the library as well, or it
    // would take the number as a place in its own list and answer one of its classes.
    other.setItemRef(NOTnewObjClassItem(str80("OTHER", STRtagNeutral), 1, nullptr), true);
    ends[1].after = &other;
    for (const auto& e : ends) {
        std::unique_ptr<fldval> none = ask(*library, NOTidObjectClasses, NOTidNext, e.after);
        EXPECT_EQ(dynamic_cast<objclassitem*>(none->getItemRef(false, true)), nullptr) << e.what;
    }

    // No components group, and the default parent is the component libraries' group (850).
    std::unique_ptr<fldval> components = ask(*library, EXTidComponents, NOTidFirst);
    // The library still has its component "Meter" from SetUp, so the empty answer comes from the
    // kind of item and not from a lack of components.
    EXPECT_EQ(dynamic_cast<compitem*>(components->getItemRef(false, true)), nullptr);
    std::unique_ptr<fldval> group = ask(*library, NOTidGroup, NOTidValue);
    notationitem* parent = group->getItemRef(false, true);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->id(), NOTidCompLibs);
}

}  // namespace
