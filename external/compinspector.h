// external/compinspector: what the property inspector, the method editor and the documentation
// learn of a component field: the standard properties the host keeps for it, the ids the field
// shows, a member's name, description, descriptor and value range, the component's own tab name
// and the action button of a component property.
//
// A component field shows the standard properties of its base kind (in the order the inspector
// lists them) and then its component's members as negative ids: minus the row for a property,
// minus the row minus 10000 for a method. A property flagged 0x800000 with id -n takes standard
// property n's place; one flagged 0x2000 is not listed. The id list of a component is built once
// per cache key and kept in its entry until the entry goes. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "external/compnames.h"

class fldbasic;
class qlist;
struct extcomplib;
struct extcompentry;
struct extcompinst;
class extcomphost;

// The standard properties the host shows and handles for a component field: by the library's
// background flag and folder index, the base kind and whether the field is a report field.
// Each list ends with 0.
const std::vector<int16_t>& EXTFLDhostPropertyList(bool background, int folderIndex, int baseKind, bool report);
// The host list of a field hosting a component (its instance's library and base kind).
const std::vector<int16_t>& EXTFLDhostPropertyListOf(const extcomphost& field);

// The ids the property inspector shows for a component: the host's standard ids without those a
// property replaces, the two inspector actions, 443 when a property asks for it, the component's
// properties and its methods; ended by 0 and cached in the entry under the key.
const std::vector<int16_t>& EXTCOMPinspectorIds(extcompentry& entry, extcomplib& lib,
                                                const std::vector<int16_t>& standard, uint8_t key);
// Frees an entry's cached id list.
void EXTCOMPfreeInspectorIds(extcompentry& entry);
// The list the field really shows: the inspector ids of its component, else the host list.
std::vector<int16_t> EXTFLDcomponentPropertyList(extcomphost& field);
// Whether the field shows a standard id: in its host list or among its component's ids.
bool EXTFLDhasStandardProperty(extcomphost& field, int id);

// The inspector descriptor of a member by its notation id (negative); the row's name flags are
// computed once and kept in the row's cache column.
EXTinspectorDescriptor EXTCOMPpropertyDescriptor(extcompinst& instance, int notationId);
// Whether a name (without "$") is one of the system's own notation names.
bool EXTCOMPisBuiltInName(const std::string& name);

// The name and the description of a member's notation id; false with nothing for an id that is
// none of the component's (or without instance).
bool EXTCOMPgetNotationName(extcompinst* instance, int id, std::string& name);
bool EXTCOMPgetNotationDescription(extcompinst* instance, int id, std::string& text);

// What the inspector needs to show and edit a component property.
struct EXTpropertyInfo {
    EXTinspectorDescriptor descriptor;
    int32_t valueType = 0;  // the property's value type (the low byte of its flags)
    bool actionButton = false;  // edited through the component field's own routine
};
bool EXTFLDgetPropertyInfo(extcomphost& field, int id, EXTpropertyInfo& out);
// The name of the component's own property tab (0x210000): false when it gives none.
bool EXTFLDgetPropertyTabName(extcomphost& field, std::string& name);
// The value range of an enumerated (0x40000: constants) or bounded (0x80000) property. The range
// of constants adds one row per constant (name with the library's prefix, catalogue number) to
// the list when there is one; false without a property block.
bool EXTFLDgetItemRange(extcomphost& field, int id, qlist* list, int32_t& first, int32_t& last);
bool EXTFLDgetItemBounds(extcomphost& field, int id, int32_t& first, int32_t& last);
// The action button of a component property row: the inspector actions call their method, any
// other property is told to edit itself. False when the field has no component or the id none of
// its properties.
bool EXTFLDinspectorAction(extcomphost& field, int id);
// The instance behind a field: its own when it hosts a component (null otherwise).
extcompinst* EXTFLDfindInstance(fldbasic* field);
