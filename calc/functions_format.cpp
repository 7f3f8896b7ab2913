// Built-in functions that format values as text: justification of value and format pairs (38)
// and display formats chosen by the value's type (181). See functions.h.
//
// A justification format is a width, or a text of letters read one by one: digits form the width,
// and every other character is upper-cased and looked up in the format letters (text 716); its
// position there chooses what it does (the Spec enum below).
#include <cstring>
#include <string>

#include "calc/calctexts.h"
#include "calc/constants.h"
#include "calc/functions.h"
#include "core/charmap.h"
#include "core/locale.h"
#include "core/strings.h"
#include "values/dates.h"
#include "values/displayformat.h"
#include "values/settings.h"

namespace {

// Turns values into text along two separate paths. For justification, justify is called as
// arguments arrive, pairs each value with its format and hands the pair to formatPair. That fills
// a Spec with readSpec, builds the text with valueText and pads it with place; the order matters,
// because padding needs the finished length. Error 844 from readSpec or formatPair ends the call
// before the result is changed. The other path, displayFormat, uses none of the Spec code: it
// picks a format kind from the value's type and leaves the work to the display format routines.
constexpr int widthLimit = 1000000;
constexpr int errWidthTooLarge = 844;

// Positions in the format letters.
enum Letter : int {
    // Counted from 1, because readSpec adds 1 to the offset it finds and keeps 0 for a character
    // that is not in the text. The values must follow the order of the letters in text 716.
    lRight = 1,
    lCentre = 2,
    lNumber = 3,
    lFloating = 4,
    lBoolean = 5,
    lDate = 6,
    lTime = 7,
    lPad = 8,
    lPicture = 9,
    lLower = 10,
    lUpper = 11,
    lConversion = 12,
    lParentheses = 13,
    lThousands = 14,
    lPlus = 15,
    lTruncate = 16,
    lSignAfter = 17,
    lWords = 18,
    lPound = 19,
    lDollar = 20,
    lLeft = 21,
    lNullText = 22,
};

enum Placing { placeLeft, placeRight, placeCentre };
enum Target { asItIs, asNumber, asFloating, asBoolean, asDate };

// The defaults are what a value without a format gets: width 0, so no padding, and no conversion.
struct Spec {
    int64_t width = 0;
    Placing placing = placeLeft;
    Target target = asItIs;
    int places = -1;  // the number's own places
    bool digitsGiven = false;
    int digits = 0;
    int dateSubtype = -1;
    bool timeAfterDate = false;
    bool wantsTime = false;
    char pad = ' ';
    bool hasPicture = false;
    std::string picture;
    bool lower = false, upper = false, words = false, emptyIfZero = false;
    bool parentheses = false, thousands = false, plus = false, truncate = false, signAfter = false;
    bool pound = false, dollar = false, nullText = false;
};

// The text is loaded again at each call into one buffer per thread, so the reference shows
// whatever the latest call on that thread loaded.
const str255& formatLetters()
{
    thread_local str255 letters;
    CALCloadText(716, letters);
    return letters;
}

// Expects i on the character before the digits and leaves it on the last digit, so that the
// caller's own ++i moves on correctly. The limit is no clamp: v stops growing once it is past it,
// while the remaining digits are still consumed. With limit 100, "12345" gives 123, and the result
// cannot exceed 1009.
int readDigits(const std::string& f, size_t& i, int limit)
{
    int v = 0;
    while (i + 1 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '9') {
        ++i;
        if (v <= limit)
            v = v * 10 + (f[i] - '0');
    }
    return v;
}

// Reads a character format; 0 or error 844.
int readSpec(const std::string& f, Spec& s)
{
    const str255& letters = formatLetters();
    int previous = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        char ch = f[i];
        if (ch >= '0' && ch <= '9') {
            // Digits that no letter consumes all add to one width, even when other letters stand
            // between them. Testing the limit at each digit keeps the product small; 1000000
            // itself is still accepted.
            s.width = s.width * 10 + (ch - '0');
            if (s.width > widthLimit)
                return errWidthTooLarge;
            continue;
        }
        char up = ch;
        CHRSETconvertCase(STRtagInternal, &up, 1, true);
        const void* at = std::memchr(letters.chars(), uint8_t(up), size_t(letters.length()));
        int letter = at ? int(static_cast<const unsigned char*>(at) - letters.chars()) + 1 : 0;
        switch (letter) {
        // An unknown character is not an error: it places the text to the right, just as lRight
        // does.
        case 0:
        case lRight: s.placing = placeRight; break;
        case lCentre: s.placing = placeCentre; break;
        case lLeft: s.placing = placeLeft; break;
        case lNumber: {
            s.target = asNumber;
            // Tells an explicit 0 from no digits at all: 0 asks for no decimals, while no digits
            // leaves -1 and the value keeps its own places. Anything above 20 becomes 20.
            bool any = i + 1 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '9';
            int p = readDigits(f, i, 100);
            s.places = any ? (p > 20 ? 20 : p) : -1;
            break;
        }
        case lFloating: {
            s.target = asFloating;
            // The minus sign is consumed even when no digit follows; the digits setting then stays
            // as it is.
            bool negative = i + 1 < f.size() && f[i + 1] == '-';
            if (negative)
                ++i;
            bool any = i + 1 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '9';
            int d = readDigits(f, i, 100);
            if (any) {
                s.digitsGiven = true;
                s.digits = negative ? -d : d;
            }
            break;
        }
        case lBoolean: s.target = asBoolean; break;
        case lDate: s.target = asDate; break;
        case lTime:
            s.wantsTime = true;
            // True only when the date letter is the last letter before this one. Width digits in
            // between do not matter, since they skip the update of previous.
            s.timeAfterDate = previous == lDate;
            if (s.target != asDate)
                s.target = asDate;
            break;
        case lPad:
            // The next character is taken whatever it is, so a digit here is the padding and not
            // part of the width.
            if (i + 1 < f.size())
                s.pad = f[++i];
            break;
        case lPicture:
            s.hasPicture = true;
            // The picture takes the whole rest of the format, so no letter or width after it is
            // read.
            s.picture = f.substr(i + 1);
            i = f.size();
            break;
        case lLower: s.lower = true; break;
        case lUpper: s.upper = true; break;
        case lConversion: s.emptyIfZero = true; break;
        case lParentheses: s.parentheses = true; break;
        case lThousands: s.thousands = true; break;
        case lPlus: s.plus = true; break;
        case lTruncate: s.truncate = true; break;
        case lSignAfter: s.signAfter = true; break;
        case lWords: s.words = true; break;
        case lPound: s.pound = true; break;
        case lDollar: s.dollar = true; break;
        case lNullText: s.nullText = true; break;
        default: break;
        }
        previous = letter;
    }
    return 0;
}

// The date subtype the letters ask for.
int dateSubtypeOf(fldval& v, const Spec& s)
{
    bool isDate = v.type() == fftDate;
    int sub = isDate ? v.subtype() : 1;
    if (!s.wantsTime)
        return isDate && sub >= 3 && sub <= 5 ? sub - 3 : sub;
    if (!isDate)
        return 6;
    if (s.timeAfterDate && sub <= 2)
        return sub + 3;
    return sub;
}

// A date's text through the picture (a date format) or the default format of its subtype.
void dateText(fldval& v, const Spec& s, std::string& out)
{
    int sub = dateSubtypeOf(v, s);
    datestamptype stamp{};
    bool ok = true;
    v.getDate(stamp, sub, ok);
    str255 format, text;
    if (s.hasPicture) {
        format.set(s.picture.data(), int(s.picture.size()), STRtagInternal);
        DATEcompileFormat(format, false);
    } else
        DATEdefaultFormat(sub, format);
    DATEformat(stamp, format, text);
    out.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
}

// Thousands separators every three digits left of the point or the exponent.
void insertThousands(std::string& t)
{
    char decimal = char(LOCchars.decimal), separator = char(LOCchars.thousands);
    size_t first = t.find_first_of("0123456789");
    if (first == std::string::npos)
        return;
    size_t end = first;
    while (end < t.size() && t[end] >= '0' && t[end] <= '9')
        ++end;
    // Digits followed by anything but a decimal point or an exponent are not treated as a plain
    // number, and the text stays unchanged.
    if (end < t.size() && t[end] != decimal && t[end] != 'e' && t[end] != 'E')
        return;
    // Works from the right, so an insertion never shifts a position still to be used. For
    // "1234567", at is 7 and then 4, which puts separators before "567" and "234"; at 1 the loop
    // stops, so none lands before the first digit.
    for (size_t at = end; at > first + 3; at -= 3)
        t.insert(at - 3, 1, separator);
}

// The pound sign is OS character 163: its code in the internal set.
char poundSign()
{
    str15 t(char(163), STRtagOs);
    t.convertCharset(STRtagInternal);
    return t.length() ? char(t.chars()[0]) : char(163);
}

// The minus is removed first and put back last, so that the currency sign lands next to the
// digits. With thousands, dollar and parentheses, and a comma as separator, "-1234" becomes
// "($1,234)".
void numberFlags(std::string& t, const Spec& s)
{
    bool negative = !t.empty() && t[0] == '-';
    if (negative)
        t.erase(0, 1);
    if (s.thousands)
        insertThousands(t);
    if (s.pound || s.dollar) {
        size_t at = t.find_first_of("0123456789");
        t.insert(at == std::string::npos ? t.size() : at, 1, s.pound ? poundSign() : '$');
    }
    if (s.parentheses) {
        // The space after a positive number takes the room of the closing parenthesis, so
        // right-justified columns line up. Returning here means that plus and signAfter have no
        // effect with parentheses.
        t = negative ? "(" + t + ")" : t + " ";
        return;
    }
    if (s.signAfter) {
        t += negative ? '-' : s.plus ? '+' : ' ';
        return;
    }
    if (negative)
        t.insert(0, 1, '-');
    else if (s.plus)
        t.insert(0, 1, '+');
}

void applyCase(std::string& t, const Spec& s)
{
    // When both are set, upper wins, since it is the flag passed on.
    if (s.upper || s.lower)
        CHRSETconvertCase(STRtagInternal, t.data(), int32_t(t.size()), s.upper);
    // Sets the case of each character again, overriding upper and lower. Digits continue a word
    // and any other non-letter ends it: "2ND o'neil" becomes "2nd O'Neil". Bytes from 128 up count
    // as letters.
    if (s.words) {
        bool start = true;
        for (char& ch : t) {
            uint8_t b = uint8_t(ch);
            bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b >= 128;
            CHRSETconvertCase(STRtagInternal, &ch, 1, start);
            start = !letter && !(b >= '0' && b <= '9');
        }
    }
}

// The value's text as the letters choose.
void valueText(fldval& v, const Spec& s, std::string& out)
{
    // Returns before case and picture are applied; only the padding in formatPair still follows.
    if (v.isNull() && s.nullText) {
        str255 t;
        CALCloadText(25015, t);
        out.assign(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
        return;
    }
    // The conversions below change work, so they run on a copy and not on the caller's value.
    fldvalbuf work;
    work.assign(v);
    work.makeOwnCopy();
    switch (s.target) {
    case asNumber: {
        int places = 0;
        double d = CALCnumberOf(work, places);
        work.setNum(d, s.places >= 0 ? s.places : places);
        break;
    }
    case asFloating: {
        double d = CALCnumberOf(work);
        work.setNum(d, FVALfloating);
        break;
    }
    case asBoolean: work.convToBool(FVALdefaultSubtype); break;
    case asDate:
        // The picture has already served as the date format, so this path must return before the X
        // replacement below. A NULL has no date to format and goes on to the general path.
        if (!work.isNull()) {
            dateText(work, s, out);
            applyCase(out, s);
            return;
        }
        break;
    default: break;
    }
    bool numeric = work.type() == fftNumber || CALCisInteger(work);
    // The digits setting reaches beyond this function, so it is saved and put back right after the
    // text is made.
    int16_t savedDigits = FVALdigitsSetting();
    if (s.target == asFloating && s.digitsGiven)
        FVALsetDigitsSetting(int16_t(s.digits));
    // A zero cleared here also gets no sign or currency, but the picture is still applied: "[X]"
    // gives "[]".
    if (s.emptyIfZero && numeric && CALCnumberOf(work) == 0)
        out.clear();
    else
        CALCtextOf(work, out);
    FVALsetDigitsSetting(savedDigits);
    if (numeric && !out.empty())
        numberFlags(out, s);
    applyCase(out, s);
    if (s.hasPicture) {
        // Only the first capital X is replaced: "No X." with 12 gives "No 12.". Without an X the
        // picture goes in front. Coming after applyCase, it keeps its own case.
        size_t x = s.picture.find('X');
        out = x == std::string::npos ? s.picture + out : s.picture.substr(0, x) + out + s.picture.substr(x + 1);
    }
}

// A text longer than the width stays whole unless truncate is set, which cuts its end whatever the
// placing. When centred, an odd spare puts the extra character on the right: 5 becomes 2 and 3.
void place(std::string& t, const Spec& s)
{
    int64_t width = s.width;
    int64_t n = int64_t(t.size());
    if (n > width) {
        if (s.truncate && width >= 0)
            t.resize(size_t(width));
        return;
    }
    int64_t spare = width - n;
    int64_t left = s.placing == placeRight ? spare : s.placing == placeCentre ? spare / 2 : 0;
    t.insert(0, size_t(left), s.pad);
    t.append(size_t(spare - left), s.pad);
}

// One pair: the value's text placed by the format; 0 or 844.
int formatPair(fldval& value, fldval* format, std::string& out)
{
    Spec s;
    if (format && format->type() == fftChar) {
        std::string f;
        CALCtextOf(*format, f);
        if (int err = readSpec(f, s))
            return err;
    } else if (format) {
        int32_t w = CALCintegerOf(*format);
        s.placing = w < 0 ? placeRight : placeLeft;
        // Negated in 64 bits, so the smallest 32-bit integer does not overflow and is refused by
        // the limit check. A format of -10 means width 10, placed right.
        s.width = w < 0 ? -int64_t(w) : w;
        if (s.width > widthLimit)
            return errWidthTooLarge;
    }
    valueText(value, s, out);
    place(out, s);
    return 0;
}

// 38: pairs of value and format, formatted and joined. The state counts the arguments seen.
int justify(CALCcall& c)
{
    int16_t& state = c.op.argState;
    fldvalbuf& first = c.result();
    if (state == -1) {
        state = 1;
        if (!c.final)
            return 0;
        std::string& text = CALCscratch(2);
        if (int err = formatPair(first, nullptr, text))
            return err;
        CALCsetText(first, text);
        return 0;
    }
    if (!c.has(1))
        return 0;
    if (state % 2 == 0 && !c.final) {
        // A value: it waits on the stack for its format.
        c.keepTop = true;
        ++state;
        return 0;
    }
    std::string& text = CALCscratch(2);
    int err = 0;
    if (state == 1)
        err = formatPair(first, &c.arg(1), text);
    else if (state % 2 == 0)
        err = formatPair(c.arg(1), nullptr, text);
    else
        err = formatPair(c.arg(1), c.has(2) ? &c.arg(2) : nullptr, text);
    if (err)
        return err;
    if (state == 1)
        CALCsetText(first, text);
    else {
        // A second buffer is needed, because text still holds the new piece while the result so
        // far is read.
        std::string& acc = CALCscratch(3);
        CALCtextOf(first, acc);
        acc += text;
        CALCsetText(first, acc);
    }
    ++state;
    return 0;
}

// 181: the value through a display format chosen by its type, as OS text.
int displayFormat(CALCcall& c)
{
    fldvalbuf& first = c.result();
    if (!c.has(1)) {
        first.setEmptyChar(0);
        return 0;
    }
    fldvalbuf& given = c.arg(1);
    // The two boolean constants stand for YES and NO, so a boolean format spells them.
    fldvalbuf yesNo;
    bool isYesNo = false;
    if (given.type() == fftConstant) {
        const int id = given.getConst(CALCconstFalse, CALCconstTrue, isYesNo);
        if (isYesNo)
            yesNo.setBool(id == CALCconstTrue ? fvbYes : fvbNo, 0);
    }
    fldvalbuf& value = isYesNo ? yesNo : given;
    // The result slot holds the format on entry, so it must be read before the formatted text
    // replaces it.
    std::string f;
    CALCtextOf(first, f);
    str80 format;
    format.set(f.data(), int(f.size()), STRtagInternal);
    format.convertCharset(STRtagOs);
    int kind = FMTkindFromType(value.type());
    bool zeroNumber = kind == FMTkindNumber && CALCnumberOf(value) == 0 && !value.isNull();
    handle out;
    // A type without a format kind, or a number equal to zero, is returned as plain text without
    // its format. A NULL number is not treated as zero and still goes through the format.
    if (kind < 0 || zeroNumber) {
        str255 plain;
        value.getChar(plain);
        plain.convertCharset(STRtagOs);
        first.setCharData(STRtagOs, plain.chars(), plain.length(), 0);
        return 0;
    }
    bool applied = false;
    int32_t colour = 0;
    FMTformatValueToHandle(value, out, format, kind, applied, colour, false);
    first.setCharData(STRtagOs, out.data(), out.length(), 0);
    return 0;
}

}  // namespace

void CALCaddFormatFunctions(CALCfunction* t)
{
    t[38] = justify;
    t[181] = displayFormat;
}
