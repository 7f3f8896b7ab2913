// Variable watches: see debugwatch.h.
#include "ide/debugger/debugwatch.h"

#include "calc/evaluator.h"
#include "calc/services.h"
#include "core/memory.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "datafile/dmforwards.h"
#include "ide/debugger/debugger.h"
#include "ide/idenums.h"
#include "ide/debugger/vvwvarlist.h"
#include "server/tracelog.h"

namespace {

// Keeps the table of watched variables and decides at each check whether one of them halts the
// program. DBGwatchCommand changes a copy of an entry, puts it in the table, prunes and
// broadcasts; DBGwatchCheck runs checkEntry over the table and leaves the halting variable and
// kind for later queries. The break calculation window feeds its text back into an entry when it
// closes. Entry numbers start at 1 and shift when an entry is deleted, so numbers and pointers
// must not be kept across a change of the table.
std::vector<DBGwatch>& table()
{
    static std::vector<DBGwatch> entries;
    return entries;
}

// 0 after a halt on a change, 1 after a halt on a calculation. A check that does not halt leaves
// both this and haltVariable alone, so they describe the latest halt.
int haltKind = 0;
FVALREF haltVariable;
DBGcalcWindow calcWindow;

std::shared_ptr<fldval> readValue(const FVALREF& variable)
{
    auto value = std::make_shared<fldval>();
    DMgetFieldVal(variable, 0, 0, *value);
    // The reading outlives this call as an entry's last, minimum or maximum, so it must not depend
    // on the variable's own storage. One reading may serve as all three and must not be altered
    // later.
    value->makeOwnCopy();
    return value;
}

bool isEmptyValue(const std::shared_ptr<fldval>& v) { return !v || v->type() == fftEmpty; }

int compareValues(fldval& a, fldval& b) { return a.compare(b); }

std::string textOf(int number, const std::string& replacement)
{
    str255 t;
    RESloadStringConv(number, t, STRtagInternal);
    std::string s(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    // Only the first '$' is replaced: "$ and $" with "x" gives "x and $". An empty replacement
    // removes it.
    if (size_t at = s.find('$'); at != std::string::npos)
        s.replace(at, 1, replacement);
    return s;
}

void traceValueRow(const DBGwatch& w, int number, const fldval* value)
{
    str255 first(textOf(number, DBGvariableName(w.variable)).c_str(), STRtagInternal);
    str255 second(DBGvalueText(value, 200).c_str(), STRtagInternal);
    DBGtraceVariable(&first, &second, w.variable);
}

// Whether the command changes the entry; false for one that is the variable pane's.
bool applyFlags(int command, DBGwatch& w, bool scalar, bool& openWindow)
{
    switch (command) {
    case DBGwatchOnChange:
    case DBGwatchToggleChange:
        // Change tests need a scalar. For other types the command still counts as handled, but
        // changes nothing.
        if (!scalar)
            return true;
        w.onChange = command == DBGwatchOnChange ? true : !w.onChange;
        // onChange and once exclude each other here. Dropping last makes the next check take a new
        // baseline instead of halting on an old difference.
        w.once = false;
        w.last.reset();
        return true;
    case DBGwatchToggleOnce:
        if (!scalar)
            return true;
        w.once = !w.once;
        w.onChange = false;
        w.last.reset();
        return true;
    case DBGwatchOffChange:
        if (scalar)
            w.onChange = w.once = false;
        return true;
    case DBGwatchOnCalc:
    case DBGwatchCalcWindow:
        w.onCalculation = true;
        // Disarmed, so a calculation that is already true must first be seen false before it can
        // halt.
        w.armed = false;
        openWindow = command == DBGwatchCalcWindow;
        return true;
    case DBGwatchOffCalc: w.onCalculation = w.armed = false; return true;
    case DBGwatchToggleCalc:
        w.onCalculation = !w.onCalculation;
        w.armed = false;
        // The window is asked for only when the test was just switched on and has no calculation
        // yet.
        openWindow = w.onCalculation && w.calculation.empty();
        return true;
    case DBGwatchOnRange:
    case DBGwatchOffRange:
    case DBGwatchToggleRange:
        w.range = command == DBGwatchOnRange ? true : command == DBGwatchOffRange ? false : !w.range;
        // The bounds start afresh on each of the three range commands, even when the range was
        // already on.
        w.minimum.reset();
        w.maximum.reset();
        return true;
    case DBGwatchOnListed: w.listed = true; return true;
    case DBGwatchOffListed: w.listed = false; return true;
    case DBGwatchToggleListed: w.listed = !w.listed; return true;
    case DBGwatchForgetValue: w.last.reset(); return true;
    case DBGwatchForgetRange:
        w.minimum.reset();
        w.maximum.reset();
        return true;
    default: return false;
    }
}

// Commands that only report: trace rows and viewers.
bool report(int command, const DBGwatch& w)
{
    switch (command) {
    case DBGwatchTraceValue:
    case DBGwatchTraceAll: {
        // The value is read at this moment, while the minimum and maximum rows show what earlier
        // checks collected.
        std::shared_ptr<fldval> now = readValue(w.variable);
        traceValueRow(w, DBGtextWatchValue, now.get());
        if (command == DBGwatchTraceAll && w.range) {
            traceValueRow(w, DBGtextWatchMinimum, w.minimum.get());
            traceValueRow(w, DBGtextWatchMaximum, w.maximum.get());
        }
        return true;
    }
    case DBGwatchTraceMinimum:
    case DBGwatchTraceMinimum2:
        if (w.range)
            traceValueRow(w, DBGtextWatchMinimum, w.minimum.get());
        return true;
    case DBGwatchTraceMaximum:
    case DBGwatchTraceMaximum2:
        if (w.range)
            traceValueRow(w, DBGtextWatchMaximum, w.maximum.get());
        return true;
    case DBGwatchOpenViewer: VVWopen(w.variable, w.variable.context, 0, 0, false, false); return true;
    case DBGwatchOpenList: VVWopenForRef(w.variable, false, false); return true;
    default: return false;
    }
}

bool hasFlags(const DBGwatch& w) { return w.onChange || w.once || w.onCalculation || w.range || w.listed; }

// A variable counts as gone when reading it gives an empty value.
bool stillResolves(const DBGwatch& w) { return !isEmptyValue(readValue(w.variable)); }

// The calculation's value as a number, in the variable's context.
double calculate(const DBGwatch& w)
{
    fldval result;
    // A calculation that fails counts as 0, so it cannot cause a halt, and it arms a watch that
    // was not armed.
    if (DMevalCalc(w.variable.context, 1, w.calculation.data(), int32_t(w.calculation.size()), CALCasProduced, 255,
                   result) != 0)
        return 0;
    return result.getNum();
}

// One entry's test; false when the entry went (its variable no longer exists).
bool checkEntry(DBGwatch& w, bool firstLine, bool& halted, strxxx& text)
{
    std::shared_ptr<fldval> now;
    // One reading serves both the change and the range test. An entry with only a calculation is
    // not read, so it is never dropped here.
    if (w.onChange || w.once || w.range) {
        now = readValue(w.variable);
        if (isEmptyValue(now))
            return false;
    }
    if (w.onChange || w.once) {
        // The first reading only sets the baseline: readings 5, 5, 7 halt at the 7, which then
        // becomes the baseline. On the first line a difference is left alone and last is kept, so
        // it can still halt at the next check.
        if (isEmptyValue(w.last)) {
            w.last = now;
        } else if (!firstLine && compareValues(*now, *w.last) != 0) {
            // Only the first watch to halt in a check supplies the text and the halt variable. A
            // later one still moves its baseline on, but keeps once set because its change was not
            // reported.
            if (!halted) {
                halted = true;
                text.set(textOf(DBGtextWatchChangeHalt, DBGvariableName(w.variable)).c_str(), STRtagInternal);
                haltVariable = w.variable;
                haltKind = 0;
                w.once = false;
            }
            w.last = now;
        }
    }
    if (w.range) {
        // The first reading becomes both bounds; readings 5, 3, 8 end with 3 and 8.
        if (isEmptyValue(w.minimum) || compareValues(*now, *w.minimum) < 0)
            w.minimum = now;
        if (isEmptyValue(w.maximum) || compareValues(*now, *w.maximum) > 0)
            w.maximum = now;
    }
    if (w.onCalculation && !w.calculation.empty()) {
        const bool isTrue = calculate(w) != 0;
        // The halt comes when the result turns from false to true, not while it stays true. From
        // disarmed, the results true, true, false, true arm at the third and halt at the fourth.
        // If it is true on the first line or after another watch has halted, it stays armed for
        // the next check.
        if (w.armed) {
            if (isTrue && !firstLine && !halted) {
                halted = true;
                text.set(textOf(DBGtextWatchCalcHalt, DBGvariableName(w.variable)).c_str(), STRtagInternal);
                w.armed = false;
                haltVariable = w.variable;
                haltKind = 1;
            }
        } else if (!isTrue) {
            w.armed = true;
        }
    }
    return true;
}

}  // namespace

int DBGwatchCount() { return int(table().size()); }

DBGwatch* DBGwatchAt(int index)
{
    auto& t = table();
    // Null for a number outside 1 to the count. The pointer holds only until the table gains or
    // loses an entry.
    return index >= 1 && size_t(index) <= t.size() ? &t[size_t(index) - 1] : nullptr;
}

int DBGwatchFind(const FVALREF& variable)
{
    auto& t = table();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].variable.equals(variable, true))
            return int(i) + 1;
    // 0 means not watched, so callers can test the result as a condition.
    return 0;
}

bool DBGwatchNext(int& index, FVALREF& out)
{
    // A walk starts with index 0, which here counts the entries already handed out. At the end
    // index returns to 0, ready for another walk.
    if (index < 0 || size_t(index) >= table().size()) {
        index = 0;
        return false;
    }
    out = table()[size_t(index)].variable;
    ++index;
    return true;
}

void DBGwatchDelete(int index)
{
    auto& t = table();
    // 0 empties the whole table; other numbers outside it do nothing.
    if (index == 0)
        t.clear();
    else if (index >= 1 && size_t(index) <= t.size())
        t.erase(t.begin() + (index - 1));
}

void DBGwatchPrune(int index)
{
    auto prune = [](int i) {
        DBGwatch* w = DBGwatchAt(i);
        if (!w)
            return;
        if (!stillResolves(*w)) {
            DBGwatchDelete(i);
            return;
        }
        // Without a change test last is not needed, and without any of the other flags either the
        // entry itself goes.
        if (!w->onChange && !w->once) {
            if (w->onCalculation || w->range || w->listed) {
                w->last.reset();
            } else {
                DBGwatchDelete(i);
                return;
            }
        }
        if (!w->range) {
            w->minimum.reset();
            w->maximum.reset();
        }
    };
    if (index > 0) {
        prune(index);
        return;
    }
    // Runs backwards because a deletion moves the later entries down, and those have already been
    // handled.
    for (int i = DBGwatchCount(); i >= 1; --i)
        prune(i);
}

void DBGwatchCommand(int command, const std::vector<uint8_t>* tokens, const FVALREF& variable)
{
    const int index = DBGwatchFind(variable);
    DBGwatch entry;
    if (index)
        entry = *DBGwatchAt(index);
    else
        entry.variable = variable;
    bool openWindow = false;
    // Reports come first and need no table entry, so a value can be traced without being watched.
    if (report(command, entry))
        return;
    if (command == DBGwatchSetCalc) {
        entry.calculation = tokens ? *tokens : std::vector<uint8_t>{};
        entry.armed = false;
    } else if (!applyFlags(command, entry, DBGisScalar(variable), openWindow)) {
        return;  // the variable pane's command; the pane is not built
    }
    if (index) {
        *DBGwatchAt(index) = entry;
        DBGwatchPrune(index);
        // Listeners get the address of the caller's variable rather than of the table entry, which
        // the prune may just have removed. It is good only during the call.
        DBGbroadcast(DBGnoteWatchChanged, reinterpret_cast<intptr_t>(&variable), command);
    } else if ((hasFlags(entry) || !entry.calculation.empty()) && DBGwatchCount() < DBGmaxWatches) {
        table().push_back(entry);
        // A new entry whose variable has no value is removed again at once, though the broadcast
        // still goes out.
        DBGwatchPrune(DBGwatchCount());
        DBGbroadcast(DBGnoteWatchChanged, reinterpret_cast<intptr_t>(&variable), command);
    } else if (hasFlags(entry) || !entry.calculation.empty()) {
        // A full table says so rather than dropping the watch without a word.
        SYSbeep();
    }
    // Comes after the table is updated, because the window looks the entry up to fill in its text.
    if (openWindow)
        DBGopenCalcWindow(variable);
}

void DBGvariableMenu(qmenuref menu, const FVALREF& variable)
{
    const int index = DBGwatchFind(variable);
    const DBGwatch* w = index ? DBGwatchAt(index) : nullptr;
    const bool scalar = DBGisScalar(variable);
    struct Line {
        int command;
        bool checked, enabled;
    };
    // The row order must match the order of the menu texts, since text numbers are handed out by
    // counting up from DBGtextWatchMenuFirst. The six rows use +0 to +5, and the range lines below
    // use +6 to +8.
    const Line lines[] = {
        {DBGwatchToggleChange, w && w->onChange, scalar},
        {DBGwatchToggleOnce, w && w->once, scalar},
        {DBGwatchCalcWindow, w && w->onCalculation, true},
        {DBGwatchToggleCalc, false, w && w->onCalculation},
        {DBGwatchToggleRange, w && w->range, true},
        {DBGwatchToggleListed, w && w->listed, true},
    };
    MENUappendLine(menu, 0, "");
    int text = DBGtextWatchMenuFirst;
    for (const Line& l : lines)
        MENUappendLine(menu, l.command, textOf(text++, ""), {}, l.enabled, l.checked);
    // The range lines appear only once a check has collected at least one bound.
    if (!w || !w->range || (isEmptyValue(w->minimum) && isEmptyValue(w->maximum)))
        return;
    constexpr int shownCharacters = 40;
    MENUappendLine(menu, 0, "");
    MENUappendLine(menu, DBGwatchForgetRange, textOf(text++, ""));
    MENUappendLine(menu, DBGwatchTraceMinimum2, textOf(text++, DBGvalueText(w->minimum.get(), shownCharacters)));
    MENUappendLine(menu, DBGwatchTraceMaximum2, textOf(text, DBGvalueText(w->maximum.get(), shownCharacters)));
}

bool DBGwatchCheck(bool firstLine, strxxx& text)
{
    // Passed through all the entries: the loop goes on after a halt so that the remaining watches
    // still update their baselines, bounds and arming.
    bool halted = false;
    for (int i = 1; i <= DBGwatchCount();) {
        DBGwatch& w = *DBGwatchAt(i);
        // A disabled entry is neither tested nor removed, even if its variable is gone.
        if (w.disabled) {
            ++i;
            continue;
        }
        if (!checkEntry(w, firstLine, halted, text)) {
            // The next entry moves into number i, so i must not advance or that entry would be
            // skipped.
            DBGwatchDelete(i);
            continue;
        }
        ++i;
    }
    return halted;
}

int DBGwatchHaltKind() { return haltKind; }
const FVALREF& DBGwatchHaltVariable() { return haltVariable; }

std::string DBGvalueText(const fldval* value, int maximum)
{
    if (!value || value->type() == fftEmpty)
        return "";
    // The conversion to text works on a copy and leaves the caller's value and its type alone.
    fldval copy;
    copy.assign(*value);
    str255 t;
    copy.getChar(t);
    t.convertCharset(STRtagInternal);
    std::string s(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    // A maximum of 0 or less means no cut; 40 keeps the first 40 bytes.
    if (maximum > 0 && s.size() > size_t(maximum))
        s.resize(size_t(maximum));
    return s;
}

bool DBGisScalar(const FVALREF& variable)
{
    fldval v;
    DMgetFieldVal(variable, 0, 0, v);
    // The type comes from the value held now, not from a declaration; a type not listed here
    // counts as scalar.
    switch (FVALbaseType(v.type())) {
    case fftPicture:
    case fftList:
    case fftRowDef:
    case fftCrb:
    case fftObject: return false;
    default: return true;
    }
}

std::string DBGvariableName(const FVALREF& variable)
{
    str255 name;
    // The name stays empty when no name resolver is set or the variable is null.
    if (const auto& nameOf = CALCresolverOps().getRefName; nameOf && !variable.isNull())
        nameOf(variable, false, true, name);
    name.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

// ---- the break calculation window

DBGcalcWindow& DBGcalcWindowState() { return calcWindow; }

void DBGopenCalcWindow(const FVALREF& variable)
{
    // There is one window state, so a window still open is closed first and may store its text
    // before the state is reset.
    if (calcWindow.open)
        DBGcloseCalcWindow(true);
    calcWindow = DBGcalcWindow{};
    calcWindow.open = true;
    calcWindow.variable = variable;
    calcWindow.title = textOf(DBGtextCalcWindowTitle, DBGvariableName(variable));
    if (int i = DBGwatchFind(variable)) {
        const DBGwatch& w = *DBGwatchAt(i);
        handle text;
        // The stored tokens are turned back into text in the variable's context; if that fails,
        // the window starts empty.
        if (!w.calculation.empty() &&
            DMdetokenize(variable.context, 1, w.calculation.data(), int32_t(w.calculation.size()), text))
            calcWindow.text.assign(reinterpret_cast<const char*>(text.data()), size_t(text.length()));
    }
}

void DBGcloseCalcWindow(bool keep)
{
    if (!calcWindow.open)
        return;
    calcWindow.open = false;
    const int i = DBGwatchFind(calcWindow.variable);
    // The entry may have been deleted while the window was open; its text then has nowhere to go.
    if (!keep || !calcWindow.store || !i)
        return;
    DBGwatch& w = *DBGwatchAt(i);
    handle tokens;
    int32_t errorStart = 0, errorEnd = 0;
    const auto* text = reinterpret_cast<const uint8_t*>(calcWindow.text.data());
    // Empty text is not tokenized; it clears the calculation, which switches the test off below.
    if (calcWindow.text.empty() ||
        DMtokenize(w.variable.context, 1, text, int32_t(calcWindow.text.size()), 0, tokens, errorStart, errorEnd) != 0) {
        if (!calcWindow.text.empty()) {
            // A calculation that does not read is kept in the window's text, not stored.
            SYSbeep();
            return;
        }
        w.calculation.clear();
    } else {
        w.calculation.assign(tokens.data(), tokens.data() + tokens.length());
    }
    // Storing a calculation also switches its test on, disarmed, so the new one must be false once
    // before it can halt.
    w.onCalculation = !w.calculation.empty();
    w.armed = false;
    // Copied before the prune, which may delete the entry w refers to, while the broadcast still
    // needs a valid address.
    FVALREF variable = w.variable;
    DBGwatchPrune(i);
    DBGbroadcast(DBGnoteWatchChanged, reinterpret_cast<intptr_t>(&variable), DBGwatchSetCalc);
}
