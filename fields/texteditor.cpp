// The floating text editor. See texteditor.h.
#include "fields/texteditor.h"

#include <algorithm>
#include <memory>

#include "core/keys.h"
#include "core/queue.h"
#include "core/queuekinds.h"
#include "core/ticks.h"
#include "fields/attributes.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/richtext.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/classref.h"
#include "notation/classitem.h"
#include "notation/item.h"
#include "notation/params.h"
#include "platform/gdifonts.h"
#include "platform/gdiscreen.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace {

// A plain border, a popup: the drop-downs' frame.
constexpr uint16_t editorFrame = 0x82;
// The work area the editor stays inside: where windows are placed.
constexpr uint32_t workAreaFlags = 0;

fldtexteditor* openEditor = nullptr;
uint32_t openSerial = 0;

// The editing fields pass their keys to the editor first: Escape cancels, Return ends a plain edit.
template <class Base>
class editingField : public Base {
public:
    editingField(const FLDCREATE* record, fldtexteditor* owner) : Base(record), editor(owner) {}
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override
    {
        if (message == FLDmKeyDown && key.isVirtual()) {
            const uint8_t v = key.getVChar();
            if (v == VCHescape) {
                editor->cancel();
                return true;
            }
            if (!editor->styled && (v == VCHenter || v == VCHkeypadEnter)) {
                editor->commit();
                return true;
            }
        }
        const uint32_t serial = editor->serialNumber;
        const bool taken = Base::keyEvent(win, message, key, flag);
        if (FLDisSame(editor, serial) && !editor->closed)
            editor->fitToText();
        return taken;
    }
    // The edit is the design's: the field scrolls its text but never sideways by the bar.
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmHScroll)
            return 0;
        return Base::eventProc(win, message, wp, lp, flag);
    }
    // The toolbar shows the style of the selection (styled text; plain text has one style).
    void setSelection(int32_t newAnchor, int32_t newCaret) override
    {
        Base::setSelection(newAnchor, newCaret);
        if (editor->styled && editor->editing == this)
            editor->showState();
    }
    void* getLibrary(void* fallback) override
    {
        fldbasic* e = editor->edited;
        return e && FLDisSame(e, editor->editedSerial) ? e->getLibrary(fallback) : Base::getLibrary(fallback);
    }

    fldtexteditor* editor;
};

fldbasic* liveEdited(const fldtexteditor& t)
{
    return t.edited && FLDisSame(t.edited, t.editedSerial) ? t.edited : nullptr;
}

std::string textOf(fldval& v)
{
    const unsigned char* bytes = nullptr;
    int32_t n = 0;
    v.getCharData(STRtagOs, bytes, n);
    return bytes && n > 0 ? std::string(reinterpret_cast<const char*>(bytes), size_t(n)) : std::string();
}

// Reads (value null) or assigns the text property through the field's class item. An assignment
// the class took is told to the field's window, which shows its class again.
bool textProperty(fldbasic* field, fldval* value, fldval& result, int property = TEDtextProperty)
{
    std::unique_ptr<notationitem> item(static_cast<notationitem*>(FLDfieldItem(field)));
    if (!item)
        return false;
    fldval* values[] = {value};
    notationparams params(item.get(), nullptr, value ? values : nullptr, value ? -1 : NOTnoParams);
    if (!item->callMethod(property, value ? FLDopAssign : FLDopGet, 0, params, result))
        return false;
    if (!value)
        return true;
    // An assignment answers whether it was taken.
    if (result.type() == fftBool && result.getBool() != fvbYes)
        return false;
    for (notationitem* at = item.get(); at; at = at->parent())
        if (auto* c = dynamic_cast<APPFMTclassItem*>(at)) {
            if (fldbasic* window = FLDgetTopParent(field))
                window->broadcast(TEDnoteClassChanged, reinterpret_cast<intptr_t>(c->ref().library),
                                  intptr_t(c->ref().number));
            break;
        }
    return true;
}

std::string editingText(fldbasic* f)
{
    auto* e = dynamic_cast<flded*>(f);
    return e ? e->str() : std::string();
}

// The style bit a command sets, 0 for none.
uint8_t styleBitOf(int32_t code)
{
    switch (code) {
    case TEDcmdBold: return 1;
    case TEDcmdItalic: return 2;
    case TEDcmdUnderline: return 4;
    default: return 0;
    }
}

int32_t justificationCommand(uint32_t justification)
{
    return justification == TEDjustCentre ? TEDcmdCentre : justification == TEDjustRight ? TEDcmdRight : TEDcmdLeft;
}

int32_t toolbarHeight(fldbasic* toolbar)
{
    os::Win win = toolbar && FLDisField(toolbar) ? FLDgetHwnd(toolbar) : 0;
    if (!win)
        return 0;
    qrect r;
    WNDgetWindowRect(win, &r);
    return r.bottom - r.top;
}

}  // namespace

std::string TEDobjectText(fldbasic* edited)
{
    fldval result;
    return FLDisField(edited) && textProperty(edited, nullptr, result) ? textOf(result) : std::string();
}

fldtexteditor* TEDcurrent() { return openEditor && FLDisSame(openEditor, openSerial) ? openEditor : nullptr; }

bool TEDwidenToCalculations(const std::string& text, int32_t& from, int32_t& to)
{
    const int32_t n = int32_t(text.size());
    int depth = 0;
    int32_t open = 0;
    for (int32_t at = 0; at < n;) {
        if (RTmarkAt(text, at)) {
            at += RTmarkLength;
            continue;
        }
        const char c = text[size_t(at)];
        if (c == '[') {
            if (depth++ == 0)
                open = at;
        } else if (c == ']') {
            if (depth == 0)
                return false;
            if (--depth == 0) {
                // The group [open, at]: an end inside it takes all of it.
                if (from > open && from <= at)
                    from = open;
                if (to > open && to <= at)
                    to = at + 1;
            }
        }
        ++at;
    }
    return depth == 0;
}

fldtexteditor::fldtexteditor(bool isStyled, fldbasic* object, const qrect& at, const std::string& text, bool below)
    : fldwindow(nullptr), edited(object), editedSerial(FLDserialOf(object)), original(text), styled(isStyled),
      toolbarBelow(below)
{
    kind = TEDkindEditor;
    area = at;
    area.right = std::max(area.right, area.left + TEDminWidth - 1);
}

fldtexteditor::~fldtexteditor()
{
    if (openEditor == this)
        openEditor = nullptr;
}

qrect fldtexteditor::windowRect() const
{
    int32_t lines = 1;
    if (styled)
        if (auto* m = dynamic_cast<fldedmul*>(editing); m && FLDisField(m))
            lines = std::clamp(m->lineCount(), 1, TEDmostLines);
    qfnt font = FLDfontOf(editing && FLDisField(editing) ? editing : edited);
    const int32_t height = lines * GDIfontHeight(&font) + TEDlineMargin;
    // Window rectangles reach one past their right and bottom edges.
    qrect r{area.left - TEDframe, area.top - TEDframe, area.right + 1 + TEDframe, area.top + height + TEDframe};
    // The toolbar takes its own height above or below the text.
    if (toolbarBelow)
        r.bottom += toolbarHeight(toolbar);
    else
        r.top -= toolbarHeight(toolbar);
    qrect work;
    GDIgetScreenRect(workAreaFlags, &work);
    if (r.right > work.right) {
        const int32_t by = r.right - work.right;
        r.left -= by;
        r.right -= by;
    }
    if (r.bottom > work.bottom && r.top - (r.bottom - work.bottom) >= work.top) {
        const int32_t by = r.bottom - work.bottom;
        r.top -= by;
        r.bottom -= by;
    }
    return r;
}

void fldtexteditor::fitToText()
{
    xwnd* o = getWindowObject();
    if (!o || !XWNDisObject(o) || closed)
        return;
    const qrect r = windowRect();
    XWNDsetRect(o, &r);
    if (editing && FLDisField(editing))
        if (os::Win win = FLDgetHwnd(editing)) {
            qrect client;
            WNDgetClientRect(FLDgetHwnd(this), &client);
            WNDmoveWindow(win, client.left + 1, client.top + 1, client.right - client.left - 2,
                          client.bottom - client.top - 2, true);
        }
}

bool fldtexteditor::commit()
{

    if (closed)
        return true;
    fldbasic* object = liveEdited(*this);
    if (!object) {
        cancel();
        return true;
    }
    std::string text = editingText(editing);
    if (styled)
        text = RTcompact(text);
    if (justificationChanged || (!styled && editing && FLDisField(editing) &&
                                 editing->textSpec.style != object->textSpec.style)) {
        // The toolbar's choices go first: a design window shows its class again after the text.
        fldval value, result;
        if (justificationChanged && editing && FLDisField(editing)) {
            value.setLong(int32_t(editing->textSpec.property));
            textProperty(object, &value, result, TEDjustificationProperty);
        }
        if (!styled && FLDisSame(object, editedSerial) && editing && FLDisField(editing) &&
            editing->textSpec.style != object->textSpec.style) {
            value.setLong(editing->textSpec.style);
            textProperty(object, &value, result, TEDstyleProperty);
        }
        if (!FLDisSame(object, editedSerial)) {
            cancel();
            return true;
        }
    }
    if (text != original) {
        fldval value, result;
        value.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        const uint32_t serial = serialNumber;
        const bool taken = textProperty(object, &value, result);
        if (!FLDisSame(this, serial))
            return taken;
        if (!taken) {
            // Refused: the editor stays, with the text the object has.
            SYSbeep();
            if (auto* e = dynamic_cast<flded*>(editing); e && FLDisField(e))
                e->putText(original);
            return false;
        }
    }
    cancel();
    return true;
}

void fldtexteditor::cancel()
{
    if (closed)
        return;
    closed = true;
    if (openEditor == this)
        openEditor = nullptr;
    FLDhideAndCloseWindow(this);
}

bool fldtexteditor::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message == FLDmKeyDown && key.isVirtual() && key.getVChar() == VCHescape) {
        cancel();
        return true;
    }
    return fldwindow::keyEvent(win, message, key, flag);
}

bool fldtexteditor::sendEventToOwner(fldevent& event, qevent*& result)
{
    // A click into the editor activates it: only its close ends the edit here.
    if (!result && !closed && event.code == FLDevClose) {
        commit();
        EVTassignOwned(result, &EVTemptyEvent);
        return true;
    }
    return fldwindow::sendEventToOwner(event, result);
}

void fldtexteditor::commitLater()
{

    // Not while the focus or the activation is still moving: the object's class changes, and its
    // design window builds its fields again.
    if (closed)
        return;
    if (qeventqueue* queue = EVTmainQueue())
        queue->insertAfterPending(new qsendmsgevent(this, TEDcommandCommit, 0, 0));
    else
        commit();
}

void fldtexteditor::activate(bool on)
{
    fldwindow::activate(on);
    // Clicking anywhere else ends the edit.
    if (!on)
        commitLater();
}

void fldtexteditor::childFocus(fldbasic* child, bool on)
{
    fldwindow::childFocus(child, on);
    fldbasic* now = FLDglobals().focus;
    // The edit ends when the focus leaves the editor from any of its fields: from its toolbar
    // too, after a style button was pressed.
    const bool own = child == editing || (child && FLDisField(child) && FLDgetTopParent(child) == this);
    if (!on && own && !(now && FLDisField(now) && FLDgetTopParent(now) == this))
        commitLater();
}

intptr_t fldtexteditor::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == qsendmsgevent::message && lp) {
        const intptr_t code = reinterpret_cast<const intptr_t*>(lp)[0];
        if (code == TEDcommandCommit) {
            commit();
            return 1;
        }
        if (!closed && command(int32_t(code)))
            return 1;
    }
    return fldwindow::eventProc(win, message, wp, lp, flag);
}

bool fldtexteditor::command(int32_t code)
{
    auto* e = dynamic_cast<flded*>(editing);
    if (closed || !e || !FLDisField(e))
        return false;
    const uint8_t bit = styleBitOf(code);
    if (!bit && code != TEDcmdLeft && code != TEDcmdCentre && code != TEDcmdRight)
        return false;
    int32_t from = e->selStart(), to = e->selEnd();
    if (!TEDwidenToCalculations(e->str(), from, to)) {
        showState();  // the control the click flipped shows the text's state again
        SYSbeep();
        return false;
    }
    if (from != e->selStart() || to != e->selEnd())
        e->setSelection(from, to);
    if (bit) {
        if (auto* rich = dynamic_cast<fldedrch*>(e); rich && styled) {
            int64_t colour = 0;
            int style = 0;
            rich->styleOfSelection(colour, style);
            // A mixed selection takes the style; one that has it all loses it.
            constexpr int mixed = 255;
            rich->applyStyle(RTkindStyle, bit, 0, style == mixed || !(style & bit));
        } else {
            e->textSpec.style = uint8_t(e->textSpec.style ^ bit);
            e->redraw(true);
        }
    } else {
        e->textSpec.property = code == TEDcmdCentre ? TEDjustCentre : code == TEDcmdRight ? TEDjustRight : TEDjustLeft;
        justificationChanged = true;
        e->redraw(true);
    }
    showState();
    return true;
}

void fldtexteditor::showState()
{
    const FLDservices& services = FLDserviceTable();
    auto* e = dynamic_cast<flded*>(editing);
    if (!toolbar || !services.setToolbarControl || !e || !FLDisField(e))
        return;
    int style = e->textSpec.style;
    if (auto* rich = dynamic_cast<fldedrch*>(e); rich && styled) {
        int64_t colour = 0;
        rich->styleOfSelection(colour, style);
        constexpr int mixed = 255;
        if (style == mixed)
            style = 0;  // a mixed style shows released
    }
    for (int32_t code : {TEDcmdBold, TEDcmdItalic, TEDcmdUnderline})
        services.setToolbarControl(toolbar, code, (style & styleBitOf(code)) ? 1 : 0);
    services.setToolbarControl(toolbar, justificationCommand(e->textSpec.property), 1);
}

fldtexteditor* TEDopen(bool styled, fldbasic* edited, const qrect& area, bool toolbarBelow)
{
    if (!FLDisField(edited))
        return nullptr;
    if (fldtexteditor* open = TEDcurrent())
        open->commit();
    const std::string text = TEDobjectText(edited);
    auto* t = new fldtexteditor(styled, edited, area, text, toolbarBelow);
    t->setDefaults();
    // One line to begin with: the text is laid out at the editor's width, then the window fits it.
    qrect r = t->windowRect();
    xwnd* o = XWNDcreateAt(new xwnd, t, &r, editorFrame, 0);
    if (!o || !o->window) {
        delete t;
        return nullptr;
    }
    o->id = TEDwindowKind;
    if (const FLDservices& services = FLDserviceTable(); services.newBuiltinToolbar)
        t->toolbar = services.newBuiltinToolbar(t, TEDtoolbar, toolbarBelow);
    qrect client;
    WNDgetClientRect(FLDgetHwnd(t), &client);
    FLDCREATE rec;
    rec.initFromParent(t, nullptr);
    rec.number = TEDeditingField;
    rec.rect = qrect{client.left + 1, client.top + 1, std::max(client.right - 2, client.left + 2),
                     std::max(client.bottom - 2, client.top + 2)};
    flded* e = nullptr;
    if (styled) {
        rec.style |= FLDstyleVScroll;
        e = new editingField<fldedrch>(&rec, t);
    } else {
        e = new editingField<flded>(&rec, t);
    }
    t->editing = e;
    e->setDefaults();
    e->textSpec = edited->textSpec;
    // A centred text as stored (3) is edited as the justification the toolbar shows.
    constexpr uint32_t centredAsStored = 3;
    if (e->textSpec.property == centredAsStored)
        e->textSpec.property = TEDjustLeft;
    e->foreground = edited->foreground;
    e->createWindow(rec);
    e->putText(text);
    openEditor = t;
    openSerial = t->serialNumber;
    t->fitToText();
    // All of it selected, the caret at the start: the view shows the first line.
    e->setSelection(int32_t(text.size()), 0);
    t->showState();
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDsetFocusField(e);
    EVsendFieldEvent(FLDevFocusOnly, e, nullptr, nullptr, 0, false, nullptr, 0, false, 0);
    return TEDcurrent();
}

fldtexteditor* TEDopenOver(bool styled, fldbasic* edited)
{
    os::Win win = FLDisField(edited) ? FLDgetHwnd(edited) : 0;
    if (!win)
        return nullptr;
    // The object's window rectangle where windows are placed, as for a drop-down.
    qrect box;
    WNDgetWindowRect(win, &box);
    qpoint origin{0, 0};
    WNDmapWindowPoint(win, 0, &origin);
    const qpoint placed = FLDplacePoint(win, qpoint{0, 0});
    const qrect area{box.left - origin.x + placed.x, box.top - origin.y + placed.y, box.right - origin.x + placed.x - 1,
                     box.bottom - origin.y + placed.y - 1};
    return TEDopen(styled, edited, area);
}
