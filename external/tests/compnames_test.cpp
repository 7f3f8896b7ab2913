// Component name indexes: finding members by name and id, their parameter texts and the
// descriptors the property inspector shows them with.
#include <gtest/gtest.h>

#include <cstring>

#include "external/compdescribe.h"
#include "external/compnames.h"
#include "external/compobjects.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "external/tests/compfixture.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// A component 2000 with three properties, two of them alike in their first five letters, and
// three methods.
qlist* members(uint32_t message, int32_t id)
{
    // Null for any other component makes the script answer 0, so only component 2000 gets members.
    if (id != 2000)
        return nullptr;
    if (message == eECOmessGetProperties) {
        qlist* l = EXTTlist("iciiiii");
        // Properties get the ids 5, 6 and 7 in the order of the texts. The request test looks for
        // these ids in the messages.
        int32_t n = 5;
        for (const char* text : {"$Value:One value", "$Values:All values", "$MaxValue:The largest"}) {
            int32_t r = EXTTaddRow(*l);
            EXTTput(*l, r, 1, n++);
            EXTTput(*l, r, 2, std::string(text));
            EXTTput(*l, r, 3, 26);
        }
        return l;
    }
    if (message != eECOmessGetMethods)
        return nullptr;
    // The letters give one column each. The sixth, "l", holds a list of its own: the parameters of
    // the method.
    qlist* l = EXTTlist("iciiil");
    auto method = [&](int32_t mid, const char* text, qlist* params) {
        int32_t r = EXTTaddRow(*l);
        EXTTput(*l, r, 1, mid);
        EXTTput(*l, r, 2, std::string(text));
        EXTTput(*l, r, 3, 26);
        // A method without parameters leaves the sixth column unset, which is the case that must
        // give "()" as its signature.
        if (params)
            EXTTput(*l, r, 6, params);
    };
    auto params = [](std::initializer_list<std::tuple<const char*, int32_t, int32_t>> entries) {
        qlist* p = EXTTlist("cii");
        for (auto [name, type, flags] : entries) {
            int32_t r = EXTTaddRow(*p);
            EXTTput(*p, r, 1, std::string(name));
            EXTTput(*p, r, 2, type);
            EXTTput(*p, r, 3, flags);
        }
        return p;
    };
    // Together the methods cover the signature cases: a plain parameter, one with 0x200000 that is
    // shown with "&", and one with 0x4000 that is shown in brackets. The last method has optional
    // parameters only.
    method(20, "$SetRange:Sets it", params({{"low:From", 25, 0}, {"high:To", 26, 0x200000}, {"why:Reason", 21, 0x4000}}));
    method(21, "$Reset:Starts again", nullptr);
    method(22, "$Pick:Chooses", params({{"what:The choice", 21, 0x4000}, {"count:How many", 26, 0x4000}}));
    return l;
}

// Describes a fake library with one component and keeps pointers to the library, the component's
// entry and its name tables. TearDown destroys just the library, so entry and names must not be
// used after that.
class ComponentNames : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        lib = EXTTfakeLibrary("names.so");
        lib->flags |= ECOflagAlwaysActive;
        EXTTscript().answer = [](uint32_t message, intptr_t wParam, EXTCompInfo& info) -> int32_t {
            switch (message) {
            case eECOmessGetVersion: return 0x20003;
            case eECOmessGetLibInfo:
                info.libraryId = 3;
                EXTTreturnText(info, "NAMES");
                return 1;
            case eECOmessGetCompId:
                // Index 1 gives component 2000, the id that members() knows. Any other index would
                // give an id without members.
                info.componentId = 1999 + int32_t(wParam);
                EXTTreturnText(info, "Dial");
                return 0x41;
            default: break;
            }
            if (qlist* list = members(message, info.componentId)) {
                EXTTreturnList(info, list);
                return 1;
            }
            return 0;
        };
        ASSERT_EQ(EXTCOMPdescribeLibrary(*lib, 0), 0);
        EXTCOMPappendLibrary(lib);
        entry = EXTCOMPgetComponent(*lib, 2000, false, true);
        ASSERT_NE(entry, nullptr);
        // The tables are built from the component's entry, so the library has to be described and
        // the entry fetched first.
        names = EXTCOMPnameTables(*lib, entry);
    }
    void TearDown() override
    {
        // This comes first because a test may have installed an answer that refers to its own
        // local variables, and those are gone by the time TearDown runs.
        EXTTscript().answer = nullptr;
        EXTCOMPunlinkLibrary(lib);
        EXTCOMPdestroyLibrary(lib);
        ComponentTest::TearDown();
    }
    // Gives the item row of the k-th member of a kind, counted from 0. Tests compute rows this way
    // because the place of the members in the library's item list is not fixed by the script.
    int32_t row(EXTmemberKind kind, int k)
    {
        int32_t first = 0, last = 0;
        EXTCOMPgetMemberRange(*entry, kind, first, last);
        return first + k;
    }
    extcomplib* lib = nullptr;
    extcompentry* entry = nullptr;
    extcompnames* names = nullptr;
};

TEST_F(ComponentNames, PropertiesAreFoundWithADollarOrTwoColonsAndToldApartPastFiveLetters)
{
    // One number carries both kind and row: a property is found as its negated row, a method as
    // EXTfirstMethodId minus its row, and 0 means not found.
    const int32_t value = row(EXTmemberProperties, 0), values = row(EXTmemberProperties, 1);
    // This search is strict, yet the script's text is "$Value". The index therefore holds the name
    // with its first letter lowered, as "$value".
    EXPECT_EQ(EXTCOMPfindNotationName(*names, str255("$value")), -value);
    EXPECT_EQ(EXTCOMPfindNotationName(*names, str255("::values")), -values);
    EXPECT_EQ(EXTCOMPfindNotationName(*names, str255("values")), -values);
    EXPECT_EQ(EXTCOMPfindNotationName(*names, str255("$valu")), 0) << "five letters alike are not a match";
    EXPECT_EQ(EXTCOMPfindNotationName(*names, str255("$VALUES")), 0) << "strict: case counts";
    EXPECT_EQ(EXTCOMPfindNotationName(*names, str255("$VALUES"), true), -values);
    EXPECT_EQ(EXTCOMPfindNotationName(*names, str255("$setrange"), true), 0) << "methods are not properties";
    EXPECT_EQ(EXTCOMPfindMethodName(*names, str255("$setrange"), true), EXTfirstMethodId - row(EXTmemberMethods, 0));
}

TEST_F(ComponentNames, TheIdListFollowsTheStandardIdsWithPropertiesThenMethods)
{
    const int32_t p = row(EXTmemberProperties, 0), m = row(EXTmemberMethods, 0);
    const std::vector<int16_t>& ids = EXTCOMPnameIds(*names, {40, 41});
    // The standard ids passed in come first and unchanged. If the first property were in row 10,
    // the three properties would follow as -10, -11 and -12.
    std::vector<int16_t> want = {40, 41, int16_t(-p), int16_t(-p - 1), int16_t(-p - 2)};
    for (int k = 0; k < 3; ++k)
        want.push_back(int16_t(EXTfirstMethodId - m - k));
    // A zero ends the list, which works because zero is no member's id.
    want.push_back(0);
    EXPECT_EQ(ids, want);
    str255 text;
    // The number counts the component's own members from 1 and leaves the standard ids out: 2 is
    // "$values", although the second place in the id list holds 41. With three properties and
    // three methods, 0 and 7 lie just outside the range.
    ASSERT_TRUE(EXTCOMPnameText(*names, 2, text, false, false));
    EXPECT_EQ(EXTTtextOf(text), "$values:All values");
    ASSERT_TRUE(EXTCOMPnameText(*names, 2, text, true, false));
    EXPECT_EQ(EXTTtextOf(text), "$values");
    ASSERT_TRUE(EXTCOMPnameText(*names, 2, text, false, true));
    EXPECT_EQ(EXTTtextOf(text), "All values");
    EXPECT_FALSE(EXTCOMPnameText(*names, 7, text, false, false));
    EXPECT_FALSE(EXTCOMPnameText(*names, 0, text, false, false));
}

TEST_F(ComponentNames, AnActiveLibrarysMembersAreComponentNames)
{
    // No library is named here, so the question is put to the libraries in the store, and both
    // properties and methods count. Case does not matter, but the whole name must match.
    EXPECT_TRUE(EXTCOMPisComponentName(str255("$maxvalue")));
    EXPECT_TRUE(EXTCOMPisComponentName(str255("::PICK")));
    EXPECT_FALSE(EXTCOMPisComponentName(str255("$maxval")));
    // Both flags have to go, since either could keep the library active. The cast brings the
    // complemented value, widened to int, back to the width of the flags.
    lib->flags &= uint16_t(~(ECOflagAlwaysActive | ECOflagActive));
    EXPECT_FALSE(EXTCOMPisComponentName(str255("$maxvalue")));
}

TEST_F(ComponentNames, ParameterTextsBracketTheOptionalOnesAndMarkReferences)
{
    // Each name gets its type letter and a capital: "low" of type 25 becomes "nLow". The bracket
    // opens before the comma when a required parameter precedes it, and at the very start when all
    // are optional, as in the third case.
    EXPECT_EQ(EXTCOMPparamSignature(*lib, row(EXTmemberMethods, 0)), "(nLow,&iHigh[,cWhy])");
    EXPECT_EQ(EXTCOMPparamSignature(*lib, row(EXTmemberMethods, 1)), "()");
    EXPECT_EQ(EXTCOMPparamSignature(*lib, row(EXTmemberMethods, 2)), "([cWhat,iCount])");
    struct letters {
        int32_t type;
        char letter;
    };
    // Type 99 is no known type and gets 'c', the same letter as type 21, so an unknown type falls
    // back to that letter.
    for (auto [type, letter] : {letters{20, 'v'}, letters{22, 'b'}, letters{23, 'd'}, letters{24, 'i'},
                                letters{25, 'n'}, letters{27, 'p'}, letters{28, 'x'}, letters{29, 'l'},
                                letters{32, 'f'}, letters{33, 'r'}, letters{35, 'i'}, letters{36, 'w'},
                                letters{37, 'o'}, letters{38, 'z'}, letters{21, 'c'}, letters{99, 'c'}})
        EXPECT_EQ(EXTCOMPtypeLetter(type), letter) << type;
}

TEST_F(ComponentNames, InspectorDescriptorsComeFromTheMemberFlags)
{
    struct row {
        int32_t id;
        int nameFlags;
        uint32_t flags;
        uint8_t tab, editor, flagsByte;
        uint16_t flagsWord;
        int routine;
    };
    // Each row gives a member id, name flags and member flags, followed by the expected
    // descriptor. The row with id -1 has every flag bit set and still expects tab 9, so a method's
    // tab does not follow from the flag bits.
    for (const row& r : {
             row{5, 1, 22, 7, 4, 0, 0, 0},                        // a boolean: tab 7, nothing to edit with
             row{5, 2, 25, 7, 3, 0, 1024, 0},                     // named like a built-in property
             row{-1, 1, 0xFFFFFFFF, 9, 12, 0, 0x0010, 0},         // a method
             row{5, 1, 0x30000000 | 0x200 | 26, 2, 2, 1, 0, EXTeditByField},
             row{5, 1, 0x100 | 0x40000 | 21, 7, 5, 0, 0x0103, EXTeditByField},
             row{5, 1, 0x100000 | 21, 7, 11, 1, 0x0001, EXTeditByField},
             row{5, 1, 0x90000000 | 0x800 | 0x8000 | 0x10000 | 0x400000 | 0x400 | 21, 13, 1, 0, 0x009E, 0},
             row{5, 1, 0x02000000, 7, 10, 1, 0, EXTeditByInspector},
             row{5, 1, 0x06000000, 7, 1, 1, 0x0006, EXTeditByInspector},
             row{5, 1, 0x0A000000, 7, 0, 1, 0, 0},                 // a family without an editor
             row{EXTinspectorAction1, 1, 0x80000000, 8, 1, 1, 0x0002, EXTeditByField}}) {
        EXTinspectorDescriptor d = EXTCOMPinspectorDescriptor(r.id, r.nameFlags, r.flags);
        EXPECT_EQ(d.tab, r.tab) << std::hex << r.flags;
        EXPECT_EQ(d.editor, r.editor) << std::hex << r.flags;
        EXPECT_EQ(d.flags, r.flagsByte) << std::hex << r.flags;
        EXPECT_EQ(d.flagsWord, r.flagsWord) << std::hex << r.flags;
        EXPECT_EQ(d.routine, r.routine) << std::hex << r.flags;
    }
}

TEST_F(ComponentNames, RequestsByNameBecomeTheMatchingComponentMessages)
{
    std::vector<std::pair<uint32_t, int32_t>> sent;  // message, member id of the first entry
    EXTTscript().answer = [&sent](uint32_t message, intptr_t, EXTCompInfo& info) -> int32_t {
        // A message may come without parameters, and it is then noted with member id 0 instead of
        // reading through a null pointer.
        sent.push_back({message, info.params ? info.params->memberId : 0});
        if (message == eECOmessMethodCall)
            EXTTreturnLong(info, 77);
        // Reading a property gets 0 here, and the request below must still be true. The request's
        // own result therefore says that a member and an operation were found, not what the
        // component returned.
        return message == eECOmessCanAssign ? 1 : 0;
    };
    auto request = [&](const char* name, int op, int subOp, fldval& result) {
        fldval n;
        n.setCharData(STRtagInternal, name, int32_t(std::strlen(name)), 0);
        EXTnotationRequest r;
        r.lib = lib;
        r.componentId = 2000;
        r.names = names;
        r.name = &n;
        r.op = op;
        r.subOp = subOp;
        r.result = &result;
        return EXTCOMPobjectRequest(r);
    };
    fldval result;
    // Name lookup accepts "$" and "::" together and ignores case, so this reaches "$SetRange" with
    // id 20.
    ASSERT_TRUE(request("$::setrange", EXTnotGet, 0, result));
    EXPECT_EQ(result.getLong(), 77) << "the method's returned value";
    ASSERT_TRUE(request("$value", EXTnotGet, 0, result));
    EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, int32_t>>{{eECOmessMethodCall, 20}, {eECOmessGetProperty, 5}}));
    sent.clear();
    ASSERT_TRUE(request("$value", EXTnotMembership, 0, result));
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_TRUE(sent.empty()) << "membership asks nothing";
    // With EXTnotMembership as the second operation, an assignment turns into the question whether
    // it would be possible. The list checked below holds eECOmessCanAssign for id 6 and no message
    // that sets the property.
    ASSERT_TRUE(request("$values", EXTnotAssign, EXTnotMembership, result));
    EXPECT_EQ(result.getLong(), 1);
    // The answer for a method is settled without the component: nothing is added to the list of
    // sent messages.
    ASSERT_TRUE(request("$reset", EXTnotCanAssign, 0, result));
    EXPECT_EQ(result.getLong(), 0) << "a method cannot be assigned";
    EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, int32_t>>{{eECOmessCanAssign, 6}}));
    ASSERT_TRUE(request("$reset", EXTnotDescription, 0, result));
    str255 text;
    result.getChar(text);
    EXPECT_EQ(EXTTtextOf(text), "Starts again");
    EXPECT_FALSE(request("$nothing", EXTnotGet, 0, result));
    EXPECT_FALSE(request("$value", 3, 0, result)) << "an operation of no request";
    EXPECT_FALSE(request("$reset", EXTnotSecondRead, 0, result));
}

}  // namespace
