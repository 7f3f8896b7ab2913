// The start of the command-line tools beside the program (zarvo-lib, zarvo-langref): the text
// module beside the program, the character maps, the real layers and the data manager, as far as
// building and opening libraries needs, with a fatal error reported on stderr as the tool's.
#pragma once

class REStextModule;

// 0 when started; 2 (after a message on stderr) when it cannot start. toolName names the tool in
// messages.
int APPstartTool(const char* toolName, REStextModule*& module);
// Undoes APPstartTool.
void APPstopTool(REStextModule* module);
