// notationparams: the parameter block of one notation request.
//
// It says who asked (the calling item), in which context, in which type the result is wanted, and
// what the parameters are, in one of three forms told by the count: -999 none at all; below 0
// minus the number of values already evaluated (data is an array of fldval pointers); 0 or more
// the length of the parameter tokens (a count byte, then per parameter its calculation kind, its
// length and its tokens), evaluated only when a parameter is read. A block lives on its caller's
// stack for one request and owns nothing.
//
// While a parameter is evaluated, root 13 of the calling thread names the item on whose behalf it
// is read, and is restored afterwards.
#pragma once

#include <cstdint>

class notationitem;
class fldval;
class handle;
struct RECREF;
struct FVALREF;

inline constexpr int32_t NOTnoParams = -999;

class notationparams {
public:
    notationparams(notationitem* item, const RECREF* context, const void* data, int32_t count);

    notationitem* item = nullptr;
    const RECREF* context = nullptr;
    int32_t resultType = 127;
    int resultSubtype = 255;
    const void* data = nullptr;
    int32_t countField = NOTnoParams;
    uint8_t request = 1;  // with object names in texts
    uint8_t internal = 0;
    uint8_t flag2 = 0;
    uint8_t flag3 = 0;
    // The target of a queued method call, stored and read as it stands.
    notationitem* targetItem = nullptr;
    fldval* targetName = nullptr;
    int16_t targetMethod = 0;
    int16_t targetExtra = 0;

    // Parameter n (from 1) as a value, read on behalf of forItem (null: the calling item). Absent:
    // an empty character value and false.
    bool get(int n, fldval& out, notationitem* forItem = nullptr) const;
    // Parameter n where an item is wanted (a member of a group): an item reference variable given
    // alone is the reference it holds, not the value of what it names (a method it names does not
    // run). Anything else as get.
    bool getItem(int n, fldval& out, notationitem* forItem = nullptr) const;
    // Parameter n as a reference without evaluation: exactly one reference token, or an item
    // reference value (the reference then owns a copy of its chain). False, ref cleared, else.
    bool getRef(int n, FVALREF& ref) const;
    // Parameter n taken as a name, parsed into a reference (an empty text clears it): 0, or the
    // error of the parse (806 when the name does not take the whole text).
    int getNameRef(int n, FVALREF& ref, notationitem* forItem = nullptr) const;
    // Parameter n taken as calculation text, tokenized in the mode (an item kind) into out: 0 or
    // the tokenizer's error (out emptied). An empty text empties out unless required is set.
    int getText(int n, int mode, handle& out, bool required, notationitem* forItem = nullptr) const;
    // The raw tokens of parameter n copied into out with their calculation kind. False when there
    // are no tokens (none, or evaluated values); true, out untouched, when parameter n is absent.
    bool getTokens(int n, handle& out, int& kind) const;
    // The number of parameters (0 for none), and whether the request was written with a list.
    int count() const;
    bool hasParams() const { return countField != 0; }
    // Whether the request may reach member ids from 60 up.
    bool mayUseInternalIds() const;
    bool setInternal(bool on);
};

// A block that carries its parameters with it, for a method call that runs after its caller's
// stack is gone: it owns a copy of the calling and target chains, of the target name, of the
// context, and every parameter evaluated once (read through the source block on behalf of the
// copied calling item).
class heldparams : public notationparams {
public:
    // With methodParameters (the method layer's reference to the parameter variables of the method
    // that will run), each value is what the variable bound to that parameter holds, read through
    // NOTservices::methodParameterValues; without one, each is read from the source.
    explicit heldparams(const notationparams& source, const void* methodParameters = nullptr);
    ~heldparams();
    heldparams(const heldparams&) = delete;
    heldparams& operator=(const heldparams&) = delete;

private:
    RECREF* ownContext_ = nullptr;
    fldval** values_ = nullptr;
    int16_t valueCount_ = 0;
};

// Whether the item or one of its live parents has id 26.
bool NOTisBelowId26(notationitem* item);
