// Library table entry items: see tableentries.h.
#include "notation/tableentries.h"

#include <string>

#include "calc/valueref.h"
#include "library/libfile.h"
#include "library/qspec.h"
#include "library/services.h"
#include "library/systables.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/prefitems.h"
#include "notation/tokenwriter.h"
#include "values/fldval.h"

namespace {

constexpr int idGet = NOTidValue, idDescribe = NOTidDesc, idAssign = NOTidAssign, idCanAssign = NOTidCanAssign;
constexpr int idIsItem = NOTidAvailable;
constexpr int textDateFormatDescription = 1926;

// The common head, then the value property (690 is in the head already).
#define NOT_ENTRY_HEAD                                                                                                 \
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 12, 31, 16, 17, 18, 19, 28, 20, 21, 22, 23, 24, 25, 26, 27, 42,  \
        47, 40, 41, 44, 45, 46, 49, 50, 51, 53, 52, 830, 54, 690, 57
uint16_t fontChildren[] = {NOT_ENTRY_HEAD, 0};
uint16_t colourChildren[] = {NOT_ENTRY_HEAD, 691, 0};
uint16_t formatChildren[] = {NOT_ENTRY_HEAD, 444, 0};
uint16_t colourMapChildren[] = {NOT_ENTRY_HEAD, 701, 0};
#undef NOT_ENTRY_HEAD

bool isFormatKind(int32_t kind) { return kind >= NOTkindNumberFormatEntry && kind <= NOTkindMaskEntry; }
int formatTable(int32_t kind) { return int(kind - NOTkindNumberFormatEntry + 1); }

// The entry item of a kind, without making a parent chain.
tableentryitem* makeEntry(int32_t kind, tqappfile* library, int entry, int32_t selector, notationitem* parent,
                          int16_t id, uint32_t* serialOut)
{
    switch (kind) {
    case NOTkindFontEntry: return new fontentryitem(library, entry, selector, parent, id, serialOut);
    case NOTkindColourEntry: return new colourentryitem(library, entry, parent, id, serialOut);
    case NOTkindDateFormatEntry: return new dateformatentryitem(library, entry, parent, id, serialOut);
    case NOTkindColourMapEntry: return new colourmapentryitem(library, entry, parent, id, serialOut);
    default:
        return new formatentryitem(library, entry, isFormatKind(kind) ? kind : NOTkindNumberFormatEntry, parent, id,
                                   serialOut);
    }
}

// The text of parameter value v in the internal set.
void textOf(fldval& v, strxxx& text)
{
    v.getChar(text);
    text.convertCharset(STRtagInternal);
}

}  // namespace

// ---- makers ----

notationitem* NOTnewTableEntryItem(int32_t kind, tqappfile* library, int entry, int32_t selector, notationitem* parent,
                                   int16_t id)
{
    if (!parent) {
        // The group item takes its id from the entry's class, so make the entry first.
        tableentryitem* item = makeEntry(kind, library, entry, selector, nullptr, id, nullptr);
        RECREF none;
        notationitem* prefs = NOTnewLibPrefsItem(none, library, nullptr, NOTidLibPrefs);
        item->setParent(NOTnewPlainItem(int16_t(item->groupId()), prefs), true);
        return item;
    }
    return makeEntry(kind, library, entry, selector, parent, id, nullptr);
}

notationitem* NOTnewFontEntryItem(tqappfile* library, int entry, int32_t selector, notationitem* parent, int16_t id)
{
    return NOTnewTableEntryItem(NOTkindFontEntry, library, entry, selector, parent, id);
}

notationitem* NOTnewColourEntryItem(tqappfile* library, int entry, notationitem* parent, int16_t id)
{
    return NOTnewTableEntryItem(NOTkindColourEntry, library, entry, 0, parent, id);
}

notationitem* NOTnewDateFormatEntryItem(tqappfile* library, int entry, notationitem* parent, int16_t id)
{
    return NOTnewTableEntryItem(NOTkindDateFormatEntry, library, entry, 0, parent, id);
}

notationitem* NOTnewFormatEntryItem(tqappfile* library, int entry, int32_t kind, notationitem* parent, int16_t id)
{
    return NOTnewTableEntryItem(isFormatKind(kind) ? kind : NOTkindNumberFormatEntry, library, entry, 0, parent, id);
}

notationitem* NOTnewColourMapEntryItem(tqappfile* library, int entry, notationitem* parent, int16_t id)
{
    return NOTnewTableEntryItem(NOTkindColourMapEntry, library, entry, 0, parent, id);
}

// ---- what the entry items share ----

tableentryitem::tableentryitem(int32_t kind, uint16_t* children, tqappfile* library, int entry, int32_t selector,
                               notationitem* parent, int16_t id, uint32_t* serialOut)
    : notationitem(kind, parent, id, children, serialOut), library_(library), entry_(int16_t(entry)),
      selector_(selector)
{}

tqappfile* tableentryitem::library() const { return NOTopenLibrary(library_); }

bool tableentryitem::mayChange(tqappfile* lib, fldval& result)
{
    if (NOTlibraryMayChange(lib))
        return true;
    NOTsetBool(result, false);
    return false;
}

notationitem* tableentryitem::duplicate(uint32_t* serialOut)
{
    tableentryitem* d = makeEntry(kind(), library_, entry_, selector_, nullptr, id(), serialOut);
    giveFlagsTo(*d);
    return d;
}

bool tableentryitem::isSameItem(const RECREF&, notationitem* other)
{
    auto* o = other && NOTisItem(other) ? dynamic_cast<tableentryitem*>(other) : nullptr;
    return o && o->kind() == kind() && o->library_ == library_ && o->entry_ == entry_ &&
           (kind() != NOTkindFontEntry || (o->selector_ != 0) == (selector_ != 0));
}

bool tableentryitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    if (id() != 0)
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, 3, uint32_t(entry_), implicit(), byValue());
}

notationitem* tableentryitem::newGroupItem(const RECREF& ctx, tqappfile* lib)
{
    notationitem* prefs = NOTnewLibPrefsItem(ctx, lib, nullptr, NOTidLibPrefs);
    return NOTnewPlainItem(int16_t(groupId()), prefs);
}

int tableentryitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    tqappfile* lib = library();
    if (!lib || m3 != 0 || entry_ < 1 || entry_ > lastEntry())
        return notationitem::callMethod(m1, m2, m3, params, result);
    if ((m1 == 1 || m1 == NOTidGroup || m1 == NOTidIdent) && m2 == idIsItem) {
        NOTsetBool(result, true);
        return 1;
    }
    switch (m1) {
    case NOTidValue: result.setItemRef(NOTnewTableEntryItem(kind(), lib, entry_, selector_, nullptr, 0), true); return 1;
    case NOTidName:
        if (m2 != idGet)
            break;
        {
            std::string n = std::to_string(entry_);
            str15 text;
            text.set(n.c_str(), STRtagInternal);
            result.setChar(text, 0);
        }
        return 1;
    case NOTidGroup:
        if (m2 != idGet)
            break;
        result.setItemRef(newGroupItem(NOTcallContext(params), lib), true);
        return 1;
    case NOTidIdent:
        if (m2 != idGet)
            break;
        result.setLong(entry_);
        return 1;
    default: break;
    }
    if (m1 == valueId()) {
        switch (m2) {
        case idGet: readValue(lib, result); return 1;
        case idDescribe:
            if (kind() != NOTkindDateFormatEntry)
                break;
            {
                str255 text;
                NOTgetItemText(textDateFormatDescription, text);
                result.setChar(text, 0);
            }
            return 1;
        case NOTidType:
        case NOTidSubType:
        case NOTidLength:
            if (!textValued())
                break;
            NOTtypeConstant(m2, fftChar, 0, 255, result);
            return 1;
        case idAssign: {
            fldvalbuf v;
            params.get(1, v);
            if (assignValue(lib, v, result))
                return 1;
            break;
        }
        case idCanAssign: NOTsetBool(result, true); return 1;
        default: break;
        }
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// ---- font entries ----

fontentryitem::fontentryitem(tqappfile* library, int entry, int32_t selector, notationitem* parent, int16_t id,
                             uint32_t* serialOut)
    : tableentryitem(NOTkindFontEntry, fontChildren, library, entry, selector, parent, id, serialOut)
{}

int fontentryitem::groupId() const { return selector() ? 687 : 686; }

int fontentryitem::lastEntry() const { return LIBfontUsed; }

void fontentryitem::readValue(tqappfile* lib, fldval& result)
{
    str255 text;
    const LIBsystemTables* t = lib->systemTables.get();
    const LIBfontTable* table = t ? &t->fonts[selector() ? 1 : 0] : nullptr;
    if (table && table->loaded && table->entries[size_t(entry())].defined)
        text = table->entries[size_t(entry())].name;
    result.setChar(text, 0);
}

int fontentryitem::assignValue(tqappfile* lib, fldval& v, fldval& result)
{
    str255 text;
    textOf(v, text);
    int32_t type = 0, charset = 0, pitch = 0;
    bool report = selector() != 0;
    // A font the font list does not offer is not handled here.
    if (text.length() == 0 || !FONTLIST::find(report, text, type, charset, pitch))
        return 0;
    if (!mayChange(lib, result))
        return 1;
    bool ok = false;
    LIBfontTable& table = LIBtables(*lib).fonts[report ? 1 : 0];
    if (table.loaded) {
        FONTtableEntry& e = table.entries[size_t(entry())];
        e.name = text;
        e.size = report ? 10 : 12;
        e.style = 0;
        e.charset = uint8_t(charset);
        e.pitch = uint8_t(pitch);
        e.defined = true;
        ok = LIBsaveFontTable(*lib, report) == 0;
    }
    NOTsetBool(result, ok);
    return 1;
}

// ---- colour entries ----

colourentryitem::colourentryitem(tqappfile* library, int entry, notationitem* parent, int16_t id, uint32_t* serialOut)
    : tableentryitem(NOTkindColourEntry, colourChildren, library, entry, 0, parent, id, serialOut)
{}

int colourentryitem::lastEntry() const { return LIBcolourEntries; }

void colourentryitem::readValue(tqappfile* lib, fldval& result)
{
    // Entry n is colour n - 1 of the colour table; colour 0 is not used.
    result.setLong(entry() == 1 ? -1 : int32_t(LIBgetColor(*lib, entry() - 1)));
}

int colourentryitem::assignValue(tqappfile* lib, fldval& v, fldval& result)
{
    if (!mayChange(lib, result))
        return 1;
    NOTsetBool(result,
               entry() > 1 && LIBsetColor(*lib, entry() - 1, uint32_t(v.getLong())) && LIBsaveColors(*lib) == 0);
    return 1;
}

// ---- date format entries ----

dateformatentryitem::dateformatentryitem(tqappfile* library, int entry, notationitem* parent, int16_t id,
                                         uint32_t* serialOut)
    : tableentryitem(NOTkindDateFormatEntry, formatChildren, library, entry, 0, parent, id, serialOut)
{}

void dateformatentryitem::readValue(tqappfile* lib, fldval& result)
{
    str255 text;
    LIBgetDateFormat(*lib, entry(), text, true);
    result.setChar(text, 0);
}

int dateformatentryitem::assignValue(tqappfile* lib, fldval& v, fldval& result)
{
    str255 text;
    textOf(v, text);
    if (!mayChange(lib, result))
        return 1;
    if (text.length() > LIBdateTextMax)
        text.setLength(LIBdateTextMax);
    NOTsetBool(result, LIBsetDateFormat(*lib, entry(), text) && LIBsaveDateFormats(*lib) == 0);
    return 1;
}

// ---- format entries ----

formatentryitem::formatentryitem(tqappfile* library, int entry, int32_t kind, notationitem* parent, int16_t id,
                                 uint32_t* serialOut)
    : tableentryitem(kind, formatChildren, library, entry, 0, parent, id, serialOut)
{}

int formatentryitem::groupId() const { return 735 + formatTable(kind()) - 1; }

void formatentryitem::readValue(tqappfile* lib, fldval& result)
{
    str255 text;
    FMTgetFormat(*lib, formatTable(kind()), entry(), text);
    result.setChar(text, 0);
}

int formatentryitem::assignValue(tqappfile* lib, fldval& v, fldval& result)
{
    str255 text;
    textOf(v, text);
    if (!mayChange(lib, result))
        return 1;
    int table = formatTable(kind());
    NOTsetBool(result, FMTisValidFormat(table, text) && FMTsetFormat(*lib, table, entry(), text) &&
                           FMTsaveFormatTable(*lib, table) == 0);
    return 1;
}

// ---- colour map entries ----

colourmapentryitem::colourmapentryitem(tqappfile* library, int entry, notationitem* parent, int16_t id,
                                       uint32_t* serialOut)
    : tableentryitem(NOTkindColourMapEntry, colourMapChildren, library, entry, 0, parent, id, serialOut)
{}

void colourmapentryitem::readValue(tqappfile* lib, fldval& result)
{
    int32_t code = 0;
    const auto& get = LIBserviceTable().colourMapCode;
    if (!get || !get(*lib, entry(), code))
        code = 0;
    result.setLong(code);
}

int colourmapentryitem::assignValue(tqappfile* lib, fldval& v, fldval& result)
{
    if (!mayChange(lib, result))
        return 1;
    const LIBservices& s = LIBserviceTable();
    NOTsetBool(result, s.colourMapSet && s.colourMapSave && s.colourMapSet(*lib, entry(), v.getLong()) &&
                           s.colourMapSave(*lib) == 0);
    return 1;
}
