// The method commands of the kernel (core/rootapp.h: 39, 57, 58, 92, 93, 98, 99, 167, 168, 229,
// 253, 288 to 290, 294, 295, 328, 488, 489), run through the command table with the kernel's view
// of a method line.
//
// The kernel numbers what it reads of a line from 1: number n is item n of the parameter (its
// first parameter, or the items of a list parameter) and, past the items, option n minus the item
// count, so that a command whose values are check boxes reads them the same way.
#pragma once

// Contributes the handlers to the command table (done by the table's first build).
void KERNELcontribute();
