// The method editor's shared helpers: see medshared.h.
#include "ide/methodeditor/medshared.h"

#include <algorithm>

#include "core/texts.h"
#include "ide/debugger/debugpanes.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "platform/gdicolours.h"
#include "platform/gditext.h"

std::string MEDplain(const strxxx& text)
{
    str255 copy(text);
    return std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length()));
}

std::string MEDtext(int number)
{
    str255 t;
    RESloadString(number, t);
    return MEDplain(t);
}

str255 MEDstr(const std::string& text)
{
    str255 s;
    s.set(text.data(), int(text.size() > 255 ? 255 : text.size()), STRtagInternal);
    return s;
}

std::string MEDfill(const std::string& text, const std::string& insert)
{
    const size_t at = text.find('$');
    if (at == std::string::npos)
        return text + insert;
    return text.substr(0, at) + insert + text.substr(at + 1);
}

bool MEDsameClass(const CLASSREF& a, const CLASSREF& b) { return a.library == b.library && a.number == b.number; }

bool MEDhasClass(const CLASSREF& ref) { return ref.library && libfile::isRegistered(ref.library); }

void MEDforEachMethod(const CLASSREF& cls, int item, const std::function<void(int method, const std::string& name)>& fn)
{
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    if (error || !format.hasRecord())
        return;
    const int32_t count = std::min<int32_t>(format.getMethodCount(item), INSTmaxMethod + 1);
    for (int m = 0; m < count; ++m) {
        if (format.isMethodEmpty(item, m, true))
            continue;
        str255 name;
        format.getMethodName(item, m, name);
        fn(m, MEDplain(name));
    }
}

bool MEDsuperclass(const CLASSREF& cls, CLASSREF& out)
{
    out = CLASSREF{};
    if (!MEDhasClass(cls))
        return false;
    libfile* library = nullptr;
    int32_t number = 0;
    if (!cls.library->getSuperclass(cls.number, library, number, nullptr) || !library ||
        !libfile::isRegistered(library))
        return false;
    out.library = static_cast<tqappfile*>(library);
    out.number = number;
    return true;
}

bool MEDinheritsFrom(const CLASSREF& cls, const CLASSREF& ancestor)
{
    CLASSREF at = cls;
    // A chain never holds more levels than this; a damaged one that loops must not hang us.
    for (int depth = 0; depth < 64 && MEDhasClass(at); ++depth) {
        if (MEDsameClass(at, ancestor))
            return true;
        CLASSREF up;
        if (!MEDsuperclass(at, up))
            return false;
        at = up;
    }
    return false;
}

int MEDitemOfGroup(int16_t group) { return group == MEDgroupOwn || group < 0 ? 0 : group; }

void MEDdrawIconEntry(os::Dc* dc, const qrect& box, int32_t icon, const std::string& text, const qfnt& font,
                      uint32_t colour)
{
    // The icon's square is as high as the box, at most 16 pixels, with a pixel before it.
    constexpr int32_t iconSide = 16, iconGap = 2;
    int32_t x = box.left + 1;
    if (icon) {
        const int32_t side = std::min(iconSide, box.bottom - box.top + 1);
        const int32_t top = box.top + (box.bottom - box.top + 1 - side) / 2;
        DBGdrawIcon(dc, icon, qrect{x, top, x + side - 1, top + side - 1});
        x += side + iconGap;
    }
    if (text.empty())
        return;
    os::Handle handle = GDIcreateFont(&font, 0);
    os::Handle old = dc->selectObject(handle);
    dc->setBkMode(os::BkTransparent);
    GDIsetTextColor(dc, colour);
    qrect clip;
    GDIgetClipRect(dc, &clip);
    GDIintersectClipRect(dc, &box);
    const int32_t y = box.top + (box.bottom - box.top + 1 - GDIfontHeight(&font)) / 2;
    GDIdrawText(dc, x, y, text.data(), uint16_t(std::min<size_t>(text.size(), 65535)), 0);
    GDIsetClipRect(dc, &clip);
    dc->selectObject(old);
    GDIdeleteObject(handle);
}
