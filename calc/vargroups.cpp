// The built-in variable groups: constants (kind 123), special names (119) and hash variables
// (100). Their record definitions take every name from the text module; column numbers are the
// reference numbers.
#include <cstring>
#include <string>
#include <vector>

#include "calc/calctexts.h"
#include "calc/constants.h"
#include "calc/services.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/strings.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Constant numbers run from 1 to this count, which ends just below REFuserConstantFirst (1768).
constexpr int constantCount = 1767;

// An error code counts as failure even when a definition came back, and both cases go to
// ERRoutOfMemory. Callers use the result without testing it.
recdef* newDefinition()
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    if (!def || error)
        ERRoutOfMemory("DMTRANS", __LINE__);
    return def;
}

void setColumn(recdef& def, int n, const strxxx& name, int32_t type, int subtype, int32_t length)
{
    RECDEFsetColumnName(def, n, name);
    fftdesc t;
    t.type = type;
    t.subtype = int16_t(subtype);
    t.length = length;
    RECDEFsetColumnType(def, n, t);
}

// A hash variable column: "#", the part, and an optional number after it.
void setHash(recdef& def, int n, const std::string& part, int number, int32_t type, int subtype = 0, int32_t length = 0)
{
    str255 s;
    s.set("#", STRtagInternal);
    s.concat(part.data(), int(part.size()), STRtagInternal);
    // A negative number means no digits, while 0 would be written. An empty part with number 7
    // gives "#7"; a part with -1 gives "#" and the part alone.
    if (number >= 0) {
        str15 digits;
        stri(number, digits);
        s.concat(digits);
    }
    setColumn(def, n, s, type, subtype, length);
}

// The part of a text before its first ":" (empty without one), and the rest.
void splitAtColon(const strxxx& text, strxxx& name, strxxx* rest)
{
    // Positions count from 1 and 0 means no colon. For "ab:cd" the colon is at 3, so the name
    // takes 2 characters and the rest starts at offset 3 with length 5 - 3 = 2.
    int colon = text.pos(':', STRtagInternal);
    name.set("", 0, STRtagInternal);
    if (rest)
        rest->set("", 0, STRtagInternal);
    if (colon == 0)
        return;
    name.set(text.chars(), colon - 1, STRtagInternal);
    if (rest)
        rest->set(text.chars() + colon, text.length() - colon, STRtagInternal);
}

// The parts of a text split at "+", each cut to 14 characters; empty parts are skipped.
std::vector<std::string> partsOf(int id)
{
    str255 text;
    CALCloadText(id, text);
    std::vector<std::string> parts;
    std::string current;
    // Callers number columns by a part's place in the result, so a skipped empty part moves the
    // later ones down: "a++b" gives b the second number, not the third.
    auto flush = [&] {
        if (!current.empty())
            parts.push_back(current.substr(0, 14));
        current.clear();
    };
    for (int i = 0; i < text.length(); ++i) {
        char c = char(text.chars()[i]);
        if (c == '+')
            flush();
        else
            current += c;
    }
    // The last part has no "+" after it, so it is stored here.
    flush();
    return parts;
}

// The columns of the hash group (from text 704) that are not integers, by their offset from
// column 108: their type, subtype and length.
struct hashColumnType {
    int offset;
    int32_t type;
    int subtype;
    int32_t length;
};
constexpr hashColumnType hashColumnTypes[] = {
    {0, fftChar, 0, 15}, {9, fftChar, 0, 15},      {11, fftChar, 0, 15},     {1, fftChar, 0, 30},
    {2, fftChar, 0, 30}, {13, fftChar, 0, 30},     {5, fftNumber, 15, 0},    {8, fftNumber, 15, 0},
    {7, fftBool, 0, 0},  {14, fftReference, 0, 0}, {15, fftReference, 0, 0}, {17, fftChar, 0, RECDEFmaxLength},
    {18, fftChar, 0, 0},
};

// Sets the integer defaults first, so a column without a table entry keeps them. Column 117 has
// offset 9 and becomes characters of length 15; columns 103 to 107 have negative offsets and stay
// integers.
void typeOf704(int column, int32_t& type, int& subtype, int32_t& length)
{
    type = fftInteger;
    subtype = 0;
    length = 0;
    for (const hashColumnType& c : hashColumnTypes)
        if (c.offset == column - 108) {
            type = c.type;
            subtype = c.subtype;
            length = c.length;
            return;
        }
}

// Builds the columns in fixed number ranges, because a column's number is its reference number.
// Each text fills its own range from the start: surplus parts are dropped, and a short text leaves
// the end of its range unset without moving the next one.
recdef* hashDefinition()
{
    recdef* def = newDefinition();
    str255 letters;
    CALCloadText(703, letters);
    // A position past the end of the text gives an empty string, so the column is still defined,
    // with a shorter name.
    auto letter = [&](int i) {
        return i < letters.length() ? std::string(1, char(letters.chars()[i])) : std::string();
    };
    for (int n = 1; n <= 60; ++n)
        setHash(*def, n, "", n, fftNumber);
    setHash(*def, 61, letter(0), -1, fftInteger);
    setHash(*def, 62, letter(1), -1, fftInteger);
    setHash(*def, 63, letter(2), -1, fftDate, 1);
    // Columns 64 to 68 share one letter and differ by the digit 1 to 5.
    for (int i = 1; i <= 5; ++i)
        setHash(*def, 63 + i, letter(3), i, fftChar, 0, RECDEFmaxLength);
    int n = 69;
    for (const std::string& p : partsOf(717))
        if (n < 100)
            setHash(*def, n++, p, -1, fftInteger);
    setHash(*def, 100, letter(4), -1, fftDate, 6);
    setHash(*def, 101, letter(5), -1, fftInteger);
    setHash(*def, 102, letter(6), -1, fftInteger);
    n = 103;
    for (const std::string& p : partsOf(704)) {
        if (n >= 127)
            break;
        int32_t type, length;
        int subtype;
        // The type must be looked up before the n++ in the next call moves on to the following
        // column.
        typeOf704(n, type, subtype, length);
        setHash(*def, n++, p, -1, type, subtype, length);
    }
    n = 127;
    for (const std::string& p : partsOf(770))
        if (n < 137) {
            // This call reads n twice, so the increment stands apart; n++ among the arguments
            // would leave the two reads unordered.
            setHash(*def, n, p, -1, n == 128 ? fftChar : fftInteger);
            ++n;
        }
    n = 137;
    for (const std::string& p : partsOf(771))
        if (n < 148)
            setHash(*def, n++, p, -1, fftInteger);
    n = 148;
    for (const std::string& p : partsOf(772))
        if (n < 231) {
            setHash(*def, n, p, -1, n == 150 ? fftItemRef : fftInteger);
            ++n;
        }
    // Columns 231 to 238 reuse the letter of column 102, told apart from it by their digit.
    for (int i = 1; i <= 8; ++i)
        setHash(*def, 230 + i, letter(6), i, fftList);
    setHash(*def, 240, "???", -1, fftChar);
    return def;
}

}  // namespace

int VARTmakeConstantGroups(dmresolver& dm)
{
    VARTtable& main = dm.mainTable;
    // The table registered for a null argument is used when the service exists and returns one;
    // otherwise the main table is.
    VARTtable& table =
        VARTserviceTable().tableOf && VARTserviceTable().tableOf(nullptr) ? *VARTserviceTable().tableOf(nullptr) : main;
    vargroup* constants = nullptr;
    if (int err = VARTaddGroup(table, nullptr, REFkindConstant, 2, constants))
        return err;
    recdef* def = newDefinition();
    for (int n = 1; n <= constantCount; ++n) {
        str255 name;
        CALCgetConstName(n, name);
        setColumn(*def, n, name, fftConstant, 0, 0);
    }
    // The group gets its definition only once all the columns are set.
    constants->def = def;

    vargroup* special = nullptr;
    if (VARTaddGroup(table, nullptr, REFkindParameter, 2, special))
        return 0;
    def = newDefinition();
    // Column n takes text 29100 + n, so 29101 to 29199. A text without a colon leaves both name
    // and description empty, but its column is still defined.
    for (int n = 1; n <= 99; ++n) {
        str255 text, name, description;
        CALCloadText(29100 + n, text);
        splitAtColon(text, name, &description);
        setColumn(*def, n, name, 32, 0, 0);
        RECDEFsetColumnDesc(*def, n, description);
    }
    special->def = def;
    return 0;
}

// Returns null when the group cannot be added; the definition is built only after that succeeds.
vargroup* VARTmakeHashGroup(dmresolver&, VARTtable& table)
{
    vargroup* g = nullptr;
    if (VARTaddGroup(table, nullptr, REFkindHash, 2, g))
        return nullptr;
    g->def = hashDefinition();
    return g;
}
