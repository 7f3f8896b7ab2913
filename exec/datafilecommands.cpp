// The data file and library commands of methods: opening, creating and asking for data files
// (165, 422, 166), the current library of the application (423) and of the thread (424), the
// thread's current data file from its library (243), opening and closing the variables of file
// classes (430, 431), and the thread's current search (18, 194, 196).
//
// Data files open on the main context only, since the list of open data files is the main
// context's. A failure the method can handle (a file that is not there or cannot be read, made
// or opened) clears the flag and becomes the thread's current error; a name already in use
// (25205) and a failure for want of memory end the method.
#include <filesystem>

#include "calc/valueref.h"
#include "core/errnums.h"
#include "core/file.h"
#include "core/remotefile.h"
#include "core/services.h"
#include "core/threadrec.h"
#include "datafile/datafile.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/listcommands.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "library/datafiles.h"
#include "library/libbase.h"
#include "library/openlibs.h"
#include "os/pathmap.h"
#include "values/fldval.h"

namespace {

// Whether a file name names a folder or drive of its own (a separator of either kind, or a
// drive letter and its colon).
bool namesFolder(const strxxx& name)
{
    const unsigned char* c = name.chars();
    for (int i = 0; i < name.length(); ++i)
        if (c[i] == '/' || c[i] == '\\')
            return true;
    return name.length() >= 2 && c[1] == ':' && ((c[0] | 0x20) >= 'a' && (c[0] | 0x20) <= 'z');
}

// A failure the method sees through the flag and the current error: 0, or the error that ends it.
std::string textOfOs(const strxxx& text)
{
    return std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
}

// The line's parameter as a name: evaluated, in the internal character set, without the blanks
// around it.
int paramName(seqnrec& line, const RECREF& ctx, str255& out)
{
    if (int e = line.getParamText(ctx, out))
        return e;
    out.convertCharset(STRtagInternal);
    out.trim(true, true);
    return 0;
}

int openFailed(qcontext& context, int error)
{
    context.record.flag = 0;
    if (error == APPerrDataFileNameInUse || error == ERRnoMemory)
        return error;
    RTsetErrCode(error, nullptr);
    return 0;
}

// Opens (create: makes first) the data file of a name as the method gave it: a remote data file
// as it stands, through the data file layer's remote client; a local name without
// a folder in the program's folder; any other local name as it stands.
int openNamed(qcontext& context, const strxxx& given, bool create)
{
    str255 name(given);
    name.convertCharset(STRtagInternal);
    name.trim(true, true);
    if (name.isEmpty())
        return openFailed(context, FILEerrNotFound);
    FILEfolder folder;
    if (!FILEisRemoteName(name) && !namesFolder(name)) {
        str255 program;
        if (FILEprogramFolder(program))
            folder = FILEfolder(textOfOs(program).c_str());
    }
    APPdataFileArgs args;
    args.create = create;
    DMfileRef* file = nullptr;
    if (int error = APPopenDataFile(file, name, folder, args))
        return openFailed(context, error);
    context.record.flag = 1;
    return 0;
}

// 165 opens the data file at the line's path, 422 creates it there.
int openDataFile(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (&context != CTXmain())
        return ASSIGNerrMainOnly;
    if (!line.hasOption(1))
        SVCtell(EXECserviceTable().data.printState);
    str255 path;
    if (int e = line.getParamText(ctx, path))
        return e;
    return openNamed(context, path, line.command() == MCMDcreateDataFile);
}

}  // namespace

int EXECpromptDefaultDataFile(const strxxx& fileName)
{
    str255 chosen;
    if (!SVCask(EXECserviceTable().data.chooseDataFile, false, fileName, false, chosen))
        return DATAerrPromptCancelled;
    chosen.convertCharset(STRtagInternal);
    chosen.trim(true, true);
    if (chosen.isEmpty())
        return DATAerrPromptCancelled;
    FILEfolder folder;
    if (!FILEisRemoteName(chosen) && !namesFolder(chosen)) {
        str255 program;
        if (FILEprogramFolder(program))
            folder = FILEfolder(textOfOs(program).c_str());
    }
    APPdataFileArgs args;
    DMfileRef* file = nullptr;
    return APPopenDataFile(file, chosen, folder, args);
}

namespace {

// 166 asks the user for the data file (the save dialog with option 2, which makes it) and opens
// it; a remote path in the line is opened as it stands. A cancelled dialog clears the flag.
int promptDataFile(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (&context != CTXmain())
        return ASSIGNerrMainOnly;
    if (!line.hasOption(1))
        SVCtell(EXECserviceTable().data.printState);
    str255 path;
    if (int e = line.getParamText(ctx, path))
        return e;
    path.convertCharset(STRtagInternal);
    path.trim(true, true);
    if (FILEisRemoteName(path))
        return openNamed(context, path, false);
    const bool save = line.hasOption(2);
    str255 chosen;
    if (!SVCask(EXECserviceTable().data.chooseDataFile, false, path, save, chosen) || chosen.isEmpty()) {
        context.record.flag = 0;
        return 0;
    }
    return openNamed(context, chosen, save);
}

// 423 makes the named library the application's current library, 424 the thread's; a name that
// names no library open to the context's task is 25213.
int chooseLibrary(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const bool thread = line.command() == MCMDsetThreadLibrary;
    if (!thread && &context != CTXmain())
        return ASSIGNerrMainOnly;
    str255 name;
    if (int e = paramName(line, ctx, name))
        return e;
    libfile* library = name.isEmpty() ? nullptr : APPlibFindByName(name, true, context.record.currentTask);
    if (!library)
        return DATAerrLibraryNotOpen;
    if (!thread) {
        context.record.flag = APPmakeCurrentLibrary(library) ? 1 : 0;
        return 0;
    }
    void* before = context.record.currentLibrary;
    if (int e = DATAsaveUndo(ctx, context, 424, [before](qcontext& c) { c.record.currentLibrary = before; }))
        return e;
    context.record.currentLibrary = library;
    context.record.flag = 1;
    return 0;
}

std::filesystem::path comparable(const std::string& name)
{
    std::error_code ec;
    std::filesystem::path p(os::resolvePath(name));
    auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
    return ec ? p.lexically_normal() : canonical;
}

// The open data file that is the library's own (its default data file), or none.
DMfileRef* libraryDataFile(libfile* library)
{
    str255 name;
    bool mayCreate = false;
    if (!library || !APPdefaultDataFileName(library, name, mayCreate))
        return nullptr;
    name.convertCharset(STRtagOs);
    auto target = comparable(textOfOs(name));
    for (DMfileRef* f = nullptr; APPnextDataFile(f);) {
        str255 full;
        if (!DMfileText(f, full, true))
            continue;
        full.convertCharset(STRtagOs);
        if (comparable(textOfOs(full)) == target)
            return f;
    }
    return nullptr;
}

// 243: the thread's current data file becomes its library's data file (none with option 1);
// the flag is cleared when that file is not open. While the data-command preference is off, or
// outside a running call, only the flag is set.
int useLibraryDataFile(seqnrec& line, RECREF& ctx, qcontext& context)
{
    context.record.flag = 1;
    if (!DATAdirectCommands() || !EXECcallOf(ctx))
        return 0;
    DMfileRef* file = nullptr;
    if (!line.hasOption(1)) {
        file = libraryDataFile(DATAthreadLibrary(context));
        if (!file) {
            context.record.flag = 0;
            return 0;
        }
    }
    void* before = context.record.currentDataFile;
    if (int e = DATAsaveUndo(ctx, context, 243, [before](qcontext& c) {
            if (!before || DMisOpenFile(static_cast<DMfileRef*>(before)))
                THRVsetCurrentDataFile(&c.record, before, true);
        }))
        return e;
    THRVsetCurrentDataFile(&context.record, file, true);
    return 0;
}

// 430 opens the variables of the listed file classes: each is bound to the thread's current data
// file, so that finds and updates reach its records there (without a current data file nothing
// is bound and the flag is cleared). 431 closes them: each lets go of its data file, and its
// records cannot be reached until it is opened again or another data file becomes current. The
// names are those of the thread's current library. Inside a reversible block the method's end
// binds each file class again as it was, when its data file is still open.
bool stillOpen(const dmdatafile* file)
{
    DMfileManager* manager = DMfileManagerGet();
    for (const dmdatafile* f = manager ? manager->firstFile : nullptr; f; f = f->next)
        if (f == file)
            return true;
    return false;
}

void bindFileClass(const FVALREF& file, dmdatafile* to)
{
    int flag = 0;
    if (DMgetGroupFile(file.context, file.getKind(), flag) != to)
        DMbindGroupFile(file.context, file.getKind(), to, flag);
}

int fileVariables(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (!DATAdirectCommands())
        return DATAviaFileList(EXECcallOf(ctx), context, DATAerrVariablesMainOnly);
    const bool open = line.command() == MCMDopenFileVariables;
    str255 text;
    if (int e = line.getParamText(ctx, text))
        return e;
    text.convertCharset(STRtagInternal);
    RECREF where = ctx;
    if (libfile* library = DATAthreadLibrary(context))
        where.owner = library;
    std::vector<FVALREF> files;
    for (const str255& name : DATAnameList(text)) {
        FVALREF file;
        if (!DATAfileByName(where, name, file) || !REFisFileClassKind(file.getKind()))
            return DATAerrUnknownVariableFile;
        files.push_back(file);
    }
    dmdatafile* target = nullptr;
    if (open) {
        auto* current = static_cast<DMfileRef*>(DMgetCurrentDataFile());
        if (!current || !DMisOpenFile(current)) {
            context.record.flag = 0;
            return 0;
        }
        target = current->file;
    }
    for (const FVALREF& file : files) {
        int flag = 0;
        dmdatafile* before = DMgetGroupFile(file.context, file.getKind(), flag);
        if (before != target)
            if (int e = DATAsaveUndo(ctx, context, line.command(), [file, before](qcontext&) {
                    if (!before || stillOpen(before))
                        bindFileClass(file, before);
                }))
                return e;
        bindFileClass(file, target);
    }
    context.record.flag = 1;
    return 0;
}

// The thread's current search is a calculation (18) or a search class of the thread's current
// library (194); making one current drops the other, and 196 drops the search class. Inside a
// reversible block 18 and 194 put back, at the method's end, the search that was current (a
// class whose library closed meanwhile stays dropped).
int saveSearch(const RECREF& ctx, qcontext& context, int command)
{
    const THRVclassRef cls = context.record.searchClass;
    const DATAstate& s = DATAstateOf(context);
    const int16_t kind = s.searchCalcKind;
    const std::vector<uint8_t> tokens = s.searchCalc;
    return DATAsaveUndo(ctx, context, command, [cls, kind, tokens](qcontext& c) {
        THRVsetSearchClass(&c.record, cls.library && APPlibIsOpen(cls.library) ? cls : THRVclassRef{});
        DATAstate& now = DATAstateOf(c);
        now.searchCalcKind = kind;
        now.searchCalc = tokens;
    });
}

// 18: the line's calculation becomes the current search; the search class is dropped.
int useSearchCalculation(seqnrec& line, RECREF& ctx, qcontext& context)
{
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    if (int e = saveSearch(ctx, context, line.command()))
        return e;
    THRVsetSearchClass(&context.record, {});
    DATAstate& s = DATAstateOf(context);
    s.searchCalcKind = int16_t(kind);
    s.searchCalc.assign(data, data + (data && length > 0 ? length : 0));
    return 0;
}

// 194: the named search class of the thread's current library becomes the current search (230
// when the library has no class of that name; a class of another kind changes nothing).
int useSearchClass(seqnrec& line, RECREF& ctx, qcontext& context)
{
    str255 name;
    if (int e = paramName(line, ctx, name))
        return e;
    libfile* library = DATAthreadLibrary(context);
    int32_t number = 0;
    int kind = 0;
    if (!library || name.isEmpty() || !library->findClassByName(name, number, kind, true, true))
        return DATAerrNoSuchClass;
    if (kind != LISTkindSearch)
        return 0;
    if (int e = saveSearch(ctx, context, line.command()))
        return e;
    THRVsetSearchClass(&context.record, {library, number});
    DATAstate& s = DATAstateOf(context);
    s.searchCalcKind = 0;
    s.searchCalc.clear();
    return 0;
}

// 196: the current search class is current no longer (a search calculation stays).
int dropSearchClass(seqnrec&, RECREF&, qcontext& context)
{
    THRVsetSearchClass(&context.record, {});
    return 0;
}

}  // namespace

void DATAcontributeFiles()
{
    CMDsetHandler(MCMDopenDataFile, openDataFile);
    CMDsetHandler(MCMDcreateDataFile, openDataFile);
    CMDsetHandler(MCMDpromptDataFile, promptDataFile);
    CMDsetHandler(MCMDsetCurrentLibrary, chooseLibrary);
    CMDsetHandler(MCMDsetThreadLibrary, chooseLibrary);
    CMDsetHandler(MCMDuseLibraryDataFile, useLibraryDataFile);
    CMDsetHandler(MCMDopenFileVariables, fileVariables);
    CMDsetHandler(MCMDcloseFileVariables, fileVariables);
    CMDsetHandler(MCMDuseSearchCalculation, useSearchCalculation);
    CMDsetHandler(MCMDuseSearchClass, useSearchClass);
    CMDsetHandler(MCMDdropSearchClass, dropSearchClass);
}
