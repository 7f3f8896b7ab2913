// The text module: see textmodule.h.
//
// The module is loaded with the dynamic loader directly; when os/ offers dynamic libraries this
// file should load through it instead.
#include "core/textmodule.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "core/resbundle.h"

struct REStextModule {
    void* library;
    RESbundleReader bundle;
};

namespace {

std::atomic<REStextModule*> current{nullptr};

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

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string RESmodulePathFor(std::string_view programPath)
{
    size_t slash = programPath.find_last_of("/\\:");
    std::string_view folder = slash == std::string_view::npos ? "" : programPath.substr(0, slash + 1);
    std::string_view base = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    base = base.substr(0, base.find('.'));
    return std::string(folder) + std::string(base.substr(0, 5)) + "dat.so";
}

REStextModule* RESopenModule(const std::string& path, int& systemError)
{
    systemError = 0;
    if (!exists(path)) {
        size_t slash = path.find_last_of('/');
        std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        systemError = exists(folder) ? 2 : 3;
        return nullptr;
    }
    errno = 0;
    void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        systemError = errno ? errno : ENOEXEC;
        return nullptr;
    }
    auto* data = static_cast<const unsigned char*>(::dlsym(lib, "zv_resource_bundle"));
    auto* size = static_cast<const unsigned long*>(::dlsym(lib, "zv_resource_bundle_size"));
    auto* module = new REStextModule{lib, {}};
    if (!data || !size || !module->bundle.open(data, *size)) {
        ::dlclose(lib);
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
    REStextModule* expected = module;
    current.compare_exchange_strong(expected, nullptr);
    ::dlclose(module->library);
    delete module;
}

void RESsetTextModule(REStextModule* module)
{
    current.store(module);
}

REStextModule* REStextModuleHandle()
{
    return current.load();
}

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
    return m->bundle.find(RESBtext, id, bytes);
}
