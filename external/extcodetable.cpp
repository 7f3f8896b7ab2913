// The routine table of external code: its entries, finding them by name or number, calling by
// name or number, and closing a selection of routines.
//
// A name calls the first entry (newest first) whose routine name, or export name when it has
// none, equals it without regard to case. A name of a library file, "/" and an export calls that
// export of a library that no string table lists: the file must be a plain name inside the
// external folder, and the new entry stays in the table so that the next call finds it directly.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "external/extcode.h"

#include <cstring>

#include "core/strings.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t maxRoutineName = 80;
constexpr size_t maxExportName = 255;

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool sameName(const std::string& a, const std::string& b) { return a.size() == b.size() && upper(a) == upper(b); }

// The kinds whose entries keep the form their registration gave them.
bool keepsForm(const extroutine& e)
{
    return e.kindIsOneOf({"7FNC", "7CMD", "7EXT", "7EVH", "7FLD", "7OBJ"});
}

// The library file of a "file/export" name: a plain file name in the external folder, its
// extension added when it has none. Empty when the name is not one the host loads.
std::string directLibraryFile(const std::string& file)
{
    if (file.empty() || file == "." || file == ".." || file.find_first_of("/\\:") != std::string::npos ||
        file.find("..") != std::string::npos)
        return std::string();
    std::string name = file;
    if (upper(name).find(".SO") == std::string::npos)
        name += ".so";
    const std::string folder = EXTCODEfolder();
    if (folder.empty())
        return std::string();
    // A link may not lead out of the folder.
    std::error_code ec, ec2;
    const fs::path realFolder = fs::weakly_canonical(fs::path(folder.substr(0, folder.size() - 1)), ec);
    const fs::path real = fs::weakly_canonical(fs::path(folder + name), ec2);
    if (ec || ec2 || real.parent_path() != realFolder)
        return std::string();
    return folder + name;
}

}  // namespace

void extcallrec::clear()
{
    params = nullptr;
    paramLength = 0;
    context.clear();
    result = FVALREF();
    routineIndex = 0;
    routine = nullptr;
    eventWord = 0;
    function = false;
}

void extcallrec::copyFrom(const extcallrec& other)
{
    params = other.params;
    paramLength = other.paramLength;
    context.copy(other.context);
    result = other.result;
    routineIndex = other.routineIndex;
    routine = other.routine;
    eventWord = other.eventWord;
    function = other.function;
}

bool extroutine::kindIsOneOf(std::initializer_list<const char*> kinds) const
{
    return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return kind == k; });
}

extcodehost& EXTCODEhost()
{
    static extcodehost host;
    return host;
}

void EXTCODEfreeEntries(extroutine* first)
{
    while (first) {
        extroutine* e = first;
        first = e->next;
        if (e->module && (!e->groupHead || e->groupHead == e))
            EXTCODEunload(*e);
        e->call.clear();
        delete e;
    }
}

void EXTCODEreset()
{
    extcodehost& h = EXTCODEhost();
    extroutine* first = h.first;
    h.first = nullptr;
    EXTCODEfreeEntries(first);
    h = extcodehost();
}

void EXTCODEstartUp()
{
    EXTCODEreset();
    EXTCODEloadAll();
}

void EXTCODEcloseAtShutDown() { EXTCODEcloseAll(true); }

void EXTCODEshutDown()
{
    extcodehost& h = EXTCODEhost();
    if (h.closed)
        return;
    EXTCODEcloseAll(true);
    EXTCODEreset();
    EXTCODEhost().closed = true;
}

extroutine* EXTCODEaddEntry(const std::string& exportName, const std::string& libraryFile,
                            const std::string& routineName, uint16_t ordinal, const std::string& kind, int16_t flags)
{
    const std::string u = upper(exportName);
    if (u == "WEP" || u == "LIBMAIN" || u == "DLLMAIN" || u == "___EXPORTEDSTUB")
        return nullptr;
    auto* e = new extroutine;
    e->exportName = exportName.substr(0, maxExportName);
    e->libraryFile = libraryFile;
    e->routineName = routineName.substr(0, maxRoutineName);
    e->ordinal = ordinal;
    e->kind = kind;
    e->flags = flags;
    extcodehost& h = EXTCODEhost();
    e->next = h.first;
    h.first = e;
    return e;
}

void EXTCODEcompleteEntry(extroutine& entry, int16_t form, int16_t routineIndex, int32_t declared,
                          extroutine* groupHead)
{
    entry.form = form;
    entry.routineIndex = routineIndex;
    entry.declaredNumber = declared;
    entry.groupHead = groupHead;
    entry.loadCountInUse = groupHead ? &groupHead->loadCount : &entry.loadCount;
}

extroutine* EXTCODEfind(const std::string& name, int16_t defaultForm)
{
    const std::string wanted = name.substr(0, maxRoutineName);
    for (extroutine* e = EXTCODEhost().first; e; e = e->next) {
        if (e->libraryFile.empty() || !sameName(e->callName(), wanted))
            continue;
        if (!keepsForm(*e) && defaultForm != EXTformUndecided)
            e->form = defaultForm;
        return e;
    }
    return nullptr;
}

namespace {

// Step 4 of a call by name: the library of a "file/export" name loaded, checked and entered.
extroutine* addDirectEntry(const std::string& file, const std::string& exportName, int16_t defaultForm)
{
    const std::string path = directLibraryFile(file);
    if (path.empty()) {
        EXTCODEreportError(file + "/" + exportName, exportName, "the library must be a file of the external folder", 0);
        return nullptr;
    }
    os::Library* module = nullptr;
    void* entryPoint = nullptr;
    int16_t flags = -1;
    if (EXTCODEloadLibrary(module, path, exportName, 0, entryPoint, flags, false) != 0)
        return nullptr;
    EXTCODEreleaseModule(module);
    extroutine* e = EXTCODEaddEntry(exportName, path, std::string(), 0, EXTcodeKindDirect, flags);
    if (e)
        e->form = defaultForm;
    return e;
}

}  // namespace

int EXTCODEcallByName(const std::string& name, int16_t callCode, const extcallrec& call, bool byFile,
                      int16_t defaultForm)
{
    extroutine* e = EXTCODEfind(name, defaultForm);
    if (!e && byFile) {
        size_t slash = name.find('/');
        std::string file = slash == std::string::npos ? std::string() : name.substr(0, slash);
        std::string exportName = slash == std::string::npos ? name : name.substr(slash + 1);
        if (exportName.empty())
            return 1;
        e = EXTCODEfind(exportName, defaultForm);
        if (!e && file.empty())
            return 1;
        if (!e)
            e = addDirectEntry(file, exportName, defaultForm);
    }
    if (!e)
        return 1;
    extcallrec own;
    own.copyFrom(call);
    own.routineIndex = e->routineIndex;
    own.routine = e;
    if (e->routineIndex && !e->loaded) {
        if (EXTCODEloadEntry(*e) != 0)
            return 1;
        e->call.copyFrom(own);
        EXTCODEinvoke(*e, EXTCODEopen, own.context, nullptr);
    }
    e->call.copyFrom(own);
    return EXTCODEinvoke(*e, callCode, own.context, nullptr);
}

int EXTCODEcloseOpened(const std::string& name, bool handler)
{
    // A routine opened by library and export is found by its export: its entry has no other name.
    const size_t slash = name.find('/');
    const std::string callName = slash == std::string::npos ? name : name.substr(slash + 1);
    extcallrec none;
    return EXTCODEcallByName(callName, EXTCODEclose, none, false, handler ? EXTformHandler : EXTformPlain);
}

int EXTCODEcallByNumber(int32_t declared, const extcallrec& call)
{
    extroutine* e = EXTCODEhost().first;
    while (e && (e->libraryFile.empty() || e->declaredNumber != declared || e->numberClass != EXTclassCommand))
        e = e->next;
    if (!e)
        return 1;
    if (!e->loaded) {
        if (EXTCODEloadEntry(*e) != 0)
            return 1;
        e->call.clear();
        e->call.routineIndex = e->routineIndex;
        e->call.routine = e;
        if (EXTCODEinvoke(*e, EXTCODEopen, call.context, nullptr) != 0)
            return 1;
    }
    e->call.copyFrom(call);
    e->call.routineIndex = e->routineIndex;
    e->call.routine = e;
    return EXTCODEinvoke(*e, EXTCODEcall, call.context, nullptr);
}

int EXTCODEcallRoutine(const RECREF& ctx, const std::string& name, int16_t callCode, intptr_t userWord)
{
    EXTCODEhost().userWord = userWord;
    extcallrec call;
    call.context.copy(ctx);
    return EXTCODEcallByName(name, callCode, call, false, EXTformResult);
}

int EXTCODEcallFunction(const RECREF& ctx, const std::string& name)
{
    extcallrec call;
    call.context.copy(ctx);
    call.function = true;
    return EXTCODEcallByName(name, EXTCODEcall, call, true, EXTformPlain);
}

std::string EXTCODEgetCommandName(int32_t declared, int16_t numberClass)
{
    for (extroutine* e = EXTCODEhost().first; e; e = e->next)
        if (!e->libraryFile.empty() && e->declaredNumber == declared && e->numberClass == numberClass)
            return e->callName();
    return std::string();
}

std::string EXTCODEnameOfAssigned(int16_t assigned, int16_t numberClass)
{
    for (extroutine* e = EXTCODEhost().first; e; e = e->next)
        if (!e->libraryFile.empty() && e->assignedNumber == assigned && e->numberClass == numberClass)
            return e->callName();
    return std::string();
}

int32_t EXTCODEdeclaredOfAssigned(int16_t assigned, int16_t numberClass)
{
    for (extroutine* e = EXTCODEhost().first; e; e = e->next)
        if (!e->libraryFile.empty() && e->assignedNumber == assigned && e->numberClass == numberClass)
            return e->declaredNumber;
    return 0;
}

int16_t EXTCODEassignedOfDeclared(int32_t declared, int16_t numberClass)
{
    for (extroutine* e = EXTCODEhost().first; e; e = e->next)
        if (!e->libraryFile.empty() && e->declaredNumber == declared && e->numberClass == numberClass)
            return e->assignedNumber;
    return 0;
}

extroutine* EXTCODEfindNumbered(const std::string& name, int16_t numberClass)
{
    // A name as a calculation or a method line writes it may carry blanks around it.
    const size_t from = name.find_first_not_of(' ');
    const std::string wanted = from == std::string::npos ? std::string() : name.substr(from, name.find_last_not_of(' ') - from + 1);
    for (extroutine* e = EXTCODEhost().first; e; e = e->next)
        if (!e->libraryFile.empty() && e->numberClass == numberClass && sameName(e->callName(), wanted))
            return e;
    return nullptr;
}

int32_t EXTCODEnumberByFunction(const std::string& name, int16_t numberClass)
{
    const extroutine* e = EXTCODEfindNumbered(name, numberClass);
    return e ? e->declaredNumber : 0;
}

std::string EXTCODEkindName(const std::string& kind)
{
    static const char* const kinds[] = {"J2ER", "Z7ER", "J4MP", "7FNC", "7CMD", "7EXT", "7EVH", "7FLD", "7OBJ", "7SQL"};
    for (const char* k : kinds)
        if (kind == k)
            return kind;
    return "????";
}

void EXTCODElistRoutines(qlist& list)
{
    const int columns = list.colCnt();
    for (const extroutine* e = EXTCODEhost().first; e; e = e->next) {
        if (e->kind == EXTcodeKindMap)
            continue;
        int32_t row = 0;
        if (list.addRow(&row) || row < 1)
            return;
        auto put = [&](int column, fldval& v) {
            if (column <= columns)
                list.putColVal(row, column, v);
        };
        const size_t cut = e->libraryFile.find_last_of("\\:/");
        const std::string file = cut == std::string::npos ? e->libraryFile : e->libraryFile.substr(cut + 1);
        const std::string bits = (e->flags != -1 && (e->flags & 1)) ? "16 Bit" : "32 Bit";
        const std::string kind = EXTCODEkindName(e->kind);
        fldval v;
        v.setCharData(STRtagOs, file.data(), int32_t(file.size()), 0);
        put(1, v);
        v.setCharData(STRtagOs, e->callName().data(), int32_t(e->callName().size()), 0);
        put(2, v);
        if (e->ordinal > 0) {
            v.setLong(e->ordinal);
            put(3, v);
        }
        v.setCharData(STRtagOs, kind.data(), int32_t(kind.size()), 0);
        put(4, v);
        v.setCharData(STRtagOs, bits.data(), int32_t(bits.size()), 0);
        put(5, v);
    }
    list.unloadRow();
}

void EXTCODEsystemErrorText(int code, strxxx& out)
{
    char buffer[256] = {};
    // The GNU form answers its text, which need not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    out.set(text ? text : "", STRtagOs);
}

namespace {

void setGroupUnloaded(extroutine& head)
{
    for (extroutine* g = EXTCODEhost().first; g; g = g->next)
        if (g->groupHead == &head) {
            g->loaded = false;
            g->module = nullptr;
            g->entryPoint = nullptr;
        }
}

bool isFunctionKind(const extroutine& e) { return e.kindIsOneOf({"7FNC", "7CMD", "7OBJ"}); }

}  // namespace

void EXTCODEcloseSelection(bool handlers, bool alsoFunctions)
{
    std::vector<extroutine*> closedGroups;
    for (extroutine* e = EXTCODEhost().first; e; e = e->next) {
        if (e->form == EXTformResult || e->form == EXTformObject || (e->form == EXTformHandler) != handlers)
            continue;
        if (e->groupHead && std::find(closedGroups.begin(), closedGroups.end(), e->groupHead) != closedGroups.end())
            continue;
        if (alsoFunctions && e->groupHead && e->groupHead->form == EXTformObject) {
            extroutine& head = *e->groupHead;
            if (head.loaded) {
                head.call.clear();
                head.libraryWord = reinterpret_cast<intptr_t>(&head.libraryWord);
                EXTCODEinvoke(head, EXTCODEclose, head.call.context, nullptr);
            }
            setGroupUnloaded(head);
            closedGroups.push_back(&head);
            continue;
        }
        if (!e->loaded || (isFunctionKind(*e) && !alsoFunctions))
            continue;
        EXTCODEinvoke(*e, EXTCODEclose, e->call.context, nullptr);
        if (e->groupHead) {
            setGroupUnloaded(*e->groupHead);
            closedGroups.push_back(e->groupHead);
        }
    }
}

void EXTCODEcloseAll(bool alsoFunctions)
{
    EXTCODEcloseSelection(true, alsoFunctions);
    EXTCODEcloseSelection(false, alsoFunctions);
    if (alsoFunctions)
        for (extroutine* e = EXTCODEhost().first; e; e = e->next) {
            if ((e->form != EXTformResult && e->form != EXTformObject) || !e->loaded)
                continue;
            EXTCODEinvoke(*e, EXTCODEclose, e->call.context, nullptr);
            e->opened = false;
        }
    extcodehost& h = EXTCODEhost();
    h.reclose = false;
    h.current = nullptr;
    h.eventRouting = false;
}

void EXTCODElibraryClosed(libfile&) { EXTCODEcloseAll(false); }

int32_t EXTCODEcountKind(const char* kind)
{
    int32_t n = 0;
    for (extroutine* e = EXTCODEhost().first; e; e = e->next)
        if (e->kind == kind)
            ++n;
    return n;
}

void EXTCODEnumberNextCommand(const char* kind, int, int16_t number)
{
    EXTCODEassignFirstOfKind(kind, EXTclassCommand, number);
}

bool EXTCODEassignFirstOfKind(const char* kind, int16_t numberClass, int16_t number)
{
    for (extroutine* e = EXTCODEhost().first; e; e = e->next)
        if (e->kind == kind && e->numberClass == 0) {
            e->numberClass = numberClass;
            e->assignedNumber = number;
            return true;
        }
    return false;
}
