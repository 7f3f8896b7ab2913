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

uint16_t* childrenOf(int32_t kind)
{
    switch (kind) {
    case NOTkindFontEntry: return fontChildren;
    case NOTkindColourEntry: return colourChildren;
    case NOTkindColourMapEntry: return colourMapChildren;
    default: return formatChildren;
    }
}

bool isFormatKind(int32_t kind) { return kind >= NOTkindNumberFormatEntry && kind <= NOTkindMaskEntry; }
int formatTable(int32_t kind) { return int(kind - NOTkindNumberFormatEntry + 1); }
bool isTextValued(int32_t kind)
{
    return kind == NOTkindFontEntry || kind == NOTkindDateFormatEntry || isFormatKind(kind);
}

int groupIdOf(int32_t kind, int32_t selector)
{
    switch (kind) {
    case NOTkindFontEntry: return selector ? 687 : 686;
    case NOTkindColourEntry: return 688;
    case NOTkindDateFormatEntry: return 689;
    case NOTkindColourMapEntry: return 700;
    default: return 735 + formatTable(kind) - 1;
    }
}

}  // namespace

// ---- makers ----

notationitem* NOTnewTableEntryItem(int32_t kind, tqappfile* library, int entry, int32_t selector, notationitem* parent,
                                   int16_t id)
{
    if (!parent) {
        RECREF none;
        notationitem* prefs = NOTnewLibPrefsItem(none, library, nullptr, NOTidLibPrefs);
        parent = NOTnewPlainItem(int16_t(groupIdOf(kind, selector)), prefs);
    }
    return new tableentryitem(kind, library, entry, kind == NOTkindFontEntry ? selector : 0, parent, id);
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
    if (!isFormatKind(kind))
        kind = NOTkindNumberFormatEntry;
    return NOTnewTableEntryItem(kind, library, entry, 0, parent, id);
}

notationitem* NOTnewColourMapEntryItem(tqappfile* library, int entry, notationitem* parent, int16_t id)
{
    return NOTnewTableEntryItem(NOTkindColourMapEntry, library, entry, 0, parent, id);
}

// ---- the item ----

tableentryitem::tableentryitem(int32_t kind, tqappfile* library, int entry, int32_t selector, notationitem* parent,
                               int16_t id, uint32_t* serialOut)
    : notationitem(kind, parent, id, childrenOf(kind), serialOut), library_(library), entry_(int16_t(entry)),
      selector_(selector)
{}

tqappfile* tableentryitem::library() const { return NOTopenLibrary(library_); }

int tableentryitem::groupId() const { return groupIdOf(kind(), selector_); }

int tableentryitem::valueId() const
{
    switch (kind()) {
    case NOTkindFontEntry: return 690;
    case NOTkindColourEntry: return 691;
    case NOTkindColourMapEntry: return 701;
    default: return 444;
    }
}

int tableentryitem::lastEntry() const
{
    switch (kind()) {
    case NOTkindFontEntry: return LIBfontUsed;
    case NOTkindColourEntry: return LIBcolourEntries;
    case NOTkindColourMapEntry: return 273;
    default: return 30;
    }
}

notationitem* tableentryitem::duplicate(uint32_t* serialOut)
{
    auto* d = new tableentryitem(kind(), library_, entry_, selector_, nullptr, id(), serialOut);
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
    if ((m1 == 1 || m1 == 24 || m1 == 25) && m2 == idIsItem) {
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
            if (!isTextValued(kind()))
                break;
            NOTtypeConstant(m2, fftChar, 0, 255, result);
            return 1;
        case idAssign:
            if (assignValue(lib, params, result))
                return 1;
            break;
        case idCanAssign: NOTsetBool(result, true); return 1;
        default: break;
        }
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

void tableentryitem::readValue(tqappfile* lib, fldval& result)
{
    str255 text;
    switch (kind()) {
    case NOTkindFontEntry: {
        const LIBsystemTables* t = lib->systemTables.get();
        const LIBfontTable* table = t ? &t->fonts[selector_ ? 1 : 0] : nullptr;
        if (table && table->loaded && table->entries[size_t(entry_)].defined)
            text = table->entries[size_t(entry_)].name;
        result.setChar(text, 0);
        return;
    }
    case NOTkindColourEntry:
        // Entry n is colour n - 1 of the colour table; colour 0 is not used.
        result.setLong(entry_ == 1 ? -1 : int32_t(LIBgetColor(*lib, entry_ - 1)));
        return;
    case NOTkindDateFormatEntry:
        LIBgetDateFormat(*lib, entry_, text, true);
        result.setChar(text, 0);
        return;
    case NOTkindColourMapEntry: {
        int32_t code = 0;
        const auto& get = LIBserviceTable().colourMapCode;
        if (!get || !get(*lib, entry_, code))
            code = 0;
        result.setLong(code);
        return;
    }
    default:
        FMTgetFormat(*lib, formatTable(kind()), entry_, text);
        result.setChar(text, 0);
        return;
    }
}

int tableentryitem::assignValue(tqappfile* lib, notationparams& params, fldval& result)
{
    fldvalbuf v;
    params.get(1, v);
    str255 text;
    if (isTextValued(kind())) {
        v.getChar(text);
        text.convertCharset(STRtagInternal);
    }
    int32_t type = 0, charset = 0, pitch = 0;
    bool report = selector_ != 0;
    // A font the font list does not offer is not handled here.
    if (kind() == NOTkindFontEntry && (text.length() == 0 || !FONTLIST::find(report, text, type, charset, pitch)))
        return 0;
    if (!NOTlibraryMayChange(lib)) {
        NOTsetBool(result, false);
        return 1;
    }
    bool ok = false;
    switch (kind()) {
    case NOTkindFontEntry: {
        LIBfontTable& table = LIBtables(*lib).fonts[report ? 1 : 0];
        if (!table.loaded)
            break;
        LIBfontEntry& e = table.entries[size_t(entry_)];
        e.name = text;
        e.size = report ? 10 : 12;
        e.style = 0;
        e.charset = uint8_t(charset);
        e.pitch = uint8_t(pitch);
        e.defined = true;
        ok = LIBsaveFontTable(*lib, report) == 0;
        break;
    }
    case NOTkindColourEntry:
        ok = entry_ > 1 && LIBsetColor(*lib, entry_ - 1, uint32_t(v.getLong())) && LIBsaveColors(*lib) == 0;
        break;
    case NOTkindDateFormatEntry:
        if (text.length() > LIBdateTextMax)
            text.setLength(LIBdateTextMax);
        ok = LIBsetDateFormat(*lib, entry_, text) && LIBsaveDateFormats(*lib) == 0;
        break;
    case NOTkindColourMapEntry: {
        const LIBservices& s = LIBserviceTable();
        ok = s.colourMapSet && s.colourMapSave && s.colourMapSet(*lib, entry_, v.getLong()) &&
             s.colourMapSave(*lib) == 0;
        break;
    }
    default: {
        int table = formatTable(kind());
        ok = FMTisValidFormat(table, text) && FMTsetFormat(*lib, table, entry_, text) &&
             FMTsaveFormatTable(*lib, table) == 0;
        break;
    }
    }
    NOTsetBool(result, ok);
    return 1;
}
