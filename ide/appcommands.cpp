// The design environment's application commands: see appcommands.h.
#include "ide/appcommands.h"

#include "core/command.h"
#include "core/errnums.h"
#include "ide/classbrowser/browser.h"
#include "ide/documentation/helplookup.h"
#include "ide/notationbrowser/catalog.h"
#include "ide/notationbrowser/notationtree.h"
#include "ide/classbrowser/recentclasses.h"
#include "library/idetable.h"

int IDEhandleCommand(qcmdevent& command)
{
    if (HLPisHelpCommand(command.command))
        return HLPapplicationCommand(command);
    if (command.command == CATwindowId)
        return CATapplicationCommand(command.command);
    if (command.command == NBwindowId)
        return NBapplicationCommand(command.command);
    return CBRapplicationCommand(command);
}

int IDEclassCommand(qcmdevent& command)
{
    const int32_t id = command.command;
    if (id > RCLseparatorCommand && id <= RCLseparatorCommand + RCLmaxEntries)
        return RCLopenEntry(id, command.key.isShift());
    // The registered entries' buttons and lines, and the user's tools: their tasks act, given
    // the command.
    if ((id >= ACMDtoolButtonFirst && id <= ACMDtoolButtonLast) || (id >= ACMDideToolFirst && id <= ACMDideToolLast))
        BASEideCommand(id, id);
    return 0;
}
