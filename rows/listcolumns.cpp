// List columns: defining, removing and reshaping them, their sources (the
// references they were defined from), and copying rows to and from variables.
#include <cstring>

#include "core/errors.h"
#include "core/texts.h"
#include "rows/errnums.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "rows/smartlist.h"

namespace {

// Changes the columns of a list while keeping three things in step: the record definition, the
// rows laid out by it, and sources_, an array holding the reference each column came from. A
// layout change first drops or unloads the rows, then alters the definition, then rebuilds the
// record buffer and notifies. References are handled through the LSTrefServices table, whose
// entries may be null and are tested before use. A smart list also has a partner, which either
// gets the same change or is given up first. The row functions look up each column's variable
// through columnVariable and move values by way of fldvalbuf.
constexpr const char* moduleTag = "DMLSTCOL";

// Such a name counts as no name wherever this is asked.
bool hasQuestionMark(const strxxx& s) { return s.pos('?', s.tag()) > 0; }

// The fixed-kind type rule: no open lengths in fixed rows.
void fixedTypeRule(fftdesc& t)
{
    // A text of length 1000 is cut to 255; a picture, list, row definition or object becomes text
    // of length 0.
    if ((t.type == fftChar || t.type == fftBinary) && t.length > 255)
        t.length = 255;
    else if (t.type == fftPicture || t.type == fftList || t.type == fftRowDef || t.type == fftObject)
        t = fftdesc{fftChar, 0, 0};
}

}  // namespace

int qlist::colCnt() const { return RECDEFcolumnCount(definition()); }

void qlist::getColumnType(int n, fftdesc& out) const
{
    // These numbers lie above the real columns; findColumnByRef answers 401 to 404 for certain
    // system variables.
    if (n >= 401 && n <= 405) {
        out = fftdesc{fftNumber, 0, 0};
        return;
    }
    if (n < 1 || n > RECDEFmaxColumns) {
        out = fftdesc{fftEmpty, 0, 0};
        return;
    }
    // A valid column number without a definition reads as binary, unlike a number out of range,
    // which reads as empty.
    if (!definition()) {
        out = fftdesc{fftBinary, 0, 0};
        return;
    }
    RECDEFgetColumnType(definition(), n, out);
}

// ---- column sources ------------------------------------------------------------------------------------

void qlist::growSources(int n)
{
    if (n <= sourceCount_)
        return;
    int count = n + 9;
    // Columns count from 1, so there is one more element than entries and element 0 stays unused.
    auto* grown = new LSTcolumnSource[static_cast<std::size_t>(count) + 1];
    // The references change arrays by plain assignment and now belong to the new one, so the old
    // array is deleted without freeing them.
    for (int c = 1; c <= sourceCount_; ++c)
        grown[c] = sources_[c];
    delete[] sources_;
    sources_ = grown;
    sourceCount_ = static_cast<std::int16_t>(count);
}

void qlist::freeColumnSources()
{
    const LSTrefServices& rs = LSTrefServicesGet();
    for (int c = 1; c <= sourceCount_; ++c)
        if (sources_[c].ref && rs.free)
            rs.free(sources_[c].ref);
    delete[] sources_;
    sources_ = nullptr;
    sourceCount_ = 0;
}

LSTcolumnSource* qlist::sourceEntry(int n)
{
    if (n < 1 || n > sourceCount_)
        return nullptr;
    return &sources_[n];
}

// Checks that an item a source is bound to still exists. Since this may go through
// setColumnSource, merely reading a source can write the definition and send a change notice.
void qlist::refreshSource(int n)
{
    LSTcolumnSource* e = sourceEntry(n);
    const LSTrefServices& rs = LSTrefServicesGet();
    if (!e || !e->ref || !e->boundToItem || !rs.boundItem)
        return;
    std::uint32_t serial = 0;
    // The serial must match as well: an item found under another serial is not the one that was
    // bound.
    if (rs.boundItem(*e->ref, serial) && serial == e->itemSerial)
        return;
    // The item has gone: resolve the column's stored source again.
    if (rs.free)
        rs.free(e->ref);
    *e = LSTcolumnSource{};
    if (definition()) {
        FVALREF* ref = RECDEFgetColumnSource(*definition(), n, nullptr);
        if (ref) {
            // setColumnSource keeps a copy of its own, so the reference obtained here still has to
            // be freed.
            setColumnSource(n, ref, false);
            if (rs.free)
                rs.free(ref);
        }
    }
}

// The caller gets a copy and has to free it; null means the column has no source.
FVALREF* qlist::getColumnSource(int n)
{
    refreshSource(n);
    LSTcolumnSource* e = sourceEntry(n);
    const LSTrefServices& rs = LSTrefServicesGet();
    if (!e || !e->ref || !rs.copy)
        return nullptr;
    return rs.copy(*e->ref);
}

// A null reference clears the source, in the definition too. ref must not be the one held by this
// very entry, which is freed before the copy is made.
void qlist::setColumnSource(int n, const FVALREF* ref, bool rename)
{
    if (n < 1 || n > RECDEFmaxColumns)
        return;
    const LSTrefServices& rs = LSTrefServicesGet();
    // Comes before the entry is taken, as growing replaces the array.
    growSources(n);
    LSTcolumnSource& e = sources_[n];
    if (e.ref && rs.free)
        rs.free(e.ref);
    e = LSTcolumnSource{};
    if (ref && rs.copy && !(rs.isNull && rs.isNull(*ref))) {
        // The copy may hold a clone of the item, with a serial of its own: that is the one to check.
        e.ref = rs.copy(*ref);
        std::uint32_t serial = 0;
        if (rs.boundItem && rs.boundItem(*e.ref, serial)) {
            e.boundToItem = 1;
            e.itemSerial = serial;
        }
        // Remembers which method call a local variable belongs to; columnVariable uses the source
        // only while that call is running.
        if (rs.methodCallOf)
            e.callId = rs.methodCallOf(*e.ref);
    }
    if (definition()) {
        RECDEFsetColumnSource(*definition(), n, ref);
        if (rename && ref && rs.name) {
            str255 name;
            rs.name(*ref, false, name);
            if (hasQuestionMark(name))
                name.set("", STRtagInternal);
            RECDEFsetColumnName(*definition(), n, name);
        }
    }
    notifyChange(LSTchangeDefinition);
}

// Start with column 0 and call until false, which also sets column back to 0. ref stays the list's
// property and is null for a column without a source, so null does not mean the end.
bool qlist::nextColumnSource(int& column, FVALREF*& ref)
{
    ref = nullptr;
    for (int c = column + 1; c <= colCnt(); ++c) {
        refreshSource(c);
        LSTcolumnSource* e = sourceEntry(c);
        column = c;
        ref = e ? e->ref : nullptr;
        return true;
    }
    column = 0;
    return false;
}

// ---- defining columns ---------------------------------------------------------------------------------

namespace {

// The type of a new column: the one given, else that of what ref names (in the variable table's
// local mode or not); fixed rows take only what fits them, and a sequence becomes an integer.
fftdesc newColumnType(const fftdesc* type, const FVALREF* ref, bool localMode, bool fixedKind)
{
    const LSTrefServices& rs = LSTrefServicesGet();
    // A given type wins over the reference, and the reference's class name is not used here.
    fftdesc t = type ? *type : fftdesc{};
    if (!type && ref && rs.typeOf) {
        str255 cls;
        rs.typeOf(*ref, localMode, t, cls);
    }
    if (fixedKind)
        fixedTypeRule(t);
    // Follows the fixed rule, so it holds for all kinds of list.
    if (t.type == fftSequence)
        t.type = fftInteger;
    return t;
}

// The name of a new column: the one given, else the one the variable table gives what ref names;
// a name with a question mark is no name.
void newColumnName(const strxxx* name, const FVALREF* ref, bool localMode, str255& out)
{
    const LSTrefServices& rs = LSTrefServicesGet();
    // An empty name counts as none given, and the reference is asked instead.
    if (name && !name->isEmpty())
        out = *name;
    else if (ref && rs.name)
        rs.name(*ref, localMode, out);
    if (hasQuestionMark(out))
        out.set("", STRtagInternal);
}

}  // namespace

// column is input and output: a number in range redefines that column, any other appends one or
// finds the column that already has this source. The answer is 0 or an error number, 1 when there
// is no room for another column.
int qlist::defineColumn(int& column, const FVALREF* ref, const fftdesc* type, const strxxx* className,
                        const strxxx* name, bool keepRows)
{
    // A smart list keeps its rows and their statuses only when the rows are kept and can take the
    // new columns; otherwise the rows go and the list becomes ordinary first.
    if (partner_ && (!keepRows || partner_->isFixedKind()))
        setSmart(false);
    const LSTrefServices& rs = LSTrefServicesGet();
    // A reference that is itself null is treated like none. Only a lasting one may later be kept
    // as the column's source.
    const bool names = ref && !(rs.isNull && rs.isNull(*ref));
    const bool lasting = names && rs.isLasting && rs.isLasting(*ref);
    if (colCnt() >= RECDEFmaxColumns && (column < 1 || column > colCnt())) {
        // A 401st column is refused before anything changes (unless the source already has a column).
        int existing = lasting ? findColumnByRef(*ref, false) : 0;
        if (existing < 1 || existing > colCnt())
            return 1;
    }
    // The table class and the owner go together with the rows; with keepRows they stay.
    if (!keepRows) {
        delete tableClass_;
        tableClass_ = nullptr;
        detachOwner();
        clearAllRows();
    } else if (isFixedKind() && rowLength() != 0) {
        // Fixed rows have no room for a changed layout.
        clearAllRows();
    } else {
        unloadRow();
    }
    // The first column of a list without a definition creates it.
    if (!definition()) {
        int error = 0;
        recdef* def = RECDEFinit(error);
        if (error != 0) {
            RECDEFdelete(def);
            return error;
        }
        setRecordDefinition(def, true, false, true);
    }
    recdef& def = *definition();
    const int count = RECDEFcolumnCount(&def);
    // Name matching starts at 1 with the first column and drops to 0 at the first source for which
    // libraryOptionZero does not answer yes; it stays 0 for the columns added after that.
    if (count == 0)
        nameMatch_ = 1;
    const FVALREF* kept = nullptr;
    if (names) {
        if (lasting) {
            kept = ref;
            // Defining the same lasting source twice changes its column instead of adding a second
            // one.
            if (column < 1 || column > count) {
                int existing = findColumnByRef(*ref, false);
                if (existing >= 1 && existing <= count)
                    column = existing;
            }
        }
        if (nameMatch_ == 1)
            nameMatch_ = rs.libraryOptionZero && rs.libraryOptionZero(*ref) ? 1 : 0;
    }
    // With three columns, a column of 0 becomes 4, and the caller sees that number.
    if (column < 1 || column > count) {
        if (count >= RECDEFmaxColumns)
            return 1;
        column = count + 1;
    }
    // Without a lasting reference the type and the name are looked up in the variable table's
    // local mode.
    const fftdesc t = newColumnType(type, names ? ref : nullptr, !kept, isFixedKind());
    str255 columnName;
    newColumnName(name, names ? ref : nullptr, !kept, columnName);
    RECDEFsetColumnType(def, column, t);
    RECDEFsetColumnName(def, column, columnName);
    // A null className leaves the column's class as it is.
    if (className)
        RECDEFsetColumnClass(def, column, *className);
    // The rename flag is false, or the source's name would replace the one just set.
    if (kept)
        setColumnSource(column, kept, false);
    // With rows to keep, only the one column is refreshed; rebuilding the whole buffer is for a
    // list whose rows are gone.
    if (rowLength() == 0 || !keepRows)
        crb::redefine();
    else
        refreshColumn(column);
    if (kind_ == LSTfixedLayout && rowLength() != 0)
        computeFixedLayout(1);
    // A partner still present here means that rows are kept and its kind is not fixed; the other
    // cases ended smart mode at the start.
    if (partner_) {
        // The partner reads its rows through a copy of the new columns.
        if (partner_->setRecordDefinition(&def, false, true, true) != 0)
            ERRoutOfMemory(moduleTag, __LINE__);
        if (partner_->rowLength() != 0)
            partner_->refreshColumn(column);
        else
            partner_->crb::redefine();
    }
    notifyChange(LSTchangeDefinition);
    return 0;
}

// Clears all rows of the list, as keepRows is false. Answers the column number, or 0 on failure.
int qlist::addColumn(const FVALREF* ref, const fftdesc& type)
{
    int column = 0;
    return defineColumn(column, ref, &type, nullptr, nullptr, false) == 0 ? column : 0;
}

int qlist::removeColumn(int n)
{
    if (!definition() || n < 1 || n > colCnt())
        return 1;
    if (partner_)
        setSmart(false);
    delete tableClass_;
    tableClass_ = nullptr;
    detachOwner();
    // The rows are laid out by the definition, so they go before the column does.
    clearAllRows();
    RECDEFdeleteColumn(*definition(), n);
    const LSTrefServices& rs = LSTrefServicesGet();
    if (n <= sourceCount_) {
        if (sources_[n].ref && rs.free)
            rs.free(sources_[n].ref);
        // Closes the gap: removing 2 of 5 entries moves 3, 4 and 5 down to 2, 3 and 4.
        for (int c = n; c < sourceCount_; ++c)
            sources_[c] = sources_[c + 1];
        // The last entry was copied down, so it is cleared to keep one reference from being owned
        // twice.
        sources_[sourceCount_] = LSTcolumnSource{};
    }
    crb::redefine();
    notifyChange(LSTchangeDefinition);
    return 0;
}

// columns[g - 1] is the old number of new column g. From A, B, C the list {3, 1} makes C, A and
// drops B; a number outside the old range gives a column without values or source.
int qlist::reshapeColumns(int count, const std::int16_t* columns)
{
    if (!definition() || count < 0 || count > RECDEFmaxColumns)
        return 1;
    unloadRow();
    if (partner_) {
        // The partner's rows and the saved old contents of its changed rows are reshaped alike;
        // the front list holds no rows of its own, only the columns.
        partner_->remapOriginals(count, columns);
        if (partner_->reshapeColumns(count, columns) != 0)
            ERRoutOfMemory(moduleTag, __LINE__);
    }
    const int old = colCnt();
    int error = 0;
    // Works on a copy, because the rows below are still read through the old definition.
    recdef* def = RECDEFinitFrom(*definition(), error);
    if (error != 0)
        ERRoutOfMemory(moduleTag, __LINE__);
    RECDEFreorderColumns(*def, count, columns);
    // When every column keeps its place the rows already fit and are not copied.
    bool identity = count == old;
    for (int g = 1; g <= count && identity; ++g)
        identity = columns[g - 1] == g;
    if (count_ > 0 && rowLen_ != 0 && !identity) {
        // Rewrites the rows into a temporary list that has the new definition, then exchanges the
        // storage, leaving the old rows with the temporary list.
        qlist work(kind_);
        work.workList_ = 1;
        work.setRecordDefinition(def, false, false);
        if (work.grow(count_, -1) != 0)
            ERRoutOfMemory(moduleTag, __LINE__);
        for (std::int32_t n = 1; n <= count_; ++n) {
            loadRow(n, false);
            for (int g = 1; g <= count; ++g) {
                int from = columns[g - 1];
                if (from < 1 || from > old)
                    continue;
                if (fldval* v = getFieldVal(from, false))
                    work.putColVal(n, g, *v);
            }
            work.unloadRow();
            // Row flags are not part of the columns and are carried over separately, those of row
            // 0 after the loop.
            work.setRowFlags(n, getRowFlags(n));
        }
        unloadRow();
        work.setRowFlags(0, getRowFlags(0));
        std::swap(rowData_, work.rowData_);
        std::swap(rowOffsets_, work.rowOffsets_);
        std::swap(used_, work.used_);
        std::swap(rowLen_, work.rowLen_);
        std::swap(outOfOrder_, work.outOfOrder_);
    }
    // Sources follow their columns; dropped columns lose theirs.
    LSTcolumnSource* oldSources = sources_;
    const int oldCount = sourceCount_;
    // Emptied first so that growSources starts from nothing and does not copy the old order.
    sources_ = nullptr;
    sourceCount_ = 0;
    const LSTrefServices& rs = LSTrefServicesGet();
    if (oldSources) {
        growSources(count);
        for (int g = 1; g <= count; ++g) {
            int from = columns[g - 1];
            if (from >= 1 && from <= oldCount) {
                sources_[g] = oldSources[from];
                // Clearing the moved entry keeps the loop below from freeing its reference. A
                // column listed twice has its values in both places but its source only in the
                // first.
                oldSources[from] = LSTcolumnSource{};
            }
        }
        for (int c = 1; c <= oldCount; ++c)
            if (oldSources[c].ref && rs.free)
                rs.free(oldSources[c].ref);
        delete[] oldSources;
    }
    // The new definition takes effect only here, after the last use of the old column numbers.
    setRecDef(def, true, false);
    if (kind_ == LSTfixedLayout && rowLen_ != 0)
        computeFixedLayout(1);
    setLoaded(true);
    clearRowSource();
    notifyChange(LSTchangeRows);
    return 0;
}

// With matchExisting, columns are paired by number and those beyond this list's own count are
// passed over. Otherwise each is defined anew, which clears this list's rows. A column that cannot
// be defined is left out, and the answer is 0 all the same.
int qlist::addColumnsFrom(qlist& other, bool matchExisting, bool copyNames)
{
    for (int c = 1; c <= other.colCnt(); ++c) {
        FVALREF* source = other.getColumnSource(c);
        str255 name;
        if (copyNames)
            RECDEFgetColumnName(*other.definition(), c, name);
        int target = 0;
        if (matchExisting) {
            if (c <= colCnt()) {
                target = c;
                setColumnSource(c, source, false);
                if (copyNames)
                    RECDEFsetColumnName(*definition(), c, name);
            }
        } else {
            fftdesc t;
            RECDEFgetColumnType(other.definition(), c, t);
            str255 cls;
            RECDEFgetColumnClass(*other.definition(), c, cls, true);
            // 0 asks for a new column, but a lasting source that already has one here yields that
            // column's number.
            int column = 0;
            if (defineColumn(column, source, &t, cls.isEmpty() ? nullptr : &cls, copyNames ? &name : nullptr, false) ==
                0)
                target = column;
        }
        if (target > 0 && definition() && other.definition())
            RECDEFsetSqlFlags(*definition(), target, RECDEFgetSqlFlags(*other.definition(), c));
        // getColumnSource handed out a copy, and both branches stored copies of their own.
        if (source && LSTrefServicesGet().free)
            LSTrefServicesGet().free(source);
    }
    notifyChange(LSTchangeDefinition);
    return 0;
}

void qlist::getColumnName(int n, int flags, strxxx& out)
{
    (void)flags;
    out.set("", STRtagInternal);
    if (n < 1 || n > colCnt())
        return;
    // The source's current name comes first, so a renamed variable shows through; the stored name
    // serves when there is no usable one.
    refreshSource(n);
    LSTcolumnSource* e = sourceEntry(n);
    const LSTrefServices& rs = LSTrefServicesGet();
    if (e && e->ref && rs.name) {
        rs.name(*e->ref, false, out);
        if (!hasQuestionMark(out) && !out.isEmpty())
            return;
        out.set("", STRtagInternal);
    }
    RECDEFgetColumnName(*definition(), n, out);
}

// A new type clears all rows, while a name alone leaves them.
int qlist::setColumnTypeAndName(int n, const fftdesc* type, const strxxx* name)
{
    if (!definition() || n < 1 || n > colCnt())
        return 1;
    if (type) {
        if (partner_)
            setSmart(false);
        clearAllRows();
        fftdesc t = *type;
        if (isFixedKind())
            fixedTypeRule(t);
        RECDEFsetColumnType(*definition(), n, t);
    }
    if (name) {
        RECDEFsetColumnName(*definition(), n, *name);
        const LSTrefServices& rs = LSTrefServicesGet();
        // getColumnName prefers the source's name, so the old source has to go or it would hide
        // the new name.
        if (LSTcolumnSource* e = sourceEntry(n)) {
            if (e->ref && rs.free)
                rs.free(e->ref);
            *e = LSTcolumnSource{};
        }
        // The definition is asked again after the renaming; the reference it returns is stored
        // directly, without a copy, and is then owned by the entry.
        if (FVALREF* ref = RECDEFgetColumnSource(*definition(), n, nullptr)) {
            growSources(n);
            sources_[n].ref = ref;
        }
    }
    if (type)
        crb::redefine();
    notifyChange(LSTchangeDefinition);
    return 0;
}

void qlist::getColumnClass(int n, strxxx& out)
{
    out.set("", STRtagInternal);
    if (definition())
        RECDEFgetColumnClass(*definition(), n, out, false);
}

void qlist::setColumnClass(int n, const strxxx& text)
{
    if (!definition() || n < 1 || n > colCnt())
        return;
    RECDEFsetColumnClass(*definition(), n, text);
    notifyChange(LSTchangeDefinition);
}

// Answers 0 when no column matches. nameMatch_, settled while the columns were defined, chooses
// how RECDEFfindColumn compares.
int qlist::findColumnByName(const strxxx& name)
{
    int n = 0;
    if (!definition() || !RECDEFfindColumn(*definition(), name, n, nameMatch_ != 0))
        return 0;
    return n;
}

// Tries the system variables, then the stored sources, and the name only on request. Answers 0
// when nothing matches; an answer above 400 is no real column.
int qlist::findColumnByRef(const FVALREF& ref, bool alsoByName)
{
    const LSTrefServices& rs = LSTrefServicesGet();
    if (rs.isNull && rs.isNull(ref))
        return 0;
    if (rs.systemVariable) {
        switch (rs.systemVariable(ref)) {
        case 102: return 401;
        // 103 and 104 map crosswise, so an offset cannot replace these cases.
        case 103: return 403;
        case 104: return 402;
        case 120: return 404;
        default: break;
        }
    }
    // The source array may be longer than the columns, because of its spare entries, or shorter,
    // when later columns have no source.
    const int last = sourceCount_ < colCnt() ? sourceCount_ : colCnt();
    for (int c = 1; c <= last; ++c) {
        refreshSource(c);
        if (sources_[c].ref && rs.equals && rs.equals(*sources_[c].ref, ref))
            return c;
    }
    if (alsoByName && rs.name) {
        str255 name;
        rs.name(ref, false, name);
        if (!name.isEmpty() && !hasQuestionMark(name))
            return findColumnByName(name);
    }
    return 0;
}

// ---- rows and variables ---------------------------------------------------------------------------------

// The variable a column stands for: its source, or, for a column that keeps none (one defined
// from a method's local variable or parameter, which does not outlive its method), the local
// variable or parameter its name names in the running method. A source that is a local variable
// of another method call (a caller's, or one of a call that has ended and whose memory a later
// call may reuse) counts as none: the running method's variable of that name stands in.
struct qlist::columnVariable {
    // What callers use, or null when the column has no variable. It is either the list's own
    // reference or the same pointer as found.
    FVALREF* ref = nullptr;
    FVALREF* found = nullptr;  // owned: looked up by name
    columnVariable(qlist& list, int c, void* context)
    {
        list.refreshSource(c);
        const LSTrefServices& rs = LSTrefServicesGet();
        LSTcolumnSource* e = list.sourceEntry(c);
        // A call number of 0 means that the source belongs to no method call and can be used at
        // any time.
        if (e && e->ref && (e->callId == 0 || (rs.runningCallOf && rs.runningCallOf(context) == e->callId))) {
            ref = e->ref;
            return;
        }
        if (!context || !rs.findMethodVariable || !list.definition())
            return;
        // When a source was passed over because of its call, its stored name is tried first, then
        // the column's name.
        str255 name;
        if (e && e->ref)
            RECDEFgetColumnSourceName(*list.definition(), c, name);
        if (name.isEmpty() || hasQuestionMark(name))
            RECDEFgetColumnName(*list.definition(), c, name);
        if (name.isEmpty() || hasQuestionMark(name))
            return;
        ref = found = rs.findMethodVariable(context, name);
    }
    ~columnVariable()
    {
        const LSTrefServices& rs = LSTrefServicesGet();
        // Only a reference looked up by name is freed; one taken from the list remains the list's.
        if (found && rs.free)
            rs.free(found);
    }
    // A copy would free the same reference a second time.
    columnVariable(const columnVariable&) = delete;
    columnVariable& operator=(const columnVariable&) = delete;
};

// A token list is handled entirely by tokenTransfer. Otherwise each column's variable gets the
// cell's value, and columns without a variable are skipped.
int qlist::rowToVariables(void* context, std::int32_t row, const unsigned char* tokens, std::int32_t length, int first)
{
    const LSTrefServices& rs = LSTrefServicesGet();
    if (tokens && length > 0) {
        if (!rs.tokenTransfer)
            return 1;
        return rs.tokenTransfer(*this, context, row, tokens, length, first, true);
    }
    row = mapRow(row);
    const bool inRange = row >= 1 && row <= count_;
    for (int c = 1; c <= colCnt(); ++c) {
        columnVariable variable(*this, c, context);
        if (!variable.ref || !rs.assign)
            continue;
        fldvalbuf v;
        if (inRange)
            getColVal(row, c, 127, 0, v);
        else {
            // For a row out of range the variables do not keep their old contents: they become
            // empty in the column's type, and the answer is 1.
            fftdesc t;
            RECDEFgetColumnType(definition(), c, t);
            v.setEmpty(t.type, t.subtype);
        }
        rs.assign(*variable.ref, context, v);
    }
    return inRange ? 0 : 1;
}

int qlist::variablesToRow(void* context, std::int32_t row, const unsigned char* tokens, std::int32_t length, int first)
{
    const LSTrefServices& rs = LSTrefServicesGet();
    row = mapRow(row);
    if (row < 1 || row > count_ || (!tokens && !definition()))
        return 1;
    if (tokens && length > 0) {
        if (!rs.tokenTransfer)
            return 1;
        return rs.tokenTransfer(*this, context, row, tokens, length, first, false);
    }
    // A column whose variable is missing or cannot be read counts as an empty value of the
    // column's type, so the cell is emptied and not left alone.
    auto readColumn = [&](int c, fldvalbuf& v) {
        columnVariable variable(*this, c, context);
        if (!variable.ref || !rs.read || !rs.read(*variable.ref, context, v)) {
            fftdesc t;
            RECDEFgetColumnType(definition(), c, t);
            v.setEmpty(t.type, t.subtype);
        }
    };
    // A smart row that the variables would leave as it is keeps its unchanged status: loading it
    // for update would mark it changed.
    if (partner_ && getRowStatus(row) == LSTrowNormal) {
        // The comparison stops at the first cell that differs; the variables are then read again
        // for the actual assignment.
        bool same = true;
        for (int c = 1; c <= colCnt() && same; ++c) {
            fldvalbuf v;
            readColumn(c, v);
            same = unchangedSmartCell(row, c, v);
        }
        if (same)
            return 0;
    }
    loadRow(row, true);
    for (int c = 1; c <= colCnt(); ++c) {
        fldvalbuf v;
        readColumn(c, v);
        assignCol(c, v, true, true, false);
    }
    notifyChange(LSTchangeRows);
    return 0;
}

// Without byName columns pair by number. With it the source decides first and the column name
// second; columns without a partner are skipped, and the answer is still 0.
int qlist::assignRowFrom(bool byName, std::int32_t toRow, qlist& from, std::int32_t fromRow)
{
    ensureRowExists();
    toRow = mapRow(toRow);
    if (toRow < 1 || toRow > count_)
        return 1;
    for (int c = 1; c <= from.colCnt(); ++c) {
        int target = c;
        if (byName) {
            target = 0;
            if (FVALREF* source = from.getColumnSource(c)) {
                target = findColumnByRef(*source, false);
                // Locals of two method calls are two variables, even when a later call took the
                // memory of one that ended: such columns match by name.
                const LSTcolumnSource* mine = target > 0 ? sourceEntry(target) : nullptr;
                const LSTcolumnSource* theirs = from.sourceEntry(c);
                if (mine && theirs && mine->callId != theirs->callId)
                    target = 0;
                if (LSTrefServicesGet().free)
                    LSTrefServicesGet().free(source);
            }
            if (target == 0) {
                str255 name;
                RECDEFgetColumnName(*from.definition(), c, name);
                // An unnamed column must not search, or it could match another unnamed one.
                target = name.isEmpty() ? 0 : findColumnByName(name);
            }
        }
        if (target < 1 || target > colCnt())
            continue;
        fldvalbuf v;
        from.getColVal(fromRow, c, 127, 0, v);
        // Gives the value storage of its own before writing, as both lists may be the same one.
        v.makeOwnCopy();
        putColVal(toRow, target, v);
    }
    return 0;
}

// ---- built-in list building ---------------------------------------------------------------------------------

int qlist::appendValueColumn(fldval& listValue, fldval& value, const FVALREF* source, bool newList, bool resetRow)
{
    // A new list is filled first and handed to listValue only at the end; an existing one is
    // changed in place.
    qlist* list = newList ? new qlist(LSTstandard) : listValue.getList(false, false, false);
    if (!list)
        return 1;
    // The value goes into row 1 of a row, also when the list is new.
    list->setIsRow(true);
    if (list->colCnt() < RECDEFmaxColumns) {
        int column = list->colCnt() + 1;
        fftdesc t;
        str255 cls;
        const LSTrefServices& rs = LSTrefServicesGet();
        // The source's declared type is preferred to that of the present value. Without one, text
        // and binary get the greatest length, so that the column is not tied to the length of this
        // value.
        if (source && rs.typeOf && !(rs.isNull && rs.isNull(*source))) {
            rs.typeOf(*source, !(rs.isLasting && rs.isLasting(*source)), t, cls);
        } else {
            t.type = value.type();
            t.subtype = static_cast<std::int16_t>(value.subtype() & 0xFF);
            t.length = t.type == fftChar || t.type == fftBinary ? RECDEFmaxLength : 0;
        }
        // Names the column by its number, so the third becomes C3.
        str15 name("C", STRtagInternal);
        str15 digits;
        stri(column, digits);
        name.concat(digits);
        name.setTag(STRtagInternal);
        // keepRows is true because row 1 already holds the values appended earlier. No reference
        // is passed, so the column is not bound to the source.
        list->defineColumn(column, nullptr, &t, cls.isEmpty() ? nullptr : &cls, &name, true);
        list->ensureRowExists();
        list->putColVal(1, column, value);
    }
    if (resetRow)
        list->unloadRow();
    if (newList)
        listValue.setList(list, true, list->isRow());
    return 0;
}

int qlist::appendRowsFrom(fldval& listValue, fldval& other, bool doNothing)
{
    qlist* list = listValue.getList(false, false, false);
    if (!list)
        return 1;
    // Happens even when doNothing is set: a row value becomes a list in either case.
    if (list->isRow())
        list->setIsRow(false);
    if (doNothing)
        return 0;
    qlist* from = other.getList(false, true, false);
    // Something that is no list, or a list without rows, still adds one row without values; of the
    // errors only a full list is reported.
    if (!from || (from->rowCount() == 0 && !from->isRow())) {
        return list->addRow() == LSTerrFull ? LSTerrFull : 0;
    }
    from->ensureRowExists();
    const int columns = list->colCnt() < from->colCnt() ? list->colCnt() : from->colCnt();
    // Fixed before the loop, so appending a list to itself ends after its original rows.
    const std::int32_t rows = from->isRow() ? 1 : from->rowCount();
    for (std::int32_t r = 1; r <= rows; ++r) {
        std::int32_t at = 0;
        // Rows added before the failure stay in the list.
        if (int e = list->addRow(&at))
            return e;
        for (int c = 1; c <= columns; ++c) {
            fldvalbuf v;
            from->getColVal(r, c, 127, 0, v);
            v.makeOwnCopy();
            list->putColVal(at, c, v);
        }
    }
    return 0;
}

// The table ends at the first entry of type fftEmpty, or after 256 entries.
qlist* qlist::newFromDef(const LSTcolumnDesc* columns)
{
    auto* list = new qlist(LSTstandard);
    for (int i = 0; i < 256 && columns[i].type != fftEmpty; ++i) {
        str255 name;
        RESloadString(columns[i].textNumber, name);
        // A text that begins with a dollar sign loses it and everything from the colon on:
        // "$total:sum" becomes "total".
        if (name.length() > 0 && name.chars()[0] == '$') {
            name.deleet(1, 1);
            int colon = name.pos(':', name.tag());
            if (colon > 0)
                name.deleet(colon, name.length() - colon + 1);
        }
        fftdesc t{columns[i].type, columns[i].subtype, columns[i].length};
        int column = 0;
        // Only error numbers above 99 are reported; the 1 for a full list passes without notice.
        if (int e = list->defineColumn(column, nullptr, &t, nullptr, &name, true); e > 99)
            ERRreport(moduleTag, __LINE__, true, e);
    }
    return list;
}
