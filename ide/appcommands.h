// ide/appcommands: the application commands the design environment answers (the class browser's,
// the help lines'), handed to the tool that owns each.
#pragma once

class qcmdevent;

// 0 or an error number; commands of none of its tools do nothing.
int IDEhandleCommand(qcmdevent& command);
