// Operations of the method editor on methods and lines: selecting a method and a line, committing
// the edited line, writing a method's lines back, inserting and deleting methods and lines, and
// the new line after the current one.
//
// The edited line is the editor's line copy: the parameter pane changes the copy, and moving to
// another line (or reselecting the method) stores it into the lines buffer. A line is stored only
// when the line may be edited: the window is not read-only, the method is the class's own and the
// line's state byte is 0.
#include <algorithm>
#include <string>
#include <vector>

#include "core/threadrec.h"
#include "core/ticks.h"
#include "exec/linereader.h"
#include "exec/classnames.h"
#include "exec/errnums.h"
#include "exec/linetext.h"
#include "exec/methodcache.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/medflags.h"
#include "ide/methodeditor/varpanes.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "windows/messageboxes.h"

namespace {

// Commands whose next line starts as the same command (command 2217).
constexpr uint16_t repeatedCommands[] = {97, 488, 1841};
// Of the repeated commands, this one also hands its options 1 to 3 on to the new line.
constexpr uint16_t optionsCopiedCommand = 488;
// No line may be put between two neighbouring lines that both have this state.
constexpr uint8_t stateBlocked = 2;
constexpr int kindCode = 7;

// An empty line (command 0) gives an empty text. The text is made in the context of the class
// whose lines are shown, so names read as the developer sees them.
std::string textOfLine(methodeditor& e, seqnrec& line)
{
    std::string text;
    if (line.command())
        line.lineToText(MEDlinesClass(e), e.context, text, nullptr, false);
    return text;
}

bool lineUsed(const methodeditor& e, int n)
{
    seqnrec reader;
    return e.lines.getLine(n, reader) && reader.command() != 0;
}

// Says whether the current method's lines may change at all. The state byte of a single line is
// not part of it, so callers that touch a line test lineState themselves.
bool editable(const methodeditor& e)
{
    return !e.readOnly && !e.locked && e.currentMethod >= 1 && !MEDisInheritedMethod(e, e.currentMethod);
}

// The state bytes travel with their lines.
void shiftStatesDown(methodeditor& e, int from)
{
    for (int n = MEDmaxLines; n > from; --n)
        e.lineState[n] = e.lineState[n - 1];
    e.lineState[from] = 0;
}

void shiftStatesUp(methodeditor& e, int from)
{
    for (int n = from; n < MEDmaxLines; ++n)
        e.lineState[n] = e.lineState[n + 1];
    e.lineState[MEDmaxLines] = 0;
}

// Drops the lines without storing them, so anything worth keeping must have gone through
// MEDstoreLines before. Setting currentMethod to -1 also makes editable() fail, which stops a
// later commit from writing into the emptied buffer.
void clearMethod(methodeditor& e)
{
    e.currentMethod = -1;
    MEDshowRestricted(e, false);
    e.lineList.inheritedMode = false;
    e.lines.reset();
    e.lineList.rows.clear();
    e.lineList.styles.clear();
    e.lineList.selected.reset();
    std::fill(std::begin(e.lineState), std::end(e.lineState), uint8_t(0));
    if (e.emptySelectionHidesLines) {
        e.lineList.visible = false;
        e.currentLine = 0;
        e.lineCopy.clear();
    }
}

// On failure the buffer still holds the previous method's lines, and the caller has to clear it.
bool loadLines(methodeditor& e, const MEDmethodRow& r)
{
    int error = 0;
    INSTFMT format(r.cls.library, r.cls.number, error);
    if (error || !format.hasRecord())
        return false;
    format.setPosition(r.group, r.method);
    INSTcode code;
    format.readCode(code, true);
    // The variables are detached from code before the load, so that code no longer refers to what
    // the line buffer is given.
    recdef* variables = code.variables;
    code.variables = nullptr;
    e.lines.load(code.bytes, variables);
    e.lines.changed = false;
    std::fill(std::begin(e.lineState), std::end(e.lineState), uint8_t(0));
    return true;
}

// Tries the plain name first, then the name with 2, 3 and so on: if the base and base2 are taken,
// the result is base3. Inherited rows do not count as taken, so a new method may bear the name of
// an inherited one.
std::string freeMethodName(const methodeditor& e)
{
    const std::string base = MEDfill(MEDtext(MEDtextNewName), MEDtext(MEDtextNewWord));
    auto taken = [&](const std::string& name) {
        return std::any_of(e.methodTable.begin(), e.methodTable.end(), [&](const MEDmethodRow& r) {
            return !r.inherited && r.name == name;
        });
    };
    std::string name = base;
    for (int n = 2; taken(name); ++n)
        name = base + std::to_string(n);
    return name;
}

void insertMethod(methodeditor& e)
{
    // Choosing the current row again commits the edited line and stores the method, then returns
    // without reloading. The pending edits must be in the library before the method table is
    // rebuilt below.
    MEDselectMethod(e, e.currentMethod, e.currentLine, 0);
    const int item = MEDitemOfGroup(e.group);
    int error = 0;
    int method = -1;
    {
        INSTFMT format(e.cls.library, e.cls.number, error);
        if (!error && format.hasRecord())
            method = format.allocateMethod(item);
        // The -1 set above stands for an error, a missing record and a failed allocation alike.
        if (method < 0) {
            SYSbeep();
            return;
        }
        format.setPosition(item, method);
        format.setMethodName(MEDstr(freeMethodName(e)));
        e.cls.library->setClassChanged(e.cls.number, true);
    }
    MEDloadMethodTable(e, int16_t(method));
    // The rows may have moved, so the old number could now mean another method. Without this reset
    // MEDselectMethod might store the old lines there, or take the new row for the current one and
    // return without loading it.
    e.currentMethod = -1;
    MEDselectMethod(e, MEDfindMethodRow(e, e.cls, e.group, int16_t(method)), 1, 0);
}

void insertLine(methodeditor& e)
{
    if (e.currentLine < 1 || !editable(e)) {
        SYSbeep();
        return;
    }
    // With the line unchanged this is a pure commit: the pane and the line copy go into the
    // buffer, and the selection stays.
    MEDsetCurrentLine(e, e.currentLine, true);
    const int at = e.currentLine;
    if (lineUsed(e, MEDmaxLines) ||
        (at >= 2 && e.lineState[at] == stateBlocked && e.lineState[at - 1] == stateBlocked)) {
        SYSbeep();
        return;
    }
    e.currentLine = 0;
    if (e.lines.insertLine(at) != 0) {
        SYSbeep();
        MEDsetCurrentLine(e, at, false);
        return;
    }
    shiftStatesDown(e, at);
    e.lines.changed = true;
    MEDfillLines(e, 1, MEDmaxLines, 0);
    MEDsetCurrentLine(e, at, false);
    MEDrefreshMethodList(e);
}

}  // namespace

// The variable panes' tab captions: task, class, instance, local, parameter; without a method
// only the first three, and a code class has no instance tab.
void MEDupdateTabs(methodeditor& e)
{
    std::string t = MEDtext(MEDtextTabNames);
    // Position of the n-th comma, or npos when there are fewer. In "a,b,c,d,e" nth(2) is 3 and
    // nth(3) is 5.
    auto nth = [&](int n) {
        size_t at = std::string::npos;
        for (int i = 0, from = 0; i < n; ++i, from = int(at) + 1)
            if ((at = t.find(',', size_t(from))) == std::string::npos)
                return at;
        return at;
    };
    if (e.currentMethod < 1)
        if (const size_t third = nth(3); third != std::string::npos)
            t.resize(third);
    if (e.classKind == kindCode)
        if (const size_t second = nth(2); second != std::string::npos) {
            const size_t third = nth(3);
            // Takes out the third caption with the comma before it: "a,b,c,d,e" becomes "a,b,d,e".
            // If the list was already cut to "a,b,c", there is no third comma and the rest goes,
            // leaving "a,b".
            t.erase(second, third == std::string::npos ? std::string::npos : third - second);
        }
    const bool changed = t != e.tabCaptions;
    e.tabCaptions = t;
    // Called even when the captions are the same, since the method behind them may have changed.
    // The flag tells whether the captions did.
    VARmethodChanged(e, changed);
}

// Writes the line buffer back to the method's record. The result is 0 both after a successful
// store and when there was nothing to store; otherwise it is an error number.
int MEDstoreLines(methodeditor& e)
{
    if (!editable(e) || !e.lines.changed || size_t(e.currentMethod) > e.methodTable.size())
        return 0;
    const MEDmethodRow& r = e.methodTable[size_t(e.currentMethod - 1)];
    int error = 0;
    INSTFMT format(r.cls.library, r.cls.number, error);
    if (error || !format.hasRecord())
        return error ? error : FMTerrNoRecord;
    format.setPosition(r.group, r.method);
    // Trimming comes before the bytes are measured, so that the stored size is that of the trimmed
    // block.
    e.lines.trim();
    INSTcode code;
    code.bytes.assign(reinterpret_cast<const char*>(e.lines.block.data()),
                      size_t(std::max<int32_t>(e.lines.block.size(), 0)));
    // After a failed write the buffer stays marked as changed, so a later call tries again.
    if ((error = format.setLineData(code, false)) != 0)
        return error;
    e.cls.library->setClassChanged(e.cls.number, true);
    e.lines.changed = false;
    // Running instances must not go on with a cached copy of the old lines.
    THRVclassRef ref;
    ref.library = e.cls.library;
    ref.classNumber = e.cls.number;
    MCACHEdiscardClass(ref);
    return 0;
}

// Stores the method being left, then loads the given row, counted from 1; a row outside the table
// clears the editor. An ident above 0 is an offset into the lines and takes precedence over the
// line number.
void MEDselectMethod(methodeditor& e, int row, int line, int32_t ident)
{
    if (e.locked)
        return;
    // The order matters: the edited line must reach the buffer before the buffer is written to the
    // library.
    MEDsetCurrentLine(e, e.currentLine, true);
    // Errors up to 99 pass without a message. A higher one is shown and resets the current method,
    // so the test below does not take the same row for the current one and the row is loaded again
    // from the library.
    if (e.currentMethod >= 1 && !e.readOnly)
        if (const int error = MEDstoreLines(e); error > 99) {
            MSGokText(error, true);
            e.currentMethod = -1;
        }
    if (row >= 1 && row == e.currentMethod)
        return;
    const int before = e.currentMethod;
    if (row < 1 || size_t(row) > e.methodTable.size()) {
        clearMethod(e);
    } else {
        e.currentMethod = int16_t(row);
        MEDselectMethodRow(e, row);
        const MEDmethodRow& r = e.methodTable[size_t(row - 1)];
        if (!loadLines(e, r)) {
            clearMethod(e);
        } else {
            const int target = ident > 0 ? e.lines.lineAtOffset(ident) : line;
            // The line copy still belongs to the method just left. Without this reset,
            // MEDsetCurrentLine below would commit it into the newly loaded lines.
            e.currentLine = 0;
            e.lineList.rows.clear();
            MEDfillLines(e, 1, MEDmaxLines, 0);
            e.lineList.inheritedMode = r.inherited;
            MEDshowRestricted(e, !r.inherited && MEDgetRestricted(e, row));
            e.lineList.visible = true;
            e.lineCopy.clear();
            MEDsetCurrentLine(e, target, false);
        }
    }
    if (!e.methodListShown)
        e.updateTitle();
    // The captions depend on whether a method is current, and the local and parameter panes belong
    // to one method.
    if (before != e.currentMethod)
        MEDupdateTabs(e);
    if (e.built)
        MEDdrawLists(e);
}

// Commits the line being left, then moves to the given one. Called with the current line it does
// the commit alone, which other operations use before they touch the buffer. keepCopy leaves the
// line copy as the caller prepared it instead of reading the new line.
void MEDsetCurrentLine(methodeditor& e, int line, bool keepCopy)
{
    if (e.locked)
        return;
    const int current = e.currentLine;
    // What the developer changed in the command pane goes into the line first.
    if (e.pane.built && e.pane.changed && current > 0) {
        MEDpaneToLine(e, e.lineCopy);
        e.pane.changed = false;
    }
    if (current > 0 && editable(e) && e.lineState[current] == 0) {
        seqnrec stored;
        const bool had = e.lines.getLine(current, stored);
        const std::string before = had ? textOfLine(e, stored) : std::string();
        const uint16_t oldCommand = had ? stored.command() : 0;
        const std::string after = textOfLine(e, e.lineCopy);
        // The command is compared as well as the text, so a change of command that leaves the text
        // alike is still stored. The change counter, however, follows the text.
        if (before != after || oldCommand != e.lineCopy.command()) {
            const bool indents = e.lines.putLine(current, e.lineCopy);
            e.lines.changed = true;
            if (before != after)
                ++e.changeCounter;
            // putLine reports whether the indentation changed. If it did, other lines may shift
            // and the whole list is refilled; otherwise one row is enough.
            MEDfillLines(e, indents ? 1 : current, indents ? MEDmaxLines : current, 0);
        }
    }
    if (line == current)
        return;
    e.currentLine = int16_t(std::clamp(line, 0, MEDmaxLines));
    e.lineList.currentRow = e.currentLine;
    e.lineList.selected.reset();
    if (e.currentLine > 0)
        e.lineList.selected.set(size_t(e.currentLine));
    if (!keepCopy) {
        if (e.currentLine > 0)
            e.lines.getEditLine(e.currentLine, e.lineCopy);
        else
            e.lineCopy.clear();
    }
    MEDlineToPane(e, e.lineCopy, true);
    if (e.built)
        MEDdrawLists(e);
}

void MEDselectLine(methodeditor& e, int line)
{
    if (line >= 1)
        MEDsetCurrentLine(e, line, false);
}

// False means either that the developer declined or that there is nothing to delete. Row -1 asks
// about the methods selected in the tree: one is named in the question, several are counted, so
// three give "3" and the word for methods.
bool MEDconfirmDeleteMethods(methodeditor& e, int row)
{
    if (e.group == MEDgroupOwn)
        return false;
    std::string subject;
    if (row == -1) {
        std::vector<int> rows;
        // Child nodes stand for methods, and their ids are rows of the method table. Selected
        // nodes that are not children are passed over.
        for (const MEDtreeNode& n : e.tree.nodes)
            if (n.selected && n.child)
                rows.push_back(n.id);
        if (rows.empty())
            return false;
        if (rows.size() > 1)
            subject = std::to_string(rows.size()) + " " + MEDtext(MEDtextMethodsWord);
        else
            row = rows[0];
    }
    if (subject.empty()) {
        if (row < 1 || size_t(row) > e.methodTable.size())
            return false;
        subject = e.methodTable[size_t(row - 1)].name;
    }
    return MSGyesNo(MEDstr(MEDfill(MEDtext(MEDtextDeleteQuestion), subject)), false);
}

void MEDinsertOrDelete(methodeditor& e, bool remove, int)
{
    if (e.readOnly || (e.methodListFocused && e.group == MEDgroupOwn))
        return;
    // The question is asked for methods; lines are deleted without one.
    if (remove) {
        if (e.methodListFocused && !MEDconfirmDeleteMethods(e, -1))
            return;
        MEDremoveSelected(e, e.methodListFocused, true, nullptr);
        return;
    }
    if (e.methodListFocused)
        insertMethod(e);
    else
        insertLine(e);
}

// Leaves e.methodTable as it is, so the row numbers of further methods stay valid while a caller
// removes several. The caller reloads the table afterwards.
bool MEDremoveMethod(methodeditor& e, int row, INSTFMT& format)
{
    int16_t a = 0, b = 0;
    if (!format.hasRecord() || !MEDgroupLookup(e, row, a, b))
        return false;
    const MEDmethodRow& r = e.methodTable[size_t(row - 1)];
    format.clearMethod(r.group, r.method);
    format.trimMethods(r.group);
    e.cls.library->setClassChanged(e.cls.number, true);
    return true;
}

int MEDremoveSelected(methodeditor& e, bool methods, bool reselect, int* lastRemoved)
{
    if (e.readOnly || e.locked)
        return 0;
    if (methods) {
        // Stores the pending edits of the current method while its row number is still valid.
        MEDselectMethod(e, e.currentMethod, e.currentLine, 0);
        std::vector<int> rows;
        for (const MEDtreeNode& n : e.tree.nodes)
            if (n.selected && n.child)
                rows.push_back(n.id);
        // Sorting through reverse iterators gives descending order. Rows 2, 5 and 7 are removed as
        // 7, 5, 2, so last ends as 2, the lowest row removed.
        std::sort(rows.rbegin(), rows.rend());
        int last = 0;
        {
            int error = 0;
            INSTFMT format(e.cls.library, e.cls.number, error);
            for (int row : rows)
                if (!error && MEDremoveMethod(e, row, format))
                    last = row;
        }
        // The current method may be among those removed, and its old row may now mean another.
        // With -1, the selection below stores nothing.
        e.currentMethod = -1;
        e.currentLine = 0;
        MEDloadMethodTable(e, -1);
        if (lastRemoved)
            *lastRemoved = last;
        // Selects what moved up into the lowest freed row, or the last row if there is none. After
        // rows 4 and 5 of 5 are removed, min(4, 3) selects row 3; an empty table gives 0, which
        // clears the editor.
        if (reselect && last)
            MEDselectMethod(e, std::min<int>(last, int(e.methodTable.size())), 1, 0);
        else
            MEDselectMethod(e, -1, 0, 0);
        MEDrefreshMethodList(e);
        return 0;
    }
    if (e.currentMethod < 1)
        return 0;
    if (!editable(e)) {
        SYSbeep();
        return 0;
    }
    MEDsetCurrentLine(e, e.currentLine, true);
    // The line copy stands for the current line only: it is dropped before lines move.
    e.currentLine = 0;
    e.lineCopy.clear();
    int lowest = 0;
    // Going down keeps the numbers still to be visited valid, because the selection bits do not
    // move with the lines. With 2 and 4 selected, 4 goes first and 2 is still the right line.
    // Lines with a state other than 0 are kept.
    for (int n = MEDmaxLines; n >= 1; --n) {
        if (!e.lineList.selected.test(size_t(n)) || e.lineState[n] != 0)
            continue;
        e.lines.deleteLine(n);
        shiftStatesUp(e, n);
        lowest = n;
    }
    e.lineList.selected.reset();
    if (!lowest) {
        SYSbeep();
        return 0;
    }
    e.lines.changed = true;
    ++e.changeCounter;
    MEDfillLines(e, 1, MEDmaxLines, 0);
    MEDsetCurrentLine(e, reselect ? lowest : 0, false);
    MEDrefreshMethodList(e);
    return 0;
}

// Moves to the line after the current one, making room if that line is used. The last line is
// refused, as nothing can follow it.
void MEDnewLine(methodeditor& e)
{
    if (e.currentLine < 1 || e.currentLine > MEDmaxLines - 1 || !editable(e)) {
        SYSbeep();
        return;
    }
    const uint16_t command = e.lineCopy.command();
    const bool repeat = std::find(std::begin(repeatedCommands), std::end(repeatedCommands), command) !=
                        std::end(repeatedCommands);
    // Keeps the options of the line being left, because lineCopy is cleared before they are copied
    // to the new line.
    seqnrec2 previous;
    previous.copyFrom(e.lineCopy);
    MEDsetCurrentLine(e, e.currentLine, true);
    const int at = e.currentLine + 1;
    if (e.lineState[at] == stateBlocked && e.lineState[at - 1] == stateBlocked) {
        SYSbeep();
        return;
    }
    // An empty next line is taken as it is. A used one is pushed down, provided that the last line
    // is free, so that no line falls off the end.
    if (lineUsed(e, at) && !lineUsed(e, MEDmaxLines) && e.lines.insertLine(at) == 0) {
        shiftStatesDown(e, at);
        e.lines.changed = true;
        MEDfillLines(e, 1, MEDmaxLines, 0);
    }
    e.lineList.currentRow = at;
    if (repeat) {
        e.lineCopy.clear();
        e.lineCopy.setCommand(command);
        if (command == optionsCopiedCommand)
            for (int option = 1; option <= 3; ++option)
                if (previous.hasOption(option))
                    e.lineCopy.setOption(option);
    }
    // Until here currentLine is still the line being left, while the copy may already hold the new
    // command. Without the reset the next call would write that copy over the old line.
    e.currentLine = 0;
    // For a repeated command the first call moves to the line and keeps the prepared copy; the
    // second, on the same line, commits that copy to the buffer.
    MEDsetCurrentLine(e, at, repeat);
    if (repeat)
        MEDsetCurrentLine(e, at, false);
}

// ---- commenting lines

void MEDprogressBegin(methodeditor& e, std::string& kept, int threshold, int count)
{
    // Short jobs show no progress: with a threshold of 10, ten lines run without it and eleven
    // with it. MEDprogressEnd must get the same threshold and count, or it would put back a status
    // text that was not saved here.
    if (count <= threshold)
        return;
    kept = e.statusText;
    e.statusText.clear();
    e.progressOn = true;
    e.progressRange = count;
    e.progressPosition = 1;
}

void MEDprogressEnd(methodeditor& e, const std::string& kept, int threshold, int count)
{
    if (count <= threshold)
        return;
    e.progressOn = false;
    e.progressRange = e.progressPosition = 0;
    e.statusText = kept;
}

namespace {

constexpr int progressThreshold = 10;
constexpr uint16_t commentCommand = 145;

// A comment line back to the command its text states: 0, or 1 when the text is no line.
int restoreLine(methodeditor& e, seqnrec2& line)
{
    if (line.command() != commentCommand)
        return 1;
    handle shown;
    line.detokenizeParam(0, e.context, false, shown);
    std::string text(reinterpret_cast<const char*>(shown.data()), size_t(std::max<int32_t>(shown.length(), 0)));
    const size_t first = text.find_first_not_of(' ');
    // A comment that is empty or holds blanks alone states no command and stays a comment.
    if (first == std::string::npos)
        return 1;
    return line.parseText(MEDstr(text.substr(first)), e.cls) ? 0 : 1;
}

}  // namespace

// Turns the selected lines into comments or back. A result of 0 stores the line, 1 to 99 skips it,
// and a higher one is shown and ends the run. Lines converted before such a stop stay converted.
void MEDcommentLines(methodeditor& e, bool commentOut)
{
    if (!editable(e)) {
        SYSbeep();
        return;
    }
    MEDsetCurrentLine(e, e.currentLine, true);
    std::vector<int> chosen;
    for (int n = 1; n <= MEDmaxLines; ++n)
        if (e.lineList.selected.test(size_t(n)) && e.lineState[n] == 0 && lineUsed(e, n))
            chosen.push_back(n);
    const int count = int(chosen.size());
    std::string kept;
    MEDprogressBegin(e, kept, progressThreshold, count);
    bool indents = false, changed = false;
    for (int n : chosen) {
        seqnrec2 line;
        e.lines.getEditLine(n, line);
        const int error = commentOut ? SEQcommentOut(line, e.cls, e.context) : restoreLine(e, line);
        if (error > 99) {
            MSGokText(error, true);
            break;
        }
        if (error)
            continue;
        // A restricted method takes back only lines whose commands may run there.
        if (std::string why; !commentOut && e.restrictedShown && !line.checkLine(e.context, why)) {
            MSGok(MEDstr(why), true);
            break;
        }
        // putLine stands first on purpose: with the operands swapped, a true indents would
        // short-circuit the call, and the later lines would not be written.
        indents = e.lines.putLine(n, line) || indents;
        changed = true;
        e.lines.changed = true;
        ++e.changeCounter;
        if (e.progressOn)
            ++e.progressPosition;
    }
    // Also reached after a stop halfway, since lines may have been converted by then. Without the
    // reading of the line copy, the next commit would write the old line back over the converted
    // one.
    if (changed) {
        MEDfillLines(e, 1, MEDmaxLines, 0);
        // The line copy follows the line it stands for.
        if (e.currentLine > 0)
            e.lines.getEditLine(e.currentLine, e.lineCopy);
    }
    (void)indents;
    MEDprogressEnd(e, kept, progressThreshold, count);
}

// ---- queries of find and replace

bool MEDoneMethodSelected(const methodeditor& e)
{
    int n = 0;
    for (const MEDtreeNode& node : e.tree.nodes)
        n += node.selected && node.child ? 1 : 0;
    return n == 1;
}

namespace {

// First in the tree's order. Ids outside the table are passed over, and the pointer holds only
// until the method table is rebuilt.
const MEDmethodRow* firstSelected(const methodeditor& e)
{
    for (const MEDtreeNode& node : e.tree.nodes)
        if (node.selected && node.child && node.id >= 1 && size_t(node.id) <= e.methodTable.size())
            return &e.methodTable[size_t(node.id - 1)];
    return nullptr;
}

}  // namespace

int MEDfirstSelectedGroup(const methodeditor& e)
{
    const MEDmethodRow* r = firstSelected(e);
    return r ? r->group : -1;
}

int MEDfirstSelectedMethodId(const methodeditor& e)
{
    const MEDmethodRow* r = firstSelected(e);
    return r ? r->method : -1;
}

bool MEDisLineSelected(const methodeditor& e, int line)
{
    // The range is tested first, so that the bit test is not reached with a number outside the
    // lines.
    return line >= 1 && line <= MEDmaxLines && e.lineList.selected.test(size_t(line));
}

void MEDopenDefiningClass(methodeditor& e)
{
    if (e.currentMethod < 1 || size_t(e.currentMethod) > e.methodTable.size() ||
        !e.methodTable[size_t(e.currentMethod - 1)].inherited) {
        SYSbeep();
        return;
    }
    // The row's class is the one the method was inherited from, which loadLines also reads the
    // lines from.
    const MEDmethodRow r = e.methodTable[size_t(e.currentMethod - 1)];
    methodpos p;
    p.library = r.cls.library;
    p.classNumber = r.cls.number;
    p.group = r.group;
    p.method = r.method;
    MEDopenMethod(p, nullptr, e.contextInstance);
}

namespace {

// Commands whose first parameter names a method to call.
constexpr uint16_t callCommands[] = {40, 72, 76, 86, 92, 290, 468, 469, 497, 1838, 1846};
// Do with a notation target ("Do $cinst.$total()").
constexpr uint16_t commandDoNotation = 1827;

// The method named after a target's prefix ("$cinst.$total(...)" gives "$total"); empty when
// the text does not start with the prefix.
std::string calledName(const std::string& text, const std::string& prefix)
{
    if (text.compare(0, prefix.size(), prefix) != 0)
        return "";
    std::string name = text.substr(prefix.size());
    // Without a parenthesis find gives npos, and the minimum keeps the whole name. "$cinst.$total
    // (1)" is cut to "$total " here, and the loop below drops the blank.
    name.resize(std::min(name.find('('), name.size()));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// The class, from cls up its superclasses, whose item holds a method of the name: its number.
int16_t findUp(CLASSREF& cls, int item, const std::string& name)
{
    // Looks at ten classes at most, which also ends a circle of superclasses. On success cls has
    // become the class that holds the method, not the one the search began with.
    for (int step = 0; step < 10 && MEDhasClass(cls); ++step) {
        int error = 0;
        INSTFMT format(cls.library, cls.number, error);
        const int32_t method = error ? -1 : format.findMethodByName(item, MEDstr(name));
        if (method >= 0)
            return int16_t(method);
        CLASSREF up;
        if (!MEDsuperclass(cls, up) || MEDsameClass(up, cls))
            break;
        cls = up;
    }
    return -1;
}

}  // namespace

// Reads the target from the line's text and looks for the method up the superclasses. When the
// result is false, target may still have been changed.
bool MEDdecodeMethodTarget(methodeditor& e, seqnrec& line, CLASSREF& target, int16_t& method)
{
    method = -1;
    // The line as it reads, past its command's name.
    std::string text;
    line.lineToText(MEDlinesClass(e), e.context, text, nullptr, false);
    const size_t blank = text.find(' ');
    // "Do $cinst.$total()" becomes "$cinst.$total()". A line without a blank leaves an empty text,
    // which matches none of the prefixes.
    text = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    if (std::string name = calledName(text, "$cinst."); !name.empty()) {
        target = MEDlinesClass(e);
        method = findUp(target, 0, name);
    } else if (std::string field = calledName(text, "$cfield."); !field.empty() && MEDitemOfGroup(e.group) > 0) {
        target = MEDlinesClass(e);
        // A field's methods are searched under the item of the current group, while the instance
        // and task targets use item 0, the class's own methods.
        method = findUp(target, MEDitemOfGroup(e.group), field);
    } else if (std::string task = calledName(text, "$ctask."); !task.empty()) {
        void* library = nullptr;
        int32_t number = 0;
        e.context.getTaskClass(library, number);
        target = CLASSREF{static_cast<tqappfile*>(library), number};
        method = MEDhasClass(target) ? findUp(target, 0, task) : -1;
    }
    return method >= 0;
}

void MEDgoToCalledMethod(methodeditor& e)
{
    if (e.currentLine < 1 || e.currentMethod < 1) {
        SYSbeep();
        return;
    }
    // Commits the pane first, because the line is read from the buffer and the developer may have
    // just typed the call.
    MEDsetCurrentLine(e, e.currentLine, true);
    seqnrec line;
    CLASSREF target;
    int16_t method = -1;
    const bool read = e.lines.getLine(e.currentLine, line);
    const bool calls = read && std::find(std::begin(callCommands), std::end(callCommands), line.command()) !=
                                   std::end(callCommands);
    // A call through notation ("Do $cinst.$total()") names its method after the target.
    if (read && (line.command() == MCMDnotationCall || line.command() == commandDoNotation)) {
        if (!MEDdecodeMethodTarget(e, line, target, method)) {
            SYSbeep();
            return;
        }
    } else if (!calls || SEQresolveLineMethod(line, MEDlinesClass(e), e.context, target, method) != 0 || method < 0 ||
        !MEDhasClass(target)) {
        SYSbeep();
        return;
    }
    // A method of the class being edited is shown in this editor when the current group belongs to
    // item 0, as e.group is then passed on as the target's group. Other targets go through
    // MEDopenMethod with this editor's context instance.
    if (MEDsameClass(target, e.cls) && MEDitemOfGroup(e.group) == 0) {
        MEDgoTo(e, target.library, target.number, e.group, method, 0, nullptr, false, nullptr, false, false);
        return;
    }
    methodpos p;
    p.library = target.library;
    p.classNumber = target.number;
    p.method = method;
    MEDopenMethod(p, nullptr, e.contextInstance);
}
