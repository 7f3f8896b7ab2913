// The class options dialog: see classoptions.h.
#include "ide/classbrowser/classoptions.h"

#include "core/strings.h"
#include "core/texts.h"
#include "fields/buttons.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/classbrowser/browser.h"
#include "ide/dialogbuttons.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"

namespace {

// The flags in the order the dialog looks for them.
constexpr int32_t searchOrder[] = {0x80, 0x100, 0x200, 0x400, 0x800};

const FLDCREATE* dialogRecord()
{
    // Built on the first call and kept, so the pointer returned stays valid for the base
    // constructor and after it.
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = CBRclassOptionsId;
        return c;
    }();
    return &r;
}

class tclassoptionsdialog : public fldDialogWindow {
public:
    tclassoptionsdialog() : fldDialogWindow(dialogRecord()) {}

    // Works on a dialog just made as well as on one already open for another class. The class must
    // exist, which CBRopenClassOptions checks before it calls.
    void show(const CLASSREF& c)
    {
        cls = c;
        str255 name;
        cls.library->getClassName(cls.number, name);
        XWNDsetTitle(windowObject, CBRtextWithName(CBRtxtClassOptionsTitle, name));
        const int checked = CBRclassOptionButton(cls.library->getClassFlags(cls.number));
        // Each button is set, not just the checked one, so a dialog used again loses the tick of
        // the class before.
        for (int n = 1; n <= CBRclassOptionButtons; ++n)
            if (fldradio* r = FLDasRadio(WNDfieldByNumber(this, n)))
                r->setTicked(n == checked);
        FLDinvalidateTree(this, true, true, true);
    }

    int checkedButton()
    {
        for (int n = 1; n <= CBRclassOptionButtons; ++n)
            if (fldradio* r = FLDasRadio(WNDfieldByNumber(this, n)); r && r->isTicked())
                return n;
        // With no button ticked, OK acts as button 1, whose flag is 0.
        return 1;
    }

    // The dialog can outlive its class, so the class is looked up again before its flags are read.
    // The dialog closes whether or not anything was stored.
    void choose(int button)
    {
        if (CLASSREF::exists(cls)) {
            const int32_t flags = cls.library->getClassFlags(cls.number);
            // Unchanged flags are not written back.
            const int32_t changed = CBRclassOptionApply(flags, button);
            if (changed != flags)
                cls.library->setClassFlags(cls.number, changed);
        }
        close();
    }

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        if (event.code == FLDevOk) {
            choose(checkedButton());
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevCancel || event.code == FLDevClose) {
            close();
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    void close()
    {
        // The class is dropped first, so the field holds no library pointer while its window goes.
        cls = CLASSREF{};
        if (windowObject && !windowObject->closed)
            XWNDclose(windowObject, 1, 0);
    }

    CLASSREF cls;
};

// A window found by the id counts only while it is not closed and its root field is this dialog;
// otherwise the caller gets null and may open a new one.
tclassoptionsdialog* openDialog()
{
    xwnd* o = XWNDfindById(CBRclassOptionsId);
    return o && !o->closed ? dynamic_cast<tclassoptionsdialog*>(o->rootField) : nullptr;
}

}  // namespace

// The order of searchOrder decides, not the order of the buttons: flags 0x180 hold 0x80 and 0x100,
// 0x80 is looked for first, and the result is button 4 although button 2 stands for 0x100.
int CBRclassOptionButton(int32_t classFlags)
{
    for (int32_t flag : searchOrder)
        if (classFlags & flag)
            for (int n = 1; n <= CBRclassOptionButtons; ++n)
                if (CBRclassOptionFlags[n - 1] == flag)
                    return n;
    return 1;
}

// Flags outside the mask survive: 0x181 with button 3 keeps 0x001 and gains 0x200, giving 0x201. A
// button out of range leaves the flags as they are.
int32_t CBRclassOptionApply(int32_t classFlags, int button)
{
    if (button < 1 || button > CBRclassOptionButtons)
        return classFlags;
    return (classFlags & ~CBRclassOptionMask) | CBRclassOptionFlags[button - 1];
}

void CBRopenClassOptions(const CLASSREF& cls, tclassbrowser* browser)
{
    if (!CLASSREF::exists(cls))
        return;
    tclassoptionsdialog* w = openDialog();
    xwnd* o = w ? w->windowObject : nullptr;
    if (!w) {
        w = new tclassoptionsdialog();
        o = WNDopenDialog(w, CBRclassOptionsId);
        if (!o)
            return;
        // openDialog finds the window by this id on later calls.
        o->id = CBRclassOptionsId;
        IDEmakeOkAndCancel(w);
        // At the browser's window, owned by it.
        if (browser && browser->windowObject) {
            qrect at, own;
            XWNDgetWindowRect(browser->windowObject, at);
            XWNDgetWindowRect(o, own);
            // The dialog keeps its size and takes the browser's top left corner: a browser at
            // 100,50 and a dialog 300 by 200 give 100,50,400,250.
            const qrect r{at.left, at.top, at.left + own.right - own.left, at.top + own.bottom - own.top};
            XWNDsetRect(o, &r);
            XWNDsetOwner(o, browser, 0);
        }
    }
    w->show(cls);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
}

CLASSREF CBRclassOptionsClass()
{
    tclassoptionsdialog* w = openDialog();
    return w ? w->cls : CLASSREF{};
}

void CBRclassOptionsLibraryClosed(const void* library)
{
    // The cast to libfile comes before the one to void, so both sides are the address of the same
    // base part. The pointers are only compared, so the library is not read while it closes.
    if (tclassoptionsdialog* w = openDialog();
        w && static_cast<const void*>(static_cast<const libfile*>(w->cls.library)) == library)
        w->close();
}
