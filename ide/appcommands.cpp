// The design environment's application commands: see appcommands.h.
#include "ide/appcommands.h"

#include "core/command.h"
#include "ide/browser.h"
#include "ide/helplookup.h"

int IDEhandleCommand(qcmdevent& command)
{
    if (HLPisHelpCommand(command.command))
        return HLPapplicationCommand(command);
    return CBRapplicationCommand(command);
}
