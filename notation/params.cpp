// notationparams: see params.h.
#include "notation/params.h"

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "notation/item.h"
#include "notation/resolve.h"
#include "values/fldval.h"

notationparams::notationparams(notationitem* item, const RECREF* context, const void* data, int32_t count)
    : item(item), context(context), data(data), countField(count)
{}

int notationparams::count() const
{
    if (!data || countField == NOTnoParams || countField == 0)
        return 0;
    if (countField < 0)
        return -countField;
    return static_cast<const uint8_t*>(data)[0];
}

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

bool notationparams::getRef(int n, FVALREF& ref) const
{
    RECREF empty;
    const RECREF& ctx = context ? *context : empty;
    ref.reset(ctx);
    if (!data || countField == NOTnoParams || n < 1 || n > count())
        return false;
    if (countField < 0) {
        fldval* v = static_cast<fldval* const*>(data)[n - 1];
        if (!v || v->type() != fftItemRef)
            return false;
        notationitem* it = v->getItemRef(false, true);
        if (!it)
            return false;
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
    if (!ref.readTokens(ctx, tokens, offset, end) || end != offset + length) {
        ref.reset(ctx);
        return false;
    }
    return true;
}

bool notationparams::mayUseInternalIds() const { return internal || (item && NOTisBelowId26(item)); }

bool notationparams::setInternal(bool on)
{
    bool old = internal;
    internal = on;
    return old;
}

bool NOTisBelowId26(notationitem* item) { return item && item->findAncestor(26, 26) != nullptr; }
