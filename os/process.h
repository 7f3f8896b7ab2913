// os/process: starting other programs and listing the running ones.
//
// A program is started from its words: the first is the program, looked up on PATH when it has no
// "/", the rest are its arguments as they are (no shell reads them). It inherits no open file of
// this process and reads nothing (its input is empty); its end is collected, so it leaves nothing
// behind. The running processes are those /proc lists.
#pragma once
#include <string>
#include <vector>

namespace os {

// Starts the program of the words. With output, waits for it to end and collects what it wrote to
// its standard output and standard error; without, goes on at once. False when it did not start
// (no words, missing, not executable).
bool processStart(const std::vector<std::string>& words, std::string* output = nullptr);

// A running process by the names it goes by: the name the system keeps for it (at most 15
// characters), the first word of its command line as it was started, and the full path of its
// executable (empty for a process of another user, which does not tell it).
struct processEntry {
    int id = 0;
    std::string commandName;
    std::string firstWord;
    std::string executable;
};

// The running processes, in the order the system lists them.
std::vector<processEntry> processList();

}  // namespace os
