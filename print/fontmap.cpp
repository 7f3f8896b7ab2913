// print/fontmap: the font map of a print document and the library's font tables it reads.
#include "print/fontmap.h"

#include <cstring>
#include <map>
#include <new>

#include "core/errors.h"
#include "core/strings.h"
#include "library/qspec.h"
#include "library/systables.h"
#include "platform/shell.h"
#include "print/documentcells.h"
#include "print/prinums.h"
#include "rows/qlist.h"

namespace {

constexpr std::int32_t keyKindMask = 0x7fff0000;

[[noreturn]] void outOfMemory(int line)
{
    ERRreport("Pripri", line, true, PRIfatalNoJob);
    throw std::bad_alloc();  // a fatal report does not come back
}

bool sameName(const std::string& a, const std::string& b)
{
    str255 x, y;
    x.set(a.data(), int(a.size()), 1);
    y.set(b.data(), int(b.size()), 1);
    return x.compare(y, true) == 0;
}

std::string faceName(const qfnt& font)
{
    char buffer[64];
    const std::uint16_t n = GDIgetFontName(&font, buffer, sizeof buffer);
    return std::string(buffer, n);
}

// The library's tables: the running platform's are loaded on the library; the others are read
// from their classes when asked.
class libraryTables final : public PRIfontTables {
public:
    explicit libraryTables(tqappfile& library) : library_(library) {}

    bool windowEntry(int platform, int n, PRIfontEntry& out) override
    {
        if (n < 1 || n > LIBfontUsed)
            return false;
        out = PRIfontEntry{};
        if (platform == PRIfontMap::platformCode()) {
            LIBfontTable& t = LIBtables(library_).fonts[0];
            if (!t.loaded)
                LIBloadFontTable(library_, false);
            const FONTtableEntry& e = t.entries[std::size_t(n)];
            out.name.assign(reinterpret_cast<const char*>(e.name.chars()), std::size_t(e.name.length()));
            out.size = e.size;
            out.style = e.style;
            out.flags = PRIfontHasName | PRIfontHasSize | (e.style ? PRIfontHasStyle : 0);
            return true;
        }
        const FONTTABLE::row* r = otherRow(PRIfontMap::windowTableName(platform), n);
        if (!r)
            return false;
        out.name.assign(reinterpret_cast<const char*>(r->name.chars()), std::size_t(r->name.length()));
        out.size = r->size;
        out.flags = PRIfontHasName | PRIfontHasSize;
        return true;
    }

    bool reportEntryName(int platform, int n, std::string& out) override
    {
        if (n < 1 || n > LIBfontUsed)
            return false;
        if (platform == PRIfontMap::platformCode()) {
            LIBfontTable& t = LIBtables(library_).fonts[1];
            if (!t.loaded)
                LIBloadFontTable(library_, true);
            const FONTtableEntry& e = t.entries[std::size_t(n)];
            out.assign(reinterpret_cast<const char*>(e.name.chars()), std::size_t(e.name.length()));
            return true;
        }
        const FONTTABLE::row* r = otherRow(PRIfontMap::tableName(platform), n);
        if (!r)
            return false;
        out.assign(reinterpret_cast<const char*>(r->name.chars()), std::size_t(r->name.length()));
        return true;
    }

    qfnt reportFont(int n) override
    {
        LIBfontTable& t = LIBtables(library_).fonts[1];
        if (!t.loaded)
            LIBloadFontTable(library_, true);
        qfnt f;
        if (n >= 1 && n <= LIBfontEntries) {
            const FONTtableEntry& e = t.entries[std::size_t(n)];
            f = FONTmake(e.name, e.size, e.style, e.charset, e.pitch);
        }
        return f;
    }

private:
    const FONTTABLE::row* otherRow(const char* name, int n)
    {
        if (!*name)
            return nullptr;
        FONTTABLE& t = other_[name];
        if (!t.present && t.rows.empty())
            t.open(library_, name);
        if (!t.present || t.fromDefaults || std::size_t(n) > t.rows.size())
            return nullptr;
        return &t.rows[std::size_t(n - 1)];
    }

    tqappfile& library_;
    std::map<std::string, FONTTABLE> other_;
};

}  // namespace

std::unique_ptr<PRIfontTables> PRIlibraryFontTables(tqappfile& library)
{
    return std::make_unique<libraryTables>(library);
}

PRIfontMap::PRIfontMap(std::unique_ptr<qlist>& map, PRIfontTables* tables)
    : map_(map ? *map : *(map = newMapList())), tables_(tables)
{
}

std::unique_ptr<qlist> PRIfontMap::newMapList()
{
    std::unique_ptr<qlist> list(PRInewShapedList("iil"));
    if (!list)
        outOfMemory(475);
    return list;
}

std::unique_ptr<qlist> PRIfontMap::newPlatformRows()
{
    std::unique_ptr<qlist> rows(PRInewShapedList("tiiiiiii"));
    if (!rows || rows->setRowCount(PRIfontPlatforms, false) != 0)
        outOfMemory(679);
    return rows;
}

int PRIfontMap::platformCode()
{
    switch (APPplatformLetter()) {
    case 'M':
    case 'P': return 2;
    case 'N':
    case 'W': return 1;
    case 'S': return 5;
    case 'U': return 3;
    case 'X': return 4;
    default: return 0;
    }
}

const char* PRIfontMap::tableName(int platform)
{
    switch (platform) {
    case 1: return "#WIRFONTS";
    case 2: return "#MARFONTS";
    case 4: return "#MXRFONTS";
    case 5: return "#O2RFONTS";
    default: return "";
    }
}

const char* PRIfontMap::windowTableName(int platform)
{
    switch (platform) {
    case 1: return "#WIWFONTS";
    case 2: return "#MAWFONTS";
    case 4: return "#MXWFONTS";
    case 5: return "#O2WFONTS";
    default: return "";
    }
}

std::int32_t PRIfontMap::reference(std::int32_t windowIndex, std::int32_t reportIndex, const qfnt& font)
{
    if (windowIndex & 0x8000)
        return std::int16_t(windowIndex);  // already a reference: the 16-bit negative row number
    std::int32_t key = windowIndex   ? PRIfontKeyWindow + windowIndex
                       : reportIndex ? PRIfontKeyReport + reportIndex
                                     : PRIfontKeyFont + font.number;
    // A font given directly with a size of its own keeps the size in its entry: one face in two
    // sizes takes two entries of the same key, or every text would print in the first size.
    const bool sized = !windowIndex && !reportIndex && font.size != 0;
    for (std::int32_t r = map_.rowCount(); r >= 1; --r)
        if (PRIcellLong(map_, r, PRIfmKey) == key && sizeOf(r) == (sized ? font.size : 0))
            return -r;
    return -addEntry(key, windowIndex, reportIndex, font);
}

std::int32_t PRIfontMap::sizeOf(std::int32_t row)
{
    if (!(PRIcellLong(map_, row, PRIfmFlags) & PRIfontHasSize) ||
        PRIcellLong(map_, row, PRIfmKey) < PRIfontKeyFont)
        return 0;
    qlist* rows = PRIcellListIn(map_, row, PRIfmPlatforms);
    const int p = platformCode() ? platformCode() : 1;
    return rows && rows->rowCount() >= p ? PRIcellLong(*rows, p, PRIfpSize) : 0;
}

std::int32_t PRIfontMap::addEntry(std::int32_t key, std::int32_t windowIndex, std::int32_t reportIndex,
                                  const qfnt& font)
{
    std::int32_t row = 0;
    if (map_.addRow(&row) != 0)
        outOfMemory(679);
    std::unique_ptr<qlist> rows = newPlatformRows();
    const int p = platformCode();
    std::int32_t flags = 0;
    if (windowIndex) {
        PRIfontEntry e;
        if (tables_ && p && tables_->windowEntry(p, windowIndex, e)) {
            flags = e.flags & (PRIfontHasName | PRIfontHasSize | PRIfontHasStyle | PRIfontHasJust | PRIfontHasColour);
            PRIcellSetText(*rows, p, PRIfpName, e.name);
            PRIcellSetLong(*rows, p, PRIfpSize, e.size);
            PRIcellSetLong(*rows, p, PRIfpStyle, e.style);
            PRIcellSetLong(*rows, p, PRIfpJust, e.just);
            PRIcellSetLong(*rows, p, PRIfpColour, e.colour);
        }
    } else if (reportIndex) {
        flags = PRIfontHasName | PRIfontHasCharset | PRIfontHasPitch;
        std::string name;
        if (tables_ && p)
            tables_->reportEntryName(p, reportIndex, name);
        const qfnt f = tables_ ? tables_->reportFont(reportIndex) : qfnt{};
        PRIcellSetText(*rows, p ? p : 1, PRIfpName, name);
        PRIcellSetLong(*rows, p ? p : 1, PRIfpCharset, f.charset);
        PRIcellSetLong(*rows, p ? p : 1, PRIfpPitch, f.pitchAndFamily);
    } else {
        flags = PRIfontHasName | PRIfontHasNumber | PRIfontHasCharset | PRIfontHasPitch;
        if (font.size != 0) {
            flags |= PRIfontHasSize;
            PRIcellSetLong(*rows, p ? p : 1, PRIfpSize, font.size);
        }
        PRIcellSetText(*rows, p ? p : 1, PRIfpName, faceName(font));
        PRIcellSetLong(*rows, p ? p : 1, PRIfpNumber, font.number);
        PRIcellSetLong(*rows, p ? p : 1, PRIfpCharset, font.charset);
        PRIcellSetLong(*rows, p ? p : 1, PRIfpPitch, font.pitchAndFamily);
    }
    rows->unloadRow();
    PRIcellSetLong(map_, row, PRIfmFlags, flags);
    PRIcellSetLong(map_, row, PRIfmKey, key);
    PRIcellSetList(map_, row, PRIfmPlatforms, std::move(rows));
    map_.unloadRow();
    return row;
}

void PRIfontMap::resolve(std::int32_t reference, qfnt& font, std::int32_t& just, std::int32_t& colour)
{
    qfnt out;
    out.number = font.number;
    out.size = font.size;
    const std::int32_t row = -reference;
    if (reference >= 0 || row > map_.rowCount()) {
        font = qfnt{};
        return;
    }
    std::int32_t flags = PRIcellLong(map_, row, PRIfmFlags);
    // Read in place: every text printed resolves its font, and a copy of the entry's platform
    // list each time was a good part of a long report's time.
    qlist* rows = PRIcellListIn(map_, row, PRIfmPlatforms);
    const int p = platformCode() ? platformCode() : 1;
    if (!rows || rows->rowCount() < p) {
        font = out;
        return;
    }
    if (flags & PRIfontHasNumber)
        out.number = std::uint16_t(PRIcellLong(*rows, p, PRIfpNumber));
    else if (flags & PRIfontHasName) {
        const std::string name = PRIcellText(*rows, p, PRIfpName);
        qfnt found;
        if (!name.empty())
            GDIsetFontName(&found, name.data(), std::uint16_t(name.size()));
        out.number = found.number;
        // Later resolutions skip the lookup.
        std::unique_ptr<qlist> changed = PRIcellList(map_, row, PRIfmPlatforms);
        if (!changed || changed->rowCount() < p) {
            font = out;
            return;
        }
        PRIcellSetLong(*changed, p, PRIfpNumber, found.number);
        changed->unloadRow();
        PRIcellSetLong(map_, row, PRIfmFlags, flags | PRIfontHasNumber);
        PRIcellSetList(map_, row, PRIfmPlatforms, std::move(changed));
        map_.unloadRow();
        rows = PRIcellListIn(map_, row, PRIfmPlatforms);
        flags |= PRIfontHasNumber;
        // A map read from a file may not keep the rows it was given back.
        if (!rows || rows->rowCount() < p) {
            font = out;
            return;
        }
    }
    if (flags & PRIfontHasSize)
        out.size = std::uint8_t(PRIcellLong(*rows, p, PRIfpSize));
    if (flags & PRIfontHasCharset)
        out.charset = std::uint8_t(PRIcellLong(*rows, p, PRIfpCharset));
    if (flags & PRIfontHasPitch)
        out.pitchAndFamily = std::uint8_t(PRIcellLong(*rows, p, PRIfpPitch));
    if (flags & PRIfontHasStyle)
        out.style = std::uint8_t(PRIcellLong(*rows, p, PRIfpStyle));
    if (flags & PRIfontHasJust)
        just = PRIcellLong(*rows, p, PRIfpJust);
    if (flags & PRIfontHasColour)
        colour = PRIcellLong(*rows, p, PRIfpColour);
    font = out;
}

std::unique_ptr<qlist> PRIfontMap::portableCopy()
{
    std::unique_ptr<qlist> copy(PRInewShapedList("iil"));
    if (!copy)
        outOfMemory(486);
    map_.unloadRow();
    if (copy->copyFrom(map_) != 0)
        outOfMemory(488);
    for (std::int32_t r = copy->rowCount(); r >= 1; --r)
        completeEntry(*copy, r);
    copy->unloadRow();
    return copy;
}

// One entry of the portable copy: the cached font number dropped, a direct font named like a
// report table entry turned into that entry, and the other platforms' rows filled from their
// tables.
void PRIfontMap::completeEntry(qlist& map, std::int32_t row)
{
    std::int32_t flags = PRIcellLong(map, row, PRIfmFlags);
    std::int32_t key = PRIcellLong(map, row, PRIfmKey);
    if ((key & keyKindMask) != 0x40000)
        flags &= ~PRIfontHasNumber;
    std::unique_ptr<qlist> rows = PRIcellList(map, row, PRIfmPlatforms);
    if (!rows)
        rows = newPlatformRows();
    const int p = platformCode() ? platformCode() : 1;
    if ((key & keyKindMask) == PRIfontKeyFont && tables_) {
        const std::string name = PRIcellText(*rows, p, PRIfpName);
        for (int n = 1; n <= 15 && !name.empty(); ++n) {
            std::string entry;
            if (tables_->reportEntryName(p, n, entry) && sameName(entry, name)) {
                key = PRIfontKeyReport + n;
                break;
            }
        }
    }
    const std::int32_t n = key & 0xffff;
    for (int q = 1; q <= PRIfontPlatforms && tables_; ++q) {
        if (q == p)
            continue;
        if ((key & keyKindMask) == PRIfontKeyReport) {
            std::string name;
            if (tables_->reportEntryName(q, n, name))
                PRIcellSetText(*rows, q, PRIfpName, name);
        } else if ((key & keyKindMask) == PRIfontKeyWindow) {
            PRIfontEntry e;
            if (!tables_->windowEntry(q, n, e))
                continue;
            if (e.flags & PRIfontHasName)
                PRIcellSetText(*rows, q, PRIfpName, e.name);
            if (e.flags & PRIfontHasSize)
                PRIcellSetLong(*rows, q, PRIfpSize, e.size);
            if (e.flags & PRIfontHasStyle)
                PRIcellSetLong(*rows, q, PRIfpStyle, e.style);
            if (e.flags & PRIfontHasJust)
                PRIcellSetLong(*rows, q, PRIfpJust, e.just);
            if (e.flags & PRIfontHasColour)
                PRIcellSetLong(*rows, q, PRIfpColour, e.colour);
        }
    }
    rows->unloadRow();
    PRIcellSetLong(map, row, PRIfmFlags, flags);
    PRIcellSetLong(map, row, PRIfmKey, key);
    PRIcellSetList(map, row, PRIfmPlatforms, std::move(rows));
    map.unloadRow();
}
