// Font and colour values, installed fonts and measures: see qspec.h.
#include "library/qspec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/texts.h"
#include "library/libfile.h"
#include "library/services.h"
#include "library/systables.h"
#include "os/font.h"
#include "platform/displaysettings.h"

namespace {

constexpr int textDefaultSuffix = 18697;
constexpr int textWindowFont = 18698;
constexpr int textReportFont = 18699;
constexpr int textInches = 5010;
constexpr int textCentimetres = 5011;
constexpr int lastColourMapEntry = 272;
// In thousandths of an inch, so 30 inches; metric input is converted before it is compared with
// this.
constexpr int32_t largestMeasure = 30000;
constexpr const char* systemFixedFace = "System Fixed";
constexpr int32_t systemFixedType = 4;  // listed as an outline font
constexpr int32_t systemFixedPitch = 49;

bool defaultSuffix = false;
bool metricMode = false;

// Null covers three cases: no library, no system tables, or a table not loaded. Callers then fall
// back to the system font or to fixed defaults.
const LIBfontTable* fontTable(tqappfile* library, bool report)
{
    if (!library || !library->systemTables)
        return nullptr;
    const LIBfontTable& t = library->systemTables->fonts[report ? 1 : 0];
    return t.loaded ? &t : nullptr;
}

// The entry of a font or colour index (counted from 0); the default entry when out of range.
const FONTtableEntry& entryOf(const LIBfontTable& t, int32_t index)
{
    // The default index is used without a further check, so it must itself be in range.
    if (index < 0 || index >= LIBfontEntries)
        index = t.defaultIndex;
    // Slot 0 of the array is skipped: index 0 is entries[1]. fromFont applies the same shift when
    // it searches.
    return t.entries[size_t(index + 1)];
}

// ---- the installed-font caches

std::mutex cacheLock;
// Screen fonts are in caches[0] and printer fonts in caches[1]. Both, and the enumeration pointer
// below, are used under cacheLock by the FONTLIST methods.
fontCache caches[2];
// While null, platformFonts supplies the rows. A replacement runs with cacheLock held, so it must
// not call FONTLIST methods that take the lock, or it would deadlock.
std::vector<FONTLIST::row> (*enumeration)(bool report) = nullptr;

// The unsigned parameter matters: toupper is undefined for negative values, which a plain char
// above 127 could give.
unsigned char fold(unsigned char c) { return static_cast<unsigned char>(std::toupper(c)); }

// Ignores case and puts a shorter name before a longer one that starts with it: "Arial" equals
// "ARIAL" and precedes "Arial Black". The caches are sorted and searched with this order, so both
// must keep using it.
int compareNames(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = int(fold(uint8_t(a[i]))) - int(fold(uint8_t(b[i])));
        if (d)
            return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::vector<FONTLIST::row> platformFonts(bool)
{
    // Screen and printer fonts are the same faces here.
    std::vector<FONTLIST::row> out;
    for (const os::FontFamily& f : os::fontFamilies())
        out.push_back({f.face, f.outline ? 4 : 0, f.charset, f.pitchAndFamily});
    return out;
}

// The default printer's name, driver and port, from its line "name,driver,port".
void currentPrinter(std::string (&out)[3])
{
    const std::string line = DSPdefaultPrinter();
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        // The third part takes the rest of the line, including any further commas.
        const size_t comma = i < 2 ? line.find(',', from) : std::string::npos;
        out[i] = from <= line.size() ? line.substr(from, comma == std::string::npos ? std::string::npos : comma - from)
                                     : std::string();
        // When no comma is left, from is set past the end so that the remaining parts come out
        // empty. For "Laser" it becomes 6, beyond the length 5, and substr, which would throw
        // there, is not called.
        from = comma == std::string::npos ? line.size() + 1 : comma + 1;
    }
}

void enumerateInto(fontCache& c, bool report)
{
    for (auto& l : c.lists)
        l.clear();
    for (const FONTLIST::row& r : enumeration ? enumeration(report) : platformFonts(report))
        FONTenumProc(c, r);
}

// Call with cacheLock held, and use the returned reference only while it is held, since a later
// call may clear and refill the lists.
fontCache& filledCache(bool report)
{
    fontCache& c = caches[report ? 1 : 0];
    // Asking for the printer is a round trip to the print system: only after it was said to change.
    if (report && c.filled && c.printerToCheck) {
        // The request is cleared before the comparison, so one notice costs one query. If name,
        // driver and port are unchanged, the filled list is kept; otherwise it is rebuilt below.
        c.printerToCheck = false;
        c.filled = !FONTprinterChanged(c);
    }
    if (!c.filled) {
        if (report)
            FONTbuildPrinterList(c);
        else
            FONTbuildScreenList(c);
        c.filled = true;
    }
    return c;
}

// Font names are compared in the system's character set, so the name is converted in a local copy
// and the caller's string stays as it was.
std::string osName(const strxxx& name)
{
    str255 t;
    t = name;
    t.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

}  // namespace

// ---- installed fonts ----

bool FONTenumProc(fontCache& list, const FONTLIST::row& font)
{
    // "@" names are the vertical variants of other faces: never chosen by name.
    if (font.name.empty() || font.name[0] == '@')
        return true;
    // The folded first letter picks one of 16 lists, so "arial" and "Arial" meet in the same one:
    // 'A' is 65, and 65 % 16 is 1. 'Q' (81) shares that list, so the full name must still be
    // compared.
    auto& rows = list.lists[fold(uint8_t(font.name[0])) % 16];
    auto at = std::lower_bound(rows.begin(), rows.end(), font,
                               [](const FONTLIST::row& a, const FONTLIST::row& b) { return compareNames(a.name, b.name) < 0; });
    // A face reported more than once stays a single row: the last report sets type, charset and
    // pitch, while the first spelling of the name remains.
    if (at != rows.end() && compareNames(at->name, font.name) == 0) {
        at->type = font.type;
        at->charset = font.charset;
        at->pitch = font.pitch;
    } else
        rows.insert(at, font);
    // True for skipped faces too, so the result does not tell whether a row was added.
    return true;
}

void FONTbuildScreenList(fontCache& list)
{
    // This must precede the fixed face, because it clears the lists. Being added last, the fixed
    // face also overrides the values of an enumerated face with the same name.
    enumerateInto(list, false);
    // The screen always offers the fixed system face, which the drawing layer maps to a mono face.
    FONTenumProc(list, {systemFixedFace, systemFixedType, 0, systemFixedPitch});
}

bool FONTprinterChanged(const fontCache& list)
{
    std::string now[3];
    currentPrinter(now);
    return now[0] != list.printer[0] || now[1] != list.printer[1] || now[2] != list.printer[2];
}

void FONTbuildPrinterList(fontCache& list)
{
    // Records which printer the list belongs to; FONTprinterChanged later compares the current one
    // with it.
    currentPrinter(list.printer);
    enumerateInto(list, true);
}


// The three outputs are written only on a match; an empty or unknown name leaves them untouched.
bool FONTLIST::find(bool report, const strxxx& name, int32_t& type, int32_t& charset, int32_t& pitch)
{
    std::string n = osName(name);
    if (n.empty())
        return false;
    std::lock_guard<std::mutex> guard(cacheLock);
    const auto& list = filledCache(report).lists[fold(uint8_t(n[0])) % 16];
    for (const row& r : list)
        if (compareNames(r.name, n) == 0) {
            type = r.type;
            charset = r.charset;
            pitch = r.pitch;
            return true;
        }
    return false;
}

std::vector<std::pair<std::string, int>> FONTLIST::installed(bool report)
{
    std::vector<std::pair<std::string, int>> out;
    {
        // The lock covers just the copying; the sort below works on the local result.
        std::lock_guard<std::mutex> guard(cacheLock);
        for (const auto& list : filledCache(report).lists)
            for (const row& r : list)
                out.emplace_back(r.name, r.type ? 2 : 1);
    }
    // Each of the 16 lists is sorted on its own, so their concatenation still needs a sort to be
    // in name order.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return compareNames(a.first, b.first) < 0; });
    return out;
}

void FONTLIST::printerFontsChanged()
{
    std::lock_guard<std::mutex> guard(cacheLock);
    // Only sets a flag, which keeps the notice cheap: the printer is queried when its fonts are
    // next asked for.
    caches[1].printerToCheck = true;
}

void FONTLIST::setEnumeration(std::vector<row> (*enumerate)(bool report))
{
    std::lock_guard<std::mutex> guard(cacheLock);
    enumeration = enumerate;
    // Both caches were filled from the previous source, so they are marked for refilling at their
    // next use. Passing null returns to the platform's fonts.
    caches[0].filled = caches[1].filled = false;
}

// ---- fonts ----

void FONTsetDefaultSuffix(bool on) { defaultSuffix = on; }

void FONTdefaultEntry(bool report, FONTtableEntry& out)
{
    FONTentryInit(out);
    RESloadString(report ? textReportFont : textWindowFont, out.name);
    if (defaultSuffix) {
        str80 suffix;
        RESloadString(textDefaultSuffix, suffix);
        out.name.concat(suffix);
    }
    // Conversion comes after the suffix is appended, so that the whole name is converted before
    // the lookup.
    out.name.convertCharset(STRtagInternal);
    out.size = report ? 10 : 12;
    int32_t type = 0, c = 0, p = 0;
    // A face that is not installed keeps its name and size but gets charset and pitch 0.
    if (!FONTLIST::find(report, out.name, type, c, p))
        c = p = 0;
    out.charset = uint8_t(c);
    out.pitch = uint8_t(p);
}

qfnt FONTmake(const strxxx& name, int pointSize, int style, int charset, int pitch)
{
    qfnt f{};
    std::string n = osName(name);
    GDIsetFontName(&f, n.data(), uint16_t(n.size()));
    // The size field is one byte, so it is clamped rather than wrapped: 300 becomes 255, not 44.
    f.size = uint8_t(std::clamp(pointSize, 0, 255));
    f.style = uint8_t(style);
    f.charset = uint8_t(charset);
    f.pitchAndFamily = uint8_t(pitch);
    return f;
}

// Takes size and style from the value itself and accepts only QSPECfont, whereas toFont also
// accepts a bare font index and gets both from its caller. The style counts for reports only;
// windows get 0.
void FONTfromSpec(const qspec& spec, qfnt& out, tqappfile* library, bool report)
{
    const LIBfontTable* t = fontTable(library, report);
    if (spec.kind != QSPECfont || !t) {
        out = GDIsystemFont;
        return;
    }
    const FONTtableEntry& e = entryOf(*t, spec.first);
    out = FONTmake(e.name, spec.second, report ? spec.third : 0, e.charset, e.pitch);
}

void qspec::toFont(qfnt& out, tqappfile* library, bool report, int size, int style) const
{
    const LIBfontTable* t = fontTable(library, report);
    if ((kind != QSPECfontIndex && kind != QSPECfont) || !t) {
        out = GDIsystemFont;
        return;
    }
    const FONTtableEntry& e = entryOf(*t, first);
    out = FONTmake(e.name, size, report ? style : 0, e.charset, e.pitch);
}

qspec qspec::fromFont(tqappfile* library, bool report, const qfnt& font)
{
    qspec s;
    s.kind = QSPECfont;
    s.second = font.size;
    const LIBfontTable* t = fontTable(library, report);
    if (!t)
        return s;
    // Stays the answer when no entry matches, so an unknown font maps to the table's default.
    s.first = t->defaultIndex;
    char buffer[256];
    uint16_t n = GDIgetFontName(&font, buffer, sizeof buffer);
    str255 name;
    name.set(buffer, n, STRtagOs);
    name.convertCharset(STRtagInternal);
    for (int i = 0; i < LIBfontUsed; ++i) {
        const FONTtableEntry& e = t->entries[size_t(i + 1)];
        // All three must agree, since entries may share a name and differ in charset or pitch.
        if (e.charset == font.charset && e.pitch == font.pitchAndFamily && e.name.compare(name) == 0) {
            s.first = i;
            break;
        }
    }
    return s;
}

// ---- the tagged value: defaults, comparison, colours, numbers, line styles, packed words ----

void qspec::setDefault(int k, tqappfile* library, bool report)
{
    kind = k;
    first = second = third = 0;
    const LIBfontTable* t = fontTable(library, report);
    int32_t index = t ? t->defaultIndex : 0;
    int32_t size = t ? t->defaultSize : (report ? 10 : 12);
    switch (k) {
    case QSPECnumber: first = 1; break;
    case QSPECfontIndex: first = index; break;
    case QSPECpointSize: first = size; break;
    case QSPECfont:
        first = index;
        second = size;
        break;
    default: break;
    }
}

bool qspec::equals(int k, int32_t f, int32_t s, int32_t t) const
{
    if (kind != k)
        return false;
    // Kind 0 carries no value, so two of them are equal whatever their numbers. Other kinds
    // compare first, and only QSPECfont goes on to second and third.
    if (kind != 0 && first != f)
        return false;
    return kind != QSPECfont || (second == s && third == t);
}

bool qspec::differs(const qspec& other) const { return !equals(other.kind, other.first, other.second, other.third); }

int32_t qspec::colour(int ofKind, libfile* library, bool& has) const
{
    has = true;
    // A wrong kind, an index outside 1 to 272, a null library or a failed lookup all lead to the
    // fallbacks below. These still leave has true for fore and back colours; only other kinds set
    // it false.
    if (kind == ofKind && first >= 1 && first <= lastColourMapEntry && library) {
        uint32_t c = 0;
        const auto& get = LIBserviceTable().colourMapColour;
        if (get && get(*library, first, c))
            return int32_t(c);
    }
    switch (ofKind) {
    case QSPECforeColour: return -1;
    case QSPECbackColour: return 0xFFFFFF;
    default: has = false; return 0;
    }
}

int32_t qspec::number(int ofKind) const
{
    if (kind != ofKind)
        return 0;
    switch (kind) {
    case QSPECnumber:
    case QSPECvalue: return first;
    case QSPECbyte:
    // Keeps the low byte, so the result is 0 to 255: a stored -1 reads as 255.
    case QSPECbyte2: return first & 0xFF;
    default: return 0;
    }
}

QSPECpen qspec::lineStyle() const
{
    QSPECpen pen;
    if (kind != QSPEClineStyle)
        return pen;
    // Values 0 to 6 become line styles 1 to 7, and 8 to 14 become patterns 20 to 26. The value 7
    // and those outside 0 to 15 leave the pen at its defaults.
    if (first >= 0 && first <= 6)
        pen.lineStyle = first + 1;
    else if (first >= 8 && first <= 14)
        pen.pattern = first + 12;
    else if (first == 15) {
        pen.pattern = 15;
        pen.noLine = true;
    }
    return pen;
}

int32_t qspec::fontIndex() const { return kind == QSPECfontIndex || kind == QSPECfont ? first : 0; }
// A point-size value holds the size in first, a full font holds it in second; other kinds answer
// 10.
int32_t qspec::pointSize() const { return kind == QSPECpointSize ? first : kind == QSPECfont ? second : 10; }
int32_t qspec::fontStyle() const { return kind == QSPECfontStyle ? first : kind == QSPECfont ? third : 10; }

void qspec::setPacked(int k, uint32_t word)
{
    // The word holds the index in 16 bits, the size in the next 9 and the style in the top 7.
    // 0x020C0003 gives index 3, size 12 and style 1.
    int32_t index = int32_t(word & 0xFFFF), size = int32_t((word >> 16) & 0x1FF), style = int32_t(word >> 25);
    kind = k;
    switch (k) {
    case QSPECfontIndex: first = index; break;
    case QSPECpointSize: first = size; break;
    case QSPECfontStyle: first = style; break;
    case QSPECfont:
        first = index;
        second = size;
        third = style;
        break;
    default: break;
    }
}

void qspec::getPacked(int k, uint32_t& word) const
{
    // On a mismatch the caller's word stays as it was.
    if (k != kind)
        return;
    // Each helper clears and refills its own bits, so values of several kinds can be merged into
    // one word. Putting size 12 into 0x02000003 gives 0x020C0003.
    auto putIndex = [&](int32_t v) { word = (word & ~0xFFFFu) | (uint32_t(v) & 0xFFFFu); };
    auto putSize = [&](int32_t v) { word = (word & ~(0x1FFu << 16)) | ((uint32_t(v) & 0x1FFu) << 16); };
    auto putStyle = [&](int32_t v) { word = (word & 0x01FFFFFFu) | ((uint32_t(v) & 0x7Fu) << 25); };
    switch (k) {
    case QSPECfontIndex: putIndex(first); break;
    case QSPECpointSize: putSize(first); break;
    case QSPECfontStyle: putStyle(first); break;
    case QSPECfont:
        putIndex(first);
        putSize(second);
        putStyle(third);
        break;
    default: break;
    }
}

void qspec::setColorPair(int x, int y, uint32_t colour)
{
    kind = QSPECcolourPair;
    // Both numbers must be 0 to 15, as each has four bits; a larger y would carry into x. With x 3
    // and y 5 the top byte is 5 + 48 = 0x35, and colour 0x112233 makes 0x35112233.
    uint32_t high = (uint32_t(uint8_t(y)) + 16u * uint32_t(uint8_t(x))) << 24;
    first = int32_t(high + (colour & 0xFFFFFFu));
}

void qspec::getColorPair(int& x, int& y, uint32_t& colour) const
{
    // Shifting an unsigned copy avoids sign extension: from x 8 upwards, first is negative.
    uint32_t v = uint32_t(first);
    colour = v & 0xFFFFFFu;
    y = int((v >> 24) & 0xF);
    x = int((v >> 28) & 0xF);
}

// ---- measures ----

void FONTsetMetric(bool on) { metricMode = on; }
bool FONTmetric() { return metricMode; }

bool FONTparseMeasure(const strxxx& text, int32_t& thousandths)
{
    thousandths = 0;
    std::string t(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    // Blanks are trimmed at both ends because the number must reach the end of the text. A unit is
    // not accepted, so "1.5 cm" fails.
    size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    if (a == std::string::npos)
        return false;
    t = t.substr(a, b - a + 1);
    char* end = nullptr;
    double value = std::strtod(t.c_str(), &end);
    // strtod also reads "inf" and "nan", which are refused here before any arithmetic.
    if (!end || end == t.c_str() || *end != '\0' || !std::isfinite(value))
        return false;
    // Centimetres are divided by 2.54; adding 1.26, about half of that, makes the later truncation
    // round to nearest. "2.54" gives 2541.26 / 2.54, about 1000.5, which is stored as 1000.
    double result = metricMode ? (value * 1000.0 + 1.26) / 2.54 : value * 1000.0;
    // Checking the range before the cast matters, since converting a double too large for int32_t
    // is undefined.
    if (result < 0 || result > largestMeasure)
        return false;
    thousandths = int32_t(result);
    return true;
}

void FONTformatMeasure(int32_t thousandths, strxxx& out, bool withUnit)
{
    // The inverse of the conversion in FONTparseMeasure: 1000 is shown as "2.54" in metric mode
    // and "1.00" otherwise.
    double shown = metricMode ? double(thousandths) * 254.0 / 100000.0 : double(thousandths) / 1000.0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", shown);
    out.set(buffer, STRtagInternal);
    if (withUnit) {
        static str15 units[2];
        static std::once_flag loaded;
        // Both unit texts are loaded together on first use, even from several threads, so a later
        // switch of metric mode needs no reload.
        std::call_once(loaded, [] {
            RESloadString(textInches, units[0]);
            RESloadString(textCentimetres, units[1]);
        });
        out.concat(' ', STRtagInternal);
        out.concat(units[metricMode ? 1 : 0]);
    }
}
