// windows/standins: a field of the window's own kind made in the place of a dialog template's
// stand-in item: the same number, place and caption, the stand-in retired.
#pragma once
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/strings.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/tree.h"
#include "platform/wndborder.h"
#include "windows/dialogfields.h"

// The place used when the stand-in gives none.
inline constexpr qrect WNDstandInFallback{0, 0, 59, 13};

// Makes an F (constructed from its creation record and args) in the place of the template's item
// `number` (the fallback place when it has none), with the style bits added; the item is retired.
template <class F, class... A>
F* WNDmakeInPlaceOf(fldbasic* root, int32_t number, const qrect& fallback, uint32_t style, A&&... args)
{
    FLDCREATE rec;
    rec.initFromParent(root, nullptr);
    rec.number = number;
    rec.rect = WNDretireStandIn(root, number, fallback);
    rec.style |= style;
    auto* f = new F(&rec, std::forward<A>(args)...);
    f->setDefaults();
    f->createWindow(rec);
    return f;
}

// Makes an F (constructed from its creation record and args) where the template's item `number`
// stood, with the item's caption; null when the template has no such item.
template <class F, class... A>
F* WNDreplaceStandIn(fldbasic* root, int32_t number, A... args)
{
    fldbasic* standIn = WNDfieldByNumber(root, number);
    if (!standIn)
        return nullptr;
    str255 caption;
    FLDgetText(standIn, caption);
    FLDCREATE rec;
    rec.initFromParent(root, nullptr);
    rec.number = number;
    // An entry keeps the template's sunken edge.
    if constexpr (std::is_base_of_v<flded, F>)
        WNDgetBorderSpec(FLDgetHwnd(standIn), &rec.border);
    rec.rect = WNDretireStandIn(root, number, WNDstandInFallback);
    rec.style |= FLDstyleVisible;
    auto* f = new F(&rec, args...);
    f->setDefaults();
    if (!caption.isEmpty())
        FLDsetText(f, STRtagInternal, caption.chars(), caption.length(), false);
    f->createWindow(rec);
    FLDenable(f, true);
    return f;
}
