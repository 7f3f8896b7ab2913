// Reading stored notation back: see tokenreader.h.
#include "notation/tokenreader.h"

#include "calc/tokens.h"
#include "core/byteorder.h"
#include "notation/item.h"
#include "notation/stepitems.h"
#include "notation/tokenwriter.h"
#include "values/fldval.h"

namespace {

// An integer token's data: 1, 2 or 4 bytes big-endian.
bool readInteger(const uint8_t* data, int32_t length, uint32_t& value)
{
    switch (length) {
    case 1: value = data[0]; return true;
    case 2: value = BYTEgetShortBE(data); return true;
    case 4: value = BYTEgetLongBE(data); return true;
    default: return false;
    }
}

// The step a token stands for; null for a kind this layer cannot make.
notationitem* stepOf(int kind, const uint8_t* data, int32_t length)
{
    uint32_t n = 0;
    fldvalbuf text;
    switch (kind) {
    case NOTtokenId:
        if (!readInteger(data, length, n) || n > 32767)
            return nullptr;
        return NOTnewPlainItem(int16_t(n));
    case 3:
    case NOTtokenIndex:
        if (!readInteger(data, length, n))
            return nullptr;
        return new indexitem(int32_t(n));
    case NOTtokenText:
    case NOTtokenName: text.setCharData(STRtagInternal, data, length, 0); return new nameitem(text);
    case NOTtokenComputedName: text.setCharData(STRtagInternal, data, length, 0); return new computednameitem(text);
    case NOTtokenCall: text.setCharData(STRtagInternal, data, length, 0); return new callitem(text);
    default: return nullptr;
    }
}

}  // namespace

bool NOTreadToken(const uint8_t* s, int32_t& p, int32_t end, int& kind, bool& implicit, bool& byValue,
                  int32_t& dataOffset, int32_t& dataLength)
{
    if (!s || p < 0 || p >= end)
        return false;
    uint8_t head = s[p];
    int32_t q = p;
    if (!TOKpathItem(s, q, end, kind, dataOffset, dataLength))
        return false;
    implicit = (head & 0x40) != 0;
    byValue = (head & 0x80) != 0;
    p = q;
    return true;
}

notationitem* NOTreadItemTokens(const RECREF&, const uint8_t* s, int32_t position, int32_t& end)
{
    if (!s || position < 0 || end - position < 3 || s[position] != NOTgroupHead)
        return nullptr;
    int count = s[position + 2];
    int32_t p = position + 3;
    notationitem* chain = nullptr;
    for (int i = 0; i < count; ++i) {
        int kind = 0;
        bool implicit = false, byValue = false;
        int32_t offset = 0, length = 0;
        notationitem* step = nullptr;
        if (NOTreadToken(s, p, end, kind, implicit, byValue, offset, length))
            step = stepOf(kind, s + offset, length);
        if (!step) {
            delete chain;
            return nullptr;
        }
        step->setImplicit(implicit);
        step->setByValue(byValue);
        step->setParent(chain, false);
        chain = step;
    }
    if (!chain)
        return nullptr;
    end = p;
    return chain;
}
