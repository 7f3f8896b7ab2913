// Stored calculations (`calcbuf`): a context, a calculation kind and its token bytes, owned; and
// the questions asked of a column type descriptor.
//
// A calcbuf owns its tokens and, for the prepared form (kind 37), the values embedded in them:
// setting, copying and freeing go through the evaluator's prepared-form operations.
#pragma once

#include <cstdint>

#include "calc/valueref.h"

class fldval;
class dmtrans;
struct fftdesc;
struct FVALholderOps;
struct LSTrefServices;

struct calcbuf {
    RECREF context;
    int16_t kind = 0;
    uint8_t* tokens = nullptr;
    int32_t length = 0;
    int32_t mode = 0;
    int16_t option = 0;
    int32_t extra = 0;

    calcbuf() = default;
    calcbuf(const calcbuf&) = delete;
    calcbuf& operator=(const calcbuf&) = delete;
    ~calcbuf() { freeTokens(); }

    // Null bytes reserve length bytes for the caller to fill.
    void set(const RECREF& ctx, int16_t kind, const uint8_t* bytes, int32_t length, int32_t mode, int16_t option,
             int32_t extra);
    void copy(const calcbuf& other);
    void freeTokens();
    // No tokens: the result becomes empty. A null transaction: the context's.
    int evaluate(dmtrans* t, fldval& result);
    void release(bool flag);
    // Kind 1 with tokens: the calculation's text; otherwise an empty text.
    void detokenizeInto(fldval& v);
};

// Column type descriptors.
bool DMisVarLenType(const fftdesc& t);
int32_t DMmaxLength(const fftdesc& t);
int32_t DMstoredSize(const fftdesc& t);
bool DMnumberFacts(const fftdesc& t, bool& isNumber, bool& hasDecimals, bool& floating);
bool DMisLargeValueType(const fftdesc& t);
bool DMisScalarType(const fftdesc& t);
bool DMisSequenceType(const fftdesc& t);
bool DMisLongVarType(const fftdesc& t);

// What value references give the layers below them; the start-up registers them
// (app/startup.cpp): the value holder of storage 8, and the column sources of lists.
const FVALholderOps& REFholderOps();
LSTrefServices REFlistSourceServices();
