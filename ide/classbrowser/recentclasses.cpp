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

// Keeps a short list of recently edited classes and mirrors it as lines of the tools menu.
// CLASSMENU::update is the way the list changes from outside: it checks the class, applies the
// operation to the static vector and has showLines rebuild the menu lines. showLines also drops
// entries of libraries no longer registered, since the entries hold plain library pointers. Each
// entry keeps its own command number wherever it stands in the list, and openEntry uses that
// number to find the entry when its menu line is chosen.
constexpr int textMethods = 1510;
constexpr uint16_t statusDesign = 15495, statusMethods = 15496;

std::vector<CLASSMENU>& entryList()
{
    static std::vector<CLASSMENU> list;
    return list;
}

// Task, remote task, code and object classes have one editor: their design is their methods.
bool hasOneEditor(int kind)
{
    return kind == LIBkindTask || kind == LIBkindRemoteTask || kind == LIBkindCode || kind == LIBkindObject;
}

void dropWhere(const std::function<bool(const CLASSMENU&)>& test)
{
    auto& list = entryList();
    list.erase(std::remove_if(list.begin(), list.end(), test), list.end());
}

std::string lineText(const CLASSMENU& e, int position)
{
    // The ampersand makes the digit the line's access key, and the digit is the place, not the
    // command: the entry of 5903 shows 1 when it is the newest.
    std::string text = "&" + std::to_string(position) + (position <= CLASSMENUmaxEntries ? " " : "  ");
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
    dropWhere([](const CLASSMENU& e) { return !libfile::isRegistered(e.library); });
    qmenuref menu;
    if (!MENUselect(menu, MENUtools))
        return;
    // The whole range 5900 to 5909 is removed, not just the lines of present entries, so that
    // lines of dropped entries go too.
    for (int32_t command = CLASSMENUseparatorCommand; command <= CLASSMENUseparatorCommand + CLASSMENUmaxEntries; ++command)
        MENUdeleteCommand(menu, command);
    if (!entryList().empty())
        MENUappendLine(menu, CLASSMENUseparatorCommand, "");
    int position = 0;
    for (const CLASSMENU& e : entryList()) {
        MENUappendLine(menu, e.command, lineText(e, ++position));
        MENUsetLineTextNumber(menu, e.command, e.methods ? statusMethods : statusDesign);
    }
    MENUrelease(menu);
}

int32_t lowestFreeCommand()
{
    // With 5901 and 5903 in use, the next class gets 5902.
    for (int32_t n = 1; n <= CLASSMENUmaxEntries; ++n) {
        const int32_t command = CLASSMENUseparatorCommand + n;
        if (std::none_of(entryList().begin(), entryList().end(), [&](const CLASSMENU& e) { return e.command == command; }))
            return command;
    }
    // Reached only when nine entries hold all the numbers; enter drops the last entry first, so it
    // gets a free number above.
    return CLASSMENUseparatorCommand + CLASSMENUmaxEntries;
}

void enter(tqappfile* library, int32_t number, bool methodsWanted)
{
    if (library == BASEideLibrary() || library->isPrivateToTask())
        return;
    const int kind = library->getClassKind(number);
    // A class with one editor is entered as a design either way, so it cannot take two lines.
    const bool methods = methodsWanted && !hasOneEditor(kind);
    auto& list = entryList();
    auto same = std::find_if(list.begin(), list.end(), [&](const CLASSMENU& e) {
        return e.library == library && e.number == number && e.methods == methods;
    });
    CLASSMENU entry;
    if (same != list.end()) {
        // Copied before the erase, so the entry keeps its command while moving to the front.
        entry = *same;
        list.erase(same);
    } else {
        // The oldest entry goes before lowestFreeCommand is asked, which can then give out its
        // command.
        if (int(list.size()) >= CLASSMENUmaxEntries)
            list.pop_back();
        entry = CLASSMENU{lowestFreeCommand(), kind, library, number, methods};
    }
    list.insert(list.begin(), entry);
}

}  // namespace

void CLASSMENU::update(int operation, libfile* given, int32_t number)
{
    auto* library = static_cast<tqappfile*>(given);
    // Dropping needs no open library: a closing library's entries go all the same.
    const bool dropping = operation == LIBclassMenuDropClass || operation == LIBclassMenuDropLibrary;
    // A null library passes here, since emptying the list needs none; entering a class refuses it
    // below.
    if (library && !dropping && (!libfile::isRegistered(library) || !LIBisOpenFile(library)))
        return;
    const bool entering = operation == LIBclassMenuDesign || operation == LIBclassMenuMethods;
    if (entering && (!library || tqappfile::isCacheOnlyNumber(number) || !library->classExists(number)
                     || (library->getClassFlags(number) & LIBflagHidden)))
        return;
    switch (operation) {
    case LIBclassMenuEmpty: entryList().clear(); break;
    case LIBclassMenuDesign:
    case LIBclassMenuMethods: enter(library, number, operation == LIBclassMenuMethods); break;
    case LIBclassMenuDropClass:
        dropWhere([&](const CLASSMENU& e) { return e.library == library && e.number == number; });
        break;
    case LIBclassMenuRename: break;  // the lines read the class's name afresh below
    case LIBclassMenuDropLibrary:
        dropWhere([&](const CLASSMENU& e) { return e.library == library; });
        break;
    default: return;
    }
    showLines();
}

int CLASSMENU::openEntry(int32_t command, bool run)
{
    for (const CLASSMENU& e : entryList()) {
        if (e.command != command)
            continue;
        const CLASSREF cls{e.library, e.number};
        // Both paths return out of the loop, so a change of the list during the call cannot
        // disturb it.
        if (run)
            return EDITREQrunClass(cls);
        return e.methods ? EDITREQopenMethods(cls, 0) : EDITREQopenDesign(cls, 0);
    }
    return 1;
}

const std::vector<CLASSMENU>& CLASSMENU::entries() { return entryList(); }

std::vector<std::pair<tqappfile*, int32_t>> CLASSMENU::designClasses()
{
    std::vector<std::pair<tqappfile*, int32_t>> out;
    // An entry can outlive its library's registration until the next showLines, so each library is
    // tested before it is given out.
    for (const CLASSMENU& e : entryList())
        if (!e.methods && libfile::isRegistered(e.library))
            out.emplace_back(e.library, e.number);
    return out;
}
