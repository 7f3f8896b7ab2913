// platform/piccomponent: the list of picture component libraries and the
// built-in JPEG library. A decoded picture is checked against its own size
// before any row is copied, so damaged bytes give no pixmap, never a short one.
#include "platform/piccomponent.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/strings.h"
#include "core/texts.h"
#include "os/jpeg.h"
#include "os/png.h"

namespace {

// Keeps one locked list of picture libraries and carries the built-in JPEG one, which turns a
// 24-bit pixmap into JPEG bytes and back. A caller gets a library by format name or by the look of
// the data, then sends it a message whose COMPcall record carries input and output both ways.
// Lookups return bare pointers into objects the list owns, so a pointer holds until that library
// is removed or the list is reset. The list's lock covers lookups and changes, while the messages
// themselves run outside it.
constexpr int formatListText = 24969;
constexpr int jpegQuality = 75;

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// The position of a name among the built-in format names; 0 when it is not one.
int builtInPosition(const std::string& name)
{
    // The text is one string of names joined by "+", and the position counts from 1. With "A+B+C"
    // and the name "b", the first pass compares "A", start moves to 2, and the second pass matches
    // "B" and returns 2. A negative count from the loader is taken as 0, since as a size_t it
    // would become a huge length.
    str255 list;
    int n = RESloadString(formatListText, list);
    std::string names(reinterpret_cast<const char*>(list.chars()), size_t(std::max(n, 0)));
    int position = 1;
    for (size_t start = 0;; position++) {
        size_t end = names.find('+', start);
        if (sameName(names.substr(start, end == std::string::npos ? std::string::npos : end - start), name))
            return position;
        if (end == std::string::npos)
            return 0;
        start = end + 1;
    }
}

class jpegComponent : public piccomponent {
public:
    const std::string& name() const override { return name_; }
    bool recognises(const uint8_t* b, int32_t length) const override
    {
        // A JPEG stream opens with the marker FF D8, and the FF after it begins the next marker.
        // The length test comes first because three bytes are read.
        return b && length >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
    }
    intptr_t message(uint32_t message, COMPcall& call) override
    {
        if (message == COMPmsgEncode)
            return encode(call);
        if (message == COMPmsgToPixmap)
            return decode(call);
        return 0;
    }

private:
    static intptr_t encode(COMPcall& call)
    {
        HPIXMAPinfo info;
        GDIgetHPIXMAPinfo(call.image, &info);
        uint8_t* top = GDIlockHPIXMAP(call.image);
        if (!top || info.bitsPerPixel != 24 || !info.width || !info.height)
            return 0;
        const int64_t stride = GDIdibStride(info.width, 24);
        // The rows lie bottom row first: the buffer starts height - 1 strides below the top.
        const uint8_t* bottom = top - (int64_t(info.height) - 1) * stride;
        std::vector<uint8_t> bytes;
        // The lowest address goes in together with a negative stride, which marks the rows as
        // stored bottom up. With a stride of 16 and 3 rows, bottom is top - 32.
        int err = os::jpegEncode(info.width, info.height, bottom, -int32_t(stride), jpegQuality, bytes);
        GDIunlockHPIXMAP(call.image);
        // The size limit keeps the casts to int32_t below from turning negative, as a handle's
        // length is a signed 32-bit number.
        if (err != os::PngOk || bytes.size() > 0x7FFFFF00 || !call.first.setSize(int32_t(bytes.size())))
            return 0;
        std::memcpy(call.first.data(), bytes.data(), bytes.size());
        call.first.setLength(int32_t(bytes.size()));
        return 1;
    }
    static intptr_t decode(COMPcall& call)
    {
        if (call.first.length() <= 0)
            return 0;
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> rows;
        // Width and height must fit the int32_t parameters of the pixmap call, and the decoded
        // rows must be exactly three bytes a pixel without padding: 4 by 2 pixels need 24 bytes.
        // The copy loop below relies on this, as it does no bounds check of its own.
        if (os::jpegDecode(call.first.data(), size_t(call.first.length()), w, h, rows) != os::PngOk ||
            w > 0x7FFFFFFF || h > 0x7FFFFFFF || rows.size() != size_t(w) * 3 * h)
            return 0;
        // The owner holds the pixmap until release() hands it to the call record, from where on
        // the caller has to delete it.
        GDIpixmapOwner out(GDIcreateHPIXMAP(int32_t(w), int32_t(h), 24, 0));
        uint8_t* top = GDIlockHPIXMAP(out.pix);
        if (!top)
            return 0;
        const int64_t stride = GDIdibStride(w, 24);
        // Source rows are packed and run top down, while the pixmap's rows are a stride apart and
        // run towards lower addresses. Row 2 is read at 2 * w * 3 and written at top - 2 * stride,
        // so the rows have to be copied one by one.
        for (uint32_t y = 0; y < h; y++)
            std::memcpy(top - int64_t(y) * stride, rows.data() + size_t(y) * w * 3, size_t(w) * 3);
        GDIunlockHPIXMAP(out.pix);
        call.result = out.release();
        return 1;
    }
    std::string name_ = "JPEG";
};

struct Libraries {
    std::mutex lock;
    std::vector<std::unique_ptr<piccomponent>> list;
    Libraries() { builtIn(); }
    // Takes no lock itself: the constructor runs before anyone else can reach the object, and
    // COMPresetLibraries already holds the mutex, which is not recursive.
    void builtIn()
    {
        list.clear();
        list.push_back(std::make_unique<jpegComponent>());
    }
};

Libraries& libraries()
{
    // Built on the first call, so the list is ready even for code that runs during static
    // initialisation; the language makes that first call thread-proof.
    static Libraries l;
    return l;
}

}  // namespace

void COMPaddLibrary(std::unique_ptr<piccomponent> library)
{
    if (!library)
        return;
    Libraries& l = libraries();
    std::lock_guard<std::mutex> hold(l.lock);
    l.list.push_back(std::move(library));
}

bool COMPremoveLibrary(const std::string& name)
{
    Libraries& l = libraries();
    std::lock_guard<std::mutex> hold(l.lock);
    auto it = std::find_if(l.list.begin(), l.list.end(), [&](const auto& c) { return sameName(c->name(), name); });
    if (it == l.list.end())
        return false;
    // Erasing destroys the library, so pointers to it from earlier lookups must no longer be used.
    l.list.erase(it);
    return true;
}

void COMPresetLibraries()
{
    Libraries& l = libraries();
    std::lock_guard<std::mutex> hold(l.lock);
    l.builtIn();
}

std::vector<std::string> COMPlibraryNames()
{
    Libraries& l = libraries();
    std::lock_guard<std::mutex> hold(l.lock);
    std::vector<std::string> names;
    for (const auto& c : l.list)
        names.push_back(c->name());
    return names;
}

bool EXTCOMPfindFormatOrLibrary(const std::string& name, int16_t& position, piccomponent*& library)
{
    // Both outputs are cleared first, so after a true answer exactly one of them is set. Built-in
    // names are tried before the list, and a library that shares a name with one of them cannot be
    // found this way.
    position = 0;
    library = nullptr;
    if (int p = builtInPosition(name)) {
        position = int16_t(p);
        return true;
    }
    Libraries& l = libraries();
    std::lock_guard<std::mutex> hold(l.lock);
    for (const auto& c : l.list)
        if (sameName(c->name(), name)) {
            library = c.get();
            return true;
        }
    return false;
}

intptr_t EXTCOMPsendMessage(piccomponent* library, uint32_t message, COMPcall& call)
{
    return library ? library->message(message, call) : 0;
}

piccomponent* PICTdetectComponent(const uint8_t* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return nullptr;
    Libraries& l = libraries();
    std::lock_guard<std::mutex> hold(l.lock);
    // The first library in list order that accepts the bytes wins. recognises runs with the lock
    // held, so an implementation must not call back into the functions here that take it.
    for (const auto& c : l.list)
        if (c->recognises(bytes, length))
            return c.get();
    return nullptr;
}

HPIXMAP PICTcomponentPixmap(piccomponent* library, const uint8_t* bytes, int32_t length)
{
    if (!library || !bytes || length <= 0)
        return nullptr;
    COMPcall call;
    if (!call.first.setSize(length))
        return nullptr;
    std::memcpy(call.first.data(), bytes, size_t(length));
    call.first.setLength(length);
    // Any answer but 1 counts as failure, and a pixmap the library may have left in the record is
    // deleted here because the caller gets null and could not do it.
    if (EXTCOMPsendMessage(library, COMPmsgToPixmap, call) != 1) {
        GDIdeleteHPIXMAP(call.result);
        return nullptr;
    }
    return call.result;
}
