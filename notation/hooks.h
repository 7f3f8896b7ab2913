// What the notation gives the layers below it: the operations of notation items held in values,
// and the notation as calculations call it. app/startup.cpp registers both.
#pragma once

#include "calc/services.h"
#include "values/services.h"

// Items held in values (storage 12): released by deleting their chain, copied by cloning it,
// stored as their token group and read back from it as an unresolved chain.
FVALitemOps NOTvalueItemOps();
// The members of the calculation layer's notation services that the item base answers (items,
// their tokens, their text, the text of a stored path, resolution again). The parser, the reading
// of stored paths into references, the root item and the items that stand for variables are not
// there yet: those members stay empty.
CALCnotationServices NOTcalcNotationServices();
