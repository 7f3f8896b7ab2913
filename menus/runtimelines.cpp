// The standard menus' lines as the run-time services read them. See runtimelines.h.
#include "menus/runtimelines.h"

#include <memory>
#include <string>

#include "core/strings.h"
#include "library/libfile.h"
#include "menus/menu.h"
#include "menus/menuclass.h"
#include "menus/menuinst.h"

int MENUstandardLinesBase(int menuId)
{
    // Both ends count as standard menus; a number outside them answers 0 without any text lookup.
    if (menuId < MENUfirstStandard || menuId > MENUlastStandard)
        return 0;
    // The menu's base text is its title; its lines follow it.
    int32_t base = MENUbuiltinTextBase(menuId);
    return base > 0 ? int(base) + 1 : 0;
}

int32_t MENUlineTextCommand(const strxxx& lineText)
{
    // Pointer and length are passed together, so the characters need no terminating zero.
    std::string text(reinterpret_cast<const char*>(lineText.chars()), size_t(lineText.length()));
    MENUparsed parsed;
    MENUparseLineText(true, text, parsed, false);
    return parsed.command > 0 ? parsed.command : 0;
}

// An instance takes precedence: library and classNumber are read only when it is null. On a false
// return command is already 0 but text is untouched.
bool MENUclassLine(void* instance, void* library, int32_t classNumber, int line, strxxx& text, int32_t& command)
{
    command = 0;
    std::string written;
    {
        int e = 0;
        std::unique_ptr<menufmt> f;
        if (instance) {
            // This must come before the cast below, which reads the pointer as a menuinst.
            if (!MNUisLive(instance))
                return false;
            f = std::make_unique<menufmt>(*static_cast<menuinst*>(instance), &e);
        } else {
            auto* lib = static_cast<tqappfile*>(library);
            if (!lib || lib->getClassKind(classNumber) != INSTkindMenu)
                return false;
            f = std::make_unique<menufmt>(lib, classNumber, &e);
        }
        // Lines count from 1: with three lines, 0 and 4 fail. After a load error the line count
        // isn't asked for.
        if (e || line < 1 || line > f->lineCountOf())
            return false;
        written = f->detokenise(f->getTextCalc(line));
    }
    text.set(written.c_str(), int32_t(written.size()), STRtagInternal);
    command = MENUlineTextCommand(text);
    return true;
}

std::vector<std::vector<std::string>> MENUinstalledMenuRows()
{
    auto text = [](const strxxx& t) {
        str255 s(t);
        s.convertCharset(STRtagInternal);
        return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
    };
    std::vector<std::vector<std::string>> rows;
    for (menuinst* m = nullptr; MNUnextListed(m, false, false);) {
        if (INSTisHiddenFromTask(m, true))
            continue;
        str255 name, description;
        m->getName(name);
        // With no library, or a class that is gone, the description stays empty and the instance
        // still gets its row.
        if (auto* library = static_cast<tqappfile*>(m->cls.library); library && CLASSREF::exists(m->cls))
            library->getClassDescription(m->cls.number, description);
        rows.push_back({text(name), text(description)});
    }
    return rows;
}
