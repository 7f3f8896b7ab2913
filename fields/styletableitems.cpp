// Style and style variant items: see styletableitems.h.
#include "fields/styletableitems.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "calc/constants.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/strings.h"
#include "fields/attributes.h"
#include "fields/styletable.h"
#include "library/libfile.h"
#include "notation/childlists.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/tokenwriter.h"
#include "os/font.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Serves twice: as the request id under which a style item hands out its variants group, and as
// the id of the plain group item that sits above each variant item made here. groupClone and
// groupAbove search for it, so both uses must keep the same value.
constexpr int idVariants = 886;
constexpr int idTakeProperty = NOTidAdd;  // a field property taken into the style
constexpr int idCopyToFieldLibrary = 1168;
constexpr int idHasComponent = 1030;
constexpr int idPlatformFont = 894;
constexpr int idFontName = 690;
constexpr int idPropertyNames = 1138;
constexpr int idFieldKind = 433;
constexpr int idValueList = 29;
constexpr int subAvailable = NOTidAvailable;
constexpr int textAddVariant = 1969;
constexpr int numberToken = 3;
// The platform constants (their values 0 to 4 are the variants 1 to 5 less one).
constexpr int firstPlatformConst = 650, lastPlatformConst = 654;
constexpr int32_t lastPlatformVariant = 4;
// Names are cut to the length that takes part in table lookups, so a longer name is stored and
// searched for in the same form. The text limit matches what setText can put into a str255.
constexpr int nameLength = 80, textLength = 255;

// The ids that are second names for bits of the style's mask, and the bits.
struct maskName {
    int id;
    int32_t bit;
};
// The first eleven ids are those of the variant attributes themselves, and 890 to 893, 885 and
// 1023 to 1028 name the same eleven bits again: 466 and 891 both lead to STYLEfontSize. 1030 alone
// stands for the further properties. The first match is taken, so an id may appear only once.
constexpr maskName maskNames[] = {
    {690, STYLEfontName},      {466, STYLEfontSize},     {467, STYLEfontStyle},    {468, STYLEalign},
    {721, STYLEtextColour},    {464, STYLEbackColour},   {416, STYLEforeColour},   {417, STYLEpattern},
    {1019, STYLEeffect},       {720, STYLEborderColour}, {494, STYLEborderStyle},  {890, STYLEfontName},
    {891, STYLEfontSize},      {892, STYLEfontStyle},    {893, STYLEalign},        {885, STYLEtextColour},
    {1023, STYLEbackColour},   {1024, STYLEforeColour},  {1025, STYLEpattern},     {1026, STYLEeffect},
    {1027, STYLEborderColour}, {1028, STYLEborderStyle}, {1030, STYLEproperties},
};

// Answers 0 for an id that names no bit; maskRequest uses that to let the request pass on to the
// base item.
int32_t maskBitOf(int id)
{
    for (const maskName& m : maskNames)
        if (m.id == id)
            return m.bit;
    return 0;
}

// The attributes of a variant: their column in the variant row and the constants they answer as.
struct variantAttribute {
    int id;
    int column;
    int firstConst, lastConst;  // 0: an integer
};
// 690 and 894 share the font name column, so either id reads and writes the same stored text.
// Where a constant range is given (alignment, effect, border style), a value is answered as a
// constant of that range and a constant is accepted on assignment; the other numeric attributes
// are handled as bare integers.
constexpr variantAttribute variantAttributes[] = {
    {466, STYLEvarFontSize, 0, 0},      {467, STYLEvarFontStyle, 0, 0},        {468, STYLEvarAlign, 170, 179},
    {721, STYLEvarTextColour, 0, 0},    {464, STYLEvarBackColour, 0, 0},       {416, STYLEvarForeColour, 0, 0},
    {417, STYLEvarPattern, 0, 0},       {1019, STYLEvarEffect, 1370, 1378},    {720, STYLEvarBorderColour, 0, 0},
    {494, STYLEvarBorderStyle, 1400, 1420}, {690, STYLEvarFontName, 0, 0},     {894, STYLEvarFontName, 0, 0},
};

// The null answer is part of the control flow: for a variant it sends the request on to the
// style's further properties, and for a property being taken into a style it means that the style
// has to be bound to the field's kind.
const variantAttribute* attributeOf(int id)
{
    for (const variantAttribute& a : variantAttributes)
        if (a.id == id)
            return &a;
    return nullptr;
}

bool isTextAttribute(int id) { return id == idFontName || id == idPlatformFont; }

uint16_t* styleChildren()
{
    static std::vector<uint16_t> store;
    return NOTownChildList(store, {466, 467, 468, 886, 464, 416, 417, 1019, 720, 494, 885, 890,
                                   891, 892, 893, 1023, 1024, 1025, 1026, 1027, 1028, 1030, 721, 1168});
}

// propertyRequest also uses this list, through children(), to leave the fixed attributes out of
// the names of further properties. An id added here therefore vanishes from that list of names.
uint16_t* variantChildren()
{
    static std::vector<uint16_t> store;
    return NOTownChildList(store, {466, 467, 468, 721, 464, 416, 417, 1019, 720, 494});
}

// ---- values and texts

std::string textOf(fldval& v, int limit)
{
    str255 t;
    v.getChar(t);
    t.convertCharset(STRtagInternal);
    std::string s(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    return s.substr(0, size_t(limit));
}

// A parameter that is not there gives an empty text, the same as one that is there but empty. A
// caller that must tell the two apart asks params.count() first, as copyIntoFieldLibrary does.
std::string paramText(const notationparams& params, int n, int limit)
{
    fldvalbuf v;
    if (!params.get(n, v))
        return {};
    return textOf(v, limit);
}

// The text is taken to be in the internal character set already, the form textOf produces.
// Anything past 255 bytes is dropped without notice.
void setText(fldval& result, const std::string& s)
{
    str255 t;
    t.set(s.data(), int(std::min<size_t>(s.size(), 255)), STRtagInternal);
    result.setChar(t, 0);
}

// The item a parameter holds as an item reference (the value keeps it), or null.
notationitem* paramItem(const notationparams& params, int n, fldvalbuf& holder)
{
    if (!params.get(n, holder) || holder.type() != fftItemRef)
        return nullptr;
    notationitem* it = holder.getItemRef(false, true);
    return it && NOTisItem(it) ? it : nullptr;
}

// The item a parameter holds when it is of the kind (its class T), or null.
template <class T>
T* paramItemOf(const notationparams& params, int n, fldvalbuf& holder, int32_t kind)
{
    notationitem* it = paramItem(params, n, holder);
    return it && it->kind() == kind ? static_cast<T*>(it) : nullptr;
}

// The table of an open library (read when the library opened).
fldstyletable& tableOf(tqappfile& library) { return STYLEtable(library); }

// A style of the table changed: written back and carried to the fields that use it.
void styleChanged(tqappfile& library, int32_t number)
{
    STYLEsave(library);
    STYLEbroadcastChange(library, number, false);
}

bool isFieldItemKind(int32_t kind) { return kind == 16 || kind == 25 || kind == 91; }

// A plain group item (123 or 886) found up the chain of the request's item, cloned; null when none.
notationitem* groupClone(const notationparams& params, int groupId)
{
    notationitem* group = params.item ? params.item->findAncestor(groupId, groupId) : nullptr;
    return group ? group->clone() : nullptr;
}

// ---- taking a field property into a style

// The property item a parameter refers to: a plain item whose parent is a field item; the chain
// is resolved first when it was not.
notationitem* propertyItemOf(const notationparams& params, std::unique_ptr<notationitem>& keep)
{
    notationitem* it = nullptr;
    fldvalbuf holder;
    FVALREF ref;
    if (params.getRef(1, ref) && !ref.isNull()) {
        bool owned = false;
        notationitem* named = ref.getOrMakeItem(owned);
        if (named && NOTisItem(named))
            keep.reset(owned ? named : named->clone());
    }
    // Only reached when the parameter gave no item as a reference; then an item reference held as
    // a value is tried, and cloned because the holder goes away at the end of this function.
    if (!keep)
        if ((it = paramItem(params, 1, holder)))
            keep.reset(it->clone());
    if (!keep)
        return nullptr;
    notationitem* parent = keep->parent();
    // An item whose parent is not a field item is resolved once, against a copy of the request's
    // context so that the caller's context does not move. The resolved item replaces the
    // unresolved one in keep; if nothing was resolved, keep is empty and the test below answers
    // null.
    if (!(parent && isFieldItemKind(parent->kind()))) {
        RECREF ctx;
        if (params.context)
            ctx.copy(*params.context);
        notationitem* resolved = nullptr;
        int error = 0;
        str255 errorText;
        keep->resolveChain(ctx, resolved, error, errorText);
        keep.reset(resolved);
        parent = keep ? keep->parent() : nullptr;
    }
    if (!keep || !parent || !isFieldItemKind(parent->kind()) || keep->id() <= 0)
        return nullptr;
    return keep.get();
}

// Puts a request without parameters to the field item and answers whether the item handled it. The
// value in out means something only when the answer is not 0, which is why callers test the answer
// before the value.
int askField(notationitem* field, int m1, int m2, fldval& out)
{
    notationparams none(field, nullptr, nullptr, NOTnoParams);
    return field->callMethod(m1, m2, 0, none, out);
}

}  // namespace

// Decides without changing the table, and hands back the field's kind for STYLEtakeProperty to
// bind with. The field must say that the property can be assigned, since a style could not put a
// value into it otherwise. kind is not set when that first test fails.
bool STYLEcanTakeProperty(fldstyletable& table, int32_t row, notationitem* property, int32_t& kind)
{
    notationitem* field = property->parent();
    const int id = property->id();
    fldvalbuf can;
    if (!askField(field, id, NOTidCanAssign, can) || can.getLong() == 0)
        return false;
    fldvalbuf k;
    askField(field, idFieldKind, NOTidValue, k);
    bool ok = false;
    // The field may answer its kind as a constant of the range 87 to 129 or as a plain number;
    // both are brought to the number, which is what the binding is compared with.
    const int constant = k.getConst(87, 129, ok);
    kind = ok ? CALCconstValue(constant) : k.getLong();
    // The fixed attributes suit fields of every kind, so they are accepted whatever the style is
    // bound to. 465 is let through here because STYLEtakeProperty turns it into the font name.
    if (attributeOf(id) || id == 465)
        return true;
    if (!STYLEisPlainProperty(id))
        return false;
    // The binding is stored as the kind plus 1, so that 0 can mean unbound. A style bound to kind
    // 3 holds 4 and takes further properties only from fields whose kind gives 3 + 1 = 4; an
    // unbound style takes them from a field of any kind.
    const int32_t bound = table.getStyleLong(row, STYLEcolBoundKind);
    return bound == 0 || bound == kind + 1;
}

// Expects a property that STYLEcanTakeProperty has accepted and the kind it gave. Neither saves
// the mask nor tells the windows about it: the caller calls styleChanged once when the answer is
// true.
bool STYLEtakeProperty(fldstyletable& table, int32_t row, notationitem* property, int32_t kind)
{
    notationitem* field = property->parent();
    // 465 has no column of its own, so the field is asked for its font name instead and that text
    // is what the style keeps.
    const int id = property->id() == 465 ? idFontName : property->id();
    fldvalbuf value;
    if (!askField(field, id, NOTidValue, value))
        return false;
    const int32_t platform = table.currentPlatform;
    if (const variantAttribute* a = attributeOf(id)) {
        bool ok = isTextAttribute(id) ? table.setVariantText(row, platform, a->column, textOf(value, nameLength))
                                      : table.setVariantLong(row, platform, a->column, value.getLong());
        // The value alone has no effect on fields until the style's mask says that the style sets
        // the attribute. The bit is added only after the value was stored, so a failed write does
        // not make the style claim an attribute. A mask of 0x001 that takes a font size becomes
        // 0x003.
        const int32_t mask = table.getStyleLong(row, STYLEcolFlags);
        if (ok && !(mask & maskBitOf(id)))
            table.setStyleLong(row, STYLEcolFlags, mask | maskBitOf(id));
        return ok;
    }
    // The binding comes before the property: it succeeds at once when the style is already bound
    // to this kind, and a refusal leaves the property list as it was. A fixed attribute returns
    // above and never binds the style.
    if (!table.setBinding(row, kind, "", ""))
        return false;
    return table.addProperty(row, int16_t(id), 0, value);
}

// Removes whatever binding there is, a field kind as well as a component, and with it the list of
// further properties. A style that was not bound is neither saved nor carried to the windows.
bool STYLEclearComponent(tqappfile& library, fldstyletable& table, int32_t row)
{
    if (!table.clearBinding(row))
        return false;
    styleChanged(library, table.getStyleLong(row, STYLEcolNumber));
    return true;
}

namespace {

// The name (m1 1) or description (2) of a style: read, or assigned (an empty name, or one that
// another style has, leaves the name as it is); answers 1.
int textRequest(tqappfile& lib, fldstyletable& table, int32_t row, int m1, int m2, notationparams& params,
                fldval& result)
{
    const int column = m1 == NOTidName ? STYLEcolName : STYLEcolText;
    std::string text;
    if (m2 == NOTidValue) {
        table.getStyleText(row, column, text);
        setText(result, text);
        return 1;
    }
    if (m2 != NOTidAssign)
        return 0;
    const int32_t number = table.getStyleLong(row, STYLEcolNumber);
    text = paramText(params, 1, m1 == NOTidName ? nameLength : textLength);
    if (m1 == NOTidName) {
        // The lookup also finds the style itself, so assigning the name it already has changes
        // nothing and causes no save or broadcast.
        if (!text.empty() && !table.findStyleByName(text) && table.renameStyle(row, text))
            styleChanged(lib, number);
    } else {
        table.upgradeColumns();
        fldvalbuf v;
        setText(v, text);
        // The description goes straight into the row rather than through a method of the table, so
        // saving and broadcasting are left to this function.
        table.styles->putColVal(row, STYLEcolText, v);
        styleChanged(lib, number);
    }
    result.setLong(1);
    return 1;
}

// A bit of the style's mask under one of its ids: read, can-assign, assigned.
int maskRequest(tqappfile& lib, fldstyletable& table, int32_t row, int m1, int m2, notationparams& params,
                fldval& result)
{
    const int32_t bit = maskBitOf(m1);
    // Every style request that nothing else claimed arrives here, so an id without a bit is normal
    // and is passed back as not handled.
    if (!bit)
        return 0;
    const int32_t number = table.getStyleLong(row, STYLEcolNumber);
    const int32_t mask = table.getStyleLong(row, STYLEcolFlags);
    if (m2 == NOTidValue) {
        NOTsetBool(result, (mask & bit) != 0);
        return 1;
    }
    if (m2 == NOTidCanAssign) {
        NOTsetBool(result, m1 != idHasComponent || !params.flag2);
        return 1;
    }
    if (m2 != NOTidAssign)
        return 0;
    fldvalbuf v;
    params.get(1, v);
    // Only a definite yes switches the bit on; any other outcome of the conversion switches it
    // off.
    const bool on = v.getBool() == fvbYes;
    if (bit == STYLEproperties) {
        // Only taking the component away is a change here: a component comes with a property.
        if (on)
            return 0;
        STYLEclearComponent(lib, table, row);
        result.setLong(1);
        return 1;
    }
    // With mask 0x005, switching on STYLEfontSize (0x002) gives 0x007, and switching off
    // STYLEfontStyle (0x004) gives 0x001. If the result equals the old mask, nothing is saved or
    // broadcast, yet the request still answers 1.
    const int32_t changed = on ? (mask | bit) : (mask & ~bit);
    if (changed != mask && table.setStyleLong(row, STYLEcolFlags, changed))
        styleChanged(lib, number);
    result.setLong(1);
    return 1;
}

// Copies a style into the library of the field that parameter 1 refers to, as a style of its own
// name or of the name parameter 2 gives (made there when missing).
bool copyIntoFieldLibrary(fldstyletable& table, int32_t number, const notationparams& params)
{
    fldvalbuf holder;
    notationitem* field = paramItem(params, 1, holder);
    if (!field || !isFieldItemKind(field->kind()))
        return false;
    // The target library is not a parameter: it is the owner in the field's context record, opened
    // if possible. A field without such a library ends the copy before any table is touched.
    RECREF ctx;
    field->getContextRecord(ctx, false);
    tqappfile* target = NOTopenLibrary(ctx.owner);
    if (!target)
        return false;
    const bool named = params.count() >= 2;
    std::string name = named ? paramText(params, 2, nameLength) : std::string();
    // An empty second parameter is refused, whereas a missing one means the style's own name.
    // Without this test an empty name would go on to the lookup and to addStyle.
    if (named && name.empty())
        return false;
    if (!named)
        table.getStyleText(table.findStyleByNumber(number), STYLEcolName, name);
    fldstyletable& there = tableOf(*target);
    int32_t row = there.findStyleByName(name);
    // A style of that name already in the target is reused and its values are overwritten; only a
    // missing one is added. The row has to be set as well, because the number is read from it
    // next.
    if (!row && (!there.addStyle(name, row, true) || !row))
        return false;
    // Style numbers belong to one library: style 7 here may be style 2 there. So the copy is
    // addressed by the number found in the target, and the two zeros ask for every variant rather
    // than a single platform's.
    const int32_t targetNumber = there.getStyleLong(row, STYLEcolNumber);
    if (!fldstyletable::copyStyle(table, number, there, targetNumber, 0, 0))
        return false;
    // The row is looked up again by number, which stays valid even if the copy has moved or
    // rewritten rows.
    if (named)
        there.renameStyle(there.findStyleByNumber(targetNumber), name);
    styleChanged(*target, targetNumber);
    return true;
}

}  // namespace

// ---- makers and parents -------------------------------------------------------------------------------

namespace {

// An item made, or the fatal error of a failed allocation at that line.
template <class T>
T* madeOrFatal(T* item, int line)
{
    if (!item)
        ERRoutOfMemory("DMNOTE7", line);
    return item;
}

// The nearest ancestor of an item with a group id (not the item itself), or null.
notationitem* groupAbove(notationitem& item, int16_t groupId)
{
    return item.parent() ? item.parent()->findAncestor(groupId, groupId) : nullptr;
}

}  // namespace

notationitem* NOTnewStyleParent(const RECREF& ctx, tqappfile* library)
{
    return NOTnewPlainItem(NOTidFieldStyles, NOTnewLibraryItem(ctx, library, nullptr, 0));
}

// Builds the chain from the top down: library, styles group, style, variants group. The style item
// is given no parent, which makes NOTnewStyleItem supply the two levels above it.
notationitem* NOTnewStyleVariantParent(const RECREF& ctx, tqappfile* library, int32_t number)
{
    return NOTnewPlainItem(idVariants, NOTnewStyleItem(ctx, library, number, nullptr, 0));
}

// With a null parent the whole chain above the style is made from the context; a given parent is
// used as it is and becomes part of the new item's chain. The number is not checked against the
// table, so an item can name a style that does not exist; its requests then find no row.
notationitem* NOTnewStyleItem(const RECREF& ctx, tqappfile* library, int32_t number, notationitem* parent, int16_t id)
{
    if (!parent)
        parent = NOTnewStyleParent(ctx, library);
    return madeOrFatal(new (std::nothrow) styleitem(library, number, parent, id), 3126);
}

// owned tells the caller what it has received: true for a group made just now, which the caller
// must pass on or free, and false for one still in the item's chain, which must be cloned before
// it goes anywhere else. answerParent follows this rule.
notationitem* NOTfindStyleParent(styleitem& item, bool& owned)
{
    notationitem* group = groupAbove(item, NOTidFieldStyles);
    owned = !group;
    RECREF none;
    return group ? group : NOTnewStyleParent(none, item.heldLibrary());
}

notationitem* NOTnewStyleVariantItem(const RECREF& ctx, tqappfile* library, int32_t number, int16_t variant,
                                     notationitem* parent, int16_t id)
{
    if (!parent)
        parent = NOTnewStyleVariantParent(ctx, library, number);
    return madeOrFatal(new (std::nothrow) stylevariantitem(library, number, variant, parent, id), 3164);
}

// Same ownership rule as NOTfindStyleParent. A group made here also carries the style's number,
// since the variants group hangs under a style item and not directly under the styles group.
notationitem* NOTfindStyleVariantParent(stylevariantitem& item, bool& owned)
{
    notationitem* group = groupAbove(item, idVariants);
    owned = !group;
    RECREF none;
    return group ? group : NOTnewStyleVariantParent(none, item.heldLibrary(), item.number());
}

namespace {

// The result takes its item over, so a parent made for this request is handed in directly, while
// one belonging to the item's chain is cloned first; otherwise the chain and the result would hold
// the same object. No copy gives an empty reference.
void answerParent(notationitem* parent, bool owned, fldval& result)
{
    notationitem* copy = owned ? parent : parent->clone();
    if (copy)
        result.setItemRef(copy, true);
    else
        NOTsetEmptyRef(result);
}

}  // namespace

// ---- style items ------------------------------------------------------------------------------------------

styleitem::styleitem(tqappfile* library, int32_t number, notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(STYLEkindStyleItem, parent, id, styleChildren(), serialOut), library_(library), number_(number)
{}

// The held pointer is put through NOTopenLibrary at every call and the answer may be null.
// callMethod tests it once, and the request functions below dereference it without a further test,
// so they must be entered only through callMethod.
tqappfile* styleitem::library() const { return NOTopenLibrary(library_); }

// The copy keeps library, number and id but gets no parent. If its group is asked for while it has
// none, NOTfindStyleParent builds a fresh one.
notationitem* styleitem::duplicate(uint32_t* serialOut)
{
    return madeOrFatal(new (std::nothrow) styleitem(library_, number_, nullptr, id(), serialOut), 2685);
}

// Compares what the items stand for, not how they were reached: parents and ids play no part. The
// kind is tested first because it makes the cast valid.
bool styleitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    auto* o = static_cast<styleitem*>(other);
    return o->library_ == library_ && o->number_ == number_;
}

// Only an item with id 0 is written by its number, so style 7 becomes a number token with the
// value 7 and still finds its style after a rename. An item with an id is written the way the base
// class does it.
bool styleitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    if (id() != 0)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, numberToken, uint32_t(number_), implicit(), byValue());
}

// The style's own answers go first, and whatever they decline with 0 falls to the base item. A
// number below 1 or a library that is not open skips them altogether.
int styleitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (number_ >= 1 && library() && ownRequest(m1, m2, m3, params, result))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// The order matters: requests answered before the row test work even when the style is gone, such
// as the group, the variants group and the availability questions. Everything after it reads or
// changes the row. Results of 0 mean not handled.
int styleitem::ownRequest(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    tqappfile& lib = *library();
    fldstyletable& table = tableOf(lib);
    const int32_t row = table.findStyleByNumber(number_);
    const RECREF& ctx = NOTcallContext(params);
    if (m1 == idVariants)
        return variantGroup(m2, m3, params, result);
    if (m1 == NOTidValue && m2 == 0) {
        result.setItemRef(NOTnewStyleItem(ctx, &lib, number_, nullptr, 0), true);
        return 1;
    }
    if (m1 == NOTidCanAssign || ((m1 == NOTidName || m1 == NOTidDesc) && m2 == NOTidCanAssign && m3 == 0)) {
        result.setLong(1);
        return 1;
    }
    if ((m1 == NOTidGroup || m1 == NOTidIdent || m1 == idTakeProperty) && m2 == subAvailable &&
        (m3 == 0 || m1 == idTakeProperty)) {
        result.setLong(1);
        return 1;
    }
    if (m1 == NOTidGroup && m2 == 0 && m3 == 0) {
        bool owned = false;
        answerParent(NOTfindStyleParent(*this, owned), owned, result);
        return 1;
    }
    if (!row)
        return 0;
    switch (m1) {
    case NOTidName:
    case NOTidDesc: return m3 == 0 ? textRequest(lib, table, row, m1, m2, params, result) : 0;
    case NOTidAssign: {
        if (m2 != 0)
            return 0;
        fldvalbuf holder;
        // The source may come from another library, so its own table is looked up; a source whose
        // library is not open is refused. All variants are copied, and only a successful copy is
        // saved and carried to the windows.
        auto* source = paramItemOf<styleitem>(params, 1, holder, STYLEkindStyleItem);
        bool ok = source && source->library() &&
                  fldstyletable::copyStyle(tableOf(*source->library()), source->number(), table, number_, 0, 0);
        if (ok)
            styleChanged(lib, number_);
        NOTsetBool(result, ok);
        return 1;
    }
    case NOTidIdent:
        if (m2 != 0)
            return 0;
        result.setLong(table.getStyleLong(row, STYLEcolNumber));
        return 1;
    case idTakeProperty: {
        if (m2 != 0)
            return 0;
        std::unique_ptr<notationitem> keep;
        notationitem* property = propertyItemOf(params, keep);
        int32_t kind = 0;
        // The check has to run first, because it fills in the kind that STYLEtakeProperty binds
        // the style to.
        if (!property || !STYLEcanTakeProperty(table, row, property, kind))
            return 1;
        const bool ok = STYLEtakeProperty(table, row, property, kind);
        if (ok)
            styleChanged(lib, number_);
        NOTsetBool(result, ok);
        return 1;
    }
    case idCopyToFieldLibrary:
        if (m2 != 0)
            return 0;
        NOTsetBool(result, copyIntoFieldLibrary(table, number_, params));
        return 1;
    default: break;
    }
    // Any id not handled above may still name a bit of the mask; maskRequest answers 0 when it
    // does not.
    return m3 == 0 ? maskRequest(lib, table, row, m1, m2, params, result) : 0;
}

// ---- the variants group of a style ---------------------------------------------------------------------

namespace {

// The variant after v: the platforms 1 to 4, then the library's own variants in their order.
int32_t nextVariant(fldstyletable& table, int32_t v)
{
    if (v >= 1 && v < lastPlatformVariant)
        return v + 1;
    qlist* own = table.platforms.get();
    const int32_t rows = own ? own->rowCount() : 0;
    if (v == lastPlatformVariant)
        return rows ? table.getPlatformNumber(1) : 0;
    const int32_t at = table.findPlatformByNumber(v);
    return at && at < rows ? table.getPlatformNumber(at + 1) : 0;
}

// The variant a find by name asks for: a platform constant's variant, or a variant of the library
// by name; 0 when none. platform tells whether parameter 1 named a platform constant.
int32_t findVariant(fldstyletable& table, const notationparams& params, bool& platform)
{
    fldvalbuf v;
    params.get(1, v);
    bool ok = false;
    const int constant = v.getConst(firstPlatformConst, lastPlatformConst, ok);
    // The -1 stands for a parameter that is no platform constant and keeps it out of the range
    // tested next. Constants count from 0 and variants from 1, so the constant with value 2 means
    // variant 3. Everything else is tried as the name of a platform of the library.
    const int32_t value = ok ? CALCconstValue(constant) : -1;
    platform = ok && value >= 0 && value <= lastPlatformVariant;
    if (platform)
        return value + 1;
    const int32_t at = table.findPlatformByName(textOf(v, nameLength));
    return at ? table.getPlatformNumber(at) : 0;
}

}  // namespace

// The finding requests only set found; the item is built in one place after the switch. There,
// above 0 gives an item, 0 an empty reference, and -1 hands the request to the common group code.
int styleitem::variantGroup(int m2, int m3, notationparams& params, fldval& result)
{
    tqappfile& lib = *library();
    fldstyletable& table = tableOf(lib);
    const RECREF& ctx = NOTcallContext(params);
    // Needed only for answering an item. Adding and removing work on the platform list of the
    // whole library, so they go ahead without looking at this style.
    const bool hasRow = table.findStyleByNumber(number_) != 0;
    if (m2 == NOTidValue) {
        result.setItemRef(NOTnewPlainItem(idVariants, NOTnewStyleItem(ctx, &lib, number_, nullptr, 0)), true);
        return 1;
    }
    if (m3 == subAvailable && (m2 == NOTidFindName || m2 == NOTidMember || m2 == NOTidAdd || m2 == NOTidRemove)) {
        result.setLong(m2 == NOTidAdd || m2 == NOTidRemove ? 1 : 0);
        return 1;
    }
    int32_t found = -1;  // -1: not a finding request
    bool platform = false;
    bool byValue = false;
    if (m3 == 0) {
        fldvalbuf holder;
        switch (m2) {
        case NOTidFindName: found = findVariant(table, params, platform); break;
        case NOTidMember: {
            fldvalbuf v;
            params.get(1, v);
            // The entry is the variant number itself, not a place in a list: 2 asks for variant 2.
            // A negative entry is raised to 0, because -1 would be taken for a request that finds
            // nothing and would go to the common code instead of answering an empty reference.
            found = std::max<int32_t>(v.getLong(), 0);
            byValue = true;
            break;
        }
        case NOTidFirst: found = 1; break;
        case NOTidNext: {
            auto* it = paramItemOf<stylevariantitem>(params, 1, holder, STYLEkindVariantItem);
            found = it ? nextVariant(table, it->variant()) : 0;
            break;
        }
        case NOTidAdd:
            // The new platform belongs to the library, so it becomes a variant of every style, not
            // just this one. An empty name or one in use adds nothing. The common code gives the
            // answer in either case, and addPlatform does its own saving.
            if (params.count() == 1) {
                const std::string name = paramText(params, 1, nameLength);
                int32_t row = 0;
                if (!name.empty() && !table.findPlatformByName(name))
                    table.addPlatform(name, row);
            }
            return NOTgetCommonProperty(this, STYLEkindVariantItem, 0x101, 1, textAddVariant, idVariants, m2, m3,
                                        params, result);
        case NOTidRemove: {
            auto* v = params.count() == 1 ? paramItemOf<stylevariantitem>(params, 1, holder, STYLEkindVariantItem)
                                          : nullptr;
            // Only a user platform of this same library can go; the built-in ones lie below
            // STYLEfirstUserPlatform. Deleting it removes that variant from all styles, hence the
            // broadcast with number 0 for every style. deletePlatform saves the table itself, so
            // no save is needed here.
            if (v && v->library() == &lib && v->variant() >= STYLEfirstUserPlatform && table.deletePlatform(v->variant()))
                STYLEbroadcastChange(lib, 0, false);
            return NOTgetCommonProperty(this, STYLEkindVariantItem, 0, 0, 0, idVariants, m2, m3, params, result);
        }
        default: break;
        }
    }
    // The platform found need not have a row among the style's variants: the item is answered
    // anyway, reads give 0 or an empty text, and the first assignment makes the row.
    if (found > 0 && hasRow) {
        notationitem* base = groupClone(params, idVariants);
        if (!base)
            base = NOTnewPlainItem(idVariants, NOTnewStyleItem(ctx, &lib, number_, nullptr, 0));
        notationitem* item = NOTnewStyleVariantItem(ctx, &lib, number_, int16_t(found), base, 0);
        item->setByValue(byValue);
        result.setItemRef(item, true);
        return 1;
    }
    if (found >= 0) {
        NOTsetEmptyRef(result);
        return 1;
    }
    return NOTgetCommonProperty(this, STYLEkindVariantItem, 0, 0, 0, idVariants, m2, m3, params, result);
}

// ---- style variant items ----------------------------------------------------------------------------------

stylevariantitem::stylevariantitem(tqappfile* library, int32_t number, int16_t variant, notationitem* parent,
                                   int16_t id, uint32_t* serialOut)
    : notationitem(STYLEkindVariantItem, parent, id, variantChildren(), serialOut), library_(library),
      number_(number), variant_(variant)
{}

tqappfile* stylevariantitem::library() const { return NOTopenLibrary(library_); }

notationitem* stylevariantitem::duplicate(uint32_t* serialOut)
{
    return madeOrFatal(new (std::nothrow) stylevariantitem(library_, number_, variant_, nullptr, id(), serialOut), 3143);
}

// The variant counts too: platforms 1 and 2 of one style are different items, although library and
// number agree.
bool stylevariantitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind())
        return false;
    auto* o = static_cast<stylevariantitem*>(other);
    return o->library_ == library_ && o->number_ == number_ && o->variant_ == variant_;
}

// A caller that wants an instance is always told no, as a variant has none. Without that request
// the answer says whether the style is bound, to a field kind or to a component, since an unbound
// style has no further properties to offer.
bool stylevariantitem::getObjectRef(void** instance, CLASSREF*, bool)
{
    if (instance)
        return false;
    tqappfile* lib = library();
    if (!lib || variant_ < 1)
        return false;
    fldstyletable& table = tableOf(*lib);
    const int32_t row = table.findStyleByNumber(number_);
    return row && table.getStyleLong(row, STYLEcolBoundKind) != 0;
}

// Writes the variant number, counting from 1, which is the form the member request of the variants
// group reads back. The ident of the same item is one less: variant 2 is written as 2 but answers
// ident 1.
bool stylevariantitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    if (id() != 0)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, numberToken, uint32_t(variant_), implicit(), byValue());
}

namespace {

// The name of a variant: a platform's constant name (or its number), or the library's name of it.
std::string variantName(fldstyletable& table, int32_t v)
{
    if (v >= STYLEfirstUserPlatform) {
        const int32_t at = table.findPlatformByNumber(v);
        return at ? table.getPlatformName(at) : std::string();
    }
    int16_t constant = 0;
    str255 name;
    if (CALCfindConstByValue(firstPlatformConst, lastPlatformConst, v - 1, constant) &&
        CALCgetConstName(constant, name) > 0) {
        name.convertCharset(STRtagInternal);
        return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    }
    return std::to_string(v);
}

// The list of a property's values: a name and its constant per row.
void nameList(const std::vector<std::string>& names, fldval& result)
{
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, 0}, {fftEmpty, 0, 0, 0}};
    auto* list = qlist::newFromDef(columns);
    if (!list) {
        result.setEmpty(fftList, 0);
        return;
    }
    for (const std::string& s : names) {
        int32_t row = 0;
        list->addRow(&row);
        fldvalbuf n;
        setText(n, s);
        list->putColVal(row, 1, n);
    }
    result.setList(list, true, false);
}

std::string idName(int id)
{
    str255 name;
    NOTgetItemName(id, name);
    return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

// The font names of the running platform's variant.
void fontList(fldval& result, bool running)
{
    std::vector<std::string> names;
    if (running)
        for (const os::FontFamily& f : os::fontFamilies())
            names.push_back(f.face);
    nameList(names, result);
}

}  // namespace

// The row doubles as the permission to go on: it is 0 when the library is not open, the variant is
// below 1, a third id is given or the style is missing. Fixed attributes are tried before further
// properties, so they win if an id should occur in both.
int stylevariantitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    tqappfile* lib = library();
    const int32_t row = lib && variant_ >= 1 && m3 == 0 ? tableOf(*lib).findStyleByNumber(number_) : 0;
    if (row && (attributeRequest(row, m1, m2, params, result) || propertyRequest(row, m1, m2, params, result)))
        return 1;
    return notationitem::callMethod(m1, m2, m3, params, result);
}

int stylevariantitem::attributeRequest(int32_t row, int m1, int m2, notationparams& params, fldval& result)
{
    tqappfile& lib = *library();
    fldstyletable& table = tableOf(lib);
    const int32_t v = variant_;
    switch (m1) {
    case NOTidValue:
        result.setItemRef(NOTnewStyleVariantItem(NOTcallContext(params), &lib, number_, variant_, nullptr, 0), true);
        return 1;
    case NOTidName:
        if (m2 == NOTidValue) {
            setText(result, variantName(table, v));
            return 1;
        }
        if (m2 == NOTidAssign) {
            const std::string name = paramText(params, 1, nameLength);
            // The name belongs to the library's platform, so a rename shows in the variants of all
            // its styles. Built-in platforms are refused with a false result, as the can-assign
            // answer foretells.
            NOTsetBool(result, v >= STYLEfirstUserPlatform && table.renamePlatform(v, name));
            return 1;
        }
        if (m2 == NOTidCanAssign) {
            NOTsetBool(result, v >= STYLEfirstUserPlatform);
            return 1;
        }
        return 0;
    case NOTidAssign: {
        if (m2 != 0)
            return 0;
        fldvalbuf holder;
        auto* source = paramItemOf<stylevariantitem>(params, 1, holder, STYLEkindVariantItem);
        // Copies one variant, not the whole style: the source's platform goes into this item's
        // platform, which may be a different one. It fails when the source style has no variant
        // for its platform.
        bool ok = source && source->library() &&
                  fldstyletable::copyStyle(tableOf(*source->library()), source->number(), table, number_,
                                           source->variant(), v);
        if (ok)
            styleChanged(lib, number_);
        NOTsetBool(result, ok);
        return 1;
    }
    case NOTidCanAssign:
        if (m2 != subAvailable)
            return 0;
        result.setLong(1);
        return 1;
    case NOTidGroup:
    case NOTidIdent:
        if (m2 == subAvailable) {
            result.setLong(1);
            return 1;
        }
        if (m2 != NOTidValue)
            return 0;
        if (m1 == NOTidIdent) {
            // The ident counts from 0 like the platform constants, so variant 1 answers 0 and user
            // platform 100 answers 99.
            result.setLong(v - 1);
            return 1;
        }
        {
            bool owned = false;
            answerParent(NOTfindStyleVariantParent(*this, owned), owned, result);
        }
        return 1;
    default: break;
    }
    // Not a fixed attribute: 0 lets callMethod try the style's further properties next.
    const variantAttribute* a = attributeOf(m1);
    if (!a)
        return 0;
    switch (m2) {
    case NOTidValue: {
        // Reading never makes a variant, and it does not fall back from platform 4 to platform 2
        // as resolve does: what is shown is what this platform itself holds, else 0 or an empty
        // text. The list is a copy and is freed here.
        std::unique_ptr<qlist> variants = table.variantsOf(row);
        const int32_t at = table.findVariant(*variants, v);
        fldvalbuf cell;
        // A list of variants can have fewer columns than the attribute needs, down to none at all
        // for a style without variants; the cell then stays empty.
        if (at && a->column <= variants->colCnt())
            variants->getColVal(at, a->column, 127, 0, cell);
        if (isTextAttribute(m1)) {
            setText(result, at ? textOf(cell, nameLength) : std::string());
        } else if (a->firstConst)
            result.setConstOrLong(a->firstConst, a->lastConst, at ? cell.getLong() : 0);
        else
            result.setLong(at ? cell.getLong() : 0);
        return 1;
    }
    case NOTidAssign: {
        fldvalbuf value;
        params.get(1, value);
        bool ok = false;
        if (isTextAttribute(m1))
            ok = table.setVariantText(row, v, a->column, textOf(value, nameLength));
        else {
            // For attributes with a range, a constant is stored by its value; any other input, and
            // all input for integer attributes, is stored as a number. ok is false at this point
            // when no constant was found, which is what selects the number.
            const int constant = a->firstConst ? value.getConst(a->firstConst, a->lastConst, ok) : 0;
            const int32_t n = ok ? CALCconstValue(constant) : value.getLong();
            // Makes the variant if it is missing. There is no styleChanged because the table saves
            // and carries variant changes itself unless its batch flag is set. The style's mask is
            // not touched here, so the value reaches fields only if the matching bit is on.
            ok = table.setVariantLong(row, v, a->column, n);
        }
        NOTsetBool(result, ok);
        return 1;
    }
    case NOTidCanAssign: result.setLong(1); return 1;
    case idValueList:
        if (m1 == 468) {
            FLDconstantList(170, 179, 173, 173, result);
            return 1;
        }
        if (m1 == idPlatformFont) {
            fontList(result, v == table.currentPlatform);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

int stylevariantitem::propertyRequest(int32_t row, int m1, int m2, notationparams& params, fldval& result)
{
    fldstyletable& table = tableOf(*library());
    if (m1 == idPropertyNames && m2 == NOTidValue) {
        std::vector<std::string> names;
        // Fixed attributes are left out because children() already offers them. The platform font
        // and this very list of names are not among those children, so they are excluded by id.
        for (const qstyleproperty& p : table.readPropertyList(row))
            if (!NOTchildPosition(children(), p.id) && p.id != idPlatformFont && p.id != idPropertyNames)
                names.push_back(idName(p.id));
        nameList(names, result);
        return 1;
    }
    // The style's own list decides: an id that is not in it is not handled, even if fields know
    // such a property. Ids of 0 or below are dropped before the list is searched.
    if (m1 <= 0 || !table.findProperty(row, int16_t(m1)))
        return 0;
    switch (m2) {
    case NOTidValue:
        // A property whose value cannot be read is answered as a null text, so the request still
        // counts as handled.
        if (!table.getPropertyValue(row, variant_, int16_t(m1), result))
            result.setNull(fftChar, 0);
        return 1;
    case NOTidAssign: {
        fldvalbuf value;
        params.get(1, value);
        NOTsetBool(result, table.setPropertyValue(row, variant_, int16_t(m1), value));
        // The result just set serves as the success flag, so only an accepted value leads to a
        // save and a broadcast.
        if (result.getLong())
            styleChanged(*library(), number_);
        return 1;
    }
    case NOTidCanAssign: result.setLong(1); return 1;
    default: return 0;
    }
}

// ---- named further properties ------------------------------------------------------------------------------

int16_t STYLEfindComponentPropertyByName(fldstyletable& table, int32_t row, const std::string& name)
{
    auto lower = [](std::string s) {
        // The characters go in as unsigned char because tolower is undefined for the negative
        // values that bytes above 127 would have as a signed char.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    auto bare = [&](const std::string& s) { return lower(!s.empty() && s[0] == '$' ? s.substr(1) : s); };
    const std::string wanted = bare(name);
    if (wanted.empty())
        return 0;
    for (const qstyleproperty& p : table.readPropertyList(row))
        if (bare(idName(p.id)) == wanted)
            return p.id;
    return 0;
}

// Handles a further property addressed by its name instead of its id. False means that the name is
// not the variant's to answer, with the result untouched, so the caller can try elsewhere. Once
// the name is found the answer is true for any request, including those that the switch leaves
// without a result.
bool NOTstyleVariantNameRequest(notationitem* item, const fldval& name, int m1, notationparams& params,
                                fldval& result)
{
    if (!item || !NOTisItem(item) || item->kind() != STYLEkindVariantItem)
        return false;
    auto* v = static_cast<stylevariantitem*>(item);
    tqappfile* lib = v->library();
    if (!lib || v->variant() < 1)
        return false;
    fldstyletable& table = tableOf(*lib);
    const int32_t row = table.findStyleByNumber(v->number());
    fldvalbuf copy;
    // textOf needs a value it may work on, and the name is const, so it is copied first.
    copy.assign(name);
    const int16_t id = row ? STYLEfindComponentPropertyByName(table, row, textOf(copy, textLength)) : 0;
    if (!id)
        return false;
    switch (m1) {
    case NOTidValue:
        if (!table.getPropertyValue(row, v->variant(), id, result))
            result.setNull(fftChar, 0);
        break;
    case NOTidDesc: {
        str255 text;
        NOTgetItemDescription(id, text);
        result.setChar(text, 0);
        break;
    }
    case NOTidAssign: {
        fldvalbuf value;
        params.get(1, value);
        const bool ok = table.setPropertyValue(row, v->variant(), id, value);
        if (ok)
            styleChanged(*lib, v->number());
        NOTsetBool(result, ok);
        break;
    }
    case NOTidCanAssign: result.setLong(1); break;
    case NOTidAvailable: result.setLong(0); break;
    default: break;
    }
    return true;
}

// ---- the field styles group of a library ----------------------------------------------------------------

bool STYLEgroupRequest(tqappfile* library, int m2, int m3, notationparams& params,
                       fldval& result)
{
    // Depends on the group request ids lying in one unbroken run from NOTidFindName to
    // NOTidRemove. Outside it, or with a third id, only the question whether adding is available
    // gets an answer. This test also keeps a null library from being dereferenced below.
    if (!library || m3 != 0 || m2 < NOTidFindName || m2 > NOTidRemove)
        return m2 == NOTidAdd && m3 == subAvailable ? (result.setLong(1), true) : false;
    fldstyletable& table = tableOf(*library);
    const RECREF& ctx = NOTcallContext(params);
    fldvalbuf holder;
    int32_t number = -1;  // -1: not a finding request
    bool byValue = false;
    switch (m2) {
    case NOTidFindName: {
        const int32_t row = table.findStyleByName(paramText(params, 1, nameLength));
        number = row ? table.getStyleLong(row, STYLEcolNumber) : 0;
        break;
    }
    case NOTidMember: {
        fldvalbuf v;
        params.get(1, v);
        const int32_t entry = v.getLong();
        // Here the entry is a row of the style list, not a style number, unlike the member request
        // of the variants group. If rows 1 to 3 hold styles 1, 4 and 9, entry 2 gives style 4. An
        // entry outside the rows gives an empty reference.
        number = entry >= 1 && entry <= table.styleCount() ? table.getStyleLong(entry, STYLEcolNumber) : 0;
        byValue = true;
        break;
    }
    case NOTidFirst: number = table.styleCount() ? table.getStyleLong(1, STYLEcolNumber) : 0; break;
    case NOTidNext: {
        auto* s = paramItemOf<styleitem>(params, 1, holder, STYLEkindStyleItem);
        const int32_t at = s ? table.findStyleByNumber(s->number()) : 0;
        // Follows row order, starting from where the given style stands now. The last style, a
        // deleted one or a parameter that is no style item gives 0, which ends the walk with an
        // empty reference.
        number = at && at < table.styleCount() ? table.getStyleLong(at + 1, STYLEcolNumber) : 0;
        break;
    }
    case NOTidAdd: {
        const std::string name = params.count() == 1 ? paramText(params, 1, nameLength) : std::string();
        int32_t row = 0;
        // Each step runs only if the one before held: a usable name, no style with that name, the
        // style added and saved, and a row to read its number from. Any failure gives 0 and so an
        // empty reference.
        number = !name.empty() && !table.findStyleByName(name) && table.addStyle(name, row, true) && row
                     ? table.getStyleLong(row, STYLEcolNumber)
                     : 0;
        break;
    }
    case NOTidRemove: {
        auto* s = paramItemOf<styleitem>(params, 1, holder, STYLEkindStyleItem);
        // The item must belong to the very library whose group was asked; otherwise its number
        // would delete an unrelated style of this table.
        NOTsetBool(result, s && s->library() == library && table.deleteStyle(s->number()));
        return true;
    }
    default: return false;
    }
    if (number < 1) {
        NOTsetEmptyRef(result);
        return true;
    }
    // The group the request came through is reused as a clone where there is one, so the new item
    // keeps that path; otherwise a group is built from the library down.
    notationitem* base = groupClone(params, NOTidFieldStyles);
    if (!base)
        base = NOTnewPlainItem(NOTidFieldStyles, NOTnewLibraryItem(ctx, library, nullptr, 0));
    notationitem* item = NOTnewStyleItem(ctx, library, number, base, 0);
    item->setByValue(byValue);
    result.setItemRef(item, true);
    return true;
}

// Works for style and variant items alike and answers an empty list for any other item, a library
// that is not open or a style that is gone. The kind is checked before the casts, and it also
// tells propertyIds which of its two lists is wanted.
std::vector<int16_t> STYLEpropertyIdsOfItem(notationitem* item)
{
    if (!item || (item->kind() != STYLEkindStyleItem && item->kind() != STYLEkindVariantItem))
        return {};
    const bool ofStyle = item->kind() == STYLEkindStyleItem;
    tqappfile* library = ofStyle ? static_cast<styleitem*>(item)->library() : static_cast<stylevariantitem*>(item)->library();
    const int32_t number = ofStyle ? static_cast<styleitem*>(item)->number() : static_cast<stylevariantitem*>(item)->number();
    if (!library)
        return {};
    fldstyletable& table = STYLEtable(*library);
    const int32_t row = table.findStyleByNumber(number);
    return row ? table.propertyIds(row, ofStyle) : std::vector<int16_t>{};
}
