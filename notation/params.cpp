// notationparams: see params.h.
#include "notation/params.h"
#include "notation/services.h"

#include "calc/evaluator.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/memory.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "notation/item.h"
#include "notation/resolve.h"
#include "rows/recdef.h"
#include "values/fldval.h"

#include <cstring>

// Only the pointers are kept and nothing is copied, so the item, context and data must outlive
// this block. heldparams is the form that owns its copies.
notationparams::notationparams(notationitem* item, const RECREF* context, const void* data, int32_t count)
    : item(item), context(context), data(data), countField(count)
{}

// The sign of countField tells what data is. Negative means an array of value pointers, so -3 is
// three values; positive means a token block whose first byte holds the count. NOTnoParams is a
// marker and has to be tested before the sign is looked at.
int notationparams::count() const
{
    if (!data || countField == NOTnoParams || countField == 0)
        return 0;
    if (countField < 0)
        return -countField;
    return static_cast<const uint8_t*>(data)[0];
}

// Parameters are numbered from 1. A parameter that is out of range, a null pointer or an item of
// no length sets out to empty text and returns false, so out is always set. In a token block the
// expression is evaluated again on each call, along with whatever effects it has.
bool notationparams::get(int n, fldval& out, notationitem* forItem) const
{
    if (!data || countField == NOTnoParams || n < 1 || n > count()) {
        out.setEmptyChar(0);
        return false;
    }
    if (countField < 0) {
        fldval* v = static_cast<fldval* const*>(data)[n - 1];
        if (!v) {
            out.setEmptyChar(0);
            return false;
        }
        out.assign(*v);
        return true;
    }
    const auto* tokens = static_cast<const uint8_t*>(data);
    int kind = 0;
    int32_t offset = 0, length = 0;
    if (!TOKgetItem(n, tokens, countField, false, false, kind, offset, length) || length == 0) {
        out.setEmptyChar(0);
        return false;
    }
    RECREF empty;
    const RECREF& ctx = context ? *context : empty;
    // The call root is switched to forItem, or to the block's own item, just for the evaluation.
    // The previous root must be put back afterwards, because an evaluation may run inside another
    // one.
    notationitem* previous = NOTsetCallRoot(forItem ? forItem : item);
    CALCparam p;
    p.context = &ctx;
    p.kind = int16_t(kind);
    p.data = tokens + offset;
    p.length = length;
    CALCevaluate(ctx.getTransaction(), p, CALCasProduced, 255, out);
    NOTsetCallRoot(previous);
    return true;
}

// A token parameter that is a plain field reference is read directly first, so that an item chain
// held in the field can be resolved again when it is no longer valid. Everything else, including a
// chain that does not resolve, goes through get, which overwrites out.
bool notationparams::getItem(int n, fldval& out, notationitem* forItem) const
{
    FVALREF ref;
    if (countField >= 0 && getRef(n, ref) && !ref.getItem()) {
        DMgetFieldVal(ref, 0, 0, out);
        notationitem* chain = out.type() == fftItemRef ? out.getItemRef(false, true) : nullptr;
        if (chain && NOTisItem(chain)) {
            if (chain->isChainValid(false))
                return true;
            RECREF empty;
            notationitem* resolved = nullptr;
            if (NOTresolveChain(chain, context ? *context : empty, resolved, false) && resolved) {
                // On success the resolved item is handed to out and not deleted here; on the
                // failing path it is deleted below.
                out.setItemRef(resolved, true);
                return true;
            }
            delete resolved;
        }
    }
    return get(n, out, forItem);
}

// Unlike get, this yields the place a parameter names, not its value. On false the reference is
// left reset to the context.
bool notationparams::getRef(int n, FVALREF& ref) const
{
    RECREF empty;
    const RECREF& ctx = context ? *context : empty;
    ref.reset(ctx);
    if (!data || countField == NOTnoParams || n < 1 || n > count())
        return false;
    // A block of values has lost its field references, so only an item reference can still be
    // turned into one.
    if (countField < 0) {
        fldval* v = static_cast<fldval* const*>(data)[n - 1];
        if (!v || v->type() != fftItemRef)
            return false;
        notationitem* it = v->getItemRef(false, true);
        if (!it)
            return false;
        // The reference receives a clone, leaving the value with its own item.
        notationitem* copy = it->clone();
        if (!copy)
            return false;
        ref.setItem(ctx, copy, true, false);
        return true;
    }
    const auto* tokens = static_cast<const uint8_t*>(data);
    int kind = 0;
    int32_t offset = 0, length = 0;
    if (!TOKgetItem(n, tokens, countField, false, false, kind, offset, length) || length == 0)
        return false;
    // Exactly one reference: a reference token or a path group that uses every byte.
    uint8_t first = tokens[offset];
    if (first != TOKpath && first != TOKlongRef && first < 0x80)
        return false;
    int32_t end = offset + length;
    // readTokens moves end to where it stopped. With offset 5 and length 4, end goes in as 9 and
    // must come back as 9; if it came back as 7, more tokens would follow the reference, making
    // the parameter an expression.
    if (!ref.readTokens(ctx, tokens, offset, end) || end != offset + length) {
        ref.reset(ctx);
        return false;
    }
    return true;
}

namespace {

// A parameter's text in the internal set, held by holder.
void textOf(const notationparams& params, int n, notationitem* forItem, fldvalbuf& holder, const unsigned char*& text,
            int32_t& length)
{
    // The conversions come before getCharPtr because the pointer refers to the converted text. It
    // is good only while holder lives and is not changed.
    params.get(n, holder, forItem);
    holder.convToChar(0, false);
    holder.convCharset(STRtagInternal);
    int encoding = 0;
    text = nullptr;
    length = 0;
    holder.getCharPtr(text, length, encoding);
}

}  // namespace

// The parameter's text is parsed as a name, and the parser's error code is returned. Empty text
// returns 0 with ref reset, so 0 alone does not prove that a reference was found.
int notationparams::getNameRef(int n, FVALREF& ref, notationitem* forItem) const
{
    RECREF empty;
    const RECREF& ctx = context ? *context : empty;
    fldvalbuf holder;
    const unsigned char* text;
    int32_t length;
    textOf(*this, n, forItem, holder, text, length);
    if (length == 0) {
        ref.reset(ctx);
        return 0;
    }
    notationitem* previous = NOTsetCallRoot(forItem ? forItem : item);
    int32_t errorStart = 0, errorEnd = 0;
    int error = ref.parseName(ctx, text, length, errorStart, errorEnd, false);
    NOTsetCallRoot(previous);
    return error;
}

int notationparams::getText(int n, int mode, handle& out, bool required, notationitem* forItem) const
{
    RECREF empty;
    const RECREF& ctx = context ? *context : empty;
    fldvalbuf holder;
    const unsigned char* text;
    int32_t length;
    textOf(*this, n, forItem, holder, text, length);
    out.setSize(0);
    // Empty text is accepted with no tokens unless required is set; then the tokenizer gets a zero
    // length and decides.
    if (length == 0 && !required)
        return 0;
    notationitem* previous = NOTsetCallRoot(forItem ? forItem : item);
    tokbuf tokens{&out, 0};
    int32_t errorStart = 0, errorEnd = 0;
    static const unsigned char none = 0;
    int error = TOKtokenizeItem(ctx, mode, length ? text : &none, length, errorStart, errorEnd, tokens);
    NOTsetCallRoot(previous);
    // Tokens written before the error are dropped, so a failed call leaves out empty.
    if (error)
        out.setSize(0);
    return error;
}

// Copies the parameter's tokens without evaluating them. False means the block holds no tokens at
// all; a missing or empty parameter returns true and leaves out as it was, so callers should pass
// it empty.
bool notationparams::getTokens(int n, handle& out, int& kind) const
{
    if (!data || countField < 0)
        return false;
    const auto* tokens = static_cast<const uint8_t*>(data);
    int32_t offset = 0, length = 0;
    if (!TOKgetItem(n, tokens, countField, false, false, kind, offset, length) || length == 0)
        return true;
    if (!out.setSize(length))
        ERRoutOfMemory("NOTPAR", __LINE__);
    std::memcpy(out.data(), tokens + offset, size_t(length));
    out.setLength(length);
    return true;
}

bool notationparams::mayUseInternalIds() const { return internal || (item && NOTisBelowId26(item)); }

// Returns the old setting so that the caller can restore it.
bool notationparams::setInternal(bool on)
{
    bool old = internal;
    internal = on;
    return old;
}

// ---- held blocks ------------------------------------------------------------------------------------

heldparams::heldparams(const notationparams& source, const void* methodParameters)
    : notationparams(source.item ? source.item->clone() : nullptr, nullptr, nullptr, 0)
{
    // The held block has its own copy of the context, since the source's may be gone by the time
    // the values are used.
    ownContext_ = new RECREF;
    if (source.context)
        *ownContext_ = *source.context;
    context = ownContext_;
    resultType = source.resultType;
    resultSubtype = source.resultSubtype;
    request = source.request;
    internal = source.internal;
    flag2 = source.flag2;
    flag3 = source.flag3;
    targetItem = source.targetItem && NOTisItem(source.targetItem) ? source.targetItem->clone() : nullptr;
    if (source.targetName) {
        targetName = new fldval;
        targetName->assign(*source.targetName);
        targetName->makeOwnCopy();
    }
    targetMethod = source.targetMethod;
    targetExtra = source.targetExtra;
    // Without a source item no values are taken. When there are none, countField stays 0 only if
    // the source's was 0, and becomes NOTnoParams otherwise.
    valueCount_ = int16_t(source.item ? source.count() : 0);
    if (valueCount_ > 0) {
        values_ = new fldval*[size_t(valueCount_)];
        for (int i = 0; i < valueCount_; ++i)
            values_[i] = new fldval;
        const NOTservices& s = NOTserviceTable();
        if (methodParameters) {
            // The values the method's parameter variables hold; a parameter without one stays empty.
            if (s.methodParameterValues)
                s.methodParameterValues(methodParameters, valueCount_, values_);
        } else {
            // Expressions are evaluated once, here, with the cloned item as call root; later reads
            // return the stored results.
            for (int i = 0; i < valueCount_; ++i)
                source.get(i + 1, *values_[i], item);
        }
        for (int i = 0; i < valueCount_; ++i)
            values_[i]->makeOwnCopy();
        data = values_;
        // The negated count marks the block as values: with three parameters it is -3, so count
        // gives 3 and get reads values_ in place of tokens.
        countField = -valueCount_;
    } else
        countField = source.countField != 0 ? NOTnoParams : 0;
}

// item is the clone made by the constructor, not the source's. context points to ownContext_ and
// is therefore freed just once.
heldparams::~heldparams()
{
    delete item;
    delete targetItem;
    delete targetName;
    for (int i = 0; i < valueCount_; ++i)
        delete values_[i];
    delete[] values_;
    delete ownContext_;
}

bool NOTisBelowId26(notationitem* item) { return item && item->findAncestor(26, 26) != nullptr; }
