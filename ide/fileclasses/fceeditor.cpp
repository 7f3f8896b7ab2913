// ide/fileclasses/fceeditor: the file class editor's window: opening, its lists and their lines, the window
// messages and commands, child-field events, notifications, activation, saving and its settings.
// Column and index commits are in fcecolumns.cpp and fceindexes.cpp. See fceeditor.h.
#include "ide/fileclasses/fceeditor.h"

#include <algorithm>

#include "core/config.h"
#include "core/dialogtemplate.h"
#include "core/queue.h"
#include "core/rootapp.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "ide/fileclasses/fcedialogs.h"
#include "ide/fileclasses/fcenums.h"
#include "ide/fileclasses/fcetypes.h"
#include "library/classcache.h"
#include "library/classformat.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/prefsitem.h"
#include "platform/xwnd.h"
#include "print/classprint.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

std::vector<fileclasseditor*>& openEditors()
{
    // The constructor adds an editor and the destructor removes it, so the list holds exactly the
    // living ones.
    static std::vector<fileclasseditor*> editors;
    return editors;
}


// Puts the value in place of the first '$' of the text. A text without one comes back as it is and
// the value is not shown.
std::string withValue(int number, const std::string& value)
{
    std::string t = FCEloadedText(number);
    size_t dollar = t.find('$');
    if (dollar != std::string::npos)
        t.replace(dollar, 1, value);
    return t;
}

// The fields the template gives the editor, by number.
constexpr int templateFields[] = {FCEfName,       FCEfType,        FCEfLength,       FCEfSubtype,     FCEfDescription,
                                  FCEfColumnList, FCEfOptionClear, FCEfOptionSet,    FCEfOptionBit1,  FCEfIndexed,
                                  FCEfSwitch,     FCEfIndexList,   FCEfIndexName,    FCEfIndexColumns, FCEfKeyLength,
                                  FCEfUnique,     FCEfPartFlag,    FCEfNumberSet,    FCEfBackground,  FCEfAlwaysInput,
                                  FCEfTitle1,     FCEfTitle2,      FCEfLabel903,     FCEfSubtypeLabel, FCEfKeyLabel};

// The fields that take input in either read-only state.
bool alwaysTakesInput(int n) { return n == FCEfColumnList || n == FCEfIndexList || n == FCEfAlwaysInput; }

// The fields come from template 304 with their captions; a field the template lacks gets a
// stand-in so that the editor stays whole. The outer window's size is template 305's.
void buildFields(fileclasseditor& e)
{
    RESreader reader;
    if (RESopen(reader, FCEfieldsTemplate, 0, 0, 0)) {
        RESitem item;
        while (RESnextItem(reader, item)) {
            FCEfield f;
            f.text = FCEplainText(item.title);
            // Assigned and not merged, so the template decides the caption of a field that is
            // already in the map.
            e.fields[int(item.id)] = f;
        }
        RESclose(reader);
    }
    if (RESopen(reader, FCEwindowTemplate, 0, 0, 0)) {
        RESrect r;
        uint16_t kind = 0;
        str255 title;
        RESgetDialog(reader, r, kind, title);
        // Takes the size only and keeps the position. An empty or inverted rectangle is ignored,
        // so the editor keeps the size it had.
        if (r.right > r.left && r.bottom > r.top)
            e.rect = FCErect{e.rect.left, e.rect.top, e.rect.left + (r.right - r.left), e.rect.top + (r.bottom - r.top)};
        RESclose(reader);
    }
    // try_emplace leaves a field that the template supplied untouched and adds an empty one for a
    // number that is absent.
    for (int n : templateFields)
        e.fields.try_emplace(n);
    e.field(FCEfName).maxLength = 255;
    e.field(FCEfIndexName).maxLength = 255;
    e.field(FCEfDescription).maxLength = 255;
    e.field(FCEfLength).digitsOnly = true;
    e.field(FCEfKeyLength).digitsOnly = true;
    e.field(FCEfBackground).colour = FCEbackgroundColour;
    bool upper = FCEupperCaseNames(e.library());
    for (int n : {int(FCEfName), int(FCEfIndexName), int(FCEfIndexColumns)})
        e.field(n).upperCase = upper;
    // One blank line for each possible column, so the user can select a line past the last column
    // and start a new one there.
    e.columnList.lines.assign(FCEmaxColumns, std::vector<std::string>(FCEcolumnCells));
    // Edges enclose cells, so there is one more edge than cells: six cells with seven edges here,
    // the first from 0 to 120, and four cells with five edges in the index list.
    e.columnList.edges = {0, 120, 240, 360, 420, 600, 700};
    e.indexList.edges = {0, 120, 180, 240, 400};
}

void setTitle(fileclasseditor& e)
{
    str255 full;
    CLASSREF::fullName(e.cls, full);
    e.title = withValue(FCEtxtTitle, FCEplainText(full));
}

// The current line of the column list as the column to show (1 when none).
int currentLine(fileclasseditor& e) { return e.columnList.current > 0 ? e.columnList.current : 1; }

// The usual way to move to another column: clamps the line, makes list and e.column agree, then
// shows it. e.column is set before the two calls because they position their formats by it.
void selectAndShowColumn(fileclasseditor& e, int line)
{
    e.columnList.current = std::clamp(line, 1, FCEmaxColumns);
    e.column = e.columnList.current;
    // Goes before the fields are shown, so that the index list already stands on the index of this
    // column.
    FCEbuildColumnList(e, e.column, e.column, false, true);
    FCEshowColumnFields(e);
}

}  // namespace

// ---- opening and closing ----

fileclasseditor::fileclasseditor(const CLASSREF& c, const FCEgoTo* goTo) : cls(c), menuId(FCEmenuId)
{
    // Registered at the start, so FCEfind already answers for the class while the rest is set up.
    openEditors().push_back(this);
    setTitle(*this);
    buildFields(*this);
    readOnly = CLASSREF::isReadOnly(cls);
    int error = 0;
    // An editor is attached under slot 0, and the destructor detaches it with the same class
    // number and slot.
    if (libfile::isRegistered(cls.library))
        cls.library->attachEditor(cls.number, 0, this, error);
    NEWFMODfillTypeList(typeList, false);
    typeEntry = subtypeEntry = 0;
    column = 0;
    // Taken before the saved settings are read, so the smallest size comes from the template and
    // not from the size the user last left.
    minWidth = int16_t(rect.right - rect.left + 1);
    minHeight = int16_t(rect.bottom - rect.top + 1);
    FCErestoreSettings(*this);
    // Needs the fields of buildFields, since it goes through all of them.
    FCEsetReadOnly(*this, readOnly);
    FCEbuildColumnList(*this, 1, FCEmaxColumns, true, true);
    // The column is still 0 here, so FCEselectColumnLine moves the editor to column 1 and fills
    // the fields.
    columnList.current = 1;
    FCEselectColumnLine(*this);
    FCEsetMode(*this, true);
    // Switching the view may have queued a focus change. It is dropped, so opening moves no focus
    // unless the go-to request below asks for it.
    postedFocus.clear();
    inFront = true;
    FCEopenWindow(*this);
    if (goTo)
        FCEgoToRequest(*this, *goTo);
}

fileclasseditor::~fileclasseditor()
{
    FCEcloseWindow(*this);
    // The library may have been closed before the editor, so it is looked up again before it is
    // used.
    if (libfile::isRegistered(cls.library))
        cls.library->detachEditor(cls.number, 0, this);
    auto& list = openEditors();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<fileclasseditor*>& FCEeditors() { return openEditors(); }

fileclasseditor* FCEfind(const CLASSREF& cls)
{
    // Library and class number together identify a class; the same number in another library is
    // another class.
    for (fileclasseditor* e : openEditors())
        if (e->cls.library == cls.library && e->cls.number == cls.number)
            return e;
    return nullptr;
}

int FCEopen(const CLASSREF& cls, const FCEgoTo* goTo)
{
    // Only a file class has columns to edit.
    if (!CLASSREF::exists(cls) || cls.library->getClassKind(cls.number) != LIBkindFile)
        return FMTerrNoRecord;
    // Tested before an editor is looked for or made, so a refusal leaves no window behind, and the
    // error goes straight to the caller.
    if (int e = FMTcheckChange(cls))
        return e;
    // A class has one editor: a second opening reuses it, follows the request and brings it to the
    // front.
    if (fileclasseditor* open = FCEfind(cls)) {
        if (goTo)
            FCEgoToRequest(*open, *goTo);
        open->inFront = true;
        return 0;
    }
    // The pointer is not kept here because the constructor enters the editor in the list. FCEclose
    // deletes it.
    new fileclasseditor(cls, goTo);
    return 0;
}

void FCEclose(fileclasseditor* editor)
{
    if (!editor)
        return;
    // Saves while the editor is still whole, and has to come before the delete. The dialog goes
    // next, as it holds a reference to the editor.
    FCEfinish(*editor);
    editor->dialog.reset();
    delete editor;
}

bool FCEhasEditor(tqappfile* library, int32_t number) { return FCEfind(CLASSREF{library, number}) != nullptr; }

void FCErefreshEditors(tqappfile* library, int32_t number)
{
    // Without an open editor there is nothing to refresh, and the call does nothing.
    if (fileclasseditor* e = FCEfind(CLASSREF{library, number}))
        FCEonNotify(*e, FCEnoteReload);
}

bool FCEeditorCommit(void* window, tqappfile& library, int32_t number)
{
    fileclasseditor* e = FCEfind(CLASSREF{&library, number});
    // The window must be the very editor found for the class. Another window, or a class without
    // an editor, answers false and commits nothing.
    if (!e || e != window)
        return false;
    FCEonNotify(*e, FCEnoteCommit);
    return true;
}

// ---- lists ----

void FCEputListLine(FCElistField& list, int line, std::vector<std::string> cells)
{
    if (line < 1)
        return;
    if (int(list.lines.size()) < line)
        list.lines.resize(size_t(line));
    list.lines[size_t(line - 1)] = std::move(cells);
}

namespace {
std::vector<std::string> columnLineTexts(fileclasseditor& e, filefmt& fmt, int line);
}  // namespace

// Builds lines first to last, or the whole list with all set. A range of exactly one line also
// moves the index list's selection to the index of that column, so the two lists stay in step.
void FCEbuildColumnList(fileclasseditor& e, int first, int last, bool all, bool withIndex)
{
    if (all) {
        first = 1;
        last = FCEmaxColumns;
    }
    first = std::max(first, 1);
    last = std::min(last, int(FCEmaxColumns));
    {
        // One format serves all lines and ends with this block, before the index part opens its
        // own.
        filefmt fmt(e.library(), e.cls.number);
        for (int n = first; n <= last; ++n)
            FCEputListLine(e.columnList, n, columnLineTexts(e, fmt, n));
    }
    if (first == last) {
        filefmt fmt(e.library(), e.cls.number);
        // A line past the last column has no index. The selection of the index list is then
        // cleared even when withIndex is false.
        int own = first <= fmt.columnCount() ? fmt.indexOfColumn(first) : 0;
        if (own && withIndex)
            FCEbuildIndexList(e, own, own, own, false);
        else if (!own)
            e.indexList.current = 0;
        return;
    }
    if (withIndex) {
        filefmt fmt(e.library(), e.cls.number);
        // After a full build the index of column 1 is selected, or none if that column has no
        // index.
        int select = fmt.columnCount() >= 1 && fmt.indexOfColumn(1) ? fmt.indexOfColumn(1) : 0;
        FCEbuildIndexList(e, 1, 0, select, true);
    }
}

// Rebuilds index lines and then sets the selection. With all set, first and last are ignored,
// which is why callers may pass 1 and 0.
void FCEbuildIndexList(fileclasseditor& e, int first, int last, int select, bool all)
{
    filefmt fmt(e.library(), e.cls.number);
    int count = fmt.indexCount();
    if (all) {
        // Cut or grown to the number of indexes, so that the line of a deleted index does not stay
        // behind.
        e.indexList.lines.resize(size_t(count));
        first = 1;
        last = count;
    }
    // The limits are clamped, so a call with index 0 touches no line and just clears the
    // selection.
    for (int i = std::max(first, 1); i <= std::min(last, count); ++i)
        FCEputListLine(e.indexList, i, FCEindexLineTexts(e, i));
    e.indexList.current = count && select >= 1 && select <= int(e.indexList.lines.size()) ? select : 0;
}

void FCErefreshColumn(fileclasseditor& e, bool run, bool all, bool withIndex)
{
    // With run false the call has no effect. Without all, just the line of e.column is rebuilt.
    if (!run)
        return;
    if (all)
        FCEbuildColumnList(e, 1, FCEmaxColumns, true, withIndex);
    else
        FCEbuildColumnList(e, e.column, e.column, false, withIndex);
}

void FCEselectColumnLine(fileclasseditor& e)
{
    int line = currentLine(e);
    e.columnList.current = line;
    if (line != e.column)
        e.column = line;
    FCEshowColumnFields(e);
    FCEbuildColumnList(e, line, line, false, true);
}

// Bit n-1 stands for number n, and neighbours join into ranges. 0x17 has bits 0, 1, 2 and 4 and
// gives "1-3 5"; all 32 bits give "1-32" and an empty set gives empty text.
std::string FCEnumberSetText(uint32_t set)
{
    std::string out;
    for (int n = 1; n <= 32; ++n) {
        if (!(set & (1u << (n - 1))))
            continue;
        int last = n;
        // Bit number last belongs to the number last + 1, so this looks one ahead. The test
        // against 32 has to come first, as a shift by 32 is undefined.
        while (last < 32 && (set & (1u << last)))
            ++last;
        if (!out.empty())
            out += ' ';
        out += std::to_string(n);
        if (last > n)
            out += "-" + std::to_string(last);
        // Jumps to the end of the run. The loop then steps over the next number, which is known to
        // be absent.
        n = last;
    }
    return out;
}

// Shortens a qualified name to the class alone. With S for the separator, SlibSname shows as name,
// while Sname, which has no second separator, shows as ?name.
std::string FCEobjectClassCell(const std::string& classText)
{
    std::string text = classText;
    bool qualified = !text.empty() && text[0] == FCElibrarySeparator();
    if (qualified) {
        text[0] = '?';
        size_t next = text.find(FCElibrarySeparator(), 1);
        if (next != std::string::npos)
            text.erase(0, next + 1);
    }
    // Chosen by the original text, so the icon still tells a qualified class from a plain one
    // after its library is cut off.
    int32_t icon = qualified ? FCEiconQualified : FCEiconClass;
    std::string cell;
    cell += char(27);
    cell += char(8);
    // The icon number follows as four bytes, highest first: 0x00000102 gives 0, 0, 1, 2. The cell
    // can therefore contain zero bytes and must be handled by length, not as a C string.
    for (int shift = 24; shift >= 0; shift -= 8)
        cell += char((uint32_t(icon) >> shift) & 0xFF);
    return cell + " " + text;
}

namespace {

std::vector<std::string> columnLineTexts(fileclasseditor& e, filefmt& fmt, int line)
{
    std::vector<std::string> cells(FCEcolumnCells);
    // A line without a column shows the "no" text in its index cell and is otherwise blank.
    if (line < 1 || line > fmt.columnCount()) {
        cells[3] = FCEloadedText(FCEtxtNo);
        return cells;
    }
    // Moves the caller's format to this column, and the getters below all read from that position.
    fmt.ensureColumn(line);
    str255 t;
    fmt.getColumnName(t);
    cells[0] = FCEplainText(t);
    FILEFMTtype type;
    fmt.getColumnType(type);
    FILEFMTtypeText(type, e.library(), t, true, false, false, nullptr);
    cells[1] = FCEplainText(t);
    str255 cls;
    fmt.getColumnClass(cls);
    // An object column with a class shows the class with its icon. Without a class it gets the
    // same detail text as other types.
    if (type.type.type == fftObject && cls.length())
        cells[2] = FCEobjectClassCell(FCEplainText(cls));
    else
        TYPEdetailText(cells[2], type.type, e.library(), false);
    cells[3] = FCEloadedText(type.indexed ? FCEtxtYes : FCEtxtNo);
    fmt.getColumnDesc(t);
    cells[4] = FCEplainText(t);
    // A class may have no record definition, and the number set cell is then empty.
    recdef* def = fmt.getRecordDefinition(false);
    cells[5] = def ? FCEnumberSetText(uint32_t(RECDEFgetColumnNumber(*def, line))) : std::string();
    return cells;
}

}  // namespace

std::vector<std::string> FCEcolumnLineTexts(fileclasseditor& e, int line)
{
    filefmt fmt(e.library(), e.cls.number);
    return columnLineTexts(e, fmt, line);
}

std::string FCEindexColumnNames(filefmt& fmt)
{
    std::string out;
    // The names are read by moving the current column, so the position is remembered here and put
    // back at the end. Without that, a caller would go on with the column of the last part.
    int column = fmt.currentColumn();
    for (int k = 1; k <= fmt.indexPartCount(); ++k) {
        RECDEFkeyPart part;
        fmt.getIndexPart(k, part);
        // The comma is written before the part is checked, so an invalid part keeps its place: a
        // bad second part of three gives "A,,C".
        if (k > 1)
            out += ',';
        if (part.column >= 1 && part.column <= fmt.columnCount()) {
            fmt.ensureColumn(part.column);
            str255 name;
            fmt.getColumnName(name);
            out += FCEplainText(name);
        }
    }
    if (column)
        fmt.ensureColumn(column);
    return out;
}

std::vector<std::string> FCEindexLineTexts(fileclasseditor& e, int index)
{
    std::vector<std::string> cells(FCEindexCells);
    filefmt fmt(e.library(), e.cls.number);
    // An index that does not exist gives blank cells and no error.
    if (index < 1 || index > fmt.indexCount())
        return cells;
    // Everything read below belongs to the selected index, so this has to come first.
    fmt.selectIndex(index);
    str255 t;
    fmt.getIndexName(t);
    cells[0] = FCEplainText(t);
    cells[1] = FCEloadedText(fmt.getIndexOption() & 1 ? FCEtxtYes : FCEtxtNo);
    // This cell is reversed: it says yes while the flag of the first part is clear.
    cells[2] = FCEloadedText(FCEfirstPartFlagClear(fmt) ? FCEtxtYes : FCEtxtNo);
    cells[3] = FCEindexColumnNames(fmt);
    return cells;
}

// Places a new format on what the editor shows. It does not add columns: a line past the last
// column leaves the format unmoved, and columnForWrite extends it when something is to be stored.
void FCEformatForCurrent(fileclasseditor& e, filefmt& fmt)
{
    int col = e.column ? e.column : e.columnList.current;
    if (col >= 1 && col <= fmt.columnCount())
        fmt.ensureColumn(col);
    int index = 0;
    // With a column chosen, the index is the one of that column, whatever the index list has
    // selected. The list decides only when the column is 0.
    if (e.column)
        index = col >= 1 && col <= fmt.columnCount() ? fmt.indexOfColumn(col) : 0;
    else
        index = e.indexList.current;
    if (index >= 1 && index <= fmt.indexCount())
        fmt.selectIndex(index);
}

// ---- messages ----

void FCEshowMessage(int text, const std::string* value, bool icon)
{
    std::string t = value ? withValue(text, *value) : FCEloadedText(text);
    str255 s(t.c_str(), STRtagInternal);
    if (icon)
        MSGokIcon(s, false);
    else
        MSGok(s, false);
}

void FCEshowAnswer(int answer)
{
    // Answers up to 99 are not shown; larger ones are taken as text numbers.
    if (answer > 99)
        FCEshowMessage(answer);
}

// ---- views and input states ----

void FCEsetFieldReadOnly(fileclasseditor& e, int fieldNumber, bool refuse)
{
    // A read-only class cannot close the two lists and FCEfAlwaysInput, but an explicit refusal
    // closes any field.
    e.field(fieldNumber).refuses = refuse || (e.readOnly && !alwaysTakesInput(fieldNumber));
}

// Overwrites the state of all fields, including refusals that depend on the column's type. A
// caller that needs those must show the column again afterwards, as the read-only message does.
void FCEsetReadOnly(fileclasseditor& e, bool on)
{
    e.readOnly = on;
    for (auto& [number, f] : e.fields)
        f.refuses = on && !alwaysTakesInput(number);
}

namespace {

// The key length makes sense for a character column whose index, if there is one, has at most one
// part.
bool keyLengthShown(fileclasseditor& e)
{
    filefmt fmt(e.library(), e.cls.number);
    FCEformatForCurrent(e, fmt);
    int col = fmt.currentColumn();
    // With an index chosen but no column, the first part of the index supplies the column to
    // judge. If that part names no valid column, the field is hidden.
    if (!e.column && fmt.currentIndex() && fmt.indexPartCount() >= 1) {
        RECDEFkeyPart part;
        fmt.getIndexPart(1, part);
        col = part.column >= 1 && part.column <= fmt.columnCount() ? part.column : 0;
        if (col)
            fmt.ensureColumn(col);
        else
            return false;
    }
    if (!col)
        return false;
    FILEFMTtype type;
    fmt.getColumnType(type);
    return type.type.type == fftChar && (!fmt.currentIndex() || fmt.indexPartCount() <= 1);
}

}  // namespace

void FCEsetMode(fileclasseditor& e, bool on)
{
    // Compared before it is overwritten, because the focus moves only when the view really
    // changes.
    bool changed = e.columnView != on;
    e.columnView = on;
    for (int n : {3, 4, 5, 6, 7, 12, 13, 14, 15, 24, 903, 904})
        e.field(n).shown = on;
    for (int n : {19, 20, 22, 23})
        e.field(n).shown = !on;
    if (on) {
        // Has to follow the loops above, which show all column fields. It hides those that the
        // type does not use, and it works only once columnView is set.
        FCEshowSubtypeFields(e);
        // With an index selected and no column, the switch button serves to delete that index.
        // clickEvent tests the same condition, so the caption and the action must stay in step.
        bool indexWithoutColumn = !e.column && e.indexList.current > 0;
        e.field(FCEfSwitch).text = FCEloadedText(indexWithoutColumn ? FCEtxtDeleteIndex : FCEtxtSwitchToIndexes);
        if (indexWithoutColumn)
            FCEsetFieldReadOnly(e, FCEfSwitch, false);
    } else {
        e.field(FCEfSwitch).text = FCEloadedText(FCEtxtSwitchToColumns);
    }
    e.field(FCEfTitle1).text = FCEloadedText(on ? FCEtxtTitleColumns1 : FCEtxtTitleIndexes1);
    e.field(FCEfTitle2).text = FCEloadedText(on ? FCEtxtTitleColumns2 : FCEtxtTitleIndexes2);
    bool key = keyLengthShown(e);
    e.field(FCEfKeyLabel).shown = key;
    e.field(FCEfKeyLength).shown = key;
    // The focus is queued and not moved at once; it goes to the name field of the view just
    // opened.
    if (changed)
        e.postedFocus.push_back(on ? FCEfName : FCEfIndexName);
}

// ---- the go-to request and activation ----

void FCEgoToRequest(fileclasseditor& e, const FCEgoTo& request)
{
    // The requested line is clamped to the valid range, so a request past the end lands on the
    // last line.
    selectAndShowColumn(e, request.line);
    FCEsetMode(e, true);
    static constexpr int partField[] = {0, FCEfName, FCEfSubtype, FCEfDescription};
    // Part 1 is the name, 2 the subtype and 3 the description; other values leave the focus alone.
    // The entry is queued after any that the view change added.
    if (request.part >= 1 && request.part <= 3)
        e.postedFocus.push_back(partField[request.part]);
    FCEsyncWindow(e);
}

void FCEactivate(fileclasseditor& e, bool on)
{
    e.active = on;
    if (on) {
        // A negative column becomes 1, while 0 is kept, since it stands for an index selected
        // without a column.
        if (e.column < 0)
            e.column = 1;
        if (e.column > 0) {
            e.columnList.current = e.column;
            // The line is built again from the class, as it may have changed while the editor was
            // inactive.
            FCEbuildColumnList(e, e.column, e.column, false, true);
        }
        RTsetMode(1, false, false);
        return;
    }
    // Losing the activation saves the class and tells the data files at once, without going
    // through the queue.
    FCEcommit(e, false);
}

// ---- commit and save ----

void FCEcommit(fileclasseditor& e, bool notify)
{
    // FCEfinish clears windowExists, so a commit that arrives after it does nothing.
    if (e.windowExists)
        FCEsave(e, notify, false);
}

namespace {

// The data-file check a save queues: it runs once, after the events already queued.
class fcecheckevent : public qevent {
public:
    fcecheckevent(tqappfile* library, int32_t fileNumber) : qevent(FCEcheckEventKind), library(library), fileNumber(fileNumber) {}
    void run() override
    {
        // The library may close between queueing and running, so the pointer is checked before it
        // is followed.
        if (!APPlibIsOpen(library)) {
            FCEshowMessage(FCEtxtLibraryClosed);
        } else {
            const LIBservices& s = LIBserviceTable();
            if (s.fileClassChanged)
                s.fileClassChanged(*library, fileNumber);
        }
        // The event ends itself on both paths; nobody else keeps a pointer to it.
        dispose();
    }
    tqappfile* library;
    int32_t fileNumber;
};

}  // namespace

void FCEsave(fileclasseditor& e, bool notify, bool post)
{
    if (!e.windowExists || !libfile::isRegistered(e.library()))
        return;
    int32_t fileNumber = e.library()->getFileClassNumber(e.cls.number);
    {
        // The block ends the format before the data files are told, so the saved state is complete
        // by then.
        filefmt fmt(e.library(), e.cls.number);
        if (!fmt.checkChange())
            fmt.saveClass(true);
    }
    (void)notify;  // the class stays attached to the editor until it closes
    // A posted check waits until the events already queued are done. Without a main queue it runs
    // here at once, and both ways skip the direct call below.
    if (post) {
        auto* check = new fcecheckevent(e.library(), fileNumber);
        if (qeventqueue* queue = EVTmainQueue())
            queue->insertAfterPending(check);
        else
            check->run();
        return;
    }
    ++e.browserTold;
    const LIBservices& s = LIBserviceTable();
    if (s.fileClassChanged)
        s.fileClassChanged(*e.library(), fileNumber);
}

void FCEfinish(fileclasseditor& e)
{
    // The first preference option decides whether the data-file check is posted or made at once.
    // The save must precede the next line, because FCEsave does nothing once windowExists is
    // false.
    FCEsave(e, true, NOTprefs().options[0]);
    e.windowExists = false;
    const LIBservices& s = LIBserviceTable();
    // This service takes the class number, unlike fileClassChanged, which takes the file class
    // number.
    if (s.classChanged && libfile::isRegistered(e.library()))
        s.classChanged(*e.library(), e.cls.number);
}

// ---- window messages ----

int32_t FCEeventProc(fileclasseditor& e, int message, int32_t param1, int32_t param2, FCEmessageAnswer* answer)
{
    // Stands in when the caller wants no answer, so the cases below can write to it without
    // testing.
    FCEmessageAnswer ignored;
    FCEmessageAnswer& a = answer ? *answer : ignored;
    switch (message) {
    case FCEmsgMinMax:
        a.minTrackWidth = e.minWidth;
        a.minTrackHeight = e.columnList.minTrackHeight;
        return 0;
    case FCEmsgMenusSetUp: a.enabled2312 = !e.readOnly; return 0;
    case FCEmsgCommand: FCEcommand(e, param1, param2, 0); return 0;
    case FCEmsgState:
        if (param1 == FCEstateReadOnly) {
            // The order matters: this sets all fields alike, then the view and the column are
            // shown again so that fields closed by their type are closed once more.
            FCEsetReadOnly(e, param2 != 0);
            FCEsetMode(e, true);
            FCEshowColumnFields(e);  // the fields' own input states again
            FCEupdateIndexedBox(e);
            FCEsyncWindow(e);
        }
        return 0;
    case FCEmsgBuildMenu: return 1;
    case FCEmsgTitles:
        if (param1 == 1) {
            bool changed = libfile::isRegistered(e.library()) && e.library()->isClassChanged(e.cls.number);
            // Flag 2 is set in any case and 4 is added for a changed class, so the result is 2 or
            // 6.
            a.titleFlags = uint8_t((changed ? 4 : 0) | 2);
            str255 name;
            e.library()->getClassName(e.cls.number, name);
            // The three titles use consecutive text numbers from FCEtxtTitleFirst, each with the
            // class name filled in.
            for (int i = 0; i < 3; ++i)
                a.titles[size_t(i)] = withValue(FCEtxtTitleFirst + i, FCEplainText(name));
        }
        return 1;
    case FCEmsgToolCommand:
        if (param1 == 1) {
            // Tool buttons 1 to 3 stand for close, print and revert. Entry 0 is a filler that the
            // range test keeps from being used.
            static constexpr int commands[] = {0, FCEcmdClose, FCEcmdPrint, FCEcmdRevert};
            if (param2 >= 1 && param2 <= 3)
                FCEcommand(e, commands[param2], 0, 0);
        }
        return 0;
    case FCEmsgDragItem: {
        // param1: 10 or 17, the list the point lies in (0 elsewhere); param2: its line.
        filefmt fmt(e.library(), e.cls.number);
        if (param1 == FCEfColumnList && param2 >= 1 && param2 <= fmt.columnCount()) {
            a.dragKind = 1;
            a.dragNumber = param2;
        } else if (param1 == FCEfIndexList && param2 >= 1 && param2 <= fmt.indexCount()) {
            a.dragKind = 2;
            a.dragNumber = param2;
        } else {
            a.dragKind = 3;
            a.dragNumber = e.cls.number;
        }
        return 1;
    }
    default: return 0;
    }
}

// ---- commands ----

void FCEcommand(fileclasseditor& e, int command, int32_t, int32_t)
{
    // Menu commands arrive with 2300 added: 2304 becomes 4. Commands sent by the code itself are
    // small and pass unchanged.
    if (command > 2000)
        command -= 2300;
    XWNDcloseAll();
    switch (command) {
    case FCEcmdClose:
        // Brings the list back to the shown column before saving. This case saves but does not
        // destroy the editor; FCEclose does that.
        e.columnList.current = std::max(e.column, 1);
        FCEcommit(e, true);
        break;
    case FCEcmdRevert:
        if (MSGnoYesText(FCEtxtRevert, false))
            FCEonNotify(e, FCEnoteRevert);
        break;
    case FCEcmdConnections:
    case FCEcmdMode:
    case FCEcmdSize:
        // The dialogs and the printing work on the class in the library, so pending changes are
        // saved first.
        FCEcommit(e, false);
        FCEopenDialog(e, command);
        break;
    case FCEcmdPrint:
        FCEcommit(e, false);
        FMTprintClass(e.cls, nullptr, false);
        break;
    case FCEcmdNextColumn:
        // There is no next column after the last one, nor when no column is chosen; both beep and
        // leave everything in place.
        if (e.column <= 0 || e.column >= FCEmaxColumns) {
            SYSbeep();
            break;
        }
        selectAndShowColumn(e, e.column + 1);
        e.postedFocus.push_back(FCEfName);
        FCEsetMode(e, true);
        break;
    case FCEcmdNewIndex: FCEnewIndex(e); break;
    case FCEcmdSaveSettings: FCEsaveSettings(e); break;
    default: break;
    }
    FCEsyncWindow(e);
}

// ---- notifications ----

void FCEonNotify(fileclasseditor& e, int notification)
{
    switch (notification) {
    case FCEnoteRebuild:
        e.column = 1;
        FCEbuildColumnList(e, 1, FCEmaxColumns, true, true);
        break;
    case FCEnoteCommit:
        e.columnList.current = std::max(e.column, 1);
        FCEcommit(e, false);
        break;
    case FCEnoteLibraryOptions: {
        bool upper = FCEupperCaseNames(e.library());
        e.field(FCEfName).upperCase = upper;
        e.field(FCEfIndexColumns).upperCase = upper;
        break;
    }
    case FCEnoteRevert: {
        // The line is remembered before the column is cleared, so that the reload below can return
        // to it.
        e.rememberedLine = e.column;
        e.column = 0;
        {
            filefmt fmt(e.library(), e.cls.number);
            fmt.release();
        }
        if (libfile::isRegistered(e.library())) {
            // The class is dropped after the format has released it, and attaching again brings it
            // back without the unsaved changes.
            e.library()->dropClass(e.cls.number);
            // The class comes back from the library; the editor stays attached to it.
            int error = 0;
            e.library()->attachEditor(e.cls.number, 0, &e, error);
        }
        // A revert ends like a reload: both lists and the fields have to be made again from the
        // class.
        [[fallthrough]];
    }
    case FCEnoteReload: {
        int line = e.rememberedLine > 0 ? e.rememberedLine : (e.column > 0 ? e.column : 1);
        // Both lists are emptied first, so no text of the former state survives if the class now
        // has fewer columns or indexes.
        e.columnList.lines.assign(FCEmaxColumns, std::vector<std::string>(FCEcolumnCells));
        e.indexList.lines.clear();
        FCEbuildColumnList(e, 1, FCEmaxColumns, true, true);
        selectAndShowColumn(e, line);
        break;
    }
    default: break;
    }
    FCEsyncWindow(e);
}

// ---- settings ----

void FCErestoreSettings(fileclasseditor& e)
{
    CFGrect r;
    CFGgetRect(FCEsettingsGroup, r);
    // An empty rectangle means that no usable one was saved, and the template's size stays.
    if (r.right > r.left && r.bottom > r.top)
        e.rect = FCErect{r.left, r.top, r.right, r.bottom};
    int32_t edges[7] = {};
    if (CFGgetShortList(FCEsettingsGroup, 1000, edges, 7)) {
        // A saved list without the seventh edge leaves it at 0. It is then put 100 after the
        // sixth, so 600 gives 700, the same as the default.
        if (edges[6] == 0)
            edges[6] = edges[5] + 100;
        e.columnList.edges.assign(edges, edges + 7);
    }
    int32_t indexEdges[5] = {};
    if (CFGgetShortList(FCEsettingsGroup, 1001, indexEdges, 5))
        e.indexList.edges.assign(indexEdges, indexEdges + 5);
    int32_t height = 0;
    CFGget(FCEsettingsGroup, 1002, height, 0);
    // A height of 0 counts as not saved and keeps the current one.
    if (height)
        e.columnList.height = height;
}

void FCEsaveSettings(fileclasseditor& e)
{
    // The numbers 1000 to 1002 must match those in FCErestoreSettings, which expects seven column
    // edges and five index edges in the same order.
    CFGsetRect(FCEsettingsGroup, CFGrect{e.rect.left, e.rect.top, e.rect.right, e.rect.bottom});
    CFGsetShortList(FCEsettingsGroup, 1000, e.columnList.edges.data(), int(e.columnList.edges.size()));
    CFGsetShortList(FCEsettingsGroup, 1001, e.indexList.edges.data(), int(e.indexList.edges.size()));
    CFGsetValue(FCEsettingsGroup, 1002, e.columnList.height);
    CFGsave();
}

// ---- child-field events ----

namespace {

bool isPick(int code) { return code == FCEevLeave || code == FCEevPick; }

// Takes the drop list's choice and commits it; answers the commit's result.
int takeChoice(fileclasseditor& e, int fieldNumber, bool showMessage)
{
    // The list's choice has to reach the editor's entries before the commit, because
    // FCEsetColumnType converts from those.
    if (fieldNumber == FCEfType)
        FCEshowType(e);
    else
        FCEshowSubtype(e);
    return FCEcommitField(e, fieldNumber, showMessage);
}

// Any other answer, such as a refusal, an error or a message number, makes FCEhandleChildEvent
// report the event as cancelled.
bool passes(int result) { return result == FCEunchanged || result == FCEchanged; }

void clickEvent(fileclasseditor& e, int n)
{
    switch (n) {
    case FCEfColumnList:
        if (e.columnList.current >= 1) {
            selectAndShowColumn(e, e.columnList.current);
            FCEsetMode(e, true);
        }
        break;
    case FCEfOptionClear:
    case FCEfOptionSet:
    case FCEfOptionBit1:
        // The first two boxes form a pair of which exactly one stays checked. The third is
        // independent, and FCEsetColumnOptions reads the state of the boxes after this.
        if (n != FCEfOptionBit1) {
            e.field(FCEfOptionClear).checked = n == FCEfOptionClear;
            e.field(FCEfOptionSet).checked = n == FCEfOptionSet;
        }
        FCEsetColumnOptions(e);
        break;
    case FCEfIndexed:
    case FCEfUnique:
        // Redraws only after a successful commit. The index list is refreshed along with the line,
        // as these boxes change the index itself.
        if (FCEcommitIndexField(e, n)) {
            FCErefreshColumn(e, true, false, true);
            FCEshowIndexFields(e);
        }
        break;
    case FCEfSwitch:
        // The same condition under which FCEsetMode gives the button its delete caption.
        if (!e.column && e.indexList.current > 0) {
            FCEdeleteCurrentIndex(e);
        } else {
            FCEsetMode(e, !e.columnView);
            // Switching views changes nothing in the class, so the button stays usable even when
            // the class is read-only.
            FCEsetFieldReadOnly(e, FCEfSwitch, false);
        }
        break;
    case FCEfIndexList:
        if (e.indexList.current >= 1) {
            // The index is selected and its fields filled before the view changes, since
            // FCEsetMode works out from the selection whether the key length is shown.
            FCEselectIndexLine(e);
            FCEshowIndexFields(e);
            FCEsetMode(e, false);
        }
        break;
    case FCEfPartFlag: FCEcommitIndexField(e, FCEfPartFlag); break;
    case FCEfNumberSet: FCEopenNumberSetPicker(e); break;  // FCEsetNumberSet takes its answer
    default: break;
    }
}

}  // namespace

bool FCEhandleChildEvent(fileclasseditor& e, int n, int code, int32_t)
{
    bool cancelled = false;
    bool dropList = n == FCEfType || n == FCEfSubtype;
    // Drop lists take this branch for a leave as well, so the general commit below does not see
    // them. A failed subtype cancels the event, a failed type does not, and neither shows a
    // message here.
    if (dropList && isPick(code)) {
        int result = takeChoice(e, n, false);
        if (n == FCEfSubtype && !passes(result))
            cancelled = true;
    } else if (code == FCEevFocusIn || code == FCEevFocusList) {
        if (n == FCEfColumnList || n == FCEfIndexList)
            e.focusList = n;
        // On gaining the focus a drop list commits its choice too, this time with a message if it
        // fails.
        if (dropList && !passes(takeChoice(e, n, true)))
            cancelled = true;
    } else if (code == FCEevPick || code == FCEevClick) {
        // A field that refuses input ignores clicks, except for the two lists, which must stay
        // selectable in a read-only class.
        if (!e.field(n).refuses || n == FCEfColumnList || n == FCEfIndexList)
            clickEvent(e, n);
    } else if (code == FCEevLeave) {
        // Leaving a field commits it and shows the reason for a refusal; the caller then learns
        // from the false result that the leave was cancelled.
        int result = FCEcommitField(e, n, true);
        if (!passes(result))
            cancelled = true;
        else if (n == FCEfIndexName || n == FCEfIndexColumns) {
            FCErefreshColumn(e, true, false, false);
            // Read after the column line is rebuilt, because that clears the selection when the
            // column has no index. With 0 the next call rebuilds no line.
            int index = e.indexList.current;
            FCEbuildIndexList(e, index, index, index, false);
            if (e.columnView) {
                // In the column view the whole index list is made again, with the selection kept.
                FCEbuildIndexList(e, 1, 0, e.indexList.current, true);
                FCEshowIndexFields(e);
            }
        }
    }
    // Runs after every event, cancelled or not, since the name or the type may have changed
    // whether the column can be indexed.
    FCEupdateIndexedBox(e);
    FCEsyncWindow(e);
    return !cancelled;
}
