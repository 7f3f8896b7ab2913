// The message box family: see messageboxes.h.
#include "windows/messageboxes.h"

#include "core/errors.h"
#include "core/services.h"
#include "core/texts.h"
#include "library/openlibs.h"
#include "os/display.h"
#include "platform/msgbox.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "values/fldval.h"

namespace {

// One instance serves the whole program. When both are set, suppressed wins over the answerer,
// because show tests it first. cancelled describes the latest box only.
struct State {
    bool suppressed = false;
    bool cancelled = false;
    MSGanswerer answerer;
};

State& state()
{
    // Built on the first call, so the state is ready even for a caller that runs during static
    // initialisation.
    static State s;
    return s;
}

constexpr int idCancel = 2, idYes = 6;
// The shell box's icons.
constexpr int iconQuestion = 32, iconInformation = 64;

// The conversion works in place, so it is done on a copy and the caller's text keeps its character
// set.
std::string osText(const strxxx& s)
{
    str255 copy(s);
    copy.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

// Every box of the family comes through here and goes to the first place that applies: the trace
// log, the answerer, the host's box, then the platform's box. The result is true only for Yes;
// each path guards against a Yes from an OK box.
bool show(int kind, const strxxx& caption, int textNumber, const strxxx* text, bool beep, bool icon, bool withCancel,
          bool linesBroken = false)
{
    State& s = state();
    // Cleared before any path is taken, so that a box without Cancel, or one that is not shown,
    // cannot leave the previous box's Cancel behind.
    s.cancelled = false;
    str255 none;
    // The cast gives both arms the same type, so the reference binds to the string itself and no
    // copy is made. none must live as long as given.
    const strxxx& given = text ? *text : static_cast<const strxxx&>(none);
    if (s.suppressed) {
        str255 message;
        WNDmessageText(textNumber, given, message, linesBroken);
        // Without a trace function the message is dropped, but the answer below stays the same.
        if (const auto& trace = SVCserviceTable().debugger.addTraceLine) {
            str255 head;
            RESloadString(MSGsuppressedText, head);
            trace(head, message, false, false);
        }
        // The default button's answer: Yes for MSGkindYesNo, No for MSGkindNoYes, and false for an
        // OK box.
        return kind == MSGkindYesNo;
    }
    if (s.answerer) {
        MSGbox box;
        box.kind = kind;
        box.caption = osText(caption);
        str255 message;
        WNDmessageText(textNumber, given, message, linesBroken);
        box.message = osText(message);
        box.beep = beep;
        box.icon = icon;
        box.withCancel = withCancel;
        const int answer = s.answerer(box);
        // A 2 counts as Cancel only when the box offered that button; without it the answer is
        // simply not Yes. An answer of 7 gives false here and below, which is how No differs from
        // Cancel.
        s.cancelled = withCancel && answer == idCancel;
        return kind != MSGkindOk && answer == idYes;
    }
    // Outside server mode a shell box that the program was given (an embedding host's, a test's)
    // takes the message, as it does for every other box of the program.
    const SHELLboxes& boxes = PLATserviceTable().boxes;
    // Either the mode or the switch on the command line is enough, so the host's box is passed
    // over even if only the switch says server.
    const bool server = APPserverMode() || APPcommandLineHasServerSwitch(APPstartup().commandLine);
    if (!server && boxes.messageBox) {
        str255 message;
        WNDmessageText(textNumber, given, message, linesBroken);
        // The host's box takes neither the beep nor the Cancel button, so cancelled stays false on
        // this path. With an icon, kind 0 gets 64 (information) and kinds 1 and 2 get 32
        // (question).
        const bool yes = boxes.messageBox(message, caption, kind, icon ? (kind ? iconQuestion : iconInformation) : 0);
        return kind != MSGkindOk && yes;
    }
    // The platform's box is given the number and the text and not a finished message, unlike the
    // paths above.
    const bool yes = WNDmessageBox(kind, caption, textNumber, given, icon ? 1 : 0, beep ? 1 : 0,
                                   withCancel ? 1 : 0, linesBroken);
    s.cancelled = withCancel && WNDmessageBoxCancelled();
    return kind != MSGkindOk && yes;
}

}  // namespace

void MSGcaption(strxxx& out)
{
    str80 caption;
    RESloadString(APPlibOptionFlag() ? MSGbrandedNameText : MSGproductNameText, caption);
    out = caption;
}

bool MSGshowBox(int kind, int textNumber, const strxxx* text, bool beep, bool icon, bool withCancel)
{
    str255 caption;
    MSGcaption(caption);
    // An empty text counts as none. With number 12 and an empty text, show gets 12 and null; with
    // number 12 and "Stop", it gets 0 and "Stop".
    const bool hasText = text && !text->isEmpty();
    return show(kind, caption, hasText ? 0 : textNumber, hasText ? text : nullptr, beep, icon, withCancel);
}

bool MSGshowTexts(int kind, const strxxx& caption, const strxxx& message, bool beep, bool icon, bool withCancel)
{
    // Only the caption has a fallback. The message goes on as it is, even when empty, since there
    // is no text number to take its place.
    if (caption.isEmpty()) {
        str255 product;
        MSGcaption(product);
        return show(kind, product, 0, &message, beep, icon, withCancel);
    }
    return show(kind, caption, 0, &message, beep, icon, withCancel);
}

bool MSGshowValues(int kind, fldval& caption, fldval& message, bool beep, bool icon, bool withCancel)
{
    str255 c, m;
    caption.getChar(c);
    message.getChar(m);
    return MSGshowTexts(kind, c, m, beep, icon, withCancel);
}

// Ask before the next box of the family opens, because show clears the answer at its start.
bool MSGlastCancelled() { return state().cancelled; }

bool MSGshowCommandBox(int kind, const strxxx& caption, const strxxx& message, bool beep, bool icon, bool withCancel)
{
    // The message commands break the text's lines themselves (not at a "//" of a value put in).
    str255 product;
    // product is declared outside the test because show uses it by reference when the caption is
    // empty.
    if (caption.isEmpty())
        MSGcaption(product);
    const bool yes = show(kind, caption.isEmpty() ? product : caption, 0, &message, beep, icon, withCancel, true);
    // show answers false for every OK box, so the answer is taken from Cancel instead. A
    // suppressed OK box therefore answers true: nothing set cancelled.
    return kind == MSGkindOk ? !state().cancelled : yes;
}

// The number forms pass a null text, so MSGshowBox keeps the number. The names tell the kind, the
// icon and the Cancel button, in the order of the arguments.
bool MSGokText(int n, bool beep) { return MSGshowBox(MSGkindOk, n, nullptr, beep, false, false); }
bool MSGyesNoText(int n, bool beep) { return MSGshowBox(MSGkindYesNo, n, nullptr, beep, false, false); }
bool MSGnoYesText(int n, bool beep) { return MSGshowBox(MSGkindNoYes, n, nullptr, beep, false, false); }
bool MSGyesNoTextIcon(int n, bool beep) { return MSGshowBox(MSGkindYesNo, n, nullptr, beep, true, false); }
bool MSGnoYesTextIcon(int n, bool beep) { return MSGshowBox(MSGkindNoYes, n, nullptr, beep, true, false); }
bool MSGyesNoCancelTextIcon(int n, bool beep) { return MSGshowBox(MSGkindYesNo, n, nullptr, beep, true, true); }
bool MSGnoYesCancelTextIcon(int n, bool beep) { return MSGshowBox(MSGkindNoYes, n, nullptr, beep, true, true); }
// The text forms pass number 0, so an empty text leaves the box with number 0 and no text.
bool MSGok(const strxxx& t, bool beep) { return MSGshowBox(MSGkindOk, 0, &t, beep, false, false); }
bool MSGyesNo(const strxxx& t, bool beep) { return MSGshowBox(MSGkindYesNo, 0, &t, beep, false, false); }
bool MSGnoYes(const strxxx& t, bool beep) { return MSGshowBox(MSGkindNoYes, 0, &t, beep, false, false); }
bool MSGokIcon(const strxxx& t, bool beep) { return MSGshowBox(MSGkindOk, 0, &t, beep, true, false); }
bool MSGyesNoIcon(const strxxx& t, bool beep) { return MSGshowBox(MSGkindYesNo, 0, &t, beep, true, false); }
bool MSGyesNoCancelIcon(const strxxx& t, bool beep) { return MSGshowBox(MSGkindYesNo, 0, &t, beep, true, true); }
bool MSGnoYesCancelIcon(const strxxx& t, bool beep) { return MSGshowBox(MSGkindNoYes, 0, &t, beep, true, true); }
bool MSGdataQuestion(const strxxx& t) { return MSGshowBox(MSGkindNoYes, 0, &t, false, true, false); }

void MSGshowMessage(const strxxx& text)
{
    // Only an error report comes to a box here. The kernel's other notices through this member
    // (a localisation file that cannot be read, a file that cannot be suspended) were never shown,
    // and a box at every start that nobody expects would hold the program until answered.
    if (!ERRreportShowing())
        return;
    State& s = state();
    // This must stay the same test as in show; otherwise a message could be judged answerable here
    // and then go to a different place there.
    const bool server = APPserverMode() || APPcommandLineHasServerSwitch(APPstartup().commandLine);
    const bool hostBox = !server && PLATserviceTable().boxes.messageBox;
    const bool display = !server && os::displayDriverName() == "x11";
    // An answerer or a host's box is enough to go on to MSGokIcon. Failing both, it takes an x11
    // display with boxes not suppressed.
    if (!s.answerer && !hostBox && (!display || s.suppressed)) {
        // Nobody would answer a box: the reporter's own line (and event-log record) keeps the
        // error's number.
        ERRwriteUnanswered(text);
        return;
    }
    MSGokIcon(text, false);
}

// The answerer stays set while boxes are suppressed and takes over again once this is turned off.
void MSGsetSuppressed(bool suppressed) { state().suppressed = suppressed; }
bool MSGsuppressed() { return state().suppressed; }
// An empty function removes the answerer, since show tests it before calling.
void MSGsetAnswerer(MSGanswerer answerer) { state().answerer = std::move(answerer); }
