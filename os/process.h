// os/process: starting another program. The program is looked up on PATH
// when its name has no "/", gets the arguments as they are (no shell reads
// them) and runs on its own; its end is collected so it leaves nothing
// behind.
#pragma once
#include <string>
#include <vector>

namespace os {

// False when the program could not be started (missing, not executable).
bool processStart(const std::string& program, const std::vector<std::string>& args);

}  // namespace os
