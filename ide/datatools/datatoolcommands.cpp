// The data and property tools' commands. See datatoolcommands.h.
#include "ide/datatools/datatoolcommands.h"

#include "core/command.h"
#include "core/errnums.h"
#include "core/keys.h"
#include "core/errors.h"
#include "ide/datatools/browserwindow.h"
#include "ide/datatools/datamaint.h"
#include "ide/datatools/transferwindows.h"
#include "ide/icons/iconeditor.h"

namespace {

int shown(int error)
{
    if (error >= 100)
        ERRreportNoLocation(false, error);
    return 0;
}

}  // namespace

int DATATOOLcommands(qcmdevent& command)
{
    switch (command.commandId()) {
    case ACMDdataTools1400: DXMopenBrowser(false); return 0;
    case ACMDdataTools669: return ICEopenEditor(command.key.isShift() || KEYisShiftDown(true));
    case ACMDexport1700: return shown(XFRopenExportWindow());
    case ACMDexport1820: return shown(XFRopenFormatWindow());
    // Reorganising asks its own questions and reports what it did.
    case ACMDdataTools1200: DXMreorganiseAll(nullptr, nullptr); return 0;
    default: return 0;
    }
}
