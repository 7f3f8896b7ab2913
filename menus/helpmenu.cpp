// The Help menu: see helpmenu.h.
#include "menus/helpmenu.h"
#include "menus/services.h"

#include "menus/menubar.h"

// Puts the Help menu in the bar and fills its lines. Loading the menu here rebuilds it, and the
// rebuild calls the filling function below. That function only appends, so it relies on the
// rebuild having removed the old lines first.
void WNDinstallHelpMenu()
{
    qmenuref ref;
    MENUloadBuiltin(ref, MENUhelp, 0);
    MENUsetMenuBarPosition(ref, MENUhelpBarPosition);
    // Our reference goes; the bar keeps the menu, else it is left for collection.
    MENUrelease(ref);
}

void WNDbuildHelpMenu(qmenuref menu)
{
    const MNUservices& h = MNUserviceTable();
    const bool design = (h.mode ? h.mode() : MENUmodeDesign) == MENUmodeDesign;
    const int before = MENUgetLineCount(menu);
    if (!design)
        MENUbuildFromTexts(menu, MENUhelpContextText, true);
    // Tested by counting, since the context text adds no line when its command is hidden; the
    // separators and program lines below depend on it.
    const bool contextLines = MENUgetLineCount(menu) > before;
    if (h.helpLibraries) {
        int n = 0;
        for (const auto& [title, library] : h.helpLibraries()) {
            if (n == MENUhelpLibraryLines)
                break;
            // Numbers follow the order of the titles: counting from 29080, the third library gets
            // 29082, and the same number is then reported for that library.
            const int32_t command = MENUhelpFirstLibrary + n++;
            MENUappendLine(menu, command, title);
            if (h.setLibraryHelpCommand)
                h.setLibraryHelpCommand(library, command);
        }
    }
    if (contextLines) {
        MENUappendLine(menu, MENUcmdNone, std::string());
        MENUbuildFromTexts(menu, MENUhelpProgramText, true);
        MENUappendLine(menu, MENUcmdNone, std::string());
    }
    const bool option = h.libOptionFlag && h.libOptionFlag();
    MENUbuildFromTexts(menu, option ? MENUhelpAboutOptionText : MENUhelpAboutText, true);
    if (h.aboutLine) {
        qmenu* m = MENUfromRef(menu);
        std::string about = h.aboutLine();
        if (m && !about.empty() && MENUlineOfCommand(*m, MENUcmdAbout))
            MENUsetText(menu, MENUcmdAbout, about);
    }
}
