// print/reportvalues: display rules of report field values.
#include "print/reportvalues.h"

#include <cctype>
#include <cmath>

#include "core/strings.h"
#include "values/fldval.h"

namespace {

constexpr std::size_t maxKeyText = 240;
constexpr char nonBreakingSpace = char(160);

std::string trimmed(const std::string& s)
{
    std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

bool REPmappedText(const std::string& calc, const std::string& valueText, std::string& out)
{
    if (calc.find('/') == std::string::npos || calc.find('=') == std::string::npos)
        return false;
    const std::string key = "/" + valueText.substr(0, maxKeyText) + "=";
    std::string text = calc;
    const std::size_t at = text.find(key);
    const bool found = at != std::string::npos;
    if (found)
        text = text.substr(at + key.size());
    text = text.substr(0, text.find('/'));
    if (!found && text.empty())
        return false;
    out = text;
    return true;
}

bool REPreadsAsNumber(const std::string& raw, char decimal)
{
    const std::string s = trimmed(raw);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i, ++digits;
    if (i < s.size() && s[i] == decimal)
        for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));)
            ++i, ++digits;
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        std::size_t exponent = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == s.size();
}

std::string REPaddThousands(const std::string& text, char decimal, char separator)
{
    std::string s = text;
    std::size_t end = std::min(s.find(decimal), s.find('e'));
    if (end == std::string::npos)
        end = s.size();
    const std::size_t lead = !s.empty() && s[0] == '-' ? 4 : 3;
    while (end > lead) {
        s.insert(end - 3, 1, separator);
        end -= 3;
    }
    return s;
}

std::string REPbracketNegative(const std::string& text)
{
    if (!text.empty() && text[0] == '-')
        return "(" + text.substr(1) + ")";
    return text + nonBreakingSpace;
}

std::string REPnumberRules(const std::string& text, bool thousands, bool brackets, char decimal, char separator)
{
    if (!REPreadsAsNumber(text, decimal))
        return text;
    std::string s = trimmed(text);
    if (thousands)
        s = REPaddThousands(s, decimal, separator);
    if (brackets)
        s = REPbracketNegative(s);
    return s;
}

bool REPisEmptyValue(fldval& v)
{
    if (v.isNull())
        return true;
    switch (v.type()) {
    case fftNumber: {
        int places = 0;
        bool ok = false;
        const double x = v.getNum(places, ok);
        const double scale = std::pow(10.0, places < 0 ? 0 : (places > 15 ? 15 : places));
        return std::llround(x * scale) == 0;
    }
    case fftInteger: return v.getLong() == 0;
    case fftPicture: return v.getDataSize() == 0;
    default: {
        str255 t;
        v.getChar(t);
        return t.isEmpty();
    }
    }
}
