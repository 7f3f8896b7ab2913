// The about window; see aboutwindow.h.
//
// The window is made from its template; the template's picture field only marks where the
// picture goes and is removed, and its close button is replaced by a push button of the field
// layer, so that a click on it reaches the window.
#include "windows/aboutwindow.h"

#include <algorithm>
#include <string>

#include "core/strings.h"
#include "core/texts.h"
#include "fields/buttons.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/resourcebitmap.h"

namespace {

constexpr int textProduct = 1, textVersion = 2, textNote = 651, textModule = 652;
constexpr uint32_t pictureBitmap = 23;
// The etched line: a dark row and a light row below it.
constexpr uint32_t lineDark = 0x80000034u, lineLight = 0x80000036u;
constexpr size_t shortVersionLength = 15, longVersionLength = 80;

std::string text(int id)
{
    str255 s;
    RESloadString(id, s);
    return std::string(s.cstring(STRtagOs), size_t(s.length()));
}

void setText(fldbasic* f, const std::string& t)
{
    if (f)
        FLDsetText(f, STRtagOs, t.data(), int32_t(t.size()), true);
}

qrect rectOf(fldbasic* f)
{
    qrect r;
    if (f)
        FLDgetRectInParent(f, r);
    return r;
}

class aboutwindow : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    bool paint(os::Win win, WNDpaintStruct& ps) override
    {
        fldDialogWindow::paint(win, ps);
        if (!ps.dc)
            return true;
        int32_t width = 0, height = 0;
        if (picture.right > picture.left)
            GDIdrawResourceBitmap(ps.dc, picture, pictureBitmap, width, height, false);
        if (line.right > line.left) {
            for (auto [row, colour] : {std::pair{line.top, lineDark}, std::pair{line.top + 1, lineLight}}) {
                os::Handle brush = os::createSolidBrush(GDIgetRealColor(colour));
                ps.dc->fillRect(os::Rect{line.left, row, line.right + 1, row + 1}, brush);
                os::deleteObject(brush);
            }
        }
        return true;
    }
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*&) override
    {
        if (event.code == FLDevClick && child && child->number == ABOUTfieldClose)
            if (xwnd* o = getWindowObject())
                XWNDclose(o, 0, 0);
    }
    qrect picture, line;
};

// A push button of the field layer in place of the template's button, with its text and place.
void replaceCloseButton(aboutwindow& w)
{
    fldbasic* old = WNDfieldByNumber(&w, ABOUTfieldClose);
    if (!old)
        return;
    str255 caption;
    FLDgetText(old, caption);
    const qrect r = rectOf(old);
    delete old;
    FLDCREATE rec;
    rec.initFromParent(&w, nullptr);
    rec.number = ABOUTfieldClose;
    rec.rect = r;
    auto* button = new fldpush(&rec, 0, 0);
    button->setDefaults();
    button->createWindow(rec);
    FLDsetText(button, STRtagOs, caption.cstring(STRtagOs), caption.length(), true);
}

void fill(aboutwindow& w)
{
    const std::string version = APPstartup().version;
    setText(WNDfieldByNumber(&w, ABOUTfieldProduct), text(textProduct));
    // The version text up to its first digit names the program; the program's own version follows.
    std::string named = text(textVersion);
    named = named.substr(0, std::min(named.size(), named.find_first_of("0123456789")));
    setText(WNDfieldByNumber(&w, ABOUTfieldVersion), named + version.substr(0, shortVersionLength));
    setText(WNDfieldByNumber(&w, ABOUTfieldLongVersion), version.substr(0, longVersionLength));
    setText(WNDfieldByNumber(&w, ABOUTfieldNote), text(textNote));
    setText(WNDfieldByNumber(&w, ABOUTfieldTexts), text(textModule));
    if (fldbasic* p = WNDfieldByNumber(&w, ABOUTfieldPicture)) {
        w.picture = rectOf(p);
        delete p;
    }
    fldbasic* above = WNDfieldByNumber(&w, ABOUTfieldAboveLine);
    fldbasic* below = WNDfieldByNumber(&w, ABOUTfieldBelowLine);
    fldbasic* close = WNDfieldByNumber(&w, ABOUTfieldClose);
    if (above && below && close) {
        const qrect a = rectOf(above), b = rectOf(below), c = rectOf(close);
        const int32_t row = (a.bottom + b.top) / 2;
        w.line = qrect{a.left, row, c.right, row + 1};
    }
}

}  // namespace

xwnd* ABOUTopen()
{
    if (xwnd* open = XWNDfindById(int32_t(ABOUTwindowId))) {
        XWNDbringToFront(open, 1, 1);
        return open;
    }
    FLDCREATE rec;
    rec.kind = int32_t(ABOUTwindowId);
    auto* w = new aboutwindow(&rec);
    xwnd* o = WNDopenDialog(w, ABOUTwindowId);
    if (!o)
        return nullptr;
    o->id = int32_t(ABOUTwindowId);
    replaceCloseButton(*w);
    fill(*w);
    WNDcenterOnWorkArea(o);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
    return o;
}
