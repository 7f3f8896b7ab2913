// The method editor's line marks: the debugger's marks of the current method copied into the
// editor's per-line mark words (and back after lines were edited, so breakpoints and halted calls
// follow their lines), which lines may carry a mark, the undo state kept before destructive
// changes of the class, and the events the code at the cursor handles.
//
// A mark names a line by its stored place: a line's number in the method as it will be stored,
// 0 for a blank line, and the end place (one after the last line that holds something) for a
// mark behind the last line. A mark on a blank line is stored at the next line that holds
// something, so after a reload it shows there.
#include <algorithm>

#include "core/byteorder.h"
#include "exec/linereader.h"
#include "ide/debugger/debugger.h"
#include "ide/idenums.h"
#include "ide/methodeditor/medmarks.h"
#include "ide/methodeditor/medparam.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/libfile.h"
#include "rows/crb.h"
#include "windows/messageboxes.h"

namespace {

constexpr int commandEventBlock = 257, commandDefaultBlock = 258;
constexpr int kindRemoteForm = 33;
constexpr int firstEvent = 1, lastEvent = 105;

// A line that cannot be read counts as blank, the same as one whose command is 0.
bool lineHolds(const seqnrecbuf& lines, int n)
{
    seqnrec line;
    return lines.getLine(n, line) && line.command() != 0;
}

}  // namespace

MEDstoredPlaces MEDplacesOf(const seqnrecbuf& lines)
{
    MEDstoredPlaces p;
    int last = 0;
    for (int n = 1; n <= MEDmaxLines; ++n)
        if (lineHolds(lines, n)) {
            p.place[size_t(n)] = n;
            last = n;
        }
    p.end = last + 1;
    p.last = last;
    return p;
}

bool MEDmarkKeys(const methodeditor& e, int16_t& item, int16_t& method)
{
    int16_t a = 0, b = 0;
    if (e.currentMethod < 1 || !MEDgroupLookup(e, e.currentMethod, a, b))
        return false;
    // In the own group the first looked-up number is itself the method and the item is taken for
    // group 0; elsewhere the pair is item group and method.
    item = int16_t(MEDitemOfGroup(e.group == MEDgroupOwn ? int16_t(0) : a));
    method = e.group == MEDgroupOwn ? a : b;
    return method >= 0;
}

// With load set, the record's marks go into the per-line words; otherwise the words replace this
// method's marks in the record. Marks of other methods stay untouched either way.
void MEDsyncLineMarks(methodeditor& e, int16_t group, int16_t method, bool load, bool redraw)
{
    uint16_t* words = e.lineMarkWords;
    // Index 0 is unused, and the last index, one past the highest line, takes a mark standing
    // behind a completely filled method.
    constexpr size_t count = MEDmaxLines + 2;
    // Without a debugger or a method, a load still clears the words so that no earlier method's
    // marks remain, while a store leaves the record as it is.
    if (!DBGisActive() || e.currentMethod < 1) {
        if (load)
            std::fill(words, words + count, uint16_t(0));
        return;
    }
    const MEDstoredPlaces places = MEDplacesOf(e.lines);
    if (load) {
        uint16_t before[count];
        std::copy(words, words + count, before);
        std::fill(words, words + count, uint16_t(0));
        for (const DBGmark& m : e.lineMarks.marks) {
            if (m.item != group || m.method != method)
                continue;
            int line = 1;
            if (m.line == places.end) {
                line = std::min(places.last + 1, MEDmaxLines);
            } else {
                for (int n = 1; n <= MEDmaxLines; ++n)
                    if (places.place[size_t(n)] > 0 && places.place[size_t(n)] >= m.line) {
                        line = n;
                        break;
                    }
            }
            words[line] = m.flags;
        }
        // Only lines whose word differs from the one before the load are drawn again.
        if (redraw && e.lineList.visible)
            for (int n = 1; n <= MEDmaxLines; ++n)
                if (before[n] != words[n])
                    MEDfillLines(e, n, n, 0);
        e.marksPending = false;
        return;
    }
    auto& marks = e.lineMarks.marks;
    // The method's old entries go first, or each store would add its marks a second time.
    marks.erase(std::remove_if(marks.begin(), marks.end(),
                               [&](const DBGmark& m) { return m.item == group && m.method == method; }),
                marks.end());
    for (int n = 1; n <= MEDmaxLines + 1; ++n) {
        if (!words[n])
            continue;
        // A mark on a blank line moves to the next filled line: with 3 blank and 4 filled, word 3
        // is stored at place 4. If nothing filled follows, it gets the end place.
        int32_t place = n <= MEDmaxLines ? places.place[size_t(n)] : 0;
        for (int next = n + 1; !place && next <= MEDmaxLines; ++next)
            place = places.place[size_t(next)];
        if (!place)
            place = places.end;
        marks.push_back(DBGmark{words[n], group, method, place});
    }
}

void MEDreloadLineMarks(methodeditor& e)
{
    if (!DBGisActive() || !MEDhasClass(e.cls))
        return;
    DBGbuildLineMarks(e.cls.library, e.cls.number, e.lineMarks);
    int16_t item = 0, method = 0;
    // Method -1 is a key MEDmarkKeys never accepts; it is passed here so that the load empties the
    // words when no method is current.
    if (MEDmarkKeys(e, item, method))
        MEDsyncLineMarks(e, item, method, true, true);
    else
        MEDsyncLineMarks(e, 0, -1, true, true);
}

bool MEDlinePosition(const methodeditor& e, int line, DBGposition& out)
{
    int16_t item = 0, method = 0;
    if (line < 1 || line > MEDmaxLines || !MEDhasClass(e.cls) || !MEDmarkKeys(e, item, method))
        return false;
    const MEDstoredPlaces places = MEDplacesOf(e.lines);
    int32_t place = 0;
    for (int n = line; !place && n <= MEDmaxLines; ++n)
        place = places.place[size_t(n)];
    out = DBGposition{};
    out.library = e.cls.library;
    out.classNumber = e.cls.number;
    out.item = item;
    out.method = method;
    out.line = place;
    return true;
}

bool MEDcanHoldMark(const methodeditor& e, int line)
{
    int16_t item = 0, method = 0;
    if (!MEDmarkKeys(e, item, method))
        return false;
    if (line == 0)
        line = e.currentLine;
    if (line < 1)
        return false;
    if (line == 1)
        return true;
    // The lines as they would be stored: blank lines at the end dropped.
    seqnrecbuf copy;
    // Trimming works on a copy because the editor's own lines must keep their blank tail while the
    // user is typing.
    copy.copyFrom(e.lines);
    copy.trim();
    return line <= MEDmaxLines && MEDplacesOf(copy).place[size_t(line)] > 0;
}

// ---- the events at the cursor

namespace {

struct eventEntry {
    int32_t number = 0;  // a numbered entry
    std::string name;    // a named one
};

// Reads packed entries: a 0 byte is followed by a two-byte number, high byte first; any other byte
// is a name's length, with 255 announcing a two-byte length instead. The bytes 0, 0, 5, 2, 'a',
// 'b' give number 5 and the name "ab". A cut-off entry ends the reading, and the entries before it
// are kept.
std::vector<eventEntry> readEventList(const uint8_t* p, int32_t n)
{
    std::vector<eventEntry> out;
    int32_t i = 0;
    while (n - i >= 2) {
        const uint8_t b = p[i];
        if (b == 0) {
            if (n - i < 3)
                break;
            out.push_back(eventEntry{int32_t(BYTEgetShortBE(p + i + 1)), std::string()});
            i += 3;
            continue;
        }
        int32_t length = b, start = i + 1;
        if (b == 255) {
            if (n - i < 3)
                break;
            length = BYTEgetShortBE(p + i + 1);
            start = i + 3;
        }
        if (length > n - start)
            break;
        out.push_back(eventEntry{0, std::string(reinterpret_cast<const char*>(p + start), size_t(length))});
        i = start + length;
    }
    return out;
}

}  // namespace

// Walks up from the cursor to the nearest event or default block line and stops there, so blocks
// further up add nothing. noEventBlock is cleared only by a default block or by a numbered event
// that passes the filters below.
MEDeventSet MEDeventContext(const methodeditor& e)
{
    MEDeventSet out;
    out.noEventBlock = true;
    if (e.currentMethod < 1 || e.currentLine < 1)
        return out;
    for (int n = e.currentLine; n >= 1; --n) {
        seqnrec line;
        if (!e.lines.getLine(n, line))
            continue;
        if (line.command() == commandDefaultBlock) {
            out.noEventBlock = false;
            out.defaultBlock = true;
            return out;
        }
        if (line.command() != commandEventBlock)
            continue;
        int kind = 0;
        const uint8_t* data = nullptr;
        int32_t length = 0;
        line.readParam(0, kind, data, length);
        if (kind != SEQkindEvents || !data)
            return out;
        for (const eventEntry& entry : readEventList(data, length)) {
            if (!entry.name.empty())
                continue;  // a component's event: its parameters come from the component
            // The bounds also keep the index inside the bitset, and drop an entry that has neither
            // a name nor a number.
            if (entry.number < firstEvent || entry.number > lastEvent)
                continue;
            if (e.classKind == kindRemoteForm && (entry.number == 3 || entry.number == 4))
                continue;
            out.events.set(size_t(entry.number));
            out.noEventBlock = false;
        }
        return out;
    }
    return out;
}

// ---- the undo state

void methodeditor::prepareClassChange()
{
    methodeditor& e = *this;
    if (e.busy || !MEDhasClass(e.cls))
        return;
    MEDselectMethod(e, e.currentMethod, e.currentLine, 0);
    // The lines must be stored before the record is copied; stored later, the latest typing would
    // be absent from the undo state.
    MEDstoreLines(e);
    e.keptLineMarks = e.lineMarks;
    // The older copy is dropped first, so if the new one fails, undo() returns false and cannot
    // bring back an outdated class.
    e.undoRecord.reset();
    crb* record = nullptr;
    bool kept = false;
    if (e.cls.library->getClassRecord(e.cls.number, record, true) == 0 && record) {
        int error = 0;
        auto copy = std::make_unique<crb>(error);
        if (!error && copy->copyFrom(*record, true) == 0) {
            e.undoRecord = std::move(copy);
            kept = true;
        }
        // Every successful fetch is paired with this release, whether or not the copy worked.
        e.cls.library->releaseClassRecord(e.cls.number);
    }
    // A failed copy is only reported: nothing is returned to the caller, and the selection is
    // still noted.
    if (!kept)
        MSGokText(MEDtextUndoFailed, true);
    MEDsnapshotSelection(e);
}

void MEDsnapshotSelection(methodeditor& e)
{
    e.undoSelection = MEDsnapshot{e.currentMethod, e.currentLine, {}, e.lineList.selected};
    // Rows are noted by node id, which undo() looks up in the tree after the method list has been
    // refreshed.
    for (const MEDtreeNode& node : e.tree.nodes)
        if (node.child && node.selected)
            e.undoSelection.methodRows.push_back(node.id);
}

uint16_t MEDlineState(const methodeditor& e, int line) { return e.lineMarkState(line); }

uint16_t methodeditor::lineMarkState(int line) const
{
    return line >= 1 && line <= MEDmaxLines ? lineMarkWords[line] : 0;
}

bool methodeditor::undo()
{
    methodeditor& e = *this;
    if (!e.undoRecord || !MEDhasClass(e.cls))
        return false;
    const MEDsnapshot noted = e.undoSelection;
    // If the replacement fails, the kept record stays, so undo can be tried again. After success
    // it is released, which leaves a single undo step.
    if (e.cls.library->replaceClassRecord(e.cls.number, *e.undoRecord) != 0)
        return false;
    e.undoRecord.reset();
    e.lineMarks = e.keptLineMarks;
    if (DBGisActive()) {
        // The kept marks are handed to the debugger first and then read back, so the editor's
        // record matches what the debugger now holds.
        DBGapplyLineMarks(e.lineMarks);
        DBGbuildLineMarks(e.cls.library, e.cls.number, e.lineMarks);
    }
    // The editor's lines are the kept class's now: nothing of the undone edit is written back.
    e.lines.changed = false;
    e.lineCopy.clear();
    e.currentMethod = -1;
    e.currentLine = 0;
    MEDloadMethodTable(e, -1);
    MEDselectMethod(e, noted.method, noted.line >= 1 ? noted.line : 1, 0);
    MEDrefreshMethodList(e);
    // Selected rows return only if the noted method is current again, and selected lines only if
    // the cursor is also on the noted line.
    if (e.currentMethod == noted.method) {
        for (MEDtreeNode& node : e.tree.nodes)
            if (node.child)
                node.selected = std::find(noted.methodRows.begin(), noted.methodRows.end(), node.id) !=
                                noted.methodRows.end();
        if (e.currentLine == noted.line)
            e.lineList.selected = noted.lines;
    }
    return true;
}

bool MEDsetGoPoint(methodeditor& e)
{
    DBGposition here;
    if (!DBGisActive() || !MEDcanHoldMark(e, e.currentLine) || !MEDlinePosition(e, e.currentLine, here))
        return false;
    // The shown call is passed along only if it differs from the editor's naming call; otherwise
    // the debugger gets a null call.
    auto* shown = e.context.methodCall != e.namingCall ? static_cast<methodcall*>(e.context.methodCall) : nullptr;
    DBGcommand(DBGgoPointHere, 0, true, false, &here, shown);
    return true;
}

bool MEDshowInBreakList(methodeditor& e, const DBGposition& position)
{
    (void)position;
    // The breakpoint list pane lives in field 91; an editor without it shows nothing.
    return e.windowObject && WNDfieldByNumber(&e, 91) != nullptr;
}
