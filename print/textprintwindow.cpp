// print/textprintwindow: a window printed as one picture: a snapshot of the window object, frame
// and all, drawn into a bitmap and placed on a page that grows to fit it.
#include <cstdint>

#include "core/errors.h"
#include "os/bitmap.h"
#include "os/dc.h"
#include "os/objects.h"
#include "os/raster.h"
#include "os/update.h"
#include "platform/xwnd.h"
#include "print/destination.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/textprint.h"
#include "values/fldval.h"

namespace {

// The print-output object of a snapshot: it owns the bitmap its one picture object shows. A
// destination that keeps the document (the preview, the screen) draws the bitmap after the print
// closed, so the bitmap goes only when the document does.
class priwinsnap : public priobj {
public:
    explicit priwinsnap(os::Handle picture) : bitmap(picture) {}
    ~priwinsnap() override
    {
        if (bitmap)
            os::deleteObject(bitmap);
    }

    std::int32_t message(PRIdocument& document, int message, std::int32_t value, void* data) override
    {
        const std::int32_t answer = priobj::message(document, message, value, data);
        // While the print closes, the closer decides; afterwards the kept document's end is ours.
        if (message == PRImsgDelete && !closing)
            delete this;
        return answer;
    }

    os::Handle bitmap = 0;
    bool closing = false;
};

// A bitmap holding the whole window as it is on the screen now; 0 without memory.
os::Handle snapshot(xwnd* object, std::int32_t& width, std::int32_t& height)
{
    qrect r;
    XWNDgetWindowRect(object, r);
    width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return 0;
    os::Handle bitmap = os::createBitmap(width, height, 32);
    if (!bitmap)
        return 0;
    auto memory = os::Dc::memory();
    os::Dc* window = os::winGetWindowDc(object->window);
    if (!memory || !window) {
        if (window)
            os::winReleaseDc(object->window, window);
        os::deleteObject(bitmap);
        return 0;
    }
    const os::Handle before = memory->selectObject(bitmap);
    memory->bitBlt(0, 0, width, height, window, 0, 0, os::kSrcCopy);
    memory->selectObject(before);
    os::winReleaseDc(object->window, window);
    return bitmap;
}

// The snapshot on the first page, at the top left of the body, as large as it draws.
int printSnapshot(priwinsnap& printer)
{
    fldvalbuf handle;
    handle.setLong(std::int32_t(printer.bitmap));
    PRIobject o;
    o.kind = PRIkindBitmap;
    o.value = &handle;
    o.position = PRIposition{0, 0, 0, 0, 0, 0, 0, PRImodeFlow};
    o.flags1 = PRIf1GrowDown | PRIf1GrowSideways;
    return PRIaddObject(printer.document(), o);
}

}  // namespace

int PRIprintWindow(void* windowObject)
{
    if (!XWNDisObject(windowObject))
        return PRIwindowNotPrinted;
    auto* object = static_cast<xwnd*>(windowObject);
    XWNDredraw(object);
    std::int32_t width = 0, height = 0;
    const os::Handle bitmap = snapshot(object, width, height);
    if (!bitmap)
        return PRIwindowNoMemory;
    // Read before the job is entered: the window objects then answer few messages.
    str255 title;
    XWNDgetTitle(object, title);
    int error = PRIgetJob();
    if (error) {
        os::deleteObject(bitmap);
        PRIreportError(error);
        return PRIwindowNotPrinted;
    }
    auto* printer = new priwinsnap(bitmap);
    printer->settings = PRIthreadSettings();
    printer->settings.flags1 |= PRIflagFrames;
    printer->request.settings = &printer->settings;
    printer->request.options |= PRIoptOutputPages;
    // The printer's dialog is shown by the open; cancelling it answers 23.
    error = printer->open(&title, true);
    if (error == 0)
        error = printSnapshot(*printer);
    printer->closing = true;
    const int closed = printer->close(error != 0);
    printer->closing = false;
    if (error == 0)
        error = closed;
    // A document that is gone took nothing with it; one a destination keeps ends the printer later.
    if (!PRIdocIsValid(printer->document()))
        delete printer;
    PRIreleaseJob();
    if (error) {
        PRIreportError(error);
        return PRIwindowNotPrinted;
    }
    return 0;
}

void PRIprintTopWindow()
{
    XWNDredrawAll();
    if (xwnd* top = XWNDtopWindow())
        PRIprintWindow(top);
}
