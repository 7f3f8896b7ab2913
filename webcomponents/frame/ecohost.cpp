// The host services of a web client component: see ecohost.h.
#include "webcomponents/frame/ecohost.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "core/resbundle.h"
#include "webcomponents/frame/framenums.h"

extern "C" {
extern const unsigned char zv_resource_bundle[];
extern const unsigned long zv_resource_bundle_size;
}

namespace klpw {

namespace {

EXTCompInfo* current = nullptr;

template <typename R, typename... A>
R slotCall(int table, int n, A... args)
{
    ECOslot* t = GUItable(table);
    if (!t || !t[n]) {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    return reinterpret_cast<R (*)(A...)>(t[n])(args...);
}

template <typename R, typename... A>
R val(int n, A... args)
{
    return slotCall<R, A...>(GUIvalue, n, args...);
}

template <typename R, typename... A>
R lst(int n, A... args)
{
    return slotCall<R, A...>(GUIlist, n, args...);
}

const RESbundleReader& bundle()
{
    static RESbundleReader reader = [] {
        RESbundleReader r;
        r.open(zv_resource_bundle, size_t(zv_resource_bundle_size));
        return r;
    }();
    return reader;
}

struct instanceEntry {
    void* instance;
    intptr_t key;
};
std::map<intptr_t, instanceEntry>& instances()
{
    static std::map<intptr_t, instanceEntry> map;
    return map;
}

void returnValue(EXTCompInfo* info, EXTfldval& value) { ECOaddParam(info, value, 0, 0, 0, 0, 0); }

void returnText(EXTCompInfo* info, const std::string& text)
{
    EXTfldval v;
    v.setChar(text);
    returnValue(info, v);
}

// A new list of the given column types.
void* newList(const int32_t* types, int columns)
{
    void* h = lst<void*, void*>(slot::listNewHandle, nullptr);
    for (int c = 0; c < columns; ++c)
        lst<int16_t, void*, int32_t, int32_t, int32_t, const void*, int32_t, int32_t>(
            slot::listAddColumn, h, types[c], 0, types[c] == fftCharacter ? 100000000 : 0, nullptr, 0, 0);
    return h;
}

int32_t addRow(void* h)
{
    int32_t line = lst<int32_t, void*>(slot::listRowCount, h) + 1;
    return lst<int32_t, void*, int32_t, const void*, int32_t>(slot::listInsertRow, h, line, nullptr, 0);
}

void putLong(void* h, int32_t row, int32_t column, int32_t n)
{
    EXTfldval v;
    v.setLong(n);
    lst<void, void*, int32_t, int32_t, void*>(slot::listPutColVal, h, row, column, v.value());
}

void putText(void* h, int32_t row, int32_t column, const std::string& text)
{
    EXTfldval v;
    v.setChar(text);
    lst<void, void*, int32_t, int32_t, void*>(slot::listPutColVal, h, row, column, v.value());
}

void putList(void* h, int32_t row, int32_t column, void* inner)
{
    EXTfldval v;
    v.setList(inner);
    lst<void, void*, int32_t, int32_t, void*>(slot::listPutColVal, h, row, column, v.value());
}

void freeList(void* h)
{
    lst<void, void*>(slot::listFree, h);
    lst<void, void*>(slot::listDeleteHandle, h);
}

void returnList(EXTCompInfo* info, void* h)
{
    EXTfldval v;
    v.setList(h);
    freeList(h);
    returnValue(info, v);
}

}  // namespace

// ---- values ----

EXTfldval::EXTfldval() : value_(val<void*>(slot::valueNew)), owned_(true) {}
EXTfldval::EXTfldval(void* hostValue) : value_(hostValue), owned_(false) {}
EXTfldval::~EXTfldval()
{
    if (owned_ && value_)
        val<void, void*>(slot::valueDelete, value_);
}

void* EXTfldval::release()
{
    owned_ = false;
    return value_;
}

int32_t EXTfldval::getLong() const { return value_ ? val<int32_t, void*>(slot::valueGetLong, value_) : 0; }
void EXTfldval::setLong(int32_t n)
{
    if (value_)
        val<void, void*, int32_t>(slot::valueSetLong, value_, n);
}
bool EXTfldval::getBool() const
{
    return value_ && val<int16_t, void*>(slot::valueGetBool, value_) == slot::boolYes;
}
void EXTfldval::setBool(bool b)
{
    if (value_)
        val<void, void*, int16_t>(slot::valueSetBool, value_, b ? slot::boolYes : slot::boolNo);
}

std::string EXTfldval::getChar() const
{
    if (!value_)
        return std::string();
    int32_t length = 0;
    val<int32_t, void*, int32_t, char*, int32_t*, uint8_t>(slot::valueGetChars, value_, 0, nullptr, &length, 0);
    // Ask for the text in growing buffers: the slot reports only what it copied.
    for (int32_t size = 256;; size *= 4) {
        std::string text(size_t(size), '\0');
        val<int32_t, void*, int32_t, char*, int32_t*, uint8_t>(slot::valueGetChars, value_, size, text.data(), &length, 0);
        if (length < size || size >= (1 << 26)) {
            text.resize(size_t(length < 0 ? 0 : length));
            return text;
        }
    }
}

void EXTfldval::setChar(const std::string& text)
{
    if (value_)
        val<void, void*, const char*, int32_t>(slot::valueSetCharData, value_, text.data(), int32_t(text.size()));
}

int32_t EXTfldval::dataSize() const { return value_ ? val<int32_t, void*>(slot::valueDataSize, value_) : 0; }

std::string EXTfldval::getBinary() const
{
    int32_t size = dataSize();
    if (size <= 0)
        return std::string();
    std::string bytes(size_t(size), '\0');
    int32_t length = 0;
    val<void, void*, int32_t, void*, int32_t*>(slot::valueGetBinary, value_, size, bytes.data(), &length);
    bytes.resize(size_t(length < 0 ? 0 : (length > size ? size : length)));
    return bytes;
}

void EXTfldval::setData(int32_t type, const void* data, int32_t length, int32_t subtype)
{
    if (value_)
        val<void, void*, int32_t, const void*, int32_t, int32_t>(slot::valueSetData, value_, type, data, length, subtype);
}

int32_t EXTfldval::type() const
{
    int32_t t = 0, subtype = 0;
    if (value_)
        val<void, void*, int32_t*, int32_t*>(slot::valueGetType, value_, &t, &subtype);
    return t;
}

bool EXTfldval::isEmpty() const { return !value_ || val<uint8_t, void*>(slot::valueIsEmpty, value_) != 0; }

void EXTfldval::setEmpty(int32_t type, int32_t subtype)
{
    if (value_)
        val<void, void*, int32_t, int32_t>(slot::valueSetEmpty, value_, type, subtype);
}

bool EXTfldval::getDate(ECOdate& date) const
{
    uint8_t ok = 0;
    if (value_)
        val<void, void*, ECOdate*, int32_t, uint8_t*>(slot::valueGetDate, value_, &date, 255, &ok);
    return ok != 0;
}

void EXTfldval::setDate(const ECOdate& date, int32_t subtype)
{
    if (value_)
        val<void, void*, const ECOdate*, int32_t>(slot::valueSetDate, value_, &date, subtype);
}

void EXTfldval::setList(void* listHandle)
{
    void* list = lst<void*, void*>(slot::listHeld, listHandle);
    if (value_ && list)
        val<uint8_t, void*, void*, uint8_t, uint8_t>(slot::valueSetList, value_, list, 0, 0);
}

// ---- lists ----

EXTqlist::EXTqlist(const int32_t* types, int columns) : handle_(newList(types, columns)) {}

EXTqlist::EXTqlist(const EXTfldval& value) : handle_(lst<void*, void*>(slot::listNewHandle, nullptr))
{
    if (handle_ && value.value() && value.type() == fftList)
        val<void, void*, uint8_t, void*, uint8_t>(slot::valueGetList, value.value(), 1, handle_, 0);
}

EXTqlist::~EXTqlist()
{
    if (handle_)
        freeList(handle_);
}

int32_t EXTqlist::rowCount() const { return handle_ ? lst<int32_t, void*>(slot::listRowCount, handle_) : 0; }
int32_t EXTqlist::addRow() { return handle_ ? klpw::addRow(handle_) : 0; }
void EXTqlist::putLong(int32_t row, int column, int32_t n)
{
    if (handle_)
        klpw::putLong(handle_, row, column, n);
}
void EXTqlist::putText(int32_t row, int column, const std::string& text)
{
    if (handle_)
        klpw::putText(handle_, row, column, text);
}

int32_t EXTqlist::getLong(int32_t row, int column) const
{
    EXTfldval v;
    if (handle_)
        lst<uint8_t, void*, int32_t, int32_t, int32_t, int32_t, void*>(slot::listGetColVal, handle_, row, column,
                                                                      fftInteger, 0, v.value());
    return v.getLong();
}

std::string EXTqlist::getText(int32_t row, int column) const
{
    EXTfldval v;
    if (handle_)
        lst<uint8_t, void*, int32_t, int32_t, int32_t, int32_t, void*>(slot::listGetColVal, handle_, row, column,
                                                                      fftCharacter, 0, v.value());
    return v.getChar();
}

void EXTqlist::into(EXTfldval& value) const
{
    if (handle_)
        value.setList(handle_);
}

// ---- the call ----

void ECOsetupCallbacks(intptr_t, EXTCompInfo* info, void*)
{
    current = info;
    GUIbindTables(info);
}

EXTCompInfo* ECOcurrentRecord() { return current; }

// ---- describing ----

int32_t ECOreturnCompInfo(ECOmodule module, EXTCompInfo* info, int32_t nameId, int32_t count)
{
    returnText(info, RESloadString(module, nameId));
    return count;
}

int32_t ECOreturnCompID(ECOmodule module, EXTCompInfo* info, int32_t nameId, int32_t flags)
{
    info->componentId = nameId;
    returnText(info, RESloadString(module, nameId));
    return flags;
}

int32_t ECOreturnProperties(ECOmodule module, EXTCompInfo* info, const ECOproperty* rows, int32_t count)
{
    static const int32_t types[7] = {fftInteger, fftCharacter, fftInteger, fftInteger,
                                     fftInteger, fftInteger,   fftInteger};
    void* h = newList(types, 7);
    for (int32_t i = 0; i < count; ++i) {
        const ECOproperty& p = rows[i];
        int32_t row = addRow(h);
        putLong(h, row, 1, p.id);
        putText(h, row, 2, p.stringId ? RESloadString(module, p.stringId) : std::string());
        putLong(h, row, 3, p.type);
        putLong(h, row, 4, p.flags);
        putLong(h, row, 5, p.unused);
        putLong(h, row, 6, p.firstConstant);
        putLong(h, row, 7, p.lastConstant);
    }
    returnList(info, h);
    return 1;
}

int32_t ECOreturnMethodEvents(ECOmodule module, EXTCompInfo* info, const ECOmethodEvent* rows, int32_t count)
{
    static const int32_t types[6] = {fftInteger, fftCharacter, fftInteger, fftInteger, fftInteger, fftList};
    static const int32_t paramTypes[3] = {fftCharacter, fftInteger, fftInteger};
    void* h = newList(types, 6);
    for (int32_t i = 0; i < count; ++i) {
        const ECOmethodEvent& e = rows[i];
        int32_t row = addRow(h);
        putLong(h, row, 1, e.id);
        putText(h, row, 2, RESloadString(module, e.stringId));
        putLong(h, row, 3, e.resultType);
        putLong(h, row, 4, 0);
        if (e.paramCount > 0 && e.params) {
            void* params = newList(paramTypes, 3);
            for (int32_t k = 0; k < e.paramCount; ++k) {
                int32_t p = addRow(params);
                putText(params, p, 1, RESloadString(module, e.params[k].stringId));
                putLong(params, p, 2, e.params[k].type);
                putLong(params, p, 3, 0);
            }
            putList(h, row, 6, params);
            freeList(params);
        }
    }
    returnList(info, h);
    return 1;
}

int32_t ECOreturnConstants(ECOmodule module, EXTCompInfo* info, int32_t first, int32_t last)
{
    static const int32_t types[2] = {fftInteger, fftCharacter};
    void* h = newList(types, 2);
    for (int32_t id = first; id <= last; ++id) {
        int32_t row = addRow(h);
        putLong(h, row, 1, id);
        putText(h, row, 2, RESloadString(module, id));
    }
    returnList(info, h);
    return 1;
}

// Bitmap resource n: four bytes of width and height (16 bits each, little-endian), then one
// 32-bit 0x00RRGGBB pixel per point, rows top to bottom. The host takes the bitmap it is given.
int32_t ECOreturnIcon(ECOmodule, EXTCompInfo* info, int32_t bitmapId)
{
    std::string_view bytes;
    if (!bundle().find(RESBbitmap, uint32_t(bitmapId), bytes) || bytes.size() < 4)
        return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t w = b[0] | (b[1] << 8), h = b[2] | (b[3] << 8);
    if (w <= 0 || h <= 0 || bytes.size() < 4 + size_t(w) * size_t(h) * 4)
        return 0;
    HOBJ bitmap = GDIcreateBitmap(w, h, 32);
    HDC dc = GDIcreateScreenDC();
    if (!bitmap || !dc) {
        GDIdeleteScreenDC(dc);
        GDIdeleteBitmap(bitmap);
        return 0;
    }
    HOBJ old = GDIselectBitmap(dc, bitmap);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = b + 4 + (size_t(y) * size_t(w) + size_t(x)) * 4;
            uint32_t rgb = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
            GDIsetPixel(dc, x, y, ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        }
    GDIselectBitmap(dc, old);
    GDIdeleteScreenDC(dc);
    EXTfldval v;
    v.setLong(int32_t(bitmap));
    returnValue(info, v);
    return 1;
}

int32_t ECOsetCustomTabName(ECOmodule module, EXTCompInfo* info, int32_t stringId)
{
    returnText(info, RESloadString(module, stringId));
    return 1;
}

// ---- instances ----

void ECOinsertObject(EXTCompInfo*, intptr_t window, void* instance, intptr_t key)
{
    instances()[window] = instanceEntry{instance, key};
}

void* ECOfindObject(EXTCompInfo*, intptr_t window, intptr_t)
{
    auto it = instances().find(window);
    return it == instances().end() ? nullptr : it->second.instance;
}

void* ECOremoveObject(EXTCompInfo*, intptr_t window, intptr_t)
{
    auto it = instances().find(window);
    if (it == instances().end())
        return nullptr;
    void* instance = it->second.instance;
    instances().erase(it);
    return instance;
}

void ECOremoveOrphans(EXTCompInfo*)
{
    for (auto it = instances().begin(); it != instances().end();) {
        if (WNDgetProcInst(HWIN(it->first))) {
            ++it;
            continue;
        }
        delete static_cast<ECOinstanceBase*>(it->second.instance);
        it = instances().erase(it);
    }
}

// ---- parameters ----

EXTParamInfo* ECOfindParamNum(EXTCompInfo* info, int n)
{
    for (EXTParamInfo* p = info ? info->params : nullptr; p; p = p->next)
        if (p->number == uint8_t(n))
            return p;
    return nullptr;
}

void ECOaddParam(EXTCompInfo* info, EXTfldval& value, int, int, int, int, int)
{
    if (!info || !value.value())
        return;
    auto* p = static_cast<EXTParamInfo*>(std::calloc(1, sizeof(EXTParamInfo)));
    if (!p)
        return;
    p->number = ECOparamReturned;
    p->flags = ECOparamComponentOwned;
    p->typeWord = value.type();
    p->value = value.release();
    EXTParamInfo** at = &info->params;
    while (*at)
        at = &(*at)->next;
    *at = p;
}

void ECOfreeOwnParams(EXTCompInfo* info)
{
    if (!info)
        return;
    EXTParamInfo** at = &info->params;
    while (EXTParamInfo* p = *at) {
        if (p->flags & ECOparamComponentOwned) {
            *at = p->next;
            std::free(p);
        } else
            at = &p->next;
    }
}

// ---- the host's state ----

bool ECOsendEvent(intptr_t window, int32_t eventId, EXTfldval** params, int count, int32_t flag)
{
    EXTCompInfo record{};
    if (current)
        record = *current;
    record.params = nullptr;
    EXTParamInfo entries[16] = {};
    if (count > 16)
        count = 16;
    for (int i = 0; i < count; ++i) {
        entries[i].memberId = 0;
        entries[i].value = params[i] ? params[i]->value() : nullptr;
        entries[i].typeWord = params[i] ? params[i]->type() : 0;
        entries[i].number = uint8_t(i + 1);
        // The chain is the component's: the host copies what it keeps and frees nothing.
        entries[i].flags = i == 0 ? ECOparamForeignChain : 0;
        entries[i].next = i + 1 < count ? &entries[i + 1] : nullptr;
    }
    record.params = count > 0 ? &entries[0] : nullptr;
    return slotCall<uint8_t, uint32_t, EXTCompInfo*, int32_t, int32_t>(GUIgeneral, slot::deliverEvent,
                                                                      uint32_t(window), &record, eventId, flag) != 0;
}

bool ECOisDesign(intptr_t window) { return window && WNDsendMessage(HWIN(window), ECOmsgOwn, ECOqueryDesign, 0) != 0; }

bool ECOisSetup(intptr_t window)
{
    return window && WNDsendMessage(HWIN(window), ECOmsgOwn, ECOqueryConstructed, 0) != 0;
}

// The host has no switch for field numbers on component fields: they are never shown.
bool ECOisShowNumber(intptr_t) { return false; }

bool ECOisZARVOinTrueRuntime(intptr_t) { return slotCall<uint8_t>(GUIgeneral, slot::trueRunTime) != 0; }

// The host field draws its own design decorations around a component.
void ECOdrawNumberEx(intptr_t, HDC, int) {}
void ECOdrawNumber(intptr_t, HDC) {}
void ECOdrawMultiKnobs(intptr_t, HDC) {}

// The host shows no tooltips over component windows.
bool ECOgetToolTipRect(intptr_t, qrect&) { return false; }
void ECOhideTooltip(intptr_t) {}

void ECOgetFont(intptr_t, qfnt& font, int16_t fontIndex, int16_t pointSize)
{
    font.number = uint16_t(fontIndex);
    if (pointSize > 0)
        font.size = uint8_t(pointSize > 72 ? 72 : pointSize);
}

int16_t ECOgetFontIndex(intptr_t, const EXTfldval& value)
{
    if (value.type() != fftCharacter)
        return int16_t(value.getLong());
    std::string name = value.getChar();
    qfnt font;
    GDIsetFontName(font, name.data(), uint16_t(name.size() > 255 ? 255 : name.size()));
    return int16_t(font.number);
}

// No standard properties of the host field reach a component: the value is left as it is.
bool ECOgetProperty(intptr_t, int32_t, EXTfldval&) { return false; }

// Icons and cursors are the application's, found by id whatever the library.
void* ECOgetApp(void*) { return nullptr; }

// Background objects are drawn with what lies behind the current window: its parent redraws.
void ECOinvalBackObj()
{
    if (!current)
        return;
    for (auto& [window, entry] : instances())
        if (HWIN parent = WNDgetParent(HWIN(window)))
            WNDinvalidateRect(parent, nullptr);
}

void ECOupdatePropInsp(intptr_t, int) {}

intptr_t WNDdefWindowProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo*)
{
    return WNDdefaultProc(HWIN(window), message, uintptr_t(wParam), lParam);
}

// ---- icons and cursors ----

EXTBMPref::EXTBMPref(uint32_t iconId, int, void*)
{
    if (iconId)
        entry_ = slotCall<void*, uint32_t>(GUIpicture, slot::iconById, iconId);
}

EXTBMPref::~EXTBMPref()
{
    if (entry_)
        slotCall<void, void*>(GUIpicture, slot::iconRelease, entry_);
}

bool EXTBMPref::exists() const
{
    return entry_ && slotCall<uint8_t, void*, uint8_t>(GUIpicture, slot::iconFlag, entry_, 0) != 0;
}

int EXTBMPref::getBmpSize(uint32_t iconId) { return int((iconId >> 28) & 7); }

qrect EXTBMPref::getRect(int sizeClass) const
{
    qrect r{};
    if (entry_)
        slotCall<void, void*, qrect*, int32_t>(GUIpicture, slot::iconSize, entry_, &r, sizeClass);
    return qrect{0, 0, r.right - r.left, r.bottom - r.top};
}

void EXTBMPref::draw(HDC dc, const qrect& r, int sizeClass, int mode, int flags, int64_t colour, int jst) const
{
    if (entry_)
        slotCall<void, void*, HDC, const qrect*, int32_t, int32_t, int32_t, int64_t, int32_t>(
            GUIpicture, slot::iconDraw, entry_, dc, &r, sizeClass, mode, flags, colour, jst);
}

EXTCURref::EXTCURref(uint32_t cursorId, int, void*)
{
    entry_ = slotCall<void*, uint32_t, uint32_t, uint32_t>(GUIpicture, slot::cursorById, cursorId, 0, 0);
}

EXTCURref::~EXTCURref()
{
    if (entry_)
        slotCall<void, void*>(GUIpicture, slot::cursorRelease, entry_);
}

uint32_t EXTCURref::handle() const { return entry_ ? slotCall<uint32_t, void*>(GUIpicture, slot::cursorHandle, entry_) : 0; }

// ---- resources ----

std::string RESloadString(ECOmodule, int32_t id)
{
    std::string_view bytes;
    if (id < 0 || !bundle().find(RESBtext, uint32_t(id), bytes))
        return std::string();
    return std::string(bytes);
}

// The host offers components no key state: no key counts as held.
bool getkeystate(int) { return false; }

}  // namespace klpw
