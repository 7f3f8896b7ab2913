// Messages and queued user events: see usercommands.h.
#include "exec/usercommands.h"

#include <vector>

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/errnums.h"
#include "core/keys.h"
#include "core/registry.h"
#include "core/services.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "platform/shell.h"
#include "values/fldval.h"

namespace {

const EXECfields& fields() { return EXECserviceTable().fields; }

bool onMain(const qcontext& context) { return &context == CTXmain(); }

// ---- message boxes

// Icons of the box layer.
constexpr int iconQuestion = 32;
constexpr int iconInformation = 64;

// Whether a person may be there to answer: in server mode the boxes keep the shell's answers.
bool windowMode() { return !APPserverMode() && !APPcommandLineHasServerSwitch(APPstartup().commandLine); }

// The calculation in front of the line's options (the box's caption, the working message's animation
// text) as text; empty when the line has none.
void lineCalculationText(seqnrec& line, const RECREF& ctx, strxxx& out)
{
    out.set("", 0, out.tag());
    fldval v;
    FVALREF ref;
    line.readRefA(ctx, ref);
    if (!ref.isNull()) {
        DMgetFieldVal(ref, 0, 0, v);
        v.getChar(out);
        return;
    }
    int kind;
    const uint8_t* tokens;
    int32_t n;
    line.getNumberTokens(kind, tokens, n);
    if (!tokens || n <= 0)
        return;
    if (n == 1 && kind >= 100) {
        FVALREF shortRef(kind, int16_t(tokens[0]));
        shortRef.context = ctx;
        DMgetFieldVal(shortRef, 0, 0, v);
    } else if (DMevalCalc(ctx, kind, tokens, n, CALCasProduced, 255, v)) {
        return;
    }
    v.getChar(out);
}

// The box's text with its lines broken where the text itself says "//": a value put in by square
// brackets keeps its own "//" (a path, a note typed by the user).
int messageText(seqnrec& line, const RECREF& ctx, strxxx& out)
{
    out.set("", 0, out.tag());
    int kind;
    const uint8_t* d;
    int32_t n;
    line.readParam(0, kind, d, n);
    if (!d || n <= 0)
        return 0;
    CALCparam p;
    p.context = &ctx;
    p.kind = int16_t(kind);
    p.data = d;
    p.length = n;
    p.breakLines = true;
    fldval v;
    if (int e = CALCevaluate(DMcurrentTrans(), p, CALCasProduced, 255, v))
        return e;
    v.getChar(out);
    return 0;
}

int messageBox(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (!onMain(context))
        return ASSIGNerrMainOnly;
    str255 text, caption;
    const bool pendingBefore = context.pending() != 0;
    if (int e = messageText(line, ctx, text))
        return e;
    lineCalculationText(line, ctx, caption);
    // A calculation of the text that failed is the line's error: the box is not shown with the
    // failed part missing.
    if (!pendingBefore && context.pending())
        return EXECgoOn;
    int kind = line.command() - 140;  // 0 OK, 1 Yes/No, 2 No/Yes
    bool yes;
    if (fields().messageBox && windowMode()) {
        yes = fields().messageBox(kind, caption, text, line.hasOption(2), line.hasOption(1), line.hasOption(3));
    } else {
        int icon = line.hasOption(1) ? (kind == 0 ? iconInformation : iconQuestion) : 0;
        if (line.hasOption(2))
            SYSbeep();
        // The shell's box offers no Cancel: an OK box is always accepted.
        yes = APPmessageBox(text, caption, kind, icon, true) || kind == 0;
    }
    context.record.flag = yes ? 1 : 0;
    return EXECgoOn;
}

int bell(seqnrec&, RECREF&, qcontext& context)
{
    if (!onMain(context))
        return ASSIGNerrMainOnly;
    SYSbeep();
    return EXECgoOn;
}

// ---- the working message

// The serial of the call whose working message is open (0: none of ours).
uint32_t workingOwner = 0;

bool workingShown()
{
    return workingOwner && SVCask(SVCeventServices().workingShown, true) &&
           SVCserviceTable().locale.workingOpen != nullptr;
}

int working(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (!onMain(context))
        return ASSIGNerrMainOnly;
    str255 text;
    if (int e = line.getParamText(ctx, text))
        return e;
    const LOCservices& loc = SVCserviceTable().locale;
    methodcall* c = EXECcallOf(ctx);
    uint32_t serial = c ? c->serial : 0;
    if (fields().workingMessage) {
        str255 spec;
        lineCalculationText(line, ctx, spec);
        if (!(workingShown() && workingOwner == serial))
            SYSsetBreakSeen(false);
        const uint32_t options = (line.hasOption(1) ? 1u : 0u) | (line.hasOption(2) ? 2u : 0u);
        const int e = fields().workingMessage(spec, text, options, serial);
        workingOwner = serial;
        // An animation text that could not be used is the command's error (the window is open).
        if (e)
            return e;
    } else if (workingShown() && workingOwner == serial) {
        SVCtell(loc.workingUpdate, text);
    } else if (loc.workingOpen) {
        loc.workingOpen(text);
        SYSsetBreakSeen(false);
        workingOwner = serial;
    }
    // A cancel by the user becomes the method's current error.
    if (SYSpollEvents(true, 0, false)) {
        str255 none;
        RTsetErrCode(ASSIGNerrAborted, &none);
    }
    return EXECgoOn;
}

int closeWorking(seqnrec&, RECREF&, qcontext& context)
{
    if (!onMain(context))
        return ASSIGNerrMainOnly;
    SVCtell(SVCserviceTable().locale.workingClose);
    workingOwner = 0;
    return EXECgoOn;
}

int workingText(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (!onMain(context))
        return ASSIGNerrMainOnly;
    methodcall* c = EXECcallOf(ctx);
    if (!c || !workingShown() || workingOwner != c->serial)
        return EXECgoOn;
    str255 text;
    if (int e = line.getParamText(ctx, text))
        return e;
    SVCtell(SVCserviceTable().locale.workingUpdate, text);
    return EXECgoOn;
}

int prompt(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (!onMain(context))
        return ASSIGNerrMainOnly;
    str255 text;
    if (int e = line.getParamText(ctx, text))
        return e;
    FVALREF target;
    line.readRefA(ctx, target);
    uint32_t options = 0;
    for (int n = 1; n <= 5; ++n)
        if (line.hasOption(n))
            options |= 1u << (n - 1);
    qevent* request = fields().promptRequest ? fields().promptRequest(text, target, options) : nullptr;
    if (!request)
        return EXECgoOn;
    if (methodcall* c = EXECcallOf(ctx))
        c->pushOnContext(request);
    else
        context.pushHead(request);
    return EXECgoOn;
}

// ---- queued user events

// Collects the events of one command and adds them, in order, where the user's events go on the
// running context (qcontext::userEventPlace). Nothing is added when one of them cannot be made.
class eventBatch {
public:
    explicit eventBatch(qcontext& context) : context_(context) {}
    ~eventBatch()
    {
        for (qevent* e : events_)
            delete e;
    }
    qevent* add(int code, void* field, int key, int modifiers, int32_t v1 = 0, int32_t v2 = 0)
    {
        qevent* e = fields().makeEvent ? fields().makeEvent(code, field, key, modifiers, v1, v2) : nullptr;
        if (e)
            events_.push_back(e);
        else
            failed_ = true;
        return e;
    }
    void separator() { events_.push_back(new qeventqueue(false)); }
    void commit()
    {
        if (!failed_) {
            context_.queueUserEvents(events_.data(), events_.size());
            events_.clear();
        }
    }

private:
    qcontext& context_;
    std::vector<qevent*> events_;
    bool failed_ = false;
};

// The Shift, Alt and Ctrl keys as they are now (bits 0, 1 and 2).
int modifiersNow()
{
    const auto& down = SVCshellServices().isKeyDown;
    int m = 0;
    if (SVCask(down, false, 16, false))
        m |= 1;
    if (SVCask(down, false, 18, false))
        m |= 2;
    if (SVCask(down, false, 17, false))
        m |= 4;
    return m;
}

bool lineItem(seqnrec& line, const RECREF& ctx, int n, fldval& out) { return ASSIGNlineItem(line, ctx, n, out) == 0; }

// The field that the line names in the current window, or null.
void* namedField(seqnrec& line, const RECREF& ctx, bool mustAcceptEntry)
{
    fldval name;
    if (!fields().findField || !lineItem(line, ctx, 1, name))
        return nullptr;
    str255 text;
    name.getChar(text);
    return text.isEmpty() ? nullptr : fields().findField(text, mustAcceptEntry);
}

// The Escape key, typed as a character or as the virtual key.
bool isEscape(int key)
{
    const int code = key >> 8, flags = key & 0xFF;
    return (flags & qkeyCode::virtualKey) ? code == VCHescape : code == USERkeyEscape;
}

// 399 Escape, 404 the keypad's Enter, 406 Tab (option 1: with Shift) and 407 the quit command.
int keyEvent(seqnrec& line, RECREF&, qcontext& context)
{
    eventBatch batch(context);
    const int now = modifiersNow();
    switch (line.command()) {
    case MCMDqueueCancel: batch.add(USERcodeKey, nullptr, USERkeyOf(VCHescape, qkeyCode::virtualKey), now); break;
    case MCMDqueueOK: batch.add(USERcodeKey, nullptr, USERkeyOf(VCHkeypadEnter, qkeyCode::virtualKey), now); break;
    case MCMDqueueTab:
        batch.add(USERcodeKey, nullptr, USERkeyOf(VCHtab, qkeyCode::virtualKey), line.hasOption(1) ? qkeyCode::shift : 0);
        batch.separator();
        break;
    default: batch.add(USERcodeClose, nullptr, 0, 0, ACMDquit); break;  // MCMDqueueClose
    }
    batch.commit();
    return EXECgoOn;
}

// 403: the keys of the line or the characters of its calculation's text, as plain keys. The
// line holds a head byte, then 0 and the keys (code and flags, a byte each), or 1 and the
// calculation's tokens.
int typeKeys(seqnrec& line, RECREF& ctx, qcontext& context)
{
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (!data || length < 3)
        return EXECgoOn;
    constexpr int32_t body = 2;
    std::vector<int> keys;
    if (data[1] != USERtypedCalculation) {
        for (int32_t p = body; p + 1 < length; p += 2)
            keys.push_back(USERkeyOf(data[p], data[p + 1]));
    } else {
        fldval v;
        if (int e = DMevalCalc(ctx, 1, data + body, length - body, CALCasProduced, 255, v))
            return e;
        str255 text;
        v.getChar(text);
        for (int i = 0; i < text.length(); ++i)
            keys.push_back(USERkeyOf(text.chars()[i], 0));
    }
    eventBatch batch(context);
    for (int key : keys) {
        batch.add(USERcodeKey, nullptr, key, 0);
        if (isEscape(key))
            batch.separator();
    }
    batch.commit();
    return EXECgoOn;
}

int fieldEntry(seqnrec& line, RECREF& ctx, qcontext& context)
{
    void* field = namedField(line, ctx, true);
    if (!field)
        return EXECgoOn;
    eventBatch batch(context);
    batch.add(USERcodeSetCurrent, field, 0, 0);
    if (line.command() == MCMDqueueFieldEnter)
        batch.add(USERcodeEnter, field, 0, 0);
    batch.separator();
    batch.commit();
    return EXECgoOn;
}

int fieldClick(seqnrec& line, RECREF& ctx, qcontext& context)
{
    void* field = namedField(line, ctx, false);
    if (!field)
        return EXECgoOn;
    const uint16_t command = line.command();
    eventBatch batch(context);
    qevent* setCurrent = nullptr;
    if (command == MCMDqueueClick || command == MCMDqueueClick402)
        setCurrent = batch.add(USERcodeSetCurrent, field, 0, 0);
    // A user's click that the current field refuses is refused once: when the field will not be
    // left for the set-current, the clicks behind it go too.
    auto tie = [&](qevent* click) {
        if (setCurrent && click && fields().tieToSetCurrent)
            fields().tieToSetCurrent(setCurrent, click);
    };
    // The click says when a click on a line or cell follows it: a list takes that one alone.
    fldval first, second;
    const bool onLine = lineItem(line, ctx, 2, first);
    tie(batch.add(USERcodeClick, field, 0, 0, onLine ? 1 : 0));
    if (onLine) {
        bool two = lineItem(line, ctx, 3, second);
        tie(batch.add(USERcodeClickValues, field, 0, 0, first.getLong(), two ? second.getLong() : 0));
    }
    if (command == MCMDqueueDoubleClick)
        tie(batch.add(USERcodeDoubleClick, field, 0, 0));
    batch.commit();
    return EXECgoOn;
}

int fieldScroll(seqnrec& line, RECREF& ctx, qcontext& context)
{
    void* field = namedField(line, ctx, false);
    if (!field)
        return EXECgoOn;
    fldval times;
    int32_t count = lineItem(line, ctx, 2, times) ? times.getLong() : 1;
    if (count < 1)
        return EXECgoOn;
    if (count > 10000)
        count = 10000;  // what a scroll bar can take; more only fills the queue
    int direction = line.getParamLong(ctx);
    int key = SVCask(fields().scrollKey, 0, field, direction, line.hasOption(4));
    eventBatch batch(context);
    batch.add(USERcodeSetCurrent, field, 0, 0);
    for (int32_t i = 0; i < count; ++i)
        batch.add(USERcodeScroll, field, key, 0, direction);
    batch.commit();
    return EXECgoOn;
}

}  // namespace

void USERcontribute()
{
    for (int command : {MCMDokMessage, MCMDyesNoMessage, MCMDnoYesMessage})
        CMDsetHandler(command, messageBox);
    CMDsetHandler(MCMDworkingMessage, working);
    CMDsetHandler(MCMDbell, bell);
    CMDsetHandler(MCMDcloseWorkingMessage, closeWorking);
    CMDsetHandler(MCMDworkingText, workingText);
    CMDsetHandler(MCMDprompt, prompt);
    for (int command : {MCMDqueueCancel, MCMDqueueOK, MCMDqueueTab, MCMDqueueClose})
        CMDsetHandler(command, keyEvent);
    CMDsetHandler(MCMDqueueTypedKeys, typeKeys);
    CMDsetHandler(MCMDqueueFieldEnter, fieldEntry);
    CMDsetHandler(MCMDqueueSetCurrent, fieldEntry);
    for (int command : {MCMDqueueClick, MCMDqueueClick402, MCMDqueueClickHere, MCMDqueueDoubleClick})
        CMDsetHandler(command, fieldClick);
    CMDsetHandler(MCMDqueueScroll, fieldScroll);
    CMDsetHandler(MCMDqueueScroll457, fieldScroll);
}
