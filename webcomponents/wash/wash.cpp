// The wash component: a background object that fills its rectangle with a colour wash.
//
// Constructed with wParam bit 15 clear it has a window of its own, which an assignment
// invalidates; with the bit set it is drawn only through draw-to-device-context, and an
// assignment asks the host to redraw its background objects instead.
#include <cstring>
#include <iterator>

#include "webcomponents/frame/frame.h"
#include "webcomponents/wash/washdraw.h"

namespace klpw {

namespace {

// Serves the host's messages for a component that paints a gradient between two colours.
// GenericWndProc passes each message to FRAMEprocedure together with washComponent, which names
// the property table, the constants, and the make and library functions. An instance keeps the two
// colours and the direction; setProperty changes them and asks for a redraw, and the draw request
// hands them to WASHdraw.
enum : int32_t { propStart = 1, propEnd = 2, propDirection = 3 };
constexpr intptr_t backgroundObjectBit = 0x8000;
constexpr int32_t connectAnswer = 0x1001;

// The direction row names the constants 7000 to 7003, the same range describe() gives for the
// whole component, so the two have to change together.
const ECOproperty properties[] = {
    {propStart, 4000, fftInteger, ECOflagColour, 0, 0, 0},
    {propEnd, 4001, fftInteger, ECOflagColour, 0, 0, 0},
    {propDirection, 4002, fftInteger, ECOflagOwnConstants, 0, 7000, 7003},
};

class wash : public FRAMEinstance {
public:
    wash(intptr_t window, bool hasWindow) : FRAMEinstance(window), hasWindow(hasWindow) {}

    int32_t setProperty(EXTCompInfo*, int32_t id, EXTfldval& value) override
    {
        const int32_t n = value.getLong();
        if (id == propStart)
            start = uint32_t(n);
        else if (id == propEnd)
            end = uint32_t(n);
        else if (id == propDirection)
            direction = n;
        // Either way the values are stored before the redraw is requested, so the next draw uses
        // them.
        if (hasWindow)
            WNDinvalidateRect(hwnd(), nullptr);
        else
            ECOinvalBackObj();
        return 1;
    }

    int32_t getProperty(EXTCompInfo* info, int32_t id) override
    {
        if (id == propStart)
            returnLong(info, int32_t(start));
        else if (id == propEnd)
            returnLong(info, int32_t(end));
        else if (id == propDirection)
            returnLong(info, direction);
        else
            returnEmpty(info);
        return 1;
    }

    int32_t canAssign(int32_t) override { return 1; }

    bool message(uint32_t message, intptr_t, intptr_t lParam, EXTCompInfo*, int32_t& answer) override
    {
        if (message == eECOmessDrawToDC) {
            if (lParam) {
                ECOdrawRecord record;
                // The host's record need not be aligned: in the test's packed one a single byte
                // follows the dc pointer, which puts left at offset 9 with 8-byte pointers.
                std::memcpy(&record, reinterpret_cast<const void*>(lParam), sizeof record);
                // The rectangle is inclusive: 0, 0, 9, 19 is ten pixels wide and twenty high, so a
                // vertical wash has twenty bands.
                WASHdraw(static_cast<HDC>(record.dc), qrect{record.left, record.top, record.right, record.bottom},
                         start, end, direction);
            }
            // A null record draws nothing but is still answered with 1.
            answer = 1;
            return true;
        }
        return false;
    }

    uint32_t start = 0x80000026;
    uint32_t end = 0x8000001E;
    bool hasWindow;
    // Kept as assigned, with no range check; WASHdraw draws a value such as 5 like direction 2.
    int32_t direction = 0;
};

FRAMEinstance* make(EXTCompInfo*, intptr_t window, intptr_t wParam)
{
    return new wash(window, (wParam & backgroundObjectBit) == 0);
}

bool library(intptr_t, uint32_t message, intptr_t, intptr_t, EXTCompInfo*, int32_t& answer)
{
    switch (message) {
    case eECOmessConnect: answer = connectAnswer; return true;
    case eECOmessIsBackObject:
    // An instance draws in its own message method; this answer covers a draw request that comes
    // without one, which paints nothing and gives 1.
    case eECOmessDrawToDC:
    case WM_ERASEBKGND: answer = 1; return true;
    default: return false;
    }
}

FRAMEcomponent describe()
{
    FRAMEcomponent s;
    s.properties = properties;
    s.propertyCount = int32_t(std::size(properties));
    s.constantFirst = 7000;
    s.constantLast = 7003;
    s.registerWithWParam = true;
    s.make = make;
    s.library = library;
    return s;
}

const FRAMEcomponent washComponent = describe();

}  // namespace

}  // namespace klpw

FRAMEexport int32_t GenericWndProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                                   EXTCompInfo* info)
{
    return klpw::FRAMEprocedure(klpw::washComponent, window, message, wParam, lParam, info);
}
