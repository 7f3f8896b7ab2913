// Character sets: built-in map, "charmap.ini", map files, conversion, case
// tables and comparison.
#include "core/charmap.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"

namespace {

constexpr const char* moduleTag = "CHRSET";

using table256 = std::array<unsigned char, 256>;

// Built-in table 1: the OS code of each internal code from 128 on. Byte 0 is
// the first mapped code, byte 1 is 0, then one entry per code.
constexpr unsigned char builtinTable1[130] = {
    0x80, 0x00, 0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8, 0xEA,
    0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC, 0x8A, 0xB0, 0xA2, 0xA3,
    0xA7, 0xAF, 0xB6, 0xDF, 0xAE, 0xA9, 0x81, 0xB4, 0xA8, 0x82, 0xC6, 0xD8, 0x83, 0xB1, 0x84, 0x85, 0xA5, 0xB5, 0xF0,
    0x86, 0x87, 0x88, 0x89, 0xAA, 0xBA, 0x8B, 0xE6, 0xF8, 0xBF, 0xA1, 0xAC, 0x8C, 0x8D, 0x8E, 0x8F, 0xAB, 0xBB, 0x90,
    0xA0, 0xC0, 0xC3, 0xD5, 0x94, 0x95, 0xAD, 0x96, 0x97, 0x98, 0x91, 0x92, 0xF7, 0xA4, 0xFF, 0x93, 0xA6, 0x80, 0xB2,
    0xB3, 0xB7, 0xB8, 0xB9, 0xBC, 0xBD, 0xBE, 0xC1, 0xC2, 0xC8, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD2, 0xD3,
    0xD4, 0xD9, 0xDA, 0xDB, 0xDD, 0xDE, 0xFD, 0xFE, 0xD7, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0x9A, 0x99,
};

constexpr table256 identity()
{
    table256 t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    return t;
}

constexpr CHRmap builtinMap()
{
    CHRmap m;
    m.id = 1;
    m.first = builtinTable1[0];
    m.table = identity();
    for (int i = m.first; i < 256; ++i)
        m.table[i] = builtinTable1[2 + i - m.first];
    m.active = m.savedActive = 1;
    return m;
}

constexpr CHRmap inverted(CHRmap m)
{
    if (!m.active)
        return m;
    table256 inv = identity();
    int lowest = m.first;
    for (int ch = m.first; ch < 256; ++ch) {
        inv[m.table[ch]] = static_cast<unsigned char>(ch);
        lowest = std::min<int>(lowest, m.table[ch]);
    }
    m.table = inv;
    m.first = static_cast<std::uint8_t>(lowest);
    return m;
}

// Case tables of the OS set (Windows-1252), fixed.
constexpr table256 osCase(bool upper)
{
    table256 t = identity();
    for (int c = 0; c < 256; ++c) {
        if (upper) {
            if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
                t[c] = static_cast<unsigned char>(c - 0x20);
        } else {
            if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
                t[c] = static_cast<unsigned char>(c + 0x20);
        }
    }
    // Letters whose other case lies elsewhere in the page.
    constexpr unsigned char pairs[][2] = {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (auto& p : pairs) {
        if (upper)
            t[p[0]] = p[1];
        else
            t[p[1]] = p[0];
    }
    return t;
}

// Internal case: through the OS set and back, so both sets agree on letters.
constexpr table256 internalCase(const table256& os, const CHRmap& toOs, const CHRmap& fromOs)
{
    table256 t{};
    for (int i = 0; i < 256; ++i)
        t[i] = fromOs.mapChar(os[toOs.mapChar(static_cast<unsigned char>(i))]);
    return t;
}

struct charsetState {
    CHRmap toOs;
    CHRmap fromOs;
    table256 osUpper;
    table256 osLower;
    table256 internalUpper;
    table256 internalLower;
};

constexpr charsetState buildState(const CHRmap& toOs)
{
    charsetState s{};
    s.toOs = toOs;
    s.fromOs = inverted(toOs);
    s.osUpper = osCase(true);
    s.osLower = osCase(false);
    s.internalUpper = internalCase(s.osUpper, s.toOs, s.fromOs);
    s.internalLower = internalCase(s.osLower, s.toOs, s.fromOs);
    return s;
}

constinit charsetState state = buildState(builtinMap());

std::string& programFolder()
{
    static std::string folder;
    return folder;
}

}  // namespace

// ---- CHRmap -------------------------------------------------------------------

void CHRmap::reset()
{
    id = 0;
    first = 0;
    table = identity();
    savedActive = active = 0;
}

void CHRmap::copyFrom(const CHRmap& other)
{
    id = other.id;
    first = other.first;
    table = other.table;
    savedActive = active = other.active;
}

bool CHRmap::loadResource(int n)
{
    if (n != 0 && n != 1)
        return false;  // only built-in table 1 exists
    *this = builtinMap();
    if (n == 1)
        invert();
    return true;
}

void CHRmap::setTable(int newId, const unsigned char* table256)
{
    id = static_cast<std::uint8_t>(newId);
    first = 0;
    std::copy(table256, table256 + 256, table.begin());
    savedActive = active = 1;
}

void CHRmap::compose(const CHRmap& other)
{
    for (auto& e : table)
        e = other.table[e];
    first = 0;
    savedActive = active = 1;
}

void CHRmap::invert() { *this = inverted(*this); }

void CHRmap::suspend()
{
    savedActive = active;
    active = 0;
}

void CHRmap::resume() { active = savedActive; }

void CHRmap::apply(void* bytes, std::int32_t n) const
{
    if (active && n > 0 && bytes)
        MEMtranslate(table.data(), bytes, n);
}

// ---- "charmap.ini" --------------------------------------------------------------

namespace {

std::string trimmed(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// One section of an INI file: key -> value, read as profile files are read:
// names match without regard to case, values are trimmed and lose one pair of
// surrounding quotes, the first of repeated keys counts.
class iniSection {
public:
    iniSection(const std::string& path, const std::string& section)
    {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            line = trimmed(line);
            if (line.empty() || line[0] == ';')
                continue;
            if (line[0] == '[') {
                std::size_t close = line.find(']');
                inside = close != std::string::npos && sameName(trimmed(line.substr(1, close - 1)), section);
                continue;
            }
            std::size_t eq = line.find('=');
            if (!inside || eq == std::string::npos)
                continue;
            entries_.emplace_back(trimmed(line.substr(0, eq)), unquoted(trimmed(line.substr(eq + 1))));
        }
    }

    std::string get(const std::string& key, const std::string& fallback, std::size_t maxChars) const
    {
        for (auto& [k, v] : entries_)
            if (sameName(k, key))
                return v.substr(0, maxChars);
        return fallback.substr(0, maxChars);
    }

private:
    static std::string unquoted(const std::string& v)
    {
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            return v.substr(1, v.size() - 2);
        return v;
    }

    std::vector<std::pair<std::string, std::string>> entries_;
};

int hexValue(const std::string& s)
{
    int v = 0;
    for (char c : s) {
        int d = HEXdigit(static_cast<unsigned char>(c));
        if (d < 0)
            break;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

int CHRmap::loadIni(const std::string& path)
{
    std::string language = iniSection(path, "charmap").get("language", "0", 18);
    if (language.size() < 2 || language[0] == '0')
        return FILEerrNotFound;
    iniSection section(path, language);
    reset();
    first = 128;
    savedActive = active = 1;
    for (int i = 128; i < 256; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "machex%x", i);
        int v = hexValue(section.get(key, "0", 2));
        if (v >= 128)
            table[i] = static_cast<unsigned char>(v);
    }
    return 0;
}

// ---- map files -------------------------------------------------------------------

namespace {

std::string joinPath(std::string folder, const std::string& part)
{
    if (part.empty())
        return folder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + part;
}

std::string textOr(int id, const char* fallback)
{
    str255 t;
    RESloadStringConv(id, t, STRtagOs);
    return t.isEmpty() ? std::string(fallback) : std::string(t.cstring(STRtagOs));
}

int fileError(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return FILEerrNotFound;
    case EACCES:
    case EPERM: return FILEerrDenied;
    default: return FILEerrAccess;
    }
}

// Reads exactly n bytes; 0, 1207 for a short read, or the mapped error.
int readExact(int fd, void* buffer, std::size_t n)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (n > 0) {
        ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fileError(errno);
        if (got == 0)
            return FILEerrShortRead;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return 0;
}

}  // namespace

int CHRmap::loadFile(const strxxx& name)
{
    str255 fileName(name);
    std::string path = joinPath(joinPath(joinPath(CHRSETprogramFolder(), textOr(330, "external")), textOr(335, "")),
                                fileName.cstring(STRtagOs));
    if (::access(path.c_str(), F_OK) != 0)
        return FILEerrNotFound;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fileError(errno);
    reset();
    unsigned char skip[256];
    unsigned char h = 0;
    unsigned char f = 0;
    int err = readExact(fd, &h, 1);
    if (!err)
        err = readExact(fd, skip, h);
    if (!err)
        err = readExact(fd, &f, 1);
    table256 entries = identity();
    if (!err)
        err = readExact(fd, entries.data() + f, 256u - f);
    ::close(fd);
    if (err)
        return err;
    table = entries;
    first = f;
    id = 0;
    savedActive = active = 1;
    return 0;
}

// ---- global maps ---------------------------------------------------------------------

void CHRSETsetProgramFolder(const std::string& folder) { programFolder() = folder; }

const std::string& CHRSETprogramFolder() { return programFolder(); }

int CHRSETloadMaps()
{
    CHRmap toOs;
    if (!toOs.loadResource(0))
        return CHRSETerrNoMaps;
    if (!CHRSETprogramFolder().empty()) {
        CHRmap fromIni;
        fromIni.reset();
        if (fromIni.loadIni(joinPath(CHRSETprogramFolder(), "charmap.ini")) == 0)
            toOs = fromIni;
    }
    state = buildState(toOs);
    return 0;
}

const CHRmap& CHRSETmapToOs() { return state.toOs; }

const CHRmap& CHRSETmapFromOs() { return state.fromOs; }

// ---- scratch ----------------------------------------------------------------------------

void CHRSETscratchInit(CHRSETscratch& scratch) { scratch.block.setSize(0); }

unsigned char* CHRSETscratchAlloc(CHRSETscratch& scratch, std::int32_t n)
{
    scratch.block.setSize(0);
    if (n <= static_cast<std::int32_t>(sizeof scratch.inlineBytes))
        return scratch.inlineBytes;
    if (!scratch.block.setSize(n)) {
        ERRoutOfMemory(moduleTag, __LINE__);
    }
    return scratch.block.data();
}

void CHRSETscratchFree(CHRSETscratch& scratch) { scratch.block.setSize(0); }

// ---- conversion ---------------------------------------------------------------------------

bool CHRSETconvert(int fromTag, const void* bytes, std::int32_t n, int toTag, unsigned char*& out,
                   std::int32_t& outLength, CHRSETscratch& scratch, bool inPlace)
{
    auto* input = static_cast<unsigned char*>(const_cast<void*>(bytes));
    out = input;
    outLength = n < 0 ? 0 : n;
    if (n <= 0 || fromTag == toTag)
        return true;
    const CHRmap* map = nullptr;
    if (toTag == 1 && fromTag == 2)
        map = &state.fromOs;
    else if (toTag == 2 && fromTag == 1)
        map = &state.toOs;
    else if (!((toTag == 1 || toTag == 2) && fromTag == 3) && !(toTag == 3 && (fromTag == 1 || fromTag == 2)))
        return false;
    if (!inPlace) {
        out = CHRSETscratchAlloc(scratch, n);
        std::memcpy(out, input, static_cast<std::size_t>(n));
    }
    if (map)
        map->apply(out, n);
    return true;
}

bool CHRSETconvertHandle(int fromTag, int toTag, handle& h)
{
    if (!h.hasData() || h.length() <= 0 || fromTag == toTag)
        return true;
    CHRSETscratch scratch;
    unsigned char* out;
    std::int32_t n;
    // Maps are one byte for one byte, so the text never grows here.
    return CHRSETconvert(fromTag, h.data(), h.length(), toTag, out, n, scratch, true);
}

// ---- case -----------------------------------------------------------------------------------

const unsigned char* CHRSETcaseTable(bool internal, bool upper)
{
    if (internal)
        return upper ? state.internalUpper.data() : state.internalLower.data();
    return upper ? state.osUpper.data() : state.osLower.data();
}

bool CHRSETconvertCase(int tag, void* bytes, std::int32_t n, bool upper)
{
    if (!CHRSETisCharset(tag))
        return false;
    if (bytes && n > 0)
        MEMtranslate(CHRSETcaseTable(tag == 1, upper), bytes, n);
    return true;
}

unsigned char CHRSETcaseChar(int tag, unsigned char ch, bool upper)
{
    return CHRSETisCharset(tag) ? CHRSETcaseTable(tag == 1, upper)[ch] : ch;
}

// ---- comparison -------------------------------------------------------------------------------

namespace {

// Compares byte by byte through key tables: a's bytes through the map into b's set (when one
// applies), both through the case fold (when asked for). No table: plain byte order.
int compareKeys(const unsigned char* a, std::int32_t nA, const unsigned char* b, std::int32_t nB,
                const unsigned char* map, const unsigned char* fold)
{
    std::int32_t n = std::min(nA, nB);
    if (!map && !fold) {
        // Texts mostly differ early: a plain loop beats a library call.
        for (std::int32_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return a[i] < b[i] ? -1 : 1;
    } else {
        for (std::int32_t i = 0; i < n; ++i) {
            unsigned char x = map ? map[a[i]] : a[i], y = b[i];
            if (x == y)
                continue;
            if (fold) {
                x = fold[x];
                y = fold[y];
                if (x == y)
                    continue;
            }
            return x < y ? -1 : 1;
        }
    }
    return nA == nB ? 0 : (nA < nB ? -1 : 1);
}

}  // namespace

int CHRSETcompare(int tagA, const void* a, std::int32_t nA, int tagB, const void* b, std::int32_t nB, bool ignoreCase)
{
    nA = std::max(nA, 0);
    nB = std::max(nB, 0);
    if (nA == 0)
        return nB > 0 ? -1 : 0;
    if (nB == 0)
        return 1;
    // A text of another set is compared as converted into b's set (neutral b: as it stands).
    int tag = tagA;
    const unsigned char* map = nullptr;
    if (tagA != tagB && tagB != 3) {
        const CHRmap* m = tagA == 2 && tagB == 1 ? &state.fromOs : tagA == 1 && tagB == 2 ? &state.toOs : nullptr;
        if (m && m->active)
            map = m->table.data();
        tag = tagB;
    }
    const unsigned char* fold = ignoreCase && CHRSETisCharset(tag) ? CHRSETcaseTable(tag == 1, true) : nullptr;
    return compareKeys(static_cast<const unsigned char*>(a), nA, static_cast<const unsigned char*>(b), nB, map, fold);
}

int CHRSETcompareNoCase(const void* a, const void* b, std::int32_t n, int tag)
{
    return CHRSETcompare(tag, a, n, tag, b, n, true);
}

bool CHRSETisLetter(unsigned char ch, int tag)
{
    if (tag == STRtagInternal)
        ch = CHRSETmapToOs().mapChar(ch);
    // Single-case letters of the OS set: f with hook, feminine and masculine ordinals, micro, sharp s.
    if (ch == 0x83 || ch == 0xAA || ch == 0xB5 || ch == 0xBA || ch == 0xDF)
        return true;
    return CHRSETupperChar(ch, STRtagOs) != CHRSETlowerChar(ch, STRtagOs);
}

bool CHRSETinCharClass(unsigned char ch)
{
    return ch >= 128 || ch == '_' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}
