// The format table windows: see formattablewindow.h.
#include "ide/tablewindows/formattablewindow.h"

#include <algorithm>
#include <cstdio>

#include "core/errors.h"
#include "core/queue.h"
#include "core/strings.h"
#include "core/texts.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/paint.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "library/systables.h"
#include "listfields/listbase.h"
#include "platform/xwnd.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "windows/messageboxes.h"
#include "windows/standins.h"

namespace {

// Edits a library's five format tables, 30 entries at a time, in dialog windows. FMTTABopenWindow
// builds a window, loads its table and fills the list; from then on text moves between the edit
// field and the table through showEntry and storeEntry, with current naming the entry the edit
// field belongs to. Going to another line, leaving the edit field and OK go through passesCheck
// before storeEntry changes the table in memory. Only confirm writes that table back, and cancel
// drops the edits by loading it again. Type 0 is routed to the library's date format calls, the
// other types to the FMT calls.
constexpr int txtReadOnly = 24965;
// The check of a typed format or mask that fails.
constexpr int txtBadFormat = 15317, txtBadMask = 15322;
constexpr int dateEntryLength = 31, formatEntryLength = 80;

struct windowKind {
    int32_t id;
    int type;
    int title;
    int entryLength;
};
// kindOf compares ids, so the order of the rows is free. windowRecord indexes by id instead, so a
// further window id also needs a larger records array there.
constexpr windowKind windowKinds[] = {
    {660, 0, 15313, dateEntryLength},     {661, FMTtableNumbers, 15316, formatEntryLength},
    {662, FMTtableBooleans, 15314, formatEntryLength}, {663, FMTtableTexts, 15315, formatEntryLength},
    {664, FMTtableMasks, 15312, formatEntryLength},
};

// Gives null for an id outside the table, which is how FMTTABopenWindow refuses an unknown window.
const windowKind* kindOf(int32_t id)
{
    for (const windowKind& k : windowKinds)
        if (k.id == id)
            return &k;
    return nullptr;
}

// Copies by length and leaves the bytes as they are, so callers convert to the internal character
// set first.
std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }


str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

std::string libraryName(const tqappfile& library)
{
    str255 n;
    n = library.internalName;
    n.convertCharset(STRtagInternal);
    return plain(n);
}

// The records are static because the window is built from the pointer after this returns. Windows
// of one id share a record, whatever their library. The id must be 660 to 664: 662 gives
// records[2].
const FLDCREATE* windowRecord(int32_t id)
{
    static FLDCREATE records[5];
    FLDCREATE& r = records[id - FMTTABdateWindowId];
    r.kind = id;
    return &r;
}

// The list of the window: a click on a line selects its entry; a line refused stays unselected.
class entrylist : public fldlist {
public:
    entrylist(const FLDCREATE* record, tformattablewindow* owner) : fldlist(record), window(owner) {}
    void currentLineChanged(int32_t now, int32_t before) override
    {
        fldlist::currentLineChanged(now, before);
        // selectEntry and setCurrentLine can move the current line again and so re-enter this
        // method; settling makes the nested call stop after the base class's part.
        if (window && !settling && now >= 1 && now != window->current) {
            settling = true;
            // A refused selection leaves window->current as it was, so the list goes back to that
            // line. With current still 0 there is no line to go back to.
            if (!window->selectEntry(int(now)) && window->current >= 1)
                setCurrentLine(window->current, true);
            settling = false;
        }
    }
    // The entry number right-aligned in a column as wide as numberWidth digits, then the text.
    void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted) override
    {
        const std::string line = n >= 1 && n <= listLineCount() ? getLineText(n) : std::string();
        // Undoes the layout of writeLine: in "   7  abc" the first four characters are the number,
        // two blanks are skipped and the text starts at offset 6.
        const size_t split = std::min(line.size(), size_t(window ? window->numberWidth : FMTTABnumberWidth));
        std::string number = line.substr(0, split);
        // The padding goes because the alignment is done in pixels below. A string of blanks alone
        // has no first non-blank, so it is erased whole.
        number.erase(0, number.find_first_not_of(' ') == std::string::npos ? number.size() : number.find_first_not_of(' '));
        const std::string text = line.size() > split + 2 ? line.substr(split + 2) : std::string();
        if (highlighted)
            FLDfillHighlight(this, dc, r);
        int32_t y = 0;
        os::Handle old = 0;
        os::Handle font = beginLineText(dc, r, highlighted, y, old);
        // FMTTABnumberWidth is passed as the character count, so the literal must hold at least
        // that many digits.
        const int32_t digits = GDItextWidthDC(dc, "0000", uint16_t(FMTTABnumberWidth));
        const int32_t numberRight = r.left + textIndent + digits;
        GDIdrawText(dc, numberRight - GDItextWidthDC(dc, number.data(), uint16_t(number.size())), y, number.data(),
                    uint16_t(number.size()), 0);
        // The length parameter has 16 bits: without the cap a text of 65536 characters would wrap
        // to length 0.
        GDIdrawText(dc, numberRight + digits / 2, y, text.data(), uint16_t(std::min<size_t>(text.size(), 65535)), 0);
        endLineText(dc, font, old);
        if (FLDglobals().focus == this && n == getCurrentLine())
            FLDdrawLineFocus(this, FLDgetHwnd(this), dc, r, highlighted, false);
    }
    tformattablewindow* window;
    bool settling = false;
};

}  // namespace

// ---- the tables

void FMTTABload(tqappfile& library, int type)
{
    if (type == 0)
        LIBloadDateFormats(library);
    else
        FMTloadFormatTable(library, type);
}

// The result is an error number, 0 for success; confirm looks up the message for it.
int FMTTABsave(tqappfile& library, int type) { return type == 0 ? LIBsaveDateFormats(library) : FMTsaveFormatTable(library, type); }

std::string FMTTABentryText(tqappfile& library, int type, int n)
{
    str255 out;
    // Entries count from 1, so 0 and 31 both give an empty text without a call into the library.
    if (n < 1 || n > FMTTABentryCount)
        return {};
    if (type == 0)
        LIBgetDateFormat(library, n, out, true);
    else if (!FMTgetFormat(library, type, n, out))
        return {};
    out.convertCharset(STRtagInternal);
    return plain(out);
}

bool FMTTABsetEntry(tqappfile& library, int type, int n, const std::string& text)
{
    if (n < 1 || n > FMTTABentryCount)
        return false;
    const str255 t = internal(text);
    return type == 0 ? LIBsetDateFormat(library, n, t) : FMTsetFormat(library, type, n, t);
}

// An empty text passes without being parsed, which lets an entry be cleared.
bool FMTTABcheckFormat(int type, const std::string& text) { return text.empty() || FMTisValidFormat(type, internal(text)); }

bool FMTTABcheckMask(const std::string& text) { return text.empty() || FMTisValidFormat(FMTtableMasks, internal(text)); }

// ---- the window

tformattablewindow::tformattablewindow(tqappfile& lib, int32_t id) : fldDialogWindow(windowRecord(id)), library(&lib), windowId(id)
{
    // The base class has already received windowRecord(id) here, so the id must have been checked
    // by the caller, as FMTTABopenWindow does.
    if (const windowKind* k = kindOf(id)) {
        type = k->type;
        entryLength = k->entryLength;
    }
}

std::string tformattablewindow::editText()
{
    str255 t;
    if (fldbasic* edit = WNDfieldByNumber(this, FMTTABfieldEdit))
        FLDgetText(edit, t);
    t.convertCharset(STRtagInternal);
    return plain(t);
}

void tformattablewindow::setEditText(const std::string& text)
{
    if (fldbasic* edit = WNDfieldByNumber(this, FMTTABfieldEdit))
        FLDsetText(edit, STRtagInternal, text.data(), int32_t(text.size()), true);
}

void tformattablewindow::writeLine(int n)
{
    // The list pointer stays null until FMTTABopenWindow has made the list.
    if (!list || n < 1 || n > list->getLineCount())
        return;
    char number[16];
    std::snprintf(number, sizeof number, "%*d", numberWidth, n);
    const std::string line = std::string(number) + "  " + FMTTABentryText(*library, type, n);
    // Read before the line is deleted, since the deletion can move the current line.
    const bool wasCurrent = list->getCurrentLine() == n;
    list->deleteLine(n);
    list->insertLine(n, line);
    if (wasCurrent)
        list->setCurrentLine(n, true);
    list->drawLines(n, n, false);
}

// False means there was no entry to write or the library is read-only. The line is redrawn from
// the table whatever the table did with the text.
bool tformattablewindow::storeEntry(int n)
{
    if (n < 1 || n > lineCount || readOnly)
        return false;
    // The table keeps its own form of the text: the line shows what it kept.
    FMTTABsetEntry(*library, type, n, editText());
    writeLine(n);
    return true;
}

void tformattablewindow::showEntry(int n) { setEditText(FMTTABentryText(*library, type, n)); }

bool tformattablewindow::checkEntry(std::string& error)
{
    const std::string text = editText();
    if (type == 0 || readOnly)
        return true;
    if (type == FMTtableMasks ? FMTTABcheckMask(text) : FMTTABcheckFormat(type, text))
        return true;
    error = REStext(type == FMTtableMasks ? txtBadMask : txtBadFormat);
    return false;
}

// One refusal leads to one message. Leaving the field with a bad text shows it and sets
// leaveRefused; the click that follows fails here silently and clears the flag; a further failure
// shows the message again.
bool tformattablewindow::passesCheck()
{
    std::string error;
    const bool passed = checkEntry(error);
    if (!passed && !leaveRefused)
        MSGokIcon(internal(error), true);
    leaveRefused = false;
    return passed;
}

bool tformattablewindow::selectEntry(int n)
{
    if (n < 1 || n > lineCount)
        return false;
    // The order matters: the old entry is checked and stored while the edit field still holds its
    // text, because showEntry overwrites the field. On the first call current is 0 and there is
    // nothing to store.
    if (current >= 1) {
        if (!passesCheck())
            return false;
        storeEntry(current);
    }
    current = n;
    showEntry(n);
    // After a click the list is already on the line. When it does have to move, current is n by
    // now, so currentLineChanged has nothing left to do.
    if (list && list->getCurrentLine() != n)
        list->setCurrentLine(n, true);
    return true;
}

bool tformattablewindow::confirm()
{
    if (current >= 1) {
        if (!passesCheck())
            return false;
        storeEntry(current);
    }
    ok = true;
    if (!readOnly) {
        // A table that cannot be written says why; the window closes all the same.
        if (const int error = FMTTABsave(*library, type)) {
            str255 message;
            ERRgetText(error, nullptr, message);
            MSGokIcon(message, true);
        }
        // Sent after a failed write as well: the table in memory holds the edits either way.
        FLDbroadcast(FMTTABnoteFormatsChanged, reinterpret_cast<intptr_t>(library), 0);
    }
    if (windowObject)
        XWNDclose(windowObject, 1, 0);
    return true;
}

void tformattablewindow::cancel()
{
    // Entries left earlier are already stored in the table in memory, so closing the window alone
    // would not undo them.
    FMTTABload(*library, type);
    if (windowObject)
        XWNDclose(windowObject, 1, 0);
}

void tformattablewindow::applyAccess()
{
    readOnly = library->readOnly;
    std::string title = REStext(kindOf(windowId) ? kindOf(windowId)->title : 0);
    const std::string name = libraryName(*library);
    // A $ in the title marks the place of the library name: "A $ B" becomes "A shop B". Without
    // one the name goes on the end.
    if (const size_t at = title.find('$'); at != std::string::npos)
        title.replace(at, 1, name);
    else
        title += name;
    if (readOnly)
        title = REStext(txtReadOnly) + title;
    if (windowObject)
        XWNDsetTitle(windowObject, internal(title));
    // Cancel stays enabled so that a read-only window can still be dismissed.
    for (fldbasic* f = firstChild; f; f = f->nextSibling)
        if (f->number != FMTTABfieldCancel)
            FLDsetDisabled(f, readOnly);
}

void tformattablewindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (event.code == FLDevOk || (event.code == FLDevDoubleClick && child == list)) {
        confirm();
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevCancel || event.code == FLDevClose) {
        cancel();
        result = &EVTemptyEvent;
        return;
    }
    // Leaving the edit field: a text that fails its check keeps the focus there, one that passes
    // is stored.
    if (event.code == FLDevForward && !event.followUp && child && child->number == FMTTABfieldEdit && current >= 1) {
        if (!passesCheck()) {
            // The click or key that left the field comes next: its own check says nothing more.
            leaveRefused = true;
            result = &EVTemptyEvent;
            return;
        }
        storeEntry(current);
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

tformattablewindow* FMTTABfindWindow(const tqappfile& library, int32_t windowId)
{
    // Other windows are in this chain too; the cast gives null for their root fields and they are
    // passed over.
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (auto* w = dynamic_cast<tformattablewindow*>(o->rootField); w && w->library == &library && w->windowId == windowId)
            return w;
    return nullptr;
}

int FMTTABopenWindow(libfile& file, int window)
{
    if (!kindOf(window))
        return 1;
    auto& library = static_cast<tqappfile&>(file);
    // Returns before FMTTABload below, which would replace the table under a window that is being
    // edited.
    if (tformattablewindow* open = FMTTABfindWindow(library, window)) {
        XWNDbringToFront(open->windowObject, 1, 0);
        return 0;
    }
    auto* w = new tformattablewindow(library, window);
    xwnd* o = WNDopenDialog(w, uint32_t(window));
    if (!o)
        return 0;
    o->id = window;
    qrect client{};
    WNDgetClientRect(FLDgetHwnd(w), &client);
    w->minWidth = client.right - client.left;
    w->minHeight = client.bottom - client.top;
    WNDcenterOnWorkArea(o);

    FMTTABload(library, w->type);
    w->list = WNDmakeInPlaceOf<entrylist>(w, FMTTABfieldList, qrect{4, 4, 200, 300}, FLDstyleVisible | FLDstyleVScroll, w);
    // The blank lines come first because writeLine replaces an existing line and ignores numbers
    // past the end of the list.
    for (int n = 1; n <= w->lineCount; ++n)
        w->list->insertLine(n, std::string());
    for (int n = 1; n <= w->lineCount; ++n)
        w->writeLine(n);
    if (auto* edit = dynamic_cast<flded*>(WNDfieldByNumber(w, FMTTABfieldEdit)))
        edit->setMaxLength(w->entryLength);
    w->applyAccess();
    w->selectEntry(1);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
    return 0;
}
