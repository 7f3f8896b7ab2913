// Test support for tasks: see tasksupport.h.
#include "exec/tests/tasksupport.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "core/services.h"
#include "exec/methodcache.h"
#include "library/classformat.h"
#include "library/openlibs.h"
#include "rows/crb.h"

// Gives each test an empty class library in its own temporary directory and swaps two service
// tables, so method runs and message boxes land in the fixture's vectors. SetUp saves both tables
// before replacing them and makes the default task last; TearDown closes tasks and library first,
// then restores the tables and deletes the directory. The installed lambdas capture this, so they
// must not outlive the fixture.
str255 text(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

void TaskTest::SetUp()
{
    ExecTest::SetUp();
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string root = base ? base : "/tmp";
    ::mkdir(root.c_str(), 0777);
    std::string templ = root + "/task-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs templ's writable buffer.
    dir = ::mkdtemp(templ.data());
    str255 path;
    std::string p = dir + "/TASKS.LBS";
    path.set(p.data(), int(p.size()), STRtagOs);
    LIBopenArgs args;
    args.create = true;
    bool converted = false;
    ASSERT_EQ(lib.open(path, FILEfolder(), args, converted), 0);

    savedLibrary = LIBserviceTable();
    LIBservices s = savedLibrary;
    s.runInstanceMethod = [this](instlevel& level, INSTcall& call) {
        bool notice = call.number >= 1125 && call.number <= 1131;
        if (call.name || call.line != 0 || ((call.number < 300 || call.number > 310) && !notice))
            return false;
        appinst& instance = *level.instance;
        ran.emplace_back(textOf(instance.name), call.number);
        values.clear();
        for (int i = 0; call.values && i < call.count; ++i) {
            str255 shown;
            call.values[i].getChar(shown);
            values.push_back(textOf(shown));
        }
        if (onRun)
            onRun(instance, call.number);
        return true;
    };
    LIBsetServices(std::move(s));
    SVCservices core = SVCserviceTable();
    savedCommands = core.commands;
    core.commands.messageBox = [this](const strxxx& t, int, int) {
        boxes.push_back(textOf(t));
        return false;
    };
    SVCsetServices(std::move(core));
    TASKmakeDefault();
}

void TaskTest::TearDown()
{
    // Closing tasks below can still run methods, and the callback may refer to locals of the
    // finished test body.
    onRun = nullptr;
    for (taskinst* t = nullptr; TASKnextTask(t);)
        if (!t->isDefault()) {
            t->close(false);
            // Closing may change the table, so the walk restarts from the beginning and ends once
            // only default tasks remain.
            t = nullptr;
        }
    INSTcloseMatching(false, false, false, INSTcloseFilter{});
    TASKfreeDefault();
    TASKfreeTable();
    MCACHEfreeAll();
    lib.close();
    LIBsetServices(savedLibrary);
    SVCservices core = SVCserviceTable();
    core.commands = savedCommands;
    SVCsetServices(std::move(core));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ExecTest::TearDown();
}

int32_t TaskTest::makeClass(const std::string& name, int kind)
{
    int32_t number = 0;
    EXPECT_EQ(lib.createClass(text(name), kind, number), 0);
    return number;
}

void TaskTest::setColumn(int32_t number, int c, int32_t value)
{
    int error = 0;
    APPFMT f(&lib, number, error);
    ASSERT_EQ(error, 0);
    f.getPropertyRecord()->setLong(c, value);
    f.markSlotChanged(FMTslotProperties);
    f.saveClass(true);
}

int32_t TaskTest::column(int32_t number, int c)
{
    int error = 0;
    APPFMT f(&lib, number, error);
    // A class that cannot be opened reads as -1, the same as a stored -1.
    return error ? -1 : f.getPropertyRecord()->getLong(c);
}

taskinst* TaskTest::open(int32_t number, const std::string& name, int* result)
{
    taskinst* task = nullptr;
    str255 n = text(name);
    int r = TASKopen(ref(number), &n, nullptr, INSTnoParameters, nullptr, task);
    if (result)
        *result = r;
    return task;
}
