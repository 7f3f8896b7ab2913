// The design commands of methods that make, rename, describe and delete classes, write a class
// back and let it go of the class cache.
#pragma once

#include "core/strings.h"

class seqnrec;
struct CLASSREF;
struct RECREF;

// The command table's handlers of commands 380 to 382, 384, 420 and 427.
void EXECcontributeClassCommands();
// A design command's text, in the internal character set and trimmed: 0, the error of reading
// it, or 8180 when it is empty.
int EXECcommandText(seqnrec& line, RECREF& ctx, str255& text);
