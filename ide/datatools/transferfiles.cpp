// The data file drivers of import and export, the checks of a column set and the column lists of
// commands 498 and 499: see transfercommands.h.
//
// An import writes its records in one transaction of its own data context: a write that fails
// (other than a taken unique value or an empty required column, which the user may pass over)
// ends the import with none of its records kept, while a cancel, a read error of the source or the
// end of the data keep what was written. An import and an export each work in a data context of
// their own, so the application's current records (and a record it is about to edit) stay where
// they were. An import starts with the records current in the main file's connected files, which
// the records it inserts connect to.
#include <optional>
#include <string>
#include <vector>

#include "calc/evaluator.h"
#include "calc/paramlists.h"
#include "calc/tokens.h"
#include "core/locale.h"
#include "rows/recdef.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "exec/linereader.h"
#include "ide/idenums.h"
#include "ide/datatools/transfercommands.h"
#include "server/tracelog.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"
#include "windows/working.h"

namespace {

constexpr int errDuplicate = 1279;
constexpr int errNotNull = 1280;

FVALREF fileOf(const FVALREF& column)
{
    FVALREF file = column;
    file.setNumber(0);
    return file;
}

bool sameFile(const FVALREF& a, const FVALREF& b)
{
    return a.getKind() == b.getKind() && a.context.owner == b.context.owner;
}


// The column of the sequence index, which orders a walk by the order the records were added.
constexpr int ownOrder = -1;

// The working message of a whole-file transfer, moved on every 20 records. A message the
// application shows already is left as it is (it goes on saying what the application said), and
// only the transfer's own is closed at its end. It never waits for the user, so a program without
// a person at it runs on.
class transferWorking {
public:
    static constexpr int32_t step = 20;
    explicit transferWorking(int text) : opened_(!PRGisActive() && PRGopenTextNumber(text)) {}
    ~transferWorking() { close(); }
    transferWorking(const transferWorking&) = delete;
    transferWorking& operator=(const transferWorking&) = delete;
    // Closes it before the report, which would otherwise wait for the user with the working
    // message still drawn behind it.
    void close()
    {
        if (opened_)
            PRGclose();
        opened_ = false;
    }
    // One more record done.
    void record()
    {
        if (opened_ && ++count_ % step == 0)
            PRGadvance(step);
    }

private:
    bool opened_;
    int32_t count_ = 0;
};

// A data context of the transfer's own, current while it lives.
class ownDataContext {
public:
    ownDataContext()
    {
        if (DMcurrentTrans()) {
            data_.emplace();
            if (data_->transaction())
                use_.emplace(data_->transaction());
        }
    }

    // The context's transaction, null when the data manager is stopped.
    dmtrans* transaction() const { return use_ ? data_->transaction() : nullptr; }

private:
    std::optional<DMdataContext> data_;
    std::optional<DMtransSwitch> use_;  // ends first: the caller's context is current again
};

// The record current in a file, by its address.
struct currentRecord {
    FVALREF file;
    dmblockaddr address;
};

// The records current in the files connected to the main file: an import, which works in a data
// context of its own, starts with them, so that the records it inserts connect to them.
std::vector<currentRecord> connectedRecords(const FVALREF& mainFile)
{
    std::vector<currentRecord> out;
    int32_t number = 0;
    while (DMnextConnected(nullptr, mainFile, number) == 0 && number > 0) {
        currentRecord record;
        if (DMconnectedFileRef(nullptr, mainFile, number, record.file) &&
            DMcurrentAddress(nullptr, record.file, record.address) == 0 && record.address.isSet())
            out.push_back(record);
    }
    return out;
}

// The columns of the main file's current record (with its connected records) through the writer.
int writeRecord(xfrchannel& writer, const xfrcolumns& set)
{
    DMloadConnected(nullptr, set.mainFile);
    for (int c = 1; c <= set.count; ++c) {
        fldval value;
        if (set.columns[c].isNull())
            value.setEmptyChar(FVALdefaultSubtype);
        else
            DMgetFieldVal(set.columns[c], 0, 0, value);
        value.makeOwnCopy();
        if (int e = writer.writeField(c, value))
            return e;
    }
    writer.endRecord();
    return 0;
}

std::string osText(const strxxx& s)
{
    str255 copy;
    copy = s;
    copy.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

// Text n with "$" replaced.
void composed(int n, const std::string& value, str255& out)
{
    RESloadStringConv(n, out, STRtagInternal);
    std::string t(reinterpret_cast<const char*>(out.chars()), size_t(out.length()));
    size_t at = t.find('$');
    if (at != std::string::npos)
        t.replace(at, 1, value);
    out.set(t.data(), int(t.size() > 255 ? 255 : t.size()), STRtagInternal);
}

void traceLine(int text, const std::string& second)
{
    str255 first, more;
    RESloadStringConv(text, first, STRtagInternal);
    more.set(second.data(), int(second.size() > 255 ? 255 : second.size()), STRtagInternal);
    DBGaddTraceLine(&first, &more, false, false);
}

std::string fileName(const FVALREF& file)
{
    str255 name;
    if (!DMgetRefName(file, name))
        return std::string();
    return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

// The result of a transfer to the trace log, or to an OK box.
void tell(int text, int32_t count, bool trace)
{
    str255 message;
    composed(text, std::to_string(count), message);
    if (trace)
        DBGaddTraceLine(&message, nullptr, false, false);
    else
        MSGshowBox(MSGkindOk, 0, &message, false, false, false);
}

// Asks whether to go on (trace: logs and goes on); false cancels.
bool goOn(int text, const std::string& value, bool trace)
{
    if (trace) {
        traceLine(XFRtextTraceSkipped, value);
        return true;
    }
    str255 message;
    composed(text, value, message);
    return MSGshowBox(MSGkindYesNo, 0, &message, false, false, false);
}

// Look-up classes of import columns.
enum : int { assignOnly = 0, clearFirst = 1, lookUp = 2 };

std::vector<int> lookUpClasses(const xfrcolumns& set, bool insert)
{
    std::vector<int> classes(size_t(set.count) + 1, assignOnly);
    std::vector<FVALREF> seen;
    for (int c = 1; c <= set.count; ++c) {
        const FVALREF& column = set.columns[c];
        if (column.isNull())
            continue;
        FVALREF file = fileOf(column);
        bool first = true;
        for (const FVALREF& f : seen)
            first = first && !sameFile(f, file);
        if (!first)
            continue;
        seen.push_back(file);
        if (insert && sameFile(file, set.mainFile))
            continue;
        classes[size_t(c)] = DMisIndexedColumn(column) ? lookUp : clearFirst;
    }
    return classes;
}

// One record into the files: 0 written, 1 skipped, 22 no record, 3 cancelled, or an error
// (writeFailed set when it is the write's).
int importRecord(xfrchannel& reader, const std::vector<int>& classes, bool insert, bool trace, bool& writeFailed)
{
    const xfrcolumns& set = reader.columns;
    DMclearFile(nullptr, set.mainFile);
    bool any = false;
    bool skip = false;
    int r = 0;
    for (int c = 1; c <= set.count; ++c) {
        const FVALREF& column = set.columns[c];
        fldval value;
        fftdesc type;
        if (!column.isNull())
            DMgetFieldRefName(nullptr, column, type, nullptr);
        value.setEmpty(column.isNull() ? fftChar : type.type, column.isNull() ? FVALdefaultSubtype : type.subtype);
        r = reader.readField(c, value);
        if (r == XFRendOfRecord) {
            r = 0;
            break;
        }
        if (r)
            break;
        any = true;
        if (column.isNull() || skip)
            continue;
        const FVALREF file = fileOf(column);
        if (classes[size_t(c)] == clearFirst)
            DMclearFile(nullptr, file);
        value.makeOwnCopy();
        DMputFieldVal(column, value);
        if (classes[size_t(c)] != lookUp)
            continue;
        fldval key;
        DMgetFieldVal(column, 0, 0, key);
        key.makeOwnCopy();
        int found = DMfindByIndex(nullptr, file, DMsearchAtLeast, column.getNumber(), &key, 0);
        if (found == DMfound)
            continue;
        if (!sameFile(file, set.mainFile)) {
            DMclearFile(nullptr, file);
            DMputFieldVal(column, key);
            continue;
        }
        str255 shown;
        key.getChar(shown);
        if (!goOn(XFRtextKeyNotFound, std::string(reinterpret_cast<const char*>(shown.chars()), size_t(shown.length())),
                  trace))
            return XFRcancelled;
        skip = true;
    }
    if (!any)
        return r ? r : XFRendOfData;
    int after = reader.skipRecord();
    if (r == 0 && after && after != XFRendOfData)
        r = after;
    if (r && r != XFRendOfData)
        return r;
    if (skip)
        return 1;
    int e = DMupdateAll(nullptr, set.mainFile, insert, false);
    if (e == errDuplicate || e == errNotNull) {
        // Passed over: the record wrote nothing, and its error must not stop the records after it
        // from being kept.
        if (dmtrans* t = DMcurrentTrans(); t && t->pendingError == e)
            t->pendingError = 0;
        str255 text;
        RESloadStringConv(e, text, STRtagInternal);
        std::string why(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        // The error's sentence runs on into the question, so its own full stop goes.
        if (!why.empty() && why.back() == '.')
            why.pop_back();
        if (!goOn(XFRtextGoOnAfterError, why, trace))
            return XFRcancelled;
        return 1;
    }
    writeFailed = e != 0;
    return e;
}

// The import's end of its transaction: its records are kept unless a write failed (or the
// keeping fails). Answers the import's result.
int endImport(dmtrans* work, int result, bool& writeFailed)
{
    if (work) {
        const int ended = TRANSend(*work, !writeFailed, false, false);
        if (!writeFailed && ended) {
            writeFailed = true;
            result = ended;
        }
    }
    // A failed write is the user's error even when the data manager's number is a small one.
    return writeFailed && result < 100 ? DMreportError(result) : result;
}

}  // namespace

int XFRexportFile(xfrchannel& writer, const FVALREF* orderColumn, bool trace)
{
    xfrcolumns& set = writer.columns;
    if (trace)
        traceLine(XFRtextTraceExport, fileName(set.mainFile));
    const unsigned char decimal = LOCchars.decimal;
    LOCchars.decimal = LOCchars.importDecimal;
    FVALREF order = orderColumn && !orderColumn->isNull() ? *orderColumn
                    : set.keyColumn > 0                    ? set.columns[set.keyColumn]
                                                           : FVALREF();
    // Without an order column that orders the main file, the records come in the order they were
    // added: the sequence index, which every file class has.
    int column = ownOrder;
    if (!order.isNull() && DMisIndexFor(order, set.mainFile))
        column = order.getNumber();
    // Only the selected records: the current record of the main file, when there is one.
    dmblockaddr current;
    const bool selected = set.flagA && DMcurrentAddress(nullptr, set.mainFile, current) == 0 && current.isSet();
    transferWorking working(XFRtextExporting);
    ownDataContext own;
    // Each column's file is bound in the new context before the first record, so that the first
    // record's connected records are read as well as the later ones'.
    for (int c = 1; c <= set.count; ++c)
        if (!set.columns[c].isNull()) {
            fldval unused;
            DMgetFieldVal(set.columns[c], 0, 0, unused);
        }
    int r = writer.beginExport();
    int32_t count = 0;
    for (int op = DMsearchFirst; r == 0; op = DMsearchNext) {
        if (selected && op != DMsearchFirst) {
            r = XFRendOfData;
            break;
        }
        int found = selected ? DMloadByAddress(nullptr, set.mainFile, current)
                             : DMfindByIndex(nullptr, set.mainFile, op, column, nullptr, 0);
        if (found == XFRendOfData || found == 23) {
            r = XFRendOfData;
            break;
        }
        if (found != 0 && found != DMfound) {
            r = found;
            break;
        }
        if (TIMEdelay(true, 20, false)) {
            r = XFRcancelled;
            break;
        }
        r = writeRecord(writer, set);
        if (r == 0) {
            ++count;
            working.record();
        }
    }
    if (r == XFRendOfData || r == XFRcancelled) {
        writer.finishExport();
        writer.records += count;
        working.close();
        tell(r == XFRcancelled ? XFRtextExportCancelled : XFRtextExportDone, count, trace);
    }
    LOCchars.decimal = decimal;
    return r == XFRendOfData ? 0 : r;
}

int XFRimportFile(xfrchannel& reader, bool trace)
{
    xfrcolumns& set = reader.columns;
    const bool insert = reader.mode() != 2;
    if (trace)
        traceLine(insert ? XFRtextTraceInsert : XFRtextTraceUpdate, fileName(set.mainFile));
    transferWorking working(insert ? XFRtextInserting : XFRtextUpdating);
    const std::vector<int> classes = lookUpClasses(set, insert);
    const std::vector<currentRecord> connected = connectedRecords(set.mainFile);
    ownDataContext own;
    dmtrans* work = own.transaction();
    if (work)
        if (int e = TRANSbegin(*work))
            return e < 100 ? DMreportError(e) : e;
    for (const currentRecord& record : connected)
        DMloadByAddress(nullptr, record.file, record.address);
    int32_t written = 0;
    int r = 0;
    bool writeFailed = false;
    while (r == 0 || r == 1) {
        if (TIMEdelay(true, 20, true)) {
            r = XFRcancelled;
            break;
        }
        r = importRecord(reader, classes, insert, trace, writeFailed);
        if (r == 0)
            ++written;
        if (r == 0 || r == 1)
            working.record();
    }
    if (r == XFRendOfData)
        r = 0;
    r = endImport(work, r, writeFailed);
    if (!writeFailed)
        reader.records += written;
    working.close();
    if (r < 100)
        tell(r == XFRcancelled ? XFRtextImportCancelled : XFRtextImportDone, written, trace);
    return r == XFRcancelled ? XFRcancelled : r;
}

bool DMisIndexedColumn(const FVALREF& column)
{
    dmtrans* t = DMcurrentTrans();
    DMholder* holder = nullptr;
    dmbuffer* buffer = nullptr;
    if (!t || column.isNull() || DMbinding(*t, fileOf(column), DMaccessRead, holder, buffer) || !buffer)
        return false;
    return buffer->findColumnIndex(column.getNumber()) != nullptr;
}

bool DMisIndexFor(const FVALREF& column, const FVALREF& file)
{
    return !column.isNull() && !file.isNull() && sameFile(fileOf(column), file) && DMisIndexedColumn(column);
}

int XFRcheckColumns(xfrcolumns& set, int mode)
{
    if (set.mainFile.isNull() || !REFisFileClassKind(set.mainFile.getKind()))
        return XFRerrNoMainFile;
    if (mode != 0 && DMisRefReadOnly(set.mainFile))
        return XFRerrAccess;
    int16_t count = 0;
    for (int c = 1; c <= XFRmaxColumns; ++c)
        if (!set.columns[c].isNull())
            count = int16_t(c);
    set.count = count;
    if (mode == 0) {
        if (set.keyColumn > 0 && set.columns[set.keyColumn].isNull())
            set.keyColumn = 0;
        if (set.keyColumn > 0) {
            const FVALREF& key = set.columns[set.keyColumn];
            if (!DMisIndexFor(key, set.mainFile))
                return XFRerrKeyNotIndex;
        }
        return count ? 0 : XFRerrNoExportColumns;
    }
    if (!count)
        return XFRerrNoImportColumns;
    if (mode == 2)
        for (int c = 1; c <= count; ++c) {
            const FVALREF& column = set.columns[c];
            if (column.isNull() || !sameFile(fileOf(column), set.mainFile))
                continue;
            return DMisIndexedColumn(column) ? 0 : XFRerrNoIndexedColumn;
        }
    return 0;
}

// ---- the column lists of commands 498 and 499 ----

namespace {

// The value of the one item of option 1: a name of a variable or column is read, anything else
// is calculated.
int itemValue(RECREF& ctx, int itemKind, const uint8_t* d, int32_t itemLength, fldval& out)
{
    FVALREF ref;
    if (itemKind == 12 && TOKitemReference(ctx, itemKind, d, itemLength, ref)) {
        DMgetFieldVal(ref, 0, 0, out);
        out.makeOwnCopy();
        return 0;
    }
    return DMevalCalc(ctx, itemKind, d, itemLength, CALCasProduced, 255, out);
}

// The references of the line's column list, or of the names one calculation gives (option 1).
int lineColumns(seqnrec& line, RECREF& ctx, std::vector<FVALREF>& out)
{
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    const int count = data && length > 0 ? TOKitemCount(data, length) : 0;
    if (line.hasOption(1)) {
        if (count != 1)
            return XFRerrNotOneItem;
        int itemKind = 0;
        int32_t offset = 0, itemLength = 0;
        if (!TOKgetItem(1, data, length, false, false, itemKind, offset, itemLength) || offset < 0 ||
            offset + itemLength > length)
            return XFRerrNotOneItem;
        fldval names;
        if (int e = itemValue(ctx, itemKind, data + offset, itemLength, names))
            return e;
        str255 text;
        names.getChar(text);
        text.convertCharset(STRtagInternal);
        if (text.length() == 0)
            return XFRerrEmptyNames;
        for (const str255& name : DATAnameList(text)) {
            FVALREF ref;
            if (!DMresolveName(ctx, name, ref, false))
                break;
            out.push_back(ref);
        }
        return 0;
    }
    for (int n = 1; n <= count; ++n) {
        int itemKind = 0;
        int32_t offset = 0, itemLength = 0;
        if (!TOKgetItem(n, data, length, false, false, itemKind, offset, itemLength) || offset < 0 ||
            offset + itemLength > length || itemLength <= 0)
            break;
        FVALREF ref;
        if (!TOKitemReference(ctx, itemKind, data + offset, itemLength, ref))
            break;
        out.push_back(ref);
    }
    return 0;
}

}  // namespace

// The columns of the line into the channel's set: 0, or an error.
int XFRsetLineColumns(seqnrec& line, RECREF& ctx, xfrchannel& channel)
{
    channel.columns.clear();
    std::vector<FVALREF> refs;
    if (int e = lineColumns(line, ctx, refs))
        return e;
    for (const FVALREF& ref : refs) {
        if (ref.getKind() == 0 || channel.columns.count >= XFRmaxColumns)
            break;
        if (channel.columns.count == 0)
            channel.columns.mainFile = fileOf(ref);
        channel.columns.columns[++channel.columns.count] = ref;
    }
    return channel.columns.count ? 0 : XFRerrNoNameColumn;
}
