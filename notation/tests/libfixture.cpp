// The fixture with the real layers: see libfixture.h.
#include "notation/tests/libfixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "app/startup.h"
#include "calc/services.h"
#include "core/services.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/services.h"
#include "notation/tests/support.h"
#include "platform/services.h"
#include "rows/services.h"
#include "values/services.h"

// Swaps the service tables of eight layers for the real ones while a test runs and puts the former
// ones back afterwards. The snapshot copies the tables as it is constructed, so SetUp makes it
// before registering the layers, and TearDown restores it only after the libraries are closed and
// the data manager stopped, work that still runs on the real services. Between the two, a test has
// one open library in a temporary folder and a context on it. The remaining helpers wrap plain
// values and items as parameters and send them through the item's invoke.
struct layerSnapshot {
    FVALservices values = FVALserviceTable();
    ROWservices rows = ROWserviceTable();
    CALCservices calc = CALCserviceTable();
    SVCservices core = SVCserviceTable();
    PLATservices platform = PLATserviceTable();
    LIBservices library = LIBserviceTable();
    NOTservices notation = NOTserviceTable();
    DMservices data = DMserviceTable();
    void restore()
    {
        FVALsetServices(values);
        ROWsetServices(rows);
        CALCsetServices(calc);
        SVCsetServices(core);
        PLATsetServices(platform);
        LIBsetServices(library);
        NOTsetServices(notation);
        DMsetServices(data);
    }
};

void LibNotation::SetUp()
{
    saved_ = new layerSnapshot;
    APPregisterLayers();
    ASSERT_EQ(DMstart(), 0);
    // The table is copied after registration, so the real library services stay except for this
    // one entry. It notes the task's name and reports success without running anything. The entry
    // captures this fixture, so it must be out of the table before the fixture is destroyed, which
    // restore() sees to.
    LIBservices s = LIBserviceTable();
    s.openStartupTask = [this](libfile&, const strxxx& task, int, const unsigned char*, int32_t) {
        startupTasksOpened.push_back(std::string(reinterpret_cast<const char*>(task.chars()), size_t(task.length())));
        return 0;
    };
    LIBsetServices(std::move(s));
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string root = base ? base : "/tmp";
    ::mkdir(root.c_str(), 0777);
    // mkdtemp writes the generated name over the six X characters in place, so it needs a writable
    // buffer that outlives the call.
    std::string templ = root + "/notlib-XXXXXX";
    dir = ::mkdtemp(templ.data());
    lib = openLibrary("one.lbs");
    ASSERT_NE(lib, nullptr);
    ctx.init(lib);
}

void LibNotation::TearDown()
{
    APPcloseAllLibraries(true, true);
    DMstop();
    saved_->restore();
    delete saved_;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

tqappfile* LibNotation::openLibrary(const std::string& name, bool create)
{
    str255 file;
    std::string p = path(name);
    file.set(p.data(), int(p.size()), STRtagOs);
    LIBopenOptions o;
    // An existing file is opened as it is, even when create is true, so a library can be reopened
    // under its name with its contents kept.
    o.create = create && !std::filesystem::exists(p);
    tqappfile* out = nullptr;
    return APPopenLibrary(out, file, FILEfolder(), o) == 0 ? out : nullptr;
}

int32_t LibNotation::makeClass(tqappfile* library, const std::string& name, int kind)
{
    int32_t number = 0;
    EXPECT_EQ(library->createClass(internal(name), kind, number), 0) << name;
    return number;
}

int LibNotation::call(notationitem* item, int m1, int m2, int m3, std::vector<fldval*> params, fldval& out)
{
    // The count goes in negated: three values are passed as -3.
    return item->invoke(m1, m2, m3, ctx, 127, 255, params.data(), -int32_t(params.size()), out, false);
}

int LibNotation::ask(notationitem* item, int m1, int m2, int m3, fldval& out)
{
    return item->invoke(m1, m2, m3, ctx, 127, 255, nullptr, NOTnoParams, out, false);
}

int32_t LibNotation::groupCount(notationitem* item, int group)
{
    // The steps are built on a clone, so the chain never takes the caller's item as its parent.
    notationitem* groupStep = item->clone()->createChild(ctx, int16_t(group), false);
    std::unique_ptr<notationitem> step(groupStep->createChild(ctx, 53, false));
    fldvalbuf out;
    NOTgetChainValue(step.get(), ctx, 127, 255, nullptr, 0, out, false);
    return out.getLong();
}

std::string LibNotation::text(fldval& v) { return textOf(v); }

str255 LibNotation::internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

std::unique_ptr<fldvalbuf> LibNotation::textValue(const std::string& s)
{
    auto v = std::make_unique<fldvalbuf>();
    v->setChar(internal(s), 0);
    return v;
}

std::unique_ptr<fldvalbuf> LibNotation::longValue(int32_t n)
{
    auto v = std::make_unique<fldvalbuf>();
    v->setLong(n);
    return v;
}

std::unique_ptr<fldvalbuf> LibNotation::itemValue(notationitem* item)
{
    auto v = std::make_unique<fldvalbuf>();
    v->setItemRef(item, true);
    return v;
}

notationitem* LibNotation::itemOf(fldval& v)
{
    // The type is checked before the reference is read. Tests rely on the null result to mean that
    // a call found or made nothing.
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    return it && NOTisItem(it) && !it->isEmptyPlain() ? it : nullptr;
}
