// The file class editor's own fields: see fcefields.h.
#include "ide/fileclasses/fcefields.h"

#include "core/strings.h"
#include "external/objchooser.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "ide/fileclasses/fceeditor.h"
#include "ide/fileclasses/fcenums.h"
#include "ide/methodeditor/medshared.h"
#include "library/filefmt.h"
#include "platform/gdibutton.h"
#include "platform/wnd.h"
#include "platform/wndcomponents.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

namespace {

// The system colour of text that takes no input.
constexpr uint32_t disabledTextColour = 0x80000011u;

}  // namespace

fcecolumnlist::fcecolumnlist(const FLDCREATE* record, fileclasseditor* editor) : fldhlist(record), editor(editor) {}

intptr_t fcecolumnlist::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // The base class runs first and its limits are then overridden, so the height of 50 set here
    // is the one that stays. The message counts as answered with 0 even when lp is null and
    // nothing was written.
    if (message != FLDmSizeLimits)
        return fldhlist::eventProc(win, message, wp, lp, flag);
    fldhlist::eventProc(win, message, wp, lp, flag);
    if (auto* limits = reinterpret_cast<WNDminMaxInfo*>(lp))
        limits->minTrackSize.y = FCElistMinTrackHeight;
    return 0;
}

std::string fcecolumnlist::getSearchText(int32_t n)
{
    return number == FCEfColumnList ? lineText(n) : fldhlist::getSearchText(n);
}

std::string fcecolumnlist::lineText(int32_t n)
{
    if (!editor || n < 1)
        return std::string();
    filefmt fmt(editor->library(), editor->cls.number);
    if (n > fmt.columnCount())
        return std::string();
    fmt.ensureColumn(n);
    str255 name;
    fmt.getColumnName(name);
    name.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

fcesubtypelist::fcesubtypelist(const FLDCREATE* record, fileclasseditor* editor) : flddlist(record), editor(editor) {}

intptr_t fcesubtypelist::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == EXTmChooserAnswer && wp == EXTchooserAnswerCode && lp && iconNumber && editor) {
        str255 chosen(*reinterpret_cast<const strxxx*>(lp));
        chosen.convertCharset(STRtagInternal);
        const std::string text(reinterpret_cast<const char*>(chosen.chars()), size_t(chosen.length()));
        if (qlist* l = getList())
            l->clearAllRows();
        addLine(text);
        setCurrentLine(1);
        iconNumber = NEWFMODsubtypeIcon(&text, fftObject);
        WNDinvalidateRect(FLDgetHwnd(this), nullptr);
        fileclasseditor* e = editor;
        FCEsubtypeChosen(*e, text);
        FCEsyncWindow(*e);
    }
    return flddlist::eventProc(win, message, wp, lp, flag);
}

bool fcesubtypelist::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // In icon mode the press is consumed wherever it lands, which keeps the base class from
    // opening its own list. Disabled fields, design mode and other messages still take the base
    // path.
    if (!iconNumber || message != FLDmLeftDown || win != FLDgetHwnd(this) || FLDisDisabled(this) || inDesign())
        return flddlist::mouseEvent(win, message, key, point, flag);
    qrect client;
    WNDgetClientRect(win, &client);
    if (point.x > client.right - DLISTbuttonWidth && point.x <= client.right)
        dropDown(true);
    return true;
}

void fcesubtypelist::dropDown(bool open)
{
    if (!iconNumber || !editor) {
        flddlist::dropDown(open);
        return;
    }
    // Icon mode has no drop-down of its own to close, so a close request ends here.
    if (!open)
        return;
    std::string text;
    currentLineText(text);
    qrect r;
    WNDgetWindowRect(FLDgetHwnd(this), &r);
    // The list is passed as the chooser's owner, and the choice comes back later through
    // eventProc, not as a result of this call.
    EXTCOMPchooseObjectClass(editor->library(), this, str255(text.c_str(), STRtagInternal), r.left, r.bottom + 1, nullptr,
                             false, false);
}

bool fcesubtypelist::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!iconNumber || !ps.dc || inDesign())
        return flddlist::paint(win, ps);
    fldbasic::eraseBackground(win, ps.dc);
    qrect client;
    WNDgetClientRect(win, &client);
    // The button takes the right edge and the entry stops DLISTbuttonGap + 1 short of it, so long
    // text cannot run under the button. mouseEvent tests the same strip.
    qrect button{client.right - DLISTbuttonWidth + 1, client.top, client.right, client.bottom};
    GDIdrawComboButton(ps.dc, &button, FLDisDisabled(this) ? GDIbuttonDisabled : 0u);
    drawEntry(ps.dc, qrect{client.left + 1, client.top + 1, button.left - DLISTbuttonGap - 1, client.bottom - 1});
    return true;
}

void fcesubtypelist::drawEntry(os::Dc* dc, const qrect& box)
{
    if (!getList())
        return;
    std::string text;
    currentLineText(text);
    shownText = text;
    MEDdrawIconEntry(dc, box, iconNumber, text, FLDfontOf(this), FLDisDisabled(this) ? disabledTextColour : textSpec.colour);
}
