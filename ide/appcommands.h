// ide/appcommands: the application commands the design environment answers (the class browser's,
// the help lines'), handed to the tool that owns each.
#pragma once

class qcmdevent;

// 0 or an error number; commands of none of its tools do nothing.
int IDEhandleCommand(qcmdevent& command);
// The class layer's application commands that the design environment holds: the lines of the
// recently edited classes (5901 to 5909; with Shift held the class runs: 0, 1 when no entry has
// the command, or the editor's error), the registered entries' buttons (5980 to 5999) and the
// user's tools (24501 to 24599), whose tasks act (0). The class layer's other commands do nothing.
int IDEclassCommand(qcmdevent& command);
