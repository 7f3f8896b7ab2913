// What the inspector learns of a component: the ids it lists (standard ones replaced or added by
// member flags, hidden members left out), member names and descriptions, descriptors by notation
// id, value ranges, and the action button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "external/compdescribe.h"
#include "external/compfield.h"
#include "external/compinspector.h"
#include "external/compnames.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "external/tests/compfixture.h"
#include "library/systables.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int propTop = 401, propDataName = 443;

// Component 3000: six properties and three methods with the flags the inspector follows.
qlist* members(uint32_t message, int32_t id)
{
    if (id != 3000)
        return nullptr;
    if (message == eECOmessGetProperties) {
        qlist* l = EXTTlist("iciiiii");
        struct p {
            int32_t id;
            const char* text;
            int32_t type, flags, first, last;
        };
        for (const p& m : {p{5, "$value:The value", 26, 0, 0, 0},
                           p{-propTop, "$top:Its own top", 26, 0x800000, 0, 0},
                           p{7, "$secret", 26, 0x2000, 0, 0},
                           p{8, "$bound:Its data", 21, 0x1000, 0, 0},
                           p{9, "$name:Named like a built-in", 21, 0, 0, 0},
                           p{10, "$level:From one to nine", 26, 0x80000, 1, 9}}) {
            int32_t r = EXTTaddRow(*l);
            EXTTput(*l, r, 1, m.id);
            EXTTput(*l, r, 2, std::string(m.text));
            EXTTput(*l, r, 3, m.type);
            EXTTput(*l, r, 4, m.flags);
            EXTTput(*l, r, 5, 0);
            EXTTput(*l, r, 6, m.first);
            EXTTput(*l, r, 7, m.last);
        }
        return l;
    }
    if (message != eECOmessGetMethods)
        return nullptr;
    qlist* l = EXTTlist("iciiil");
    auto method = [&](int32_t mid, const char* text, int32_t flags, qlist* params) {
        int32_t r = EXTTaddRow(*l);
        EXTTput(*l, r, 1, mid);
        EXTTput(*l, r, 2, std::string(text));
        EXTTput(*l, r, 3, 26);
        EXTTput(*l, r, 4, flags);
        if (params)
            EXTTput(*l, r, 6, params);
    };
    qlist* params = EXTTlist("cii");
    for (auto [name, type, flags] : {std::tuple<const char*, int32_t, int32_t>{"from:Start", 26, 0},
                                     {"why:Reason", 21, 0x4000}}) {
        int32_t r = EXTTaddRow(*params);
        EXTTput(*params, r, 1, std::string(name));
        EXTTput(*params, r, 2, type);
        EXTTput(*params, r, 3, flags);
    }
    method(21, "$move:Moves it", 0, params);
    method(EXTinspectorAction1, "$setup:Sets it up", 0, nullptr);
    method(22, "$internal", 0x2000, nullptr);
    return l;
}

class ComponentInspector : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        lib = EXTTfakeLibrary("inspect.so");
        lib->flags |= ECOflagAlwaysActive;
        EXTTscript().answer = [this](uint32_t message, intptr_t wParam, EXTCompInfo& info) -> int32_t {
            sent.push_back({message, info.params ? info.params->memberId : 0, wParam});
            switch (message) {
            case eECOmessGetLibInfo:
                info.libraryId = 4;
                EXTTreturnText(info, "LOOKS");
                return 1;
            case eECOmessGetCompId:
                info.componentId = 2999 + int32_t(wParam);
                EXTTreturnText(info, "Gauge");
                return 0x41;
            case eECOmessGetPropTabName:
                if (tabName.empty())
                    return 0;
                EXTTreturnText(info, tabName);
                return 1;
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
        entry = EXTCOMPgetComponent(*lib, 3000, false, true);
        ASSERT_NE(entry, nullptr);
        host = std::make_unique<extcompfld>(nullptr, EXTbasePlain);
        host->instance = new extcompinst(lib, 3000, entry, host.get());
        sent.clear();
    }
    void TearDown() override
    {
        host.reset();
        EXTTscript().answer = nullptr;
        EXTCOMPunlinkLibrary(lib);
        EXTCOMPdestroyLibrary(lib);
        ComponentTest::TearDown();
    }
    int32_t row(EXTmemberKind kind, int k) const { return entry->first[kind] + k; }
    int16_t methodId(int k) const { return int16_t(EXTfirstMethodId - row(EXTmemberMethods, k)); }

    struct message {
        uint32_t code;
        int32_t member;
        intptr_t wParam;
    };
    extcomplib* lib = nullptr;
    extcompentry* entry = nullptr;
    std::unique_ptr<extcompfld> host;
    std::vector<message> sent;
    std::string tabName;
};

TEST_F(ComponentInspector, TheListDropsReplacedAndHiddenMembersAndAddsTheDataNameAndActions)
{
    const std::vector<int16_t> ids = EXTFLDcomponentPropertyList(*host);
    const std::vector<int16_t>& standard = EXTFLDhostPropertyList(false, 0, EXTbasePlain, false);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), 0);
    // The standard part keeps its order, without the property the component replaces.
    std::vector<int16_t> expected;
    for (int16_t id : standard)
        if (id != 0 && id != propTop)
            expected.push_back(id);
    expected.push_back(int16_t(-row(EXTmemberMethods, 1)));  // the inspector action
    expected.push_back(propDataName);                       // asked for by "bound"
    for (int k : {0, 4, 5})                                  // value, name, level
        expected.push_back(int16_t(-row(EXTmemberProperties, k)));
    expected.push_back(methodId(0));
    expected.push_back(methodId(1));
    expected.push_back(0);
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(EXTFLDhasStandardProperty(*host, propDataName));
    EXPECT_TRUE(EXTFLDhasStandardProperty(*host, propTop)) << "the host's standard list still holds it";
    EXPECT_FALSE(EXTFLDhasStandardProperty(*host, 448)) << "a picture field's property";
    // The list is kept in the entry and made again for a report field.
    EXPECT_EQ(&EXTCOMPinspectorIds(*entry, *lib, standard, 1), &EXTCOMPinspectorIds(*entry, *lib, standard, 1));
    host->reportMode = 1;
    const std::vector<int16_t> report = EXTFLDcomponentPropertyList(*host);
    EXPECT_EQ(report.front(), 1);
    EXPECT_NE(std::find(report.begin(), report.end(), 1029), report.end()) << "a report field's own standard ids";
}

TEST(ComponentHostLists, EachBaseKindHasItsOwnOrderAndTheBackgroundListsTheirs)
{
    struct row {
        bool background;
        int folder, kind;
        bool report;
        size_t count;
        int16_t first, last;
    };
    for (const row& r : {row{true, 0, EXTbasePlain, true, 11, 25, 1091},
                         row{true, 1, EXTbasePlain, false, 12, 25, 1091},
                         row{true, 0, EXTbasePlain, false, 13, 25, 330},
                         row{false, 1, EXTbasePlain, false, 20, 1, 1091},
                         row{false, 0, EXTbasePlain, true, 18, 1, 1091},
                         row{false, 0, EXTbasePlain, false, 44, 1, 1107},
                         row{false, 0, EXTbasePicture, true, 25, 1, 987},
                         row{false, 0, EXTbasePicture, false, 60, 1, 1107},
                         row{false, 0, EXTbaseList, false, 69, 1, 1107},
                         row{false, 0, EXTbasePushButton, false, 63, 1, 1107},
                         row{false, 0, EXTbaseDropList, false, 61, 1, 1107},
                         row{false, 0, EXTbaseIconArray, false, 72, 1, 1107}}) {
        const std::vector<int16_t>& l = EXTFLDhostPropertyList(r.background, r.folder, r.kind, r.report);
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l.back(), 0);
        EXPECT_EQ(l.size() - 1, r.count) << r.kind << " " << r.report << " " << r.folder;
        EXPECT_EQ(l.front(), r.first);
        EXPECT_EQ(l[l.size() - 2], r.last);
    }
    EXPECT_EQ(EXTFLDhostPropertyList(false, 0, EXTbaseCheckBox, false),
              EXTFLDhostPropertyList(false, 0, EXTbaseRadio, false));
}

TEST_F(ComponentInspector, NamesAndDescriptionsReadAsTheNotationShowsThem)
{
    extcompinst* inst = host->instance;
    struct member {
        int id;
        const char* name;
        const char* description;
    };
    for (const member& r : {member{-row(EXTmemberProperties, 0), "$value", "The value"},
                            member{-row(EXTmemberProperties, 2), "$secret", ""},
                            member{methodId(0), "$move", "Moves it"},
                            member{-row(EXTmemberMethods, 0), "$ move()", "Moves it"}}) {
        std::string name, text;
        ASSERT_TRUE(EXTCOMPgetNotationName(inst, r.id, name)) << r.id;
        ASSERT_TRUE(EXTCOMPgetNotationDescription(inst, r.id, text)) << r.id;
        EXPECT_EQ(name, r.name) << r.id;
        EXPECT_EQ(text, r.description) << r.id;
    }
    std::string name;
    EXPECT_FALSE(EXTCOMPgetNotationName(inst, 5, name)) << "a standard id is not the component's";
    EXPECT_FALSE(EXTCOMPgetNotationName(nullptr, -1, name));
    EXPECT_FALSE(EXTCOMPgetNotationName(inst, -(entry->last[EXTmemberMethods] + 1), name));
}

TEST_F(ComponentInspector, DescriptorsFollowTheRowsFlagsAndNames)
{
    extcompinst& inst = *host->instance;
    // An integer property, a built-in name, and a method.
    EXTinspectorDescriptor value = EXTCOMPpropertyDescriptor(inst, -row(EXTmemberProperties, 0));
    EXPECT_EQ(value.editor, 2);
    EXPECT_EQ(value.tab, 7);
    EXPECT_EQ(value.flagsWord, 0);
    EXTinspectorDescriptor named = EXTCOMPpropertyDescriptor(inst, -row(EXTmemberProperties, 4));
    EXPECT_EQ(named.flagsWord, 1024);
    EXTinspectorDescriptor method = EXTCOMPpropertyDescriptor(inst, methodId(0));
    EXPECT_EQ(method.editor, 12);
    EXPECT_EQ(method.tab, 9);
    // The name flags are worked out once and kept in the row.
    EXPECT_EQ(EXTCOMPgetItemCache(*lib, row(EXTmemberProperties, 4)) & 3, 2);
    EXPECT_EQ(EXTCOMPgetItemCache(*lib, row(EXTmemberProperties, 0)) & 3, 1);

    EXTpropertyInfo info;
    ASSERT_TRUE(EXTFLDgetPropertyInfo(*host, -row(EXTmemberProperties, 3), info));
    EXPECT_EQ(info.valueType, 21);
    EXPECT_FALSE(EXTFLDgetPropertyInfo(*host, 401, info));
}

// A font property's choices are the font table's names, given without asking the component;
// another property's choices are the component's.
TEST_F(ComponentInspector, AFontPropertyOffersTheFontTableWithoutAskingTheComponent)
{
    const int32_t font = row(EXTmemberProperties, 0), level = row(EXTmemberProperties, 5);
    EXTCOMPsetItemNumber(*lib, font, EXTCOMPgetItemNumber(*lib, font) | EXTpropertyIsFont);
    auto askedForValues = [this] {
        return std::count_if(sent.begin(), sent.end(),
                             [](const message& m) { return m.code == eECOmessGetPropertyValues; });
    };
    fldval result;
    ASSERT_TRUE(host->hostAttribute(-font, EXTopChoices, nullptr, result, nullptr));
    EXPECT_EQ(askedForValues(), 0);
    ASSERT_EQ(result.type(), fftList) << "a field in no window has no table: an empty list";
    qlist* got = result.getList(false, false, false);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->rowCount(), 0);
    fldval other;
    host->hostAttribute(-level, EXTopChoices, nullptr, other, nullptr);
    EXPECT_EQ(askedForValues(), 1);

    LIBfontTable table;
    table.entries[1].name.set("Sans", STRtagOs);
    table.entries[3].name.set("Mono", STRtagOs);
    table.entries[EXTfontTableChoices + 1].name.set("Beyond", STRtagOs);
    std::unique_ptr<qlist> names = EXTFLDfontChoices(&table);
    ASSERT_EQ(names->rowCount(), 3) << "entry i on line i; entries past 16 are not offered";
    for (auto [line, text] : {std::pair<int, const char*>{1, "Sans"}, {2, ""}, {3, "Mono"}}) {
        str255 cell;
        names->getColValRef(line, 1, false)->getChar(cell);
        cell.convertCharset(STRtagOs);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(cell.chars()), size_t(cell.length())), text) << line;
    }
    EXPECT_EQ(EXTFLDfontChoices(nullptr)->rowCount(), 0);
}

TEST_F(ComponentInspector, BoundsAndRangesComeFromThePropertyBlock)
{
    int32_t first = -1, last = -1;
    EXPECT_FALSE(EXTFLDgetItemBounds(*host, -row(EXTmemberProperties, 5), first, last)) << "a numeric range";
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 9);
    first = last = -1;
    EXPECT_TRUE(EXTFLDgetItemRange(*host, -row(EXTmemberProperties, 5), nullptr, first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 9);
    EXPECT_FALSE(EXTFLDgetItemRange(*host, -1 - entry->last[EXTmemberMethods], nullptr, first, last));
}

TEST_F(ComponentInspector, TheActionButtonCallsTheActionOrAsksThePropertyToEditItself)
{
    ASSERT_TRUE(EXTFLDinspectorAction(*host, -row(EXTmemberMethods, 1)));
    ASSERT_TRUE(EXTFLDinspectorAction(*host, -row(EXTmemberProperties, 0)));
    EXPECT_FALSE(EXTFLDinspectorAction(*host, 401));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, uint32_t(eECOmessMethodCall));
    EXPECT_EQ(sent[0].member, EXTinspectorAction1);
    EXPECT_EQ(sent[0].wParam, 0);
    // The field has no window here: the window-less form.
    EXPECT_EQ(sent[1].code, uint32_t(eECOmessSetPropertyNoWindow));
    EXPECT_EQ(sent[1].member, 5);
    EXPECT_EQ(sent[1].wParam, 1);
}

TEST_F(ComponentInspector, ThePropertyTabNameIsTheComponentsWhenItGivesOne)
{
    std::string name;
    EXPECT_FALSE(EXTFLDgetPropertyTabName(*host, name));
    tabName = "Gauge";
    ASSERT_TRUE(EXTFLDgetPropertyTabName(*host, name));
    EXPECT_EQ(name, "Gauge");
}

TEST_F(ComponentInspector, CopiedIndexesFindTheSameMembersWithoutSharingAnIndex)
{
    extcompnames* names = EXTCOMPnameTables(*lib, entry);
    std::unique_ptr<extcompnames> copy = EXTCOMPcopyNames(*names);
    ASSERT_TRUE(copy->properties);
    EXPECT_NE(copy->properties.get(), names->properties.get());
    EXPECT_EQ(copy->properties->keys(), names->properties->keys());
    EXPECT_EQ(EXTCOMPfindNotationName(*copy, str255("$level")), -row(EXTmemberProperties, 5));
    EXPECT_EQ(EXTCOMPfindMethodName(*copy, str255("move")), methodId(0));
}

}  // namespace
