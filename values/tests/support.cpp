// Test support: the environment every values test runs in.
#include "values/tests/support.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/textmodule.h"

int fakelist::live = 0;
int objref::live = 0;
fakeListOps testListOps;
fakeObjRefOps testObjRefOps;
fakeObjectOps testObjectOps;

void fakeListOps::release(void* o)
{
    auto l = static_cast<fakelist*>(o);
    if (!l->heldByItem)
        delete l;
}

void* fakeListOps::copy(void* o, int&)
{
    return new fakelist(*static_cast<fakelist*>(o));
}

void fakeListOps::writeStored(void* o, unsigned char* out)
{
    auto l = static_cast<fakelist*>(o);
    out[0] = 'L';
    out[1] = static_cast<unsigned char>(l->rows);
    out[2] = static_cast<unsigned char>(l->columns);
    out[3] = l->row ? 1 : 0;
}

void* fakeListOps::fromStored(const unsigned char* d, std::int32_t n, int&)
{
    if (n != 4 || d[0] != 'L')
        return nullptr;
    auto l = new fakelist;
    l->rows = d[1];
    l->columns = d[2];
    l->row = d[3] != 0;
    return l;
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
        module_ = RESopenModule(ZV_TEXT_MODULE, error);
        ASSERT_NE(module_, nullptr) << "text module: error " << error;
        RESsetTextModule(module_);
        ERRsetFatalHandler([](int number) { throw fatalError{number}; });
        FVALsetListOps(&testListOps);
        FVALsetObjRefOps(&testObjRefOps);
        FVALsetObjectOps(&testObjectOps);
    }
    void TearDown() override
    {
        FVALsetListOps(nullptr);
        FVALsetObjRefOps(nullptr);
        FVALsetObjectOps(nullptr);
        ERRsetFatalHandler({});
        RESsetTextModule(nullptr);
        RESclose(module_);
    }

private:
    REStextModule* module_ = nullptr;
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new valuesEnvironment);

}  // namespace
