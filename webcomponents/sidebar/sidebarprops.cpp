// The sidebar's tables, properties and messages, and the library's procedure.
#include <iterator>

#include "webcomponents/sidebar/sidebar.h"

namespace klpw {

namespace {

// Describes the sidebar to the component framework through tables of properties, events and
// methods, and connects it to the instance. GenericWndProc hands each message with that
// description to FRAMEprocedure; make creates the sidebar for a window, and message, setProperty
// and getProperty turn requests into calls on it. Setting a property stores the value, recomputes
// sizes if a height may change, and then rebuilds the strip, since the paint only copies what was
// drawn there. The ids here tie the tables to both switches.
enum : int32_t {
    propFill = 1, propFlip, propLabelColour, propLabelStyle, propSelLabelColour, propSelLabelStyle, propSelectCurrent,
    propCurrentIcon, propCurrentSet, propListName, propShow3D, propShowNames, propLabelFont, propLabelSize,
    propLabelPos, propButtonFill, propWashStart, propWashEnd, propWashDirection, propTile, propTileStrip,
    propWashStrip, propGroupFont, propGroupSize, propGroupText, propGroupStyle, propGroupSelText, propGroupSelStyle,
    propGroupBack, propGroupSelBack,
};
enum : int32_t { methodCurrentIcon = 1 };
constexpr int32_t flagTextStyle = 0x67080000, flagFont = 0x60100000, flagFontSize = 0x60000000;
constexpr int32_t flagLabelPos = 0x60040000;

constexpr ECOproperty row(int32_t id, int32_t type, int32_t flags = 0, int32_t first = 0, int32_t last = 0)
{
    // Name ids follow the property ids without gaps, from 4000 for id 1 to 4029 for id 30.
    // Inserting an id in the middle of the enum therefore shifts the names of all later ones.
    return ECOproperty{id, 3999 + id, type, flags, 0, first, last};
}

// The last two numbers of a row are a range of constants. Label positions use 10000 to 10003 and
// wash directions 10004 to 10007, together the range that describe announces.
const ECOproperty properties[] = {
    row(propFill, fftInteger, ECOflagColour),           row(propFlip, fftBoolean),
    row(propLabelColour, fftInteger, ECOflagColour),    row(propLabelStyle, fftInteger, flagTextStyle, 160, 162),
    row(propSelLabelColour, fftInteger, ECOflagColour), row(propSelLabelStyle, fftInteger, flagTextStyle, 160, 162),
    row(propSelectCurrent, fftBoolean),                 row(propCurrentIcon, fftInteger),
    row(propCurrentSet, fftInteger),                    row(propListName, fftList, ECOflagDataName),
    row(propShow3D, fftBoolean),                        row(propShowNames, fftBoolean),
    row(propLabelFont, fftInteger, flagFont),           row(propLabelSize, fftInteger, flagFontSize),
    row(propLabelPos, fftInteger, flagLabelPos, 10000, 10003), row(propButtonFill, fftInteger, ECOflagColour),
    row(propWashStart, fftInteger, ECOflagColour),      row(propWashEnd, fftInteger, ECOflagColour),
    row(propWashDirection, fftInteger, ECOflagOwnConstants, 10004, 10007), row(propTile, fftInteger, ECOflagIcon),
    row(propTileStrip, fftBoolean),                     row(propWashStrip, fftBoolean),
    row(propGroupFont, fftInteger, flagFont),           row(propGroupSize, fftInteger, flagFontSize),
    row(propGroupText, fftInteger, ECOflagColour),      row(propGroupStyle, fftInteger, flagTextStyle, 160, 162),
    row(propGroupSelText, fftInteger, ECOflagColour),   row(propGroupSelStyle, fftInteger, flagTextStyle, 160, 162),
    row(propGroupBack, fftInteger, ECOflagColour),      row(propGroupSelBack, fftInteger, ECOflagColour),
};
const ECOmethodEventParam lineParam[] = {{7000, fftInteger, 0, 0}}, stripParam[] = {{7001, fftInteger, 0, 0}};
// Ids 1 and 2 are what sendEvent is called with, and each event declares the single integer
// parameter that it fills.
const ECOmethodEvent events[] = {{1, 5000, 0, 1, lineParam, 0, 0}, {2, 5001, 0, 1, stripParam, 0, 0}};
const ECOmethodEvent methods[] = {{methodCurrentIcon, 6000, fftInteger, 0, nullptr, 0, 0}};

}  // namespace

int32_t sidebar::setProperty(EXTCompInfo*, int32_t id, EXTfldval& value)
{
    const int32_t n = value.getLong();
    // Only exactly 1 counts as true; any other number switches a boolean property off.
    const uint8_t b = n == 1;
    bool resize = false;
    switch (id) {
    case propFill: fill = uint32_t(n); break;
    // Returns at once because the flag matters only at the next group switch and changes nothing
    // on screen.
    case propFlip: flipSwitch = b; return 1;
    case propLabelColour: labelColour = uint32_t(n); break;
    case propLabelStyle: labelStyle = uint8_t(n); break;
    case propSelLabelColour: selectedLabelColour = uint32_t(n); break;
    case propSelLabelStyle: selectedLabelStyle = uint8_t(n); break;
    case propSelectCurrent: selectCurrent = b; break;
    case propCurrentIcon:
        // A new value goes through pick, so setting the property sends the same event as a click;
        // an equal value sends none.
        if (n != currentIcon)
            pick(n);
        break;
    case propCurrentSet:
        // Zero, the group already shown and numbers above the group count are ignored. switchGroup
        // does its own drawing, so the rebuild below is skipped.
        if (n != 0 && n != currentSet && n <= groups)
            switchGroup(n);
        return 1;
    // The hover is dropped too, so that no item keeps a border from the earlier setting.
    case propShow3D: show3D = b; hovered = 0; pressedLook = false; break;
    case propShowNames: showIconNames = b; resize = true; break;
    // The font index comes from the value itself through ECOgetFontIndex, not from the number in
    // n.
    case propLabelFont: labelFont = ECOgetFontIndex(window, value); resize = true; break;
    case propLabelSize: labelSize = n; resize = true; break;
    case propLabelPos: labelPos = n; resize = true; break;
    case propButtonFill: buttonFill = uint32_t(n); break;
    case propWashStart: washStart = uint32_t(n); break;
    case propWashEnd: washEnd = uint32_t(n); break;
    case propWashDirection: washDirection = n; break;
    case propTile: tileIcon = uint32_t(n); break;
    case propTileStrip: tileStrip = b; break;
    case propWashStrip: washStrip = b; break;
    case propGroupFont: groupFont = ECOgetFontIndex(window, value); resize = true; break;
    case propGroupSize: groupSize = n; resize = true; break;
    case propGroupText: groupText = uint32_t(n); break;
    case propGroupStyle: groupTextStyle = uint8_t(n); break;
    case propGroupSelText: groupSelectedText = uint32_t(n); break;
    case propGroupSelStyle: groupSelectedStyle = uint8_t(n); break;
    case propGroupBack: groupBack = uint32_t(n); break;
    case propGroupSelBack: groupSelectedBack = uint32_t(n); break;
    // The list's content arrives separately, with eECOmessSetData.
    default: return 1;  // $listname and unknown ids
    }
    // This has to precede buildStrip, which lays the items out by these heights.
    if (resize)
        sizes();
    // Before setup there is nothing to refresh, as the setup message builds the strip if it is
    // still absent. During a group switch only the field changes.
    if (ECOisSetup(window) && !switching) {
        WNDinvalidateRect(hwnd(), nullptr);
        // The strip must be rebuilt before WNDupdateWindow brings on the paint, or the old picture
        // would be copied.
        buildStrip();
        WNDupdateWindow(hwnd());
    }
    return 1;
}

int32_t sidebar::getProperty(EXTCompInfo* info, int32_t id)
{
    switch (id) {
    // Colours leave as signed numbers: 0x80000034 reads as -2147483596. The cast to uint32_t in
    // setProperty turns it back into the same bits.
    case propFill: returnLong(info, int32_t(fill)); break;
    case propFlip: returnBool(info, flipSwitch); break;
    case propLabelColour: returnLong(info, int32_t(labelColour)); break;
    case propLabelStyle: returnLong(info, labelStyle); break;
    case propSelLabelColour: returnLong(info, int32_t(selectedLabelColour)); break;
    case propSelLabelStyle: returnLong(info, selectedLabelStyle); break;
    case propSelectCurrent: returnBool(info, selectCurrent); break;
    case propCurrentIcon: returnLong(info, currentIcon); break;
    case propCurrentSet: returnLong(info, currentSet); break;
    case propShow3D: returnBool(info, show3D); break;
    case propShowNames: returnBool(info, showIconNames); break;
    case propLabelFont: returnLong(info, labelFont); break;
    case propLabelSize: returnLong(info, labelSize); break;
    case propLabelPos: returnLong(info, labelPos); break;
    case propButtonFill: returnLong(info, int32_t(buttonFill)); break;
    case propWashStart: returnLong(info, int32_t(washStart)); break;
    case propWashEnd: returnLong(info, int32_t(washEnd)); break;
    case propWashDirection: returnLong(info, washDirection); break;
    case propTile: returnLong(info, int32_t(tileIcon)); break;
    case propTileStrip: returnBool(info, tileStrip); break;
    case propWashStrip: returnBool(info, washStrip); break;
    case propGroupFont: returnLong(info, groupFont); break;
    case propGroupSize: returnLong(info, groupSize); break;
    case propGroupText: returnLong(info, int32_t(groupText)); break;
    case propGroupStyle: returnLong(info, groupTextStyle); break;
    case propGroupSelText: returnLong(info, int32_t(groupSelectedText)); break;
    case propGroupSelStyle: returnLong(info, groupSelectedStyle); break;
    case propGroupBack: returnLong(info, int32_t(groupBack)); break;
    case propGroupSelBack: returnLong(info, int32_t(groupSelectedBack)); break;
    // The list name ends up here as well, since the instance keeps no value for it.
    default: returnEmpty(info); break;
    }
    return 1;
}

bool sidebar::message(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info, int32_t& answer)
{
    // The casts to int16_t keep the sign. With the mouse captured, a pointer left of the window
    // gives negative values: 0xFFFB is -5, not 65531.
    const auto x = int16_t(uintptr_t(lParam) & 0xFFFF), y = int16_t((uintptr_t(lParam) >> 16) & 0xFFFF);
    // In design mode, or after ECOmsgMouseEnable has switched the mouse off, mouse messages are
    // reported as not handled.
    const bool mouse = !ECOisDesign(window) && mouseEnabled;
    switch (message) {
    case eECOmessMethodCall:
        if (FRAMEpropertyId(info) == methodCurrentIcon)
            returnLong(info, groupStart(currentSet) + currentIcon);
        answer = 1;
        return true;
    case eECOmessSetData:
        // In design mode the sample content stays and the list is not read.
        if (!ECOisDesign(window))
            takeList(info);
        return false;
    case eECOmessSetupState:
        if (wParam != 1)
            return false;
        // A strip already built by the list or by a size change is kept.
        if (!strip)
            buildStrip();
        WNDinvalidateRect(hwnd(), nullptr);
        answer = 1;
        return true;
    case WM_PAINT: paint(); answer = 0; return true;
    // Answering 1 tells Windows that the background is dealt with, so nothing is erased before the
    // paint and the window does not flicker.
    case WM_ERASEBKGND: answer = 1; return true;
    // The strip's width and least height come from the client area, so a new size needs a new
    // strip. The message is still passed on as not handled.
    case WM_WINDOWPOSCHANGED: buildStrip(); return false;
    case WM_LBUTTONDOWN:
    // Windows sends this in place of the second press of a quick pair, so quick clicks on a scroll
    // button each count.
    case WM_LBUTTONDBLCLK:
        if (!mouse)
            return false;
        mouseDown(x, y);
        answer = 1;
        return true;
    case WM_MOUSEMOVE:
        if (!mouse)
            return false;
        mouseMove(x, y);
        answer = 1;
        return true;
    case WM_LBUTTONUP:
        if (!mouse)
            return false;
        mouseUp(x, y);
        answer = 1;
        return true;
    case ECOmsgMouseEnable:
        if (ECOisDesign(window))
            return false;
        mouseEnabled = wParam != 0;
        answer = 1;
        return true;
    default: return false;
    }
}

namespace {

FRAMEinstance* make(EXTCompInfo*, intptr_t window, intptr_t)
{
    // The flag is added to the style bits already there, so the window's other extended styles
    // survive.
    WNDsetWindowLong(HWIN(window), WNDlongExStyle, WNDgetWindowLong(HWIN(window), WNDlongExStyle) | WNDexComponent);
    return new sidebar(window);
}

FRAMEcomponent describe()
{
    FRAMEcomponent s;
    s.groupNameId = 3000;
    s.properties = properties;
    s.propertyCount = int32_t(std::size(properties));
    s.events = events;
    s.eventCount = int32_t(std::size(events));
    s.methods = methods;
    s.methodCount = int32_t(std::size(methods));
    // This range has to cover the constants named in the property rows, 10000 to 10007.
    s.constantFirst = 10000;
    s.constantLast = 10007;
    s.ownTabNameId = ECOstrOwnTab;
    s.make = make;
    return s;
}

// Built once when the library loads and shared by all sidebars; what differs between them lives in
// the instance.
const FRAMEcomponent sidebarComponent = describe();

}  // namespace

}  // namespace klpw

FRAMEexport int32_t GenericWndProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                                   EXTCompInfo* info)
{
    // The library's exported procedure keeps no state of its own; it only adds this component's
    // description to the call.
    return klpw::FRAMEprocedure(klpw::sidebarComponent, window, message, wParam, lParam, info);
}
