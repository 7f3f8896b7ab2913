// ide/fileclasses/fcedialogs: the connections, file mode and size dialogs of the file class editor. See
// fcedialogs.h.
#include "ide/fileclasses/fcedialogs.h"

#include <algorithm>

#include "core/strings.h"
#include "core/texts.h"
#include "ide/fileclasses/fceeditor.h"
#include "ide/fileclasses/fcenums.h"
#include "library/classformat.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "library/services.h"
#include "platform/xwnd.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

std::string textOf(const strxxx& s)
{
    // The conversion works on a copy, so the caller's text keeps its charset.
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}


// The star (42) sorts after the space (32), so lines sorted with it would put the connected
// classes last. That is why the constructor uses another marker until the sort is done.
constexpr char marked = '*';
constexpr char sortsFirst = '\x01';  // a marker that sorts before the space while the lines are made

// Writes into the property row directly, so both the column and the slot are marked as changed
// here. A class that fails checkChange or has no property row is left alone.
void storeExpected(fileclasseditor& e, int32_t count)
{
    filefmt fmt(e.library(), e.cls.number);
    if (fmt.checkChange())
        return;
    if (crb* row = fmt.getPropertyRecord()) {
        row->setLong(FILEFMTcolExpected, count);
        row->markChanged(FILEFMTcolExpected);
        fmt.markSlotChanged(FMTslotProperties);
    }
}

// Tells the open data files of the file class that the class changed.
void tellDataFiles(fileclasseditor& e)
{
    // The service may be unset, and it expects the file class number, not the class number that
    // the editor works with.
    const LIBservices& s = LIBserviceTable();
    if (s.fileClassChanged && libfile::isRegistered(e.library()))
        s.fileClassChanged(*e.library(), e.library()->getFileClassNumber(e.cls.number));
}

// Makes a dialog and gives it to the editor, which owns it. The previous one is closed first, so
// what it applies is already in the class when the new constructor reads it.
template <class Dialog>
Dialog* openOne(fileclasseditor& e)
{
    XWNDcloseAll();
    if (e.dialog)
        FCEcloseDialog(*e.dialog);
    auto* d = new Dialog(e);
    // Set after the constructor has run, so a constructor cannot rely on it.
    d->refusesInput = e.readOnly;
    e.dialog.reset(d);
    return d;
}

}  // namespace

// ---- connections ----

FCEconnectionsDialog::FCEconnectionsDialog(fileclasseditor& e) : FCEdialog(e, FCEconnectionsWindow)
{
    filefmt fmt(e.library(), e.cls.number);
    // The list stays empty for an unregistered library, and a later apply then has no lines to
    // write.
    if (!libfile::isRegistered(e.library()))
        return;
    int32_t number = 0;
    int kind = 0;
    str255 name;
    while (e.library()->nextClass(number, name, kind, true, true)) {
        // Skips classes of other kinds and the edited class itself, which cannot be connected to
        // itself here.
        if (kind != 1 || number == e.cls.number)
            continue;
        FCEconnectionLine line;
        // Connections are kept by file class number, so the line remembers that one and not the
        // class number.
        line.fileNumber = e.library()->getFileClassNumber(number);
        bool connected = fmt.isConnected(line.fileNumber);
        line.text = std::string(1, connected ? sortsFirst : ' ') + textOf(name);
        markCount = int16_t(markCount + (connected ? 1 : 0));
        lines.push_back(line);
    }
    // Connected classes come first and both groups are ordered by name, byte by byte: a connected
    // "Zoo" stands before an unconnected "Ant". The order is not redone when a marker toggles.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const FCEconnectionLine& a, const FCEconnectionLine& b) { return a.text < b.text; });
    for (FCEconnectionLine& line : lines)
        if (line.text[0] == sortsFirst)
            line.text[0] = marked;
}

void FCEconnectionsToggle(FCEconnectionsDialog& d)
{
    // The current line counts from 1, and 0 means none.
    if (d.refusesInput || d.current < 1 || d.current > int(d.lines.size()))
        return;
    std::string& text = d.lines[size_t(d.current - 1)].text;
    // Taking a marker away is possible even at the limit; only setting one is held to
    // FCEmaxConnections. markCount must follow the markers exactly for that.
    if (text[0] == marked) {
        text[0] = ' ';
        --d.markCount;
    } else if (d.markCount < FCEmaxConnections) {
        text[0] = marked;
        ++d.markCount;
    } else {
        FCEshowMessage(FCEtxtTooManyConnections);
    }
}

// Writes the state of every line, changed or not, and finds the connected ones by the first
// character of their text.
void FCEconnectionsApply(FCEconnectionsDialog& d)
{
    filefmt fmt(d.editor.library(), d.editor.cls.number);
    // Removals first, so exchanging one of twelve connections never needs a thirteenth row.
    for (const FCEconnectionLine& line : d.lines)
        if (line.text[0] != marked)
            fmt.setConnection(line.fileNumber, false);
    for (const FCEconnectionLine& line : d.lines)
        if (line.text[0] == marked)
            fmt.setConnection(line.fileNumber, true);
}

void FCEconnectionsDialog::apply() { FCEconnectionsApply(*this); }

// ---- file mode ----

FCEmodeDialog::FCEmodeDialog(fileclasseditor& e) : FCEdialog(e, FCEmodeWindow)
{
    filefmt fmt(e.library(), e.cls.number);
    int mode = fmt.getFileSetting();
    // Modes 0 to 3 give buttons 1 to 4, mode 15 also gives button 4, and any other value falls
    // back to button 1.
    button = mode == 15 ? 4 : mode >= 0 && mode <= 3 ? mode + 1 : 1;
}

void FCEmodeApply(FCEmodeDialog& d)
{
    // Button 2 gives mode 1 and button 4 gives mode 3; button 1 or a value out of range gives 0.
    int mode = d.button >= 2 && d.button <= 4 ? d.button - 1 : 0;
    {
        // The inner block ends the format before the data files are told. If the setting is not
        // accepted they are not told at all.
        filefmt fmt(d.editor.library(), d.editor.cls.number);
        if (fmt.setFileSetting(mode) != 0)
            return;
    }
    tellDataFiles(d.editor);
}

void FCEmodeDialog::apply() { FCEmodeApply(*this); }

// ---- size ----

FCEsizeDialog::FCEsizeDialog(fileclasseditor& e) : FCEdialog(e, FCEsizeWindow)
{
    filefmt fmt(e.library(), e.cls.number);
    // Kept because typed counts are stored at once; cancelling has to write this value back.
    openingCount = fmt.getExpectedRecords();
    count = std::to_string(openingCount);
    FCEsizeShow(*this);
}

void FCEsizeShow(FCEsizeDialog& d)
{
    filefmt fmt(d.editor.library(), d.editor.cls.number);
    FILEFMTestimate est = fmt.estimateSize(0);
    std::string text = REStext(FCEtxtEstimate);
    // Each round fills the first '$' still left, so the fixed bytes take the first place and the
    // variable bytes the second. The division rounds down: 2047 bytes show as 1.
    for (int64_t bytes : {est.fixedBytes, est.variableBytes}) {
        size_t dollar = text.find('$');
        if (dollar != std::string::npos)
            text.replace(dollar, 1, std::to_string(bytes / 1024));
    }
    d.estimate = text;
}

void FCEsizeEvent(FCEsizeDialog& d, int field, int code, int32_t param)
{
    // Clearing the flag before closing makes apply() restore the count of the opening.
    if (field == 7) {
        d.applyFlag = false;
        FCEcloseDialog(d);
        return;
    }
    if (code == FCEevLeave && param == 2) {
        FCEcloseDialog(d);
        return;
    }
    if (field == 1 && code == FCEevFocusIn && param == 1) {
        const std::string& t = d.count;
        // Nine digits give at most 999,999,999, which fits the 32-bit count; anything longer,
        // empty or not decimal is ignored and the stored count stays.
        bool decimal = !t.empty() && t.size() <= 9 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!decimal)
            return;
        storeExpected(d.editor, int32_t(std::stol(t)));
        // The estimate is worked out from the class, so the count has to be stored first.
        FCEsizeShow(d);
    }
}

void FCEsizeApply(FCEsizeDialog& d) { storeExpected(d.editor, d.openingCount); }

void FCEsizeDialog::apply()
{
    // Closing without the apply flag puts the count of the opening back.
    if (!applyFlag)
        FCEsizeApply(*this);
}

// ---- common ----

void FCEdialogButtons(FCEdialog& d, int event)
{
    // Cancel differs from OK in the flag alone; both go on to close, and other events do nothing.
    if (event == FCEevCancel)
        d.applyFlag = false;
    if (event == FCEevOk || event == FCEevCancel)
        FCEcloseDialog(d);
}

void FCEdialogDeactivated(FCEdialog& d) { FCEcloseDialog(d); }

void FCEcloseDialog(FCEdialog& d)
{
    // A second close returns here, so a dialog is applied at most once.
    if (!d.open)
        return;
    // Cleared before apply(), so a close that comes back in the meantime is ignored. The object
    // itself lives on until the editor replaces or drops it.
    d.open = false;
    bool sizeDialog = d.window == FCEsizeWindow;
    // The size dialog gets its apply() even when cancelled, because that is where it puts the old
    // count back. The other two apply only with the flag set and input allowed.
    if (sizeDialog || (d.applyFlag && !d.refusesInput))
        d.apply();
}

void FCEopenDialog(fileclasseditor& e, int command)
{
    switch (command) {
    case FCEcmdConnections: FCEopenConnections(e); break;
    case FCEcmdMode: FCEopenModeDialog(e); break;
    case FCEcmdSize: FCEopenSizeDialog(e); break;
    default: break;
    }
}

FCEconnectionsDialog* FCEopenConnections(fileclasseditor& e) { return openOne<FCEconnectionsDialog>(e); }
FCEmodeDialog* FCEopenModeDialog(fileclasseditor& e) { return openOne<FCEmodeDialog>(e); }
FCEsizeDialog* FCEopenSizeDialog(fileclasseditor& e) { return openOne<FCEsizeDialog>(e); }
