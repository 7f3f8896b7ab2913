// ide/fileclasses/fcecolumns: how the file class editor shows and commits one column: its name, type and
// subtype or length, description, option bits and number set. Each commit writes through a file
// class format at once. See fceeditor.h.
#include <algorithm>
#include <cstdlib>

#include "calc/valueref.h"
#include "core/charmap.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "ide/fileclasses/fceeditor.h"
#include "ide/fileclasses/fcenums.h"
#include "ide/fileclasses/fcetypes.h"
#include "library/classformat.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "values/fldval.h"

namespace {

// The text passes as a C string, so a zero byte inside it would end the name. The tag marks the
// bytes as internal charset, with no conversion done here.
str255 internal(const std::string& s) { return str255(s.c_str(), STRtagInternal); }

// The libraries whose cross-class check is set (the library keeps no byte of its own for it).
std::vector<const tqappfile*>& crossClassLibraries()
{
    // Built on the first call and handed out by reference, so FCEsetCrossClassCheck edits the same
    // list that FCEcrossClassCheck searches. The entries are raw pointers that this code compares
    // but does not follow.
    static std::vector<const tqappfile*> libraries;
    return libraries;
}

// Type numbers 14 to 16, 27 to 30, 37 and 38 cannot carry an index: 13 answers true, 15 false.
// FCEsetColumnType drops the index flag by this test and FCEupdateIndexedBox closes the box by it.
bool indexable(int type) { return !((type >= 14 && type <= 16) || (type >= 27 && type <= 30) || type == 37 || type == 38); }

// The types whose length the user may type. For any other type FCEsetColumnLength returns before
// it looks at the length field.
bool variableLength(int type) { return type == 0 || type == 5 || type == 8 || type == 13 || type == 21 || type == 28; }

// A decimal integer from 0 to max, or -1.
int64_t decimalIn(const std::string& text, int64_t max)
{
    // Ten digits give at most 9,999,999,999, which fits 64 bits, so the sum below cannot overflow
    // before it is compared with max.
    if (text.empty() || text.size() > 10)
        return -1;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    // Leading zeros are harmless: "0042" gives 42. A value above max gives the same -1 as text
    // that is no number.
    return v <= max ? v : -1;
}

// The current column of a format positioned for the editor, the definition extended to it.
int columnForWrite(fileclasseditor& e, filefmt& fmt)
{
    // A file class made without columns has no record definition yet.
    if (!fmt.getRecordDefinition(false) && !fmt.checkChange()) {
        // A null result from RECDEFinit is tolerated: the format then simply stays without a
        // definition.
        int error = 0;
        if (recdef* def = RECDEFinit(error))
            fmt.setRecordDefinition(def, true);
    }
    FCEformatForCurrent(e, fmt);
    // Column 0 means that no column is chosen, as when an index alone is selected; the current
    // line of the column list then decides.
    int col = e.column ? e.column : e.columnList.current;
    if (col >= 1 && fmt.currentColumn() != col)
        fmt.ensureColumn(col);
    // Callers treat 0 as "nothing to write to" and leave without a change.
    return fmt.currentColumn();
}

// Rebuilds the line of e.column alone and leaves the index lines as they are. With e.column at 0
// the range becomes 1 to 0, so no line is touched.
void rebuildLine(fileclasseditor& e) { FCErefreshColumn(e, true, false, false); }

// The column another column of the class has by that name (0 none).
int columnNamed(filefmt& fmt, const std::string& name, bool ignoreCase, int self)
{
    str255 wanted = internal(name);
    int found = 0;
    // The walk moves the format's current column, which is why the caller passes its own column as
    // self to have the position put back.
    for (int k = 1; k <= fmt.columnCount(); ++k) {
        fmt.ensureColumn(k);
        str255 n;
        fmt.getColumnName(n);
        // Unnamed columns do not count. A match elsewhere wins over self: with self 2 and matches
        // at 2 and 5 the result is 5, with matches at 1 and 2 it stays 1. So self comes back only
        // when no other column has the name.
        if (n.length() && n.compare(wanted, ignoreCase) == 0 && (!found || k != self))
            found = k;
    }
    // Puts the format back on the caller's column, since a write that follows goes to the current
    // one.
    if (self)
        fmt.ensureColumn(self);
    return found;
}

bool clashesWithOtherClass(fileclasseditor& e, const std::string& name)
{
    // The name is resolved as a column name in the context of this library; a name that resolves
    // to nothing cannot clash.
    RECREF ctx;
    ctx.init(e.library());
    FVALREF ref;
    if (!DMresolveColumnName(ctx, internal(name), ref))
        return false;
    // A hit inside the edited class itself is not a clash, so the file class number found is
    // compared with the editor's own.
    return ref.kind != e.library()->getFileClassNumber(e.cls.number);
}

// The character rule, the other columns and the other file classes; 0 or the message text.
int checkNewName(fileclasseditor& e, filefmt& fmt, const std::string& name, const std::string& old)
{
    // The cheapest rule comes first; the lookup across classes comes last and runs only for
    // libraries that have it switched on.
    if (!FCEcheckNameCharacters(name))
        return FCEtxtBadName;
    bool ignoreCase = FCEnamesIgnoreCase(e.library());
    int self = fmt.currentColumn();
    int other = columnNamed(fmt, name, ignoreCase, self);
    // Lets a column change the case of its own name. Where case is ignored, "Total" to "TOTAL"
    // finds the column itself, and that must not count as taken. On a line that has no column yet,
    // self is 0 and any match is refused.
    bool caseOnly = other == self && internal(name).compare(internal(old), ignoreCase) == 0;
    if (other && !caseOnly)
        return FCEtxtNameTaken;
    if (FCEcrossClassCheck(e.library()) && clashesWithOtherClass(e, name))
        return FCEtxtNameTaken;
    return 0;
}

// Brings typed text into the form that is compared and stored. With upper-casing on, "order no"
// becomes "ORDER_NO"; otherwise only the spaces change. Validation and commit both use it, so they
// judge the same name.
std::string typedName(fileclasseditor& e, std::string name)
{
    if (FCEupperCaseNames(e.library())) {
        str255 t = internal(name);
        t.upper();
        name = FCEplainText(t);
    }
    return FCEunderscoreSpaces(name);
}

}  // namespace

// ---- library options ----

bool FCEupperCaseNames(tqappfile* library) { return libfile::isRegistered(library) && library->namesAsTyped == 0; }

// A library that is not registered counts as ignoring case, which is the stricter answer when
// names are checked for duplicates.
bool FCEnamesIgnoreCase(tqappfile* library) { return !libfile::isRegistered(library) || !library->settings.flag6; }

// Searches by pointer without following it, so asking about a library that is already closed does
// no harm here.
bool FCEcrossClassCheck(tqappfile* library)
{
    auto& l = crossClassLibraries();
    return std::find(l.begin(), l.end(), library) != l.end();
}

// The library is removed before it may be added again, so switching the check on twice leaves one
// entry and switching it off needs a single call.
void FCEsetCrossClassCheck(tqappfile* library, bool on)
{
    auto& l = crossClassLibraries();
    l.erase(std::remove(l.begin(), l.end(), library), l.end());
    if (on)
        l.push_back(library);
}

// ---- names ----

std::string FCEunderscoreSpaces(std::string name)
{
    // Replaces the space character alone; tabs and other blanks pass through to the character
    // check.
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

bool FCEcheckNameCharacters(const std::string& name)
{
    // The first byte must be at least 'A' (65), which rules out digits and the space but lets '_'
    // (95) through to the next test. Without the unsigned cast, bytes from 128 up could count as
    // negative and fail.
    if (name.empty() || static_cast<unsigned char>(name[0]) < 'A')
        return false;
    // The first byte is tested again here, so it has to satisfy both rules.
    return std::all_of(name.begin(), name.end(), [](char c) { return CHRSETinCharClass(static_cast<unsigned char>(c)); });
}

// Answers whether a commit would accept the name, without writing anything. The caller must have
// placed fmt on the column, because the old name and the column left out of the duplicate search
// both come from its position.
bool FCEvalidateColumnName(fileclasseditor& e, filefmt& fmt, const std::string& proposed)
{
    std::string name = typedName(e, proposed);
    str255 old;
    fmt.getColumnName(old);
    // An unchanged name passes without a check, so a stored name that breaks today's rules does
    // not block the user.
    if (name == FCEplainText(old))
        return true;
    return checkNewName(e, fmt, name, FCEplainText(old)) == 0;
}

// Commits the name field. An empty name clears the whole column, any other goes through
// checkNewName before it is written. The answer is a status, an error or the number of a message
// text.
int FCEsetColumnName(fileclasseditor& e)
{
    std::string name = typedName(e, e.field(FCEfName).text);
    filefmt fmt(e.library(), e.cls.number);
    FCEformatForCurrent(e, fmt);
    str255 oldText;
    fmt.getColumnName(oldText);
    std::string old = FCEplainText(oldText);
    // The field takes the normalised text before any check, so even a refused name is shown the
    // way it would have been stored.
    e.field(FCEfName).text = name;
    if (name == old)
        return FCEunchanged;
    if (name.empty()) {
        FILEFMTtype type;
        fmt.getColumnType(type);
        // An indexed column must lose its index before it is cleared. If the removal does not go
        // through, the old name returns to the field and the column stays as it was.
        if (type.indexed && !FCEremoveIndex(e)) {
            e.field(FCEfName).text = old;
            return FCEunchanged;
        }
        // FCEremoveIndex works through the editor and not through fmt, so a new format is made and
        // positioned for the writes that follow.
        filefmt again(e.library(), e.cls.number);
        FCEformatForCurrent(e, again);
        again.setColumnName(internal(""));
        again.setColumnDesc(internal(""));
        // A cleared column keeps its place in the record as a character column of length 0, so the
        // columns after it keep their numbers.
        FILEFMTtype cleared;
        cleared.type.type = fftChar;
        cleared.type.subtype = 0;
        cleared.type.length = 0;
        again.setColumnType(cleared);
        // The index list is rebuilt too, as an index may just have gone.
        FCEbuildColumnList(e, 1, FCEmaxColumns, true, true);
        FCEshowColumnFields(e);
        // passes() does not accept this answer, so FCEhandleChildEvent reports the leave as
        // cancelled.
        return FCEkeepFocus;
    }
    if (int refused = checkNewName(e, fmt, name, old))
        return refused;
    // The definition is extended only now that the name has passed, so a refused name on a blank
    // line adds no column.
    columnForWrite(e, fmt);
    if (int error = fmt.setColumnName(internal(name)))
        return error;
    // A new column has an empty old name and takes this branch, which also fills the lines of any
    // columns added in between. A shorter name needs its own line alone.
    if (name.size() >= old.size())
        FCEbuildColumnList(e, 1, FCEmaxColumns, true, false);
    else
        rebuildLine(e);
    return FCEchanged;
}

// ---- type, length, description, options ----

int FCEsetColumnType(fileclasseditor& e)
{
    // Takes the list's choice into e.subtypeEntry and e.objectClass first, since the conversion
    // below reads those and not the list.
    FCEshowSubtype(e);
    filefmt fmt(e.library(), e.cls.number);
    if (!columnForWrite(e, fmt))
        return FCEunchanged;
    FILEFMTtype type;
    fmt.getColumnType(type);
    fftdesc made = type.type;
    TYPEfromMenu(made, e.typeEntry, e.subtypeEntry);
    int answer = FCEunchanged;
    // The comparison leaves the length out, because FCEsetColumnLength commits that separately.
    if (made.type != type.type.type || made.subtype != type.type.subtype) {
        type.type = made;
        // The index flag has to agree with the new type: types that cannot be indexed lose it and
        // a sequence column gets it even if the box was clear.
        if (!indexable(made.type))
            type.indexed = false;
        if (made.type == fftSequence)
            type.indexed = true;
        e.field(FCEfIndexed).checked = type.indexed;
        if (int error = fmt.setColumnType(type))
            return error;
        answer = FCEchanged;
    }
    // The class of an object column is stored apart from its type, so picking another class counts
    // as a change even when type and subtype are the same.
    if (e.typeEntry == 10) {
        str255 cls;
        fmt.getColumnClass(cls);
        if (FCEplainText(cls) != e.objectClass) {
            fmt.setColumnClass(internal(e.objectClass));
            answer = FCEchanged;
        }
    }
    // Entry 6 has fixed options, which is why FCEcommonRefresh closes the three option fields for
    // it. The boxes are then read back from what was stored.
    if (e.typeEntry == 6) {
        fmt.setColumnFlags(false, false);  // option value 1
        FCEshowColumnOptions(e);
    }
    // The line was built from the choice before it was stored.
    if (answer == FCEchanged)
        rebuildLine(e);
    return answer;
}

int FCEsetColumnLength(fileclasseditor& e)
{
    filefmt fmt(e.library(), e.cls.number);
    FCEformatForCurrent(e, fmt);
    FILEFMTtype type;
    fmt.getColumnType(type);
    if (!variableLength(type.type.type))
        return FCEunchanged;
    int64_t length = decimalIn(e.field(FCEfLength).text, FCEmaxLength);
    if (length < 0)
        return FCEtxtBadLength;
    if (length == type.type.length)
        return FCEunchanged;
    if (!columnForWrite(e, fmt))
        return FCEunchanged;
    // Kept so that the index fields are redrawn only if the key length really moves.
    int oldKey = type.keyLength;
    // A key that covered the whole column goes on doing so, up to FCEmaxKeyLength, and a longer
    // key is cut to fit. With column 20 and key 10, a new length of 15 leaves the key at 10, while
    // 8 makes it 8.
    if (type.keyLength == type.type.length || type.keyLength >= length)
        type.keyLength = int(std::min<int64_t>(length, FCEmaxKeyLength));
    type.type.length = int32_t(length);
    if (int error = fmt.setColumnType(type))
        return error;
    rebuildLine(e);
    if (type.keyLength != oldKey)
        FCEshowIndexFields(e);
    return FCEchanged;
}

int FCEsetColumnDescription(fileclasseditor& e)
{
    filefmt fmt(e.library(), e.cls.number);
    FCEformatForCurrent(e, fmt);
    str255 old;
    fmt.getColumnDesc(old);
    const std::string& text = e.field(FCEfDescription).text;
    // The text is compared first, so leaving an untouched description on a blank line neither
    // creates a definition nor adds a column.
    if (text != FCEplainText(old) && columnForWrite(e, fmt)) {
        fmt.setColumnDesc(internal(text));
        rebuildLine(e);
    }
    // Answers unchanged even after a write; the line has already been rebuilt, so the caller has
    // nothing more to do.
    return FCEunchanged;
}

void FCEsetColumnOptions(fileclasseditor& e)
{
    // Bit 0 is set while FCEfOptionClear is unchecked, bit 1 while FCEfOptionBit1 is unchecked.
    // With the first checked and the second not, the option is 0 + 2 = 2.
    int option = (e.field(FCEfOptionClear).checked ? 0 : 1) + (e.field(FCEfOptionBit1).checked ? 0 : 2);
    filefmt fmt(e.library(), e.cls.number);
    if (!columnForWrite(e, fmt))
        return;
    // The second flag is the reverse of bit 0, so option 2 stores true and true.
    // FCEshowColumnOptions undoes exactly this mapping, so the two must change together.
    fmt.setColumnFlags((option & 2) != 0, (option & 1) == 0);
    rebuildLine(e);
}

void FCEsetNumberSet(fileclasseditor& e, uint32_t set)
{
    filefmt fmt(e.library(), e.cls.number);
    if (!columnForWrite(e, fmt))
        return;
    if (fmt.checkChange())
        return;
    // The set goes straight into the record definition and not through a setter of the format, so
    // the slot has to be marked as changed by hand. The cast keeps all 32 bits, and the list line
    // casts them back.
    if (recdef* def = fmt.getRecordDefinition(false)) {
        RECDEFsetColumnNumber(*def, fmt.currentColumn(), int32_t(set));
        fmt.markSlotChanged(FMTslotFileDefinition);
    }
    rebuildLine(e);
}

// ---- showing ----

void FCEshowColumnOptions(fileclasseditor& e)
{
    filefmt fmt(e.library(), e.cls.number);
    FCEformatForCurrent(e, fmt);
    // These defaults stand for a line without a column: they check FCEfOptionClear and
    // FCEfOptionBit1 and leave FCEfOptionSet clear.
    bool a = false, b = true;
    if (fmt.currentColumn())
        fmt.getColumnFlags(a, b);
    bool bit0 = !b, bit1 = a;
    e.field(FCEfOptionClear).checked = !bit0;
    e.field(FCEfOptionSet).checked = bit0;
    e.field(FCEfOptionBit1).checked = !bit1;
}

// Entries 7 to 12 and 14 take no number set; 13 does.
bool FCEisNoNumberSetType(int typeEntry) { return (typeEntry >= 7 && typeEntry <= 12) || typeEntry == 14; }

// Sets what depends on the type entry alone, so it has to run after e.typeEntry has its new value.
void FCEcommonRefresh(fileclasseditor& e)
{
    e.field(FCEfOptionBit1).text = FCEloadedText(e.typeEntry == 3 ? FCEtxtBitLabelNumber : FCEtxtBitLabelOther);
    for (int n : {int(FCEfOptionClear), int(FCEfOptionSet), int(FCEfOptionBit1)})
        FCEsetFieldReadOnly(e, n, e.typeEntry == 6);
    FCEsetFieldReadOnly(e, FCEfNumberSet, FCEisNoNumberSetType(e.typeEntry));
}

void FCEupdateIndexedBox(fileclasseditor& e)
{
    filefmt fmt(e.library(), e.cls.number);
    FCEformatForCurrent(e, fmt);
    FILEFMTtype type;
    fmt.getColumnType(type);
    // The name is taken from the field and not from the class, so the box closes as soon as the
    // field is empty, before any commit.
    bool ok = indexable(type.type.type) && !e.field(FCEfName).text.empty();
    FCEsetFieldReadOnly(e, FCEfIndexed, !ok);
}

void FCEshowSubtypeFields(fileclasseditor& e)
{
    // In the index view these fields are hidden by FCEsetMode and must stay so.
    if (!e.columnView)
        return;
    // Entries without a case below show the length field with its label. Entry 10 shows the
    // subtype list under an empty label, and the entries marked -1 show none of the three.
    bool length = true, subtype = false, label = true;
    int labelText = FCEtxtLabelLength;
    switch (e.typeEntry) {
    case 3: length = false; subtype = true; labelText = FCEtxtLabelNumber; break;
    case 5: length = false; subtype = true; labelText = FCEtxtLabelDate; break;
    case 10: length = false; subtype = true; labelText = 0; break;
    case 4: case 6: case 7: case 8: case 9: case 12: length = subtype = label = false; labelText = -1; break;
    default: break;
    }
    e.field(FCEfLength).shown = length;
    e.field(FCEfSubtype).shown = subtype;
    e.field(FCEfSubtypeLabel).shown = label;
    if (labelText >= 0)
        e.field(FCEfSubtypeLabel).text = labelText ? FCEloadedText(labelText) : std::string();
}

// Needs e.typeEntry and e.objectClass to be current. The icon is 0 for entries other than 10, and
// that zero is what makes FCEsubtypePress and FCEsubtypeChosen do nothing.
void FCEfillSubtypeList(fileclasseditor& e)
{
    NEWFMODfillSubtypeList(e.subtypeList, e.typeEntry, e.library(), &e.objectClass, false);
    e.subtypeIcon = e.typeEntry == 10 ? NEWFMODsubtypeIcon(&e.objectClass, fftObject) : 0;
}

void FCEshowColumnFields(fileclasseditor& e)
{
    filefmt fmt(e.library(), e.cls.number);
    FCEformatForCurrent(e, fmt);
    str255 t;
    fmt.getColumnName(t);
    e.field(FCEfName).text = FCEplainText(t);
    fmt.getColumnDesc(t);
    e.field(FCEfDescription).text = FCEplainText(t);
    FILEFMTtype type;
    fmt.getColumnType(type);
    // A line past the last column is shown as a character column of length 0, whatever the format
    // answered.
    if (!fmt.currentColumn())
        type.type = fftdesc{fftChar, 0, 0};
    e.field(FCEfLength).text = std::to_string(type.type.length);
    int te = 0, se = 0;
    TYPEtoMenu(type.type, te, se);
    e.typeEntry = int16_t(te);
    e.subtypeEntry = int16_t(se);
    // Set before the subtype list is filled, because the filling reads the class name through a
    // pointer to it.
    e.objectClass.clear();
    if (type.type.type == fftObject) {
        fmt.getColumnClass(t);
        e.objectClass = FCEplainText(t);
    }
    FCEshowSubtypeFields(e);
    FCEfillSubtypeList(e);
    e.typeList.current = te;
    // For object columns the subtype list keeps the line that its filling selected.
    if (te != 10)
        e.subtypeList.current = se;
    e.field(FCEfIndexed).checked = type.indexed;
    FCEshowColumnOptions(e);
    FCEshowIndexFields(e);
    FCEcommonRefresh(e);
}

void FCEshowType(fileclasseditor& e)
{
    int entry = e.typeList.current;
    // Refilled only for another type, since a refill would throw away the subtype already chosen.
    // Nothing is stored here; FCEsetColumnType does that.
    if (entry != e.typeEntry) {
        e.typeEntry = int16_t(entry);
        FCEshowSubtypeFields(e);
        FCEfillSubtypeList(e);
        e.subtypeEntry = int16_t(e.subtypeList.current);
    }
    rebuildLine(e);
    FCEcommonRefresh(e);
}

void FCEshowSubtype(fileclasseditor& e)
{
    int entry = e.subtypeList.current;
    std::string picked =
        entry >= 1 && entry <= int(e.subtypeList.lines.size()) ? e.subtypeList.lines[size_t(entry - 1)] : std::string();
    bool differs = entry != e.subtypeEntry || (e.typeEntry == 10 && picked != e.objectClass);
    if (differs) {
        e.subtypeEntry = int16_t(entry);
        if (e.typeEntry == 10) {
            e.objectClass = picked;
            e.subtypeIcon = NEWFMODsubtypeIcon(&e.objectClass, fftObject);
        } else {
            e.objectClass.clear();
        }
    }
    rebuildLine(e);
    FCEcommonRefresh(e);
}

// ---- the commit dispatcher ----

int FCEcommitField(fileclasseditor& e, int n, bool showMessage)
{
    int answer = FCEunchanged;
    switch (n) {
    case FCEfName: answer = FCEsetColumnName(e); break;
    case FCEfType:
    case FCEfSubtype: answer = FCEsetColumnType(e); break;
    case FCEfLength: answer = FCEsetColumnLength(e); break;
    case FCEfDescription: answer = FCEsetColumnDescription(e); break;
    case FCEfIndexed:
    case FCEfIndexName:
    case FCEfKeyLength:
    case FCEfUnique: {
        filefmt fmt(e.library(), e.cls.number);
        FCEformatForCurrent(e, fmt);
        // With a column chosen its own index must exist; without one, the current line of the
        // index list is enough.
        bool indexCurrent = fmt.currentIndex() != 0 || (!e.column && e.indexList.current > 0);
        // The index field is committed in all four cases, but a failure turns into a refusal for
        // the key length only.
        if (indexCurrent && !FCEcommitIndexField(e, n) && n == FCEfKeyLength)
            answer = FCErefuse;
        break;
    }
    case FCEfIndexColumns: {
        filefmt fmt(e.library(), e.cls.number);
        FCEformatForCurrent(e, fmt);
        bool indexCurrent = fmt.currentIndex() != 0 || e.indexList.current > 0;
        answer = indexCurrent ? (FCEcommitIndexField(e, n) ? FCEunchanged : FCErefuse) : FCErefuse;
        break;
    }
    default: break;
    }
    // FCEshowAnswer speaks for message numbers and stays silent for plain status answers, so it
    // can be given any result.
    if (showMessage)
        FCEshowAnswer(answer);
    return answer;
}

// ---- the subtype drop list of object columns ----

void FCEsubtypeChosen(fileclasseditor& e, const std::string& classText)
{
    if (!e.subtypeIcon)
        return;
    e.subtypeList.lines.assign(1, classText);
    e.subtypeList.current = 1;
    e.subtypeIcon = NEWFMODsubtypeIcon(&classText, fftObject);
    FCEshowSubtype(e);
    FCEcommitField(e, FCEfSubtype, false);
    rebuildLine(e);
}

bool FCEsubtypePress(fileclasseditor& e, int32_t x, int32_t width)
{
    constexpr int32_t dropButtonWidth = 15;
    if (!e.subtypeIcon)
        return false;
    // The button is the last 15 units of the field: at width 100, x from 85 to 99 hits it. A press
    // elsewhere takes back an earlier request.
    e.chooserWanted = x >= width - dropButtonWidth && x < width;
    return e.chooserWanted;
}
