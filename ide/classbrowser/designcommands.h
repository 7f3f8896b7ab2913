// ide/classbrowser/designcommands: the design commands of methods that open a class in an editor: its design
// editor (Modify class) or its methods (Modify methods). Each sets the flag to whether the editor
// opened; a class that may not be changed sets it false without an error.
#pragma once

// The command table's handlers of the two commands.
void IDEcontributeDesignCommands();
