// The field base class: construction, destruction, window creation, the small operations on a
// field's text and look, and the process-wide state of the field layer. See field.h.
#include "fields/field.h"

#include "platform/shell.h"

#include <cstring>

#include "calc/valueref.h"
#include "core/charmap.h"
#include "core/errors.h"
#include "fields/container.h"
#include "fields/drag.h"
#include "fields/names.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "os/window.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace {

FLDglobalState& state()
{
    static FLDglobalState s;
    return s;
}

bool failNextResize = false;

// A text in another set than the OS one (or neutral ASCII) is kept converted.
bool keepsAsIs(int tag) { return tag == STRtagOs || tag == STRtagNeutral; }

}  // namespace

FLDglobalState& FLDglobals() { return state(); }

void FLDresetGlobals()
{
    uint32_t counter = state().serialCounter;
    state() = FLDglobalState{};
    state().serialCounter = counter;  // serials are never reused while the program runs
}

void FLDfailNextTextResize() { failNextResize = true; }

// ---- liveness

bool FLDisField(const void* pointer) { return pointer && REGisLive(pointer, FLDtag); }

bool FLDisSame(const fldbasic* field, uint32_t serial) { return field && serial && REGisLive(field, FLDtag, serial); }

uint32_t FLDserialOf(const fldbasic* field)
{
    uint32_t tag = 0, serial = 0;
    return field && REGlookup(field, tag, serial) && tag == FLDtag ? serial : 0;
}

qfnt FLDfontOf(const fldbasic* f)
{
    qfnt q = GDIsystemFont;
    if (f && (f->textSpec.font || f->textSpec.size)) {
        q.number = uint16_t(f->textSpec.font);
        q.size = uint8_t(f->textSpec.size);
        q.extra = f->textSpec.extra;
    }
    if (f)
        q.style = f->textSpec.style;
    return q;
}

bool FLDacceptsInput(const fldbasic* f) { return f && (f->stateFlags & FLDsEnabled) && !(f->stateFlags & FLDsDesign); }

bool FLDisDisabled(const fldbasic* f)
{
    return f && ((f->stateFlags & FLDsDisabled) || !(f->stateFlags & FLDsEnabled));
}

// ---- creation records

void FLDCREATE::initFromParent(fldbasic* p, fldbasic* model)
{
    init();
    if (p) {
        windowObject = p->getWindowObject();
        ownerWindow = p->getOwnerWindow();
        parent = p;
        parentWindow = p->fieldWindow;
        design = (p->stateFlags & FLDsDesign) ? 1 : 0;
    }
    if (model) {
        kind = model->kind;
        number = model->number;
        FLDgetRectInParent(model, rect);
        if (os::Win w = FLDgetHwnd(model)) {
            style = WNDgetWindowLong(w, -16);
            exStyle = WNDgetWindowLong(w, -20);
            componentKind = WNDgetWindowLong(w, -21) & ~0x10u;
            background = WNDgetWindowLong(w, -22);
        }
        design = (model->stateFlags & FLDsDesign) ? 1 : 0;
    }
}

// ---- construction and destruction

fldbasic::fldbasic(const FLDCREATE* record)
{
    kind = FLDkindPlain;
    if (record) {
        kind = record->kind ? record->kind : FLDkindPlain;
        number = record->number;
        if (record->design)
            stateFlags |= FLDsDesign;
    }
    serialNumber = ++state().serialCounter;
    REGenter(this, FLDtag, serialNumber);
    windowFlags &= uint8_t(~(FLDwHasWindow | FLDwTracking));
    extraFlags &= uint8_t(~(0x04 | 0x08 | 0x10 | FLDxFocusGroup));
    updateFlags &= uint8_t(~FLDuClassField);
    optionFlags &= uint8_t(~FLDoStopKeys);
    settingFlags |= FLDtConstructed;
    stateFlags = uint8_t((stateFlags & ~FLDsHotTracks) | FLDsEnabled | FLDsDesignEnabled);
    if (record)
        FLDlink(this, record->parent, record->insertAfter);
}

fldbasic::~fldbasic()
{
    if (!REGisLive(this, FLDtag, serialNumber))
        ERRreport("FLDBASIC", 1, true, FLDerrBadField);
    value.reset();
    tooltipCalc = FLDtextCalc{};
    contextMenuName.clear();
    REGleave(this);
    FLDglobalState& g = state();
    if (g.focus == this)
        g.focus = nullptr;
    if (g.hot == this)
        g.hot = nullptr;
    if (g.activeWindow == this)
        g.activeWindow = nullptr;
    if (g.mouseOver == this)
        g.mouseOver = nullptr;
    if (g.lastClicked == this)
        g.lastClicked = nullptr;
    if (g.pendingFocus == this)
        g.pendingFocus = nullptr;
    if (g.contextMenuField == this)
        g.contextMenuField = nullptr;
    if (g.focusButton == this)
        g.focusButton = nullptr;
    if (xwnd* o = getWindowObject(); o && XWNDisObject(o) && o->focusField == this)
        o->focusField = nullptr;
    // The default button of its container: the container loses both roles.
    if (fldbasic* top = FLDgetTopParent(this)) {
        auto* c = dynamic_cast<fldcontainer*>(top->getButtonContainer());
        if (c && FLDisField(c) && c->defaultButton == this) {
            c->defaultButton = nullptr;
            g.focusButton = nullptr;
        }
        if (c && FLDisField(c) && c->cancelButton == this)
            c->cancelButton = nullptr;
    }
    FLDdragSourceGone(this);
    FLDunlink(this);
    text.setSize(0);
    tipText.clear();
    if (hasWindow()) {
        os::Win w = FLDgetHwnd(this);
        if (w && WNDgetProcInst(w) == this)
            WNDsetProcInst(w, nullptr);
        if (fieldWindow && WNDgetProcInst(fieldWindow) == this)
            WNDsetProcInst(fieldWindow, nullptr);
        if (hotFrame)
            WNDdestroyWindow(hotFrame);
        if (w)
            WNDdestroyWindow(w);
    }
    while (firstChild)
        delete firstChild;
}

// ---- window creation

void fldbasic::createWindow(FLDCREATE& record)
{
    if (hasWindow())
        return;
    if (windowFlags & FLDwTransparent)
        record.background = 254;
    if (fieldWindow) {
        WNDsetProcInst(fieldWindow, nullptr);
        WNDdestroyWindow(fieldWindow);
        fieldWindow = 0;
    }
    if (fldbasic* adopted = record.adopted; adopted && FLDisField(adopted)) {
        fieldWindow = adopted->fieldWindow;
        adopted->fieldWindow = 0;
        adopted->windowFlags &= uint8_t(~FLDwHasWindow);
        if (fieldWindow)
            WNDsetProcInst(fieldWindow, this);
        FLDpassButtonRoles(adopted, this);
        delete adopted;
    } else {
        // The layer windows take their own extended style; of the record's, only what the layer
        // keeps as window flags goes on: a window that lets its parent show through, and one
        // redrawn whole when its size changes.
        const uint32_t layerFlags = record.exStyle & (WNDflagTransparent | WNDflagInvalidateOnSize);
        fieldWindow = WNDcreateChildWindow(record.parentWindow, record.style, record.componentKind | layerFlags, this,
                                           &record.rect, &record.border);
        if (!fieldWindow)
            ERRreport("FLDBASIC", 2, true, FLDerrNoWindow);
        WNDsetWindowLong(fieldWindow, -22, record.background);
        if (record.insertAfter) {
            os::Win after = 0;
            for (fldbasic* f = record.insertAfter; f && !after; f = f->prevSibling) {
                os::Win w = FLDgetHwnd(f);
                if (w && os::winParent(w) == record.parentWindow)
                    after = w;
            }
            WNDsetWindowPos(fieldWindow, after, 0, 0, 0, 0, os::swp::noMove | os::swp::noSize);
        }
    }
    windowFlags |= FLDwHasWindow;
    if (record.design)
        stateFlags |= FLDsDesign;
    else
        stateFlags &= uint8_t(~FLDsDesign);
    setDefaultStyle();
    // A class field hears of files and text another program drops on it (its methods decide).
    if (isClassField() && !inDesign())
        FLDtakeOutsideDrops(this, true);
    optionFlags |= FLDoReady;
}

void fldbasic::setDefaults()
{
    foreground = FLDcolourText;
    background = FLDcolourWindow;
    pattern = 0;
    textSpec = FLDtextSpec{};
    textSpec.colour = FLDcolourText;
}

void fldbasic::setDefaultStyle()
{
    os::Win w = FLDgetHwnd(this);
    uint32_t style = w ? WNDgetWindowLong(w, -16) : 0;
    bool inactive = (windowFlags & FLDwForcedInactive) || !(stateFlags & FLDsEnabled) ||
                    ((stateFlags & FLDsDisabled) && !(style & FLDstyleScrollBars));
    if (inactive)
        windowFlags |= FLDwInactive | FLDwNoFocus;
    else
        windowFlags &= uint8_t(~(FLDwInactive | FLDwNoFocus));
    if (hasWindow() && w) {
        uint8_t enabling = inDesign() ? FLDsDesignEnabled : FLDsEnabled;
        os::winEnable(w, (stateFlags & enabling) != 0);
    }
}

// ---- answers passed up the tree

fldbasic* fldbasic::getSpecialButton(int which) { return parent ? parent->getSpecialButton(which) : nullptr; }
os::Win fldbasic::getOwnerWindow() { return parent ? parent->getOwnerWindow() : 0; }
xwnd* fldbasic::getWindowObject() { return parent ? parent->getWindowObject() : nullptr; }
fldbasic* fldbasic::getButtonContainer() { return parent ? parent->getButtonContainer() : nullptr; }

void fldbasic::childRemoved(fldbasic* child)
{
    if (firstChild == child)
        firstChild = child->nextSibling;
    if (lastChild == child)
        lastChild = child->prevSibling;
}

void fldbasic::invalidateRect(const qrect* r)
{
    if (hasWindow() && fieldWindow)
        WNDinvalidateRect(fieldWindow, r);
}

void fldbasic::redraw(bool flag)
{
    if (flag)
        invalidateRect(nullptr);
}

void fldbasic::getColours(uint32_t& fore, uint32_t& back, uint16_t& pat)
{
    fore = foreground;
    back = background;
    pat = pattern;
}

void fldbasic::refreshData(bool redrawFlag)
{
    for (fldbasic* c = firstChild; c; c = c->nextSibling)
        c->refreshData(redrawFlag);
}

bool fldbasic::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (!FLDisField(this))
        return false;
    if (!parent)
        return true;
    parent->handleChildEvent(this, event, result);
    return true;
}

void fldbasic::handleChildEvent(fldbasic*, fldevent&, qevent*&) {}

intptr_t fldbasic::broadcast(int notification, intptr_t first, intptr_t second)
{
    for (fldbasic* c = firstChild; c; c = c->nextSibling)
        c->broadcast(notification, first, second);
    return 0;
}

fldbasic* fldbasic::handleShortcut(const qkey& key, bool flag)
{
    for (fldbasic* c = firstChild; c; c = c->nextSibling)
        if (fldbasic* handler = c->handleShortcut(key, flag))
            return handler;
    return nullptr;
}

void* fldbasic::getLibrary(void* fallback)
{
    for (fldbasic* f = this; f; f = f->parent)
        if (auto* w = dynamic_cast<fldwindow*>(f); w && (w->library || w->classNumber))
            return w->library;
    return fallback;
}

bool fldbasic::canClose(int, int) { return true; }
void fldbasic::childHot(fldbasic* child, bool on)
{
    if (parent)
        parent->childHot(child, on);
}
void fldbasic::childFocus(fldbasic* child, bool on)
{
    if (parent)
        parent->childFocus(child, on);
}
void fldbasic::activate(bool) {}

void fldbasic::getValue(fldval& out)
{
    if (value)
        out.assign(*value);
    else
        out.setEmptyChar(0);
}

void fldbasic::setValue(fldval& v)
{
    if (v.isEmpty()) {
        value.reset();
        return;
    }
    if (!value)
        value = std::make_unique<fldval>();
    value->assign(v);
}

void fldbasic::updateState()
{
    if (inDesign() || !holdsFields())
        return;
    for (fldbasic* c = firstChild; c; c = c->nextSibling)
        c->updateState();
}

// ---- text

namespace {

// The text the field's procedure keeps itself, when it does: message 1046..1049 answered.
bool resizeText(handle& h, int32_t size)
{
    if (failNextResize) {
        failNextResize = false;
        return false;
    }
    return h.setSize(size);
}

}  // namespace

bool FLDtextDiffers(fldbasic* field, int tag, const void* chars, int32_t length)
{
    if (!field)
        return false;
    if (intptr_t r = field->eventProc(FLDgetHwnd(field), FLDmCompareText, 1, intptr_t(chars), uint32_t(length)))
        return r == 2;
    if (!field->text.hasData())
        return length != 0;
    if (field->text.length() != length)
        return true;
    if (field->kind == FLDkindBytesCompared || tag == STRtagNeutral || keepsAsIs(tag))
        return length && std::memcmp(field->text.data(), chars, size_t(length)) != 0;
    unsigned char* converted = nullptr;
    int32_t n = 0;
    CHRSETscratch scratch;
    CHRSETscratchInit(scratch);
    if (!CHRSETconvert(tag, chars, length, STRtagOs, converted, n, scratch, false))
        return true;
    bool differs = n != field->text.length() || std::memcmp(field->text.data(), converted, size_t(n)) != 0;
    CHRSETscratchFree(scratch);
    return differs;
}

bool FLDsetText(fldbasic* field, int tag, const void* chars, int32_t length, bool redraw)
{
    if (!field || length < 0)
        return false;
    if (field->eventProc(FLDgetHwnd(field), FLDmSetText, 1, intptr_t(chars), uint32_t(length)))
        return true;
    if (redraw && !FLDtextDiffers(field, tag, chars, length))
        return true;
    const unsigned char* bytes = static_cast<const unsigned char*>(chars);
    CHRSETscratch scratch;
    CHRSETscratchInit(scratch);
    if (!keepsAsIs(tag) && length) {
        unsigned char* converted = nullptr;
        int32_t n = 0;
        if (CHRSETconvert(tag, chars, length, STRtagOs, converted, n, scratch, false)) {
            bytes = converted;
            length = n;
        }
    }
    handle fresh;
    bool ok = resizeText(fresh, length + 2);
    if (ok) {
        if (length)
            std::memcpy(fresh.data(), bytes, size_t(length));
        fresh.data()[length] = 0;
        fresh.setLength(length);
        field->text = std::move(fresh);
    }
    CHRSETscratchFree(scratch);
    if (!ok)
        return false;
    if (field->hasWindow())
        field->redraw(redraw);
    return true;
}

void FLDsetTextHandle(fldbasic* field, int tag, handle& h, bool redraw)
{
    if (!field)
        return;
    if (redraw && field->hasWindow() && !FLDtextDiffers(field, tag, h.data(), h.length())) {
        h.setSize(0);
        return;
    }
    if (!keepsAsIs(tag))
        CHRSETconvertHandle(tag, STRtagOs, h);
    field->text = std::move(h);
    field->redraw(redraw);
}

void FLDsetTextFromValue(fldbasic* field, fldval& v, bool redraw)
{
    str255 text;
    v.getChar(text);
    FLDsetText(field, text.tag(), text.chars(), text.length(), redraw);
}

bool FLDgetText(fldbasic* field, strxxx& out)
{
    out.set("", STRtagOs);
    if (!field)
        return false;
    if (!field->text.hasData())
        return true;
    return field->text.toStr(out, STRtagOs);
}

void FLDgetTextAsValue(fldbasic* field, fldval& out)
{
    if (!field || !field->text.hasData()) {
        out.setEmptyChar(0);
        return;
    }
    out.setCharData(STRtagOs, field->text.data(), field->text.length(), 0);
}

int32_t FLDgetTextLength(fldbasic* field)
{
    if (!field)
        return 0;
    if (intptr_t r = field->eventProc(FLDgetHwnd(field), FLDmTextLength, 0, 0, 0))
        return int32_t(r);
    return field->text.length();
}

// ---- look

void FLDsetColours(fldbasic* field, uint16_t pat, uint32_t back, uint32_t fore)
{
    field->pattern = pat;
    field->background = back;
    field->foreground = fore;
    if (field->hasWindow())
        field->eventProc(FLDgetHwnd(field), FLDmColours, 0, 0, 0);
}

void FLDsetTextSpec(fldbasic* field, const FLDtextSpec& spec)
{
    if (field->textSpec == spec)
        return;
    field->textSpec = spec;
    if (field->hasWindow())
        field->eventProc(FLDgetHwnd(field), FLDmTextSpec, 0, intptr_t(&field->textSpec), 0);
}

void FLDenable(fldbasic* field, bool on)
{
    if (!field || ((field->stateFlags & FLDsEnabled) != 0) == on)
        return;
    bool wasDisabled = FLDisDisabled(field);
    if (on) {
        field->stateFlags |= FLDsEnabled;
    } else {
        field->stateFlags &= uint8_t(~FLDsEnabled);
        if (FLDglobals().hot == field)
            FLDsetHotField(nullptr);
        if (FLDglobals().focus == field)
            FLDsetFocusField(nullptr);
    }
    field->setDefaultStyle();
    if (field->hasWindow() && wasDisabled != FLDisDisabled(field))
        field->eventProc(FLDgetHwnd(field), FLDisDisabled(field) ? FLDmDisabled : FLDmEnabled, 0, 0, 0);
}

void FLDsetDisabled(fldbasic* field, bool disabled)
{
    if (!field || ((field->stateFlags & FLDsDisabled) != 0) == disabled)
        return;
    if (disabled)
        field->stateFlags |= FLDsDisabled;
    else
        field->stateFlags &= uint8_t(~FLDsDisabled);
    if (field->hasWindow())
        field->eventProc(FLDgetHwnd(field), disabled ? FLDmDisabled : FLDmEnabled, 0, 0, 0);
}

qpoint FLDplacePoint(os::Win win, qpoint p)
{
    WNDmapWindowPoint(win, 0, &p);
    qpoint origin{0, 0};
    if (const os::Win frame = APPshell().frame)
        WNDmapWindowPoint(frame, 0, &origin);
    return qpoint{p.x - origin.x, p.y - origin.y};
}

void FLDtipRequestInit(FLDstatusTipRequest& request) { request = FLDstatusTipRequest{}; }

bool FLDstatusTip(fldbasic* field, FLDstatusTipRequest& request)
{
    if (!FLDisField(field))
        return false;
    const bool text = field->settingFlags & FLDtTipIsText;
    if ((!text && !field->tipNumber) || ((field->updateFlags & FLDuClassField) && field->inDesign()))
        return false;
    if (field->updateFlags & FLDuClassField)
        request.library = field->getLibrary(nullptr);
    if (text)
        request.texts[3] = field->tipText;
    else
        request.textNumber = field->tipNumber;
    return true;
}

void FLDsetHotTracking(fldbasic* field, bool on)
{
    if (!field)
        return;
    if (on && FLDglobals().visualStyles)
        field->stateFlags |= FLDsHotTracks;
    else
        field->stateFlags &= uint8_t(~FLDsHotTracks);
}

bool FLDsetTooltipCalc(fldbasic* field, const RECREF& context, const std::string& text)
{
    if (!FLDisField(field))
        return false;
    if (field->tooltipCalc.setOrClear(context, text))
        return true;
    field->tooltipCalc.source = text;  // shown as it stands
    field->tooltipCalc.tokens.clear();
    return false;
}

bool FLDtooltipText(fldbasic* field, FLDtipRequest& request)
{
    if (!FLDisField(field) || field->inDesign() || field->tooltipCalc.empty())
        return false;
    const FLDtextCalc& calc = field->tooltipCalc;
    std::string text = calc.tokens.empty() ? calc.source : calc.evaluate(FLDtipLongest);
    if (text.empty())
        return false;
    qrect client;
    WNDgetClientRect(FLDgetHwnd(field), &client);
    request.text = std::move(text);
    request.left = client.left;
    request.top = client.top;
    request.right = client.right;
    request.bottom = client.bottom;
    request.ready = true;
    return true;
}

void FLDfreeTip(fldbasic* field)
{
    if (!FLDisField(field))
        return;
    field->tipText.clear();
    field->tipText.shrink_to_fit();
    field->tipNumber = 0;
    field->settingFlags = uint8_t(field->settingFlags & ~FLDtTipIsText);
}

void FLDsetTipText(fldbasic* field, const std::string& text)
{
    if (!FLDisField(field))
        return;
    FLDfreeTip(field);
    if (text.empty())
        return;
    uint64_t number = 0;
    bool whole = text.size() <= size_t(FLDtipNumberDigits);
    for (char c : text) {
        whole = whole && c >= '0' && c <= '9';
        number = number * 10 + uint64_t(c - '0');
    }
    if (whole && number <= UINT32_MAX) {
        field->tipNumber = uint32_t(number);
        return;
    }
    field->tipText = text;
    field->settingFlags |= FLDtTipIsText;
}

void FLDsetTipFromValue(fldbasic* field, fldval& value)
{
    str255 t;
    value.getChar(t);
    t.convertCharset(STRtagOs);
    FLDsetTipText(field, std::string(t.cstring(STRtagOs), size_t(t.length())));
}

bool FLDgetTipAsValue(fldbasic* field, fldval& value)
{
    if (!FLDisField(field))
        return false;
    if (field->settingFlags & FLDtTipIsText) {
        value.setCharData(STRtagOs, field->tipText.data(), int32_t(field->tipText.size()), 0);
        return true;
    }
    value.setLong(int32_t(field->tipNumber));
    return field->tipNumber != 0;
}

void FLDshowWindow(fldbasic* field, bool show)
{
    if (field && field->hasWindow())
        WNDshowWindow(FLDgetHwnd(field), show ? os::show::show : os::show::hide);
}

bool FLDisShown(fldbasic* field, bool visibleTest)
{
    os::Win w = field ? FLDgetHwnd(field) : 0;
    if (!w)
        return false;
    return visibleTest ? WNDisWindowVisible(w) != 0 : (WNDgetWindowLong(w, -16) & FLDstyleVisible) != 0;
}

int32_t FLDwindowEntryMode(fldbasic* field, bool& gate)
{
    gate = false;
    const auto& ask = FLDserviceTable().windowEntryState;
    fldbasic* window = field ? FLDgetEnclosingWindow(field, false) : nullptr;
    return ask && window ? ask(window, gate) : 0;
}

void FLDapplyEntryRule(fldbasic* field, bool disabledByMode)
{
    if (!field || field->inDesign())
        return;
    FLDsetDisabled(field, FLDinheritedDisabled(field) || disabledByMode);
    FLDshowWindow(field, !FLDinheritedHidden(field));
}

void FLDbroadcastToRoot(fldbasic* root, int32_t code, void* data, int32_t argument)
{
    if (root)
        root->broadcast(int(code), reinterpret_cast<intptr_t>(data), intptr_t(argument));
}

// ---- what the layers below ask of a field, answered for a field that may be gone

int32_t FLDkindOf(fldbasic* f) { return FLDisField(f) ? f->kind : 0; }

intptr_t FLDrootProc(fldbasic* f, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp)
{
    return FLDisField(f) ? f->eventProc(win, message, wp, lp, 0) : 0;
}

intptr_t FLDaskField(fldbasic* f, uint32_t message, uintptr_t wp, intptr_t lp)
{
    return FLDisField(f) ? f->eventProc(FLDgetHwnd(f), message, wp, lp, 0) : 0;
}

bool FLDcommandFieldDisabled(void* field)
{
    auto* f = static_cast<fldbasic*>(field);
    return !FLDisField(f) || FLDisDisabled(f);
}

bool FLDcommandFieldDataRef(void* field, FVALREF& out)
{
    auto* f = static_cast<fldbasic*>(field);
    const FVALREF* ref = FLDisField(f) ? f->getDataRef() : nullptr;
    if (!ref || ref->isNull())
        return false;
    out = *ref;
    return true;
}

os::Win FLDcreateRootWindow(fldbasic* root, xwnd* object, os::Win parent, const qrect& client, int border, bool)
{
    if (!FLDisField(root))
        return 0;
    FLDCREATE record;
    record.kind = root->kind;
    record.windowObject = object;
    record.ownerWindow = parent;
    record.parentWindow = parent;
    record.rect = client;
    record.border.kind = int16_t(border);
    record.design = root->inDesign() ? 1 : 0;
    // A window's own area shows the button face until its field sets colours of its own.
    root->background = FLDcolourButtonFace;
    root->pattern = 0;
    root->createWindow(record);
    return FLDgetHwnd(root);
}
