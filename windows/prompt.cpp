// The modal message and prompt windows: see prompt.h.
#include "windows/prompt.h"

#include <algorithm>
#include <cctype>

#include "calc/services.h"
#include "core/command.h"
#include "core/errors.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/threadctx.h"
#include "fields/buttons.h"
#include "fields/drag.h"
#include "fields/tree.h"
#include "os/display.h"
#include "os/input.h"
#include "os/message.h"
#include "platform/gdifonts.h"
#include "platform/msgbox.h"
#include "platform/gditext.h"
#include "platform/shell.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/libpassword.h"
#include "windows/messageboxes.h"
#include "windows/winst.h"

namespace {

struct State {
    // The open prompt, or null. MISCrunPromptWindow sets it and the window's destructor clears it,
    // and a second prompt is refused while it is set.
    miscpromptwindow* prompt = nullptr;
    // Negative means no override: MISCinteractive then decides from the display and server mode. 0
    // forces no, and any positive value forces yes.
    int interactive = -1;
    bool lastAccepted = false;
};

State& state()
{
    static State s;
    return s;
}

std::string textOf(const strxxx& t)
{
    str255 copy(t);
    return std::string(copy.cstring(STRtagOs), size_t(copy.length()));
}

// A null field is passed over, so callers need not test what WNDfieldByNumber gave them.
void setFieldText(fldbasic* f, const std::string& text)
{
    if (f)
        FLDsetText(f, STRtagOs, text.data(), int32_t(text.size()), true);
}

void place(fldbasic* f, const qrect& r)
{
    // The edges of a qrect are inclusive, hence the + 1: left 10 and right 84 make a width of 75.
    if (f && f->fieldWindow)
        WNDmoveWindow(f->fieldWindow, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, 1);
}

int32_t textWidth(const std::string& s)
{
    // The length is passed as 16 bits, so it is capped at 65535 and not allowed to wrap round to a
    // small number.
    return s.empty() ? 0 : GDItextWidth(s.data(), uint16_t(std::min<size_t>(s.size(), 0xFFFF)), &GDIdialogFont);
}

int32_t lineHeight()
{
    // At least 8 pixels, so that the layout keeps some height even if the font reports none.
    return std::max<int32_t>(GDIfontPart(&GDIdialogFont, GDIdialogFont.style, eGDIfontLineHeight), 8);
}

// Whether a window is the modal window or lies inside it.
bool within(os::Win top, os::Win w) { return w == top || os::winIsChild(top, w); }

// The field whose layer window is w (or holds it), among the children of root.
fldbasic* fieldOfWindow(fldbasic* root, os::Win w)
{
    // Only direct children are compared. A click on a window nested inside a field still finds
    // that field, because within accepts descendants.
    for (fldbasic* f = root->firstChild; f; f = f->nextSibling)
        if (f->fieldWindow && within(f->fieldWindow, w))
            return f;
    return nullptr;
}

// The modal loop of one of these windows until done: keys to onKey, clicks (the release) inside
// it to onClick with the window clicked; other windows get no input (the shell's modal loop).
void runModal(os::Win top, const bool& done, const std::function<void(const os::Msg&)>& onKey,
              const std::function<void(os::Win target)>& onClick)
{
    // Only the release of the left button counts as a click; the other messages handed to this
    // handler are ignored. done is held by reference, so a handler ends the loop by setting the
    // variable that was passed in.
    WNDmodalLoop(top, done, onKey, [&](const os::Msg& m) {
        if (m.id == os::msg::lButtonUp)
            onClick(m.win);
    });
}

}  // namespace

// ---- requests

MISCmessageRequest::MISCmessageRequest(const strxxx& t, int label) : text(textOf(t)), labelNumber(label) {}

std::unique_ptr<MISCpromptRequest> MISCpromptRequest::fromLine(const strxxx& text, const FVALREF& target,
                                                                uint32_t options)
{
    auto r = std::make_unique<MISCpromptRequest>();
    r->text = textOf(text);
    r->target = target;
    r->hasTarget = true;
    // Option n is bit n - 1. With options 6 (binary 110), options 2 and 3 are set, which gives
    // Cancel and upper-casing without a beep.
    auto opt = [&](int n) { return (options >> (n - 1)) & 1u; };
    auto flag = [&](int n, int bit) { return opt(n) ? bit : 0; };
    // MISCflagMethodLine is set whatever the options are. It makes MISCrunPromptWindow report the
    // outcome in the thread record's flag when the request has no accepted byte.
    r->flags = MISCflagMethodLine | flag(1, MISCflagBeep) | flag(2, MISCflagCancel) | flag(3, MISCflagUpper) |
               flag(4, MISCflagPassword) | flag(5, MISCflagStacked);
    return r;
}

// Splits "message/title/icon/maximum length". For example "Name//again/Title/1/8" gives the lines
// "Name" and "again", the title "Title", icon 1 and maximum 8. Parts that are left out keep the
// defaults of MISCpromptParts.
MISCpromptParts MISCsplitPrompt(const std::string& text)
{
    MISCpromptParts p;
    std::vector<std::string> parts(1);
    std::string line;
    size_t i = 0;
    // Part 1, the message: "//" breaks its line and the split goes on after it.
    for (; i < text.size(); ++i) {
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            p.lines.push_back(line);
            line.clear();
            // Together with the loop's own step this passes both slashes. In "a///b" the first two
            // break the line and the third ends the message.
            ++i;
            continue;
        }
        if (text[i] == '/')
            break;
        line += text[i];
    }
    // The last line is added even when empty, so there is always at least one line.
    p.lines.push_back(line);
    std::vector<std::string> rest;
    if (i < text.size()) {
        std::string cur;
        // The loop runs one step past the last character so that the final part is added as well.
        // From here on "//" is no line break but two separators with an empty part between them.
        for (++i; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == '/') {
                rest.push_back(cur);
                cur.clear();
            } else {
                cur += text[i];
            }
        }
    }
    // Reads leading spaces, an optional minus and digits, and stops at the first other character:
    // "12ab" gives 12, " -5" gives -5 and "x" gives 0. Capping at 100000000 on each digit keeps a
    // long row of digits from overflowing.
    auto num = [](const std::string& s) {
        long long v = 0;
        bool any = false, neg = false;
        size_t k = 0;
        while (k < s.size() && s[k] == ' ')
            ++k;
        if (k < s.size() && s[k] == '-')
            neg = true, ++k;
        for (; k < s.size() && std::isdigit(uint8_t(s[k])); ++k)
            any = true, v = std::min<long long>(v * 10 + (s[k] - '0'), 100000000);
        return any ? int32_t(neg ? -v : v) : 0;
    };
    if (rest.size() > 0)
        p.title = rest[0];
    if (rest.size() > 1)
        p.icon = num(rest[1]);
    if (rest.size() > 2) {
        p.maxLength = num(rest[2]);
        // A maximum of 0, a negative one or one that is no number means practically no limit.
        if (p.maxLength < 1)
            p.maxLength = 100000000;
    }
    return p;
}

// ---- the prompt window

miscpromptwindow::miscpromptwindow(const FLDCREATE* record) : fldDialogWindow(record) {}

miscpromptwindow::~miscpromptwindow()
{
    // Clears the pointer only if it is this window's, so that a window that was never registered
    // does not unregister the open prompt.
    if (state().prompt == this)
        state().prompt = nullptr;
}

void miscpromptwindow::showEntry()
{
    // entry keeps the real text and only the field gets the stars, one for each byte. The
    // validator and the stored value never see them.
    setFieldText(entryField, request && (request->flags & MISCflagPassword) ? std::string(entry.size(), '*') : entry);
}

void miscpromptwindow::type(char ch)
{
    // A selected entry is replaced by the first character typed. This comes before the length
    // test, so a full but selected entry can still be typed over.
    if (selected) {
        entry.clear();
        selected = false;
    }
    if (int32_t(entry.size()) >= parts.maxLength)
        return;
    // Upper-cased before it is stored, so the validator and the target get the same text as the
    // field.
    if (request && (request->flags & MISCflagUpper))
        ch = char(std::toupper(uint8_t(ch)));
    entry += ch;
    showEntry();
}

void miscpromptwindow::backspace()
{
    // With the entry selected the whole text goes; otherwise only its last byte does.
    if (selected) {
        entry.clear();
        selected = false;
    } else if (!entry.empty()) {
        entry.pop_back();
    }
    showEntry();
}

void miscpromptwindow::cancel()
{
    // Escape arrives here even when the prompt has no Cancel button, and then the window has to
    // stay open.
    if (!cancelVisible) {
        os::displayBeep();
        return;
    }
    // acceptedValue stays false, which is how MISCrunPromptWindow tells giving up from OK.
    done = true;
}

// The validator comes first and sees the whole entry; only an accepted entry is stored, and only
// then does done end the modal loop.
void miscpromptwindow::ok()
{
    bool accept = true;
    if (request && request->validate)
        accept = request->validate(entry);
    if (!accept) {
        // Refused: the window stays with the entry's text selected, ready to be typed over.
        selected = true;
        // The entry is kept, but the next character or backspace clears it because selected is
        // set.
        ++refusals;
        return;
    }
    if (request) {
        str255 text;
        // The stored text is cut at 255 bytes, the most a str255 takes, even if the maximum length
        // allows more.
        text.set(entry.data(), int(std::min<size_t>(entry.size(), 255)), STRtagOs);
        // value wins over the target variable. With neither, as for the library password, the
        // validator is the only one to get the text.
        if (request->value) {
            request->value->setChar(text, 0);
        } else if (request->hasTarget && CALCdataOps().assign) {
            fldval v;
            v.setChar(text, 0);
            CALCdataOps().assign(DMcurrentTrans(), request->target, v, 0);
        }
    }
    acceptedValue = true;
    done = true;
}

miscpromptwindow* MISCpromptWindow() { return state().prompt; }

void MISCsetInteractive(int s) { state().interactive = s; }

// A setting of 0 or more decides alone. Otherwise a prompt needs the x11 display and neither
// server mode nor the server switch on the command line.
bool MISCinteractive()
{
    if (state().interactive >= 0)
        return state().interactive != 0;
    return os::displayDriverName() == "x11" && !APPserverMode() &&
           !APPcommandLineHasServerSwitch(APPstartup().commandLine);
}

bool MISClastPromptAccepted() { return state().lastAccepted; }

namespace {

// The initial value: the request's value, or the variable's as text; cut to the maximum and
// upper-cased when asked.
void fillInitialEntry(miscpromptwindow* w, uint32_t flags)
{
    // The same order as in miscpromptwindow::ok: the value first, then the target, so the prompt
    // shows what it will later overwrite.
    if (w->request->value) {
        str255 t;
        w->request->value->getChar(t);
        w->entry = textOf(t);
    } else if (w->request->hasTarget && CALCdataOps().read) {
        fldval v;
        CALCdataOps().read(DMcurrentTrans(), w->request->target, v);
        str255 t;
        v.getChar(t);
        w->entry = textOf(t);
    }
    if (int32_t(w->entry.size()) > w->parts.maxLength)
        w->entry.resize(size_t(w->parts.maxLength));
    if (flags & MISCflagUpper)
        std::transform(w->entry.begin(), w->entry.end(), w->entry.begin(),
                       [](char c) { return char(std::toupper(uint8_t(c))); });
    // An initial text starts selected, so that typing replaces it and OK alone keeps it. An empty
    // entry has nothing to select.
    w->selected = !w->entry.empty();
    w->showEntry();
}

// The message sized to its lines, the entry beside it (or below it, stacked), the buttons under
// both, widened for the locale's words.
void layOutPrompt(miscpromptwindow* w, xwnd* o, fldbasic* okButton, fldbasic* cancelButton, uint32_t flags,
                  int32_t widest)
{
    const int32_t lh = lineHeight(), margin = 10;
    const int32_t lines = int32_t(w->parts.lines.size());
    const int32_t iconSize = w->parts.icon ? 32 : 0;
    // The message field's frame takes two pixels on each side of its lines.
    constexpr int32_t frame = 2;
    int32_t messageLine = lh;
    if (w->messageField) {
        qfnt font = FLDfontOf(w->messageField);
        // The message field may use a taller font than the dialog, so the larger line height is
        // taken, or the last lines would be cut off.
        messageLine = std::max<int32_t>(lh, GDIfontPart(&font, font.style, eGDIfontLineHeight));
    }
    // The right edge is filled in below. One line of 16 pixels gives top 10 and bottom 10 + 16 - 1
    // + 4 = 29, which is 20 pixels counting both edges: the line and the frame.
    qrect msg{margin + (iconSize ? iconSize + margin : 0), margin, 0, margin + messageLine * lines - 1 + 2 * frame};
    msg.right = msg.left + std::max(widest, 20) + 4 + 2 * frame;
    const int32_t wWidth = textWidth("W");
    // A short entry is as wide as its maximum number of "W"s: 4 characters at 11 pixels give 50.
    // From 10 characters on it is 200 wide, whatever the maximum.
    int32_t entryWidth = w->parts.maxLength < 10 ? w->parts.maxLength * wWidth + 6 : 200;
    const bool stacked = (flags & MISCflagStacked) != 0;
    qrect entry;
    int32_t clientWidth;
    if (stacked) {
        // Stacked, the window is as wide as the wider of message and entry. A long entry is then
        // stretched to it: msg.right 298 gives a client width of 308 and an entry of 288, from 10
        // to 297. A short entry keeps its width and is centred.
        clientWidth = std::max(msg.right + margin, entryWidth + 2 * margin);
        if (w->parts.maxLength > 9)
            entryWidth = clientWidth - 2 * margin;
        const int32_t left = (clientWidth - entryWidth) / 2;
        entry = qrect{left, msg.bottom + margin, left + entryWidth - 1, msg.bottom + margin + lh + 5};
    } else {
        entry = qrect{msg.right + margin, margin, msg.right + margin + entryWidth - 1, margin + lh + 5};
        clientWidth = entry.right + 1 + margin;
    }
    // Below the lower of the two, since side by side either the message or the entry can be the
    // taller one.
    const int32_t buttonsTop = std::max(msg.bottom, entry.bottom) + margin;
    int32_t buttonWidth = 75;
    auto widen = [&](fldbasic* b, const char* plain) {
        str255 t;
        // 75 pixels suit the English word, and a longer word adds the difference: 20 pixels wider
        // than "Cancel" gives 95. The wider result holds for both buttons, so they stay equal.
        if (b && FLDgetText(b, t))
            buttonWidth = std::max(buttonWidth, 75 + textWidth(textOf(t)) - textWidth(plain));
    };
    widen(okButton, "OK");
    widen(cancelButton, "Cancel");
    const int32_t count = w->cancelVisible ? 2 : 1;
    // The buttons can be wider than the content: two of 75 need 2 * 75 + 6 + 20 = 176. If the
    // window grows here, the message and the entry stay where they were computed.
    clientWidth = std::max(clientWidth, count * buttonWidth + (count - 1) * 6 + 2 * margin);
    int32_t x = (clientWidth - (count * buttonWidth + (count - 1) * 6)) / 2;
    place(w->messageField, msg);
    place(w->entryField, entry);
    place(okButton, qrect{x, buttonsTop, x + buttonWidth - 1, buttonsTop + 22});
    x += buttonWidth + 6;
    if (w->cancelVisible)
        place(cancelButton, qrect{x, buttonsTop, x + buttonWidth - 1, buttonsTop + 22});
    // The buttons cover 23 rows, from buttonsTop to buttonsTop + 22, with the margin under them.
    qrect client{0, 0, clientWidth, buttonsTop + 23 + margin};
    XWNDsetClientRect(o, &client);
}

}  // namespace

// Takes over the request and returns once the window has closed. 1 means that another prompt is
// open: the request is dropped and no outcome is reported. Every other path returns 0 after
// calling finish, including when nobody can answer or the window does not open.
int MISCrunPromptWindow(std::unique_ptr<MISCpromptRequest> request)
{
    State& s = state();
    if (s.prompt || XWNDfindById(int32_t(MISCpromptWindowId)))
        return 1;
    // The flags and the accepted pointer are copied now, because the request moves into the window
    // below and finish still needs them after the window has closed.
    const uint32_t flags = request->flags;
    uint8_t* acceptedByte = request->accepted;
    auto finish = [&](bool accepted) {
        s.lastAccepted = accepted;
        // The request's own byte takes precedence. The thread record's flag is written only for a
        // method's prompt without such a byte, and only if the thread has a record.
        if (acceptedByte)
            *acceptedByte = accepted ? 1 : 0;
        else if (flags & MISCflagMethodLine)
            if (qthreadrec* record = THRVrecord())
                record->flag = accepted ? 1 : 0;
    };
    if (!MISCinteractive()) {
        finish(false);  // nobody to answer: as the Cancel button would
        return 0;
    }
    FLDCREATE rec;
    rec.kind = int32_t(MISCpromptWindowId);
    auto* w = new miscpromptwindow(&rec);
    // Must come before the move on the next line, which leaves request empty.
    w->parts = MISCsplitPrompt(request->text);
    w->request = std::move(request);
    xwnd* o = WNDopenDialog(w, MISCpromptWindowId);
    if (!o) {
        finish(false);
        return 0;
    }
    // Registered only once the dialog is open, so a failed opening does not block later prompts.
    s.prompt = w;
    o->id = int32_t(MISCpromptWindowId);
    w->entryField = WNDfieldByNumber(w, MISCfieldEntry);
    w->messageField = WNDfieldByNumber(w, MISCfieldPromptText);
    fldbasic* cancelButton = WNDfieldByNumber(w, WNDitemCancelButton);
    fldbasic* okButton = WNDfieldByNumber(w, WNDitemDefaultButton);
    // Besides the button, this decides whether Escape may close the window and how many buttons
    // the layout counts.
    w->cancelVisible = (flags & MISCflagCancel) != 0;
    if (cancelButton && !w->cancelVisible)
        FLDshowWindow(cancelButton, false);
    if (fldbasic* icon = WNDfieldByNumber(w, MISCfieldIcon); icon && !w->parts.icon)
        FLDshowWindow(icon, false);
    // An empty title leaves the dialog's own title in place.
    if (!w->parts.title.empty()) {
        str255 t;
        t.set(w->parts.title.data(), int(std::min<size_t>(w->parts.title.size(), 255)), STRtagOs);
        XWNDsetTitle(o, t);
    }
    std::string message;
    int32_t widest = 0;
    for (size_t i = 0; i < w->parts.lines.size(); ++i) {
        message += (i ? "\r\n" : "") + w->parts.lines[i];
        // Measured line by line in the dialog font; the joined text with its line breaks would
        // have no useful width.
        widest = std::max(widest, textWidth(w->parts.lines[i]));
    }
    // The message field draws in its own font, which may be wider than the dialog font.
    if (w->messageField) {
        qfnt font = FLDfontOf(w->messageField);
        for (const std::string& line : w->parts.lines)
            if (!line.empty())
                widest = std::max<int32_t>(
                    widest, GDItextWidth(line.data(), uint16_t(std::min<size_t>(line.size(), 0xFFFF)), &font));
    }
    setFieldText(w->messageField, message);
    // Needs entryField, parts and request to be set, since it shows the entry at once and cuts it
    // to the maximum length.
    fillInitialEntry(w, flags);

    layOutPrompt(w, o, okButton, cancelButton, flags, widest);
    // Centred after the layout, when the size is final, and before the window is shown, so that it
    // does not jump.
    WNDcenterOnWorkArea(o);
    if (flags & MISCflagBeep)
        os::displayBeep();
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    // The keys come to the window (the modal loop takes them before any field does).
    os::focusSet(w->entryField && w->entryField->fieldWindow ? w->entryField->fieldWindow : o->window);

    // The drag in progress is set aside for the modal run.
    FLDdragRecord* drag = FLDglobals().drag;
    FLDglobals().drag = nullptr;
    const os::Win top = o->window;
    runModal(
        top, w->done,
        [&](const os::Msg& m) {
            if (m.id == os::msg::character) {
                // Control characters below 32 are dropped, as Enter, Escape and backspace are
                // handled as key presses below. The cast to uint8_t keeps characters from 128 up,
                // which are negative where char is signed.
                const char ch = char(m.wp & 0xFF);
                if (uint8_t(ch) >= 32)
                    w->type(ch);
                return;
            }
            if (m.id != os::msg::keyDown)
                return;
            switch (int(m.wp)) {
            case os::vk::enter: w->ok(); break;
            case os::vk::escape: w->cancel(); break;
            case os::vk::back: w->backspace(); break;
            default: break;
            }
        },
        [&](os::Win target) {
            // The click may land on a window inside the button, so it is traced back to the field
            // first. Clicks on other fields do nothing.
            fldbasic* f = fieldOfWindow(w, target);
            if (f && f == okButton)
                w->ok();
            else if (f && f == cancelButton)
                w->cancel();
        });
    FLDglobals().drag = drag;
    // Read before the window is closed, because w may not outlive it.
    const bool accepted = w->acceptedValue;
    if (XWNDisObject(o))
        XWNDclose(o, 1, 0);
    finish(accepted);
    return 0;
}

qevent* MISCpromptEvent(const strxxx& text, const FVALREF& target, uint32_t options)
{
    auto* c = new qcmdevent(MISCpromptCommand);
    // The event carries the request as a raw pointer. Ownership passes with it to
    // MISCrunPromptCommand, which takes it back into a unique_ptr.
    c->data = MISCpromptRequest::fromLine(text, target, options).release();
    return c;
}

bool MISCrunPromptCommand(qcmdevent& command)
{
    if (command.command != MISCpromptCommand)
        return false;
    std::unique_ptr<MISCpromptRequest> request(static_cast<MISCpromptRequest*>(command.data));
    // Cleared because the unique_ptr owns the request now; a second run of the same command finds
    // null and does not use it again.
    command.data = nullptr;
    // The result is ignored: a prompt refused because another is open still counts as a handled
    // command.
    if (request)
        MISCrunPromptWindow(std::move(request));
    return true;
}

// ---- the message window

namespace {

// The message window refuses to close by its close box: only a button ends it.
class miscmessagewindow : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    bool canClose(int flag, int option) override
    {
        if (mayClose)
            return fldDialogWindow::canClose(flag, option);
        os::displayBeep();
        return false;
    }
    // Set by MISCrunModalWindow once a button has ended the loop; until then canClose beeps and
    // refuses.
    bool mayClose = false;
};

}  // namespace

// Returns 1 for the first or the single button and 2 for the second, and also leaves it in
// r.result. When nobody can answer or the window does not open it returns 0 and leaves r
// untouched.
int MISCrunModalWindow(MISCmessageRequest& r, fldbasic* owner)
{
    if (!MISCinteractive())
        return 0;
    FLDCREATE rec;
    rec.kind = int32_t(MISCmessageWindowId);
    auto* w = new miscmessagewindow(&rec);
    xwnd* o = WNDopenDialog(w, MISCmessageWindowId);
    if (!o)
        return 0;
    o->id = int32_t(MISCmessageWindowId);
    fldbasic* message = WNDfieldByNumber(w, MISCfieldMessage);
    fldbasic* first = WNDfieldByNumber(w, MISCfieldFirst);
    fldbasic* second = WNDfieldByNumber(w, MISCfieldSecond);
    fldbasic* single = WNDfieldByNumber(w, MISCfieldSingle);
    fldbasic* check = WNDfieldByNumber(w, MISCfieldCheck);
    // The dialog holds both sets of buttons, and the set that is not wanted is hidden.
    if (r.singleButton) {
        FLDshowWindow(first, false);
        FLDshowWindow(second, false);
    } else {
        FLDshowWindow(single, false);
    }
    setFieldText(message, r.text);
    str255 label;
    RESloadString(r.labelNumber, label);
    setFieldText(check, textOf(label));
    str255 caption;
    MSGcaption(caption);
    XWNDsetTitle(o, caption);
    // A message of one line: the window is shorter by half the message field's height.
    if (message && r.text.find_first_of("\r\n") == std::string::npos &&
        textWidth(r.text) <= [&] { qrect m; FLDgetRectInParent(message, m); return m.right - m.left; }()) {
        qrect m;
        FLDgetRectInParent(message, m);
        // With a message field 40 pixels high, half is 20: the field loses its lower 20 pixels,
        // the fields under it move up by 20 and the window gets 20 shorter. All three must use the
        // same amount to keep the spacing.
        const int32_t half = (m.bottom - m.top + 1) / 2;
        place(message, qrect{m.left, m.top, m.right, m.bottom - half});
        // Hidden buttons are moved too, which does no harm.
        for (fldbasic* f : {first, second, single, check}) {
            if (!f)
                continue;
            qrect fr;
            FLDgetRectInParent(f, fr);
            place(f, qrect{fr.left, fr.top - half, fr.right, fr.bottom - half});
        }
        qrect c;
        XWNDgetClientRect(o, c);
        qrect shorter{0, 0, c.right - c.left, c.bottom - c.top - half};
        XWNDsetClientRect(o, &shorter);
    }
    WNDcenterOnWorkArea(o);
    if (owner)
        XWNDsetOwner(o, owner, 0);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    // The focus goes to the window itself and not to a button.
    os::focusSet(o->window);
    bool done = false;
    runModal(
        o->window, done,
        [&](const os::Msg& m) {
            // Escape and the other closing keys only beep: a button must be chosen.
            if (m.id == os::msg::keyDown && (m.wp == uintptr_t(os::vk::escape) || m.wp == uintptr_t(os::vk::enter)))
                os::displayBeep();
        },
        [&](os::Win target) {
            fldbasic* f = fieldOfWindow(w, target);
            if (!f)
                return;
            if (f == check) {
                // Kept in the request on every click, so the caller finds the last state whichever
                // button ends the window. It does not end the loop.
                r.checked = r.checked ? 0 : 1;
                // The loop keeps the clicks from the box: it is ticked here, as the answer is.
                if (auto* box = dynamic_cast<fldcheck*>(check))
                    box->setTicked(r.checked != 0);
            } else if (f == first || f == single) {
                r.result = 1;
                done = true;
            } else if (f == second) {
                r.result = 2;
                done = true;
            }
        });
    // Must be set before the close below, as canClose refuses until then.
    w->mayClose = true;
    if (XWNDisObject(o))
        XWNDclose(o, 1, 0);
    return r.result;
}

int MISCappCommand(qcmdevent& command)
{
    // Each of the two returns false without touching a command that is not its own, so the command
    // falls through to the windows' handler. 0 means that one of them took it.
    if (MISCrunPromptCommand(command) || LIBPWDrunCommand(command))
        return 0;
    return WINSTappCommand(command);
}

void WNDdestroyRoot(fldbasic* root)
{
    // Dialog roots are tried first; a false answer means that the root was not destroyed there and
    // is left to the window instances.
    if (!WNDdestroyDialogRoot(root))
        WINSTrootDestroy(root);
}
