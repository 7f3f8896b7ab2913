// ide/fileclasses/fcetypes: type and subtype entries, their texts and lists. See fcetypes.h.
#include "ide/fileclasses/fcetypes.h"

#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "ide/fileclasses/fcenums.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/systables.h"
#include "values/fldval.h"

namespace {

constexpr int textEmptyNone = 24989;

}  // namespace

// Sets the descriptor for a number entry; TYPEnumberToMenu and the fftInteger case of TYPEtoMenu
// read it back. Entries 3 and 4 carry bit 5 (32, 34), entries 6 to 12 become subtypes 0 to 6, and
// entries 13 to 16 become 8, 10, 12 and 14. Entry 5, and a value outside the list such as 0,
// becomes floating. The length is set for the integers alone; otherwise it stays as the caller
// left it.
void TYPEnumberFromMenu(fftdesc& type, int entry)
{
    type.type = fftNumber;
    if (entry == 1 || entry == 2) {
        // The data layer's integer subtypes: 0 a 32-bit integer, bit 5 one byte (0 to 255), as
        // the constants kLongint and kShortint say.
        type.type = fftInteger;
        type.subtype = entry == 1 ? 0 : TYPEshortIntegerBit;
        type.length = 0;
    } else if (entry == 3) {
        type.subtype = 32;
    } else if (entry == 4) {
        type.subtype = 34;
    } else if (entry >= 6 && entry <= 12) {
        type.subtype = int16_t(entry - 6);
    } else if (entry >= 13 && entry <= 16) {
        type.subtype = int16_t(8 + 2 * (entry - 13));
    } else {
        type.subtype = 24;  // floating
    }
}

// The first four entries have irregular subtypes and come from the table. From entry 5 on the
// subtype is 8 * entry - 36, so its low three bits are 4 and the rest counts up: entry 5 gives 4,
// entry 6 gives 12, entry 7 gives 20. TYPEdateToMenu gets the entry back as 5 + (subtype >> 3), so
// both formulas must change together.
void TYPEdateFromMenu(fftdesc& type, int entry)
{
    static constexpr int16_t fixed[4] = {0, 1, 2, 6};
    type.type = fftDate;
    if (entry >= 1 && entry <= 4)
        type.subtype = fixed[entry - 1];
    else if (entry >= 5)
        type.subtype = int16_t(8 * entry - 36);
    else
        type.subtype = 0;
}

// Cases that set no subtype or length leave the old values standing, so a caller that reuses a
// descriptor still finds them there. The lists clear the length; a character type keeps it,
// because the length is chosen apart from the type.
void TYPEfromMenu(fftdesc& type, int typeEntry, int subtypeEntry)
{
    switch (typeEntry) {
    case 1: type.type = fftChar; type.subtype = 0; break;
    case 2: type.type = fftChar; type.subtype = 1; break;
    case 3: TYPEnumberFromMenu(type, subtypeEntry); break;
    case 4: type.type = fftBool; break;
    case 5: TYPEdateFromMenu(type, subtypeEntry); break;
    case 6: type.type = fftSequence; break;
    case 7: type.type = fftPicture; break;
    case 8: type.type = fftList; type.subtype = 0; type.length = 0; break;
    case 9: type.type = fftList; type.subtype = 1; type.length = 0; break;
    case 10: type.type = fftObject; type.subtype = 0; break;
    case 11: type.type = fftBinary; break;
    case 12: type.type = fftItemRef; break;
    case 13: type.type = fftObjRef; type.subtype = 0; break;
    case 14: type.type = fftReference; break;
    default: break;
    }
}

int TYPEnumberToMenu(int subtype)
{
    // This test has to come first: 254 has bit 5 set, so the test below would take the mark for a
    // real subtype and answer 3.
    if (subtype == TYPEnoSubtype)
        return 0;
    int low = subtype & 31;
    if (subtype & 32)
        return low == 2 ? 4 : 3;
    // Without bit 5 the low five bits decide. Subtype 4 gives entry 10, and subtype 12 gives 13 +
    // (12 - 8) / 2 = 15. What fits neither range, such as 24, is shown as floating, entry 5.
    if (low <= 6)
        return low + 6;
    if (low == 8 || low == 10 || low == 12 || low == 14)
        return 13 + (low - 8) / 2;
    return 5;
}

int TYPEdateToMenu(int subtype)
{
    // Also tested before the bits are split: 254 >> 3 is 31, which would otherwise answer entry
    // 36.
    if (subtype == TYPEnoSubtype)
        return 1;
    // Subtypes 1000 to 1030 count straight up from entry 5, so 1002 is entry 7. They must be
    // caught before the bit test, which would read 1000 as entry 5 + 125.
    if (subtype >= 1000 && subtype <= 1030)
        return 5 + (subtype - 1000);
    // The low three bits name one of the four fixed entries as long as the higher bits are zero;
    // otherwise the higher bits select the entry. Subtype 6 gives entry 4, while 14 (low bits 6,
    // high part 1) gives entry 6.
    switch (subtype & 7) {
    case 0: return subtype >> 3 ? 5 + (subtype >> 3) : 1;
    case 1: return subtype >> 3 ? 5 + (subtype >> 3) : 2;
    case 2: return subtype >> 3 ? 5 + (subtype >> 3) : 3;
    case 6: return subtype >> 3 ? 5 + (subtype >> 3) : 4;
    default: return 5 + (subtype >> 3);
    }
}

// Reverse of TYPEfromMenu. Both outputs are set for any descriptor: a type without a case of its
// own is shown as entry 11, and the subtype entry stays 0 outside dates, numbers and integers.
void TYPEtoMenu(const fftdesc& type, int& typeEntry, int& subtypeEntry)
{
    subtypeEntry = 0;
    switch (type.type) {
    case fftChar: typeEntry = type.subtype == 1 ? 2 : 1; break;
    case fftBool: typeEntry = 4; break;
    case fftSequence: typeEntry = 6; break;
    case fftPicture: typeEntry = 7; break;
    case fftReference: typeEntry = 14; break;
    case fftItemRef: typeEntry = 12; break;
    case fftObject: typeEntry = 10; break;
    case fftObjRef: typeEntry = 13; break;
    case fftList: typeEntry = type.subtype == 1 ? 9 : 8; break;
    case fftDate:
        typeEntry = 5;
        subtypeEntry = TYPEdateToMenu(type.subtype);
        break;
    case fftNumber:
        typeEntry = 3;
        subtypeEntry = TYPEnumberToMenu(type.subtype);
        break;
    case fftInteger:
        typeEntry = 3;
        // Integers share type entry 3 with the numbers and take its first two subtype entries. The
        // mark 254 is compared first because it contains the one-byte bit.
        subtypeEntry = type.subtype == TYPEnoSubtype ? 0 : (type.subtype & TYPEshortIntegerBit) ? 2 : 1;
        break;
    default: typeEntry = 11; break;
    }
}

// Numbers and integers share one name, as they share one type entry. A type without a case keeps
// 3025, the text of the empty type.
int TYPEname(std::string& out, const fftdesc& type, bool emptyAsNone)
{
    int number = 3025;
    switch (type.type) {
    case fftEmpty: number = emptyAsNone ? textEmptyNone : 3025; break;
    case fftChar: number = type.subtype == 1 ? 3015 : 3010; break;
    case fftBool: number = 3012; break;
    case fftDate: number = 3027; break;
    case fftSequence: number = 3014; break;
    case fftNumber:
    case fftInteger: number = 3011; break;
    case fftPicture: number = 3024; break;
    case fftList: number = type.subtype == 1 ? 3033 : 3026; break;
    case fftReference: number = 3028; break;
    case fftItemRef: number = 3029; break;
    case fftObject: number = 3035; break;
    case fftObjRef: number = 3036; break;
    default: break;
    }
    out = FCEloadedText(number);
    return number;
}

void TYPEdetailText(std::string& out, const fftdesc& type, tqappfile* library, bool noDetail)
{
    bool subtyped = type.type == fftDate || type.type == fftNumber || type.type == fftInteger;
    if (!noDetail && subtyped) {
        int typeEntry = 0, entry = 0;
        TYPEtoMenu(type, typeEntry, entry);
        // Entries above 5 stand for the library's own date formats, counted from 1, so entry 7
        // asks for format 2. If no registered library is given, no format is fetched and the
        // leading text is still shown.
        if (type.type == fftDate && entry > 5) {
            str255 format;
            if (library && libfile::isRegistered(library))
                LIBgetDateFormat(*library, entry - 5, format, true);
            out = FCEloadedText(FCEtxtDateFormat) + FCEplainText(format);
            return;
        }
        // Entry 0, as a number with subtype 254 gives, has no text of its own and falls through to
        // the no-detail text at the end.
        if (entry >= 1) {
            out = FCEloadedText((type.type == fftDate ? FCEtxtDateFirst : FCEtxtNumberFirst) + entry - 1);
            if (!out.empty())
                out.pop_back();  // the list separator
            return;
        }
    } else if (!noDetail && type.type == fftChar) {
        out = std::to_string(type.length);
        return;
    }
    out = FCEloadedText(FCEtxtNoDetail);
}

// ---- the lists ----

std::vector<std::string> TYPEsplitList(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The loop ends once start reaches the end of the text, which is why a final "+" adds nothing.
    // Empty pieces inside are kept, so "A++B+" gives "A", "" and "B" and later entries hold their
    // positions.
    while (start < text.size()) {
        size_t plus = text.find('+', start);
        if (plus == std::string::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, plus - start));
        start = plus + 1;
    }
    return parts;
}

char FCElibrarySeparator() { return char(LOCchars.nameSeparator); }

void NEWFMODfillTypeList(FCEchoiceList& field, bool keepAll)
{
    field.lines = TYPEsplitList(FCEloadedText(FCEtxtTypeNames));
    // Dropping the last part leaves the positions of the others unchanged, so a line number is
    // still the type entry that TYPEfromMenu expects.
    if (!keepAll && !field.lines.empty())
        field.lines.pop_back();
    field.current = field.lines.empty() ? 0 : 1;
    field.owned = true;
    field.dropDownLines = 12;
    field.touched = true;
}

namespace {

// Type entry 10 lists object classes; the list and row entries take schema, query and table
// classes instead.
bool takesKind(int typeEntry, int kind)
{
    if (typeEntry == 10)
        return kind == LIBkindObject;
    return kind == LIBkindSchema || kind == LIBkindQuery || kind == LIBkindTable;
}

// One pass over the open libraries: the holder's own library (first) or every other one.
void addClasses(FCEchoiceList& field, int typeEntry, tqappfile* own, bool firstPass, const std::string* current,
                bool& found)
{
    // The open libraries are gathered first, so the class walk below runs over a fixed list and
    // not inside the library walk.
    std::vector<libfile*> open;
    for (libfile* lib = APPlibFirst(false); lib;) {
        open.push_back(lib);
        if (!APPlibNext(lib, false, nullptr))
            break;
    }
    for (libfile* lib : open) {
        auto* app = static_cast<tqappfile*>(lib);
        // The first pass keeps the holder's own library alone, the second all but that one. The
        // private test applies to the second pass only, so a private library still lists its own
        // classes.
        if ((lib == own) != firstPass || (!firstPass && lib->privateLibrary))
            continue;
        int32_t number = 0;
        int kind = 0;
        str255 name;
        while (app->nextClass(number, name, kind, firstPass, firstPass)) {
            if (!takesKind(typeEntry, kind))
                continue;
            std::string line = FCEplainText(name);
            if (!firstPass) {
                str255 full;
                CLASSREF::fullName(CLASSREF{app, number}, full);
                line = FCEplainText(full);
            }
            field.lines.push_back(line);
            // The comparison is made with the line as shown: a plain name in the own library, a
            // full name elsewhere. The size after the push is the line's number counted from 1.
            if (current && *current == line) {
                field.current = int(field.lines.size());
                found = true;
            }
        }
    }
}

}  // namespace

void NEWFMODfillSubtypeList(FCEchoiceList& field, int typeEntry, tqappfile* library, const std::string* current,
                            bool classFlag)
{
    // Stays false when the entry has no subtype list, which tells the caller that the lines are
    // still those of the last fill.
    field.touched = false;
    if (typeEntry == 3 || typeEntry == 5) {
        std::string buffer;
        bool number = typeEntry == 3;
        int first = number ? FCEtxtNumberFirst : FCEtxtDateFirst, last = number ? FCEtxtNumberLast : FCEtxtDateLast;
        for (int t = first; t <= last; ++t)
            buffer += FCEloadedText(t);
        // Library formats follow the fixed date texts in index order, since TYPEdetailText finds a
        // format again from its entry number. The added "+" makes them split like the loaded
        // texts.
        if (!number && library && libfile::isRegistered(library)) {
            int count = LIBdateFormatCount(*library);
            for (int i = 1; i <= count; ++i) {
                str255 format;
                LIBgetDateFormat(*library, i, format, true);
                buffer += FCEloadedText(FCEtxtDateFormat) + FCEplainText(format).substr(0, 80) + "+";
            }
        }
        field.lines = TYPEsplitList(buffer);
        field.current = field.lines.empty() ? 0 : 1;
        field.owned = true;
        field.dropDownLines = 12;
        field.touched = true;
        return;
    }
    bool classes = typeEntry == 10 || ((typeEntry == 8 || typeEntry == 9) && classFlag);
    if (!classes)
        return;
    field.lines.assign(1, std::string());
    field.current = 1;
    field.touched = true;
    bool found = false;
    addClasses(field, typeEntry, library, true, current, found);
    addClasses(field, typeEntry, library, false, current, found);
    // A class name that neither pass met is added at the end and made current, so the field still
    // shows what the descriptor holds.
    if (!found && current && !current->empty()) {
        field.lines.push_back(*current);
        field.current = int(field.lines.size());
    }
}

int32_t NEWFMODsubtypeIcon(const std::string* text, int valueType)
{
    if (!text)
        return 0;
    // The separator test comes before the value type, so a qualified name gets its icon even where
    // the type would otherwise show none.
    if (!text->empty() && (*text)[0] == FCElibrarySeparator())
        return FCEiconQualified;
    return valueType == 36 || valueType == fftList ? 0 : FCEiconClass;
}

std::string FCEloadedText(int number)
{
    str255 t;
    RESloadStringConv(number, t, STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string FCEplainText(const strxxx& s)
{
    // The conversion works in place, so it is done on a copy and the caller's text keeps its
    // character set.
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}
