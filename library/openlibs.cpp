// The chain of open libraries: see openlibs.h.
#include "library/openlibs.h"

#include <deque>
#include <fstream>
#include <set>
#include <sstream>

#include "core/appevent.h"
#include "core/config.h"
#include "core/queue.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "library/ddeserver.h"
#include "library/errnums.h"
#include "library/icons.h"
#include "library/libfile.h"
#include "library/services.h"
#include "library/webservices.h"
#include "values/fldval.h"

namespace {

struct deferredOpen {
    str255 fileName;
    FILEfolder folder;
    bool closeOthers = false;
    bool systemLibrary = false;
    bool start1 = false;
    bool start2 = false;
};

// The application object's part of the chain.
struct application {
    libfile* first = nullptr;
    // The library a method made the current one; none: the one opened last.
    libfile* chosenCurrent = nullptr;
    bool sharedMode = true;
    bool listChanged = false;
    bool startupDone = false;
    std::deque<deferredOpen> queue;
    int option[3] = {-1, -1, -1};
    int optionLooked[3] = {-1, -1, -1};
};

application& app()
{
    static application* a = new application;
    return *a;
}

constexpr int textSystemLibrary = 76;
constexpr int textStartupTask = 19246;
constexpr int textServerFile = 20950;
constexpr int optionTexts[3] = {22548, 22550, 22573};

const LIBservices& services() { return LIBserviceTable(); }

void* currentTask()
{
    const LIBservices& s = services();
    return s.currentTask ? s.currentTask() : nullptr;
}

bool designTask()
{
    const LIBservices& s = services();
    return s.isDesignTask && s.isDesignTask();
}

bool nameTaken(const strxxx& name, const libfile* except)
{
    for (libfile* l = app().first; l; l = l->next)
        if (l != except && l->internalName.compare(name, true) == 0)
            return true;
    return false;
}

void appendToChain(libfile* library)
{
    libfile** at = &app().first;
    while (*at)
        at = &(*at)->next;
    *at = library;
    library->next = nullptr;
    LIBddeOpened(library);
}

void removeFromChain(libfile* library)
{
    if (app().chosenCurrent == library)
        app().chosenCurrent = nullptr;
    for (libfile** at = &app().first; *at; at = &(*at)->next)
        if (*at == library) {
            *at = library->next;
            library->next = nullptr;
            LIBddeClosed(library);
            return;
        }
}

// A file error turned into a message naming the file (101 with the composed text).
int fileError(int error, const strxxx& fileName, bool create)
{
    switch (error) {
    case FILEerrAccess:
    case FILEerrNotCreated:
    case FILEerrNotFound:
    case FILEerrDenied:
    case FILEerrInUse:
    case FILEerrReadOnly:
    case FILEerrShortRead:
    case FILEerrShortWrite:
    case FILEerrNotDeleted: FILEerrorText(error, fileName, create, !create); return error;
    default: return error;
    }
}

void finishCreate(tqappfile& library)
{
    fldvalbuf one;
    one.setLong(1);
    for (int slot : {17, 4, 2, 51})
        if (!LIBreservedSlot(slot))
            library.writeLibraryColumn(slot, one, false);
    fldvalbuf rights;
    rights.setLong(int32_t(~(1u << 16)));
    library.writeLibraryColumn(50, rights, false);
    library.writeLibraryColumn(58, one, false);
    str255 task;
    RESloadString(textStartupTask, task);
    fldvalbuf name;
    name.setChar(task, 0);
    library.writeLibraryColumn(36, name, true);
}

void createStartupTask(tqappfile& library)
{
    str255 task;
    RESloadString(textStartupTask, task);
    int32_t number = 0;
    if (library.createClass(task, LIBkindTask, number) == 0 && number && services().newStartupTask)
        services().newStartupTask(library, number);
}

}  // namespace

// ---- options and modes ----

namespace {

bool option(int which)
{
    application& a = app();
    if (a.option[which] >= 0)
        return a.option[which] != 0;
    if (a.optionLooked[which] < 0) {
        str255 name;
        RESloadString(optionTexts[which], name);
        bool exists = false;
        if (name.length()) {
            name.convertCharset(STRtagOs);
            FILEprogramRelative(name);
            exists = FILEexists(name);
        }
        a.optionLooked[which] = exists ? 1 : 0;
    }
    return a.optionLooked[which] != 0;
}

}  // namespace

bool APPlibOptionFlag() { return option(0); }
bool LIBoptionB() { return option(1); }
bool LIBoptionC() { return option(2); }

void LIBsetOption(int which, int value)
{
    if (which >= 0 && which < 3)
        app().option[which] = value < 0 ? -1 : value != 0;
}

void LIBsetLibraryOptionByte(int32_t value) { LIBsetOption(0, value != 0); }

void LIBsetSharedOpenMode(bool on) { app().sharedMode = on; }
bool LIBsharedOpenMode() { return app().sharedMode; }

bool LIBlistChanged(bool clear)
{
    bool was = app().listChanged;
    if (clear)
        app().listChanged = false;
    return was;
}

// ---- internal names ----

bool LIBderiveInternalName(const strxxx& preferred, const strxxx& fileName, str255& out)
{
    return LIBmakeInternalName(
        preferred, fileName, [](const strxxx& name) { return nameTaken(name, nullptr); }, out);
}

bool LIBmakeInternalName(const strxxx& preferred, const strxxx& fileName,
                         const std::function<bool(const strxxx& name)>& taken, str255& out)
{
    str255 name;
    if (preferred.length()) {
        name.set(preferred.chars(), preferred.length(), preferred.tag());
    } else {
        int start = 0;
        for (int i = 0; i < fileName.length(); ++i)
            if (fileName.chars()[i] == '/' || fileName.chars()[i] == '\\' || fileName.chars()[i] == ':')
                start = i + 1;
        name.set(fileName.chars() + start, fileName.length() - start, fileName.tag());
    }
    name.convertCharset(STRtagInternal);
    str255 cleaned;
    cleaned.set("", STRtagInternal);
    for (int i = 0; i < name.length(); ++i) {
        unsigned char c = name.chars()[i];
        if (c == '$' || c == '(' || c == ')' || c == '[' || c == ']')
            c = '_';
        else if (c == '.') {
            if (i > 0 && name.length() - i - 1 == 3)
                break;
            c = '_';
        }
        cleaned.concat(char(c), STRtagInternal);
    }
    bool unique = false;
    for (int tries = 0; tries <= 99; ++tries) {
        if (cleaned.length() && !taken(cleaned)) {
            unique = true;
            break;
        }
        if (tries == 99)
            break;
        if (!cleaned.length()) {
            cleaned.set("X", STRtagInternal);
            continue;
        }
        if (cleaned.length() >= 255)
            cleaned.setLength(253);
        unsigned char& last = cleaned.chars()[cleaned.length() - 1];
        if (last >= '0' && last <= '8')
            ++last;
        else if (last == '9') {
            last = '1';
            cleaned.concat('0', STRtagInternal);
        } else {
            cleaned.concat('1', STRtagInternal);
        }
    }
    if (!unique)
        return false;
    if (cleaned.chars()[0] >= '0' && cleaned.chars()[0] <= '9') {
        if (cleaned.length() >= 255)
            cleaned.setLength(254);
        cleaned.insert('_', 1, STRtagInternal);
        if (taken(cleaned))
            return false;
    }
    out = cleaned;
    return true;
}

// ---- opening ----

namespace {

// Step 3: an open library that is the same file. Answers -1 to go on, else the result.
int sameFileOpen(const strxxx& fileName, const FILEfolder& folder, const LIBopenOptions& o, bool& gone)
{
    gone = false;
    for (libfile* l = app().first; l; l = l->next) {
        auto* lib = static_cast<tqappfile*>(l);
        if (!lib->isSameFile(fileName, folder))
            continue;
        if (lib->owningTask)
            return LIBerrOwnedByTask;
        if (o.interactive)
            return LIBerrOpenInteractive;
        if (o.internalName && o.internalName->length() && !o.closeOthers)
            for (libfile* other = app().first; other; other = other->next)
                if (other != lib && other->internalName.compare(*o.internalName, true) == 0)
                    return LIBerrNameInUse;
        if (APPcloseLibrary(lib, true))
            return -1;
        if (o.closeOthers)
            APPcloseAllLibraries(false, false);
        gone = true;
        return 0;
    }
    return -1;
}

int matchPassword(tqappfile& library, const LIBopenOptions& o)
{
    if (o.password && o.password->length()) {
        for (int n = 0; n < 9; ++n)
            if (library.passwordMatches(n, *o.password))
                return n;
        return -1;
    }
    return library.hasPasswords() ? -1 : 0;
}

// Step 12: the library's path, and its file name as the entry's name, go to the top of the
// recently opened libraries.
void rememberRecent(tqappfile& library)
{
    str255 path, name;
    library.getFileName(path);
    int start = path.length();
    while (start > 0 && path.chars()[start - 1] != '/' && path.chars()[start - 1] != '\\')
        --start;
    name.mid(path, start + 1, path.length() - start);
    const CFGrecentList& r = CFGrecentLibraries;
    CFGrecentAdd(name, path, r.group, r.firstPathKey, r.firstNameKey, r.firstCommand, r.endCommand);
}

}  // namespace

int APPopenLibrary(tqappfile*& out, const strxxx& fileName, const FILEfolder& folder, const LIBopenOptions& given)
{
    out = nullptr;
    LIBopenOptions o = given;
    const LIBservices& s = services();
    bool working = false;
    if (o.systemLibrary && s.workingOpen) {
        str255 text;
        RESloadString(textSystemLibrary, text);
        text.concat(fileName);
        s.workingOpen(text);
        working = true;
    }
    struct closeWorking {
        bool on;
        ~closeWorking()
        {
            if (on && LIBserviceTable().workingClose)
                LIBserviceTable().workingClose();
        }
    } workingGuard{working};
    if (o.interactive && !designTask())
        o.interactive = false;
    if (s.waitCursor)
        s.waitCursor(true);
    struct cursorBack {
        ~cursorBack()
        {
            if (LIBserviceTable().waitCursor)
                LIBserviceTable().waitCursor(false);
        }
    } cursorGuard;
    bool gone = false;
    int same = sameFileOpen(fileName, folder, o, gone);
    if (same >= 0)
        return same;
    auto* library = new (std::nothrow) tqappfile;
    if (!library)
        return LIBerrNoMemory;
    LIBopenArgs args;
    args.shared = app().sharedMode;
    args.create = o.create;
    args.setUp = true;
    bool converted = false;
    if (int e = library->open(fileName, folder, args, converted)) {
        delete library;
        return fileError(e, fileName, o.create);
    }
    if (o.closeOthers)
        APPcloseAllLibraries(false, false);
    library->keepOpen = o.systemLibrary;
    int error = 0;
    if (o.internalName && o.internalName->length()) {
        if (nameTaken(*o.internalName, nullptr))
            error = LIBerrNameInUse;
        else
            library->internalName.set(o.internalName->chars(), o.internalName->length(), o.internalName->tag());
    } else {
        str255 preferred;
        library->readSettingText(30, preferred);
        if (!LIBderiveInternalName(preferred, fileName, library->internalName))
            error = LIBerrNameInUse;
    }
    if (!error && library->isPrivateToTask()) {
        if (o.interactive)
            error = LIBerrPrivate;
        else {
            library->owningTask = currentTask();
            library->privateLibrary = true;
        }
    }
    int index = 0;
    if (!error) {
        index = matchPassword(*library, o);
        if (o.passwordRequired && index == -1)
            error = LIBerrPassword;
    }
    if (!error && o.create)
        finishCreate(*library);
    if (!error)
        error = LIBloadSettings(*library, !converted, index);
    if (error) {
        delete library;
        return error;
    }
    library->openedInteractively = o.interactive && !o.create;
    library->stampSystemTables(o.create);
    ICNaddLibrary(library);
    WSlibraryOpened(*library);
    if (s.broadcast)
        s.broadcast(*library, 29);
    if ((o.interactive || o.rememberRecent) && !library->owningTask)
        rememberRecent(*library);
    app().listChanged = true;
    if (o.create)
        createStartupTask(*library);
    out = library;
    return 0;
}

// ---- closing ----

bool APPcloseLibrary(libfile* lib, bool askFirst)
{
    if (!APPlibIsOpen(lib) || lib->closing)
        return true;
    auto* library = static_cast<tqappfile*>(lib);
    const LIBservices& s = services();
    if (askFirst && !libfile::canClose(library, currentTask(), false))
        return false;
    library->closing = true;
    if (s.closeLibraryWindows)
        s.closeLibraryWindows(*library);
    if (s.closeInstances)
        s.closeInstances(*library);
    if (s.externalRoutinesClose)
        s.externalRoutinesClose(*library);
    if (s.classMenuUpdate)
        s.classMenuUpdate(LIBclassMenuDropLibrary, library, 0);
    if (app().first == library && !library->next) {
        if (s.appEvent)
            s.appEvent(APPEVlibraryClosed);
        if (s.componentsShutdown)
            s.componentsShutdown(*library);
        if (s.closeAllDataFiles)
            s.closeAllDataFiles();
    }
    LIBsaveSettings(*library);
    ICNremoveLibrary(library);
    removeFromChain(library);
    WSlibraryClosed(*library);
    if (s.broadcast)
        s.broadcast(*library, 28);
    app().listChanged = true;
    libfile::closeWhenIdle(library, true);
    return true;
}

bool APPlibrariesAgreeToClose()
{
    // All close together: a library a task owns is asked as its task would ask, so that only the
    // close checks of its instances can refuse.
    for (libfile* l = app().first; l; l = l->next)
        if (!libfile::canClose(l, l->owningTask ? l->owningTask : currentTask(), false))
            return false;
    return true;
}

bool LIBcloseLibraryOf(void* library, bool confirm) { return APPcloseLibrary(static_cast<libfile*>(library), confirm); }

bool APPcloseAllLibraries(bool all, bool alreadyAsked)
{
    if (all && !alreadyAsked && !APPlibrariesAgreeToClose())
        return false;
    bool result = true;
    libfile::beginGlobalClose();
    // The walk starts again at the head after each close, since a close may take other
    // libraries with it.
    std::set<libfile*> tried;
    for (;;) {
        libfile* target = nullptr;
        for (libfile* l = app().first; l && !target; l = l->next)
            if (!tried.count(l) && !l->closing && (all || !l->keepOpen))
                target = l;
        if (!target)
            break;
        tried.insert(target);
        if (!APPcloseLibrary(target, !all) && !target->owningTask)
            result = false;
    }
    libfile::endGlobalClose();
    return result;
}

void LIBappendOpenLibrary(libfile* library) { appendToChain(library); }
void LIBremoveOpenLibrary(libfile* library) { removeFromChain(library); }

// ---- finding ----

libfile* APPlibFirst(bool includeFlagged)
{
    libfile* found = nullptr;
    libfile* owned = nullptr;
    for (libfile* l = app().first; l; l = l->next) {
        if (l->owningTask) {
            owned = l;
            continue;
        }
        if (!includeFlagged && l->privateLibrary)
            continue;
        found = l;
    }
    return found ? found : owned;
}

libfile* APPgetCurrentLibrary()
{
    if (libfile* chosen = app().chosenCurrent)
        for (libfile* l = app().first; l; l = l->next)
            if (l == chosen && !l->owningTask && !l->privateLibrary)
                return chosen;
    return APPlibFirst(false);
}

bool APPmakeCurrentLibrary(libfile* library)
{
    for (libfile* l = app().first; l; l = l->next)
        if (l == library && !l->owningTask && !l->privateLibrary) {
            app().chosenCurrent = library;
            return true;
        }
    return false;
}

bool APPlibNext(libfile*& library, bool onlyOfTask, void* task)
{
    libfile* l = library ? library->next : app().first;
    while (l && onlyOfTask && l->owningTask && l->owningTask != task)
        l = l->next;
    library = l;
    return l != nullptr;
}

libfile* APPlibFindByName(const strxxx& name, bool restrictToTask, void* task)
{
    for (libfile* l = app().first; l; l = l->next) {
        if (restrictToTask && l->owningTask && l->owningTask != task)
            continue;
        if (l->internalName.compare(name, true) == 0)
            return l;
    }
    return nullptr;
}

void LIBlibraryName(void* library, strxxx& out)
{
    out.set("", 0, STRtagInternal);
    if (library && APPlibIsOpen(library))
        out = static_cast<libfile*>(library)->internalName;
}

void LIBclassName(const THRVclassRef& ref, strxxx& out)
{
    out.set("", 0, STRtagInternal);
    if (ref.library && APPlibIsOpen(ref.library))
        static_cast<tqappfile*>(static_cast<libfile*>(ref.library))->getClassName(ref.classNumber, out);
}

bool APPlibIsOpen(const void* object)
{
    for (libfile* l = app().first; l; l = l->next)
        if (l == object)
            return true;
    return false;
}

int APPsetPassword(libfile* lib, int index)
{
    if (!APPlibIsOpen(lib))
        return 0;
    auto* library = static_cast<tqappfile*>(lib);
    if (index & 0x8000 || index < 0) {
        const LIBservices& s = services();
        if (s.askAccess)
            s.askAccess(*library);
        return 1;
    }
    library->passwordIndex = int16_t(index);
    library->accessLevel = int16_t(index == 0 ? 0 : library->getPasswordLevel(index));
    return 0;
}

void APPsaveAllChangedClasses()
{
    const LIBservices& s = services();
    if (s.waitCursor)
        s.waitCursor(true);
    for (libfile* l = app().first; l; l = l->next)
        static_cast<tqappfile*>(l)->saveChangedClasses();
    if (s.waitCursor)
        s.waitCursor(false);
}

void APPlogOffLibrary(libfile* library)
{
    if (!APPlibIsOpen(library))
        return;
    library->passwordIndex = -1;
    library->accessLevel = -1;
}

// ---- deferred opens ----

namespace {

int openAndStart(const deferredOpen& r, bool start1, bool start2, int* startError = nullptr)
{
    tqappfile* library = nullptr;
    LIBopenOptions o;
    o.closeOthers = r.closeOthers;
    o.systemLibrary = r.systemLibrary;
    int error = APPopenLibrary(library, r.fileName, r.folder, o);
    if (error && services().showError)
        services().showError(error);
    int started = library ? libfile::start(library, start1, start2 ? 1 : 0, nullptr, 0) : 0;
    if (startError)
        *startError = started;
    return error;
}

}  // namespace

int APPopenLibraryLater(const strxxx& fileName, const FILEfolder& folder, bool closeOthers, bool systemLibrary,
                        bool start1, bool start2)
{
    deferredOpen r;
    r.fileName.set(fileName.chars(), fileName.length(), fileName.tag());
    r.folder = folder;
    r.closeOthers = closeOthers;
    r.systemLibrary = systemLibrary;
    r.start1 = start1;
    r.start2 = start2;
    if (app().startupDone)
        return openAndStart(r, start1, start2);
    app().queue.push_back(r);
    return 0;
}

int APPstartupOpens(strxxx* fileName, const strxxx* commandLineLibrary, int* startError)
{
    if (startError)
        *startError = 0;
    application& a = app();
    int error = 0;
    bool alt = services().altDown && services().altDown();
    if (!a.queue.empty()) {
        deferredOpen r = a.queue.front();
        a.queue.pop_front();
        if (fileName)
            *fileName = r.fileName;
        error = openAndStart(r, r.start1 && !alt, r.start2 && !alt, startError);
    } else if (commandLineLibrary && commandLineLibrary->length()) {
        deferredOpen r;
        r.fileName.set(commandLineLibrary->chars(), commandLineLibrary->length(), commandLineLibrary->tag());
        if (fileName)
            *fileName = r.fileName;
        error = openAndStart(r, !alt, !alt, startError);
    }
    a.startupDone = true;
    // The start-up is complete once what it opened has started.
    if (qeventqueue* q = EVTmainQueue())
        q->insertAfterPending(new qappevent(APPEVstartUpComplete, nullptr));
    return error;
}

bool APPstartupFinished() { return app().startupDone; }

// ---- the server name ----

namespace {

std::string serverFile()
{
    str255 name;
    RESloadString(textServerFile, name);
    if (!name.length())
        return std::string();
    name.convertCharset(STRtagOs);
    FILEprogramRelative(name);
    return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

std::string trimmed(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    size_t b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

void LIBserverName(strxxx& out)
{
    out.set("", STRtagOs);
    std::string path = serverFile();
    if (path.empty())
        return;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::string t = trimmed(line);
        std::string lower = t;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower.rfind("server=", 0) == 0) {
            std::string value = t.substr(7);
            out.set(value.data(), int(value.size()), STRtagOs);
            return;
        }
    }
}

int LIBsetServerName(const strxxx& name)
{
    str255 old;
    LIBserverName(old);
    if (old.compare(name) == 0)
        return 0;
    std::string path = serverFile();
    if (path.empty())
        return 1;
    str255 value;
    value.set(name.chars(), name.length(), name.tag());
    value.convertCharset(STRtagOs);
    std::ifstream in(path);
    std::stringstream kept;
    std::string line;
    while (std::getline(in, line)) {
        std::string lower = trimmed(line);
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower.rfind("server=", 0) != 0)
            kept << line << "\n";
    }
    in.close();
    std::string temp = path + ".tmp";
    {
        std::ofstream outFile(temp, std::ios::trunc);
        outFile << "server=" << std::string(reinterpret_cast<const char*>(value.chars()), size_t(value.length()))
                << "\n"
                << kept.str();
        outFile.flush();
        if (!outFile)
            return FILEerrNotOpen;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0 ? 0 : FILEerrNotOpen;
}
