// The data file commands of methods: opening and creating data files (165, 422).
//
// They run on the main context only, since the list of open data files is the main context's.
// A failure the method can handle (a file that is not there or cannot be read, made or opened)
// clears the flag and becomes the thread's current error; a name already in use (25205) and a
// failure for want of memory end the method.
#include "core/errnums.h"
#include "core/file.h"
#include "core/remotefile.h"
#include "core/services.h"
#include "core/threadrec.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/linereader.h"
#include "exec/services.h"
#include "library/datafiles.h"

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
int openFailed(qcontext& context, int error)
{
    context.record.flag = 0;
    if (error == APPerrDataFileNameInUse || error == ERRnoMemory)
        return error;
    RTsetErrCode(error, nullptr);
    return 0;
}

// Opens (create: makes first) the data file of a name as the method gave it: a remote data file
// as it stands once its client says it is there, a local name without a folder in the
// program's folder, any other local name as it stands.
int openNamed(qcontext& context, const strxxx& given, bool create)
{
    str255 name(given);
    name.convertCharset(STRtagInternal);
    name.trim(true, true);
    if (name.isEmpty())
        return openFailed(context, FILEerrNotFound);
    FILEfolder folder;
    if (FILEisRemoteName(name)) {
        int there = SVCask(EXECserviceTable().data.remoteFile, FILEerrNotFound, name, create);
        if (there)
            return openFailed(context, there);
    } else if (!namesFolder(name)) {
        str255 program;
        if (FILEprogramFolder(program))
            folder = FILEfolder(
                std::string(reinterpret_cast<const char*>(program.chars()), size_t(program.length())).c_str());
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
    return openNamed(context, path, line.command() == 422);
}

}  // namespace

void DATAcontributeFiles()
{
    CMDsetHandler(165, openDataFile);
    CMDsetHandler(422, openDataFile);
}
