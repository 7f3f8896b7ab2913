// print/destprepare: making a destination ready before its output runs (the file destinations ask
// for their file), and the application commands that open the export file or the port again after
// a method asked for them to be chosen.
#pragma once

#include <string>

// Prepares the output of a destination before a job: destinations 4 and 8 ask for their file with
// the save dialog (the title and filter given, or the destination's own when empty), starting from
// the file they have; the port checks that it can be reached; DDE cannot be prepared this way.
// False when the user cancelled or the destination is not ready.
bool PRIOUTprepareOutput(int destination, const std::string& title = {}, const std::string& filter = {});

// Makes the destination the current one, prepares its output and opens it again: 0, with the
// running method's flag telling whether it opened; 1 when the preparation failed or was cancelled
// (the previous destination is current again and the flag is cleared).
int PRINTreopenDest(int destination);
