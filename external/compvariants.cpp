// The component field variants by base kind: see compvariants.h.
#include "external/compvariants.h"

#include "os/scrollbar.h"

#include <algorithm>
#include <memory>
#include <string>

#include "external/callbacks.h"
#include "external/compapi.h"
#include "fields/fieldevent.h"
#include "fields/paint.h"
#include "os/color.h"
#include "os/dc.h"
#include "os/scrollbar.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/wndpaint.h"
#include "rows/lsthandle.h"
#include "values/fldval.h"
#include "windows/fieldmake.h"
#include "windows/wrfmt.h"

namespace {

// Columns of a button's field record: its icon and face style.
constexpr int buttonIconColumn = 43, buttonStyleColumn = 42;
// The edit-command message's kind for edit commands (1 is the design window's), and the
// commands in the edit menu's numbering that go to a picture's component.
constexpr uintptr_t editKind = 2;
constexpr int undoCommand = 1, copyCommand = 4;
// Where the drop list base leaves its button and the gap before it.
constexpr int32_t dropButtonWidth = DLISTbuttonWidth, dropButtonGap = DLISTbuttonGap;

// The list wrapper a drawing record carries: a one-pointer object whose pointer is a list handle
// of the list table holding the field's list, both gone when the call ends.
class listWrapper {
public:
    explicit listWrapper(qlist* list) : handle(list ? CALLBACKnewListHandle(list) : nullptr), word(handle) {}
    ~listWrapper()
    {
        if (handle)
            CALLBACKdeleteListHandle(handle);
    }
    listWrapper(const listWrapper&) = delete;
    listWrapper& operator=(const listWrapper&) = delete;
    void* address() { return handle ? static_cast<void*>(&word) : nullptr; }

private:
    lsthandle* handle;
    lsthandle* word;
};

// The focus rectangle over a client rectangle (inclusive): its edge dotted in the text colour on
// the background colour, pixel by pixel, so that drawing it again over a part painted once more
// leaves it whole (an inverted frame would vanish where it was drawn twice).
void drawFocusDots(os::Dc* dc, const qrect& r, uint32_t text, uint32_t background)
{
    const os::Color on = GDIgetRealColor(text), off = GDIgetRealColor(background);
    auto dot = [&](int32_t x, int32_t y) { dc->setPixel(x, y, ((x + y) & 1) == 0 ? on : off); };
    for (int32_t x = r.left; x <= r.right; ++x) {
        dot(x, r.top);
        dot(x, r.bottom);
    }
    for (int32_t y = r.top + 1; y < r.bottom; ++y) {
        dot(r.left, y);
        dot(r.right, y);
    }
}

fldval* textValue(const std::string& text)
{
    auto* v = new fldval;
    v->setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
    return v;
}

bool isHot(const fldbasic* field) { return !field->inDesign() && FLDglobals().hot == field; }

// A text spec message (1029) is answered without the component while the line height it set
// still holds the field's font, so that a font change does not take the height back.
bool keepsLineHeight(const fldbasic& field, bool own, int32_t lineHeight)
{
    if (!own)
        return false;
    qfnt font = FLDfontOf(&field);
    return lineHeight >= GDIfontHeight(&font);
}

int32_t buttonIcon(wrfmt* format, int32_t fallback)
{
    const int32_t icon = format ? format->fieldLong(buttonIconColumn) : 0;
    return icon ? icon : fallback;
}

int32_t buttonStyle(wrfmt* format) { return format ? format->fieldLong(buttonStyleColumn) : 0; }

}  // namespace

// ---- picture ---------------------------------------------------------------------------------------

extcomppictfld::extcomppictfld(const FLDCREATE* record) : extcompvariant<fldpicture>(EXTbasePicture, record)
{
    // Painted again as it becomes or stops being hot, so that its focus rectangle follows.
    hotRedraw = true;
}

bool extcomppictfld::variantQuery(int code, intptr_t lp, intptr_t& answer)
{
    switch (code) {
    case EXTqueryEraseBackground:
        answer = lp && fieldWindow ? eraseBackground(fieldWindow, reinterpret_cast<os::Dc*>(lp)) : 0;
        return true;
    case EXTqueryScrollRanges:
        componentScrollRanges();
        answer = 1;
        return true;
    case EXTqueryDeferRedraw:
        redrawSetting = uint8_t(lp & 0xff);
        answer = 1;
        return true;
    default: return false;
    }
}

intptr_t extcomppictfld::baseEventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmEditCommand && wp == editKind)
        commandReachedBase = true;
    return extcompvariant<fldpicture>::baseEventProc(win, message, wp, lp, flag);
}

intptr_t extcomppictfld::editCommand(os::Win win, int command)
{
    // A report field has nothing to edit.
    if (reportMode != 0)
        return 0;
    if (live() && command >= undoCommand && command <= copyCommand) {
        commandReachedBase = false;
        const uint32_t serial = FLDserialOf(this);
        const intptr_t answer = hostEventProc(win, FLDmEditCommand, editKind, command, 0);
        // The command's methods may have closed the window.
        if (!FLDisSame(this, serial) || answer || commandReachedBase)
            return answer;
    }
    return fldpicture::editCommand(command) ? 1 : 0;
}

intptr_t extcomppictfld::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmEditCommand && wp == editKind)
        return editCommand(win, int(lp));
    const uint32_t serial = FLDserialOf(this);
    const intptr_t answer = extcompvariant<fldpicture>::eventProc(win, message, wp, lp, flag);
    if (message == FLDmPaint && answer && FLDisSame(this, serial) && live() && win == fieldWindow && isHot(this)) {
        // The component painted; the host shows that the field has the focus.
        if (os::Dc* dc = WNDstartDraw(win)) {
            qrect client;
            WNDgetClientRect(win, &client);
            uint32_t fore = 0, back = 0;
            uint16_t pattern = 0;
            getColours(fore, back, pattern);
            drawFocusDots(dc, client, textSpec.colour, back);
            WNDendDraw(win, dc);
        }
    }
    return answer;
}

// The scroll ranges of a picture whose component knows the extent of what it shows: its left,
// top, right and bottom (0x100000 fills four integers at lParam), in the field's scroll units,
// each with a page of the client's size; without an answer the picture's own ranges stay.
bool extcomppictfld::componentScrollRanges()
{
    if (!live() || !fieldWindow)
        return false;
    const uint32_t style = uint32_t(WNDgetWindowLong(fieldWindow, -16));
    if (!(style & (os::ws::hScroll | os::ws::vScroll)))
        return false;
    int32_t extent[4] = {};
    if (!instance->send(eECOmessGetScrollExtent, 0, reinterpret_cast<intptr_t>(extent)))
        return false;
    qrect client;
    WNDgetClientRect(fieldWindow, &client);
    const struct {
        int bar;
        int32_t size, unit, visible;
    } bars[] = {{os::bar::horz, extent[2] - extent[0] + 1, hUnit, client.right - client.left},
                {os::bar::vert, extent[3] - extent[1] + 1, vUnit, client.bottom - client.top}};
    for (const auto& b : bars) {
        os::ScrollInfo info;
        info.mask = os::sif::range | os::sif::page;
        info.min = 0;
        info.max = b.unit > 0 ? std::max(b.size, 0) / b.unit : 0;
        info.page = b.unit > 0 ? std::max(b.visible, 0) / b.unit : 0;
        os::scrollSetInfo(fieldWindow, b.bar, info, true);
    }
    return true;
}

// ---- list ------------------------------------------------------------------------------------------

extcomplistfld::extcomplistfld(const FLDCREATE* record) : extcompvariant<fldboundlist>(EXTbaseList, record) {}

bool extcomplistfld::variantQuery(int code, intptr_t lp, intptr_t& answer)
{
    if (code != EXTqueryLineHeight)
        return false;
    lineHeight = int32_t(lp);
    ownLineHeight = true;
    if (fieldWindow) {
        setScrollRange(true);
        invalidateRect(nullptr);
    }
    answer = 1;
    return true;
}

intptr_t extcomplistfld::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmTextSpec && keepsLineHeight(*this, ownLineHeight, lineHeight))
        return 1;
    return extcompvariant<fldboundlist>::eventProc(win, message, wp, lp, flag);
}

void extcomplistfld::drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted)
{
    if (live() && n >= 1 && n <= listLineCount()) {
        listWrapper wrapper(list.list());
        ECOlineRecord record{dc, r.left, r.top, r.right, r.bottom, n, uint8_t(highlighted ? 1 : 0), wrapper.address(),
                             uint8_t(n == current && isHot(this) ? 1 : 0)};
        if (instance->send(eECOmessDrawListLine, 0, reinterpret_cast<intptr_t>(&record), {{1, textValue(getLineText(n))}}))
            return;
    }
    extcompvariant<fldboundlist>::drawLineContent(dc, r, n, highlighted);
}

// ---- buttons ---------------------------------------------------------------------------------------

extcomppushfld::extcomppushfld(const FLDCREATE* record, int32_t iconId, int32_t style)
    : extcompvariant<fldwinpush>(EXTbasePushButton, record, iconId, style)
{
}

void extcomppushfld::updateState()
{
    entryFlags = uint8_t((enableFlags & 1 ? fldwinpush::activeWhenIdle : 0) |
                         (enableFlags & 2 ? fldwinpush::activeWhenEntering : 0));
    extcompvariant<fldwinpush>::updateState();
}

extcompcheckfld::extcompcheckfld(const FLDCREATE* record, int32_t iconId, int32_t style)
    : extcompvariant<fldcheckbound>(EXTbaseCheckBox, record, iconId, style)
{
}

extcompradiofld::extcompradiofld(const FLDCREATE* record, int32_t iconId, int32_t style)
    : extcompvariant<fldwinradio>(EXTbaseRadio, record, iconId, style)
{
}

// ---- drop list -------------------------------------------------------------------------------------

extcompdlistfld::extcompdlistfld(const FLDCREATE* record) : extcompvariant<flddlistbound>(EXTbaseDropList, record) {}

bool extcompdlistfld::variantQuery(int code, intptr_t lp, intptr_t& answer)
{
    if (code != EXTqueryLineHeight)
        return false;
    lineHeight = int32_t(lp);
    ownLineHeight = true;
    answer = 1;
    return true;
}

intptr_t extcompdlistfld::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmTextSpec && keepsLineHeight(*this, ownLineHeight, lineHeight))
        return 1;
    return extcompvariant<flddlistbound>::eventProc(win, message, wp, lp, flag);
}

qrect EXTFLDclosedLineBox(const qrect& client)
{
    const int32_t buttonLeft = client.right - dropButtonWidth + 1;
    // The base's box (inside the border, before the button's gap), then one pixel less all round.
    qrect box{client.left + 1, client.top + 1, buttonLeft - dropButtonGap - 1, client.bottom - 1};
    return qrect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
}

bool extcompdlistfld::paint(os::Win win, WNDpaintStruct& ps)
{
    const bool painted = extcompvariant<flddlistbound>::paint(win, ps);
    if (!ps.dc || !live() || inDesign())
        return painted;
    std::string text;
    const int32_t line = currentLineText(text);
    if (!line)
        return painted;
    qrect client;
    WNDgetClientRect(win, &client);
    const qrect box = EXTFLDclosedLineBox(client);
    qfnt font = FLDfontOf(this);
    os::Handle handle = GDIcreateFont(&font, textSpec.style);
    os::Handle old = ps.dc->selectObject(handle);
    GDIsetTextColor(ps.dc, textSpec.colour);
    listWrapper wrapper(list.list());
    const uint8_t hot = isHot(this) && !styled ? 1 : 0;
    ECOlineRecord record{ps.dc, box.left, box.top, box.right, box.bottom, line, hot, wrapper.address(), hot};
    instance->send(eECOmessDrawDropListLine, 0, reinterpret_cast<intptr_t>(&record), {{1, textValue(text)}});
    ps.dc->selectObject(old);
    GDIdeleteObject(handle);
    return painted;
}

// ---- icon array ------------------------------------------------------------------------------------

extcompiconsfld::extcompiconsfld(const FLDCREATE* record) : extcompvariant<fldicons>(EXTbaseIconArray, record, false) {}

// The item record of one drawing message: the two rectangles as the icon array passes them.
ECOitemRecord extcompiconsfld::itemRecord(os::Dc* dc, int32_t line, const qrect& first, const qrect& second, void* list)
{
    ECOitemRecord record{};
    record.dc = dc;
    record.item = line;
    const qrect* rects[2] = {&first, &second};
    int32_t* into[2] = {record.first, record.second};
    for (int k = 0; k < 2; ++k) {
        into[k][0] = rects[k]->left;
        into[k][1] = rects[k]->top;
        into[k][2] = rects[k]->right;
        into[k][3] = rects[k]->bottom;
    }
    record.highlight = uint8_t(line == current && isHot(this) ? 1 : 0);
    record.mode = uint8_t(iconMode & 1);
    record.list = list;
    return record;
}

// The label under (or beside) an item the component drew, as the icon array draws its own:
// fitted to its rectangle, centred under a large icon, in the highlight while selected. The
// icon array draws its labels with its icons in one step, so the host draws this one itself.
void extcompiconsfld::drawLabel(os::Dc* dc, int32_t line, const qrect& text)
{
    const bool highlighted = multiple() ? isLineSelected(line) : line == current;
    qrect inner{text.left + 2, text.top, text.right - 1, text.bottom};
    const std::string label = fitLabel(getLineText(line), inner.right - inner.left + 1);
    if (label.empty())
        return;
    qfnt font = FLDfontOf(this);
    const int32_t width = GDItextWidth(label.data(), uint16_t(std::min<size_t>(label.size(), 65535)), &font);
    if (!small())
        inner.left += std::max<int32_t>(0, (inner.right - inner.left + 1 - width) / 2);
    inner.right = std::min(inner.right, inner.left + width - 1);
    if (highlighted)
        FLDfillHighlight(this, dc, qrect{inner.left - 2, inner.top, inner.right + 1, inner.bottom});
    dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(dc, highlighted ? getHighlightColour() : textSpec.colour);
    GDIdrawText(dc, inner.left, inner.top, label.data(), uint16_t(label.size()), 0);
}

void extcompiconsfld::drawItem(os::Dc* dc, int32_t line, const qrect& item, const qrect& icon, const qrect& text)
{
    if (live() && line >= 1 && line <= listLineCount()) {
        listWrapper wrapper(list.list());
        ECOitemRecord record = itemRecord(dc, line, item, icon, wrapper.address());
        const uint32_t serial = FLDserialOf(this);
        if (instance->send(eECOmessDrawIconItem, 0, reinterpret_cast<intptr_t>(&record))) {
            if (!FLDisSame(this, serial) || !labels())
                return;
            ECOitemRecord label = itemRecord(dc, line, text, item, wrapper.address());
            if (!instance->send(eECOmessDrawIconItemText, 0, reinterpret_cast<intptr_t>(&label)))
                drawLabel(dc, line, text);
            return;
        }
    }
    extcompvariant<fldicons>::drawItem(dc, line, item, icon, text);
}

// ---- making ----------------------------------------------------------------------------------------

fldbasic* EXTFLDmakeVariant(int baseKind, wrfmt* format, FLDCREATE& record, fldbasic* container)
{
    switch (baseKind) {
    case EXTbasePicture: {
        auto* p = new extcomppictfld(&record);
        if (format) {
            p->context = WRFMTfieldContext(*format, container);
            WRFMTreadDataRef(*format, p->context, p->dataRef);
        }
        return p;
    }
    case EXTbaseList: {
        if (format)
            LSTlistBoxStyle(*format, record);
        auto* l = new extcomplistfld(&record);
        if (format)
            LSTreadListBox(*l, *format, container);
        return l;
    }
    case EXTbasePushButton: {
        // A button whose record names no face style has the system's face.
        const int32_t style = buttonStyle(format);
        return new extcomppushfld(&record, buttonIcon(format, 0), style ? style : PUSHstyleSystem);
    }
    case EXTbaseCheckBox: {
        auto* c = new extcompcheckfld(&record, buttonIcon(format, CHECKdefaultIcon), buttonStyle(format));
        if (format) {
            c->context = WRFMTfieldContext(*format, container);
            WRFMTreadDataRef(*format, c->context, c->dataRef);
        }
        return c;
    }
    case EXTbaseRadio: {
        auto* r = new extcompradiofld(&record, buttonIcon(format, RADIOdefaultIcon), buttonStyle(format));
        if (format) {
            r->context = WRFMTfieldContext(*format, container);
            FVALREF ref;
            WRFMTreadDataRef(*format, r->context, ref);
            r->setDataRef(ref);
        }
        return r;
    }
    case EXTbaseDropList: {
        auto* d = new extcompdlistfld(&record);
        if (format) {
            d->context = WRFMTfieldContext(*format, container);
            FVALREF ref;
            WRFMTreadDataRef(*format, d->context, ref);
            d->setDataRef(ref);
        }
        return d;
    }
    case EXTbaseIconArray: {
        if (format)
            LSTlistBoxStyle(*format, record);
        auto* i = new extcompiconsfld(&record);
        if (format) {
            LSTreadListBox(*i, *format, container);
            i->setCalculation("");
        }
        return i;
    }
    default: return nullptr;
    }
}
