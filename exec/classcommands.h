// The design commands of methods that make, rename, describe and delete classes, write a class
// back and let it go of the class cache.
#pragma once

#include "core/strings.h"

struct CLASSREF;
struct RECREF;

// The command table's handlers of commands 380 to 382, 384, 420 and 427.
void EXECcontributeClassCommands();
// The class a design command's text names, looked for as the running method's class names
// classes: 0, or the error (its text set) when none is found.
int EXECcommandClass(const RECREF& ctx, const str255& text, CLASSREF& out);
