// The method name index: see methodindex.h.
#include "library/methodindex.h"

#include <cstring>

#include "core/byteorder.h"
#include "core/locale.h"
#include "library/services.h"

namespace {

constexpr int headerLength = 8;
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

void methodindex::clear()
{
    data_.assign(headerLength, '\0');
    BYTEputShortBE(indexKind, data_.data() + 4);
}

int32_t methodindex::count() const { return data_.size() >= headerLength ? int32_t(BYTEgetLongBE(data_.data())) : 0; }

void methodindex::load(const std::string& stored)
{
    clear();
    if (stored.size() < headerLength)
        return;
    auto* p = reinterpret_cast<const unsigned char*>(stored.data());
    uint32_t n = BYTEgetLongBE(p);
    if (BYTEgetShortBE(p + 4) != indexKind || (stored.size() - headerLength) % entryLength != 0 ||
        (stored.size() - headerLength) / entryLength != n)
        return;
    for (uint32_t i = 1; i < n; ++i)
        if (std::memcmp(p + headerLength + (i - 1) * entryLength, p + headerLength + i * entryLength, entryLength) >= 0)
            return;
    data_ = stored;
}

const unsigned char* methodindex::entry(int32_t i) const
{
    return reinterpret_cast<const unsigned char*>(data_.data()) + headerLength + i * entryLength;
}

int32_t methodindex::lowerBound(const unsigned char key[keyLength]) const
{
    int32_t lo = 0, hi = count();
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (std::memcmp(entry(mid), key, keyLength) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void methodindex::insertEntry(const unsigned char e[entryLength])
{
    if (data_.size() < headerLength)
        clear();
    int32_t n = count();
    int32_t lo = 0, hi = n;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (std::memcmp(entry(mid), e, entryLength) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < n && std::memcmp(entry(lo), e, entryLength) == 0)
        return;
    data_.insert(size_t(headerLength + lo * entryLength), reinterpret_cast<const char*>(e), entryLength);
    BYTEputLongBE(uint32_t(n + 1), data_.data());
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
    unsigned char e[entryLength];
    int a = 0, b = 0;
    bool parens = false, notation = false;
    makeKey(name, true, e, a, b, parens, notation);
    BYTEputLongBE(uint32_t(method), e + keyLength);
    insertEntry(e);
}

void methodindex::remove(const strxxx& name, int32_t method)
{
    unsigned char e[entryLength];
    int a = 0, b = 0;
    bool parens = false, notation = false;
    makeKey(name, true, e, a, b, parens, notation);
    BYTEputLongBE(uint32_t(method), e + keyLength);
    for (int32_t i = count() - 1; i >= 0; --i)
        if (std::memcmp(entry(i), e, entryLength) == 0) {
            data_.erase(size_t(headerLength + i * entryLength), entryLength);
            BYTEputLongBE(uint32_t(count() - 1), data_.data());
        }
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
        unsigned char key[keyLength] = {1, 0};
        BYTEputShortBE(uint16_t(first), key + 2);
        BYTEputShortBE(uint16_t(b), key + 4);
        int32_t i = lowerBound(key);
        if (i < count() && std::memcmp(entry(i), key, keyLength) == 0)
            return int32_t(BYTEgetLongBE(entry(i) + keyLength));
        return -1;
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
    for (int32_t i = lowerBound(key); i < count() && std::memcmp(entry(i), key, keyLength) == 0; ++i) {
        int32_t method = int32_t(BYTEgetLongBE(entry(i) + keyLength));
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
