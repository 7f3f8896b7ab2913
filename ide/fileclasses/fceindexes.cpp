// ide/fileclasses/fceindexes: how the file class editor shows and changes indexes: the indexed flag of a
// column, an index's name, columns, key length, unique and part flags, new and deleted indexes.
// An index whose first part is a column is that column's own index. See fceeditor.h.
#include <algorithm>

#include "core/strings.h"
#include "core/texts.h"
#include "ide/fileclasses/fceeditor.h"
#include "ide/fileclasses/fcenums.h"
#include "library/filefmt.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

// Converts a copy, so the caller's string keeps its charset. The function internal goes the other
// way, tagging editor text for the library.
std::string textOf(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

str255 internal(const std::string& s) { return str255(s.c_str(), STRtagInternal); }

// Types 14 to 16, 27 to 30, 37 and 38 cannot be indexed: 13 and 17 pass, 14 does not.
// commitIndexed forces the flag off for them whatever the check box says.
bool indexable(int type) { return !((type >= 14 && type <= 16) || (type >= 27 && type <= 30) || type == 37 || type == 38); }

// The format's current index, made when the index list's current line has no key entry yet.
int indexForWrite(fileclasseditor& e, filefmt& fmt)
{
    FCEformatForCurrent(e, fmt);
    if (!fmt.currentIndex() && e.indexList.current > 0)
        fmt.selectIndex(e.indexList.current);
    // Read back from the format, so callers get 0 when no index could be selected and must not
    // write then.
    return fmt.currentIndex();
}

// Returns copies of the selected index's parts in order, so they outlive a later deletion of those
// parts. FCEapplyIndexColumns relies on this.
std::vector<RECDEFkeyPart> partsOf(filefmt& fmt)
{
    std::vector<RECDEFkeyPart> parts;
    for (int k = 1; k <= fmt.indexPartCount(); ++k) {
        RECDEFkeyPart p;
        fmt.getIndexPart(k, p);
        parts.push_back(p);
    }
    return parts;
}

// The column a name names (0 none), compared as the library compares names.
int columnByName(filefmt& fmt, const std::string& name, bool ignoreCase)
{
    // The search moves the format's current column, so callers should select the index they mean
    // to write after it, as commitColumns does. The first match wins.
    str255 wanted = internal(name);
    for (int k = 1; k <= fmt.columnCount(); ++k) {
        fmt.ensureColumn(k);
        str255 n;
        fmt.getColumnName(n);
        // Columns without a name are passed over, so an empty name can never match one.
        if (n.length() && n.compare(wanted, ignoreCase) == 0)
            return k;
    }
    return 0;
}

// One comma-separated entry. The name is trimmed, while start and length cover the raw text with
// its spaces, so that an error can select just what the user typed.
struct piece {
    std::string name;
    int start = 0;  // position (from 1) and length in the text
    int length = 0;
};

// Gives one piece more than there are commas, so even empty text yields one empty piece. "A, B"
// becomes A at 1 with length 1 and B at 3 with length 2; "A," ends with an empty piece at 3, which
// FCEvalidateIndexText then refuses.
std::vector<piece> splitColumns(const std::string& text)
{
    std::vector<piece> pieces;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        size_t end = comma == std::string::npos ? text.size() : comma;
        piece p;
        p.start = int(start) + 1;
        p.length = int(end - start);
        std::string s = text.substr(start, end - start);
        size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
        p.name = a == std::string::npos ? std::string() : FCEunderscoreSpaces(s.substr(a, b - a + 1));
        pieces.push_back(p);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return pieces;
}

enum class columnsResult { ok, tooMany, wrongFirst, duplicate };

// Checks everything before the index's parts are changed, and returns false when the text is
// refused. Empty text is accepted and leaves the existing parts alone.
bool commitColumns(fileclasseditor& e)
{
    const std::string text = e.field(FCEfIndexColumns).text;
    if (text.empty())
        return true;
    filefmt fmt(e.library(), e.cls.number);
    if (!FCEvalidateIndexText(e, fmt, text))
        return false;
    std::vector<int> columns;
    columnsResult result = FCEparseIndexColumns(fmt, text, FCEnamesIgnoreCase(e.library()), columns)
                               ? columnsResult::ok
                               : columnsResult::tooMany;
    // Selected after validating and parsing, because both walk through the columns of the same
    // format.
    int self = indexForWrite(e, fmt);
    // A column's own index must keep that column first: with column 3 current, columns 2,3 are
    // refused and 3,2 pass. columns[0] exists here, since text that isn't empty gives at least one
    // piece.
    if (result == columnsResult::ok && e.column && self && columns[0] != e.column)
        result = columnsResult::wrongFirst;
    if (result == columnsResult::ok && fmt.indexCount() > 1) {
        e.duplicateIndex = int16_t(FCEfindSameIndex(fmt, columns, self));
        if (e.duplicateIndex)
            result = columnsResult::duplicate;
        // The search for a duplicate selects one index after another, so the edited one has to be
        // selected again before FCEapplyIndexColumns writes to the current index.
        fmt.selectIndex(self);
    }
    // Cleared first so that a shorter list leaves no columns of a longer one behind. It is filled
    // even when the text is then refused; with too many parts it holds the first nine.
    std::fill(e.parsedColumns.begin(), e.parsedColumns.end(), int16_t(0));
    for (size_t k = 0; k < columns.size(); ++k)
        e.parsedColumns[k] = int16_t(columns[k]);
    switch (result) {
    case columnsResult::duplicate: {
        std::string number = std::to_string(e.duplicateIndex);
        FCEshowMessage(FCEtxtDuplicateIndex, &number);
        return false;
    }
    case columnsResult::tooMany: FCEshowMessage(FCEtxtTooManyParts); return false;
    case columnsResult::wrongFirst: FCEshowMessage(FCEtxtWrongFirstColumn, nullptr, true); return false;
    default: break;
    }
    if (!self)
        return false;
    e.indexList.current = self;
    FCEapplyIndexColumns(e, fmt, columns);
    return true;
}

// The length is kept in one of two places: in the column's type when a column is current, or in
// the first part of an index that belongs to no column. Returns false just for a bad number; where
// no key length applies the field is accepted unread.
bool commitKeyLength(fileclasseditor& e)
{
    filefmt fmt(e.library(), e.cls.number);
    FCEformatForCurrent(e, fmt);
    int index = fmt.currentIndex();
    int col = e.column;
    if (!col && index && fmt.indexPartCount() >= 1) {
        RECDEFkeyPart part;
        fmt.getIndexPart(1, part);
        col = part.column;
    }
    if (col < 1 || col > fmt.columnCount())
        return true;
    fmt.ensureColumn(col);
    FILEFMTtype type;
    fmt.getColumnType(type);
    bool applies = (e.field(FCEfIndexed).checked || !e.column) && type.type.type == fftChar;
    if (!applies)
        return true;
    // The limit is the column's length, capped at 75: a column of 30 allows 0 to 30, one of 200
    // allows 0 to 75.
    int max = std::min(int(type.type.length), int(FCEmaxKeyLength));
    const std::string& text = e.field(FCEfKeyLength).text;
    // Stays -1, and so is refused, for empty text, more than three characters or anything but
    // digits. Those tests also keep std::stoi from throwing.
    int value = -1;
    if (!text.empty() && text.size() <= 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        value = std::stoi(text);
    if (value < 0 || value > max) {
        std::string shown = std::to_string(max);
        FCEshowMessage(FCEtxtBadKeyLength, &shown);
        return false;
    }
    if (!e.column && index) {
        // Selected again because ensureColumn has been called since the index was found.
        fmt.selectIndex(index);
        RECDEFkeyPart part;
        fmt.getIndexPart(1, part);
        if (part.characters != value) {
            part.characters = value;
            fmt.setIndexPart(1, part);
        }
        return true;
    }
    if (type.keyLength != value) {
        type.keyLength = value;
        fmt.setColumnType(type);
    }
    return true;
}

// Brings the column's indexed flag in line with the check box. False means either that the user
// kept the index or that an index was removed and the window has already been switched over; in
// the second case the change is stored all the same.
bool commitIndexed(fileclasseditor& e)
{
    filefmt fmt(e.library(), e.cls.number);
    FCEformatForCurrent(e, fmt);
    int col = e.column ? e.column : e.columnList.current;
    if (col < 1)
        return true;
    if (fmt.currentColumn() != col)
        fmt.ensureColumn(col);
    FILEFMTtype type;
    fmt.getColumnType(type);
    bool old = type.indexed;
    // The type outranks the check box: types that cannot be indexed give false, a sequence column
    // gives true, and the rest follow the user.
    bool now = !indexable(type.type.type) ? false : type.type.type == fftSequence ? true : e.field(FCEfIndexed).checked;
    bool removed = false;
    if (old && !now) {
        if (!FCEremoveIndex(e)) {
            // The user declined the removal, so the box is ticked again to match the stored flag.
            e.field(FCEfIndexed).checked = true;
            return false;
        }
        removed = true;
        FCEbuildColumnList(e, 1, FCEmaxColumns, true, true);
        FCEshowColumnFields(e);
    }
    // A new filefmt, because FCEremoveIndex has worked through one of its own since fmt was set
    // up. The type is read afresh too, so that writing it back changes nothing but the flag.
    filefmt again(e.library(), e.cls.number);
    again.ensureColumn(col);
    again.getColumnType(type);
    type.indexed = now;
    again.setColumnType(type);
    // Runs after setColumnType, since it looks up the index that belongs to the column.
    if (now && !old)
        FCEfillKeyLength(e, again, col);
    e.field(FCEfIndexed).checked = now;
    if (removed) {
        FCEshowIndexFields(e);
        FCEsetMode(e, true);
        return false;
    }
    return true;
}

}  // namespace

// The stored value is the reverse of the box: ticked writes 0, unticked writes 1.
// FCEfirstPartFlagClear and FCEapplyIndexColumns use the same sense.
void FCEsetPartFlags(filefmt& fmt, bool partFlagChecked)
{
    for (int k = 1; k <= fmt.indexPartCount(); ++k) {
        RECDEFkeyPart part;
        fmt.getIndexPart(k, part);
        part.first = partFlagChecked ? 0 : 1;
        fmt.setIndexPart(k, part);
    }
}

// Supplies defaults without overwriting: a character column with key length 0 gets its own length
// up to 75 (20 gives 20, 200 gives 75), and an unnamed index takes the text of the name field.
void FCEfillKeyLength(fileclasseditor& e, filefmt& fmt, int column)
{
    fmt.ensureColumn(column);
    FILEFMTtype type;
    fmt.getColumnType(type);
    if (type.type.type == fftChar && type.keyLength == 0) {
        type.keyLength = std::min(int(type.type.length), int(FCEmaxKeyLength));
        fmt.setColumnType(type);
    }
    fmt.selectIndex(fmt.indexOfColumn(column));
    str255 name;
    fmt.getIndexName(name);
    if (!name.length())
        fmt.setIndexName(internal(e.field(FCEfName).text));
}

// With report set this just tells whether another index uses the column, stopping at the first;
// without it the parts are deleted. FCEremoveIndex calls it both ways, to ask before it changes
// anything. The format is left on whichever index was visited last.
bool FCEdropColumnFromIndexes(filefmt& fmt, int column, int own, bool report)
{
    bool used = false;
    for (int i = 1; fmt.indexCount() > 1 && i <= fmt.indexCount(); ++i) {
        if (i == own)
            continue;
        fmt.selectIndex(i);
        // From the last part on, so that a removal leaves the parts still to look at in place.
        for (int k = fmt.indexPartCount(); k >= 1; --k) {
            RECDEFkeyPart part;
            fmt.getIndexPart(k, part);
            if (part.column != column)
                continue;
            used = true;
            if (report)
                return true;
            fmt.deleteIndexPart(k);
        }
    }
    return used;
}

void FCEshowIndexError(fileclasseditor& e, int start, int length)
{
    e.field(FCEfIndexColumns).selStart = start;
    e.field(FCEfIndexColumns).selLength = length;
    FCEshowMessage(FCEtxtBadIndexName);
}

// Stops at the first empty or unknown name and selects that piece in the field.
bool FCEvalidateIndexText(fileclasseditor& e, filefmt& fmt, const std::string& text)
{
    if (text.empty())
        return true;
    const bool ignoreCase = FCEnamesIgnoreCase(e.library());
    for (const piece& p : splitColumns(text))
        if (p.name.empty() || !columnByName(fmt, p.name, ignoreCase)) {
            FCEshowIndexError(e, p.start, p.length);
            return false;
        }
    return true;
}

// Unknown names become 0, so the positions still match the text. A tenth piece returns false with
// the first nine already in the vector.
bool FCEparseIndexColumns(filefmt& fmt, const std::string& text, bool ignoreCase, std::vector<int>& columns)
{
    columns.clear();
    if (text.empty())
        return true;
    for (const piece& p : splitColumns(text)) {
        if (columns.size() == size_t(FCEmaxIndexParts))
            return false;
        columns.push_back(p.name.empty() ? 0 : columnByName(fmt, p.name, ignoreCase));
    }
    return true;
}

// Order and number both count: 1,2 equals neither 2,1 nor 1,2,3. An index without parts never
// matches. The current index is moved, and the caller has to restore it.
int FCEfindSameIndex(filefmt& fmt, const std::vector<int>& columns, int self)
{
    for (int i = 1; i <= fmt.indexCount(); ++i) {
        if (i == self)
            continue;
        fmt.selectIndex(i);
        std::vector<RECDEFkeyPart> parts = partsOf(fmt);
        bool same = parts.size() == columns.size() && !parts.empty();
        for (size_t k = 0; same && k < parts.size(); ++k)
            same = parts[k].column == columns[k];
        if (same)
            return i;
    }
    return 0;
}

// Writes to the format's current index, which the caller must have selected. Settings of the old
// parts carry over by position, not by column, hence the copy taken before the deletions.
void FCEapplyIndexColumns(fileclasseditor& e, filefmt& fmt, const std::vector<int>& columns)
{
    std::vector<RECDEFkeyPart> old = partsOf(fmt);
    // Part 1 stays and is overwritten below, so the index is never without parts; going backwards
    // keeps the numbers of the remaining parts valid.
    for (int k = fmt.indexPartCount(); k >= 2; --k)
        fmt.deleteIndexPart(k);
    int n = int(columns.size());
    for (int k = 1; k <= n; ++k) {
        RECDEFkeyPart part = size_t(k) <= old.size() ? old[size_t(k - 1)] : RECDEFkeyPart{};
        part.column = columns[size_t(k - 1)];
        part.first = e.field(FCEfPartFlag).checked ? 0 : 1;
        // Parts of a joint index carry no length of their own. When such an index shrinks to one
        // part, the 0 left here is replaced below by the column's length, at most 75, and the
        // field shows it.
        if (n > 1)
            part.characters = 0;
        if (n == 1 && part.characters == 0) {
            int index = fmt.currentIndex();
            fmt.ensureColumn(part.column);
            FILEFMTtype type;
            fmt.getColumnType(type);
            part.characters = std::min(int(type.type.length), int(FCEmaxKeyLength));
            fmt.selectIndex(index);
            e.field(FCEfKeyLength).text = std::to_string(part.characters);
        }
        fmt.setIndexPart(k, part);
    }
}

bool FCEfirstPartFlagClear(filefmt& fmt)
{
    if (fmt.indexPartCount() < 1)
        return false;
    RECDEFkeyPart part;
    fmt.getIndexPart(1, part);
    return part.first == 0;
}

// Gives 0 unless the library also names this index as the column's own. If indexes 2 and 5 both
// start with column 3 and indexOfColumn says 2, index 5 has no column.
int FCEcolumnOfIndex(fileclasseditor& e, int index)
{
    filefmt fmt(e.library(), e.cls.number);
    if (index < 1 || index > fmt.indexCount())
        return 0;
    fmt.selectIndex(index);
    if (fmt.indexPartCount() < 1)
        return 0;
    RECDEFkeyPart part;
    fmt.getIndexPart(1, part);
    return part.column >= 1 && part.column <= fmt.columnCount() && fmt.indexOfColumn(part.column) == index ? part.column
                                                                                                        : 0;
}

void FCEshowIndexFields(fileclasseditor& e)
{
    filefmt fmt(e.library(), e.cls.number);
    FCEformatForCurrent(e, fmt);
    FILEFMTtype type;
    if (fmt.currentColumn())
        fmt.getColumnType(type);
    // Such an index has no column type to describe it, so its key length is read from its first
    // part instead.
    bool indexWithoutColumn = !e.column && fmt.currentIndex();
    // The switch is closed when there is neither an indexed column nor a free-standing index to
    // show, and for sequence columns.
    bool refuse16 = (!type.indexed && !indexWithoutColumn) || (e.column && type.type.type == fftSequence);
    FCEsetFieldReadOnly(e, FCEfSwitch, refuse16);
    int key = type.keyLength;
    if (indexWithoutColumn && fmt.indexPartCount() >= 1) {
        RECDEFkeyPart part;
        fmt.getIndexPart(1, part);
        key = part.characters;
    }
    e.field(FCEfKeyLength).text = std::to_string(key);
    str255 name;
    fmt.getIndexName(name);
    e.field(FCEfIndexName).text = textOf(name);
    e.field(FCEfIndexColumns).text = fmt.currentIndex() ? FCEindexColumnNames(fmt) : std::string();
    e.field(FCEfPartFlag).checked = FCEfirstPartFlagClear(fmt);
    e.field(FCEfUnique).checked = (fmt.getIndexOption() & 1) != 0;
    e.field(FCEfIndexed).checked = type.indexed;
}

// Stores one index field and returns whether it was accepted. Field numbers it does not handle are
// accepted untouched.
bool FCEcommitIndexField(fileclasseditor& e, int n)
{
    switch (n) {
    case FCEfIndexed: return commitIndexed(e);
    case FCEfIndexName: {
        std::string name = FCEunderscoreSpaces(e.field(FCEfIndexName).text);
        e.field(FCEfIndexName).text = name;
        filefmt fmt(e.library(), e.cls.number);
        FCEformatForCurrent(e, fmt);
        str255 old;
        fmt.getIndexName(old);
        // The names are compared first, so leaving an unchanged name does not make an index for a
        // new line.
        if (name != textOf(old) && indexForWrite(e, fmt))
            fmt.setIndexName(internal(name));
        return true;
    }
    case FCEfIndexColumns: return commitColumns(e);
    case FCEfKeyLength: return commitKeyLength(e);
    case FCEfUnique:
    case FCEfPartFlag: {
        filefmt fmt(e.library(), e.cls.number);
        if (!indexForWrite(e, fmt))
            return true;
        if (n == FCEfUnique) {
            int option = fmt.getIndexOption();
            // Changes the lowest bit alone: option 6 becomes 7 when ticked, and 7 becomes 6 when
            // cleared.
            fmt.setIndexOption(e.field(FCEfUnique).checked ? option | 1 : option & ~1);
        } else {
            FCEsetPartFlags(fmt, e.field(FCEfPartFlag).checked);
        }
        int index = fmt.currentIndex();
        FCErefreshColumn(e, true, false, false);
        FCEbuildIndexList(e, index, index, index, false);
        return true;
    }
    default: return true;
    }
}

// Returns false just when the user declines; having nothing to remove counts as success. The
// column's indexed flag is not cleared here, commitIndexed does that afterwards.
bool FCEremoveIndex(fileclasseditor& e)
{
    filefmt fmt(e.library(), e.cls.number);
    FCEformatForCurrent(e, fmt);
    int col = fmt.currentColumn();
    if (!col)
        return true;
    FILEFMTtype type;
    fmt.getColumnType(type);
    if (!type.indexed || type.type.type == fftSequence)
        return true;
    int own = fmt.indexOfColumn(col);
    if (own && FCEdropColumnFromIndexes(fmt, col, own, true)) {
        if (!MSGnoYesTextIcon(FCEtxtColumnInIndexes, false))
            return false;
        FCEdropColumnFromIndexes(fmt, col, own, false);
    }
    if (own) {
        // The passes over the other indexes moved the selection, so the column's own index is
        // selected again before it is deleted. Its list line goes too, keeping line n in step with
        // index n.
        fmt.selectIndex(own);
        fmt.deleteIndex();
        if (own <= int(e.indexList.lines.size()))
            e.indexList.lines.erase(e.indexList.lines.begin() + (own - 1));
    }
    e.indexList.current = 0;
    e.column = e.columnList.current > 0 ? e.columnList.current : col;
    FCEshowColumnFields(e);
    return true;
}

// Adds a list line but no key entry; indexForWrite makes that once a field is committed.
void FCEnewIndex(fileclasseditor& e)
{
    e.indexList.lines.push_back(std::vector<std::string>(FCEindexCells));
    e.indexList.current = int(e.indexList.lines.size());
    e.field(FCEfIndexName).text.clear();
    e.field(FCEfIndexColumns).text.clear();
    FCEselectIndexLine(e);
    FCEshowIndexFields(e);
    FCEsetMode(e, false);
    e.postedFocus.push_back(FCEfIndexName);
}

// Makes the index's own column current in both the editor and the column list. An index without
// one sets e.column to 0 and leaves the column list's line alone.
void FCEselectIndexLine(fileclasseditor& e)
{
    int index = e.indexList.current;
    e.column = FCEcolumnOfIndex(e, index);
    if (e.column)
        e.columnList.current = e.column;
    if (!e.columnView) {
        filefmt fmt(e.library(), e.cls.number);
        bool shown = false;
        if (index >= 1 && index <= fmt.indexCount()) {
            fmt.selectIndex(index);
            // Outside the column view, the key length is offered just for an index of a single
            // character column; a joint index has no length to edit.
            if (fmt.indexPartCount() == 1) {
                RECDEFkeyPart part;
                fmt.getIndexPart(1, part);
                if (part.column >= 1 && part.column <= fmt.columnCount()) {
                    fmt.ensureColumn(part.column);
                    FILEFMTtype type;
                    fmt.getColumnType(type);
                    shown = type.type.type == fftChar;
                }
            }
        }
        e.field(FCEfKeyLabel).shown = shown;
        e.field(FCEfKeyLength).shown = shown;
    }
}

void FCEdeleteCurrentIndex(fileclasseditor& e)
{
    int index = e.indexList.current;
    if (index >= 1 && index <= int(e.indexList.lines.size()))
        e.indexList.lines.erase(e.indexList.lines.begin() + (index - 1));
    {
        filefmt fmt(e.library(), e.cls.number);
        // Tested apart from the list line, because a line added by FCEnewIndex may not have a key
        // entry yet.
        if (index >= 1 && index <= fmt.indexCount()) {
            fmt.selectIndex(index);
            fmt.deleteIndex();
        }
    }
    e.indexList.current = 0;
    // Falls back to column 1 when the column list has no current line, so the rebuild and the
    // fields below have a column to show.
    e.column = e.columnList.current > 0 ? e.columnList.current : 1;
    e.columnList.current = e.column;
    FCEbuildColumnList(e, e.column, e.column, false, true);
    FCEshowColumnFields(e);
    FCEsetMode(e, true);
}
