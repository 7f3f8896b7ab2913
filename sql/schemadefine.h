// Columns of a schema class defined from a server's description of a table, one property at a
// time (name, type as a type text, length, scale, null option, key flag, description), and the
// schema finished with the server table it describes.
//
// A column is made only by naming it, as character, and only in its place: property 1 of column
// n succeeds only when the new or renamed column lands on line n, and any other property of a
// column the schema does not have yet fails. The thread's callback state names the schema class
// that is the target while a definition runs.
#pragma once

#include <cstdint>

#include "core/strings.h"
#include "rows/recdef.h"

struct CLASSREF;

enum : int {
    SQLdefName = 1,
    SQLdefType = 2,
    SQLdefLength = 3,
    SQLdefScale = 4,
    SQLdefNulls = 5,
    SQLdefFlag = 6,
    SQLdefDescription = 7,
};

// The type record of a type text (texts 8760 + n compared after upper-casing; character of the
// largest length when none matches).
fftdesc SQLtypeFromText(const strxxx& text);
// The same, false when no type text matches (type untouched).
bool SQLknownTypeOfText(const strxxx& text, fftdesc& type);
// A column type set from a type text: false when the text names none. A character column named
// character again keeps its length.
bool DAMtypeFromText(const strxxx& text, fftdesc& type);
// The type text of a column type: the first type text whose type and subtype (any subtype for
// character) it has; empty when none.
void DAMtypeText(const fftdesc& type, strxxx& out);
// One property of column n of the schema class: 0, -1, or minus a class-format error.
int SQLdefineSchemaColumn(const CLASSREF& schema, int32_t n, int property, const strxxx& text);
// One property of column n of the schema class the thread's callback state names: -1 when it
// names none.
int SQLdefineColumn(int32_t n, int property, const strxxx& text);
// Completes a schema class whose columns were defined from a server's table: its server table
// becomes the table of the thread's last columns request (or the given name) and the class is
// written. 0 or the class-format error.
int SQLfinishDefinition(const CLASSREF& schema, const strxxx* table = nullptr);
