// Field styles on background objects: an object takes the colours, the pattern, the border and,
// for texts, the text attributes of the style it names, keeps its own values meanwhile and has them
// back when the style goes; see styletable.h.
#include <algorithm>
#include <memory>
#include <string>

#include "fields/attributes.h"
#include "fields/bobj.h"
#include "fields/styletable.h"
#include "platform/gdifonts.h"
#include "values/fldval.h"

namespace {

// What a style sets on a background object: no window effect, no further properties.
constexpr int32_t objectFlags = STYLEallFlags & ~(STYLEeffect | STYLEproperties);
constexpr int32_t textFlags = STYLEfontName | STYLEfontSize | STYLEfontStyle | STYLEalign | STYLEtextColour;

// Null stands for no style to apply: the slot names none, has no library, or resolve finds no row
// or no variant for the current platform. The pointer leads into the table's cache and holds good
// only until invalidateCache empties that entry.
const qresolvedstyle* styleOf(fldbobj& o)
{
    qstyleslot& slot = o.styleSlot;
    if (!slot.number || !slot.library)
        return nullptr;
    const qresolvedstyle& e = STYLEtable(*slot.library).resolve(slot.number, &slot.cacheIndex);
    return e.number ? &e : nullptr;
}

// Writes just the attributes whose flag is set. applyStyle passes the style's values with byName
// true; restoreOriginals passes the saved ones with byName false, so that the font number and its
// extra go back as they were, without a lookup by name.
void putObject(fldbobj& o, int32_t flags, const qsavedattrs& v, const std::string& fontName, bool byName)
{
    if (flags & STYLEfontName) {
        if (byName && !fontName.empty()) {
            GDIsetFontName(&o.font, fontName.data(), uint16_t(std::min<size_t>(fontName.size(), 255)));
        } else {
            o.font.number = uint16_t(v.font);
            o.font.extra = v.extra;
        }
    }
    if (flags & STYLEfontSize)
        o.font.size = uint8_t(v.size);
    if (flags & STYLEfontStyle)
        o.font.style = v.style;
    if (flags & STYLEalign)
        o.justification = v.align;
    if (flags & STYLEtextColour)
        o.textColour = v.textColour;
    if (flags & STYLEbackColour)
        o.back = v.background;
    if (flags & STYLEforeColour)
        o.fore = v.foreground;
    if (flags & STYLEpattern)
        o.pattern = v.pattern;
    if (flags & STYLEborderColour)
        o.border.pen.colour = v.borderColour;
    if (flags & STYLEborderStyle)
        o.border.kind = v.borderStyle;
}

}  // namespace

// Names a style but changes no colours or fonts for it yet; applyStyle does that afterwards. On
// failure the slot keeps the library but has number 0, so styleOf then answers null.
bool fldstyletable::assignStyle(fldbobj& o, int32_t number)
{
    if (!library)
        return false;
    qstyleslot& slot = o.styleSlot;
    // The saved values must go back before the slot is emptied. Otherwise the old style's looks
    // would stay on the object and the next applyStyle would save them as its own.
    if (slot.saved) {
        restoreOriginals(o, true);
        slot.saved.reset();
    }
    slot = qstyleslot{};
    slot.library = library;
    const qresolvedstyle& e = resolve(number, &slot.cacheIndex);
    if (!e.number) {
        slot.cacheIndex = 0;
        return false;
    }
    slot.number = number;
    // Only texts take the text attributes.
    slot.effectiveFlags = e.flags & objectFlags & (o.isText() ? objectFlags : ~textFlags);
    return true;
}

// Drops the saved values without putting them back, so a caller that wants them calls
// restoreOriginals first. The library stays, so that a later style name is looked up in the same
// table.
void fldstyletable::clearStyle(fldbobj& o)
{
    tqappfile* library = o.styleSlot.library;
    o.styleSlot = qstyleslot{};
    o.styleSlot.library = library;
}

bool fldstyletable::applyStyle(fldbobj& o, bool redraw)
{
    const qresolvedstyle* e = styleOf(o);
    if (!e)
        return false;
    const int32_t flags = o.styleSlot.effectiveFlags;
    if (!o.styleSlot.saved)
        o.styleSlot.saved = std::make_shared<qsavedattrs>();
    qsavedattrs& own = *o.styleSlot.saved;
    // Bits already saved are masked out. When a changed style is applied again to the same object,
    // fresh is 0 and the style's values now on it are not taken for the object's own.
    const int32_t fresh = flags & ~own.flags;
    if (fresh) {
        // The object's own values of what the style sets now, kept once.
        own.flags |= fresh;
        own.font = o.font.number;
        own.extra = o.font.extra;
        own.size = o.font.size;
        own.style = o.font.style;
        own.align = o.justification;
        own.textColour = o.textColour;
        own.background = o.back;
        own.foreground = o.fore;
        own.pattern = o.pattern;
        own.borderColour = o.border.pen.colour;
        own.borderStyle = o.border.kind;
    }
    qsavedattrs values;
    values.size = uint16_t(e->fontSize);
    values.style = uint8_t(e->fontStyle);
    values.align = uint32_t(e->align);
    values.textColour = e->textColour;
    values.background = e->backColour;
    values.foreground = e->foreColour;
    values.pattern = uint16_t(e->pattern);
    values.borderColour = e->borderColour;
    values.borderStyle = int16_t(e->borderStyle);
    putObject(o, flags, values, e->fontName, true);
    if (redraw && o.window)
        o.invalidate(o.window);
    return true;
}

// Leaves the saved record and its flags in place, so a later applyStyle saves nothing anew;
// assignStyle and clearStyle are what drop the record.
bool fldstyletable::restoreOriginals(fldbobj& o, bool redraw)
{
    if (!o.styleSlot.saved || !o.styleSlot.saved->flags)
        return false;
    putObject(o, o.styleSlot.saved->flags, *o.styleSlot.saved, std::string(), false);
    if (redraw && o.window)
        o.invalidate(o.window);
    return true;
}

bool STYLEobjectStyleAttribute(fldbobj& o, tqappfile* library, int op, fldval* value, fldval& result)
{
    if (o.styleSlot.library)
        library = o.styleSlot.library;
    if (op == FLDopCanAssign) {
        result.setBool(library ? fvbYes : fvbNo, 0);
        return true;
    }
    if (op == FLDopGet) {
        STYLEnameOfSlot(library, o.styleSlot.number, result);
        return true;
    }
    if (op == FLDopValueList) {
        if (!library)
            return false;
        auto* list = new qlist;
        STYLEtable(*library).listStylesForItem(*list, o);
        result.setList(list, true, false);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    std::string name;
    const int32_t row = STYLErowOfAssigned(library, *value, name);
    // The object's own values come back before it names another style, or none.
    fldstyletable::restoreOriginals(o, true);
    fldstyletable::clearStyle(o);
    // An empty name means no style and counts as success. An unknown name also takes the old style
    // off, but the result is No; the function still returns true, since the attribute has been
    // handled.
    bool ok = name.empty();
    if (row && STYLEtable(*library).assignStyle(o, STYLEtable(*library).getStyleLong(row, STYLEcolNumber)))
        ok = fldstyletable::applyStyle(o, true);
    result.setBool(ok ? fvbYes : fvbNo, 0);
    return true;
}

// True means that the answer is No and stands in result. A bit is refused only while the slot's
// effective flags hold it, so the text colour of an object that is not a text is not refused.
bool fldstyletable::refusesAttribute(fldbobj& o, int id, int op, fldval& result)
{
    if (!o.styleSlot.number || !o.styleSlot.library || (op != 9 && op != 10))
        return false;
    const int32_t flag = STYLEflagOfAttribute(id);
    if (!flag || !(o.styleSlot.effectiveFlags & flag))
        return false;
    result.setBool(fvbNo, 0);
    return true;
}
