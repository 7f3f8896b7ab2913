// The data and property tools' commands. See datatoolcommands.h.
#include "ide/datatools/datatoolcommands.h"

#include "core/command.h"
#include "core/errnums.h"
#include "core/keys.h"
#include "ide/datatools/browserwindow.h"
#include "ide/icons/iconeditor.h"

int DATATOOLcommands(qcmdevent& command)
{
    switch (command.commandId()) {
    case ACMDdataTools1400: DXMopenBrowser(false); return 0;
    case ACMDdataTools669: return ICEopenEditor(command.key.isShift() || KEYisShiftDown(true));
    default: return 0;
    }
}
