// The design environment's menus and toolbar as the library layer fills them: see idelines.h.
#include "menus/idelines.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "library/idetable.h"
#include "menus/menu.h"
#include "menus/menunums.h"
#include "menus/toolinstall.h"
#include "menus/toolscreen.h"
#include "menus/toolwindow.h"

namespace {

// Lets the library layer fill two design menus and one toolbar through its own interfaces. No
// pointer to a menu or toolbar is kept between calls: each call finds the object by its number,
// works on it and lets it go, and does nothing when it is not there. Texts are converted to the
// system character set before they are used. The two functions at the end hand out static
// adapters, but only while the object behind them exists.
std::string osText(const strxxx& text)
{
    str255 copy(text);
    copy.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

// One menu, found again by its number for every call: the menu may be rebuilt between calls.
class ideMenuLines : public BASEmenuLines {
public:
    explicit ideMenuLines(int32_t builtin) : builtin_(builtin) {}
    bool exists()
    {
        qmenuref ref;
        // Selecting takes a counted reference, so it has to be given back even for this plain
        // question.
        const bool found = MENUselect(ref, builtin_);
        MENUrelease(ref);
        return found;
    }
    void clear() override
    {
        with([](qmenuref ref) { MENUclear(ref); });
    }
    void appendLine(const strxxx& lineText, int32_t command) override
    {
        std::string text = osText(lineText);
        with([&](qmenuref ref) {
            // Either a command of 0 or an empty text makes a separator, so the text of a line
            // without a command is dropped.
            if (command == 0 || text.empty()) {
                MENUappendLine(ref, 0, "");
                return;
            }
            MENUparsed parsed;
            // The command comes as an argument, so the parser is told not to look for a number at
            // the end of the text. It still takes off the prefix, style and shortcut; of these
            // only the key is passed on.
            MENUparseLineText(false, text, parsed, false);
            MENUappendLine(ref, command, text, parsed.key);
            // The tools line opens the tools menu when there is one.
            qmenuref tools;
            if (command == MENUcoreCommands && MENUselect(tools, MENUcoreCommands))
                MENUsetSubmenu(ref, command, tools);
            MENUrelease(tools);
        });
    }
    void enableCommand(int32_t command, bool on) override
    {
        with([&](qmenuref ref) { MENUenableCommand(ref, command, on); });
    }
    void checkCommand(int32_t command, bool on) override
    {
        with([&](qmenuref ref) { MENUcheckCommand(ref, command, on); });
    }

private:
    template <typename F>
    void with(F&& work)
    {
        qmenuref ref;
        if (MENUselect(ref, builtin_))
            work(ref);
        // Runs whether or not the menu was found; releasing an empty reference does nothing.
        MENUrelease(ref);
    }
    int32_t builtin_;
};

// The installed toolbar, found again for every call: it may be removed and installed afresh.
class ideToolbarButtons : public BASEtoolbarButtons {
public:
    int buttonCount() override
    {
        // The tools button is left out of the count, so a toolbar holding nothing else reports 0.
        int count = 0;
        if (toolwindow* t = toolbar())
            for (toolobject* c : t->allControls())
                count += c->command != MENUcoreCommands;
        return count;
    }
    bool hasCommand(int32_t command) override { return control(command) != nullptr; }
    int32_t addButton(const strxxx& templateText, int controlId, int position) override
    {
        toolwindow* t = toolbar();
        std::unique_ptr<toolbutton> button = fromTemplate(osText(templateText));
        if (!t || !button)
            return 0;
        button->id = controlId;
        // Read before the button is moved into the toolbar, as this pointer is null afterwards.
        const int32_t command = button->command;
        const int count = int(t->allControls().size());
        // Positions come in from 0 while the toolbar counts from 1. With 4 controls, position 0
        // inserts at 1 and position 9 is brought back to 5, the end.
        t->TOOLWINinsertControl(std::move(button), std::clamp(position + 1, 1, count + 1));
        TOOLrelayoutDocking();
        return command;
    }
    void setCommand(int controlId, int32_t command) override
    {
        // The control is looked up by its id, since its command is what changes here.
        if (toolwindow* t = toolbar())
            if (toolobject* c = t->findControl(controlId, true))
                c->command = int16_t(command);
    }
    void removeCommand(int32_t command) override
    {
        toolwindow* t = toolbar();
        if (!t)
            return;
        auto& controls = t->controls;
        const auto gone = std::remove_if(controls.begin(), controls.end(),
                                         [&](const std::unique_ptr<toolobject>& c) { return c->command == command; });
        if (gone == controls.end())
            return;
        if (t->capturing && t->capturing->command == command)
            t->capturing = nullptr;
        controls.erase(gone, controls.end());
        TOOLrelayoutDocking();
    }
    // A button that changed is drawn as it is now.
    void enableCommand(int32_t command, bool on) override
    {
        if (toolobject* c = control(command); c && TOOLenableControl(*c, on))
            TOOLSCREENchanged();
    }
    void setState(int32_t command, bool on) override
    {
        if (toolobject* c = control(command); c && TOOLsetControlValue(*c, on ? 1 : 0))
            TOOLSCREENchanged();
    }

private:
    static toolwindow* toolbar() { return TOOLDOCKfindBuiltin(MENUideToolbar); }
    static toolobject* control(int32_t command)
    {
        toolwindow* t = toolbar();
        // Command 0 means no command and would match any control that has none, so it finds
        // nothing.
        if (!t || command == 0)
            return nullptr;
        for (toolobject* c : t->allControls())
            if (c->command == command)
                return c;
        return nullptr;
    }
    // "K,command,label": K is P (push), T (toggle) or M (a menu button opening the built-in menu
    // of its command); null for any other text.
    static std::unique_ptr<toolbutton> fromTemplate(const std::string& text)
    {
        const size_t first = text.find(','), second = first == std::string::npos ? first : text.find(',', first + 1);
        // The kind must be a single letter, so the first comma has to stand at index 1.
        // "T,2010,Grid, fine" gives a toggle with command 2010 and the label "Grid, fine": commas
        // after the second belong to the label.
        if (first != 1 || second == std::string::npos)
            return nullptr;
        std::unique_ptr<toolbutton> made;
        switch (text[0]) {
        case 'P': made = std::make_unique<toolbutton>(); break;
        case 'T': made = std::make_unique<toolcheck>(); break;
        case 'M':
            made = std::make_unique<toolmenubutton>();
            made->builtinMenu = true;
            break;
        default: return nullptr;
        }
        made->command = int16_t(std::strtol(text.substr(first + 1, second - first - 1).c_str(), nullptr, 10));
        made->label = text.substr(second + 1);
        made->tooltipText = made->label;
        // A command that reads as 0, as it does from a field without digits, makes no button.
        return made->command ? std::move(made) : nullptr;
    }
};

}  // namespace

// The adapters hold nothing but a menu number, so the same two objects can serve every caller.
BASEmenuLines* MENUideMenuLines(int menu)
{
    static ideMenuLines design(MENUdesign), tools(MENUcoreCommands);
    ideMenuLines* lines = menu == MENUdesign ? &design : menu == MENUcoreCommands ? &tools : nullptr;
    return lines && lines->exists() ? lines : nullptr;
}

BASEtoolbarButtons* MENUideToolbarButtons()
{
    static ideToolbarButtons buttons;
    return TOOLDOCKfindBuiltin(MENUideToolbar) ? &buttons : nullptr;
}
