// The menu commands of the method language: installing and removing menu instances, testing and
// changing their lines, and popping menus up. Inside a reversible block each change is undone
// when the block ends.
#include "menus/menucommands.h"
#include "menus/windowmenubar.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/linereader.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/services.h"
#include "menus/menubar.h"
#include "menus/menuclass.h"
#include "menus/menuinst.h"
#include "menus/menustates.h"
#include "menus/menunums.h"
#include "platform/gdi.h"
#include "menus/popup.h"
#include "core/command.h"
#include "os/input.h"
#include "platform/shell.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "core/appevent.h"
#include "core/queue.h"

namespace {

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

std::string trimmed(const std::string& s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string{} : s.substr(a, b - a + 1);
}

appinst* currentTask()
{
    const auto& s = LIBserviceTable();
    return s.currentTask ? static_cast<appinst*>(s.currentTask()) : nullptr;
}

bool usable(menuinst* i) { return MNUisLive(i) && i->isUsableFrom(false, currentTask(), false); }

// A menu class of the context's library (or of a library named before the separator).
bool findMenuClass(const RECREF& ctx, const std::string& name, CLASSREF& out)
{
    int kind = 0;
    str255 text(name.c_str(), STRtagInternal);
    return CLASSREF::findByName(out, text, static_cast<tqappfile*>(ctx.owner), false, &kind) &&
           kind == INSTkindMenu;
}

// "class/instance": the class part and the instance part (empty when none).
void splitName(const std::string& text, std::string& cls, std::string& instance)
{
    cls = trimmed(text);
    instance.clear();
    if (size_t slash = cls.rfind('/'); slash != std::string::npos && slash > 0) {
        instance = trimmed(cls.substr(slash + 1));
        cls = trimmed(cls.substr(0, slash));
    }
}

// The instance a menu name names: an instance of that name, else the default instance of the class.
menuinst* namedInstance(const RECREF& ctx, const std::string& text, bool& classFound, CLASSREF& cls)
{
    std::string className, instanceName;
    splitName(text, className, instanceName);
    classFound = findMenuClass(ctx, className, cls);
    if (!instanceName.empty())
        return MNUfindByName(str255(instanceName.c_str(), STRtagInternal));
    if (menuinst* i = MNUfindByName(str255(className.c_str(), STRtagInternal)))
        return i;
    return classFound ? MNUfindDefault(cls, false) : nullptr;
}

// The menu instance whose method is running, else the default instance of the running class.
menuinst* currentMenu(const RECREF& ctx)
{
    if (MNUisLive(ctx.instance) && static_cast<appinst*>(ctx.instance)->kind == INSTkindMenu)
        return static_cast<menuinst*>(ctx.instance);
    if (!ctx.owner || ctx.classId < 0x40000000)
        return nullptr;
    CLASSREF cls{static_cast<tqappfile*>(ctx.owner), ctx.classId - 0x40000000};
    return MNUfindDefault(cls, false);
}

bool undoable(const RECREF& ctx, qcontext& context, int command, std::function<void(qcontext&)> undo, int& error)
{
    error = DATAsaveUndo(ctx, context, command, std::move(undo));
    return error == 0;
}

// Undo records hold (instance, serial) and never touch an instance that closed.
std::function<void(qcontext&)> backTo(menuinst* i, int32_t position)
{
    uint32_t serial = i->serial;
    return [i, serial, position](qcontext&) {
        if (MNUisLive(i) && i->serial == serial) {
            if (position > 0)
                MNUrebuild(*i);
            MNUsetInstancePosition(i, position, true, false);
        }
    };
}

// The construct parameters of a line (the items after the menu's name), as values of their own.
int constructParameters(seqnrec& line, RECREF& ctx, std::vector<fldval>& out)
{
    std::vector<std::unique_ptr<fldval>> values;
    if (int error = ASSIGNlineParameters(line, ctx, values))
        return error;
    out = std::vector<fldval>(values.size());
    for (size_t n = 0; n < values.size(); ++n) {
        out[n].assign(*values[n]);
        out[n].makeOwnCopy();
    }
    return 0;
}

// A standard menu put into the bar or taken out; the end of a reversible block puts it back.
int putBuiltin(int32_t id, bool in, RECREF& ctx, qcontext& context, int command)
{
    const bool wasIn = MENUfindBarMenu(id) != nullptr;
    int error = 0;
    if (!undoable(ctx, context, command, [id, wasIn](qcontext&) { MNUputBuiltin(id, wasIn); }, error))
        return error;
    MNUputBuiltin(id, in);
    setFlag(context, in || wasIn);
    return 0;
}

int installMenu(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    if (const int32_t builtin = MENUstandardMenuNumber(trimmed(textOf(parameter))))
        return putBuiltin(builtin, true, ctx, context, MENUcmdInstall);
    std::string className, instanceName;
    splitName(textOf(parameter), className, instanceName);
    CLASSREF cls;
    if (!findMenuClass(ctx, className, cls))
        return MENUerrNoMenu;
    str255 name(instanceName.c_str(), STRtagInternal);
    menuinst* i = instanceName.empty() ? MNUfindDefault(cls, true) : MNUfindByName(name);
    const int32_t before = i ? i->position : MNUunlisted;
    std::vector<fldval> values;
    if (!i)
        if (int error = constructParameters(line, ctx, values))
            return error;
    if (MENUINSTinstall(cls, &name, MNUbarEnd, true, values.empty() ? nullptr : values.data(),
                        values.empty() ? INSTnoParameters : int(values.size()), i) != 0)
        return 0;
    setFlag(context, true);
    int error = 0;
    undoable(ctx, context, MENUcmdInstall, backTo(i, before < 0 ? 0 : before), error);
    return error;
}

// Commands 67 and 69: the built-in menu 103 or 105 replaced by a menu instance, or (an empty
// name) the instance there removed, or the built-in menu taken out when none is there.
int replaceBuiltin(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    const int32_t target = line.command() == MENUcmdReplace103 ? MENUdesignEdit : MENUeditRuntime;
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    std::string className, instanceName;
    splitName(textOf(parameter), className, instanceName);
    const bool builtinNamed = MENUstandardMenuNumber(className) != 0;
    CLASSREF cls;
    if (!className.empty() && !builtinNamed && !findMenuClass(ctx, className, cls))
        return MENUerrNoMenu;
    // What held the place, so that the end of a reversible block puts it back.
    menuinst* before = MNUfindAtPosition(target);
    const uint32_t beforeSerial = before ? before->serial : 0;
    const bool builtinWasIn = !before && MENUfindBarMenu(target);
    int error = 0;
    if (!undoable(ctx, context, line.command(),
                  [target, before, beforeSerial, builtinWasIn](qcontext&) {
                      if (MNUisLive(before) && before->serial == beforeSerial) {
                          MNUrebuild(*before);
                          MNUsetInstancePosition(before, target, false, false);
                          return;
                      }
                      if (menuinst* now = MNUfindAtPosition(target))
                          MNUsetInstancePosition(now, 0, true, true);
                      MNUputBuiltin(target, builtinWasIn);
                  },
                  error))
        return error;
    if (className.empty() || builtinNamed) {
        menuinst* now = MNUfindAtPosition(target);
        if (now) {
            MNUsetInstancePosition(now, 0, true, true);
            MENUcollect();
        }
        // A built-in menu's name puts the built-in menu of the place back; an empty one takes it
        // out when no instance was there.
        if (builtinNamed || !now)
            MNUputBuiltin(target, builtinNamed);
        return 0;
    }
    str255 name(instanceName.c_str(), STRtagInternal);
    menuinst* i = instanceName.empty() ? MNUfindDefault(cls, true) : MNUfindByName(name);
    if (i) {
        MNUsetInstancePosition(i, target, false, false);
        MNUrebuild(*i);
        return 0;
    }
    std::vector<fldval> values;
    if ((error = constructParameters(line, ctx, values)) != 0)
        return error;
    MNUcreateInstance(cls, instanceName.empty() ? nullptr : &name, target, true, false,
                      values.empty() ? nullptr : values.data(), values.empty() ? INSTnoParameters : int(values.size()),
                      i, nullptr, nullptr);
    return 0;
}

int removeOne(menuinst* i, RECREF& ctx, qcontext& context)
{
    if (!usable(i))
        return 0;
    int error = 0;
    if (!undoable(ctx, context, MENUcmdRemove, backTo(i, i->position ? i->position : MNUbarEnd), error))
        return error;
    MENUINSTremove(i);
    setFlag(context, true);
    return 0;
}

// The instance the line's parameter names (null: none); error gets the parameter's error.
// The menu the first parameter names: an instance, or (builtin) a standard menu by its "*" name.
menuinst* parameterMenu(seqnrec& line, RECREF& ctx, int& error, int32_t* builtin = nullptr)
{
    str255 parameter;
    if ((error = line.getParamText(ctx, parameter)) != 0)
        return nullptr;
    const std::string text = textOf(parameter);
    if (builtin && (*builtin = MENUstandardMenuNumber(trimmed(text))) != 0)
        return nullptr;
    bool classFound = false;
    CLASSREF cls;
    return namedInstance(ctx, text, classFound, cls);
}

int removeMenu(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    int error = 0;
    int32_t builtin = 0;
    menuinst* i = parameterMenu(line, ctx, error, &builtin);
    if (!error && builtin)
        return putBuiltin(builtin, false, ctx, context, MENUcmdRemove);
    return error ? error : i ? removeOne(i, ctx, context) : 0;
}

int removeInstalled(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    const bool all = line.command() == MENUcmdRemoveAll;
    bool any = false;
    for (menuinst* i = MNUhead(); i && i->position > MNUlastBuiltinPlace;) {
        menuinst* next = i->next;
        if (usable(i)) {
            if (int error = removeOne(i, ctx, context))
                return error;
            any = true;
        }
        if (!all)
            break;
        i = next && MNUisLive(next) ? next : nullptr;
    }
    setFlag(context, any);
    return 0;
}

int rebuildAll(seqnrec&, RECREF&, qcontext&)
{
    MENUcollect();
    for (menuinst* i = MNUhead(); i; i = i->next) {
        int e = 0;
        bool enabled = true;
        {
            menufmt f(*i, &e);
            enabled = e || f.isEnabled(0);
        }
        MNUrebuild(*i);
        MENUenableCommand(i->menu, 0, enabled);
    }
    MENUupdateBar(true);
    return 0;
}

// A line reference: a number, a line name, or a menu name, "/" and a number or line name.
int resolveLine(const RECREF& ctx, const std::string& text, menuinst*& menu, int32_t& lineOut)
{
    menu = nullptr;
    lineOut = -1;
    std::string t = trimmed(text), menuPart, linePart = t;
    for (size_t at = t.size() >= 2 ? t.size() - 2 : 0; at >= 1 && at < t.size(); --at)
        if (t[at] == '/') {
            menuPart = trimmed(t.substr(0, at));
            linePart = trimmed(t.substr(at + 1));
            break;
        }
    bool number = !linePart.empty() && linePart.find_first_not_of("-0123456789") == std::string::npos;
    int32_t n = 0;
    if (number) {
        n = std::atoi(linePart.c_str());
        if (n < -1 || n > MENUmaxLineReference)
            return MENUerrNoLine;
    }
    if (!menuPart.empty()) {
        bool classFound = false;
        CLASSREF cls;
        menu = namedInstance(ctx, menuPart, classFound, cls);
    } else {
        menu = currentMenu(ctx);
    }
    if (!usable(menu)) {
        menu = nullptr;
        return 0;
    }
    if (number) {
        if (n < 0)
            return MENUerrNoLine;
        int e = 0;
        menufmt f(*menu, &e);
        if (e || n > f.lineCountOf())
            return MENUerrNoLine;
        lineOut = n;
        return 0;
    }
    int e = 0;
    menufmt f(*menu, &e);
    int32_t found = e ? 0 : f.findLineByName(str255(linePart.c_str(), STRtagInternal), true, false);
    if (found < 1)
        return MENUerrNoLine;
    lineOut = found;
    return 0;
}

// A line of a standard menu named with "*" ("*Window/2"): the command of that line (counting
// separators), -1 for a line it does not have, a separator or a menu never made, 0 when the text
// names no standard menu's line.
int32_t standardMenuLineCommand(const std::string& text)
{
    const std::string t = trimmed(text);
    const size_t slash = t.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return 0;
    const int32_t builtin = MENUstandardMenuNumber(trimmed(t.substr(0, slash)));
    const std::string number = trimmed(t.substr(slash + 1));
    if (!builtin || number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int n = std::atoi(number.c_str());
    // The menu as it is made (a standard menu never made has no lines to reach).
    qmenuref ref;
    const qmenu* m = MENUselect(ref, builtin) ? MENUfromRef(ref) : nullptr;
    const int32_t command = m && n >= 1 && n <= m->lineCount() ? m->lines[size_t(n)].command : 0;
    MENUrelease(ref, false, true);
    return command > 0 ? command : -1;
}

// A line reference above 11000 without a menu name: the built-in command (the number less 11000)
// in the built-in menu that holds it, or, in none, the command's state.
int builtinCommandLine(int32_t commandId, int command, RECREF& ctx, qcontext& context)
{
    qmenuref ref;
    const bool inMenu = MENUfindCommandMenu(ref, commandId);
    if (!inMenu) {
        MENUrelease(ref, false, true);
        uint8_t disabled = 0, unavailable = 0, checked = 0;
        CMDstate(commandId, disabled, unavailable, checked);
        if (command == MENUcmdTestEnabled)
            setFlag(context, !disabled && !unavailable);
        else if (command == MENUcmdTestChecked)
            setFlag(context, checked != 0);
        return 0;
    }
    int error = 0;
    if (command == MENUcmdTestEnabled || command == MENUcmdTestChecked) {
        setFlag(context, command == MENUcmdTestEnabled ? MENUisCommandEnabled(ref, commandId) : MENUisChecked(ref, commandId));
    } else {
        const bool enable = command == MENUcmdDisableLine || command == MENUcmdEnableLine;
        const bool on = command == MENUcmdEnableLine || command == MENUcmdCheckLine;
        const bool now = enable ? MENUisCommandEnabled(ref, commandId) : MENUisChecked(ref, commandId);
        if (now != on && undoable(ctx, context, command,
                                  [commandId, enable, now](qcontext&) {
                                      qmenuref back;
                                      if (MENUfindCommandMenu(back, commandId))
                                          (enable ? MENUenableCommand : MENUcheckCommand)(back, commandId, now);
                                      MENUrelease(back, false, true);
                                  },
                                  error))
            (enable ? MENUenableCommand : MENUcheckCommand)(ref, commandId, on);
        if (!error)
            setFlag(context, true);
    }
    MENUrelease(ref, false, true);
    return error;
}

int lineCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    {
        const std::string text = trimmed(textOf(parameter));
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 5) {
            const int32_t n = std::atoi(text.c_str());
            if (n > MENUbuiltinLineBase && n <= MENUmaxLineReference)
                return builtinCommandLine(n - MENUbuiltinLineBase, line.command(), ctx, context);
        }
    }
    if (const int32_t commandId = standardMenuLineCommand(textOf(parameter)); commandId != 0)
        return commandId > 0 ? builtinCommandLine(commandId, line.command(), ctx, context) : 0;
    menuinst* menu = nullptr;
    int32_t n = -1;
    if (int error = resolveLine(ctx, textOf(parameter), menu, n))
        return error;
    if (!menu || n < 0)
        return 0;
    const int command = line.command();
    if (command == MENUcmdTestEnabled) {
        setFlag(context, MNUisLineEnabled(*menu, n));
        return 0;
    }
    if (command == MENUcmdTestChecked) {
        setFlag(context, MNUisLineChecked(*menu, n));
        return 0;
    }
    const bool enable = command == MENUcmdDisableLine || command == MENUcmdEnableLine;
    const bool on = command == MENUcmdEnableLine || command == MENUcmdCheckLine;
    const bool now = enable ? MNUisLineEnabled(*menu, n) : MNUisLineChecked(*menu, n);
    if (now != on) {
        uint32_t serial = menu->serial;
        int error = 0;
        if (!undoable(ctx, context, command,
                      [menu, serial, n, enable, now](qcontext&) {
                          if (!MNUisLive(menu) || menu->serial != serial)
                              return;
                          if (enable)
                              MNUsetLineEnabled(*menu, n, now);
                          else
                              MNUsetLineChecked(*menu, n, now);
                      },
                      error))
            return error;
        if (enable)
            MNUsetLineEnabled(*menu, n, on);
        else
            MNUsetLineChecked(*menu, n, on);
        if (n == 0)
            MNUrefreshAvailability(*menu, 0);
    }
    setFlag(context, true);
    return 0;
}

int testInstalled(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    int error = 0;
    int32_t builtin = 0;
    menuinst* i = parameterMenu(line, ctx, error, &builtin);
    setFlag(context, !error && (builtin ? MENUfindBarMenu(builtin) != nullptr : usable(i) && i->position > 0));
    return error;
}

// x and y of a popup: the screen point given, else the mouse.
void popupPoint(std::vector<std::unique_ptr<fldval>>& values, size_t first, int32_t& x, int32_t& y)
{
    os::Point mouse = os::cursorPos();
    x = values.size() > first ? values[first]->getLong() : mouse.x;
    y = values.size() > first + 1 ? values[first + 1]->getLong() : mouse.y;
}

int MNUpopupMenu(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    str255 parameter;
    if (int error = line.getParamText(ctx, parameter))
        return error;
    std::string text = trimmed(textOf(parameter));
    if (text.empty())
        return MENUerrPopupNeedsMenu;
    std::string className, instanceName;
    splitName(text, className, instanceName);
    CLASSREF cls;
    if (!findMenuClass(ctx, className, cls))
        return MENUerrNoMenu;
    std::vector<std::unique_ptr<fldval>> values;
    if (int error = ASSIGNlineParameters(line, ctx, values))
        return error;
    int32_t x = 0, y = 0;
    popupPoint(values, 0, x, y);
    qmenuref ref;
    str255 name(instanceName.c_str(), STRtagInternal);
    if (!MNUopenInstance(cls, ref, true, false, instanceName.empty() ? nullptr : &name, nullptr, nullptr, nullptr))
        return 1;
    qevent* chosen = MENUtrackPopup(ref, false, x, y, 0);
    MENUrelease(ref);
    if (chosen) {
        chosen->run();
        setFlag(context, true);
    }
    MENUcollect();
    return 0;
}

// A list shown as a menu: its first column, one line per row (at most 255).
class rowMaker : public menumaker {
public:
    explicit rowMaker(int32_t row) : row_(row) {}
    qevent* makeCommand(int32_t) override
    {
        auto* e = new qevent(row_ + 26);
        return e;
    }

private:
    int32_t row_;
};

// A menu of lines that answer their ids (rowMaker) tracked at a point of the screen, then let go:
// the id of the chosen line, 0 when none.
int32_t trackMadeLines(qmenuref& ref, int32_t x, int32_t y, const os::Rect* exclusion)
{
    qevent* chosen = MENUtrackPopup(ref, false, x, y, 0, exclusion, exclusion != nullptr);
    int32_t id = 0;
    if (chosen) {
        id = chosen->kind - 26;
        delete chosen;
    }
    MENUclear(ref);
    MENUrelease(ref);
    MENUcollect();
    return id;
}

// Lines shown as a popup at a point of the screen: the chosen line (from 1), 0 when none.
int32_t popupLines(const std::vector<FLDpopupLine>& lines, int32_t x, int32_t y, const os::Rect* exclusion)
{
    qmenuref ref;
    MENUcreateFresh(ref, MENUpopupListMenu);
    const int32_t rows = std::min<int32_t>(int32_t(lines.size()), MENUpopupListMaxLines);
    for (int32_t row = 1; row <= rows; ++row) {
        const FLDpopupLine& line = lines[size_t(row - 1)];
        MENUappendLine(ref, row, line.text, qkey{}, !line.disabled, line.checked);
        MENUsetItemObject(ref, row, new rowMaker(row));
    }
    return trackMadeLines(ref, x, y, exclusion);
}

int MNUpopupList(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, false);
    fldvalbuf listValue;
    if (int error = ASSIGNlineItem(line, ctx, 1, listValue); error > 0)
        return error;
    qlist* list = listValue.type() == fftList ? listValue.getList(false, true, false) : nullptr;
    if (!list)
        return 0;
    std::vector<std::unique_ptr<fldval>> values;
    for (int n = 2; n <= 3; ++n) {
        auto v = std::make_unique<fldval>();
        if (ASSIGNlineItem(line, ctx, n, *v) != 0)
            break;
        values.push_back(std::move(v));
    }
    int32_t x = 0, y = 0;
    popupPoint(values, 0, x, y);
    const int32_t rows = std::min<int32_t>(list->rowCount(), MENUpopupListMaxLines);
    std::vector<FLDpopupLine> lines;
    for (int32_t row = 1; row <= rows; ++row) {
        fldvalbuf cell;
        list->getColVal(row, 1, fftChar, 0, cell);
        str255 t;
        cell.getChar(t);
        t.convertCharset(STRtagOs);
        lines.push_back(FLDpopupLine{textOf(t), false});
    }
    if (int32_t chosen = popupLines(lines, x, y, nullptr)) {
        list->setCurRow(chosen);
        setFlag(context, true);
    }
    return 0;
}

void* menuModeOwner = nullptr;

void setMenuMode(bool on)
{
    menuModeOwner = on ? currentTask() : nullptr;
    APPsetMenuModeFlag(on);
}

// Commands 284 and 285: the menu mode flag set or cleared; a reversible block puts it back.
int menuMode(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const bool on = line.command() == MENUcmdMenuModeOn;
    if (APPshell().menuRestricted == on)
        return 0;
    int error = 0;
    if (!undoable(ctx, context, line.command(), [on](qcontext&) { setMenuMode(!on); }, error))
        return error;
    setMenuMode(on);
    return 0;
}

// Command 292: the built-in menu 107 taken out of the bar; a reversible block puts it back
// unless its command state hides or disables it by then.
int remove107(seqnrec&, RECREF& ctx, qcontext& context)
{
    if (!MENUfindBarMenu(MENUbuiltin107))
        return 0;
    int error = 0;
    if (!undoable(ctx, context, MENUcmdRemove107,
                  [](qcontext&) {
                      uint8_t disabled = 0, unavailable = 0, checked = 0;
                      CMDstate(MENUbuiltin107, disabled, unavailable, checked);
                      if (!disabled && !unavailable)
                          MNUputBuiltin(MENUbuiltin107, true);
                  },
                  error))
        return error;
    MNUputBuiltin(MENUbuiltin107, false);
    return 0;
}

}  // namespace

void APPsetMenuModeFlag(bool on)
{
    if (APPshell().menuRestricted == on)
        return;
    APPshell().menuRestricted = on;
    MENUrefreshRestriction();
}

void* MNUmenuModeOwner() { return menuModeOwner; }

int32_t MNUtrackFieldLines(const std::vector<FLDpopupLine>& lines, int32_t left, int32_t top, int32_t right,
                           int32_t bottom)
{
    os::Rect keepClear{left, top, right, bottom};
    return popupLines(lines, left, bottom, &keepClear);
}

int32_t MNUtrackColumnMenu(const std::string& title, const std::vector<LSTmenuLine>& lines, int32_t x, int32_t y)
{
    qmenuref ref;
    MENUcreateFresh(ref, MENUpopupListMenu);
    MENUsetTitle(ref, title);
    const size_t count = std::min<size_t>(lines.size(), MENUpopupListMaxLines);
    for (size_t n = 0; n < count; ++n) {
        const LSTmenuLine& line = lines[n];
        MENUappendLine(ref, line.id, line.text, qkey{}, line.enabled, line.checked);
        MENUsetItemObject(ref, line.id, new rowMaker(line.id));
    }
    return trackMadeLines(ref, x, y, nullptr);
}

int MNUpopupListLines(int32_t rows) { return int(std::min<int32_t>(rows, MENUpopupListMaxLines)); }

void MNUregisterCommands()
{
    CMDsetHandler(MENUcmdInstall, installMenu);
    CMDsetHandler(MENUcmdReplace103, replaceBuiltin);
    CMDsetHandler(MENUcmdReplace105, replaceBuiltin);
    CMDsetHandler(MENUcmdRemove, removeMenu);
    CMDsetHandler(MENUcmdRemoveLast, removeInstalled);
    CMDsetHandler(MENUcmdRemoveAll, removeInstalled);
    CMDsetHandler(MENUcmdRebuildAll, rebuildAll);
    for (int command : {MENUcmdTestEnabled, MENUcmdTestChecked, MENUcmdDisableLine, MENUcmdEnableLine,
                        MENUcmdCheckLine, MENUcmdUncheckLine})
        CMDsetHandler(command, lineCommand);
    CMDsetHandler(MENUcmdTestInstalled, testInstalled);
    CMDsetHandler(MENUcmdPopup, MNUpopupMenu);
    CMDsetHandler(MENUcmdPopupList, MNUpopupList);
    CMDsetHandler(MENUcmdMenuModeOn, menuMode);
    CMDsetHandler(MENUcmdMenuModeOff, menuMode);
    CMDsetHandler(MENUcmdRemove107, remove107);
}

bool MNUopenMenuButton(const std::string& menu, appinst* task, qpoint at)
{
    std::string className, instanceName;
    splitName(menu, className, instanceName);
    RECREF ctx;
    ctx.owner = task && CLASSREF::exists(task->cls) ? task->cls.library : nullptr;
    CLASSREF cls;
    if (!ctx.owner || !findMenuClass(ctx, className, cls))
        return false;
    qmenuref ref;
    str255 name(instanceName.c_str(), STRtagInternal);
    if (!MNUopenInstance(cls, ref, true, false, instanceName.empty() ? nullptr : &name, task, nullptr, nullptr))
        return false;
    qevent* chosen = MENUtrackPopup(ref, false, at.x, at.y, 0);
    MENUrelease(ref);
    if (chosen)
        chosen->run();
    MENUcollect();
    return chosen != nullptr;
}

// The menu layer's turn at an application event, while no other handler has produced a result.
void MENUappEvent(qappevent& e, qevent*& result)
{
    if (result)
        return;
    qkey key = qkey::qkeyVirtual(0, e.modifiers & qkey::shiftBit, e.modifiers & qkey::altBit,
                                 e.modifiers & qkey::ctrlBit);
    if (qevent* command = MENUeventHook(e.code, e.commandId, key))
        EVTassignOwned(result, command);
}
