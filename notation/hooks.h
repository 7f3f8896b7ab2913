// What the notation gives the layers below it: the operations of notation items held in values,
// and the notation as calculations call it. app/startup.cpp registers both.
#pragma once

#include "calc/services.h"
#include "values/services.h"

// Items held in values (storage 12): released by deleting their chain, copied by cloning it,
// stored as their token group and read back from it as an unresolved chain.
FVALitemOps NOTvalueItemOps();
// The members of the calculation layer's notation services that the notation answers (items, the
// top item and children by id, their tokens, their text, the path parser, stored paths read back,
// resolution again, the items that stand for variables). The items' attributes and the mouse
// information belong to the layers above: those members stay empty.
CALCnotationServices NOTcalcNotationServices();
