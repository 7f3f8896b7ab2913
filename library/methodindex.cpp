// The method name index: see methodindex.h.
#include "library/methodindex.h"

#include <cstring>

#include "core/byteorder.h"
#include "core/locale.h"
#include "library/services.h"

namespace {

constexpr int indexKind = 1;
constexpr uint16_t noSecondWithParens = 0xFFFF;

int notationId(const strxxx& name)
{
    const LIBservices& s = LIBserviceTable();
    return s.notationId ? s.notationId(name) : 0;
}

bool endsWithParens(const strxxx& name)
{
    int n = name.length();
    return n >= 2 && name.chars()[n - 2] == '(' && name.chars()[n - 1] == ')';
}

}  // namespace

void methodindex::clear() { table_.clear(indexKind); }

void methodindex::load(const std::string& stored) { table_.load(stored, indexKind); }

void methodindex::setIdKey(int first, int second, int32_t method)
{
    unsigned char* key = table_.probeKey();
    std::memset(key, 0, keyLength);
    key[0] = 1;
    BYTEputShortBE(uint16_t(first), key + 2);
    BYTEputShortBE(uint16_t(second), key + 4);
    table_.setProbeValue(method);
}

void methodindex::probeName(const strxxx& name, int32_t method)
{
    int a = 0, b = 0;
    bool parens = false, notation = false;
    makeKey(name, true, table_.probeKey(), a, b, parens, notation);
    table_.setProbeValue(method);
}

int32_t methodindex::probeMethod() const
{
    int32_t i = table_.find(false);
    return i >= 0 ? table_.entryValue(i) : -1;
}

void methodindex::makeKey(const strxxx& name, bool allowNotation, unsigned char key[keyLength], int& first, int& second,
                          bool& parens, bool& notation)
{
    std::memset(key, 0, keyLength);
    first = second = 0;
    parens = false;
    notation = false;
    str255 text;
    text.set(name.chars(), name.length(), name.tag());
    text.convertCharset(STRtagInternal);
    str255 base;
    int bracket = text.pos('[', STRtagInternal);
    if (bracket) {
        base.set(text.chars(), bracket, STRtagInternal);
    } else {
        if (endsWithParens(text)) {
            parens = true;
            text.setLength(text.length() - 2);
        }
        int sep = text.pos(char(LOCchars.nameSeparator), STRtagInternal);
        if (allowNotation && text.length() && text.chars()[0] == '$') {
            str255 head(sep ? sep - 1 : text.length(), text.chars(), STRtagInternal);
            int a = notationId(head);
            int b = 0;
            bool ok = a != 0;
            if (ok && sep) {
                str255 tail(text.length() - sep, text.chars() + sep, STRtagInternal);
                b = tail.length() ? notationId(tail) : 0;
                ok = b != 0;
            } else if (ok) {
                b = parens ? noSecondWithParens : 0;
            }
            if (ok) {
                key[0] = 1;
                BYTEputShortBE(uint16_t(a), key + 2);
                BYTEputShortBE(uint16_t(b), key + 4);
                first = a;
                second = b;
                notation = true;
                return;
            }
        }
        base.set(text.chars(), sep > 1 ? sep - 1 : text.length(), STRtagInternal);
    }
    base.convcase(true);
    std::memcpy(key, base.chars(), size_t(std::min(base.length(), keyLength)));
}

void methodindex::add(const strxxx& name, int32_t method)
{
    probeName(name, method);
    table_.insert();
}

void methodindex::remove(const strxxx& name, int32_t method)
{
    probeName(name, method);
    table_.removeEqual();
}

void methodindex::rebuild(const FMTmethodSource& methods)
{
    clear();
    int32_t n = methods.count ? methods.count() : 0;
    for (int32_t i = 0; i < n; ++i) {
        str255 name;
        if (methods.name && methods.name(i, name) && name.length())
            add(name, i);
    }
}

void methodindex::ensure(const FMTmethodSource& methods)
{
    if (count() == 0 && methods.count && methods.count() > 0)
        rebuild(methods);
}

int32_t methodindex::findByIds(const FMTmethodSource& methods, int first, int second, bool* parens)
{
    if (parens)
        *parens = false;
    ensure(methods);
    auto probe = [&](int b) -> int32_t {
        setIdKey(first, b, 0);
        return probeMethod();
    };
    int32_t found = probe(second);
    if (found >= 0) {
        if (parens && second == 0 && first >= 300 && first <= 307)
            *parens = true;
        return found;
    }
    if (parens && second == 0) {
        found = probe(noSecondWithParens);
        if (found >= 0)
            *parens = true;
    }
    return found;
}

int32_t methodindex::findByName(const FMTmethodSource& methods, const strxxx& name, int secondId, bool* parens)
{
    if (parens)
        *parens = false;
    unsigned char key[keyLength];
    int a = 0, b = 0;
    bool hadParens = false, notation = false;
    makeKey(name, true, key, a, b, hadParens, notation);
    int sep = name.pos(char(LOCchars.nameSeparator), STRtagInternal);
    if (notation && !sep)
        return findByIds(methods, a, secondId, parens);
    if (notation && !secondId)
        return findByIds(methods, a, b, parens);
    ensure(methods);
    if (count() == 0)
        return -1;
    str255 searched;
    searched.set(name.chars(), name.length(), name.tag());
    searched.convertCharset(STRtagInternal);
    if (secondId) {
        const LIBservices& s = LIBserviceTable();
        str255 second;
        if (s.notationName)
            s.notationName(secondId, second);
        searched.concat(char(LOCchars.nameSeparator), STRtagInternal);
        searched.concat(second);
    }
    // Building the index went through the probe: the key is placed there only now.
    std::memcpy(table_.probeKey(), key, keyLength);
    for (int32_t i = table_.lowerBound();
         i < count() && std::memcmp(table_.entryKey(i), table_.probeKey(), keyLength) == 0; ++i) {
        int32_t method = table_.entryValue(i);
        str255 stored;
        if (!methods.name || !methods.name(method, stored))
            continue;
        if (stored.compare(searched, true) == 0)
            return method;
        if (parens && !secondId && endsWithParens(stored)) {
            stored.setLength(stored.length() - 2);
            if (stored.compare(searched, true) == 0) {
                *parens = true;
                return method;
            }
        }
    }
    return -1;
}
