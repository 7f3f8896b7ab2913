// The Window menu; see windowmenu.h.
#include "menus/windowmenu.h"
#include "menus/services.h"

#include <string>
#include <vector>

#include "menus/menunums.h"
#include "platform/xwnd.h"
#include "windows/windowlist.h"

// Adds lines in three groups: the fixed texts, the open windows, and the line that opens the
// window list. True means there is no window to show, so both callers below invert the result:
// WINMENUupdate asks with countOnly and enables or disables the menu, while WINMENUfillBuiltin has
// the lines added. An invalid menu reference is answered like countOnly and adds nothing.
bool WINMENUbuild(qmenuref menu, bool countOnly)
{
    const std::vector<xwnd*> windows = WINMENUwindows();
    if (countOnly || !MENUfromRef(menu))
        return windows.empty();
    const MNUservices& host = MNUserviceTable();
    const bool modal = host.modal && host.modal();
    int fixed = 0;
    // Without a text service the loop is not entered; with one, the first empty text ends it, as
    // there is no last number to test.
    for (int32_t id = WINMENUfirstFixedText; host.text; ++id) {
        std::string text = host.text ? host.text(id) : std::string{};
        if (text.empty())
            break;
        MENUparsed line;
        MENUparseLineText(true, text, line, false);
        MENUappendLine(menu, line.command, text, line.key, !modal || fixed == 0);
        MENUsetLineTextNumber(menu, line.command, uint16_t(id));
        ++fixed;
    }
    xwnd* front = XWNDtopWindow();
    std::string title;
    for (size_t i = 0; i < windows.size() && i < size_t(WINMENUmaxLines); ++i) {
        WINMENUtitle(windows[i], title);
        // The command carries the window's index: the third window (i = 2) gets
        // WINMENUfirstCommand + 2 and the text "&3 " plus its title.
        const int32_t command = WINMENUfirstCommand + int32_t(i);
        MENUappendLine(menu, command, "&" + std::to_string(i + 1) + " " + title, {}, !modal, windows[i] == front);
        MENUsetLineTextNumber(menu, command, WINMENUwindowHelpText);
    }
    if (std::string text = host.text ? host.text(WINMENUlistLineText) : std::string(); !text.empty()) {
        MENUparsed line;
        MENUparseLineText(true, text, line, false);
        MENUappendLine(menu, WINMENUlistCommand, text, line.key, !modal);
        MENUsetLineTextNumber(menu, WINMENUlistCommand, uint16_t(WINMENUlistLineText));
    }
    return windows.empty();
}

void WINMENUupdate()
{
    qmenuref menu;
    if (!MENUselect(menu, MENUwindow))
        return;
    MENUenableCommand(menu, 0, !WINMENUbuild(menu, true));
    MENUrelease(menu);
}

bool WINMENUfillBuiltin(qmenuref menu, int32_t builtin)
{
    return builtin == MENUwindow && !WINMENUbuild(menu, false);
}
