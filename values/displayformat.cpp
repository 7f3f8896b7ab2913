// Display formats: reading format texts into sections and laying values out.
#include "values/displayformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/charmap.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/memory.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "core/texts.h"
#include "values/dates.h"
#include "values/errnums.h"
#include "values/fldval.h"
#include "values/services.h"

namespace {

// Shows values through display formats: a format text is first read into sections of pattern
// elements, and a value is then laid out along the section that its sign, emptiness or state
// selects. readFormat drives readSection, which leaves the characters special to a kind to that
// kind's accept function. The format methods answer false when the format is not applied, and
// FMTformatValue and FMTformatValueToHandle then take the value's plain text. Output goes through
// FMToutput, whose overflow flag turns a text that did not fit into a refusal. Dates skip the
// sections and use the compiled date formats.
constexpr const char* moduleTag = "DISPFMT";

constexpr int maxFormatLength = 80;
constexpr int maxPlaces = 160;

using digitText = std::vector<unsigned char>;

// A literal costs two places and any other element one. An element that does not fit is dropped
// and the section marked, so that formatting refuses the section rather than showing a shortened
// pattern.
void addElement(FMTsection& s, FMTelement::Kind kind, unsigned char ch)
{
    int places = kind == FMTelement::literal ? 2 : 1;
    if (s.places + places > maxPlaces) {
        s.overflow = true;
        return;
    }
    s.places += places;
    s.pattern.push_back({kind, ch});
}

// Only the first error of a section is kept, with the character that caused it; reading goes on
// after it, and later errors must not replace it.
void noteSectionError(FMTsection& s, int number, unsigned char ch)
{
    if (!s.error) {
        s.error = number;
        s.errorChar = ch;
    }
}

// The colour constant a bracketed name stands for; false when none matches.
bool colourByName(const unsigned char* name, int n, std::int32_t& colour)
{
    // Without a name service no colour can match, so a bracketed name then ends as a colour error
    // of the section.
    const FVALconstants& c = FVALconstantServices();
    if (!c.name)
        return false;
    for (int id = 430; id <= 445; ++id) {
        str255 text;
        if (!c.name(id, text))
            continue;
        text.convertCharset(STRtagOs);
        while (int tilde = text.pos('~', STRtagOs))
            text.deleet(tilde, 1);
        // A name matches whole or without its first character, ignoring case. The an > 0 test
        // comes before the comparison because an empty constant text gives a length of -1 in the
        // second call.
        auto same = [&](const unsigned char* a, int an) {
            return an == n && an > 0 && CHRSETcompareNoCase(a, name, n, STRtagOs) == 0;
        };
        if (same(text.chars(), text.length()) || same(text.chars() + 1, text.length() - 1)) {
            std::int32_t v = 0;
            if (c.value)
                c.value(id, v);
            colour = v;
            return true;
        }
    }
    return false;
}

// Reads one section from position i up to the next ";" (consumed) or the end.
// accept offers a character to the kind's reader (it may consume more); it
// answers false for a character the kind does not know.
template <class Section, class Accept>
void readSection(const unsigned char* p, int n, int& i, Section& s, Accept accept)
{
    // The ";" ends a section only where this loop meets it. One that is quoted, follows a
    // backslash or "P", or stands inside brackets is consumed by its own branch and does not split
    // the format.
    while (i < n && p[i] != ';') {
        unsigned char c = p[i];
        // Any character makes the section present, even a wrong one. An empty section between two
        // ";" stays absent, which the choice of section later relies on.
        s.present = true;
        if (c == ' ') {
            addElement(s, FMTelement::literal, c);
            ++i;
        } else if (c == '"' || c == '\'') {
            ++i;
            // Either quote mark ends the run, whichever one opened it. A run without a closing
            // mark goes to the end of the text.
            while (i < n && p[i] != '"' && p[i] != '\'')
                addElement(s, FMTelement::literal, p[i++]);
            if (i < n)
                ++i;
        } else if (c == '\\') {
            if (i + 1 < n)
                addElement(s, FMTelement::literal, p[i + 1]);
            // This can step one past n when the backslash is the last character; the callers
            // compare with i < n, so the overshoot just ends the reading. The same holds for "P"
            // below.
            i += 2;
        } else if (c == 'P' || c == 'p') {
            // The fill element marks only the place; the character itself is kept in the section.
            // With several fills the last character read counts for the whole section.
            addElement(s, FMTelement::fill, 0);
            if (i + 1 < n)
                s.fill = p[i + 1];
            i += 2;
        } else if (c == '[') {
            int start = ++i;
            while (i < n && p[i] != ']')
                ++i;
            if (!colourByName(p + start, i - start, s.colour))
                noteSectionError(s, FMTerrColourName, c);
            if (i < n)
                ++i;
        } else if (!accept(s, p, n, i)) {
            // An accept function that answers false must leave i where it was, because the bad
            // character is stepped over here. One that answers true must have moved i on, or the
            // loop would not end.
            noteSectionError(s, FMTerrBadChar, c);
            ++i;
        }
    }
    if (i < n)
        ++i;  // the ";"
}

// ---- number sections ---------------------------------------------------------------------

bool acceptNumber(FMTnumberSection& s, const unsigned char* p, int n, int& i)
{
    unsigned char c = p[i];
    switch (c) {
    case '#':
    case '0':
    case '?':
        // The placeholder is counted for the part being read: exponent once an "E" was seen,
        // otherwise fraction after the point, otherwise integer. The layout aligns digits by these
        // counts, so they must agree with the pattern.
        addElement(s, FMTelement::placeholder, c);
        (s.exponent ? s.expDigits : s.point ? s.fracDigits : s.intDigits)++;
        ++s.placeholders;
        break;
    case '$':
    case '(':
    case ')':
    case '+':
    case '-': addElement(s, FMTelement::literal, c); break;
    case '%':
        addElement(s, FMTelement::literal, c);
        s.percent = true;
        break;
    case ',': addElement(s, FMTelement::comma, c); break;
    case '.':
        if (s.point || s.exponent)
            return false;
        addElement(s, FMTelement::point, c);
        s.point = true;
        break;
    case 'E':
    case 'e':
        if (s.exponent)
            return false;
        // The exponent mark needs its sign right behind it. A lone "E" is recorded as an error of
        // form and consumed here, so that it is not also reported as an unknown character.
        if (i + 1 >= n || (p[i + 1] != '+' && p[i + 1] != '-')) {
            noteSectionError(s, FMTerrExponentForm, c);
            ++i;
            return true;
        }
        addElement(s, FMTelement::exponent, c);
        s.exponent = true;
        // "E+" shows a plus for exponents that are not negative, while "E-" shows a sign only for
        // negative ones.
        s.expSign = p[i + 1] == '+';
        ++i;
        break;
    default: return false;
    }
    ++i;
    return true;
}

// Runs once the whole section is read, because the meaning of a comma depends on the placeholders
// to its right, which acceptNumber has not yet seen.
void checkNumber(FMTnumberSection& s)
{
    // A comma with no digit placeholder of its part after it divides by 1000;
    // any other comma needs a positive multiple of 3 integer placeholders to its right.
    int part = 0;  // 0 integer, 1 fraction, 2 exponent
    for (std::size_t k = 0; k < s.pattern.size(); ++k) {
        FMTelement& e = s.pattern[k];
        if (e.kind == FMTelement::point)
            part = 1;
        else if (e.kind == FMTelement::exponent)
            part = 2;
        if (e.kind != FMTelement::comma)
            continue;
        int after = 0, intAfter = 0;
        for (std::size_t j = k + 1; j < s.pattern.size(); ++j) {
            const FMTelement& f = s.pattern[j];
            // For a comma in the integer part the count stops at the point, so in "#,##0.00" the
            // comma sees three placeholders and not five.
            if (f.kind == FMTelement::exponent || (part == 0 && f.kind == FMTelement::point))
                break;
            if (f.kind == FMTelement::placeholder) {
                ++after;
                if (part == 0)
                    ++intAfter;
            }
        }
        // In "0.0,," both commas see no placeholder after them, so scaling becomes 2 and 1234567
        // is shown as 1.2. In "#,#" the comma sees one placeholder, which is neither case, and the
        // section gets an error.
        if (part < 2 && after == 0) {
            e.kind = FMTelement::scaleComma;
            ++s.scaling;
        } else if (part == 0 && intAfter > 0 && intAfter % 3 == 0) {
            ++s.thousands;
        } else {
            noteSectionError(s, FMTerrThousands, ',');
        }
    }
    if (s.exponent && s.expDigits == 0)
        noteSectionError(s, FMTerrExponentDigits, 'E');
    // The mantissa is printed with exactly one digit before the point, so the section must offer
    // exactly one integer placeholder for it.
    if (s.exponent && s.intDigits != 1)
        noteSectionError(s, FMTerrExponentPlace, 'E');
}

bool acceptChar(FMTcharSection& s, const unsigned char* p, int, int& i)
{
    switch (p[i]) {
    case '@':
    case '&':
        addElement(s, FMTelement::placeholder, p[i]);
        ++s.placeholders;
        break;
    case '<': s.leftFill = true; break;
    case 'U':
    case 'u':
        // Upper and lower case exclude each other; when both letters occur, the last one read
        // wins.
        s.upper = true;
        s.lower = false;
        break;
    case 'L':
    case 'l':
        s.lower = true;
        s.upper = false;
        break;
    case 'X':
    case 'x': s.cut = true; break;
    default: return false;
    }
    ++i;
    return true;
}

bool acceptBool(FMTboolSection& s, const unsigned char* p, int, int& i)
{
    switch (p[i]) {
    case '1':
    case 'O':
    case 'T':
    case 'Y':
    case 't':
    case 'y':
        addElement(s, FMTelement::placeholder, p[i]);
        ++s.placeholders;
        ++i;
        return true;
    default: return false;
    }
}

// Reads the sections of a format text; answers the format text in the OS set.
template <class Section, class Accept, class Check>
void readFormat(const strxxx& format, Section* sections, int count, Accept accept, Check check, int& error,
                unsigned char& errorChar, bool& empty)
{
    str255 text(format);
    text.convertCharset(STRtagOs);
    // empty stays true for a format such as ";;" in which no section holds anything, and the
    // format methods then refuse it. Text after the last section of the kind is not read at all.
    empty = true;
    if (text.length() > maxFormatLength) {
        error = FMTerrTooLong;
        return;
    }
    const unsigned char* p = text.chars();
    int n = text.length();
    int i = 0;
    for (int k = 0; k < count && i < n; ++k) {
        readSection(p, n, i, sections[k], accept);
        check(sections[k]);
        if (sections[k].present)
            empty = false;
        // The error of the earliest faulty section is the one reported; the later sections are
        // still read.
        if (sections[k].error && !error) {
            error = sections[k].error;
            errorChar = sections[k].errorChar;
        }
    }
}

// Ends a formatting: the text is taken unless it did not fit.
bool finished(FMToutput& out)
{
    if (out.overflow)
        return false;
    out.finish();
    return true;
}

void putDigits(FMToutput& out, const digitText& d, std::size_t from, std::size_t to)
{
    for (std::size_t k = from; k < to; ++k)
        out.put(d[k]);
}

}  // namespace

// ---- output --------------------------------------------------------------------------------------

FMToutput::FMToutput(strxxx& text) : str(&text), buffer(text.chars()), capacity(text.capacity())
{
    // The characters are written straight into the string's own buffer while its length stays 0.
    // They become part of the string only when finish sets the length, so an abandoned formatting
    // leaves it empty.
    text.set("", STRtagOs);
}

// A raw buffer has no string to update, so finish does nothing here and the caller reads the
// length member instead.
FMToutput::FMToutput(unsigned char* b, std::int32_t c) : buffer(b), capacity(c) {}

void FMToutput::put(unsigned char ch)
{
    // Characters beyond the capacity are dropped but remembered in the flag, which finished turns
    // into a refusal. A cut text is therefore not delivered as a result.
    if (length >= capacity) {
        overflow = true;
        return;
    }
    buffer[length++] = ch;
}

void FMToutput::put(const unsigned char* chars, std::int32_t n)
{
    for (std::int32_t k = 0; k < n; ++k)
        put(chars[k]);
}

// Opens a gap at a position already written, moving the tail up first; memmove is needed because
// the two ranges can overlap. Nothing is inserted unless the whole count fits.
void FMToutput::insert(std::int32_t at, unsigned char ch, std::int32_t count)
{
    if (count <= 0)
        return;
    if (length + count > capacity) {
        overflow = true;
        return;
    }
    std::memmove(buffer + at + count, buffer + at, static_cast<std::size_t>(length - at));
    std::memset(buffer + at, ch, static_cast<std::size_t>(count));
    length += count;
}

void FMToutput::finish()
{
    if (str) {
        str->setLength(length);
        str->setTag(STRtagOs);
    }
}

// ---- kinds ----------------------------------------------------------------------------------------

int FMTkindFromType(std::int32_t type)
{
    switch (type) {
    case 24:
    case 25:
    case 26: return FMTkindNumber;
    case 23: return FMTkindDate;
    case 22: return FMTkindBool;
    case 21: return FMTkindChar;
    default: return -1;
    }
}

// Not an exact inverse of FMTkindFromType: types 24 and 26 both become the number kind and come
// back as 25. An unknown kind gives 20.
std::int32_t FMTtypeFromKind(int kind)
{
    switch (kind) {
    case FMTkindNumber: return 25;
    case FMTkindDate: return 23;
    case FMTkindBool: return 22;
    case FMTkindChar: return 21;
    default: return 20;
    }
}

bool FMTformat::getError(strxxx& out) const
{
    out.set("", STRtagOs);
    // True means the format has no error, and out is then empty. Otherwise the message is given,
    // with the offending character put in only for the bad-character error.
    if (!error_)
        return true;
    str255 text;
    RESloadString(error_, text);
    if (error_ == FMTerrBadChar) {
        str15 ch(static_cast<char>(errorChar_), STRtagOs);
        text.insertstr(ch);
    }
    out = text;
    return false;
}

void FMTformat::noteError(int number, unsigned char ch)
{
    if (!error_) {
        error_ = number;
        errorChar_ = ch;
    }
}

// ---- numbers ----------------------------------------------------------------------------------------

FMTnumberFormat::FMTnumberFormat(const strxxx& format)
{
    readFormat(format, sections_, 4, acceptNumber, checkNumber, error_, errorChar_, empty_);
}

// The sections are, in order, for positive, negative, zero and null numbers. A negative number or
// a zero falls back to the first when its own is absent, but a null does not. signInSection tells
// the layout that the section shows the sign itself: -5 under "0;(0)" gives "(5)", while under "0"
// the layout adds the minus.
const FMTnumberSection* FMTnumberFormat::choose(bool isNull, bool negative, bool zero, bool& signInSection) const
{
    signInSection = false;
    auto usable = [](const FMTnumberSection& s) { return s.present; };
    if (isNull)
        return usable(sections_[3]) ? &sections_[3] : nullptr;
    if (negative && usable(sections_[1])) {
        signInSection = true;
        return &sections_[1];
    }
    if (zero && usable(sections_[2]))
        return &sections_[2];
    return usable(sections_[0]) ? &sections_[0] : nullptr;
}

bool FMTnumberFormat::format(double value, bool isNull, FMToutput& out, std::int32_t& colour) const
{
    if (error_ || empty_ || std::isnan(value))
        return false;
    bool signInSection;
    const FMTnumberSection* s = choose(isNull, value < 0, value == 0, signInSection);
    // A null without a section of its own counts as formatted, with an empty text. Any other value
    // without a section is refused.
    if (!s)
        return !isNull ? false : (out.finish(), true);
    colour = s->colour;
    if (s->overflow)
        return false;
    // A null is laid out without digits, so "0" placeholders show zeros, "?" shows spaces, and the
    // literals appear as usual.
    if (isNull)
        return layout(*s, false, true, {}, {}, false, {}, out);
    long double v = std::fabs(value);
    if (s->percent)
        v *= 100;
    for (int k = 0; k < s->scaling; ++k)
        v /= 1000;
    // This limit must come before the printing: below it a number has at most 100 integer digits,
    // which with the point, 16 decimals and the terminator fit buf.
    if (v >= 1e100L)
        return false;
    char buf[160];
    digitText intPart, frac, exp;
    bool expNegative = false;
    if (s->exponent) {
        const int decimals = std::min(s->fracDigits, 16);
        if (v > 0) {
            // The mantissa rounded as the fixed form would round it, so printf meets no halves.
            const long double power = std::pow(10.0L, std::floor(std::log10(v)));
            // With one decimal, 1250 has power 1000 and mantissa 1.25, which becomes 1.3 and is
            // printed as 1.3e+03. A mantissa that rounds up to 10 is put right by printf, which
            // then raises the exponent. Zero must stay out of this step because it has no
            // logarithm.
            v = static_cast<long double>(NUMround(static_cast<double>(v / power), decimals)) * power;
        }
        // The "#" flag makes printf write the point even with no decimals; without it the search
        // for the point below would find nothing.
        std::snprintf(buf, sizeof buf, "%#.*Le", decimals, v);
        const char* e = std::strchr(buf, 'e');
        const char* dot = std::strchr(buf, '.');
        for (const char* q = buf; q < e; ++q)
            if (*q >= '0' && *q <= '9')
                (q < dot ? intPart : frac).push_back(static_cast<unsigned char>(*q));
        expNegative = e[1] == '-';
        // Skips the "e" and its sign, then the leading zeros, so "e+03" leaves the digit 3. An
        // exponent of zero leaves no digits, and the placeholders decide whether a 0 appears.
        const char* d = e + 2;
        while (*d == '0')
            ++d;
        for (; *d; ++d)
            exp.push_back(static_cast<unsigned char>(*d));
    } else {
        int decimals = std::min(s->fracDigits, 16);
        // This first print only measures the integer part, to hold the number to 16 digits in all.
        // With 12 integer digits and 6 decimals asked for, decimals drops to 4, and the remaining
        // "0" placeholders show zeros. A lone 0 before the point does not count as a digit.
        std::snprintf(buf, sizeof buf, "%#.*Lf", decimals, v);
        int intLength = static_cast<int>(std::strchr(buf, '.') - buf);
        if (intLength == 1 && buf[0] == '0')
            intLength = 0;
        if (intLength + decimals > 16)
            decimals = std::max(16 - intLength, 0);
        // Halves round away from zero, as in every other text of a number (printf alone would
        // show 2.5 as 2 and 0.575 as 0.57).
        v = static_cast<long double>(NUMround(static_cast<double>(v), decimals));
        std::snprintf(buf, sizeof buf, "%#.*Lf", decimals, v);
        const char* dot = std::strchr(buf, '.');
        for (const char* q = buf; q < dot; ++q)
            intPart.push_back(static_cast<unsigned char>(*q));
        for (const char* q = dot + 1; *q; ++q)
            frac.push_back(static_cast<unsigned char>(*q));
    }
    // A zero integer part and trailing zeros of the fraction are removed, so that the placeholders
    // alone decide about them: 0.5 shows as ".50" under "#.00" and as "0.5" under "0.##".
    if (intPart.size() == 1 && intPart[0] == '0')
        intPart.clear();
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    return layout(*s, value < 0, signInSection, intPart, frac, expNegative, exp, out);
}

bool FMTnumberFormat::format(std::int32_t value, bool isNull, FMToutput& out, std::int32_t& colour) const
{
    if (error_ || empty_)
        return false;
    bool signInSection;
    const FMTnumberSection* s = choose(isNull, value < 0, value == 0, signInSection);
    if (!s)
        return !isNull ? false : (out.finish(), true);
    colour = s->colour;
    if (s->overflow)
        return false;
    if (isNull)
        return layout(*s, false, true, {}, {}, false, {}, out);
    // Thousands of an integer shown with decimals keep their fraction (1500 as 0.0, is 1.5);
    // without decimals they are whole thousands, truncated.
    if (s->exponent || (s->scaling > 0 && s->fracDigits > 0))
        return format(static_cast<double>(value), false, out, colour);
    // Widened before the negation, because the smallest 32-bit integer has no positive counterpart
    // in 32 bits; the percent factor also needs the wider range.
    std::int64_t v = value < 0 ? -static_cast<std::int64_t>(value) : value;
    if (s->percent)
        v *= 100;
    // Integer division drops the rest, so the integer 1999 under "0," shows 1, where the
    // floating-point overload rounds it to 2.
    for (int k = 0; k < s->scaling; ++k)
        v /= 1000;
    digitText intPart;
    if (v > 0) {
        char buf[32];
        int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        intPart.assign(buf, buf + n);
    }
    return layout(*s, value < 0, signInSection, intPart, {}, false, {}, out);
}

namespace {

// Lays a number's digits out along a section's pattern: the placeholders take the integer
// digits, after the point the fraction's and after the exponent mark the exponent's.
class numberLayout {
public:
    numberLayout(const FMTnumberSection& s, bool negative, bool signInSection, const digitText& digits,
                 const digitText& frac, bool expNegative, const digitText& exp, FMToutput& out)
        : s_(s), negative_(negative), signInSection_(signInSection), digits_(digits), frac_(frac),
          expNegative_(expNegative), exp_(exp), out_(out),
          thousands_(static_cast<unsigned char>(NUMthousandsSeparator()))
    {}

    // Walks the pattern once. The fill is inserted last, because the number of placeholders and
    // commas that showed nothing is known only then. With "$P*#,##0" the value 5 leaves three
    // placeholders and the comma empty, giving "$****5", as wide as "$1,234".
    bool run()
    {
        unsigned char decimal = static_cast<unsigned char>(NUMdecimalChar());
        std::int32_t fillAt = -1;
        for (const FMTelement& e : s_.pattern) {
            switch (e.kind) {
            case FMTelement::literal: out_.put(e.ch); break;
            case FMTelement::fill: fillAt = out_.length; break;
            case FMTelement::scaleComma: break;
            case FMTelement::comma: comma(); break;
            case FMTelement::point:
                // The sign and the integer digits come out here when no integer placeholder stood
                // before the point: 12.5 under ".00" gives "12.50". After an integer placeholder
                // the sign is already done and does nothing more.
                sign();
                if (intIndex_ == 0)
                    surplus();
                out_.put(decimal);
                inFrac_ = true;
                break;
            case FMTelement::exponent:
                out_.put(e.ch);
                if (expNegative_)
                    out_.put('-');
                else if (s_.expSign)
                    out_.put('+');
                inExp_ = true;
                break;
            case FMTelement::placeholder:
                if (inExp_)
                    expPlaceholder(e.ch);
                else if (inFrac_)
                    fracPlaceholder(e.ch);
                else
                    intPlaceholder(e.ch);
                break;
            }
        }
        if (fillAt >= 0 && s_.fill)
            out_.insert(fillAt, s_.fill, nothing_);
        return finished(out_);
    }

private:
    void sign()
    {
        // Called at the first integer placeholder or at the point, so the minus follows any
        // leading literals: -5 under "$0" gives "$-5". Once done it is not repeated.
        if (!signDone_ && negative_ && !signInSection_)
            out_.put('-');
        signDone_ = true;
    }

    // Integer digits beyond the placeholders, with separators where the section groups thousands.
    void surplus()
    {
        std::size_t nd = digits_.size();
        if (nd <= static_cast<std::size_t>(s_.intDigits))
            return;
        std::size_t extra = nd - s_.intDigits;
        for (std::size_t k = 0; k < extra; ++k) {
            out_.put(digits_[k]);
            std::size_t following = nd - k - 1;
            // Separators are added only where at least six digits follow; the one before the last
            // three belongs to the pattern's own comma. Under "#,##0" the number 1234567 has three
            // surplus digits, written as "1,23", and the pattern adds "4,567".
            if (s_.thousands > 0 && following >= 6 && following % 3 == 0)
                out_.put(thousands_);
        }
        written_ = true;
    }

    void comma()
    {
        // A separator appears only once a digit is shown to its left. After "?" padding it becomes
        // a space to keep columns aligned, and otherwise it counts towards the fill.
        if (written_)
            out_.put(thousands_);
        else if (padded_)
            out_.put(' ');
        else
            ++nothing_;
    }

    // A placeholder without a digit: "0" shows a zero, "?" a space, any other nothing.
    void noDigit(unsigned char ch)
    {
        if (ch == '0')
            out_.put('0');
        else if (ch == '?')
            out_.put(' ');
        else
            ++nothing_;
    }

    void intPlaceholder(unsigned char ch)
    {
        sign();
        if (intIndex_ == 0)
            surplus();
        // Aligns the digits to the right of the placeholders: for "42" on three placeholders k
        // runs -1, 0, 1, so the first has no digit and the others show 4 and 2.
        std::ptrdiff_t k = static_cast<std::ptrdiff_t>(digits_.size()) - s_.intDigits + intIndex_++;
        if (k >= 0)
            out_.put(digits_[static_cast<std::size_t>(k)]);
        else
            noDigit(ch);
        written_ = written_ || k >= 0 || ch == '0';
        padded_ = padded_ || (k < 0 && ch == '?');
    }

    void fracPlaceholder(unsigned char ch)
    {
        // Fraction digits align to the left, so missing ones are at the end; the rounding has
        // already kept them within the number of placeholders.
        if (static_cast<std::size_t>(fracIndex_) < frac_.size())
            out_.put(frac_[static_cast<std::size_t>(fracIndex_)]);
        else
            noDigit(ch);
        ++fracIndex_;
    }

    // The first exponent placeholder also shows the digits beyond the placeholders.
    void expPlaceholder(unsigned char ch)
    {
        std::size_t ne = exp_.size();
        if (expIndex_ == 0 && ne > static_cast<std::size_t>(s_.expDigits))
            putDigits(out_, exp_, 0, ne - s_.expDigits);
        // Aligned to the right like the integer part. Exponent 12 on a single placeholder writes
        // the 1 as surplus above and the 2 here.
        std::ptrdiff_t k = static_cast<std::ptrdiff_t>(ne) - s_.expDigits + expIndex_++;
        if (k >= 0)
            out_.put(exp_[static_cast<std::size_t>(k)]);
        else
            noDigit(ch);
    }

    // The digits, section and output are held by reference, so the object must not outlive the
    // call of layout that creates it.
    const FMTnumberSection& s_;
    const bool negative_, signInSection_;
    const digitText& digits_;
    const digitText& frac_;
    const bool expNegative_;
    const digitText& exp_;
    FMToutput& out_;
    const unsigned char thousands_;
    bool signDone_ = false, written_ = false, padded_ = false, inFrac_ = false, inExp_ = false;
    int intIndex_ = 0, fracIndex_ = 0, expIndex_ = 0, nothing_ = 0;
};

}  // namespace

bool FMTnumberFormat::layout(const FMTnumberSection& s, bool negative, bool signInSection, const digitText& digits,
                             const digitText& frac, bool expNegative, const digitText& exp, FMToutput& out) const
{
    return numberLayout(s, negative, signInSection, digits, frac, expNegative, exp, out).run();
}

// ---- text ---------------------------------------------------------------------------------------

FMTcharFormat::FMTcharFormat(const strxxx& format)
{
    readFormat(
        format, sections_, 2, acceptChar, [](FMTcharSection&) {}, error_, errorChar_, empty_);
}

bool FMTcharFormat::format(const unsigned char* text, std::int32_t n, bool isEmpty, FMToutput& out,
                           std::int32_t& colour) const
{
    if (error_ || empty_)
        return false;
    // The first section is for text and the second for empty text, which includes null. Without a
    // second section an empty text is shown as nothing and still counts as formatted.
    const FMTcharSection& s = sections_[isEmpty ? 1 : 0];
    if (!s.present) {
        if (!isEmpty)
            return false;
        out.finish();
        return true;
    }
    if (s.overflow)
        return false;
    colour = s.colour;
    // The case change applies only to characters of the value; literals of the format keep their
    // own case.
    auto put = [&](unsigned char c) {
        if (s.upper)
            c = CHRSETupperChar(c, STRtagOs);
        else if (s.lower)
            c = CHRSETlowerChar(c, STRtagOs);
        out.put(c);
    };
    int f = s.placeholders;
    std::int32_t next = 0, end = n;
    int left = f;
    bool started = false;
    // Deals with text longer than the placeholders, once, at the first placeholder, so that
    // leading literals stay in front. Without "X" the surplus is written ahead: "abcd" under "@@"
    // stays "abcd". With "X" it is cut: "X@@" keeps the last two, "cd", and "<X@@" the first two,
    // "ab".
    auto start = [&] {
        if (started)
            return;
        started = true;
        if (n <= f)
            return;
        if (!s.cut) {
            for (; next < n - f; ++next)
                put(text[next]);
        } else if (s.leftFill) {
            end = f;
        } else {
            next = n - f;
        }
    };
    // With no placeholder the loop below would not reach the text, so it is written first, ahead
    // of any literals. A format of just "U" thus shows the whole text in upper case.
    if (f == 0)
        start();
    for (const FMTelement& e : s.pattern) {
        switch (e.kind) {
        case FMTelement::placeholder: {
            start();
            // Without "<" a placeholder takes a character only when the remaining text needs all
            // the placeholders left, which aligns to the right: "ab" under "@@@@" gives two spaces
            // and then "ab". With "<" the text is taken at once and the blanks follow it.
            bool take = s.leftFill ? next < end : end - next >= left;
            --left;
            if (take && next < end)
                put(text[next++]);
            else if (e.ch == '@')
                out.put(' ');
            else if (s.fill)
                out.put(s.fill);
            break;
        }
        case FMTelement::literal: out.put(e.ch); break;
        default: break;
        }
    }
    return finished(out);
}

// ---- booleans ------------------------------------------------------------------------------------

FMTboolFormat::FMTboolFormat(const strxxx& format)
{
    readFormat(
        format, sections_, 3, acceptBool, [](FMTboolSection&) {}, error_, errorChar_, empty_);
}

bool FMTboolFormat::format(int value, FMToutput& out, std::int32_t& colour) const
{
    if (error_ || empty_)
        return false;
    // The value 2 is yes and 1 is no; anything else takes the third section. A missing no section
    // falls back to the first, whose placeholders then show the word for no.
    bool yes = value == 2, no = value == 1;
    const FMTboolSection* s = yes  ? &sections_[0]
                              : no ? (sections_[1].present ? &sections_[1] : &sections_[0])
                                   : &sections_[2];
    if (!s->present) {
        if (yes || no)
            return false;
        out.finish();
        return true;
    }
    if (s->overflow)
        return false;
    colour = s->colour;
    for (const FMTelement& e : s->pattern) {
        if (e.kind != FMTelement::placeholder) {
            if (e.kind == FMTelement::literal)
                out.put(e.ch);
            continue;
        }
        // A value that is neither yes nor no has no word to show, so its section gives only the
        // literals.
        if (!yes && !no)
            continue;
        str80 word;
        switch (e.ch) {
        case '1': out.put(yes ? '1' : '0'); break;
        case 'Y': LOCgetItem(yes ? 7 : 8, word, STRtagOs, true); break;
        case 'T': LOCgetItem(yes ? 11 : 12, word, STRtagOs, false); break;
        case 'O': LOCgetItem(yes ? 53 : 54, word, STRtagOs, false); break;
        case 't': out.put(yes ? 'T' : 'F'); break;
        case 'y': out.put(yes ? 'Y' : 'N'); break;
        }
        out.put(word.chars(), word.length());
    }
    return finished(out);
}

// ---- formatting a value -------------------------------------------------------------------------

namespace {

// Formats into out; false when the format is not applied.
bool formatInto(fldval& value, FMToutput& out, const strxxx& format, int kind, std::int32_t& colour, bool emptyIfZero,
                bool& tooLong)
{
    colour = 0;
    tooLong = false;
    str255 text(format);
    text.convertCharset(STRtagOs);
    if (text.isEmpty())
        return false;
    // Tested before the switch because the date branch copies the text into a string of 80
    // characters and does not pass through readFormat, which has the same test.
    if (text.length() > maxFormatLength) {
        tooLong = true;
        return false;
    }
    switch (kind) {
    case FMTkindDate: {
        str80 compiled(text);
        DATEcompileFormat(compiled, false);
        datestamptype stamp;
        bool ok;
        value.getDate(stamp, 255, ok);
        str255 shown;
        DATEformat(stamp, compiled, shown);
        shown.convertCharset(STRtagOs);
        out.put(shown.chars(), shown.length());
        return finished(out);
    }
    case FMTkindChar: {
        FMTcharFormat f(text);
        fldval copy;
        // The conversion to the OS character set is done on a copy, so the caller's value is not
        // converted. A null keeps n at 0 and takes the same section as an empty text.
        copy.assign(value);
        copy.makeOwnCopy();
        bool isNull = copy.isNull();
        copy.convCharset(STRtagOs);
        const unsigned char* p = nullptr;
        std::int32_t n = 0;
        int e;
        if (!isNull)
            copy.getCharPtr(p, n, e);
        return f.format(p, n, n == 0, out, colour);
    }
    case FMTkindBool: {
        FMTboolFormat f(text);
        return f.format(value.getBool(), out, colour);
    }
    case FMTkindNumber: {
        FMTnumberFormat f(text);
        fldval copy;
        copy.assign(value);
        copy.makeOwnCopy();
        if (copy.isNull())
            return f.format(0.0, true, out, colour);
        if (!copy.conv(fftNumber, 255))
            return false;
        // The number may still be held as an integer after the conversion, and then takes the
        // integer overload with its truncating scaling.
        if (copy.type() == fftNumber) {
            double d = copy.getNum();
            // Zero that is to be shown as empty is refused here; the caller then asks for the
            // plain text with the same emptyIfZero flag.
            if (d == 0 && emptyIfZero)
                return false;
            return f.format(d, false, out, colour);
        }
        std::int32_t i = copy.getLong();
        if (i == 0 && emptyIfZero)
            return false;
        return f.format(i, false, out, colour);
    }
    default: return false;
    }
}

}  // namespace

void FMTformatValue(fldval& value, strxxx& out, const strxxx& format, int kind, bool& applied, std::int32_t& colour,
                    bool emptyIfZero)
{
    // The result is built in a local string and out is written only at the end, so format is still
    // intact while it is read even if both are the same string. A result too long for the local
    // string falls back to the plain text.
    str255 text;
    FMToutput o(text);
    bool tooLong;
    applied = formatInto(value, o, format, kind, colour, emptyIfZero, tooLong);
    if (applied) {
        out = text;
        return;
    }
    str255 plain;
    value.getChar(plain, emptyIfZero);
    out = plain;
}

void FMTformatValueToHandle(fldval& value, handle& out, const strxxx& format, int kind, bool& applied,
                            std::int32_t& colour, bool emptyIfZero)
{
    std::int32_t capacity = 255;
    if (kind == FMTkindChar && value.type() == fftChar) {
        // Room for every byte of the text and every literal of the format.
        capacity = value.getDataSize() + 2 * maxPlaces;
    }
    handle buffer;
    if (!buffer.setSize(capacity + 4))
        ERRoutOfMemory(moduleTag, __LINE__);
    FMToutput o(buffer.data(), capacity);
    bool tooLong;
    applied = formatInto(value, o, format, kind, colour, emptyIfZero, tooLong);
    const unsigned char* p = buffer.data();
    std::int32_t n = o.length;
    // Declared outside the block because p may point into it until the bytes are copied below.
    str255 plain;
    if (!applied) {
        value.getChar(plain, emptyIfZero);
        plain.convertCharset(STRtagOs);
        p = plain.chars();
        n = plain.length();
    }
    // The target is sized only after the result is complete, from its real length and not from the
    // working capacity.
    if (!out.setSize(n + 4))
        ERRoutOfMemory(moduleTag, __LINE__);
    if (n > 0)
        std::memcpy(out.data(), p, static_cast<std::size_t>(n));
    out.setLength(n);
}
