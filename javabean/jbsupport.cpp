// The component's side of the host's callback tables: see jbsupport.h.
#include "javabean/jbsupport.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/resbundle.h"
#include "javabean/jbnums.h"

extern "C" {
extern const unsigned char zv_resource_bundle[];
extern const unsigned long zv_resource_bundle_size;
}

namespace {

// The tables' addresses never change while the host runs, so one copy serves every thread.
std::atomic<ECOslot*> tables[ECOtableCount];

template <typename F>
F slot(int table, int n)
{
    return reinterpret_cast<F>(ECOslotOf(table, n));
}

}  // namespace

ECOstr::ECOstr(const std::string& s)
{
    length = uint8_t(s.size() > 255 ? 255 : s.size());
    std::memcpy(chars, s.data(), length);
}

void ECOsetupCallbacks(intptr_t, EXTCompInfo* info)
{
    if (!info)
        return;
    tables[ECOgeneral] = info->generalTable;
    tables[ECOwnd] = info->wndTable;
    tables[ECOvalue] = info->valueTable;
    tables[ECOlist] = info->listTable;
    tables[ECOfile] = info->fileTable;
    tables[ECOwindowExt] = info->windowExtTable;
    tables[ECOgdi] = info->gdiTable;
    tables[ECOprint] = info->printTable;
}

bool ECOhaveCallbacks() { return tables[ECOvalue].load() != nullptr; }

void ECOresetCallbacks()
{
    for (auto& t : tables)
        t = nullptr;
}

ECOslot ECOslotOf(int table, int n)
{
    static const int sizes[ECOtableCount] = {ECOtableGeneralSlots, ECOtableWndSlots,  ECOtableValueSlots,
                                             ECOtableListSlots,    ECOtableFileSlots, ECOtableWindowExtSlots,
                                             ECOtableGdiSlots,     ECOtablePrintSlots};
    if (table < 0 || table >= ECOtableCount || n < 0 || n >= sizes[table])
        return nullptr;
    ECOslot* t = tables[table];
    return t ? t[n] : nullptr;
}

int32_t WNDdefWindowProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info)
{
    if (message == eECOmessFreeParams) {
        ECOfreeOwnParams(info);
        return 1;
    }
    if (message >= 0x10000)
        return 0;
    using proc = intptr_t (*)(uint32_t, uint32_t, uintptr_t, intptr_t);
    if (auto p = slot<proc>(ECOwnd, JBwndDefault))
        return int32_t(p(uint32_t(window), message, uintptr_t(wParam), lParam));
    return 0;
}

// ---- values ------------------------------------------------------------------------------------

EXTfldval::EXTfldval() : owned_(true)
{
    if (auto make = slot<void* (*)()>(ECOvalue, JBvalNew))
        value_ = make();
}

EXTfldval::EXTfldval(void* hostValue) : value_(hostValue) {}

EXTfldval::~EXTfldval()
{
    if (owned_ && value_)
        if (auto del = slot<void (*)(void*)>(ECOvalue, JBvalDelete))
            del(value_);
}

void* EXTfldval::release()
{
    owned_ = false;
    return value_;
}

int32_t EXTfldval::getLong() const
{
    auto f = slot<int32_t (*)(void*)>(ECOvalue, JBvalGetLong);
    return f && value_ ? f(value_) : 0;
}

void EXTfldval::setLong(int32_t n)
{
    if (auto f = slot<void (*)(void*, int32_t)>(ECOvalue, JBvalSetLong); f && value_)
        f(value_, n);
}

std::string EXTfldval::getChar(int maximum) const
{
    auto f = slot<int32_t (*)(void*, int32_t, char*, int32_t*, uint8_t)>(ECOvalue, JBvalGetChars);
    if (!f || !value_ || maximum <= 0)
        return {};
    std::string out(size_t(maximum), '\0');
    int32_t n = 0;
    f(value_, maximum, out.data(), &n, 0);
    out.resize(size_t(n < 0 ? 0 : n > maximum ? maximum : n));
    return out;
}

void EXTfldval::setChar(const std::string& text, int maximum)
{
    auto f = slot<void (*)(void*, const char*, int32_t)>(ECOvalue, JBvalSetCharData);
    if (f && value_)
        f(value_, text.data(), int32_t(text.size() > size_t(maximum) ? size_t(maximum) : text.size()));
}

double EXTfldval::getNum() const
{
    auto f = slot<void (*)(void*, double*, int32_t*, uint8_t*)>(ECOvalue, JBvalGetNum);
    double d = 0;
    int32_t places = 0;
    uint8_t ok = 0;
    if (f && value_)
        f(value_, &d, &places, &ok);
    return d;
}

void EXTfldval::setNum(double number, int32_t places)
{
    if (auto f = slot<void (*)(void*, const double*, int32_t)>(ECOvalue, JBvalSetNum); f && value_)
        f(value_, &number, places);
}

int32_t EXTfldval::getType() const
{
    auto f = slot<void (*)(void*, int32_t*, int32_t*)>(ECOvalue, JBvalGetType);
    int32_t type = JBtypeEmpty;
    if (f && value_)
        f(value_, &type, nullptr);
    return type;
}

int32_t EXTfldval::dataSize() const
{
    auto f = slot<int32_t (*)(void*)>(ECOvalue, JBvalDataSize);
    return f && value_ ? f(value_) : 0;
}

std::string EXTfldval::getBinary() const
{
    auto f = slot<void (*)(void*, int32_t, void*, int32_t*)>(ECOvalue, JBvalGetBinary);
    int32_t size = dataSize();
    if (!f || size <= 0)
        return {};
    std::string out(size_t(size), '\0');
    int32_t n = 0;
    f(value_, size, out.data(), &n);
    out.resize(size_t(n < 0 ? 0 : n > size ? size : n));
    return out;
}

void EXTfldval::setData(int32_t type, const void* data, int32_t length, int32_t subtype)
{
    auto f = slot<void (*)(void*, int32_t, const void*, int32_t, int32_t)>(ECOvalue, JBvalSetData);
    if (f && value_ && length >= 0)
        f(value_, type, data, length, subtype);
}

bool EXTfldval::getList(void* listHandle) const
{
    auto f = slot<void (*)(void*, uint8_t, void*, uint8_t)>(ECOvalue, JBvalGetList);
    if (!f || !value_ || !listHandle || getType() != JBtypeList)
        return false;
    f(value_, 1, listHandle, 0);
    return true;
}

void EXTfldval::setList(void* hostList)
{
    if (auto f = slot<uint8_t (*)(void*, void*, uint8_t, uint8_t)>(ECOvalue, JBvalSetList); f && value_ && hostList)
        f(value_, hostList, 0, 0);
}

// ---- lists -------------------------------------------------------------------------------------

EXTqlist::EXTqlist(const std::vector<int32_t>& columnTypes)
{
    auto make = slot<void* (*)(void*)>(ECOlist, JBlstNewHandle);
    auto addCol = slot<int16_t (*)(void*, int32_t, int32_t, int32_t, const ECOstr*, int32_t, int32_t)>(ECOlist,
                                                                                                   JBlstAddCol);
    if (!make || !addCol)
        return;
    handle_ = make(nullptr);
    for (int32_t type : columnTypes)
        addCol(handle_, type, 0, type == JBtypeChar ? 10000000 : 0, nullptr, 0, 0);
}

EXTqlist::EXTqlist(int32_t, bool)
{
    // The list kind only tells the Java side how the host shows it; every kind starts empty here.
    if (auto make = slot<void* (*)(void*)>(ECOlist, JBlstNewHandle))
        handle_ = make(nullptr);
}

EXTqlist::~EXTqlist()
{
    if (!handle_)
        return;
    if (auto f = slot<void (*)(void*)>(ECOlist, JBlstFree))
        f(handle_);
    if (auto f = slot<void (*)(void*)>(ECOlist, JBlstDeleteHandle))
        f(handle_);
}

void* EXTqlist::heldList() const
{
    auto f = slot<void* (*)(void*)>(ECOlist, JBlstHeld);
    return f && handle_ ? f(handle_) : nullptr;
}

int32_t EXTqlist::rowCount() const
{
    auto f = slot<int32_t (*)(void*)>(ECOlist, JBlstRowCnt);
    return f && handle_ ? f(handle_) : 0;
}

int32_t EXTqlist::insertRow(int32_t row, const std::string* text, int32_t flags)
{
    auto f = slot<int32_t (*)(void*, int32_t, const ECOstr*, int32_t)>(ECOlist, JBlstInsertRow);
    if (!f || !handle_)
        return -1;
    ECOstr s(text ? *text : std::string());
    return f(handle_, row, text ? &s : nullptr, flags);
}

int32_t EXTqlist::addRow() { return insertRow(rowCount() + 1, nullptr, 0); }

namespace {

void putValue(void* handle, int32_t row, int32_t column, EXTfldval& v)
{
    if (auto f = slot<void (*)(void*, int32_t, int32_t, void*)>(ECOlist, JBlstPutColVal); f && handle)
        f(handle, row, column, v.value());
}

}  // namespace

void EXTqlist::put(int32_t row, int32_t column, int32_t n)
{
    EXTfldval v;
    v.setLong(n);
    putValue(handle_, row, column, v);
}

void EXTqlist::put(int32_t row, int32_t column, const std::string& text)
{
    EXTfldval v;
    v.setChar(text, int(text.size()));
    putValue(handle_, row, column, v);
}

void EXTqlist::put(int32_t row, int32_t column, EXTqlist& nested)
{
    EXTfldval v;
    v.setList(nested.heldList());
    putValue(handle_, row, column, v);
}

// ---- call records ------------------------------------------------------------------------------

EXTParamInfo* ECOfindParamNum(EXTCompInfo* info, int n)
{
    for (EXTParamInfo* p = info ? info->params : nullptr; p; p = p->next)
        if (p->number == n)
            return p;
    return nullptr;
}

void ECOaddParam(EXTCompInfo* info, int32_t memberId, int32_t type, int number, void* value)
{
    if (!info)
        return;
    auto* p = static_cast<EXTParamInfo*>(std::calloc(1, sizeof(EXTParamInfo)));
    if (!p) {
        if (auto del = slot<void (*)(void*)>(ECOvalue, JBvalDelete); del && value)
            del(value);
        return;
    }
    p->memberId = memberId;
    p->typeWord = type;
    p->value = value;
    p->number = uint8_t(number);
    p->flags = ECOparamComponentOwned;
    EXTParamInfo** at = &info->params;
    while (*at)
        at = &(*at)->next;
    *at = p;
}

void ECOreturnValue(EXTCompInfo* info, EXTfldval& value, int number)
{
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

// The host frees the values of the entries it finds and nulls them; an entry the host never saw
// (a record the component made itself) still holds its value.
void ECOfreeOwnParams(EXTCompInfo* info)
{
    if (!info)
        return;
    auto del = slot<void (*)(void*)>(ECOvalue, JBvalDelete);
    EXTParamInfo** at = &info->params;
    while (*at) {
        EXTParamInfo* p = *at;
        if (p->flags & ECOparamComponentOwned) {
            *at = p->next;
            if (p->value && del)
                del(p->value);
            std::free(p);
        } else {
            at = &p->next;
        }
    }
}

// ---- host services -----------------------------------------------------------------------------

std::string ECOprogramFolder()
{
    auto f = slot<uint8_t (*)(void*, ECOstr*)>(ECOfile, JBfileProgramFolder);
    ECOstr out;
    if (!f || !f(nullptr, &out))
        return {};
    std::string folder = out.text();
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

intptr_t ECOsendMessage(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam)
{
    auto f = slot<intptr_t (*)(uint32_t, uint32_t, uintptr_t, intptr_t)>(ECOwnd, JBwndSendMessage);
    return f && window ? f(uint32_t(window), message, uintptr_t(wParam), lParam) : 0;
}

bool ECOclientRect(intptr_t window, int32_t rect[4])
{
    auto f = slot<void (*)(uint32_t, int32_t*)>(ECOwnd, JBwndClientRect);
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (!f || !window)
        return false;
    f(uint32_t(window), rect);
    return true;
}

void ECOsetWindowSize(intptr_t window, int32_t width, int32_t height)
{
    using proc = uint8_t (*)(uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t);
    if (auto f = slot<proc>(ECOwnd, JBwndSetWindowPos); f && window)
        f(uint32_t(window), 0, 0, 0, width, height, 6);  // keep the position and the z-order
}

uint32_t ECOsetCursorType(uint32_t type)
{
    auto f = slot<uint32_t (*)(uint32_t)>(ECOwnd, JBwndSetCursorType);
    return f ? f(type) : 0;
}

void ECOtrace(const std::string& text)
{
    ECOstr s(text);
    if (auto f = slot<void (*)(const ECOstr*)>(ECOgeneral, JBgenTrace))
        f(&s);
}

void ECOsetError(int32_t number, const std::string& text)
{
    ECOstr s(text);
    if (auto f = slot<int (*)(int32_t, const ECOstr*)>(ECOgeneral, JBgenSetError))
        f(number, &s);
}

void ECOmessage(const std::string& text)
{
    ECOstr s(text);
    if (auto f = slot<uint8_t (*)(int32_t, uint8_t, const ECOstr*)>(ECOgeneral, JBgenMessageBox))
        f(3, 0, &s);
}

uint8_t ECOdeliverEvent(intptr_t window, EXTCompInfo* info, int32_t eventId, int32_t flag)
{
    auto f = slot<uint8_t (*)(uint32_t, EXTCompInfo*, int32_t, int32_t)>(ECOgeneral, JBgenEvent);
    return f ? f(uint32_t(window), info, eventId, flag) : 0;
}

namespace {

// The host's paint record and font record, field for field.
struct paintRecord {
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
static_assert(sizeof(fontRecord) == 8, "the host's font record is eight bytes");

}  // namespace

intptr_t ECOmakeBitmap(const int32_t* pixels, int32_t width, int32_t height)
{
    auto measureDc = slot<void* (*)()>(ECOgdi, JBgdiMeasureDc);
    auto create = slot<uint32_t (*)(int32_t, int32_t, uint8_t, void*)>(ECOgdi, JBgdiCreateBitmap);
    auto select = slot<uint32_t (*)(void*, uint32_t)>(ECOgdi, JBgdiSelectBitmap);
    auto setPixel = slot<void (*)(void*, int32_t, int32_t, uint32_t)>(ECOgdi, JBgdiSetPixel);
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
            const auto argb = uint32_t(pixels[size_t(y) * size_t(width) + size_t(x)]);
            // The host's colours carry red in the low byte.
            const uint32_t colour = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
            setPixel(dc, x, y, colour);
        }
    select(dc, old);
    return bitmap;
}

void ECOdeleteBitmap(intptr_t bitmap)
{
    if (auto del = slot<void (*)(uint32_t)>(ECOgdi, JBgdiDeleteBitmap); del && bitmap)
        del(uint32_t(bitmap));
}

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
                const double dx = (x - 7.5) / 5.5, dy = (y - 7.5) / 7.5;
                if (dx * dx + dy * dy > 1.0)
                    continue;
                const bool seam = x == 7 + (y > 4 && y < 11 ? (y & 1) : 0);
                pixels[size_t(y * width + bean * 16 + x)] = int32_t(seam ? 0xFFE8C890 : 0xFF6B3A1E);
            }
    return ECOmakeBitmap(pixels.data(), width, height);
}

std::string ECOchooseFile()
{
    auto f = slot<uint8_t (*)(ECOstr*)>(ECOprint, JBprintChooseFile);
    ECOstr out;
    if (!f || !f(&out))
        return {};
    return out.text();
}

uint32_t ECOrealColour(uint32_t colour)
{
    auto f = slot<uint32_t (*)(uint32_t)>(ECOgdi, JBgdiRealColour);
    return f ? f(colour) : colour;
}

void ECOpaintText(intptr_t window, const std::string& text, int points, uint32_t colour)
{
    auto begin = slot<void* (*)(uint32_t, paintRecord*)>(ECOwnd, JBwndBeginPaint);
    auto end = slot<void (*)(uint32_t, paintRecord*)>(ECOwnd, JBwndEndPaint);
    auto windowFont = slot<void (*)(uint32_t, fontRecord*, int32_t, int32_t)>(ECOgeneral, JBgenWindowFont);
    auto create = slot<uint32_t (*)(const fontRecord*, uint8_t)>(ECOgdi, JBgdiCreateFont);
    auto select = slot<uint32_t (*)(void*, uint32_t)>(ECOgdi, JBgdiSelectObject);
    auto destroy = slot<void (*)(uint32_t)>(ECOgdi, JBgdiDeleteObject);
    auto textColour = slot<void (*)(void*, uint32_t)>(ECOgdi, JBgdiSetTextColor);
    auto draw = slot<void (*)(void*, int32_t, int32_t, const char*, uint16_t, int16_t)>(ECOgdi, JBgdiDrawText);
    if (!begin || !end || !create || !select || !destroy || !textColour || !draw || !window)
        return;
    paintRecord ps;
    begin(uint32_t(window), &ps);
    if (ps.dc) {
        fontRecord font;
        font.number = 1;
        font.size = uint8_t(points);
        if (windowFont)
            windowFont(uint32_t(window), &font, 1, points);
        uint32_t made = create(&font, 0);
        uint32_t old = made ? select(ps.dc, made) : 0;
        textColour(ps.dc, colour);
        draw(ps.dc, 0, 0, text.data(), uint16_t(text.size() > 65535 ? 65535 : text.size()), 0);
        if (made) {
            select(ps.dc, old);
            destroy(made);
        }
    }
    end(uint32_t(window), &ps);
}

// ---- texts -------------------------------------------------------------------------------------

std::string JBtext(int id)
{
    static const RESbundleReader bundle = [] {
        RESbundleReader r;
        r.open(zv_resource_bundle, size_t(zv_resource_bundle_size));
        return r;
    }();
    std::string_view bytes;
    if (id < 0 || !bundle.find(RESBtext, uint32_t(id), bytes))
        return {};
    return std::string(bytes);
}

std::string JBtextWith(int id, const std::string& what)
{
    std::string t = JBtext(id);
    size_t at = t.find('$');
    if (at != std::string::npos)
        t.replace(at, 1, what);
    return t;
}
