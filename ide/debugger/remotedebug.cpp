// The remote debugging editor of web client tasks: client positions, the stack's frames, the
// modal wait for the developer's choice and the rows that go back to the client.
#include "ide/debugger/remotedebug.h"

#include <map>

#include "core/command.h"
#include "fields/container.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugoptions.h"
#include "ide/debugger/debugpanes.h"
#include "ide/debugger/tracewindow.h"
#include "ide/methodeditor/medmarks.h"
#include "menus/fieldcommands.h"
#include "menus/menu.h"
#include "core/errnums.h"
#include "ide/idenums.h"
#include "ide/methodeditor/medshared.h"
#include "exec/tasks.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "os/message.h"
#include "core/queue.h"
#include "core/services.h"
#include "calc/valueref.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "exec/methodcall.h"
#include "platform/mainloop.h"
#include "platform/shell.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/remoteform.h"
#include "values/fldval.h"
#include "windows/prompt.h"
#include "windows/wrfmt.h"

namespace {

// These numbers go out as the code of a reply row: the position to go on from, a plain and a
// one-time breakpoint, the run-to position, and the state of the two option windows.
constexpr int codePosition = 101, codeRunTo = 104, codeBreakpoint = 102, codeOneTime = 103, codeWindows = 105;
constexpr int quitCommand = 9;
constexpr int optionFirstWindow = 1913, optionSecondWindow = 1901;
// Frame n has the command frameCommandBase + n, so RDEcommand gets the frame back by subtracting
// the base. Frames start at 1 because 0 means that no frame is selected.
constexpr int frameCommandBase = DBGshowStackCall, firstFrameCommand = frameCommandBase + 1,
              lastFrameCommand = frameCommandBase + RDEmaxStackItems;

// The editor of each task that stopped (the task's reference to it).
std::map<const remotetaskinst*, remotedebugeditor*>& editors()
{
    // The map is allocated and not deleted, so it still exists while static objects are destroyed
    // at exit and an editor destroyed that late can look itself up.
    static auto* m = new std::map<const remotetaskinst*, remotedebugeditor*>;
    return *m;
}

// The editor that waits for the developer (at most one: the wait is modal).
remotedebugeditor*& waiting()
{
    // Set by RDErunModal. RDEendModal and RDEdestroy clear it if it still names their editor, so
    // RDEcatchQuit does not reach an editor that has stopped waiting.
    static remotedebugeditor* e = nullptr;
    return e;
}

// A row or column outside the list, or a cell that does not convert to an integer, reads as 0. A
// shorter row therefore yields a position with zeros in it, which RDEfindMethod rejects through
// its method test (0 is below 1).
int32_t cellInteger(qlist& list, int32_t row, int col)
{
    if (row < 1 || row > list.rowCount() || col > list.colCnt())
        return 0;
    fldvalbuf v;
    list.getColVal(row, col, 127, 0, v);
    bool ok = false;
    const int32_t n = v.getLongConv(ok);
    return ok ? n : 0;
}

// The position's values from column first on: in a message row the depth and the item are
// packed in the last column, in a frame they have a column each.
RDEclientPosition readFrom(qlist& list, int32_t row, int first, bool packedLevel)
{
    RDEclientPosition p;
    p.instanceId = cellInteger(list, row, first);
    p.overallItem = cellInteger(list, row, first + 1);
    p.method = cellInteger(list, row, first + 2);
    p.extra = cellInteger(list, row, first + 3);
    p.line = cellInteger(list, row, first + 4);
    if (packedLevel) {
        // The unsigned type keeps the shift from dragging a sign along. For example 65539
        // (0x00010003) gives depth 1 and item 3, and 65535 gives depth 0 and item -1, because the
        // int16_t casts restore the sign of each half.
        const uint32_t packed = uint32_t(cellInteger(list, row, first + 5));
        p.depth = int16_t(packed >> 16);
        p.item = int16_t(packed & 0xFFFF);
    } else {
        // A frame row is one column longer than the packed form, with the depth before the item.
        // RDEremoteStop fills its substitute frame in the same order, so both have to change
        // together.
        p.depth = int16_t(cellInteger(list, row, first + 5));
        p.item = int16_t(cellInteger(list, row, first + 6));
    }
    return p;
}

// The line is left out on purpose: callers that need it compare it separately, and a frame has to
// match wherever the cursor is in its method.
bool sameMethod(const DBGposition& a, const DBGposition& b)
{
    return a.library == b.library && a.classNumber == b.classNumber && a.item == b.item && a.method == b.method;
}

// Unlike sameMethod this compares client positions, so the form instance and the line count too.
// The overall item and extra are not compared.
bool samePlace(const RDEclientPosition& a, const RDEclientPosition& b)
{
    return a.instanceId == b.instanceId && a.item == b.item && a.depth == b.depth && a.method == b.method &&
           a.line == b.line;
}

// A missing stack counts as no frames, so a range check against this count also covers the time
// between two stops.
int32_t frameCount(const remotedebugeditor& e) { return e.stack ? e.stack->rowCount() : 0; }

// The item counts of the classes above the level: what a client counts items across.
int32_t itemsAbove(forminst& form, int depth)
{
    // The sum turns an item number within one class into the client's overall number: with 4 and 6
    // fields in the levels after this one, item 2 becomes 12. A class whose format reports an
    // error adds nothing.
    int32_t count = 0;
    for (instlevel* l = form.levelAt(depth + 1); l; l = l->next.get()) {
        int error = 0;
        wrfmt format(l->cls.library, l->cls.number, false, &error);
        if (!error)
            count += WRFMTfieldCount(format);
    }
    return count;
}

// The method editor's line of a client line: the cursor's line of the shown method.
int32_t cursorLine(const remotedebugeditor& e) { return e.currentLine; }

// The shown method as a client position of the frame that runs it (false when no frame does).
bool cursorPosition(remotedebugeditor& e, RDEclientPosition& out)
{
    // The result is the matching frame's position with its line replaced by the cursor's.
    // Instance, depth and extra come from the frame, since the editor's own position does not hold
    // them.
    DBGposition here;
    if (!MEDlinePosition(e, cursorLine(e), here))
        return false;
    const int frame = RDEfindFrame(e, here);
    if (!frame || !RDEframeAt(*e.stack, frame, out))
        return false;
    out.line = cursorLine(e);
    return true;
}

// The editor's context shows the frame's method: its variables are the frame's to show.
bool showsFrameMethod(remotedebugeditor& e, const DBGposition& at)
{
    DBGposition shown;
    return e.context.methodCall && MEDlinePosition(e, 1, shown) && sameMethod(shown, at);
}

// No call, or one that is no longer valid, counts as no variables, so the loops that copy values
// do nothing.
int variableCount(remotedebugeditor& e)
{
    auto* call = static_cast<methodcall*>(e.context.methodCall);
    return call && methodcall::isValid(call) ? RECDEFcolumnCount(call->variables()) : 0;
}

// Variable n of the method (1 on), found by its name as the values pane finds it.
bool variableRef(remotedebugeditor& e, int number, FVALREF& ref)
{
    auto* call = static_cast<methodcall*>(e.context.methodCall);
    if (!call || !methodcall::isValid(call) || !call->variables())
        return false;
    // A name may also resolve to something outside the method. Demanding a local reference keeps
    // such a field from being read or overwritten in place of the variable.
    str255 name;
    RECDEFgetColumnName(*const_cast<recdef*>(call->variables()), number, name);
    return !name.isEmpty() && DMresolveName(e.context, name, ref, false) && ref.getKind() == REFkindLocal;
}

// The frame's values row (column 1): a copy the caller owns, or null.
std::unique_ptr<qlist> frameValues(remotedebugeditor& e, int frame)
{
    // The cell's type is tested first, so a frame without a list of values gives null and its
    // callers leave early. As the result is a copy, changes to it reach the stack only when it is
    // put back, as keepFrameValues does.
    fldvalbuf cell;
    e.stack->getColVal(frame, RDEcolFrameLocals, 127, 0, cell);
    return std::unique_ptr<qlist>(cell.type() == fftList ? cell.getList(true, true, false) : nullptr);
}

// The values the developer looked at or changed go back into the frame, for the client.
void keepFrameValues(remotedebugeditor& e, int frame, const DBGposition& at)
{
    std::unique_ptr<qlist> values = frameValues(e, frame);
    if (!values || values->rowCount() < 1 || !showsFrameMethod(e, at))
        return;
    // Column n belongs to variable n. With 5 columns and 3 variables just the first 3 are updated;
    // the other columns, and those whose variable cannot be resolved, keep the values they had.
    const int count = std::min(values->colCnt(), variableCount(e));
    for (int n = 1; n <= count; ++n) {
        FVALREF ref;
        if (!variableRef(e, n, ref))
            continue;
        fldvalbuf v;
        DMgetFieldVal(ref, 0, 0, v);
        values->putColVal(1, n, v);
    }
    fldvalbuf cell;
    // The list goes from the unique_ptr to the cell here, so values is empty afterwards and must
    // not be used again.
    cell.setList(values.release(), true, true);
    e.stack->putColVal(frame, RDEcolFrameLocals, cell);
}

// The frame's values go into the variables the editor shows; a field the client names by its
// notation ("$clientnotation" and a path) becomes a reference to that field of the form.
void showFrameValues(remotedebugeditor& e, int frame, const DBGposition& at, appinst* instance)
{
    std::unique_ptr<qlist> values = frameValues(e, frame);
    if (!values || values->rowCount() < 1)
        return;
    // A new context instance leaves the editor without the call that names the method's
    // variables.
    if (!e.context.methodCall)
        MEDrebuildContext(e);
    // Tested after the rebuild above, because showsFrameMethod fails as long as the context has no
    // method call.
    if (!showsFrameMethod(e, at))
        return;
    // The variables must exist before the loop below resolves them by name and writes into them.
    if (auto* call = static_cast<methodcall*>(e.context.methodCall); call && methodcall::isValid(call))
        call->makeVariables();
    const int count = std::min(values->colCnt(), variableCount(e));
    for (int n = 1; n <= count; ++n) {
        FVALREF ref;
        if (!variableRef(e, n, ref))
            continue;
        fldvalbuf v;
        values->getColVal(1, n, 127, 0, v);
        fldvalbuf item;
        fftdesc type;
        // The notation is converted just for a character value meant for an item reference, and
        // only if the instance is a form. If one of these conditions or the conversion fails, the
        // value is stored as it came.
        auto* form = dynamic_cast<forminst*>(instance);
        if (form && v.type() == fftChar && DMgetFieldRefName(nullptr, ref, type, nullptr) && type.type == fftItemRef &&
            RTclientNotation(v, item, *form))
            DMputFieldVal(ref, item);
        else
            DMputFieldVal(ref, v);
    }
    MEDrefreshValuesPane(e);
}

}  // namespace

// ---- positions

bool RDEreadPosition(RDEclientPosition& out, qlist& message, int32_t row)
{
    // On failure out is left untouched, so a caller has to test the result before using the
    // position.
    if (row < 1 || row > message.rowCount())
        return false;
    out = readFrom(message, row, RDEcolPosition, true);
    return true;
}

// Returns 0 when the row was added and 1 when it was not; RDEsendState passes this on as its own
// error. The cells follow the order in which readFrom reads a packed position.
int RDEwritePosition(const RDEclientPosition& p, qlist& reply, int code)
{
    // Both halves go through uint16_t first. Otherwise a negative item would extend its sign over
    // the depth: item -1 at depth 2 has to give 0x0002FFFF.
    const int32_t packed = int32_t((uint32_t(uint16_t(p.depth)) << 16) | uint16_t(p.item));
    const int32_t values[] = {p.instanceId, p.overallItem, p.method, p.extra, p.line, packed};
    fldvalbuf cells[6];
    std::vector<fldval*> row;
    for (int i = 0; i < 6; ++i) {
        cells[i].setLong(values[i]);
        row.push_back(&cells[i]);
    }
    // The added row is recognised by the count having grown by exactly one.
    const int32_t before = reply.rowCount();
    FORMaddListRow(reply, code, row);
    return reply.rowCount() == before + 1 ? 0 : 1;
}

// Frames count from 1, the newest first; the caller of frame n is frame n + 1. Out is unchanged
// when the frame does not exist.
bool RDEframeAt(qlist& stack, int32_t frame, RDEclientPosition& out)
{
    if (frame < 1 || frame > stack.rowCount())
        return false;
    out = readFrom(stack, frame, RDEcolFramePosition, false);
    return true;
}

// Translates a client position into a library position through the task's form and its class level
// at the given depth. It returns the form, or null when the form, the level, its library or the
// method is missing.
appinst* RDEfindMethod(remotetaskinst& task, const RDEclientPosition& p, DBGposition& out)
{
    out = DBGposition{};
    // Method 0 is a real method in this numbering, so -1 marks a position that was not found.
    // Callers that ignore the returned instance, such as RDElineState, depend on it.
    out.method = -1;
    forminst* form = FORMfind(task, p.instanceId);
    instlevel* level = form && p.depth >= 0 ? form->levelAt(p.depth) : nullptr;
    if (!level || !level->cls.library || p.method < 1)
        return nullptr;
    out.library = level->cls.library;
    out.classNumber = level->cls.number;
    out.item = p.item;
    // Client methods count from 1 and library methods from 0: client method 3 is method 2 here.
    // RDEsendState adds the 1 again for breakpoints.
    out.method = int16_t(p.method - 1);
    // A line below 1 becomes 0, which stands for no particular line.
    out.line = p.line >= 1 ? p.line : 0;
    return form;
}

// Searches from the newest frame, so for a method that calls itself the innermost call wins.
// Frames whose form or method cannot be found are passed over. 0 means that no frame runs the
// method.
int RDEfindFrame(remotedebugeditor& e, const DBGposition& wanted)
{
    for (int32_t frame = 1; frame <= frameCount(e); ++frame) {
        RDEclientPosition p;
        DBGposition at;
        if (e.task && RDEframeAt(*e.stack, frame, p) && RDEfindMethod(*e.task, p, at) && sameMethod(at, wanted))
            return frame;
    }
    return 0;
}

// ---- the editor

remotedebugeditor::remotedebugeditor(tqappfile* library, int32_t classNumber, int16_t group, int16_t method,
                                     int32_t line)
    : methodeditor(library, classNumber, group, method, line, nullptr)
{
    remoteDebugging = true;
}

remotedebugeditor::~remotedebugeditor() { RDEdestroy(*this); }

// Takes the editor out of whatever still refers to it: the modal wait, the waiting pointer and the
// table of tasks. Running it a second time finds nothing left to release.
void RDEdestroy(remotedebugeditor& e)
{
    if (e.inModalLoop)
        RDEendModal(e, RDEresultGo);
    if (waiting() == &e)
        waiting() = nullptr;
    for (auto it = editors().begin(); it != editors().end(); ++it)
        if (it->second == &e) {
            editors().erase(it);
            break;
        }
    // The selected frame's values are saved while stack and task are still set. The stack belongs
    // to RDEremoteStop, so the editor just drops its pointer afterwards and does not delete the
    // list.
    if (e.selectedFrame && e.stack && e.task)
        keepFrameValues(e, e.selectedFrame, RDEframePosition(e));
    e.stack = nullptr;
    e.result = RDEresultGo;
}

uint16_t remotedebugeditor::lineMarkState(int line) const { return RDElineState(*this, line); }

uint16_t RDElineState(const remotedebugeditor& editor, int line)
{
    // The qualified name calls the base class directly; a plain virtual call would end up in this
    // function again.
    uint16_t state = editor.methodeditor::lineMarkState(line);
    auto& e = const_cast<remotedebugeditor&>(editor);
    DBGposition shown;
    if (!e.executionPointValid || !e.framePositionValid || !MEDlinePosition(e, line, shown) || !e.task)
        return state;
    DBGposition point, frame;
    RDEfindMethod(*e.task, e.executionPoint, point);
    RDEfindMethod(*e.task, e.framePosition, frame);
    // The execution point is tested first and wins when both marks fall on one line. It is shown
    // only while the selected frame belongs to the same form instance, as two instances of a class
    // share their method text.
    if (sameMethod(point, shown) && point.line == line && e.executionPoint.instanceId == e.framePosition.instanceId)
        return uint16_t(state | DBGmarkNewestAtGo);
    // The selected frame gets its own mark only when its extra differs from that of the execution
    // point, which tells it apart from the frame the client stopped in.
    if (e.executionPoint.extra != e.framePosition.extra && sameMethod(frame, shown) && frame.line == line)
        return uint16_t(state | DBGmarkCurrent);
    return state;
}

intptr_t remotedebugeditor::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    return RDEeventProc(*this, win, message, wp, lp, flag);
}

intptr_t RDEeventProc(remotedebugeditor& e, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // A toolbar control's command comes as a record (number, two values): the debugger's are
    // this editor's.
    if (message == FLDmCommand && wp == 0 && lp)
        if (const int command = int(reinterpret_cast<const intptr_t*>(lp)[0]); command >= DBGgo) {
            if (const int result = RDEcommand(e, command))
                RDEendModal(e, result);
            return 1;
        }
    // Here the command is in the low 16 bits of wp. Option commands go to the debugger's options,
    // other debugger commands to RDEcommand, and the three excepted ones fall through to the
    // method editor.
    if (message == FLDmCommand && wp != 0) {
        const int command = int(wp & 0xFFFF);
        if (command >= RDEoptionFirst && command <= RDEoptionLast) {
            DBGoptionCommand(e.cls.library, command);
            return 1;
        }
        if (command >= DBGgo && command != DBGshortcutWindow && command != RDEcmdKeptFirst &&
            command != RDEcmdKeptSecond) {
            // A nonzero result is the developer's answer to the client and ends the wait; 0 means
            // that the command was dealt with here and the client stays halted.
            if (const int result = RDEcommand(e, command))
                RDEendModal(e, result);
            return 1;
        }
    }
    return e.methodeditor::eventProc(win, message, wp, lp, flag);
}

void remotedebugeditor::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    RDEchildEvent(*this, child, event, result);
}

void RDEchildEvent(remotedebugeditor& e, fldbasic* child, fldevent& event, qevent*& result)
{
    // The debugger's shortcut keys answer the client.
    if (event.code == FLDevKey)
        if (const int command = DBGshortcutCommand(DBGloadShortcuts(false), event.key)) {
            if (const int chosen = RDEcommand(e, command))
                RDEendModal(e, chosen);
            // The empty event replaces the key's own result, and the return keeps the method
            // editor from handling the same key as well.
            result = &EVTemptyEvent;
            return;
        }
    // The base class goes first so that the clicked line is already the current one when the frame
    // is looked up below.
    e.methodeditor::handleChildEvent(child, event, result);
    // A click on a line selects the frame that runs the method now shown.
    if (child && child->number == MEDfieldLineList && e.stack && !e.inClick) {
        // The flag stops a line list event raised while the frame is being selected from starting
        // another selection. The frame is selected without show, because showing it would move the
        // editor from the clicked line to the frame's line.
        e.inClick = true;
        DBGposition here;
        if (MEDlinePosition(e, cursorLine(e), here))
            if (const int frame = RDEfindFrame(e, here))
                RDEselectFrame(e, frame, false, false);
        e.inClick = false;
    }
}

void remotedebugeditor::activate(bool on) { RDEreenterFrame(*this, on); }

// Deselecting saves the frame's values before the method editor is activated or deactivated, and
// selecting the frame again loads them into the variables afterwards. With no frame selected both
// selections do nothing.
void RDEreenterFrame(remotedebugeditor& e, bool on)
{
    const int frame = e.selectedFrame;
    RDEselectFrame(e, 0, false, false);
    e.methodeditor::activate(on);
    RDEselectFrame(e, frame, false, false);
}

remotedebugeditor* RDEcreate(remotetaskinst& task, const DBGposition& position)
{
    methodpos p;
    p.library = static_cast<tqappfile*>(position.library);
    p.classNumber = position.classNumber;
    p.group = position.item;
    p.method = position.method;
    p.line = position.line;
    auto* e = new (std::nothrow) remotedebugeditor(p.library, p.classNumber, p.group, p.method, p.line);
    if (!MEDopenEditor(e, p))
        return nullptr;
    e->task = &task;
    editors()[&task] = e;
    return e;
}

// Compares addresses without looking into the editor, so the question can also be asked of one
// that has closed. Null is reported as not open.
bool RDEisOpen(const remotedebugeditor* editor)
{
    bool open = false;
    MEDforEachEditor([&](methodeditor& e) {
        // Open is assigned anew for each editor visited, so the walk has to end at the match,
        // which the false result asks for.
        open = &e == editor;
        return !open;
    });
    return open;
}

remotedebugeditor* RDEeditorOf(const remotetaskinst& task)
{
    auto it = editors().find(&task);
    return it == editors().end() ? nullptr : it->second;
}

// The list is borrowed: the caller keeps it alive until it calls this again with null. Passing
// null first saves the selected frame's values into the list and then lets go of it.
void RDEsetStack(remotedebugeditor& e, qlist* stack)
{
    if (stack) {
        e.stack = stack;
        // Without this reset, frame 1 selected in an earlier stack would make RDEselectFrame
        // return at once, and the new stack's first frame would not be shown.
        e.selectedFrame = 0;
        RDEselectFrame(e, 1, true, true);
        return;
    }
    RDEselectFrame(e, 0, false, false);
    e.stack = nullptr;
}

// Frame 0 deselects, which also serves to save the current values. With show the editor goes to
// the frame's method; without it just the variables are loaded. Only a new stop sets the execution
// point, so walking the stack leaves the place to go on from alone.
void RDEselectFrame(remotedebugeditor& e, int frame, bool setExecutionPoint, bool show)
{
    if (frame == e.selectedFrame)
        return;
    if (frame < 0 || frame > frameCount(e))
        return;
    // This must come before framePosition is overwritten, as RDEframePosition still has to
    // describe the frame being left.
    if (e.selectedFrame && e.task)
        keepFrameValues(e, e.selectedFrame, RDEframePosition(e));
    e.selectedFrame = frame;
    if (!frame)
        return;
    RDEclientPosition p;
    RDEframeAt(*e.stack, frame, p);
    e.framePosition = p;
    e.framePositionValid = true;
    if (setExecutionPoint) {
        e.executionPoint = p;
        e.executionPointValid = true;
    }
    DBGposition at;
    appinst* instance = e.task ? RDEfindMethod(*e.task, p, at) : nullptr;
    if (!instance)
        return;
    // Without show the editor stays where it is, and showFrameValues loads nothing unless it
    // already shows this frame's method.
    if (!show) {
        showFrameValues(e, frame, at, instance);
        return;
    }
    // The context gets the form instance before the method is opened. The values can follow only
    // after MEDgoTo, since they are loaded just when the shown method is the frame's.
    MEDsetContextInstance(e, instance);
    MEDgoTo(e, static_cast<tqappfile*>(at.library), at.classNumber, at.item, at.method, at.line, instance, false,
            nullptr, false, true);
    // A one-time breakpoint goes once the client stopped at it.
    if (setExecutionPoint) {
        DBGposition here;
        if (MEDlinePosition(e, at.line, here))
            if (const int index = DBGfindBreakpoint(here);
                index >= 0 && DBGgetBreakpoints()[size_t(index)].oneTime)
                DBGcommand(DBGoneTimeHere, 0, true, false, &here, nullptr);
    }
    showFrameValues(e, frame, at, instance);
    e.broadcast(DBGnoteMarksChanged, 0, 0);
}

void RDEshowFrame(remotedebugeditor* e, remotetaskinst& task, const RDEclientPosition& position)
{
    DBGposition at;
    appinst* instance = RDEfindMethod(task, position, at);
    // The line is traced before the editor is tested, so tracing also works for a task that has no
    // editor.
    DBGtraceLine(at, nullptr, false);
    if (!e || !instance)
        return;
    MEDgoTo(*e, static_cast<tqappfile*>(at.library), at.classNumber, at.item, at.method, at.line, instance, false,
            nullptr, false, true);
    e->broadcast(DBGnoteMarksChanged, 0, 0);
}

DBGposition RDEframePosition(remotedebugeditor& e)
{
    // Stays a default position when no frame has been selected yet or the task has ended.
    DBGposition at;
    if (e.framePositionValid && e.task)
        RDEfindMethod(*e.task, e.framePosition, at);
    return at;
}

void RDEmoveExecutionPoint(remotedebugeditor& e)
{
    if (!e.stack)
        return;
    RDEclientPosition at;
    // When no frame runs the shown method the execution point stays where it was. The marks and
    // values are refreshed in either case.
    if (cursorPosition(e, at)) {
        e.executionPoint = at;
        e.executionPointValid = true;
    }
    e.broadcast(DBGnoteMarksChanged, 0, 0);
    MEDrefreshValuesPane(e);
}

void RDEsetTitle(remotedebugeditor& e)
{
    if (!e.task) {
        e.updateTitle();
        return;
    }
    str255 name;
    e.task->getName(name);
    e.title = MEDfill(MEDfill(MEDtext(RDEtextTitle), MEDplain(name)), e.className);
    if (e.windowObject)
        XWNDsetTitle(e.windowObject, MEDstr(e.title));
}

void RDEsetStatus(remotedebugeditor& e, int textNumber)
{
    const std::string text = textNumber ? MEDtext(textNumber) : std::string();
    DBGshowStatus(e, &text);
}

void RDEclearStatus(remotedebugeditor& e) { RDEsetStatus(e, 0); }

// Returns the answer for the client, or 0 when the client is to stay halted. It does not end the
// wait itself; its callers pass a nonzero result to RDEendModal.
int RDEcommand(remotedebugeditor& e, int command)
{
    switch (command) {
    case DBGgo:
    case DBGstepInto:
    case DBGstepOver:
    // Go, step into, step over and trace must be numbered in the same order as their results: the
    // command two after DBGgo gives RDEresultGo + 2. The commands that start from the cursor line
    // rely on the same order further down.
    case DBGtrace: return command - DBGgo + RDEresultGo;
    case DBGshowGoPoint: RDEmoveExecutionPoint(e); return RDEresultGo;
    case DBGgoPointHere: RDEmoveExecutionPoint(e); return 0;
    case DBGgoFromHere:
    case DBGstepIntoFromHere:
    case DBGstepOverFromHere:
    case DBGtraceFromHere: RDEmoveExecutionPoint(e); return command - DBGgoFromHere + RDEresultGo;
    case DBGgoToHere:
    case DBGtraceToHere:
        // If no frame runs the shown method, runToValid becomes false and the client goes on or
        // traces without a target. RDEsendState sends the target once and clears the flag.
        e.runToValid = cursorPosition(e, e.runTo);
        return command == DBGgoToHere ? RDEresultGo : RDEresultTrace;
    case DBGstepOut:
    // With frame 2 of 3 selected the target is the position of frame 3. The outermost frame has no
    // caller, so no target is sent.
    case DBGtraceOut:
        // The caller: the frame after the selected one.
        e.runToValid = e.selectedFrame >= 1 && e.selectedFrame < frameCount(e) &&
                       RDEframeAt(*e.stack, e.selectedFrame + 1, e.runTo);
        return command == DBGstepOut ? RDEresultGo : RDEresultTrace;
    case DBGbreakpointHere:
    case DBGoneTimeHere:
    case DBGclearAllBreakpoints:
    case DBGclearWatchFlags: {
        // Breakpoints and the go point work on the method shown at the cursor.
        const int frame = e.selectedFrame;
        // Deselecting first saves the frame's values, and the selection after the command loads
        // them again. The position is null when the cursor line has none.
        RDEselectFrame(e, 0, false, false);
        DBGposition here;
        const bool at = MEDlinePosition(e, cursorLine(e), here);
        DBGcommand(command, 0, true, false, at ? &here : nullptr, nullptr);
        RDEselectFrame(e, frame, false, false);
        return 0;
    }
    case DBGstop: return RDEresultStopMethod;
    case DBGstackDown:
        if (e.selectedFrame < frameCount(e))
            RDEselectFrame(e, e.selectedFrame + 1, false, true);
        return 0;
    case DBGstackUp:
        if (e.selectedFrame > 1)
            RDEselectFrame(e, e.selectedFrame - 1, false, true);
        return 0;
    case RDEcmdCloseTask: return RDEresultStop;
    default:
        // Frame commands beyond the present stack are harmless here, because RDEselectFrame
        // ignores a frame larger than the count.
        if (command >= firstFrameCommand && command <= lastFrameCommand)
            RDEselectFrame(e, command - frameCommandBase, false, true);
        return 0;
    }
}

void RDEmenuSetup(remotedebugeditor& e, int32_t menu, qmenuref ref)
{
    // The lines run as this editor's commands, in this and the going-on-from-a-line menu.
    if (qmenu* m = MENUfromRef(ref))
        m->factory = std::make_unique<MNUfieldCommandMaker>(&e);
    const bool stopped = e.stack && e.selectedFrame >= 1;
    const bool hasCaller = stopped && e.selectedFrame < frameCount(e);
    RDEclientPosition cursor;
    // True when the cursor is already on the execution point. Moving the point there, or going on
    // from there, would then change nothing, so those lines are disabled and the go point line is
    // ticked.
    const bool atPoint = stopped && e.executionPointValid && cursorPosition(e, cursor) &&
                         samePlace(cursor, e.executionPoint);
    switch (menu) {
    case DBGmenuDebug: {
        qmenuref from;
        if (MENUselect(from, DBGmenuFromLine)) {
            if (qmenu* m = MENUfromRef(from))
                m->factory = std::make_unique<MNUfieldCommandMaker>(&e);
            MENUrelease(from);
        }
        for (int32_t c : {DBGgo, DBGstepInto, DBGstepOver, DBGtrace, DBGstop, DBGshowGoPoint})
            MENUenableCommand(ref, c, stopped);
        for (int32_t c : {DBGstepOut, DBGtraceOut})
            MENUenableCommand(ref, c, hasCaller);
        MENUenableCommand(ref, DBGgoPointHere, stopped && !atPoint);
        MENUcheckCommand(ref, DBGgoPointHere, atPoint);
        MENUenableCommand(ref, DBGmenuFromLine, stopped && !atPoint);
        break;
    }
    // The old lines are removed before new ones are added, so opening the menu again does not pile
    // frames up. A separator precedes the first frame, and a frame whose method cannot be found is
    // shown by its number.
    case DBGmenuStack: {
        // The client's frames in place of the program's calls (at most 40).
        const qmenu* m = MENUfromRef(ref);
        for (int32_t line = 1; m && line <= DBGmenuLines; ++line)
            if (MENUlineOfCommand(*m, DBGstackLineBase + line))
                MENUdeleteCommand(ref, DBGstackLineBase + line);
        MENUenableCommand(ref, DBGstackDown, hasCaller);
        MENUenableCommand(ref, DBGstackUp, stopped && e.selectedFrame > 1);
        const int32_t shown = std::min<int32_t>(frameCount(e), RDEmaxStackItems);
        for (int32_t frame = 1; frame <= shown; ++frame) {
            RDEclientPosition p;
            DBGposition at;
            str255 text;
            if (e.task && RDEframeAt(*e.stack, frame, p) && RDEfindMethod(*e.task, p, at))
                DBGmethodLineText(at, false, text, nullptr);
            if (frame == 1)
                MENUappendLine(ref, 0, "");
            MENUappendLine(ref, DBGstackLineBase + frame, text.isEmpty() ? std::to_string(frame) : MEDplain(text), {},
                           true, frame == e.selectedFrame);
        }
        break;
    }
    default: break;
    }
}

// Does nothing unless the editor is waiting, so callers need not test that first. It just sets the
// flags; the loop in RDErunModal sees modalDone and returns the result.
void RDEendModal(remotedebugeditor& e, int result)
{
    if (!e.inModalLoop)
        return;
    e.modalDone = true;
    e.result = result;
    if (waiting() == &e)
        waiting() = nullptr;
    e.inModalLoop = false;
}

// Waits until a command, a quit or the closing of the window ends the halt, and returns the
// answer. Out is written only for a real answer; after a quit or a close it keeps what the caller
// put in.
int RDErunModal(remotedebugeditor& e, RDEclientPosition& out)
{
    DBGbringFrameToFront();
    // The flags and the result of the previous halt are cleared before the editor is made known as
    // waiting, so an old answer cannot end this wait.
    e.modalDone = false;
    e.quitCaught = false;
    e.inModalLoop = true;
    e.result = RDEresultNone;
    waiting() = &e;
    // The frame stays live: messages, and the commands that menus and toolbars queue, run; the
    // main context runs nothing meanwhile.
    bool answered = true;
    while (!e.modalDone && RDEisOpen(&e)) {
        if (APPquitFlag()) {
            answered = false;
            break;
        }
        // A queued command runs before the next message step, and continue makes the loop test
        // modalDone again after each one, so an answer takes effect at once.
        if (qeventqueue* q = EVTmainQueue(); q && q->isReady()) {
            q->process();
            continue;
        }
        APPmessageStep(true, false);
    }
    if (!RDEisOpen(&e))
        return RDEresultStop;  // the window closed
    if (waiting() == &e)
        waiting() = nullptr;
    e.inModalLoop = false;
    RDEclearStatus(e);
    // The quit command goes to the head of the queue, to run before commands already waiting
    // there. When the application's quit flag ended the loop instead, no command is queued.
    if (!answered || e.quitCaught) {
        // Quitting answers stop; the quit itself runs once the client has the answer.
        if (e.quitCaught)
            if (qevent* quit = SVCask(SVCserviceTable().commands.make, (qevent*)nullptr, quitCommand))
                if (qeventqueue* q = EVTmainQueue())
                    q->pushHead(quit);
        e.quitCaught = false;
        return RDEresultStop;
    }
    const int result = e.result;
    if (result == RDEresultGo)
        DBGrestoreForeground();
    if ((result == RDEresultStepInto || result == RDEresultStepOver) && e.task && e.executionPointValid)
        RDEshowFrame(&e, *e.task, e.executionPoint);
    // The execution point is returned and not the place of the stop, so a point the developer
    // moved becomes the line the client goes on from.
    out = e.executionPoint;
    e.broadcast(DBGnoteMarksChanged, 0, 0);
    return result;
}

// Returns true when a waiting editor took the quit over: the wait ends with stop, and RDErunModal
// queues the quit again. With no editor waiting it returns false and changes nothing.
bool RDEcatchQuit()
{
    remotedebugeditor* e = waiting();
    if (!e)
        return false;
    e->quitCaught = true;
    RDEendModal(*e, RDEresultStop);
    return true;
}

// Adds the run-to target if there is one, then the breakpoints that concern this task, and last
// the state of the two windows. The first row that cannot be added ends it with an error.
int RDEsendState(remotedebugeditor* e, remotetaskinst& task, qlist& reply, appinst* instance)
{
    if (e && e->runToValid) {
        // Cleared before the row is written, so the target is sent at most once even if writing it
        // fails.
        e->runToValid = false;
        if (int error = RDEwritePosition(e->runTo, reply, codeRunTo))
            return error;
    }
    for (const DBGposition& b : DBGgetBreakpoints()) {
        auto* library = static_cast<tqappfile*>(b.library);
        // Only enabled breakpoints with a real line and method in a remote form class are sent.
        // Those of classes without a form in this task are left out further down.
        if (b.disabled || !library || b.line < 1 || b.method < 0 ||
            library->getClassKind(b.classNumber) != LIBkindRemoteForm)
            continue;
        // The form of that class: the given one when it is, else the task's.
        const CLASSREF cls{library, b.classNumber};
        forminst* form = nullptr;
        int depth = 0;
        if (auto* given = dynamic_cast<forminst*>(instance); given && (depth = FORMclassLevel(*given, cls)) >= 0)
            form = given;
        else
            form = RTfindFormOfClass(task, cls, &depth);
        if (!form)
            continue;
        // The position is put into the client's terms: the method counts from 1, and the overall
        // item adds the fields of the levels above. Item 2 with 10 fields above is sent as overall
        // item 12, while item itself stays 2.
        RDEclientPosition p;
        p.instanceId = form->formId;
        p.item = b.item;
        p.overallItem = b.item + itemsAbove(*form, depth);
        p.method = b.method + 1;
        p.line = b.line;
        p.depth = int16_t(depth);
        if (int error = RDEwritePosition(p, reply, b.oneTime ? codeOneTime : codeBreakpoint))
            return error;
    }
    // The last two are there because DBGoptionState fills them in; only whether each option is on
    // is sent, as 1 or 0.
    bool first = false, second = false, disabled = false, unavailable = false;
    DBGoptionState(optionFirstWindow, first, disabled, unavailable);
    DBGoptionState(optionSecondWindow, second, disabled, unavailable);
    fldvalbuf a, b;
    a.setLong(first ? 1 : 0);
    b.setLong(second ? 1 : 0);
    const int32_t before = reply.rowCount();
    FORMaddListRow(reply, codeWindows, {&a, &b});
    return reply.rowCount() == before + 1 ? 0 : 1;
}

// ---- what the server asks

int RDEremoteStop(remotetaskinst& task, qlist& message, int32_t row, qlist& reply)
{
    RDEclientPosition stop;
    // A row that cannot be read lets the client go on, without a position row in the reply.
    if (!RDEreadPosition(stop, message, row))
        return RDEresultGo;
    DBGposition at;
    appinst* instance = RDEfindMethod(task, stop, at);
    // The stack comes with the stop; a stop without one is a stack of its own frame.
    std::unique_ptr<qlist> stack;
    {
        fldvalbuf cell;
        // The column is read only if the message has it; otherwise the cell stays without a list
        // and the substitute stack below is built.
        if (RDEcolStopStack <= message.colCnt())
            message.getColVal(row, RDEcolStopStack, 127, 0, cell);
        if (cell.type() == fftList)
            stack.reset(cell.getList(true, true, false));
    }
    if (!stack || stack->rowCount() < 1) {
        stack = std::make_unique<qlist>();
        // The substitute needs the columns of a real frame up to the last of the seven position
        // columns, so that RDEframeAt can read it like any other.
        for (int c = 1; c <= RDEcolFramePosition + 6; ++c) {
            fftdesc type{c == RDEcolFrameLocals || c == RDEcolFrameEvent ? fftList : fftInteger, 0, 0};
            int column = 0;
            stack->defineColumn(column, nullptr, &type, nullptr, nullptr, true);
        }
        int32_t r = 0;
        stack->addRow(&r);
        const int32_t values[] = {stop.instanceId, stop.overallItem, stop.method, stop.extra,
                                  stop.line,       stop.depth,       stop.item};
        for (int i = 0; i < 7; ++i) {
            fldvalbuf v;
            v.setLong(values[i]);
            stack->putColVal(r, RDEcolFramePosition + i, v);
        }
    }
    // A server, or a run with nobody at the screen, has no one to debug with: the client goes on
    // from where it stopped.
    if (!instance || APPserverMode() || !MISCinteractive()) {
        // The stop position goes back unchanged, and no editor is opened.
        RDEwritePosition(stop, reply, codePosition);
        return RDEresultGo;
    }
    remotedebugeditor* e = RDEeditorOf(task);
    // An editor that still has its window is used again, which keeps one window per task over many
    // stops; otherwise a new one is made and takes over the task's entry.
    if (e && e->windowObject)
        XWNDbringToFront(e->windowObject, 1, 0);
    else
        e = RDEcreate(task, at);
    if (!e) {
        RDEwritePosition(stop, reply, codePosition);
        return RDEresultGo;
    }
    e->task = &task;
    // The instance and title are set before the stack, because RDEsetStack selects frame 1 and
    // thereby shows its method and loads its values.
    MEDsetContextInstance(*e, instance);
    RDEsetTitle(*e);
    RDEsetStack(*e, stack.get());
    // After a step the client stops by itself at the next line; else at a breakpoint (said once
    // the method is shown, whose description the status line showed).
    RDEsetStatus(*e, e->result >= RDEresultStepInto && e->result <= RDEresultStopMethod ? RDEtextHaltedStep
                                                                                       : RDEtextHaltedBreak);
    RDEclientPosition out = stop;
    const int result = RDErunModal(*e, out);
    // The window may have closed during the wait, so the editor is touched only if it is still
    // open. It then has to give up the stack, which is freed when this function returns.
    if (RDEisOpen(e))
        RDEsetStack(*e, nullptr);
    if (result >= RDEresultGo && result <= RDEresultStopMethod)
        FLDbroadcast(DBGnoteMarksChanged, 0, 0);
    // After a stop there is nowhere to go on from, so the reply gets no position row. Any other
    // result sends the execution point the developer left.
    if (result != RDEresultStop)
        RDEwritePosition(out, reply, codePosition);
    return result;
}

int RDEremoteShow(remotetaskinst& task, qlist& message, int32_t row, qlist& reply)
{
    RDEclientPosition at;
    if (!RDEreadPosition(at, message, row))
        return 0;
    // A null editor is allowed: the line is still traced and the position still answered. This
    // request does not wait for the developer.
    remotedebugeditor* e = RDEeditorOf(task);
    RDEshowFrame(e, task, at);
    if (e)
        RDEclearStatus(*e);
    RDEwritePosition(at, reply, codePosition);
    return DBGglobal().breakPending ? 2 : 0;
}

int RDEremoteState(remotetaskinst& task, qlist& reply, appinst* form)
{
    return RDEsendState(RDEeditorOf(task), task, reply, form);
}

void RDEremoteTrace(int request, bool on)
{
    constexpr int switchTrace = 108, openWindow = 109, closeWindow = 110, traceLine = 111;
    // The window is toggled only when its state differs from the one asked for, so a repeated open
    // or close request does not reverse it.
    if (request == openWindow || request == closeWindow) {
        // Toggling the trace-always window sets tracing from it; the row's own switch comes after.
        if (DBGwindowIsOpen(DBGoptTraceAlways) != (request == openWindow))
            DBGtoggleWindow(DBGoptTraceAlways);
    }
    // This comes after the toggle, which sets tracing itself; in the other order the row's own
    // switch would be overwritten. A close request leaves tracing as the toggle left it.
    if (request == switchTrace || request == openWindow)
        DBGglobal().tracing = on;
    if ((request == openWindow || request == traceLine) && on)
        DBGshowTraceLog(0);
    else if (request == switchTrace && DBGtraceWindowOpen())
        DBGreloadTraceWindow();
}

void RDEremoteTaskEnds(remotetaskinst& task)
{
    remotedebugeditor* e = RDEeditorOf(task);
    // The entry goes first, so a later lookup no longer finds an editor for the ending task.
    editors().erase(&task);
    if (!e)
        return;
    // The task is cleared before the window closes, so that RDEdestroy and the frame functions do
    // not look up forms in a task that is ending. A wait still running is answered with stop
    // before the window goes.
    e->task = nullptr;
    RDEendModal(*e, RDEresultStop);
    FLDcloseWindow(e, false, 0);
}
