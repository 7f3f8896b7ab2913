// System tables: see systables.h. Font tables are at the end of the file.
#include "library/systables.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/byteorder.h"
#include "core/texts.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/qspec.h"
#include "library/services.h"
#include "rows/qlist.h"
#include "values/displayformat.h"
#include "values/fldval.h"
#include "values/inputmask.h"

namespace {

// Keeps a library's system tables (formats, colours, fonts, date formats) in memory, with
// LIBreadTableBlock and LIBwriteTableBlock moving whole blocks to and from classes of the library.
// A loader reads a block, checks its header and lengths, and falls back to defaults when the
// checks fail; defaults are written back only when the table was missing. Getters and setters work
// on the shared LIBsystemTables object that LIBtables creates on first use, so a change reaches
// the file only through the matching save function. Loading must come first: until a table is
// marked as loaded, getters give empty or default values and setters and saves refuse. Blocks are
// written most significant byte first, while blockReader accepts both orders.
constexpr int errMissing = 22;
constexpr int textSystemStampClass = 15365;
constexpr int textEditionsName = 24004;
constexpr int kindStampClass = 34;
// Flag bit in the first byte of a block: when set, the numbers are stored least significant byte
// first. The remaining bits are the format, so 0x43 means format 3 in the other order.
constexpr uint8_t otherOrder = 0x40;

// A stored block read with its byte order; every read is bounds-checked (0 outside).
struct blockReader {
    const unsigned char* p;
    size_t n;
    bool swapped;
    explicit blockReader(const std::string& b)
        : p(reinterpret_cast<const unsigned char*>(b.data())), n(b.size()), swapped(!b.empty() && (p[0] & otherOrder))
    {}
    // Compares the width with what is left instead of adding offset and width, so a huge length
    // from a damaged header cannot wrap round and pass.
    bool has(size_t offset, size_t width) const { return offset <= n && width <= n - offset; }
    uint16_t u16(size_t o) const
    {
        if (!has(o, 2))
            return 0;
        // With the flag set, bytes 02 04 give 0x0402 = 1026; without it the same number is stored
        // as 04 02.
        return swapped ? uint16_t(p[o] | p[o + 1] << 8) : BYTEgetShortBE(p + o);
    }
    uint32_t u32(size_t o) const
    {
        if (!has(o, 4))
            return 0;
        return swapped ? uint32_t(p[o]) | uint32_t(p[o + 1]) << 8 | uint32_t(p[o + 2]) << 16 | uint32_t(p[o + 3]) << 24
                       : BYTEgetLongBE(p + o);
    }
    int format() const { return n ? p[0] & ~otherOrder : 0; }
};

unsigned char* bytes(std::string& b) { return reinterpret_cast<unsigned char*>(b.data()); }

// A header of 24 (or 40) bytes: format, byte 1, header length (or total length), data length.
std::string newHeader(uint8_t format, uint8_t byte1, int headerLength, uint16_t lengthField, uint32_t dataLength,
                      bool ones)
{
    // Bytes that are not set below stay zero. The length must be at least 12, or 24 when ones is
    // set, because the last number then fills bytes 20 to 23.
    std::string h(size_t(headerLength), '\0');
    unsigned char* p = bytes(h);
    p[0] = format;
    p[1] = byte1;
    // What this field means depends on the caller: format, colour and date tables pass the header
    // length, font tables the total length with the header included.
    BYTEputShortBE(lengthField, p + 6);
    BYTEputLongBE(dataLength, p + 8);
    if (ones) {
        BYTEputLongBE(1, p + 12);
        BYTEputLongBE(1, p + 20);
    }
    return h;
}

str255 nameText(const char* name)
{
    str255 s;
    s.set(name, STRtagInternal);
    return s;
}

void loadText(int id, strxxx& out) { RESloadStringConv(id, out, STRtagInternal); }

const char* const formatNames[4] = {"#NFORMS", "#BFORMS", "#TFORMS", "#MASKS"};

}  // namespace

LIBsystemTables& LIBtables(tqappfile& library)
{
    // Created on first use and shared from then on. Functions that only read test systemTables
    // themselves, so asking for a value does not create an empty set.
    if (!library.systemTables)
        library.systemTables = std::make_shared<LIBsystemTables>();
    return *library.systemTables;
}

// ---- names ----

int LIBsystemTableKind(const strxxx& name)
{
    static const struct {
        const char* name;
        int kind;
    } names[] = {
        {"#WIWFONTS", 1},  {"#MAWFONTS", 2},     {"#O2WFONTS", 3},   {"#WIRFONTS", 4},  {"#MARFONTS", 5},
        {"#O2RFONTS", 6},  {"#COLORMAP", 7},     {"#COLORS", 8},     {"#MASKS", 9},     {"#TFORMS", 10},
        {"#DFORMS", 11},   {"#BFORMS", 12},      {"#WIWINDPOS", 13}, {"#WINDPOS", 14},  {"#O2WINDPOS", 15},
        {"#DEBUG", 16},    {"#EXTCOMPLIBS", 17}, {"#NFORMS", 18},    {"#LIBVARS", 19},  {"#EDITIONS", 20},
        {"#STYLES", 21},   {"#ICONS", 22},       {"#UXWFONTS", 23},  {"#UXRFONTS", 24}, {"#MXWFONTS", 25},
        {"#MXRFONTS", 26},
    };
    if (name.length() <= 2 || name.chars()[0] != '#')
        return 0;
    unsigned char second = name.chars()[1];
    // strchr also finds the terminating zero of its string, so a zero byte would pass as a listed
    // letter without the second test.
    if (!std::strchr("BCDEILMNOSTUW", second) || second == 0) {
        str80 editions;
        // The editions table can also go by a name taken from the texts. It is looked up here
        // only, when the second letter is not one that starts a fixed name. An empty text matches
        // nothing.
        loadText(textEditionsName, editions);
        return editions.length() && name.compare(editions) == 0 ? LIBtableEditions : 0;
    }
    for (const auto& n : names)
        if (n.name[1] == char(second) && name.compare(n.name, STRtagInternal) == 0)
            return n.kind;
    return 0;
}

const char* FMTformatTableName(int table) { return table >= 1 && table <= 4 ? formatNames[table - 1] : ""; }

// ---- loading ----

void LIBloadSystemTables(tqappfile& library)
{
    if (!library.isOpen())
        return;
    const LIBservices& s = LIBserviceTable();
    LIBloadFontTable(library, false);
    LIBloadFontTable(library, true);
    LIBloadColors(library);
    LIBloadDateFormats(library);
    if (s.colourMapReload)
        s.colourMapReload(library);
    for (int k = 1; k <= 4; ++k)
        FMTloadFormatTable(library, k);
    if (s.componentLibrariesReload)
        s.componentLibrariesReload(library);
    if (s.fieldStylesReload)
        s.fieldStylesReload(library);
}

// Reloads the one table that has this name, replacing what is in memory, including changes that
// were not saved. Names not listed here are ignored without an error.
void LIBreloadSystemTable(tqappfile& library, const strxxx& name)
{
    if (!library.isOpen())
        return;
    const LIBservices& s = LIBserviceTable();
    auto is = [&](const char* n) { return name.compare(n, STRtagInternal) == 0; };
    if (is("#WIRFONTS") || is("#WIWFONTS"))
        LIBloadFontTable(library, is("#WIRFONTS"));
    else if (is("#BFORMS"))
        FMTloadFormatTable(library, 2);
    else if (is("#NFORMS"))
        FMTloadFormatTable(library, 1);
    else if (is("#TFORMS"))
        FMTloadFormatTable(library, 3);
    else if (is("#MASKS"))
        FMTloadFormatTable(library, 4);
    else if (is("#DFORMS"))
        LIBloadDateFormats(library);
    else if (is("#COLORMAP")) {
        if (s.colourMapReload)
            s.colourMapReload(library);
    } else if (is("#COLORS"))
        LIBloadColors(library);
    else if (is("#EXTCOMPLIBS")) {
        if (s.componentLibrariesReload)
            s.componentLibrariesReload(library);
    } else if (is("#STYLES")) {
        if (s.fieldStylesReload)
            s.fieldStylesReload(library);
    }
}

// ---- table classes ----

int LIBreadTableBlock(tqappfile& library, const char* name, std::string& block)
{
    block.clear();
    int32_t number = 0;
    int kind = 0;
    // A library that is not open also gives errMissing. The write that a loader then tries ends
    // with LIBerrNotOpen in LIBfindOrCreateTable, so nothing is stored.
    if (!library.isOpen() || !library.findClassByName(nameText(name), number, kind, true, true))
        return errMissing;
    // A class of another kind may bear the name; its data must not be read as a table.
    if (kind != LIBkindSystemTable)
        return LIBerrTableKind;
    classdata d;
    if (int e = d.open(&library, number))
        return e;
    block = d.block;
    return 0;
}

// Gives the class number of the table, creating the class if needed. An existing class of another
// kind is an error and is left alone, so a write cannot replace its data.
int LIBfindOrCreateTable(tqappfile& library, const char* name, int32_t& number)
{
    if (!library.isOpen())
        return LIBerrNotOpen;
    str255 n = nameText(name);
    int kind = 0;
    if (library.findClassByName(n, number, kind, true, true))
        return kind == LIBkindSystemTable ? 0 : LIBerrTableKind;
    if (int e = library.createClass(n, LIBkindSystemTable, number))
        return e;
    // A new table carries the number of the library's stamp class when there is one.
    str255 stampName;
    loadText(textSystemStampClass, stampName);
    int32_t stamp = 0;
    int stampKind = 0;
    // The stamp is optional: with no name text, no such class or a class of another kind, the new
    // table simply goes without it.
    if (stampName.length() && library.findClassByName(stampName, stamp, stampKind, true, true) &&
        stampKind == kindStampClass) {
        fldvalbuf v;
        v.setLong(stamp);
        library.writeClassColumn(number, LIBcolSystemStamp, v);
    }
    // Reached only for a newly created table; one that already existed has returned above.
    if (const auto& told = LIBserviceTable().classChanged)
        told(library, number);
    return 0;
}

int LIBwriteTableBlock(tqappfile& library, const char* name, const std::string& block)
{
    int32_t number = 0;
    if (int e = LIBfindOrCreateTable(library, name, number))
        return e;
    // The inner block ends the life of d before dropClass runs, so the class is not dropped while
    // this function still has it open. The drop happens after a failed save too.
    int error = 0;
    {
        classdata d;
        error = d.open(&library, number);
        if (!error) {
            d.block = block;
            error = d.save();
        }
    }
    // The next reader sees the stored form.
    library.dropClass(number);
    return error;
}

// ---- format tables ----

std::string FMTpackFormatTable(const std::array<std::string, LIBformatEntries>& entries)
{
    std::string out(1, char(LIBformatEntries));
    for (const std::string& e : entries) {
        size_t n = std::min<size_t>(e.size(), LIBformatTextMax);
        out.push_back(char(n));
        out.append(e, 0, n);
    }
    return out;
}

// Reverse of FMTpackFormatTable. Entries are gathered in a local array first, so out is unchanged
// when the data is refused. Data that ends early between two entries is accepted, and the entries
// not reached are empty.
bool FMTunpackFormatTable(const unsigned char* data, int32_t length, std::array<std::string, LIBformatEntries>& out)
{
    if (!data || length <= 1 || data[0] != LIBformatEntries)
        return false;
    std::array<std::string, LIBformatEntries> read;
    int32_t at = 1;
    for (int i = 0; i < LIBformatEntries && at < length; ++i) {
        int32_t n = data[at++];
        if (n > length - at)
            return false;  // an entry that runs past the data: damaged
        // Only the copy is cut to LIBformatTextMax; the position moves on by the full stored
        // length, otherwise the next length byte would be taken from the middle of a text.
        read[size_t(i)].assign(reinterpret_cast<const char*>(data + at), size_t(std::min(n, LIBformatTextMax)));
        at += n;
    }
    out = read;
    return true;
}

void FMTdefaultFormatTable(tqappfile& library, int table)
{
    // Number of the first default text and count of texts for each table. Table 3, for instance,
    // takes 7 texts, 16090 to 16096.
    static const int firstText[4] = {16060, 16080, 16090, 16100};
    static const int counts[4] = {12, 8, 7, 13};
    if (table < 1 || table > 4)
        return;
    LIBsystemTables& t = LIBtables(library);
    // All entries are cleared first, because the defaults fill only the first few and older texts
    // would otherwise remain behind them.
    auto& entries = t.formats[table - 1];
    for (std::string& e : entries)
        e.clear();
    for (int i = 0; i < counts[table - 1]; ++i) {
        str255 text;
        loadText(firstText[table - 1] + i, text);
        entries[size_t(i)].assign(reinterpret_cast<const char*>(text.chars()),
                                  size_t(std::min(text.length(), LIBformatTextMax)));
    }
    t.formatsLoaded[table - 1] = true;
}

// Fills one format table from the library, or with defaults if the block is missing or does not
// pass the checks. Either way the table counts as loaded afterwards. After a damaged block, memory
// holds defaults while the file keeps its data until somebody saves the table.
void FMTloadFormatTable(tqappfile& library, int table)
{
    if (table < 1 || table > 4)
        return;
    LIBsystemTables& t = LIBtables(library);
    std::string block;
    int read = LIBreadTableBlock(library, formatNames[table - 1], block);
    bool ok = false;
    if (read == 0) {
        blockReader r(block);
        uint32_t header = r.u16(6), length = r.u32(8);
        // The header may be longer than LIBtableHeader, so the data is looked for at the stored
        // header length. The data itself is single bytes and needs no byte order handling.
        if (r.n >= size_t(LIBtableHeader) && header >= uint32_t(LIBtableHeader) && r.has(header, length))
            ok = FMTunpackFormatTable(r.p + header, int32_t(length), t.formats[table - 1]);
    }
    if (ok) {
        t.formatsLoaded[table - 1] = true;
        return;
    }
    FMTdefaultFormatTable(library, table);
    // Only a missing table is written: a damaged or newer one keeps what the file holds.
    if (read == errMissing)
        FMTsaveFormatTable(library, table);
}

int FMTsaveFormatTable(tqappfile& library, int table)
{
    if (table < 1 || table > 4)
        return 1;
    LIBsystemTables& t = LIBtables(library);
    // A table that was never loaded is empty in memory; saving it would wipe the stored formats.
    if (!t.formatsLoaded[table - 1])
        return 1;
    std::string data = FMTpackFormatTable(t.formats[table - 1]);
    std::string block = newHeader(3, 0, LIBtableHeader, LIBtableHeader, uint32_t(data.size()), false) + data;
    return LIBwriteTableBlock(library, formatNames[table - 1], block);
}

// Entry numbers start at 1. An empty entry still returns true with an empty text; false means a
// bad number or a table not loaded.
bool FMTgetFormat(tqappfile& library, int table, int n, strxxx& out)
{
    out.set("", STRtagInternal);
    if (table < 1 || table > 4 || n < 1 || n > LIBformatEntries || !library.systemTables ||
        !library.systemTables->formatsLoaded[table - 1])
        return false;
    const std::string& e = library.systemTables->formats[table - 1][size_t(n - 1)];
    out.set(e.data(), int(e.size()), STRtagInternal);
    return true;
}

// Changes the entry in memory only; FMTsaveFormatTable stores it. The text is converted in a copy
// and cut to LIBformatTextMax bytes, and a failed conversion leaves the old entry in place.
bool FMTsetFormat(tqappfile& library, int table, int n, const strxxx& text)
{
    if (table < 1 || table > 4 || n < 1 || n > LIBformatEntries || !library.systemTables ||
        !library.systemTables->formatsLoaded[table - 1])
        return false;
    str255 t;
    t = text;
    if (!t.convertCharset(STRtagInternal))
        return false;
    library.systemTables->formats[table - 1][size_t(n - 1)].assign(reinterpret_cast<const char*>(t.chars()),
                                                                   size_t(std::min(t.length(), LIBformatTextMax)));
    return true;
}

// Turns a format text into a reference: "0" and the entry number if the table holds it, else "1"
// and the text itself. A text equal to entry 12 becomes "012"; an unlisted "abc" becomes "1abc".
// Empty text stays empty, and the first of several equal entries wins.
bool FMTencodeFormatRef(tqappfile& library, int table, strxxx& text, bool date)
{
    if (!date && (table < 1 || table > 4))
        return false;
    if (text.length() == 0)
        return true;
    str255 given;
    given = text;
    given.convertCharset(STRtagInternal);
    int count = date ? LIBdateFormatCount(library) : LIBformatEntries;
    for (int i = 1; i <= count; ++i) {
        str255 entry;
        // Date entries are expanded to readable form, since the given text is readable and would
        // not match an encoded entry.
        if (date)
            LIBgetDateFormat(library, i, entry, true);
        else if (!FMTgetFormat(library, table, i, entry))
            break;
        // When the table is not loaded the loop ends at once and the text is kept as a literal,
        // not refused.
        if (entry.length() && entry.compare(given) == 0) {
            std::string ref = "0" + std::to_string(i);
            text.set(ref.c_str(), STRtagInternal);
            return true;
        }
    }
    str255 stored;
    stored.set("1", STRtagInternal);
    stored.concat(given);
    text = stored;
    return true;
}

// Validity is decided by the parser or mask compiler for that table, run on a copy in the system
// character set. An empty mask is valid, and so is anything for a table number not listed.
bool FMTisValidFormat(int table, const strxxx& text)
{
    str255 f;
    f = text;
    f.convertCharset(STRtagOs);
    switch (table) {
    case FMTtableNumbers: return FMTnumberFormat(f).error() == 0;
    case FMTtableBooleans: return FMTboolFormat(f).error() == 0;
    case FMTtableTexts: return FMTcharFormat(f).error() == 0;
    case FMTtableMasks: {
        if (f.length() == 0)
            return true;
        inputmask m;
        MASKcompile(m, f, false);
        return m.valid;
    }
    default: return true;
    }
}

bool FMTcheckFormat(int table, const strxxx& format, const strxxx& value)
{
    if (table < 1 || table > 3)
        return true;
    if (!FMTisValidFormat(table, format))
        return false;
    if (table != FMTtableNumbers || value.length() == 0)
        return true;
    // A number format takes numbers only.
    std::string v(reinterpret_cast<const char*>(value.chars()), size_t(value.length()));
    char* end = nullptr;
    std::strtod(v.c_str(), &end);
    // strtod must use the whole text: "125" ends at the terminating zero and passes, "12x" stops
    // at the x and fails, and for "abc" end stays at the start, which also fails.
    return end && end != v.c_str() && *end == '\0';
}

bool FMTcheckMask(const strxxx& mask, const strxxx& text)
{
    if (mask.length() == 0)
        return true;
    str255 m;
    m = mask;
    m.convertCharset(STRtagOs);
    inputmask compiled;
    MASKcompile(compiled, m, false);
    if (!compiled.valid)
        return false;
    str255 t;
    t = text;
    t.convertCharset(STRtagOs);
    // The text may not have more characters than the mask has input places, and the match must
    // cover all of it. An empty mask has accepted any text before this point.
    return t.length() <= compiled.inputs && MASKmatch(compiled, 0, t.chars(), t.length()) == t.length();
}

// ---- colours ----

void LIBdefaultColors(tqappfile& library)
{
    LIBsystemTables& t = LIBtables(library);
    t.colours.fill(LIBdefaultColour);
    t.coloursLoaded = true;
}

// The values are read through u32, so either byte order works. Any data length other than the two
// known ones, or data running past the block, gives the defaults.
void LIBloadColors(tqappfile& library)
{
    LIBsystemTables& t = LIBtables(library);
    std::string block;
    int read = LIBreadTableBlock(library, "#COLORS", block);
    if (read == 0) {
        blockReader r(block);
        uint32_t header = r.u16(6), length = r.u32(8);
        // 1026: count and the values; 1028 (older): count, two unused bytes, the values.
        uint32_t first = length == 1026 ? 2 : length == 1028 ? 4 : 0;
        if (first && header >= uint32_t(LIBtableHeader) && r.has(header, length)) {
            for (int n = 0; n < LIBcolourEntries; ++n)
                t.colours[size_t(n)] = r.u32(header + first + 4u * uint32_t(n));
            t.coloursLoaded = true;
            return;
        }
    }
    LIBdefaultColors(library);
    if (read == errMissing)
        LIBsaveColors(library);
}

int LIBsaveColors(tqappfile& library)
{
    LIBsystemTables& t = LIBtables(library);
    if (!t.coloursLoaded)
        return 1;
    std::string block = newHeader(4, 0, LIBtableHeader, LIBtableHeader, 1026, false);
    block.resize(size_t(LIBtableHeader) + 1026);
    unsigned char* p = bytes(block) + LIBtableHeader;
    // The count field holds 255 although values 0 to 255 follow, which makes 2 + 4 * 256 = 1026
    // bytes. Tables read in the 1028 layout are saved in this one.
    BYTEputShortBE(255, p);
    for (int n = 0; n < LIBcolourEntries; ++n)
        BYTEputLongBE(t.colours[size_t(n)], p + 2 + 4 * n);
    return LIBwriteTableBlock(library, "#COLORS", block);
}

// Entry 0 can be read with LIBgetColor but not set here. The change stays in memory until
// LIBsaveColors.
bool LIBsetColor(tqappfile& library, int n, uint32_t colour)
{
    if (n < 1 || n > 255 || !library.systemTables || !library.systemTables->coloursLoaded)
        return false;
    library.systemTables->colours[size_t(n)] = colour;
    return true;
}

uint32_t LIBgetColor(tqappfile& library, int n)
{
    if (n < 0 || n > 255 || !library.systemTables || !library.systemTables->coloursLoaded)
        return LIBdefaultColour;
    return library.systemTables->colours[size_t(n)];
}

// ---- editors ----

int FMTopenDateFormatEditor(tqappfile& library)
{
    if (int e = library.refuseHiddenClass(nameText("#DFORMS")))
        return e;
    const auto& open = LIBserviceTable().openTableEditor;
    // With no editor registered this returns 0, the same as success.
    return open ? open(library, 660) : 0;
}

int FMTopenFormatEditor(tqappfile& library, int table)
{
    if (table < 1 || table > 4)
        return 1;
    if (int e = library.refuseHiddenClass(nameText(formatNames[table - 1])))
        return e;
    const auto& open = LIBserviceTable().openTableEditor;
    // Editors are numbered 661 to 664 for tables 1 to 4; 660 is the one for date formats.
    return open ? open(library, 660 + table) : 0;
}

// ---- font tables ----

namespace {

// How defaults are made for one kind of font table: where the names start in the texts, whether
// the charset is asked from the installed fonts, and whether the report or the window font list
// applies.
struct fontTableKind {
    int kind;
    int firstText;  // 0: no defaults
    bool lookUp;
    bool report;
};

fontTableKind fontKindOf(int kind)
{
    switch (kind) {
    case LIBtableWindowFontsWin: return {kind, 18720, true, false};
    case LIBtableReportFontsWin: return {kind, 18730, true, true};
    case LIBtableWindowFontsMac: return {kind, 18740, false, false};
    case LIBtableReportFontsMac: return {kind, 18750, false, true};
    case LIBtableWindowFontsUnix: return {kind, 18700, false, false};
    case LIBtableReportFontsUnix: return {kind, 18710, false, true};
    case LIBtableWindowFontsMacX: return {kind, 18760, false, false};
    case LIBtableReportFontsMacX: return {kind, 18770, false, true};
    case LIBtableReportFontsOs2: return {kind, 0, false, true};
    default: return {kind, 0, false, false};
    }
}

// Each entry of the older layout takes 30 bytes: 28 for the name, one for the size and one for the
// charset. The 504 bytes checked by the reader must cover LIBtableHeader plus 30 * LIBfontUsed.
constexpr int oldFontTotal = 504;
constexpr int oldFontEntry = 30;
constexpr int oldFontName = 28;
constexpr uint8_t unknownCharset = 49;

const LSTcolumnDesc fontColumns[] = {
    {fftChar, 0, 80, 0},
    {fftInteger, 0, 0, 0},
    {fftInteger, 0, 0, 0},
    {20, 0, 0, 0},
};

}  // namespace

// Reads both font table layouts into rows. Row order is the font number, so blank rows are kept,
// not skipped. It returns false with out empty when the block is not understood.
bool FONTTABLEreadBlock(const std::string& block, std::vector<FONTTABLE::row>& out)
{
    out.clear();
    blockReader r(block);
    if (r.n < size_t(LIBtableHeader))
        return false;
    uint16_t total = r.u16(6);
    if (r.format() == 3) {
        // The older fixed layout: its total length reads 504 in either byte order.
        uint16_t other = uint16_t(total << 8 | total >> 8);
        if ((total != oldFontTotal && other != oldFontTotal) || !r.has(0, oldFontTotal))
            return false;
        for (int i = 0; i < LIBfontUsed; ++i) {
            const unsigned char* e = r.p + LIBtableHeader + oldFontEntry * i;
            FONTTABLE::row row;
            int n = 0;
            // A name that fills all 28 bytes has no terminating zero, so the length limit must end
            // the loop.
            while (n < oldFontName && e[n])
                ++n;
            row.name.set(e, n, STRtagInternal);
            row.size = e[28];
            row.charset = e[29];
            out.push_back(row);
        }
        return true;
    }
    // For this layout the 16-bit field is the total length, header included. The packed list is
    // what follows the header, so a total no larger than the header holds no list.
    if (r.format() != 4 || total <= LIBtableHeader || !r.has(0, total))
        return false;
    int error = 0;
    qlist* list = qlist::qlistFromData(r.p + LIBtableHeader, int32_t(total - LIBtableHeader), false, nullptr, error);
    if (!list)
        return false;
    // The list belongs to this function from here on and is deleted below even when unpacking
    // reported an error.
    bool ok = error == 0 && list->colCnt() >= 1;
    for (int32_t i = 1; ok && i <= list->rowCount(); ++i) {
        FONTTABLE::row row;
        fldvalbuf v;
        list->getColVal(i, 1, fftChar, 0, v);
        v.getChar(row.name);
        row.name.convertCharset(STRtagInternal);
        // A list with fewer columns is still read; size or charset then keeps the value a new row
        // starts with.
        if (list->colCnt() >= 2) {
            list->getColVal(i, 2, fftInteger, 0, v);
            row.size = v.getLong();
        }
        if (list->colCnt() >= 3) {
            list->getColVal(i, 3, fftInteger, 0, v);
            row.charset = v.getLong();
        }
        out.push_back(row);
    }
    delete list;
    if (!ok)
        out.clear();
    return ok;
}

// Packs the rows into a list block. An empty string means failure: no list, nothing to pack, or a
// total over 65535, which does not fit the 16-bit length field.
std::string FONTTABLEwriteBlock(const std::vector<FONTTABLE::row>& rows)
{
    qlist* list = qlist::newFromDef(fontColumns);
    if (!list)
        return {};
    for (const FONTTABLE::row& row : rows) {
        int32_t n = 0;
        if (list->addRow(&n) != 0)
            break;
        fldvalbuf v;
        v.setChar(row.name, 0);
        list->putColVal(n, 1, v);
        v.setLong(row.size);
        list->putColVal(n, 2, v);
        v.setLong(row.charset);
        list->putColVal(n, 3, v);
    }
    int32_t size = list->packedSize(false);
    std::string block;
    if (size > 0 && size + LIBtableHeader <= 0xFFFF) {
        block = newHeader(4, 0, LIBtableHeader, uint16_t(size + LIBtableHeader), 0, true);
        // packInto writes straight into the block, so the room given by packedSize must exist
        // first. Both calls pass the same flag to keep size and content in step.
        block.resize(size_t(LIBtableHeader + size));
        list->packInto(bytes(block) + LIBtableHeader, false);
    }
    delete list;
    return block;
}

// Loads the rows of any font table, or builds defaults. present is false only for a missing table,
// so a damaged one ends with present and fromDefaults both true, and LIBloadFontTable then leaves
// the file alone.
void FONTTABLE::open(tqappfile& library, const char* name)
{
    rows.clear();
    fromDefaults = false;
    fontTableKind k = fontKindOf(LIBsystemTableKind(nameText(name)));
    std::string block;
    int read = LIBreadTableBlock(library, name, block);
    present = read != errMissing;
    if (read == 0 && FONTTABLEreadBlock(block, rows))
        return;
    rows.clear();
    if (k.firstText)
        for (int i = 0; i < LIBfontUsed; ++i) {
            row r;
            loadText(k.firstText + i, r.name);
            // The first empty text ends the list, so a kind may have fewer than LIBfontUsed
            // defaults.
            if (!r.name.length())
                break;
            FONTtableEntry standard;
            FONTdefaultEntry(k.report, standard);
            r.size = standard.size;
            int32_t type = 0, installedCharset = 0, installedPitch = 0;
            r.charset = k.lookUp && FONTLIST::find(k.report, r.name, type, installedCharset, installedPitch)
                            ? installedCharset
                            : unknownCharset;
            rows.push_back(r);
        }
    fromDefaults = true;
}

// Builds the window or report font table, with entries numbered from 1. Positions without a named
// row get the standard font but stay undefined, so lookups always find usable values while saves
// skip them.
void LIBloadFontTable(tqappfile& library, bool report)
{
    LIBfontTable& t = LIBtables(library).fonts[report ? 1 : 0];
    FONTTABLE table;
    table.open(library, report ? "#WIRFONTS" : "#WIWFONTS");
    FONTtableEntry standard;
    FONTdefaultEntry(report, standard);
    const str80& defaultName = standard.name;
    const uint8_t defaultSize = standard.size, defaultCharset = standard.charset, defaultPitch = standard.pitch;
    for (int i = 1; i <= LIBfontEntries; ++i) {
        FONTtableEntry& e = t.entries[size_t(i)];
        e = FONTtableEntry{};
        const FONTTABLE::row* row =
            i <= LIBfontUsed && size_t(i) <= table.rows.size() ? &table.rows[size_t(i - 1)] : nullptr;
        if (row && row->name.length()) {
            e.defined = true;
            e.name = row->name;
            // The entry keeps the size in one byte, so 300 becomes 255 and a negative size becomes
            // 0.
            e.size = uint8_t(std::clamp<int32_t>(row->size, 0, 255));
            int32_t type = 0, charset = 0, pitch = 0;
            // For an installed font the charset of the system replaces the stored one, and the
            // pitch is known only in this case. Otherwise the stored charset is used.
            if (FONTLIST::find(report, row->name, type, charset, pitch)) {
                e.charset = uint8_t(charset);
                e.pitch = uint8_t(pitch);
            } else
                e.charset = uint8_t(row->charset);
        } else {
            e.name = defaultName;
            e.size = defaultSize;
            e.charset = defaultCharset;
            e.pitch = defaultPitch;
        }
    }
    // The index counts from 0 although entries count from 1, so a match at entry 3 gives 2. The
    // first match wins, and 0 stands when nothing matches.
    t.defaultIndex = 0;
    t.defaultSize = defaultSize;
    for (int i = 1; i <= LIBfontEntries; ++i) {
        const FONTtableEntry& e = t.entries[size_t(i)];
        if (e.name.compare(defaultName, true) == 0 && e.size == defaultSize) {
            t.defaultIndex = i - 1;
            t.defaultSize = e.size;
            break;
        }
    }
    t.loaded = true;
    if (table.fromDefaults && !table.present)
        LIBsaveFontTable(library, report);
}

int LIBsaveFontTable(tqappfile& library, bool report)
{
    LIBfontTable& t = LIBtables(library).fonts[report ? 1 : 0];
    if (!t.loaded)
        return 1;
    std::vector<FONTTABLE::row> rows;
    for (int i = 1; i <= LIBfontUsed; ++i) {
        const FONTtableEntry& e = t.entries[size_t(i)];
        if (!e.defined)
            continue;
        // Growing to i rows leaves blank rows for undefined entries in between, which keeps font
        // numbers intact: with only 1 and 3 defined, three rows are written and the second is
        // blank.
        rows.resize(size_t(i));
        FONTTABLE::row& r = rows[size_t(i - 1)];
        r.name = e.name;
        r.size = e.size;
        r.charset = e.charset;
    }
    std::string block = FONTTABLEwriteBlock(rows);
    if (block.empty())
        return LIBerrNoMemory;
    return LIBwriteTableBlock(library, report ? "#WIRFONTS" : "#WIWFONTS", block);
}

void FONTentryInit(FONTtableEntry& entry) { entry = FONTtableEntry{}; }

// Size and charset do not count: two entries with the same name and pitch are equal even at
// different sizes.
bool FONTentryEqual(const FONTtableEntry& a, const FONTtableEntry& b)
{
    return a.name.compare(b.name, false) == 0 && a.pitch == b.pitch;
}

void FONTgetTableEntryName(const FONTtables& tables, bool report, int number, strxxx& out)
{
    out.set("", STRtagInternal);
    if (number < 0 || number >= LIBfontUsed)
        return;
    // Numbers given by callers start at 0 and entries at 1, hence the added 1; number 0 is entry
    // 1. An undefined entry gives an empty name, not the standard font it holds.
    const FONTtableEntry& e = tables[report ? 1 : 0].entries[size_t(number + 1)];
    if (e.defined)
        out = e.name;
}

// Accepts only a face that the font list for that use finds, and takes pitch and charset from it.
// The size is reset to 10 for reports and 12 for windows, and LIBsaveFontTable must be called to
// store the change.
bool FONTsetTableEntry(FONTtables& tables, bool report, int number, const strxxx& face)
{
    int32_t type = 0, charset = 0, pitch = 0;
    if (number < 0 || number >= LIBfontUsed || !FONTLIST::find(report, face, type, charset, pitch))
        return false;
    FONTtableEntry& e = tables[report ? 1 : 0].entries[size_t(number + 1)];
    e.name = face;
    e.size = report ? 10 : 12;
    e.pitch = uint8_t(pitch);
    e.charset = uint8_t(charset);
    e.defined = true;
    return true;
}

// ---- date formats ----

namespace {

constexpr int dateCountOffset = 24;
constexpr int dateDefaultFirst = 16040;
constexpr int dateDefaultCount = 19;
constexpr int dateTypedMax = 31;
constexpr int datePartFirst = 16009;
constexpr int dateParts = 20;
constexpr unsigned char dateEnd = 1;

// Entries count from 1. The offset of entry n + 1 is also the end of entry n, which is how callers
// work out block sizes.
size_t dateEntryOffset(int n) { return size_t(LIBdateHeader + LIBdateEntrySize * (n - 1)); }

// Brings a block stored least significant byte first into the order kept in memory.
void swapDateBlock(std::string& block, int count)
{
    unsigned char* p = bytes(block);
    auto swap16 = [&](size_t o) { std::swap(p[o], p[o + 1]); };
    auto swap32 = [&](size_t o) {
        std::swap(p[o], p[o + 3]);
        std::swap(p[o + 1], p[o + 2]);
    };
    swap16(2);
    swap16(4);
    swap16(6);
    for (size_t o = 8; o <= 20; o += 4)
        swap32(o);
    swap16(dateCountOffset);
    for (int k = 1; k <= count; ++k)
        swap16(dateEntryOffset(k));
    p[0] &= uint8_t(~otherOrder);
}

// An encoded text ends with a mask byte and the byte 1, so it has at least two bytes. Readable
// text is told apart by not having that last byte.
bool isEncoded(const unsigned char* text, int length) { return length >= 2 && text[length - 1] == dateEnd; }

// Bits for the mask byte of an encoded format. Parts in one group share a bit, and part 18 sets
// three at once: 0x40 + 0x20 + 0x10 = 0x70. Parts not listed add nothing.
uint8_t groupBits(int part)
{
    if (part >= 1 && part <= 3)
        return 0x40;
    if (part >= 4 && part <= 6)
        return 0x20;
    if (part == 7 || part == 8)
        return 0x10;
    if (part == 11 || part == 12)
        return 0x08;
    if (part == 13)
        return 0x04;
    if (part == 14)
        return 0x02;
    if (part == 15)
        return 0x01;
    if (part == 18)
        return 0x70;
    return 0;
}

// Entry layout: four bytes left untouched here, the length at 4, the text from 5. The rest is
// zeroed first so a shorter text leaves nothing of the old one. The block must already reach past
// entry n, and text must not point into that entry.
void putDateEntry(std::string& block, int n, const unsigned char* text, int length)
{
    length = std::clamp(length, 0, LIBdateTextMax);
    unsigned char* e = bytes(block) + dateEntryOffset(n);
    std::memset(e + 4, 0, size_t(LIBdateEntrySize - 4));
    e[4] = uint8_t(length);
    std::memcpy(e + 5, text, size_t(length));
}

}  // namespace

// Names are read from the texts on the first call and kept for the whole run. Slot 0 is never
// filled, so a part number out of range gives an empty name.
const str15& LIBdatePartName(int part)
{
    static str15 names[dateParts + 1];
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        for (int i = 1; i <= dateParts; ++i) {
            str255 text;
            loadText(datePartFirst + i - 1, text);
            if (i == 1) {
                // The first text carries a prefix up to a tilde, which is removed before the name
                // is taken.
                int tilde = text.pos('~', STRtagInternal);
                if (tilde > 0)
                    text.deleet(1, tilde);
            }
            int n = 0;
            // The name is the start of the text up to a blank or an equals sign, at most five
            // characters: "ab=cd" gives "ab".
            while (n < text.length() && n < 5 && text.chars()[n] != ' ' && text.chars()[n] != '=')
                ++n;
            names[i].set(text.chars(), n, STRtagInternal);
        }
    }
    return names[part >= 1 && part <= dateParts ? part : 0];
}

// Replaces the first occurrence of each part name by one byte with its number, then adds the mask
// and the end byte. If parts 1, 4 and 7 occur, the mask is 0x40 + 0x20 + 0x10 = 0x70. Lower
// numbers are replaced first.
void LIBencodeDateFormat(const strxxx& text, strxxx& out)
{
    std::string t(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    uint8_t mask = 0;
    for (int i = 1; i <= dateParts; ++i) {
        const str15& name = LIBdatePartName(i);
        if (!name.length())
            continue;
        size_t at = t.find(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())));
        if (at == std::string::npos)
            continue;
        t.replace(at, size_t(name.length()), 1, char(i));
        mask |= groupBits(i);
    }
    // Cut before the two closing bytes are added, so the result has at most 33 bytes and keeps its
    // end marker. LIBdateTextMax must allow for that, or putDateEntry would cut the marker off.
    if (t.size() > size_t(dateTypedMax))
        t.resize(size_t(dateTypedMax));
    t.push_back(char(mask));
    t.push_back(char(dateEnd));
    out.set(t.data(), int(t.size()), STRtagInternal);
}

// Builds a whole date block from the texts, up to the first empty one. Entries are stored as
// readable text; LIBgetDateFormat encodes them when the encoded form is first asked for.
void LIBdefaultDateFormats(tqappfile& library)
{
    std::string block = newHeader(3, 13, LIBdateHeader, LIBdateHeader, 0, true);
    int count = 0;
    for (int i = 0; i < dateDefaultCount; ++i) {
        str255 text;
        loadText(dateDefaultFirst + i, text);
        if (!text.length())
            break;
        ++count;
        block.resize(dateEntryOffset(count + 1), '\0');
        putDateEntry(block, count, text.chars(), std::min(text.length(), dateTypedMax));
    }
    // Taken after the loop because each resize may move the block.
    unsigned char* p = bytes(block);
    BYTEputShortBE(uint16_t(count), p + dateCountOffset);
    BYTEputLongBE(uint32_t(LIBdateEntrySize * count), p + 8);
    LIBtables(library).dates = block;
}

void LIBloadDateFormats(tqappfile& library)
{
    LIBdatePartName(1);
    std::string block;
    int read = LIBreadTableBlock(library, "#DFORMS", block);
    if (read == 0) {
        blockReader r(block);
        uint32_t count = r.u16(dateCountOffset), length = r.u32(8);
        // Count and length must agree before anything is swapped or copied, because swapDateBlock
        // and the later getters trust the count to stay inside the block.
        if (r.n >= size_t(LIBdateHeader) && count <= uint32_t(LIBdateEntries) && count * LIBdateEntrySize == length &&
            r.has(LIBdateHeader, length)) {
            if (r.swapped)
                swapDateBlock(block, int(count));
            block.resize(dateEntryOffset(int(count) + 1));
            LIBtables(library).dates = block;
            return;
        }
    }
    LIBdefaultDateFormats(library);
    if (read == errMissing)
        LIBsaveDateFormats(library);
}

int LIBdateFormatCount(tqappfile& library)
{
    if (!library.systemTables || library.systemTables->dates.size() < size_t(LIBdateHeader))
        return 0;
    // Read directly, without a blockReader: the block in memory has already been brought to most
    // significant byte first.
    return BYTEgetShortBE(library.systemTables->dates.data() + dateCountOffset);
}

// With expand the format comes back readable, otherwise encoded. Asking for the encoded form of a
// readable entry also replaces that entry in memory, so this getter can change the block.
void LIBgetDateFormat(tqappfile& library, int n, strxxx& out, bool expand)
{
    out.set("", STRtagInternal);
    if (n < 1 || n > LIBdateFormatCount(library))
        return;
    std::string& block = library.systemTables->dates;
    const unsigned char* e = bytes(block) + dateEntryOffset(n);
    int length = std::min<int>(e[4], LIBdateTextMax);
    const unsigned char* text = e + 5;
    if (expand) {
        if (!isEncoded(text, length)) {
            out.set(text, length, STRtagInternal);
            return;
        }
        // The last two bytes, mask and end marker, are not part of the text. Bytes 1 to 20 become
        // part names, higher bytes are copied and zero is skipped.
        for (int i = 0; i < length - 2; ++i) {
            unsigned char ch = text[i];
            if (ch > dateParts)
                out.concat(&ch, 1, STRtagInternal);
            else if (ch > 0)
                out.concat(LIBdatePartName(ch));
        }
        return;
    }
    if (isEncoded(text, length)) {
        out.set(text, length, STRtagInternal);
        return;
    }
    str255 typed, encoded;
    typed.set(text, length, STRtagInternal);
    LIBencodeDateFormat(typed, encoded);
    putDateEntry(block, n, encoded.chars(), encoded.length());
    out = encoded;
}

// Sets one entry in memory, in the form given. A number above the count raises the count to it,
// and the numbers skipped over become empty entries.
bool LIBsetDateFormat(tqappfile& library, int n, const strxxx& text)
{
    if (n < 1 || n > LIBdateEntries || !library.systemTables)
        return false;
    std::string& block = library.systemTables->dates;
    if (block.size() < size_t(LIBdateHeader))
        return false;
    str255 t;
    t = text;
    if (!t.convertCharset(STRtagInternal))
        return false;
    if (n > LIBdateFormatCount(library)) {
        BYTEputShortBE(uint16_t(n), bytes(block) + dateCountOffset);
        if (block.size() < size_t(LIBdateEntrySize * n + 42))
            block.resize(size_t(LIBdateEntrySize * n + 344), '\0');
    }
    putDateEntry(block, n, t.chars(), t.length());
    return true;
}

int LIBsaveDateFormats(tqappfile& library)
{
    if (!library.systemTables || library.systemTables->dates.size() < size_t(LIBdateHeader))
        return 1;
    std::string& block = library.systemTables->dates;
    int count = LIBdateFormatCount(library);
    // Empty entries at the end are dropped, while those in between stay so that later ones keep
    // their numbers. With five entries of which 4 and 5 are empty, the count becomes 3, in memory
    // as well.
    while (count > 0 && bytes(block)[dateEntryOffset(count) + 4] == 0)
        --count;
    unsigned char* p = bytes(block);
    BYTEputShortBE(uint16_t(count), p + dateCountOffset);
    BYTEputShortBE(LIBdateHeader, p + 6);
    BYTEputLongBE(uint32_t(LIBdateEntrySize * count), p + 8);
    // The block in memory may be longer than its entries, so only the part up to the end of the
    // last counted entry is stored.
    std::string stored = block.substr(0, dateEntryOffset(count + 1));
    return LIBwriteTableBlock(library, "#DFORMS", stored);
}
