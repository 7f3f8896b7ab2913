// Data access modules: see modules.h.
#include "sql/modules.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/file.h"
#include "core/texts.h"
#include "library/textlines.h"
#include "os/dynlib.h"
#include "os/pathmap.h"
#include "sql/errnums.h"
#include "sql/fetchvalues.h"
#include "sql/gate.h"
#include "sql/hostservice.h"
#include "sql/session.h"
#include "sql/sessionlist.h"

namespace {

// Finds, checks and loads data access modules and ties them to connections. SQLlogon drives the
// whole: it logs the connection off, has DAMobtain share a loaded module or load one through
// EXTloadDam, and then sends the opening messages; a module that fails there is let go by
// failLogon. DAMfindShared walks the session list both to share a module and to decide in
// SQLunloadDam whether it can be freed. A module folder set by the host is held in one static
// string, which DAMmoduleFolder asks first.
std::string& folderOverride()
{
    static std::string* folder = new std::string;
    return *folder;
}

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// The name as the module is keyed by: OS characters, upper case.
void keyOf(const strxxx& name, strxxx& out)
{
    out = name;
    out.convertCharset(STRtagOs);
    out.upper();
}

#if defined(__x86_64__)
constexpr uint16_t thisMachine = 62;
#elif defined(__aarch64__)
constexpr uint16_t thisMachine = 183;
#else
constexpr uint16_t thisMachine = 0;
#endif

}  // namespace

// ---- the module folder and files ---------------------------------------------------------------------

void DAMsetModuleFolder(const std::string& folder)
{
    // An empty folder is stored as it is and brings the default folder back; "/opt/mods" is stored
    // as "/opt/mods/", because file names are appended without a separator.
    folderOverride() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string DAMmoduleFolder()
{
    if (!folderOverride().empty())
        return folderOverride();
    str255 program;
    if (!FILEprogramFolder(program))
        return std::string();
    str255 sub;
    RESloadString(SQLtextModuleFolder, sub);
    sub.convertCharset(STRtagOs);
    std::string name = sub.isEmpty() ? std::string("external") : textOf(sub);
    return os::pathToSystem(textOf(program) + name) + "/";
}

bool DAMisPlainName(const strxxx& name)
{
    if (name.isEmpty())
        return false;
    const unsigned char* c = name.chars();
    for (int i = 0; i < name.length(); ++i) {
        if (c[i] == 0 || c[i] == '/' || c[i] == '\\' || c[i] == ':')
            return false;
        // A single dot is allowed and two in a row are not: "a.b" passes, "a..b" fails.
        if (c[i] == '.' && i + 1 < name.length() && c[i + 1] == '.')
            return false;
    }
    return true;
}

void DAMfileNameOf(const strxxx& name, strxxx& out)
{
    keyOf(name, out);
    // The ending is looked for anywhere in the upper-case name: "mod" becomes "MOD.SO", while
    // "mod.so.1" stays "MOD.SO.1".
    if (!out.pos(".SO", STRtagNeutral))
        out.concat(".SO", 3, STRtagNeutral);
}

bool EXTlocateDam(const strxxx& name, strxxx& folder, strxxx& fileName)
{
    folder.set("", STRtagOs);
    fileName.set("", STRtagOs);
    if (!DAMisPlainName(name))
        return false;
    std::string base = DAMmoduleFolder();
    if (base.empty())
        return false;
    str255 file;
    DAMfileNameOf(name, file);
    std::string path = os::resolvePath(os::pathFromSystem(base) + textOf(file));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    // The file as the file system names it (its case may differ from the upper-case name).
    std::string found = os::pathFromSystem(path.substr(path.find_last_of('/') + 1));
    folder.set(os::pathFromSystem(base).c_str(), STRtagOs);
    fileName.set(found.data(), int(found.size()), STRtagOs);
    return true;
}

bool DAMisModuleFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // Twenty header bytes reach through the type and machine fields. Both are two bytes long, low
    // byte first: 0x3E and 0x00 in h[18] and h[19] give 62. A shorter file fails because n is then
    // below 20.
    unsigned char h[20] = {};
    size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    // ELF, 64-bit, little-endian, a shared object, this machine.
    return n == sizeof h && h[0] == 0x7F && h[1] == 'E' && h[2] == 'L' && h[3] == 'F' && h[4] == 2 && h[5] == 1 &&
           (h[16] | h[17] << 8) == 3 && (h[18] | h[19] << 8) == thisMachine;
}

int EXTloadDam(const strxxx& name, DAMmodule& module)
{
    str255 folder, file;
    if (!EXTlocateDam(name, folder, file))
        return DAMnotLoaded;
    std::string path = os::pathToSystem(textOf(folder) + textOf(file));
    // Checked before loading, because loading a shared object can already run its initialisers.
    if (!DAMisModuleFile(path))
        return DAMnotLoaded;
    int error = 0;
    os::Library* library = os::loadLibrary(path, error);
    if (!library)
        return DAMnotLoaded;
    auto entry = reinterpret_cast<DAMentryProc>(os::findSymbol(library, DAM_ENTRY_NAME));
    if (!entry) {
        os::freeLibrary(library);
        return DAMnotLoaded;
    }
    // The caller's record is filled in once nothing can fail any more, so on DAMnotLoaded it is
    // unchanged and DAMobtain can simply delete it.
    module.library = library;
    module.entry = entry;
    module.folder = folder;
    module.fileName = file;
    return DAMloaded;
}

void EXTfreeDam(DAMmodule& module)
{
    os::freeLibrary(module.library);
    module.library = nullptr;
    module.entry = nullptr;
}

// ---- attaching modules ---------------------------------------------------------------------------------

bool DAMfindShared(const SQLconnection* c, const strxxx& name, DAMmodule*& out)
{
    out = nullptr;
    for (SQLsession* s = SQLglobals().SQLsessionList; s; s = s->next) {
        SQLconnection* other = s->connection;
        // A module that was never loaded is nobody's to share.
        if (other && other != c && other->module && other->module->library && other->module->name.compare(name) == 0) {
            out = other->module;
            return true;
        }
    }
    return false;
}

int DAMobtain(SQLconnection& c, const strxxx& name)
{
    DAMmodule* shared = nullptr;
    // The name must already be in the form keyOf gives, as it is compared with the stored names
    // and kept as the key; SQLlogon sees to that.
    if (DAMfindShared(&c, name, shared)) {
        c.module = shared;
        return DAMshared;
    }
    auto* module = new DAMmodule;
    if (EXTloadDam(name, *module) != DAMloaded) {
        delete module;
        c.module = nullptr;
        return DAMnotLoaded;
    }
    module->name = name;
    c.module = module;
    return DAMloaded;
}

void SQLunloadDam(SQLconnection& c)
{
    if (DAMmodule* module = c.module) {
        DAMmodule* other = nullptr;
        // Another connection with the same name keeps the library loaded only if it holds this
        // very DAMmodule. The terminate message has to go out before EXTfreeDam, since the
        // module's entry lies in the library, and while c.module is still set.
        if (!DAMfindShared(&c, module->name, other) || other != module) {
            SQLsendDamMessage(&c, eDAMmsgTerminate, intptr_t(0));
            EXTfreeDam(*module);
            delete module;
        }
    }
    c.module = nullptr;
    c.open = 0;
    c.moduleAttached = 0;
}

void DAMversionWords(const strxxx& version, int32_t words[4])
{
    std::string text = textOf(version);
    size_t start = 0;
    // With "10.2.x" the words become 10, 2, 0 and 0: "x" is not a number, and start is then 7,
    // past the 6 characters of the text, which marks that no part is left. Characters behind the
    // digits of a part are ignored, so "3b" gives 3.
    for (int i = 0; i < 4; ++i) {
        words[i] = 0;
        if (start > text.size())
            continue;
        size_t dot = text.find('.', start);
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        long value = 0;
        if (std::sscanf(part.c_str(), "%ld", &value) == 1 && value >= INT32_MIN && value <= INT32_MAX)
            words[i] = int32_t(value);
        start = dot == std::string::npos ? text.size() + 1 : dot + 1;
    }
}

namespace {

// Ends a failed logon: the connection lets its module go, and the sessions on it forget the
// contexts the module made for them (it freed them with its global state).
int16_t failLogon(SQLconnection& c, int16_t status)
{
    SQLunloadDam(c);
    for (SQLsession* s = SQLglobals().SQLsessionList; s; s = s->next)
        if (s->connection == &c)
            s->slot = nullptr;
    if (SQLsession* s = SQLglobals().SQLcurrentSession; s && s->connection == &c)
        s->slot = nullptr;
    return status;
}

// Introduces the host to a newly loaded module (message 21).
int16_t introduce(SQLconnection& c)
{
    DAMmodule& m = *c.module;
    str255 version;
    PRODgetVersion(version);
    DAMsetCallbackRecord record{};
    DAMversionWords(version, record.version);
    str255 folder(m.folder), file(m.fileName);
    record.folder = folder.cstring(STRtagOs);
    record.fileName = file.cstring(STRtagOs);
    record.typeMapProc = DAMhostTypeMapProc;
    record.hostValueProc = reinterpret_cast<void*>(&SQLhostService);
    return SQLsendDamMessage(&c, eDAMmsgSetCallback, &record);
}

}  // namespace

int16_t SQLlogon(SQLconnection& c, const strxxx& moduleName)
{
    SQLsessionGlobals& g = SQLglobals();
    SQLsession* self = g.SQLcurrentSession;
    // The messages below act for the current session, so a connection that is not its own is
    // refused before anything changes.
    if (!self || self->connection != &c)
        return DAMstatusRefused;
    // Logged off first, because DAMobtain overwrites c.module.
    SQLlogoff(SQLscopeConnection, false);

    str255 name;
    keyOf(moduleName, name);
    int obtained = DAMobtain(c, name);
    if (obtained == DAMnotLoaded)
        return DAMstatusNoModule;
    c.moduleAttached = 1;
    // A shared module met the host and had its version checked when an earlier logon loaded it, so
    // both steps are for a fresh one.
    bool fresh = obtained == DAMloaded;
    if (fresh) {
        if (int16_t status = introduce(c); status < 0)
            return failLogon(c, status);
    }
    if (int16_t status = SQLsendDamMessage(&c, eDAMmsgCreateSession, intptr_t(0)); status < 0)
        return failLogon(c, status);
    c.capability = SQLsendDamMessage(&c, eDAMmsgCapability, intptr_t(0)) > 0 ? SQLlongStreamed : SQLlongPulled;
    if (fresh) {
        c.module->version = SQLsendDamMessage(&c, eDAMmsgGetVersion, intptr_t(0));
        if (c.module->version != DAM_INTERFACE_VERSION)
            return failLogon(c, DAMstatusRefused);
    }
    // The other sessions on the connection get contexts linked to this session's.
    for (SQLsession* t = g.SQLsessionList; t; t = t->next) {
        if (t == self || t->connection != &c)
            continue;
        // SQLsendDamMessage takes no session, so t is made current for its message and self
        // straight afterwards; self->slot links the new context to this session's.
        g.SQLcurrentSession = t;
        SQLsendDamMessage(&c, eDAMmsgCreateSession, reinterpret_cast<intptr_t>(self->slot));
        g.SQLcurrentSession = self;
    }
    // Set last, so a failed logon does not leave the connection marked open.
    c.open = 1;
    return 0;
}

int32_t DAMhostTypeMapProc() noexcept
{
    // The module calls this, so no exception may cross into it; the answer is 0 whether or not a
    // map was sent.
    try {
        SQLsession* s = SQLglobals().SQLcurrentSession;
        if (s && s->connection)
            SQLsendTypeMap(*s->connection, 0);
    } catch (...) {
    }
    return 0;
}
