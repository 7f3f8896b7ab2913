// The import and export commands, the import sources and the list drivers: see
// transfercommands.h.
#include "ide/datatools/transfercommands.h"

#include <string>

#include "core/oemtext.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "datafile/dmforwards.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "external/platformcommands.h"
#include "ide/datatools/transferdesign.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "print/chardest.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/working.h"

namespace {

// The one current import reader and the one current export writer, shared by the commands here and
// by the functions outside this namespace. The prepare commands or XFRsetImporter and
// XFRsetExporter fill them, the transfer commands use them, and replacing or resetting one
// destroys the channel it held.
std::unique_ptr<xfrchannel> importer;
std::unique_ptr<xfrchannel> exporter;

void setFlag(qcontext& context, int value) { context.record.flag = uint8_t(value); }

// Null makes XFRcreateChannel use the program's defaults. That happens when the context has no
// owner, when the owner is no longer open (tested before the pointer is cast), and when it is
// another kind of library than tqappfile.
tqappfile* libraryOf(const RECREF& ctx)
{
    if (!ctx.owner || !APPlibIsOpen(ctx.owner))
        return nullptr;
    return dynamic_cast<tqappfile*>(static_cast<libfile*>(ctx.owner));
}

// The format that the line's text names: 0 and the number, or 8167.
int formatOf(seqnrec& line, RECREF& ctx, int& format)
{
    std::string text;
    if (int e = line.appendParamText(ctx, text))
        return e;
    str255 name;
    // At most 255 bytes of the text are taken, as that is what a str255 holds; the blanks around
    // the name are trimmed before the lookup.
    name.set(text.data(), int(text.size() > 255 ? 255 : text.size()), STRtagInternal);
    name.trim(true, true);
    format = XFRformatByName(name);
    return format ? 0 : XFRerrUnknownFormat;
}

// The list a field parameter names (made when the variable holds none), or null.
qlist* listOf(const FVALREF& ref)
{
    if (ref.isNull())
        return nullptr;
    fldval* v = nullptr;
    // The variable's own value is wanted, not a copy, so that an import fills the list in place. A
    // variable of another type gives null, which listTransfer reports as XFRerrNotAList.
    DMgetFieldValRef(ref, v, true);
    return v && v->type() == fftList ? v->getList(false, false, true) : nullptr;
}

// The flag's time-out state: error 8243 and the flag false; true when it was set.
bool timedOutState(qcontext& context)
{
    // prepareImport leaves this third flag value when the source timed out. The next read or list
    // import then reports the time-out once and does nothing else; as the flag is false
    // afterwards, the command after that runs normally.
    if (context.record.flag != XFRflagTimedOut)
        return false;
    RTsetErrCode(XFRerrTimeOut, nullptr);
    setFlag(context, 0);
    return true;
}

// The channel of the format that the line names, made once the source or destination is ready
// (readiness 0) and set to the mode.
int channelFor(seqnrec& line, RECREF& ctx, int readiness, int mode, std::unique_ptr<xfrchannel>& out)
{
    int format = 0;
    if (int e = formatOf(line, ctx, format))
        return e;
    // The format is judged first, so an unknown name is reported even when the source or
    // destination is not ready either.
    if (readiness)
        return readiness;
    if (int e = XFRcreateChannel(format, libraryOf(ctx), out))
        return e;
    out->setMode(mode, nullptr, 0);
    return 0;
}

// Makes the reader for a source and installs it only when beginImport succeeds. The old importer
// is dropped first, so after any failure there is none and later import commands return
// XFRerrNoImporter.
int prepareImport(seqnrec& line, RECREF& ctx, qcontext& context, int kind)
{
    setFlag(context, 0);
    importer.reset();
    std::unique_ptr<xfrchannel> reader;
    if (int e = channelFor(line, ctx, XFRcheckSource(kind), 1, reader))
        return e;
    qfile none;
    // The empty file is only a fallback for a kind without a file object; XFRcheckSource has
    // already turned such a kind away in channelFor.
    qfile* source = XFRsourceObject(kind);
    if (int e = reader->setSource(kind, source ? *source : none, false))
        return e;
    int e = reader->beginImport(ctx);
    if (e == 0) {
        importer = std::move(reader);
        setFlag(context, 1);
        return 0;
    }
    setFlag(context, e == XFRtimedOut ? XFRflagTimedOut : 0);
    // Only these three failures stop the command with an error number. Any other, an empty source
    // for instance, is told through the flag alone.
    return e == XFRerrNoMemory || e == XFRerrDamaged || e == XFRerrNewerVersion ? e : 0;
}

// Reads one line or one byte straight from the source into the line's field. It needs no importer;
// when there is one, its format is passed on to the read. The flag tells whether something was
// read, and only results from 100 are returned as errors.
int readLine(seqnrec& line, RECREF& ctx, qcontext& context, int kind)
{
    if (timedOutState(context))
        return 0;
    setFlag(context, 0);
    // This check also guards the dereference below: XFRsourceObject gives null for DDE, and the
    // check always refuses DDE.
    if (int e = XFRcheckSource(kind))
        return e;
    qfile& file = *XFRsourceObject(kind);
    if (kind == XFRsourcePort && line.hasOption(3)) {
        // Emptying the port alone is not enough: bytes already buffered in its file object would
        // still be delivered by the next read.
        file.clear();
        XFRdropSourceBuffer(file);
    }
    handle data;
    const bool oneByte = line.hasOption(1);
    int r = XFRreadSource(kind, oneByte ? 1 : 0, !line.hasOption(4), line.hasOption(2), data, file,
                          importer ? importer->format() : 0);
    if (r == 0 && data.length() > 0 && EXToemOutput())
        CHRoemToAnsiLen(reinterpret_cast<char*>(data.data()), data.length());
    setFlag(context, r == 0);
    FVALREF target;
    line.readRefA(ctx, target);
    // Without a target field the data has still been consumed from the source, unless the read was
    // a peek.
    if (target.isNull())
        return r >= 100 ? r : 0;
    fldval current;
    DMgetFieldVal(target, 0, 0, current);
    fldval value;
    // A single byte goes into a number field as its code: the character A gives 65. A failed read
    // gives 0 here, and an empty text for other fields.
    if (oneByte && current.type() == fftNumber)
        value.setNum(r == 0 && data.length() > 0 ? double(data.data()[0]) : 0, FVALfloating);
    else if (r == 0 && data.length() > 0)
        value.setCharData(STRtagOs, data.data(), data.length(), FVALdefaultSubtype);
    else
        value.setEmptyChar(FVALdefaultSubtype);
    DMputFieldVal(target, value);
    return r >= 100 ? r : 0;
}

// A list through the channel (import or export): the channel must exist (else missing) and the
// line's field must define a list (else 2865).
int listTransfer(seqnrec& line, RECREF& ctx, qcontext& context, xfrchannel* channel, int missing, bool in)
{
    setFlag(context, 0);
    if (!channel)
        return missing;
    FVALREF ref;
    line.readRefA(ctx, ref);
    qlist* list = listOf(ref);
    if (!list) {
        // The executor reports this number with the thread's current error: it must be this one,
        // not what an earlier command left there.
        RTsetErrCode(XFRerrNotAList + 100000, nullptr);
        return XFRerrNotAList;
    }
    int r = in ? XFRimportList(*channel, *list) : XFRexportList(*channel, *list);
    setFlag(context, r == 0);
    // Results below 100, such as 22 for end of data or 3 for a user break, are not command errors;
    // they show only as a false flag.
    return r >= 100 ? r : 0;
}

int importList(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (timedOutState(context))
        return 0;
    return listTransfer(line, ctx, context, importer.get(), XFRerrNoImporter, true);
}

int exportList(seqnrec& line, RECREF& ctx, qcontext& context)
{
    return listTransfer(line, ctx, context, exporter.get(), XFRerrNoExporter, false);
}

// Makes the writer for a destination. It becomes the exporter only after setDestination accepts
// the file; the earlier exporter is gone by then, even when this one fails.
int prepareExport(seqnrec& line, RECREF& ctx, qcontext& context, int destination)
{
    setFlag(context, 0);
    exporter.reset();
    std::unique_ptr<xfrchannel> writer;
    if (int e = channelFor(line, ctx, PRIcheckDestination(destination), 0, writer))
        return e;
    qfile file;
    PRIdestinationFile(destination, file);
    if (int e = writer->setDestination(destination, file, false, 0))
        return e;
    exporter = std::move(writer);
    setFlag(context, 1);
    return 0;
}

int exportFile(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, 0);
    if (!exporter)
        return XFRerrNoExporter;
    if (int e = XFRsetLineColumns(line, ctx, *exporter))
        return e;
    exporter->columns.flagA = line.hasOption(2) ? 1 : 0;
    FVALREF order;
    line.readRefA(ctx, order);
    // A null order reference is passed as no order at all.
    int r = XFRexportFile(*exporter, order.isNull() ? nullptr : &order, line.hasOption(3));
    setFlag(context, r == 0);
    return r >= 100 ? r : 0;
}

int importFiles(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, 0);
    if (!importer)
        return XFRerrNoImporter;
    if (int e = XFRsetLineColumns(line, ctx, *importer))
        return e;
    // Mode 1 inserts, 2 updates; any choice other than XFRinsertChoice counts as an update. The
    // mode must be settled before XFRcheckColumns, whose test depends on it.
    const int mode = line.getParamLong(ctx) == XFRinsertChoice ? 1 : 2;
    importer->setMode(mode, nullptr, 0);
    // An update finds each record by the first column of the main file, which needs an index:
    // without one no record would be found and none changed, while the import told of success.
    if (int e = XFRcheckColumns(importer->columns, mode))
        return e;
    int r = XFRimportFile(*importer, line.hasOption(3));
    setFlag(context, r == 0);
    return r >= 100 ? r : 0;
}

}  // namespace

// ---- the channels ----

xfrchannel* XFRimporter() { return importer.get(); }
// The pointer is borrowed: it is null when no export is prepared, and it dies with the next
// prepare, end or set of the exporter.
xfrchannel* XFRexporter() { return exporter.get(); }
void XFRsetImporter(std::unique_ptr<xfrchannel> reader) { importer = std::move(reader); }
void XFRsetExporter(std::unique_ptr<xfrchannel> writer) { exporter = std::move(writer); }

// Drops both channels and the design columns. finishExport is not called from here;
// XFRcmdEndExport does that.
void XFRcloseAll()
{
    importer.reset();
    exporter.reset();
    XFRfreeDesignColumns();
}

void XFRendImport(const qfile& file)
{
    // A file that is not open stands for every file: the importer goes whatever it reads. With an
    // open file it goes only when it reads that same one. An importer in mode 0 stays in both
    // cases.
    if (importer && importer->mode() != 0 && (!file.isOpen() || importer->file().isSameOpenFile(file)))
        importer.reset();
}

void XFRendExport(const qfile& file)
{
    // As in XFRendImport, a file that is not open matches any exporter, but the mode plays no
    // part.
    if (exporter && (!file.isOpen() || exporter->file().isSameOpenFile(file)))
        exporter.reset();
}

// ---- sources ----

qfile* XFRsourceObject(int kind)
{
    switch (kind) {
    case XFRsourceFile: return &IMPfiles().importFile;
    case XFRsourcePort: return &IMPfiles().port;
    default: return nullptr;
    }
}

int XFRcheckSource(int kind)
{
    switch (kind) {
    case XFRsourceFile: return IMPfiles().importFile.isOpen() ? 0 : XFRerrImportFileNotOpen;
    case XFRsourcePort: return IMPfiles().port.isOpen() ? 0 : XFRerrPortNotOpen;
    // No conversation delivers import data on this platform (the DDE layer carries values only).
    default: return XFRerrNoConversation;
    }
}

// ---- the list drivers ----

namespace {

// A working message the application shows moves on by 10 every 10 lines of a list.
void advanceWorking(int32_t lines)
{
    constexpr int32_t step = 10;
    if (lines % step == 0 && PRGisActive())
        PRGadvance(step);
}

}  // namespace

// Fills the list from its first line with one record per line, up to maxRows, or just one record
// for a row. A full list leaves the reader where it is, so a further call goes on with the next
// record.
int XFRimportList(xfrchannel& reader, qlist& list)
{
    const bool row = list.isRow();
    if (row)
        list.clearAllRows();
    if (reader.atEnd())
        return XFRendOfData;
    const int columns = list.colCnt();
    const int32_t most = row ? 1 : list.maxRows();
    int32_t filled = 0;
    int r = 0;
    while (filled < most) {
        if (TIMEdelay(true, 20, false)) {
            r = XFRcancelled;
            break;
        }
        const int32_t at = filled + 1;
        // The list grows by one line before the record is read, so a line may exist for a record
        // that never comes; the setRowCount after the loop cuts it off.
        if (!row && list.rowCount() < at && list.setRowCount(at, false) != 0) {
            r = XFRerrNoMemory;
            break;
        }
        if (row && list.rowCount() < 1)
            list.addRow();
        bool any = false;
        // The column counter outlives its loop because the fill below starts where reading
        // stopped. With 4 columns and a record of 2 fields, readField(3) gives end of record and
        // columns 3 and 4 are emptied.
        int c = 1;
        for (; c <= columns; ++c) {
            fftdesc type;
            list.getColumnType(c, type);
            fldval v;
            // The value gets the column's type before the read, so that readField can see which
            // type is wanted.
            v.setEmpty(type.type, type.subtype);
            r = reader.readField(c, v);
            if (r == XFRendOfRecord) {
                r = 0;
                break;
            }
            if (r)
                break;
            list.putColVal(at, c, v);
            any = true;
        }
        // A record that ends before its first field takes no line: filled stays, and the next
        // record goes to the same place.
        if (any) {
            filled = at;
            // A short record leaves the rest of its line empty, not holding what the line held
            // before the import.
            for (; c <= columns; ++c) {
                fftdesc type;
                list.getColumnType(c, type);
                fldval v;
                v.setEmpty(type.type, type.subtype);
                list.putColVal(at, c, v);
            }
        }
        if (r)
            break;
        // Passes over fields beyond the last column, so the next readField(1) starts a new record.
        r = reader.skipRecord();
        if (r)
            break;
        advanceWorking(filled);
    }
    // Lines left from before go too: a list of 5 lines that receives 3 records ends with 3.
    list.setRowCount(filled, false);
    reader.records += filled;
    // Whatever stopped the reading also ends the reader, so the next call returns XFRendOfData at
    // once. Hence a call that filled some lines can return 0 and the one after it tells of the
    // end.
    if (r)
        reader.setEnd();
    if (r > 100)
        return r;
    return filled ? 0 : 1;
}

int XFRexportList(xfrchannel& writer, qlist& list)
{
    const int columns = std::min(list.colCnt(), XFRmaxColumns);
    // Only the first list on a writer begins the export. Later lists add their records to the same
    // output, since count or records is no longer 0.
    if (writer.columns.count == 0 && writer.records == 0) {
        writer.columns.count = int16_t(columns);
        // The names must be in place before beginExport, which is called just once. They are
        // converted to the OS character set because the channel keeps them as plain bytes.
        if (auto* binary = dynamic_cast<xfrbinary*>(&writer))
            for (int c = 1; c <= columns; ++c) {
                str255 name;
                list.getColumnName(c, 0, name);
                name.convertCharset(STRtagOs);
                binary->names.emplace_back(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
            }
        if (int e = writer.beginExport())
            return e;
    }
    const int32_t lines = list.isRow() ? 1 : list.rowCount();
    for (int32_t n = 1; n <= lines; ++n) {
        for (int c = 1; c <= columns; ++c) {
            fftdesc type;
            list.getColumnType(c, type);
            fldval v;
            list.getColVal(n, c, type.type, type.subtype, v);
            if (int e = writer.writeField(c, v))
                return e;
        }
        writer.endRecord();
        ++writer.records;
        advanceWorking(n);
        // The break is looked at only after endRecord, so a cancelled export stops between
        // records.
        if (TIMEdelay(true, 20, false))
            return XFRcancelled;
    }
    return 0;
}

// ---- the command handler ----

int XFRcommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    switch (line.command()) {
    case XFRcmdPrepareImportFile: return prepareImport(line, ctx, context, XFRsourceFile);
    case XFRcmdPrepareImportPort: return prepareImport(line, ctx, context, XFRsourcePort);
    case XFRcmdPrepareImportDde: return prepareImport(line, ctx, context, XFRsourceDde);
    case XFRcmdReadImportFile: return readLine(line, ctx, context, XFRsourceFile);
    case XFRcmdReadPort: return readLine(line, ctx, context, XFRsourcePort);
    case XFRcmdImportList: return importList(line, ctx, context);
    case XFRcmdEndImport: importer.reset(); return 0;
    case XFRcmdPrepareExportFile: return prepareExport(line, ctx, context, PRIdestTextFile);
    case XFRcmdPrepareExportPort: return prepareExport(line, ctx, context, PRIdestPort);
    case XFRcmdExportList: return exportList(line, ctx, context);
    case XFRcmdEndExport:
        // The writer must finish its output while it still exists; without an exporter the command
        // does nothing and returns 0.
        if (exporter)
            exporter->finishExport();
        exporter.reset();
        return 0;
    case XFRcmdImportFiles: return importFiles(line, ctx, context);
    case XFRcmdExportFile: return exportFile(line, ctx, context);
    default: return 0;
    }
}

void XFRregisterCommands()
{
    // This list and the switch in XFRcommand belong together: a command added only here would end
    // in the default case and quietly return 0.
    for (int c : {XFRcmdPrepareImportFile, XFRcmdPrepareImportPort, XFRcmdPrepareImportDde, XFRcmdReadImportFile,
                  XFRcmdReadPort, XFRcmdImportList, XFRcmdEndImport, XFRcmdPrepareExportFile, XFRcmdPrepareExportPort,
                  XFRcmdExportList, XFRcmdEndExport, XFRcmdImportFiles, XFRcmdExportFile})
        CMDsetHandler(c, XFRcommand);
}
