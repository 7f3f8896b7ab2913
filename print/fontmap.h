// print/fontmap: the font map of a print document. Objects never hold fonts: they hold a
// reference (the negative row number) into the map, which keeps one row per distinct font: how it
// was named (key: 0x10000 + window font-table entry, 0x20000 + report font-table entry, 0x30000 +
// font number), presence flags, and a row per platform (1 to 5) with the font's name and
// attributes. Only the running platform's row is filled while a document is printed; the
// portable copy, made when a document is written to a print file, fills the other platforms'
// rows from the library's tables of those platforms.
//
// The map reaches the library's font tables through PRIfontTables, so the map itself does not
// care whether they come from an open library or from a stand-in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdifonts.h"

class qlist;
class tqappfile;

// Presence flags of a map row (column 1): which columns of the platform rows hold a value.
inline constexpr std::int32_t PRIfontHasName = 2;
inline constexpr std::int32_t PRIfontHasNumber = 4;
inline constexpr std::int32_t PRIfontHasSize = 8;
inline constexpr std::int32_t PRIfontHasStyle = 16;
inline constexpr std::int32_t PRIfontHasJust = 32;
inline constexpr std::int32_t PRIfontHasColour = 64;
inline constexpr std::int32_t PRIfontHasCharset = 128;
inline constexpr std::int32_t PRIfontHasPitch = 256;

// Key kinds (the high 16 bits of column 2).
inline constexpr std::int32_t PRIfontKeyWindow = 0x10000;
inline constexpr std::int32_t PRIfontKeyReport = 0x20000;
inline constexpr std::int32_t PRIfontKeyFont = 0x30000;

// Columns of a map row and of a platform row.
enum : int { PRIfmFlags = 1, PRIfmKey = 2, PRIfmPlatforms = 3 };
enum : int {
    PRIfpName = 1,
    PRIfpNumber,
    PRIfpSize,
    PRIfpStyle,
    PRIfpJust,
    PRIfpColour,
    PRIfpCharset,
    PRIfpPitch,
};
inline constexpr int PRIfontPlatforms = 5;

// One entry of a font table as the map reads it; flags (PRIfontHas*) say which fields hold a value.
struct PRIfontEntry {
    std::int32_t flags = 0;
    std::string name;  // OS text
    std::int32_t size = 0;
    std::int32_t style = 0;
    std::int32_t just = 0;
    std::int32_t colour = 0;
};

// The font tables of a font owner (a library), per platform code 1 to 5; entries count from 1.
class PRIfontTables {
public:
    virtual ~PRIfontTables() = default;
    // Entry n of the window font table of a platform; false when the table or entry is missing.
    virtual bool windowEntry(int platform, int n, PRIfontEntry& out) = 0;
    // The name of entry n of the report font table of a platform; false when missing.
    virtual bool reportEntryName(int platform, int n, std::string& out) = 0;
    // Entry n of the running platform's report table as a font (its character set and pitch).
    virtual qfnt reportFont(int n) = 0;
};

// The tables of an open library: the running platform's from the library's loaded tables, the
// others read from their table classes ("#MAWFONTS", "#MARFONTS", ...).
std::unique_ptr<PRIfontTables> PRIlibraryFontTables(tqappfile& library);

class PRIfontMap {
public:
    // The map list is made when missing (fatal 1109 without memory); tables may be none, which
    // leaves table entries unnamed.
    PRIfontMap(std::unique_ptr<qlist>& map, PRIfontTables* tables);

    // The reference of a font: a window index with its top bit set is already one.
    std::int32_t reference(std::int32_t windowIndex, std::int32_t reportIndex, const qfnt& font);
    // Fills the font (keeping its number and size when the entry names none), justification and
    // colour from the running platform's row; a reference of 0 or above gives the default font.
    void resolve(std::int32_t reference, qfnt& font, std::int32_t& just, std::int32_t& colour);
    // A copy of the map completed for every platform (the caller owns it).
    std::unique_ptr<qlist> portableCopy();

    static int platformCode();
    // The report font table of a platform ("" for platform 3 and unknown codes).
    static const char* tableName(int platform);
    // The window font table of a platform ("" where there is none).
    static const char* windowTableName(int platform);

    // The empty map list and an empty platform-rows list (5 rows), in their stored forms.
    static std::unique_ptr<qlist> newMapList();
    static std::unique_ptr<qlist> newPlatformRows();

private:
    std::int32_t addEntry(std::int32_t key, std::int32_t windowIndex, std::int32_t reportIndex, const qfnt& font);
    // The size an entry of a font given directly keeps (0: none; entries of table fonts answer 0).
    std::int32_t sizeOf(std::int32_t row);
    void completeEntry(qlist& map, std::int32_t row);

    qlist& map_;
    PRIfontTables* tables_;
};
