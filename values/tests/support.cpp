// Test support: the environment every values test runs in.
#include "values/tests/support.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/textmodule.h"

// Gives the values tests their fake lists, references and objects, a few makers of test data, and
// the environment that installs them. The fakes reach a value through tables of operations, which
// valuesEnvironment puts into the service table before the tests run and takes out afterwards. The
// live counts follow the constructors and destructors, so a test can tell whether a value has
// released what it held.
int fakelist::live = 0;
int objref::live = 0;

namespace {

// Reads back the four bytes that writeStored makes: 'L', 3, 2, 1 gives three rows, two columns and
// the row flag set. Another length or first byte gives null.
void* fakeListFromStored(const unsigned char* d, std::int32_t n, int&)
{
    if (n != 4 || d[0] != 'L')
        return nullptr;
    auto l = new fakelist;
    l->rows = d[1];
    l->columns = d[2];
    l->row = d[3] != 0;
    return l;
}

objinst* fakeInstanceOf(objref* r) { return r->instance && r->instance->alive ? r->instance : nullptr; }

}  // namespace

FVALlistOps fakeListOps()
{
    FVALlistOps o;
    o.release = [](void* p) {
        // A list marked as held by an item outlives the value that lets go of it.
        auto l = static_cast<fakelist*>(p);
        if (!l->heldByItem)
            delete l;
    };
    // The copy starts with heldByItem false whatever the source has, so releasing the copy deletes
    // it.
    o.copy = [](void* p, int&) -> void* { return new fakelist(*static_cast<fakelist*>(p)); };
    o.storedSize = [](void*) -> std::int32_t { return 4; };
    o.writeStored = [](void* p, unsigned char* out) {
        auto l = static_cast<fakelist*>(p);
        out[0] = 'L';
        // Rows and columns get one byte each, so counts from 0 to 255 come back unchanged.
        out[1] = static_cast<unsigned char>(l->rows);
        out[2] = static_cast<unsigned char>(l->columns);
        out[3] = l->row ? 1 : 0;
    };
    o.fromStored = fakeListFromStored;
    o.makeEmpty = []() -> void* { return new fakelist; };
    o.isEmpty = [](void*) { return false; };
    o.fromStoredMode = [](const unsigned char* d, std::int32_t n, int, int& error) {
        return static_cast<qlist*>(fakeListFromStored(d, n, error));
    };
    o.define = [](qlist* l, bool asRow) {
        ++fakeOf(l)->defined;
        fakeOf(l)->row = asRow;
    };
    o.setCurrentRow = [](qlist* l, std::int32_t r) { fakeOf(l)->current = r; };
    o.rowCount = [](qlist* l) -> std::int32_t { return fakeOf(l)->rows; };
    o.columnCount = [](qlist* l) -> std::int32_t { return fakeOf(l)->columns; };
    o.isRow = [](qlist* l) { return fakeOf(l)->row; };
    o.moveInstance = [](qlist*, qlist*) { return false; };
    return o;
}

FVALobjRefOps fakeObjRefOps()
{
    FVALobjRefOps o;
    o.release = [](void* p) { delete static_cast<objref*>(p); };
    o.copy = [](void* p, int&) -> void* {
        auto r = new objref;
        // Both references then point to the same instance, and deleting a reference leaves the
        // instance alone.
        r->instance = static_cast<objref*>(p)->instance;
        return r;
    };
    o.storedSize = [](void*) -> std::int32_t { return 8; };
    o.writeStored = [](void*, unsigned char* out) {
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<unsigned char>(i + 1);
    };
    o.fromStored = [](const unsigned char*, std::int32_t, int&) -> void* { return nullptr; };
    o.makeEmpty = []() -> void* { return nullptr; };
    // A reference counts as empty without an instance, and also once its instance is no longer
    // alive.
    o.isEmpty = [](void* p) { return !fakeInstanceOf(static_cast<objref*>(p)); };
    o.instanceOf = fakeInstanceOf;
    return o;
}

FVALobjectOps fakeObjectOps()
{
    FVALobjectOps o;
    o.release = [](void*) {};
    o.copy = [](void* p, int&) -> void* { return new objinst(*static_cast<objinst*>(p)); };
    o.storedSize = [](void*) -> std::int32_t { return 0; };
    o.writeStored = [](void*, unsigned char*) {};
    o.fromStored = [](const unsigned char*, std::int32_t, int&) -> void* { return nullptr; };
    o.makeEmpty = []() -> void* { return nullptr; };
    o.isEmpty = [](void*) { return false; };
    o.name = [](objinst* p, strxxx& out) { out.set(p->name.c_str(), STRtagInternal); };
    return o;
}

std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), static_cast<std::size_t>(s.length()));
}

std::string textOf(fldval& v)
{
    str255 s;
    v.getChar(s);
    return textOf(s);
}

void setText(fldval& v, std::string_view text, int tag)
{
    // The size counts zero bytes too, but a plain literal passed as text ends at its first zero.
    v.setCharData(tag, text.data(), static_cast<std::int32_t>(text.size()), 0);
}

datestamptype date(int y, int m, int d)
{
    datestamptype s{};
    s.year = static_cast<std::int16_t>(y);
    s.month = static_cast<std::uint8_t>(m);
    s.day = static_cast<std::uint8_t>(d);
    s.hasDate = 1;
    return s;
}

namespace {

class valuesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        int error = 0;
        // If the module does not open, the assertion below ends SetUp before any service is
        // replaced.
        module_ = RESopenModule(ZV_TEXT_MODULE, error);
        ASSERT_NE(module_, nullptr) << "text module: error " << error;
        RESsetTextModule(module_);
        // Throwing lets a test catch a fatal error and read its number.
        ERRsetFatalHandler([](int number) { throw fatalError{number}; });
        // Starting from the registered table keeps the parts that are not replaced here.
        FVALservices s = FVALserviceTable();
        s.lists = fakeListOps();
        s.objectRefs = fakeObjRefOps();
        s.objects = fakeObjectOps();
        FVALsetServices(std::move(s));
    }
    void TearDown() override
    {
        FVALservices s = FVALserviceTable();
        s.lists = {};
        s.objectRefs = {};
        s.objects = {};
        FVALsetServices(std::move(s));
        ERRsetFatalHandler({});
        // The module is unregistered before it is closed, so no text lookup is left pointing at a
        // closed module.
        RESsetTextModule(nullptr);
        RESclose(module_);
    }

private:
    REStextModule* module_ = nullptr;
};

// Runs during static initialisation, before the tests start; GoogleTest takes ownership of the
// environment.
const auto* registered = ::testing::AddGlobalTestEnvironment(new valuesEnvironment);

}  // namespace
