// windows/filechoice: the file dialogs that choose a data file: the open dialog (the file must
// exist) or the save dialog that names a new one (asking before one is replaced). On the headless
// display and in server mode nobody can answer, and they answer cancelled.
#pragma once

class strxxx;

// Starts from the given name; false when the user cancels. The chosen name is the system's text.
bool WINchooseDataFile(const strxxx& start, bool save, strxxx& out);
