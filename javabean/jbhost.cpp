// The host object, the catalogue and the settings of the JavaBeans component: see jbhost.h.
#include "javabean/jbhost.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "javabean/jbjvm.h"
#include "javabean/jbnatives.h"
#include "javabean/jbnums.h"
#include "javabean/jbsupport.h"
#include "javabean/jbwindow.h"
#include "os/settingsfile.h"

namespace {

tBeanHost* theHost = nullptr;

std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

std::string section(int subkey)
{
    return "Software\\" + JBtext(JBtextCompany) + "\\" + JBtext(JBtextProduct) + " " + JBtext(JBtextVersion) + "\\" +
           JBtext(subkey);
}

// The four fields of a catalogue entry 'L','B','J','C'; missing fields stay empty.
std::vector<std::string> entryFields(std::string text)
{
    if (!text.empty() && text.front() == '\'')
        text.erase(0, 1);
    if (!text.empty() && text.back() == '\'')
        text.pop_back();
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t at; (at = text.find("','", from)) != std::string::npos; from = at + 3)
        fields.push_back(text.substr(from, at - from));
    fields.push_back(text.substr(from));
    fields.resize(4);
    return fields;
}

std::string cacheName(const std::string& jarPath)
{
    std::string name = jarPath;
    for (char& c : name)
        if (c == '\\')
            c = '_';
    return name;
}

}  // namespace

tBeanHost* JBhost() { return theHost; }
void JBsetHost(tBeanHost* host) { theHost = host; }

std::string JBjarFolder(const std::string& jarPath)
{
    size_t at = jarPath.find_last_of("/\\");
    return at == std::string::npos ? std::string() : jarPath.substr(0, at);
}

std::string JBjarFileName(const std::string& jarPath)
{
    size_t at = jarPath.find_last_of("/\\");
    return at == std::string::npos ? jarPath : jarPath.substr(at + 1);
}

bool JBfileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool JBisDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

tBeanHost::tBeanHost()
{
    // The built-in event names, joined once per host object, so a second connect starts afresh.
    for (int id = JBtextFirstEventName; id <= JBtextLastEventName; ++id)
        builtInEvents += JBtext(id);
    builtInEvents = cut(builtInEvents, 1032);
    handle = JBhandleFor(this, JBhandleHost);
}

tBeanHost::~tBeanHost()
{
    while (firstWindow) {
        tBeanWindow* w = firstWindow;
        unlinkWindow(w);
        JBdestroyWindow(*this, w);
    }
    while (firstLibrary) {
        tBeanLibrary* lib = firstLibrary;
        firstLibrary = lib->next;
        while (lib->firstBean) {
            tBeanComponent* bean = lib->firstBean;
            lib->firstBean = bean->next;
            ECOdeleteBitmap(bean->icon);
            delete bean;
        }
        delete lib;
    }
    JBhandleDrop(this);
}

// ---- catalogue ---------------------------------------------------------------------------------

void tBeanHost::findOrAddBean(const std::string& libraryName, const std::string& beanName, tBeanLibrary*& lib,
                              tBeanComponent*& bean)
{
    const std::string libName = cut(libraryName, JBshortText);
    const std::string name = cut(beanName, JBshortText);
    tBeanLibrary** at = &firstLibrary;
    while (*at && (*at)->name != libName)
        at = &(*at)->next;
    if (!*at) {
        auto* l = new tBeanLibrary;
        l->id = JBfirstLibraryId + libraryCounter++;
        l->name = libName;
        l->host = this;
        l->fromCatalogue = true;
        *at = l;
    }
    lib = *at;
    tBeanComponent** b = &lib->firstBean;
    while (*b && (*b)->name != name)
        b = &(*b)->next;
    if (!*b) {
        auto* c = new tBeanComponent;
        c->id = ++lib->beanCount;
        c->name = name;
        c->library = lib;
        *b = c;
    }
    bean = *b;
}

bool tBeanHost::findBean(uint32_t libraryId, uint32_t beanId, tBeanLibrary*& lib, tBeanComponent*& bean,
                         bool libraryOnly) const
{
    bean = nullptr;
    for (lib = firstLibrary; lib && lib->id != libraryId; lib = lib->next) {
    }
    if (!lib)
        return false;
    if (libraryOnly)
        return true;
    for (bean = lib->firstBean; bean && bean->id != beanId; bean = bean->next) {
    }
    return bean != nullptr;
}

void tBeanHost::loadCatalogue()
{
    loaded = 1;
    if (ensureDefaultSettings(false))
        return;
    pathList = readSetting(JBtextSettingsKey, "JarPaths", JBpathListSize - 1);
    checkDefaultJarFolder();
    std::string jars;
    for (int n = 1;; ++n) {
        const std::string name = std::to_string(n);
        if (!hasSetting(JBtextSettingsKey, name))
            break;
        std::vector<std::string> f = entryFields(readSetting(JBtextSettingsKey, name, JBlongText));
        if (!JBfileExists(f[2]))
            continue;
        jars += f[2] + ";";
        tBeanLibrary* lib = nullptr;
        tBeanComponent* bean = nullptr;
        findOrAddBean(f[0], f[1], lib, bean);
        bean->className = cut(f[3], JBlongText);
        lib->jarPath = cut(f[2], JBlongText);
    }
    if (!jars.empty())
        ::setenv("ZJBEANS", jars.c_str(), 1);
}

void tBeanHost::saveCatalogue()
{
    for (int n = 1; hasSetting(JBtextSettingsKey, std::to_string(n)); ++n)
        deleteSetting(JBtextSettingsKey, std::to_string(n));
    int n = 1;
    for (tBeanLibrary* lib = firstLibrary; lib; lib = lib->next)
        for (tBeanComponent* bean = lib->firstBean; bean; bean = bean->next) {
            if (pathList.find(JBjarFolder(lib->jarPath)) == std::string::npos)
                continue;
            std::string entry = "'" + lib->name + "','" + bean->name + "','" + lib->jarPath + "','" +
                                bean->className + "'";
            writeSetting(JBtextSettingsKey, std::to_string(n++), entry);
        }
    writeSetting(JBtextSettingsKey, "EnumAtStartup", "0");
    writeSetting(JBtextSettingsKey, "JarPaths", pathList);
}

void tBeanHost::addFoundBean(const std::string& jarPath, const std::string& className, const std::string& beanName)
{
    std::string jarName = JBjarFileName(jarPath);
    jarName = jarName.size() > 4 ? jarName.substr(0, jarName.size() - 4) : std::string();
    tBeanLibrary* lib = nullptr;
    tBeanComponent* bean = nullptr;
    findOrAddBean(JBtextWith(JBtextLibraryName, jarName), beanName, lib, bean);
    bean->className = cut(className, JBlongText);
    lib->jarPath = cut(jarPath, JBlongText);
    ++beansFound;
    lib->fromCatalogue = false;
}

bool tBeanHost::enumerateBeans()
{
    loaded = 1;
    bool failed = false;
    if (startJavaVM()) {
        if (!JBattach(*this))
            return false;
        failed = !JBsearchFolders(*this);
    }
    if (failed)
        ECOmessage(JBtext(JBtextFindError));
    saveCatalogue();
    return failed;
}

std::vector<JBaddedLibrary> tBeanHost::addedLibraries() const
{
    std::vector<JBaddedLibrary> rows;
    int32_t previous = 1;
    for (tBeanLibrary* lib = firstLibrary; lib; lib = lib->next) {
        if (!lib->fromCatalogue)
            rows.push_back({int32_t(lib->id), previous});
        previous = int32_t(lib->id);
    }
    return rows;
}

int tBeanHost::beanCount(bool inPathList) const
{
    int n = 0;
    for (tBeanLibrary* lib = firstLibrary; lib; lib = lib->next)
        for (tBeanComponent* bean = lib->firstBean; bean; bean = bean->next)
            n += !inPathList || pathList.find(JBjarFolder(lib->jarPath)) != std::string::npos;
    return n;
}

// ---- settings ----------------------------------------------------------------------------------

// An empty value counts as missing: the store cannot remove a value, so removing one empties it.
std::string tBeanHost::readSetting(int subkey, const std::string& name, size_t maximum) const
{
    std::string value;
    if (!os::settingsRead(section(subkey), name, value))
        return {};
    return cut(value, maximum);
}

bool tBeanHost::hasSetting(int subkey, const std::string& name) const
{
    std::string value;
    return os::settingsRead(section(subkey), name, value) && !value.empty();
}

void tBeanHost::writeSetting(int subkey, const std::string& name, const std::string& value) const
{
    os::settingsWrite(section(subkey), name, value);
}

void tBeanHost::deleteSetting(int subkey, const std::string& name) const
{
    os::settingsWrite(section(subkey), name, std::string());
}

std::string tBeanHost::programFolder() const { return ECOprogramFolder(); }

std::string tBeanHost::defaultJarFolder() const { return programFolder() + JBtext(JBtextJarsFolder); }

bool tBeanHost::ensureDefaultSettings(bool force)
{
    if (!force && hasSetting(JBtextSettingsKey, "EnumAtStartup"))
        return false;
    writeSetting(JBtextSettingsKey, "EnumAtStartup", "0");
    writeSetting(JBtextSettingsKey, "JarPaths", defaultJarFolder());
    pathList = cut(defaultJarFolder(), JBlongText);
    return true;
}

// A folder list taken over from an installation elsewhere falls back to this one's jar folder.
void tBeanHost::checkDefaultJarFolder()
{
    const std::string marker = JBupper(JBtext(JBtextJarsFolder));
    const std::string program = JBupper(programFolder());
    for (const std::string& folder : paths()) {
        size_t at = JBupper(folder).find(marker);
        if (at == std::string::npos)
            continue;
        if (JBupper(folder.substr(0, at)) != program) {
            ensureDefaultSettings(true);
            saveCatalogue();
            return;
        }
    }
}

// ---- the folder list ---------------------------------------------------------------------------

void tBeanHost::tidyPathList()
{
    while (!pathList.empty() && pathList.front() == ';')
        pathList.erase(0, 1);
    while (!pathList.empty() && pathList.back() == ';')
        pathList.pop_back();
    for (size_t at; (at = pathList.find(";;")) != std::string::npos;)
        pathList.erase(at, 1);
}

int tBeanHost::findPath(const std::string& folder) const
{
    const std::string wanted = JBupper(folder);
    size_t from = 0;
    while (from <= pathList.size()) {
        size_t end = pathList.find(';', from);
        if (end == std::string::npos)
            end = pathList.size();
        if (end > from && JBupper(pathList.substr(from, end - from)) == wanted)
            return int(from);
        from = end + 1;
    }
    return -1;
}

bool tBeanHost::addPath(const std::string& folder)
{
    if (findPath(folder) >= 0)
        return true;
    tidyPathList();
    if (pathList.size() + (pathList.empty() ? 0 : 1) + folder.size() > JBpathListSize - 1)
        return false;
    if (!pathList.empty())
        pathList += ';';
    pathList += folder;
    while (!pathList.empty() && pathList.front() == ';')
        pathList.erase(0, 1);
    return true;
}

bool tBeanHost::removePath(const std::string& folder)
{
    int at = findPath(folder);
    if (at < 0)
        return false;
    size_t end = pathList.find(';', size_t(at));
    pathList.erase(size_t(at), end == std::string::npos ? std::string::npos : end - size_t(at) + 1);
    tidyPathList();
    return true;
}

std::vector<std::string> tBeanHost::paths() const
{
    std::vector<std::string> out;
    size_t from = 0;
    while (from < pathList.size()) {
        size_t end = pathList.find(';', from);
        if (end == std::string::npos)
            end = pathList.size();
        if (end > from)
            out.push_back(pathList.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

// ---- jar dates ---------------------------------------------------------------------------------

std::string tBeanHost::jarDate(const std::string& jarPath)
{
    struct stat st {};
    if (jarPath.empty() || ::stat(jarPath.c_str(), &st) != 0)
        return {};
    std::tm t{};
    time_t when = st.st_mtime;
    localtime_r(&when, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

bool tBeanHost::cacheIsCurrent(const std::string& jarPath) const
{
    return readSetting(JBtextCacheKey, cacheName(jarPath), JBshortText) == jarDate(jarPath);
}

void tBeanHost::storeCache(const std::string& jarPath) const
{
    writeSetting(JBtextCacheKey, cacheName(jarPath), jarDate(jarPath));
}

// ---- bean windows ------------------------------------------------------------------------------

tBeanWindow* tBeanHost::windowOf(intptr_t hostWindow) const
{
    if (!hostWindow)
        return nullptr;
    for (tBeanWindow* w = firstWindow; w; w = w->next)
        if (w->hostWindow == hostWindow)
            return w;
    return nullptr;
}

bool tBeanHost::hasWindow(const tBeanWindow* w) const
{
    for (tBeanWindow* x = firstWindow; x; x = x->next)
        if (x == w)
            return true;
    return false;
}

void tBeanHost::appendWindow(tBeanWindow* w)
{
    std::lock_guard<std::recursive_mutex> windows(JBwindowLock());
    tBeanWindow** at = &firstWindow;
    while (*at)
        at = &(*at)->next;
    w->next = nullptr;
    *at = w;
}

void tBeanHost::unlinkWindow(tBeanWindow* w)
{
    std::lock_guard<std::recursive_mutex> windows(JBwindowLock());
    for (tBeanWindow** at = &firstWindow; *at; at = &(*at)->next)
        if (*at == w) {
            *at = w->next;
            w->next = nullptr;
            return;
        }
}

JBmemberContext tBeanHost::memberContext() const { return JBmemberContext{builtInEvents, showAllMethods != 0}; }
