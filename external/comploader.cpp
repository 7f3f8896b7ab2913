// Loading, calling and releasing component libraries.
//
// A library's file is loaded when it is first used: the executable header is tested, the file
// is loaded, its procedure is found by the name in string 31000 of its resource bundle (text 339
// when it has none), and the library is asked whether it accepts this host (check-host) before
// it is connected. Every use counts; the last ordinary release unloads the file, except for
// libraries that stay loaded (flag 0x0008) and multi-library files, which only a forced release
// unloads. A library that answers nonsense (no procedure, no bundle, a refusal) is refused with
// its report and never called again until it is loaded anew.
#include <cerrno>
#include <cstring>
#include <string>

#include "core/file.h"
#include "core/resbundle.h"
#include "core/texts.h"
#include "external/callbacks.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/extcodeapi.h"
#include "external/extnums.h"
#include "os/dynlib.h"
#include "os/pathmap.h"
#include "sql/modules.h"

namespace {

// Stands for the main program's module instance in every call record.
char hostInstanceMark;
bool traceSwitch = false;

std::string& programFolderOverride()
{
    static std::string folder;
    return folder;
}

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

std::string textOr(int id, const char* fallback)
{
    str255 t;
    RESloadString(id, t);
    t.convertCharset(STRtagOs);
    return t.isEmpty() ? std::string(fallback) : textOf(t);
}

std::string systemPath(const extcomplib& lib)
{
    str255 path;
    EXTCOMPgetLibraryPath(lib, path, false, false);
    return textOf(path);
}

void reportWithFile(int textId, const strxxx& first, const strxxx* second)
{
    str255 text;
    RESloadString(textId, text);
    text.markersToNul();
    text.insertstrNul(first);
    if (second)
        text.insertstrNul(*second);
    EXTCOMPreport(text);
}

// The procedure name from string 31000 of the library's resource bundle; false when none.
// hasBundle tells whether the library carries a sound bundle at all.
bool bundleProcedureName(os::Library* module, strxxx& out, bool& hasBundle)
{
    auto* data = static_cast<const unsigned char*>(os::findSymbol(module, ECO_BUNDLE_SYMBOL));
    auto* size = static_cast<const unsigned long*>(os::findSymbol(module, ECO_BUNDLE_SIZE_SYMBOL));
    RESbundleReader bundle;
    std::string_view bytes;
    hasBundle = data && size && bundle.open(data, *size);
    if (!hasBundle || !bundle.find(RESBtext, ECOstringProcedure, bytes))
        return false;
    out.set(bytes.data(), int(bytes.size() > EXTmaxName ? EXTmaxName : bytes.size()), STRtagOs);
    return !out.isEmpty();
}

int32_t callProcedure(EXTcompProc proc, intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                      EXTCompInfo& info)
{
    // The procedure is outside code: nothing it throws may reach the host.
    try {
        return proc(window, message, wParam, lParam, &info);
    } catch (...) {
        return 0;
    }
}

void unloadFile(extcomplib& lib)
{
    if (lib.module) {
        CALLBACKdropDestinationsOf(lib.module);
        os::freeLibrary(lib.module);
    }
    lib.module = nullptr;
    lib.proc = nullptr;
    lib.secondHandle = 0;
    lib.flags &= uint16_t(~ECOflagLoaded);
    lib.useCount = 0;
}

// Check-host, then connect and the trace switch; false when the library refused the host.
bool connect(extcomplib& lib)
{
    EXTCompInfo info;
    ECIinit(info, &lib, nullptr, nullptr, -1);
    int32_t answer = EXTCOMPsendMessage(lib, 0, eECOmessCheckHost, 0, 0, info);
    ECIfree(info);
    int refusal = answer & 0xFF;
    if (refusal) {
        EXTCOMPfreeLibrary(lib, false);
        lib.flags &= uint16_t(~ECOflagLoaded);
        lib.useCount = 0;
        str255 text;
        if (!RESloadString(EXTtextRefusedBase + refusal, text) || text.isEmpty())
            RESloadString(EXTtextRefused, text);
        text.insertstr(lib.fileName);
        EXTCOMPreport(text);
        return false;
    }
    ECIinit(info, &lib, nullptr, nullptr, -1);
    answer = EXTCOMPsendMessage(lib, 0, eECOmessConnect, 0, 0, info);
    ECIfree(info);
    lib.useCount = 1;
    lib.flags |= uint16_t(answer & 0xFFFF) | ECOflagLoaded;
    ECIinit(info, &lib, nullptr, nullptr, -1);
    EXTCOMPsendMessage(lib, 0, eECOmessSetTraceMode, traceSwitch ? 1 : 0, 0, info);
    ECIfree(info);
    return true;
}

}  // namespace

void EXTCOMPsetProgramFolder(const std::string& folder)
{
    programFolderOverride() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string EXTCOMPprogramFolder()
{
    std::string program = programFolderOverride();
    if (program.empty()) {
        str255 p;
        if (!FILEprogramFolder(p))
            return std::string();
        p.convertCharset(STRtagOs);
        program = os::pathToSystem(textOf(p));
        if (!program.empty() && program.back() != '/')
            program += '/';
    }
    return program;
}

std::string EXTCOMPcomponentFolder(int folderIndex)
{
    std::string program = EXTCOMPprogramFolder();
    if (program.empty())
        return std::string();
    std::string sub = folderIndex == 0 ? textOr(EXTtextComponentFolder0, "external")
                                       : textOr(EXTtextComponentFolder1, "components");
    return program + os::pathToSystem(sub) + "/";
}

void EXTCOMPgetLibraryPath(const extcomplib& lib, strxxx& out, bool nameOnly, bool folderOnly)
{
    if (nameOnly) {
        out = lib.fileName;
        return;
    }
    std::string folder;
    if (lib.folder)
        folder = textOf(*lib.folder);
    else {
        folder = EXTCOMPcomponentFolder(lib.folderIndex);
        if (!folder.empty())
            folder.pop_back();
    }
    if (!folderOnly)
        folder += "/" + textOf(lib.fileName);
    out.set(folder.data(), int(folder.size()), STRtagOs);
}

void EXTCOMPsetLibraryPath(extcomplib& lib, const strxxx& fullPath)
{
    lib.folder = std::make_unique<str255>(fullPath);
    str255& folder = *lib.folder;
    int last = 0;
    for (int i = 1; i <= folder.length(); ++i)
        if (folder.chars()[i - 1] == '/' || folder.chars()[i - 1] == '\\')
            last = i;
    if (!last)
        return;
    lib.fileName.set(folder.chars() + last, folder.length() - last, folder.tag());
    folder.setLength(last - 1);
}

int EXTCOMPfindProcedure(extcomplib& lib)
{
    if (lib.procName)
        return 0;
    str80 name;
    bool hasBundle = false;
    if (!bundleProcedureName(lib.module, name, hasBundle)) {
        RESloadString(EXTtextDefaultProcedure, name);
        name.convertCharset(STRtagOs);
    }
    lib.proc = reinterpret_cast<EXTcompProc>(os::findSymbol(lib.module, name.cstring(STRtagOs)));
    lib.procName = std::make_unique<str80>(name);
    // A shared library with neither resources nor the default procedure is no component library
    // (the data access modules share the folder), nor is one that describes itself as external
    // code: it is passed over without a report.
    if (!lib.proc && (!hasBundle || os::findSymbol(lib.module, EXTCODE_INFO_SYMBOL)))
        return 1;
    if (!lib.proc) {
        reportWithFile(EXTtextNoProcedure, lib.fileName, &name);
        return 1;
    }
    return 0;
}

bool EXTCOMPloadLibrary(extcomplib& lib)
{
    if (lib.parent || ((lib.flags & ECOflagMultiLibrary) && (lib.flags & ECOflagLoaded))) {
        ++lib.useCount;
        return lib.parent ? EXTCOMPloadLibrary(*lib.parent) : true;
    }
    if (lib.flags & ECOflagLoaded) {
        ++lib.useCount;
        return true;
    }
    std::string path = systemPath(lib);
    lib.procName.reset();
    // Only a shared object for this machine can be loaded (the data access modules' test).
    if (!DAMisModuleFile(path))
        return false;
    lib.module = nullptr;
    int error = 0;
    lib.module = os::loadLibrary(path, error);
    if (!lib.module) {
        str255 p(int(path.size()), path.data(), STRtagOs);
        std::string why = os::libraryError();
        if (why.empty())
            why = std::strerror(error ? error : ENOEXEC);
        str255 w(int(why.size()), why.data(), STRtagOs);
        reportWithFile(EXTtextLoadFailed, p, &w);
        return false;
    }
    if (EXTCOMPfindProcedure(lib)) {
        unloadFile(lib);
        return false;
    }
    lib.flags |= ECOflagLoaded;
    lib.useCount = 1;
    return connect(lib);
}

int32_t EXTCOMPsendMessage(extcomplib& lib, intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                           EXTCompInfo& info)
{
    info.hostInstance = &hostInstanceMark;
    extcomplib* owner = &lib;
    if (lib.parent)
        owner = lib.parent;
    else if (!(lib.flags & ECOflagLoaded) && !EXTCOMPloadLibrary(lib))
        return 0;
    if (!owner->proc)
        return 0;
    info.dataWord = owner->dataWord;
    int32_t answer = callProcedure(owner->proc, window, message, wParam, lParam, info);
    owner->dataWord = info.dataWord;
    return answer;
}

void EXTCOMPfreeLibrary(extcomplib& lib, bool forced)
{
    if (lib.parent) {
        if (lib.useCount > 0)
            --lib.useCount;
        if (!forced)
            EXTCOMPfreeLibrary(*lib.parent, false);
        return;
    }
    if (!forced && (lib.flags & ECOflagMultiLibrary)) {
        if (lib.useCount > 0)
            --lib.useCount;
        return;
    }
    if (!forced && (lib.flags & ECOflagStayLoaded))
        return;
    int32_t before = lib.useCount;
    if (lib.useCount > 0)
        --lib.useCount;
    if (before > 1 && !forced)
        return;
    if (EXTCOMPstore().delivering == &lib || !(lib.flags & ECOflagLoaded))
        return;
    EXTCompInfo info;
    ECIinit(info, &lib, nullptr, nullptr, -1);
    EXTCOMPsendMessage(lib, 0, eECOmessDisconnect, 0, 0, info);
    ECIfree(info);
    unloadFile(lib);
}

bool EXTCOMPtraceOn() { return traceSwitch; }

void EXTCOMPoption(bool on)
{
    bool changed = traceSwitch != on;
    traceSwitch = on;
    if (!changed)
        return;
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (lib->flags & (ECOflagActive | ECOflagMultiLibrary)) {
            EXTCompInfo info;
            ECIinit(info, lib, nullptr, nullptr, -1);
            EXTCOMPsendMessage(*lib, 0, eECOmessSetTraceMode, on ? 1 : 0, 0, info);
            ECIfree(info);
        }
}
