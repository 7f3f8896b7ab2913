// The class lists of the class browser. See cbrlist.h.
#include "ide/classbrowser/cbrlist.h"

#include "core/errors.h"
#include "core/texts.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/idenums.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "rows/keydesc.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Holds the classes of one library in two row lists of the same shape, one for those that pass the
// kind filter and one for the rest. fill walks the kinds and addRow picks the list, while
// insertInto and fillColumns write the cells. Rows refer back to the library by class number, and
// they carry their kind in the key column, so setFilter can move them between the lists without
// filling again. The kinds dialog functions at the end turn the filter into check lines and the
// lines back into a mask.
constexpr int kindConstantFirst = 14, kindConstantLast = 29;

// The types stand in the order of the CBRcol numbers, so a new column must be added at the same
// place in both.
std::unique_ptr<qlist> newClassList()
{
    auto list = std::make_unique<qlist>(LSTstandard);
    const int32_t types[CBRcolumnCount] = {fftChar,    fftInteger, fftChar,    fftChar,    fftDate,   fftDate,
                                          fftInteger, fftInteger, fftInteger, fftInteger, fftInteger};
    for (int32_t type : types)
        list->addColumn(nullptr, fftdesc{type, 0, type == fftChar ? 255 : 0});
    return list;
}

// An insertion can fail with error 0 and no row; that case is reported as CBRerrNoMemory.
void insertFailed(int error) { ERRreportNoLocation(true, error ? error : CBRerrNoMemory); }

}  // namespace

// A row out of range and a value that is no number both give 0, which numberOfRow and classOfRow
// take to mean no class.
int32_t CBRcellInt(qlist& list, int32_t row, int column)
{
    if (row < 1 || row > list.rowCount())
        return 0;
    fldvalbuf v;
    list.getColVal(row, column, 127, 0, v);
    bool ok = false;
    const int32_t n = v.getLongConv(ok);
    return ok ? n : 0;
}

// The text is emptied first, so a row out of range gives an empty string and not the caller's old
// one.
void CBRcellText(qlist& list, int32_t row, int column, strxxx& out)
{
    out.set("", STRtagInternal);
    if (row < 1 || row > list.rowCount())
        return;
    fldvalbuf v;
    list.getColVal(row, column, 127, 0, v);
    v.getChar(out);
    out.convertCharset(STRtagInternal);
}

void CBRsetCellInt(qlist& list, int32_t row, int column, int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    list.putColVal(row, column, v);
}

void CBRsetCellText(qlist& list, int32_t row, int column, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    list.putColVal(row, column, v);
}

// Fewer than two rows or a column outside 1 to 11 leaves the list as it is.
void CBRsortList(qlist& list, int column, bool descending)
{
    if (list.rowCount() < 2 || column < 1 || column > CBRcolumnCount)
        return;
    DMkeyDesc key(DMkeyListMaximum);
    key.addColumn(list, column, 0, 0, true, descending, false);
    list.sort(key, false);
}

int32_t CBRclassIcon(const CLASSREF& cls, int kind)
{
    // Only these five kinds can get the subclass icon. The settings pseudo-class is ruled out
    // before the library is asked about its ancestry, since it is no real class.
    const bool subclass = (kind == 2 || kind == 3 || kind == 5 || kind == 8 || kind == 33) && cls.library &&
                          cls.number != CBRsettingsClass && CLASSREF::isDerivedFromKindRoot(cls);
    return CBRkindIcon(kind, subclass);
}

// Both lists exist from here on, so shown() and hidden() can be used before fill; they just have
// no rows. The filter is taken as given and not written to the library.
tbrowserlist::tbrowserlist(tqappfile* library, int16_t icon, uint32_t filter)
    : library_(library), icon_(icon), filter_(filter), shown_(newClassList()), hidden_(newClassList())
{
}

// Defined here, where qlist is a complete type: the header only declares it, and unique_ptr needs
// the full type to delete it.
tbrowserlist::~tbrowserlist() = default;

// A missing library or a value that does not convert counts as 0, whose complement has every bit
// set.
uint32_t tbrowserlist::initialFilter(tqappfile* library)
{
    uint32_t stored = 0;
    if (library) {
        fldvalbuf v;
        library->readLibraryColumn(CBRprefFilter, v);
        bool ok = false;
        stored = uint32_t(v.getLongConv(ok));
        if (!ok)
            stored = 0;
    }
    uint32_t mask = ~stored;
    // The top four bits tell how the value was stored. 0xEFFFFFF9 complements to 0x10000006, whose
    // top four bits are 1, and is used as it is; a stored 0 gives 0xFFFFFFFF, whose top four bits
    // are 15, so the kind 12 bit is set as well.
    if ((mask >> 28) != 1)
        mask |= CBRfilterKind12;
    return mask;
}

void tbrowserlist::free()
{
    shown_->clearAllRows();
    hidden_->clearAllRows();
    filled_ = false;
}

void tbrowserlist::fill()
{
    // Emptying first means that a second fill does not double the rows.
    free();
    if (library_) {
        for (int i = 0; i < CBRkindCount; ++i) {
            const int kind = CBRorderedKind(i);
            if (!kind)
                continue;
            // Starts again at 0 for each kind; nextClassOfKind moves it on to the class just
            // found, until there are no more.
            int32_t number = 0;
            str255 name;
            while (library_->nextClassOfKind(number, kind, name, true, true))
                addRow(CLASSREF{library_, number}, name, kind);
            if (kind == LIBkindSystemTable) {
                str255 settings;
                RESloadStringConv(CBRtxtSettingsClass, settings, STRtagInternal);
                // Added with the system table kind, so the filter shows and hides it together with
                // the system tables.
                addRow(CLASSREF{library_, CBRsettingsClass}, settings, LIBkindSystemTable);
            }
        }
    }
    if (shown_->rowCount() > 0) {
        shown_->setCurRow(1);
        shown_->setRowFlag(1, true, 0);
    }
    // Set even when no class was found or there is no library, so an empty list also counts as
    // filled. findClass answers 0 until then.
    filled_ = true;
}

int32_t tbrowserlist::insertInto(qlist& list, const CLASSREF& cls, const strxxx& name, int kind)
{
    int32_t row = 0;
    if (int e = list.addRow(&row); e || row < 1)
        insertFailed(e);
    // rowPasses later takes the kind back out of the low 16 bits of this key.
    CBRsetCellInt(list, row, CBRcolKindKey, CBRkindSortKey(kind));
    fldvalbuf k;
    k.setConstOrLong(kindConstantFirst, kindConstantLast, kind);
    list.putColVal(row, CBRcolKind, k);
    CBRsetCellText(list, row, CBRcolName, name);
    fillColumns(list, row, cls, kind);
    return row;
}

// Writes the columns that come from the library; name, kind and kind key are left to the callers.
// The settings pseudo-class stops after icon and number, so its description, dates, size and
// superclass stay empty.
void tbrowserlist::fillColumns(qlist& list, int32_t row, const CLASSREF& cls, int kind)
{
    CBRsetCellInt(list, row, CBRcolIcon, CBRiconWord(CBRclassIcon(cls, kind), CBRiconState(library_, cls.number)));
    CBRsetCellInt(list, row, CBRcolNumber, cls.number);
    CBRsetCellInt(list, row, CBRcolIconLibrary, 0);
    if (cls.number == CBRsettingsClass || !library_)
        return;
    str255 text;
    library_->getClassDescription(cls.number, text);
    CBRsetCellText(list, row, CBRcolDescription, text);
    const std::pair<int, int> columns[] = {
        {LIBcolRecordSize, CBRcolSize}, {LIBcolCreated, CBRcolCreated}, {LIBcolChanged, CBRcolModified}};
    for (const auto& [from, to] : columns) {
        fldvalbuf v;
        // A column that cannot be read leaves the cell alone: empty in a new row, the former value
        // in a refreshed one.
        if (library_->readClassColumn(cls.number, from, v)) {
            v.makeOwnCopy();
            list.putColVal(row, to, v);
        }
    }
    libfile* superLibrary = nullptr;
    int32_t super = 0;
    str255 superName;
    // Emptied when there is no superclass to name, so that refreshing a row also clears an earlier
    // name.
    if (!library_->getSuperclass(cls.number, superLibrary, super, &superName))
        superName.set("", STRtagInternal);
    CBRsetCellText(list, row, CBRcolSuperclass, superName);
}

// The row number belongs to the list that was picked, so it means nothing without the hidden flag:
// row 3 exists in both lists for different classes.
int32_t tbrowserlist::addRow(const CLASSREF& cls, const strxxx& name, int kind, bool* hidden)
{
    const bool passes = CBRpassesFilter(filter_, kind, cls);
    if (hidden)
        *hidden = !passes;
    return insertInto(passes ? *shown_ : *hidden_, cls, name, kind);
}

// Gives 0 for a class the library does not have. It does not look for a row the class may already
// have, so a second call adds a second row.
int32_t tbrowserlist::addClass(const CLASSREF& cls, bool* hidden)
{
    if (!library_ || (cls.number != CBRsettingsClass && !library_->classExists(cls.number)))
        return 0;
    str255 name;
    int kind = LIBkindSystemTable;
    if (cls.number == CBRsettingsClass) {
        RESloadStringConv(CBRtxtSettingsClass, name, STRtagInternal);
    } else {
        library_->getClassName(cls.number, name);
        kind = library_->getClassKind(cls.number);
    }
    return addRow(cls, name, kind, hidden);
}

// The row stays in its present list: the filter is not applied again, and the kind and kind key
// cells are not rewritten.
void tbrowserlist::refreshRow(qlist& list, int32_t row)
{
    const int32_t number = CBRcellInt(list, row, CBRcolNumber);
    if (!library_ || number == CBRsettingsClass || !library_->classExists(number))
        return;
    str255 name;
    library_->getClassName(number, name);
    CBRsetCellText(list, row, CBRcolName, name);
    fillColumns(list, row, CLASSREF{library_, number}, library_->getClassKind(number));
}

int32_t tbrowserlist::findClass(int32_t number, bool& inHidden) const
{
    inHidden = false;
    if (!filled_)
        return 0;
    for (qlist* list : {shown_.get(), hidden_.get()}) {
        for (int32_t row = 1; row <= list->rowCount(); ++row)
            if (CBRcellInt(*list, row, CBRcolNumber) == number)
                return row;
        // Set after the shown list has been searched, so a match in the second round returns with
        // true. It goes back to false below when neither list has the class.
        inHidden = true;
    }
    inHidden = false;
    return 0;
}

int32_t tbrowserlist::numberOfRow(int32_t row, bool inHidden) const
{
    qlist& list = inHidden ? *hidden_ : *shown_;
    return row >= 1 && row <= list.rowCount() ? CBRcellInt(list, row, CBRcolNumber) : 0;
}

CLASSREF tbrowserlist::classOfRow(int32_t row, bool inHidden) const
{
    const int32_t number = numberOfRow(row, inHidden);
    return number ? CLASSREF{library_, number} : CLASSREF{};
}

bool tbrowserlist::rowPasses(qlist& list, int32_t row)
{
    const int32_t number = CBRcellInt(list, row, CBRcolNumber);
    // The mask keeps the kind and drops whatever the sort key holds above it: a key of 0x00030005
    // gives kind 5.
    const int kind = CBRcellInt(list, row, CBRcolKindKey) & 0xFFFF;
    return CBRpassesFilter(filter_, kind, CLASSREF{library_, number});
}

bool tbrowserlist::setFilter(uint32_t mask)
{
    // The stored filter always carries bit 28, so a mask given without it is still the same mask.
    if ((mask | CBRfilterCurrent) == filter_)
        return false;
    filter_ = mask | CBRfilterCurrent;
    if (library_) {
        fldvalbuf v;
        // Stored complemented, as initialFilter expects: a mask of 6 becomes filter 0x10000006 and
        // is written as 0xEFFFFFF9.
        v.setLong(int32_t(~filter_));
        library_->writeLibraryColumn(CBRprefFilter, v, true);
    }
    // Rows move one at a time, last first, so that row numbers still to visit stay valid.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass moves shown rows that now fail, the second moves hidden rows that now
        // pass. What the first pass moved fails the filter, so the second leaves it where it is.
        qlist& from = pass == 0 ? *shown_ : *hidden_;
        qlist& to = pass == 0 ? *hidden_ : *shown_;
        for (int32_t row = from.rowCount(); row >= 1; --row) {
            // A row stays when it already suits its list: passing in the shown one, failing in the
            // hidden one.
            if (rowPasses(from, row) == (pass == 0))
                continue;
            // The current row is cleared before it leaves, or the number would stand for whichever
            // row took its place.
            if (pass == 0 && from.curRow() == row)
                from.setCurRow(0);
            int32_t made = 0;
            if (int e = to.addRow(&made); e || made < 1)
                insertFailed(e);
            // Copied before the original is deleted, and then unselected, so a selection does not
            // travel to the other list.
            to.copyRow(made, from, row);
            to.setRowFlag(made, false, 0);
            from.deleteRow(row);
        }
    }
    return true;
}

std::vector<CBRkindLine> CBRkindsDialogLines(const tbrowserlist& list)
{
    std::vector<CBRkindLine> lines;
    if (APPlibOptionFlag()) {
        str255 t;
        RESloadStringConv(CBRtxtFlaggedClasses, t, STRtagInternal);
        lines.push_back({std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length())), CBRfilterFlagged,
                         (list.filter() & CBRfilterFlagged) != 0});
    }
    // A place in the order that holds no kind gives 0 and gets no line, just as in fill.
    for (int i = 0; i < CBRkindCount; ++i)
        if (const int kind = CBRorderedKind(i))
            lines.push_back({CBRkindNameText(kind), CBRkindMask(kind), (list.filter() & CBRkindMask(kind)) != 0});
    return lines;
}

// The result lacks bit 28, which setFilter adds. With nothing checked it is 0 and the filter
// becomes 0x10000000, which shows no kind.
uint32_t CBRkindsDialogMask(const std::vector<CBRkindLine>& lines)
{
    uint32_t mask = 0;
    for (const CBRkindLine& line : lines)
        if (line.checked)
            mask |= line.mask;
    return mask;
}

void CBRkindsDialogTitle(const tbrowserlist& list, strxxx& out)
{
    str255 t;
    RESloadStringConv(CBRtxtKindsTitle, t, STRtagInternal);
    // Without a library the title is the text alone.
    if (list.library())
        t.insertstr(list.library()->internalName);
    out = t;
}
