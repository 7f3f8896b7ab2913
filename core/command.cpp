// Application commands and the command dispatcher: see command.h.
#include "core/command.h"

#include <cstdio>
#include <string>

#include "core/config.h"
#include "core/errors.h"
#include "core/eventmessage.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/ticks.h"

namespace {

const SVCcommands& owners() { return SVCserviceTable().commands; }

constexpr int iconExclamation = 48, iconInformation = 64, iconQuestion = 32;

void showText(const strxxx& text, int icon)
{
    const SVCcommands& s = owners();
    if (s.messageBox) {
        s.messageBox(text, 0, icon);
        return;
    }
    if (const auto& show = SVCwindowServices().showMessage) {
        show(text);
        return;
    }
    str255 copy(text);
    std::fprintf(stderr, "zarvo: %s\n", copy.cstring(STRtagOs));
}

void showError(int error)
{
    str255 text;
    ERRgetText(error, nullptr, text);
    showText(text, iconExclamation);
}

void showNumberedText(int number, int icon)
{
    str255 text;
    RESloadString(number, text);
    showText(text, icon);
}

// A No/Yes question (No the default): true for Yes.
bool askNoYes(int textNumber)
{
    str255 text;
    RESloadString(textNumber, text);
    return SVCask(owners().messageBox, false, text, 2, iconQuestion);
}

int ask(const std::function<int(qcmdevent&)>& owner, qcmdevent& c) { return owner ? owner(c) : 0; }

bool inRange(int32_t id, int32_t low, int32_t high) { return id >= low && id <= high; }

// Message 1039 to the focused field and, when it does not take it, to its window field.
void editCommand(uintptr_t kind, intptr_t command)
{
    const SVCcommands& s = owners();
    fldbasic* focus = SVCask(s.focusField, (fldbasic*)nullptr);
    if (!focus || !s.askField)
        return;
    if (s.askField(focus, 1039, kind, command) == 0)
        if (fldbasic* window = SVCask(s.windowFieldOf, (fldbasic*)nullptr, focus); window && window != focus)
            s.askField(window, 1039, kind, command);
}

// ---- commands with work of their own

int closeLibraries(qcmdevent& c)
{
    const SVCcommands& s = owners();
    CMDactivateTask(c);
    bool closed = c.library ? SVCask(s.closeLibrary, true, c.library, false) : SVCask(s.closeAll, true, false, false);
    return closed ? 0 : CMDerrCloseFailed;
}

// 25 libraries, 26 data files, 27 each by its type in column 2; one message per file that fails.
int openFiles(qcmdevent& c)
{
    const SVClists& lists = SVCserviceTable().lists;
    const SVCcommands& s = owners();
    void* list = c.data;
    c.data = nullptr;
    if (!list || !lists.rowCount || !lists.getText)
        return 0;
    str255 libraryType, dataType;
    RESloadString(440, libraryType);
    RESloadString(441, dataType);
    int32_t rows = lists.rowCount(list);
    for (int32_t row = 1; row <= rows; ++row) {
        str255 name, type;
        lists.getText(list, row, 1, name);
        lists.getText(list, row, 2, type);
        bool asLibrary = c.command == 25 || (c.command == 27 && type.compare(libraryType, true) == 0);
        bool asData = c.command == 26 || (c.command == 27 && type.compare(dataType, true) == 0);
        int error = 0;
        void* library = nullptr;
        if (asLibrary) {
            error = SVCask(s.openLibrary, 0, name, true, library);
            if (!error && c.command == 27)
                SVCtell(s.activateTask, library);
        } else if (asData) {
            error = SVCask(s.openDataFile, 0, name);
        }
        if (error > 99 && error != 1285) {  // 1285: the opener has told the user already
            str255 message, reason;
            RESloadString(1597, message);
            message.markersToNul();
            message.insertstrNul(name);
            ERRgetText(error, nullptr, reason);
            message.concat(reason);
            showText(message, iconExclamation);
        }
    }
    SVCtell(lists.destroy, list);
    return 0;
}

int taskNotification(qcmdevent& c)
{
    const SVCcommands& s = owners();
    auto notification = int32_t(reinterpret_cast<intptr_t>(c.data));
    if (notification == 1126)
        if (fldbasic* focus = SVCask(s.focusField, (fldbasic*)nullptr); focus && s.askField)
            s.askField(focus, 1069, 0, 0);
    SVCtell(s.notifyTasks, notification, c.value);
    return 0;
}

int showInspector()
{
    const SVCcommands& s = owners();
    if (SVCask(s.allowsInspector, false)) {
        SVCtell(SVClibraryServices().sendIdeEvent, "$v4_showproperties", str15("", STRtagInternal));
        return 0;
    }
    editCommand(1, 4);
    return 0;
}

// 1533: the design browser's command of the configured entry whose text is the data text.
int browserEntry(qcmdevent& c)
{
    auto* text = static_cast<str255*>(c.data);
    c.data = nullptr;
    if (!text)
        return 0;
    int error = 0;
    for (int id = 1050; id <= 1059; ++id) {
        str255 entry;
        CFGgetText(4, id, entry, str15("", STRtagInternal));
        if (!entry.isEmpty() && entry.compare(*text, true) == 0) {
            qcmdevent browser(5960 + (id - 1050));
            browser.library = c.library;
            error = ask(owners().ide, browser);
            break;
        }
    }
    delete text;
    return error;
}

// 8000, 8002: a marker command at the head of the queue while the event state is reset.
int resetEvents(qcmdevent& c)
{
    qeventqueue* queue = c.owner;
    if (!queue) {
        const SVCthreads& t = SVCserviceTable().threads;
        qcontext* main = t.mainContext ? t.mainContext() : nullptr;
        queue = main && SVCexecServices().queueOf ? SVCexecServices().queueOf(main) : nullptr;
    }
    auto* marker = new qcmdevent(8000);
    uint32_t serial = marker->serial;
    if (queue)
        queue->pushHead(marker);
    SVCtell(owners().resetEventState);
    if (!queue)
        delete marker;
    else if (queue->head() == marker && marker->serial == serial)
        delete marker;
    return 0;
}

int showContextError()
{
    int32_t number = 0;
    str255 text;
    RTgetErrCode(number, text);
    if (number == 0)
        return 0;
    if (text.isEmpty())
        ERRgetText(number, nullptr, text);
    showText(text, iconInformation);
    RTsetErrCode(0, nullptr);
    return 0;
}

// 8007: the focused field's window comes forward, unless an event message of the running context
// for that field still waits for its handler.
int bringFocusForward()
{
    const SVCcommands& s = owners();
    fldbasic* focus = SVCask(s.focusField, (fldbasic*)nullptr);
    if (!focus)
        return 0;
    if (evtmessage* m = EVTcurrentMessage(); m && m->liveField() == focus && m->waiting)
        return 0;
    SVCtell(s.fieldEvent, 4, focus);
    SVCtell(s.bringWindowForward, focus);
    return 0;
}

int quit(qcmdevent& c);

// Commands that work on a library: without one (none given and none open) they report 22278.
bool needsLibrary(int32_t id)
{
    switch (id) {
    case 30:
    case 52:
    case 64:
    case 90:
    case 107:
    case 111:
    case 1912:
    case 3000: return true;
    default: return inRange(id, 5002, 5010);
    }
}

// Commands whose work is done here; handled is false for the others.
int ownWork(qcmdevent& c, bool& handled)
{
    const SVCcommands& s = owners();
    handled = true;
    int32_t id = c.command;
    static constexpr int32_t fieldCodes[] = {105, 100, 101, 102, 103, 104};
    if (inRange(id, 1, 6)) {
        SVCtell(s.fieldEvent, fieldCodes[id - 1], nullptr);
        return 0;
    }
    if (inRange(id, 1901, 1911) || id == 1913) {
        if (SVCask(SVCdebuggerServices().isActive, false))
            return ask(s.debugger, c);
        SYSbeep();
        return 0;
    }
    switch (id) {
    case 0: return 0;
    case 9:
    case 19: return quit(c);
    case 22: return closeLibraries(c);
    case 25:
    case 26:
    case 27: return openFiles(c);
    case 28: return taskNotification(c);
    case 42: SVCtell(s.fieldEvent, 23, SVCask(s.topWindowField, (fldbasic*)nullptr)); return 0;
    case 66: return showInspector();
    case 67: return CMDerrNotHere;
    case 68:
        if (SVCask(s.inspecting, false))
            SVCtell(s.detachInspector);
        return 0;
    case 75:
    case 77:
    case 78:
        editCommand(1, id == 75 ? 3 : id == 77 ? 2 : 1);
        if (id != 77)
            SVCtell(s.updateMenuStates);
        return 0;
    case 81:
    case 82:
    case 83: {
        int mode = id == 81 ? 1 : id == 82 ? 2 : 4;
        RTsetMode(mode, false, false);
        SVCtell(SVCserviceTable().root.switchWindowModes, mode);
        return 0;
    }
    case 1528:
    case 1529: CMDactivateTask(c); return ask(s.dialogs, c);
    case 1533: return browserEntry(c);
    case 8000:
    case 8002: return resetEvents(c);
    case 8001: SVCtell(s.deferredFieldWork); return 0;
    case 8004: return showContextError();
    case 8005: SVCtell(s.toolbarRefresh); return 0;
    case 8006:
        if (SVCask(s.classNotice, false))
            showNumberedText(8741, iconInformation);
        SVCtell(s.clearExternalPending);
        return 0;
    case 8007: return bringFocusForward();
    case 8008: return ask(s.fields, c);
    case 8009: return ask(s.windows, c);
    case 8010:
    case 10152: return ask(s.classes, c);
    case 12000: return ask(s.webRequest, c);
    case 32000: showNumberedText(32000, iconInformation); return 0;
    default: handled = false; return 0;
    }
}

// The layer that owns a command, or null.
const std::function<int(qcmdevent&)>* ownerOf(int32_t id)
{
    const SVCcommands& s = owners();
    switch (id) {
    case 10:
    case 11:
    case 30:
    case 49:
    case 91:
    case 93:
    case 680:
    case 701:
    case 1520:
    case 1550:
    case 8003: return &s.windows;
    case 52:
    case 61:
    case 62:
    case 660:
    case 661:
    case 662:
    case 663:
    case 664: return &s.classes;
    case 60:
    case 630:
    case 631:
    case 1500:
    case 1503:
    case 1600:
    case 29051: return &s.ide;
    case 63:
    case 669:
    case 1200:
    case 1400:
    case 1700:
    case 1820: return &s.dataTools;
    case 64:
    case 79:
    case 90: return &s.print;
    case 92: return &s.dialogs;
    case 130:
    case 131:
    case 132:
    case 133:
    case 1912:
    case 6005: return &s.external;
    case 134:
    case 9000: return &s.dde;
    case 43:
    case 47:
    case 48:
    case 681:
    case 682:
    case 683:
    case 29052: return &s.platform;
    case 1920:
    case 1922:
    case 3000:
    case 3004:
    case 4000:
    case 4015: return &s.debugger;
    case 6007: return &s.fields;
    default: break;
    }
    if (inRange(id, 8500, 8520))
        return &s.windows;
    if (inRange(id, 29080, 29179))
        return &s.ide;
    if (inRange(id, 5002, 5010))
        return &s.methods;
    if (inRange(id, 5900, 5920) || inRange(id, 5930, 5950) || inRange(id, 5980, 5999) || inRange(id, 24501, 24599))
        return &s.classes;
    return nullptr;
}

int handOver(qcmdevent& c, bool& handled)
{
    const SVCcommands& s = owners();
    handled = true;
    int32_t id = c.command;
    switch (id) {
    case 20:
    case 23: CMDactivateTask(c); return ask(s.dialogs, c);
    case 21: SVCtell(s.redrawAll); return ask(s.classes, c);
    case 65:
        if (fldbasic* focus = SVCask(s.focusField, (fldbasic*)nullptr); focus && s.askField)
            if (s.askField(focus, 1039, 2, 7) != 0)
                return 0;
        return ask(s.dialogs, c);
    default: break;
    }
    if (inRange(id, 7000, 7999))
        return 0;
    if (const auto* owner = ownerOf(id))
        return ask(*owner, c);
    handled = false;
    return 0;
}

int quit(qcmdevent& c)
{
    const SVCcommands& s = owners();
    if (SVCask(s.debuggerRefusesQuit, false))
        return 0;
    if (SVCask(s.mustAskBeforeQuit, false) && !askNoYes(25280))
        return 0;
    SVCtell(s.closeTasks);
    if (c.command == 9 && !c.data && SVCask(s.menusRestricted, false)) {
        SYSbeep();
        return 0;
    }
    CMDactivateTask(c);
    if (SVCask(s.runningCalls, 0) > 0) {
        // The methods stop first; the main loop sends 19 when it is idle.
        if (c.command != 19 && !askNoYes(1581))
            return 0;
        SVCtell(s.setQuitRequest);
        return 0;
    }
    SVCtell(s.closeWindowsForQuit);
    bool closed = SVCask(s.librariesAgree, true) && SVCask(s.closeAll, true, true, true);
    if (!closed) {
        if (c.command == 9 && !askNoYes(1581))
            return 0;
        if (!SVCask(s.closeAll, true, true, true))
            return 0;
    }
    return SVCask(s.closeDown, 0);
}

}  // namespace

// ---- qcmdevent

qcmdevent::qcmdevent(int32_t id) : qevent(EVTkindCommand), command(id) {}

qevent* qcmdevent::clone() const
{
    auto* c = new qcmdevent(command);
    c->key = key;
    c->library = library;
    c->classRef = classRef;
    c->data = data;
    c->value = value;
    // The text of 1533 is freed when the command runs: each copy gets its own.
    if (command == 1533 && data)
        c->data = new str255(*static_cast<const str255*>(data));
    return c;
}

void qcmdevent::setCommand(int32_t id, void* d, int32_t v)
{
    command = id;
    data = d;
    value = v;
}

void qcmdevent::setKey(const qkey& k) { key = k; }

void qcmdevent::run()
{
    if (!library && !classRef.isNull())
        library = classRef.library;
    bool handled = false;
    int error = 0;
    if (needsLibrary(command) && !library && !SVCask(owners().libraryOpen, false)) {
        handled = true;
        error = CMDerrNoLibrary;
    }
    if (!handled)
        error = ownWork(*this, handled);
    if (!handled)
        error = handOver(*this, handled);
    if (!handled)
        SYSbeep();
    if (error > 99)
        showError(error);
    dispose();
}

void CMDdispatch(qcmdevent* command)
{
    if (command)
        command->run();
}

void CMDactivateTask(const qcmdevent& command) { SVCtell(owners().activateTask, command.classRef.library); }

qevent* CMDmake(int32_t id) { return new qcmdevent(id); }

qevent* CMDmakeForLibrary(int32_t id)
{
    auto* c = new qcmdevent(id);
    c->library = SVCask(SVCserviceTable().root.runningLibrary, (void*)nullptr);
    return c;
}

void CMDrun(int32_t id) { (new qcmdevent(id))->run(); }

// ---- command states

int32_t CMDstate(int32_t id, uint8_t& disabled, uint8_t& unavailable, uint8_t& checked)
{
    const SVCcommands& s = owners();
    const RTapplication& app = RTapp();
    disabled = unavailable = checked = 0;
    bool noLibrary = !SVCask(s.libraryOpen, false);
    bool shared = app.sharedFiles;
    if ((id >= 1901 && id <= 1911) || id == 1913 || id == 108) {
        if (SVCask(SVCdebuggerServices().isActive, false))
            SVCtell(s.debuggerState, id, disabled, unavailable, checked);
        else
            unavailable = 1;
        return id;
    }
    if (id >= 5002 && id <= 5010) {
        disabled = noLibrary;
        return id;
    }
    switch (id) {
    case 20: disabled = shared; break;
    case 23:
        unavailable = app.noWrite;
        disabled = !app.noWrite && shared;
        break;
    case 61: unavailable = app.noWrite; break;
    case 66: disabled = !SVCask(s.windowOpen, false, 63); break;
    case 81:
    case 82:
    case 83: checked = app.mode == (id == 81 ? 1 : id == 82 ? 2 : 4); break;
    case 114: disabled = shared || noLibrary; break;
    case 116: disabled = SVCask(s.externalFieldFlag, false); break;
    case 1400:
        unavailable = SVCask(s.designLibraryOpen, false);
        disabled = app.dataToolsRestricted;
        break;
    case 1700:
    case 1820: disabled = !SVCask(s.canExport, false); break;
    case 3004: disabled = !SVCask(s.findCanContinue, false) || shared || noLibrary; break;
    case 3000:
    case 22:
    case 75:
    case 76:
    case 77:
    case 1504: disabled = shared || noLibrary; break;
    case 30:
    case 52:
    case 64:
    case 90:
    case 107:
    case 111:
    case 1912: disabled = noLibrary; break;
    case 23000: disabled = 1; break;
    default: break;
    }
    return id;
}
