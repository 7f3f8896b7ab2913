// ide/inspector/inspectorinfo: what the property inspector knows of a property id before it asks any
// object: its attribute record (tab group, value kind, flags, attributes), the catalogue constants
// that name its values, and the lists of property ids each class kind and field kind shows.
//
// The names of properties are never kept here: a property's name is its notation name, text
// 26000 + id up to the first ":". The records and lists are fixed tables, read-only after start;
// an id the table does not describe reads as the all-zero record, which every caller takes as
// "no such property".
#pragma once

#include <cstdint>
#include <vector>

class strxxx;

// The highest property id of the attribute table.
inline constexpr int PRPmaxPropertyId = 1178;

// Value kinds: what decides the drawing, the text and the editor of a value.
enum : int {
    PRPkindPlain = 0,
    PRPkindText = 1,    // texts (the notation's character-valued ids)
    PRPkindNumber = 2,
    PRPkindFieldRef = 3,
    PRPkindBoolean = 4,
    PRPkindConstant = 5,
    PRPkindColour = 6,
    PRPkindPattern = 7,
    PRPkindLineStyle = 8,
    PRPkindBitSet = 9,
    PRPkindIcon = 10,
    PRPkindComponentConstant = 11,
    PRPkindMethod = 12,
    PRPkindCalculation = 14,
    PRPkindCursor = 15,
    PRPkindNone = 16,  // what the value-kind query answers when the object gives none
};

// Flags of a record.
inline constexpr uint8_t PRPflagPopup = 0x01;
inline constexpr uint8_t PRPflagExpands = 0x02;

// Attributes of a record.
enum : uint16_t {
    PRPattrObjectList = 1u << 0,
    PRPattrReadOnlyEntry = 1u << 1,
    PRPattrSetText = 1u << 2,
    PRPattrSingleOnly = 1u << 3,
    PRPattrRuntime = 1u << 4,
    PRPattrDesignOnly = 1u << 5,
    PRPattrHiddenInDesign = 1u << 6,
    PRPattrNamedFromRange = 1u << 8,
    PRPattrRedrawOnSize = 1u << 9,
    PRPattrMethodName = 1u << 10,
    PRPattrIntegerChoices = 1u << 11,
    PRPattrHiddenValue = 1u << 12,
    PRPattrHiddenAtRuntime = 1u << 14,
};

// Tab groups with a meaning of their own.
inline constexpr int PRPtabGeneral = 1;
inline constexpr int PRPtabComponent = 7;
inline constexpr int PRPtabMethods = 9;
inline constexpr int PRPtabLastCaptioned = 13;

// The attribute record of a property id.
struct PRPinfo {
    uint8_t tabGroup = 0;
    uint8_t valueKind = 0;
    uint8_t flags = 0;
    uint16_t attributes = 0;
    // The property's own pop-up editor; none in this table.
    void* popup = nullptr;

    bool exists() const { return tabGroup != 0 || valueKind != 0 || flags != 0 || attributes != 0; }
    bool has(uint16_t attribute) const { return (attributes & attribute) != 0; }
};

// The record of an id: ids from 1 to PRPmaxPropertyId that the table describes, else all zero.
PRPinfo NOTpropertyInfo(int id);
// The value kind of an id for the notation (1 and 14 are texts, 4 booleans; 0 when unknown).
int PRPidValueKind(int id);

// The catalogue constant range of a property (its choices, or its bits): false when it has none.
bool PRPconstantRange(int id, int& first, int& last);

// The property ids shown for a class kind (kinds 0 to 14 and 32 to 34): each begins with the 16
// general class properties. Empty for other kinds.
const std::vector<int16_t>& PROPclassKindList(int kind);
// The property ids shown for a field kind or other item kind from 1008 to 1197 (menu lines use
// 1058): a field kind shows the standard properties of the field it is built on and then its
// own. Empty for kinds the table does not list.
const std::vector<int16_t>& PROPitemKindList(int kind);
inline constexpr int PRPkindMenuLineList = 1058;
// The ids shown for a column of a file class, and for a field of a class whose kind the field
// layer does not tell (the window field list).
const std::vector<int16_t>& PROPcolumnList();
const std::vector<int16_t>& PROPwindowFieldList();

// Whether a 0-terminated or sized list holds the id.
bool PRPlistContains(const std::vector<int16_t>& list, int id);

// The caption of a tab group: text 21200 + n for groups 1 to 13, text 21200 otherwise.
void PRPtabCaptionText(int group, strxxx& out);

// The value kind and attributes of an id, for the printing of class definitions.
void PRPkindAndAttributes(int id, int& valueKind, int& attributes);
