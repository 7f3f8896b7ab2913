// The check log: its lines, the texts of its events, settling and forgetting. See checklog.h.
#include "ide/datatools/checklog.h"

#include "ide/datatools/checklogwindow.h"

#include <algorithm>
#include <map>

#include "core/texts.h"
#include "datafile/check.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/filemanager.h"
#include "datafile/threadctx.h"
#include "ide/idenums.h"
#include "print/textprint.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// The text is kept ready made, with names and state already filled in, so a change to the packed
// event shows only after lineTextOf has run again for the line.
struct logLine {
    str255 text;
    bool hasEvent = false;
    DXMpacked event{};
};

// The check log: its lines (each a text and its packed event), the data files its events name by
// number, and the last number given.
struct DXMlog {
    std::vector<logLine> lines;
    std::map<uint32_t, dmdatafile*> files;
    uint32_t lastId = 0;
};

// Built on the first call and shared by all functions here. Nothing locks it, so the rule of one
// calling thread has to hold.
DXMlog& theLog()
{
    static DXMlog s;
    return s;
}

// Writes the lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02
// 01. get32 must mirror it.
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// What each type's text inserts, in order.
enum part { slotName, indexName, position, countA, countB, fileName, positionIfSet };
struct typeText {
    int text;
    std::vector<part> parts;
};

// Null for a type that has no text, which DXMlogProblem uses to drop such findings. The table is
// not changed after it is built, so the returned pointer stays good.
const typeText* textOfType(int type)
{
    static const std::map<int, typeText> table = {
        {1, {12621, {positionIfSet}}},
        {2, {12622, {}}},
        {3, {12623, {slotName}}},
        {4, {12624, {slotName}}},
        {5, {12625, {slotName, position}}},
        {6, {12626, {slotName, position}}},
        {7, {12627, {slotName, countA, position}}},
        {8, {12634, {slotName, position}}},
        {9, {12628, {indexName, slotName}}},
        {10, {12629, {indexName, slotName}}},
        {11, {12636, {indexName, slotName, position, countA}}},
        {12, {12635, {indexName, slotName, countA, position}}},
        {13, {12637, {position}}},
        {14, {12638, {slotName, position}}},
        {15, {DXMtextHeading, {fileName}}},
        {16, {12631, {}}},
        {17, {12632, {}}},
        {18, {12633, {}}},
        {19, {12640, {slotName}}},
        {20, {12641, {slotName, countA, countB}}},
    };
    auto it = table.find(type);
    return it == table.end() ? nullptr : &it->second;
}

str255 internal(const std::string& s) { return str255(s.c_str(), STRtagInternal); }

// The block comes before the place in the block: p1 = 1, p2 = 4, p3 = 250 gives "1:250:4".
str255 positionText(const DXMrecordPos& p)
{
    return internal(std::to_string(p.p1) + ":" + std::to_string(p.p3) + ":" + std::to_string(p.p2));
}

// Names are looked up through the file's number, so a part that needs a data file stays empty once
// that number is forgotten. Whatever the source, the result leaves in the internal character set,
// like the body it goes into.
str255 partText(part what, const DXMevent& e)
{
    dmdatafile* file = DXMfileOfId(e.file);
    str255 out;
    switch (what) {
    case slotName:
        if (file)
            DMdbSlotNameOf(file, e.slot, out);
        break;
    case indexName:
        if (file)
            DMdbIndexText(file, e.index, out);
        break;
    case position: out = positionText(e.pos); break;
    case positionIfSet:
        if (e.pos.p1)
            out = positionText(e.pos);
        break;
    case countA: out = internal(std::to_string(e.countA)); break;
    case countB: out = internal(std::to_string(e.countB)); break;
    case fileName:
        if (file)
            DMdbSegmentNameOf(file, 1, out, false);
        break;
    }
    out.convertCharset(STRtagInternal);
    return out;
}

// Loads the type's text, then inserts the parts in table order, so a type 9 line takes the index
// name first and the slot name second. An unknown type gives an empty body.
str255 lineTextOf(const DXMevent& e)
{
    str255 body;
    if (const typeText* t = textOfType(e.type)) {
        RESloadStringConv(t->text, body, STRtagInternal);
        body.markersToNul();
        for (part p : t->parts)
            body.insertstrNul(partText(p, e));
    }
    // These two lines carry no state and no tab stop, which makes DXMprintRows put them whole into
    // the first column.
    if (e.type == DXMeventHeading || e.type == DXMeventInterrupted)
        return body;
    str255 line;
    // The state texts must be numbered in the order of the states: state 1 loads
    // DXMtextStatePending itself, state 2 the text after it.
    if (e.state >= DXMstatePending && e.state <= DXMstateFreed)
        RESloadStringConv(DXMtextStatePending + e.state - 1, line, STRtagInternal);
    else
        line.set("", STRtagInternal);
    line.placeAt(body, DXMlogTabColumn, false, true, true);
    return line;
}

bool eventOf(const logLine& l, DXMevent& out) { return l.hasEvent && DXMunpackEvent(l.event.data(), DXMeventBytes, out); }

// The text is made here, at logging time; DXMsettleEvents and DXMrefreshLine are what make it
// again later.
void append(const DXMevent& e)
{
    logLine l;
    l.text = lineTextOf(e);
    l.hasEvent = true;
    l.event = DXMpackEvent(e);
    theLog().lines.push_back(std::move(l));
}

// The data file of the last line that names one; 0 when none does.
uint32_t lastFile()
{
    const auto& lines = theLog().lines;
    // Searched from the end, passing over lines whose event names no data file, so that such a
    // line between two findings of one file does not bring a second heading.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        DXMevent e;
        if (eventOf(*it, e) && e.file)
            return e.file;
    }
    return 0;
}

// The state a settled line takes, or 0 when the event does not settle it.
int settledState(const DXMevent& by, const DXMevent& line)
{
    switch (by.type) {
    case DMproblemFreeSpace: return DXMstateRepaired;
    case DMproblemSlotChains:
    case DMproblemStrayBlock:
    case DMproblemSequence: return by.slot == line.slot ? DXMstateRepaired : 0;
    case DMproblemSlotTable:
    case DMproblemShortRecord:
    case DMproblemPieces:
    case DXMeventDamagedRecord: return DXMrecordPosEquals(by.pos, line.pos) ? DXMstateRepaired : 0;
    case DMproblemIndexFlagged: return by.index == line.index ? DXMstateRebuilt : 0;
    case DMproblemIndexDamaged:
    case DMproblemIndexEntry:
    case DMproblemDuplicate: return by.index == line.index ? DXMstateRepaired : 0;
    case DMproblemBlockKind: return DXMrecordPosEquals(by.pos, line.pos) ? DXMstateFreed : 0;
    default: return 0;
    }
}

}  // namespace

// Seven 32-bit fields fill bytes 0 to 27 and the position bytes 28 to 35, together the 36 of
// DXMeventBytes. Signed fields pass through uint32_t and come back unchanged, -1 as four FF bytes.
// An offset changed here must change in DXMunpackEvent too.
DXMpacked DXMpackEvent(const DXMevent& e)
{
    DXMpacked b{};
    put32(&b[0], e.file);
    put32(&b[4], uint32_t(e.type));
    put32(&b[8], uint32_t(e.state));
    put32(&b[12], uint32_t(e.slot));
    put32(&b[16], uint32_t(e.index));
    put32(&b[20], uint32_t(e.countA));
    put32(&b[24], uint32_t(e.countB));
    put16(&b[28], e.pos.p1);
    put16(&b[30], e.pos.p2);
    put32(&b[32], e.pos.p3);
    return b;
}

bool DXMunpackEvent(const uint8_t* b, int32_t length, DXMevent& e)
{
    if (!b || length != DXMeventBytes)
        return false;
    e.file = get32(b);
    e.type = int32_t(get32(b + 4));
    e.state = int32_t(get32(b + 8));
    e.slot = int32_t(get32(b + 12));
    e.index = int32_t(get32(b + 16));
    e.countA = int32_t(get32(b + 20));
    e.countB = int32_t(get32(b + 24));
    e.pos.p1 = get16(b + 28);
    e.pos.p2 = get16(b + 30);
    e.pos.p3 = get32(b + 32);
    return true;
}

// Asking is enough to register a data file, even if no line follows. Callers that only want to
// know whether it has a number search the map themselves.
uint32_t DXMfileId(dmdatafile* file)
{
    if (!file)
        return 0;
    DXMlog& s = theLog();
    for (const auto& [id, f] : s.files)
        if (f == file)
            return id;
    uint32_t id = ++s.lastId;
    // 0 means no data file, so the counter steps over it when it wraps.
    if (id == 0)
        id = ++s.lastId;
    s.files[id] = file;
    return id;
}

dmdatafile* DXMfileOfId(uint32_t id)
{
    auto& files = theLog().files;
    auto it = files.find(id);
    return it == files.end() ? nullptr : it->second;
}

// Clears the whole event first, so the caller must set slot, index, counts and position after this
// call.
void DXMinitEvent(DXMevent& e, dmdatafile* file, int type)
{
    e = DXMevent{};
    e.file = DXMfileId(file);
    e.type = type;
    // Types 2, 4, 15 to 18 and 20 start without a state, so DXMsettleEvents and DXMhasPending pass
    // them by.
    const bool mendable = type == 1 || type == 3 || (type >= 5 && type <= 14) || type == 19;
    e.state = mendable ? DXMstatePending : DXMstateNone;
}

bool DXMisPending(const DXMevent& e) { return e.state == DXMstatePending; }

bool DXMrecordPosEquals(const DXMrecordPos& a, const DXMrecordPos& b)
{
    // With p1 = 0 on both sides the other two fields are ignored: 0:7:2 equals 0:9:1, while 1:7:2
    // and 1:9:2 differ.
    return a.p1 == b.p1 && (a.p1 == 0 || (a.p2 == b.p2 && a.p3 == b.p3));
}

int DXMlogEvent(const DXMevent& e)
{
    // Findings of files 1, 1, 2, 1 get a heading before the first, third and fourth. An event
    // without a data file gets none, and a heading passed in does not bring another.
    if (e.file && e.type != DXMeventHeading && lastFile() != e.file) {
        DXMevent heading;
        heading.file = e.file;
        heading.type = DXMeventHeading;
        append(heading);
    }
    append(e);
    // The follow-up lines carry the data file's number too, so they leave the log together with
    // its findings and need no heading of their own.
    auto follow = [&](int type) {
        DXMevent f;
        f.file = e.file;
        f.type = type;
        append(f);
    };
    if (e.type == 5)
        follow(DXMeventSlotTableNote);
    else if (e.type >= 6 && e.type <= 8)
        follow(DXMeventRecordNote);
    DXMlogWindowChanged();
    return e.type;
}

void DXMsettleEvents(const DXMevent& by)
{
    for (logLine& l : theLog().lines) {
        DXMevent e;
        // A line that is no longer pending is left alone, so settling twice with the same event
        // changes nothing more.
        if (!eventOf(l, e) || e.file != by.file || e.type != by.type || !DXMisPending(e))
            continue;
        if (int state = settledState(by, e)) {
            e.state = state;
            l.event = DXMpackEvent(e);
            // The state is part of the text, so event and text must be rewritten together.
            l.text = lineTextOf(e);
        }
    }
    DXMlogWindowChanged();
}

bool DXMnextEvent(int& position, DXMevent& event)
{
    const uint32_t file = event.file;
    const auto& lines = theLog().lines;
    for (int n = std::max(position, 0) + 1; n <= int(lines.size()); ++n) {
        DXMevent e;
        if (!eventOf(lines[size_t(n - 1)], e))
            continue;
        event = e;
        if (e.file == file) {
            position = n;
            return true;
        }
    }
    position = 0;
    return false;
}

void DXMforgetDataFile(dmdatafile* file)
{
    DXMlog& s = theLog();
    uint32_t id = 0;
    // Searched by hand because DXMfileId would give a number to a file that has none.
    for (const auto& [n, f] : s.files)
        if (f == file)
            id = n;
    if (!id)
        return;
    std::erase_if(s.lines, [id](const logLine& l) {
        DXMevent e;
        return eventOf(l, e) && e.file == id;
    });
    // lastId is not lowered: a data file forgotten as number 3 and opened again gets a later
    // number, even at the same address.
    s.files.erase(id);
    DXMlogWindowChanged();
}

int DXMlineCount() { return int(theLog().lines.size()); }

bool DXMlineText(int n, str255& out)
{
    const auto& lines = theLog().lines;
    if (n < 1 || n > int(lines.size()))
        return false;
    out = lines[size_t(n - 1)].text;
    return true;
}

bool DXMlineEvent(int n, DXMevent& out)
{
    const auto& lines = theLog().lines;
    return n >= 1 && n <= int(lines.size()) && eventOf(lines[size_t(n - 1)], out);
}

void DXMrefreshLine(int n)
{
    auto& lines = theLog().lines;
    DXMevent e;
    if (n >= 1 && n <= int(lines.size()) && eventOf(lines[size_t(n - 1)], e))
        lines[size_t(n - 1)].text = lineTextOf(e);
    DXMlogWindowChanged();
}

void DXMremoveLines(int first, int last)
{
    auto& lines = theLog().lines;
    first = std::max(first, 1);
    last = std::min(last, int(lines.size()));
    if (first <= last)
        lines.erase(lines.begin() + (first - 1), lines.begin() + last);
    DXMlogWindowChanged();
}

void DXMclearLog()
{
    // The data files keep their numbers. With no lines left, the next finding of a data file
    // starts with a heading again.
    theLog().lines.clear();
    DXMlogWindowChanged();
}

bool DXMhasPending(dmdatafile* file)
{
    uint32_t id = 0;
    for (const auto& [n, f] : theLog().files)
        if (f == file)
            id = n;
    if (!id)
        return false;
    for (const logLine& l : theLog().lines) {
        DXMevent e;
        if (eventOf(l, e) && e.file == id && DXMisPending(e))
            return true;
    }
    return false;
}

int DXMrepairDataFile(DMfileRef* file)
{
    if (!DMisOpenFile(file))
        return DMerrNotOpen;
    // The guard lives to the end of the function, so the lines are settled before it is released.
    DMexclusiveGuard work;
    if (work.take(file->file) != 0)
        return DXMerrNotExclusive;
    // An error leaves here before the settling below, so the pending lines are not marked as
    // repaired.
    if (int e = DMdbRepair(file))
        return e;
    // The repair worked through every finding of the data file and committed: each pending
    // line is settled as its own event settles it.
    const uint32_t id = DXMfileId(file->file);
    // Collected first, since DXMsettleEvents rewrites the lines being walked. Of two equal pending
    // lines the first settles both, and the second call finds nothing to do.
    std::vector<DXMevent> pending;
    for (const logLine& l : theLog().lines) {
        DXMevent e;
        if (eventOf(l, e) && e.file == id && DXMisPending(e))
            pending.push_back(e);
    }
    for (const DXMevent& e : pending)
        DXMsettleEvents(e);
    return 0;
}

void DXMlogProblem(dmdatafile* file, const DMproblem& p)
{
    if (!file || !textOfType(p.code))
        return;
    DXMevent e;
    DXMinitEvent(e, file, p.code);
    // Only a pending state becomes repaired; a type without a state keeps none even when the
    // engine reports it as repaired.
    if (p.repaired && e.state == DXMstatePending)
        e.state = DXMstateRepaired;
    e.slot = p.slot;
    e.index = p.index;
    e.countA = p.detail1;
    e.countB = p.detail2;
    // The place in the block goes to p2 and the block to p3, the order positionText and the packed
    // record rely on.
    e.pos.p1 = p.block.segment;
    e.pos.p2 = p.block.index;
    e.pos.p3 = p.block.block;
    DXMlogEvent(e);
}

std::vector<std::pair<std::string, std::string>> DXMprintRows()
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const logLine& l : theLog().lines) {
        str255 t = l.text;
        t.convertCharset(STRtagInternal);
        std::string s(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
        // The tab stop: ESC, 3, eight hexadecimal digits and "#".
        size_t at = s.find("\x1b\x03");
        // The length is tested before the "#" is read. With a four-letter state the stop starts at
        // 4, "#" stands at 14 and the text begins at 15. Without a complete stop the line is not
        // split.
        if (at == std::string::npos || at + 11 > s.size() || s[at + 10] != '#')
            rows.emplace_back(s, std::string());
        else
            rows.emplace_back(s.substr(0, at), s.substr(at + 11));
    }
    return rows;
}

bool DXMprintLog()
{
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    if (!list)
        return false;
    for (const auto& [state, text] : DXMprintRows()) {
        std::int32_t row = 0;
        list->addRow(&row);
        // Columns count from 1: the state goes into column 1, the event's text into column 2.
        int col = 1;
        for (const std::string* part : {&state, &text}) {
            str255 t;
            t.set(part->data(), int(part->size()), STRtagInternal);
            fldvalbuf v;
            v.setChar(t, 0);
            list->putColVal(row, col++, v);
        }
    }
    str255 title, state, finding;
    RESloadString(DXMtextPrintTitle, title);
    RESloadString(DXMtextPrintState, state);
    RESloadString(DXMtextPrintEvent, finding);
    // One string holds both headings, parted by a comma, in the same order as the columns.
    const std::string headings = std::string(reinterpret_cast<const char*>(state.chars()), size_t(state.length())) +
                                 "," +
                                 std::string(reinterpret_cast<const char*>(finding.chars()), size_t(finding.length()));
    // Columns made at run time share the width: 180 mm over their number.
    return PRIprintListStrings(*list, title, headings, "2:M90,M90", false, false, false);
}
