// A web component library opened only to read its property tables: it is connected, described
// and let go again, its tables kept by name.
#include "external/webcompnames.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <mutex>
#include <string_view>

#include "core/resbundle.h"
#include "core/strings.h"
#include "external/compapi.h"
#include "external/compdescribe.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "os/dynlib.h"

namespace {

// The text of a component library that names its procedure.
constexpr int procedureNameText = 31000;

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string folderOfSelf()
{
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = n > 0 ? std::string(path, size_t(n)) : std::string();
    size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// The property names of each component of a library (both lower case), to the component's
// numbers for them; empty when the library cannot be opened.
using propertyTable = std::map<std::string, std::map<std::string, int32_t>>;

propertyTable readLibrary(const std::string& key)
{
    propertyTable out;
    EXTCOMPcreateStore();  // the callback tables a library's answers go through
    int error = 0;
    os::Library* module = os::loadLibrary(folderOfSelf() + "webcomponents/" + key + ".so", error);
    if (!module)
        return out;
    auto* data = static_cast<const unsigned char*>(os::findSymbol(module, ECO_BUNDLE_SYMBOL));
    auto* size = static_cast<const unsigned long*>(os::findSymbol(module, ECO_BUNDLE_SIZE_SYMBOL));
    RESbundleReader reader;
    std::string_view procName;
    EXTcompProc proc = nullptr;
    if (data && size && reader.open(data, *size) && reader.find(RESBtext, procedureNameText, procName))
        proc = reinterpret_cast<EXTcompProc>(os::findSymbol(module, std::string(procName).c_str()));
    if (proc) {
        extcomplib* lib = EXTCOMPnewLoadedLibrary(key + ".so", proc);
        EXTCompInfo info;
        ECIinit(info, lib, nullptr, nullptr, -1);
        EXTCOMPsendMessage(*lib, 0, eECOmessConnect, 0, 0, info);
        ECIfree(info);
        if (EXTCOMPdescribeLibrary(*lib, 0) == 0) {
            EXTCOMPreadTables(*lib, true);
            for (extcompentry* e = lib->firstEntry; e; e = e->next) {
                auto& names = out[lower(textOf(e->name))];
                for (int32_t row = e->first[EXTmemberProperties]; row && row <= e->last[EXTmemberProperties]; ++row) {
                    str255 name;
                    EXTCOMPgetItemText(*lib, row, name, true, false);
                    std::string n = lower(textOf(name));
                    if (!n.empty() && n[0] != '$')
                        n.insert(0, "$");
                    names[n] = EXTCOMPgetItemLong(*lib, row);
                }
            }
        }
        EXTCOMPdestroyLibrary(lib);
    }
    os::freeLibrary(module);
    return out;
}

}  // namespace

const std::map<std::string, int32_t>* EXTCOMPwebComponentProperties(const std::string& library,
                                                                    const std::string& component, EXTwebLookup& why)
{
    const std::string key = lower(library);
    bool plain = !key.empty();
    // The name becomes part of a path: letters and digits only.
    for (char c : key)
        plain = plain && std::isalnum(static_cast<unsigned char>(c));
    // A server's methods may ask from several workers at once.
    static std::mutex guard;
    static std::map<std::string, propertyTable> read;
    std::lock_guard<std::mutex> lock(guard);
    auto at = read.find(key);
    if (plain && at == read.end())
        at = read.emplace(key, readLibrary(key)).first;
    if (!plain || at->second.empty()) {
        why = EXTwebLookup::noLibrary;
        return nullptr;
    }
    auto entry = at->second.find(lower(component));
    if (entry == at->second.end()) {
        why = EXTwebLookup::noComponent;
        return nullptr;
    }
    why = EXTwebLookup::found;
    return &entry->second;
}
