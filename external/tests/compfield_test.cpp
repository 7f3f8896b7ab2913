// The component host field over a scripted component: the order of its life's messages, the
// queries it answers, its properties through the notation, the stored property directory, and a
// field whose library is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/eventmessage.h"
#include "fields/fieldevent.h"

#include "external/callbacks.h"
#include "external/compevents.h"
#include "external/compfield.h"
#include "external/compinspector.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/eventlists.h"
#include "external/extnums.h"
#include "external/services.h"
#include "external/tests/compfixture.h"
#include "fields/attributes.h"
#include "fields/paint.h"
#include "fields/tests/fixture.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/objects.h"
#include "platform/gdicolours.h"
#include "platform/xwnd.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

struct sent {
    uint32_t message;
    intptr_t wParam;
    int32_t member;  // the first parameter's member id, or -1
};

class ComponentFields : public ComponentTest, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        frame = fldtest::startDisplay();
        CALLBACKsetComponentFieldProc(EXTFLDdefaultProc);
        lib = EXTTfakeLibrary("script.so");
        lib->name.set("SCRIPT", STRtagOs);
        lib->flags |= ECOflagActive;
        // Two properties, component ids 11 and 12, in rows 1 and 2 of the item list.
        for (int32_t id : {11, 12}) {
            fldval v;
            v.setLong(id);
            str80 name(id == 11 ? "colour" : "needle", STRtagOs);
            EXTCOMPappendItem(*lib, v, 0, nullptr, &name);
        }
        extcompentry* e = EXTCOMPgetComponent(*lib, 7, false, false);
        e->name.set("Dial", STRtagOs);
        e->flags = EXTbasePlain;
        e->first[EXTmemberProperties] = 1;
        e->last[EXTmemberProperties] = 2;
        EXTCOMPappendLibrary(lib);
        EXTTscript().answer = [this](uint32_t message, intptr_t wParam, EXTCompInfo& info) {
            EXTParamInfo* p = info.params;
            log.push_back({message, wParam, p ? p->memberId : -1});
            return answer ? answer(message, wParam, info) : 0;
        };
        window = openWindow();
    }
    void TearDown() override
    {
        windows.clear();
        fldtest::stopDisplay();
        CALLBACKsetComponentFieldProc(nullptr);
        ComponentTest::TearDown();
    }
    extcompfld* make(const char* library, const char* component, crb* row = nullptr, bool open = true)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.rect = qrect{10, 10, 109, 49};
        rec.style |= FLDstyleVisible;
        extcompfld* f = EXTFLDmake(rec, str80(library, STRtagOs), str80(component, STRtagOs), EXTbasePlain);
        if (open)
            EXTFLDopen(*f, rec, row);
        return f;
    }
    std::vector<uint32_t> messages() const
    {
        std::vector<uint32_t> m;
        for (const sent& s : log)
            m.push_back(s.message);
        return m;
    }
    int count(uint32_t message) const
    {
        int n = 0;
        for (const sent& s : log)
            n += s.message == message;
        return n;
    }
    static intptr_t query(fldbasic* f, int code) { return WNDsendMessage(f->fieldWindow, EXTmsgFieldQuery, code, 0); }

    extcomplib* lib = nullptr;
    fldbasic* window = nullptr;
    os::Win frame = 0;
    std::vector<sent> log;
    std::function<int32_t(uint32_t, intptr_t, EXTCompInfo&)> answer;
};

TEST_F(ComponentFields, TheComponentIsConstructedThenLoadedThenShown)
{
    std::vector<intptr_t> constructedDuring;
    std::vector<uint8_t> visibleDuring;
    extcompfld* f = nullptr;
    answer = [&](uint32_t message, intptr_t, EXTCompInfo&) -> int32_t {
        if (message == eECOmessLoadingProperties && f && f->fieldWindow) {
            constructedDuring.push_back(query(f, EXTqueryConstructed));
            visibleDuring.push_back(WNDisWindowVisible(f->fieldWindow));
        }
        return 0;
    };
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.rect = qrect{10, 10, 109, 49};
    rec.style |= FLDstyleVisible;
    f = EXTFLDmake(rec, str80("SCRIPT", STRtagOs), str80("Dial", STRtagOs), EXTbasePlain);
    ASSERT_NE(f->instance, nullptr);
    EXTFLDopen(*f, rec, nullptr);
    std::vector<sent> life;
    for (const sent& s : log)
        if (s.message == eECOmessConstruct || s.message == eECOmessLoadingProperties)
            life.push_back(s);
    ASSERT_EQ(life.size(), 3u);
    EXPECT_EQ(life[0].message, uint32_t(eECOmessConstruct));
    EXPECT_EQ(life[0].wParam, 0);
    EXPECT_EQ(life[1].message, uint32_t(eECOmessLoadingProperties));
    EXPECT_EQ(life[1].wParam, 0);
    EXPECT_EQ(life[2].wParam, 1);
    // The second loading message comes once the properties are in: the field counts as set up.
    EXPECT_EQ(constructedDuring, (std::vector<intptr_t>{0, 1}));
    EXPECT_EQ(visibleDuring, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(query(f, EXTqueryConstructed), 1);
    EXPECT_TRUE(WNDisWindowVisible(f->fieldWindow));
    EXPECT_EQ(query(f, EXTqueryInstance), reinterpret_cast<intptr_t>(f->instance));
    EXPECT_EQ(query(f, EXTqueryBaseKind), EXTbasePlain);
    EXPECT_EQ(query(f, EXTqueryDesign), 0);
    // The component sets and clears the field's changed flag.
    WNDsendMessage(f->fieldWindow, EXTmsgFieldQuery, EXTqueryChanged, 1);
    EXPECT_TRUE(f->updateFlags & FLDuChanged);
    WNDsendMessage(f->fieldWindow, EXTmsgFieldQuery, EXTqueryChanged, 0);
    EXPECT_FALSE(f->updateFlags & FLDuChanged);
    // The field's window going is followed by exactly one destruct.
    WNDdestroyWindow(f->fieldWindow);
    EXPECT_EQ(count(eECOmessDestruct), 1);
    delete f;
    EXPECT_EQ(count(eECOmessDestruct), 1);
    // A field deleted with its window still there tells its component once as well.
    answer = nullptr;
    log.clear();
    extcompfld* g = make("SCRIPT", "Dial");
    const intptr_t gWindow = intptr_t(g->fieldWindow);
    delete g;
    EXPECT_EQ(count(eECOmessDestruct), 1);
    // It names the field's window, by which the component knows its instance.
    const scriptedComponent& s = EXTTscript();
    ASSERT_FALSE(s.received.empty());
    EXPECT_EQ(s.received.back(), uint32_t(eECOmessDestruct));
    EXPECT_EQ(s.windows.back(), gWindow);
    EXPECT_NE(gWindow, 0);
}

TEST_F(ComponentFields, AMissingLibraryLeavesAFieldOfItsBaseKindWithoutInstance)
{
    extcompfld* f = make("NOSUCH", "Dial");
    EXPECT_EQ(f->instance, nullptr);
    EXPECT_EQ(f->rememberedLibrary, "NOSUCH");
    EXPECT_EQ(query(f, EXTqueryInstance), 0);
    EXPECT_EQ(query(f, EXTqueryConstructed), 0);
    EXPECT_EQ(query(f, EXTqueryBaseKind), EXTbasePlain);
    EXPECT_TRUE(log.empty());
    extcompfld* g = make("SCRIPT", "NoSuchComponent");
    EXPECT_EQ(g->instance, nullptr);
    delete f;
    delete g;
}

TEST_F(ComponentFields, PropertiesGoToTheComponentByTheirComponentIds)
{
    extcompfld* f = make("SCRIPT", "Dial");
    log.clear();
    answer = [](uint32_t message, intptr_t, EXTCompInfo& info) -> int32_t {
        if (message == eECOmessGetProperty) {
            EXTTreturnLong(info, 77);
            return 1;
        }
        return message == eECOmessSetProperty || message == eECOmessCanAssign;
    };
    fldval result, value;
    ASSERT_TRUE(f->attribute(-2, FLDopGet, nullptr, result, nullptr));
    EXPECT_EQ(result.getLong(), 77);
    value.setLong(5);
    ASSERT_TRUE(f->attribute(-1, FLDopAssign, &value, result, nullptr));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, uint32_t(eECOmessGetProperty));
    EXPECT_EQ(log[0].member, 12);
    EXPECT_EQ(log[1].message, uint32_t(eECOmessSetProperty));
    EXPECT_EQ(log[1].member, 11);
    // An id outside the component's range is not the component's.
    EXPECT_FALSE(f->attribute(-3, FLDopGet, nullptr, result, nullptr));
    // A property of the field base reaches the component only when it says it handles it.
    log.clear();
    EXPECT_FALSE(f->attribute(4, FLDopGet, nullptr, result, nullptr));
    EXPECT_EQ(messages(), (std::vector<uint32_t>{eECOmessHandlesStdProperty}));
    answer = [](uint32_t message, intptr_t, EXTCompInfo& info) -> int32_t {
        if (message == eECOmessGetProperty)
            EXTTreturnText(info, "mine");
        return 1;
    };
    ASSERT_TRUE(f->attribute(4, FLDopGet, nullptr, result, nullptr));
    str255 text;
    result.getChar(text);
    EXPECT_EQ(text.length(), 4);
    delete f;
}

// The component hears of its field getting the focus and being left, as host events; other field
// events it does not hear of.
TEST_F(ComponentFields, FocusAndLeavingReachTheComponentAsHostEvents)
{
    extcompfld* f = make("SCRIPT", "Dial");
    struct row {
        int code;
        intptr_t hostEvent;  // 0: none is sent
    };
    for (const row& r : {row{FLDevFocused, 117}, row{FLDevForward, 116}, row{FLDevClick, 0}}) {
        log.clear();
        fldevent event(r.code, f, nullptr, nullptr, f->fieldWindow, true, 0, nullptr);
        qevent* follow = nullptr;
        f->sendEventToOwner(event, follow);
        std::vector<intptr_t> told;
        for (const sent& m : log)
            if (m.message == eECOmessHostEvent)
                told.push_back(m.wParam);
        EXPECT_EQ(told, r.hostEvent ? std::vector<intptr_t>{r.hostEvent} : std::vector<intptr_t>{}) << r.code;
    }
    delete f;
}

// Asked with field query 30008 (30025 for methods), the component gives its members' flags again:
// each property is asked by its component id, the value type in the low byte stays, and the
// inspector's list is made again from the new flags.
TEST_F(ComponentFields, TheComponentRefreshesItsPropertyFlagsOnRequest)
{
    extcompfld* f = make("SCRIPT", "Dial");
    EXTCOMPsetItemNumber(*lib, 1, 26);
    EXTCOMPsetItemNumber(*lib, 2, 26);
    std::vector<intptr_t> asked;
    answer = [&](uint32_t message, intptr_t, EXTCompInfo&) -> int32_t {
        if (message != eECOmessRefreshPropertyFlags)
            return 0;
        asked.push_back(EXTTscript().lParams.back());
        // Property 12 (the second) is hidden from now on; the low byte the component gives is
        // not taken.
        return EXTTscript().lParams.back() == 12 ? 0x20FF : 0;
    };
    extcompentry* e = f->instance->entry;
    const std::vector<int16_t> before = EXTFLDcomponentPropertyList(*f);
    EXPECT_NE(std::find(before.begin(), before.end(), int16_t(-2)), before.end());
    EXPECT_EQ(query(f, EXTqueryRefreshPropertyFlags), 0);
    EXPECT_EQ(asked, (std::vector<intptr_t>{11, 12}));
    EXPECT_EQ(EXTCOMPgetItemNumber(*lib, 1), 26);
    EXPECT_EQ(EXTCOMPgetItemNumber(*lib, 2), 0x2000 | 26);
    EXPECT_EQ(e->inspectorIds, nullptr) << "the cached list went";
    const std::vector<int16_t> after = EXTFLDcomponentPropertyList(*f);
    EXPECT_EQ(std::find(after.begin(), after.end(), int16_t(-2)), after.end()) << "hidden now";
    delete f;
}

// A component has the inspector show its field again or redraw one row: a component property by
// its component id (the row of its item), a standard one by its negated id; an id the component
// does not declare leaves the inspector alone. Refreshed flags show the field again too.
TEST_F(ComponentFields, TheComponentHasTheInspectorShowItsFieldOrOneRowAgain)
{
    extcompfld* f = make("SCRIPT", "Dial");
    const EXTservices kept = EXTserviceTable();
    std::vector<std::pair<fldbasic*, int>> refreshed;
    EXTservices fake = kept;
    fake.refreshInspector = [&](fldbasic& field, int id) { refreshed.emplace_back(&field, id); };
    EXTsetServices(fake);
    const struct {
        intptr_t lp;
        std::vector<int> ids;
    } cases[] = {{0, {0}}, {11, {-1}}, {12, {-2}}, {99, {}}, {-5, {5}}};
    for (const auto& c : cases) {
        refreshed.clear();
        EXPECT_EQ(WNDsendMessage(f->fieldWindow, EXTmsgFieldQuery, EXTqueryRefreshInspector, c.lp), 0);
        std::vector<int> ids;
        for (auto& [field, id] : refreshed) {
            EXPECT_EQ(field, f);
            ids.push_back(id);
        }
        EXPECT_EQ(ids, c.ids) << c.lp;
    }
    refreshed.clear();
    query(f, EXTqueryRefreshPropertyFlags);
    EXPECT_EQ(refreshed, (std::vector<std::pair<fldbasic*, int>>{{f, 0}}));
    EXTsetServices(kept);
    delete f;
}

TEST_F(ComponentFields, StoredPropertiesKeepABigEndianDirectoryAndComeBackInItsOrder)
{
    extcompfld* f = make("SCRIPT", "Dial");
    answer = [](uint32_t message, intptr_t, EXTCompInfo& info) -> int32_t {
        if (message == eECOmessSaveRestore) {
            EXTTreturnText(info, "state");
            return 0;  // and the properties one by one as well
        }
        if (message == eECOmessCanAssign)
            return info.params && info.params->memberId == 12;
        if (message == eECOmessGetProperty) {
            EXTTreturnLong(info, 99);
            return 1;
        }
        return 0;
    };
    int error = 0;
    crb row(error);
    f->instance->storeProperties(row);
    EXPECT_EQ(EXTFLDreadDirectory(&row), (std::vector<int32_t>{0, 12}));
    unsigned char* data = nullptr;
    int32_t length = 0;
    row.getFieldVal(EXTFLDrowDirectory, false)->getRaw(data, length);
    ASSERT_EQ(length, 12);
    const unsigned char expected[] = {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 12};
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 12), std::string(reinterpret_cast<const char*>(expected), 12));
    EXPECT_EQ(row.getFieldVal(EXTFLDrowDirectory + 2, false)->getLong(), 99);
    delete f;

    // A new field gets them back between the loading messages: the whole state with wParam 3.
    log.clear();
    answer = nullptr;
    extcompfld* g = make("SCRIPT", "Dial", &row);
    std::vector<sent> loads;
    for (const sent& s : log)
        if (s.message == eECOmessSaveRestore || s.message == eECOmessSetProperty ||
            s.message == eECOmessLoadingProperties)
            loads.push_back(s);
    ASSERT_EQ(loads.size(), 4u);
    EXPECT_EQ(loads[1].message, uint32_t(eECOmessSaveRestore));
    EXPECT_EQ(loads[1].wParam, 3);
    EXPECT_EQ(loads[2].message, uint32_t(eECOmessSetProperty));
    EXPECT_EQ(loads[2].member, 12);
    EXPECT_EQ(loads[3].wParam, 1);
    delete g;
}

// A class record read from a library holds the component's row still packed: it counts no
// columns until one is used, and a new field must still hand the stored values on.
TEST_F(ComponentFields, PropertiesStoredInAPackedRowReachANewComponent)
{
    extcompfld* f = make("SCRIPT", "Dial");
    answer = [](uint32_t message, intptr_t, EXTCompInfo& info) -> int32_t {
        if (message == eECOmessCanAssign)
            return info.params && info.params->memberId == 12;
        if (message == eECOmessGetProperty) {
            EXTTreturnLong(info, 77);
            return 1;
        }
        return 0;
    };
    int error = 0;
    crb row(error);
    f->instance->storeProperties(row);
    delete f;
    row.packRow(false, true);
    crb packed(error);
    packed.setRowBytes(row.rowBytes(), row.packedLength());
    ASSERT_EQ(packed.colCount(), 0) << "the row should be as a class record gives it";

    log.clear();
    answer = nullptr;
    extcompfld* g = make("SCRIPT", "Dial", &packed);
    const sent* set = nullptr;
    for (const sent& s : log)
        if (s.message == eECOmessSetProperty)
            set = &s;
    ASSERT_NE(set, nullptr) << "the stored property never reached the component";
    EXPECT_EQ(set->member, 12);
    EXPECT_EQ(EXTFLDreadDirectory(&packed), (std::vector<int32_t>{12}));
    delete g;
}

TEST(ComponentDirectory, IsFourPlusFourBytesAnIdAndStopsAtTheEndOfItsData)
{
    for (size_t n : {0u, 1u, 31u, 32u, 33u, 100u}) {
        std::vector<int32_t> ids;
        for (size_t k = 0; k < n; ++k)
            ids.push_back(int32_t(k * 7 + 1));
        std::string bytes = EXTFLDdirectoryBytes(ids);
        EXPECT_EQ(bytes.size(), 4 + 4 * n);
        int error = 0;
        crb row(error);
        row.getFieldVal(EXTFLDrowDirectory, true)->setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
        EXPECT_EQ(EXTFLDreadDirectory(&row), ids) << n;
    }
    // A count that promises more than the bytes hold.
    const unsigned char shortDirectory[] = {0, 0, 0, 9, 0, 0, 0, 5};
    int error = 0;
    crb row(error);
    row.getFieldVal(EXTFLDrowDirectory, true)->setData(fftBinary, shortDirectory, 8, 0);
    EXPECT_EQ(EXTFLDreadDirectory(&row), (std::vector<int32_t>{5}));
    EXPECT_TRUE(EXTFLDreadDirectory(nullptr).empty());
}

TEST_F(ComponentFields, MouseAndKeysOfItsOwnWindowGoToTheComponent)
{
    extcompfld* f = make("SCRIPT", "Dial");
    std::vector<uint8_t> states;
    answer = [&](uint32_t message, intptr_t, EXTCompInfo&) -> int32_t {
        if (message == FLDmLeftDown || message == FLDmKeyDown)
            states.push_back(f->instance->forwardState);
        return 0;
    };
    qkey key;
    EXPECT_FALSE(f->mouseEvent(f->fieldWindow, FLDmLeftDown, key, qpoint{5, 7}, true));
    EXPECT_TRUE(f->keyEvent(f->fieldWindow, FLDmKeyDown, key, true));  // the component answered 0
    EXPECT_EQ(states, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(f->instance->forwardState, 0);
    // A key for another window is not the component's.
    log.clear();
    f->keyEvent(window->fieldWindow, FLDmKeyDown, key, true);
    EXPECT_EQ(count(FLDmKeyDown), 0);
    delete f;
}

}  // namespace

TEST_F(ComponentFields, TheDataValueTravelsAsComponentMessages)
{
    extcompfld* f = make("SCRIPT", "Dial");
    std::string received;
    answer = [&](uint32_t message, intptr_t, EXTCompInfo& info) -> int32_t {
        if (message == eECOmessSetData && info.params && info.params->value) {
            auto* v = static_cast<fldval*>(info.params->value);
            unsigned char bytes[16] = {};
            int32_t n = 0;
            v->getBinary(16, bytes, n);
            received.assign(reinterpret_cast<char*>(bytes), size_t(n));
            return 1;
        }
        if (message == eECOmessGetData) {
            EXTTreturnText(info, "back");
            return 1;
        }
        return message == eECOmessCompareData ? 2 : 0;
    };
    const char data[] = "xyz";
    EXPECT_EQ(f->eventProc(f->fieldWindow, EXTmsgSetData, 1, reinterpret_cast<intptr_t>(data), 3), 1);
    EXPECT_EQ(received, "xyz");
    EXPECT_EQ(f->eventProc(f->fieldWindow, EXTmsgCompareData, 1, reinterpret_cast<intptr_t>(data), 3), 2);
    handle* got = nullptr;
    EXPECT_EQ(f->eventProc(f->fieldWindow, EXTmsgGetData, 0, reinterpret_cast<intptr_t>(&got), 0), 1);
    ASSERT_NE(got, nullptr);
    EXPECT_GT(got->length(), 0);
    ZVdelete(got);
    delete f;
}

// The data travels in the type of the first property the component marks as its value; a
// component that marks none, or names no value type, exchanges binary data.
TEST_F(ComponentFields, TheDataValueTypeFollowsTheComponentsValueProperty)
{
    struct declared {
        int32_t descriptor;
        int32_t type;
    };
    const declared cases[] = {
        {fftInteger, fftBinary},
        {EXTpropertyIsValue | fftChar, fftChar},
        {EXTpropertyIsValue | fftInteger, fftInteger},
        {EXTpropertyIsValue | 99, fftBinary},
    };
    int32_t componentId = 20;
    for (const declared& c : cases) {
        fldval id;
        id.setLong(c.descriptor);
        str80 name("value", STRtagOs);
        const int32_t row = EXTCOMPappendItem(*lib, id, c.descriptor, nullptr, &name);
        extcompentry* e = EXTCOMPgetComponent(*lib, componentId, false, false);
        const std::string componentName = "Meter" + std::to_string(componentId++);
        e->name.set(componentName.c_str(), STRtagOs);
        e->flags = EXTbasePlain;
        EXTCOMPsetMemberRange(*e, EXTmemberProperties, row, row);
        int32_t receivedType = 0;
        answer = [&](uint32_t message, intptr_t, EXTCompInfo& info) -> int32_t {
            if (message == eECOmessSetData && info.params && info.params->value)
                receivedType = static_cast<fldval*>(info.params->value)->type();
            return 0;
        };
        extcompfld* f = make("SCRIPT", componentName.c_str());
        ASSERT_NE(f->instance, nullptr);
        EXPECT_EQ(f->instance->dataType, c.type) << c.descriptor;
        const char data[] = "42";
        f->eventProc(f->fieldWindow, EXTmsgSetData, 1, reinterpret_cast<intptr_t>(data), 2);
        EXPECT_EQ(receivedType, c.type) << c.descriptor;
        delete f;
    }
    // The other base kinds exchange the value of their base field whatever is declared.
    EXPECT_EQ(EXTCOMPfieldValueType(EXTbasePicture, fftChar), fftPicture);
    EXPECT_EQ(EXTCOMPfieldValueType(EXTbaseDropList, fftChar), fftList);
    EXPECT_EQ(EXTCOMPfieldValueType(EXTbaseRadio, 0), fftChar);
}

// The component passes a message on to the host's default processing: inside a forwarded key the
// base kind's key handling answers, and messages of 65536 and above are never processed.
TEST_F(ComponentFields, TheDefaultProcessingFollowsTheForwardState)
{
    extcompfld* f = make("SCRIPT", "Dial");
    int slots = 0;
    using proc = intptr_t (*)(os::Win, uint32_t, uintptr_t, intptr_t);
    auto defProc = reinterpret_cast<proc>(CALLBACKtable(3, slots)[0]);
    std::vector<intptr_t> passedOn;
    answer = [&](uint32_t message, intptr_t, EXTCompInfo&) -> int32_t {
        if (message == FLDmKeyDown)
            passedOn.push_back(defProc(f->fieldWindow, FLDmKeyDown, 0, 0));
        return 1;
    };
    qkey key = qkey::qkeyVirtual(VCHdelete, false, false, false);
    EXPECT_FALSE(f->keyEvent(f->fieldWindow, FLDmKeyDown, key, true));  // the component answered 1
    ASSERT_EQ(passedOn.size(), 1u);
    // The plain field base does not take the key: the default processing answers 1 for that.
    EXPECT_EQ(passedOn[0], f->fldbasic::keyEvent(f->fieldWindow, FLDmKeyDown, key, true) ? 0 : 1);
    EXPECT_EQ(defProc(f->fieldWindow, 0x10000, 0, 0), 0);
    EXPECT_EQ(defProc(f->fieldWindow, EXTmsgNoDefault, 0, 0), 0);
    delete f;
}

// ---- in a window class -------------------------------------------------------------------------------

#include "app/startup.h"
#include "listfields/tests/classwindow.h"
#include "notation/pathparser.h"
#include "notation/resolve.h"
#include "windows/winfields.h"
#include "windows/winnums.h"
#include "windows/services.h"
#include "windows/wrfmt.h"
#include "core/command.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/errnums.h"

namespace {

const char* const dialSource = R"(class wDial
kind window
instancevar iLevel integer
method $construct
  Calculate iLevel as 7
field component cDial 10 10 40 100
data iLevel
property 861 SCRIPT
property 862 Dial
field component cLost 60 10 40 100
property 861 GONE
property 862 Dial
)";

// The integers the component was given as its data.
std::vector<int32_t>& dataSent()
{
    static std::vector<int32_t> sent;
    return sent;
}

class ComponentWindows : public lsttest::ClassWindow {
protected:
    void SetUp() override
    {
        // The program's layers and texts, as a method runs with them.
        static const bool layers = [] {
            EXTTopenTextModule();
            APPregisterLayers();
            return true;
        }();
        (void)layers;
        ERRsetFatalHandler([](int number) { throw compFatal{number}; });
        EXTCOMPcreateStore();
        EXTTscript() = scriptedComponent{};
        extcomplib* lib = EXTTfakeLibrary("script.so");
        lib->name.set("SCRIPT", STRtagOs);
        lib->flags |= ECOflagActive;
        fldval id;
        id.setLong(12);
        str80 name("$needle:The needle", STRtagOs);
        EXTCOMPappendItem(*lib, id, 0, nullptr, &name);
        extcompentry* e = EXTCOMPgetComponent(*lib, 7, false, false);
        e->name.set("Dial", STRtagOs);
        e->flags = EXTbasePlain;
        e->first[EXTmemberProperties] = e->last[EXTmemberProperties] = 1;
        EXTCOMPappendLibrary(lib);
        dataSent().clear();
        EXTTscript().answer = [](uint32_t message, intptr_t, EXTCompInfo& info) -> int32_t {
            if (message == eECOmessSetData && info.params && info.params->value)
                dataSent().push_back(static_cast<fldval*>(info.params->value)->getLong());
            if (message == eECOmessCanAssign)
                return 1;
            if (message == eECOmessGetProperty) {
                EXTTreturnLong(info, 42);
                return 1;
            }
            if (message == eECOmessGetData) {
                EXTTreturnLong(info, 9);
                return 1;
            }
            return 0;
        };
        openClass(dialSource, "wDial", "compwin");
    }
    void TearDown() override
    {
        ClassWindow::TearDown();
        EXTCOMPdestroyStore();
        ERRsetFatalHandler({});
    }
    static std::string name(wrfmt& format, int column)
    {
        fldval* v = WRFMTcurrentFieldRecord(format) ? WRFMTcurrentFieldRecord(format)->getFieldVal(column, false) : nullptr;
        str80 text;
        if (v)
            v->getChar(text);
        return std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    }
    static crb* row(wrfmt& format)
    {
        fldval* v = WRFMTcurrentFieldRecord(format) ? WRFMTcurrentFieldRecord(format)->getFieldVal(EXTFLDcolComponentRow, false)
                                                : nullptr;
        return v && v->type() == fftCrb ? v->getCrb(false) : nullptr;
    }
};

TEST_F(ComponentWindows, AWindowClassMakesItsComponentFieldsAndWritesThemBack)
{
    auto* dial = dynamic_cast<extcompfld*>(fieldOf(1));
    auto* lost = dynamic_cast<extcompfld*>(fieldOf(2));
    ASSERT_NE(dial, nullptr);
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(dial->instance, nullptr);
    EXPECT_EQ(lost->instance, nullptr);
    EXPECT_EQ(EXTTscript().count(eECOmessConstruct), 1);
    EXPECT_EQ(EXTTscript().count(eECOmessLoadingProperties), 2);
    // The field shows its variable: the component was given its value.
    ASSERT_FALSE(dataSent().empty());
    EXPECT_EQ(dataSent().back(), 7);
    ASSERT_NE(dial->getDataRef(), nullptr);
    // Leaving the field writes the component's data back into the variable.
    fldevent left(FLDevForward, dial, nullptr, nullptr, dial->fieldWindow, true, 0, nullptr);
    qevent* follow = nullptr;
    dial->sendEventToOwner(left, follow);
    fldval now;
    DMgetFieldVal(*dial->getDataRef(), 0, 0, now);
    EXPECT_EQ(now.getLong(), 9);

    // The live field writes its names and its stored properties.
    wrfmt copy(library, windowClass, false);
    const int line = FLDstoreField(dial, copy, 0);
    ASSERT_GT(line, 0);
    WRFMTsetCurrentField(copy, line);
    EXPECT_EQ(copy.fieldKind(), WRkindComponent);
    EXPECT_TRUE(uint32_t(copy.fieldLong(WRfldFlags)) & (1u << EXTbitEnableFlagsKept));
    EXPECT_EQ(name(copy, WRfldComponentLibrary), "SCRIPT");
    EXPECT_EQ(name(copy, WRfldComponentName), "Dial");
    crb* stored = row(copy);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getLong(EXTFLDrowBaseKind), EXTbasePlain);
    EXPECT_EQ(EXTFLDreadDirectory(stored), (std::vector<int32_t>{12}));

    // Made again from that record, the component gets the value back.
    EXTTscript().received.clear();
    fldbasic* again = remake(copy, line);
    ASSERT_NE(dynamic_cast<extcompfld*>(again), nullptr);
    EXPECT_EQ(EXTTscript().count(eECOmessSetProperty), 1);

    // Without its library the field keeps the names and the row it was made from.
    WRFMTsetCurrentField(copy, line);
    WRFMTcurrentFieldRecord(copy)->getFieldVal(WRfldComponentLibrary, true)->setCharData(STRtagInternal, "GONE", 4, 0);
    auto* missing = dynamic_cast<extcompfld*>(remake(copy, line));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->instance, nullptr);
    wrfmt third(library, windowClass, false);
    const int kept = FLDstoreField(missing, third, 0);
    ASSERT_GT(kept, 0);
    WRFMTsetCurrentField(third, kept);
    EXPECT_EQ(name(third, WRfldComponentLibrary), "GONE");
    EXPECT_EQ(name(third, WRfldComponentName), "Dial");
    crb* keptRow = row(third);
    ASSERT_NE(keptRow, nullptr);
    EXPECT_EQ(EXTFLDreadDirectory(keptRow), (std::vector<int32_t>{12}));
    EXPECT_EQ(keptRow->getFieldVal(EXTFLDrowDirectory + 1, false)->getLong(), 42);
}

// A class field that names its component but has no stored properties yet gets them from the
// component, built on a hidden window for the purpose and ended again; a field that has them, or
// whose library is not there, is left alone.
TEST_F(ComponentWindows, AClassFieldWithoutStoredPropertiesGetsThemFromItsComponent)
{
    wrfmt format(library, windowClass, false);
    int dialLine = 0, lostLine = 0;
    for (int line = 1; line <= 2; ++line) {
        WRFMTsetCurrentField(format, line);
        (name(format, WRfldComponentLibrary) == "SCRIPT" ? dialLine : lostLine) = line;
    }
    ASSERT_TRUE(dialLine && lostLine);
    WRFMTsetCurrentField(format, dialLine);
    ASSERT_EQ(row(format), nullptr) << "the class source stores no properties";
    EXTTscript().received.clear();
    ASSERT_TRUE(EXTFLDprepareStoredProperties(format));
    crb* stored = row(format);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getLong(EXTFLDrowBaseKind), EXTbasePlain);
    EXPECT_EQ(EXTFLDreadDirectory(stored), (std::vector<int32_t>{12}));
    EXPECT_EQ(stored->getFieldVal(EXTFLDrowDirectory + 1, false)->getLong(), 42);
    const std::vector<uint32_t>& got = EXTTscript().received;
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), uint32_t(eECOmessConstruct));
    EXPECT_EQ(got.back(), uint32_t(eECOmessDestruct));
    EXPECT_NE(EXTTscript().windows.back(), 0) << "the component was given a window";

    EXTTscript().received.clear();
    EXPECT_FALSE(EXTFLDprepareStoredProperties(format)) << "stored already";
    WRFMTsetCurrentField(format, lostLine);
    EXPECT_FALSE(EXTFLDprepareStoredProperties(format)) << "no such library";
    EXPECT_EQ(row(format), nullptr);
    EXPECT_TRUE(EXTTscript().received.empty());
}

// A class field's component declares its base kind; a component that is not loaded declares none,
// and the field holds character data. (The window layer does not ask yet: the kinds it maps are
// data types, which a base kind is not, and a button's text read through such a mapping was
// garbled.)
TEST_F(ComponentWindows, AClassFieldsComponentDeclaresItsBaseKind)
{
    wrfmt format(library, windowClass, false);
    int dialLine = 0, lostLine = 0;
    for (int line = 1; line <= 2; ++line) {
        WRFMTsetCurrentField(format, line);
        (name(format, WRfldComponentLibrary) == "SCRIPT" ? dialLine : lostLine) = line;
    }
    ASSERT_TRUE(dialLine && lostLine);
    WRFMTsetCurrentField(format, lostLine);
    EXPECT_EQ(EXTFLDcomponentDataType(format), -1);
    EXPECT_EQ(WRFMTfieldDataClass(format), 16) << "character data without its component";

    extcomplib* lib = EXTCOMPfindLibrary(str80("SCRIPT", STRtagOs), true, false, false);
    ASSERT_NE(lib, nullptr);
    int32_t id = 0;
    ASSERT_TRUE(EXTCOMPfindComponentByName(*lib, str80("Dial", STRtagOs), id));
    extcompentry* dial = EXTCOMPgetComponent(*lib, id, false, true);
    ASSERT_NE(dial, nullptr);
    WRFMTsetCurrentField(format, dialLine);
    for (int baseKind : {EXTbasePicture, EXTbaseCheckBox, EXTbaseIconArray}) {
        dial->flags = uint8_t((dial->flags & ~0x3f) | baseKind);
        EXPECT_EQ(EXTFLDcomponentDataType(format), baseKind);
    }
}

// Command 6005 opens the component library manager of the command's library, else of the current
// library; the other component commands open nothing.
TEST_F(ComponentWindows, TheComponentLibrariesCommandOpensTheManagerOfItsLibrary)
{
    const EXTservices kept = EXTserviceTable();
    std::vector<tqappfile*> opened;
    EXTservices fake;
    fake.openLibrariesWindow = [&](tqappfile& l) {
        opened.push_back(&l);
        return 0;
    };
    EXTsetServices(fake);
    for (int32_t id : {130, 131, 132, 133, 1912})
        CMDdispatch(new qcmdevent(id));
    EXPECT_TRUE(opened.empty());
    auto* own = new qcmdevent(6005);
    own->library = library;
    CMDdispatch(own);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], library);
    APPmakeCurrentLibrary(library);
    CMDdispatch(new qcmdevent(6005));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], library) << "the current library";
    EXTsetServices(kept);
}

// A component that takes over the screen hides the program's other windows and shows them again;
// its own window stays.
TEST_F(ComponentWindows, AComponentHidesTheOtherWindowsAndShowsThemAgain)
{
    auto* dial = dynamic_cast<extcompfld*>(fieldOf(1));
    ASSERT_NE(dial, nullptr);
    CLASSREF cls;
    ASSERT_TRUE(CLASSREF::findByName(cls, str255("wDial", STRtagInternal), library, false, nullptr));
    fldwininst* other = nullptr;
    ASSERT_EQ(WINSTopen(&ctx, WINSTcommandOpen, cls, str255("second", STRtagInternal), WINSTposition{}, nullptr,
                        INSTnoParameters, other),
              0);
    ASSERT_NE(other, window);
    ASSERT_TRUE(XWNDisVisible(other->frame()));
    for (intptr_t lp : {0, 2}) {
        WNDsendMessage(dial->fieldWindow, EXTmsgFieldQuery, EXTqueryOtherWindows, lp);
        EXPECT_FALSE(XWNDisVisible(other->frame())) << lp;
        EXPECT_TRUE(XWNDisVisible(window->frame())) << lp;
        WNDsendMessage(dial->fieldWindow, EXTmsgFieldQuery, EXTqueryOtherWindows, 1);
        EXPECT_TRUE(XWNDisVisible(other->frame())) << lp;
        EXPECT_TRUE(XWNDisVisible(window->frame())) << lp;
    }
}

// Whether a property may be assigned, and whether an assignment took, answer as booleans do:
// kTrue when the component says yes, kFalse when it says no.
TEST_F(ComponentWindows, AComponentPropertyAnswersCanAssignAndAssignAsBooleans)
{
    auto* dial = dynamic_cast<extcompfld*>(fieldOf(1));
    ASSERT_NE(dial, nullptr);
    for (bool yes : {true, false}) {
        EXTTscript().answer = [yes](uint32_t message, intptr_t, EXTCompInfo&) -> int32_t {
            if (message == eECOmessHandlesStdProperty)
                return 0;
            return message == eECOmessCanAssign || message == eECOmessSetProperty ? (yes ? 1 : 0) : 0;
        };
        const int16_t want = yes ? fvbYes : fvbNo;
        fldval result, five;
        five.setLong(5);
        ASSERT_TRUE(dial->attribute(-1, FLDopCanAssign, nullptr, result, nullptr));
        EXPECT_EQ(result.getBool(), want) << yes;
        ASSERT_TRUE(dial->attribute(-1, FLDopAssign, &five, result, nullptr));
        EXPECT_EQ(result.getBool(), want) << yes;
    }
}

TEST_F(ComponentWindows, AFieldsItemReachesTheComponentsPropertiesByName)
{
    auto* dial = dynamic_cast<extcompfld*>(fieldOf(1));
    ASSERT_NE(dial, nullptr);
    notationitem* chain = new fielditem(dial, nullptr, 0);
    fldval name;
    name.setCharData(STRtagInternal, "$NEEDLE", 7, 0);
    notationitem* member = NOTfindChildByName(chain, ctx, name, false, false);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->id(), -1) << "minus the property's row";
    fldval value;
    NOTgetChainValue(member, ctx, 127, 255, nullptr, 0, value, false);
    EXPECT_EQ(value.getLong(), 42);
    EXTTscript().received.clear();
    fldval five;
    five.setLong(5);
    NOTassignChainValue(member, ctx, five, false);
    EXPECT_EQ(EXTTscript().count(eECOmessSetProperty), 1);
    // A system name keeps its meaning; a name the component does not have is none of its.
    name.setCharData(STRtagInternal, "$needles", 8, 0);
    notationitem* none = NOTfindChildByName(chain, ctx, name, false, false);
    EXPECT_TRUE(!none || none->id() != -1);
    delete chain;  // with the members made under it
}

}  // namespace

// ---- events ----------------------------------------------------------------------------------------

namespace {

// A parameter block: (name, catalog number) per parameter.
std::string parameterBlock(std::initializer_list<std::pair<const char*, uint16_t>> params)
{
    std::string block(2, '\0');
    block[1] = char(params.size());
    for (const auto& [name, number] : params) {
        uint32_t type = 26;
        char bytes[7];
        std::memcpy(bytes, &type, 4);
        std::memcpy(bytes + 4, &number, 2);
        bytes[6] = char(std::strlen(name));
        block.append(bytes, 7);
        block.append(name);
    }
    return block;
}

class ComponentEvents : public ComponentFields {
protected:
    void SetUp() override
    {
        ComponentFields::SetUp();
        // Rows 3 and 4: event 50 with two parameters, the standard click event with two.
        const std::string fifty = parameterBlock({{"pFirst", 100}, {"pSecond", 101}});
        const std::string click = parameterBlock({{"pOther", 102}, {"pLineNumber: the line", 103}});
        for (auto [id, block] : {std::pair<int32_t, const std::string*>{50, &fifty}, {-5, &click}}) {
            fldval v;
            v.setLong(id);
            str80 name(id == 50 ? "evTurned" : "evClick", STRtagOs);
            EXTCOMPappendItem(*lib, v, 0, block, &name);
        }
        // Row 5: method 60 with a parameter and an optional one.
        std::string method = parameterBlock({{"pName", 0}, {"pCount:how many", 0}});
        method[0] = 1;
        // A character parameter, then an optional integer one.
        const uint32_t character = 21, optionalInteger = 26 | 0x4000;
        std::memcpy(method.data() + 2, &character, 4);
        std::memcpy(method.data() + 2 + 7 + 5, &optionalInteger, 4);
        fldval m;
        m.setLong(60);
        str80 methodName("$turn", STRtagOs);
        EXTCOMPappendItem(*lib, m, 0, &method, &methodName);
        extcompentry* e = EXTCOMPgetComponent(*lib, 7, false, true);
        e->first[EXTmemberEvents] = 3;
        e->last[EXTmemberEvents] = 4;
        e->first[EXTmemberMethods] = e->last[EXTmemberMethods] = 5;
        field = make("SCRIPT", "Dial");
        EVTmainQueue()->clear();
    }
    void TearDown() override
    {
        EVTmainQueue()->clear();
        delete field;
        ComponentFields::TearDown();
    }
    // A call record with integer entries numbered as given (the value is 10 times the number).
    EXTCompInfo record(std::initializer_list<int> numbers)
    {
        EXTCompInfo info;
        ECIinit(info, lib, nullptr, nullptr, 7);
        for (int n : numbers) {
            auto* v = new fldval;
            v->setLong(n * 10);
            ECIaddParam(info, nullptr, n, v, nullptr, nullptr);
        }
        return info;
    }
    uint8_t deliver(os::Win win, EXTCompInfo& info, int32_t id, int32_t flag)
    {
        int slots = 0;
        using proc = uint8_t (*)(os::Win, EXTCompInfo*, int32_t, int32_t);
        return reinterpret_cast<proc>(CALLBACKtable(1, slots)[1])(win, &info, id, flag);
    }
    extcompfld* field = nullptr;
};

TEST_F(ComponentEvents, AQueuedEventKeepsCopiesOfTheParametersUpToTheFirstGap)
{
    EXTCompInfo info = record({1, 3});
    EXPECT_EQ(deliver(field->fieldWindow, info, 50, 2), 1);
    ECIfree(info);  // the component's record goes; the event keeps its values
    auto* m = dynamic_cast<evtmessage*>(EVTmainQueue()->firstEventMessage(false));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->code, EVcomponent);
    ASSERT_EQ(m->paramCount, 2);
    EXPECT_EQ(m->paramKind[1], 100);
    EXPECT_EQ(m->params[1]->getLong(), 10);
    str255 name;
    EXTCOMPcurrentEventName(name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())), "evTurned");
    EXPECT_EQ(EXTCOMPstore().delivering, nullptr);
}

TEST_F(ComponentEvents, TheStandardClickTakesTheEntryAtItsNamedParameter)
{
    EXTCompInfo info = record({1, 2, 3});
    EXPECT_EQ(deliver(field->fieldWindow, info, -5, 2), 1);
    ECIfree(info);
    fldevent* e = nullptr;
    for (qevent* q = EVTmainQueue()->head(); q && !e; q = q->next)
        e = dynamic_cast<fldevent*>(q);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, 5);
    EXPECT_EQ(e->detail, 20);
    // With a gap before that position the value is 0.
    EVTmainQueue()->clear();
    EXTCompInfo gap = record({2});
    EXPECT_EQ(deliver(field->fieldWindow, gap, -5, 2), 1);
    ECIfree(gap);
    e = nullptr;
    for (qevent* q = EVTmainQueue()->head(); q && !e; q = q->next)
        e = dynamic_cast<fldevent*>(q);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->detail, 0);
}

TEST_F(ComponentEvents, EventsThatNoComponentFieldOrNoEventTakesAreDropped)
{
    EXTCompInfo info = record({1});
    EXPECT_EQ(deliver(window->fieldWindow, info, 50, 2), 0);  // not a component field
    EXPECT_EQ(deliver(0, info, 50, 2), 0);
    EXPECT_EQ(deliver(field->fieldWindow, info, 51, 2), 0);  // no such event
    extcomplib* l = nullptr;
    extcompentry* e = nullptr;
    int32_t id = 0;
    EXTCOMPcurrentEvent(l, e, id);
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(id, 51);
    EXPECT_EQ(EVTmainQueue()->firstEventMessage(false), nullptr);
    ECIfree(info);
}

TEST_F(ComponentEvents, TheEventListTakesCatalogueEventsAndTheComponentsEventNamesInTextOrder)
{
    fldval text, result;
    text.setCharData(STRtagOs, "evClick, evTurned,nosuch,evFocus", 32, 0);
    ASSERT_TRUE(FLDattribute(field, EXTpropEventList, FLDopAssign, &text, result));
    ASSERT_NE(field->events, nullptr);
    std::vector<int32_t> got;
    for (int32_t row = 1; row <= field->events->rowCount(); ++row) {
        fldval v;
        field->events->getColVal(row, 1, fftInteger, 0, v);
        got.push_back(v.getLong());
    }
    EXPECT_EQ(got, (std::vector<int32_t>{-5, 50, -3}));
    ASSERT_TRUE(FLDattribute(field, EXTpropEventList, FLDopGet, nullptr, result));
    EXPECT_EQ(result.type(), fftList);
    // An empty text clears the list; a number is refused.
    fldval empty, number;
    empty.setEmptyChar(0);
    ASSERT_TRUE(FLDattribute(field, EXTpropEventList, FLDopAssign, &empty, result));
    EXPECT_EQ(field->events, nullptr);
    number.setLong(3);
    ASSERT_TRUE(FLDattribute(field, EXTpropEventList, FLDopAssign, &number, result));
    EXPECT_EQ(result.getBool(), fvbNo);
}

TEST_F(ComponentEvents, AMethodIdDescribesItsParametersAndCannotBeAssigned)
{
    fldval result;
    ASSERT_TRUE(field->attribute(EXTfirstMethodId - 5, EXTopDescription, nullptr, result, nullptr));
    str255 text;
    result.getChar(text);
    text.convertCharset(STRtagOs);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), "(cName[,iCount])");
    ASSERT_TRUE(field->attribute(EXTfirstMethodId - 5, FLDopCanAssign, nullptr, result, nullptr));
    EXPECT_EQ(result.getBool(), 0);
    EXPECT_FALSE(field->attribute(EXTfirstMethodId - 3, EXTopDescription, nullptr, result, nullptr));
    // The names come from the library and the component.
    ASSERT_TRUE(field->attribute(EXTpropComponentName, FLDopGet, nullptr, result, nullptr));
    result.getChar(text);
    EXPECT_EQ(text.length(), 4);
    ASSERT_TRUE(field->attribute(EXTpropLibraryName, FLDopCanAssign, nullptr, result, nullptr));
    EXPECT_EQ(result.getBool(), 0);
}

// A component field lists the standard part of its base kind and every event its component
// declares, with the component's own parameters; an unloaded component adds none of its own.
TEST_F(ComponentEvents, TheEventListOfAComponentFieldTakesTheComponentsEvents)
{
    wrfmt format(nullptr, nullptr, false);
    ASSERT_EQ(WRFMTaddField(format, WRkindComponent, true, 10, 10, 40, 100, 0), 0);
    const int32_t number = WRFMTfieldCount(format);
    WRFMTsetCurrentField(format, number);
    format.setFieldColumnBytes(WRfldComponentLibrary, "SCRIPT");
    format.setFieldColumnBytes(WRfldComponentName, "Dial");
    auto text = [](qlist& l, int32_t row, int column) {
        fldval v;
        l.getColVal(row, column, fftChar, 0, v);
        str255 t;
        v.getChar(t);
        t.convertCharset(STRtagInternal);
        return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    };
    auto rowOf = [&](qlist& l, const char* name) {
        for (int32_t row = 1; row <= l.rowCount(); ++row)
            if (text(l, row, FLDevlName) == name)
                return row;
        return int32_t(0);
    };
    qlist list;
    FLDdefineEventList(list, true);
    FLDbuildEventList(list, true, LIBkindWindow, &format, number);
    const int32_t turned = rowOf(list, "evTurned");
    ASSERT_GT(turned, 0);
    fldval code;
    list.getColVal(turned, FLDevlCode, fftInteger, 0, code);
    EXPECT_EQ(code.getLong(), 50);
    fldval p;
    list.getColVal(turned, FLDevlParameters, fftList, 0, p);
    qlist* params = p.getList(false, false, false);
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->rowCount(), 3);  // the code, then the component's two
    EXPECT_EQ(text(*params, 1, FLDevpName), "pEventCode");
    EXPECT_EQ(text(*params, 2, FLDevpName), "pFirst");
    EXPECT_EQ(text(*params, 3, FLDevpName), "pSecond");
    // The standard click the component raises carries the component's parameters, description split off.
    const int32_t click = rowOf(list, "evClick");
    ASSERT_GT(click, 0);
    list.getColVal(click, FLDevlParameters, fftList, 0, p);
    params = p.getList(false, false, false);
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->rowCount(), 3);
    EXPECT_EQ(text(*params, 3, FLDevpName), "pLineNumber");
    EXPECT_EQ(text(*params, 3, FLDevpDescription), "the line");
    EXPECT_GT(rowOf(list, "evFocus"), 0);  // the standard part of the plain base

    lib->flags = uint16_t(lib->flags & ~ECOflagLoaded);
    qlist unloaded;
    FLDdefineEventList(unloaded, false);
    FLDbuildEventList(unloaded, false, LIBkindWindow, &format, number);
    lib->flags |= ECOflagLoaded;
    EXPECT_EQ(rowOf(unloaded, "evTurned"), 0);
    EXPECT_GT(rowOf(unloaded, "evFocus"), 0);
    EXPECT_GT(rowOf(unloaded, "evLeave"), 0);
    // In a remote form a component field has only the focus events.
    qlist remote;
    FLDdefineEventList(remote, false);
    FLDbuildEventList(remote, false, LIBkindRemoteForm, &format, number);
    ASSERT_EQ(remote.rowCount(), 2);
    EXPECT_EQ(text(remote, 1, FLDevlName), "evFocus");
    EXPECT_EQ(text(remote, 2, FLDevlName), "evLeave");
}

}  // namespace

namespace {

// The component asks where its field stands: in the top window or another, selected in design
// mode or not, and the colours its selection is drawn in (the field base's, active while hot).
TEST_F(ComponentFields, TheFieldTellsItsWindowItsDesignSelectionAndItsSelectionColours)
{
    extcompfld* back = make("SCRIPT", "Dial");
    fldbasic* first = window;
    window = openWindow();
    extcompfld* front = make("SCRIPT", "Dial");
    EXPECT_EQ(query(front, EXTqueryTopWindow), 1);
    EXPECT_EQ(query(back, EXTqueryTopWindow), 0);
    XWNDbringToFront(first->getWindowObject(), 1, 0);
    EXPECT_EQ(query(back, EXTqueryTopWindow), 1);
    EXPECT_EQ(query(front, EXTqueryTopWindow), 0);

    // Selected counts in design mode only.
    front->stateFlags |= FLDsSelected;
    EXPECT_EQ(query(front, EXTquerySelected), 0);
    front->stateFlags |= FLDsDesign;
    EXPECT_EQ(query(front, EXTquerySelected), 1);
    front->stateFlags &= uint8_t(~(FLDsSelected | FLDsDesign));

    uint32_t colours[2] = {1, 1};
    FLDglobals().appActive = true;
    front->stateFlags |= FLDsHot;
    WNDsendMessage(front->fieldWindow, EXTmsgFieldQuery, EXTquerySelectionColours, reinterpret_cast<intptr_t>(colours));
    EXPECT_EQ(colours[0], FLDhighlightBackground(front));
    EXPECT_EQ(colours[1], front->getHighlightColour());
    const uint32_t active[2] = {colours[0], colours[1]};
    front->stateFlags &= uint8_t(~FLDsHot);
    WNDsendMessage(front->fieldWindow, EXTmsgFieldQuery, EXTquerySelectionColours, reinterpret_cast<intptr_t>(colours));
    EXPECT_NE(colours[0], active[0]);
    EXPECT_NE(colours[1], active[1]);
    delete front;
    delete back;
}

// In design mode the component has the host draw its marks into the context it paints: the
// selection squares only while selected, the name label only while names are shown; outside
// design mode nothing is drawn. The query stays unhandled either way.
TEST_F(ComponentFields, TheHostDrawsTheDesignMarksTheComponentAsksFor)
{
    extcompfld* f = make("SCRIPT", "Dial");
    f->number = 7;
    os::Handle bitmap = os::createBitmap(100, 40, 32);
    auto dc = os::Dc::memory();
    dc->selectObject(bitmap);
    const uint32_t blank = 0x00F0F0F0;
    auto inked = [&](int code) {
        GDIfillColour(*dc, os::Rect{0, 0, 100, 40}, blank);
        EXPECT_EQ(WNDsendMessage(f->fieldWindow, EXTmsgFieldQuery, code, reinterpret_cast<intptr_t>(dc.get())), 0);
        int n = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 100; ++x)
                n += (dc->getPixel(x, y) & 0xFFFFFF) != blank ? 1 : 0;
        return n;
    };
    f->stateFlags |= FLDsSelected;
    f->designBits |= FLDdShowsName;
    EXPECT_EQ(inked(EXTqueryDrawHandles), 0);
    EXPECT_EQ(inked(EXTqueryDrawNameLabel), 0);
    f->stateFlags |= FLDsDesign;
    EXPECT_GT(inked(EXTqueryDrawHandles), 0);
    EXPECT_GT(inked(EXTqueryDrawNameLabel), 0);
    // The boxed label fills its box as well as writing the name.
    EXPECT_GT(inked(EXTqueryDrawBoxedLabel), inked(EXTqueryDrawNameLabel));
    f->stateFlags &= uint8_t(~FLDsSelected);
    f->designBits &= uint8_t(~FLDdShowsName);
    EXPECT_EQ(inked(EXTqueryDrawHandles), 0);
    EXPECT_EQ(inked(EXTqueryDrawNameLabel), 0);
    f->stateFlags &= uint8_t(~FLDsDesign);
    dc.reset();
    os::deleteObject(bitmap);
    delete f;
}

// The component reads how its field shows in design mode, and asks for its parent's background;
// a field whose library is missing has no instance to take the request.
TEST_F(ComponentFields, TheFieldTellsItsDesignDisplayAndKeepsTheParentBackgroundRequest)
{
    extcompfld* f = make("SCRIPT", "Dial");
    struct {
        uint8_t bits;
        intptr_t flags, showsName;
    } const cases[] = {
        {0, 0, 0},
        {FLDdShowsName, FLDdShowsName, 1},
        {FLDdShowsName | FLDdLabelBoxed, FLDdShowsName | FLDdLabelBoxed, 1},
        {FLDdNoLabel, FLDdNoLabel, 0},
    };
    for (const auto& c : cases) {
        f->designBits = c.bits;
        EXPECT_EQ(query(f, EXTqueryDesignFlags), c.flags) << int(c.bits);
        EXPECT_EQ(query(f, EXTqueryShowsName), c.showsName) << int(c.bits);
    }
    f->designBits = 0;

    // Bit 0 alone decides; nothing themed is drawn behind a component here.
    const struct {
        intptr_t lp;
        bool draws;
    } requests[] = {{1, true}, {2, false}, {3, true}, {0, false}};
    for (const auto& r : requests) {
        WNDsendMessage(f->fieldWindow, EXTmsgFieldQuery, EXTquerySetParentBackground, r.lp);
        EXPECT_EQ(f->drawsParentBackground, r.draws) << r.lp;
    }
    EXPECT_EQ(query(f, EXTqueryDrawParentBackground), 0);

    extcompfld* missing = make("NOSUCH", "Dial");
    WNDsendMessage(missing->fieldWindow, EXTmsgFieldQuery, EXTquerySetParentBackground, 1);
    EXPECT_FALSE(missing->drawsParentBackground);
    delete missing;
    delete f;
}

}  // namespace
