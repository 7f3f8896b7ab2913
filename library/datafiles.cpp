// The data files of the application: see datafiles.h.
#include "library/datafiles.h"

#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/errors.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "library/errnums.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "os/pathmap.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

struct dataFileState {
    bool restricted = false;
    bool opened = false;  // a data file was opened since the last one closed
};

dataFileState& state()
{
    static dataFileState s;
    return s;
}

const LIBservices& services() { return LIBserviceTable(); }

std::string osString(const strxxx& text)
{
    str255 os(text);
    os.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(os.chars()), size_t(os.length()));
}

// The path a name and folder stand for, made absolute and lexically normal for comparisons (a
// stored name's separators and drive mapped as the file layer maps them).
std::filesystem::path normalPath(const std::string& name)
{
    std::error_code ec;
    std::filesystem::path p(os::resolvePath(name));
    if (p.is_relative())
        p = std::filesystem::absolute(p, ec);
    auto canonical = std::filesystem::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : canonical;
}

std::string joinedName(const strxxx& fileName, const FILEfolder& folder)
{
    str255 full(fileName);
    full.convertCharset(STRtagOs);
    FILEprefixFolder(full, folder);
    return std::string(reinterpret_cast<const char*>(full.chars()), size_t(full.length()));
}

bool sameFile(DMfileRef* file, const std::string& path)
{
    str255 name;
    if (!DMfileText(file, name, true))
        return false;
    return normalPath(osString(name)) == normalPath(path);
}

bool nameTaken(const strxxx& name, const DMfileRef* except)
{
    for (DMfileRef* f = nullptr; APPnextDataFile(f);)
        if (f != except && f->text1.compare(name, true) == 0)
            return true;
    return false;
}

void sendIdeEvent(const char* event, fldval* first, fldval* second)
{
    const LIBservices& s = services();
    if (s.shuttingDown && s.shuttingDown())
        return;
    BASEsendIdeEvent(event, nullptr, nullptr, nullptr, first, second, nullptr, nullptr, 9);
}

void tellExaminer(DMfileRef* file)
{
    if (const auto& examiner = services().dataFileExaminer)
        examiner(file);
}

bool onDesignTask()
{
    const LIBservices& s = services();
    if (s.isDesignTask)
        return s.isDesignTask();
    void* task = s.currentTask ? s.currentTask() : nullptr;
    return task && BASEisIdeTask(task);
}

// Slot 1 of the library record holds the remembered data file's name as text; a new library
// keeps a number there, which names nothing.
constexpr int rememberedSlot = 1;

void readRemembered(tqappfile& library, strxxx& out)
{
    out.set("", STRtagInternal);
    fldvalbuf v;
    library.readLibraryColumn(rememberedSlot, v);
    if (v.type() == fftChar)
        v.getChar(out);
}

// The slot becomes the text whatever it held before (a conversion to the old type would lose it).
void writeRemembered(tqappfile& library, const strxxx& name)
{
    crb* record = nullptr;
    if (library.getClassRecord(LIBlibraryRecord, record, false) != 0)
        return;
    if (record->growColumns(rememberedSlot))
        if (fldval* v = record->getFieldVal(rememberedSlot, true)) {
            v->setChar(name, 0);
            v->makeOwnCopy();
            library.setClassChanged(LIBlibraryRecord, true);
            library.writeBackClass(LIBlibraryRecord, nullptr);
        }
    library.releaseClassRecord(LIBlibraryRecord);
}

// The file's full name into slot 1 of every open library that can take it.
void rememberInLibraries(DMfileRef* file)
{
    str255 full;
    if (!DMfileText(file, full, true))
        return;
    full.convertCharset(STRtagInternal);
    for (libfile* l = nullptr; APPlibNext(l, false, nullptr);) {
        auto* library = dynamic_cast<tqappfile*>(l);
        if (!library || !library->isOpen() || library->readOnly)
            continue;
        writeRemembered(*library, full);
    }
}

void makeCurrentEverywhere(DMfileRef* file)
{
    const LIBservices& s = services();
    if (s.dataFileToContexts)
        s.dataFileToContexts(file);
    else
        THRVsetCurrentDataFile(THRVrecord(), file, true);
}

// The file leaves every execution context; whether any context still has a current data file.
bool leaveContexts(DMfileRef* file)
{
    const LIBservices& s = services();
    if (s.dataFileFromContexts)
        return s.dataFileFromContexts(file);
    qthreadrec* record = THRVrecord();
    if (!record)
        return false;
    THRVdataFileClosed(record, file);
    // Without the core's test of open files the record could still name the closing file.
    if (record->currentDataFile == file)
        record->currentDataFile = nullptr;
    return record->currentDataFile != nullptr;
}

void closeOne(DMfileRef* file, bool onlyFlagged)
{
    if (!DMisOpenFile(file) || (onlyFlagged && !file->byte0))
        return;
    if (!leaveContexts(file) && state().opened) {
        state().opened = false;
        if (const auto& event = services().appEvent)
            event(APPeventDataFileClosed);
    }
    str255 internal(file->text1), name;
    DMfileText(file, name, true);
    DMcloseDataFile(file);
    fldvalbuf first, second;
    first.setChar(internal, 0);
    second.setChar(name, 0);
    sendIdeEvent("$v4_closedatafile", &first, &second);
    tellExaminer(nullptr);
}

// Opens (and creates) the file for the data manager: 0 or the error (101 with the file's text).
int openFile(DMfileRef*& out, const strxxx& fileName, const FILEfolder& folder, const APPdataFileArgs& args)
{
    out = nullptr;
    str255 os(fileName);
    os.convertCharset(STRtagOs);
    int error = 0;
    if (args.create)
        error = DMcreateDataFile(os, folder, true, false, nullptr);
    if (!error)
        error = DMopenDataFile(out, os, folder, LIBsharedOpenMode(), args.readOnly, 0);
    if (error) {
        out = nullptr;
        FILEerrorText(error, os, args.create, !args.create);
    }
    return error;
}

}  // namespace

void APPsetDataFilesRestricted(bool on) { state().restricted = on; }
bool APPdataFilesRestricted() { return state().restricted; }
bool APPdataFileOpened() { return state().opened; }

bool APPnextDataFile(DMfileRef*& file)
{
    if (file && !DMisOpenFile(file)) {
        file = nullptr;
        return false;
    }
    file = DMnextOpenFile(file, false);
    return file != nullptr;
}

DMfileRef* APPfindDataFile(const strxxx& internalName)
{
    if (!internalName.length())
        return nullptr;
    for (DMfileRef* f = nullptr; APPnextDataFile(f);)
        if (f->text1.compare(internalName, true) == 0)
            return f;
    return nullptr;
}

int APPopenDataFile(DMfileRef*& out, const strxxx& fileName, const FILEfolder& folder, const APPdataFileArgs& args)
{
    out = nullptr;
    const LIBservices& s = services();
    if (state().restricted) {
        void* task = s.currentTask ? s.currentTask() : nullptr;
        if (!BASEisIdeOwnedTask(task))
            return APPerrDataFilesRestricted;
    }
    if (args.closeOthers) {
        APPcloseDataFile(nullptr, true);
    } else {
        std::string path = joinedName(fileName, folder);
        for (DMfileRef* f = nullptr; APPnextDataFile(f);)
            if (sameFile(f, path)) {
                APPcloseDataFile(f, false);
                break;
            }
    }
    bool given = args.internalName && args.internalName->length();
    if (given && APPfindDataFile(*args.internalName))
        return APPerrDataFileNameInUse;
    // The internal name is settled before the file opens, so a name that cannot be made unique
    // leaves nothing open.
    str255 internal;
    if (given) {
        internal = *args.internalName;
        internal.convertCharset(STRtagInternal);
    } else {
        str255 name(fileName);
        // A remote data file's name: what follows its last ":" names the file.
        int last = 0;
        for (int i = 0; i < name.length(); ++i)
            if (name.chars()[i] == ':')
                last = i + 1;
        if (last)
            name.deleet(1, last);
        str15 none("", STRtagInternal);
        if (!LIBmakeInternalName(
                none, name, [](const strxxx& n) { return nameTaken(n, nullptr); }, internal))
            return APPerrDataFileNameInUse;
    }
    DMfileRef* file = nullptr;
    if (int error = openFile(file, fileName, folder, args))
        return error;
    DMsetFileListed(file, true);
    DMsetFileName(file, internal);
    tellExaminer(file);
    bool interactive = args.interactive && onDesignTask();
    fldvalbuf nameValue, flagValue;
    nameValue.setChar(internal, 0);
    flagValue.setBool(interactive ? fvbYes : fvbNo, 0);
    sendIdeEvent("$v4_opendatafile", &nameValue, &flagValue);
    if (interactive) {
        str255 full;
        DMfileText(file, full, true);
        const CFGrecentList& r = CFGrecentDataFiles;
        CFGrecentAdd(internal, full, r.group, r.firstPathKey, r.firstNameKey, r.firstCommand, r.endCommand);
    }
    if (!(interactive && state().opened))
        makeCurrentEverywhere(file);
    if (!state().opened) {
        if (!DMisFileReadOnly(file))
            rememberInLibraries(file);
        state().opened = true;
        if (s.appEvent)
            s.appEvent(APPeventDataFileOpened);
    }
    out = file;
    return 0;
}

void APPcloseDataFile(DMfileRef* file, bool onlyFlagged)
{
    if (file) {
        closeOne(file, onlyFlagged);
        return;
    }
    // Closing changes the list: each round starts again from its head.
    for (DMfileRef* f = nullptr; APPnextDataFile(f);) {
        if (onlyFlagged && !f->byte0)
            continue;
        closeOne(f, onlyFlagged);
        f = nullptr;
    }
}

int APPrenameDataFile(DMfileRef* file, const strxxx& name, bool& changed)
{
    changed = false;
    if (!DMisOpenFile(file))
        return 1;
    if (DMfileRef* other = APPfindDataFile(name))
        return other == file ? 0 : APPerrDataFileNameInUse;
    DMsetFileName(file, name);
    changed = true;
    return 0;
}

bool APPdefaultDataFileName(libfile* lib, strxxx& out, bool& mayCreate)
{
    out.set("", STRtagOs);
    mayCreate = false;
    auto* library = dynamic_cast<tqappfile*>(lib);
    if (!library || !APPlibIsOpen(library) || !library->isOpen())
        return false;
    str255 libraryName;
    library->getFileName(libraryName);
    std::filesystem::path libraryPath = normalPath(osString(libraryName));
    str255 remembered;
    readRemembered(*library, remembered);
    remembered.trim(true, true);
    std::filesystem::path target;
    if (remembered.length()) {
        std::filesystem::path given(osString(remembered));
        // A bare name is the file beside the library.
        target = given.has_parent_path() ? normalPath(given.string())
                                         : normalPath((libraryPath.parent_path() / given).string());
    } else {
        target = libraryPath;
        target.replace_extension(".QD1");
    }
    mayCreate = target.parent_path() == libraryPath.parent_path();
    std::string text = target.string();
    out.set(text.data(), int(text.size()), STRtagOs);
    return out.length() == int(text.size());
}

int APPopenDefaultDataFile(libfile* library)
{
    if (!library)
        library = APPlibFirst(false);
    str255 name;
    bool mayCreate = false;
    if (!APPdefaultDataFileName(library, name, mayCreate))
        return APPerrNoLibrary;
    APPdataFileArgs args;
    args.create = mayCreate && !FILEexists(name);
    DMfileRef* file = nullptr;
    int error = APPopenDataFile(file, name, FILEfolder(), args);
    if (!error)
        return 0;
    const LIBservices& s = services();
    if (s.queueAppCommand)
        s.queueAppCommand(3);
    int prompted = s.promptDataFile ? s.promptDataFile(name) : error;
    if (prompted && s.flushAppQueues)
        s.flushAppQueues();
    return prompted;
}

// ---- data files opened under a name of their own (the root object's named data files)

namespace {

bool holdsFolder(const strxxx& name)
{
    for (int i = 0; i < name.length(); ++i)
        if (name.chars()[i] == '/' || name.chars()[i] == '\\')
            return true;
    return false;
}

}  // namespace

// The context handed back is the file reference's id, so that a file closed meanwhile (by Close
// data file, say) is never touched again.
int LIBopenNamedDataFile(const strxxx& path, int32_t, bool readOnly, void*& context)
{
    context = nullptr;
    str255 name(path);
    name.convertCharset(STRtagInternal);
    name.trim(true, true);
    if (name.isEmpty())
        return FILEerrNotFound;
    // A name without a folder is looked for in the program's folder, as Open data file does.
    FILEfolder folder;
    if (!holdsFolder(name)) {
        str255 program;
        if (FILEprogramFolder(program)) {
            program.convertCharset(STRtagOs);
            folder = FILEfolder(std::string(reinterpret_cast<const char*>(program.chars()), size_t(program.length())).c_str());
        }
    }
    DMfileRef* ref = nullptr;
    if (int error = DMopenDataFile(ref, name, folder, false, readOnly, 0))
        return error;
    context = reinterpret_cast<void*>(uintptr_t(DMfileRefId(ref)));
    return 0;
}

void LIBcloseNamedDataFile(void* context)
{
    if (DMfileRef* ref = DMfileRefOfId(uint32_t(reinterpret_cast<uintptr_t>(context))))
        DMcloseDataFile(ref);
}
