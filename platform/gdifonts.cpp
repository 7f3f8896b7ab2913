// platform/gdifonts: the font-name table, making system fonts from qfnt
// values, the font cache, size steps, heights and text.
//
// The cache is two singly linked lists of entries: active (count above 0)
// and free (count 0, most recently released first). An entry moves between
// them and is never freed before GDI_term; at most 24 are ever made. The
// default entry stands apart and is never counted. Both lists and the name
// table are touched only under the global lock.
#include "platform/gdifonts.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/strings.h"
#include "core/thread.h"
#include "os/font.h"
#include "platform/gdicolours.h"
#include "platform/gdistate.h"
#include "platform/services.h"

// Turns qfnt descriptions into system font handles and uses those handles to measure and draw
// text. A request becomes a Key, cachedFont looks the Key up, and makeFont builds a font only when
// no entry holds it. Measuring borrows a font from the cache, selects it into a context, reads the
// result, selects the old font back and gives the font back. GDI_fontsInit has to run first, since
// it numbers the standard names and makes the default font; GDIreadSystemFonts then copies two of
// those standard fonts.
qfnt GDIsystemFont, GDIfixedFont, GDIdialogFont, GDIsmallFont, GDItinyFont;
qfnt GDImenuFont, GDIstatusFont;
uint8_t GDImenuFontStyle = 0, GDIstatusFontStyle = 0;
int32_t GDIscrollBarWidth = 0, GDImenuBarHeight = 0;

namespace {

constexpr int kCacheSize = 24;
constexpr size_t kNameBytes = 48;

// A face name as the font cache numbers it: a name shorter than the holder is kept with its
// terminator (assign answers true); a longer one keeps only its length (false).
struct FONTshortName {
    uint16_t length = 0;
    char name[kNameBytes] = {};  // NUL-terminated
    bool assign(const char* text, uint16_t count)
    {
        length = count;
        // The terminator needs a byte too, so 47 is the longest length that fits.
        if (count >= kNameBytes)
            return false;
        std::memcpy(name, text, count);
        name[count] = 0;
        return true;
    }
};

// Everything that tells one cached font from another. The extra spacing takes part although
// makeFont ignores it, so two requests that differ only in extra get separate entries. Contexts
// compare by address, and null means a font for the screen.
struct Key {
    uint16_t number = 0;
    uint8_t size = 0, extra = 0, charset = 0, pitchAndFamily = 0, style = 0;
    const os::Dc* dc = nullptr;  // device fonts only
    int32_t angle = 0;           // tenths of a degree the baseline is turned by
    bool operator==(const Key&) const = default;
};

struct Entry {
    Entry* next = nullptr;
    // Requests not yet given back; 0 while the entry is on the free list.
    uint16_t refs = 0;
    Key key;
    os::Handle font = 0;
};

struct Fonts {
    std::vector<FONTshortName> names;
    Entry* active = nullptr;
    Entry* freed = nullptr;
    // Entries created so far, on either list. Releasing a font does not lower it; only
    // GDI_fontsTerm sets it back to 0.
    int made = 0;
    os::Handle defaultFont = 0;
};

Fonts& fonts()
{
    static Fonts f;
    return f;
}

// Folds only the ASCII letters a to z, so the result does not depend on the locale; other bytes
// must match exactly.
bool equalNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; i++) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Number of a name, added when new; 1 for names of 48 bytes or more.
// Caller holds the lock.
uint16_t numberOf(const char* name, uint16_t length)
{
    if (length >= kNameBytes)
        return 1;
    std::vector<FONTshortName>& names = fonts().names;
    for (size_t i = 0; i < names.size(); i++)
        if (names[i].length == length && std::memcmp(names[i].name, name, length) == 0)
            return uint16_t(i + 1);
    FONTshortName e;
    // The answer of assign can be ignored, because the length test above already turned away names
    // that would not fit.
    e.assign(name, length);
    names.push_back(e);
    // Numbers are index plus one, which leaves 0 free to mean no face. Entries must therefore keep
    // their place in the vector while any qfnt holds a number.
    return uint16_t(names.size());
}

uint16_t numberOf(const char* name) { return numberOf(name, uint16_t(std::strlen(name))); }

// The face name of a number; empty for 0 or an unknown number. Caller holds the lock.
std::string faceOf(uint16_t number)
{
    const std::vector<FONTshortName>& names = fonts().names;
    if (number == 0 || number > names.size())
        return std::string();
    const FONTshortName& e = names[number - 1];
    return std::string(e.name, e.length);
}

// Drops the fraction: 5 points at 96 dpi give 480 / 72 = 6 pixels. makeFont rounds to the nearest
// pixel instead.
int32_t pointsToPixels(int32_t points, int32_t dpi) { return points * dpi / 72; }

// A system font from a description, a style and an optional device.
os::Handle makeFont(const Key& k)
{
    // The info context may not exist yet, so the screen's own resolution stands in for it.
    int32_t dpi = GDI_state().infoDc ? GDI_state().infoDc->dpiY() : os::screenDpiY();
    if (k.dc) {
        int32_t h = 0;
        // Only the vertical resolution is wanted, and it replaces the screen value; the horizontal
        // one in h is dropped.
        GDIgetDeviceDPI(const_cast<os::Dc*>(k.dc), h, dpi);
    }
    os::FontSpec spec;
    // Adding 36, half of 72, rounds to the nearest pixel: 8 points at 96 dpi give (768 + 36) / 72
    // = 11, where plain division would give 10.
    spec.height = -((int32_t(k.size) * dpi + 36) / 72);
    // 255 has the bold, italic and underline bits all set, so it must be recognised before the
    // bits are tested.
    bool plain = k.style == 255;
    spec.weight = !plain && (k.style & 1) ? 700 : 400;
    spec.italic = !plain && (k.style & 2);
    spec.underline = !plain && (k.style & 4);
    spec.charset = k.charset;
    spec.pitchAndFamily = k.pitchAndFamily;
    spec.quality = 1;
    spec.escapement = k.angle;
    // A Windows face name has room for 31 characters and a terminator, while the table allows 47.
    std::string face = faceOf(k.number).substr(0, 31);
    if (k.pitchAndFamily == 49 && face == "System Fixed")
        face = "System";
    if (!GDI_state().tahoma && equalNoCase(face, "Tahoma"))
        face = "MS Sans Serif";
    spec.face = face;
    return os::createFont(spec);
}

Key keyOf(const qfnt* f, uint8_t style, const os::Dc* dc, int32_t angle = 0)
{
    return Key{f->number, f->size, f->extra, f->charset, f->pitchAndFamily, style, dc, angle};
}

// True for the one key served by the default font. Style 255 does not match although it also draws
// plain, so such a request takes an ordinary cache entry.
bool isDefault(const Key& k)
{
    const qfnt& d = GDIdialogFont;
    return !k.dc && k.style == 0 && k.angle == 0 && k.number == d.number && k.size == d.size && k.extra == d.extra &&
           k.charset == d.charset && k.pitchAndFamily == d.pitchAndFamily;
}

// Unlinks e from a list; true when it was there.
bool unlink(Entry*& list, Entry* e)
{
    // Walks the links rather than the entries, so removing the head needs no special case.
    for (Entry** p = &list; *p; p = &(*p)->next) {
        if (*p == e) {
            *p = e->next;
            e->next = nullptr;
            return true;
        }
    }
    return false;
}

void pushFront(Entry*& list, Entry* e)
{
    e->next = list;
    list = e;
}

Entry* findKey(Entry* list, const Key& k)
{
    for (Entry* e = list; e; e = e->next)
        if (e->key == k)
            return e;
    return nullptr;
}

Entry* findFont(Entry* list, os::Handle font)
{
    for (Entry* e = list; e; e = e->next)
        if (e->font == font)
            return e;
    return nullptr;
}

// Tries the default font, the active list, the free list, a new entry and the oldest free entry,
// in that order. The lock is held throughout, which also covers the name lookup in makeFont. Each
// call that returns an active entry adds a reference and needs its own release.
os::Handle cachedFont(const Key& k)
{
    qlockGuard guard;
    Fonts& f = fonts();
    if (isDefault(k) && f.defaultFont)
        return f.defaultFont;
    if (Entry* e = findKey(f.active, k)) {
        e->refs++;
        return e->font;
    }
    Entry* e = findKey(f.freed, k);
    if (!e && f.made < kCacheSize) {
        e = ZVnew<Entry>();
        f.made++;
        e->key = k;
        e->font = makeFont(k);
    } else if (!e && f.freed) {
        // Recycle the entry released longest ago: the last of the free list.
        e = f.freed;
        while (e->next)
            e = e->next;
        os::deleteObject(e->font);
        e->key = k;
        e->font = makeFont(k);
    }
    // Reached only when all 24 entries are active. GDI_fontRelease finds this handle in neither
    // list and so deletes it.
    if (!e)
        return makeFont(k);  // outside the cache: deleted when released
    // A revived or recycled entry is still on the free list and must leave it before pushFront
    // overwrites its next link. For a new entry this does nothing.
    unlink(f.freed, e);
    e->refs = 1;
    pushFront(f.active, e);
    return e->font;
}

// Deletes the fonts whatever their count, so handles still held by callers are dead afterwards.
// The list ends up null.
void freeList(Entry*& list)
{
    while (list) {
        Entry* e = list;
        list = e->next;
        os::deleteObject(e->font);
        ZVdelete(e);
    }
}

// Metrics of a font selected into a context for the call.
os::TextMetrics metricsIn(os::Dc& dc, os::Handle font)
{
    os::Handle old = dc.selectObject(font);
    os::TextMetrics tm;
    dc.textMetrics(tm);
    // The old font goes back before the caller releases this one, since a font must not be deleted
    // while a context has it selected.
    if (old)
        dc.selectObject(old);
    return tm;
}

// The font is requested without a device, so its pixel size follows the screen resolution even
// when dc is another context.
os::TextMetrics measure(const qfnt* font, uint8_t style, os::Dc& dc)
{
    os::Handle h = GDIcreateFont(font, style);
    os::TextMetrics tm = metricsIn(dc, h);
    GDIdeleteObject(h);
    return tm;
}

int32_t heightAt(const qfnt* font, uint8_t size)
{
    qfnt f = *font;
    f.size = size;
    return measure(&f, 0, *GDI_state().infoDc).height;
}

// Bit 4 is the Windows flag for a TrueType font, which scales to every size, unlike a bitmap font.
bool outline(const os::TextMetrics& tm) { return (tm.pitchAndFamily & 4) != 0; }

int32_t partOf(const os::TextMetrics& tm, eGDIfontPart part)
{
    switch (part) {
    case eGDIfontAscent: return tm.ascent;
    case eGDIfontDescent: return tm.descent;
    case eGDIfontExternalLeading: return tm.externalLeading;
    case eGDIfontHeight: return tm.ascent + tm.descent;
    case eGDIfontLineHeight: return tm.ascent + tm.descent + tm.externalLeading;
    case eGDIfontWidestChar: return tm.maxCharWidth;
    default: return 0;
    }
}

// Takes the style from the spec itself. The text needs no terminator, as its length is passed
// along.
int32_t widthIn(os::Dc& dc, const qfnt* spec, const char* text, uint16_t length)
{
    os::Handle h = GDIcreateFont(spec, spec->style);
    os::Handle old = dc.selectObject(h);
    int32_t w = dc.textExtent(os::textFrom1252(std::string_view(text, length))).cx;
    if (old)
        dc.selectObject(old);
    GDIdeleteObject(h);
    return w;
}

int32_t heightIn(os::Dc& dc, const qfnt* font)
{
    os::TextMetrics tm = measure(font, 0, dc);
    return tm.height + pointsToPixels(font->extra, dc.dpiY());
}

}  // namespace

// ---- set-up ----

void GDI_fontsInit()
{
    GDImodule& m = GDI_state();
    // Settled before any font is made, because makeFont replaces Tahoma with MS Sans Serif while
    // this is false.
    m.tahoma = false;
    for (const os::FontFamily& family : os::fontFamilies())
        if (equalNoCase(family.face, "Tahoma"))
            m.tahoma = true;
    const char* ui = m.tahoma ? "Tahoma" : "MS Sans Serif";
    {
        qlockGuard guard;
        // System has to be the first name numbered, because numberOf answers 1 for names that are
        // too long.
        GDIsystemFont = qfnt{numberOf("System"), 10, 0, 0, 34, 0, 0};
        GDIfixedFont = qfnt{numberOf("System"), 9, 0, 0, 1, 0, 0};
        GDIdialogFont = qfnt{numberOf(ui), 8, 0, 0, 34, 0, 0};
        GDIsmallFont = qfnt{numberOf("Small Fonts"), 7, 0, 0, 34, 0, 0};
        GDItinyFont = qfnt{numberOf(ui), 6, 0, 0, 34, 0, 0};
        // Made directly rather than through cachedFont, so it takes none of the 24 entries. It
        // comes after GDIdialogFont is set, as its key is built from that.
        fonts().defaultFont = makeFont(keyOf(&GDIdialogFont, 0, nullptr));
    }
}

void GDI_fontsTerm()
{
    qlockGuard guard;
    Fonts& f = fonts();
    freeList(f.active);
    freeList(f.freed);
    f.made = 0;
    os::deleteObject(f.defaultFont);
    f.defaultFont = 0;
    // Every number handed out before is void from here on; the next GDI_fontsInit starts again at
    // 1.
    f.names.clear();
    f.names.shrink_to_fit();
}

void GDI_fontRelease(os::Handle object)
{
    qlockGuard guard;
    Fonts& f = fonts();
    // The default font is handed out without counting, so giving it back must change nothing.
    if (object == f.defaultFont)
        return;
    if (Entry* e = findFont(f.active, object)) {
        if (--e->refs == 0) {
            // Unlinking comes first because both lists share the next field; pushing first would
            // join the active list to the free one.
            unlink(f.active, e);
            pushFront(f.freed, e);
        }
        return;
    }
    if (findFont(f.freed, object))
        return;  // released once too often: the cache still owns it
    os::deleteObject(object);
}

// ---- fonts ----

os::Handle GDIcreateFont(const qfnt* font, uint8_t style) { return cachedFont(keyOf(font, style, nullptr)); }

os::Handle GDIcreateFont(const qfnt* font, uint8_t style, eThemeTextMode) { return GDIcreateFont(font, style); }

os::Handle GDIcreateDcFont(const qfnt* font, uint8_t style, os::Dc* dc) { return cachedFont(keyOf(font, style, dc)); }

os::Handle GDIcreateTurnedFont(const qfnt* font, uint8_t style, os::Dc* dc, int32_t angle)
{
    // The remainder keeps the sign of the angle, so -900 stays -900 and becomes 2700 below, while
    // 3600 becomes 0. Equal directions thus share one key, and an angle of 0 shares the entry of
    // the unturned font.
    angle %= 3600;
    if (angle < 0)
        angle += 3600;
    return cachedFont(keyOf(font, style, dc, angle));
}

os::Handle GDIcreateDcFont(const qfnt* font, uint8_t style, os::Dc* dc, eThemeTextMode)
{
    return GDIcreateDcFont(font, style, dc);
}

void GDIsetFontName(qfnt* font, const char* name, uint16_t length)
{
    {
        qlockGuard guard;
        font->number = numberOf(name, length);
    }
    str255 face;
    face.set(name, length, STRtagOs);
    int32_t pitch = 0, trueType = 0, charset = 0;
    const auto& lookup = PLATserviceTable().fonts.screenFont;
    if (lookup && lookup(face, pitch, trueType, charset)) {
        font->charset = uint8_t(charset);
        font->pitchAndFamily = uint8_t(pitch);
    } else {
        // The pitch and family keep their earlier value when no font of that name is found.
        font->charset = 0;
    }
}

uint16_t GDIgetFontName(const qfnt* font, char* buffer, uint16_t capacity)
{
    if (!font || font->number == 0)
        return 0;
    std::string face;
    {
        qlockGuard guard;
        face = faceOf(font->number);
    }
    // An unknown number gives an empty face and so a length of 0, the same answer as no face.
    uint16_t n = uint16_t(face.size() < capacity ? face.size() : capacity);
    std::memcpy(buffer, face.data(), n);
    return n;
}

bool GDIfontDecSize(qfnt* font)
{
    if (font->size < 2)
        return false;
    // Nothing is used between 60 and 72, so this undoes the jump made by GDIfontIncSize without
    // measuring.
    if (font->size == 72) {
        font->size = 60;
        return true;
    }
    os::TextMetrics start = measure(font, 0, *GDI_state().infoDc);
    font->size--;
    if (outline(start))
        return true;
    // A bitmap font may look the same at several sizes, so the size falls until the height differs
    // from the starting one. If none differs, the answer is false and the size is left at 1, so a
    // caller that needs the old size must keep it.
    for (;;) {
        if (heightAt(font, font->size) != start.height)
            return true;
        if (font->size <= 1)
            return false;
        font->size--;
    }
}

bool GDIfontIncSize(qfnt* font)
{
    if (font->size > 71)
        return false;
    if (font->size >= 60) {
        font->size = 72;
        return true;
    }
    os::TextMetrics start = measure(font, 0, *GDI_state().infoDc);
    font->size++;
    // An outline font changes with every point, so one step is enough.
    if (outline(start))
        return true;
    // Compares with the starting height, not the previous step: from 8, with 9 equally high and 10
    // higher, it stops at 10.
    for (; font->size <= 60; font->size++)
        if (heightAt(font, font->size) != start.height)
            return true;
    return false;
}

bool GDIfontIsTrueType(const qfnt* font, uint8_t) { return outline(measure(font, 0, *GDI_state().infoDc)); }

bool GDIfontIsTrueType(os::Dc* dc, uint8_t)
{
    os::TextMetrics tm;
    dc->textMetrics(tm);
    return outline(tm);
}

bool GDIfontIsReal(const qfnt* font)
{
    if (GDIfontIsTrueType(font, 0))
        return true;
    // A bitmap font counts as real at the size where its height first changes. If 9 and 10 points
    // are equally high, 10 is not real; size 1 has no smaller neighbour and never is.
    return font->size >= 2 && heightAt(font, uint8_t(font->size - 1)) != heightAt(font, font->size);
}

bool GDIfontIsReal(os::Dc*) { return true; }

int32_t GDIfontHeight(const qfnt* font) { return heightIn(*GDI_state().infoDc, font); }

int32_t GDIfontHeightTS(const qfnt* font)
{
    // A private context keeps this call from selecting fonts into the shared info context.
    std::unique_ptr<os::Dc> own = os::Dc::memory();
    return heightIn(*own, font);
}

int32_t GDIfontHeightDC(os::Dc* dc, uint16_t extraPoints)
{
    // Measures whichever font the caller has selected, so no font is taken from the cache.
    os::TextMetrics tm;
    dc->textMetrics(tm);
    return tm.height + (extraPoints ? pointsToPixels(extraPoints, dc->dpiY()) : 0);
}

int32_t GDIfontPart(const qfnt* font, uint8_t style, eGDIfontPart part)
{
    return partOf(measure(font, style, *GDI_state().infoDc), part);
}

int32_t GDIfontPartDC(os::Dc* dc, eGDIfontPart part)
{
    os::TextMetrics tm;
    dc->textMetrics(tm);
    return partOf(tm, part);
}

void GDIreadSystemFonts()
{
    // The display reports its metrics but not its menu and status fonts.
    GDImenuFont = GDIsystemFont;
    GDImenuFontStyle = 1;
    GDIstatusFont = GDIdialogFont;
    GDIstatusFontStyle = 0;
    GDIscrollBarWidth = GDI_sysMetric(2);
    GDImenuBarHeight = GDI_sysMetric(15);
}

// ---- text ----

int32_t GDItextWidth(const char* text, uint16_t length, const GDItextSpecStruct* spec)
{
    return widthIn(*GDI_state().infoDc, spec, text, length);
}

int32_t GDItextWidthTS(const char* text, uint16_t length, const GDItextSpecStruct* spec)
{
    std::unique_ptr<os::Dc> own = os::Dc::memory();
    return widthIn(*own, spec, text, length);
}

int32_t GDItextWidthDC(os::Dc* dc, const char* text, uint16_t length)
{
    return dc->textExtent(os::textFrom1252(std::string_view(text, length))).cx;
}

int32_t GDIcharWidth(char ch, const GDItextSpecStruct* spec) { return GDItextWidth(&ch, 1, spec); }

int32_t GDIcharWidthDC(os::Dc* dc, char ch) { return GDItextWidthDC(dc, &ch, 1); }

void GDIdrawText(os::Dc* dc, const char* text, uint16_t length)
{
    os::Point at = dc->currentPosition();
    if (GDI_optionClick()) {
        if (GDIoptionClickProc hook = GDI_state().optionClickProc)
            hook(dc, at.x, at.y, text, length);
        // In this mode nothing is drawn and the position stays put, even without a hook.
        return;
    }
    std::u32string chars = os::textFrom1252(std::string_view(text, length));
    int oldMode = dc->setBkMode(os::BkTransparent);
    // With the update flag set, Windows ignores the coordinates given to textOut and starts at the
    // current position. The flag is cleared for the call, and the position is moved by hand at the
    // end.
    unsigned oldAlign = dc->setTextAlign(dc->textAlign() & ~unsigned(os::AlignUpdateCp));
    dc->textOut(at.x, at.y, chars);
    dc->setTextAlign(oldAlign);
    dc->setBkMode(oldMode);
    dc->moveTo(at.x + dc->textExtent(chars).cx, at.y);
}
