// menus/menustates: edit command states, the front-window restriction and menu help.
#include "menus/menustates.h"
#include "menus/services.h"

#include <algorithm>

#include "core/errnums.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "menus/menubar.h"
#include "platform/framebar.h"
#include "platform/shell.h"
#include "platform/xwnd.h"
#include "windows/winnums.h"
#include "windows/winst.h"

namespace {

struct Restriction {
    bool restricted = false, allows106 = false;
};

Restriction& restriction()
{
    static Restriction r;
    return r;
}

bool ask(const std::function<bool()>& f) { return f && f(); }

// The visible part of a numbered text, as a default line text.
std::string lineText(int textNumber)
{
    const auto& texts = MNUserviceTable().text;
    std::string text = texts ? texts(textNumber) : std::string{};
    MENUparsed p;
    MENUparseLineText(true, text, p, false);
    return text.substr(0, text.find('\t'));
}

std::string shortcutPart(const std::string& text)
{
    size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab);
}

void forEachLine(qmenu& m, const std::function<void(int line, int32_t command)>& fn)
{
    for (int i = 1; i <= m.lineCount(); ++i)
        fn(i, m.lines[size_t(i)].command);
}

}  // namespace

bool MENUrestricted() { return restriction().restricted; }
bool MENUallows106() { return restriction().allows106; }

void MENUrefreshRestriction()
{
    const MNUservices& h = MNUserviceTable();
    Restriction now;
    bool windowRestricts = false;
    bool front = h.frontWindow && h.frontWindow(windowRestricts);
    if (ask(h.restrictedByApp)) {
        now.restricted = true;
        now.allows106 = ask(h.fieldAllows106);
    } else {
        now.restricted = front && windowRestricts;
        now.allows106 = front && ask(h.field1050);
    }
    bool changed = now.restricted != restriction().restricted;
    restriction() = now;
    if (!changed)
        return;
    MENUflagBarStatesChanged();
    if (h.tellDocks)
        h.tellDocks(now.restricted);
    if (qmenu* edit = MENUfindBarMenu(MENUedit)) {
        qmenuref ref{edit->slot()};
        MENUenableCommand(ref, MENUcmdFind, !now.restricted);
        MENUenableCommand(ref, MENUcmdFindNext, !now.restricted && ask(h.findCanContinue));
    }
}

MENUdesignEditStates MENUnewDesignEditStates()
{
    MENUdesignEditStates r;
    r.text78 = lineText(MENUtextDesignCut);
    r.text77 = lineText(MENUtextDesignCopy);
    r.text75 = lineText(MENUtextDesignPaste);
    return r;
}

MENUeditStates MENUnewEditStates()
{
    static const int texts[6] = {126, 128, 130, 129, 131, 132};
    MENUeditStates r;
    r.label9100 = lineText(MENUtextPasteSpecial).substr(0, 39);
    for (int i = 0; i < 6; ++i)
        r.texts[i] = lineText(texts[i]);
    return r;
}

bool MENUaskTarget(uintptr_t kind, void* record)
{
    const MNUservices& h = MNUserviceTable();
    void* field = h.targetField ? h.targetField() : nullptr;
    if (!field || !h.send)
        return false;
    if (h.send(field, MENUmsgEditStates, kind, record))
        return true;
    void* parent = h.topParent ? h.topParent(field) : nullptr;
    return parent && parent != field && h.send(parent, MENUmsgEditStates, kind, record);
}

void MENUapplyFieldAnswer(qmenu& m, int line, bool enabled, const std::string& text, int textNumber)
{
    if (line < 1 || line > m.lineCount())
        return;
    qmenuline& l = m.lines[size_t(line)];
    const auto& texts = MNUserviceTable().text;
    std::string own = texts ? texts(textNumber) : std::string{};
    MENUparsed p;
    MENUparseLineText(true, own, p, false);
    std::string shortcut = shortcutPart(own);
    if (shortcut.empty())
        shortcut = shortcutPart(l.text);
    MENUsetText(qmenuref{m.slot()}, l.command, text.substr(0, text.find('\t')) + shortcut);
    l.disabledByField = !enabled;
}

void MENUapplyEditStates(const MENUeditStates* record)
{
    if (!record)
        return;  // the value-link and object commands follow their own layers, not built here
    static const int32_t commands[6] = {1, 2, 4, 3, 5, 6};
    static const int textNumbers[6] = {126, 128, 130, 129, 131, 132};
    const MNUservices& h = MNUserviceTable();
    for (int s = 1; s <= MENUtableCount(); ++s) {
        qmenu* m = MENUinSlot(s);
        if (!m || (m->builtin != MENUedit && m->builtin != MENUeditRuntime))
            continue;
        qmenuref ref{int16_t(s)};
        forEachLine(*m, [&](int line, int32_t command) {
            qmenuline& l = m->lines[size_t(line)];
            for (int i = 0; i < 6; ++i)
                if (command == commands[i])
                    MENUapplyFieldAnswer(*m, line, record->enable[i], record->texts[i], textNumbers[i]);
            if (command == ACMDpasteFromFile || command == 9002 || command == 9003) {
                bool on = record->enable[command == ACMDpasteFromFile ? 6 : command == 9002 ? 7 : 8];
                l.disabled = l.disabledByField = !on;
            }
            if (command == MENUcmdFind)
                l.disabled = MENUrestricted() || !record->searchAllowed;
            if (command == MENUcmdFindNext)
                l.disabled = MENUrestricted() || !record->searchAllowed || !ask(h.findCanContinue);
            if (command == MENUcmdPasteSpecial) {
                MENUapplyFieldAnswer(*m, line, record->enable[9], record->label9100, MENUtextPasteSpecial);
                bool anyOffer = record->offer9019 || std::any_of(std::begin(record->offers), std::end(record->offers),
                                                                 [](const auto& o) { return o.present; });
                qmenuref offered;
                if (anyOffer) {
                    MENUcreateFresh(offered, MENUofferedEntries);
                    for (int i = 0; i < 4; ++i)
                        if (record->offers[i].present)
                            MENUappendLine(offered, 9015 + i, record->offers[i].text);
                    if (record->offer9019)
                        MENUappendLine(offered, MENUcmdOffered9019, lineText(MENUtextOffered9019));
                }
                MENUsetSubmenu(ref, command, offered);
                MENUrelease(offered);
            }
        });
    }
}

void MENUupdateCommandStates()
{
    const MNUservices& h = MNUserviceTable();
    if (ask(h.restrictedByApp))
        return;
    MENUdesignEditStates record = MENUnewDesignEditStates();
    MENUaskTarget(MENUeditDesign, &record);
    qmenu* m = nullptr;
    for (int16_t s : MENUbarChain())
        if (qmenu* b = MENUinSlot(s); b && (b->builtin == MENUdesignEdit || b->builtin == MENUfile)) {
            m = b;
            break;
        }
    if (!m)
        return;
    forEachLine(*m, [&](int line, int32_t command) {
        if (command == MENUcmdDesignPaste)
            MENUapplyFieldAnswer(*m, line, record.bits & 4, record.text75, MENUtextDesignPaste);
        else if (command == MENUcmdDesignCut)
            MENUapplyFieldAnswer(*m, line, record.bits & 1, record.text78, MENUtextDesignCut);
        else if (command == MENUcmdDesignCopy)
            MENUapplyFieldAnswer(*m, line, record.bits & 2, record.text77, MENUtextDesignCopy);
    });
}

std::string MENUgetLineHelp(qmenuref ref, int line)
{
    qmenu* m = MENUfromRef(ref);
    if (!m || line < 0 || line > m->lineCount())
        return {};
    const MNUservices& h = MNUserviceTable();
    if (m->builtin == MENUclassMenu) {
        std::string help;
        // A class menu's line carries the line of its class as its command.
        const int classLine = line ? int(m->lines[size_t(line)].command) : 0;
        if (m->instance && h.classLineHelp && h.classLineHelp(m->instance, classLine, help))
            return help;
        return {};
    }
    if (m->builtin == MENUcoreCommands)
        return h.coreCommandHelp && line ? h.coreCommandHelp(m->lines[size_t(line)].command) : std::string();
    int number = line ? m->lines[size_t(line)].textNumber : m->baseText;
    if (!number)
        return {};
    const auto& texts = MNUserviceTable().text;
    std::string text = texts ? texts(number) : std::string{};
    size_t tilde = text.find('~');
    if (tilde == std::string::npos)
        return {};
    std::string help = text.substr(0, tilde);
    size_t bang = help.find('!');
    return bang == std::string::npos ? help : help.substr(bang + 1);
}

namespace {

// The line of a menu that a menu item id names (its low byte is the line's place); 0 when none.
int lineOfItem(qmenu& m, uint16_t itemId)
{
    int line = 0;
    for (int i = 1; i <= m.lineCount(); ++i)
        if (m.lines[size_t(i)].place() == (itemId & 0xFF))
            line = i;
    return line;
}

}  // namespace

void MENUshowStatusHelp(uint16_t itemId)
{
    qmenu* m = MENUinSlot(itemId >> 8);
    if (!m)
        return;
    const int line = lineOfItem(*m, itemId);
    const MNUservices& h = MNUserviceTable();
    if (h.statusBar)
        h.statusBar(MENUgetLineHelp(qmenuref{m->slot()}, line));
}

namespace {

// Opens the help topic of a menu's line (line 0: of the menu).
void showHelpOfLine(qmenu& m, int line)
{
    const MNUservices& h = MNUserviceTable();
    if (!h.showHelpTopic)
        return;
    std::string topic;
    void* library = nullptr;
    if (m.builtin == MENUclassMenu) {
        // A class menu's line carries the line of its class as its command.
        if (!m.instance || !h.classLineTopic ||
            !h.classLineTopic(m.instance, line ? int(m.lines[size_t(line)].command) : 0, topic, library))
            return;
    } else {
        topic = MENUlineTopic(qmenuref{m.slot()}, line);
    }
    if (!topic.empty())
        h.showHelpTopic(library, topic);
}

}  // namespace

void MENUshowLineHelp(uint16_t itemId)
{
    qmenu* m = MENUinSlot(itemId >> 8);
    if (!m)
        return;
    const int line = lineOfItem(*m, itemId);
    if (line)
        showHelpOfLine(*m, line);
}

void MENUshowMenuHelp(int16_t parentSlot, int16_t menuSlot)
{
    int line = 0;
    if (qmenu* m = MENUlocateItem(parentSlot, menuSlot, line))
        showHelpOfLine(*m, line);
}

std::string MENUlineTopic(qmenuref ref, int line)
{
    qmenu* m = MENUfromRef(ref);
    if (!m || line < 0 || line > m->lineCount())
        return {};
    const qmenuline& l = m->lines[size_t(line)];
    // Line 0 stands for the menu: its title.
    std::string text = line == 0       ? m->title
                       : l.textNumber ? lineText(l.textNumber)
                                      : l.text.substr(0, l.text.find('\t'));
    if (size_t dots = text.find("..."); dots != std::string::npos)
        text.erase(dots, 3);
    if (size_t amp = text.find('&'); amp != std::string::npos)
        text.erase(amp, 1);
    size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

namespace {
// The window whose status bar shows a highlighted line's help, while a menu is open.
fldbasic* helpWindow = nullptr;
uint32_t helpSerial = 0;
}  // namespace

// A highlighted line's help in the frame's status line, and in the message pane of the front
// class window's status bar, which gets its own text back when the menu closes.
void MENUshowInStatusLine(const std::string& help)
{
    str255 text;
    text.set(help.c_str(), STRtagOs);
    WNDsetStatusText(text);
    // Only a window of a window class: the design environment's own windows keep their status
    // lines themselves.
    xwnd* top = XWNDtopWindow();
    fldbasic* window = top && !top->closed && FLDisField(top->rootField) && WINSTof(top->rootField) ? top->rootField
                                                                                                    : nullptr;
    if (helpWindow && window != helpWindow)
        MENUendStatusHelp();
    if (!window)
        return;
    helpWindow = window;
    helpSerial = window->serialNumber;
    window->eventProc(FLDgetHwnd(window), FLDmTip, WINSTmessageShow, reinterpret_cast<intptr_t>(help.c_str()), 0);
}

void MENUendStatusHelp()
{
    fldbasic* window = helpWindow;
    helpWindow = nullptr;
    if (window && FLDisSame(window, helpSerial))
        window->eventProc(FLDgetHwnd(window), FLDmTip, WINSTmessageClear, 0, 0);
}

bool MENUrestrictedByApplication() { return APPshell().menuRestricted; }
