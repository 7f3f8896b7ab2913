// The data file dialogs: see filechoice.h.
#include "windows/filechoice.h"

#include "core/strings.h"
#include "platform/filedialog.h"
#include "windows/winnums.h"

bool WINchooseDataFile(const strxxx& start, bool save, strxxx& out)
{
    DLGfileDialogSpec spec;
    spec.save = save;
    spec.titleText = save ? WINtextNewDataFileTitle : WINtextOpenDataFileTitle;
    spec.filterText = save ? WINtextNewDataFileFilter : WINtextOpenDataFileFilter;
    spec.extensionText = WINtextDataFileExtension;
    spec.flags = save ? DLGoverwritePrompt : DLGmustExist;
    str255 name(start);
    name.convertCharset(STRtagOs);
    spec.fileName.assign(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    if (!DLGfileDialog(spec))
        return false;
    out.set(spec.fileName.data(), int(spec.fileName.size()), STRtagOs);
    return true;
}
