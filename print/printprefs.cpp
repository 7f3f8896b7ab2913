// print/printprefs: the thread's print settings among the preferences.
#include "print/printprefs.h"

#include <cstdint>

#include "notation/item.h"
#include "notation/params.h"
#include "print/job.h"
#include "print/printapi.h"
#include "values/fldval.h"

namespace {

enum : int { opGet = 0, opAssign = 9, opCanAssign = 10 };
enum : int {
    idScreenModal = 97, idScreenStays = 98, idCharsPerInch = 99, idLinesPerInch = 292, idPaged = 293,
    idPageLines = 294, idCutLines = 295, idLineChars = 296, idFormFeed = 297, idAppend = 298, idCharacters = 299,
};
constexpr std::int32_t micronsPerInch = 25400;
// Ten characters and six lines per inch: 25400 / 10 and 25400 / 6 without the remainder.
constexpr std::int32_t defaultCharWidth = 2540, defaultLineHeight = 4233;
constexpr std::int32_t maxPageChars = 32767;

// The flag bit of an id in the first (A) or second (B) flag byte; 0 for other ids.
std::uint8_t flagOf(int id, bool& second)
{
    // Tells the caller which flag byte the returned bit belongs to; it means nothing when the
    // result is 0.
    second = id == idScreenModal || id == idScreenStays;
    switch (id) {
    case idPaged: return PRIflagPaged;
    case idFormFeed: return PRIflagFormFeed;
    case idCutLines: return PRIflagCutLines;
    case idAppend: return PRIflagAppend;
    case idCharacters: return PRIflagCharacters;
    case idScreenModal: return PRIflagModal;
    case idScreenStays: return PRIflagStay;
    default: return 0;
    }
}

bool longParam(notationparams& params, std::int32_t& out)
{
    fldvalbuf v;
    // A missing parameter and one that does not convert to a whole number both give false, and the
    // callers then leave the setting as it was.
    if (!params.get(1, v))
        return false;
    bool ok = true;
    out = v.getLongConv(ok);
    return ok;
}

// A grid size per inch: read as 25400 / the stored size; a count up to 25400 stores 25400 / n,
// 0 the default, a negative count is refused.
bool perInch(std::int32_t& stored, std::int32_t fallback, int op, notationparams& params, fldval& result)
{
    if (op == opGet) {
        // Both divisions drop the remainder: 6 stores 4233 and reads back as 6, but 15000 stores 1
        // and reads back as 25400.
        result.setLong(stored > 0 ? micronsPerInch / stored : 0);
        return true;
    }
    std::int32_t n = 0;
    // The upper limit keeps the stored size at 1 or more.
    const bool ok = longParam(params, n) && n >= 0 && n <= micronsPerInch;
    if (ok)
        stored = n == 0 ? fallback : micronsPerInch / n;
    // A refused number is reported in the result; the function still returns true because the
    // preference was handled.
    NOTsetBool(result, ok);
    return true;
}

}  // namespace

bool PRIprintPreference(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    PRIsettings& s = PRIthreadSettings();
    bool second = false;
    const std::uint8_t bit = flagOf(m1, second);
    const bool known = bit || m1 == idCharsPerInch || m1 == idLinesPerInch || m1 == idPageLines || m1 == idLineChars;
    // False leaves the result untouched. From here on the id is a flag, a grid size or a page
    // size, and the operation is one of the three.
    if (!known || m3 != 0 || (m2 != opGet && m2 != opAssign && m2 != opCanAssign))
        return false;
    if (m2 == opCanAssign) {
        // The page in characters counts only while its flag is on.
        const bool may = m1 == idPageLines ? (s.flags1 & PRIflagPaged) != 0
                         : m1 == idLineChars ? (s.flags1 & PRIflagCutLines) != 0
                                             : true;
        NOTsetBool(result, may);
        return true;
    }
    if (bit) {
        // A reference, so the assignment below changes the thread's settings directly.
        std::uint8_t& flags = second ? s.flags2 : s.flags1;
        if (m2 == opGet) {
            NOTsetBool(result, (flags & bit) != 0);
        } else {
            fldvalbuf v;
            params.get(1, v);
            // Only a yes turns the flag on; any other value turns it off. The other bits of the
            // byte stay.
            flags = std::uint8_t(v.getBool() == fvbYes ? flags | bit : flags & ~bit);
            NOTsetBool(result, true);
        }
        return true;
    }
    if (m1 == idCharsPerInch)
        return perInch(s.charWidth, defaultCharWidth, m2, params, result);
    if (m1 == idLinesPerInch)
        return perInch(s.lineHeight, defaultLineHeight, m2, params, result);
    // The checks above leave only the two page sizes here, so whatever is not the page length is
    // the page width.
    std::uint16_t& value = m1 == idPageLines ? s.pageLength : s.pageWidth;
    if (m2 == opGet) {
        result.setLong(value);
        return true;
    }
    std::int32_t n = 0;
    // The range is checked on the 32-bit number before it is narrowed to 16 bits, so 65537 is
    // refused instead of being stored as 1.
    const bool ok = longParam(params, n) && n >= 1 && n <= maxPageChars;
    if (ok)
        value = std::uint16_t(n);
    NOTsetBool(result, ok);
    return true;
}
