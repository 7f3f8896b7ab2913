// print/repdesignembed: the report design window made as the editor inside a window field (the
// report design field of the field layer, fields/repdesignfield.h), and what that field asks of
// it: its view settings, the report fields a property of the selection goes to, and those fields'
// properties. The field reaches these through the field layer's services (print/provides.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "library/classref.h"

class fldbasic;
class fldval;
class tqappfile;

// A design editor of the class as a child field of owner, filling its client area; null when the
// class is not there or the owner has no window.
fldbasic* REPembedDesignEditor(fldbasic* owner, const CLASSREF& cls, bool enabled);
// An empty report class kept only in the library's class cache, and dropping it again.
bool REPnewCacheReportClass(tqappfile* library, CLASSREF& out);
void REPdropCacheReportClass(const CLASSREF& cls);
// The editor reads its class again; the editor's page and layout are recomputed.
void REPembeddedRefresh(fldbasic* editor);
void REPembeddedRelayout(fldbasic* editor);
// The editor and its body fill the owning field's client area.
void REPembeddedFit(fldbasic* editor);
// The view settings 204 (page view), 205 (rulers), 206 (markers hidden), 207 (outline of the
// current section), 208 (outline of every section) and 209 (side width): read, or set.
bool REPembeddedView(fldbasic* editor, int setting, bool assign, std::int32_t& value);
// The field numbers a property of the selection goes to: the current marker's field when one is
// current, else the selected fields, in field order.
std::vector<std::int32_t> REPembeddedSelection(fldbasic* editor);
// A property of one field of the edited class: a section marker answers through its own design
// object, other fields through the class; a change is written back and the objects rebuilt.
bool REPembeddedFieldAttribute(fldbasic* editor, std::int32_t field, int id, int op, fldval* value, fldval& result);
// The editor's methods: 203 reads the page layout again. 202 (the report field window) is not
// there: false.
bool REPembeddedMethod(fldbasic* editor, int method);
