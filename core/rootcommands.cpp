// The method commands of the root application object: see RTcommand in rootapp.h.
#include "core/appevent.h"
#include "core/errnums.h"
#include "core/queue.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/thread.h"

namespace {

const SVCroot& svc() { return SVCserviceTable().root; }

bool onMainContext() { return THRcurrentContext() == THRmainContext(); }

void setFlag(bool on)
{
    if (qthreadrec* r = THRVrecord())
        r->flag = on ? 1 : 0;
}

// Queues an application command for the running library, on the running call's context or the
// main event queue.
int queueCommand(int32_t id)
{
    if (!onMainContext())
        return RTerrNotMainContext;
    qevent* command = SVCask(SVCserviceTable().commands.makeForLibrary, (qevent*)nullptr, id);
    if (!command)
        return 0;
    if (svc().queueOnRunningContext)
        svc().queueOnRunningContext(command);
    else if (qeventqueue* q = EVTmainQueue())
        q->pushHead(command);
    else
        delete command;
    return 0;
}

int setTimerFromLine(RTlineReader& line, bool timer)
{
    RTmethodRecord record;
    int result = line.methodReference(record);
    if (result == 1) {
        (timer ? RTsetTimerMethod : RTsetStartupMethod)(RTmethodRecord{});
        return 0;
    }
    if (result != 0 || record.classRef.isNull() || record.methodId < 0)
        return RTerrBadMethod;
    if (timer)
        record.interval = line.numberParam();
    (timer ? RTsetTimerMethod : RTsetStartupMethod)(record);
    return 0;
}

// "name,path[,segment]", a "/" standing for a comma.
int openNamedDataFile(RTlineReader& line)
{
    if (!onMainContext())
        return RTerrNotMainContext;
    setFlag(false);
    str255 text;
    line.evalText(1, text);
    // "/" stands for a comma only in a text without one: here a path holds "/" itself.
    bool hasComma = false;
    for (int i = 0; i < text.length(); ++i)
        hasComma = hasComma || text.chars()[i] == ',';
    for (int i = 0; i < text.length() && !hasComma; ++i)
        if (text.chars()[i] == '/')
            text.chars()[i] = ',';
    str255 parts[3];
    int count = 0, start = 0;
    for (int i = 0; i <= text.length() && count < 3; ++i)
        if (i == text.length() || text.chars()[i] == ',') {
            parts[count++].set(text.chars() + start, i - start, text.tag());
            start = i + 1;
        }
    str255& name = parts[0];
    name.trim(true, true);
    if (name.isEmpty())
        return RTerrEmptyName;
    int32_t segment = 1;
    if (count == 3) {
        parts[2].trim(true, true);
        if (!vali(parts[2], segment) || segment < 1 || segment > 400)
            return RTerrBadSegment;
    }
    str255& path = parts[1];
    path.trim(true, true);
    path.upper();
    name.upper();
    const SVCroot& s = svc();
    if (!s.openDataFile)
        return 0;
    void* context = nullptr;
    int error = s.openDataFile(path, segment, false, context);
    if (error)
        error = s.openDataFile(path, segment, true, context);
    if (error)
        return error;
    RTremoveDataFile(name);  // a second open of one name replaces the first
    if ((error = RTaddDataFile(SVCask(s.runningLibrary, (void*)nullptr), context, name,
                               SVCask(s.runningContextRecord, (void*)nullptr), segment))) {
        SVCtell(s.closeDataContext, context);
        return error;
    }
    setFlag(true);
    return 0;
}

int closeNamedDataFile(RTlineReader& line)
{
    if (!onMainContext())
        return RTerrNotMainContext;
    str255 name;
    line.evalText(1, name);
    name.upper();
    setFlag(RTremoveDataFile(name) == 0);
    return 0;
}

int openHelp(RTlineReader& line)
{
    str255 file, text;
    line.evalText(1, file);
    int32_t kind = line.evalLong(2);
    line.evalText(3, text);
    if (kind == 0) {
        setFlag(queueCommand(ACMDcontextHelp) == 0);
        return 0;
    }
    setFlag(SVCask(svc().openHelp, false, file, kind, text));
    return 0;
}

void appendText(RTlineReader& line)
{
    qthreadrec* r = THRVrecord();
    if (!r)
        return;
    str255 text;
    line.evalText(1, text);
    r->text.concat(text);
    if (line.evalBool(2))
        r->text.concat('\r', STRtagNeutral);
    if (line.evalBool(3))
        r->text.concat('\n', STRtagNeutral);
    if (line.evalBool(4))
        r->text.concat("\r\n", 2, STRtagNeutral);
}

}  // namespace

int RTcommand(RTlineReader& line, int command)
{
    qthreadrec* r = THRVrecord();
    const SVCroot& s = svc();
    switch (command) {
    case MCMDsetLibraryOption: SVCtell(s.setLibraryOption, line.evalLong(1)); return 0;
    case MCMDpasswordPrompt: return queueCommand(ACMDlibraryPassword);
    case MCMDaboutWindow: return queueCommand(ACMDabout);
    case MCMDsetTimerMethod: return setTimerFromLine(line, true);
    case MCMDclearTimerMethod: RTsetTimerMethod(RTmethodRecord{}); return 0;
    case MCMDclearOption3:
    case MCMDsetOption3:
        if (r)
            r->options[2] = command == MCMDsetOption3;
        return 0;
    case MCMDopenNamedDataFile: return openNamedDataFile(line);
    case MCMDcloseNamedDataFile: return closeNamedDataFile(line);
    case MCMDclearTextBlock:
        if (r && !line.evalBool(1))
            r->text.set("", STRtagInternal);
        return 0;
    case MCMDtestMenuLine: {
        str255 name;
        line.evalText(1, name);
        setFlag(SVCask(s.testMenuLine, false, name));
        return 0;
    }
    case MCMDclearWindowOption:
    case MCMDsetWindowOption: RTapp().programOption = command == MCMDsetWindowOption; return 0;
    case MCMDsetStartupMethod: return setTimerFromLine(line, false);
    case MCMDclearInterruption:
    case MCMDsetInterruption:
        if (r)
            r->options[0] = command == MCMDsetInterruption;
        return 0;
    case MCMDopenHelp: return openHelp(line);
    case MCMDappendText: appendText(line); return 0;
    case MCMDassignText:
        if (r)
            line.assignText(1, r->text);
        return 0;
    default: return -1;
    }
}
