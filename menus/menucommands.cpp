// The menu commands of the method language: installing and removing menu instances, testing and
// changing their lines, and popping menus up. Inside a reversible block each change is undone
// when the block ends.
#include "menus/menucommands.h"
#include "menus/windowmenubar.h"

#include <algorithm>
#include <cstdlib>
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
#include "fields/field.h"
#include "windows/winst.h"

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

// The instance a menu name names among the owner's menus (null: the program's): an instance of
// that name, else the default instance of the class.
menuinst* namedInstance(const RECREF& ctx, const std::string& text, const fldbasic* owner, bool& classFound,
                        CLASSREF& cls)
{
    std::string className, instanceName;
    splitName(text, className, instanceName);
    classFound = findMenuClass(ctx, className, cls);
    if (!instanceName.empty())
        return MNUfindByName(str255(instanceName.c_str(), STRtagInternal), owner);
    if (menuinst* i = MNUfindByName(str255(className.c_str(), STRtagInternal), owner))
        return i;
    return classFound ? MNUfindDefault(cls, false, owner) : nullptr;
}

// The window whose own menus a running method names before the program's: the window of a window
// instance's method, or of a menu of that window's own bar (null: none).
fldbasic* methodWindow(const RECREF& ctx)
{
    if (!ctx.instance || !INSTisValid(ctx.instance, 0))
        return nullptr;
    appinst* running = static_cast<instlevel*>(ctx.instance)->instance;
    if (MNUisLive(running))
        return MNUliveOwner(*static_cast<menuinst*>(running));
    auto* window = dynamic_cast<wininst*>(running);
    return window && window->window && FLDisField(window->window) ? window->window : nullptr;
}

// The menu a line command names: the running window's own menu of that name, else the program's.
menuinst* lineCommandMenu(const RECREF& ctx, const std::string& text)
{
    bool classFound = false;
    CLASSREF cls;
    if (fldbasic* window = methodWindow(ctx))
        if (menuinst* own = namedInstance(ctx, text, window, classFound, cls))
            return own;
    return namedInstance(ctx, text, nullptr, classFound, cls);
}

// The menu instance whose method is running, else the default instance of the running class
// (the running window's own first).
menuinst* currentMenu(const RECREF& ctx)
{
    if (MNUisLive(ctx.instance) && static_cast<appinst*>(ctx.instance)->kind == INSTkindMenu)
        return static_cast<menuinst*>(ctx.instance);
    if (!ctx.owner || ctx.classId < 0x40000000)
        return nullptr;
    CLASSREF cls{static_cast<tqappfile*>(ctx.owner), ctx.classId - 0x40000000};
    if (fldbasic* window = methodWindow(ctx))
        if (menuinst* own = MNUfindDefault(cls, false, window))
            return own;
    return MNUfindDefault(cls, false, nullptr);
}

// A recorded change holds its instance: while the record lives, the instance refuses use from
// other tasks; the hold goes with the record, whether the reversal ran or not.
struct reversalHold {
    explicit reversalHold(const MNUreversal& d) : data(d)
    {
        if (live())
            ++data.instance->useCount;
    }
    ~reversalHold()
    {
        if (live() && data.instance->useCount > 0)
            --data.instance->useCount;
    }
    reversalHold(const reversalHold&) = delete;
    reversalHold& operator=(const reversalHold&) = delete;
    bool live() const { return data.instance && MNUisLive(data.instance) && data.instance->serial == data.serial; }
    MNUreversal data;
};

MNUreversal ofInstance(menuinst* i) { return MNUreversal{i, i ? i->serial : 0, 0}; }
MNUreversal ofBuiltin(int32_t id) { return MNUreversal{nullptr, 0, id}; }

// Records how the end of a reversible block undoes a change (nothing outside such a block).
int record(const RECREF& ctx, qcontext& context, int command, int32_t value, const MNUreversal& data)
{
    auto hold = std::make_shared<reversalHold>(data);
    return DATAsaveUndo(ctx, context, command,
                        [command, value, hold](qcontext&) { MNUreverse(command, value, hold->data); });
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
    if (int error = record(ctx, context, command, wasIn ? 1 : 0, ofBuiltin(id)))
        return error;
    if (in)
        APPinstallBuiltinMenu(id);
    else
        APPremoveBuiltinMenu(id);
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
    menuinst* i = instanceName.empty() ? MNUfindDefault(cls, true, nullptr) : MNUfindByName(name, nullptr);
    const int32_t before = i ? i->position : MNUunlisted;
    std::vector<fldval> values;
    if (!i)
        if (int error = constructParameters(line, ctx, values))
            return error;
    if (MENUINSTinstall(cls, &name, MNUbarEnd, true, values.empty() ? nullptr : values.data(),
                        values.empty() ? INSTnoParameters : int(values.size()), i) != 0)
        return 0;
    setFlag(context, true);
    return record(ctx, context, MENUcmdInstall, before < 0 ? 0 : before, ofInstance(i));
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
    if (int error = record(ctx, context, line.command(), target,
                           before ? ofInstance(before) : ofBuiltin(MENUfindBarMenu(target) ? target : 0)))
        return error;
    if (className.empty() || builtinNamed) {
        menuinst* now = MNUfindAtPosition(target);
        if (now) {
            MNUsetInstancePosition(now, 0, true, true);
            MENUfreeUnused();
        }
        // A built-in menu's name puts the built-in menu of the place back; an empty one takes it
        // out when no instance was there.
        if (builtinNamed)
            APPinstallBuiltinMenu(target);
        else if (!now)
            APPremoveBuiltinMenu(target);
        return 0;
    }
    str255 name(instanceName.c_str(), STRtagInternal);
    menuinst* i = instanceName.empty() ? MNUfindDefault(cls, true, nullptr) : MNUfindByName(name, nullptr);
    if (i) {
        // A menu that stood elsewhere in the bar goes back there too when the block ends.
        if (int error = record(ctx, context, MENUcmdInstall, std::max<int32_t>(i->position, 0), ofInstance(i)))
            return error;
        MNUsetInstancePosition(i, target, false, false);
        MNUrebuild(*i);
        return 0;
    }
    std::vector<fldval> values;
    if (int error = constructParameters(line, ctx, values))
        return error;
    MNUcreateInstance(cls, instanceName.empty() ? nullptr : &name, target, true, false,
                      values.empty() ? nullptr : values.data(), values.empty() ? INSTnoParameters : int(values.size()),
                      i, nullptr, nullptr);
    return 0;
}

int removeOne(menuinst* i, RECREF& ctx, qcontext& context)
{
    // A menu out of the bar already is not removed again (the flag stays false).
    if (!usable(i) || i->position <= 0)
        return 0;
    if (int error = record(ctx, context, MENUcmdRemove, i->position, ofInstance(i)))
        return error;
    MENUINSTremove(i);
    setFlag(context, true);
    return 0;
}

// The menu of the program's bar the first parameter names: an instance (null: none), or (builtin)
// a standard menu by its "*" name; error gets the parameter's error.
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
    return namedInstance(ctx, text, nullptr, classFound, cls);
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
    MENUfreeUnused();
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
        menu = lineCommandMenu(ctx, menuPart);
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
    int32_t command = 0;
    std::string lineText;
    return APPbuiltinLineCommand(builtin, std::atoi(number.c_str()), command, lineText)
               ? command - MENUbuiltinLineBase
               : -1;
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
        const qmenu* m = MENUfromRef(ref);
        if (now != on && (error = record(ctx, context, command, commandId, ofBuiltin(m ? m->builtin : 0))) == 0)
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
        if (int error = record(ctx, context, command, n, ofInstance(menu)))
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
    MENUfreeUnused();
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
    MENUfreeUnused();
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
    if (int error = record(ctx, context, line.command(), 0, MNUreversal{}))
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
    if (int error = record(ctx, context, MENUcmdRemove107, 0, ofBuiltin(MENUbuiltin107)))
        return error;
    APPremoveBuiltinMenu(MENUbuiltin107);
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

bool APPbuiltinLineCommand(int32_t menuId, int line, int32_t& command, std::string& text)
{
    command = 0;
    text.clear();
    // The menu as it is made (a standard menu never made has no lines to reach).
    qmenuref ref;
    const qmenu* m = MENUselect(ref, menuId) ? MENUfromRef(ref) : nullptr;
    if (m && line >= 1 && line <= m->lineCount() && m->lines[size_t(line)].command > 0) {
        command = m->lines[size_t(line)].command + MENUbuiltinLineBase;
        text = m->lines[size_t(line)].text;
    }
    MENUrelease(ref, false, true);
    return command != 0;
}

void MNUreverse(int command, int32_t value, const MNUreversal& data)
{
    menuinst* i = data.instance && MNUisLive(data.instance) && data.instance->serial == data.serial ? data.instance
                                                                                                   : nullptr;
    switch (command) {
    case MENUcmdInstall:
    case MENUcmdRemove:
        if (data.builtin) {
            // A built-in menu goes back to whether it was in the bar (value).
            if (value)
                APPinstallBuiltinMenu(data.builtin);
            else
                APPremoveBuiltinMenu(data.builtin);
        } else if (i && command == MENUcmdInstall) {
            // Back where it was before the install: out of the bar when it was not in it.
            if (value > 0)
                MNUrebuild(*i);
            MNUsetInstancePosition(i, value, true, false);
        } else if (i && i->position == 0) {
            MNUrebuild(*i);
            MNUsetInstancePosition(i, value > 0 ? value : MNUbarEnd, false, false);
        }
        return;
    case MENUcmdReplace103:
    case MENUcmdReplace105:
        if (i) {
            MNUrebuild(*i);
            MNUsetInstancePosition(i, value, false, false);
            return;
        }
        if (menuinst* now = MNUfindAtPosition(value))
            MNUsetInstancePosition(now, 0, true, true);
        if (data.builtin)
            APPinstallBuiltinMenu(value);
        else
            APPremoveBuiltinMenu(value);
        return;
    case MENUcmdDisableLine:
    case MENUcmdEnableLine:
    case MENUcmdCheckLine:
    case MENUcmdUncheckLine: {
        // The opposite of what the command did.
        const bool enable = command == MENUcmdDisableLine || command == MENUcmdEnableLine;
        const bool on = command == MENUcmdDisableLine || command == MENUcmdUncheckLine;
        if (i) {
            if (enable)
                MNUsetLineEnabled(*i, value, on);
            else
                MNUsetLineChecked(*i, value, on);
            if (value == 0)
                MNUrefreshAvailability(*i, 0);
        } else if (data.builtin) {
            qmenuref back;
            if (MENUfindCommandMenu(back, value))
                (enable ? MENUenableCommand : MENUcheckCommand)(back, value, on);
            MENUrelease(back, false, true);
        }
        return;
    }
    case MENUcmdMenuModeOn:
    case MENUcmdMenuModeOff: setMenuMode(command == MENUcmdMenuModeOff); return;
    case MENUcmdRemove107: {
        // Back unless its command state hides or disables it by now.
        uint8_t disabled = 0, unavailable = 0, checked = 0;
        CMDstate(MENUbuiltin107, disabled, unavailable, checked);
        if (!disabled && !unavailable)
            APPinstallBuiltinMenu(MENUbuiltin107);
        return;
    }
    default: return;
    }
}

int MNUcommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    switch (line.command()) {
    case MENUcmdInstall: return installMenu(line, ctx, context);
    case MENUcmdReplace103:
    case MENUcmdReplace105: return replaceBuiltin(line, ctx, context);
    case MENUcmdRemove: return removeMenu(line, ctx, context);
    case MENUcmdRemoveLast:
    case MENUcmdRemoveAll: return removeInstalled(line, ctx, context);
    case MENUcmdRebuildAll: return rebuildAll(line, ctx, context);
    case MENUcmdTestEnabled:
    case MENUcmdTestChecked:
    case MENUcmdDisableLine:
    case MENUcmdEnableLine:
    case MENUcmdCheckLine:
    case MENUcmdUncheckLine: return lineCommand(line, ctx, context);
    case MENUcmdTestInstalled: return testInstalled(line, ctx, context);
    case MENUcmdPopup: return MNUpopupMenu(line, ctx, context);
    case MENUcmdPopupList: return MNUpopupList(line, ctx, context);
    case MENUcmdMenuModeOn:
    case MENUcmdMenuModeOff: return menuMode(line, ctx, context);
    case MENUcmdRemove107: return remove107(line, ctx, context);
    default: return 0;
    }
}

int MNUpopupListLines(int32_t rows) { return int(std::min<int32_t>(rows, MENUpopupListMaxLines)); }

void MNUregisterCommands()
{
    for (int command : MENUcommandNumbers)
        CMDsetHandler(command, MNUcommand);
}

namespace {

// A chosen line of a popup runs; whether one was chosen.
bool trackAndRun(qmenuref& ref, const MENUplace& at)
{
    qevent* chosen = MENUtrackPopupAt(ref, at);
    MENUrelease(ref);
    if (chosen)
        chosen->run();
    MENUfreeUnused();
    return chosen != nullptr;
}

}  // namespace

bool MENUresolveName(const RECREF& ctx, const std::string& name, CLASSREF& cls, int32_t& builtin)
{
    builtin = 0;
    const std::string text = trimmed(name);
    if (text.size() >= 2 && text[0] == '*') {
        if (text.find_first_not_of("0123456789", 1) == std::string::npos)
            builtin = int32_t(std::strtol(text.c_str() + 1, nullptr, 10));
        else
            builtin = MENUstandardMenuNumber(text);
        return builtin != 0;
    }
    return ctx.owner && findMenuClass(ctx, text, cls);
}

bool MENUfindBuiltinClass(const strxxx& name, CLASSREF& out)
{
    const std::string text(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    const int32_t builtin = MENUstandardMenuNumber(text);
    if (!builtin)
        return false;
    out = CLASSREF{};
    out.number = builtin;
    return true;
}

bool MNUopenMenuButton(const std::string& menu, appinst* task, const MENUplace& at)
{
    std::string className, instanceName;
    splitName(menu, className, instanceName);
    RECREF ctx;
    ctx.owner = task && CLASSREF::exists(task->cls) ? task->cls.library : nullptr;
    CLASSREF cls;
    int32_t builtin = 0;
    if (!MENUresolveName(ctx, className, cls, builtin))
        return false;
    qmenuref ref;
    // A built-in menu (the design environment's tools, a standard menu) pops up as it stands.
    if (builtin)
        return MENUselect(ref, builtin) && trackAndRun(ref, at);
    str255 name(instanceName.c_str(), STRtagInternal);
    if (!MNUopenInstance(cls, ref, true, false, instanceName.empty() ? nullptr : &name, task, nullptr, nullptr))
        return false;
    return trackAndRun(ref, at);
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
