// print/reportcomponent: component fields in reports. A report has no window for a component,
// so its printer asks the component, through the layer that loads components, whether it prints
// the field's print object itself; when it does not, the printer outputs an owner-drawn object
// carrying the field's value, and the component draws that object into the page as the page is
// output. A component that draws nothing but whose value is picture data gets its value drawn as
// a picture. A field whose component is not loaded prints nothing: no error, and no stray text.
#include "print/reportcomponent.h"

#include "fields/field.h"
#include "os/dc.h"
#include "platform/gdipictures.h"
#include "print/destination.h"
#include "print/destinationwnd.h"
#include "print/printobjects.h"
#include "print/reportprinter.h"
#include "print/services.h"
#include "print/units.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

int repprintobj::printComponent(const repfield& f, PRIobject& o)
{
    o.kind = PRIkindOwnerDrawn;
    // The field the object stands for, to find its component again when it is drawn.
    o.ownerTag = std::uint32_t(f.ident);
    const auto& ask = PRIserviceTable().componentPrint;
    if (!ask || f.library.empty() || f.component.empty())
        return 0;
    PRIcomponentPrint request;
    request.library = f.library;
    request.component = f.component;
    request.document = document();
    request.object = &o;
    request.toPrinter = settings.destination == PRDprinter;
    return ask(request) == 0 ? 1 : 0;
}

void REPinitPrintFieldCreate(FLDCREATE& record)
{
    record.style = 0;
    record.exStyle = 0;
    record.background = 0;
    record.windowObject = nullptr;
    record.ownerWindow = 0;
    record.parentWindow = 0;
    record.parent = nullptr;
    record.insertAfter = nullptr;
    record.adopted = nullptr;
}

std::int32_t REPcomponentValueType(const repfield& f, int& flags)
{
    flags = 1;
    const auto& ask = PRIserviceTable().componentValueType;
    if (!ask || f.library.empty() || f.component.empty())
        return 0;
    return ask(f.library, f.component, flags);
}

void repprintobj::drawComponent(void* argument)
{
    auto* request = static_cast<PRIdrawRequest*>(argument);
    PRIobject* o = request ? request->object : nullptr;
    const auto& draw = PRIserviceTable().componentDraw;
    if (!o || !request->dc || o->kind != PRIkindOwnerDrawn || !format || !draw)
        return;
    // Pages go out while the run prints: the class format is left on the field it was on.
    const int current = format->currentField();
    const bool found = WRFMTselectFieldByNumberOrIdent(*format, std::int32_t(o->ownerTag)) &&
                       WRFMTcurrentFieldIdent(*format) == std::int32_t(o->ownerTag);
    repfield f;
    if (found)
        REPreadField(*format, f, &data->context);
    if (current > 0)
        WRFMTsetCurrentField(*format, current);
    if (!found)
        return;  // the field is gone
    if (f.kind != REPkindComponent && f.kind != REPkindComponentObject)
        return;
    PRIcomponentDraw d;
    d.library = f.library;
    d.component = f.component;
    d.dc = request->dc;
    PRIdeviceRectToPixels(request->dc, PRIrect{o->position.left, o->position.top, o->position.right, o->position.bottom},
                          d.pixels);
    d.value = o->value;
    d.flag = (o->flags1 & PRIf1GrowSideways) != 0;
    d.toPrinter = settings.destination == PRDprinter;
    if (draw(d) != 0 || d.printMode != PRIcomponentPictureMode || !o->value ||
        (o->value->type() != fftPicture && o->value->type() != fftBinary))
        return;
    unsigned char* bytes = nullptr;
    std::int32_t length = 0;
    o->value->getRaw(bytes, length);
    if (!bytes || length <= 0)
        return;
    const qrect rect{d.pixels.left, d.pixels.top, d.pixels.right, d.pixels.bottom};
    GDIdrawPicture(request->dc, bytes, length, std::int16_t(o->just), &rect, 0, 0);
}
