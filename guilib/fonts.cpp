// guilib/fonts: see fonts.h.
#include "guilib/fonts.h"

#include <vector>

#include "guilib/charconv.h"
#include "guilib/colours.h"
#include "guilib/gdi.h"

namespace klpw {

namespace {

// Turns small font records into system fonts, shares those fonts through a use-counted cache, and
// measures them to answer questions about height and size. A request becomes a Key, which
// cachedFont seeks among the entries in use and then among the free ones, having a font made from
// GDIfontSpec only when neither list holds it. The measuring functions borrow fonts from the same
// cache and give them back before they return. The name table, the cache and the default record
// are shared by all of this without a lock. GDI_fontsInit must run before other names are entered,
// and GDI_fontsTerm empties all three.
constexpr int pointsPerInch = 72;
constexpr int defaultDpi = 96;
constexpr int faceUnitsMax = 31;  // UTF-16 units of a face name the system takes
constexpr std::uint8_t defaultCharset = 1, draftQuality = 1;
constexpr std::uint8_t swissVariable = 0x22, fixedPitch = 1, systemFixedPitch = 49;
constexpr std::uint8_t styleBold = 1, styleItalic = 2, styleUnderline = 4;
constexpr std::uint32_t charsetMask = 0x00FF0000;
// Number 1 belongs to the first name entered, so this value holds only while start-up enters
// "System" before anything else.
constexpr std::int16_t tooLongNumber = 1;

struct FontName {
    std::int16_t length = 0;
    qchar name[GDIfontNameMax] = {};
};

// Identifies a cached font by everything that shapes the request. The context is compared by
// address, so the same record asked for with two contexts takes two entries.
struct Key {
    std::int16_t number = 0;
    std::uint32_t packed = 0;
    std::uint8_t style = 0;
    const os::Dc* dc = nullptr;
    bool operator==(const Key&) const = default;
};

// An entry sits in exactly one of the two lists between calls: in use with uses of at least 1, or
// free with uses at 0 and its font still alive.
struct Entry {
    Key key;
    os::Handle font = 0;
    std::int16_t uses = 0;
    Entry* next = nullptr;
};

struct Cache {
    os::Handle fixedFont = 0;  // the default font's, never released
    Entry* inUse = nullptr;
    Entry* free = nullptr;
    // Counts the entries allocated, not the requests. Recycling leaves it unchanged, so it equals
    // the lengths of both lists together and stops at GDIfontCacheSize.
    int made = 0;
};

// Zeroed at load; filled by start-up.
qfnt defaultFont;
// A font number is the index here plus 1. Records hold these numbers, so entries must not be
// removed or reordered while records are in use.
std::vector<FontName> names;
Cache cache;

// A count of 0 or more is taken as given and the text is not scanned; a negative count needs a
// name that ends in a zero character. A null name has length 0.
std::int32_t lengthOf(const qchar* name, std::int32_t count)
{
    if (count >= 0 || !name)
        return name ? count : 0;
    std::int32_t n = 0;
    while (name[n])
        ++n;
    return n;
}

// Takes one byte per character, widened without sign, and needs a name shorter than GDIfontNameMax
// because the copy has no bound of its own. Looking up the number enters a new name as a side
// effect.
qfnt recordOf(const char* name, std::uint8_t size, std::uint8_t pitchAndFamily)
{
    qchar wide[GDIfontNameMax] = {};
    std::int32_t n = 0;
    for (; name[n]; ++n)
        wide[n] = static_cast<unsigned char>(name[n]);
    return qfnt{GDIfontNumberOf(wide, n), GDIpackFont(size, 0, 0, pitchAndFamily), 0};
}

std::uint8_t byteOf(std::uint32_t packed, int index) { return std::uint8_t(packed >> (8 * index)); }

// Appends one character as one to four UTF-8 bytes, six bits in each continuation byte. For
// example 0x20AC takes the third branch and gives E2 82 AC.
void putUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The face name as the system takes it: cut to 31 UTF-16 units (a pair cut in half is dropped).
std::string faceOf(const qfnt& font)
{
    // Number 0 and numbers beyond the table give an empty face name, so the index below stays in
    // range.
    if (font.number < 1 || font.number > std::int16_t(names.size()))
        return {};
    const FontName& entry = names[std::size_t(font.number - 1)];
    // Only the pair of this exact pitch byte and the exact name "System Fixed" is renamed; the
    // same name with another pitch byte goes through unchanged.
    if (byteOf(font.packed, 3) == systemFixedPitch) {
        static constexpr char systemFixed[] = "System Fixed";
        bool same = entry.length == std::int16_t(sizeof systemFixed - 1);
        for (int i = 0; same && i < entry.length; ++i)
            same = entry.name[i] == qchar(static_cast<unsigned char>(systemFixed[i]));
        if (same)
            return "System";
    }
    CHRconvToOs units(entry.name, entry.length);
    // The limit counts UTF-16 units, not characters, so the name is converted first, cut, and
    // converted back before it is written as UTF-8. Cutting the 32-bit characters instead could
    // let through too many units when some need a pair.
    std::int32_t n = units.len() < faceUnitsMax ? units.len() : faceUnitsMax;
    qchar back[faceUnitsMax + 1];
    std::int32_t chars = CHRconvFromOs::convFromOs(units.dataPtr(), n, back, faceUnitsMax);
    std::string face;
    for (std::int32_t i = 0; i < chars; ++i)
        putUtf8(face, char32_t(back[i]));
    return face;
}

Key keyOf(const qfnt* font, std::uint8_t style, const os::Dc* dc)
{
    return Key{font ? font->number : std::int16_t(0), font ? font->packed : 0u, style, dc};
}

// Rebuilds a record from the key alone, so a font depends on nothing that the key does not
// compare.
os::Handle makeFont(const Key& k)
{
    qfnt f{k.number, k.packed, 0};
    return os::createFont(GDIfontSpec(&f, k.style, k.dc));
}

// Walks the links rather than the entries, so the head needs no special case. Answers false,
// changing nothing, when the entry is not in the list.
bool unlink(Entry*& list, Entry* e)
{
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

int countOf(const Entry* list)
{
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

void freeList(Entry*& list)
{
    while (list) {
        Entry* e = list;
        list = e->next;
        os::deleteObject(e->font);
        delete e;
    }
}

// Each successful call adds one use that the caller must give back through GDI_fontRelease, except
// for the default font, which is not counted.
os::Handle cachedFont(const Key& k)
{
    // The shortcut needs style 0 and no context. The default record with GDIstylePlain has a
    // different key and goes through the lists.
    if (cache.fixedFont && !k.dc && k.style == 0 && k.number == defaultFont.number &&
        k.packed == defaultFont.packed)
        return cache.fixedFont;
    if (Entry* e = findKey(cache.inUse, k)) {
        ++e->uses;
        return e->font;
    }
    Entry* e = findKey(cache.free, k);
    if (!e && cache.made < GDIfontCacheSize) {
        e = new Entry;
        ++cache.made;
        e->key = k;
        e->font = makeFont(k);
    } else if (!e && cache.free) {
        // Recycle the entry freed longest ago: the last of the free list.
        e = cache.free;
        // Released entries are pushed to the front, so the tail has waited longest. Its old font
        // is deleted before the key and handle are overwritten, since no other reference to it is
        // kept here.
        while (e->next)
            e = e->next;
        os::deleteObject(e->font);
        e->key = k;
        e->font = makeFont(k);
    }
    if (!e)
        return makeFont(k);  // outside the cache: deleted when released
    // A newly allocated entry is in no list yet, and unlink then simply finds nothing. A revived
    // or recycled one must leave the free list before pushFront overwrites its next pointer.
    unlink(cache.free, e);
    e->uses = 1;
    pushFront(cache.inUse, e);
    return e->font;
}

}  // namespace

const qfnt& GDIdefaultFont() { return defaultFont; }

void GDIfontSetSize(qfnt* font, std::int16_t size)
{
    // Only the low 8 bits are kept, so the other fields stay intact but a size of 300 is stored as
    // 44.
    if (font)
        font->packed = (font->packed & ~0xFFu) | std::uint8_t(size);
}

std::int16_t GDIfontGetSize(const qfnt* font) { return font ? byteOf(font->packed, 0) : 0; }

void GDIfontSetExtra(qfnt* font, std::int16_t extra)
{
    if (font)
        font->packed = (font->packed & ~0xFF00u) | std::uint32_t(std::uint8_t(extra)) << 8;
}

std::int16_t GDIfontGetExtra(const qfnt* font) { return font ? byteOf(font->packed, 1) : 0; }

void GDIsetFontNumber(qfnt* font, std::int16_t number)
{
    if (font)
        font->number = number;
}

std::int16_t GDIgetFontNumber(const qfnt* font) { return font ? font->number : 0; }

std::int16_t GDIfontNumberOf(const qchar* name, std::int32_t count)
{
    if (!name)
        return 0;
    std::int32_t n = lengthOf(name, count);
    // 47 characters are the most that fit; a name of 48 or more is not entered and shares number
    // 1.
    if (n >= GDIfontNameMax)
        return tooLongNumber;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const FontName& e = names[i];
        if (e.length != n)
            continue;
        // Names match character by character, so upper and lower case count as different names.
        bool same = true;
        for (std::int32_t c = 0; same && c < n; ++c)
            same = e.name[c] == name[c];
        if (same)
            return std::int16_t(i + 1);
    }
    FontName entry;
    entry.length = std::int16_t(n);
    for (std::int32_t c = 0; c < n; ++c)
        entry.name[c] = name[c];
    names.push_back(entry);
    return std::int16_t(names.size());
}

void GDIsetFontName(qfnt* font, const qchar* name, std::int32_t length)
{
    if (!font)
        return;
    // Any length of 0 or less means reading up to the zero character, and a null name gives number
    // 0.
    font->number = GDIfontNumberOf(name, length > 0 ? length : -1);
    font->packed = (font->packed & ~charsetMask) | std::uint32_t(defaultCharset) << 16;
}

// Copies no terminating zero, so the caller must use the returned count. A name longer than max is
// cut.
std::int32_t GDIgetFontName(const qfnt* font, qchar* buffer, std::int32_t max)
{
    if (!font || font->number < 1 || font->number > std::int16_t(names.size()) || !buffer || max <= 0)
        return 0;
    const FontName& e = names[std::size_t(font->number - 1)];
    std::int32_t n = e.length < max ? e.length : max;
    for (std::int32_t i = 0; i < n; ++i)
        buffer[i] = e.name[i];
    return n;
}

os::FontSpec GDIfontSpec(const qfnt* font, std::uint8_t style, const os::Dc* dc)
{
    os::FontSpec spec;
    if (!font)
        return spec;
    int dpi = dc ? dc->dpiY() : defaultDpi;
    // Converts points to pixels, with half the divisor added to round to nearest. At 96 dots per
    // inch, 8 points give (768 + 36) / 72 = 11, stored as -11.
    spec.height = -((byteOf(font->packed, 0) * dpi + pointsPerInch / 2) / pointsPerInch);
    spec.quality = draftQuality;
    spec.pitchAndFamily = byteOf(font->packed, 3);
    // The record's own character set byte is not passed on. It still takes part in the cache key,
    // as does the extra leading, so records that differ only there get separate entries.
    spec.charset = defaultCharset;
    spec.face = faceOf(*font);
    // GDIstylePlain has all bits set, so it must be ruled out before the bits are tested, or it
    // would read as bold, italic and underlined. It leaves these fields at their FontSpec
    // defaults.
    if (style != GDIstylePlain) {
        spec.weight = style & styleBold ? os::WeightBold : os::WeightNormal;
        spec.italic = (style & styleItalic) != 0;
        spec.underline = (style & styleUnderline) != 0;
    }
    return spec;
}

os::Handle GDIcreateFont(const qfnt* font, std::uint8_t style) { return cachedFont(keyOf(font, style, nullptr)); }

os::Handle GDIcreateDcFont(const qfnt* font, std::uint8_t style, os::Dc* dc)
{
    return cachedFont(keyOf(font, style, dc));
}

os::Handle GDIcreateFont(const qfnt* font, std::uint8_t style, eThemeTextMode) { return GDIcreateFont(font, style); }

os::Handle GDIcreateDcFont(const qfnt* font, std::uint8_t style, os::Dc* dc, eThemeTextMode)
{
    return GDIcreateDcFont(font, style, dc);
}

namespace {

constexpr std::uint8_t largestSize = 72, snapSize = 60;
constexpr std::uint8_t outlineBit = 4;  // of the measured pitch and family: an outline font

os::TextMetrics measureIn(os::Dc& dc, const qfnt* font, std::uint8_t style)
{
    os::TextMetrics tm;
    // The font is asked for without a context, so its size is worked out at 96 dots per inch
    // whichever context measures it.
    os::Handle h = GDIcreateFont(font, style);
    os::Handle old = dc.selectObject(h);
    dc.textMetrics(tm);
    // The previous font goes back into the context before this one is released, because a release
    // may delete the font and it must not be selected at that moment.
    if (old)
        dc.selectObject(old);
    GDIdeleteObject(h);
    return tm;
}

os::TextMetrics measure(const qfnt* font, std::uint8_t style)
{
    os::Dc* dc = GDI_memoryDc();
    if (dc)
        return measureIn(*dc, font, style);
    // Before start-up and after shut-down the layer has no memory context, so one is made that
    // lasts for this call only.
    auto own = os::Dc::memory();
    return measureIn(*own, font, style);
}

// Whole pixels, rounded down for a positive extra: at 96 dots per inch, 3 points give 4 pixels and
// 2 points give 2.
std::int32_t extraPixels(const os::Dc& dc, std::int32_t extra) { return dc.dpiY() * extra / pointsPerInch; }

std::int32_t partOf(const os::TextMetrics& tm, eGDIfontPart part)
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

// Works on a copy, so trying a size leaves the caller's record alone. The extra leading is not
// included.
std::int32_t heightAt(const qfnt* font, std::int16_t size)
{
    qfnt f = *font;
    GDIfontSetSize(&f, size);
    return measure(&f, 0).height;
}

}  // namespace

std::int32_t GDIfontHeight(const qfnt* font)
{
    if (!font)
        return 0;
    os::Dc* dc = GDI_memoryDc();
    std::int32_t extra = GDIfontGetExtra(font);
    return measure(font, 0).height + (dc ? extraPixels(*dc, extra) : extra * defaultDpi / pointsPerInch);
}

std::int32_t GDIfontHeightTS(const qfnt* font)
{
    if (!font)
        return 0;
    auto own = os::Dc::memory();
    return measureIn(*own, font, 0).height + extraPixels(*own, GDIfontGetExtra(font));
}

// Measures whatever font is selected in the context; the extra leading comes from the caller
// because a context does not carry it.
std::int32_t GDIfontHeight(os::Dc* dc, std::int16_t extra)
{
    if (!dc)
        return 0;
    os::TextMetrics tm;
    dc->textMetrics(tm);
    return tm.height + (extra ? extraPixels(*dc, extra) : 0);
}

std::int32_t GDIfontPart(os::Dc* dc, eGDIfontPart part)
{
    os::TextMetrics tm;
    if (!dc || !dc->textMetrics(tm))
        return 0;
    return partOf(tm, part);
}

std::int32_t GDIfontPart(const qfnt* font, std::uint8_t style, eGDIfontPart part)
{
    return font ? partOf(measure(font, style), part) : 0;
}

bool GDIfontIsTrueType(const qfnt* font, std::uint8_t)
{
    return font && (measure(font, 0).pitchAndFamily & outlineBit) != 0;
}

bool GDIfontIsTrueType(os::Dc* dc, std::uint8_t)
{
    os::TextMetrics tm;
    return dc && dc->textMetrics(tm) && (tm.pitchAndFamily & outlineBit) != 0;
}

// An outline font counts as real at every size. Another font does so only if its height differs
// from that of the next smaller size, which is why size 1 and below answer false.
bool GDIfontIsReal(const qfnt* font)
{
    if (!font)
        return false;
    if (GDIfontIsTrueType(font, 0))
        return true;
    std::int16_t size = GDIfontGetSize(font);
    if (size <= 1)
        return false;
    return heightAt(font, size) != heightAt(font, std::int16_t(size - 1));
}

bool GDIfontIsReal(os::Dc*) { return true; }

bool GDIfontDecSize(qfnt* font)
{
    if (!font)
        return false;
    std::int16_t size = GDIfontGetSize(font);
    if (size <= 1)
        return false;
    // Mirrors GDIfontIncSize, which goes from 60 straight to 72.
    if (size == largestSize) {
        GDIfontSetSize(font, snapSize);
        return true;
    }
    bool trueType = GDIfontIsTrueType(font, 0);
    std::int32_t was = trueType ? 0 : heightAt(font, size);
    GDIfontSetSize(font, --size);
    // A font without outlines may look the same at neighbouring sizes, so the search goes on until
    // the measured height changes. If 10 and 9 points both measure 16 and 8 points measures 13, a
    // record at 10 ends at 8. The steps are written to the caller's record itself, so after a
    // false from this loop it holds the last size tried.
    while (!trueType && heightAt(font, size) == was) {
        if (size <= 1)
            return false;
        GDIfontSetSize(font, --size);
    }
    return true;
}

bool GDIfontIncSize(qfnt* font)
{
    if (!font)
        return false;
    std::int16_t size = GDIfontGetSize(font);
    if (size > largestSize - 1)
        return false;
    // Sizes from 60 to 71 all go straight to 72 without measuring.
    if (size >= snapSize) {
        GDIfontSetSize(font, largestSize);
        return true;
    }
    bool trueType = GDIfontIsTrueType(font, 0);
    std::int32_t was = trueType ? 0 : heightAt(font, size);
    GDIfontSetSize(font, ++size);
    while (!trueType && heightAt(font, size) == was) {
        if (size > snapSize)
            return false;
        GDIfontSetSize(font, ++size);
    }
    return true;
}

GDIfontCacheCounts GDIfontCacheState() { return {countOf(cache.inUse), countOf(cache.free)}; }

// Also answers 0 for the default font and for fonts made outside the cache, as neither has an
// entry.
int GDIfontUseCount(os::Handle font)
{
    const Entry* e = findFont(cache.inUse, font);
    return e ? e->uses : 0;
}

void GDI_fontsInit()
{
    // The main program's system fonts, in its order: building them enters the three names.
    recordOf("System", 10, swissVariable);
    recordOf("System", 9, fixedPitch);
    defaultFont = recordOf("Tahoma", 8, swissVariable);
    recordOf("Small Fonts", 7, swissVariable);
    recordOf("Tahoma", 6, swissVariable);
    // Calls makeFont directly, so the default font takes no entry and does not count towards the
    // cache limit.
    cache.fixedFont = makeFont(keyOf(&defaultFont, 0, nullptr));
}

// Deletes fonts still in use as well, so handles from the cache are dead afterwards.
void GDI_fontsTerm()
{
    freeList(cache.inUse);
    freeList(cache.free);
    os::deleteObject(cache.fixedFont);
    // Clearing the handles, the lists and the count lets a later start-up begin afresh; emptying
    // the name table makes "System" number 1 again.
    cache = Cache{};
    names.clear();
    names.shrink_to_fit();
    defaultFont = qfnt{};
}

void GDI_fontRelease(os::Handle object)
{
    if (!object || object == cache.fixedFont)
        return;
    if (Entry* e = findFont(cache.inUse, object)) {
        // The last release keeps the font alive and moves its entry to the front of the free list,
        // the end furthest from recycling.
        if (--e->uses == 0) {
            unlink(cache.inUse, e);
            pushFront(cache.free, e);
        }
        return;
    }
    if (findFont(cache.free, object))
        return;  // released once too often: the cache still owns it
    // Reached only by handles the cache does not own, such as fonts made when all entries were in
    // use.
    os::deleteObject(object);
}

}  // namespace klpw
