// The buttons of the method editor's top strip (fields 100 to 103): the three views and the one
// that fixes the view. Each takes the place of its stand-in in the window's template and draws
// its pane field's icon on a button face, pressed while its view is shown (or the view is fixed).
// A click goes to the editor as the field's click, which switches the view.
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/debugger/debugpanes.h"
#include "ide/methodeditor/medpane.h"
#include "ide/methodeditor/methodeditor.h"
#include "platform/gdibutton.h"
#include "windows/dialogfields.h"
#include "windows/standins.h"

namespace {

constexpr uint32_t buttonText = 0x80000012u;

class viewButton : public fldbasic {
public:
    viewButton(const FLDCREATE* record, methodeditor& editor) : fldbasic(record), e(editor) {}

    bool paint(os::Win win, WNDpaintStruct& ps) override
    {
        if (!ps.dc)
            return true;
        qrect r{};
        WNDgetClientRect(win, &r);
        const MEDpaneField* f = e.pane.field(int(number));
        uint32_t flags = GDIbuttonNoArrow;
        if (f && f->checked)
            flags |= GDIbuttonPressed;
        if (f && !f->enabled)
            flags |= GDIbuttonDisabled;
        GDIdraw3dPushButton(ps.dc, &r, GDIface3d, buttonText, flags);
        if (f && f->icon)
            DBGdrawIcon(ps.dc, f->icon, r);
        return true;
    }

    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        if (message == FLDmLeftDown) {
            EVsendFieldEvent(FLDevClick, this, &point, &key, win, true, nullptr, message, false, 0);
            return true;
        }
        return fldbasic::mouseEvent(win, message, key, point, flag);
    }

private:
    methodeditor& e;
};

}  // namespace

void MEDmakeViewButtons(methodeditor& e)
{
    for (int32_t n = MEDpViewLines; n <= MEDpViewFixed; ++n) {
        if (WNDfieldByNumber(&e, n) && !dynamic_cast<fldDialogField*>(WNDfieldByNumber(&e, n)))
            continue;
        const int32_t left = 2 + (n - MEDpViewLines) * 20 + (n == MEDpViewFixed ? 8 : 0);
        WNDmakeInPlaceOf<viewButton>(&e, n, qrect{left, 1, left + 18, 19}, 0, e);
    }
}

void MEDredrawViewButtons(methodeditor& e)
{
    for (int32_t n = MEDpViewLines; n <= MEDpViewFixed; ++n)
        if (fldbasic* f = WNDfieldByNumber(&e, n))
            f->invalidateRect(nullptr);
}
