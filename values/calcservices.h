// What calculations ask of the layers above values: the notation (items, paths and their text),
// the name resolver, external functions, the numbered texts and the locale characters.
//
// The notation and the resolver sit above values; each registers its implementation at start-up
// (tests register fakes). Until one is registered the calculation layer behaves as a program
// without it would: no name resolves, every notation path is "not notation" (error 835), no item
// is ever bound. It never invents an answer the missing layer would give.
#pragma once

#include <cstdint>
#include <functional>

class strxxx;
class notationitem;
class recdef;
struct RECREF;
struct FVALREF;
class CALCtextOut;

// Notation items and paths. Every default answers as a program without notation would.
class CALCnotation {
public:
    virtual ~CALCnotation() = default;

    // ---- items
    virtual void destroy(notationitem*) {}
    // A deep copy with its parent chain; null when memory runs out.
    virtual notationitem* clone(notationitem*, int /*flags*/) { return nullptr; }
    // The variable or column the item stands for; false when the query fails. plain tells whether
    // the item can be replaced by that plain reference.
    virtual bool getRef(notationitem*, bool /*f1*/, bool /*f2*/, bool /*f3*/, RECREF& /*ctx*/, int32_t& /*kind*/,
                        int16_t& /*number*/, bool& plain)
    {
        plain = false;
        return false;
    }
    // No id, no bound object and no live parent.
    virtual bool isEmpty(notationitem*) { return true; }
    virtual bool equals(notationitem* a, notationitem* b, const RECREF&) { return a == b; }
    // Whether the item can be used in the present state without being resolved again.
    virtual bool isResolvable(notationitem*) { return true; }
    // A new item resolved again in the context; null when that fails.
    virtual notationitem* reresolve(notationitem*, const RECREF&) { return nullptr; }
    virtual bool attributes(notationitem*, int& a, int& b, int& c)
    {
        a = b = c = 0;
        return false;
    }
    virtual void reanchor(notationitem*, const RECREF&) {}
    // Writes the item's own notation tokens; false (length 0) when they do not fit.
    virtual bool writeTokens(notationitem*, const RECREF&, int32_t /*capacity*/, uint8_t*, int32_t& length)
    {
        length = 0;
        return false;
    }
    // An item for (context, kind, number) under an optional parent; a new root; a child by id.
    virtual notationitem* makeItem(const RECREF&, int32_t /*kind*/, int16_t /*number*/, notationitem* /*parent*/)
    {
        return nullptr;
    }
    virtual notationitem* newRoot(bool /*generated*/) { return nullptr; }
    virtual notationitem* createChild(notationitem*, const RECREF&, int /*id*/, int /*flags*/) { return nullptr; }

    // ---- paths
    // Parses a notation path from start (text in the internal set, terminators may be null). 0 with
    // the chain and end moved to where it stopped, or an error with its span. 835: not notation.
    virtual int evaluateText(const RECREF&, const uint8_t* /*text*/, int32_t start, int32_t& end,
                             const strxxx* /*terminators*/, int32_t& errorStart, int32_t& errorEnd,
                             notationitem*& chain)
    {
        chain = nullptr;
        errorStart = start;
        errorEnd = end;
        return 835;
    }
    // The stored form of a chain (a plain reference or the 0x7E form); without a buffer only the
    // length is measured. False when it does not fit.
    virtual bool writeItemChain(notationitem*, const RECREF&, int32_t /*capacity*/, uint8_t*, int32_t& length,
                                bool /*top*/)
    {
        length = 0;
        return false;
    }
    // Reads a 0x7E token at offset into a chain; end gets the offset after it. Null when unreadable.
    virtual notationitem* readPathToken(const RECREF&, const uint8_t*, int32_t /*offset*/, int32_t& /*end*/)
    {
        return nullptr;
    }
    // The text (or, with map set, the token map) of the 0x7E token at offset; false when unreadable.
    virtual bool pathText(bool /*map*/, const RECREF&, const uint8_t*, int32_t /*offset*/, int32_t& /*end*/,
                          CALCtextOut&)
    {
        return false;
    }
    // The text of an item chain.
    virtual bool itemText(notationitem*, const RECREF&, strxxx&) { return false; }
};
// Registration: null restores the absent notation. Not owned.
void CALCsetNotation(CALCnotation* n);
CALCnotation& CALCnotationOps();

// The name resolver (it sits with the SQL layer, above values).
struct CALCresolver {
    // A name (internal set) to a reference in the context; flag also accepts a file class name.
    std::function<bool(const RECREF& ctx, const strxxx& name, FVALREF& ref, bool flag, bool create)> resolveName;
    // The name of a reference ("#???" when its target is missing); qualify prefixes the group's name.
    std::function<void(const FVALREF& ref, bool qualify, bool notation, strxxx& out)> getRefName;
    // The record definition of a kind in a context; owned tells the caller to free it.
    std::function<recdef*(const RECREF& ctx, int32_t kind, bool& owned)> findRefTarget;
    // The column type of a referenced variable: false for an unresolvable one.
    std::function<bool(const FVALREF& ref, int32_t& type, int& subtype, int32_t& length)> getRefType;
};
void CALCsetResolver(CALCresolver r);
const CALCresolver& CALCresolverOps();

// External functions: the name of routine n of a group (empty when none) and the number of a name
// (0 when none).
struct CALCexternal {
    std::function<void(int32_t number, strxxx& out, int group)> functionName;
    std::function<int32_t(const strxxx& name, int group)> functionNumber;
};
void CALCsetExternal(CALCexternal e);
const CALCexternal& CALCexternalOps();

// Numbered texts as the calculation layer reads them: converted to the internal set (tag 1). The
// source is the text module unless a test sets its own (null restores it).
void CALCsetTextSource(std::function<int(int id, strxxx& out)> source);
void CALCloadText(int id, strxxx& out);

// The locale characters that calculations are written and shown with.
struct CALClocaleChars {
    char decimal = '.';
    char thousands = ',';
    char parameter = ',';
    char nameSeparator = '.';
    char prefix[16] = {};   // the notation prefix (empty: none)
    int prefixLength = 0;
};
void CALCgetLocaleChars(CALClocaleChars& out);
// Tests: fixed characters in place of the locale's (null: the locale's again).
void CALCsetLocaleChars(const CALClocaleChars* chars);
