// The style table of a library: its lists, its stored form and the operations on styles,
// platforms and variants.
#include "fields/styletable.h"

#include <algorithm>
#include <functional>

#include "core/byteorder.h"
#include "core/errors.h"
#include "fields/attributes.h"
#include "fields/bobj.h"
#include "fields/field.h"
#include "fields/tree.h"
#include "platform/gdifonts.h"
#include "platform/wndborder.h"
#include "library/libfile.h"
#include "library/systables.h"
#include "platform/shell.h"
#include "platform/xwnd.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// The older library values of a table.
enum : int { oldStyles = 24, oldNextStyle = 25, oldPlatforms = 26, oldNextPlatform = 27 };

constexpr int32_t longTextMax = 100000000;
constexpr int32_t binaryMax = 2147483632;
constexpr int itemKind = 4;
// Length of the item header that STYLEpackTable writes, and so the place where its data starts.
// STYLEunpackTable takes the start from the header's own bytes instead.
constexpr int itemOffset = 24;

// The type follows from the column's number, counted from 1: text for the two names, a row for the
// property values, integer for the rest. ensureColumns relies on this when it adds columns in
// order.
const fftdesc& variantColumnType(int column)
{
    static const fftdesc integer{fftInteger, 0, 0}, text{fftChar, 0, 255}, row{fftList, 1, 0};
    if (column == STYLEvarFontName || column == STYLEvarPlatformName)
        return text;
    return column == STYLEvarProperties ? row : integer;
}

// Names are compared by their first STYLEnameLength bytes, so two longer names that agree that far
// count as the same. The comparison is exact, with upper and lower case kept apart.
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
    // The columns before the wanted one are made as well, since a column's type depends on its
    // place: a list with 3 columns asked for column 5 gets 4 and then 5. A failed definition ends
    // the loop quietly with fewer columns.
    while (list.colCnt() < column) {
        int at = 0;
        fftdesc type = variantColumnType(list.colCnt() + 1);
        if (list.defineColumn(at, nullptr, &type, nullptr, nullptr, true) != 0)
            return;
    }
}

// A missing list packs to no bytes at all. STYLEpackTable then stores the length 0, which
// STYLEunpackTable reads back as a list that was not there.
std::string packed(qlist* list)
{
    if (!list)
        return {};
    std::string bytes(size_t(list->packedSize(false)), '\0');
    list->packInto(reinterpret_cast<unsigned char*>(bytes.data()), false);
    return bytes;
}

// Null comes back both for an empty stretch and for bytes that cannot be read, so the caller has
// to look at the length to tell the two apart. The list is owned before the error is checked, so
// one returned along with an error is freed.
std::unique_ptr<qlist> unpacked(const unsigned char* p, int32_t length)
{
    if (length <= 0)
        return nullptr;
    int error = 0;
    std::unique_ptr<qlist> list(qlist::qlistFromData(p, length, false, nullptr, error));
    return error ? nullptr : std::move(list);
}

// The returned pointer owns the list taken from the value and frees it. A value of another type
// gives null, which the callers treat as no list.
std::unique_ptr<qlist> listOfValue(fldval& v)
{
    if (v.type() != fftList)
        return nullptr;
    qlist* list = v.getList(true, true, false);
    return std::unique_ptr<qlist>(list);
}

// The property values of a variant (column 14, a row); an empty row when it has none.
std::shared_ptr<qlist> propertyValuesOf(qlist& variants, int32_t at)
{
    std::unique_ptr<qlist> values;
    if (at >= 1 && variants.colCnt() >= STYLEvarProperties) {
        fldvalbuf v;
        variants.getColVal(at, STYLEvarProperties, fftList, 0, v);
        values = listOfValue(v);
    }
    // Callers can rely on a row that is not null, also for a variant that was made before it had
    // the column for property values.
    if (!values) {
        values = std::make_unique<qlist>();
        values->setIsRow(true);
    }
    return std::shared_ptr<qlist>(std::move(values));
}

// Cell k of a row of values, its columns made as the value's type when missing.
void putValue(qlist& row, int k, fldval& value)
{
    // Columns missing before k take the type of this value too: a row with 1 column that is given
    // an integer for column 3 gets integer columns 2 and 3. An empty value makes text columns,
    // because a column needs a real type.
    while (row.colCnt() < k) {
        fftdesc type{value.type() == fftEmpty ? fftChar : value.type(), int16_t(value.subtype()), 0};
        if (type.type == fftChar)
            type.length = longTextMax;
        int at = 0;
        if (row.defineColumn(at, nullptr, &type, nullptr, nullptr, true) != 0)  // the values it holds stay
            ERRoutOfMemory("Fldstyle", __LINE__);
    }
    row.putColValGrow(1, k, value, false);
}

// Column k of a row of values; false when it has no such column.
bool getValue(qlist* row, int k, fldval& out)
{
    if (!row || k < 1 || k > row->colCnt() || row->rowCount() < 1)
        return false;
    fldval* cell = row->getColValRef(1, k, false);
    if (!cell)
        return false;
    // The cell belongs to the row, which may be freed as soon as the caller returns, as in
    // propertyValueForPlatform. The own copy lets the value outlive it.
    out.assign(*cell);
    out.makeOwnCopy();
    return true;
}

}  // namespace

// Two letters share platform 1. The result 0 means that the letter has no platform here, and
// STYLEtableRow then gives up.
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

// Returns a copy of the style list in which a style keeps at most the one variant that fits the
// platform letter; the library's own table is not changed. Null comes back for an unknown letter,
// a failed copy, or a table that is neither in memory nor readable from the library's block.
std::unique_ptr<qlist> STYLEtableRow(tqappfile& library, char letter)
{
    const int32_t platform = STYLEplatformOfLetter(letter);
    if (!platform)
        return nullptr;
    fldstyletable& own = STYLEtable(library);
    fldstyletable read(&library);
    const fldstyletable* table = &own;
    // A table not yet in memory is read into the local one, so that asking for this copy does not
    // load the library's table as a side effect.
    if (!own.styles) {
        std::string block;
        if (LIBreadTableBlock(library, "#STYLES", block) != 0 || !STYLEunpackTable(block, read) || !read.styles)
            return nullptr;
        table = &read;
    }
    auto out = std::make_unique<qlist>();
    if (out->copyFrom(*table->styles) != 0)
        return nullptr;
    for (int32_t r = 1; r <= out->rowCount(); ++r) {
        std::unique_ptr<qlist> variants = table->variantsOf(r);
        int32_t keep = table->findVariant(*variants, platform);
        // Platform 4 borrows the variant of platform 2 when it has none of its own. resolve makes
        // the same choice, so the two must be changed together.
        if (!keep && platform == 4)
            keep = table->findVariant(*variants, 2);
        // Goes from the last row up, because deleting a row moves the later ones: with 3 rows and
        // keep 2, row 3 goes and then row 1. When keep is 0, no variant is left.
        for (int32_t v = variants->rowCount(); v >= 1; --v)
            if (v != keep)
                variants->deleteRow(v);
        fldvalbuf cell;
        // The cell takes over the list here, which is why the pointer is released. putVariants
        // does the opposite and leaves the list with its caller.
        cell.setList(variants.release(), true, false);
        out->putColVal(r, STYLEcolVariants, cell);
    }
    return out;
}

// Letters not listed count as platform 1. The result is taken once, in the constructor, and then
// serves as the platform meant by 0 in findVariant and setPropertyValue.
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

// Replaces both lists, so what the table held before is lost. Callers that bring lists of their
// own, such as STYLEload, put them in after this call.
void fldstyletable::initEmpty()
{
    static const LSTcolumnDesc styleColumns[] = {{fftInteger, 0, 0, 0}, {fftChar, 0, 255, 0}, {fftChar, 0, 255, 0},
                                                 {fftInteger, 0, 0, 0}, {fftList, 0, 0, 0},    {fftEmpty, 0, 0, 0}};
    static const LSTcolumnDesc platformColumns[] = {{fftInteger, 0, 0, 0}, {fftChar, 0, 255, 0}, {fftEmpty, 0, 0, 0}};
    styles.reset(qlist::newFromDef(styleColumns));
    platforms.reset(qlist::newFromDef(platformColumns));
    // The two lists exist together or not at all; a table with one of them would pass the tests
    // for the other part and fail later.
    if (!styles || !platforms) {
        styles.reset();
        platforms.reset();
        return;
    }
    upgradeColumns();
    nextStyle = 1;
    // Numbers below STYLEfirstUserPlatform are left to the built-in platforms, so a variant's
    // number alone tells whether it belongs to a platform that the user added.
    nextPlatform = STYLEfirstUserPlatform;
    loaded = true;
    invalidateCache(0);
}

void fldstyletable::upgradeColumns()
{
    // Adds the later columns only to a list that still ends with the variants. Once they are there
    // the count differs and a second call does nothing, so callers may use it freely before they
    // write such a column.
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

// Gives the first matching row, counted from 1, or 0 for none. The row is good only until rows are
// deleted; the style's number is what may be kept.
int32_t fldstyletable::findStyleByName(const std::string& name) const
{
    const std::string wanted = lookupName(name);
    for (int32_t r = 1; r <= styleCount(); ++r)
        if (lookupName(cellText(*styles, r, STYLEcolName)) == wanted)
            return r;
    return 0;
}

// Slots and cache entries hold the number, not the row, since deleting a style moves the rows
// after it. This search turns the number back into today's row, or 0.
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

// A row outside the list, 0 included, gives 0. Callers can therefore pass on the result of a
// search without testing it first.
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
    // The number is read before the cell is written. If the column written is the number itself,
    // the entry cached under the old number is the one that gets emptied.
    invalidateCache(getStyleLong(row, STYLEcolNumber));
    return putLong(*styles, row, column, value) == 0;
}

// Gives the caller a list of its own, empty when the row is bad or has no variants. Changes to it
// reach the table only through putVariants.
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

// Puts the list back into the style's cell; the caller still owns and frees it. Cache, storage and
// windows are left alone, which changedVariant takes care of when they matter.
bool fldstyletable::putVariants(int32_t row, qlist& variants)
{
    fldvalbuf v;
    v.setList(&variants, false, false);
    return styles->putColVal(row, STYLEcolVariants, v) == 0;
}

// Platform 0 means the current one. A list without the platform column has no variant to find, and
// 0 is returned before a cell is read.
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

// The last step of a change to a variant: the resolved entry is emptied, the list goes back into
// the style, the table is stored and the open windows hear of it. If the list cannot be put back,
// nothing is stored or announced.
bool fldstyletable::changedVariant(int32_t row, qlist& variants)
{
    const int32_t number = getStyleLong(row, STYLEcolNumber);
    invalidateCache(number);
    if (!putVariants(row, variants))
        return false;
    // While batch is set, neither the store nor the broadcast happens. copyStyle uses this to
    // write a variant column by column without one full save for each.
    if (library && !batch) {
        STYLEsave(*library);
        STYLEbroadcastChange(*library, number, false);
    }
    return true;
}

// Finds the variant of a platform and hands its list out in variants. With add, a missing one is
// made, but just in that list: the caller must put the list back. The mark added is only ever set
// to true, so the caller has to start it as false.
int32_t fldstyletable::variantRow(int32_t row, int32_t platform, std::unique_ptr<qlist>& variants, bool add,
                                  bool* added) const
{
    if (row < 1 || row > styleCount() || platform < 1)
        return 0;
    variants = variantsOf(row);
    int32_t at = findVariant(*variants, platform);
    if (at || !add)
        return at;
    ensureColumns(*variants, STYLEvarPlatform);
    if (added)
        *added = true;
    if (variants->addRow(&at) != 0)
        ERRoutOfMemory("Fldstyle", __LINE__);
    putLong(*variants, at, STYLEvarPlatform, platform);
    // A variant of a user platform also carries the platform's name, because the number means
    // something only within its own table. copyStyleRecord finds the platform by this name.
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
    bool added = false;
    int32_t at = variantRow(row, platform, variants, true, &added);
    if (!at)
        return false;
    ensureColumns(*variants, column);
    // An unchanged value is not stored again, unless the variant is new. A new variant given the
    // value 0 reads as 0 already, and without the test of added it would never reach the table.
    if (cellLong(*variants, at, column) == value && !added)
        return true;
    putLong(*variants, at, column, value);
    return changedVariant(row, *variants);
}

bool fldstyletable::setVariantText(int32_t row, int32_t platform, int column, const std::string& text)
{
    std::unique_ptr<qlist> variants;
    bool added = false;
    int32_t at = variantRow(row, platform, variants, true, &added);
    if (!at)
        return false;
    ensureColumns(*variants, column);
    // The stored text is compared with the first 255 bytes of the new one, since a longer text
    // could never equal what the cell gives back and would be stored anew at each call.
    if (cellText(*variants, at, column) == text.substr(0, 255) && !added)
        return true;
    putText(*variants, at, column, text);
    return changedVariant(row, *variants);
}

// False means that there is no variant for the platform. True with the value 0 can also mean that
// the variant exists but its list has not grown to that column.
bool fldstyletable::getVariantLong(int32_t row, int32_t platform, int column, int32_t& value) const
{
    value = 0;
    std::unique_ptr<qlist> variants;
    int32_t at = variantRow(row, platform, variants, false, nullptr);
    if (!at)
        return false;
    value = column <= variants->colCnt() ? cellLong(*variants, at, column) : 0;
    return true;
}

namespace {

// A new row of a list numbered from its counter on (numbers in use are skipped): column 1 the
// number, column 2 the name; the counter moves past the number given.
int32_t addNumbered(qlist& list, int32_t& counter, int32_t first, const std::string& name,
                    const std::function<bool(int32_t)>& taken)
{
    // Starts at the counter, but not below first, and steps over numbers in use: with the counter
    // at 5 and both 5 and 6 taken, the row gets 7 and the counter becomes 8.
    int32_t number = std::max(counter, first);
    while (taken(number))
        ++number;
    int32_t row = 0;
    if (list.addRow(&row) != 0)
        ERRoutOfMemory("Fldstyle", __LINE__);
    putText(list, row, 2, name);
    putLong(list, row, 1, number);
    counter = number + 1;
    return row;
}

}  // namespace

// Makes the table when there is none yet and hands out the new row. With save false the style is
// added in memory only, which lets a caller set further values before it stores them.
bool fldstyletable::addStyle(const std::string& name, int32_t& row, bool save)
{
    row = 0;
    if (!styles)
        initEmpty();
    if (!styles)
        return false;
    row = addNumbered(*styles, nextStyle, 1, name, [this](int32_t n) { return findStyleByNumber(n) != 0; });
    if (save && library)
        STYLEsave(*library);
    return true;
}

bool fldstyletable::deleteStyle(int32_t number)
{
    int32_t row = findStyleByNumber(number);
    if (!row)
        return false;
    // The entry is emptied here because STYLEbroadcastChange leaves the cache alone when it is
    // told to clear. The row goes before the broadcast, so that windows looking the style up no
    // longer find it.
    invalidateCache(number);
    styles->deleteRow(row);
    if (library) {
        STYLEsave(*library);
        STYLEbroadcastChange(*library, number, true);
    }
    return true;
}

// Goes by way of the number, so that the cache, the stored table and the windows are treated as in
// deleteStyle.
bool fldstyletable::deleteStyleByName(const std::string& name)
{
    int32_t row = findStyleByName(name);
    return row && deleteStyle(getStyleLong(row, STYLEcolNumber));
}

bool fldstyletable::deletePlatformByName(const std::string& name)
{
    const int32_t row = findPlatformByName(name);
    return row && deletePlatform(getPlatformNumber(row));
}

// Blanks at both ends are cut first: "  Head one " becomes "Head one". A name of blanks alone is
// refused, and so is one that another row has; the row's own present name is accepted.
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
    row = addNumbered(*platforms, nextPlatform, STYLEfirstUserPlatform, name,
                      [this](int32_t n) { return findPlatformByNumber(n) != 0; });
    if (library)
        STYLEsave(*library);
    return true;
}

bool fldstyletable::deletePlatform(int32_t number)
{
    int32_t row = findPlatformByNumber(number);
    if (!row)
        return false;
    platforms->deleteRow(row);
    // Variants refer to the platform by number, so they go along with it. A variant left behind
    // would come to life again if the number were ever given to another platform.
    for (int32_t r = 1; r <= styleCount(); ++r) {
        std::unique_ptr<qlist> variants = variantsOf(r);
        if (int32_t at = findVariant(*variants, number)) {
            variants->deleteRow(at);
            putVariants(r, *variants);
        }
    }
    // Clears the whole cache, because variants of many styles may have gone at once.
    invalidateCache(0);
    if (library)
        STYLEsave(*library);
    return true;
}

bool fldstyletable::renamePlatform(int32_t number, const std::string& name)
{
    const int32_t row = findPlatformByNumber(number);
    if (!row || name.find_first_not_of(' ') == std::string::npos)
        return false;
    if (int32_t other = findPlatformByName(name); other && other != row)
        return false;
    putText(*platforms, row, 2, name);
    // The variants carry the name too: copies between libraries find their platform by it.
    for (int32_t r = 1; r <= styleCount(); ++r) {
        std::unique_ptr<qlist> variants = variantsOf(r);
        // A variant list without the name column is left as it is; only the lists that were really
        // changed are put back.
        if (int32_t at = findVariant(*variants, number); at && variants->colCnt() >= STYLEvarPlatformName) {
            putText(*variants, at, STYLEvarPlatformName, name);
            putVariants(r, *variants);
        }
    }
    if (library)
        STYLEsave(*library);
    return true;
}

int32_t fldstyletable::getPlatformNumber(int32_t row) const
{
    return platforms && row >= 1 && row <= platforms->rowCount() ? cellLong(*platforms, row, 1) : 0;
}

std::string fldstyletable::getPlatformName(int32_t row) const
{
    return platforms && row >= 1 && row <= platforms->rowCount() ? cellText(*platforms, row, 2) : std::string();
}

// Number 0 empties the whole cache. Entries are emptied in place and not erased, since slots keep
// their position as cacheIndex and the codes of putProperties contain it; erasing one would make
// later positions point at other styles.
void fldstyletable::invalidateCache(int32_t number)
{
    for (qresolvedstyle& e : cache_)
        if (number == 0 || e.number == number)
            e = qresolvedstyle{};
}

// Counts places from 1, as cacheIndex does, so 0 can mean none. The entry returned may be an
// emptied one, and the caller has to look at its number.
const qresolvedstyle* fldstyletable::cached(int32_t index) const
{
    return index >= 1 && size_t(index) <= cache_.size() ? &cache_[size_t(index - 1)] : nullptr;
}

// ---- bound styles and their further properties

void fldstyletable::changedStyle(int32_t row)
{
    // Used after changes to the style row itself. It empties the resolved entry and tells the
    // windows, but unlike changedVariant it does not store the table.
    const int32_t number = getStyleLong(row, STYLEcolNumber);
    invalidateCache(number);
    if (library && !batch)
        STYLEbroadcastChange(*library, number, false);
}

// The cell holds the kind plus 1, so that 0 can stand for an unbound style: kind 14 is stored as
// 15, and 255 is how callers ask for none. The two names are compared for kind 14 alone.
bool fldstyletable::bindingMatches(int32_t row, int32_t kind, const std::string& componentLibrary,
                                   const std::string& component) const
{
    if (row < 1 || row > styleCount() || getStyleLong(row, STYLEcolBoundKind) != (kind == 255 ? 0 : kind + 1))
        return false;
    std::string lib, name;
    getStyleText(row, STYLEcolComponentLibrary, lib);
    getStyleText(row, STYLEcolComponent, name);
    return kind != 14 || (lib == componentLibrary && name == component);
}

bool fldstyletable::setBinding(int32_t row, int32_t kind, const std::string& componentLibrary,
                               const std::string& component)
{
    if (row < 1 || row > styleCount())
        return false;
    upgradeColumns();
    // Binding a style again to what it is bound to succeeds and changes nothing. Any other binding
    // has to be taken off with clearBinding first, otherwise this call is refused.
    if (bindingMatches(row, kind, componentLibrary, component))
        return true;
    if (getStyleLong(row, STYLEcolBoundKind) != 0)
        return false;
    // The flag and the binding go together: without STYLEproperties in the flags, applyStyle on a
    // field would pass over the further properties.
    putLong(*styles, row, STYLEcolFlags, getStyleLong(row, STYLEcolFlags) | STYLEproperties);
    putLong(*styles, row, STYLEcolBoundKind, kind == 255 ? 0 : kind + 1);
    putText(*styles, row, STYLEcolComponentLibrary, componentLibrary);
    putText(*styles, row, STYLEcolComponent, component);
    changedStyle(row);
    return true;
}

bool fldstyletable::clearBinding(int32_t row)
{
    if (getStyleLong(row, STYLEcolBoundKind) == 0)
        return false;
    putLong(*styles, row, STYLEcolFlags, getStyleLong(row, STYLEcolFlags) & ~STYLEproperties);
    // Empties the columns from the bound kind to the property list, with a null of the column's
    // own type in each. getStyleLong then reads the kind as 0, which is unbound.
    for (int column = STYLEcolBoundKind; column <= STYLEcolProperties; ++column) {
        fldvalbuf none;
        fftdesc type;
        styles->getColumnType(column, type);
        none.setNull(type.type, type.subtype);
        styles->putColVal(row, column, none);
    }
    changedStyle(row);
    return true;
}

// Undoes the shift by 1 of the stored kind. An unbound style gives 255, empty names and false, so
// the outputs are set in either case.
bool fldstyletable::getBinding(int32_t row, int32_t& kind, std::string& componentLibrary, std::string& component) const
{
    const int32_t bound = getStyleLong(row, STYLEcolBoundKind);
    kind = bound ? bound - 1 : 255;
    componentLibrary.clear();
    component.clear();
    if (!bound)
        return false;
    getStyleText(row, STYLEcolComponentLibrary, componentLibrary);
    getStyleText(row, STYLEcolComponent, component);
    return true;
}

// variantRow makes the row just in the caller's list, so a new one is put into the table at once.
// An existing variant causes no write, and nothing is stored or announced here.
int32_t fldstyletable::findOrAddVariant(int32_t row, int32_t platform, std::unique_ptr<qlist>& variants)
{
    bool added = false;
    const int32_t at = variantRow(row, platform, variants, true, &added);
    if (at && added)
        putVariants(row, *variants);
    return at;
}

// Four bytes stand for one property, the id and then the type, high byte first: 01 D2 00 01 is id
// 466 with type 1. Fewer than four bytes at the end are ignored, and a table without the column
// gives an empty list.
std::vector<qstyleproperty> fldstyletable::readPropertyList(int32_t row) const
{
    std::vector<qstyleproperty> list;
    if (row < 1 || row > styleCount() || styles->colCnt() < STYLEcolProperties)
        return list;
    fldvalbuf v;
    styles->getColVal(row, STYLEcolProperties, fftBinary, 255, v);
    // Room for 4096 properties. addProperty stops at STYLEcodeProperties, the number that a
    // property code can express.
    std::vector<unsigned char> bytes(4 * 4096);
    int32_t length = 0;
    v.getBinary(int32_t(bytes.size()), bytes.data(), length);
    for (int32_t at = 0; at + 4 <= length; at += 4)
        list.push_back({int16_t(BYTEgetShortBE(&bytes[size_t(at)])), int16_t(BYTEgetShortBE(&bytes[size_t(at + 2)]))});
    return list;
}

// Writes the form that readPropertyList reads, so a change to one needs the same change in the
// other. The cached copy of the list is not touched; changedStyle has to follow.
bool fldstyletable::putPropertyList(int32_t row, const std::vector<qstyleproperty>& list)
{
    std::vector<unsigned char> bytes(list.size() * 4);
    for (size_t i = 0; i < list.size(); ++i) {
        BYTEputShortBE(uint16_t(list[i].id), &bytes[i * 4]);
        BYTEputShortBE(uint16_t(list[i].type), &bytes[i * 4 + 2]);
    }
    fldvalbuf v;
    v.setData(fftBinary, bytes.data(), int32_t(bytes.size()), 255);
    return styles->putColVal(row, STYLEcolProperties, v) == 0;
}

// The position counts from 1, and 0 means not listed. The same number is the column of the value
// in a variant's row, which is how the list and the values are matched.
int fldstyletable::findProperty(int32_t row, int16_t id) const
{
    const std::vector<qstyleproperty> list = readPropertyList(row);
    for (size_t i = list.size(); i > 0; --i)
        if (list[i - 1].id == id)
            return int(i);
    return 0;
}

// One path for reading and writing a value. Reading a platform without a variant succeeds with an
// empty text value; writing makes the variant first. The caller empties the cache afterwards,
// since this method does not.
bool fldstyletable::propertyValueForPlatform(int32_t row, int32_t platform, int index, fldval& value, bool write)
{
    std::unique_ptr<qlist> variants;
    const int32_t at = variantRow(row, platform, variants, write, nullptr);
    if (!write) {
        if (!at) {
            value.setNull(fftChar, 0);
            return true;
        }
        std::shared_ptr<qlist> values = propertyValuesOf(*variants, at);
        return getValue(values.get(), index, value);
    }
    if (!at)
        return false;
    ensureColumns(*variants, STYLEvarProperties);
    std::shared_ptr<qlist> values = propertyValuesOf(*variants, at);
    putValue(*values, index, value);
    fldvalbuf cell;
    cell.setList(values.get(), false, true);
    // Two steps lead back to the table: the row of values goes into the variant's cell, then the
    // variant list into the style's. Both are detached lists, and leaving out either step would
    // lose the value.
    variants->putColVal(at, STYLEvarProperties, cell);
    return putVariants(row, *variants);
}

bool fldstyletable::addProperty(int32_t row, int16_t id, int16_t type, fldval& value)
{
    if (row < 1 || row > styleCount() || id < 1)
        return false;
    upgradeColumns();
    std::vector<qstyleproperty> list = readPropertyList(row);
    int index = findProperty(row, id);
    bool ok = true;
    // A property that the style already lists gets the new value for the current platform only,
    // and its type stays as it was. A new one is listed first, since its position decides the
    // column of the value.
    if (index) {
        ok = propertyValueForPlatform(row, currentPlatform, index, value, true);
    } else {
        if (int(list.size()) >= STYLEcodeProperties)
            return false;
        list.push_back({id, type});
        index = int(list.size());
        if (!putPropertyList(row, list))
            return false;
        // Every platform gets a variant holding the value.
        std::vector<int32_t> all{1, 2, 3, 4};
        for (int32_t p = 1; platforms && p <= platforms->rowCount(); ++p)
            all.push_back(cellLong(*platforms, p, 1));
        // The call stands before "&& ok" on purpose: written the other way round, the first
        // failure would keep the remaining platforms from getting their value.
        for (int32_t platform : all)
            ok = propertyValueForPlatform(row, platform, index, value, true) && ok;
    }
    putLong(*styles, row, STYLEcolStoredNumbers, 1);
    changedStyle(row);
    return ok;
}

bool fldstyletable::removeProperty(int32_t row, int16_t id)
{
    std::vector<qstyleproperty> list = readPropertyList(row);
    auto at = std::find_if(list.begin(), list.end(), [&](const qstyleproperty& p) { return p.id == id; });
    if (at == list.end())
        return false;
    list.erase(at);
    if (!putPropertyList(row, list))
        return false;
    changedStyle(row);
    return true;
}

bool fldstyletable::getPropertyValue(int32_t row, int32_t platform, int16_t id, fldval& out)
{
    const int index = findProperty(row, id);
    if (!index)
        return false;
    // The current platform is read from the resolved entry, so the fallback from platform 4 to
    // platform 2 applies to it as well. Other platforms are read straight from their own variant.
    if (platform == 0 || platform == currentPlatform) {
        const qresolvedstyle& e = resolve(getStyleLong(row, STYLEcolNumber));
        return getValue(e.values.get(), index, out);
    }
    return propertyValueForPlatform(row, platform, index, out, false);
}

// Platform 0 means the current one. The cache is emptied only after the value is in the table, so
// the next resolve picks up the new value.
bool fldstyletable::setPropertyValue(int32_t row, int32_t platform, int16_t id, fldval& value)
{
    const int index = findProperty(row, id);
    if (!index || !propertyValueForPlatform(row, platform ? platform : currentPlatform, index, value, true))
        return false;
    changedStyle(row);
    return true;
}

// Turns a code made by putProperties back into the value's text. With R for STYLEcodeRows, the
// code -(2 * R + 5) loses its sign; the remainder 5 is the cache place and the quotient 2 the
// property's position.
bool STYLEcomponentPropertyText(fldstyletable& table, int32_t code, std::string& text)
{
    text.clear();
    const int32_t magnitude = code < 0 ? -code : code;
    const int32_t place = magnitude % STYLEcodeRows, index = magnitude / STYLEcodeRows;
    if (index < 1 || index > STYLEcodeProperties || place < 1)
        return false;
    // Reads the cache as it stands and resolves nothing. After the style has changed, its place is
    // empty and the text is refused until a resolve has filled it again.
    const qresolvedstyle* e = table.cached(place);
    fldvalbuf v;
    if (!e || !e->number || index > int32_t(e->properties.size()) || !getValue(e->values.get(), index, v))
        return false;
    str255 t;
    v.getChar(t);
    text.assign(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    return true;
}

// Looks first at the place the caller remembers, then through the cache, then in the table, where
// it builds a new entry. The caller tells a miss by the number 0 in the result. The reference
// belongs to the table and must not be kept across changes to it.
const qresolvedstyle& fldstyletable::resolve(int32_t number, int32_t* hint)
{
    none_ = qresolvedstyle{};
    // An emptied entry has number 0, so without the first test a search for 0 would match a free
    // place. The platform is compared as well, because an entry holds the values of one variant.
    auto usable = [&](const qresolvedstyle& e) { return number && e.number == number && e.platform == currentPlatform; };
    if (hint && *hint >= 1 && size_t(*hint) <= cache_.size() && usable(cache_[size_t(*hint - 1)]))
        return cache_[size_t(*hint - 1)];
    for (size_t i = 0; i < cache_.size(); ++i)
        if (usable(cache_[i])) {
            if (hint)
                *hint = int32_t(i + 1);
            return cache_[i];
        }
    // The remembered place turned out to be of no use. It is set to 0 now, so that the early
    // returns below do not leave the caller with a place that belongs to another style.
    if (hint)
        *hint = 0;
    const int32_t row = number ? findStyleByNumber(number) : 0;
    if (!row)
        return none_;
    std::unique_ptr<qlist> variants = variantsOf(row);
    int32_t at = findVariant(*variants, currentPlatform);
    if (!at && currentPlatform == 4)
        at = findVariant(*variants, 2);
    // A style without a fitting variant counts as missing here and is not cached, so a variant
    // added later is found at once.
    if (!at)
        return none_;
    qresolvedstyle e;
    e.number = number;
    e.platform = currentPlatform;
    e.flags = getStyleLong(row, STYLEcolFlags);
    // Variant lists grow by need, so a column may not exist yet; its value then counts as 0.
    auto value = [&](int column) { return column <= variants->colCnt() ? cellLong(*variants, at, column) : 0; };
    if (e.flags & STYLEfontName)
        e.fontName = variants->colCnt() >= STYLEvarFontName ? cellText(*variants, at, STYLEvarFontName) : "";
    // Only the low byte of size and style is kept, so a stored size of 300 would come out as 44.
    // Pattern and border style keep 16 bits in the same way.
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
    e.boundKind = getStyleLong(row, STYLEcolBoundKind);
    e.properties = readPropertyList(row);
    if (!e.properties.empty())
        e.values = propertyValuesOf(*variants, at);
    // A place left by a changed style is taken again before the cache grows.
    auto freePlace = std::find_if(cache_.begin(), cache_.end(), [](const qresolvedstyle& c) { return c.number == 0; });
    if (freePlace == cache_.end())
        freePlace = cache_.insert(cache_.end(), e);
    else
        *freePlace = e;
    // Positions count from 1 for the caller: the first entry of the cache gives 1, and 0 stays
    // free for none.
    if (hint)
        *hint = int32_t(freePlace - cache_.begin() + 1);
    return *freePlace;
}

// With both platforms given, copies one variant; otherwise the whole style by way of
// copyStyleRecord. Both styles must exist already, so a caller makes the target first.
bool fldstyletable::copyStyle(fldstyletable& source, int32_t sourceNumber, fldstyletable& target, int32_t targetNumber,
                              int32_t sourcePlatform, int32_t targetPlatform)
{
    const int32_t from = source.findStyleByNumber(sourceNumber);
    const int32_t to = target.findStyleByNumber(targetNumber);
    if (!from || !to)
        return false;
    if (&source == &target && from == to && sourcePlatform == targetPlatform)
        return true;
    std::unique_ptr<qlist> variants = source.variantsOf(from);
    if (sourcePlatform && targetPlatform) {
        // One variant into the target's variant of that platform, made when the style has no values
        // for it yet (as assigning one value would); a platform the target does not know is refused.
        const int32_t r = source.findVariant(*variants, sourcePlatform);
        if (!r)
            return false;
        if (targetPlatform >= STYLEfirstUserPlatform && !target.findPlatformByNumber(targetPlatform))
            return false;
        // Keeps setVariantLong and setVariantText from storing and broadcasting after each column.
        target.batch = true;
        // Goes no further than the columns the source list really has. The platform's name is
        // passed over below, because the target's variant gets its own from variantRow.
        const int last = std::min(variants->colCnt(), int(STYLEvarBorderStyle));
        for (int column = STYLEvarFontName; column <= last; ++column) {
            if (column == STYLEvarPlatformName)
                continue;
            if (column == STYLEvarFontName)
                target.setVariantText(to, targetPlatform, column, cellText(*variants, r, column));
            else
                target.setVariantLong(to, targetPlatform, column, cellLong(*variants, r, column));
        }
        target.batch = false;
        return true;
    }
    // The whole style: the target keeps its number and name.
    if (!target.copyStyleRecord(to, source, from))
        return false;
    if (target.library && !target.batch)
        STYLEbroadcastChange(*target.library, targetNumber, false);
    return true;
}

bool fldstyletable::copyStyleRecord(int32_t row, fldstyletable& source, int32_t sourceRow)
{
    if (!styles || row < 1 || row > styleCount() || sourceRow < 1 || sourceRow > source.styleCount())
        return false;
    // Both tables need the later columns before cells are copied between them, or the binding and
    // the property list would have no place to go.
    source.upgradeColumns();
    upgradeColumns();
    std::unique_ptr<qlist> variants = source.variantsOf(sourceRow);
    for (int column : {int(STYLEcolText), int(STYLEcolFlags), int(STYLEcolBoundKind), int(STYLEcolComponentLibrary),
                       int(STYLEcolComponent), int(STYLEcolProperties), int(STYLEcolStoredNumbers)}) {
        if (column > source.styles->colCnt())
            continue;
        fldvalbuf v;
        source.styles->getColVal(sourceRow, column, 127, 0, v);
        styles->putColVal(row, column, v);
    }
    // Variants of user platforms go to this table's platform of the same name, made when missing.
    for (int32_t r = 1; r <= variants->rowCount(); ++r) {
        // User platform numbers are given out by each table for itself: the source's second one
        // may be the target's first. The variant is therefore renumbered through its name, while
        // built-in platforms keep their numbers.
        if (cellLong(*variants, r, STYLEvarPlatform) < STYLEfirstUserPlatform ||
            variants->colCnt() < STYLEvarPlatformName)
            continue;
        const std::string name = cellText(*variants, r, STYLEvarPlatformName);
        if (name.empty())
            continue;
        int32_t p = findPlatformByName(name);
        if (!p)
            addPlatform(name, p);
        if (p)
            putLong(*variants, r, STYLEvarPlatform, cellLong(*platforms, p, 1));
    }
    fldvalbuf v;
    v.setList(variants.get(), false, false);
    styles->putColVal(row, STYLEcolVariants, v);
    // Comes after the cells are written, and uses this table's number for the row, which the copy
    // leaves alone.
    invalidateCache(getStyleLong(row, STYLEcolNumber));
    return true;
}

// ---- the stored form

std::string STYLEpackTable(fldstyletable& table)
{
    // The data holds the two counters, then each list behind its length. With 100 bytes of styles
    // and 40 of platforms, the styles start at 12, the second length stands at 112, the platforms
    // start at 116, and the data is 156 bytes long, 180 with the header.
    const std::string s = packed(table.styles.get()), p = packed(table.platforms.get());
    std::string data(16 + s.size() + p.size(), '\0');
    auto* d = reinterpret_cast<unsigned char*>(data.data());
    // The numbers inside the data are stored high byte first, those in the header low byte first.
    // STYLEunpackTable depends on the same split.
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
    // Shifts out one byte at a time from the lowest: a length of 156 becomes 9C 00 00 00.
    for (int i = 0; i < 4; ++i)
        block[size_t(8 + i)] = char(uint32_t(data.size()) >> (8 * i));
    return block + data;
}

// Checks the lengths and reads both lists before it touches the table, so a block that is refused
// leaves the table as it was.
bool STYLEunpackTable(const std::string& block, fldstyletable& table)
{
    if (block.size() < 12)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(block.data());
    const uint32_t offset = uint32_t(b[6]) | uint32_t(b[7]) << 8;
    const uint32_t length = uint32_t(b[8]) | uint32_t(b[9]) << 8 | uint32_t(b[10]) << 16 | uint32_t(b[11]) << 24;
    // The order matters: only when the offset is known to lie within the block can the subtraction
    // not wrap. The 16 bytes are the two counters and the two lengths, which are there even with
    // empty lists.
    if (offset > block.size() || length > block.size() - offset || length < 16)
        return false;
    const unsigned char* d = b + offset;
    const uint32_t s = BYTEgetLongBE(d + 8);
    // Keeps the second length, which stands behind the styles, inside the data before it is read.
    // The subtraction cannot wrap, since length is at least 16 here.
    if (s > length - 16)
        return false;
    const uint32_t p = BYTEgetLongBE(d + 12 + s);
    if (p > length - 16 - s)
        return false;
    std::unique_ptr<qlist> styles = unpacked(d + 12, int32_t(s));
    std::unique_ptr<qlist> platforms = unpacked(d + 16 + s, int32_t(p));
    // A list of length 0 is allowed and replaced by an empty one below. A list that has bytes but
    // cannot be read makes the whole block fail.
    if ((s && !styles) || (p && !platforms))
        return false;
    fldstyletable fresh(table.library);
    fresh.initEmpty();
    table.nextStyle = int32_t(BYTEgetLongBE(d));
    table.nextPlatform = int32_t(BYTEgetLongBE(d + 4));
    table.styles = styles ? std::move(styles) : std::move(fresh.styles);
    table.platforms = platforms ? std::move(platforms) : std::move(fresh.platforms);
    table.loaded = false;
    table.invalidateCache(0);
    return true;
}

// The table is made on first use, without reading anything; STYLEload fills it. It lives in the
// library's system tables, so callers share one table and must not free it.
fldstyletable& STYLEtable(tqappfile& library)
{
    LIBsystemTables& tables = LIBtables(library);
    if (!tables.fieldStyles)
        tables.fieldStyles = std::make_shared<fldstyletable>(&library);
    return *static_cast<fldstyletable*>(tables.fieldStyles.get());
}

// Returns the result of the write, where 0 is success. A library without styles yet gets an empty
// table first, so there is something valid to pack.
int STYLEsave(tqappfile& library)
{
    fldstyletable& table = STYLEtable(library);
    if (!table.styles)
        table.initEmpty();
    return LIBwriteTableBlock(library, "#STYLES", STYLEpackTable(table));
}

void STYLEreload(libfile& library) { STYLEload(static_cast<tqappfile&>(library)); }

// Tries the block first, then the older values, and otherwise starts empty. In the last two cases
// the table is stored at once, so the next load finds the block.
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
    // The older form counts only when its counter is not 0 and both values really are lists; a
    // part of it is not enough.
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
    // Comes after the save has succeeded, so a failed write leaves the older values to be read
    // again. Once they hold 0 they are no lists any more and are not taken a second time.
    if (older) {
        fldvalbuf zero;
        zero.setLong(0);
        library.writeLibraryColumn(oldPlatforms, zero, false);
        library.writeLibraryColumn(oldStyles, zero, true);
    }
    return true;
}

// ---- styles on fields

namespace {

// The window value that holds a field's window effect.
constexpr int effectIndex = -22;
constexpr int32_t fieldFlags = STYLEallFlags;

struct attributeFlag {
    int id;
    int32_t flag;
};
// Ties attribute ids to the flag of what they set. Two ids lead to the font name flag, so refusing
// changes to the font covers both.
constexpr attributeFlag attributeFlags[] = {
    {465, STYLEfontName},   {690, STYLEfontName},      {466, STYLEfontSize},     {467, STYLEfontStyle},
    {468, STYLEalign},      {721, STYLEtextColour},    {464, STYLEbackColour},   {416, STYLEforeColour},
    {417, STYLEpattern},    {1019, STYLEeffect},       {720, STYLEborderColour}, {494, STYLEborderStyle},
};

constexpr int32_t textFlags = STYLEfontName | STYLEfontSize | STYLEfontStyle | STYLEalign | STYLEtextColour;

std::string fontNameOf(const fldbasic* f)
{
    qfnt font = FLDfontOf(f);
    char name[256] = {};
    uint16_t n = GDIgetFontName(&font, name, sizeof name);
    return std::string(name, std::min<size_t>(n, sizeof name));
}

// A field property as the style's further properties read and assign it.
bool fieldProperty(fldbasic* f, int id, int op, fldval* value, fldval& result)
{
    // The second call is made only when the first does not handle the id. False means that neither
    // did.
    return FLDattribute(f, id, op, value, result) || FLDtextAttribute(f, id, op, value, result);
}

// The table's applying mark, set while a style assigns its own values.
struct applyingMark {
    // Remembers the former state and puts that back, not simply false, so an inner mark does not
    // end an outer one. The destructor does it on whatever way the function is left.
    explicit applyingMark(fldstyletable& t) : table(t), was(t.applying) { t.applying = true; }
    ~applyingMark() { table.applying = was; }
    fldstyletable& table;
    bool was;
};

// The further properties of the style go into the field (recorded and assigned) and come back.
void recordProperties(fldbasic* f, const qresolvedstyle& e, qsavedattrs& s)
{
    applyingMark mark(STYLEtable(*f->styleSlot.library));
    s.propertyIds.clear();
    s.propertyValues = std::make_shared<qlist>();
    s.propertyValues->setIsRow(true);
    // A property that the field cannot give is recorded as a null. Skipping it would shift the
    // columns, and restoreProperties would then assign values to the wrong ids.
    for (const qstyleproperty& p : e.properties) {
        fldval own;
        if (!fieldProperty(f, p.id, FLDopGet, nullptr, own))
            own.setNull(fftChar, 0);
        s.propertyIds.push_back(p.id);
        putValue(*s.propertyValues, int(s.propertyIds.size()), own);
    }
}

// Assigns the style's further properties while the table is marked as applying; without the mark,
// refusesAttribute would turn these assignments down as well. The place is the style's position in
// the cache.
void putProperties(fldbasic* f, const qresolvedstyle& e, int32_t place)
{
    applyingMark mark(STYLEtable(*f->styleSlot.library));
    for (size_t k = 1; k <= e.properties.size(); ++k) {
        const qstyleproperty& p = e.properties[k - 1];
        fldvalbuf v, result;
        if (p.type == STYLEfontValueType) {
            // A component turns the code back into the name; past the limits a code would name
            // another style's value, so the field keeps its own.
            if (place < 1 || place >= STYLEcodeRows || k > size_t(STYLEcodeProperties))
                continue;
            // A font goes in as a negative code of position and cache place, not as a value:
            // property 2 of the style in place 5 gives -(2 * STYLEcodeRows + 5).
            // STYLEcomponentPropertyText reads it back.
            v.setLong(-(int32_t(k) * STYLEcodeRows + place));
        } else if (!getValue(e.values.get(), int(k), v))
            continue;
        fieldProperty(f, p.id, FLDopAssign, &v, result);
    }
}

void restoreProperties(fldbasic* f, const qsavedattrs& s)
{
    applyingMark mark(STYLEtable(*f->styleSlot.library));
    // Value k belongs to id k of the saved record, and not to the style's present list, which may
    // have changed since the values were recorded.
    for (size_t k = 1; k <= s.propertyIds.size(); ++k) {
        fldvalbuf v, result;
        if (getValue(s.propertyValues.get(), int(k), v))
            fieldProperty(f, s.propertyIds[k - 1], FLDopAssign, &v, result);
    }
}

// Finds the field's style through the library in the slot, which need not be the field's own. The
// remembered place makes repeated calls cheap, and null means that nothing can be applied.
const qresolvedstyle* styleOf(fldbasic* f)
{
    qstyleslot& slot = f->styleSlot;
    if (!slot.number || !slot.library)
        return nullptr;
    const qresolvedstyle& e = STYLEtable(*slot.library).resolve(slot.number, &slot.cacheIndex);
    return e.number ? &e : nullptr;
}

// Puts values into the field: the text attributes, colours and pattern, the window effect and
// the border, for the flags given.
void put(fldbasic* f, int32_t flags, const std::string& fontName, uint32_t font, uint8_t extra, uint16_t size,
         uint8_t style, uint32_t align, uint32_t textColour, uint32_t back, uint32_t fore, uint16_t pattern,
         uint32_t effect, uint32_t borderColour, int16_t borderStyle, bool byName, bool redraw)
{
    if (flags & textFlags) {
        // Starts from what the field has now, so the text attributes whose flags are not set go
        // back unchanged when the whole set is written.
        FLDtextSpec spec = f->textSpec;
        if (flags & STYLEfontName) {
            // A style names its font, and the number is looked up. On restoring, byName is false
            // and the saved number and extra are used directly.
            if (byName && !fontName.empty()) {
                qfnt q = FLDfontOf(f);
                GDIsetFontName(&q, fontName.data(), uint16_t(std::min<size_t>(fontName.size(), 255)));
                spec.font = q.number;
                spec.extra = q.extra;
                if (!spec.size)
                    spec.size = q.size;
            } else {
                spec.font = font;
                spec.extra = extra;
            }
        }
        if (flags & STYLEfontSize)
            spec.size = size;
        if (flags & STYLEfontStyle)
            spec.style = style;
        if (flags & STYLEalign)
            spec.property = align;
        if (flags & STYLEtextColour)
            spec.colour = textColour;
        FLDsetTextSpec(f, spec);
    }
    // The three values are set by one call, so those without a flag are passed as the field
    // already has them.
    if (flags & (STYLEbackColour | STYLEforeColour | STYLEpattern))
        FLDsetColours(f, (flags & STYLEpattern) ? pattern : f->pattern, (flags & STYLEbackColour) ? back : f->background,
                      (flags & STYLEforeColour) ? fore : f->foreground);
    // Effect and border belong to the field's window. Without one these steps are skipped, while
    // text attributes and colours are still set.
    if ((flags & STYLEeffect) && f->fieldWindow)
        WNDsetWindowLong(f->fieldWindow, effectIndex, effect);
    if ((flags & (STYLEborderColour | STYLEborderStyle)) && f->fieldWindow) {
        WNDborderStruct b;
        // The present border is read first and written back whole, so setting the colour alone
        // keeps the style, and the other way round.
        WNDgetBorderSpec(f->fieldWindow, &b);
        if (flags & STYLEborderColour)
            b.pen.colour = borderColour;
        if (flags & STYLEborderStyle)
            b.kind = borderStyle;
        WNDsetBorderSpec(f->fieldWindow, &b, redraw ? 1 : 0);
    }
    if (redraw && flags)
        f->invalidateRect(nullptr);
}

}  // namespace

// The answer 0 means that no single flag covers the id. For a field, refusesAttribute then looks
// for it among the further properties.
int32_t STYLEflagOfAttribute(int id)
{
    for (const attributeFlag& a : attributeFlags)
        if (a.id == id)
            return a.flag;
    return 0;
}

// Translates a style number between two libraries by name. If 3 is "Head" in the source but "Foot"
// in the target, where "Head" has 7, the result is 7. When the name is unknown in the target, or
// the number in the source, it is 0.
int32_t STYLEmapNumber(int32_t number, tqappfile* target, tqappfile* source)
{
    if (number == 0 || target == source || !target || !source)
        return number;
    fldstyletable& from = STYLEtable(*source);
    fldstyletable& to = STYLEtable(*target);
    std::string name, there;
    from.getStyleText(from.findStyleByNumber(number), STYLEcolName, name);
    to.getStyleText(to.findStyleByNumber(number), STYLEcolName, there);
    if (name == there)
        return name.empty() ? 0 : number;
    const int32_t row = name.empty() ? 0 : to.findStyleByName(name);
    return row ? to.getStyleLong(row, STYLEcolNumber) : 0;
}

// Sets the library in the slot and returns the number translated for it. The number itself is not
// put into the slot; that is left to the caller.
int32_t STYLEsetSlotLibrary(fldbasic* f, int32_t number, tqappfile* target, tqappfile* source)
{
    if (f && target)
        f->styleSlot.library = target;
    return STYLEmapNumber(number, target, source);
}

int32_t STYLEsetSlotLibrary(fldbobj& o, int32_t number, tqappfile* target, tqappfile* source)
{
    if (target)
        o.styleSlot.library = target;
    return STYLEmapNumber(number, target, source);
}

bool fldstyletable::assignStyle(fldbasic* f, int32_t number)
{
    if (!f || !library)
        return false;
    qstyleslot& slot = f->styleSlot;
    // Has to happen while the slot still names the old library, because restoreProperties marks
    // that library's table as applying.
    if (slot.saved) {
        restoreOriginals(f, true);
        slot.saved.reset();
    }
    slot.number = 0;
    slot.library = library;
    slot.cacheIndex = 0;
    slot.effectiveFlags = 0;
    const qresolvedstyle& e = resolve(number, &slot.cacheIndex);
    // The style is gone or has no variant for this platform. The slot then keeps the library with
    // number 0, which the rest of the code reads as no style.
    if (!e.number) {
        slot.cacheIndex = 0;
        return false;
    }
    slot.number = number;
    slot.effectiveFlags = effectiveFlags(*f, e);
    return true;
}

// Forgets the field's saved values without putting them back, so restoreOriginals must come first
// where they are wanted. The library stays for the next assignment.
void fldstyletable::clearStyle(fldbasic* f)
{
    if (!f)
        return;
    tqappfile* library = f->styleSlot.library;
    f->styleSlot = qstyleslot{};
    f->styleSlot.library = library;
}

void fldstyletable::saveOriginals(fldbasic* f, int32_t flags)
{
    qstyleslot& slot = f->styleSlot;
    if (!slot.saved)
        slot.saved = std::make_shared<qsavedattrs>();
    qsavedattrs& s = *slot.saved;
    // What was saved before is not saved again: by then the field may show the style's values, and
    // these would replace its own.
    flags &= ~s.flags;
    if (!flags)
        return;
    s.flags |= flags;
    if (flags & STYLEfontName) {
        // Saves the number and extra, which put uses when it restores, and the font's name along
        // with them.
        s.fontName = fontNameOf(f);
        s.font = f->textSpec.font;
        s.extra = f->textSpec.extra;
    }
    if (flags & STYLEfontSize)
        s.size = f->textSpec.size;
    if (flags & STYLEfontStyle)
        s.style = f->textSpec.style;
    if (flags & STYLEalign)
        s.align = f->textSpec.property;
    if (flags & STYLEtextColour)
        s.textColour = f->textSpec.colour;
    if (flags & STYLEbackColour)
        s.background = f->background;
    if (flags & STYLEforeColour)
        s.foreground = f->foreground;
    if (flags & STYLEpattern)
        s.pattern = f->pattern;
    if ((flags & STYLEeffect) && f->fieldWindow)
        s.effect = WNDgetWindowLong(f->fieldWindow, effectIndex);
    if ((flags & (STYLEborderColour | STYLEborderStyle)) && f->fieldWindow) {
        WNDborderStruct b;
        WNDgetBorderSpec(f->fieldWindow, &b);
        if (flags & STYLEborderColour)
            s.borderColour = b.pen.colour;
        if (flags & STYLEborderStyle)
            s.borderStyle = b.kind;
    }
}

bool fldstyletable::applyStyle(fldbasic* f, int32_t flags, bool redraw)
{
    if (!f || !f->styleSlot.number)
        return false;
    const qresolvedstyle* e = styleOf(f);
    if (!e)
        return false;
    // The caller's flags are cut down to what the slot allows, so passing the full set is fine and
    // touches only what this style sets on this field.
    flags &= f->styleSlot.effectiveFlags;
    saveOriginals(f, flags);
    const bool properties = (flags & STYLEproperties) && !e->properties.empty();
    // Records the field's properties once, before putProperties overwrites them. Later calls find
    // propertyValues and keep the first record. The record itself exists by now, since
    // saveOriginals has made it.
    if (properties && !f->styleSlot.saved->propertyValues)
        recordProperties(f, *e, *f->styleSlot.saved);
    put(f, flags, e->fontName, 0, 0, uint16_t(e->fontSize), uint8_t(e->fontStyle), uint32_t(e->align), e->textColour,
        e->backColour, e->foreColour, uint16_t(e->pattern), uint32_t(e->effect), e->borderColour,
        int16_t(e->borderStyle), true, redraw);
    if (properties)
        putProperties(f, *e, f->styleSlot.cacheIndex);
    return true;
}

// Returns false when nothing was saved. The record is kept, so applying the style again does not
// save anew; assignStyle and clearStyle let go of it.
bool fldstyletable::restoreOriginals(fldbasic* f, bool redraw)
{
    if (!f || !f->styleSlot.saved || !f->styleSlot.saved->flags)
        return false;
    const qsavedattrs& s = *f->styleSlot.saved;
    put(f, s.flags, s.fontName, s.font, s.extra, s.size, s.style, s.align, s.textColour, s.background, s.foreground,
        s.pattern, s.effect, s.borderColour, s.borderStyle, false, redraw);
    if (s.propertyValues)
        restoreProperties(f, s);
    return true;
}

bool STYLEisPlainProperty(int id)
{
    static constexpr int own[] = {465, 1, 894, 466, 467, 468, 721, 464, 416, 417, 1019, 720, 494, 1138};
    return std::find(std::begin(own), std::end(own), id) == std::end(own);
}

// Refuses an attribute that the style currently sets on the field, with No in result and true
// returned. False means that the style has no objection.
bool fldstyletable::refusesAttribute(fldbasic* f, int id, int op, fldval& result)
{
    if (!f || !f->styleSlot.number || !f->styleSlot.library || (op != 9 && op != 10))
        return false;
    // The style's own assignments come through here too, and have to pass while applyingMark is
    // set.
    if (STYLEtable(*f->styleSlot.library).applying)
        return false;
    const int32_t flag = STYLEflagOfAttribute(id) ? STYLEflagOfAttribute(id) : STYLEproperties;
    if (!(f->styleSlot.effectiveFlags & flag))
        return false;
    // The properties flag covers the further properties as a group, so the style's list decides
    // whether this one is among them. Ids not listed stay free to change.
    if (flag == STYLEproperties) {
        const qresolvedstyle* e = styleOf(f);
        if (!e || std::none_of(e->properties.begin(), e->properties.end(),
                               [&](const qstyleproperty& p) { return p.id == id; }))
            return false;
    }
    result.setBool(fvbNo, 0);
    return true;
}

// Goes through the open windows and returns how many changes refreshWindow reported. With clear
// the cache is left alone, since deleteStyle has emptied the entry before it calls.
int STYLEbroadcastChange(tqappfile& library, int32_t number, bool clear)
{
    if (!clear)
        STYLEtable(library).invalidateCache(number);
    int changed = 0;
    xwnd* w = nullptr;
    while (XWNDnextWindow(w)) {
        if (w->closed || !w->rootField)
            continue;
        // The editor's window gets a notice with the library and the number instead of a refresh,
        // and does not add to the count.
        if (w->id == STYLEeditorWindowId)
            w->rootField->broadcast(STYLEnoticeStylesChanged, reinterpret_cast<intptr_t>(&library), number);
        else
            changed += STYLEtable(library).refreshWindow(w->rootField, number, clear);
    }
    return changed;
}

namespace {

// Walks the siblings in a loop and the children by recursion, so depth on the stack follows the
// nesting of fields and not their number. Number 0 collects the users of any style of the library.
void collectUsers(fldbasic* f, tqappfile& library, int32_t number, std::vector<STYLEuser>& out)
{
    for (; f; f = f->nextSibling) {
        const qstyleslot& slot = f->styleSlot;
        // The serial number is noted beside the pointer, so that STYLEgiveBack can tell later
        // whether the pointer still means the same field.
        if (slot.number && slot.library == &library && (number == 0 || slot.number == number))
            out.push_back(STYLEuser{f, f->serialNumber, slot.number});
        collectUsers(f->firstChild, library, number, out);
    }
}

}  // namespace

std::vector<STYLEuser> STYLEusersOf(tqappfile& library, int32_t number)
{
    std::vector<STYLEuser> users;
    xwnd* w = nullptr;
    while (XWNDnextWindow(w))
        if (!w->closed && w->rootField && w->id != STYLEeditorWindowId)
            collectUsers(w->rootField, library, number, users);
    return users;
}

int STYLEgiveBack(tqappfile& library, const std::vector<STYLEuser>& users)
{
    int given = 0;
    for (const STYLEuser& u : users) {
        // The field may be gone since the list was made, so this test has to come before the slot
        // is read. A field that has a style again in the meantime keeps it.
        if (!FLDisSame(u.field, u.serial) || u.field->styleSlot.number != 0)
            continue;
        if (STYLEtable(library).assignStyle(u.field, u.number)) {
            fldstyletable::applyStyle(u.field, fieldFlags, true);
            u.field->invalidateRect(nullptr);
            ++given;
        }
    }
    return given;
}

// A missing library, number 0 and a number that is no longer in the table all give an empty text,
// which is also what assigning no style looks like.
void STYLEnameOfSlot(tqappfile* library, int32_t number, fldval& result)
{
    std::string name;
    if (library && number) {
        fldstyletable& t = STYLEtable(*library);
        t.getStyleText(t.findStyleByNumber(number), STYLEcolName, name);
    }
    result.setChar(str255(int(name.size()), name.data(), STRtagInternal), 0);
}

// The name goes back in full, also when no row is found, so that the caller can tell an empty
// name, which removes the style, from an unknown one. A missing library gives row 0.
int32_t STYLErowOfAssigned(tqappfile* library, fldval& value, std::string& name)
{
    str255 text;
    value.getChar(text);
    text.convertCharset(STRtagInternal);
    name.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    return library ? STYLEtable(*library).findStyleByName(name.substr(0, STYLEnameLength)) : 0;
}

bool STYLEfieldStyleAttribute(fldbasic* f, int id, int op, fldval* value, fldval& result)
{
    if (id != STYLEfieldStyleId || !f || !FLDisField(f))
        return false;
    // The library already noted in the slot comes first, as it may differ from the one the field
    // belongs to; the field's own is used for a slot that has none.
    auto* library = f->styleSlot.library ? f->styleSlot.library : static_cast<tqappfile*>(f->getLibrary(nullptr));
    if (op == FLDopCanAssign) {
        result.setBool(library ? fvbYes : fvbNo, 0);
        return true;
    }
    if (op == FLDopGet) {
        STYLEnameOfSlot(library, f->styleSlot.number, result);
        return true;
    }
    if (op == FLDopValueList) {
        if (!library)
            return false;
        auto* list = new qlist;
        STYLEtable(*library).listStylesForItem(*list, *f);
        result.setList(list, true, false);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    std::string name;
    const int32_t row = STYLErowOfAssigned(library, *value, name);
    // The field's own values come back before it names another style, or none.
    fldstyletable::restoreOriginals(f, false);
    // Must follow the restoring, because clearing drops the saved values. Neither step redraws
    // here; the whole field is invalidated once at the end.
    fldstyletable::clearStyle(f);
    bool ok = name.empty();
    if (row) {
        // A row other than 0 is proof that there is a library, since STYLErowOfAssigned returns 0
        // without one.
        const int32_t number = STYLEtable(*library).getStyleLong(row, STYLEcolNumber);
        ok = STYLEtable(*library).assignStyle(f, number);
        if (ok)
            fldstyletable::applyStyle(f, fieldFlags, false);
    }
    f->invalidateRect(nullptr);
    // Yes for an empty name or a style that was assigned. An unknown name gives No, though the
    // former style has been taken off; true is returned either way, because the attribute was
    // handled.
    result.setBool(ok ? fvbYes : fvbNo, 0);
    return true;
}
