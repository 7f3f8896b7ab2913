// ide/inspector/inspectortext: how the property inspector shows a value as text, by the value kind of its
// property: booleans and constants by their catalogue names, colours, patterns and line styles by
// their numbers, bit sets as the names of their bits, icon ids and cursors as a kind and a number,
// methods by their parameters. Design windows label their fields with the same texts.
#pragma once

#include <cstdint>
#include <string>

#include "ide/inspector/inspectorinfo.h"

class fldval;
class strxxx;
class notationitem;
struct RECREF;
struct PRPentry;
class PRPgrid;

// Catalogue constants of icon sizes (the size bits of an icon id).
enum : int { PRPconstIconDefault = 830, PRPconstIcon16 = 831, PRPconstIcon32 = 832, PRPconstIcon48 = 833 };
inline constexpr int PRPcolourCrossed = int(0x80000031u);

std::string PRPbooleanText(fldval& value);
// The name of the constant of the property's range whose value equals the value; empty when none.
std::string PRPrangeConstantName(int id, int32_t value);
// The text of a constant-valued property: named from its range, unless the object supplies the
// values (attributes bit 0 without bit 8), which show a constant's name or else their own text;
// font names (674, 675) show their text.
std::string PRPconstantText(int id, const PRPinfo& info, fldval& value);
std::string PRPcolourText(int32_t colour);
std::string PRPpatternText(int32_t pattern);
std::string PRPlineText(int32_t line);
// "[" the names of the range's constants that share a bit with the value, "," between, "]"; with
// no bit in common: nothing for property 1105, else "[" the first constant's name "]".
std::string PRPbitSetText(int id, int32_t value);
// The size or cursor constant of an icon id (kind 10) or cursor (kind 15), and its number.
void PRPiconValueParts(int kind, int32_t value, int& constant, int32_t& number);
// The parenthesised part of the property's description, or "()".
std::string PRPmethodParams(int id);
// The two texts of a property shown as set or not set.
std::string PRPsetText(int id, bool set);
// The text of a number, a text or a field reference (and of a calculation shown as one): a mask
// property's set bits, "0" for an empty number or field reference, else the value's text.
std::string PRPplainValueText(int id, int valueKind, fldval& value);
// The text of a value of a property by the rules of its record (valueKind 14 asks no object:
// pass what the object answers as the value's own kind).
std::string PRPvalueTextOf(int id, const PRPinfo& info, fldval& value, int ownKind = PRPkindNone);
// The same for an entry: empty unless its item's list offers the id.
void PRPvalueText(const PRPentry& entry, int id, fldval& value, strxxx& out);
// PRPvalueTextOf with the property's own record, for the printing of class definitions.
void PRPprintedValueText(int id, fldval& value, strxxx& out);

// The name a line shows: the notation name with a blank in second place removed; in design mode
// without its leading "$"; "::" before a method-like name (after the "$" at run time).
std::string PRPdecorateName(int id, bool runtime);
// The tooltip of a line: the property's description.
std::string PRPtooltipText(const PRPgrid& grid, int line);
// The notation text a line drags: unless shift is down and with one object, the object's full
// path (and a row's owner); then the separator, "$" in design mode, the decorated name, and for a
// method its parameters.
std::string PRPnotationText(const PRPgrid& grid, int line, bool shift);
