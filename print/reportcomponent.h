// print/reportcomponent: what the report printer asks of the component of a component field
// (kind 14, with a value) or a component object (kind 75). The component is named by its field
// record's library and component names; the layer that loads components answers for it.
#pragma once

#include <cstdint>
#include <string>

#include "print/job.h"

class fldval;
struct PRIdocument;
struct PRIobject;
namespace os {
class Dc;
}

// While the field prints: whether the component prints its print object itself. The answer of
// the service: -1 when its library or the component is not loaded (the field prints nothing), 0
// when the printer is to output the object (an owner-drawn object carrying the field's value,
// which the component draws as the page is output), 1 when the component printed it.
struct PRIcomponentPrint {
    std::string library, component;
    PRIdocument* document = nullptr;
    PRIobject* object = nullptr;
    bool toPrinter = false;  // the destination is the printer
    std::int32_t queryAnswer = 0;  // out: the component's answer to the print query (0 or 1)
};

// As the page is output: the component draws its object into the device context, over the
// object's rectangle in device pixels, with the field's value. The answer of the service: -1 when
// the component is not loaded, 0 when it drew nothing, 1 when it drew. printMode (out) is the low
// six bits of the component's flags: 2 means its value is picture data.
struct PRIcomponentDraw {
    std::string library, component;
    os::Dc* dc = nullptr;
    PRIrect pixels;
    fldval* value = nullptr;
    bool flag = false;       // the object's flag 2 (the wParam of the draw message)
    bool toPrinter = false;  // the destination is the printer
    int printMode = 0;
};
inline constexpr int PRIcomponentPictureMode = 2;

// The messages the component of a printing field gets, in this order, from the layer that loads
// components: the print query (no parameters; its answer is PRIcomponentPrint::queryAnswer),
// whether it prints its object itself (non-zero: it does) and, when it does, the print itself;
// the last two carry the document and the print object.
enum : std::int32_t {
    eECOmessPrintQuery = 0x240000,
    eECOmessCanPrint = 0x340000,
    eECOmessPrint = 0x320000,
};

struct FLDCREATE;
// A creation record for a field made only to print: no value, no option bits and no links to a
// window, as no window will show it.
void REPinitPrintFieldCreate(FLDCREATE& record);

struct repfield;
// The value type a component field's component prints, 0 when its component declares none (its
// value then prints as it is), and the low six bits of the component's flags (1 when the library
// or the component is not loaded).
std::int32_t REPcomponentValueType(const repfield& f, int& flags);
