// Files: the program's own folder and names relative to it.
#pragma once

class strxxx;

// The folder of the program file, ending in its separator; false (out empty, OS tag) when it
// cannot be found.
bool FILEprogramFolder(strxxx& out);
// A program-relative name ("~" separating its folders) made into a full path in the program's
// folder.
void FILEprogramRelative(strxxx& name);
