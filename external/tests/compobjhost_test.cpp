// Objects of a component library's object class, as the object layer reaches them: the class's
// member tables read on first need, methods and properties by name (a missing one is no member),
// the messages about one object and about two, the properties moved to and from a row, and a
// whole object made, copied, stored and made again from its stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "core/thread.h"
#include "exec/context.h"
#include "external/compdescribe.h"
#include "external/compnames.h"
#include "external/compobjhost.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/tests/compfixture.h"
#include "library/instance.h"
#include "library/objects.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "sql/sqlobjects.h"
#include "values/fldval.h"

namespace {

constexpr int32_t meterId = 3000;
// The first two are properties and the others methods. The script tells members apart by these ids
// alone, so each id must be unique.
constexpr int32_t levelId = 5, tagId = 6, bumpId = 9, logonId = 11, rowsId = 12, fillId = 13;

// The object state the scripted component keeps, by the object it is told of.
struct meter {
    int32_t level = 0;
    std::string tag;
};

// Texts reach the tests in different character sets. Converting each to the system's set first
// lets them be compared with plain literals.
std::string textOf(fldval& v)
{
    str255 s;
    v.getChar(s);
    s.convertCharset(STRtagOs);
    return EXTTtextOf(s);
}

// Plays a component library with one object class. The objects' state lives in the meters map,
// keyed by object address, so a test can set or read it directly and see what the host moved
// through messages.
class ComponentObjects : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        lib = EXTTfakeLibrary("objs.so");
        lib->flags |= ECOflagAlwaysActive | ECOflagObjects;
        // The script holds a pointer to this fixture, so it must be removed in TearDown before the
        // fixture goes away.
        EXTTscript().answer = [this](uint32_t message, intptr_t wParam, EXTCompInfo& info) {
            return answer(message, wParam, info);
        };
        ASSERT_EQ(EXTCOMPdescribeLibrary(*lib, 0), 0);
        EXTCOMPappendLibrary(lib);
    }
    void TearDown() override
    {
        EXTTscript().answer = nullptr;
        EXTCOMPunlinkLibrary(lib);
        EXTCOMPdestroyLibrary(lib);
        ComponentTest::TearDown();
    }

    int32_t answer(uint32_t message, intptr_t wParam, EXTCompInfo& info)
    {
        // The callback is not given lParam, so it is taken from the script's record, where the
        // last entry belongs to the message being answered. For messages about one object it is
        // that object's address.
        const intptr_t lParam = EXTTscript().lParams.back();
        // The first entry of the parameter chain names the member a message is about. It is null
        // when a message has no parameters, hence the checks below.
        EXTParamInfo* first = info.params;
        switch (message) {
        case eECOmessGetLibInfo:
            info.libraryId = 4;
            EXTTreturnText(info, "OBJS");
            return 0;
        case eECOmessGetObjects: {
            qlist* l = EXTTlist("icic");
            EXTTput(*l, EXTTaddRow(*l), 1, meterId);
            EXTTput(*l, 1, 2, std::string("Meter:Measures what it is given"));
            EXTTreturnList(info, l);
            return 1;
        }
        case eECOmessGetProperties: {
            if (info.componentId != meterId)
                return 0;
            // Counts only property reads for this class, so that a test can tell a cached table
            // from one read again.
            ++tableReads;
            qlist* l = EXTTlist("icii");
            int32_t r = EXTTaddRow(*l);
            EXTTput(*l, r, 1, levelId);
            EXTTput(*l, r, 2, std::string("$level:How far it reads"));
            EXTTput(*l, r, 3, 26);
            r = EXTTaddRow(*l);
            EXTTput(*l, r, 1, tagId);
            EXTTput(*l, r, 2, std::string("$tag:What it is called"));
            EXTTput(*l, r, 3, 21);
            EXTTreturnList(info, l);
            return 1;
        }
        case eECOmessGetMethods: {
            if (info.componentId != meterId)
                return 0;
            qlist* l = EXTTlist("icii");
            EXTTput(*l, EXTTaddRow(*l), 1, bumpId);
            // The rows are addressed by fixed numbers 1 to 4, which holds because the list starts
            // empty and each addition appends one row.
            EXTTput(*l, 1, 2, std::string("$bump:Raises the level and answers it"));
            // A session's own: logging on, and one named like a built-in.
            EXTTput(*l, EXTTaddRow(*l), 1, logonId);
            EXTTput(*l, 2, 2, std::string("$logon:Logs on to a server"));
            EXTTput(*l, EXTTaddRow(*l), 1, rowsId);
            EXTTput(*l, 3, 2, std::string("$rowsprocessed:Rows the last statement changed"));
            EXTTput(*l, EXTTaddRow(*l), 1, fillId);
            EXTTput(*l, 4, 2, std::string("$fill:Puts the level into its parameter"));
            EXTTreturnList(info, l);
            return 1;
        }
        // A test sets changed to 1 to claim that the member tables are out of date.
        case eECOmessObjectChanged: return changed;
        case eECOmessConstruct:
            // Assigning a fresh meter also clears what an earlier object at the same address may
            // have left behind. With another wParam the message is acknowledged without touching
            // the state.
            if (wParam == 1)
                meters[lParam] = meter{};
            return 1;
        case eECOmessDestruct:
            if (wParam == 1)
                meters.erase(lParam);
            return 1;
        case eECOmessGetProperty:
            // The count check keeps an unknown object from getting an entry, which indexing the
            // map would create without notice.
            if (!first || !meters.count(lParam))
                return 0;
            if (first->memberId == levelId)
                EXTTreturnLong(info, meters[lParam].level);
            else
                EXTTreturnText(info, meters[lParam].tag);
            return 1;
        case eECOmessSetProperty:
            if (!first || !first->value)
                return 0;
            if (first->memberId == levelId)
                meters[lParam].level = static_cast<fldval*>(first->value)->getLong();
            else
                meters[lParam].tag = textOf(*static_cast<fldval*>(first->value));
            return 1;
        case eECOmessMethodCall:
            if (first && first->memberId == logonId)
                return logon(info);
            if (first && first->memberId == fillId && first->value) {
                static_cast<fldval*>(first->value)->setLong(meters[lParam].level);
                // Writing the value alone is not enough. The flag marks the parameter as changed,
                // which is how the component says that the caller should get it back.
                first->flags |= ECOparamChanged;
                return 1;
            }
            if (first && first->memberId == rowsId) {
                EXTTreturnLong(info, 7);
                return 1;
            }
            if (!first || first->memberId != bumpId)
                return 0;
            // Without a parameter the level stays as it is and is still answered. With level 10
            // and parameter 5 the result is 15.
            meters[lParam].level += first->value ? static_cast<fldval*>(first->value)->getLong() : 0;
            EXTTreturnLong(info, meters[lParam].level);
            return 1;
        case eECOmessObjectCreated: {
            // For this message lParam is the address of two object pointers, the original and its
            // copy. They are only noted; the state is not copied here, so a copy that has the
            // right level got it through its properties.
            auto* pair = reinterpret_cast<intptr_t*>(lParam);
            copies.emplace_back(pair[0], pair[1]);
            return 0;
        }
        default: return 0;
        }
    }

    // A logon answers 1 for the password "secret"; what it was given is kept (not the password).
    int32_t logon(EXTCompInfo& info)
    {
        std::vector<std::string> given;
        // Entry 0 is left out because it is the place for the result. Entries 1 to 3 are host,
        // user and password, and they are collected in the order of the chain.
        for (EXTParamInfo* p = info.params; p; p = p->next)
            if (p->number >= 1 && p->number <= 3 && p->value)
                given.push_back(textOf(*static_cast<fldval*>(p->value)));
        const bool ok = given.size() == 3 && given[2] == "secret";
        // Drops the password. The smaller of the two sizes is used because resizing a shorter list
        // to 2 would add empty texts that were not given.
        given.resize(std::min<size_t>(given.size(), 2));
        logons.push_back(given);
        // A session logged on names itself to the host through the SQL table, as "Main".
        if (ok && info.sqlTable && info.sqlTable[6]) {
            using loggedOnProc = uint8_t (*)(void*, const strxxx*, const strxxx*, const strxxx*, const strxxx*);
            str255 name("Main", STRtagInternal), host(given[0].c_str(), STRtagInternal),
                user(given[1].c_str(), STRtagInternal), database("", STRtagInternal);
            void* session = reinterpret_cast<void*>(EXTTscript().lParams.back());
            registered.push_back(
                reinterpret_cast<loggedOnProc>(info.sqlTable[6])(session, &name, &host, &user, &database));
        }
        // The value 1 or 0 is the logon's outcome, while the returned 1 says that the method was
        // handled. A refused logon is thus not mistaken for a missing method.
        EXTTreturnLong(info, ok ? 1 : 0);
        return 1;
    }

    // The class's row in the library's item list, looked up on each call instead of being stored.
    int32_t row() { return EXTOBJobjectRow(*lib, meterId); }

    extcomplib* lib = nullptr;
    std::map<intptr_t, meter> meters;
    std::vector<std::pair<intptr_t, intptr_t>> copies;
    std::vector<std::vector<std::string>> logons;
    std::vector<int> registered;  // what the host answered each session that named itself
    int32_t changed = 0;
    int tableReads = 0;
};

TEST_F(ComponentObjects, TheLibraryAndItsObjectClassesAreFoundByName)
{
    str255 name("objs", STRtagOs);
    // The library calls itself "OBJS", so this lookup ignores case. The second argument makes it
    // pass over hidden libraries, as the next lines show.
    EXPECT_EQ(EXTOBJfindLibrary(name, true), lib);
    lib->flags |= ECOflagHidden;
    EXPECT_EQ(EXTOBJfindLibrary(name, true), nullptr);
    EXPECT_EQ(EXTOBJfindLibrary(name, false), lib);
    lib->flags &= uint16_t(~ECOflagHidden);

    std::vector<LIBservices::componentItem> items;
    EXTOBJitems(lib, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].number, meterId);
    EXPECT_EQ(items[0].row, row());
    // The class text was "Meter:Measures what it is given"; the part from the colon on is cut off.
    EXPECT_EQ(items[0].text, "Meter");

    // The object layer's own lookup of a full name goes through them.
    void* found = nullptr;
    int32_t number = 0, itemRow = 0;
    // A full name has a leading dot, the library and the class. The call hands back the library as
    // an untyped pointer along with the class number and row.
    EXPECT_TRUE(EXTCOMPfindByName(str255(".OBJS.Meter", STRtagOs), found, number, itemRow, true, false));
    EXPECT_EQ(found, lib);
    EXPECT_EQ(number, meterId);
    EXPECT_FALSE(EXTCOMPfindByName(str255(".OBJS.Gauge", STRtagOs), found, number, itemRow, true, false));
}

TEST_F(ComponentObjects, ClassTablesAreReadOnFirstNeedAndAgainOnlyWhenTheComponentSaysTheyChanged)
{
    // The class id and its row are both needed: the same call with row 0 gives null at the end of
    // this test.
    extcompnames* names = EXTCOMPobjectNameTables(*lib, meterId, row(), false, 0);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(tableReads, 1);
    // The tables are searched by the bare name, without "$". Properties and methods have separate
    // tables, so "bump" is not found among the properties.
    EXPECT_NE(names->properties->find(*lib, str255("tag", STRtagOs), true), 0);
    EXPECT_NE(names->methods->find(*lib, str255("BUMP", STRtagOs), true), 0);
    EXPECT_EQ(names->properties->find(*lib, str255("bump", STRtagOs), true), 0);

    EXPECT_EQ(EXTCOMPobjectNameTables(*lib, meterId, row(), false, 0), names);
    EXPECT_EQ(tableReads, 1);
    // From here the component reports a change. The call with true does not ask it and returns the
    // tables at hand, while the next call with false asks and reads them a second time. Afterwards
    // the test uses only the newly returned pointer.
    changed = 1;
    EXPECT_EQ(EXTCOMPobjectNameTables(*lib, meterId, row(), true, 0), names);  // not asked
    extcompnames* again = EXTCOMPobjectNameTables(*lib, meterId, row(), false, 0);
    EXPECT_EQ(tableReads, 2);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->methods->find(*lib, str255("bump", STRtagOs), true), 0);
    EXPECT_EQ(EXTCOMPobjectNameTables(*lib, meterId, 0, false, 0), nullptr);
}

TEST_F(ComponentObjects, TheMethodTableIsFoundByClassNameOrThroughAnObject)
{
    std::vector<LIBservices::componentEntry> byName, byObject;
    EXPECT_TRUE(EXTOBJmethods(str255(".OBJS.Meter", STRtagOs), nullptr, byName));
    ASSERT_EQ(byName.size(), 4u);
    EXPECT_EQ(byName[0].text, "$bump:Raises the level and answers it");
    // The list still holds four methods from the call before. A failed lookup has to empty it so
    // that no methods of another class remain.
    EXPECT_FALSE(EXTOBJmethods(str255(".OBJS.Gauge", STRtagOs), nullptr, byName));
    EXPECT_TRUE(byName.empty());

    int error = 0;
    objinst* made = OBJnewFromName(str255(".OBJS.Meter", STRtagOs), error);
    ASSERT_NE(made, nullptr);
    // An empty class name makes the object's link to its component the way to the class.
    EXPECT_TRUE(EXTOBJmethods(str255("", STRtagOs), made->topLink(), byObject));
    EXPECT_EQ(byObject.size(), 4u);
    OBJrelease(made);
}

TEST_F(ComponentObjects, MembersRunByNameWithTheirParametersAndAMissingNameIsNoMember)
{
    // This object is made without a class, so the component gets no construct message for it. Its
    // state is put into the map by hand under its address.
    objinst owner(nullptr, nullptr, nullptr, 0, 0, nullptr);
    const intptr_t key = reinterpret_cast<intptr_t>(static_cast<void*>(&owner));
    meters[key].level = 10;
    // The cases build on each other and must keep their order: 10 + 5 gives 15, 15 + 2 gives 17,
    // and "$level" then reads 17.
    struct {
        const char* name;
        int given;  // -1: no parameter
        bool known;
        int32_t answer;
    } cases[] = {
        {"$bump", 5, true, 15},
        {"$BUMP", 2, true, 17},  // names are found without regard to case
        {"$level", -1, true, 17},
        {"$nosuch", 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        str255 name(c.name, STRtagOs);
        fldval value, result;
        value.setLong(c.given);
        INSTcall call;
        call.name = &name;
        call.values = c.given >= 0 ? &value : nullptr;
        call.count = c.given >= 0 ? 1 : INSTnoParameters;
        call.result = &result;
        // The counts are taken before the call so that a missing name can be shown to send neither
        // message. The component is not asked about a name that its tables do not have.
        const int calls = EXTTscript().count(eECOmessMethodCall) + EXTTscript().count(eECOmessGetProperty);
        EXPECT_EQ(EXTOBJcall(lib, meterId, owner, call), c.known);
        if (c.known)
            EXPECT_EQ(result.getLong(), c.answer);
        else
            EXPECT_EQ(EXTTscript().count(eECOmessMethodCall) + EXTTscript().count(eECOmessGetProperty), calls);
    }
    // A parameter the component changed comes back in the caller's value.
    str255 fill("$fill", STRtagOs);
    fldval target, result;
    // The value starts at 0 and the level is 17 after the cases above, so 17 can only have come
    // back from the component.
    target.setLong(0);
    INSTcall call;
    call.name = &fill;
    call.values = &target;
    call.count = 1;
    call.result = &result;
    EXPECT_TRUE(EXTOBJcall(lib, meterId, owner, call));
    EXPECT_EQ(target.getLong(), 17);
}

TEST_F(ComponentObjects, MessagesAboutTwoObjectsCarryARecordOfBoth)
{
    // Plain integers are enough, since the objects are passed on by address and the script uses
    // the addresses merely as keys.
    int a = 0, b = 0;
    EXPECT_TRUE(EXTOBJmessage(lib, meterId, OBJmsgConstruct, 1, &a, nullptr, nullptr));
    EXPECT_EQ(EXTTscript().lParams.back(), reinterpret_cast<intptr_t>(&a));
    EXTOBJmessage(lib, meterId, OBJmsgCopied, 0, &a, &b, nullptr);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], std::make_pair(reinterpret_cast<intptr_t>(&a), reinterpret_cast<intptr_t>(&b)));
    // A library the store no longer has hears nothing.
    const size_t before = EXTTscript().received.size();
    int other = 0;
    // The pointer given as library leads to an int. The host may therefore compare it with the
    // libraries in the store but must not read through it.
    EXPECT_FALSE(EXTOBJmessage(&other, meterId, OBJmsgConstruct, 1, &a, nullptr, nullptr));
    EXPECT_EQ(EXTTscript().received.size(), before);
}

TEST_F(ComponentObjects, PropertiesGoIntoARowByNameAndComeBackFromOne)
{
    objinst owner(nullptr, nullptr, nullptr, 0, 0, nullptr);
    const intptr_t key = reinterpret_cast<intptr_t>(static_cast<void*>(&owner));
    meters[key] = meter{42, "north"};
    fldval state;
    auto* row = new qlist(LSTstandard);
    row->setIsRow(true);
    state.setList(row, true, true);
    // With false the properties are read from the object into the row, and with true, further
    // down, they are written from the row into an object.
    EXTOBJstate(lib, meterId, owner, state, false);
    // The row starts without columns, so both were defined by the call, one for each property.
    // Their names drop the "$".
    ASSERT_EQ(row->colCnt(), 2);
    str255 name;
    row->getColumnName(1, 0, name);
    EXPECT_EQ(EXTTtextOf(name), "level");
    fldval cell;
    row->getColVal(1, 1, fftInteger, 0, cell);
    EXPECT_EQ(cell.getLong(), 42);
    row->getColVal(1, 2, fftChar, 0, cell);
    EXPECT_EQ(textOf(cell), "north");

    // Written back into another object; a column that names no property is left alone.
    objinst other(nullptr, nullptr, nullptr, 0, 0, nullptr);
    int column = 3;
    fftdesc type{};
    type.type = fftInteger;
    str255 extra("colour", STRtagInternal);
    // The third column is named after no property. The count of two set messages at the end shows
    // that it was passed over and not sent to the component.
    ASSERT_EQ(row->defineColumn(column, nullptr, &type, nullptr, &extra, true), 0);
    EXTOBJstate(lib, meterId, other, state, true);
    const meter& copy = meters[reinterpret_cast<intptr_t>(static_cast<void*>(&other))];
    EXPECT_EQ(copy.level, 42);
    EXPECT_EQ(copy.tag, "north");
    EXPECT_EQ(EXTTscript().count(eECOmessSetProperty), 2);
}

TEST_F(ComponentObjects, AnObjectIsMadeCopiedStoredAndMadeAgainWithItsProperties)
{
    int error = 0;
    objinst* made = OBJnewFromName(str255(".OBJS.Meter", STRtagOs), error);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->topLink(), nullptr);
    EXPECT_EQ(error, 0);
    // The state is set in the map after the object was made, because constructing it has just put
    // an empty meter there.
    meters[reinterpret_cast<intptr_t>(static_cast<void*>(made))] = meter{7, "east"};

    objinst* copy = OBJcopyInstance(*made, error);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copies.size(), 1u);
    const meter& copied = meters[reinterpret_cast<intptr_t>(static_cast<void*>(copy))];
    // The script does not copy anything when told of the copy, so the level and tag arrived by
    // reading the original's properties and setting them on the new object.
    EXPECT_EQ(copied.level, 7);
    EXPECT_EQ(copied.tag, "east");

    str255 className;
    EXTOBJclassName(*made, className);
    EXPECT_EQ(EXTTtextOf(className), ".OBJS.Meter");
    std::string bytes;
    ASSERT_TRUE(OBJtoBinary(*made, bytes));
    // Both objects are released before the stored form is read back. Their states leave the map
    // with them, so what the new object has must come from the bytes.
    OBJrelease(copy);
    OBJrelease(made);
    // At least two, one for each released object; further destruct messages would not be an error
    // here.
    EXPECT_GE(EXTTscript().count(eECOmessDestruct), 2);

    objinst* back =
        OBJnewFromBinary(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size()), error);
    ASSERT_NE(back, nullptr);
    const meter& restored = meters[reinterpret_cast<intptr_t>(static_cast<void*>(back))];
    EXPECT_EQ(restored.level, 7);
    EXPECT_EQ(restored.tag, "east");
    OBJrelease(back);
}

TEST_F(ComponentObjects, ObjectsOfALibraryOfSqlObjectsAreSessionsTheSqlLayerCallsByOperation)
{
    int error = 0;
    fldval host, user, password;
    host.setChar(str255("db", STRtagOs), 0);
    user.setChar(str255("ann", STRtagOs), 0);
    password.setChar(str255("secret", STRtagOs), 0);
    // Objects of a library that does not serve SQL objects are no sessions: the host refuses one
    // that names itself as a session.
    EXPECT_FALSE(EXTOBJisSession(lib, meterId));
    objinst* plain = OBJnewFromName(str255(".OBJS.Meter", STRtagOs), error);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(SQLOBJsessionLink(*plain), nullptr);
    // The logon itself works for this object and answers 1. What differs is the host's reply to
    // the object naming itself as a session, which is recorded as 0.
    EXPECT_EQ(SQLcallObjectMethodLong(*plain, nullptr, SQLOBJopLogon, &host, &user, &password), 1);
    EXPECT_EQ(registered, std::vector<int>{0});
    OBJrelease(plain);

    // The flag is set before the next object is made, and from then on the class counts as one of
    // sessions.
    lib->flags |= ECOflagSqlObjects;
    EXPECT_TRUE(EXTOBJisSession(lib, meterId));
    objinst* session = OBJnewFromName(str255(".OBJS.Meter", STRtagOs), error);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(SQLOBJsessionLink(*session), session->topLink());
    // A wrong password still adds to logons but does not reach the step that names the session.
    // That is why three logons stand against two registrations.
    password.setChar(str255("wrong", STRtagOs), 0);
    EXPECT_EQ(SQLcallObjectMethodLong(*session, nullptr, SQLOBJopLogon, &host, &user, &password), 0);
    password.setChar(str255("secret", STRtagOs), 0);
    EXPECT_EQ(SQLcallObjectMethodLong(*session, nullptr, SQLOBJopLogon, &host, &user, &password), 1);
    ASSERT_EQ(logons.size(), 3u);
    // The password was dropped when the logon was recorded, so only host and user remain.
    EXPECT_EQ(logons[2], (std::vector<std::string>{"db", "ann"}));
    EXPECT_EQ(registered, (std::vector<int>{0, 1}));
    // The session named itself "Main", and it is found and later removed without regard to case.
    EXPECT_EQ(SQLOBJfindSession(str255("MAIN", STRtagOs)), session->topLink());
    // An operation the layer names by a notation id reaches the method of that name; one the
    // object does not have answers nothing.
    EXPECT_EQ(SQLcallObjectMethodLong(*session, nullptr, SQLOBJopRowsProcessed), 7);
    EXPECT_EQ(SQLcallObjectMethodLong(*session, nullptr, SQLOBJopRowsFetched), 0);
    // The name is taken out while the object still exists, so the list of sessions does not keep a
    // link to a released object.
    EXPECT_TRUE(SQLOBJunregisterSession(str255("main", STRtagOs)));
    OBJrelease(session);
}

// A component's own table list: one row per entry, its text in column 2.
qlist* tableOf(std::initializer_list<const char*> texts)
{
    qlist* l = EXTTlist("ic");
    for (const char* t : texts)
        EXTTput(*l, EXTTaddRow(*l), 2, std::string(t));
    return l;
}

TEST_F(ComponentObjects, AComponentDescribesMakesAndCallsObjectsThroughTheGeneralTable)
{
    EXTCompInfo info;
    // Fills info the way a component receives it, which is where the table of host functions comes
    // from.
    ECIinit(info, lib, nullptr, nullptr, meterId);
    using newProc = void* (*)(void*, void*, int32_t);
    using describeProc = uint8_t (*)(void*, void*, void*);
    using callProc = int16_t (*)(void*, const strxxx*, void*, int32_t);
    // The table holds untyped entries, so each is cast to its signature before use. Position and
    // signature must agree, since the compiler cannot check either.
    auto make = reinterpret_cast<newProc>(info.generalTable[15]);
    auto describe = reinterpret_cast<describeProc>(info.generalTable[16]);
    auto call = reinterpret_cast<callProc>(info.generalTable[17]);

    // Without an execution context there is no task to make an object for.
    THRinit();
    // An execution context may already exist in this process. The test makes one only if there is
    // none, and remembers that so it removes only its own at the end.
    const bool ownContext = THRcurrentContext() == nullptr;
    if (ownContext) {
        EXPECT_EQ(make(lib, reinterpret_cast<void*>(intptr_t(meterId)), 0), nullptr);
        CTXcreateMain();
    }
    ASSERT_NE(THRcurrentContext(), nullptr);
    // The last argument says what the second one is: 0 for a class id carried in the pointer
    // itself, 1 for an object to copy, 2 for a class name. Another mode, such as 9 below, gives
    // null.
    auto* byId = static_cast<objinst*>(make(lib, reinterpret_cast<void*>(intptr_t(meterId)), 0));
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->topLink()->number, meterId);
    // The library has no class with this id, so no object is made.
    EXPECT_EQ(make(lib, reinterpret_cast<void*>(intptr_t(4711)), 0), nullptr);
    auto* named = static_cast<objinst*>(make(nullptr, const_cast<char*>(".OBJS.Meter"), 2));
    ASSERT_NE(named, nullptr);
    EXPECT_NE(named->topLink(), nullptr);
    meters[reinterpret_cast<intptr_t>(static_cast<void*>(named))].level = 20;
    auto* copy = static_cast<objinst*>(make(nullptr, named, 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(meters[reinterpret_cast<intptr_t>(static_cast<void*>(copy))].level, 20);
    EXPECT_EQ(make(nullptr, named, 9), nullptr);

    // A method by name, its parameter 1 from the chain and its result into entry 0.
    EXTCompInfo chain;
    ECIinit(chain, lib, nullptr, nullptr, 0);
    // Parameter 1 holds the amount and entry 0 is the place for the result. The count of 1 in the
    // calls covers only the real parameter.
    auto* amount = new fldval;
    amount->setLong(3);
    ECIaddParam(chain, nullptr, 1, amount, nullptr, nullptr);
    ECIaddParam(chain, nullptr, 0, new fldval, nullptr, nullptr);
    str255 bump("$bump", STRtagOs);
    // The copy took over level 20, and adding 3 gives the 23 found in entry 0. A return of 0 means
    // success, while an unknown method or a null object gives 1.
    EXPECT_EQ(call(copy, &bump, chain.params, 1), 0);
    EXPECT_EQ(ECIfindParam(chain, 0)->value ? static_cast<fldval*>(ECIfindParam(chain, 0)->value)->getLong() : -1, 23);
    str255 none("$nosuch", STRtagOs);
    EXPECT_EQ(call(copy, &none, chain.params, 1), 1);
    EXPECT_EQ(call(nullptr, &bump, chain.params, 1), 1);
    ECIfree(chain);

    // The object's description from two tables; none without both.
    qlist* properties = tableOf({"$level:How far it reads"});
    qlist* methods = tableOf({"$bump:Raises the level", "$fill:Fills"});
    // One table alone is refused, and the object is described only when both are given.
    EXPECT_FALSE(describe(named, properties, nullptr));
    EXPECT_TRUE(describe(named, properties, methods));
    ASSERT_NE(named->topLink()->description, nullptr);
    // Only the names are kept: "$bump:Raises the level" loses its "$" and everything from the
    // colon on.
    EXPECT_EQ(named->topLink()->description->methods, (std::vector<std::string>{"bump", "fill"}));
    EXPECT_EQ(named->topLink()->description->properties, std::vector<std::string>{"level"});
    // The tables still belong to the caller after the description was made from them.
    delete properties;
    delete methods;

    // The objects are released while the execution context still exists, because it may be deleted
    // right after.
    OBJrelease(copy);
    OBJrelease(named);
    OBJrelease(byId);
    if (ownContext)
        CTXdeleteMain();
}

}  // namespace
