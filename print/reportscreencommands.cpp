// print/reportscreencommands: the destination commands that show output in windows (the preview
// and the screen, in a window of their own, in an open window or in a screen report field of one)
// and those that ask the user through a dialog (the destination and the page setup). The dialogs
// are modal windows that need a display; where none can be shown (a server) they answer as
// cancelled.
#include <algorithm>
#include <cctype>
#include <string>

#include "core/strings.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "fields/names.h"
#include "fields/repscreenfield.h"
#include "fields/tree.h"
#include "print/destination.h"
#include "print/printapi.h"
#include "print/printdialogs.h"
#include "print/prinums.h"
#include "print/reportcommands.h"
#include "print/reportdestcommands.h"
#include "windows/winst.h"

namespace {

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

void setBit(std::uint8_t& byte, std::uint8_t bit, bool on)
{
    byte = on ? std::uint8_t(byte | bit) : std::uint8_t(byte & ~bit);
}

// The open window of a name (the part before a dot names the window of a field).
fldwininst* openWindow(const std::string& name)
{
    str255 n;
    const std::string window = name.substr(0, name.find('.'));
    n.set(window.data(), int(window.size()), STRtagInternal);
    return window.empty() ? nullptr : WINSTfindByName(n);
}

// Commands 70 and 190: the preview or the screen in a window of its own, named by the line.
int ownWindow(seqnrec& line, RECREF& ctx, qcontext& context, int destination)
{
    int error = 0;
    const std::string name = REPparamText(line, ctx, error);
    if (error)
        return error;
    PRDselect(destination);
    PRIsettings& s = PRIthreadSettings();
    REPdocumentName().set(name.data(), int(name.size() > 255 ? 255 : name.size()), STRtagInternal);
    // An open window of the name is the one output shows in (mode 2); otherwise a new one opens.
    fldwininst* window = openWindow(name);
    s.window = window;
    setBit(s.flags1, REPwinFlagMode2, window != nullptr);
    setBit(s.flags1, REPwinFlagMode1, false);
    setBit(s.flags1, REPwinFlagOption1, line.hasOption(1));
    setBit(s.flags2, REPwinFlagModal, !line.hasOption(3));
    setBit(s.flags2, REPwinFlagStay, line.hasOption(4));
    setFlag(context, true);
    return 0;
}

// The screen report field of a name among a field's children and theirs.
fldrepscreen* screenFieldNamed(fldbasic* parent, const std::string& name)
{
    for (fldbasic* f = parent ? parent->firstChild : nullptr; f; f = f->nextSibling) {
        if (auto* screen = dynamic_cast<fldrepscreen*>(f)) {
            const std::string own = FLDgetName(parent, f);
            if (own.size() == name.size() &&
                std::equal(own.begin(), own.end(), name.begin(), [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); }))
                return screen;
        }
        if (fldrepscreen* deeper = screenFieldNamed(f, name))
            return deeper;
    }
    return nullptr;
}

// The screen report field output to a window shows in: the window's current target, else its
// first; null when it has none.
fldrepscreen* screenFieldOf(fldbasic* parent)
{
    fldrepscreen* first = nullptr;
    for (fldbasic* f = parent ? parent->firstChild : nullptr; f; f = f->nextSibling) {
        fldrepscreen* screen = dynamic_cast<fldrepscreen*>(f);
        if (!screen)
            screen = screenFieldOf(f);
        if (screen && screen->currentTarget())
            return screen;
        if (screen && !first)
            first = screen;
    }
    return first;
}

// Commands 116 and 463: the screen in an open window (463: in a screen report field of one,
// "window.field"). Output to a window shows in its screen report field (the one a dot names),
// and in a report window of its own when the window has none.
int inOpenWindow(seqnrec& line, RECREF& ctx, qcontext& context)
{
    int error = 0;
    const std::string name = REPparamText(line, ctx, error);
    if (error)
        return error;
    fldwininst* window = openWindow(name);
    fldrepscreen* field = nullptr;
    const std::size_t dot = name.find('.');
    if (window && dot != std::string::npos)
        field = screenFieldNamed(window, name.substr(dot + 1));
    else if (window && line.command() == REPcmdWindowCurrent)
        field = screenFieldOf(window);
    if (!window || ((line.command() == REPcmdScreenFieldCurrent || dot != std::string::npos) && !field)) {
        setFlag(context, false);
        return REPerrNoSuchWindow;
    }
    PRDselect(PRDscreen);
    PRIsettings& s = PRIthreadSettings();
    setBit(s.flags1, REPwinFlagOption1, line.hasOption(1));
    setBit(s.flags2, REPwinFlagModal, false);
    setBit(s.flags2, REPwinFlagStay, true);
    setBit(s.flags2, PRIflagScreenField, field != nullptr);
    s.window = field ? static_cast<void*>(static_cast<fldbasic*>(field)) : static_cast<void*>(window);
    setFlag(context, true);
    return 0;
}

}  // namespace

str255& REPdocumentName()
{
    static str255 name;
    return name;
}

int PRIdestinationDialog(PRIsettings& settings, bool parametersOnly, bool& ok)
{
    ok = PRIrunDestinationDialog(settings, parametersOnly);
    return 0;
}

int PRIdestinationCommand()
{
    PRIsettings& s = PRIthreadSettings();
    if (PRDcheckPrepared(s.destination) == 0)
        PRDunprepare(s.destination);
    bool ok = false;
    if (int e = PRIdestinationDialog(s, false, ok))
        return e << 8;
    if (ok) {
        PRDinfo info;
        if (PRDcheckPrepared(s.destination) == 0)
            PRDunprepare(s.destination);
        else if (PRDgetInfo(s.destination, info) == 0 && (info.flags & PRDiPreparedOnChoice))
            PRIOUTopenDest(s);
    }
    return ok ? 1 : 0;
}

int PRIsetupDialog(PRIjob* job, bool& changed)
{
    changed = false;
    if (int e = PRIgetJob())
        return e;
    const int e = PRIpageSetup(job, nullptr, changed);
    PRIreleaseJob();
    return e;
}

int PRIpageSetupCommand(PRIjob* job, bool& changed)
{
    const int e = PRIsetupDialog(job, changed);
    if (e == 0 && changed)
        FLDbroadcast(REPnotePageChanged, 0, 0);
    return e;
}

int REPwindowDestinationCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    switch (line.command()) {
    case REPcmdPreviewCurrent: return ownWindow(line, ctx, context, PRDpreview);
    case REPcmdScreenCurrent: return ownWindow(line, ctx, context, PRDscreen);
    case REPcmdWindowCurrent:
    case REPcmdScreenFieldCurrent: return inOpenWindow(line, ctx, context);
    default: return 0;
    }
}

int REPdialogCommand(seqnrec& line, RECREF&, qcontext& context)
{
    switch (line.command()) {
    case REPcmdPromptDestination: {
        const int r = PRIdestinationCommand();
        const bool ok = (r & 0xff) != 0;
        setFlag(context, ok);
        if (ok)
            PRIthreadSettings().flags2 |= REPwinFlagModal;
        return r >> 8;
    }
    case REPcmdPromptPageSetup: {
        bool changed = false;
        const int e = PRIpageSetupCommand(nullptr, changed);
        setFlag(context, e == 0 && changed);
        return e;
    }
    default:
        // Command 137 only clears the flag.
        setFlag(context, false);
        return 0;
    }
}
