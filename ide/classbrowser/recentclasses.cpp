// The recently edited classes and their lines in menu 106: see recentclasses.h.
#include "ide/classbrowser/recentclasses.h"

#include <algorithm>
#include <functional>
#include <string>

#include "core/locale.h"
#include "ide/classbrowser/classeditors.h"
#include "ide/methodeditor/medshared.h"
#include "library/basestart.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "menus/menu.h"
#include "menus/menunums.h"

namespace {

constexpr int textMethods = 1510;
constexpr uint16_t statusDesign = 15495, statusMethods = 15496;

std::vector<RCLentry>& entries()
{
    static std::vector<RCLentry> list;
    return list;
}

// Task, remote task, code and object classes have one editor: their design is their methods.
bool hasOneEditor(int kind)
{
    return kind == LIBkindTask || kind == LIBkindRemoteTask || kind == LIBkindCode || kind == LIBkindObject;
}

void dropWhere(const std::function<bool(const RCLentry&)>& test)
{
    auto& list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), test), list.end());
}

std::string lineText(const RCLentry& e, int position)
{
    std::string text = "&" + std::to_string(position) + (position <= RCLmaxEntries ? " " : "  ");
    if (e.methods) {
        text += MEDtext(textMethods);
    } else {
        str255 kind;
        APPFMTkindName(e.kind, false, true, kind);
        text += MEDplain(kind);
    }
    str255 name;
    e.library->getClassName(e.number, name);
    std::string prefix = MEDplain(e.library->internalName);
    if (!prefix.empty())
        prefix += char(LOCchars.nameSeparator);
    return text + " " + prefix + MEDplain(name);
}

// The list's lines are laid anew after every change: separator first, then one line per entry in
// order, each numbered by its place; the separator goes with the last entry.
void showLines()
{
    // An entry whose library went without telling is dropped rather than shown.
    dropWhere([](const RCLentry& e) { return !libfile::isRegistered(e.library); });
    qmenuref menu;
    if (!MENUselect(menu, MENUtools))
        return;
    for (int32_t command = RCLseparatorCommand; command <= RCLseparatorCommand + RCLmaxEntries; ++command)
        MENUdeleteCommand(menu, command);
    if (!entries().empty())
        MENUappendLine(menu, RCLseparatorCommand, "");
    int position = 0;
    for (const RCLentry& e : entries()) {
        MENUappendLine(menu, e.command, lineText(e, ++position));
        MENUsetLineTextNumber(menu, e.command, e.methods ? statusMethods : statusDesign);
    }
    MENUrelease(menu);
}

int32_t lowestFreeCommand()
{
    for (int32_t n = 1; n <= RCLmaxEntries; ++n) {
        const int32_t command = RCLseparatorCommand + n;
        if (std::none_of(entries().begin(), entries().end(), [&](const RCLentry& e) { return e.command == command; }))
            return command;
    }
    return RCLseparatorCommand + RCLmaxEntries;
}

void enter(tqappfile* library, int32_t number, bool methodsWanted)
{
    if (library == BASEideLibrary() || library->isPrivateToTask())
        return;
    const int kind = library->getClassKind(number);
    const bool methods = methodsWanted && !hasOneEditor(kind);
    auto& list = entries();
    auto same = std::find_if(list.begin(), list.end(), [&](const RCLentry& e) {
        return e.library == library && e.number == number && e.methods == methods;
    });
    RCLentry entry;
    if (same != list.end()) {
        entry = *same;
        list.erase(same);
    } else {
        if (int(list.size()) >= RCLmaxEntries)
            list.pop_back();
        entry = RCLentry{lowestFreeCommand(), kind, library, number, methods};
    }
    list.insert(list.begin(), entry);
}

}  // namespace

void RCLupdate(int operation, libfile* given, int32_t number)
{
    auto* library = static_cast<tqappfile*>(given);
    // Dropping needs no open library: a closing library's entries go all the same.
    const bool dropping = operation == LIBclassMenuDropClass || operation == LIBclassMenuDropLibrary;
    if (library && !dropping && (!libfile::isRegistered(library) || !LIBisOpenFile(library)))
        return;
    const bool entering = operation == LIBclassMenuDesign || operation == LIBclassMenuMethods;
    if (entering && (!library || tqappfile::isCacheOnlyNumber(number) || !library->classExists(number)
                     || (library->getClassFlags(number) & LIBflagHidden)))
        return;
    switch (operation) {
    case LIBclassMenuEmpty: entries().clear(); break;
    case LIBclassMenuDesign:
    case LIBclassMenuMethods: enter(library, number, operation == LIBclassMenuMethods); break;
    case LIBclassMenuDropClass:
        dropWhere([&](const RCLentry& e) { return e.library == library && e.number == number; });
        break;
    case LIBclassMenuRename: break;  // the lines read the class's name afresh below
    case LIBclassMenuDropLibrary:
        dropWhere([&](const RCLentry& e) { return e.library == library; });
        break;
    default: return;
    }
    showLines();
}

int RCLopenEntry(int32_t command, bool run)
{
    for (const RCLentry& e : entries()) {
        if (e.command != command)
            continue;
        const CLASSREF cls{e.library, e.number};
        if (run)
            return EDITREQrunClass(cls);
        return e.methods ? EDITREQopenMethods(cls, 0) : EDITREQopenDesign(cls, 0);
    }
    return 1;
}

const std::vector<RCLentry>& RCLentries() { return entries(); }

std::vector<std::pair<tqappfile*, int32_t>> RCLdesignClasses()
{
    std::vector<std::pair<tqappfile*, int32_t>> out;
    for (const RCLentry& e : entries())
        if (!e.methods && libfile::isRegistered(e.library))
            out.emplace_back(e.library, e.number);
    return out;
}
