// The debugger's panes in the method editor: see debugpanes.h.
#include "ide/debugger/debugpanes.h"
#include "ide/debugger/remotedebug.h"

#include <algorithm>
#include <utility>

#include "core/memory.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "datafile/dmforwards.h"
#include "exec/context.h"
#include "exec/tasks.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/debugger/debugwatch.h"
#include "ide/idenums.h"
#include "ide/debugger/debugmarks.h"
#include "ide/debugger/debugshortcuts.h"
#include "ide/methodeditor/medmenus.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/icons.h"
#include "ide/methodeditor/medtoolbars.h"
#include "library/instance.h"
#include "menus/menu.h"
#include "menus/popup.h"
#include "platform/wndcomponents.h"
#include "server/tracelog.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"

namespace {

// Icons of the rows.
constexpr int32_t iconNewestCall = 1750, iconOlderCall = 1761;
// The breakpoint list's rows and the line marks (see DBGmarkIcons) use the same four icons, so
// both places show a breakpoint alike.
constexpr int32_t iconDisabled = 2133, iconOneTime = 1756, iconBreakpoint = 1758, iconWatch = 1757;
// Column layouts (titles, each followed by its width in three digits), the text of a watch with
// no calculation, the context menus' texts.
constexpr int textStackColumns = 22312, textBreakColumns = 22313, textNoCalculation = 22470;
constexpr int textBreakMenu = 20210, textLineMenu = 20200;
// The stack list's menu: its lines, and the question before a task is closed ("$" the name).
constexpr int textCloseTaskQuestion = 25150;
// Instance i, counted from 0, has command firstInstanceLine + i; DBGstackMenuSetup numbers the
// lines this way and DBGstackMenuCommand reverses it.
constexpr int32_t firstInstanceLine = DBGuseInstance + 1;
// Each number is the menu's title text, and the texts of its lines are built from the number after
// it.
constexpr int textDebugMenu = 20100, textBreakpointsMenu = 20300, textStackMenu = 20340;
// The pane bar's height above the lists.
constexpr int32_t paneBarHeight = 18;
// The first row of the stack list carries the command that shows the newest call.
constexpr int64_t firstStackCommand = 3346;
// The breakpoint list grows with the window's width.
constexpr uint32_t floatStretch = 2;
// The gap between the lists and the panes around them.
constexpr int32_t gap = 2;

std::string plain(strxxx& s)
{
    // The conversion happens in place, so the caller's string changes too. DBGshowStatus works on
    // a copy for this reason.
    s.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

std::string text(int number)
{
    str255 t;
    RESloadString(number, t);
    return plain(t);
}

std::string positionText(const DBGposition& p)
{
    str255 out;
    DBGmethodLineText(p, true, out, nullptr);
    return plain(out);
}

// A method line's text on one line of a menu.
std::string menuText(std::string t)
{
    std::replace(t.begin(), t.end(), '\t', ' ');
    return t;
}

// "Title150,Other300": the titles and the widths of the columns.
void applyColumns(fldhlist& list, const std::string& layout)
{
    std::string titles, widths;
    int count = 0;
    size_t start = 0;
    // The comparison includes the end, so an empty layout still gives one untitled column of width
    // 100, and a trailing comma gives one more. The example above gives titles "Title,Other",
    // widths "150,300" and a count of 2.
    while (start <= layout.size()) {
        size_t end = layout.find(',', start);
        if (end == std::string::npos)
            end = layout.size();
        std::string part = layout.substr(start, end - start);
        std::string width = "100";
        // The size test comes first because end() - 3 is valid only on a part that long. A part of
        // just three digits stays a title and gets width 100.
        if (part.size() > 3 && std::all_of(part.end() - 3, part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            width = part.substr(part.size() - 3);
            part.erase(part.size() - 3);
        }
        titles += (count ? "," : "") + part;
        widths += (count ? "," : "") + width;
        ++count;
        start = end + 1;
    }
    list.setColumnCount(count);
    list.setTitles(titles);
    list.setWidths(widths);
}

template <class L>
L* listOf(methodeditor& e, int32_t number)
{
    return dynamic_cast<L*>(WNDfieldByNumber(&e, number));
}

// Where the lists go: the command list's place and the command pane's below it, down to the
// debugger's pane container.
qrect panesArea(methodeditor& e)
{
    // Used when the editor has no command list to measure.
    qrect area{153, 157, 569, 340};
    if (fldbasic* commands = WNDfieldByNumber(&e, MEDpCommandList))
        FLDgetRectInParent(commands, area);
    if (fldbasic* lower = WNDfieldByNumber(&e, 91)) {
        qrect r{};
        FLDgetRectInParent(lower, r);
        // The lower pane limits the area only when it starts more than 8 units below the top;
        // otherwise the lists would be left with almost no height.
        if (r.top > area.top + 4 * gap)
            area.bottom = r.top - gap;
    }
    return area;
}

template <class L>
L* makeList(methodeditor& e, int32_t number, const qrect& place, int layout)
{
    FLDCREATE rec;
    rec.initFromParent(&e, nullptr);
    rec.number = number;
    rec.rect = place;
    rec.style |= FLDstyleVScroll;
    auto* list = new L(&rec, e);
    // Defaults and columns are set on the field before its window is created.
    list->setDefaults();
    applyColumns(*list, text(layout));
    list->createWindow(rec);
    return list;
}


// A chosen line of the debugger's menus, run once the menu has closed.
class paneCommand : public qevent {
public:
    explicit paneCommand(int32_t command) : qevent(EVTkindSendMessage), command_(command) {}
    void run() override
    {
        // The command is carried as a number and looked up only now, so DBGmenuCommand works on
        // the state after the menu has closed.
        DBGmenuCommand(command_);
        dispose();
    }
    qevent* clone() const override { return new paneCommand(command_); }

private:
    int32_t command_;
};

class paneCommandMaker : public menumaker {
public:
    // Command 0 belongs to lines that do nothing, such as separators, and gives no event.
    qevent* makeCommand(int32_t command) override { return command ? new paneCommand(command) : nullptr; }
};

// A chosen line of the editor's own menus, run by the editor whose bar opened the menu once the
// menu has closed (not at all when that editor closed meanwhile).
class editorCommand : public qevent {
public:
    editorCommand(methodeditor* editor, int32_t command) : qevent(EVTkindSendMessage), editor_(editor), command_(command)
    {
    }
    void run() override
    {
        // The stored editor is only compared by address until it is found among the open ones. The
        // lambda overwrites open for each editor it sees, so it must return false at the match to
        // keep the result.
        bool open = false;
        MEDforEachEditor([&](methodeditor& e) {
            open = &e == editor_;
            return !open;
        });
        if (open)
            MEDmenuCommand(*editor_, command_);
        dispose();
    }
    qevent* clone() const override { return new editorCommand(editor_, command_); }

private:
    methodeditor* editor_;
    int32_t command_;
};

class editorCommandMaker : public menumaker {
public:
    explicit editorCommandMaker(methodeditor* editor) : editor_(editor) {}
    qevent* makeCommand(int32_t command) override { return command ? new editorCommand(editor_, command) : nullptr; }

private:
    methodeditor* editor_;
};

}  // namespace

// ---- the rows

std::vector<DBGpaneRow> DBGstackRows(int& current)
{
    // Builds the rows of the stack list and of the Stack menu. A row's index gives its menu
    // command, so DBGmenuCommand can call this again to find the call; current returns the viewed
    // call's row counted from 1, or 0 when there are no rows.
    std::vector<DBGpaneRow> rows;
    current = 0;
    DBGstate& s = DBGglobal();
    methodcall* viewed = s.viewedCall.get();
    for (qevent* e : DBGchainOf(DBGviewedContext())) {
        // The kind is tested before the cast, since the chain holds other events as well.
        // Cancelled calls are left out.
        if (e->kind != EVTkindMethodCall || e->cancelled)
            continue;
        auto* call = static_cast<methodcall*>(e);
        if (!DBGcallIsDebuggable(call))
            continue;
        // The limit keeps row numbers within the range of commands that DBGmenuCommand accepts for
        // stack lines.
        if (rows.size() >= size_t(DBGmenuLines))
            break;
        DBGpaneRow r;
        r.icon = rows.empty() ? iconNewestCall : iconOlderCall;
        r.text = positionText(DBGpositionOf(*call));
        r.value = firstStackCommand + int64_t(rows.size());
        r.call = DBGhold(call);
        rows.push_back(std::move(r));
        // Taken after the push, so the size is already the row's 1-based number.
        if (call == viewed)
            current = int(rows.size());
    }
    // With no call halted, the go point alone is shown. This row holds no call, so choosing it
    // does nothing and the Stack menu leaves it out.
    if (rows.empty() && !s.goPoint.isEmpty()) {
        DBGpaneRow r;
        r.icon = iconNewestCall;
        r.text = positionText(s.goPoint);
        rows.push_back(std::move(r));
    }
    // The viewed call may be gone or lie beyond the limit; the first row then stands in for it.
    if (!current && !rows.empty())
        current = 1;
    return rows;
}

std::vector<DBGpaneRow> DBGbreakRows()
{
    // Each row's value says what it stands for, and targetOf decodes it: DBGshowBreakpoint plus
    // the 1-based number for a breakpoint, the entry number for a watch, and that number with
    // DBGcalcRowBit for the watch's calculation.
    std::vector<DBGpaneRow> rows;
    const std::vector<DBGposition>& points = DBGgetBreakpoints();
    for (size_t i = 0; i < points.size(); ++i) {
        const DBGposition& p = points[i];
        DBGpaneRow r;
        r.icon = p.disabled ? iconDisabled : p.oneTime ? iconOneTime : iconBreakpoint;
        r.text = positionText(p);
        r.value = DBGshowBreakpoint + int64_t(i) + 1;
        rows.push_back(std::move(r));
    }
    for (int n = 1; n <= DBGwatchCount(); ++n) {
        const DBGwatch& w = *DBGwatchAt(n);
        const int32_t icon = w.disabled ? iconDisabled : iconWatch;
        const std::string name = DBGvariableName(w.variable);
        // A watch gives up to two rows, one for changes and one for its calculation. When it is
        // set for once, that row replaces the change row and carries the watch or disabled icon as
        // its second icon.
        if (w.once)
            rows.push_back(DBGpaneRow{iconOneTime, name, n, {}, icon});
        else if (w.onChange)
            rows.push_back(DBGpaneRow{icon, name, n, {}});
        if (w.onCalculation) {
            // This text stays when there is no calculation and also when its tokens cannot be
            // turned back into text.
            std::string calc = text(textNoCalculation);
            handle tokens;
            if (!w.calculation.empty() &&
                DMdetokenize(w.variable.context, 1, w.calculation.data(), int32_t(w.calculation.size()), tokens))
                calc.assign(reinterpret_cast<const char*>(tokens.data()), size_t(tokens.length()));
            rows.push_back(DBGpaneRow{icon, name + " (" + calc + ")", n | DBGcalcRowBit, {}});
        }
    }
    return rows;
}

// ---- the lists

DBGpaneList::DBGpaneList(const FLDCREATE* record, methodeditor& editor) : fldhlist(record), owner(&editor) {}

intptr_t DBGpaneList::broadcast(int notification, intptr_t first, intptr_t second)
{
    // Each list refills itself on these notifications, so code that changes breakpoints, watches
    // or calls needs only to broadcast.
    switch (notification) {
    case DBGnoteStatusCleared:
    case DBGnoteMarksChanged:
    case DBGnoteWatchChanged:
    case DBGnoteHaltEntered: fill(); break;
    default: break;
    }
    return fldhlist::broadcast(notification, first, second);
}

void DBGpaneList::showRows(std::vector<DBGpaneRow> rows, int current)
{
    // Row n of the list is shown[n - 1]. Drawing, valueOf and choose all rely on this, so rows and
    // lines are replaced together here.
    shown = std::move(rows);
    clearLines();
    for (const DBGpaneRow& r : shown)
        insertLine(getLineCount() + 1, r.text);
    if (current >= 1 && current <= getLineCount())
        setCurrentLine(current, true);
    invalidateRect(nullptr);
}

void DBGpaneList::drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted)
{
    constexpr int32_t iconColumn = 17;
    // A single row with a second icon widens the icon column for all rows, so that their texts
    // stay aligned: 34 units instead of 17.
    const bool twoIcons = std::any_of(shown.begin(), shown.end(), [](const DBGpaneRow& row) { return row.icon2 != 0; });
    const int32_t width = iconColumn * (twoIcons ? 2 : 1);
    qrect text = r;
    text.left += width;
    fldhlist::drawLineContent(dc, text, n, highlighted);
    // A line without a row keeps its text and gets no icons.
    if (n < 1 || size_t(n) > shown.size())
        return;
    const DBGpaneRow& row = shown[size_t(n - 1)];
    DBGdrawIcon(dc, row.icon, qrect{r.left + 1, r.top, r.left + iconColumn - 1, r.bottom});
    // With r.left at 0 the first icon spans 1 to 16 and the second 18 to 33. Rows without a second
    // icon pass 0, which DBGdrawIcon ignores.
    DBGdrawIcon(dc, row.icon2, qrect{r.left + iconColumn + 1, r.top, r.left + 2 * iconColumn - 1, r.bottom});
}

int64_t DBGpaneList::valueOf(int32_t line) const
{
    return line >= 1 && size_t(line) <= shown.size() ? shown[size_t(line - 1)].value : noRow;
}

void DBGstackList::fill()
{
    int current = 0;
    std::vector<DBGpaneRow> rows = DBGstackRows(current);
    showRows(std::move(rows), current);
    // The halt's text shows in the editor's status line while the debugger has one.
    if (owner && owner->view == MEDviewDebugger && DBGstatusShown())
        DBGshowStatus(*owner, nullptr);
}

void DBGstackList::choose(int32_t line)
{
    if (line < 1 || size_t(line) > shown.size())
        return;
    // The row's reference may have lost its call since the list was filled, so it is resolved and
    // checked before use.
    if (methodcall* call = shown[size_t(line - 1)].call.get(); call && methodcall::isValid(call))
        DBGshowCall(call);
}

intptr_t DBGstackList::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmContextMenu && lp && owner) {
        // For this message lp is the address of the point where the menu opens.
        const qpoint at = *reinterpret_cast<const qpoint*>(lp);
        qmenuref ref;
        MENUcreateFresh(ref, DBGstackMenu);
        DBGstackMenuSetup(ref, owner->cls, owner->contextInstance, !shown.empty());
        const int32_t command = MENUtrackCommand(ref, at.x, at.y, FLDgetHwnd(this));
        MENUrelease(ref);
        // A local copy, because the command may replace it or set it to null. The editor takes it
        // over only when DBGstackMenuCommand returns true.
        appinst* debugged = owner->contextInstance;
        if (command && DBGstackMenuCommand(command, owner->cls, debugged)) {
            MEDsetContextInstance(*owner, debugged);
            owner->broadcast(DBGnoteMarksChanged, 0, 0);  // the values pane reads the new instance
        }
        return 1;
    }
    return fldhlist::eventProc(win, message, wp, lp, flag);
}

std::vector<appinst*> DBGclassInstances(const CLASSREF& cls)
{
    std::vector<appinst*> out;
    if (!cls.library)
        return out;
    // The limit is tested before the search moves on, and closing instances do not count towards
    // it. The limit also keeps the menu's instance commands within their range.
    for (appinst* cursor = nullptr; out.size() < size_t(DBGmenuLines) && INSTnextInstance(cursor, cls, false);)
        if (!(cursor->flags & INSTclosing))
            out.push_back(cursor);
    return out;
}

namespace {

// The task of a debugged instance that may be closed from the menu: not the default task.
appinst* closableTask(const appinst* debugged)
{
    if (!debugged || !debugged->task)
        return nullptr;
    // The default task gives null, which disables the close line and makes the command beep.
    return debugged->task == static_cast<appinst*>(TASKdefault()) ? nullptr : debugged->task;
}

std::string nameOf(const appinst& instance)
{
    str255 n;
    instance.getName(n);
    return plain(n);
}

std::string withName(std::string t, const std::string& name)
{
    // Only the first "$" is replaced, and a text without one comes back unchanged.
    if (const size_t at = t.find('$'); at != std::string::npos)
        t.replace(at, 1, name);
    return t;
}

}  // namespace

void DBGstackMenuSetup(qmenuref ref, const CLASSREF& cls, const appinst* debugged, bool hasCalls)
{
    MENUclear(ref);
    MENUbuildFromTexts(ref, DBGstackMenu + 1, false);
    // A go point alone is enough for Stop, even with no call in the list.
    MENUenableCommand(ref, DBGstop, hasCalls || !DBGglobal().goPoint.isEmpty());
    appinst* task = closableTask(debugged);
    // Without a task to close, the "$" is still replaced, by nothing, so the disabled line does
    // not show the placeholder.
    MENUsetText(ref, DBGcloseTask, withName(MENUgetText(ref, DBGcloseTask), task ? nameOf(*task) : std::string{}));
    MENUenableCommand(ref, DBGcloseTask, task != nullptr);
    const std::vector<appinst*> instances = DBGclassInstances(cls);
    for (size_t i = 0; i < instances.size(); ++i) {
        if (i == 0)
            MENUappendLine(ref, 0, "");
        // The tick marks the instance being debugged. For example, the third instance gets command
        // firstInstanceLine + 2.
        MENUappendLine(ref, firstInstanceLine + int32_t(i), menuText(nameOf(*instances[i])), {}, true,
                       instances[i] == debugged);
    }
}

bool DBGstackMenuCommand(int32_t command, const CLASSREF& cls, appinst*& debugged)
{
    // The return value tells the caller whether debugged was changed and has to be stored in the
    // editor. Stopping leaves it as it was, hence false.
    if (command == DBGstop) {
        DBGcommand(DBGstop, 0, false, false);
        return false;
    }
    if (command == DBGcloseTask) {
        appinst* task = closableTask(debugged);
        if (!task) {
            SYSbeep();
            return false;
        }
        const std::string question = withName(text(textCloseTaskQuestion), nameOf(*task));
        if (!MSGyesNo(MEDstr(question), false))
            return false;
        // The debugged instance belongs to the task about to close, so the reference is dropped
        // and the debugger stopped before the close is requested.
        debugged = nullptr;
        DBGcommand(DBGstop, 0, false, false);
        task->requestClose(true, true);
        return true;
    }
    if (command >= firstInstanceLine && command < firstInstanceLine + DBGmenuLines) {
        // The instance is looked up again: the one listed may have closed while the menu was open.
        const std::vector<appinst*> instances = DBGclassInstances(cls);
        const size_t n = size_t(command - firstInstanceLine);
        if (n >= instances.size()) {
            SYSbeep();
            return false;
        }
        debugged = instances[n];
        return true;
    }
    return false;
}

void DBGbreakList::fill()
{
    // Read before showRows clears the lines. The row is remembered by value, not by line, since
    // rows above it may come or go.
    const int64_t before = valueOf(getCurrentLine());
    std::vector<DBGpaneRow> rows = DBGbreakRows();
    // The row of a variable just watched, else the row that was current.
    int current = 0;
    // The request to select a variable is used up only when its watch entry exists; until then it
    // is kept for a later fill.
    if (const int entry = selectVariable.isNull() ? 0 : DBGwatchFind(selectVariable)) {
        const int64_t wanted = selectCalculation ? (entry | DBGcalcRowBit) : entry;
        for (size_t i = 0; i < rows.size() && !current; ++i)
            if (rows[i].value == wanted || (!selectCalculation && rows[i].value == entry))
                current = int(i) + 1;
        selectVariable = FVALREF{};
    }
    for (size_t i = 0; i < rows.size() && !current; ++i)
        if (rows[i].value == before)
            current = int(i) + 1;
    showRows(std::move(rows), current);
}

void DBGbreakList::choose(int32_t line)
{
    const int64_t v = valueOf(line);
    const int64_t count = int64_t(DBGgetBreakpoints().size());
    // Only breakpoint rows lead to a place in the code. The value's offset from DBGshowBreakpoint
    // is the breakpoint's 1-based number.
    if (v > DBGshowBreakpoint && v <= DBGshowBreakpoint + count)
        DBGcommand(DBGshowBreakpoint, int32_t(v - DBGshowBreakpoint), true, false);
}

namespace {

// What a breakpoint list's row stands for.
struct rowTarget {
    int breakpoint = 0;  // 1-based, 0 when a watch row
    int watch = 0;       // the entry, 0 when a breakpoint row
    bool calculation = false;
};

rowTarget targetOf(int64_t value)
{
    rowTarget t;
    const int64_t count = int64_t(DBGgetBreakpoints().size());
    // Breakpoints are tested first and limited by their present count, so a row whose breakpoint
    // has since been removed does not give an index past the end.
    if (value > DBGshowBreakpoint && value <= DBGshowBreakpoint + count)
        t.breakpoint = int(value - DBGshowBreakpoint);
    else if (value >= 1) {
        t.calculation = (value & DBGcalcRowBit) != 0;
        t.watch = int(value & ~DBGcalcRowBit);
        // An entry that no longer exists becomes 0 while calculation may stay true, so callers
        // have to test watch as well.
        if (!DBGwatchAt(t.watch))
            t.watch = 0;
    }
    return t;
}

bool rowDisabled(const rowTarget& t)
{
    if (t.breakpoint)
        return DBGgetBreakpoints()[size_t(t.breakpoint - 1)].disabled != 0;
    // A row that stands for nothing counts as enabled.
    return t.watch && DBGwatchAt(t.watch)->disabled;
}

void setRowDisabled(const rowTarget& t, bool disabled)
{
    if (t.breakpoint)
        DBGglobal().breakpoints[size_t(t.breakpoint - 1)].disabled = disabled ? 1 : 0;
    else if (t.watch)
        DBGwatchAt(t.watch)->disabled = disabled;
}

void changed()
{
    // The counter goes up before the broadcast: line marks filled earlier are then out of date,
    // and panes that refill on the notification already see the new count.
    ++DBGglobal().marksCounter;
    DBGbroadcast(DBGnoteMarksChanged);
}

}  // namespace

std::vector<bool> DBGbreakMenuStates(const std::vector<DBGpaneRow>& rows, int current)
{
    // Indexed directly by menu command, so it reaches up to and including the last one.
    std::vector<bool> on(DBGbreakMenuDeleteAll + 1, false);
    const rowTarget t =
        targetOf(current >= 1 && size_t(current) <= rows.size() ? rows[size_t(current - 1)].value : DBGpaneList::noRow);
    const bool row = t.breakpoint || t.watch;
    // For a breakpoint this goes to its line, for a calculation row it works on the calculation; a
    // plain change row offers neither.
    on[DBGbreakMenuShow] = t.breakpoint || (t.watch && t.calculation);
    on[DBGbreakMenuDisable] = row && !rowDisabled(t);
    on[DBGbreakMenuEnable] = row && rowDisabled(t);
    on[DBGbreakMenuDelete] = row;
    // A mixed list enables both "all" commands, since each has some row to act on.
    bool someOn = false, someOff = false;
    for (const DBGpaneRow& r : rows) {
        const rowTarget each = targetOf(r.value);
        (rowDisabled(each) ? someOff : someOn) = true;
    }
    on[DBGbreakMenuDisableAll] = someOn;
    on[DBGbreakMenuEnableAll] = someOff;
    on[DBGbreakMenuDeleteAll] = !rows.empty();
    return on;
}

void DBGbreakMenuCommand(const std::vector<DBGpaneRow>& rows, int current, int command)
{
    const std::vector<bool> on = DBGbreakMenuStates(rows, current);
    // The states are worked out again here, so a command the current row cannot take is ignored
    // whoever calls. With no rows every state is false, which also protects the row access below.
    if (command < DBGbreakMenuShow || command > DBGbreakMenuDeleteAll || !on[size_t(command)])
        return;
    const rowTarget t = targetOf(rows[size_t(std::max(current, 1) - 1)].value);
    switch (command) {
    case DBGbreakMenuShow:
        if (t.breakpoint)
            DBGcommand(DBGshowBreakpoint, t.breakpoint, false, false);
        else if (DBGwatch* w = DBGwatchAt(t.watch)) {
            // The variable is copied out first, so the command does not work through a reference
            // into the watch list it acts on.
            const FVALREF variable = w->variable;
            DBGwatchCommand(DBGwatchToggleCalc, nullptr, variable);
        }
        break;
    case DBGbreakMenuDisable:
    case DBGbreakMenuEnable:
        // Disable and enable are open only when the row has a target, so one of the two branches
        // of setRowDisabled applies.
        setRowDisabled(t, command == DBGbreakMenuDisable);
        changed();
        break;
    case DBGbreakMenuDelete:
        if (t.breakpoint) {
            // Rows count breakpoints from 1, the stored list from 0.
            DBGremoveBreakpoint(t.breakpoint - 1);
            changed();
        } else if (DBGwatch* w = DBGwatchAt(t.watch)) {
            // Deleting one of a watch's two rows clears only that row's purpose; the other row
            // survives.
            if (t.calculation) {
                w->onCalculation = false;
                w->calculation.clear();
            } else {
                w->onChange = w->once = false;
            }
            // Comes after the flags are cleared, so that an entry with no purpose left can be
            // dropped. The pointer w is not used from here on.
            DBGwatchPrune(t.watch);
            DBGbroadcast(DBGnoteWatchChanged);
        }
        break;
    case DBGbreakMenuDisableAll:
    case DBGbreakMenuEnableAll: {
        // Row targets are read first: their numbers stay while flags change.
        std::vector<rowTarget> targets;
        for (const DBGpaneRow& r : rows)
            targets.push_back(targetOf(r.value));
        for (const rowTarget& each : targets)
            setRowDisabled(each, command == DBGbreakMenuDisableAll);
        changed();
        break;
    }
    case DBGbreakMenuDeleteAll:
        // Breakpoints and watches are cleared by separate commands, as the list shows both.
        DBGcommand(DBGclearAllBreakpoints, 0, false, false);
        DBGcommand(DBGclearWatchFlags, 0, false, false);
        DBGbroadcast(DBGnoteWatchChanged);
        break;
    default: break;
    }
}

intptr_t DBGbreakList::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmContextMenu && lp) {
        const qpoint at = *reinterpret_cast<const qpoint*>(lp);
        qmenuref ref;
        MENUcreateFresh(ref, textBreakMenu);
        MENUbuildFromTexts(ref, textBreakMenu + 1, false);
        const std::vector<bool> on = DBGbreakMenuStates(shown, getCurrentLine());
        // One of disable and enable: the one the current row can take.
        MENUdeleteCommand(ref, on[DBGbreakMenuEnable] ? DBGbreakMenuDisable : DBGbreakMenuEnable);
        for (int c = DBGbreakMenuShow; c <= DBGbreakMenuDeleteAll; ++c)
            MENUenableCommand(ref, c, on[size_t(c)]);
        if (const int32_t command = MENUtrackCommand(ref, at.x, at.y, FLDgetHwnd(this))) {
            DBGbreakMenuCommand(shown, getCurrentLine(), int(command));
            // Refills at once, because a command may have changed the rows without sending a
            // notification to this list.
            fill();
        }
        return 1;
    }
    return fldhlist::eventProc(win, message, wp, lp, flag);
}

// ---- in the editor

void DBGbuildPanes(methodeditor& e, fldbasic*)
{
    // The stack list serves as the sign that the panes are already built, so repeated calls add
    // nothing.
    if (listOf<DBGstackList>(e, DBGfieldStackList))
        return;
    qrect area = panesArea(e);
    {
        FLDCREATE rec;
        rec.initFromParent(&e, nullptr);
        rec.number = DBGfieldPaneBar;
        rec.rect = qrect{area.left, area.top, area.right, area.top + paneBarHeight - 1};
        auto* bar = new DBGpaneBar(&rec, e);
        bar->setDefaults();
        bar->createWindow(rec);
        WNDsetFloat(bar->fieldWindow, floatStretch);
        // The titles must be added in the order of the table in DBGpaneBar::prepareTitle, which
        // finds the menu by the title's position.
        for (const auto& [menu, title] : {std::pair{DBGmenuDebug, textDebugMenu}, std::pair{DBGmenuBreakpoints, textBreakpointsMenu},
                                          std::pair{DBGmenuStack, textStackMenu}}) {
            qmenuref ref;
            MENUcreate(ref, menu, "");
            MENUsetTitle(ref, text(title));
            if (qmenu* m = MENUfromRef(ref))
                m->factory = std::make_unique<paneCommandMaker>();
            DBGmenuSetup(menu, ref);
            bar->addMenu(ref);
            MENUrelease(ref);
        }
        // The editor's own menus follow the debugger's; they are shared by every editor's bar and
        // filled by the editor that opens one.
        for (int32_t menu : {MEDmenuMethods, MEDmenuView}) {
            qmenuref ref;
            MENUcreate(ref, menu, "");
            MENUsetTitle(ref, MEDmenuTitle(e, menu));
            bar->addMenu(ref);
            MENUrelease(ref);
        }
        // Moves the top down by 20: the bar's 18 and the gap of 2.
        area.top += paneBarHeight + gap;
        // The editor's toolbar under the menu bar.
        if (const int32_t tools = MEDmakeToolbars(e, area)) {
            WNDsetFloat(FLDgetHwnd(WNDfieldByNumber(&e, MEDfieldToolbar)), floatStretch);
            area.top += tools + gap;
        }
    }
    // The stack list takes the left third. For the fallback area, 153 to 569, the width is 417 and
    // the split 292: the stack list runs from 153 to 290 and the breakpoint list from 292 to 569.
    const int32_t width = area.right - area.left + 1;
    const int32_t split = area.left + width / 3;
    auto* stack = makeList<DBGstackList>(e, DBGfieldStackList, qrect{area.left, area.top, split - gap, area.bottom},
                                         textStackColumns);
    auto* breaks = makeList<DBGbreakList>(e, DBGfieldBreakList, qrect{split, area.top, area.right, area.bottom},
                                          textBreakColumns);
    WNDsetFloat(breaks->fieldWindow, floatStretch);
    stack->fill();
    breaks->fill();
    DBGshowPanes(e);
}

void DBGshowPanes(methodeditor& e)
{
    // The lists stand where the command list is, so one side is hidden whenever the other is
    // shown.
    const bool debugging = e.view == MEDviewDebugger;
    if (fldbasic* bar = WNDfieldByNumber(&e, DBGfieldPaneBar))
        FLDshowWindow(bar, debugging);
    MEDshowToolbars(e, debugging);
    for (int32_t n : {DBGfieldStackList, DBGfieldBreakList})
        if (auto* list = listOf<DBGpaneList>(e, n)) {
            // Filled before being shown, so the list does not appear with old rows.
            if (debugging)
                list->fill();
            FLDshowWindow(list, debugging);
        }
    if (fldbasic* commands = WNDfieldByNumber(&e, MEDpCommandList))
        FLDshowWindow(commands, !debugging);
}

bool DBGpaneEvent(methodeditor& e, fldbasic* child, int code)
{
    if (!child || (code != FLDevClick && code != FLDevDoubleClick))
        return false;
    // The owner is compared as well, so an editor acts only on its own lists. Returning true tells
    // the caller that the click was dealt with.
    if (auto* stack = dynamic_cast<DBGstackList*>(child); stack && stack->owner == &e) {
        stack->choose(stack->getCurrentLine());
        return true;
    }
    if (auto* breaks = dynamic_cast<DBGbreakList*>(child); breaks && breaks->owner == &e) {
        const int32_t line = breaks->getCurrentLine();
        const rowTarget t = targetOf(breaks->valueOf(line));
        // A double click on a calculation row opens its window; any other click goes to choose,
        // which does nothing for watch rows. The test of t.watch guards the dereference below.
        if (code == FLDevDoubleClick && t.calculation && t.watch)
            DBGopenCalcWindow(DBGwatchAt(t.watch)->variable);
        else
            breaks->choose(line);
        return true;
    }
    return false;
}

void DBGselectWatchRow(methodeditor& e, const FVALREF& variable)
{
    if (auto* breaks = listOf<DBGbreakList>(e, DBGfieldBreakList)) {
        // The request is left in the list and carried out by fill, which makes the row current
        // once the watch exists.
        breaks->selectVariable = variable;
        breaks->selectCalculation = false;
        breaks->fill();
    }
}

void DBGshowStatus(methodeditor& e, const std::string* given)
{
    // A copy, because plain converts its argument in place and the debugger's own text must stay
    // as it is.
    str255 status = DBGglobal().statusText;
    e.statusText = given ? *given : plain(status);
    if (fldbasic* status = WNDfieldByNumber(&e, MEDfieldStatus))
        FLDsetText(status, STRtagInternal, e.statusText.data(), int32_t(std::min<size_t>(e.statusText.size(), 255)),
                   true);
}

// ---- the line marks and the line's menu

void DBGmarkIcons(uint16_t flags, int32_t& breakIcon, int32_t& callIcon)
{
    // The first match wins, so a disabled breakpoint shows as disabled (2133) and a watch halt
    // hides the breakpoint on the same line.
    breakIcon = flags & DBGmarkDisabled     ? iconDisabled
                : flags & DBGmarkWatchHalt  ? iconWatch
                : flags & DBGmarkBreakpoint ? iconBreakpoint
                : flags & DBGmarkOneTime    ? iconOneTime
                                            : 0;
    // The go point and the newest call at it share one icon and take precedence over an older
    // call's current line.
    callIcon = flags & (DBGmarkNewestAtGo | DBGmarkGoPoint) ? iconNewestCall
               : flags & DBGmarkCurrent                     ? iconOlderCall
                                                            : 0;
}

void DBGdrawIcon(os::Dc* dc, int32_t icon, const qrect& box)
{
    if (!icon)
        return;
    // An icon obtained here is released after drawing; an unknown number draws nothing.
    ICNentry* entry = ICNgetIcon(uint32_t(icon), 0, nullptr);
    if (!entry)
        return;
    ICNdraw(entry, dc, box, 0, 0, false, 2, 2, -1, false);
    ICNrelease(entry);
}

void DBGlineMenu(methodeditor&, const DBGposition& position, qpoint at, os::Win win, bool newWindow)
{
    if (position.isEmpty())
        return;
    DBGstate& s = DBGglobal();
    DBGsetEditor(true);
    const int found = DBGfindBreakpoint(position);
    // Points into the breakpoint list and is used only to set the ticks, before the menu opens.
    const DBGposition* bp = found >= 0 ? &s.breakpoints[size_t(found)] : nullptr;
    // The call has to match too: in a recursive method the same line may belong to several halted
    // calls, and only one of them holds the go point.
    const bool atGoPoint = !s.goPoint.isEmpty() && DBGsamePosition(s.goPoint, position) &&
                           s.goCall.get() == s.viewedCall.get();
    DBGposition resume;
    bool modalWait = false;
    // The resume test stands first because it also fills in resume and modalWait. Here a go point
    // is required as well.
    const bool canResume = DBGresumePosition(DBGviewedContext(), resume, modalWait) && !s.goPoint.isEmpty();
    qmenuref ref;
    MENUcreateFresh(ref, textLineMenu);
    MENUbuildFromTexts(ref, textLineMenu + 1, false);
    MENUsetTitle(ref, text(textLineMenu));
    MENUcheckCommand(ref, DBGbreakpointHere, bp && !bp->oneTime);
    MENUcheckCommand(ref, DBGoneTimeHere, bp && bp->oneTime);
    MENUcheckCommand(ref, DBGgoPointHere, atGoPoint);
    // Running to the go point itself would go nowhere, so both lines are greyed there.
    for (int32_t c : {DBGgoToHere, DBGtraceToHere})
        MENUenableCommand(ref, c, canResume && !atGoPoint);
    const int32_t command = MENUtrackCommand(ref, at.x, at.y, win);
    if (!command)
        return;
    // Read after the menu has closed, so the command gets the call viewed at that time.
    methodcall* shown = s.viewedCall.get();
    DBGcommand(int(command), 0, false, newWindow, &position, shown);
}

// ---- the debugger's menus

namespace {

bool viewedHasOlder()
{
    int current = 0;
    const std::vector<DBGpaneRow> rows = DBGstackRows(current);
    // Rows run from the newest call to older ones: with 3 rows, row 2 has an older call after it
    // and row 3 has none.
    return current >= 1 && size_t(current) < rows.size();
}

}  // namespace


void DBGmenuToDebugger(int32_t menu, qmenuref ref)
{
    // Sets the factory each time, so that lines chosen here become debugger commands whatever
    // maker the menu had before. The sub-menu for going on from a line needs the same, as it has a
    // factory of its own.
    if (qmenu* m = MENUfromRef(ref))
        m->factory = std::make_unique<paneCommandMaker>();
    qmenuref from;
    if (menu == DBGmenuDebug && MENUselect(from, DBGmenuFromLine)) {
        if (qmenu* m = MENUfromRef(from))
            m->factory = std::make_unique<paneCommandMaker>();
        MENUrelease(from);
    }
}

void DBGmenuSetup(int32_t menu, qmenuref ref)
{
    DBGstate& s = DBGglobal();
    // The menu is rebuilt each time it opens, so its ticks, greyed lines and lists match the
    // present state.
    MENUclear(ref);
    DBGposition resume;
    bool modalWait = false;
    const bool canResume = DBGresumePosition(DBGviewedContext(), resume, modalWait);
    // A selection with a negative method is not a method line, so the line commands stay greyed
    // for it.
    const bool selected = !s.selection.isEmpty() && s.selection.method >= 0;
    switch (menu) {
    case DBGmenuDebug: {
        MENUbuildFromTexts(ref, textDebugMenu + 1, false);
        for (int32_t c : {DBGgo, DBGstepInto, DBGstepOver, DBGtrace})
            MENUenableCommand(ref, c, canResume);
        for (int32_t c : {DBGstepOut, DBGtraceOut})
            MENUenableCommand(ref, c, canResume && viewedHasOlder());
        MENUenableCommand(ref, DBGgoPointHere, selected);
        // As in DBGlineMenu, the tick needs both the same position and the same call.
        MENUcheckCommand(ref, DBGgoPointHere, selected && !s.goPoint.isEmpty() && DBGsamePosition(s.goPoint, s.selection) &&
                                                  s.goCall.get() == s.viewedCall.get());
        // Going on from the selected line: a sub-menu after the go point's line.
        {
            // One sub-menu serves every editor's Debug menu: its lines never change.
            qmenuref from;
            // The lines are built only when MENUcreate returns zero, so a sub-menu that is already
            // there is not filled twice.
            if (!MENUcreate(from, DBGmenuFromLine, text(DBGmenuFromLine))) {
                if (qmenu* m = MENUfromRef(from))
                    m->factory = std::make_unique<paneCommandMaker>();
                MENUbuildFromTexts(from, DBGmenuFromLine + 1, false);
            }
            // One number serves as the inserted line's command, the sub-menu's identity and its
            // title text.
            MENUinsertLine(ref, DBGgoPointHere, DBGmenuFromLine, text(DBGmenuFromLine));
            MENUsetSubmenu(ref, DBGmenuFromLine, from);
            MENUenableCommand(ref, DBGmenuFromLine, selected);
            MENUrelease(from);
        }
        MENUenableCommand(ref, DBGshowGoPoint, !s.goPoint.isEmpty());
        if (!s.goPoint.isEmpty())
            MENUsetText(ref, DBGshowGoPoint, text(textDebugMenu + 20) + " " + menuText(positionText(s.goPoint)));
        MENUenableCommand(ref, DBGstop, canResume);
        MENUenableCommand(ref, DBGshortcutWindow, s.editor);
        break;
    }
    case DBGmenuBreakpoints: {
        MENUbuildFromTexts(ref, textBreakpointsMenu + 1, false);
        // Without a selection the search is skipped, and -1 leaves bp null and both ticks off.
        const int found = selected ? DBGfindBreakpoint(s.selection) : -1;
        const DBGposition* bp = found >= 0 ? &s.breakpoints[size_t(found)] : nullptr;
        MENUenableCommand(ref, DBGbreakpointHere, selected);
        MENUenableCommand(ref, DBGoneTimeHere, selected);
        MENUcheckCommand(ref, DBGbreakpointHere, bp && !bp->oneTime);
        MENUcheckCommand(ref, DBGoneTimeHere, bp && bp->oneTime);
        MENUenableCommand(ref, DBGclearAllBreakpoints, !s.breakpoints.empty());
        MENUenableCommand(ref, DBGclearWatchFlags, DBGwatchCount() > 0);
        // Breakpoint i gets command DBGshowBreakpoint + i + 1, the same numbering as the rows of
        // the breakpoint list.
        for (size_t i = 0; i < s.breakpoints.size() && i < size_t(DBGmenuLines); ++i) {
            if (i == 0)
                MENUappendLine(ref, 0, "");
            const DBGposition& p = s.breakpoints[i];
            MENUappendLine(ref, DBGshowBreakpoint + int32_t(i) + 1, menuText(positionText(p)), {}, true, false, false,
                           uint32_t(p.oneTime ? iconOneTime : iconBreakpoint));
        }
        break;
    }
    case DBGmenuStack: {
        MENUbuildFromTexts(ref, textStackMenu + 1, false);
        int current = 0;
        const std::vector<DBGpaneRow> rows = DBGstackRows(current);
        // Down leads to the newer call and up to the older one, so the first row has no down and
        // the last no up.
        MENUenableCommand(ref, DBGstackDown, current > 1);
        MENUenableCommand(ref, DBGstackUp, current >= 1 && size_t(current) < rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].call.get())
                continue;
            if (i == 0)
                MENUappendLine(ref, 0, "");
            // The row's index goes into the command, so skipped rows leave gaps in the numbers
            // instead of shifting them; DBGmenuCommand depends on that.
            MENUappendLine(ref, DBGstackLineBase + int32_t(i) + 1, menuText(rows[i].text), {}, true, int(i) + 1 == current);
        }
        break;
    }
    default: break;
    }
    // The lines of the nine shortcut keys show their keys.
    if (const qmenu* m = MENUfromRef(ref); m && (menu == DBGmenuDebug || menu == DBGmenuBreakpoints)) {
        const DBGshortcutKeys keys = DBGloadShortcuts(false);
        for (int i = 0; i < DBGshortcutCount; ++i)
            if (uint8_t(keys.keys[i]) && MENUlineOfCommand(*m, DBGshortcutCommands[i]))
                MENUsetKey(ref, DBGshortcutCommands[i], DBGkeyOfShortcut(keys.keys[i]));
    }
}

void DBGmenuCommand(int32_t command)
{
    // The range starts above the base, so n is at least 1: base + 2 means rows[1].
    if (command > DBGstackLineBase && command <= DBGstackLineBase + DBGmenuLines) {
        int current = 0;
        const std::vector<DBGpaneRow> rows = DBGstackRows(current);
        const size_t n = size_t(command - DBGstackLineBase);
        // The rows are built again here and may be fewer than when the menu was shown, so the
        // number is checked against them.
        if (n <= rows.size())
            if (methodcall* call = rows[n - 1].call.get(); call && methodcall::isValid(call))
                DBGshowCall(call);
        return;
    }
    DBGcommand(command, 0, false, false);
}

DBGpaneBar::DBGpaneBar(const FLDCREATE* record, methodeditor& editor) : FLDmenuBar(record), owner(&editor)
{
    // Set here so that each menu is filled just before it opens, for this bar's editor.
    mayOpen = [this](int title) { return prepareTitle(title); };
}

std::vector<qmenuref> DBGpaneBar::menus() const
{
    std::vector<qmenuref> out;
    for (const Title& t : titles_)
        out.push_back(t.menu);
    return out;
}

bool DBGpaneBar::prepareTitle(int title)
{
    // Must keep the order in which DBGbuildPanes adds the titles. Titles count from 1, so title 4
    // is the Methods menu.
    static constexpr int32_t menus[] = {DBGmenuDebug, DBGmenuBreakpoints, DBGmenuStack, MEDmenuMethods, MEDmenuView};
    if (title < 1 || title > titleCount() || size_t(title) > std::size(menus))
        return false;
    if (const int32_t menu = menus[title - 1]; menu == MEDmenuMethods || menu == MEDmenuView) {
        if (!owner)
            return false;
        qmenuref ref = titles_[size_t(title - 1)].menu, options;
        if (menu == MEDmenuView && !MENUcreate(options, MEDmenuOptions, ""))
            MENUsetTitle(options, MEDmenuTitle(*owner, MEDmenuOptions));
        // These menus are shared between the editors' bars, so the maker is replaced at each
        // opening; without this a chosen line would go to the editor that opened the menu last
        // time.
        for (qmenuref each : {ref, options})
            if (qmenu* m = MENUfromRef(each))
                m->factory = std::make_unique<editorCommandMaker>(owner);
        MEDfillMenu(*owner, menu, ref, options);
        MENUrelease(options);
        return true;
    }
    // The commands on a line work on the editor's current one.
    DBGposition here;
    // Has to come before DBGmenuSetup, which reads the selection for its ticks and greyed lines.
    // When the current line has no position, the earlier selection stays.
    if (owner && MEDlinePosition(*owner, owner->currentLine, here))
        DBGsetSelection(here, DBGglobal().viewedCall.get());
    qmenuref ref = titles_[size_t(title - 1)].menu;
    DBGmenuSetup(menus[title - 1], ref);
    // A web client's stop: the lines are the remote editor's commands, and its stack the client's.
    if (owner && owner->remoteDebugging)
        RDEmenuSetup(static_cast<remotedebugeditor&>(*owner), menus[title - 1], ref);
    else
        DBGmenuToDebugger(menus[title - 1], ref);
    return true;
}
