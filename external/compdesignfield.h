// external/compdesignfield: the component of a component field of a class in its stored form (a
// window or report class not open), as the notation reaches its properties by name: the
// component found by its library and component names, its library loaded for use while the
// field's item lives.
#pragma once

#include <cstdint>

class fldval;
class memberattachment;
class strxxx;

// The design-time instance of the named component, its library loaded for use and its tables
// read; null when the library or the component is not there or the library does not load.
memberattachment* EXTCOMPnewDesignInstance(const strxxx& library, const strxxx& component);
// The component property number a member name, or else a notation id (minus the member's item
// row), names in a design-time instance; 0 when it names no property.
int32_t EXTCOMPdesignPropertyNumber(memberattachment* instance, const fldval* name, int id);
