// The built-in server's settings window: see serversettings.h.
#include "windows/serversettings.h"

#include <algorithm>
#include <cstdlib>

#include "core/config.h"
#include "core/errors.h"
#include "core/texts.h"
#include "fields/buttons.h"
#include "fields/droplist.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/webservices.h"
#include "os/message.h"
#include "platform/msgbox.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"
#include "windows/prompt.h"
#include "windows/services.h"
#include "windows/standins.h"

namespace {

// Settings of the log that the server reads where it logs.
constexpr int cfgGroup = 0, cfgPort = 1017, cfgWorkers = 1019, cfgSlice = 1023, cfgLogLevel = 1040,
              cfgLogRedact = 1066;

std::string textOf(const strxxx& s)
{
    str255 copy(s);
    return std::string(copy.cstring(STRtagOs), size_t(copy.length()));
}

std::string loaded(int number)
{
    str255 t;
    RESloadString(number, t);
    return textOf(t);
}

std::string setting(int id)
{
    str255 t;
    CFGgetText(cfgGroup, id, t, str255());
    return textOf(t);
}

// A str255 holds at most 255 bytes, so longer text is cut here.
void storeSetting(int id, const std::string& value)
{
    str255 t;
    t.set(value.data(), int(std::min<size_t>(value.size(), 255)), STRtagOs);
    CFGsetText(cfgGroup, id, t);
}

int32_t cfgNumber(int id, int32_t def)
{
    int32_t v = def;
    CFGget(cfgGroup, id, v, def);
    return v;
}

fldbasic* field(srvsetwindow& w, int32_t n) { return WNDfieldByNumber(&w, n); }

// A missing field reads as empty text, which typedNumber then refuses.
std::string fieldText(fldbasic* f)
{
    str255 t;
    return f && FLDgetText(f, t) ? textOf(t) : std::string();
}

void setText(fldbasic* f, const std::string& text)
{
    if (f)
        FLDsetText(f, STRtagOs, text.data(), int32_t(text.size()), true);
}

// A whole number typed: digits after an optional sign, nothing else but blanks around them.
bool typedNumber(const std::string& s, int32_t& out)
{
    const size_t from = s.find_first_not_of(' '), to = s.find_last_not_of(' ');
    if (from == std::string::npos)
        return false;
    // The blanks are cut first because the end check below accepts nothing after the digits: " 25
    // " becomes "25" and passes, while "12a" stops at the a and is refused.
    const std::string digits = s.substr(from, to - from + 1);
    char* end = nullptr;
    const long v = std::strtol(digits.c_str(), &end, 10);
    if (!end || *end || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = int32_t(v);
    return true;
}

// Every open library's web services are built again (their options changed).
void rebuildWebServices()
{
    // The loop ends when APPlibNext answers false, since lib is then set to null. The void casts
    // only give both branches of the conditional the same type.
    for (libfile* lib = APPlibFirst(false); lib; APPlibNext(lib, false, nullptr) ? void() : void(lib = nullptr))
        if (auto* open = static_cast<tqappfile*>(lib); open->webServices)
            WSrefreshAll(*open->webServices);
}

// The serial number goes with the pointer because an address alone cannot show whether the window
// still exists or another field has taken its place.
struct openWindow {
    srvsetwindow* window = nullptr;
    uint32_t serial = 0;
};
openWindow& current()
{
    static openWindow w;
    return w;
}

const FLDCREATE* windowRecord()
{
    static FLDCREATE record = [] {
        FLDCREATE r;
        r.kind = int32_t(SRVSETtemplate);
        return r;
    }();
    return &record;
}

}  // namespace

// Checks only the form of the option. Without a comma everything passes. With one, some text must
// stand before it, no second comma may follow, and the part after it may hold one colon that is
// not its first character: "a,b:80" passes; ",b", "a,b,c", "a,:80" and "a,b:1:2" do not.
bool SRVSETvalidAddress(const std::string& option)
{
    const size_t comma = option.find(',');
    if (comma == std::string::npos)
        return true;
    if (comma == 0 || option.find(',', comma + 1) != std::string::npos)
        return false;
    const std::string after = option.substr(comma + 1);
    const size_t colon = after.find(':');
    return colon == std::string::npos || (colon != 0 && after.find(':', colon + 1) == std::string::npos);
}

srvsetwindow::srvsetwindow() : fldDialogWindow(windowRecord()) {}

// Must run after WNDopenDialog has succeeded, because it uses the window object and the template's
// fields. The values read here stay in members, and confirm compares against them to store only
// what the user changed.
void srvsetwindow::fill()
{
    xwnd* o = getWindowObject();
    o->id = int32_t(SRVSETtemplate);
    // From here on SRVSETwindow finds this window, so a second request brings it forward instead
    // of opening another.
    current() = openWindow{this, serialNumber};
    // The entries are the template's own (sunken, taking typing); the drop list is made here.
    flddlist* levels = WNDreplaceStandIn<flddlist>(this, SRVSETlogLevel);
    // The labels lie on the window's face.
    for (int32_t n = SRVSETfirstLabel; n <= SRVSETlastLabel; ++n)
        if (fldbasic* f = field(*this, n)) {
            f->background = background;
            f->pattern = pattern;
        }
    port = setting(cfgPort);
    workers = cfgNumber(cfgWorkers, SRVSETdefaultWorkers);
    slice = cfgNumber(cfgSlice, SRVSETdefaultSlice);
    textOption = setting(SRVSETcfgTextOption);
    addressOption = setting(SRVSETcfgAddressOption);
    setText(field(*this, SRVSETport), port);
    setText(field(*this, SRVSETworkers), std::to_string(workers));
    setText(field(*this, SRVSETslice), std::to_string(slice));
    setText(field(*this, SRVSETtextOption), textOption);
    setText(field(*this, SRVSETaddressOption), addressOption);
    if (levels) {
        const std::string lines = loaded(SRVSETtextLogLevels);
        // Splits the text at its commas: "a,b" gives the lines a and b. The condition includes the
        // end position so that the last piece is added as well; start then passes the size and the
        // loop stops.
        for (size_t start = 0; start <= lines.size();) {
            size_t end = lines.find(',', start);
            if (end == std::string::npos)
                end = lines.size();
            levels->addLine(lines.substr(start, end - start));
            start = end + 1;
        }
        levels->setCurrentLine(std::max(0, cfgNumber(cfgLogLevel, 0)) + 1);
    }
    const WINservices& s = WINserviceTable();
    setText(field(*this, SRVSETlogMax), std::to_string(s.webServiceLogMax ? s.webServiceLogMax() : 0));
    if (auto* keep = dynamic_cast<fldcheck*>(field(*this, SRVSETlogOption)))
        keep->setTicked(cfgNumber(cfgLogRedact, 0) != 0);
    WNDcenterOnWorkArea(o);
}

// Each check that can refuse comes before the first store, so a refused entry leaves the window
// open and the settings unchanged. Keep this order when adding a check.
bool srvsetwindow::confirm()
{
    int32_t newWorkers = 0, newSlice = 0;
    if (!typedNumber(fieldText(field(*this, SRVSETworkers)), newWorkers) || newWorkers < 1 ||
        newWorkers > SRVSETmostWorkers) {
        std::string message = loaded(SRVSETtextWorkers);
        // The $ in the message stands for the largest number of workers allowed.
        if (size_t dollar = message.find('$'); dollar != std::string::npos)
            message.replace(dollar, 1, std::to_string(SRVSETmostWorkers));
        MSGokIcon(str255(message.c_str(), STRtagOs), true);
        return false;
    }
    if (!typedNumber(fieldText(field(*this, SRVSETslice)), newSlice) || newSlice < 1) {
        MSGokText(SRVSETtextSlice, true);
        return false;
    }
    const std::string address = fieldText(field(*this, SRVSETaddressOption));
    bool rebuilt = false, flagged = false;
    // An address left as it was is not checked again, so one that was already stored cannot block
    // the other changes.
    if (address != addressOption) {
        if (!SRVSETvalidAddress(address)) {
            MSGokText(SRVSETtextAddress, true);
            return false;
        }
        storeSetting(SRVSETcfgAddressOption, address);
        flagged = true;
    }
    const WINservices& s = WINserviceTable();
    // Without the service the pool counts as not running.
    const bool poolRuns = s.serverPoolRunning && s.serverPoolRunning();
    bool notice = false;
    // A running pool does not take up a new worker count here; the user is told about the restart
    // instead. A changed slice gives no such notice.
    if (newWorkers != workers) {
        CFGsetValue(cfgGroup, cfgWorkers, newWorkers);
        notice = notice || poolRuns;
    }
    if (newSlice != slice)
        CFGsetValue(cfgGroup, cfgSlice, newSlice);
    if (const std::string text = fieldText(field(*this, SRVSETtextOption)); text != textOption) {
        storeSetting(SRVSETcfgTextOption, text);
        rebuilt = true;
    }
    if (auto* levels = dynamic_cast<flddlist*>(field(*this, SRVSETlogLevel))) {
        std::string line;
        if (const int32_t current = levels->currentLineText(line); current >= 1)
            CFGsetValue(cfgGroup, cfgLogLevel, current - 1);
    }
    if (int32_t most = 0; typedNumber(fieldText(field(*this, SRVSETlogMax)), most) && s.setWebServiceLogMax)
        s.setWebServiceLogMax(most);
    if (auto* keep = dynamic_cast<fldcheck*>(field(*this, SRVSETlogOption))) {
        const int32_t now = keep->isTicked() ? 1 : 0;
        // Both sides are reduced to 0 or 1, so any stored nonzero value equals a ticked box and
        // causes no rebuild.
        if (now != (cfgNumber(cfgLogRedact, 0) != 0 ? 1 : 0)) {
            CFGsetValue(cfgGroup, cfgLogRedact, now);
            flagged = true;
        }
    }
    // One rebuild serves all three options, and it comes after they are stored.
    if (rebuilt || flagged)
        rebuildWebServices();
    // The new port is stored before the restart is tried. While the pool runs no restart is
    // attempted; otherwise the notice appears only when the restart is not available or answers
    // nonzero.
    if (const std::string newPort = fieldText(field(*this, SRVSETport)); newPort != port) {
        storeSetting(cfgPort, newPort);
        if (poolRuns)
            notice = true;
        else if (!s.restartServer || s.restartServer() != 0)
            notice = true;
    }
    CFGsave();
    if (notice)
        MSGokText(SRVSETtextRestart, true);
    finish();
    return true;
}

// Confirming, cancelling and the end of SRVSETrun all close the window through here. The closed
// mark makes a second call do nothing, including one that arrives while the window object is
// closing.
void srvsetwindow::finish()
{
    if (closed)
        return;
    closed = true;
    // Points to a local variable of SRVSETrun; setting it ends the modal loop.
    if (bool* flag = doneFlag)
        *flag = true;
    doneFlag = nullptr;
    if (current().window == this)
        current() = openWindow{};
    // Stays last: the flag is set and the window is out of the register before its object is
    // closed.
    if (xwnd* o = getWindowObject(); o && XWNDisObject(o))
        XWNDclose(o, 0, 0);
}

void srvsetwindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    // Events that still arrive after finish are swallowed, so a late click cannot store the
    // settings again.
    if (closed) {
        result = &EVTemptyEvent;
        return;
    }
    const int32_t n = child ? child->number : 0;
    if (event.code == FLDevClick && n == SRVSETopenLog) {
        if (WINserviceTable().openWebServiceLog)
            WINserviceTable().openWebServiceLog();
        result = &EVTemptyEvent;
        return;
    }
    const bool ok = event.code == FLDevOk || (event.code == FLDevClick && n == WNDitemDefaultButton);
    const bool cancel = event.code == FLDevCancel || event.code == FLDevClose ||
                        (event.code == FLDevClick && n == WNDitemCancelButton);
    if (ok || cancel) {
        // The result of confirm is not needed: after a refusal the window simply stays open. The
        // cast matches the void of finish.
        ok ? void(confirm()) : finish();
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

// Handles OK, Cancel and Close when they come from the window itself and not from one of its
// fields. Only confirm needs the closed test here, as finish makes its own.
bool srvsetwindow::sendEventToOwner(fldevent& event, qevent*& result)
{
    switch (event.code) {
    case FLDevOk:
        if (!closed)
            confirm();
        result = &EVTemptyEvent;
        return true;
    case FLDevCancel:
    case FLDevClose:
        finish();
        result = &EVTemptyEvent;
        return true;
    default: break;
    }
    return fldDialogWindow::sendEventToOwner(event, result);
}

// Answers null unless the registered pointer still belongs to the field with the same serial
// number.
srvsetwindow* SRVSETwindow()
{
    const openWindow& w = current();
    return w.window && FLDisSame(w.window, w.serial) ? w.window : nullptr;
}

// Opens the window, fills it and stays in the modal loop until finish sets done. It answers 0 on
// every path, so the result does not tell whether settings were changed.
int SRVSETrun()
{
    if (!MISCinteractive())
        return 0;
    if (srvsetwindow* open = SRVSETwindow()) {
        XWNDbringToFront(open->getWindowObject(), 1, 0);
        return 0;
    }
    auto* w = new srvsetwindow();
    if (!WNDopenDialog(w, SRVSETtemplate))
        return 0;  // the window went with its window object
    w->fill();
    bool done = false;
    // Must be set before the loop starts, because finish reports the end only through this
    // pointer.
    w->doneFlag = &done;
    xwnd* o = w->getWindowObject();
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    auto dispatch = [](const os::Msg& m) { os::msgDispatch(m); };
    WNDmodalLoop(o->window, done, dispatch, dispatch);
    // The loop can end with the window still open. The pointer is cleared first because done goes
    // out of scope with this function.
    if (srvsetwindow* still = SRVSETwindow()) {
        still->doneFlag = nullptr;
        still->finish();
    }
    return 0;
}
