// The data and property tools' commands. See datatoolcommands.h.
#include "ide/datatools/datatoolcommands.h"

#include "core/command.h"
#include "core/errnums.h"
#include "core/keys.h"
#include "ide/icons/iconeditor.h"

int DATATOOLcommands(qcmdevent& command)
{
    switch (command.commandId()) {
    case ACMDdataTools669: return ICEopenEditor(command.key.isShift() || KEYisShiftDown(true));
    default: return 0;
    }
}
