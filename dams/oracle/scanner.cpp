// The SQL text scanner of the OCI modules: cuts a statement text into keyword, string, comment,
// identifier and host-variable tokens (see the token codes in ocidam.h). It works on single-byte
// text; letters and digits are A to Z, a to z and 0 to 9, and every byte from 128 up is "other".
#include <cstdlib>
#include <cstring>

#include "dams/oracle/ocidam.h"

namespace oci {

namespace {

struct keywordEntry {
    int slot;
    const char* text;
};
constexpr keywordEntry keywordTable[] = {
    {kwSelect, "SELECT"},     {kwBindMark, "[][]"},   {kwDeclare, "DECLARE"}, {kwProcedure, "PROCEDURE"},
    {kwFunction, "FUNCTION"}, {kwSemicolon, ";"},     {kwBegin, "BEGIN"},     {kwEnd, "END"},
    {kwIf, "IF"},             {kwLoop, "LOOP"},       {kwUpdate, "UPDATE"},   {kwDelete, "DELETE"},
    {kwCurrent, "CURRENT"},   {kwOf, "OF"},           {kwStar, "*"},          {kwAll, "ALL"},
    {kwDistinct, "DISTINCT"}, {kwFor, "FOR"},         {kwInsert, "INSERT"},   {kwFrom, "FROM"},
    {kwComma, ","},           {kwOr, "OR"},           {kwReplace, "REPLACE"}, {kwTrigger, "TRIGGER"},
    {kwPackage, "PACKAGE"},   {kwCreate, "CREATE"},   {kwWhere, "WHERE"},     {kwOrder, "ORDER"},
    {kwHaving, "HAVING"},     {kwGroup, "GROUP"},     {kwConnect, "CONNECT"}, {kwGrant, "GRANT"},
};

bool isLetter(unsigned char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool isDigit(unsigned char ch) { return ch >= '0' && ch <= '9'; }
bool isAlnum(unsigned char ch) { return isLetter(ch) || isDigit(ch); }

char* copyOf(const char* text)
{
    size_t n = std::strlen(text);
    auto* p = static_cast<char*>(std::calloc(n + 1, 1));
    if (p)
        std::memcpy(p, text, n);
    return p;
}

}  // namespace

void initialise(DAMsqlScanner& s)
{
    for (char*& k : s.keywords)
        k = nullptr;
    s.text = nullptr;
    s.position = 0;
    s.extraIdentChar = 0;
    s.lastToken = tokEnd;
    s.initialised = 1;
}

int32_t setKeyword(DAMsqlScanner& s, int slot, const char* text)
{
    if (slot < 0 || slot >= keywordSlots)
        return scanNoTarget;
    if (s.keywords[slot])
        return scanSlotTaken;
    s.keywords[slot] = copyOf(text);
    return s.keywords[slot] ? 0 : scanNoMemory;
}

int32_t loadKeywords(DAMsqlScanner& s)
{
    for (const keywordEntry& k : keywordTable)
        if (int32_t e = setKeyword(s, k.slot, k.text))
            return e;
    return 0;
}

int32_t setText(DAMsqlScanner& s, const char* text)
{
    if (!text)
        return scanNoTarget;
    char* copy = copyOf(text);
    if (!copy)
        return scanNoMemory;
    std::free(s.text);
    s.text = copy;
    s.position = 0;
    bool inString = false;
    for (char* p = s.text; *p; ++p) {
        if (*p == '\'')
            inString = !inString;
        else if (!inString && *p >= 'a' && *p <= 'z')
            *p = char(*p - 'a' + 'A');
    }
    return 0;
}

void setExtraIdentChar(DAMsqlScanner& s, char ch) { s.extraIdentChar = ch; }

uint16_t nextToken(DAMsqlScanner& s, uint16_t& start, uint16_t& end, bool advance)
{
    const char* t = s.text;
    if (!t)
        return tokEnd;
    size_t length = std::strlen(t);
    size_t i = s.position;
    auto finish = [&](uint16_t code, size_t first, size_t last) {
        start = uint16_t(first);
        end = uint16_t(last);
        if (advance)
            s.position = uint16_t(last + 1);
        return code;
    };
    if (i >= length)
        return tokEnd;
    while (i < length && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r'))
        ++i;
    if (i >= length) {
        if (advance)
            s.position = uint16_t(i);
        return tokEnd;
    }
    start = uint16_t(i);
    // Keywords, in slot order.
    for (int slot = 0; slot < keywordSlots; ++slot) {
        const char* k = s.keywords[slot];
        if (!k)
            continue;
        size_t n = std::strlen(k);
        if (n == 0 || std::strncmp(t + i, k, n) != 0)
            continue;
        auto first = static_cast<unsigned char>(k[0]);
        if (n == 1 || !isAlnum(first))
            return finish(uint16_t(slot), i, i + n - 1);
        auto after = static_cast<unsigned char>(t[i + n]);
        if (!isAlnum(after) && after != '_')
            return finish(uint16_t(slot), i, i + n - 1);
    }
    auto ch = static_cast<unsigned char>(t[i]);
    auto at = [&](size_t k) { return k < length ? static_cast<unsigned char>(t[k]) : static_cast<unsigned char>(0); };
    if (ch == '\'') {
        const char* close = std::strchr(t + i + 1, '\'');
        if (!close) {
            if (advance)
                s.position = uint16_t(length);
            return tokOpenString;
        }
        return finish(tokString, i, size_t(close - t));
    }
    if (ch == ':' && (isLetter(at(i + 1)) || at(i + 1) == '#')) {
        size_t j = i + 2;
        while (j < length && (isAlnum(at(j)) || at(j) == '_'))
            ++j;
        if (j >= length) {
            if (advance)
                s.position = uint16_t(length);
            return tokBadHostVar;
        }
        if (at(j) == '.' || at(j) == '(')
            return finish(tokHostVarPart, i, j - 1);
        return finish(tokHostVar, i, j - 1);
    }
    if (s.lastToken == tokEnd && ch == '(')
        return finish(tokParenFirst, i, i);
    if (s.lastToken == tokHostVarPart) {
        if (ch == '(' && isDigit(at(i + 1))) {
            size_t j = i + 1;
            while (j < length && isDigit(at(j)))
                ++j;
            if (j >= length || at(j) != ')') {
                if (advance)
                    s.position = uint16_t(j < length ? j : length);
                return tokBadHostVar;
            }
            return finish(tokSubscript, i, j);
        }
        if (ch == '.' && isLetter(at(i + 1))) {
            size_t j = i + 2;
            while (j < length && (isAlnum(at(j)) || at(j) == '_'))
                ++j;
            if (j >= length) {
                if (advance)
                    s.position = uint16_t(length);
                return tokBadHostVar;
            }
            return finish(tokField, i, j - 1);
        }
    }
    if (ch == ':' && isDigit(at(i + 1))) {
        size_t j = i + 1;
        while (j < length && isDigit(at(j)))
            ++j;
        unsigned char after = at(j);
        if (j >= length || !(after == '\n' || after == ' ' || after == ',' || after == ')')) {
            if (advance)
                s.position = uint16_t(j < length ? j : length);
            start = uint16_t(i);
            end = uint16_t(j < length ? j : length);
            return tokBadHostVar;
        }
        return finish(tokColonDigits, i, j - 1);
    }
    if (ch == '/' && at(i + 1) == '*') {
        const char* close = std::strstr(t + i + 2, "*/");
        if (!close) {
            start = uint16_t(i);
            end = uint16_t(length);
            if (advance)
                s.position = uint16_t(length);
            return tokOpenComment;
        }
        return finish(tokComment, i, size_t(close - t) + 1);
    }
    if (ch == '-' && at(i + 1) == '-') {
        const char* newline = std::strchr(t + i, '\n');
        size_t last = newline ? size_t(newline - t) : length - 1;
        return finish(tokComment, i, last);
    }
    if (!isAlnum(ch))
        return finish(tokOther, i, i);
    size_t j = i;
    while (j < length && (isAlnum(at(j)) || at(j) == '_' || (s.extraIdentChar && at(j) == static_cast<unsigned char>(s.extraIdentChar))))
        ++j;
    return finish(tokIdentifier, i, j - 1);
}

void release(DAMsqlScanner& s)
{
    for (char*& k : s.keywords) {
        std::free(k);
        k = nullptr;
    }
    std::free(s.text);
    s.text = nullptr;
    s.initialised = 0;
}

}  // namespace oci
