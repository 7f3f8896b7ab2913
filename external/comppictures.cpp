// Picture formats of component libraries: see comppictures.h.
#include "external/comppictures.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "core/texts.h"
#include "external/bytewords.h"
#include "external/compapi.h"
#include "external/compdescribe.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "os/objects.h"
#include "platform/gdipixmap.h"
#include "platform/piccomponent.h"
#include "platform/picturepaint.h"
#include "platform/sharedpict.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// One message to a library with the data as its first parameter (none without data). The
// returned value's bytes go into binary when it is binary or a picture, its text into text;
// without the wanted value the answer is 0. The answer, 0 too when the library cannot be used.
int32_t pictMessage(extcomplib& lib, uint32_t message, const uint8_t* bytes, int32_t length, intptr_t wParam,
                    intptr_t lParam, handle* binary, std::string* text)
{
    // An unusable library answers 0 before anything is allocated. From here on there is no early
    // return, so the release of the call record and of the library at the end is reached on every
    // path that took them.
    if (!EXTCOMPuseLibrary(lib))
        return 0;
    EXTCompInfo info;
    ECIinit(info, &lib, nullptr, nullptr, 0);
    // Null bytes send the message without a parameter, as the encode and describe requests do.
    // Non-null bytes become parameter 1 even when their length is 0.
    if (bytes) {
        auto* data = new fldval;
        data->setData(fftBinary, bytes, length, 0);
        ECIaddParam(info, nullptr, 1, data, nullptr, nullptr);
    }
    int32_t answer = EXTCOMPsendMessage(lib, 0, message, wParam, lParam, info);
    fldval* returned = ECIreturnedValue(info);
    if (binary) {
        unsigned char* raw = nullptr;
        int32_t size = 0;
        // A returned value counts only together with a nonzero answer and a binary or picture
        // type. A character value, for instance, leaves raw null and turns the whole request into
        // a failure below.
        if (answer && returned && (returned->type() == fftBinary || returned->type() == fftPicture))
            returned->getRaw(raw, size);
        handle got;
        if (raw && size > 0 && got.setSize(size)) {
            std::memcpy(got.data(), raw, size_t(size));
            got.setLength(size);
            *binary = std::move(got);
        } else {
            // With an output handle, a nonzero answer therefore promises at least one byte in it.
            // On failure the caller's handle is not touched, because the bytes are gathered in a
            // local one first.
            answer = 0;
        }
    }
    // The text does not influence the answer. Output that is not of character type leaves the text
    // empty, since it is cleared first.
    if (text) {
        text->clear();
        if (returned && returned->type() == fftChar) {
            const unsigned char* chars = nullptr;
            int32_t n = 0;
            returned->getCharData(STRtagInternal, chars, n);
            if (chars && n > 0)
                text->assign(reinterpret_cast<const char*>(chars), size_t(n));
        }
    }
    // The returned value is reached through the call record, so its bytes and text are copied out
    // before the record is freed. The library is let go last, after everything that came from its
    // component has been dealt with.
    ECIfree(info);
    EXTCOMPfreeLibrary(lib, false);
    return answer;
}

// The format name in OS characters, empty when the library names none. The conversion works on a
// copy, so the name kept in the library stays as it is.
std::string formatOf(const extcomplib& lib)
{
    if (!lib.pictFormat)
        return std::string();
    str15 f(*lib.pictFormat);
    f.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(f.chars()), size_t(f.length()));
}

// The picture component of one library, found again in the store by its format at every use.
class libraryPictures : public piccomponent {
public:
    // The object keeps the name instead of a pointer to the library, so it holds nothing that
    // dangles when the library leaves the store.
    explicit libraryPictures(const std::string& format) : format_(format) {}
    const std::string& name() const override { return format_; }

    bool recognises(const uint8_t* bytes, int32_t length) const override
    {
        // No output handle is passed, so the component's own answer decides and no returned bytes
        // are required.
        return send(EXTmsgPictIsFormat, bytes, length, 0, nullptr) != 0;
    }

    intptr_t message(uint32_t message, COMPcall& call) override
    {
        // Decoding takes two steps: the library turns its data into a shared picture, then the
        // host makes the pixmap from that. The answer is 1 only when both succeed; a picture the
        // host cannot read leaves a null result and answers 0.
        if (message == COMPmsgToPixmap) {
            handle picture;
            if (!send(message, reinterpret_cast<const uint8_t*>(call.first.data()), call.first.length(), 0, &picture))
                return 0;
            call.result = GDIHPIXMAPfromSharedPicture(reinterpret_cast<const uint8_t*>(picture.data()), picture.length());
            return call.result ? 1 : 0;
        }
        // Encoding sends no data parameter: the address of the pixmap travels as lParam. The coded
        // bytes replace the first value of the call, and only after the library has delivered
        // some.
        if (message == COMPmsgEncode && call.image) {
            handle coded;
            if (!send(message, nullptr, 0, intptr_t(call.image), &coded))
                return 0;
            call.first.copyFrom(coded);
            return 1;
        }
        return 0;
    }

private:
    extcomplib* library() const
    {
        // The names are compared byte for byte in OS characters, unlike the lookup by name further
        // down, which uses the loose comparison. When several libraries share a name, the first in
        // store order answers.
        for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
            if (formatOf(*lib) == format_)
                return lib;
        return nullptr;
    }

    // One message with the data as its first parameter; the returned bytes into out.
    int32_t send(uint32_t message, const uint8_t* bytes, int32_t length, intptr_t lParam, handle* out) const
    {
        extcomplib* lib = library();
        // When no library of that name is in the store, the answer is 0, which callers read as
        // data not recognised or not converted.
        return lib ? pictMessage(*lib, message, bytes, length, 0, lParam, out, nullptr) : 0;
    }

    std::string format_;
};

}  // namespace

void EXTCOMPregisterPictFormat(extcomplib& lib)
{
    const std::string format = formatOf(lib);
    if (format.empty())
        return;
    int16_t position = 0;
    piccomponent* existing = nullptr;
    // A name that is already taken, by a built-in format or by another picture component, is left
    // with its present holder.
    if (EXTCOMPfindFormatOrLibrary(format, position, existing))
        return;
    COMPaddLibrary(std::make_unique<libraryPictures>(format));
}

void EXTCOMPforgetPictFormat(extcomplib& lib)
{
    // The name is read from the library itself, so this has to run while the library still has its
    // format name.
    const std::string format = formatOf(lib);
    int16_t position = 0;
    piccomponent* existing = nullptr;
    if (format.empty() || !EXTCOMPfindFormatOrLibrary(format, position, existing) || position)
        return;
    // The cast limits the removal to components made by the registration above; a picture
    // component of another class under the same name stays.
    if (dynamic_cast<libraryPictures*>(existing))
        COMPremoveLibrary(format);
}

// ---- the component side of picture conversion -----------------------------------------------

namespace {

constexpr int builtInNamesText = 24969;
constexpr int formatColumnText = 25293;
constexpr int maxFormatName = 15;
constexpr int bmpFileHeaderSize = 14;
constexpr uint16_t bmpSignature = 19778;  // "BM" read little-endian
constexpr const char* allFormats = "*ALL";

// Splits the text of built-in names at each plus sign. The order carries meaning: the entry at
// index i is format number i + 1, so "A+B+C" gives A number 1, B number 2 and C number 3. A text
// that cannot be loaded gives no names at all.
std::vector<std::string> builtInNames()
{
    str255 list;
    const int n = RESloadString(builtInNamesText, list);
    list.convertCharset(STRtagInternal);
    const std::string names(reinterpret_cast<const char*>(list.chars()), size_t(n > 0 ? list.length() : 0));
    std::vector<std::string> out;
    for (size_t start = 0; !names.empty();) {
        const size_t end = names.find('+', start);
        // Empty pieces are kept: "A++C" yields three entries, and C remains number 3. Dropping the
        // empty one would shift the numbers of all later formats.
        out.push_back(names.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

bool sameLoosely(const strxxx& name, const std::string& other)
{
    str255 o(int(std::min<size_t>(other.size(), 255)), other.data(), STRtagInternal);
    return name.compareFlags(o, true) == 0;
}

std::string internalText(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// Cuts the name to its first 15 bytes, so a name of 20 bytes keeps 15. An empty string clears the
// output.
void setName(strxxx& out, const std::string& name)
{
    out.set(name.data(), int(std::min<size_t>(name.size(), maxFormatName)), STRtagInternal);
}

bool copyBytes(const uint8_t* data, int32_t length, handle& out)
{
    handle copy;
    // A length of 0 or less succeeds with an empty handle, even when data is null. With a positive
    // length, null data or failed storage answers false before the output is touched.
    if (length > 0 && (!data || !copy.setSize(length)))
        return false;
    if (length > 0) {
        std::memcpy(copy.data(), data, size_t(length));
        copy.setLength(length);
    }
    out = std::move(copy);
    return true;
}

// Host PNG data: the 56-byte header of kind 10 in front of a PNG file.
bool isHostPng(const uint8_t* data, int32_t length)
{
    static const uint8_t pngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    // The order of the tests matters: the length is checked before single bytes are indexed, and
    // checked again for the 8 signature bytes before they are compared.
    return length > GDIpngOffset && PICFdetectFormat(data, length) != PICFformatUnknown && data[1] == GDIpictPng &&
           data[GDIpictHeaderSize + 2] == GDIpixmapSignature && data[GDIpictHeaderSize + 3] == 16 &&
           length >= GDIpngOffset + 8 && std::memcmp(data + GDIpngOffset, pngSignature, 8) == 0;
}

// The pixmap of data in a format (the caller deletes it); null when the data is not of it.
HPIXMAP decode(int16_t number, extcomplib* library, const uint8_t* data, int32_t length)
{
    // Declared at function level because data is pointed into this handle after a conversion; the
    // bytes must live until the pixmap has been read from them.
    handle shared;
    if (library) {
        if (!pictMessage(*library, COMPmsgToPixmap, data, length, 0, 0, &shared, nullptr))
            return nullptr;
        return GDIHPIXMAPfromSharedPicture(shared.data(), shared.length());
    }
    if (number == PICFformatBmpFile) {
        // Data named as a BMP file may already be in the host's form: no known file format is
        // detected, but its header says device-independent bitmap. Such data is read directly; the
        // rest is first converted from the file form.
        const bool hostForm = length >= GDIpictHeaderSize && PICFdetectFormat(data, length) == PICFformatUnknown &&
                              GDIpictKind(data, length) == GDIpictDib;
        if (!hostForm) {
            if (!PICFtoNative(PICFformatBmpFile, data, length, shared))
                return nullptr;
            data = shared.data();
            length = shared.length();
        }
        return GDIreadBMPbytes(data, length, 1);
    }
    if (number == PICFformatPngFile) {
        // Host PNG data goes straight to the reader at the end. Otherwise the data must be
        // detected as a PNG file and is converted first; if either fails, there is no pixmap.
        if (!isHostPng(data, length)) {
            if (PICFdetectFormat(data, length) != PICFformatPngFile ||
                !PICFtoNative(PICFformatPngFile, data, length, shared))
                return nullptr;
            data = shared.data();
            length = shared.length();
        }
    }
    return GDIHPIXMAPfromSharedPicture(data, length);
}

// A BMP file of a pixmap: the 14-byte file header, then the device-independent bitmap.
bool bmpFile(HPIXMAP pixmap, handle& out)
{
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pixmap, &info);
    if (!info.width || !info.height || pixmap->length() < GDIdibHeaderSize)
        return false;
    // The sizes are added in 64 bits so that large pictures cannot wrap. With rows padded to 4
    // bytes and a 40-byte bitmap header, 10 x 10 pixels at 24 bits without a colour table take 32
    // * 10 + 40 = 360 bytes, and the file 374.
    const int64_t stride = GDIdibStride(info.width, int(info.bitsPerPixel));
    const int64_t dib = GDIdibHeaderSize + 4 * int64_t(info.colors) + stride * int64_t(info.height);
    const int64_t total = bmpFileHeaderSize + dib;
    // The computed size must fit in what the pixmap really holds, or the copy below would read
    // past its end. The total must also fit the 32-bit length of a handle.
    if (dib > pixmap->length() || total > INT32_MAX || !out.setSize(int32_t(total)))
        return false;
    uint8_t* p = out.data();
    BYTEputShort(p, bmpSignature, 1);
    BYTEputLong(p + 2, uint32_t(total), 1);
    BYTEputShort(p + 6, 0, 1);
    BYTEputShort(p + 8, 0, 1);
    // The offset of the pixels from the start of the file, behind both headers and the colour
    // table of 4 bytes an entry. With 256 colours and a 40-byte bitmap header it is 14 + 40 + 1024
    // = 1078.
    BYTEputLong(p + 10, uint32_t(bmpFileHeaderSize + GDIdibHeaderSize + 4 * info.colors), 1);
    std::memcpy(p + bmpFileHeaderSize, pixmap->data(), size_t(dib));
    out.setLength(int32_t(total));
    return true;
}

// The pixmap in a format; false when it could not be written.
bool encode(int16_t number, extcomplib* library, HPIXMAP pixmap, handle& out)
{
    if (library)
        return pictMessage(*library, COMPmsgEncode, nullptr, 0, 0, intptr_t(pixmap), &out, nullptr) != 0;
    switch (number) {
    case PICFformatBmpFile: return bmpFile(pixmap, out);
    case PICFformatPixmap: return GDIdibToPixmapPicture(pixmap, out);
    case PICFformatPng8: {
        // Eight bits: a true-colour picture is brought to the standard palette first.
        HPIXMAPinfo info;
        GDIgetHPIXMAPinfo(pixmap, &info);
        if (info.bitsPerPixel <= 8)
            return GDIdibToPngPicture(pixmap, out);
        // The bitmap is only a step between two pixmaps and is deleted here once the reduction is
        // done, while the reduced pixmap belongs to its owner object. If either step fails, the
        // pixmap is null and the answer false.
        os::Handle bitmap = GDIpixmapToBitmap(pixmap);
        GDIpixmapOwner reduced(bitmap ? GDIreduceBitmapToPalette(bitmap) : nullptr);
        if (bitmap)
            os::deleteObject(bitmap);
        return reduced.pix && GDIdibToPngPicture(reduced.pix, out);
    }
    case PICFformatPngFile: {
        // The host's PNG picture without its header: the PNG file itself.
        handle picture;
        if (!GDIdibToPngPicture(pixmap, picture))
            return false;
        // A picture of 1056 bytes with a header of 56 leaves a file of 1000 bytes.
        const int32_t n = picture.length() - GDIpngOffset;
        handle file;
        if (n > 0) {
            if (!file.setSize(n))
                return false;
            std::memcpy(file.data(), picture.data() + GDIpngOffset, size_t(n));
            file.setLength(n);
        }
        out = std::move(file);
        return true;
    }
    // Built-in numbers without a case of their own are written as the host's PNG picture.
    default: return GDIdibToPngPicture(pixmap, out);
    }
}

}  // namespace

bool EXTCOMPfindPictFormat(const strxxx& name, int16_t& number, extcomplib*& library)
{
    number = 0;
    library = nullptr;
    const std::vector<std::string> names = builtInNames();
    // Built-in names are tried before the store, so a library format with the same name is not
    // found here. On success exactly one of number and library is set, which is how callers choose
    // between host code and library messages.
    for (size_t i = 0; i < names.size(); ++i)
        if (sameLoosely(name, names[i])) {
            number = int16_t(i + 1);
            return true;
        }
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (lib->pictFormat && lib->pictFormat->length() && lib->pictFormat->compareFlags(name, true) == 0) {
            library = lib;
            return true;
        }
    return false;
}

void EXTCOMPpictFormatOf(const uint8_t* data, int32_t length, strxxx& name)
{
    // Cleared first, so that the early returns and data that nobody recognises leave an empty
    // name.
    setName(name, std::string());
    if (!data || length < GDIpictHeaderSize)
        return;
    // A detected built-in format settles the question: the libraries are not asked, even when the
    // list of names has no entry for the number.
    if (const int number = PICFdetectFormat(data, length)) {
        const std::vector<std::string> names = builtInNames();
        if (size_t(number) <= names.size())
            setName(name, names[size_t(number) - 1]);
        return;
    }
    // Each library with a format name is asked in store order, and the first nonzero answer wins.
    // Every question takes the library into use and releases it again, so this is the costly part.
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (lib->pictFormat && lib->pictFormat->length() &&
            pictMessage(*lib, EXTmsgPictIsFormat, data, length, 0, 0, nullptr, nullptr)) {
            setName(name, internalText(*lib->pictFormat));
            return;
        }
}

bool EXTCOMPpictConvert(const strxxx& fromName, const uint8_t* data, int32_t length, const strxxx& toName,
                        handle& out)
{
    int16_t from = 0, to = 0;
    extcomplib* fromLibrary = nullptr;
    extcomplib* toLibrary = nullptr;
    if (!EXTCOMPfindPictFormat(fromName, from, fromLibrary) || !EXTCOMPfindPictFormat(toName, to, toLibrary))
        return false;
    // This case comes before the check for missing data, so empty data of a built-in format copies
    // to an empty output. A library gets the shared-picture message with wParam 0 here, while the
    // conversion to the host's form sends 1.
    if (fromName.compare(toName) == 0) {
        if (!fromLibrary)
            return copyBytes(data, length, out);
        return pictMessage(*fromLibrary, EXTmsgPictShared, data, length, 0, 0, &out, nullptr) != 0;
    }
    if (!data || length <= 0)
        return false;
    // Two different formats meet in a pixmap: the source side decodes to it and the target side
    // encodes from it, so neither needs to know the other. The owner object deletes it on every
    // way out.
    GDIpixmapOwner pixmap(decode(from, fromLibrary, data, length));
    if (!pixmap.pix)
        return false;
    // The encoders may fill their output before a later step fails, so they work on a local handle
    // and the caller's is replaced only on success.
    handle made;
    if (!encode(to, toLibrary, pixmap.pix, made))
        return false;
    out = std::move(made);
    return true;
}

bool EXTCOMPpictToShared(const strxxx& name, const uint8_t* data, int32_t length, handle& out)
{
    int16_t number = 0;
    extcomplib* library = nullptr;
    if (!EXTCOMPfindPictFormat(name, number, library))
        return false;
    if (library)
        return pictMessage(*library, EXTmsgPictShared, data, length, 1, 0, &out, nullptr) != 0;
    // Only these two built-in formats are converted to the host's picture form; data of the other
    // built-in formats is copied unchanged.
    if (number == PICFformatBmpFile || number == PICFformatPngFile) {
        handle shared;
        if (!PICFtoNative(number, data, length, shared))
            return false;
        out = std::move(shared);
        return true;
    }
    return copyBytes(data, length, out);
}

bool EXTCOMPpictSize(const uint8_t* data, int32_t length, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!data || length < GDIpictHeaderSize)
        return false;
    str15 formatName;
    EXTCOMPpictFormatOf(data, length, formatName);
    int16_t number = 0;
    extcomplib* library = nullptr;
    const bool known = formatName.length() && EXTCOMPfindPictFormat(formatName, number, library);
    qrect bounds;
    // Data of a library format has the library's own layout, so no bounds are looked for in it and
    // the picture is decoded below. Data of an unknown format is still tried, since its header may
    // carry bounds.
    if (!known || !library)
        GDIpictGetBoundsBytes(data, length, &bounds);
    const bool empty = !bounds.left && !bounds.top && !bounds.right && !bounds.bottom;
    if (!empty) {
        // The right and bottom edges are part of the picture: left 0 and right 99 make a width of
        // 100. Reversed edges give a size of 0 or less and answer false.
        width = bounds.right - bounds.left + 1;
        height = bounds.bottom - bounds.top + 1;
        return width > 0 && height > 0;
    }
    // Without a known format there is no decoder to choose, so the search for a size ends here.
    if (!known)
        return false;
    // No bounds stored with the data (a file format, a library's format, or a one-pixel picture):
    // the picture itself is read.
    GDIpixmapOwner pixmap(decode(number, library, data, length));
    if (!pixmap.pix)
        return false;
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(pixmap.pix, &info);
    if (!info.width || !info.height || info.width > INT32_MAX || info.height > INT32_MAX)
        return false;
    width = int32_t(info.width);
    height = int32_t(info.height);
    return true;
}

qlist* EXTCOMPpictFormats(bool names, bool all)
{
    std::vector<std::string> rows;
    if (names)
        rows = builtInNames();
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next) {
        if (!lib->pictFormat || !lib->pictFormat->length())
            continue;
        if (names) {
            rows.push_back(internalText(*lib->pictFormat));
        } else {
            std::string description;
            // The answer is ignored on purpose of the row count: a library that cannot be used or
            // gives no text still gets its row, with an empty description.
            pictMessage(*lib, EXTmsgPictDescribe, nullptr, 0, 0, 0, nullptr, &description);
            rows.push_back(description);
        }
    }
    if (names && all)
        rows.emplace_back(allFormats);
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, formatColumnText}, {fftEmpty, 0, 0, 0}};
    qlist* list = qlist::newFromDef(columns);
    if (!list)
        return nullptr;
    for (const std::string& text : rows) {
        int32_t row = 0;
        // When a row cannot be added, the list is returned with the rows made so far, not as null.
        if (list->addRow(&row))
            break;
        fldvalbuf value;
        value.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
        list->putColVal(row, 1, value);
    }
    list->unloadRow();
    return list;
}
