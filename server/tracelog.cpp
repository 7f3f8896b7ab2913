// The trace log: see tracelog.h.
#include "server/tracelog.h"

#include <cstring>
#include <memory>
#include <string>

#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/config.h"
#include "core/file.h"
#include "core/command.h"
#include "core/errors.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "core/unicode.h"
#include "exec/answers.h"
#include "exec/linereader.h"
#include "exec/linetext.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "library/classref.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

struct traceState {
    std::unique_ptr<qlist> list;
    int32_t maximum = DBGdefaultMaximum;
    bool maximumRead = false;
    bool enabled = true;
    bool fileTested = false;
    bool fileExists = false;
    str255 fileName;
    bool reloadQueued = false;
};

traceState& state()
{
    static traceState s;
    return s;
}

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// The text as a row keeps it: tabs made blanks.
void putText(qlist& list, int32_t row, int col, const strxxx* text)
{
    str255 t;
    if (text)
        t.set(text->chars(), text->length(), text->tag());
    for (int i = 0; i < t.length(); ++i)
        if (t.chars()[i] == '\t')
            t.chars()[i] = ' ';
    fldvalbuf v;
    v.setChar(t, 0);
    list.putColVal(row, col, v);
}

// One line of the error file: "first: second" (or either alone) and CR LF, in the system's
// character set; only when the file existed at the first report of the run.
void appendToErrorFile(const strxxx* first, const strxxx* second)
{
    traceState& s = state();
    if (!s.fileTested) {
        s.fileTested = true;
        s.fileName.set("INTERROR.TXT", STRtagOs);
        FILEprogramRelative(s.fileName);
        s.fileExists = FILEexists(s.fileName);
    }
    if (!s.fileExists)
        return;
    std::string line;
    if (first && !first->isEmpty())
        line = plain(*first);
    if (second && !second->isEmpty())
        line += (line.empty() ? "" : ": ") + plain(*second);
    CHRconvToOs os(true, line.data(), int32_t(line.size()), STRtagInternal);
    std::string bytes(reinterpret_cast<const char*>(os.dataPtr()), size_t(os.len()));
    bytes += "\r\n";
    qfile file;
    if (file.open(s.fileName, false, false) != 0)
        return;
    int32_t end = file.size();
    if (end >= 0 && file.write(bytes.data(), end, int32_t(bytes.size())) == 0)
        file.flush();
    file.close();
}

qlist& traceList()
{
    traceState& s = state();
    if (!s.list) {
        static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0},     {fftChar, 0, 255, 0},
                                                {fftBinary, 0, 0, 0},     {fftBinary, 0, 0, 0},
                                                {fftBinary, 0, 0, 0},     {fftInteger, 0, 0, 0},
                                                {fftEmpty, 0, 0, 0}};
        s.list.reset(qlist::newFromDef(columns));
        if (!s.list)
            ERRoutOfMemory("TRACE", __LINE__);
    }
    return *s.list;
}

void putBinary(qlist& list, int32_t row, int col, const uint8_t* bytes, int32_t length)
{
    fldvalbuf v;
    v.setEmpty(fftBinary, 0);
    v.concatBinary(bytes, length);
    list.putColVal(row, col, v);
}

void putLibrary(uint8_t* out, const void* library)
{
    auto bits = uint64_t(reinterpret_cast<uintptr_t>(library));
    BYTEputLongBE(uint32_t(bits >> 32), out);
    BYTEputLongBE(uint32_t(bits), out + 4);
}

void* getLibrary(const uint8_t* in)
{
    uint64_t bits = (uint64_t(BYTEgetLongBE(in)) << 32) | BYTEgetLongBE(in + 4);
    return reinterpret_cast<void*>(uintptr_t(bits));
}

// A row of the two texts with one binary column; the window hears of it.
void addReferringRow(const strxxx* first, const strxxx* second, int col, const uint8_t* bytes, int32_t length,
                     bool highlight)
{
    if (!state().enabled)
        return;
    int32_t row = 0;
    bool redrawAll = false;
    {
        qlockGuard lock;
        row = DBGtraceNewRow(redrawAll);
        if (row <= 0)
            return;
        qlist& list = traceList();
        putText(list, row, DBGcolFirst, first);
        putText(list, row, DBGcolSecond, second);
        putBinary(list, row, col, bytes, length);
        fldvalbuf flag;
        flag.setLong(highlight ? 1 : 0);
        list.putColVal(row, DBGcolHighlight, flag);
        list.unloadRow();
    }
    DBGtraceRefresh(row, redrawAll);
}

// The open library that a position or class reference names; null when it is not open.
tqappfile* openLibrary(void* library)
{
    if (!library || !libfile::isRegistered(library))
        return nullptr;
    auto* file = dynamic_cast<tqappfile*>(static_cast<libfile*>(library));
    return file && file->isOpen() ? file : nullptr;
}

void appendText(strxxx& out, const char* text)
{
    out.concat(text, int(std::strlen(text)), STRtagInternal);
}

void appendNumber(strxxx& out, int32_t n)
{
    std::string digits = std::to_string(n);
    out.concat(digits.data(), int(digits.size()), STRtagInternal);
}

// The text of the position's line (empty when the method has no such line).
void lineTextOf(tqappfile* library, const DBGposition& p, strxxx& out)
{
    // Read with the method's own variables, so locals and parameters show by name.
    out.set("", STRtagInternal);
    if (p.line > INT16_MAX || !EXECmethodLineText(library, p.classNumber, p.item, p.method, int16_t(p.line), out))
        out.set("", STRtagInternal);
}

}  // namespace

void DBGpositionPack(const DBGposition& p, uint8_t* out)
{
    putLibrary(out, p.library);
    BYTEputLongBE(uint32_t(p.classNumber), out + 8);
    BYTEputShortBE(uint16_t(p.item), out + 12);
    BYTEputShortBE(uint16_t(p.method), out + 14);
    BYTEputLongBE(uint32_t(p.line), out + 16);
    out[20] = p.oneTime;
    out[21] = p.disabled;
    BYTEputLongBE(0, out + 22);
}

bool DBGpositionUnpack(const uint8_t* bytes, int32_t length, DBGposition& p)
{
    if (!bytes || length != DBGpositionBytes)
        return false;
    p.library = getLibrary(bytes);
    p.classNumber = int32_t(BYTEgetLongBE(bytes + 8));
    p.item = int16_t(BYTEgetShortBE(bytes + 12));
    p.method = int16_t(BYTEgetShortBE(bytes + 14));
    p.line = int32_t(BYTEgetLongBE(bytes + 16));
    p.oneTime = bytes[20];
    p.disabled = bytes[21];
    return true;
}

void DBGmethodLineText(const DBGposition& p, bool withLineText, strxxx& out, strxxx* lineText)
{
    out.set("", STRtagInternal);
    if (lineText)
        lineText->set("", STRtagInternal);
    tqappfile* library = openLibrary(p.library);
    if (p.isEmpty() || !library || !library->classExists(p.classNumber))
        return;
    // "library.class", then item and method.
    out = library->internalName;
    appendText(out, ".");
    str255 name;
    library->getClassName(p.classNumber, name);
    out.concat(name);
    int error = 0;
    INSTFMT format(library, p.classNumber, error);
    if (p.item >= 1) {
        appendText(out, "/");
        name.set("", STRtagInternal);
        if (!error)
            format.getLineName(p.item, name);
        if (name.isEmpty())
            appendNumber(out, p.item);
        else
            out.concat(name);
    }
    bool hasMethod = !error && p.method >= 0 && p.method < format.getMethodCount(p.item);
    if (hasMethod) {
        appendText(out, "/");
        name.set("", STRtagInternal);
        format.getMethodName(p.item, p.method, name);
        if (name.isEmpty())
            appendNumber(out, p.method);
        else
            out.concat(name);
    }
    if (!withLineText || !hasMethod)
        return;
    str255 line;
    lineTextOf(library, p, line);
    if (lineText) {
        *lineText = line;
        return;
    }
    appendText(out, "\t");
    out.concat(line);
}

void DBGtraceLine(const DBGposition& position, const strxxx* text, bool highlight)
{
    if (!state().enabled || position.isEmpty() || position.line <= 0)
        return;
    str255 place, line;
    DBGmethodLineText(position, true, place, &line);
    const strxxx* second = &line;
    if (text) {
        // The place carries the line's own text; the given text is the second.
        appendText(place, " ");
        place.concat(line);
        second = text;
    }
    uint8_t bytes[DBGpositionBytes];
    DBGpositionPack(position, bytes);
    addReferringRow(&place, second, DBGcolPosition, bytes, DBGpositionBytes, highlight);
}

void DBGtraceVariable(const strxxx* first, const strxxx* second, const FVALREF& variable)
{
    uint8_t bytes[10];
    BYTEputLongBE(uint32_t(variable.kind), bytes);
    BYTEputShortBE(uint16_t(variable.number), bytes + 4);
    BYTEputLongBE(uint32_t(variable.extra), bytes + 6);
    addReferringRow(first, second, DBGcolVariable, bytes, int32_t(sizeof bytes), false);
}

void DBGtraceClass(const strxxx* first, const strxxx* second, const THRVclassRef& cls)
{
    uint8_t bytes[12];
    putLibrary(bytes, cls.library);
    BYTEputLongBE(uint32_t(cls.classNumber), bytes + 8);
    addReferringRow(first, second, DBGcolClass, bytes, int32_t(sizeof bytes), false);
}

bool DBGlogMessageBox(int result, int errorNumber, const strxxx* errorData, bool modal)
{
    str255 head, message;
    RESloadString(DBGtextMessageInstead, head);
    ERRgetText(errorNumber, errorData, message);
    DBGaddTraceLine(&head, &message, false, false);
    if (qeventqueue* q = EVTmainQueue()) {
        qlockGuard lock;
        if (!q->hasCommand(DBGcmdReopenTrace))
            q->insertAfterPending(new qcmdevent(DBGcmdReopenTrace));
    }
    return !modal && result == 1;
}

bool DBGtraceRowPosition(int32_t row, DBGposition& out)
{
    std::string bytes = DBGtraceRowBinary(row, DBGcolPosition);
    return DBGpositionUnpack(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), out);
}

std::string DBGtraceRowBinary(int32_t row, int column)
{
    qlockGuard lock;
    qlist* list = state().list.get();
    if (!list || row < 1 || row > list->rowCount())
        return {};
    fldvalbuf v;
    list->getColVal(row, column, 127, 0, v);
    uint8_t buffer[64];
    int32_t length = 0;
    v.getBinary(int32_t(sizeof buffer), buffer, length);
    return std::string(reinterpret_cast<const char*>(buffer), size_t(length));
}

int32_t DBGtraceMaximum()
{
    traceState& s = state();
    if (!s.maximumRead) {
        s.maximumRead = true;
        CFGget(DBGcfgGroup, DBGcfgMaximum, s.maximum, DBGdefaultMaximum);
    }
    return s.maximum;
}

void DBGsetTraceMaximum(int32_t maximum)
{
    qlockGuard lock;
    state().maximumRead = true;
    state().maximum = maximum;
}

void DBGsetTraceEnabled(bool on) { state().enabled = on; }

int32_t DBGtraceNewRow(bool& redrawAll)
{
    redrawAll = false;
    bool existed = state().list != nullptr;
    qlist& list = traceList();
    int32_t maximum = DBGtraceMaximum();
    if (existed && maximum > 0)
        while (list.rowCount() >= maximum && list.rowCount() > 0) {
            list.deleteRow(1);
            redrawAll = true;
        }
    int32_t row = 0;
    if (list.addRow(&row) != 0)
        return 0;
    return row;
}

int DBGaddTraceLine(const strxxx* first, const strxxx* second, bool highlight, bool toFile)
{
    traceState& s = state();
    if (!s.enabled)
        return 0;
    int32_t row = 0;
    bool redrawAll = false;
    {
        qlockGuard lock;
        if (toFile)
            appendToErrorFile(first, second);
        row = DBGtraceNewRow(redrawAll);
        if (row > 0) {
            qlist& list = traceList();
            putText(list, row, DBGcolFirst, first);
            putText(list, row, DBGcolSecond, second);
            fldvalbuf flag;
            flag.setLong(highlight ? 1 : 0);
            list.putColVal(row, DBGcolHighlight, flag);
            list.unloadRow();
        }
    }
    if (row > 0)
        DBGtraceRefresh(row, redrawAll);
    return 0;
}

void DBGtraceRefresh(int32_t row, bool redrawAll)
{
    if (!SVCask(EXECserviceTable().debugger.traceWindowOpen, false))
        return;
    // On the main thread the open window reads the list itself.
    if (THRisMainThread()) {
        (void)row;
        (void)redrawAll;
        SVCtell(EXECserviceTable().debugger.traceWindowReload);
        return;
    }
    // Off the main thread the window hears of new rows through one queued command at a time.
    qlockGuard lock;
    traceState& s = state();
    if (s.reloadQueued)
        return;
    if (qeventqueue* q = EVTmainQueue()) {
        s.reloadQueued = true;
        q->insertAfterPending(new qcmdevent(DBGcmdReloadTrace));
    }
}

void DBGtraceReloadDone()
{
    qlockGuard lock;
    state().reloadQueued = false;
}

void DBGtraceFlush()
{
    qlockGuard lock;
    if (state().list)
        state().list->clearAllRows();
}

int DBGtraceCopyList(qlist& out)
{
    qlockGuard lock;
    return out.copyFrom(traceList());
}

int32_t DBGtraceRowCount()
{
    qlockGuard lock;
    return state().list ? state().list->rowCount() : 0;
}

std::string DBGtraceRowText(int32_t row)
{
    qlockGuard lock;
    qlist* list = state().list.get();
    if (!list || row < 1 || row > list->rowCount())
        return {};
    str255 first, second;
    fldvalbuf v;
    list->getColVal(row, DBGcolFirst, 127, 0, v);
    v.getChar(first);
    list->getColVal(row, DBGcolSecond, 127, 0, v);
    v.getChar(second);
    return plain(first) + " | " + plain(second);
}

bool DBGtraceRowHighlighted(int32_t row)
{
    qlockGuard lock;
    qlist* list = state().list.get();
    if (!list || row < 1 || row > list->rowCount())
        return false;
    fldvalbuf v;
    list->getColVal(row, DBGcolHighlight, 127, 0, v);
    return v.getLong() != 0;
}

void DBGtraceReset()
{
    qlockGuard lock;
    state() = traceState{};
}

void DBGtraceTexts(const strxxx& text, const strxxx& detail, bool highlight, bool toFile)
{
    DBGaddTraceLine(&text, &detail, highlight, toFile);
}

void DBGtraceText(const strxxx& text)
{
    DBGaddTraceLine(&text, nullptr, false, false);
}
