// The file destinations' choice of file, and reopening a destination after the choice.
#include "print/destprepare.h"

#include "core/file.h"
#include "core/threadrec.h"
#include "platform/filedialog.h"
#include "platform/wndcursor.h"
#include "platform/xwnd.h"
#include "print/chardest.h"
#include "print/destination.h"
#include "print/prinums.h"

namespace {

void setMethodFlag(bool on)
{
    // A thread without a record has no flag to set, so the call then does nothing.
    if (qthreadrec* r = THRVrecord())
        r->flag = on ? 1 : 0;
}

// The file a file destination writes: the print file's name or the export file's.
str255& fileNameOf(int destination)
{
    // Returns a reference into the file settings, so assigning to it changes the stored name.
    PRIsettings& s = PRIfileSettings();
    return destination == PRDpageFile ? s.pageFile : s.textFile;
}

bool chooseFile(int destination, const std::string& title, const std::string& filter)
{
    DLGfileDialogSpec spec;
    spec.save = true;
    spec.flags = DLGoverwritePrompt;
    const bool printFile = destination == PRDpageFile;
    if (title.empty())
        spec.titleText = printFile ? PRItextPrintFileTitle : PRItextExportFileTitle;
    else
        spec.title = title;
    if (filter.empty()) {
        spec.filterText = printFile ? PRItextPrintFileFilter : PRItextExportFileFilter;
    } else {
        // A caller's filter separates its parts with "|"; the dialog takes them NUL-ended.
        for (char c : filter)
            spec.filter.push_back(c == '|' ? '\0' : c);
        // The last part needs its own NUL: "a|b" becomes a, NUL, b, NUL.
        spec.filter.push_back('\0');
    }
    str255& name = fileNameOf(destination);
    spec.fileName.assign(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    // Cancelling returns before the stored name is touched, so the earlier file stays chosen.
    if (!DLGfileDialog(spec))
        return false;
    str255 chosen;
    chosen.set(spec.fileName.c_str(), STRtagOs);
    // The folder is added before the name is stored, so later use gets the completed name.
    FILEprefixFolder(chosen, FILEfolder());
    name = chosen;
    return true;
}

}  // namespace

bool PRIOUTprepareOutput(int destination, const std::string& title, const std::string& filter)
{
    switch (destination) {
    case PRDpageFile:
    case PRDtextFile: return chooseFile(destination, title, filter);
    case PRDport: {
        // The check runs on a copy, so trying the port does not make it the destination of the
        // file settings.
        PRIsettings s = PRIfileSettings();
        s.destination = destination;
        return PRDcheckSettings(s) == 0;
    }
    case PRDdde: return false;
    default: return true;
    }
}

int PRINTreopenDest(int destination)
{
    PRIsettings& s = PRIfileSettings();
    // Remembered because the destination is switched before its output is prepared, and a failure
    // must put it back.
    const int previous = s.destination;
    s.destination = destination;
    if (!PRIOUTprepareOutput(destination)) {
        s.destination = previous;
        setMethodFlag(false);
        return 1;
    }
    // Closed first, so that the preparation below opens the destination afresh with the file just
    // chosen.
    PRDunprepare(destination);
    const int opened = PRDprepare(destination);
    WNDsetCursorType(WNDcursorArrow);
    XWNDredrawAll();
    // A failed opening shows only in this flag: the function still returns 0 and the new
    // destination stays current.
    setMethodFlag(opened == 0);
    return 0;
}
