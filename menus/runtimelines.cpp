// The standard menus' lines as the run-time services read them. See runtimelines.h.
#include "menus/runtimelines.h"

#include <string>

#include "core/strings.h"
#include "menus/menu.h"

int MENUstandardLinesBase(int menuId)
{
    if (menuId < MENUfirstStandard || menuId > MENUlastStandard)
        return 0;
    // The menu's base text is its title; its lines follow it.
    int32_t base = MENUbuiltinTextBase(menuId);
    return base > 0 ? int(base) + 1 : 0;
}

int32_t MENUlineTextCommand(const strxxx& lineText)
{
    std::string text(reinterpret_cast<const char*>(lineText.chars()), size_t(lineText.length()));
    MENUparsed parsed;
    MENUparseLineText(true, text, parsed, false);
    return parsed.command > 0 ? parsed.command : 0;
}
