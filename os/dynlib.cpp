// Dynamic libraries over dlopen: see dynlib.h.
#include "os/dynlib.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cerrno>

namespace os {

// Wraps the system loader's handle in a heap object that loadLibrary makes and freeLibrary closes
// and deletes, so the pointer is dead after that. Symbol lookups and the address test work through
// this handle, and a failed dlopen leaves its message in a string shared by all libraries.
struct Library {
    void* handle;
};

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string lastError;

}  // namespace

Library* loadLibrary(const std::string& path, int& error)
{
    error = 0;
    if (!exists(path)) {
        size_t slash = path.find_last_of('/');
        std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        // The folder keeps its trailing slash, so for /a.so the root itself is tested. For /x/a.so
        // the answer is 3 when /x/ is missing, else 2.
        error = exists(folder) ? 2 : 3;
        return nullptr;
    }
    // dlopen need not set errno, so a stale value could otherwise pass for this load's error.
    errno = 0;
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* msg = ::dlerror();
        lastError = msg ? msg : "";
        error = errno ? errno : ENOEXEC;
        return nullptr;
    }
    return new Library{h};
}

void* findSymbol(Library* lib, const char* name) { return lib ? ::dlsym(lib->handle, name) : nullptr; }

const void* findData(Library* lib, const char* name, size_t& size)
{
    size = 0;
    void* at = findSymbol(lib, name);
    if (!at)
        return nullptr;
    Dl_info info;
    void* extra = nullptr;
    if (!::dladdr1(at, &info, &extra, RTLD_DL_SYMENT) || !extra)
        return nullptr;
    size = size_t(static_cast<const ElfW(Sym)*>(extra)->st_size);
    return at;
}

void freeLibrary(Library* lib)
{
    if (!lib)
        return;
    ::dlclose(lib->handle);
    delete lib;
}

bool holdsAddress(Library* lib, const void* address)
{
    Dl_info info;
    if (!lib || !address || !::dladdr(address, &info) || !info.dli_fname)
        return false;
    // The loader answers the same handle for a library that is loaded already.
    void* h = ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!h)
        return false;
    // RTLD_NOLOAD loads nothing but still adds a reference, which the dlclose below gives back.
    const bool same = h == lib->handle;
    ::dlclose(h);
    return same;
}

std::string libraryError() { return lastError; }

}  // namespace os
