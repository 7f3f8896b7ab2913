// The window, drawing and general services of the component support library (see ecosupport.h):
// each is one or a few calls through fixed slots of the host's tables.
#include <cstring>
#include <vector>

#include "dams/compsupport/ecosupport.h"

namespace {

// Slots of the host's tables these services call.
enum : int {
    // Positions in the host's tables. The prefix tells which table a number belongs to: gen, wnd,
    // file, print and gdi go with ECOtabGeneral, ECOtabWnd, ECOtabFile, ECOtabPrint and ECOtabGdi.
    // A number used with another table would reach an unrelated function.
    genEvent = 1, genTrace = 2, genWindowFont = 3, genSetError = 5, genMessageBox = 32,
    wndSetWindowPos = 8, wndClientRect = 21, wndBeginPaint = 47, wndEndPaint = 48, wndGetOS = 52, wndSendMessage = 77,
    fileProgramFolder = 21,
    printChooseFile = 71,
    gdiMeasureDc = 1, gdiCreateFont = 4, gdiDeleteObject = 10, gdiSelectObject = 11, gdiRealColour = 76,
    gdiSetTextColor = 79, gdiDrawText = 121, gdiCreateBitmap = 125, gdiDeleteBitmap = 126, gdiSelectBitmap = 127,
    gdiSetPixel = 159
};

// Gives the untyped slot the signature the caller names. The compiler cannot check that signature
// against the host's function, so the type written at each call is the contract. A missing slot
// stays null, which is why callers test the result.
template <typename F>
F slot(int table, int n)
{
    return reinterpret_cast<F>(ECOslotOf(table, n));
}


// The host's paint record and font record, field for field.
struct paintRecord {
    // Stays null until the host's begin-paint fills it; ECOpaintText draws only when it is set.
    void* dc = nullptr;
    uint8_t erase = 0;
    int32_t rect[4] = {};
    uint8_t restore = 0;
    uint8_t incUpdate = 0;
};
struct fontRecord {
    uint16_t number = 0;
    uint8_t size = 0, extra = 0, charset = 0, pitchAndFamily = 0, reserved = 0, style = 0;
};
// Two bytes for the number and six single bytes add up to eight with no padding; a wider field
// would shift what the host reads.
static_assert(sizeof(fontRecord) == 8, "the host's font record is eight bytes");

}  // namespace

// Answers the folder with forward slashes and one at the end, so a file name can be appended
// directly: C:\app becomes C:/app/. Without the slot, or when the host answers 0, the text is
// empty.
std::string ECOprogramFolder()
{
    auto f = slot<uint8_t (*)(void*, eco::strxxx*)>(ECOtabFile, fileProgramFolder);
    eco::str255 out;
    if (!f || !f(nullptr, &out))
        return {};
    std::string folder = out.text();
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    // An empty folder stays empty; adding the slash to it would name the root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

intptr_t ECOsendMessage(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam)
{
    auto f = slot<intptr_t (*)(uint32_t, uint32_t, uintptr_t, intptr_t)>(ECOtabWnd, wndSendMessage);
    // 0 also stands for a null window or a missing slot, so a caller cannot tell these from a host
    // answer of 0.
    return f && window ? f(uint32_t(window), message, uintptr_t(wParam), lParam) : 0;
}

bool ECOclientRect(intptr_t window, int32_t rect[4])
{
    auto f = slot<void (*)(uint32_t, int32_t*)>(ECOtabWnd, wndClientRect);
    // Zeroed before the checks, so a caller that ignores a false result reads an empty rectangle.
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (!f || !window)
        return false;
    f(uint32_t(window), rect);
    return true;
}

uint32_t ECOembedSite(intptr_t window)
{
    constexpr uint32_t embedSiteSelector = 0x60000;
    auto f = slot<bool (*)(uint32_t, uint32_t, uint32_t*)>(ECOtabWnd, wndGetOS);
    uint32_t site = 0;
    if (!f || !window || !f(uint32_t(window), embedSiteSelector, &site))
        return 0;
    return site;
}

void ECOsetWindowSize(intptr_t window, int32_t width, int32_t height)
{
    using proc = uint8_t (*)(uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t);
    if (auto f = slot<proc>(ECOtabWnd, wndSetWindowPos); f && window)
        f(uint32_t(window), 0, 0, 0, width, height, 6);  // keep the position and the z-order
}

void ECOtrace(const std::string& text)
{
    eco::str255 s(text);
    if (auto f = slot<void (*)(const eco::strxxx*)>(ECOtabGeneral, genTrace))
        f(&s);
}

void ECOsetError(int32_t number, const std::string& text)
{
    eco::str255 s(text);
    if (auto f = slot<int (*)(int32_t, const eco::strxxx*)>(ECOtabGeneral, genSetError))
        f(number, &s);
}

void ECOmessage(const std::string& text)
{
    eco::str255 s(text);
    if (auto f = slot<uint8_t (*)(int32_t, uint8_t, const eco::strxxx*)>(ECOtabGeneral, genMessageBox))
        f(3, 0, &s);
}

uint8_t ECOdeliverEvent(intptr_t window, EXTCompInfo* info, int32_t eventId, int32_t flag)
{
    auto f = slot<uint8_t (*)(uint32_t, EXTCompInfo*, int32_t, int32_t)>(ECOtabGeneral, genEvent);
    return f ? f(uint32_t(window), info, eventId, flag) : 0;
}

// Expects width * height pixels, row after row without padding. The bitmap belongs to the caller,
// who gives it back with ECOdeleteBitmap; 0 means that nothing was made.
intptr_t ECOmakeBitmap(const int32_t* pixels, int32_t width, int32_t height)
{
    auto measureDc = slot<void* (*)()>(ECOtabGdi, gdiMeasureDc);
    auto create = slot<uint32_t (*)(int32_t, int32_t, uint8_t, void*)>(ECOtabGdi, gdiCreateBitmap);
    auto select = slot<uint32_t (*)(void*, uint32_t)>(ECOtabGdi, gdiSelectBitmap);
    auto setPixel = slot<void (*)(void*, int32_t, int32_t, uint32_t)>(ECOtabGdi, gdiSetPixel);
    if (!measureDc || !create || !select || !setPixel || !pixels || width <= 0 || height <= 0)
        return 0;
    void* dc = measureDc();
    // A colour bitmap: the measuring context is monochrome, so "like the context" would not do.
    uint32_t bitmap = dc ? create(width, height, 32, dc) : 0;
    if (!bitmap)
        return 0;
    uint32_t old = select(dc, bitmap);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The top byte is dropped and red and blue change places: 0x00112233 becomes
            // 0x00332211.
            const auto argb = uint32_t(pixels[size_t(y) * size_t(width) + size_t(x)]);
            // The host's colours carry red in the low byte.
            const uint32_t colour = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
            setPixel(dc, x, y, colour);
        }
    // The context came from the host and is not released here, so its earlier bitmap goes back in
    // and the new one is free for other use.
    select(dc, old);
    return bitmap;
}

void ECOdeleteBitmap(intptr_t bitmap)
{
    if (auto del = slot<void (*)(uint32_t)>(ECOtabGdi, gdiDeleteBitmap); del && bitmap)
        del(uint32_t(bitmap));
}

std::string ECOchooseFile()
{
    auto f = slot<uint8_t (*)(eco::strxxx*)>(ECOtabPrint, printChooseFile);
    eco::str255 out;
    if (!f || !f(&out))
        return {};
    return out.text();
}

uint32_t ECOrealColour(uint32_t colour)
{
    auto f = slot<uint32_t (*)(uint32_t)>(ECOtabGdi, gdiRealColour);
    return f ? f(colour) : colour;
}

// Every slot but windowFont is required and tested before painting begins, so that no path leaves
// between begin and end.
void ECOpaintText(intptr_t window, const std::string& text, int points, uint32_t colour)
{
    auto begin = slot<void* (*)(uint32_t, paintRecord*)>(ECOtabWnd, wndBeginPaint);
    auto end = slot<void (*)(uint32_t, paintRecord*)>(ECOtabWnd, wndEndPaint);
    auto windowFont = slot<void (*)(uint32_t, fontRecord*, int32_t, int32_t)>(ECOtabGeneral, genWindowFont);
    auto create = slot<uint32_t (*)(const fontRecord*, uint8_t)>(ECOtabGdi, gdiCreateFont);
    auto select = slot<uint32_t (*)(void*, uint32_t)>(ECOtabGdi, gdiSelectObject);
    auto destroy = slot<void (*)(uint32_t)>(ECOtabGdi, gdiDeleteObject);
    auto textColour = slot<void (*)(void*, uint32_t)>(ECOtabGdi, gdiSetTextColor);
    auto draw = slot<void (*)(void*, int32_t, int32_t, const char*, uint16_t, int16_t)>(ECOtabGdi, gdiDrawText);
    if (!begin || !end || !create || !select || !destroy || !textColour || !draw || !window)
        return;
    paintRecord ps;
    begin(uint32_t(window), &ps);
    if (ps.dc) {
        fontRecord font;
        // This font number and size stand as they are when the windowFont slot is missing.
        font.number = 1;
        font.size = uint8_t(points);
        if (windowFont)
            windowFont(uint32_t(window), &font, 1, points);
        uint32_t made = create(&font, 0);
        // When no font could be made, the text is drawn in the font the context already has.
        uint32_t old = made ? select(ps.dc, made) : 0;
        textColour(ps.dc, colour);
        // The slot takes a 16-bit length, so longer text is cut at 65535; without the cap 70000
        // would wrap to 4464.
        draw(ps.dc, 0, 0, text.data(), uint16_t(text.size() > 65535 ? 65535 : text.size()), 0);
        if (made) {
            // The old font goes back first, so the made one is no longer selected when it is
            // destroyed.
            select(ps.dc, old);
            destroy(made);
        }
    }
    // Called even when begin gave no context, because each begin needs its end.
    end(uint32_t(window), &ps);
}
