// The stand-ins of the design environment's dialog templates: see dialogbuttons.h.
#include "ide/dialogbuttons.h"

#include "fields/buttons.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "windows/dialogfields.h"

bool IDEtakeStandIn(fldbasic* window, int32_t number, qrect& place, std::string& caption)
{
    fldbasic* old = WNDfieldByNumber(window, number);
    if (!old)
        return false;
    FLDgetRectInParent(old, place);
    str255 text;
    FLDgetText(old, text);
    caption.assign(text.cstring(STRtagOs), size_t(text.length()));
    delete old;
    return true;
}

void IDEmakeOkAndCancel(fldbasic* window)
{
    for (int32_t number : {int32_t(WNDitemDefaultButton), int32_t(WNDitemCancelButton)}) {
        qrect place{};
        std::string caption;
        if (dynamic_cast<fldpush*>(WNDfieldByNumber(window, number)) || !IDEtakeStandIn(window, number, place, caption))
            continue;
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.kind = FLDkindPushButton;
        rec.number = number;
        rec.rect = place;
        auto* button = new fldwinpush(&rec, 0, 0);
        button->setDefaults();
        button->mode = number == WNDitemDefaultButton ? PUSHmodeOk : PUSHmodeCancel;
        button->createWindow(rec);
        FLDsetText(button, STRtagOs, caption.data(), int32_t(caption.size()), false);
    }
}
