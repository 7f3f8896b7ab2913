// webcomponents/frame/framenums: the numbers the web client components share: the protocol
// messages under the names the components use, window messages, string ids, property flags and
// value types, and the slots of the host's callback tables that the frame calls.
#pragma once

#include <cstdint>

#include "external/compapi.h"

namespace klpw {

// Protocol messages that the components know by other names than the host's header.
inline constexpr uint32_t eECOmessCanDrawToDC = eECOmessPrintMode;        // 0x240000
inline constexpr uint32_t eECOmessSetupState = eECOmessLoadingProperties;  // 0x260000
inline constexpr uint32_t eECOmessIsBackObject = eECOmessIsOpaque;         // 0x2A0000

// Window messages.
inline constexpr uint32_t WM_PAINT = 15;
inline constexpr uint32_t WM_ERASEBKGND = 20;
inline constexpr uint32_t WM_SETCURSOR = 32;
inline constexpr uint32_t WM_WINDOWPOSCHANGED = 71;
inline constexpr uint32_t WM_TIMER = 275;
inline constexpr uint32_t WM_MOUSEMOVE = 512;
inline constexpr uint32_t WM_LBUTTONDOWN = 513;
inline constexpr uint32_t WM_LBUTTONUP = 514;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 515;
inline constexpr uint32_t WM_RBUTTONUP = 517;
// Host window messages.
inline constexpr uint32_t ECOmsgOwn = 1025;            // crossdissolve to its own window; field queries
inline constexpr uint32_t ECOmsgAppearance = 1028;     // the field's appearance changed
inline constexpr uint32_t ECOmsgTextComponent = 1029;       // its text style changed
inline constexpr uint32_t ECOmsgHostMouse = 1036;
inline constexpr uint32_t ECOmsgHostCode = 1037;
inline constexpr uint32_t ECOmsgMouseEnable = 1051;
inline constexpr uint32_t ECOmsgGifDraw = 9217;
inline constexpr uint32_t ECOmsgGifSync = 9218;

// Field queries of the host field (message 1025, wParam).
inline constexpr int ECOqueryDesign = 30002;
inline constexpr int ECOqueryConstructed = 30012;

// String ids every library carries.
inline constexpr int ECOstrLibraryName = 1000;
inline constexpr int ECOstrInternalName = 1001;
inline constexpr int ECOstrComponentName = 2000;
inline constexpr int ECOstrShortName = 2001;
inline constexpr int ECOstrFirstProperty = 4000;
inline constexpr int ECOstrOwnTab = 8000;

// Component flags of get-component-id.
inline constexpr uint8_t ECOcompFlagsWindow = 0x81;
inline constexpr uint8_t ECOcompFlagsWindowReport = 0xC1;

// Value types (ffttype).
inline constexpr int32_t fftCharacter = 21;
inline constexpr int32_t fftBoolean = 22;
inline constexpr int32_t fftDate = 23;
inline constexpr int32_t fftInteger = 26;
inline constexpr int32_t fftPicture = 27;
inline constexpr int32_t fftBinary = 28;
inline constexpr int32_t fftList = 29;

// Property flags.
inline constexpr int32_t ECOflagOwnConstants = 0x40000;
inline constexpr int32_t ECOflagHostConstants = 0x80000;
inline constexpr int32_t ECOflagFont = 0x100000;
inline constexpr int32_t ECOflagColour = 0x1000000;
inline constexpr int32_t ECOflagIcon = 0x2000000;
inline constexpr int32_t ECOflagCursor = 0x9000000;
inline constexpr int32_t ECOflagDataName = 0x1000;

// Colours.
inline constexpr uint32_t ECOcolourTransparent = 0x80000031;

// Window words.
inline constexpr int WNDlongExStyle = -20;
inline constexpr int WNDlongTheme = -22;
inline constexpr uint32_t WNDexTransparent = 0x20000;
inline constexpr uint32_t WNDexComponent = 0x40000;
// Theme values of WNDdrawThemeBackground.
inline constexpr uint32_t WNDthemeOwn = 255;
inline constexpr uint32_t WNDthemeParent = 254;
// The host field's standard property of the background theme.
inline constexpr int32_t ECOpropBackgroundTheme = -1019;

// Cursors.
inline constexpr uint32_t WNDcursorArrow = 1;
inline constexpr uint32_t WNDcursorWait = 3;

// Font metrics of GDIfontPart.
inline constexpr int eFontHeight = 3;      // ascent + descent
inline constexpr int eFontLineHeight = 4;  // ascent + descent + external leading

// Stock objects.
inline constexpr int GDIbrushTextColour = 4;
inline constexpr int GDIpenWhite = 6;

// ---- slots of the host's callback tables ----
namespace slot {
// General table.
inline constexpr int deliverEvent = 1;
inline constexpr int trueRunTime = 30;
// Drawing table.
inline constexpr int infoDc = 1;
inline constexpr int createScreenDc = 2;
inline constexpr int deleteScreenDc = 3;
inline constexpr int createFont = 4;
inline constexpr int createPen = 6;
inline constexpr int createBrush = 7;
inline constexpr int deleteObject = 8;
inline constexpr int selectObject = 11;
inline constexpr int stockBrush = 14;
inline constexpr int stockPen = 15;
inline constexpr int drawingMode = 16;
inline constexpr int setClipRect = 19;
inline constexpr int getClipRect = 20;
inline constexpr int excludeClipRect = 21;
inline constexpr int intersectClipRect = 23;
inline constexpr int lineTo = 32;
inline constexpr int fillRect = 47;
inline constexpr int invertRect = 49;
inline constexpr int fillPoly = 75;
inline constexpr int realColour = 76;
inline constexpr int setBkColour = 77;
inline constexpr int setTextColour = 79;
inline constexpr int getTextColour = 80;
inline constexpr int headingButton = 88;
inline constexpr int comboButton = 89;
inline constexpr int setFontName = 90;
inline constexpr int fontPart = 114;
inline constexpr int textWidthDc = 116;
inline constexpr int drawText = 121;
inline constexpr int createBitmap = 125;
inline constexpr int deleteBitmap = 126;
inline constexpr int selectBitmap = 127;
inline constexpr int drawBitmap = 129;
inline constexpr int copyBits = 130;
inline constexpr int drawPicture = 134;
inline constexpr int drawPixmap = 137;
inline constexpr int createPixmap = 157;
inline constexpr int getPixel = 158;
inline constexpr int setPixel = 159;
inline constexpr int makeMask = 166;
inline constexpr int offscreenBegin = 170;
inline constexpr int offscreenEnd = 171;
// Window table.
inline constexpr int defaultProc = 0;
inline constexpr int createWindow = 1;
inline constexpr int destroyWindow = 2;
inline constexpr int showWindow = 4;
inline constexpr int moveWindow = 5;
inline constexpr int mapWindowRect = 19;
inline constexpr int clientRect = 21;
inline constexpr int parent = 25;
inline constexpr int getLong = 41;
inline constexpr int setLong = 42;
inline constexpr int beginPaint = 47;
inline constexpr int endPaint = 48;
inline constexpr int startDraw = 49;
inline constexpr int endDraw = 50;
inline constexpr int paintBorder = 51;
inline constexpr int setCursor = 53;
inline constexpr int updateWindow = 54;
inline constexpr int redrawWindow = 56;
inline constexpr int invalidateRect = 60;
inline constexpr int setCapture = 64;
inline constexpr int releaseCapture = 66;
inline constexpr int hasCapture = 67;
inline constexpr int procInst = 75;
inline constexpr int sendMessage = 77;
inline constexpr int delay = 80;
inline constexpr int setTimer = 81;
inline constexpr int killTimer = 82;
inline constexpr int themeBackground = 93;
inline constexpr int themeState = 97;
// Value table.
inline constexpr int valueNew = 0;
inline constexpr int valueDelete = 1;
inline constexpr int valueIsEmpty = 2;
inline constexpr int valueGetChars = 6;
inline constexpr int valueSetCharData = 8;
inline constexpr int valueGetLong = 12;
inline constexpr int valueSetLong = 13;
inline constexpr int valueGetDate = 14;
inline constexpr int valueSetDate = 15;
inline constexpr int valueGetBool = 16;
inline constexpr int valueSetBool = 17;
// The host's stored booleans (0 is no value).
inline constexpr int16_t boolNo = 1;
inline constexpr int16_t boolYes = 2;
inline constexpr int valueGetList = 18;
inline constexpr int valueSetList = 19;
inline constexpr int valueGetBinary = 20;
inline constexpr int valueDataSize = 21;
inline constexpr int valueSetData = 22;
inline constexpr int valueGetType = 38;
inline constexpr int valueSetEmpty = 54;
// List table.
inline constexpr int listNewHandle = 0;
inline constexpr int listDeleteHandle = 1;
inline constexpr int listHeld = 2;
inline constexpr int listGetColVal = 8;
inline constexpr int listPutColVal = 10;
inline constexpr int listInsertRow = 13;
inline constexpr int listRowCount = 25;
inline constexpr int listAddColumn = 31;
inline constexpr int listFree = 34;
// Picture table.
inline constexpr int iconRelease = 1;
inline constexpr int iconSize = 3;
inline constexpr int iconFlag = 5;
inline constexpr int iconById = 6;
inline constexpr int iconDraw = 9;
inline constexpr int cursorById = 14;
inline constexpr int cursorRelease = 15;
inline constexpr int cursorHandle = 16;
}  // namespace slot

}  // namespace klpw

namespace klpw {

// The record that lParam of draw-to-device-context points to, packed: the device context, a byte,
// then the rectangle (left, top, right, bottom). The device context field is pointer-wide.
#pragma pack(push, 1)
struct ECOdrawRecord {
    void* dc;
    uint8_t flag;
    int32_t left, top, right, bottom;
};
#pragma pack(pop)
static_assert(sizeof(ECOdrawRecord) == sizeof(void*) + 17, "packed draw record");

}  // namespace klpw
