// The text popup; see popuptext.h.
#include "ide/popups/popuptext.h"

#include "core/queue.h"
#include "core/strings.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/standins.h"

namespace {

// Edits a property as free text in a box that fills a popup window. POPtextFactory loads the value
// into the box, and commit reads it back and delivers it. Commit is reached from the window's OK
// and activation events and from the box itself when focus moves on.
constexpr int32_t boxField = 1;
// The popup ends without a commit on these.
constexpr int32_t eventPopupEnds = 42;

const FLDCREATE* popupRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = int32_t(POPtextTemplate);
        return c;
    }();
    return &r;
}

}  // namespace

bool fldtextbox::sendEventToOwner(fldevent& event, qevent*& result)
{
    // The box's own leaving commits the text.
    if (event.code == FLDevForward && window && event.field() == this && !window->commit()) {
        result = &EVTemptyEvent;
        return true;
    }
    return fldedmul::sendEventToOwner(event, result);
}

bool wndtextpopup::commit()
{
    // Before the factory has placed the box there is nothing to assign, which counts as success.
    if (!box)
        return true;
    const std::string text = box->str();
    fldval value;
    FLDsetResultText(value, text);
    return POPdeliverValue(&value);
}

void wndtextpopup::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    switch (event.code) {
    case FLDevOk:
    case FLDevWindowActivate:
        // A refused value keeps the window and refuses the event.
        commit();
        result = &EVTemptyEvent;
        return;
    case FLDevClose:
    case FLDevCancel:
    case FLDevQueued:
    case FLDevCommand:
    case eventPopupEnds:
        POPcancel();
        result = &EVTemptyEvent;
        return;
    default: break;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

intptr_t POPtextFactory(qpropedit& record)
{
    auto* w = new wndtextpopup(popupRecord());
    xwnd* o = POPopenPopupDialog(w, POPtextTemplate);
    if (!o)
        return 0;
    auto* box = WNDmakeInPlaceOf<fldtextbox>(w, boxField, qrect{0, 0, 199, 99}, 0, w);
    w->box = box;
    const qpropedit& edit = POPcurrentEdit();
    if (edit.value)
        box->setTextFrom(FLDvalueText(*edit.value));
    // Equal start and end select nothing and put the caret after the text: at 2 for "ab", at 0 for
    // an empty box.
    box->setSelection(int32_t(box->str().size()), int32_t(box->str().size()));
    POPshowAtEdit(o, record);
    FLDsetFocusField(box);
    return reinterpret_cast<intptr_t>(w);
}
