// The names of search operators. See sqlops.h.
#include "sql/sqlops.h"

#include <cstring>
#include <string>

#include "core/strings.h"
#include "core/texts.h"

namespace {

constexpr int textBase = 22100;
constexpr int lastCode = 50;
constexpr int order[] = {11, 13, 14, 20, 10, 12, 22, 16, 21, 15, 23, 24, 25, 17, 26, 27, 28, 29, 40, 41, 1, 3, 2, 4};

std::string textOfCode(int code)
{
    if (code < 0 || code > lastCode)
        return std::string();
    str255 t;
    RESloadString(textBase + code, t);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

void setOut(strxxx& out, const std::string& s) { out.set(s.data(), int(s.size()), STRtagInternal); }

// The name that starts at from, and the place after its separator ("$$" is one separator).
std::string nameAt(const std::string& text, size_t from, size_t& next)
{
    size_t dollar = text.find('$', from);
    if (dollar == std::string::npos) {
        next = text.size();
        return text.substr(from);
    }
    next = dollar + 1;
    if (next < text.size() && text[next] == '$')
        ++next;
    return text.substr(from, dollar - from);
}

bool wanted(int code, bool filtered) { return !filtered || (code >= 10 && code <= 29) || (code >= 1 && code <= 4); }

}  // namespace

int SQLOPname(int code, strxxx& out, bool skipPrefix)
{
    std::string text = textOfCode(code);
    if (skipPrefix) {
        size_t prefix = text.find("$$");
        if (prefix != std::string::npos)
            text = text.substr(prefix + 2);
    }
    size_t dollar = text.find('$');
    setOut(out, dollar == std::string::npos ? text : text.substr(0, dollar));
    return dollar == std::string::npos ? 0 : int(dollar) + 1;
}

bool SQLOPnextName(SQLOPstate& state, strxxx& out, bool filtered)
{
    setOut(out, "");
    const int count = int(sizeof order / sizeof order[0]);
    int at = 0;
    while (at < count && order[at] != state.code)
        ++at;
    if (state.code == 0)
        at = -1;  // a fresh state: the first code comes next
    for (;;) {
        if (at >= 0 && at < count) {
            std::string text = textOfCode(state.code);
            if (state.position < int32_t(text.size())) {
                size_t next = 0;
                setOut(out, nameAt(text, size_t(state.position), next));
                state.position = int32_t(next);
                return true;
            }
        }
        // The next code whose text is not empty.
        do
            ++at;
        while (at < count && (!wanted(order[at], filtered) || textOfCode(order[at]).empty()));
        if (at >= count)
            return false;
        state.code = order[at];
        state.position = 0;
    }
}

bool SQLOPisTextCompare(int code) { return code >= 20 && code <= 29; }

bool SQLOPtakesValue(int code)
{
    return (code >= 1 && code <= 4) || (code >= 10 && code <= 15) || (code >= 19 && code <= 21) ||
           (code >= 23 && code <= 29);
}

bool SQLkeywords(const strxxx& word, int& code, bool& takesOperand)
{
    if (word.isEmpty())
        return false;
    for (int c = 0; c <= lastCode; ++c) {
        std::string text = textOfCode(c);
        size_t prefix = text.find("$$");
        size_t at = prefix == std::string::npos ? 0 : prefix + 2;
        while (at < text.size()) {
            size_t next = 0;
            std::string name = nameAt(text, at, next);
            at = next;
            str255 upper;
            setOut(upper, name);
            upper.upper();
            if (!name.empty() && upper.length() == word.length() &&
                std::memcmp(upper.chars(), word.chars(), size_t(word.length())) == 0) {
                code = c;
                takesOperand = SQLOPtakesValue(c);
                return true;
            }
        }
    }
    return false;
}

bool SQLkeywordText(int code, strxxx& out)
{
    SQLOPname(code, out, true);
    return !out.isEmpty();
}
