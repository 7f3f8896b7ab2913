// The text module: see textmodule.h.
#include "core/textmodule.h"

#include <atomic>
#include <cerrno>
#include <utility>

#include "core/resbundle.h"
#include "os/dynlib.h"

// Ties the loaded library to the reader opened on the data it exports; RESclose gives up both
// together.
struct REStextModule {
    os::Library* library;
    RESbundleReader bundle;
};

namespace {

// The module in use. Setting another one does not close the old one; that is left to RESclose.
std::atomic<REStextModule*> current{nullptr};
std::atomic<uint32_t> generation{0};

// The program's own texts: what start-up needs before the module is there, or without it.
constexpr std::pair<uint32_t, std::string_view> ownTexts[] = {
    {1, "Could not find DLL:\n"},
    {2, "Error loading DLL:\n"},
    {55, "zarvo.ini"},
    {60, "General"},
    {61, "Help"},
    {62, "National"},
    {63, "Components"},
    {64, "Fonts"},
    {70, "Software\\Zarvo\\"},
};

}  // namespace

// The separator stays with the folder, and a path without one gives a bare file name.
// "/opt/z/zarvotest.bin" gives "/opt/z/zarvodat.so"; a base shorter than five letters is used
// whole.
std::string RESmodulePathFor(std::string_view programPath)
{
    size_t slash = programPath.find_last_of("/\\:");
    std::string_view folder = slash == std::string_view::npos ? "" : programPath.substr(0, slash + 1);
    std::string_view base = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    // The cut at the dot comes before the five-letter limit, so "abc.exe" gives "abc" and not
    // "abc.e".
    base = base.substr(0, base.find('.'));
    return std::string(folder) + std::string(base.substr(0, 5)) + "dat.so";
}

// Opening does not put the module in use; RESsetTextModule does that. The caller closes the result
// with RESclose.
REStextModule* RESopenModule(const std::string& path, int& systemError)
{
    os::Library* lib = os::loadLibrary(path, systemError);
    if (!lib)
        return nullptr;
    auto* data = static_cast<const unsigned char*>(os::findSymbol(lib, "zv_resource_bundle"));
    auto* size = static_cast<const unsigned long*>(os::findSymbol(lib, "zv_resource_bundle_size"));
    auto* module = new REStextModule{lib, {}};
    // The size symbol is a variable in the library, read only after both symbols are known to
    // exist. Any failure here unloads the library again and reports EINVAL.
    if (!data || !size || !module->bundle.open(data, *size)) {
        os::freeLibrary(lib);
        delete module;
        systemError = EINVAL;
        return nullptr;
    }
    return module;
}

void RESclose(REStextModule* module)
{
    if (!module)
        return;
    // A failed exchange overwrites its first argument with the module really in use, so it works
    // on a copy and module still names the one to free.
    REStextModule* expected = module;
    // Taken out of use before the library is unloaded, so that later lookups fall back to the own
    // table. Closing a module that is not in use leaves the generation alone.
    if (current.compare_exchange_strong(expected, nullptr))
        generation.fetch_add(1);
    os::freeLibrary(module->library);
    delete module;
}

void RESsetTextModule(REStextModule* module)
{
    // The module is stored before the count moves, so whoever sees the new generation also finds
    // the new module.
    current.store(module);
    generation.fetch_add(1);
}

uint32_t REStextModuleGeneration() { return generation.load(); }

REStextModule* REStextModuleHandle() { return current.load(); }

bool RESownTextBytes(uint32_t id, std::string_view& bytes)
{
    for (const auto& [n, text] : ownTexts)
        if (n == id) {
            bytes = text;
            return true;
        }
    return false;
}

bool REStextBytes(uint32_t id, std::string_view& bytes)
{
    REStextModule* m = current.load();
    if (!m)
        return RESownTextBytes(id, bytes);
    // There is no fallback here: while a module is set, a number it lacks is missing even if the
    // own table has it.
    return m->bundle.find(RESBtext, id, bytes);
}

bool RESresourceBytes(uint16_t type, uint32_t id, std::string_view& bytes)
{
    REStextModule* m = current.load();
    return m && m->bundle.find(type, id, bytes);
}
