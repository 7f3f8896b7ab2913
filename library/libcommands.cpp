// The method commands that open, create and close libraries. See openlibs.h.
#include "core/threadrec.h"
#include "library/datafiles.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"

namespace {

// Turns the text of an open, create or close command into calls on the open-library layer, and the
// outcome into a flag and an error number. LIBcommandOpen cuts its text with LIBsplitOpenText,
// while the functions for listed and handed files take a plain path. lastError keeps the unmapped
// result of the last open or create command that got as far as APPopenLibrary; the earlier
// refusals leave it alone.
int lastError = 0;

bool isSeparator(unsigned char c) { return c == ',' || c == '/'; }

void part(const strxxx& text, int from, int to, str255& out)
{
    out.set(text.chars() + from, to - from, text.tag());
    out.trim(true, true);
}

}  // namespace

void LIBsplitOpenText(const strxxx& text, bool create, str255& file, str255& internal, str255& password)
{
    file.set("", text.tag());
    internal.set("", text.tag());
    password.set("", text.tag());
    int cuts[2] = {-1, -1};
    int found = 0;
    int most = create ? 1 : 2;
    // Runs from the right, so cuts[0] is the last separator. Opening "a.lib,MAIN,key" gives the
    // file "a.lib", the internal name "MAIN" and the password "KEY"; creating stops after one cut
    // and gives the file "a.lib,MAIN" and the internal name "key".
    for (int i = text.length() - 1; i >= 0 && found < most; --i)
        if (isSeparator(text.chars()[i]))
            cuts[found++] = i;
    if (found == 0) {
        part(text, 0, text.length(), file);
    } else if (found == 1) {
        part(text, 0, cuts[0], file);
        part(text, cuts[0] + 1, text.length(), internal);
    } else {
        part(text, 0, cuts[1], file);
        part(text, cuts[1] + 1, cuts[0], internal);
        part(text, cuts[0] + 1, text.length(), password);
        password.upper();
    }
}

int LIBcommandOpen(const strxxx& text, int options, bool create, bool& flag)
{
    flag = false;
    const LIBservices& s = LIBserviceTable();
    // Without an onMainContext service the test is skipped.
    if (s.onMainContext && !s.onMainContext())
        return LIBerrNotMainContext;
    str255 file, internal, password;
    LIBsplitOpenText(text, create, file, internal, password);
    if (!file.length())
        return LIBerrNoText;
    // The setting is shared by all libraries, so the old value is put back as soon as the open is
    // over.
    bool questionsBefore = libfile::noQuestions();
    if (!create && (options & LIBcmdNoQuestions))
        libfile::setNoQuestions(true);
    LIBopenOptions o;
    o.create = create;
    o.closeOthers = !(options & LIBcmdKeepOthers);
    o.internalName = &internal;
    o.password = password.length() ? &password : nullptr;
    o.interactive = true;
    tqappfile* library = nullptr;
    int error = APPopenLibrary(library, file, FILEfolder(), o);
    libfile::setNoQuestions(questionsBefore);
    password.set("", STRtagInternal);
    lastError = error;
    // The object decides, not the error: if one came back it is started and flag is set, whatever
    // the error number.
    if (library) {
        bool first = !(options & LIBcmdKeepOthers);
        bool second = !(options & LIBcmdNoStartup);
        libfile::start(library, second, first ? 1 : 0, nullptr, 0);
        flag = true;
    }
    // Four errors go back to the caller; any other is handed to RTsetErrCode and answered as 0. A
    // return of 0 therefore does not mean that a library is open: flag tells that.
    switch (error) {
    case 0: return 0;
    case LIBerrNoMemory:
    case LIBerrTooOld:
    case LIBerrConversion:
    case LIBerrNameInUse: return error;
    default: RTsetErrCode(error, nullptr); return 0;
    }
}

int LIBopenListedLibrary(const strxxx& path, bool withStartup, void*& library)
{
    library = nullptr;
    LIBopenOptions o;
    o.interactive = true;
    tqappfile* opened = nullptr;
    const int error = APPopenLibrary(opened, path, FILEfolder(), o);
    if (opened) {
        // The other libraries stay open: this is not the program's first library start.
        libfile::start(opened, withStartup, 0, nullptr, 0);
        library = opened;
    }
    return error;
}

int LIBopenHandedLibrary(const strxxx& path, bool withStartup)
{
    void* library = nullptr;
    return LIBopenListedLibrary(path, withStartup, library);
}

int LIBopenListedDataFile(const strxxx& path)
{
    DMfileRef* file = nullptr;
    APPdataFileArgs args;
    args.interactive = true;
    return APPopenDataFile(file, path, FILEfolder(), args);
}

int LIBcommandClose(const strxxx& text, bool& flag)
{
    flag = false;
    const LIBservices& s = LIBserviceTable();
    if (s.onMainContext && !s.onMainContext())
        return LIBerrNotMainContext;
    str255 name;
    name.set(text.chars(), text.length(), text.tag());
    name.trim(true, true);
    if (name.length()) {
        libfile* library = APPlibFindByName(name, true, s.currentTask ? s.currentTask() : nullptr);
        // A name that matches no open library counts as closed.
        flag = library ? APPcloseLibrary(library, true) : true;
        return 0;
    }
    flag = APPcloseAllLibraries(false, false);
    return 0;
}

int LIBlastCommandError() { return lastError; }
