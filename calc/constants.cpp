// Named constants and two small text utilities: see constants.h.
//
// Built-in constants are read from their texts: the catalogue is the text module's. Their names
// alone are kept, read again whenever the texts may have changed (CALCtextStamp), because every
// name the tokenizer meets is looked for among them. User constants are the columns of the
// constants group of the main variable table (vartable.h), when that group has been made.
#include "calc/constants.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "calc/calctexts.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/strings.h"
#include "rows/recdef.h"
#include "values/services.h"

namespace {

// Ids of 0 and below are neither built-in nor user constants: this test rejects them, and the user
// branches ask for an id above CALCbuiltinConstLast.
bool isBuiltin(int id) { return id >= 1 && id <= CALCbuiltinConstLast; }

// The constants group's definition; null while there is none.
recdef* userDefinition() { return VARTgetGroupDef(nullptr, RECREF{}, REFkindConstant); }

// The catalogue text of a built-in id, its group prefix dropped.
void builtinText(int id, strxxx& out) { CALCloadConstText(31000 + id, out); }

// The column description of a user constant; false when there is no such column.
bool userDescription(int id, strxxx& out)
{
    // Cleared first, so a false answer also leaves an empty text behind.
    out.set("", 0, STRtagInternal);
    recdef* def = id > CALCbuiltinConstLast ? userDefinition() : nullptr;
    // A user constant's id is its column number as it stands, with nothing subtracted: id 1768 is
    // column 1768, so a definition of 1767 columns or fewer holds no user constant.
    if (!def || id > RECDEFcolumnCount(def))
        return false;
    RECDEFgetColumnDesc(*def, id, out);
    return true;
}

// The characters of field n (0-based) of a colon-separated text; the last field asked for may run
// to the end when rest is set.
void fieldOf(const strxxx& text, int n, bool rest, strxxx& out)
{
    // Steps over n colons, then takes what lies up to the next one. With "YES:1:Y:on: always",
    // field 2 is "Y", and field 3 with rest set is "on: always"; without rest it would stop at
    // "on".
    const unsigned char* s = text.chars();
    int length = text.length(), from = 0;
    for (int f = 0; f < n; ++f) {
        const void* colon = std::memchr(s + from, ':', size_t(length - from));
        // Fewer than n colons means the field is missing, which gives an empty text rather than
        // the last field found.
        if (!colon) {
            out.set("", 0, text.tag());
            return;
        }
        from = int(static_cast<const unsigned char*>(colon) - s) + 1;
    }
    int to = length;
    if (!rest)
        if (const void* colon = std::memchr(s + from, ':', size_t(length - from)))
            to = int(static_cast<const unsigned char*>(colon) - s);
    out.set(s + from, to - from, text.tag());
}

// Digits with an optional leading "-"; a second "-" or any other character ends the number.
int32_t leadingNumber(const unsigned char* s, int length)
{
    // Text without a leading digit gives 0, and "12-3" gives 12, because a "-" counts as a sign
    // only while the value is still 0.
    int64_t value = 0;
    bool negative = false;
    for (int i = 0; i < length; ++i) {
        unsigned char c = s[i];
        if (c >= '0' && c <= '9') {
            // Further digits are dropped once the value reaches 10^12, so the 64-bit sum cannot
            // overflow. The value is by then far outside 32 bits, so the clamp at the end gives
            // the same result as the full number would.
            if (value < 1000000000000LL)
                value = value * 10 + (c - '0');
        } else if (c == '-' && !negative && value == 0)
            negative = true;
        else
            break;
    }
    if (negative)
        value = -value;
    // Out-of-range values stick at the nearest limit: "3000000000" gives 2147483647.
    return int32_t(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
}

// "#n" (n at most 255) becomes the one character with code n.
void decodeCharCode(strxxx& text)
{
    // Only "#" with one to three digits qualifies: "#65" becomes "A". Anything else, such as "#",
    // "#6x" or "#300", stays as it was, since the text is replaced only after every check has
    // passed.
    int n = text.length();
    if (n < 2 || n > 4 || text.chars()[0] != '#')
        return;
    int code = 0;
    for (int i = 1; i < n; ++i) {
        unsigned char c = text.chars()[i];
        if (c < '0' || c > '9')
            return;
        code = code * 10 + (c - '0');
    }
    if (code > 255)
        return;
    char ch = char(code);
    text.set(&ch, 1, text.tag());
}

// A text for comparing with catalogue names: OS text is compared in the internal set.
void asInternal(const strxxx& in, strxxx& out)
{
    // Works on a copy, so the caller's text keeps its own character set.
    out = in;
    if (out.tag() == STRtagOs)
        out.convertCharset(STRtagInternal);
}

// Compares only the first wanted.length() characters, so "No" matches "None" unless exact also
// demands equal lengths. An empty wanted text would match every non-empty name when exact is off;
// CALCnextConstByName turns it away beforehand.
bool namesMatch(const strxxx& candidate, const strxxx& wanted, bool exact)
{
    if (candidate.isEmpty() || candidate.length() < wanted.length())
        return false;
    if (exact && candidate.length() != wanted.length())
        return false;
    return candidate.comparePrefix(wanted, wanted.length(), true) == 0;
}

// The names of the built-in constants (internal set), index id - 1, as their texts gave them.
struct builtinNames {
    // The value of CALCtextStamp that this list belongs to; a different current stamp makes the
    // list out of date.
    uint64_t stamp = 0;
    std::vector<std::string> names;
};

// The stamp comes from the caller, taken before any text is read. Should the stamp move on during
// the reading, the list carries the older one and the next lookup reads the names again.
std::shared_ptr<const builtinNames> readBuiltinNames(uint64_t stamp)
{
    auto made = std::make_shared<builtinNames>();
    made->stamp = stamp;
    // Gives every built-in id a place, so names[id - 1] is valid for each of them; ids whose text
    // names nothing keep an empty string.
    made->names.resize(CALCbuiltinConstLast);
    str255 text, name;
    for (int id = 1; id <= CALCbuiltinConstLast; ++id) {
        builtinText(id, text);
        // A text without ":" names nothing.
        if (text.pos(':', STRtagInternal)) {
            fieldOf(text, 0, false, name);
            made->names[size_t(id - 1)].assign(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        }
    }
    return made;
}

// Answers a shared pointer to a list that is never altered once made: a caller can go on reading
// its list while another thread puts a newer one in its place. The list is rebuilt under the lock,
// so threads that arrive meanwhile wait for it instead of reading all the texts themselves.
std::shared_ptr<const builtinNames> currentBuiltinNames()
{
    static std::mutex guard;
    static std::shared_ptr<const builtinNames> held;
    const uint64_t stamp = CALCtextStamp();
    std::lock_guard<std::mutex> lock(guard);
    if (!held || held->stamp != stamp)
        held = readBuiltinNames(stamp);
    return held;
}

// Counts all columns of the group, including those numbered 1 to 1767. The finders add it to
// CALCbuiltinConstLast only as an upper limit for their loops; CALCconstExists decides whether an
// id is really there.
int userConstantCount()
{
    recdef* def = userDefinition();
    return def ? RECDEFcolumnCount(def) : 0;
}

}  // namespace

void CALCloadConstText(int textNumber, strxxx& out)
{
    CALCloadText(textNumber, out);
    // The position counts from 1, with 0 for not found, so it is also the number of characters to
    // drop: "grp~NO:0:No" has its tilde at 4 and becomes "NO:0:No".
    if (int tilde = out.pos('~', STRtagInternal))
        out.deleet(1, tilde);
}

// A built-in name comes from the kept list without loading its text; a user constant's is its
// column name up to the first colon. An unknown id answers 0 with an empty name.
int CALCgetConstName(int id, strxxx& out)
{
    out.set("", 0, STRtagInternal);
    if (isBuiltin(id)) {
        const std::string& name = currentBuiltinNames()->names[size_t(id - 1)];
        out.set(name.data(), int(name.size()), STRtagInternal);
    } else if (id > CALCbuiltinConstLast) {
        recdef* def = userDefinition();
        if (def && id <= RECDEFcolumnCount(def)) {
            str255 name;
            RECDEFgetColumnName(*def, id, name);
            fieldOf(name, 0, false, out);
        }
    }
    return out.length();
}

void CALCgetConstValue(int id, int32_t& out)
{
    out = 0;
    str255 text;
    if (isBuiltin(id)) {
        builtinText(id, text);
        int colon = text.pos(':', STRtagInternal);
        // The colon's position counts from 1, so chars() + colon is the character just after it.
        // In "NO:0:No" the colon is at 3, the number is read from "0:No", and the second colon
        // ends it.
        if (colon)
            out = leadingNumber(text.chars() + colon, text.length() - colon);
    } else if (userDescription(id, text))
        out = text.isEmpty() ? -999 : leadingNumber(text.chars(), text.length());
}

// An id that does not exist also answers 0, so where that matters ask CALCconstExists first, as
// CALCfindConstByValue does.
int32_t CALCconstValue(int id)
{
    int32_t v = 0;
    CALCgetConstValue(id, v);
    return v;
}

// The field index differs by one between the two sources: a built-in text begins with the name,
// while a user description begins with the value. The "#n" form is decoded for built-in constants
// only.
void CALCgetConstText(int id, strxxx& out)
{
    out.set("", 0, STRtagInternal);
    str255 text;
    if (isBuiltin(id)) {
        builtinText(id, text);
        fieldOf(text, 2, false, out);
        decodeCharCode(out);
    } else if (userDescription(id, text))
        fieldOf(text, 1, false, out);
}

void CALCgetConstDescription(int id, strxxx& out)
{
    out.set("", 0, STRtagInternal);
    str255 text;
    if (isBuiltin(id)) {
        builtinText(id, text);
        // Taking the rest keeps colons that belong to the description itself.
        fieldOf(text, 3, true, out);
    } else if (userDescription(id, text))
        fieldOf(text, 2, true, out);
}

// Tries the ids in ascending order, so the lowest match wins. Both ends are brought within 1 to
// INT16_MAX because the answer is a 16-bit id; id is left alone when nothing matches.
bool CALCfindConstByValue(int first, int last, int32_t value, int16_t& id)
{
    if (first < 1)
        first = 1;
    if (last > INT16_MAX)
        last = INT16_MAX;
    for (int i = first; i <= last; ++i) {
        if (!isBuiltin(i) && i > CALCbuiltinConstLast + userConstantCount())
            break;
        // The existence test matters when value is 0: gaps in the catalogue read as 0 too and
        // would otherwise be found.
        if (CALCconstExists(i) && CALCconstValue(i) == value) {
            id = int16_t(i);
            return true;
        }
    }
    return false;
}

bool CALCfindConstByText(int first, int last, const strxxx& text, int16_t& id)
{
    str255 wanted, candidate;
    asInternal(text, wanted);
    if (first < 1)
        first = 1;
    if (last > INT16_MAX)
        last = INT16_MAX;
    for (int i = first; i <= last; ++i) {
        if (!isBuiltin(i) && i > CALCbuiltinConstLast + userConstantCount())
            break;
        // Ids that do not exist have an empty text, so without this a search for an empty text
        // would stop at the first gap.
        if (!CALCconstExists(i))
            continue;
        CALCgetConstText(i, candidate);
        if (candidate.length() == wanted.length() && candidate.compare(wanted, true) == 0) {
            id = int16_t(i);
            return true;
        }
    }
    return false;
}

// Starting from 0 with exact set gives the lowest id of that name, which is why a built-in
// constant wins over a user constant. The caller's id changes only on success.
bool CALCfindConstByName(const strxxx& name, int16_t& id)
{
    int16_t found = 0;
    if (!CALCnextConstByName(name, found, true))
        return false;
    id = found;
    return true;
}

// id is both the starting point and the answer: with 5 the search begins at 6, and passing each
// answer back in walks through all matches. A negative id starts at 1. On false it keeps its
// value.
bool CALCnextConstByName(const strxxx& name, int16_t& id, bool exact)
{
    str255 wanted, candidate;
    asInternal(name, wanted);
    if (wanted.isEmpty())
        return false;
    recdef* user = userDefinition();
    const int userColumns = user ? RECDEFcolumnCount(user) : 0;
    const int last = CALCbuiltinConstLast + userColumns;
    // One list serves the whole search, so the loop takes the lock once rather than for every id.
    const std::shared_ptr<const builtinNames> builtins = currentBuiltinNames();
    const size_t wantedLength = size_t(wanted.length());
    str255 column;
    // The counter is an int, so an id of 32767 gives 32768 and ends the loop instead of wrapping
    // round.
    for (int i = id < 0 ? 1 : id + 1; i <= last && i <= INT16_MAX; ++i) {
        if (isBuiltin(i)) {
            const std::string& name = builtins->names[size_t(i - 1)];
            // namesMatch would refuse these lengths as well; testing here spares copying most
            // names into candidate.
            if (name.size() < wantedLength || (exact && name.size() != wantedLength))
                continue;
            // The kept names are in the internal set, the set asInternal brings OS text into.
            candidate.set(name.data(), int(name.size()), STRtagInternal);
        } else if (i <= userColumns) {
            RECDEFgetColumnName(*user, i, column);
            fieldOf(column, 0, false, candidate);
        } else
            continue;
        if (namesMatch(candidate, wanted, exact)) {
            id = int16_t(i);
            return true;
        }
    }
    return false;
}

// Walks the built-in ids only, skipping those with empty texts; user constants are not visited.
bool CALCnextConst(int16_t& id)
{
    for (int i = id < 0 ? 1 : id + 1; i <= CALCbuiltinConstLast; ++i)
        if (CALCconstExists(i)) {
            id = int16_t(i);
            return true;
        }
    return false;
}

// A built-in constant exists when its text is not empty after the group prefix is dropped, even if
// it has no colon and therefore no name. A user constant exists when its column has a name.
bool CALCconstExists(int id)
{
    str255 text;
    if (isBuiltin(id)) {
        builtinText(id, text);
        return !text.isEmpty();
    }
    if (id <= CALCbuiltinConstLast)
        return false;
    recdef* def = userDefinition();
    if (!def || id > RECDEFcolumnCount(def))
        return false;
    RECDEFgetColumnName(*def, id, text);
    return !text.isEmpty();
}

// ---- text utilities ----------------------------------------------------------------------------

char CALChexDigitChar(int value) { return "0123456789ABCDEF"[value & 15]; }

int CALChexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Writes exactly nine characters and no terminating zero, so out needs room for nine. 0x1A2B gives
// "00001A2B#".
int CALClongToHex(uint32_t value, char* out)
{
    for (int i = 0; i < 8; ++i)
        out[i] = CALChexDigitChar(int(value >> (28 - 4 * i)));
    out[8] = '#';
    return 9;
}

namespace {

// Windows locale ids and their language and country codes.
struct LocaleId {
    // Several ids may share one name, as 0x040a and 0x0c0a do, so the table reads from id to name
    // only.
    uint16_t id;
    const char* name;
};
constexpr LocaleId localeIds[] = {
    {0x0401, "ar_sa"}, {0x0402, "bg_bg"}, {0x0403, "ca_es"}, {0x0404, "zh_tw"}, {0x0405, "cs_cz"}, {0x0406, "da_dk"},
    {0x0407, "de_de"}, {0x0408, "el_gr"}, {0x0409, "en_us"}, {0x040a, "es_es"}, {0x040b, "fi_fi"}, {0x040c, "fr_fr"},
    {0x040d, "he_il"}, {0x040e, "hu_hu"}, {0x040f, "is_is"}, {0x0410, "it_it"}, {0x0411, "ja_jp"}, {0x0412, "ko_kr"},
    {0x0413, "nl_nl"}, {0x0414, "nb_no"}, {0x0415, "pl_pl"}, {0x0416, "pt_br"}, {0x0418, "ro_ro"}, {0x0419, "ru_ru"},
    {0x041a, "hr_hr"}, {0x041b, "sk_sk"}, {0x041d, "sv_se"}, {0x041e, "th_th"}, {0x041f, "tr_tr"}, {0x0421, "id_id"},
    {0x0422, "uk_ua"}, {0x0424, "sl_si"}, {0x0425, "et_ee"}, {0x0426, "lv_lv"}, {0x0427, "lt_lt"}, {0x042a, "vi_vn"},
    {0x0804, "zh_cn"}, {0x0807, "de_ch"}, {0x0809, "en_gb"}, {0x080a, "es_mx"}, {0x080c, "fr_be"}, {0x0810, "it_ch"},
    {0x0813, "nl_be"}, {0x0814, "nn_no"}, {0x0816, "pt_pt"}, {0x081d, "sv_fi"}, {0x0c07, "de_at"}, {0x0c09, "en_au"},
    {0x0c0a, "es_es"}, {0x0c0c, "fr_ca"}, {0x1009, "en_ca"}, {0x100c, "fr_ch"}, {0x1409, "en_nz"}, {0x1809, "en_ie"},
    {0x1c09, "en_za"},
};

// The process's own locale from the environment: "de_DE.UTF-8" gives "de_de".
void processLocale(strxxx& out)
{
    const char* names[] = {"LC_ALL", "LC_COLLATE", "LANG"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        // The first variable of the right shape is used, not the first that is set: with LC_ALL
        // "C" and LANG "fr_FR" the result is "fr_fr". The length test comes first, so the
        // characters up to v[4] are there to be read.
        if (!v || std::strlen(v) < 5 || v[2] != '_')
            continue;
        char text[5] = {v[0], v[1], '_', v[3], v[4]};
        out.set(text, 5, STRtagNeutral);
        out.convcase(false);
        return;
    }
    out.set("en_us", STRtagNeutral);
}

}  // namespace

void CALClocaleName(uint32_t localeId, strxxx& out)
{
    out.set("", 0, STRtagNeutral);
    if (localeId == 0 || localeId == 0x0400 || localeId == 0x0800) {
        processLocale(out);
        return;
    }
    for (const LocaleId& l : localeIds)
        if (l.id == (localeId & 0xffff)) {
            out.set(l.name, STRtagNeutral);
            return;
        }
}

FVALconstants CALCconstantServices()
{
    // The entries adapt the 16-bit finders to the int ids of the service table; a finder that
    // misses leaves the caller's id untouched.
    FVALconstants c;
    c.name = [](int id, strxxx& name) { return CALCgetConstName(id, name) > 0; };
    c.value = [](int id, int32_t& value) {
        if (!CALCconstExists(id))
            return false;
        CALCgetConstValue(id, value);
        return true;
    };
    c.findByName = [](const strxxx& name, int& id) {
        int16_t found = 0;
        if (!CALCfindConstByName(name, found))
            return false;
        id = found;
        return true;
    };
    c.findByValue = [](int first, int last, int32_t value, int& id) {
        int16_t found = 0;
        if (!CALCfindConstByValue(first, last, value, found))
            return false;
        id = found;
        return true;
    };
    return c;
}
