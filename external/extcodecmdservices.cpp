// The host services with which a running external routine has method commands and methods run
// for it: the data commands (11 to 14), the main file (32, 33), list commands (34, 43), messages
// (36, 37), method calls (35, 44, 70), the working message (22, 23), redrawing (24), event pumping
// (26, 27) and the look-up of a field (63).
//
// A command runs as a method line of that number would run in the caller's context: the line is
// made with its field, its options and its text parameter (tokenized in the kind the command's
// line layout gives it) and handed to the command table. A command's error is kept and becomes
// the error of the external command's own line once the routine has returned, so that the method
// sees it as it would see the command's error from a line of its own.
#include <cstring>
#include <string>

#include "core/errnums.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "core/services.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/transaction.h"
#include "datafile/threadctx.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/lineedit.h"
#include "exec/linetext.h"
#include "external/extcode.h"
#include "external/extcodeservices.h"
#include "external/extcodetypes.h"
#include "platform/wndcursor.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/working.h"

namespace {

constexpr int firstErrorResult = 100;
constexpr int lookupFound = 0, lookupNoSuchName = 3, lookupNoName = 4, lookupNoCall = -1;

int threadFlag()
{
    qthreadrec* r = THRVrecord();
    return r ? r->flag : 0;
}

// What a service hands a command: the field its line names, its options and its text.
struct commandParts {
    const FVALREF* field = nullptr;
    const std::string* text = nullptr;  // in the OS character set
    uint32_t options = 0;               // bit 0 option 1, ...
};

// A failed command clears the flag, so that a routine testing it does not take the failure for
// success and go on as if the command had worked.
int keepError(int error)
{
    int& kept = EXTCODEhost().pendingError;
    if (error && !kept)
        kept = error;
    if (error)
        if (qthreadrec* r = THRVrecord())
            r->flag = 0;
    return error;
}

// Runs the command in the call's context: 0, or the error it ended with (kept for the line).
int runCommand(const extcallrec& call, int command, const commandParts& parts)
{
    qcontext* context = CTXthreadContext();
    if (!context)
        return 0;
    seqnrec2 line{uint16_t(command)};
    RECREF ctx;
    ctx.copy(call.context);
    if (parts.field)
        line.setRefA(*parts.field);
    for (int k = 0; k < 8; ++k)
        if (parts.options & (1u << k))
            line.setOption(k + 1);
    if (parts.text) {
        SEQlayout layout;
        SEQcommandLayout(command, 0, layout);
        str255 text(int(parts.text->size() > 255 ? 255 : parts.text->size()), parts.text->data(), STRtagOs);
        text.convertCharset(STRtagInternal);
        // Tokenized as the command's own lines hold it (a message's text keeps its brackets).
        if (int e = line.setParamFromText(0, ctx, text.chars(), text.length(), layout.paramKind))
            return keepError(DMreportError(e));
    }
    int r = CMDhandlerOf(uint16_t(command))(line, ctx, *context);
    if (r < firstErrorResult) {
        dmtrans* t = DMcurrentTrans();
        r = t && t->pendingError ? DMreportError(DMerrPending) : 0;
    } else {
        r = DMreportError(r);
    }
    return keepError(r);
}

int runForFlag(const extcallrec& call, int command, const commandParts& parts = {})
{
    runCommand(call, command, parts);
    return threadFlag();
}

// Runs the command with the list as the thread's current list, which is put back afterwards.
int runOnList(const extcallrec& call, const FVALREF& list, int command, const commandParts& parts)
{
    FVALREF before;
    const bool had = DMgetCurrentListRef(before);
    DMsetCurrentListRef(&list);
    runCommand(call, command, parts);
    DMsetCurrentListRef(had ? &before : nullptr);
    return threadFlag();
}

// The reference of a list field number, when it holds a list.
bool listField(const extcallrec& call, int field, FVALREF& out)
{
    if (!EXTCODElistRef(call, field, out))
        return false;
    fldvalbuf v;
    DMgetFieldVal(out, 0, 0, v);
    return v.type() == fftList;
}

int dataCommand(const extcallrec& call, int field, intptr_t kind, intptr_t option1, intptr_t option2)
{
    static constexpr int commands[] = {MCMDfind, MCMDfindFirst, MCMDfindOnCalculation,
                                       MCMDsingleFileFind, MCMDnext, MCMDprevious};
    if (kind < 0 || kind > 5)
        return threadFlag();
    FVALREF ref;
    commandParts parts;
    if (EXTCODErefOfNumber(call, field, ref))
        parts.field = &ref;
    parts.options = (option1 ? 1u : 0u) | (option2 ? 2u : 0u);
    return runForFlag(call, commands[kind], parts);
}

int listCommand(const extcallrec& call, int field, intptr_t text)
{
    FVALREF list;
    if (!listField(call, field, list) || !text)
        return 0;
    std::string t = EXTCODEcounted(text);
    commandParts parts;
    const size_t first = t.find_first_not_of(' ');
    if (first != std::string::npos && (t[first] == '/' || t[first] == '!')) {
        t.erase(first, 1);
        parts.options = 1;
    }
    parts.text = &t;
    runOnList(call, list, MCMDdefineListFromFields, parts);
    return 0;
}

int listOperation(const extcallrec& call, intptr_t operation, int field, intptr_t number)
{
    static constexpr int commands[] = {MCMDclearList,      MCMDaddListLine,    MCMDinsertListLine, MCMDdeleteListLine,
                                       MCMDcutListFromLine, MCMDreplaceListLine, MCMDsetLineCount};
    FVALREF list;
    if (!listField(call, field, list))
        return 0;
    if (operation == 7)
        return 1;
    if (operation < 0 || operation > 6)
        return 0;
    const std::string n = std::to_string(int32_t(number));
    commandParts parts;
    if (operation >= 2)
        parts.text = &n;
    return runOnList(call, list, commands[operation], parts);
}

// Runs the call that a call-method line put at the head of the context's queue at once.
int runQueuedCall(qcontext& context, const qevent* before, strxxx* errorText)
{
    qevent* queued = context.head();
    if (!queued || queued == before)
        return 0;
    int error = 0;
    int32_t returnValue = 0;
    str255 text;
    CTXrunUntilDone(&context, queued, error, text, returnValue);
    if (error && errorText)
        *errorText = text;
    return error;
}

int callMethod(const extcallrec& call, intptr_t text, int field, bool atOnce)
{
    qcontext* context = CTXthreadContext();
    if (!context || !text)
        return 0;
    const std::string t = EXTCODEcounted(text);
    FVALREF ref;
    commandParts parts;
    parts.text = &t;
    if (field && EXTCODErefOfNumber(call, field, ref))
        parts.field = &ref;
    const qevent* before = context->head();
    runCommand(call, MCMDcallMethod, parts);
    if (atOnce) {
        str255 errorText;
        if (int error = runQueuedCall(*context, before, &errorText)) {
            // The method's failure goes to the program's error report, not to the routine.
            ERRreportNoLocation(false, error, &errorText);
        }
    }
    WNDsetCursorType(WNDcursorArrow);
    return 0;
}

void copyOut(const strxxx& text, intptr_t out)
{
    if (!out)
        return;
    str255 os(text);
    os.convertCharset(STRtagOs);
    std::memcpy(reinterpret_cast<char*>(out), os.chars(), size_t(os.length()));
    reinterpret_cast<char*>(out)[os.length()] = 0;
}

// Service 70: a method named by its text, run at once; -1 when the text names none, -2 when it
// ends with an error.
int16_t runMethodByText(const extcallrec& call, intptr_t text, intptr_t errorOut)
{
    qcontext* context = CTXthreadContext();
    if (!context || !text)
        return -1;
    const std::string t = EXTCODEcounted(text);
    commandParts parts;
    parts.text = &t;
    const qevent* before = context->head();
    int& kept = EXTCODEhost().pendingError;
    const int keptBefore = kept;
    const int r = runCommand(call, MCMDcallMethod, parts);
    if (r) {
        kept = keptBefore;  // answered to the routine instead
        // A composed error has no text of its own number: its message was put together.
        str255 message;
        if (r == ERRcomposed)
            message = ERRcomposedText;
        else
            RESloadString(r, message);
        copyOut(message, errorOut);
        return -1;
    }
    if (context->head() == before) {
        copyOut(str255(), errorOut);
        return -1;
    }
    str255 errorText;
    if (int error = runQueuedCall(*context, before, &errorText)) {
        // A method error as the executor would have it: reported, and the routine told -2.
        ERRreportNoLocation(false, error, &errorText);
        return -2;
    }
    return 0;
}

// Service 63: a field looked up by number, or by name when the number is 0.
int16_t lookUpField(const extcallrec* call, uint8_t* rec)
{
    const int16_t state = EXTCODEget16(rec);
    if (state == -1) {
        EXTCODEput16(rec, 1);
        return 0;
    }
    if (state < 1)
        return 1;
    if (!call)
        return lookupNoCall;
    FVALREF ref;
    int16_t number = EXTCODEget16(rec + 2);
    if (number == 0) {
        if (rec[4] == 0)
            return lookupNoName;
        std::string name(reinterpret_cast<const char*>(rec + 5), rec[4]);
        number = EXTCODEnameNumber(*call, name);
        if (!number || !EXTCODErefOfNumber(*call, number, ref))
            return lookupNoSuchName;
        rec[5 + rec[4]] = 0;
    } else if (!EXTCODErefOfNumber(*call, number, ref)) {
        return lookupNoSuchName;
    }
    fldvalbuf v;
    DMgetFieldVal(ref, 0, 0, v);
    EXTCODEput16(rec + 2, number);
    EXTCODEput16(rec + 260, int16_t(v.type()));
    EXTCODEput16(rec + 262, int16_t(v.subtype()));
    EXTCODEput32(rec + 264, 0);
    return lookupFound;
}

// Services 26 and 27: the pending events run while a routine works. A break the user asks for
// meanwhile reaches the running methods: service 27 makes it the program's break request, as a
// loop line's look would have; service 26 allows one only when the thread does (its first
// option) and answers it to the routine.
int16_t pumpEvents(bool onlyAfterATick)
{
    static uint32_t lastPump = 0;
    const auto& pump = SVCshellServices().modalPump;
    if (!pump)
        return 0;
    const uint32_t now = TIMEticks();
    if (onlyAfterATick && now == lastPump)
        return 0;
    lastPump = now;
    const qthreadrec* record = THRVrecord();
    const bool interruptible = !onlyAfterATick || !record || record->options[0];
    const bool broke = pump(interruptible, false);
    if (broke && !onlyAfterATick)
        SYSsetBreakSeen(true);
    return onlyAfterATick && broke ? 1 : 0;
}

}  // namespace

bool EXTCODEcommandService(const extcallrec* call, int32_t service, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                           intptr_t p5, int16_t& answer)
{
    answer = 0;
    switch (service) {
    case 26: answer = pumpEvents(true); return true;
    case 27: pumpEvents(false); return true;
    case 63: answer = p1 ? lookUpField(call, reinterpret_cast<uint8_t*>(p1)) : 0; return true;
    default: break;
    }
    if (!call)
        return service == 11 || service == 12 || service == 13 || service == 14 || service == 22 || service == 23 ||
               service == 24 || (service >= 32 && service <= 37) || service == 43 || service == 44 || service == 70
                   ? (answer = service == 70 ? -1 : 0, true)
                   : false;
    const int field = int(int16_t(p1));
    switch (service) {
    case 11: answer = int16_t(dataCommand(*call, field, p2, p3, p4)); return true;
    case 12: {
        static constexpr int commands[] = {MCMDprepareForEdit, MCMDprepareForInsert, MCMDprepareForInsertKeeping};
        answer = p1 >= 0 && p1 <= 2 ? int16_t(runForFlag(*call, commands[p1])) : 0;
        return true;
    }
    case 13: answer = int16_t(runForFlag(*call, MCMDupdateFiles)); return true;
    case 14: answer = int16_t(runForFlag(*call, MCMDdeleteNoAsk)); return true;
    case 22:
        if (PRGisActive())
            PRGupdate(int32_t(p1), false, false);
        return true;
    case 23: runCommand(*call, MCMDcloseWorkingMessage, {}); return true;
    case 24: runCommand(*call, MCMDredrawWindows, {nullptr, nullptr, p1 ? 1u : 0u}); return true;
    case 32: {
        if (!p1) {
            runCommand(*call, MCMDclearMainFile, {});
            return true;
        }
        const std::string t = EXTCODEcounted(p1);
        runCommand(*call, MCMDclearNamedFiles, {nullptr, &t, 0});
        return true;
    }
    case 33: {
        const std::string t = EXTCODEcounted(p1);
        runCommand(*call, MCMDsetMainFile, {nullptr, &t, 0});
        return true;
    }
    case 34: listCommand(*call, field, p2); return true;
    case 35: callMethod(*call, p1, 0, false); return true;
    case 36: {
        static constexpr int commands[] = {MCMDokMessage, MCMDyesNoMessage, MCMDnoYesMessage};
        if (p1 < 0 || p1 > 2)
            return true;
        const std::string t = EXTCODEcounted(p2);
        answer = int16_t(runForFlag(*call, commands[p1], {nullptr, &t, (p3 ? 1u : 0u) | (p4 ? 2u : 0u)}));
        return true;
    }
    case 37: {
        const std::string t = EXTCODEcounted(p1);
        const uint32_t options = (p2 ? 1u : 0u) | (p3 ? 2u : 0u) | (p4 ? 4u : 0u) | (p5 ? 8u : 0u);
        runCommand(*call, MCMDworkingMessage, {nullptr, &t, options});
        return true;
    }
    case 43: answer = int16_t(listOperation(*call, p1, int(int16_t(p2)), p3)); return true;
    case 44: callMethod(*call, p1, int(int16_t(p2)), true); return true;
    case 70: answer = runMethodByText(*call, p1, p2); return true;
    default: return false;
    }
}

int EXTCODEtakePendingError()
{
    int& kept = EXTCODEhost().pendingError;
    const int e = kept;
    kept = 0;
    return e;
}
