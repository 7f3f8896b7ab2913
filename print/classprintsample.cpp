// print/classprintsample: property values that the inspector shows as a swatch (a colour, a fill
// pattern, a line) print as that swatch in a printed class definition. The
// class printer puts an owner-drawn object on the page; when the destination draws it, it sends
// the document's callback object (this printer) the draw message with its device context.
#include <algorithm>
#include <cstdint>

#include "os/dc.h"
#include "platform/gdicolours.h"
#include "print/classprint.h"
#include "print/destinationwnd.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "print/services.h"
#include "print/units.h"
#include "values/fldval.h"

namespace {

// Property kinds of the inspector that have a swatch; icons and cursors show as their text.
constexpr int kindColour = 6, kindPattern = 7, kindLine = 8;
// Marks the object as one the destination hands back to the document's callback object.
constexpr std::uint8_t flagCallbackDrawn = 0x80;
constexpr std::uint32_t sampleBackground = 0xFFFFFF;
// The sample's width and the gap before the value's text after it, micrometres.
constexpr std::int32_t sampleWidth = 9000, sampleGap = 1500;

// Half a millimetre at the device's resolution.
std::int32_t inset(os::Dc* dc) { return std::max(1, PRImicronsToPixels(500, dc->dpiX())); }

}  // namespace

bool FMTisSampleKind(int k)
{
    return k == kindColour || k == kindPattern || k == kindLine;
}

bool fmtprintobj::drawsSamples() const
{
    return !(settings.flags1 & PRIflagCharacters) && PRIserviceTable().drawPropertySample != nullptr;
}

std::int32_t fmtprintobj::message(PRIdocument& d, int msg, std::int32_t value, void* data)
{
    if (msg == PRImsgDrawObject) {
        auto* request = static_cast<PRIdrawRequest*>(data);
        if (request && request->object)
            return FMTdrawSample(request->dc, *request->object);
        return 0;
    }
    return pritextobj::message(d, msg, value, data);
}

int fmtprintobj::printSample(fldval& value, int propertyKind, int column, const strxxx& text)
{
    if (column < 0 || column >= columnCount)
        return 0;
    const std::int32_t left = columnLeft(column), right = left + columnWidths[std::size_t(column)];
    const std::int32_t bottom = position + bodyHeight - 1;
    PRIobject o;
    o.kind = PRIkindOwnerDrawn;
    o.ownerTag = std::uint32_t(propertyKind);
    o.value = &value;
    o.font = styles[2].font;
    o.position = PRIposition{left, position, std::min(right, left + sampleWidth), bottom, 0, 0, 0, PRImodeFlow};
    o.flags1 = flagCallbackDrawn;
    o.flags2 = PRIf2KeepOnPage;
    if (int e = PRIaddObject(document(), o))
        return e;
    // The value's text follows the sample, so that it stays text a reader can search.
    fldvalbuf t;
    t.setChar(text, 0);
    PRIobject words;
    words.kind = PRIkindText;
    words.value = &t;
    words.font = styles[2].font;
    words.just = styles[2].just;
    words.textColour = styles[2].colour;
    words.position = PRIposition{std::min(right, left + sampleWidth + sampleGap), o.position.top, right,
                                 o.position.top + bodyHeight - 1, 0, 0, 0, PRImodeFlow};
    words.flags1 = PRIf1GrowDown;
    words.flags2 = PRIf2KeepOnPage;
    return PRIaddObject(document(), words);
}

int FMTdrawSample(os::Dc* dc, const PRIobject& o)
{
    const auto& draw = PRIserviceTable().drawPropertySample;
    if (!dc || o.kind != PRIkindOwnerDrawn || !draw)
        return 0;
    PRIrect px;
    PRIdeviceRectToPixels(dc, PRIrect{o.position.left, o.position.top, o.position.right, o.position.bottom}, px);
    const os::Rect r{px.left, px.top, px.right, px.bottom};
    // No high-contrast mode here: the sample always sits on white.
    GDIfillColour(*dc, r, sampleBackground);
    const std::int32_t value = o.value && !o.value->isEmpty() ? o.value->getLong() : 0;
    // The swatch fills the box but a small margin, as the inspector's fills its own.
    const os::Rect box{r.left + inset(dc), r.top + inset(dc), r.right - inset(dc), r.bottom - inset(dc)};
    if (box.right > box.left && box.bottom > box.top)
        draw(int(o.ownerTag), *dc, box, value);
    return 0;
}
