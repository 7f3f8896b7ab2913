// System tables: the classes of kind 13 whose names begin with "#" and hold one table of a library
// each (fonts, colours, date formats, the number, boolean and text formats and input masks, and
// the tables other layers own: colour map, styles, icons, component libraries, ...).
//
// Every table's content is the data block of its class record (slot 10, classdata): a 24-byte
// header (byte 0 the format, 3 fixed layout or 4 packed; bit 0x40 of it marks the other byte
// order; offset 6 the header length, or for font tables the total length; offset 8 the data
// length) followed by the data. Numbers are stored most significant byte first; a block flagged
// 0x40 is read least significant byte first.
//
// Loading never fails: a table whose class is missing gets its defaults, and they are saved then
// (and only then); a table that is present but cannot be read (damaged, of another kind, or of a
// newer form) gets its defaults in memory only, so opening a library never overwrites what it
// holds. Every length and offset of a stored block is checked before it is used. A table is
// written back only when asked (a save after a change).
//
// In memory the tables of an open library live in one LIBsystemTables record on the library
// object; it goes when the library closes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "platform/colpalette.h"

class tqappfile;
class qlist;

// System table kinds 1 to 26 (0: not a system table name).
enum : int {
    LIBtableWindowFontsWin = 1,
    LIBtableWindowFontsMac = 2,
    LIBtableWindowFontsOs2 = 3,
    LIBtableReportFontsWin = 4,
    LIBtableReportFontsMac = 5,
    LIBtableReportFontsOs2 = 6,
    LIBtableColourMap = 7,
    LIBtableColours = 8,
    LIBtableMasks = 9,
    LIBtableTextFormats = 10,
    LIBtableDateFormats = 11,
    LIBtableBoolFormats = 12,
    LIBtableWindowPosWin = 13,
    LIBtableWindowPos = 14,
    LIBtableWindowPosOs2 = 15,
    LIBtableDebug = 16,
    LIBtableComponentLibs = 17,
    LIBtableNumberFormats = 18,
    LIBtableLibraryVars = 19,
    LIBtableEditions = 20,
    LIBtableStyles = 21,
    LIBtableIcons = 22,
    LIBtableWindowFontsUnix = 23,
    LIBtableReportFontsUnix = 24,
    LIBtableWindowFontsMacX = 25,
    LIBtableReportFontsMacX = 26,
};

inline constexpr int LIBerrTableKind = 1212;  // a class of the table's name has another kind
inline constexpr int LIBtableHeader = 24;
inline constexpr int LIBdateHeader = 40;
inline constexpr int LIBdateEntrySize = 38;
inline constexpr int LIBdateEntries = 30;
inline constexpr int LIBdateTextMax = 33;
inline constexpr int LIBformatEntries = 30;
inline constexpr int LIBformatTextMax = 80;
inline constexpr int LIBfontEntries = 32;  // entries 1 to 32 exist, 1 to 16 are used
inline constexpr int LIBfontUsed = 16;
inline constexpr int LIBcolourEntries = 256;  // entry 0 unused
inline constexpr uint32_t LIBdefaultColour = 0x80000031;

// One entry of a font table: a face name with its size, pitch and family and character set;
// defined is the entry's "set" mark.
struct FONTtableEntry {
    str80 name;
    uint8_t size = 0;
    uint8_t charset = 0;
    uint8_t pitch = 0;
    uint8_t style = 0;
    bool defined = false;
};

struct LIBfontTable {
    bool loaded = false;
    std::array<FONTtableEntry, LIBfontEntries + 1> entries{};  // index 0 unused
    int defaultIndex = 1;
    uint8_t defaultSize = 0;
};

// The two font tables of a library, [0] the window table and [1] the report table.
struct FONTtables {
    LIBfontTable tables[2];
    LIBfontTable& operator[](size_t i) { return tables[i]; }
    const LIBfontTable& operator[](size_t i) const { return tables[i]; }
};

// An empty entry (no name, zero bytes, not set); whether two entries name one font (equal names
// and pitch and family).
void FONTentryInit(FONTtableEntry& entry);
bool FONTentryEqual(const FONTtableEntry& a, const FONTtableEntry& b);
// The face name of entry number 0 to 15 of the window or report table when the entry is set;
// empty for another number or an unset entry.
void FONTgetTableEntryName(const FONTtables& tables, bool report, int number, strxxx& out);
// Entry number 0 to 15 given an installed face: the name, 12 points (windows) or 10 (reports), the
// installed font's pitch and family and character set; set. False, and nothing changed, for
// another number or a face that is not installed.
bool FONTsetTableEntry(FONTtables& tables, bool report, int number, const strxxx& face);

struct LIBsystemTables {
    FONTtables fonts;
    bool coloursLoaded = false;
    std::array<uint32_t, LIBcolourEntries> colours{};
    std::string dates;  // the whole #DFORMS block (empty: not loaded), most significant byte first
    // Format tables 1 number, 2 boolean, 3 text, 4 masks (index k - 1).
    bool formatsLoaded[4] = {};
    std::array<std::string, LIBformatEntries> formats[4];
    bool colourMapLoaded = false;
    qcolourmap colourMap;  // "#COLORMAP" (colourmap.h)
    std::shared_ptr<void> fieldStyles;  // "#STYLES", the field layer's table (fields/styletable.h)
};

// The system tables of a library (made empty when it has none yet).
LIBsystemTables& LIBtables(tqappfile& library);

// ---- names and kinds
int LIBsystemTableKind(const strxxx& name);
// The name of a format table (1 "#NFORMS", 2 "#BFORMS", 3 "#TFORMS", 4 "#MASKS"); empty otherwise.
const char* FMTformatTableName(int table);

// ---- loading
void LIBloadSystemTables(tqappfile& library);
void LIBreloadSystemTable(tqappfile& library, const strxxx& name);

// ---- the table classes: the class of a table name, made when missing (0 or the error), and the
// block of a class written back (format byte, header and data already in the block).
int LIBfindOrCreateTable(tqappfile& library, const char* name, int32_t& number);
int LIBwriteTableBlock(tqappfile& library, const char* name, const std::string& block);
// The block of a table class: 0 found and read (kindOk tells whether its kind is 13); 22 missing.
int LIBreadTableBlock(tqappfile& library, const char* name, std::string& block);

// ---- format tables (k from 1 to 4)
enum : int {
    FMTtableNumbers = 1,
    FMTtableBooleans = 2,
    FMTtableTexts = 3,
    FMTtableMasks = 4,
};
void FMTloadFormatTable(tqappfile& library, int table);
int FMTsaveFormatTable(tqappfile& library, int table);
void FMTdefaultFormatTable(tqappfile& library, int table);
bool FMTgetFormat(tqappfile& library, int table, int n, strxxx& out);
bool FMTsetFormat(tqappfile& library, int table, int n, const strxxx& text);
// The stored data of a table (30, then a length byte and the characters of each entry), and back
// (false: not a stored form; nothing changed).
std::string FMTpackFormatTable(const std::array<std::string, LIBformatEntries>& entries);
bool FMTunpackFormatTable(const unsigned char* data, int32_t length, std::array<std::string, LIBformatEntries>& out);
// The stored reference of a format: "0" and the entry number when the text is entry i of the table,
// "1" and the text otherwise, empty for empty. Table 0 with date set: the date formats.
bool FMTencodeFormatRef(tqappfile& library, int table, strxxx& text, bool date);
// Whether a value fits a format of table 1 to 3 (other tables: true); whether a text fits a mask.
bool FMTcheckFormat(int table, const strxxx& format, const strxxx& value);
bool FMTcheckMask(const strxxx& mask, const strxxx& text);
// Whether a text is a usable format of the table (the check of a format entry before it is
// stored): a mask must compile, a number, boolean or text format must parse.
bool FMTisValidFormat(int table, const strxxx& text);

// ---- date formats
void LIBloadDateFormats(tqappfile& library);
int LIBsaveDateFormats(tqappfile& library);
void LIBdefaultDateFormats(tqappfile& library);
int LIBdateFormatCount(tqappfile& library);
void LIBgetDateFormat(tqappfile& library, int n, strxxx& out, bool expand);
bool LIBsetDateFormat(tqappfile& library, int n, const strxxx& text);
// The date part names 1 to 20 (texts 16009 to 16028), loaded once.
const str15& LIBdatePartName(int part);
// A date format text encoded (part names replaced by their numbers, the group mask and the end
// byte 1 appended).
void LIBencodeDateFormat(const strxxx& text, strxxx& out);

// ---- colours
void LIBloadColors(tqappfile& library);
int LIBsaveColors(tqappfile& library);
void LIBdefaultColors(tqappfile& library);
bool LIBsetColor(tqappfile& library, int n, uint32_t colour);
uint32_t LIBgetColor(tqappfile& library, int n);

// ---- font tables (report false: window fonts)
void LIBloadFontTable(tqappfile& library, bool report);
int LIBsaveFontTable(tqappfile& library, bool report);
// The rows of a font table class as FONTTABLE reads them: name, point size, character set; and
// whether they came from the defaults (the table is then to be saved).
struct FONTTABLE {
    struct row {
        str80 name;
        int32_t size = 0;
        int32_t charset = 0;
    };
    std::vector<row> rows;
    bool fromDefaults = false;
    bool present = false;  // the class exists (read or not)
    // Opens the table of that name in the library.
    void open(tqappfile& library, const char* name);
};
// The stored data of a font table: format 3 (16 fixed entries) and format 4 (a packed list).
bool FONTTABLEreadBlock(const std::string& block, std::vector<FONTTABLE::row>& out);
std::string FONTTABLEwriteBlock(const std::vector<FONTTABLE::row>& rows);

// ---- editors: the design environment opens the editor window of a table
int FMTopenDateFormatEditor(tqappfile& library);
int FMTopenFormatEditor(tqappfile& library, int table);
