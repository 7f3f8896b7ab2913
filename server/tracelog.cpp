// The trace log: see tracelog.h.
#include "server/tracelog.h"

#include <memory>

#include "core/config.h"
#include "core/file.h"
#include "core/command.h"
#include "core/errors.h"
#include "core/queue.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/thread.h"
#include "core/unicode.h"
#include "exec/services.h"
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

}  // namespace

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
    // Off the main thread the window hears of new rows through one queued command at a time.
    qlockGuard lock;
    traceState& s = state();
    if (!THRisMainThread()) {
        if (s.reloadQueued)
            return;
        if (qeventqueue* q = EVTmainQueue()) {
            s.reloadQueued = true;
            q->insertAfterPending(new qcmdevent(DBGcmdReloadTrace));
        }
        return;
    }
    // On the main thread the open window reads the list itself when it is told; that notice
    // comes with the window.
    (void)row;
    (void)redrawAll;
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
