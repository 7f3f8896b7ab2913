// The design environment's application commands: see appcommands.h.
#include "ide/appcommands.h"

#include "core/command.h"
#include "core/errnums.h"
#include "ide/classbrowser/browser.h"
#include "ide/compstore/compstorewindow.h"
#include "ide/documentation/helplookup.h"
#include "ide/notationbrowser/catalog.h"
#include "ide/notationbrowser/notationtree.h"
#include "ide/classbrowser/recentclasses.h"
#include "ide/tablewindows/fonttablewindow.h"
#include "ide/tablewindows/formattablewindow.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/systables.h"

namespace {

// The library a table command is for: the command's own, else the current library.
tqappfile* tableLibrary(const qcmdevent& command)
{
    if (command.library)
        return static_cast<tqappfile*>(command.library);
    return static_cast<tqappfile*>(APPgetCurrentLibrary());
}

}  // namespace

int IDEhandleCommand(qcmdevent& command)
{
    if (HLPisHelpCommand(command.command))
        return HLPapplicationCommand(command);
    if (command.command == CATwindowId)
        return CATapplicationCommand(command.command);
    if (command.command == NBwindowId)
        return NBapplicationCommand(command.command);
    // The Tools menu's line shows the component store, or closes it when it is open.
    if (command.command == CSTwindowId) {
        CSTOREtoggleWindow(!CSTfindWindow());
        return 0;
    }
    if (command.command == ACMDwindowFonts || command.command == ACMDreportFonts) {
        tqappfile* library = tableLibrary(command);
        return library ? FONTopenTableWindow(library, command.command == ACMDreportFonts) : 0;
    }
    return CBRapplicationCommand(command);
}

int IDEclassCommand(qcmdevent& command)
{
    const int32_t id = command.command;
    // The date formats (660) and the format tables of kinds 1 to 4 (661 to 664).
    if (id >= ACMDsystemTables && id <= ACMDsystemTableLast) {
        tqappfile* library = tableLibrary(command);
        if (!library)
            return 0;
        return id == ACMDsystemTables ? FMTopenDateFormatEditor(*library)
                                      : FMTopenFormatEditor(*library, int(id - ACMDsystemTables));
    }
    if (id > CLASSMENUseparatorCommand && id <= CLASSMENUseparatorCommand + CLASSMENUmaxEntries)
        return CLASSMENU::openEntry(id, command.key.isShift());
    // The registered entries' buttons and lines, and the user's tools: their tasks act, given
    // the command.
    if ((id >= ACMDtoolButtonFirst && id <= ACMDtoolButtonLast) || (id >= ACMDideToolFirst && id <= ACMDideToolLast))
        BASEideCommand(id, id);
    return 0;
}
