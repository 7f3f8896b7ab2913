// The design commands of methods that make, rename, describe and delete classes, write a class
// back and let it go of the class cache.
#pragma once

// The command table's handlers of commands 380 to 382, 384, 420 and 427.
void EXECcontributeClassCommands();
