#include "external/tests/compfixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "external/compstore.h"
#include "rows/qlist.h"
#include "server/tracelog.h"
#include "values/fldval.h"

namespace fs = std::filesystem;

void EXTTopenTextModule()
{
    static REStextModule* module = [] {
        int err = 0;
        REStextModule* m = RESopenModule(ZV_TEXT_MODULE, err);
        RESsetTextModule(m);
        return m;
    }();
    (void)module;
}

namespace {

void appendEntry(EXTCompInfo& info, fldval* value)
{
    auto* p = static_cast<EXTParamInfo*>(std::calloc(1, sizeof(EXTParamInfo)));
    p->value = value;
    p->typeWord = value->type();
    p->number = ECOparamReturned;
    p->flags = ECOparamComponentOwned;
    EXTParamInfo** at = &info.params;
    while (*at)
        at = &(*at)->next;
    *at = p;
}

}  // namespace

std::string EXTTtextOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

void ComponentTest::SetUp()
{
    static const bool layers = [] {
        APPregisterLayers();
        return true;
    }();
    (void)layers;
    EXTTopenTextModule();
    ERRsetFatalHandler([](int number) { throw compFatal{number}; });
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string root = base ? base : "/tmp";
    ::mkdir(root.c_str(), 0777);
    std::string templ = root + "/comp-XXXXXX";
    dir = ::mkdtemp(templ.data());
    folder = dir + "/" + text(333) + "/";
    fs::create_directories(folder);
    logPath = dir + "/messages.log";
    ::setenv("ZV_TESTCOMP_LOG", logPath.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    FILEsetProgramFolder(dir + "/");
    ASSERT_EQ(CFGload(), 0);
    DBGtraceReset();
    EXTTscript() = scriptedComponent{};
    EXTCOMPcreateStore();
}

void ComponentTest::TearDown()
{
    EXTCOMPdestroyStore();
    EXTCOMPoption(false);
    CFGclose();
    FILEsetProgramFolder("");
    ERRsetFatalHandler({});
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string ComponentTest::install(const std::string& variant, const std::string& as)
{
    std::string name = (as.empty() ? variant : as) + ".so";
    fs::copy_file(std::string(ZV_TEST_COMPONENTS) + "/" + variant + ".so", folder + name,
                  fs::copy_options::overwrite_existing);
    return name;
}

std::vector<std::string> EXTTtakeLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    in.close();
    fs::remove(path);
    return lines;
}

std::vector<std::string> ComponentTest::takeLog() { return EXTTtakeLines(logPath); }

std::vector<std::string> ComponentTest::trace()
{
    std::vector<std::string> rows;
    for (int32_t row = 1; row <= DBGtraceRowCount(); ++row)
        rows.push_back(DBGtraceRowText(row));
    return rows;
}

std::string ComponentTest::text(int id)
{
    str255 t;
    RESloadString(id, t);
    t.convertCharset(STRtagOs);
    return EXTTtextOf(t);
}

scriptedComponent& EXTTscript()
{
    static scriptedComponent s;
    return s;
}

int scriptedComponent::count(uint32_t message) const
{
    int n = 0;
    for (uint32_t m : received)
        n += m == message;
    return n;
}

int32_t EXTTscriptedProcedure(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info)
{
    scriptedComponent& s = EXTTscript();
    s.received.push_back(message);
    s.windows.push_back(window);
    s.lParams.push_back(lParam);
    if (message == eECOmessFreeParams) {
        while (EXTParamInfo* p = info->params) {
            info->params = p->next;
            std::free(p);
        }
        return 1;
    }
    return s.answer ? s.answer(message, wParam, *info) : 0;
}

extcomplib* EXTTfakeLibrary(const char* fileName)
{
    auto* lib = new extcomplib;
    lib->fileName.set(fileName, STRtagOs);
    lib->items = EXTCOMPnewItemList();
    lib->proc = EXTTscriptedProcedure;
    lib->flags = ECOflagLoaded;
    lib->useCount = 1;
    return lib;
}

void EXTTreturnText(EXTCompInfo& info, const std::string& text)
{
    auto* v = new fldval;
    v->setCharData(STRtagOs, text.data(), int32_t(text.size()), FVALdefaultSubtype);
    appendEntry(info, v);
}

void EXTTreturnLong(EXTCompInfo& info, int32_t value)
{
    auto* v = new fldval;
    v->setLong(value);
    appendEntry(info, v);
}

void EXTTreturnList(EXTCompInfo& info, qlist* list)
{
    auto* v = new fldval;
    v->setList(list, true, false);
    appendEntry(info, v);
}

qlist* EXTTlist(const char* types)
{
    std::vector<LSTcolumnDesc> columns;
    for (const char* t = types; *t; ++t)
        columns.push_back({*t == 'i' ? fftInteger : *t == 'c' ? fftChar : fftList, 0, *t == 'c' ? 255 : 0, 0});
    columns.push_back({fftEmpty, 0, 0, 0});
    return qlist::newFromDef(columns.data());
}

int32_t EXTTaddRow(qlist& list)
{
    int32_t row = 0;
    list.addRow(&row);
    return row;
}

void EXTTput(qlist& list, int32_t row, int column, int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    list.putColVal(row, column, v);
}

void EXTTput(qlist& list, int32_t row, int column, const std::string& text)
{
    fldvalbuf v;
    v.setCharData(STRtagOs, text.data(), int32_t(text.size()), FVALdefaultSubtype);
    list.putColVal(row, column, v);
}

void EXTTput(qlist& list, int32_t row, int column, qlist* nested)
{
    fldvalbuf v;
    v.setList(nested, true, false);
    list.putColVal(row, column, v);
}
