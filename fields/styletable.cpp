// The style table of a library: its lists, its stored form and the operations on styles,
// platforms and variants.
#include "fields/styletable.h"

#include <algorithm>

#include "core/byteorder.h"
#include "core/errors.h"
#include "library/libfile.h"
#include "library/systables.h"
#include "platform/shell.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// The older library values of a table.
enum : int { oldStyles = 24, oldNextStyle = 25, oldPlatforms = 26, oldNextPlatform = 27 };

constexpr int32_t longTextMax = 100000000;
constexpr int32_t binaryMax = 2147483632;
constexpr int itemKind = 4;
constexpr int itemOffset = 24;

const fftdesc& variantColumnType(int column)
{
    static const fftdesc integer{fftInteger, 0, 0}, text{fftChar, 0, 255}, row{fftList, 1, 0};
    if (column == STYLEvarFontName || column == STYLEvarPlatformName)
        return text;
    return column == STYLEvarProperties ? row : integer;
}

std::string lookupName(const std::string& name) { return name.substr(0, STYLEnameLength); }

std::string cellText(qlist& list, int32_t row, int column)
{
    fldvalbuf v;
    list.getColVal(row, column, fftChar, 0, v);
    str255 text;
    v.getChar(text);
    return std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
}

int32_t cellLong(qlist& list, int32_t row, int column)
{
    fldvalbuf v;
    list.getColVal(row, column, fftInteger, 0, v);
    return v.getLong();
}

int putLong(qlist& list, int32_t row, int column, int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    return list.putColVal(row, column, v);
}

int putText(qlist& list, int32_t row, int column, const std::string& text)
{
    fldvalbuf v;
    v.setChar(str255(text.c_str(), STRtagInternal), 0);
    return list.putColVal(row, column, v);
}

// Columns come into being in a variant list when they are first written.
void ensureColumns(qlist& list, int column)
{
    while (list.colCnt() < column) {
        int at = 0;
        fftdesc type = variantColumnType(list.colCnt() + 1);
        if (list.defineColumn(at, nullptr, &type, nullptr, nullptr, true) != 0)
            return;
    }
}

std::string packed(qlist* list)
{
    if (!list)
        return {};
    std::string bytes(size_t(list->packedSize(false)), '\0');
    list->packInto(reinterpret_cast<unsigned char*>(bytes.data()), false);
    return bytes;
}

std::unique_ptr<qlist> unpacked(const unsigned char* p, int32_t length)
{
    if (length <= 0)
        return nullptr;
    int error = 0;
    std::unique_ptr<qlist> list(qlist::qlistFromData(p, length, false, nullptr, error));
    return error ? nullptr : std::move(list);
}

std::unique_ptr<qlist> listOfValue(fldval& v)
{
    if (v.type() != fftList)
        return nullptr;
    qlist* list = v.getList(true, true, false);
    return std::unique_ptr<qlist>(list);
}

}  // namespace

int32_t STYLEplatformOfLetter(char letter)
{
    switch (letter) {
    case 'M': return 2;
    case 'N':
    case 'W': return 1;
    case 'U': return 3;
    case 'X': return 4;
    default: return 0;
    }
}

int16_t STYLEcurrentPlatform()
{
    switch (APPplatformLetter()) {
    case 'M':
    case 'P': return 2;
    case 'U': return 3;
    case 'X': return 4;
    case 'S': return 5;
    default: return 1;
    }
}

fldstyletable::fldstyletable(tqappfile* owner) : library(owner), currentPlatform(STYLEcurrentPlatform()) {}

void fldstyletable::initEmpty()
{
    static const LSTcolumnDesc styleColumns[] = {{fftInteger, 0, 0, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0},
                                                 {fftInteger, 0, 0, 0}, {fftList, 0, 0, 0},    {fftEmpty, 0, 0, 0}};
    static const LSTcolumnDesc platformColumns[] = {{fftInteger, 0, 0, 0}, {fftChar, 0, 255, 0}, {fftEmpty, 0, 0, 0}};
    styles.reset(qlist::newFromDef(styleColumns));
    platforms.reset(qlist::newFromDef(platformColumns));
    if (!styles || !platforms) {
        styles.reset();
        platforms.reset();
        return;
    }
    upgradeColumns();
    nextStyle = 1;
    nextPlatform = STYLEfirstUserPlatform;
    loaded = true;
    cache_.clear();
}

void fldstyletable::upgradeColumns()
{
    if (!styles || styles->colCnt() != STYLEcolVariants)
        return;
    const fftdesc columns[] = {
        {fftInteger, 0, 0}, {fftChar, 0, longTextMax}, {fftChar, 0, longTextMax}, {fftBinary, 255, binaryMax},
        {fftInteger, 0, 0}};
    for (const fftdesc& type : columns) {
        int at = 0;
        fftdesc t = type;
        if (styles->defineColumn(at, nullptr, &t, nullptr, nullptr, true) != 0)
            ERRoutOfMemory("Fldstyle", __LINE__);
    }
}

int32_t fldstyletable::findStyleByName(const std::string& name) const
{
    const std::string wanted = lookupName(name);
    for (int32_t r = 1; r <= styleCount(); ++r)
        if (lookupName(cellText(*styles, r, STYLEcolName)) == wanted)
            return r;
    return 0;
}

int32_t fldstyletable::findStyleByNumber(int32_t number) const
{
    for (int32_t r = 1; r <= styleCount(); ++r)
        if (cellLong(*styles, r, STYLEcolNumber) == number)
            return r;
    return 0;
}

int32_t fldstyletable::findPlatformByName(const std::string& name) const
{
    if (!platforms)
        return 0;
    const std::string wanted = lookupName(name);
    for (int32_t r = 1; r <= platforms->rowCount(); ++r)
        if (lookupName(cellText(*platforms, r, 2)) == wanted)
            return r;
    return 0;
}

int32_t fldstyletable::findPlatformByNumber(int32_t number) const
{
    if (!platforms)
        return 0;
    for (int32_t r = 1; r <= platforms->rowCount(); ++r)
        if (cellLong(*platforms, r, 1) == number)
            return r;
    return 0;
}

int32_t fldstyletable::getStyleLong(int32_t row, int column) const
{
    return row >= 1 && row <= styleCount() ? cellLong(*styles, row, column) : 0;
}

bool fldstyletable::getStyleText(int32_t row, int column, std::string& out) const
{
    out.clear();
    if (row < 1 || row > styleCount())
        return false;
    out = cellText(*styles, row, column);
    return true;
}

bool fldstyletable::setStyleLong(int32_t row, int column, int32_t value)
{
    if (row < 1 || row > styleCount())
        return false;
    if (column > STYLEcolVariants)
        upgradeColumns();
    invalidate(getStyleLong(row, STYLEcolNumber));
    return putLong(*styles, row, column, value) == 0;
}

std::unique_ptr<qlist> fldstyletable::variantsOf(int32_t row) const
{
    std::unique_ptr<qlist> list;
    if (row >= 1 && row <= styleCount()) {
        fldvalbuf v;
        styles->getColVal(row, STYLEcolVariants, fftList, 0, v);
        list = listOfValue(v);
    }
    return list ? std::move(list) : std::make_unique<qlist>();
}

bool fldstyletable::putVariants(int32_t row, qlist& variants)
{
    fldvalbuf v;
    v.setList(&variants, false, false);
    return styles->putColVal(row, STYLEcolVariants, v) == 0;
}

int32_t fldstyletable::findVariant(qlist& variants, int32_t platform) const
{
    if (platform == 0)
        platform = currentPlatform;
    if (variants.colCnt() < STYLEvarPlatform)
        return 0;
    for (int32_t r = 1; r <= variants.rowCount(); ++r)
        if (cellLong(variants, r, STYLEvarPlatform) == platform)
            return r;
    return 0;
}

int32_t fldstyletable::variantRow(int32_t row, int32_t platform, std::unique_ptr<qlist>& variants, bool add) const
{
    if (row < 1 || row > styleCount() || platform < 1)
        return 0;
    variants = variantsOf(row);
    int32_t at = findVariant(*variants, platform);
    if (at || !add)
        return at;
    ensureColumns(*variants, STYLEvarPlatform);
    if (variants->addRow(&at) != 0)
        ERRoutOfMemory("Fldstyle", __LINE__);
    putLong(*variants, at, STYLEvarPlatform, platform);
    if (platform >= STYLEfirstUserPlatform)
        if (int32_t p = findPlatformByNumber(platform)) {
            ensureColumns(*variants, STYLEvarPlatformName);
            putText(*variants, at, STYLEvarPlatformName, cellText(*platforms, p, 2));
        }
    return at;
}

bool fldstyletable::setVariantLong(int32_t row, int32_t platform, int column, int32_t value)
{
    std::unique_ptr<qlist> variants;
    int32_t at = variantRow(row, platform, variants, true);
    if (!at)
        return false;
    ensureColumns(*variants, column);
    putLong(*variants, at, column, value);
    invalidate(getStyleLong(row, STYLEcolNumber));
    return putVariants(row, *variants);
}

bool fldstyletable::setVariantText(int32_t row, int32_t platform, int column, const std::string& text)
{
    std::unique_ptr<qlist> variants;
    int32_t at = variantRow(row, platform, variants, true);
    if (!at)
        return false;
    ensureColumns(*variants, column);
    putText(*variants, at, column, text);
    invalidate(getStyleLong(row, STYLEcolNumber));
    return putVariants(row, *variants);
}

bool fldstyletable::getVariantLong(int32_t row, int32_t platform, int column, int32_t& value) const
{
    value = 0;
    std::unique_ptr<qlist> variants;
    int32_t at = variantRow(row, platform, variants, false);
    if (!at)
        return false;
    value = column <= variants->colCnt() ? cellLong(*variants, at, column) : 0;
    return true;
}

bool fldstyletable::addStyle(const std::string& name, int32_t& row, bool save)
{
    row = 0;
    if (!styles)
        initEmpty();
    if (!styles)
        return false;
    int32_t number = nextStyle > 0 ? nextStyle : 1;
    while (findStyleByNumber(number))
        ++number;
    if (styles->addRow(&row) != 0)
        ERRoutOfMemory("Fldstyle", __LINE__);
    putText(*styles, row, STYLEcolName, name);
    putLong(*styles, row, STYLEcolNumber, number);
    nextStyle = number + 1;
    if (save)
        STYLEsave(*library);
    return true;
}

bool fldstyletable::deleteStyle(int32_t number)
{
    int32_t row = findStyleByNumber(number);
    if (!row)
        return false;
    invalidate(number);
    styles->deleteRow(row);
    return true;
}

bool fldstyletable::deleteStyleByName(const std::string& name)
{
    int32_t row = findStyleByName(name);
    return row && deleteStyle(getStyleLong(row, STYLEcolNumber));
}

bool fldstyletable::renameStyle(int32_t row, const std::string& name)
{
    const size_t first = name.find_first_not_of(' ');
    if (row < 1 || row > styleCount() || first == std::string::npos)
        return false;
    const std::string trimmed = name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (int32_t other = findStyleByName(trimmed); other && other != row)
        return false;
    return putText(*styles, row, STYLEcolName, trimmed) == 0;
}

bool fldstyletable::addPlatform(const std::string& name, int32_t& row)
{
    row = 0;
    if (!platforms)
        initEmpty();
    if (!platforms)
        return false;
    int32_t number = std::max(nextPlatform, STYLEfirstUserPlatform);
    while (findPlatformByNumber(number))
        ++number;
    if (platforms->addRow(&row) != 0)
        ERRoutOfMemory("Fldstyle", __LINE__);
    putText(*platforms, row, 2, name);
    putLong(*platforms, row, 1, number);
    nextPlatform = number + 1;
    STYLEsave(*library);
    return true;
}

bool fldstyletable::deletePlatform(int32_t number)
{
    int32_t row = findPlatformByNumber(number);
    if (!row)
        return false;
    platforms->deleteRow(row);
    return true;
}

void fldstyletable::invalidate(int32_t number)
{
    for (qresolvedstyle& e : cache_)
        if (number == 0 || e.number == number)
            e = qresolvedstyle{};
    if (number == 0)
        cache_.clear();
}

const qresolvedstyle& fldstyletable::resolve(int32_t number)
{
    none_ = qresolvedstyle{};
    for (const qresolvedstyle& e : cache_)
        if (e.number == number && e.platform == currentPlatform)
            return e;
    const int32_t row = number ? findStyleByNumber(number) : 0;
    if (!row)
        return none_;
    std::unique_ptr<qlist> variants = variantsOf(row);
    int32_t at = findVariant(*variants, currentPlatform);
    if (!at && currentPlatform == 4)
        at = findVariant(*variants, 2);
    if (!at)
        return none_;
    qresolvedstyle e;
    e.number = number;
    e.platform = currentPlatform;
    e.flags = getStyleLong(row, STYLEcolFlags);
    auto value = [&](int column) { return column <= variants->colCnt() ? cellLong(*variants, at, column) : 0; };
    if (e.flags & STYLEfontName)
        e.fontName = variants->colCnt() >= STYLEvarFontName ? cellText(*variants, at, STYLEvarFontName) : "";
    e.fontSize = value(STYLEvarFontSize) & 0xFF;
    e.fontStyle = value(STYLEvarFontStyle) & 0xFF;
    e.align = value(STYLEvarAlign);
    e.textColour = uint32_t(value(STYLEvarTextColour));
    e.backColour = uint32_t(value(STYLEvarBackColour));
    e.foreColour = uint32_t(value(STYLEvarForeColour));
    e.pattern = value(STYLEvarPattern) & 0xFFFF;
    e.effect = value(STYLEvarEffect);
    e.borderColour = uint32_t(value(STYLEvarBorderColour));
    e.borderStyle = value(STYLEvarBorderStyle) & 0xFFFF;
    cache_.push_back(e);
    return cache_.back();
}

bool STYLEcopyStyle(fldstyletable& source, int32_t sourceNumber, fldstyletable& target, int32_t targetNumber,
                    int32_t sourcePlatform, int32_t targetPlatform)
{
    const int32_t from = source.findStyleByNumber(sourceNumber);
    const int32_t to = target.findStyleByNumber(targetNumber);
    if (!from || !to)
        return false;
    std::unique_ptr<qlist> variants = source.variantsOf(from);
    std::vector<int32_t> rows;
    if (sourcePlatform) {
        if (int32_t r = source.findVariant(*variants, sourcePlatform))
            rows.push_back(r);
        else
            return false;
    } else {
        for (int32_t r = 1; r <= variants->rowCount(); ++r)
            rows.push_back(r);
    }
    target.upgradeColumns();
    target.setStyleLong(to, STYLEcolFlags, source.getStyleLong(from, STYLEcolFlags));
    for (int32_t r : rows) {
        int32_t platform = sourcePlatform ? targetPlatform : cellLong(*variants, r, STYLEvarPlatform);
        if (!sourcePlatform && platform >= STYLEfirstUserPlatform) {
            // The same platform in the target: found by its name, or made there.
            const std::string name = variants->colCnt() >= STYLEvarPlatformName
                                         ? cellText(*variants, r, STYLEvarPlatformName)
                                         : std::string{};
            int32_t p = name.empty() ? 0 : target.findPlatformByName(name);
            if (!p && !name.empty())
                target.addPlatform(name, p);
            if (!p)
                continue;
            platform = cellLong(*target.platforms, p, 1);
        }
        target.setVariantLong(to, platform, STYLEvarPlatform, platform);
        for (int column = STYLEvarFontName; column <= std::min(variants->colCnt(), int(STYLEvarBorderStyle)); ++column) {
            if (column == STYLEvarPlatformName)
                continue;
            if (column == STYLEvarFontName)
                target.setVariantText(to, platform, column, cellText(*variants, r, column));
            else
                target.setVariantLong(to, platform, column, cellLong(*variants, r, column));
        }
    }
    return true;
}

// ---- the stored form

std::string STYLEpackTable(fldstyletable& table)
{
    const std::string s = packed(table.styles.get()), p = packed(table.platforms.get());
    std::string data(16 + s.size() + p.size(), '\0');
    auto* d = reinterpret_cast<unsigned char*>(data.data());
    BYTEputLongBE(uint32_t(table.nextStyle), d);
    BYTEputLongBE(uint32_t(table.nextPlatform), d + 4);
    BYTEputLongBE(uint32_t(s.size()), d + 8);
    std::copy(s.begin(), s.end(), data.begin() + 12);
    BYTEputLongBE(uint32_t(p.size()), d + 12 + s.size());
    std::copy(p.begin(), p.end(), data.begin() + 16 + std::ptrdiff_t(s.size()));
    // The item header: its kind, then the data's offset (16-bit) and length (32-bit), low byte first.
    std::string block(size_t(itemOffset), '\0');
    block[0] = char(itemKind);
    block[6] = char(itemOffset & 0xFF);
    block[7] = char(itemOffset >> 8);
    for (int i = 0; i < 4; ++i)
        block[size_t(8 + i)] = char(uint32_t(data.size()) >> (8 * i));
    return block + data;
}

bool STYLEunpackTable(const std::string& block, fldstyletable& table)
{
    if (block.size() < 12)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(block.data());
    const uint32_t offset = uint32_t(b[6]) | uint32_t(b[7]) << 8;
    const uint32_t length = uint32_t(b[8]) | uint32_t(b[9]) << 8 | uint32_t(b[10]) << 16 | uint32_t(b[11]) << 24;
    if (offset > block.size() || length > block.size() - offset || length < 16)
        return false;
    const unsigned char* d = b + offset;
    const uint32_t s = BYTEgetLongBE(d + 8);
    if (s > length - 16)
        return false;
    const uint32_t p = BYTEgetLongBE(d + 12 + s);
    if (p > length - 16 - s)
        return false;
    std::unique_ptr<qlist> styles = unpacked(d + 12, int32_t(s));
    std::unique_ptr<qlist> platforms = unpacked(d + 16 + s, int32_t(p));
    if ((s && !styles) || (p && !platforms))
        return false;
    fldstyletable fresh(table.library);
    fresh.initEmpty();
    table.nextStyle = int32_t(BYTEgetLongBE(d));
    table.nextPlatform = int32_t(BYTEgetLongBE(d + 4));
    table.styles = styles ? std::move(styles) : std::move(fresh.styles);
    table.platforms = platforms ? std::move(platforms) : std::move(fresh.platforms);
    table.loaded = false;
    table.invalidate(0);
    return true;
}

fldstyletable& STYLEtable(tqappfile& library)
{
    LIBsystemTables& tables = LIBtables(library);
    if (!tables.fieldStyles)
        tables.fieldStyles = std::make_shared<fldstyletable>(&library);
    return *static_cast<fldstyletable*>(tables.fieldStyles.get());
}

int STYLEsave(tqappfile& library)
{
    fldstyletable& table = STYLEtable(library);
    if (!table.styles)
        table.initEmpty();
    return LIBwriteTableBlock(library, "#STYLES", STYLEpackTable(table));
}

bool STYLEload(tqappfile& library)
{
    fldstyletable& table = STYLEtable(library);
    std::string block;
    if (LIBreadTableBlock(library, "#STYLES", block) == 0 && STYLEunpackTable(block, table))
        return true;
    // The older form: four library values.
    fldvalbuf v;
    library.readLibraryColumn(oldNextPlatform, v);
    const int32_t nextPlatform = v.type() == fftInteger || v.type() == fftNumber ? v.getLong() : 0;
    bool older = false;
    if (nextPlatform != 0) {
        fldvalbuf s, p, n;
        library.readLibraryColumn(oldStyles, s);
        library.readLibraryColumn(oldPlatforms, p);
        library.readLibraryColumn(oldNextStyle, n);
        std::unique_ptr<qlist> styles = listOfValue(s), platforms = listOfValue(p);
        if (styles && platforms) {
            table.initEmpty();
            table.styles = std::move(styles);
            table.platforms = std::move(platforms);
            table.nextStyle = n.getLong();
            table.nextPlatform = nextPlatform;
            table.loaded = false;
            older = true;
        }
    }
    if (!older)
        table.initEmpty();
    if (STYLEsave(library) != 0)
        return false;
    if (older) {
        fldvalbuf zero;
        zero.setLong(0);
        library.writeLibraryColumn(oldPlatforms, zero, false);
        library.writeLibraryColumn(oldStyles, zero, true);
    }
    return true;
}
