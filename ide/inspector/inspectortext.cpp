// ide/inspector/inspectortext: value texts of the property inspector (see the header).
#include "ide/inspector/inspectortext.h"

#include "calc/constants.h"
#include "core/texts.h"
#include "ide/datatools/browsermodel.h"
#include "ide/inspector/inspectorcell.h"
#include "ide/inspector/inspectorgrid.h"
#include "notation/item.h"
#include "values/fldval.h"

namespace {

// Turns property values into the strings the inspector shows. PRPvalueTextOf checks the record's
// set-or-not-set attribute first, then picks a formatter by value kind; PRPvalueText and
// PRPprintedValueText look up the record and copy the result into the caller's strxxx. Fixed
// wording comes from numbered texts and constants from their catalogue names. The functions at the
// end build a line's name, tooltip and drag text, sharing PRPdecorateName and PRPmethodParams.
constexpr int textRgb = 21230;
constexpr int textPattern = 21231;
constexpr int textLine = 21232;
constexpr int textHairline = 4036;
constexpr int textNoLine = 4035;
constexpr int textEventsOff = 15692, textEventsOn = 15693;
constexpr int textEmpty = 20027, textNotEmpty = 20028;
constexpr int propEvents = 956;
constexpr int propMask = 246;
constexpr int propLabelFlags = 1105;
constexpr int propFontName1 = 674, propFontName2 = 675;
constexpr int constFalse = 1, constTrue = 2;
constexpr int propInstance1 = 983, propInstance2 = 1007;

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length())); }

std::string textOf(int n)
{
    str255 t;
    RESloadString(n, t);
    return plain(t);
}

// Text n with its "$" markers filled in order.
std::string filled(int n, std::initializer_list<std::string> parts)
{
    std::string t = textOf(n);
    // Each part replaces the first "$" still in the text, so a part holding a "$" would be taken
    // as the next marker; the callers pass decimal numbers. Parts beyond the last marker are
    // dropped.
    for (const std::string& p : parts) {
        const std::size_t at = t.find('$');
        if (at == std::string::npos)
            break;
        t.replace(at, 1, p);
    }
    return t;
}

std::string constName(int id)
{
    str255 t;
    CALCgetConstName(id, t);
    return plain(t);
}

}  // namespace

std::string PRPbooleanText(fldval& value)
{
    // An empty value reads as 0 and so gets the name of whichever of the two constants has that
    // value; a number neither constant has gives an empty text.
    const int32_t n = value.isEmpty() ? 0 : value.getLong();
    int16_t found = 0;
    return CALCfindConstByValue(constFalse, constTrue, n, found) ? constName(found) : std::string();
}

std::string PRPrangeConstantName(int id, int32_t value)
{
    int first = 0, last = 0;
    int16_t found = 0;
    if (!PRPconstantRange(id, first, last) || !CALCfindConstByValue(first, last, value, found))
        return {};
    return constName(found);
}

std::string PRPconstantText(int id, const PRPinfo& info, fldval& value)
{
    str255 t;
    // A constant is shown by its own name when the property's range holds it: a range that spans
    // several groups (data types and field kinds) has other constants of the same number, and
    // naming by number took the first of them (an entry field's kind showed as a character
    // subtype).
    if (value.type() == fftConstant && !(id == propFontName1 || id == propFontName2)) {
        int first = 0, last = 0;
        bool ok = false;
        // getConst yields a constant's id, not its value, so it goes straight to constName. When
        // ok stays false the value falls through to the rules below.
        if (PRPconstantRange(id, first, last))
            if (const int own = value.getConst(first, last, ok); ok)
                return constName(own);
    }
    if (!info.has(PRPattrObjectList) || info.has(PRPattrNamedFromRange)) {
        if (id == propFontName1 || id == propFontName2) {
            value.getChar(t);
            return plain(t);
        }
        // An empty value is looked up as 0, so it shows a name if the range has a constant of that
        // value.
        return PRPrangeConstantName(id, value.isEmpty() ? 0 : value.getLong());
    }
    // The object supplies the values: a constant is named from the range, anything else (a
    // description, a reference's name) is shown as its text.
    if (value.type() == fftConstant) {
        const std::string named = PRPrangeConstantName(id, value.getLong());
        if (!named.empty())
            return named;
    }
    value.getChar(t);
    return plain(t);
}

std::string PRPcolourText(int32_t colour)
{
    // This value has its top bit set, so it must be caught before the system colour branch, which
    // would look it up as a constant.
    if (colour == PRPcolourCrossed)
        return {};
    const uint32_t c = uint32_t(colour);
    if (c & 0x80000000u) {
        // A system colour: the name of the catalogue constant whose value it is.
        int16_t found = 0;
        if (CALCfindConstByValue(430, 446, colour, found) || CALCfindConstByValue(740, 773, colour, found)) {
            str255 t;
            CALCgetConstName(found, t);
            std::string name = plain(t);
            // Only what follows the first "~" is shown: "a~b" gives "b".
            const std::size_t tilde = name.find('~');
            return tilde == std::string::npos ? name : name.substr(tilde + 1);
        }
        return {};
    }
    // The lowest byte fills the first marker: 0x00ff8000 gives 0, 128, 255. Bits 24 to 30 are
    // ignored.
    return filled(textRgb, {std::to_string(c & 0xff), std::to_string((c >> 8) & 0xff), std::to_string((c >> 16) & 0xff)});
}

std::string PRPpatternText(int32_t pattern) { return filled(textPattern, {std::to_string(pattern)}); }

std::string PRPlineText(int32_t line)
{
    if (line == 8)
        return textOf(textHairline);
    if (line == 16)
        return textOf(textNoLine);
    return filled(textLine, {std::to_string(line)});
}

std::string PRPbitSetText(int id, int32_t value)
{
    int first = 0, last = 0;
    if (!PRPconstantRange(id, first, last))
        return {};
    std::string names;
    for (int c = first; c <= last; ++c) {
        // Sharing one bit is enough, so a constant of several bits is listed even when the value
        // has only some of them. A constant worth 0 never matches here. With constants worth 0, 1,
        // 2 and 4, the value 5 lists those worth 1 and 4.
        if (constName(c).empty() || (CALCconstValue(c) & value) == 0)
            continue;
        if (!names.empty())
            names += ',';
        names += constName(c);
    }
    if (names.empty()) {
        if (id == propLabelFlags)
            return {};
        // The first constant stands for "no bits" whatever its own value is.
        names = constName(first);
    }
    return "[" + names + "]";
}

void PRPiconValueParts(int kind, int32_t value, int& constant, int32_t& number)
{
    const uint32_t v = uint32_t(value);
    if (kind == PRPkindIcon) {
        // The top four bits are cut from the number and the size is tested from the highest flag
        // down, so the larger size wins if several are set: 0x40000005 gives PRPconstIcon48 and 5.
        number = int32_t(v & 0x0fffffffu);
        constant = (v & 0x40000000u)   ? PRPconstIcon48
                   : (v & 0x20000000u) ? PRPconstIcon32
                   : (v & 0x10000000u) ? PRPconstIcon16
                                       : PRPconstIconDefault;
        return;
    }
    number = int32_t(v & 0x00ffffffu);
    // Indexed by the top byte of the cursor value: 0x02000007 gives constant 372 and number 7.
    // Entry 0 is never read, as a zero top byte is handled apart.
    static const int16_t byTopByte[28] = {0,   370, 372, 371, 373, 368, 383, 384, 385, 386, 387, 377, 378, 376,
                                          388, 379, 380, 375, 374, 382, 381, 369, 367, 0,   0,   0,   0,   389};
    const uint32_t top = v >> 24;
    // With no top byte the number decides: a value of 0 gives 366, any other 365.
    if (top == 0)
        constant = number != 0 ? 365 : 366;
    else
        // Top bytes 23 to 26 and above 27 name no cursor kind.
        constant = top < 28 ? byTopByte[top] : 0;
}

std::string PRPmethodParams(int id)
{
    str255 d;
    NOTgetItemDescription(id, d);
    const std::string s = plain(d);
    // The first "(" and the first ")" bound the result: "x(a,b) y" gives "(a,b)". A ")" that comes
    // before the "(" gives "()".
    const std::size_t open = s.find('('), close = s.find(')');
    if (open != std::string::npos && close != std::string::npos && open < close)
        return s.substr(open, close - open + 1);
    return "()";
}

std::string PRPsetText(int id, bool set)
{
    if (id == propEvents)
        return textOf(set ? textEventsOn : textEventsOff);
    return textOf(set ? textNotEmpty : textEmpty);
}

std::string PRPplainValueText(int id, int valueKind, fldval& value)
{
    str255 t;
    // Tested before emptiness, so an empty mask is still worded by DXMmaskToText and not shown as
    // "0" or as nothing.
    if (id == propMask) {
        DXMmaskToText(uint32_t(value.getLong()), t);
        return plain(t);
    }
    if (value.isEmpty())
        return valueKind == PRPkindNumber || valueKind == PRPkindFieldRef ? "0" : "";
    value.getChar(t);
    return plain(t);
}

std::string PRPvalueTextOf(int id, const PRPinfo& info, fldval& value, int ownKind)
{
    // This attribute overrides the value kind: the text tells whether something is set, never what
    // it is.
    if (info.has(PRPattrSetText)) {
        // These two are set when they hold an object instance.
        if (id == propInstance1 || id == propInstance2)
            return PRPsetText(id, value.type() == fftObject || value.type() == fftObjRef);
        return PRPsetText(id, !value.isEmpty());
    }
    str255 t;
    switch (info.valueKind) {
    case PRPkindNumber:
    case PRPkindText:
    case PRPkindFieldRef:
    case PRPkindCalculation:
        // Only when the object too answers that the value is a calculation is it reduced to empty
        // or not empty. With the default ownKind, as both wrappers below call it, the
        // calculation's own text is shown.
        if (info.valueKind == PRPkindCalculation && ownKind == PRPkindCalculation)
            return textOf(value.isEmpty() ? textEmpty : textNotEmpty);
        return PRPplainValueText(id, info.valueKind, value);
    case PRPkindBoolean: return PRPbooleanText(value);
    case PRPkindConstant:
    case PRPkindComponentConstant: return PRPconstantText(id, info, value);
    case PRPkindColour: return PRPcolourText(value.getLong());
    case PRPkindPattern: return PRPpatternText(value.getLong());
    case PRPkindLineStyle: return PRPlineText(value.getLong());
    case PRPkindBitSet: return PRPbitSetText(id, value.getLong());
    case PRPkindIcon:
    case PRPkindCursor: {
        int constant = 0;
        int32_t number = 0;
        PRPiconValueParts(info.valueKind, value.getLong(), constant, number);
        // A cursor whose top byte has no constant keeps the blank: top byte 23 with number 5 gives
        // " 5".
        return (constant ? constName(constant) : std::string()) + " " + std::to_string(number);
    }
    case PRPkindMethod: return PRPmethodParams(id);
    // Plain values land here, and so does an id the table does not describe, since its all-zero
    // record has kind 0.
    default: value.getChar(t); return plain(t);
    }
}

void PRPvalueText(const PRPentry& entry, int id, fldval& value, strxxx& out)
{
    // Cleared first, so an id the entry does not offer leaves an empty text and not what out held
    // before.
    out.set("", STRtagInternal);
    if (!PRPlistContains(entry.ids, id))
        return;
    const std::string s = PRPvalueTextOf(id, NOTpropertyInfo(id), value);
    out.set(s.data(), int(s.size()), STRtagInternal);
}

void PRPprintedValueText(int id, fldval& value, strxxx& out)
{
    const std::string s = PRPvalueTextOf(id, NOTpropertyInfo(id), value);
    out.set(s.data(), int(s.size()), STRtagInternal);
}

std::string PRPdecorateName(int id, bool runtime)
{
    str255 n;
    NOTgetItemName(id, n);
    std::string name = plain(n);
    // The blank must go before the "$" does, or it would be left leading the name. "$ load"
    // becomes "$load", then "load" in design mode; a method name ends as "::load" there and as
    // "$::load" at run time.
    if (name.size() > 1 && name[1] == ' ')
        name.erase(1, 1);
    if (!runtime && !name.empty() && name[0] == '$')
        name.erase(0, 1);
    if (NOTpropertyInfo(id).has(PRPattrMethodName))
        name.insert(runtime && !name.empty() && name[0] == '$' ? 1 : 0, "::");
    return name;
}

std::string PRPtooltipText(const PRPgrid& grid, int line)
{
    const PRProw* row = PRPlineRow(grid, line);
    // No tooltip covers the expanded editor.
    if (!row || (grid.cell && grid.cell->expanded))
        return {};
    // Rows with negative ids are not notation properties, so their description comes from the
    // component.
    if (row->id < 0)
        return PRPcomponentDescription(grid, row->id);
    str255 d;
    NOTgetItemDescription(row->id, d);
    return plain(d);
}

std::string PRPnotationText(const PRPgrid& grid, int line, bool shift)
{
    const PRProw* row = PRPlineRow(grid, line);
    if (!row)
        return {};
    const char separator = char(NOTseparatorChar());
    std::string text;
    if (!shift && grid.entries.size() == 1 && grid.entries.front().item) {
        fldvalbuf path;
        grid.entries.front().item->fullPath(grid.entries.front().context, path, true, false, true);
        str255 p;
        path.getChar(p);
        text = plain(p);
        // The owner is decorated as at run time in either mode, which keeps its "$" inside the
        // path.
        if (row->owner != 0)
            text += separator + PRPdecorateName(row->owner, true);
    }
    text += separator;
    // Design-mode decoration strips a leading "$", so it is put back here; a name that has one
    // then reads the same in both modes, "$::load" for instance.
    if (!grid.runtime)
        text += '$';
    text += PRPdecorateName(row->id, grid.runtime);
    // The tab group decides this, not the method-name attribute that adds "::".
    if (NOTpropertyInfo(row->id).tabGroup == PRPtabMethods)
        text += PRPmethodParams(row->id);
    return text;
}
