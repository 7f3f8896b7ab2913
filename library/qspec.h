// Font and colour values: the small tagged value (qspec) in which fields, window classes
// and reports keep a font-table entry, a point size, a style, a colour-map entry, a number or a
// packed colour; the packed 32-bit font word; making a platform font from such a value through
// the library's window or report font table, and back; the caches of installed fonts; and
// measures between text and thousandths of an inch.
//
// Making a font from a font value only reads the library's tables: nothing is written back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings.h"
#include "platform/gdifonts.h"

class libfile;
class tqappfile;

// Kinds of a specification: what its numbers hold.
enum : int32_t {
    QSPECforeColour = 1,  // colour-map entry; the default colour -1
    QSPECbackColour = 2,  // colour-map entry; the default white
    QSPECnumber = 3,
    QSPEClineStyle = 4,
    QSPECfontIndex = 5,
    QSPECpointSize = 6,
    QSPECfontStyle = 7,
    QSPECbyte = 8,
    QSPECvalue = 9,  // a 32-bit value
    QSPECbyte2 = 10,
    QSPECfont = 11,        // font-table index, point size and style
    QSPECcolourPair = 14,  // two 4-bit numbers and a colour
};

// The pen description of a line style.
struct QSPECpen {
    int lineStyle = 1;
    int pattern = 0;
    int reserved = 0;
    bool noLine = false;
};

class qspec {
public:
    int32_t kind = 0;
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;

    // Kind 3: 1; kind 5 the table's default index; 6 its default point size; 11 both; else 0.
    void setDefault(int kind, tqappfile* library, bool report);
    bool differs(const qspec& other) const;
    bool equals(int kind, int32_t first, int32_t second, int32_t third) const;

    // Colours of kinds 1, 2, 12 and 13: the colour of colour-map entry first (1 to 272) when the
    // kind matches, else the default of the kind (-1 for 1, 0xFFFFFF for 2; none for 12 and 13).
    // has is false for none.
    int32_t colour(int ofKind, libfile* library, bool& has) const;
    // Numbers of kinds 3 (default 0), 8, 10 (bytes) and 9.
    int32_t number(int ofKind) const;
    QSPECpen lineStyle() const;
    int32_t fontIndex() const;  // kinds 5, 11; else 0
    int32_t pointSize() const;  // kinds 6, 11; else 10
    int32_t fontStyle() const;  // kinds 7, 11; else 10

    // The packed font word: bits 0-15 index, 16-24 point size, 25-31 style.
    void setPacked(int kind, uint32_t word);
    void getPacked(int kind, uint32_t& word) const;
    void setColorPair(int x, int y, uint32_t colour);
    void getColorPair(int& x, int& y, uint32_t& colour) const;

    // A kind 11 value for a platform font (the table entry with the same name, character
    // set and pitch, else the table's default index).
    static qspec fromFont(tqappfile* library, bool report, const qfnt& font);
    // The platform font of kinds 5 and 11 with the point size and style given (style only for
    // report use); other kinds the platform's default font.
    void toFont(qfnt& out, tqappfile* library, bool report, int pointSize, int style) const;
};

// The platform font of a font value: kind 11 through the font table of the use, anything else
// the platform's default font.
void FONTfromSpec(const qspec& spec, qfnt& out, tqappfile* library, bool report);
// The platform font of a name, point size, style, character set and pitch.
qfnt FONTmake(const strxxx& name, int pointSize, int style, int charset, int pitch);

// The default font entry of a use: name (text 18698 window, 18699 report, with text 18697
// appended while the switch is on), 12 or 10 points, the installed font's character set and
// pitch (0 when it is not installed); not marked set.
struct FONTtableEntry;
void FONTdefaultEntry(bool report, FONTtableEntry& out);
void FONTsetDefaultSuffix(bool on);

// The installed fonts: screen fonts (window use) and printer fonts (report use), each in 16 lists
// chosen by the first character of the name. Columns: name, font type, character set, pitch and
// family.
struct FONTLIST {
    struct row {
        std::string name;
        int32_t type = 0;
        int32_t charset = 0;
        int32_t pitch = 0;
    };
    // The first row of that name (compared ignoring case); false when the font is not installed.
    static bool find(bool report, const strxxx& name, int32_t& type, int32_t& charset, int32_t& pitch);
    // Every installed font of the use: the name, and 2 for a typed (outline) font, else 1; sorted.
    static std::vector<std::pair<std::string, int>> installed(bool report);
    // The default printer may have changed: the report cache is built again on its next use
    // when the printer is another.
    static void printerFontsChanged();
    // Replaces the enumeration (tests); an empty function goes back to the platform's.
    static void setEnumeration(std::vector<row> (*enumerate)(bool report));
};

// Filling the caches: a font as the enumeration reports it goes into its list, in name order,
// replacing the row of its name (an empty name or one beginning with "@", a vertical variant,
// is skipped; the enumeration always goes on). The screen fonts end with "System Fixed"; the
// printer's are those of the default printer, which is kept with them, and are built again on
// their next use after that printer changed (its name, driver or port).
struct fontCache {
    bool filled = false;
    bool printerToCheck = false;  // the printer may have changed since the list was built
    std::vector<FONTLIST::row> lists[16];  // by the first character of the name, case folded
    std::string printer[3];  // the printer of a printer list: name, driver and port
};
bool FONTenumProc(fontCache& list, const FONTLIST::row& font);
void FONTbuildScreenList(fontCache& list);
void FONTbuildPrinterList(fontCache& list);
bool FONTprinterChanged(const fontCache& list);

// Measures: text to thousandths of an inch (false and 0 for a text that is not a number, or below
// 0 or above 30000), and back with two decimals (and the unit name when asked). In metric mode
// the text is in centimetres.
bool FONTparseMeasure(const strxxx& text, int32_t& thousandths);
void FONTformatMeasure(int32_t thousandths, strxxx& out, bool withUnit);
void FONTsetMetric(bool on);
bool FONTmetric();
