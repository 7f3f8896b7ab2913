// Describing a library and reading its tables, through a scripted component procedure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "external/compdescribe.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/tests/compfixture.h"
#include "os/bitmap.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// What the scripted library answers while it is described.
struct description {
    int32_t version = 0x20003;
    std::string name = "SCRIPTED";
    int32_t components = 1;
    std::function<qlist*(uint32_t message, int32_t id)> table;
};

class Describe : public ComponentTest {
protected:
    extcomplib* describe(const description& d, uint16_t flags, int& status, const char* file = "scripted.so")
    {
        extcomplib* lib = EXTTfakeLibrary(file);
        lib->flags |= flags;
        libs.push_back(lib);
        EXTTscript().answer = [d](uint32_t message, intptr_t wParam, EXTCompInfo& info) -> int32_t {
            switch (message) {
            case eECOmessGetVersion: return d.version;
            case eECOmessGetLibInfo:
                info.libraryId = 3;
                EXTTreturnText(info, d.name);
                return d.components;
            case eECOmessGetCompId:
                info.componentId = 1999 + int32_t(wParam);
                EXTTreturnText(info, "Comp" + std::to_string(wParam));
                return 0x41;
            default: break;
            }
            if (d.table)
                if (qlist* list = d.table(message, info.componentId)) {
                    EXTTreturnList(info, list);
                    return 1;
                }
            return 0;
        };
        status = EXTCOMPdescribeLibrary(*lib, 0);
        return lib;
    }
    void TearDown() override
    {
        EXTTscript().answer = nullptr;
        for (extcomplib* lib : libs) {
            EXTCOMPunlinkLibrary(lib);
            EXTCOMPdestroyLibrary(lib);
        }
        ComponentTest::TearDown();
    }
    std::string itemText(extcomplib& lib, int32_t row)
    {
        str255 t;
        EXTCOMPgetItemText(lib, row, t, false, false);
        t.convertCharset(STRtagOs);
        return EXTTtextOf(t);
    }
    std::vector<extcomplib*> libs;
};

// One property (id 5), one event and one method with parameters, for component 2000.
qlist* memberTable(uint32_t message, int32_t id)
{
    if (id != 2000)
        return nullptr;
    if (message == eECOmessGetProperties) {
        qlist* l = EXTTlist("iciiiii");
        int32_t r = EXTTaddRow(*l);
        EXTTput(*l, r, 1, 5);
        EXTTput(*l, r, 2, std::string("$MaxValue:The largest value"));
        EXTTput(*l, r, 3, 0x11A);  // only the low 8 bits are the type
        EXTTput(*l, r, 4, 0x1200);
        EXTTput(*l, r, 5, 2);
        EXTTput(*l, r, 6, 1);
        EXTTput(*l, r, 7, 3);
        return l;
    }
    if (message != eECOmessGetEvents && message != eECOmessGetMethods)
        return nullptr;
    qlist* params = EXTTlist("cii");
    int32_t p = EXTTaddRow(*params);
    EXTTput(*params, p, 1, std::string("amount:How much"));
    EXTTput(*params, p, 2, 25);
    p = EXTTaddRow(*params);
    EXTTput(*params, p, 1, std::string("reason:Why"));
    EXTTput(*params, p, 2, 21);
    EXTTput(*params, p, 3, 0x4000);
    qlist* l = EXTTlist("iciiil");
    int32_t r = EXTTaddRow(*l);
    EXTTput(*l, r, 1, message == eECOmessGetEvents ? 10 : 20);
    EXTTput(*l, r, 2, std::string(message == eECOmessGetEvents ? "changed:After a change" : "$SetRange:Sets it"));
    EXTTput(*l, r, 3, 26);
    EXTTput(*l, r, 6, params);
    return l;
}

TEST_F(Describe, AVersionOfZeroIsTheFirstVersion)
{
    struct {
        int32_t answer, kept;
    } cases[] = {{0, 0x10000}, {0x20003, 0x20003}};
    for (const auto& c : cases) {
        description d;
        d.version = c.answer;
        d.name = "V" + std::to_string(c.answer);
        int status = -2;
        extcomplib* lib = describe(d, 0, status);
        EXPECT_EQ(status, 0);
        int major = 0, minor = 0;
        EXPECT_EQ(EXTCOMPgetVersion(*lib, major, minor), c.kept);
        EXPECT_EQ(major, c.kept >> 16);
    }
}

TEST_F(Describe, AFreshLibraryKeepsItsNameIdAndComponentsAndAnInactiveOneReadsNoTables)
{
    description d;
    d.components = 2;
    d.table = memberTable;
    int status = -2;
    extcomplib* lib = describe(d, 0, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(EXTTtextOf(lib->name), "SCRIPTED");
    EXPECT_EQ(lib->libraryId, 3);
    EXPECT_EQ(lib->flags & ECOflagActive, 0);
    ASSERT_EQ(lib->items->rowCount(), 2);  // the two component rows only
    int32_t id = 0;
    ASSERT_TRUE(EXTCOMPfindComponentByName(*lib, str80("Comp2", STRtagOs), id));
    EXPECT_EQ(id, 2001);
    EXPECT_EQ(EXTCOMPgetComponent(*lib, 2001, false, true)->flags, 0x41);
    EXPECT_EQ(EXTCOMPgetItemLong(*lib, 2), 2001);
    EXPECT_EQ(EXTCOMPgetItemNumber(*lib, 2), 4);
    for (uint32_t message : {eECOmessGetIcon, eECOmessGetProperties, eECOmessGetConstants})
        EXPECT_EQ(EXTTscript().count(message), 0) << std::hex << message;
}

TEST_F(Describe, NoLibraryIsOneWithoutComponentsUnlessItSaysSo)
{
    description d;
    d.components = 0;
    int status = 0;
    describe(d, 0, status);
    EXPECT_EQ(status, -1);
    describe(d, ECOflagNoComponentsOk, status);
    EXPECT_EQ(status, 0);
}

TEST_F(Describe, AnEmptyOrTakenNameFailsWithItsReport)
{
    description d;
    d.name = "";
    int status = 0;
    describe(d, 0, status, "nameless.so");
    EXPECT_EQ(status, 1);
    ASSERT_EQ(trace().size(), 1u);
    EXPECT_NE(trace()[0].find("nameless.so"), std::string::npos);
    EXPECT_EQ(trace()[0].find('+'), std::string::npos);

    d.name = "TAKEN";
    extcomplib* first = describe(d, 0, status, "first.so");
    ASSERT_EQ(status, 0);
    EXTCOMPappendLibrary(first);
    describe(d, 0, status, "second.so");
    EXPECT_EQ(status, 1);
    ASSERT_EQ(trace().size(), 2u);
    EXPECT_NE(trace()[1].find("second.so"), std::string::npos);
    EXPECT_NE(trace()[1].find("TAKEN"), std::string::npos);
    // The comparison is exact: another case is another name.
    d.name = "Taken";
    describe(d, 0, status, "third.so");
    EXPECT_EQ(status, 0);
}

TEST_F(Describe, OnlyALibraryOfObjectsIsAskedForObjectsAndLibraryMethods)
{
    for (uint16_t objects : {uint16_t(0), uint16_t(ECOflagObjects)}) {
        EXTTscript().received.clear();
        description d;
        d.name = objects ? "OBJ" : "NOOBJ";
        int status = 0;
        extcomplib* lib = describe(d, ECOflagAlwaysActive | objects, status);
        ASSERT_EQ(status, 0);
        EXPECT_NE(lib->flags & ECOflagActive, 0);
        EXPECT_EQ(EXTTscript().count(eECOmessGetObjects), objects ? 1 : 0);
        EXPECT_EQ(EXTTscript().count(eECOmessGetStaticMethods), objects ? 1 : 0);
        EXPECT_EQ(EXTTscript().count(eECOmessGetConstants), 1);
    }
}

TEST_F(Describe, ReturnedTablesBecomeItemRowsWithTheirNamesAndBlocks)
{
    description d;
    d.table = memberTable;
    int status = 0;
    extcomplib* lib = describe(d, ECOflagAlwaysActive, status);
    ASSERT_EQ(status, 0);
    extcompentry* e = EXTCOMPgetComponent(*lib, 2000, false, true);
    ASSERT_NE(e, nullptr);
    int32_t first = 0, last = 0;
    EXTCOMPgetMemberRange(*e, EXTmemberProperties, first, last);
    ASSERT_EQ(first, 2);
    ASSERT_EQ(last, 2);
    EXPECT_EQ(itemText(*lib, 2), "$maxvalue:The largest value");
    EXPECT_EQ(EXTCOMPgetItemNumber(*lib, 2), 0x121A);
    std::string block = EXTCOMPgetItemDescriptor(*lib, 2);
    ASSERT_EQ(block.size(), 12u);
    int32_t words[3];
    std::memcpy(words, block.data(), 12);
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[1], 1);
    EXPECT_EQ(words[2], 3);

    EXTCOMPgetMemberRange(*e, EXTmemberEvents, first, last);
    ASSERT_EQ(first, 3);
    EXPECT_EQ(itemText(*lib, 3), text(29200) + "Changed:After a change");
    EXPECT_EQ(EXTCOMPparamCount(*lib, 3, false), 2);
    EXPECT_EQ(EXTCOMPparamCount(*lib, 3, true), 1);
    str255 name;
    EXPECT_EQ(EXTCOMPreadDescriptorEntry(*lib, 3, 1, &name, nullptr), 25);
    EXPECT_EQ(EXTTtextOf(name), text(29201) + "Amount:How much");
    EXPECT_EQ(EXTCOMPreadDescriptorEntry(*lib, 3, 2, nullptr, nullptr), 0x4015);
    EXPECT_EQ(EXTCOMPreadDescriptorEntry(*lib, 3, 2, nullptr, nullptr, true), 21);
    // An entry past the block's end has no value.
    EXPECT_EQ(EXTCOMPreadDescriptorEntry(*lib, 3, 3, nullptr, nullptr), EXTnoValueType);
    EXPECT_EQ(EXTCOMPreadDescriptorEntry(*lib, 2, 1, nullptr, nullptr), EXTnoValueType);

    EXTCOMPgetMemberRange(*e, EXTmemberMethods, first, last);
    ASSERT_EQ(first, 4);
    EXPECT_EQ(itemText(*lib, 4), "$setrange:Sets it");
}

TEST_F(Describe, TablesOfTheWrongShapeGiveWhatTheyHoldAndNothingMore)
{
    description d;
    d.table = [](uint32_t message, int32_t id) -> qlist* {
        if (id != 2000)
            return nullptr;
        qlist* l = EXTTlist(message == eECOmessGetProperties ? "ic" : "i");
        int32_t r = EXTTaddRow(*l);
        EXTTput(*l, r, 1, 8);
        if (message == eECOmessGetProperties)
            EXTTput(*l, r, 2, std::string("$Short:Two columns only"));
        return l;
    };
    int status = 0;
    extcomplib* lib = describe(d, ECOflagAlwaysActive, status);
    ASSERT_EQ(status, 0);
    extcompentry* e = EXTCOMPgetComponent(*lib, 2000, false, true);
    int32_t first = 0, last = 0;
    EXTCOMPgetMemberRange(*e, EXTmemberProperties, first, last);
    ASSERT_EQ(first, 2);
    EXPECT_EQ(itemText(*lib, 2), "$short:Two columns only");
    EXPECT_EQ(EXTCOMPgetItemNumber(*lib, 2), 0);
    EXTCOMPgetMemberRange(*e, EXTmemberEvents, first, last);
    ASSERT_EQ(first, 3);
    EXPECT_EQ(EXTCOMPparamCount(*lib, 3, false), 0);
    EXPECT_EQ(EXTCOMPreadDescriptorEntry(*lib, 3, 1, nullptr, nullptr), EXTnoValueType);
}

TEST_F(Describe, AReturnedValueOfTheWrongTypeGivesAnEmptyName)
{
    extcomplib* lib = EXTTfakeLibrary("numbers.so");
    libs.push_back(lib);
    EXTTscript().answer = [](uint32_t message, intptr_t, EXTCompInfo& info) -> int32_t {
        if (message != eECOmessGetLibInfo)
            return 0;
        EXTTreturnLong(info, 12);
        return 1;
    };
    EXPECT_EQ(EXTCOMPdescribeLibrary(*lib, 0), 1);
    ASSERT_EQ(trace().size(), 1u);
    EXPECT_NE(trace()[0].find("numbers.so"), std::string::npos);
}

TEST_F(Describe, DuplicateMemberIdsAreReportedOnlyWhileTracing)
{
    description d;
    d.table = [](uint32_t message, int32_t id) -> qlist* {
        if (message != eECOmessGetProperties || id != 2000)
            return nullptr;
        qlist* l = EXTTlist("iciiiii");
        for (const char* n : {"$a:first", "$b:second"}) {
            int32_t r = EXTTaddRow(*l);
            EXTTput(*l, r, 1, 5);
            EXTTput(*l, r, 2, std::string(n));
        }
        return l;
    };
    int status = 0;
    describe(d, ECOflagAlwaysActive, status);
    EXPECT_TRUE(trace().empty());
    EXTCOMPoption(true);
    d.name = "TRACED";
    extcomplib* lib = describe(d, ECOflagAlwaysActive, status, "traced.so");
    ASSERT_EQ(trace().size(), 1u);
    std::string expected = text(24999);
    str255 path;
    EXTCOMPgetLibraryPath(*lib, path, false, false);
    expected.replace(expected.find('+'), 1, "5");
    expected.replace(expected.find('%'), 1, "0");
    expected.replace(expected.find('$'), 1, EXTTtextOf(path));
    EXPECT_EQ(trace()[0].substr(0, expected.size()), expected);
    // The rows stay.
    EXPECT_EQ(lib->items->rowCount(), 3);
}

TEST_F(Describe, ActivatingAnActiveLibrarySendsNothingAndAnInactiveOneReadsItsTables)
{
    description d;
    d.table = memberTable;
    int status = 0;
    extcomplib* lib = describe(d, 0, status);
    ASSERT_EQ(status, 0);
    EXTTscript().received.clear();
    EXTCOMPactivate(*lib);
    EXPECT_NE(lib->flags & ECOflagActive, 0);
    EXPECT_EQ(EXTTscript().count(eECOmessGetProperties), 1);
    EXPECT_EQ(EXTTscript().count(eECOmessGetIcon), 1);
    EXPECT_EQ(lib->items->rowCount(), 4);
    EXTTscript().received.clear();
    EXTCOMPactivate(*lib);
    EXPECT_TRUE(EXTTscript().received.empty());
    EXPECT_FALSE(EXTCOMPensureActive(*lib));
    EXPECT_TRUE(EXTTscript().received.empty());
}

TEST_F(Describe, AnActiveLibrarysComponentIconsGoIntoStripsUntilTheLibraryIsGone)
{
    extcomplib* lib = EXTTfakeLibrary("icons.so");
    lib->flags |= ECOflagAlwaysActive;
    EXTTscript().answer = [](uint32_t message, intptr_t wParam, EXTCompInfo& info) -> int32_t {
        switch (message) {
        case eECOmessGetLibInfo: EXTTreturnText(info, "ICONS"); return 2;
        case eECOmessGetCompId:
            info.componentId = 1999 + int32_t(wParam);
            EXTTreturnText(info, "C" + std::to_string(wParam));
            return 0;
        case eECOmessGetIcon:
            EXPECT_EQ(wParam, 1);  // asked as active
            // The second component names something that is no bitmap: it gets no icon.
            EXTTreturnLong(info, info.componentId == 2000 ? int32_t(os::createBitmap(16, 16, 32)) : 999999);
            return 1;
        default: return 0;
        }
    };
    ASSERT_EQ(EXTCOMPdescribeLibrary(*lib, 0), 0);
    EXTiconCell first, second;
    ASSERT_TRUE(EXTCOMPgetIcon(*lib, 1, first));
    EXPECT_FALSE(EXTCOMPgetIcon(*lib, 2, second));
    EXPECT_EQ(EXTCOMPiconStripCount(), 1);
    EXTCOMPdestroyLibrary(lib);
    EXPECT_EQ(EXTCOMPiconStripCount(), 0);
}

TEST_F(Describe, TheActiveSettingIsReadByLibraryName)
{
    description d;
    d.name = "SWITCHED";
    int status = 0;
    extcomplib* lib = describe(d, 0, status);
    EXPECT_FALSE(EXTCOMPisActive(*lib));
    EXTCOMPsetActive(*lib, true);
    EXPECT_TRUE(EXTCOMPisActive(*lib));
    extcomplib* again = describe(d, 0, status, "again.so");
    EXPECT_NE(again->flags & ECOflagActive, 0);
    EXTCOMPsetActive(*lib, false);
    EXPECT_FALSE(EXTCOMPisActive(*lib));
}

}  // namespace

namespace {

// A multi-library file: the scripted procedure answers library information by the id it is asked
// from (3 gives "FIRST" with id 4, 4 gives "SECOND" with id 5).
class MultiLibrary : public Describe {
protected:
    void SetUp() override
    {
        Describe::SetUp();
        file = EXTTfakeLibrary("multi.so");
        file->flags |= ECOflagMultiLibrary;
        file->name.set("MULTI", STRtagOs);
        EXTCOMPappendLibrary(file);
        EXTTscript().answer = [](uint32_t message, intptr_t, EXTCompInfo& info) -> int32_t {
            if (message != eECOmessGetLibInfo)
                return 0;
            int32_t asked = info.libraryId;
            info.libraryId = asked + 1;
            EXTTreturnText(info, std::string("/libs/first.so\0", 15) + (asked == 3 ? "FIRST" : "SECOND"));
            return 1;
        };
    }
    void TearDown() override
    {
        EXTTscript().answer = nullptr;
        Describe::TearDown();  // the store's destruction takes the file's libraries
    }
    extcomplib* file = nullptr;
};

TEST_F(MultiLibrary, ALibraryOfTheFileUsesTheFilesProcedureAndDataWord)
{
    auto* child = new extcomplib;
    child->parent = file;
    child->items = EXTCOMPnewItemList();
    libs.push_back(child);
    file->dataWord = 11;
    EXTTscript().answer = [](uint32_t, intptr_t, EXTCompInfo& info) -> int32_t {
        EXPECT_EQ(info.dataWord, 11);
        info.dataWord = 12;
        return 7;
    };
    EXTCompInfo info;
    ECIinit(info, child, nullptr, nullptr, -1);
    EXPECT_EQ(EXTCOMPsendMessage(*child, 0, eECOmessRedraw, 0, 0, info), 7);
    EXPECT_EQ(file->dataWord, 12);
    EXPECT_EQ(child->dataWord, 0);
    // Uses of a library of the file count on the file too; an ordinary release of the file keeps it.
    ASSERT_TRUE(EXTCOMPloadLibrary(*child));
    EXPECT_EQ(child->useCount, 1);
    EXPECT_EQ(file->useCount, 2);
    EXTCOMPfreeLibrary(*child, false);
    EXTCOMPfreeLibrary(*file, false);
    EXPECT_NE(file->flags & ECOflagLoaded, 0);
}

TEST_F(MultiLibrary, AChangeListAddsTheLibraryThatFollowsAnIdAndRemovesOneNotInUse)
{
    qlist* changes = EXTTlist("iii");
    int32_t row = EXTTaddRow(*changes);
    EXTTput(*changes, row, 1, 1);
    EXTTput(*changes, row, 2, 1);
    EXTTput(*changes, row, 3, 3);
    ASSERT_TRUE(EXTCOMPapplySubLibraryList(*file, *changes));
    extcomplib* added = EXTCOMPfindLibrary(str80("FIRST", STRtagOs), true, false, false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->parent, file);
    EXPECT_EQ(added->libraryId, 4);
    EXPECT_EQ(file->libraryId, 4);
    str255 path;
    EXTCOMPgetLibraryPath(*added, path, false, true);
    EXPECT_EQ(EXTTtextOf(path), "/libs");
    EXPECT_EQ(EXTTtextOf(added->fileName), "first.so");

    EXTTput(*changes, row, 1, 4);
    EXTTput(*changes, row, 2, 0);
    EXTTput(*changes, row, 3, 0);
    ASSERT_TRUE(EXTCOMPapplySubLibraryList(*file, *changes));
    EXPECT_EQ(EXTCOMPfindLibrary(str80("FIRST", STRtagOs), true, false, false), nullptr);
    // Rows without a library id, and other actions, change nothing.
    EXTTput(*changes, row, 1, 0);
    EXPECT_FALSE(EXTCOMPapplySubLibraryList(*file, *changes));
    delete changes;
}

}  // namespace
