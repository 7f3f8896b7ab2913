// The check of client-executed code: tables, and the walks over calculations and notation paths.
#include "ide/clientcheck.h"

#include <algorithm>
#include <iterator>

#include "calc/detokenizer.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/memory.h"
#include "core/strings.h"
#include "core/texts.h"
#include "ide/idenums.h"
#include "notation/item.h"

namespace {

struct idRange {
    int low;
    int high;
};

bool inRanges(int value, const idRange* first, const idRange* last)
{
    return std::any_of(first, last, [value](const idRange& r) { return value >= r.low && value <= r.high; });
}

// Built-in functions that a client cannot run, within 15..189.
constexpr idRange serverOnlyFunctions[] = {
    {19, 19},   {25, 25},   {39, 39},   {42, 42},   {45, 57},   {80, 94},   {96, 100},  {104, 127},
    {152, 153}, {156, 156}, {160, 161}, {164, 173}, {176, 179}, {181, 182}, {187, 188},
};
constexpr int firstClientFunction = 15;
constexpr int lastClientFunction = 189;

constexpr idRange clientHashVars[] = {
    {63, 63}, {88, 92}, {100, 101}, {109, 110}, {113, 116}, {118, 118}, {121, 121}, {124, 124}, {126, 126},
};

constexpr idRange clientNotationIds[] = {
    {0, 1},       {4, 6},       {9, 11},      {13, 13},     {24, 26},     {31, 31},     {40, 54},
    {60, 60},     {62, 62},     {66, 66},     {71, 71},     {77, 77},     {79, 79},     {84, 84},
    {86, 89},     {132, 132},   {146, 146},   {151, 152},   {300, 303},   {323, 324},   {327, 327},
    {340, 363},   {441, 441},   {443, 443},   {491, 491},   {507, 507},   {600, 601},   {609, 609},
    {620, 627},   {629, 639},   {959, 960},   {964, 964},   {1128, 1129},
};

// Reference kinds a client may use besides the hash variables of the table.
bool clientReferenceKind(int32_t kind)
{
    return kind == 0 || kind == REFkindParameter || kind == REFkindConstant || kind == REFkindInstanceVar ||
           kind == REFkindLocal;
}

// Loads message text n and puts name into its "$" (or after it when it has none).
void setMessage(strxxx& message, int n, const strxxx* name)
{
    RESloadString(n, message);
    if (name && !message.insertstr(*name))
        message.concat(*name);
}

// The name part of a built-in function's text: after its first "~", before its first "(".
void functionName(int code, strxxx& out)
{
    str255 text;
    RESloadString(CEVfunctionTextBase + code, text);
    int tilde = text.pos('~', STRtagNeutral);
    int from = tilde > 0 ? tilde : 0;
    int to = from;
    while (to < text.length() && text.chars()[to] != '(')
        ++to;
    out.set(text.chars() + from, to - from, text.tag());
}

// The text a reference shows in a calculation.
void referenceText(const FVALREF& ref, strxxx& out)
{
    out.set("", STRtagInternal);
    uint8_t stored[256];
    int32_t used = 0;
    if (!ref.writeTokens(int32_t(sizeof stored), stored, used) || used == 0)
        return;
    handle text;
    CALCtextOut shown(text);
    int32_t end = used;
    TOKdetokenizeName(ref.context, stored, 0, end, shown);
    out.set(text.data(), text.length(), STRtagInternal);
}

bool isNumberStart(uint8_t b) { return b == '.' || (b >= '0' && b <= '9'); }

// An external function token at p: only the two client numbers pass. p moves past its digits.
bool checkExternal(const uint8_t* s, int32_t& p, int32_t end, strxxx& message)
{
    int32_t q = p + 1;
    int64_t number = 0;
    bool tooLong = false;
    while (q < end && s[q] >= '0' && s[q] <= '9') {
        if (number > CEVclientExternalFirst)
            tooLong = true;  // past every allowed number; keep reading the digits only
        else
            number = number * 10 + (s[q] - '0');
        ++q;
    }
    if (q == p + 1 || tooLong || (number != CEVclientExternalFirst && number != CEVclientExternalSecond)) {
        setMessage(message, CEVmsgExternal, nullptr);
        return false;
    }
    p = q;
    return true;
}

// A function token at p: its code from the 16-bit form or from the byte itself.
bool checkFunction(const uint8_t* s, int32_t& p, int32_t end, strxxx& message)
{
    int code = s[p];
    int32_t size = 1;
    if (s[p] == TOKfunction16) {
        if (p + 3 > end) {
            p = end;
            return true;
        }
        code = BYTEgetShortBE(s + p + 1);
        size = 3;
    }
    if (!CEVisClientFunction(code)) {
        str255 name;
        functionName(code, name);
        setMessage(message, CEVmsgFunction, &name);
        return false;
    }
    p += size;
    return true;
}

}  // namespace

bool CEVisClientFunction(int code)
{
    return code >= firstClientFunction && code <= lastClientFunction &&
           !inRanges(code, std::begin(serverOnlyFunctions), std::end(serverOnlyFunctions));
}

bool CEVisClientHashVar(int number)
{
    return inRanges(number, std::begin(clientHashVars), std::end(clientHashVars));
}

bool CEVisClientNotationId(int id)
{
    return inRanges(id, std::begin(clientNotationIds), std::end(clientNotationIds));
}

bool CEVcheckTokens(const RECREF& ctx, const uint8_t* s, int32_t length, strxxx& message)
{
    if (!s)
        return true;
    int32_t p = 0;
    while (p < length) {
        uint8_t b = s[p];
        if (b == TOKend || b == TOKembedEnd)
            break;
        if (b == TOKlongRef || b == TOKpath || b >= 0x80) {
            FVALREF ref;
            int32_t next = length;
            if (ref.readTokens(ctx, s, p, next) && next > p) {
                if (!CEVcheckReference(ref, message))
                    return false;
                p = next;
                continue;
            }
        } else if (b == TOKexternal) {
            if (!checkExternal(s, p, length, message))
                return false;
            continue;
        } else if (b == TOKfunction16 || (b >= 0x0F && b <= 0x7A && b != TOKsep && b != TOKneg && b != TOKquote &&
                                          !isNumberStart(b) && b != TOKname119 && b != TOKname123)) {
            if (!checkFunction(s, p, length, message))
                return false;
            continue;
        }
        int32_t n = TOKtokenSize(s, p, length, true);
        if (n <= 0)
            break;
        p += n;
    }
    return true;
}

bool CEVcheckCalculation(const RECREF& ctx, int, const uint8_t* text, int32_t length, strxxx& message)
{
    if (!text || length <= 0)
        return true;
    handle work;
    tokbuf tokens{&work, 0};
    int32_t end = length;
    int32_t errorStart = 0;
    int32_t errorEnd = 0;
    // A calculation with a syntax error is the method editor's to report; what tokenized is still
    // checked, so an offending name before the error is named all the same.
    TOKtokenize(ctx, text, 0, end, nullptr, errorStart, errorEnd, tokens);
    return CEVcheckTokens(ctx, tokens.data(), tokens.length(), message);
}

bool CEVcheckHandle(const RECREF& ctx, int mode, const handle* block, strxxx& message)
{
    if (!block || block->length() <= 0 || !block->data())
        return true;
    return CEVcheckCalculation(ctx, mode, block->data(), block->length(), message);
}

bool CEVcheckReference(const FVALREF& ref, strxxx& message)
{
    if (ref.item && ref.itemValid())
        return CEVcheckNotationChain(ref.item, ref.context, message);
    int32_t kind = ref.kind;
    if (clientReferenceKind(kind) || (kind == REFkindHash && CEVisClientHashVar(ref.number)))
        return true;
    str255 name;
    referenceText(ref, name);
    setMessage(message, CEVmsgVariable, &name);
    return false;
}

bool CEVcheckNotationChain(notationitem* first, const RECREF& ctx, strxxx& message)
{
    for (notationitem* item = first; item; item = item->parent()) {
        int id = uint16_t(item->id());
        notationitem* parent = item->parent();
        // Below an object any member id may follow (its class defines them), so high ids are only
        // tested where the parent is not an object.
        bool tested = id != 0 && (id < CEValwaysTestedIdLimit || !parent || !parent->acceptsAnyChild());
        if (tested && !CEVisClientNotationId(id)) {
            str255 name;
            NOTgetItemName(id, name);
            setMessage(message, CEVmsgNotation, &name);
            return false;
        }
        if (!item->checkUse(ctx, message))
            return false;
    }
    return true;
}
