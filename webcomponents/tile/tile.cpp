// The tile component: a background object that covers its rectangle with copies of one icon over
// a background colour.
//
// Constructed with wParam bit 15 clear it has a window of its own, which an assignment
// invalidates; with the bit set it is drawn only through draw-to-device-context.
#include <cstring>
#include <iterator>

#include "webcomponents/frame/frame.h"
#include "webcomponents/tile/tiledraw.h"

namespace klpw {

namespace {

// Serves the host's messages for a component that paints copies of an icon. GenericWndProc passes
// each message to FRAMEprocedure together with tileComponent, the description that names the
// property table, the make function and the library function. An instance keeps the icon id and
// back colour it was last assigned, and its message method hands them to TILEdraw when a draw
// request arrives. Assigning and drawing meet only in those two fields.
enum : int32_t { propIcon = 1, propBack = 2 };
constexpr intptr_t backgroundObjectBit = 0x8000;
constexpr int32_t connectAnswer = 0x1001;

const ECOproperty properties[] = {
    {propIcon, 4000, fftInteger, ECOflagIcon, 0, 0, 0},
    {propBack, 4001, fftInteger, ECOflagColour, 0, 0, 0},
};

class tile : public FRAMEinstance {
public:
    tile(intptr_t window, bool hasWindow, void* library) : FRAMEinstance(window), hasWindow(hasWindow), library(library) {}

    // An id that is neither property changes nothing, yet the answer is still 1; getProperty gives
    // an empty value for it.
    int32_t setProperty(EXTCompInfo*, int32_t id, EXTfldval& value) override
    {
        if (id == propIcon)
            iconId = uint32_t(value.getLong());
        else if (id == propBack)
            back = uint32_t(value.getLong());
        // A background object has no window to invalidate here, so its new value shows at the next
        // draw request.
        if (hasWindow)
            WNDinvalidateRect(hwnd(), nullptr);
        return 1;
    }

    int32_t getProperty(EXTCompInfo* info, int32_t id) override
    {
        if (id == propIcon)
            returnLong(info, int32_t(iconId));
        else if (id == propBack)
            returnLong(info, int32_t(back));
        else
            returnEmpty(info);
        return 1;
    }

    int32_t canAssign(int32_t) override { return 1; }

    bool message(uint32_t message, intptr_t, intptr_t lParam, EXTCompInfo*, int32_t& answer) override
    {
        if (message != eECOmessDrawToDC)
            return false;
        if (lParam) {
            ECOdrawRecord record;
            // The record is copied out because the address arrives as a plain integer with no
            // promise of alignment.
            std::memcpy(&record, reinterpret_cast<const void*>(lParam), sizeof record);
            TILEdraw(static_cast<HDC>(record.dc), qrect{record.left, record.top, record.right, record.bottom}, iconId,
                     back, library);
        }
        answer = 1;
        return true;
    }

    uint32_t iconId = 0;
    bool hasWindow;
    uint32_t back = 0x80000033;
    void* library;
};

FRAMEinstance* make(EXTCompInfo*, intptr_t window, intptr_t wParam)
{
    // The mask leaves 0x8000 for a background object, so the comparison with 0 gives hasWindow
    // false.
    return new tile(window, (wParam & backgroundObjectBit) == 0, ECOgetApp(nullptr));
}

bool library(intptr_t, uint32_t message, intptr_t, intptr_t, EXTCompInfo*, int32_t& answer)
{
    switch (message) {
    case eECOmessConnect: answer = connectAnswer; return true;
    case eECOmessIsBackObject:
    case WM_ERASEBKGND: answer = 1; return true;
    default: return false;
    }
}

FRAMEcomponent describe()
{
    FRAMEcomponent s;
    s.properties = properties;
    s.propertyCount = int32_t(std::size(properties));
    s.registerWithWParam = true;
    s.make = make;
    s.library = library;
    return s;
}

// One constant description serves all instances; what differs between them lives in the tile
// object.
const FRAMEcomponent tileComponent = describe();

}  // namespace

}  // namespace klpw

FRAMEexport int32_t GenericWndProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                                   EXTCompInfo* info)
{
    return klpw::FRAMEprocedure(klpw::tileComponent, window, message, wParam, lParam, info);
}
