// The notation entry and its type-ahead popup: see notationentry.h.
#include "ide/notationbrowser/notationentry.h"

#include <algorithm>
#include <cctype>

#include "core/config.h"
#include "core/keys.h"
#include "core/strings.h"
#include "fields/container.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "ide/classbrowser/classeditor.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/notationbrowser/typeahead.h"
#include "listfields/dropdownlist.h"
#include "listfields/listbase.h"
#include "os/timer.h"
#include "platform/gdifonts.h"
#include "platform/gdiscreen.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

// Width of the popup in average characters of the text before the word.
constexpr int32_t popupWidthChars = 30;

// The entry whose popup is on screen, shared by the module functions below. openFor sets it once
// the popup exists; dropClosed and the destructor reset it. It does not own the entry.
fldnotationentry* openEntry = nullptr;

std::string upper(std::string s)
{
    // The cast to unsigned char matters for bytes above 127: as a negative char they would be
    // outside the range toupper accepts.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string convert(const std::string& text, int from, int to)
{
    // The length is capped before the str255 is built, so a text of 300 bytes yields its first
    // 255, converted.
    str255 t(int(std::min<size_t>(text.size(), 255)), text.data(), from);
    t.convertCharset(to);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

int32_t typingDelay()
{
    int32_t delay = NHdefaultTypingDelay;
    CFGget(NHcfgGroup, NHcfgTypingDelay, delay, NHdefaultTypingDelay);
    // The configured delay is only a starting value: NHtypingDelay settles the final one, knowing
    // whether a popup is open.
    return NHtypingDelay(delay, openEntry != nullptr);
}

fldlist* popupListOf(fldnotationentry* entry)
{
    auto* p = entry ? dynamic_cast<fldpopuplines*>(entry->popup) : nullptr;
    // FLDisField is asked before the cast because dynamic_cast reads the object itself, which must
    // still exist. Callers get null when there is no entry, no popup or no live list.
    return p && p->popupList && FLDisField(p->popupList) ? dynamic_cast<fldlist*>(p->popupList) : nullptr;
}

}  // namespace

// ---- the entry

fldnotationentry::fldnotationentry(const FLDCREATE* record) : flded(record)
{
    linesShown = NHmaxVisibleLines;
    // One column is enough: the rows mirror only the candidate names, in the OS character set. The
    // descriptions stay in candidates.
    names.define(LSTstandard);
    names.addCol(nullptr, fftdesc{fftChar, 0, 255});
}

fldnotationentry::~fldnotationentry()
{
    // Module functions follow this pointer, so it must not outlive the entry.
    if (openEntry == this)
        openEntry = nullptr;
    if (timerRunning)
        os::timerKill(FLDgetHwnd(this), NHtimerId);
    closeDropDownWindow();
    dropped = false;
    names.free();
}

void fldnotationentry::setMode(int newMode)
{
    mode = int16_t(newMode);
    // A pause already being timed would otherwise still end in timerExpired. Switching between the
    // other modes leaves the timer and popup alone.
    if (mode == NHmodeNone) {
        NHstopTimer(this);
        NHclosePopup(this);
    }
}

std::string fldnotationentry::textBeforeCaret() const
{
    const std::string all = str();
    // The cut is made before the conversion, because the caret counts in the stored OS text. With
    // "$root.$li" and the caret at 6 the result is "$root."; a caret past the end gives the whole
    // text.
    return convert(all.substr(0, size_t(std::clamp<int32_t>(caret, 0, int32_t(all.size())))), STRtagOs, STRtagInternal);
}

std::string fldnotationentry::dropLineText(int32_t line)
{
    // Lines count from 1; a line outside the candidates gives an empty string.
    return line >= 1 && line <= candidates.count() ? convert(candidates.line(line).name, STRtagInternal, STRtagOs)
                                                   : std::string();
}

void fldnotationentry::NHstartTimer()
{
    const os::Win win = FLDgetHwnd(this);
    const int32_t delay = typingDelay();
    // The "::" is needed: the member of the same name hides the free function, which decides from
    // the text, caret, selection length and mode whether a pause is worth timing.
    if (win && ::NHstartTimer(str(), caret, selEnd() - selStart(), mode, delay)) {
        os::timerSet(win, NHtimerId, uint32_t(delay));
        // NHstopTimer and the destructor kill the timer only when this flag is set, so it has to
        // follow every successful start.
        timerRunning = 1;
        return;
    }
    NHstopTimer(this);
    NHclosePopup(this);
}

void fldnotationentry::timerExpired()
{
    // Stopped before anything else, so that this runs again only after another key has restarted
    // the timer.
    NHstopTimer(this);
    const std::string before = textBeforeCaret();
    const bool open = popupOpen();
    // Null for the text and the candidates stands for "no popup open", so nothing left from an
    // earlier popup is compared.
    const NHtimerResult r = NHtimerExpired(before, mode, open ? &popupText : nullptr, open ? &candidates : nullptr);
    switch (r.action) {
    case NHtimerAction::close:
    case NHtimerAction::closeExact: NHclosePopup(this); return;
    case NHtimerAction::narrow:
        if (fldlist* list = popupListOf(this)) {
            list->setCurrentLineCore(r.line, true, false);
            list->invalidateRect(nullptr);
        }
        // popupText is left as it was: it keeps naming the text the open list was built for, while
        // matchPrefix follows the typing.
        matchPrefix = r.prefix;
        return;
    case NHtimerAction::rebuild:
        // The old popup must go first, since openFor refuses while DROPopenPopup reports one.
        NHclosePopup(this);
        openFor(before);
        return;
    }
}

bool fldnotationentry::openFor(const std::string& before)
{
    // One drop-down at a time in the program.
    if (DROPopenPopup())
        return false;
    // In a method editor, the heads that name its class are completed as the class.
    fldbasic* top = this;
    // The editor is the outermost field, so the parent chain is climbed to its end before the
    // casts below.
    while (top->parent)
        top = top->parent;
    const auto* editor = dynamic_cast<const classeditor*>(top);
    const bool inEditor = editor && classeditor::editorGroup(editor->editorNumber) == CLASSEDgroupMethods;
    // The method editor's context follows its method (and a halted call): it is read now.
    if (const auto* methods = dynamic_cast<const methodeditor*>(top))
        context = methods->context;
    // With no candidates the function leaves before dropped or popupText change, and the entry
    // stays closed.
    if (NHbuildList(candidates, before, context, mode, inEditor ? &editor->cls : nullptr) == 0)
        return false;
    // Row n must stand for candidate n, because dropClosed uses the chosen line as an index into
    // candidates.
    names.clearRows();
    for (int n = 1; n <= candidates.count(); ++n) {
        const std::string shown = dropLineText(n);
        str255 t(int(std::min<size_t>(shown.size(), 255)), shown.data(), STRtagOs);
        names.insertRow(0, &t, 0);
    }
    names.setCurRow(0);
    std::string path, word;
    NHsplitPath(before, path, word, mode, true);
    matchPrefix = upper(word);
    popupText = before;
    cancelled = noEvent = false;
    // Set before the popup is made: dropClosed ignores a close that arrives while dropped is
    // false.
    dropped = true;
    new nhpopup(this);
    // The new object is not kept here; the inherited popup pointer tells whether it opened. On
    // failure dropped is taken back, so the next pause can try again.
    if (!popup) {
        dropped = false;
        return false;
    }
    openEntry = this;
    return true;
}

void fldnotationentry::dropDown(bool open)
{
    if (!open)
        NHclosePopup(this);
    else if (!dropped)
        openFor(textBeforeCaret());
}

void fldnotationentry::dropClosed(int32_t chosen)
{
    // A second close report finds dropped already false and does nothing. For the same reason the
    // flag falls before the window is closed.
    if (!dropped)
        return;
    dropped = false;
    closeDropDownWindow();
    if (openEntry == this)
        openEntry = nullptr;
    // A line is taken only from a popup that was not cancelled and while the entry has a window.
    // With 5 candidates, 1 to 5 insert a name; 0 and 6 insert nothing.
    const bool take = !cancelled && chosen >= 1 && chosen <= candidates.count() && FLDgetHwnd(this);
    const std::string name = take ? candidates.line(chosen).name : std::string();
    popupText.clear();
    matchPrefix.clear();
    if (take)
        insertName(name);
}

void fldnotationentry::insertName(const std::string& name)
{
    const std::string all = convert(str(), STRtagOs, STRtagInternal);
    int at = std::clamp<int32_t>(caret, 0, int32_t(all.size()));
    const std::string changed = NHinsertWord(all, at, name, mode);
    // An unchanged text is not written back, which leaves the selection as it was.
    if (changed == all)
        return;
    putText(convert(changed, STRtagInternal, STRtagOs));
    setSelection(at, at);
    invalidateRect(nullptr);
}

bool fldnotationentry::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message != FLDmKeyDown || inDesign())
        return flded::keyEvent(win, message, key, flag);
    if (key.isVirtual()) {
        const uint8_t v = key.getVChar();
        const bool open = popupOpen();
        if (v == VCHescape && open) {
            NHclosePopup(this);
            return true;
        }
        if (v == VCHtab && open) {
            std::string path, word;
            const int line = NHsplitPath(textBeforeCaret(), path, word, mode, true) ? candidates.findPrefix(word) : 0;
            // The name is copied before the popup closes. NHclosePopup marks the close as
            // cancelled, so dropClosed inserts nothing and the insertion below is the only one.
            // With no matching name Tab just closes the popup.
            const std::string name = line ? candidates.line(line).name : std::string();
            NHclosePopup(this);
            if (!name.empty())
                insertName(name);
            return true;
        }
        if ((v == VCHup || v == VCHdown) && open)
            return NHforwardKeyToList(this, key);
        if ((v == VCHenter || v == VCHkeypadEnter) && open) {
            // Return takes the current name; with none current the entry has it as ever.
            if (fldlist* list = popupListOf(this); list && list->getCurrentLine() >= 1)
                return forwardDropKey(key);
            NHclosePopup(this);
            return flded::keyEvent(win, message, key, flag);
        }
        // With no popup to serve, these keys go to the base class and start no timer. Other
        // virtual keys fall through and are timed like typed characters.
        if (v == VCHup || v == VCHdown || v == VCHtab || v == VCHescape || v == VCHenter || v == VCHkeypadEnter)
            return flded::keyEvent(win, message, key, flag);
    }
    // The base class may destroy this entry while handling the key. The serial number, read
    // beforehand, lets FLDisSame tell before a member is touched again.
    const uint32_t serial = serialNumber;
    const bool used = flded::keyEvent(win, message, key, flag);
    if (FLDisSame(this, serial) && FLDglobals().focus == this)
        NHstartTimer();
    return used;
}

intptr_t fldnotationentry::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case FLDmTimer:
        // Timers with another number or window are left to the base class.
        if (wp == NHtimerId && win == FLDgetHwnd(this)) {
            timerExpired();
            return 1;
        }
        break;
    case DROPmClosed:
        if (dropped) {
            dropClosed(int32_t(wp));
            return 1;
        }
        // Sent with no popup open: the pending insertion is made now.
        if (FLDgetHwnd(this))
            becomeHot();
        return 1;
    case NHmClosePopup: NHclosePopup(this); return 1;
    case NHmInsertObject:
        if (wp == 1 && lp) {
            if (auto* top = dynamic_cast<fldwindow*>(FLDgetTopParent(this)); top && top->windowObject)
                XWNDbringToFront(top->windowObject, 1, 0);
            // Only stored here; becomeHot puts it in the text. A second message before then
            // replaces the first.
            pendingInsertion = "$objects." + std::string(reinterpret_cast<const char*>(lp));
            return 1;
        }
        break;
    default: break;
    }
    return flded::eventProc(win, message, wp, lp, flag);
}

void fldnotationentry::becomeHot()
{
    flded::becomeHot();
    if (!pendingInsertion.empty()) {
        const std::string name = convert(pendingInsertion, STRtagInternal, STRtagOs);
        // Emptied before the insertion, so becoming hot again cannot insert the name twice.
        pendingInsertion.clear();
        replaceRange(name.data(), int32_t(name.size()), selStart(), selEnd());
        invalidateRect(nullptr);
    }
}

void fldnotationentry::loseHot()
{
    // Both go before the base class gives up the focus, so no later pause opens a list for an
    // entry that has lost it.
    NHstopTimer(this);
    NHclosePopup(this);
    flded::loseHot();
}

// ---- the popup

nhpopup::nhpopup(fldnotationentry* e) : fldpopuplines(e), entry(e)
{
    listLine = 0;
    const os::Win win = FLDgetHwnd(e);
    if (!win || !list)
        return;
    candidateCount = list->rowCount();
    // The entry's rectangle where windows are placed.
    qrect box;
    WNDgetWindowRect(win, &box);
    qpoint origin{0, 0};
    WNDmapWindowPoint(win, 0, &origin);
    const qpoint placed = FLDplacePoint(win, qpoint{0, 0});
    // Screen coordinates become placement coordinates: the window's own origin is subtracted and
    // its placed position added. With box.left 300, origin.x 302 and placed.x 52 the left edge is
    // 50.
    const int entryRect[4] = {box.left - origin.x + placed.x, box.top - origin.y + placed.y,
                              box.right - origin.x + placed.x, box.bottom - origin.y + placed.y};
    qrect work;
    GDIgetScreenRect(DROPworkAreaFlags, &work);
    const int workRect[4] = {work.left, work.top, work.right, work.bottom};
    // Under the word: the entry's text inset plus the width of what comes before the word.
    qfnt font = FLDfontOf(e);
    const std::string prefix = convert(NHprefixBeforeWord(e->textBeforeCaret(), e->mode), STRtagInternal, STRtagOs);
    const int32_t prefixWidth = GDItextWidth(prefix.data(), uint16_t(std::min<size_t>(prefix.size(), 65535)), &font);
    // An empty prefix has no average, and dividing by its size would be a division by zero, so "a"
    // is measured instead. A prefix of 6 bytes, 36 wide, gives 6 and a popup at least 180 wide.
    const int32_t average = prefix.empty() ? GDItextWidth("a", 1, &font)
                                           : std::max<int32_t>(1, prefixWidth / int32_t(prefix.size()));
    // Scrolled text moves the word left, but never past the inset. With the edge at 50, inset 2
    // and prefix 36, a scroll of 10 gives 78 and a scroll of 50 gives 52.
    const int32_t textLeft = entryRect[0] + e->inset + std::max<int32_t>(0, prefixWidth - e->hScroll);
    // Never narrower than its longest name.
    const int32_t width = std::max(average * popupWidthChars, fldpopuplist::listWidth(e));
    const NHpopupGeometry g = NHpopupPlace(candidateCount, NHpopupLineHeight(e), DROPheightMargin, textLeft, width, entryRect, workRect);
    visibleLines = g.visibleLines;
    scrollBar = g.scrollBar;
    rows = g.visibleLines;
    above = g.above;
    open(g.left, g.top, g.width, g.height, false);
}

void nhpopup::fill(fldpopupwindow* window)
{
    // A window whose list could not be made is closed again rather than left empty.
    if (!build(window) && window)
        close();
}

bool nhpopup::build(fldpopupwindow* window)
{
    if (!owner || !window || !FLDserviceTable().makeDropDownList)
        return false;
    // Row 0 means no current line, so Return takes nothing until a line has been picked.
    if (list)
        list->setCurRow(0);
    if (!FLDserviceTable().makeDropDownList(*this, window, false))
        return false;
    if (popupList && FLDisField(popupList)) {
        popupList->invalidateRect(nullptr);
        WNDupdateWindow(FLDgetHwnd(popupList));
    }
    return true;
}

// ---- module functions

void NHstopTimer(fldnotationentry* entry)
{
    if (!entry || !entry->timerRunning)
        return;
    entry->timerRunning = 0;
    if (const os::Win win = FLDgetHwnd(entry))
        os::timerKill(win, NHtimerId);
}

void NHclosePopup(fldnotationentry* entry)
{
    if (!entry || !entry->dropped)
        return;
    // Must precede closeDropDown: dropClosed reads it to refuse whatever line is reported.
    entry->cancelled = true;
    entry->closeDropDown();
}

bool NHforwardKeyToList(fldnotationentry* entry, const qkey& key)
{
    fldlist* list = popupListOf(entry);
    if (!list)
        return false;
    // The popup floats over the entry already: brought to the front it would take the activation,
    // and the entry's window losing it closes the popup.
    if (list->getCurrentLine() < 1 && list->getLineCount() >= 1) {
        list->setCurrentLineCore(1, true, false);
        list->invalidateRect(nullptr);
        return true;
    }
    return entry->forwardDropKey(key);
}

bool NHisPopupListEvent(const fldevent& event)
{
    fldlist* list = popupListOf(openEntry);
    // The null test keeps an event without a field from matching when no popup is open.
    return list && event.field() == list;
}

int32_t NHpopupLineHeight(fldbasic* entry)
{
    qfnt font = FLDfontOf(entry);
    const int32_t h = GDIfontHeight(&font);
    // Adds the lowest bit: 15 becomes 16, 16 stays.
    return h + (h & 1);
}

std::string NHprefixBeforeWord(const std::string& text, int mode)
{
    std::string before, word;
    if (!NHsplitPath(text, before, word, mode, false))
        return std::string();
    return before;
}

fldnotationentry* NHopenEntry() { return openEntry; }
