// The JavaBeans component's returned values, pictures and texts: see jbsupport.h.
#include "javabean/jbsupport.h"

#include "core/resbundle.h"
#include "javabean/jbnums.h"

extern "C" {
extern const unsigned char zv_resource_bundle[];
extern const unsigned long zv_resource_bundle_size;
}

// ---- returned values ----------------------------------------------------------------------------

void ECOreturnValue(EXTCompInfo* info, EXTfldval& value, int number)
{
    // The type is read before the call below, because release() gives the value away and the order
    // in which a call's arguments are worked out is not fixed.
    int32_t type = value.getType();
    ECOaddParam(info, 0, type, number, value.release());
}

void ECOreturnLong(EXTCompInfo* info, int32_t n, int number)
{
    EXTfldval v;
    v.setLong(n);
    ECOreturnValue(info, v, number);
}

void ECOreturnText(EXTCompInfo* info, const std::string& text)
{
    EXTfldval v;
    v.setChar(text, int(text.size()));
    ECOreturnValue(info, v);
}

void ECOreturnList(EXTCompInfo* info, EXTqlist& list, int number)
{
    EXTfldval v;
    v.setList(list.heldList());
    ECOreturnValue(info, v, number);
}

// ---- pictures -----------------------------------------------------------------------------------

// A bean: a brown oval with a pale seam, 16 pixels square; the library's picture puts two side
// by side on a wider ground.
intptr_t ECOloadBitmap(int id)
{
    if (id != 1 && id != 2)
        return 0;
    const int32_t width = id == 1 ? 32 : 16, height = 16;
    std::vector<int32_t> pixels(size_t(width * height), int32_t(0xFFC0C0C0));
    for (int bean = 0; bean < (id == 1 ? 2 : 1); ++bean)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                // The centre 7.5 lies between pixels 7 and 8, so the oval is symmetrical; it
                // covers columns 3 to 12 and rows 1 to 14 of its 16 by 16 square.
                const double dx = (x - 7.5) / 5.5, dy = (y - 7.5) / 7.5;
                if (dx * dx + dy * dy > 1.0)
                    continue;
                // The seam runs down column 7 and steps to column 8 on rows 5, 7 and 9.
                const bool seam = x == 7 + (y > 4 && y < 11 ? (y & 1) : 0);
                pixels[size_t(y * width + bean * 16 + x)] = int32_t(seam ? 0xFFE8C890 : 0xFF6B3A1E);
            }
    return ECOmakeBitmap(pixels.data(), width, height);
}

// ---- texts -------------------------------------------------------------------------------------

std::string JBtext(int id)
{
    // Opened on the first call and shared by later ones.
    static const RESbundleReader bundle = [] {
        RESbundleReader r;
        r.open(zv_resource_bundle, size_t(zv_resource_bundle_size));
        return r;
    }();
    std::string_view bytes;
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (id < 0 || !bundle.find(RESBtext, uint32_t(id), bytes))
        return {};
    return std::string(bytes);
}

std::string JBtextWith(int id, const std::string& what)
{
    std::string t = JBtext(id);
    size_t at = t.find('$');
    // The first "$" alone is replaced: a "$" inside what stays as it is, and a text without one
    // comes back unchanged.
    if (at != std::string::npos)
        t.replace(at, 1, what);
    return t;
}
