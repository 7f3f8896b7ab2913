// The library commands of methods: open (46), ask for (56), create (425) and close (426) a
// library. The library layer does the work (library/openlibs.h); these handlers read the line,
// set the thread's flag, and hand the values in parentheses after the name to the opened
// library's start-up task.
//
// An open names "file[,internal name[,password]]" ("/" separates too); the values after it in
// parentheses are the start-up task's construction values. Only the main context opens and
// closes libraries (25171 elsewhere).
#include "exec/librarycommands.h"

#include <vector>

#include "core/services.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/services.h"
#include "library/errnums.h"
#include "library/openlibs.h"
#include "values/fldval.h"

namespace {

// The construction values of the start-up task of the library being opened by a command, taken
// by the start-up task's open (and dropped after the command either way).
std::vector<fldval>& pendingValues()
{
    static std::vector<fldval> values;
    return values;
}

int libraryOptions(seqnrec& line)
{
    int options = 0;
    if (line.hasOption(1))
        options |= LIBcmdKeepOthers;
    if (line.hasOption(3))
        options |= LIBcmdNoStartup;
    if (line.hasOption(4))
        options |= LIBcmdNoQuestions;
    return options;
}

// The line's text before its parenthesised values (parameter 0's first item), and the values.
int nameAndValues(seqnrec& line, const RECREF& ctx, str255& text, std::vector<fldval>& values)
{
    if (int e = ASSIGNlineHeadText(line, ctx, text))
        return e;
    return ASSIGNlineValues(line, ctx, values);
}

int openWith(const str255& text, std::vector<fldval>&& values, int options, bool create, bool& flag)
{
    pendingValues() = std::move(values);
    int error = LIBcommandOpen(text, options, create, flag);
    pendingValues().clear();
    return error;
}

// 46 opens, 425 creates the library the line names; 56 asks the user for the library to open,
// starting from the line's text, and leaves the flag as it was.
int openLibrary(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (&context != CTXmain())
        return LIBerrNotMainContext;
    str255 text;
    std::vector<fldval> values;
    if (int e = nameAndValues(line, ctx, text, values))
        return e;
    const uint16_t command = line.command();
    const bool create = command == MCMDcreateLibrary;
    const int options = create ? (line.hasOption(1) ? LIBcmdKeepOthers : 0) : libraryOptions(line);
    if (command == MCMDpromptLibrary) {
        str255 chosen;
        if (!SVCask(EXECserviceTable().data.chooseLibraryFile, false, text, chosen) || chosen.isEmpty())
            return 0;
        text = chosen;
    }
    bool flag = false;
    int error = openWith(text, std::move(values), options, create, flag);
    if (command != MCMDpromptLibrary)
        context.record.flag = flag ? 1 : 0;
    return error;
}

// 426 closes the named library (asking it first), or every library but the system ones.
int closeLibrary(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (&context != CTXmain())
        return LIBerrNotMainContext;
    str255 name;
    if (int e = line.getParamText(ctx, name))
        return e;
    bool flag = false;
    int error = LIBcommandClose(name, flag);
    context.record.flag = flag ? 1 : 0;
    return error;
}

}  // namespace

std::vector<fldval> EXECtakeStartupValues()
{
    std::vector<fldval> values;
    values.swap(pendingValues());
    return values;
}

void EXECcontributeLibraryCommands()
{
    CMDsetHandler(MCMDopenLibrary, openLibrary);
    CMDsetHandler(MCMDcreateLibrary, openLibrary);
    CMDsetHandler(MCMDpromptLibrary, openLibrary);
    CMDsetHandler(MCMDcloseLibrary, closeLibrary);
}
