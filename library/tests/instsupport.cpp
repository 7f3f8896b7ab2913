// Test support for instances: see instsupport.h.
#include "library/tests/instsupport.h"

#include "core/services.h"
#include "core/threadrec.h"
#include "library/classformat.h"
#include "library/services.h"
#include "values/fldval.h"

// Gives each instance test an open library, INST.LBS, and puts fakes in the places where instance
// code calls out to services. SetUp copies each service table, replaces a few entries and sets the
// copy back; the fakes capture the fixture, so its members are read when a call comes, not when
// SetUp runs. Classes written by makeClass into lib are known by number, and make turns such a
// number into an instance. A method run then looks itself up in defined through className and is
// recorded in calls.
void InstanceTest::SetUp()
{
    LibraryTest::SetUp();
    makeLibrary("INST.LBS");
    ASSERT_EQ(openLibrary(lib, "INST.LBS"), 0);
    LIBservices s = LIBserviceTable();
    s.runInstanceMethod = [this](instlevel& level, INSTcall& call) {
        std::string cls = className(&level);
        if (!defined.count({cls, call.line, call.number}))
            return false;
        // The serial is copied, so the record can still be read after the instance is gone.
        calls.push_back(ran{cls, call.line, call.number, level.instance->serial});
        if (onRun)
            onRun(level, call);
        return true;
    };
    s.currentTask = [this]() -> void* { return current; };
    LIBsetServices(std::move(s));
    SVCservices core = SVCserviceTable();
    core.events.sendErrorEvent = [this](int number, const strxxx&) { reported.push_back(number); };
    core.windows.showMessage = [](const strxxx&) {};
    SVCsetServices(std::move(core));
    INSTresetHiddenCounter();
    // A thread record, so that errors set for the calling thread can be read back.
    auto* context = reinterpret_cast<qcontext*>(&contextStorage);
    record = new qthreadrec(context, nullptr);
    THRVsetSlots(nullptr, record, context);
}

void InstanceTest::TearDown()
{
    // Instances are closed first, while the thread record, the fakes and the open library still
    // exist.
    INSTcloseMatching(false, false, false, INSTcloseFilter{});
    INSTfreeDynamicMethods();
    // The slots are emptied before the delete, so none is left pointing at the freed record.
    THRVsetSlots(nullptr, nullptr, nullptr);
    delete record;
    SVCservices core = SVCserviceTable();
    core.events.sendErrorEvent = nullptr;
    core.windows.showMessage = nullptr;
    SVCsetServices(std::move(core));
    lib.close();
    LibraryTest::TearDown();
}

int32_t InstanceTest::makeClass(const std::string& name, int kind, const std::string& super,
                                const std::vector<std::string>& lines, const std::vector<std::string>& named)
{
    int32_t number = 0;
    EXPECT_EQ(lib.createClass(text(name), kind, number), 0);
    int error = 0;
    {
        APPFMT f(&lib, number, error);
        for (size_t i = 0; i < lines.size(); ++i) {
            f.setLineLong(int(i + 1), int32_t(i + 1));
            f.setLineText(int(i + 1), text(lines[i]));
        }
        for (const std::string& n : named)
            f.addOverride(text(n));
        f.saveClass(true);
    }
    if (!super.empty()) {
        fldvalbuf v;
        v.setChar(text(super), 0);
        EXPECT_EQ(lib.writeClassColumn(number, LIBcolSuperclass, v), 0);
    }
    return number;
}

appinst* InstanceTest::make(int32_t number, const std::string& name, int kind, appinst* task)
{
    CLASSREF r = ref(number);
    str255 n = text(name);
    // Number 0 makes an instance without a class, and an empty name is passed as null. Both
    // addresses are of locals, good only until this function returns.
    return new appinst(number ? &r : nullptr, name.empty() ? nullptr : &n, kind, task);
}

std::string InstanceTest::className(const instlevel* level)
{
    // Methods of a level without a class are therefore declared in defined under the empty name.
    if (!level->hasClass())
        return "";
    str255 n;
    lib.getClassName(level->cls.number, n);
    return textOf(n);
}
