// The method editor's own commands (message 1031 with the command number): the dispatcher of
// commands 2201 to 2262 for the operations the editor has.
//
// Every command first marks the class as to be written back. Numbers the editor does not know do
// nothing. Commands 2250 to 2252 work on lines and 2258 to 2260 on methods, as the line list's and
// the method list's context menus give them.
#include <algorithm>
#include <cctype>

#include "core/ticks.h"
#include "exec/context.h"
#include "exec/methodcall.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/methodeditor/medfont.h"
#include "ide/methodeditor/medparam.h"
#include "ide/methodeditor/medshared.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugpanes.h"
#include "library/classcache.h"
#include "library/libfile.h"
#include "platform/xwnd.h"
#include "ide/classinterface/ifmwindow.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/medtoolbars.h"
#include "ide/methodeditor/medflags.h"
#include "ide/debugger/debugoptions.h"
#include "os/message.h"
#include "os/window.h"
#include "windows/messageboxes.h"

namespace {

enum : int {
    cmdSave = 2201,
    cmdSaveRelease = 2202,
    cmdToggleList = 2205,
    cmdCalledMethod = 2206,
    cmdDebugMargin = 2220,
    cmdViewCommands = 2226,
    cmdMethodIds = 2239,
    cmdWordTips = 2240,
    cmdLineChecking = 2242,
    cmdClassInterface = 2241,
    cmdStatusIcons = 2243,
    cmdViewDebugger = 2261,
    cmdParamWindow = 2224,
    cmdRevert = 2203,
    cmdRunMethod = 2211,
    cmdSwitchGroup = 2235,
    cmdToolbarMethod = 2234,
    cmdFonts = 2262,
    cmdCommentOut = 2221,
    cmdRestore = 2222,
    cmdAllGroups = 2230,
    cmdCutMethods = 2250,
    cmdCopyMethods = 2251,
    cmdPasteMethods = 2252,
    cmdSaveClass = 2253,
    cmdRevertClass = 2254,
    cmdCutLines = 2258,
    cmdCopyLines = 2259,
    cmdPasteLines = 2260,
};

constexpr int32_t firstCacheOnlyClass = 0xff00000;
constexpr int textCopyFailed = 4065;
constexpr int textRevertQuestion = 4002;
constexpr int textGroupAmbiguous = 25160, textGroupUnnamed = 25161;
// Command numbers: the editor's own end at 2299, and those above 3000 are the debugger's.
constexpr int lastEditorCommand = 2299, lastOwnCommand = 3000;
// The design editor takes the numbers it is forwarded shifted by this.
constexpr int designCommandShift = 2400;
constexpr int commandShowObjects = 2404;
// Window messages the editor takes beside commands.
enum : uint32_t { msgEditor = 1025, msgReadOnly = 1037, msgMenuCommand = 1039, msgStatusText = 16384 };
enum : uintptr_t { menuFile = 1, menuEdit = 2 };
enum : uintptr_t { editorReparse = 1, editorDescription = 99, readOnlyChanged = 41, statusFirstPane = 1 };
// The window is never made smaller than this.
constexpr int32_t minimumWidth = 560, minimumHeight = 500;

bool cacheOnly(const methodeditor& e) { return e.cls.number >= firstCacheOnlyClass; }

// The commands of the edit view end in view 101 (unless the view is fixed).
bool editView(int command)
{
    static const int commands[] = {MEDcmdInsert, MEDcmdDelete, MEDcmdInsertBefore, MEDcmdInsertAfter, MEDcmdNewLine,
                                   cmdCutLines, cmdPasteLines, cmdCutMethods, cmdPasteMethods};
    return std::find(std::begin(commands), std::end(commands), command) != std::end(commands);
}

// Insert and delete work on the method list's current node as the method.
void insertOrDelete(methodeditor& e, bool remove, int position)
{
    e.navigating = true;
    if (e.tree.currentNode >= 0 && size_t(e.tree.currentNode) < e.tree.nodes.size()) {
        const MEDtreeNode& n = e.tree.nodes[size_t(e.tree.currentNode)];
        if (n.child && n.id != e.currentMethod)
            MEDselectMethod(e, n.id, 1, 0);
    }
    MEDinsertOrDelete(e, remove, position);
    e.navigating = false;
}

}  // namespace

fldbasic* MEDdesignEditorOf(const methodeditor& e)
{
    if (!MEDhasClass(e.cls))
        return nullptr;
    LIBcacheEntry* entry = LIBcache::get().find(e.cls.library, e.cls.number);
    // The design editor's place holds a field while one is open (checked through the registry).
    void* editor = entry ? entry->editors[0] : nullptr;
    return editor && FLDisField(editor) ? static_cast<fldbasic*>(editor) : nullptr;
}

bool MEDforwardCommand(methodeditor& e, int command, intptr_t argument)
{
    fldbasic* design = MEDdesignEditorOf(e);
    if (!design)
        return false;
    xwnd* o = design->getWindowObject();
    if (command == commandShowObjects) {
        if (o)
            XWNDbringToFront(o, 1, 0);
        return true;
    }
    design->eventProc(design->fieldWindow, FLDmCommand, uintptr_t(command + designCommandShift), argument, 0);
    return true;
}

void MEDrunMethod(methodeditor& e)
{
    int16_t item = 0, method = 0;
    if (!MEDmarkKeys(e, item, method) || !MEDhasClass(e.cls)) {
        SYSbeep();
        return;
    }
    MEDsaveClass(e, false, true);
    // On the instance whose values the editor shows, else on the class.
    auto* call = e.contextInstance
                     ? new methodcall(e.contextInstance, e.cls.library, e.cls.number, item, item, method)
                     : methodcall::initForClass(e.cls.library, e.cls.number, item, method);
    if (qcontext* main = CTXmain())
        main->insertAfter(call, nullptr);
    else
        delete call;
}

namespace {

bool sameNameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void MEDswitchGroup(methodeditor& e)
{
    const methodtree& t = e.tree;
    if (t.currentNode < 0 || size_t(t.currentNode) >= t.nodes.size())
        return;
    const MEDtreeNode& node = t.nodes[size_t(t.currentNode)];
    int32_t group = node.child ? node.group : node.id;
    const auto row = std::find_if(e.groupTable.begin(), e.groupTable.end(),
                                  [&](const MEDgroupRow& g) { return g.group == group; });
    if (row != e.groupTable.end() && !MEDsameClass(row->cls, e.cls)) {
        // A group of another class (a superclass's field): the editor's class's group of that name.
        if (row->name.empty()) {
            MSGokText(textGroupUnnamed, true);
            return;
        }
        int found = 0;
        for (const MEDgroupRow& g : e.groupTable)
            if (MEDsameClass(g.cls, e.cls) && sameNameNoCase(g.name, row->name)) {
                group = g.group;
                ++found;
            }
        if (found != 1) {
            MSGokText(found ? textGroupAmbiguous : textGroupUnnamed, true);
            return;
        }
    }
    if (group != e.group)
        MEDgoTo(e, e.cls.library, e.cls.number, int16_t(group), -1, 0, nullptr, false, nullptr, false, false);
}

void MEDeditCommand(methodeditor& e, int which)
{
    if (e.locked)
        return;
    const bool methods = e.methodListFocused;
    switch (which) {
    case MEDeditUndo: e.undo(); break;
    case MEDeditCut:
        if (MEDcopySelected(e, methods) != 0) {
            MSGokText(textCopyFailed, true);
            break;
        }
        e.prepareClassChange();
        MEDremoveSelected(e, methods, true, nullptr);
        break;
    case MEDeditPaste:
        e.prepareClassChange();
        MEDpasteClipboard(e, methods, true);
        break;
    case MEDeditCopy:
        if (MEDcopySelected(e, methods) != 0)
            MSGokText(textCopyFailed, true);
        break;
    case MEDeditClear:
        if (methods && !MEDconfirmDeleteMethods(e, -1))
            break;
        e.prepareClassChange();
        MEDremoveSelected(e, methods, true, nullptr);
        break;
    default: break;
    }
}

void MEDrevertClass(methodeditor& e)
{
    if (!MEDhasClass(e.cls))
        return;
    // What the editor holds of the class is dropped with the cached record, which the library
    // then reads again as stored.
    e.lines.changed = false;
    e.lineCopy.clear();
    e.currentLine = 0;
    e.savePending = false;
    tqappfile::detachWindowEverywhere(&e);
    e.cls.library->dropClass(e.cls.number);
    e.broadcast(MEDnoteRecordReplaced, 0, 0);
    e.savePending = true;
}

bool MEDlistCommand(methodeditor& e, int command)
{
    if (command < MEDfirstCommand || command > MEDlastCommand)
        return false;
    e.savePending = true;
    switch (command) {
    case cmdSave:
    case cmdSaveRelease:
        if (cacheOnly(e))
            SYSbeep();
        else if (command == cmdSave || !FLDisDisabled(&e))
            MEDsaveClass(e, command == cmdSaveRelease, true);
        break;
    case cmdToggleList:
        MEDselectMethod(e, e.currentMethod, e.currentLine, 0);
        e.methodListShown = !e.methodListShown;
        MEDshowMethodList(e);
        break;
    case cmdCalledMethod: MEDgoToCalledMethod(e); break;
    case MEDcmdInsert: insertOrDelete(e, false, 0); break;
    case MEDcmdDelete: insertOrDelete(e, true, 0); break;
    case MEDcmdInsertBefore:
    case MEDcmdInsertAfter: insertOrDelete(e, false, command == MEDcmdInsertBefore ? 1 : 2); break;
    case MEDcmdNewLine: MEDnewLine(e); break;
    case cmdDebugMargin: MEDsetDebugMode(e, !e.debuggerMargin); break;
    case cmdViewCommands:
        MEDsetViewMode(e, e.view == MEDviewCommands ? MEDviewLines : MEDviewCommands, true);
        break;
    case cmdViewDebugger:
        MEDsetViewMode(e, e.view == MEDviewDebugger ? MEDviewLines : MEDviewDebugger, true);
        break;
    case cmdMethodIds:
        MEDshared().methodIds = !MEDshared().methodIds;
        MEDforEachEditor([](methodeditor& other) {
            MEDloadMethodTable(other, -1);
            return true;
        });
        break;
    case cmdParamWindow: MEDtoggleParamWindow(e); break;
    case cmdRunMethod: MEDrunMethod(e); break;
    case cmdSwitchGroup: MEDswitchGroup(e); break;
    case cmdToolbarMethod: MEDtakeToolbarMethod(e); break;
    case cmdRevert:
        if (cacheOnly(e))
            SYSbeep();
        else if (!FLDisDisabled(&e) && MSGnoYesText(textRevertQuestion, false))
            MEDrevertClass(e);
        break;
    case cmdFonts: MEDopenFontDialog(e); break;
    case cmdClassInterface:
        if (MEDhasClass(e.cls))
            IFMopen(e.cls, nullptr, nullptr);
        else
            SYSbeep();
        break;
    case cmdWordTips: MEDshared().wordTips = !MEDshared().wordTips; break;
    case cmdLineChecking:
        MEDshared().lineChecking = !MEDshared().lineChecking;
        e.broadcast(MEDnoteClassChanged, 0, 0);
        break;
    case cmdStatusIcons:
        MEDsetStatusIcons(e, !e.methodStatusIcons);
        e.tree.rebuildRequested = true;
        e.broadcast(MEDnoteClassChanged, 0, 0);
        e.tree.rebuildRequested = false;
        break;
    case cmdCommentOut:
    case cmdRestore: MEDcommentLines(e, command == cmdCommentOut); break;
    case cmdAllGroups:
        if (e.group != MEDgroupNone) {
            methodpos p;
            p.library = e.cls.library;
            p.classNumber = e.cls.number;
            MEDopenMethod(p, nullptr, nullptr);
        }
        break;
    case cmdCutLines:
    case cmdCutMethods: MEDcutSelected(e, command == cmdCutMethods); break;
    case cmdCopyLines:
    case cmdCopyMethods:
        if (MEDcopySelected(e, command == cmdCopyMethods) != 0)
            MSGokText(textCopyFailed, true);
        break;
    case cmdPasteLines:
    case cmdPasteMethods: MEDpasteClipboard(e, command == cmdPasteMethods, true); break;
    // The class's saving and reverting as the File menu runs them.
    case cmdSaveClass: MEDlistCommand(e, cmdSaveRelease); break;
    case cmdRevertClass: MEDlistCommand(e, cmdRevert); break;
    default: break;
    }
    if (editView(command))
        MEDsetViewMode(e, MEDviewCommands, false);
    return true;
}

void methodeditor::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    // The debugger's shortcut keys (go, step into, step over, trace, the line marks) work in
    // every editor while the debugger is on.
    if (event.code == FLDevKey && DBGisActive())
        if (const int command = DBGshortcutCommand(DBGloadShortcuts(false), event.key)) {
            // The commands that work on a line (breakpoints, the go point) take the current one.
            DBGposition here;
            if (!MEDlinePosition(*this, currentLine, here))
                here = DBGposition{};
            auto* shown = context.methodCall != namingCall ? static_cast<methodcall*>(context.methodCall) : nullptr;
            DBGcommand(command, 0, true, false, here.isEmpty() ? nullptr : &here, shown);
            result = &EVTemptyEvent;
            return;
        }
    if (DBGpaneEvent(*this, child, event.code) || MEDlistFieldEvent(*this, child, event.code)) {
        result = &EVTemptyEvent;
        return;
    }
    if (child && pane.field(child->number)) {
        MEDreadPaneList(*this, child);
        str255 text;
        FLDgetText(child, text);
        if (MEDpaneFieldEvent(*this, child->number, MEDplain(text), event.code)) {
            result = &EVTemptyEvent;
            return;
        }
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

intptr_t methodeditor::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // A toolbar control's command comes as a record (number, two values).
    if (message == FLDmCommand && wp == 0 && lp)
        return MEDtoolbarCommand(*this, int32_t(reinterpret_cast<const intptr_t*>(lp)[0])) ? 1 : 0;
    if (message == FLDmCommand && MEDlistCommand(*this, int(wp)))
        return 1;
    if (message == FLDmCommand && int(wp) > lastOwnCommand) {
        // The debugger's commands.
        DBGcommand(int(wp & 0xFFFF), int32_t(lp), true, false);
        return 1;
    }
    if (message == FLDmCommand && (int(wp) < MEDfirstCommand || int(wp) > lastEditorCommand)) {
        MEDforwardCommand(*this, int(wp), lp);
        return 1;
    }
    if (message == FLDmCommand)
        return 1;
    if (message == msgEditor && wp == editorReparse)
        MEDreparseLine(*this);
    if (message == msgEditor && wp == editorDescription) {
        // The status line asks whether the description may be edited (flag 2), or hands over the
        // edited text.
        if (flag == 2)
            return MEDaskEditDescription(*this) ? 1 : 0;
        if (flag != 1 && lp)
            return MEDsetMethodText(*this, MEDplain(*reinterpret_cast<const strxxx*>(lp))) == 0 ? 1 : 0;
    }
    if (message == msgMenuCommand && wp == menuEdit) {
        MEDeditCommand(*this, int(lp));
        return 1;
    }
    if (message == msgMenuCommand && wp == menuFile) {
        // Close and save, save, revert.
        static const int commands[] = {cmdSaveRelease, cmdSave, cmdRevert};
        if (lp >= 1 && lp <= 3)
            MEDlistCommand(*this, commands[lp - 1]);
        return 1;
    }
    if (message == msgReadOnly && wp == readOnlyChanged) {
        MEDsetReadOnly(*this, lp != 0);
        return 1;
    }
    if (message == msgStatusText && wp == statusFirstPane && lp) {
        statusText = MEDplain(*reinterpret_cast<const strxxx*>(lp));
        return 1;
    }
    const intptr_t result = fldDialogWindow::eventProc(win, message, wp, lp, flag);
    if (message == os::msg::getMinMaxInfo && lp) {
        auto* limits = reinterpret_cast<os::MinMax*>(lp);
        limits->minTrack.x = std::max<int32_t>(limits->minTrack.x, minimumWidth);
        limits->minTrack.y = std::max<int32_t>(limits->minTrack.y, minimumHeight);
    }
    return result;
}
