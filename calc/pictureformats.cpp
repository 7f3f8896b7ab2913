// Picture formats of the built-in functions: see pictureformats.h.
#include "calc/pictureformats.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/strings.h"
#include "core/texts.h"
#include "os/objects.h"
#include "platform/piccomponent.h"
#include "platform/picturepaint.h"
#include "platform/sharedpict.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int formatListText = 24969;
constexpr int formatColumnText = 25293;

std::string nameOf(const strxxx& s)
{
    str255 t;
    t.set(s.chars(), s.length(), s.tag());
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::vector<std::string> builtInNames()
{
    str255 list;
    int n = RESloadString(formatListText, list);
    std::string names(reinterpret_cast<const char*>(list.chars()), size_t(n > 0 ? n : 0));
    std::vector<std::string> out;
    for (size_t start = 0; !names.empty();) {
        size_t end = names.find('+', start);
        out.push_back(names.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

// The pixmap of a built-in format's bytes; null when they are not of it.
HPIXMAP builtInPixmap(int format, const uint8_t* data, int32_t length)
{
    if (PICFdetectFormat(data, length) != format) {
        // The PNG pictures (2, 4, 5) are one kind told apart by depth: any of them reads as another.
        auto png = [](int f) { return f == PICFformatPng24 || f == PICFformatPng8 || f == PICFformatPng; };
        if (!png(format) || !png(PICFdetectFormat(data, length)))
            return nullptr;
    }
    handle native;
    if (format == PICFformatPngFile || format == PICFformatBmpFile) {
        if (!PICFtoNative(format, data, length, native))
            return nullptr;
        data = native.data();
        length = native.length();
    }
    return format == PICFformatBmpFile ? GDIreadBMPbytes(data, length, 1) : GDIHPIXMAPfromSharedPicture(data, length);
}

// The pixmap at 24 bits (what the components write), the same one when it is.
HPIXMAP trueColour(HPIXMAP pixmap, GDIpixmapOwner& made)
{
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pixmap, &info);
    if (info.bitsPerPixel == 24)
        return pixmap;
    os::Handle bitmap = GDIpixmapToBitmap(pixmap);
    if (!bitmap)
        return nullptr;
    made.reset(GDIbitmapToPIXMAP(bitmap));
    os::deleteObject(bitmap);
    return made.pix;
}

bool encode(int format, piccomponent* library, HPIXMAP pixmap, handle& out)
{
    if (library) {
        GDIpixmapOwner made;
        COMPcall call;
        call.image = trueColour(pixmap, made);
        if (!call.image || EXTCOMPsendMessage(library, COMPmsgEncode, call) != 1)
            return false;
        out = std::move(call.first);
        return true;
    }
    switch (format) {
    case PICFformatPixmap: return GDIdibToPixmapPicture(pixmap, out);
    case PICFformatPng24:
    case PICFformatPng8:
    case PICFformatPng: return GDIdibToPngPicture(pixmap, out);
    case PICFformatPngFile: {
        handle png;
        if (!PNGwriteDIB(pixmap, png))
            return false;
        out = std::move(png);
        return true;
    }
    default: return false;  // no writer of the format
    }
}

// The pixmap of bytes in the named format; null when they are not of it.
HPIXMAP decode(const std::string& format, const uint8_t* data, int32_t length)
{
    int16_t position = 0;
    piccomponent* library = nullptr;
    if (!data || length <= 0 || !EXTCOMPfindFormatOrLibrary(format, position, library))
        return nullptr;
    return library ? PICTcomponentPixmap(library, data, length) : builtInPixmap(position, data, length);
}

}  // namespace

bool CALCconvertPicture(const strxxx& from, const uint8_t* data, int32_t length, const strxxx& to, handle& out)
{
    int16_t position = 0;
    piccomponent* library = nullptr;
    if (!EXTCOMPfindFormatOrLibrary(nameOf(to), position, library))
        return false;
    GDIpixmapOwner pixmap(decode(nameOf(from), data, length));
    return pixmap.pix && encode(position, library, pixmap.pix, out);
}

bool CALCpictureFromData(const strxxx& format, const uint8_t* data, int32_t length, handle& out)
{
    GDIpixmapOwner pixmap(decode(nameOf(format), data, length));
    return pixmap.pix && GDIdibToPngPicture(pixmap.pix, out);
}

bool CALCpictureFormatName(const uint8_t* data, int32_t length, strxxx& out)
{
    std::string name;
    if (int format = PICFdetectFormat(data, length)) {
        std::vector<std::string> names = builtInNames();
        if (size_t(format) <= names.size())
            name = names[size_t(format) - 1];
    } else if (piccomponent* library = PICTdetectComponent(data, length)) {
        name = library->name();
    }
    out.set(name.data(), int(name.size()), STRtagInternal);
    return !name.empty();
}

bool CALCpictureSize(const uint8_t* data, int32_t length, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!data || length <= 0)
        return false;
    HPIXMAP read = nullptr;
    if (const int format = PICFdetectFormat(data, length))
        read = builtInPixmap(format, data, length);
    else if (piccomponent* library = PICTdetectComponent(data, length))
        read = PICTcomponentPixmap(library, data, length);
    GDIpixmapOwner pixmap(read);
    if (!pixmap.pix)
        return false;
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pixmap.pix, &info);
    // A bitmap block the pixmaps do not take (an unknown compression, say) reads as no picture,
    // not as one of no size.
    if (info.width == 0 || info.height == 0 || info.width > INT32_MAX || info.height > INT32_MAX)
        return false;
    width = int32_t(info.width);
    height = int32_t(info.height);
    return true;
}

qlist* CALCpictureFormatList()
{
    std::vector<std::string> names = builtInNames();
    for (const std::string& n : COMPlibraryNames())
        names.push_back(n);
    if (names.empty())
        return nullptr;
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, formatColumnText}, {fftEmpty, 0, 0, 0}};
    qlist* list = qlist::newFromDef(columns);
    if (!list)
        return nullptr;
    for (const std::string& n : names) {
        int32_t row = 0;
        if (list->addRow(&row))
            break;
        fldvalbuf value;
        value.setCharData(STRtagInternal, n.data(), int32_t(n.size()), 0);
        list->putColVal(row, 1, value);
    }
    list->unloadRow();
    return list;
}
