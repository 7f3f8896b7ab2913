// Fakes for the layers above values that calculations reach: a text source with a few function
// names, a resolver over a small table of names, and notation items that live in the object
// registry like real ones.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "calc/calctexts.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/valueref.h"
#include "core/registry.h"
#include "core/strings.h"
#include "core/tests/kernelservices.h"

// Registers the calculation services with one part replaced; the others stay as registered.
template <class Part>
void setCalcServices(Part CALCservices::*part, Part value)
{
    replaceServicePart(CALCserviceTable, CALCsetServices, part, std::move(value));
}

namespace calcfakes {

// Copies by length, not up to a zero byte, so text with embedded zeros compares correctly.
inline std::string bytesOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// Function names as the text module would hold them ("group~NAME(args)description").
inline std::map<int, std::string>& texts()
{
    // One table for the whole test program, handed out by reference. Entries that a test adds stay
    // for later tests, since neither installTexts nor resetAll refills it.
    static std::map<int, std::string> t = {
        {30018, "text~POS(find,text)position"},
        {30020, "date~DAT(value,format)"},
        {30021, "text~CON(a,...)join"},
        {30026, "text~UPP(text)"},
        {30030, "math~POW(x,y)power"},
        {30035, "date~TIM(value,format)"},
        {30038, "text~JST(v,f,...)"},
        {30040, "list~LST(list,row,col)"},
        {30041, "list~TOT(list,col)"},
        {30072, "text~LOW(text)"},
        {30075, "NAM(var)"},
        {30079, "list~SUMOF(list,calc)"},
        {30082, "EVAL(text)"},
        {30092, "MOUSE(n,w)"},
        {30095, "ISNULL(v)"},
        {30130, "bits~BXOR(a,b)"},
        {30183, "NA(v)"},
    };
    return t;
}

inline void installTexts()
{
    // An id without an entry gives an empty text and length 0.
    CALCsetTextSource([](int id, strxxx& out) {
        auto it = texts().find(id);
        out.set(it == texts().end() ? "" : it->second.c_str(), STRtagInternal);
        return out.length();
    });
    // Comes after the new source is set, so that no function table made from earlier texts stays
    // in use.
    TOKfreeFunctionTable();
}

struct Name {
    int32_t kind;
    int16_t number;
};
// name -> reference; reference -> name (the first name given for it).
inline std::map<std::string, Name>& names()
{
    static std::map<std::string, Name> n;
    return n;
}

inline void installResolver()
{
    // Replaces the whole table, so names added by an earlier test are gone. The numbers 300 and
    // 1800 do not fit in one byte.
    names() = {{"a", {105, 3}},        {"b", {121, 4}},      {"big", {1, 300}},
               {"kMine", {123, 1800}}, {"p200", {119, 200}}, {"lv", {127, 2}}};
    CALCresolver r;
    r.resolveName = [](const RECREF& ctx, const strxxx& name, FVALREF& ref, bool, bool) {
        auto it = names().find(bytesOf(name));
        if (it == names().end())
            return false;
        // The reference may still hold an item from earlier use, so that is released before kind
        // and number are overwritten. An unknown name returns before this point and leaves the
        // reference untouched.
        ref.releaseItem();
        ref.context = ctx;
        ref.kind = it->second.kind;
        ref.number = it->second.number;
        return true;
    };
    r.getRefName = [](const FVALREF& ref, bool, bool, strxxx& out) {
        // The map is walked in name order, so when two names share a kind and number the
        // alphabetically first one is given.
        for (auto& [n, v] : names())
            if (v.kind == ref.getKind() && v.number == ref.getNumber()) {
                out.set(n.c_str(), STRtagInternal);
                return;
            }
        out.set("#???", STRtagInternal);
    };
    setCalcServices(&CALCservices::resolver, r);
}

// Notation items: registered objects with tag "ITEM" that stand for a plain reference or not.
struct Item {
    int32_t kind = 0;
    int16_t number = 0;
    bool plain = false;
    // Identity for the fake: 0 makes the item count as empty, and two items are equal when their
    // ids match, whatever their kind and number.
    int id = 0;
};
inline REGcounter& serials()
{
    static REGcounter c;
    return c;
}
// The caller gets a registered item and must give it back through FakeNotation::destroy, which
// undoes the registration before freeing it. The default id of 1 makes it non-empty.
inline Item* newItem(int32_t kind, int16_t number, bool plain, int id = 1)
{
    Item* i = new Item{kind, number, plain, id};
    REGenter(i, REGtag("ITEM"), serials().take());
    return i;
}

// A notation that answers through the members below; the members of the notation services it
// leaves empty give the answers of a program without notation. A test answers more by adding to
// services().
class FakeNotation {
public:
    virtual ~FakeNotation() = default;
    // Goes up by one for each item released through destroy, so a test can compare it with the
    // number of items it expects to be freed.
    int destroyed = 0;
    // The functions capture this, so the fake must live as long as the services stay registered.
    // An override can call this one and add members to the result.
    virtual CALCnotationServices services()
    {
        CALCnotationServices s;
        s.destroy = [this](notationitem* it) { destroy(it); };
        s.clone = [this](notationitem* it, int flags) { return clone(it, flags); };
        s.getRef = [this](notationitem* it, bool a, bool b, bool c, RECREF& ctx, int32_t& kind, int16_t& number,
                          bool& plain) { return getRef(it, a, b, c, ctx, kind, number, plain); };
        s.isEmpty = [this](notationitem* it) { return isEmpty(it); };
        s.equals = [this](notationitem* a, notationitem* b, const RECREF& ctx) { return equals(a, b, ctx); };
        s.readPathToken = [this](const RECREF& ctx, const uint8_t* bytes, int32_t offset, int32_t& end) {
            return readPathToken(ctx, bytes, offset, end);
        };
        s.evaluateText = [this](const RECREF& ctx, const uint8_t* text, int32_t start, int32_t& end,
                                const strxxx* terminators, int32_t& errorStart, int32_t& errorEnd,
                                notationitem*& chain) {
            return evaluateText(ctx, text, start, end, terminators, errorStart, errorEnd, chain);
        };
        s.writeItemChain = [this](notationitem* it, const RECREF& ctx, int32_t capacity, uint8_t* buffer,
                                  int32_t& length,
                                  bool top) { return writeItemChain(it, ctx, capacity, buffer, length, top); };
        s.pathText = [this](bool map, const RECREF& ctx, const uint8_t* bytes, int32_t offset, int32_t& end,
                            CALCtextOut& out) { return pathText(map, ctx, bytes, offset, end, out); };
        return s;
    }
    void destroy(notationitem* it)
    {
        // A notationitem pointer is really an Item here; the casts in this class are only valid
        // for items made by newItem.
        Item* i = reinterpret_cast<Item*>(it);
        // Must come before the delete, or the registry would keep an entry for freed memory.
        REGleave(i);
        delete i;
        ++destroyed;
    }
    // The copy is registered under its own serial and needs its own destroy. It keeps the id, so
    // it equals its source.
    notationitem* clone(notationitem* it, int)
    {
        Item* i = reinterpret_cast<Item*>(it);
        return reinterpret_cast<notationitem*>(newItem(i->kind, i->number, i->plain, i->id));
    }
    // Succeeds for every item and leaves the context as it was; callers tell a real reference from
    // other items by plain.
    bool getRef(notationitem* it, bool, bool, bool, RECREF&, int32_t& kind, int16_t& number, bool& plain)
    {
        Item* i = reinterpret_cast<Item*>(it);
        kind = i->kind;
        number = i->number;
        plain = i->plain;
        return true;
    }
    bool isEmpty(notationitem* it) { return reinterpret_cast<Item*>(it)->id == 0; }
    bool equals(notationitem* a, notationitem* b, const RECREF&)
    {
        return reinterpret_cast<Item*>(a)->id == reinterpret_cast<Item*>(b)->id;
    }
    // A path token 7E 00 01 <kind byte> <number byte>: item kind 1 with two data bytes.
    notationitem* readPathToken(const RECREF&, const uint8_t* bytes, int32_t offset, int32_t& end)
    {
        // A token needs five bytes. When fewer are left, end stays unchanged and no item is made.
        if (end - offset < 5)
            return nullptr;
        // 7E 00 01 08 07 gives kind 8, number 7, a plain reference with id 1. A kind byte of 0
        // makes an item that is not plain.
        Item* i = newItem(bytes[offset + 3], bytes[offset + 4], bytes[offset + 3] != 0);
        end = offset + 5;
        return reinterpret_cast<notationitem*>(i);
    }
    // "$x" names an item that is no plain reference.
    int evaluateText(const RECREF&, const uint8_t* text, int32_t start, int32_t& end, const strxxx*,
                     int32_t& errorStart, int32_t& errorEnd, notationitem*& chain)
    {
        // Cleared first so that the error return leaves no stale pointer behind.
        chain = nullptr;
        if (end - start < 2 || text[start] != '$') {
            // The whole range that was offered is reported as the error position.
            errorStart = start;
            errorEnd = end;
            return 835;
        }
        int32_t i = start + 1;
        while (i < end && text[i] >= 'a' && text[i] <= 'z')
            ++i;
        // On entry end is the limit, on return the place where reading stopped. For "$total+1"
        // from 0 it becomes 6, the index of the plus sign.
        end = i;
        // Each "$" name gets id 7, so such items are equal to each other whatever their letters.
        chain = reinterpret_cast<notationitem*>(newItem(0, 0, false, 7));
        return 0;
    }
    bool writeItemChain(notationitem* it, const RECREF&, int32_t capacity, uint8_t* buffer, int32_t& length, bool)
    {
        // Set before anything else, so a call without a buffer can ask for the size, and a call
        // with too small a buffer still learns it.
        length = 5;
        if (!buffer)
            return true;
        if (capacity < 5)
            return false;
        uint8_t b[5] = {0x7e, 0, 1, 0x08, uint8_t(reinterpret_cast<Item*>(it)->id)};
        std::memcpy(buffer, b, 5);
        return true;
    }
    bool pathText(bool map, const RECREF&, const uint8_t* s, int32_t offset, int32_t& end, CALCtextOut& out)
    {
        // Returns false without moving end when the bytes are not a complete path token.
        if (end - offset < 5 || s[offset] != 0x7e)
            return false;
        end = offset + 5;
        // With map set the token is reported with no text at all; otherwise it reads "$x",
        // whatever item it stands for.
        out.emit(5, 12, map ? "" : "$x", map ? 0 : 2);
        return true;
    }
};

// Takes back what the install functions and a registered notation put in place. The contents of
// texts() and names() stay as they are.
inline void resetAll()
{
    CALCsetTextSource(nullptr);
    // Empty braces are enough, because the type of the part follows from the member pointer.
    setCalcServices(&CALCservices::resolver, {});
    setCalcServices(&CALCservices::notation, {});
    setCalcServices(&CALCservices::external, {});
    CALCsetLocaleChars(nullptr);
    TOKfreeFunctionTable();
}

}  // namespace calcfakes
