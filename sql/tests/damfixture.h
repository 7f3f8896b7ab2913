// A fixture for tests that talk to data access modules: a module folder of their own holding
// copies of the scripted test module, its script and its record, and an empty session list.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calc/services.h"
#include "calc/vartable.h"
#include "core/strings.h"
#include "core/threadrec.h"
#include "datafile/dataman.h"
#include "datafile/threadctx.h"
#include "rows/recdef.h"
#include "sql/errnums.h"
#include "sql/modules.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "values/fldval.h"

// A value's text in the internal character set (any type turned into characters).
inline std::string valueText(fldval& v)
{
    fldval copy;
    copy.assign(v);
    if (copy.type() != fftChar)
        copy.convToChar(0, false);
    const unsigned char* data = nullptr;
    int32_t n = 0;
    int encoding = 0;
    copy.getCharPtr(data, n, encoding);
    return std::string(reinterpret_cast<const char*>(data), size_t(n));
}

inline std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// A data manager with its transaction for the length of a test, so that variables hold what is
// put into them.
class dataManagerScope {
public:
    dataManagerScope()
    {
        THRVsetSlots(nullptr, &record_, nullptr);
        EXPECT_EQ(DMstart(), 0);
        EXPECT_NE(DMcurrentTrans(), nullptr);
    }
    ~dataManagerScope()
    {
        DMstop();
        THRVsetSlots(nullptr, nullptr, nullptr);
        DMdestroy();
    }

private:
    qthreadrec record_{nullptr, nullptr};
};

class DamTest : public ::testing::Test {
protected:
    std::filesystem::path dir, modules, script, log;

    void SetUp() override
    {
        const char* tmp = std::getenv("ZV_TEST_TMP");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(tmp ? tmp : "/tmp") / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir);
        modules = dir / "modules";
        std::filesystem::create_directories(modules);
        installModule("testdam.so");
        script = dir / "script.txt";
        log = dir / "record.txt";
        setScript("");
        setenv("ZV_TESTDAM_SCRIPT", script.c_str(), 1);
        setenv("ZV_TESTDAM_LOG", log.c_str(), 1);
        DAMsetModuleFolder(modules.string());
        SQLinitSessions();
        SQLclearNotifications();
    }
    void TearDown() override
    {
        SQLfreeAllSessions();
        SQLclearNotifications();
        DAMsetModuleFolder("");
        unsetenv("ZV_TESTDAM_SCRIPT");
        unsetenv("ZV_TESTDAM_LOG");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Copies a built module into the module folder under a file name.
    void installModule(const std::string& fileName, const std::string& built = "testdam.so")
    {
        std::filesystem::copy_file(std::filesystem::path(ZV_TEST_DAMS) / built, modules / fileName,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void setScript(const std::string& text) { std::ofstream(script, std::ios::trunc) << text; }

    // The module's record: whole lines, or the message codes only ("21 0 31 24").
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    std::string codes()
    {
        std::string out;
        for (const std::string& line : lines())
            out += (out.empty() ? "" : " ") + line.substr(0, line.find(' '));
        return out;
    }
    void forget() { std::filesystem::remove(log); }

    // Makes a session (own connection) or a cursor on the current one; it becomes current.
    SQLsession* session(const char* name, bool cursor = false, uint8_t inUse = 0)
    {
        EXPECT_EQ(SQLselectSession(cursor, str255(name, STRtagOs), false, inUse), 0) << name;
        return SQLglobals().SQLcurrentSession;
    }
    int16_t logon(SQLsession* s, const char* module)
    {
        SQLglobals().SQLcurrentSession = s;
        return SQLlogon(*s->connection, str255(module, STRtagOs));
    }
    // A session of its own logged on to the module's server (the host given), the record
    // forgotten; false in a test that failed.
    SQLsession* loggedOn(const char* name, const char* module, const char* host = "")
    {
        SQLsession* s = session(name);
        EXPECT_EQ(logon(s, module), 0);
        SQLsetHost(*s->connection, str255(host, STRtagOs));
        int error = 0;
        SQLmakeCurrent(s, true);
        EXPECT_EQ(SQLconnect(s->connection, error, SQLkindLogon, 0), 0);
        SQLmakeCurrent(nullptr, false);
        forget();
        return s;
    }
    // Whether a file of the module folder is mapped into the process.
    static bool mapped(const std::string& fileName)
    {
        std::ifstream maps("/proc/self/maps");
        std::stringstream all;
        all << maps.rdbuf();
        return all.str().find("/modules/" + fileName) != std::string::npos;
    }
};

// The module folder with a data manager running and a context record of no library.
class DamDataTest : public DamTest {
protected:
    std::unique_ptr<dataManagerScope> data;
    RECREF ctx;

    void SetUp() override
    {
        DamTest::SetUp();
        data = std::make_unique<dataManagerScope>();
    }
    void TearDown() override
    {
        DamTest::TearDown();
        data.reset();
    }
};

// A definition of character columns (30 characters) with these names.
inline recdef* columnsNamed(std::initializer_list<const char*> names)
{
    int err = 0;
    recdef* def = RECDEFinit(err);
    int n = 0;
    for (const char* name : names) {
        RECDEFsetColumnName(*def, ++n, str80(name, STRtagInternal));
        RECDEFsetColumnType(*def, n, fftdesc{fftChar, 0, 30});
    }
    return def;
}

// The context is a library of its own whose file classes (kind and name) the calculation
// services answer with the definitions fileClass makes.
class FileClassTest : public DamDataTest {
protected:
    CALCservices saved;
    int library = 0;
    std::vector<std::pair<int32_t, const char*>> classes;
    std::function<recdef*(int32_t kind)> fileClass;

    void useFileClasses(std::vector<std::pair<int32_t, const char*>> named, std::function<recdef*(int32_t)> make)
    {
        classes = std::move(named);
        fileClass = std::move(make);
        saved = CALCserviceTable();
        CALCservices calc = CALCserviceTable();
        ctx.owner = &library;
        calc.references.libraryIsOpen = [this](void* o) { return o == &library; };
        calc.variables.groupDef = [this](void*, intptr_t key) { return fileClass(int32_t(key)); };
        calc.variables.columnDef = [this](const RECREF&, int32_t kind, int, int) { return fileClass(kind); };
        CALCsetServices(std::move(calc));
        for (const auto& [kind, name] : classes)
            VARTsetGroup(nullptr, ctx, kind, str80(name, STRtagInternal), 2, nullptr);
    }
    void TearDown() override
    {
        for (const auto& c : classes)
            VARTremoveGroup(nullptr, ctx, c.first);
        if (fileClass)
            CALCsetServices(saved);
        DamDataTest::TearDown();
    }
};
