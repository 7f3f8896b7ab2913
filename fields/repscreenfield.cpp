// The screen report field: the output attached to it, its drawing and its notation requests.
#include "fields/repscreenfield.h"

#include "core/errors.h"
#include "core/keys.h"
#include "fields/attributes.h"
#include "os/update.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "notation/item.h"
#include "notation/params.h"
#include "platform/gdicolours.h"
#include "values/fldval.h"

namespace {

// Hands the painting, keys and print requests of a screen report field to the output attached to
// it, through the service table. eventProc attaches and detaches the output, which the field
// points to but does not own; paint, keyEvent and attribute use it while it is there and otherwise
// fall back to a plain fill or to the base class. A separate pointer for each thread names the
// current target field. attribute and createFromRecord set it, and the destructor and the
// window-going message clear it when it still names this field.
const FLDservices& svc() { return FLDserviceTable(); }

// The message a field gets when its window goes.
constexpr uint32_t windowGoes = 2;
constexpr uint32_t emptyFill = 0xffffffu;

}  // namespace

// Returns a reference, so callers assign through it as well as read it. Each thread has its own
// pointer, null at first; a field set on one thread is not seen from another.
fldrepscreen*& FLDcurrentReportScreen()
{
    thread_local fldrepscreen* current = nullptr;
    return current;
}

fldrepscreen::fldrepscreen(const FLDCREATE* record) : fldbasic(record) { kind = FLDkindReportScreen; }

fldrepscreen::~fldrepscreen()
{
    // Another field may have become the target since, and its entry must stay.
    if (FLDcurrentReportScreen() == this)
        FLDcurrentReportScreen() = nullptr;
    // The output outlives the field: it is told the field went.
    if (void* o = output_) {
        // Cleared before the call, so anything that comes back to this field during it finds no
        // output.
        output_ = nullptr;
        if (svc().reportScreenGone)
            svc().reportScreenGone(o);
    }
}

// Attach and detach are answered here with 1. Every other message, the window-going one included,
// goes on to the base class.
intptr_t fldrepscreen::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case FLDevAttachOutput:
        // An output attached before is closed first.
        if (output_ && output_ != reinterpret_cast<void*>(wp) && svc().reportScreenCommand) {
            // The new output is stored after the close, so a detach message that arrives during
            // the close cannot wipe it. Attaching the same output again closes nothing.
            void* old = output_;
            output_ = nullptr;
            svc().reportScreenCommand(old, FLDrsClose, 0);
        }
        output_ = reinterpret_cast<void*>(wp);
        outputValue_ = uint32_t(lp);
        if (fieldWindow)
            os::winInvalidateRect(fieldWindow, nullptr, true);
        return 1;
    case FLDevDetachOutput:
        output_ = nullptr;
        outputValue_ = 0;
        if (fieldWindow)
            os::winInvalidateRect(fieldWindow, nullptr, true);
        return 1;
    case windowGoes:
        if (FLDcurrentReportScreen() == this)
            FLDcurrentReportScreen() = nullptr;
        break;
    default: break;
    }
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

void fldrepscreen::setDefaultStyle()
{
    // The base defaults come first, because the focus bit is then settled on top of them.
    fldbasic::setDefaultStyle();
    applyEntryState();
}

// Sets or clears the no-focus bit from the present state, so it can be called again after each
// change. In design mode windowFlags stays as it is.
void fldrepscreen::applyEntryState()
{
    if (inDesign())
        return;
    // Disabled with its parents: the field takes no input then.
    const bool noKeys = (stateFlags & FLDsDisabled) != 0;
    windowFlags = uint8_t(noKeys ? windowFlags | FLDwNoFocus : windowFlags & ~FLDwNoFocus);
}

bool fldrepscreen::paint(os::Win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return false;
    // An attached output paints the whole field; the plain fill below is for a field without one.
    if (output_ && svc().reportScreenPaint) {
        svc().reportScreenPaint(output_, *this, ps);
        return true;
    }
    qrect c;
    WNDgetClientRect(FLDgetHwnd(this), &c);
    // The client rectangle names its last pixel, the fill wants the edge after it: a right of 99
    // becomes 100.
    GDIfillColour(*ps.dc, os::Rect{c.left, c.top, c.right + 1, c.bottom + 1}, emptyFill);
    return true;
}

// Virtual keys are offered to the output first. If it does not use one, or the key is a character,
// the base class gets it.
bool fldrepscreen::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (output_ && key.isVirtual() && svc().reportScreenKey &&
        svc().reportScreenKey(output_, *this, KEYvcharToVirtual(key.getVChar())))
        return true;
    return fldbasic::keyEvent(win, message, key, flag);
}

void fldrepscreen::storeProperties(int32_t& column3) const
{
    // Replaces the two low bits and leaves the rest of the column alone: 13 with flags 2 gives 12
    // | 2 = 14. createFromRecord reads the same bits back.
    column3 = (column3 & ~3) | (screenFlags_ & (currentTargetBit | secondSettingBit));
}

bool fldrepscreen::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    if (op == FLDopAssign && inDesign())
        FLDmarkChanged(this, true);
    if (id == FLDrsPropCurrentTarget) {
        switch (op) {
        case FLDopGet: NOTsetBool(result, currentTarget()); return true;
        case FLDopCanAssign: NOTsetBool(result, true); return true;
        case FLDopAssign: {
            if (!value)
                return false;
            bool ok = true;
            const bool on = value->getLongConv(ok) != 0;
            screenFlags_ = uint8_t(on ? screenFlags_ | currentTargetBit : screenFlags_ & ~currentTargetBit);
            // The field is where the thread's screen output goes while it is the target.
            if (on)
                FLDcurrentReportScreen() = this;
            else if (FLDcurrentReportScreen() == this)
                FLDcurrentReportScreen() = nullptr;
            NOTsetBool(result, ok);
            return true;
        }
        default: return false;
        }
    }
    // The requests act only on an attached output, and only as a get, which runs them.
    const bool request = id == FLDrsActualSizeId || id == FLDrsPrintPageId || id == FLDrsPrintId ||
                         id == FLDrsPrintToDestination || id == FLDrsCloseId;
    // Without an output, or with another operation, the request falls through to the base class.
    if (request && output_ && op == FLDopGet && svc().reportScreenCommand) {
        fldvalbuf first;
        const bool hasFirst = params && params->count() > 0 && params->get(1, first);
        int e = 0;
        switch (id) {
        case FLDrsActualSizeId: e = svc().reportScreenCommand(output_, FLDrsActualSize, hasFirst ? first.getLong() : 0); break;
        case FLDrsPrintPageId: e = svc().reportScreenCommand(output_, FLDrsPrintPage, 0); break;
        case FLDrsPrintId: e = svc().reportScreenCommand(output_, FLDrsPrint, 0); break;
        case FLDrsCloseId: e = svc().reportScreenCommand(output_, FLDrsClose, 0); break;
        default:
            // FLDrsPrintToDestination lands here. The print service answers true for success, so
            // it is turned into the commands' form, where 0 is success; a missing service counts
            // as failure.
            e = svc().reportScreenPrint && svc().reportScreenPrint(output_, hasFirst && first.getLong() != 0) ? 0 : 1;
            break;
        }
        // The result carries success or failure; the return value says that the request was
        // handled.
        NOTsetBool(result, e == 0);
        return true;
    }
    return fldbasic::attribute(id, op, value, result, params);
}

fldrepscreen* fldrepscreen::createFromRecord(FLDCREATE& record, int32_t column3)
{
    // Written into the caller's record before the constructor reads it.
    record.kind = FLDkindReportScreen;
    auto* f = new fldrepscreen(&record);
    f->screenFlags_ = uint8_t(column3 & 3);
    // With several such fields on one thread, the one created last becomes the target. A column3
    // of 5 keeps flags 1, so it counts.
    if (f->currentTarget())
        FLDcurrentReportScreen() = f;
    return f;
}
