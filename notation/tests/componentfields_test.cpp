// Component fields of a window class in its stored form: which fields are such fields, their
// stored component properties read and changed by number and by name, over a real library.
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/byteorder.h"
#include "library/classformat.h"
#include "library/libfile.h"
#include "notation/memberitems.h"
#include "notation/pathparser.h"
#include "notation/services.h"
#include "notation/tests/libfixture.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int colFieldRecord = 5;
constexpr int colKind = 2;
constexpr int colLibrary = 45;
constexpr int colComponent = 46;
constexpr int colComponentRow = 49;
constexpr int colDirectory = 101;

// What the fake component layer hangs on an item: it counts the instances alive.
int designInstances = 0;
class fakeinstance : public memberattachment {
public:
    fakeinstance() { ++designInstances; }
    ~fakeinstance() override { --designInstances; }
};

class ComponentFields : public LibNotation {
protected:
    void SetUp() override
    {
        LibNotation::SetUp();
        // The component layer: library SIGNALS holds Gauge, whose $level is property 5 and $colour
        // property 9 (item rows 40 and 41); $bezel is a property it does not keep.
        NOTservices s = NOTserviceTable();
        s.designComponent = [](const strxxx& library, const strxxx& component) -> memberattachment* {
            auto is = [](const strxxx& t, const char* s) {
                return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length())) == s;
            };
            return is(library, "SIGNALS") && is(component, "Gauge") ? new fakeinstance : nullptr;
        };
        s.designComponentProperty = [](memberattachment*, const fldval* name, int id) -> int32_t {
            if (!name)
                return id == -40 ? 5 : id == -41 ? 9 : 0;
            const std::string n = text(*const_cast<fldval*>(name));
            return n == "$level" ? 5 : n == "$colour" ? 9 : n == "$bezel" ? 12 : 0;
        };
        NOTsetServices(std::move(s));
        w = makeClass(lib, "wMeter", 2);
        int error = 0;
        APPFMT f(lib, w, error);
        ASSERT_EQ(error, 0);
        f.setLineLong(1, 1001);
        f.setLineLong(2, 2002);
        f.setLineLong(3, 3003);
        // Field 1 a gauge keeping level 7 and an empty colour; 2 an ordinary field; 3 a component
        // of a library that is not there.
        setRecord(f, 1, componentRecord("SIGNALS", "Gauge", {5, 9}));
        setRecord(f, 2, plainRecord());
        setRecord(f, 3, componentRecord("GONE", "Dial", {5}));
        f.saveClass(true);
    }

    static crb* plainRecord()
    {
        int made = 0;
        crb* record = new crb(made);
        record->growColumns(colComponentRow);
        record->setLong(colKind, 1);
        return record;
    }
    static crb* componentRecord(const char* library, const char* component, const std::vector<int32_t>& ids)
    {
        crb* record = plainRecord();
        record->setLong(colKind, 14);
        record->getFieldVal(colLibrary, true)->setCharData(STRtagInternal, library, int32_t(strlen(library)), 0);
        record->getFieldVal(colComponent, true)->setCharData(STRtagInternal, component, int32_t(strlen(component)), 0);
        crb* row = record->heldRow(colComponentRow, true);
        std::string dir(4 * (ids.size() + 1), '\0');
        BYTEputLongBE(uint32_t(ids.size()), dir.data());
        for (size_t k = 0; k < ids.size(); ++k)
            BYTEputLongBE(uint32_t(ids[k]), dir.data() + 4 * (k + 1));
        row->getFieldVal(colDirectory, true)->setData(fftBinary, dir.data(), int32_t(dir.size()), 0);
        row->getFieldVal(colDirectory + 1, true)->setLong(7);
        return record;
    }
    static void setRecord(APPFMT& f, int field, crb* record)
    {
        f.lineListAt(field, true)->getColValRef(field, colFieldRecord, true)->setCrb(record, true);
    }
    std::unique_ptr<classfielditem> field(int16_t n) { return std::make_unique<classfielditem>(lib, w, 2, n, nullptr, 0); }
    // The directory the class keeps for a field now.
    std::vector<int32_t> directory(int16_t n)
    {
        int error = 0;
        APPFMT f(lib, w, error);
        crb* record = f.lineListAt(n, false)->getColValRef(n, colFieldRecord, false)->getCrb(false);
        fldval* dir = record->heldRow(colComponentRow, false)->getFieldVal(colDirectory, false);
        unsigned char* data = nullptr;
        int32_t length = 0;
        dir->getRaw(data, length);
        std::vector<int32_t> ids;
        for (uint32_t k = 0; k < BYTEgetLongBE(data); ++k)
            ids.push_back(int32_t(BYTEgetLongBE(data + 4 * (k + 1))));
        return ids;
    }
    int32_t w = 0;
};

TEST_F(ComponentFields, OnlyComponentFieldsTakeAnyNameAndTheyAreFoundAgainByIdent)
{
    auto gauge = field(1), plain = field(2), gone = field(3), missing = field(9);
    EXPECT_TRUE(NOTisComponentField(gauge.get()));
    EXPECT_TRUE(gauge->acceptsAnyChild());
    EXPECT_FALSE(NOTisComponentField(plain.get()));
    EXPECT_FALSE(plain->acceptsAnyChild());
    EXPECT_TRUE(NOTisComponentField(gone.get())) << "a component field even when its library is not there";
    EXPECT_FALSE(NOTisComponentField(missing.get()));
    EXPECT_FALSE(NOTisComponentField(nullptr));

    // The gauge moved behind the ordinary field: the item still names it.
    {
        int error = 0;
        APPFMT f(lib, w, error);
        f.swapLines(1, 2);
        f.saveClass(true);
    }
    EXPECT_TRUE(NOTisComponentField(gauge.get()));
    EXPECT_EQ(gauge->member(), 2);
    EXPECT_FALSE(NOTisComponentField(plain.get()));
}

TEST_F(ComponentFields, StoredPropertiesReadAndAssignedByNumber)
{
    auto gauge = field(1), plain = field(2);
    struct readCase {
        classfielditem* item;
        int id;
        bool found;
        int32_t value;
    };
    const readCase reads[] = {
        {gauge.get(), -5, true, 7},    // kept
        {gauge.get(), -9, true, 0},    // kept empty: the integer 0
        {gauge.get(), -12, false, 0},  // not kept: nothing answers a component's number
        {gauge.get(), 0, false, 0},
        {plain.get(), -5, false, 0},   // no component field
    };
    for (const readCase& c : reads) {
        fldvalbuf v;
        EXPECT_EQ(NOTcomponentPropertyValue(c.item, c.id, 0, 0, v), c.found) << c.id;
        if (c.found)
            EXPECT_EQ(v.getLong(), c.value) << c.id;
    }

    // An assignment is kept in the class; a property it did not keep yet takes the next entry.
    auto set = [&](int id, int32_t value) {
        fldvalbuf v;
        v.setLong(value);
        return NOTcomponentPropertyValue(gauge.get(), id, 9, 0, v);
    };
    EXPECT_TRUE(set(-9, 3));
    EXPECT_TRUE(set(-12, 44));
    EXPECT_EQ(directory(1), (std::vector<int32_t>{5, 9, 12}));
    auto again = field(1);
    for (auto [id, value] : std::vector<std::pair<int, int32_t>>{{-5, 7}, {-9, 3}, {-12, 44}}) {
        fldvalbuf v;
        ASSERT_TRUE(NOTcomponentPropertyValue(again.get(), id, 0, 0, v)) << id;
        EXPECT_EQ(v.getLong(), value) << id;
    }
    EXPECT_EQ(directory(3), (std::vector<int32_t>{5})) << "another field's untouched";
}

TEST_F(ComponentFields, MembersByNameThroughTheFieldsItem)
{
    auto gauge = field(1);
    // "$level" under the gauge is a member name of its component.
    notationitem* current = gauge->clone();
    std::unique_ptr<notationitem> level(NOTfindChildByName(current, ctx, *textValue("$level"), false, false));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->parent()->kind(), NOTkindWindowField);
    fldvalbuf out;
    ASSERT_EQ(ask(level.get(), 0, 0, 0, out), 1);
    EXPECT_EQ(out.getLong(), 7);

    auto two = longValue(2);
    ASSERT_EQ(call(level.get(), 9, 0, 0, {two.get()}, out), 1);
    EXPECT_EQ(out.getLong(), 1) << "assigned";
    ASSERT_EQ(ask(level.get(), 10, 0, 0, out), 1);
    EXPECT_EQ(out.getLong(), 1) << "may be assigned";
    fldvalbuf v;
    ASSERT_TRUE(NOTcomponentPropertyValue(gauge.get(), -5, 0, 0, v));
    EXPECT_EQ(v.getLong(), 2);
    EXPECT_EQ(designInstances, 1) << "one instance hung on the item that asked first";
    // A property of the component the class has not kept reads 0.
    notationitem* again = gauge->clone();
    std::unique_ptr<notationitem> bezel(NOTfindChildByName(again, ctx, *textValue("$bezel"), false, false));
    ASSERT_NE(bezel, nullptr);
    ASSERT_EQ(ask(bezel.get(), 0, 0, 0, out), 1);
    EXPECT_EQ(out.type(), fftInteger);
    EXPECT_EQ(out.getLong(), 0);
    bezel.reset();

    // By a member's id with no name; a name no member has, or a field whose library is not there,
    // is no request of a component.
    NOTcomponentCall byId;
    byId.id = -40;
    byId.result = &out;
    EXPECT_TRUE(NOTcomponentRequest(gauge.get(), byId));
    EXPECT_TRUE(byId.handled);
    EXPECT_EQ(byId.property, 5);
    EXPECT_EQ(out.getLong(), 2);
    fldvalbuf unknown;
    unknown.assign(*textValue("$width"));
    NOTcomponentCall other;
    other.name = &unknown;
    other.result = &out;
    EXPECT_FALSE(NOTcomponentRequest(gauge.get(), other));
    auto gone = field(3);
    auto levelName = textValue("$level");
    NOTcomponentCall absent;
    absent.name = levelName.get();
    absent.result = &out;
    EXPECT_FALSE(NOTcomponentRequest(gone.get(), absent));
    EXPECT_EQ(gone->attached(), nullptr);

    level.reset();
    gauge.reset();
    EXPECT_EQ(designInstances, 0) << "the instance goes with its item";
}

}  // namespace
