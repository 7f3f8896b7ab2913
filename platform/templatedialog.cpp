// Template dialogs: the window from the template's rectangle, kind and caption, the dialog object
// kept in the window's user data, and a modal loop that ends when the object calls end.
#include "platform/templatedialog.h"

#include <algorithm>
#include <vector>

#include "core/dialogtemplate.h"
#include "core/services.h"
#include "core/texts.h"
#include "os/input.h"
#include "platform/gdifonts.h"
#include "platform/msgbox.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wndcursor.h"
#include "platform/xwnd.h"

namespace {

// Runs a dialog from a numbered template: it reads the rectangle, kind and caption, creates the
// window, ties it to the caller's dialog object and loops until that object has ended. The window
// procedure finds the object through the window's user data, which is set only between creation
// and destruction. Ending merely records a result; WNDrunDialogTemplate alone destroys the window
// and returns the value. Open dialogs are kept on a stack, so one may be run from inside another.
constexpr const char* dialogClass = "zvTemplateDialog";
constexpr int32_t titleMargin = 20;  // the caption's buttons and edges beside the title
constexpr uintptr_t keyEscape = os::vk::escape;

std::vector<os::Win>& dialogWindows()
{
    static std::vector<os::Win> stack;
    return stack;
}

tqdialog* objectOf(os::Win win) { return reinterpret_cast<tqdialog*>(os::winGetLong(win, os::wl::userData)); }

intptr_t dialogWindowProc(os::Win win, uint32_t id, uintptr_t wp, intptr_t lp)
{
    // The object hears nothing of the window before its start message.
    tqdialog* object = objectOf(win);
    // The user data is 0 while the window is being created and again while it is destroyed, so
    // those messages take the default path.
    if (!object)
        return os::winDefProc(win, id, wp, lp);
    const intptr_t answer = object->dialogProc(win, id, wp, lp);
    // A close the object does not answer counts as cancelling. Returning 0 in either case keeps
    // the default procedure from destroying the window while the loop still uses it.
    if (id == os::msg::close) {
        if (!answer && !object->ended())
            object->end(WNDdialogCancelled);
        return 0;
    }
    if (id == WNDinitDialog)
        return answer;
    // An answer of 0 means that the object did not handle the message.
    return answer ? answer : os::winDefProc(win, id, wp, lp);
}

void registerDialogClass()
{
    os::ClassInfo existing;
    if (os::classFind(dialogClass, existing))
        return;
    os::ClassInfo info;
    info.name = dialogClass;
    info.proc = dialogWindowProc;
    info.background = 1 + 15;  // the face colour
    os::classRegister(info);
}

std::string titleOsText(const strxxx& s)
{
    // The conversion changes the string in place, so it works on a copy and the caller's text
    // keeps its own charset.
    str255 copy(s);
    copy.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

}  // namespace

os::Point WNDplaceDialog(int32_t x, int32_t y, int32_t w, int32_t h, int32_t frameLeft, int32_t frameTop,
                         int32_t frameClientHeight, int32_t screenWidth, int32_t screenHeight)
{
    // A negative y counts up from the bottom of the frame's client area: -10 with a height of 100
    // in a client 600 high gives 490.
    if (y < 0)
        y += frameClientHeight - h;
    os::Point p{frameLeft + x, frameTop + y};
    // Each axis falls back by itself to the position without the frame's offset. With the frame at
    // 900, x 200, width 300 and a screen of 1280, the right edge would be 1400, so p.x becomes
    // 200.
    if (p.x < 0 || p.x + w > screenWidth)
        p.x = x;
    if (p.y < 0 || p.y + h > screenHeight)
        p.y = y;
    return p;
}

void tqdialog::setTitle(REStextModule* titleModule, int titleId)
{
    module = titleModule;
    // Cleared first, so number 0 or an empty text leaves no title from an earlier run, and the
    // template's caption is used instead.
    title.setLength(0);
    if (titleId == 0)
        return;
    str255 text;
    RESloadString(titleId, text);
    title.set(text.chars(), std::min(text.length(), WNDdialogTitleMax), text.tag());
}

void tqdialog::end(int value)
{
    // Only marks the end; the window stays until the modal loop sees the flag.
    ended_ = true;
    result_ = value;
}

intptr_t tqdialog::dialogProc(os::Win win, uint32_t message, uintptr_t, intptr_t)
{
    if (message != WNDinitDialog)
        return 0;
    WNDsetCursorType(1);
    os::Rect outer;
    os::winRect(win, outer);
    int32_t w = outer.width(), h = outer.height();
    // The title may widen the window only while the object leaves its width or height at 0, and
    // the window is never made narrower here.
    if (title.length() > 0 && (width == 0 || height == 0)) {
        const std::string text = titleOsText(title);
        const int32_t need = GDItextWidth(text.data(), uint16_t(text.size()), &GDIdialogFont) + titleMargin;
        if (w < need) {
            w = need;
            os::winMove(win, outer.left, outer.top, w, h, true);
        }
    }
    // Placing needs both coordinates: a 0 in either leaves the window where the template put it.
    // Without a frame window the offsets stay 0, so x and y count from the screen's corner.
    if (x != 0 && y != 0) {
        if (width)
            w = width;
        if (height)
            h = height;
        const os::Win frame = APPshell().frame;
        os::Rect client{};
        os::Point origin{};
        if (frame && os::winIsWindow(frame)) {
            os::winClientRect(frame, client);
            origin = os::winClientToScreen(frame, os::Point{0, 0});
        }
        os::Rect screen;
        os::winRect(0, screen);
        const os::Point at = WNDplaceDialog(x, y, w, h, origin.x, origin.y, client.height(), screen.width(),
                                            screen.height());
        os::winMove(win, at.x, at.y, w, h, true);
    }
    return 0;
}

int WNDrunDialogTemplate(os::Win owner, REStextModule* titleModule, uint32_t templateNumber, int titleId,
                         tqdialog& dialog)
{
    SVCtell(PLATserviceTable().windows.redrawPending);
    dialog.setTitle(titleModule, titleId);
    RESreader reader;
    // A missing template returns -1 before any window exists; a failed creation below returns the
    // same value.
    if (!RESopen(reader, templateNumber, 0, 0, 0))
        return -1;
    RESrect rect;
    uint16_t kind = 0;
    str255 caption;
    RESgetDialog(reader, rect, kind, caption);
    RESclose(reader);

    registerDialogClass();
    const uint16_t normal = XWNDnormaliseKind(kind, false);
    const qrect outer = XWNDwindowRectFromClient(normal, qrect{rect.left, rect.top, rect.right, rect.bottom});
    str255 shown;
    XWNDsplitCaption(caption, shown);
    os::CreateInfo ci;
    ci.className = dialogClass;
    ci.text = titleOsText(dialog.title.length() > 0 ? static_cast<const strxxx&>(dialog.title) : shown);
    ci.style = os::ws::popup | os::ws::caption | os::ws::sysMenu;
    ci.parent = owner && os::winIsWindow(owner) ? owner : 0;
    ci.x = outer.left;
    ci.y = outer.top;
    // The rectangle's right and bottom are inclusive, hence the + 1: left 10 and right 109 make a
    // width of 100.
    ci.width = outer.right - outer.left + 1;
    ci.height = outer.bottom - outer.top + 1;
    // Reset before the window exists, so an object can be run again and an end called from its
    // start message still counts.
    dialog.ended_ = false;
    dialog.result_ = 0;
    const os::Win win = os::winCreate(ci);
    if (!win)
        return -1;
    dialogWindows().push_back(win);
    // Must precede the start message, which may cause window messages that the object has to
    // receive. Showing the window comes last, so it appears already sized and placed.
    os::winSetLong(win, os::wl::userData, reinterpret_cast<intptr_t>(&dialog));
    dialog.dialogProc(win, WNDinitDialog, 0, 0);
    os::winShow(win, os::show::show);
    os::focusSet(win);
    os::winUpdate(win);
    const bool answered = WNDmodalLoop(
        win, dialog.ended_,
        [&](const os::Msg& m) {
            // The object sees the key first; Escape cancels only if it answered 0 and has not
            // ended already.
            if (!dialog.dialogProc(win, m.id, m.wp, m.lp) && m.id == os::msg::keyDown && m.wp == keyEscape &&
                !dialog.ended_)
                dialog.end(WNDdialogCancelled);
        },
        [&](const os::Msg& m) { os::msgDispatch(m); });
    // A loop that stops without an answer counts as cancelled, but a result already recorded is
    // kept.
    if (!answered && !dialog.ended_)
        dialog.end(WNDdialogCancelled);
    if (os::captureGet() == win)
        os::captureRelease();
    // Cleared before destruction, so the closing messages no longer reach the object.
    os::winSetLong(win, os::wl::userData, 0);
    os::winDestroy(win);
    dialogWindows().pop_back();
    return dialog.result_;
}

// The last entry is the innermost open dialog; 0 when none is open.
os::Win WNDtemplateDialogWindow() { return dialogWindows().empty() ? 0 : dialogWindows().back(); }
