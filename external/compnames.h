// external/compnames: the name indexes of component members, their notation ids, the parameter
// text of a member and the inspector descriptor of a property.
//
// A component's members are addressed by negative notation ids: minus the item row for a
// property, minus the row minus 10000 for a method. An index keeps one nine-byte key per row: the
// first five bytes of the member's name (internal characters, upper case, padded with zeros) and
// the row, big-endian. A search walks the keys whose five name bytes match and confirms each with
// the row's whole name, so names that share their first five letters are told apart. A member's
// name is its item text before the first colon, without its first character (the "$").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class fldval;
class strxxx;
struct extcomplib;
struct extcompentry;

class extnameindex {
public:
    static constexpr int keySize = 9;
    using key = std::array<uint8_t, keySize>;

    static key makeKey(const strxxx& name, int32_t row);
    // 0 when equal, -1 when the search key is lower, 1 when higher: over the five name bytes, or
    // over the whole key.
    static int compare(const key& search, const key& stored, bool whole);

    void add(const strxxx& name, int32_t row);
    // The row of the name, confirmed against the library's item texts (loose: without regard to
    // case); 0 when none.
    int32_t find(extcomplib& lib, const strxxx& name, bool loose) const;
    const std::vector<key>& keys() const { return keys_; }

private:
    std::vector<key> keys_;  // sorted by the whole key
};

struct extcompnames {
    std::unique_ptr<extnameindex> properties;
    std::unique_ptr<extnameindex> methods;
    extcomplib* lib = nullptr;  // whose item list the indexes refer to
    int32_t firstMethodRow = 0;
    int32_t firstRow = 0, lastRow = 0;  // the rows the indexes cover
    std::vector<int16_t> ids;           // the cached notation id list, ended by 0
    const void* list = nullptr;         // the item list and its row count when the indexes were
    int32_t listRows = 0;               // built: they are built again when either changed
};

// The indexes of a component (entry), or of the library's library methods (null): made anew
// (replacing the old ones), or the ones made before.
extcompnames* EXTCOMPbuildNameTables(extcomplib& lib, extcompentry* entry);
extcompnames* EXTCOMPnameTables(extcomplib& lib, extcompentry* entry);
void EXTCOMPfreeNameTables(void*& names);
// A copy of indexes: the same list, rows and first method row, each index built anew from the
// old one's keys in key order, so that the copy shares nothing with the original.
std::unique_ptr<extcompnames> EXTCOMPcopyNames(const extcompnames& names);

// The indexes of an object class (its id and its row among the library's objects): its
// properties and methods, read into the library's item list the first time they are asked for,
// and again whenever the component answers 0x380000 (unless assumeCurrent). lParam goes with the
// messages (the object instance asking, or 0). Null when the row is none.
extcompnames* EXTCOMPobjectNameTables(extcomplib& lib, int32_t objectId, int32_t objectRow, bool assumeCurrent,
                                      intptr_t lParam);
// Frees every object class's indexes of the library.
void EXTCOMPfreeObjectNameTables(extcomplib& lib);

// The member's name as a row's name: a leading "$" removed, then a leading "::".
// Minus the row of a property, or 0.
int32_t EXTCOMPfindNotationName(extcompnames& names, const strxxx& name, bool loose = false);
// Minus the row minus 10000 of a method, or 0.
int32_t EXTCOMPfindMethodName(extcompnames& names, const strxxx& name, bool loose = false);
// The standard ids, then one id per member row, then 0 (cached in the indexes).
const std::vector<int16_t>& EXTCOMPnameIds(extcompnames& names, const std::vector<int16_t>& standard);
// A row's text (rows counted from the first the indexes cover): whole, before or after its colon.
bool EXTCOMPnameText(extcompnames& names, int32_t row, strxxx& out, bool beforeColon, bool afterColon);
// Whether a name is a property or method name of a component or library method of an active
// library.
bool EXTCOMPisComponentName(const strxxx& name);
// The same for a name held in a value (a name that is no text is no member's).
bool EXTCOMPisKnownName(const fldval& name);

// The letter of a value type in parameter texts.
char EXTCOMPtypeLetter(int32_t type);
// The parameter text of a member row: "(cName[,iCount])".
std::string EXTCOMPparamSignature(extcomplib& lib, int32_t row);

// What the property inspector shows a component property with.
struct EXTinspectorDescriptor {
    uint8_t tab = 0;
    uint8_t editor = 0;
    uint8_t flags = 0;         // 0x01: edited through an editing routine
    uint16_t flagsWord = 0;
    int routine = 0;           // which editing routine (0: none)
};
inline constexpr int EXTeditByField = 1;   // the component field's own routine
inline constexpr int EXTeditByInspector = 2;  // a routine of the property inspector
// The descriptor of a property id (-1 for a method) with its name flags (2: a built-in notation
// name) and member flags.
EXTinspectorDescriptor EXTCOMPinspectorDescriptor(int32_t propertyId, int nameFlags, uint32_t memberFlags);
