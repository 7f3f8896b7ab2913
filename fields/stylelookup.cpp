// Looking styles up by name or number, the text attributes a style gives a report or component,
// the lists of styles that suit a field or object, and carrying a changed style to a window's
// fields; see styletable.h.
#include <algorithm>

#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "fields/attributes.h"
#include "fields/bobj.h"
#include "fields/field.h"
#include "fields/tree.h"
#include "fields/styletable.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// The first line of a list of suitable styles: the line that stands for no style.
constexpr int textNoStyle = 19504;
constexpr int32_t componentFieldType = 14;
constexpr int32_t unbound = 255;
// The request that hands out where a holder keeps its background objects.
constexpr uint32_t objectsRequest = 1042;

void addLine(qlist& list, const std::string& text)
{
    int32_t row = 0;
    if (list.addRow(&row) != 0)
        ERRoutOfMemory("Fldstyle", __LINE__);
    fldvalbuf v;
    v.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
    list.putColVal(row, 1, v);
}

}  // namespace

int32_t fldstyletable::numberOfName(const std::string& name) const
{
    const int32_t row = findStyleByName(name);
    return row ? getStyleLong(row, STYLEcolNumber) : 0;
}

const qresolvedstyle* fldstyletable::resolveByNameOrNumber(const std::string& name, int32_t number)
{
    if (!name.empty())
        number = numberOfName(name);
    if (!number)
        return nullptr;
    const qresolvedstyle& e = resolve(number);
    return e.number ? &e : nullptr;
}

bool fldstyletable::textSpecOf(int32_t number, int32_t row, FLDtextSpec& spec, bool withAlignment)
{
    if (row >= 1 && row <= styleCount())
        number = getStyleLong(row, STYLEcolNumber);
    const qresolvedstyle& e = resolve(number);
    if (!e.number)
        return false;
    if ((e.flags & STYLEfontName) && !e.fontName.empty()) {
        qfnt q{};
        q.number = uint16_t(spec.font);
        GDIsetFontName(&q, e.fontName.data(), uint16_t(std::min<size_t>(e.fontName.size(), 255)));
        spec.font = q.number;
        spec.extra = 0;
    }
    if (e.flags & STYLEfontSize)
        spec.size = uint16_t(e.fontSize);
    if (e.flags & STYLEfontStyle)
        spec.style = uint8_t(e.fontStyle);
    if ((e.flags & STYLEalign) && withAlignment)
        spec.property = uint32_t(e.align);
    if (e.flags & STYLEtextColour)
        spec.colour = e.textColour;
    return true;
}

void fldstyletable::listStylesForKind(qlist& list, int32_t kind, const std::string& componentLibrary,
                                      const std::string& component)
{
    list.clearDefinition();
    const fftdesc text{fftChar, 0, 255};
    int column = 0;
    if (list.defineColumn(column, nullptr, &text, nullptr, nullptr, false) != 0)
        ERRoutOfMemory("Fldstyle", __LINE__);
    str255 none;
    RESloadStringConv(textNoStyle, none, STRtagInternal);
    addLine(list, std::string(reinterpret_cast<const char*>(none.chars()), size_t(none.length())));
    for (int32_t row = 1; row <= styleCount(); ++row) {
        std::unique_ptr<qlist> variants = variantsOf(row);
        int32_t at = findVariant(*variants, currentPlatform);
        if (!at && currentPlatform == 4)
            at = findVariant(*variants, 2);
        if (!at)
            continue;
        // A style bound to one kind (and component) is for fields of that kind only.
        if (!readPropertyList(row).empty() &&
            !bindingMatches(row, kind, kind == componentFieldType ? componentLibrary : std::string(),
                            kind == componentFieldType ? component : std::string()))
            continue;
        std::string name;
        getStyleText(row, STYLEcolName, name);
        addLine(list, name);
    }
}

void fldstyletable::listStylesForItem(qlist& list, const fldbasic& field)
{
    const int32_t type = field.kind == FLDkindFieldObject || field.kind == FLDkindBackgroundDesign
                             ? unbound
                             : int32_t(FLDkindToType(field.kind));
    listStylesForKind(list, type < 0 ? unbound : type, std::string(), std::string());
}

void fldstyletable::listStylesForItem(qlist& list, const fldbobj& object)
{
    listStylesForKind(list, object.kind, object.componentLibrary, object.componentName);
}

int32_t fldstyletable::effectiveFlags(const fldbasic& field, const qresolvedstyle& e) const
{
    int32_t flags = e.flags & STYLEallFlags;
    // The further properties are only for fields of the kind the style is bound to.
    if (e.boundKind == 0 || e.boundKind != FLDkindToType(field.kind) + 1)
        flags &= ~STYLEproperties;
    return flags;
}

int BOBJapplyStyle(int32_t number, bool clear, BOBJarray& array, tqappfile* library)
{
    int changed = 0;
    for (auto& held : array) {
        fldbobj* o = held.get();
        if (!o || !library)
            continue;
        qstyleslot& s = o->styleSlot;
        if (!s.number || s.library != library || (number != 0 && s.number != number))
            continue;
        const int32_t style = s.number;
        fldstyletable::restoreOriginals(*o, true);
        s.saved.reset();
        if (clear || !STYLEtable(*library).assignStyle(*o, style))
            fldstyletable::clearStyle(*o);
        else
            fldstyletable::applyStyle(*o, true);
        ++changed;
    }
    return changed;
}

int fldstyletable::refreshWindow(fldbasic* root, int32_t number, bool clear)
{
    if (!root || !library)
        return 0;
    int changed = 0;
    qstyleslot& slot = root->styleSlot;
    if (slot.number && slot.library == library && (number == 0 || slot.number == number)) {
        const int32_t style = slot.number;
        fldstyletable::restoreOriginals(root, true);
        slot.saved.reset();
        if (clear || !STYLEtable(*library).assignStyle(root, style))
            fldstyletable::clearStyle(root);
        else
            fldstyletable::applyStyle(root, STYLEallFlags, true);
        ++changed;
    }
    // The holder's background objects, wherever it keeps them.
    BOBJarray* objects = nullptr;
    if (os::Win w = FLDgetHwnd(root))
        root->eventProc(w, objectsRequest, 0, reinterpret_cast<intptr_t>(&objects), 0);
    if (objects)
        changed += BOBJapplyStyle(number, clear, *objects, library);
    for (fldbasic* child = root->firstChild; child; child = child->nextSibling)
        changed += refreshWindow(child, number, clear);
    return changed;
}
