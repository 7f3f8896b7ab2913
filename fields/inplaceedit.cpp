// The in-place editor: see inplaceedit.h.
#include "fields/inplaceedit.h"

#include <algorithm>

#include "core/keys.h"
#include "core/queue.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"

namespace {

fldedinplace* current = nullptr;
// Set while an editor ends, so that the focus leaving on the way does not end it a second time.
bool ending = false;

int32_t widthOfText(fldbasic* f, const std::string& s)
{
    if (s.empty())
        return 0;
    qfnt font = FLDfontOf(f);
    return GDItextWidth(s.data(), uint16_t(std::min<size_t>(s.size(), 65535)), &font);
}

}  // namespace

fldedinplace::fldedinplace(const FLDCREATE* record, fldbasic* owner, int32_t commit, int32_t end, int32_t own,
                           int32_t callback)
    : fldedmul(record), commitCode(commit), endCode(end), ownValue(own), callbackValue(callback), ownerField(owner),
      ownerSerial(FLDserialOf(owner))
{
    // One editor at a time: one still open elsewhere ends without its text.
    if (current && current != this)
        FLDEDMULfinishInPlaceEdit(current, false);
    current = this;
    options &= ~uint32_t(EDoTrimSpaces);
}

fldedinplace::~fldedinplace()
{
    if (current == this)
        current = nullptr;
}

fldbasic* fldedinplace::owner() const { return FLDisSame(ownerField, ownerSerial) ? ownerField : nullptr; }

fldedinplace* FLDEDMULcurrentInPlaceEditor() { return current; }

void fldedinplace::setShape(int32_t lines, const qrect& rect, int32_t minWidth, int32_t spare, bool centre)
{
    maxLines = std::max(lines, 1);
    shape = rect;
    minTextWidth = std::max(minWidth, 0);
    spareWidth = std::max(spare, 0);
    centred = centre;
}

void fldedinplace::fitToText()
{
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    const int32_t full = shape.right - shape.left + 1;
    ensureLayout();
    const int32_t count = std::clamp(lineCount(), 1, maxLines);
    int32_t width = full;
    if (count == 1)
        width = std::min(full, std::max(widthOfText(this, str()), minTextWidth) + spareWidth);
    width = std::max(width, 1);
    const int32_t left = centred ? shape.left + (full - width) / 2 : shape.left;
    const int32_t height = (shape.bottom - shape.top + 1) + (count - 1) * lineHeight();
    WNDmoveWindow(win, left, shape.top, width, std::max(height, 1), 1);
    invalidateRect(nullptr);
}

void fldedinplace::open(const std::string& text)
{
    closed = false;
    setTextFrom(text);
    setSelection(0, EDmaxLength);
    if (os::Win win = FLDgetHwnd(this)) {
        WNDmoveWindow(win, shape.left, shape.top, std::max(shape.right - shape.left + 1, 1),
                      std::max(shape.bottom - shape.top + 1, 1), 1);
        WNDshowWindow(win, os::show::showNA);
    }
    fitToText();
    const bool hot = owner() && FLDglobals().hot == owner();
    FLDsetFocusField(this);
    if (hot)
        FLDsetHotField(this);
}

bool fldedinplace::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message == FLDmKeyDown && key.isVirtual()) {
        const uint8_t v = key.getVChar();
        if (v == VCHenter || v == VCHkeypadEnter) {
            FLDEDMULfinishInPlaceEdit(this, true);
            return true;
        }
        if (v == VCHescape) {
            FLDEDMULfinishInPlaceEdit(this, false);
            return true;
        }
    }
    const uint32_t serial = serialNumber;
    const bool done = fldedmul::keyEvent(win, message, key, flag);
    if (FLDisSame(this, serial) && !closed && message == FLDmKeyDown)
        fitToText();
    return done;
}

bool fldedinplace::sendEventToOwner(fldevent& event, qevent*& result)
{
    // The focus leaving the editor commits its text; refused, the editor keeps the focus.
    if (event.code == FLDevForward && !event.followUp && !closed && !ending && current == this) {
        FLDEDMULfinishInPlaceEdit(this, true);
        result = &EVTemptyEvent;
        return true;
    }
    return fldedmul::sendEventToOwner(event, result);
}

intptr_t fldedinplace::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // No context menu over the editor; the owner's requests to show a rectangle are not its own.
    if (message == FLDmContextMenu || message == FLDmRectToShow)
        return 0;
    return fldedmul::eventProc(win, message, wp, lp, flag);
}

fldedinplace* FLDinplaceSlot::replace(fldbasic* owner, const qrect& rect, int32_t commit, int32_t end, int32_t own,
                                      int32_t callback)
{
    if (editor && FLDisSame(editor, serial))
        delete editor;
    FLDCREATE rec;
    rec.initFromParent(owner, nullptr);
    rec.kind = FLDkindMultiLine;
    rec.style &= ~uint32_t(FLDstyleVisible);
    rec.border = WNDborderStruct{};
    rec.rect = rect;
    editor = new fldedinplace(&rec, owner, commit, end, own, callback);
    editor->setDefaults();
    editor->createWindow(rec);
    FLDsetTextSpec(editor, owner->textSpec);
    serial = FLDserialOf(editor);
    return editor;
}

bool FLDEDMULfinishInPlaceEdit(fldedinplace* editor, bool commit)
{
    if (!editor || editor->closed || ending)
        return true;
    const uint32_t serial = FLDserialOf(editor);
    fldbasic* owner = editor->owner();
    os::Win ownerWin = owner ? FLDgetHwnd(owner) : 0;
    const uint32_t ownerSerial = owner ? FLDserialOf(owner) : 0;
    ending = true;
    if (commit && owner) {
        FLDinplaceCommit record;
        record.ownValue = editor->ownValue;
        record.callbackValue = editor->callbackValue;
        record.text = editor->str().substr(0, 255);
        const bool taken = owner->eventProc(ownerWin, FLDmInPlaceOwner, uintptr_t(editor->commitCode),
                                            reinterpret_cast<intptr_t>(&record), 0) != 0;
        if (!FLDisSame(editor, serial)) {
            ending = false;
            return true;
        }
        if (!taken) {
            ending = false;
            return false;
        }
    }
    // Closed before the owner hears the end, so that an edit the owner opens then is a new one.
    editor->closed = true;
    if (current == editor)
        current = nullptr;
    // Read before the editor hides: hiding moves the focus on to the window's next field. A
    // question the owner asked as it took the text may still hold the focus; the editor's window
    // then gives it back to the editor when it is active again.
    const xwnd* editorWindow = editor->getWindowObject();
    const bool hot = FLDglobals().hot == editor;
    const bool focused = FLDglobals().focus == editor ||
                         (editorWindow && XWNDisObject(editorWindow) && editorWindow->focusField == editor);
    if (os::Win win = FLDgetHwnd(editor)) {
        if (WNDhasCapture(win, 1))
            WNDreleaseCapture(1);
        WNDshowWindow(win, os::show::hide);
    }
    ending = false;
    if (owner && FLDisSame(owner, ownerSerial))
        owner->eventProc(ownerWin, FLDmInPlaceOwner, uintptr_t(editor->endCode), 0, 0);
    // The focus goes back to the owner, unless the owner opened another edit as it heard the end.
    if (owner && FLDisSame(owner, ownerSerial) && (!current || current->closed)) {
        if (focused)
            FLDsetFocusField(owner);
        if (hot)
            FLDsetHotField(owner);
    }
    return true;
}

bool FLDEDMULfocusFirst(fldbasic* field, bool focusFirst)
{
    const uint32_t serial = FLDserialOf(field);
    if (focusFirst)
        FLDsetFocusField(field);
    return FLDisSame(field, serial);
}

bool FLDEDMULfinishCurrentInPlaceEdit() { return FLDEDMULfinishInPlaceEdit(current, true); }

bool FLDEDMULisEditing() { return current && !current->closed; }

bool FLDEDMULframeClick(qappevent&)
{
    if (FLDEDMULisEditing())
        return !FLDEDMULfinishCurrentInPlaceEdit();
    if (fldbasic* focus = FLDglobals().focus; FLDisField(focus))
        focus->eventProc(FLDgetHwnd(focus), FLDmEndTracking, 0, 0, 0);
    return false;
}
